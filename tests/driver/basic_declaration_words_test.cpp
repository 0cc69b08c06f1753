// Every word of a BASIC declaration line is read, and every fault is one
// message at its place, naming it: a routine header's words after its
// parameters, its parameter words, a TYPE line's fields and words, type
// texts, suffixes against AS, OPTION and the declarations that stand at a
// line's start; statements that take no operand; and the forms whose
// message used to cascade, name nothing or name something else.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct word_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error after the file name, but its final newline
};

void expect_each_alone(const word_case* cases, size_t count) {
  std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) expect_only_error(dir, cases[i].file, cases[i].source, cases[i].error);
}

const std::string kMain = pbmain("");

// The words after a header's parameters are AS and its type, and EXPORT;
// ALIAS names an EXPORTed routine's export, LIB and ALIAS with their quoted
// texts a DECLAREd routine's library and name. Any other word was dropped
// (SUB S() STATIC kept no local between calls): it is refused at it.
TEST(BasicDeclarationWords, RoutineHeadersReadEveryWord) {
  const std::string other =
      "a routine header takes no such word: after its name come its parameters, EXPORT, and AS with a FUNCTION's "
      "result type";
  const word_case cases[] = {
      {"static.bas", "SUB S() STATIC\n  LOCAL n AS LONG\nEND SUB\n" + kMain,
       "1:9: error: STATIC after a routine's header is not supported: declare the values it keeps with STATIC "
       "'STATIC'"},
      {"bogus.bas", "SUB S() BOGUS\nEND SUB\n" + kMain, "1:9: error: " + other + " 'BOGUS'"},
      {"paren.bas", "SUB S())\nEND SUB\n" + kMain, "1:8: error: " + other + " ')'"},
      {"threadsafe.bas", "FUNCTION F(BYVAL n AS LONG) THREADSAFE AS LONG\nEND FUNCTION\n" + kMain,
       "1:29: error: " + other + " 'THREADSAFE'"},
      {"private.bas", "SUB S PRIVATE\nEND SUB\n" + kMain, "1:7: error: " + other + " 'PRIVATE'"},
      {"cdecl.bas", "DECLARE FUNCTION F CDECL LIB \"x.dll\" (BYVAL a AS LONG) AS LONG\n" + kMain,
       "1:20: error: " + other + " 'CDECL'"},
      {"lib_after.bas", "SUB S() LIB \"x.dll\"\nEND SUB\n" + kMain,
       "1:9: error: LIB belongs to a DECLARE of a DLL's routine: a routine with a body is the program's own 'LIB'"},
      {"alias_after.bas", "SUB S() ALIAS \"T\"\nEND SUB\n" + kMain,
       "1:9: error: ALIAS of a routine with a body names its export: the routine needs EXPORT 'ALIAS'"},
      {"lib_unquoted.bas", "DECLARE SUB Tick LIB kernel32 ()\n" + kMain,
       "1:18: error: LIB takes the library's file name in quotes 'LIB'"},
      {"declare_export.bas", "DECLARE FUNCTION G LIB \"g.dll\" () EXPORT AS LONG\n" + kMain,
       "1:35: error: EXPORT marks a routine of the program for a DLL; a DECLAREd routine is another's 'EXPORT'"},
      {"result_first.bas", "FUNCTION F AS LONG (BYVAL x AS LONG)\nEND FUNCTION\n" + kMain,
       "1:12: error: AS and the result type stand after the parameters 'AS'"},
      {"byref_byval.bas", "SUB S(BYREF BYVAL x AS LONG)\nEND SUB\n" + kMain,
       "1:7: error: BYVAL and BYREF (INOUT, OUT) contradict each other 'BYREF BYVAL'"},
      {"two_words.bas", "SUB S(BYVAL a b AS LONG)\nEND SUB\n" + kMain,
       "1:13: error: a parameter is one name, then AS and its type 'a b'"},
      {"param_suffix.bas", "SUB S(a$ AS LONG)\nEND SUB\n" + kMain,
       "1:7: error: the name's suffix gives it STRING and AS gives it LONG 'a$'"},
      {"result_suffix.bas", "FUNCTION F$() AS LONG\nEND FUNCTION\n" + kMain,
       "1:10: error: the name's suffix gives it STRING and AS gives it LONG 'F$'"},
      {"param_comma.bas", "SUB S(BYVAL a AS LONG,)\nEND SUB\n" + kMain,
       "1:7: error: parameter requires a name: a comma stands between two 'BYVAL a AS LONG,'"},
      {"param_unclosed.bas", "DECLARE SUB T LIB \"t.dll\" (BYVAL a AS LONG\n" + kMain,
       "1:27: error: the parameter list has no closing ')' '(BYVAL a AS LONG'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// A TYPE or UNION line is its name alone, each field line declares its
// fields by name AS type, and the block ends at its END line; a word left
// over, a field without its type and a block without its end are refused
// at them, once.
TEST(BasicDeclarationWords, RecordLinesReadEveryWord) {
  const word_case cases[] = {
      {"record_word.bas", "TYPE T BYTE\n  a AS LONG\nEND TYPE\n" + kMain,
       "1:8: error: a TYPE line takes the record's name alone 'BYTE'"},
      {"field_alone.bas", "TYPE T\n  a AS LONG\n  junk\nEND TYPE\n" + kMain,
       "3:3: error: a TYPE or UNION field is written name AS type 'junk'"},
      {"field_after_comma.bas", "TYPE T\n  a AS LONG, b\nEND TYPE\n" + kMain,
       "2:14: error: a TYPE or UNION field is written name AS type 'b'"},
      {"field_words.bas", "UNION U\n  a b AS LONG\nEND UNION\n" + kMain,
       "2:3: error: a TYPE or UNION field is one name, then AS and its type 'a b'"},
      {"field_suffix.bas", "TYPE T\n  n% AS DOUBLE\nEND TYPE\n" + kMain,
       "2:3: error: the name's suffix gives it INTEGER and AS gives it DOUBLE 'n%'"},
      {"end_type_word.bas", "TYPE T\n  a AS LONG\nEND TYPE JUNK\n" + kMain,
       "3:10: error: END TYPE takes nothing after it 'JUNK'"},
      {"no_end_type.bas", "TYPE T\n  a AS LONG\n" + kMain, "1:1: error: TYPE without END TYPE 'T'"},
      {"no_end_union.bas", "TYPE T\n  UNION\n    a AS LONG\nEND TYPE\n" + kMain,
       "2:3: error: UNION without END UNION"},
      // "AS Ptr" is a pointer written PTR alone: the record could never be named.
      {"type_ptr.bas", "TYPE Ptr\n  a AS LONG\nEND TYPE\n" + kMain, "1:1: error: a type word cannot name a TYPE 'Ptr'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// A type text is a type word, or a TYPE, UNION or TYPEDEF, as a whole word:
// ZSTRING * 8 holds the letters of STRING and names no type. A name's type
// suffix and its AS give it one type (LOCAL t$, c AS LONG made t$ a LONG).
TEST(BasicDeclarationWords, TypeTextsAndSuffixes) {
  const word_case cases[] = {
      {"zstring.bas", pbmain("  LOCAL z AS ZSTRING * 8\n"), "2:14: error: unknown type 'ZSTRING * 8'"},
      {"fixedstring.bas", pbmain("  DIM f AS FIXEDSTRING * 3\n"), "2:12: error: unknown type 'FIXEDSTRING * 3'"},
      {"shared_as.bas", pbmain("  LOCAL t$, c AS LONG\n  t$ = \"x\"\n"),
       "2:9: error: the name's suffix gives it STRING and AS gives it LONG 't$'"},
      {"global_suffix.bas", "GLOBAL g# AS LONG\n" + kMain,
       "1:8: error: the name's suffix gives it DOUBLE and AS gives it LONG 'g#'"},
      {"dim_array_suffix.bas", pbmain("  DIM a&(3) AS STRING\n"),
       "2:7: error: the name's suffix gives it LONG and AS gives it STRING 'a&'"},
      // A comma declares the name after it: with none it declared nothing.
      {"trailing_comma.bas", pbmain("  LOCAL a AS LONG,\n  a = 1\n"),
       "2:18: error: a comma in a declaration stands before the next name ','"},
      {"empty_declarator.bas", pbmain("  LOCAL a, , b AS LONG\n"),
       "2:10: error: a comma in a declaration stands before the next name ','"},
      {"global_trailing_comma.bas", "GLOBAL g$,\n" + kMain,
       "1:10: error: a comma in a declaration stands before the next name ','"},
  };
  expect_each_alone(cases, std::size(cases));
}

// OPTION takes EXPLICIT alone or BASE 0, inside a routine and outside
// (OPTION EXPLICIT ON switched the check off); #DIM ALL is read whatever
// blanks stand between its words. A declaration or metastatement the
// declaration scan reads stands at the start of its own line (after an
// equate it was dropped), and a DECLARE stands outside the routines.
TEST(BasicDeclarationWords, OptionsAndLineStarts) {
  const word_case cases[] = {
      {"explicit_on.bas", "OPTION EXPLICIT ON\n" + pbmain("  x = 1\n"),
       "1:17: error: OPTION EXPLICIT takes nothing after it 'ON'"},
      {"explicit_on_body.bas", pbmain("  OPTION EXPLICIT ON\n  x = 1\n"),
       "2:19: error: OPTION EXPLICIT takes nothing after it 'ON'"},
      {"explict.bas", "OPTION EXPLICT\n" + kMain, "1:8: error: OPTION takes EXPLICIT, or BASE and 0 'EXPLICT'"},
      {"explict_body.bas", pbmain("  OPTION EXPLICT\n"), "2:10: error: OPTION takes EXPLICIT, or BASE and 0 'EXPLICT'"},
      {"dim_all_blanks.bas", "#DIM   ALL\n" + pbmain("  x = 1\n"),
       "3:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'x'"},
      {"dim_all_blanks_body.bas", pbmain("  #DIM \tALL\n  x = 1\n"),
       "3:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'x'"},
      {"equate_declare.bas", "%A = 1 : DECLARE FUNCTION F LIB \"x.dll\" (BYVAL a AS LONG) AS LONG\n" + kMain,
       "1:10: error: a declaration or metastatement stands at the start of its own line 'DECLARE FUNCTION F LIB "
       "\"x.dll\" (BYVAL a AS LONG) AS LONG'"},
      {"equate_meta.bas", "%A = 1 : #DIM ALL\n" + kMain,
       "1:10: error: a declaration or metastatement stands at the start of its own line '#DIM ALL'"},
      // The block's lines are not reported one by one.
      {"equate_type.bas", "%A = 1 : TYPE T\n  a AS LONG\nEND TYPE\n" + kMain,
       "1:10: error: a declaration or metastatement stands at the start of its own line 'TYPE T'"},
      {"declare_in_body.bas", pbmain("  DECLARE SUB Tick()\n"),
       "2:3: error: DECLARE is declared outside the routines, not inside one 'DECLARE SUB Tick()'"},
      {"equate_declare_body.bas", pbmain("  %A = 1 : DECLARE SUB Tick()\n"),
       "2:12: error: DECLARE is declared outside the routines, not inside one 'DECLARE SUB Tick()'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// A statement that takes no operand refuses text after its keyword, naming
// it (BEEP 5, CASE ELSE PRINT "x" dropped the PRINT), and nothing of the
// blocks it would close or open is reported again. A statement that needs an operand
// says so naming it; one whose operand is a file number alone, or a SUB's
// RETURN, takes nothing more.
TEST(BasicDeclarationWords, OperandsStatementsDoNotTake) {
  const std::string select = "  LOCAL i AS LONG\n  SELECT CASE i\n  CASE 1\n";
  const std::string file = "  OPEN \"x.bin\" FOR BINARY AS #1\n";
  const word_case cases[] = {
      {"beep.bas", pbmain("  BEEP 5\n"), "2:8: error: BEEP takes nothing after it '5'"},
      {"wend.bas", pbmain("  WHILE 0\n  WEND JUNK\n"), "3:8: error: WEND takes nothing after it 'JUNK'"},
      {"else.bas", pbmain("  IF 1 THEN\n  ELSE JUNK\n  END IF\n"), "3:8: error: ELSE takes nothing after it 'JUNK'"},
      {"else_if.bas", pbmain("  LOCAL x AS LONG\n  IF x = 1 THEN\n  ELSE IF x = 2 THEN\n  END IF\n  END IF\n"),
       "4:8: error: ELSE takes nothing after it: ELSE IF is written ELSEIF 'IF x = 2 THEN'"},
      {"case_else.bas", pbmain(select + "  CASE ELSE PRINT \"other\"\n  END SELECT\n"),
       "5:13: error: CASE ELSE takes nothing after it 'PRINT \"other\"'"},
      {"end_select.bas", pbmain(select + "  END SELECT 5\n"), "5:14: error: END SELECT takes nothing after it '5'"},
      {"end_if.bas", pbmain("  IF 1 THEN\n  END IF 5\n"), "3:10: error: END IF takes nothing after it '5'"},
      {"try.bas", pbmain("  TRY 5\n  CATCH\n  END TRY\n"), "2:7: error: TRY takes nothing after it '5'"},
      {"exit_sub.bas", "SUB S\n  EXIT SUB 5\nEND SUB\n" + kMain, "2:12: error: EXIT SUB takes nothing after it '5'"},
      {"errclear.bas", pbmain("  ERRCLEAR 5\n"), "2:12: error: ERRCLEAR takes nothing after it '5'"},
      {"waitkey.bas", pbmain("  WAITKEY$ 5\n"), "2:12: error: WAITKEY$ takes nothing after it '5'"},
      {"exit.bas", pbmain("  DO\n    EXIT\n  LOOP\n"),
       "3:5: error: EXIT names the block it leaves: FOR, DO, LOOP, WHILE, SELECT, SUB or FUNCTION 'EXIT'"},
      {"iterate.bas", pbmain("  DO\n    ITERATE\n  LOOP\n"),
       "3:5: error: ITERATE names the loop it continues: FOR, DO, LOOP or WHILE 'ITERATE'"},
      {"while.bas", pbmain("  WHILE\n  WEND\n"), "2:3: error: statement needs an operand 'WHILE'"},
      {"select.bas", pbmain("  SELECT CASE\n  END SELECT\n"), "2:3: error: statement needs an operand 'SELECT CASE'"},
      {"flush.bas", pbmain(file + "  FLUSH #1 5\n"), "3:12: error: FLUSH # takes the file number alone '5'"},
      {"seteof.bas", pbmain(file + "  SETEOF #1, 5\n"), "3:14: error: SETEOF # takes the file number alone '5'"},
      {"return_value.bas", "SUB S\n  RETURN 5\nEND SUB\n" + kMain,
       "2:10: error: a SUB returns no value: RETURN with a value leaves a FUNCTION '5'"},
      // A word after EXIT or ITERATE that names no block is refused as a
      // missing one is.
      {"exit_other.bas", pbmain("  DO\n    EXIT TRY\n  LOOP\n"),
       "3:10: error: EXIT names the block it leaves: FOR, DO, LOOP, WHILE, SELECT, SUB or FUNCTION 'TRY'"},
      {"iterate_select.bas", pbmain("  SELECT CASE 1\n  CASE 1\n    ITERATE SELECT\n  END SELECT\n"),
       "4:13: error: ITERATE names the loop it continues: FOR, DO, LOOP or WHILE 'SELECT'"},
      // RESUME takes NEXT, 0 or one label, and nothing after them; its
      // label is defined in the routine also where no ON ERROR is set.
      {"resume_next_word.bas", pbmain("  ON ERROR GOTO H\n  EXIT FUNCTION\nH:\n  RESUME NEXT junk\n"),
       "5:15: error: RESUME NEXT takes nothing after it 'junk'"},
      {"resume_zero_word.bas", pbmain("  ON ERROR GOTO H\n  EXIT FUNCTION\nH:\n  RESUME 0 1\n"),
       "5:12: error: RESUME 0 takes nothing after it '1'"},
      {"resume_label_words.bas", pbmain("  ON ERROR GOTO H\n  EXIT FUNCTION\nH:\n  RESUME H junk\n"),
       "5:12: error: a label is one name: nothing follows it 'junk'"},
      {"resume_undefined.bas", pbmain("  RESUME Nowhere\n"),
       "2:3: error: label is not defined in this routine 'Nowhere'"},
      {"goto_words.bas", pbmain("  GOTO Done junk\nDone:\n"), "2:13: error: a label is one name: nothing follows it 'junk'"},
      {"gosub_words.bas", pbmain("  GOSUB Sub1 2\n  EXIT FUNCTION\nSub1:\n  RETURN\n"),
       "2:14: error: a label is one name: nothing follows it '2'"},
      {"on_goto_words.bas", pbmain("  LOCAL i AS LONG\n  ON i GOTO A1, A2 x\nA1:\nA2:\n"),
       "3:20: error: a label is one name: nothing follows it 'x'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// Forms whose message used to cascade, name nothing or name something
// else: each is now one message at its place, naming what is wrong.
TEST(BasicDeclarationWords, OneMessagePerFault) {
  const std::string uses = "  PRINT #1, 5\n  CLOSE #1\n";
  const std::string foo = "SUB Foo(BYVAL a AS LONG)\nEND SUB\n";
  const std::string s3 = "SUB S(BYVAL a AS LONG, BYVAL b AS LONG, BYVAL c AS LONG)\nEND SUB\n";
  const word_case cases[] = {
      // The number meant is the OPEN's: its uses are not refused again.
      {"open_no_as.bas", pbmain("  OPEN \"x.txt\" FOR OUTPUT #1\n" + uses),
       "2:3: error: OPEN needs AS before the file number '#1'"},
      {"open_no_hash.bas", pbmain("  OPEN \"x.txt\" FOR OUTPUT AS 1\n" + uses),
       "2:3: error: OPEN writes the file number after AS with its #: AS #n '1'"},
      {"call_words.bas", foo + pbmain("  CALL Foo 1\n"),
       "4:12: error: CALL takes the arguments in parentheses: CALL Name(arguments) '1'"},
      {"end_misspelt.bas", "SUB S\n  PRINT 1\nEND SUB\n" + std::string("FUNCTION PBMAIN() AS LONG\n  S\nEND FUNCITON\n"),
       "6:1: error: a FUNCTION ends with END FUNCTION 'END FUNCITON'"},
      {"end_sub_word.bas", "SUB S\nEND SUB JUNK\n" + kMain, "2:9: error: END SUB takes nothing after it 'JUNK'"},
      {"end_macro_word.bas", "MACRO M()\n  PRINT 1\nEND MACRO JUNK\n" + pbmain("  M()\n"),
       "3:11: error: END MACRO takes nothing after it 'JUNK'"},
      {"no_end_macro.bas", "MACRO M()\n  PRINT 1\n" + kMain, "1:1: error: MACRO without END MACRO 'M'"},
      {"double_equals.bas", pbmain("  LOCAL x AS LONG\n  IF x == 1 THEN PRINT 1\n"),
       "3:8: error: == is no operator: = compares '=='"},
      {"two_texts.bas", pbmain("  PRINT \"a\" \"b\"\n"), "2:13: error: unexpected text after the expression '\"b\"'"},
      // An expression with no value at all is named by the word before it.
      {"for_no_limit.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO\n  NEXT\n"),
       "3:13: error: a value is missing after it 'TO'"},
      {"for_no_counter.bas", pbmain("  FOR = 1 TO 3\n  NEXT\n"), "2:3: error: FOR needs its counter's name before '=' 'FOR'"},
      {"assign_nothing.bas", pbmain("  LOCAL i AS LONG\n  i =\n"), "3:5: error: a value is missing after it '='"},
      {"control_byte.bas", pbmain("  PR\x01INT 1\n"), "2:3: error: unknown BASIC statement 'PR\\x01INT'"},
      // A macro's error is reported at its body's line, its MACROTEMP as
      // written, with the use that expanded it.
      {"macro_temp.bas", "#DIM ALL\nMACRO M()\n  MACROTEMP tmp\n  tmp = 1\nEND MACRO\n" + pbmain("  M()\n"),
       "4:3: error: variable is not declared (OPTION EXPLICIT or #DIM ALL) 'tmp'\n"
       "note: expanded from macro M at macro_temp.bas:7"},
      {"macro_body.bas", "MACRO M()\n  PRINT 1\n  x = = 2\nEND MACRO\n" + pbmain("  M()\n"),
       "3:3: error: unexpected text in the expression '='\nnote: expanded from macro M at macro_body.bas:6"},
      {"for_as.bas", pbmain("  FOR i AS LONG = 1 TO 2\n  NEXT\n"),
       "2:9: error: FOR takes no AS: declare its counter's type with LOCAL 'AS LONG'"},
      {"redim_preserve_last.bas", pbmain("  DIM a() AS LONG\n  REDIM a(3) AS LONG PRESERVE\n"),
       "3:22: error: PRESERVE stands right after REDIM: REDIM PRESERVE name(bounds) 'PRESERVE'"},
      {"argument_left_out.bas", s3 + pbmain("  S 1, , 4\n"),
       "4:3: error: argument left out between commas in BASIC call 'S'"},
      {"redim_fixed.bas", pbmain("  DIM a(5) AS DOUBLE\n  REDIM a(9)\n"),
       "3:3: error: an array declared with constant bounds keeps them: declare it DIM a() AS DOUBLE to REDIM it 'a'"},
      {"cls.bas", pbmain("  CLS 5\n"), "2:3: error: unsupported BASIC statement 'CLS'"},
      // A statement's keyword alone, where its operand is missing, and LET
      // without its "=": named as what they are, not as unknown statements.
      {"error_alone.bas", pbmain("  ERROR\n"), "2:3: error: statement needs an operand 'ERROR'"},
      {"data_alone.bas", pbmain("  DATA\n"), "2:3: error: statement needs an operand 'DATA'"},
      {"redim_alone.bas", pbmain("  REDIM\n"), "2:3: error: statement needs an operand 'REDIM'"},
      {"let_alone.bas", pbmain("  LET\n"), "2:3: error: LET assigns a value: LET name = value 'LET'"},
      {"let_no_value.bas", pbmain("  LOCAL x AS LONG\n  LET x\n"),
       "3:7: error: LET assigns a value: LET name = value 'x'"},
      // SELECT alone is no block: its CASE and END SELECT lines are not
      // reported again.
      {"select_no_case.bas", pbmain("  LOCAL i AS LONG\n  SELECT i\n  CASE 1\n  END SELECT\n"),
       "3:3: error: SELECT is written SELECT CASE and the value it tests 'SELECT i'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// The forms these rules build: a FUNCTION exported under its ALIAS, a
// DECLARE's LIB and ALIAS after its parameters, parameter words in any
// order, a variable named SUB, and a REM after a label.
TEST(BasicDeclarationWords, FormsReadAndBuilt) {
  std::string dir = scratch_dir();
  write_file(dir + "/built.bas",
             "DECLARE FUNCTION Ticks () LIB \"kernel32.dll\" ALIAS \"GetTickCount\" AS DWORD\n"
             "SUB Show(BYVAL OPTIONAL n AS LONG, OUT m AS LONG)\n  m = n\nEND SUB\n"
             "FUNCTION Add1 ALIAS \"add_one\" (BYVAL x AS LONG) EXPORT AS LONG\n  FUNCTION = x + 1\nEND FUNCTION\n" +
                 pbmain("  LOCAL sub AS LONG\n  Show 1, sub\n  sub = sub + Ticks() * 0\nDone: REM here\n"));
  command_result r = run_korvex({"-c", "built.bas"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace korvex::test
