// The COFF object of an assembled program: sections, symbols, relocations and
// addends, read back by llvm-readobj, linked by lld-link and run under wine.
#include <gtest/gtest.h>

#include <algorithm>

#include "assembler/asm_fixture.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// Builds the object of a source straight through the object builder.
struct built_object {
  // The fixture holds the program and the a that the builder is given. It is declared first, so it
  // is destroyed last, and the destructor body disposes of the object before that.
  asm_fixture fixture;
  coff_object object{};
  comp_status status{};
  // True only once the object has been built; it decides whether the destructor has anything to
  // dispose of.
  bool made = false;

  // Parsing and building share one status, so a test reads the first failure from it whichever
  // stage it came from. A failed parse returns before a builder exists. After that the builder is
  // disposed of whether or not the build worked, and the object is read later without it.
  explicit built_object(const std::string& text) : fixture(text) {
    status = fixture.parse();
    if (!comp_status_is_ok(&status)) return;
    object_builder builder;
    EXPECT_OK(object_builder_init(&status, &builder, &fixture.a));
    status = object_builder_build_coff(&status, &builder, &fixture.program, nullptr, &object);
    object_builder_dispose(&builder);
    made = comp_status_is_ok(&status);
  }
  ~built_object() {
    if (made) coff_object_dispose(&object);
  }
  std::string message() const { return std::string(status.message.data, status.message.length); }
  u64 section_count() const { return object.sections.count; }
  // i counts from 0, while a symbol's section_number counts from 1: section(0) is the one symbols
  // call 1.
  coff_section* section(u64 i) { return coff_object_section(&object, i); }
  std::string section_name(u64 i) {
    const char* n = reinterpret_cast<const char*>(section(i)->header.name);
    // A COFF header name fills a field of 8 bytes and has no terminator when it uses all of them,
    // so the length is bounded here.
    return std::string(n, strnlen(n, 8));
  }
  std::vector<u8> data(u64 i) { return std::vector<u8>(section(i)->data.data, section(i)->data.data + section(i)->data.size); }
  // "name value section class" per symbol, in table order.
  std::vector<std::string> symbols() {
    // Section number 0 marks a symbol defined elsewhere. Class 2 is external and 3 static, so
    // "helper 0 0 2" reads as an undefined external at value 0.
    std::vector<std::string> out;
    for (u64 i = 0; i < object.symbols.count; ++i) {
      coff_symbol* s = coff_object_symbol(&object, i);
      string_view n = coff_symbol_name(s);
      out.push_back(std::string(n.data, n.length) + " " + std::to_string(s->value) + " " +
                    std::to_string(s->section_number) + " " + std::to_string(s->storage_class));
    }
    return out;
  }
  // "offset type symbol" per relocation of section i.
  std::vector<std::string> relocations(u64 i) {
    // The types seen here are 1 for a 64-bit address (ADDR64) and 4 for a 32-bit distance (REL32).
    // The offset is that of the field to patch, not of the instruction.
    std::vector<std::string> out;
    for (u64 r = 0; r < section(i)->relocations.count; ++r) {
      const coff_relocation* rel = vector_get<coff_relocation>(&section(i)->relocations, r);
      string_view n = coff_symbol_name(coff_object_symbol(&object, rel->symbol_index));
      out.push_back(std::to_string(rel->virtual_address) + " " + std::to_string(rel->type) + " " +
                    std::string(n.data, n.length));
    }
    return out;
  }
};

using strings = std::vector<std::string>;

TEST(ObjectBuilder, DefaultTextSectionAndSymbols) {
  // Code without any section directive lands in .text. The call takes bytes 0 to 4 with its field
  // at 1, the lea bytes 5 to 11 with its field at 8, and ret is byte 12, which puts local at 13. A
  // .global after the label still makes main external.
  built_object b("main:\n  call helper\n  lea rax, [rip + main + 8]\n  ret\nlocal: nop\n.global main\n");
  ASSERT_TRUE(b.made) << b.message();
  EXPECT_EQ(b.object.machine, 0x8664u);
  ASSERT_EQ(b.section_count(), 1u);
  EXPECT_EQ(b.section_name(0), ".text");
  EXPECT_EQ(b.section(0)->header.characteristics, 0x60000020u);
  EXPECT_EQ(b.symbols(), (strings{".text 0 1 3", "main 0 1 2", "helper 0 0 2", "local 13 1 3"}));
  EXPECT_EQ(b.relocations(0), (strings{"1 4 helper", "8 4 main"}));
  // The addend of "main + 8" stays in the relocated bytes.
  EXPECT_EQ(hex_bytes(b.data(0)), "E8 00 00 00 00 48 8D 05 08 00 00 00 C3 90");
}

TEST(ObjectBuilder, SectionsAreCreatedWhenUsed) {
  // Naming a section does not create it; the first content does.
  built_object only_directive(".section .rdata\n");
  ASSERT_TRUE(only_directive.made);
  EXPECT_EQ(only_directive.section_count(), 0u);

  // Section names are compared exactly, so .text, text and .TEXT are three sections, though all
  // three get code flags. Returning to .data appends to the existing section. An .align with no
  // value is enough to create .custom.
  built_object b(
      ".data\nv: .dd 1\n.text\nnop\n.section text\nret\n.section .TEXT\nint3\n.section .data\n.dw 2\n"
      ".section \".rdata\"\nk: .dq v\n.section .bss\n.byte 0\n.section .custom\n.align\n");
  ASSERT_TRUE(b.made) << b.message();
  const std::pair<const char*, u32> expected[] = {{".data", 0xC0000040}, {".text", 0x60000020}, {"text", 0x60000020},
                                                  {".TEXT", 0x60000020}, {".rdata", 0x40000040}, {".bss", 0xC0000080},
                                                  {".custom", 0xC0000040}};
  ASSERT_EQ(b.section_count(), 7u);
  for (u64 i = 0; i < 7; ++i) {
    EXPECT_EQ(b.section_name(i), expected[i].first);
    EXPECT_EQ(b.section(i)->header.characteristics, expected[i].second) << i;
  }
  EXPECT_EQ(hex_bytes(b.data(0)), "01 00 00 00 02 00");  // .data continued at its end
  EXPECT_EQ(b.relocations(4), (strings{"0 1 v"}));
}

TEST(ObjectBuilder, LabelBeforeSectionSwitchStaysInPreviousSection) {
  // The label stands on the same line as the switch but takes its place before it: end is offset 1
  // of section 1, not offset 0 of .data.
  built_object b("nop\nend: .data\n.byte 1\n");
  ASSERT_TRUE(b.made) << b.message();
  EXPECT_EQ(b.symbols(), (strings{".text 0 1 3", ".data 0 2 3", "end 1 1 3"}));
}

TEST(ObjectBuilder, DataRelocationsAndAlignment) {
  // The byte at 0 is padded to 8, so tab sits at 8 and the three .dq fields at 8, 16 and 24. They
  // hold zeros because the addresses come from the relocations. An .extern after the definition of
  // f keeps its place and makes it external, whereas g stays static.
  built_object b(".data\n.byte 7\n.align 8\ntab: .dq tab, f\n.dq g\n.text\nf: ret\n.align 4\ng: ret\n.extern f\n");
  ASSERT_TRUE(b.made) << b.message();
  EXPECT_EQ(hex_bytes(b.data(0)),
            "07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(b.relocations(0), (strings{"8 1 tab", "16 1 f", "24 1 g"}));
  EXPECT_EQ(hex_bytes(b.data(1)), "C3 90 90 90 C3");  // code padding is NOP
  EXPECT_EQ(b.symbols(), (strings{".data 0 1 3", ".text 0 2 3", "tab 8 1 3", "f 0 2 2", "g 4 2 3"}));
}

// A section takes the flags of the directive that first names it, as GNU
// as reads them; without flags its name decides. ".text" too, when the
// program names it with flags before putting anything in it.
TEST(ObjectBuilder, SectionFlagsGiveTheCharacteristics) {
  // .e has an empty flag string and so is treated by its name, like .g with none. .a is entered a
  // second time without flags, which counts as no conflict.
  built_object b(".section .text, \"xw\"\nnop\n.section .a, \"xr\"\nnop\n.section .b, \"dr\"\n.byte 1\n"
                 ".section .c, \"w\"\n.byte 1\n.section .d, \"b\"\n.byte 0\n.section .e, \"\"\n.byte 1\n"
                 ".section .f, \"r\"\n.byte 1\n.section .a\nnop\n.section .rdata\n.byte 2\n.section .g\n.byte 3\n");
  ASSERT_TRUE(b.made) << b.message();
  const std::pair<const char*, u32> expected[] = {
      {".text", 0xE0000020u}, {".a", 0x60000020u}, {".b", 0x40000040u}, {".c", 0xC0000040u}, {".d", 0xC0000080u},
      {".e", 0xC0000040u},    {".f", 0x40000040u}, {".rdata", 0x40000040u}, {".g", 0xC0000040u},
  };
  ASSERT_EQ(b.section_count(), std::size(expected));
  for (u64 i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(b.section_name(i), expected[i].first);
    // The mask drops bits 20 to 23, the alignment field of the characteristics, so that only
    // content and access flags are compared.
    EXPECT_EQ(b.section(i)->header.characteristics & ~0x00F00000u, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(b.data(1), (std::vector<u8>{0x90, 0x90}));  // .a again without flags: the same section
}

TEST(ObjectBuilder, LargeAlignmentIsRecordedOnTheSection) {
  built_object b(".data\n.byte 1\n.align 64\nv: .byte 2\n.section .rdata\n.align 8192\n.byte 3\n");
  ASSERT_TRUE(b.made) << b.message();
  // The alignment field holds the power of two plus one: 64 is 2^6 and gives 7, 8192 is 2^13 and
  // gives 14, or E.
  EXPECT_EQ(b.section(0)->header.characteristics, 0xC0000040u | 0x00700000u);
  // One byte, 63 of padding up to offset 64, then v.
  EXPECT_EQ(b.data(0).size(), 65u);
  EXPECT_EQ(b.section(1)->header.characteristics, 0x40000040u | 0x00E00000u);
}

TEST(ObjectBuilder, LabelNamedLikeASectionIsItsOwnSymbol) {
  // A relocation to a label reaches the label, even when a section has the same name.
  built_object b(".section lbl\n.byte 1\nlbl2: .byte 2\n.text\nlbl: nop\njmp lbl\njmp lbl2\n.section other\n.dq other\n");
  ASSERT_TRUE(b.made) << b.message();
  EXPECT_EQ(b.relocations(1), (strings{"2 4 lbl", "7 4 lbl2"}));
  // The name is the same for the section symbol and the label, so the relocation's symbol index is
  // followed to see which one it reaches.
  coff_symbol* target = coff_object_symbol(&b.object, vector_get<coff_relocation>(&b.section(1)->relocations, 0)->symbol_index);
  EXPECT_EQ(target->section_number, 2);  // the label in .text, not the section lbl
  // A plain reference to a section's name is a reference to that section.
  coff_symbol* other = coff_object_symbol(&b.object, vector_get<coff_relocation>(&b.section(2)->relocations, 0)->symbol_index);
  EXPECT_EQ(other->section_number, 3);
  EXPECT_EQ(other->storage_class, 3);
}

// A name declared extern and used nowhere is left out, as GNU as leaves it:
// an object that named it would send the link looking for it. A used
// extern, and a global name, stay.
TEST(ObjectBuilder, AnExternUsedNowhereIsNoSymbol) {
  // exported has no definition here and still stays, as an undefined external. main is declared
  // extern only after its definition, which keeps its section and makes it external.
  built_object b(".extern printf, unused\n.global exported\n.text\nmain: call printf\nret\n.extern main\n");
  ASSERT_TRUE(b.made) << b.message();
  EXPECT_EQ(b.symbols(), (strings{".text 0 1 3", "printf 0 0 2", "exported 0 0 2", "main 0 1 2"}));
}

TEST(ObjectBuilder, LongNamesGoToTheStringTable) {
  // The name has 27 characters, over the 8 that fit in a symbol record, and has to read back
  // whole.
  built_object b(".global a_rather_long_function_name\na_rather_long_function_name: ret\n");
  ASSERT_TRUE(b.made) << b.message();
  EXPECT_EQ(b.symbols(), (strings{".text 0 1 3", "a_rather_long_function_name 0 1 2"}));
}

TEST(ObjectBuilder, Failures) {
  // Each source parses; the builder is what refuses it. 16384 is a power of two but above the
  // limit, and 12 is under the limit but no power of two. .byte takes -128 to 255 to allow signed
  // and unsigned values alike, so 300 is out. In .bss the 0 of "0, 2" is acceptable and the 2 is
  // not. Where one item is at fault, its text follows the message in quotes.
  const std::tuple<const char*, u32, const char*> cases[] = {
      {"a: nop\na: nop\n", STATUS_ENCODING, "duplicate symbol definition 'a'"},
      {"a: nop\n.data\na: .byte 1\n", STATUS_ENCODING, "duplicate symbol definition 'a'"},
      {".align 0\n", STATUS_REPORTED, ".align requires a positive integer"},
      {".align -4\n", STATUS_REPORTED, ".align requires a positive integer"},
      {".align x\n", STATUS_REPORTED, ".align requires a positive integer"},
      {"nop\n.align 16384\n", STATUS_REPORTED, ".align value must not exceed 8192"},
      {"nop\n.align 12\n", STATUS_REPORTED, ".align requires a power of two '12'"},
      {".global 5\n", STATUS_REPORTED, ".global/.extern arguments must be symbol names"},
      {".global\nnop\n", STATUS_REPORTED, ".global/.extern requires a symbol name"},
      {".section\n", STATUS_REPORTED, ".section requires a section name"},
      {".section 5\n", STATUS_REPORTED, ".section requires an identifier or string name"},
      {".dq rax\n", STATUS_ENCODING, "unsupported operand in data directive"},
      {".byte x\n", STATUS_ENCODING, "a label's address takes 64 bits, as the image lies above 4 GiB: write it with dq 'x'"},
      {".word x\n", STATUS_ENCODING, "a label's address takes 64 bits, as the image lies above 4 GiB: write it with dq 'x'"},
      {".dd x\n", STATUS_ENCODING, "a label's address takes 64 bits, as the image lies above 4 GiB: write it with dq 'x'"},
      {".byte 300\n", STATUS_ENCODING, "data value does not fit the directive's size (db takes -128 to 255) '300'"},
      {".section .a, \"x\"\nnop\n.section .a, \"w\"\n", STATUS_REPORTED,
       "section flags differ from those the section was first given 'w'"},
      {".section .a, \"xs\"\n", STATUS_REPORTED,
       "section flags other than x (code), d (data), b (uninitialized data), r (read-only) and w (writable) are not "
       "supported 'xs'"},
      {".section \"\"\nnop\n", STATUS_INVALID_ARGUMENT, "ob_get_or_create_section"},
      {"syscall\n", STATUS_ENCODING, "unsupported instruction mnemonic 'syscall'"},
      {".section .bss\n.byte 0, 2\n", STATUS_ENCODING, "uninitialized section can only hold zeros"},
      {".section .bss\nret\n", STATUS_ENCODING, "uninitialized section can only hold zeros"},
  };
  for (const auto& [source, code, message] : cases) {
    built_object b(source);
    EXPECT_FALSE(b.made) << source;
    EXPECT_EQ(b.status.code, code) << source;
    EXPECT_EQ(b.message(), message) << source;
    EXPECT_TRUE(b.fixture.messages().empty()) << source;  // the builder reports through its status alone
  }
  comp_status s;
  // Null arguments must come back as a status; only the place for that status is given.
  s = object_builder_build_coff(&s, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(s.code, STATUS_INVALID_ARGUMENT);
  s = object_builder_init(&s, nullptr, nullptr);
  EXPECT_EQ(s.code, STATUS_INVALID_ARGUMENT);
}

// A program of every section and relocation kind the linker sees from us.
std::string mixed_program() {
  return read_file(std::string(KORVEX_SOURCE_DIR) + "/tests/e2e/asm/mixed.asm");
}
TEST(ObjectBuilder, ReadByLlvmReadobj) {
  // The tool is optional on a machine, so its absence skips the test and does not fail it.
  if (find_tool("llvm-readobj").empty()) GTEST_SKIP() << "llvm-readobj missing";
  // This goes through the finished object bytes, where the tests above look at the coff_object in
  // memory, so the file layout is checked by an independent reader.
  assembled_object o = assemble_to_object(mixed_program());
  ASSERT_TRUE(o.ok) << o.error;
  std::string path = scratch_dir() + "/program.obj";
  // The string is built from a range and not from a pointer, because object bytes contain zeros
  // that would cut it short.
  write_file(path, std::string(o.bytes.begin(), o.bytes.end()));
  command_result r = run_command({"llvm-readobj", "--sections", "--symbols", "--relocations", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each text is looked for anywhere in the output, so the order of sections and symbols is not
  // checked here.
  for (const char* expected :
       {"Name: .text", "Name: .data", "IMAGE_SCN_CNT_CODE", "IMAGE_SCN_MEM_EXECUTE", "IMAGE_SCN_MEM_WRITE",
        "IMAGE_REL_AMD64_REL32 GetStdHandle", "IMAGE_REL_AMD64_REL32 WriteFile", "IMAGE_REL_AMD64_REL32 ExitProcess",
        "IMAGE_REL_AMD64_REL32 table", "IMAGE_REL_AMD64_REL32 flag", "IMAGE_REL_AMD64_ADDR64 add1",
        "IMAGE_REL_AMD64_ADDR64 add3", "Name: main", "StorageClass: External (0x2)", "StorageClass: Static (0x3)",
        "Section: IMAGE_SYM_UNDEFINED (0)"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// An object holds as many sections as a symbol's 16 signed bits number;
// the next one is refused naming it and the limit.
TEST(ObjectBuilder, SectionCountIsBounded) {
  std::string text;
  // Every section gets a byte, since an empty one would not be created and would not count. The
  // names run from s0 to s32766, which fills the numbers 1 to 32767.
  for (int i = 0; i < 32767; ++i) text += ".section s" + std::to_string(i) + "\n.byte 1\n";
  {
    // The inner scope releases this large object before the next one is built.
    built_object b(text);
    ASSERT_TRUE(b.made) << b.message();
    EXPECT_EQ(b.section_count(), 32767u);
  }
  // s32767 is section number 32768, the first that does not fit. The message must name it and not
  // s32768, which shows that the build stops at the first one over the limit.
  text += ".section s32767\n.byte 1\n.section s32768\n.byte 1\n";
  built_object b(text);
  EXPECT_FALSE(b.made);
  EXPECT_EQ(b.message(), "more than 32767 sections in one object, the most a symbol's section number reaches 's32767'");
}

TEST(ObjectBuilder, LargeProgramAssemblesQuickly) {
  std::string text = ".global main\nmain:\n";
  // Each round refers forward to a variable in .data and back to its own label, and the data below
  // refers to the labels again. That makes 60000 references among 40001 labels, so the cost of
  // finding a name shows in how long this runs.
  for (int i = 0; i < 20000; ++i) {
    std::string n = std::to_string(i);
    text += "l" + n + ": add rax, [rip + v" + n + "]\n  jne l" + n + "\n";
  }
  text += ".data\n";
  for (int i = 0; i < 20000; ++i) text += "v" + std::to_string(i) + ": .dq l" + std::to_string(i) + "\n";
  assembled_object o = assemble_to_object(text);
  ASSERT_TRUE(o.ok) << o.error;
  // An add with a rip operand takes 7 bytes and a jne with a 32-bit distance 6, hence 13 a round.
  // The data, relocations and symbols come on top, so this is a lower bound and not the exact
  // size.
  EXPECT_GT(o.bytes.size(), 20000u * 13);
}

}  // namespace
}  // namespace korvex::test
