/*
 * Cuts B64 source bytes into tokens one at a time. Each scan skips blanks and comments, picks a
 * scanner by the first byte left, and that scanner moves the shared position past the token and
 * fills `current`. Looking ahead runs the same scan and parks its result until the next advance.
 * Bad input is reported and still yields a token, so the parser can carry on. After initialisation
 * `current` is a zeroed token, so one advance must come before the first read. Token text points
 * into the source and decoded strings into the lexer's arena, so both must outlive the tokens.
 */
#include "frontend/b64/b64_lexer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace korvex {

namespace {

// Each token kind: its name (dumps, internal errors) and how a message
// spells it for the user, as it is written in a source.
struct token_kind_row {
  const char* name;
  const char* spelling;
};

// Indexed directly by token kind, so the rows must stand in the numeric order of the enum: row 6
// is "FN" because B64_TOK_FN is 6.
constexpr token_kind_row kTokenKinds[] = {
    {"INVALID", "an invalid character"},
    {"EOF", "end of file"},
    {"IDENTIFIER", "a name"},
    {"INT_LITERAL", "an integer"},
    {"STRING_LITERAL", "a string"},
    {"CHAR_LITERAL", "a character literal"},
    {"FN", "'fn'"},
    {"EXTERN", "'extern'"},
    {"LET", "'let'"},
    {"VAR", "'var'"},
    {"CONST", "'const'"},
    {"STRUCT", "'struct'"},
    {"I64", "'i64'"},
    {"BOOL", "'bool'"},
    {"IF", "'if'"},
    {"ELSE", "'else'"},
    {"WHILE", "'while'"},
    {"FOR", "'for'"},
    {"BREAK", "'break'"},
    {"CONTINUE", "'continue'"},
    {"RETURN", "'return'"},
    {"TRUE", "'true'"},
    {"FALSE", "'false'"},
    {"CAST", "'cast'"},
    {"SIZEOF", "'sizeof'"},
    {"PLUS", "'+'"},
    {"MINUS", "'-'"},
    {"STAR", "'*'"},
    {"SLASH", "'/'"},
    {"PERCENT", "'%'"},
    {"AMPERSAND", "'&'"},
    {"PIPE", "'|'"},
    {"CARET", "'^'"},
    {"TILDE", "'~'"},
    {"LT", "'<'"},
    {"GT", "'>'"},
    {"EQ", "'='"},
    {"BANG", "'!'"},
    {"DOT", "'.'"},
    {"COMMA", "','"},
    {"SEMICOLON", "';'"},
    {"COLON", "':'"},
    {"LPAREN", "'('"},
    {"RPAREN", "')'"},
    {"LBRACE", "'{'"},
    {"RBRACE", "'}'"},
    {"LBRACKET", "'['"},
    {"RBRACKET", "']'"},
    {"EQ_EQ", "'=='"},
    {"BANG_EQ", "'!='"},
    {"LT_EQ", "'<='"},
    {"GT_EQ", "'>='"},
    {"AMP_AMP", "'&&'"},
    {"PIPE_PIPE", "'||'"},
    {"PLUS_EQ", "'+='"},
    {"MINUS_EQ", "'-='"},
    {"STAR_EQ", "'*='"},
    {"SLASH_EQ", "'/='"},
    {"PERCENT_EQ", "'%='"},
    {"LT_LT", "'<<'"},
    {"GT_GT", "'>>'"},
    {"LT_LT_EQ", "'<<='"},
    {"GT_GT_EQ", "'>>='"},
    {"TYPEDEF", "'typedef'"},
    {"VOID", "'void'"},
    {"ARROW", "'->'"},
    {"COMMENT_LINE", "a comment"},
    {"COMMENT_BLOCK", "a comment"},
};
// Catches a missing or extra row, but not two rows that have changed places.
static_assert(sizeof(kTokenKinds) / sizeof(kTokenKinds[0]) == 68, "one row per token kind");

struct keyword {
  const char* text;
  b64_token_kind kind;
};

// Keep the rows grouped by ascending first letter, since the lookup stops at the first row beyond
// its letter. Order within one letter is free. For "foo" it skips b to e, fails on "false", "fn"
// and "for", and stops at "i64".
constexpr keyword kKeywords[] = {
    {"bool", B64_TOK_BOOL},       {"break", B64_TOK_BREAK},   {"cast", B64_TOK_CAST},
    {"const", B64_TOK_CONST},     {"continue", B64_TOK_CONTINUE}, {"else", B64_TOK_ELSE},
    {"extern", B64_TOK_EXTERN},   {"false", B64_TOK_FALSE},   {"fn", B64_TOK_FN},
    {"for", B64_TOK_FOR},         {"i64", B64_TOK_I64},       {"if", B64_TOK_IF},
    {"let", B64_TOK_LET},         {"return", B64_TOK_RETURN}, {"sizeof", B64_TOK_SIZEOF},
    {"struct", B64_TOK_STRUCT},   {"true", B64_TOK_TRUE},     {"typedef", B64_TOK_TYPEDEF},
    {"var", B64_TOK_VAR},         {"void", B64_TOK_VOID},     {"while", B64_TOK_WHILE},
};

bool b64_is_space(u8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// ASCII letters and the underscore. A byte of 0x80 or above neither starts nor continues a name,
// so outside strings, comments and character literals it ends up reported as an invalid character.
bool b64_is_ident_start(u8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool b64_is_ident_part(u8 c) { return b64_is_ident_start(c) || (c >= '0' && c <= '9'); }

// Returns -1 for a byte that is no hex digit; callers must test for it before they cast the result
// to unsigned.
int b64_hex_value(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Branches on the first byte (the table is sorted), then compares whole texts.
b64_token_kind b64_keyword_kind(string_view text) {
  if (text.length == 0) return B64_TOK_IDENTIFIER;
  for (const keyword& k : kKeywords) {
    if (k.text[0] < text.data[0]) continue;
    if (k.text[0] > text.data[0]) break;
    if (std::strlen(k.text) == text.length && std::memcmp(k.text, text.data, text.length) == 0) return k.kind;
  }
  return B64_TOK_IDENTIFIER;
}

// Does no bounds check, so callers ask at_end first. The cast keeps bytes from 128 up positive
// where char is signed.
u8 byte_at(const b64_lexer* lx, u64 offset) { return static_cast<u8>(lx->text.data[offset]); }
bool at_end(const b64_lexer* lx, u64 offset) { return offset >= lx->text.length; }

// The range is half open: `end` is the offset just after the last byte. A lexer without a source
// gives file id 0.
text_span b64_span(text_span* out, const b64_lexer* lx, u64 start, u64 end) {
  out->file_id = lx->source ? lx->source->id : 0;
  out->start = static_cast<u32>(start);
  out->end = static_cast<u32>(end);
  return *out;
}

// Literal messages are pushed as they are; formatted ones go through the
// sink's copying helper so the text outlives this call.
void b64_emit_error(b64_lexer* lx, text_span span, const char* message) {
  if (!lx || !lx->sink) return;
  comp_status s;
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.span = span;
  d.message = sv(message);
  d.category = sv("frontend/b64_lexer");
  (void)diagnostic_emit(&s, lx->sink, &d);  // an error counts in the sink even when its record cannot be kept
}

// The message goes in as an argument of "%s", never as the format itself, because it can quote
// source text such as '%'.
void b64_emit_error_copy(b64_lexer* lx, text_span span, const char* message) {
  if (!lx || !lx->sink || !message[0]) return;
  comp_status s;
  (void)diagnostic_emit_error(&s, lx->sink, 0, span, "frontend/b64_lexer", "%s", message);  // an error counts in the sink even when its record cannot be kept
}

// Called for '\n' alone, so a CRLF pair counts as one line.
void note_newline(b64_lexer* lx, u64 newline_offset) {
  ++lx->line;
  lx->line_start = newline_offset + 1;
}

// Loops because blanks and comments may follow each other in any number; it returns at the first
// byte that belongs to neither.
void b64_skip_whitespace_and_comments(b64_lexer* lx) {
  for (;;) {
    while (!at_end(lx, lx->position) && b64_is_space(byte_at(lx, lx->position))) {
      if (byte_at(lx, lx->position) == '\n') note_newline(lx, lx->position);
      ++lx->position;
    }
    // A comment needs two bytes to open, so a '/' that is the last byte of the text is left for
    // the punctuator scan. The same test covers a position already at the end.
    if (at_end(lx, lx->position + 1) || byte_at(lx, lx->position) != '/') return;
    u8 next = byte_at(lx, lx->position + 1);
    if (next == '/') {
      lx->position += 2;
      // Stops in front of the line break instead of eating it, so that the blank loop above sees
      // the '\n' and counts the line.
      while (!at_end(lx, lx->position) && byte_at(lx, lx->position) != '\n' && byte_at(lx, lx->position) != '\r')
        ++lx->position;
    } else if (next == '*') {
      const u64 start = lx->position;
      lx->position += 2;
      bool closed = false;
      while (lx->position + 1 < lx->text.length) {
        if (byte_at(lx, lx->position) == '*' && byte_at(lx, lx->position + 1) == '/') {
          lx->position += 2;
          closed = true;
          break;
        }
        if (byte_at(lx, lx->position) == '\n') note_newline(lx, lx->position);
        ++lx->position;
      }
      // A comment without its "*/" takes the rest of the text; it is said
      // where it begins, since that is where the fault is.
      if (!closed) {
        // The loop stops one byte short, as it looks at pairs; without this jump the last byte of
        // the comment would be scanned as a token.
        lx->position = lx->text.length;
        lx->ran_to_end = 1;
        text_span span;
        b64_emit_error(lx, b64_span(&span, lx, start, start + 2), "unterminated comment");
      }
    } else {
      return;
    }
  }
}

// Called with the position just after the backslash.
u32 b64_parse_escape(b64_lexer* lx) {
  if (at_end(lx, lx->position)) return 0;
  u8 c = byte_at(lx, lx->position++);
  switch (c) {
    case 'x': {
      // Takes at most two hex digits and stops early at any other byte: \x41 gives 65, while \x4g
      // gives 4 and leaves the g to be read as an ordinary character.
      u32 value = 0;
      for (int i = 0; i < 2 && !at_end(lx, lx->position); ++i) {
        int digit = b64_hex_value(byte_at(lx, lx->position));
        if (digit < 0) break;
        value = value * 16 + static_cast<u32>(digit);
        ++lx->position;
      }
      return value;
    }
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    // This is no octal escape: just the one digit is taken, so \012 in a string is a zero byte
    // followed by the characters 1 and 2.
    case '0': return 0;
    default: return c;  // \\ \" \' and every other byte stand for themselves
  }
}

// The caller has checked that the byte at `start` is a decimal digit, which makes the subtraction
// below valid.
void scan_number(b64_lexer* lx, b64_token* tok, u64 start) {
  u8 first = byte_at(lx, start);
  u64 base = 10;
  u64 value = first - '0';
  lx->position = start + 1;
  // Setting bit 0x20 turns 'X' into 'x', so both prefix spellings are accepted.
  if (first == '0' && !at_end(lx, lx->position) && (byte_at(lx, lx->position) | 0x20) == 'x') {
    base = 16;
    value = 0;
    ++lx->position;
  }
  bool too_large = false;
  while (!at_end(lx, lx->position)) {
    u8 c = byte_at(lx, lx->position);
    int digit = base == 16 ? b64_hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0 || static_cast<u64>(digit) >= base) break;
    // Tested before the multiplication, because u64 arithmetic wraps silently. In base 10, with
    // value 1844674407370955161, a next digit 5 gives a limit equal to the value and passes,
    // reaching the largest u64; a digit 6 lowers the limit by one and is too large. The loop still
    // runs on, so the whole literal is consumed and quoted in the message.
    if (value > (~u64{0} - static_cast<u64>(digit)) / base) too_large = true;
    value = value * base + static_cast<u64>(digit);
    ++lx->position;
  }
  tok->kind = B64_TOK_INT_LITERAL;
  // Values from 2^63 up keep their bits and come out negative: 0xFFFFFFFFFFFFFFFF becomes -1.
  tok->value = static_cast<i64>(value);
  // A literal above 64 bits would stand for its low bits, another value.
  if (too_large) {
    text_span span;
    b64_span(&span, lx, start, lx->position);
    if (lx->sink) {
      comp_status s;
      const string_view text{lx->text.data + start, lx->position - start};
      (void)diagnostic_emit_error(&s, lx->sink, 0, span, "frontend/b64_lexer",
                                  "integer value does not fit 64 bits '%.*s'", static_cast<int>(text.length),
                                  text.data);  // an error counts in the sink even when its record cannot be kept
    }
    tok->value = 0;
  }
}

void scan_string(b64_lexer* lx, b64_token* tok, u64 start) {
  std::string decoded;
  bool closed = false;
  lx->position = start + 1;
  while (!at_end(lx, lx->position)) {
    u8 c = byte_at(lx, lx->position++);
    // The quote test comes before escapes are decoded, so an escaped quote enters the contents
    // without ending the literal. A raw line break is accepted as contents.
    if (c == '"') {
      closed = true;
      break;
    }
    if (c == '\\') c = static_cast<u8>(b64_parse_escape(lx));
    decoded.push_back(static_cast<char>(c));
  }
  tok->kind = B64_TOK_STRING_LITERAL;
  // The extra byte holds a terminator, so even an empty literal asks for one byte. Use the length
  // and not the terminator to find the end, since \0 can put zero bytes inside. If the allocation
  // fails, `decoded` stays empty.
  char* copy = static_cast<char*>(arena_alloc(&lx->strings, decoded.size() + 1, 1));
  if (copy) {
    if (!decoded.empty()) std::memcpy(copy, decoded.data(), decoded.size());
    copy[decoded.size()] = '\0';
    tok->decoded = string_view{copy, decoded.size()};
  }
  if (!closed) {
    lx->ran_to_end = 1;
    text_span span;
    b64_emit_error(lx, b64_span(&span, lx, start, lx->position), "unterminated string literal");
  }
}

void scan_char(b64_lexer* lx, b64_token* tok, u64 start) {
  u32 value = 0;
  lx->position = start + 1;
  if (!at_end(lx, lx->position)) {
    u8 c = byte_at(lx, lx->position++);
    value = c == '\\' ? b64_parse_escape(lx) : c;
  }
  // Exactly one byte or escape may stand between the quotes. For 'ab' the error covers the opening
  // quote and the a, and scanning resumes at the b.
  if (!at_end(lx, lx->position) && byte_at(lx, lx->position) == '\'') {
    ++lx->position;
  } else {
    text_span span;
    b64_emit_error(lx, b64_span(&span, lx, start, lx->position), "unterminated char literal");
  }
  tok->kind = B64_TOK_CHAR_LITERAL;
  tok->value = static_cast<i64>(value & 0xFF);
}

bool next_is(const b64_lexer* lx, u8 c) { return !at_end(lx, lx->position) && byte_at(lx, lx->position) == c; }

// Longest match first. Returns INVALID for a byte that starts no punctuator.
b64_token_kind scan_punctuator(b64_lexer* lx, u8 c) {
  // Expects the first byte to be consumed already; the following byte is consumed just when it
  // completes the longer form.
  auto pick = [lx](u8 follow, b64_token_kind longer, b64_token_kind shorter) {
    if (next_is(lx, follow)) {
      ++lx->position;
      return longer;
    }
    return shorter;
  };
  switch (c) {
    case '!': return pick('=', B64_TOK_BANG_EQ, B64_TOK_BANG);
    case '%': return pick('=', B64_TOK_PERCENT_EQ, B64_TOK_PERCENT);
    case '&': return pick('&', B64_TOK_AMP_AMP, B64_TOK_AMPERSAND);
    case '*': return pick('=', B64_TOK_STAR_EQ, B64_TOK_STAR);
    case '+': return pick('=', B64_TOK_PLUS_EQ, B64_TOK_PLUS);
    case '-':
      // Tested apart from pick, which can weigh one follower and '-' has two.
      if (next_is(lx, '>')) {
        ++lx->position;
        return B64_TOK_ARROW;
      }
      return pick('=', B64_TOK_MINUS_EQ, B64_TOK_MINUS);
    case '/': return pick('=', B64_TOK_SLASH_EQ, B64_TOK_SLASH);
    case '<':
      // Three-byte operators are settled in two steps: for "<<=" the second '<' is consumed here,
      // then pick decides between "<<=" and "<<".
      if (next_is(lx, '<')) {
        ++lx->position;
        return pick('=', B64_TOK_LT_LT_EQ, B64_TOK_LT_LT);
      }
      return pick('=', B64_TOK_LT_EQ, B64_TOK_LT);
    case '>':
      if (next_is(lx, '>')) {
        ++lx->position;
        return pick('=', B64_TOK_GT_GT_EQ, B64_TOK_GT_GT);
      }
      return pick('=', B64_TOK_GT_EQ, B64_TOK_GT);
    case '=': return pick('=', B64_TOK_EQ_EQ, B64_TOK_EQ);
    case '|': return pick('|', B64_TOK_PIPE_PIPE, B64_TOK_PIPE);
    case '(': return B64_TOK_LPAREN;
    case ')': return B64_TOK_RPAREN;
    case ',': return B64_TOK_COMMA;
    case '.': return B64_TOK_DOT;
    case ':': return B64_TOK_COLON;
    case ';': return B64_TOK_SEMICOLON;
    case '[': return B64_TOK_LBRACKET;
    case ']': return B64_TOK_RBRACKET;
    case '^': return B64_TOK_CARET;
    case '{': return B64_TOK_LBRACE;
    case '}': return B64_TOK_RBRACE;
    case '~': return B64_TOK_TILDE;
    default: return B64_TOK_INVALID;
  }
}

// Writes straight into `current`, which the peek relies on and works around. The token is zeroed
// first, so a scanner sets just the fields its kind uses.
void b64_scan(b64_lexer* lx) {
  b64_token* tok = &lx->current;
  *tok = b64_token{};
  b64_skip_whitespace_and_comments(lx);
  if (at_end(lx, lx->position)) {
    // The position stays at the end, so every further scan gives EOF again.
    lx->position = lx->text.length;
    tok->kind = B64_TOK_EOF;
    b64_span(&tok->span, lx, lx->text.length, lx->text.length);
    // Avoids offsetting a null pointer when the lexer has no text.
    tok->text = string_view{lx->text.data ? lx->text.data + lx->text.length : nullptr, 0};
    return;
  }
  u64 start = lx->position;
  u8 c = byte_at(lx, start);
  if (b64_is_ident_start(c)) {
    lx->position = start + 1;
    while (!at_end(lx, lx->position) && b64_is_ident_part(byte_at(lx, lx->position))) ++lx->position;
    // Keywords are looked up once the whole word is read, so "iff" is a name and not "if" followed
    // by f.
    tok->kind = b64_keyword_kind(string_view{lx->text.data + start, lx->position - start});
  } else if (c >= '0' && c <= '9') {
    scan_number(lx, tok, start);
  } else if (c == '"') {
    scan_string(lx, tok, start);
  } else if (c == '\'') {
    scan_char(lx, tok, start);
  } else {
    // The byte is consumed before it is classified, so an invalid one is passed over and scanning
    // cannot get stuck on it.
    lx->position = start + 1;
    tok->kind = scan_punctuator(lx, c);
    if (tok->kind == B64_TOK_INVALID) {
      text_span span;
      b64_span(&span, lx, start, start + 1);
      if (lx->sink) {
        comp_status s;
        (void)diagnostic_emit_error(&s, lx->sink, 0, span, "frontend/b64_lexer", "invalid character: '%c' (0x%02x)",
                                    static_cast<char>(c), static_cast<unsigned>(c));  // an error counts in the sink even when its record cannot be kept
      }
    }
  }
  tok->text = string_view{lx->text.data + start, lx->position - start};
  b64_span(&tok->span, lx, start, lx->position);
}

}  // namespace

const char* b64_token_kind_name(u32 kind) {
  return kind < sizeof(kTokenKinds) / sizeof(kTokenKinds[0]) ? kTokenKinds[kind].name : "UNKNOWN";
}

const char* b64_token_kind_spelling(u32 kind) {
  return kind < sizeof(kTokenKinds) / sizeof(kTokenKinds[0]) ? kTokenKinds[kind].spelling : "an unknown token";
}

// A token without text, such as the zeroed one before the first scan, is named by its kind as
// well, so no message shows empty quotes.
std::string b64_token_spelling(const b64_token& token) {
  // A string is named by its kind: its text may be long.
  if (token.kind == B64_TOK_EOF || token.kind == B64_TOK_STRING_LITERAL || token.text.length == 0)
    return b64_token_kind_spelling(token.kind);
  return "'" + std::string(token.text.data, token.text.length) + "'";
}

std::string b64_expected_message(b64_token_kind kind, const b64_token& found) {
  return std::string("expected ") + b64_token_kind_spelling(kind) + ", got " + b64_token_spelling(found);
}

void b64_lexer_init(b64_lexer* lexer, const source_file* source, diagnostic_sink* sink) {
  if (!lexer) return;
  *lexer = b64_lexer{};
  lexer->source = source;
  lexer->sink = sink;
  if (source) lexer->text = source->text;
  // With a null text a zero length makes every at_end test true, so no byte is read through the
  // null pointer.
  if (!lexer->text.data) lexer->text.length = 0;
  lexer->line = 1;
  comp_status s;
  (void)arena_init(&s, &lexer->strings, 4096);  // cannot fail: the arena is there and allocates nothing yet
}

void b64_lexer_dispose(b64_lexer* lexer) {
  if (!lexer) return;
  arena_dispose(&lexer->strings);
}

void b64_lexer_next(b64_lexer* lexer) {
  if (!lexer) return;
  // Saved before `current` is replaced on either path below; a peek leaves it alone.
  lexer->previous = lexer->current.span;
  if (lexer->has_peek) {
    lexer->current = lexer->peeked;
    lexer->has_peek = 0;
    return;
  }
  b64_scan(lexer);
}

b64_token b64_lexer_current(b64_token* out, const b64_lexer* lexer) {
  *out = lexer ? lexer->current : b64_token{};
  return *out;
}

b64_token b64_lexer_peek(b64_token* out, b64_lexer* lexer) {
  if (!lexer) {
    *out = b64_token{};
    return *out;
  }
  if (!lexer->has_peek) {
    // The scan overwrites `current`, so it is kept aside and put back. Position, line and
    // line_start are not put back: until the next advance they describe the text after the peeked
    // token. Repeated peeks return the stored token, so its errors are reported once.
    b64_token saved = lexer->current;
    b64_scan(lexer);
    lexer->peeked = lexer->current;
    lexer->has_peek = 1;
    lexer->current = saved;
  }
  *out = lexer->peeked;
  return *out;
}

bool b64_lexer_expect(b64_lexer* lexer, b64_token_kind kind) {
  if (!lexer) return false;
  if (lexer->current.kind == kind) {
    b64_lexer_next(lexer);
    return true;
  }
  // On a mismatch nothing is consumed, so a caller that loops has to advance by itself.
  const std::string message = b64_expected_message(kind, lexer->current);
  b64_emit_error_copy(lexer, lexer->current.span, message.c_str());
  return false;
}

}  // namespace korvex
