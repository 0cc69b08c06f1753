// Relocation processing: collecting the relocations of every placed input
// section, patching each site once addresses are known, and building the
// ".reloc" base-relocation section from the 64-bit absolute sites.
#pragma once

#include "linker/pe_writer64.h"
#include "linker/symbol_resolution64.h"

namespace korvex {

struct diagnostic_sink;
struct zoz_linker;
struct zoz_import_table;

struct zoz_link_relocation {
  zoz_object_file* object;
  u32 section_number;  // 1-based in its object
  zoz_object_relocation relocation;
  u64 site;  // RVA of the patched field
};

struct zoz_relocation_context {
  zoz_vector relocations;  // zoz_link_relocation
  arena* allocator;
  diagnostic_sink* diagnostics;
};

// Where a relocation points: an RVA in the image, or an absolute value.
struct zoz_relocation_target {
  bool found;
  bool absolute;
  u64 value;  // RVA, or the absolute value
  const zoz_object_symbol* symbol;
  // The object and section (1-based) of the definition looked at, when it
  // lies in a section: the one to name when that section has no place in
  // the image. Null and 0 otherwise.
  const zoz_object_file* object = nullptr;
  i32 section_number = 0;
};

zoz_result zoz_relocation_context_init(zoz_relocation_context* context, arena* allocator,
                                       diagnostic_sink* diagnostics);
void zoz_relocation_context_destroy(zoz_relocation_context* context);
zoz_result zoz_linker_collect_relocations(zoz_linker* linker);
// Patches every collected site and builds ".reloc"; 5 with a message for a
// value that does not fit its field, a missing target or an unsupported type.
zoz_result zoz_relocation_apply_all(zoz_relocation_context* context, zoz_pe_image* image,
                                    const zoz_link_symbols* symbols, const zoz_import_table* imports);
zoz_relocation_target zoz_linker_relocation_find_target(const zoz_link_relocation* record,
                                                        const zoz_link_symbols* symbols,
                                                        const zoz_import_table* imports, const zoz_pe_image* image);
u32 zoz_linker_relocation_find_section_ordinal(const zoz_pe_image* image, u64 rva, u32* section_address);
// Builds ".reloc" and directory 5 from ascending, distinct site RVAs.
zoz_result zoz_linker_build_base_reloc_section(zoz_pe_image* image, const u32* sites, u64 count);

}  // namespace korvex
