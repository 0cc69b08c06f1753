// Building blocks of the generated run-time objects, the KERNEL32.dll import
// directory and the object builders.
#include "runtime_library/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime_library/rt_routines.h"
#include "support/heap.h"

namespace korvex {

// The position in this list is the import's slot number: the same index is used for the lookup
// table, the address table, the hint/name entries and the symbol indexes returned by
// `runtime_build_kernel32_imports`. Jump thunks find their slot by an exact, case-sensitive match
// on these names, so a routine entry without an `emit` function must have its name here.
const char* const runtime_kernel32_imports[RUNTIME_KERNEL32_IMPORT_COUNT] = {
    "GetStdHandle", "WriteFile",      "ReadFile",     "Sleep",        "GetProcessHeap",
    "HeapAlloc",    "HeapReAlloc",    "HeapFree",     "ExitProcess",  "CreateFileA",
    "CreateFileW",  "CloseHandle",    "GetLastError", "GetTickCount", "GetLocalTime",
    "GetCommandLineA", "CreateThread", "WaitForSingleObject", "GetExitCodeThread",
};

namespace {

// Stands for "no index" where symbol indexes are unsigned. `runtime_find_symbol_index` returns it
// on a miss and `runtime_append_import_jump` refuses it, so an unresolved name becomes an error
// instead of a relocation to a bogus symbol.
constexpr u32 NO_SYMBOL = 0xFFFFFFFF;

// A name of up to 8 bytes is stored inline, without a terminator when it fills all 8: "ReadFile"
// fits, "WriteFile" with 9 goes to `long_name`. That field only borrows the caller's bytes here,
// so they must stay alive until the symbol has been passed to `coff_object_add_symbol`.
coff_symbol make_symbol(string_view name, u32 value, i16 section_number, u8 storage_class) {
  coff_symbol symbol{};
  if (name.length <= 8) {
    if (name.length) std::memcpy(symbol.short_name, name.data, name.length);
  } else {
    symbol.long_name = name;
  }
  symbol.value = value;
  symbol.section_number = section_number;
  symbol.type = COFF_SYM_TYPE_FUNCTION;
  symbol.storage_class = storage_class;
  symbol.aux_count = 0;
  return symbol;
}

// Status message for a relocation target that the object does not define.
// The message must outlive the call; the generator runs one link at a time.
comp_status fail_missing(comp_status* status, const std::string& name) {
  static char message[160];
  // The output is cut to 159 characters plus the NUL. "missing " takes 8 of them, so at most 151
  // bytes of the name appear.
  std::snprintf(message, sizeof message, "missing %s", name.c_str());
  return comp_status_fail(status, STATUS_LINK, message);
}

}  // namespace

// ---- Record and lifecycle ----

comp_status runtime_library_init(comp_status* status, runtime_library* library, arena* a) {
  if (!library) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_library_init");
  *library = runtime_library{};
  library->arena = a;
  KX_TRY(vector_init(status, &library->objects, a, sizeof(runtime_object_record), 4));
  // If the second vector cannot be set up, the first is released here, so a failed init leaves no
  // vector for the caller to dispose.
  if (!comp_status_is_ok(vector_init(status, &library->names, a, sizeof(string_view), 8))) {
    vector_dispose(&library->objects);
    return *status;
  }
  return comp_status_ok(status);
}

// Both vectors hold views onto heap copies made by `runtime_dup_sv`, so each copy is freed before
// the vector storage that points to it. The final reset sets the counts to zero, and the arena is
// left to its owner.
void runtime_library_dispose(runtime_library* library) {
  if (!library) return;
  for (u64 i = 0; i < library->objects.count; ++i) {
    auto* record = vector_get<runtime_object_record>(&library->objects, i);
    std::free(const_cast<char*>(record->name.data));
  }
  for (u64 i = 0; i < library->names.count; ++i) {
    std::free(const_cast<char*>(vector_get<string_view>(&library->names, i)->data));
  }
  vector_dispose(&library->objects);
  vector_dispose(&library->names);
  *library = runtime_library{};
}

// The copy gets one extra byte for a NUL, so it works both as a view and as a C string. Empty text
// gives a valid one-byte string, and null means only that the allocation failed. The caller owns
// the result.
char* runtime_dup_sv(string_view text) {
  char* copy = static_cast<char*>(heap_alloc(text.length + 1));
  if (!copy) return nullptr;
  if (text.length) std::memcpy(copy, text.data, text.length);
  copy[text.length] = '\0';
  return copy;
}

// The vector receives a private copy, so `name` may be a temporary. Once the push succeeds the
// copy belongs to the vector's owner; if the push fails it is freed here. The stored length leaves
// out the NUL.
comp_status runtime_record_name(comp_status* status, vector* names, string_view name) {
  char* copy = runtime_dup_sv(name);
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_record_name");
  string_view view{copy, name.length};
  if (!comp_status_is_ok(vector_push(status, names, &view))) {
    std::free(copy);
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_record_name");
  }
  return comp_status_ok(status);
}

// Follows the same ownership rule as `runtime_record_name`. The flag is stored as given: the
// builders below pass 0 for the intrinsics object and 1 for startup and wrapper objects.
comp_status runtime_record_object(comp_status* status, runtime_library* library, string_view name, u8 flag) {
  char* copy = runtime_dup_sv(name);
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_record_object");
  runtime_object_record record{string_view{copy, name.length}, flag};
  if (!comp_status_is_ok(vector_push(status, &library->objects, &record))) {
    std::free(copy);
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_record_object");
  }
  return comp_status_ok(status);
}

// ---- Building blocks ----

coff_section* runtime_get_or_add_section(coff_object* object, const char* name, u32 characteristics) {
  if (!object || !name) return nullptr;
  for (u64 i = 0; i < object->sections.count; ++i) {
    coff_section* section = coff_object_section(object, i);
    // A COFF header name has 8 bytes and no terminator when full, so the comparison stops at 8;
    // names that differ only after that count as the same section. An existing section is returned
    // as it is, and `characteristics` is ignored for it.
    if (std::strncmp(reinterpret_cast<const char*>(section->header.name), name, 8) == 0) return section;
  }
  return coff_object_add_section(object, name, characteristics);
}

// Section number "undefined" with value 0 leaves the name for the linker to resolve against
// another object. Callers treat a negative return value as failure and any other as the symbol's
// index.
i32 runtime_add_external_symbol(coff_object* object, string_view name) {
  coff_symbol symbol = make_symbol(name, 0, COFF_SYM_UNDEFINED, COFF_SYM_CLASS_EXTERNAL);
  return coff_object_add_symbol(object, &symbol);
}

// `section_number` is COFF's one-based number, while the `section_index` parameters in this code
// count from zero: the section at index 0 has number 1. `value` is the byte offset inside that
// section.
i32 runtime_add_defined_symbol(coff_object* object, string_view name, i16 section_number, u32 value,
                               u8 storage_class) {
  coff_symbol symbol = make_symbol(name, value, section_number, storage_class);
  return coff_object_add_symbol(object, &symbol);
}

// `offset` counts from the start of the section, not of the routine, so callers add the routine's
// own start first. It must point at the 4-byte field to be patched.
comp_status runtime_add_section_relocation(comp_status* status, coff_object* object, u64 section_index, u32 offset,
                                           u32 symbol_index, u16 type) {
  coff_relocation relocation{offset, symbol_index, type};
  return coff_object_add_relocation(status, object, section_index, &relocation);
}

// The section at index 0 is taken to be the text section, and it is created only when the object
// has no section at all. Relocations of the appended code are left to the caller, which needs the
// start offset for them.
comp_status runtime_append_text_symbol(comp_status* status, coff_object* object, const char* name, const u8* code,
                                       u64 length) {
  if (!object || !name || !code) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_append_text_symbol");
  if (object->sections.count == 0 && !coff_object_add_section(object, ".text", COFF_SECTION_TEXT)) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_append_text_symbol");
  }
  coff_section* text = coff_object_section(object, 0);
  // Taken before the append, since the current length is where the new code will begin: with 48
  // bytes already present, the symbol gets value 48.
  u32 value = static_cast<u32>(text->data.size);
  KX_TRY(byte_buffer_append(status, &text->data, code, length));
  if (runtime_add_defined_symbol(object, sv(name), 1, value, COFF_SYM_CLASS_EXTERNAL) < 0) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_append_text_symbol");
  }
  return comp_status_ok(status);
}

comp_status runtime_append_import_jump(comp_status* status, coff_object* object, u64 section_index,
                                       const char* name, u32 import_symbol_index) {
  // The thunk goes into the text section, so only index 0 is accepted; the
  // relocation then always lands on the thunk it belongs to.
  if (!object || !name || import_symbol_index == NO_SYMBOL || section_index != 0 ||
      section_index >= object->sections.count) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_append_import_jump");
  }
  rt_code thunk{};
  rt_emit_jmp_indirect_sym(&thunk, "");   // jmp qword [rip + slot]; the slot is given by index
  // Must be read before the thunk is appended, because the relocation is placed relative to the
  // thunk's start. The instruction has 2 bytes before its 4-byte displacement, so a thunk at 96
  // has its field at 98.
  u32 offset = static_cast<u32>(coff_object_section(object, 0)->data.size);
  KX_TRY(runtime_append_text_symbol(status, object, name, thunk.bytes.data(), thunk.bytes.size()));
  return runtime_add_section_relocation(status, object, 0, offset + thunk.relocs[0].offset, import_symbol_index,
                                        COFF_REL_AMD64_REL32);
}

// Scans the symbols in order, so the first one wins when a name occurs twice. Null arguments give
// the same result as a name that is not found.
u32 runtime_find_symbol_index(const coff_object* object, const char* name) {
  if (!object || !name) return NO_SYMBOL;
  string_view wanted = sv(name);
  for (u64 i = 0; i < object->symbols.count; ++i) {
    const coff_symbol* symbol = vector_get<coff_symbol>(&object->symbols, i);
    if (sv_equal(coff_symbol_name(symbol), wanted)) return static_cast<u32>(i);
  }
  return NO_SYMBOL;
}

// Pads with zero bytes until the section length is a multiple of `alignment`; a length of 13
// aligned to 8 gains 3 bytes. The alignment is relative to the section start. Zero is refused
// because the modulo would divide by it.
comp_status runtime_align_section(comp_status* status, coff_section* section, u64 alignment) {
  if (!section || alignment == 0) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_align_section");
  while (section->data.size % alignment != 0) {
    KX_TRY(byte_buffer_append_u8(status, &section->data, 0));
  }
  return comp_status_ok(status);
}

comp_status runtime_append_c_string(comp_status* status, coff_section* section, const char* text, u32* offset) {
  if (!section || !text) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_append_c_string");
  // Set before the append, so it gives the position of the string's first byte. The terminator is
  // appended too: "KERNEL32.dll" takes 13 bytes.
  if (offset) *offset = static_cast<u32>(section->data.size);
  return byte_buffer_append(status, &section->data, text, std::strlen(text) + 1);
}

// `out->arena` must be set before the call, because the init takes the arena from the object
// itself. After a successful init, each failure path disposes the object, so callers can simply
// pass the error on.
comp_status runtime_emit_simple_text(comp_status* status, coff_object* out, const char* name, const u8* code,
                                     u64 length) {
  if (!out || !name || !code) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_emit_simple_text");
  KX_TRY(coff_object_init(status, out, out->arena, COFF_MACHINE_AMD64));
  coff_section* text = coff_object_add_section(out, ".text", COFF_SECTION_TEXT);
  if (!text) {
    coff_object_dispose(out);
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_emit_simple_text");
  }
  if (!comp_status_is_ok(byte_buffer_append(status, &text->data, code, length))) {
    coff_object_dispose(out);
    return *status;
  }
  if (runtime_add_defined_symbol(out, sv(name), 1, 0, COFF_SYM_CLASS_EXTERNAL) < 0) {
    coff_object_dispose(out);
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_emit_simple_text");
  }
  return comp_status_ok(status);
}

// The bytes and the symbol go in before the relocations are resolved, so a routine may refer to
// itself. Any other target must already have a symbol in the object, defined or external;
// otherwise the call fails with the missing name.
comp_status runtime_append_routine(comp_status* status, coff_object* object, const char* name, const rt_code* code,
                                   u8 storage_class) {
  if (!object || !name || !code || object->sections.count == 0) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_append_routine");
  }
  coff_section* text = coff_object_section(object, 0);
  u32 start = static_cast<u32>(text->data.size);
  KX_TRY(byte_buffer_append(status, &text->data, code->bytes.data(), code->bytes.size()));
  if (runtime_add_defined_symbol(object, sv(name), 1, start, storage_class) < 0) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_append_routine");
  }
  for (const rt_reloc& reloc : code->relocs) {
    u32 target = runtime_find_symbol_index(object, reloc.target.c_str());
    if (target == NO_SYMBOL) return fail_missing(status, reloc.target);
    KX_TRY(runtime_add_section_relocation(status, object, 0, start + reloc.offset, target, COFF_REL_AMD64_REL32));
  }
  return comp_status_ok(status);
}

// ---- Import directory ----

// Layout, from the section's length D when the builder starts:
//   D        import descriptor (20 bytes) and the null descriptor (20 bytes)
//   L        lookup table: 19 zero entries and a zero terminator (8 bytes each)
//   A        address table: the "__imp_" slots, same shape
//   then     "KERNEL32.dll", then one 2-aligned hint/name entry per import
// Every RVA field is an ADDR32NB relocation over zero bytes; the high halves
// of the table entries stay 0, meaning import by name.
comp_status runtime_build_kernel32_imports(comp_status* status, coff_object* object, u64 section_index,
                                           u32 import_symbols[RUNTIME_KERNEL32_IMPORT_COUNT]) {
  if (!object || !import_symbols || section_index >= object->sections.count) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_build_kernel32_imports");
  }
  // Filled in advance so that, after an early failure, slots that were never built can be told
  // from real indexes.
  for (u32 i = 0; i < RUNTIME_KERNEL32_IMPORT_COUNT; ++i) import_symbols[i] = NO_SYMBOL;
  const i16 section_number = static_cast<i16>(section_index + 1);
  // These helpers look the section up again at each use, so no pointer to it or its buffer is kept
  // across calls that add to the object.
  auto section = [&] { return coff_object_section(object, section_index); };
  auto data = [&] { return &section()->data; };
  auto here = [&] { return static_cast<u32>(data()->size); };
  const char* fn = "runtime_build_kernel32_imports";

  // 1. The descriptor and the null descriptor.
  u32 descriptor = here();
  // Ten zero words make the 40 bytes of both descriptors. Step 6 relocates three fields of the
  // first; the second stays zero and ends the directory.
  for (int i = 0; i < 10; ++i) {
    KX_TRY(byte_buffer_append_u32(status, data(), 0));
  }

  // 2. Import lookup table.
  KX_TRY(runtime_align_section(status, section(), 8));
  // Example with D = 0: the 40 descriptor bytes need no padding, so the lookup table starts at 40.
  // Its 20 entries of 8 bytes put the address table at 200, and the DLL name follows at 360.
  u32 lookup = here();
  i32 lookup_symbol = runtime_add_defined_symbol(object, sv("bestof__kernel32_ilt"), section_number, lookup,
                                                 COFF_SYM_CLASS_STATIC);
  if (lookup_symbol < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  // The `<=` writes one entry more than there are imports; that zero entry is the terminator.
  for (u32 i = 0; i <= RUNTIME_KERNEL32_IMPORT_COUNT; ++i) {
    KX_TRY(byte_buffer_append_u64(status, data(), 0));
  }

  // 3. Import address table with one "__imp_" symbol per slot.
  KX_TRY(runtime_align_section(status, section(), 8));
  u32 address = here();
  i32 address_symbol = runtime_add_defined_symbol(object, sv("bestof__kernel32_iat"), section_number, address,
                                                  COFF_SYM_CLASS_STATIC);
  if (address_symbol < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  for (u32 i = 0; i < RUNTIME_KERNEL32_IMPORT_COUNT; ++i) {
    std::string slot = std::string("__imp_") + runtime_kernel32_imports[i];
    // The symbol is added before its 8 bytes, so `here()` is the start of the slot. Slot i
    // therefore lies at `address + 8 * i`, which step 6 relies on; with the table at 200,
    // "ReadFile" (i = 2) is at 216.
    i32 index = runtime_add_defined_symbol(object, sv(slot.c_str()), section_number, here(), COFF_SYM_CLASS_EXTERNAL);
    if (index < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
    import_symbols[i] = static_cast<u32>(index);
    KX_TRY(byte_buffer_append_u64(status, data(), 0));
  }
  // The zero entry that ends the address table. Without it the DLL name would directly follow the
  // last slot and be read as a further entry.
  KX_TRY(byte_buffer_append_u64(status, data(), 0));

  // 4. The DLL name.
  i32 name_symbol = runtime_add_defined_symbol(object, sv("bestof__kernel32_name"), section_number, here(),
                                               COFF_SYM_CLASS_STATIC);
  if (name_symbol < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  KX_TRY(runtime_append_c_string(status, section(), "KERNEL32.dll", nullptr));

  // 5. Hint/name entries: a zero hint and the name.
  i32 hint_symbols[RUNTIME_KERNEL32_IMPORT_COUNT];
  for (u32 i = 0; i < RUNTIME_KERNEL32_IMPORT_COUNT; ++i) {
    // Continuing the example, the DLL name ends at 373, so one pad byte puts the first entry at
    // 374. "GetStdHandle" takes 2 hint bytes and 13 name bytes, ending at 389, and the next entry
    // starts at 390.
    KX_TRY(runtime_align_section(status, section(), 2));
    char hint_name[96];
    int written = std::snprintf(hint_name, sizeof hint_name, "bestof__hint_%s", runtime_kernel32_imports[i]);
    // `snprintf` returns the length the full text needs, so a value above 95 means the name was
    // cut. That is an error, since cut names could no longer be told apart.
    if (written < 0 || written > 95) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
    // The symbol marks the hint, not the text after it, because a by-name table entry must hold
    // the RVA of the whole hint/name entry.
    hint_symbols[i] = runtime_add_defined_symbol(object, sv(hint_name), section_number, here(), COFF_SYM_CLASS_STATIC);
    if (hint_symbols[i] < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
    KX_TRY(byte_buffer_append_u16(status, data(), 0));
    KX_TRY(runtime_append_c_string(status, section(), runtime_kernel32_imports[i], nullptr));
  }

  // 6. The RVA fields.
  struct site {
    u32 offset;
    i32 symbol;
  };
  const site fixed[] = {
      {descriptor + 0, lookup_symbol},    // OriginalFirstThunk (lookup table RVA)
      {descriptor + 12, name_symbol},     // Name RVA
      {descriptor + 16, address_symbol},  // FirstThunk (address table RVA)
  };
  for (const site& s : fixed) {
    KX_TRY(runtime_add_section_relocation(status, object, section_index, s.offset, static_cast<u32>(s.symbol),
                                          COFF_REL_AMD64_ADDR32NB));
  }
  for (u32 i = 0; i < RUNTIME_KERNEL32_IMPORT_COUNT; ++i) {
    // Both tables begin with the same hint/name RVAs. At load time the loader overwrites the
    // address table with function addresses, while the lookup table keeps the names. Each
    // relocation patches the low 4 bytes of an 8-byte entry.
    for (u32 table : {lookup, address}) {
      KX_TRY(runtime_add_section_relocation(status, object, section_index, table + 8 * i,
                                            static_cast<u32>(hint_symbols[i]), COFF_REL_AMD64_ADDR32NB));
    }
  }
  return comp_status_ok(status);
}

// ---- Object builders ----

namespace {

// The data of ":intrinsics:" (section 2): PILOT state and the newline text.
comp_status build_intrinsics_data(comp_status* status, coff_object* object) {
  struct item {
    const char* name;
    u8 storage_class;
    // Number of bytes written, including a terminator where one is wanted: the newline text has
    // size 3, so the loop also copies the literal's NUL.
    u32 size;
    const char* bytes;  // null: zero bytes
  };
  const item items[] = {
      {"bestof__pilot_empty", COFF_SYM_CLASS_EXTERNAL, 1, nullptr},       // the empty PILOT text
      {"bestof__pilot_text_sink", COFF_SYM_CLASS_EXTERNAL, 8, nullptr},   // pointer to the last PILOT text
      {"bestof__pilot_match_flag", COFF_SYM_CLASS_EXTERNAL, 4, nullptr},  // 32-bit match flag
      {"bestof__newline", COFF_SYM_CLASS_STATIC, 3, "\r\n"},              // CR LF NUL
  };
  for (const item& it : items) {
    // Index 1 here and section number 2 below are the same section, counted from zero and from
    // one. The items are packed without padding, at offsets 0, 1, 9 and 13, for 16 bytes in total.
    byte_buffer* data = &coff_object_section(object, 1)->data;
    u32 offset = static_cast<u32>(data->size);
    if (runtime_add_defined_symbol(object, sv(it.name), 2, offset, it.storage_class) < 0) {
      return comp_status_fail(status, STATUS_NO_MEMORY, "runtime_build_intrinsics");
    }
    for (u32 i = 0; i < it.size; ++i) {
      u8 byte = it.bytes ? static_cast<u8>(it.bytes[i]) : 0;
      KX_TRY(byte_buffer_append_u8(status, data, byte));
    }
  }
  return comp_status_ok(status);
}

// Every routine is appended before any relocation is resolved, so routines
// may call ones that come later in the table.
comp_status build_intrinsics_code(comp_status* status, coff_object* object,
                                  const u32 import_symbols[RUNTIME_KERNEL32_IMPORT_COUNT], runtime_c_heap heap) {
  u64 count = 0, heap_count = 0;
  const rt_routine* intrinsics = rt_routines_intrinsics(&count);
  const rt_routine* heap_routines = rt_routines_c_heap(&heap_count);
  std::vector<rt_routine> routines(intrinsics, intrinsics + count);
  if (heap == RUNTIME_C_HEAP_OWN) routines.insert(routines.end(), heap_routines, heap_routines + heap_count);
  // What the second pass needs from a routine: its first byte's offset in the text section and its
  // code, whose relocation offsets count from that byte.
  struct pending {
    u32 start;
    rt_code code;
  };
  std::vector<pending> placed;
  placed.reserve(routines.size());
  for (const rt_routine& routine : routines) {
    if (!routine.emit) {
      // If no import has the routine's name, this value stays and `runtime_append_import_jump`
      // fails, which stops the build.
      u32 slot = NO_SYMBOL;
      for (u32 k = 0; k < RUNTIME_KERNEL32_IMPORT_COUNT; ++k) {
        if (std::strcmp(runtime_kernel32_imports[k], routine.name) == 0) slot = import_symbols[k];
      }
      // A thunk's only target is an import slot whose symbol index is already known, so its
      // relocation is added at once and it never enters `placed`.
      KX_TRY(runtime_append_import_jump(status, object, 0, routine.name, slot));
      continue;
    }
    // The start is noted before the append below, while the section length is still this routine's
    // first byte.
    pending p{static_cast<u32>(coff_object_section(object, 0)->data.size), rt_code{}};
    routine.emit(&p.code);
    KX_TRY(rt_emit_finish(status, &p.code));
    KX_TRY(runtime_append_text_symbol(status, object, routine.name, p.code.bytes.data(), p.code.bytes.size()));
    placed.push_back(std::move(p));
  }
  // Name -> first symbol index, so resolving stays linear in the references.
  std::unordered_map<std::string, u32> index_of;
  // By now the table holds the import slots, the data items and all routines, so any of them can
  // be a target. `emplace` keeps the first index for a repeated name, the same choice
  // `runtime_find_symbol_index` makes.
  for (u64 i = 0; i < object->symbols.count; ++i) {
    string_view name = coff_symbol_name(coff_object_symbol(object, i));
    index_of.emplace(std::string(name.data, name.length), static_cast<u32>(i));
  }
  for (const pending& p : placed) {
    for (const rt_reloc& reloc : p.code.relocs) {
      auto found = index_of.find(reloc.target);
      if (found == index_of.end()) return fail_missing(status, reloc.target);
      u32 target = found->second;
      // The recorded offset is relative to the routine, so its start is added: a reference at byte
      // 7 of a routine placed at 512 is patched at 519.
      KX_TRY(runtime_add_section_relocation(status, object, 0, p.start + reloc.offset, target, COFF_REL_AMD64_REL32));
    }
  }
  return comp_status_ok(status);
}

}  // namespace

comp_status runtime_build_intrinsics(comp_status* status, runtime_library* library, coff_object* out,
                                     runtime_c_heap heap) {
  const char* fn = "runtime_build_intrinsics";
  if (!library || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  *out = coff_object{};
  KX_TRY(coff_object_init(status, out, library->arena, COFF_MACHINE_AMD64));
  // Releases the half-built object and returns the error. `s` may be `*status` itself, in which
  // case the assignment changes nothing.
  auto fail = [&](const comp_status& s) {
    coff_object_dispose(out);
    *status = s;
    return *status;
  };
  const struct {
    const char* name;
    u32 characteristics;
  } sections[] = {{".text", COFF_SECTION_TEXT}, {".data", COFF_SECTION_DATA}, {".idata", COFF_SECTION_DATA}};
  // The order of this table is fixed: the code builder uses section index 0, the data builder
  // index 1 and the import builder index 2.
  for (const auto& s : sections) {
    if (!runtime_get_or_add_section(out, s.name, s.characteristics)) {
      comp_status s1;
      return fail(comp_status_fail(&s1, STATUS_NO_MEMORY, fn));
    }
  }
  u32 import_symbols[RUNTIME_KERNEL32_IMPORT_COUNT];
  // Imports and data are built before the code, because the thunks need `import_symbols` and the
  // name map must already contain the slots and data items.
  if (!comp_status_is_ok(runtime_build_kernel32_imports(status, out, 2, import_symbols))) return fail(*status);
  if (!comp_status_is_ok(build_intrinsics_data(status, out))) return fail(*status);
  if (!comp_status_is_ok(build_intrinsics_code(status, out, import_symbols, heap))) return fail(*status);
  // Recorded last, so a build that failed earlier leaves no entry in the library.
  if (!comp_status_is_ok(runtime_record_object(status, library, sv("intrinsics"), 0))) return fail(*status);
  return comp_status_ok(status);
}

namespace {

// Shared tail of the startup and wrapper builders: `code` becomes the only
// routine of a fresh object under `name`, with its one reference to `target`.
comp_status build_single_routine(comp_status* status, runtime_library* library, const char* fn, const char* name,
                                 const char* target, rt_code* code, coff_object* out) {
  KX_TRY(rt_emit_finish(status, code));
  *out = coff_object{};
  // Clearing the object also cleared its arena, and `runtime_emit_simple_text` reads it from
  // there, so it has to be set again first.
  out->arena = library->arena;
  KX_TRY(runtime_emit_simple_text(status, out, name, code->bytes.data(), code->bytes.size()));
  i32 target_symbol = runtime_add_external_symbol(out, sv(target));
  if (target_symbol < 0) {
    coff_object_dispose(out);
    return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  }
  coff_section* text = coff_object_section(out, 0);
  if (!text) {
    coff_object_dispose(out);
    return comp_status_fail(status, STATUS_REPORTED, fn);
  }
  // Uses the first relocation without a check, so `code` must contain a symbol reference; both
  // callers emit exactly one. No start offset is added because the routine begins at byte 0 of its
  // section.
  coff_relocation relocation{code->relocs[0].offset, static_cast<u32>(target_symbol), COFF_REL_AMD64_REL32};
  if (!comp_status_is_ok(vector_push(status, &text->relocations, &relocation))) {
    coff_object_dispose(out);
    return *status;
  }
  return comp_status_ok(status);
}

}  // namespace

comp_status runtime_build_startup_for_symbol(comp_status* status, runtime_library* library, string_view symbol,
                                             coff_object* out) {
  const char* fn = "runtime_build_startup_for_symbol";
  if (!library || !out || symbol.length == 0 || !symbol.data) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  std::string target(symbol.data, symbol.length);
  // mainCRTStartup: align the stack, call the program's entry, return its result.
  rt_code code{};
  // On entry rsp is 8 bytes off a 16-byte boundary because of the pushed return address. 40 is the
  // 32-byte home area the callee may use plus 8 to realign: 8 + 40 = 48, a multiple of 16.
  rt_emit_sub_ri(&code, RT_RSP, 40);
  rt_emit_call_sym(&code, target.c_str());
  // Restores rsp so that `ret` finds the return address. The entry's return value in eax is not
  // touched.
  rt_emit_add_ri(&code, RT_RSP, 40);
  rt_emit_ret(&code);
  KX_TRY(build_single_routine(status, library, fn, "mainCRTStartup", target.c_str(), &code, out));
  KX_TRY(runtime_record_object(status, library, sv("startup"), 1));
  return runtime_record_name(status, &library->names, sv("mainCRTStartup"));
}

comp_status runtime_build_startup(comp_status* status, runtime_library* library, coff_object* out) {
  return runtime_build_startup_for_symbol(status, library, sv("main"), out);
}

comp_status runtime_build_wrapper(comp_status* status, runtime_library* library, string_view wrapper,
                                  string_view target, coff_object* out) {
  const char* fn = "runtime_build_wrapper";
  if (!library || !out || wrapper.length == 0 || !wrapper.data || target.length == 0 || !target.data) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  }
  // The emitted symbol name is limited to 63 bytes, while the target name is used in full.
  std::string name(wrapper.data, wrapper.length < 63 ? wrapper.length : 63);
  std::string target_name(target.data, target.length);
  rt_code code{};
  // A jump pushes no return address, so the target sees the arguments and stack exactly as the
  // wrapper's caller left them and returns straight to that caller. This is why the wrapper needs
  // no stack frame.
  rt_emit_jmp_sym(&code, target_name.c_str());   // jmp rel32 target
  KX_TRY(build_single_routine(status, library, fn, name.c_str(), target_name.c_str(), &code, out));
  return runtime_record_object(status, library, wrapper, 1);
}

}  // namespace korvex
