// The run-time object builder: building blocks, the KERNEL32 import
// directory layout, the ":intrinsics:" object's shape and the startup and
// wrapper objects.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "object/coff_writer.h"
#include "runtime_library/rt_routines.h"
#include "runtime_library/runtime.h"
#include "runtime_library/runtime_xthread.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Checks the run-time object builders by looking at symbols, bytes and relocations at fixed
// positions, so adding or reordering a symbol in a builder moves the expected numbers here. The
// small block tests come first, then the import directory, and then the whole objects that contain
// such parts. Objects are mostly examined in memory; a few are serialised to compare two builds or
// to let LLVM tools read the code and unwind data. Tests that need such a tool skip themselves
// when it is not installed.
std::string name_of(const coff_object* object, u64 index) {
  string_view v = coff_symbol_name(vector_get<coff_symbol>(&object->symbols, index));
  return std::string(v.data, v.length);
}

const coff_symbol* symbol_at(const coff_object* object, u64 index) {
  return vector_get<coff_symbol>(&object->symbols, index);
}

const coff_section* section_at(const coff_object* object, u64 index) {
  return vector_get<coff_section>(&object->sections, index);
}

// Copies the text, so the result stays valid when the status is reused for the next call.
std::string message(const comp_status& s) { return std::string(s.message.data, s.message.length); }

// Owns one empty AMD64 object for the length of a test and disposes it on every way out, including
// an early return from a failed ASSERT.
struct fresh_object {
  coff_object object{};
  fresh_object() {
    comp_status status;
    EXPECT_OK(coff_object_init(&status, &object, nullptr, COFF_MACHINE_AMD64));
  }
  ~fresh_object() { coff_object_dispose(&object); }
};

// Eight characters is the limit of the inline name field. A name of exactly eight fills it with no
// terminator, which is why it is compared with memcmp over 8 bytes; one more character moves the
// whole name to long_name.
TEST(RuntimeBlocks, SymbolNamesShortAndLong) {
  fresh_object o;
  i32 eight = runtime_add_defined_symbol(&o.object, sv("abcdefgh"), 1, 4, COFF_SYM_CLASS_STATIC);
  i32 nine = runtime_add_external_symbol(&o.object, sv("abcdefghi"));
  ASSERT_EQ(eight, 0);
  ASSERT_EQ(nine, 1);
  const coff_symbol* s8 = symbol_at(&o.object, 0);
  EXPECT_EQ(std::memcmp(s8->short_name, "abcdefgh", 8), 0);
  EXPECT_EQ(s8->long_name.length, 0u);
  EXPECT_EQ(s8->value, 4u);
  // The section number is stored as passed in and counts from 1. An external symbol gets 0, which
  // in COFF means undefined here.
  EXPECT_EQ(s8->section_number, 1);
  EXPECT_EQ(s8->storage_class, COFF_SYM_CLASS_STATIC);
  EXPECT_EQ(s8->type, 0x20);
  const coff_symbol* s9 = symbol_at(&o.object, 1);
  EXPECT_EQ(std::string(s9->long_name.data, s9->long_name.length), "abcdefghi");
  EXPECT_EQ(s9->section_number, 0);
  EXPECT_EQ(s9->storage_class, COFF_SYM_CLASS_EXTERNAL);
  EXPECT_EQ(s9->type, 0x20);
  EXPECT_EQ(s9->aux_count, 0);
}

// The lookup compares whole names and returns the first match, so the second dup at index 2 is not
// reported. The two near misses probe both name forms: one extends an 8-byte inline name by a
// letter, the other is a prefix of a long name.
TEST(RuntimeBlocks, FindSymbolIndex) {
  fresh_object o;
  runtime_add_external_symbol(&o.object, sv("dup"));
  runtime_add_external_symbol(&o.object, sv("abcdefgh"));
  runtime_add_external_symbol(&o.object, sv("dup"));
  runtime_add_external_symbol(&o.object, sv("a_long_symbol_name"));
  EXPECT_EQ(runtime_find_symbol_index(&o.object, "dup"), 0u);
  EXPECT_EQ(runtime_find_symbol_index(&o.object, "abcdefgh"), 1u);
  EXPECT_EQ(runtime_find_symbol_index(&o.object, "abcdefghX"), 0xFFFFFFFFu);
  EXPECT_EQ(runtime_find_symbol_index(&o.object, "a_long_symbol_name"), 3u);
  EXPECT_EQ(runtime_find_symbol_index(&o.object, "a_long_symbol"), 0xFFFFFFFFu);
  // A null object or name gives the same result as an unknown name, so callers have one value to
  // test for.
  EXPECT_EQ(runtime_find_symbol_index(nullptr, "dup"), 0xFFFFFFFFu);
  EXPECT_EQ(runtime_find_symbol_index(&o.object, nullptr), 0xFFFFFFFFu);
}

TEST(RuntimeBlocks, SectionsAlignmentAndStrings) {
  fresh_object o;
  coff_section* data = runtime_get_or_add_section(&o.object, ".data", COFF_SECTION_DATA);
  ASSERT_NE(data, nullptr);
  // The section is found by name alone. The flags of a second request are ignored, and the ones
  // from its creation stay.
  coff_section* again = runtime_get_or_add_section(&o.object, ".data", COFF_SECTION_TEXT);
  EXPECT_EQ(again, data);
  EXPECT_EQ(again->header.characteristics, COFF_SECTION_DATA);
  EXPECT_EQ(o.object.sections.count, 1u);
  EXPECT_EQ(runtime_get_or_add_section(nullptr, ".x", 0), nullptr);

  comp_status status;
  // Starts at 99 so that the expected 0 proves the call wrote it.
  u32 offset = 99;
  EXPECT_EQ(runtime_append_c_string(&status, data, "abc", &offset).code, 0u);
  EXPECT_EQ(offset, 0u);
  // The offset output is optional. The string is added straight after the first one with its
  // terminator, 4 + 2 = 6 bytes.
  EXPECT_EQ(runtime_append_c_string(&status, data, "z", nullptr).code, 0u);
  EXPECT_EQ(data->data.size, 6u);
  EXPECT_EQ(std::memcmp(data->data.data, "abc\0z\0", 6), 0);
  // Pads from 6 to 8; the repeated call finds the size already a multiple of 8 and adds nothing.
  // An alignment of 0 is refused.
  EXPECT_EQ(runtime_align_section(&status, data, 8).code, 0u);
  EXPECT_EQ(data->data.size, 8u);
  EXPECT_EQ(runtime_align_section(&status, data, 8).code, 0u);
  EXPECT_EQ(data->data.size, 8u);
  EXPECT_EQ(runtime_align_section(&status, data, 0).code, 2u);
  EXPECT_EQ(runtime_align_section(&status, nullptr, 8).code, 2u);
  EXPECT_EQ(runtime_append_c_string(&status, data, nullptr, nullptr).code, 2u);
}

TEST(RuntimeBlocks, TextSymbolsAndImportJumps) {
  fresh_object o;
  comp_status status;
  const u8 code[] = {0xC3};
  // No section yet: the first text symbol makes ".text".
  ASSERT_EQ(runtime_append_text_symbol(&status, &o.object, "first", code, 1).code, 0u);
  ASSERT_EQ(o.object.sections.count, 1u);
  EXPECT_EQ(std::memcmp(section_at(&o.object, 0)->header.name, ".text\0\0\0", 8), 0);
  EXPECT_EQ(section_at(&o.object, 0)->header.characteristics, 0x60000020u);
  i32 slot = runtime_add_external_symbol(&o.object, sv("__imp_Sleep"));
  // The jump is appended after the one byte of first, so its symbol value is 1. The two opcode
  // bytes put the 4-byte displacement at 1 + 2 = 3, where the relocation against the import slot
  // must sit.
  ASSERT_EQ(runtime_append_import_jump(&status, &o.object, 0, "Sleep", static_cast<u32>(slot)).code, 0u);
  const coff_section* text = section_at(&o.object, 0);
  const u8 thunk[] = {0xFF, 0x25, 0, 0, 0, 0};
  ASSERT_EQ(text->data.size, 7u);
  EXPECT_EQ(std::memcmp(text->data.data + 1, thunk, 6), 0);
  ASSERT_EQ(text->relocations.count, 1u);
  const coff_relocation* rel = vector_get<coff_relocation>(&text->relocations, 0);
  EXPECT_EQ(rel->virtual_address, 3u);
  EXPECT_EQ(rel->symbol_index, static_cast<u32>(slot));
  EXPECT_EQ(rel->type, COFF_REL_AMD64_REL32);
  EXPECT_EQ(name_of(&o.object, 2), "Sleep");
  EXPECT_EQ(symbol_at(&o.object, 2)->value, 1u);

  // 0xFFFFFFFF is also what runtime_find_symbol_index returns for an unknown name, so a failed
  // lookup passed straight on is refused here. Section index 5 does not exist in this object.
  EXPECT_EQ(runtime_append_import_jump(&status, &o.object, 0, "X", 0xFFFFFFFF).code, 2u);
  EXPECT_EQ(runtime_append_import_jump(&status, &o.object, 5, "X", 0).code, 2u);
  EXPECT_EQ(runtime_append_text_symbol(&status, &o.object, nullptr, code, 1).code, 2u);
}

TEST(RuntimeBlocks, RoutineWithUnknownReferenceIsRefused) {
  fresh_object o;
  comp_status status;
  coff_object_add_section(&o.object, ".text", COFF_SECTION_TEXT);
  rt_code code{};
  // A routine refers to its callee by name, and the name is looked up when the routine is
  // appended. No symbol in this object is called nowhere, so the append fails and the message
  // names the reference.
  rt_emit_call_sym(&code, "nowhere");
  rt_emit_ret(&code);
  EXPECT_EQ(runtime_append_routine(&status, &o.object, "caller", &code, COFF_SYM_CLASS_EXTERNAL).code, 10u);
  EXPECT_EQ(message(status), "missing nowhere");
}

// The import directory offsets for an empty section.
TEST(RuntimeImports, Kernel32DirectoryLayout) {
  fresh_object o;
  coff_object_add_section(&o.object, ".idata", COFF_SECTION_DATA);
  comp_status status;
  u32 slots[RUNTIME_KERNEL32_IMPORT_COUNT];
  // With 19 imports each pointer table has 20 entries counting the null one, 160 bytes. After the
  // 40 bytes of descriptors the lookup table starts at 40, the address table at 200 and the DLL
  // name at 360; its 13 bytes end at 373, so the hints start at 374.
  ASSERT_EQ(runtime_build_kernel32_imports(&status, &o.object, 0, slots).code, 0u);
  const coff_section* idata = section_at(&o.object, 0);
  ASSERT_EQ(idata->data.size, 658u);
  ASSERT_EQ(o.object.symbols.count, 41u);
  ASSERT_EQ(idata->relocations.count, 41u);
  EXPECT_EQ(name_of(&o.object, 0), "bestof__kernel32_ilt");
  EXPECT_EQ(symbol_at(&o.object, 0)->value, 40u);
  EXPECT_EQ(symbol_at(&o.object, 0)->storage_class, COFF_SYM_CLASS_STATIC);
  EXPECT_EQ(name_of(&o.object, 1), "bestof__kernel32_iat");
  EXPECT_EQ(symbol_at(&o.object, 1)->value, 200u);
  EXPECT_EQ(name_of(&o.object, 21), "bestof__kernel32_name");
  EXPECT_EQ(symbol_at(&o.object, 21)->value, 360u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(idata->data.data) + 360), "KERNEL32.dll");
  // Each entry is two hint bytes, the name and its terminator, moved up to an even offset where
  // needed, so the steps depend on the name lengths and cannot be computed from the index.
  const u32 hint_offsets[] = {374, 390, 402, 414, 422, 440, 452, 466, 478, 492,
                              506, 520, 534, 550, 566, 582, 600, 616, 638};
  for (u32 i = 0; i < RUNTIME_KERNEL32_IMPORT_COUNT; ++i) {
    // The two table symbols come first, so import i has symbol 2 + i. The DLL name follows at 21,
    // and the hint symbols run from 22.
    EXPECT_EQ(slots[i], 2 + i);
    EXPECT_EQ(name_of(&o.object, 2 + i), std::string("__imp_") + runtime_kernel32_imports[i]);
    EXPECT_EQ(symbol_at(&o.object, 2 + i)->value, 200 + 8 * i);
    EXPECT_EQ(symbol_at(&o.object, 2 + i)->storage_class, COFF_SYM_CLASS_EXTERNAL);
    EXPECT_EQ(symbol_at(&o.object, 2 + i)->section_number, 1);
    EXPECT_EQ(name_of(&o.object, 22 + i), std::string("bestof__hint_") + runtime_kernel32_imports[i]);
    EXPECT_EQ(symbol_at(&o.object, 22 + i)->value, hint_offsets[i]);
    // Hint 0, then the name.
    EXPECT_EQ(idata->data.data[hint_offsets[i]], 0);
    EXPECT_EQ(idata->data.data[hint_offsets[i] + 1], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(idata->data.data) + hint_offsets[i] + 2),
              runtime_kernel32_imports[i]);
  }
  // Relocations: three descriptor fields, then lookup and address entry per import.
  auto rel = [&](u64 i) { return vector_get<coff_relocation>(&idata->relocations, i); };
  // The descriptor fields at 0, 12 and 16 are the RVAs of the lookup table, the DLL name and the
  // address table. Their order differs from that of the symbols, hence the indices 0, 21 and 1.
  EXPECT_EQ(rel(0)->virtual_address, 0u);
  EXPECT_EQ(rel(0)->symbol_index, 0u);
  EXPECT_EQ(rel(1)->virtual_address, 12u);
  EXPECT_EQ(rel(1)->symbol_index, 21u);
  EXPECT_EQ(rel(2)->virtual_address, 16u);
  EXPECT_EQ(rel(2)->symbol_index, 1u);
  // Both tables start out pointing at the same hint entries; the loader later overwrites the
  // address table with function addresses. For i = 18 the entries are at 184 and 344, and the null
  // entries after them, at 192 and 352, have no relocation.
  for (u32 i = 0; i < RUNTIME_KERNEL32_IMPORT_COUNT; ++i) {
    EXPECT_EQ(rel(3 + 2 * i)->virtual_address, 40 + 8 * i);
    EXPECT_EQ(rel(4 + 2 * i)->virtual_address, 200 + 8 * i);
    EXPECT_EQ(rel(3 + 2 * i)->symbol_index, 22 + i);
    EXPECT_EQ(rel(4 + 2 * i)->symbol_index, 22 + i);
  }
  for (u64 i = 0; i < 41; ++i) EXPECT_EQ(rel(i)->type, COFF_REL_AMD64_ADDR32NB);
  // Every byte before the name is zero: RVAs come from relocations.
  for (u32 i = 0; i < 360; ++i) ASSERT_EQ(idata->data.data[i], 0) << i;
}

TEST(RuntimeImports, DirectoryAfterExistingBytesIsAligned) {
  fresh_object o;
  coff_section* s = coff_object_add_section(&o.object, ".idata", COFF_SECTION_DATA);
  comp_status status;
  // Five bytes leave the section at an offset that is not a multiple of 8, so padding has to
  // appear somewhere.
  ASSERT_OK(byte_buffer_append(&status, &s->data, "12345", 5));
  u32 slots[RUNTIME_KERNEL32_IMPORT_COUNT];
  ASSERT_EQ(runtime_build_kernel32_imports(&status, &o.object, 0, slots).code, 0u);
  EXPECT_EQ(symbol_at(&o.object, 0)->value, 48u);   // 5 + 40 = 45, padded to 48
  // The descriptors themselves start right at 5 without padding; only the tables behind them are
  // aligned.
  EXPECT_EQ(vector_get<coff_relocation>(&section_at(&o.object, 0)->relocations, 0)->virtual_address, 5u);
  EXPECT_EQ(runtime_build_kernel32_imports(&status, &o.object, 1, slots).code, 2u);
  EXPECT_EQ(runtime_build_kernel32_imports(&status, nullptr, 0, slots).code, 2u);
}

// Gives each test its own library and a freshly built intrinsics object. If an ASSERT in SetUp
// fails, the test body is skipped but TearDown still runs, on members that start out zeroed.
class Intrinsics : public ::testing::Test {
 protected:
  void SetUp() override {
    comp_status status;
    ASSERT_EQ(runtime_library_init(&status, &library, nullptr).code, 0u);
    ASSERT_EQ(runtime_build_intrinsics(&status, &library, &object).code, 0u) << message(status);
  }
  void TearDown() override {
    // Only these two members are released here, so a test that builds a further object has to
    // dispose it itself.
    coff_object_dispose(&object);
    runtime_library_dispose(&library);
  }
  // Turns an object into the bytes of its file form. They are copied to a vector before the
  // writer's buffer is disposed, so the result stands on its own.
  std::vector<u8> serialise(const coff_object* o) {
    comp_status status;
    coff_writer writer{};
    EXPECT_OK(coff_writer_init(&status, &writer, nullptr));
    byte_buffer out{};
    EXPECT_EQ(coff_writer_write_object_to_buffer(&status, &writer, o, &out).code, 0u);
    std::vector<u8> bytes(out.data, out.data + out.size);
    byte_buffer_dispose(&out);
    return bytes;
  }
  runtime_library library{};
  coff_object object{};
};

TEST_F(Intrinsics, SectionsDataAndSymbols) {
  ASSERT_EQ(object.sections.count, 3u);
  const char* names[] = {".text", ".data", ".idata"};
  const u32 characteristics[] = {0x60000020, 0xC0000040, 0xC0000040};
  for (u64 i = 0; i < 3; ++i) {
    // Reading the name field as a C string works because these names are shorter than its 8 bytes
    // and are followed by zeros.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(section_at(&object, i)->header.name)), names[i]);
    EXPECT_EQ(section_at(&object, i)->header.characteristics, characteristics[i]);
  }
  const coff_section* data = section_at(&object, 1);
  // The data is packed without padding: 1 byte at 0, 8 bytes at 1, 4 bytes at 9 and 3 bytes at 13,
  // which makes 16.
  ASSERT_EQ(data->data.size, 16u);
  EXPECT_EQ(std::memcmp(data->data.data + 13, "\r\n\0", 3), 0);
  EXPECT_EQ(data->relocations.count, 0u);
  EXPECT_EQ(section_at(&object, 2)->data.size, 658u);
  EXPECT_EQ(section_at(&object, 2)->relocations.count, 41u);

  // Symbols 0 to 40 belong to the import directory and 41 to 44 to the data, so text symbols start
  // at 45. The indices below depend on that build order.
  ASSERT_EQ(object.symbols.count, 183u);
  const struct {
    u64 index;
    const char* name;
    u32 value;
    i16 section;
    u8 storage_class;
  } data_symbols[] = {
      {41, "bestof__pilot_empty", 0, 2, 2},
      {42, "bestof__pilot_text_sink", 1, 2, 2},
      {43, "bestof__pilot_match_flag", 9, 2, 2},
      {44, "bestof__newline", 13, 2, 3},
  };
  for (const auto& d : data_symbols) {
    EXPECT_EQ(name_of(&object, d.index), d.name);
    EXPECT_EQ(symbol_at(&object, d.index)->value, d.value);
    EXPECT_EQ(symbol_at(&object, d.index)->section_number, d.section);
    EXPECT_EQ(symbol_at(&object, d.index)->storage_class, d.storage_class);
  }
  EXPECT_EQ(name_of(&object, 45), "memset");
  EXPECT_EQ(symbol_at(&object, 45)->value, 0u);
  EXPECT_EQ(name_of(&object, 48), "__chkstk");
  // The 16 import thunks take indices 94 to 109, and the thunk checks in this fixture rely on that
  // range.
  EXPECT_EQ(name_of(&object, 94), "GetStdHandle");
  EXPECT_EQ(name_of(&object, 109), "GetExitCodeThread");
  EXPECT_EQ(name_of(&object, 164), "bestof_guid_to_string");
  // Text symbols: external functions in section 1, in ascending order and
  // each inside the section.
  u32 previous = 0;
  u64 text_size = section_at(&object, 0)->data.size;
  for (u64 i = 45; i < 177; ++i) {
    const coff_symbol* s = symbol_at(&object, i);
    EXPECT_EQ(s->section_number, 1) << name_of(&object, i);
    EXPECT_EQ(s->storage_class, COFF_SYM_CLASS_EXTERNAL) << name_of(&object, i);
    EXPECT_EQ(s->type, 0x20);
    // Equal values are allowed, so two names may share one address.
    EXPECT_GE(s->value, previous) << name_of(&object, i);
    EXPECT_LT(s->value, text_size) << name_of(&object, i);
    previous = s->value;
  }
  // The thunks are 6 bytes apart, back to back.
  for (u64 i = 94; i < 110; ++i) EXPECT_EQ(symbol_at(&object, i + 1)->value - symbol_at(&object, i)->value, 6u);
}

// The C library's heap routines are the run time's only where the link
// binds no C run-time DLL; the run time's own allocations keep their
// routines either way, and every call inside the object still resolves.
TEST_F(Intrinsics, CHeapRoutinesOnlyWithoutACRuntimeDll) {
  // A second object from the same library, built with the flag; the one from SetUp, built with the
  // default, is the contrast.
  coff_object from_crt{};
  comp_status status;
  ASSERT_EQ(runtime_build_intrinsics(&status, &library, &from_crt, RUNTIME_C_HEAP_FROM_CRT).code, 0u)
      << message(status);
  for (const char* name : {"malloc", "free", "calloc", "realloc", "_strdup"}) {
    EXPECT_NE(runtime_find_symbol_index(&object, name), 0xFFFFFFFFu) << name;
    EXPECT_EQ(runtime_find_symbol_index(&from_crt, name), 0xFFFFFFFFu) << name;
  }
  for (const char* name : {"bestof_heap_alloc", "bestof_heap_free", "bestof_variant_init", "bestof_str_free"})
    EXPECT_NE(runtime_find_symbol_index(&from_crt, name), 0xFFFFFFFFu) << name;
  coff_object_dispose(&from_crt);
}

// Checks that the code section needs nothing from outside the object: each relocation must name a
// symbol with a section number above 0, since 0 would leave it to the linker.
TEST_F(Intrinsics, EveryCodeRelocationIsARel32ToADefinedSymbol) {
  const coff_section* text = section_at(&object, 0);
  EXPECT_GT(text->relocations.count, 16u);  // the thunks and the routines
  std::set<u32> sites;
  for (u64 r = 0; r < text->relocations.count; ++r) {
    const coff_relocation* rel = vector_get<coff_relocation>(&text->relocations, r);
    EXPECT_EQ(rel->type, COFF_REL_AMD64_REL32);
    ASSERT_LT(rel->symbol_index, object.symbols.count);
    EXPECT_GT(symbol_at(&object, rel->symbol_index)->section_number, 0) << name_of(&object, rel->symbol_index);
    // The whole 4-byte field must fit in the section before it is read below.
    ASSERT_LE(rel->virtual_address + 4, text->data.size);
    u32 field;
    std::memcpy(&field, text->data.data + rel->virtual_address, 4);
    // COFF keeps the addend in the patched field itself. Zero means the reference goes to the
    // symbol and not to an offset from it.
    EXPECT_EQ(field, 0u);  // zero addend
    // insert reports false for a repeated offset, so two relocations on one field would fail here.
    EXPECT_TRUE(sites.insert(rel->virtual_address).second);
  }
  // Each of the 16 thunks has its relocation at +2 against its own slot.
  for (u64 i = 94; i < 110; ++i) {
    // The displacement follows the two opcode bytes of the jump. The relocations are searched by
    // offset, so their order in the list does not matter.
    u32 site = symbol_at(&object, i)->value + 2;
    bool found = false;
    for (u64 r = 0; r < text->relocations.count; ++r) {
      const coff_relocation* rel = vector_get<coff_relocation>(&text->relocations, r);
      if (rel->virtual_address == site) {
        EXPECT_EQ(name_of(&object, rel->symbol_index), "__imp_" + name_of(&object, i));
        found = true;
      }
    }
    EXPECT_TRUE(found) << name_of(&object, i);
  }
}

// Comparing the serialised bytes covers headers, names, symbols and relocations at once, so any
// state carried from the first build into the second would show up as a difference.
TEST_F(Intrinsics, TwoBuildsAreByteIdentical) {
  comp_status status;
  coff_object second{};
  ASSERT_EQ(runtime_build_intrinsics(&status, &library, &second).code, 0u);
  EXPECT_EQ(serialise(&object), serialise(&second));
  coff_object_dispose(&second);
  // The library keeps a record for each build: the one in SetUp and the one here.
  EXPECT_EQ(library.objects.count, 2u);
}

TEST_F(Intrinsics, DisassemblesCleanly) {
  std::string objdump = test::find_tool("llvm-objdump");
  if (objdump.empty()) GTEST_SKIP() << "llvm-objdump not found";
  std::string dir = test::scratch_dir();
  std::vector<u8> bytes = serialise(&object);
  test::write_file(dir + "/intrinsics.obj", std::string(bytes.begin(), bytes.end()));
  // The -r option prints each relocation next to its instruction, which the last check needs.
  test::command_result r = test::run_command({objdump, "-d", "-r", "--no-show-raw-insn", "-M", "intel",
                                              dir + "/intrinsics.obj"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The disassembler prints these markers for bytes it cannot decode, for example when an
  // instruction has the wrong length and the decoding after it goes out of step.
  EXPECT_EQ(r.out.find("(bad)"), std::string::npos);
  EXPECT_EQ(r.out.find("<unknown>"), std::string::npos);
  EXPECT_NE(r.out.find("<bestof_console_write_cstr>:"), std::string::npos);
  // A tab separates the relocation type from the symbol. On failure only the first 2000 characters
  // are printed, as the listing is long.
  EXPECT_NE(r.out.find("IMAGE_REL_AMD64_REL32\t__imp_WriteFile"), std::string::npos) << r.out.substr(0, 2000);
}

TEST(RuntimeLibrary, InitAndDispose) {
  comp_status status;
  EXPECT_EQ(runtime_library_init(&status, nullptr, nullptr).code, 2u);
  EXPECT_EQ(message(status), "runtime_library_init");
  // Disposing null has to return quietly; there is no result to check.
  runtime_library_dispose(nullptr);
  runtime_library library{};
  ASSERT_EQ(runtime_library_init(&status, &library, nullptr).code, 0u);
  runtime_library_dispose(&library);
  // Dispose resets the fields as well as releasing them, so the library is left looking empty.
  EXPECT_EQ(library.objects.count, 0u);
  EXPECT_EQ(library.names.data, nullptr);
  coff_object out{};
  EXPECT_EQ(runtime_build_intrinsics(&status, nullptr, &out).code, 2u);
  EXPECT_EQ(message(status), "runtime_build_intrinsics");
}

TEST(RuntimeBuilders, StartupAndWrapper) {
  comp_status status;
  runtime_library library{};
  ASSERT_EQ(runtime_library_init(&status, &library, nullptr).code, 0u);

  coff_object startup{};
  ASSERT_EQ(runtime_build_startup(&status, &library, &startup).code, 0u);
  const coff_section* text = section_at(&startup, 0);
  const u8 stub[] = {0x48, 0x83, 0xEC, 0x28, 0xE8, 0, 0, 0, 0, 0x48, 0x83, 0xC4, 0x28, 0xC3};
  ASSERT_EQ(text->data.size, sizeof stub);
  EXPECT_EQ(std::memcmp(text->data.data, stub, sizeof stub), 0);
  EXPECT_EQ(name_of(&startup, 0), "mainCRTStartup");
  EXPECT_EQ(name_of(&startup, 1), "main");
  // main is undefined in this object, so the linker has to supply it from the program.
  EXPECT_EQ(symbol_at(&startup, 1)->section_number, 0);
  ASSERT_EQ(text->relocations.count, 1u);
  // The relocation covers bytes 5 to 8 of the stub, which are zero until the linker fills in the
  // distance to main.
  EXPECT_EQ(vector_get<coff_relocation>(&text->relocations, 0)->virtual_address, 5u);
  EXPECT_EQ(vector_get<coff_relocation>(&text->relocations, 0)->symbol_index, 1u);
  coff_object_dispose(&startup);

  // Seventy characters go past the 63 that the symbol name keeps. The library's record still has
  // the full name, as checked further down.
  std::string long_name(70, 'w');
  coff_object wrapper{};
  ASSERT_EQ(runtime_build_wrapper(&status, &library, sv(long_name.c_str()), sv("target_fn"), &wrapper).code, 0u);
  text = section_at(&wrapper, 0);
  const u8 jump[] = {0xE9, 0, 0, 0, 0};
  ASSERT_EQ(text->data.size, sizeof jump);
  EXPECT_EQ(std::memcmp(text->data.data, jump, sizeof jump), 0);
  EXPECT_EQ(name_of(&wrapper, 0), long_name.substr(0, 63));
  EXPECT_EQ(name_of(&wrapper, 1), "target_fn");
  // Bytes 1 to 4 of the jump are the displacement, left zero for the linker.
  EXPECT_EQ(vector_get<coff_relocation>(&text->relocations, 0)->virtual_address, 1u);
  coff_object_dispose(&wrapper);

  ASSERT_EQ(library.objects.count, 2u);
  // Record 1 is the wrapper, because the startup object was built first and took record 0.
  const auto* record = vector_get<runtime_object_record>(&library.objects, 1);
  EXPECT_EQ(std::string(record->name.data, record->name.length), long_name);
  EXPECT_EQ(record->flag, 1);

  EXPECT_EQ(runtime_build_wrapper(&status, &library, sv(""), sv("t"), &wrapper).code, 2u);
  EXPECT_EQ(runtime_build_startup_for_symbol(&status, &library, sv(""), &startup).code, 2u);
  runtime_library_dispose(&library);
}

TEST(RuntimeXthread, ObjectShape) {
  comp_status status;
  byte_buffer bytes{};
  ASSERT_EQ(runtime_xthread_build_bytes(&status, nullptr, &bytes).code, 0u);
  // A COFF file header is 20 bytes, so a larger result has at least something after it. The
  // machine type is its first field.
  ASSERT_GT(bytes.size, 20u);
  u16 machine;
  std::memcpy(&machine, bytes.data, 2);
  EXPECT_EQ(machine, 0x8664);
  byte_buffer_dispose(&bytes);

  coff_object object{};
  ASSERT_EQ(runtime_xthread_build(&status, nullptr, &object).code, 0u);
  // Looks symbols up by name because only names, classes and undefined sections matter here, not
  // positions. The pointers lead into the object and end with it, so it is disposed last.
  std::map<std::string, const coff_symbol*> by_name;
  for (u64 i = 0; i < object.symbols.count; ++i) by_name[name_of(&object, i)] = symbol_at(&object, i);
  ASSERT_TRUE(by_name.count("bestof_xthread_launcher"));
  EXPECT_EQ(by_name["bestof_xthread_launcher"]->storage_class, COFF_SYM_CLASS_STATIC);
  EXPECT_EQ(by_name["bestof_xthread_launcher"]->value, 0u);
  EXPECT_EQ(by_name["bestof_xthread_create"]->storage_class, COFF_SYM_CLASS_EXTERNAL);
  EXPECT_EQ(by_name["bestof_thread_close_result"]->storage_class, COFF_SYM_CLASS_EXTERNAL);
  for (const char* import : {"__imp_GlobalFree", "__imp_GlobalAlloc", "__imp_CreateThread",
                             "__imp_WaitForSingleObject", "__imp_GetExitCodeThread", "__imp_CloseHandle"}) {
    ASSERT_TRUE(by_name.count(import)) << import;
    // Unlike the intrinsics object, this one has no import slots of its own: the names stay
    // undefined, and another object in the link must define them.
    EXPECT_EQ(by_name[import]->section_number, 0) << import;
  }
  coff_object_dispose(&object);
}

// llvm-readobj reads the unwind data: one RUNTIME_FUNCTION per routine
// whose codes undo the prolog (pushes, then the allocation), last first.
TEST(RuntimeXthread, UnwindDataDescribesEachPrologue) {
  std::string readobj = test::find_tool("llvm-readobj");
  if (readobj.empty()) GTEST_SKIP() << "llvm-readobj not found";
  comp_status status;
  byte_buffer bytes{};
  ASSERT_EQ(runtime_xthread_build_bytes(&status, nullptr, &bytes).code, 0u);
  std::string path = test::scratch_dir() + "/xthread.obj";
  test::write_file(path, std::string(reinterpret_cast<const char*>(bytes.data), bytes.size));
  byte_buffer_dispose(&bytes);
  test::command_result r = test::run_command({readobj, "--unwind", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string expected_launcher =
      "StartAddress: bestof_xthread_launcher (0x0)";
  EXPECT_NE(r.out.find(expected_launcher), std::string::npos) << r.out;
  // The dump is cut at the start addresses so that one routine's codes cannot satisfy the checks
  // for another. This relies on the routines appearing in this order.
  size_t create = r.out.find("StartAddress: bestof_xthread_create");
  ASSERT_NE(create, std::string::npos) << r.out;
  size_t close = r.out.find("StartAddress: bestof_thread_close_result");
  ASSERT_NE(close, std::string::npos) << r.out;
  std::string create_info = r.out.substr(create, close - create);
  // Each number is the offset just after its instruction. The pushes of rbx, rsi and rdi take one
  // byte each, r12 takes two and the stack adjustment four: 1, 2, 3, 5 and 9.
  const char* create_codes[] = {"PrologSize: 9", "0x09: ALLOC_SMALL size=72", "0x05: PUSH_NONVOL reg=R12",
                                "0x03: PUSH_NONVOL reg=RDI", "0x02: PUSH_NONVOL reg=RSI",
                                "0x01: PUSH_NONVOL reg=RBX"};
  size_t at = 0;
  for (const char* code : create_codes) {
    size_t found = create_info.find(code, at);
    EXPECT_NE(found, std::string::npos) << code << "\n" << create_info;
    // Each search starts where the last match was found, so the codes must appear in the listed
    // order. A failed match leaves the position alone, and the later codes are still checked.
    if (found != std::string::npos) at = found;
  }
  std::string close_info = r.out.substr(close);
  // One push byte and a four-byte stack adjustment give the offsets 1 and 5.
  EXPECT_NE(close_info.find("0x05: ALLOC_SMALL size=48"), std::string::npos) << close_info;
  EXPECT_NE(close_info.find("0x01: PUSH_NONVOL reg=RBX"), std::string::npos) << close_info;
}

TEST(RuntimeUnwind, LargeAllocationTakesTwoSlots) {
  rt_code code{};
  const rt_reg saved[] = {RT_R15};
  // An allocation above 128 bytes does not fit the small unwind code, so the large one is used
  // with its size in a second slot. The size is stored in units of 8: 4128 / 8 = 516, which is the
  // bytes 4 and 2. With the push that makes 3 slots, and an unused one follows because the array
  // is kept even.
  rt_routines_frame_enter(&code, saved, 1, 4096);
  comp_status status;
  std::vector<u8> info;
  ASSERT_EQ(rt_routines_unwind_info(&status, &code, &info).code, 0u);
  // push r15 (2 bytes), sub rsp, 4128 (7 bytes): prolog 9 bytes, 3 slots padded to 4.
  const std::vector<u8> expected = {1, 9, 3, 0, 9, 1, 4128 / 8 & 0xFF, 4128 / 8 >> 8, 2, 0 | (15 << 4), 0, 0};
  EXPECT_EQ(info, expected);
  rt_code leaf{};
  rt_emit_ret(&leaf);
  // A routine without a prolog has nothing to unwind, so asking for its data is refused instead of
  // giving an empty record.
  EXPECT_EQ(rt_routines_unwind_info(&status, &leaf, &info).code, 2u);
}

}  // namespace
}  // namespace korvex
