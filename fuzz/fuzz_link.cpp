// Fuzz target: bytes loaded as an object and linked into an image.
#include "fuzz/fuzz_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvex::fuzz_link_object(data, size);
  return 0;
}
