// ARRAY statements lowered to one run-time call each.
#include "pb_lib_test_support.h"

#include <algorithm>

namespace korvex::test {
namespace {

using PbLibArray = PbLibFixture;
using calls = std::vector<std::string>;

struct array_case {
  const char* statement;
  calls expected;
  size_t stores_after;  // stores emitted by the statement itself
};

// The declarations every case starts from: two dynamic arrays, a fixed one,
// an integer and a scalar.
const char* const kDeclarations =
    "DIM a() AS LONG\n"
    "DIM b() AS LONG\n"
    "DIM k AS LONG\n";

TEST_F(PbLibArray, MembersAndTheirAcceptedForms) {
  const array_case cases[] = {
      {"ARRAY SORT a()", {"bestof_array_sort_i64"}, 0},
      {"array sort a()", {"bestof_array_sort_i64"}, 0},
      {"ARRAY SORT a", {}, 0},
      {"ARRAY REVERSE nosuch()", {}, 0},
      {"ARRAY REVERSE k()", {}, 0},
      {"ARRAY SCAN a() 5, k", {"bestof_array_scan_i64"}, 1},
      {"ARRAY SCAN a(), 5, k", {}, 0},
      {"ARRAY SCAN a() 7, undeclared", {}, 0},
      {"ARRAY INSERT a() 2, 5", {"bestof_array_insert_i64"}, 1},
      {"ARRAY INSERT a(), 2, 5", {}, 0},
      {"ARRAY DELETE a(), 3", {"bestof_array_delete_i64"}, 1},
      {"ARRAY DELETE a() 3", {"bestof_array_delete_i64"}, 1},
      {"ARRAY DELETE a(3)", {}, 0},
      {"ARRAY DELETE a((1)), 2", {"bestof_array_delete_i64"}, 1},
      {"ARRAY COPY a(), b()", {"bestof_array_copy"}, 0},
      {"ARRAY ASSIGN a() b()", {"bestof_array_copy"}, 0},
      {"ARRAY COPY a(), k()", {}, 0},
      {"ARRAY REVERSE a()", {"bestof_array_reverse_i64"}, 0},
      {"ARRAY SHIFT a() 1, 2", {"bestof_array_shift"}, 0},
      {"ARRAY SWAP a() 1, 2", {"bestof_array_swap_i64"}, 0},
      {"ARRAY SWAP a() 1", {}, 0},
      {"ARRAY UNIQUE a()", {"bestof_array_unique"}, 1},
  };
  for (const array_case& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    pb_lib_result base = run(kDeclarations);
    size_t base_stores = pb_lib_count(base.ir, "store ");
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string(kDeclarations) + c.statement);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(pb_ok(r.status));
    EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
    EXPECT_EQ(r.calls, c.expected) << r.ir;
    EXPECT_EQ(pb_lib_count(r.ir, "store "), base_stores + c.stores_after) << r.ir;
  }
}

TEST_F(PbLibArray, OperandsAndResultsGoWhereTheyBelong) {
  pb_lib_result r = run(std::string(kDeclarations) +
                        "ARRAY INSERT a() 2, 5\n"
                        "ARRAY SWAP b() 1, 2\n"
                        "ARRAY COPY a(), b()\n");
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  pb_var* a = var("a");
  pb_var* b = var("b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::string a_data = "v" + std::to_string(a->data_slot.id);
  const std::string a_count = "v" + std::to_string(a->bound_slot.id);
  // INSERT: (data, count, 2, 5), result stored into the count slot.
  EXPECT_NE(r.ir.find("bestof_array_insert_i64,v"), std::string::npos);
  EXPECT_NE(r.ir.find(",2,5\n"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("store " + a_count + ",v"), std::string::npos) << r.ir;
  // SWAP passes no count: (data, 1, 2).
  u64 swap = r.ir.find("bestof_array_swap_i64,");
  ASSERT_NE(swap, std::string::npos);
  std::string swap_line = r.ir.substr(swap, r.ir.find('\n', swap) - swap);
  EXPECT_EQ(std::count(swap_line.begin(), swap_line.end(), ','), 3) << swap_line;
  // COPY loads a's data and count, then b's.
  EXPECT_NE(r.ir.find("load -> "), std::string::npos);
  EXPECT_NE(r.ir.find(a_data), std::string::npos);
}

TEST_F(PbLibArray, ScanResultGoesOnlyIntoAnIntegerVariable) {
  pb_lib_result r = run("DIM a() AS LONG\nDIM s AS STRING\nARRAY SCAN a() 5, s");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "3:1: ARRAY SCAN: result variable must be an integer variable");
  EXPECT_TRUE(r.calls.empty());
}

// ARRAY SORT sorts the elements from LBOUND to UBOUND: all 11 of f(10), the
// 4 of g(1 TO 4) from element 1; a scalar is no array and is left alone.
TEST_F(PbLibArray, SortOfAFixedArraySortsItsBounds) {
  pb_lib_result r = run("DIM f(10) AS LONG\nDIM g(1 TO 4) AS LONG\nDIM q AS LONG\nARRAY SORT f()\n"
                        "ARRAY SORT g()\nARRAY SORT q()");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  pb_var* f = var("f");
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->is_dynamic_array);
  EXPECT_EQ(pb_lib_count(r.ir, "bestof_array_sort_i64,v"), 2u) << r.ir;
  EXPECT_NE(r.ir.find("sub -> "), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find(",8\n"), std::string::npos) << r.ir;  // g's first element at byte 8
}

}  // namespace
}  // namespace korvex::test
