// C tokenizer: one token at a time over the preprocessed text, keywords as
// identifiers, decoded string literals in the module arena.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_text.h"

namespace korvex {

static inline bool has_bits(u8 c, u8 bits) { return (c_char_table[c] & bits) != 0; }

bool c_is_space(u8 c) { return has_bits(c, C_CHAR_SPACE); }
bool c_is_ident_start(u8 c) { return has_bits(c, C_CHAR_IDENT_START); }
bool c_is_digit(u8 c) { return has_bits(c, C_CHAR_DIGIT); }
bool c_is_ident_part(u8 c) { return has_bits(c, C_CHAR_IDENT_START | C_CHAR_DIGIT); }

int c_hex_value(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

string_view c_arena_sv(arena* a, const string_view* text) {
  string_view out{nullptr, 0};
  if (!a || !text) return out;
  char* copy = arena_strdup(a, text);
  if (!copy) return out;
  out.data = copy;
  out.length = text->length;
  return out;
}

comp_status c_expect(comp_status* status, c_parser* parser, c_token_kind kind, const char* message) {
  if (c_tok_is(parser, kind)) {
    c_next(parser);
    return comp_status_ok(status);
  }
  return c_diag_expected(status, parser, kind, message);
}

static inline u8 c_at(const c_parser* p, u64 i) { return i < p->text.length ? static_cast<u8>(p->text.data[i]) : 0; }

// The first byte at or after `i` that is neither white space nor inside a
// comment (`n` at the end of the text); `lines` counts the line ends passed.
static u64 c_space_end(const char* t, u64 n, u64 i, u32* lines) {
  while (i < n) {
    const u8 c = static_cast<u8>(t[i]);
    if (has_bits(c, C_CHAR_SPACE)) {
      if (c == '\n') ++*lines;
      i++;
      continue;
    }
    const u8 c1 = i + 1 < n ? static_cast<u8>(t[i + 1]) : 0;
    if (c == '/' && c1 == '/') {
      while (i < n && t[i] != '\n' && t[i] != '\r') i++;
      continue;
    }
    if (c == '/' && c1 == '*') {
      i += 2;
      while (i < n && !(t[i] == '*' && i + 1 < n && t[i + 1] == '/')) {
        if (t[i] == '\n') ++*lines;
        i++;
      }
      i = i + 2 <= n ? i + 2 : n;
      continue;
    }
    break;
  }
  return i;
}

void c_skip_ws_and_comments(c_parser* p) { p->pos = c_space_end(p->text.data, p->text.length, p->pos, &p->line); }

u8 c_peek_byte(const c_parser* p) {
  u32 lines = 0;
  const u64 at = c_space_end(p->text.data, p->text.length, p->pos, &lines);
  return at < p->text.length ? static_cast<u8>(p->text.data[at]) : 0;
}

const char* const c_lexer_out_of_memory = "C lexer out of memory";

namespace {

// Each keyword by its value: its spelling, and whether GNU C17 reserves it
// (complex, static_assert and alignof are a header's macros there, which
// korvex reads as the words they stand for, and a program may use as
// names).
struct c_keyword_row {
  string_view word{};
  bool reserved{};
};
template <u64 N>
constexpr c_keyword_row reserved(const char (&word)[N]) {
  return c_keyword_row{c_word(word), true};
}
template <u64 N>
constexpr c_keyword_row header_word(const char (&word)[N]) {
  return c_keyword_row{c_word(word), false};
}
constexpr c_keyword_row c_keyword_rows[C_KW_COUNT] = {
    c_keyword_row{},
    reserved("void"), reserved("char"), reserved("short"), reserved("int"), reserved("long"), reserved("float"),
    reserved("double"), reserved("signed"), reserved("unsigned"), reserved("_Bool"), reserved("_Complex"),
    header_word("complex"), reserved("struct"), reserved("union"), reserved("enum"),
    reserved("const"), reserved("volatile"), reserved("restrict"), reserved("_Atomic"),
    reserved("static"), reserved("extern"), reserved("register"), reserved("auto"), reserved("typedef"),
    reserved("inline"), reserved("__inline"), reserved("__inline__"), reserved("_Noreturn"),
    reserved("_Thread_local"), reserved("__thread"), reserved("_Alignas"),
    reserved("asm"), reserved("__asm"), reserved("__asm__"),
    reserved("if"), reserved("else"), reserved("while"), reserved("do"), reserved("for"), reserved("switch"),
    reserved("case"), reserved("default"), reserved("break"), reserved("continue"), reserved("return"),
    reserved("goto"), reserved("_Static_assert"), header_word("static_assert"),
    reserved("sizeof"), reserved("_Alignof"), header_word("alignof"), reserved("__real__"), reserved("__imag__"),
    reserved("__builtin_offsetof"), reserved("__builtin_complex"), reserved("__func__"),
};

constexpr u64 kKeywordMaxLength = [] {
  u64 longest = 0;
  for (const c_keyword_row& row : c_keyword_rows) longest = row.word.length > longest ? row.word.length : longest;
  return longest;
}();

// An open table of the keywords by a hash of a name's length, first, second
// and last bytes: a name that is no keyword mostly meets an empty slot at
// once, a keyword its own slot, and only then are the bytes compared.
constexpr u32 kKeywordSlots = 256;
constexpr u32 c_keyword_hash(const char* text, u64 length) {
  const u32 first = static_cast<u8>(text[0]), second = static_cast<u8>(text[1]);
  const u32 last = static_cast<u8>(text[length - 1]);
  return (first * 7u + second * 3u + last * 5u + static_cast<u32>(length) * 11u) & (kKeywordSlots - 1);
}

constexpr std::array<u8, kKeywordSlots> c_keyword_slots = [] {
  std::array<u8, kKeywordSlots> slots{};
  for (u32 k = 1; k < C_KW_COUNT; ++k) {
    u32 h = c_keyword_hash(c_keyword_rows[k].word.data, c_keyword_rows[k].word.length);
    while (slots[h]) h = (h + 1) & (kKeywordSlots - 1);
    slots[h] = static_cast<u8>(k);
  }
  return slots;
}();

}  // namespace

bool c_keyword_is_reserved(c_keyword keyword) { return c_keyword_rows[keyword].reserved; }

c_keyword c_keyword_of(const char* text, u64 length) {
  // Every keyword has two bytes or more: one-letter names (i, p, s) are
  // none of them.
  if (length < 2 || length > kKeywordMaxLength) return C_KW_NONE;
  for (u32 h = c_keyword_hash(text, length);; h = (h + 1) & (kKeywordSlots - 1)) {
    const u8 k = c_keyword_slots[h];
    if (!k) return C_KW_NONE;
    const string_view w = c_keyword_rows[k].word;
    if (w.length != length) continue;
    u64 i = 0;
    while (i < length && w.data[i] == text[i]) i++;
    if (i == length) return static_cast<c_keyword>(k);
  }
}

namespace {

constexpr const char* kBadEscape = "malformed C escape sequence";
constexpr const char* kUnterminated = "unterminated C literal";

}  // namespace

// The escape after a backslash (the backslash already consumed), read from
// text[*pos] on; *pos ends past it. An escape of a character that C gives
// no meaning stands for that character, as in gcc, marked `unknown` for a
// warning. Literals and #if character constants both read escapes here.
c_escape c_read_escape(const char* text, u64 length, u64* pos) {
  c_escape e{};
  if (*pos >= length) {
    e.error = kUnterminated;
    return e;
  }
  const u8 c = static_cast<u8>(text[(*pos)++]);
  switch (c) {
    case 'e':
    case 'E': e.value = 27; return e;  // escape, a GNU extension every C compiler of Windows reads
    case '(':
    case '{':
    case '[':
    case '%': e.value = c; return e;  // written to shield the text from editors and tools; gcc is silent
    case '"': e.value = 34; return e;
    case '\'': e.value = 39; return e;
    case '?': e.value = 63; return e;
    case '\\': e.value = 92; return e;
    case 'a': e.value = 7; return e;
    case 'b': e.value = 8; return e;
    case 'f': e.value = 12; return e;
    case 'n': e.value = 10; return e;
    case 'r': e.value = 13; return e;
    case 't': e.value = 9; return e;
    case 'v': e.value = 11; return e;
    case 'x': {
      u32 digits = 0;
      while (*pos < length && c_hex_value(static_cast<u8>(text[*pos])) >= 0) {
        e.value = e.value * 16 + static_cast<u32>(c_hex_value(static_cast<u8>(text[(*pos)++])));
        digits++;
      }
      if (!digits) e.error = kBadEscape;
      return e;
    }
    case 'u':
    case 'U': {
      const u32 want = c == 'u' ? 4 : 8;
      u32 digits = 0;
      while (digits < want && *pos < length && c_hex_value(static_cast<u8>(text[*pos])) >= 0) {
        e.value = e.value * 16 + static_cast<u32>(c_hex_value(static_cast<u8>(text[(*pos)++])));
        digits++;
      }
      e.ucn = true;
      if (digits != want) e.error = kBadEscape;
      return e;
    }
    case '\n':
    case '\r':
      e.error = kUnterminated;
      return e;
    default:
      break;
  }
  if (c >= '0' && c <= '7') {
    e.value = c - '0';
    for (int i = 0; i < 2 && *pos < length; ++i) {
      const u8 d = static_cast<u8>(text[*pos]);
      if (d < '0' || d > '7') break;
      e.value = e.value * 8 + (d - '0');
      (*pos)++;
    }
    return e;
  }
  e.value = c;
  e.unknown = true;
  return e;
}

namespace {

// A literal's escape through c_read_escape; the token keeps where its first
// unknown escape stands. `ucn` tells a \u or \U code point from a numeric
// escape, which names one unit of the literal's width. Returns an error
// text, else null.
const char* c_lex_escape(c_parser* p, u32* value, bool* ucn) {
  const c_escape e = c_read_escape(p->text.data, p->text.length, &p->pos);
  *value = e.value;
  *ucn = e.ucn;
  if (e.unknown && !p->token.unknown_escape) p->token.unknown_escape = static_cast<u32>(p->pos - 2 + 1);
  return e.error;
}

// One UTF-8 encoded character of the source starting at the current byte
// (a byte that starts no valid sequence stands for itself).
u32 c_lex_utf8_char(c_parser* p) {
  u8 c = c_at(p, p->pos);
  u32 extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (c < 0x80 || extra == 0 || p->pos + extra >= p->text.length) {
    p->pos++;
    return c;
  }
  u32 cp = c & (0x3F >> extra);
  for (u32 k = 1; k <= extra; ++k) {
    u8 d = c_at(p, p->pos + k);
    if ((d & 0xC0) != 0x80) {
      p->pos++;
      return c;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  p->pos += 1 + extra;
  return cp;
}

}  // namespace


bool c_try_parse_ucn_raw(const char* text, u64 length, u64* position, u32* code_point) {
  u64 i = *position;
  if (i + 1 >= length || text[i] != '\\') return false;
  u32 digits = text[i + 1] == 'u' ? 4 : text[i + 1] == 'U' ? 8 : 0;
  if (!digits || i + 2 + digits > length) return false;
  u32 v = 0;
  for (u32 k = 0; k < digits; ++k) {
    int h = c_hex_value(static_cast<u8>(text[i + 2 + k]));
    if (h < 0) return false;
    v = v * 16 + static_cast<u32>(h);
  }
  *position = i + 2 + digits;
  *code_point = v;
  return true;
}

bool c_ucn_ident_start_u32(u32 cp) { return cp == '_' || (cp < 128 && c_is_ident_start(static_cast<u8>(cp))) || cp >= 128; }
bool c_ucn_ident_part_u32(u32 cp) { return c_ucn_ident_start_u32(cp) || (cp >= '0' && cp <= '9'); }

bool c_peek_ucn_ident_start(const char* text, u64 length, u64 position) {
  u32 cp = 0;
  return c_try_parse_ucn_raw(text, length, &position, &cp) && c_ucn_ident_start_u32(cp);
}

bool c_peek_ucn_ident_part(const char* text, u64 length, u64 position) {
  u32 cp = 0;
  return c_try_parse_ucn_raw(text, length, &position, &cp) && c_ucn_ident_part_u32(cp);
}

void c_append_utf8_codepoint(char* b, u64* n, u32 cp) {
  if (cp < 0x80) {
    b[(*n)++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    b[(*n)++] = static_cast<char>(0xC0 | (cp >> 6));
    b[(*n)++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    b[(*n)++] = static_cast<char>(0xE0 | (cp >> 12));
    b[(*n)++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[(*n)++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    b[(*n)++] = static_cast<char>(static_cast<u8>(0xF0 | (cp >> 18)));
    b[(*n)++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[(*n)++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[(*n)++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

u32 c_encode_utf8_codepoint(u32 code_point, char* buffer) {
  u64 n = 0;
  c_append_utf8_codepoint(buffer, &n, code_point);
  return static_cast<u32>(n);
}

static void c_lex_identifier(c_parser* p, u64 start) {
  const char* t = p->text.data;
  const u64 n = p->text.length;
  u64 i = start;
  bool has_ucn = false;
  for (;;) {
    while (i < n && has_bits(static_cast<u8>(t[i]), C_CHAR_IDENT_START | C_CHAR_DIGIT)) i++;
    if (i < n && t[i] == '\\' && c_peek_ucn_ident_part(t, n, i)) {
      has_ucn = true;
      u32 cp = 0;
      c_try_parse_ucn_raw(t, n, &i, &cp);
    } else {
      break;
    }
  }
  p->pos = i;
  p->token.kind = C_TOK_IDENT;
  if (!has_ucn) {
    p->token.text = string_view{t + start, i - start};
    p->token.keyword = c_keyword_of(t + start, i - start);
    return;
  }
  u64 cap = (i - start) * 4 + 4;
  char* buffer = static_cast<char*>(arena_alloc(p->module ? p->module->arena : nullptr, cap + 1, 1));
  if (!buffer) {
    p->token.kind = C_TOK_END;
    p->token.error = c_lexer_out_of_memory;
    return;
  }
  u64 len = 0;
  u64 j = start;
  while (j < i) {
    if (c_is_ident_part(static_cast<u8>(t[j]))) {
      buffer[len++] = t[j++];
    } else {
      u32 cp = 0;
      if (!c_try_parse_ucn_raw(t, n, &j, &cp)) break;
      c_append_utf8_codepoint(buffer, &len, cp);
    }
  }
  buffer[len] = 0;
  sv_from_parts(&p->token.text, buffer, len);
  // A keyword spelled with universal character names is that keyword.
  p->token.keyword = c_keyword_of(buffer, len);
}

static const char* const kBadNumber = "malformed C numeric constant";

// A malformed number's message as gcc words it, naming the part at fault
// ("invalid suffix \"xG1\" on integer constant"); kept in the module's
// arena (the plain message when there is none).
static const char* c_number_fault(c_parser* p, const char* before, const char* t, u64 from, u64 to,
                                  const char* after) {
  const std::string text = std::string(before) + "\"" + std::string(t + from, to - from) + "\"" + after;
  const string_view view{text.data(), text.size()};
  const string_view kept = c_arena_sv(p->module ? p->module->arena : nullptr, &view);
  return kept.data ? kept.data : kBadNumber;
}

// A number: the whole preprocessing number (digits, letters, '_', '.', and a
// sign after an exponent letter) must be one valid integer or floating
// constant with its suffix.
static void c_lex_number(c_parser* p) {
  const u64 start = p->pos;
  const u64 n = p->text.length;
  u64 i = start;
  while (i < n) {
    u8 c = c_at(p, i);
    if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && (c_at(p, i + 1) == '+' || c_at(p, i + 1) == '-') &&
        i + 1 < n) {
      i += 2;
    } else if (c_is_ident_part(c) || c == '.') {
      i++;
    } else {
      break;
    }
  }
  p->pos = i;
  p->token.kind = C_TOK_NUMBER;
  sv_from_parts(&p->token.text, p->text.data + start, i - start);
  const char* t = p->text.data + start;
  const u64 len = i - start;
  const bool hex = len > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  p->token.number_decimal = t[0] != '0' || len == 1 || (len > 1 && !c_is_digit(static_cast<u8>(t[1])) && !hex);
  if (c_number_literal_is_float(p->token.text)) {
    p->token.number_is_float = 1;
    std::string buffer(t, len);
    char* end = nullptr;
    double d = std::strtod(buffer.c_str(), &end);
    u64 used = static_cast<u64>(end - buffer.c_str());
    std::string suffix = buffer.substr(used);
    bool has_exponent = false;
    for (u64 k = 0; k < used; ++k)
      if (hex ? (t[k] == 'p' || t[k] == 'P') : (t[k] == 'e' || t[k] == 'E')) has_exponent = true;
    // strtod stops before an exponent letter without digits (1e, 1e+).
    const bool bare_exponent =
        used < len && (hex ? (t[used] == 'p' || t[used] == 'P') : (t[used] == 'e' || t[used] == 'E')) &&
        (used + 1 == len || ((t[used + 1] == '+' || t[used + 1] == '-') && used + 2 == len) ||
         !c_is_digit(static_cast<u8>(t[used + 1 + (t[used + 1] == '+' || t[used + 1] == '-')])));
    if (used == 0) {
      p->token.error = kBadNumber;
    } else if (bare_exponent) {
      p->token.error = "exponent has no digits";
    } else if (hex && !has_exponent) {
      p->token.error = "hexadecimal floating constants require an exponent";
    } else if (!(suffix.empty() || suffix == "f" || suffix == "F" || suffix == "l" || suffix == "L")) {
      p->token.error = c_number_fault(p, "invalid suffix ", t, used, len, " on floating constant");
    }
    p->token.number_float32 = suffix == "f" || suffix == "F";
    // Truncation toward zero, kept inside the i64 range.
    if (!(d == d)) d = 0;
    if (d >= 9.2233720368547758e18) d = 9.2233720368547748e18;
    if (d <= -9.2233720368547758e18) d = -9.2233720368547748e18;
    p->token.int_value = static_cast<i64>(d);
    return;
  }
  u64 k = 0, base = 10, digits = 0, value = 0;
  if (hex) {
    base = 16;
    k = 2;
  } else if (t[0] == '0') {
    base = 8;
  }
  for (; k < len; ++k) {
    int d = c_hex_value(static_cast<u8>(t[k]));
    if (d < 0 || (base != 16 && !c_is_digit(static_cast<u8>(t[k])))) break;
    if (static_cast<u64>(d) >= base) {
      p->token.error = c_number_fault(p, "invalid digit ", t, k, k + 1, " in octal constant");  // 08, 019
      break;
    }
    value = value * base + static_cast<u64>(d);  // wraps beyond 64 bits
    digits++;
  }
  if (digits == 0) {
    // 0x without digits: the 0 is the number, and the rest its suffix.
    p->token.error = c_number_fault(p, "invalid suffix ", t, 1, len, " on integer constant");
  } else if (base == 8 && len > 1 && (t[1] == 'b' || t[1] == 'B')) {
    p->token.error = "C binary constant (0b...) is not supported: write it in hexadecimal";
  }
  const u64 suffix_start = k;
  // Suffix: u or U, and l, L, ll or LL, in either order.
  u8 us = 0, ls = 0;
  bool bad = false;
  while (k < len && !bad) {
    char c = t[k];
    if ((c == 'u' || c == 'U') && !us) {
      us = 1;
      k++;
    } else if ((c == 'l' || c == 'L') && !ls) {
      ls = 1;
      k++;
      if (k < len && t[k] == c) {
        ls = 2;
        k++;
      }
    } else {
      bad = true;
    }
  }
  if (bad && !p->token.error) p->token.error = c_number_fault(p, "invalid suffix ", t, suffix_start, len, " on integer constant");
  p->token.number_unsigned = us;
  p->token.number_longs = ls;
  p->token.int_value = static_cast<i64>(value);
}

// A character constant: one character or one escape. `width` is 0 for a
// plain constant (its value is the byte read as a signed char), else the
// element size of the prefix's type (its value is zero-extended).
static void c_lex_char(c_parser* p, u32 width) {
  p->pos++;  // opening quote
  p->token.kind = C_TOK_CHAR;
  p->token.char_prefix_width = static_cast<u8>(width);
  const u64 n = p->text.length;
  u32 v = 0;
  u32 count = 0;
  bool multibyte = false;
  while (p->pos < n && c_at(p, p->pos) != '\'') {
    u8 c = c_at(p, p->pos);
    if (c == '\n' || c == '\r') break;
    if (c == '\\') {
      p->pos++;
      bool ucn = false;
      if (const char* e = c_lex_escape(p, &v, &ucn)) {
        if (!p->token.error) p->token.error = e;
        if (e == kUnterminated) break;
      }
      if (ucn && !width && v >= 0x80) multibyte = true;
    } else if (width) {
      v = c_lex_utf8_char(p);
    } else {
      v = c;
      p->pos++;
    }
    count++;
  }
  if (p->pos >= n || c_at(p, p->pos) != '\'') {
    p->token.error = kUnterminated;
  } else {
    p->pos++;  // closing quote
    if (!p->token.error) {
      if (count == 0) p->token.error = "empty C character constant";
      else if (count > 1 || multibyte) p->token.error = "multi-character C character constant is not supported";
    }
  }
  if (width == 0) {
    p->token.int_value = static_cast<i8>(static_cast<u8>(v));
  } else {
    u64 mask = width >= 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
    p->token.int_value = static_cast<i64>(v & mask);
  }
}

// Appends one element of a wide literal; a code point beyond 16 bits in a
// 2-byte literal becomes a surrogate pair.
static void c_append_wide_unit(char* buffer, u64* len, u32 width, u32 v, bool code_point) {
  auto unit = [&](u32 u) {
    for (u32 k = 0; k < width; ++k) buffer[(*len)++] = static_cast<char>((u >> (8 * k)) & 0xFF);
  };
  if (code_point && width == 2 && v > 0xFFFF && v <= 0x10FFFF) {
    v -= 0x10000;
    unit(0xD800 | (v >> 10));
    unit(0xDC00 | (v & 0x3FF));
    return;
  }
  unit(v);
}

static void c_lex_string(c_parser* p, u32 width) {
  p->pos++;  // opening quote
  // The literal's own extent: up to its closing quote, the end of its line
  // or of the text, with each backslash taking the byte after it along.
  const u64 n_text = p->text.length;
  u64 extent = p->pos;
  while (extent < n_text) {
    u8 c = c_at(p, extent);
    if (c == '"' || c == '\n' || c == '\r') break;
    extent += c == '\\' ? 2 : 1;
  }
  const u64 remaining = (extent < n_text ? extent : n_text) - p->pos;
  // Escapes and source characters never grow beyond four bytes per source
  // byte (a UTF-8 code point of a \U escape), nor two units per byte.
  u64 cap = width == 1 ? remaining * 4 + 4 : (remaining + 2) * width * 2;
  char* buffer = static_cast<char*>(arena_alloc(p->module ? p->module->arena : nullptr, cap + 4, 1));
  p->token.kind = C_TOK_STRING;
  p->token.string_width = width;
  if (!buffer) {
    p->token.kind = C_TOK_END;
    p->token.error = c_lexer_out_of_memory;
    return;
  }
  u64 len = 0;
  const u64 n = p->text.length;
  while (p->pos < n && c_at(p, p->pos) != '"') {
    u8 c = c_at(p, p->pos);
    if (c == '\n' || c == '\r') break;
    if (c == '\\') {
      p->pos++;
      u32 v = 0;
      bool ucn = false;
      if (const char* e = c_lex_escape(p, &v, &ucn)) {
        if (!p->token.error) p->token.error = e;
        if (e == kUnterminated) break;
      }
      if (width == 1) {
        if (ucn)
          c_append_utf8_codepoint(buffer, &len, v);
        else
          buffer[len++] = static_cast<char>(v & 0xFF);  // one byte, as written
      } else {
        c_append_wide_unit(buffer, &len, width, v, ucn);
      }
    } else if (width == 1) {
      buffer[len++] = static_cast<char>(c);  // source bytes are kept as they are
      p->pos++;
    } else {
      u32 v = c_lex_utf8_char(p);
      c_append_wide_unit(buffer, &len, width, v, true);
    }
  }
  if (p->pos < n && c_at(p, p->pos) == '"')
    p->pos++;  // closing quote
  else
    p->token.error = kUnterminated;
  if (width > 1)
    for (u32 k = 0; k + 1 < width; ++k) buffer[len++] = 0;
  buffer[len] = 0;
  sv_from_parts(&p->token.string_bytes, buffer, len);
}

// The punctuator that begins with `c` followed by `c1` and `c2` (0 past the
// end of the text), the longest that fits; kind 0 when `c` begins none.
static c_token_kind c_punctuator(u8 c, u8 c1, u8 c2, u64* length) {
  auto pick = [length](u64 n, c_token_kind kind) {
    *length = n;
    return kind;
  };
  switch (c) {
    case '(': return pick(1, C_TOK_LPAREN);
    case ')': return pick(1, C_TOK_RPAREN);
    case '{': return pick(1, C_TOK_LBRACE);
    case '}': return pick(1, C_TOK_RBRACE);
    case '[': return pick(1, C_TOK_LBRACKET);
    case ']': return pick(1, C_TOK_RBRACKET);
    case ';': return pick(1, C_TOK_SEMI);
    case ',': return pick(1, C_TOK_COMMA);
    case '~': return pick(1, C_TOK_TILDE);
    case '?': return pick(1, C_TOK_QUESTION);
    case ':': return pick(1, C_TOK_COLON);
    case '.': return c1 == '.' && c2 == '.' ? pick(3, C_TOK_ELLIPSIS) : pick(1, C_TOK_DOT);
    case '<':
      if (c1 == '<') return c2 == '=' ? pick(3, C_TOK_SHL_ASSIGN) : pick(2, C_TOK_SHL);
      return c1 == '=' ? pick(2, C_TOK_LE) : pick(1, C_TOK_LT);
    case '>':
      if (c1 == '>') return c2 == '=' ? pick(3, C_TOK_SHR_ASSIGN) : pick(2, C_TOK_SHR);
      return c1 == '=' ? pick(2, C_TOK_GE) : pick(1, C_TOK_GT);
    case '-':
      if (c1 == '>') return pick(2, C_TOK_ARROW);
      if (c1 == '-') return pick(2, C_TOK_DEC);
      return c1 == '=' ? pick(2, C_TOK_MINUS_ASSIGN) : pick(1, C_TOK_MINUS);
    case '+':
      if (c1 == '+') return pick(2, C_TOK_INC);
      return c1 == '=' ? pick(2, C_TOK_PLUS_ASSIGN) : pick(1, C_TOK_PLUS);
    case '&':
      if (c1 == '&') return pick(2, C_TOK_ANDAND);
      return c1 == '=' ? pick(2, C_TOK_AMP_ASSIGN) : pick(1, C_TOK_AMP);
    case '|':
      if (c1 == '|') return pick(2, C_TOK_OROR);
      return c1 == '=' ? pick(2, C_TOK_PIPE_ASSIGN) : pick(1, C_TOK_PIPE);
    case '*': return c1 == '=' ? pick(2, C_TOK_STAR_ASSIGN) : pick(1, C_TOK_STAR);
    case '/': return c1 == '=' ? pick(2, C_TOK_SLASH_ASSIGN) : pick(1, C_TOK_SLASH);
    case '%': return c1 == '=' ? pick(2, C_TOK_PERCENT_ASSIGN) : pick(1, C_TOK_PERCENT);
    case '^': return c1 == '=' ? pick(2, C_TOK_CARET_ASSIGN) : pick(1, C_TOK_CARET);
    case '=': return c1 == '=' ? pick(2, C_TOK_EQ) : pick(1, C_TOK_ASSIGN);
    case '!': return c1 == '=' ? pick(2, C_TOK_NE) : pick(1, C_TOK_BANG);
    default: return C_TOK_END;
  }
}

// Whether an identifier character `c`, followed by `c1` and `c2`, begins a
// prefixed literal instead of an identifier: L'x', u'x', U'x', L"..", u"..",
// U"..", u8"..".
static inline bool c_starts_prefixed_literal(u8 c, u8 c1, u8 c2) {
  if ((c == 'L' || c == 'u' || c == 'U') && (c1 == '\'' || c1 == '"')) return true;
  return c == 'u' && c1 == '8' && c2 == '"';
}

namespace {

// How the pass over plain tokens treats each byte.
enum c_plain_class : u8 {
  C_PLAIN_STOP = 0,   // begins a literal or no token at all: the lexer reads it
  C_PLAIN_SPACE,      // white space other than a line end
  C_PLAIN_NEWLINE,
  C_PLAIN_IDENT,      // a letter or '_'
  C_PLAIN_DIGIT,
  C_PLAIN_PUNCT,      // a punctuator on its own; any run of these splits into punctuators
  C_PLAIN_SLASH,      // a punctuator or the start of a comment
  C_PLAIN_DOT,        // a punctuator or the start of a number
  C_PLAIN_QUOTE,      // a literal, perhaps with the prefix just before it
  C_PLAIN_BACKSLASH,  // a universal character name, perhaps inside a name
};

constexpr std::array<u8, 256> c_plain_classes = [] {
  std::array<u8, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const u8 bits = c_char_table[c];
    if (bits & C_CHAR_SPACE) classes[c] = C_PLAIN_SPACE;
    if (bits & C_CHAR_IDENT_START) classes[c] = C_PLAIN_IDENT;
    if (bits & C_CHAR_DIGIT) classes[c] = C_PLAIN_DIGIT;
  }
  classes['\n'] = C_PLAIN_NEWLINE;
  for (u8 c : {'(', ')', '{', '}', '[', ']', ';', ',', '~', '?', ':', '<', '>', '-', '+', '&', '|', '*', '%', '^', '=', '!'})
    classes[c] = C_PLAIN_PUNCT;
  classes['/'] = C_PLAIN_SLASH;
  classes['.'] = C_PLAIN_DOT;
  classes['"'] = C_PLAIN_QUOTE;
  classes['\''] = C_PLAIN_QUOTE;
  classes['\\'] = C_PLAIN_BACKSLASH;
  return classes;
}();

// Whether the name `t[from, to)` just before a quote is the prefix of a
// literal: L'x', u'x', U'x', L"..", u"..", U"..", u8"..".
bool c_is_literal_prefix(const char* t, u64 from, u64 to, u8 quote) {
  if (to - from == 1) return t[from] == 'L' || t[from] == 'u' || t[from] == 'U';
  return to - from == 2 && quote == '"' && t[from] == 'u' && t[from + 1] == '8';
}

}  // namespace

// One pass over the bytes instead of a token at a time: every byte of a
// name, white space or a punctuator is passed over by its class alone, and
// the pass stops where the lexer must read a token (a number, a literal, a
// universal character name, a byte that begins no token). A name the stop
// falls inside of is left whole for the lexer.
// With `stop_at_marks`, the pass also stops before a brace and before the
// names case and default, which the scan of a switch body looks at.
static bool c_skip_plain(c_parser* p, bool stop_at_marks) {
  const char* t = p->text.data;
  const u64 n = p->text.length;
  bool passed = false;
  u64 i = p->pos;
  for (; i < n; ++i) {
    const u8 c = static_cast<u8>(t[i]);
    const u8 kind = c_plain_classes[c];
    if (kind == C_PLAIN_IDENT) {
      // A whole name at once; what follows it decides whether it was one.
      u64 end = i + 1;
      while (end < n && (c_plain_classes[static_cast<u8>(t[end])] == C_PLAIN_IDENT ||
                         c_plain_classes[static_cast<u8>(t[end])] == C_PLAIN_DIGIT))
        end++;
      if (stop_at_marks && ((end - i == 4 && std::memcmp(t + i, "case", 4) == 0) ||
                            (end - i == 7 && std::memcmp(t + i, "default", 7) == 0)))
        break;
      if (end < n) {
        const u8 after = static_cast<u8>(t[end]);
        const u8 after_kind = c_plain_classes[after];
        if (after_kind == C_PLAIN_BACKSLASH ||
            (after_kind == C_PLAIN_QUOTE && c_is_literal_prefix(t, i, end, after)))
          break;
      }
      passed = true;
      i = end - 1;
      continue;
    }
    if (kind == C_PLAIN_SPACE) {
      while (i + 1 < n && t[i + 1] == ' ') i++;  // indentation in one step
      continue;
    }
    if (kind == C_PLAIN_NEWLINE) {
      p->line++;
      continue;
    }
    if (kind == C_PLAIN_PUNCT) {
      if (stop_at_marks && (c == '{' || c == '}')) break;
      passed = true;
      continue;
    }
    const u8 c1 = i + 1 < n ? static_cast<u8>(t[i + 1]) : 0;
    if (kind == C_PLAIN_SLASH && (c1 == '/' || c1 == '*')) {
      // The comment is white space; the lexer's own skip passes it over.
      p->pos = i;
      c_skip_ws_and_comments(p);
      i = p->pos - 1;
      continue;
    }
    if (kind == C_PLAIN_SLASH || (kind == C_PLAIN_DOT && !has_bits(c1, C_CHAR_DIGIT))) {
      passed = true;
      continue;
    }
    break;
  }
  p->pos = i < n ? i : n;
  return passed;
}

namespace {

// The bytes the pass over plain tokens passes over without a look at their
// neighbours: white space within a line, and letters, '_' and the
// punctuators other than '/' and '.', which are tokens (a name's digits, a
// comment, a line end and everything else are looked at one by one).
enum c_run_bits : u8 {
  C_RUN_SPACE = 1,
  C_RUN_TOKEN = 2,
};

constexpr std::array<u8, 256> c_run_bytes = [] {
  std::array<u8, 256> bits{};
  for (int c = 0; c < 256; ++c) {
    const u8 kind = c_plain_classes[c];
    if (kind == C_PLAIN_SPACE) bits[c] = C_RUN_SPACE;
    if (kind == C_PLAIN_IDENT || kind == C_PLAIN_PUNCT) bits[c] = C_RUN_TOKEN;
  }
  return bits;
}();

}  // namespace

// The same stops as c_skip_plain without marks, found by runs of bytes: a
// digit is part of a name when a name character stands before it, and the
// name before a quote or a backslash is looked back at only there (the
// prefix of a literal, a name with a universal character name: rare, and
// left to the pass a token at a time).
bool c_skip_plain_tokens(c_parser* p) {
  const char* t = p->text.data;
  const u64 n = p->text.length;
  const u64 start = p->pos;
  const u32 line = p->line;
  u64 i = start;
  u8 seen = 0;
  for (;;) {
    while (i < n && (c_run_bytes[static_cast<u8>(t[i])] != 0)) seen |= c_run_bytes[static_cast<u8>(t[i++])];
    if (i >= n) break;
    const u8 c = static_cast<u8>(t[i]);
    const u8 kind = c_plain_classes[c];
    if (kind == C_PLAIN_DIGIT) {
      if (i > start && has_bits(static_cast<u8>(t[i - 1]), C_CHAR_IDENT_START | C_CHAR_DIGIT)) {
        i++;  // within a name
        continue;
      }
      break;  // a number
    }
    if (kind == C_PLAIN_NEWLINE) {
      p->line++;
      i++;
      continue;
    }
    const u8 c1 = i + 1 < n ? static_cast<u8>(t[i + 1]) : 0;
    if (kind == C_PLAIN_SLASH && (c1 == '/' || c1 == '*')) {
      p->pos = i;
      c_skip_ws_and_comments(p);
      i = p->pos;
      continue;
    }
    if (kind == C_PLAIN_SLASH || (kind == C_PLAIN_DOT && !has_bits(c1, C_CHAR_DIGIT))) {
      seen |= C_RUN_TOKEN;
      i++;
      continue;
    }
    if (kind == C_PLAIN_QUOTE || kind == C_PLAIN_BACKSLASH) {
      // The name just before, if any: the prefix of a literal, or a name
      // with a universal character name, which the lexer reads whole.
      u64 from = i;
      while (from > start && has_bits(static_cast<u8>(t[from - 1]), C_CHAR_IDENT_START | C_CHAR_DIGIT)) from--;
      if (from < i && (kind == C_PLAIN_BACKSLASH || c_is_literal_prefix(t, from, i, c))) {
        // The stop is before that name, and only the tokens before it were
        // passed: the pass a token at a time says which, from the start.
        p->pos = start;
        p->line = line;
        return c_skip_plain(p, false);
      }
    }
    break;  // a literal, a universal character name, a byte that begins no token
  }
  p->pos = i < n ? i : n;
  return (seen & C_RUN_TOKEN) != 0;
}

void c_skip_to_switch_mark(c_parser* p) { c_skip_plain(p, true); }

// A token other than a name of plain characters or a punctuator: a literal,
// a name with a universal character name, a number or a byte that begins no
// token; `start` is where it begins (p->pos).
static void c_next_other(c_parser* p, u64 start, u32 file_id) {
  const char* t = p->text.data;
  const u64 n = p->text.length;
  const u8 c = static_cast<u8>(t[start]);
  const u8 c1 = c_at(p, start + 1);
  if (has_bits(c, C_CHAR_IDENT_START)) {
    if (!c_starts_prefixed_literal(c, c1, c_at(p, start + 2))) {
      c_lex_identifier(p, start);
    } else if (c1 == '\'') {
      p->pos++;
      c_lex_char(p, c == 'U' ? 4 : 2);
    } else if (c1 == '"') {
      p->pos++;
      c_lex_string(p, c == 'U' ? 4 : 2);
    } else {
      p->pos += 2;  // u8"
      c_lex_string(p, 1);
    }
  } else if (c == '\\' && c_peek_ucn_ident_start(t, n, start)) {
    c_lex_identifier(p, start);
  } else if (has_bits(c, C_CHAR_DIGIT) || (c == '.' && has_bits(c1, C_CHAR_DIGIT))) {  // 42, 1.5, .5
    c_lex_number(p);
  } else if (c == '"') {
    c_lex_string(p, 1);
  } else if (c == '\'') {
    c_lex_char(p, 0);
  } else {
    // A character that begins no token: @, $, a backtick, a stray
    // backslash or '#', a byte of 0x80 or above. A UTF-8 character is
    // taken whole, so that a message can show it.
    p->token.kind = C_TOK_END;
    p->token.error = c_unexpected_character;
    p->pos++;
    if (static_cast<u8>(c) >= 0xC0)
      while (p->pos < n && (static_cast<u8>(t[p->pos]) & 0xC0) == 0x80) p->pos++;
  }
  if (p->token.kind != C_TOK_IDENT) {
    p->token.text = string_view{t + start, p->pos - start};
    p->token.keyword = C_KW_NONE;
  }
  p->token.span = text_span{file_id, static_cast<u32>(start), static_cast<u32>(p->pos)};
}

const char* const c_unexpected_character = "unexpected character in C source";

void c_next(c_parser* p) {
  if (!p) return;
  // Every token sets its kind, text and span; an identifier or a punctuator
  // sets nothing more, so the other fields need clearing only after a
  // literal, the end or a malformed token.
  const c_token& last = p->token;
  p->previous_end = last.span.end;
  const bool plain = (last.kind == C_TOK_IDENT || last.kind >= C_TOK_LPAREN) && !last.error;
  if (!plain) {
    // Text the lexer had no memory for is never read past.
    if (last.error == c_lexer_out_of_memory) return;
    p->token = c_token{};
  }
  const char* t = p->text.data;
  const u64 n = p->text.length;
  const u32 file_id = p->source ? p->source->id : 0;
  u64 start = p->pos;
  for (;;) {
    // White space between tokens is passed over here; a comment, met as a
    // '/' below, goes to the full skip.
    while (start < n && has_bits(static_cast<u8>(t[start]), C_CHAR_SPACE)) {
      if (t[start] == '\n') p->line++;
      start++;
    }
    p->pos = start;
    if (start >= n) {
      p->token.kind = C_TOK_END;
      p->token.keyword = C_KW_NONE;
      p->token.text = string_view{t ? t + n : nullptr, 0};
      p->token.span = text_span{file_id, static_cast<u32>(n), static_cast<u32>(n)};
      return;
    }
    const u8 c = static_cast<u8>(t[start]);
    if (has_bits(c, C_CHAR_IDENT_START)) {
      // A name of plain characters is read here. One followed by a
      // backslash (a universal character name), or one that is the prefix
      // of the literal after it (L'x', u"..", U"..", u8".."), goes to the
      // full reader.
      u64 end = start + 1;
      while (end < n && has_bits(static_cast<u8>(t[end]), C_CHAR_IDENT_START | C_CHAR_DIGIT)) end++;
      const u8 after = end < n ? static_cast<u8>(t[end]) : 0;
      if (has_bits(after, C_CHAR_LINE_SPECIAL) &&
          (after == '\\' || ((after == '"' || after == '\'') && c_is_literal_prefix(t, start, end, after))))
        return c_next_other(p, start, file_id);
      p->pos = end;
      p->token.kind = C_TOK_IDENT;
      p->token.text = string_view{t + start, end - start};
      p->token.keyword = c_keyword_of(t + start, end - start);
      p->token.span = text_span{file_id, static_cast<u32>(start), static_cast<u32>(end)};
      return;
    }
    const u8 c1 = c_at(p, start + 1);
    if (c == '/' && (c1 == '/' || c1 == '*')) {
      c_skip_ws_and_comments(p);
      start = p->pos;
      continue;
    }
    u64 length = 0;
    const c_token_kind kind = c == '.' && has_bits(c1, C_CHAR_DIGIT) ? C_TOK_END
                                                                      : c_punctuator(c, c1, c_at(p, start + 2), &length);
    if (kind == C_TOK_END) return c_next_other(p, start, file_id);
    p->pos = start + length;
    p->token.kind = kind;
    p->token.keyword = C_KW_NONE;
    p->token.text = string_view{t + start, length};
    p->token.span = text_span{file_id, static_cast<u32>(start), static_cast<u32>(start + length)};
    return;
  }
}

}  // namespace korvex
