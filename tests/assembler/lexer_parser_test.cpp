// Tokens, integer literals, registers and the statement/operand model.
#include <gtest/gtest.h>

#include "assembler/asm_fixture.h"

namespace korvex::test {
namespace {

// The EOF token is pushed before the loop ends, so every count a caller checks includes it: "1.5"
// gives two tokens. The size limit breaks out once 101 tokens are held, so a lexer that keeps
// missing the end fails a test instead of hanging it.
std::vector<asm_token> lex_all(asm_fixture& f) {
  std::vector<asm_token> out;
  for (;;) {
    asm_token t = asm_lexer_next(&f.lexer);
    out.push_back(t);
    if (t.kind == ASM_TOKEN_EOF || out.size() > 100) break;
  }
  return out;
}

std::string text_of(const string_view& v) { return std::string(v.data, v.length); }

TEST(Lexer, TokenKindsAndComments) {
  // All three comment styles (;, # and //) and the line ends leave no token behind. ".DATA" and
  // "Dq" are directives whatever their case, while ".c" is no known directive and stays an
  // identifier. $, @ and ? belong to a name, so the last line gives four identifiers.
  asm_fixture f("lbl: mov EAX, [rbx+8*2] ; comment\n# more\n.DATA Dq 'c' \"s\\\"q\" // tail\n-,:\n$a @b .c x?y\n");
  std::vector<asm_token> t = lex_all(f);
  const u32 expected[] = {ASM_TOKEN_IDENTIFIER, ASM_TOKEN_COLON,    ASM_TOKEN_IDENTIFIER, ASM_TOKEN_REGISTER,
                          ASM_TOKEN_COMMA,      ASM_TOKEN_LBRACKET, ASM_TOKEN_REGISTER,   ASM_TOKEN_PLUS,
                          ASM_TOKEN_INTEGER,    ASM_TOKEN_STAR,     ASM_TOKEN_INTEGER,    ASM_TOKEN_RBRACKET,
                          ASM_TOKEN_DIRECTIVE,  ASM_TOKEN_DIRECTIVE, ASM_TOKEN_STRING,    ASM_TOKEN_STRING,
                          ASM_TOKEN_MINUS,      ASM_TOKEN_COMMA,    ASM_TOKEN_COLON,      ASM_TOKEN_IDENTIFIER,
                          ASM_TOKEN_IDENTIFIER, ASM_TOKEN_IDENTIFIER, ASM_TOKEN_IDENTIFIER, ASM_TOKEN_EOF};
  // This must stop the test on a mismatch, because the loop below indexes expected by the size of
  // t.
  ASSERT_EQ(t.size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].kind, expected[i]) << i << " " << text_of(t[i].text);
  // The id names the register and not its width: EAX gets the same 1 as rax.
  EXPECT_EQ(t[3].register_id, 1u);
  EXPECT_EQ(text_of(t[15].name), "s\\\"q");  // escapes are left in the name
  EXPECT_EQ(text_of(t[15].text), "\"s\\\"q\"");
  EXPECT_EQ(text_of(t[14].name), "c");
  EXPECT_TRUE(f.messages().empty());
}

TEST(Lexer, IntegerLiterals) {
  // A leading zero does not mean octal ("08" is 8), and underscores may be doubled or follow the
  // prefix directly. The largest value accepted is 2^64 - 1, written once in hex and once in
  // decimal.
  const std::pair<const char*, u64> good[] = {
      {"0x_1F", 31}, {"1__0", 10}, {"0B11", 3}, {"08", 8}, {"0xFFFFFFFFFFFFFFFF", ~0ull},
      {"18446744073709551615", ~0ull}, {"0x1234_5678", 0x12345678}, {"42", 42}, {"0", 0},
  };
  for (const auto& [text, value] : good) {
    // Both outputs start with wrong values, so the checks pass only if the call writes them.
    u64 v = 1;
    bool too_large = true;
    EXPECT_TRUE(asm_parse_integer_value(sv(text), &v, &too_large)) << text;
    EXPECT_EQ(v, value) << text;
    EXPECT_FALSE(too_large) << text;
  }
  for (const char* bad : {"0x", "0b102", "12abc", "", "0xG", "1.5"}) {
    u64 v;
    // Malformed text has to clear the flag, which is what lets a caller tell "0xG" from a
    // well-formed number that is too big.
    bool too_large = true;
    EXPECT_FALSE(asm_parse_integer_value(sv(bad), &v, &too_large)) << bad;
    EXPECT_FALSE(too_large) << bad;
  }
  // Values above 64 bits do not wrap: they are refused as too large.
  for (const char* large : {"18446744073709551616", "0x1_0000_0000_0000_0000", "99999999999999999999999999999999",
                            "0b1" "0000000000000000000000000000000000000000000000000000000000000000"}) {
    u64 v = 1;
    bool too_large = false;
    EXPECT_FALSE(asm_parse_integer_value(sv(large), &v, &too_large)) << large;
    EXPECT_TRUE(too_large) << large;
  }
  // The integer parser refuses "1.5" above; the lexer takes it whole as one real token, not as 1,
  // a dot and 5.
  asm_fixture f("1.5");
  std::vector<asm_token> t = lex_all(f);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, ASM_TOKEN_REAL);
  EXPECT_EQ(text_of(t[0].text), "1.5");
}

TEST(Lexer, RegistersAndDirectives) {
  // Ids run on from one register group to the next: 1 to 16 for the general registers, 17 for rip,
  // xmm from 18 (xmm3 is 21), ymm from 34, st from 50 and mm up to 65. 0 means no register, so r7,
  // r16 and xmm16 fall outside their groups.
  const std::pair<const char*, u32> regs[] = {
      {"rax", 1}, {"EAX", 1}, {"al", 1}, {"ah", 1}, {"sil", 7}, {"r8", 9}, {"R15B", 16}, {"r9d", 10},
      {"r12w", 13}, {"rip", 17}, {"Xmm3", 21}, {"xmm15", 33}, {"ymm0", 34}, {"st", 50}, {"mm7", 65},
      {"r16", 0}, {"xmm16", 0}, {"ptr", 0}, {"r7", 0}, {"mm8", 0},
  };
  for (const auto& [name, id] : regs) EXPECT_EQ(asm_lookup_register(sv(name)), id) << name;
  // al and ah share an id, so the high byte half is told only through this second output.
  u8 high = 0;
  asm_lookup_register(sv("bh"), &high);
  EXPECT_EQ(high, 1);
  for (const char* word : {".text", "TEXT", "dq", "short", ".Globl", "long"}) EXPECT_TRUE(asm_is_known_directive(sv(word)));
  // One leading dot is optional, but no more than one: ".text" and "TEXT" pass and "..text" does
  // not.
  for (const char* word : {"..text", "", "ptr", ".intel_syntax"}) EXPECT_FALSE(asm_is_known_directive(sv(word)));
  EXPECT_STREQ(asm_register_name(9), "r8");
  EXPECT_STREQ(asm_register_name(50), "st(0)");
  // 66 is one past mm7, the last id; a number out of range still gives a printable string.
  EXPECT_STREQ(asm_register_name(66), "unknown");
  EXPECT_STREQ(asm_token_kind_name(13), "star");
  EXPECT_STREQ(asm_token_kind_name(15), "real");
  EXPECT_STREQ(asm_token_kind_name(16), "unknown");
}

TEST(Lexer, WithoutSourceGivesZeroToken) {
  // A zeroed lexer has no source to read, so the call has to return a zero token without touching
  // one.
  asm_lexer lexer{};
  asm_token t = asm_lexer_next(&lexer);
  EXPECT_EQ(t.kind, ASM_TOKEN_INVALID);
  EXPECT_EQ(t.span.end, 0u);
  comp_status s;
  EXPECT_EQ(asm_lexer_init(&s, nullptr, nullptr, nullptr).code, STATUS_INVALID_ARGUMENT);
}

TEST(Parser, StatementsAndLabels) {
  asm_fixture f("start:\nloop: add rax, 1\n.data\nmsg: .byte \"hi\\n\", 0\nfoo\n:\n");
  comp_status s = f.parse();
  // "foo" then ":" on the next line: foo is a mnemonic; the lone colon is an error.
  EXPECT_EQ(s.code, STATUS_REPORTED);
  // The same text without its last two lines parses, which pins the error above on "foo" and the
  // lone colon.
  asm_fixture g("start:\nloop: add rax, 1\n.data\nmsg: .byte \"hi\\n\", 0\n");
  s = g.parse();
  ASSERT_TRUE(comp_status_is_ok(&s));
  ASSERT_EQ(g.program.statements.count, 4u);
  EXPECT_TRUE(g.statement(0)->has_label);
  // A label alone on its line makes a statement of its own with an empty mnemonic, while "loop:"
  // shares one with its add. That is why five labels and operations come to four statements.
  EXPECT_EQ(g.statement(0)->mnemonic.length, 0u);
  EXPECT_EQ(text_of(g.statement(1)->label), "loop");
  EXPECT_EQ(text_of(g.statement(1)->mnemonic), "add");
  EXPECT_EQ(g.statement(1)->operands.count, 2u);
  EXPECT_EQ(g.statement(2)->directive_kind, ASM_DIRECTIVE_DATA);
  const asm_statement* bytes = g.statement(3);
  EXPECT_EQ(bytes->directive_kind, ASM_DIRECTIVE_BYTE);
  ASSERT_EQ(bytes->directive_args.count, 4u);
  // A string in .byte becomes one operand per byte, after escapes are resolved: h, i and the
  // newline give 104, 105 and 10, and the plain 0 follows as the fourth.
  const i64 expected[] = {104, 105, 10, 0};
  for (u64 i = 0; i < 4; ++i) EXPECT_EQ(vector_get<asm_operand>(&bytes->directive_args, i)->value, expected[i]);
}

TEST(Parser, MemoryOperands) {
  struct memory_case {
    const char* text;
    // Register ids as asm_lookup_register gives them, with 0 for an absent part.
    u32 base, index;
    u8 scale;
    i64 displacement;
    const char* symbol;
    u8 rip;
  };
  // Terms may come in any order, and a scale of 1 stands where no index is written. Only the total
  // displacement counts: 0x80000000 + 0x7fffffff passes the signed 32-bit range on the way, yet
  // the sum ends at 0. In "[1*rsi + rdi]" the written scale makes rsi the index, though it comes
  // first.
  const memory_case cases[] = {
      {"[rax + rbx*4 - 8]", 1, 4, 4, -8, "", 0},
      {"[rbx*4 + rax]", 1, 4, 4, 0, "", 0},
      {"[rip + msg]", 17, 0, 1, 0, "msg", 1},
      {"[msg - 4]", 0, 0, 1, -4, "msg", 0},
      {"[0x80000000 + 0x7fffffff - 0xffffffff]", 0, 0, 1, 0, "", 0},
      {"[rax - 0x80000000]", 1, 0, 1, -2147483648LL, "", 0},
      // a number may carry its own sign: subtracting -8 adds 8
      {"[rax - -8]", 1, 0, 1, 8, "", 0},
      {"[rax + -8]", 1, 0, 1, -8, "", 0},
      {"[-8 + rax]", 1, 0, 1, -8, "", 0},
      {"[rax - 8 + rbx*4]", 1, 4, 4, -8, "", 0},
      {"[r12 + r13*8 + 0x10]", 13, 14, 8, 16, "", 0},
      // the scale before its index, as disassemblers print it
      {"[rax + 8*rbx]", 1, 4, 8, 0, "", 0},
      {"[8*rbx + rax + 4]", 1, 4, 8, 4, "", 0},
      {"[2*r12 - 8]", 0, 13, 2, -8, "", 0},
      {"[msg + 4*rcx]", 0, 2, 4, 0, "msg", 0},
      {"[1*rsi + rdi]", 8, 7, 1, 0, "", 0},
  };
  for (const memory_case& c : cases) {
    asm_fixture f(std::string("mov rax, ") + c.text + "\n");
    comp_status s = f.parse();
    ASSERT_TRUE(comp_status_is_ok(&s)) << c.text;
    // The memory text is the second operand of the only statement, after rax.
    const asm_operand* op = f.operand(0, 1);
    ASSERT_NE(op, nullptr) << c.text;
    EXPECT_EQ(op->kind, ASM_OPERAND_MEMORY) << c.text;
    EXPECT_EQ(op->base, c.base) << c.text;
    EXPECT_EQ(op->index, c.index) << c.text;
    EXPECT_EQ(op->scale, c.scale) << c.text;
    EXPECT_EQ(op->displacement, c.displacement) << c.text;
    EXPECT_EQ(text_of(op->symbol), c.symbol) << c.text;
    EXPECT_EQ(op->rip_relative, c.rip) << c.text;
  }
}

TEST(Parser, OperandSizesAndKinds) {
  // "xmmword" is a size word only before "ptr" or "[": alone it names a symbol.
  asm_fixture f("x qword ptr [rax], QWORD [rax], byte ptr [rbx], sil, esi, -5, short target, r9w, xmm1, ah, xmmword\n");
  comp_status s = f.parse();
  ASSERT_TRUE(comp_status_is_ok(&s));
  // Sizes are in bits, and 0 means the text gave none, as for -5 and the bare xmmword. "ptr" may
  // be left out after QWORD, and "short" marks its symbol with 16.
  const std::pair<u32, u32> expected[] = {
      {ASM_OPERAND_MEMORY, 64},  {ASM_OPERAND_MEMORY, 64},  {ASM_OPERAND_MEMORY, 8},
      {ASM_OPERAND_REGISTER, 8}, {ASM_OPERAND_REGISTER, 32}, {ASM_OPERAND_IMMEDIATE, 0},
      {ASM_OPERAND_SYMBOL, 16},  {ASM_OPERAND_REGISTER, 16}, {ASM_OPERAND_REGISTER, 128},
      {ASM_OPERAND_REGISTER, 8}, {ASM_OPERAND_SYMBOL, 0},
  };
  ASSERT_EQ(f.statement(0)->operands.count, 11u);
  for (u64 i = 0; i < 11; ++i) {
    EXPECT_EQ(f.operand(0, i)->kind, expected[i].first) << i;
    EXPECT_EQ(f.operand(0, i)->size, expected[i].second) << i;
  }
  EXPECT_EQ(f.operand(0, 5)->value, -5);
  EXPECT_EQ(f.operand(0, 9)->high_byte, 1);
}

TEST(Parser, SectionAndGlobalStringArguments) {
  asm_fixture f(".section \".my data\", \"dr\"\n.global \"odd name\", main,\n");
  comp_status s = f.parse();
  ASSERT_TRUE(comp_status_is_ok(&s));
  // A quoted section name turns into a symbol operand with the quotes dropped, so names with
  // spaces take the same path as plain ones.
  const asm_operand* name = vector_get<asm_operand>(&f.statement(0)->directive_args, 0);
  EXPECT_EQ(name->kind, ASM_OPERAND_SYMBOL);
  EXPECT_EQ(text_of(name->name), ".my data");
  EXPECT_EQ(f.statement(1)->directive_args.count, 2u);  // a trailing comma is accepted
}

TEST(Parser, ByteStringEscapes) {
  asm_fixture f(".byte \"\\x41\\x4g\\q\\\\\\0\\t\\r\\\"\\x\"\n");
  comp_status s = f.parse();
  ASSERT_TRUE(comp_status_is_ok(&s));
  const asm_statement* st = f.statement(0);
  // \x takes up to two hex digits and stops at the first other character: \x4g gives 4 and then g,
  // and \x with no digits gives 0. An unknown escape such as \q keeps just its letter.
  const i64 expected[] = {0x41, 4, 'g', 'q', '\\', 0, 9, 13, '"', 0};
  ASSERT_EQ(st->directive_args.count, sizeof expected / sizeof expected[0]);
  for (u64 i = 0; i < st->directive_args.count; ++i)
    EXPECT_EQ(vector_get<asm_operand>(&st->directive_args, i)->value, expected[i]) << i;
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

TEST(Parser, BadLineFailsTheParseEvenWithoutASink) {
  asm_fixture f("nop\nmov rax, [rax*3]\n");
  // Both sinks have to go before parse runs. The scale 3 is still an error, and with nowhere to
  // report it the status is the only sign of it.
  f.parser.sink = nullptr;
  f.lexer.sink = nullptr;
  comp_status s = f.parse();
  EXPECT_EQ(s.code, STATUS_REPORTED);
  EXPECT_TRUE(f.messages().empty());
}

}  // namespace
}  // namespace korvex::test
