// BASIC forms the compiler does not take, seen from outside: each one is
// refused with a diagnostic at its line and a failing exit code, never
// compiled into something else (a statement no routine runs, an operator
// that would cut its floats, a digit outside its base).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

struct refusal_case {
  const char* file;
  std::string source;
  std::string diagnostic;  // a line of standard error, position included
};

std::string in_main(const std::string& body) {
  return "FUNCTION PBMAIN() AS LONG\n  LOCAL d AS DOUBLE, n AS LONG\n" + body + "END FUNCTION\n";
}

// A mode or version of the compiler, or its two-letter prefix for the
// language standing alone: words a message to the program's author never
// carries.
const std::regex& internal_words() {
  static const std::regex words(R"(native|\bV[0-9]\b|bootstrap|\bPB\b|PB_)");
  return words;
}

// Compiles `source` written as dir/file: the compile fails (not by a signal)
// with `diagnostic` on standard error, no line of which names the
// compiler's internals, and leaves no object behind.
void expect_refused(const std::string& dir, const char* file, const std::string& source,
                    const std::string& diagnostic) {
  SCOPED_TRACE(file);
  std::string path = dir + "/" + file;
  write_file(path, source);
  std::string object = path + ".obj";
  auto r = run_korvex({"-c", path, "-o", object});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.exit_code, -1);  // not killed by a signal
  EXPECT_NE(r.err.find(diagnostic), std::string::npos) << r.err.substr(0, 600);
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) EXPECT_FALSE(std::regex_search(line, internal_words())) << line;
  EXPECT_FALSE(file_exists(object));
}

TEST(BasicRefusals, ReportedAtTheirLine) {
  const refusal_case cases[] = {
      // Outside every routine only declarations may stand; a statement
      // there would never run.
      {"assign.bas", "%LIMIT = 3\nx = 5\n" + in_main(""),
       "assign.bas:2:1: error: statement outside a SUB or FUNCTION: it would never run"},
      {"data.bas", in_main("") + "DATA 1, 2, 3\n",
       "data.bas:4:1: error: statement outside a SUB or FUNCTION: it would never run"},
      {"after_global.bas", "GLOBAL g AS LONG : g = 4\n" + in_main(""),
       "after_global.bas:1:1: error: statement outside a SUB or FUNCTION: it would never run"},
      {"threaded.bas", "THREADED t AS LONG\n" + in_main(""),
       "threaded.bas:1:1: error: THREADED variables are not supported outside a routine; declare them with GLOBAL"},
      // DEFtype ranges other than the integer ones would type undeclared
      // variables as this compiler does not.
      {"defdbl.bas", "DEFDBL A-Z\n" + in_main(""),
       "defdbl.bas:1:1: error: DEFDBL is not supported: declare those variables with AS or a type suffix"},
      {"defstr.bas", in_main("  defstr s\n"),
       "defstr.bas:3:3: error: DEFSTR is not supported: declare those variables with AS or a type suffix"},
      // Operators and literals.
      {"float_mod.bas", in_main("  d = 7.5\n  n = d MOD 2\n"),
       "float_mod.bas:4:7: error: MOD of a floating value is not supported: both sides must be integers 'd'"},
      {"float_pow.bas", in_main("  d = 2 ^ 0.5\n"),
       "float_pow.bas:3:11: error: ^ of a floating value is not supported: both sides must be integers '0.5'"},
      // A CUR amount is named as what it is, not as a floating value.
      {"cur_pow.bas", in_main("  LOCAL c AS CUR\n  c = 1.5\n  PRINT c ^ 2\n"),
       "cur_pow.bas:5:9: error: ^ of a CUR value is not supported: both sides must be integers 'c'"},
      {"cur_mod.bas", in_main("  LOCAL c AS CUR\n  c = 1.5\n  n = 7 MOD c\n"),
       "cur_mod.bas:5:13: error: MOD of a CUR value is not supported: both sides must be integers 'c'"},
      // Arithmetic that folds to a run-time error: the error is refused
      // where it stands instead of becoming 0.
      {"divide_zero.bas", in_main("  n = 7\n  PRINT n + 5 \\ 0\n"), "divide_zero.bas:4:15: error: division by zero '\\'"},
      {"mod_zero.bas", in_main("  n = 12 MOD (3 - 3)\n"), "mod_zero.bas:3:10: error: division by zero 'MOD'"},
      {"slash_zero.bas", in_main("  n = 12 / 0\n"), "slash_zero.bas:3:10: error: division by zero '/'"},
      {"slash_float_zero.bas", in_main("  n = 1\n  d = 2 + 1.5 / (3 - 3)\n"),
       "slash_float_zero.bas:4:15: error: division by zero '/'"},
      {"slash_in_call.bas", "FUNCTION Half(BYVAL x AS DOUBLE) AS DOUBLE\n  FUNCTION = x / 2\nEND FUNCTION\n" +
                                in_main("  d = Half(5 / 0.0)\n"),
       "slash_in_call.bas:6:14: error: division by zero '/'"},
      {"div_zero.bas", in_main("  n = DIV(7, 0)\n"), "div_zero.bas:3:3: error: division by zero 'DIV'"},
      // CUR arithmetic of known amounts whose result the CUR range cannot
      // hold, instead of a wrapped amount.
      {"cur_product.bas", in_main("  LOCAL c AS CUR\n  c = CCUR(900000000000000) * 2\n"),
       "cur_product.bas:4:29: error: value out of range for CUR '*'"},
      {"cur_negation.bas", in_main("  LOCAL c AS CUR\n  c = -(CCUR(-922337203685477) - 0.5808)\n"),
       "cur_negation.bas:4:8: error: value out of range for CUR '(CCUR(-922337203685477) - 0.5808...'"},
      {"cur_by_zero.bas", in_main("  LOCAL c AS CUR\n  c = CCUR(5) / (2 - 2)\n"),
       "cur_by_zero.bas:4:15: error: division by zero '/'"},
      {"cur_times_cur.bas", in_main("  LOCAL c AS CUR\n  c = CCUR(922337203685477) * CCUR(2)\n"),
       "cur_times_cur.bas:4:29: error: value out of range for CUR '*'"},
      {"cur_over_small_cur.bas", in_main("  LOCAL c AS CUR\n  c = CCUR(922337203685477) / CCUR(0.5)\n"),
       "cur_over_small_cur.bas:4:29: error: value out of range for CUR '/'"},
      {"cur_over_zero_cur.bas", in_main("  LOCAL c AS CUR\n  c = CCUR(5) / CCUR(0)\n"),
       "cur_over_zero_cur.bas:4:15: error: division by zero '/'"},
      {"float_too_big.bas", in_main("  n = 1E19\n"), "float_too_big.bas:3:7: error: value out of range '1E19'"},
      {"int_of_nan.bas", in_main("  n = INT(-1E300)\n"), "int_of_nan.bas:3:11: error: value out of range '-1E300'"},
      {"binary_digit.bas", in_main("  n = &B102\n"),
       "binary_digit.bas:3:3: error: digit too large for the base of an &O or &B number"},
      {"octal_digit.bas", in_main("  n = &O78\n"),
       "octal_digit.bas:3:3: error: digit too large for the base of an &O or &B number"},
      {"stray_byte.bas", in_main("  PRINT 2.5# * 4\n"), "stray_byte.bas:3:12: error: unexpected text after the expression '#'"},
      {"text_to_number.bas", in_main("  n = \"12\"\n"),
       "text_to_number.bas:3:3: error: cannot assign a string to a numeric variable"},
      // One routine defined twice (names compare without case); a DECLARE
      // before the definition is no definition.
      {"twice.bas", "DECLARE SUB Hello()\nSUB Hello()\n  PRINT 1\nEND SUB\n" + in_main("") + "sub hello\nEND SUB\n",
       "twice.bas:8:1: error: the name is already defined by the SUB at line 2 'hello'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// A builtin called with a count of arguments it does not take is refused at
// the name, whether its arguments are constants that would fold or values
// known only at run time; a FUNCTION of the program with a builtin's name
// takes its own count.
TEST(BasicRefusals, BuiltinArgumentCounts) {
  const refusal_case cases[] = {
      {"parse_extra.bas", in_main("  LOCAL s AS STRING\n  s = \"a,b\"\n  PRINT PARSE$(s, \",\", 2, 1, 7)\n"),
       "parse_extra.bas:5:9: error: PARSE$ takes 3 or 4 arguments"},
      {"left_missing.bas", in_main("  PRINT \"x\"; LEFT$(\"abc\")\n"),
       "left_missing.bas:3:14: error: LEFT$ takes 2 arguments"},
      {"mid_extra.bas", in_main("  LOCAL s AS STRING\n  PRINT MID$(s, 1, 2, 3)\n"),
       "mid_extra.bas:4:9: error: MID$ takes 2 or 3 arguments"},
      {"ucase_extra.bas", in_main("  n = LEN(UCASE$(\"ab\", 1))\n"),
       "ucase_extra.bas:3:11: error: UCASE$ takes 1 argument"},
      {"parsecount_extra.bas", in_main("  n = PARSECOUNT(\"a,b\", \",\", 1, 9)\n"),
       "parsecount_extra.bas:3:7: error: PARSECOUNT takes 2 or 3 arguments"},
      {"min_one.bas", in_main("  IF MIN(n) > 0 THEN PRINT 1\n"), "min_one.bas:3:6: error: MIN takes at least 2 arguments"},
      {"timer_arg.bas", in_main("  d = TIMER(1)\n"), "timer_arg.bas:3:7: error: TIMER takes no arguments"},
      {"bare_left.bas", in_main("  PRINT LEFT$\n"), "bare_left.bas:3:9: error: LEFT$ takes 2 arguments"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  std::string own = dir + "/own_left.bas";
  write_file(own, "FUNCTION Left$(BYVAL s AS STRING) AS STRING\n  FUNCTION = s + s\nEND FUNCTION\n" +
                      in_main("  PRINT Left$(\"ab\"); MID$(\"abc\", 2)\n"));
  auto r = run_korvex({"-c", own, "-o", own + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// A UNION field that holds a pointer to what the program owns (a STRING,
// STRING * n, WSTRING or VARIANT) is refused at its line, in a UNION and in
// a UNION inside a TYPE: another field's bits would be freed or read as its
// text. STRINGZ and WSTRINGZ buffers are bytes of the record and stay.
TEST(BasicRefusals, UnionFieldsOwningMemory) {
  const refusal_case cases[] = {
      {"union_fixed.bas", "UNION U\n  s AS STRING * 8\n  q AS QUAD\nEND UNION\n" + in_main(""),
       "union_fixed.bas:2:3: error: a UNION field cannot be a STRING, WSTRING or VARIANT 's'"},
      {"union_wide.bas", "UNION U\n  q AS QUAD\n  w AS WSTRING\nEND UNION\n" + in_main(""),
       "union_wide.bas:3:3: error: a UNION field cannot be a STRING, WSTRING or VARIANT 'w'"},
      {"union_in_type.bas",
       "TYPE T\n  n AS LONG\n  UNION\n    z AS STRINGZ * 8\n    v AS VARIANT\n  END UNION\nEND TYPE\n" + in_main(""),
       "union_in_type.bas:5:5: error: a UNION field cannot be a STRING, WSTRING or VARIANT 'v'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  std::string buffers = dir + "/union_buffers.bas";
  write_file(buffers, "UNION U\n  z AS STRINGZ * 8\n  w AS WSTRINGZ * 4\n  q AS QUAD\nEND UNION\n" + in_main(""));
  auto r = run_korvex({"-c", buffers, "-o", buffers + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// Text included outside the routines is read as if it stood at its
// #INCLUDE line, so what it holds is refused as well: at the included
// file's own line, with the #INCLUDE lines that reached it in a note.
TEST(BasicRefusals, IncludedTextOutsideRoutines) {
  struct include_case {
    const char* file;
    std::string source;
    std::string included;  // the text of inc_<file>.inc
    std::string diagnostic;
  };
  const include_case cases[] = {
      {"inc_missing.bas", "%A = 1\n#INCLUDE \"no_such.inc\"\n" + in_main(""), "",
       "inc_missing.bas:2:1: error: INCLUDE file not found 'no_such.inc'"},
      // (The source is named by its path, and an included file by the path
      // it was found by: DIR stands for the folder of both.)
      {"inc_statement.bas", "#INCLUDE \"inc_statement.inc\"\n" + in_main(""), "%B = 2\nPRINT %B\n",
       "inc_statement.inc:2:1: error: statement outside a SUB or FUNCTION: it would never run 'PRINT'\n"
       "note: included from DIR/inc_statement.bas:1\n"},
      // The 64 #INCLUDE lines that lead there: the first eight named.
      {"inc_self.bas", "#INCLUDE \"inc_self.inc\"\n" + in_main(""), "#INCLUDE \"inc_self.inc\"\n",
       "inc_self.inc:1:1: error: INCLUDE nesting too deep\nnote: included from DIR/inc_self.inc:1, from "
       "DIR/inc_self.inc:1, from DIR/inc_self.inc:1, from DIR/inc_self.inc:1, from DIR/inc_self.inc:1, from "
       "DIR/inc_self.inc:1, from DIR/inc_self.inc:1, from DIR/inc_self.inc:1, and 56 more\n"},
  };
  std::string dir = scratch_dir();
  for (const include_case& c : cases) {
    std::string name = c.file;
    write_file(dir + "/" + name.substr(0, name.size() - 4) + ".inc", c.included);
    std::string diagnostic = c.diagnostic;
    for (size_t at = diagnostic.find("DIR"); at != std::string::npos; at = diagnostic.find("DIR", at + dir.size()))
      diagnostic.replace(at, 3, dir);
    expect_refused(dir, c.file, c.source, diagnostic);
  }
}

// Forms that would do nothing, or something else than they say, are refused
// at their line and name what is refused.
TEST(BasicRefusals, SilentFormsAreRefused) {
  const refusal_case cases[] = {
      // ON ERROR takes GOTO label, GOTO 0 or RESUME NEXT.
      {"on_error_typo.bas", in_main("  ON ERROR GOTTO h\n  EXIT FUNCTION\nh:\n"),
       "on_error_typo.bas:3:3: error: ON ERROR takes GOTO label, GOTO 0 or RESUME NEXT 'ON ERROR GOTTO h'"},
      {"on_error_gosub.bas", in_main("  ON ERROR GOSUB h\n  EXIT FUNCTION\nh:\n"),
       "on_error_gosub.bas:3:3: error: ON ERROR takes GOTO label, GOTO 0 or RESUME NEXT 'ON ERROR GOSUB h'"},
      {"on_error_bare.bas", in_main("  ON ERROR\n"),
       "on_error_bare.bas:3:3: error: ON ERROR takes GOTO label, GOTO 0 or RESUME NEXT 'ON ERROR'"},
      {"on_local_error.bas", in_main("  ON LOCAL ERROR GOTO h\n  EXIT FUNCTION\nh:\n"),
       "on_local_error.bas:3:3: error: ON LOCAL ERROR is not supported: use ON ERROR 'LOCAL ERROR GOTO h'"},
      // DO and LOOP take nothing, or WHILE or UNTIL and a condition.
      {"do_whilst.bas", in_main("  DO WHILST n < 3\n    n = n + 1\n  LOOP\n"),
       "do_whilst.bas:3:6: error: DO takes WHILE or UNTIL and a condition 'WHILST n < 3'"},
      {"loop_untill.bas", in_main("  DO\n    n = n + 1\n  LOOP UNTILL n > 3\n"),
       "loop_untill.bas:5:8: error: LOOP takes WHILE or UNTIL and a condition 'UNTILL n > 3'"},
      {"do_while_empty.bas", in_main("  DO WHILE\n  LOOP\n"),
       "do_while_empty.bas:3:6: error: DO takes WHILE or UNTIL and a condition 'WHILE'"},
      {"loop_second_test.bas", in_main("  DO WHILE n < 3\n    n = n + 1\n  LOOP UNTIL n = 2\n"),
       "loop_second_test.bas:5:3: error: LOOP cannot test a loop that tests at its DO or WHILE line 'UNTIL n = 2'"},
      // NEXT closes the innermost loop, and only that one.
      {"next_outer.bas", in_main("  LOCAL i AS LONG, j AS LONG\n  FOR i = 1 TO 2\n    FOR j = 1 TO 2\n    NEXT i\n  NEXT j\n"),
       "next_outer.bas:6:10: error: NEXT does not name the counter of the innermost FOR 'i'"},
      {"next_two.bas", in_main("  LOCAL i AS LONG, j AS LONG\n  FOR i = 1 TO 2\n    FOR j = 1 TO 2\n  NEXT j, i\n"),
       "next_two.bas:6:3: error: NEXT closes one loop: write a NEXT for each counter 'j, i'"},
      // Statements and functions that no run time provides.
      {"graphic.bas", in_main("  GRAPHIC WINDOW \"w\", 0, 0, 100, 100 TO n\n"),
       "graphic.bas:3:3: error: GRAPHIC is not supported: there is no window to draw in"},
      {"gui_loop.bas", in_main("  GUI MESSAGE LOOP\n"),
       "gui_loop.bas:3:3: error: GUI is not supported: there is no window to draw in"},
      {"gui_new.bas", in_main("  GUI NEW \"T\", 10, 20\n"),
       "gui_new.bas:3:3: error: GUI is not supported: there is no window to draw in"},
      {"object_call.bas", in_main("  OBJECT CALL n.Show\n"),
       "object_call.bas:3:3: error: OBJECT is not supported: no run time provides it"},
      {"raiseevent.bas", in_main("  RAISEEVENT Done()\n"),
       "raiseevent.bas:3:3: error: RAISEEVENT is not supported: no run time provides it"},
      {"page.bas", in_main("  PAGE 1, 2\n"), "page.bas:3:3: error: PAGE is not supported: no run time provides it"},
      {"say.bas", in_main("  SAY \"hello\"\n"), "say.bas:3:3: error: SAY is not supported: no run time provides it"},
      {"screen_fn.bas", in_main("  n = SCREEN(1, 1)\n"),
       "screen_fn.bas:3:7: error: function not supported: no run time provides it 'SCREEN'"},
      {"tix.bas", in_main("  PRINT TIX\n"), "tix.bas:3:9: error: function not supported: no run time provides it 'TIX'"},
      {"objresult.bas", in_main("  n = OBJRESULT\n"),
       "objresult.bas:3:7: error: function not supported: no run time provides it 'OBJRESULT'"},
      {"objactive.bas", in_main("  n = 1 + OBJACTIVE(\"x\")\n"),
       "objactive.bas:3:11: error: function not supported: no run time provides it 'OBJACTIVE'"},
      {"isinterface.bas", in_main("  IF ISINTERFACE(n, n) THEN PRINT 1\n"),
       "isinterface.bas:3:6: error: function not supported: no run time provides it 'ISINTERFACE'"},
      // Statements written without what they need.
      {"thread_no_routine.bas", in_main("  THREAD CREATE TO n\n"),
       "thread_no_routine.bas:3:3: error: THREAD CREATE needs a routine 'THREAD CREATE TO n'"},
      {"bit_no_bit.bas", in_main("  BIT SET n\n"),
       "bit_no_bit.bas:3:3: error: BIT statement takes a variable and a bit number 'n'"},
      {"bit_calc_two.bas", in_main("  BIT CALC n, 3\n"),
       "bit_calc_two.bas:3:3: error: BIT CALC takes a variable, a bit number and a flag 'n, 3'"},
      {"bit_text.bas", in_main("  LOCAL s AS STRING\n  BIT SET s, 1\n"),
       "bit_text.bas:4:11: error: BIT changes the bits of integer places, not STRING 's'"},
      // A CUR's bits are its amount times 10000.
      {"bit_cur.bas", in_main("  LOCAL c AS CUR\n  BIT SET c, 1\n"),
       "bit_cur.bas:4:11: error: BIT changes the bits of integer places, not CUR 'c'"},
      {"bit_unknown.bas", in_main("  BIT FLIP n, 1\n"),
       "bit_unknown.bas:3:3: error: BIT takes SET, RESET, CLEAR, TOGGLE or CALC 'BIT FLIP n, 1'"},
      {"poke_one.bas", in_main("  POKE BYTE n\n"), "poke_one.bas:3:3: error: POKE takes an address and a value 'BYTE n'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// Under OPTION EXPLICIT or #DIM ALL a variable used without a declaration
// is refused at its first use, whichever statement uses it first; FOR
// counters are declared by their FOR.
TEST(BasicRefusals, UndeclaredVariables) {
  const std::string explicit_main = "OPTION EXPLICIT\n" + in_main("");
  const refusal_case cases[] = {
      {"explicit_assign.bas", "OPTION EXPLICIT\n" + in_main("  LOCAL total AS LONG\n  totl = 5\n"),
       "explicit_assign.bas:5:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'totl'"},
      {"dim_all_read.bas", "#DIM ALL\n" + in_main("  n = count + 1\n"),
       "dim_all_read.bas:4:7: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'count'"},
      {"explicit_input.bas", "OPTION EXPLICIT\n" + in_main("  LINE INPUT answer$\n"),
       "explicit_input.bas:4:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'answer$'"},
      {"explicit_split.bas", "OPTION EXPLICIT\n" + in_main("  SPLIT \"a,b\", \",\" INTO parts()\n"),
       "explicit_split.bas:4:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'parts'"},
      {"explicit_body.bas", in_main("  OPTION EXPLICIT\n  LOCAL x AS LONG\n  x = 1\n  y = 2\n"),
       "explicit_body.bas:6:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'y'"},
      {"explicit_field.bas", "OPTION EXPLICIT\n" + in_main("  totl.x = 5\n"),
       "explicit_field.bas:4:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'totl'"},
      {"explicit_element.bas", "OPTION EXPLICIT\n" + in_main("  DIM a(3) AS LONG\n  b(1) = 3\n"),
       "explicit_element.bas:5:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'b'"},
      {"dim_all_field.bas", "#DIM ALL\n" + in_main("  n = 1 + totl.x\n"),
       "dim_all_field.bas:4:11: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'totl'"},
      {"dim_all_body.bas", in_main("  #DIM ALL\n  z = 2\n"),
       "dim_all_body.bas:4:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'z'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  // Without either, an assignment still makes its variable; with them a
  // declared program compiles, FOR counter included.
  std::string fine = dir + "/explicit_fine.bas";
  write_file(fine, "#DIM ALL\nGLOBAL g AS LONG\nSUB Add(BYVAL v AS LONG)\n  g = g + v\nEND SUB\n" +
                       in_main("  STATIC s AS LONG\n  FOR i = 1 TO 3\n    Add i\n  NEXT\n  s = g : d = n\n"));
  auto r = run_korvex({"-c", fine, "-o", fine + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
  std::string implicit = dir + "/implicit.bas";
  write_file(implicit, in_main("  fresh = 5\n  PRINT fresh\n"));
  r = run_korvex({"-c", implicit, "-o", implicit + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// Statements written without the operand they need, and messages that
// name the statement or the fault they report.
TEST(BasicRefusals, MissingOperandsAndNamedFaults) {
  const refusal_case cases[] = {
      {"line_input.bas", in_main("  LINE INPUT\n"), "line_input.bas:3:3: error: statement needs an operand 'LINE INPUT'"},
      {"mkdir.bas", in_main("  MKDIR\n"), "mkdir.bas:3:3: error: statement needs an operand 'MKDIR'"},
      {"kill.bas", in_main("  KILL\n"), "kill.bas:3:3: error: statement needs an operand 'KILL'"},
      {"filecopy.bas", in_main("  FILECOPY\n"), "filecopy.bas:3:3: error: statement needs an operand 'FILECOPY'"},
      {"array_scan.bas", in_main("  ARRAY SCAN\n"), "array_scan.bas:3:3: error: statement needs an operand 'ARRAY SCAN'"},
      {"memory_fill.bas", in_main("  MEMORY FILL\n"),
       "memory_fill.bas:3:3: error: statement needs an operand 'MEMORY FILL'"},
      {"setattr.bas", in_main("  SETATTR \"x.txt\"\n"),
       "setattr.bas:3:3: error: SETATTR takes a path and attributes '\"x.txt\"'"},
      {"process.bas", in_main("  PROCESS GET PRIORITY\n"),
       "process.bas:3:3: error: PROCESS GET PRIORITY needs TO and an integer variable 'GET PRIORITY'"},
      {"parse_two.bas", in_main("  LOCAL s AS STRING\n  PARSE s, \",\"\n"),
       "parse_two.bas:4:3: error: PARSE takes a text, a delimiter and the variables to fill 's, \",\"'"},
      {"parse_array.bas", in_main("  LOCAL s AS STRING\n  DIM a(3) AS STRING\n  PARSE s, a(), \",\"\n"),
       "parse_array.bas:5:3: error: PARSE takes a text and a delimiter text 'a()'"},
      {"tix_statement.bas", in_main("  TIX n\n"), "tix_statement.bas:3:3: error: unsupported BASIC statement 'TIX'"},
      {"get_text.bas", in_main("  GET$ 1, 10, n\n"), "get_text.bas:3:3: error: unsupported BASIC statement 'GET$'"},
      {"put_text.bas", in_main("  PUT$ 1, n\n"), "put_text.bas:3:3: error: unsupported BASIC statement 'PUT$'"},
      {"lock_var.bas", in_main("  LOCK n\n"),
       "lock_var.bas:3:3: error: LOCK #: file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value included, cannot stand for one 'n'"},
      {"filescan.bas", in_main("  FILESCAN #1, RECORDS TO n\n"),
       "filescan.bas:3:3: error: FILESCAN is not supported: it stores its result nowhere"},
      {"prefix.bas", in_main("  PREFIX \"PRINT \"\n    1\n  END PREFIX\n"),
       "prefix.bas:3:3: error: PREFIX blocks are not supported 'PREFIX \"PRINT \"'"},
      {"file_var.bas", in_main("  PRINT #n, 1\n"),
       "file_var.bas:3:3: error: PRINT #: file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value included, cannot stand for one '#n'"},
      {"open_var.bas", in_main("  OPEN \"x\" FOR INPUT AS #n\n"),
       "open_var.bas:3:3: error: OPEN: file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value included, cannot stand for one '#n'"},
      {"extract.bas", in_main("  PRINT EXTRACT$(\"abc\", \"b\")\n"),
       "extract.bas:3:9: error: EXTRACT$ takes 3 arguments: EXTRACT$(text, start, count)"},
      {"build.bas", in_main("  PRINT BUILD$(\"a\", \"b\")\n"), "build.bas:3:9: error: BUILD$ takes 1 argument: BUILD$(text)"},
      {"rnd_range.bas", in_main("  n = RND(1, 6)\n"),
       "rnd_range.bas:3:7: error: RND takes 0 or 1 arguments: RND or RND(x); RND(low, high) is not supported"},
      {"line_number.bas", in_main("10 PRINT n\n"),
       "line_number.bas:3:1: error: line numbers are not supported: a line's number is a label ending in ':' '10'"},
      {"case_range.bas", in_main("  SELECT CASE n\n    CASE 1 TO 2, 5\n  END SELECT\n"),
       "case_range.bas:4:5: error: only the last item of a CASE list may take a range, IS or a comparison '1 TO 2'"},
      {"case_is.bas", in_main("  SELECT CASE n\n    CASE IS > 2, 0\n  END SELECT\n"),
       "case_is.bas:4:5: error: only the last item of a CASE list may take a range, IS or a comparison 'IS > 2'"},
      {"callstkcount.bas", in_main("  n = CALLSTKCOUNT\n"),
       "callstkcount.bas:3:7: error: function not supported: the program keeps no call stack 'CALLSTKCOUNT'"},
      {"callstk_text.bas", in_main("  PRINT CALLSTK$(1)\n"),
       "callstk_text.bas:3:9: error: function not supported: the program keeps no call stack 'CALLSTK$'"},
      {"arrayattr.bas", in_main("  DIM a(3) AS LONG\n  n = ARRAYATTR(a(), 1)\n"),
       "arrayattr.bas:4:7: error: ARRAYATTR takes attribute 3 (dimensions) or 4 (elements) 'ARRAYATTR'"},
      {"arrayattr_scalar.bas", in_main("  n = ARRAYATTR(n, 3)\n"), "arrayattr_scalar.bas:3:7: error: ARRAYATTR needs an array 'ARRAYATTR'"},
      {"sort_scalar.bas", in_main("  ARRAY SORT n()\n"),
       "sort_scalar.bas:3:3: error: ARRAY SORT requires an array: a([first]) [FOR count] [, ASCEND | DESCEND] 'n'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// Conditional compilation: a condition that is no constant number, a
// branch word without its #IF, an #IF never closed and #ERROR in a
// compiled branch stop the compile at their line, inside routines and
// outside them; #ERROR in a branch that is not compiled does not.
TEST(BasicRefusals, ConditionalCompilation) {
  const refusal_case cases[] = {
      {"if_word.bas", in_main("  #IF DEBUG\n  #ENDIF\n"),
       "if_word.bas:3:3: error: #IF condition is not a constant number 'DEBUG'"},
      {"elseif_text.bas", "#IF 0\n#ELSEIF \"on\" OR 1\n#ENDIF\n" + in_main(""),
       "elseif_text.bas:2:1: error: #IF condition is not a constant number '\"on\"'"},
      {"if_empty.bas", in_main("  #IF\n  #ENDIF\n"), "if_empty.bas:3:3: error: #IF condition is missing"},
      {"else_alone.bas", in_main("  #ELSE\n"), "else_alone.bas:3:3: error: #ELSE without #IF"},
      {"elseif_alone.bas", "#ELSEIF 1\n" + in_main(""), "elseif_alone.bas:1:1: error: #ELSEIF without #IF"},
      {"endif_alone.bas", in_main("  #IF 1\n  #ENDIF\n  #ENDIF\n"), "endif_alone.bas:5:3: error: #ENDIF without #IF"},
      {"elseif_after_else.bas", in_main("  #IF 0\n  #ELSE\n  #ELSEIF 1\n  #ENDIF\n"),
       "elseif_after_else.bas:5:3: error: #ELSEIF after #ELSE"},
      {"else_twice.bas", "#IF 1\n#ELSE\n#ELSE\n#ENDIF\n" + in_main(""), "else_twice.bas:3:1: error: #ELSE after #ELSE"},
      {"if_open_body.bas", in_main("  #IF 1\n  PRINT 1\n"), "if_open_body.bas:3:3: error: #IF without #ENDIF"},
      {"if_open_module.bas", "%A = 1\n#IF %A\n#IF 0\n#ENDIF\n" + in_main(""),
       "if_open_module.bas:2:1: error: #IF without #ENDIF"},
      {"error_body.bas", in_main("  #IF 1\n  #ERROR \"needs the fast build\"\n  #ENDIF\n"),
       "error_body.bas:4:3: error: #ERROR 'needs the fast build'"},
      {"error_module.bas", "%FAST = 0\n#IF NOT %FAST\n#ERROR build with %FAST = 1\n#ENDIF\n" + in_main(""),
       "error_module.bas:3:1: error: #ERROR 'build with %FAST = 1'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  std::string skipped = dir + "/error_skipped.bas";
  write_file(skipped, "#IF 0\n#ERROR \"not compiled\"\n#ENDIF\n" +
                          in_main("  #IF 0\n  #ERROR \"not compiled\"\n  #IF %NOTHING\n  #ERROR x\n  #ENDIF\n  #ENDIF\n"));
  auto r = run_korvex({"-c", skipped, "-o", skipped + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// Metastatements come from one table with the words each takes: an unknown
// one, and a word one does not take, are refused at their line naming it,
// outside the routines and in a body, in a branch that is compiled and in
// one that is not; text after the words it takes is refused at its column.
TEST(BasicRefusals, MetastatementsAndTheirWords) {
  const refusal_case cases[] = {
      {"compile_dl.bas", "#COMPILE DL\n" + in_main(""),
       "compile_dl.bas:1:1: error: #COMPILE takes EXE, DLL, CONSOLE or GUI 'DL'"},
      {"compile_banana.bas", "#COMPILE BANANA\n" + in_main(""),
       "compile_banana.bas:1:1: error: #COMPILE takes EXE, DLL, CONSOLE or GUI 'BANANA'"},
      {"compile_name_unclosed.bas", "#COMPILE EXE \"x.exe\n" + in_main(""),
       "compile_name_unclosed.bas:1:14: error: #COMPILE takes EXE, DLL, CONSOLE or GUI '\"x.exe'"},
      {"compile_name_after_gui.bas", "#COMPILE GUI \"x.exe\"\n" + in_main(""),
       "compile_name_after_gui.bas:1:14: error: #COMPILE takes EXE, DLL, CONSOLE or GUI '\"x.exe\"'"},
      {"compile_alone.bas", "#COMPILE\n" + in_main(""),
       "compile_alone.bas:1:1: error: #COMPILE takes EXE, DLL, CONSOLE or GUI '#COMPILE'\n"},
      {"frobnicate.bas", "#FROBNICATE ON\n" + in_main(""),
       "frobnicate.bas:1:1: error: unknown metastatement '#FROBNICATE'"},
      {"frobnicate_body.bas", in_main("  #FROBNICATE ON\n"),
       "frobnicate_body.bas:3:3: error: unknown metastatement '#FROBNICATE'"},
      {"hash_alone.bas", in_main("  #\n"), "hash_alone.bas:3:3: error: unknown metastatement '#'"},
      {"dim_al.bas", "#DIM AL\n" + in_main("  n = undeclared + 1\n"), "dim_al.bas:1:1: error: #DIM takes ALL 'AL'"},
      {"dim_al_body.bas", in_main("  #DIM AL\n"), "dim_al_body.bas:3:3: error: #DIM takes ALL 'AL'"},
      {"debug_word.bas", "#DEBUG ERROR ON\n" + in_main(""),
       "debug_word.bas:1:1: error: #DEBUG takes HOOKS ON or HOOKS OFF 'ERROR ON'"},
      {"endif_word.bas", in_main("  #IF 1\n  #ENDIF DEBUG\n"),
       "endif_word.bas:4:10: error: #ENDIF takes nothing after it 'DEBUG'"},
      {"unknown_in_branch.bas", "#IF 1\n#BOGUS\n#ENDIF\n" + in_main(""),
       "unknown_in_branch.bas:2:1: error: unknown metastatement '#BOGUS'"},
      {"unknown_in_skipped.bas", "#IF 0\n#BOGUS\n#ENDIF\n" + in_main(""),
       "unknown_in_skipped.bas:2:1: error: unknown metastatement '#BOGUS'"},
      {"word_in_skipped_body.bas", in_main("  #IF 0\n  #COMPILE DL\n  #ENDIF\n"),
       "word_in_skipped_body.bas:4:3: error: #COMPILE takes EXE, DLL, CONSOLE or GUI 'DL'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  // The words of the table, in any letter case and spacing, a comment
  // after them, and the table's metastatements in a branch that is not
  // compiled.
  std::string known = dir + "/known_words.bas";
  write_file(known, "#compile   exe REM the program\n#DIM ALL\n#DEBUG HOOKS OFF\n#REGISTER NONE\n#IF 0\n#STACK 4096\n"
                    "#COMPILE DLL\n#ENDIF\n" +
                        in_main("  #IF 0\n  #TOOLS OFF\n  #ENDIF\n  n = 1\n"));
  auto r = run_korvex({"-c", known, "-o", known + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// Names whose value would be no answer (a constant 0 or "" whatever their
// arguments) are refused where a value is read, as are the FILESCAN
// statement, which stores its result nowhere, and SWITCH with an argument
// left without its pair; a variable of such a name is still a variable,
// and PRINTERCOUNT and PRINTER$ (no printer is known: 0 and "") stay.
TEST(BasicRefusals, NamesThatComputeNothing) {
  const char* kNone = "error: function not supported: no run time provides it";
  const refusal_case cases[] = {
      {"get_text.bas", in_main("  OPEN \"g.bin\" FOR BINARY AS #1\n  PRINT GET$(1, 3)\n"),
       std::string("get_text.bas:4:9: ") + kNone + " 'GET$'"},
      {"put_text.bas", in_main("  n = PUT$(1, \"ab\")\n"), std::string("put_text.bas:3:7: ") + kNone + " 'PUT$'"},
      {"delay.bas", in_main("  n = DELAY(3)\n"), std::string("delay.bas:3:7: ") + kNone + " 'DELAY'"},
      {"run.bas", in_main("  n = RUN(\"x.exe\")\n"), std::string("run.bas:3:7: ") + kNone + " 'RUN'"},
      {"sysinfo.bas", in_main("  n = SYSINFO(1)\n"), std::string("sysinfo.bas:3:7: ") + kNone + " 'SYSINFO'"},
      {"play.bas", in_main("  n = PLAY(1)\n"), std::string("play.bas:3:7: ") + kNone + " 'PLAY'"},
      {"filescan_value.bas", in_main("  n = FILESCAN(\"*.txt\")\n"),
       std::string("filescan_value.bas:3:7: ") + kNone + " 'FILESCAN'"},
      {"page.bas", in_main("  PRINT PAGE\n"), std::string("page.bas:3:9: ") + kNone + " 'PAGE'"},
      {"filescan_statement.bas", in_main("  FILESCAN \"*.txt\", n\n"),
       "filescan_statement.bas:3:3: error: FILESCAN is not supported: it stores its result nowhere"},
      {"switch_odd.bas", in_main("  n = SWITCH(0, 1, 5)\n"),
       "switch_odd.bas:3:7: error: SWITCH takes pairs of a condition and a value: the last argument has no partner "
       "'SWITCH'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  std::string kept = dir + "/names_kept.bas";
  write_file(kept, in_main("  LOCAL delay AS LONG\n  delay = 3\n  PRINT delay; PRINTERCOUNT; PRINTER$; SWITCH(0, 1, 1, 5)\n"));
  auto r = run_korvex({"-c", kept, "-o", kept + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// OPEN opens a file in a whole mode word, AS #n and, for RANDOM, LEN = n:
// a clause it would take and ignore (ACCESS READ and the file still
// written, LOCK, SHARED, ENCODING) and any other text is refused, naming
// it, before AS and after the number alike.
TEST(BasicRefusals, OpenClausesNotCarriedOut) {
  const refusal_case cases[] = {
      {"access.bas", in_main("  OPEN \"ro.txt\" FOR BINARY ACCESS READ AS #1\n"),
       "access.bas:3:3: error: OPEN takes no ACCESS clause 'ACCESS READ'"},
      {"lock.bas", in_main("  OPEN \"ro.txt\" FOR INPUT LOCK READ WRITE AS #1\n"),
       "lock.bas:3:3: error: OPEN takes no LOCK clause 'LOCK READ WRITE'"},
      {"shared.bas", in_main("  OPEN \"ro.txt\" FOR INPUT SHARED AS #1\n"),
       "shared.bas:3:3: error: OPEN takes no SHARED clause 'SHARED'"},
      {"encoding.bas", in_main("  OPEN \"u.txt\" FOR APPEND ENCODING UTF16 AS #1\n"),
       "encoding.bas:3:3: error: OPEN takes no ENCODING clause 'ENCODING UTF16'"},
      {"access_after.bas", in_main("  OPEN \"ro.txt\" FOR INPUT AS #1 ACCESS READ\n"),
       "access_after.bas:3:3: error: OPEN takes no ACCESS clause 'ACCESS READ'"},
      {"unknown_clause.bas", in_main("  OPEN \"ro.txt\" FOR INPUT QUICKLY AS #1\n"),
       "unknown_clause.bas:3:3: error: OPEN: unknown clause 'QUICKLY'"},
      {"mode_word.bas", in_main("  OPEN \"ro.txt\" FOR INPUTS AS #1\n"),
       "mode_word.bas:3:3: error: OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required 'INPUTS'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// A USING mask lays out one number field with "#", "0", ",", "." and "$";
// what it would not build is refused in a constant mask, naming the mask
// (a mask made at run time raises error 5): a "*" fill, a "+" sign, a "^"
// exponent, a second field for the one value, a field of more places than
// the layout builds (it made a field of 95 places 94 digits wide).
TEST(BasicRefusals, UsingMasksNotBuilt) {
  const refusal_case cases[] = {
      {"star.bas", in_main("  PRINT USING \"**##\"; 5\n"),
       "star.bas:3:3: error: USING mask: a * fill is not supported '**##'"},
      {"plus.bas", in_main("  PRINT USING$(\"+##\", 5)\n"),
       "plus.bas:3:3: error: USING mask: a + sign is not supported '+##'"},
      {"plus_after.bas", in_main("  PRINT USING$(\"Total ##+\", 5)\n"),
       "plus_after.bas:3:3: error: USING mask: a + sign is not supported 'Total ##+'"},
      {"exponent.bas", in_main("  PRINT USING \"##.##^^^^\"; 1.5\n"),
       "exponent.bas:3:3: error: USING mask: a ^ exponent is not supported '##.##^^^^'"},
      {"two_fields.bas", in_main("  OPEN \"u.txt\" FOR OUTPUT AS #1\n  PRINT #1, USING \"## of ##\"; 5\n"),
       "two_fields.bas:4:3: error: USING mask: a mask holds one number field, for its one value '## of ##'"},
      {"wide_field.bas", in_main("  PRINT USING$(\"" + std::string(95, '#') + "\", 5)\n"),
       "wide_field.bas:3:3: error: USING mask: a number field holds at most 94 digit places before its point and 127 "
       "characters in all '" + std::string(95, '#') + "'"},
      {"wide_fraction.bas", in_main("  PRINT USING \"#." + std::string(125, '#') + "\"; 1.5\n"),
       "wide_fraction.bas:3:3: error: USING mask: a number field holds at most 94 digit places before its point and "
       "127 characters in all '#." + std::string(125, '#') + "'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// The ARRAY statements take CUR arrays as their amounts; of a VARIANT
// array they only move elements (REVERSE, SWAP): the members that compare,
// store or drop elements refuse it, naming the array, and ARRAY COPY
// between CUR amounts and another number kind is refused.
TEST(BasicRefusals, ArrayElementKinds) {
  const refusal_case cases[] = {
      {"variant_scan.bas", in_main("  DIM v(3) AS VARIANT\n  ARRAY SCAN v(), 1, n\n"),
       "variant_scan.bas:4:3: error: ARRAY SCAN of a VARIANT array is not supported 'v'"},
      {"variant_insert.bas", in_main("  DIM v(3) AS VARIANT\n  ARRAY INSERT v(), 1, 2\n"),
       "variant_insert.bas:4:3: error: ARRAY INSERT of a VARIANT array is not supported 'v'"},
      {"variant_sort.bas", in_main("  DIM v(3) AS VARIANT\n  ARRAY SORT v()\n"),
       "variant_sort.bas:4:3: error: ARRAY SORT of a VARIANT array is not supported 'v'"},
      {"cur_copy.bas", in_main("  DIM c(3) AS CUR, l(3) AS LONG\n  ARRAY COPY c(), l()\n"),
       "cur_copy.bas:4:3: error: ARRAY COPY: both arrays must hold CUR amounts, or neither 'l'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// What may stand outside the routines still compiles: declarations,
// records, equates, macros, metastatements, and statements in a branch of
// #IF that is not compiled.
TEST(BasicRefusals, DeclarationsOutsideRoutinesCompile) {
  const std::string source =
      "#COMPILE EXE\n%MAX = 10\n$NAME = \"x\"\nCONST LIMIT = 4\nGLOBAL total AS LONG = 2 : GLOBAL other AS LONG\n"
      "TYPE Pt\n  x AS LONG\nEND TYPE\nENUM Color\n  Red\nEND ENUM\nTYPEDEF Count AS LONG\n"
      "DECLARE FUNCTION GetTickCount LIB \"kernel32.dll\" ALIAS \"GetTickCount\" () AS DWORD\n"
      "MACRO Twice(n)\n  PRINT n * 2\nEND MACRO\nDEFINT A-Z\n#IF 0\n  PRINT \"skipped\"\n#ENDIF\n" +
      in_main("  Twice(%MAX)\n");
  std::string dir = scratch_dir();
  std::string path = dir + "/declarations.bas";
  write_file(path, source);
  auto r = run_korvex({"-c", path, "-o", path + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// Statements that no run time carries out are refused at their line,
// named, instead of compiling into nothing: graphics, CHAIN, inline
// assembly in a routine, an array base other than 0. A SUB of the program
// named like one of the words is still called.
TEST(BasicRefusals, StatementsThatWouldDoNothing) {
  const refusal_case cases[] = {
      {"circle.bas", in_main("  CIRCLE (10, 10), 5\n"),
       "circle.bas:3:3: error: CIRCLE is not supported: there is no window to draw in"},
      {"line.bas", in_main("  n = 1 : line (0, 0)-(9, 9)\n"),
       "line.bas:3:3: error: LINE is not supported: there is no window to draw in"},
      {"paint.bas", in_main("  PAINT (1, 1), 2\n"), "paint.bas:3:3: error: PAINT is not supported"},
      {"point.bas", in_main("  Point 3, 4\n"), "point.bas:3:3: error: POINT is not supported"},
      {"screen.bas", in_main("  SCREEN 12\n"), "screen.bas:3:3: error: SCREEN is not supported"},
      {"chain.bas", in_main("  CHAIN \"next.exe\"\n"),
       "chain.bas:3:3: error: CHAIN is not supported: a program cannot hand over to another"},
      {"asm_line.bas", in_main("  ASM mov eax, 1\n"),
       "asm_line.bas:3:3: error: ASM is not supported: there is no inline assembly in BASIC"},
      {"asm_block.bas", in_main("#ASM\n  mov rax, 1\n#ENDASM\n"),
       "asm_block.bas:3:1: error: #ASM block inside a routine is not supported"},
      {"ccode_block.bas", in_main("  #CCODE\n  int x;\n  #CEND\n"),
       "ccode_block.bas:3:3: error: #CCODE block inside a routine is not supported"},
      {"option_base.bas", "FUNCTION PBMAIN() AS LONG\n  OPTION BASE 1\nEND FUNCTION\n",
       "option_base.bas:2:3: error: OPTION BASE other than 0 is not supported: OPTION BASE 1"},
      // Forms of a statement that would do nothing.
      {"insert_two.bas", in_main("  DIM a(3) AS LONG\n  ARRAY INSERT a(1) 2, 3\n"),
       "insert_two.bas:4:3: error: ARRAY INSERT requires a(i) [FOR count], value or a() i, value 'a'"},
      {"insert_none.bas", in_main("  DIM a(3) AS LONG\n  ARRAY INSERT a(), 5\n"),
       "insert_none.bas:4:3: error: ARRAY INSERT requires a(i) [FOR count], value or a() i, value 'a'"},
      {"delete_both.bas", in_main("  DIM a(3) AS LONG\n  ARRAY DELETE a(1) 2\n"),
       "delete_both.bas:4:3: error: ARRAY DELETE requires a(i) [FOR count] or a() i 'a'"},
      {"delete_none.bas", in_main("  DIM a(3) AS LONG\n  ARRAY DELETE a()\n"),
       "delete_none.bas:4:3: error: ARRAY DELETE requires a(i) [FOR count] or a() i 'a'"},
      {"insert_no_array.bas", in_main("  ARRAY INSERT w(1), 2\n"),
       "insert_no_array.bas:3:3: error: ARRAY INSERT requires an array: a(i) [FOR count], value or a() i, value 'w'"},
      {"delete_unparenthesised.bas", in_main("  DIM a(3) AS LONG\n  ARRAY DELETE a\n"),
       "delete_unparenthesised.bas:4:3: error: ARRAY DELETE requires an array: a(i) [FOR count] or a() i 'a'"},
      {"memory_copy.bas", in_main("  MEMORY COPY n, n\n"),
       "memory_copy.bas:3:3: error: MEMORY COPY requires source TO target, count or source, target, count"},
      {"shell_number.bas", in_main("  SHELL 5\n"), "shell_number.bas:3:3: error: SHELL: the command must be a text"},
      {"sizeof_sum.bas", in_main("  n = SIZEOF(n + 1)\n"),
       "sizeof_sum.bas:3:14: error: SIZEOF takes a type, a variable, a field or an element 'n + 1'"},
      // An array declared from a negative lower bound keeps its bounds.
      {"negative_redim.bas", in_main("  DIM a(-2 TO 2) AS LONG\n  REDIM a(5)\n"),
       "negative_redim.bas:4:3: error: an array with a lower bound below 0 keeps its constant bounds 'a'"},
      {"negative_dynamic.bas", in_main("  DIM a() AS LONG\n  REDIM a(-2 TO 2)\n"),
       "negative_dynamic.bas:4:3: error: negative array lower bounds are not supported"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  std::string argument = dir + "/negative_argument.bas";
  write_file(argument, "SUB Show(a() AS LONG)\nEND SUB\n" + in_main("  DIM a(-2 TO 2) AS LONG\n  Show a()\n"));
  auto refused = run_korvex({"-c", argument, "-o", argument + ".obj"});
  EXPECT_NE(refused.err.find("negative_argument.bas:6:8:"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("an array declared with a negative lower bound cannot be an array argument"),
            std::string::npos)
      << refused.err;
  std::string own = dir + "/own_circle.bas";
  write_file(own, "SUB Circle(BYVAL r AS LONG)\n  PRINT r\nEND SUB\nFUNCTION PBMAIN() AS LONG\n  OPTION BASE 0\n"
                  "  Circle 5\nEND FUNCTION\n");
  auto r = run_korvex({"-c", own, "-o", own + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// A macro, FUNCTION, TYPE or UNION named like a word the language reads
// first where the definition would be used is refused at its own line,
// naming it: its uses would run the statement, the operator or the type
// word in silence, or be refused with another form's message.
TEST(BasicRefusals, DefinitionsNamedLikeTheLanguagesWords) {
  auto macro = [](const std::string& name) {
    return "MACRO " + name + "(t)\n  STDOUT t\nEND MACRO\n" + in_main("  " + name + "(\"x\")\n");
  };
  auto function = [](const std::string& name) {
    return "FUNCTION " + name + "(BYVAL x AS LONG) AS LONG\n  FUNCTION = x + 1\nEND FUNCTION\n" +
           in_main("  PRINT " + name + "(5)\n");
  };
  std::vector<refusal_case> cases;
  // Statements the macro's uses would run, or refuse with their own
  // message, and a declaration word that would end the routine.
  const struct {
    const char* file;
    const char* name;
  } macros[] = {{"macro_print.bas", "Print"}, {"macro_sleep.bas", "Sleep"}, {"macro_say.bas", "Say"},
                {"macro_kill.bas", "Kill"},   {"macro_open.bas", "Open"},   {"macro_beep.bas", "Beep"},
                {"macro_input.bas", "INPUT"}, {"macro_sub.bas", "Sub"}};
  for (const auto& m : macros)
    cases.push_back({m.file, macro(m.name),
                     std::string(m.file) + ":1:1: error: a statement or declaration keyword cannot name a macro '" +
                         m.name + "'"});
  const refusal_case others[] = {
      {"fn_not.bas", function("Not"), "fn_not.bas:1:1: error: an operator cannot name a FUNCTION 'Not'"},
      {"fn_and.bas", function("AND"), "fn_and.bas:1:1: error: an operator cannot name a FUNCTION 'AND'"},
      {"fn_mod.bas", function("Mod"), "fn_mod.bas:1:1: error: an operator cannot name a FUNCTION 'Mod'"},
      {"fn_sizeof.bas", function("SIZEOF"),
       "fn_sizeof.bas:1:1: error: a builtin that expressions read before the program's routines cannot name a "
       "FUNCTION 'SIZEOF'"},
      {"fn_varptr.bas", function("Varptr"),
       "fn_varptr.bas:1:1: error: a builtin that expressions read before the program's routines cannot name a "
       "FUNCTION 'Varptr'"},
      {"fn_true.bas", "FUNCTION TRUE() AS LONG\n  FUNCTION = 7\nEND FUNCTION\n" + in_main("  PRINT TRUE\n"),
       "fn_true.bas:1:1: error: a builtin that expressions read before the program's routines cannot name a "
       "FUNCTION 'TRUE'"},
      {"type_long.bas", "%N = 1\nTYPE Long\n  a AS QUAD\n  b AS QUAD\nEND TYPE\n" + in_main("  PRINT SIZEOF(Long)\n"),
       "type_long.bas:2:1: error: a type word cannot name a TYPE 'Long'"},
      {"union_quad.bas", "UNION quad\n  a AS LONG\n  d AS DOUBLE\nEND UNION\n" + in_main(""),
       "union_quad.bas:1:1: error: a type word cannot name a UNION 'quad'"},
      {"typedef_dword.bas", "TYPEDEF Dword AS QUAD\n" + in_main("  LOCAL d AS Dword\n"),
       "typedef_dword.bas:1:1: error: a type word cannot name a TYPEDEF 'Dword'"},
      // OPTION BASE outside the routines holds for none of them.
      {"option_base_outside.bas", "OPTION BASE 1\n" + in_main("  DIM a(3) AS LONG\n"),
       "option_base_outside.bas:1:1: error: OPTION BASE other than 0 is not supported: OPTION BASE 1"},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) {
    expect_refused(dir, c.file, c.source, c.diagnostic);
    // The definition's line is the only message: no use is refused again.
    auto r = run_korvex({"-c", dir + "/" + c.file, "-o", dir + "/" + c.file + ".obj"});
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A macro that calls itself twice in its body reaches the nesting limit
// once: the one message ends the expansion, and the routine with it.
TEST(BasicRefusals, ASelfCallingMacroIsReportedOnce) {
  std::string dir = scratch_dir();
  std::string path = dir + "/twice.bas";
  write_file(path,
             "MACRO Twice(n)\n  PRINT n\n  Twice(n)\n  Twice(n)\nEND MACRO\n" + in_main("  Twice(1)\n  Twice(2)\n"));
  auto r = run_korvex({"-c", path, "-o", path + ".obj"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.err, path + ":8:3: error: macro expansion too deep\n");
}

// Forms that compiled into nothing, or into a call of nothing, are refused
// at their line, naming the form: one-line macros, the words of classes,
// a SUB's FUNCTION =, statements no run time carries out, statements
// short of an operand.
TEST(BasicRefusals, FormsThatDidNothingAreRefused) {
  const refusal_case cases[] = {
      // A one-line macro would take every line up to the next END MACRO.
      {"macro_line.bas", "MACRO Twice(x) = ((x) * 2)\nMACRO Hello\n  PRINT 1\nEND MACRO\n" + in_main("  Hello()\n"),
       "macro_line.bas:1:1: error: one-line MACRO is not supported: write its text on the lines before END MACRO "
       "'Twice'"},
      {"macro_equate.bas", "MACRO PI = 3\n" + in_main(""),
       "macro_equate.bas:1:1: error: one-line MACRO is not supported: write its text on the lines before END MACRO "
       "'PI'"},
      // Classes and interfaces, inside a routine and outside.
      {"class_in_sub.bas", "SUB Show()\n  CLASS Counter\nEND SUB\n" + in_main(""),
       "class_in_sub.bas:2:3: error: CLASS is not supported: there are no classes or objects in this BASIC"},
      {"method.bas", in_main("  METHOD Add(BYVAL n AS LONG)\n"),
       "method.bas:3:3: error: METHOD is not supported: there are no classes or objects in this BASIC"},
      {"end_interface.bas", in_main("  END INTERFACE\n"),
       "end_interface.bas:3:3: error: END INTERFACE is not supported: there are no classes or objects in this BASIC"},
      {"class_block.bas", "CLASS Counter\n  INSTANCE n AS LONG\n  METHOD Bump\n    n = n + 1\n  END METHOD\nEND CLASS\n" +
                              in_main(""),
       "class_block.bas:1:1: error: CLASS is not supported: there are no classes or objects in this BASIC"},
      {"function_in_sub.bas", "SUB Tally()\n  FUNCTION = 3\nEND SUB\n" + in_main(""),
       "function_in_sub.bas:2:3: error: FUNCTION = inside a SUB: a SUB returns no value 'Tally'"},
      // What no run time carries out, or nothing can reach.
      {"mouseptr.bas", in_main("  MOUSEPTR 11\n"),
       "mouseptr.bas:3:3: error: MOUSEPTR is not supported: no run time shows a mouse pointer"},
      {"asmdata.bas", in_main("  ASMDATA Table\n    db 1, 2\n  END ASMDATA\n"),
       "asmdata.bas:3:3: error: ASMDATA is not supported: nothing in the program can reach its bytes 'Table'"},
      {"codeptr.bas", in_main("  n = CODEPTR(Nowhere)\n"),
       "codeptr.bas:3:7: error: CODEPTR takes the name of a SUB or FUNCTION of the program 'Nowhere'"},
      {"field.bas", in_main("  OPEN \"r.dat\" FOR RANDOM AS #1\n  FIELD #1, 4 AS s\n"),
       "field.bas:4:3: error: FIELD is not supported: declare the record as a TYPE and GET or PUT it whole"},
      // Short of an operand.
      {"copy_count.bas", in_main("  MEMORY COPY n TO d\n"),
       "copy_count.bas:3:3: error: MEMORY COPY requires source TO target, count or source, target, count"},
      {"fill_two.bas", in_main("  MEMORY FILL n, 8\n"),
       "fill_two.bas:3:3: error: MEMORY FILL requires address, count, value 'n, 8'"},
      {"swap_two.bas", in_main("  MEMORY SWAP n, d\n"),
       "swap_two.bas:3:3: error: MEMORY SWAP requires first, second, count 'n, d'"},
      {"poke_text.bas", in_main("  POKE$ n\n"), "poke_text.bas:3:3: error: POKE$ takes an address and a text 'n'"},
      {"scan_short.bas", in_main("  DIM a(3) AS LONG\n  ARRAY SCAN a(), = 3, TO n\n"),
       "scan_short.bas:4:3: error: ARRAY SCAN requires a([first]) [FOR count], value, variable 'a'"},
      {"shift_short.bas", in_main("  DIM a(3) AS LONG\n  ARRAY SHIFT a(), 1\n"),
       "shift_short.bas:4:3: error: ARRAY SHIFT requires a([first]) [FOR count], places, fill 'a'"},
      {"swap_short.bas", in_main("  DIM a(3) AS LONG\n  ARRAY SWAP a() 1\n"),
       "swap_short.bas:4:3: error: ARRAY SWAP requires a(), i, j 'a'"},
      {"assign_short.bas", in_main("  DIM a(3) AS LONG\n  ARRAY ASSIGN a()\n"),
       "assign_short.bas:4:3: error: ARRAY ASSIGN requires a([first]) [FOR count], b([first]) [FOR count] 'a'"},
      {"copy_to.bas", in_main("  DIM a(3) AS LONG, b(3) AS LONG\n  ARRAY COPY a() TO b()\n"),
       "copy_to.bas:4:3: error: ARRAY COPY requires an array: a([first]) [FOR count], b([first]) [FOR count] 'TO b'"},
      {"reverse_scalar.bas", in_main("  ARRAY REVERSE n()\n"),
       "reverse_scalar.bas:3:3: error: ARRAY REVERSE requires an array: a([first]) [FOR count] 'n'"},
      {"redim_bare.bas", in_main("  REDIM a\n"), "redim_bare.bas:3:3: error: REDIM requires name(bounds) 'a'"},
      {"filecopy_one.bas", in_main("  FILECOPY \"a.txt\"\n"),
       "filecopy_one.bas:3:3: error: FILECOPY requires source, target '\"a.txt\"'"},
      {"using_bare.bas", in_main("  PRINT USING \"##.#\"\n"),
       "using_bare.bas:3:3: error: PRINT USING requires format; value '\"##.#\"'"},
      {"comm_send.bas", in_main("  COMM SEND n\n"), "comm_send.bas:3:3: error: COMM SEND requires handle, text 'n'"},
      {"comm_word.bas", in_main("  COMM RESET n\n"),
       "comm_word.bas:3:3: error: COMM takes OPEN, CLOSE, SET, SEND or RECV 'COMM RESET n'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  // The one-line macro is refused alone: the MACRO block after it is still
  // a macro of its own, and the compile stops before using either.
  auto r = run_korvex({"-c", dir + "/macro_line.bas", "-o", dir + "/macro_line.obj"});
  size_t errors = 0;
  for (size_t at = r.err.find("error:"); at != std::string::npos; at = r.err.find("error:", at + 1)) ++errors;
  EXPECT_EQ(errors, 1u) << r.err;
  // A block of a class outside the routines is refused once, at its line.
  r = run_korvex({"-c", dir + "/class_block.bas", "-o", dir + "/class_block.obj"});
  EXPECT_EQ(r.err.find("class_block.bas:2:"), std::string::npos) << r.err;
  // A SUB named like a class word is still called, and an ASMDATA block in
  // a branch of #IF that is not compiled is no block of the program.
  std::string own = dir + "/own_event.bas";
  write_file(own, "SUB Event(BYVAL n AS LONG)\n  PRINT n\nEND SUB\n" +
                      in_main("  Event 3\n  #IF 0\n  ASMDATA t\n    db 1\n  END ASMDATA\n  #ENDIF\n"));
  r = run_korvex({"-c", own, "-o", own + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// Messages say what the program wrote and what is not supported, in the
// words of the language (every refusal of this file is checked for the
// compiler's internal words): the messages that named a mode or version of
// the compiler, or its prefix for the language, and those that did not name
// what they concern.
TEST(BasicRefusals, MessagesSpeakTheProgramsLanguage) {
  const std::string record_types =
      "TYPE Entry\n  id AS LONG\n  label AS STRING * 8\nEND TYPE\nTYPE Note\n  text AS STRING\nEND TYPE\n";
  const refusal_case cases[] = {
      // The messages this list was made for.
      {"record_fixed.bas", record_types + in_main("  LOCAL e AS Entry\n  OPEN \"r.dat\" FOR BINARY AS #1\n  PUT #1, 1, e\n"),
       "record_fixed.bas:12:3: error: PUT #: a record is written whole only when its fields lie in it; a STRING * 8 "
       "field keeps its text elsewhere (a STRINGZ * n field holds its text in the record) 'label'"},
      {"record_text.bas", record_types + in_main("  LOCAL t AS Note\n  OPEN \"r.dat\" FOR BINARY AS #1\n  GET #1, t\n"),
       "record_text.bas:12:3: error: GET #: a record is read whole only when its fields lie in it; a STRING field "
       "keeps its text elsewhere (a STRINGZ * n field holds its text in the record) 'text'"},
      {"freefile.bas", in_main("  n = FREEFILE\n  OPEN \"x.txt\" FOR OUTPUT AS #n\n"),
       "freefile.bas:4:3: error: OPEN: file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's "
       "value included, cannot stand for one '#n'"},
      {"join_number.bas", in_main("  LOCAL s AS STRING\n  s = \"a\" & 5\n"),
       "join_number.bas:4:13: error: & joins texts: make a number a text with STR$ first '5'"},
      {"append_number.bas", in_main("  LOCAL s AS STRING\n  s = s & n\n"),
       "append_number.bas:4:11: error: & joins texts: make a number a text with STR$ first 'n'"},
      {"plus_number.bas", in_main("  LOCAL s AS STRING\n  s = \"a\" + n\n"),
       "plus_number.bas:4:13: error: + of a text joins texts: make a number a text with STR$ first 'n'"},
      {"equate.bas", in_main("  n = %NOSUCH + 1\n"), "equate.bas:3:7: error: undefined or non-constant equate '%NOSUCH'"},
      {"if_divide.bas", in_main("  #IF 5 \\ 0\n  #ENDIF\n"), "if_divide.bas:3:3: error: #IF condition divides by zero '5 \\ 0'"},
      // Messages that named the compiler's internals before.
      {"no_routine.bas", "%A = 1\n", "no_routine.bas:1:1: error: BASIC program contains no FUNCTION or SUB"},
      // A word that names no statement is unknown; one of the language that
      // this compiler builds no statement of is unsupported.
      {"statement.bas", in_main("  FROB 1\n"), "statement.bas:3:3: error: unknown BASIC statement 'FROB'"},
      {"misspelt.bas", in_main("  PRNT n\n"), "misspelt.bas:3:3: error: unknown BASIC statement 'PRNT'"},
      {"cls.bas", in_main("  CLS\n"), "cls.bas:3:3: error: unsupported BASIC statement 'CLS'"},
      // A routine closed by the other routine's END: said at that END.
      {"end_function.bas", "SUB Hello()\n  PRINT 1\nEND FUNCTION\n" + in_main(""),
       "end_function.bas:3:1: error: END FUNCTION closes a SUB, which ends with END SUB 'Hello'"},
      {"if_then.bas", in_main("  IF n > 1\n  END IF\n"), "if_then.bas:3:3: error: IF requires THEN"},
      {"step.bas", in_main("  FOR n = 1 TO 5 STEP d\n  NEXT\n"),
       "step.bas:3:3: error: FOR STEP must be a constant: a STEP known only at run time is not supported"},
      {"repeat.bas", in_main("  LOCAL s AS STRING\n  PRINT REPEAT$(2, s)\n"),
       "repeat.bas:4:3: error: REPEAT$ of a text known only at run time is not supported: the text must be a constant"},
      {"number_needed.bas", in_main("  LOCAL s AS STRING\n  n = s - s\n"),
       "number_needed.bas:4:7: error: expression must be a number here, not a text 's'"},
      {"text_needed.bas", in_main("  POKE$ n, 65\n"),
       "text_needed.bas:3:12: error: expression must be a text here (STR$ makes a number a text) '65'"},
      {"double_text.bas", in_main("  d = \"x\"\n"), "double_text.bas:3:3: error: cannot assign a string to a numeric variable"},
      {"trailing.bas", in_main("  n = 1 2\n"), "trailing.bas:3:9: error: unexpected text after the expression '2'"},
      {"unexpected.bas", in_main("  n = 1 +\n"), "unexpected.bas:3:9: error: a value is missing at the end of the expression '+'"},
      {"paren.bas", in_main("  n = (1 + 2\n"), "paren.bas:3:3: error: expected ')' in the expression"},
      {"unknown_var.bas", in_main("  n = nobody + 1\n"), "unknown_var.bas:3:7: error: unknown variable 'nobody'"},
      {"case_after_else.bas", in_main("  SELECT CASE n\n    CASE ELSE\n    CASE 1\n  END SELECT\n"),
       "case_after_else.bas:5:5: error: CASE after the CASE ELSE at line 4: CASE ELSE is the last part of a SELECT CASE "
       "'CASE 1'"},
      {"else_twice.bas", in_main("  SELECT CASE n\n    CASE ELSE\n    CASE ELSE\n  END SELECT\n"),
       "else_twice.bas:5:5: error: CASE ELSE after the CASE ELSE at line 4: CASE ELSE is the last part of a SELECT CASE "
       "'CASE ELSE'"},
      {"byval_argument.bas", in_main("  n = LEN(BYVAL n)\n"),
       "byval_argument.bas:3:11: error: BYVAL and BYREF are written in the routine's header, not before an argument "
       "'BYVAL'"},
      {"arguments.bas", in_main("  n = LEN(\"a\",\n"), "arguments.bas:3:3: error: argument list without its closing ')'"},
      {"varptr.bas", in_main("  DIM a(3) AS LONG\n  n = VARPTR(a(n))\n"),
       "varptr.bas:4:3: error: VARPTR of an array element needs a constant subscript"},
      {"param_type.bas", "SUB Show(a)\nEND SUB\n" + in_main(""), "param_type.bas:1:1: error: parameter requires AS and its type"},
      {"sub_name.bas", "SUB (BYVAL a AS LONG)\nEND SUB\n" + in_main(""),
       "sub_name.bas:1:1: error: SUB or FUNCTION name is missing"},
      {"sub_open.bas", "SUB Show()\n  PRINT 1\n" + in_main(""),
       "sub_open.bas:3:1: error: a FUNCTION begins inside the SUB, which ends with END SUB before it 'Show'"},
      {"sub_unclosed.bas", in_main("") + "SUB Show()\n  PRINT 1\n", "sub_unclosed.bas:4:1: error: SUB without END SUB"},
      {"dollar_if.bas", in_main("  $IF 1\n"),
       "dollar_if.bas:3:3: error: metastatements are written with # (#IF, #ELSE, #ENDIF, #DIM), not $ '$IF'"},
      {"open_for.bas", in_main("  FOR n = 1 TO 2\n"), "open_for.bas:3:3: error: FOR without NEXT"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// The texts written in the BASIC front end's sources, its messages among
// them, name no mode or version of the compiler: a message that would say
// "supported by native ... V7" to a program's author fails here before any
// program meets it.
TEST(BasicRefusals, FrontEndTextsNameNoModeOrVersion) {
  const std::regex mode_or_version(R"(native|\bV[0-9]+\b|bootstrap)");
  const std::filesystem::path dir = std::filesystem::path(KORVEX_SOURCE_DIR) / "frontend/basic";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    ++files;
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      // The string literals of the line, quotes escaped inside them kept.
      for (size_t open = line.find('"'); open != std::string::npos;) {
        size_t close = open + 1;
        while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
        if (close >= line.size()) break;
        std::string text = line.substr(open + 1, close - open - 1);
        EXPECT_FALSE(std::regex_search(text, mode_or_version))
            << entry.path().filename().string() << ":" << number << ": \"" << text << "\"";
        open = line.find('"', close + 1);
      }
    }
  }
  EXPECT_GT(files, 20u);
}

// A record, a WITH block or a TYPE SET that names no place of the program
// is refused at its line with the name it concerns, never compiled into a
// store that goes nowhere or a read of 0.
TEST(BasicRefusals, RecordsAndWithBlocks) {
  const std::string types = "TYPE Pt\n  x AS LONG\n  y AS LONG\nEND TYPE\nTYPE Named\n  s AS STRING\nEND TYPE\n";
  auto record_main = [&](const std::string& body) {
    return types + "FUNCTION PBMAIN() AS LONG\n  LOCAL pt AS Pt, n AS LONG, nm AS Named\n" + body + "END FUNCTION\n";
  };
  const refusal_case cases[] = {
      {"undeclared_store.bas", record_main("  ptt.x = 5\n"),
       "undeclared_store.bas:10:3: error: record variable is not declared 'ptt'"},
      {"undeclared_read.bas", record_main("  n = 1 + ptt.y\n"),
       "undeclared_read.bas:10:11: error: record variable is not declared 'ptt'"},
      {"number_field.bas", record_main("  n.x = 5\n"),
       "number_field.bas:10:3: error: not a record variable: it has no fields 'n'"},
      {"dot_outside.bas", record_main("  .x = 5\n"),
       "dot_outside.bas:10:3: error: field of no record: it stands outside a WITH block '.x'"},
      {"with_number.bas", record_main("  WITH n\n  END WITH\n"),
       "with_number.bas:10:3: error: WITH requires a record variable 'n'"},
      {"with_field.bas", record_main("  WITH pt\n    PRINT .z\n  END WITH\n"),
       "with_field.bas:11:5: error: no field of that name in the WITH records '.z'"},
      {"with_open.bas", record_main("  WITH pt\n    .x = 1\n"), "with_open.bas:10:3: error: WITH without END WITH"},
      {"end_with.bas", record_main("  END WITH\n"), "end_with.bas:10:3: error: END WITH without WITH"},
      {"type_set_number.bas", record_main("  TYPE SET pt = n\n"),
       "type_set_number.bas:10:3: error: TYPE SET requires a record as source 'n'"},
      {"type_set_texts.bas", record_main("  TYPE SET pt = nm\n"),
       "type_set_texts.bas:10:3: error: TYPE SET between records of two TYPEs that hold texts or other values kept "
       "elsewhere is not supported 'nm'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// PEEK and POKE read and write the kinds of their codes, BYTE to CUR and
// the 8-byte handle a STRING holds: another type word is refused where it
// is written, naming the statement and the type, never read as an unknown
// variable or a product (PEEK(STRING * 4, p) was PEEK(44, p), 0). POKE
// STRING writes a handle, a number: a text there is refused naming both.
// PUT # refuses a VARIANT as GET # does, and an array parameter of an
// element type no array has names the type.
TEST(BasicRefusals, KindsTheMemoryAndFileStatementsDoNotTake) {
  const std::string types = "TYPE Pt\n  x AS LONG\nEND TYPE\n";
  const std::string peek = "PEEK reads the kinds BYTE to CUR and STRING (PEEK$ reads text), not ";
  const std::string poke = "POKE writes the kinds BYTE to CUR and STRING (POKE$ writes text), not ";
  const refusal_case cases[] = {
      {"peek_variant.bas", in_main("  LOCAL v AS VARIANT\n  n = PEEK(VARIANT, VARPTR(v))\n"),
       "peek_variant.bas:4:12: error: " + peek + "'VARIANT'"},
      {"peek_fixed.bas", in_main("  LOCAL s AS STRING * 4\n  PRINT PEEK(STRING * 4, VARPTR(s))\n"),
       "peek_fixed.bas:4:14: error: " + peek + "'STRING * 4'"},
      {"peek_wstring.bas", in_main("  n = PEEK(WSTRING, n)\n"), "peek_wstring.bas:3:12: error: " + peek + "'WSTRING'"},
      {"peek_record.bas", types + in_main("  LOCAL p AS Pt\n  n = PEEK(Pt, VARPTR(p))\n"),
       "peek_record.bas:7:12: error: " + peek + "'Pt'"},
      {"peek_pointer.bas", in_main("  n = PEEK(LONG PTR, VARPTR(n))\n"),
       "peek_pointer.bas:3:12: error: " + peek + "'LONG PTR'"},
      {"poke_function_stringz.bas", in_main("  LOCAL z AS STRINGZ * 8\n  n = POKE(STRINGZ * 8, VARPTR(z), 1)\n"),
       "poke_function_stringz.bas:4:12: error: " + poke + "'STRINGZ * 8'"},
      {"poke_variant.bas", in_main("  LOCAL v AS VARIANT\n  POKE VARIANT, VARPTR(v), 1\n"),
       "poke_variant.bas:4:8: error: " + poke + "'VARIANT'"},
      {"poke_fixed_parenthesised.bas", in_main("  LOCAL s AS STRING * 4\n  POKE(STRING * 4, VARPTR(s), 1)\n"),
       "poke_fixed_parenthesised.bas:4:8: error: " + poke + "'STRING * 4'"},
      {"poke_string_text.bas", in_main("  LOCAL s AS STRING\n  POKE STRING, VARPTR(s), \"ab\"\n"),
       "poke_string_text.bas:4:27: error: POKE STRING writes a number (POKE$ writes a text), not a text '\"ab\"'"},
      {"poke_string_variable.bas", in_main("  LOCAL s AS STRING, t AS STRING\n  POKE STRING VARPTR(s), t\n"),
       "poke_string_variable.bas:4:26: error: POKE STRING writes a number (POKE$ writes a text), not a text 't'"},
      {"put_variant.bas", in_main("  LOCAL v AS VARIANT\n  OPEN \"p.dat\" FOR BINARY AS #1\n  PUT #1, 1, v\n"),
       "put_variant.bas:5:14: error: PUT # writes numbers, strings and records, not VARIANT 'v'"},
      {"put_variant_element.bas", in_main("  DIM v(2) AS VARIANT\n  OPEN \"p.dat\" FOR BINARY AS #1\n  PUT #1, , v(1)\n"),
       "put_variant_element.bas:5:13: error: PUT # writes numbers, strings and records, not VARIANT 'v(1)'"},
      {"array_parameter_stringz.bas", "SUB Fill(BYREF a() AS STRINGZ * 4)\nEND SUB\n" + in_main(""),
       "array_parameter_stringz.bas:1:1: error: arrays of STRINGZ * 4 are not supported 'a'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// A record holding a VARIANT owns it through a pointer: GET # and PUT #
// cannot move it whole, as they cannot a record holding a STRING. A wide
// text is no value a VARIANT field takes, as a VARIANT variable does not.
TEST(BasicRefusals, RecordsHoldingVariants) {
  const std::string types = "TYPE Holder\n  id AS LONG\n  v AS VARIANT\nEND TYPE\n";
  auto holder_main = [&](const std::string& body) {
    return types + "FUNCTION PBMAIN() AS LONG\n  LOCAL h AS Holder\n  OPEN \"h.dat\" FOR RANDOM AS #1 LEN = 16\n" +
           body + "END FUNCTION\n";
  };
  const refusal_case cases[] = {
      {"put_variant_record.bas", holder_main("  PUT #1, 1, h\n"), "put_variant_record.bas:8:3: error: PUT #: a record"},
      {"get_variant_record.bas", holder_main("  GET #1, 1, h\n"), "get_variant_record.bas:8:3: error: GET #: a record"},
      {"wide_into_variant_field.bas", holder_main("  LOCAL wz AS WSTRINGZ * 4\n  h.v = wz\n"),
       "wide_into_variant_field.bas:9:3: error: cannot assign this type to VARIANT field"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// What a value of the wrong kind would be read as: VARIANTVT of a value
// that is no VARIANT (its bytes read as a VARIANT's), SELECT CASE AS LONG
// of a text, a VARIANT on the right of - (kept refused).
TEST(BasicRefusals, ValuesThatAreNoVariantOrNoNumber) {
  const refusal_case cases[] = {
      {"variantvt_cur.bas", in_main("  LOCAL a AS CUR, b AS CUR\n  a = 1.5 : b = 2\n  PRINT VARIANTVT(a * b)\n"),
       "variantvt_cur.bas:5:9: error: VARIANTVT takes a VARIANT: its argument is no VARIANT 'VARIANTVT'"},
      {"variantvt_text.bas", in_main("  LOCAL s AS STRING\n  n = VARIANTVT(s)\n"),
       "variantvt_text.bas:4:7: error: VARIANTVT takes a VARIANT: its argument is no VARIANT 'VARIANTVT'"},
      {"select_as_long_text.bas", in_main("  LOCAL s AS STRING\n  SELECT CASE AS LONG s\n    CASE 1\n  END SELECT\n"),
       "select_as_long_text.bas:4:3: error: SELECT CASE AS LONG takes a number, not a text 's'"},
      {"variant_right_of_minus.bas", in_main("  LOCAL v AS VARIANT\n  v = 2\n  d = 5 - v\n"),
       "variant_right_of_minus.bas:5:11: error: non-commutative VARIANT arithmetic requires VARIANT on left 'v'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// MID$ assignment, LSET and RSET rewrite a text: a variable, element,
// field or GLOBAL of another kind is refused naming the statement, the
// kind and the place; an unknown name as before.
TEST(BasicRefusals, TextRewritesOfOtherKinds) {
  const std::string rec = "TYPE Rec\n  c AS CUR\nEND TYPE\nGLOBAL gv AS VARIANT\n";
  const refusal_case cases[] = {
      {"mid_number_element.bas", in_main("  DIM a(3) AS LONG\n  MID$(a(1), 1, 1) = \"x\"\n"),
       "mid_number_element.bas:4:8: error: MID$ assignment changes string variables, elements and fields, not LONG "
       "'a(1)'"},
      {"lset_number_element.bas", in_main("  DIM a(3) AS DOUBLE\n  LSET a(2) = \"x\"\n"),
       "lset_number_element.bas:4:8: error: LSET changes string variables, elements and fields, not DOUBLE 'a(2)'"},
      {"rset_number.bas", in_main("  RSET n = \"x\"\n"),
       "rset_number.bas:3:8: error: RSET changes string variables, elements and fields, not LONG 'n'"},
      {"lset_variant_global.bas", rec + in_main("  LSET gv = \"x\"\n"),
       "lset_variant_global.bas:7:8: error: LSET changes string variables, elements and fields, not VARIANT 'gv'"},
      {"rset_cur_field.bas", rec + in_main("  LOCAL r AS Rec\n  RSET r.c = \"x\"\n"),
       "rset_cur_field.bas:8:8: error: RSET changes string variables, elements and fields, not CUR 'r.c'"},
      {"mid_variant.bas", in_main("  LOCAL v AS VARIANT\n  v = \"abc\"\n  MID$(v, 2, 1) = \"x\"\n"),
       "mid_variant.bas:5:8: error: MID$ assignment changes string variables, elements and fields, not VARIANT 'v'"},
      {"lset_byref_byte.bas", "SUB S(BYREF b AS BYTE)\n  LSET b = \"x\"\nEND SUB\n" + in_main(""),
       "lset_byref_byte.bas:2:8: error: LSET changes string variables, elements and fields, not BYTE 'b'"},
      {"lset_unknown.bas", in_main("  LSET nosuch(1) = \"x\"\n"), "lset_unknown.bas:3:3: error: LSET: unknown variable"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// The pattern builtins match bytes: given a WSTRING, whose positions and
// lengths are UTF-16 units wherever it goes (a variable, a field, a
// FUNCTION's result joined to a text), they are refused naming the builtin.
TEST(BasicRefusals, PatternBuiltinsGivenAWstring) {
  const std::string kMessage = "error: a WSTRING is not supported here: the pattern matches bytes, not UTF-16 units";
  const refusal_case cases[] = {
      {"regexpr_wstring.bas", in_main("  LOCAL w AS WSTRING\n  n = REGEXPR(w, \"b\")\n"),
       "regexpr_wstring.bas:4:7: " + kMessage + " 'REGEXPR'"},
      {"match_field.bas", "TYPE R\n  w AS WSTRING\nEND TYPE\n" + in_main("  LOCAL r AS R\n  n = MATCH(r.w, \"a*\")\n"),
       "match_field.bas:7:7: " + kMessage + " 'MATCH'"},
      {"regrepl_result.bas",
       "FUNCTION W() AS WSTRING\nEND FUNCTION\n" + in_main("  PRINT REGREPL(W() & \"x\", \"x\", \"y\")\n"),
       "regrepl_result.bas:5:9: " + kMessage + " 'REGREPL'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// SPLIT fills an array of texts: an array of another kind (whose cells
// would read the texts' handles as numbers) and a variable that is no
// array are refused at the statement, naming the target and what it is.
// PARSE fills one field into each place, so a whole array is refused there.
TEST(BasicRefusals, TextArrayFillers) {
  auto with_targets = [](const std::string& body) {
    return "TYPE Rec\n  n AS LONG\nEND TYPE\nFUNCTION PBMAIN() AS LONG\n"
           "  DIM n() AS LONG, d() AS DOUBLE, v() AS VARIANT\n  LOCAL x AS LONG, t AS STRING, r AS Rec\n" +
           body + "END FUNCTION\n";
  };
  const std::string split = "error: SPLIT fills an array of texts (STRING, WSTRING or STRING * n): this is ";
  const std::string parse =
      "error: PARSE fills variables, array elements and record fields, one field each (SPLIT fills an array of texts)";
  const refusal_case cases[] = {
      {"split_long.bas", with_targets("  SPLIT \"1,2\", \",\" INTO n()\n"),
       "split_long.bas:7:3: " + split + "an array of LONG 'n'"},
      {"split_double.bas", with_targets("  SPLIT \"1,2\", USING \",\" INTO d\n"),
       "split_double.bas:7:3: " + split + "an array of DOUBLE 'd'"},
      {"split_variant.bas", with_targets("  SPLIT \"1,2\", \";\", v()\n"),
       "split_variant.bas:7:3: " + split + "an array of VARIANT 'v'"},
      {"split_number.bas", with_targets("  SPLIT \"1,2\", x\n"), "split_number.bas:7:3: " + split + "a LONG variable 'x'"},
      {"split_text.bas", with_targets("  SPLIT \"1,2\", \",\" INTO t()\n"),
       "split_text.bas:7:3: " + split + "a STRING variable 't'"},
      {"split_record.bas", with_targets("  SPLIT \"1,2\", \",\" INTO r\n"), "split_record.bas:7:3: " + split + "a record 'r'"},
      {"split_fixed.bas", with_targets("  DIM k(3) AS STRING\n  SPLIT \"1,2\", \",\" INTO k()\n"),
       "split_fixed.bas:8:3: error: SPLIT fills a dynamic array: an array declared with constant bounds keeps them 'k'"},
      {"parse_array.bas", with_targets("  PARSE \"1,2\", \",\", x, n()\n"),
       "parse_array.bas:7:3: " + parse + ": this is an array of LONG 'n'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// A statement that stores into a place it names takes a record field or an
// array element where its text makes sense for one; where it does not, or
// where the field or element cannot take what the statement stores, it is
// refused at its line naming the place, never made a variable of that
// spelling or dropped.
TEST(BasicRefusals, FieldsAndElementsAsStatementTargets) {
  auto with_record = [](const std::string& body) {
    return "TYPE Rec\n  n AS LONG\n  w AS WORD\n  s AS STRING\n  f AS SINGLE\n  z AS STRINGZ * 8\n"
           "  v AS VARIANT\nEND TYPE\nFUNCTION PBMAIN() AS LONG\n  LOCAL r AS Rec, n AS LONG\n  DIM a(3) AS LONG\n"
           "  OPEN \"t.dat\" FOR BINARY AS #1\n" +
           body + "END FUNCTION\n";
  };
  const refusal_case cases[] = {
      // A loop counts in a variable of its own.
      {"for_field.bas", with_record("  FOR r.n = 1 TO 3\n  NEXT\n"),
       "for_field.bas:13:3: error: FOR counts in a variable: a record field or an array element is not supported as its "
       "counter 'r.n'"},
      {"for_element.bas", with_record("  FOR a(1) = 1 TO 3\n  NEXT\n"),
       "for_element.bas:13:3: error: FOR counts in a variable: a record field or an array element is not supported as "
       "its counter 'a(1)'"},
      // SPLIT fills a whole array.
      {"split_field.bas", with_record("  SPLIT \"a,b\", r.s\n"),
       "split_field.bas:13:16: error: SPLIT fills a whole array: a record field is not supported as its target 'r.s'"},
      {"split_element.bas", with_record("  SPLIT \"a,b\", a(1)\n"),
       "split_element.bas:13:16: error: SPLIT fills a whole array: an array element is not supported as its target "
       "'a(1)'"},
      // A field of a kind the statement cannot fill.
      {"get_variant_field.bas", with_record("  GET #1, 1, r.v\n"),
       "get_variant_field.bas:13:14: error: GET # reads into number, string and record places, not VARIANT 'r.v'"},
      {"input_file_variant_field.bas", with_record("  INPUT #1, r.v\n"),
       "input_file_variant_field.bas:13:13: error: INPUT # reads into number and string places, not VARIANT 'r.v'"},
      {"line_input_file_number_field.bas", with_record("  LINE INPUT #1, r.n\n"),
       "line_input_file_number_field.bas:13:18: error: LINE INPUT # reads into string places, not LONG 'r.n'"},
      {"line_input_number_field.bas", with_record("  LINE INPUT r.w\n"),
       "line_input_number_field.bas:13:14: error: LINE INPUT reads into string places, not WORD 'r.w'"},
      {"input_variant_field.bas", with_record("  INPUT r.v\n"),
       "input_variant_field.bas:13:9: error: INPUT reads into number and string places, not VARIANT 'r.v'"},
      {"read_str_number_field.bas", with_record("  READ$ #1, 2, r.n\n"),
       "read_str_number_field.bas:13:16: error: READ$ # reads into STRING places, not LONG 'r.n'"},
      {"read_str_number_element.bas", with_record("  READ$ #1, 2, a(2)\n"),
       "read_str_number_element.bas:13:16: error: READ$ # reads into STRING places, not LONG 'a(2)'"},
      {"swap_kinds.bas", with_record("  SWAP r.n, r.w\n"),
       "swap_kinds.bas:13:3: error: SWAP: a record field is exchanged only with a place of its own kind 'r.n'"},
      {"mid_number_field.bas", with_record("  MID$(r.n, 1, 1) = \"x\"\n"),
       "mid_number_field.bas:13:8: error: MID$ assignment changes string variables, elements and fields, not LONG "
       "'r.n'"},
      {"put_variant_field.bas", with_record("  PUT #1, 1, r.v\n"),
       "put_variant_field.bas:13:14: error: PUT # writes numbers, strings and records, not VARIANT 'r.v'"},
      {"scan_text_field.bas", with_record("  ARRAY SCAN a(), 1, r.s\n"),
       "scan_text_field.bas:13:22: error: ARRAY SCAN gives the subscript found to integer places, not STRING 'r.s'"},
      {"bit_float_field.bas", with_record("  BIT SET r.f, 1\n"),
       "bit_float_field.bas:13:11: error: BIT changes the bits of integer places, not SINGLE 'r.f'"},
      {"catch_text_field.bas", with_record("  TRY\n    ERROR 5\n  CATCH r.s\n  END TRY\n"),
       "catch_text_field.bas:15:9: error: CATCH keeps the error number in integer places, not STRING 'r.s'"},
      {"priority_text_field.bas", with_record("  PROCESS GET PRIORITY TO r.s\n"),
       "priority_text_field.bas:13:27: error: PROCESS GET PRIORITY gives the priority to integer places, not STRING 'r.s'"},
      {"thread_text_field.bas", with_record("  THREAD CREATE Worker TO r.s\n"),
       "thread_text_field.bas:13:27: error: THREAD CREATE gives its result to integer places, not STRING 'r.s'"},
      {"typed_variant_number_field.bas", with_record("  VARIANT#(r.n) = 1\n"),
       "typed_variant_number_field.bas:13:3: error: VARIANT typed target must be a VARIANT variable, element or field "
       "'r.n'"},
      {"incr_text_field.bas", with_record("  INCR r.s\n"),
       "incr_text_field.bas:13:8: error: INCR changes number and VARIANT places, not STRING 'r.s'"},
      {"redim_field.bas", with_record("  REDIM r.s(3)\n"),
       "redim_field.bas:13:3: error: REDIM needs an array's name; a record field or an expression is none 'r.s'"},
      // A field that is not there, of a name that is no record.
      {"get_missing_field.bas", with_record("  GET #1, 1, r.nosuch\n"),
       "get_missing_field.bas:13:3: error: no field of that name in the record's TYPE 'nosuch'"},
      {"input_field_of_number.bas", with_record("  INPUT #1, n.x\n"),
       "input_field_of_number.bas:13:3: error: not a record variable: it has no fields 'n'"},
      {"swap_undeclared_record.bas", with_record("  SWAP q.x, n\n"),
       "swap_undeclared_record.bas:13:3: error: record variable is not declared 'q'"},
      // A '.' reads a field: no variable is declared under such a name.
      {"declare_dotted.bas", with_record("  LOCAL a.b AS LONG\n"),
       "declare_dotted.bas:13:9: error: not a name a variable can be declared under 'a.b'"},
      {"dim_dotted_array.bas", with_record("  DIM q.r(3) AS LONG\n"),
       "dim_dotted_array.bas:13:7: error: not a name a variable can be declared under 'q.r'"},
      // A text that names no place at all.
      {"get_expression.bas", with_record("  GET #1, 1, n + 1\n"),
       "get_expression.bas:13:3: error: not a variable's name: a statement stores into a variable, an array element or "
       "a record field 'n + 1'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// A call that the program cannot make is refused where the name is written,
// not left to the link: a name that is no builtin, routine or DECLARE, a
// builtin given a text for a number or a number for a text, a form with
// ANY, bounds of a value that is no array, and a record in parentheses for
// a BYREF record parameter.
TEST(BasicRefusals, CallsTheProgramCannotMake) {
  const refusal_case cases[] = {
      {"unknown_fn.bas", in_main("  n = NOSUCHFN(3)\n"), "unknown_fn.bas:3:7: error: unknown function 'NOSUCHFN'"},
      {"cvwrd.bas", in_main("  LOCAL s AS STRING\n  PRINT CVWRD(s)\n"), "cvwrd.bas:4:9: error: unknown function 'CVWRD'"},
      {"call_unknown.bas", in_main("  CALL Nowhere(1)\n"), "call_unknown.bas:3:8: error: unknown function 'Nowhere'"},
      {"abs_text.bas", in_main("  PRINT ABS(\"x\")\n"),
       "abs_text.bas:3:13: error: ABS takes a number as argument 1, not a text '\"x\"'"},
      {"hex_text.bas", in_main("  PRINT \"h\"; HEX$(\"x\")\n"),
       "hex_text.bas:3:19: error: HEX$ takes a number as argument 1, not a text '\"x\"'"},
      {"ucase_number.bas", in_main("  PRINT UCASE$(5)\n"),
       "ucase_number.bas:3:16: error: UCASE$ takes a text as argument 1, not a number '5'"},
      {"mid_text_start.bas", in_main("  PRINT MID$(\"abc\", \"2\")\n"),
       "mid_text_start.bas:3:21: error: MID$ takes a number as argument 2, not a text '\"2\"'"},
      {"ltrim_any.bas", in_main("  LOCAL s AS STRING\n  PRINT LTRIM$(s, ANY \"x\")\n"),
       "ltrim_any.bas:4:19: error: ANY is not supported"},
      {"ubound_scalar.bas", in_main("  PRINT UBOUND(n)\n"), "ubound_scalar.bas:3:9: error: UBOUND of a value that is not an array"},
      // A record in its own parentheses is an expression, which a BYREF
      // record parameter cannot be lent as a copy of.
      {"record_in_parentheses.bas",
       "TYPE Pt\n  x AS LONG\nEND TYPE\nSUB Move(BYREF p AS Pt)\n  p.x = 1\nEND SUB\n" +
           in_main("  LOCAL p AS Pt\n  CALL Move((p))\n"),
       "record_in_parentheses.bas:10:13: error: a BYREF record parameter takes the record itself, not a copy in "
       "parentheses '(p)'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
  // A builtin whose run-time routine no run-time object provides is still a
  // builtin: it compiles, and only its link fails.
  std::string known = dir + "/known_builtin.bas";
  write_file(known, in_main("  PRINT INPUTBOX$(\"x\")\n"));
  auto r = run_korvex({"-c", known, "-o", known + ".obj"});
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

// What cannot cross a call is refused where the routine is declared, naming
// it: a DECLARE that says otherwise than the program's own routine of its
// name (parameter kinds, passing, count, result); a value of code another
// compiler built (DECLARE ... LIB, EXPORT) that is one of the run time's own
// objects, a WSTRING, an array, a GUID by value or a record as a result; a
// parameter no thread can be handed, at a THREAD routine's line or at the
// THREAD CREATE of any other routine.
TEST(BasicRefusals, ValuesThatCannotCrossACall) {
  const std::string own = "FUNCTION F(BYVAL a AS DOUBLE, BYREF b AS LONG) AS QUAD\nEND FUNCTION\n";
  const std::string record = "TYPE R\n  a AS LONG\nEND TYPE\n";
  const refusal_case cases[] = {
      {"declare_kind.bas", "DECLARE FUNCTION F(BYVAL a AS QUAD, BYREF b AS LONG) AS QUAD\n" + own + in_main(""),
       "declare_kind.bas:1:1: error: DECLARE differs from the program's own routine of that name 'F'"},
      {"declare_passing.bas", own + "DECLARE FUNCTION F(BYVAL a AS DOUBLE, BYVAL b AS LONG) AS QUAD\n" + in_main(""),
       "declare_passing.bas:3:1: error: DECLARE differs from the program's own routine of that name 'F'"},
      {"declare_count.bas", "DECLARE FUNCTION f(BYVAL a AS DOUBLE) AS QUAD\n" + own + in_main(""),
       "declare_count.bas:1:1: error: DECLARE differs from the program's own routine of that name 'f'"},
      {"declare_result.bas", "DECLARE FUNCTION F(BYVAL a AS DOUBLE, BYREF b AS LONG) AS DOUBLE\n" + own + in_main(""),
       "declare_result.bas:1:1: error: DECLARE differs from the program's own routine of that name 'F'"},
      {"declare_sub.bas", "DECLARE SUB F(BYVAL a AS DOUBLE, BYREF b AS LONG)\n" + own + in_main(""),
       "declare_sub.bas:1:1: error: DECLARE differs from the program's own routine of that name 'F'"},
      {"lib_variant.bas", "DECLARE SUB G LIB \"g.dll\" (BYVAL n AS LONG, BYREF v AS VARIANT)\n" + in_main(""),
       "lib_variant.bas:1:1: error: a BYREF VARIANT parameter cannot cross to or from code another compiler built 'v'"},
      {"lib_array.bas", "DECLARE SUB G LIB \"g.dll\" (a() AS LONG)\n" + in_main(""),
       "lib_array.bas:1:1: error: an array parameter cannot cross to or from code another compiler built (pass its "
       "first element BYREF) 'a'"},
      {"lib_wstring.bas", "DECLARE FUNCTION G LIB \"g.dll\" (BYVAL w AS WSTRING) AS LONG\n" + in_main(""),
       "lib_wstring.bas:1:1: error: a BYVAL WSTRING parameter cannot cross to or from code another compiler built 'w'"},
      {"lib_guid.bas", "DECLARE FUNCTION G LIB \"g.dll\" (BYVAL g AS GUID) AS LONG\n" + in_main(""),
       "lib_guid.bas:1:1: error: a BYVAL GUID parameter cannot cross to or from code another compiler built 'g'"},
      {"lib_record_result.bas", record + "DECLARE FUNCTION G LIB \"g.dll\" () AS R\n" + in_main(""),
       "lib_record_result.bas:4:1: error: a TYPE R result cannot cross to or from code another compiler built 'G'"},
      {"export_object.bas", "#COMPILE DLL\nFUNCTION E(BYVAL o AS OBJECT) EXPORT AS LONG\nEND FUNCTION\n",
       "export_object.bas:2:1: error: a BYVAL OBJECT parameter cannot cross to or from code another compiler built "
       "'o'"},
      {"dll_main_parameters.bas", "#COMPILE DLL\nFUNCTION PBMAIN(BYVAL n AS LONG) AS LONG\nEND FUNCTION\n",
       "dll_main_parameters.bas:2:1: error: PBMAIN of a DLL runs when the DLL is loaded and takes no parameters "
       "'PBMAIN'"},
      {"export_variant_result.bas", "#COMPILE DLL\nFUNCTION E() EXPORT AS VARIANT\nEND FUNCTION\n",
       "export_variant_result.bas:2:1: error: a VARIANT result cannot cross to or from code another compiler built "
       "'E'"},
      {"thread_byref.bas", "THREAD FUNCTION T(BYREF n AS LONG) AS LONG\nEND FUNCTION\n" + in_main(""),
       "thread_byref.bas:1:1: error: a routine started on a thread takes its parameters BYVAL: the thread may "
       "outlive the caller's place 'T'"},
      {"thread_variant.bas", "THREAD SUB T(BYVAL a AS LONG, BYVAL v AS VARIANT)\nEND SUB\n" + in_main(""),
       "thread_variant.bas:1:1: error: a routine started on a thread takes numbers and texts, not a VARIANT parameter "
       "'T'"},
      {"thread_record.bas", record + "THREAD FUNCTION T(BYVAL r AS R) AS LONG\nEND FUNCTION\n" + in_main(""),
       "thread_record.bas:4:1: error: a routine started on a thread takes numbers and texts, not a TYPE R parameter "
       "'T'"},
      {"record_result.bas", record + "FUNCTION G() AS R\nEND FUNCTION\n" + in_main(""),
       "record_result.bas:4:1: error: a FUNCTION cannot give a record: a TYPE R result is not built (lend the "
       "record BYREF instead) 'G'"},
      {"export_record_result.bas", "#COMPILE DLL\n" + record + "FUNCTION E() EXPORT AS R\nEND FUNCTION\n",
       "export_record_result.bas:5:1: error: a FUNCTION cannot give a record: a TYPE R result is not built (lend "
       "the record BYREF instead) 'E'"},
      {"export_wstringz_result.bas", "#COMPILE DLL\nFUNCTION E() EXPORT AS WSTRINGZ * 16\nEND FUNCTION\n",
       "export_wstringz_result.bas:2:1: error: a WSTRINGZ * 16 result cannot cross to or from code another "
       "compiler built 'E'"},
      {"lib_wstringz_result.bas", "DECLARE FUNCTION G LIB \"g.dll\" () AS WSTRINGZ\n" + in_main(""),
       "lib_wstringz_result.bas:1:1: error: a WSTRINGZ result cannot cross to or from code another compiler built "
       "'G'"},
      {"codeptr_wstringz_result.bas",
       "FUNCTION W() AS WSTRINGZ\n  W = \"x\"\nEND FUNCTION\n" + in_main("  LOCAL p AS QUAD\n  p = CODEPTR(W)\n"),
       "codeptr_wstringz_result.bas:7:7: error: CODEPTR: a WSTRINGZ result cannot cross to or from code another "
       "compiler built 'W'"},
      {"codeptr_variant.bas",
       "SUB V(BYVAL n AS LONG, BYREF v AS VARIANT)\nEND SUB\n" + in_main("  LOCAL p AS QUAD\n  p = CODEPTR(V)\n"),
       "codeptr_variant.bas:6:7: error: CODEPTR: a BYREF VARIANT parameter cannot cross to or from code another "
       "compiler built 'V'"},
      {"funcptr_array.bas",
       "SUB A(x() AS LONG)\nEND SUB\n" + in_main("  LOCAL p AS QUAD\n  p = FUNCPTR(A)\n"),
       "funcptr_array.bas:6:7: error: FUNCPTR: an array parameter cannot cross to or from code another compiler "
       "built (pass its first element BYREF) 'A'"},
      {"thread_seven.bas", "THREAD SUB T(a AS LONG, b AS LONG, c AS LONG, d AS LONG, e AS LONG, f AS LONG, "
                           "g AS LONG)\nEND SUB\n" + in_main(""),
       "thread_seven.bas:1:1: error: a routine started on a thread takes at most six parameters 'T'"},
      {"thread_create_record.bas",
       record + "SUB W(BYVAL r AS R)\nEND SUB\n" + in_main("  LOCAL h AS QUAD\n  THREAD CREATE W(1) TO h\n"),
       "thread_create_record.bas:9:17: error: a routine started on a thread takes numbers and texts, not a TYPE R "
       "parameter 'W'"},
      {"thread_create_two.bas",
       "SUB W(BYVAL a AS LONG, BYVAL b AS DOUBLE)\nEND SUB\n" +
           in_main("  LOCAL h AS QUAD\n  THREAD CREATE W(1) TO h\n"),
       "thread_create_two.bas:6:17: error: THREAD CREATE hands its routine one value: XTHREAD CREATE hands more 'W'"},
      // A thread's routine is handed a value for each of its parameters (an
      // OPTIONAL one may be left out), and is a routine the program has.
      {"xthread_few.bas",
       "SUB W2(BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n" + in_main("  LOCAL h AS QUAD\n  XTHREAD CREATE W2(5) TO h\n"),
       "xthread_few.bas:6:18: error: too few values for the routine: it takes 2 parameters, the statement hands it 1 "
       "'W2'"},
      {"xthread_many.bas",
       "SUB W2(BYVAL a AS LONG, OPTIONAL BYVAL b AS LONG)\nEND SUB\n" +
           in_main("  LOCAL h AS QUAD\n  XTHREAD CREATE W2(5, 6, 7) TO h\n"),
       "xthread_many.bas:6:18: error: too many values for the routine: it takes 2 parameters (1 not OPTIONAL), the "
       "statement hands it 3 'W2'"},
      {"thread_none.bas",
       "SUB W1(BYVAL a AS LONG)\nEND SUB\n" + in_main("  LOCAL h AS QUAD\n  THREAD CREATE W1 TO h\n"),
       "thread_none.bas:6:17: error: too few values for the routine: it takes 1 parameter, the statement hands it 0 "
       "'W1'"},
      {"thread_unknown.bas", in_main("  LOCAL h AS QUAD\n  THREAD CREATE Nope(1) TO h\n"),
       "thread_unknown.bas:4:17: error: THREAD CREATE takes the name of a SUB or FUNCTION of the program 'Nope'"},
      {"xthread_unknown.bas", in_main("  LOCAL h AS QUAD\n  XTHREAD CREATE Nope(1, 2) TO h\n"),
       "xthread_unknown.bas:4:18: error: XTHREAD CREATE takes the name of a SUB or FUNCTION of the program 'Nope'"},
      // THREAD CREATE given more than one value names the routine; XTHREAD
      // CREATE in another form than Routine(values) [TO handle] would start
      // no thread, and an empty value is refused at its comma.
      {"thread_create_values.bas",
       "SUB W2(BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n" +
           in_main("  LOCAL h AS QUAD\n  THREAD CREATE W2(5, 6) TO h\n"),
       "thread_create_values.bas:6:17: error: THREAD CREATE hands its routine one value: XTHREAD CREATE hands more "
       "'W2'"},
      {"xthread_no_parens.bas",
       "SUB W2(BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n" + in_main("  LOCAL h AS QUAD\n  XTHREAD CREATE W2 5 TO h\n"),
       "xthread_no_parens.bas:6:18: error: XTHREAD CREATE takes Routine(values) [TO handle] 'W2 5 TO h'"},
      {"xthread_tail.bas",
       "SUB W2(BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n" + in_main("  XTHREAD CREATE W2(5, 6) junk\n"),
       "xthread_tail.bas:5:27: error: XTHREAD CREATE takes Routine(values) [TO handle] 'junk'"},
      {"xthread_empty.bas",
       "SUB W2(BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n" + in_main("  XTHREAD CREATE W2(5, , 6)\n"),
       "xthread_empty.bas:5:24: error: XTHREAD CREATE: an item of the list is missing at this comma ','"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// Each ARRAY statement reads a start subscript and a FOR count in one
// way; what a statement does not take, an option SORT does not build and a
// pair of arrays of kinds COPY cannot join are refused naming the form.
TEST(BasicRefusals, ArrayStatementsNameWhatTheyDoNotTake) {
  const std::string arrays = "  DIM a(5) AS LONG, m(2, 3) AS LONG, s(3) AS STRING, c(3) AS CUR\n";
  const refusal_case cases[] = {
      {"sort_tagarray.bas", in_main(arrays + "  ARRAY SORT a(), TAGARRAY s()\n"),
       "sort_tagarray.bas:4:3: error: ARRAY SORT: option not supported (it takes ASCEND or DESCEND) 'TAGARRAY'"},
      {"sort_collate.bas", in_main(arrays + "  ARRAY SORT s(1) FOR 2, COLLATE UCASE\n"),
       "sort_collate.bas:4:3: error: ARRAY SORT: option not supported (it takes ASCEND or DESCEND) 'COLLATE'"},
      {"swap_start.bas", in_main(arrays + "  ARRAY SWAP a(1), 1, 2\n"),
       "swap_start.bas:4:3: error: ARRAY SWAP takes no start subscript: a(), i, j 'a'"},
      {"unique_count.bas", in_main(arrays + "  ARRAY UNIQUE a(1) FOR 2\n"),
       "unique_count.bas:4:3: error: ARRAY UNIQUE takes no FOR count: a([first]) 'a'"},
      {"reverse_for.bas", in_main(arrays + "  ARRAY REVERSE a(1) FOR\n"),
       "reverse_for.bas:4:3: error: ARRAY REVERSE requires a count after FOR: a([first]) [FOR count] 'a'"},
      {"reverse_tail.bas", in_main(arrays + "  ARRAY REVERSE a() 3\n"),
       "reverse_tail.bas:4:21: error: unexpected text after the statement '3'"},
      {"unique_tail.bas", in_main(arrays + "  ARRAY UNIQUE a(), 3\n"),
       "unique_tail.bas:4:3: error: ARRAY UNIQUE requires a([first]) 'a'"},
      {"sort_two_dims.bas", in_main(arrays + "  ARRAY SORT m()\n"),
       "sort_two_dims.bas:4:3: error: ARRAY SORT takes arrays of one dimension 'm'"},
      {"scan_two_subscripts.bas", in_main(arrays + "  ARRAY SCAN a(1, 2), 3, n\n"),
       "scan_two_subscripts.bas:4:3: error: array has one dimension 'a'"},
      {"reverse_text_start.bas", in_main(arrays + "  ARRAY REVERSE a(\"2\")\n"),
       "reverse_text_start.bas:4:19: error: a number is needed here, not a text '\"2\"'"},
      {"copy_texts.bas", in_main(arrays + "  ARRAY COPY s(), a()\n"),
       "copy_texts.bas:4:3: error: ARRAY COPY: both arrays must hold texts, or neither 'a'"},
      {"assign_cur.bas", in_main(arrays + "  ARRAY ASSIGN c(1), a(2)\n"),
       "assign_cur.bas:4:3: error: ARRAY ASSIGN: both arrays must hold CUR amounts, or neither 'a'"},
      {"array_fill.bas", in_main(arrays + "  ARRAY FILL a(), 5\n"),
       "array_fill.bas:4:3: error: ARRAY takes SORT, SCAN, INSERT, DELETE, ASSIGN, COPY, REVERSE, SHIFT, SWAP or "
       "UNIQUE 'ARRAY FILL'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// A CONST written in a routine is an equate of the whole program, as one
// outside the routines is (#IF %DEF sees it): another routine's CONST of
// that name with another value is a second definition.
TEST(BasicRefusals, ConstInARoutineIsAnEquateOfTheProgram) {
  expect_refused(scratch_dir(), "const_twice.bas",
                 "SUB A()\n  CONST N = 1\nEND SUB\nSUB B()\n  CONST N = 2\nEND SUB\n" + in_main(""),
                 "const_twice.bas:5:3: error: equate defined again with another value than at line 2 'N'");
}

// A number written with many characters is its value: where the value
// does not fit (an integer place, the DOUBLEs' range, VALI of a constant
// text), it is refused naming the number, never read as 0.
TEST(BasicRefusals, LongNumbersThatDoNotFit) {
  const std::string digits200 = "1" + std::string(200, '0'), digits400 = "1" + std::string(400, '0');
  const refusal_case cases[] = {
      {"long_into_long.bas", in_main("  n = " + digits200 + "\n"),
       "long_into_long.bas:3:7: error: value out of range '" + digits200.substr(0, 32) + "...'"},
      {"past_double.bas", in_main("  d = " + digits400 + "\n"),
       "past_double.bas:3:7: error: number too large for a DOUBLE '" + digits400 + "'"},
      {"past_double_exponent.bas", in_main("  d = 2.5E400\n"),
       "past_double_exponent.bas:3:7: error: number too large for a DOUBLE '2.5E400'"},
      {"long_vali.bas", in_main("  n = VALI(\"" + digits200 + ".5\")\n"),
       "long_vali.bas:3:3: error: value out of range '" + digits200 + ".5'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

// PEEK and POKE take the type codes 1 (BYTE) to 11 (STRING): a constant
// code outside them is refused at it (one known only at run time raises
// error 5 there); & joins a VARIANT's text with a text only.
TEST(BasicRefusals, MemoryCodesAndVariantJoins) {
  const refusal_case cases[] = {
      {"peek_code.bas", in_main("  n = PEEK(12, VARPTR(n))\n"),
       "peek_code.bas:3:12: error: PEEK takes a type code from 1 (BYTE) to 11 (STRING), not '12'"},
      {"peek_zero.bas", in_main("  d = PEEK(0, VARPTR(d))\n"),
       "peek_zero.bas:3:12: error: PEEK takes a type code from 1 (BYTE) to 11 (STRING), not '0'"},
      {"poke_code.bas", in_main("  POKE 12, VARPTR(n), 5\n"),
       "poke_code.bas:3:8: error: POKE takes a type code from 1 (BYTE) to 11 (STRING), not '12'"},
      {"poke_call_code.bas", in_main("  n = POKE(-3, VARPTR(n), 5)\n"),
       "poke_call_code.bas:3:12: error: POKE takes a type code from 1 (BYTE) to 11 (STRING), not '-3'"},
      {"poke_code_text.bas", in_main("  POKE n, VARPTR(n), \"x\"\n"),
       "poke_code_text.bas:3:22: error: POKE writes a number (POKE$ writes a text), not a text '\"x\"'"},
      {"variant_join.bas", in_main("  LOCAL v AS VARIANT, q AS QUAD\n  PRINT v & q\n"),
       "variant_join.bas:4:13: error: & joins texts: make a number a text with STR$ first 'q'"},
      {"variant_join_left.bas", in_main("  LOCAL v AS VARIANT\n  v = d & v\n"),
       "variant_join_left.bas:4:7: error: & joins texts: make a number a text with STR$ first 'd'"},
  };
  std::string dir = scratch_dir();
  for (const refusal_case& c : cases) expect_refused(dir, c.file, c.source, c.diagnostic);
}

}  // namespace
}  // namespace korvex::test
