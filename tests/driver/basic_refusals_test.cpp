// BASIC forms the compiler does not take, seen from outside: each one is
// refused with a diagnostic at its line and a failing exit code, never
// compiled into something else (a statement no routine runs, an operator
// that would cut its floats, a digit outside its base).
#include <gtest/gtest.h>

#include <string>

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

// Compiles `source` written as dir/file: the compile fails (not by a signal)
// with `diagnostic` on standard error and leaves no object behind.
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
       "float_mod.bas:4:3: error: MOD of a floating value is not supported: both sides must be integers"},
      {"float_pow.bas", in_main("  d = 2 ^ 0.5\n"),
       "float_pow.bas:3:3: error: ^ of a floating value is not supported: both sides must be integers"},
      {"binary_digit.bas", in_main("  n = &B102\n"),
       "binary_digit.bas:3:3: error: digit too large for the base of an &O or &B number"},
      {"octal_digit.bas", in_main("  n = &O78\n"),
       "octal_digit.bas:3:3: error: digit too large for the base of an &O or &B number"},
      {"stray_byte.bas", in_main("  PRINT 2.5# * 4\n"), "stray_byte.bas:3:3: error: trailing tokens in PB expression"},
      {"text_to_number.bas", in_main("  n = \"12\"\n"),
       "text_to_number.bas:3:3: error: cannot assign a string to a numeric variable"},
      // One routine defined twice (names compare without case); a DECLARE
      // before the definition is no definition.
      {"twice.bas", "DECLARE SUB Hello()\nSUB Hello()\n  PRINT 1\nEND SUB\n" + in_main("") + "sub hello\nEND SUB\n",
       "twice.bas:8:1: error: routine hello is already defined at line 2"},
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
// #INCLUDE line, so what it holds is refused there as well.
TEST(BasicRefusals, IncludedTextOutsideRoutines) {
  struct include_case {
    const char* file;
    std::string source;
    std::string included;  // the text of inc_<file>.inc
    std::string diagnostic;
  };
  const include_case cases[] = {
      {"inc_missing.bas", "%A = 1\n#INCLUDE \"no_such.inc\"\n" + in_main(""), "",
       "inc_missing.bas:2:1: error: INCLUDE file not found"},
      {"inc_statement.bas", "#INCLUDE \"inc_statement.inc\"\n" + in_main(""), "%B = 2\nPRINT %B\n",
       "inc_statement.bas:1:1: error: statement outside a SUB or FUNCTION: it would never run"},
      {"inc_self.bas", "#INCLUDE \"inc_self.inc\"\n" + in_main(""), "#INCLUDE \"inc_self.inc\"\n",
       "inc_self.bas:1:1: error: INCLUDE nesting too deep"},
      // The equate the #IF names is written after it: the file was not read
      // where it is included.
      {"inc_late.bas", "#IF %ON\n#INCLUDE \"inc_late.inc\"\n#ENDIF\n%ON = 1\n" + in_main(""), "%C = 3\n",
       "inc_late.bas:2:1: error: #INCLUDE not read: the #IF around it names an equate written only after it"},
  };
  std::string dir = scratch_dir();
  for (const include_case& c : cases) {
    std::string name = c.file;
    write_file(dir + "/" + name.substr(0, name.size() - 4) + ".inc", c.included);
    expect_refused(dir, c.file, c.source, c.diagnostic);
  }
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
       "insert_two.bas:4:3: error: ARRAY INSERT requires a(i), value or a() i, value 'a'"},
      {"insert_none.bas", in_main("  DIM a(3) AS LONG\n  ARRAY INSERT a(), 5\n"),
       "insert_none.bas:4:3: error: ARRAY INSERT requires a(i), value or a() i, value 'a'"},
      {"delete_both.bas", in_main("  DIM a(3) AS LONG\n  ARRAY DELETE a(1) 2\n"),
       "delete_both.bas:4:3: error: ARRAY DELETE requires a(i) or a() i 'a'"},
      {"delete_none.bas", in_main("  DIM a(3) AS LONG\n  ARRAY DELETE a()\n"),
       "delete_none.bas:4:3: error: ARRAY DELETE requires a(i) or a() i 'a'"},
      {"insert_no_array.bas", in_main("  ARRAY INSERT w(1), 2\n"),
       "insert_no_array.bas:3:3: error: ARRAY INSERT requires an array: a(i), value or a() i, value 'w'"},
      {"delete_unparenthesised.bas", in_main("  DIM a(3) AS LONG\n  ARRAY DELETE a\n"),
       "delete_unparenthesised.bas:4:3: error: ARRAY DELETE requires an array: a(i) or a() i 'a'"},
      {"memory_copy.bas", in_main("  MEMORY COPY n, n\n"),
       "memory_copy.bas:3:3: error: MEMORY COPY requires source TO target [, count] or source, target, count"},
      {"shell_number.bas", in_main("  SHELL 5\n"), "shell_number.bas:3:3: error: SHELL: the command must be a text"},
      {"sizeof_sum.bas", in_main("  n = SIZEOF(n + 1)\n"),
       "sizeof_sum.bas:3:14: error: SIZEOF takes a type, a variable, a field or an element 'n + 1'"},
      // An array declared from a negative lower bound keeps its bounds.
      {"negative_redim.bas", in_main("  DIM a(-2 TO 2) AS LONG\n  REDIM a(5)\n"),
       "negative_redim.bas:4:3: error: REDIM requires a dynamic array"},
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

// A call that the program cannot make is refused where the name is written,
// not left to the link: a name that is no builtin, routine or DECLARE, a
// builtin given a text for a number or a number for a text, a form with
// ANY, and bounds of a value that is no array.
TEST(BasicRefusals, CallsTheProgramCannotMake) {
  const refusal_case cases[] = {
      {"unknown_fn.bas", in_main("  n = NOSUCHFN(3)\n"), "unknown_fn.bas:3:7: error: unknown function 'NOSUCHFN'"},
      {"cvwrd.bas", in_main("  LOCAL s AS STRING\n  PRINT CVWRD(s)\n"), "cvwrd.bas:4:9: error: unknown function 'CVWRD'"},
      {"call_unknown.bas", in_main("  CALL Nowhere(1)\n"), "call_unknown.bas:3:8: error: unknown function 'Nowhere'"},
      {"abs_text.bas", in_main("  PRINT ABS(\"x\")\n"),
       "abs_text.bas:3:9: error: ABS takes a number as argument 1, not a text"},
      {"hex_text.bas", in_main("  PRINT \"h\"; HEX$(\"x\")\n"),
       "hex_text.bas:3:14: error: HEX$ takes a number as argument 1, not a text"},
      {"ucase_number.bas", in_main("  PRINT UCASE$(5)\n"),
       "ucase_number.bas:3:9: error: UCASE$ takes a text as argument 1, not a number"},
      {"mid_text_start.bas", in_main("  PRINT MID$(\"abc\", \"2\")\n"),
       "mid_text_start.bas:3:9: error: MID$ takes a number as argument 2, not a text"},
      {"ltrim_any.bas", in_main("  LOCAL s AS STRING\n  PRINT LTRIM$(s, ANY \"x\")\n"),
       "ltrim_any.bas:4:19: error: ANY is not supported"},
      {"ubound_scalar.bas", in_main("  PRINT UBOUND(n)\n"), "ubound_scalar.bas:3:9: error: UBOUND of a value that is not an array"},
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

}  // namespace
}  // namespace korvex::test
