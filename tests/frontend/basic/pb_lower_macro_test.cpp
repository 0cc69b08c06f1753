// Text-level pieces of the statement layer: the #IF condition language and
// the macro line rewriting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/basic/pb_lower.h"
#include "test_status.h"

namespace korvex {
namespace {

class PbLowerText : public ::testing::Test {
 protected:
  void SetUp() override {
    comp_status s{};
    ASSERT_OK(arena_init(&s, &memory, 0));
    ASSERT_OK(vector_init(&s, &fe.equates, &memory, sizeof(pb_equate), 4));
  }
  void TearDown() override { arena_dispose(&memory); }
  void equate(const char* name, i64 value, bool defined, const char* text = nullptr) {
    pb_equate e{};
    e.name = sv(name);
    e.int_value = value;
    e.has_int = defined ? 1 : 0;
    if (text) {
      e.text_value = sv(text);
      e.has_text = 1;
    }
    comp_status s{};
    ASSERT_OK(vector_push(&s, &fe.equates, &e));
  }
  pb_macro macro(std::initializer_list<const char*> params, std::initializer_list<const char*> temps) {
    pb_macro m{};
    comp_status s{};
    EXPECT_OK(vector_init(&s, &m.params, &memory, sizeof(string_view), 4));
    EXPECT_OK(vector_init(&s, &m.temps, &memory, sizeof(string_view), 4));
    for (const char* p : params) {
      string_view v = sv(p);
      EXPECT_OK(vector_push(&s, &m.params, &v));
    }
    for (const char* t : temps) {
      string_view v = sv(t);
      EXPECT_OK(vector_push(&s, &m.temps, &v));
    }
    return m;
  }
  arena memory{};
  pb_frontend fe{};
};

TEST_F(PbLowerText, ConditionLanguage) {
  equate("ON", 1, true);
  equate("OFF", 0, true);
  equate("NAMED", 0, false, "x");
  equate("NEG", -5, true);
  equate("GONE", 7, false);  // both flags cleared, as #UNDEF leaves it
  struct row {
    const char* text;
    bool expected;
  } rows[] = {
      {"1", true},           {"0", false},         {"", true},
      {"%ON", true},         {"%OFF", false},      {"%NAMED", true},
      {"%MISSING", false},   {"NOT %ON", false},   {"NOT 0", true},
      {"%ON AND %OFF", false}, {"%ON OR %OFF", true}, {"(%OFF OR %ON) AND 1", true},
      {"%DEF(ON)", true},    {"%DEF(%ON)", true},  {"%DEF(MISSING)", false},
      {"%DEF($NAMED)", true}, {"%DEF(%OFF)", true}, {"%DEF(%GONE)", false},
      {"NOT %DEF(%MISSING)", true},
      {"%NEG < 0", true},   {"%NEG = 0", false},  {"%ON = 1", true},
      {"%ON <> 1", false},   {"%ON >= 1", true},   {"2 > 1", true},
      {"%NAMED = 0", true},  {"XYZ", true},        {"XYZ AND 0", false},
      // A number gives its own value inside AND/OR chains and parentheses.
      {"0 AND 1", false},    {"1 AND 0", false},   {"1 AND 1", true},
      {"0 OR 0", false},     {"0 OR 2", true},     {"(0)", false},
      {"(1 AND 0) OR 0", false}, {"NOT 0 AND 7", true}, {"10", true},
  };
  // Comparisons are signed: an equate's value -5 is below 0.
  for (const row& r : rows) EXPECT_EQ(pb_pp_eval(&fe, sv(r.text)), r.expected) << r.text;
}

TEST_F(PbLowerText, MacroLineRewriting) {
  pb_macro m = macro({"a", "b"}, {"t"});
  string_view one[] = {sv("x + 1")};
  string_view two[] = {sv("p"), sv("q(1, 2)")};
  struct row {
    const char* line;
    u64 argc;
    const string_view* argv;
    i64 number;
    const char* expected;
  } rows[] = {
      {"a = b", 1, one, 1, "x + 1 = b"},
      {"PRINT %b; %PARAMCOUNT", 1, one, 1, "PRINT %b; 1"},
      {"%a = a + ab", 2, two, 3, "p = p + ab"},
      {"t = b", 2, two, 4, "t_4 = q(1, 2)"},
      {"top: t = 1", 2, two, 7, "top_7: t_7 = 1"},
      {"GOTO top", 2, two, 7, "GOTO top"},
  };
  for (const row& r : rows) {
    string_view out = pb_macro_substitute_line(&memory, &m, sv(r.line), r.argc, r.argv, r.number);
    EXPECT_EQ(std::string(out.data, out.length), r.expected) << r.line;
  }
}

TEST_F(PbLowerText, WholeWordMatching) {
  EXPECT_TRUE(pb_match_word_at(sv("a+b"), 2, sv("B")));
  EXPECT_FALSE(pb_match_word_at(sv("ab"), 1, sv("b")));
  EXPECT_FALSE(pb_match_word_at(sv("b$"), 0, sv("b")));
  EXPECT_FALSE(pb_match_word_at(sv("b"), 1, sv("b")));
  EXPECT_TRUE(pb_match_word_at(sv("x b"), 2, sv("b")));
}

// A line's statements as both the predeclaration and the lowering take them.
TEST_F(PbLowerText, StatementSplitting) {
  struct row {
    const char* line;
    std::vector<std::string> statements;
  } rows[] = {
      {"LOCAL s AS STRING: s = \"abc\"", {"LOCAL s AS STRING", "s = \"abc\""}},
      {"a = 1 :b = 2:  c = 3", {"a = 1", "b = 2", "c = 3"}},
      {"PRINT \"x: y\"; f(1, \":\") : n = 2", {"PRINT \"x: y\"; f(1, \":\")", "n = 2"}},
      {"IF a THEN b = 1 : c = 2", {"IF a THEN b = 1 : c = 2"}},
      {"x = 0 : ELSEIF y THEN z = 1 : w = 2", {"x = 0", "ELSEIF y THEN z = 1 : w = 2"}},
      // A final ":" separates nothing; a label keeps its own.
      {"DIM d AS DOUBLE:", {"DIM d AS DOUBLE"}},
      {"LOCAL t AS STRING :  ", {"LOCAL t AS STRING"}},
      {"start:", {"start:"}},
      {"a = 1 : done:", {"a = 1", "done:"}},
  };
  for (const row& r : rows) {
    std::vector<std::string> got;
    string_view rest = sv(r.line);
    while (rest.length > 0) {
      string_view part = pb_take_statement(&rest);
      got.emplace_back(part.data, part.length);
    }
    EXPECT_EQ(got, r.statements) << r.line;
  }
}

}  // namespace
}  // namespace korvex
