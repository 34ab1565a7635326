#include "images/ewf_checksum.h"

#include <libdeflate.h>

#include <cstdint>

namespace velmora {

void KeepEwfChecksum() {}

}  // namespace velmora

// zlib's declaration: uLong adler32(uLong adler, const Bytef* buf, uInt len). A null buffer
// gives the initial value 1, in both libraries.
extern "C" __attribute__((visibility("default"))) unsigned long adler32(unsigned long adler,
                                                                        const unsigned char* buf,
                                                                        unsigned int len) {
  return libdeflate_adler32(static_cast<std::uint32_t>(adler), buf, len);
}
