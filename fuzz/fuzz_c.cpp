// Fuzz target: bytes compiled as a C source, preprocessed and compiled to verified IR.
#include "fuzz/fuzz_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvex::fuzz_compile_source(korvex::FUZZ_C, data, size, true);
  return 0;
}
