// Objects serialised by the system's own COFF writer load and link: long
// section and symbol names through the string table, relocations, no
// alignment bits.
#include <cstring>

#include "linker_test_support.h"
#include "object/coff_writer.h"

namespace korvex::test {
namespace {

i32 add_symbol(coff_object* object, const char* name, i16 section, u32 value, u8 storage_class, u16 type = 0) {
  coff_symbol symbol{};
  string_view text = sv(name);
  if (text.length <= 8)
    std::memcpy(symbol.short_name, name, text.length);
  else
    symbol.long_name = text;
  symbol.value = value;
  symbol.section_number = section;
  symbol.type = type;
  symbol.storage_class = storage_class;
  return coff_object_add_symbol(object, &symbol);
}

TEST(OwnWriter, WrittenObjectLinksAndRuns) {
  comp_status status{};
  coff_object object{};
  ASSERT_EQ(coff_object_init(&status, &object, nullptr, 0x8664).code, 0u);
  // .text: main loads a pointer from data and returns the value it points at.
  //   mov rax, [rip + table]   48 8B 05 rel32
  //   mov eax, [rax]           8B 00
  //   ret                      C3
  const u8 code[] = {0x48, 0x8B, 0x05, 0, 0, 0, 0, 0x8B, 0x00, 0xC3};
  coff_section* text = coff_object_add_section(&object, ".text", COFF_SECTION_TEXT);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(byte_buffer_append(&status, &text->data, code, sizeof code).code, 0u);
  // A data section with a long name: a 4-byte value, padding, and the pointer.
  coff_section* data = coff_object_add_section(&object, ".data$long_section_name", COFF_SECTION_DATA);
  ASSERT_NE(data, nullptr);
  const u8 bytes[16] = {42};
  ASSERT_EQ(byte_buffer_append(&status, &data->data, bytes, sizeof bytes).code, 0u);
  i32 main_index = add_symbol(&object, "main", 1, 0, COFF_SYM_CLASS_EXTERNAL, COFF_SYM_TYPE_FUNCTION);
  i32 value_index = add_symbol(&object, "the_value_with_a_long_name", 2, 0, COFF_SYM_CLASS_STATIC);
  i32 table_index = add_symbol(&object, "pointer_table_entry", 2, 8, COFF_SYM_CLASS_EXTERNAL);
  ASSERT_GE(main_index, 0);
  coff_relocation to_table{3, static_cast<u32>(table_index), COFF_REL_AMD64_REL32};
  coff_relocation to_value{8, static_cast<u32>(value_index), COFF_REL_AMD64_ADDR64};
  ASSERT_EQ(coff_object_add_relocation(&status, &object, 0, &to_table).code, 0u);
  ASSERT_EQ(coff_object_add_relocation(&status, &object, 1, &to_value).code, 0u);

  coff_writer writer{};
  byte_buffer out{};
  ASSERT_EQ(coff_writer_init(&status, &writer, nullptr).code, 0u);
  ASSERT_EQ(coff_writer_write_object_to_buffer(&status, &writer, &object, &out).code, 0u);
  std::string file_bytes(reinterpret_cast<char*>(out.data), out.size);
  byte_buffer_dispose(&out);
  coff_writer_dispose(&writer);
  coff_object_dispose(&object);

  std::string dir = scratch_dir();
  link_session session(dir + "/own.exe");
  zoz_object_file* loaded = session.add_object_bytes(":user_object:", file_bytes);
  string_view long_name = sv(".data$long_section_name");
  ASSERT_NE(zoz_object_section_find(loaded, &long_name), nullptr);
  string_view symbol_name = sv("the_value_with_a_long_name");
  const zoz_object_symbol* value = zoz_object_symbol_find(loaded, &symbol_name);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->binding, ZOZ_BIND_LOCAL);
  ASSERT_EQ(session.link(), 0) << session.error_text;
  EXPECT_EQ(run_wine(dir + "/own.exe").exit_code, 42);
}

}  // namespace
}  // namespace korvex::test
