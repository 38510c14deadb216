// Placeholder until the reader is written.
#include "Decoders.h"
namespace pelorin::decode {
bool DecodeJpeg(const uint8_t*, size_t, CStdImage&) { return false; }
}  // namespace pelorin::decode
