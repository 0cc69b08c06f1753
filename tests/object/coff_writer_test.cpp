// COFF writer: exact layout, and acceptance by llvm-readobj, llvm-objdump,
// lld-link and wine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/coff_reader.h"
#include "object/coff_writer.h"
#include "object/sample_objects.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Builds objects in memory, writes them out and checks the result at several depths. Some tests
// compare fields at fixed offsets, others read the bytes back with the project's own reader, and
// others hand the file to LLVM tools or link it and run it under wine. Tests that depend wholly on
// outside tools skip themselves when these are missing. The relocation count gets the closest
// attention, because its 16-bit field needs another form from 65535 upwards.
TEST(CoffWriter, LayoutOfOneSectionObject) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  // A call opcode with an empty 4-byte displacement. The explicit length keeps the zeros, which
  // would otherwise end the string.
  add_bytes(&obj, 0, std::string("\xE8\0\0\0\0", 5));
  // Symbols name their section counting from 1, with 0 for undefined as in the next line, while
  // add_bytes and coff_object_add_relocation take an index counting from 0.
  add_symbol(&obj, "main", 0, 1, COFF_SYM_TYPE_FUNCTION, COFF_SYM_CLASS_EXTERNAL);
  add_symbol(&obj, "a_long_callee", 0, 0, COFF_SYM_TYPE_FUNCTION, COFF_SYM_CLASS_EXTERNAL);
  // Offset 1 is the displacement just after the opcode, and symbol 1 is a_long_callee, the second
  // one added.
  coff_relocation r{1, 1, COFF_REL_AMD64_REL32};
  ASSERT_OK(coff_object_add_relocation(&st, &obj, 0, &r));

  coff_writer w;
  ASSERT_OK(coff_writer_init(&st, &w, nullptr));
  byte_buffer out{};
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_write_object_to_buffer(&st, &w, &obj, &out))));
  const u8* f = out.data;
  EXPECT_EQ(rd16(f + 0), 0x8664);
  EXPECT_EQ(rd16(f + 2), 1);
  EXPECT_EQ(rd32(f + 4), 0u);
  // The file header takes 20 bytes and the section header 40, so data starts at 60. Its 5 bytes
  // end at 65 and are padded to 68, and one 10-byte relocation ends at 78, padded to 80.
  EXPECT_EQ(rd32(f + 8), 80u);   // symbol table
  EXPECT_EQ(rd32(f + 12), 2u);
  EXPECT_EQ(rd16(f + 16), 0);
  const u8* h = f + 20;
  EXPECT_EQ(std::memcmp(h, ".text\0\0\0", 8), 0);
  EXPECT_EQ(rd32(h + 16), 5u);   // SizeOfRawData
  EXPECT_EQ(rd32(h + 20), 60u);  // PointerToRawData
  EXPECT_EQ(rd32(h + 24), 68u);  // PointerToRelocations
  EXPECT_EQ(rd16(h + 32), 1);
  EXPECT_EQ(rd32(h + 36), 0x60000020u);
  // These three bytes fill the gap between the end of the data and the relocations, and they must
  // be zero.
  EXPECT_EQ(std::memcmp(f + 65, "\0\0\0", 3), 0);
  EXPECT_EQ(rd32(f + 68), 1u);
  EXPECT_EQ(rd32(f + 72), 1u);
  EXPECT_EQ(rd16(f + 76), 4);
  EXPECT_EQ(rd16(f + 78), 0);  // padding after an odd relocation count
  EXPECT_EQ(std::memcmp(f + 80, "main\0\0\0\0", 8), 0);
  // The second symbol record starts at 98, which is 80 + 18.
  EXPECT_EQ(rd32(f + 98), 0u);  // long name: zeros then the offset
  EXPECT_EQ(rd32(f + 102), 4u);
  // The string table begins at 80 + 2 * 18 = 116. Its size is 4 for the field itself, 13 for the
  // name and 1 for the terminator, so the file ends at 134.
  EXPECT_EQ(rd32(f + 116), 18u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f + 120)), "a_long_callee");
  EXPECT_EQ(out.size, 134u);

  // Writing again gives the same bytes: the object is only read.
  byte_buffer again{};
  ASSERT_OK(coff_writer_write_object_to_buffer(&st, &w, &obj, &again));
  EXPECT_EQ(to_string(out), to_string(again));
  byte_buffer_dispose(&again);
  byte_buffer_dispose(&out);
  coff_writer_dispose(&w);
  coff_object_dispose(&obj);
}

TEST(CoffWriter, EmptyObjectAndEmptySections) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  byte_buffer out{};
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_build_object_bytes(&st, nullptr, &obj, &out))));
  // A 20-byte file header and the 4-byte size field of an empty string table, which is written
  // even when there are no symbols.
  ASSERT_EQ(out.size, 24u);
  // With no symbols the table offset is 0 instead of pointing at the string table.
  EXPECT_EQ(rd32(out.data + 8), 0u);
  EXPECT_EQ(rd32(out.data + 20), 4u);
  // Released here because the same buffer receives the next build.
  byte_buffer_dispose(&out);

  coff_object_add_section(&obj, ".bss", COFF_SECTION_BSS);
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_build_object_bytes(&st, nullptr, &obj, &out))));
  EXPECT_EQ(rd32(out.data + 20 + 20), 0u);  // no data: no pointer
  EXPECT_EQ(rd32(out.data + 20 + 24), 0u);  // no relocations: no pointer
  EXPECT_EQ(out.size, 20u + 40u + 4u);
  byte_buffer_dispose(&out);

  EXPECT_EQ(coff_writer_build_object_bytes(&st, nullptr, nullptr, &out).code, 2u);
  EXPECT_EQ(coff_writer_init(&st, nullptr, nullptr).code, 2u);
  string_view no_path{nullptr, 0};
  EXPECT_EQ(coff_writer_write_object(&st, nullptr, &obj, &no_path).code, 2u);
  coff_object_dispose(&obj);
}

TEST(CoffWriter, RefusesRelocationToMissingSymbol) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  add_bytes(&obj, 0, std::string(8, '\0'));
  add_symbol(&obj, "only", 0, 1, 0, COFF_SYM_CLASS_EXTERNAL);
  // The object has one symbol, index 0, so index 1 is the first that does not exist.
  coff_relocation r{0, 1, COFF_REL_AMD64_ADDR64};
  // Adding the relocation succeeds even though its symbol is missing; the index is checked only
  // when the object is written.
  ASSERT_OK(coff_object_add_relocation(&st, &obj, 0, &r));
  byte_buffer out{};
  st = coff_writer_build_object_bytes(&st, nullptr, &obj, &out);
  EXPECT_EQ(st.code, 9u);
  EXPECT_EQ(out.data, nullptr);  // nothing half-written is handed back
  coff_object_dispose(&obj);
}

// A section with more relocations than the 16-bit count holds: the count
// reads 0xFFFF, the section is flagged, and a leading record carries the
// real count (itself included). Our reader and llvm-readobj get them all.
TEST(CoffWriter, MoreThan65535RelocationsUseTheOverflowRecord) {
  const u32 n = 70000;
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".data", 0xC0000040);
  // Eight bytes for each relocation, 560000 in all, so that the addresses set below fall inside
  // the section.
  add_bytes(&obj, 0, std::string(8ull * n, '\0'));
  add_symbol(&obj, "target", 0, 1, 0, COFF_SYM_CLASS_EXTERNAL);
  for (u32 i = 0; i < n; ++i) {
    coff_relocation r{8 * i, 0, COFF_REL_AMD64_ADDR64};
    ASSERT_TRUE(comp_status_is_ok(&(st = coff_object_add_relocation(&st, &obj, 0, &r))));
  }
  byte_buffer out{};
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_build_object_bytes(&st, nullptr, &obj, &out))));
  const u8* header = out.data + 20;  // the one section header
  u32 characteristics, reloc_pointer, lead;
  u16 count;
  std::memcpy(&reloc_pointer, header + 24, 4);
  std::memcpy(&count, header + 32, 2);
  std::memcpy(&characteristics, header + 36, 4);
  // The first 4 bytes of a relocation record are its address field, and the leading record uses
  // that field for the total.
  std::memcpy(&lead, out.data + reloc_pointer, 4);
  EXPECT_EQ(count, 0xFFFFu);
  // The flag is added to the characteristics in the file, and the bits given by the caller must
  // survive.
  EXPECT_EQ(characteristics, 0xC0000040u | COFF_SCN_LNK_NRELOC_OVFL);
  EXPECT_EQ(lead, n + 1);

  coff_reader reader;
  coff_object back;
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_reader_init(&st, &reader, nullptr))));
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_reader_read_object_from_bytes(&st, &reader, out.data, out.size, &back))));
  const coff_section* section = vector_get<coff_section>(&back.sections, 0);
  // The leading record counts itself, giving 70001, but the reader returns only the 70000 real
  // relocations.
  ASSERT_EQ(section->relocations.count, n);
  EXPECT_EQ(vector_get<coff_relocation>(&section->relocations, n - 1)->virtual_address, 8 * (n - 1));
  coff_object_dispose(&back);
  coff_reader_dispose(&reader);

  // Only this last part needs the tool, so the checks above still run where it is missing.
  if (!test::find_tool("llvm-readobj").empty()) {
    std::string path = test::scratch_dir() + "/many.obj";
    string_view p = sv(path.c_str());
    ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_write_object(&st, nullptr, &obj, &p))));
    auto r = test::run_command({"llvm-readobj", "--relocations", path});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    u64 listed = 0;
    for (u64 at = r.out.find("IMAGE_REL_AMD64_ADDR64"); at != std::string::npos;
         at = r.out.find("IMAGE_REL_AMD64_ADDR64", at + 1))
      ++listed;
    EXPECT_EQ(listed, n);
  }
  byte_buffer_dispose(&out);
  coff_object_dispose(&obj);
}

TEST(CoffWriter, UnwritablePathIsAFileError) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  std::string dir = test::scratch_dir();
  // Two levels of the path do not exist, so the error also shows that the writer does not create
  // directories.
  std::string path = dir + "/missing/deeper/x.obj";
  string_view p = sv(path.c_str());
  st = coff_writer_write_object(&st, nullptr, &obj, &p);
  EXPECT_EQ(st.code, 4u);
  coff_object_dispose(&obj);
}

TEST(CoffWriter, LlvmToolsReadTheObject) {
  if (test::find_tool("llvm-readobj").empty()) GTEST_SKIP() << "llvm-readobj missing";
  coff_object obj;
  build_sample(&obj);
  std::string path = test::scratch_dir() + "/sample.obj";
  comp_status st;
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_write_object(&st, nullptr, &obj, &p))));
  // The object can go as soon as the file is written, since the tools work only from the path.
  coff_object_dispose(&obj);

  auto r = test::run_command({"llvm-readobj", "--file-headers", "--sections", "--symbols", "--relocations", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Pieces of the tool's output that must appear somewhere, in no set order. The .debug_abbrev
  // entry covers both sides of a long section name: the header holds only "/4", and the tool finds
  // the full name through the string table.
  const char* expected[] = {
      "Machine: IMAGE_FILE_MACHINE_AMD64",
      "SectionCount: 4",
      "SymbolCount: 5",
      "Name: .text (2E 74 65 78 74 00 00 00)",
      "Name: .debug_abbrev (2F 34 00 00 00 00 00 00)",
      "IMAGE_SCN_CNT_CODE (0x20)",
      "IMAGE_SCN_MEM_EXECUTE (0x20000000)",
      "IMAGE_SCN_MEM_WRITE (0x80000000)",
      "IMAGE_SCN_MEM_DISCARDABLE (0x2000000)",
      "0x3 IMAGE_REL_AMD64_REL32 message_text",
      "0x8 IMAGE_REL_AMD64_REL32 external_function",
      "0x0 IMAGE_REL_AMD64_ADDR64 main",
      "0x8 IMAGE_REL_AMD64_ADDR32 message_text",
      "0xC IMAGE_REL_AMD64_ADDR32NB main",
      "0x0 IMAGE_REL_AMD64_SECREL .text",
      "0x0 IMAGE_REL_AMD64_SECTION .text",
      "Name: external_function",
      "Section: IMAGE_SYM_UNDEFINED (0)",
      "StorageClass: Static (0x3)",
      "ComplexType: Function (0x2)",
  };
  // A missing piece does not stop the loop, so one run reports all of them.
  for (const char* line : expected) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  auto d = test::run_command({"llvm-objdump", "-d", "-r", path});
  ASSERT_EQ(d.exit_code, 0) << d.err;
  // The disassembly ties things together: relocations have to sit on the right instructions and
  // the main symbol at the start of the code.
  for (const char* text : {"<main>:", "leaq", "IMAGE_REL_AMD64_REL32\tmessage_text", "callq", "movl\t$42, %eax", "retq"}) {
    EXPECT_NE(d.out.find(text), std::string::npos) << text << "\n" << d.out;
  }
}

TEST(CoffWriter, LldLinksAnObjectThatRunsUnderWine) {
  if (test::find_tool("lld-link").empty() || test::wine_binary().empty()) GTEST_SKIP() << "lld-link or wine missing";
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  coff_object_add_section(&obj, ".data", COFF_SECTION_DATA);
  // main: mov eax, [rip+answer]; ret   with answer = 42 in .data
  add_bytes(&obj, 0, std::string("\x8B\x05\0\0\0\0\xC3", 7));
  // The value 42 as a 4-byte integer, lowest byte first.
  add_bytes(&obj, 1, std::string("\x2A\0\0\0", 4));
  add_symbol(&obj, "main", 0, 1, COFF_SYM_TYPE_FUNCTION, COFF_SYM_CLASS_EXTERNAL);
  // The returned index is what the relocation needs. Section number 2 is .data, counted from 1.
  i32 answer = add_symbol(&obj, "the_answer_value", 0, 2, 0, COFF_SYM_CLASS_STATIC);
  // The displacement follows the two opcode bytes. REL32 is measured from the end of its 4-byte
  // field, offset 6, which is also where the next instruction starts, so the stored zeros need no
  // correction.
  coff_relocation r{2, static_cast<u32>(answer), COFF_REL_AMD64_REL32};
  ASSERT_OK(coff_object_add_relocation(&st, &obj, 0, &r));
  std::string dir = test::scratch_dir();
  std::string path = dir + "/answer.obj";
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_write_object(&st, nullptr, &obj, &p))));
  coff_object_dispose(&obj);

  std::string exe = dir + "/answer.exe";
  // main is the entry point itself, with no runtime start-up code before it, so the value it
  // returns in eax becomes the exit code.
  auto link = test::run_command({"lld-link", "/nologo", "/entry:main", "/subsystem:console", "/out:" + exe, path});
  ASSERT_EQ(link.exit_code, 0) << link.out << link.err;
  auto run = test::run_wine(exe);
  // The program gets 42 only by loading it from .data, so the exit code proves that the relocation
  // was resolved correctly.
  EXPECT_EQ(run.exit_code, 42) << run.err;
}

// An object whose .data holds `count` 8-byte addresses of main, one
// relocation each; main returns 42.
void build_many_relocations(coff_object* obj, u32 count) {
  comp_status st;
  // A fatal assertion leaves only this helper, not the test that called it.
  ASSERT_OK(coff_object_init(&st, obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(obj, ".text", COFF_SECTION_TEXT);
  coff_object_add_section(obj, ".data", COFF_SECTION_DATA);
  // The bytes are mov eax, 42 and ret. The code never touches .data, so the number of relocations
  // there does not change what main returns.
  add_bytes(obj, 0, std::string("\xB8\x2A\0\0\0\xC3", 6));
  add_bytes(obj, 1, std::string(static_cast<size_t>(count) * 8, '\0'));
  i32 main = add_symbol(obj, "main", 0, 1, COFF_SYM_TYPE_FUNCTION, COFF_SYM_CLASS_EXTERNAL);
  for (u32 i = 0; i < count; ++i) {
    coff_relocation r{i * 8, static_cast<u32>(main), COFF_REL_AMD64_ADDR64};
    // Index 1 is .data, counted from 0 in this call.
    ASSERT_OK(coff_object_add_relocation(&st, obj, 1, &r));
  }
}

// From 65535 relocations on, a section carries the overflow flag, the count
// field reads 0xFFFF and an extra first record holds the real count, itself
// included; below that the count is plain. The reader gives back the same
// relocations either way.
TEST(CoffWriter, ExtendedRelocationCount) {
  struct {
    u32 count;
    // True from 65535 on, although that number still fits in 16 bits: 0xFFFF is the marker for the
    // extended form, so 65534 is the largest plain count.
    bool extended;
  } cases[] = {{65534, false}, {65535, true}, {70000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    coff_object obj;
    build_many_relocations(&obj, c.count);
    byte_buffer out{};
    comp_status st;
    ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_build_object_bytes(&st, nullptr, &obj, &out))));
    // The second section header: 20 bytes of file header and the 40 bytes for .text come first.
    const u8* data_header = out.data + 20 + 40;
    const u32 flags = rd32(data_header + 36);
    const u8* records = out.data + rd32(data_header + 24);
    EXPECT_EQ(rd16(data_header + 32), c.extended ? 0xFFFF : c.count);
    EXPECT_EQ((flags & COFF_SCN_LNK_NRELOC_OVFL) != 0, c.extended);
    // Apart from the overflow flag, the characteristics must be those the section was created
    // with.
    EXPECT_EQ(flags & ~COFF_SCN_LNK_NRELOC_OVFL, COFF_SECTION_DATA);
    if (c.extended) {
      EXPECT_EQ(rd32(records), c.count + 1);
      // Steps over the 10-byte leading record, so that the check after this block finds the first
      // real relocation at the same place in both forms.
      records += 10;
    }
    EXPECT_EQ(rd32(records + 10), 8u);  // the second real record
    // The symbol table follows the records.
    EXPECT_EQ(rd32(out.data + 8), rd32(data_header + 24) + ((c.count + c.extended) * 10 + 3) / 4 * 4);

    coff_reader reader;
    ASSERT_OK(coff_reader_init(&st, &reader, nullptr));
    coff_object back;
    ASSERT_TRUE(comp_status_is_ok(&(st = coff_reader_read_object_from_bytes(&st, &reader, out.data, out.size, &back))));
    const coff_section* section = coff_object_section(&back, 1);
    // The count must be the original one in all three cases, without the leading record.
    ASSERT_EQ(section->relocations.count, c.count);
    EXPECT_EQ(vector_get<coff_relocation>(&section->relocations, c.count - 1)->virtual_address, (c.count - 1) * 8);
    coff_object_dispose(&back);
    coff_reader_dispose(&reader);
    byte_buffer_dispose(&out);
    coff_object_dispose(&obj);
  }
}

TEST(CoffWriter, LlvmToolsReadAndLinkExtendedRelocationCount) {
  if (test::find_tool("llvm-readobj").empty() || test::find_tool("lld-link").empty() || test::wine_binary().empty())
    GTEST_SKIP() << "llvm-readobj, lld-link or wine missing";
  coff_object obj;
  build_many_relocations(&obj, 70000);
  std::string dir = test::scratch_dir();
  std::string path = dir + "/many.obj";
  comp_status st;
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_writer_write_object(&st, nullptr, &obj, &p))));
  coff_object_dispose(&obj);

  auto r = test::run_command({"llvm-readobj", "--sections", "--relocations", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("IMAGE_SCN_LNK_NRELOC_OVFL"), std::string::npos);
  // The header field reads 0xFFFF; the reader takes the real count from the
  // first record and lists every relocation, and only those.
  EXPECT_NE(r.out.find("RelocationCount: 65535"), std::string::npos) << r.out.substr(0, 2000);
  u64 listed = 0;
  // Searching for the symbol name as well counts only relocations against main. Moving on by one
  // after a match keeps find from returning the same place again.
  for (size_t at = 0; (at = r.out.find("IMAGE_REL_AMD64_ADDR64 main", at)) != std::string::npos; ++at) ++listed;
  EXPECT_EQ(listed, 70000u);
  // Relocation 69999 lies at 69999 * 8 = 559992, which is 0x88B78.
  EXPECT_NE(r.out.find("0x88B78 IMAGE_REL_AMD64_ADDR64 main"), std::string::npos);  // the last one

  std::string exe = dir + "/many.exe";
  auto link = test::run_command({"lld-link", "/nologo", "/entry:main", "/subsystem:console", "/out:" + exe, path});
  ASSERT_EQ(link.exit_code, 0) << link.out << link.err;
  // Shows that the linker accepts the extended form and that the resulting image still loads and
  // runs.
  EXPECT_EQ(test::run_wine(exe).exit_code, 42);
}

}  // namespace
}  // namespace korvex
