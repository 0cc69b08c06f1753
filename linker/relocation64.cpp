/*
 * Turns the relocations of placed input sections into patched bytes and a base-relocation table.
 * zoz_linker_collect_relocations works out a site RVA per relocation from the section's placement,
 * so layout has to come first. zoz_relocation_apply_all then finds the target of each record,
 * patches the field in the image and gathers the sites of 64-bit in-image addresses, which
 * zoz_linker_build_base_reloc_section groups by page. Local names resolve within their own object;
 * other names go through the link-wide symbol table, then the import table, then the referring
 * object. A bad site does not stop the others from being checked, but the table is built only when
 * all were patched.
 */
#include "linker/relocation64.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "linker/linker64.h"

namespace korvex {

zoz_result zoz_relocation_context_init(zoz_relocation_context* context, arena* allocator,
                                       diagnostic_sink* diagnostics) {
  if (!context) return ZOZ_INVALID_ARGUMENT;
  // Zeroing drops whatever the context held without releasing it, so a context in use must be
  // destroyed before it is initialised again.
  std::memset(context, 0, sizeof *context);
  context->allocator = allocator;
  context->diagnostics = diagnostics;
  return zoz_linker_internal_vector_init(&context->relocations, sizeof(zoz_link_relocation), allocator, 0);
}

void zoz_relocation_context_destroy(zoz_relocation_context* context) {
  if (!context) return;
  zoz_linker_internal_vector_destroy(&context->relocations);
  std::memset(context, 0, sizeof *context);
}

// Records are copies of the input relocations, in object, section and relocation order, and point
// to their object without owning it. Sites are fixed here from the current placements, so a later
// change of layout would leave them stale.
zoz_result zoz_linker_collect_relocations(zoz_linker* linker) {
  if (!linker) return ZOZ_INVALID_ARGUMENT;
  zoz_relocation_context* context = &linker->relocations;
  // Resetting the count makes a second collection replace the earlier records instead of adding to
  // them.
  context->relocations.count = 0;
  bool imports_rebuilt = linker->imports.dlls.count != 0;
  for (u64 o = 0; o < linker->objects.count; ++o) {
    zoz_object_file* object = zoz_linker_object_at(linker, o);
    for (u64 s = 0; s < object->sections.count; ++s) {
      const zoz_object_section* section = zoz_object_section_at(object, s);
      const zoz_section_placement* placement =
          zoz_linker_section_placement_find(&linker->image, object, static_cast<u32>(s + 1));
      if (!placement) continue;
      // Once the import table lists DLLs, the import data is built anew, so relocations meant for
      // an object's own import section no longer describe the bytes in the image.
      if (section->kind == ZOZ_KIND_IMPORT && imports_rebuilt) continue;
      for (u64 i = 0; i < section->relocations.count; ++i) {
        zoz_link_relocation record;
        record.object = object;
        record.section_number = static_cast<u32>(s + 1);
        record.relocation = *zoz_vector_at<zoz_object_relocation>(&section->relocations, i);
        // The sum is taken in 64 bits from the low 32 bits of the offset: a section placed at RVA
        // 0x2000 with a relocation at offset 0x10 gives site 0x2010.
        record.site = static_cast<u64>(placement->rva) + (record.relocation.offset & 0xFFFFFFFFull);
        zoz_result r = zoz_linker_internal_vector_push(&context->relocations, &record);
        if (r != ZOZ_OK) return r;
      }
    }
  }
  return ZOZ_OK;
}

// The defining symbol's address: absolute symbols give their value, symbols
// of placed sections their placement plus value.
static zoz_relocation_target zoz_linker_relocation_defined_target(const zoz_pe_image* image,
                                                                  const zoz_object_file* object,
                                                                  const zoz_object_symbol* symbol) {
  zoz_relocation_target target{false, false, 0, symbol};
  if (!symbol) return target;
  // COFF uses section number -1 for absolute symbols. Undefined (0) and debug (-2) symbols match
  // neither branch and come back not found.
  if (symbol->section_number == -1) {
    target.found = true;
    target.absolute = true;
    target.value = symbol->value;
  } else if (symbol->section_number > 0) {
    // Filled in before the placement is looked up, so that a target whose section was left out can
    // still be named by zoz_linker_relocation_unplaced.
    target.object = object;
    target.section_number = symbol->section_number;
    const zoz_section_placement* placement =
        zoz_linker_section_placement_find(image, object, static_cast<u32>(symbol->section_number));
    if (placement) {
      target.found = true;
      // A symbol with value 0x24 in a section placed at RVA 0x3000 gives 0x3024.
      target.value = placement->rva + symbol->value;
    }
  }
  return target;
}

// A name of an object's import data ("__imp_X") defined in the given
// section: the one there is, or the one at exactly `value` when there are
// several; null when none answers.
static const zoz_object_symbol* zoz_linker_import_slot_symbol(const zoz_object_file* object, i16 section_number,
                                                              u64 value) {
  const zoz_object_symbol* only = nullptr;
  u32 count = 0;
  for (u64 i = 0; i < object->symbols.count; ++i) {
    const zoz_object_symbol* symbol = zoz_object_symbol_at(object, i);
    if (symbol->binding == ZOZ_BIND_LOCAL || symbol->section_number != section_number ||
        !zoz_linker_internal_sv_starts_with(symbol->name, "__imp_"))
      continue;
    if (symbol->value == value) return symbol;
    only = symbol;
    ++count;
  }
  // A single candidate will do even at another value, because the caller carries the distance
  // over; among several without an exact match there is no telling which slot is meant.
  return count == 1 ? only : nullptr;
}

// Absolute and undefined symbols have no section to look at and give false. The symbol must belong
// to the object passed in, since its section number indexes that object's sections.
static bool zoz_linker_relocation_into_import_data(const zoz_object_file* object, const zoz_object_symbol* symbol) {
  if (!symbol || symbol->section_number <= 0) return false;
  const zoz_object_section* section = zoz_object_section_at(object, symbol->section_number - 1);
  return section && section->kind == ZOZ_KIND_IMPORT;
}

// A local symbol of an import member's own import data (GNU ld's import
// libraries have the jump thunk refer to ".idata$5" itself, not to
// "__imp_X"): the linker builds the import data anew, so the reference goes
// to the slot that the import table gave the member's "__imp_X", at the
// same distance from it.
static zoz_relocation_target zoz_linker_relocation_import_data_target(const zoz_object_file* object,
                                                                      const zoz_object_symbol* symbol,
                                                                      const zoz_import_table* imports) {
  zoz_relocation_target none{false, false, 0, symbol};
  if (!zoz_linker_relocation_into_import_data(object, symbol)) return none;
  const zoz_object_symbol* slot_symbol = zoz_linker_import_slot_symbol(object, symbol->section_number, symbol->value);
  u32 slot = 0;
  if (!slot_symbol || !zoz_linker_import_address_lookup(imports, slot_symbol->name, &slot)) return none;
  // With the slot at RVA 0x5010, "__imp_X" at value 8 and the symbol at value 12, the reference
  // goes to 0x5010 + 12 - 8 = 0x5014. On an exact match the distance is zero and the slot itself
  // is the target.
  return zoz_relocation_target{true, false, slot + symbol->value - slot_symbol->value, symbol};
}

zoz_relocation_target zoz_linker_relocation_find_target(const zoz_link_relocation* record,
                                                        const zoz_link_symbols* symbols,
                                                        const zoz_import_table* imports, const zoz_pe_image* image) {
  zoz_relocation_target none{false, false, 0, nullptr};
  if (!record || !record->object) return none;
  const zoz_object_symbol* symbol = zoz_object_symbol_at(record->object, record->relocation.symbol_index);
  if (!symbol) return none;
  // From here on a failed search still carries the symbol, which lets the error message name it.
  none.symbol = symbol;
  // Static symbols, section symbols and labels bind only within their own
  // object, whatever other objects define under the same name.
  if (symbol->binding == ZOZ_BIND_LOCAL || symbol->name.length == 0) {
    const zoz_relocation_target target = zoz_linker_relocation_defined_target(image, record->object, symbol);
    if (target.found) return target;
    const zoz_relocation_target slot = zoz_linker_relocation_import_data_target(record->object, symbol, imports);
    // When neither search succeeds, the first result is the one returned, because it holds the
    // object and section that the message should name.
    return slot.found ? slot : target;
  }

  const zoz_link_symbol* link = zoz_link_symbols_lookup(symbols, symbol->name);
  // An imported record whose address is still 0 falls through to the import table below.
  if (link && link->state == ZOZ_SYMBOL_IMPORTED && link->address != 0) {
    zoz_relocation_target target{true, false, link->address, symbol};
    return target;
  }
  // A definition in the table settles the matter: if its section has no placement, the result is
  // "not found" and the import table is not tried.
  if (link && link->state == ZOZ_SYMBOL_DEFINED && link->object) {
    zoz_relocation_target target = zoz_linker_relocation_defined_target(
        image, link->object, zoz_object_symbol_at(link->object, link->symbol_index));
    // The definition's own symbol gives way to the one the relocation named.
    // zoz_relocation_apply_record looks up its section number in the record's object, where a
    // symbol of another object would pick an unrelated section.
    target.symbol = symbol;
    return target;
  }
  u32 slot = 0;
  if (zoz_linker_import_address_lookup(imports, symbol->name, &slot)) {
    zoz_relocation_target target{true, false, slot, symbol};
    return target;
  }
  // Reached when the table has no usable record, for instance a name marked as multiply defined,
  // and the import table does not know the name either: the object's own definition serves.
  if (symbol->section_number != 0) {
    zoz_relocation_target target = zoz_linker_relocation_defined_target(image, record->object, symbol);
    target.symbol = symbol;
    return target;
  }
  return none;
}

// Gives the 1-based position in the section table, or 0 with a zero address when no section holds
// the RVA. Ranges are half-open: a section at 0x1000 with virtual size 0x200 holds 0x11FF but not
// 0x1200, and the gap up to the next section belongs to none.
u32 zoz_linker_relocation_find_section_ordinal(const zoz_pe_image* image, u64 rva, u32* section_address) {
  if (section_address) *section_address = 0;
  if (!image) return 0;
  for (u64 i = 0; i < image->sections.count; ++i) {
    const zoz_pe_section* section = zoz_pe_section_at(image, i);
    u64 start = section->virtual_address;
    if (rva >= start && rva < start + zoz_linker_pe_section_header_virtual_size(section)) {
      if (section_address) *section_address = section->virtual_address;
      return static_cast<u32>(i + 1);
    }
  }
  return 0;
}

static const char* zoz_linker_relocation_symbol_name(const zoz_relocation_target& target) {
  return target.symbol && target.symbol->name.length ? target.symbol->name.data : "(unnamed)";
}

// Returns ZOZ_LINK_ERROR so that callers can pass it straight on; zoz_relocation_apply_all takes
// that code as "go on with the next record".
static zoz_result zoz_linker_relocation_fail(const zoz_link_relocation* record, const zoz_relocation_target& target,
                                             const char* problem) {
  const zoz_object_section* section = zoz_object_section_at(record->object, record->section_number - 1);
  zoz_linker_report("%s: %s relocation in section '%s' at offset 0x%llx against symbol '%s' %s", record->object->name.data,
                    zoz_coff_reloc_type_name(record->relocation.type), section ? section->name.data : "?",
                    static_cast<unsigned long long>(record->relocation.offset), zoz_linker_relocation_symbol_name(target),
                    problem);
  return ZOZ_LINK_ERROR;
}

// Why a target has no address: the section of its definition that the
// image leaves out, named with its object, or no definition in a section.
static std::string zoz_linker_relocation_unplaced(const zoz_relocation_target& target) {
  // The definition may lie in another object than the relocation, so the section is looked up in
  // target.object, not in the record's object.
  const zoz_object_section* section =
      target.object && target.section_number > 0 ? zoz_object_section_at(target.object, target.section_number - 1)
                                                 : nullptr;
  if (!section) return "has no address in the image";
  std::string why = "lies in section '" + std::string(section->name.data, section->name.length) + "' of '" +
                    std::string(target.object->name.data, target.object->name.length) + "', which ";
  if (section->characteristics & ZOZ_SCN_LNK_REMOVE) return why + "is marked for removal from the image (IMAGE_SCN_LNK_REMOVE)";
  return why + "does not go into the image";
}

// Both checks need the full 64-bit value, before it is narrowed: 0x80000000 fits unsigned but not
// signed, and -1 the other way round.
static bool fits_i32(i64 value) { return value >= INT32_MIN && value <= INT32_MAX; }
static bool fits_u32(i64 value) { return value >= 0 && value <= static_cast<i64>(UINT32_MAX); }

// Patches one site. `is_dir64` tells the caller to list the site for a base
// relocation (a 64-bit address of something inside the image);
// `beyond_reach` that a displacement does not reach its target because the
// image passes 2 GiB, which the caller reports once for the whole link.
static zoz_result zoz_relocation_apply_record(const zoz_link_relocation* record, zoz_pe_image* image,
                                              const zoz_link_symbols* symbols, const zoz_import_table* imports,
                                              bool* is_dir64, bool* beyond_reach) {
  *is_dir64 = false;
  u32 type = record->relocation.type;
  // This type patches nothing, so it is passed over before the target search and its symbol need
  // not resolve.
  if (type == ZOZ_REL_ABSOLUTE) return ZOZ_OK;
  zoz_relocation_target target = zoz_linker_relocation_find_target(record, symbols, imports, image);
  u32 width = zoz_coff_reloc_width(type);
  // The target is looked up before this check so that the message can name the symbol. The check
  // also guards the switch below, whose default case treats whatever type is left as one of the
  // REL32 kinds.
  if (width == 0 || type == 12 || type > ZOZ_REL_SECREL) return zoz_linker_relocation_fail(record, target, "has an unsupported type");
  if (!target.found && zoz_linker_relocation_into_import_data(record->object, target.symbol))
    return zoz_linker_relocation_fail(record, target,
                                      "points into import data, which the linker rebuilds, at no imported name");
  if (!target.found) return zoz_linker_relocation_fail(record, target, zoz_linker_relocation_unplaced(target).c_str());
  u32 site_rva = static_cast<u32>(record->site);
  u8* site = zoz_linker_image_rva_to_ptr(image, site_rva, width);
  if (!site) return zoz_linker_relocation_fail(record, target, "patches bytes outside the image");

  u64 base = image->image_base;
  // Target as a full virtual address, and as an RVA (meaningful for image targets).
  i64 target_va = static_cast<i64>(target.absolute ? target.value : base + target.value);
  // Image targets are held as RVAs and absolute ones as full values, so each needs the base for
  // the opposite form: with base 0x140000000, RVA 0x1000 becomes address 0x140001000, and the
  // absolute value 0x140001000 becomes RVA 0x1000.
  i64 target_rva = target.absolute ? static_cast<i64>(target.value - base) : static_cast<i64>(target.value);
  i64 addend = record->relocation.addend;
  // COFF keeps the addend in the field itself, so the bytes already there join the sum,
  // sign-extended: FC FF FF FF counts as -4. A site can therefore be patched only once; a second
  // pass would take the first result for an addend.
  i64 prior32 = static_cast<i32>(zoz_linker_internal_read_u32(site));

  switch (type) {
    // The field holds a full address, so no range check is needed, and the unsigned sum wraps in a
    // defined way. An absolute target does not move with the image and is not listed for a base
    // relocation.
    case ZOZ_REL_ADDR64: {
      u64 prior = zoz_linker_internal_read_u64(site);
      zoz_linker_internal_write_u64(site, static_cast<u64>(target_va) + prior + static_cast<u64>(addend));
      *is_dir64 = !target.absolute;
      return ZOZ_OK;
    }
    case ZOZ_REL_ADDR32: {
      i64 value = target_va + prior32 + addend;
      // Either reading of the 32 bits is accepted, zero-extended or sign-extended. With base
      // 0x400000, RVA 0x1000 gives 0x401000 and fits; with base 0x140000000 it gives 0x140001000
      // and fails.
      if (!fits_u32(value) && !fits_i32(value))
        return zoz_linker_relocation_fail(record, target, "does not fit in 32 bits (the image lies above 4 GiB)");
      zoz_linker_internal_write_u32(site, static_cast<u32>(value));
      return ZOZ_OK;
    }
    case ZOZ_REL_ADDR32NB: {
      i64 value = target_rva + prior32 + addend;
      if (!fits_u32(value)) return zoz_linker_relocation_fail(record, target, "gives an RVA that does not fit in 32 bits");
      zoz_linker_internal_write_u32(site, static_cast<u32>(value));
      return ZOZ_OK;
    }
    case ZOZ_REL_SECTION: {
      // Ordinals count from 1, which leaves 0 to mean "no section"; an absolute target lies in
      // none and fails. Neither the addend nor the field's earlier content plays a part.
      u32 ordinal = target.absolute ? 0 : zoz_linker_relocation_find_section_ordinal(image, target.value, nullptr);
      if (ordinal == 0) return zoz_linker_relocation_fail(record, target, "targets no image section");
      zoz_linker_internal_write_u16(site, static_cast<u16>(ordinal));
      return ZOZ_OK;
    }
    case ZOZ_REL_SECREL: {
      u32 section_address = 0;
      u32 ordinal = target.absolute ? 0 : zoz_linker_relocation_find_section_ordinal(image, target.value, &section_address);
      if (ordinal == 0) return zoz_linker_relocation_fail(record, target, "targets no image section");
      // The offset counts from the start of the output section, not of the input section: RVA
      // 0x3024 in a section at 0x3000 gives 0x24.
      i64 value = target_rva - section_address + prior32 + addend;
      if (!fits_u32(value)) return zoz_linker_relocation_fail(record, target, "gives a section offset that does not fit");
      zoz_linker_internal_write_u32(site, static_cast<u32>(value));
      return ZOZ_OK;
    }
    default: {
      // REL32 and REL32_1..REL32_5: relative to the end of the field plus
      // the number of immediate bytes that follow it.
      i64 extra = static_cast<i64>(type - ZOZ_REL_REL32);
      // The processor adds the displacement to the address of the next instruction. A REL32 site
      // at RVA 0x1002 with a target at 0x2000 and no addend gets 0x2000 - 0x1006 = 0xFFA; REL32_1,
      // with one byte after the field, gets 0xFF9.
      i64 place = static_cast<i64>(base + site_rva) + 4 + extra;
      i64 value = target_va + prior32 + addend - place;
      // In an image past 2 GiB the miss is put down to its size and left without a message here,
      // since a great many sites may share that cause. In a smaller image the cause lies with this
      // site, for example an absolute target far from the base, and it is reported on its own.
      if (!fits_i32(value) && zoz_linker_image_next_section_rva(image) > static_cast<u64>(INT32_MAX)) {
        *beyond_reach = true;
        return ZOZ_LINK_ERROR;
      }
      if (!fits_i32(value)) return zoz_linker_relocation_fail(record, target, "is out of range for a 32-bit displacement");
      zoz_linker_internal_write_u32(site, static_cast<u32>(value));
      return ZOZ_OK;
    }
  }
}

zoz_result zoz_relocation_apply_all(zoz_relocation_context* context, zoz_pe_image* image,
                                    const zoz_link_symbols* symbols, const zoz_import_table* imports) {
  if (!context || !image || !symbols) return ZOZ_INVALID_ARGUMENT;
  zoz_vector sites;
  zoz_result r = zoz_linker_internal_vector_init(&sites, sizeof(u32), nullptr, 0);
  if (r != ZOZ_OK) return r;
  zoz_result failure = ZOZ_OK;
  bool beyond_reach = false;
  for (u64 i = 0; i < context->relocations.count; ++i) {
    const auto* record = zoz_vector_at<zoz_link_relocation>(&context->relocations, i);
    bool dir64 = false;
    r = zoz_relocation_apply_record(record, image, symbols, imports, &dir64, &beyond_reach);
    if (r == ZOZ_LINK_ERROR) {
      // Report every bad site before failing.
      failure = r;
      continue;
    }
    if (r != ZOZ_OK) break;
    if (dir64) {
      u32 site = static_cast<u32>(record->site);
      r = zoz_linker_internal_vector_push(&sites, &site);
      if (r != ZOZ_OK) break;
    }
  }
  // After the loop r reflects only the last record handled, so a good record after a bad one would
  // pass for success; failure brings the earlier error back. Other errors, such as running out of
  // memory, keep their own code.
  if (r == ZOZ_OK || r == ZOZ_LINK_ERROR) r = failure;
  // One report for every site the image's size put out of reach.
  if (r == ZOZ_LINK_ERROR && beyond_reach) zoz_linker_image_beyond_displacement_reach(image);
  if (r == ZOZ_OK) {
    u32* begin = static_cast<u32*>(sites.data);
    // The builder needs ascending, distinct sites: it cuts blocks at page changes, and a site
    // listed twice would have the load offset added twice by the loader.
    std::sort(begin, begin + sites.count);
    u64 count = static_cast<u64>(std::unique(begin, begin + sites.count) - begin);
    r = zoz_linker_build_base_reloc_section(image, begin, count);
  }
  zoz_linker_internal_vector_destroy(&sites);
  return r;
}

zoz_result zoz_linker_build_base_reloc_section(zoz_pe_image* image, const u32* sites, u64 count) {
  if (!image || (count && !sites)) return ZOZ_INVALID_ARGUMENT;
  // Without sites no section is created, and directory 5, the PE base-relocation entry, is
  // cleared.
  if (count == 0) return zoz_linker_image_set_directory(image, 5, 0, 0);
  // Both values are taken before the section is ensured, since afterwards a new section could not
  // be told from one that was there. The pointer then serves just as a yes or no, because adding a
  // section may move the elements of the vector.
  zoz_pe_section* existing = zoz_linker_image_find_section(image, ZOZ_ROLE_RELOC);
  u32 next_rva = zoz_linker_image_next_section_rva(image);
  zoz_pe_section* section = nullptr;
  zoz_result r = zoz_linker_image_ensure_section(image, ZOZ_ROLE_RELOC, ".reloc",
                                                 zoz_linker_internal_section_characteristics_for_role(ZOZ_ROLE_RELOC),
                                                 &section);
  if (r != ZOZ_OK) return r;
  if (!section) return ZOZ_LINK_ERROR;
  section->characteristics = zoz_linker_internal_section_characteristics_for_role(ZOZ_ROLE_RELOC);
  // A section that already existed is emptied first, so the table describes the sites of this call
  // and nothing older.
  section->data.count = 0;
  section->zero_size = 0;
  // A section that already has an address keeps it; a new one takes the RVA worked out above.
  if (!existing || section->virtual_address == 0) section->virtual_address = next_rva;
  section->file_alignment = 512;
  section->section_alignment = 4096;

  u64 i = 0;
  while (i < count) {
    u32 page = sites[i] & ~0xFFFu;
    // Finds the run of sites on one 4 KiB page. Sites 0x1008, 0x1010 and 0x2000 make two blocks:
    // page 0x1000 with two entries and page 0x2000 with one.
    u64 end = i;
    while (end < count && (sites[end] & ~0xFFFu) == page) ++end;
    u64 entries = end - i;
    // Blocks have to start on a 4-byte boundary, so an odd number of 2-byte entries gets one more.
    // It stays zero, a type the loader skips: three entries are padded to four and the block takes
    // 8 + 8 = 16 bytes.
    u64 padded = entries + (entries & 1);
    u64 block_size = 8 + 2 * padded;
    u64 start = section->data.count;
    r = zoz_linker_internal_vector_append_zeroes(&section->data, block_size);
    if (r != ZOZ_OK) return r;
    // The pointer is taken after the append, which may move the bytes; that is why start is kept
    // as an offset.
    u8* block = zoz_vector_bytes(&section->data) + start;
    zoz_linker_internal_write_u32(block, page);
    zoz_linker_internal_write_u32(block + 4, static_cast<u32>(block_size));
    // The top four bits hold type 10, a 64-bit address, and the low twelve the offset in the page:
    // site 0x1238 is written as 0xA238.
    for (u64 k = 0; k < entries; ++k)
      zoz_linker_internal_write_u16(block + 8 + 2 * k, static_cast<u16>((sites[i + k] & 0xFFF) | 0xA000));
    i = end;
  }
  r = zoz_linker_image_set_directory(image, 5, section->virtual_address, static_cast<u32>(section->data.count));
  if (r != ZOZ_OK) return r;
  // Comes last because the headers must reflect the section's final size and address and the new
  // directory entry.
  return zoz_pe_build_headers(image);
}

}  // namespace korvex
