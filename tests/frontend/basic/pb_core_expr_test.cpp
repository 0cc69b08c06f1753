// BASIC front end core: expression tokenizer and evaluator (folding and IR),
// conversions, string and VARIANT operators, stores, assignments,
// declaration statements, cleanup, hooks and container operations.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <utility>

#include "pb_core_test_support.h"
#include "ir/ir_canonical.h"
#include "test_status.h"

namespace korvex {

// The builtin layer is linked in when present; these tests only need "no
// builtin takes this name".
__attribute__((weak)) comp_status pb_builtin_call(comp_status* status, pb_expr_lexer*, string_view, vector*,
                                                  pb_value*) {
  return comp_status_fail(status, STATUS_NOT_FOUND, "not a constant builtin");
}

namespace {

std::vector<u32> token_kinds(const char* text) {
  pb_expr_lexer lx{};
  lx.text = sv(text);
  std::vector<u32> kinds;
  for (int guard = 0; guard < 32; ++guard) {
    pb_expr_next(&lx);
    kinds.push_back(lx.token.kind);
    if (lx.token.kind == PB_TOK_END) break;
  }
  return kinds;
}

TEST(PbTokens, KindsOfEveryForm) {
  using k = std::vector<u32>;
  EXPECT_EQ(token_kinds("   "), k({PB_TOK_END}));
  EXPECT_EQ(token_kinds("\"a\"+\"b\""), k({PB_TOK_STRING, PB_TOK_PLUS, PB_TOK_STRING, PB_TOK_END}));
  EXPECT_EQ(token_kinds("\"x\"\"y\""), k({PB_TOK_STRING, PB_TOK_END}));  // "" is a quote inside
  EXPECT_EQ(token_kinds("&H "), k({PB_TOK_AMP, PB_TOK_NAME, PB_TOK_END}));
  EXPECT_EQ(token_kinds("a$ & b$"), k({PB_TOK_NAME, PB_TOK_AMP, PB_TOK_NAME, PB_TOK_END}));
  EXPECT_EQ(token_kinds("1.2.3"), k({PB_TOK_NUMBER, PB_TOK_NUMBER, PB_TOK_END}));
  EXPECT_EQ(token_kinds("x.y"), k({PB_TOK_NAME, PB_TOK_DOT, PB_TOK_NAME, PB_TOK_END}));
  EXPECT_EQ(token_kinds("1E5"), k({PB_TOK_NUMBER, PB_TOK_END}));
  EXPECT_EQ(token_kinds("1E+"), k({PB_TOK_NUMBER, PB_TOK_NAME, PB_TOK_PLUS, PB_TOK_END}));
  EXPECT_EQ(token_kinds("and Or MOD AND$ ANDY"), k({PB_TOK_AND, PB_TOK_OR, PB_TOK_MOD, PB_TOK_NAME, PB_TOK_NAME, PB_TOK_END}));
  EXPECT_EQ(token_kinds("<> <= ><"), k({PB_TOK_NE, PB_TOK_LE, PB_TOK_GT, PB_TOK_LT, PB_TOK_END}));
  EXPECT_EQ(token_kinds("1 ! 2"), k({PB_TOK_NUMBER, PB_TOK_INVALID, PB_TOK_NUMBER, PB_TOK_END}));
  EXPECT_EQ(token_kinds("a \\ b"), k({PB_TOK_NAME, PB_TOK_BACKSLASH, PB_TOK_NAME, PB_TOK_END}));
  EXPECT_EQ(token_kinds("%MAX $T x$"), k({PB_TOK_NAME, PB_TOK_NAME, PB_TOK_NAME, PB_TOK_END}));

  struct number {
    const char* text;
    i64 value;
    bool is_float;
    double float_value;
    bool bad_digit;  // a digit its base lacks
  };
  const number numbers[] = {
      {"&hff", 255, false, 255, false}, {"&HFF", 255, false, 255, false}, {"&O17", 15, false, 15, false},
      {"&B101", 5, false, 5, false},    {"&B12", 4, false, 4, true},      {"&O8", 8, false, 8, true},
      {"3.14", 3, true, 3.14, false},   {".5", 0, true, 0.5, false},      {"42", 42, false, 42, false},
      {"1E3", 1000, true, 1000, false}, {"2.5e-1", 0, true, 0.25, false}, {"4E+2", 400, true, 400, false}};
  for (const number& n : numbers) {
    pb_expr_lexer lx{};
    lx.text = sv(n.text);
    pb_expr_next(&lx);
    EXPECT_EQ(lx.token.kind, PB_TOK_NUMBER) << n.text;
    EXPECT_EQ(lx.token.int_value, n.value) << n.text;
    EXPECT_EQ(lx.token.is_float, n.is_float ? 1 : 0) << n.text;
    EXPECT_DOUBLE_EQ(lx.token.float_value, n.float_value) << n.text;
    EXPECT_EQ(lx.token.bad_digit, n.bad_digit ? 1 : 0) << n.text;
    pb_expr_next(&lx);
    EXPECT_EQ(lx.token.kind, PB_TOK_END) << n.text;
  }
}

class PbExpr : public test::PbCoreFixture {
 protected:
  // Evaluates a text that must fold to an integer constant.
  void expect_int(const char* text, i64 expected) {
    pb_value out{};
    comp_status s = eval(text, &out);
    ASSERT_TRUE(comp_status_is_ok(s)) << text << ": " << str(s.message);
    EXPECT_EQ(out.kind, PB_VALUE_INT) << text;
    EXPECT_TRUE(out.is_int_const) << text;
    EXPECT_EQ(out.int_value, expected) << text;
  }
  void expect_float(const char* text, double expected) {
    pb_value out{};
    ASSERT_TRUE(comp_status_is_ok(eval(text, &out))) << text;
    EXPECT_EQ(out.kind, PB_VALUE_FLOAT) << text;
    EXPECT_TRUE(out.is_float_const) << text;
    EXPECT_DOUBLE_EQ(out.float_value, expected) << text;
  }
  // Evaluates a text that must fail with exactly one diagnostic.
  // The sink starts empty for each text, so its error limit is never met.
  void expect_error(const char* text, const char* message) {
    diagnostic_clear(&sink_);
    pb_value out{};
    comp_status s = eval(text, &out);
    EXPECT_FALSE(comp_status_is_ok(s)) << text;
    ASSERT_EQ(sink_.records.count, 1u) << text;
    const diagnostic* d = vector_get<diagnostic>(&sink_.records, 0);
    EXPECT_EQ(str(d->message), message) << text;
    EXPECT_EQ(d->code, 10001u) << text;
    EXPECT_EQ(str(d->category), "frontend/pb_frontend") << text;
  }
};

TEST_F(PbExpr, FoldsConstants) {
  ASSERT_TRUE(
      comp_status_is_ok(load("%MAXLEN = 80\n$TITLE = Hello\n$QUOTED = \"Zed\"\nTYPE Rec\n  a AS LONG\n  b AS BYTE\n  c "
                             "AS DOUBLE\nEND TYPE\n")));
  begin();
  struct row {
    const char* text;
    i64 value;
  };
  const row rows[] = {
      // "^" binds tighter than "*" and chains left to right; a unary minus
      // binds tighter still.
      {"1 + 2 * 3", 7},    {"2 * 3 ^ 2", 18},   {"2 ^ 3 ^ 2", 64},    {"-2 ^ 2", 4},
      {"2 + 3 * 4 ^ 2", 50}, {"100 \\ 5 ^ 2", 4}, {"2 MOD 3 ^ 2", 2},  {"-7 MOD 2", -1},    {"5 MOD -1", 0},      {"7 \\ 2.9", 3},
      {"6 AND 1", 0},      {"6 OR 1", 7},       {"6 XOR 3", 5},       {"0 EQV 0", -1},
      {"1 IMP 0", -2},     {"1 SHL 65", 2},     {"-8 SHR 1", -4},     {"-2 ROTATE 1", -3},
      {"2 ^ 0", 1},        {"3 = 3", 1},        {"3 <> 3", 0},        {"NOT 0", 1},
      {"NOT 5", 0},        {"NOT 0.5", 0},      {"TRUE", 1},          {"tRuE", 1},
      {"FALSE", 0},        {"%MAXLEN + 1", 81}, {"&HFF AND 15", 15},   {"SIZEOF(LONG)", 8},
      {"SIZEOF(WORD)", 2},
      // SIZEOF reads the text up to its own ")" as a type, also inside a
      // longer expression; a TYPE gives its record's size.
      {"SIZEOF(LONG) + SIZEOF(LONG)", 16}, {"SIZEOF(LONG) + SIZEOF(BYTE)", 9}, {"2 * SIZEOF(DWORD)", 8},
      {"SIZEOF(Rec)", 24},  {"SIZEOF(STRINGZ * 20)", 20}, {"(SIZEOF(WORD))", 2},
      {"LONG", 5},         {"\"ab\" < \"b\"", 1}, {"\"abc\" = \"ABC\"", 0}, {"7 IS 7", 1},
      {"(-9223372036854775807 - 1) \\ -1", -9223372036854775807LL - 1}, {"MELDAN_V22", 1},
      {"2.5 < 3", 1},      {"(1 + 2) * 3", 9},
      // "\\" divides the two sides made integers (a float cut toward zero).
      {"17 \\ 5", 3},      {"-17 \\ 5", -3},    {"7.9 \\ 2", 3},
      {"1 + 9 \\ 2", 5},   {"1E3 \\ 7", 142},   {"LEN(\"a\"\"b\")", 3},
  };
  for (const row& r : rows) expect_int(r.text, r.value);
  // A text that names no type, variable, field or element has no size.
  expect_error("SIZEOF(nosuchtype)", "SIZEOF takes a type, a variable, a field or an element 'nosuchtype'");
  expect_error("SIZEOF()", "SIZEOF takes a type, a variable, a field or an element");
  // "/" divides as floats, whole numbers too.
  const std::pair<const char*, double> quotients[] = {
      {"7 / 2.0", 3.5}, {"7 / 2", 3.5}, {"-7 / 2", -3.5}, {"1 / 4", 0.25}, {"100 / 5 ^ 2", 4.0}, {"6 / 3", 2.0}};
  for (const auto& [text, value] : quotients) expect_float(text, value);
  expect_float("2.5", 2.5);
  expect_float("-(1.5)", -1.5);
  pb_value joined{};
  ASSERT_TRUE(comp_status_is_ok(eval("\"ab\" & \"cd\"", &joined)));
  EXPECT_EQ(str(joined.text), "abcd");
  pb_value title{};
  ASSERT_TRUE(comp_status_is_ok(eval("$TITLE", &title)));
  EXPECT_EQ(str(title.text), "Hello");
  ASSERT_TRUE(comp_status_is_ok(eval("$QUOTED", &title)));  // a literal's text, without its quotes
  EXPECT_EQ(str(title.text), "Zed");
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << ir_;
  EXPECT_EQ(ir_.find("add"), std::string::npos) << ir_;
}

TEST_F(PbExpr, ReportsErrorsOnce) {
  ASSERT_TRUE(comp_status_is_ok(load("%SELF = %SELF + 1\n%WORD = abc\n")));
  begin();
  ASSERT_OK(declare("DIM d AS DOUBLE, s AS STRING, i AS LONG"));
  ASSERT_OK(declare("DIM k(3) AS LONG"));
  var("s")->has_const_text = 0;  // a text not known at compile time
  struct row {
    const char* text;
    const char* message;
  };
  const row rows[] = {
      {"i + 1 i", "unexpected text after the expression 'i'"},
      {"1 < 2 < 3", "unexpected text after the expression '<'"},
      {"1 ! 2", "unexpected text after the expression '!'"},
      {"2.5# * 4", "unexpected text after the expression '#'"},
      {"&B12", "digit too large for the base of an &O or &B number"},
      {"s \\ 2", "integer division \\ needs numbers 's'"},
      {"", "unexpected text in the expression"},
      {"SHL(1, 2)", "unexpected text in the expression 'SHL'"},
      {"1 * * 2", "unexpected text in the expression '*'"},
      {"+s", "expression must be a number here, not a text 's'"},
      {"1 +", "a value is missing at the end of the expression '+'"},
      {"(1 + 2", "expected ')' in the expression"},
      {"-s", "expression must be a number here, not a text 's'"},
      {"1 & 2", "& joins texts: make a number a text with STR$ first '1'"},
      {"s & 2.5", "& joins texts: make a number a text with STR$ first '2.5'"},
      {"d MOD 2", "MOD of a floating value is not supported: both sides must be integers 'd'"},
      {"2.5 ^ 2", "^ of a floating value is not supported: both sides must be integers '2.5'"},
      {"7.5 MOD 2", "MOD of a floating value is not supported: both sides must be integers '7.5'"},
      {"2 ^ 0.5", "^ of a floating value is not supported: both sides must be integers '0.5'"},
      // A division by zero and a float with no integer value are refused
      // where they fold, as the run time would raise errors 11 and 6; the
      // float is named as written.
      {"5 / 0", "division by zero '/'"},
      {"1.5 / 0", "division by zero '/'"},
      {"5 / -0.0", "division by zero '/'"},
      {"5 MOD (2 - 2)", "division by zero 'MOD'"},
      {"7 \\ 0.5", "division by zero '\\'"},
      {"1E19 \\ 2", "value out of range '1E19'"},
      {"k(1E300)", "value out of range '1E300'"},
      {"d AND 1", "unsupported float operator 'AND'"},
      {"%UNKNOWN", "undefined or non-constant equate '%UNKNOWN'"},
      // A numeric equate whose value is no constant expression.
      {"%SELF + 1", "undefined or non-constant equate '%SELF'"},
      {"%WORD", "undefined or non-constant equate '%WORD'"},
      {"$UNKNOWN", "undefined text equate '$UNKNOWN'"},
      {"nobody", "unknown variable 'nobody'"},
      {"s - s", "expression must be a number here, not a text 's'"},
      {"s + 1", "+ of a text joins texts: make a number a text with STR$ first '1'"},
      {"@q", "@ reads and writes through a pointer variable, and this names none '@q'"},
      {"@5", "expected pointer variable after @"},
      {"VARPTR(1)", "VARPTR requires variable name"},
      {"VARPTR(zz)", "VARPTR: unknown variable"},
      {"VARPTR(k(i))", "VARPTR of an array element needs a constant subscript"},
      {"k(1", "array expression missing ')'"},
      {"f(", "argument list without its closing ')'"},
      {"f(1,", "argument list without its closing ')'"},
      {"f(1", "expected ',' or ')' in the argument list"},
      {"f(1 2)", "expected ',' or ')' in the argument list '2'"},
      {"ROUND(2.5@, 2)", "expected ',' or ')' in the argument list '@'"},
  };
  for (const row& r : rows) expect_error(r.text, r.message);
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << ir_;
}

TEST_F(PbExpr, EmitsIntegerAndFloatIr) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM a AS LONG, b AS LONG, d AS DOUBLE, c AS CUR")));
  pb_value out{};
  ASSERT_TRUE(comp_status_is_ok(eval("a + 1", &out)));
  EXPECT_EQ(out.kind, PB_VALUE_INT);
  EXPECT_TRUE(out.has_ir);
  EXPECT_FALSE(out.is_int_const);
  ASSERT_TRUE(comp_status_is_ok(eval("a AND b", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("(a < b) + 1", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("-(a)", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("NOT a", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("a ^ 2", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("a + 0.5", &out)));
  EXPECT_EQ(out.kind, PB_VALUE_FLOAT);
  ASSERT_TRUE(comp_status_is_ok(eval("c + 0.5", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("d > 1", &out)));
  ir_value truth{};
  comp_status s;
  ASSERT_TRUE(comp_status_is_ok(pb_truthy_ir(&s, &ctx_, &out, span(), &truth)));
  EXPECT_EQ(truth.id, out.ir.id);  // a compare is used as it is
  pb_value half = pb_value_float_const(0.5);
  ASSERT_TRUE(comp_status_is_ok(pb_truthy_ir(&s, &ctx_, &half, span(), &truth)));
  ir_value i{};
  ASSERT_TRUE(comp_status_is_ok(eval("d", &out)));
  ASSERT_TRUE(comp_status_is_ok(pb_value_require_int_ir(&s, &ctx_, &out, span(), &i)));
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_NE(ir_.find("and "), std::string::npos) << ir_;
  EXPECT_EQ(count_of("call bestof_pow_i64"), 1u) << ir_;
  // c + 0.5 adds the scaled amounts (0.5 is 5000), then gives the amount;
  // a sum outside the CUR range raises error 6.
  EXPECT_EQ(count_of(",5000"), 1u) << ir_;
  EXPECT_EQ(count_of("10000"), 2u) << ir_;
  // A double is cut to an integer in place, after the test that raises
  // error 6 outside the i64 range (the second test of error 6).
  EXPECT_EQ(count_of("call bestof_throw,6"), 2u) << ir_;
  EXPECT_EQ(count_of("cmp_ge"), 1u) << ir_;
}

TEST_F(PbExpr, ConversionsOfConstants) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  comp_status s;
  ir_value out{};
  struct row {
    pb_value value;
    i64 expected;
  };
  const row rows[] = {{pb_value_float_const(2.9), 2}, {pb_value_float_const(-2.9), -2},
                      {pb_value_float_const(-9223372036854775808.0), -9223372036854775807LL - 1}};
  for (const row& r : rows) {
    ASSERT_TRUE(comp_status_is_ok(pb_value_require_int_ir(&s, &ctx_, &r.value, span(), &out)));
    EXPECT_EQ(out.kind, IR_VALUE_CONST_INT);
    EXPECT_EQ(ir_value_const_int(&out), r.expected);
  }
  pb_value number = pb_value_int_const(3);
  EXPECT_FALSE(comp_status_is_ok(pb_value_require_ptr_ir(&s, &ctx_, &number, span(), &out)));
  EXPECT_EQ(first_message(), "expression must be a text here (STR$ makes a number a text)");
  // A constant text is no number: not its truth 1 or 0, but refused naming
  // it, as an integer and as a float.
  pb_value text = pb_value_string_const(&ctx_, sv("0"));
  EXPECT_EQ(pb_value_require_int_ir(&s, &ctx_, &text, span(), &out).code, STATUS_REPORTED);
  EXPECT_EQ(messages().back(), "a number is needed here, not a text '\"0\"'");
  EXPECT_EQ(pb_value_require_float_ir(&s, &ctx_, &text, span(), &out).code, STATUS_REPORTED);
  // No i64 value: refused, not made 0 or the lowest value.
  for (double d : {static_cast<double>(NAN), 9223372036854775808.0, -1E300}) {
    pb_value v = pb_value_float_const(d);
    EXPECT_EQ(pb_value_require_int_ir(&s, &ctx_, &v, span(), &out).code, STATUS_REPORTED) << d;
  }
  EXPECT_EQ(pb_value_require_int_ir(&s, &ctx_, nullptr, span(), &out).code, STATUS_INVALID_ARGUMENT);
  finish();
}

// The wide routines take the wide string first: an 8-bit left operand is
// compared with the operands swapped, and a wide operand where an 8-bit
// one belongs becomes a UTF-8 temporary that is freed after the call.
TEST_F(PbExpr, WideStringsMeetEightBitOnes) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM s AS STRING, y AS WSTRINGZ * 4, z AS WSTRINGZ * 4")));
  for (const char* n : {"s", "y", "z"}) var(n)->has_const_text = 0;
  pb_value out{};
  ASSERT_TRUE(comp_status_is_ok(eval("y = z", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("s < z", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("s + z", &out)));
  EXPECT_EQ(out.kind, PB_VALUE_STRING);
  EXPECT_TRUE(out.owned);
  ASSERT_TRUE(comp_status_is_ok(eval("y + z", &out)));
  EXPECT_EQ(out.kind, PB_VALUE_WSTRING);
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_EQ(count_of("bestof_wstrcmp"), 1u) << ir_;
  EXPECT_EQ(count_of("bestof_wstr_cmp"), 1u) << ir_;
  EXPECT_NE(ir_.find("cmp_gt"), std::string::npos) << ir_;  // s < z is z > s
  EXPECT_EQ(count_of("bestof_wstr_to_str"), 2u) << ir_;
  EXPECT_EQ(count_of("call bestof_str_free"), 2u) << ir_;
  EXPECT_EQ(count_of("bestof_str_concat"), 1u) << ir_;
  EXPECT_EQ(count_of("bestof_wstr_concat"), 1u) << ir_;
}

TEST_F(PbExpr, StringsAndVariants) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(
      declare("DIM s AS STRING, t AS STRING, u AS STRING, v AS VARIANT, w AS VARIANT, z AS WSTRINGZ * 4")));
  for (const char* n : {"s", "t", "u", "z"}) var(n)->has_const_text = 0;
  pb_value out{};
  ASSERT_TRUE(comp_status_is_ok(eval("s & t & u", &out)));
  EXPECT_TRUE(out.owned);
  ASSERT_TRUE(comp_status_is_ok(eval("s < t", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("s LIKE \"a*\"", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("z + s", &out)));
  EXPECT_EQ(out.kind, PB_VALUE_WSTRING);
  ASSERT_TRUE(comp_status_is_ok(eval("v + w", &out)));
  EXPECT_TRUE(out.is_variant && out.owned);
  // Two VARIANTs join as a VARIANT and a text do: the right one's text.
  ASSERT_TRUE(comp_status_is_ok(eval("v & w", &out)));
  EXPECT_TRUE(out.is_variant && out.owned);
  ASSERT_TRUE(comp_status_is_ok(eval("1 + v", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("v * 2.5", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("v = 0", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("0 < v", &out)));
  expect_error("\"x\" = 1", "a number is needed here, not a text '\"x\"'");
  expect_error("1 - v", "non-commutative VARIANT arithmetic requires VARIANT on left 'v'");
  expect_error("v MOD 2", "VARIANT MOD integer not supported 'MOD'");
  expect_error("v ^ 2", "VARIANT exponentiation with integer not supported '^'");
  expect_error("v AND 1", "unsupported operator for VARIANT 'AND'");
  expect_error("v & 1", "& joins texts: make a number a text with STR$ first '1'");
  expect_error("2.5 & v", "& joins texts: make a number a text with STR$ first '2.5'");
  // A text joined with & on the left of a VARIANT takes the VARIANT's text
  // after it; under + the text is made a VARIANT and the run time decides
  // by what the VARIANT holds.
  ASSERT_TRUE(comp_status_is_ok(eval("\"a\" & v", &out)));
  EXPECT_TRUE(out.kind == PB_VALUE_STRING && out.owned && !out.is_variant);
  ASSERT_TRUE(comp_status_is_ok(eval("\"a\" + v", &out)));
  EXPECT_TRUE(out.is_variant && out.owned);
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_EQ(count_of("call bestof_str_concat"), 3u) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_to_string"), 2u) << ir_;  // "a" & v and v & w
  EXPECT_EQ(count_of("call bestof_str_cmp"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_like_pattern"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_wstr_concat"), 1u) << ir_;
  // v + w, 1 + v and "a" + v: the number and the text made VARIANTs first.
  EXPECT_EQ(count_of("call bestof_variant_add,"), 3u) << ir_;
  EXPECT_EQ(count_of("bestof_variant_set_i64"), 1u) << ir_;
  EXPECT_EQ(count_of("bestof_variant_set_string"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_mul_double"), 1u) << ir_;
  // The run time gives the VARIANT's relation to the other operand as a
  // bit (1 below, 2 equal, 4 above, 8 unordered) and the operator takes
  // its bits: v = 0 takes 2; 0 < v is v above 0, 4.
  EXPECT_EQ(count_of("call bestof_variant_relation_i64"), 2u) << ir_;
  EXPECT_EQ(count_of("bitcast"), 1u) << ir_;
  EXPECT_NE(ir_.find("and -> 36 v35,2\n"), std::string::npos) << ir_;
  EXPECT_NE(ir_.find("and -> 40 v39,4\n"), std::string::npos) << ir_;
}

TEST_F(PbExpr, VariablesArraysAndPointers) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM arr(5) AS LONG, p AS LONG PTR, q AS LONG PTR, name AS LONG")));
  ASSERT_TRUE(comp_status_is_ok(assign("arr(3)", "9")));
  pb_value out{};
  ASSERT_TRUE(comp_status_is_ok(eval("arr(3) + 1", &out)));  // read from memory, never folded
  EXPECT_FALSE(out.is_int_const);
  EXPECT_TRUE(out.has_ir);
  ASSERT_TRUE(comp_status_is_ok(eval("arr()", &out)));  // the whole array: its name's pointer constant
  EXPECT_TRUE(out.is_pointer_const);
  EXPECT_EQ(std::string(out.pointer_target.data, out.pointer_target.length), "arr");
  EXPECT_EQ(out.pointer_index, 0);
  ASSERT_TRUE(comp_status_is_ok(eval("name$ + 1", &out)));  // name$ finds name
  ASSERT_TRUE(comp_status_is_ok(eval("VARPTR(arr(2))", &out)));
  EXPECT_TRUE(out.has_ir);
  ASSERT_TRUE(comp_status_is_ok(eval("VARPTR(name.field) - VARPTR(name)", &out)));
  // A declared pointer is a place from its declaration on: @p reads
  // through it before any assignment (a null pointer raises error 94).
  ASSERT_TRUE(comp_status_is_ok(eval("@q", &out)));
  ASSERT_TRUE(comp_status_is_ok(assign("p", "VARPTR(arr(3))")));
  ASSERT_TRUE(comp_status_is_ok(eval("@p", &out)));
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
}

TEST_F(PbExpr, ConstantArraysThroughPointerConstants) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  // An array without storage: its cells are compile-time constants.
  pb_type element = pb_type_from_kind(PB_TYPE_LONG);
  pb_type array = pb_type_from_kind(PB_TYPE_ARRAY);
  array.element = &element;
  pb_var* a = pb_create_var(&ctx_, sv("a"), &array, 4, nullptr);
  ASSERT_NE(a, nullptr);
  a->has_storage = 0;
  ASSERT_TRUE(comp_status_is_ok(declare("DIM i AS LONG")));
  ASSERT_TRUE(comp_status_is_ok(assign("a(2)", "7")));
  expect_int("a(2)", 7);
  expect_int("@(VARPTR(a(2)))", 7);
  expect_error("a(i)", "array element needs a constant subscript here");
  expect_error("a(9)", "array element is out of range or not constant");
  pb_value p{};
  ASSERT_TRUE(comp_status_is_ok(eval("VARPTR(a(2)) + 1", &p)));
  EXPECT_EQ(p.kind, PB_VALUE_POINTER);
  EXPECT_EQ(p.pointer_index, 3);
  expect_int("VARPTR(a(3)) - VARPTR(A(1))", 2);
  expect_error("2 - VARPTR(a(1))", "pointer arithmetic is a pointer plus or minus a constant number of elements '-'");
  finish();
}

TEST_F(PbExpr, UserCallsPassArgumentsByTheirParameters) {
  ASSERT_TRUE(
      comp_status_is_ok(load("FUNCTION F(a AS LONG, OPTIONAL b AS LONG, OPTIONAL c AS STRING) AS LONG\nEND FUNCTION\n"
                             "FUNCTION G(BYREF r AS LONG, OPT n AS LONG = 2 + 3) AS STRING\nEND FUNCTION\n"
                             "FUNCTION H(BYVAL s AS STRING) AS LONG\nEND FUNCTION\n"
                             "SUB Tick(BYVAL n AS LONG)\nEND SUB\n"
                             "DECLARE FUNCTION MessageBoxA LIB \"user32.dll\" (BYVAL h AS DWORD) AS LONG\n"
                             "DECLARE FUNCTION wsprintfA LIB \"user32.dll\" (BYVAL b AS DWORD, VARARG) AS LONG\n")));
  begin("F");
  ASSERT_TRUE(comp_status_is_ok(declare("DIM x AS LONG, s AS STRING")));
  pb_value out{};
  ASSERT_TRUE(comp_status_is_ok(eval("F(1)", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("G(x)", &out)));
  EXPECT_EQ(out.kind, PB_VALUE_STRING);
  ASSERT_TRUE(comp_status_is_ok(eval("G(1 + 2)", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("H(s)", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("MessageBoxA(0)", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("wsprintfA(0, 1, 2)", &out)));  // VARARG takes more
  // A name that is no routine, no DECLARE and no builtin is no call.
  expect_error("Unknown(1, 2)", "unknown function 'Unknown'");
  expect_error("wsprintfA(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", "too many arguments in one call (at most 16)");
  expect_error("F()", "missing argument in BASIC call 'F'");
  expect_error("G()", "missing argument in BASIC call 'G'");
  expect_error("F(1, 2, \"c\", 4)", "extra argument in BASIC call 'F'");
  expect_error("Tick(1) + 1", "a SUB has no value to use");
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  // The missing BYREF STRING gets a slot holding a copy of an empty text,
  // freed after the call with whatever the routine left there; F is told
  // that parameters 1 and 2 are left out (ISMISSING).
  // (\1: the argument's slot, \2: what F left there)
  EXPECT_TRUE(std::regex_search(ir_, std::regex(R"(call bestof_strdup,@\.pb\.str\.0\n    store (v\d+),v\d+\n)"
                                                R"(    call bestof_arguments_missing,6\n    call F,1,0,\1\n)"
                                                R"(    load -> (\d+) \1\n    call bestof_str_free,v\2\n)")))
      << ir_;
  EXPECT_EQ(count_of("call G,"), 2u) << ir_;
  EXPECT_EQ(count_of("call bestof_strdup"), 2u) << ir_;
  EXPECT_EQ(count_of("call __imp_MessageBoxA,0"), 1u) << ir_;
  EXPECT_EQ(count_of("call Unknown"), 0u) << ir_;
  EXPECT_EQ(count_of("call __imp_wsprintfA,0,1,2"), 1u) << ir_;
}

TEST_F(PbExpr, TryEvalRecognisesThreeForms) {
  ASSERT_TRUE(comp_status_is_ok(load("#DEBUG HOOKS ON\n#HOOK n OnRead\n#ENDHOOK\n")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM n AS LONG")));
  comp_status s;
  pb_value out{};
  ASSERT_OK(pb_try_eval_expr(&s, &ctx_, sv("n"), span(), &out));
  EXPECT_EQ(out.kind, PB_VALUE_INT);
  ASSERT_OK(pb_try_eval_expr(&s, &ctx_, sv("-42"), span(), &out));
  EXPECT_EQ(out.int_value, -42);
  ASSERT_OK(pb_try_eval_expr(&s, &ctx_, sv("\"a b\""), span(), &out));
  EXPECT_EQ(str(out.text), "a b");
  // A text between quotes with a quote inside is an expression (or a
  // doubled quote): it is left to the full evaluation.
  for (const char* text : {"zz", "n + 1", "1.5", "\"a\" + \"b\"", "\"a\"\"b\""}) {
    ASSERT_OK(pb_try_eval_expr(&s, &ctx_, sv(text), span(), &out));
    EXPECT_EQ(out.kind, PB_VALUE_INVALID) << text;
  }
  finish();
  EXPECT_EQ(count_of("call OnRead,1,0,0"), 1u) << ir_;
  EXPECT_EQ(count_of("call OnRead,3,0,0"), 1u) << ir_;
}

class PbStore : public test::PbCoreFixture {};

TEST_F(PbStore, StringOwnershipAndFixedLengths) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM s AS STRING, t AS STRING * 4, z AS STRINGZ, w AS WSTRINGZ * 10")));
  ASSERT_TRUE(comp_status_is_ok(assign("s", "s")));
  ASSERT_TRUE(comp_status_is_ok(assign("t", "\"abcdef\"")));
  var("s")->has_const_text = 0;
  ASSERT_TRUE(comp_status_is_ok(assign("s", "s & s")));  // an owned result is taken over
  ASSERT_TRUE(comp_status_is_ok(assign("z", "\"hi\"")));
  ASSERT_TRUE(comp_status_is_ok(assign("w", "\"hi\"")));
  // A variable with storage is never folded from a remembered text: inside
  // a loop the same statement runs with whatever the last pass stored.
  ASSERT_TRUE(comp_status_is_ok(assign("s", "\"a\"")));
  ASSERT_TRUE(comp_status_is_ok(assign("s", "s & \"x\"")));
  EXPECT_EQ(assign("s", "1").code, STATUS_REPORTED);
  EXPECT_EQ(first_message(), "cannot assign non-string to STRING/WSTRING variable 's'");
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_EQ(count_of("call bestof_strdup"), 3u) << ir_;
  EXPECT_EQ(count_of("call bestof_str_concat"), 2u) << ir_;
  EXPECT_EQ(count_of("call bestof_str_fixed"), 1u) << ir_;  // t holds its 4 characters
  EXPECT_EQ(count_of("call bestof_strcpy_n"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_wstrcpy_n"), 1u) << ir_;
  // s = s: the copy is made before the old string is released.
  u64 dup = ir_.find("call bestof_strdup");
  u64 free = ir_.find("call bestof_str_free");
  EXPECT_LT(dup, free) << ir_;
}

TEST_F(PbStore, NumbersVariantsAndKnownValues) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM x AS LONG, c AS CUR, v AS VARIANT, d AS DOUBLE, o AS OBJECT")));
  ASSERT_TRUE(comp_status_is_ok(assign("x", "2.9")));
  EXPECT_FALSE(var("x")->has_const_int);
  ASSERT_TRUE(comp_status_is_ok(assign("x", "5")));
  EXPECT_TRUE(var("x")->has_const_int);
  EXPECT_EQ(var("x")->int_value, 5);
  ASSERT_TRUE(comp_status_is_ok(assign("c", "1.25")));
  ASSERT_TRUE(comp_status_is_ok(assign("v", "TRUE")));
  ASSERT_TRUE(comp_status_is_ok(assign("v", "c")));
  ASSERT_TRUE(comp_status_is_ok(assign("v", "2.5")));
  ASSERT_TRUE(comp_status_is_ok(assign("v", "\"t\"")));
  ASSERT_TRUE(comp_status_is_ok(assign("v", "v")));
  EXPECT_FALSE(comp_status_is_ok(assign("d", "\"text\"")));
  EXPECT_FALSE(comp_status_is_ok(assign("o", "1.5")));
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_NE(ir_.find(",12500"), std::string::npos) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_set_bool"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_set_currency"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_set_double"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_set_string"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_copy"), 1u) << ir_;
  std::vector<std::string> m = messages();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[0], "cannot assign a string to a numeric variable 'd'");
  EXPECT_EQ(m[1], "OBJECT assignment requires pointer value");
}

TEST_F(PbStore, AssignmentForms) {
  ASSERT_TRUE(
      comp_status_is_ok(load("TYPE Rec\nb AS BYTE\ncount AS LONG\nq AS QUAD\nname AS STRING\nEND TYPE\n"
                             "FUNCTION F() AS DOUBLE\nEND FUNCTION\n")));
  begin("F");
  ASSERT_TRUE(comp_status_is_ok(declare("DIM u AS Rec, d(0 TO 3) AS LONG, m AS LNARR")));
  ASSERT_TRUE(comp_status_is_ok(assign("u.count", "3")));
  ASSERT_TRUE(comp_status_is_ok(assign("u.q", "4")));
  ASSERT_TRUE(comp_status_is_ok(assign("u.b", "300")));
  ASSERT_TRUE(comp_status_is_ok(assign("u.name", "\"n\"")));
  // A store into a field the record lacks is refused, not dropped.
  EXPECT_FALSE(comp_status_is_ok(assign("u.missing", "1")));
  EXPECT_EQ(first_message(), "no field of that name in the record's TYPE 'missing'");
  EXPECT_EQ(pb_find_struct_field_value(var("u"), sv("count"))->value, 3);
  // A bracket after a name that is no container names no place: refused,
  // never made a variable that no expression could read.
  EXPECT_FALSE(comp_status_is_ok(assign("a[1]", "2")));
  EXPECT_EQ(messages().back(),
            "not a variable's name: a statement stores into a variable, an array element or a record field 'a[1]'");
  EXPECT_EQ(var("a[1]"), nullptr);
  ASSERT_TRUE(comp_status_is_ok(assign("x%", "1")));
  EXPECT_NE(var("x%"), nullptr);
  ASSERT_TRUE(comp_status_is_ok(assign("F", "1.5")));
  EXPECT_EQ(var("F")->type.kind, PB_TYPE_DOUBLE);
  ASSERT_TRUE(comp_status_is_ok(assign("FUNCTION", "2.5")));
  ASSERT_TRUE(comp_status_is_ok(assign("m[1]", "5")));
  ASSERT_TRUE(comp_status_is_ok(assign("d(2)", "7")));
  pb_value blank{};
  comp_status s;
  string_view empty = sv("   ");
  text_span where = span();
  EXPECT_FALSE(comp_status_is_ok(pb_assign_lhs(&s, &ctx_, &empty, &blank, &where)));
  EXPECT_EQ(messages().back(), "empty assignment target");
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_EQ(count_of("call c_hlib_lnarr_set,"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_strdup"), 1u) << ir_;
  u64 end = 0;
  EXPECT_EQ(pb_find_outer_bracket(sv("m[k].x"), &end), 1u);
  EXPECT_EQ(end, 3u);
  EXPECT_EQ(pb_find_outer_bracket(sv("m[\"]\"]"), &end), 1u);
  EXPECT_EQ(end, 5u);
}

TEST_F(PbStore, FieldStoresKeepToTheirWidth) {
  ASSERT_TRUE(comp_status_is_ok(load("TYPE Rec\nb AS BYTE\nw AS WORD\nl AS LONG\nq AS QUAD\nEND TYPE\n")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM u AS Rec")));
  ir_.clear();
  for (const char* field : {"u.b", "u.w", "u.l", "u.q"}) ASSERT_TRUE(comp_status_is_ok(assign(field, "1")));
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_EQ(count_of("cast"), 2u) << ir_;  // 8 and 16 bits; the LONG and QUAD fields take the i64
}

class PbDeclare : public test::PbCoreFixture {};

TEST_F(PbDeclare, DeclarationStatements) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM a, b, c AS LONG")));
  for (const char* n : {"a", "b", "c"}) EXPECT_EQ(var(n)->type.kind, PB_TYPE_LONG) << n;
  ASSERT_TRUE(comp_status_is_ok(declare("DIM e AS LONG, f AS DOUBLE")));
  EXPECT_EQ(var("f")->type.kind, PB_TYPE_DOUBLE);
  ASSERT_TRUE(comp_status_is_ok(declare("DIM x(10) AS DOUBLE")));
  EXPECT_EQ(var("x")->array_cells.count, 11u);
  ASSERT_TRUE(comp_status_is_ok(declare("DIM y(1 TO 10) AS DOUBLE")));
  EXPECT_EQ(var("y")->array_cells.count, 11u);
  // Storage for every element; one too large for the frame is a heap block.
  ASSERT_TRUE(comp_status_is_ok(declare("DIM big(1999) AS LONG")));
  EXPECT_EQ(var("big")->element_count, 2000u);
  EXPECT_FALSE(var("big")->is_dynamic_array);
  ASSERT_TRUE(comp_status_is_ok(declare("DIM huge(99999) AS LONG")));
  EXPECT_TRUE(var("huge")->is_dynamic_array);
  // A bound written as a constant expression is as constant as a number;
  // one that reads a variable makes a dynamic array.
  ASSERT_TRUE(comp_status_is_ok(declare("DIM c5(2+3) AS LONG")));
  EXPECT_FALSE(var("c5")->is_dynamic_array);
  EXPECT_EQ(var("c5")->element_count, 6u);
  ASSERT_TRUE(comp_status_is_ok(declare("LOCAL m AS LONG")));
  ASSERT_TRUE(comp_status_is_ok(declare("DIM h(m + 3) AS LONG")));
  EXPECT_TRUE(var("h")->is_dynamic_array);
  ASSERT_TRUE(comp_status_is_ok(declare("DIM s& AS LONG")));
  EXPECT_EQ(var("s")->type.kind, PB_TYPE_LONG);
  ASSERT_TRUE(comp_status_is_ok(declare("CONST K = 5")));
  EXPECT_EQ(var("K")->int_value, 5);
  ASSERT_TRUE(comp_status_is_ok(declare("LOCAL n% = 3")));
  EXPECT_EQ(var("n")->type.kind, PB_TYPE_INTEGER);
  EXPECT_EQ(var("n")->int_value, 3);
  ASSERT_TRUE(comp_status_is_ok(declare("GLOBAL ALLOC 100")));
  EXPECT_EQ(var("ALLOC"), nullptr);
  EXPECT_FALSE(comp_status_is_ok(declare("CONST J")));
  EXPECT_EQ(first_message(), "declaration requires AS and a type");
  ASSERT_TRUE(comp_status_is_ok(declare("DIM h(7)")));  // re-dimensioned where it stands, after the first block
  comp_status s;
  ASSERT_TRUE(
      comp_status_is_ok(pb_parse_declaration_common(&s, &ctx_, sv("DIM late AS LONG = Nothing(1)"), span(),
                                                    pb_declaration_pass::ahead)));
  EXPECT_NE(var("late"), nullptr);
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  // huge's block in the entry block; h's where its two lines stand, the old
  // block freed after the new one is made.
  EXPECT_EQ(count_of("call bestof_heapalloc,"), 3u) << ir_;
  EXPECT_EQ(count_of("call HeapFree,"), 2u) << ir_;
  EXPECT_LT(ir_.find("call bestof_heapalloc,"), ir_.find("call HeapFree,")) << ir_;
  EXPECT_EQ(count_of("call Nothing"), 0u) << ir_;
}

TEST_F(PbDeclare, GlobalsShareOneImage) {
  ASSERT_TRUE(comp_status_is_ok(load("")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("GLOBAL g AS LONG")));
  ASSERT_TRUE(comp_status_is_ok(declare("GLOBAL g AS LONG")));
  EXPECT_EQ(fe_.globals.count, 2u);
  pb_var* g = var("g");
  EXPECT_TRUE(g->is_global);
  ir_global* global = this->global("g");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(image_hex(global), "0000000000000000");
  pb_type single = pb_type_from_kind(PB_TYPE_SINGLE);
  pb_var* f = pb_create_var(&ctx_, sv("gf"), &single, 0, nullptr);
  f->is_global = 1;
  pb_value one_and_half = pb_value_float_const(1.5);
  comp_status s;
  ASSERT_TRUE(comp_status_is_ok(pb_emit_global_storage(&s, &ctx_, f, &one_and_half)));
  // A SINGLE's image holds its 4-byte float.
  EXPECT_EQ(image_hex(this->global("gf")), "0000c03f00000000");
  pb_type ext = pb_type_from_kind(PB_TYPE_EXT);
  pb_var* e = pb_create_var(&ctx_, sv("ge"), &ext, 0, nullptr);
  e->is_global = 1;
  pb_value five = pb_value_int_const(5);
  ASSERT_TRUE(comp_status_is_ok(pb_emit_global_storage(&s, &ctx_, e, &five)));
  // An image holds the value in the form its kind reads: a whole number as
  // the double of an EXT, an amount of a CUR times 10000.
  EXPECT_EQ(image_hex(this->global("ge")), "00000000000014400000");
  pb_type cur = pb_type_from_kind(PB_TYPE_CUR);
  pb_var* c = pb_create_var(&ctx_, sv("gc"), &cur, 0, nullptr);
  c->is_global = 1;
  ASSERT_TRUE(comp_status_is_ok(pb_emit_global_storage(&s, &ctx_, c, &one_and_half)));
  EXPECT_EQ(image_hex(this->global("gc")), "983a000000000000");
  ASSERT_TRUE(comp_status_is_ok(assign("g", "7")));
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_NE(ir_.find("store @g,7"), std::string::npos) << ir_;
}

class PbRoutine : public test::PbCoreFixture {};

TEST_F(PbRoutine, PredeclarationAndCleanup) {
  ASSERT_TRUE(
      comp_status_is_ok(load("GLOBAL early AS LONG\n"
                             "TYPE Rec\na AS STRING\nn AS LONG\nb AS WSTRING\nEND TYPE\n"
                             "FUNCTION Work(p AS STRING) AS STRING\n"
                             "LOCAL s AS STRING\nDIM v AS VARIANT, r AS Rec, k AS LNLRU\n"
                             "FOR i = 1 TO 10\nFOR x# = 0.5 TO 1\nNEXT\nNEXT\n"
                             "END FUNCTION\nGLOBAL late AS LONG\n")));
  begin("Work");
  comp_status s;
  ASSERT_TRUE(comp_status_is_ok(pb_predeclare_function_vars(&s, &ctx_)));
  EXPECT_NE(var("early"), nullptr);
  EXPECT_EQ(var("late"), nullptr);
  EXPECT_EQ(var("i")->type.kind, PB_TYPE_QUAD);
  EXPECT_EQ(var("x#")->type.kind, PB_TYPE_DOUBLE);  // its suffix names the type
  pb_type string_type = pb_type_string();
  pb_var* p = pb_create_var(&ctx_, sv("p"), &string_type, 0, nullptr);
  p->by_reference = 1;
  pb_create_var(&ctx_, sv("Work"), &string_type, 0, nullptr);
  ASSERT_TRUE(comp_status_is_ok(pb_emit_container_init(&s, &ctx_, span())));
  ASSERT_TRUE(comp_status_is_ok(pb_emit_string_var_cleanup(&s, &ctx_, span())));
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_EQ(count_of("call c_hlib_lnlru_new"), 1u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_lnlru_final"), 1u) << ir_;
  EXPECT_EQ(count_of("call bestof_variant_clear"), 1u) << ir_;
  // s and the two string fields of r; neither the parameter nor the result.
  EXPECT_EQ(count_of("call bestof_str_free"), 3u) << ir_;
}

TEST_F(PbRoutine, NamesBlocksLabelsAndLiterals) {
  ASSERT_TRUE(comp_status_is_ok(load("SUB Main\nEND SUB\n")));
  begin("Main");
  ir_basic_block* h = pb_new_block(&ctx_, "h");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(str(h->name), "h_Main_0");
  string_view label{};
  pb_make_label(&label, &ctx_);
  EXPECT_EQ(str(label), ".L_Main_1");
  comp_status s;
  ASSERT_TRUE(comp_status_is_ok(ir_builder_emit_branch(&s, &ctx_.builder, h, nullptr)));
  ASSERT_TRUE(comp_status_is_ok(pb_ensure_open_block(&s, &ctx_)));
  EXPECT_EQ(str(ctx_.builder.block->name).rfind("pb_dead_", 0), 0u);
  ASSERT_TRUE(comp_status_is_ok(pb_emit_console_cstr_literal(&s, &ctx_, sv(""), span())));
  ASSERT_OK(ir_builder_emit_branch(&s, &ctx_.builder, h, nullptr));
  ir_builder_set_block(&ctx_.builder, h);
  ir_value lit{};
  pb_make_string_literal(&lit, &ctx_, sv("x"));
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  ir_global* first = global(".pb.str.0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->string_bytes.length, 1u);
  EXPECT_EQ(first->is_internal, 1u);
  EXPECT_EQ(first->is_string_literal, 1);
  EXPECT_NE(global(".pb.str.1"), nullptr);
  EXPECT_EQ(fe_.string_counter, 2u);
}

TEST_F(PbRoutine, HooksOnReadsStoresAndExit) {
  ASSERT_TRUE(
      comp_status_is_ok(load("#DEBUG HOOKS ON\n#HOOK Count OnCount\n#ENDHOOK\n#HOOK total OnTotal\n#ENDHOOK\n")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM total AS LONG, count AS LONG")));
  ASSERT_TRUE(comp_status_is_ok(assign("total", "total + 1")));
  comp_status s;
  ASSERT_OK(pb_emit_exit_hooks(&s, &ctx_, span()));
  finish();
  EXPECT_EQ(count_of("call OnTotal,3,0,0"), 1u) << ir_;
  EXPECT_EQ(count_of("call OnTotal,1,0,0"), 1u) << ir_;
  EXPECT_EQ(count_of("call OnTotal,2,0,0"), 1u) << ir_;
  EXPECT_EQ(count_of("call OnTotal,4,0,0"), 1u) << ir_;
  // At exit the hooked name finds its variable whatever its case: Count is
  // count.
  EXPECT_EQ(count_of("call OnCount,4"), 1u) << ir_;
  EXPECT_EQ(count_of("call OnCount,3"), 1u) << ir_;
}

TEST_F(PbRoutine, ContainerSubscriptsAndMethods) {
  ASSERT_TRUE(comp_status_is_ok(load("TYPE Rec\na AS LONG\nb AS LONG\nEND TYPE\n")));
  begin();
  ASSERT_TRUE(comp_status_is_ok(declare("DIM g AS LN2D, l AS LNARR, st AS LNSTK, u AS LNARR OF Rec, r AS Rec")));
  pb_value out{};
  ASSERT_TRUE(comp_status_is_ok(eval("g[1, 2]", &out)));
  ASSERT_TRUE(comp_status_is_ok(assign("l[1]", "5")));
  ASSERT_TRUE(comp_status_is_ok(assign("l[1, 2]", "5")));
  EXPECT_FALSE(comp_status_is_ok(assign("g[1]", "5")));
  EXPECT_EQ(first_message(), "wrong number of indices in container subscript assignment");
  pb_value bad{};
  EXPECT_FALSE(comp_status_is_ok(eval("st[1]", &bad)));
  ASSERT_TRUE(comp_status_is_ok(eval("l.Count()", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("l.Count", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("l.Push 5", &out)));
  EXPECT_FALSE(comp_status_is_ok(eval("l.Add(1, 2)", &bad)));
  ASSERT_TRUE(comp_status_is_ok(eval("u[0]", &out)));
  EXPECT_TRUE(out.is_udt_address);
  ASSERT_TRUE(comp_status_is_ok(assign("u[1]", "r")));
  ASSERT_TRUE(comp_status_is_ok(eval("u.New()", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("l.Final()", &out)));
  ASSERT_TRUE(comp_status_is_ok(eval("r.b + 1", &out)));
  // A record is no number: refused, and no empty IR value reaches an
  // instruction. A field of a variable that is not declared is no value.
  pb_value refused{};
  EXPECT_EQ(eval("nobody.field", &refused).code, STATUS_REPORTED);
  EXPECT_EQ(eval("r + 1", &refused).code, STATUS_REPORTED);
  ASSERT_TRUE(comp_status_is_ok(declare("DIM o AS OBJECT")));
  EXPECT_EQ(assign("o", "r").code, STATUS_REPORTED);
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << str(verify_.message) << "\n" << ir_;
  EXPECT_EQ(count_of("call c_hlib_ln2d_get,"), 1u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_lnarr_set,"), 2u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_lnarr_count,"), 2u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_lnarr_add,"), 1u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_udtarr_get,"), 1u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_udtarr_set,"), 1u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_udtarr_new,16"), 1u) << ir_;
  EXPECT_EQ(count_of("call c_hlib_lnarr_final,"), 1u) << ir_;
  std::vector<std::string> m = messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "container type does not support [] subscript"), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "expected ')' after container method arguments"), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "expression must be a number here, not a record 'r'"), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "OBJECT assignment requires pointer value"), m.end());
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

class PbLookup : public test::PbCoreFixture {};

TEST_F(PbLookup, DiagnosticsLookupsAndNamePrefix) {
  ASSERT_TRUE(comp_status_is_ok(load("SUB Foo\nEND SUB\n")));
  begin();
  comp_status s;
  EXPECT_EQ(pb_diag_fn(&s, nullptr, span(), "x").code, STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(str(s.message), "pb_diag_ex");
  EXPECT_EQ(sink_.error_count, 0u);
  EXPECT_TRUE(comp_status_is_ok(pb_diag_fn(&s, &ctx_, span(), "one")));
  EXPECT_EQ(sink_.error_count, 1u);
  ASSERT_OK(pb_stmt_stub(&s, &ctx_, span(), "GRAPHIC"));
  const diagnostic* stub = vector_get<diagnostic>(&sink_.records, 1);
  EXPECT_EQ(stub->code, 10004u);
  EXPECT_EQ(str(stub->message), "GRAPHIC not yet implemented");

  EXPECT_NE(pb_find_function(&fe_, sv("FOO")), nullptr);
  ASSERT_TRUE(comp_status_is_ok(declare("DIM count AS LONG")));
  EXPECT_EQ(var("COUNT"), var("count"));  // one variable, whatever the case it is written in
  EXPECT_EQ(pb_array_cell(var("count"), -1), nullptr);
  pb_type quad = pb_type_int();
  EXPECT_EQ(pb_create_var(&ctx_, sv("count"), &quad, 0, nullptr), var("count"));  // the first record
  EXPECT_EQ(pb_create_var(&ctx_, sv(""), &quad, 0, nullptr), nullptr);

  ctx_.name_prefix = sv("m_");
  pb_var* local = pb_create_var(&ctx_, sv("k"), &quad, 0, nullptr);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(str(local->name), "m_k");
  EXPECT_EQ(var("k"), local);      // the prefixed name is tried first
  EXPECT_NE(var("count"), nullptr);  // then the plain one
  ctx_.name_prefix = string_view{nullptr, 0};
  finish();
  EXPECT_TRUE(comp_status_is_ok(verify_)) << ir_;
}

}  // namespace
}  // namespace korvex
