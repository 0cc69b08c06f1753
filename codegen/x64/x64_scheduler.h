// Instruction scheduler stage: checks its argument and leaves the order as
// selection made it.
#pragma once

#include "codegen/x64/machine_ir.h"

namespace korvex {

struct x64_scheduler {
  u32 mode;  // the driver passes 2; nothing reads it
  korvex::arena* allocator;
};

comp_status x64_scheduler_init(comp_status* status, x64_scheduler* scheduler, arena* allocator, u32 mode);
comp_status x64_scheduler_run(comp_status* status, x64_scheduler* scheduler, machine_function* function);
void x64_scheduler_dispose(x64_scheduler* scheduler);
bool scheduler_opcode_defines(u32 opcode, u64 operand_index);
bool scheduler_is_barrier(u32 opcode);

}  // namespace korvex
