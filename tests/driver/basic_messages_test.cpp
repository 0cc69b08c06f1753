// BASIC messages a newcomer meets first, seen from outside: each one is the
// only error of its compile, at the place it concerns, and ends with the
// name it concerns in quotes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

struct message_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error but its final newline
};

const std::string kTwice = "FUNCTION Twice(BYVAL n AS LONG) AS LONG\n  FUNCTION = n * 2\nEND FUNCTION\n";
const std::string kTwo = "FUNCTION Two(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG\n  FUNCTION = a + b\nEND FUNCTION\n";
const std::string kAdd2 = "SUB Add2(a AS LONG, b AS LONG)\n  a = a + b\nEND SUB\n";

void expect_messages(const message_case* cases, size_t count) {
  std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) {
    const message_case& c = cases[i];
    expect_only_error(dir, c.file, c.source, c.error);
    EXPECT_FALSE(file_exists(dir + "/" + std::string(c.file, std::string(c.file).rfind('.')) + ".obj")) << c.file;
  }
}

// A type word that names no type is refused at it, naming it, wherever AS
// takes a type; the program is not compiled with an integer in its place
// (LOCAL d AS DUBLE made d an integer: 2.75 printed 2). A line read more
// than once (a GLOBAL line each routine declares) is reported once.
TEST(BasicMessages, TypeWordsThatNameNoType) {
  const std::string record = "TYPE Pt\n  x AS LONG\nEND TYPE\n";
  const message_case cases[] = {
      {"local.bas", pbmain("  LOCAL d AS DUBLE\n  d = 2.75\n  PRINT d\n"), "2:14: error: unknown type 'DUBLE'"},
      {"local_shared.bas", pbmain("  LOCAL a, b AS DUBLE\n"), "2:17: error: unknown type 'DUBLE'"},
      {"local_second.bas", pbmain("  LOCAL n AS LONG, r AS SINGEL = 3\n"), "2:25: error: unknown type 'SINGEL'"},
      {"static.bas", pbmain("  STATIC calls AS LNG\n"), "2:19: error: unknown type 'LNG'"},
      {"dim.bas", pbmain("  DIM table(3) AS INTEGR\n"), "2:19: error: unknown type 'INTEGR'"},
      {"redim.bas", pbmain("  REDIM rows(2), cols(4) AS QUADD\n"), "2:29: error: unknown type 'QUADD'"},
      {"global.bas", "GLOBAL total AS CURENCY\nSUB Reset\n  total = 0\nEND SUB\n" + pbmain("  Reset\n"),
       "1:17: error: unknown type 'CURENCY'"},
      {"global_in_body.bas", pbmain("  GLOBAL seen AS BOOLEN\n"), "2:18: error: unknown type 'BOOLEN'"},
      {"parameter.bas", "SUB Show(BYVAL v AS VARIENT)\nEND SUB\n" + pbmain(""), "1:21: error: unknown type 'VARIENT'"},
      {"declare.bas", "DECLARE FUNCTION Beep LIB \"kernel32.dll\" (BYVAL f AS DWRD, BYVAL d AS DWORD) AS LONG\n" + pbmain(""),
       "1:54: error: unknown type 'DWRD'"},
      {"result.bas", "FUNCTION Half(BYVAL n AS LONG) AS DUBLE\n  FUNCTION = n\nEND FUNCTION\n" + pbmain(""),
       "1:35: error: unknown type 'DUBLE'"},
      {"field.bas", "TYPE Pair\n  a AS LONG\n  b AS STRNG * 8\nEND TYPE\n" + pbmain(""),
       "3:8: error: unknown type 'STRNG * 8'"},
      {"union_field.bas", "UNION Bits\n  q AS QUAD\n  d AS DUBLE\nEND UNION\n" + pbmain(""),
       "3:8: error: unknown type 'DUBLE'"},
      {"typedef.bas", "TYPEDEF Money AS CURENCY\n" + pbmain(""), "1:18: error: unknown type 'CURENCY'"},
      {"pointer.bas", record + pbmain("  LOCAL p AS Pnt PTR\n"), "5:14: error: unknown type 'Pnt'"},
  };
  expect_messages(cases, std::size(cases));
}

// Every kind of type a declaration may name is taken, in any case: the
// type words, fixed texts and buffers, pointers, a TYPE, a UNION, a TYPEDEF
// and a container. A misspelt type in a #IF branch that is not compiled is
// not looked at.
TEST(BasicMessages, TypeWordsThatNameATypeAreTaken) {
  std::string dir = scratch_dir();
  write_file(dir + "/types.bas",
             "TYPE Pt\n  x AS LONG\nEND TYPE\nUNION Bits\n  q AS QUAD\n  d AS DOUBLE\nEND UNION\n"
             "TYPEDEF Money AS CUR\n#IF 0\nTYPEDEF Old AS DUBLE\nSUB Gone(BYVAL v AS LNG)\nEND SUB\n#ENDIF\n"
             "FUNCTION Area(p AS Pt, BYVAL m AS Money) AS double\n  FUNCTION = p.x\nEND FUNCTION\n"
             "FUNCTION PBMAIN() AS LONG\n"
             "  LOCAL a AS Byte, b AS word, c AS DWORD, e AS Integer, f AS long, g AS QUAD, h AS single\n"
             "  LOCAL i AS EXT, j AS string, k AS WSTRING, l AS VARIANT, m AS BOOLEAN, n AS CURRENCY\n"
             "  LOCAL s AS STRING * 8, z AS ASCIIZ * 4, w AS WSTRINGZ * 3, gu AS GUID, cx AS CUX\n"
             "  LOCAL p AS Pt, u AS Bits, mo AS Money, lp AS LONG PTR, pp AS Pt PTR, vp AS PTR\n"
             "  LOCAL list AS LNARR\n"
             "  DIM t(3) AS Pt PTR\n"
             "#IF 0\n  LOCAL old AS DUBLE\n#ENDIF\n"
             "  PRINT Area(p, mo)\n"
             "END FUNCTION\n");
  command_result r = run_korvex({"-c", "types.bas"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// One definition per name: within one scope a second definition of a name
// is refused at it, naming the name and the kind and line of the first
// (two in one line too), whichever kinds they are; the first would win in
// silence (a doubled label made its block jump to itself, two parameters of
// one name read a DOUBLE's bits, a MACRO beside a SUB was never used, a
// GLOBAL beside a FUNCTION failed at the link with no line).
TEST(BasicMessages, OneDefinitionPerName) {
  const std::string sub = "SUB S(BYVAL n AS LONG)\nEND SUB\n";
  const message_case cases[] = {
      {"local_twice.bas", pbmain("  LOCAL x AS LONG\n  LOCAL x AS DOUBLE\n  x = 2.5\n"),
       "3:9: error: the name is already defined by the LOCAL at line 2 'x'"},
      {"local_one_line.bas", pbmain("  LOCAL x AS LONG, x AS DOUBLE\n"),
       "2:20: error: the name is already defined by the LOCAL at line 2 'x'"},
      {"local_case.bas", pbmain("  LOCAL total AS LONG\n  DIM Total AS DOUBLE\n"),
       "3:7: error: the name is already defined by the LOCAL at line 2 'Total'"},
      {"static_dim.bas", pbmain("  STATIC calls AS LONG\n  DIM calls(3) AS LONG\n"),
       "3:7: error: the name is already defined by the STATIC at line 2 'calls'"},
      {"suffix.bas", pbmain("  LOCAL n% = 3\n  LOCAL n AS DOUBLE\n"),
       "3:9: error: the name is already defined by the LOCAL at line 2 'n'"},
      {"dim_sized_twice.bas", pbmain("  LOCAL a() AS LONG\n  DIM a(5) AS LONG\n  DIM a(9) AS LONG\n"),
       "4:7: error: the name is already defined by the LOCAL at line 2 'a'"},
      {"dim_other_type.bas", pbmain("  LOCAL a() AS LONG\n  DIM a(5) AS DOUBLE\n"),
       "3:7: error: the name is already defined by the LOCAL at line 2 'a'"},
      {"local_parameter.bas", "SUB Scale(BYVAL x AS LONG)\n  LOCAL x AS DOUBLE\nEND SUB\n" + pbmain(""),
       "2:9: error: the name is already defined by the parameter at line 1 'x'"},
      {"two_parameters.bas", "SUB S(BYVAL x AS LONG, BYVAL x AS DOUBLE)\n  PRINT x\nEND SUB\n" + pbmain("  S 1, 2.5\n"),
       "1:30: error: the name is already defined by the parameter at line 1 'x'"},
      {"local_own_function.bas",
       "FUNCTION Area() AS LONG\n  LOCAL area AS LONG\n  area = 4\nEND FUNCTION\n" + pbmain(""),
       "2:9: error: the name is already defined by the FUNCTION at line 1 'area'"},
      {"global_twice.bas", "GLOBAL g AS LONG\nGLOBAL g AS DOUBLE\n" + pbmain(""),
       "2:8: error: the name is already defined by the GLOBAL at line 1 'g'"},
      {"global_again_other_type.bas", "GLOBAL g AS LONG\nSUB T\n  GLOBAL g AS DOUBLE\nEND SUB\n" + pbmain(""),
       "3:10: error: GLOBAL declared again with another type than the GLOBAL at line 1 'g'"},
      {"global_function.bas", "GLOBAL Area AS LONG\nFUNCTION Area() AS LONG\nEND FUNCTION\n" + pbmain(""),
       "2:1: error: the name is already defined by the GLOBAL at line 1 'Area'"},
      {"global_in_body_function.bas", "SUB T\n  GLOBAL Area AS LONG\nEND SUB\nFUNCTION Area() AS LONG\nEND FUNCTION\n" +
                                         pbmain(""),
       "4:1: error: the name is already defined by the GLOBAL at line 2 'Area'"},
      {"global_local_in_body.bas", pbmain("  LOCAL g AS LONG\n  GLOBAL g AS LONG\n"),
       "3:10: error: the name is already defined by the LOCAL at line 2 'g'"},
      {"two_fields.bas", "TYPE P\n  a AS LONG\n  A AS DOUBLE\nEND TYPE\n" + pbmain(""),
       "3:3: error: the name is already defined by the field at line 2 'A'"},
      {"union_field.bas", "TYPE P\n  a AS LONG\n  UNION\n    a AS DOUBLE\n  END UNION\nEND TYPE\n" + pbmain(""),
       "4:5: error: the name is already defined by the field at line 2 'a'"},
      {"type_union.bas", "TYPE P\n  a AS LONG\nEND TYPE\nUNION P\n  b AS LONG\nEND UNION\n" + pbmain(""),
       "4:1: error: the name is already defined by the TYPE at line 1 'P'"},
      {"typedef_type.bas", "TYPEDEF Money AS CUR\nTYPE money\n  a AS LONG\nEND TYPE\n" + pbmain(""),
       "2:1: error: the name is already defined by the TYPEDEF at line 1 'money'"},
      {"macro_twice.bas", "MACRO M(x)\n  PRINT x\nEND MACRO\nMACRO M(x)\n  PRINT x + 1\nEND MACRO\n" + pbmain(""),
       "4:1: error: the name is already defined by the MACRO at line 1 'M'"},
      {"macro_sub.bas", "MACRO S(x)\n  PRINT x\nEND MACRO\n" + sub + pbmain("  S(4)\n"),
       "4:1: error: the name is already defined by the MACRO at line 1 'S'"},
      {"sub_macro.bas", sub + "MACRO s(x)\n  PRINT x\nEND MACRO\n" + pbmain(""),
       "3:1: error: the name is already defined by the SUB at line 1 's'"},
      {"function_twice.bas", "FUNCTION F() AS LONG\nEND FUNCTION\nSUB f\nEND SUB\n" + pbmain(""),
       "3:1: error: the name is already defined by the FUNCTION at line 1 'f'"},
      {"import_function.bas",
       "DECLARE FUNCTION Ticks LIB \"kernel32.dll\" ALIAS \"GetTickCount\" () AS DWORD\nFUNCTION Ticks() AS DWORD\n"
       "END FUNCTION\n" + pbmain(""),
       "2:1: error: the name is already defined by the DECLARE at line 1 'Ticks'"},
      {"label_twice.bas", pbmain("  LOCAL i AS LONG\nagain:\n  i = i + 1\nagain:\n  IF i < 3 THEN GOTO again\n"),
       "5:1: error: the name is already defined by the label at line 3 'again'"},
      {"macro_locals.bas", "MACRO Decl\n  LOCAL t AS LONG\nEND MACRO\n" + pbmain("  Decl()\n  Decl()\n"),
       "2:3: error: the name is already defined by the LOCAL at line 2 't'\nnote: expanded from macro Decl at "
       "macro_locals.bas:6"},
  };
  expect_messages(cases, std::size(cases));
}

// A routine named like a word that gives the program its structure or
// moves control is refused at its header, naming the word: a line of that
// word is the statement (DATA lines would never call SUB Data, ERROR 9
// would raise nothing). A MACRO named like any word that begins a
// statement, a label named like a statement or declaration keyword and a
// variable named like an operator, a constant of the language or a
// declaration word are refused at their own line: their uses would be
// something else.
TEST(BasicMessages, NamesTheLanguageReadsFirst) {
  const char* kStructure = "a keyword that gives the program its structure or moves control cannot name a ";
  std::vector<message_case> cases;
  for (const char* word : {"Data", "Error", "Let", "Goto", "Select", "Resume", "Return", "Local", "Stop", "Endif"})
    cases.push_back({"sub.bas", "SUB " + std::string(word) + "(BYVAL n AS LONG)\nEND SUB\n" + pbmain(""),
                     "1:1: error: " + std::string(kStructure) + "SUB '" + word + "'"});
  for (const char* word : {"If", "Next", "Call", "Exit"})
    cases.push_back({"function.bas", "FUNCTION " + std::string(word) + "() AS LONG\nEND FUNCTION\n" + pbmain(""),
                     "1:1: error: " + std::string(kStructure) + "FUNCTION '" + word + "'"});
  cases.push_back({"declare.bas", "DECLARE SUB Wend LIB \"x.dll\" ()\n" + pbmain(""),
                   "1:1: error: " + std::string(kStructure) + "SUB 'Wend'"});
  for (const char* word : {"Stop", "Reset", "Color", "Cls", "Locate", "Width", "Cursor", "Trace"})
    cases.push_back({"macro.bas", "MACRO " + std::string(word) + "(t)\n  STDOUT t\nEND MACRO\n" + pbmain(""),
                     "1:1: error: a statement or declaration keyword cannot name a macro '" + std::string(word) + "'"});
  for (const char* word : {"Beep", "Data", "Else", "Print", "Type", "Local", "Declare", "Sub", "Asmdata"})
    cases.push_back({"label.bas", pbmain("  GOTO " + std::string(word) + "\n" + word + ":\n  PRINT 1\n"),
                     "3:1: error: a statement keyword cannot name a label '" + std::string(word) + "'"});
  const struct {
    const char* word;
    const char* message;
  } variables[] = {
      {"True", "a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable"},
      {"FALSE", "a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable"},
      {"Empty", "a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable"},
      {"Nothing", "a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable"},
      {"Not", "an operator cannot name a variable"},
      {"Mod", "an operator cannot name a variable"},
      {"Declare", "a declaration keyword cannot name a variable"},
      {"Function", "a declaration keyword cannot name a variable"},
      {"Type", "a declaration keyword cannot name a variable"},
  };
  for (const auto& v : variables)
    cases.push_back({"variable.bas", pbmain("  LOCAL " + std::string(v.word) + " AS LONG\n  " + v.word + " = 3\n"),
                     "2:9: error: " + std::string(v.message) + " '" + v.word + "'"});
  cases.push_back(
      {"parameter.bas", "SUB S(BYVAL true AS LONG)\nEND SUB\n" + pbmain(""),
       "1:13: error: a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable 'true'"});
  cases.push_back(
      {"implicit.bas", pbmain("  empty = 5\n"),
       "2:3: error: a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable 'empty'"});
  // A FOR declares its counter under the same rule.
  cases.push_back({"for_counter.bas", pbmain("  FOR True = 1 TO 2\n  NEXT\n"),
                   "2:3: error: a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable 'True'"});
  cases.push_back({"for_counter_word.bas", pbmain("  FOR type = 1 TO 2\n  NEXT\n"),
                   "2:3: error: a declaration keyword cannot name a variable 'type'"});
  expect_messages(cases.data(), cases.size());
}

// An equate is one value: a second definition with another value is
// refused at it, naming it and the line of the first (outside the routines,
// in a body, a CONST beside an ENUM member); one whose value divides by
// zero is refused at its line, also when nothing uses it.
TEST(BasicMessages, EquatesHoldOneValue) {
  const message_case cases[] = {
      {"twice.bas", "%A = 1\n%A = 2\n" + pbmain("  PRINT %A\n"),
       "2:1: error: equate defined again with another value than at line 1 '%A'"},
      {"twice_text.bas", "$T = \"a\"\n$T = \"b\"\n" + pbmain(""),
       "2:1: error: equate defined again with another value than at line 1 '$T'"},
      {"twice_folded.bas", "%B = 2\n%A = %B * 2\n%A = 5\n" + pbmain(""),
       "3:1: error: equate defined again with another value than at line 2 '%A'"},
      {"twice_in_body.bas", "%A = 1\n" + pbmain("  %A = 2\n"),
       "3:3: error: equate defined again with another value than at line 1 '%A'"},
      {"const_enum.bas", "ENUM Colors\n  Red\n  Green\nEND ENUM\nCONST Green = 5\n" + pbmain(""),
       "5:1: error: equate defined again with another value than at line 3 'Green'"},
      {"compiled_branch.bas", "%A = 1\n#IF %A\n%A = 3\n#ENDIF\n" + pbmain(""),
       "3:1: error: equate defined again with another value than at line 1 '%A'"},
      {"divides_unused.bas", "%Z = 0\n%A = 10 \\ %Z\n" + pbmain("  PRINT 1\n"),
       "2:1: error: division by zero in the value of equate '%A'"},
      {"divides_slash.bas", "%A = 10 / 0\n" + pbmain(""), "1:1: error: division by zero in the value of equate '%A'"},
      {"divides_in_body.bas", pbmain("  %Q = 1 MOD 0\n"), "2:3: error: division by zero in the value of equate '%Q'"},
  };
  expect_messages(cases, std::size(cases));
}

// The length of a fixed text is a number or an equate's constant above 0;
// 0, a negative length or a variable is refused at it, naming it, wherever
// a declaration takes a type (STRING * n would otherwise be a text of any
// length and change a record's layout).
TEST(BasicMessages, FixedTextLengths) {
  const message_case cases[] = {
      {"zero.bas", pbmain("  LOCAL s AS STRING * 0\n"),
       "2:23: error: the length of a fixed text must be a constant above 0 '0'"},
      {"negative_field.bas", "TYPE Rec\n  id AS LONG\n  tag AS STRINGZ * -3\nEND TYPE\n" + pbmain(""),
       "3:20: error: the length of a fixed text must be a constant above 0 '-3'"},
      {"variable.bas", pbmain("  LOCAL n AS LONG\n  LOCAL w AS WSTRINGZ * n\n"),
       "3:25: error: the length of a fixed text must be a constant above 0 'n'"},
      {"zero_equate.bas", "%Z = 0\n" + pbmain("  DIM names(3) AS STRING * %Z\n"),
       "3:28: error: the length of a fixed text must be a constant above 0 '%Z'"},
      {"global.bas", "GLOBAL g AS ASCIIZ * 0\n" + pbmain("  g = \"x\"\n"),
       "1:22: error: the length of a fixed text must be a constant above 0 '0'"},
      {"parameter.bas", "SUB Show(BYVAL t AS STRING * -1)\nEND SUB\n" + pbmain(""),
       "1:30: error: the length of a fixed text must be a constant above 0 '-1'"},
  };
  expect_messages(cases, std::size(cases));
}

// A text constant where a statement or a comparison takes a number is
// refused naming the text, as a builtin refuses it: it would be read as
// its truth 1 or 0 ("9" equal to 1, INCR by "7" adding 1, a("3") writing
// a(1), IF "0" true).
TEST(BasicMessages, TextsWhereNumbersGo) {
  const message_case cases[] = {
      {"compare.bas", pbmain("  LOCAL x AS LONG\n  IF x = \"9\" THEN PRINT \"nine\"\n"),
       "3:10: error: a number is needed here, not a text '\"9\"'"},
      {"compare_float.bas", pbmain("  LOCAL d AS DOUBLE\n  PRINT d < \"1.5\"\n"),
       "3:13: error: a number is needed here, not a text '\"1.5\"'"},
      {"case_label.bas", pbmain("  LOCAL x AS LONG\n  SELECT CASE x\n  CASE \"1\"\n    PRINT 1\n  END SELECT\n"),
       "4:8: error: a number is needed here, not a text '\"1\"'"},
      {"case_range.bas", pbmain("  LOCAL d AS DOUBLE\n  SELECT CASE d\n  CASE 0 TO \"2\"\n  END SELECT\n"),
       "4:13: error: a number is needed here, not a text '\"2\"'"},
      {"if_text.bas", pbmain("  IF \"0\" THEN PRINT \"true\"\n"), "2:6: error: a number is needed here, not a text '\"0\"'"},
      {"incr.bas", pbmain("  LOCAL x AS LONG\n  INCR x, \"7\"\n"), "3:11: error: a number is needed here, not a text '\"7\"'"},
      {"decr.bas", pbmain("  LOCAL d AS DOUBLE\n  DECR d, \"2\"\n"), "3:11: error: a number is needed here, not a text '\"2\"'"},
      {"for_to.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO \"3\"\n  NEXT\n"),
       "3:16: error: a number is needed here, not a text '\"3\"'"},
      {"for_step.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 3 STEP \"1\"\n  NEXT\n"),
       "3:23: error: a number is needed here, not a text '\"1\"'"},
      {"dim_bound.bas", pbmain("  DIM a(\"3\") AS LONG\n"), "2:9: error: a number is needed here, not a text '\"3\"'"},
      {"subscript.bas", pbmain("  DIM a(5) AS LONG\n  a(\"3\") = 1\n"),
       "3:5: error: a number is needed here, not a text '\"3\"'"},
      {"bit.bas", pbmain("  LOCAL x AS LONG\n  BIT SET x, \"1\"\n"), "3:14: error: a number is needed here, not a text '\"1\"'"},
      {"on_goto.bas", pbmain("  ON \"2\" GOTO One, Two\nOne:\nTwo:\n"),
       "2:6: error: a number is needed here, not a text '\"2\"'"},
      {"seek.bas", pbmain("  OPEN \"s.bin\" FOR BINARY AS #1\n  SEEK #1, \"3\"\n"),
       "3:12: error: a number is needed here, not a text '\"3\"'"},
      {"array_insert.bas", pbmain("  DIM a(5) AS LONG\n  ARRAY INSERT a(1), \"5\"\n"),
       "3:22: error: a number is needed here, not a text '\"5\"'"},
      {"memory_fill.bas", pbmain("  LOCAL q AS QUAD, p AS QUAD\n  p = VARPTR(q)\n  MEMORY FILL p, 8, \"A\"\n"),
       "4:21: error: a number is needed here, not a text '\"A\"'"},
      {"poke.bas", pbmain("  LOCAL q AS QUAD, p AS QUAD\n  p = VARPTR(q)\n  POKE p, \"A\"\n"),
       "4:11: error: a number is needed here, not a text '\"A\"'"},
  };
  expect_messages(cases, std::size(cases));
}

// Every statement that stores into a named place finds its target by one
// lookup: a builtin's name there is refused, as its assignment is (the
// variable the store would make would hide the builtin: ERR would never
// change again), and so is a SUB's own name inside the SUB (a SUB gives
// back no value). INCR and SWAP say so too, rather than that the variable
// is not there.
TEST(BasicMessages, StoreTargetsRefuseBuiltinNamesAndTheSubsOwnName) {
  const std::string err = "error: a builtin cannot be assigned (ERRCLEAR clears ERR) 'ERR'";
  const std::string builtin = "error: a builtin cannot be assigned ";
  const std::string sub_name = "error: a SUB returns no value: its name cannot be assigned inside it 'S'";
  // `line` in PBMAIN after a LONG y, an array a() and file #1, at line 6.
  auto in_main = [](const std::string& line) {
    return "FUNCTION Worker(BYVAL p AS LONG) AS LONG\nEND FUNCTION\n" +
           pbmain("  LOCAL y AS LONG\n  DIM a(2) AS LONG : OPEN \"t.txt\" FOR BINARY AS #1\n" + line + "\n");
  };
  // `line` inside SUB S, at line 3.
  auto in_sub = [](const std::string& line) {
    return "SUB S\n  LOCAL y AS LONG\n" + line + "\nEND SUB\n" + pbmain("  S\n");
  };
  const message_case cases[] = {
      {"input.bas", in_main("  INPUT ERR"), "6:9: " + err},
      {"line_input.bas", in_main("  LINE INPUT DATE$"), "6:14: " + builtin + "'DATE$'"},
      {"input_file.bas", in_main("  INPUT #1, y, ERR"), "6:16: " + err},
      {"line_input_file.bas", in_main("  LINE INPUT #1, TIME$"), "6:18: " + builtin + "'TIME$'"},
      {"get.bas", in_main("  GET #1, , ERR"), "6:13: " + err},
      {"read.bas", in_main("  DATA 1\n  READ ERL"), "7:8: " + builtin + "'ERL'"},
      {"read_str.bas", in_main("  READ$ #1, 2, DATE$"), "6:16: " + builtin + "'DATE$'"},
      {"parse.bas", in_main("  PARSE \"41,2\", \",\", y, ERL"), "6:25: " + builtin + "'ERL'"},
      {"split.bas", in_main("  SPLIT \"a,b\", TIMER"), "6:16: " + builtin + "'TIMER'"},
      {"bit_set.bas", in_main("  BIT SET ERR, 3"), "6:11: " + err},
      {"bit_toggle.bas", in_main("  BIT TOGGLE TIMER, 1"), "6:14: " + builtin + "'TIMER'"},
      {"shift.bas", in_main("  SHIFT LEFT ERR, 1"), "6:14: " + err},
      {"rotate.bas", in_main("  ROTATE RIGHT ERL, 1"), "6:16: " + builtin + "'ERL'"},
      {"incr.bas", in_main("  INCR ERR"), "6:8: " + err},
      {"decr.bas", in_main("  DECR TIMER, 2"), "6:8: " + builtin + "'TIMER'"},
      {"swap_first.bas", in_main("  SWAP ERR, y"), "6:8: " + err},
      {"swap_second.bas", in_main("  SWAP y, ERL"), "6:11: " + builtin + "'ERL'"},
      {"for.bas", in_main("  FOR TIMER = 1 TO 2\n  NEXT"), "6:7: " + builtin + "'TIMER'"},
      {"mid.bas", in_main("  MID$(DATE$, 1, 1) = \"x\""), "6:8: " + builtin + "'DATE$'"},
      {"lset.bas", in_main("  LSET TIME$ = \"x\""), "6:8: " + builtin + "'TIME$'"},
      {"rset.bas", in_main("  RSET DATE$ = \"x\""), "6:8: " + builtin + "'DATE$'"},
      {"replace.bas", in_main("  REPLACE \"a\" WITH \"b\" IN COMMAND$"), "6:27: " + builtin + "'COMMAND$'"},
      {"array_scan.bas", in_main("  ARRAY SCAN a(), 1, ERR"), "6:22: " + err},
      {"thread.bas", in_main("  THREAD CREATE Worker(0) TO ERR"), "6:30: " + err},
      {"priority.bas", in_main("  PROCESS GET PRIORITY TO ERL"), "6:27: " + builtin + "'ERL'"},
      {"catch.bas", in_main("  TRY\n    ERROR 5\n  CATCH ERR\n  END TRY"), "8:9: " + err},
      {"sub_incr.bas", in_sub("  INCR S"), "3:8: " + sub_name},
      {"sub_decr.bas", in_sub("  DECR s, 2"), "3:8: error: a SUB returns no value: its name cannot be assigned inside it 's'"},
      {"sub_input.bas", in_sub("  INPUT S"), "3:9: " + sub_name},
      {"sub_read.bas", in_sub("  DATA 1\n  READ S"), "4:8: " + sub_name},
      {"sub_swap.bas", in_sub("  SWAP y, S"), "3:11: " + sub_name},
      {"sub_for.bas", in_sub("  FOR S = 1 TO 2\n  NEXT"), "3:7: " + sub_name},
      {"sub_bit.bas", in_sub("  BIT SET S, 1"), "3:11: " + sub_name},
      {"sub_get.bas", in_sub("  OPEN \"t.txt\" FOR BINARY AS #1\n  GET #1, , S"), "4:13: " + sub_name},
  };
  expect_messages(cases, std::size(cases));
}

// A constant text whose whole number lies past the 64-bit integers is
// refused where VALI reads it, as the assignment of that number is (the
// run time raises error 6 for such a text).
TEST(BasicMessages, ValiOfAConstantPastTheIntegers) {
  const message_case cases[] = {
      {"vali_high.bas", pbmain("  PRINT VALI(\"99999999999999999999\")\n"),
       "2:3: error: value out of range '99999999999999999999'"},
      {"vali_float.bas", pbmain("  LOCAL n AS LONG\n  n = VALI(\"-1e30\")\n"), "3:3: error: value out of range '-1e30'"},
  };
  expect_messages(cases, std::size(cases));
}

// Forms that would hide or drop what they say are refused where they
// stand, naming it: a builtin's name assigned (a variable would hide the
// builtin) and a SUB's own name; a REDIM that names another element type;
// OPEN's BASE clause; TAB as a value; the constant names no run time
// stands behind, and CHDRIVE as a function; a SUB's result type and an AS
// without a type; MEMORY FILL with a fourth operand.
TEST(BasicMessages, FormsThatWouldHideOrDropWhatTheySay) {
  const message_case cases[] = {
      {"err.bas", pbmain("  ERR = 0\n"), "2:3: error: a builtin cannot be assigned (ERRCLEAR clears ERR) 'ERR'"},
      {"timer.bas", pbmain("  LOCAL t AS DOUBLE\n  TIMER = 5\n"), "3:3: error: a builtin cannot be assigned 'TIMER'"},
      {"date.bas", pbmain("  LET DATE$ = \"2024-01-01\"\n"), "2:7: error: a builtin cannot be assigned 'DATE$'"},
      {"len.bas", pbmain("  len = 3\n"), "2:3: error: a builtin cannot be assigned 'len'"},
      {"sub_name.bas", "SUB Tally\n  Tally = 5\nEND SUB\n" + pbmain("  Tally\n"),
       "2:3: error: a SUB returns no value: its name cannot be assigned inside it 'Tally'"},
      {"sub_name_case.bas", "SUB Tally\n  tally = 5\nEND SUB\n" + pbmain("  Tally\n"),
       "2:3: error: a SUB returns no value: its name cannot be assigned inside it 'tally'"},
      {"redim_type.bas", pbmain("  REDIM e(2) AS LONG\n  REDIM e(2) AS DOUBLE\n"),
       "3:3: error: REDIM cannot change the element type of the array 'e'"},
      {"redim_fixed_text.bas", pbmain("  DIM names() AS STRING\n  REDIM names(2) AS STRING * 4\n"),
       "3:3: error: REDIM cannot change the element type of the array 'names'"},
      {"open_base.bas", pbmain("  OPEN \"x.bin\" FOR BINARY AS #1 BASE = 0\n"),
       "2:3: error: OPEN takes no BASE clause 'BASE = 0'"},
      {"open_len_base.bas", pbmain("  OPEN \"x.bin\" FOR RANDOM AS #1 LEN = 8 BASE = 1\n"),
       "2:3: error: OPEN takes no BASE clause 'BASE = 1'"},
      {"tab_value.bas", pbmain("  LOCAL n AS LONG\n  n = TAB(3)\n"),
       "3:7: error: TAB is written only among the items of PRINT or PRINT #, not as a value 'TAB'"},
      {"tab_write.bas", pbmain("  OPEN \"t.txt\" FOR OUTPUT AS #1\n  WRITE #1, TAB(2), 1\n"),
       "3:13: error: TAB is written only among the items of PRINT or PRINT #, not as a value 'TAB'"},
      {"mat.bas", pbmain("  PRINT MAT\n"), "2:9: error: function not supported: no run time provides it 'MAT'"},
      {"arrayscan.bas", pbmain("  PRINT ARRAYSCAN(1)\n"),
       "2:9: error: function not supported: no run time provides it 'ARRAYSCAN'"},
      {"objequal.bas", pbmain("  PRINT OBJEQUAL\n"), "2:9: error: function not supported: no run time provides it 'OBJEQUAL'"},
      {"clsid.bas", pbmain("  PRINT CLSID$(\"x\")\n"),
       "2:9: error: function not supported: no run time provides it 'CLSID$'"},
      {"progid.bas", pbmain("  PRINT PROGID$\n"), "2:9: error: function not supported: no run time provides it 'PROGID$'"},
      {"objresult_text.bas", pbmain("  PRINT OBJRESULT$\n"),
       "2:9: error: function not supported: no run time provides it 'OBJRESULT$'"},
      {"tagarray.bas", pbmain("  PRINT TAGARRAY + 1\n"),
       "2:9: error: function not supported: no run time provides it 'TAGARRAY'"},
      {"chain_fn.bas", pbmain("  PRINT CHAIN(\"x.exe\")\n"),
       "2:9: error: function not supported: no run time provides it 'CHAIN'"},
      {"chdrive_fn.bas", pbmain("  PRINT CHDRIVE(\"C\")\n"),
       "2:9: error: function not supported: this is a statement and gives no value 'CHDRIVE'"},
      {"sub_as.bas", "SUB S() AS DOUBLE\nEND SUB\n" + pbmain(""),
       "1:9: error: a SUB returns no value: AS and a result type belong to a FUNCTION 'AS DOUBLE'"},
      {"sub_as_misspelt.bas", "SUB S AS DUBLE\nEND SUB\n" + pbmain(""),
       "1:7: error: a SUB returns no value: AS and a result type belong to a FUNCTION 'AS DUBLE'"},
      {"declare_sub_as.bas",
       "DECLARE SUB Beep2 LIB \"kernel32.dll\" ALIAS \"Beep\" (BYVAL f AS DWORD, BYVAL d AS DWORD) AS LONG\n" + pbmain(""),
       "1:88: error: a SUB returns no value: AS and a result type belong to a FUNCTION 'AS LONG'"},
      {"as_nothing.bas", pbmain("  LOCAL x AS QUAD, y AS\n"), "2:22: error: a type word is needed after AS 'AS'"},
      {"as_nothing_result.bas", "FUNCTION F() AS\n  F = 1\nEND FUNCTION\n" + pbmain(""),
       "1:14: error: a type word is needed after AS 'AS'"},
      {"as_nothing_param.bas", "SUB P(BYVAL x AS)\nEND SUB\n" + pbmain(""), "1:15: error: a type word is needed after AS 'AS'"},
      {"as_nothing_field.bas", "TYPE T\n  a AS\nEND TYPE\n" + pbmain(""), "2:5: error: a type word is needed after AS 'AS'"},
      {"fill_four.bas", pbmain("  LOCAL q AS QUAD, p AS QUAD\n  p = VARPTR(q)\n  MEMORY FILL p, 2, 65, 99\n"),
       "4:3: error: MEMORY FILL takes three operands: address, count, value '99'"},
  };
  expect_messages(cases, std::size(cases));
}

// Messages that say what the program wrote: a label named like a keyword,
// a label that does not exist or shares its line with a statement, a macro
// written without its parentheses or inside an expression, REPLACE ANY, a
// second value of PRINT USING, an array of a record, a header written
// wrong, an expression that ends early, and bytes of the source that do not
// print (BASIC and PILOT alike).
TEST(BasicMessages, MessagesNameWhatTheyConcern) {
  const message_case cases[] = {
      {"keyword_label.bas", pbmain("  GOSUB Flush\n  EXIT FUNCTION\nFlush:\n  PRINT \"x\"\n  RETURN\n"),
       "4:1: error: a statement keyword cannot name a label 'Flush'"},
      {"goto_nowhere.bas", pbmain("  GOTO Nowhere\n"), "2:3: error: label is not defined in this routine 'Nowhere'"},
      {"on_error_number.bas", pbmain("  ON ERROR GOTO 100\n"), "2:3: error: label is not defined in this routine '100'"},
      {"label_with_statement.bas", pbmain("L1: PRINT \"x\"\n  GOTO L1\n"), "2:1: error: a label stands on its own line 'L1'"},
      {"macro_statement.bas", "MACRO Twice(x)\n  PRINT x * 2\nEND MACRO\n" + pbmain("  Twice 3\n"),
       "5:3: error: a macro is used as Name(...), its arguments in parentheses 'Twice'"},
      {"macro_expression.bas", "MACRO Answer\n  42\nEND MACRO\n" + pbmain("  LOCAL n AS LONG\n  n = Answer\n"),
       "6:7: error: a macro is used as a statement Name(...), not in an expression 'Answer'"},
      {"macro_call_expression.bas", "MACRO Half(x)\n  (x) / 2\nEND MACRO\n" + pbmain("  PRINT Half(4)\n"),
       "5:9: error: a macro is used as a statement Name(...), not in an expression 'Half'"},
      {"replace_any.bas", pbmain("  LOCAL s AS STRING\n  s = \"abc\"\n  REPLACE ANY \"ab\" WITH \"xy\" IN s\n"),
       "4:3: error: statement form not supported: REPLACE replaces its search text whole 'REPLACE ANY'"},
      {"using_trailing.bas", pbmain("  LOCAL d AS DOUBLE\n  d = 2.5\n  PRINT USING \"##.##\"; d;\n"),
       "4:3: error: PRINT USING takes one value ';'"},
      {"using_two.bas", pbmain("  LOCAL d AS DOUBLE\n  d = 2.5\n  PRINT USING \"##.##\"; d, d\n"),
       "4:3: error: PRINT USING takes one value ', d'"},
      {"array_of_record.bas", "TYPE pt\n  x AS LONG\nEND TYPE\n" + pbmain("  DIM a(3) AS pt\n"),
       "5:3: error: arrays of record pt are not supported 'a'"},
      {"misspelt_header.bas", "FUNCTON Foo() AS LONG\n  FUNCTION = 1\nEND FUNCTION\n" + pbmain(""),
       "1:1: error: statement outside a SUB or FUNCTION: it would never run 'FUNCTON'"},
      {"missing_operand.bas", pbmain("  LOCAL a AS LONG\n  a = 1 +\n"),
       "3:9: error: a value is missing at the end of the expression '+'"},
      // A byte that is no part of a UTF-8 character is shown as \xNN, a zero
      // byte too, and the text after it is kept; UTF-8 prints as it is.
      {"latin1_byte.bas", pbmain("  LOCAL d AS DUBL\xe9\n"), "2:14: error: unknown type 'DUBL\\xe9'"},
      {"zero_byte.bas", std::string("#ERROR caf\xc3\xa9 \0 then\n", 20) + pbmain(""),
       "1:1: error: #ERROR 'caf\xc3\xa9 \\x00 then'"},
      {"zero_byte.pil", std::string("T:\"hello\"\nJ:*nowh\xe9re\0x\nE:\n", 26),
       "2:1: error: undefined PILOT label 'nowh\\xe9re\\x00x'"},
  };
  expect_messages(cases, std::size(cases));
}

// An argument too many is refused where it stands, one too few at the call;
// either names the routine, whether the call is a statement or part of an
// expression.
TEST(BasicMessages, ArgumentCountsNameTheRoutine) {
  const message_case cases[] = {
      {"twice_extra.bas", kTwice + pbmain("  PRINT Twice(3, 4)\n"),
       "5:18: error: extra argument in BASIC call 'Twice'"},
      {"two_missing.bas", kTwo + pbmain("  PRINT \"sum \"; Two(3)\n"),
       "5:17: error: missing argument in BASIC call 'Two'"},
      {"two_bare.bas", kTwo + pbmain("  LOCAL n AS LONG\n  n = Two\n"), "6:7: error: missing argument in BASIC call 'Two'"},
      {"add2_statement.bas", kAdd2 + pbmain("  Add2(1)\n"), "5:3: error: missing argument in BASIC call 'Add2'"},
      {"add2_call.bas", kAdd2 + pbmain("  CALL Add2(1)\n"), "5:3: error: missing argument in BASIC call 'Add2'"},
      {"add2_words.bas", kAdd2 + pbmain("  Add2 1, 2, 3\n"), "5:14: error: extra argument in BASIC call 'Add2'"},
  };
  expect_messages(cases, std::size(cases));
}

// A text stored into a number, or a number into a text, names the variable
// (or the array) it was stored into.
TEST(BasicMessages, StoresOfTheOtherKindNameTheVariable) {
  const message_case cases[] = {
      {"text_into_string.bas", pbmain("  LOCAL s AS STRING\n  s = 5\n"),
       "3:3: error: cannot assign non-string to STRING/WSTRING variable 's'"},
      {"number_into_suffixed.bas", pbmain("  LOCAL n AS LONG\n  t$ = n + 1\n"),
       "3:3: error: cannot assign non-string to STRING/WSTRING variable 't$'"},
      {"number_into_global.bas", "GLOBAL g AS WSTRING\n" + pbmain("  g = 2\n"),
       "3:3: error: cannot assign non-string to STRING/WSTRING variable 'g'"},
      {"number_into_buffer.bas", pbmain("  LOCAL z AS STRINGZ * 8\n  z = 3\n"),
       "3:3: error: cannot assign non-string to STRINGZ/WSTRINGZ variable 'z'"},
      {"text_into_long.bas", pbmain("  LOCAL n AS LONG\n  n = \"12\"\n"),
       "3:3: error: cannot assign a string to a numeric variable 'n'"},
      {"text_into_double.bas", pbmain("  STATIC d AS DOUBLE\n  d = \"2.5\" & \"\"\n"),
       "3:3: error: cannot assign a string to a numeric variable 'd'"},
      {"number_into_element.bas", pbmain("  DIM names(3) AS STRING\n  names(1) = 7\n"),
       "3:3: error: cannot assign non-string to STRING array element 'names'"},
      // Before, the element kept only whether the text was empty (1).
      {"text_into_element.bas", pbmain("  DIM counts(3) AS LONG\n  counts(1) = \"12\"\n"),
       "3:3: error: cannot assign a string to a numeric array element 'counts'"},
      {"text_into_float_element.bas", pbmain("  REDIM rates(2) AS DOUBLE\n  rates(0) = \"0.5\"\n"),
       "3:3: error: cannot assign a string to a numeric array element 'rates'"},
      // A field of a record names the field.
      {"text_into_field.bas", "TYPE Item\n  qty AS LONG\n  label AS STRING * 8\nEND TYPE\n" +
                                  pbmain("  LOCAL it AS Item\n  it.qty = \"3\"\n"),
       "7:3: error: cannot assign a string to a numeric field 'qty'"},
      {"number_into_field.bas", "TYPE Item\n  qty AS LONG\n  label AS STRING * 8\nEND TYPE\n" +
                                    pbmain("  LOCAL it AS Item\n  it.label = 4\n"),
       "7:3: error: cannot assign non-string to STRING/WSTRING field 'label'"},
  };
  expect_messages(cases, std::size(cases));
}

// A block left open at the end of a routine is reported at the line that
// opened it, naming the block, not at the FUNCTION line; several are each
// reported, in the order they were opened. A SELECT or TRY left open was
// compiled without a word before.
TEST(BasicMessages, OpenBlocksAtTheLineThatOpenedThem) {
  const std::string head = "TYPE Pt\n  x AS LONG\nEND TYPE\nFUNCTION PBMAIN() AS LONG\n  LOCAL i AS LONG, p AS Pt\n";
  const std::string tail = "  PRINT i\nEND FUNCTION\n";
  const message_case cases[] = {
      {"open_for.bas", head + "  FOR i = 1 TO 3\n" + tail, "6:3: error: FOR without NEXT"},
      {"open_if.bas", head + "  IF i = 2 THEN\n    PRINT i\n" + tail, "6:3: error: IF without END IF"},
      {"open_do.bas", head + "  DO UNTIL i > 2\n    i = i + 1\n" + tail, "6:3: error: DO without LOOP"},
      {"open_while.bas", head + "  WHILE i < 3\n" + tail, "6:3: error: WHILE without WEND"},
      {"open_select.bas", head + "  SELECT CASE i\n  CASE 1\n" + tail, "6:3: error: SELECT CASE without END SELECT"},
      {"open_try.bas", head + "  TRY\n    i = 1\n  CATCH\n" + tail, "6:3: error: TRY without END TRY"},
      {"open_with.bas", head + "  WITH p\n    .x = 1\n" + tail, "6:3: error: WITH without END WITH"},
      // A FOR left open inside an IF: the IF's END IF would cross it.
      {"open_inner.bas", head + "  IF i = 0 THEN\n    FOR i = 1 TO 2\n  END IF\n" + tail,
       "8:3: error: END IF closes an IF, but the innermost open block is the FOR at line 7 'END IF'"},
      {"open_nested.bas", head + "  WHILE i < 3\n    DO\n      IF i THEN\n" + tail,
       "6:3: error: WHILE without WEND\nopen_nested.bas:7:5: error: DO without LOOP\n"
       "open_nested.bas:8:7: error: IF without END IF"},
      // In a SUB as in a FUNCTION.
      {"open_sub.bas", "SUB Count\n  LOCAL k AS LONG\n  FOR k = 1 TO 2\nEND SUB\n" + pbmain("  Count\n"),
       "3:3: error: FOR without NEXT"},
  };
  expect_messages(cases, std::size(cases));
}

// Blocks close innermost first: a closing word whose block is not the
// innermost open one, and a middle word (ELSE, CASE, CATCH ...) that is not
// the innermost block's or stands after its last part, is refused at its
// line, naming the innermost block and its line and the statement as
// written. A single-line IF holds its statements: a block they open closes
// on its line, and they close none opened before it. A misspelt closer is
// its fault's only message.
TEST(BasicMessages, BlocksCloseInnermostFirst) {
  const std::string head = "TYPE Pt\n  x AS LONG\nEND TYPE\nFUNCTION PBMAIN() AS LONG\n  LOCAL i AS LONG, j AS LONG, p AS Pt\n";
  const std::string tail = "END FUNCTION\n";
  const message_case cases[] = {
      {"for_if.bas", head + "  FOR i = 1 TO 3\n    IF i >= 2 THEN\n      PRINT i\n  NEXT\n    END IF\n" + tail,
       "9:3: error: NEXT closes a FOR, but the innermost open block is the IF at line 7 'NEXT'"},
      {"for_do.bas", head + "  FOR i = 1 TO 3\n    DO\n  NEXT\n    LOOP\n" + tail,
       "8:3: error: NEXT closes a FOR, but the innermost open block is the DO at line 7 'NEXT'"},
      {"do_wend.bas", head + "  DO\n    i = i + 1\n  WEND\n" + tail,
       "8:3: error: WEND closes a WHILE, but the innermost open block is the DO at line 6 'WEND'"},
      {"while_loop.bas", head + "  WHILE i < 3\n    i = i + 1\n  LOOP UNTIL i > 5\n" + tail,
       "8:3: error: LOOP closes a DO, but the innermost open block is the WHILE at line 6 'LOOP UNTIL i > 5'"},
      {"select_do.bas", head + "  SELECT CASE i\n    CASE 1\n      DO\n  END SELECT\n      LOOP\n" + tail,
       "9:3: error: END SELECT closes a SELECT CASE, but the innermost open block is the DO at line 8 'END SELECT'"},
      {"try_for.bas", head + "  TRY\n    FOR i = 1 TO 2\n  END TRY\n    NEXT\n" + tail,
       "8:3: error: END TRY closes a TRY, but the innermost open block is the FOR at line 7 'END TRY'"},
      {"with_if.bas", head + "  WITH p\n    IF i THEN\n  END WITH\n    END IF\n" + tail,
       "8:3: error: END WITH closes a WITH, but the innermost open block is the IF at line 7 'END WITH'"},
      {"endif_while.bas", head + "  IF i THEN\n    WHILE i\n  ENDIF\n    WEND\n" + tail,
       "8:3: error: END IF closes an IF, but the innermost open block is the WHILE at line 7 'ENDIF'"},
      {"next_two.bas", head + "  FOR i = 1 TO 2\n    FOR j = 1 TO 2\n      IF i THEN\n  NEXT j, i\n" + tail,
       "9:3: error: NEXT closes a FOR, but the innermost open block is the IF at line 8 'NEXT j, i'"},
      // Middle words.
      {"else_in_for.bas", head + "  IF i THEN\n    FOR j = 1 TO 2\n  ELSE\n    NEXT\n  END IF\n" + tail,
       "8:3: error: ELSE belongs to an IF, but the innermost open block is the FOR at line 7 'ELSE'"},
      {"case_in_if.bas", head + "  SELECT CASE i\n    CASE 1\n      IF j THEN\n    CASE 2\n" + tail,
       "9:5: error: CASE belongs to a SELECT CASE, but the innermost open block is the IF at line 8 'CASE 2'"},
      {"catch_in_do.bas", head + "  TRY\n    DO\n  CATCH\n" + tail,
       "8:3: error: CATCH belongs to a TRY, but the innermost open block is the DO at line 7 'CATCH'"},
      {"second_else.bas", head + "  IF i THEN\n    PRINT 1\n  ELSE\n    PRINT 2\n  ELSE\n    PRINT 3\n  END IF\n" + tail,
       "10:3: error: ELSE after the ELSE at line 8: ELSE is the last part of an IF 'ELSE'"},
      {"elseif_after_else.bas", head + "  IF i THEN\n  ELSE\n  ELSEIF j THEN\n  END IF\n" + tail,
       "8:3: error: ELSEIF after the ELSE at line 7: ELSE is the last part of an IF 'ELSEIF j THEN'"},
      {"catch_after_finally.bas", head + "  TRY\n  FINALLY\n  CATCH\n  END TRY\n" + tail,
       "8:3: error: CATCH after the FINALLY at line 7: FINALLY is the last part of a TRY 'CATCH'"},
      {"catch_twice.bas", head + "  TRY\n  CATCH\n  CATCH i\n  END TRY\n" + tail,
       "8:3: error: CATCH written twice in one TRY: the first is at line 7 'CATCH i'"},
      {"case_after_else.bas", head + "  SELECT CASE i\n    CASE ELSE\n    CASE 1\n  END SELECT\n" + tail,
       "8:5: error: CASE after the CASE ELSE at line 7: CASE ELSE is the last part of a SELECT CASE 'CASE 1'"},
      // A single-line IF.
      {"line_if_next.bas", head + "  FOR i = 1 TO 2\n    IF i > 1 THEN NEXT\n  NEXT\n" + tail,
       "7:19: error: NEXT closes a FOR, but the innermost open block is the single-line IF at line 7 'NEXT'"},
      {"line_if_else.bas", head + "  IF i THEN\n    IF j THEN PRINT 1 ELSE END IF\n  END IF\n" + tail,
       "7:28: error: END IF closes an IF, but the innermost open block is the single-line IF at line 7 'END IF'"},
      {"line_if_open.bas", head + "  IF i THEN FOR j = 1 TO 2\n  NEXT\n" + tail,
       "6:13: error: a block opened in a single-line IF is closed on that line 'FOR'"},
      {"line_if_block_if.bas", head + "  IF i THEN IF j THEN\n  END IF\n" + tail,
       "6:13: error: a block opened in a single-line IF is closed on that line 'IF'"},
      // One message for a misspelt closer.
      {"typo_endif.bas", head + "  FOR i = 1 TO 2\n    IF i THEN\n    ENDIFF\n  NEXT\n" + tail,
       "8:5: error: unknown BASIC statement 'ENDIFF'"},
      {"typo_loop.bas", head + "  DO\n    i = i + 1\n  LOOPP\n" + tail, "8:3: error: unknown BASIC statement 'LOOPP'"},
      {"typo_end.bas", head + "  WHILE i < 2\n    SELECT CASE i\n    END SELEC\n  WEND\n" + tail,
       "8:5: error: END takes nothing after it, or the block it ends: IF, SELECT, TRY or WITH 'END SELEC'"},
  };
  expect_messages(cases, std::size(cases));
}

// Blocks opened and closed in a macro's lines or an included file's follow
// the one rule; a refusal there stands at the macro's or the file's line
// and names the block where it was opened.
TEST(BasicMessages, BlocksCrossedInMacrosAndIncludedFiles) {
  std::string dir = scratch_dir();
  write_file(dir + "/close.inc", "  NEXT\n");
  write_file(dir + "/include.bas", pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\n    IF i THEN\n  #INCLUDE \"close.inc\"\n"));
  write_file(dir + "/macro.bas", "MACRO Finish()\n  NEXT\nEND MACRO\n" +
                                      pbmain("  LOCAL i AS LONG\n  FOR i = 1 TO 2\n    IF i THEN\n  Finish()\n"));
  const std::pair<const char*, std::string> cases[] = {
      {"include.bas", "close.inc:1:3: error: NEXT closes a FOR, but the innermost open block is the IF at line 4 of "
                      "include.bas 'NEXT'\nnote: included from include.bas:5\n"},
      {"macro.bas", "macro.bas:2:3: error: NEXT closes a FOR, but the innermost open block is the IF at line 7 'NEXT'\n"
                    "note: expanded from macro Finish at macro.bas:8\n"},
  };
  for (const auto& [file, err] : cases) {
    command_result r = run_korvex({"-c", file}, dir);
    EXPECT_EQ(r.err, err) << file;
    EXPECT_EQ(r.exit_code, 1) << file;
  }
}

// A form that is no statement gets one message naming what is written: END
// with something after it that ends no block, a declaration that stands
// outside the routines written inside one (a TYPE block was three
// "unknown statement" errors, one per line, and a MACRO block's lines ran
// as statements), RESTORE to a label, OPEN's LEN on a file without records,
// a metastatement's word that its table does not hold, a file number that
// no OPEN of the routine opens.
TEST(BasicMessages, OneMessageNamesWhatIsWritten) {
  const message_case cases[] = {
      {"end_value.bas", pbmain("  END 3\n"),
       "2:3: error: END takes nothing after it, or the block it ends: IF, SELECT, TRY or WITH 'END 3'"},
      {"end_while.bas", pbmain("  WHILE 0\n  END WHILE\n"),
       "3:3: error: END takes nothing after it, or the block it ends: IF, SELECT, TRY or WITH 'END WHILE'"},
      {"type_inside.bas", pbmain("  TYPE P\n    x AS LONG\n  END TYPE\n  PRINT 1\n"),
       "2:3: error: TYPE is declared outside the routines, not inside one 'TYPE P'"},
      {"union_inside.bas", pbmain("  UNION U\n    x AS LONG\n    d AS DOUBLE\n  END UNION\n"),
       "2:3: error: UNION is declared outside the routines, not inside one 'UNION U'"},
      {"enum_inside.bas", pbmain("  ENUM Colors\n    Red\n    Green\n  END ENUM\n"),
       "2:3: error: ENUM is declared outside the routines, not inside one 'ENUM Colors'"},
      {"macro_inside.bas", pbmain("  MACRO Twice(x)\n    PRINT x\n    PRINT x\n  END MACRO\n"),
       "2:3: error: MACRO is declared outside the routines, not inside one 'MACRO Twice(x)'"},
      {"typedef_inside.bas", pbmain("  TYPEDEF Count AS LONG\n"),
       "2:3: error: TYPEDEF is declared outside the routines, not inside one 'TYPEDEF Count AS LONG'"},
      {"restore_label.bas", pbmain("  RESTORE Prices\nPrices:\n  DATA 1, 2\n"),
       "2:11: error: RESTORE to a label is not supported: RESTORE alone goes back to the routine's first DATA "
       "item 'Prices'"},
      {"open_len_binary.bas", pbmain("  OPEN \"o.bin\" FOR BINARY AS #1 LEN = 2\n"),
       "2:3: error: OPEN takes LEN = n for a RANDOM file only 'LEN = 2'"},
      {"open_len_output.bas", pbmain("  OPEN \"o.txt\" FOR OUTPUT AS #1 LEN = 128\n"),
       "2:3: error: OPEN takes LEN = n for a RANDOM file only 'LEN = 128'"},
      {"register_word.bas", "#REGISTER WHATEVER\n" + pbmain(""),
       "1:1: error: #REGISTER takes NONE, ALL or DEFAULT 'WHATEVER'"},
      {"option_word.bas", "#OPTION FROB\n" + pbmain(""),
       "1:1: error: #OPTION takes VERSION3, VERSION4, VERSION5, WIN95, ANSIAPI or LARGEMEM32 'FROB'"},
      {"tools_word.bas", "#TOOLS MAYBE\n" + pbmain(""), "1:1: error: #TOOLS takes ON or OFF 'MAYBE'"},
      {"align_words.bas", "#ALIGN x y\n" + pbmain(""), "1:1: error: #ALIGN takes a whole number 'x y'"},
      {"stack_word.bas", pbmain("  #STACK big\n"), "2:3: error: #STACK takes a whole number 'big'"},
      {"com_word.bas", "#COM FOO \"x\"\n" + pbmain(""),
       "1:1: error: #COM takes DOC, HELP, NAME, GUID or TLIB, then its text 'FOO \"x\"'"},
      // The file of PBMAIN's #1 is no file of the SUB's.
      {"file_of_caller.bas",
       "SUB Log\n  PRINT #1, \"x\"\nEND SUB\n" + pbmain("  OPEN \"log.txt\" FOR OUTPUT AS #1\n  Log\n  CLOSE #1\n"),
       "2:3: error: no OPEN of this routine opens the file number: file numbers belong to the routine that opens "
       "them '#1'"},
      {"close_only.bas", "SUB Done\n  CLOSE #2\nEND SUB\n" + pbmain("  Done\n"),
       "2:3: error: no OPEN of this routine opens the file number: file numbers belong to the routine that opens "
       "them '#2'"},
      {"eof_only.bas", pbmain("  WHILE NOT EOF(3)\n  WEND\n"),
       "2:3: error: no OPEN of this routine opens the file number: file numbers belong to the routine that opens "
       "them '#3'"},
  };
  expect_messages(cases, std::size(cases));
  // The words the tables hold, an OPEN further down the routine than a
  // statement that runs after it (in a loop), and a SUB call whose argument
  // holds `=`.
  std::string dir = scratch_dir();
  write_file(dir + "/taken.bas",
             "#REGISTER NONE\n#OPTION VERSION5\n#TOOLS off\n#ALIGN 16\n#STACK &H100000\n#BLOAT 0\n#COM TLIB OFF\n"
             "SUB Check(BYVAL label AS STRING, BYVAL ok AS LONG)\nEND SUB\n" +
                 pbmain("  LOCAL k AS LONG\n  Check \"equal\", k = 1\n  FOR k = 1 TO 2\n"
                        "    IF k = 2 THEN PRINT #4, k\n    IF k = 1 THEN OPEN \"t.txt\" FOR OUTPUT AS #4\n  NEXT\n"));
  command_result r = run_korvex({"-c", "taken.bas"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// An error on a line of a file #INCLUDE read is reported at that file's own
// path and line, with the #INCLUDE lines that reached it in a note, as C's
// are: in a routine's body and outside the routines, nested too.
TEST(BasicMessages, ErrorsInIncludedFilesNameTheirOwnLine) {
  std::string dir = scratch_dir();
  write_file(dir + "/part.inc", "PRINT 1\nPRNT 2\n");
  write_file(dir + "/body.bas", pbmain("  LOCAL n AS LONG\n  #INCLUDE \"part.inc\"\n"));
  write_file(dir + "/mod.inc", "SUB Helper\n  PRINT 1\n  PRNT 2\nEND SUB\n");
  write_file(dir + "/module.bas", "#INCLUDE \"mod.inc\"\n" + pbmain("  Helper\n"));
  write_file(dir + "/mid.inc", "' the next file\n#INCLUDE \"mod.inc\"\n");
  write_file(dir + "/nested.bas", "\n#INCLUDE \"mid.inc\"\n" + pbmain("  Helper\n"));
  write_file(dir + "/lines.inc", "  PRINT 1\n  #INCLUDE \"part.inc\"\n");
  write_file(dir + "/nested_body.bas", pbmain("  #INCLUDE \"lines.inc\"\n"));
  const std::pair<const char*, std::string> cases[] = {
      {"body.bas", "part.inc:2:1: error: unknown BASIC statement 'PRNT'\nnote: included from body.bas:3\n"},
      {"module.bas", "mod.inc:3:3: error: unknown BASIC statement 'PRNT'\nnote: included from module.bas:1\n"},
      {"nested.bas",
       "mod.inc:3:3: error: unknown BASIC statement 'PRNT'\nnote: included from mid.inc:2, from nested.bas:2\n"},
      {"nested_body.bas",
       "part.inc:2:1: error: unknown BASIC statement 'PRNT'\nnote: included from lines.inc:2, from nested_body.bas:2\n"},
  };
  for (const auto& [file, err] : cases) {
    command_result r = run_korvex({"-c", file}, dir);
    EXPECT_EQ(r.err, err) << file;
    EXPECT_EQ(r.exit_code, 1) << file;
  }
}

}  // namespace
}  // namespace korvex::test
