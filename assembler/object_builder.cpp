/*
 * Builds the object in two phases. One pass over the statements appends bytes to sections and
 * notes each name that is defined, declared or referred to; a closing phase turns those notes into
 * COFF symbols and relocations. Names are settled only at the end, so a reference may come before
 * its label, and .global before or after it. The helpers share one ob_state, whose current section
 * is created only when something is first placed in it. The first failure ends the pass, and the
 * public entry point releases the working tables either way.
 */
#include "assembler/object_builder.h"

#include <string>

#include "assembler/encoder_encode.h"

namespace korvex {

namespace {

// Stands for a current section that is named but not yet looked up or created; 0 cannot do this
// because it is the index of the first section.
constexpr u64 no_section = ~static_cast<u64>(0);

// The builder's own record of a section in the object. section_index counts from 0, while the
// section number written into symbols is one higher.
struct ob_section_ref {
  string_view name;
  u64 section_index;
  // Set, together with symbol_made, only once all statements are placed.
  u32 symbol_index;
  u8 symbol_made;
  u64 max_alignment;  // largest .align seen in the section
};

// One entry per name, whether it was met as a label, in a reference or in .global/.extern. The
// flags gather independently and in any order; what symbol they add up to is decided in
// emit_symbols_and_relocations.
struct ob_symbol_def {
  string_view name;
  i64 section_index;  // -1 until defined
  // Byte offset of the label in its section; meaningful only when defined is set.
  u32 value;
  u8 defined;
  u8 global;
  u8 is_extern;
  u8 referenced;  // some instruction or data directive refers to it
};

// Held back until the end because a COFF relocation needs a symbol index, and no symbol exists
// while statements are still being read.
struct ob_pending_relocation {
  u64 section_index;
  asm_fixup fixup;  // offset counted from the start of its section
};

struct ob_state {
  comp_status* status;
  arena* a;
  coff_object* object;
  assembler_encoder encoder;
  string_view current_name;
  u32 current_characteristics;  // what the current section is made with, when it is new
  // no_section until get_current_section finds or makes the section called current_name.
  u64 current_index;
  vector sections;     // ob_section_ref
  hash_map section_by_name;  // name -> position in sections + 1
  vector definitions;  // ob_symbol_def, in order of first mention
  hash_map definition_by_name;  // name -> position in definitions + 1
  vector relocations;  // ob_pending_relocation
  byte_buffer scratch_code;    // one instruction at a time (heap)
  fixup_table scratch_fixups;
};

comp_status fail(const ob_state& st, u32 code, const char* message) { return comp_status_fail(st.status, code, message); }

// A failure about one name: the message, then the name quoted.
comp_status fail_named(const ob_state& st, u32 code, const char* message, string_view name) {
  const std::string text = std::string(message) + " '" + std::string(name.data, name.length) + "'";
  const string_view view{text.data(), text.size()};
  // The std::string dies on return, so the message handed to the status is a copy in the arena.
  const char* kept = arena_strdup(st.a, &view);
  if (!kept) return comp_status_fail(st.status, STATUS_NO_MEMORY, "assembler message");
  return comp_status_fail(st.status, code, kept);
}

ob_section_ref* find_section_ref(ob_state& st, string_view name) {
  // Positions are stored one higher so that 0 can mean absent: a found value of 1 is element 0.
  u64 found = hash_map_get(&st.section_by_name, &name);
  return found ? vector_get<ob_section_ref>(&st.sections, found - 1) : nullptr;
}

// Yields the section that bytes and labels go to, creating it on first use. A program that opens
// with .data therefore gets no empty .text, and a section that is only switched to never reaches
// the object.
comp_status get_current_section(ob_state& st, coff_section** out) {
  if (st.current_index == no_section) {
    ob_section_ref* ref = find_section_ref(st, st.current_name);
    if (ref) {
      st.current_index = ref->section_index;
    } else {
      if (st.current_name.length == 0) return fail(st, STATUS_INVALID_ARGUMENT, "ob_get_or_create_section");
      // Section numbers are cast to a signed 16-bit field later on, so the last permitted index,
      // 32766, becomes number 32767 and still fits.
      if (st.object->sections.count >= COFF_MAX_SECTIONS)
        return fail_named(st, STATUS_ENCODING,
                          "more than 32767 sections in one object, the most a symbol's section number reaches",
                          st.current_name);
      // The object, the section record and the map key all use this arena copy of the name.
      char* name = arena_strdup(st.a, &st.current_name);
      if (!name) return fail(st, STATUS_NO_MEMORY, "ob_get_or_create_section");
      if (!coff_object_add_section(st.object, name, st.current_characteristics))
        return fail(st, STATUS_NO_MEMORY, "ob_get_or_create_section");
      ob_section_ref fresh{};
      fresh.name = string_view{name, st.current_name.length};
      fresh.section_index = st.object->sections.count - 1;
      KX_TRY(vector_push(st.status, &st.sections, &fresh));
      // The count after the push is already the new element's position plus 1, the form the map
      // stores.
      KX_TRY(hash_map_put(st.status, &st.section_by_name, &fresh.name, st.sections.count));
      st.current_index = fresh.section_index;
    }
  }
  *out = coff_object_section(st.object, st.current_index);
  return comp_status_ok(st.status);
}

// The result points into the definitions vector, so callers finish with it before adding another
// name. A new entry starts undefined with all flags clear.
comp_status find_or_add_definition(ob_state& st, string_view name, ob_symbol_def** out) {
  u64 found = hash_map_get(&st.definition_by_name, &name);
  if (found == 0) {
    ob_symbol_def def{};
    def.name = name;
    def.section_index = -1;
    KX_TRY(vector_push(st.status, &st.definitions, &def));
    KX_TRY(hash_map_put(st.status, &st.definition_by_name, &name, st.definitions.count));
    found = st.definitions.count;
  }
  *out = vector_get<ob_symbol_def>(&st.definitions, found - 1);
  return comp_status_ok(st.status);
}

// Expects the current section to be resolved and fixup.offset to be counted from that section's
// start. Marking the name as referenced is what keeps a used .extern name in the symbol table.
comp_status add_pending(ob_state& st, const asm_fixup& fixup) {
  ob_symbol_def* def = nullptr;
  KX_TRY(find_or_add_definition(st, fixup.symbol, &def));
  def->referenced = 1;
  ob_pending_relocation pending{st.current_index, fixup};
  return vector_push(st.status, &st.relocations, &pending);
}

// The linker adds the symbol's address to the value stored at the site, so
// the addend goes into the section bytes.
comp_status ob_write_fixup_addend(ob_state& st, coff_section* section, const asm_fixup& fixup) {
  // The field then stays as it was encoded. The kind goes unchecked here, but an unsupported one
  // is still refused when relocations are emitted.
  if (fixup.addend == 0) return comp_status_ok(st.status);
  if (fixup.kind == ASM_FIXUP_NONE || fixup.kind > ASM_FIXUP_SECREL) return fail(st, STATUS_ENCODING, "unsupported fixup kind");
  u64 width = fixup.kind == ASM_FIXUP_REL8 ? 1 : fixup.kind == ASM_FIXUP_ABS64 ? 8 : 4;
  byte_buffer* data = &section->data;
  // Compared by subtraction because offset + width could wrap around. With 10 bytes and a width of
  // 4, offset 6 passes and offset 7 fails, as only 3 bytes remain.
  if (fixup.offset > data->size || width > data->size - fixup.offset)
    return fail(st, STATUS_ENCODING, "fixup offset out of range");
  u64 value = static_cast<u64>(fixup.addend);
  // Writes little-endian two's complement over the field: an addend of -4 in four bytes becomes FC
  // FF FF FF.
  for (u64 i = 0; i < width; ++i) data->data[fixup.offset + i] = static_cast<u8>(value >> (8 * i));
  return comp_status_ok(st.status);
}

// The label's value is the section's size at this moment, so this must run before the same
// statement adds bytes. On a line with .align the label thus marks the start of the padding.
comp_status place_label(ob_state& st, const asm_statement* stmt) {
  coff_section* section;
  KX_TRY(get_current_section(st, &section));
  ob_symbol_def* def = nullptr;
  KX_TRY(find_or_add_definition(st, stmt->label, &def));
  if (def->defined) return fail_named(st, STATUS_ENCODING, "duplicate symbol definition", stmt->label);
  def->defined = 1;
  def->section_index = static_cast<i64>(st.current_index);
  def->value = static_cast<u32>(section->data.size);
  return comp_status_ok(st.status);
}

// Appends one value per argument, in order; width is in bits, so 32 adds 4 bytes each time.
comp_status place_data(ob_state& st, const asm_statement* stmt) {
  coff_section* section;
  KX_TRY(get_current_section(st, &section));
  u32 width = assembler_data_width(stmt->directive_kind);
  // Such a section accepts literal zeros only; even a symbol is refused, since its address would
  // have to be filled in. The zeros are still appended, so labels after them get the right offset.
  bool zeros_only = (section->header.characteristics & COFF_SCN_CNT_UNINITIALIZED_DATA) != 0;
  for (u64 i = 0; i < stmt->directive_args.count; ++i) {
    const asm_operand* arg = vector_get<asm_operand>(&stmt->directive_args, i);
    section = coff_object_section(st.object, st.current_index);
    comp_status s;
    if (zeros_only && !(arg->kind == ASM_OPERAND_IMMEDIATE && arg->value == 0))
      return fail(st, STATUS_ENCODING, "uninitialized section can only hold zeros");
    if (arg->kind == ASM_OPERAND_IMMEDIATE) {
      if (!assembler_data_value_fits(arg->value, width))
        return fail_named(st, STATUS_ENCODING, assembler_data_value_fault(width), arg->written);
      s = enc_emit_imm(st.status, &section->data, arg->value, width / 8);
    } else if (arg->kind == ASM_OPERAND_SYMBOL) {
      // Only a 64-bit field takes an address here, so narrower directives end with the encoder's
      // error.
      if (width < 64) return enc_refuse_narrow_address(st.status, &st.encoder, arg, stmt->span, true);
      asm_fixup f{};
      f.kind = ASM_FIXUP_ABS64;
      // Read before the placeholder is appended, so that it points at the placeholder's first
      // byte.
      f.offset = section->data.size;
      f.symbol = arg->name;
      f.span = stmt->span;
      s = add_pending(st, f);
      // The addend is zero, so the placeholder is zero too and the linker's sum is the plain
      // symbol address.
      if (comp_status_is_ok(&s)) s = enc_emit_imm(st.status, &section->data, 0, width / 8);
    } else {
      return fail(st, STATUS_ENCODING, "unsupported operand in data directive");
    }
    if (!comp_status_is_ok(&s)) return s;
  }
  return comp_status_ok(st.status);
}

// Pads the current section to a multiple of the argument: at size 13, an alignment of 8 adds 3
// bytes to reach 16. Without an argument no padding is added.
comp_status place_align(ob_state& st, const asm_statement* stmt) {
  coff_section* section;
  KX_TRY(get_current_section(st, &section));
  const asm_operand* first = vector_get<asm_operand>(&stmt->directive_args, 0);
  if (!first) return comp_status_ok(st.status);
  bool names_count = false;
  if (const char* fault = assembler_alignment_fault(first, &names_count))
    return names_count ? fail_named(st, STATUS_REPORTED, fault, first->written) : fail(st, STATUS_REPORTED, fault);
  // Taken only after the fault check, because the loop below divides by it.
  u64 alignment = static_cast<u64>(first->value);
  ob_section_ref* ref = find_section_ref(st, st.current_name);
  // Padding counts from the section's start, so it holds in memory only if the section itself is
  // aligned at least as strongly. The largest request is kept for the section header.
  if (ref && alignment > ref->max_alignment) ref->max_alignment = alignment;
  // Padding inside code must execute harmlessly: NOP bytes there, zeros elsewhere.
  u8 fill = (section->header.characteristics & COFF_SCN_CNT_CODE) ? 0x90 : 0x00;
  while (section->data.size % alignment != 0) {
    KX_TRY(byte_buffer_append_u8(st.status, &section->data, fill));
  }
  return comp_status_ok(st.status);
}

// Sets flags only and defines nothing, so repeating a name or giving it both directives is
// accepted.
comp_status mark_symbols(ob_state& st, const asm_statement* stmt) {
  // Without a name the line would do nothing at all.
  if (stmt->directive_args.count == 0) return fail(st, STATUS_REPORTED, ".global/.extern requires a symbol name");
  for (u64 i = 0; i < stmt->directive_args.count; ++i) {
    const asm_operand* arg = vector_get<asm_operand>(&stmt->directive_args, i);
    if (arg->kind != ASM_OPERAND_SYMBOL) return fail(st, STATUS_REPORTED, ".global/.extern arguments must be symbol names");
    ob_symbol_def* def = nullptr;
    KX_TRY(find_or_add_definition(st, arg->name, &def));
    // build sends only .global and .extern here, so the other branch is .extern.
    if (stmt->directive_kind == ASM_DIRECTIVE_GLOBAL) def->global = 1;
    else def->is_extern = 1;
  }
  return comp_status_ok(st.status);
}

// Records the name and flags and looks the section up, but leaves creation to get_current_section.
comp_status switch_section(ob_state& st, const asm_statement* stmt) {
  bool has_flags = false;
  if (stmt->directive_kind == ASM_DIRECTIVE_TEXT) {
    st.current_name = sv(".text");
    st.current_characteristics = COFF_SECTION_TEXT;
  } else if (stmt->directive_kind == ASM_DIRECTIVE_DATA) {
    st.current_name = sv(".data");
    st.current_characteristics = COFF_SECTION_DATA;
  } else {
    const asm_operand* first = vector_get<asm_operand>(&stmt->directive_args, 0);
    if (!first) return fail(st, STATUS_REPORTED, ".section requires a section name");
    if (first->kind != ASM_OPERAND_SYMBOL) return fail(st, STATUS_REPORTED, ".section requires an identifier or string name");
    const char* fault = nullptr;
    const asm_operand* faulty = nullptr;
    st.current_name = first->name;
    st.current_characteristics = assembler_section_characteristics(&stmt->directive_args, &fault, &faulty);
    if (fault) return fail_named(st, STATUS_REPORTED, fault, assembler_argument_text(faulty));
    // Flags count as given only when something follows the name; a bare name reopens an existing
    // section without comparing flags.
    has_flags = stmt->directive_args.count > 1;
  }
  ob_section_ref* ref = find_section_ref(st, st.current_name);
  // A section that already exists keeps the characteristics it was created with; the ones just
  // recorded matter only for a new section.
  st.current_index = ref ? ref->section_index : no_section;
  if (ref && has_flags &&
      (coff_object_section(st.object, ref->section_index)->header.characteristics & ~COFF_SCN_ALIGN_MASK) !=
          st.current_characteristics)
    return fail_named(st, STATUS_REPORTED, assembler_section_flags_changed,
                      assembler_argument_text(vector_get<asm_operand>(&stmt->directive_args, 1)));
  return comp_status_ok(st.status);
}

// Encodes into the scratch buffers first, because the encoder counts fixup offsets from the start
// of the instruction. Nothing is emptied here, so the encoder call must leave just this
// statement's bytes and fixups in them.
comp_status place_instruction(ob_state& st, const asm_statement* stmt) {
  coff_section* section;
  KX_TRY(get_current_section(st, &section));
  if (section->header.characteristics & COFF_SCN_CNT_UNINITIALIZED_DATA)
    return fail(st, STATUS_ENCODING, "uninitialized section can only hold zeros");
  byte_buffer* code = &st.scratch_code;
  fixup_table* fixups = &st.scratch_fixups;
  KX_TRY(assembler_encode_instruction(st.status, &st.encoder, stmt, code, fixups));
  // Must be read before the append. With 32 bytes already present, a fixup at offset 3 of the
  // instruction moves to 35.
  u64 base = section->data.size;
  comp_status s = byte_buffer_append(st.status, &section->data, code->data, code->size);
  for (u64 i = 0; comp_status_is_ok(&s) && i < fixups->fixups.count; ++i) {
    asm_fixup f = *vector_get<asm_fixup>(&fixups->fixups, i);
    f.offset += base;
    // Comes after the append because it writes into the bytes just added, at the shifted offset.
    s = ob_write_fixup_addend(st, coff_object_section(st.object, st.current_index), f);
    if (comp_status_is_ok(&s)) s = add_pending(st, f);
  }
  return s;
}

comp_status add_symbol(ob_state& st, string_view name, u32 value, i16 section_number, u8 storage_class, u32* index) {
  coff_symbol sym{};
  // COFF holds names of up to 8 bytes in the symbol itself, padded with zeros and without a
  // terminator at exactly 8; longer ones go through long_name.
  if (name.length <= 8) {
    for (u64 i = 0; i < name.length; ++i) sym.short_name[i] = static_cast<u8>(name.data[i]);
  } else {
    sym.long_name = name;
  }
  sym.value = value;
  sym.section_number = section_number;
  sym.type = COFF_SYM_TYPE_NULL;
  sym.storage_class = storage_class;
  i32 result = coff_object_add_symbol(st.object, &sym);
  if (result < 0) return fail(st, STATUS_NO_MEMORY, "object_builder_build_coff");
  *index = static_cast<u32>(result);
  return comp_status_ok(st.status);
}

// Bits 20 to 23 hold the exponent plus 1: 64 is 2 to the 6th, giving 0x00700000. A value that is
// no power of two rounds up, so 24 is treated as 32, and anything above 8192 stays at 8192.
u32 alignment_flag(u64 alignment) {
  u32 log = 0;
  while ((static_cast<u64>(1) << log) < alignment && log < 13) ++log;
  return static_cast<u32>(log + 1) << 20;  // 1 byte is 0x00100000, 8192 bytes 0x00E00000
}

// Symbols and relocations once every statement is placed. A relocation names
// the defined symbol of its name when there is one, else the section of that
// name, else the (undefined, external) symbol.
comp_status emit_symbols_and_relocations(ob_state& st) {
  hash_map index_by_name{};  // name -> symbol index + 1
  KX_TRY(hash_map_init(st.status, &index_by_name, st.a, 32));
  comp_status s = comp_status_ok(st.status);
  for (u64 i = 0; comp_status_is_ok(&s) && i < st.sections.count; ++i) {
    ob_section_ref* ref = vector_get<ob_section_ref>(&st.sections, i);
    coff_section* section = coff_object_section(st.object, ref->section_index);
    // COFF takes 16 bytes as the default without an alignment flag, so only a larger request needs
    // one. A flag already present is left alone.
    if (ref->max_alignment > 16 && !(section->header.characteristics & COFF_SCN_ALIGN_MASK))
      section->header.characteristics |= alignment_flag(ref->max_alignment);
    s = add_symbol(st, ref->name, 0, static_cast<i16>(ref->section_index + 1), COFF_SYM_CLASS_STATIC, &ref->symbol_index);
    if (!comp_status_is_ok(&s)) break;
    ref->symbol_made = 1;
    // Entered before the named symbols, so a label with the same name can replace it below.
    if (hash_map_get(&index_by_name, &ref->name) == 0) s = hash_map_put(st.status, &index_by_name, &ref->name, ref->symbol_index + 1);
  }
  for (u64 i = 0; comp_status_is_ok(&s) && i < st.definitions.count; ++i) {
    ob_symbol_def* def = vector_get<ob_symbol_def>(&st.definitions, i);
    bool names_section = find_section_ref(st, def->name) != nullptr;
    // A plain reference to a section's name is a reference to that section.
    if (!def->defined && names_section && !def->global && !def->is_extern) continue;
    // A name only declared extern and never used is no reference: as GNU as
    // does, the object does not name it, so the link does not look for it.
    if (!def->defined && !def->referenced && !def->global) continue;
    // An undefined symbol has to be external for the linker to look for it. A defined one stays
    // local unless it was marked .global or .extern.
    u8 storage = (!def->defined || def->global || def->is_extern) ? COFF_SYM_CLASS_EXTERNAL : COFF_SYM_CLASS_STATIC;
    i16 number = def->defined ? static_cast<i16>(def->section_index + 1) : COFF_SYM_UNDEFINED;
    u32 index = 0;
    // The value must be 0 for an undefined symbol, since COFF reads an undefined external with a
    // nonzero value as common storage.
    s = add_symbol(st, def->name, def->defined ? def->value : 0, number, storage, &index);
    // An undefined name that is also a section's, say one marked .global, gets its symbol, but
    // relocations keep pointing at the section.
    if (comp_status_is_ok(&s) && (def->defined || !names_section))
      s = hash_map_put(st.status, &index_by_name, &def->name, index + 1);
  }
  for (u64 i = 0; comp_status_is_ok(&s) && i < st.relocations.count; ++i) {
    const ob_pending_relocation* p = vector_get<ob_pending_relocation>(&st.relocations, i);
    u16 type;
    switch (p->fixup.kind) {
      case ASM_FIXUP_REL32: type = COFF_REL_AMD64_REL32; break;
      case ASM_FIXUP_ABS32: type = COFF_REL_AMD64_ADDR32; break;
      case ASM_FIXUP_ABS64: type = COFF_REL_AMD64_ADDR64; break;
      case ASM_FIXUP_SECTION: type = COFF_REL_AMD64_SECTION; break;
      case ASM_FIXUP_SECREL: type = COFF_REL_AMD64_SECREL; break;
      // AMD64 COFF has no 8-bit relative relocation, so REL8 ends here. The continue goes to the
      // loop test, which sees the failure and stops.
      default: s = fail(st, STATUS_ENCODING, "unsupported relocation kind for COFF AMD64"); continue;
    }
    u64 index = hash_map_get(&index_by_name, &p->fixup.symbol);
    if (index == 0) {
      s = fail(st, STATUS_LINK, "relocation references unknown symbol");
      continue;
    }
    coff_relocation r{static_cast<u32>(p->fixup.offset), static_cast<u32>(index - 1), type};
    s = coff_object_add_relocation(st.status, st.object, p->section_index, &r);
  }
  // Failures above leave the loops instead of returning, so the map is released on those paths
  // too.
  hash_map_dispose(&index_by_name);
  return s;
}

comp_status build(ob_state& st, const asm_program* program) {
  for (u64 i = 0; i < program->statements.count; ++i) {
    const asm_statement* stmt = vector_get<asm_statement>(&program->statements, i);
    // Placed first so that the label refers to where this statement begins, and to the old section
    // if the statement switches sections.
    if (stmt->has_label) KX_TRY(place_label(st, stmt));
    switch (stmt->directive_kind) {
      case ASM_DIRECTIVE_BYTE:
      case ASM_DIRECTIVE_WORD:
      case ASM_DIRECTIVE_DWORD:
      case ASM_DIRECTIVE_QWORD: KX_TRY(place_data(st, stmt)); break;
      case ASM_DIRECTIVE_ALIGN: KX_TRY(place_align(st, stmt)); break;
      case ASM_DIRECTIVE_GLOBAL:
      case ASM_DIRECTIVE_EXTERN: KX_TRY(mark_symbols(st, stmt)); break;
      case ASM_DIRECTIVE_TEXT:
      case ASM_DIRECTIVE_DATA:
      case ASM_DIRECTIVE_SECTION: KX_TRY(switch_section(st, stmt)); break;
      default:
        // A line with neither directive nor mnemonic, such as a label alone, adds nothing.
        if (stmt->mnemonic.length != 0) KX_TRY(place_instruction(st, stmt));
        break;
    }
  }
  return emit_symbols_and_relocations(st);
}

}  // namespace

// The arena is borrowed: it is not allocated here, and dispose merely drops the pointer.
comp_status object_builder_init(comp_status* status, object_builder* builder, arena* a) {
  if (!builder) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "object_builder_init");
  builder->arena = a;
  return comp_status_ok(status);
}

void object_builder_dispose(object_builder* builder) {
  if (builder) builder->arena = nullptr;
}

// On success the caller owns out, which was set up with the builder's arena and so must not
// outlive it. On failure out is disposed here if its initialization had succeeded.
comp_status object_builder_build_coff(comp_status* status, object_builder* builder, const asm_program* program,
                                      const asm_encoded_program* encoded, coff_object* out) {
  (void)encoded;
  if (!builder || !program || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "object_builder_build_coff");
  // Zeroed because the cleanup below runs for all members, even those whose initialization was
  // never reached.
  ob_state st{};
  st.status = status;
  st.a = builder->arena;
  st.object = out;
  // Statements before the first section directive go to .text.
  st.current_name = sv(".text");
  st.current_characteristics = COFF_SECTION_TEXT;
  st.current_index = no_section;
  comp_status s = vector_init(status, &st.sections, st.a, sizeof(ob_section_ref), 4);
  if (comp_status_is_ok(&s)) s = hash_map_init(status, &st.section_by_name, st.a, 16);
  if (comp_status_is_ok(&s)) s = vector_init(status, &st.definitions, st.a, sizeof(ob_symbol_def), 16);
  if (comp_status_is_ok(&s)) s = hash_map_init(status, &st.definition_by_name, st.a, 16);
  if (comp_status_is_ok(&s)) s = vector_init(status, &st.relocations, st.a, sizeof(ob_pending_relocation), 16);
  if (comp_status_is_ok(&s)) s = byte_buffer_init(status, &st.scratch_code, nullptr, 32);
  if (comp_status_is_ok(&s)) s = fixup_table_init(status, &st.scratch_fixups, nullptr);
  bool object_made = false;
  if (comp_status_is_ok(&s)) {
    s = coff_object_init(status, out, st.a, COFF_MACHINE_AMD64);
    object_made = comp_status_is_ok(&s);
  }
  if (comp_status_is_ok(&s)) s = assembler_encoder_init(status, &st.encoder, st.a, nullptr);
  if (comp_status_is_ok(&s)) s = build(st, program);
  // Reached on success and failure alike, which is why the steps above chain through s instead of
  // returning early.
  assembler_encoder_dispose(&st.encoder);
  vector_dispose(&st.sections);
  hash_map_dispose(&st.section_by_name);
  vector_dispose(&st.definitions);
  hash_map_dispose(&st.definition_by_name);
  vector_dispose(&st.relocations);
  byte_buffer_dispose(&st.scratch_code);
  fixup_table_dispose(&st.scratch_fixups);
  if (!comp_status_is_ok(&s)) {
    if (object_made) coff_object_dispose(out);
    if (status) *status = s;
    return s;
  }
  return comp_status_ok(status);
}

}  // namespace korvex
