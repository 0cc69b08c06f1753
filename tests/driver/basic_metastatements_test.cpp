// BASIC metastatements are read by one reader whether their branch of #IF
// is compiled or not: text after what a line takes is refused at its
// column, naming it, outside the routines, in a body and in a routine that
// a skipped branch holds; a block metastatement needs its end; a read of
// an equate where an #UNDEF left none in force is refused naming it; and
// the declaration lines ENUM, DEFINT and SPLIT's array are read to their
// end.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

const std::string kMetaMain = pbmain("  PRINT 1\n");
const std::string kMetaNothingAfter = " takes nothing after it 'junk'";

// After a false #IF the branch words are read as after a true one: a word
// after #ELSE or #ENDIF is refused at it, not taken for another line (which
// would drop the #ELSE branch or leave the #IF open).
TEST(BasicMetastatements, BranchWordsReadToTheirEnd) {
  const only_error_case cases[] = {
      {"else_after_false.bas", "#IF 0\n%A = 1\n#ELSE junk\n" + kMetaMain + "#ENDIF\n", "3:7: error: #ELSE" + kMetaNothingAfter},
      {"else_after_true.bas", "#IF 1\n" + kMetaMain + "#ELSE junk\n#ENDIF\n", "5:7: error: #ELSE" + kMetaNothingAfter},
      {"endif_after_false.bas", "#IF 0\n%A = 1\n#ENDIF junk\n" + kMetaMain, "3:8: error: #ENDIF" + kMetaNothingAfter},
      {"endif_in_skipped.bas", "#IF 0\n#IF 1\n#ENDIF junk\n#ENDIF\n" + kMetaMain, "3:8: error: #ENDIF" + kMetaNothingAfter},
      {"elseif_skipped.bas", "#IF 1\n%A = 1\n#ELSEIF 1 junk\n#ENDIF\n" + kMetaMain,
       "3:11: error: #ELSEIF takes a condition and nothing after it 'junk'"},
      {"elseif_compiled.bas", "#IF 0\n#ELSEIF %A = 2 junk\n#ENDIF\n" + kMetaMain,
       "2:16: error: #ELSEIF takes a condition and nothing after it 'junk'"},
      {"if_in_skipped.bas", "#IF 0\n#IF %DEF(%A) junk\n#ENDIF\n#ENDIF\n" + kMetaMain,
       "2:14: error: #IF takes a condition and nothing after it 'junk'"},
      {"else_body_false.bas", pbmain("  #IF 0\n  PRINT 1\n  #ELSE junk\n  PRINT 2\n  #ENDIF\n"),
       "4:9: error: #ELSE" + kMetaNothingAfter},
      {"endif_body.bas", pbmain("  #IF 0\n  PRINT 1\n  #ENDIF junk\n"), "4:10: error: #ENDIF" + kMetaNothingAfter},
      {"elseif_body_skipped.bas", pbmain("  #IF 1\n  PRINT 1\n  #ELSEIF 1 junk\n  #ENDIF\n"),
       "4:13: error: #ELSEIF takes a condition and nothing after it 'junk'"},
      {"word_in_skipped_body.bas", pbmain("  #IF 0\n  #DEBUG HOOKS ON junk\n  #ENDIF\n"),
       "3:19: error: #DEBUG takes HOOKS ON or HOOKS OFF 'junk'"},
      // A routine that a skipped branch holds is read all the same.
      {"skipped_routine.bas", "#IF 0\nSUB S\n  #IF 1\n  #ELSE junk\n  #ENDIF\nEND SUB\n#ENDIF\n" + kMetaMain,
       "4:9: error: #ELSE" + kMetaNothingAfter},
      {"skipped_routine_open.bas", "#IF 0\nSUB S\n  #IF 1\nEND SUB\n#ENDIF\n" + kMetaMain, "3:3: error: #IF without #ENDIF"},
      {"skipped_routine_stray.bas", "#IF 0\nSUB S\n  #ENDIF\nEND SUB\n#ENDIF\n" + kMetaMain,
       "3:3: error: #ENDIF without #IF"},
      // Text after a metastatement is its own: a ':' does not end it.
      {"endif_colon.bas", pbmain("  #IF 1\n  #ENDIF : PRINT 2\n"), "3:10: error: #ENDIF takes nothing after it ': PRINT 2'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// #UNDEF names one equate; a read where no definition of the name is in
// force is refused naming it, in a routine above its definition as below
// its #UNDEF.
TEST(BasicMetastatements, UndefTakesOneName) {
  const only_error_case cases[] = {
      {"undef_word.bas", "#DEFINE QA 1\n#UNDEF QA junk\n" + kMetaMain, "2:11: error: #UNDEF takes one name 'junk'"},
      {"undef_two.bas", "#DEFINE QA 1\n#DEFINE QB 2\n#UNDEF QA, QB\n" + kMetaMain, "3:10: error: #UNDEF takes one name ', QB'"},
      {"undef_alone.bas", "#UNDEF\n" + kMetaMain, "1:1: error: #UNDEF takes one name '#UNDEF'"},
      {"undef_body.bas", pbmain("  #UNDEF QA junk\n"), "2:13: error: #UNDEF takes one name 'junk'"},
      {"undef_skipped.bas", "#IF 0\n#UNDEF QA, QB\n#ENDIF\n" + kMetaMain, "2:10: error: #UNDEF takes one name ', QB'"},
      {"read_after_undef.bas", "#DEFINE QA 1\n#UNDEF QA\n" + pbmain("  PRINT %QA\n"),
       "4:9: error: undefined or non-constant equate '%QA'"},
      {"read_above_definition.bas", pbmain("  PRINT %QA\n") + "#DEFINE QA 1\n#UNDEF QA\n",
       "2:9: error: undefined or non-constant equate '%QA'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// A block that no end closes would swallow the rest of the program; its
// end is read as any metastatement.
TEST(BasicMetastatements, BlocksNeedTheirEnds) {
  const only_error_case cases[] = {
      {"hook_open.bas", "#HOOK total OnTotal\n" + kMetaMain, "1:1: error: #HOOK without #ENDHOOK"},
      {"asm_open.bas", "#ASM\nret\n" + kMetaMain, "1:1: error: #ASM without #ENDASM"},
      {"endhook_word.bas", "#HOOK total OnTotal\n#ENDHOOK junk\n" + kMetaMain, "2:10: error: #ENDHOOK" + kMetaNothingAfter},
      // Inside a routine as outside, where the branch is compiled.
      {"hook_open_body.bas", pbmain("  #HOOK total OnTotal\n  PRINT 1\n"), "2:3: error: #HOOK without #ENDHOOK"},
      {"endhook_word_body.bas", pbmain("  #HOOK total OnTotal\n  #ENDHOOK junk\n"),
       "3:12: error: #ENDHOOK" + kMetaNothingAfter},
      {"enum_end_word.bas", "ENUM Colors\n  cRed\nEND ENUM junk\n" + kMetaMain, "3:10: error: END ENUM" + kMetaNothingAfter},
      {"enum_open.bas", "ENUM Colors\n  cRed\n" + kMetaMain, "1:1: error: ENUM without END ENUM"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// Declaration lines read to their end: an ENUM member is one name (then =
// and its value), DEFINT takes letter ranges, SPLIT fills a whole array.
TEST(BasicMetastatements, DeclarationLinesReadToTheirEnd) {
  const std::string kMember = "error: an ENUM member is one name, then = and its value ";
  const std::string kLetters = "error: DEFINT, DEFLNG and DEFQUD take letters and ranges of letters, as A-Z or A-C, X ";
  const only_error_case cases[] = {
      {"member_word.bas", "ENUM Colors\n  cRed junk\nEND ENUM\n" + kMetaMain, "2:8: " + kMember + "'junk'"},
      {"member_two.bas", "ENUM Colors\n  cRed, cGreen\nEND ENUM\n" + kMetaMain, "2:7: " + kMember + "', cGreen'"},
      {"member_digit.bas", "ENUM Colors\n  1abc\nEND ENUM\n" + kMetaMain, "2:3: " + kMember + "'1abc'"},
      {"member_unnamed.bas", "ENUM Colors\n  = 4\nEND ENUM\n" + kMetaMain, "2:3: " + kMember + "'= 4'"},
      {"defint_word.bas", "DEFINT A-Z junk\n" + kMetaMain, "1:12: " + kLetters + "'junk'"},
      {"defint_body.bas", pbmain("  DEFLNG I-N junk\n"), "2:14: " + kLetters + "'junk'"},
      {"defint_alone.bas", "DEFQUD\n" + kMetaMain, "1:1: " + kLetters + "'DEFQUD'"},
      {"defint_open_range.bas", "DEFINT A-\n" + kMetaMain, "1:9: " + kLetters + "'-'"},
      {"split_word.bas", pbmain("  DIM sa() AS STRING\n  SPLIT \"a,b,c\", \",\" INTO sa() junk\n"),
       "3:32: error: unexpected text after the statement 'junk'"},
      {"split_element.bas", pbmain("  DIM sa() AS STRING\n  SPLIT \"a,b,c\", \",\" INTO sa(4)\n"),
       "3:27: error: SPLIT fills a whole array: an array element is not supported as its target 'sa(4)'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// What the reader takes builds: a comment after a metastatement's words,
// an #INCLUDE of a quoted name, letter ranges, ENUM members with values.
TEST(BasicMetastatements, WhatTheReaderTakesBuilds) {
  std::string dir = scratch_dir();
  write_file(dir + "/parts.inc", "%PART = 2\n");
  std::string source = "#COMPILE EXE REM a program\n#INCLUDE \"parts.inc\" REM its equates\n#IF 0\n#ELSE REM taken\n"
                       "DEFINT A-C, X, Y-Z\nENUM Colors\n  cRed\n  cGreen = 5\nEND ENUM\n#ENDIF REM done\n" +
                       pbmain("  #IF %PART = 2 REM from the file\n  PRINT cGreen\n  #ENDIF\n");
  write_file(dir + "/taken.bas", source);
  command_result r = run_korvex({"-c", "taken.bas"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 600);
}

}  // namespace
}  // namespace korvex::test
