// Frame layout: rbp-relative slot offsets, callee-saved registers, the
// aligned stack adjustment, and the prolog/epilog around the body.
#pragma once

#include "codegen/x64/machine_ir.h"

namespace korvex {

// Frames of this size or more touch every page as they grow (Windows commits
// stack pages one guard page at a time).
constexpr u32 X64_FRAME_PAGE_SIZE = 4096;

struct x64_frame {
  u32 frame_size;      // the prolog's sub rsp (keeps rsp 16-byte aligned)
  u32 alignment;       // 16
  vector saved_regs;   // u32 x64_register_id, in first-use order
  // Callee-saved XMM registers the body uses (bit n: xmmN, 6..15). Each has
  // 16 bytes below the pushed registers, 16-byte aligned, saved whole after
  // the stack adjustment and restored before the epilog's.
  u32 saved_xmm;
  u32 xmm_area;        // bytes from the last push down to the end of that area
};

comp_status x64_frame_init(comp_status* status, x64_frame* frame, arena* allocator);
comp_status x64_frame_compute(comp_status* status, x64_frame* frame, machine_function* function);
comp_status x64_frame_lower_prolog_epilog(comp_status* status, x64_frame* frame, machine_function* function);
void x64_frame_dispose(x64_frame* frame);

// Round up to a power-of-two alignment: frame_align_up(5, 8) is 8; alignment 0 leaves the value.
u32 frame_align_up(u32 value, u32 alignment);
bool frame_is_nonvolatile_reg(u32 register_id);
bool frame_is_nonvolatile_xmm(u32 register_id);
// rbp-relative offset of the save cell of XMM register `register_id`.
i32 frame_xmm_save_offset(const x64_frame* frame, u32 register_id);
bool frame_saved_reg_present(const x64_frame* frame, u32 register_id);
comp_status frame_note_saved_reg(comp_status* status, x64_frame* frame, u32 register_id);
// True when the function needs an rbp frame: dynamic allocation, slots, saved
// registers, a stack adjustment, any call (rsp must be 16-aligned at calls) or
// any use of rbp (stack parameters are read at rbp+48...).
bool frame_function_needs_frame(const x64_frame* frame, const machine_function* function);

}  // namespace korvex
