// Process entry of the korvex compiler.
#include "driver/compiler.h"
#include "support/platform.h"

// Applies the process-wide platform settings before any compile work, then returns compiler_main's
// result as the exit code.
int main(int argc, char** argv) {
  korvex::platform_note_caller_descriptors();
  korvex::platform_tune_allocator();
  korvex::platform_ignore_file_size_signal();
  korvex::platform_remove_temporaries_on_interrupt();
  return korvex::compiler_main(argc, argv);
}
