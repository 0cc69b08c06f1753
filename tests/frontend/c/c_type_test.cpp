// C type model and tokenizer: sizes, ranks, conversions, Win64 aggregate
// rules, and the tokens, numbers, characters and strings the lexer makes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "frontend/c/c_parser.h"
#include "test_status.h"

namespace korvex {
namespace {

TEST(CTypeModel, IntegerRanksPromotionsAndUsualConversions) {
  c_type b = c_type_bool(), us = c_type_int_sized(1, 2), ui = c_type_int(1), ll = c_type_int_sized(0, 8),
         ull = c_type_int_sized(1, 8), i = c_type_int(0);
  EXPECT_EQ(c_integer_rank(&b), 1);
  EXPECT_EQ(c_integer_promote(&b).is_unsigned, 0);
  EXPECT_EQ(c_integer_promote(&us).size, 4u);
  EXPECT_EQ(c_integer_promote(&us).is_unsigned, 0);
  EXPECT_EQ(c_integer_promote(&ui).is_unsigned, 1);
  c_type r = c_usual_integer_conversion(&ui, &ll);
  EXPECT_EQ(r.size, 8u);
  EXPECT_EQ(r.is_unsigned, 0);
  r = c_usual_integer_conversion(&ull, &ll);
  EXPECT_EQ(r.is_unsigned, 1);
  r = c_usual_integer_conversion(&i, &ui);
  EXPECT_EQ(r.is_unsigned, 1);
  EXPECT_EQ(r.ir.is_signed, 0);
}

TEST(CTypeModel, SizesAlignmentsAndAggregateRules) {
  // A record is aligned as its most aligned member, not by its size.
  c_record_info three{};
  three.size = 3;
  three.align = 1;
  c_type s3{};
  s3.kind = C_TYPE_RECORD;
  s3.size = 3;
  s3.record = &three;
  EXPECT_EQ(c_type_align(&s3), 1u);
  c_record_info twelve{};
  twelve.size = 12;
  twelve.align = 4;
  c_type s12 = s3;
  s12.size = 12;
  s12.record = &twelve;
  EXPECT_EQ(c_type_align(&s12), 4u);
  c_type dc = c_type_complex(0);
  EXPECT_EQ(c_type_align(&dc), 8u);
  EXPECT_FALSE(c_type_is_register_aggregate(&s3));
  EXPECT_TRUE(c_type_requires_sret(&s3));
  c_record_info eight{};
  eight.size = 8;
  c_type s8 = s3;
  s8.size = 8;
  s8.record = &eight;
  EXPECT_TRUE(c_type_is_register_aggregate(&s8));
  ir_type v = c_type_ir_value(&s8);
  EXPECT_EQ(v.kind, static_cast<u32>(IR_TYPE_I64));
  EXPECT_EQ(v.is_signed, 0);
  c_type vd = c_type_void();
  c_type vp = c_type_ptr(&vd);
  EXPECT_EQ(c_type_element_size(&vp), 1u);
  EXPECT_EQ(c_mask_bits_u64(0), 0u);
  EXPECT_EQ(c_mask_bits_u64(64), ~0ull);
  EXPECT_EQ(c_mask_bits_u64(3), 7u);
  c_type cf = c_type_complex(1);
  EXPECT_EQ(c_type_size(&cf), 8u);
  // Across a call float _Complex travels as the i64 of its parts, double
  // _Complex through a hidden result pointer and as the address of a copy.
  EXPECT_EQ(c_type_abi_return_ir(&cf).kind, static_cast<u32>(IR_TYPE_I64));
  EXPECT_EQ(c_type_abi_param_ir(&cf).kind, static_cast<u32>(IR_TYPE_I64));
  EXPECT_FALSE(c_type_requires_sret(&cf));
  EXPECT_TRUE(c_type_requires_sret(&dc));
  EXPECT_TRUE(c_type_is_large_byref_param(&dc));
  EXPECT_EQ(c_type_abi_param_ir(&dc).kind, static_cast<u32>(IR_TYPE_PTR));
}

struct lexed {
  u32 kind;
  std::string text;
  i64 value;
  std::string error;
};

// A parser over `text` with a module and an arena of its own, which the
// tokenizer takes decoded literals from.
struct token_reader {
  arena a{};
  ir_module module{};
  c_parser p{};
  token_reader(const std::string& text, u64 block_size) {
    comp_status s{};
    EXPECT_OK(arena_init(&s, &a, block_size));
    string_view name = sv("m");
    EXPECT_OK(ir_module_init(&s, &module, &a, &name));
    p.module = &module;
    p.text = string_view{text.data(), text.size()};
    p.line = 1;
  }
  ~token_reader() {
    ir_module_dispose(&module);
    arena_dispose(&a);
  }
};

std::vector<lexed> lex(const std::string& text) {
  token_reader reader(text, 0);
  c_parser& p = reader.p;
  std::vector<lexed> out;
  for (c_next(&p); !c_tok_is(&p, C_TOK_END) || p.token.error; c_next(&p)) {
    std::string t = p.token.kind == C_TOK_STRING ? std::string(p.token.string_bytes.data, p.token.string_bytes.length)
                                                  : std::string(p.token.text.data, p.token.text.length);
    out.push_back({p.token.kind, t, p.token.int_value, p.token.error ? p.token.error : ""});
    if (p.token.error) break;  // a malformed token ends the scan
  }
  return out;
}

TEST(CTokenizer, PunctuatorsTakeTheLongestMatch) {
  auto t = lex("a>>=b x->y ... .. <<");
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[1].kind, static_cast<u32>(C_TOK_SHR_ASSIGN));
  EXPECT_EQ(t[4].kind, static_cast<u32>(C_TOK_ARROW));
  EXPECT_EQ(t[6].kind, static_cast<u32>(C_TOK_ELLIPSIS));
  EXPECT_EQ(t[7].kind, static_cast<u32>(C_TOK_DOT));
  EXPECT_EQ(t[8].kind, static_cast<u32>(C_TOK_DOT));
  EXPECT_EQ(t[9].kind, static_cast<u32>(C_TOK_SHL));
}

TEST(CTokenizer, NumbersAndCharacterConstants) {
  struct number_case {
    const char* text;
    i64 value;
    bool is_float;
  };
  const number_case cases[] = {{"0x1F", 31, false}, {"0x1E", 30, false}, {"1e3", 1000, true}, {"017", 15, false},
                               {"123ULL", 123, false}, {"2.75", 2, true}, {"0x1p4", 16, true},
                               {".5", 0, true},        {".25e1", 2, true}, {"12.", 12, true}};
  for (const number_case& c : cases) {
    auto t = lex(c.text);
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0].value, c.value) << c.text;
    EXPECT_EQ(c_number_literal_is_float(sv(c.text)), c.is_float) << c.text;
  }
  // A plain character constant is its byte read as a signed char; a
  // prefixed one keeps the zero-extended value.
  auto chars = lex("'\\n' '\\x41' '\\101' '\\e' '\\377' L'a' L'\\xff' u'\\xffff' U'\\U0001F600'");
  ASSERT_EQ(chars.size(), 9u);
  const i64 values[] = {10, 65, 65, 27, -1, 97, 255, 0xFFFF, 0x1F600};  // '\e' is the escape character, as in gcc
  for (u64 i = 0; i < 9; ++i) EXPECT_EQ(chars[i].value, values[i]) << i;
}

TEST(CTokenizer, MalformedTokensCarryTheirMessage) {
  const char* unexpected = "unexpected character in C source";
  const char* exponent = "exponent has no digits";
  const char* escape = "malformed C escape sequence";
  const char* unterminated = "unterminated C literal";
  const char* multi = "multi-character C character constant is not supported";
  struct bad_case {
    const char* text;
    const char* error;
  } cases[] = {
      {"@", unexpected},       {"$x", unexpected},       {"`", unexpected},        {"\\", unexpected},
      {"#", unexpected},       {"\x80", unexpected},     {"0x", "invalid suffix \"x\" on integer constant"},
      {"0xg", "invalid suffix \"xg\" on integer constant"},
      {"1e", exponent},        {"1e+", exponent},        {"08", "invalid digit \"8\" in octal constant"},
      {"12abc", "invalid suffix \"abc\" on integer constant"},
      {"1.5q", "invalid suffix \"q\" on floating constant"},
      {"0x1.8", "hexadecimal floating constants require an exponent"},
      {"1uu", "invalid suffix \"uu\" on integer constant"}, {"1lul", "invalid suffix \"lul\" on integer constant"},
      {"0x1p", exponent},      {"1.0fl", "invalid suffix \"fl\" on floating constant"},
      {"0b101", "C binary constant (0b...) is not supported: write it in hexadecimal"},
      {"\"\\x\"", escape},   {"'\\u12'", escape},     {"\"abc", unterminated}, {"'a", unterminated},
      {"\"ab\ncd\"", unterminated}, {"'ab'", multi},     {"'\\u00e9'", multi},    {"''", "empty C character constant"},
  };
  for (const bad_case& c : cases) {
    auto t = lex(c.text);
    ASSERT_FALSE(t.empty()) << c.text;
    EXPECT_EQ(t.back().error, c.error) << c.text;
  }
  for (const char* good : {"10UL", "0xFFFFFFFFu", "1.5f", "1.5L", "123llu", "0", "0.5e-3", "0x1P+4f", ".75f", "'\\0'"}) {
    auto t = lex(good);
    ASSERT_EQ(t.size(), 1u) << good;
    EXPECT_EQ(t[0].error, "") << good;
  }
}

// An identifier or a punctuator after a literal carries none of the
// literal's value, width, suffix or prefix: the tokenizer clears those
// fields only after a token that set them.
TEST(CTokenizer, TokensAfterLiteralsStartClean) {
  const std::string text = "1.5f x 0x10ull + u8\"s\" y L'a' ( U\"w\" z 7 caf\\u00e9 \"t\" ;";
  token_reader reader(text, 0);
  c_parser& p = reader.p;
  const char* plain[] = {"x", "+", "y", "(", "z", "caf\xc3\xa9", ";"};
  u64 seen = 0;
  for (c_next(&p); !c_tok_is(&p, C_TOK_END); c_next(&p)) {
    const c_token& t = p.token;
    ASSERT_EQ(t.error, nullptr);
    if (t.kind == C_TOK_NUMBER || t.kind == C_TOK_STRING || t.kind == C_TOK_CHAR) continue;
    ASSERT_LT(seen, std::size(plain));
    EXPECT_EQ(std::string(t.text.data, t.text.length), plain[seen]);
    EXPECT_EQ(t.int_value, 0) << plain[seen];
    EXPECT_EQ(t.string_bytes.length, 0u) << plain[seen];
    EXPECT_EQ(t.string_width, 0u) << plain[seen];
    EXPECT_EQ(t.number_is_float + t.number_unsigned + t.number_longs + t.number_float32 + t.number_decimal, 0)
        << plain[seen];
    EXPECT_EQ(t.char_prefix_width, 0) << plain[seen];
    ++seen;
  }
  EXPECT_EQ(seen, std::size(plain));
}

TEST(CTokenizer, StringsCommentsAndIdentifiers) {
  // A numeric escape is one byte (or one element of a wide literal); a
  // universal character name and a character written in UTF-8 are encoded
  // as UTF-8 in a plain literal and as one element in a wide one.
  auto t = lex("/* c */\n y \"a\\x41\\n\" L\"ab\" \"\\xe9\\377\" caf\\u00e9 \"\\u00e9\xc3\xa9\" L\"\xc3\xa9\\xff\" "
               "u\"\\U0001F600\"");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].text, "y");
  EXPECT_EQ(t[1].text, "aA\n");
  EXPECT_EQ(t[2].text, std::string("a\0b\0\0", 5));
  EXPECT_EQ(t[3].text, "\xe9\xff");
  EXPECT_EQ(t[4].text, "caf\xc3\xa9");
  EXPECT_EQ(t[5].text, "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(t[6].text, std::string("\xe9\0\xff\0\0", 5));
  EXPECT_EQ(t[7].text, std::string("\x3d\xd8\x00\xde\0", 5));  // a surrogate pair
  auto open = lex("x /* never closed");
  EXPECT_EQ(open.size(), 1u);
}

// Each name the parser looks for is known by its value when the lexer makes
// it, whatever slot of the lexer's table it landed in; names that only
// resemble one, and every token that is no name, are none of them.
TEST(CTokenizer, KeywordsAreKnownWhenLexed) {
  const std::pair<const char*, c_keyword> cases[] = {
      {"void", C_KW_VOID}, {"char", C_KW_CHAR}, {"short", C_KW_SHORT}, {"int", C_KW_INT}, {"long", C_KW_LONG},
      {"float", C_KW_FLOAT}, {"double", C_KW_DOUBLE}, {"signed", C_KW_SIGNED}, {"unsigned", C_KW_UNSIGNED},
      {"_Bool", C_KW_BOOL}, {"_Complex", C_KW_COMPLEX}, {"complex", C_KW_COMPLEX_NAME}, {"struct", C_KW_STRUCT},
      {"union", C_KW_UNION}, {"enum", C_KW_ENUM}, {"const", C_KW_CONST},
      {"volatile", C_KW_VOLATILE}, {"restrict", C_KW_RESTRICT}, {"_Atomic", C_KW_ATOMIC},
      {"static", C_KW_STATIC}, {"extern", C_KW_EXTERN}, {"register", C_KW_REGISTER}, {"auto", C_KW_AUTO},
      {"typedef", C_KW_TYPEDEF}, {"inline", C_KW_INLINE}, {"__inline", C_KW_INLINE_ALT},
      {"__inline__", C_KW_INLINE_ALT2}, {"_Noreturn", C_KW_NORETURN}, {"_Thread_local", C_KW_THREAD_LOCAL},
      {"__thread", C_KW_THREAD_GNU}, {"_Alignas", C_KW_ALIGNAS}, {"asm", C_KW_ASM}, {"__asm", C_KW_ASM_ALT},
      {"__asm__", C_KW_ASM_ALT2}, {"if", C_KW_IF}, {"else", C_KW_ELSE}, {"while", C_KW_WHILE}, {"do", C_KW_DO},
      {"for", C_KW_FOR}, {"switch", C_KW_SWITCH}, {"case", C_KW_CASE}, {"default", C_KW_DEFAULT},
      {"break", C_KW_BREAK}, {"continue", C_KW_CONTINUE}, {"return", C_KW_RETURN}, {"goto", C_KW_GOTO},
      {"_Static_assert", C_KW_STATIC_ASSERT}, {"static_assert", C_KW_STATIC_ASSERT_NAME},
      {"sizeof", C_KW_SIZEOF}, {"_Alignof", C_KW_ALIGNOF}, {"alignof", C_KW_ALIGNOF_NAME},
      {"__real__", C_KW_REAL}, {"__imag__", C_KW_IMAG}, {"__builtin_offsetof", C_KW_BUILTIN_OFFSETOF},
      {"__builtin_complex", C_KW_BUILTIN_COMPLEX}, {"__func__", C_KW_FUNC},
      // Spelled with a universal character name, a keyword is that keyword.
      {"\\u0069nt", C_KW_INT},
      // Near misses: a letter more, fewer, in another case; one-letter names.
      {"ints", C_KW_NONE}, {"in", C_KW_NONE}, {"Int", C_KW_NONE}, {"i", C_KW_NONE}, {"__inline_", C_KW_NONE},
      {"__builtin_offsetofx", C_KW_NONE}, {"sizeof_", C_KW_NONE}, {"whilst", C_KW_NONE}, {"fi", C_KW_NONE},
      // The names a header defines are names until it is included.
      {"bool", C_KW_NONE}, {"size_t", C_KW_NONE}, {"intptr_t", C_KW_NONE}, {"uintptr_t", C_KW_NONE},
      // Tokens that are no names carry no keyword, after a keyword too.
      {"(", C_KW_NONE}, {"5", C_KW_NONE}, {"\"s\"", C_KW_NONE}, {"'c'", C_KW_NONE}, {"L\"w\"", C_KW_NONE},
  };
  std::string text;
  for (const auto& c : cases) text += std::string(c.first) + " int ";
  token_reader reader(text, 0);
  c_parser& p = reader.p;
  c_next(&p);
  for (const auto& c : cases) {
    ASSERT_EQ(p.token.error, nullptr) << c.first;
    EXPECT_EQ(p.token.keyword, c.second) << c.first;
    c_next(&p);
    EXPECT_EQ(p.token.keyword, C_KW_INT) << "after " << c.first;
    c_next(&p);
  }
  EXPECT_TRUE(c_tok_is(&p, C_TOK_END));
  EXPECT_EQ(p.token.keyword, C_KW_NONE);
}

// A literal's bytes take room by the literal's own length, not by the rest
// of the text: many small literals in a long text stay small.
TEST(CTokenizer, LiteralRoomFollowsTheLiteral) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += i % 2 ? "\"ab\\x41\" " : "L\"wide\" ";
  token_reader reader(text, 65536);
  c_parser& p = reader.p;
  u64 literals = 0;
  for (c_next(&p); c_tok_is(&p, C_TOK_STRING); c_next(&p)) {
    std::string bytes(p.token.string_bytes.data, p.token.string_bytes.length);
    EXPECT_EQ(bytes, literals % 2 ? std::string("abA") : std::string("w\0i\0d\0e\0\0", 9)) << literals;
    ++literals;
  }
  EXPECT_EQ(literals, 4000u);
  EXPECT_LT(reader.a.total_capacity, 1u << 20);
}

}  // namespace
}  // namespace korvex
