// Places reached through a typed pointer (@p, @p.f) that are refused: each
// is the only message of its compile, at its line, naming the place as
// written (or the field that is missing), and saying which form is not
// built or what the place's type does not take.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct pointer_case {
  const char* file;
  std::string body;   // PBMAIN's lines after the declarations; its first line is line 7
  std::string error;  // standard error after the file name, without its final newline
};

// A TYPE T, then PBMAIN declaring a LONG x, a record r, a pointer of each
// kind the cases use, each given the address of its own place, then `body`.
std::string program(const std::string& body) {
  return "TYPE T\n  a AS LONG\nEND TYPE\n"
         "FUNCTION PBMAIN() AS LONG\n"
         "  LOCAL x AS LONG, r AS T, s AS STRING, d AS DOUBLE, t AS QUAD, z AS STRINGZ * 8, g AS GUID\n"
         "  LOCAL pl AS LONG PTR, pr AS T PTR, ps AS STRING PTR, pd AS DOUBLE PTR, pt AS QUAD PTR, "
         "pz AS STRINGZ PTR, pg AS GUID PTR\n"
         "  pl = VARPTR(x) : pr = VARPTR(r) : ps = VARPTR(s) : pd = VARPTR(d) : pt = VARPTR(t) : "
         "pz = VARPTR(z) : pg = VARPTR(g)\n" +
         body + "END FUNCTION\n";
}

TEST(BasicTypedPointers, RefusedFormsAreOneMessageNamingThePlace) {
  const std::string subscript =
      "error: @p[i] is not supported: a pointer is read at the address it holds (add to the pointer to move it) ";
  const std::string no_pointer = "error: @ reads and writes through a pointer variable, and this names none ";
  const std::string no_length =
      " needs the length of the text a STRINGZ PTR reaches, which it does not give: write STRINGZ * n PTR '@pz'";
  const pointer_case cases[] = {
      // Forms through a pointer that are not built.
      {"subscript_read.bas", "  PRINT 1 + @pl[2]\n", "8:3: " + subscript + "'@pl[2]'"},
      {"subscript_store.bas", "  @pl[2] = 1\n", "8:3: " + subscript + "'@pl[2]'"},
      {"subscript_incr.bas", "  INCR @pl[2]\n", "8:3: " + subscript + "'@pl[2]'"},
      {"whole_record_read.bas", "  PRINT @pr\n",
       "8:3: error: a whole record through a pointer is not supported: a pointer to a TYPE reaches its fields "
       "(@p.field) '@pr'"},
      {"whole_record_store.bas", "  @pr = 1\n",
       "8:3: error: a whole record through a pointer is not supported: a pointer to a TYPE reaches its fields "
       "(@p.field) '@pr'"},
      {"address_store.bas", "  @(VARPTR(x)) = 5\n",
       "8:3: error: a store through @(address) is not supported: give the address to a typed pointer '@(VARPTR(x))'"},
      {"guid.bas", "  PRINT @pg\n", "8:3: error: a GUID through a pointer is not supported '@pg'"},
      {"wstringz.bas", "  LOCAL w AS WSTRINGZ * 4, pw AS WSTRINGZ PTR\n  pw = VARPTR(w)\n  @pw = \"a\"\n",
       "10:3: error: a WSTRINGZ PTR without a length is not supported: write WSTRINGZ * n PTR '@pw'"},
      // Fields: only through a pointer to a TYPE, and only those it has.
      {"field_of_long.bas", "  PRINT @pl.a\n",
       "8:3: error: a field is reached through a pointer to a TYPE; this one points at LONG '@pl.a'"},
      {"field_store_of_long.bas", "  INPUT @pl.a\n",
       "8:3: error: a field is reached through a pointer to a TYPE; this one points at LONG '@pl.a'"},
      {"missing_field.bas", "  READ @pr.b\n  DATA 1\n", "8:3: error: no field of that name in the record's TYPE 'b'"},
      // The name after @ must be a pointer given an address.
      {"not_a_pointer.bas", "  INCR @x\n", "8:3: " + no_pointer + "'@x'"},
      {"not_a_pointer_for.bas", "  FOR @x = 1 TO 2\n  NEXT\n", "8:3: " + no_pointer + "'@x'"},
      {"swap_unknown.bas", "  SWAP @pl, @q\n", "8:3: " + no_pointer + "'@q'"},
      // A statement refuses the pointed-to type as it refuses a variable of it.
      {"decr_string.bas", "  DECR @ps\n", "8:8: error: DECR changes number and VARIANT places, not STRING '@ps'"},
      {"bit_double.bas", "  BIT SET @pd, 1\n", "8:11: error: BIT changes the bits of integer places, not DOUBLE '@pd'"},
      {"line_input_double.bas", "  OPEN \"f\" FOR INPUT AS #1\n  LINE INPUT #1, @pd\n",
       "9:18: error: LINE INPUT # reads into string places, not DOUBLE '@pd'"},
      {"text_into_double.bas", "  @pd = \"x\"\n", "8:3: error: cannot assign a string to a numeric place '@pd'"},
      {"mid_long.bas", "  MID$(@pl, 1, 1) = \"a\"\n",
       "8:8: error: MID$ assignment changes string variables, elements and fields, not LONG '@pl'"},
      {"for_string.bas", "  FOR @ps = 0 TO 1\n  NEXT\n",
       "8:3: error: FOR counts in a number place; this pointer reaches none it can count in '@ps'"},
      // The text a STRINGZ PTR reaches has no width to pad or move whole.
      {"lset_stringz.bas", "  LSET @pz = \"a\"\n", "8:3: error: LSET" + no_length},
      {"rset_stringz.bas", "  RSET @pz = \"a\"\n", "8:3: error: RSET" + no_length},
      {"get_stringz.bas", "  OPEN \"f\" FOR BINARY AS #1\n  GET #1, 1, @pz\n", "9:3: error: GET #" + no_length},
      {"swap_stringz.bas", "  SWAP @pz, z\n", "8:3: error: SWAP" + no_length},
      // ... nor a statement that stores a text it reads, however long.
      {"line_input_file_stringz.bas", "  OPEN \"f\" FOR INPUT AS #1\n  LINE INPUT #1, @pz\n",
       "9:3: error: LINE INPUT #" + no_length},
      {"input_file_stringz.bas", "  OPEN \"f\" FOR INPUT AS #1\n  INPUT #1, x, @pz\n",
       "9:3: error: INPUT #" + no_length},
      {"input_stringz.bas", "  INPUT @pz\n", "8:3: error: INPUT" + no_length},
      {"line_input_stringz.bas", "  LINE INPUT \"?\"; @pz\n", "8:3: error: LINE INPUT" + no_length},
      {"read_stringz.bas", "  READ @pz\n  DATA \"abc\"\n", "8:3: error: READ" + no_length},
      {"replace_stringz.bas", "  REPLACE \"a\" WITH \"bb\" IN @pz\n", "8:3: error: REPLACE" + no_length},
      {"parse_stringz.bas", "  PARSE \"a,b\", \",\", @pz, s\n", "8:3: error: PARSE" + no_length},
  };
  std::string dir = scratch_dir();
  for (const pointer_case& c : cases) expect_only_error(dir, c.file, program(c.body), c.error);
}

// A BOOL PTR is refused where it is declared: a BOOL field is 1 byte and a
// BOOL variable 8, and the message names the pointer that reaches each.
TEST(BasicTypedPointers, BoolPointerIsRefusedAtItsDeclaration) {
  const std::string message =
      "error: a BOOL PTR is not supported: a BOOL field is 1 byte and a BOOL variable 8, so write BYTE PTR for a "
      "BOOL field and QUAD PTR for a BOOL variable ";
  const pointer_case cases[] = {
      {"bool_local.bas", "FUNCTION PBMAIN() AS LONG\n  LOCAL t AS BOOL, p AS BOOL PTR\nEND FUNCTION\n",
       "2:25: " + message + "'BOOL PTR'"},
      {"bool_field.bas", "TYPE R\n  f AS BOOL\n  p AS BOOLEAN PTR\nEND TYPE\nFUNCTION PBMAIN() AS LONG\nEND FUNCTION\n",
       "3:8: " + message + "'BOOLEAN PTR'"},
      {"bool_param.bas", "SUB S(BYVAL p AS BOOL PTR)\nEND SUB\nFUNCTION PBMAIN() AS LONG\nEND FUNCTION\n",
       "1:18: " + message + "'BOOL PTR'"},
  };
  std::string dir = scratch_dir();
  for (const pointer_case& c : cases) expect_only_error(dir, c.file, c.body, c.error);
}

// A pointer field may point at the TYPE being declared or at one declared
// further down (8 bytes whatever it points at); a name no declaration
// gives is refused once every declaration is read.
TEST(BasicTypedPointers, PointeeDeclaredLaterIsKnown) {
  std::string dir = scratch_dir();
  write_file(dir + "/later.bas",
             "TYPE Node\n  v AS LONG\n  nx AS Node PTR\n  up AS Tree PTR PTR\nEND TYPE\n"
             "SUB Walk(BYVAL t AS Tree PTR)\nEND SUB\n"
             "TYPE Tree\n  root AS Node PTR\nEND TYPE\n"
             "FUNCTION PBMAIN() AS LONG\n  LOCAL n AS Node, p AS Node PTR\n  p = VARPTR(n)\n"
             "  @p.nx = p\n  PRINT SIZEOF(Node); SIZEOF(Tree)\nEND FUNCTION\n");
  command_result ok = run_korvex({"-c", "later.bas"}, dir);
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  expect_only_error(dir, "nowhere.bas",
                    "TYPE Node\n  nx AS Nod PTR\nEND TYPE\nFUNCTION PBMAIN() AS LONG\nEND FUNCTION\n",
                    "2:9: error: unknown type 'Nod'");
}

// The word PTR after a blank makes a pointer type; a TYPE whose name ends
// in the letters PTR is a record, and the words before PTR must name a
// type.
TEST(BasicTypedPointers, PtrIsAWordOfItsOwn) {
  std::string dir = scratch_dir();
  write_file(dir + "/recptr.bas",
             "TYPE RECPTR\n  a AS QUAD\n  b AS DOUBLE\nEND TYPE\n"
             "FUNCTION PBMAIN() AS LONG\n"
             "  LOCAL s AS RECPTR, p AS RECPTR PTR, pp AS LONG PTR PTR, any AS PTR\n"
             "  s.b = 2.5\n  p = VARPTR(s)\n  @p.b = @p.b + SIZEOF(RECPTR)\n"
             "END FUNCTION\n");
  command_result ok = run_korvex({"-c", "recptr.bas"}, dir);
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  write_file(dir + "/unknown.bas", "FUNCTION PBMAIN() AS LONG\n  LOCAL p AS NOSUCHPTR\nEND FUNCTION\n");
  command_result bad = run_korvex({"-c", "unknown.bas"}, dir);
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "unknown.bas:2:14: error: unknown type 'NOSUCHPTR'\n");
}

}  // namespace
}  // namespace korvex::test
