/*
 * Builds DWARF 4 debug data in four temporary buffers and adds them to a coff_object as its
 * .debug_str, .debug_abbrev, .debug_line and .debug_info sections. dwarf_emit_debug_sections
 * checks its input, then fills the string buffer before the info buffer, because write_info stores
 * the offsets that write_strings records. The codes declared by write_abbrev are the numbers
 * write_info puts in front of its entries, so the two must change together. The emit helpers
 * append through dwarf_out, which keeps the first failure and turns later appends into no-ops.
 * Lengths and forward references are written as zero and patched once known.
 */
#include "object/dwarf_writer.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace korvex {

namespace {

// Tags, attributes, forms and opcodes of DWARF 4 that the writer uses.
constexpr u8 DW_TAG_compile_unit = 0x11;
constexpr u8 DW_TAG_subprogram = 0x2e;
constexpr u8 DW_TAG_formal_parameter = 0x05;
constexpr u8 DW_TAG_base_type = 0x24;
constexpr u8 DW_AT_location = 0x02;
constexpr u8 DW_AT_name = 0x03;
constexpr u8 DW_AT_byte_size = 0x0b;
constexpr u8 DW_AT_stmt_list = 0x10;
constexpr u8 DW_AT_low_pc = 0x11;
constexpr u8 DW_AT_high_pc = 0x12;
constexpr u8 DW_AT_language = 0x13;
constexpr u8 DW_AT_comp_dir = 0x1b;
constexpr u8 DW_AT_producer = 0x25;
constexpr u8 DW_AT_encoding = 0x3e;
constexpr u8 DW_AT_external = 0x3f;
constexpr u8 DW_AT_type = 0x49;
constexpr u8 DW_FORM_addr = 0x01;
constexpr u8 DW_FORM_data2 = 0x05;
constexpr u8 DW_FORM_data8 = 0x07;
constexpr u8 DW_FORM_data1 = 0x0b;
constexpr u8 DW_FORM_flag = 0x0c;
constexpr u8 DW_FORM_strp = 0x0e;
constexpr u8 DW_FORM_ref4 = 0x13;
constexpr u8 DW_FORM_sec_offset = 0x17;
constexpr u8 DW_FORM_exprloc = 0x18;
constexpr u8 DW_OP_fbreg = 0x91;
constexpr u8 DW_LANG_C89 = 0x01;
constexpr u8 DW_ATE_signed = 0x05;
constexpr u8 DW_LNS_copy = 0x01;
constexpr u8 DW_LNS_advance_pc = 0x02;
constexpr u8 DW_LNS_advance_line = 0x03;
constexpr u8 DW_LNE_end_sequence = 0x01;
constexpr u8 DW_LNE_set_address = 0x02;

constexpr u32 DWARF_SECTION_FLAGS = COFF_SCN_CNT_INITIALIZED_DATA | COFF_SCN_MEM_READ;  // 0x40000040
const char* const DWARF_PRODUCER = "KORVEX v0.20.0-z40";

// Runs the appends in order while the status stays ok.
struct dwarf_out {
  comp_status* status;
  byte_buffer* buffer;
  // The first failure stays here. The write_* helpers return nothing, so their caller must copy
  // this back to learn the outcome.
  comp_status st;

  void u8v(u8 v) {
    if (comp_status_is_ok(&st)) st = byte_buffer_append_u8(status, buffer, v);
  }
  void u16v(u16 v) {
    if (comp_status_is_ok(&st)) st = dwarf_append_u16(status, buffer, v);
  }
  void u32v(u32 v) {
    if (comp_status_is_ok(&st)) st = dwarf_append_u32(status, buffer, v);
  }
  void u64v(u64 v) {
    if (comp_status_is_ok(&st)) st = dwarf_append_u64(status, buffer, v);
  }
  void uleb(u64 v) {
    if (comp_status_is_ok(&st)) st = dwarf_append_uleb128(status, buffer, v);
  }
  void sleb(i64 v) {
    if (comp_status_is_ok(&st)) st = dwarf_append_sleb128(status, buffer, v);
  }
  void str(const string_view* text) {
    if (comp_status_is_ok(&st)) st = dwarf_append_string(status, buffer, text);
  }
  void fbreg(i32 offset) {
    if (comp_status_is_ok(&st)) st = dwarf_write_fbreg_location(status, buffer, offset);
  }
  // Counted from the start of the buffer, so it serves as a section offset only while the section
  // holds nothing in front of these bytes.
  u64 size() const { return buffer->size; }
  // Rewrites a u32 already written at `at`.
  void patch_u32(u64 at, u32 v) {
    // After a failed append the placeholder may not exist, so the patch is dropped; the failure is
    // already held in `st`.
    if (!comp_status_is_ok(&st) || at + 4 > buffer->size) return;
    // Low byte first: 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i) buffer->data[at + i] = static_cast<u8>(v >> (8 * i));
  }
};

dwarf_out out_for(comp_status* status, byte_buffer* buffer) { return dwarf_out{status, buffer, comp_status_ok(status)}; }

const dwarf_param_info* param_at(const dwarf_function_info* f, u64 i) {
  return vector_get<dwarf_param_info>(&f->params, i);
}

// Code 4 is declared under the same condition as write_info uses it, at least one function; code 3
// is needed only when some function has a parameter.
void write_abbrev(dwarf_out* o, bool any_function, bool any_param) {
  auto declaration = [&](u8 code, u8 tag, bool children, std::initializer_list<std::pair<u8, u8>> attributes) {
    o->uleb(code);
    o->uleb(tag);
    o->u8v(children ? 1 : 0);
    for (auto [name, form] : attributes) {
      o->uleb(name);
      o->uleb(form);
    }
    // A zero name and a zero form end the attribute list.
    o->uleb(0);
    o->uleb(0);
  };
  // The attribute order here is the order in which write_info must write the values; nothing in
  // the entry itself names them.
  declaration(1, DW_TAG_compile_unit, true,
              {{DW_AT_producer, DW_FORM_strp}, {DW_AT_language, DW_FORM_data2}, {DW_AT_name, DW_FORM_strp},
               {DW_AT_comp_dir, DW_FORM_strp}, {DW_AT_stmt_list, DW_FORM_sec_offset}});
  if (any_function) {
    // DW_AT_high_pc has a constant form, not an address form, so DWARF 4 reads it as the
    // function's length, and write_info writes end minus start.
    declaration(2, DW_TAG_subprogram, true,
                {{DW_AT_name, DW_FORM_strp}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_data8},
                 {DW_AT_external, DW_FORM_flag}});
  }
  if (any_param) {
    // DW_FORM_ref4 counts from the start of the unit, which is byte 0 of the info buffer, so a
    // plain buffer offset fits.
    declaration(3, DW_TAG_formal_parameter, false,
                {{DW_AT_name, DW_FORM_strp}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_location, DW_FORM_exprloc}});
  }
  if (any_function) {
    declaration(4, DW_TAG_base_type, false,
                {{DW_AT_name, DW_FORM_strp}, {DW_AT_byte_size, DW_FORM_data1}, {DW_AT_encoding, DW_FORM_data1}});
  }
  // A zero code ends the whole table.
  o->uleb(0);
}

void set_address(dwarf_out* o, u64 address) {
  // A zero byte opens an extended opcode and its length follows: 9 is one opcode byte plus the 8
  // address bytes.
  o->u8v(0);
  o->uleb(9);
  o->u8v(DW_LNE_set_address);
  o->u64v(address);
}

void write_line_program(dwarf_out* o, const string_view* source_name, u32 code_size, const dwarf_line_row* rows,
                        u64 row_count) {
  o->u32v(0);  // unit length, patched at the end
  o->u16v(4);
  u64 header_length_at = o->size();
  o->u32v(0);  // header length, patched once the header is complete
  const u8 fixed[] = {1, 1, 1, 0xFB, 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
  for (u8 b : fixed) o->u8v(b);
  o->u8v(0);  // no include directories
  o->str(source_name);
  o->uleb(0);  // directory index
  o->uleb(0);  // modification time
  o->uleb(0);  // length
  o->u8v(0);   // end of the file names
  // The length counts from just after its own field: the field sits at 6, so counting starts at
  // 10.
  o->patch_u32(header_length_at, static_cast<u32>(o->size() - (header_length_at + 4)));

  if (rows && row_count) {
    // The first row is a row of its own: its address, its line (the state
    // machine starts at line 1), then copy.
    set_address(o, rows[0].code_offset);
    if (rows[0].line != 1) {
      o->u8v(DW_LNS_advance_line);
      o->sleb(static_cast<i64>(rows[0].line) - 1);
    }
    o->u8v(DW_LNS_copy);
    u32 previous_offset = rows[0].code_offset, previous_line = rows[0].line;
    for (u64 i = 1; i < row_count; ++i) {
      u32 address_delta = rows[i].code_offset - previous_offset;
      // Widened to signed 64 bits because lines may go backwards: from 12 to 10 is -2.
      i64 line_delta = static_cast<i64>(rows[i].line) - static_cast<i64>(previous_line);
      // A row equal to the previous one in both offset and line adds nothing to the table.
      if (address_delta || line_delta) {
        if (address_delta) {
          o->u8v(DW_LNS_advance_pc);
          o->uleb(address_delta);
        }
        if (line_delta) {
          o->u8v(DW_LNS_advance_line);
          o->sleb(line_delta);
        }
        o->u8v(DW_LNS_copy);
      }
      previous_offset = rows[i].code_offset;
      previous_line = rows[i].line;
    }
    // The end of the sequence marks the first address past the code, so the last row is stretched
    // up to `code_size`. A row already at or beyond it needs no advance.
    if (previous_offset < code_size) {
      o->u8v(DW_LNS_advance_pc);
      o->uleb(code_size - previous_offset);
    }
  } else {
    set_address(o, 0);
    o->u8v(DW_LNS_copy);
    if (code_size) {
      o->u8v(DW_LNS_advance_pc);
      o->uleb(code_size);
    }
  }
  // Another extended opcode, of length 1 because it has no operand.
  o->u8v(0);
  o->uleb(1);
  o->u8v(DW_LNE_end_sequence);
  // The unit length leaves out its own 4 bytes.
  o->patch_u32(0, static_cast<u32>(o->size() - 4));
}

// Where each string starts in .debug_str. `params` is indexed by function, then by parameter; both
// vectors must have their full size before write_strings, which assigns by index and never grows
// them.
struct string_offsets {
  u32 source;
  u32 comp_dir;
  u32 int64;
  std::vector<u32> functions;
  std::vector<std::vector<u32>> params;
};

void write_strings(dwarf_out* o, const string_view* source_name, const dwarf_function_info* functions,
                   u64 function_count, string_offsets* offsets) {
  string_view producer = sv(DWARF_PRODUCER), dot = sv("."), int64 = sv("int64");
  // The producer has to stay first: write_info refers to it by a literal offset of 0.
  o->str(&producer);
  // Each offset is taken just before its string is appended. If the source name starts at 19 and
  // is "a.c", it takes 4 bytes with its NUL, so "." starts at 23 and "int64" at 25.
  offsets->source = static_cast<u32>(o->size());
  o->str(source_name);
  offsets->comp_dir = static_cast<u32>(o->size());
  o->str(&dot);
  offsets->int64 = static_cast<u32>(o->size());
  o->str(&int64);
  for (u64 f = 0; f < function_count; ++f) {
    offsets->functions[f] = static_cast<u32>(o->size());
    o->str(&functions[f].name);
  }
  for (u64 f = 0; f < function_count; ++f) {
    for (u64 p = 0; p < functions[f].params.count; ++p) {
      offsets->params[f][p] = static_cast<u32>(o->size());
      o->str(&param_at(&functions[f], p)->name);
    }
  }
}

void write_info(dwarf_out* o, const dwarf_function_info* functions, u64 function_count,
                const string_offsets& offsets) {
  o->u32v(0);  // unit length, patched at the end
  o->u16v(4);
  o->u32v(0);  // abbreviation offset
  o->u8v(8);   // address size
  // Abbreviation code 1; the values below follow its attribute order.
  o->uleb(1);
  o->u32v(0);  // producer
  o->u16v(DW_LANG_C89);
  o->u32v(offsets.source);
  o->u32v(offsets.comp_dir);
  // Zero because the line program starts at byte 0 of its own buffer.
  o->u32v(0);  // statement list
  // Parameter type references point at the base-type entry, written after
  // the functions; their positions are remembered and patched.
  std::vector<u64> type_refs;
  for (u64 f = 0; f < function_count; ++f) {
    const dwarf_function_info* fn = &functions[f];
    o->uleb(2);
    o->u32v(offsets.functions[f]);
    o->u64v(fn->start_offset);
    // A length, not an end address: a function from 0x10 to 0x30 stores 0x20.
    o->u64v(static_cast<u64>(fn->end_offset - fn->start_offset));
    o->u8v(1);
    for (u64 p = 0; p < fn->params.count; ++p) {
      o->uleb(3);
      o->u32v(offsets.params[f][p]);
      // Must be taken before the placeholder is appended, so that it names the placeholder's first
      // byte.
      type_refs.push_back(o->size());
      o->u32v(0);
      o->fbreg(param_at(fn, p)->frame_offset);
    }
    // Ends the function's children. It is needed even without parameters, since abbreviation 2
    // declares that children follow.
    o->u8v(0);
  }
  if (function_count) {
    // One shared entry serves as the type of every parameter: an 8-byte signed integer.
    u32 base_type = static_cast<u32>(o->size());
    o->uleb(4);
    o->u32v(offsets.int64);
    o->u8v(8);
    o->u8v(DW_ATE_signed);
    for (u64 at : type_refs) o->patch_u32(at, base_type);
  }
  // Ends the children of the compile unit.
  o->u8v(0);
  o->patch_u32(0, static_cast<u32>(o->size() - 4));
}

}  // namespace

// Counts one byte per started group of 7 bits: 127 takes 1, 128 takes 2, and 0 still takes 1.
u32 dwarf_uleb128_size(u64 value) {
  u32 size = 1;
  while (value >>= 7) ++size;
  return size;
}

// Writes 7 bits per byte, lowest first, with the top bit set while more follow. 300 becomes AC 02.
// `out` needs room for up to 10 bytes, and the return value is the number used.
u32 dwarf_write_uleb128(u8* out, u64 value) {
  u32 n = 0;
  do {
    u8 byte = value & 0x7F;
    value >>= 7;
    if (value) byte |= 0x80;
    out[n++] = byte;
  } while (value);
  return n;
}

u32 dwarf_write_sleb128(u8* out, i64 value) {
  u32 n = 0;
  for (;;) {
    u8 byte = value & 0x7F;
    value >>= 7;  // arithmetic shift
    // Stops once the rest is only copies of the sign and bit 0x40 of this byte already shows that
    // sign. -2 fits in 7E, but 64 needs C0 00, because a lone 40 would read back as -64.
    bool done = (value == 0 && !(byte & 0x40)) || (value == -1 && (byte & 0x40));
    if (!done) byte |= 0x80;
    out[n++] = byte;
    if (done) return n;
  }
}

comp_status dwarf_append_uleb128(comp_status* status, byte_buffer* buffer, u64 value) {
  // 64 bits in groups of 7 take at most 10 bytes.
  u8 bytes[10];
  return byte_buffer_append(status, buffer, bytes, dwarf_write_uleb128(bytes, value));
}

comp_status dwarf_append_sleb128(comp_status* status, byte_buffer* buffer, i64 value) {
  u8 bytes[10];
  return byte_buffer_append(status, buffer, bytes, dwarf_write_sleb128(bytes, value));
}

comp_status dwarf_append_string(comp_status* status, byte_buffer* buffer, const string_view* text) {
  // A null or empty text becomes a lone NUL, so the string still has a valid offset.
  if (text && text->data && text->length) {
    KX_TRY(byte_buffer_append(status, buffer, text->data, text->length));
  }
  return byte_buffer_append_u8(status, buffer, 0);
}

comp_status dwarf_append_u16(comp_status* status, byte_buffer* buffer, u16 value) {
  return byte_buffer_append_u16(status, buffer, value);
}

comp_status dwarf_append_u32(comp_status* status, byte_buffer* buffer, u32 value) {
  return byte_buffer_append_u32(status, buffer, value);
}

comp_status dwarf_append_u64(comp_status* status, byte_buffer* buffer, u64 value) {
  return byte_buffer_append_u64(status, buffer, value);
}

comp_status dwarf_write_fbreg_location(comp_status* status, byte_buffer* buffer, i32 offset) {
  // One opcode byte plus the longest possible SLEB128.
  u8 expression[11];
  expression[0] = DW_OP_fbreg;
  u32 length = 1 + dwarf_write_sleb128(expression + 1, offset);
  // The expression is built first because its length goes in front of it: offset -8 gives 02 91
  // 78.
  KX_TRY(dwarf_append_uleb128(status, buffer, length));
  return byte_buffer_append(status, buffer, expression, length);
}

// The object is untouched until all four buffers are complete. If adding or filling a section then
// fails, the sections added before it stay in the object.
comp_status dwarf_emit_debug_sections(comp_status* status, coff_object* object, const string_view* source_name,
                                      u32 code_size, const dwarf_line_row* rows, u64 row_count,
                                      const dwarf_function_info* functions, u64 function_count) {
  if (!object || (!functions && function_count)) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "dwarf_emit_debug_sections");
  }
  string_view empty{nullptr, 0};
  if (!source_name) source_name = &empty;
  // Keeps the order check below from reading through a null pointer.
  if (!rows) row_count = 0;
  // A line table's addresses only grow, and a function's end follows its
  // start; anything else would be written as a wrapped delta or length.
  for (u64 i = 1; i < row_count; ++i) {
    if (rows[i].code_offset < rows[i - 1].code_offset) {
      return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "dwarf: line rows out of code order");
    }
  }
  bool any_param = false;
  for (u64 f = 0; f < function_count; ++f) {
    if (functions[f].end_offset < functions[f].start_offset) {
      return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "dwarf: function ends before it starts");
    }
    any_param = any_param || functions[f].params.count > 0;
  }

  // Both tables are sized before any buffer is set up, so these early returns have nothing to
  // dispose.
  string_offsets offsets{};
  try {
    offsets.functions.assign(function_count, 0);
  } catch (...) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "dwarf: func_str_offsets");
  }
  try {
    offsets.params.resize(function_count);
    for (u64 f = 0; f < function_count; ++f) offsets.params[f].assign(functions[f].params.count, 0);
  } catch (...) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "dwarf: param_str_offsets");
  }

  // Zeroed because the disposals at the end run on all four, even when an earlier init failed and
  // the later ones never ran.
  byte_buffer str{}, abbrev{}, line{}, info{};
  comp_status st = byte_buffer_init(status, &str, object->arena, 512);
  if (comp_status_is_ok(&st)) st = byte_buffer_init(status, &abbrev, object->arena, 256);
  if (comp_status_is_ok(&st)) st = byte_buffer_init(status, &line, object->arena, 512);
  if (comp_status_is_ok(&st)) st = byte_buffer_init(status, &info, object->arena, 512);
  if (comp_status_is_ok(&st)) {
    // Strings go first: this call fills `offsets`, which write_info reads.
    dwarf_out o = out_for(status, &str);
    write_strings(&o, source_name, functions, function_count, &offsets);
    st = o.st;
  }
  if (comp_status_is_ok(&st)) {
    dwarf_out o = out_for(status, &abbrev);
    write_abbrev(&o, function_count > 0, any_param);
    st = o.st;
  }
  if (comp_status_is_ok(&st)) {
    dwarf_out o = out_for(status, &line);
    write_line_program(&o, source_name, code_size, rows, row_count);
    st = o.st;
  }
  if (comp_status_is_ok(&st)) {
    dwarf_out o = out_for(status, &info);
    write_info(&o, functions, function_count, offsets);
    st = o.st;
  }
  struct section_out {
    const char* name;
    const byte_buffer* bytes;
    const char* failure;
  };
  const section_out sections[] = {{".debug_str", &str, "dwarf: .debug_str"},
                                  {".debug_abbrev", &abbrev, "dwarf: .debug_abbrev"},
                                  {".debug_line", &line, "dwarf: .debug_line"},
                                  {".debug_info", &info, "dwarf: .debug_info"}};
  for (const section_out& s : sections) {
    if (!comp_status_is_ok(&st)) break;
    coff_section* section = coff_object_add_section(object, s.name, DWARF_SECTION_FLAGS);
    if (!section) {
      st = comp_status_fail(status, STATUS_NO_MEMORY, s.failure);
      break;
    }
    st = byte_buffer_append(status, &section->data, s.bytes->data, s.bytes->size);
  }
  byte_buffer_dispose(&str);
  byte_buffer_dispose(&abbrev);
  byte_buffer_dispose(&line);
  byte_buffer_dispose(&info);
  return st;
}

}  // namespace korvex
