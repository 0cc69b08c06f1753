#include "assembler/asm_lexer.h"

#include <cctype>

namespace korvex {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_start(char c) { return is_alpha(c) || c == '_' || c == '.' || c == '$' || c == '@'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c) || c == '?'; }

void lexer_error(asm_lexer* lexer, u32 start, u32 end, const char* message) {
  if (!lexer->sink) return;
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.code = 1;
  d.span = text_span{lexer->source->id, start, end};
  d.message = sv(message);
  d.category = sv("assembler.lexer");
  comp_status ignored;
  // Every caller hands the parser an invalid token, which it refuses, so a
  // message lost for want of memory loses no failure.
  (void)diagnostic_emit(&ignored, lexer->sink, &d);
}

// The same, naming what it concerns as written.
void lexer_error_named(asm_lexer* lexer, u32 start, u32 end, const char* message, string_view name) {
  if (!lexer->sink) return;
  comp_status ignored;
  (void)diagnostic_emit_error(&ignored, lexer->sink, 1, text_span{lexer->source->id, start, end}, "assembler.lexer",
                              "%s '%.*s'", message, static_cast<int>(name.length), name.data);
}

// A decimal number written with a leading 0 ("010") whose value those
// assemblers would read otherwise: as octal digits, or refused for an 8 or
// a 9. A value below 8 reads the same either way.
bool octal_elsewhere(string_view lexeme, u64 value) {
  return lexeme.length >= 2 && lexeme.data[0] == '0' && is_digit(lexeme.data[1]) && value >= 8;
}

// "1b" or "2f": a reference to a numbered label, backward or forward.
bool numeric_label_reference(string_view lexeme) {
  if (lexeme.length < 2) return false;
  const char last = lexeme.data[lexeme.length - 1];
  if (last != 'b' && last != 'f' && last != 'B' && last != 'F') return false;
  for (u64 i = 0; i + 1 < lexeme.length; ++i)
    if (!is_digit(lexeme.data[i])) return false;
  return true;
}

// A carriage return that no line feed follows: lines end in LF or CR LF,
// and a file whose lines end in CR alone would be read as one long line.
bool lone_carriage_return(const char* text, u64 length, u64 at) {
  return text[at] == '\r' && (at + 1 >= length || text[at + 1] != '\n');
}

// Stops at a lone carriage return, also inside a comment, which the next
// token then reports.
void skip_blanks_and_comments(asm_lexer* lexer) {
  const char* text = lexer->source->text.data;
  u64 length = lexer->source->text.length;
  while (lexer->position < length) {
    char c = text[lexer->position];
    if (lone_carriage_return(text, length, lexer->position)) {
      break;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++lexer->position;
    } else if (c == ';' || c == '#' || (c == '/' && lexer->position + 1 < length && text[lexer->position + 1] == '/')) {
      while (lexer->position < length && text[lexer->position] != '\n' &&
             !lone_carriage_return(text, length, lexer->position))
        ++lexer->position;
    } else {
      break;
    }
  }
}

asm_token make_token(const asm_lexer* lexer, u32 kind, u32 start, u32 end) {
  asm_token t{};
  t.kind = kind;
  t.span = text_span{lexer->source->id, start, end};
  t.text = string_view{lexer->source->text.data + start, static_cast<u64>(end - start)};
  return t;
}

asm_token lex_quoted(asm_lexer* lexer, char quote, const char* unterminated) {
  const char* text = lexer->source->text.data;
  u32 length = static_cast<u32>(lexer->source->text.length);
  u32 start = lexer->position;
  u32 i = start + 1;
  while (i < length && text[i] != quote) {
    // A backslash with a character after it also skips that character.
    i += (text[i] == '\\' && i + 1 < length) ? 2 : 1;
  }
  if (i >= length) {
    lexer->position = length;
    lexer_error(lexer, start, length, unterminated);
    return make_token(lexer, ASM_TOKEN_INVALID, start, length);
  }
  lexer->position = i + 1;
  asm_token t = make_token(lexer, ASM_TOKEN_STRING, start, i + 1);
  t.name = string_view{text + start + 1, static_cast<u64>(i - start - 1)};
  return t;
}

}  // namespace

comp_status asm_lexer_init(comp_status* status, asm_lexer* lexer, const source_file* source, diagnostic_sink* sink) {
  if (!lexer || !source) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "asm_lexer_init");
  lexer->source = source;
  lexer->sink = sink;
  lexer->position = 0;
  return comp_status_ok(status);
}

void asm_lexer_dispose(asm_lexer* lexer) {
  if (!lexer) return;
  lexer->source = nullptr;
  lexer->sink = nullptr;
  lexer->position = 0;
}

bool asm_parse_integer_value(string_view lexeme, u64* value, bool* too_large) {
  if (value) *value = 0;
  if (too_large) *too_large = false;
  if (lexeme.length == 0 || !lexeme.data) return false;
  u64 radix = 10;
  u64 i = 0;
  if (lexeme.length >= 3 && lexeme.data[0] == '0') {
    char p = lexeme.data[1];
    if (p == 'x' || p == 'X') radix = 16, i = 2;
    if (p == 'b' || p == 'B') radix = 2, i = 2;
  }
  u64 result = 0;
  bool any_digit = false, overflow = false;
  for (; i < lexeme.length; ++i) {
    char c = lexeme.data[i];
    if (c == '_') continue;
    u64 digit;
    if (is_digit(c)) {
      digit = static_cast<u64>(c - '0');
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<u64>(c - 'a' + 10);
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<u64>(c - 'A' + 10);
    } else {
      return false;
    }
    if (digit >= radix) return false;
    if (result > (~0ull - digit) / radix) overflow = true;
    result = result * radix + digit;
    any_digit = true;
  }
  // A prefix or underscores without any digit ("0x__") are not a number.
  if (!any_digit) return false;
  if (overflow) {
    if (too_large) *too_large = true;
    return false;
  }
  if (value) *value = result;
  return true;
}

asm_token asm_lexer_next(asm_lexer* lexer) {
  if (!lexer || !lexer->source || !lexer->source->text.data) return asm_token{};
  skip_blanks_and_comments(lexer);
  const char* text = lexer->source->text.data;
  u32 length = static_cast<u32>(lexer->source->text.length);
  u32 start = lexer->position;
  if (start >= length) return make_token(lexer, ASM_TOKEN_EOF, start, start);
  char c = text[start];
  if (lone_carriage_return(text, length, start)) {
    lexer->position = start + 1;
    lexer_error(lexer, start, start + 1, "lines end in LF or CR LF, not in a carriage return alone '\\r'");
    return make_token(lexer, ASM_TOKEN_INVALID, start, start + 1);
  }
  if (c == '"') return lex_quoted(lexer, '"', "unterminated string literal");
  if (c == '\'') return lex_quoted(lexer, '\'', "unterminated character literal");
  u32 single = ASM_TOKEN_INVALID;
  switch (c) {
    case '*': single = ASM_TOKEN_STAR; break;
    case '+': single = ASM_TOKEN_PLUS; break;
    case ',': single = ASM_TOKEN_COMMA; break;
    case '-': single = ASM_TOKEN_MINUS; break;
    case ':': single = ASM_TOKEN_COLON; break;
    case '[': single = ASM_TOKEN_LBRACKET; break;
    case ']': single = ASM_TOKEN_RBRACKET; break;
    case '=': single = ASM_TOKEN_EQUALS; break;
    default: break;
  }
  if (single != ASM_TOKEN_INVALID) {
    lexer->position = start + 1;
    return make_token(lexer, single, start, start + 1);
  }
  if (is_digit(c)) {
    u32 end = start;
    while (end < length && (is_alpha(text[end]) || is_digit(text[end]) || text[end] == '_')) ++end;
    // "1.5" or "2.5e-3" is one number, which the parser refuses whole:
    // read as 1 and ".5" it would be told as a directive.
    const bool real = end + 1 < length && text[end] == '.' && is_digit(text[end + 1]);
    if (real) {
      ++end;
      auto exponent_sign = [&](u32 at) {
        return (text[at] == '+' || text[at] == '-') && (text[at - 1] == 'e' || text[at - 1] == 'E');
      };
      while (end < length && (is_alpha(text[end]) || is_digit(text[end]) || text[end] == '_' || exponent_sign(end)))
        ++end;
    }
    lexer->position = end;
    if (real) return make_token(lexer, ASM_TOKEN_REAL, start, end);
    asm_token t = make_token(lexer, ASM_TOKEN_INTEGER, start, end);
    bool too_large = false;
    if (!asm_parse_integer_value(t.text, &t.value, &too_large)) {
      // A value above 64 bits fits no operand and no data directive.
      if (too_large)
        lexer_error_named(lexer, start, end, "integer value does not fit 64 bits", t.text);
      else if (numeric_label_reference(t.text))
        lexer_error_named(lexer, start, end, "numeric labels are not supported: give the label a name", t.text);
      else
        lexer_error(lexer, start, end, "invalid integer literal");
      t.kind = ASM_TOKEN_INVALID;
      t.value = 0;
    } else if (octal_elsewhere(t.text, t.value) && lexer->sink) {
      comp_status ignored;  // a warning lost for want of memory fails nothing
      (void)diagnostic_emit_warning(&ignored, lexer->sink, 1, t.span, "assembler.lexer",
                                    "a number with a leading 0 is decimal here; GNU as and llvm-mc read it as octal "
                                    "'%.*s'",
                                    static_cast<int>(t.text.length), t.text.data);
    }
    return t;
  }
  // AT&T operands: %rax, $1, $-8, (%rbx,%rcx,4). Said once, for the
  // operand as written.
  const char after = start + 1 < length ? text[start + 1] : '\0';
  if ((c == '%' && is_alpha(after)) || (c == '$' && (is_digit(after) || after == '-')) || (c == '(' && after == '%')) {
    u32 end = start + 1;
    if (c == '(') {
      while (end < length && text[end] != ')' && text[end] != '\n') ++end;
      if (end < length && text[end] == ')') ++end;
    } else {
      if (text[end] == '-') ++end;
      while (end < length && is_ident_char(text[end])) ++end;
    }
    lexer->position = end;
    asm_token t = make_token(lexer, ASM_TOKEN_INVALID, start, end);
    lexer_error_named(lexer, start, end, "AT&T syntax is not supported; write the operand in Intel syntax", t.text);
    return t;
  }
  if (is_ident_start(c)) {
    u32 end = start;
    while (end < length && is_ident_char(text[end])) ++end;
    lexer->position = end;
    asm_token t = make_token(lexer, ASM_TOKEN_IDENTIFIER, start, end);
    t.register_id = asm_lookup_register(t.text, &t.high_byte);
    if (t.register_id != 0) {
      t.kind = ASM_TOKEN_REGISTER;
    } else if (asm_is_register_shaped(t.text)) {
      // "r16" or "xmm16" is taken for a register by whoever writes it,
      // never for a symbol of that name.
      lexer_error_named(lexer, start, end, "no such register", t.text);
      t.kind = ASM_TOKEN_INVALID;
    } else {
      t.kind = asm_is_known_directive(t.text) ? ASM_TOKEN_DIRECTIVE : ASM_TOKEN_IDENTIFIER;
      t.name = t.text;
    }
    return t;
  }
  lexer->position = start + 1;
  // The message writer shows a control byte as \xNN.
  lexer_error_named(lexer, start, start + 1, "unexpected character in assembly input", string_view{text + start, 1});
  return make_token(lexer, ASM_TOKEN_INVALID, start, start + 1);
}

}  // namespace korvex
