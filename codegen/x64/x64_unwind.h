// Windows x64 unwind description of a function's prolog (UNWIND_INFO and
// UNWIND_CODE, held one byte per field).
#pragma once

#include "codegen/x64/machine_ir.h"

namespace korvex {

enum unwind_operation : u8 {
  UWOP_PUSH_NONVOL = 0,
  UWOP_ALLOC_LARGE = 1,
  UWOP_ALLOC_SMALL = 2,
  UWOP_SET_FPREG = 3,
};

// Extra slots of a large allocation hold a 16-bit value: code_offset the low
// byte, operation the high byte, info 0.
struct unwind_code {
  u8 code_offset;  // offset of the byte just past the prolog instruction
  u8 operation;
  u8 info;
};

struct unwind_info {
  u8 version;         // 1
  u8 flags;           // 0
  u8 prolog_size;     // bytes, modulo 256
  u8 frame_register;  // 5 (rbp) when the prolog sets it up, else 0
  u8 frame_offset;    // 0
  vector codes;       // unwind_code, in reverse prolog order
};

struct x64_unwind_builder {
  korvex::arena* allocator;
  vector functions;  // machine_function*, one per successful build
};

comp_status x64_unwind_builder_init(comp_status* status, x64_unwind_builder* builder, arena* allocator);
comp_status x64_unwind_build_function(comp_status* status, x64_unwind_builder* builder,
                                      const machine_function* function, unwind_info* out);
void x64_unwind_builder_dispose(x64_unwind_builder* builder);

u8 unwind_reg_code(u32 register_id);
bool unwind_is_prologue_instruction(const machine_instruction* instr);
u32 unwind_prologue_instruction_size(const machine_instruction* instr);
comp_status unwind_push_code(comp_status* status, unwind_info* info, u8 offset, u8 reg);
comp_status unwind_set_fpreg(comp_status* status, unwind_info* info, u8 offset, u8 reg, u8 frame_offset);
comp_status unwind_alloc(comp_status* status, unwind_info* info, u8 offset, u32 size);

}  // namespace korvex
