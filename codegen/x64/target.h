// The one supported target (64-bit Windows on x86-64): the description
// built from the target triple, IR type sizes and register names.
#pragma once

#include "support/status.h"

namespace korvex {

struct ir_type;

struct target_info {
  u32 kind;            // 0: x86-64 Windows, the only target
  string_view triple;  // "x86_64-w64-windows-gnu" unless one was given
  u32 pointer_size;    // 8
  u32 stack_alignment; // 16
  u32 flag_a;          // 1 in the default description; read by nothing
  u8 flag_b;           // 1 in the default description; read by nothing
};

target_info target_get_default_x64_windows();
// Fills the record from the default; a non-empty triple replaces the default
// (stored, not copied) and must name x86-64 ("x86_64..."/"amd64...") and
// Windows ("...windows" or containing "windows"/"mingw").
comp_status target_init(comp_status* status, target_info* target, string_view triple);
void target_dispose(target_info* target);

u32 target_type_size(const target_info* target, const ir_type* type);
u32 target_type_alignment(const target_info* target, const ir_type* type);
// 1 general-purpose (ids 1..16), 2 XMM (ids 17..24), 0 otherwise.
u32 target_get_register_class(const target_info* target, u32 register_id);

// IR type helpers shared by the code generator.
bool x64_ir_type_is_float(const ir_type* type);

// "none", "rax".."r15", "xmm0".."xmm7", "unknown" for any other id.
const char* x64_register_name(u32 register_id);

}  // namespace korvex
