// Macro expansion of single lines: object-like and function-like macros,
// stringizing, pasting, variable arguments and the recursion guard.
#include "c_pp_test_support.h"
#include "test_status.h"

namespace korvex::test {
namespace {

using CPpExpand = CPpFixture;

TEST_F(CPpExpand, Table) {
  for (const char* d : {
           "#define X 5",
           "#define EMPTY",
           "#define F(x) x+1",
           "#define FS (x)",
           "#define S(x) #x",
           "#define CAT(a,b) a ## b",
           "#define CAT3(a,b,c) a ## b ## c",
           "#define G(a,b) a b",
           "#define ID(x) x",
           "#define TWO(a, b) [a|b]",
           "#define NONE() none",
           "#define V(...) f(__VA_ARGS__)",
           "#define VS(...) #__VA_ARGS__",
           "#define LOG(fmt, ...) printf(fmt, ## __VA_ARGS__)",
           "#define NAMED(args...) g(args)",
           "#define L 2",
           "#define foo foo",
           "#define a a a",
           "#define r1 r2 + 1",
           "#define r2 r1 * 2",
           "#define f2(x) x * f2(x)",
           "#define g2 ID",
           "#define MINUS -",
           "#define XSTR(x) S(x)",
           "#define DECL(t, n) t n = CAT(n, _init)",
           "#define hash_hash # ## #",
           "#define mkstr(a) # a",
           "#define in_between(a) mkstr(a)",
           "#define join(c, d) in_between(c hash_hash d)",
           "#define OBJ_CAT x ## 1",
           "#define LAST 0xFE",
           "#define EXP 1e",
           "#define FIVE 5",
           "#define DOT .",
       })
    ASSERT_TRUE(ok(define(d))) << d;
  struct row {
    const char* in;
    const char* out;
  } rows[] = {
      {"int v = X;", "int v = 5;"},
      {"X EMPTY X", "5 5"},
      {"F(2)", "2+1"},
      {"F (2)", "2+1"},
      {"F", "F"},
      {"FS", "(x)"},
      {"S(  a  +  b  )", "\"a + b\""},
      {"S(\"hi\\n\" 'q')", "\"\\\"hi\\\\n\\\" 'q'\""},
      {"CAT(x, 1)", "x1"},
      {"CAT(, y)", "y"},
      {"CAT(x, )", "x"},
      {"CAT3(a, b, c)", "abc"},
      {"CAT(X, X)", "XX"},  // operands of ## are not expanded
      {"ID(X)", "5"},       // other arguments are
      {"TWO(a, (b,c))", "[a a|(b,c)]"},
      {"TWO(\"x,y\", ',')", "[\"x,y\"|',']"},
      {"NONE()", "none"},
      {"V()", "f()"},
      {"V(1, 2, 3)", "f(1, 2, 3)"},
      {"VS(1,  2)", "\"1, 2\""},
      {"LOG(\"x\")", "printf(\"x\")"},
      {"LOG(\"x\", 1, 2)", "printf(\"x\",1, 2)"},
      {"NAMED(1, 2)", "g(1, 2)"},
      {"\"X\" 'X' X", "\"X\" 'X' 5"},
      {"10L L", "10L 2"},  // letters inside a number are part of it
      {"foo", "foo"},
      {"a", "a a"},
      {"r1", "r1 * 2 + 1"},
      {"f2(3)", "3 * f2(3)"},
      {"g2(7)", "7"},  // a replacement can name a function-like macro whose arguments follow
      {"-MINUS 1", "- - 1"},
      {"MINUS-1", "- -1"},
      // A number ending in an exponent letter takes a following sign, and a
      // '.' before a digit makes a number: a space keeps them apart.
      {"LAST-1", "0xFE -1"},
      {"LAST+1", "0xFE +1"},
      {"EXP-5", "1e -5"},
      {"1-LAST", "1-0xFE"},
      {"LAST*2", "0xFE*2"},
      {"DOT 5", ". 5"},
      {"DOT(5)", ".(5)"},
      {".FIVE", ". 5"},
      {"ID(u)'x' ID(U)\"y\"", "u 'x' U \"y\""},  // not the prefixed literals u'x' and U"y"
      {"XSTR(X)", "\"5\""},
      {"S(X)", "\"X\""},
      {"DECL(int, n)", "int n = n_init"},
      {"join(p, q)", "\"p ## q\""},  // ## of an object-like macro joins too
      {"OBJ_CAT", "x1"},
      {"_Pragma(\"pack(push, 8)\") x", "x"},
      {"__declspec(dllimport) int y;", "__declspec(dllimport) int y;"},  // not predefined in this fixture
  };
  for (const row& r : rows) EXPECT_EQ(expand(r.in), r.out) << r.in;
}

TEST_F(CPpExpand, LineCounterAndPredefinedWords) {
  reset_parser(true);
  parser_.line = 12;
  EXPECT_EQ(expand("__LINE__"), "12");
  EXPECT_EQ(expand("__declspec(dllimport) __cdecl int __attribute__((unused)) y;"), "int y;");
  EXPECT_EQ(expand("__forceinline void f(void);"), "inline void f(void);");
}

TEST_F(CPpExpand, CallErrors) {
  ASSERT_OK(define("#define F(x) x"));
  ASSERT_OK(define("#define G(a, b) a b"));
  comp_status s;
  expand("F(1", &s);
  EXPECT_EQ(s.code, 5u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "unterminated C macro call 'F'");
  expand("G(1)", &s);
  EXPECT_EQ(s.code, 5u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "C macro call has the wrong number of arguments 'G'");
  expand("G(1, 2, 3)", &s);
  EXPECT_EQ(s.code, 5u);
  EXPECT_EQ(expand("F()", &s), "");
  EXPECT_EQ(s.code, 0u);
}

TEST_F(CPpExpand, DeepArgumentNestingIsBounded) {
  ASSERT_OK(define("#define F(x) x"));
  std::string line;
  for (int i = 0; i < 150; ++i) line += "F(";
  line += "1";
  for (int i = 0; i < 150; ++i) line += ")";
  comp_status s;
  expand(line, &s);
  EXPECT_EQ(s.code, 5u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "C macro expansion too large");
  std::string fine;
  for (int i = 0; i < 50; ++i) fine += "F(";
  fine += "1";
  for (int i = 0; i < 50; ++i) fine += ")";
  EXPECT_EQ(expand(fine), "1");
}

// One line may expand to 16 MiB; beyond that it is refused.
TEST_F(CPpExpand, ExpansionOfOneLineIsBoundedBySize) {
  ASSERT_OK(define("#define ONE " + std::string(1000, 'w')));
  ASSERT_OK(define("#define K ONE ONE ONE ONE ONE ONE ONE ONE ONE ONE ONE ONE ONE ONE ONE ONE"));  // 16 016 bytes
  ASSERT_OK(define("#define M K K K K K K K K K K K K K K K K K K K K K K K K K K K K K K K K"));   // 512 512 bytes
  ASSERT_OK(define("#define BIG M M M M M M M M M M M M M M M M M M M M M M M M M M M M M M M M"));  // 16 400 384 bytes
  comp_status s;
  std::string out = expand("BIG", &s);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(out.size(), 16400383u);
  expand("BIG M", &s);
  EXPECT_EQ(s.code, 5u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "C macro expansion too large");
  // Many short tokens: 570 000 of them in 600 KB, far below the bound.
  ASSERT_OK(define("#define T10 1,1,1,1,1,1,1,1,1,1"));
  ASSERT_OK(define("#define T1K T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 "
         "T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 T10 "
         "T10 T10 T10 T10 T10 T10 T10 T10 T10 T10"));  // 950 tokens
  std::string many;
  for (int i = 0; i < 600; ++i) many += "T1K ";
  out = expand(many, &s);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(out.size(), 600u * 999 + 599);
  // The same number of tokens in one replacement list (a table written as
  // one macro), alone and passed on as a function-like macro's argument:
  // the bound counts their text, not how many they are.
  std::string table;
  for (int i = 0; i < 300000; ++i) table += i ? ",7" : "7";
  ASSERT_OK(define("#define TABLE " + table));
  ASSERT_OK(define("#define BRACED(...) { __VA_ARGS__ }"));
  out = expand("TABLE", &s);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(out, table);
  out = expand("BRACED(TABLE)", &s);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(out, "{ " + table + " }");
}

// A macro that copies its argument many times, nested: the copies made on
// the way count, pre-expanded arguments that a later call drops included,
// so such a line is refused before it takes gigabytes.
TEST_F(CPpExpand, CopiesMadeOnTheWayAreBounded) {
  ASSERT_OK(define("#define F(x) x x x x x x x x"));
  ASSERT_OK(define("#define G(x) F(F(F(F(F(F(F(F(F(x)))))))))"));
  ASSERT_OK(define("#define EAT(...)"));
  ASSERT_OK(define("#define APPLY(m, x) m(x)"));
  struct row {
    const char* in;
    const char* out;  // null: refused
  };
  const row rows[] = {
      {"G(a+)", nullptr},
      {"APPLY(EAT, G(a))", nullptr},
      {"APPLY(EAT, F(F(F(a))))", ""},
      {"APPLY(F, a)", "a a a a a a a a"},
  };
  for (const row& r : rows) {
    comp_status s;
    std::string out = expand(r.in, &s);
    if (r.out) {
      EXPECT_EQ(s.code, 0u) << r.in;
      EXPECT_EQ(out, r.out) << r.in;
    } else {
      EXPECT_EQ(std::string(s.message.data, s.message.length), "C macro expansion too large") << r.in;
    }
  }
  std::string many = expand("F(F(F(F(b))))");
  EXPECT_EQ(many.size(), 4096u * 2 - 1);
}

TEST_F(CPpExpand, ConditionModeKeepsDefinedOperand) {
  ASSERT_OK(define("#define X 1"));
  comp_status s;
  string_view line = sv("defined(X) && defined X && X"), out{};
  s = c_expand_condition_line(&s, &parser_, &line, &out);
  ASSERT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(std::string(out.data, out.length), "defined(X) && defined X && 1");
  EXPECT_EQ(expand("defined(X)"), "defined(1)");
}

// A chain of macros each calling the next expands to what the last one
// yields, in work that follows the chain: the refusal counts the result,
// not the tokens of every level.
TEST_F(CPpExpand, ChainOfCallsExpandsToItsResult) {
  std::string text = "#define A0(x) x\n#define B0 0\n";
  for (int i = 1; i < 3000; ++i) {
    text += "#define A" + std::to_string(i) + "(x) A" + std::to_string(i - 1) + "(x)\n";
    text += "#define B" + std::to_string(i) + " B" + std::to_string(i - 1) + "\n";
  }
  text += "A2999(0) A2999(B2999) A2999(1 + A2999(2))\n";
  pp_result r = preprocess(text);
  ASSERT_TRUE(ok(r.status)) << r.status.message.data;
  EXPECT_EQ(r.text, "0 0 1 + 2\n");
  // A chain whose every level doubles is a real blow-up (2^40 copies of a
  // 4 KB name), refused as soon as the result passes the bound.
  ASSERT_OK(define("#define D0(x) x"));
  for (int i = 1; i < 40; ++i)
    ASSERT_OK(define("#define D" + std::to_string(i) + "(x) D" + std::to_string(i - 1) + "(x) D" +
                     std::to_string(i - 1) + "(x)"));
  comp_status s;
  expand("D39(" + std::string(4096, 'w') + ")", &s);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "C macro expansion too large");
}

// Names met again deep inside a chain stay as they are, as a chain's names
// all join the hide set (the expected texts are those of gcc -E).
TEST_F(CPpExpand, ChainsKeepTheirHideSets) {
  ASSERT_OK(define("#define C0(x) x C15(x)"));
  for (int i = 1; i < 30; ++i)
    ASSERT_OK(define("#define C" + std::to_string(i) + "(x) C" + std::to_string(i - 1) + "(x)"));
  ASSERT_OK(define("#define O0 O12 z"));
  for (int i = 1; i < 20; ++i) ASSERT_OK(define("#define O" + std::to_string(i) + " O" + std::to_string(i - 1)));
  ASSERT_OK(define("#define P(x) x"));
  ASSERT_OK(define("#define Q(f, x) f(x) O19"));
  struct row {
    const char* in;
    const char* out;
  } rows[] = {
      {"C29(1)", "1 C15(1)"},
      {"O19", "O12 z"},
      {"C29(C3(2))", "2 C3(2) C15(2 C3(2))"},
      {"Q(C20, C9(3)) C15(4)", "3 C9(3) C15(3 C9(3)) O12 z 4 C15(4)"},
      {"P(C29(O19))", "O12 z C15(O12 z)"},
      {"C29(O19 C29(5))", "O12 z 5 C15(5) C15(O12 z 5 C15(5))"},
  };
  for (const row& r : rows) EXPECT_EQ(expand(r.in), r.out) << r.in;
}

TEST_F(CPpExpand, ExponentialSelfReferenceStaysSmall) {
  ASSERT_OK(define("#define b b b b b b b b"));
  ASSERT_OK(define("#define c b c b"));
  std::string out = expand("c");
  EXPECT_EQ(out, "b b b b b b b c b b b b b b b");
}

}  // namespace
}  // namespace korvex::test
