#include "assembler/asm_parser.h"

#include <cctype>
#include <cstring>
#include <string>

namespace korvex {

namespace {

bool word_is(string_view text, const char* word) {
  u64 n = std::strlen(word);
  if (text.length != n) return false;
  for (u64 i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text.data[i])) != word[i]) return false;
  }
  return true;
}

asm_token parser_peek(asm_parser* parser) {
  if (!parser->has_lookahead) {
    parser->lookahead = asm_lexer_next(parser->lexer);
    parser->has_lookahead = 1;
  }
  return parser->lookahead;
}

asm_token parser_take(asm_parser* parser) {
  asm_token t = parser_peek(parser);
  parser->has_lookahead = 0;
  parser->last_taken = t;
  return t;
}

u32 parser_line_of(const asm_parser* parser, const asm_token& token) {
  if (!parser || !parser->lexer || !parser->lexer->source) return 1;
  line_position p;
  line_map_get_position(&p, &parser->lexer->source->line_map, token.span.start);
  return p.line;
}

// The next token lies on `line` and is not the end of the text.
bool parser_next_on_line(asm_parser* parser, u32 line) {
  asm_token t = parser_peek(parser);
  return t.kind != ASM_TOKEN_EOF && parser_line_of(parser, t) == line;
}

// A fault at `at`. An invalid token's fault the lexer has reported at the
// same place: the statement fails without a second message.
comp_status parser_error(comp_status* status, asm_parser* parser, const asm_token& at, const char* message) {
  if (parser->sink && at.kind != ASM_TOKEN_INVALID) {
    diagnostic d{};
    d.severity = DIAG_ERROR;
    d.code = 1;
    d.span = at.span;
    d.message = sv(message);
    d.category = sv("assembler.parser");
    comp_status ignored;
    (void)diagnostic_emit(&ignored, parser->sink, &d);  // the failure returned below stands for it
  }
  return comp_status_fail(status, STATUS_REPORTED, message);
}

// The same, naming what the message concerns.
comp_status parser_error_named(comp_status* status, asm_parser* parser, const asm_token& at, const char* message,
                               string_view name) {
  if (parser->sink) {
    comp_status ignored;
    (void)diagnostic_emit_error(&ignored, parser->sink, 1, at.span, "assembler.parser", "%s '%.*s'", message,
                                static_cast<int>(name.length), name.data);  // the failure returned below stands for it
  }
  return comp_status_fail(status, STATUS_REPORTED, message);
}

// Drops the rest of a failed statement's line without a word about its
// tokens: the line has its message. The token after the line, read while
// the lexer was silent, is read again so that its own fault is told.
void skip_rest_of_line(asm_parser* parser, u32 line) {
  diagnostic_sink* sink = parser->lexer->sink;
  parser->lexer->sink = nullptr;
  bool read_silently = false;
  while (parser_next_on_line(parser, line)) {
    parser_take(parser);
    read_silently = true;
  }
  parser->lexer->sink = sink;
  if (read_silently && parser->has_lookahead) {
    parser->lexer->position = parser->lookahead.span.start;
    parser->has_lookahead = 0;
  }
}

// Size words that may prefix an operand: byte/word/dword/qword and their aliases.
u32 size_word_bits(const asm_token& t) {
  if (t.kind != ASM_TOKEN_IDENTIFIER && t.kind != ASM_TOKEN_DIRECTIVE) return 0;
  string_view w = t.text;
  if (w.length > 0 && w.data[0] == '.') w = string_view{w.data + 1, w.length - 1};
  if (word_is(w, "byte")) return 8;
  if (word_is(w, "word") || word_is(w, "short")) return 16;
  if (word_is(w, "dword") || word_is(w, "long")) return 32;
  if (word_is(w, "qword")) return 64;
  return 0;
}

u32 register_name_size(string_view name) {
  char lower[8] = {};
  u64 n = name.length < 7 ? name.length : 7;
  for (u64 i = 0; i < n; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name.data[i])));
  string_view l{lower, n};
  if (sv_starts_with(l, sv("ymm"))) return 256;
  if (sv_starts_with(l, sv("xmm"))) return 128;
  if (sv_starts_with(l, sv("mm"))) return 64;
  if (sv_starts_with(l, sv("st"))) return 80;
  char last = n ? lower[n - 1] : 0;
  if (last == 'h' || last == 'b') return 8;
  if (last == 'w') return 16;
  if (last == 'd') return 32;
  if (n == 2) {
    if (lower[1] == 'l') return 8;
    if (lower[1] == 'x' || lower[1] == 'i' || lower[1] == 'p') return 16;
  }
  if (n == 3 && lower[0] == 'e') return 32;
  if (n == 3 && lower[2] == 'l') return 8;  // spl, bpl, sil, dil
  return 64;
}

// A signed integer: optional sign, then an integer token on the same line
// as the sign.
comp_status parse_signed_integer(comp_status* status, asm_parser* parser, const asm_token& first, i64* value) {
  asm_token t = parser_peek(parser);
  bool negative = false;
  u32 line = parser_line_of(parser, first);
  if (t.kind == ASM_TOKEN_PLUS || t.kind == ASM_TOKEN_MINUS) {
    negative = t.kind == ASM_TOKEN_MINUS;
    parser_take(parser);
    t = parser_peek(parser);
  }
  if (t.kind == ASM_TOKEN_INVALID) return parser_error(status, parser, t, "expected integer literal");
  if (t.kind != ASM_TOKEN_INTEGER || parser_line_of(parser, t) != line)
    return parser_error(status, parser, first, "expected integer literal");
  parser_take(parser);
  u64 v = negative ? 0 - t.value : t.value;
  *value = static_cast<i64>(v);
  return comp_status_ok(status);
}

// The text of a construct as written from `from` to the end of `to`, for a
// message: runs of blanks and line ends are one space, and a long text is
// cut short.
std::string written_text(const asm_parser* parser, const asm_token& from, const asm_token& to) {
  constexpr u64 kShown = 60;  // characters a message quotes before "..."
  std::string out;
  if (!parser->lexer || !parser->lexer->source) return out;
  const string_view source = parser->lexer->source->text;
  bool blank = false;
  for (u32 at = from.span.start; at < to.span.end && at < source.length; ++at) {
    const char c = source.data[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    if (out.size() >= kShown) return out + "...";
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The rest of the line from `from` taken, as written, for a message about
// a construct that ends there.
std::string rest_of_line_text(asm_parser* parser, const asm_token& from, u32 line) {
  asm_token last = from;
  while (parser_next_on_line(parser, line)) last = parser_take(parser);
  return written_text(parser, from, last);
}

bool is_word_token(const asm_token& t) { return t.kind == ASM_TOKEN_IDENTIFIER || t.kind == ASM_TOKEN_DIRECTIVE; }

// Words of other assemblers' operands, each refused by name when it stands
// where this assembler would read a name: "fs:" (a segment override),
// "ptr [..]" with no size word, "offset x" and "[rel x]". `t` is the word,
// peeked and left so; what follows it on the line decides. Ok when `t` is
// none of them and is to be read as a name.
comp_status refuse_foreign_operand_word(comp_status* status, asm_parser* parser, const asm_token& t, u32 line,
                                        bool in_address) {
  if (!is_word_token(t) || parser_line_of(parser, t) != line) return comp_status_ok(status);
  // The token after the word, read by a silent copy of the lexer: the
  // parser's own reading is left as it was.
  asm_lexer ahead = *parser->lexer;
  ahead.sink = nullptr;
  ahead.position = t.span.end;
  const asm_token next = asm_lexer_next(&ahead);
  if (next.kind == ASM_TOKEN_EOF || parser_line_of(parser, next) != line) return comp_status_ok(status);
  for (const char* segment : {"cs", "ds", "es", "fs", "gs", "ss"}) {
    if (word_is(t.text, segment) && next.kind == ASM_TOKEN_COLON) {
      const std::string written = written_text(parser, t, next);
      return parser_error_named(status, parser, t,
                                "segment overrides are not supported: addresses are flat in 64-bit code",
                                string_view{written.data(), written.size()});
    }
  }
  if (!in_address && word_is(t.text, "ptr") && next.kind != ASM_TOKEN_COMMA)
    return parser_error_named(status, parser, t,
                              "ptr without a size word is not supported: write byte, word, dword or qword ptr",
                              t.text);
  if (!in_address && word_is(t.text, "offset") && is_word_token(next)) {
    const std::string written = written_text(parser, t, next);
    return parser_error_named(status, parser, t, "offset is not supported: a name alone stands for its address",
                              string_view{written.data(), written.size()});
  }
  if (in_address && word_is(t.text, "rel") && is_word_token(next)) {
    const std::string written = written_text(parser, t, next);
    return parser_error_named(status, parser, t,
                              "rel is not supported: an address by name is relative to rip already, write [name]",
                              string_view{written.data(), written.size()});
  }
  return comp_status_ok(status);
}

// A register term of an address: the base, or the index with its scale
// ("rbx*4", or "4*rbx" with the scale written first and given here as
// `scale_first`; an unscaled second register is the index).
comp_status add_register_term(comp_status* status, asm_parser* parser, asm_operand* op, const asm_token& t,
                              const asm_token* scale_first = nullptr) {
  if (t.register_id == ASM_REG_RIP && scale_first)
    return parser_error(status, parser, t, "rip cannot be used as an index register");
  if (t.register_id == ASM_REG_RIP) {
    if (op->base != 0 || op->index != 0)
      return parser_error(status, parser, t, "rip-relative addressing cannot be combined with other base/index registers");
    op->base = ASM_REG_RIP;
    op->rip_relative = 1;
    return comp_status_ok(status);
  }
  if (op->rip_relative)
    return parser_error(status, parser, t, "rip-relative addressing cannot be combined with other base/index registers");
  // Addresses are 64-bit: "[eax]" would otherwise silently address with rax.
  if (t.register_id >= ASM_REG_RAX && t.register_id <= ASM_REG_R15 && register_name_size(t.text) != 64)
    return parser_error(status, parser, t, "memory operand registers must be 64-bit");
  if (scale_first || parser_peek(parser).kind == ASM_TOKEN_STAR) {
    asm_token star = scale_first ? *scale_first : parser_take(parser);
    i64 scale = 0;
    if (scale_first) scale = static_cast<i64>(scale_first->value);
    else KX_TRY(parse_signed_integer(status, parser, star, &scale));
    if (scale != 1 && scale != 2 && scale != 4 && scale != 8)
      return parser_error(status, parser, star, "memory index scale must be 1, 2, 4, or 8");
    if (op->index != 0) return parser_error(status, parser, t, "memory operand already has an index register");
    op->index = t.register_id;
    op->scale = static_cast<u8>(scale);
  } else if (op->base == 0) {
    op->base = t.register_id;
  } else if (op->index == 0) {
    op->index = t.register_id;
    op->scale = 1;
  } else {
    return parser_error(status, parser, t, "memory operand has too many registers");
  }
  return comp_status_ok(status);
}

// address = "[" term { ("+" | "-") term } "]"
// term    = [ "-" ] ( integer | register [ "*" scale ] | symbol )
// Only a number may be negative. Every term but the first follows an
// operator, and every operator a term: "[rax+]", "[+rax]" and "[rax rbx]"
// are refused, never read as "[rax]" or "[rax + rbx]". The operand ends
// on its own line: a "[" whose "]" is missing there is refused, never
// closed by a later line. `close`, when given, receives the "]".
comp_status parse_memory(comp_status* status, asm_parser* parser, asm_operand* op, asm_token* close = nullptr) {
  asm_token open = parser_take(parser);  // "["
  const u32 line = parser_line_of(parser, open);
  op->kind = ASM_OPERAND_MEMORY;
  op->scale = 1;
  // The sum of the integer terms as written; the machine holds it in 32
  // signed bits, and a sum beyond them (or beyond 64 bits on the way) is
  // refused at the "]", never cut.
  i64 displacement = 0;
  bool displacement_too_wide = false;
  bool any_term = false;
  bool expect_term = true;
  asm_token op_token{};  // the operator before the term expected, when there is one
  bool has_operator = false, subtract = false, negated = false;
  for (;;) {
    asm_token t = parser_peek(parser);
    if (t.kind == ASM_TOKEN_EOF || parser_line_of(parser, t) != line) {
      const std::string written = written_text(parser, open, parser->last_taken);
      return parser_error_named(status, parser, open, "missing ']' at the end of the memory operand",
                                string_view{written.data(), written.size()});
    }
    if (!expect_term) {
      switch (t.kind) {
        case ASM_TOKEN_PLUS:
        case ASM_TOKEN_MINUS:
          op_token = parser_take(parser);
          has_operator = true;
          subtract = t.kind == ASM_TOKEN_MINUS;
          negated = false;
          expect_term = true;
          continue;
        case ASM_TOKEN_RBRACKET: {
          parser_take(parser);
          if (displacement_too_wide || displacement != static_cast<i32>(displacement)) {
            const std::string written = written_text(parser, open, t);
            return parser_error_named(status, parser, open, "memory displacement does not fit 32 signed bits",
                                      string_view{written.data(), written.size()});
          }
          op->displacement = displacement;
          if (close) *close = t;
          return comp_status_ok(status);
        }
        case ASM_TOKEN_INTEGER:
        case ASM_TOKEN_REGISTER:
        case ASM_TOKEN_IDENTIFIER:
        case ASM_TOKEN_DIRECTIVE:
          parser_take(parser);  // the statement ends on this token's line
          return parser_error_named(status, parser, t, "missing '+' or '-' before memory operand term", t.text);
        default:
          parser_take(parser);
          return parser_error(status, parser, t, "invalid token inside memory operand");
      }
    }
    const bool negative = subtract != negated;
    switch (t.kind) {
      case ASM_TOKEN_MINUS:
        if (negated) break;  // one sign to a term: refused below
        parser_take(parser);
        negated = true;
        continue;
      case ASM_TOKEN_INTEGER: {
        parser_take(parser);
        // "8*rbx": the scale written before its index register, as
        // disassemblers print it.
        if (parser_next_on_line(parser, line) && parser_peek(parser).kind == ASM_TOKEN_STAR) {
          const asm_token star = parser_take(parser);
          const asm_token index = parser_peek(parser);
          if (index.kind != ASM_TOKEN_REGISTER || parser_line_of(parser, index) != line)
            return parser_error_named(status, parser, star, "expected an index register after the scale", star.text);
          parser_take(parser);
          if (negative)
            return parser_error(status, parser, index, "negative register terms are not supported in memory operands");
          KX_TRY(add_register_term(status, parser, op, index, &t));
          any_term = true;
          expect_term = false;
          continue;
        }
        const i64 term = static_cast<i64>(t.value);
        displacement_too_wide |= t.value > static_cast<u64>(INT64_MAX) ||
                                 (negative ? __builtin_sub_overflow(displacement, term, &displacement)
                                           : __builtin_add_overflow(displacement, term, &displacement));
        any_term = true;
        expect_term = false;
        continue;
      }
      case ASM_TOKEN_REGISTER:
        parser_take(parser);
        if (negative)
          return parser_error(status, parser, t, "negative register terms are not supported in memory operands");
        KX_TRY(add_register_term(status, parser, op, t));
        any_term = true;
        expect_term = false;
        continue;
      case ASM_TOKEN_IDENTIFIER:
      case ASM_TOKEN_DIRECTIVE:
        KX_TRY(refuse_foreign_operand_word(status, parser, t, line, true));
        parser_take(parser);
        if (negative)
          return parser_error(status, parser, t, "negative symbol terms are not supported in memory operands");
        if (op->symbol.length != 0)
          return parser_error(status, parser, t, "memory operand already has a symbolic displacement");
        op->symbol = t.text;
        any_term = true;
        expect_term = false;
        continue;
      case ASM_TOKEN_INVALID:
        parser_take(parser);
        return parser_error(status, parser, t, "invalid token inside memory operand");  // the lexer has said why
      default: break;
    }
    // No term where one must stand; the statement ends on this token's line.
    const asm_token sign = parser->last_taken;
    parser_take(parser);
    if (t.kind == ASM_TOKEN_RBRACKET && !any_term && !negated)
      return parser_error(status, parser, t, "memory operand has no base, index or displacement");
    if (has_operator)
      return parser_error_named(status, parser, op_token, "expected register, number or symbol in memory operand after",
                                op_token.text);
    if (negated)
      return parser_error_named(status, parser, sign, "expected register, number or symbol in memory operand after",
                                sign.text);
    return parser_error_named(status, parser, t, "expected register, number or symbol in memory operand, got", t.text);
  }
}

// "xmmword ptr [...]", the word taken and "ptr" or "[" next on the line:
// there is no size word for 128 bits, since an xmm instruction takes its
// memory operand's size from its register. The operand is refused showing
// what to write instead.
comp_status refuse_xmmword(comp_status* status, asm_parser* parser, const asm_token& word, u32 line) {
  constexpr const char* kMessage = "xmmword ptr is not accepted: the xmm register gives the memory operand its size, write";
  asm_token p = parser_peek(parser);
  if (p.kind != ASM_TOKEN_LBRACKET) parser_take(parser);  // "ptr"
  asm_token open = parser_peek(parser);
  if (open.kind != ASM_TOKEN_LBRACKET || parser_line_of(parser, open) != line)
    return parser_error_named(status, parser, word, kMessage, sv("[...]"));
  asm_operand memory{};
  asm_token close{};
  KX_TRY(parse_memory(status, parser, &memory, &close));
  const std::string written = written_text(parser, open, close);
  return parser_error_named(status, parser, word, kMessage, string_view{written.data(), written.size()});
}

// One operand: [size word ["ptr"]] then a register, an immediate, an
// address or a name.
comp_status parse_single_operand(comp_status* status, asm_parser* parser, asm_operand* op) {
  *op = asm_operand{};
  asm_token first = parser_peek(parser);
  u32 line = parser_line_of(parser, first);
  if (first.kind == ASM_TOKEN_IDENTIFIER && word_is(first.text, "xmmword")) {
    // A size word only before "ptr" or "[": alone it is a symbol's name.
    parser_take(parser);
    asm_token p = parser_peek(parser);
    if (parser_line_of(parser, p) == line &&
        (p.kind == ASM_TOKEN_LBRACKET ||
         ((p.kind == ASM_TOKEN_IDENTIFIER || p.kind == ASM_TOKEN_DIRECTIVE) && word_is(p.text, "ptr"))))
      return refuse_xmmword(status, parser, first, line);
    op->kind = ASM_OPERAND_SYMBOL;
    op->name = first.text;
    return comp_status_ok(status);
  }
  u32 size = size_word_bits(first);
  if (size != 0) {
    parser_take(parser);
    asm_token p = parser_peek(parser);
    if ((p.kind == ASM_TOKEN_IDENTIFIER || p.kind == ASM_TOKEN_DIRECTIVE) && word_is(p.text, "ptr") &&
        parser_line_of(parser, p) == line)
      parser_take(parser);
    // The operand itself must follow on the same line, not be taken from the next statement.
    if (!parser_next_on_line(parser, line)) return parser_error(status, parser, first, "expected assembly operand");
  }
  asm_token t = parser_peek(parser);
  op->size = size;
  switch (t.kind) {
    case ASM_TOKEN_LBRACKET:
      return parse_memory(status, parser, op);
    case ASM_TOKEN_REGISTER:
      // A register has its own size: "byte ptr rcx" would otherwise be
      // taken as cl, and "dword ptr rax" as eax.
      parser_take(parser);
      if (size != 0)
        return parser_error_named(status, parser, first, "a size word sizes a memory operand only, not the register",
                                  t.text);
      op->kind = ASM_OPERAND_REGISTER;
      op->register_id = t.register_id;
      op->high_byte = t.high_byte;
      if (size == 0) op->size = register_name_size(t.text);
      return comp_status_ok(status);
    case ASM_TOKEN_INTEGER:
    case ASM_TOKEN_PLUS:
    case ASM_TOKEN_MINUS:
      op->kind = ASM_OPERAND_IMMEDIATE;
      return parse_signed_integer(status, parser, t, &op->value);
    case ASM_TOKEN_IDENTIFIER:
    case ASM_TOKEN_DIRECTIVE:
      KX_TRY(refuse_foreign_operand_word(status, parser, t, line, false));
      parser_take(parser);
      op->kind = ASM_OPERAND_SYMBOL;
      op->name = t.text;
      return comp_status_ok(status);
    case ASM_TOKEN_REAL:
      return parser_error_named(status, parser, t,
                                "floating-point numbers are not supported: write the value's bits as an integer",
                                t.text);
    case ASM_TOKEN_STRING:
      // 'A' is a number in other assemblers; here it is refused, saying
      // which number to write.
      if (t.text.length && t.text.data[0] == '\'') {
        parser_take(parser);
        std::string message = "a character constant is not taken: write the character's code as a number";
        if (t.name.length == 1)
          message += ", " + std::to_string(static_cast<unsigned char>(t.name.data[0])) + " for";
        return parser_error_named(status, parser, t, message.c_str(), t.name);
      }
      return parser_error(status, parser, t, "expected assembly operand");
    default:
      return parser_error(status, parser, t, "expected assembly operand");
  }
}

// An operand followed by an arithmetic operator on its line is an
// expression, which no operand is ("mov eax, 1+2" would otherwise read as
// two operands without a comma): refused naming the expression as written,
// up to the next comma or the end of the line.
comp_status parse_operand(comp_status* status, asm_parser* parser, asm_operand* op) {
  const asm_token first = parser_peek(parser);
  const u32 line = parser_line_of(parser, first);
  KX_TRY(parse_single_operand(status, parser, op));
  const asm_token& end = parser->last_taken;
  op->span = text_span{first.span.file_id, first.span.start, end.span.end};
  op->written = string_view{first.text.data, static_cast<u64>(end.span.end - first.span.start)};
  if (!parser_next_on_line(parser, line)) return comp_status_ok(status);
  const u32 next = parser_peek(parser).kind;
  if (next != ASM_TOKEN_PLUS && next != ASM_TOKEN_MINUS && next != ASM_TOKEN_STAR) return comp_status_ok(status);
  asm_token last = parser->last_taken;
  while (parser_next_on_line(parser, line) && parser_peek(parser).kind != ASM_TOKEN_COMMA) last = parser_take(parser);
  const std::string written = written_text(parser, first, last);
  return parser_error_named(status, parser, first,
                            op->kind == ASM_OPERAND_IMMEDIATE ? "an immediate is one number, not an expression"
                                                              : "an operand is one register, name or address, not an expression",
                            string_view{written.data(), written.size()});
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape that GNU as and llvm-mc read otherwise than this assembler
// does, which gives the character after the backslash itself: one of
// digits (octal there: "\101" is "A") or a letter outside n, r, t and x
// ("\b" and "\f" are control characters there, others refused). A
// warning names it as written; the bytes stay as read here.
void warn_foreign_escape(asm_parser* parser, const asm_token& string, u64 at) {
  const string_view text = string.name;
  const char e = text.data[at + 1];
  const bool digit = e >= '0' && e <= '9';
  if (digit ? e == '0' && !(at + 2 < text.length && text.data[at + 2] >= '0' && text.data[at + 2] <= '7')
            : !std::isalpha(static_cast<unsigned char>(e)) || e == 'n' || e == 'r' || e == 't' || e == 'x')
    return;
  u64 end = at + 2;
  while (digit && end < text.length && end < at + 4 && text.data[end] >= '0' && text.data[end] <= '7') ++end;
  if (!parser->sink) return;
  const u32 start = string.span.start + 1 + static_cast<u32>(at);
  comp_status ignored;  // a warning lost for want of memory fails nothing
  (void)diagnostic_emit_warning(
      &ignored, parser->sink, 1, text_span{string.span.file_id, start, start + static_cast<u32>(end - at)},
      "assembler.parser", "%s '%.*s'",
      digit ? "a backslash before a digit gives that digit here (\\0 alone is byte 0); GNU as and llvm-mc read "
              "octal digits"
            : "a backslash before a letter other than n, r, t and x gives that letter here; GNU as and llvm-mc read "
              "it otherwise or refuse it",
      static_cast<int>(end - at), text.data + at);
}

// One size-8 immediate per byte of a string argument, escapes processed.
comp_status append_string_bytes(comp_status* status, asm_parser* parser, asm_statement* st, const asm_token& string) {
  const string_view text = string.name;
  for (u64 i = 0; i < text.length; ++i) {
    u8 byte = static_cast<u8>(text.data[i]);
    if (text.data[i] == '\\' && i + 1 < text.length) {
      warn_foreign_escape(parser, string, i);
      char e = text.data[++i];
      switch (e) {
        case '0': byte = 0; break;
        case 'n': byte = 10; break;
        case 'r': byte = 13; break;
        case 't': byte = 9; break;
        case 'x': {
          int v = 0;
          for (int k = 0; k < 2 && i + 1 < text.length && hex_digit_value(text.data[i + 1]) >= 0; ++k)
            v = v * 16 + hex_digit_value(text.data[++i]);
          byte = static_cast<u8>(v);
          break;
        }
        default: byte = static_cast<u8>(e); break;  // '"', '\\' and any other character stand for themselves
      }
    }
    asm_operand op{};
    op.kind = ASM_OPERAND_IMMEDIATE;
    op.size = 8;
    op.value = byte;
    KX_TRY(vector_push(status, &st->directive_args, &op));
  }
  return comp_status_ok(status);
}

comp_status parse_directive_args(comp_status* status, asm_parser* parser, asm_statement* st, u32 line) {
  while (parser_next_on_line(parser, line)) {
    asm_token t = parser_peek(parser);
    if (t.kind == ASM_TOKEN_STRING && st->directive_kind == ASM_DIRECTIVE_BYTE) {
      parser_take(parser);
      KX_TRY(append_string_bytes(status, parser, st, t));
    } else if (t.kind == ASM_TOKEN_STRING &&
               (st->directive_kind == ASM_DIRECTIVE_SECTION || st->directive_kind == ASM_DIRECTIVE_GLOBAL ||
                st->directive_kind == ASM_DIRECTIVE_EXTERN)) {
      parser_take(parser);
      asm_operand op{};
      op.kind = ASM_OPERAND_SYMBOL;
      op.name = t.name;
      op.written = t.text;  // with its quotes, which section flags need
      op.span = t.span;
      KX_TRY(vector_push(status, &st->directive_args, &op));
    } else {
      asm_operand op;
      KX_TRY(parse_operand(status, parser, &op));
      KX_TRY(vector_push(status, &st->directive_args, &op));
    }
    asm_token c = parser_peek(parser);
    if (c.kind != ASM_TOKEN_COMMA || parser_line_of(parser, c) != line) break;
    parser_take(parser);
  }
  return comp_status_ok(status);
}

// Directives of other assemblers that a program written for this one may
// still hold (gcc -S writes several in every file), each refused saying
// what this assembler writes instead, or that it has no such thing. A row
// whose word ends in "_" stands for every directive that begins so.
struct foreign_directive {
  const char* word;
  const char* message;
};
constexpr const char* kEightBytes = "unknown assembler directive (8-byte data is written with dq or .qword)";
constexpr const char* kFourBytes = "unknown assembler directive (4-byte data is written with dd, .dword or .long)";
constexpr const char* kTwoBytes = "unknown assembler directive (2-byte data is written with dw or .word)";
constexpr const char* kZeros =
    "unknown assembler directive (there is no fill directive: zero bytes are written with db 0, 0, ...)";
constexpr const char* kZeroText = "unknown assembler directive (zero-terminated text is written with db \"text\", 0)";
constexpr const char* kCommon =
    "unknown assembler directive (common symbols are not supported: reserve the space under a label in section .bss "
    "with db 0, 0, ...)";
constexpr const char* kFloats =
    "unknown assembler directive (floating-point data is written as its bits with dq for a double or dd for a float)";
constexpr const char* kInformation =
    "unknown assembler directive (symbol and file information is not supported and not needed: leave the line out)";
constexpr const char* kUnwind =
    "unknown assembler directive (unwind information is not supported: leave the line out)";
constexpr const char* kConstants =
    "unknown assembler directive (named constants are not supported: write the number itself)";
constexpr const char* kBinding =
    "unknown assembler directive (a symbol is local, or made visible with global or extern: no other binding is "
    "supported)";
constexpr const char* kMacros =
    "unknown assembler directive (repetition and macros are not supported: write each line out)";
constexpr foreign_directive kForeignDirectives[] = {
    {".quad", kEightBytes},
    {".8byte", kEightBytes},
    {".int", kFourBytes},
    {".4byte", kFourBytes},
    {".2byte", kTwoBytes},
    {".hword", kTwoBytes},
    {".value", kTwoBytes},
    {".octa", "unknown assembler directive (16-byte data is written as two dq values, the low half first)"},
    {".double", kFloats},
    {".float", kFloats},
    {".zero", kZeros},
    {".space", kZeros},
    {".skip", kZeros},
    {".fill", "unknown assembler directive (there is no fill directive: bytes are written with db)"},
    {".ascii", "unknown assembler directive (text is written with db \"text\")"},
    {".asciz", kZeroText},
    {".string", kZeroText},
    {".balign", "unknown assembler directive (alignment to a byte boundary is written with .align)"},
    {".p2align", "unknown assembler directive (alignment is written with .align and a byte count: .p2align 4 is .align 16)"},
    {".bss", "unknown assembler directive (the uninitialized data section is chosen with section .bss)"},
    {".rodata", "unknown assembler directive (read-only data is placed in section .rdata)"},
    {".comm", kCommon},
    {".lcomm", kCommon},
    {".type", kInformation},
    {".size", kInformation},
    {".file", kInformation},
    {".ident", kInformation},
    {".def", kInformation},
    {".scl", kInformation},
    {".endef", kInformation},
    {".cfi_", kUnwind},
    {".seh_", kUnwind},
    {".equ", kConstants},
    {".set", kConstants},
    {"equ", kConstants},
    {".rept", kMacros},
    {".endr", kMacros},
    {".macro", kMacros},
    {".endm", kMacros},
    {".include", "unknown assembler directive (files are not included: give each assembly file to korvex as an input)"},
    {".weak", kBinding},
    {".local", kBinding},
    {".hidden", kBinding},
    {".org", "unknown assembler directive (a set origin is not supported: code and data follow one another)"},
    {".incbin", "unknown assembler directive (files are not included: write the bytes with db)"},
    {".loc", kInformation},
    {".code64", "unknown assembler directive (not needed: this assembler makes 64-bit code only)"},
    {".att_syntax", "AT&T syntax is not supported: this assembler reads Intel syntax only"},
};

// The row of a foreign directive word, or null.
const foreign_directive* find_foreign_directive(string_view word) {
  for (const foreign_directive& row : kForeignDirectives) {
    const u64 length = std::strlen(row.word);
    if (row.word[length - 1] == '_' ? word.length > length && word_is(string_view{word.data, length}, row.word)
                                    : word_is(word, row.word))
      return &row;
  }
  return nullptr;
}

// Refuses a foreign directive at `word` with its row's message.
comp_status refuse_foreign_directive(comp_status* status, asm_parser* parser, const asm_token& word,
                                     const foreign_directive& row) {
  if (parser->sink) {
    comp_status ignored;
    (void)diagnostic_emit_error(&ignored, parser->sink, 1, word.span, "assembler.parser", "%s '%.*s'", row.message,
                                static_cast<int>(word.text.length), word.text.data);  // the failure below stands for it
  }
  return comp_status_fail(status, STATUS_REPORTED, "unknown assembler directive");
}

// A dotted word that is no directive of this assembler. `.intel_syntax`,
// with `noprefix` or nothing after it, names the syntax this assembler
// reads and is taken; any other is refused, saying what to write instead
// when that is known.
comp_status parse_foreign_directive(comp_status* status, asm_parser* parser, const asm_token& first, u32 line) {
  if (word_is(first.text, ".intel_syntax")) {
    if (!parser_next_on_line(parser, line)) return comp_status_ok(status);
    asm_token mode = parser_take(parser);
    if ((mode.kind == ASM_TOKEN_IDENTIFIER && word_is(mode.text, "noprefix")) && !parser_next_on_line(parser, line))
      return comp_status_ok(status);
    return parser_error_named(status, parser, mode,
                              "this assembler reads Intel syntax with registers written bare: .intel_syntax takes "
                              "only noprefix",
                              mode.text);
  }
  if (const foreign_directive* row = find_foreign_directive(first.text))
    return refuse_foreign_directive(status, parser, first, *row);
  return parser_error_named(status, parser, first, "unknown assembler directive", first.text);
}

comp_status parse_tail(comp_status* status, asm_parser* parser, asm_statement* st, const asm_token& first, u32 line) {
  if (first.kind == ASM_TOKEN_DIRECTIVE) {
    st->directive_kind = asm_directive_kind_of(first.text);
    if (st->directive_kind == ASM_DIRECTIVE_NONE) return parser_error(status, parser, first, "unknown assembler directive");
    return parse_directive_args(status, parser, st, line);
  }
  // "1:" is a numbered label of other assemblers, which "jmp 1b" names.
  if (first.kind == ASM_TOKEN_INTEGER && parser_next_on_line(parser, line) &&
      parser_peek(parser).kind == ASM_TOKEN_COLON)
    return parser_error_named(status, parser, first, "numeric labels are not supported: give the label a name",
                              first.text);
  if (first.kind != ASM_TOKEN_IDENTIFIER)
    return parser_error(status, parser, first, "expected label, directive, or instruction mnemonic");
  // A word with a leading dot in a mnemonic's place is a directive this
  // assembler does not have (.asciz, .quad), save the syntax switches.
  if (first.text.length > 1 && first.text.data[0] == '.') return parse_foreign_directive(status, parser, first, line);
  // A prefix is no instruction of its own, and what follows it would be
  // read as operands without their commas.
  for (const char* prefix : {"lock", "rep", "repe", "repz", "repne", "repnz"})
    if (word_is(first.text, prefix))
      return parser_error_named(status, parser, first, "instruction prefixes are not supported", first.text);
  // "N equ 5" defines a constant in other assemblers: refused at "equ".
  if (parser_next_on_line(parser, line)) {
    const asm_token second = parser_peek(parser);
    if (second.kind == ASM_TOKEN_IDENTIFIER && word_is(second.text, "equ"))
      return refuse_foreign_directive(status, parser, second, *find_foreign_directive(second.text));
    // "N = 5" the same, refused at "=".
    if (second.kind == ASM_TOKEN_EQUALS) {
      const std::string written = rest_of_line_text(parser, first, line);
      return parser_error_named(status, parser, second, "named constants are not supported: write the number itself",
                                string_view{written.data(), written.size()});
    }
  }
  st->mnemonic = first.text;
  while (parser_next_on_line(parser, line)) {
    asm_operand op;
    KX_TRY(parse_operand(status, parser, &op));
    KX_TRY(vector_push(status, &st->operands, &op));
    if (!parser_next_on_line(parser, line)) break;
    asm_token c = parser_peek(parser);
    // Operands are separated by commas: "mov eax 1" lacks one, and is not
    // taken as "mov eax" followed by a statement "1".
    if (c.kind == ASM_TOKEN_INVALID) return parser_error(status, parser, c, "missing ',' before operand");
    if (c.kind != ASM_TOKEN_COMMA) return parser_error_named(status, parser, c, "missing ',' before operand", c.text);
    parser_take(parser);
    // "mov eax, 1," is no instruction with an operand left out silently.
    if (!parser_next_on_line(parser, line))
      return parser_error_named(status, parser, c, "expected assembly operand after", c.text);
  }
  return comp_status_ok(status);
}

void statement_dispose(asm_statement* st) {
  vector_dispose(&st->operands);
  vector_dispose(&st->directive_args);
}

}  // namespace

u32 asm_directive_kind_of(string_view word) {
  if (word.length > 0 && word.data[0] == '.') word = string_view{word.data + 1, word.length - 1};
  struct entry {
    const char* word;
    u32 kind;
  };
  static constexpr entry table[] = {
      {"text", 1},  {"data", 2},  {"section", 3}, {"global", 4}, {"globl", 4}, {"extern", 5},
      {"align", 6}, {"byte", 7},  {"db", 7},      {"word", 8},   {"dw", 8},    {"short", 8},
      {"dword", 9}, {"dd", 9},    {"long", 9},    {"qword", 10}, {"dq", 10},
  };
  for (const entry& e : table) {
    if (word_is(word, e.word)) return e.kind;
  }
  return ASM_DIRECTIVE_NONE;
}

comp_status asm_program_init(comp_status* status, asm_program* program, arena* a) {
  if (!program) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "asm_program_init");
  *program = asm_program{};
  program->arena = a;
  return vector_init(status, &program->statements, a, sizeof(asm_statement), 16);
}

void asm_program_dispose(asm_program* program) {
  if (!program) return;
  for (u64 i = 0; i < program->statements.count; ++i) statement_dispose(vector_get<asm_statement>(&program->statements, i));
  vector_dispose(&program->statements);
  program->arena = nullptr;
}

comp_status asm_parser_init(comp_status* status, asm_parser* parser, asm_lexer* lexer, diagnostic_sink* sink,
                            arena* a) {
  if (!parser || !lexer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "asm_parser_init");
  *parser = asm_parser{};
  parser->lexer = lexer;
  parser->sink = sink;
  parser->arena = a;
  return comp_status_ok(status);
}

void asm_parser_dispose(asm_parser* parser) {
  if (!parser) return;
  parser->lexer = nullptr;
  parser->sink = nullptr;
  parser->arena = nullptr;
  parser->has_lookahead = 0;
}

comp_status asm_parser_parse(comp_status* status, asm_parser* parser, asm_program* program) {
  if (!parser || !program) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "asm_parser_parse");
  KX_TRY(asm_program_init(status, program, parser->arena));
  bool any_statement_failed = false;
  for (;;) {
    asm_token first = parser_peek(parser);
    // Past the error limit the rest of the source is not read.
    if (diagnostic_limit_reached(parser->sink)) {
      asm_program_dispose(program);
      return comp_status_fail(status, STATUS_REPORTED, "asm_parser_parse");
    }
    if (first.kind == ASM_TOKEN_EOF || (first.kind == ASM_TOKEN_INVALID && first.span.file_id == 0)) {
      // An all-zero token means the lexer has no source: nothing more to read.
      // Without a sink the dropped statements still fail the parse.
      if (diagnostic_has_errors(parser->sink) || any_statement_failed) {
        asm_program_dispose(program);
        return comp_status_fail(status, STATUS_REPORTED, "asm_parser_parse");
      }
      return comp_status_ok(status);
    }
    u32 line = parser_line_of(parser, first);
    asm_statement st{};
    st.span = first.span;
    // Storage comes with the first operand (room for 4): a statement uses at
    // most one of the two lists, and a label alone neither.
    comp_status s = vector_init(status, &st.operands, parser->arena, sizeof(asm_operand), 0);
    if (comp_status_is_ok(&s)) s = vector_init(status, &st.directive_args, parser->arena, sizeof(asm_operand), 0);
    parser_take(parser);
    if (comp_status_is_ok(&s)) {
      asm_token next = parser_peek(parser);
      if (first.kind == ASM_TOKEN_IDENTIFIER && next.kind == ASM_TOKEN_COLON && parser_line_of(parser, next) == line) {
        st.has_label = 1;
        st.label = first.text;
        parser_take(parser);
        if (parser_next_on_line(parser, line)) s = parse_tail(status, parser, &st, parser_take(parser), line);
      } else {
        s = parse_tail(status, parser, &st, first, line);
      }
    }
    if (!comp_status_is_ok(&s)) {
      statement_dispose(&st);
      // Memory that runs out ends the parse as what it is; an error in the
      // statement only drops the statement.
      if (s.code == STATUS_NO_MEMORY) {
        asm_program_dispose(program);
        return s;
      }
      any_statement_failed = true;
      skip_rest_of_line(parser, line);
      continue;
    }
    s = vector_push(status, &program->statements, &st);
    if (!comp_status_is_ok(&s)) {
      statement_dispose(&st);
      asm_program_dispose(program);
      return s;
    }
  }
}

}  // namespace korvex
