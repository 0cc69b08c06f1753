// The bridge-globals object: zero-filled ".data" storage and one external
// symbol per named global.
#include "runtime_library/runtime_bridge.h"

#include "runtime_library/runtime.h"

namespace korvex {

namespace {

// Source for the zero fill below, which copies it out in pieces of at most 64 bytes.
constexpr u8 zero_buf[64] = {};

}  // namespace

// The division truncates, so a 1-bit type gives 0 and is raised to 1, and a 12-bit one also gives
// 1. A null type takes 1 byte too, so the result is never 0 and no two globals share an offset.
u32 pb_bridge_global_byte_size(const ir_type* type) {
  if (!type) return 1;
  if (type->kind == IR_TYPE_F32) return 4;
  if (type->kind == IR_TYPE_F64 || type->kind == IR_TYPE_PTR) return 8;
  u32 size = type->bits / 8;
  return size ? size : 1;
}

comp_status runtime_build_bridge_globals(comp_status* status, arena* const* source, coff_object* out,
                                         const vector* globals) {
  const char* fn = "runtime_build_bridge_globals";
  if (!source || !out || !globals) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  *out = coff_object{};
  if (globals->count == 0) return comp_status_ok(status);
  out->arena = *source;
  KX_TRY(coff_object_init(status, out, *source, COFF_MACHINE_AMD64));
  if (!coff_object_add_section(out, ".data", 0xC0000040u)) {
    coff_object_dispose(out);
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_build_bridge_globals: .data section");
  }
  // COFF symbols number sections from 1, while the accessor takes an index from 0: the one section
  // here has index 0 and number 1.
  const u64 section_index = out->sections.count - 1;
  const i16 section_number = static_cast<i16>(out->sections.count);
  for (u64 i = 0; i < globals->count; ++i) {
    const runtime_bridge_global* global = vector_get<runtime_bridge_global>(globals, i);
    if (!global || !global->name.data || global->name.length == 0) continue;
    coff_section* data = coff_object_section(out, section_index);
    // Read before the zeros go in, so the symbol marks the start of its storage. No padding is
    // added: an i16 followed by an f64 get offsets 0 and 2.
    const u32 value = static_cast<u32>(data->data.size);
    // A type of 800 bits, 100 bytes, goes in as pieces of 64 and 36.
    for (u32 left = pb_bridge_global_byte_size(&global->type); left > 0;) {
      u32 piece = left < sizeof zero_buf ? left : static_cast<u32>(sizeof zero_buf);
      const comp_status appended = byte_buffer_append(status, &data->data, zero_buf, piece);
      if (!comp_status_is_ok(appended)) {
        coff_object_dispose(out);
        return appended;
      }
      left -= piece;
    }
    if (runtime_add_defined_symbol(out, global->name, section_number, value, COFF_SYM_CLASS_EXTERNAL) < 0) {
      coff_object_dispose(out);
      return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_build_bridge_globals: add symbol");
    }
  }
  return comp_status_ok(status);
}

}  // namespace korvex
