// Enumerations whose values no type holds, and printf's format warnings,
// through the compiler binary: the exact lines of standard error, with
// file:line:col, and whether an object is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

struct warning_case {
  std::string name;
  std::string source;
  int exit_code;
  std::vector<std::string> lines;  // the whole of standard error, line by line
};

// Compiles `source` as <name>.c to an object; the object exists exactly when
// the compile succeeds.
void check_warnings(const warning_case& c) {
  SCOPED_TRACE(c.name);
  const std::string dir = scratch_dir(), file = c.name + ".c";
  write_file(dir + "/" + file, c.source);
  command_result r = run_korvex({"-c", file, "-o", "out.obj"}, dir);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  std::string expected;
  for (const std::string& line : c.lines) expected += c.name + ".c:" + line + "\n";
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(file_exists(dir + "/out.obj"), c.exit_code == 0);
}

// The next value after the greatest of its type, and values that need more
// than 64 bits, are refused at the enumerator; 8-byte values are built.
TEST(CEnumTypes, ValuesBeyondTheirTypeAreRefusedAtTheEnumerator) {
  const warning_case cases[] = {
      {"after_int_max", "enum a { X = 0x7fffffff, Y };\n", 1,
       {"1:26: error: overflow in C enumeration values 'Y'"}},
      {"after_unsigned_max", "enum d { D1 = 0xffffffff,\n  D2 };\n", 1,
       {"2:3: error: overflow in C enumeration values 'D2'"}},
      {"after_long_long_max", "enum e { E1 = 0x7fffffffffffffffLL, E2 };\n", 1,
       {"1:37: error: overflow in C enumeration values 'E2'"}},
      {"sixty_five_bits", "enum b { X = -1, Y = 0xFFFFFFFFFFFFFFFFULL };\n", 1,
       {"1:18: error: C enumeration values exceed the range of every integer type 'Y'"}},
      {"wider_than_its_type", "enum c { C1 = 1 };\nstruct s { enum c c : 33; };\n", 1,
       {"2:19: error: bit-field width exceeds storage unit 'c'"}},
      {"eight_bytes", "enum f { F1 = 0xffffffffffffffffULL, F2 = 0 };\n"
                      "_Static_assert(sizeof(enum f) == 8 && F1 > 0, \"unsigned long long\");\n"
                      "enum g { G1 = 0x7fffffff, G2 = G1 + 1u, G3 };\n"
                      "_Static_assert(sizeof(enum g) == 4 && G3 == 0x80000001u, \"unsigned int\");\n",
       0, {}},
  };
  for (const warning_case& c : cases) check_warnings(c);
}

// An integer argument of another size than its conversion reads, and an
// argument no conversion reads, get gcc's -Wformat warnings at the
// conversion's letter and at the format; the program is built.
TEST(CPrintfWarnings, ArgumentsOfAnotherSizeAndExtraArgumentsAreWarned) {
  const std::string head = "#include <stdio.h>\n#include <stddef.h>\nint main(void) {\n";  // lines 1-3
  const std::string expects = ": warning: format ";
  const warning_case cases[] = {
      {"long_long_for_d", head + "  long long x = 5;\n  printf(\"%d\\n\", x);\n  return 0;\n}\n", 0,
       {"5:12" + expects + "'%d' expects argument of type 'int', but argument 2 has type 'long long int'"}},
      {"int_for_lld", head + "  printf(\"v=\\t%lld %llx\\n\", 5, -1);\n  return 0;\n}\n", 0,
       {"4:18" + expects + "'%lld' expects argument of type 'long long int', but argument 2 has type 'int'",
        "4:23" + expects + "'%llx' expects argument of type 'long long unsigned int', but argument 3 has type 'int'"}},
      {"lengths_named_as_gcc_names_them",
       head + "  unsigned long long u = 1;\n  printf(\"%zu %td %lu %x %c\", 1, 2, u, u, u);\n  return 0;\n}\n", 0,
       {"5:13" + expects + "'%zu' expects argument of type 'size_t', but argument 2 has type 'int'",
        "5:17" + expects + "'%td' expects argument of type 'ptrdiff_t', but argument 3 has type 'int'",
        "5:21" + expects + "'%lu' expects argument of type 'long unsigned int', but argument 4 has type "
                           "'long long unsigned int'",
        "5:24" + expects + "'%x' expects argument of type 'unsigned int', but argument 5 has type "
                           "'long long unsigned int'",
        "5:27" + expects + "'%c' expects argument of type 'int', but argument 6 has type 'long long unsigned int'"}},
      {"extra_arguments", head + "  int n = 0;\n  printf(\"%d\\n\", 1, n++);\n  return n;\n}\n", 0,
       {"5:10: warning: too many arguments for format"}},
      // Promoted to the size they are read at, or of the same size in the
      // other signedness: nothing to say, as gcc says nothing.
      {"sizes_that_match",
       head + "  enum e { A, B } e = B;\n  short s = -1;\n  unsigned char c = 200;\n  size_t z = sizeof s;\n"
              "  printf(\"%d %u %d %x %c %zu %lld %d\\n\", e, e, s, s, c, z, (long long)z, -1u);\n  return 0;\n}\n",
       0, {}},
  };
  for (const warning_case& c : cases) check_warnings(c);
}

}  // namespace
}  // namespace korvex::test
