// Structural checks of IR: temps defined once, blocks closed by one
// terminator, edge lists consistent with each other and the terminators, and
// operand shapes per opcode. Every finding is status 7 "IR verifier: ...".
#pragma once

#include "ir/ir.h"

namespace korvex {

comp_status ir_verify_module(comp_status* status, const ir_module* module);
comp_status ir_verify_function(comp_status* status, const ir_function* function);

}  // namespace korvex
