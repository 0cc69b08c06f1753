// Preprocessor expression evaluation: a table of expressions and values.
#include "c_pp_test_support.h"
#include "test_status.h"

namespace korvex::test {
namespace {

using CPpExpr = CPpFixture;

TEST_F(CPpExpr, Table) {
  ASSERT_OK(define("#define N 3"));
  ASSERT_OK(define("#define M N + 1"));
  ASSERT_OK(define("#define F(x) x"));
  ASSERT_OK(define("#define E"));
  ASSERT_OK(define("#define N 10"));
  struct row {
    const char* text;
    i64 value;
  } rows[] = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"((5))", 5},
      {"10 - 2 - 3", 5},  // operators of one level group from the left
      {"8 / 4 / 2", 1},
      {"2 * -3", -6},
      {"-2 * 3 - 1", -7},
      {"-1 - 2", -3},
      {"1 ? 2 : 3", 2},
      {"0 ? 2 : 0 ? 4 : 5", 5},
      {"1 ? 0 ? 7 : 8 : 9", 8},
      {"-7 / 2", -3},
      {"-7 % 2", -1},
      {"(-9223372036854775807 - 1) / -1", INT64_MIN},
      {"(-9223372036854775807 - 1) % -1", 0},
      {"1 << 65", 2},  // the count is taken modulo 64
      {"-8 >> 1", -4},
      // intmax_t and uintmax_t: a u suffix or a value above INT64_MAX is
      // unsigned, and the usual arithmetic conversions apply.
      {"-1 < 0u", 0},
      {"-1 < 0", 1},
      {"0xFFFFFFFFFFFFFFFF == -1", 1},
      {"0xFFFFFFFFFFFFFFFF > 1", 1},
      {"18446744073709551615ULL > 0", 1},
      {"18446744073709551615 > 0", 1},
      {"9223372036854775807 > 0", 1},
      {"0x8000000000000000 > 0", 1},
      {"-0x8000000000000000 > 0", 1},
      {"9223372036854775807 + 1 < 0", 1},  // wraps
      {"9223372036854775807u + 1 > 0", 1},
      {"0u - 1 > 0", 1},
      {"(0u - 1) / 2", INT64_MAX},
      {"-1 / 2u", INT64_MAX},
      {"(0u - 1) % 10", 5},
      {"-7 % 2u", 1},  // 0xFFFFFFFFFFFFFFF9 % 2
      {"-8 >> 1u", -4},  // a shift keeps its left operand's type
      {"0xFFFFFFFFFFFFFFF0 >> 4", 0x0FFFFFFFFFFFFFFF},
      {"~0u > 0", 1},
      {"-(1u) > 0", 1},
      {"!0u", 1},
      {"(1 ? -1 : 0u) > 0", 1},  // the result of ?: has both arms' type
      {"(0 ? 1u : -1) > 0", 1},
      {"(1 < 2u) - 2 < 0", 1},  // a comparison gives a signed int
      // Every name left is 0, keywords too: a cast reads as a
      // parenthesised 0 and a subtraction or a sign after it.
      {"(unsigned)-1 > 0", 0},
      {"(long)-1", -1},
      {"(int)", 0},
      {"(x) - 1", -1},
      {"(_Bool)+7", 7},
      {"sizeof", 0},
      {"0 && 1 / 0", 0},  // a division in an operand that is not evaluated
      {"1 || 1 % 0", 1},
      {"1 ? 2 : 1 / 0", 2},
      {"3 <= 3", 1},
      {"1 << 2", 4},
      {"2 < 3", 1},
      {"1 && 2", 1},
      {"0 || 0", 0},
      {"6 & 3", 2},
      {"6 | 3", 7},
      {"6 ^ 3", 5},
      {"1 == 1 != 0", 1},
      {"!0", 1},
      {"~0", -1},
      {"+4", 4},
      {"- -4", 4},
      {"defined N", 1},
      {"defined(F)", 1},
      {"defined ( F )", 1},
      {"defined Q", 0},
      {"!defined(Q) && defined E", 1},
      {"N", 0},  // a name left in the text is 0: the macro's stored value is not used
      {"M", 0},
      {"Q", 0},
      {"F", 0},  // a function-like macro's name has no value
      {"'A'", 65},
      {"'\\n'", 10},
      {"'\\x41'", 65},
      {"'\\377'", -1},  // plain char is signed
      {"L'\\xff'", 255},
      {"'ab'", 0x6162},
      {"0x10", 16},
      {"010", 8},
      {"0b101", 5},
      {"42UL", 42},
      {"-7", -7},
      {"(1, 2)", 2},
      {"1 /* comment */ + 1", 2},
  };
  for (const row& r : rows) EXPECT_EQ(eval(r.text), r.value) << r.text;
}

TEST_F(CPpExpr, MalformedTextGivesZero) {
  // A cast to a type that is not followed by a sign, and sizeof of a type,
  // leave an operand after a parenthesised 0.
  for (const char* text : {"", "1 +", "(1", "1 2", "defined", "defined(1)", "sizeof int", "1 ? 2", "@", "'", "0x",
                           "(unsigned char)300", "(unsigned long long)-1", "sizeof(int) == 4"}) {
    string_view v = sv(text);
    const c_pp_expr_result r = c_pp_eval_expr_checked(&parser_, &v);
    EXPECT_EQ(r.value, 0) << text;
    EXPECT_FALSE(r.ok) << text;
    EXPECT_EQ(r.floating_constant.length, 0u) << text;
  }
}

// A floating constant is no value wherever it stands, evaluated or not;
// the first one is named.
TEST_F(CPpExpr, FloatingConstantsAreNamed) {
  const struct {
    const char* text;
    const char* constant;
  } rows[] = {{"1.9", "1.9"}, {"0 && 1e3", "1e3"}, {"1 ? 2 : .5f", ".5f"}, {"0x1p3 + 2.0", "0x1p3"},
              {"1.2.3x", "1.2.3x"}};
  for (const auto& row : rows) {
    string_view v = sv(row.text);
    const c_pp_expr_result r = c_pp_eval_expr_checked(&parser_, &v);
    EXPECT_FALSE(r.ok) << row.text;
    EXPECT_EQ(std::string(r.floating_constant.data, r.floating_constant.length), row.constant) << row.text;
  }
  string_view hex = sv("0x1e3 + 0x10");  // an e in a hex constant is a digit
  EXPECT_TRUE(c_pp_eval_expr_checked(&parser_, &hex).ok);
}

// A division or remainder by zero in an evaluated operand makes the
// expression no constant; the checked form says why.
TEST_F(CPpExpr, DivisionByZeroIsNoValue) {
  for (const char* text : {"7 / 0", "7 % 0", "1 + 8 / (2 - 2)", "0u / 0", "1 && 2 % 0", "0 ? 1 : 1 / 0"}) {
    string_view v = sv(text);
    const c_pp_expr_result r = c_pp_eval_expr_checked(&parser_, &v);
    EXPECT_EQ(r.value, 0) << text;
    EXPECT_FALSE(r.ok) << text;
    EXPECT_TRUE(r.divided_by_zero) << text;
  }
  string_view malformed = sv("1 / 0 +");
  const c_pp_expr_result r = c_pp_eval_expr_checked(&parser_, &malformed);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.divided_by_zero);  // malformed first: nothing to divide
}

TEST_F(CPpExpr, DeepNestingIsBounded) {
  std::string deep(100000, '(');
  deep += "1";
  deep += std::string(100000, ')');
  EXPECT_EQ(eval(deep), 0);
  std::string minus(100000, '-');
  minus += "1";
  EXPECT_EQ(eval(minus), 0);
  std::string shallow = std::string(100, '(') + "7" + std::string(100, ')');
  EXPECT_EQ(eval(shallow), 7);
}

}  // namespace
}  // namespace korvex::test
