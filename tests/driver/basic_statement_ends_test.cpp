// A BASIC statement is read to its end: text a reader leaves before the
// statement's end is one message at its column, naming it, whether the
// name the line defines is used or not; and a constant selector or
// condition checks every branch it folds away as the variable form does.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct end_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error after the file name, but its final newline
};

void expect_each_end_alone(const end_case* cases, size_t count) {
  std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) expect_only_error(dir, cases[i].file, cases[i].source, cases[i].error);
}

const std::string kPlainMain = pbmain("");
const std::string kTextAfterValue = "unexpected text after the expression";

// Equates, CONST and ENUM members hold a value read whole at their line:
// none is used by the program, so a fault found only at a use would pass.
TEST(BasicStatementEnds, ConstantValuesReadWhole) {
  const end_case cases[] = {
      {"text_word.bas", "$B = \"abc\" qqjunk\n" + kPlainMain, "1:12: error: " + kTextAfterValue + " 'qqjunk'"},
      {"text_two.bas", "$B = \"x\" \"y\"\n" + kPlainMain, "1:10: error: " + kTextAfterValue + " '\"y\"'"},
      {"text_cut.bas", "$D = \"t\" +\n" + kPlainMain,
       "1:10: error: a value is missing at the end of the expression '+'"},
      {"number_word.bas", "%A = 5 junk\n" + kPlainMain, "1:8: error: " + kTextAfterValue + " 'junk'"},
      {"number_rem.bas", "%C = 6 REM six\n" + kPlainMain, "1:8: error: " + kTextAfterValue + " 'REM'"},
      {"second_of_line.bas", "%A = 1 : %B = 2 junk\n" + kPlainMain, "1:17: error: " + kTextAfterValue + " 'junk'"},
      {"const_word.bas", "CONST A = 1 junk\n" + kPlainMain, "1:13: error: " + kTextAfterValue + " 'junk'"},
      {"const_in_body.bas", pbmain("  CONST A = 1 junk\n"), "2:15: error: " + kTextAfterValue + " 'junk'"},
      {"const_as.bas", "CONST A AS LONG = 5\n" + kPlainMain,
       "1:9: error: a CONST takes no AS: its value gives its type, CONST name = value 'AS LONG'"},
      {"const_as_body.bas", pbmain("  CONST A AS LONG = 5\n"),
       "2:11: error: a CONST takes no AS: its value gives its type, CONST name = value 'AS LONG'"},
      {"const_two.bas", "CONST A = 1, B = 2\n" + kPlainMain,
       "1:12: error: CONST defines one name: write each constant on its own CONST line ', B = 2'"},
      {"const_words.bas", "CONST A B = 1\n" + kPlainMain, "1:9: error: CONST takes one name, then = and its value 'B'"},
      {"enum_member.bas", "ENUM Colors\n  Red = 4 junk\nEND ENUM\n" + kPlainMain, "2:11: error: " + kTextAfterValue + " 'junk'"},
      {"enum_header.bas", "ENUM Colors junk\n  Red = 4\nEND ENUM\n" + kPlainMain,
       "1:13: error: unexpected text after the statement 'junk'"},
  };
  expect_each_end_alone(cases, std::size(cases));
}

// Declaration headers and statements whose readers stop at a word: what
// stands after it is refused there, never dropped.
TEST(BasicStatementEnds, HeadersAndStatementsReadToTheirEnd) {
  const end_case cases[] = {
      {"redim_two.bas", pbmain("  DIM a() AS LONG, b() AS LONG\n  REDIM a(5) b(7)\n"),
       "3:14: error: unexpected text after the statement 'b(7)'"},
      {"alias_twice.bas",
       "DECLARE FUNCTION T LIB \"kernel32.dll\" ALIAS \"GetTickCount\" ALIAS \"X\" () AS DWORD\n" + kPlainMain,
       "1:60: error: ALIAS is written once: a routine has one name in its library 'ALIAS'"},
      {"lib_twice.bas", "DECLARE FUNCTION T LIB \"kernel32.dll\" LIB \"y.dll\" () AS DWORD\n" + kPlainMain,
       "1:39: error: LIB is written once: a routine comes from one library 'LIB'"},
      {"export_after_as.bas", "FUNCTION F() AS LONG EXPORT\n  F = 1\nEND FUNCTION\n" + kPlainMain,
       "1:22: error: EXPORT stands before AS: FUNCTION name(parameters) EXPORT AS type 'EXPORT'"},
      {"macro_word.bas", "MACRO M(a) junk\n  PRINT a\nEND MACRO\n" + kPlainMain,
       "1:12: error: unexpected text after the statement 'junk'"},
      {"macro_comma.bas", "MACRO M(a,)\n  PRINT a\nEND MACRO\n" + kPlainMain,
       "1:10: error: a name is missing: a comma stands between two names ','"},
      {"macro_two_words.bas", "MACRO M(a b)\n  PRINT a\nEND MACRO\n" + kPlainMain,
       "1:11: error: unexpected text after the statement 'b'"},
      {"macro_unclosed.bas", "MACRO M(a\n  PRINT a\nEND MACRO\n" + kPlainMain,
       "1:8: error: the parameter list has no closing ')' '(a'"},
      {"macrotemp_word.bas", "MACRO M(a)\n  MACROTEMP t junk\n  PRINT a\nEND MACRO\n" + kPlainMain,
       "2:15: error: unexpected text after the statement 'junk'"},
      {"macro_function.bas", "MACRO FUNCTION M(a)\n  PRINT a\nEND MACRO\n" + kPlainMain,
       "1:7: error: MACRO FUNCTION is not supported: a MACRO is a block of lines, MACRO name(parameters) "
       "'FUNCTION'"},
      {"swap_three.bas", pbmain("  LOCAL a, b, c AS LONG\n  SWAP a, b, c\n"),
       "3:14: error: SWAP exchanges two places: a third operand has no partner 'c'"},
      {"redim_scalar.bas", pbmain("  LOCAL v AS LONG\n  REDIM v(3)\n"),
       "3:9: error: REDIM gives an array new bounds: this variable is no array 'v'"},
      // The words that take nothing after them keep their own message.
      {"end_type.bas", "TYPE T\n  a AS LONG\nEND TYPE JUNK\n" + kPlainMain,
       "3:10: error: END TYPE takes nothing after it 'JUNK'"},
      {"exit_for.bas", pbmain("  FOR i = 1 TO 2\n    EXIT FOR now\n  NEXT\n"),
       "3:14: error: EXIT FOR takes nothing after it 'now'"},
  };
  expect_each_end_alone(cases, std::size(cases));
}

// Each reader stops where its form ends: a type after AS, a place a
// statement stores into, a statement or call that is whole. A word after
// it is the statement's leftover, refused at its column and named; text
// that is no whole form keeps the message of what it is.
TEST(BasicStatementEnds, ReadersStopWhereTheirFormEnds) {
  const std::string after = "unexpected text after the statement";
  const std::string subs = "SUB Show(BYVAL n AS LONG)\nEND SUB\nSUB Ping\nEND SUB\n";
  const std::string vars = "  LOCAL n AS LONG, s AS STRING, d AS DOUBLE\n  DIM a(3) AS LONG\n";
  const end_case cases[] = {
      // The type reader: one type word, its PTRs, or a fixed text's length.
      {"dim_type.bas", pbmain("  DIM a(3) AS LONG qqTail\n"), "2:20: error: " + after + " 'qqTail'"},
      {"fixed_text.bas", pbmain("  LOCAL t AS STRING * 8 qqTail\n"), "2:25: error: " + after + " 'qqTail'"},
      {"fixed_equate.bas", "%N = 4\n" + pbmain("  LOCAL t AS STRING * %N + 1 qqTail\n"),
       "3:30: error: " + after + " 'qqTail'"},
      {"pointer.bas", pbmain("  LOCAL p AS LONG PTR qqTail\n"), "2:23: error: " + after + " 'qqTail'"},
      {"global.bas", "GLOBAL g AS DOUBLE qqTail\n" + kPlainMain, "1:20: error: " + after + " 'qqTail'"},
      {"result.bas", "FUNCTION F() AS QUAD qqTail\n  F = 1\nEND FUNCTION\n" + kPlainMain,
       "1:22: error: " + after + " 'qqTail'"},
      {"parameter.bas", "SUB S(BYVAL a AS LONG qqTail)\nEND SUB\n" + kPlainMain, "1:23: error: " + after + " 'qqTail'"},
      {"unknown_word.bas", pbmain("  LOCAL a AS LONGG qqTail\n"), "2:14: error: unknown type 'LONGG'"},
      {"suffix_and_tail.bas", pbmain("  LOCAL t$ AS LONG qqTail\n"), "2:20: error: " + after + " 'qqTail'"},
      // The place reader: a name, its subscripts and fields, then the end.
      {"incr.bas", pbmain(vars + "  INCR n qqTail\n"), "4:10: error: " + after + " 'qqTail'"},
      {"input.bas", pbmain(vars + "  INPUT \"x\"; a(2) qqTail\n"), "4:19: error: " + after + " 'qqTail'"},
      {"read.bas", pbmain(vars + "  READ d qqTail\n  DATA 1\n"), "4:10: error: " + after + " 'qqTail'"},
      {"then_part.bas", pbmain(vars + "  IF n = 0 THEN DECR n qqTail\n"), "4:24: error: " + after + " 'qqTail'"},
      {"swap.bas", pbmain(vars + "  SWAP n, a(1) qqTail\n"), "4:16: error: " + after + " 'qqTail'"},
      {"erase.bas", pbmain(vars + "  ERASE a qqTail\n"), "4:11: error: " + after + " 'qqTail'"},
      {"catch.bas", pbmain(vars + "  TRY\n    ERROR 5\n  CATCH n qqTail\n  END TRY\n"),
       "6:11: error: " + after + " 'qqTail'"},
      // Whole statements and calls.
      {"loop.bas", pbmain("  DO\n  LOOP qqTail\n"), "3:8: error: LOOP takes WHILE or UNTIL and a condition 'qqTail'"},
      {"on_error.bas", pbmain("  ON ERROR GOTO h qqTail\n  EXIT FUNCTION\nh:\n"),
       "2:19: error: " + after + " 'qqTail'"},
      {"open.bas", pbmain("  OPEN \"f.txt\" FOR INPUT AS #1 qqTail\n"), "2:32: error: " + after + " 'qqTail'"},
      {"close.bas", pbmain("  CLOSE #1 qqTail\n"), "2:12: error: " + after + " 'qqTail'"},
      {"array_sort.bas", pbmain(vars + "  ARRAY SORT a(), DESCEND qqTail\n"), "4:27: error: " + after + " 'qqTail'"},
      {"array_copy.bas", pbmain(vars + "  DIM b(3) AS LONG\n  ARRAY COPY a(), b() qqTail\n"),
       "5:23: error: " + after + " 'qqTail'"},
      {"call.bas", subs + pbmain("  CALL Show(1) qqTail\n"), "6:16: error: " + after + " 'qqTail'"},
      {"bare_call.bas", subs + pbmain("  Show 1 qqTail\n"), "6:10: error: " + after + " 'qqTail'"},
      {"paren_call.bas", subs + pbmain("  Show(1) qqTail\n"), "6:11: error: " + after + " 'qqTail'"},
      {"no_parameters.bas", subs + pbmain("  Ping qqTail\n"), "6:8: error: " + after + " 'qqTail'"},
      {"macro_use.bas", "MACRO M(a)\n  PRINT a\nEND MACRO\n" + pbmain("  M(1) qqTail\n"),
       "5:8: error: " + after + " 'qqTail'"},
      // Text that is no whole form followed by a word keeps its message.
      {"expression.bas", pbmain(vars + "  GET #1, 1, n + 1\n"),
       "4:3: error: not a variable's name: a statement stores into a variable, an array element or a record "
       "field 'n + 1'"},
      {"two_words.bas", pbmain(vars + "  n d = 3\n"), "4:3: error: unknown assignment target"},
      {"inner_word.bas", pbmain(vars + "  INCR n qqTail, 2\n"), "4:3: error: INCR/DECR: variable not found 'n qqTail'"},
      {"delete_forms.bas", pbmain(vars + "  ARRAY DELETE a(1) 2\n"),
       "4:3: error: ARRAY DELETE requires a(i) [FOR count] or a() i 'a'"},
  };
  expect_each_end_alone(cases, std::size(cases));
}

// A selector or condition known while compiling picks one branch, but every
// branch is checked as the run-time form checks it.
TEST(BasicStatementEnds, FoldsCheckWhatTheyDrop) {
  const std::string kinds = "choices must be all numbers or all strings";
  const end_case cases[] = {
      {"on_goto.bas", pbmain("  ON 1 GOTO A1, NoSuchLabel\n  A1:\n"),
       "2:3: error: label is not defined in this routine 'NoSuchLabel'"},
      {"on_gosub.bas", pbmain("  ON 3 GOSUB A1, A2, A3 now\n  A1:\n  A2:\n  A3:\n"),
       "2:25: error: a label is one name: nothing follows it 'now'"},
      {"on_passed.bas", pbmain("  ON 2 GOTO Missing, A2\n  A2:\n"),
       "2:3: error: label is not defined in this routine 'Missing'"},
      {"iif.bas", pbmain("  PRINT IIF(1, 5, \"text\")\n"), "2:9: error: " + kinds + " 'IIF'"},
      {"iif_run_time.bas", pbmain("  LOCAL n AS LONG\n  PRINT IIF(n, 5, \"text\")\n"), "3:9: error: " + kinds + " 'IIF'"},
      {"choose.bas", pbmain("  PRINT CHOOSE(1, 5, \"text\")\n"), "2:9: error: " + kinds + " 'CHOOSE'"},
      {"switch.bas", pbmain("  PRINT SWITCH(1, 5, 0, \"text\")\n"), "2:9: error: " + kinds + " 'SWITCH'"},
  };
  expect_each_end_alone(cases, std::size(cases));
}

}  // namespace
}  // namespace korvex::test
