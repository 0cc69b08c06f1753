// Relocations of objects whose symbols carry auxiliary records (the section
// symbols llvm-mc writes) still name the right symbols after reading.
#include <gtest/gtest.h>

#include "object/coff_reader.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Assembles a small object with llvm-mc, reads it back from disk and checks that two relocations
// still lead to the symbols named in the source. The helper turns a symbol index into text: the
// long name if there is one, otherwise at most 8 bytes of the short one, which has no terminator
// when it fills its field. The arena is released last because the reader was set up on it.
std::string symbol_name(const coff_object* object, u32 index) {
  const coff_symbol* s = vector_get<coff_symbol>(&object->symbols, index);
  if (s->long_name.length) return std::string(s->long_name.data, s->long_name.length);
  return std::string(reinterpret_cast<const char*>(s->short_name), strnlen(reinterpret_cast<const char*>(s->short_name), 8));
}

TEST(CoffReaderAux, RelocationsFollowTheirSymbolsPastAuxiliaryRecords) {
  std::string dir = test::scratch_dir();
  std::string error;
  ASSERT_TRUE(test::llvm_mc_assemble(".text\n.globl f\nf:\n  lea rax, [rip + ext_data]\n  call other\n  ret\n",
                                     dir + "/aux.obj", &error))
      << error;
  comp_status s{};
  arena a{};
  ASSERT_OK(arena_init(&s, &a, 0));
  coff_reader reader{};
  ASSERT_OK(coff_reader_init(&s, &reader, &a));
  coff_object object{};
  std::string path = dir + "/aux.obj";
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(s = coff_reader_read_object(&s, &reader, &p, &object))))
      << std::string(s.message.data, s.message.length);
  const coff_section* text = vector_get<coff_section>(&object.sections, 0);
  ASSERT_EQ(text->relocations.count, 2u);
  // The file's symbol indices count auxiliary records too, while the vector leaves them out, so
  // symbol_index must have been renumbered for this lookup to land on ext_data.
  EXPECT_EQ(symbol_name(&object, vector_get<coff_relocation>(&text->relocations, 0)->symbol_index), "ext_data");
  EXPECT_EQ(symbol_name(&object, vector_get<coff_relocation>(&text->relocations, 1)->symbol_index), "other");
  coff_object_dispose(&object);
  coff_reader_dispose(&reader);
  arena_dispose(&a);
}

}  // namespace
}  // namespace korvex
