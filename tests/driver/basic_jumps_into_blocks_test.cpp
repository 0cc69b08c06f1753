// BASIC jumps into blocks: a TRY's protected part, CATCH and FINALLY and a
// FOR body are entered only through their own lines. A GOTO, GOSUB, ON
// GOTO/GOSUB or RESUME label from outside such a part into it is refused
// at the jump, naming its label and the line of the block it would enter,
// and so is an ON ERROR GOTO whose handler label stands in one;
// jumps within a part and outward build.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

const std::string kIntoTry = "a TRY, CATCH or FINALLY part is entered only through its own line";
const std::string kIntoFor = "a FOR body is entered only through its FOR line, which computes the limit";

TEST(BasicJumpsIntoBlocks, EachJumpFromOutsideIsRefusedAtTheJump) {
  // A TRY at line 4 with the jump before it; each part holds a label.
  auto try_block = [](const std::string& jump) {
    return pbmain("  LOCAL k AS LONG\n  " + jump +
                  "\n  TRY\nInBody:\n    PRINT 1\n  CATCH\nInCatch:\n    PRINT 2\n  FINALLY\nInFinally:\n    PRINT 3\n"
                  "  END TRY\n  EXIT FUNCTION\nElsewhere:\n  RETURN\n");
  };
  const only_error_case cases[] = {
      // GOTO into a FOR body: the limit would never be computed.
      {"goto_for.bas", pbmain("  LOCAL i AS LONG\n  GOTO Inside\n  FOR i = 10 TO 5 STEP -1\nInside:\n    PRINT i\n  NEXT\n"),
       "3:8: error: a jump into the FOR at line 4 from outside it: " + kIntoFor + " 'Inside'"},
      // From after the loop, backwards.
      {"goto_for_back.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\nAgain:\n    PRINT i\n  NEXT\n  GOTO Again\n"),
       "7:8: error: a jump into the FOR at line 3 from outside it: " + kIntoFor + " 'Again'"},
      {"gosub_for.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\nStep1:\n    PRINT i\n  NEXT\n  GOSUB Step1\n"),
       "7:9: error: a jump into the FOR at line 3 from outside it: " + kIntoFor + " 'Step1'"},
      {"goto_try.bas", try_block("GOTO InBody"),
       "3:8: error: a jump into the TRY at line 4 from outside it: " + kIntoTry + " 'InBody'"},
      {"gosub_try.bas", try_block("GOSUB InBody"),
       "3:9: error: a jump into the TRY at line 4 from outside it: " + kIntoTry + " 'InBody'"},
      {"on_goto_catch.bas", try_block("ON k GOTO Elsewhere, InCatch"),
       "3:24: error: a jump into the CATCH of the TRY at line 4 from outside it: " + kIntoTry + " 'InCatch'"},
      {"on_gosub_finally.bas", try_block("ON k GOSUB InFinally, Elsewhere"),
       "3:14: error: a jump into the FINALLY of the TRY at line 4 from outside it: " + kIntoTry + " 'InFinally'"},
      // From one part of a TRY into another of the same TRY.
      {"catch_to_body.bas",
       pbmain("  TRY\nRetry:\n    ERROR 5\n  CATCH\n    GOTO Retry\n  END TRY\n"),
       "6:10: error: a jump into the TRY at line 2 from outside it: " + kIntoTry + " 'Retry'"},
      // RESUME from a handler outside the TRY into its protected part.
      {"resume_try.bas",
       pbmain("  ON ERROR GOTO Trap\n  TRY\nAgain:\n    PRINT 1\n  CATCH\n  END TRY\n  EXIT FUNCTION\nTrap:\n"
              "  RESUME Again\n"),
       "10:10: error: a jump into the TRY at line 3 from outside it: " + kIntoTry + " 'Again'"},
      // An inner TRY entered from the outer one's protected part: the block
      // named is the inner one.
      {"into_inner.bas",
       pbmain("  TRY\n    GOTO Deep\n    TRY\nDeep:\n      PRINT 1\n    CATCH\n    END TRY\n  CATCH\n  END TRY\n"),
       "3:10: error: a jump into the TRY at line 4 from outside it: " + kIntoTry + " 'Deep'"},
      // An ON ERROR handler is reached from wherever an error is raised:
      // its label in a FOR body or a TRY part is refused at the ON ERROR,
      // even when that line stands in the same block.
      {"handler_in_for.bas",
       pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\n    ON ERROR GOTO Trap\n    ERROR 5\nTrap:\n    PRINT i\n  NEXT\n"),
       "4:19: error: an error handler inside the FOR at line 3, which an error from outside it would enter: " +
           kIntoFor + " 'Trap'"},
      {"handler_in_try.bas", try_block("ON ERROR GOTO InBody"),
       "3:17: error: an error handler inside the TRY at line 4, which an error from outside it would enter: " +
           kIntoTry + " 'InBody'"},
      {"handler_in_catch.bas",
       pbmain("  TRY\n    ERROR 5\n  CATCH\n    ON ERROR GOTO Again\nAgain:\n    PRINT 2\n  END TRY\n"),
       "5:19: error: an error handler inside the CATCH of the TRY at line 2, which an error from outside it would "
       "enter: " + kIntoTry + " 'Again'"},
  };
  expect_each_only_error(cases, std::size(cases));
}

// Jumps within a part or body, outward from it, and a RESUME that comes
// back into the FOR body its error was raised in, build.
TEST(BasicJumpsIntoBlocks, JumpsWithinAndOutwardBuild) {
  const std::string dir = scratch_dir();
  const std::string source = pbmain(
      "  LOCAL i AS LONG\n"
      "  ON ERROR GOTO Trap\n"
      "  FOR i = 1 TO 3\n"
      "    IF i = 2 THEN GOTO Skip\n"
      "    ERROR 5\n"
      "Skip:\n"
      "    IF i = 3 THEN GOSUB Report\n"
      "  NEXT\n"
      "  TRY\n"
      "    IF i THEN GOTO Done\n"
      "Done:\n"
      "    GOTO Out\n"
      "  CATCH\n"
      "  END TRY\n"
      "Out:\n"
      "  EXIT FUNCTION\n"
      "Report:\n"
      "  RETURN\n"
      "Trap:\n"
      "  RESUME Skip\n");
  write_file(dir + "/within.bas", source);
  command_result r = run_korvex({"-c", "within.bas", "-o", "within.obj"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace korvex::test
