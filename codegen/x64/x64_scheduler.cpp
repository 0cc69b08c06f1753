#include "codegen/x64/x64_scheduler.h"

namespace korvex {

comp_status x64_scheduler_init(comp_status* status, x64_scheduler* scheduler, arena* allocator, u32 mode) {
  if (!scheduler) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_scheduler_init");
  *scheduler = x64_scheduler{};
  scheduler->mode = mode;
  scheduler->allocator = allocator;
  return comp_status_ok(status);
}

comp_status x64_scheduler_run(comp_status* status, x64_scheduler*, machine_function* function) {
  if (!function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_scheduler_run");
  return comp_status_ok(status);
}

void x64_scheduler_dispose(x64_scheduler* scheduler) {
  if (scheduler) *scheduler = x64_scheduler{};
}

bool scheduler_opcode_defines(u32 opcode, u64 operand_index) {
  if (operand_index != 0) return false;
  return (opcode >= MACHINE_OP_MOV && opcode <= MACHINE_OP_IMUL && opcode != MACHINE_OP_STORE) ||
         (opcode >= MACHINE_OP_AND && opcode <= MACHINE_OP_SAR) || opcode == MACHINE_OP_SETCC ||
         opcode == MACHINE_OP_POP;
}

bool scheduler_is_barrier(u32 opcode) {
  switch (opcode) {
    case MACHINE_OP_STORE:
    case MACHINE_OP_CQO:
    case MACHINE_OP_DIV:
    case MACHINE_OP_IDIV:
    case MACHINE_OP_MUL:
    case MACHINE_OP_IMUL_WIDE:
    case MACHINE_OP_JMP:
    case MACHINE_OP_JCC:
    case MACHINE_OP_CALL:
    case MACHINE_OP_RET:
    case MACHINE_OP_PUSH:
    case MACHINE_OP_POP: return true;
    default: return false;
  }
}

}  // namespace korvex
