// ARRAY statements lowered to one run-time call each.
#include "pb_lib_test_support.h"

#include <algorithm>
#include <regex>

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
      {"ARRAY SCAN a(), 5, k", {"bestof_array_scan_i64"}, 1},
      {"ARRAY SCAN a() 7, undeclared", {}, 0},
      {"ARRAY INSERT a() 2, 5", {"bestof_array_insert_i64"}, 1},
      {"ARRAY INSERT a(), 2, 5", {"bestof_array_insert_i64"}, 1},
      {"ARRAY INSERT a() 2", {}, 0},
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
    EXPECT_TRUE(comp_status_is_ok(r.status));
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    EXPECT_EQ(r.calls, c.expected) << r.ir;
    EXPECT_EQ(pb_lib_count(r.ir, "store "), base_stores + c.stores_after) << r.ir;
  }
}

TEST_F(PbLibArray, OperandsAndResultsGoWhereTheyBelong) {
  pb_lib_result r = run(std::string(kDeclarations) +
                        "ARRAY INSERT a() 2, 5\n"
                        "ARRAY SWAP b() 1, 2\n"
                        "ARRAY COPY a(), b()\n");
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  pb_var* a = var("a");
  pb_var* b = var("b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::string a_data = "v" + std::to_string(a->array_data.id);
  const std::string a_count = "v" + std::to_string(a->array_count.id);
  // INSERT: (first element, their number, position, 5): the routine sees
  // the elements from the lower bound (kept at run time) on, the position
  // is the subscript 2 less that bound, and the count slot takes the
  // elements below the bound plus the count the routine returns.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.ir, m, std::regex("sub -> (\\d+) 2,v\\d+\n"))) << r.ir;
  const std::string position = "v" + m[1].str();
  ASSERT_TRUE(std::regex_search(
      r.ir, m, std::regex("call -> (\\d+) bestof_array_insert_i64,v\\d+,(v\\d+)," + position + ",5\n")))
      << r.ir;
  const std::string result = "v" + m[1].str(), counted = m[2].str();
  ASSERT_TRUE(std::regex_search(r.ir, m, std::regex("sub -> (\\d+) v\\d+," + counted + "\n"))) << r.ir;
  const std::string below = "v" + m[1].str();
  ASSERT_TRUE(std::regex_search(r.ir, m, std::regex("add -> (\\d+) " + below + "," + result + "\n"))) << r.ir;
  EXPECT_NE(r.ir.find("store " + a_count + ",v" + m[1].str() + "\n"), std::string::npos) << r.ir;
  // SWAP passes the count too, so positions outside the array are refused:
  // (data, count, position, position).
  u64 swap = r.ir.find("bestof_array_swap_i64,");
  ASSERT_NE(swap, std::string::npos);
  std::string swap_line = r.ir.substr(swap, r.ir.find('\n', swap) - swap);
  EXPECT_EQ(std::count(swap_line.begin(), swap_line.end(), ','), 4) << swap_line;
  // COPY loads a's data and count, then b's.
  EXPECT_NE(r.ir.find("load -> "), std::string::npos);
  EXPECT_NE(r.ir.find(a_data), std::string::npos);
}

TEST_F(PbLibArray, EachElementKindHasItsRoutines) {
  const struct {
    const char* declaration;
    const char* value;  // an element value of the kind
    calls expected;
  } cases[] = {
      {"DIM a(1 TO 4) AS LONG", "7",
       {"bestof_array_sort_i64", "bestof_array_scan_i64", "bestof_array_insert_i64", "bestof_array_delete_i64",
        "bestof_array_shift", "bestof_array_unique"}},
      {"DIM a(3) AS DOUBLE", "2.5",
       {"bestof_array_sort_typed", "bestof_array_scan_f64", "bestof_array_insert_i64", "bestof_array_delete_i64",
        "bestof_array_shift", "bestof_array_unique_f64"}},
      {"DIM a() AS STRING", "\"x\"",
       {"bestof_array_sort_typed", "bestof_array_scan_str", "bestof_array_insert_str", "bestof_array_delete_str",
        "bestof_array_shift_str", "bestof_array_unique_str"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declaration);
    TearDown();
    SetUp();
    std::string v = c.value;
    pb_lib_result r = run(std::string(c.declaration) + "\nDIM k AS LONG\nARRAY SORT a()\nARRAY SCAN a() " + v +
                          ", k\nARRAY INSERT a() 2, " + v + "\nARRAY DELETE a() 2\nARRAY SHIFT a() 1, " + v +
                          "\nARRAY UNIQUE a()");
    EXPECT_TRUE(r.messages.empty()) << r.messages[0];
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    calls made;
    for (const std::string& call : r.calls)
      if (call != "memset") made.push_back(call);  // the zeroing of a fixed array's storage
    EXPECT_EQ(made, c.expected) << r.ir;
  }
  // Elements of other kinds are refused.
  TearDown();
  SetUp();
  pb_lib_result r = run("DIM g() AS VARIANT\nARRAY REVERSE g()");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "2:1: ARRAY: elements must be numbers or dynamic strings");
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
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  pb_var* f = var("f");
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->is_dynamic_array);
  EXPECT_EQ(pb_lib_count(r.ir, "bestof_array_sort_i64,v"), 2u) << r.ir;
  EXPECT_NE(r.ir.find("sub -> "), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find(",8\n"), std::string::npos) << r.ir;  // g's first element at byte 8
}

// Each element kind sorts in its own order: integers ascending through the
// integer routine, every other kind or direction through the typed one with
// its order code (0 integers, 1 floats, 2 texts) and direction; what the
// statement cannot honour is reported, not sorted some other way.
TEST_F(PbLibArray, SortChoosesTheOrderOfTheElementKind) {
  struct sort_case {
    const char* statement;
    const char* call;  // the routine and the order and direction it is given
    const char* message;
  } cases[] = {
      {"ARRAY SORT n()", "bestof_array_sort_i64,", nullptr},
      {"ARRAY SORT n(), ASCEND", "bestof_array_sort_i64,", nullptr},
      {"ARRAY SORT n(), DESCEND", ",0,1\n", nullptr},
      {"ARRAY SORT d()", ",1,0\n", nullptr},
      {"ARRAY SORT f() DESCEND", ",1,1\n", nullptr},
      {"ARRAY SORT s()", ",2,0\n", nullptr},
      {"ARRAY SORT s(), descend", ",2,1\n", nullptr},
      {"ARRAY SORT n() FOR 3", nullptr, "6:1: ARRAY SORT: unsupported option"},
      {"ARRAY SORT v()", nullptr, "6:1: ARRAY SORT of a VARIANT array is not supported"},
  };
  for (const sort_case& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string("DIM n(3) AS LONG\nDIM d() AS DOUBLE\nDIM f(2) AS SINGLE\n"
                                      "DIM s() AS STRING\nDIM v() AS VARIANT\n") +
                          c.statement);
    if (c.message) {
      ASSERT_EQ(r.messages.size(), 1u);
      EXPECT_EQ(r.messages[0], c.message);
      EXPECT_EQ(pb_lib_count(r.ir, "bestof_array_sort"), 0u) << r.ir;
      continue;
    }
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    EXPECT_NE(r.ir.find(c.call), std::string::npos) << r.ir;
    if (c.call[0] == ',') {
      EXPECT_EQ(pb_lib_count(r.ir, "bestof_array_sort_typed,v"), 1u) << r.ir;
    }
  }
}

}  // namespace
}  // namespace korvex::test
