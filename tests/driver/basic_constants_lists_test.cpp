// BASIC constants, lists and keys seen from outside: an empty item of a
// comma list of places or values is refused at its comma, a field written
// with a suffix its type does not take is refused naming the field and both
// types, a place that asks for a constant refuses a variable naming it, and
// a constant subscript outside an array's bounds builds with a warning at
// its line (the access raises error 9 when it runs).
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
// Named: the driver's tests are compiled as one unit, whose other files
// have helpers of these names.
namespace constants_lists {

std::string in_main(const std::string& body) { return "FUNCTION PBMAIN() AS LONG\n" + body + "END FUNCTION\n"; }

struct compile_case {
  const char* file;
  std::string source;
  std::string diagnostic;  // a line of standard error, position included; empty: none expected
};

// The first line of standard error that reports an error.
std::string first_error(const std::string& err) {
  const u64 at = err.find(": error: ");
  if (at == std::string::npos) return {};
  const u64 start = err.rfind('\n', at) + 1;  // 0 when the error is on the first line
  const u64 end = err.find('\n', at);
  return err.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Compiles each case to an object: a refusal fails (not by a signal) with
// its diagnostic as the first error (the file's directory before it) and
// leaves no object.
void expect_refused(const compile_case* begin, const compile_case* end) {
  const std::string dir = scratch_dir();
  for (const compile_case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->file);
    const std::string path = dir + "/" + c->file, object = path + ".obj";
    write_file(path, c->source);
    auto r = run_korvex({"-c", path, "-o", object});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.exit_code, -1);
    EXPECT_EQ(first_error(r.err), dir + "/" + c->diagnostic) << r.err.substr(0, 600);
    EXPECT_FALSE(file_exists(object));
  }
}

// Every list of places or values refuses an empty item at its comma: the
// comma after it, or for a last item the comma before it.
TEST(BasicConstantsLists, AnEmptyListItemIsRefusedAtItsComma) {
  const std::string missing = ": an item of the list is missing at this comma ','";
  const std::string locals = "  LOCAL a AS LONG, b AS LONG, s AS STRING\n";
  const compile_case cases[] = {
      {"data_middle.bas", in_main("  DATA \"Bob\", , \"Stone\"\n"), "data_middle.bas:2:15: error: DATA" + missing},
      {"data_first.bas", in_main("  DATA , 1\n"), "data_first.bas:2:8: error: DATA" + missing},
      {"data_last.bas", in_main("  DATA 1, 2,\n"), "data_last.bas:2:12: error: DATA" + missing},
      {"read.bas", in_main(locals + "  READ a, , b\n  DATA 1, 2\n"), "read.bas:3:11: error: READ" + missing},
      {"input.bas", in_main(locals + "  INPUT a, , b\n"), "input.bas:3:12: error: INPUT" + missing},
      {"input_prompt.bas", in_main(locals + "  INPUT \"n\"; a,\n"), "input_prompt.bas:3:15: error: INPUT" + missing},
      {"parse.bas", in_main(locals + "  PARSE \"x,y\", \",\", s, , b\n"), "parse.bas:3:24: error: PARSE" + missing},
      {"input_file.bas", in_main(locals + "  OPEN \"f\" FOR INPUT AS #1\n  INPUT #1, a, , b\n"),
       "input_file.bas:4:16: error: INPUT #" + missing},
      {"input_file_first.bas", in_main(locals + "  OPEN \"f\" FOR INPUT AS #1\n  INPUT #1, , a\n"),
       "input_file_first.bas:4:13: error: INPUT #" + missing},
      {"write_file.bas", in_main("  OPEN \"f\" FOR OUTPUT AS #1\n  WRITE #1, 1, , 3\n"),
       "write_file.bas:3:16: error: WRITE #" + missing},
      {"write_file_last.bas", in_main("  OPEN \"f\" FOR OUTPUT AS #1\n  WRITE #1, 1, 3,\n"),
       "write_file_last.bas:3:17: error: WRITE #" + missing},
      {"close.bas", in_main("  OPEN \"f\" FOR OUTPUT AS #1\n  OPEN \"g\" FOR OUTPUT AS #2\n  CLOSE #1, , #2\n"),
       "close.bas:4:13: error: CLOSE" + missing},
      {"erase.bas", in_main("  DIM p() AS LONG, q() AS LONG\n  ERASE p, , q\n"), "erase.bas:3:12: error: ERASE" + missing},
      {"redim.bas", in_main("  DIM p() AS LONG, q() AS LONG\n  REDIM p(2), , q(3)\n"),
       "redim.bas:3:15: error: REDIM" + missing},
      // The bounds of DIM, LOCAL and REDIM are such a list too.
      {"dim_bounds.bas", in_main("  DIM m(1 TO 2, , 3) AS LONG\n"), "dim_bounds.bas:2:17: error: the array's bounds" + missing},
      {"local_bounds.bas", in_main("  LOCAL m(2,) AS LONG\n"), "local_bounds.bas:2:12: error: the array's bounds" + missing},
      {"redim_bounds.bas", in_main("  DIM p() AS LONG\n  REDIM p(, 2)\n"),
       "redim_bounds.bas:3:11: error: the array's bounds" + missing},
  };
  expect_refused(std::begin(cases), std::end(cases));
}

// PRINT's `,` moves to the next print zone: PRINT, PRINT # and LPRINT take
// two commas in a row as they always did.
TEST(BasicConstantsLists, PrintCommasAreNoListItems) {
  const std::string dir = scratch_dir();
  const std::string path = dir + "/zones.bas";
  write_file(path, in_main("  OPEN \"f\" FOR OUTPUT AS #1\n  PRINT 1,,2\n  PRINT #1, 1,,2\n  LPRINT 1,,2\n"));
  auto r = run_korvex({"-c", path, "-o", path + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// A field is found by its key: `r.x` reaches a field declared `x&`, `r.n$`
// a STRING * 4 field; a suffix the field's type does not take is refused
// at the use, naming the field and both types.
TEST(BasicConstantsLists, AFieldSuffixThatDoesNotFitItsTypeIsRefused) {
  const std::string record = "TYPE R\n  x& AS LONG\n  n AS STRING * 4\n  d AS DOUBLE\nEND TYPE\n";
  const std::string locals = "  LOCAL r AS R, p AS R PTR, k AS LONG\n  p = VARPTR(r)\n";
  const compile_case cases[] = {
      {"text_field.bas", record + in_main(locals + "  r.n% = 1\n"),
       "text_field.bas:9:5: error: the name's suffix gives it INTEGER and the field n is STRING * 4 'n%'"},
      {"long_field.bas", record + in_main(locals + "  PRINT r.x$\n"),
       "long_field.bas:9:11: error: the name's suffix gives it STRING and the field x& is LONG 'x$'"},
      {"pointer_field.bas", record + in_main(locals + "  @p.d& = 2\n"),
       "pointer_field.bas:9:6: error: the name's suffix gives it LONG and the field d is DOUBLE 'd&'"},
      {"varptr_field.bas", record + in_main(locals + "  k = VARPTR(r.x#)\n"),
       "varptr_field.bas:9:16: error: the name's suffix gives it DOUBLE and the field x& is LONG 'x#'"},
  };
  expect_refused(std::begin(cases), std::end(cases));
}

// A place that asks for a constant takes every constant alike, and a
// variable of the routine is none there, also one named like a constant of
// the program (the variable is read before the equate of its name).
TEST(BasicConstantsLists, AVariableWhereAConstantIsAskedIsRefused) {
  const compile_case cases[] = {
      {"step.bas", in_main("  LOCAL i AS LONG, n AS LONG\n  n = 2\n  FOR i = 1 TO 9 STEP n\n  NEXT\n"),
       "step.bas:4:3: error: FOR STEP must be a constant: a STEP known only at run time is not supported"},
      {"fixed_length.bas", in_main("  LOCAL n AS LONG\n  LOCAL s AS STRING * n\n"),
       "fixed_length.bas:3:23: error: the length of a fixed text must be a constant above 0 'n'"},
      {"shadowed.bas", "CONST Width = 4\n" + in_main("  LOCAL width AS LONG\n  LOCAL s AS STRING * Width\n"),
       "shadowed.bas:4:23: error: the length of a fixed text must be a constant above 0 'Width'"},
      {"repeat.bas", in_main("  LOCAL t AS STRING\n  PRINT REPEAT$(3, t)\n"),
       "repeat.bas:3:3: error: REPEAT$ of a text known only at run time is not supported: the text must be a constant"},
  };
  expect_refused(std::begin(cases), std::end(cases));
}

// A constant subscript outside an array's constant bounds builds: one
// warning at its line names the array and its bounds as declared.
TEST(BasicConstantsLists, AConstantSubscriptOutsideTheBoundsWarnsAtItsLine) {
  const std::string dir = scratch_dir();
  const std::string path = dir + "/bounds.bas";
  write_file(path, "%SIZE = 4\n" + in_main("  DIM t(0 TO 2) AS STRING, b(%SIZE) AS LONG, m(1 TO 2, 3) AS LONG\n"
                                          "  TRY\n    t(3) = \"y\"\n  CATCH\n  END TRY\n"
                                          "  b(16) = 5 : PRINT m(0, 1)\n"));
  auto r = run_korvex({"-c", path, "-o", path + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string warning = ": warning: subscript (";
  EXPECT_NE(r.err.find(path + ":5:5" + warning + "3) is outside the array's bounds (0 TO 2): error 9 is raised when "
                                                 "it runs 't'"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(path + ":8:3" + warning + "16) is outside the array's bounds (0 TO 4): error 9 is raised when "
                                                 "it runs 'b'"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(path + ":8:3" + warning + "0, 1) is outside the array's bounds (1 TO 2, 0 TO 3): error 9 is "
                                                 "raised when it runs 'm'"),
            std::string::npos)
      << r.err;
}

}  // namespace constants_lists
}  // namespace korvex::test
