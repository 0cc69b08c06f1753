/*
 * Encodes a parsed program in one walk over its statements, followed by a patching step. The walk
 * appends data, padding and instructions to a single buffer shared by all sections, notes the
 * offset of each label and records a fixup wherever a symbol's address is needed. Patching waits
 * until the walk is over, so a statement may refer to a label defined further down. The current
 * section does not choose a buffer here: it decides the padding byte and whether non-zero contents
 * are refused. Directive arguments are checked before they are acted on, and the later steps rely
 * on that.
 */
#include "assembler/encoder.h"

#include <string>
#include <unordered_map>

#include "assembler/encoder_encode.h"
#include "object/coff_object.h"

namespace korvex {

namespace {

// The one-byte NOP of x86, so that execution can run through the padding between two instructions.
constexpr u8 nop_byte = 0x90;

// Appends fill bytes until the size is a multiple of `alignment`.
comp_status pad_to_alignment(comp_status* status, byte_buffer* code, u64 alignment, u8 fill) {
  // The alignment must not be zero, as the remainder would be undefined; check_directive has
  // already refused counts below 1. With 13 bytes in the buffer and an alignment of 8, three fill
  // bytes bring the size to 16.
  while (code->size % alignment != 0) {
    KX_TRY(byte_buffer_append_u8(status, code, fill));
  }
  return comp_status_ok(status);
}

// Checks the directives that the object builder will act on, so that their
// errors are reported with the statement's position.
comp_status check_directive(comp_status* status, const assembler_encoder* encoder, const asm_statement* st) {
  // Null when the directive has no arguments, which each case below handles in its own way.
  const asm_operand* first = vector_get<asm_operand>(&st->directive_args, 0);
  switch (st->directive_kind) {
    case ASM_DIRECTIVE_ALIGN: {
      bool names_count = false;
      // An .align without a count is no fault here; encode_statements then adds no padding for it.
      const char* fault = first ? assembler_alignment_fault(first, &names_count) : nullptr;
      // A fault of the number itself is reported at the number and quotes it; the other faults are
      // reported at the whole statement.
      if (fault && names_count) return enc_error_named(status, encoder, first->span, fault, first->written);
      if (fault) return enc_error(status, encoder, st->span, fault);
      break;
    }
    case ASM_DIRECTIVE_GLOBAL:
    case ASM_DIRECTIVE_EXTERN:
      if (!first) return enc_error(status, encoder, st->span, ".global/.extern requires a symbol name");
      for (u64 i = 0; i < st->directive_args.count; ++i) {
        if (vector_get<asm_operand>(&st->directive_args, i)->kind != ASM_OPERAND_SYMBOL)
          return enc_error(status, encoder, st->span, ".global/.extern arguments must be symbol names");
      }
      break;
    case ASM_DIRECTIVE_SECTION: {
      if (!first) return enc_error(status, encoder, st->span, ".section requires a section name");
      if (first->kind != ASM_OPERAND_SYMBOL)
        return enc_error(status, encoder, st->span, ".section requires an identifier or string name");
      // A quoted name can be empty and still be a symbol operand, so the length needs its own
      // test.
      if (first->name.length == 0) return enc_error(status, encoder, st->span, ".section requires a section name");
      // Just the fault matters at this point. encode_statements computes the characteristics again
      // once the directive has passed, and can then ignore the fault outputs.
      const char* fault = nullptr;
      const asm_operand* faulty = nullptr;
      (void)assembler_section_characteristics(&st->directive_args, &fault, &faulty);
      if (fault) return enc_error_named(status, encoder, faulty->span, fault, assembler_argument_text(faulty));
      break;
    }
    default:
      break;
  }
  return comp_status_ok(status);
}

// Appends each argument at the directive's width: numbers directly, symbols as eight zero bytes
// with an absolute fixup. With `zeros_only` set, everything but a literal 0 is refused, including
// a symbol, whose address would have to be stored. Accepted zeros are still appended, so the
// offsets of later labels move on as in other sections.
comp_status encode_data(comp_status* status, const assembler_encoder* encoder, const asm_statement* st,
                        asm_encoded_program* out, bool zeros_only) {
  u32 width = assembler_data_width(st->directive_kind);
  for (u64 i = 0; i < st->directive_args.count; ++i) {
    const asm_operand* arg = vector_get<asm_operand>(&st->directive_args, i);
    if (zeros_only && !(arg->kind == ASM_OPERAND_IMMEDIATE && arg->value == 0))
      return enc_error(status, encoder, st->span, "uninitialized section can only hold zeros");
    if (arg->kind == ASM_OPERAND_IMMEDIATE) {
      // A value from a string is a byte and always fits; one written as a
      // number is named where it stands.
      if (!assembler_data_value_fits(arg->value, width))
        return enc_error_named(status, encoder, arg->written.length ? arg->span : st->span,
                               assembler_data_value_fault(width), arg->written);
      KX_TRY(enc_emit_imm(status, &out->code, arg->value, width / 8));
    } else if (arg->kind == ASM_OPERAND_SYMBOL) {
      if (width < 64) return enc_refuse_narrow_address(status, encoder, arg, st->span, true);
      // Taken before the placeholder is written, so that the fixup points at its first byte and
      // not past it.
      u64 offset = out->code.size;
      KX_TRY(enc_emit_imm(status, &out->code, 0, width / 8));
      KX_TRY(enc_add_fixup(status, &out->fixups, ASM_FIXUP_ABS64, offset, arg->name, 0, st->span));
    } else {
      return enc_error(status, encoder, st->span, "unsupported operand in data directive");
    }
  }
  return comp_status_ok(status);
}

// Encodes one instruction into the reusable scratch buffers and appends it.
comp_status encode_one_instruction(comp_status* status, const assembler_encoder* encoder, const asm_statement* st,
                                   asm_encoded_program* out, byte_buffer* scratch_code, fixup_table* scratch_fixups) {
  // The scratch buffers are not emptied here, so the append below depends on this call leaving
  // just the current instruction in them.
  KX_TRY(assembler_encode_instruction(status, encoder, st, scratch_code, scratch_fixups));
  u64 start = out->code.size;
  comp_status s = byte_buffer_append(status, &out->code, scratch_code->data, scratch_code->size);
  for (u64 k = 0; comp_status_is_ok(&s) && k < scratch_fixups->fixups.count; ++k) {
    // Works on a copy, so the scratch record keeps its offset within the instruction. An
    // instruction that starts at 100 with a fixup at 3 yields a fixup at 103 in the program.
    asm_fixup f = *vector_get<asm_fixup>(&scratch_fixups->fixups, k);
    f.offset += start;
    s = fixup_table_add(status, &out->fixups, &f);
  }
  return s;
}

// Walks the statements in order, keeping track of the current section. For each statement the
// order is: place the section, define the label, check the directive, then act on the directive or
// encode the instruction. A label therefore gets the offset before any padding or bytes of its own
// statement, and a label written on a section directive counts towards the section being left.
comp_status encode_statements(comp_status* status, const assembler_encoder* encoder, const asm_program* program,
                              asm_encoded_program* out, hash_map* labels, byte_buffer* scratch_code,
                              fixup_table* scratch_fixups) {
  // Each section keeps the characteristics of its first mention; it is in
  // the object once something is placed in it (a label, data, alignment,
  // an instruction), and an object holds at most COFF_MAX_SECTIONS.
  struct section_state {
    u32 characteristics;
    bool placed;
    bool named;  // by a directive: ".text" is there before any is
  };
  std::unordered_map<std::string, section_state> sections;
  u64 placed_sections = 0;
  // Statements before any section directive go to ".text".
  auto current = sections.emplace(".text", section_state{COFF_SECTION_TEXT, false, false}).first;
  auto enter = [&](string_view name, u32 characteristics, bool has_flags, const asm_operand* flags) {
    // Inserting may rehash the map and invalidate iterators, `current` among them; it is set again
    // below from the iterator that this call returns.
    auto [known, fresh] =
        sections.emplace(std::string(name.data, name.length), section_state{characteristics, false, true});
    section_state& section = known->second;
    // Coming back to a section without flags keeps what it has. Flags that differ are accepted
    // just for the initial ".text", while no directive has named it and nothing is placed in it;
    // after that they would change the meaning of contents already encoded.
    if (!fresh && has_flags && section.characteristics != characteristics) {
      if (section.named || section.placed)
        return enc_error_named(status, encoder, flags->span, assembler_section_flags_changed,
                               assembler_argument_text(flags));
      section.characteristics = characteristics;
    }
    section.named = true;
    current = known;
    return comp_status_ok(status);
  };
  auto place = [&](const asm_statement* st) {
    // A section is counted once, at its first content, however often the program returns to it.
    if (current->second.placed) return comp_status_ok(status);
    current->second.placed = true;
    if (++placed_sections <= COFF_MAX_SECTIONS) return comp_status_ok(status);
    return enc_error_named(status, encoder, st->span,
                           "more than 32767 sections in one object, the most a symbol's section number reaches",
                           string_view{current->first.data(), current->first.size()});
  };
  for (u64 i = 0; i < program->statements.count; ++i) {
    const asm_statement* st = vector_get<asm_statement>(&program->statements, i);
    const bool in_code = assembler_section_is_code(current->second.characteristics);
    const bool in_bss = assembler_section_is_uninitialized(current->second.characteristics);
    const u32 kind = st->directive_kind;
    // The range test leans on the numeric order of the directive kinds, so a kind inserted between
    // these two would also place the section.
    if (st->has_label || (kind >= ASM_DIRECTIVE_ALIGN && kind <= ASM_DIRECTIVE_QWORD) || st->mnemonic.length)
      KX_TRY(place(st));
    if (st->has_label) {
      // A lookup result of 0 stands for "not defined", which is why the stored values below start
      // at 1.
      if (hash_map_get(labels, &st->label) != 0)
        return enc_error_named(status, encoder, st->span, "duplicate symbol definition", st->label);
      // Stored as offset plus one, so that a label at offset 0 is kept as 1 and is not mistaken
      // for a missing one. resolve_labels passes this same map to fixup_table_apply, so the two
      // must agree on the shift.
      KX_TRY(hash_map_put(status, labels, &st->label, out->code.size + 1));
    }
    // Has to come before the switch, which reads the section name without a null test and pads by
    // the count without checking its range.
    KX_TRY(check_directive(status, encoder, st));
    switch (st->directive_kind) {
      // The `continue` belongs to the statement loop, not to the switch: a handled directive never
      // reaches the instruction code below.
      case ASM_DIRECTIVE_TEXT: KX_TRY(enter(sv(".text"), COFF_SECTION_TEXT, false, nullptr)); continue;
      case ASM_DIRECTIVE_DATA: KX_TRY(enter(sv(".data"), COFF_SECTION_DATA, false, nullptr)); continue;
      case ASM_DIRECTIVE_SECTION: {
        const char* fault = nullptr;
        const asm_operand* faulty = nullptr;
        const u32 characteristics = assembler_section_characteristics(&st->directive_args, &fault, &faulty);
        const asm_operand* flags = vector_get<asm_operand>(&st->directive_args, 1);
        KX_TRY(enter(vector_get<asm_operand>(&st->directive_args, 0)->name, characteristics, flags != nullptr, flags));
        continue;
      }
      case ASM_DIRECTIVE_ALIGN: {
        const asm_operand* first = vector_get<asm_operand>(&st->directive_args, 0);
        if (first) {
          // `in_code` was read at the top of the loop and still holds, since an .align does not
          // change the section. The count is a power of two from 1 to 8192 by now.
          KX_TRY(pad_to_alignment(status, &out->code, static_cast<u64>(first->value), in_code ? nop_byte : 0));
        }
        continue;
      }
      case ASM_DIRECTIVE_BYTE:
      case ASM_DIRECTIVE_WORD:
      case ASM_DIRECTIVE_DWORD:
      case ASM_DIRECTIVE_QWORD:
        KX_TRY(encode_data(status, encoder, st, out, in_bss));
        continue;
      default:
        break;
    }
    // Reached by statements with just a label and by directives that emit nothing here, such as
    // .global and .extern.
    if (st->mnemonic.length == 0) continue;
    if (in_bss) return enc_error(status, encoder, st->span, "uninitialized section can only hold zeros");
    KX_TRY(encode_one_instruction(status, encoder, st, out, scratch_code, scratch_fixups));
  }
  return comp_status_ok(status);
}

// Patches the fixups of the program's own labels and keeps the others.
comp_status resolve_labels(comp_status* status, asm_encoded_program* out, const hash_map* labels, arena* a) {
  vector kept{};
  u64 count = out->fixups.fixups.count;
  // Sized for the case that no fixup is resolved, and for at least one element so that an empty
  // table does not ask for a capacity of zero.
  KX_TRY(vector_init(status, &kept, a, sizeof(asm_fixup), count ? count : 1));
  for (u64 i = 0; i < count; ++i) {
    asm_fixup* f = vector_get<asm_fixup>(&out->fixups.fixups, i);
    comp_status s;
    if (hash_map_get(labels, &f->symbol) != 0) {
      fixup_table one{};
      // Wraps the fixup where it lies in a table of one element, so that fixup_table_apply patches
      // this one alone. The wrapper borrows the memory of `out->fixups` and must not be disposed.
      one.fixups = vector{f, sizeof(asm_fixup), 1, 1, nullptr};
      s = fixup_table_apply(status, &one, &out->code, labels);
    } else {
      s = vector_push(status, &kept, f);
    }
    if (!comp_status_is_ok(&s)) {
      // On failure `out->fixups` stays as it was, though fixups handled earlier in the loop may
      // already be patched into the code.
      vector_dispose(&kept);
      return s;
    }
  }
  // Waits until the loop is done because `f` points into this storage. `out` then takes over
  // `kept`, which is why it is not disposed on success.
  vector_dispose(&out->fixups.fixups);
  out->fixups.fixups = kept;
  return comp_status_ok(status);
}

}  // namespace

// Kinds other than byte, word and dword give 64, so callers should pass data directives.
u32 assembler_data_width(u32 directive_kind) {
  switch (directive_kind) {
    case ASM_DIRECTIVE_BYTE: return 8;
    case ASM_DIRECTIVE_WORD: return 16;
    case ASM_DIRECTIVE_DWORD: return 32;
    default: return 64;
  }
}

const char* assembler_data_value_fault(u32 width) {
  // Has no text for 64 bits, as assembler_data_value_fits accepts every i64 at that width.
  switch (width) {
    case 8: return "data value does not fit the directive's size (db takes -128 to 255)";
    case 16: return "data value does not fit the directive's size (dw takes -32768 to 65535)";
    default: return "data value does not fit the directive's size (dd takes -2147483648 to 4294967295)";
  }
}

bool assembler_data_value_fits(i64 value, u32 width) {
  // Leaves early also because a shift by 64 below would be undefined.
  if (width >= 64) return true;
  // The lower bound is that of a signed value and the upper that of an unsigned one: a width of 8
  // gives -128 and 255, so both -1 and 255 fit and are stored as the same byte.
  i64 low = -(static_cast<i64>(1) << (width - 1));
  i64 high = (static_cast<i64>(1) << width) - 1;
  return value >= low && value <= high;
}

const char* assembler_alignment_fault(const asm_operand* count, bool* names_count) {
  *names_count = false;
  // Values below 1 have to go first: 0 has no bit set and would pass the power-of-two test below.
  if (count->kind != ASM_OPERAND_IMMEDIATE || count->value < 1) return ".align requires a positive integer";
  if (count->value > assembler_max_alignment) return ".align value must not exceed 8192";
  // A count of bytes that is no power of two is no boundary (GNU as refuses
  // it as well).
  *names_count = (count->value & (count->value - 1)) != 0;
  // A power of two shares no bit with its predecessor: 16 & 15 is 0, while 12 & 11 is 8 and is
  // refused.
  return *names_count ? ".align requires a power of two" : nullptr;
}

namespace {

// Names are compared without regard to case. ".data" needs no line of its own, since unknown names
// get the same characteristics.
u32 characteristics_by_name(string_view name) {
  if (enc_sv_equal_ci(name, ".text") || enc_sv_equal_ci(name, "text")) return COFF_SECTION_TEXT;
  if (enc_sv_equal_ci(name, ".rdata") || enc_sv_equal_ci(name, "rdata")) return COFF_SECTION_RDATA;
  if (enc_sv_equal_ci(name, ".bss") || enc_sv_equal_ci(name, "bss")) return COFF_SECTION_BSS;
  return COFF_SECTION_DATA;
}

}  // namespace

// When `fault` is set, the result is just the one derived from the name, so callers must look at
// `fault` before using it.
u32 assembler_section_characteristics(const vector* directive_args, const char** fault, const asm_operand** faulty) {
  *fault = nullptr;
  *faulty = nullptr;
  const asm_operand* name = vector_get<asm_operand>(directive_args, 0);
  const asm_operand* flags = vector_get<asm_operand>(directive_args, 1);
  const u32 by_name = name ? characteristics_by_name(name->name) : COFF_SECTION_DATA;
  if (!flags) return by_name;
  if (const asm_operand* extra = vector_get<asm_operand>(directive_args, 2)) {
    *fault = "a section directive takes a name and its flags in quotes, nothing more";
    *faulty = extra;
    return by_name;
  }
  *faulty = flags;
  // A bare identifier is a symbol operand too; the opening quote in the text as written is what
  // tells the two apart.
  if (flags->kind != ASM_OPERAND_SYMBOL || flags->written.length == 0 || flags->written.data[0] != '"') {
    *fault = "section flags are written in double quotes (x code, d data, b uninitialized data, r read-only, w "
             "writable)";
    return by_name;
  }
  bool code = false, data = false, uninitialized = false, read_only = false, writable = false;
  // Letters may come in any order and may repeat. Empty quotes leave all five false, which ends as
  // writable initialized data.
  for (u64 i = 0; i < flags->name.length; ++i) {
    switch (flags->name.data[i]) {
      case 'x': code = true; break;
      case 'd': data = true; break;
      case 'b': uninitialized = true; break;
      case 'r': read_only = true; break;
      case 'w': writable = true; break;
      default:
        *fault = "section flags other than x (code), d (data), b (uninitialized data), r (read-only) and w "
                 "(writable) are not supported";
        return by_name;
    }
  }
  // Counts the kinds named, not the letters: "dd" passes, "xd" is refused.
  if (static_cast<int>(code) + static_cast<int>(data) + static_cast<int>(uninitialized) > 1) {
    *fault = "section flags name one kind of contents: x (code), d (data) or b (uninitialized data)";
    return by_name;
  }
  *faulty = nullptr;
  u32 characteristics = COFF_SCN_MEM_READ;
  if (code) characteristics |= COFF_SCN_CNT_CODE | COFF_SCN_MEM_EXECUTE;
  else if (uninitialized) characteristics |= COFF_SCN_CNT_UNINITIALIZED_DATA;
  else characteristics |= COFF_SCN_CNT_INITIALIZED_DATA;
  // A `w` wins over an `r`. So "x" gives read and execute, "xw" adds write, "dr" gives read-only
  // data, and "b" or "d" alone is writable.
  if (writable || (!code && !read_only)) characteristics |= COFF_SCN_MEM_WRITE;
  return characteristics;
}

bool assembler_section_is_code(u32 characteristics) { return (characteristics & COFF_SCN_CNT_CODE) != 0; }

bool assembler_section_is_uninitialized(u32 characteristics) {
  return (characteristics & COFF_SCN_CNT_UNINITIALIZED_DATA) != 0;
}

comp_status assembler_encoder_init(comp_status* status, assembler_encoder* encoder, arena* a, diagnostic_sink* sink) {
  if (!encoder) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "assembler_encoder_init");
  *encoder = assembler_encoder{};
  encoder->arena = a;
  encoder->sink = sink;
  return comp_status_ok(status);
}

void assembler_encoder_dispose(assembler_encoder* encoder) {
  // Drops the two pointers and frees nothing: the arena and the sink stay with the caller, and so
  // does earlier output allocated in that arena.
  if (encoder) *encoder = assembler_encoder{};
}

// Runs the whole pass. `out` is cleared first and may be partly filled when an error is returned,
// so its contents count only on success.
comp_status assembler_encode_program(comp_status* status, assembler_encoder* encoder, const asm_program* program,
                                     asm_encoded_program* out) {
  if (!encoder || !program || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "assembler_encode_program");
  *out = asm_encoded_program{};
  // The code and the fixups live in the encoder's arena, so the arena has to outlive `out`.
  KX_TRY(byte_buffer_init(status, &out->code, encoder->arena, 128));
  KX_TRY(fixup_table_init(status, &out->fixups, encoder->arena));
  hash_map labels{};
  KX_TRY(hash_map_init(status, &labels, encoder->arena, 32));
  // One pair of heap scratch buffers serves every instruction, so a long
  // program does not leave a buffer per instruction in the arena.
  byte_buffer scratch_code{};
  fixup_table scratch_fixups{};
  // From here on errors go into `s` instead of returning at once: each step runs only if those
  // before it succeeded, and the disposals at the end are reached either way.
  comp_status s = byte_buffer_init(status, &scratch_code, nullptr, 16);
  if (comp_status_is_ok(&s)) s = fixup_table_init(status, &scratch_fixups, nullptr);
  if (comp_status_is_ok(&s)) s = encode_statements(status, encoder, program, out, &labels, &scratch_code, &scratch_fixups);
  if (comp_status_is_ok(&s)) s = resolve_labels(status, out, &labels, encoder->arena);
  byte_buffer_dispose(&scratch_code);
  fixup_table_dispose(&scratch_fixups);
  hash_map_dispose(&labels);
  return s;
}

}  // namespace korvex
