// BASIC builtin calls evaluated as expressions inside one routine: constant
// calls fold to constants and emit nothing; other calls become inline IR or
// calls of run-time routines by name, checked as IR text and by the
// verifier; names no builtin takes give status 3.
#include <array>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_builtin.h"
#include "ir/ir_canonical.h"
#include "ir/ir_verifier.h"
#include "test_status.h"

namespace korvex {
namespace {

using std::string;

// Sets up by hand the front-end state that one routine needs, so that a single expression can be
// evaluated without a whole program. A test declares its variables, then calls eval for BASIC text
// or call for ready-made values, and reads the result, the diagnostics and the emitted IR.
// Instructions collect in the body block, while variable slots go to the entry block. body_ir and
// verifies close both blocks with terminators, so evaluation has to come before them. Because
// evaluations in one test share the module and the sink, literals and messages add up until SetUp
// runs again.
class PbBuiltin : public test::FrontendFixture {
 protected:
  // The base SetUp runs first, because what follows uses its arena_, module_ and sink_. The
  // context then points at fe_ and the builder at the module, and last come the function and its
  // blocks, which the builder needs before it can emit. Some tests call this again between rows.
  void SetUp() override {
    FrontendFixture::SetUp();
    // Both structs are reset here and not only by their initialisers, since a test that calls
    // SetUp again reuses the same object and would otherwise keep pointers into the disposed
    // arena.
    fe_ = pb_frontend{};
    ctx_ = pb_lower_ctx{};
    comp_status s;
    fe_.module = &module_;
    fe_.diagnostics = &sink_;
    for (vector* v : {&fe_.lines, &fe_.routines, &fe_.typedefs, &fe_.udts, &fe_.equates, &fe_.macros, &fe_.globals,
                      &fe_.exports, &fe_.asm_texts, &fe_.imports, &fe_.hooks})
      ASSERT_OK(vector_init(&s, v, &arena_, 8, 0));
    // The loop above has given this vector an element size of 8. It is set up again with the size
    // of pb_routine, because declare_routine pushes whole routines into it.
    ASSERT_OK(vector_init(&s, &fe_.routines, &arena_, sizeof(pb_routine), 4));
    ctx_.fe = &fe_;
    ASSERT_OK(vector_init(&s, &ctx_.vars, &arena_, sizeof(pb_var), 16));
    ASSERT_OK(hash_map_init(&s, &ctx_.var_map, &arena_, 64));
    ASSERT_OK(ir_builder_init(&s, &ctx_.builder, &module_));
    string_view name = sv("f");
    ir_type void_type = pb_ir_void();
    ctx_.function = ir_module_create_function(&module_, &name, &void_type);
    string_view entry = sv("entry"), body = sv("body");
    // The entry block is kept apart from the body so that the slots of declared variables do not
    // appear in the text that tests compare.
    ctx_.entry_block = ir_function_create_block(ctx_.function, &entry);
    body_ = ir_function_create_block(ctx_.function, &body);
    ir_builder_set_function(&ctx_.builder, ctx_.function);
    // Emission starts in the body. Lowering may move the builder to a new block later, which
    // body_ir allows for.
    ir_builder_set_block(&ctx_.builder, body_);
  }

  // Declares a variable whose value is not known while compiling.
  void declare(const char* name, pb_type_kind kind) {
    pb_type type = pb_type_from_kind(kind);
    pb_var* var = pb_create_var(&ctx_, sv(name), &type, 0, nullptr);
    ASSERT_NE(var, nullptr) << name;
    // With these flags cleared, a read of the variable has to become a load. Otherwise a value
    // known at compile time could fold the call under test and leave no IR to compare.
    var->has_const_int = 0;
    var->has_const_float = 0;
    var->has_const_text = 0;
  }

  // A dynamic array `name` whose data and count slots are entry allocas.
  // A STRING array: dynamic with `count` 0, else fixed of `count` elements.
  void declare_array(const char* name, u64 count, i64 lower_bound) {
    pb_type type = pb_type_from_kind(PB_TYPE_ARRAY);
    type.ir = pb_ir_ptr();
    // The array type holds only a pointer to its element type, so the element is static and
    // outlives this call.
    static pb_type element = pb_type_string();
    type.element = &element;
    pb_var* var = pb_create_var(&ctx_, sv(name), &type, count, nullptr);
    ASSERT_NE(var, nullptr);
    // The lower bound is set apart from the element count: 5 elements with lower bound 2 is how
    // the bounds test declares its fixed array.
    pb_array_set_initial_lower(&ctx_, var, lower_bound, text_span{});
  }

  // Fills in the name and leaves the other fields zero, which is enough for tests that look a
  // routine up by name.
  void declare_routine(const char* name) {
    pb_routine r{};
    r.name = sv(name);
    comp_status s;
    ASSERT_OK(vector_push(&s, &fe_.routines, &r));
  }

  // Evaluates an expression; the status is kept in `status_`.
  pb_value eval(const string& text) {
    // Starts from a zeroed value, so after a failed evaluation the result does not carry over
    // fields from an earlier one. A test that expects success checks status_ first.
    pb_value out{};
    string_view view = pb_arena_sv(&arena_, string_view{text.data(), text.size()});
    status_ = pb_eval_expr(&status_, &ctx_, view, text_span{1, 0, static_cast<u32>(text.size())}, &out);
    return out;
  }

  // Calls the dispatcher straight with already evaluated arguments.
  comp_status call(const char* name, std::vector<pb_value> values, pb_value* out) {
    // This way skips the expression parser, so a test can pass shapes that are awkward to write as
    // text, such as an array given as a pointer constant. The status is returned and status_ stays
    // as it was, unless the test assigns it.
    vector args{};
    comp_status s;
    EXPECT_OK(vector_init(&s, &args, &arena_, sizeof(pb_value), 4));
    for (const pb_value& v : values) EXPECT_OK(vector_push(&s, &args, &v));
    pb_expr_lexer lexer{};
    // The lexer has a context and a source position but no text to read; the arguments are already
    // in the vector.
    lexer.ctx = &ctx_;
    lexer.span = text_span{1, 2, 3};
    *out = pb_value{};
    return pb_builtin_call(&s, &lexer, sv(name), &args, out);
  }

  // The instructions emitted into the body block (entry allocas left out).
  // Closes the function on first use: the entry branches to the body and
  // the body returns.
  string body_ir() {
    // Returns the body's instructions without the final return, so a fully folded call gives an
    // empty string. The text can hold more than one block when lowering has branched.
    comp_status s;
    // The lowering may have gone on in a block after a run-time test.
    ir_basic_block* last = ctx_.builder.block && ctx_.builder.block != ctx_.entry_block ? ctx_.builder.block : body_;
    // Terminators are added only where they are missing, so a second call, as when verifies
    // follows a comparison, changes nothing and returns the same text.
    if (!pb_block_terminated(ctx_.entry_block)) {
      ir_builder_set_block(&ctx_.builder, ctx_.entry_block);
      EXPECT_OK(ir_builder_emit_branch(&s, &ctx_.builder, body_, nullptr));
    }
    // The return goes into the block where lowering stopped, not always into body. For CEIL(d)
    // that is pb_raised_anon_1, reached after the range test; body itself already ends in its
    // conditional branch.
    if (!pb_block_terminated(last)) {
      ir_builder_set_block(&ctx_.builder, last);
      EXPECT_OK(ir_builder_emit_return(&s, &ctx_.builder, 0, nullptr, nullptr));
    }
    string text = ir_text(&module_);
    // Cutting after this header drops the entry block with its slots. If the header is not found,
    // the whole module text comes back, so that a failed comparison shows what was there.
    u64 start = text.find("  block body\n");
    if (start == string::npos) return text;
    string body = text.substr(start + std::strlen("  block body\n"));
    // The search runs from the end, so the cut falls at the last return. Blocks created after body
    // stay in the result.
    u64 ret = body.rfind("    ret");
    return ret == string::npos ? body : body.substr(0, ret);
  }

  // The result of body_ir is dropped on purpose; it is called to close the blocks before the
  // verifier sees them. On failure the verifier's message and the whole module are printed, since
  // the numbered instructions make little sense alone.
  bool verifies() {
    body_ir();
    comp_status v;
    v = ir_verify_module(&v, &module_);
    if (!comp_status_is_ok(&v)) ADD_FAILURE() << string(v.message.data, v.message.length) << "\n" << ir_text(&module_);
    return comp_status_is_ok(&v);
  }

  // Built from pointer and length, so zero bytes inside a text, as in NUL$(3), survive the
  // comparison.
  static string text_of(const pb_value& v) { return string(v.text.data, v.text.length); }

  // Renders the diagnostics in the order they were recorded as "code category: message", for
  // example "10001 frontend/pb_frontend: LEN takes 1 argument". Tests compare this whole line,
  // which ties them to the code and category as well as the wording.
  std::vector<string> messages() {
    std::vector<string> out;
    for (u64 i = 0; i < sink_.records.count; ++i) {
      const diagnostic* d = vector_get<diagnostic>(&sink_.records, i);
      out.push_back(std::to_string(d->code) + " " + string(d->category.data, d->category.length) + ": " +
                    string(d->message.data, d->message.length));
    }
    return out;
  }

  pb_frontend fe_{};
  pb_lower_ctx ctx_{};
  // The block where emission starts, kept because the builder may have moved on by the time
  // body_ir links the entry to it.
  ir_basic_block* body_ = nullptr;
  // Holds the outcome of the latest eval; the next one overwrites it.
  comp_status status_{};
};

// ---------------------------------------------------------------------------
// Constant folding: no instruction is emitted.
// ---------------------------------------------------------------------------

TEST_F(PbBuiltin, ConstantStringCallsFoldToStrings) {
  // Some answers follow from byte arithmetic. WCHR$(9786) is ":" because 9786 is 0x263A and its
  // low byte 0x3A is a colon. SCAN$ gives its position as a character, so position 3 is the byte
  // \x03. STRING$ repeats the first byte of a text, or a blank when the text is empty or missing.
  // STR$ of a SINGLE uses 7 digits, which hides the error a third of 1 would show at 15.
  // FORMAT$(42, "00000") goes through the same mask rules as the direct folding tests.
  struct row {
    const char* expression;
    string want;
  } rows[] = {
      {"LEFT$(\"abc\", 2)", "ab"},
      {"left$(\"abc\", 5)", "abc"},
      {"RIGHT$(\"abc\", -1)", ""},
      {"MID$(\"hello\", 2)", "ello"},
      {"MID$(\"hello\", 0, 2)", "he"},
      {"UCASE$(\"aBc1\")", "ABC1"},
      {"LCASE$(\"AbC\")", "abc"},
      {"TRIM$(\"  a  \")", "a"},
      {"LTRIM$(\"  a  \")", "a  "},
      {"RTRIM$(\"  a  \")", "  a"},
      {"CHR$(72, 105)", "Hi"},
      {"STRING$(3, 65)", "AAA"},
      {"STRING$(3, \"ABC\")", "AAA"},
      {"STRING$(3, \"\")", "   "},
      {"STRING$(3)", "   "},
      {"SPACE$(-2)", ""},
      {"STR$(42)", "42"},
      // A float keeps its fraction: %.15G, or %.7G for a SINGLE; a CUR
      // amount is exact.
      {"STR$(2.9)", "2.9"},
      {"STR$(-2.9)", "-2.9"},
      {"STR$(0.1 + 0.2)", "0.3"},
      {"STR$(1 / 3.0)", "0.333333333333333"},
      {"STR$(CSNG(1 / 3.0))", "0.3333333"},
      {"STR$(CSNG(0.1) * 3)", "0.3"},
      {"STR$(1E20)", "1E+20"},
      {"STR$(0.00001234)", "1.234E-05"},
      {"STR$(-0.0)", "0"},
      {"STR$(CCUR(12.5))", "12.5"},
      {"STR$(CCUR(-0.0001))", "-0.0001"},
      {"STR$(CCUR(3))", "3"},
      {"REPEAT$(3, \"ab\")", "ababab"},
      {"REPEAT$(0, \"ab\")", ""},
      {"STRREVERSE$(\"abc\")", "cba"},
      {"STRDELETE$(\"abcdef\", 2, 3)", "aef"},
      {"STRINSERT$(\"abc\", 2, \"X\")", "aXbc"},
      {"REPLACE$(\"aXbXc\", \"X\", \"--\")", "a--b--c"},
      {"REPLACE$(\"abc\", \"b\")", "ac"},
      {"WCHR$(9786)", ":"},
      {"SCAN$(\"hello\", \"lo\")", "\x03"},
      {"SCAN$(\"abc\", \"xyz\")", ""},
      {"HEX$(255)", "FF"},
      {"BIN$(5)", "101"},
      {"OCT$(8)", "10"},
      {"HEX$(0)", "0"},
      {"DEC$(-1)", "-1"},
      {"PARSE$(\"a,b,c\", \",\", 2)", "b"},
      {"EXTRACT$(\"hello\", 2, 3)", "ell"},
      {"REMAIN$(\"hello\", 3)", "llo"},
      {"REMOVE$(\"hello\", 2, 2)", "hlo"},
      {"CLIP$(\"  a   b \")", "a b"},
      {"MCASE$(\"hello wORLD\", 3)", "Hello World"},
      {"SHRINK$(\"abcdefgh\", 5)", "ab..."},
      {"FORMAT$(42)", "42"},
      {"FORMAT$(42, \"00000\")", "00042"},
      {"FORMAT$(2.5)", "2.5"},
      {"BITS$(255)", "255"},
      {"MKI$(258)", "\x02\x01"},
      {"DAYNAME$(0)", "Sunday"},
      {"MONTHNAME$(12)", "December"},
      {"TAB$(5)", "\t"},
      {"USING$(\"#,###\", -1234567)", "-1,234,567"}, {"USING$(\"$##.##\", 7)", "$07.00"},
  };
  for (const row& r : rows) {
    pb_value v = eval(r.expression);
    ASSERT_TRUE(comp_status_is_ok(&status_)) << r.expression;
    EXPECT_EQ(v.kind, PB_VALUE_STRING) << r.expression;
    EXPECT_TRUE(v.is_string_const) << r.expression;
    EXPECT_EQ(text_of(v), r.want) << r.expression;
  }
  // Checked once after the whole table: one instruction left by any row makes this fail, though it
  // does not say which row. The rows' literals live in the module as globals and so do not show up
  // here.
  EXPECT_EQ(body_ir(), "");
  EXPECT_TRUE(messages().empty());
}

TEST_F(PbBuiltin, ConstantCallsFoldToIntegers) {
  // The narrow conversions wrap to their width: CBYT(300) is 300 - 256 = 44, and CINT(65535) reads
  // as -1 in 16 signed bits. ROTATE takes its count modulo 64, so 65 turns by 1 and -2 (all ones,
  // then 0) becomes -3. SWITCH takes condition and value pairs: in (0, 5, 1, 6) the first
  // condition is false and the second gives 6. CHOOSE past its last choice gives 0. -1 ^ -4 is 1,
  // which shows that the minus belongs to the base. LEN of a number is its size, 8 bytes.
  struct row {
    const char* expression;
    i64 want;
  } rows[] = {
      {"LEN(\"abc\")", 3},
      {"len(\"\")", 0},
      {"ASC(\"AB\")", 65},
      {"ASC(\"\")", 0},
      {"VALI(\"3.7\")", 3},
      {"VALI(\"-9223372036854775808\")", INT64_MIN},
      {"VALI(\"9.2e18\")", 9200000000000000000LL},
      {"LEN(7)", 8},
      {"LEN(2.5)", 8},
      {"INSTR(\"abcabc\", \"c\")", 3},
      {"INSTR(4, \"abcabc\", \"c\")", 6},
      {"INSTR(9, \"abc\", \"\")", 9},
      {"TALLY(\"aaaa\", \"aa\")", 2},
      {"TALLY(\"abc\", \"\")", 0},
      {"VERIFY(\"abx\", \"abc\")", 3},
      {"ABS(-5)", 5},
      {"SGN(-7)", -1},
      {"SGN(0)", 0},
      {"SGN(-0.0)", 0},
      {"VALI(\"42\")", 42},
      {"CHOOSE(2, 10, 20, 30)", 20},
      {"CHOOSE(4, 10, 20, 30)", 0},
      {"SWITCH(0, 5, 1, 6)", 6},
      {"CBYT(300)", 44},
      {"CINT(-1)", -1},
      {"CINT(65535)", -1},
      {"CINT(32767)", 32767},
      {"CINT(32768)", -32768},
      {"CWRD(-1)", 65535},
      {"CLNG(-1)", -1},
      {"CLNG(4294967294)", -2},
      {"CLNG(2147483648)", -2147483648LL},
      {"CDWD(-1)", 4294967295LL},
      {"CQUD(-1)", -1},
      {"ISTRUE(5)", 1},
      {"ISFALSE(5)", 0},
      {"IS(3, 3)", 1},
      {"BITS(-1)", 64},
      {"BITSE(64)", 1},
      {"BITSE(12)", 0},
      {"BIT(5, 0)", 1},
      {"BIT(5, 64)", 0},
      {"HI(4660)", 18},
      {"LO(4660)", 52},
      {"DIV(-7, 2)", -3},
      {"RGB(1, 2, 3)", 0x010203},
      {"RGB(256, 0, 0)", 0},
      {"MAKINT(0, 128)", -32768},
      {"MAKWRD(0, 128)", 32768},
      {"MAKLNG(0, 32768)", -2147483648LL},
      {"MAKDWD(0, 32768)", 2147483648LL},
      {"ROTATE(7, 3)", 56},
      {"ROTATE(-2, 65)", -3},
      {"BIT(5, 2)", 1},
      {"CHOOSE(3, 10, 20, 30)", 30},
      {"SWITCH(0, 1, 2, 5)", 5},
      {"3 ^ 4", 81},
      {"2 ^ -1", 0},
      {"1 ^ -5", 1},
      {"-1 ^ -3", -1},
      {"-1 ^ -4", 1},
      {"TIMEBASE", 1},
      {"ISNOTNULL(5)", 1},
      {"ISNULL(5)", 0},
  };
  for (const row& r : rows) {
    pb_value v = eval(r.expression);
    ASSERT_TRUE(comp_status_is_ok(&status_)) << r.expression;
    EXPECT_EQ(v.kind, PB_VALUE_INT) << r.expression;
    // The value alone is not enough: a call lowered to IR could carry the same number, but a
    // caller that folds further relies on this flag.
    EXPECT_TRUE(v.is_int_const) << r.expression;
    EXPECT_EQ(v.int_value, r.want) << r.expression;
  }
  EXPECT_EQ(body_ir(), "");
  EXPECT_TRUE(messages().empty());
}

TEST_F(PbBuiltin, ConstantCallsFoldToFloats) {
  // The kind has to be float even where the answer is whole, as in CDBL(3) or FRAC(2). FRAC keeps
  // the sign of its argument: -2.75 gives -0.75. Blanks around a number are accepted, but trailing
  // letters make the whole text 0, so VAL("12abc") is not 12. 9007199254740993 is 2^53 + 1, which
  // a double cannot hold, and it rounds to the even neighbour 2^53.
  struct row {
    const char* expression;
    double want;
  } rows[] = {
      {"ABS(-2.5)", 2.5},         {"CSNG(0.1)", 0.10000000149011612}, {"CDBL(0.1)", 0.1},
      {"CDBL(3)", 3.0},           {"VALD(\" 2.5 \")", 2.5},          {"VALD(\"2.5x\")", 0.0},
      {"VARIANT#(5)", 5.0},       {"FRAC(2)", 0.0},                   {"FRAC(-2.75)", -0.75},
      {"VARIANT#(2.5)", 2.5},
      // VAL keeps the fraction and exponent; 0 for a text that reads as no
      // number.
      {"VAL(\"12\")", 12.0},    {"VAL(\"3.7\")", 3.7},             {"VAL(\" -3.5 \")", -3.5},
      {"VAL(\"1E3\")", 1000.0}, {"VAL(\"12abc\")", 0.0},           {"VAL(\"1e300\")", 1e300},
      {"VAL(\"-9223372036854775809\")", -9223372036854775808.0},
      {"VAL(\"9007199254740993\")", 9007199254740992.0},
  };
  for (const row& r : rows) {
    pb_value v = eval(r.expression);
    ASSERT_TRUE(comp_status_is_ok(&status_)) << r.expression;
    EXPECT_EQ(v.kind, PB_VALUE_FLOAT) << r.expression;
    EXPECT_TRUE(v.is_float_const) << r.expression;
    // Compared exactly, not within a tolerance: folding has to give the very double that the
    // literal on the right denotes.
    EXPECT_EQ(v.float_value, r.want) << r.expression;
  }
  EXPECT_EQ(body_ir(), "");
}

TEST_F(PbBuiltin, FoldedTextsBecomeLiteralGlobalsWithTheirBytes) {
  pb_value v = eval("NUL$(3)");
  ASSERT_TRUE(comp_status_is_ok(&status_));
  EXPECT_EQ(text_of(v), string(3, '\0'));
  // A folded text has both a compile-time value and an operand: its IR value names the global
  // holding the bytes, so it can be passed on to a run-time call without being built again.
  ASSERT_EQ(v.ir.kind, static_cast<u32>(IR_VALUE_GLOBAL));
  ir_global* g = global(string(ir_value_global_name(&v.ir).data, ir_value_global_name(&v.ir).length).c_str());
  ASSERT_NE(g, nullptr);
  // Four zero bytes: the three asked for and one terminator.
  EXPECT_EQ(string(g->string_bytes.data, g->string_bytes.length), string(4, '\0'));
  // Every text carries its length and check before it, zero bytes or not.
  auto header_of = [](const ir_global* literal) {
    // Reads the 16 bytes before the text as two 64-bit words, the length and the length XOR a
    // fixed constant. A prefix of another size leaves both words 0, which no expected header
    // equals, so the comparison fails instead of reading past the prefix. Memcpy is used because
    // the bytes need not be aligned for u64.
    std::array<u64, 2> words{};
    if (literal->string_prefix.length == 16u) std::memcpy(words.data(), literal->string_prefix.data, 16);
    return words;
  };
  EXPECT_EQ(header_of(g), (std::array<u64, 2>{3u, 3u ^ 0x6B8E2D47C1F5093AULL}));
  // Joining two constants has to produce one literal with a header for the joined length, 2 + 1 =
  // 3, and so the same two words as the text of zero bytes above.
  pb_value plain = eval("\"ab\" + \"c\"");
  EXPECT_EQ(header_of(global(
                string(ir_value_global_name(&plain.ir).data, ir_value_global_name(&plain.ir).length).c_str())),
            (std::array<u64, 2>{3u, 3u ^ 0x6B8E2D47C1F5093AULL}));
  // The count of NUL$ stops at 65536 when folded, the same limit that the lowered form applies
  // with bestof_min. REPEAT$ below has no such cap and gives all 40000 bytes.
  EXPECT_EQ(text_of(eval("NUL$(100000)")).size(), 65536u);
  EXPECT_EQ(text_of(eval("NUL$(-1)")), "");
  EXPECT_EQ(text_of(eval("MKQ$(1)")), string("\x01\0\0\0\0\0\0\0", 8));
  // The number is stored in its floating-point form, low byte first: 1 as a single is 0x3F800000,
  // so the bytes are 00 00 80 3F. MKE$ writes the 8 bytes of a double and then two zero bytes, 10
  // in all.
  EXPECT_EQ(text_of(eval("MKS$(1)")), string("\0\0\x80\x3F", 4));
  EXPECT_EQ(text_of(eval("MKD$(-2)")), string("\0\0\0\0\0\0\0\xC0", 8));
  EXPECT_EQ(text_of(eval("MKE$(0.5)")), string("\0\0\0\0\0\0\xE0\x3F\0\0", 10));
  EXPECT_EQ(text_of(eval("REPEAT$(20000, \"ab\")")).size(), 40000u);
}

// The CV family reads the bytes of a text: a number, constant or not, has
// none to read (CVBYT(300) folded to 44 while CVBYT(n) gave 0).
TEST_F(PbBuiltin, CvOfANumberIsRefused) {
  for (const char* name : {"CVBYT", "CVI", "CVDWD", "CVS"}) {
    eval((std::string(name) + "(300)").c_str());
    EXPECT_FALSE(comp_status_is_ok(&status_)) << name;
    ASSERT_FALSE(messages().empty()) << name;
    // Earlier names in the loop have left their messages in the sink, so the last one is the one
    // that belongs to this call.
    EXPECT_EQ(messages().back(),
              "10001 frontend/pb_frontend: " + std::string(name) + " takes a text as argument 1, not a number '300'");
  }
}

// A constant type code of PEEK or POKE names one of the kinds 1 to 11 or is
// refused at it (a code known only at run time raises error 5 there).
TEST_F(PbBuiltin, ConstantMemoryCodeOutsideTheKindsIsRefused) {
  // The cases lie on both sides of the range, with 0 just below it and 12 just above, plus a
  // negative code and a fraction. A fraction is refused, not rounded to a kind.
  for (const char* call : {"PEEK(12, 5)", "PEEK(0, 5)", "POKE(-1, 5, 7)", "PEEK(5.5, 5)"}) {
    std::string written(call);
    // PEEK( and POKE( are both 5 characters long, so the code runs from offset 5 up to the first
    // comma. The message quotes it as written: "5.5" stays "5.5".
    std::string code = written.substr(5, written.find(',') - 5);
    eval(call);
    EXPECT_FALSE(comp_status_is_ok(&status_)) << call;
    ASSERT_FALSE(messages().empty()) << call;
    EXPECT_EQ(messages().back(), "10001 frontend/pb_frontend: " + written.substr(0, 4) +
                                     " takes a type code from 1 (BYTE) to 11 (STRING), not '" + code + "'")
        << call;
  }
}

// ---------------------------------------------------------------------------
// Lowering of non-constant calls
// ---------------------------------------------------------------------------

struct lowering_case {
  // The BASIC text to evaluate. It also labels the case in failure output.
  const char* expression;
  pb_value_kind kind;  // of the result
  u8 owned;         // `owned` of the result
  // Value numbers run through the whole function, entry included. An expected text may therefore
  // use a number it does not define: LOF(1) reads v5, the file cells, and its own first result is
  // 6.
  const char* ir;   // the body block's instructions
};

// Adds four variables whose values are unknown while compiling, so that a call using them cannot
// fold. Their declaration order is part of the contract: s$, t$, n and d take slots v1 to v4, and
// the expected texts load from those numbers. Declaring another variable before them, or changing
// the order, would shift the numbers in the tables.
class PbBuiltinLowering : public PbBuiltin {
 protected:
  // Runs before each test and again between table rows, after TearDown. The fresh module starts
  // value numbers and literal names over, so a row does not depend on those before it.
  void SetUp() override {
    PbBuiltin::SetUp();
    declare("s$", PB_TYPE_STRING);
    declare("t$", PB_TYPE_STRING);
    declare("n", PB_TYPE_QUAD);
    declare("d", PB_TYPE_DOUBLE);
  }

  // The loads of s$, t$, n and d become v-numbers after the entry's four
  // slots; each case runs on a fresh module.
  void check(const lowering_case& c) {
    SCOPED_TRACE(c.expression);
    pb_value v = eval(c.expression);
    ASSERT_TRUE(comp_status_is_ok(&status_)) << string(status_.message.data, status_.message.length);
    EXPECT_EQ(v.kind, c.kind);
    // Owned marks a result that run-time code has newly made. LEFT$(s$, 2) is owned, while
    // VARIANT$(s$) merely passes on the loaded pointer and is not.
    EXPECT_EQ(v.owned, c.owned);
    EXPECT_TRUE(v.has_ir);
    // A result that has to be computed must not claim to be a constant as well, or a caller could
    // fold with a value that was never set.
    EXPECT_FALSE(v.is_int_const || v.is_float_const || v.is_string_const);
    // The comparison comes before verification, but both close the function through body_ir, so
    // their order does not change the text.
    EXPECT_IR_EQ(body_ir(), c.ir);
    EXPECT_TRUE(verifies());
    EXPECT_TRUE(messages().empty()) << messages().front();
  }
};

// Runs each case on a fresh fixture.
#define LOWERING_CASES(name, ...)                                                  \
  TEST_F(PbBuiltinLowering, name) {                                               \
    const lowering_case cases[] = {__VA_ARGS__};                                  \
    for (const lowering_case& c : cases) {                                        \
      check(c);                                                                   \
      TearDown();                                                                 \
      SetUp();                                                                    \
    }                                                                             \
  }

// Literals are numbered in the order they are created, so an omitted argument also takes a number:
// REPLACE$(s$, "x") passes .pb.str.1 for its missing replacement. A missing count of MID$ is
// passed as -1, meaning the rest of the text. A count known only at run time is therefore raised
// to at least 0 first, or a negative one would be taken for "the rest". REMOVE$ raises its start
// to at least 1 and subtracts 1, so position 3 becomes offset 2. CHR$ with several codes joins
// single texts and frees the parts.
LOWERING_CASES(StringRoutines,
               {"LEN(s$)", PB_VALUE_INT, 0, "    load -> 5 v1\n    call -> 6 bestof_strlen,v5\n"},
               {"LEFT$(s$, 2)", PB_VALUE_STRING, 1, "    load -> 5 v1\n    call -> 6 bestof_str_left,v5,2\n"},
               {"MID$(s$, 2)", PB_VALUE_STRING, 1, "    load -> 5 v1\n    call -> 6 bestof_str_mid,v5,2,-1\n"},
               {"UCASE$(s$)", PB_VALUE_STRING, 1, "    load -> 5 v1\n    call -> 6 bestof_str_ucase,v5\n"},
               {"ASC(s$)", PB_VALUE_INT, 0, "    load -> 5 v1\n    call -> 6 bestof_asc,v5\n"},
               {"ASC(\"AB\", 2)", PB_VALUE_INT, 0, "    call -> 5 bestof_asc_pos,@.pb.str.0,2\n"},
               {"VAL(s$)", PB_VALUE_FLOAT, 0, "    load -> 5 v1\n    call -> 6 bestof_val_number,v5\n"},
               {"VALI(s$)", PB_VALUE_INT, 0, "    load -> 5 v1\n    call -> 6 bestof_val,v5\n"},
               {"CHR$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_str_chr,v5\n"},
               {"SPACE$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_str_repeat,v5,32\n"},
               {"STRING$(n, \"xy\")", PB_VALUE_STRING, 1,
                "    load -> 5 v3\n    call -> 6 bestof_str_repeat,v5,120\n"},
               // The first byte, a blank for an empty text (a zero byte fills
               // with zero bytes): first + (length = 0) * 32.
               {"STRING$(n, s$)", PB_VALUE_STRING, 1,
                "    load -> 5 v3\n    load -> 6 v1\n    call -> 7 bestof_asc,v6\n    call -> 8 bestof_strlen,v6\n"
                "    cmp_eq -> 9 v8,0\n    cast -> 10 v9\n    mul -> 11 v10,32\n    add -> 12 v7,v11\n"
                "    call -> 13 bestof_str_repeat,v5,v12\n"},
               {"STR$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_str_i64,v5\n"},
               {"CHR$(65, n)", PB_VALUE_STRING, 1,
                "    load -> 5 v3\n    call -> 6 bestof_str_chr,65\n    call -> 7 bestof_str_chr,v5\n"
                "    call -> 8 bestof_str_concat,v6,v7\n    call bestof_str_free,v6\n    call bestof_str_free,v7\n"},
               {"ASCW(s$)", PB_VALUE_INT, 0, "    load -> 5 v1\n    call -> 6 bestof_asc,v5\n"},
               {"REPEAT$(n, \"ab\")", PB_VALUE_STRING, 1,
                "    load -> 5 v3\n    call -> 6 bestof_str_repeat_text,v5,@.pb.str.0\n"},
               {"SCAN$(s$, t$)", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    load -> 6 v2\n    call -> 7 bestof_scan,v5,v6\n"},
               {"REMOVE$(s$, 3, 1)", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    call -> 6 bestof_max,3,1\n    sub -> 7 v6,1\n"
                "    call -> 8 bestof_str_remove_range,v5,v7,1\n"},
               {"PARSE$(s$, \",\", 2, 1)", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    call -> 6 bestof_str_len,v5\n"
                "    call -> 7 bestof_parse_binary,v5,@.pb.str.0,2,v6\n"},
               {"PARSE$(\"a\", \",\", 1, 0)", PB_VALUE_STRING, 1,
                "    call -> 5 bestof_parse_field,@.pb.str.0,@.pb.str.1,1\n"},
               {"PARSECOUNT(\"a,b\", \",\")", PB_VALUE_INT, 0,
                "    call -> 5 bestof_parsecount,@.pb.str.0,@.pb.str.1\n"},
               {"LIKE(s$, t$)", PB_VALUE_INT, 0, "    load -> 5 v1\n    load -> 6 v2\n    call -> 7 bestof_like,v5,v6\n"},
               {"UCODE$(s$)", PB_VALUE_STRING, 1, "    load -> 5 v1\n    call -> 6 bestof_ucode,v5,0\n"},
               {"UCODEPAGE", PB_VALUE_INT, 0, "    call -> 5 bestof_ucodepage\n"},
               {"CHR$$(65)", PB_VALUE_STRING, 1, "    call -> 5 bestof_str_chr_wide,65\n"},
               {"WRAP$(\"a\", 3)", PB_VALUE_STRING, 1, "    call -> 5 bestof_str_wrap,@.pb.str.0,3\n"},
               {"INSTR(s$, t$)", PB_VALUE_INT, 0,
                "    load -> 5 v1\n    load -> 6 v2\n    call -> 7 bestof_instr,1,v5,v6\n"},
               {"INSTR(n, \"abc\", \"c\")", PB_VALUE_INT, 0,
                "    load -> 5 v3\n    call -> 6 bestof_instr,v5,@.pb.str.0,@.pb.str.1\n"},
               {"TALLY(s$, \"a\")", PB_VALUE_INT, 0, "    load -> 5 v1\n    call -> 6 bestof_tally,v5,@.pb.str.0\n"},
               {"VERIFY(s$, t$)", PB_VALUE_INT, 0,
                "    load -> 5 v1\n    load -> 6 v2\n    call -> 7 bestof_verify,v5,v6\n"},
               {"STRDELETE$(s$, 2, n)", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    load -> 6 v3\n    call -> 7 bestof_strdelete,v5,2,v6\n"},
               {"STRINSERT$(\"abc\", n, t$)", PB_VALUE_STRING, 1,
                "    load -> 5 v3\n    load -> 6 v2\n    call -> 7 bestof_strinsert,@.pb.str.0,v5,v6\n"},
               {"REPLACE$(s$, \"x\")", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    call -> 6 bestof_str_replace,v5,@.pb.str.0,@.pb.str.1\n"},
               {"MID$(s$, 2, n)", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    load -> 6 v3\n    call -> 7 bestof_max,v6,0\n"
                "    call -> 8 bestof_str_mid,v5,2,v7\n"},
               {"NUL$(n)", PB_VALUE_STRING, 1,
                "    load -> 5 v3\n    call -> 6 bestof_min,v5,65536\n    call -> 7 bestof_str_repeat,v6,0\n"},
               {"BUILD$(s$)", PB_VALUE_STRING, 1, "    load -> 5 v1\n    call -> 6 bestof_build,v5\n"})

LOWERING_CASES(NumberRoutines,
               {"SQR(2)", PB_VALUE_FLOAT, 0, "    call -> 5 bestof_sqr,2\n"},
               {"RND", PB_VALUE_FLOAT, 0, "    call -> 5 bestof_rnd,0\n"},
               {"RND(5)", PB_VALUE_FLOAT, 0, "    call -> 5 bestof_rnd,5\n"},
               {"RND(n)", PB_VALUE_FLOAT, 0, "    load -> 5 v3\n    cast -> 6 v5\n    call -> 7 bestof_rnd,v6\n"},
               {"MAX(n, 4)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_max,v5,4\n"},
               {"LOG2(8)", PB_VALUE_FLOAT, 0, "    call -> 5 bestof_log2,8\n"},
               {"ATN2(d, 1)", PB_VALUE_FLOAT, 0, "    load -> 5 v4\n    call -> 6 bestof_atan2,v5,1\n"},
               {"ATN2(d)", PB_VALUE_FLOAT, 0, "    load -> 5 v4\n    call -> 6 bestof_atan2,v5,1\n"},
               {"COSH(d)", PB_VALUE_FLOAT, 0, "    load -> 5 v4\n    call -> 6 bestof_cosh,v5\n"},
               {"ABS(n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_abs,v5\n"},
               {"ABS(d)", PB_VALUE_FLOAT, 0, "    load -> 5 v4\n    call -> 6 bestof_abs_double,v5\n"},
               {"SGN(d)", PB_VALUE_INT, 0, "    load -> 5 v4\n    call -> 6 bestof_sgn_double,v5\n"},
               {"HEX$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_str_digits,v5,16\n"},
               {"BIT(n, 3)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_bit,v5,3\n"},
               {"ROTATE(n, 3)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_rotate,v5,3\n"},
               {"FRAC(d)", PB_VALUE_FLOAT, 0, "    load -> 5 v4\n    call -> 6 bestof_frac,v5\n"},
               {"CSNG(d)", PB_VALUE_FLOAT, 0, "    load -> 5 v4\n    cast -> 6 v5\n    cast -> 7 v6\n"},
               {"ISNAN(1.0)", PB_VALUE_INT, 0, "    call -> 5 bestof_isnan,1\n"},
               {"CLNG(n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_clng_trunc,v5\n"},
               // A double outside the i64 range raises error 6; the routine's
               // result is then masked to 0.
               {"CEIL(d)", PB_VALUE_INT, 0,
                "    load -> 5 v4\n    cmp_ge -> 6 v5,-9.2233720368547758e+18\n"
                "    cmp_lt -> 7 v5,9.2233720368547758e+18\n    cast -> 8 v6\n    cast -> 9 v7\n"
                "    and -> 10 v8,v9\n    cmp_eq -> 11 v10,0\n    brcond v11,pb_raise_anon_0,pb_raised_anon_1\n"
                "  block pb_raise_anon_0\n    call bestof_throw,6\n    br pb_raised_anon_1\n"
                "  block pb_raised_anon_1\n    bitcast -> 12 v5\n    call -> 13 bestof_ceil,v12\n"
                "    sub -> 14 0,v10\n    and -> 15 v13,v14\n"},
               // Both choices masked by the truth and its opposite.
               {"IIF(n, 2, 3)", PB_VALUE_INT, 0,
                "    load -> 5 v3\n    cmp_ne -> 6 v5,0\n    cast -> 7 v6\n    xor -> 8 v7,1\n"
                "    sub -> 9 0,v7\n    and -> 10 2,v9\n    or -> 11 0,v10\n    or -> 12 0,v7\n"
                "    sub -> 13 0,v8\n    and -> 14 3,v13\n    or -> 15 v11,v14\n    or -> 16 v12,v8\n"},
               {"ISTRUE(d)", PB_VALUE_INT, 0, "    load -> 5 v4\n    cmp_ne -> 6 v5,0\n"},
               {"ISTRUE(n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    cmp_ne -> 6 v5,0\n"},
               {"BITSE(n)", PB_VALUE_INT, 0,
                "    load -> 5 v3\n    cmp_ne -> 6 v5,0\n    sub -> 7 v5,1\n    and -> 8 v5,v7\n"
                "    cmp_eq -> 9 v8,0\n    cast -> 10 v6\n    cast -> 11 v9\n    and -> 12 v10,v11\n"},
               {"RGB(n, 2, 3)", PB_VALUE_INT, 0,
                "    load -> 5 v3\n    and -> 6 v5,255\n    shl -> 7 v6,16\n    and -> 8 2,255\n    shl -> 9 v8,8\n"
                "    or -> 10 v7,v9\n    and -> 11 3,255\n    or -> 12 v10,v11\n"},
               {"DIV(n, 2)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_div,v5,2\n"},
               {"MKL$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_mkl,v5\n"},
               {"CVE(s$)", PB_VALUE_FLOAT, 0, "    load -> 5 v1\n    call -> 6 bestof_cvd,v5\n"},
               {"FORMAT$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_str_i64,v5\n"},
               {"FORMAT$(d)", PB_VALUE_STRING, 1, "    load -> 5 v4\n    call -> 6 bestof_float_text,v5,15\n"},
               {"FORMAT$(n, \"000\")", PB_VALUE_STRING, 1,
                "    load -> 5 v3\n    call -> 6 bestof_format_mask,v5,@.pb.str.0\n"},
               {"FORMAT$(42, s$)", PB_VALUE_STRING, 1, "    load -> 5 v1\n    call -> 6 bestof_format_mask,42,v5\n"},
               {"USING$(s$, n)", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    load -> 6 v3\n    call -> 7 bestof_format_using,v5,v6\n"})

LOWERING_CASES(SystemRoutines,
               {"TIMER", PB_VALUE_FLOAT, 0, "    call -> 5 bestof_timer\n"},
               {"DATE$", PB_VALUE_STRING, 1, "    call -> 5 bestof_get_date\n"},
               {"NOW", PB_VALUE_STRING, 0, "    call -> 5 bestof_now\n"},
               {"TIMESERIAL(1, 2, 3)", PB_VALUE_FLOAT, 0, "    call -> 5 bestof_timeserial,1,2,3\n"},
               // File number n names word n - 1 of the routine's cells, which
               // holds the handle.
               {"LOF(1)", PB_VALUE_INT, 0, "    gep -> 6 v5,0\n    load -> 7 v6\n    call -> 8 bestof_fsize,v7\n"},
               {"SEEK(2)", PB_VALUE_INT, 0, "    gep -> 6 v5,8\n    load -> 7 v6\n    call -> 8 bestof_fpos,v7\n"},
               {"DIR$", PB_VALUE_STRING, 0, "    call -> 5 bestof_dir,0\n"},
               {"MONTHNAME$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_monthname,v5\n"},
               {"rmdir(s$)", PB_VALUE_INT, 0, "    load -> 5 v1\n    call -> 6 bestof_rmdir,v5\n"},
               {"KILL(\"x\")", PB_VALUE_INT, 0, "    call -> 5 bestof_kill,@.pb.str.0\n"},
               {"DIR$(\"*\")", PB_VALUE_STRING, 0, "    call -> 5 bestof_dir,@.pb.str.0\n"},
               {"FILENAME$(s$, 2)", PB_VALUE_STRING, 1,
                "    load -> 5 v1\n    call -> 6 bestof_filename_opt,v5,2\n"},
               {"RESET", PB_VALUE_INT, 0, "    call -> 5 bestof_reset\n"},
               {"PEEK(8, n)", PB_VALUE_FLOAT, 0, "    load -> 5 v3\n    call -> 6 bestof_peek_float,v5,8\n"},
               {"PEEK(4, n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_peek_typed,v5,4\n"},
               {"PEEK(4096)", PB_VALUE_INT, 0, "    cast -> 5 4096\n    load -> 6 v5\n"},
               {"ALLOCATE(64)", PB_VALUE_INT, 0, "    call -> 5 bestof_heapalloc,64\n"},
               {"ALLOCATE(n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_heapalloc,v5\n"},
               {"REALLOCATE(n, 8)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_reallocate,v5,8\n"},
               {"PEEK(n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    cast -> 6 v5\n    load -> 7 v6\n"},
               {"GLOBALALLOC(n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    call -> 6 bestof_global_alloc,v5\n"},
               {"VARIANT$(s$)", PB_VALUE_STRING, 0, "    load -> 5 v1\n"},
               {"STRPTR(s$)", PB_VALUE_INT, 0, "    load -> 5 v1\n"},
               {"COMMAND$", PB_VALUE_STRING, 1, "    call -> 5 bestof_command_line\n"},
               {"ENVIRON$(2)", PB_VALUE_STRING, 1, "    call -> 5 bestof_environ_idx,2\n"},
               {"SHELL(\"dir\")", PB_VALUE_INT, 0, "    call -> 5 system,@.pb.str.0\n"},
               {"SHELL(s$)", PB_VALUE_INT, 0, "    load -> 5 v1\n    call -> 6 system,v5\n"},
               {"ERROR$(n)", PB_VALUE_STRING, 1, "    load -> 5 v3\n    call -> 6 bestof_error_str,v5\n"},
               {"ISMISSING(s$)", PB_VALUE_INT, 0,
                "    load -> 5 v1\n    call -> 6 bestof_variant_is_null,v5\n"},
               {"ISNOTNULL(s$)", PB_VALUE_INT, 0,
                "    load -> 5 v1\n    call -> 6 bestof_variant_is_null,v5\n    xor -> 7 v6,1\n"},
               {"ISNOTHING(n)", PB_VALUE_INT, 0, "    load -> 5 v3\n    cmp_eq -> 6 v5,0\n"},
               {"GUID$(\"{x}\")", PB_VALUE_POINTER, 1, "    call -> 5 bestof_guid_from_string,@.pb.str.0\n"})

TEST_F(PbBuiltinLowering, ErrclearAndInputboxEmitCallsAndYieldConstants) {
  // A constant result does not mean that nothing is emitted: ERRCLEAR yields a constant, yet its
  // call has to stay in the block for its effect.
  pb_value v = eval("ERRCLEAR");
  EXPECT_TRUE(v.is_int_const);
  pb_value box = eval("INPUTBOX$(\"prompt\", \"title\")");
  EXPECT_TRUE(box.is_string_const);
  EXPECT_EQ(text_of(box), "");
  EXPECT_IR_EQ(body_ir(),
            "    call bestof_err_clear\n"
            "    call -> 5 bestof_inputbox,@.pb.str.2,@.pb.str.3,@.pb.str.4\n");
  ir_global* prompt = global(".pb.str.2");
  ir_global* title = global(".pb.str.3");
  ASSERT_TRUE(prompt && title);
  EXPECT_STREQ(prompt->string_bytes.data, "Enter value:");
  EXPECT_STREQ(title->string_bytes.data, "KORVEX Input");
  EXPECT_TRUE(verifies());
}

TEST_F(PbBuiltinLowering, RandomizeCallsWithoutResultAndYieldsZero) {
  // The routine returns nothing, so its call has no "->" and takes no value number. The expression
  // still needs a value, and a constant 0 serves.
  pb_value v = eval("RANDOMIZE(7)");
  EXPECT_TRUE(v.is_int_const);
  EXPECT_EQ(v.int_value, 0);
  EXPECT_EQ(body_ir(), "    call bestof_randomize_seed,7\n");
  EXPECT_TRUE(verifies());
}

// An array reaches JOIN$, UBOUND and LBOUND as a pointer constant naming
// the variable. A dynamic array's bounds are read at run time, a fixed
// one's are constants: UBOUND is the element count minus 1.
TEST_F(PbBuiltinLowering, ArraysGiveJoinAndBounds) {
  // A count of 0 makes "a" dynamic; "f" has 5 fixed elements starting at 2. The pair covers both
  // ways in which bounds are found.
  declare_array("a", 0, 0);
  declare_array("f", 5, 2);
  pb_value array = pb_value_pointer_const(sv("a"), 0);
  pb_value fixed = pb_value_pointer_const(sv("f"), 0);
  pb_value joined{}, lower{}, upper{}, unknown{};
  // The status is stored in status_ by hand because call does not do so. The two arguments go
  // straight to the dispatcher: the array by name and the separator as a constant text.
  ASSERT_TRUE(comp_status_is_ok(&(status_ = call("JOIN$", {array, pb_value_string_const(&ctx_, sv(","))}, &joined))));
  EXPECT_EQ(joined.kind, PB_VALUE_STRING);
  EXPECT_TRUE(joined.owned);
  ASSERT_OK(call("LBOUND", {array}, &lower));
  // For the dynamic array the bound must not be a constant. A folded value would freeze the bound
  // at its state while compiling, although the array can be resized at run time.
  EXPECT_FALSE(lower.is_int_const);
  ASSERT_OK(call("UBOUND", {array}, &upper));
  EXPECT_FALSE(upper.is_int_const);
  ASSERT_OK(call("LBOUND", {fixed}, &lower));
  EXPECT_TRUE(lower.is_int_const);
  EXPECT_EQ(lower.int_value, 2);
  ASSERT_OK(call("UBOUND", {fixed}, &upper));
  EXPECT_TRUE(upper.is_int_const);
  EXPECT_EQ(upper.int_value, 4);
  // A name that is no array has no bounds.
  EXPECT_EQ(call("UBOUND", {pb_value_pointer_const(sv("b"), 0)}, &unknown).code, static_cast<u32>(STATUS_REPORTED));
  // The unknown name fails at compile time with one report, and the bounds asked for before it
  // have added none.
  EXPECT_EQ(messages(), std::vector<string>{"10001 frontend/pb_frontend: UBOUND of a value that is not an array"});
  // Only parts of the text are searched for, since the exact loads around the array are not what
  // this test fixes. What counts is that bestof_str_join is called with the literal separator as
  // its last argument.
  std::string ir = body_ir();
  EXPECT_NE(ir.find("call -> "), std::string::npos) << ir;
  EXPECT_NE(ir.find(" bestof_str_join,"), std::string::npos) << ir;
  EXPECT_NE(ir.find(",@.pb.str.0\n"), std::string::npos) << ir;
  ir_global* separator = global(".pb.str.0");
  ASSERT_NE(separator, nullptr);
  EXPECT_STREQ(separator->string_bytes.data, ",");
  EXPECT_TRUE(verifies());
}

// SIZEOF of a type name given as a string constant.
TEST_F(PbBuiltinLowering, SizeofOfATypeText) {
  // A type name gives the size of that type and a length after "*" is used as it stands, so
  // "STRINGZ * 12" is 12 bytes. A plain number is 8, the width in which the front end holds
  // integers.
  struct row {
    pb_value arg;
    i64 want;
  } rows[] = {{pb_value_string_const(&ctx_, sv("WORD")), 2},
              {pb_value_string_const(&ctx_, sv("LONG")), 8},
              {pb_value_string_const(&ctx_, sv("STRINGZ * 12")), 12},
              {pb_value_int_const(5), 8}};
  for (const row& r : rows) {
    pb_value out{};
    // Goes through call, since in an expression a quoted text and a type name would first have to
    // pass the parser.
    ASSERT_OK(call("SIZEOF", {r.arg}, &out));
    EXPECT_TRUE(out.is_int_const);
    EXPECT_EQ(out.int_value, r.want);
  }
}

TEST_F(PbBuiltinLowering, CodeptrNamesTheRoutineAsDeclared) {
  // Declared in mixed case and then asked for in lower case: the lookup ignores case, but the
  // symbol has to use the declared spelling.
  declare_routine("MyProc");
  pb_value v = eval("CODEPTR(myproc)");
  EXPECT_EQ(v.kind, PB_VALUE_INT);
  // The address is an operand naming a global, not a number: it is known only once the program is
  // linked, though the result counts as an integer.
  ASSERT_EQ(v.ir.kind, static_cast<u32>(IR_VALUE_GLOBAL));
  // The address of the routine's outside entry, which code another
  // compiler calls; it is named after the routine as declared.
  string_view name = ir_value_global_name(&v.ir);
  EXPECT_EQ(string(name.data, name.length), ".pb.outside.MyProc");
  // A name that no routine bears has no address: refused, not 0.
  eval("CODEPTR(nothing_here)");
  // The failure comes back as STATUS_REPORTED, which tells the caller that the diagnostic is
  // already recorded. The message ends with the name as it was written.
  EXPECT_EQ(status_.code, static_cast<u32>(STATUS_REPORTED));
  EXPECT_EQ(messages(), std::vector<string>{"10001 frontend/pb_frontend: CODEPTR takes the name of a SUB or FUNCTION "
                                            "of the program 'nothing_here'"});
}

// ---------------------------------------------------------------------------
// Dispatch: names, statuses and neutral values
// ---------------------------------------------------------------------------

TEST_F(PbBuiltinLowering, ShapesThatNoBuiltinTakesGiveStatusThree) {
  // Shared by the rows, but call clears it before dispatching, so the kind of 0 checked below
  // shows that the dispatcher left it untouched.
  pb_value out{};
  struct row {
    // LEFT without the "$" is a different name from LEFT$ and no builtin, so it takes the same way
    // out as FOO.
    const char* name;
    std::vector<pb_value> args;
  } rows[] = {
      {"FOO", {pb_value_int_const(1)}},
      {"LEFT", {pb_value_int_const(1)}},
  };
  for (const row& r : rows) {
    comp_status s = call(r.name, r.args, &out);
    // Not found is an answer here, not an error: the dispatcher tells its caller that the name is
    // no builtin.
    EXPECT_EQ(s.code, static_cast<u32>(STATUS_NOT_FOUND)) << r.name;
    EXPECT_EQ(string(s.message.data, s.message.length), "not a constant builtin") << r.name;
    EXPECT_EQ(out.kind, 0u) << r.name;
  }
}

// A count of arguments that the builtin does not take is reported at the
// name, for constant and run-time arguments alike, before any stage folds or
// emits anything: an extra argument is never ignored, a missing one never
// answered with a neutral value.
TEST_F(PbBuiltinLowering, WrongArgumentCountsAreRefused) {
  // A message may add the accepted form to the count, as EXTRACT$, BUILD$ and RND do. In the text
  // "2 or 3" names the allowed counts and "at least" marks a builtin with no upper limit. The name
  // is printed in capitals even when written small, as the last row shows.
  struct row {
    const char* expression;
    const char* message;
  } rows[] = {
      {"LEFT$(s$)", "LEFT$ takes 2 arguments"},
      {"LEN(s$, t$)", "LEN takes 1 argument"},
      {"LEFT$(\"abc\")", "LEFT$ takes 2 arguments"},
      {"MID$(s$, 1, 2, 3)", "MID$ takes 2 or 3 arguments"},
      {"UCASE$(s$, 1)", "UCASE$ takes 1 argument"},
      {"UCASE$(\"a\", \"b\")", "UCASE$ takes 1 argument"},
      {"PARSE$(s$, \",\")", "PARSE$ takes 3 or 4 arguments"},
      {"PARSE$(s$, \",\", 2, 1, 7)", "PARSE$ takes 3 or 4 arguments"},
      {"PARSECOUNT(\"a,b\")", "PARSECOUNT takes 2 or 3 arguments"},
      {"PARSECOUNT(s$, \",\", 1, 9)", "PARSECOUNT takes 2 or 3 arguments"},
      {"INSTR(1, s$, t$, 4)", "INSTR takes 2 or 3 arguments"},
      {"TALLY(\"aaa\", \"a\", 1)", "TALLY takes 2 arguments"},
      {"STRDELETE$(s$, 1)", "STRDELETE$ takes 3 arguments"},
      {"REPLACE$(s$)", "REPLACE$ takes 2 or 3 arguments"},
      {"CHR$()", "CHR$ takes at least 1 argument"},
      {"EXTRACT$(\"a\", 1)", "EXTRACT$ takes 3 arguments: EXTRACT$(text, start, count)"},
      {"BUILD$(s$, s$)", "BUILD$ takes 1 argument: BUILD$(text)"},
      {"RND(1, 6)", "RND takes 0 or 1 arguments: RND or RND(x); RND(low, high) is not supported"},
      {"CLIP$(\"a\", \"b\")", "CLIP$ takes 1 argument"},
      {"ALIKE(s$, t$, s$)", "ALIKE takes 2 arguments"},
      {"LIKE(s$, t$, s$)", "LIKE takes 2 arguments"},
      {"REGREPL(s$, t$)", "REGREPL takes 3 arguments"},
      {"MIN(3)", "MIN takes at least 2 arguments"},
      {"SQR(2, 3)", "SQR takes 1 argument"},
      {"COSH(d, 2)", "COSH takes 1 argument"},
      {"ROUND(d, 2, 3)", "ROUND takes 1 or 2 arguments"},
      {"SWITCH(n)", "SWITCH takes at least 2 arguments"},
      {"CHOOSE(n)", "CHOOSE takes at least 2 arguments"},
      {"BIT(n)", "BIT takes 2 arguments"},
      {"MKI$()", "MKI$ takes 1 argument"},
      {"ISNAN()", "ISNAN takes 1 argument"},
      {"LOG10()", "LOG10 takes 1 argument"},
      {"TIMER(1)", "TIMER takes no arguments"},
      {"COMMAND$(1)", "COMMAND$ takes no arguments"},
      {"LOF(1, 2)", "LOF takes 1 argument"},
      {"SETATTR(s$)", "SETATTR takes 2 arguments"},
      {"PEEK(n, n, n)", "PEEK takes 1 or 2 arguments"},
      {"POKE(n)", "POKE takes 2 or 3 arguments"},
      {"ALLOCATE(n, 1)", "ALLOCATE takes 1 argument"},
      {"REALLOCATE(64)", "REALLOCATE takes 2 arguments"},
      {"ENVIRON$()", "ENVIRON$ takes 1 argument"},
      {"DATEPART(s$)", "DATEPART takes 2 arguments"},
      {"DAYNAME$()", "DAYNAME$ takes 1 argument"},
      {"ISNOTHING()", "ISNOTHING takes 1 argument"},
      {"ISOBJECT()", "ISOBJECT takes 1 argument"},
      {"left$", "LEFT$ takes 2 arguments"},  // named alone, no variable of that name
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expression);
    eval(r.expression);
    EXPECT_EQ(status_.code, static_cast<u32>(STATUS_REPORTED));
    // The whole list is compared, so a second report for the same mistake fails as well.
    EXPECT_EQ(messages(), std::vector<string>{string("10001 frontend/pb_frontend: ") + r.message});
    // Looks for calls and not for an empty body, since loading the arguments may already have
    // emitted instructions before the count was checked.
    EXPECT_EQ(body_ir().find("call"), string::npos) << body_ir();
    // The sink keeps its messages and body_ir has closed the function, so the next row needs a
    // fresh fixture.
    TearDown();
    SetUp();
  }
}

// A text where a builtin takes a number, or a number where it takes a
// text, is refused at the builtin's name before any stage runs: no neutral
// value stands in for the call, and nothing is emitted for it.
TEST_F(PbBuiltinLowering, ArgumentsOfTheWrongKindAreRefused) {
  // The message names the position of the first argument that does not fit, counted from 1, and
  // quotes it as written. With three arguments INSTR expects the number first, which is why
  // ("abc", 2, "b") is faulted at argument 1. In the DIV rows the divisor is folded before the
  // check, so 2 - 2 is refused like a literal 0, although the folding helper alone would answer 0.
  struct row {
    const char* expression;
    const char* message;
  } rows[] = {
      {"UCASE$(5)", "UCASE$ takes a text as argument 1, not a number '5'"},
      {"INSTR(s$, 5)", "INSTR takes a text as argument 2, not a number '5'"},
      {"INSTR(\"abc\", 2, \"b\")", "INSTR takes a number as argument 1, not a text '\"abc\"'"},
      {"TALLY(n, s$)", "TALLY takes a text as argument 1, not a number 'n'"},
      {"ASCW(5)", "ASCW takes a text as argument 1, not a number '5'"},
      {"LEFT$(5, 1)", "LEFT$ takes a text as argument 1, not a number '5'"},
      {"LEFT$(s$, t$)", "LEFT$ takes a number as argument 2, not a text 't$'"},
      {"TRIM$(7)", "TRIM$ takes a text as argument 1, not a number '7'"},
      {"REGEXPR(s$, 5)", "REGEXPR takes a text as argument 2, not a number '5'"},
      {"ACODE$(5)", "ACODE$ takes a text as argument 1, not a number '5'"},
      {"SPLIT(5, 1, s$)", "SPLIT takes a text as argument 1, not a number '5'"},
      {"CSET(s$, 5)", "CSET takes a text as argument 2, not a number '5'"},
      {"KILL(5)", "KILL takes a text as argument 1, not a number '5'"},
      {"DIR$(3)", "DIR$ takes a text as argument 1, not a number '3'"},
      {"FILENAME$(2, s$)", "FILENAME$ takes a text as argument 1, not a number '2'"},
      {"SHELL(n)", "SHELL takes a text as argument 1, not a number 'n'"},
      {"DATEADD(1, 2, 3)", "DATEADD takes a text as argument 1, not a number '1'"},
      {"HEX$(\"x\")", "HEX$ takes a number as argument 1, not a text '\"x\"'"},
      {"DAYNAME$(\"x\")", "DAYNAME$ takes a number as argument 1, not a text '\"x\"'"},
      {"ABS(s$)", "ABS takes a number as argument 1, not a text 's$'"},
      {"CHR$(65, s$)", "CHR$ takes a number as argument 2, not a text 's$'"},
      {"DIV(s$, 2)", "DIV takes a number as argument 1, not a text 's$'"},
      {"DIV(7, 0)", "division by zero 'DIV'"},
      {"DIV(-7, 2 - 2)", "division by zero 'DIV'"},
      {"IIF(\"x\", 1, 2)", "IIF takes a number as argument 1, not a text '\"x\"'"},
      {"CHOOSE(2, \"a\", \"b\")", nullptr},  // the choices may be texts
      {"CVBYT(300)", "CVBYT takes a text as argument 1, not a number '300'"},
      {"CVS(5)", "CVS takes a text as argument 1, not a number '5'"},
      {"STRPTR(5)", "STRPTR takes a text as argument 1, not a number '5'"},
      {"REPEAT$(s$, 3)", "REPEAT$ takes a number as argument 1, not a text 's$'"},
      {"VARIANTVT(s$)", "VARIANTVT takes a VARIANT: its argument is no VARIANT 'VARIANTVT'"},
      {"VARIANTVT(n * 2)", "VARIANTVT takes a VARIANT: its argument is no VARIANT 'VARIANTVT'"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expression);
    eval(r.expression);
    // A null message marks a row that has to be accepted. It guards against making the kind check
    // so strict that CHOOSE refuses texts among its choices.
    if (!r.message) {
      EXPECT_TRUE(comp_status_is_ok(&status_));
      EXPECT_TRUE(messages().empty());
    } else {
      EXPECT_EQ(status_.code, static_cast<u32>(STATUS_REPORTED));
      EXPECT_EQ(messages(), std::vector<string>{string("10001 frontend/pb_frontend: ") + r.message});
      EXPECT_EQ(body_ir().find("call"), string::npos) << body_ir();
    }
    TearDown();
    SetUp();
  }
}

// REPEAT$ repeats a constant text only: a text held in a variable, in
// either place, is reported; a constant text of a variable count runs.
TEST_F(PbBuiltinLowering, RepeatNeedsAConstantText) {
  // The result is an empty constant text beside the report, so that whatever uses the value still
  // has a text to work with. The diagnostic, not the value, tells that the call was refused.
  pb_value v = eval("REPEAT$(3, s$)");
  EXPECT_TRUE(v.is_string_const);
  EXPECT_EQ(text_of(v), "");
  const std::vector<string> expected{"10001 frontend/pb_frontend: REPEAT$ of a text known only at run time is not supported: the text must be a constant"};
  EXPECT_EQ(messages(), expected);
  // No run-time routine may be called with the text of s$, not even one whose result is thrown
  // away.
  EXPECT_EQ(body_ir().find("call"), string::npos);
}

// The digit texts take one number: a digit count or a missing argument is
// reported, not answered with a text that ignores it.
TEST_F(PbBuiltinLowering, DigitTextsTakeOneArgument) {
  // The three calls share one fixture, so their messages gather in this order and are compared as
  // one list after the loop.
  for (const char* expression : {"HEX$(n, 4)", "BIN$()", "OCT$(1, 2)"}) {
    eval(expression);
    EXPECT_FALSE(comp_status_is_ok(&status_)) << expression;
  }
  const std::vector<string> expected = {"10001 frontend/pb_frontend: HEX$ takes 1 argument",
                                        "10001 frontend/pb_frontend: BIN$ takes 1 argument",
                                        "10001 frontend/pb_frontend: OCT$ takes 1 argument"};
  EXPECT_EQ(messages(), expected);
}

TEST_F(PbBuiltinLowering, FailedConversionsReportOnceWithTheirCode) {
  // A text made at run time is a text: ISFILE takes it.
  pb_value file = eval("ISFILE(STR$(n) + s$)");
  // Joining STR$(n) with s$ has no constant value, yet its kind is known to be text while
  // compiling, and that is what the argument check looks at.
  EXPECT_TRUE(comp_status_is_ok(&status_));
  EXPECT_EQ(file.kind, PB_VALUE_INT);
  // The loop sets no count of messages; it only requires that whatever was reported carries the
  // usual code and category.
  for (const string& m : messages()) EXPECT_EQ(m.rfind("10001 frontend/pb_frontend: ", 0), 0u) << m;

  // A file number that is no constant of #1..#16 names no cell.
  for (const char* call : {"EOF(n)", "LOC(17)", "LOF(0)"}) {
    // Remembering the count lets the test show that this call adds exactly one message, with the
    // earlier ones still in the sink.
    u64 before = messages().size();
    pb_value state = eval(call);
    // Here the evaluation succeeds despite the report, unlike a wrong argument count, which gives
    // STATUS_REPORTED. The caller gets an integer value and goes on, so the diagnostic is the only
    // sign of the fault.
    EXPECT_TRUE(comp_status_is_ok(&status_)) << call;
    EXPECT_EQ(state.kind, PB_VALUE_INT) << call;
    ASSERT_EQ(messages().size(), before + 1) << call;
    EXPECT_EQ(messages().back(), "10001 frontend/pb_frontend: file number must be a constant from 1 to 16");
  }
}

// Needs no fixture, as the lookup works on the name alone. The names mix upper and lower case to
// show that case does not matter, and come from many groups, so that dropping a whole group from
// the table would be noticed.
TEST(PbBuiltinTable, LookupIgnoresCaseAndKnowsEveryFamily) {
  for (const char* name : {"len", "Left$", "MID$", "abs", "hex$", "PARSE$", "clip$", "alike", "format$", "vali",
                           "bitse", "log2", "mkcux$", "cve", "dateadd", "lof", "peek$", "inkey$", "guid$",
                           "freefile", "chr$$", "variant#"})
    EXPECT_TRUE(pb_builtin_is_known(sv(name))) << name;
  // The near misses matter most: a "$" too few in LEFT, one too many in LEN$ and TAB$$. The empty
  // and the very long name test the ends of the length range.
  for (const char* name : {"", "LEFT", "FOO", "LEN$", "TAB$$", "A_VERY_LONG_NAME_THAT_IS_NOT_A_BUILTIN_AT_ALL"})
    EXPECT_FALSE(pb_builtin_is_known(sv(name))) << name;
  const pb_builtin_entry* len = pb_builtin_lookup(sv("Len"));
  ASSERT_NE(len, nullptr);
  // An entry names the stages that can handle its builtin, and a null pointer means that the stage
  // is absent. LEN has string_fast alone, while MID$ has both string_fast and chain, so code that
  // walks an entry has to test each pointer before calling it.
  EXPECT_NE(len->string_fast, nullptr);
  EXPECT_EQ(len->chain, nullptr);
  const pb_builtin_entry* mid = pb_builtin_lookup(sv("mid$"));
  ASSERT_NE(mid, nullptr);
  EXPECT_NE(mid->string_fast, nullptr);
  EXPECT_NE(mid->chain, nullptr);
}

}  // namespace
}  // namespace korvex
