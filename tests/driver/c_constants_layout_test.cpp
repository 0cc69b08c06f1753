// C constant places and alignment requests through the compiler binary: what
// cannot be built is refused where it is written, at file:line:col, naming
// it (what can is proved by the programs of tests/e2e/c).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

struct place_refusal {
  const char* source;
  std::string error;  // the first line of standard error after "<n>.c:"
};

void expect_place_refusals(const char* prefix, const std::vector<place_refusal>& cases) {
  std::string dir = scratch_dir();
  int n = 0;
  for (const place_refusal& c : cases) {
    std::string name = prefix + std::to_string(n++) + ".c";
    write_file(dir + "/" + name, c.source);
    command_result r = run_korvex({"-c", name}, dir);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), name + ":" + c.error) << c.source;
    EXPECT_EQ(r.exit_code, 1) << c.source;
  }
}

// A bit-field's width is an integer constant expression like any other
// constant place; what is not one is refused naming the field.
TEST(CConstantPlaces, WidthsThatAreNoConstantsAreRefused) {
  expect_place_refusals("width", {
      {"int n;\nstruct s { int a : n; };\n", "2:20: error: C bit-field width must be an integer constant expression 'a'"},
      {"struct s { int a : WIDTH; };\n", "1:20: error: unknown C identifier 'WIDTH'"},
      {"struct s { unsigned a : 2.5; };\n", "1:25: error: C bit-field width must be an integer constant expression 'a'"},
      {"struct s { int a : 3 - 5; };\n", "1:16: error: negative width in C bit-field 'a'"},
      {"struct s { int : -1; };\n", "1:18: error: negative width in C bit-field"},
  });
}

// An alignment asked for by _Alignas or the aligned attribute is built; one
// that cannot be is refused where it is written, naming it.
TEST(CConstantPlaces, AlignmentRequestsThatCannotBeBuiltAreRefused) {
  expect_place_refusals("align", {
      {"int v __attribute__((aligned(3)));\n", "1:22: error: requested C alignment is not a power of 2 'aligned(3)'"},
      {"_Alignas(8192) char big;\n",
       "1:1: error: requested C alignment is above the largest korvex makes, 4096 '_Alignas(8192)'"},
      {"int n;\nint main(void) { _Alignas(n) int x = 0; return x; }\n",
       "2:18: error: C _Alignas needs an integer constant expression or a type name 'n'"},
      {"typedef _Alignas(16) int T;\n",
       "1:9: error: C _Alignas cannot apply to a typedef; __attribute__((aligned(n))) can '_Alignas'"},
      {"struct s { char c; int b : 3 __attribute__((aligned(8))); };\n",
       "1:24: error: C bit-field cannot be given an alignment 'b'"},
      {"struct s { _Alignas(4) int b : 3; };\n", "1:28: error: C bit-field cannot be given an alignment 'b'"},
      {"struct s { _Alignas(4) int : 3; };\n", "1:28: error: C bit-field cannot be given an alignment"},
      {"void f(void) __attribute__((aligned(16)));\n", "1:6: error: C function cannot be given an alignment 'f'"},
      // Before the declarator as after it, whatever declares the function.
      {"__attribute__((aligned(256))) static int f(int);\n",
       "1:42: error: C function cannot be given an alignment 'f'"},
      {"static __attribute__((aligned(16))) int h(int x) { return x; }\n",
       "1:41: error: C function cannot be given an alignment 'h'"},
      {"__attribute__((aligned(16))) int (*fp(void))(int);\n",
       "1:36: error: C function cannot be given an alignment 'fp'"},
      {"typedef int fn(int);\n__declspec(aligned(16)) fn k;\n",
       "2:28: error: C function cannot be given an alignment 'k'"},
      // __declspec(aligned(n)) and an attribute of a pointer level are read
      // as the other places are.
      {"struct s { __declspec(aligned(8)) int b : 3; };\n",
       "1:39: error: C bit-field cannot be given an alignment 'b'"},
      {"__declspec(aligned(3)) int v;\n", "1:12: error: requested C alignment is not a power of 2 'aligned(3)'"},
      {"int * __attribute__((aligned(3))) p;\n",
       "1:22: error: requested C alignment is not a power of 2 'aligned(3)'"},
      {"typedef int T16 __attribute__((aligned(16)));\nT16 arr[3];\n",
       "2:5: error: alignment of C array elements is greater than their size"},
      // A local aligned beyond 16 bytes takes a slot larger by its alignment.
      {"int main(void) {\n  _Alignas(4096) char big[536870000];\n  return big[0];\n}\n",
       "2:23: error: C object is too large 'big'"},
  });
}

}  // namespace
}  // namespace korvex::test
