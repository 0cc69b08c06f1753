// Fuzz target: bytes read as a COFF object and written back.
#include "fuzz/fuzz_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvex::fuzz_read_object(data, size);
  return 0;
}
