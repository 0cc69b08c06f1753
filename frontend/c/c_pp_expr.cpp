// Preprocessor constant expressions. A small recursive-descent evaluator over
// the text with the C precedence levels, left-to-right grouping and the
// conditional operator. All arithmetic is on i64 and wraps; there is no
// unsigned arithmetic (suffixes are accepted and change nothing).
#include "frontend/c/c_pp_expr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_expr.h"
#include "frontend/c/c_pp_macros.h"
#include "frontend/c/c_pp_macros_internal.h"
#include "frontend/c/c_pp_text.h"

namespace korvex {

namespace {

// Nesting bound of parentheses and unary operators: deeper text is refused
// instead of exhausting the stack.
constexpr u32 kMaxDepth = 256;

struct expr_scanner {
  c_parser* parser;
  const char* p;
  const char* end;
  bool ok;
  u32 depth;
};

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

i64 wrap_add(i64 a, i64 b) { return static_cast<i64>(static_cast<u64>(a) + static_cast<u64>(b)); }
i64 wrap_sub(i64 a, i64 b) { return static_cast<i64>(static_cast<u64>(a) - static_cast<u64>(b)); }
i64 wrap_mul(i64 a, i64 b) { return static_cast<i64>(static_cast<u64>(a) * static_cast<u64>(b)); }

i64 eval_div(i64 a, i64 b) {
  if (b == 0) return 0;
  if (b == -1) return wrap_sub(0, a);  // INT64_MIN / -1 wraps to INT64_MIN
  return a / b;
}

i64 eval_rem(i64 a, i64 b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

i64 parse_conditional(expr_scanner* s);

// sizeof of any other operand through the C front end's type model, on a
// copy of the parser pointed at "( operand )". While the file is being
// preprocessed the copy reports nothing (the #if reports a bad operand);
// later, for a static assertion, its errors go to the sink.
bool front_end_sizeof(c_parser* parser, string_view operand, i64* size) {
  std::string text(operand.data, operand.length);
  c_parser copy = *parser;
  copy.text = string_view{text.data(), text.size()};
  copy.pos = 0;
  copy.token = c_token{};
  if (c_pp_macro_index_active(parser)) copy.diags = nullptr;
  c_next(&copy);
  // A static assertion in a function sees its variables; the size of a
  // variable-length array, known only at run time, fails the atom.
  const text_span span = copy.token.span;
  c_type type{};
  c_value value{};
  comp_status status{};
  if (!comp_status_is_ok(c_sizeof_operand_type(&status, parser->function_ctx, &copy, &type)) ||
      !comp_status_is_ok(c_emit_sizeof_type_value(&status, nullptr, &copy, &type, &span, &value)) ||
      !value.is_int_const)
    return false;
  *size = value.int_const;
  return true;
}

// sizeof of a parenthesised builtin type name: a sequence of type keywords,
// qualifiers and '*'. False when the operand is something else.
bool builtin_sizeof(string_view operand, i64* out) {
  expr_scanner s{nullptr, operand.data, operand.data + operand.length, true, 0};
  int longs = 0;
  bool any = false, pointer = false, complex = false;
  i64 base = 0;
  for (;;) {
    skip_space(&s);
    if (s.p >= s.end) break;
    if (*s.p == '*') {
      ++s.p;
      pointer = true;
      continue;
    }
    string_view word = read_ident(&s);
    if (word.length == 0) return false;
    if (pointer && !(ident_is(&word, "const") || ident_is(&word, "volatile") || ident_is(&word, "restrict")))
      return false;
    any = true;
    if (ident_is(&word, "char") || ident_is(&word, "_Bool")) base = 1;
    else if (ident_is(&word, "short")) base = 2;
    else if (ident_is(&word, "int")) base = base ? base : 4;
    else if (ident_is(&word, "long")) ++longs;
    else if (ident_is(&word, "float")) base = 4;
    else if (ident_is(&word, "double")) base = 8;
    else if (ident_is(&word, "void")) base = 1;
    else if (ident_is(&word, "_Complex")) complex = true;
    else if (ident_is(&word, "signed") || ident_is(&word, "unsigned") || ident_is(&word, "const") ||
             ident_is(&word, "volatile") || ident_is(&word, "restrict"))
      ;
    else
      return false;
  }
  if (!any) return false;
  if (pointer) {
    *out = 8;
    return true;
  }
  if (longs >= 2) base = 8;
  else if (longs == 1 && base != 8) base = 4;  // long and long int are 4 bytes on Windows x64
  if (base == 0) base = 4;                     // "signed", "unsigned" alone
  *out = complex ? base * 2 : base;
  return true;
}

// Decodes one character constant starting at the quote (prefix already
// skipped); `wide` keeps the code unit unsigned, a plain char is signed.
i64 read_char_constant(expr_scanner* s, bool wide) {
  ++s->p;  // opening quote
  i64 value = 0;
  int count = 0;
  while (s->p < s->end && *s->p != '\'') {
    u64 c = static_cast<u8>(*s->p++);
    if (c == '\\' && s->p < s->end) {
      char e = *s->p++;
      switch (e) {
        case 'n': c = 10; break;
        case 't': c = 9; break;
        case 'r': c = 13; break;
        case 'a': c = 7; break;
        case 'b': c = 8; break;
        case 'f': c = 12; break;
        case 'v': c = 11; break;
        case 'e': c = 27; break;
        case 'x': {
          c = 0;
          while (s->p < s->end && std::strchr("0123456789abcdefABCDEF", *s->p) && *s->p) {
            char h = *s->p++;
            c = c * 16 + static_cast<u64>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
          }
          break;
        }
        case 'u':
        case 'U': {
          int digits = e == 'u' ? 4 : 8;
          c = 0;
          while (digits-- > 0 && s->p < s->end && std::strchr("0123456789abcdefABCDEF", *s->p) && *s->p) {
            char h = *s->p++;
            c = c * 16 + static_cast<u64>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
          }
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            c = static_cast<u64>(e - '0');
            for (int k = 0; k < 2 && s->p < s->end && *s->p >= '0' && *s->p <= '7'; ++k)
              c = c * 8 + static_cast<u64>(*s->p++ - '0');
          } else {
            c = static_cast<u8>(e);
          }
      }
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
// u/U/l/L suffix; floating constants truncated toward zero.
i64 read_number(expr_scanner* s) {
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
    char* stop = nullptr;
    double d = std::strtod(text.c_str(), &stop);
    while (*stop && std::strchr("fFlL", *stop)) ++stop;
    if (*stop || std::isnan(d)) {
      s->ok = false;
      return 0;
    }
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<i64>(d);
  }
  u64 value = 0;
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
    value = value * static_cast<u64>(base) + static_cast<u64>(digit);
  }
  if (i == digits_start && base != 8) {
    s->ok = false;
    return 0;
  }
  for (; i < text.size(); ++i)
    if (!std::strchr("uUlL", text[i])) {
      s->ok = false;
      return 0;
    }
  return static_cast<i64>(value);
}

i64 parse_primary(expr_scanner* s) {
  skip_space(s);
  if (s->p >= s->end) {
    s->ok = false;
    return 0;
  }
  char c = *s->p;
  if (c == '(') {
    ++s->p;
    i64 v = parse_conditional(s);
    while (accept(s, ",")) v = parse_conditional(s);
    if (!accept(s, ")")) s->ok = false;
    return v;
  }
  if ((c >= '0' && c <= '9') || (c == '.' && s->p + 1 < s->end && s->p[1] >= '0' && s->p[1] <= '9'))
    return read_number(s);
  if (c == '\'') return read_char_constant(s, false);
  if (c_pp_is_ident_start(c)) {
    const char* before = s->p;
    string_view id = read_ident(s);
    // Prefixed character constants: L'x', u'x', U'x', u8'x'.
    if (s->p < s->end && *s->p == '\'' &&
        (ident_is(&id, "L") || ident_is(&id, "u") || ident_is(&id, "U") || ident_is(&id, "u8")))
      return read_char_constant(s, !ident_is(&id, "u8"));
    if (ident_is(&id, "defined")) {
      bool paren = accept(s, "(");
      string_view name = read_ident(s);
      if (name.length == 0 || (paren && !accept(s, ")"))) {
        s->ok = false;
        return 0;
      }
      return c_find_macro(s->parser, &name) || c_find_func_macro(s->parser, &name) ? 1 : 0;
    }
    if (ident_is(&id, "sizeof")) {
      skip_space(s);
      if (s->p >= s->end || *s->p != '(') {
        s->ok = false;
        return 0;
      }
      const char* open = s->p;
      int depth = 0;
      while (s->p < s->end) {
        if (*s->p == '(') ++depth;
        if (*s->p == ')' && --depth == 0) break;
        ++s->p;
      }
      if (s->p >= s->end) {
        s->ok = false;
        return 0;
      }
      ++s->p;
      string_view operand{open + 1, static_cast<u64>(s->p - open - 2)};
      i64 size = 0;
      if (builtin_sizeof(operand, &size)) return size;
      string_view whole{open, static_cast<u64>(s->p - open)};
      if (s->parser && front_end_sizeof(s->parser, whole, &size)) return size;
      s->ok = false;
      return 0;
    }
    (void)before;
    // A name left after expansion is 0, except an enumeration constant in
    // a static assertion, which the front end evaluates here too.
    c_enum_constant* e = c_find_enum_constant(s->parser, &id);
    return e ? e->value : 0;
  }
  s->ok = false;
  ++s->p;
  return 0;
}

i64 parse_unary(expr_scanner* s) {
  if (++s->depth > kMaxDepth) {
    s->ok = false;
    s->p = s->end;
    --s->depth;
    return 0;
  }
  i64 v;
  skip_space(s);
  if (at(s, "!") && !at(s, "!=")) {
    ++s->p;
    v = parse_unary(s) == 0 ? 1 : 0;
  } else if (at(s, "~")) {
    ++s->p;
    v = ~parse_unary(s);
  } else if (at(s, "-") && !at(s, "--")) {
    ++s->p;
    v = wrap_sub(0, parse_unary(s));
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
struct binary_op {
  const char* text;
  int level;
  const char* not_followed_by;  // a byte that makes this spelling a longer operator
};

constexpr binary_op kBinaryOps[] = {
    {"||", 1, nullptr}, {"&&", 2, nullptr}, {"|", 3, "|="},  {"^", 4, "="},  {"&", 5, "&="},
    {"==", 6, nullptr}, {"!=", 6, nullptr}, {"<<", 8, "="},  {">>", 8, "="}, {"<=", 7, nullptr},
    {">=", 7, nullptr}, {"<", 7, "<="},     {">", 7, ">="},  {"+", 9, "+="}, {"-", 9, "-="},
    {"*", 10, "="},     {"/", 10, "="},     {"%", 10, "="},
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

i64 apply_binary(const binary_op* op, i64 a, i64 b) {
  const char* t = op->text;
  if (!std::strcmp(t, "||")) return (a != 0 || b != 0) ? 1 : 0;
  if (!std::strcmp(t, "&&")) return (a != 0 && b != 0) ? 1 : 0;
  if (!std::strcmp(t, "|")) return a | b;
  if (!std::strcmp(t, "^")) return a ^ b;
  if (!std::strcmp(t, "&")) return a & b;
  if (!std::strcmp(t, "==")) return a == b;
  if (!std::strcmp(t, "!=")) return a != b;
  if (!std::strcmp(t, "<=")) return a <= b;
  if (!std::strcmp(t, ">=")) return a >= b;
  if (!std::strcmp(t, "<")) return a < b;
  if (!std::strcmp(t, ">")) return a > b;
  if (!std::strcmp(t, "<<")) return static_cast<i64>(static_cast<u64>(a) << (b & 63));
  if (!std::strcmp(t, ">>")) return a >> (b & 63);
  if (!std::strcmp(t, "+")) return wrap_add(a, b);
  if (!std::strcmp(t, "-")) return wrap_sub(a, b);
  if (!std::strcmp(t, "*")) return wrap_mul(a, b);
  if (!std::strcmp(t, "/")) return eval_div(a, b);
  return eval_rem(a, b);
}

// Precedence climbing: operands bind to operators of a higher level first,
// and operators of one level group from the left (10 - 2 - 3 is 5).
i64 parse_binary(expr_scanner* s, int min_level) {
  i64 left = parse_unary(s);
  for (;;) {
    const binary_op* op = peek_binary(s);
    if (!op || op->level < min_level) return left;
    s->p += std::strlen(op->text);
    i64 right = parse_binary(s, op->level + 1);
    left = apply_binary(op, left, right);
  }
}

i64 parse_conditional(expr_scanner* s) {
  if (++s->depth > kMaxDepth) {
    s->ok = false;
    s->p = s->end;
    --s->depth;
    return 0;
  }
  i64 condition = parse_binary(s, 1);
  i64 result = condition;
  if (accept(s, "?")) {
    i64 then_value = parse_conditional(s);
    while (accept(s, ",")) then_value = parse_conditional(s);
    if (!accept(s, ":")) s->ok = false;
    i64 else_value = parse_conditional(s);
    result = condition ? then_value : else_value;
  }
  --s->depth;
  return result;
}

}  // namespace

i64 c_pp_eval_expr_checked(c_parser* parser, const string_view* text, bool* ok) {
  expr_scanner s{parser, text && text->data ? text->data : "", nullptr, true, 0};
  s.end = s.p + (text && text->data ? text->length : 0);
  skip_space(&s);
  if (s.p >= s.end) {
    if (ok) *ok = false;
    return 0;
  }
  i64 value = parse_conditional(&s);
  while (accept(&s, ",")) value = parse_conditional(&s);
  skip_space(&s);
  if (s.p < s.end) s.ok = false;
  if (ok) *ok = s.ok;
  return s.ok ? value : 0;
}

i64 c_pp_eval_expr(c_parser* parser, const string_view* text) { return c_pp_eval_expr_checked(parser, text, nullptr); }

}  // namespace korvex
