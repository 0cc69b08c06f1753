// Entry of the B64 front end: lexes and parses one B64 source and emits its
// IR straight into the given module.
#pragma once

#include "ir/ir.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"

namespace korvex {

// A null source or module gives status 2 "b64_frontend_build_ir". Syntax
// errors are pushed into the sink (category "frontend/b64_parser") and the
// status becomes 5 "b64 parse had errors"; lexer errors only reach the sink,
// so callers test the sink as well as the status.
comp_status b64_frontend_build_ir(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                  ir_module* module);

}  // namespace korvex
