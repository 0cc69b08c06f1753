// The statement table's own facts: every keyword reaches its own row (no
// earlier row shadows it), the text each row hands on, the statements that
// own the rest of their line, and what the predeclaration pass reads.
#include <gtest/gtest.h>

#include <string>

#include "frontend/basic/pb_lower.h"

namespace korvex {
namespace {

// The view borrows the string's characters, so it is valid only while text lives; first_row uses
// it within a single call.
string_view view(const std::string& text) { return string_view{text.data(), text.size()}; }

// The row the dispatcher's first-match rule picks for a statement.
const pb_statement_row* first_row(const std::string& statement) {
  // Table order decides the result: where two rows match, the earlier one wins. The address of the
  // row itself is returned, so callers can tell rows apart by pointer, which needs the table to
  // stay in place between calls.
  for (const pb_statement_row& row : pb_statement_rows())
    if (pb_statement_row_matches(row, view(statement))) return &row;
  // Null means that no row takes the statement; the boundary cases below rely on it.
  return nullptr;
}

// A statement made of the keyword alone, or of the keyword and an operand.
std::string statement_for(const pb_statement_row& row) {
  // The keyword must not be null here, as a std::string cannot be built from null; the caller
  // skips such rows first.
  std::string keyword = row.keyword;
  switch (row.test) {
    case pb_keyword_test::whole_line: return keyword;
    // A keyword ending in '#' gets a file number, so "PRINT #" gives "PRINT #1, a". One ending in
    // a blank already has its separator, so "CLOSE " gives "CLOSE a"; others get a blank before
    // the operand.
    case pb_keyword_test::prefix: return keyword.back() == '#' ? keyword + "1, a" : keyword + (keyword.back() == ' ' ? "a" : " a");
    case pb_keyword_test::word: return keyword + " a";
    // A label has no fixed spelling to build a statement from, so this case falls through to the
    // empty text.
    case pb_keyword_test::label: break;
  }
  return "";
}

TEST(PbStatementTable, EveryKeywordReachesItsOwnRow) {
  for (const pb_statement_row& row : pb_statement_rows()) {
    if (!row.keyword) continue;
    std::string statement = statement_for(row);
    // Pointers are compared, not keywords. If a LINE row that also accepts "LINE INPUT a" stood
    // before LINE INPUT, the lookup would stop there and this check would fail.
    EXPECT_EQ(first_row(statement), &row) << statement;
  }
  // The label row takes a one-word statement that ends in ':'.
  const pb_statement_row* label = first_row("done:");
  // ASSERT leaves the test on null, before the next line reads through the pointer.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->test, pb_keyword_test::label);
}

// The pairs sit close to a boundary: "IF(a)" is an IF but "IFX" is not, and "CLOSE" alone and
// "CLOSE #1" reach different rows. "GLOBAL size AS LONG" must stay a declaration of a variable
// called size.
TEST(PbStatementTable, KeywordTestsNeedABoundaryOrTheWholeLine) {
  struct {
    const char* statement;
    const char* keyword;  // null: no row takes it
  } cases[] = {
      {"IF(a) THEN b = 1", "IF"},     {"IFX = 1", nullptr},         {"PRINT#1, a", nullptr},
      {"PRINT #1, a", "PRINT #"},     {"INPUT #1, a", "INPUT #"},   {"LINE INPUT #2, s$", "LINE INPUT #"},
      {"LINE INPUT s$", "LINE INPUT"}, {"LINE (0,0)-(9,9)", "LINE"}, {"PARSE$(a, 1)", nullptr},
      {"ON ERROR GOTO h", "ON ERROR"}, {"ON x GOTO a, b", "ON"},     {"END", "END"},
      {"END IF", "END IF"},           {"ENDING = 1", nullptr},       {"CLOSE", "CLOSE"},
      {"CLOSE #1", "CLOSE "},         {"CASE ELSE", "CASE ELSE"},   {"BIT SET a, 1", "BIT SET"},
      {"GLOBAL SIZE x", "GLOBAL SIZE"}, {"GLOBAL size AS LONG", "GLOBAL"},
  };
  for (const auto& c : cases) {
    const pb_statement_row* row = first_row(c.statement);
    if (!c.keyword) {
      EXPECT_EQ(row, nullptr) << c.statement;
    } else {
      ASSERT_NE(row, nullptr) << c.statement;
      // EXPECT_STREQ compares the characters and also accepts a null keyword, which then counts as
      // a mismatch.
      EXPECT_STREQ(row->keyword, c.keyword) << c.statement;
    }
  }
}

// What is dropped depends on the row: INPUT # keeps its '#' in "#1, a", PRINT loses both blanks,
// THREADED loses its keyword, and DIM hands on the whole statement.
TEST(PbStatementTable, RowsHandOnTheirText) {
  struct {
    const char* statement;
    const char* text;
  } cases[] = {
      {"INPUT #1, a", "#1, a"},      {"LINE INPUT #2, s$", "#2, s$"}, {"GET #3, 1, r", "#3, 1, r"},
      {"PRINT  a; b", "a; b"},       {"MKDIR \"x\"", "\"x\""},         {"GOTO done", "done"},
      {"DIM a AS LONG", "DIM a AS LONG"}, {"THREADED t AS LONG", "t AS LONG"},
  };
  for (const auto& c : cases) {
    const pb_statement_row* row = first_row(c.statement);
    ASSERT_NE(row, nullptr) << c.statement;
    string_view text = pb_statement_row_text(*row, sv(c.statement));
    // The text is a pointer with a length, so it is copied by that length before comparing.
    EXPECT_EQ(std::string(text.data, text.length), c.text) << c.statement;
  }
}

// ELSEIF counts like IF, while a bare ELSE does not.
TEST(PbStatementTable, SingleLineIfOwnsTheRestOfItsLine) {
  EXPECT_TRUE(pb_statement_takes_line_rest(sv("IF a THEN b = 1")));
  EXPECT_TRUE(pb_statement_takes_line_rest(sv("ELSEIF a THEN b = 1")));
  EXPECT_FALSE(pb_statement_takes_line_rest(sv("IFX = 1")));
  EXPECT_FALSE(pb_statement_takes_line_rest(sv("ELSE")));
  EXPECT_FALSE(pb_statement_takes_line_rest(sv("x = 1")));
}

TEST(PbStatementTable, PredeclarationReadsDeclarationsAndCounters) {
  struct {
    const char* statement;
    pb_predeclared in_body;
    pb_predeclared above;
  } cases[] = {
      {"DIM a AS LONG", pb_predeclared::declaration, pb_predeclared::no},
      {"LOCAL s AS STRING", pb_predeclared::declaration, pb_predeclared::no},
      {"STATIC n AS LONG", pb_predeclared::declaration, pb_predeclared::no},
      {"CONST k = 3", pb_predeclared::declaration, pb_predeclared::no},
      {"GLOBAL g AS LONG", pb_predeclared::global_declaration, pb_predeclared::global_declaration},
      {"FOR i = 1 TO 3", pb_predeclared::for_counter, pb_predeclared::no},
      {"REDIM a(3)", pb_predeclared::no, pb_predeclared::no},
      {"DIMENSION = 1", pb_predeclared::no, pb_predeclared::no},
      {"PRINT a", pb_predeclared::no, pb_predeclared::no},
  };
  for (const auto& c : cases) {
    // The flag selects the column: "FOR i = 1 TO 3" yields a counter with true and nothing with
    // false, whereas GLOBAL is read either way.
    EXPECT_EQ(pb_statement_predeclared(sv(c.statement), true), c.in_body) << c.statement;
    EXPECT_EQ(pb_statement_predeclared(sv(c.statement), false), c.above) << c.statement;
  }
}

}  // namespace
}  // namespace korvex
