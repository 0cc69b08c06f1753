// B64 values as their types allow, seen from outside: an address is taken
// of a place only, a return and a call's value match the function's
// result type, a struct value is copied whole and is no word, a global's
// initializer does not read the global, and the operators B64 lacks are
// named with the form to write. Each fault is one message at its place,
// naming what it concerns, and nothing is built.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

std::string main_with(const std::string& body) { return "fn main(): i64 {\n" + body + "  return 0;\n}\n"; }

const char kPair[] = "struct P { x: i64; y: i64; }\n";

TEST(B64Values, AddressOfAValueThatIsNoPlace) {
  const std::string message = "error: expression is not addressable ";
  const only_error_case cases[] = {
      {"literal.b64", main_with("  let p: *i64 = &5;\n  let q: i64 = *p;\n"), "2:17: " + message + "'5'"},
      {"sum.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &(x + 1);\n"), "3:17: " + message + "'(x + 1)'"},
      {"call.b64", "fn f(): i64 { return 1; }\n" + main_with("  let p: *i64 = &f();\n"), "3:17: " + message + "'f()'"},
      {"true.b64", main_with("  let p: *i64 = &true;\n"), "2:17: " + message + "'true'"},
      {"string.b64", main_with("  let p: *i64 = &\"text\";\n"), "2:17: " + message + "'\"text\"'"},
      // A member of a call's result is a value, as the result is.
      {"member_of_result.b64",
       std::string(kPair) + "fn make(): P { let r: P; return r; }\n" + main_with("  let p: *i64 = &make().y;\n"),
       "4:17: " + message + "'make().y'"},
      // Every other operator's result is a value too.
      {"char.b64", main_with("  let p: *i64 = &'a';\n"), "2:17: " + message + "''a''"},
      {"negated.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &-x;\n"), "3:17: " + message + "'-x'"},
      {"not.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &!x;\n"), "3:17: " + message + "'!x'"},
      {"compare.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &(x < 2);\n"), "3:17: " + message + "'(x < 2)'"},
      {"logical.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &(x && 1);\n"),
       "3:17: " + message + "'(x && 1)'"},
      {"address.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &(&x);\n"), "3:17: " + message + "'(&x)'"},
      {"cast.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &cast<i64>(x);\n"),
       "3:17: " + message + "'cast<i64>(x)'"},
      {"sizeof.b64", main_with("  let p: *i64 = &sizeof(i64);\n"), "2:17: " + message + "'sizeof(i64)'"},
      {"assignment.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &(x = 2);\n"),
       "3:17: " + message + "'(x = 2)'"},
      {"compound.b64", main_with("  let x: i64 = 1;\n  let p: *i64 = &(x += 2);\n"),
       "3:17: " + message + "'(x += 2)'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

TEST(B64Values, ReturnsAndCallsMatchTheResultType) {
  const only_error_case cases[] = {
      {"void_return.b64", "fn nothing(): void {\n  return 5;\n}\n" + main_with("  nothing();\n"),
       "2:10: error: a void function returns no value 'nothing'"},
      {"void_nested.b64", "fn nothing(k: i64): void {\n  if k > 0 { while k > 9 { return true; } }\n}\n" + main_with(""),
       "2:35: error: a void function returns no value 'nothing'"},
      {"void_of_void.b64", "fn none(): void { }\nfn nothing(): void {\n  return none();\n}\n" + main_with(""),
       "3:10: error: a void function returns no value 'nothing'"},
      {"void_call.b64", "fn nothing(): void { }\n" + main_with("  let x: i64 = nothing();\n"),
       "3:16: error: a call of a void function gives no value 'nothing'"},
      {"void_extern.b64", "extern fn ExitProcess(code: i64): void;\n" + main_with("  let x: i64 = ExitProcess(0) + 1;\n"),
       "3:16: error: a call of a void function gives no value 'ExitProcess'"},
      {"no_value.b64", "fn f(): i64 {\n  return;\n}\n" + main_with(""),
       "2:3: error: return without a value in a function with a return type 'f'"},
      {"struct_result.b64", std::string(kPair) + "fn f(): P {\n  return 5;\n}\n" + main_with(""),
       "3:10: error: expected a value of struct 'P', got '5'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

TEST(B64Values, StructValuesAreWholeValuesOfTheirStruct) {
  const std::string two = std::string(kPair) + "struct Q { x: i64; y: i64; }\n";
  const only_error_case cases[] = {
      {"word.b64", std::string(kPair) + main_with("  let p: P;\n  let w: i64 = p.x + p;\n"),
       "4:22: error: a struct value is not a word (use one of its members) 'p'"},
      {"condition.b64", std::string(kPair) + main_with("  let p: P;\n  if p { return 1; }\n"),
       "4:6: error: a struct value is not a word (use one of its members) 'p'"},
      {"word_argument.b64",
       std::string(kPair) + "fn f(x: i64): i64 { return x; }\n" + main_with("  let p: P;\n  f(p);\n"),
       "5:5: error: a struct value is not a word (use one of its members) 'p'"},
      {"from_number.b64", std::string(kPair) + main_with("  let q: P = 5;\n"),
       "3:14: error: expected a value of struct 'P', got '5'"},
      {"other_struct.b64", two + "fn f(p: P): i64 { return p.x; }\n" + main_with("  let q: Q;\n  f(q);\n"),
       "6:5: error: expected a value of struct 'P', got 'q'"},
      {"assign_other.b64", two + main_with("  let p: P;\n  let q: Q;\n  p = q;\n"),
       "6:7: error: expected a value of struct 'P', got 'q'"},
      {"compound.b64", std::string(kPair) + main_with("  let p: P;\n  p += 1;\n"),
       "4:3: error: a struct value is not a word (use one of its members) 'p'"},
      {"cast.b64", std::string(kPair) + main_with("  let x: i64 = cast<P>(5);\n"),
       "3:21: error: cannot cast to a struct value (cast to a pointer to it and use '->') 'P'"},
      {"result_assigned.b64", std::string(kPair) + "fn make(): P { let r: P; return r; }\n" + main_with("  make().x = 5;\n"),
       "4:12: error: left side of assignment is not assignable"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// A call made before its callee is declared passes every argument as the
// word it is and takes the whole result word, which a bool parameter (read
// from its low byte) or a struct parameter or result (passed as C passes
// it) cannot take.
TEST(B64Values, BoolAndStructSignaturesAreDeclaredBeforeTheirCalls) {
  const std::string message = "error: a function with a bool or struct parameter or result must be declared before its "
                              "first call ";
  const only_error_case cases[] = {
      {"bool_param.b64", main_with("  flag(256);\n") + "fn flag(b: bool): i64 { return b; }\n",
       "2:3: " + message + "'flag'"},
      {"struct_param.b64",
       std::string(kPair) + main_with("  let p: P;\n  take(p);\n") + "fn take(p: P): i64 { return p.x; }\n",
       "4:3: " + message + "'take'"},
      {"struct_result.b64",
       std::string(kPair) + main_with("  make(1);\n") + "fn make(x: i64): P { let r: P; r.x = x; return r; }\n",
       "3:3: " + message + "'make'"},
      {"extern_mismatch.b64", "extern fn f(b: bool): i64;\nfn f(b: i64): i64 {\n  return b;\n}\n" + main_with(""),
       "2:4: error: definition of 'f' does not match its extern declaration"},
  };
  expect_each_only_error(cases, std::size(cases));
}

TEST(B64Values, GlobalInitializerNamingItself) {
  const std::string message = "error: a global's initializer names the global itself ";
  const only_error_case cases[] = {
      {"var.b64", "var a: i64 = a * 2 + 7;\n" + main_with(""), "1:14: " + message + "'a'"},
      {"const.b64", "const c: i64 = 1 + (c);\n" + main_with(""), "1:21: " + message + "'c'"},
      {"bool.b64", "var b: bool = !b;\n" + main_with(""), "1:16: " + message + "'b'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

TEST(B64Values, BitwiseCompoundAssignmentsAreNamed) {
  const only_error_case cases[] = {
      {"and.b64", main_with("  let x: i64 = 6;\n  x &= 3;\n"),
       "3:5: error: B64 has no '&=' operator (write x = x & 3)"},
      {"or.b64", main_with("  let a: *i64 = \"abcdefgh\";\n  a[0] |= 1 << 8;\n"),
       "3:8: error: B64 has no '|=' operator (write a[0] = a[0] | (1 << 8))"},
      {"xor.b64", std::string(kPair) + main_with("  let p: P;\n  p.x ^= 0xFF;\n"),
       "4:7: error: B64 has no '^=' operator (write p.x = p.x ^ 0xFF)"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// A cast to a struct pointer leads '->' to the struct's members, in
// parentheses or not, as a variable of that type does; '.' on it is the
// pointer's fault, named as on a variable.
TEST(B64Values, MembersThroughACastPointer) {
  const std::string dir = scratch_dir();
  write_file(dir + "/cast.b64", std::string(kPair) +
                                    "fn main(): i64 {\n  let p: P;\n  p.x = 3;\n  p.y = 4;\n  let raw: *i64 = &p.x;\n"
                                    "  return (cast<*P>(raw))->y * 10 + cast<*P>(raw)->x;\n}\n");
  command_result r = run_korvex({"-c", "cast.b64", "-o", "cast.obj"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  expect_only_error(dir, "dot.b64",
                    std::string(kPair) + main_with("  let raw: *i64 = \"0123456789abcdef\";\n"
                                                   "  let y: i64 = (cast<*P>(raw)).y;\n"),
                    "4:31: error: member access with '.' on a pointer, use '->'");
}

}  // namespace
}  // namespace korvex::test
