// Forms met in real C code, through the compiler binary: the ones outside
// the supported C are refused at the construct with its name, the C89-only
// ones warn, volatile accesses survive into the -S listing at every level,
// and #if conditions decide as x86_64-w64-mingw32-gcc -E decides them.
#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

struct compile_case {
  std::string name;
  std::vector<std::string> options;
  std::string source;
  int exit_code;
  std::string diagnostic;  // a line of standard error, from the file name on
};

// Compiles `source` as <name>.c to an object; the object exists exactly when
// the compile succeeds.
void check(const compile_case& c) {
  SCOPED_TRACE(c.name);
  std::string dir = scratch_dir();
  std::string file = c.name + ".c";
  write_file(dir + "/" + file, c.source);
  std::vector<std::string> args = c.options;
  for (const std::string& a : {std::string("-c"), file, std::string("-o"), std::string("out.obj")}) args.push_back(a);
  command_result r = run_korvex(args, dir);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("status["), std::string::npos) << r.err;
  EXPECT_EQ(file_exists(dir + "/out.obj"), c.exit_code == 0);
}

// C99 dropped implicit function declarations: a call of a function nothing
// declared is refused at the call, naming it; under C89 it compiles, with
// a warning that a successful compile prints too.
TEST(CRealCode, CallsOfUndeclaredFunctions) {
  const char* call_before_definition =
      "int main(void) {\n"
      "  return half(5.0) > 2;\n"
      "}\n"
      "double half(double x) { return x / 2; }\n";
  const compile_case cases[] = {
      {"default", {}, call_before_definition, 1, "default.c:2:10: error: call of undeclared C function 'half'"},
      {"c99", {"-std=c99"}, call_before_definition, 1, "c99.c:2:10: error: call of undeclared C function 'half'"},
      {"gnu11", {"-std=gnu11"}, "int main(void) { int n = 0; n += tally(n); return n; }\n", 1,
       "gnu11.c:1:34: error: call of undeclared C function 'tally'"},
      {"c89", {"-std=c89"}, "int main(void) {\n  return add(1, 2);\n}\nint add(int a, int b) { return a + b; }\n", 0,
       "c89.c:2:10: warning: implicit declaration of C function 'add'"},
      {"gnu89", {"-std=gnu89", "-O2"}, "int main(void) { return ext(3); }\n", 0,
       "gnu89.c:1:25: warning: implicit declaration of C function 'ext'"},
  };
  for (const compile_case& c : cases) check(c);
}

// A form outside the supported C is refused at the construct, saying what
// is not supported (and naming it), never as a syntax error of valid C.
TEST(CRealCode, UnsupportedFormsSayWhatIsNotSupported) {
  const std::string case_label = "error: case label must be an integer constant expression";
  const std::string misfit = "error: C array of this element type cannot be initialized from a string literal";
  // The refusal of the printf intrinsic says what formats the rest.
  const std::string printf_refusal =
      "error: unsupported printf conversion in the printf intrinsic, which prints d i u x X o c s without flags, "
      "width or precision; sprintf, declared by a prototype of your own, formats the others under --crt=msvcrt";
  const std::string shipped = "does not declare this C library function";
  const std::string not_linked = shipped + ", and korvex does not link it";
  auto in_switch = [](const std::string& label) {
    return "int f(void);\nint main(int n) {\n  int k = 2;\n  switch (n) {\n  case " + label +
           ": return 1;\n  }\n  return 0;\n}\n";
  };
  // A label is an integer constant expression; one that is not (an empty
  // place: it compiles) is refused where it stops being one.
  const std::string cases_of_labels[][3] = {
      {"sizeof", "sizeof(int)", ""},
      {"sum", "'a' + 1", ""},
      {"parenthesised", "(1 | 2)", ""},
      {"choice", "sizeof(int) > 2 ? 3 : 4", ""},
      {"variable", "k", "variable.c:5:8: "},
      {"fraction", "1.5", "fraction.c:5:8: "},
      {"call", "f()", "call.c:5:8: "},
      {"sum_of_variable", "1 + k", "sum_of_variable.c:5:10: "},
  };
  for (const auto& [name, label, place] : cases_of_labels)
    check({name, {}, in_switch(label), place.empty() ? 0 : 1, place.empty() ? "" : place + case_label});
  const compile_case cases[] = {
      // A string literal for an array of another element type.
      {"wide_local", {}, "int main(void) {\n  int x[] = L\"ab\";\n  return x[0];\n}\n", 1,
       ("wide_local.c:2:13: " + misfit + " 'x'")},
      {"wide_global", {}, "int w[4] = L\"ab\";\nint main(void) { return w[0]; }\n", 1,
       ("wide_global.c:1:12: " + misfit + " 'w'")},
      {"narrow_shorts", {}, "int main(void) {\n  short s[] = \"ab\";\n  return s[0];\n}\n", 1,
       ("narrow_shorts.c:2:15: " + misfit + " 's'")},
      // C23 attributes, named by what the brackets hold.
      {"attribute_tag", {}, "struct [[gnu::packed]] P { char c; int i; };\n", 1,
       "attribute_tag.c:1:8: error: C [[attribute]] syntax is not supported 'gnu::packed'"},
      {"attribute_first", {}, "[[nodiscard]] int f(void);\n", 1,
       "attribute_first.c:1:1: error: C [[attribute]] syntax is not supported 'nodiscard'"},
      {"attribute_statement", {}, "int main(int n) {\n  switch (n) { case 1: n++; [[fallthrough]];\n  case 2: return n; }\n  return 0;\n}\n",
       1, "attribute_statement.c:2:29: error: C [[attribute]] syntax is not supported 'fallthrough'"},
      // Constructs written as names, refused as constructs, not as calls.
      {"generic", {}, "int main(void) {\n  int x = 1;\n  return _Generic(x, int: 1, default: 0);\n}\n", 1,
       "generic.c:3:10: error: C generic selection is not supported '_Generic'"},
      {"types_compatible", {}, "int main(void) {\n  return __builtin_types_compatible_p(int, long);\n}\n", 1,
       "types_compatible.c:2:10: error: C type comparison builtin is not supported '__builtin_types_compatible_p'"},
      // Any other builtin would call a function no link provides: refused
      // at its line, called or not.
      {"builtin_call", {}, "int main(int n) {\n  if (__builtin_expect(n, 0)) return 1;\n  return 0;\n}\n", 1,
       "builtin_call.c:2:7: error: C builtin is not supported '__builtin_expect'"},
      {"builtin_name", {}, "int main(void) {\n  void (*stop)(void) = __builtin_trap;\n  return stop != 0;\n}\n", 1,
       "builtin_name.c:2:24: error: C builtin is not supported '__builtin_trap'"},
      // Standard functions the shipped headers leave out: the header says
      // so, and whether a declaration of one's own would link.
      {"sprintf", {}, "#include <stdio.h>\nint main(void) {\n  char b[8];\n  sprintf(b, \"%d\", 1);\n  return 0;\n}\n", 1,
       ("sprintf.c:4:3: error: the shipped <stdio.h> " + shipped +
        "; a prototype of your own makes it callable under --crt=msvcrt 'sprintf'")},
      {"strcat", {}, "#include <string.h>\nint main(void) {\n  char b[8] = \"a\";\n  strcat(b, \"b\");\n  return 0;\n}\n", 1,
       ("strcat.c:4:3: error: the shipped <string.h> " + not_linked + " 'strcat'")},
      {"getc", {}, "#include <stdio.h>\nint main(void) { return getc(0); }\n", 1,
       ("getc.c:2:25: error: the shipped <stdio.h> " + not_linked + " 'getc'")},
      {"sqrtf", {}, "#include <math.h>\nint main(void) { return (int)sqrtf(4.0f); }\n", 1,
       ("sqrtf.c:2:30: error: the shipped <math.h> " + not_linked + " 'sqrtf'")},
      {"fabs", {}, "#include <math.h>\nint main(void) { return (int)fabs(-4.0); }\n", 1,
       ("fabs.c:2:30: error: the shipped <math.h> " + not_linked + " 'fabs'")},
      {"snprintf", {}, "#include <stdio.h>\nint main(void) { char b[4]; return snprintf(b, 4, \"x\"); }\n", 1,
       ("snprintf.c:2:36: error: the shipped <stdio.h> " + not_linked + " 'snprintf'")},
      {"isupper", {}, "#include <ctype.h>\nint main(void) { return isupper('A'); }\n", 1,
       ("isupper.c:2:25: error: the shipped <ctype.h> " + not_linked + " 'isupper'")},
      // Without the header the call is of an undeclared function, which
      // the header declares; a library function no link provides says so.
      {"no_header", {}, "int main(void) { return (int)strlen(\"a\"); }\n", 1,
       "no_header.c:1:30: error: call of undeclared C function; did you forget to #include <string.h>? 'strlen'"},
      {"no_header_sqrt", {}, "int main(void) { return (int)sqrt(4.0); }\n", 1,
       "no_header_sqrt.c:1:30: error: call of an undeclared C library function that korvex does not link 'sqrt'"},
      // With a prototype of one's own the call compiles.
      {"own_prototype", {}, "#include <stdio.h>\nint sprintf(char *, const char *, ...);\n"
       "int main(void) { char b[8]; return sprintf(b, \"%d\", 1); }\n", 0, ""},
      // The printf intrinsic writes narrow text only: wide characters and
      // strings are refused as its other unsupported conversions are.
      {"wide_string", {}, "#include <stdio.h>\nint main(void) {\n  printf(\"[%ls]\\n\", L\"wide\");\n  return 0;\n}\n", 1,
       "wide_string.c:3:10: " + printf_refusal + " '%ls'"},
      {"wide_character", {}, "int printf(const char *, ...);\nint main(void) {\n  printf(\"%c|%lc\", 'a', 'b');\n  return 0;\n}\n",
       1, "wide_character.c:3:10: " + printf_refusal + " '%lc'"},
      {"float", {}, "#include <stdio.h>\nint main(void) {\n  printf(\"%5.2f\\n\", 1.5);\n  return 0;\n}\n", 1,
       "float.c:3:10: " + printf_refusal + " '%5.2f'"},
      // A built-in's name made the program's own after calls were compiled
      // as the built-in would leave those calls behind.
      {"defined_after_call", {}, "int main(void) {\n  return (int)creal(2.0);\n}\nstatic double creal(double x) { return x + 1; }\n",
       1, "defined_after_call.c:4:15: error: C function of a built-in's name declared as the program's own after calls "
          "compiled as the built-in; declare it before its first call 'creal'"},
      // Conversions between incompatible types name both.
      {"pointer_from_double", {}, "int main(void) {\n  char *p = 5.0;\n  return p != 0;\n}\n", 1,
       "pointer_from_double.c:2:13: error: incompatible types in C conversion from 'double' to 'char *'"},
      {"record_from_int", {}, "struct pt { int x; };\nint main(void) {\n  struct pt a;\n  a = 3;\n  return a.x;\n}\n", 1,
       "record_from_int.c:4:5: error: incompatible types in C conversion from 'int' to 'struct pt'"},
      {"double_from_function", {}, "int g(int, ...);\nint main(void) {\n  double d = g;\n  return (int)d;\n}\n", 1,
       "double_from_function.c:3:14: error: incompatible types in C conversion from 'int (*)(int, ...)' to 'double'"},
      // An address becomes an integer only through a cast; any scalar
      // becomes a _Bool.
      {"integer_from_string", {}, "int main(void) {\n  int x = \"abc\";\n  return x;\n}\n", 1,
       "integer_from_string.c:2:11: error: incompatible types in C conversion from 'char *' to 'int'"},
      {"global_from_string", {}, "int x = \"abc\";\n", 1,
       "global_from_string.c:1:9: error: incompatible types in C conversion from 'char *' to 'int'"},
      {"argument_from_array", {}, "int f(int);\nint main(void) {\n  int a[2];\n  return f(a);\n}\n", 1,
       "argument_from_array.c:4:12: error: incompatible types in C conversion from 'int[2]' to 'int'"},
      {"assigned_function", {}, "int g(void);\nint main(void) {\n  int n;\n  n = g;\n  return n;\n}\n", 1,
       "assigned_function.c:4:5: error: incompatible types in C conversion from 'int (*)(void)' to 'int'"},
      // gcc takes no _Bool for a null pointer constant, (_Bool)0 included.
      {"pointer_from_bool", {}, "int *f(void) {\n  return (_Bool)0;\n}\n", 1,
       "pointer_from_bool.c:2:10: error: incompatible types in C conversion from '_Bool' to 'int *'"},
      {"argument_from_bool", {}, "void g(int *);\nvoid f(_Bool b) {\n  g(b);\n}\n", 1,
       "argument_from_bool.c:3:5: error: incompatible types in C conversion from '_Bool' to 'int *'"},
      {"integer_by_cast", {},
       "int main(void) {\n  long long a = (long long)\"abc\";\n  _Bool b = \"x\";\n  return (a != 0) + b;\n}\n", 0, ""},
      // Declarations of forms the compiler does not take.
      {"two_globals", {}, "int a, b;\nint main(void) { return a + b; }\n", 1,
       "two_globals.c:1:8: error: C file-scope declaration with several declarators is not supported 'b'"},
      {"two_functions", {}, "int f(void), *g(void);\n", 1,
       "two_functions.c:1:15: error: C file-scope declaration with several declarators is not supported 'g'"},
      {"local_function", {}, "int main(void) {\n  int f(int);\n  return 0;\n}\n", 1,
       "local_function.c:2:7: error: C function declaration inside a block is not supported 'f'"},
  };
  for (const compile_case& c : cases) check(c);
}

// An attribute that changes a layout is refused also when it is written in
// a macro's argument, which is expanded before it replaces the parameter;
// gcc_struct and ms_struct ask for a layout too.
TEST(CRealCode, LayoutAttributesInMacroArgumentsAreRefused) {
  const compile_case cases[] = {
      {"packed", {}, "#define ID(x) x\nID(struct __attribute__((packed)) A { char c; int i; };)\n", 1,
       "packed.c:2:11: error: unsupported C layout attribute 'packed'"},
      {"nested", {}, "#define ID(x) x\n#define TWICE(x) ID(ID(x))\nTWICE(struct __attribute__((packed)) A { int i; };)\n",
       1, "nested.c:3:14: error: unsupported C layout attribute 'packed'"},
      {"offsetof", {},
       "#include <stddef.h>\nint off = offsetof(struct __attribute__((packed)) { char c; int i; }, i);\n", 1,
       "offsetof.c:2:27: error: unsupported C layout attribute 'packed'"},
      {"declspec", {}, "#define DECL(t) t\nDECL(__declspec(align(32)) struct s { int a; };)\n", 1,
       "declspec.c:2:6: error: unsupported C layout attribute 'align'"},
      {"gcc_struct", {}, "struct __attribute__((gcc_struct)) g { int a : 3; char b; };\n", 1,
       "gcc_struct.c:1:8: error: unsupported C layout attribute 'gcc_struct'"},
      {"ms_struct", {}, "#define MS __attribute__((ms_struct))\nstruct MS m { int a : 3; char b; };\n", 1,
       "ms_struct.c:2:8: error: unsupported C layout attribute 'ms_struct'"},
  };
  for (const compile_case& c : cases) check(c);
}

// Programs C requires a diagnostic for, refused where the fault is and
// naming what it concerns.
TEST(CRealCode, ConstraintViolationsAreRefusedWhereTheyStand) {
  const std::string label_inside = "error: C case/default label must be at the top level of the switch body";
  auto in_switch = [](const std::string& body) {
    return "int main(int n) {\n  int r = 0;\n  switch (n) {\n  case 0:\n" + body + "  }\n  return r;\n}\n";
  };
  std::string many_members = "struct big {";
  for (int i = 0; i < 20; ++i) many_members += " int m" + std::to_string(i) + ";";
  many_members += " };\n";
  const compile_case cases[] = {
      // A label under a statement without braces.
      {"case_under_if", {}, in_switch("    if (n > 5)\n  case 1:\n      r = 1;\n    break;\n"), 1,
       "case_under_if.c:6:3: " + label_inside},
      {"default_under_while", {}, in_switch("    while (n > 5)\n  default:\n      r = 1;\n"), 1,
       "default_under_while.c:6:3: " + label_inside},
      {"case_under_else", {}, in_switch("    if (n) r = 2; else\n    case 1: r = 1;\n"), 1,
       "case_under_else.c:6:5: " + label_inside},
      // The printf intrinsic's conversions take arguments of their kind.
      {"string_given_integer", {}, "int printf(const char *, ...);\nint main(void) {\n  printf(\"%s\\n\", 5);\n  return 0;\n}\n",
       1, "string_given_integer.c:3:18: error: printf argument of type 'int' does not match its conversion '%s'"},
      {"integer_given_pointer", {}, "int printf(const char *, ...);\nint main(void) {\n  char *s = \"x\";\n  printf(\"%d %ld\", 1, s);\n  return 0;\n}\n",
       1, "integer_given_pointer.c:4:23: error: printf argument of type 'char *' does not match its conversion '%ld'"},
      {"integer_given_double", {}, "int printf(const char *, ...);\nint main(void) {\n  double d = 1;\n  printf(\"%x\", d);\n  return 0;\n}\n",
       1, "integer_given_double.c:4:16: error: printf argument of type 'double' does not match its conversion '%x'"},
      {"kinds_that_match", {}, "int printf(const char *, ...);\nint main(void) {\n  char a[2] = \"a\";\n  long long n = 3;\n"
       "  printf(\"%s %s %c %lld %u\", a, \"b\", 'c', n, sizeof n);\n  return 0;\n}\n", 0, ""},
      // A member name twice in one record, also through an unnamed member.
      {"bit_fields_twice", {}, "struct s { int a:3; int c:1; int c:5; };\n", 1,
       "bit_fields_twice.c:1:34: error: C struct or union member declared twice 'c'"},
      {"union_members_twice", {}, "union u {\n  int x;\n  double x;\n};\n", 1,
       "union_members_twice.c:3:10: error: C struct or union member declared twice 'x'"},
      {"lifted_twice", {}, "struct s {\n  int x;\n  struct { int y; int x; };\n};\n", 1,
       "lifted_twice.c:3:3: error: C struct or union member declared twice 'x'"},
      // Duff's device: labels inside a loop of the switch body.
      {"duffs_device", {},
       "int main(int n) {\n  int c = 0;\n  switch (n % 4) {\n  case 0: do { c++;\n  case 3: c++;\n"
       "  case 2: c++;\n  case 1: c++;\n  } while ((n -= 4) > 0);\n  }\n  return c;\n}\n",
       1, "duffs_device.c:5:3: " + label_inside},
      // The complex parts and the conjugate take one argument that converts
      // to their parameter's type, as a call of the library's would.
      {"creal_of_pointer", {}, "double creal(double _Complex);\nint main(void) {\n  int *q = 0;\n  return creal(q);\n}\n",
       1, "creal_of_pointer.c:4:16: error: incompatible types in C conversion from 'int *' to 'double _Complex'"},
      {"cimag_of_two", {}, "double cimag(double _Complex);\nint main(void) { return cimag(1.0, 2.0); }\n", 1,
       "cimag_of_two.c:2:34: error: too many arguments in C call 'cimag'"},
      {"conjf_of_none", {}, "float _Complex conjf(float _Complex);\nint main(void) { conjf(); return 0; }\n", 1,
       "conjf_of_none.c:2:24: error: too few arguments in C call 'conjf'"},
      // A record of many members finds them through its index: a name it
      // lacks is said so, in an expression and in a designator.
      {"many_members_missing", {}, many_members + "int main(void) {\n  struct big b;\n  return b.m20;\n}\n", 1,
       "many_members_missing.c:4:12: error: struct has no member with that name 'm20'"},
      {"many_members_designated", {}, many_members + "struct big b = { .m19 = 1, .m21 = 2 };\n", 1,
       "many_members_designated.c:2:29: error: unknown field in C global struct designator 'm21'"},
      // A local named like a function is the local: calling it is calling
      // an int.
      {"local_called", {}, "int count(void) { return 1; }\nint main(void) {\n  int count = 2;\n  return count();\n}\n", 1,
       "local_called.c:4:15: error: called C object is not a function 'count'"},
  };
  for (const compile_case& c : cases) check(c);
}

// A syntax error names the token met where something else was expected; a
// missing ';' is placed at the end of the line that lacks it. Member access
// on what is no record names the member, the operand as written and its
// type; assigning to an array names it and says how to copy into one.
TEST(CRealCode, MessagesNameWhatTheyMet) {
  const std::string copy = "'\n";
  const std::string copy_note = "array_assigned.c:3:8: note: an array is copied into with memcpy, or strcpy for a string\n";
  const compile_case cases[] = {
      // A ';' left out at a line's end, in every kind of statement and
      // declaration, and at the end of the input.
      {"local", {}, "int main(void) {\n  int x = 1\n  return x;\n}\n", 1,
       "local.c:2:12: error: expected ';' after C local declaration before 'return'\n"},
      {"statement", {}, "int main(void) {\n  int x;\n  x = 1\n  x++;\n  return x;\n}\n", 1,
       "statement.c:3:8: error: expected ';' after C expression statement before 'x'\n"},
      {"returned", {}, "int main(void) {\n  return 0\n}\n", 1,
       "returned.c:2:11: error: expected ';' after return value before '}'\n"},
      {"global", {}, "int a = 1\nint main(void) { return a; }\n", 1,
       "global.c:1:10: error: expected ';' after C global declaration before 'int'\n"},
      {"prototype", {}, "int f(void)\nint main(void) { return 0; }\n", 1,
       "prototype.c:1:12: error: expected ';' or function body after C declaration before 'int'\n"},
      {"at_end", {}, "int main(void) { return 0; }\nint last = 1\n", 1,
       "at_end.c:2:13: error: expected ';' after C global declaration at end of input\n"},
      // On the same line the token met is the place.
      {"same_line", {}, "int main(void) { int x = 1 return x; }\n", 1,
       "same_line.c:1:28: error: expected ';' after C local declaration before 'return'\n"},
      {"condition", {}, "int main(int n) {\n  if (n > 1 {\n    return 1;\n  }\n  return 0;\n}\n", 1,
       "condition.c:2:13: error: expected ')' after if condition before '{'\n"},
      // A value left out.
      {"no_value", {}, "int main(void) {\n  int x;\n  x = ;\n  return x;\n}\n", 1,
       "no_value.c:3:7: error: expected an expression before ';'\n"},
      {"no_operand", {}, "int main(int n) { return n * ); }\n", 1,
       "no_operand.c:1:30: error: expected an expression before ')'\n"},
      {"file_scope", {}, "int leaf = ;\nint main(void) { return leaf; }\n", 1,
       "file_scope.c:1:12: error: expected an expression before ';'\n"},
      {"static_local", {}, "int main(void) {\n  static int s = ;\n  return s;\n}\n", 1,
       "static_local.c:2:18: error: expected an expression before ';'\n"},
      {"element", {}, "int list[3] = {1, , 3};\nint main(void) { return list[0]; }\n", 1,
       "element.c:1:19: error: expected an expression before ','\n"},
      // Member access on what is no record.
      {"array_member", {}, "int main(void) {\n  int arr[4];\n  return arr.length;\n}\n", 1,
       "array_member.c:3:13: error: request for member 'length' in 'arr', which is of type 'int[4]', not a struct "
       "or union\n"},
      {"pointer_member", {}, "int main(void) {\n  int n = 3;\n  int *p = &n;\n  return p->count;\n}\n", 1,
       "pointer_member.c:4:11: error: request for member 'count' through 'p', which is of type 'int *', not a "
       "pointer to a struct or union\n"},
      {"call_member", {}, "int get(void);\nint main(void) {\n  return get().x;\n}\n", 1,
       "call_member.c:3:15: error: request for member 'x' in 'get()', which is of type 'int', not a struct or "
       "union\n"},
      {"struct_through_arrow", {}, "struct s { int x; };\nint main(void) {\n  struct s v = {1};\n  return v->x;\n}\n",
       1,
       "struct_through_arrow.c:4:11: error: request for member 'x' through 'v', which is of type 'struct s', not a "
       "pointer to a struct or union\n"},
      {"nested_member", {}, "struct s { int n; };\nint main(void) {\n  struct s v = {1};\n  return v.n.size;\n}\n",
       1,
       "nested_member.c:4:13: error: request for member 'size' in 'v.n', which is of type 'int', not a struct or "
       "union\n"},
      // Assigning to an array.
      {"array_assigned", {}, "int main(void) {\n  char name[8];\n  name = \"bob\";\n  return 0;\n}\n", 1,
       "array_assigned.c:3:8: error: assignment to expression with array type 'name" + copy + copy_note},
      {"member_array_assigned", {},
       "struct person { char name[8]; };\nint main(void) {\n  struct person p;\n  p.name = \"bob\";\n  return 0;\n}\n",
       1, "member_array_assigned.c:4:10: error: assignment to expression with array type 'p.name" + copy},
      {"array_added_to", {}, "int main(void) {\n  int v[2];\n  v += 1;\n  return 0;\n}\n", 1,
       "array_added_to.c:3:5: error: assignment to expression with array type 'v" + copy},
      // A statement expression, named as such.
      {"statement_expression", {}, "int main(void) {\n  int y = ({ int t = 2; t * 3; });\n  return y;\n}\n", 1,
       "statement_expression.c:2:11: error: C statement expressions '({ ... })' are not supported\n"},
  };
  for (const compile_case& c : cases) check(c);
}

// Around function types and names: the address of a library function the
// shipped header leaves undeclared is refused as a call of it is; a
// function declared through a function typedef takes no body; array types
// are named with their bounds in written order.
TEST(CRealCode, FunctionNamesAndArrayTypesAreNamedAsWritten) {
  const std::string msvcrt_only =
      "error: the shipped <stdio.h> does not declare this C library function; a prototype of your own makes it "
      "callable under --crt=msvcrt 'fprintf'\n";
  const std::string incompatible = "error: incompatible types in C conversion from ";
  const compile_case cases[] = {
      {"address_in_function", {}, "#include <stdio.h>\nint main(void) {\n  void *p = &fprintf;\n  return p != 0;\n}\n",
       1, "address_in_function.c:3:14: " + msvcrt_only},
      {"address_at_file_scope", {}, "#include <stdio.h>\nvoid *p = &fprintf;\nint main(void) { return 0; }\n", 1,
       "address_at_file_scope.c:2:12: " + msvcrt_only},
      {"not_linked", {}, "int main(void) {\n  double (*f)(double) = sqrt;\n  return f != 0;\n}\n", 1,
       "not_linked.c:2:25: error: call of an undeclared C library function that korvex does not link 'sqrt'\n"},
      {"own_name", {}, "int main(void) {\n  void *p = &helper;\n  return p != 0;\n}\n", 1,
       "own_name.c:2:14: error: unknown C identifier 'helper'\n"},
      {"typedef_body", {}, "typedef int functype(int);\nfunctype twice { return 2; }\n", 1,
       "typedef_body.c:2:16: error: expected ';' after C function declared through a typedef before '{'\n"},
      {"two_bounds", {}, "int main(void) {\n  int x[2][3];\n  int *y = x;\n  return y != 0;\n}\n", 1,
       "two_bounds.c:3:12: " + incompatible + "'int[2][3]' to 'int *'\n"},
      {"three_bounds", {}, "char c[2][3][4];\nlong long *z = c;\n", 1,
       "three_bounds.c:2:16: " + incompatible + "'char[2][3][4]' to 'long long *'\n"},
      {"pointer_to_row", {}, "int m[2][3];\nint (*row)[2] = m;\n", 1,
       "pointer_to_row.c:2:17: " + incompatible + "'int[2][3]' to 'int (*)[2]'\n"},
  };
  for (const compile_case& c : cases) check(c);
}

// The conversions as if by assignment that gcc 14 refuses by default (a
// pointer from an integer other than a null pointer constant, a pointer to
// objects of an incompatible type) are refused in every place that
// converts so, naming both types; what gcc accepts compiles.
TEST(CRealCode, ConversionsAsIfByAssignmentRefuseWhatGcc14Refuses) {
  const std::string incompatible = "error: incompatible types in C conversion from ";
  const compile_case cases[] = {
      // A pointer from an integer: argument, initialisation, return,
      // assignment, file-scope and static initializers, an element.
      {"argument", {}, "void swap(int *a, int *b);\nint main(void) {\n  int x = 1, y = 2;\n  swap(x, y);\n  return 0;\n}\n",
       1, "argument.c:4:8: " + incompatible + "'int' to 'int *'"},
      {"initialised", {}, "int main(void) {\n  char *s = 42;\n  return s != 0;\n}\n", 1,
       "initialised.c:2:13: " + incompatible + "'int' to 'char *'"},
      {"returned", {}, "char *next(int k) {\n  return k + 1;\n}\n", 1,
       "returned.c:2:10: " + incompatible + "'int' to 'char *'"},
      {"assigned", {}, "int main(void) {\n  int n = 3, *p;\n  p = n;\n  return 0;\n}\n", 1,
       "assigned.c:3:5: " + incompatible + "'int' to 'int *'"},
      {"zero_variable", {}, "int main(void) {\n  int z = 0;\n  char *s = z;\n  return s != 0;\n}\n", 1,
       "zero_variable.c:3:13: " + incompatible + "'int' to 'char *'"},
      {"file_scope", {}, "char *s = 42;\n", 1, "file_scope.c:1:11: " + incompatible + "'int' to 'char *'"},
      {"static_local", {}, "int main(void) {\n  static char *s = 'a';\n  return s != 0;\n}\n", 1,
       "static_local.c:2:20: " + incompatible + "'int' to 'char *'"},
      {"member", {}, "struct s { int *p; };\nint main(void) {\n  int v = 1;\n  struct s x = {v};\n  return 0;\n}\n", 1,
       "member.c:4:17: " + incompatible + "'int' to 'int *'"},
      {"element", {}, "int v;\nint *all[2] = {&v, 1};\n", 1, "element.c:2:20: " + incompatible + "'int' to 'int *'"},
      // Pointers to objects of incompatible types.
      {"wider", {}, "int main(void) {\n  int iv = 0;\n  long long *lp = &iv;\n  return lp != 0;\n}\n", 1,
       "wider.c:3:19: " + incompatible + "'int *' to 'long long *'"},
      {"wider_file_scope", {}, "int iv;\nlong long *lp = &iv;\n", 1,
       "wider_file_scope.c:2:17: " + incompatible + "'int *' to 'long long *'"},
      {"array_decayed", {}, "int a[4];\nchar *c = a;\n", 1, "array_decayed.c:2:11: " + incompatible + "'int[4]' to 'char *'"},
      {"array_address", {}, "int main(void) {\n  char b[4];\n  char *s = &b;\n  return s != 0;\n}\n", 1,
       "array_address.c:3:13: " + incompatible + "'char (*)[4]' to 'char *'"},
      {"records", {}, "struct a { int x; } va;\nstruct b { int x; } *pb = &va;\n", 1,
       "records.c:2:27: " + incompatible + "'struct a *' to 'struct b *'"},
      {"levels", {}, "void list(const char **names);\nint main(void) {\n  char *names[2] = {0, 0};\n  list(names);\n"
       "  return 0;\n}\n", 1, "levels.c:4:8: " + incompatible + "'char *[2]' to 'const char **'"},
      {"string", {}, "int *p = \"text\";\n", 1, "string.c:1:10: " + incompatible + "'char *' to 'int *'"},
      // A file-scope initializer reads no variable's value.
      {"not_constant", {}, "int v;\nint *q = &v;\nint *p = q;\n", 1,
       "not_constant.c:3:10: error: C initializer element is not a constant 'q'"},
      {"pointer_element", {}, "int a[4];\nint *q = a;\nint *p = &q[1];\n", 1,
       "pointer_element.c:3:11: error: C initializer element is not a constant 'q'"},
      // What gcc accepts: null pointer constants, void *, qualifiers,
      // signedness at the first level, casts.
      {"accepted", {}, "struct node;\nint v;\nvoid *vp = &v;\nconst int *cp = &v;\nint *zero = 0L;\n"
       "unsigned *up = &v;\nint main(void) {\n  char *s = (void *)0, *t = (char *)42;\n  unsigned char *u = s;\n"
       "  const char *c = s;\n  struct node *n = vp;\n  int *back = vp;\n  char *z = '\\0';\n"
       "  return !(c || u || n || back || z || t);\n}\n", 0, ""},
  };
  for (const compile_case& c : cases) check(c);
}

// #if refuses a division by zero that it evaluates and a directive name
// that is none; a macro defined again differently gets a warning.
TEST(CRealCode, PreprocessorRefusalsAndWarnings) {
  const compile_case cases[] = {
      {"divide", {}, "#define SCALE 0\n#if 100 / SCALE > 1\nint big;\n#endif\n", 1,
       "divide.c:2:1: error: division by zero in preprocessor expression"},
      {"remainder", {}, "#if 1 && 7 % (2 - 2)\n#endif\n", 1,
       "remainder.c:1:1: error: division by zero in preprocessor expression"},
      {"unevaluated", {}, "#if 0 && 7 / 0\n#error no\n#endif\nint x;\n", 0, ""},
      {"misspelt", {}, "#define LIMIT 4\n#undeff LIMIT\nint a[LIMIT];\n", 1,
       "misspelt.c:2:1: error: unknown C preprocessor directive '#undeff'"},
      {"unknown", {}, "#ifdef __STDC__\n  #foo bar\n#endif\n", 1,
       "unknown.c:2:3: error: unknown C preprocessor directive '#foo'"},
      {"skipped", {}, "#if 0\n#foo bar\n#endif\nint x;\n", 0, ""},
      {"redefined", {}, "#define N 1\n#define N 2\nint x[N];\n", 0, "redefined.c:2:1: warning: C macro redefined 'N'"},
      // push_macro and pop_macro take the name in quotes and parentheses,
      // and only as directives.
      {"pushed", {}, "#define N 1\n#pragma push_macro(\"N\")\n#undef N\n#define N 2\n#pragma pop_macro(\"N\")\n"
       "int x[N == 1 ? 1 : -1];\n", 0, ""},
      {"push_unquoted", {}, "#define N 1\n#pragma push_macro(N)\n", 1,
       "push_unquoted.c:2:1: error: C #pragma takes a macro name in quotes and parentheses '#pragma push_macro'"},
      {"pop_bare", {}, "#pragma pop_macro \"N\"\n", 1,
       "pop_bare.c:1:1: error: C #pragma takes a macro name in quotes and parentheses '#pragma pop_macro'"},
      {"push_operator", {}, "#define N 1\n_Pragma(\"push_macro(\\\"N\\\")\")\nint x;\n", 1,
       "push_operator.c:2:1: error: C _Pragma operator cannot push or pop a macro; the #pragma directive can "
       "'#pragma push_macro(\\\"N\\\")'"},
  };
  for (const compile_case& c : cases) check(c);
}

// The lines of a function's -S listing that access memory through `place`
// (a slot, a global or a pointer register), in order.
std::vector<std::string> accesses(const std::string& listing, const std::string& function, const std::string& place) {
  std::vector<std::string> found;
  size_t at = listing.find("\n" + function + ":\n");
  EXPECT_NE(at, std::string::npos) << function << " in\n" << listing;
  if (at == std::string::npos) return found;
  size_t end = listing.find("\n.globl", at + 1);
  std::string body = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
  const std::regex line("\\n    ([a-z]+) [^\\n]*" + place + "[^\\n]*");
  for (std::sregex_iterator it(body.begin(), body.end(), line), stop; it != stop; ++it)
    found.push_back((*it)[0].str().substr(5));
  return found;
}

// Every read and write of a volatile object is one instruction of the
// listing, in source order, at -O2 and -O3 alike: none is dropped as a dead
// store, merged with a repeated one, answered from a register or hoisted
// out of its loop.
TEST(CRealCode, VolatileAccessesStayInTheListing) {
  const char* source =
      "volatile int g;\n"
      "int stores(void) { volatile int x; x = 1; x = 2; x = 3; return x; }\n"
      "void repeat(void) { g = 5; g = 5; }\n"
      "int loads(void) { int a = g; int b = g; return a - b; }\n"
      "int spin(void) { int n = 0; while (!g) n++; return n; }\n"
      "void discard(void) { g; (void)g; g, g; }\n"
      "int via(volatile int *p) { *p = 1; *p = 1; return *p + *p; }\n"
      "struct dev { volatile unsigned status; unsigned plain; };\n"
      "unsigned poll(struct dev *d) { d->status = 0; d->status = 1; return d->status + d->status; }\n";
  for (const char* level : {"-O2", "-O3"}) {
    SCOPED_TRACE(level);
    std::string dir = scratch_dir();
    write_file(dir + "/v.c", source);
    command_result r = run_korvex({level, "-S", "v.c", "-o", "v.s"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string listing = read_file(dir + "/v.s");
    std::vector<std::string> stores = accesses(listing, "stores", "\\[rbp-[0-9]+\\]");
    ASSERT_EQ(stores.size(), 4u) << listing;
    EXPECT_TRUE(std::regex_match(stores[0], std::regex("mov dword \\[rbp-[0-9]+\\], 1"))) << listing;
    EXPECT_TRUE(std::regex_match(stores[1], std::regex("mov dword \\[rbp-[0-9]+\\], 2"))) << listing;
    EXPECT_TRUE(std::regex_match(stores[2], std::regex("mov dword \\[rbp-[0-9]+\\], 3"))) << listing;
    EXPECT_TRUE(std::regex_match(stores[3], std::regex("movsxd r[a-z0-9]+, dword \\[rbp-[0-9]+\\]"))) << listing;
    EXPECT_EQ(accesses(listing, "repeat", "dword g").size(), 2u) << listing;
    EXPECT_EQ(accesses(listing, "loads", "dword g").size(), 2u) << listing;
    EXPECT_EQ(accesses(listing, "discard", "dword g").size(), 4u) << listing;
    EXPECT_EQ(accesses(listing, "via", "\\[rcx\\]").size(), 4u) << listing;
    EXPECT_EQ(accesses(listing, "poll", "\\[rcx\\]").size(), 4u) << listing;
    // The loop reads g on every turn: a read inside the loop's body, after
    // its label.
    std::vector<std::string> spin = accesses(listing, "spin", "dword g");
    EXPECT_EQ(spin.size(), 2u) << listing;
    size_t body = listing.find("c_while_body", listing.find("\nspin:\n"));
    ASSERT_NE(body, std::string::npos) << listing;
    EXPECT_NE(listing.find("dword g", body), std::string::npos) << listing;
  }
}

// #if conditions of integer arithmetic, read by korvex -E and by
// x86_64-w64-mingw32-gcc -E: the same groups are kept. Each case keeps one
// of two lines; the headers are each compiler's own.
TEST(CRealCode, IfConditionsDecideAsGccDoes) {
  const std::string gcc = find_tool("x86_64-w64-mingw32-gcc");
  if (gcc.empty()) GTEST_SKIP() << "x86_64-w64-mingw32-gcc not found";
  const char* const conditions[] = {
      "SIZE_MAX > 0xFFFFFFFFu",
      "UINTPTR_MAX == UINT64_MAX",
      "INT64_MIN < 0 && LLONG_MIN < INT_MIN",
      "INTMAX_MIN < -INTMAX_MAX",
      "UINT_MAX == 4294967295 && ULONG_MAX == 4294967295",
      "0xFFFFFFFFFFFFFFFF > 1",
      "18446744073709551615 == -1",
      "-1 < 0u",
      "-1 < 0",
      "-1 > 0u",
      "0x7FFFFFFFFFFFFFFF + 1 > 0",
      "0x8000000000000000 > 0",
      "(0u - 1) / 2 == 0x7FFFFFFFFFFFFFFF",
      "-7 / 2 == -3 && -7 % 2 == -1",
      "-7 % 2u == 1",
      "(-1 >> 63) == -1",
      "(0xFFFFFFFFFFFFFFFFu >> 63) == 1",
      "(1 ? -1 : 0u) > 0",
      "(0 ? 0u : -1) > 0",
      "(1 < 2u) - 2 < 0",
      "~0u == 0xFFFFFFFFFFFFFFFF",
      "-(1u) > 0",
      "!0u == 1",
      "10 - 2 - 3 == 5 && 2 * -3 == -6",
      "0 && 1 / 0",
      "1 || 1 % 0",
      "'\\377' < 0",
      "L'\\xff' == 255",
  };
  std::string text = "#include <stdint.h>\n#include <limits.h>\n";
  for (size_t i = 0; i < std::size(conditions); ++i) {
    std::string n = std::to_string(i);
    text += "#if " + std::string(conditions[i]) + "\ncase_" + n + "_true\n#else\ncase_" + n + "_false\n#endif\n";
  }
  std::string dir = scratch_dir();
  write_file(dir + "/if.c", text);
  command_result ours = run_korvex({"-E", "if.c"}, dir);
  ASSERT_EQ(ours.exit_code, 0) << ours.err;
  command_result theirs = run_command({gcc, "-std=gnu17", "-E", "-P", "if.c"}, "", dir);
  ASSERT_EQ(theirs.exit_code, 0) << theirs.err;
  auto kept = [](const std::string& out) {
    std::vector<std::string> lines;
    const std::regex line("case_[0-9]+_(true|false)");
    for (std::sregex_iterator it(out.begin(), out.end(), line), stop; it != stop; ++it) lines.push_back((*it)[0].str());
    return lines;
  };
  std::vector<std::string> expected = kept(theirs.out);
  ASSERT_EQ(expected.size(), std::size(conditions)) << theirs.out;
  std::vector<std::string> got = kept(ours.out);
  ASSERT_EQ(got.size(), expected.size()) << ours.out;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << conditions[i];
}

}  // namespace
}  // namespace korvex::test
