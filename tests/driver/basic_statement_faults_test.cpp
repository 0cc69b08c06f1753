// BASIC statements that name something they cannot reach, or that are
// refused: each fault is the only message of its compile, at the line it
// stands on, naming what it concerns; nothing the refused statement would
// have opened or declared is reported again later.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct fault_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error after the file name, but its final newline
};

void expect_one_message_each(const fault_case* cases, size_t count) {
  std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) expect_only_error(dir, cases[i].file, cases[i].source, cases[i].error);
}

// EXIT and ITERATE name the kind of block they leave or continue; with no
// open block of that kind (a WHILE is no DO, a FOR or SELECT no DO or WHILE
// for LOOP) the line is refused, as is a
// target no block has, and EXIT SUB or EXIT FUNCTION in the other kind of
// routine.
TEST(BasicStatementFaults, ExitAndIterateNameTheirBlock) {
  const std::string sub = "SUB Tally\n  EXIT FUNCTION\nEND SUB\n";
  const fault_case cases[] = {
      {"exit_do_in_while.bas", pbmain("  WHILE 1\n    EXIT DO\n  WEND\n"), "3:5: error: EXIT DO without DO"},
      {"iterate_do_in_while.bas", pbmain("  WHILE 1\n    ITERATE DO\n  WEND\n"), "3:5: error: ITERATE DO without DO"},
      {"exit_loop_in_for.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\n    EXIT LOOP\n  NEXT\n"),
       "4:5: error: EXIT LOOP without DO or WHILE"},
      {"iterate_loop_in_select.bas", pbmain("  SELECT CASE 1\n    CASE 1\n      ITERATE LOOP\n  END SELECT\n"),
       "4:7: error: ITERATE LOOP without DO or WHILE"},
      {"exit_while_in_do.bas", pbmain("  DO\n    EXIT WHILE\n  LOOP\n"), "3:5: error: EXIT WHILE without WHILE"},
      {"iterate_while_in_for.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\n    ITERATE WHILE\n  NEXT\n"),
       "4:5: error: ITERATE WHILE without WHILE"},
      {"exit_for_in_do.bas", pbmain("  DO\n    EXIT FOR\n  LOOP\n"), "3:5: error: EXIT FOR without FOR"},
      {"exit_select_in_loop.bas", pbmain("  DO\n    EXIT SELECT\n  LOOP\n"), "3:5: error: EXIT SELECT without SELECT"},
      {"exit_target.bas", pbmain("  DO\n    EXIT DO 2\n  LOOP\n"), "3:13: error: EXIT DO takes nothing after it '2'"},
      {"iterate_target.bas", pbmain("  DO\n    ITERATE LOOP NOW\n  LOOP\n"),
       "3:18: error: ITERATE LOOP takes nothing after it 'NOW'"},
      {"exit_sub_in_function.bas", pbmain("  EXIT SUB\n"), "2:3: error: EXIT SUB in a FUNCTION 'PBMAIN'"},
      {"exit_function_in_sub.bas", sub + pbmain("  Tally\n"), "2:3: error: EXIT FUNCTION in a SUB 'Tally'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// A refused OPEN is the only message: its file number belongs to it, so the
// statements after it that use the number (PRINT #, EOF, CLOSE) are not
// refused again, whatever part of the line was refused.
TEST(BasicStatementFaults, ARefusedOpenIsOneMessage) {
  // `open` followed by statements on its number; the OPEN is line 3.
  auto with_uses = [](const std::string& open) {
    return pbmain("  LOCAL f AS STRING\n  " + open +
                  "\n  PRINT #1, 5\n  PRINT EOF(1)\n  LINE INPUT #1, f\n  CLOSE #1\n");
  };
  const fault_case cases[] = {
      {"access.bas", with_uses("OPEN \"a.txt\" FOR OUTPUT ACCESS WRITE AS #1"),
       "3:3: error: OPEN takes no ACCESS clause 'ACCESS WRITE'"},
      {"lock_after.bas", with_uses("OPEN \"a.txt\" FOR BINARY AS #1 LOCK WRITE"),
       "3:3: error: OPEN takes no LOCK clause 'LOCK WRITE'"},
      {"chr.bas", with_uses("OPEN \"a.txt\" FOR INPUT AS #1 CHR = ANSI"),
       "3:3: error: OPEN takes no CHR clause 'CHR = ANSI'"},
      {"mode.bas", with_uses("OPEN \"a.txt\" FOR OUTPT AS #1"),
       "3:3: error: OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required 'OUTPT'"},
      {"no_for.bas", with_uses("OPEN \"a.txt\" AS #1"),
       "3:3: error: OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required"},
      {"twice.bas", with_uses("OPEN \"a.txt\" FOR INPUT AS #1 AS #2"),
       "3:3: error: OPEN: a clause written twice 'AS #2'"},
      {"after_number.bas", with_uses("OPEN \"a.txt\" FOR INPUT AS #1 QUICKLY"),
       "3:32: error: unexpected text after the statement 'QUICKLY'"},
      {"len_mode.bas", with_uses("OPEN \"a.txt\" FOR BINARY AS #1 LEN = 8"),
       "3:3: error: OPEN takes LEN = n for a RANDOM file only 'LEN = 8'"},
      {"name.bas", with_uses("OPEN nowhere FOR INPUT AS #1"), "3:8: error: unknown variable 'nowhere'"},
      {"no_name.bas", with_uses("OPEN FOR INPUT AS #1"), "3:3: error: OPEN: file name required"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// A file number outside #1 to #16, or a variable after AS, is one message
// at the OPEN naming the number; the statements after it on that number
// are not refused again.
TEST(BasicStatementFaults, ARefusedFileNumberIsOneMessage) {
  auto with_uses = [](const std::string& number) {
    return pbmain("  LOCAL f AS LONG, s AS STRING\n  OPEN \"a.txt\" FOR INPUT AS " + number + "\n  LINE INPUT " +
                  number + ", s\n  PRINT " + number + ", 5\n  CLOSE " + number + "\n");
  };
  const std::string variable =
      "OPEN: file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value included, cannot stand "
      "for one";
  const fault_case cases[] = {
      {"above.bas", with_uses("#17"), "3:3: error: OPEN: file numbers are #1 to #16 '#17'"},
      {"zero.bas", with_uses("#0"), "3:3: error: OPEN: file numbers are #1 to #16 '#0'"},
      {"variable.bas", with_uses("#f"), "3:3: error: " + variable + " '#f'"},
      {"variable_case.bas", pbmain("  LOCAL f AS LONG\n  OPEN \"a.txt\" FOR OUTPUT AS # f\n  PRINT #F, 1\n  CLOSE #F\n"),
       "3:3: error: " + variable + " '# f'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// A constant FORMAT$ mask that asks for a part its layout does not build
// is refused at its line, naming the mask: ";" sections, an exponent, a
// second digit field, for every kind of value and also where the value is
// known only at run time.
TEST(BasicStatementFaults, FormatMasksItsLayoutDoesNotBuild) {
  const std::string locals = "  LOCAL d AS DOUBLE, c AS CUR, s AS STRING\n";
  const fault_case cases[] = {
      {"exponent.bas", pbmain("  PRINT FORMAT$(12345.678, \"0.00E+00\")\n"),
       "2:3: error: FORMAT$ mask: an exponent is not supported '0.00E+00'"},
      {"sections.bas", pbmain("  PRINT FORMAT$(-3, \"0;(0)\")\n"),
       "2:3: error: FORMAT$ mask: ; sections are not supported '0;(0)'"},
      {"second_field.bas", pbmain("  PRINT FORMAT$(12, \"00 and 00\")\n"),
       "2:3: error: FORMAT$ mask: a mask holds one number field, for its one value '00 and 00'"},
      {"double_at_run_time.bas", pbmain(locals + "  s = FORMAT$(d, \"#.##e-0\")\n"),
       "3:3: error: FORMAT$ mask: an exponent is not supported '#.##e-0'"},
      {"cur.bas", pbmain(locals + "  s = FORMAT$(c, \"###-####\")\n"),
       "3:3: error: FORMAT$ mask: a mask holds one number field, for its one value '###-####'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// A refused statement is the only message about what it would have opened
// or declared: a FOR, IF, DO, WHILE or SELECT that opened no block is not
// followed by "NEXT without FOR" and its kin, and an array whose DIM ... AT
// is refused is not reported again where it is used. A fractional STEP with
// an integer counter names the STEP; a text given to a number parameter
// names the routine and the parameter.
TEST(BasicStatementFaults, ARefusedStatementIsOneMessage) {
  const std::string counter = "  LOCAL i AS LONG, x AS LONG, s AS STRING\n";
  const std::string show = "SUB Show(BYVAL n AS LONG, t AS STRING)\nEND SUB\n";
  const fault_case cases[] = {
      {"step.bas", pbmain(counter + "  FOR i = 1 TO 2 STEP 0.5\n    PRINT i\n  NEXT\n"),
       "3:3: error: FOR with an integer counter takes an integer STEP '0.5'"},
      {"for_to.bas", pbmain(counter + "  FOR i = 1\n    EXIT FOR\n  NEXT\n"), "3:3: error: FOR requires TO"},
      {"if_then.bas", pbmain(counter + "  IF i = 1\n    PRINT i\n  ELSE\n  END IF\n"), "3:3: error: IF requires THEN"},
      {"do_word.bas", pbmain(counter + "  DO WHLE i < 3\n    EXIT DO\n  LOOP\n"),
       "3:6: error: DO takes WHILE or UNTIL and a condition 'WHLE i < 3'"},
      {"while_text.bas", pbmain(counter + "  WHILE s\n  WEND\n"),
       "3:9: error: expression must be a number here, not a text 's'"},
      {"select.bas", pbmain(counter + "  SELECT CASE nothere\n  CASE 1\n    EXIT SELECT\n  END SELECT\n"),
       "3:15: error: unknown variable 'nothere'"},
      {"dim_at.bas", pbmain(counter + "  DIM a(3) AS LONG AT VARPTR(x)\n  a(1) = 5\n  PRINT a(1)\n"),
       "3:20: error: DIM ... AT is not supported: a variable or array is not laid over memory at an address "
       "'AT VARPTR(x)'"},
      {"local_at.bas", pbmain("  LOCAL x AS LONG, y AS DOUBLE AT 5\n  y = 1\n"),
       "2:32: error: DIM ... AT is not supported: a variable or array is not laid over memory at an address 'AT 5'"},
      {"number_parameter.bas", show + pbmain("  Show \"x\", \"y\"\n"),
       "4:8: error: numeric parameter of Show requires a numeric argument 'n'"},
      {"text_parameter.bas", show + pbmain("  CALL Show(1, 2)\n"),
       "4:16: error: STRING parameter of Show requires a text argument 't'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// An array named without a subscript where a value is read says the
// subscript is missing, wherever the name stands in the expression; named
// alone as a whole argument (UBOUND(a)) it is still the array.
TEST(BasicStatementFaults, ArrayReadWithoutSubscript) {
  const std::string decl = "  DIM a(3) AS LONG\n  LOCAL y AS LONG\n";
  const std::string missing = "an array is read one element at a time: a subscript is missing, name(i) 'a'";
  const fault_case cases[] = {
      {"assign.bas", pbmain(decl + "  y = a\n"), "4:7: error: " + missing},
      {"operand.bas", pbmain(decl + "  y = 2 * a + 1\n"), "4:11: error: " + missing},
      {"negated.bas", pbmain(decl + "  y = -a\n"), "4:8: error: " + missing},
      {"printed.bas", pbmain(decl + "  PRINT y, a\n"), "4:12: error: " + missing},
      {"bounds_kept.bas", pbmain(decl + "  y = UBOUND(a) + a\n"), "4:19: error: " + missing},
  };
  expect_one_message_each(cases, std::size(cases));
}

// A statement that reads into one place refuses a whole array, `a()`,
// naming the array, whichever reader it is.
TEST(BasicStatementFaults, ReadIntoAWholeArray) {
  const std::string open = "  DIM a(3) AS STRING\n  OPEN \"a.txt\" FOR INPUT AS #1\n";
  const std::string array = "an array: write a subscript, or ARRAY COPY / ARRAY ASSIGN for the whole array 'a'";
  const fault_case cases[] = {
      {"line_input_file.bas", pbmain(open + "  LINE INPUT #1, a()\n"), "4:18: error: " + array},
      {"input_file.bas", pbmain(open + "  INPUT #1, a( )\n"), "4:13: error: " + array},
      {"line_input.bas", pbmain(open + "  LINE INPUT \"? \", a()\n"), "4:20: error: " + array},
      {"read.bas", pbmain(open + "  READ a()\n  DATA x\n"), "4:8: error: " + array},
  };
  expect_one_message_each(cases, std::size(cases));
}

// The names before AS share its type; one whose suffix disagrees is
// refused alone, and the line's other names are still declared, so their
// uses under #DIM ALL raise nothing more.
TEST(BasicStatementFaults, ASuffixAgainstAsIsRefusedAlone) {
  const std::string uses = "  b = 1\n  c = 2\n  a$ = \"x\"\n  PRINT b, c, a$\n";
  const fault_case cases[] = {
      {"first.bas", "#DIM ALL\n" + pbmain("  LOCAL a$, b AS CUR, c&\n" + uses),
       "3:9: error: the name's suffix gives it STRING and AS gives it CUR 'a$'"},
      {"static.bas", "#DIM ALL\n" + pbmain("  STATIC b, a$ AS CUR, c&\n" + uses),
       "3:13: error: the name's suffix gives it STRING and AS gives it CUR 'a$'"},
      {"after.bas", "#DIM ALL\n" + pbmain("  DIM b AS CUR, c&, a$ AS LONG\n" + uses),
       "3:21: error: the name's suffix gives it STRING and AS gives it LONG 'a$'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// An equate is one value: a field written after it says so, where it is
// read and where it is stored, also under #DIM ALL.
TEST(BasicStatementFaults, AnEquateHasNoFields) {
  const std::string none = "an equate has no fields: it is one value";
  const fault_case cases[] = {
      {"read.bas", "%Colour = 3\n" + pbmain("  PRINT %Colour.Green\n"), "3:9: error: " + none + " '%Colour'"},
      {"stored.bas", "%Colour = 3\n" + pbmain("  %Colour.Green = 2\n"), "3:3: error: " + none + " '%Colour'"},
      {"text.bas", "#DIM ALL\n$T = \"a\"\n" + pbmain("  PRINT 1 + LEN($T.Size)\n"), "4:17: error: " + none + " '$T'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// INCR and DECR change numbers: a pointer is refused naming it (p = p + 1
// moves it by whole elements instead).
TEST(BasicStatementFaults, IncrAndDecrOfAPointer) {
  const std::string decl = "  LOCAL x AS LONG, p AS LONG PTR\n  p = VARPTR(x)\n";
  const fault_case cases[] = {
      {"incr.bas", pbmain(decl + "  INCR p\n"), "4:8: error: INCR changes number and VARIANT places, not a pointer 'p'"},
      {"decr.bas", pbmain(decl + "  DECR p, 2\n"), "4:8: error: DECR changes number and VARIANT places, not a pointer 'p'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// Once a statement keyword names one of the program's routines, every line
// that starts with the word calls it: a line written in another form of the
// statement (a file number, a second keyword, a mask, a separator no
// argument list holds) is refused at the word, naming it, not with what its
// words would mean as arguments.
TEST(BasicStatementFaults, OtherFormsOfAStatementNamingARoutine) {
  auto sub = [](const std::string& header, const std::string& body) {
    return header + "\nEND " + header.substr(0, header.find(' ')) + "\n" + pbmain(body);
  };
  const std::string calls_sub =
      "error: the word calls the program's SUB here and the rest of the line is not its arguments: rename the SUB to "
      "write the statement ";
  const fault_case cases[] = {
      {"print_file.bas", sub("SUB Print(BYVAL v AS LONG)", "  PRINT #1, 5\n"), "4:3: " + calls_sub + "'PRINT'"},
      {"print_using.bas", sub("SUB Print(BYVAL v AS LONG)", "  Print USING \"##\"; 5\n"),
       "4:3: " + calls_sub + "'Print'"},
      {"print_zones.bas", sub("SUB Print(BYVAL v AS LONG)", "  PRINT 1; 2\n"), "4:3: " + calls_sub + "'PRINT'"},
      {"line_input.bas", sub("SUB Line", "  LOCAL s AS STRING\n  LINE INPUT s\n"), "5:3: " + calls_sub + "'LINE'"},
      {"get_file.bas", sub("SUB Get(BYVAL n AS LONG)", "  LOCAL s AS STRING\n  GET #1, , s\n"),
       "5:3: " + calls_sub + "'GET'"},
      {"array_sort.bas", sub("SUB Array", "  DIM a(3) AS LONG\n  ARRAY SORT a()\n"), "5:3: " + calls_sub + "'ARRAY'"},
      {"name_as.bas", sub("SUB Name(BYVAL t AS STRING)", "  NAME \"a\" AS \"b\"\n"), "4:3: " + calls_sub + "'NAME'"},
      {"rotate_left.bas", sub("SUB Rotate", "  LOCAL x AS LONG\n  x = 1 : ROTATE LEFT x, 3\n"),
       "5:11: " + calls_sub + "'ROTATE'"},
      {"input_function.bas", sub("FUNCTION Input() AS LONG", "  LOCAL s AS STRING\n  INPUT \"? \"; s\n"),
       "5:3: error: the word calls the program's FUNCTION here and the rest of the line is not its arguments: "
       "rename the FUNCTION to write the statement 'INPUT'"},
  };
  expect_one_message_each(cases, std::size(cases));
}

// A label in a MACRO body is defined in the routine that uses the macro; a
// second use in that routine would define it again, and is refused at the
// label's line with a note naming the use. A label of the routine's own is
// one definition of the name as well.
TEST(BasicStatementFaults, ALabelInAMacroIsOneLabelOfTheRoutine) {
  const std::string loop = "MACRO Loop3()\n  i = 0\nAgain:\n  i = i + 1\n  IF i < 3 THEN GOTO Again\nEND MACRO\n";
  const std::string mark = "MACRO Mark()\nAgain:\nEND MACRO\n";
  const fault_case cases[] = {
      {"twice.bas", loop + pbmain("  LOCAL i AS LONG\n  Loop3()\n  Loop3()\n"),
       "3:1: error: a label in a MACRO used twice in one routine needs MACROTEMP 'Again'\n"
       "note: expanded from macro Loop3 at twice.bas:10"},
      {"routine_label.bas", mark + pbmain("Again:\n  Mark()\n"),
       "2:1: error: the name is already defined by the label at line 5 'Again'\n"
       "note: expanded from macro Mark at routine_label.bas:6"},
  };
  expect_one_message_each(cases, std::size(cases));
}

}  // namespace
}  // namespace korvex::test
