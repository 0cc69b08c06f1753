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

bool scheduler_opcode_defines(u32 opcode, u64 operand_index) { return machine_op_writes(opcode, operand_index); }

// An instruction nothing may move across: one that changes control flow,
// touches registers it does not name (rsp, rax, rdx), or stores to memory.
bool scheduler_is_barrier(u32 opcode) {
  const machine_op_info& info = machine_op(opcode);
  return info.flow != MACHINE_FLOW_NEXT || info.implicit_reads || info.implicit_writes ||
         opcode == MACHINE_OP_STORE;
}

}  // namespace korvex
