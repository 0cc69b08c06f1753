// DWARF writer: LEB128 forms, exact bytes of the smallest unit, and a full
// unit read back by llvm-dwarfdump from a written COFF object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/coff_writer.h"
#include "object/dwarf_writer.h"
#include "object/sample_objects.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Checks DWARF emission at three depths: single LEB128 values, the exact bytes of a unit without
// line rows or functions, and a richer unit written to disk and parsed by llvm-dwarfdump. The byte
// checks turn buffers into uppercase hex text, so a mismatch prints readably. Emission adds its
// sections to a coff_object that was initialised first and is disposed at the end of the test. A
// function's params vector also has to be initialised before the emitter gets it.
std::string hex(const u8* data, u64 size) {
  std::string out;
  // A space, two hex digits and the terminating NUL need exactly 4 bytes.
  char buf[4];
  for (u64 i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", data[i]);
    out += buf;
  }
  return out;
}

TEST(Dwarf, Leb128Forms) {
  struct urow {
    u64 value;
    const char* bytes;
  };
  // Seven bits go into each byte, lowest group first, with 0x80 set while more follow. 127 still
  // fits one byte; 128 leaves a low group of 0 (80) and then 1 (01). UINT64_MAX takes nine full
  // groups plus one last bit, hence the 10-byte buffer below.
  const urow unsigned_rows[] = {{0, "00"},
                                {127, "7F"},
                                {128, "80 01"},
                                {624485, "E5 8E 26"},
                                {UINT64_MAX, "FF FF FF FF FF FF FF FF FF 01"}};
  for (const urow& r : unsigned_rows) {
    u8 out[10];
    u32 n = dwarf_write_uleb128(out, r.value);
    EXPECT_EQ(hex(out, n), r.bytes) << r.value;
    EXPECT_EQ(dwarf_uleb128_size(r.value), n);
  }
  struct srow {
    i64 value;
    const char* bytes;
  };
  // Bit 6 of the last byte is the sign, so the one-byte range is -64 to 63. 64 would be 40 on its
  // own, which reads back as -64, so a 00 byte follows; -65 needs 7F for the same reason.
  const srow signed_rows[] = {{0, "00"},     {-1, "7F"},       {63, "3F"},          {64, "C0 00"},
                              {-64, "40"},   {-65, "BF 7F"},   {-123456, "C0 BB 78"},
                              {INT64_MIN, "80 80 80 80 80 80 80 80 80 7F"}};
  for (const srow& r : signed_rows) {
    u8 out[10];
    EXPECT_EQ(hex(out, dwarf_write_sleb128(out, r.value)), r.bytes) << r.value;
  }
  comp_status st;
  byte_buffer b{};
  ASSERT_OK(byte_buffer_init(&st, &b, nullptr, 0));
  // The leading byte counts the opcode and its operand but not itself: -8 gives 02 for 91 78, and
  // 64 gives 03 for 91 C0 00. Both calls append to the same buffer.
  ASSERT_OK(dwarf_write_fbreg_location(&st, &b, -8));
  ASSERT_OK(dwarf_write_fbreg_location(&st, &b, 64));
  EXPECT_EQ(hex(b.data, b.size), "02 91 78 03 91 C0 00");
  byte_buffer_dispose(&b);
}

// Looks up by zero-based index, not by name, so callers depend on the order in which the sections
// were added.
const coff_section* section_named(coff_object* obj, u64 index) { return coff_object_section(obj, index); }

TEST(Dwarf, SmallestUnitBytes) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  string_view name = sv("a.c");
  ASSERT_EQ(dwarf_emit_debug_sections(&st, &obj, &name, 0x20, nullptr, 0, nullptr, 0).code, 0u);
  // The indices used below fix the emission order: strings, abbreviations, line table, then info.
  ASSERT_EQ(obj.sections.count, 4u);
  const coff_section* str = section_named(&obj, 0);
  const coff_section* abbrev = section_named(&obj, 1);
  const coff_section* line = section_named(&obj, 2);
  const coff_section* info = section_named(&obj, 3);
  EXPECT_EQ(str->header.characteristics, 0x40000040u);
  // The explicit length of 31 keeps the embedded NULs, which a plain C string would stop at. The
  // entries start at offsets 0, 19, 23 and 25.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(str->data.data), str->data.size),
            std::string("KORVEX v0.20.0-z40\0a.c\0.\0int64\0", 31));
  EXPECT_EQ(hex(abbrev->data.data, abbrev->data.size), "01 11 01 25 0E 13 05 03 0E 1B 0E 10 17 00 00 00");
  ASSERT_EQ(info->data.size, 31u);
  // The unit length leaves out its own 4-byte field: 31 - 4 = 27.
  EXPECT_EQ(rd32(info->data.data), 27u);
  // 13 and 17 are the string offsets 19 and 23 of "a.c" and "."; they move if the producer text
  // changes length.
  EXPECT_EQ(hex(info->data.data + 4, 27),
            "04 00 00 00 00 00 08 01 00 00 00 00 01 00 13 00 00 00 17 00 00 00 00 00 00 00 00");
  // The line program after the header: set_address 0, copy, advance_pc 0x20, end_sequence.
  u32 header_length = rd32(line->data.data + 6);
  u64 program = 10 + header_length;
  // No rows were passed, yet one row is still emitted at address 0, and the sequence ends at the
  // code size 0x20.
  EXPECT_EQ(hex(line->data.data + program, line->data.size - program),
            "00 09 02 00 00 00 00 00 00 00 00 01 02 20 00 01 01");
  EXPECT_EQ(rd32(line->data.data), line->data.size - 4);
  coff_object_dispose(&obj);
}

TEST(Dwarf, RefusesRowsOutOfOrderAndReversedFunctions) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  // Addresses must not go down; 8 followed by 4 is refused although both lie inside the 16 bytes
  // of code.
  const dwarf_line_row rows[] = {{8, 2}, {4, 3}};
  EXPECT_EQ(dwarf_emit_debug_sections(&st, &obj, nullptr, 16, rows, 2, nullptr, 0).code, 2u);
  // The function would start at 10 and end at 4.
  dwarf_function_info fn{sv("f"), 10, 4, {}};
  ASSERT_OK(vector_init(&st, &fn.params, nullptr, sizeof(dwarf_param_info), 0));
  EXPECT_EQ(dwarf_emit_debug_sections(&st, &obj, nullptr, 16, nullptr, 0, &fn, 1).code, 2u);
  // Both refusals come before a section is added, so the object is left as it was.
  EXPECT_EQ(obj.sections.count, 0u);
  coff_object_dispose(&obj);
}

TEST(Dwarf, LlvmDwarfdumpReadsTheUnit) {
  // Skipping here, before the object exists, leaves nothing to dispose.
  if (test::find_tool("llvm-dwarfdump").empty()) GTEST_SKIP() << "llvm-dwarfdump missing";
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  // The filler is 0x30 bytes long to match the code size passed to the emitter and the end of
  // helper.
  add_bytes(&obj, 0, std::string(0x30, '\x90'));
  add_symbol(&obj, "main", 0, 1, COFF_SYM_TYPE_FUNCTION, COFF_SYM_CLASS_EXTERNAL);  // so "/n" names resolve

  dwarf_function_info fns[2] = {{sv("main"), 0, 0x20, {}}, {sv("helper"), 0x20, 0x30, {}}};
  for (auto& f : fns) ASSERT_OK(vector_init(&st, &f.params, nullptr, sizeof(dwarf_param_info), 0));
  dwarf_param_info argc{sv("argc"), -8}, argv{sv("argv"), 64};
  ASSERT_OK(vector_push(&st, &fns[0].params, &argc));
  ASSERT_OK(vector_push(&st, &fns[0].params, &argv));
  const dwarf_line_row rows[] = {{0, 3}, {4, 4}, {4, 4}, {0x10, 4}, {0x12, 2}, {0x20, 9}};
  string_view name = sv("prog.c");
  ASSERT_EQ(dwarf_emit_debug_sections(&st, &obj, &name, 0x30, rows, std::size(rows), fns, 2).code, 0u);
  // The vectors go before the object is written, so the emitted sections must not refer to them.
  for (auto& f : fns) vector_dispose(&f.params);

  std::string path = test::scratch_dir() + "/debug.obj";
  // The view points into path, which has to outlive the write.
  string_view p = sv(path.c_str());
  ASSERT_EQ(coff_writer_write_object(&st, nullptr, &obj, &p).code, 0u);
  coff_object_dispose(&obj);

  auto r = test::run_command({"llvm-dwarfdump", "--debug-info", "--debug-line", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // These fragments may turn up anywhere in the dump. The type reference stops after "0x" because
  // its offset depends on the layout of the unit.
  const char* expected[] = {
      "DW_AT_producer\t(\"KORVEX v0.20.0-z40\")",
      "DW_AT_language\t(DW_LANG_C89)",
      "DW_AT_name\t(\"prog.c\")",
      "DW_AT_comp_dir\t(\".\")",
      "DW_AT_name\t(\"main\")",
      "DW_AT_high_pc\t(0x0000000000000020)",
      "DW_AT_name\t(\"argc\")",
      "DW_AT_location\t(DW_OP_fbreg -8)",
      "DW_AT_location\t(DW_OP_fbreg +64)",
      "DW_AT_type\t(0x",
      "\"int64\")",
      "DW_AT_name\t(\"helper\")",
      "DW_AT_low_pc\t(0x0000000000000020)",
      "DW_AT_encoding\t(DW_ATE_signed)",
      "DW_AT_byte_size\t(0x08)",
      "name: \"prog.c\"",
  };
  for (const char* text : expected) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  // The line table: one row per distinct (address, line), first row included.
  const char* line_rows[] = {
      "0x0000000000000000      3      0      1   0             0  is_stmt",
      "0x0000000000000004      4      0      1   0             0  is_stmt",
      "0x0000000000000010      4      0      1   0             0  is_stmt",
      "0x0000000000000012      2      0      1   0             0  is_stmt",
      "0x0000000000000020      9      0      1   0             0  is_stmt",
      "0x0000000000000030      9      0      1   0             0  is_stmt end_sequence",
  };
  // Searching from the last match makes the order of the rows count. A missing row leaves the
  // position alone, so later rows are still checked.
  std::string::size_type at = 0;
  for (const char* row : line_rows) {
    auto found = r.out.find(row, at);
    EXPECT_NE(found, std::string::npos) << row << "\n" << r.out;
    if (found != std::string::npos) at = found;
  }
  auto verify = test::run_command({"llvm-dwarfdump", "--verify", path});
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;
}

}  // namespace
}  // namespace korvex
