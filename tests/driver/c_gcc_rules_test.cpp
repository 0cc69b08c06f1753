// C as gcc 14 reads it, through the compiler binary: the conversions and
// returns gcc 14 refuses by default are refused naming the types, forms
// korvex does not build are refused naming them instead of dropped, and
// the messages for common slips say what gcc says (the header a name
// wants, '->' for a pointer, K&R and implicit int, a missing ')').
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "frontend/c/c_frontend.h"
#include "test_util.h"

namespace korvex::test {
namespace {

struct rule_case {
  std::string name;
  std::string source;
  int exit_code;
  std::string diagnostic;  // a whole line of standard error, from the file name on ("" when none)
};

// Compiles `source` as <name>.c to an object; the object exists exactly when
// the compile succeeds, and standard error holds the diagnostic line.
void check_rule(const rule_case& c) {
  SCOPED_TRACE(c.name);
  std::string dir = scratch_dir();
  std::string file = c.name + ".c";
  write_file(dir + "/" + file, c.source);
  command_result r = run_korvex({"-c", file, "-o", "out.obj"}, dir);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  if (c.diagnostic.empty())
    EXPECT_EQ(r.err, "");
  else
    EXPECT_NE(("\n" + r.err).find("\n" + c.diagnostic + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(file_exists(dir + "/out.obj"), c.exit_code == 0);
}

// A return fits its function: a value where the function gives one, none
// where it gives none (an expression of type void passes, as in gcc).
TEST(CGccRules, ReturnsFitTheirFunction) {
  const rule_case cases[] = {
      {"value_in_void", "void f(void) {\n  return 1;\n}\n", 1,
       "value_in_void.c:2:10: error: C 'return' with a value of type 'int' in a function returning 'void'"},
      {"pointer_in_void", "char *name;\nvoid f(void) {\n  if (name) return name;\n}\n", 1,
       "pointer_in_void.c:3:20: error: C 'return' with a value of type 'char *' in a function returning 'void'"},
      {"nothing_in_int", "int f(void) {\n  return;\n}\n", 1,
       "nothing_in_int.c:2:3: error: C 'return' with no value in a function returning 'int'"},
      {"nothing_in_main", "int main(void) {\n  return;\n}\n", 1,
       "nothing_in_main.c:2:3: error: C 'return' with no value in a function returning 'int'"},
      {"nothing_in_record", "struct s { int a[4]; };\nstatic struct s f(void) {\n  return;\n}\n", 1,
       "nothing_in_record.c:3:3: error: C 'return' with no value in a function returning 'struct s'"},
      {"nothing_in_pointer", "const char *f(int k) {\n  if (k) return \"k\";\n  return;\n}\n", 1,
       "nothing_in_pointer.c:3:3: error: C 'return' with no value in a function returning 'const char *'"},
      {"void_call_in_void", "void g(void);\nvoid f(void) {\n  return g();\n}\nvoid h(void) { return (void)0; }\n", 0,
       ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// A function pointer takes a function of a compatible type only, in every
// place that converts as if by assignment, as gcc 14 has it; void * and a
// null pointer constant convert.
TEST(CGccRules, FunctionPointersOfIncompatibleTypesAreRefused) {
  const std::string prelude =
      "typedef int (*binary_fn)(int, int);\nint twice(int x) { return 2 * x; }\n";  // lines 1 and 2
  const std::string from_twice = "error: incompatible types in C conversion from 'int (*)(int)' to ";
  const rule_case cases[] = {
      {"initialised", prelude + "int main(void) {\n  int (*g)(int, int) = twice;\n  return 0;\n}\n", 1,
       "initialised.c:4:24: " + from_twice + "'int (*)(int, int)'"},
      {"assigned", prelude + "int main(void) {\n  binary_fn g = 0;\n  int (*k)(int) = twice;\n  g = k;\n  return 0;\n}\n",
       1, "assigned.c:6:5: " + from_twice + "'int (*)(int, int)'"},
      {"argument", prelude + "int run(binary_fn f) { return f(1, 2); }\nint main(void) {\n  return run(twice);\n}\n", 1,
       "argument.c:5:14: " + from_twice + "'int (*)(int, int)'"},
      {"returned", prelude + "binary_fn pick(void) {\n  return twice;\n}\n", 1,
       "returned.c:4:10: " + from_twice + "'int (*)(int, int)'"},
      {"file_scope", prelude + "binary_fn chosen = twice;\n", 1,
       "file_scope.c:3:20: " + from_twice + "'int (*)(int, int)'"},
      {"member", prelude + "struct ops { binary_fn combine; };\nstruct ops table = {twice};\n", 1,
       "member.c:4:21: " + from_twice + "'int (*)(int, int)'"},
      {"object_pointer", prelude + "int main(void) {\n  int *p = twice;\n  return p != 0;\n}\n", 1,
       "object_pointer.c:4:12: " + from_twice + "'int *'"},
      {"from_object", prelude + "int main(void) {\n  int n = 0;\n  int (*f)(int) = &n;\n  return f != 0;\n}\n", 1,
       "from_object.c:5:19: error: incompatible types in C conversion from 'int *' to 'int (*)(int)'"},
      {"result", prelude + "int main(void) {\n  double (*d)(int) = twice;\n  return d != 0;\n}\n", 1,
       "result.c:4:22: " + from_twice + "'double (*)(int)'"},
      {"parameter_pointee", "int first(const char *s) { return *s; }\nint (*f)(char *) = first;\n", 1,
       "parameter_pointee.c:2:20: error: incompatible types in C conversion from 'int (*)(const char *)' to "
       "'int (*)(char *)'"},
      {"ellipsis", "int say(const char *s, ...) { return *s; }\nint (*f)(const char *) = say;\n", 1,
       "ellipsis.c:2:26: error: incompatible types in C conversion from 'int (*)(const char *, ...)' to "
       "'int (*)(const char *)'"},
      {"promoted", "int whole(float f) { return (int)f; }\nint (*f)() = whole;\n", 1,
       "promoted.c:2:14: error: incompatible types in C conversion from 'int (*)(float)' to 'int (*)()'"},
      // What gcc accepts: the same type, a parameter's own qualifiers, a
      // list without parameters, void *, a null pointer constant, a cast.
      {"accepted",
       prelude + "int keep(const int x) { return x; }\nint (*f)(int) = keep;\nint (*any)() = twice;\n"
                 "void *opaque = twice;\nint (*back)(int) = 0;\nint main(void) {\n  back = opaque;\n"
                 "  binary_fn forced = (binary_fn)twice;\n  return f(1) + any(2) + back(3) + (forced != 0);\n}\n",
       0, ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// Object pointers convert only between compatible pointee types, in every
// place that converts as if by assignment; long is a type of its own
// though as wide as int, and each type is named as written.
TEST(CGccRules, ObjectPointersOfIncompatibleTypesAreRefused) {
  const std::string to_long = "error: incompatible types in C conversion from 'int *' to 'long *'";
  const rule_case cases[] = {
      {"initialised", "int main(void) {\n  int i = 0;\n  long *p = &i;\n  return p != 0;\n}\n", 1,
       "initialised.c:3:13: " + to_long},
      {"assigned", "int main(void) {\n  int i = 0;\n  long *p = 0;\n  p = &i;\n  return p != 0;\n}\n", 1,
       "assigned.c:4:5: " + to_long},
      {"argument", "static int first(long *p) { return p != 0; }\nint main(void) {\n  int i = 0;\n  return first(&i);\n}\n",
       1, "argument.c:4:16: " + to_long},
      {"returned", "long *get(int *q) {\n  return q;\n}\n", 1, "returned.c:2:10: " + to_long},
      {"unsigned_long", "unsigned u;\nunsigned long *p = &u;\n", 1,
       "unsigned_long.c:2:20: error: incompatible types in C conversion from 'unsigned int *' to 'unsigned long *'"},
      {"long_long", "long long ll;\nlong *p = &ll;\n", 1,
       "long_long.c:2:11: error: incompatible types in C conversion from 'long long *' to 'long *'"},
      {"function_parameter", "int f(int x) { return x; }\nint (*p)(long) = f;\n", 1,
       "function_parameter.c:2:18: error: incompatible types in C conversion from 'int (*)(int)' to 'int (*)(long)'"},
      // What gcc accepts: the same type, a sign of its own, casts, void *,
      // qualifiers added at the pointer's own level.
      {"accepted",
       "long ident(long x) { return x; }\nint main(void) {\n  int i = 0;\n  long l = 1;\n  long *p = &l;\n"
       "  int *q = (int *)&l;\n  unsigned long *ul = (unsigned long *)&l;\n  long *v = (void *)&i;\n"
       "  const long *c = &l;\n  long (*fp)(long) = ident;\n  unsigned long *s = p;\n"
       "  return (int)(*p + *q + *ul + *v + *c + fp(1) + *s);\n}\n",
       0, ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// A type in a message is written as C writes it, the declarator growing
// inside out: a pointer to a function returning a function pointer, to an
// array of function pointers, to an array of pointers.
TEST(CGccRules, TypesArePrintedAsCWritesThem) {
  const struct {
    const char* declarations;  // lines 1 and 2
    const char* value;
    const char* spelling;
  } rows[] = {
      {"typedef int (*IntFn)(int);\nIntFn pick(int);\n", "pick", "int (*(*)(int))(int)"},
      {"char *cp(int);\nint k;\n", "cp", "char *(*)(int)"},
      {"int (*arr[4])(int);\nint k;\n", "&arr", "int (*(*)[4])(int)"},
      {"int *ap[4];\nint k;\n", "&ap", "int *(*)[4]"},
      {"int (*pa)[4];\nint k;\n", "&pa", "int (**)[4]"},
      {"int (**ppf)(int);\nint k;\n", "ppf", "int (**)(int)"},
      {"const unsigned long *cul;\nint k;\n", "cul", "const unsigned long *"},
  };
  for (const auto& row : rows) {
    const std::string source =
        std::string(row.declarations) + "void use(void) {\n  double *d = " + row.value + ";\n}\n";
    check_rule({"spelt", source, 1,
                std::string("spelt.c:4:15: error: incompatible types in C conversion from '") + row.spelling +
                    "' to 'double *'"});
  }
}

// A member's declaration ends at its ';': one missing before the next
// member is refused where the line lacking it ends (the last member may
// go without it, as gcc takes it), and a static assertion may stand among
// the members.
TEST(CGccRules, StructMembersEndAtTheirSemicolon) {
  const rule_case cases[] = {
      {"one_line", "struct P { int x int y; };\n", 1,
       "one_line.c:1:18: error: expected ';' after C struct or union member 'x' before 'int'"},
      {"next_line", "union U {\n  char c\n  int i;\n};\n", 1,
       "next_line.c:2:9: error: expected ';' after C struct or union member 'c' before 'int'"},
      {"failed_assertion", "struct R {\n  int a;\n  _Static_assert(sizeof(int) == 8, \"eight\");\n};\n", 1,
       "failed_assertion.c:3:43: error: C static assertion failed"},
      {"accepted",
       "struct Q { int x; int y };\nstruct R { int a; _Static_assert(sizeof(int) == 4, \"four\"); int b; };\n"
       "int size_q = sizeof(struct Q);\nint size_r = sizeof(struct R);\n",
       0, ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// A string literal longer than the character array it initializes, its
// terminating zero aside, is warned of as gcc warns, naming the element
// type; the compile goes on.
TEST(CGccRules, OverlongStringInitializersAreWarnedOf) {
  const rule_case cases[] = {
      {"file_scope", "char s[3] = \"abcd\";\n", 0,
       "file_scope.c:1:13: warning: initializer-string for array of 'char' is too long"},
      {"block_scope", "int main(void) {\n  char s[2] = \"abc\";\n  return s[0];\n}\n", 0,
       "block_scope.c:2:15: warning: initializer-string for array of 'char' is too long"},
      {"member", "struct N { char n[2]; int k; } rec = {\"xyz\", 1};\n", 0,
       "member.c:1:39: warning: initializer-string for array of 'char' is too long"},
      {"qualified", "const unsigned char u[1] = \"ab\";\n", 0,
       "qualified.c:1:28: warning: initializer-string for array of 'unsigned char' is too long"},
      // The zero may be left out; an array without a length takes it all.
      {"fits", "char exact[3] = \"abc\";\nchar open[] = \"abcdef\";\nchar room[8] = \"abc\";\n", 0, ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// _Alignas asks an alignment of an object, never of a function (C11
// 6.7.5p2), however the function is declared.
TEST(CGccRules, AlignasOnAFunctionIsRefused) {
  const rule_case cases[] = {
      {"declared", "_Alignas(16) int f(void);\n", 1, "declared.c:1:18: error: alignment specified for function 'f'"},
      {"defined", "static _Alignas(16) int g(void) { return 1; }\n", 1,
       "defined.c:1:25: error: alignment specified for function 'g'"},
      {"through_typedef", "typedef int fn_type(int);\n_Alignas(8) fn_type h;\n", 1,
       "through_typedef.c:2:21: error: alignment specified for function 'h'"},
      {"returning_pointer", "_Alignas(16) int (*pick(void))(int);\n", 1,
       "returning_pointer.c:1:20: error: alignment specified for function 'pick'"},
      {"objects", "_Alignas(16) int object;\nstruct S { _Alignas(16) char c; };\n_Alignas(16) int (*fp)(int);\n", 0,
       ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// #if reads every name left after expansion as 0, keywords too, and
// refuses a floating constant wherever it stands, as gcc does.
TEST(CGccRules, PreprocessorConditionsReadAsGccReadsThem) {
  const rule_case cases[] = {
      {"floating", "#if 1.5 > 1\n#endif\n", 1, "floating.c:1:5: error: floating constant in preprocessor expression"},
      {"not_evaluated", "#if 0 && 1e3\n#endif\n", 1,
       "not_evaluated.c:1:10: error: floating constant in preprocessor expression"},
      {"from_a_macro", "#define HALF 0.5\n#if HALF\n#endif\n", 1,
       "from_a_macro.c:2:1: error: floating constant in preprocessor expression"},
      {"sizeof", "int x;\n#if sizeof(int) == 4\n#endif\n", 1, "sizeof.c:2:1: error: invalid C #if expression"},
      {"cast", "#if (unsigned)-1 > 0\n#error read as a cast\n#endif\nint x;\n", 0, ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// A failing assert says what failed, where, on the error stream, and the
// program ends with abort's exit code, with either C run-time DLL.
TEST(CGccRules, FailingAssertNamesItsConditionFileAndLine) {
  const std::string dir = scratch_dir();
  write_file(dir + "/checks.c",
             "#include <assert.h>\nint main(int argc, char **argv) {\n  (void)argv;\n  assert(argc == 1);\n"
             "  assert(argc > 1 && \"an argument\");\n  return 0;\n}\n");
  for (const char* crt : {"--crt=ucrt", "--crt=msvcrt"}) {
    SCOPED_TRACE(crt);
    const command_result build = run_korvex({crt, "checks.c", "-o", "checks.exe"}, dir);
    ASSERT_EQ(build.exit_code, 0) << build.err;
    const command_result run = run_wine(dir + "/checks.exe");
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Assertion failed: argc > 1 && \"an argument\", file checks.c, line 5\r\n"),
              std::string::npos)
        << run.err;
  }
}

// An else that no if takes and a label outside every switch say so as gcc
// does; a label nested inside a switch body keeps its own message, and one
// that would jump past a variable-length array's allocation is refused.
TEST(CGccRules, ElseAndLabelsOutOfPlace) {
  const rule_case cases[] = {
      {"lone_else", "int main(void) {\n  int x = 1;\n  else x = 2;\n  return x;\n}\n", 1,
       "lone_else.c:3:3: error: 'else' without a previous 'if'"},
      {"else_after_semicolon", "int main(int n) {\n  if (n) { n = 2; };\n  else n = 3;\n  return n;\n}\n", 1,
       "else_after_semicolon.c:3:3: error: 'else' without a previous 'if'"},
      {"case_outside", "int main(int n) {\n  case 1: n = 2;\n  return n;\n}\n", 1,
       "case_outside.c:2:3: error: case label not within a switch statement"},
      {"default_outside", "int main(int n) {\n  while (n) {\n    default: n--;\n  }\n  return n;\n}\n", 1,
       "default_outside.c:3:5: error: 'default' label not within a switch statement"},
      {"case_in_loop_in_switch",
       "int main(int n) {\n  switch (n) {\n  case 0:\n    while (n) {\n    case 1: n--;\n    }\n  }\n  return n;\n}\n", 1,
       "case_in_loop_in_switch.c:5:5: error: C case/default label must be at the top level of the switch body"},
      {"array_before_label", "int main(int n) {\n  switch (n) {\n    int a[n];\n  case 1:\n    a[0] = 3;\n"
       "    return a[0];\n  }\n  return 0;\n}\n", 1,
       "array_before_label.c:4:3: error: C switch jumps into the scope of a variable-length array 'a'"},
      {"array_in_case", "int main(int n) {\n  switch (n) {\n  case 0:;\n    int a[n];\n    a[0] = 1;\n  default:\n"
       "    return n;\n  }\n}\n", 1,
       "array_in_case.c:6:3: error: C switch jumps into the scope of a variable-length array 'a'"},
      {"array_in_block", "int main(int n) {\n  switch (n) {\n  case 0: {\n    int a[n];\n    a[0] = 1;\n    n = a[0];\n"
       "  }\n  default:\n    return n;\n  }\n}\n", 0, ""},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// Attributes korvex does not build are refused naming them, also through a
// macro, rather than dropped; an escape C does not define warns as in gcc
// and stands for its character.
TEST(CGccRules, SilentFormsAreNamed) {
  const rule_case cases[] = {
      {"cleanup", "static void release(int *p) { (void)p; }\nint main(void) {\n  int x __attribute__((cleanup(release))) = 1;\n"
       "  return x;\n}\n", 1, "cleanup.c:3:9: error: unsupported C attribute 'cleanup'"},
      {"cleanup_macro", "#define AUTO_FREE __attribute__((__cleanup__(release)))\nvoid release(void *);\n"
       "int main(void) {\n  int *p AUTO_FREE = 0;\n  return p != 0;\n}\n", 1,
       "cleanup_macro.c:4:10: error: unsupported C attribute '__cleanup__'"},
      {"unknown_escape", "int main(void) {\n  return '\\q' == 'q';\n}\n", 0,
       "unknown_escape.c:2:11: warning: unknown C escape sequence '\\q'"},
      {"unknown_escape_string", "char *s = \"ab\\qc\";\n", 0,
       "unknown_escape_string.c:1:14: warning: unknown C escape sequence '\\q'"},
      {"known_escapes", "char *s = \"\\e\\E\\(\\{\\[\\%\\a\\b\\f\\n\\r\\t\\v\\\\\\'\\\"\\?\\0\\x41\";\n", 0, ""},
      // #if reads a character constant as the program does.
      {"if_escape", "#if '\\q' != 'q' || '\\e' != 27 || '\\E' != 27 || '\\%' != 37 || '\\x41' != 65\n"
       "#error escapes\n#endif\n", 0, "if_escape.c:1:6: warning: unknown C escape sequence '\\q'"},
      {"if_escape_from_macro", "#define Q '\\q'\n#if Q == 'q'\nint x;\n#endif\n", 0,
       "if_escape_from_macro.c:2:1: warning: unknown C escape sequence '\\q'"},
      {"if_bad_escape", "#if '\\x' == 0\n#endif\n", 1, "if_bad_escape.c:1:1: error: invalid C #if expression"},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// Common slips get gcc's advice: the header a name wants, '->' for a
// pointer's member, what K&R and implicit int are, the line of a missing
// ')', a printf conversion without the newline after it, GNU qualifiers by
// their words, the '$' of a macro name.
TEST(CGccRules, MessagesAsGccSaysThem) {
  const std::string gnu_const = "error: GNU spelling of a C qualifier is not supported: write const '__const'";
  const std::string gnu_volatile =
      "error: GNU spelling of a C qualifier is not supported: write volatile '__volatile'";
  const std::string implicit_int = "error: C declaration without a type (implicit int) is not supported";
  const std::string printf_refusal =
      "error: unsupported printf conversion in the printf intrinsic, which prints d i u x X o c s without flags, "
      "width or precision; sprintf, declared by a prototype of your own, formats the others under --crt=msvcrt";
  const rule_case cases[] = {
      {"malloc", "int main(void) {\n  char *p = malloc(4);\n  return p != 0;\n}\n", 1,
       "malloc.c:2:13: error: call of undeclared C function; did you forget to #include <stdlib.h>? 'malloc'"},
      {"null", "int main(void) {\n  int *p = NULL;\n  return p != 0;\n}\n", 1,
       "null.c:2:12: error: unknown C identifier; did you forget to #include <stddef.h>? 'NULL'"},
      {"true", "int main(void) {\n  return true;\n}\n", 1,
       "true.c:2:10: error: unknown C identifier; did you forget to #include <stdbool.h>? 'true'"},
      {"type_name", "uint8_t level;\n", 1,
       "type_name.c:1:1: error: unknown C type name; did you forget to #include <stdint.h>? 'uint8_t'"},
      {"limit", "int main(void) {\n  return INT_MAX > 0;\n}\n", 1,
       "limit.c:2:10: error: unknown C identifier; did you forget to #include <limits.h>? 'INT_MAX'"},
      {"included", "#include <stdlib.h>\n#include <stdbool.h>\nint main(void) {\n  char *p = malloc(4);\n"
       "  free(p);\n  return !true;\n}\n", 0, ""},
      {"own_name", "int main(void) {\n  return counter;\n}\n", 1, "own_name.c:2:10: error: unknown C identifier 'counter'"},
      {"dot_on_pointer", "struct q { int x; };\nint main(void) {\n  struct q s, *p = &s;\n  p.x = 1;\n  return s.x;\n}\n",
       1, "dot_on_pointer.c:4:4: error: request for member 'x' in 'p', which is of type 'struct q *', a pointer; did "
          "you mean to use '->'?"},
      {"k_and_r", "int add(a, b)\nint a; int b;\n{\n  return a + b;\n}\n", 1,
       "k_and_r.c:1:9: error: old-style (K&R) C parameter list is not supported: give each parameter its type in "
       "the list 'a'"},
      {"implicit_function", "main(void) {\n  return 0;\n}\n", 1, "implicit_function.c:1:1: " + implicit_int + " 'main'"},
      {"implicit_static", "static count = 3;\n", 1, "implicit_static.c:1:8: " + implicit_int + " 'count'"},
      {"implicit_local", "int main(void) {\n  register i = 0;\n  return i;\n}\n", 1,
       "implicit_local.c:2:12: " + implicit_int + " 'i'"},
      {"unknown_type", "foo_t value;\n", 1, "unknown_type.c:1:1: error: expected C type specifier 'foo_t'"},
      {"for_paren", "int main(void) {\n  int s = 0;\n  for (int i = 0; i < 3; i++ {\n    s += i;\n  }\n  return s;\n}\n"
       "int later(void) { return 1; }\n", 1, "for_paren.c:3:30: error: expected ')' after for clause before '{'"},
      {"for_call_paren", "int next(int i);\nint main(void) {\n  int s = 0;\n  for (int i = 0; i < 3; i = next(i) {\n"
       "    s += i;\n  }\n  return s;\n}\n", 1, "for_call_paren.c:4:38: error: expected ')' after for clause before '{'"},
      {"for_semicolon", "int main(void) {\n  int s = 0;\n  for (int i = 0; i < 3; i++;)\n    s += i;\n  return s;\n}\n",
       1, "for_semicolon.c:3:29: error: expected ')' after for clause before ';'"},
      {"printf_newline", "int main(void) {\n  printf(\"%q\\n\", 1);\n  return 0;\n}\n", 1,
       "printf_newline.c:2:10: " + printf_refusal + " '%q'"},
      {"printf_at_end", "int main(void) {\n  printf(\"100%\");\n  return 0;\n}\n", 1,
       "printf_at_end.c:2:10: " + printf_refusal + " '%'"},
      {"gnu_const_local", "int main(void) {\n  __const int x = 1;\n  return x;\n}\n", 1, "gnu_const_local.c:2:3: " + gnu_const},
      {"gnu_const_parameter", "int first(__const char *s) { return *s; }\n", 1,
       "gnu_const_parameter.c:1:11: " + gnu_const},
      {"gnu_volatile_global", "__volatile int flag;\n", 1, "gnu_volatile_global.c:1:1: " + gnu_volatile},
      {"gnu_volatile_cast", "int main(void) {\n  int n = 0;\n  return *(__volatile int *)&n;\n}\n", 1,
       "gnu_volatile_cast.c:3:12: " + gnu_volatile},
      {"dollar_macro", "#define $(x) x\nint main(void) { return 0; }\n", 1,
       "dollar_macro.c:1:1: error: C macro name must be an identifier '$'"},
      {"number_undef", "#undef 3x\n", 1, "number_undef.c:1:1: error: C macro name must be an identifier '3x'"},
  };
  for (const rule_case& c : cases) check_rule(c);
}

// Every name of the table of usual names is declared or defined by the
// shipped header it points at: a program that includes the header sees it.
TEST(CGccRules, UsualNamesAreInTheHeaderTheyPointAt) {
  const std::string dir = scratch_dir();
  for (const c_header_names& row : c_usual_header_names()) {
    SCOPED_TRACE(row.header);
    std::vector<std::string> names;
    // The guard tells the compiler whether the header is included.
    std::string program = std::string("#include ") + row.header + "\n#ifdef " + row.guard + "\nguard_defined\n#endif\n";
    const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
    const std::string listed = row.names;
    for (std::sregex_iterator it(listed.begin(), listed.end(), word), end; it != end; ++it) {
      names.push_back(it->str());
      program += "#ifdef " + it->str() + "\nmacro_" + it->str() + "\n#endif\n";
    }
    ASSERT_FALSE(names.empty());
    write_file(dir + "/names.c", program);
    const command_result r = run_korvex({"-E", "names.c"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("guard_defined"), std::string::npos) << row.guard;
    for (const std::string& name : names) {
      const std::regex declared("(^|[^A-Za-z0-9_])(macro_)?" + name + "([^A-Za-z0-9_]|$)");
      EXPECT_TRUE(std::regex_search(r.out, declared)) << name;
    }
  }
}

// A translation unit that defines nothing (an empty file, or types and
// declarations only) compiles with -c to an object without symbols, which
// llvm reads and mingw gcc links beside its own objects.
TEST(CGccRules, AUnitThatDefinesNothingIsAnEmptyObject) {
  const std::string dir = scratch_dir();
  write_file(dir + "/empty.c", "");
  write_file(dir + "/types.c", "struct point { int x, y; };\ntypedef struct point point_t;\nenum { RED };\n"
                               "extern int shared;\nint area(point_t);\n;\n");
  write_file(dir + "/main.c", "#include <stdio.h>\nint main(void) { puts(\"linked\"); return 0; }\n");
  for (const std::string unit : {"empty", "types"}) {
    SCOPED_TRACE(unit);
    const command_result r = run_korvex({"-c", unit + ".c", "-o", unit + ".obj"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const command_result read = run_command({find_tool("llvm-readobj"), "--file-headers", dir + "/" + unit + ".obj"});
    ASSERT_EQ(read.exit_code, 0) << read.err;
    EXPECT_NE(read.out.find("SymbolCount: 0\n"), std::string::npos) << read.out;
  }
  const command_result link = run_command(
      {"x86_64-w64-mingw32-gcc", "main.c", "empty.obj", "types.obj", "-o", "linked.exe"}, "", dir);
  ASSERT_EQ(link.exit_code, 0) << link.err;
  const command_result run = run_wine(dir + "/linked.exe");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "linked\r\n");
}

// A -S listing declares global the functions of external linkage only.
TEST(CGccRules, StaticFunctionsAreNotGlobalInTheListing) {
  const std::string dir = scratch_dir();
  write_file(dir + "/s.c", "static int helper(int x) { return x + 1; }\nint main(void) { return helper(2); }\n");
  const command_result r = run_korvex({"-O0", "-S", "s.c", "-o", "-"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\nhelper:\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(".globl helper"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(".globl main\nmain:\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korvex::test
