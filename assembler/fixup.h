// Fixups: places in encoded code that refer to a symbol and are patched once
// the symbol's position is known.
#pragma once

#include "support/byte_buffer.h"
#include "support/hash_map.h"
#include "support/text.h"

namespace korvex {

enum asm_fixup_kind : u32 {
  ASM_FIXUP_NONE = 0,
  ASM_FIXUP_REL8 = 1,
  ASM_FIXUP_REL32 = 2,
  ASM_FIXUP_ABS32 = 3,
  ASM_FIXUP_ABS64 = 4,
  ASM_FIXUP_SECTION = 5,
  ASM_FIXUP_SECREL = 6,
};

struct asm_fixup {
  u32 kind;
  u64 offset;  // of the patched field in the buffer the fixup belongs to
  string_view symbol;
  i64 addend;
  text_span span;
};

struct fixup_table {
  vector fixups;  // asm_fixup, in order of addition
  korvex::arena* arena;
};

comp_status fixup_table_init(comp_status* status, fixup_table* table, arena* a);
comp_status fixup_table_add(comp_status* status, fixup_table* table, const asm_fixup* fixup);
// Patches every fixup; `labels` maps a label name to its offset + 1.
comp_status fixup_table_apply(comp_status* status, const fixup_table* table, byte_buffer* code, const hash_map* labels);
void fixup_table_dispose(fixup_table* table);

bool fixup_write_u8(byte_buffer* buffer, u64 offset, u8 value);
bool fixup_write_u32(byte_buffer* buffer, u64 offset, u32 value);
bool fixup_write_u64(byte_buffer* buffer, u64 offset, u64 value);

}  // namespace korvex
