// Helpers shared by the object tests: little-endian reads and a sample
// object with several sections, symbols and relocation types.
#pragma once

#include <cstring>
#include <string>

#include "object/coff_object.h"
#include "test_status.h"

namespace korvex {

// Gives the object tests little-endian readers, short ways to fill a coff_object, and one
// ready-made object to write and inspect. The sample is built in a fixed order, sections, bytes,
// symbols and then relocations, because later steps refer to earlier ones by index. Section
// arguments count from 0 for bytes and relocations, but from 1 inside symbols.
inline u16 rd16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
inline u32 rd32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

// Taking a std::string carries the length along, so zero bytes in the data are kept.
inline void add_bytes(coff_object* obj, u64 section, const std::string& bytes) {
  comp_status st;
  ASSERT_OK(byte_buffer_append(&st, &coff_object_section(obj, section)->data, bytes.data(), bytes.size()));
}

inline i32 add_symbol(coff_object* obj, const char* name, u32 value, i16 section, u16 type, u8 storage) {
  coff_symbol s{};
  // A name of exactly 8 characters still fits the short field, without a NUL; shorter ones are
  // zero-padded by the initialiser above. Longer names are passed as a view of the caller's text.
  if (std::strlen(name) > 8) s.long_name = sv(name);
  else std::memcpy(s.short_name, name, std::strlen(name));
  s.value = value;
  s.section_number = section;
  s.type = type;
  s.storage_class = storage;
  return coff_object_add_symbol(obj, &s);
}

inline std::string to_string(const byte_buffer& b) { return std::string(reinterpret_cast<const char*>(b.data), b.size); }

// An object with three sections, a long section name, local and external
// symbols and every relocation type the builders use.
inline void build_sample(coff_object* obj) {
  // The object is initialised here, so pass one that holds nothing yet; the caller disposes it.
  comp_status st;
  ASSERT_OK(coff_object_init(&st, obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(obj, ".text", COFF_SECTION_TEXT);
  coff_object_add_section(obj, ".rdata", COFF_SECTION_RDATA);
  coff_object_add_section(obj, ".data", COFF_SECTION_DATA);
  coff_object_add_section(obj, ".debug_abbrev", COFF_SCN_CNT_INITIALIZED_DATA | COFF_SCN_MEM_DISCARDABLE | COFF_SCN_MEM_READ);
  // main: lea rcx, [rip+msg]; call external_function; mov eax, 42; ret
  add_bytes(obj, 0, std::string("\x48\x8D\x0D\0\0\0\0\xE8\0\0\0\0\xB8\x2A\0\0\0\xC3", 18));
  add_bytes(obj, 1, std::string("hello\0", 6));
  add_bytes(obj, 2, std::string(16, '\0'));
  add_bytes(obj, 3, std::string("\x01\x11\x00", 3));
  // Relocations below name symbols by position: .text 0, main 1, message_text 2, external_function
  // 3, table 4. Inserting a symbol in between would retarget them.
  add_symbol(obj, ".text", 0, 1, 0, COFF_SYM_CLASS_STATIC);
  add_symbol(obj, "main", 0, 1, COFF_SYM_TYPE_FUNCTION, COFF_SYM_CLASS_EXTERNAL);
  add_symbol(obj, "message_text", 0, 2, 0, COFF_SYM_CLASS_STATIC);
  // Section number 0 marks a symbol defined elsewhere.
  add_symbol(obj, "external_function", 0, 0, COFF_SYM_TYPE_FUNCTION, COFF_SYM_CLASS_EXTERNAL);
  add_symbol(obj, "table", 8, 3, 0, COFF_SYM_CLASS_EXTERNAL);
  // Offsets 3 and 8 are the 4-byte displacements, just past the 3-byte lea opcode and the call
  // opcode at 7.
  const coff_relocation text_relocs[] = {{3, 2, COFF_REL_AMD64_REL32}, {8, 3, COFF_REL_AMD64_REL32}};
  for (const auto& r : text_relocs) ASSERT_OK(coff_object_add_relocation(&st, obj, 0, &r));
  // An 8-byte field and two 4-byte fields fill the 16 bytes of .data exactly.
  const coff_relocation data_relocs[] = {
      {0, 1, COFF_REL_AMD64_ADDR64}, {8, 2, COFF_REL_AMD64_ADDR32}, {12, 1, COFF_REL_AMD64_ADDR32NB}};
  for (const auto& r : data_relocs) ASSERT_OK(coff_object_add_relocation(&st, obj, 2, &r));
  const coff_relocation debug_relocs[] = {{0, 0, COFF_REL_AMD64_SECREL}, {0, 0, COFF_REL_AMD64_SECTION}};
  for (const auto& r : debug_relocs) ASSERT_OK(coff_object_add_relocation(&st, obj, 3, &r));
}

}  // namespace korvex
