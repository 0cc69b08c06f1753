// Object building from the IR module's globals and the emitted code.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "driver/pipeline_object.h"
#include "object/coff_writer.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Shared state of the object tests: a test adds globals to `module`, leaves `machine` without
// code, and has pipeline_build_object fill `object`, which the lookup helpers below read. The
// members start zeroed, so TearDown has defined values to work on even when SetUp stops early.
struct ObjectBuild : ::testing::Test {
  comp_status s{};
  arena a{};
  ir_module module{};
  machine_module machine{};
  coff_object object{};

  // A fatal failure here skips the test body, but GoogleTest still calls TearDown.
  void SetUp() override {
    ASSERT_OK(arena_init(&s, &a, 0));
    string_view name = sv("m");
    ASSERT_OK(ir_module_init(&s, &module, &a, &name));
    target_info target = target_get_default_x64_windows();
    ASSERT_OK(machine_module_init(&s, &machine, &a, &target));
  }
  // The arena goes last because the module and the machine module were initialised with it.
  void TearDown() override {
    coff_object_dispose(&object);
    machine_module_dispose(&machine);
    ir_module_dispose(&module);
    arena_dispose(&a);
  }

  // The type's size is given in bits, so 8 bytes make 64. The bytes come as a std::string and not
  // a C string because many of them are NULs, which must count; an empty string leaves the
  // initializer empty, as the string literal tests need.
  ir_global* global(const char* name, bool constant, std::string bytes) {
    string_view n = sv(name);
    ir_type t = ir_type_make(IR_TYPE_PTR, static_cast<u32>(bytes.size() * 8), 0);
    ir_global* g = ir_module_create_global(&module, &n, &t);
    g->is_constant = constant;
    for (char c : bytes) {
      u8 b = static_cast<u8>(c);
      EXPECT_OK(vector_push(&s, &g->initializer, &b));
    }
    return g;
  }

  // A COFF section name fills an 8-byte field and has no closing NUL when it uses all 8, so the
  // length is bounded by strnlen.
  std::string section_name(u64 i) {
    auto* section = vector_get<coff_section>(&object.sections, i);
    return std::string(reinterpret_cast<const char*>(section->header.name),
                       strnlen(reinterpret_cast<const char*>(section->header.name), 8));
  }
  // Null when the object has no such symbol. The index is signed for that reason, and must be
  // tested before the cast to u64 turns a negative one into a huge position.
  const coff_symbol* symbol(const char* name) {
    i32 i = pipeline_find_symbol_index(&object, sv(name));
    return i < 0 ? nullptr : vector_get<coff_symbol>(&object.symbols, static_cast<u64>(i));
  }
};

// "counter" opens .bss, "table" opens .rdata and "seed" opens .data, while "zeros" and "more" join
// sections that exist by then. .text comes first although the machine module holds no code.
TEST_F(ObjectBuild, SectionsInOrderOfFirstUse) {
  global("counter", false, std::string(8, '\0'));
  global("table", true, "abcd");
  // The explicit length keeps the three NULs, which a plain literal would lose. The one nonzero
  // byte is what sends this global to .data and not .bss.
  global("seed", false, std::string("\x07\0\0\0", 4));
  global("zeros", true, std::string(4, '\0'));  // read-only zeros stay read-only
  global("more", false, std::string(5, '\0'));
  ASSERT_TRUE(comp_status_is_ok(&(s = pipeline_build_object(&s, &a, &machine, &module, nullptr, &object))));
  ASSERT_EQ(object.sections.count, 4u);
  EXPECT_EQ(section_name(0), ".text");
  EXPECT_EQ(section_name(1), ".bss");
  EXPECT_EQ(section_name(2), ".rdata");
  EXPECT_EQ(section_name(3), ".data");
  // Each data section carries the alignment of its most aligned global.
  EXPECT_EQ(vector_get<coff_section>(&object.sections, 3)->header.characteristics, 0xC0300040u);  // 4 bytes
  EXPECT_EQ(symbol("counter")->storage_class, COFF_SYM_CLASS_EXTERNAL);
  EXPECT_EQ(symbol("counter")->type, 0x20u);
  // COFF numbers sections from 1 and keeps 0 for undefined symbols, so section number 3 is index 2
  // in `sections`, the .rdata checked above.
  EXPECT_EQ(symbol("table")->section_number, 3);
  EXPECT_EQ(symbol("zeros")->section_number, 3);
  EXPECT_EQ(symbol("seed")->section_number, 4);

  // Writable all-zero globals share ".bss", which holds only its size and
  // takes no room in the file.
  auto* bss = vector_get<coff_section>(&object.sections, 1);
  // The alignment sits in bits 20 to 23 as its power of two plus one: 4 here means 2 to the power
  // 3, or 8 bytes. The low 0x80 marks uninitialized data, and the leading 0xC makes the section
  // readable and writable.
  EXPECT_EQ(bss->header.characteristics, 0xC0400080u);  // 8 bytes
  EXPECT_EQ(bss->data.size, 0u);
  // "counter" takes offsets 0 to 7 and "more" 8 to 12, which gives 13. The size has to be asked
  // for through coff_section_size, since the data buffer is empty.
  EXPECT_EQ(coff_section_size(bss), 13u);
  EXPECT_EQ(symbol("counter")->section_number, 2);
  EXPECT_EQ(symbol("more")->section_number, 2);
  EXPECT_EQ(symbol("more")->value, 8u);
  byte_buffer bytes{};
  ASSERT_TRUE(comp_status_is_ok(&(s = coff_writer_build_object_bytes(&s, nullptr, &object, &bytes))));
  // The file header takes 20 bytes and .text's section header 40, so .bss's header starts at byte
  // 60. Its fields are little-endian and are put together byte by byte below, which needs no
  // aligned access.
  const u8* header = bytes.data + 20 + 40;  // the second section header
  EXPECT_EQ(header[16] | header[17] << 8 | header[18] << 16 | header[19] << 24, 13);  // SizeOfRawData
  EXPECT_EQ(header[20] | header[21] << 8 | header[22] << 16 | header[23] << 24, 0);   // PointerToRawData
  byte_buffer_dispose(&bytes);
}

TEST_F(ObjectBuild, StringLiteralsAreStaticWithTheirNul) {
  for (const char* name : {".c.str.0", ".b64.str.1", ".pilot.str.2", ".pb.str.3"}) {
    // The initializer stays empty for a literal: its content comes from `string_bytes`, and the
    // closing NUL is added when the object is built.
    ir_global* g = global(name, true, "");
    g->is_string_literal = 1;
    g->string_bytes = sv("hi");
  }
  ASSERT_TRUE(comp_status_is_ok(&(s = pipeline_build_object(&s, &a, &machine, &module, nullptr, &object))));
  for (const char* name : {".c.str.0", ".b64.str.1", ".pilot.str.2", ".pb.str.3"}) {
    ASSERT_NE(symbol(name), nullptr) << name;
    EXPECT_EQ(symbol(name)->storage_class, COFF_SYM_CLASS_STATIC) << name;
    EXPECT_EQ(symbol(name)->type, 0u) << name;
  }
  auto* rdata = vector_get<coff_section>(&object.sections, 1);
  // Four literals of "hi" and a NUL take 3 bytes each, 12 together, so nothing pads them apart.
  // Offset 2 is the NUL of the first.
  EXPECT_EQ(rdata->data.size, 12u);
  EXPECT_EQ(rdata->data.data[2], 0);
}

TEST_F(ObjectBuild, StringLiteralPrefixEndsWhereTheLiteralStarts) {
  // This literal comes first so that the next one cannot start at offset 0, where a missing
  // alignment step would go unnoticed.
  ir_global* plain = global(".pb.str.0", true, "");
  plain->is_string_literal = 1;
  plain->string_bytes = sv("abc");
  ir_global* g = global(".pb.str.1", true, "");
  g->is_string_literal = 1;
  // The view carries its length of 3 because the NUL in the middle would end a C string after "x".
  g->string_bytes = string_view{"x\0y", 3};
  g->string_prefix = sv("0123456789ABCDEF");
  ASSERT_TRUE(comp_status_is_ok(&(s = pipeline_build_object(&s, &a, &machine, &module, nullptr, &object))));
  auto* rdata = vector_get<coff_section>(&object.sections, 1);
  // "abc" and two NULs, padding to 32, the prefix, then the literal.
  EXPECT_EQ(symbol(".pb.str.1")->value, 48u);
  // The prefix occupies bytes 32 to 47 and the symbol points past it, at 48. Code that uses the
  // symbol thus reaches the literal directly and finds the prefix at negative offsets.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rdata->data.data) + 32, 16), "0123456789ABCDEF");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rdata->data.data) + 48, 3), std::string("x\0y", 3));
  EXPECT_EQ((rdata->header.characteristics & COFF_SCN_ALIGN_MASK) >> 20, 6u);  // 32 bytes
}

TEST_F(ObjectBuild, RelocationTargetBecomesItsDefinitionInPlace) {
  // All its bytes are zero, yet it must not go to .bss, because a relocation needs stored bytes to
  // patch. The checks below find it in the first 8 bytes of the section that also holds the
  // nonzero "later".
  ir_global* pointer = global("pointer", false, std::string(8, '\0'));
  ir_global_relocation r{0, sv("later"), 0, 0};
  ASSERT_OK(vector_push(&s, &pointer->relocations, &r));
  ir_global* later = global("later", false, "12345678");
  // An internal global gets static storage class, even though its symbol was first entered as an
  // undefined reference.
  later->is_internal = 1;
  // The two names stand on either side of the COFF limit: 8 characters fit in the symbol record
  // itself, while 9 need an entry in the string table, seen here as a non-empty `long_name`.
  global("exactly8", false, "x");
  global("ninechars", false, "y");
  ASSERT_TRUE(comp_status_is_ok(&(s = pipeline_build_object(&s, &a, &machine, &module, nullptr, &object))));
  i32 index = pipeline_find_symbol_index(&object, sv("later"));
  EXPECT_EQ(index, 1);  // entered undefined right after "pointer", then defined in place
  EXPECT_EQ(symbol("later")->section_number, 2);
  EXPECT_EQ(symbol("later")->value, 8u);
  EXPECT_EQ(symbol("later")->storage_class, COFF_SYM_CLASS_STATIC);
  auto* data = vector_get<coff_section>(&object.sections, 1);
  ASSERT_EQ(data->relocations.count, 1u);
  EXPECT_EQ(vector_get<coff_relocation>(&data->relocations, 0)->type, COFF_REL_AMD64_ADDR64);
  EXPECT_EQ(symbol("exactly8")->long_name.length, 0u);
  EXPECT_GT(symbol("ninechars")->long_name.length, 0u);

  // llvm-readobj reads the written object with the same symbols.
  std::string dir = test::scratch_dir();
  // The checks so far read the object in memory. Writing it out and reading it with an independent
  // tool also covers the file layout, including the string table that "ninechars" needs.
  std::string path = dir + "/globals.obj";
  coff_writer writer{};
  ASSERT_OK(coff_writer_init(&s, &writer, &a));
  string_view p = sv(path.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(s = coff_writer_write_object(&s, &writer, &object, &p))));
  coff_writer_dispose(&writer);
  auto out = test::run_command({"llvm-readobj", "--symbols", "--relocations", path});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.out.find("IMAGE_REL_AMD64_ADDR64 later"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("Name: ninechars"), std::string::npos) << out.out;
}

TEST_F(ObjectBuild, EmptyModuleStillHasText) {
  ASSERT_TRUE(comp_status_is_ok(&(s = pipeline_build_object(&s, &a, &machine, &module, nullptr, &object))));
  ASSERT_EQ(object.sections.count, 1u);
  EXPECT_EQ(section_name(0), ".text");
  // A missing machine module is refused with status 2, the code for bad arguments, whereas an
  // empty one is accepted above.
  EXPECT_EQ(pipeline_build_object(&s, &a, nullptr, &module, nullptr, &object).code, 2u);
}

// The size of the section `name` as llvm-objdump -h gives it; -1 without one.
long long section_size(const std::string& file, const std::string& name) {
  const test::command_result r = test::run_command({"llvm-objdump", "-h", file});
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string index, section, size;
    // A row starts with index, name and hexadecimal size, so "17d78400" reads as 400000000. The
    // heading row also has three fields, but its second is "Name" and matches no section asked
    // for.
    if (fields >> index >> section >> size && section == name) return std::stoll(size, nullptr, 16);
  }
  return -1;
}

// The size in memory of the image's section `name` (llvm-readobj's
// VirtualSize); -1 without one.
long long image_section_size(const std::string& file, const std::string& name) {
  const test::command_result r = test::run_command({"llvm-readobj", "--sections", file});
  std::istringstream lines(r.out);
  bool in_section = false;
  for (std::string line; std::getline(lines, line);) {
    // A "Name: " line opens a section and the flag holds until the next such line. The space added
    // after the name stops ".bss" from matching a longer name that starts the same way.
    if (line.find("Name: ") != std::string::npos) in_section = line.find("Name: " + name + " ") != std::string::npos;
    const size_t at = line.find("VirtualSize: ");
    // 13 is the length of "VirtualSize: ". With base 16, stoll also accepts the 0x prefix that the
    // tool prints.
    if (in_section && at != std::string::npos) return std::stoll(line.substr(at + 13), nullptr, 16);
  }
  return -1;
}

// A zero-filled C object is kept as its size from the source to the image:
// compiled and linked under a 64 MiB address-space limit, arrays of hundreds
// of megabytes end in ".bss" and add no bytes to the object file.
TEST(ZeroFilledObjects, CostNoMemoryInProportionToTheirSize) {
  if (test::find_tool("llvm-objdump").empty() || test::find_tool("llvm-readobj").empty())
    GTEST_SKIP() << "llvm-objdump or llvm-readobj missing";
  // The address sanitizer reserves terabytes of address space at start, so
  // under it the limit is left out and only the sizes are checked.
#if defined(KORVEX_TEST_ASAN)
  const std::string limited = "exec \"$0\" ";
#else
  // ulimit counts in KiB, so 65536 is 64 MiB. It applies to the child shell and to the compiler
  // that exec puts in its place, not to the test process. "$0" is the first argument after the
  // script, here the compiler's path.
  const std::string limited = "ulimit -v 65536 && exec \"$0\" ";
#endif
  const std::string dir = test::scratch_dir();
  // The sizes follow from 8-byte long long and 4-byte int. "brace_zero" has 50000000 times 8 plus
  // 2 times 50000000 times 4, or 800000000. "record" has 4 plus 300000000, already a multiple of
  // 4, so no padding is added at its end.
  const struct {
    const char* name;
    const char* source;
    long long bss;  // the object's .bss size
  } cases[] = {
      {"tentative", "char a[400000000];\n", 400000000},
      {"brace_zero", "long long a[50000000] = {0};\nint b[2][50000000] = {{0}};\n", 800000000},
      {"static_local", "int f(void) { static char a[400000000]; return a[1]; }\n", 400000000},
      {"record", "struct r { int n; char rest[300000000]; } s = {0};\n", 300000004},
      {"program", "char a[400000000];\nint main(void) { a[7] = 1; return a[7] - 1; }\n", 400000000},
  };
  for (const auto& c : cases) {
    const std::string source = dir + "/" + c.name + ".c";
    test::write_file(source, c.source);
    const std::string object = dir + "/" + c.name + ".obj";
    // After the script come "$0" the compiler, "$1" the source and "$2" the object. Passing them
    // as arguments and not inside the script text keeps spaces in paths from splitting them.
    const test::command_result r =
        test::run_command({"sh", "-c", limited + "-c \"$1\" -o \"$2\"", KORVEX_EXE, source, object});
    ASSERT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(section_size(object, ".bss"), c.bss) << c.name;
    // The smallest array is 300000000 bytes, so a file under 4096 bytes cannot hold its zeros in
    // any plain form.
    EXPECT_LT(std::filesystem::file_size(object), 4096u) << c.name;
  }
  // The link keeps the zeros as the image section's size too.
  const std::string image = dir + "/program.exe";
  // This compiles "program.c" again and links it in one run, so the limit covers the linker's work
  // as well as the compiler's.
  const test::command_result linked =
      test::run_command({"sh", "-c", limited + "\"$1\" -o \"$2\"", KORVEX_EXE, dir + "/program.c", image});
  ASSERT_EQ(linked.exit_code, 0) << linked.err;
  // A lower bound, not an exact size, because other objects linked into the image may bring
  // zero-filled data of their own.
  EXPECT_GE(image_section_size(image, ".bss"), 400000000);
  EXPECT_LT(std::filesystem::file_size(image), 4u * 1024 * 1024);
}

}  // namespace
}  // namespace korvex
