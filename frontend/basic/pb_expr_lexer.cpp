// The on-demand expression tokenizer: one token of look-ahead, tokens are
// views into the expression text.
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_names.h"

namespace korvex {

namespace {

struct word_operator {
  const char* word;
  pb_token_kind kind;
};

constexpr word_operator kWordOperators[] = {
    {"AND", PB_TOK_AND}, {"OR", PB_TOK_OR},     {"MOD", PB_TOK_MOD},     {"NOT", PB_TOK_NOT},
    {"XOR", PB_TOK_XOR}, {"SHL", PB_TOK_SHL},   {"SHR", PB_TOK_SHR},     {"EQV", PB_TOK_EQV},
    {"IMP", PB_TOK_IMP}, {"LIKE", PB_TOK_LIKE}, {"ALIKE", PB_TOK_ALIKE}, {"IS", PB_TOK_IS},
    {"ROTATE", PB_TOK_ROTATE},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool pb_is_operator_word(string_view word) {
  for (const word_operator& w : kWordOperators)
    if (pb_sv_ieq_cstr(word, w.word)) return true;
  return false;
}

void pb_expr_skip_space(pb_expr_lexer* lexer) {
  while (lexer->pos < lexer->text.length && pb_is_space(static_cast<u8>(lexer->text.data[lexer->pos])))
    ++lexer->pos;
}

bool pb_token_is_ident(const pb_expr_token* token, const char* word) {
  return token && token->kind == PB_TOK_NAME && pb_sv_ieq_cstr(token->text, word);
}

void pb_expr_next(pb_expr_lexer* lexer) {
  pb_expr_token& t = lexer->token;
  t = pb_expr_token{};
  pb_expr_skip_space(lexer);
  lexer->token_start = lexer->pos;
  const string_view text = lexer->text;
  if (lexer->pos >= text.length) return;
  u64 start = lexer->pos;
  char c = text.data[lexer->pos++];
  auto peek = [&](u64 offset) -> char {
    return lexer->pos + offset < text.length ? text.data[lexer->pos + offset] : '\0';
  };
  auto decimal = [&]() {
    bool seen_point = text.data[start] == '.';
    while (lexer->pos < text.length) {
      char d = text.data[lexer->pos];
      if (is_digit(d)) ++lexer->pos;
      else if (d == '.' && !seen_point) {
        seen_point = true;
        ++lexer->pos;
      } else {
        break;
      }
    }
    // An exponent, "E" with an optional sign and digits (1E3, 2.5e-4),
    // makes the number a float; an "E" without digits is not part of it.
    bool exponent = false;
    if (peek(0) == 'E' || peek(0) == 'e') {
      u64 digits = (peek(1) == '+' || peek(1) == '-') ? 2 : 1;
      if (is_digit(peek(digits))) {
        lexer->pos += digits;
        while (lexer->pos < text.length && is_digit(text.data[lexer->pos])) ++lexer->pos;
        exponent = true;
      }
    }
    t.kind = PB_TOK_NUMBER;
    t.text = string_view{text.data + start, lexer->pos - start};
    t.is_float = seen_point || exponent ? 1 : 0;
    if (t.is_float) {
      t.float_value = pb_parse_double_sv(t.text, nullptr);
      double f = t.float_value;
      t.int_value = (f == f && f > -9223372036854775808.0 && f < 9223372036854775808.0) ? static_cast<i64>(f) : 0;
    } else {
      bool whole = false;
      t.int_value = pb_parse_i64_sv(t.text, &whole);
      t.float_value = static_cast<double>(t.int_value);
      if (!whole) {
        // A whole number past the 64-bit integers is a floating value, as a
        // number written with a point is, never its low 64 bits: stored into
        // an integer it is then out of range, printed it keeps its size.
        t.is_float = 1;
        t.float_value = pb_parse_double_sv(t.text, nullptr);
      }
    }
  };

  switch (c) {
    case '"': {
      // Inside a string two quotes in a row stand for one quote.
      u64 from = lexer->pos;
      while (lexer->pos < text.length) {
        if (text.data[lexer->pos] != '"') {
          ++lexer->pos;
        } else if (peek(1) == '"') {
          lexer->pos += 2;
          t.doubled_quotes = 1;
        } else {
          break;
        }
      }
      t.kind = PB_TOK_STRING;
      t.string_value = string_view{text.data + from, lexer->pos - from};
      if (lexer->pos < text.length) ++lexer->pos;
      return;
    }
    case '&': {
      char letter = peek(0);
      u32 base = 0;
      if (letter == 'H' || letter == 'h') base = 16;
      else if (letter == 'O' || letter == 'o') base = 8;
      else if (letter == 'B' || letter == 'b') base = 2;
      if (base != 0 && hex_value(peek(1)) >= 0) {
        ++lexer->pos;
        u64 value = 0;
        while (lexer->pos < text.length && hex_value(text.data[lexer->pos]) >= 0) {
          u32 digit = static_cast<u32>(hex_value(text.data[lexer->pos++]));
          if (digit >= base) t.bad_digit = 1;
          if (value > (~u64{0} - digit) / base) t.too_wide = 1;
          value = value * base + digit;
        }
        t.kind = PB_TOK_NUMBER;
        t.int_value = static_cast<i64>(value);
        t.float_value = static_cast<double>(t.int_value);
        break;
      }
      t.kind = PB_TOK_AMP;
      break;
    }
    case '(': t.kind = PB_TOK_LPAREN; break;
    case ')': t.kind = PB_TOK_RPAREN; break;
    case '[': t.kind = PB_TOK_LBRACKET; break;
    case ']': t.kind = PB_TOK_RBRACKET; break;
    case ',': t.kind = PB_TOK_COMMA; break;
    case '@': t.kind = PB_TOK_AT; break;
    case '+': t.kind = PB_TOK_PLUS; break;
    case '-': t.kind = PB_TOK_MINUS; break;
    case '*': t.kind = PB_TOK_STAR; break;
    case '/': t.kind = PB_TOK_SLASH; break;
    case '\\': t.kind = PB_TOK_BACKSLASH; break;
    case '=': t.kind = PB_TOK_EQ; break;
    case '^': t.kind = PB_TOK_CARET; break;
    case '.':
      if (is_digit(peek(0))) {
        decimal();
        return;
      }
      t.kind = PB_TOK_DOT;
      break;
    case '<':
      if (peek(0) == '=') {
        ++lexer->pos;
        t.kind = PB_TOK_LE;
      } else if (peek(0) == '>') {
        ++lexer->pos;
        t.kind = PB_TOK_NE;
      } else {
        t.kind = PB_TOK_LT;
      }
      break;
    case '>':
      if (peek(0) == '=') {
        ++lexer->pos;
        t.kind = PB_TOK_GE;
      } else {
        t.kind = PB_TOK_GT;
      }
      break;
    default:
      if (is_digit(c)) {
        decimal();
        return;
      }
      if (pb_is_ident_start(static_cast<u8>(c))) {
        while (lexer->pos < text.length && pb_is_ident_part(static_cast<u8>(text.data[lexer->pos]))) ++lexer->pos;
        t.kind = PB_TOK_NAME;
        t.text = string_view{text.data + start, lexer->pos - start};
        for (const word_operator& w : kWordOperators)
          if (pb_sv_ieq_cstr(t.text, w.word)) {
            t.kind = w.kind;
            break;
          }
        return;
      }
      // A byte that starts no token ("#", "!", ";" ...) is a token of its
      // own that no level takes, so the expression is refused, not cut.
      t.kind = PB_TOK_INVALID;
      break;
  }
  t.text = string_view{text.data + start, lexer->pos - start};
}

u64 pb_argument_list_stop(string_view text) {
  pb_expr_lexer lexer{};
  lexer.text = text;
  bool operand_ended = false;  // a name, number, text or closing bracket stands last
  for (;;) {
    // Where the token starts: a number's or a text's token keeps no text.
    pb_expr_skip_space(&lexer);
    const u64 at = lexer.pos;
    pb_expr_next(&lexer);
    if (lexer.token.kind == PB_TOK_END) break;
    switch (lexer.token.kind) {
      case PB_TOK_NAME:
      case PB_TOK_NUMBER:
      case PB_TOK_STRING:
        if (operand_ended) return at;
        operand_ended = true;
        break;
      case PB_TOK_RPAREN:
      case PB_TOK_RBRACKET: operand_ended = true; break;
      case PB_TOK_INVALID: return at;
      default: operand_ended = false; break;  // an operator, a comma, an opening bracket or a field's dot
    }
  }
  return PB_NPOS;
}

}  // namespace korvex
