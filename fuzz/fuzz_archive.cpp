// Fuzz target: bytes parsed as an archive of objects.
#include "fuzz/fuzz_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvex::fuzz_read_archive(data, size);
  return 0;
}
