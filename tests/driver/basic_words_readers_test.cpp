// BASIC statements read word by word, seen from outside: the words of a
// statement are tokens whatever blanks and tabs stand between them, so a
// statement written with two blanks or a tab is refused, when it is, with
// the message the one-blank statement gets; the readers of declarations,
// metastatements and macros refuse each fault once, at its own line,
// naming what it concerns.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

// A statement written with two blanks or a tab between its words is the
// statement: its faults are its own, said as for one blank, at its column.
TEST(BasicWordsReaders, SpacedStatementsKeepTheirMessages) {
  const only_error_case cases[] = {
      {"case_else_tail.bas", pbmain("  SELECT CASE 2\n    CASE\tELSE PRINT 1\n  END SELECT\n"),
       "3:15: error: CASE ELSE takes nothing after it 'PRINT 1'"},
      {"end_if_alone.bas", pbmain("  END  IF\n"), "2:3: error: END IF without IF"},
      {"end_select_in_for.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\n  END\tSELECT\n  NEXT\n"),
       "4:3: error: END SELECT closes a SELECT CASE, but the innermost open block is the FOR at line 3 "
       "'END\\x09SELECT'"},
      {"exit_sub_in_function.bas", pbmain("  EXIT \t SUB\n"), "2:3: error: EXIT SUB in a FUNCTION 'PBMAIN'"},
      {"on_error_label.bas", pbmain("  ON  ERROR  GOTO Nowhere\n"),
       "2:3: error: label is not defined in this routine 'Nowhere'"},
      {"resume_next_tail.bas", pbmain("  ON ERROR GOTO H\n  EXIT FUNCTION\nH:\n  RESUME\tNEXT 5\n"),
       "5:15: error: RESUME NEXT takes nothing after it '5'"},
      {"class_word.bas", pbmain("  END\t CLASS\n"),
       "2:3: error: END CLASS is not supported: there are no classes or objects in this BASIC"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// REM is a comment where a statement may begin, and a word elsewhere; a
// variable named DATA, like one named REM, could never be written: a line
// that starts with DATA holds DATA items.
TEST(BasicWordsReaders, CommentAndDataWordsNameNoVariable) {
  const only_error_case cases[] = {
      {"data_assigned.bas", pbmain("  data = 5\n"),
       "2:3: error: DATA begins a line of DATA items: it cannot name a variable 'data'"},
      {"data_declared.bas", pbmain("  LOCAL total AS LONG, Data AS LONG\n"),
       "2:24: error: DATA begins a line of DATA items: it cannot name a variable 'Data'"},
      {"rem_in_expression.bas", pbmain("  LOCAL n AS LONG\n  n = 1 + REM\n"), "3:11: error: unknown variable 'REM'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// A name written as an equate (%N, $T) is read as the equate wherever it
// stands: a parameter or variable of that name could never be read, and
// is refused where it is declared. STEP without its value is refused at
// STEP rather than counting by 1.
TEST(BasicWordsReaders, DeclarationsReadToTheirWords) {
  const only_error_case cases[] = {
      {"equate_parameter.bas", "SUB Show(%N AS LONG)\n  PRINT %N\nEND SUB\n" + pbmain("  Show 5\n"),
       "1:10: error: a name written with % or $ before it is an equate: it cannot name a variable or parameter '%N'"},
      {"equate_byval.bas", "FUNCTION Twice(BYVAL $T AS STRING) AS STRING\nEND FUNCTION\n" + pbmain(""),
       "1:22: error: a name written with % or $ before it is an equate: it cannot name a variable or parameter '$T'"},
      {"equate_local.bas", pbmain("  LOCAL %N AS LONG\n"),
       "2:9: error: a name written with % or $ before it is an equate: it cannot name a variable or parameter '%N'"},
      {"equate_static.bas", pbmain("  STATIC $T AS STRING\n"),
       "2:10: error: a name written with % or $ before it is an equate: it cannot name a variable or parameter '$T'"},
      {"step_alone.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 3 STEP\n  NEXT\n"),
       "3:18: error: STEP takes the value the counter steps by 'STEP'"},
      {"step_tab.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 3 step\t\n  NEXT\n"),
       "3:18: error: STEP takes the value the counter steps by 'step'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// A routine's END written wrong, and a routine begun before another's END,
// are said at their own line, not at the first line of the routine they
// leave open.
TEST(BasicWordsReaders, RoutineEndsSaidAtTheirLine) {
  const std::string use = pbmain("  PRINT 1\n");
  const only_error_case cases[] = {
      {"edn_function.bas", "FUNCTION Two() AS LONG\n  Two = 2\nEDN FUNCTION\n" + use,
       "3:1: error: a FUNCTION ends with END FUNCTION 'EDN FUNCTION'"},
      {"endfunction.bas", "FUNCTION Two() AS LONG\n  Two = 2\nENDFUNCTION\n" + use,
       "3:1: error: a FUNCTION ends with END FUNCTION 'ENDFUNCTION'"},
      {"edn_sub.bas", "SUB Show()\n  PRINT 2\nEDN SUB\n" + use, "3:1: error: a SUB ends with END SUB 'EDN SUB'"},
      {"end_subb.bas", "SUB Show()\n  PRINT 2\nEND\tSUBB\n" + use, "3:1: error: a SUB ends with END SUB 'END\\x09SUBB'"},
      {"sub_in_function.bas", "FUNCTION Two() AS LONG\n  Two = 2\nSUB Show()\n  PRINT 2\nEND SUB\n" + use,
       "3:1: error: a SUB begins inside the FUNCTION, which ends with END FUNCTION before it 'Two'"},
      {"function_in_sub.bas", "SUB Show()\n  PRINT 2\n" + use,
       "3:1: error: a FUNCTION begins inside the SUB, which ends with END SUB before it 'Show'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// The bodies of TYPE, UNION and ENUM hold their fields or members and the
// #IF family, read by the one metastatement reader: an #IF left open in a
// body and any other metastatement there are refused at their line.
TEST(BasicWordsReaders, MetastatementsInRecordBodies) {
  const only_error_case cases[] = {
      {"type_open_if.bas", "TYPE T\n  a AS LONG\n#IF 1\n  b AS LONG\nEND TYPE\n" + pbmain(""),
       "3:1: error: #IF without #ENDIF"},
      {"enum_open_if.bas", "ENUM E\n  A\n  #IF 0\n  B\nEND ENUM\n" + pbmain(""), "3:3: error: #IF without #ENDIF"},
      {"type_define.bas", "TYPE T\n  a AS LONG\n#DEFINE %W 4\nEND TYPE\n" + pbmain(""),
       "3:1: error: a TYPE body holds its fields and #IF, #ELSEIF, #ELSE and #ENDIF '#DEFINE'"},
      {"union_include.bas", "UNION U\n  a AS LONG\n  #INCLUDE \"x.inc\"\nEND UNION\n" + pbmain(""),
       "3:3: error: a UNION body holds its fields and #IF, #ELSEIF, #ELSE and #ENDIF '#INCLUDE'"},
      {"enum_else_alone.bas", "ENUM E\n  A\n#ELSE\nEND ENUM\n" + pbmain(""), "3:1: error: #ELSE without #IF"},
      {"type_if_tail.bas", "TYPE T\n  a AS LONG\n#IF 1 junk\n#ENDIF\nEND TYPE\n" + pbmain(""),
       "3:7: error: #IF takes a condition and nothing after it 'junk'"},
      {"inner_union_name.bas", "TYPE T\n  a AS LONG\n  UNION Parts\n    b AS BYTE\n  END UNION\nEND TYPE\n" + pbmain(""),
       "3:9: error: a UNION inside a TYPE takes nothing after its word 'Parts'"},
      {"type_field_skipped_bad.bas",
       "TYPE T\n#IF 1\n  a AS LONG\n#ELSE\n  a AS LONG\n#ENDIF\n  a AS QUAD\nEND TYPE\n" + pbmain(""),
       "7:3: error: the name is already defined by the field at line 3 'a'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// A TYPE in a macro's body gets the one message a TYPE in a routine's body
// gets, and a block a macro leaves open is said at its line with the use
// that expanded it.
TEST(BasicWordsReaders, MacroBodiesSaidOnce) {
  const only_error_case cases[] = {
      {"macro_type.bas",
       "MACRO MakeType\n  TYPE Inner\n    a AS LONG\n  END TYPE\nEND MACRO\n" + pbmain("  MakeType()\n"),
       "2:3: error: TYPE is declared outside the routines, not inside one 'TYPE Inner'\n"
       "note: expanded from macro MakeType at macro_type.bas:7"},
      {"macro_for.bas",
       "MACRO StartLoop\n  FOR i = 1 TO 3\nEND MACRO\n" + pbmain("  LOCAL i AS LONG\n  StartLoop()\n  PRINT i\n"),
       "2:3: error: FOR without NEXT\nnote: expanded from macro StartLoop at macro_for.bas:6"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// #COMPILE EXE and #COMPILE DLL take a file name in quotes and do not use
// it: -o, or the source's name, names the output, as the warning says.
TEST(BasicWordsReaders, CompileNameWarnsAndBuilds) {
  const std::string dir = scratch_dir();
  write_file(dir + "/named.bas", "#COMPILE EXE \"other.exe\"\n" + pbmain("  PRINT 1\n"));
  command_result r = run_korvex({"-c", "named.bas"}, dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err,
            "named.bas:1:14: warning: the name after #COMPILE is not used: -o or the source's name names the output "
            "'\"other.exe\"'\n");
  EXPECT_TRUE(file_exists(dir + "/named.obj"));
  EXPECT_FALSE(file_exists(dir + "/other.obj"));
}

}  // namespace
}  // namespace korvex::test
