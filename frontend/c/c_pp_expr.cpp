// Preprocessor constant expressions. A small recursive-descent evaluator over
// the text with the C precedence levels, left-to-right grouping and the
// conditional operator. As C11 6.10.1p4 asks, every signed value is an i64
// and every unsigned one a u64; the usual arithmetic conversions choose
// between them, and arithmetic wraps.
#include "frontend/c/c_pp_expr.h"

#include <cstring>
#include <string>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_expr.h"
#include "frontend/c/c_pp_macros.h"
#include "frontend/c/c_pp_macros_internal.h"
#include "frontend/c/c_pp_text.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

// Nesting bound of parentheses and unary operators: deeper text is refused
// instead of exhausting the stack.
constexpr u32 kMaxDepth = 256;

struct expr_scanner {
  c_parser* parser{};
  const char* p{};
  const char* end{};
  bool ok{};
  u32 depth{};
  u32 unevaluated{};        // above 0 inside an operand that && || ?: do not evaluate
  bool divided_by_zero{};   // an evaluated / or % had a zero right operand
  const char* unknown_escape{};  // the backslash of the first escape C gives no meaning, else null
  string_view floating_constant{};  // the first floating constant met, else empty
};

// A value of the expression: intmax_t or uintmax_t (C11 6.10.1p4).
struct pp_value {
  u64 bits{};
  bool is_unsigned{};
};

pp_value pp_signed(i64 v) { return pp_value{static_cast<u64>(v), false}; }
pp_value pp_truth(bool b) { return pp_value{b ? 1u : 0u, false}; }
i64 pp_as_signed(pp_value v) { return static_cast<i64>(v.bits); }

void skip_space(expr_scanner* s) {
  while (s->p < s->end) {
    if (c_pp_is_space(*s->p)) {
      ++s->p;
    } else if (s->p + 1 < s->end && s->p[0] == '/' && s->p[1] == '*') {
      const char* close = s->p + 2;
      while (close + 1 < s->end && !(close[0] == '*' && close[1] == '/')) ++close;
      s->p = close + 1 < s->end ? close + 2 : s->end;
    } else if (s->p + 1 < s->end && s->p[0] == '/' && s->p[1] == '/') {
      s->p = s->end;
    } else {
      break;
    }
  }
}

bool at(expr_scanner* s, const char* op) {
  skip_space(s);
  u64 n = std::strlen(op);
  return static_cast<u64>(s->end - s->p) >= n && std::memcmp(s->p, op, n) == 0;
}

bool accept(expr_scanner* s, const char* op) {
  if (!at(s, op)) return false;
  s->p += std::strlen(op);
  return true;
}

string_view read_ident(expr_scanner* s) {
  skip_space(s);
  string_view id{s->p, 0};
  if (s->p >= s->end || !c_pp_is_ident_start(*s->p)) return id;
  while (s->p < s->end && c_pp_is_ident_part(*s->p)) ++s->p;
  id.length = static_cast<u64>(s->p - id.data);
  return id;
}

bool ident_is(const string_view* id, const char* word) {
  u64 n = std::strlen(word);
  return id->length == n && std::memcmp(id->data, word, n) == 0;
}

// Quotient and remainder of values of one type; the right operand is not 0.
u64 eval_div(u64 a, u64 b, bool is_unsigned) {
  if (is_unsigned) return a / b;
  if (static_cast<i64>(b) == -1) return 0 - a;  // INT64_MIN / -1 wraps to INT64_MIN
  return static_cast<u64>(static_cast<i64>(a) / static_cast<i64>(b));
}

u64 eval_rem(u64 a, u64 b, bool is_unsigned) {
  if (is_unsigned) return a % b;
  if (static_cast<i64>(b) == -1) return 0;
  return static_cast<u64>(static_cast<i64>(a) % static_cast<i64>(b));
}

pp_value parse_conditional(expr_scanner* s);
pp_value parse_unary(expr_scanner* s);

// Decodes one character constant starting at the quote (prefix already
// skipped); `wide` keeps the code unit unsigned, a plain char is signed.
i64 read_char_constant(expr_scanner* s, bool wide) {
  ++s->p;  // opening quote
  i64 value = 0;
  int count = 0;
  while (s->p < s->end && *s->p != '\'') {
    u64 c = static_cast<u8>(*s->p++);
    if (c == '\\') {
      // The escape reader of C literals, so #if reads a constant as the
      // program does.
      u64 at = 0;
      const c_escape e = c_read_escape(s->p, static_cast<u64>(s->end - s->p), &at);
      if (e.error) s->ok = false;
      if (e.unknown && !s->unknown_escape) s->unknown_escape = s->p - 1;
      s->p += at;
      c = e.value;
    }
    if (!wide) c &= 0xFF;
    value = count == 0 ? static_cast<i64>(c) : static_cast<i64>((static_cast<u64>(value) << 8) | c);
    ++count;
  }
  if (s->p >= s->end || count == 0) {
    s->ok = false;
    return 0;
  }
  ++s->p;  // closing quote
  if (!wide && count == 1) value = static_cast<i8>(static_cast<u8>(value));
  return value;
}

// A pp-number: integer constants in decimal, octal, hex or binary with any
// u/U/l/L suffix; a floating constant is noted and is no value.
pp_value read_number(expr_scanner* s) {
  const char* start = s->p;
  while (s->p < s->end) {
    char c = *s->p;
    if ((c == '+' || c == '-') && s->p > start && std::strchr("eEpP", s->p[-1]) &&
        !(s->p - start >= 2 && (start[1] == 'x' || start[1] == 'X') && (s->p[-1] == 'e' || s->p[-1] == 'E'))) {
      ++s->p;
      continue;
    }
    if (!(c_pp_is_ident_part(c) || c == '.')) break;
    ++s->p;
  }
  std::string text(start, static_cast<size_t>(s->p - start));
  bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  bool is_float = text.find('.') != std::string::npos ||
                  (!hex && text.find_first_of("eE") != std::string::npos) ||
                  (hex && text.find_first_of("pP") != std::string::npos);
  if (is_float) {
    // C11 6.10.1p4 allows integer constants only; gcc refuses a floating
    // one wherever it stands, evaluated or not.
    if (!s->floating_constant.data) s->floating_constant = string_view{start, text.size()};
    s->ok = false;
    return pp_signed(0);
  }
  u64 value = 0;
  bool wrapped = false;
  size_t i = 0;
  int base = 10;
  if (hex) {
    base = 16;
    i = 2;
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
    base = 2;
    i = 2;
  } else if (text[0] == '0') {
    base = 8;
  }
  size_t digits_start = i;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                               : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                                        : 99;
    if (digit >= base) break;
    if (value > (UINT64_MAX - static_cast<u64>(digit)) / static_cast<u64>(base)) wrapped = true;
    value = value * static_cast<u64>(base) + static_cast<u64>(digit);
  }
  if (i == digits_start && base != 8) {
    s->ok = false;
    return pp_signed(0);
  }
  bool suffix_unsigned = false;
  for (; i < text.size(); ++i) {
    if (!std::strchr("uUlL", text[i])) {
      s->ok = false;
      return pp_signed(0);
    }
    if (text[i] == 'u' || text[i] == 'U') suffix_unsigned = true;
  }
  // A u suffix, or a value beyond intmax_t's range, makes it uintmax_t.
  return pp_value{value, suffix_unsigned || wrapped || value > static_cast<u64>(INT64_MAX)};
}

pp_value parse_primary(expr_scanner* s) {
  skip_space(s);
  if (s->p >= s->end) {
    s->ok = false;
    return pp_signed(0);
  }
  char c = *s->p;
  if (c == '(') {
    ++s->p;
    pp_value v = parse_conditional(s);
    while (accept(s, ",")) v = parse_conditional(s);
    if (!accept(s, ")")) s->ok = false;
    return v;
  }
  if ((c >= '0' && c <= '9') || (c == '.' && s->p + 1 < s->end && s->p[1] >= '0' && s->p[1] <= '9'))
    return read_number(s);
  if (c == '\'') return pp_signed(read_char_constant(s, false));
  if (c_pp_is_ident_start(c)) {
    string_view id = read_ident(s);
    // Prefixed character constants: L'x', u'x', U'x', u8'x'.
    if (s->p < s->end && *s->p == '\'' &&
        (ident_is(&id, "L") || ident_is(&id, "u") || ident_is(&id, "U") || ident_is(&id, "u8")))
      return pp_signed(read_char_constant(s, !ident_is(&id, "u8")));
    if (ident_is(&id, "defined")) {
      bool paren = accept(s, "(");
      string_view name = read_ident(s);
      if (name.length == 0 || (paren && !accept(s, ")"))) {
        s->ok = false;
        return pp_signed(0);
      }
      return pp_truth(c_find_macro(s->parser, &name) || c_find_func_macro(s->parser, &name));
    }
    // A name left after expansion is 0, a keyword too: (unsigned)-1 reads
    // (0)-1, and sizeof(int) is no operand.
    return pp_signed(0);
  }
  s->ok = false;
  ++s->p;
  return pp_signed(0);
}

pp_value parse_unary(expr_scanner* s) {
  if (++s->depth > kMaxDepth) {
    s->ok = false;
    s->p = s->end;
    --s->depth;
    return pp_signed(0);
  }
  pp_value v;
  skip_space(s);
  if (at(s, "!") && !at(s, "!=")) {
    ++s->p;
    v = pp_truth(parse_unary(s).bits == 0);
  } else if (at(s, "~")) {
    ++s->p;
    v = parse_unary(s);
    v.bits = ~v.bits;
  } else if (at(s, "-") && !at(s, "--")) {
    ++s->p;
    v = parse_unary(s);
    v.bits = 0 - v.bits;
  } else if (at(s, "+") && !at(s, "++")) {
    ++s->p;
    v = parse_unary(s);
  } else {
    v = parse_primary(s);
  }
  --s->depth;
  return v;
}

// Binary operators by level, lowest first; longer spellings come first so
// that "<<" is not read as "<".
enum binary_kind : u8 { OP_OR, OP_AND, OP_BIT_OR, OP_XOR, OP_BIT_AND, OP_EQ, OP_NE, OP_SHL, OP_SHR, OP_LE,
                        OP_GE, OP_LT, OP_GT, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_REM };

struct binary_op {
  const char* text{};
  int level{};
  const char* not_followed_by;  // a byte that makes this spelling a longer operator
  binary_kind kind{};
};

constexpr binary_op kBinaryOps[] = {
    {"||", 1, nullptr, OP_OR},   {"&&", 2, nullptr, OP_AND}, {"|", 3, "|=", OP_BIT_OR}, {"^", 4, "=", OP_XOR},
    {"&", 5, "&=", OP_BIT_AND},  {"==", 6, nullptr, OP_EQ},  {"!=", 6, nullptr, OP_NE}, {"<<", 8, "=", OP_SHL},
    {">>", 8, "=", OP_SHR},      {"<=", 7, nullptr, OP_LE},  {">=", 7, nullptr, OP_GE}, {"<", 7, "<=", OP_LT},
    {">", 7, ">=", OP_GT},       {"+", 9, "+=", OP_ADD},     {"-", 9, "-=", OP_SUB},    {"*", 10, "=", OP_MUL},
    {"/", 10, "=", OP_DIV},      {"%", 10, "=", OP_REM},
};

const binary_op* peek_binary(expr_scanner* s) {
  skip_space(s);
  for (const binary_op& op : kBinaryOps) {
    u64 n = std::strlen(op.text);
    if (static_cast<u64>(s->end - s->p) < n || std::memcmp(s->p, op.text, n) != 0) continue;
    if (op.not_followed_by && s->p + n < s->end && std::strchr(op.not_followed_by, s->p[n]) && s->p[n]) continue;
    return &op;
  }
  return nullptr;
}

// `a op b` after the usual arithmetic conversions: unsigned when either
// operand is. A shift keeps its left operand's type; comparisons and the
// logical operators give a signed 0 or 1. Division by zero gives 0 and is
// noted when the operand is evaluated.
pp_value apply_binary(expr_scanner* s, const binary_op* op, pp_value a, pp_value b) {
  const bool is_unsigned = a.is_unsigned || b.is_unsigned;
  const u64 x = a.bits, y = b.bits;
  auto less = [is_unsigned](u64 l, u64 r) { return is_unsigned ? l < r : static_cast<i64>(l) < static_cast<i64>(r); };
  auto common = [is_unsigned](u64 v) { return pp_value{v, is_unsigned}; };
  switch (op->kind) {
    case OP_OR: return pp_truth(x != 0 || y != 0);
    case OP_AND: return pp_truth(x != 0 && y != 0);
    case OP_BIT_OR: return common(x | y);
    case OP_XOR: return common(x ^ y);
    case OP_BIT_AND: return common(x & y);
    case OP_EQ: return pp_truth(x == y);
    case OP_NE: return pp_truth(x != y);
    case OP_LE: return pp_truth(!less(y, x));
    case OP_GE: return pp_truth(!less(x, y));
    case OP_LT: return pp_truth(less(x, y));
    case OP_GT: return pp_truth(less(y, x));
    case OP_SHL: return pp_value{x << (y & 63), a.is_unsigned};
    case OP_SHR:
      return pp_value{a.is_unsigned ? x >> (y & 63) : static_cast<u64>(static_cast<i64>(x) >> (y & 63)), a.is_unsigned};
    case OP_ADD: return common(x + y);
    case OP_SUB: return common(x - y);
    case OP_MUL: return common(x * y);
    case OP_DIV:
    case OP_REM:
      if (y == 0) {
        if (s->unevaluated == 0) s->divided_by_zero = true;
        return common(0);
      }
      return common(op->kind == OP_DIV ? eval_div(x, y, is_unsigned) : eval_rem(x, y, is_unsigned));
  }
  internal_error("apply_binary", "operator kind %u", static_cast<unsigned>(op->kind));
}

// Precedence climbing: operands bind to operators of a higher level first,
// and operators of one level group from the left (10 - 2 - 3 is 5). The
// right operand of && after 0, and of || after a non-zero value, is not
// evaluated.
pp_value parse_binary(expr_scanner* s, int min_level) {
  pp_value left = parse_unary(s);
  for (;;) {
    const binary_op* op = peek_binary(s);
    if (!op || op->level < min_level) return left;
    s->p += std::strlen(op->text);
    const bool skipped = (op->kind == OP_AND && left.bits == 0) || (op->kind == OP_OR && left.bits != 0);
    if (skipped) ++s->unevaluated;
    pp_value right = parse_binary(s, op->level + 1);
    if (skipped) --s->unevaluated;
    left = apply_binary(s, op, left, right);
  }
}

// cond ? a : b. Only the chosen operand is evaluated; the result has the
// type the usual arithmetic conversions give the two.
pp_value parse_conditional(expr_scanner* s) {
  if (++s->depth > kMaxDepth) {
    s->ok = false;
    s->p = s->end;
    --s->depth;
    return pp_signed(0);
  }
  pp_value result = parse_binary(s, 1);
  if (accept(s, "?")) {
    const bool condition = result.bits != 0;
    if (!condition) ++s->unevaluated;
    pp_value then_value = parse_conditional(s);
    while (accept(s, ",")) then_value = parse_conditional(s);
    if (!condition) --s->unevaluated;
    if (!accept(s, ":")) s->ok = false;
    if (condition) ++s->unevaluated;
    pp_value else_value = parse_conditional(s);
    if (condition) --s->unevaluated;
    result = condition ? then_value : else_value;
    result.is_unsigned = then_value.is_unsigned || else_value.is_unsigned;
  }
  --s->depth;
  return result;
}

}  // namespace

c_pp_expr_result c_pp_eval_expr_checked(c_parser* parser, const string_view* text) {
  expr_scanner s{parser, text && text->data ? text->data : "", nullptr, true, 0, 0, false, nullptr, {nullptr, 0}};
  s.end = s.p + (text && text->data ? text->length : 0);
  c_pp_expr_result result{};
  skip_space(&s);
  if (s.p >= s.end) return result;
  pp_value value = parse_conditional(&s);
  while (accept(&s, ",")) value = parse_conditional(&s);
  skip_space(&s);
  if (s.p < s.end) s.ok = false;
  result.floating_constant = s.floating_constant;
  result.divided_by_zero = s.ok && s.divided_by_zero;
  result.ok = s.ok && !s.divided_by_zero;
  result.unknown_escape = s.unknown_escape ? string_view{s.unknown_escape, 2} : string_view{nullptr, 0};
  result.value = result.ok ? pp_as_signed(value) : 0;
  return result;
}

i64 c_pp_eval_expr(c_parser* parser, const string_view* text) { return c_pp_eval_expr_checked(parser, text).value; }

}  // namespace korvex
