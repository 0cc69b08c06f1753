/*
 * Collects the places in machine code that refer to symbols and later patches their values into
 * the bytes. A table must be initialised before fixups are added; applying it walks them in
 * insertion order, looks each symbol up in the label map and writes the result through one
 * bounds-checked little-endian writer. Applying stops at the first failure, and patches already
 * made stay in the code buffer.
 */
#include "assembler/fixup.h"

namespace korvex {

namespace {

bool write_le(byte_buffer* buffer, u64 offset, u64 value, u64 width) {
  // Comparing the width with the space left, not offset + width with the size, keeps a huge offset
  // from wrapping past the check.
  if (!buffer || offset > buffer->size || width > buffer->size - offset) return false;
  for (u64 i = 0; i < width; ++i) buffer->data[offset + i] = static_cast<u8>(value >> (8 * i));
  return true;
}

}  // namespace

bool fixup_write_u8(byte_buffer* buffer, u64 offset, u8 value) { return write_le(buffer, offset, value, 1); }
bool fixup_write_u32(byte_buffer* buffer, u64 offset, u32 value) { return write_le(buffer, offset, value, 4); }
bool fixup_write_u64(byte_buffer* buffer, u64 offset, u64 value) { return write_le(buffer, offset, value, 8); }

comp_status fixup_table_init(comp_status* status, fixup_table* table, arena* a) {
  if (!table) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "fixup_table_init");
  *table = fixup_table{};
  table->arena = a;
  return vector_init(status, &table->fixups, a, sizeof(asm_fixup), 16);
}

comp_status fixup_table_add(comp_status* status, fixup_table* table, const asm_fixup* fixup) {
  if (!table || !fixup) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "fixup_table_add");
  return vector_push(status, &table->fixups, fixup);
}

comp_status fixup_table_apply(comp_status* status, const fixup_table* table, byte_buffer* code, const hash_map* labels) {
  if (!table || !code || !labels) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "fixup_table_apply");
  for (u64 i = 0; i < table->fixups.count; ++i) {
    const asm_fixup* f = vector_get<asm_fixup>(&table->fixups, i);
    u64 stored = hash_map_get(labels, &f->symbol);
    // The map holds each label's offset plus one, so zero can mean absent: a label at offset 0 is
    // stored as 1.
    if (stored == 0) return comp_status_fail(status, STATUS_NOT_FOUND, "fixup symbol not found");
    // Wrapping arithmetic in unsigned form: the results are then read as signed.
    u64 target_plus_addend = (stored - 1) + static_cast<u64>(f->addend);
    switch (f->kind) {
      case ASM_FIXUP_REL8: {
        // The displacement counts from the byte after the field. With the field at offset 1,
        // target 0 and no addend, 0 - 1 - 1 gives -2, written as FE.
        i64 value = static_cast<i64>(target_plus_addend - f->offset - 1);
        if (value < -128 || value > 127) return comp_status_fail(status, STATUS_ENCODING, "rel8 out of range");
        if (!fixup_write_u8(code, f->offset, static_cast<u8>(value)))
          return comp_status_fail(status, STATUS_ENCODING, "rel8 patch range");
        break;
      }
      case ASM_FIXUP_REL32: {
        // Same rule as rel8, but the field is four bytes wide, so the base is offset + 4.
        i64 value = static_cast<i64>(target_plus_addend - f->offset - 4);
        if (value < INT32_MIN || value > INT32_MAX) return comp_status_fail(status, STATUS_ENCODING, "rel32 out of range");
        if (!fixup_write_u32(code, f->offset, static_cast<u32>(value)))
          return comp_status_fail(status, STATUS_ENCODING, "rel32 patch range");
        break;
      }
      case ASM_FIXUP_ABS32:
      case ASM_FIXUP_SECTION:
      case ASM_FIXUP_SECREL:
        // Not relative to the field, so its own offset is not subtracted.
        if (!fixup_write_u32(code, f->offset, static_cast<u32>(target_plus_addend)))
          return comp_status_fail(status, STATUS_ENCODING, "abs32 patch range");
        break;
      case ASM_FIXUP_ABS64:
        if (!fixup_write_u64(code, f->offset, target_plus_addend))
          return comp_status_fail(status, STATUS_ENCODING, "abs64 patch range");
        break;
      default:
        break;
    }
  }
  return comp_status_ok(status);
}

// Accepts null as a no-op.
void fixup_table_dispose(fixup_table* table) {
  if (!table) return;
  vector_dispose(&table->fixups);
  table->arena = nullptr;
}

}  // namespace korvex
