// BASIC names and the places a statement stores into, seen from outside:
// a name means one thing whatever its case or type suffix, a second
// definition of it is refused naming the first, and a store into a place
// that cannot take the value (a constant, an array without its subscript,
// a record given a number) is refused at the store, naming the place.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
// Named: the driver's tests are compiled as one unit, whose other files
// have helpers of these names.
namespace names_places {

struct refusal_case {
  const char* file;
  std::string source;
  std::string diagnostic;  // a line of standard error, position included
};

std::string in_main(const std::string& body) { return "FUNCTION PBMAIN() AS LONG\n" + body + "END FUNCTION\n"; }

// The compile fails (not by a signal) with `diagnostic` and leaves no
// object behind.
void expect_refused(const std::string& dir, const refusal_case& c) {
  SCOPED_TRACE(c.file);
  std::string path = dir + "/" + c.file;
  write_file(path, c.source);
  std::string object = path + ".obj";
  auto r = run_korvex({"-c", path, "-o", object});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.exit_code, -1);
  EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << r.err.substr(0, 600);
  EXPECT_FALSE(file_exists(object));
}

void expect_all_refused(const refusal_case* begin, const refusal_case* end) {
  std::string dir = scratch_dir();
  for (const refusal_case* c = begin; c != end; ++c) expect_refused(dir, *c);
}

const std::string kRecord = "TYPE Pt\n  x AS LONG\nEND TYPE\n";

// Every statement that stores into a named place refuses a constant (of
// the routine or of the program), an array written without a subscript
// and a record given a value, at the store, naming it; #DIM ALL changes
// nothing of that.
TEST(BasicNamesPlaces, StoresIntoPlacesThatCannotTakeThem) {
  const std::string constant = "a constant: its value cannot be changed";
  const std::string array = "an array: write a subscript, or ARRAY COPY / ARRAY ASSIGN for the whole array";
  const std::string record = "a record: it takes a record of its TYPE, a value goes into one of its fields";
  const refusal_case cases[] = {
      {"const_assign.bas", "CONST K = 3\n" + in_main("  K = 5\n"), "const_assign.bas:3:3: error: " + constant + " 'K'"},
      {"const_local.bas", in_main("  CONST K = 3\n  K = K + 1\n"), "const_local.bas:3:3: error: " + constant + " 'K'"},
      {"const_incr.bas", in_main("  CONST K = 3\n  INCR K\n"), "const_incr.bas:3:8: error: " + constant + " 'K'"},
      {"const_decr.bas", "CONST K = 3\n" + in_main("  DECR K, 2\n"), "const_decr.bas:3:8: error: " + constant + " 'K'"},
      {"const_swap.bas", "#DIM ALL\nCONST K = 3\n" + in_main("  LOCAL y AS LONG\n  SWAP y, K\n"),
       "const_swap.bas:5:11: error: " + constant + " 'K'"},
      {"const_input.bas", in_main("  CONST K = 3\n  INPUT K\n"), "const_input.bas:3:9: error: " + constant + " 'K'"},
      {"const_read.bas", "CONST K = 3\n" + in_main("  READ K\n  DATA 4\n"),
       "const_read.bas:3:8: error: " + constant + " 'K'"},
      {"const_line_input.bas", "CONST T = \"a\"\n" + in_main("  LINE INPUT T\n"),
       "const_line_input.bas:3:14: error: " + constant + " 'T'"},
      {"const_for.bas", "CONST K = 3\n" + in_main("  FOR K = 1 TO 2\n  NEXT\n"),
       "const_for.bas:3:7: error: " + constant + " 'K'"},
      {"array_store.bas", in_main("  DIM a(3) AS LONG\n  a = 5\n"), "array_store.bas:3:3: error: " + array + " 'a'"},
      {"array_plus.bas", "#DIM ALL\n" + in_main("  DIM a(3) AS LONG\n  a = a + 1\n"),
       "array_plus.bas:4:3: error: " + array + " 'a'"},
      {"array_copy.bas", in_main("  DIM a(3) AS LONG, b(3) AS LONG\n  a = b\n"),
       "array_copy.bas:3:3: error: " + array + " 'a'"},
      {"array_incr.bas", in_main("  DIM a(3) AS LONG\n  INCR a\n"), "array_incr.bas:3:8: error: " + array + " 'a'"},
      {"record_number.bas", kRecord + in_main("  LOCAL r AS Pt\n  r = 5\n"),
       "record_number.bas:6:3: error: " + record + " 'r'"},
      {"record_input.bas", kRecord + in_main("  LOCAL r AS Pt\n  INPUT r\n"),
       "record_input.bas:6:9: error: INPUT reads into number and string places, not a record 'r'"},
  };
  expect_all_refused(std::begin(cases), std::end(cases));
}

// One name, one key: a suffix does not make a second variable, so a name
// first stored a text cannot then be given a number, and a name first
// stored a number cannot be written with the suffix of a text.
TEST(BasicNamesPlaces, ASuffixNamesTheSameVariable) {
  const refusal_case cases[] = {
      {"text_then_number.bas", in_main("  x$ = \"abc\"\n  x = 5\n"),
       "text_then_number.bas:3:3: error: cannot assign non-string to STRING/WSTRING variable 'x$'"},
      {"number_then_text.bas", in_main("  x = 5\n  x$ = \"abc\"\n"),
       "number_then_text.bas:3:3: error: the name's suffix gives it STRING and the variable is QUAD 'x$'"},
  };
  expect_all_refused(std::begin(cases), std::end(cases));
}

// A type suffix at a use is a type: a name whose suffix gives it another
// type than its own (declared, or made by its first store) is refused at
// the name, naming it, wherever it stands; a CONST and a FUNCTION have the
// type of their value. A variable made under a builtin's name with another
// suffix (err%, timer!) is refused as the builtin's own name is.
TEST(BasicNamesPlaces, ASuffixOfAnotherTypeIsRefusedAtTheName) {
  const std::string gives = "error: the name's suffix gives it ";
  const refusal_case cases[] = {
      {"local_store.bas", in_main("  LOCAL d AS LONG\n  d# = 2.5\n"),
       "local_store.bas:3:3: " + gives + "DOUBLE and the variable is LONG 'd#'"},
      {"first_store.bas", in_main("  n% = 1\n  n# = 2.5\n"),
       "first_store.bas:3:3: " + gives + "DOUBLE and the variable is INTEGER 'n#'"},
      {"print_text.bas", in_main("  LOCAL v AS LONG\n  PRINT \"v=\"; v$\n"),
       "print_text.bas:3:15: " + gives + "STRING and the variable is LONG 'v$'"},
      {"array_element.bas", in_main("  DIM a(3) AS LONG\n  a(1) = 4\n  PRINT a#(1)\n"),
       "array_element.bas:4:9: " + gives + "DOUBLE and the variable is an array of LONG 'a#'"},
      {"for_counter.bas", in_main("  LOCAL i AS LONG\n  FOR i# = 0.5 TO 2\n  NEXT\n"),
       "for_counter.bas:3:7: " + gives + "DOUBLE and the variable is LONG 'i#'"},
      {"read_item.bas", in_main("  LOCAL i AS LONG\n  READ i#\n  DATA 1.5\n"),
       "read_item.bas:3:8: " + gives + "DOUBLE and the variable is LONG 'i#'"},
      {"incr_amount.bas", in_main("  LOCAL i AS LONG\n  INCR i#, 0.5\n"),
       "incr_amount.bas:3:8: " + gives + "DOUBLE and the variable is LONG 'i#'"},
      {"parameter.bas", "SUB S(BYVAL k AS LONG)\n  k! = 2\nEND SUB\n" + in_main("  S 1\n"),
       "parameter.bas:2:3: " + gives + "SINGLE and the variable is LONG 'k!'"},
      {"global.bas", "GLOBAL g AS STRING\n" + in_main("  g& = 3\n"),
       "global.bas:3:3: " + gives + "LONG and the variable is STRING 'g&'"},
      {"result.bas", "FUNCTION F&()\n  F# = 2.5\nEND FUNCTION\n" + in_main("  PRINT F()\n"),
       "result.bas:2:3: " + gives + "DOUBLE and the variable is LONG 'F#'"},
      {"call.bas", "FUNCTION Twice&(BYVAL k AS LONG)\n  Twice = k * 2\nEND FUNCTION\n" + in_main("  PRINT Twice#(3)\n"),
       "call.bas:5:9: " + gives + "DOUBLE and the FUNCTION gives LONG 'Twice#'"},
      {"program_const.bas", "CONST Limit = 3\n" + in_main("  PRINT Limit$\n"),
       "program_const.bas:3:9: " + gives + "STRING and the constant is QUAD 'Limit$'"},
      {"routine_const.bas", in_main("  CONST Half = 3.5\n  PRINT Half!\n"),
       "routine_const.bas:3:9: " + gives + "SINGLE and the constant is DOUBLE 'Half!'"},
      {"err_suffix.bas", in_main("  err% = 7\n  PRINT ERR\n"),
       "err_suffix.bas:2:3: error: a builtin of this name cannot be assigned 'err%'"},
      {"timer_suffix.bas", in_main("  timer! = 3\n"),
       "timer_suffix.bas:2:3: error: a builtin of this name cannot be assigned 'timer!'"},
      {"time_counter.bas", in_main("  FOR time = 1 TO 2\n  NEXT\n"),
       "time_counter.bas:2:7: error: a builtin of this name cannot be assigned 'time'"},
      {"curdir_input.bas", in_main("  INPUT curdir\n"),
       "curdir_input.bas:2:9: error: a builtin of this name cannot be assigned 'curdir'"},
  };
  expect_all_refused(std::begin(cases), std::end(cases));
}

// An equate is a constant: every statement that stores into a place refuses
// %N and $T at the name, as it refuses a CONST. A CONST is one name with
// and without its suffix.
TEST(BasicNamesPlaces, EquatesAndConstantsAreNoPlaces) {
  const std::string constant = "error: a constant: its value cannot be changed";
  const std::string equates = "%N = 5\n$T = \"t\"\n";
  const refusal_case cases[] = {
      {"for_equate.bas", equates + in_main("  FOR %N = 1 TO 3\n    PRINT %N\n  NEXT\n"),
       "for_equate.bas:4:7: " + constant + " '%N'"},
      {"let_equate.bas", equates + in_main("  LET %N = 9\n"), "let_equate.bas:4:7: " + constant + " '%N'"},
      {"line_input.bas", equates + in_main("  LINE INPUT $T\n"), "line_input.bas:4:14: " + constant + " '$T'"},
      {"read_list.bas", equates + in_main("  LOCAL x AS LONG\n  READ x, $T\n  DATA 1, \"a\"\n"),
       "read_list.bas:5:11: " + constant + " '$T'"},
      {"lset.bas", equates + in_main("  LSET $T = \"ab\"\n"), "lset.bas:4:8: " + constant + " '$T'"},
      {"mid.bas", equates + in_main("  MID$($T, 1, 1) = \"x\"\n"), "mid.bas:4:8: " + constant + " '$T'"},
      {"split.bas", equates + in_main("  SPLIT \"a,b\", \",\", $T\n"), "split.bas:4:21: " + constant + " '$T'"},
      {"bit.bas", equates + in_main("  BIT SET %N, 1\n"), "bit.bas:4:11: " + constant + " '%N'"},
      {"const_suffix.bas", "CONST Limit = 3\n" + in_main("  Limit& = 9\n"),
       "const_suffix.bas:3:3: " + constant + " 'Limit&'"},
      {"const_twice.bas", "CONST Work = 3\nCONST work& = 4\n" + in_main(""),
       "const_twice.bas:2:1: error: equate defined again with another value than at line 1 'work&'"},
  };
  expect_all_refused(std::begin(cases), std::end(cases));
}

// A definition that would take a name from another one in its scope, or
// that a line of the language reads as its own word, is refused at its line.
TEST(BasicNamesPlaces, DefinitionsThatWouldShareAName) {
  const refusal_case cases[] = {
      {"const_function.bas",
       "CONST Work = 3\nFUNCTION Work() AS LONG\n  Work = 9\nEND FUNCTION\n" + in_main("  PRINT Work\n"),
       "const_function.bas:2:1: error: the name is already defined by the CONST at line 1 'Work'"},
      {"sub_const.bas", "SUB Tick()\nEND SUB\nCONST Tick = 1\n" + in_main(""),
       "sub_const.bas:3:7: error: the name is already defined by the SUB at line 1 'Tick'"},
      {"global_const.bas", "GLOBAL Level AS LONG\nCONST Level = 2\n" + in_main(""),
       "global_const.bas:2:7: error: the name is already defined by the GLOBAL at line 1 'Level'"},
      // A FUNCTION's suffix is part of no name of its own.
      {"suffix_twice.bas", "FUNCTION F&()\nEND FUNCTION\nFUNCTION F$()\nEND FUNCTION\n" + in_main(""),
       "suffix_twice.bas:3:1: error: the name is already defined by the FUNCTION at line 1 'F$'"},
      {"declare_lib.bas",
       "DECLARE FUNCTION Ticks LIB \"kernel32.dll\" ALIAS \"GetTickCount\" () AS DWORD\n"
       "DECLARE FUNCTION Ticks LIB \"user32.dll\" ALIAS \"GetTickCount\" () AS DWORD\n" + in_main(""),
       "declare_lib.bas:2:1: error: DECLARE differs from the DECLARE of that name at line 1 'Ticks'"},
      {"declare_alias.bas",
       "DECLARE FUNCTION Ticks LIB \"kernel32.dll\" ALIAS \"GetTickCount\" () AS DWORD\n"
       "DECLARE FUNCTION Ticks LIB \"kernel32.dll\" ALIAS \"GetTickCount64\" () AS DWORD\n" + in_main(""),
       "declare_alias.bas:2:1: error: DECLARE differs from the DECLARE of that name at line 1 'Ticks'"},
      {"declare_params.bas",
       "DECLARE SUB Tone LIB \"kernel32.dll\" ALIAS \"Beep\" (BYVAL a AS DWORD, BYVAL b AS DWORD)\n"
       "DECLARE SUB Tone LIB \"kernel32.dll\" ALIAS \"Beep\" (BYVAL a AS DWORD)\n" + in_main(""),
       "declare_params.bas:2:1: error: DECLARE differs from the DECLARE of that name at line 1 'Tone'"},
      {"declare_result.bas",
       "DECLARE FUNCTION Ticks LIB \"kernel32.dll\" ALIAS \"GetTickCount\" () AS DWORD\n"
       "DECLARE FUNCTION Ticks LIB \"kernel32.dll\" ALIAS \"GetTickCount\" () AS QUAD\n" + in_main(""),
       "declare_result.bas:2:1: error: DECLARE differs from the DECLARE of that name at line 1 'Ticks'"},
      {"macro_params.bas", "MACRO Twice(a, b, A)\n  PRINT a\nEND MACRO\n" + in_main(""),
       "macro_params.bas:1:19: error: two parameters of the MACRO have one name 'A'"},
      {"rem_local.bas", in_main("  LOCAL rem AS LONG\n"),
       "rem_local.bas:2:9: error: REM begins a comment: it cannot name a variable 'rem'"},
      {"using_local.bas", in_main("  LOCAL using AS LONG\n"),
       "using_local.bas:2:9: error: USING begins the mask of PRINT USING: it cannot name a variable 'using'"},
      {"using_implicit.bas", in_main("  using = 4\n"),
       "using_implicit.bas:2:3: error: USING begins the mask of PRINT USING: it cannot name a variable 'using'"},
      // A DIM gives a GLOBAL array its bounds in the type it was declared
      // with, as it does for a LOCAL.
      {"global_dim_type.bas", "GLOBAL g() AS LONG\n" + in_main("  DIM g(3) AS DOUBLE\n"),
       "global_dim_type.bas:3:7: error: the name is already defined by the GLOBAL at line 1 'g'"},
      {"global_used_above.bas",
       "GLOBAL total AS LONG\n" + in_main("  total = 4\n  PRINT total\n  LOCAL total AS LONG\n"),
       "global_used_above.bas:5:9: error: the GLOBAL of this name is used above, at line 3: a LOCAL or STATIC of its "
       "name holds for the whole routine 'total'"},
      {"global_static_above.bas", "GLOBAL n AS LONG\nSUB S()\n  INCR n\n  STATIC n AS LONG\nEND SUB\n" + in_main(""),
       "global_static_above.bas:4:10: error: the GLOBAL of this name is used above, at line 3: a LOCAL or STATIC of "
       "its name holds for the whole routine 'n'"},
  };
  expect_all_refused(std::begin(cases), std::end(cases));
}

// What a parameter's header says must be what its calls can do: BYVAL and
// OPTIONAL before an array, and a default value without OPTIONAL, are
// refused at the word.
TEST(BasicNamesPlaces, ParameterWordsThatCannotHold) {
  const refusal_case cases[] = {
      {"byval_array.bas", "SUB S(BYVAL a() AS LONG)\nEND SUB\n" + in_main(""),
       "byval_array.bas:1:7: error: an array parameter is the caller's array: BYVAL cannot copy it 'a()'"},
      {"optional_array.bas", "SUB S(OPTIONAL a() AS LONG)\nEND SUB\n" + in_main(""),
       "optional_array.bas:1:7: error: an array parameter cannot be OPTIONAL: a call always lends an array 'a()'"},
      {"default_value.bas", "SUB S(BYVAL x AS LONG = 4)\nEND SUB\n" + in_main(""),
       "default_value.bas:1:25: error: a default value belongs to an OPTIONAL parameter: write OPTIONAL before it "
       "'x'"},
  };
  expect_all_refused(std::begin(cases), std::end(cases));
}

// A value or a place of the wrong kind is one message, at the operand or
// place as written and naming it: the record, the text, a builtin's
// argument, the pair SWAP cannot exchange, a long expression by its first
// characters; a place no store may change (a constant, an array without
// its subscript, a builtin), whichever statement stores into it; the side
// of an operator that it does not take, or the operator itself.
TEST(BasicNamesPlaces, AKindFaultNamesItsOperandAtItsColumn) {
  const std::string fixture = kRecord + "SUB Bump(BYREF v AS LONG)\n  v = v + 1\nEND SUB\n";
  const auto at_line_9 = [&](const std::string& statement) {
    return fixture + in_main("  LOCAL r AS Pt, n AS LONG, s AS STRING, d AS DOUBLE, c AS CUR, v AS VARIANT : "
                             "DIM a(3) AS LONG : CONST K = 3\n  " +
                             statement + "\n");
  };
  const std::string number = "expression must be a number here, not ";
  const std::string constant = "a constant: its value cannot be changed";
  const std::string array = "an array: write a subscript, or ARRAY COPY / ARRAY ASSIGN for the whole array";
  struct kind_case {
    const char* file;
    const char* statement;
    std::string error;  // line 9, column and message
  };
  const kind_case cases[] = {
      {"byref_call.bas", "Bump r", "9:8: error: " + number + "a record 'r'"},
      {"call_byref.bas", "CALL Bump(r)", "9:13: error: " + number + "a record 'r'"},
      {"self_plus.bas", "r = r + 1", "9:7: error: " + number + "a record 'r'"},
      {"store.bas", "n = r", "9:7: error: " + number + "a record 'r'"},
      {"print_sum.bas", "PRINT r + 1", "9:9: error: " + number + "a record 'r'"},
      {"inner.bas", "n = 1 + r * 2", "9:11: error: " + number + "a record 'r'"},
      {"negated.bas", "n = -r", "9:8: error: " + number + "a record 'r'"},
      {"condition.bas", "IF r THEN n = 1", "9:6: error: " + number + "a record 'r'"},
      {"text_operand.bas", "n = 2 * (s + \"a\") - 1", "9:11: error: " + number + "a text '(s + \"a\")'"},
      {"long_operand.bas", "n = 1 - (s + \"abcdefghijklmnopqrstuvwxyz0123456789\")",
       "9:11: error: " + number + "a text '(s + \"abcdefghijklmnopqrstuvwxyz...'"},
      {"statement_operand.bas", "THREAD STATUS r TO n", "9:17: error: " + number + "a record 'r'"},
      {"builtin_argument.bas", "n = ASC(r)", "9:11: error: ASC takes a text as argument 1, not a record 'r'"},
      {"text_wanted.bas", "POKE$ n, 65", "9:12: error: expression must be a text here (STR$ makes a number a text) '65'"},
      {"for_counter.bas", "FOR r = 1 TO 3 : NEXT", "9:7: error: FOR counts in number places, not a record 'r'"},
      {"swap_pair.bas", "SWAP r, n",
       "9:8: error: SWAP exchanges two numbers, two texts or two records of one TYPE, not a record and a LONG "
       "variable 'r, n'"},
      {"clipboard.bas", "CLIPBOARD GET r", "9:17: error: CLIPBOARD GET reads into STRING places, not a record 'r'"},
      {"read_record.bas", "READ r : DATA 1",
       "9:8: error: READ reads DATA items into number and text places, not a record 'r'"},
      {"replace_number.bas", "REPLACE \"a\" WITH \"b\" IN n",
       "9:27: error: REPLACE changes text places, not LONG 'n'"},
      // Places that cannot take a value.
      {"incr_constant.bas", "INCR K", "9:8: error: " + constant + " 'K'"},
      {"input_constant.bas", "INPUT n, K", "9:12: error: " + constant + " 'K'"},
      {"for_constant.bas", "FOR K = 1 TO 2 : NEXT", "9:7: error: " + constant + " 'K'"},
      {"swap_array.bas", "SWAP n, a", "9:11: error: " + array + " 'a'"},
      {"decr_array.bas", "DECR a, 2", "9:8: error: " + array + " 'a'"},
      {"line_input_array.bas", "LINE INPUT a()", "9:14: error: " + array + " 'a'"},
      {"assign_array.bas", "n = 1 : a = n", "9:11: error: " + array + " 'a'"},
      {"incr_builtin.bas", "INCR ERR", "9:8: error: a builtin cannot be assigned (ERRCLEAR clears ERR) 'ERR'"},
      {"let_record.bas", "LET r = 5", "9:7: error: a record: it takes a record of its TYPE, a value goes into one of "
                                      "its fields 'r'"},
      {"then_record.bas", "IF n THEN r = n", "9:13: error: a record: it takes a record of its TYPE, a value goes into "
                                            "one of its fields 'r'"},
      {"after_colon.bas", "n = 1 : n = \"x\"", "9:11: error: cannot assign a string to a numeric variable 'n'"},
      // Operators and the sides they do not take.
      {"float_mod.bas", "n = 7 MOD d", "9:13: error: MOD of a floating value is not supported: both sides must be "
                                        "integers 'd'"},
      {"float_pow.bas", "n = (d + 1) ^ 2", "9:7: error: ^ of a floating value is not supported: both sides must be "
                                            "integers '(d + 1)'"},
      {"cur_mod.bas", "n = c MOD 3", "9:7: error: MOD of a CUR value is not supported: both sides must be "
                                      "integers 'c'"},
      {"float_and.bas", "n = d   and 1", "9:11: error: unsupported float operator 'and'"},
      {"variant_left.bas", "v = 2 - v", "9:11: error: non-commutative VARIANT arithmetic requires VARIANT on left 'v'"},
      {"variant_mod.bas", "v = v MOD 2", "9:9: error: VARIANT MOD integer not supported 'MOD'"},
      {"variant_shift.bas", "v = v SHL 1", "9:9: error: unsupported operator for VARIANT 'SHL'"},
      {"divide_zero.bas", "n = 1 + 6 \\ 0", "9:13: error: division by zero '\\'"},
      {"cur_range.bas", "c = 1E30", "9:7: error: value out of range for CUR '1E30'"},
  };
  const std::string dir = scratch_dir();
  for (const kind_case& c : cases) expect_only_error(dir, c.file, at_line_9(c.statement), c.error);
}

}  // namespace names_places
}  // namespace korvex::test
