// ARRAY statements lowered to one run-time call each.
#include "pb_lib_test_support.h"

#include <algorithm>
#include <map>

namespace korvex::test {
namespace {

class PbLibArray : public PbLibFixture {
 protected:
  // The values of k and of a's and b's data and count slots after a run.
  std::map<std::string, u64> slots(const pb_lib_execution& e) {
    std::map<std::string, u64> out;
    ir_interpreter& m = *e.machine;
    out["k"] = m.read(storage_of(e, "k"), pb_ir_i64());
    for (const char* name : {"a", "b"}) {
      pb_var* v = var(name);
      out[std::string(name) + ".data"] = m.read(m.temps[v->array_data.id], pb_ir_ptr());
      out[std::string(name) + ".count"] = m.read(m.temps[v->array_count.id], pb_ir_i64());
    }
    return out;
  }
};
using calls = std::vector<std::string>;

struct array_case {
  const char* statement;
  calls expected;
  const char* result_into;  // the slot that takes the routine's result, or null
};

// The declarations every case starts from: two dynamic arrays, a fixed one,
// an integer and a scalar.
const char* const kDeclarations =
    "DIM a() AS LONG\n"
    "DIM b() AS LONG\n"
    "DIM k AS LONG\n";

// The run-time array routines' stand-in answer: a count or position no
// slot holds before.
constexpr u64 kRoutineResult = 40;

TEST_F(PbLibArray, MembersAndTheirAcceptedForms) {
  const array_case cases[] = {
      {"ARRAY SORT a()", {"bestof_array_sort_i64"}, nullptr},
      {"array sort a()", {"bestof_array_sort_i64"}, nullptr},
      {"ARRAY SCAN a() 5, k", {"bestof_array_scan_i64"}, "k"},
      {"ARRAY SCAN a(), 5, k", {"bestof_array_scan_i64"}, "k"},
      // The position's variable is made by the statement, as an
      // assignment makes one.
      {"ARRAY SCAN a() 7, undeclared", {"bestof_array_scan_i64"}, nullptr},
      {"ARRAY INSERT a() 2, 5", {"bestof_array_insert_i64"}, "a.count"},
      {"ARRAY INSERT a(), 2, 5", {"bestof_array_insert_i64"}, "a.count"},
      // A start subscript of an array without elements is outside it:
      // error 9, and the routine is not called.
      {"ARRAY INSERT a(2), 5", {"bestof_throw", "bestof_array_insert_i64"}, nullptr},
      {"ARRAY INSERT a(2) 5", {"bestof_throw", "bestof_array_insert_i64"}, nullptr},
      {"ARRAY DELETE a(), 3", {"bestof_array_delete_i64"}, "a.count"},
      {"ARRAY DELETE a() 3", {"bestof_array_delete_i64"}, "a.count"},
      {"ARRAY DELETE a(3)", {"bestof_throw", "bestof_array_delete_i64"}, nullptr},
      {"ARRAY DELETE a((1) + k)", {"bestof_throw", "bestof_array_delete_i64"}, nullptr},
      {"ARRAY COPY a(), b()", {"bestof_array_copy"}, nullptr},
      {"ARRAY ASSIGN a() b()", {"bestof_array_copy"}, nullptr},
      {"ARRAY REVERSE a()", {"bestof_array_reverse_i64"}, nullptr},
      {"ARRAY SHIFT a() 1, 2", {"bestof_array_shift"}, nullptr},
      {"ARRAY SWAP a() 1, 2", {"bestof_array_swap_i64"}, nullptr},
      {"ARRAY UNIQUE a()", {"bestof_array_unique"}, "a.count"},
  };
  for (const array_case& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string(kDeclarations) + c.statement);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(comp_status_is_ok(r.status));
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    EXPECT_EQ(r.calls, c.expected) << r.ir;
    // Run it: the routine's result lands in its slot and nowhere else.
    pb_lib_execution e = execute([](ir_interpreter&, const pb_lib_call&) { return kRoutineResult; });
    ASSERT_TRUE(e.ok) << e.error << r.ir;
    std::map<std::string, u64> expected = {{"k", 0}, {"a.data", 0}, {"a.count", 0}, {"b.data", 0}, {"b.count", 0}};
    if (c.result_into) expected[c.result_into] = kRoutineResult;
    EXPECT_EQ(slots(e), expected) << r.ir;
  }
}

// INSERT and DELETE take one index, inside the parentheses or after them,
// and INSERT one value: any other form is refused, naming the array, and
// nothing is emitted for it.
TEST_F(PbLibArray, InsertAndDeleteFormsThatDoNotFitAreRefused) {
  // Line 2, after the declaration.
  const char* const kInsert = "2:1: ARRAY INSERT requires a(i) [FOR count], value or a() i, value 'a'";
  const char* const kDelete = "2:1: ARRAY DELETE requires a(i) [FOR count] or a() i 'a'";
  const std::pair<const char*, const char*> cases[] = {
      {"ARRAY INSERT a() 2", kInsert},         {"ARRAY INSERT a()", kInsert},
      {"ARRAY INSERT a(1) 2, 3", kInsert},     {"ARRAY INSERT a(1, 2), 3", "2:1: array has one dimension 'a'"},
      {"ARRAY DELETE a()", kDelete},           {"ARRAY DELETE a((1)), 2", kDelete},
      {"ARRAY DELETE a() 1, 2", kDelete},
      // No array named, or none in parentheses.
      {"ARRAY INSERT b(1), 2", "2:1: ARRAY INSERT requires an array: a(i) [FOR count], value or a() i, value 'b'"},
      {"ARRAY DELETE a", "2:1: ARRAY DELETE requires an array: a(i) [FOR count] or a() i 'a'"},
      {"ARRAY DELETE a(1", "2:1: ARRAY DELETE requires an array: a(i) [FOR count] or a() i 'a'"},
  };
  for (const auto& [statement, message] : cases) {
    SCOPED_TRACE(statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string("DIM a() AS LONG\n") + statement);
    EXPECT_EQ(r.messages, std::vector<std::string>{message});
    EXPECT_TRUE(r.calls.empty());
  }
}

// The other members refuse operands short of their form, and operands that
// name no array, naming the statement's form and the array; nothing is
// emitted for them.
TEST_F(PbLibArray, OtherFormsThatDoNotFitAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"ARRAY SCAN a()", "4:1: ARRAY SCAN requires a([first]) [FOR count], value, variable 'a'"},
      {"ARRAY SCAN a(), 5", "4:1: ARRAY SCAN requires a([first]) [FOR count], value, variable 'a'"},
      {"ARRAY SCAN a(), = 5, TO k", "4:1: ARRAY SCAN requires a([first]) [FOR count], value, variable 'a'"},
      {"ARRAY SHIFT a()", "4:1: ARRAY SHIFT requires a([first]) [FOR count], places, fill 'a'"},
      {"ARRAY SHIFT a() 1", "4:1: ARRAY SHIFT requires a([first]) [FOR count], places, fill 'a'"},
      {"ARRAY SWAP a() 1", "4:1: ARRAY SWAP requires a(), i, j 'a'"},
      {"ARRAY SWAP a(), , 2", "4:1: ARRAY SWAP requires a(), i, j 'a'"},
      {"ARRAY COPY a()", "4:1: ARRAY COPY requires a([first]) [FOR count], b([first]) [FOR count] 'a'"},
      {"ARRAY ASSIGN a(), b() 3", "4:1: ARRAY ASSIGN requires a([first]) [FOR count], b([first]) [FOR count] 'a'"},
      {"ARRAY COPY a(), k()", "4:1: ARRAY COPY requires an array: a([first]) [FOR count], b([first]) [FOR count] 'k'"},
      {"ARRAY COPY a() TO b()", "4:1: ARRAY COPY requires an array: a([first]) [FOR count], b([first]) [FOR count] 'TO b'"},
      {"ARRAY REVERSE nosuch()", "4:1: ARRAY REVERSE requires an array: a([first]) [FOR count] 'nosuch'"},
      {"ARRAY REVERSE k()", "4:1: ARRAY REVERSE requires an array: a([first]) [FOR count] 'k'"},
      {"ARRAY UNIQUE k", "4:1: ARRAY UNIQUE requires an array: a([first]) 'k'"},
      {"ARRAY SCAN k, 5, k", "4:1: ARRAY SCAN requires an array: a([first]) [FOR count], value, variable 'k'"},
      {"ARRAY SHIFT a(1, 2, 3", "4:1: ARRAY SHIFT requires an array: a([first]) [FOR count], places, fill 'a'"},
  };
  for (const auto& [statement, message] : cases) {
    SCOPED_TRACE(statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string(kDeclarations) + statement);
    EXPECT_EQ(r.messages, std::vector<std::string>{message});
    EXPECT_TRUE(r.calls.empty());
  }
}

TEST_F(PbLibArray, OperandsAndResultsGoWhereTheyBelong) {
  // a(1 TO 5) holds six cells, one below its lower bound; b(3 TO 4) five,
  // three below. The routines see the elements from the lower bound on:
  // the first such element, their number and positions less the bound.
  pb_lib_result r = run(std::string(kDeclarations) +
                        "REDIM a(1 TO 5)\n"
                        "REDIM b(3 TO 4)\n"
                        "ARRAY INSERT a() 2, 5\n"
                        "ARRAY SWAP b() 3, 4\n"
                        "ARRAY COPY a(), b()\n");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  const u64 a_cells = 0x7000, b_cells = 0x8000, inserted = 9;
  std::vector<u64> heap = {a_cells, b_cells};
  pb_lib_execution e = execute([&](ir_interpreter&, const pb_lib_call& call) -> u64 {
    if (call.callee == "bestof_heapalloc") {
      u64 at = heap.front();
      heap.erase(heap.begin());
      return at;
    }
    return call.callee == "bestof_array_insert_i64" ? inserted : 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  std::vector<pb_lib_call> made;
  for (const pb_lib_call& call : e.calls)
    if (call.callee.starts_with("bestof_array_")) made.push_back(call);
  EXPECT_EQ(made, (std::vector<pb_lib_call>{
                      // (first element, their number, position, value)
                      {"bestof_array_insert_i64", {a_cells + 8, 5, 1, 5}},
                      // SWAP passes the count too, so positions outside are refused.
                      {"bestof_array_swap_i64", {b_cells + 24, 2, 0, 1}},
                      // COPY: a's elements, grown by the insert, then b's.
                      {"bestof_array_copy", {a_cells + 8, inserted, b_cells + 24, 2}},
                  }))
      << r.ir;
  // The count slot takes the cells below the bound plus the routine's count.
  EXPECT_EQ(slots(e)["a.count"], 1 + inserted);
  EXPECT_EQ(slots(e)["a.data"], a_cells);
}

// Every member reads its run the same way: from the start subscript in the
// parentheses (LBOUND without one), for the FOR count (to UBOUND without
// one). A run that leaves the array raises error 9 and calls no routine.
TEST_F(PbLibArray, StartSubscriptAndCountGiveTheRun) {
  // a(1 TO 5): element i in the cell at a_cells + 8 * i.
  const u64 a_cells = 0x7000;
  struct run_case {
    const char* statement;
    pb_lib_call made;  // the routine called, none when error 9 is raised
  } cases[] = {
      {"ARRAY SORT a(2)", {"bestof_array_sort_i64", {a_cells + 16, 4}}},
      {"ARRAY SORT a(2) FOR 3, DESCEND", {"bestof_array_sort_typed", {a_cells + 16, 3, 0, 1}}},
      {"ARRAY REVERSE a(2) FOR 3", {"bestof_array_reverse_i64", {a_cells + 16, 3}}},
      {"ARRAY REVERSE a() FOR 2", {"bestof_array_reverse_i64", {a_cells + 8, 2}}},
      {"ARRAY REVERSE a(5) FOR 0", {"bestof_array_reverse_i64", {a_cells + 40, 0}}},
      {"ARRAY UNIQUE a(4)", {"bestof_array_unique", {a_cells + 32, 2}}},
      {"ARRAY SCAN a(3) FOR 2, 7, k", {"bestof_array_scan_i64", {a_cells + 24, 2, 7}}},
      // INSERT and DELETE at the run's start; a() i at i.
      {"ARRAY INSERT a(3) FOR 2, 9", {"bestof_array_insert_i64", {a_cells + 24, 2, 0, 9}}},
      {"ARRAY INSERT a() FOR 2, 1, 9", {"bestof_array_insert_i64", {a_cells + 8, 2, 0, 9}}},
      {"ARRAY DELETE a(5)", {"bestof_array_delete_i64", {a_cells + 40, 1, 0}}},
      {"ARRAY SHIFT a(2) FOR 3, 1, 7", {"bestof_array_shift", {a_cells + 16, 3, 1, 7}}},
      {"ARRAY COPY a(2) FOR 2, a(4)", {"bestof_array_copy", {a_cells + 16, 2, a_cells + 32, 2}}},
      // Outside: before LBOUND, past UBOUND, a count past UBOUND or below 0.
      {"ARRAY REVERSE a(0)", {}},
      {"ARRAY SORT a(6)", {}},
      {"ARRAY UNIQUE a(k - 1)", {}},
      {"ARRAY SORT a(5) FOR 2", {}},
      {"ARRAY SCAN a(1) FOR -1, 7, k", {}},
      {"ARRAY DELETE a() FOR 6, 1", {}},
      {"ARRAY COPY a(), a(6)", {}},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string(kDeclarations) + "REDIM a(1 TO 5)\n" + c.statement);
    EXPECT_TRUE(r.messages.empty()) << r.messages[0];
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    pb_lib_execution e = execute([&](ir_interpreter&, const pb_lib_call& call) -> u64 {
      return call.callee == "bestof_heapalloc" ? a_cells : 0;
    });
    ASSERT_TRUE(e.ok) << e.error << r.ir;
    std::vector<pb_lib_call> made;
    for (const pb_lib_call& call : e.calls)
      if (call.callee.starts_with("bestof_array_") || call.callee == "bestof_throw") made.push_back(call);
    std::vector<pb_lib_call> expected{c.made};
    if (c.made.callee.empty()) expected = {{"bestof_throw", {9}}};
    EXPECT_EQ(made, expected) << r.ir;
  }
}

// SCAN gives the subscript of the element found in its run, never one
// before the run's start, and LBOUND - 1 when none matches.
TEST_F(PbLibArray, ScanGivesASubscriptOfTheArray) {
  const struct {
    const char* statement;
    u64 found;  // the routine's answer: a position in the run, or -1
    u64 k;
  } cases[] = {
      {"ARRAY SCAN a(), 7, k", 1, 3},  {"ARRAY SCAN a(), 7, k", ~0ull, 1},
      {"ARRAY SCAN a(4), 7, k", 1, 5}, {"ARRAY SCAN a(4), 7, k", ~0ull, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string(kDeclarations) + "REDIM a(2 TO 6)\n" + c.statement);
    EXPECT_TRUE(r.messages.empty()) << r.messages[0];
    pb_lib_execution e = execute([&](ir_interpreter&, const pb_lib_call& call) -> u64 {
      if (call.callee == "bestof_heapalloc") return 0x7000;
      return call.callee == "bestof_array_scan_i64" ? c.found : 0;
    });
    ASSERT_TRUE(e.ok) << e.error << r.ir;
    EXPECT_EQ(slots(e)["k"], c.k) << r.ir;
  }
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
      // A CUR amount is the integer that holds it, the amount times 10000.
      {"DIM a(3) AS CUR", "2.5",
       {"bestof_array_sort_i64", "bestof_array_scan_i64", "bestof_array_insert_i64", "bestof_array_delete_i64",
        "bestof_array_shift", "bestof_array_unique"}},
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
  // A VARIANT array's handles are only moved: the members that compare,
  // store or drop elements refuse it.
  TearDown();
  SetUp();
  pb_lib_result r = run("DIM g() AS VARIANT\nDIM k AS LONG\nARRAY REVERSE g()\nARRAY SWAP g() 0, 1\nARRAY SCAN g() 1, k");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "5:1: ARRAY SCAN of a VARIANT array is not supported 'g'");
  EXPECT_EQ(r.calls, (calls{"bestof_array_reverse_i64", "bestof_array_swap_i64"}));
}

TEST_F(PbLibArray, ScanResultGoesOnlyIntoAnIntegerVariable) {
  pb_lib_result r = run("DIM a() AS LONG\nDIM s AS STRING\nARRAY SCAN a() 5, s");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "3:1: ARRAY SCAN gives the subscript found to integer places, not STRING 's'");
  EXPECT_TRUE(r.calls.empty());
}

// ARRAY SORT sorts the elements from LBOUND to UBOUND: all 11 of f(10), the
// 4 of g(1 TO 4) from element 1.
TEST_F(PbLibArray, SortOfAFixedArraySortsItsBounds) {
  pb_lib_result r = run("DIM f(10) AS LONG\nDIM g(1 TO 4) AS LONG\nARRAY SORT f()\nARRAY SORT g()");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  pb_var* f = var("f");
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->is_dynamic_array);
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  // g's first element is its second cell, at byte 8.
  EXPECT_EQ(pb_lib_calls_to(e, "bestof_array_sort_i64"),
            (std::vector<pb_lib_call>{{"bestof_array_sort_i64", {storage_of(e, "f"), 11}},
                                      {"bestof_array_sort_i64", {storage_of(e, "g") + 8, 4}}}))
      << r.ir;
}

// Each element kind sorts in its own order: integers ascending through the
// integer routine, every other kind or direction through the typed one with
// its order code (0 integers, 1 doubles, 2 texts, 3 SINGLEs, whose
// elements hold 4-byte floats) and direction; what the
// statement cannot honour is reported, not sorted some other way.
TEST_F(PbLibArray, SortChoosesTheOrderOfTheElementKind) {
  struct sort_case {
    const char* statement;
    const char* call;          // the routine
    std::vector<u64> ordering;  // the order and direction the typed routine is given
    const char* message;
  } cases[] = {
      {"ARRAY SORT n()", "bestof_array_sort_i64", {}, nullptr},
      {"ARRAY SORT n(), ASCEND", "bestof_array_sort_i64", {}, nullptr},
      {"ARRAY SORT n(), DESCEND", "bestof_array_sort_typed", {0, 1}, nullptr},
      {"ARRAY SORT d()", "bestof_array_sort_typed", {1, 0}, nullptr},
      {"ARRAY SORT f() DESCEND", "bestof_array_sort_typed", {3, 1}, nullptr},
      {"ARRAY SORT s()", "bestof_array_sort_typed", {2, 0}, nullptr},
      {"ARRAY SORT s(), descend", "bestof_array_sort_typed", {2, 1}, nullptr},
      // A start subscript or a FOR count gives the run sorted.
      {"ARRAY SORT n(2)", "bestof_array_sort_i64", {}, nullptr},
      {"ARRAY SORT n() FOR 3", "bestof_array_sort_i64", {}, nullptr},
      {"ARRAY SORT f(1) FOR 2, DESCEND", "bestof_array_sort_typed", {3, 1}, nullptr},
      // An option that is not built is named.
      {"ARRAY SORT n(), TAGARRAY t()", nullptr, {},
       "7:1: ARRAY SORT: option not supported (it takes ASCEND or DESCEND) 'TAGARRAY'"},
      {"ARRAY SORT n() COLLATE UCASE", nullptr, {},
       "7:1: ARRAY SORT: option not supported (it takes ASCEND or DESCEND) 'COLLATE'"},
      {"ARRAY SORT n(), ASCEND, DESCEND", nullptr, {},
       "7:1: ARRAY SORT: option not supported (it takes ASCEND or DESCEND) 'DESCEND'"},
      // No array, or a scalar, is refused rather than left unsorted.
      {"ARRAY SORT n", nullptr, {},
       "7:1: ARRAY SORT requires an array: a([first]) [FOR count] [, ASCEND | DESCEND] 'n'"},
      {"ARRAY SORT q()", nullptr, {},
       "7:1: ARRAY SORT requires an array: a([first]) [FOR count] [, ASCEND | DESCEND] 'q'"},
      {"ARRAY SORT v()", nullptr, {}, "7:1: ARRAY SORT of a VARIANT array is not supported 'v'"},
  };
  for (const sort_case& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string("DIM n(3) AS LONG\nDIM d() AS DOUBLE\nDIM f(2) AS SINGLE\n"
                                      "DIM s() AS STRING\nDIM v() AS VARIANT\nDIM q AS LONG\n") +
                          c.statement);
    if (c.message) {
      ASSERT_EQ(r.messages.size(), 1u);
      EXPECT_EQ(r.messages[0], c.message);
      for (const std::string& callee : r.calls) EXPECT_FALSE(callee.starts_with("bestof_array_sort")) << r.ir;
      continue;
    }
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    pb_lib_execution e = execute();
    ASSERT_TRUE(e.ok) << e.error << r.ir;
    std::vector<pb_lib_call> sorts;
    for (const pb_lib_call& call : e.calls)
      if (call.callee.starts_with("bestof_array_sort")) sorts.push_back(call);
    ASSERT_EQ(sorts.size(), 1u) << r.ir;
    EXPECT_EQ(sorts[0].callee, c.call);
    ASSERT_GE(sorts[0].args.size(), 2 + c.ordering.size());
    EXPECT_EQ(std::vector<u64>(sorts[0].args.end() - c.ordering.size(), sorts[0].args.end()), c.ordering);
  }
}

}  // namespace
}  // namespace korvex::test
