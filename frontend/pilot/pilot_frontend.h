// Entry of the PILOT front end: lowers one PILOT source line by line into
// one IR function "pilot_main" (returning i64) in the given module.
#pragma once

#include "ir/ir.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"

namespace korvex {

// A null source or module gives status 2 "pilot_frontend_build_ir". The
// first line that cannot be lowered ends the build: its status is returned
// after one diagnostic (category "frontend/pilot_ir_direct") at the line.
comp_status pilot_frontend_build_ir(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                    ir_module* module);

}  // namespace korvex
