// The object loader against objects made by llvm-mc, clang and mingw gcc,
// and against damaged objects.
#include <cstring>

#include "linker_test_support.h"

namespace korvex::test {
namespace {

// Loads COFF objects from three toolchains and from hand-damaged bytes, then checks the sections,
// symbols and relocations in the resulting record, or the error code and message. Well-formed
// objects are assembled or compiled into a scratch directory and loaded by path. Damaged ones
// start from a good object or a bare header, have a few bytes changed, and go through load_bytes,
// which loads from memory and captures the message. Result 4 stands for malformed contents, 3 for
// a file that cannot be read, 2 for input too short for a header and 5 for another machine type.
const zoz_object_section* section_named(const zoz_object_file& object, const char* name) {
  string_view v = sv(name);
  return zoz_object_section_find(&object, &v);
}

// The result points into the object's own symbol array, so a test can recover the symbol's index
// by subtracting the address of entry 0. It is null when no symbol has the name.
const zoz_object_symbol* symbol_named(const zoz_object_file& object, const char* name) {
  string_view v = sv(name);
  return zoz_object_symbol_find(&object, &v);
}

struct kind_case {
  const char* section;
  u32 kind;
};

// Besides positive section numbers, the COFF values used are 0 for undefined, -1 for absolute and
// -2 for debugging records such as ".file".
struct binding_case {
  const char* symbol;
  u32 binding;
  i32 section_number;  // 99: any defined section
};

// An ASSERT here ends this helper at the first missing name, not the calling test. The remaining
// entries then go unchecked, though the test is already marked as failed.
void expect_kinds_and_bindings(const zoz_object_file& object, const std::vector<kind_case>& kinds,
                               const std::vector<binding_case>& bindings) {
  for (const kind_case& k : kinds) {
    const zoz_object_section* section = section_named(object, k.section);
    ASSERT_NE(section, nullptr) << k.section;
    EXPECT_EQ(section->kind, k.kind) << k.section;
  }
  for (const binding_case& b : bindings) {
    const zoz_object_symbol* symbol = symbol_named(object, b.symbol);
    ASSERT_NE(symbol, nullptr) << b.symbol;
    EXPECT_EQ(symbol->binding, b.binding) << b.symbol;
    // The value 99 suits compiler-made objects, where the section order, and with it the exact
    // number, is up to the tool.
    if (b.section_number == 99)
      EXPECT_GT(symbol->section_number, 0) << b.symbol;
    else
      EXPECT_EQ(symbol->section_number, b.section_number) << b.symbol;
  }
}

TEST(ObjectLoader, LlvmMcObjectKindsBindingsAndAuxiliaryPlaceholders) {
  std::string dir = scratch_dir();
  std::string path = assemble(dir, "kinds", R"(
.text
.globl f
f:
  call ExitProcess
  call qword ptr [rip + __imp_GetTickCount]
local_label:
  ret
.weak w
w:
  ret
.globl absval
.set absval, 0x1234
.data
  .quad f
.section .rdata,"dr"
  .long 1
.section .xdata,"dr"
  .long 2
.bss
  .zero 256
.section .debug_foo,"dr"
  .long 1
.section .text$mn,"xr"
  ret
.section .tls,"dw"
  .long 5
)");
  owned_object loaded;
  ASSERT_EQ(zoz_object_file_load(&loaded.object, path.c_str(), nullptr), 0);
  const zoz_object_file& object = loaded.object;
  EXPECT_EQ(object.machine, 0x8664u);
  EXPECT_EQ(std::string(object.name.data), path);
  // The weak symbol "w" is expected in section 0 although it has a body: COFF stores a weak
  // external as undefined, with an auxiliary record that names its default. "absval" has no
  // section either, but -1 marks it as a defined constant.
  expect_kinds_and_bindings(object,
                            {{".text", ZOZ_KIND_CODE}, {".data", ZOZ_KIND_DATA}, {".rdata", ZOZ_KIND_RDATA},
                             {".xdata", ZOZ_KIND_RDATA}, {".bss", ZOZ_KIND_BSS}, {".debug_foo", ZOZ_KIND_DISCARDED},
                             {".text$mn", ZOZ_KIND_CODE}, {".tls", ZOZ_KIND_OTHER}},
                            {{"f", ZOZ_BIND_GLOBAL, 99}, {"ExitProcess", ZOZ_BIND_GLOBAL, 0},
                             {"__imp_GetTickCount", ZOZ_BIND_IMPORT, 0}, {"w", ZOZ_BIND_WEAK, 0},
                             {"absval", ZOZ_BIND_GLOBAL, -1}, {".text", ZOZ_BIND_LOCAL, 1}});
  EXPECT_EQ(symbol_named(object, "absval")->value, 0x1234u);
  EXPECT_EQ(section_named(object, ".bss")->data.count, 0u) << "uninitialised bytes are not held";
  // The size comes from the header, 256 here, while the held data is empty, so code that needs a
  // section's length must not use data.count.
  EXPECT_EQ(zoz_object_section_size(section_named(object, ".bss")), 256u);
  // One relocation for each of the two calls.
  EXPECT_EQ(section_named(object, ".text")->relocations.count, 2u);

  // Every 18-byte record has an entry: the section symbol ".text" has one
  // auxiliary record, which becomes a nameless placeholder.
  const zoz_object_symbol* text_symbol = symbol_named(object, ".text");
  // Subtracting pointers gives the record index because the entries are contiguous. Relocations
  // name symbols by raw record index, auxiliary records included, so dropping the placeholders
  // would shift the later symbols and make relocations hit the wrong one.
  u64 index = static_cast<u64>(text_symbol - zoz_object_symbol_at(&object, 0));
  const zoz_object_symbol* aux = zoz_object_symbol_at(&object, index + 1);
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(aux->name.data, nullptr);
  EXPECT_EQ(aux->section_number, -2);
  EXPECT_EQ(aux->binding, ZOZ_BIND_LOCAL);
}

// Each declaration serves a check: an initialised variable for .data, a const array that still has
// external linkage in C, and an extern that stays undefined. The source is compiled but not linked
// or run.
const char* const kCSource = R"(
int counter = 5;
static int hidden;
const char message[] = "constant text";
extern int external_value;
int main(void) { hidden = external_value; return counter + hidden + message[0]; }
)";

TEST(ObjectLoader, ClangObjectLoads) {
  // GTEST_SKIP returns from the test and reports it as skipped, so a machine without this compiler
  // does not fail.
  if (!tool_available("clang")) GTEST_SKIP() << "no clang";
  std::string dir = scratch_dir();
  write_file(dir + "/c.c", kCSource);
  command_result cc = run_command({"clang", "--target=x86_64-pc-windows-msvc", "-O1", "-c", dir + "/c.c", "-o",
                                   dir + "/c.obj"});
  ASSERT_EQ(cc.exit_code, 0) << cc.err;
  owned_object loaded;
  ASSERT_EQ(zoz_object_file_load(&loaded.object, (dir + "/c.obj").c_str(), nullptr), 0);
  expect_kinds_and_bindings(loaded.object, {{".text", ZOZ_KIND_CODE}, {".data", ZOZ_KIND_DATA}},
                            {{"main", ZOZ_BIND_GLOBAL, 99}, {"counter", ZOZ_BIND_GLOBAL, 99},
                             {"message", ZOZ_BIND_GLOBAL, 99}, {"external_value", ZOZ_BIND_GLOBAL, 0}});
  // The "@feat.00" marker is an absolute static symbol.
  const zoz_object_symbol* feat = symbol_named(loaded.object, "@feat.00");
  ASSERT_NE(feat, nullptr);
  EXPECT_EQ(feat->section_number, -1);
  EXPECT_EQ(feat->binding, ZOZ_BIND_LOCAL);
}

TEST(ObjectLoader, MingwGccObjectLoads) {
  if (!tool_available("x86_64-w64-mingw32-gcc")) GTEST_SKIP() << "no mingw gcc";
  std::string dir = scratch_dir();
  write_file(dir + "/c.c", kCSource);
  command_result cc = run_command({"x86_64-w64-mingw32-gcc", "-O1", "-c", dir + "/c.c", "-o", dir + "/c.o"});
  ASSERT_EQ(cc.exit_code, 0) << cc.err;
  owned_object loaded;
  ASSERT_EQ(zoz_object_file_load(&loaded.object, (dir + "/c.o").c_str(), nullptr), 0);
  // "__main" is undefined because mingw gcc puts a call to it at the start of main, although the
  // source does not mention it.
  expect_kinds_and_bindings(loaded.object,
                            {{".text", ZOZ_KIND_CODE}, {".data", ZOZ_KIND_DATA}, {".xdata", ZOZ_KIND_RDATA},
                             {".pdata", ZOZ_KIND_RDATA}, {".rdata$zzz", ZOZ_KIND_RDATA}},
                            {{"main", ZOZ_BIND_GLOBAL, 99}, {"counter", ZOZ_BIND_GLOBAL, 99},
                             {"__main", ZOZ_BIND_GLOBAL, 0}, {".file", ZOZ_BIND_LOCAL, -2}});
  // Long section names come through the string table ("/4").
  EXPECT_NE(section_named(loaded.object, ".rdata$.refptr.external_value"), nullptr);
  // gcc's sections carry alignment bits: .text is 16-byte aligned.
  EXPECT_EQ(section_named(loaded.object, ".text")->alignment, 16u);
}

// ---- Hand-made headers and damaged objects ----

std::string coff_header(u16 machine, u16 sections = 0) {
  // The bytes left at zero mean no symbols, no symbol table and no optional header, so any section
  // headers start right at offset 20.
  std::string bytes(20, '\0');
  // Fields are little-endian: 0x8664 is stored as 64 86.
  bytes[0] = static_cast<char>(machine & 0xFF);
  bytes[1] = static_cast<char>(machine >> 8);
  bytes[2] = static_cast<char>(sections & 0xFF);
  bytes[3] = static_cast<char>(sections >> 8);
  return bytes;
}

// Loads under the fixed name "crafted.obj", which the message checks look for. The captured text
// is dropped when no error string is passed, which keeps expected complaints out of the test
// output.
int load_bytes(owned_object& loaded, const std::string& bytes, std::string* error = nullptr) {
  testing::internal::CaptureStderr();
  int result = zoz_linker_object_load_from_memory(&loaded.object, "crafted.obj",
                                                  reinterpret_cast<const u8*>(bytes.data()), bytes.size(), nullptr);
  std::string text = testing::internal::GetCapturedStderr();
  if (error) *error = text;
  return result;
}

TEST(ObjectLoader, HeaderEdgeCases) {
  struct row {
    std::string bytes;
    int result;
  };
  // The row with one section needs 20 + 40 = 60 bytes but has 20, so it is malformed. The last row
  // supplies all 20 + 32767 * 40 = 1310700 bytes and shows that the limit itself is accepted.
  std::vector<row> rows = {
      {coff_header(0x8664), 0},                      // exactly 20 bytes, nothing inside
      {coff_header(0x8664).substr(0, 19), 2},        // too short for a header
      {coff_header(0x14C), 5},                       // i386
      {coff_header(0x8664, 1), 4},                   // a section header past the end
      // as many sections as a symbol's 16 signed bits number, empty ones
      {coff_header(0x8664, 32767) + std::string(32767 * 40, '\0'), 0},
  };
  for (const row& r : rows) {
    // A fresh record for each row keeps one load's outcome from affecting the next.
    owned_object loaded;
    EXPECT_EQ(load_bytes(loaded, r.bytes), r.result) << r.bytes.size();
  }
}

void put_u32(std::string& bytes, u64 offset, u32 value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}
u32 get_u32(const std::string& bytes, u64 offset) {
  u32 value = 0;
  // The cast to u8 comes first because a plain char may be signed: a byte of 0x86 would otherwise
  // widen to 0xFFFFFF86 and overwrite the higher bytes.
  for (int i = 0; i < 4; ++i) value |= static_cast<u32>(static_cast<u8>(bytes[offset + i])) << (8 * i);
  return value;
}

TEST(ObjectLoader, DamagedObjectsFailWithMessageNamingTheFile) {
  std::string dir = scratch_dir();
  std::string path = assemble(dir, "seed", R"(
.text
.globl main
main:
  call helper
  ret
.data
  .quad main
)");
  // Each variant below is a copy with one thing damaged, so a failure can be traced to that one
  // check.
  std::string good = read_file(path);
  // Section 1 (.text) header starts at 20; its relocation pointer is at +24.
  u32 reloc_pointer = get_u32(good, 20 + 24);
  // Offset 8 of the file header holds the file position of the symbol table.
  u32 symbol_pointer = get_u32(good, 8);

  std::string reloc_past_section = good;
  // A relocation record begins with its 4-byte site, followed by the 4-byte symbol index that the
  // next variant overwrites at +4.
  put_u32(reloc_past_section, reloc_pointer, 0x1000);  // site far past the 6-byte .text
  std::string reloc_bad_symbol = good;
  put_u32(reloc_bad_symbol, reloc_pointer + 4, 100000);
  std::string data_outside = good;
  put_u32(data_outside, 20 + 20, 0x7FFFFF00);  // .text raw data pointer
  std::string symbols_outside = good;
  // 0x10000000 records of 18 bytes come to about 4.8 billion bytes, beyond the file and beyond 32
  // bits, so the loader's size arithmetic has to be wider than that.
  put_u32(symbols_outside, 12, 0x10000000);  // NumberOfSymbols
  // Keeps 10 bytes of the first 18-byte symbol record, so the table starts inside the file but
  // ends outside it.
  std::string truncated = good.substr(0, symbol_pointer + 10);

  struct row {
    const char* what;
    std::string bytes;
    const char* message;
  };
  std::vector<row> rows = {
      {"relocation past its section", reloc_past_section, "lies outside section '.text'"},
      {"relocation naming a missing symbol", reloc_bad_symbol, "symbol that does not exist"},
      {"section data outside the file", data_outside, "section data lies outside"},
      {"symbol table outside the file", symbols_outside, "symbol table lies outside"},
      {"truncated object", truncated, "symbol table lies outside"},
      // More sections than a symbol numbers: said with the count and the
      // limit, not as a symbol naming a section that does not exist.
      {"more sections than a symbol numbers", coff_header(0x8664, 32768) + std::string(32768 * 40, '\0'),
       "object 'crafted.obj' has 32768 sections, more than the 32767 a symbol's section number reaches"},
  };
  for (const row& r : rows) {
    owned_object loaded;
    std::string error;
    // The damaged rows share code 4, so the message fragment is what tells one failed check from
    // another.
    EXPECT_EQ(load_bytes(loaded, r.bytes, &error), 4) << r.what;
    EXPECT_NE(error.find("crafted.obj"), std::string::npos) << r.what << ": " << error;
    EXPECT_NE(error.find(r.message), std::string::npos) << r.what << ": " << error;
    EXPECT_EQ(loaded.object.sections.count, 0u) << "a failed load leaves an empty record";
  }

  // The same through a file: the message names the path.
  write_file(dir + "/truncated.obj", truncated);
  owned_object from_file;
  testing::internal::CaptureStderr();
  EXPECT_EQ(zoz_object_file_load(&from_file.object, (dir + "/truncated.obj").c_str(), nullptr), 4);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("truncated.obj"), std::string::npos);
  owned_object missing;
  EXPECT_EQ(zoz_object_file_load(&missing.object, (dir + "/missing.obj").c_str(), nullptr), 3);
  // The record is used again after a failed load, which works because failure leaves it empty.
  EXPECT_EQ(zoz_object_file_load(&missing.object, dir.c_str(), nullptr), 3) << "a directory is not an object";
}

// A section whose header claims raw data without a file position is zeros:
// only the claimed size is kept, however large, so loading costs nothing in
// proportion to it. Such a section cannot carry relocations.
TEST(ObjectLoader, ZerosWithoutFileDataKeepOnlyTheirSize) {
  std::string dir = scratch_dir();
  std::string bytes = read_file(assemble(dir, "zeros", R"(
.text
.globl main
main:
  call helper
  ret
.data
  .long 1
.section .custom,"dr"
  .long 2
)"));
  struct row {
    const char* section;
    u32 size;
    int result;
  };
  // The first size, 0xFFFFFF00, is just under 4 GiB, so a loader that allocated it would be
  // noticed. In .text the call's relocation at offset 1 lies within the claimed size, so the
  // refusal comes from the missing data and not from the range check.
  for (const row& r : {row{".data", 0xFFFFFF00u, 0}, row{".custom", 0x0D8D4C00u, 0}, row{".text", 0x0D8D4C00u, 4}}) {
    std::string claimed = bytes;
    claim_zeros(claimed, r.section, r.size);
    owned_object loaded;
    std::string error;
    ASSERT_EQ(load_bytes(loaded, claimed, &error), r.result) << r.section << ": " << error;
    if (r.result != 0) {
      EXPECT_NE(error.find("section without data in the file has relocations"), std::string::npos) << error;
      continue;
    }
    const zoz_object_section* section = section_named(loaded.object, r.section);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->data.count, 0u) << r.section;
    EXPECT_EQ(zoz_object_section_size(section), r.size) << r.section;
  }
}

}  // namespace
}  // namespace korvex::test
