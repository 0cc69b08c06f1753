// B64 lexer: token tables, literal values, comments and the reported errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/b64/b64_lexer.h"
#include "support/source_manager.h"
#include "test_status.h"

namespace korvex {
namespace {

// Scans small B64 texts and compares the tokens, decoded values, spans and error reports with
// fixed tables. The fixture owns an arena, a diagnostic sink and a source manager; its lex()
// registers a text as a virtual file, pulls tokens up to EOF and copies them into lexed_token
// records, then gathers the reports that this scan added to the shared sink. Tests about lexer
// state, such as line counting, peeking or repeated EOF, drive a b64_lexer directly, in the order
// init, next, current or peek, dispose. A lexed_token keeps the source spelling in text and the
// unescaped bytes of a string in decoded.
struct lexed_token {
  u32 kind;
  std::string text;
  i64 value;
  std::string decoded;
  u32 start;
  u32 end;
};

// What one scan gave. The entries of messages, spans and categories with the same index belong to
// the same diagnostic.
struct lex_result {
  std::vector<lexed_token> tokens;  // up to and including EOF
  std::vector<std::string> messages;
  std::vector<text_span> spans;
  std::vector<std::string> categories;
};

// Scans a whole text with a real source file and sink.
class B64Lexer : public ::testing::Test {
 protected:
  // The arena comes first because the sink and the source manager are both initialised with it;
  // TearDown disposes of them in the reverse order for the same reason.
  void SetUp() override {
    comp_status s;
    ASSERT_OK(arena_init(&s, &arena_, 0));
    ASSERT_OK(diagnostic_sink_init(&s, &sink_, &arena_));
    ASSERT_OK(source_manager_init(&s, &sources_, &arena_));
  }
  void TearDown() override {
    source_manager_dispose(&sources_);
    diagnostic_dispose(&sink_);
    arena_dispose(&arena_);
  }

  // Can be called many times in one test: each call adds a new file, while the sink keeps the
  // reports of earlier calls.
  lex_result lex(const std::string& text) {
    comp_status s;
    string_view name = sv("t.b64");
    string_view body{text.data(), text.size()};
    u32 id = 0;
    s = source_manager_add_virtual(&s, &sources_, &name, &body, &id);
    EXPECT_TRUE(comp_status_is_ok(&s));
    // Reports from this index on belong to this scan; without it a second lex() in the same test
    // would also return the messages of the first.
    u64 first_diag = sink_.records.count;
    b64_lexer lexer;
    b64_lexer_init(&lexer, source_manager_get(&sources_, id), &sink_);
    lex_result result;
    // The bound makes a lexer that never reaches EOF end in a failed comparison instead of a hang.
    // A text of 10000 tokens or more would come back without its EOF.
    for (int guard = 0; guard < 10000; ++guard) {
      b64_lexer_next(&lexer);
      b64_token t;
      b64_lexer_current(&t, &lexer);
      EXPECT_EQ(t.span.file_id, id);
      // Text and decoded bytes are copied into strings before the lexer is disposed of. A token
      // without text has a null data pointer, which std::string must not be given, so "" stands in
      // for it.
      result.tokens.push_back({t.kind, std::string(t.text.data ? t.text.data : "", t.text.length), t.value,
                               std::string(t.decoded.data ? t.decoded.data : "", t.decoded.length), t.span.start,
                               t.span.end});
      if (t.kind == B64_TOK_EOF) break;
    }
    b64_lexer_dispose(&lexer);
    for (u64 i = first_diag; i < sink_.records.count; ++i) {
      const diagnostic* d = vector_get<diagnostic>(&sink_.records, i);
      result.messages.emplace_back(d->message.data, d->message.length);
      result.spans.push_back(d->span);
      result.categories.emplace_back(d->category.data, d->category.length);
      EXPECT_EQ(d->severity, static_cast<u32>(DIAG_ERROR));
    }
    return result;
  }

  // Keeps only the kinds, EOF included, and drops the messages, so a test that cares about reports
  // has to call lex() itself.
  std::vector<u32> kinds(const std::string& text) {
    std::vector<u32> out;
    for (const lexed_token& t : lex(text).tokens) out.push_back(t.kind);
    return out;
  }

  arena arena_{};
  diagnostic_sink sink_{};
  source_manager sources_{};
};

TEST_F(B64Lexer, EveryKeywordAndPunctuatorHasItsKind) {
  struct row {
    const char* text;
    u32 kind;
  };
  // The last rows are near misses that must stay identifiers: keywords are case-sensitive ("Fn",
  // "TRUE", "I64"), "fnx" runs on past a keyword and "i6" stops short of one.
  const row rows[] = {
      {"fn", B64_TOK_FN},         {"extern", B64_TOK_EXTERN},   {"let", B64_TOK_LET},
      {"var", B64_TOK_VAR},       {"const", B64_TOK_CONST},     {"struct", B64_TOK_STRUCT},
      {"i64", B64_TOK_I64},       {"bool", B64_TOK_BOOL},       {"if", B64_TOK_IF},
      {"else", B64_TOK_ELSE},     {"while", B64_TOK_WHILE},     {"for", B64_TOK_FOR},
      {"break", B64_TOK_BREAK},   {"continue", B64_TOK_CONTINUE}, {"return", B64_TOK_RETURN},
      {"true", B64_TOK_TRUE},     {"false", B64_TOK_FALSE},     {"cast", B64_TOK_CAST},
      {"sizeof", B64_TOK_SIZEOF}, {"typedef", B64_TOK_TYPEDEF}, {"void", B64_TOK_VOID},
      {"+", B64_TOK_PLUS},        {"-", B64_TOK_MINUS},         {"*", B64_TOK_STAR},
      {"/", B64_TOK_SLASH},       {"%", B64_TOK_PERCENT},       {"&", B64_TOK_AMPERSAND},
      {"|", B64_TOK_PIPE},        {"^", B64_TOK_CARET},         {"~", B64_TOK_TILDE},
      {"<", B64_TOK_LT},          {">", B64_TOK_GT},            {"=", B64_TOK_EQ},
      {"!", B64_TOK_BANG},        {".", B64_TOK_DOT},           {",", B64_TOK_COMMA},
      {";", B64_TOK_SEMICOLON},   {":", B64_TOK_COLON},         {"(", B64_TOK_LPAREN},
      {")", B64_TOK_RPAREN},      {"{", B64_TOK_LBRACE},        {"}", B64_TOK_RBRACE},
      {"[", B64_TOK_LBRACKET},    {"]", B64_TOK_RBRACKET},      {"==", B64_TOK_EQ_EQ},
      {"!=", B64_TOK_BANG_EQ},    {"<=", B64_TOK_LT_EQ},        {">=", B64_TOK_GT_EQ},
      {"&&", B64_TOK_AMP_AMP},    {"||", B64_TOK_PIPE_PIPE},    {"+=", B64_TOK_PLUS_EQ},
      {"-=", B64_TOK_MINUS_EQ},   {"*=", B64_TOK_STAR_EQ},      {"/=", B64_TOK_SLASH_EQ},
      {"%=", B64_TOK_PERCENT_EQ}, {"<<", B64_TOK_LT_LT},        {">>", B64_TOK_GT_GT},
      {"<<=", B64_TOK_LT_LT_EQ},  {">>=", B64_TOK_GT_GT_EQ},    {"->", B64_TOK_ARROW},
      {"Fn", B64_TOK_IDENTIFIER}, {"TRUE", B64_TOK_IDENTIFIER}, {"I64", B64_TOK_IDENTIFIER},
      {"_x9", B64_TOK_IDENTIFIER}, {"fnx", B64_TOK_IDENTIFIER}, {"i6", B64_TOK_IDENTIFIER},
  };
  for (const row& r : rows) {
    lex_result res = lex(r.text);
    // One token and EOF: a two- or three-character operator that was split would give more.
    ASSERT_EQ(res.tokens.size(), 2u) << r.text;
    EXPECT_EQ(res.tokens[0].kind, r.kind) << r.text;
    EXPECT_EQ(res.tokens[0].text, r.text);
    EXPECT_EQ(res.tokens[0].start, 0u);
    EXPECT_EQ(res.tokens[0].end, std::string(r.text).size());
    EXPECT_EQ(res.tokens[1].kind, static_cast<u32>(B64_TOK_EOF));
    EXPECT_TRUE(res.messages.empty()) << r.text;
  }
}

TEST_F(B64Lexer, KindNamesFollowTheTableAndUnknownOutside) {
  EXPECT_STREQ(b64_token_kind_name(B64_TOK_INVALID), "INVALID");
  EXPECT_STREQ(b64_token_kind_name(B64_TOK_COLON), "COLON");
  EXPECT_STREQ(b64_token_kind_name(B64_TOK_TYPEDEF), "TYPEDEF");
  EXPECT_STREQ(b64_token_kind_name(B64_TOK_ARROW), "ARROW");
  EXPECT_STREQ(b64_token_kind_name(B64_TOK_COMMENT_BLOCK), "COMMENT_BLOCK");
  // 68 and the largest u32 both lie outside the name table and must give a printable name, not an
  // out-of-range read.
  EXPECT_STREQ(b64_token_kind_name(68), "UNKNOWN");
  EXPECT_STREQ(b64_token_kind_name(0xFFFFFFFFu), "UNKNOWN");
}

TEST_F(B64Lexer, LongestMatchSplitsOperatorRuns) {
  using V = std::vector<u32>;
  // At the first '-' the next character is another '-', and "--" is no operator, so a single MINUS
  // is taken and the scan starts again at "->".
  EXPECT_EQ(kinds("x-->y"), (V{B64_TOK_IDENTIFIER, B64_TOK_MINUS, B64_TOK_ARROW, B64_TOK_IDENTIFIER, B64_TOK_EOF}));
  EXPECT_EQ(kinds("a<<=b"), (V{B64_TOK_IDENTIFIER, B64_TOK_LT_LT_EQ, B64_TOK_IDENTIFIER, B64_TOK_EOF}));
  EXPECT_EQ(kinds("a< <=b"), (V{B64_TOK_IDENTIFIER, B64_TOK_LT, B64_TOK_LT_EQ, B64_TOK_IDENTIFIER, B64_TOK_EOF}));
  // "&=" is not a B64 operator, so it falls apart into two tokens, as "++" does below.
  EXPECT_EQ(kinds("a&=b"), (V{B64_TOK_IDENTIFIER, B64_TOK_AMPERSAND, B64_TOK_EQ, B64_TOK_IDENTIFIER, B64_TOK_EOF}));
  EXPECT_EQ(kinds("i++"), (V{B64_TOK_IDENTIFIER, B64_TOK_PLUS, B64_TOK_PLUS, B64_TOK_EOF}));
  // Six characters are taken greedily as three, two and one.
  EXPECT_EQ(kinds(">>=>>>"), (V{B64_TOK_GT_GT_EQ, B64_TOK_GT_GT, B64_TOK_GT, B64_TOK_EOF}));
  // A number ends at its first non-digit, and the letters after it start an identifier without an
  // error.
  EXPECT_EQ(kinds("12ab"), (V{B64_TOK_INT_LITERAL, B64_TOK_IDENTIFIER, B64_TOK_EOF}));
}

TEST_F(B64Lexer, IntegerLiteralsWrapAndStopAtTheFirstNonDigit) {
  struct row {
    const char* text;
    i64 value;
    const char* token_text;
  };
  // Values are built modulo 2 to the 64th and read as signed: 18446744073709551615 is 2^64 - 1 and
  // becomes -1, and 9223372036854775808 is 2^63 and becomes INT64_MIN. A leading 0 does not mean
  // octal, so "09" is 9, and "0x" without digits is 0.
  const row rows[] = {
      {"0x1F", 31, "0x1F"},
      {"0XfF", 255, "0XfF"},
      {"0x", 0, "0x"},
      {"09", 9, "09"},
      {"42", 42, "42"},
      {"18446744073709551615", -1, "18446744073709551615"},
      {"9223372036854775808", INT64_MIN, "9223372036854775808"},
      {"0x1_", 1, "0x1"},
  };
  for (const row& r : rows) {
    lex_result res = lex(r.text);
    // At least two, because "0x1_" leaves the underscore behind as an identifier before EOF.
    ASSERT_GE(res.tokens.size(), 2u);
    EXPECT_EQ(res.tokens[0].kind, static_cast<u32>(B64_TOK_INT_LITERAL)) << r.text;
    EXPECT_EQ(res.tokens[0].value, r.value) << r.text;
    EXPECT_EQ(res.tokens[0].text, r.token_text);
    EXPECT_TRUE(res.messages.empty());
  }
}

TEST_F(B64Lexer, CharacterLiteralsAndEscapes) {
  struct row {
    const char* text;
    i64 value;
    bool unterminated;
  };
  // The character after the opening quote is taken as it is, even a quote: in "'''" the middle one
  // is the value 39, while in "''" the second is the value and the closing quote is then missing.
  // A lone quote has the value 0. An unknown escape such as \q stands for its own letter, and byte
  // 0xe9 gives 233, not a negative number.
  const row rows[] = {
      {"'a'", 97, false},  {"'\\n'", 10, false}, {"'\\xff'", 255, false}, {"'''", 39, false},
      {"''", 39, true},    {"'", 0, true},       {"'\\q'", 'q', false},   {"'\\0'", 0, false},
      {"'\\\\'", 92, false}, {"'\\''", 39, false}, {"'\xe9'", 0xe9, false},
  };
  for (const row& r : rows) {
    lex_result res = lex(r.text);
    ASSERT_GE(res.tokens.size(), 2u);
    EXPECT_EQ(res.tokens[0].kind, static_cast<u32>(B64_TOK_CHAR_LITERAL)) << r.text;
    EXPECT_EQ(res.tokens[0].value, r.value) << r.text;
    if (r.unterminated) {
      ASSERT_EQ(res.messages.size(), 1u) << r.text;
      EXPECT_EQ(res.messages[0], "unterminated char literal");
      EXPECT_EQ(res.categories[0], "frontend/b64_lexer");
    } else {
      EXPECT_TRUE(res.messages.empty()) << r.text;
    }
  }
}

TEST_F(B64Lexer, StringLiteralsDecodeEscapes) {
  struct row {
    const char* text;
    std::string decoded;
  };
  // \x takes at most two hex digits, so "\x123" is byte 0x12 and then '3', and with no digit at
  // all it gives a zero byte and goes on with the next character. \0 is a single zero byte, not
  // the start of an octal number. The expected strings are split or given a length because C++
  // itself would read "\x123" and "\012" as one escape and stop at a zero byte.
  const row rows[] = {
      {"\"a\\tb\"", std::string("a\tb")},
      {"\"\\x41\\x4\"", std::string("A\x04")},
      {"\"\\xZ\"", std::string("\0Z", 2)},
      {"\"\\x123\"", std::string("\x12" "3")},
      {"\"\\012\"", std::string("\0" "12", 3)},
      {"\"q\\\"r\"", std::string("q\"r")},
      {"\"\"", std::string()},
      {"\"two\nlines\"", std::string("two\nlines")},
  };
  for (const row& r : rows) {
    lex_result res = lex(r.text);
    ASSERT_GE(res.tokens.size(), 2u);
    EXPECT_EQ(res.tokens[0].kind, static_cast<u32>(B64_TOK_STRING_LITERAL)) << r.text;
    EXPECT_EQ(res.tokens[0].decoded, r.decoded) << r.text;
    // The token text stays the raw spelling, with quotes and backslashes; only decoded is changed.
    EXPECT_EQ(res.tokens[0].text, r.text);
    EXPECT_TRUE(res.messages.empty()) << r.text;
  }
}

TEST_F(B64Lexer, UnterminatedStringKeepsWhatWasDecoded) {
  lex_result res = lex("x \"abc");
  ASSERT_EQ(res.tokens.size(), 3u);
  EXPECT_EQ(res.tokens[1].kind, static_cast<u32>(B64_TOK_STRING_LITERAL));
  EXPECT_EQ(res.tokens[1].decoded, "abc");
  ASSERT_EQ(res.messages.size(), 1u);
  EXPECT_EQ(res.messages[0], "unterminated string literal");
  // The report covers the literal from its opening quote at offset 2 to the end of the text at 6,
  // not just the place where the quote is missing.
  EXPECT_EQ(res.spans[0].start, 2u);
  EXPECT_EQ(res.spans[0].end, 6u);
}

TEST_F(B64Lexer, StringLongerThanAnyFixedBufferIsKeptWhole) {
  std::string body(20000, 'z');
  // Places an escape in the middle, so decoding has to work far into the literal too; two source
  // characters become one, and 20000 turn into 19999.
  body[10000] = '\\';
  body[10001] = 'n';
  lex_result res = lex("\"" + body + "\"");
  ASSERT_GE(res.tokens.size(), 2u);
  std::string expected = body.substr(0, 10000) + "\n" + body.substr(10002);
  EXPECT_EQ(res.tokens[0].decoded, expected);
}

TEST_F(B64Lexer, CommentsAndWhitespaceAreSkipped) {
  using V = std::vector<u32>;
  EXPECT_EQ(kinds("a // rest of line\nb"), (V{B64_TOK_IDENTIFIER, B64_TOK_IDENTIFIER, B64_TOK_EOF}));
  EXPECT_EQ(kinds("a /* x\n y */ b"), (V{B64_TOK_IDENTIFIER, B64_TOK_IDENTIFIER, B64_TOK_EOF}));
  EXPECT_EQ(kinds("a // no newline"), (V{B64_TOK_IDENTIFIER, B64_TOK_EOF}));
  EXPECT_EQ(kinds("a / b /= c"),
            (V{B64_TOK_IDENTIFIER, B64_TOK_SLASH, B64_TOK_IDENTIFIER, B64_TOK_SLASH_EQ, B64_TOK_IDENTIFIER,
               B64_TOK_EOF}));
  // A block comment without its end takes the rest of the text and is
  // said once, where it begins.
  lex_result res = lex("a\n  /* abc }");
  ASSERT_EQ(res.tokens.size(), 2u);
  EXPECT_EQ(res.tokens[1].kind, static_cast<u32>(B64_TOK_EOF));
  ASSERT_EQ(res.messages.size(), 1u);
  EXPECT_EQ(res.messages[0], "unterminated comment");
  EXPECT_EQ(res.spans[0].start, 4u);
}

TEST_F(B64Lexer, EmptyTextGivesEofRepeatedly) {
  comp_status s;
  string_view name = sv("e.b64");
  string_view body = sv("");
  u32 id = 0;
  ASSERT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
  b64_lexer lexer;
  b64_lexer_init(&lexer, source_manager_get(&sources_, id), &sink_);
  // Drives the lexer by hand because lex() stops at its first EOF. Calling next past the end must
  // keep giving EOF with the empty span 0 to 0.
  for (int i = 0; i < 3; ++i) {
    b64_lexer_next(&lexer);
    b64_token t;
    b64_lexer_current(&t, &lexer);
    EXPECT_EQ(t.kind, static_cast<u32>(B64_TOK_EOF));
    EXPECT_EQ(t.span.start, 0u);
    EXPECT_EQ(t.span.end, 0u);
  }
  b64_lexer_dispose(&lexer);
}

TEST_F(B64Lexer, InvalidBytesAreReportedAndSkipped) {
  struct row {
    const char* text;
    const char* message;
  };
  // Form feed and vertical tab are not B64 whitespace, so they are refused like '#'. A byte above
  // 0x7f is reported by itself, and the message always shows two hex digits.
  const row rows[] = {
      {"#", "invalid character: '#' (0x23)"},
      {"\xc3", "invalid character: '\xc3' (0xc3)"},
      {"\f", "invalid character: '\f' (0x0c)"},
      {"\v", "invalid character: '\v' (0x0b)"},
      {"@", "invalid character: '@' (0x40)"},
  };
  for (const row& r : rows) {
    // The letters on both sides show that exactly one byte is skipped: 'a' and 'b' must still come
    // out as separate identifiers.
    lex_result res = lex(std::string("a") + r.text + "b");
    ASSERT_EQ(res.tokens.size(), 4u) << r.text;
    EXPECT_EQ(res.tokens[1].kind, static_cast<u32>(B64_TOK_INVALID));
    EXPECT_EQ(res.tokens[1].text, r.text);
    EXPECT_EQ(res.tokens[2].kind, static_cast<u32>(B64_TOK_IDENTIFIER));
    ASSERT_EQ(res.messages.size(), 1u);
    EXPECT_EQ(res.messages[0], r.message);
    EXPECT_EQ(res.spans[0].start, 1u);
    EXPECT_EQ(res.spans[0].end, 2u);
  }
}

TEST_F(B64Lexer, LineCountFollowsNewlinesInWhitespaceAndComments) {
  comp_status s;
  string_view name = sv("l.b64");
  string_view body = sv("a\n/* \n */ b \"x\ny\" c");
  u32 id = 0;
  ASSERT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
  b64_lexer lexer;
  b64_lexer_init(&lexer, source_manager_get(&sources_, id), &sink_);
  b64_lexer_next(&lexer);
  // The newline after 'a' is not counted yet: it is read by the next call, as whitespace before
  // the following token.
  EXPECT_EQ(lexer.line, 1u);
  b64_lexer_next(&lexer);  // b
  EXPECT_EQ(lexer.line, 3u);
  // The second newline is at offset 5, inside the comment, so the current line starts at 6.
  EXPECT_EQ(lexer.line_start, 6u);
  b64_lexer_next(&lexer);  // the string: its newline does not count
  b64_lexer_next(&lexer);  // c
  EXPECT_EQ(lexer.line, 3u);
  b64_lexer_dispose(&lexer);
}

TEST_F(B64Lexer, PeekHoldsOneTokenAndExpectReports) {
  comp_status s;
  string_view name = sv("p.b64");
  string_view body = sv("let x");
  u32 id = 0;
  ASSERT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
  b64_lexer lexer;
  b64_lexer_init(&lexer, source_manager_get(&sources_, id), &sink_);
  b64_lexer_next(&lexer);
  b64_token peeked;
  b64_lexer_peek(&peeked, &lexer);
  EXPECT_EQ(peeked.kind, static_cast<u32>(B64_TOK_IDENTIFIER));
  // Peeking must leave the current token alone.
  EXPECT_EQ(lexer.current.kind, static_cast<u32>(B64_TOK_LET));
  b64_lexer_peek(&peeked, &lexer);  // a second peek does not scan again
  EXPECT_EQ(peeked.span.start, 4u);
  // A mismatch returns false, adds one report and does not move on, so the same token can still be
  // tried against another kind.
  EXPECT_FALSE(b64_lexer_expect(&lexer, B64_TOK_FN));
  EXPECT_EQ(lexer.current.kind, static_cast<u32>(B64_TOK_LET));
  ASSERT_EQ(sink_.records.count, 1u);
  const diagnostic* d = vector_get<diagnostic>(&sink_.records, 0);
  EXPECT_EQ(std::string(d->message.data, d->message.length), "expected 'fn', got 'let'");
  EXPECT_TRUE(b64_lexer_expect(&lexer, B64_TOK_LET));
  // A match does move on, and the new current token is the identifier peeked at before.
  EXPECT_EQ(lexer.current.kind, static_cast<u32>(B64_TOK_IDENTIFIER));
  // Had the peeked token been lost or scanned twice, EOF would not come exactly here.
  b64_lexer_next(&lexer);
  EXPECT_EQ(lexer.current.kind, static_cast<u32>(B64_TOK_EOF));
  b64_lexer_dispose(&lexer);
}

TEST_F(B64Lexer, NullLexerSourceAndSinkAreTolerated) {
  // With no lexer each call must return quietly, and the two that fill in a token must set its
  // kind to INVALID instead of leaving it unset.
  b64_lexer_init(nullptr, nullptr, nullptr);
  b64_lexer_next(nullptr);
  b64_token t;
  b64_lexer_current(&t, nullptr);
  EXPECT_EQ(t.kind, static_cast<u32>(B64_TOK_INVALID));
  b64_lexer_peek(&t, nullptr);
  EXPECT_EQ(t.kind, static_cast<u32>(B64_TOK_INVALID));
  EXPECT_FALSE(b64_lexer_expect(nullptr, B64_TOK_FN));

  b64_lexer lexer;
  b64_lexer_init(&lexer, nullptr, nullptr);
  b64_lexer_next(&lexer);
  // A lexer without a source behaves as if its text were empty, and its tokens carry file id 0.
  EXPECT_EQ(lexer.current.kind, static_cast<u32>(B64_TOK_EOF));
  EXPECT_EQ(lexer.current.span.file_id, 0u);
  EXPECT_FALSE(b64_lexer_expect(&lexer, B64_TOK_FN));  // no sink: nothing to report into
  b64_lexer_dispose(&lexer);
}

}  // namespace
}  // namespace korvex
