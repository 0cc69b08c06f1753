// BASIC messages a newcomer meets first, seen from outside: each one is the
// only error of its compile, at the place it concerns, and ends with the
// name it concerns in quotes.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct message_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error but its final newline
};

const std::string kTwice = "FUNCTION Twice(BYVAL n AS LONG) AS LONG\n  FUNCTION = n * 2\nEND FUNCTION\n";
const std::string kTwo = "FUNCTION Two(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG\n  FUNCTION = a + b\nEND FUNCTION\n";
const std::string kAdd2 = "SUB Add2(a AS LONG, b AS LONG)\n  a = a + b\nEND SUB\n";

// PBMAIN with `body` as its lines.
std::string pbmain(const std::string& body) { return "FUNCTION PBMAIN() AS LONG\n" + body + "END FUNCTION\n"; }

void expect_messages(const message_case* cases, size_t count) {
  std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) {
    const message_case& c = cases[i];
    SCOPED_TRACE(c.file);
    write_file(dir + "/" + c.file, c.source);
    command_result r = run_korvex({"-c", c.file}, dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string(c.file) + ":" + c.error + "\n");
    EXPECT_FALSE(file_exists(dir + "/" + std::string(c.file, std::string(c.file).rfind('.')) + ".obj"));
  }
}

// An argument too many is refused where it stands, one too few at the call;
// either names the routine, whether the call is a statement or part of an
// expression.
TEST(BasicMessages, ArgumentCountsNameTheRoutine) {
  const message_case cases[] = {
      {"twice_extra.bas", kTwice + pbmain("  PRINT Twice(3, 4)\n"),
       "5:18: error: extra argument in BASIC call 'Twice'"},
      {"two_missing.bas", kTwo + pbmain("  PRINT \"sum \"; Two(3)\n"),
       "5:17: error: missing argument in BASIC call 'Two'"},
      {"two_bare.bas", kTwo + pbmain("  LOCAL n AS LONG\n  n = Two\n"), "6:7: error: missing argument in BASIC call 'Two'"},
      {"add2_statement.bas", kAdd2 + pbmain("  Add2(1)\n"), "5:3: error: missing argument in BASIC call 'Add2'"},
      {"add2_call.bas", kAdd2 + pbmain("  CALL Add2(1)\n"), "5:3: error: missing argument in BASIC call 'Add2'"},
      {"add2_words.bas", kAdd2 + pbmain("  Add2 1, 2, 3\n"), "5:14: error: extra argument in BASIC call 'Add2'"},
  };
  expect_messages(cases, std::size(cases));
}

// A text stored into a number, or a number into a text, names the variable
// (or the array) it was stored into.
TEST(BasicMessages, StoresOfTheOtherKindNameTheVariable) {
  const message_case cases[] = {
      {"text_into_string.bas", pbmain("  LOCAL s AS STRING\n  s = 5\n"),
       "3:3: error: cannot assign non-string to STRING/WSTRING variable 's'"},
      {"number_into_suffixed.bas", pbmain("  LOCAL n AS LONG\n  t$ = n + 1\n"),
       "3:3: error: cannot assign non-string to STRING/WSTRING variable 't$'"},
      {"number_into_global.bas", "GLOBAL g AS WSTRING\n" + pbmain("  g = 2\n"),
       "3:3: error: cannot assign non-string to STRING/WSTRING variable 'g'"},
      {"number_into_buffer.bas", pbmain("  LOCAL z AS STRINGZ * 8\n  z = 3\n"),
       "3:3: error: cannot assign non-string to STRINGZ/WSTRINGZ variable 'z'"},
      {"text_into_long.bas", pbmain("  LOCAL n AS LONG\n  n = \"12\"\n"),
       "3:3: error: cannot assign a string to a numeric variable 'n'"},
      {"text_into_double.bas", pbmain("  STATIC d AS DOUBLE\n  d = \"2.5\" & \"\"\n"),
       "3:3: error: cannot assign a string to a numeric variable 'd'"},
      {"number_into_element.bas", pbmain("  DIM names(3) AS STRING\n  names(1) = 7\n"),
       "3:3: error: cannot assign non-string to STRING array element 'names'"},
      // Before, the element kept only whether the text was empty (1).
      {"text_into_element.bas", pbmain("  DIM counts(3) AS LONG\n  counts(1) = \"12\"\n"),
       "3:3: error: cannot assign a string to a numeric array element 'counts'"},
      {"text_into_float_element.bas", pbmain("  REDIM rates(2) AS DOUBLE\n  rates(0) = \"0.5\"\n"),
       "3:3: error: cannot assign a string to a numeric array element 'rates'"},
  };
  expect_messages(cases, std::size(cases));
}

// A block left open at the end of a routine is reported at the line that
// opened it, naming the block, not at the FUNCTION line; several are each
// reported, in the order they were opened. A SELECT or TRY left open was
// compiled without a word before.
TEST(BasicMessages, OpenBlocksAtTheLineThatOpenedThem) {
  const std::string head = "TYPE Pt\n  x AS LONG\nEND TYPE\nFUNCTION PBMAIN() AS LONG\n  LOCAL i AS LONG, p AS Pt\n";
  const std::string tail = "  PRINT i\nEND FUNCTION\n";
  const message_case cases[] = {
      {"open_for.bas", head + "  FOR i = 1 TO 3\n" + tail, "6:3: error: FOR without NEXT"},
      {"open_if.bas", head + "  IF i = 2 THEN\n    PRINT i\n" + tail, "6:3: error: IF without END IF"},
      {"open_do.bas", head + "  DO UNTIL i > 2\n    i = i + 1\n" + tail, "6:3: error: DO without LOOP"},
      {"open_while.bas", head + "  WHILE i < 3\n" + tail, "6:3: error: WHILE without WEND"},
      {"open_select.bas", head + "  SELECT CASE i\n  CASE 1\n" + tail, "6:3: error: SELECT CASE without END SELECT"},
      {"open_try.bas", head + "  TRY\n    i = 1\n  CATCH\n" + tail, "6:3: error: TRY without END TRY"},
      {"open_with.bas", head + "  WITH p\n    .x = 1\n" + tail, "6:3: error: WITH without END WITH"},
      // A FOR left open inside an IF that is closed.
      {"open_inner.bas", head + "  IF i = 0 THEN\n    FOR i = 1 TO 2\n  END IF\n" + tail, "7:5: error: FOR without NEXT"},
      {"open_nested.bas", head + "  WHILE i < 3\n    DO\n      IF i THEN\n" + tail,
       "6:3: error: WHILE without WEND\nopen_nested.bas:7:5: error: DO without LOOP\n"
       "open_nested.bas:8:7: error: IF without END IF"},
      // In a SUB as in a FUNCTION.
      {"open_sub.bas", "SUB Count\n  LOCAL k AS LONG\n  FOR k = 1 TO 2\nEND SUB\n" + pbmain("  Count\n"),
       "3:3: error: FOR without NEXT"},
  };
  expect_messages(cases, std::size(cases));
}

}  // namespace
}  // namespace korvex::test
