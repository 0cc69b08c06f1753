// B64 lexer: turns the text of one B64 source into tokens on demand, one
// current token and at most one token of look-ahead. Comments and whitespace
// never reach the parser; malformed bytes and literals are reported to the
// diagnostic sink and scanning goes on.
#pragma once

#include <string>

#include "support/arena.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"
#include "support/string_view.h"
#include "support/text.h"
#include "support/types.h"

namespace korvex {

enum b64_token_kind : u32 {
  B64_TOK_INVALID = 0,
  B64_TOK_EOF = 1,
  B64_TOK_IDENTIFIER = 2,
  B64_TOK_INT_LITERAL = 3,
  B64_TOK_STRING_LITERAL = 4,
  B64_TOK_CHAR_LITERAL = 5,
  B64_TOK_FN = 6,
  B64_TOK_EXTERN = 7,
  B64_TOK_LET = 8,
  B64_TOK_VAR = 9,
  B64_TOK_CONST = 10,
  B64_TOK_STRUCT = 11,
  B64_TOK_I64 = 12,
  B64_TOK_BOOL = 13,
  B64_TOK_IF = 14,
  B64_TOK_ELSE = 15,
  B64_TOK_WHILE = 16,
  B64_TOK_FOR = 17,
  B64_TOK_BREAK = 18,
  B64_TOK_CONTINUE = 19,
  B64_TOK_RETURN = 20,
  B64_TOK_TRUE = 21,
  B64_TOK_FALSE = 22,
  B64_TOK_CAST = 23,
  B64_TOK_SIZEOF = 24,
  B64_TOK_PLUS = 25,
  B64_TOK_MINUS = 26,
  B64_TOK_STAR = 27,
  B64_TOK_SLASH = 28,
  B64_TOK_PERCENT = 29,
  B64_TOK_AMPERSAND = 30,
  B64_TOK_PIPE = 31,
  B64_TOK_CARET = 32,
  B64_TOK_TILDE = 33,
  B64_TOK_LT = 34,
  B64_TOK_GT = 35,
  B64_TOK_EQ = 36,
  B64_TOK_BANG = 37,
  B64_TOK_DOT = 38,
  B64_TOK_COMMA = 39,
  B64_TOK_SEMICOLON = 40,
  B64_TOK_COLON = 41,
  B64_TOK_LPAREN = 42,
  B64_TOK_RPAREN = 43,
  B64_TOK_LBRACE = 44,
  B64_TOK_RBRACE = 45,
  B64_TOK_LBRACKET = 46,
  B64_TOK_RBRACKET = 47,
  B64_TOK_EQ_EQ = 48,
  B64_TOK_BANG_EQ = 49,
  B64_TOK_LT_EQ = 50,
  B64_TOK_GT_EQ = 51,
  B64_TOK_AMP_AMP = 52,
  B64_TOK_PIPE_PIPE = 53,
  B64_TOK_PLUS_EQ = 54,
  B64_TOK_MINUS_EQ = 55,
  B64_TOK_STAR_EQ = 56,
  B64_TOK_SLASH_EQ = 57,
  B64_TOK_PERCENT_EQ = 58,
  B64_TOK_LT_LT = 59,
  B64_TOK_GT_GT = 60,
  B64_TOK_LT_LT_EQ = 61,
  B64_TOK_GT_GT_EQ = 62,
  B64_TOK_TYPEDEF = 63,
  B64_TOK_VOID = 64,
  B64_TOK_ARROW = 65,
  B64_TOK_COMMENT_LINE = 66,  // named, never produced: comments are skipped
  B64_TOK_COMMENT_BLOCK = 67,
};

struct b64_token {
  b64_token_kind kind;
  text_span span;
  string_view text;     // the token's bytes as written (quotes and escapes included)
  i64 value;            // INT_LITERAL number, CHAR_LITERAL byte 0..255, else 0
  string_view decoded;  // STRING_LITERAL contents with escapes applied, else empty
};

struct b64_lexer {
  const source_file* source;  // may be null
  diagnostic_sink* sink;      // may be null: nothing is reported
  string_view text;
  u64 position;    // next unread byte
  u64 line;        // 1-based
  u64 line_start;  // offset of the current line's first byte
  b64_token current;
  text_span previous;  // the token before `current`: a missing ';' is told where it ends
  u8 has_peek;
  b64_token peeked;
  // A string literal or a block comment without its end took the rest of
  // the text (and was reported): the parser's faults at the end of the
  // text are that one fault.
  u8 ran_to_end;
  // Decoded string-literal bytes. Each literal is decoded into a growable
  // buffer and then copied here, so any length works; the parser copies the
  // bytes it keeps into the IR module's arena.
  arena strings;
};

void b64_lexer_init(b64_lexer* lexer, const source_file* source, diagnostic_sink* sink);
// Releases the decoded-string storage; tokens scanned before it lose their
// decoded text.
void b64_lexer_dispose(b64_lexer* lexer);
void b64_lexer_next(b64_lexer* lexer);
b64_token b64_lexer_current(b64_token* out, const b64_lexer* lexer);
b64_token b64_lexer_peek(b64_token* out, b64_lexer* lexer);
bool b64_lexer_expect(b64_lexer* lexer, b64_token_kind kind);

// "FN", "IDENTIFIER", ...; "UNKNOWN" outside 0..67.
const char* b64_token_kind_name(u32 kind);
// A kind as a message spells it: "'}'", "'fn'", "a name", "end of file".
const char* b64_token_kind_spelling(u32 kind);
// A token as a message spells it: its text quoted, or "end of file".
std::string b64_token_spelling(const b64_token& token);
// "expected ':', got '='".
std::string b64_expected_message(b64_token_kind kind, const b64_token& found);

}  // namespace korvex
