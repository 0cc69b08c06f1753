// SPLIT, REPLACE and PARSE.
#include <bit>

#include "pb_lib_test_support.h"

namespace korvex::test {
namespace {

using PbLibString = PbLibFixture;
using calls = std::vector<std::string>;

TEST_F(PbLibString, SplitFormsFillADynamicArray) {
  const char* const forms[] = {
      "SPLIT s, \",\" INTO parts()",
      "SPLIT s, USING d INTO parts",
      "SPLIT s, parts",
      "split \"a,b\", parts",
  };
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string("DIM s AS STRING\nDIM d AS STRING\n") + form);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    // The split, then the release of the array's old texts and block.
    EXPECT_EQ(r.calls, (calls{"bestof_split_stmt", "bestof_str_array_free", "GetProcessHeap", "HeapFree"}));
    pb_var* parts = var("parts");
    ASSERT_NE(parts, nullptr);
    EXPECT_TRUE(parts->is_dynamic_array);
    // The element storage and the count both reach the array's slots.
    EXPECT_NE(r.ir.find("store v" + std::to_string(parts->array_data.id) + ",v"), std::string::npos) << r.ir;
    EXPECT_NE(r.ir.find("store v" + std::to_string(parts->array_count.id) + ",v"), std::string::npos) << r.ir;
  }
}

// A variable that is no array stays what it is: SPLIT is refused there.
TEST_F(PbLibString, SplitIntoAScalarIsReported) {
  pb_lib_result r = run("DIM k AS LONG\nSPLIT \"1,2\", k");
  const std::vector<std::string> expected = {
      "2:1: SPLIT fills an array of texts (STRING, WSTRING or STRING * n): this is a LONG variable 'k'"};
  EXPECT_EQ(r.messages, expected);
  EXPECT_TRUE(r.calls.empty());
  pb_var* k = var("k");
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->is_dynamic_array);
}

TEST_F(PbLibString, SplitWithoutDelimiterOrArrayIsReported) {
  pb_lib_result r = run("DIM s AS STRING\nSPLIT s INTO parts()\nSPLIT s, USING \";\"");
  const std::vector<std::string> expected = {
      "2:1: SPLIT: expected source, delimiter INTO array",
      "3:1: SPLIT: expected source, delimiter INTO array",
  };
  EXPECT_EQ(r.messages, expected);
  EXPECT_TRUE(r.calls.empty());
}

TEST_F(PbLibString, ReplaceLiteralsInAStringVariable) {
  pb_lib_result r = run(
      "DIM s AS STRING\nDIM t AS STRING * 4\n"
      "REPLACE \"a\" WITH \"bb\" IN s\n"
      "REPLACE \"a\" IN t");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // Each replacement frees the text it replaced; the fixed-length one reads
  // its 4 characters (blanks while fresh), copies the result into its own
  // buffer and frees the result.
  EXPECT_EQ(r.calls, (calls{"bestof_str_replace", "bestof_str_free", "bestof_str_fixed", "bestof_str_replace",
                            "bestof_str_fixed_store", "bestof_str_free", "bestof_str_fixed"}));
  EXPECT_EQ(var("s")->has_const_text, 0);
  EXPECT_NE(r.ir.find("bestof_str_fixed,v"), std::string::npos);
  EXPECT_NE(r.ir.find(",4,0\n"), std::string::npos);
}

// A REPLACE that names no variable, or an unknown one, is refused instead of
// compiling into nothing.
TEST_F(PbLibString, ReplaceWithoutItsVariableIsReported) {
  pb_lib_result r = run(
      "DIM s AS STRING\n"
      "REPLACE \"a\" WITH \"b\"\n"
      "REPLACE \"a\" WITH IN s\n"
      "REPLACE \"a\" WITH \"b\" IN nosuch");
  const std::vector<std::string> expected = {
      "2:1: REPLACE: expected search [WITH replacement] IN variable",
      "3:1: REPLACE: expected search [WITH replacement] IN variable",
      "4:1: REPLACE: unknown variable 'nosuch'",
  };
  EXPECT_EQ(r.messages, expected);
}

TEST_F(PbLibString, ByReferenceTargetsAreReadAndWrittenThroughTheReference) {
  const char* const statements[] = {
      "REPLACE \"a\" WITH \"b\" IN s",
      "CLIPBOARD GET s",
      "LINE INPUT s",
      "READ$ #1, 4, s",
  };
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string("DIM s AS STRING\n@byref s\n") + statement);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    pb_var* v = var("s");
    ASSERT_NE(v, nullptr);
    const std::string slot = "v" + std::to_string(v->storage.id);
    // The slot is only read (the reference) in the body; the new text is
    // stored through the loaded address, never into the slot itself.
    u64 body = r.ir.find("block body");
    EXPECT_NE(r.ir.find("load -> ", body), std::string::npos);
    EXPECT_EQ(r.ir.find("store " + slot + ",", body), std::string::npos) << r.ir;
    EXPECT_NE(r.ir.find(" " + slot + "\n", body), std::string::npos) << r.ir;
  }
}

TEST_F(PbLibString, ParseNumbersFields) {
  pb_lib_result r = run(
      "DIM s AS STRING\nDIM a AS LONG\nDIM b AS LONG\n"
      "PARSE s, \",\", a, b\n"
      "PARSE s, \";\", a, bBINARY\n"
      "PARSE s, \",\", a%, other, b\n");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // Each field is a new string; the LONG targets get the whole number VALI
  // reads in it (one past the 64-bit integers raises error 6 there), and
  // the string is freed.
  calls expected_calls;
  auto field_calls = [&](const char* read) {
    expected_calls.insert(expected_calls.end(), {read, "bestof_val", "bestof_str_free"});
  };
  field_calls("bestof_parse_field");
  field_calls("bestof_parse_field");
  expected_calls.push_back("bestof_str_len");
  field_calls("bestof_parse_binary");
  field_calls("bestof_parse_binary");
  for (int k = 0; k < 3; ++k) field_calls("bestof_parse_field");
  EXPECT_EQ(r.calls, expected_calls);
  // Run with a stand-in: the k-th field read is the text at 0x5000 + k,
  // whose VALI is 100 + k; the text s is 7 long.
  const u64 texts_at = 0x5000;
  u64 fields = 0;
  pb_lib_execution e = execute([&](ir_interpreter&, const pb_lib_call& call) -> u64 {
    if (call.callee == "bestof_parse_field" || call.callee == "bestof_parse_binary") return texts_at + ++fields;
    if (call.callee == "bestof_val") return call.args.at(0) - texts_at + 100;
    return call.callee == "bestof_str_len" ? 7 : 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  std::vector<std::string> expected;
  auto add = [&](const std::string& read, int k) {
    const std::string field = std::to_string(texts_at + k);
    expected.insert(expected.end(), {read, "bestof_val(" + field + ")", "bestof_str_free(" + field + ")"});
  };
  // Field numbers: 1 and 2 for the first statement; the binary form passes the text's length last; the third
  // statement fills a variable it makes, other, with field 2 (a name
  // written nowhere before, as an assignment makes it) and b with field 3.
  add("bestof_parse_field(0, \",\", 1)", 1);
  add("bestof_parse_field(0, \",\", 2)", 2);
  expected.push_back("bestof_str_len(0)");
  add("bestof_parse_binary(0, \";\", 1, 7)", 3);
  add("bestof_parse_binary(0, \";\", 2, 7)", 4);
  add("bestof_parse_field(0, \",\", 1)", 5);
  add("bestof_parse_field(0, \",\", 2)", 6);
  add("bestof_parse_field(0, \",\", 3)", 7);
  EXPECT_EQ(pb_lib_call_texts(e), expected) << r.ir;
  // The LONG targets hold the number of their last field.
  EXPECT_EQ(e.machine->read(storage_of(e, "a"), pb_ir_i64()), 105u);
  EXPECT_EQ(e.machine->read(storage_of(e, "b"), pb_ir_i64()), 107u);
}

}  // namespace
}  // namespace korvex::test
