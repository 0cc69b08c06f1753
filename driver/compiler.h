// The process entry's record: one compile per process, its diagnostics
// printed when it fails, and the exit code.
#pragma once

#include <cstdio>

#include "driver/pipeline.h"

namespace korvex {

struct compiler {
  korvex::arena arena;  // 64 KiB blocks; every long-lived compile structure
  korvex::pipeline pipeline;
};

int compiler_main(int argc, char** argv);
comp_status compiler_init(comp_status* status, compiler* c);
// Runs the compile and returns the process exit code.
int compiler_compile(compiler* c, int argc, char** argv);
void compiler_dispose(compiler* c);

// Every diagnostic of the pipeline's sink not printed yet, in emission
// order, as "path:line:column: severity: message" or "severity: message".
void compiler_print_diagnostics(const pipeline* p);
void compiler_write_diagnostics(std::FILE* out, const pipeline* p);
// Before a step that prints its own messages (the link): the warnings the
// sink holds so far, printed now so that the output keeps the order things
// happened in; they are not printed again.
void compiler_print_warnings_so_far(pipeline* p);
// "error: message" for a failed status with a message; "error: out of
// memory (message)" for an allocation failure after memory ran out.
void compiler_print_status(const comp_status* status);
void compiler_write_status(std::FILE* out, const comp_status* status);
const char* compiler_diag_severity_name(u32 severity);

// 0 for success; 2 when any diagnostic is fatal; else by status code:
// 1 gives 2 when memory ran out (memory_was_exhausted) and 1 otherwise, 11
// gives 2, 2 gives 3, anything else (ok with errors too) gives 1.
int compiler_exit_code(const comp_status* status, const diagnostic_sink* sink);

}  // namespace korvex
