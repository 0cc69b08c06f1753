// BASIC values that fold as their run-time forms compute them, and messages
// at the word they concern: each refusal is the only error of its compile,
// at its line and column, naming what it concerns.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct value_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error but its final newline
};

void expect_refusals(const value_case* cases, size_t count) {
  std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) expect_only_error(dir, cases[i].file, cases[i].source, cases[i].error);
}

// A condition of SWITCH is read as the run-time form reads it, also when
// an earlier one is a constant that decides the pick: a text has no truth.
// An ON list with an empty item is refused at its comma (the item's number
// would jump nowhere), whether the selector is constant or not.
TEST(BasicValues, ChoicesCheckedBeforeTheyFold) {
  const std::string labels = "  EXIT FUNCTION\nA1:\n  RETURN\nA2:\n  RETURN\n";
  const value_case cases[] = {
      {"switch_text_condition.bas", pbmain("  PRINT SWITCH(0, 5, \"a\", 6)\n"),
       "2:22: error: a number is needed here, not a text '\"a\"'"},
      {"switch_text_after_true.bas", pbmain("  PRINT SWITCH(1, 5, \"a\", 6)\n"),
       "2:22: error: a number is needed here, not a text '\"a\"'"},
      {"switch_text_variable.bas", pbmain("  LOCAL s AS STRING\n  PRINT SWITCH(1, 5, s, 6)\n"),
       "3:22: error: expression must be a number here, not a text 's'"},
      {"choose_kinds.bas", pbmain("  PRINT CHOOSE(1, 5, \"a\")\n"),
       "2:9: error: choices must be all numbers or all strings 'CHOOSE'"},
      {"on_gosub_empty.bas", pbmain("  LOCAL k AS LONG\n  ON k GOSUB A1,,A2\n" + labels),
       "3:17: error: ON GOSUB: a label is missing at this comma of the list ','"},
      {"on_goto_constant_empty.bas", pbmain("  ON 1 GOTO A1, , A2\n" + labels),
       "2:17: error: ON GOTO: a label is missing at this comma of the list ','"},
      {"on_goto_leading.bas", pbmain("  LOCAL k AS LONG\n  ON k GOTO , A1\n" + labels),
       "3:13: error: ON GOTO: a label is missing at this comma of the list ','"},
      {"on_goto_trailing.bas", pbmain("  LOCAL k AS LONG\n  ON k GOTO A1,\n" + labels),
       "3:15: error: ON GOTO: a label is missing at this comma of the list ','"},
      {"on_goto_no_list.bas", pbmain("  LOCAL k AS LONG\n  ON k GOTO\n" + labels),
       "3:3: error: ON takes the list of labels to jump to after 'GOTO'"},
  };
  expect_refusals(cases, std::size(cases));
}

// A GLOBAL array that a DIM in a routine gives several dimensions keeps
// that shape everywhere: a DIM of other bounds, of one dimension, a
// subscript count of the other shape and REDIM are refused where written.
TEST(BasicValues, GlobalArrayShapeKeptEverywhere) {
  const std::string global = "GLOBAL w() AS LONG\nSUB Build()\n  DIM w(1 TO 3, 1 TO 3) AS LONG\nEND SUB\n";
  const value_case cases[] = {
      {"other_bounds.bas", global + "SUB Again()\n  DIM w(1 TO 3, 1 TO 4) AS LONG\nEND SUB\n" + pbmain(""),
       "6:3: error: a GLOBAL array keeps the dimensions its first DIM gives it, at line 3 'w'"},
      {"one_dimension.bas", global + pbmain("  DIM w(5)\n"),
       "6:3: error: a GLOBAL array keeps the dimensions its first DIM gives it, at line 3 'w'"},
      {"subscripts_above.bas", "GLOBAL w() AS LONG\n" + pbmain("  PRINT w(1)\n") +
                                   "SUB Build()\n  DIM w(1 TO 3, 1 TO 3) AS LONG\nEND SUB\n",
       "3:3: error: wrong number of array subscripts 'w'"},
      {"redim.bas", global + pbmain("  REDIM w(4)\n"),
       "6:3: error: an array of several dimensions keeps its constant bounds: REDIM takes arrays of one dimension "
       "'w'"},
  };
  expect_refusals(cases, std::size(cases));
}

// ROUND of a CUR amount known while compiling rounds its exact decimal; a
// result past the CUR range is refused at the amount.
TEST(BasicValues, RoundOfACurAmountPastItsRange) {
  const value_case cases[] = {
      {"round_cur_range.bas", pbmain("  PRINT ROUND(CCUR(922337203685477), -15)\n"),
       "2:15: error: value out of range for CUR 'CCUR(922337203685477)'"},
  };
  expect_refusals(cases, std::size(cases));
}

// Each message stands at the word it concerns, on its own physical line:
// a name after the first group of a declaration list, a word of a line
// continued with `_`, a number written past the 64-bit integers (named as
// written); two macros that define one label are both named, and DEF FN
// is named as the form this BASIC does not have; a GUID parameter given
// another value names what it takes.
TEST(BasicValues, MessagesAtTheWord) {
  const std::string macros = "MACRO M1()\n  Again:\nEND MACRO\nMACRO M2()\n  Again:\nEND MACRO\n";
  const value_case cases[] = {
      {"local_second_group.bas", pbmain("  LOCAL a AS LONG, b.c AS LONG\n"),
       "2:20: error: not a name a variable can be declared under 'b.c'"},
      {"local_shared_type.bas", pbmain("  LOCAL d, e, f.g AS LONG\n"),
       "2:15: error: not a name a variable can be declared under 'f.g'"},
      {"local_shared_suffix.bas", pbmain("  LOCAL p, q$ AS LONG\n"),
       "2:12: error: the name's suffix gives it STRING and AS gives it LONG 'q$'"},
      {"joined_tail.bas", pbmain("  PRINT 1 + _\n     2 junk\n"), "3:8: error: unexpected text after the expression 'junk'"},
      {"joined_declaration.bas", pbmain("  DIM a AS _\n  LONG, _\n  b.c AS LONG\n"),
       "4:3: error: not a name a variable can be declared under 'b.c'"},
      {"two_macros_label.bas", macros + pbmain("  M1()\n  M2()\n"),
       "5:3: error: the label is defined by two macros, M1 and M2: a label names one place of a routine 'Again'\n"
       "note: expanded from macro M2 at two_macros_label.bas:9"},
      {"def_fn.bas", pbmain("  DEF FNsq(x) = x * x\n"),
       "2:3: error: DEF FN is not part of this BASIC: write a FUNCTION 'DEF FNsq'"},
      {"def_fn_outside.bas", "DEF FNsq(x) = x * x\n" + pbmain(""),
       "1:1: error: DEF FN is not part of this BASIC: write a FUNCTION 'DEF FNsq'"},
      {"literal_past_integers.bas", pbmain("  q = 99999999999999999999\n"),
       "2:7: error: value out of range '99999999999999999999'"},
      // A GUID parameter takes a GUID or GUID$ of a text, and says so.
      {"guid_argument.bas", "SUB ShowG(g AS GUID)\nEND SUB\n" + pbmain("  LOCAL s AS STRING\n  ShowG s\n"),
       "5:9: error: a GUID takes a GUID or GUID$ of its text, not this value 's'"},
      {"guid_byref_argument.bas", "SUB SetG(BYREF g AS GUID)\nEND SUB\n" + pbmain("  SetG 5\n"),
       "4:8: error: a GUID takes a GUID or GUID$ of its text, not this value '5'"},
  };
  expect_refusals(cases, std::size(cases));
}

}  // namespace
}  // namespace korvex::test
