// Entry of the C front end: preprocesses one C source and compiles it
// straight into IR functions and globals of the given module.
#pragma once

#include <span>

#include "ir/ir.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"

namespace korvex {

struct c_options;

// Defined by a C object whose translation unit defines an external `main`, so
// the link knows to start the program through the C start routine even when
// it sees only the object.
inline constexpr const char* C_PROGRAM_MARKER_SYMBOL = "__korv_c_program";

// Whether the name is a function of one of the standard headers the
// compiler ships (stdio.h, stdlib.h, string.h, ctype.h, math.h), declared
// there or not.
bool c_is_standard_library_function(string_view name);

// The names programs use most, each with the shipped header that declares
// or defines it: a name of these used where its header is not included is
// refused saying which #include it wants.
struct c_header_names {
  const char* header{};  // as an #include names it: "<stdlib.h>"
  const char* guard{};   // the macro the shipped header defines
  const char* names{};   // each between blanks
};
std::span<const c_header_names> c_usual_header_names();

// The driver's entry for a C input. `opts` may be null (defaults). Errors are
// pushed into the sink (category "frontend/c_frontend") and the status is the
// first failure: 5 after a diagnostic, 3/4 for include files, 1 for memory,
// 7 for an IR emission that failed. A null source or module gives status 2
// "c_frontend_build_ir". With `sources` (the manager that holds `source`),
// every included file is added there, and errors in it are reported at its
// own path, line and column with a note on the #include that reached it.
comp_status c_frontend_build_ir_with_options(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                             ir_module* module, const c_options* opts,
                                             source_manager* sources = nullptr);
comp_status c_frontend_build_ir(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                ir_module* module);
comp_status c_frontend_build_ir_internal(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                         ir_module* module, const c_options* opts, source_manager* sources = nullptr);

}  // namespace korvex
