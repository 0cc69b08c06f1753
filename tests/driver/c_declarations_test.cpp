// C declarations as gcc 14 reads them, through the compiler binary: a later
// declaration of a name that contradicts an earlier one is refused at the
// later, naming both types, with a note at the earlier; keywords, storage
// classes and alignments are refused where C forbids them; an enumeration
// named before its list cannot be used as a value until the list is read;
// and the messages of *p on a void *, #error and offsetof name what was
// written.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct declaration_case {
  std::string name;
  std::string source;
  std::string err;     // the whole of standard error; empty: the unit compiles
  std::string header{};  // api.h beside it, when not empty
};

// Compiles each case as <name>.c to an object: it fails with exit code 1
// and exactly `err` on standard error, or builds without a word.
void check_declarations(const std::vector<declaration_case>& cases) {
  const std::string dir = scratch_dir();
  for (const declaration_case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir + "/" + c.name + ".c", c.source);
    if (!c.header.empty()) write_file(dir + "/api.h", c.header);
    const command_result r = run_korvex({"-c", c.name + ".c", "-o", c.name + ".obj"}, dir);
    EXPECT_EQ(r.exit_code, c.err.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(r.err, c.err);
  }
}

// A declaration that contradicts an earlier one (result, parameter types,
// their count, the ellipsis, an empty list that promotions cannot match, an
// object's type) is refused at the later one, whichever of them is the
// definition; declarations that agree are one.
TEST(CDeclarations, ConflictingTypesAreNamedAtTheLaterDeclaration) {
  check_declarations({
      {"parameter", "int f(int a);\nint f(double a) { return a; }\n",
       "parameter.c:2:5: error: conflicting types for 'f'; have 'int(double)'\n"
       "parameter.c:1:5: note: previous declaration of 'f' with type 'int(int)'\n"},
      {"result", "int f(int);\n\ndouble f(int a) { return a; }\n",
       "result.c:3:8: error: conflicting types for 'f'; have 'double(int)'\n"
       "result.c:1:5: note: previous declaration of 'f' with type 'int(int)'\n"},
      {"count", "int f(int, int);\nint f(int a) { return a; }\n",
       "count.c:2:5: error: conflicting types for 'f'; have 'int(int)'\n"
       "count.c:1:5: note: previous declaration of 'f' with type 'int(int, int)'\n"},
      {"ellipsis", "int f(int, ...);\nint f(int a) { return a; }\n",
       "ellipsis.c:2:5: error: conflicting types for 'f'; have 'int(int)'\n"
       "ellipsis.c:1:5: note: previous declaration of 'f' with type 'int(int, ...)'\n"},
      {"promoted", "int f();\nint f(float a) { return a; }\n",
       "promoted.c:2:5: error: conflicting types for 'f'; have 'int(float)'\n"
       "promoted.c:1:5: note: previous declaration of 'f' with type 'int()'\n"},
      {"empty_definition", "int f(int);\nint f() { return 0; }\n",
       "empty_definition.c:2:5: error: conflicting types for 'f'; have 'int()'\n"
       "empty_definition.c:1:5: note: previous declaration of 'f' with type 'int(int)'\n"},
      {"after_definition", "int f(int a) { return a; }\nlong f(int);\n",
       "after_definition.c:2:6: error: conflicting types for 'f'; have 'long(int)'\n"
       "after_definition.c:1:5: note: previous definition of 'f' with type 'int(int)'\n"},
      {"plain_char", "char *name(void);\nsigned char *name(void);\n",
       "plain_char.c:2:14: error: conflicting types for 'name'; have 'signed char *(void)'\n"
       "plain_char.c:1:7: note: previous declaration of 'name' with type 'char *(void)'\n"},
      {"long_double", "double f(void);\nlong double f(void);\n",
       "long_double.c:2:13: error: conflicting types for 'f'; have 'long double(void)'\n"
       "long_double.c:1:8: note: previous declaration of 'f' with type 'double(void)'\n"},
      {"object", "int x = 1;\nlong x;\n",
       "object.c:2:6: error: conflicting types for 'x'; have 'long'\n"
       "object.c:1:5: note: previous definition of 'x' with type 'int'\n"},
      {"block_extern", "int x;\nint f(void) {\n  extern long x;\n  return (int)x;\n}\n",
       "block_extern.c:3:15: error: conflicting types for 'x'; have 'long'\n"
       "block_extern.c:1:5: note: previous declaration of 'x' with type 'int'\n"},
      {"in_header", "#include \"api.h\"\nint area(int w, long h) { return w * (int)h; }\n",
       "in_header.c:2:5: error: conflicting types for 'area'; have 'int(int, long)'\n"
       "api.h:2:5: note: previous declaration of 'area' with type 'int(int, int)'\n",
       "/* the interface */\nint area(int w, int h);\n"},
      {"agree", "typedef unsigned u;\nenum e { A };\nint f(int);\nint f();\nint f(const int a) { return a; }\n"
                "u g(int a[3]);\nunsigned g(int *a) { return 0; }\nenum e h(void);\nunsigned h(void);\n"
                "int k(void);\nint k() { return 1; }\nextern int v[];\nint v[2];\n", ""},
  });
}

// Words C reserves name nothing; a declaration has one storage class, and
// none that asks for automatic storage outside every function; an
// alignment specifier never lowers an alignment nor stands on a parameter;
// the typedef names of the standard headers want their header.
TEST(CDeclarations, KeywordsStorageClassesAndAlignmentsWhereCAllowsThem) {
  check_declarations({
      {"if_name", "int if = 5;\n", "if_name.c:1:5: error: C keyword used as a name 'if'\n"},
      {"local_return", "int f(void) {\n  int return = 1;\n  return 0;\n}\n",
       "local_return.c:2:7: error: C keyword used as a name 'return'\n"},
      {"member_for", "struct s { int for; };\n", "member_for.c:1:16: error: C keyword used as a name 'for'\n"},
      {"enumerator_do", "enum { do };\n", "enumerator_do.c:1:8: error: C keyword used as a name 'do'\n"},
      {"static_extern", "static extern int x;\n",
       "static_extern.c:1:8: error: multiple C storage classes in declaration specifiers 'extern'\n"},
      {"extern_twice", "extern extern int y;\n", "extern_twice.c:1:8: error: duplicate C storage class 'extern'\n"},
      {"typedef_static", "typedef static int t;\n",
       "typedef_static.c:1:9: error: multiple C storage classes in declaration specifiers 'static'\n"},
      {"register_file_scope", "register int x;\n",
       "register_file_scope.c:1:1: error: C storage class not allowed at file scope 'register'\n"},
      {"auto_file_scope", "auto int x;\n", "auto_file_scope.c:1:1: error: C storage class not allowed at file scope 'auto'\n"},
      {"register_inside", "int f(register int a) {\n  register int b = a;\n  auto int c = b;\n  return c;\n}\n", ""},
      {"typedef_after_body", "struct s { int a; } typedef t;\n",
       "typedef_after_body.c:1:21: error: C typedef after other declaration specifiers is not supported here: write it "
       "first 'typedef'\n"},
      {"typedef_parameter", "int f(int typedef x);\n",
       "typedef_parameter.c:1:11: error: C typedef after other declaration specifiers is not supported here: write it "
       "first 'typedef'\n"},
      {"typedef_static_late", "static int typedef t;\n",
       "typedef_static_late.c:1:12: error: multiple C storage classes in declaration specifiers 'typedef'\n"},
      {"static_parameter", "int f(static int a);\n",
       "static_parameter.c:1:18: error: storage class specified for C parameter 'a'\n"},
      {"alignas_lower", "int _Alignas(1) i;\n",
       "alignas_lower.c:1:17: error: C _Alignas cannot lower the alignment of 'i'\n"},
      {"alignas_member", "struct s { char c; _Alignas(2) int a; };\n",
       "alignas_member.c:1:36: error: C _Alignas cannot lower the alignment of 'a'\n"},
      {"alignas_parameter", "int f(_Alignas(16) int a) { return a; }\n",
       "alignas_parameter.c:1:24: error: alignment specified for C parameter 'a'\n"},
      {"alignas_raise", "_Alignas(16) int i;\n_Alignas(1) char c;\nint f(void) { _Alignas(8) int k = 1; return k; }\n",
       ""},
      {"bool", "bool b = 1;\n",
       "bool.c:1:1: error: unknown C type name; did you forget to #include <stdbool.h>? 'bool'\n"},
      {"size_t", "int f(size_t n);\n",
       "size_t.c:1:7: error: unknown C type name; did you forget to #include <stddef.h>? 'size_t'\n"},
      {"uintptr_t", "uintptr_t u;\n",
       "uintptr_t.c:1:1: error: unknown C type name; did you forget to #include <stdint.h>? 'uintptr_t'\n"},
      {"with_headers", "#include <stdbool.h>\n#include <stddef.h>\n#include <stdint.h>\nbool b = 1;\nsize_t n;\n"
                       "uintptr_t u;\nint alignof;\nint static_assert;\n", ""},
  });
}

// An enumeration named before its list is one type with the one its list
// gives: until the list its values cannot be used; after it, a pointer to
// an unsigned enumeration is no pointer to int, and a function declared
// with it no function returning int.
TEST(CDeclarations, EnumerationsBeforeTheirLists) {
  check_declarations({
      {"call_before_list", "enum e;\nenum e f(void);\nint g(void) { return f() > 0; }\nenum e { A };\n",
       "call_before_list.c:3:24: error: invalid use of undefined C type 'enum e'\n"},
      {"object_before_list", "enum e;\nextern enum e v;\nvoid g(void) { v = 1; }\n",
       "object_before_list.c:3:18: error: invalid use of undefined C type 'enum e'\n"},
      {"local_before_list", "enum e;\nint g(void) {\n  enum e x;\n  return 0;\n}\n",
       "local_before_list.c:3:10: error: C object has incomplete type 'x'\n"},
      {"definition_before_list", "enum e;\nenum e f(void) { return 0; }\n",
       "definition_before_list.c:2:8: error: C function returns an incomplete type 'f'\n"},
      {"parameter_before_list", "enum e;\nint f(enum e v) { return 0; }\n",
       "parameter_before_list.c:2:14: error: C parameter has incomplete type 'v'\n"},
      {"int_pointer", "enum e { HIGH = 0x80000000u } v;\nint *p = &v;\n",
       "int_pointer.c:2:10: error: incompatible types in C conversion from 'enum e *' to 'int *'\n"},
      {"other_enum", "enum e { A } a;\nenum f { B } *p = &a;\n",
       "other_enum.c:2:19: error: incompatible types in C conversion from 'enum e *' to 'enum f *'\n"},
      {"int_result", "enum e;\nenum e f(void);\nenum e { A, B = 0x80000000u };\nint f(void);\n",
       "int_result.c:4:5: error: conflicting types for 'f'; have 'int(void)'\n"
       "int_result.c:2:8: note: previous declaration of 'f' with type 'enum e(void)'\n"},
      {"after_list", "enum e;\nenum e f(void);\nenum e (*p)(void);\nenum e { A, B = 0x80000000u };\n"
                     "unsigned f(void);\nunsigned *u;\nenum e *w;\nvoid g(void) { p = f; u = w; }\n", ""},
  });
}

// *p of a void * is refused where its value is read, at its '*'; #error
// says its text; offsetof names the path it cannot follow.
TEST(CDeclarations, MessagesNameWhatWasWritten) {
  check_declarations({
      {"void_read", "int g(void *p) {\n  int x = 1 + 2 *\n    *p;\n  return x;\n}\n",
       "void_read.c:2:17: error: invalid operands to binary * (have 'int' and 'void')\n"},
      {"void_value", "int g(void *p) {\n  int x = *p;\n  return x;\n}\n",
       "void_value.c:2:11: error: dereferencing 'void *' pointer\n"},
      {"void_index", "int g(void *p) {\n  return (int)p[1];\n}\n",
       "void_index.c:2:16: error: dereferencing 'void *' pointer\n"},
      {"void_discarded", "void g(void *p) {\n  (void)*p;\n  *p;\n  (void)&*p;\n}\n", ""},
      {"error_text", "int x;\n  #error  stop   \"here now\"\n", "error_text.c:2:4: error: #error stop \"here now\"\n"},
      {"offsetof_member", "#include <stddef.h>\nstruct in { int a; };\nstruct out { struct in i; };\n"
                          "int n = offsetof(struct out, i.b);\n",
       "offsetof_member.c:4:32: error: C offsetof names no member of a struct or union 'i.b'\n"},
      {"offsetof_subscript", "#include <stddef.h>\nstruct out { int a; };\nint n = offsetof(struct out, a[1]);\n",
       "offsetof_subscript.c:3:31: error: C offsetof subscript of a member that is no array 'a'\n"},
      {"offsetof_bitfield", "#include <stddef.h>\nstruct out { int a : 3; };\nint n = offsetof(struct out, a);\n",
       "offsetof_bitfield.c:3:30: error: C offsetof of a bit-field 'a'\n"},
  });
}

}  // namespace
}  // namespace korvex::test
