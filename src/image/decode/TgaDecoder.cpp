// Placeholder until the reader is written.
#include "Decoders.h"
namespace pelorin::decode {
bool DecodeTga(const uint8_t*, size_t, CStdImage&) { return false; }
}  // namespace pelorin::decode
namespace pelorin::decode {
bool LooksLikeTga(const uint8_t*, size_t) { return false; }
}  // namespace pelorin::decode
