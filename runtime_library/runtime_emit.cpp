// The 22-function KERNEL32.dll import directory.
#include "runtime_library/runtime_emit.h"

#include <string>

namespace korvex {

// The position in this list is the slot number in both tables and in the caller's import_symbols,
// so a reordering moves all of them together.
const char* const runtime_emit_imports[RUNTIME_EMIT_IMPORT_COUNT] = {
    "GetStdHandle",   "WriteFile",          "ReadFile",          "Sleep",
    "GetProcessHeap", "HeapAlloc",          "HeapReAlloc",       "HeapFree",
    "ExitProcess",    "CreateFileA",        "CreateFileW",       "CloseHandle",
    "GetLastError",   "GetEnvironmentVariableA", "GetEnvironmentStringsA", "FreeEnvironmentStringsA",
    "CreateThread",   "WaitForSingleObject", "GetExitCodeThread", "GetACP",
    "MultiByteToWideChar", "lstrlenA",
};

// Entry i must name the same function as entry i of runtime_emit_imports: the slot is exported
// under this name, but its hint/name entry comes from the other list.
const char* const runtime_emit_imp_symbols[RUNTIME_EMIT_IMPORT_COUNT] = {
    "__imp_GetStdHandle",   "__imp_WriteFile",           "__imp_ReadFile",          "__imp_Sleep",
    "__imp_GetProcessHeap", "__imp_HeapAlloc",           "__imp_HeapReAlloc",       "__imp_HeapFree",
    "__imp_ExitProcess",    "__imp_CreateFileA",         "__imp_CreateFileW",       "__imp_CloseHandle",
    "__imp_GetLastError",   "__imp_GetEnvironmentVariableA", "__imp_GetEnvironmentStringsA",
    "__imp_FreeEnvironmentStringsA", "__imp_CreateThread", "__imp_WaitForSingleObject",
    "__imp_GetExitCodeThread", "__imp_GetACP",          "__imp_MultiByteToWideChar", "__imp_lstrlenA",
};

namespace {

constexpr u32 kNoSymbol = 0xFFFFFFFFu;

}  // namespace

// Works in two passes: it first lays out zero-filled tables and strings while noting offsets and
// symbol indexes, then adds the relocations, whose target symbols all exist by then. On an empty
// section the descriptors start at 0, the lookup table at 40, the address table at 224 and the DLL
// name at 408. A failure returns at once and leaves whatever was already appended in the object,
// so the caller must discard it.
comp_status runtime_emit_build_kernel32_imports(comp_status* status, coff_object* object, u64 section_index,
                                                u32 import_symbols[RUNTIME_EMIT_IMPORT_COUNT]) {
  const char* fn = "runtime_build_kernel32_imports";
  if (!object || !import_symbols || section_index >= object->sections.count) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  }
  // Slots not reached before a failure keep this marker, so they cannot pass for symbol index 0.
  for (u32 i = 0; i < RUNTIME_EMIT_IMPORT_COUNT; ++i) import_symbols[i] = kNoSymbol;
  const i16 section_number = static_cast<i16>(section_index + 1);
  auto section = [&] { return coff_object_section(object, section_index); };
  auto data = [&] { return &section()->data; };
  // Gives the section's size at the moment of the call, so a symbol must be defined before its
  // bytes are appended.
  auto here = [&] { return static_cast<u32>(data()->size); };
  auto define = [&](const char* name, u32 value, u8 storage_class) {
    return runtime_add_defined_symbol(object, sv(name), section_number, value, storage_class);
  };

  // The descriptor and the null descriptor, 20 bytes each.
  const u32 descriptor = here();
  // Ten 4-byte zeros make 40 bytes. The second descriptor stays zero and ends the descriptor list
  // for the loader.
  for (int i = 0; i < 10; ++i) {
    KX_TRY(byte_buffer_append_u32(status, data(), 0));
  }

  // Import lookup table.
  KX_TRY(runtime_align_section(status, section(), 8));
  // Taken after the alignment, otherwise the symbol and the relocations would point into the
  // padding.
  const u32 lookup = here();
  i32 lookup_symbol = define("bestof__kernel32_ilt", lookup, COFF_SYM_CLASS_STATIC);
  if (lookup_symbol < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  // The bound is inclusive: 22 entries plus the zero terminator, 184 bytes.
  for (u32 i = 0; i <= RUNTIME_EMIT_IMPORT_COUNT; ++i) {
    KX_TRY(byte_buffer_append_u64(status, data(), 0));
  }

  // Import address table, one "__imp_" symbol per slot.
  KX_TRY(runtime_align_section(status, section(), 8));
  const u32 address = here();
  i32 address_symbol = define("bestof__kernel32_iat", address, COFF_SYM_CLASS_STATIC);
  if (address_symbol < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  for (u32 i = 0; i < RUNTIME_EMIT_IMPORT_COUNT; ++i) {
    // With the table at 224, slot 2 (ReadFile) gets the value 224 + 2 * 8 = 240. Generated code
    // calls through this address.
    i32 index = define(runtime_emit_imp_symbols[i], here(), COFF_SYM_CLASS_EXTERNAL);
    if (index < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
    import_symbols[i] = static_cast<u32>(index);
    KX_TRY(byte_buffer_append_u64(status, data(), 0));
  }
  KX_TRY(byte_buffer_append_u64(status, data(), 0));

  // The DLL name.
  i32 name_symbol = define("bestof__kernel32_name", here(), COFF_SYM_CLASS_STATIC);
  if (name_symbol < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  KX_TRY(runtime_append_c_string(status, section(), "KERNEL32.dll", nullptr));

  // Hint/name entries: a zero hint, then the name.
  i32 hint_symbols[RUNTIME_EMIT_IMPORT_COUNT];
  for (u32 i = 0; i < RUNTIME_EMIT_IMPORT_COUNT; ++i) {
    // The DLL name takes 13 bytes, 408 to 420, so on an empty section the first entry moves from
    // 421 to 422.
    KX_TRY(runtime_align_section(status, section(), 2));
    std::string hint_name = std::string("bestof__hint_") + runtime_emit_imports[i];
    // The symbol marks the hint and not the name after it, because a by-name table entry must
    // point at the 16-bit hint.
    hint_symbols[i] = define(hint_name.c_str(), here(), COFF_SYM_CLASS_STATIC);
    if (hint_symbols[i] < 0) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
    KX_TRY(byte_buffer_append_u16(status, data(), 0));
    KX_TRY(runtime_append_c_string(status, section(), runtime_emit_imports[i], nullptr));
  }

  // The RVA fields: lookup table, name and address table of the descriptor,
  // then each lookup and address entry's hint/name.
  struct site {
    u32 offset;
    i32 symbol;
  };
  // Offsets 0, 12 and 16 are the descriptor's lookup table, name and address table fields. The
  // fields at 4 and 8 stay zero.
  const site fixed[] = {{descriptor + 0, lookup_symbol}, {descriptor + 12, name_symbol}, {descriptor + 16, address_symbol}};
  for (const site& s : fixed) {
    KX_TRY(runtime_add_section_relocation(status, object, section_index, s.offset, static_cast<u32>(s.symbol),
                                          COFF_REL_AMD64_ADDR32NB));
  }
  // Both tables start out pointing at the same entries; the loader later overwrites the address
  // table with the function addresses. The relocation fills only the low 4 bytes of a slot, so the
  // top bit stays clear, which marks an import by name. The terminators get no relocation and
  // remain zero.
  for (u32 i = 0; i < RUNTIME_EMIT_IMPORT_COUNT; ++i) {
    for (u32 table : {lookup, address}) {
      KX_TRY(runtime_add_section_relocation(status, object, section_index, table + 8 * i,
                                            static_cast<u32>(hint_symbols[i]), COFF_REL_AMD64_ADDR32NB));
    }
  }
  return comp_status_ok(status);
}

}  // namespace korvex
