// Fuzz target: bytes compiled as a BASIC source.
#include "fuzz/fuzz_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvex::fuzz_compile_source(korvex::FUZZ_BASIC, data, size, false);
  return 0;
}
