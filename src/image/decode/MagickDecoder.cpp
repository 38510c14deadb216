// Placeholder until the reader is written.
#include "Decoders.h"
namespace pelorin::decode {
bool DecodeWithMagick(const uint8_t*, size_t, const char*, CStdImage&) { return false; }
bool LooksLikePict(const uint8_t*, size_t) { return false; }
}  // namespace pelorin::decode
