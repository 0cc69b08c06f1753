// Fuzz target: bytes assembled into an object.
#include "fuzz/fuzz_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvex::fuzz_assemble(data, size);
  return 0;
}
