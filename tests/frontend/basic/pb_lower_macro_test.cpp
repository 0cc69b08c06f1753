// Text-level pieces of the statement layer: the #IF condition language and
// the macro line rewriting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_macro.h"
#include "test_status.h"

namespace korvex {
namespace {

// Checks four text routines directly, without lowering a statement: condition evaluation, macro
// line substitution, whole-word matching and statement splitting. A fixture builds the arena, the
// diagnostic sink and the module, then hangs them on a bare front end whose equate table the
// condition test fills through a helper. The other tests pass their text straight to the routine
// and need no front end state. Most checks are table rows holding an input and the exact result,
// with the input printed on failure.
class PbLowerText : public ::testing::Test {
 protected:
  void SetUp() override {
    comp_status s{};
    ASSERT_OK(arena_init(&s, &memory, 0));
    ASSERT_OK(diagnostic_sink_init(&s, &sink, &memory));
    string_view name = sv("test");
    ASSERT_OK(ir_module_init(&s, &module, &memory, &name));
    fe.module = &module;
    fe.diagnostics = &sink;
    // Nothing in these tests fills these vectors, so one element size serves them all. A test that
    // pushes onto one must first give it the size of its real element, as the two below have.
    for (vector* v : {&fe.lines, &fe.typedefs, &fe.udts, &fe.macros, &fe.globals, &fe.exports, &fe.asm_texts,
                      &fe.imports, &fe.hooks})
      ASSERT_OK(vector_init(&s, v, &memory, 8, 0));
    ASSERT_OK(vector_init(&s, &fe.routines, &memory, sizeof(pb_routine), 4));
    ASSERT_OK(vector_init(&s, &fe.equates, &memory, sizeof(pb_equate), 4));
  }
  // The arena goes last because the module and the sink were both initialised on it.
  void TearDown() override {
    ir_module_dispose(&module);
    diagnostic_dispose(&sink);
    arena_dispose(&memory);
  }
  // Makes an equate in one of three states: a number, a text, or neither. The value is stored even
  // when `defined` is false, so GONE holds 7 and still has to read as undefined: the flags decide,
  // not the value.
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
  // The checks are EXPECT rather than ASSERT because a fatal assertion can only be used in a
  // function returning void.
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
  diagnostic_sink sink{};
  ir_module module{};
  pb_frontend fe{};
};

TEST_F(PbLowerText, ConditionLanguage) {
  equate("ON", 1, true);
  equate("OFF", 0, true);
  equate("NAMED", 0, false, "x");
  equate("NEG", -5, true);
  equate("GONE", 7, false);  // both flags cleared, as #UNDEF leaves it
  // Some rows tell close readings apart. "1 AND 2" is true although the bits share nothing, and
  // "NOT %ON - 1" is true because the subtraction comes first: NOT (1 - 1). Each %DEF that holds
  // counts as -1, so two of them add up to -2.
  struct row {
    const char* text;
    bool expected;
  } rows[] = {
      {"1", true},           {"0", false},         {"%ON", true},
      {"%OFF", false},       {"%NAMED", true},     {"%MISSING", false},
      {"%GONE", false},      {"NOT %ON", false},   {"NOT 0", true},
      {"%ON AND %OFF", false}, {"%ON OR %OFF", true}, {"(%OFF OR %ON) AND 1", true},
      {"%DEF(ON)", true},    {"%DEF(%ON)", true},  {"%DEF(MISSING)", false},
      {"%DEF($NAMED)", true}, {"%DEF(%OFF)", true}, {"%DEF(%GONE)", false},
      {"NOT %DEF(%MISSING)", true},
      // Comparisons are signed: an equate's value -5 is below 0.
      {"%NEG < 0", true},   {"%NEG = 0", false},  {"%ON = 1", true},
      {"%ON <> 1", false},   {"%ON >= 1", true},   {"2 > 1", true},
      // A number gives its own value inside AND/OR chains and parentheses;
      // AND, OR and NOT join truths, not bits.
      {"0 AND 1", false},    {"1 AND 0", false},   {"1 AND 1", true},
      {"0 OR 0", false},     {"0 OR 2", true},     {"(0)", false},
      {"(1 AND 0) OR 0", false}, {"NOT 0 AND 7", true}, {"10", true},
      {"1 AND 2", true},     {"NOT 2", false},
      // The whole expression is read: arithmetic, other bases, equates and
      // %DEF inside it, an undefined equate as 0.
      {"2 - 2", false},      {"%ON - 1", false},   {"%ON * 3 = 3", true},
      {"(%ON + 1) * 2 > 3", true}, {"&H10 = 16", true}, {"%NEG + 5", false},
      {"%DEF(ON) + %DEF(OFF) = -2", true}, {"%MISSING + 1 = 1", true},
      {"NOT %ON - 1", true}, {"LEN(\"abc\") = 3", true},
  };
  for (const row& r : rows) {
    pb_pp_fault fault{};
    EXPECT_EQ(pb_pp_eval(&fe, sv(r.text), &fault), r.expected) << r.text;
    // A refused condition also evaluates to false, so only the absent message shows that a false
    // row was really evaluated.
    EXPECT_EQ(fault.message, nullptr) << r.text << ": " << fault.message;
  }
  // A condition that is no constant number is refused, naming the part.
  struct refused {
    const char* text;
    const char* message;
    // The smallest part at fault: "1 AND XYZ" names just XYZ, while a comparison with a text
    // equate is named whole. A missing part leaves this empty.
    const char* named;
  } refusals[] = {
      {"", "#IF condition is missing", ""},
      {"XYZ", "#IF condition is not a constant number", "XYZ"},
      {"1 AND XYZ", "#IF condition is not a constant number", "XYZ"},
      {"%NAMED = 0", "#IF condition is not a constant number", "%NAMED = 0"},
      {"1 OR", "#IF condition is missing a part", ""},
      {"\"text\"", "#IF condition is not a constant number", "\"text\""},
  };
  for (const refused& r : refusals) {
    pb_pp_fault fault{};
    EXPECT_FALSE(pb_pp_eval(&fe, sv(r.text), &fault)) << r.text;
    ASSERT_NE(fault.message, nullptr) << r.text;
    EXPECT_STREQ(fault.message, r.message) << r.text;
    EXPECT_EQ(std::string(fault.named.data, fault.named.length), r.named) << r.text;
  }
}

TEST_F(PbLowerText, MacroLineRewriting) {
  pb_macro m = macro({"a", "b"}, {"t"});
  // One argument for two parameters: `b` is unbound and stays as written, even as %b.
  string_view one[] = {sv("x + 1")};
  // The comma inside q(1, 2) does not matter here, since the arguments arrive already split.
  string_view two[] = {sv("p"), sv("q(1, 2)")};
  struct row {
    const char* line;
    u64 argc;
    const string_view* argv;
    // Suffix for MACROTEMP names, so that each expansion gets its own: number 4 turns `t` into
    // t_4.
    i64 number;
    const char* expected;
  } rows[] = {
      {"a = b", 1, one, 1, "x + 1 = b"},
      {"PRINT %b; %PARAMCOUNT", 1, one, 1, "PRINT %b; 1"},
      {"%a = a + ab", 2, two, 3, "p = p + ab"},
      {"t = b", 2, two, 4, "t_4 = q(1, 2)"},
      // A label keeps its name, as the jumps to it do: it is the routine's
      // label; a MACROTEMP label gets the number with its jumps.
      {"top: t = 1", 2, two, 7, "top: t_7 = 1"},
      {"GOTO top", 2, two, 7, "GOTO top"},
      {"t: GOTO t", 2, two, 7, "t_7: GOTO t_7"},
  };
  for (const row& r : rows) {
    string_view out = pb_macro_substitute_line(&memory, &m, sv(r.line), r.argc, r.argv, r.number);
    EXPECT_EQ(std::string(out.data, out.length), r.expected) << r.line;
  }
}

TEST_F(PbLowerText, WholeWordMatching) {
  // Positions count from 0 and case is ignored. The character on either side must not continue the
  // word, and a type suffix such as $ does continue it, so `b` is not found in "b$".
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
    // An IF or ELSEIF takes the rest of its line, colons included, because those statements belong
    // to its THEN branch. Colons inside quotes do not split either.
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
    // Each call must shorten `rest`, or this loop never ends. From "a = 1 :b = 2:  c = 3" the
    // first call returns "a = 1", and the blanks around each colon are dropped.
    while (rest.length > 0) {
      string_view part = pb_take_statement(&rest);
      got.emplace_back(part.data, part.length);
    }
    EXPECT_EQ(got, r.statements) << r.line;
  }
}

}  // namespace
}  // namespace korvex
