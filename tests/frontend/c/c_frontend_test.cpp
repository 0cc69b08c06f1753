// C front end: sources compiled to IR, checked by the verifier, as IR text
// where the exact shape matters, and by the diagnostics they report.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../b64/b64_test_support.h"
#include "frontend/c/c_frontend.h"
#include "frontend/c/c_options.h"
#include "ir/ir_canonical.h"
#include "ir/ir_interpreter.h"
#include "runtime_library/crt_exports.h"

namespace korvex {
namespace {

class CFrontend : public test::FrontendFixture {
 protected:
  test::frontend_result build(const std::string& text) { return compile(c_frontend_build_ir, text); }

  test::frontend_result build_ok(const std::string& text) {
    test::frontend_result r = build(text);
    EXPECT_TRUE(comp_status_is_ok(&r.status)) << std::string(r.status.message.data, r.status.message.length)
                                              << "\n" << text;
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    EXPECT_TRUE(comp_status_is_ok(&r.verify)) << std::string(r.verify.message.data, r.verify.message.length)
                                              << "\n" << r.ir;
    return r;
  }

  // The first diagnostic of a source that must fail.
  std::string first_error(const std::string& text) {
    test::frontend_result r = build(text);
    EXPECT_FALSE(comp_status_is_ok(&r.status)) << text;
    return r.messages.empty() ? std::string("<none>") : r.messages.front();
  }

  // Each source, compiled afresh, fails with its expected first diagnostic.
  struct refusal {
    const char* source;
    const char* expected;
  };
  void expect_first_errors(std::initializer_list<refusal> cases) {
    for (const refusal& c : cases) {
      TearDown();
      SetUp();
      EXPECT_EQ(first_error(c.source), c.expected) << c.source;
    }
  }
};

TEST_F(CFrontend, MainRoadFoldsConstantsIntoASlotAndReturn) {
  test::frontend_result r = build_ok("int main(void) { int x = 6 * 7; return x; }");
  EXPECT_IR_EQ(r.ir,
            "function main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    store v1,42\n"
            "    load -> 2 v1\n"
            "    ret v2\n");
}


// The instructions of one opcode in the module's functions.
int count_of(const ir_module* module, ir_opcode opcode) {
  int n = 0;
  for (u64 f = 0; f < ir_module_function_count(module); ++f) {
    ir_function* function = ir_module_function_at(module, f);
    for (u64 b = 0; b < ir_function_block_count(function); ++b) {
      ir_basic_block* block = ir_function_block_at(function, b);
      for (u64 i = 0; i < ir_block_instruction_count(block); ++i)
        if (ir_block_instruction_at(block, i)->opcode == opcode) ++n;
    }
  }
  return n;
}

// Runs a function of the module that calls nothing; `in` keeps its memory.
u64 run_function(test::ir_interpreter& in, ir_function* function, std::vector<u64> args = {}) {
  in.on_call = [](string_view callee, const std::vector<u64>&) -> u64 {
    ADD_FAILURE() << "unexpected call of " << std::string(callee.data, callee.length);
    return 0;
  };
  u64 result = in.run(function, std::move(args));
  EXPECT_TRUE(in.ok) << in.error;
  return result;
}

TEST_F(CFrontend, PrintfSplitsTheFormatIntoLiteralPiecesAndIntegerCalls) {
  // Literal text is written as a text stream writes it: LF as CR LF; the
  // value is the number of characters C counts (the LF is one).
  test::frontend_result r =
      build_ok("int main(void) { int a = 1, b = -23; return printf(\"a=%d, b=%ld\\n\" \"%%\", a, b); }");
  // Run main against a stand-in console and number routine: each piece is
  // one call; a decimal integer goes to the routine as its 64 bits, marked
  // signed, which gives back the characters it wrote.
  string_view main_name = sv("main");
  test::ir_interpreter in(&module_);
  std::vector<std::string> written;
  in.on_call = [&](string_view callee, const std::vector<u64>& args) -> u64 {
    std::string name(callee.data, callee.length);
    if (name == "bestof_console_write_cstr") {
      written.push_back("text " + in.c_string(args.at(0)));
    } else if (name == "__korv_c_print_radix" && args.at(1) == 10 && args.at(3) == 1) {
      const std::string digits = std::to_string(static_cast<i64>(args.at(0)));
      written.push_back("number " + digits);
      return digits.size();
    } else {
      ADD_FAILURE() << "unexpected call of " << name;
    }
    return 0;
  };
  EXPECT_EQ(in.run(ir_module_find_function(&module_, &main_name)), 12u);
  ASSERT_TRUE(in.ok) << in.error << r.ir;
  EXPECT_EQ(written, (std::vector<std::string>{"text a=", "number 1", "text , b=", "number -23", "text \r\n", "text %"}))
      << r.ir;
  ASSERT_NE(global(".c.str.0"), nullptr);
  EXPECT_EQ(std::string(global(".c.str.0")->string_bytes.data, global(".c.str.0")->string_bytes.length), "a=");
  EXPECT_EQ(std::string(global(".c.str.1")->string_bytes.data, global(".c.str.1")->string_bytes.length), ", b=");
  EXPECT_EQ(std::string(global(".c.str.2")->string_bytes.data, global(".c.str.2")->string_bytes.length), "\r\n");
  EXPECT_EQ(std::string(global(".c.str.3")->string_bytes.data, global(".c.str.3")->string_bytes.length), "%");
}

// A string's numeric escapes and source bytes are its bytes; only a
// universal character name is written as UTF-8.
TEST_F(CFrontend, StringLiteralBytes) {
  struct row {
    const char* literal;
    std::string bytes;
  } rows[] = {
      {"\"\\xC3\\xA9\"", "\xC3\xA9"},
      {"\"\\351x\"", "\xE9x"},
      {"\"\xC3\xA9\"", "\xC3\xA9"},
      {"\"\\u00E9\"", "\xC3\xA9"},
      {"\"\\U0001F600\"", "\xF0\x9F\x98\x80"},
      {"\"\\x41\\0B\"", std::string("A\0B", 3)},
  };
  for (const row& r : rows) {
    build_ok(std::string("const char* s = ") + r.literal + "; int main(void) { return s[0]; }");
    ASSERT_NE(global(".c.str.0"), nullptr) << r.literal;
    EXPECT_EQ(std::string(global(".c.str.0")->string_bytes.data, global(".c.str.0")->string_bytes.length), r.bytes)
        << r.literal;
    TearDown();
    SetUp();
  }
}

// A call of printf or of a complex part is the built-in while the program
// declares the name only as the C library does; a definition, a static
// declaration or another type makes it the program's own function, called
// by name.
TEST_F(CFrontend, BuiltinsYieldToTheProgramsOwnFunctions) {
  struct lookup_case {
    const char* declaration;
    const char* name;  // called with "1"
    bool builtin;
  } cases[] = {
      {"", "printf", true},
      {"int printf(const char *restrict format, ...);", "printf", true},
      {"int printf();", "printf", true},
      {"extern int printf(const char *const, ...);", "printf", true},
      {"int printf(char *, ...);", "printf", false},
      {"int printf(const char *);", "printf", false},
      {"static int printf(const char *f, ...) { return 0; }", "printf", false},
      {"", "creal", true},
      {"double creal(double _Complex z);", "creal", true},
      {"long double cimagl(long double _Complex);", "cimagl", true},
      {"float crealf(double _Complex);", "crealf", false},
      {"double cimag(double);", "cimag", false},
      {"static double creal(double _Complex z);", "creal", false},
  };
  for (const lookup_case& c : cases) {
    TearDown();
    SetUp();
    const std::string name = c.name;
    const std::string argument = name == "printf" ? "\"1\"" : "1.0";
    const std::string source =
        std::string(c.declaration) + "\nint main(void) { return (int)" + name + "(" + argument + "); }\n";
    test::frontend_result r = build(source);
    ASSERT_TRUE(comp_status_is_ok(&r.status)) << source;
    // A complex argument is copied before the call, so the call's result
    // need not be the first value.
    const bool called_by_name = std::regex_search(r.ir, std::regex("call -> [0-9]+ " + name + ","));
    EXPECT_EQ(called_by_name, !c.builtin) << source << r.ir;
  }
}

// A declaration of printf, as the C library declares it, is the library's
// printf where the link binds a C library that exports it (msvcrt.dll):
// its calls go there by name. Undeclared, or where no linked library has
// it, printf is the built-in; the complex parts are in no list.
TEST_F(CFrontend, DeclaredPrintfIsTheLibrarysWhereTheLinkHasIt) {
  static c_options options;
  struct link_case {
    const char* declaration;
    const char* call;
    u8 links_crt;
    crt_dll crt;
    bool builtin;
  } cases[] = {
      {"int printf(const char *, ...);", "printf(\"%5.2f\", 2.5)", 1, CRT_MSVCRT, false},
      {"extern int printf(const char *restrict format, ...);", "printf(\"x\")", 1, CRT_MSVCRT, false},
      {"", "printf(\"x\")", 1, CRT_MSVCRT, true},
      {"int printf(const char *, ...);", "printf(\"x\")", 1, CRT_UCRTBASE, true},
      {"int printf(const char *, ...);", "printf(\"x\")", 0, CRT_MSVCRT, true},
      {"double creal(double _Complex z);", "(int)creal(1.0)", 1, CRT_MSVCRT, true},
  };
  for (const link_case& c : cases) {
    TearDown();
    SetUp();
    options = c_options{};
    options.links_crt = c.links_crt;
    options.crt = c.crt;
    const std::string source = std::string(c.declaration) + "\nint main(void) { return " + c.call + "; }\n";
    test::frontend_result r = compile(
        [](comp_status* status, const source_file* file, diagnostic_sink* sink, ir_module* module) {
          return c_frontend_build_ir_with_options(status, file, sink, module, &options);
        },
        source);
    ASSERT_TRUE(comp_status_is_ok(&r.status)) << source << (r.messages.empty() ? "" : r.messages.front());
    const std::string callee = std::string(c.call).find("creal") != std::string::npos ? "creal" : "printf";
    const bool called_by_name = r.ir.find("call -> 1 " + callee + ",") != std::string::npos;
    EXPECT_EQ(called_by_name, !c.builtin) << source << r.ir;
  }
}

TEST_F(CFrontend, PrintfRefusesConversionsItCannotPrint) {
  // Reported at the format, line 1 column 25, quoting the conversion.
  const std::string refused =
      "1:25: unsupported printf conversion in the printf intrinsic, which prints d i u x X o c s without flags, width "
      "or precision; sprintf, declared by a prototype of your own, formats the others under --crt=msvcrt ";
  struct format_case {
    const char* format;
    std::string error;
  } cases[] = {
      {"%f", refused + "'%f'"},     {"%5d", refused + "'%5d'"},   {"%-d", refused + "'%-d'"},
      {"%.2d", refused + "'%.2d'"}, {"%p", refused + "'%p'"},     {"%hd", refused + "'%hd'"},
      {"%lf", refused + "'%lf'"},   {"%Lf", refused + "'%Lf'"},   {"%n", refused + "'%n'"},
      {"%", refused + "'%'"},       {"%lq", refused + "'%lq'"},   {"%*d", refused + "'%*d'"},
      {"%jd", refused + "'%jd'"},   {"%e", refused + "'%e'"},     {"%g", refused + "'%g'"},
      {"%ls", refused + "'%ls'"},   {"%lc", refused + "'%lc'"},   {"%llc", refused + "'%llc'"},
      {"%zs", refused + "'%zs'"},
      {"x=%d y=%5.2f!", refused + "'%5.2f'"},
      {"%d %d", "1:25: printf format needs more arguments than are given"},
  };
  for (const format_case& c : cases) {
    TearDown();
    SetUp();
    std::string text = std::string("int main(void) { printf(\"") + c.format + "\", 1); return 0; }";
    EXPECT_EQ(first_error(text), c.error) << c.format;
  }
  // Each conversion given an argument of the size it reads builds without
  // a word.
  const std::pair<const char*, const char*> accepted[] = {
      {"%d%i%u%x%X%o%c%s", "1, 2, 3u, 4, 5, 6, 'c', \"s\""},
      {"%ld%lu%lld%llu%zu%zd%td%llx%%", "1, 2u, 3LL, 4ULL, sizeof(int), 6LL, 7LL, 8ULL"},
  };
  for (const auto& [format, arguments] : accepted) {
    TearDown();
    SetUp();
    build_ok(std::string("int main(void) { printf(\"") + format + "\", " + arguments + "); return 0; }");
  }
}

TEST_F(CFrontend, PointerArithmeticScalesByTheElementSize) {
  test::frontend_result r = build_ok("int *f(int *p, int i) { return p + 3; } int *g(int *p, int i) { return i + p; }"
                                     " char *h(char *p, int i) { return p - i; } long long d(int *p, int *q) { return q - p; }");
  // Addresses are plain numbers to the interpreter: nothing is read.
  const u64 p = 1000;
  test::ir_interpreter in(&module_);
  EXPECT_EQ(run_function(in, function("f"), {p, 0}), p + 12) << r.ir;
  EXPECT_EQ(run_function(in, function("g"), {p, 5}), p + 20) << r.ir;
  EXPECT_EQ(run_function(in, function("h"), {p, 3}), p - 3) << r.ir;
  EXPECT_EQ(run_function(in, function("d"), {p, p + 28}), 7u) << r.ir;
  EXPECT_EQ(run_function(in, function("d"), {p + 28, p}), static_cast<u64>(-7)) << r.ir;
  EXPECT_NE(r.ir.find("mul -> "), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("div -> "), std::string::npos) << r.ir;
}

// C's signed +, - and * never wrap (an overflow is undefined): they carry
// the mark, which selection may widen by; unsigned arithmetic, which wraps,
// and the scaling of pointer arithmetic do not.
TEST_F(CFrontend, SignedArithmeticIsMarkedAsNeverWrapping) {
  test::frontend_result r = build_ok(
      "int s(int a, int b) { return a * b + a - b; }\n"
      "long long w(long long a, short b) { return a * b; }\n"
      "int c(signed char a, short b) { return a + b; }\n"
      "unsigned u(unsigned a, unsigned b) { return a * b + a - b; }\n"
      "unsigned long long m(int a, unsigned b) { return a + b; }\n"
      "int *p(int *q, int i) { return q + i; }\n");
  auto body = [&](const std::string& name) {
    size_t at = r.ir.find("function " + name + "\n");
    EXPECT_NE(at, std::string::npos) << r.ir;
    return r.ir.substr(at, r.ir.find("function ", at + 1) - at);
  };
  for (const char* line : {"mul.nsw -> ", "add.nsw -> ", "sub.nsw -> "}) EXPECT_NE(body("s").find(line), std::string::npos) << r.ir;
  EXPECT_NE(body("w").find("mul.nsw -> "), std::string::npos) << r.ir;
  EXPECT_NE(body("c").find("add.nsw -> "), std::string::npos) << r.ir;
  for (const char* name : {"u", "m", "p"}) EXPECT_EQ(body(name).find(".nsw"), std::string::npos) << r.ir;
  // The mark changes no value.
  test::ir_interpreter in(&module_);
  EXPECT_EQ(static_cast<i32>(run_function(in, function("s"), {7, static_cast<u64>(-3)})), 7 * -3 + 7 - -3) << r.ir;
}

TEST_F(CFrontend, GlobalsGetImagesAndRelocations) {
  build_ok("int n = 5; long long m = -1; _Bool b = 7; char s[] = \"abc\"; int arr[4] = {1, [2] = 3};"
           " int *pa = &arr[2]; const char *msg = \"hi\"; int zero; static int hidden = 1; extern int ext;"
           " struct S { unsigned a : 3, b : 5; } bits = {5, 3}; double pi = 3.5; int main(void) { return 0; }");
  EXPECT_EQ(image_hex(global("n")), "05000000");
  EXPECT_EQ(image_hex(global("m")), "ffffffffffffffff");
  EXPECT_EQ(image_hex(global("b")), "01");
  EXPECT_EQ(image_hex(global("s")), "61626300");
  EXPECT_EQ(image_hex(global("arr")), "01000000000000000300000000000000");
  EXPECT_EQ(image_hex(global("pa")), "0800000000000000");
  ASSERT_EQ(global("pa")->relocations.count, 1u);
  const ir_global_relocation* rel = vector_get<ir_global_relocation>(&global("pa")->relocations, 0);
  EXPECT_EQ(std::string(rel->symbol.data, rel->symbol.length), "arr");
  EXPECT_EQ(rel->addend, 8);
  ASSERT_EQ(global("msg")->relocations.count, 1u);
  EXPECT_EQ(image_hex(global("zero")), "00000000");
  EXPECT_EQ(global("hidden")->is_internal, 1u);
  EXPECT_EQ(global("ext")->is_external, 1);
  EXPECT_EQ(image_hex(global("bits")), "1d000000");
  EXPECT_EQ(image_hex(global("pi")), "0000000000000c40");
}

TEST_F(CFrontend, StaticLocalsBecomeInternalGlobalsNamedAfterTheFunction) {
  build_ok("int f(void) { static int n = 5; { static int n; } return n++; }");
  ir_global* g = global("__korv_static_f_n");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->is_internal, 1u);
  EXPECT_EQ(image_hex(g), "05000000");
  // The inner block's n is an object of its own.
  ir_global* inner = global("__korv_static_f_n_1");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(image_hex(inner), "00000000");
}

TEST_F(CFrontend, RepeatedFileScopeDeclarationsAreOneObject) {
  build_ok("int t; int t; extern int e; int e = 4; int u[]; int u[3]; int w[]; static int s; static int s = 2;"
           " int main(void) { extern int t; return t + e + u[0] + w[0] + s; }");
  const ir_module* m = &module_;
  for (const char* name : {"t", "e", "u", "w", "s"}) {
    int count = 0;
    for (u64 i = 0; i < m->globals.count; ++i) {
      const ir_global* g = *vector_get<ir_global*>(&m->globals, i);
      count += std::string(g->name.data, g->name.length) == name;
    }
    EXPECT_EQ(count, 1) << name;
  }
  EXPECT_EQ(image_hex(global("t")), "00000000");
  EXPECT_EQ(global("e")->is_external, 0);
  EXPECT_EQ(image_hex(global("e")), "04000000");
  EXPECT_EQ(image_hex(global("u")), "000000000000000000000000");
  EXPECT_EQ(image_hex(global("w")), "00000000");  // never completed: one element
  EXPECT_EQ(global("s")->is_internal, 1u);
  EXPECT_EQ(image_hex(global("s")), "02000000");
}

TEST_F(CFrontend, SizeofEmitsNoCodeAndGivesConstants) {
  test::frontend_result r = build_ok(
      "struct S { int a; double b; } s; struct S *p; double g(char *); int f(void) { int x = 0; int arr[10];"
      " return sizeof(x++) + sizeof(long) * 100 + sizeof s.b * 1000 + sizeof p->b * 10000 + sizeof arr * 100000"
      " + sizeof \"abc\" * 10000000 + sizeof(void) + sizeof g(\"text\") * 0 + sizeof(x && g(0)) * 0; }");
  EXPECT_NE(r.ir.find("ret 44088405"), std::string::npos) << r.ir;
  // The operands' code is thrown away: no increment, call or branch is
  // left, and no object is made for a literal that is only measured.
  EXPECT_EQ(count_of(&module_, IR_OP_ADD), 0) << r.ir;
  EXPECT_EQ(count_of(&module_, IR_OP_CALL), 0) << r.ir;
  EXPECT_EQ(r.ir.find("block c_"), std::string::npos) << r.ir;
  EXPECT_EQ(global(".c.str.0"), nullptr);
}

TEST_F(CFrontend, StructLayoutFollowsMemberAlignment) {
  // A record is aligned as its most aligned member: struct B (3 chars) sits
  // at offset 1 of struct C, and struct T { int; char[4]; } is 8 bytes
  // aligned to 4, so struct W { char; struct T; } is 12.
  test::frontend_result r = build_ok(
      "struct A { char c; int i; }; union U { char c; int i; }; struct B { char a[3]; };"
      " struct C { char c; struct B b; }; struct D { int a : 3; int : 0; int b : 2; }; struct E { int n; int a[]; };"
      " struct T { int x; char tag[4]; }; struct W { char c; struct T t; double d; short s; };"
      " int f(void) { return sizeof(struct A) + 10 * sizeof(union U) + 100 * sizeof(struct C)"
      " + 1000 * sizeof(struct D) + 10000 * sizeof(struct E) + 100000 * __builtin_offsetof(struct A, i)"
      " + 1000000 * __builtin_offsetof(struct C, b) + 10000000 * __builtin_offsetof(struct W, t); }"
      " int g(void) { return sizeof(struct T) + 100 * sizeof(struct W) + 10000 * __builtin_offsetof(struct W, d); }");
  EXPECT_NE(r.ir.find("ret 41448448"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("ret 163208"), std::string::npos) << r.ir;
}

TEST_F(CFrontend, SwitchBuildsACompareChainInSourceOrder) {
  test::frontend_result r = build_ok("int f(int x) { switch (x) { default: x = 9; case 1: case 2: x++; break; } return x; }");
  EXPECT_EQ(count_of(&module_, IR_OP_CMP_EQ), 2) << r.ir;  // one compare a case label
  // A case runs its code and falls through; any other value enters at
  // default and falls through into the cases.
  for (auto [x, result] : {std::pair<u64, u64>{1, 2}, {2, 3}, {5, 10}, {0, 10}}) {
    test::ir_interpreter in(&module_);
    EXPECT_EQ(run_function(in, function("f"), {x}), result) << x;
  }
  EXPECT_NE(r.ir.find("block c_switch_default_"), std::string::npos);
  EXPECT_NE(r.ir.find("block c_switch_end_"), std::string::npos);
}

TEST_F(CFrontend, ShortCircuitOperatorsUseBlocksAndASlot) {
  test::frontend_result r = build_ok("int f(int a, int b) { return a && b || !a; }");
  EXPECT_NE(r.ir.find("block c_land_rhs_0"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("block c_lor_rhs_2"), std::string::npos) << r.ir;
}

TEST_F(CFrontend, ConstantFoldingFollowsSixtyFourBitRules) {
  test::frontend_result r = build_ok(
      "long long f(void) { return (7 / 0) + (7 % 0) + (1 << 65) * 10 + (-8 >> 1) * 100 + (2147483647 + 1); }");
  EXPECT_NE(r.ir.find("ret 2147483268"), std::string::npos) << r.ir;
}

TEST_F(CFrontend, StructsLargerThanEightBytesTravelThroughAHiddenPointer) {
  test::frontend_result r = build_ok(
      "struct P { long long a, b; }; struct P mk(struct P in) { return in; } long long g(void) { struct P p = {1, 2};"
      " return mk(p).b; }");
  ir_function* mk = function("mk");
  ASSERT_NE(mk, nullptr);
  EXPECT_EQ(mk->return_type.kind, static_cast<u32>(IR_TYPE_PTR));  // the hidden pointer comes back in RAX
  ASSERT_EQ(ir_function_param_count(mk), 2u);
  EXPECT_EQ(std::string(ir_function_get_parameter(mk, 0)->name.data, 5), ".sret");
}

TEST_F(CFrontend, LocalAggregatesAreZeroFilledThenStored) {
  test::frontend_result r = build_ok("int f(void) { int a[5] = {1, 2}; return a[1]; }");
  // Run it over a slot that starts with a pattern: the five elements are
  // 1, 2 and zeros; five zero stores and two of the values, and the slot's
  // zeroing at entry.
  EXPECT_EQ(count_of(&module_, IR_OP_STORE), 8) << r.ir;
  {
    test::ir_interpreter in(&module_);
    in.fresh_slot_byte = 0xAB;
    EXPECT_EQ(run_function(in, function("f")), 2u);
    ir_instruction* slot = ir_block_instruction_at(ir_function_block_at(function("f"), 0), 0);
    ASSERT_EQ(slot->opcode, IR_OP_ALLOCA);
    std::vector<u64> elements;
    for (u64 i = 0; i < 5; ++i) elements.push_back(in.read(in.temps[slot->result_id] + 4 * i, ir_type_i32()));
    EXPECT_EQ(elements, (std::vector<u64>{1, 2, 0, 0, 0})) << r.ir;
  }
  TearDown();
  SetUp();
  r = build_ok("double g(void) { double _Complex z = {1.0, 2.0}; return __imag__ z; }");
  test::ir_interpreter in(&module_);
  EXPECT_EQ(run_function(in, function("g")), test::ir_interpreter::from_double(2.0)) << r.ir;
}

TEST_F(CFrontend, UnsizedArraysTakeTheirLengthFromTheInitializer) {
  build_ok("int f(void) { char s[] = \"abc\"; int v[] = {1, 2, 3}; int w[] = {[4] = 1}; return sizeof s + 10 * sizeof v"
           " + 100 * sizeof w; }");
}

// Array bounds that are constant expressions, shifts included, are fixed
// sizes wherever they stand, so every global gets storage of its own size; a
// bound that is not constant is refused at file scope.
TEST_F(CFrontend, ConstantExpressionArrayBoundsAreFixedSizes) {
  build_ok("enum { N = 5 }; char a[2 * 3]; int b[1 << 4]; char c[sizeof(int) * (4 + 1)]; int d[N + 1];"
           " struct S { char m[(3 - 1) % 5]; } s; int main(void) { return 0; }");
  const std::pair<const char*, u64> sizes[] = {{"a", 6}, {"b", 64}, {"c", 20}, {"d", 24}, {"s", 2}};
  for (const auto& [name, size] : sizes) {
    ASSERT_NE(global(name), nullptr) << name;
    EXPECT_EQ(ir_global_size(global(name)), size) << name;
  }
  EXPECT_EQ(first_error("int n = 3; char v[n];"), "1:19: C array size must be a positive constant expression");
}

// An enumerator's value is a single constant as a case label's is: a
// character, a parenthesised, cast or signed number, an earlier enumerator.
TEST_F(CFrontend, EnumeratorValuesAreSingleConstants) {
  build_ok("enum { A = 'a', B, C = (3), D = (char)260, E = -2, F = +E };"
           " char a[A]; char b[B]; char c[C]; char d[D]; char e[F + 3]; int main(void) { return 0; }");
  const std::pair<const char*, u64> sizes[] = {{"a", 97}, {"b", 98}, {"c", 3}, {"d", 4}, {"e", 1}};
  for (const auto& [name, size] : sizes) {
    ASSERT_NE(global(name), nullptr) << name;
    EXPECT_EQ(ir_global_size(global(name)), size) << name;
  }
}

TEST_F(CFrontend, ForIncrementIsEmittedAfterTheBodyFromItsSlice) {
  test::frontend_result r = build_ok("int g(int); int f(int n) { int s = 0; for (int i = 0; i < n; i = g(i)) s += i; return s; }");
  size_t body = r.ir.find("block c_for_body_");
  size_t inc = r.ir.find("block c_for_inc_");
  ASSERT_NE(inc, std::string::npos);
  EXPECT_LT(body, inc);
  EXPECT_NE(r.ir.find(" g,v", inc), std::string::npos) << r.ir;
}

TEST_F(CFrontend, ConditionalArmsMeetInTheirCommonType) {
  test::frontend_result r = build_ok("double f(int c) { return c ? 1 : 2.5; }");
  // Both arms are stored as doubles: the integer arm is folded to 1.0.
  EXPECT_TRUE(std::regex_search(r.ir, std::regex(R"(store v\d+,1\n)"))) << r.ir;
  EXPECT_TRUE(std::regex_search(r.ir, std::regex(R"(store v\d+,2\.5\n)"))) << r.ir;
  {
    test::ir_interpreter in(&module_);
    EXPECT_EQ(run_function(in, function("f"), {1}), test::ir_interpreter::from_double(1.0)) << r.ir;
    EXPECT_EQ(run_function(in, function("f"), {0}), test::ir_interpreter::from_double(2.5)) << r.ir;
  }
  TearDown();
  SetUp();
  // With a constant condition the other arm is emitted where nothing reaches.
  r = build_ok("int calls; int g(void) { int x = 1 ? 5 : (calls = 7); return x; }");
  EXPECT_NE(r.ir.find("block c_dead_0"), std::string::npos) << r.ir;
  test::ir_interpreter in(&module_);
  EXPECT_EQ(run_function(in, function("g")), 5u) << r.ir;
}

// C's minimums, 127 nested blocks and 63 nested parentheses, hold, also
// both at once; statements and expressions are counted apart.
TEST_F(CFrontend, NestingWithinCsMinimumsCompiles) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string blocks = repeat("if (x) {", 127) + " x++; " + repeat("}", 127);
  const std::string parens = std::string(63, '(') + "x" + std::string(63, ')');
  const std::string loops = repeat("while (x) { for (;;) { do {", 43) + " x--; " + repeat("} while (0); break; } }", 43);
  for (const std::string& body :
       {blocks, "x = " + parens + ";", repeat("if (x) {", 127) + " x = " + parens + "; " + repeat("}", 127), loops,
        repeat("if (x == 1) x++; else ", 600) + "x--;"}) {
    TearDown();
    SetUp();
    build_ok("int f(int x) { " + body + " return x; }");
  }
}

TEST_F(CFrontend, DeepNestingIsRefusedWithADiagnostic) {
  std::string deep = "int f(void) { return " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; }";
  EXPECT_NE(first_error(deep).find("C expression nesting too deep"), std::string::npos);
  TearDown();
  SetUp();
  std::string blocks = "int g(void) { " + std::string(5000, '{') + std::string(5000, '}') + " return 0; }";
  EXPECT_NE(first_error(blocks).find("C statement nesting too deep"), std::string::npos);
  const std::string others[] = {
      "struct a0 { " + [] { std::string s; for (int i = 1; i < 3000; ++i) s += "struct a" + std::to_string(i) + " { "; return s; }() +
          "int x; " + [] { std::string s; for (int i = 0; i < 3000; ++i) s += "}; "; return s; }(),
      "int main(void) { switch (1) { case " + std::string(3000, '(') + "1" + std::string(3000, ')') + ": return 0; } }",
      "int f(int n) { return sizeof(n " + [] { std::string s; for (int i = 0; i < 3000; ++i) s += "? n "; return s; }() +
          ": 1); }",
  };
  for (const std::string& text : others) {
    TearDown();
    SetUp();
    EXPECT_NE(first_error(text).find("nesting too deep"), std::string::npos);
  }
}

TEST_F(CFrontend, ErrorsCarryLineAndColumn) {
  struct error_case {
    const char* source;
    std::string expected;
  };
  const std::string enumerator = "C enumerator value must be an integer constant expression";
  const std::string file_scope =
      "C file-scope initializer must be a constant expression, a string or the address &name or &name[constant]";
  const std::string static_local =
      "C static initializer must be a constant expression, a string or the address &name or &name[constant]";
  const error_case cases[] = {
      {"int main(void) {\n  return y;\n}", "2:10: unknown C identifier 'y'"},
      {"int main(void) {\n  return zzz\n    + 1;\n}", "2:10: unknown C identifier 'zzz'"},
      {"int main(void) {\n  int x = 1\n  return x;\n}", "2:12: expected ';' after C local declaration before 'return'"},
      {"int main(void) { break; }", "1:23: break outside loop"},
      {"int main(void) { 5 = 3; }", "1:20: lvalue required as left operand of assignment"},
      {"int main(void) { const int k = 1; k = 2; }", "1:37: assignment of read-only variable 'k'"},
      {"typedef int A[2];\nint main(void) { const A a = {1, 2}; a[0] = 3; return 0; }",
       "2:43: assignment of read-only location 'a[0]'"},
      {"int main(void) { char *f = \"%d\"; printf(f, 1); }", "1:41: C printf format must be a string literal"},
      {"int main(void) { int a[2] = {1, 2, 3}; }", "1:36: too many elements in C local array initializer"},
      {"int main(void) { int w[]; }", "1:25: C local array declarator requires an explicit size"},
      {"struct S { int a : 33; };", "1:16: bit-field width exceeds storage unit 'a'"},
      // Enumerator values are integer constant expressions; the message
      // names the enumerator.
      {"int v;\nenum { G = 1 << v };", "2:14: " + enumerator + " 'G'"},
      {"enum { F = 2, G = F + 0.5 };", "1:21: " + enumerator + " 'G'"},
      {"enum { G = 1.5 };", "1:12: " + enumerator + " 'G'"},
      // File-scope initializers: a constant expression or an address form.
      {"int lim = 5;\nstatic const int m = (lim+1);", "2:23: " + file_scope + " 'm'"},
      {"int g[3][4];\nint *p = &g[1][2];", "2:15: " + file_scope + " 'p'"},
      {"struct S { int a, f; } s;\nint *p = &s.f;", "2:12: " + file_scope + " 'p'"},
      {"int z[2] = { (const char *)\"need\", 1 };",
       "1:14: incompatible types in C conversion from 'const char *' to 'int'"},
      {"int k = 2;\nint x = 2*k;", "2:10: " + file_scope + " 'x'"},
      // A cast applies to its own operand: (int *)0 + 1 is address
      // arithmetic, which no form here reads.
      {"int *p = (int *)0 + 1;", "1:19: " + file_scope + " 'p'"},
      {"int main(void) { static int x = 2 * 3; static int *q = &x + 1; return x; }", "1:59: " + static_local + " 'q'"},
      {"int x = 1, y = 2;", "1:12: C file-scope declaration with several declarators is not supported 'y'"},
      {"_Static_assert(sizeof(int) == 8, \"no\");", "1:38: C static assertion failed"},
      {"int main(void) { double x = 1.0; return x % 2.0; }", "1:48: unsupported C floating operator"},
      {"int main(void) { int *p, *q; p + q; }", "1:35: invalid C pointer arithmetic"},
      {"struct S { int a; }; int main(void) { struct S s; return s.b; }", "1:60: struct has no member with that name 'b'"},
      {"struct S { int a; }; int main(void) { struct S *p = 0; return p->b\n; }", "1:66: struct has no member with that name 'b'"},
      {"int main(void) { int a = 1; return a.b; }", "1:37: request for member 'b' in 'a', which is of type 'int', not a struct or union"},
      {"int main(void) { return 1 ? 2 3; }", "1:31: expected ':' in C ternary expression before '3'"},
      {"int main(void) {\n  goto nowhere;\n}", "2:8: C goto to undefined label 'nowhere'"},
      {"int main(void) { a: a: return 0; }", "1:21: C label defined twice 'a'"},
      {"void f(void); int main(void) { return f(); }", "1:32: C expression has no value"},
      {"int big[1000000000];", "1:5: C array is too large"},
      // The IR describes aggregates below 512 MiB; the record's size is
      // checked after its final alignment.
      {"char big[536870912];", "1:6: C array is too large"},
      {"int f(void) { long long big[67108864]; return 0; }", "1:25: C array is too large"},
      {"int f(void) { char a[600*1024*1024]; return 0; }", "1:20: C array is too large"},
      {"struct S { double d; char c[536870900]; };", "1:42: C record is too large"},
      {"struct S { char a[300000000]; char b[300000000]; };", "1:48: C record is too large"},
      {"/* a comment\n   over lines */\n\n#define ONE 1\nint main(void) {\n  // note\n  return ONE + y;\n}",
       "7:16: unknown C identifier 'y'"},
      // Invalid C that must never compile.
      {"int a[-1];", "1:7: C array size must be a positive constant expression"},
      {"int main(void) {\n  int n = 3;\n  static int s[n];\n}", "3:18: C static local array cannot have a variably modified type"},
      {"struct S { struct S s; };", "1:21: C object has incomplete type 's'"},
      {"int main(void) { switch (1) { case 1: case 1: ; } }", "1:39: duplicate C case value"},
      {"int main(void) { switch (1) { default: default: ; } }", "1:40: duplicate C default label"},
      {"int f(int); int main(void) { return f(1, 2); }", "1:42: too many arguments in C call 'f'"},
      {"int f(int, int); int main(void) { return f(1); }", "1:45: too few arguments in C call 'f'"},
      {"int main(void) { int (*fp)(int) = 0; return fp(); }", "1:48: too few arguments in C call 'fp'"},
      {"int main(void) { int x = 0; return *x; }", "1:36: C dereference of a non-pointer value"},
      {"int main(void) { int x = 0; return x[1]; }", "1:37: subscripted value is neither array nor pointer"},
      {"int main(void) { return 1 @ 2; }", "1:27: unexpected character in C source '@'"},
      {"int main(void) {\n  return 0x;\n}", "2:10: invalid suffix \"x\" on integer constant"},
      {"double d = 1e;", "1:12: exponent has no digits"},
      // Digits inside a name start no number; a '.' before a digit does.
      {"int v1 = 1; double d = v1+.5e;", "1:27: exponent has no digits"},
      // The L before the quote belongs to the literal, not to a name.
      {"char *s = \"a\" L\"b\";", "1:15: mixed-width C string literal concatenation is not supported"},
      {"char *s = \"a\" /* wide */ u\"b\";", "1:26: mixed-width C string literal concatenation is not supported"},
      {"int x2 = 2;\nint y = x2 +\n7e;", "3:1: exponent has no digits"},
      {"char *s = \"\\x\";", "1:11: malformed C escape sequence"},
      {"enum { A }; int main(void) { int A = 1; return A; }", "1:34: C declaration conflicts with an enumeration constant 'A'"},
      {"int main(void) { int B = 1; enum { B }; return B; }", "1:36: C declaration conflicts with an enumeration constant 'B'"},
      {"int x = 1;\nint x = 2;", "2:5: C file-scope name defined twice 'x'"},
      {"int f(void) { return 1; }\nint f(void) { return 2; }", "2:5: C file-scope name defined twice 'f'"},
      {"int main(void) { switch (1) { case 1: { case 2: ; } } }", "1:41: C case/default label must be at the top level of the switch body"},
      {"int main(int n) {\n  goto in;\n  { int v[n];\n  in: v[0] = 1; }\n  return 0;\n}",
       "2:8: C goto into the scope of a variable-length array is not supported"},
      {"int m[2][2] = {1, 2, 3, 4};", "1:16: aggregate element initializer requires braces"},
      {"struct F { int n; int a[]; } f = {1, {2, 3}};", "1:38: flexible array member cannot be initialized 'a'"},
      {"int main(void) { double _Complex z = 1; z++; return 0; }", "1:42: unsupported C complex operator"},
      {"_Static_assert(1);", "1:17: expected ',' in _Static_assert before ')'"},
      // A condition that cannot be read is refused, not taken for a false one.
      {"_Static_assert(1 +, \"m\");", "1:16: C _Static_assert condition is not a constant expression"},
      {"int main(void) { int y = (void)0; return y; }", "1:26: C expression has no value"},
      {"int *p = &nowhere;", "1:11: unknown C identifier 'nowhere'"},
      {"int main(void) {\n  int x = 1;\n  int x = 2;\n  return x;\n}", "3:7: C name declared twice in one scope 'x'"},
      {"int f(int a) { int a = 2; return a; }", "1:20: C name declared twice in one scope 'a'"},
      {"int f(int a, int a) { return a; }", "1:18: C name declared twice in one scope 'a'"},
      {"int main(void) { int x; extern int x; return 0; }", "1:36: C name declared twice in one scope 'x'"},
      {"int main(void) { switch (1) { case 1: ; int s; case 2: ; int s; } return 0; }", "1:62: C name declared twice in one scope 's'"},
      // A name hidden in an inner block and declared again in the outer one.
      {"int main(void) { int a; { int a; int b; } int b; { int a; } int a; return 0; }",
       "1:65: C name declared twice in one scope 'a'"},
      {"int main(void) { int a; for (int a = 0; a;) { int a; } { int b; int a; int b; } return 0; }",
       "1:76: C name declared twice in one scope 'b'"},
      // A typedef name in a block is a declaration of that scope too.
      {"int main(void) { typedef long T; int T; return 0; }", "1:38: C name declared twice in one scope 'T'"},
      {"int main(void) { int T; typedef long T; return 0; }", "1:38: C name declared twice in one scope 'T'"},
      {"struct S { int a; };\nint main(void) { struct S s = {1}; s += 1; return 0; }", "2:38: invalid operands to binary + (have 'struct S' and 'int')"},
      {"struct S { int a; };\nint main(void) { struct S s = {1}; return s + 1; }", "2:45: invalid operands to binary + (have 'struct S' and 'int')"},
      {"int main(void) { int *p = 0; p = p + 1.5; return 0; }", "1:36: invalid operands to binary + (have 'int *' and 'double')"},
      // A pointer has no product, quotient, remainder, shift or bitwise value.
      {"int main(void) { int *p = 0; return p * 2; }", "1:39: invalid operands to binary * (have 'int *' and 'int')"},
      {"int main(void) { char *p = 0; return (p & 7) != 0; }", "1:41: invalid operands to binary & (have 'char *' and 'int')"},
      {"int main(void) { char *p = 0; p %= 4; return 0; }", "1:33: invalid operands to binary % (have 'char *' and 'int')"},
      {"int f(int a, int b); int main(void) { return f(1, \"x\" * 2); }", "1:55: invalid operands to binary * (have 'char *' and 'int')"},
      // A misspelt tag names a struct that has no size.
      {"int main(void) { return sizeof(struct Nope); }", "1:31: C sizeof of an incomplete type"},
      {"struct node;\nint main(void) { struct node *n = 0; return sizeof *n; }", "2:52: C sizeof of an incomplete type"},
      {"char buf[sizeof(struct Nope)];", "1:10: C array size must be a positive constant expression"},
      // sizeof's operand is typed as any expression is: an unknown name or
      // member is an error, not an int, and an array without a length has
      // no size, at file scope as in a function.
      {"int g = sizeof nosuch;", "1:16: unknown C identifier 'nosuch'"},
      // A variable-length array's bound is read where it stands.
      {"int main(void) {\n  int n = 3;\n  int a[n + nosuch];\n  return 0;\n}", "3:13: unknown C identifier 'nosuch'"},
      {"int main(void) {\n  int n = 3;\n  int (*p)[n + sizeof(struct Nope)] = 0;\n  return 0;\n}",
       "3:22: C sizeof of an incomplete type"},
      {"struct S { int a; } s;\nint g = sizeof s.nosuch;", "2:18: struct has no member with that name 'nosuch'"},
      {"int main(void) { return sizeof(\"abc\" + nosuch); }", "1:40: unknown C identifier 'nosuch'"},
      {"extern int ea[];\nint main(void) { return sizeof ea; }", "2:32: C sizeof of an incomplete type"},
      {"struct F { int n; int d[]; } f;\nint g = sizeof f.d;", "2:16: C sizeof of an incomplete type"},
      {"int main(void) { int a[2], b[2] = {1, 2}; a = b; return a[0]; }", "1:45: assignment to expression with array type 'a'"},
      {"struct S { int a; };\nint main(void) { struct S s = {1}; if (s) return 1; return 0; }", "2:40: C condition needs a scalar value"},
      // Conversions C does not have.
      {"struct S { int a; };\nint main(void) { struct S s; s = 1; return 0; }", "2:32: incompatible types in C conversion from 'int' to 'struct S'"},
      {"struct S { int a; };\nstruct T { int a; };\nint main(void) { struct S s = {1}; struct T t = s; return t.a; }",
       "3:49: incompatible types in C conversion from 'struct S' to 'struct T'"},
      {"struct S { int a; };\nint f(void) { struct S s = {1}; return s; }", "2:40: incompatible types in C conversion from 'struct S' to 'int'"},
      {"struct S { int a; };\nint g(int x);\nint main(void) { struct S s = {1}; return g(s); }", "3:45: incompatible types in C conversion from 'struct S' to 'int'"},
      {"struct S { int a; };\nint main(void) { struct S s = {1}; int x = s; return x; }", "2:44: incompatible types in C conversion from 'struct S' to 'int'"},
      {"struct S { int a; };\nint main(void) { struct S s = {1}; return (int)s; }", "2:43: incompatible types in C conversion from 'struct S' to 'int'"},
      {"struct S { int a; };\nint main(void) { struct S s = (struct S)1; return s.a; }", "2:31: incompatible types in C conversion from 'int' to 'struct S'"},
      {"int main(void) { int *p = 0; double d = p; return (int)d; }", "1:41: incompatible types in C conversion from 'int *' to 'double'"},
      {"int main(void) { double d = 1; int *p = d; return 0; }", "1:41: incompatible types in C conversion from 'double' to 'int *'"},
      {"struct S { int a; };\nint main(void) { struct S s = {1}; int v[2] = {1, s}; return 0; }",
       "2:51: incompatible types in C conversion from 'struct S' to 'int'"},
      {"int f(int x);\nint main(void) { int (*fp)(int) = f; double d = fp; return 0; }", "2:49: incompatible types in C conversion from 'int (*)(int)' to 'double'"},
      {"int main(void) { int *p = 0; return -p != 0; }", "1:37: C unary + or - needs an arithmetic operand"},
      {"struct S { int a; };\nint main(void) { struct S s = {1}; return +s; }", "2:43: C unary + or - needs an arithmetic operand"},
      // F f; declares a function; a definition spells its declarator out.
      {"typedef int F(int);\nF f { return 1; }", "2:5: expected ';' after C function declared through a typedef before '{'"},
      {"typedef int F(int);\nint main(void) { F g; return 0; }", "2:20: C function declaration inside a block is not supported 'g'"},
      {"typedef int F(int);\nstruct S { F m; };", "2:14: field 'm' declared as a function"},
      {"typedef int A[2];\ntypedef A G(void);", "2:11: 'G' declared as function returning an array"},
      // Constructs outside the supported C are refused where they begin.
      {"struct S { int x; };\nstruct S f(void);\nint main(void) { return f().x; }", "3:28: . requires lvalue of struct type"},
      {"int main(void) { char (*p)[3] = &\"ab\"; return 0; }", "1:33: C address of a string literal is not supported"},
      {"int main(void) { int x = 1; return _Alignof(x); }", "1:45: expected C type in _Alignof before 'x'"},
      {"int main(int c) { switch (c) { case 'a' + c: return 1; } return 0; }", "1:41: case label must be an integer constant expression"},
      {"int main(void) { int x = ({ 1; }); return x; }", "1:26: C statement expressions '({ ... })' are not supported"},
      {"int main(void) { return _Generic(1, int: 2, default: 3); }", "1:25: C generic selection is not supported '_Generic'"},
      {"int main(void) { int x = 1; typeof(x) y = 2; return y; }", "1:29: C typeof is not supported 'typeof'"},
      {"int main(void) { int x = 1; __typeof__(x) y = 2; return y; }", "1:29: C typeof is not supported '__typeof__'"},
      {"__typeof(1) g;", "1:1: C typeof is not supported '__typeof'"},
      {"int main(void) { void *p = &&done; goto *p; done: return 1; }", "1:28: expected an expression before '&&'"},
      {"f(x) int x; { return x; }", "1:1: C declaration without a type (implicit int) is not supported 'f'"},
      {"struct P { int a; };\nstruct Q { struct P p; };\nint main(void) { struct Q q = {.p.a = 1}; return 0; }",
       "3:34: nested C designator '.p.a' is not supported: write '.p = { .a = ... }'"},
      // A string in braces initialises only an array of characters of its
      // width.
      {"int main(void) { int n[4] = {\"abc\"}; return n[0]; }", "1:30: C array of this element type cannot be initialized from a string literal"},
      {"int main(void) { char s[4] = {L\"ab\"}; return s[0]; }", "1:31: C array of this element type cannot be initialized from a string literal"},
      // A union takes one positional value.
      {"union U { int i; char c; };\nint main(void) { union U u = {1, 2}; return u.i; }",
       "2:34: too many elements in C local struct initializer"},
      {"union U { int i; char c; };\nunion U g = {1, 2};", "2:17: too many elements in C global struct initializer"},
  };
  for (const error_case& c : cases) {
    TearDown();
    SetUp();
    EXPECT_EQ(first_error(c.source), c.expected) << c.source;
  }
}

// A function's names stay right however many it declares: those of a block
// that closed can be declared again, a name hidden in a block is the outer
// one again after it, and a second declaration in one scope is still found
// after the lookup table has grown past many names.
TEST_F(CFrontend, ManyLocalsKeepTheirScopes) {
  std::string inner, outer;
  for (int i = 0; i < 100; ++i) {
    inner += " int a" + std::to_string(i) + " = " + std::to_string(i) + ";";
    outer += " int a" + std::to_string(i) + ";";
  }
  build_ok("int f(int x) { {" + inner + " x = a5; }" + outer + " return x + a42; }");
  TearDown();
  SetUp();
  std::string twice = "int f(void) { int v = 1; {" + inner + " int v = 2; }" + outer + " int v; return v; }";
  EXPECT_EQ(first_error(twice),
            "1:" + std::to_string(twice.rfind("int v;") + 5) + ": C name declared twice in one scope 'v'");
  TearDown();
  SetUp();
  std::string again = "int f(void) {" + outer + " { int a7; }" + " int a42; return 0; }";
  EXPECT_EQ(first_error(again),
            "1:" + std::to_string(again.rfind("a42") + 1) + ": C name declared twice in one scope 'a42'");
}

// The lifetime markers of a function's IR, block by block: "+N" for a
// lifetime.start of vN, "-N" for a lifetime.end.
std::string lifetime_markers(const std::string& ir) {
  std::string out, block;
  std::istringstream lines(ir);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, m, std::regex("  block (.*)"))) block = m[1];
    if (std::regex_match(line, m, std::regex("    lifetime\\.(start|end) v([0-9]+)")))
      out += block + (m[1] == "start" ? " +" : " -") + std::string(m[2]) + "\n";
  }
  return out;
}

// Objects of blocks inside the body live from their declaration, and from
// every label in their scope, to wherever their block is left: '}', break
// and continue end them (a goto does not); the body's own objects and
// static ones have no markers.
TEST_F(CFrontend, InnerScopesAreBoundedByLifetimeMarkers) {
  test::frontend_result r = build_ok(R"(int f(int n) {
  int body = 0;
  for (int i = 0; i < n; i++) {
    int a = i;
    if (a == 2) continue;
    if (a == 5) break;
    body += a;
  }
  {
    static int s;
    int b = n + s;
  again:
    if (b-- > 0) goto again;
  }
  switch (n) {
    case 1: {
      int c = 1;
      body += c;
      break;
    }
    default: body += 2;
  }
  return body;
})");
  EXPECT_EQ(lifetime_markers(r.ir),
            "entry +4\n"                                 // i
            "c_for_body_1 +8\n"                          // a
            "c_for_end_3 -4\nc_for_end_3 +21\n"          // i ends with the for, b begins
            "c_if_then_4 -8\nc_if_then_6 -8\n"           // continue, break
            "c_if_else_7 -8\n"                           // the body's '}'
            "c_label_8 +21\n"                            // again:
            "c_if_else_10 -21\n"                         // b's block's '}'
            "c_switch_case_13 +32\nc_switch_case_13 -32\n");  // c, ended by break
}

// Attributes and pragmas that would change a size, an alignment or an
// offset are refused where they stand, naming the request: dropping them
// would give records a layout other compilers do not.
TEST_F(CFrontend, LayoutChangingAttributesAreRefused) {
  expect_first_errors({
      {"struct __attribute__((packed)) r { char t; int v; };", "1:8: unsupported C layout attribute 'packed'"},
      {"struct r { char t; int v; } __attribute__((__packed__));", "1:29: unsupported C layout attribute '__packed__'"},
      {"typedef int v4 __attribute__((vector_size(16)));", "1:16: unsupported C layout attribute 'vector_size'"},
      {"typedef int di __attribute__((mode(DI)));", "1:16: unsupported C layout attribute 'mode'"},
      {"__declspec(align(16)) struct s { int a; };", "1:1: unsupported C layout attribute 'align'"},
      {"#pragma pack(1)\nstruct r { char t; int v; };", "1:1: unsupported C layout attribute '#pragma pack(1)'"},
      {"int a;\n#pragma pack(push, 2)", "2:1: unsupported C layout attribute '#pragma pack(push, 2)'"},
      {"_Pragma(\"pack(4)\") struct r { char t; };", "1:1: unsupported C layout attribute '#pragma pack(4)'"},
      {"struct __attribute__((gcc_struct)) g { int a : 3; char b; };", "1:8: unsupported C layout attribute 'gcc_struct'"},
      {"struct __attribute__((ms_struct)) m { int a : 3; char b; };", "1:8: unsupported C layout attribute 'ms_struct'"},
      // The same words in a macro's argument, which is expanded before it
      // replaces the parameter, at any depth of calls.
      {"#define ID(x) x\nID(struct __attribute__((packed)) A { char c; int i; };)",
       "2:11: unsupported C layout attribute 'packed'"},
      {"#define ID(x) x\n#define ID2(x) ID(x)\nID2(typedef int di __attribute__((mode(DI)));)",
       "3:20: unsupported C layout attribute 'mode'"},
      {"#define ID(x) x\nID(__declspec(align(16)) struct s { int a; };)", "2:4: unsupported C layout attribute 'align'"},
      {"#define offsetof(t, m) __builtin_offsetof(t, m)\n"
       "int off = offsetof(struct __attribute__((packed)) { char c; int i; }, i);",
       "2:27: unsupported C layout attribute 'packed'"},
  });
}

// Forms outside what is supported are refused at the construct with the
// message of their kind: a function declarator in a block, brace elision
// for a record element, and an undeclared name's address at file scope.
TEST_F(CFrontend, UnsupportedFormsAreRefusedAtTheConstruct) {
  expect_first_errors({
      {"int main(void) { void f(void); return 0; }", "1:23: C function declaration inside a block is not supported 'f'"},
      {"int main(void) { int g(int), x; return 0; }", "1:22: C function declaration inside a block is not supported 'g'"},
      {"struct s { int a, b; };\nint main(void) { struct s v[2] = { 1, 2, 3, 4 }; return v[1].a; }",
       "2:36: aggregate element initializer requires braces"},
      // The address of an undeclared library function is refused as a
      // call of it is.
      {"int (*fp)(void) = &fprintf;", "1:20: call of undeclared C function 'fprintf'"},
  });
}

// Names that stay declared to the end of the unit (tags, typedef names,
// enumeration constants, file-scope objects) may be declared again only
// as what they already are; anything else is refused where it stands.
TEST_F(CFrontend, ConflictingDeclarationsAreRefused) {
  struct error_case {
    const char* source;
    const char* expected;
  };
  const error_case cases[] = {
      {"struct item { int id; int qty; };\nint main(void) {\n  struct item { int qty; int id; } t;\n  return t.id;\n}",
       "3:15: C struct or union tag defined again with other members 'item'"},
      {"union U { int a; };\nint f(void) { union U { char c; } u; return 0; }",
       "2:23: C struct or union tag defined again with other members 'U'"},
      {"int f(void) { struct S { int a; } s; { struct S { long long a; } t; } return 0; }",
       "1:49: C struct or union tag defined again with other members 'S'"},
      {"struct A { int a; };\nstruct A { int a; };", "2:10: C struct or union tag defined twice 'A'"},
      {"enum E { A };\nenum E { B };", "2:6: C enum tag defined twice 'E'"},
      {"typedef enum E E;\nenum E { A };\nenum E { B };", "3:6: C enum tag defined twice 'E'"},
      {"typedef int real;\nint main(void) {\n  typedef double real;\n  return 0;\n}",
       "3:18: C typedef redefined with a different type 'real'"},
      {"int f(void) { typedef double real; return 0; }\ntypedef int real;", "2:13: C typedef redefined with a different type 'real'"},
      {"int f(void) { typedef char *text; return 0; }\nint g(void) { typedef const char *text; return 0; }",
       "2:35: C typedef redefined with a different type 'text'"},
      {"enum { A };\nenum { A };", "2:8: C enumeration constant defined twice 'A'"},
      {"enum E { A };\nenum F { B, A };", "2:13: C declaration conflicts with an enumeration constant 'A'"},
      {"int x[2];\nint x[3];", "2:5: conflicting types for 'x'; have 'int[3]'"},
      {"int x;\ndouble x;", "2:8: conflicting types for 'x'; have 'double'"},
      {"char *s;\nconst char *s;", "2:13: conflicting types for 's'; have 'const char *'"},
      // Type specifiers that C does not combine.
      {"char int i;", "1:6: invalid combination of C type specifiers"},
      // A type word after a struct, union or enum body: its ';' is missing.
      {"struct A {} int i;", "1:13: expected ';' after C struct definition 'A' before 'int'"},
      {"struct A { int a; }\nstatic int i;", "1:20: expected ';' after C struct definition 'A' before 'static'"},
      {"union U { int a; }\nlong x;", "1:19: expected ';' after C union definition 'U' before 'long'"},
      {"enum E { X }\nchar c;", "1:13: expected ';' after C enum definition 'E' before 'char'"},
      {"struct { int a; } int i;", "1:19: expected ';' after C struct definition before 'int'"},
      {"int main(void) { unsigned signed x = 0; return x; }", "1:27: invalid combination of C type specifiers"},
      {"long long long x;", "1:11: invalid combination of C type specifiers"},
      {"long long double d;", "1:11: invalid combination of C type specifiers"},
      {"unsigned double d;", "1:10: invalid combination of C type specifiers"},
      {"int int x;", "1:5: invalid combination of C type specifiers"},
      {"typedef int T;\nT int x;", "2:3: invalid combination of C type specifiers"},
      {"void char f(void);", "1:6: invalid combination of C type specifiers"},
  };
  for (const error_case& c : cases) {
    TearDown();
    SetUp();
    EXPECT_EQ(first_error(c.source), c.expected) << c.source;
  }
}

// What C allows stays allowed: the same body, type or constant declared
// again in another block, repeated compatible file-scope declarations, and
// every type specifier combination C has.
TEST_F(CFrontend, RepeatedDeclarationsThatAgreeCompile) {
  const char* sources[] = {
      "int f(void) { struct node { int v; struct node *next; } n = {1, 0}; return n.v; }\n"
      "int g(void) { struct node { int v; struct node *next; } n = {2, 0}; return n.v; }",
      "struct P { int x, y; };\nint f(void) { struct P { int x, y; } p = {1, 2}; return p.y; }\n"
      "struct P q;",
      "int f(void) { typedef struct { int x, y; } point; point p = {1, 2}; return p.x; }\n"
      "int g(void) { typedef struct { int x, y; } point; point p = {3, 4}; return p.y; }",
      "typedef int T;\ntypedef int T;\nint f(void) { typedef int T; T t = 1; return t; }",
      "typedef int (*cmp)(const void*, const void*);\ntypedef int (*cmp)(const void*, const void*);\ncmp c;",
      "int f(void) { enum { RED, GREEN }; return GREEN; }\nint g(void) { enum { RED, GREEN }; return RED; }",
      "enum { A };\nint f(void) { enum { A }; return A; }",
      "extern int a[];\nint a[10];\nextern int a[10];\nint x;\nint x;\nextern int y;\nint y = 3;",
      "struct S;\nstruct S { int a; };\nstruct S s;",
      "unsigned long long int a; long unsigned b; short unsigned int c; signed char d; long double e;\n"
      "double long f; _Complex double g; float _Complex h; long long i; unsigned j; signed k; long int l;\n"
      "unsigned m; long double _Complex n; const unsigned const char o;",
      // The names a header declares are declared as any typedef name.
      "typedef unsigned long long size_t;\ntypedef long long intptr_t;\ntypedef unsigned int uintptr_t;\n"
      "size_t n = 3; intptr_t u; int f(void) { return sizeof(size_t) + (uintptr_t)1; }",
  };
  for (const char* source : sources) {
    TearDown();
    SetUp();
    build_ok(source);
  }
}

}  // namespace
}  // namespace korvex
