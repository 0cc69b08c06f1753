// C rules that hold at every depth and for every operator, through the
// compiler binary: each refusal names its file, line and column, gcc's
// words and what it concerns.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

// Compiles `source` as <file> with -c; it builds, with nothing said.
void expect_depth_rules_build(const std::string& file, const std::string& source) {
  SCOPED_TRACE(file);
  const std::string dir = scratch_dir();
  write_file(dir + "/" + file, source);
  const command_result r = run_korvex({"-c", file, "-o", "out.obj"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Every operator that stores (=, a compound assignment, ++ and -- on
// either side) refuses, at the operator, an operand it cannot write: a
// value that is no lvalue, an array, a function, a const object, a member
// of a const object, a const member, a struct holding one, and a location
// reached through a pointer to const.
TEST(CStoresAtEveryOperator, WhatCannotBeWrittenIsRefusedAtTheOperator) {
  const std::string decls =
      "struct S { int a[3]; int b; };\nstruct C { const int k; int m; };\nint f(void);\nstruct S make(void);\n";
  const only_error_case cases[] = {
      {"array_post.c", decls + "void t(void) { int x[3]; x++; }\n", "5:27: error: lvalue required as increment operand"},
      {"string_post.c", decls + "void t(void) { char s[] = \"abc\"; s--; }\n",
       "5:35: error: lvalue required as decrement operand"},
      {"array_pre.c", decls + "void t(void) { int x[3]; ++x; }\n", "5:26: error: lvalue required as increment operand"},
      {"row.c", decls + "void t(void) { int m[2][2]; m[0]++; }\n", "5:33: error: lvalue required as increment operand"},
      {"member_array.c", decls + "void t(void) { struct S s; s.a++; }\n",
       "5:31: error: lvalue required as increment operand"},
      {"initializer.c", decls + "void t(void) { int x[3]; int *p = x++; (void)p; }\n",
       "5:36: error: lvalue required as increment operand"},
      {"array_compound.c", decls + "void t(void) { int x[3]; x += 1; }\n",
       "5:28: error: assignment to expression with array type 'x'\narray_compound.c:5:28: note: an array is copied "
       "into with memcpy, or strcpy for a string"},
      {"function.c", decls + "void t(void) { f = 0; }\n", "5:18: error: lvalue required as left operand of assignment"},
      {"function_dec.c", decls + "void t(void) { --f; }\n", "5:16: error: lvalue required as decrement operand"},
      {"const_var.c", decls + "void t(void) { const int c = 1; c *= 2; }\n",
       "5:35: error: assignment of read-only variable 'c'"},
      {"const_param.c", decls + "void t(const int k) { k++; }\n", "5:24: error: increment of read-only parameter 'k'"},
      {"const_object.c", decls + "void t(void) { const struct S s = {{0}, 1}; s.b--; }\n",
       "5:48: error: decrement of member 'b' in read-only object"},
      {"const_member.c", decls + "void t(void) { struct C c = {1, 2}; c.k = 3; }\n",
       "5:41: error: assignment of read-only member 'k'"},
      {"const_inside.c", decls + "void t(void) { struct C a = {1, 2}, b = {3, 4}; a = b; }\n",
       "5:51: error: assignment of read-only variable 'a'"},
      {"const_location.c", decls + "void t(const int *p) { p[1] <<= 2; }\n",
       "5:29: error: assignment of read-only location 'p[1]'"},
      {"cast.c", decls + "void t(void) { int i = 0; (int)i = 1; }\n",
       "5:34: error: lvalue required as left operand of assignment"},
      {"cast_pre.c", decls + "void t(void) { int i = 0; ++(long)i; }\n", "5:27: error: lvalue required as increment operand"},
      {"literal.c", decls + "void t(void) { 5 -= 1; }\n", "5:18: error: lvalue required as left operand of assignment"},
      {"call.c", decls + "void t(void) { f()++; }\n", "5:19: error: lvalue required as increment operand"},
      {"record_result.c", decls + "void t(void) { make().b = 1; }\n",
       "5:25: error: lvalue required as left operand of assignment"},
      {"comma.c", decls + "void t(void) { int i = 0; (0, i) = 3; }\n",
       "5:34: error: lvalue required as left operand of assignment"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// The rule holds whatever the operand's way to its object, and leaves
// alone what may be written.
TEST(CStoresAtEveryOperator, WritableObjectsStayWritable) {
  expect_depth_rules_build("writable.c",
                           "struct P { int a, b[2]; };\n"
                           "int g(int *const cp, const int *pc, struct P *const pp) {\n"
                           "  register int r = 1;\n"
                           "  r += 2; r++; --r;\n"
                           "  *cp = 1; cp[0] += 2; pc = cp; pp->a = 3; pp->b[1]--;\n"
                           "  int (i) = 0; (i) = 4; *&i += 1; (*pp).b[0] = i;\n"
                           "  return r + *pc;\n"
                           "}\n");
}

// & of an object declared register, or of a member or element of one, is
// refused at the '&', naming the object; so is an array of one decaying
// to a pointer, which takes its address too. A subscript reads the array
// in place.
TEST(CStoresAtEveryOperator, NoAddressOfARegisterObject) {
  const std::string decls = "struct I { int b; int a[2]; };\nint take(int *q);\n";
  const only_error_case cases[] = {
      {"local.c", "int g(void) { register int r = 0; int *p = &r; return *p; }\n",
       "1:44: error: address of register variable 'r' requested"},
      {"parameter.c", "int g(register int n) { return *&n; }\n",
       "1:33: error: address of register variable 'n' requested"},
      {"member.c", decls + "int g(void) { register struct I s = {1}; return *&s.b; }\n",
       "3:50: error: address of register variable 's' requested"},
      {"element.c", decls + "int g(void) { register int a[2] = {1, 2}; return *&a[1]; }\n",
       "3:51: error: address of register variable 'a' requested"},
      {"decayed.c", decls + "int g(void) { register int a[2] = {1, 2}; int *p = a; return *p; }\n",
       "3:52: error: address of register variable 'a' requested"},
      {"argument.c", decls + "int g(void) { register int a[2] = {1, 2}; return take(a); }\n",
       "3:56: error: address of register variable 'a' requested"},
      {"arithmetic.c", decls + "int g(void) { register int a[2] = {1, 2}; return *(a + 1); }\n",
       "3:57: error: address of register variable 'a' requested"},
      {"member_array.c", decls + "int g(void) { register struct I s = {1, {2, 3}}; return take(s.a); }\n",
       "3:65: error: address of register variable 's' requested"},
      {"row.c", decls + "int g(void) { register int m[2][2] = {{1, 2}, {3, 4}}; return take(m[1]); }\n",
       "3:72: error: address of register variable 'm' requested"},
  };
  expect_each_only_error(cases, std::size(cases));
  expect_depth_rules_build("subscripts.c",
                           "struct I { int b; int a[2]; };\n"
                           "int g(void) {\n"
                           "  register int a[2] = {1, 2}, m[2][2] = {{1, 2}, {3, 4}};\n"
                           "  register struct I s = {1, {2, 3}};\n"
                           "  a[1] += m[1][0]; s.a[0] = 1[a];\n"
                           "  return a[0] + s.a[1] + (int)sizeof a + s.b;\n"
                           "}\n");
}

// A function declared twice agrees through every level of its type: the
// parameters of the function its result points at, their count and `...`,
// and the array its result points at; both types are named as C writes
// them.
TEST(CTypesAtEveryLevel, ConflictingResultsAreRefusedNamingBothTypes) {
  const only_error_case cases[] = {
      {"param.c", "int (*pick(void))(int);\nint (*pick(void))(double) { return 0; }\n",
       "2:7: error: conflicting types for 'pick'; have 'int (*(void))(double)'\n"
       "param.c:1:7: note: previous declaration of 'pick' with type 'int (*(void))(int)'"},
      {"count.c", "int (*p2(void))(int);\nint (*p2(void))(int, int);\n",
       "2:7: error: conflicting types for 'p2'; have 'int (*(void))(int, int)'\n"
       "count.c:1:7: note: previous declaration of 'p2' with type 'int (*(void))(int)'"},
      {"ellipsis.c", "int (*p3(void))(int);\nint (*p3(void))(int, ...);\n",
       "2:7: error: conflicting types for 'p3'; have 'int (*(void))(int, ...)'\n"
       "ellipsis.c:1:7: note: previous declaration of 'p3' with type 'int (*(void))(int)'"},
      {"promoted.c", "int (*p5(void))();\nint (*p5(void))(float);\n",
       "2:7: error: conflicting types for 'p5'; have 'int (*(void))(float)'\n"
       "promoted.c:1:7: note: previous declaration of 'p5' with type 'int (*(void))()'"},
      {"pointer.c", "int (*f6(void))();\nint *f6(void);\n",
       "2:6: error: conflicting types for 'f6'; have 'int *(void)'\n"
       "pointer.c:1:7: note: previous declaration of 'f6' with type 'int (*(void))()'"},
      {"array.c", "int (*f7(void))[5];\nint (*f7(void))[6];\n",
       "2:7: error: conflicting types for 'f7'; have 'int (*(void))[6]'\n"
       "array.c:1:7: note: previous declaration of 'f7' with type 'int (*(void))[5]'"},
      {"deeper.c", "int (*(*f11(void))[3])(int);\nint (*(*f11(void))[3])(char) { return 0; }\n",
       "2:9: error: conflicting types for 'f11'; have 'int (*(*(void))[3])(char)'\n"
       "deeper.c:1:9: note: previous declaration of 'f11' with type 'int (*(*(void))[3])(int)'"},
      {"through_typedef.c", "typedef int (*Pick(int))(int);\nPick p;\nint (*p(int))(long) { return 0; }\n",
       "3:7: error: conflicting types for 'p'; have 'int (*(int))(long)'\n"
       "through_typedef.c:2:6: note: previous declaration of 'p' with type 'int (*(int))(int)'"},
      {"qualified_pointee.c", "void g(volatile int *);\nvoid g(int *);\n",
       "2:6: error: conflicting types for 'g'; have 'void(int *)'\n"
       "qualified_pointee.c:1:6: note: previous declaration of 'g' with type 'void(volatile int *)'"},
      {"pointer_levels.c", "extern int *const *b;\nextern int **b;\n",
       "2:14: error: conflicting types for 'b'; have 'int **'\n"
       "pointer_levels.c:1:20: note: previous declaration of 'b' with type 'int * const*'"},
      {"own_qualifiers.c", "extern const volatile int *const volatile c;\nextern int *c;\n",
       "2:13: error: conflicting type qualifiers for 'c'\n"
       "own_qualifiers.c:1:43: note: previous declaration of 'c' with type 'const volatile int * const volatile'"},
      {"restrict.c", "extern int *restrict e;\nextern int *e;\n",
       "2:13: error: conflicting type qualifiers for 'e'\n"
       "restrict.c:1:22: note: previous declaration of 'e' with type 'int * restrict'"},
      {"constant_pointer.c", "extern int (*const d)(int);\nextern int (*d)(int);\n",
       "2:14: error: conflicting type qualifiers for 'd'\n"
       "constant_pointer.c:1:20: note: previous declaration of 'd' with type 'int (* const)(int)'"},
      {"assigned.c", "int (*pick(int))(int);\nvoid g(void) { int (*(*q)(int))(double) = pick; (void)q; }\n",
       "2:43: error: incompatible types in C conversion from 'int (*(*)(int))(int)' to 'int (*(*)(int))(double)'"},
      {"passed.c", "int (*pick(int))(double);\nvoid take(int (*(*)(int))(int));\nvoid g(void) { take(pick); }\n",
       "3:21: error: incompatible types in C conversion from 'int (*(*)(int))(double)' to 'int (*(*)(int))(int)'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// No function returns an array or a function, and no array holds
// functions, however the declarator nests.
TEST(CTypesAtEveryLevel, DeclaratorsThatMakeNoTypeAreRefusedNamingTheName) {
  const only_error_case cases[] = {
      {"array_result.c", "int f(void)[3];\n", "1:5: error: 'f' declared as function returning an array"},
      {"inner_array_result.c", "int (*x)(void)[3];\n", "1:7: error: 'x' declared as function returning an array"},
      {"function_result.c", "int f1(void)(int);\n", "1:5: error: 'f1' declared as function returning a function"},
      {"typedef_result.c", "typedef int F(int);\nF f4(void);\n",
       "2:3: error: 'f4' declared as function returning a function"},
      {"array_of_functions.c", "int a2[3](int);\n", "1:5: error: declaration of 'a2' as array of functions"},
      {"parameter.c", "void h(int a(int)[2]);\n", "1:12: error: 'a' declared as function returning an array"},
      {"member.c", "typedef int F(int);\nstruct S { F m; };\n", "2:14: error: field 'm' declared as a function"},
      {"cast.c", "typedef int F(int);\nint g(int x) { return ((F)x)(1); }\n",
       "2:24: error: cast specifies function type"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// A name given internal linkage after external linkage, or the other way
// round, is refused at the later declaration, with a note at the earlier.
TEST(CLinkageTable, InternalAfterExternalIsRefused) {
  const only_error_case cases[] = {
      {"function.c", "int f(int);\nstatic int f(int x) { return x; }\n",
       "2:12: error: static declaration of 'f' follows non-static declaration\n"
       "function.c:1:5: note: previous declaration of 'f' with type 'int(int)'"},
      {"extern_function.c", "extern int h(void);\nstatic int h(void);\n",
       "2:12: error: static declaration of 'h' follows non-static declaration\n"
       "extern_function.c:1:12: note: previous declaration of 'h' with type 'int(void)'"},
      {"tentative.c", "int x;\nstatic int x = 3;\n",
       "2:12: error: static declaration of 'x' follows non-static declaration\n"
       "tentative.c:1:5: note: previous declaration of 'x' with type 'int'"},
      {"extern_object.c", "extern int y;\nstatic int y;\n",
       "2:12: error: static declaration of 'y' follows non-static declaration\n"
       "extern_object.c:1:12: note: previous declaration of 'y' with type 'int'"},
      {"defined.c", "int z = 1;\nstatic int z;\n",
       "2:12: error: static declaration of 'z' follows non-static declaration\n"
       "defined.c:1:5: note: previous definition of 'z' with type 'int'"},
      {"static_first.c", "static int w;\nint w;\n",
       "2:5: error: non-static declaration of 'w' follows static declaration\n"
       "static_first.c:1:12: note: previous declaration of 'w' with type 'int'"},
      {"block_extern.c", "void u(void) { extern int q; (void)q; }\nstatic int q;\n",
       "2:12: error: static declaration of 'q' follows non-static declaration\n"
       "block_extern.c:1:27: note: previous declaration of 'q' with type 'int'"},
  };
  expect_each_only_error(cases, std::size(cases));
  // extern, and a function without a storage class, keep the linkage
  // given before.
  expect_depth_rules_build("kept.c",
                           "static int k;\nextern int k;\nstatic int s(void);\nint s(void) { return k; }\n"
                           "static int t(void);\nextern int t(void);\nint t(void) { return s(); }\n");
}

// A block's extern declaration declares the name in that block alone: the
// object is the file's, and the file names it once it declares it.
TEST(CLinkageTable, ABlockExternDeclarationEndsWithItsBlock) {
  const only_error_case cases[] = {
      {"later_function.c", "void b(void) { extern int x; x = 1; }\nint main(void) { return x; }\nint x = 4;\n",
       "2:25: error: unknown C identifier 'x'"},
      {"after_block.c", "int main(void) { { extern int x; x = 3; } return x; }\nint x = 4;\n",
       "1:50: error: unknown C identifier 'x'"},
  };
  expect_each_only_error(cases, std::size(cases));
  expect_depth_rules_build("declared_later.c",
                           "void b(void) { extern int x; x += 1; }\nint x = 4;\n"
                           "int c(void) { extern int x; return x; }\nint main(void) { b(); return x + c(); }\n");
}

// A tag that a parameter list names first is that list's own: a later
// definition of the tag is another type (gcc warns at the list).
TEST(CLinkageTable, ATagFirstNamedInAParameterListIsItsOwn) {
  const std::string dir = scratch_dir();
  write_file(dir + "/scope.c", "void f(struct T *);\nstruct T { int a; };\nvoid f(struct T *p) { (void)p; }\n");
  const command_result r = run_korvex({"-c", "scope.c"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "scope.c:1:15: warning: 'struct T' declared inside parameter list will not be visible outside of this "
            "definition or declaration\n"
            "scope.c:3:6: error: conflicting types for 'f'; have 'void(struct T *)'\n"
            "scope.c:1:6: note: previous declaration of 'f' with type 'void(struct T *)'\n");
  // A call passes the unit's struct where the list's own is wanted.
  write_file(dir + "/call.c", "void f(struct T *p) { (void)p; }\nstruct T { int a; };\n"
                              "void g(void) { struct T t; f(&t); }\n");
  const command_result call = run_korvex({"-c", "call.c"}, dir);
  EXPECT_EQ(call.exit_code, 1);
  EXPECT_NE(call.err.find("call.c:3:30: error: incompatible types in C conversion from 'struct T *' to 'struct T "
                          "*': two types of one name (a tag that a parameter list names first is that list's own)\n"),
            std::string::npos)
      << call.err;
  // The definition's body sees the tags of its own list.
  write_file(dir + "/body.c", "int f(struct T { int a; } *p) { struct T t = *p; return t.a; }\n");
  const command_result body = run_korvex({"-c", "body.c"}, dir);
  EXPECT_EQ(body.exit_code, 0) << body.err;
  EXPECT_EQ(body.err,
            "body.c:1:14: warning: 'struct T' declared inside parameter list will not be visible outside of this "
            "definition or declaration\n");
  // Declared before the list, the tag is the unit's: one type throughout.
  expect_depth_rules_build("declared.c",
                           "struct T;\nvoid f(struct T *, struct T *);\nstruct T { int a; };\n"
                           "void f(struct T *p, struct T *q) { p->a = q->a; }\n");
}

// A declaration is read to its end: every declarator names something, and
// no declaration is the whole statement an if or a loop governs.
TEST(CDeclarationsReadToTheirEnd, MissingNamesAndGovernedDeclarationsAreRefused) {
  const only_error_case cases[] = {
      {"no_name.c", "int main(void) { int, x; return 0; }\n",
       "1:21: error: expected identifier or '(' before ','"},
      {"trailing_comma.c", "int main(void) { int y = 1,; return y; }\n",
       "1:28: error: expected identifier or '(' before ';'"},
      {"after_list.c", "int main(void) { int x[3] = {1, 2, 3},; return x[0]; }\n",
       "1:39: error: expected identifier or '(' before ';'"},
      {"file_scope.c", "int, x;\n", "1:4: error: expected identifier or '(' before ','"},
      {"file_trailing_comma.c", "int y = 1,;\n", "1:11: error: expected identifier or '(' before ';'"},
      {"file_after_list.c", "int x[3] = {1, 2, 3},;\n", "1:22: error: expected identifier or '(' before ';'"},
      {"file_after_function.c", "int f(void),;\n", "1:13: error: expected identifier or '(' before ';'"},
      {"if_body.c", "int f(int x) { if (x) int z = 1; return 0; }\n",
       "1:23: error: expected expression before 'int'"},
      {"else_body.c", "int f(int x) { if (x) ; else static int z; return 0; }\n",
       "1:30: error: expected expression before 'static'"},
      {"for_body.c", "typedef int T;\nint f(void) { for (;;) T q = 2; }\n",
       "2:24: error: expected expression before 'T'"},
      {"while_body.c", "int f(int x) { while (x) int w = 3; return 0; }\n",
       "1:26: error: expected expression before 'int'"},
      {"do_body.c", "int f(void) { do typedef int U; while (0); return 0; }\n",
       "1:18: error: expected expression before 'typedef'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// Messages a gcc user can act on: what is wrong, with gcc's words and the
// part at fault, where it stands.
TEST(CMessagesAsGccWordsThem, FaultsAreNamedWhereTheyStand) {
  const only_error_case cases[] = {
      {"subscript.c", "int main(void) { int a[4]; a[1.5] = 1; return 0; }\n",
       "1:29: error: array subscript is not an integer"},
      {"suffix.c", "int x = 0xG1;\n", "1:9: error: invalid suffix \"xG1\" on integer constant"},
      {"octal.c", "int x = 019;\n", "1:9: error: invalid digit \"9\" in octal constant"},
      {"float_suffix.c", "double d = 1.0fl;\n", "1:12: error: invalid suffix \"fl\" on floating constant"},
      {"records.c", "struct S { int a; };\nint g(struct S a, struct S b) { return a == b; }\n",
       "2:42: error: invalid operands to binary == (have 'struct S' and 'struct S')"},
      {"stray_brace.c",
       "int printf(const char *, ...);\nint main(void) {\n  int x = 1;\n  if (x) { x++; }}\n"
       "  printf(\"%d\\n\", x);\n  return 0;\n}\n",
       "4:18: error: C '}' ends the body of 'main' here, and the statements after it stand outside every function: a "
       "'}' too many?"},
      {"nested_designator.c",
       "union U { float f; int i; };\nstruct W { union U u; int k; };\nstruct W w = { .u.f = 2.5, 7 };\n",
       "3:18: error: nested C designator '.u.f' is not supported: write '.u = { .f = ... }'"},
      {"nested_index.c", "int main(void) { int m[2][2] = { [1][0] = 3 }; return m[1][0]; }\n",
       "1:37: error: nested C designator '[1][0]' is not supported: write '[1] = { [0] = ... }'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

}  // namespace
}  // namespace korvex::test
