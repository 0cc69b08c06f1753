// Attributes, declspecs and the GNU forms around them, through the compiler
// binary: each attribute is built, accepted without effect, or refused at
// its list naming it, however it is spelled and wherever it stands; asm
// forms and thread-local storage are refused naming their word; #warning
// prints its text as gcc does.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct attribute_refusal {
  const char* name;
  std::string source;
  std::string diagnostic;  // the whole of standard error, after "<name>.c:"
};

void check_refused(const attribute_refusal& c) {
  SCOPED_TRACE(c.name);
  const std::string dir = scratch_dir();
  const std::string file = std::string(c.name) + ".c";
  write_file(dir + "/" + file, c.source);
  const command_result r = run_korvex({"-c", file, "-o", "out.obj"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, file + ":" + c.diagnostic + "\n");
  EXPECT_FALSE(file_exists(dir + "/out.obj"));
}

TEST(CAttributeForms, RefusedAttributesAreNamedInEverySpellingAndPlace) {
  const attribute_refusal cases[] = {
      // Before the declaration, after the declarator, after a parameter list.
      {"constructor", "__attribute__((constructor)) static void init(void) {}\n",
       "1:1: error: unsupported C attribute 'constructor'"},
      {"destructor", "static void fini(void) __attribute((destructor));\n",
       "1:24: error: unsupported C attribute 'destructor'"},
      {"sysv_abi", "int add(int a, int b) __attribute__((__sysv_abi__));\n",
       "1:23: error: unsupported C attribute '__sysv_abi__'"},
      // __declspec, several names in one list, the refused one among them.
      {"declspec", "__declspec(dllexport thread) int counter;\n", "1:1: error: unsupported C attribute 'thread'"},
      {"weak_among_others", "int value __attribute__((unused, weak, used));\n",
       "1:11: error: unsupported C attribute 'weak'"},
      // In a list the parser reads for its alignment.
      {"alias_with_aligned", "int value __attribute__((aligned(8), alias(\"other\")));\n",
       "1:11: error: unsupported C attribute 'alias'"},
      // On a member, a parameter, a local.
      {"section", "struct s { int a __attribute__((section(\".mine\"))); };\n",
       "1:18: error: unsupported C attribute 'section'"},
      {"naked", "void f(int x __attribute__((naked)));\n", "1:14: error: unsupported C attribute 'naked'"},
      {"cleanup", "void release(int *p);\nint main(void) {\n  int k __attribute__((cleanup(release))) = 1;\n  return k;\n}\n",
       "3:9: error: unsupported C attribute 'cleanup'"},
      // Through macros: the list in a macro's expansion, the name in one.
      {"macro_list", "#define WEAK __attribute__((weakref))\nWEAK static int w;\n",
       "2:1: error: unsupported C attribute 'weakref'"},
      {"macro_name", "#define RUN_FIRST constructor\n__attribute__((RUN_FIRST)) void init(void) {}\n",
       "2:1: error: unsupported C attribute 'constructor'"},
      {"macro_argument", "#define ATTR(a) __attribute__((a))\nATTR(ifunc(\"pick\")) int f(void);\n",
       "2:1: error: unsupported C attribute 'ifunc'"},
      // Layout changes keep their own message.
      {"packed", "struct __attribute__((__packed__)) p { char c; int i; };\n",
       "1:8: error: unsupported C layout attribute '__packed__'"},
  };
  for (const attribute_refusal& c : cases) check_refused(c);
}

TEST(CAttributeForms, AsmAndThreadLocalStorageAreRefusedNamingTheWord) {
  const attribute_refusal cases[] = {
      {"asm_statement", "int main(void) {\n  asm(\"nop\");\n  return 0;\n}\n", "2:3: error: C asm is not supported 'asm'"},
      {"volatile_asm", "void f(void) { __asm__ __volatile__(\"int3\"); }\n",
       "1:16: error: C asm is not supported '__asm__'"},
      {"file_scope_asm", "__asm(\".globl marker\");\nint main(void) { return 0; }\n",
       "1:1: error: C asm is not supported '__asm'"},
      {"label_on_object", "extern int counter asm(\"real_counter\");\n", "1:20: error: C asm is not supported 'asm'"},
      {"label_on_function", "int twice(int) __asm__(\"double_it\");\n",
       "1:16: error: C asm is not supported '__asm__'"},
      {"label_after_attribute", "int v __attribute__((aligned(16))) __asm(\"w\") = 1;\n",
       "1:36: error: C asm is not supported '__asm'"},
      {"thread_local", "_Thread_local int per_thread;\n",
       "1:1: error: C thread-local storage is not supported '_Thread_local'"},
      {"gnu_thread", "int main(void) {\n  static __thread int calls;\n  return calls;\n}\n",
       "2:10: error: C thread-local storage is not supported '__thread'"},
  };
  for (const attribute_refusal& c : cases) check_refused(c);
}

// gcc's form: at the directive's word, the text with its white space
// runs made one space; one in a skipped group says nothing, one in an
// included header is reported there; the compile succeeds.
TEST(CAttributeForms, WarningDirectivePrintsItsTextAtItsLine) {
  const std::string dir = scratch_dir();
  write_file(dir + "/old.h", "#warning this header is deprecated\n");
  write_file(dir + "/w.c",
             "#include \"old.h\"\n"
             "#warning   two   spaces\t\"kept  inside\"  \n"
             "#if 0\n"
             "#warning skipped\n"
             "#endif\n"
             "  #  warning\n"
             "int main(void) { return 0; }\n");
  const command_result r = run_korvex({"-c", "w.c", "-o", "w.obj"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "old.h:1:2: warning: #warning this header is deprecated\n"
            "w.c:2:2: warning: #warning two spaces \"kept  inside\"\n"
            "w.c:6:6: warning: #warning \n");
  EXPECT_TRUE(file_exists(dir + "/w.obj"));
}

}  // namespace
}  // namespace korvex::test
