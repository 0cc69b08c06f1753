// COFF reader: round trip with the writer, objects from llvm-mc, and clean
// failures on truncated or malformed files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/coff_reader.h"
#include "object/coff_writer.h"
#include "object/sample_objects.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Checks the reader from three sides: against bytes the writer produced, against llvm-mc output,
// and against damaged input. The two helpers turn an object into bytes and bytes into an object,
// so a test can write a good sample, patch fields at known offsets and read the result. A
// successful read hands the caller an object to dispose, while a failed one must leave the section
// list null. Status codes tell the causes apart: 2 for bad arguments, 4 for a missing file, 5 for
// malformed content.
std::string written_bytes(const coff_object* obj) {
  comp_status st;
  byte_buffer out{};
  EXPECT_OK(coff_writer_build_object_bytes(&st, nullptr, obj, &out));
  std::string bytes = to_string(out);
  byte_buffer_dispose(&out);
  return bytes;
}

// Returns the read's own status without asserting on it, because the corruption tests expect
// failures here. The caller disposes out when the read succeeds.
comp_status read_bytes(const std::string& bytes, coff_object* out) {
  comp_status st;
  coff_reader reader;
  EXPECT_OK(coff_reader_init(&st, &reader, nullptr));
  return coff_reader_read_object_from_bytes(&st, &reader, reinterpret_cast<const u8*>(bytes.data()), bytes.size(),
                                            out);
}

TEST(CoffReader, ReadsBackWhatTheWriterWrote) {
  coff_object original;
  build_sample(&original);
  std::string path = test::scratch_dir() + "/sample.obj";
  comp_status st;
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_write_object(&st, nullptr, &original, &p))));

  coff_reader reader;
  ASSERT_OK(coff_reader_init(&st, &reader, nullptr));
  coff_object copy;
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_reader_read_object(&st, &reader, &p, &copy)))) << st.message.data;
  EXPECT_EQ(copy.machine, 0x8664u);
  // The counts are asserted, not just expected, because the loop below indexes both objects with
  // the same i.
  ASSERT_EQ(copy.sections.count, original.sections.count);
  for (u64 i = 0; i < copy.sections.count; ++i) {
    const coff_section* a = coff_object_section(&original, i);
    const coff_section* b = coff_object_section(&copy, i);
    // Compares the whole 8-byte field, padding included, since a name that fills it has no
    // terminator.
    EXPECT_EQ(std::memcmp(a->header.name, b->header.name, 8), 0);
    EXPECT_EQ(a->header.characteristics, b->header.characteristics);
    EXPECT_EQ(to_string(a->data), to_string(b->data));
    ASSERT_EQ(a->relocations.count, b->relocations.count);
    for (u64 r = 0; r < a->relocations.count; ++r) {
      const auto* ra = vector_get<coff_relocation>(&a->relocations, r);
      const auto* rb = vector_get<coff_relocation>(&b->relocations, r);
      EXPECT_EQ(ra->virtual_address, rb->virtual_address);
      // The indices can match only because no auxiliary records are dropped ahead of these
      // symbols; the reader renumbers what follows such records.
      EXPECT_EQ(ra->symbol_index, rb->symbol_index);
      EXPECT_EQ(ra->type, rb->type);
    }
  }
  ASSERT_EQ(copy.symbols.count, original.symbols.count);
  for (u64 i = 0; i < copy.symbols.count; ++i) {
    const coff_symbol* a = coff_object_symbol(&original, i);
    const coff_symbol* b = coff_object_symbol(&copy, i);
    // Names are compared after they are resolved, so short names and names held in the string
    // table go through the same check.
    EXPECT_TRUE(sv_equal(coff_symbol_name(a), coff_symbol_name(b)));
    EXPECT_EQ(a->value, b->value);
    EXPECT_EQ(a->section_number, b->section_number);
    EXPECT_EQ(a->type, b->type);
    EXPECT_EQ(a->storage_class, b->storage_class);
  }
  // The string table is the object's own followed by the long symbol names,
  // so the "/4" section name still resolves to ".debug_abbrev".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.strings.bytes.data + 4)), ".debug_abbrev");
  // Written again, the copy reads back with the same names (its long names
  // are appended to the table once more, so the bytes are not identical).
  coff_object second;
  ASSERT_TRUE(comp_status_is_ok(&(st = read_bytes(written_bytes(&copy), &second))));
  ASSERT_EQ(second.symbols.count, copy.symbols.count);
  for (u64 i = 0; i < copy.symbols.count; ++i) {
    EXPECT_TRUE(sv_equal(coff_symbol_name(coff_object_symbol(&second, i)), coff_symbol_name(coff_object_symbol(&copy, i))));
  }
  coff_object_dispose(&second);
  coff_object_dispose(&copy);
  coff_object_dispose(&original);
  coff_reader_dispose(&reader);
}

TEST(CoffReader, ObjectWithoutSymbolsHasEmptyStringTable) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".debug_abbrev", COFF_SECTION_RDATA);
  coff_object_add_section(&obj, ".bss", COFF_SECTION_BSS);
  std::string bytes = written_bytes(&obj);
  coff_object_dispose(&obj);
  coff_object copy;
  ASSERT_TRUE(comp_status_is_ok(&(st = read_bytes(bytes, &copy))));
  // The table holds nothing but its own 4-byte size field, which is counted in the size.
  EXPECT_EQ(copy.strings.bytes.size, 4u);
  // Comparing 3 bytes takes in the terminator, so a longer offset such as "/40" would not pass.
  EXPECT_EQ(std::memcmp(coff_object_section(&copy, 0)->header.name, "/4\0", 3), 0);
  EXPECT_EQ(coff_object_section(&copy, 1)->data.size, 0u);
  coff_object_dispose(&copy);
}

TEST(CoffReader, ReadsLlvmMcObjects) {
  if (test::find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  std::string dir = test::scratch_dir();
  std::string path = dir + "/mc.obj";
  std::string error;
  ASSERT_TRUE(test::llvm_mc_assemble(R"(
    .text
    .globl entry_point_function
entry_point_function:
    lea rcx, [rip + message]
    call imported_routine
    ret
    .data
message:
    .asciz "hi"
    .quad entry_point_function
)", path, &error)) << error;
  comp_status st;
  coff_reader reader;
  ASSERT_OK(coff_reader_init(&st, &reader, nullptr));
  coff_object obj;
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_reader_read_object(&st, &reader, &p, &obj)))) << st.message.data;
  EXPECT_EQ(obj.machine, 0x8664u);

  // Find sections and symbols by name; llvm-mc adds section symbols with
  // auxiliary records, which the reader skips.
  auto find_section = [&](const char* name) -> coff_section* {
    for (u64 i = 0; i < obj.sections.count; ++i) {
      coff_section* s = coff_object_section(&obj, i);
      // The limit of 8 keeps the comparison inside the name field when a name fills it completely.
      if (std::strncmp(reinterpret_cast<const char*>(s->header.name), name, 8) == 0) return s;
    }
    return nullptr;
  };
  coff_section* text = find_section(".text");
  coff_section* data = find_section(".data");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(data, nullptr);
  // The lea takes 7 bytes, the call 5 and the ret 1, which makes 13. The length is passed
  // explicitly because the string would otherwise end at the first zero of the unfilled
  // displacement.
  EXPECT_EQ(to_string(text->data), std::string("\x48\x8D\x0D\0\0\0\0\xE8\0\0\0\0\xC3", 13));
  ASSERT_EQ(text->relocations.count, 2u);
  EXPECT_EQ(vector_get<coff_relocation>(&text->relocations, 0)->type, COFF_REL_AMD64_REL32);
  // The call opcode sits at offset 7, right after the 7-byte lea, so its displacement starts at 8.
  EXPECT_EQ(vector_get<coff_relocation>(&text->relocations, 1)->virtual_address, 8u);
  ASSERT_EQ(data->relocations.count, 1u);
  EXPECT_EQ(vector_get<coff_relocation>(&data->relocations, 0)->type, COFF_REL_AMD64_ADDR64);

  bool found_entry = false, found_import = false;
  for (u64 i = 0; i < obj.symbols.count; ++i) {
    const coff_symbol* s = coff_object_symbol(&obj, i);
    string_view name = coff_symbol_name(s);
    if (sv_equal(name, sv("entry_point_function"))) {
      found_entry = true;
      EXPECT_EQ(s->storage_class, COFF_SYM_CLASS_EXTERNAL);
      // Section numbers count from 1, so a positive one means the symbol is defined in this
      // object; the imported routine below has 0, which means undefined.
      EXPECT_GT(s->section_number, 0);
    }
    if (sv_equal(name, sv("imported_routine"))) {
      found_import = true;
      EXPECT_EQ(s->section_number, 0);
    }
  }
  EXPECT_TRUE(found_entry);
  EXPECT_TRUE(found_import);
  coff_object_dispose(&obj);
}

TEST(CoffReader, ReadsExtendedRelocationCount) {
  if (test::find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  std::string path = test::scratch_dir() + "/many.obj";
  std::string source = ".data\n";
  // 70000 relocations do not fit the 16-bit count field, whose largest value is 65535, so the
  // assembler has to use the extended form.
  for (int i = 0; i < 70000; ++i) source += ".quad target\n";
  std::string error;
  ASSERT_TRUE(test::llvm_mc_assemble(source, path, &error)) << error;
  comp_status st;
  coff_reader reader{nullptr};
  coff_object obj;
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_reader_read_object(&st, &reader, &p, &obj)))) << st.message.data;
  const coff_section* data = nullptr;
  for (u64 i = 0; i < obj.sections.count; ++i) {
    if (std::strncmp(reinterpret_cast<const char*>(coff_object_section(&obj, i)->header.name), ".data", 8) == 0) {
      data = coff_object_section(&obj, i);
    }
  }
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->relocations.count, 70000u);
  // The extra first record stores the total, 70001, in its address field. Reading 0 here shows
  // that the record was not passed on as a relocation.
  EXPECT_EQ(vector_get<coff_relocation>(&data->relocations, 0)->virtual_address, 0u);
  EXPECT_EQ(vector_get<coff_relocation>(&data->relocations, 69999)->virtual_address, 69999u * 8);
  EXPECT_EQ(vector_get<coff_relocation>(&data->relocations, 69999)->type, COFF_REL_AMD64_ADDR64);
  coff_object_dispose(&obj);
}

// Overwrites four bytes in place, lowest byte first as COFF stores them: 0xFFFFFFF0 becomes F0 FF
// FF FF. The string keeps its length, so at + 3 must lie inside it.
void put32(std::string* s, u64 at, u32 v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * i));
}
void put16(std::string* s, u64 at, u16 v) {
  (*s)[at] = static_cast<char>(v);
  (*s)[at + 1] = static_cast<char>(v >> 8);
}

TEST(CoffReader, MalformedFilesFailCleanly) {
  coff_object sample;
  build_sample(&sample);
  const std::string good = written_bytes(&sample);
  coff_object_dispose(&sample);
  // The file header keeps the symbol table's offset at byte 8 and the number of symbol records at
  // byte 12.
  const u32 symtab = rd32(reinterpret_cast<const u8*>(good.data()) + 8);
  const u32 nsyms = rd32(reinterpret_cast<const u8*>(good.data()) + 12);
  // Symbol records take 18 bytes and the string table follows them directly. The ull suffix makes
  // the product 64 bits wide.
  const u64 strtab = symtab + 18ull * nsyms;
  // Section 0 (.text) header at 20, section 2 (.data) at 100.
  struct row {
    const char* what;
    std::string bytes;
    // The exact text the reader must report. It shows which check rejected the bytes, as the code
    // is 5 for all rows.
    const char* message;
  };
  std::vector<row> rows;
  // The file header is 20 bytes long, so this is one byte short.
  rows.push_back({"19 bytes", good.substr(0, 19), "truncated coff header"});
  {
    std::string b = good;
    put16(&b, 16, 240);
    rows.push_back({"optional header", b, "object file has optional header"});
  }
  {
    std::string b = good;
    // 65535 section headers of 40 bytes would need 2621400 bytes, far more than the sample has.
    put16(&b, 2, 0xFFFF);
    rows.push_back({"too many sections", b, "truncated coff sections"});
  }
  {
    std::string b = good;
    // With 32-bit arithmetic the end of the data could wrap round to a small offset and pass a
    // bounds check, so the row needs the sum to be done in a wider type.
    put32(&b, 20 + 20, 0xFFFFFFF0u);  // PointerToRawData: the sum passes 32 bits
    rows.push_back({"data pointer wraps", b, "coff section data truncated"});
  }
  {
    std::string b = good;
    // The data starts after the headers, so a size equal to the whole file must run past its end.
    put32(&b, 20 + 16, static_cast<u32>(good.size()));  // SizeOfRawData
    rows.push_back({"data past end", b, "coff section data truncated"});
  }
  {
    std::string b = good;
    // Without the overflow flag 0xFFFF is a plain count, and 65535 records of 10 bytes need 655350
    // bytes.
    put16(&b, 100 + 32, 0xFFFF);  // NumberOfRelocations of .data
    rows.push_back({"relocations past end", b, "truncated coff relocations"});
  }
  {
    std::string b = good;
    // At 18 bytes a record this comes to 38654705646 bytes, which no longer fits in 32 bits, so
    // the size check needs 64-bit arithmetic too.
    put32(&b, 12, 0x7FFFFFFF);
    rows.push_back({"symbols past end", b, "truncated coff symbols"});
  }
  {
    // The symbol records are still whole, so the failure shows up only when a long name has to be
    // looked up.
    std::string b = good.substr(0, strtab + 2);  // no room for the size field
    rows.push_back({"no string table", b, "invalid long symbol name"});
  }
  {
    std::string b = good;
    put32(&b, strtab, 0x7FFFFFFF);  // table running past the end
    rows.push_back({"string table past end", b, "invalid long symbol name"});
  }
  {
    std::string b = good;
    // The auxiliary count is the last byte, at 17, of the 18-byte record. No record follows the
    // last symbol, so even a count of 1 is too many.
    b[symtab + 18 * (nsyms - 1) + 17] = 1;  // last symbol claims an aux record
    rows.push_back({"aux past table", b, "coff symbol aux count exceeds table"});
  }
  {
    std::string b = good;
    // Symbol 2 ("message_text") is a long name; point it into the size field.
    put32(&b, symtab + 18 * 2 + 4, 2);
    rows.push_back({"name offset in size field", b, "invalid long symbol name"});
  }
  for (const row& r : rows) {
    // Left uninitialised on purpose of the check below: the reader itself has to set the section
    // list to null when it fails.
    coff_object obj;
    comp_status st = read_bytes(r.bytes, &obj);
    EXPECT_EQ(st.code, 5u) << r.what;
    EXPECT_TRUE(sv_equal(st.message, sv(r.message))) << r.what << ": " << std::string(st.message.data, st.message.length);
    EXPECT_EQ(obj.sections.data, nullptr) << r.what;  // nothing left to release
  }
}

TEST(CoffReader, AuxiliaryRecordsAreSkipped) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  coff_symbol with_aux{};
  std::memcpy(with_aux.short_name, ".file", 5);
  with_aux.section_number = COFF_SYM_DEBUG;
  with_aux.storage_class = COFF_SYM_CLASS_FILE;
  // Must equal the number of raw records added right after this symbol, since the reader skips
  // that many.
  with_aux.aux_count = 2;
  coff_object_add_symbol(&obj, &with_aux);
  coff_symbol aux{};  // two raw records standing for the auxiliary data
  coff_object_add_symbol(&obj, &aux);
  coff_object_add_symbol(&obj, &aux);
  add_symbol(&obj, "after", 0, 1, 0, COFF_SYM_CLASS_EXTERNAL);
  std::string bytes = written_bytes(&obj);
  coff_object_dispose(&obj);
  coff_object copy;
  ASSERT_TRUE(comp_status_is_ok(&(st = read_bytes(bytes, &copy))));
  // Four records were written, but the two auxiliary ones are gone, so "after" moves from index 3
  // to index 1. The first symbol still reports the count of 2 it had in the file.
  ASSERT_EQ(copy.symbols.count, 2u);
  EXPECT_EQ(coff_object_symbol(&copy, 0)->aux_count, 2);
  EXPECT_TRUE(sv_equal(coff_symbol_name(coff_object_symbol(&copy, 1)), sv("after")));
  coff_object_dispose(&copy);
}

// Every prefix and many single-byte corruptions of a valid object either
// read or fail with a status; the sanitizer run catches any over-read.
TEST(CoffReader, TruncationsAndCorruptionsNeverOverRead) {
  coff_object sample;
  build_sample(&sample);
  const std::string good = written_bytes(&sample);
  coff_object_dispose(&sample);
  for (u64 n = 0; n <= good.size(); ++n) {
    // A separate buffer for each length puts the end of the input at the end of the allocation,
    // where the sanitizer can see a read one byte too far. The loop includes n = 0 and the
    // complete file.
    std::vector<char> exact(good.begin(), good.begin() + static_cast<long>(n));  // no slack after the end
    coff_object obj;
    comp_status st;
    coff_reader reader{nullptr};
    st = coff_reader_read_object_from_bytes(&st, &reader, reinterpret_cast<const u8*>(exact.data()), n, &obj);
    if (comp_status_is_ok(&st)) coff_object_dispose(&obj);
    else EXPECT_EQ(obj.sections.data, nullptr);
  }
  // The fixed seed makes the same 3000 corruptions come up on each run, so a failure can be
  // reproduced. Unsigned arithmetic wraps at 32 bits, which the generator relies on.
  u32 seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string b = good;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so they are shifted out
      // before the position is taken.
      u64 at = (seed >> 8) % b.size();
      seed = seed * 1103515245u + 12345u;
      b[at] = static_cast<char>(seed >> 16);
    }
    coff_object obj;
    comp_status st = read_bytes(b, &obj);
    // Either outcome is accepted, as a changed byte may sit in plain section data. Only a
    // successful read leaves something to dispose.
    if (comp_status_is_ok(&st)) coff_object_dispose(&obj);
  }
}

TEST(CoffReader, BadArgumentsAndMissingFile) {
  comp_status st;
  coff_reader reader;
  EXPECT_EQ(coff_reader_init(&st, nullptr, nullptr).code, 2u);
  ASSERT_OK(coff_reader_init(&st, &reader, nullptr));
  coff_object obj;
  string_view none{nullptr, 0};
  EXPECT_EQ(coff_reader_read_object(&st, &reader, &none, &obj).code, 2u);
  std::string missing = test::scratch_dir() + "/absent.obj";
  string_view p = sv(missing.c_str());
  // A well-formed path to a file that does not exist gives 4, distinct from the argument error 2
  // above.
  EXPECT_EQ(coff_reader_read_object(&st, &reader, &p, &obj).code, 4u);
}

}  // namespace
}  // namespace korvex
