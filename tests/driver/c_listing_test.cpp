// The instructions chosen for small C functions, read from the -S listing
// of the real binary: each case names lines its listing must hold and lines
// it must not.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/types.h"
#include "test_util.h"

namespace korvex {
namespace {

struct listing_case {
  const char* name;
  const char* level;
  const char* source;
  // Each a whole line of the listing: "R" stands for any general register,
  // "E" for the 32-bit name of one, "B" for the byte name of one, "[" "]"
  // "+" "*" are themselves.
  std::vector<std::string> present;
  std::vector<std::string> absent;  // text found nowhere in the listing
};

std::string listing_of(const listing_case& c) {
  std::string dir = test::scratch_dir();
  test::write_file(dir + "/f.c", c.source);
  auto r = test::run_korvex({c.level, "-S", "f.c", "-o", "f.s"}, dir);
  EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
  return test::read_file(dir + "/f.s");
}

std::regex line_pattern(const std::string& line) {
  std::string pattern = "^    ";
  for (char ch : line) {
    if (ch == 'R')
      pattern += "r[a-z0-9]+";
    else if (ch == 'E')
      pattern += "(e[a-z]+|r[0-9]+d)";
    else if (ch == 'B')
      pattern += "([a-d]l|spl|bpl|sil|dil|r[0-9]+b)";
    else if (std::string("[]+*.()?").find(ch) != std::string::npos)
      pattern += std::string("\\") + ch;
    else
      pattern += ch;
  }
  return std::regex(pattern + "$", std::regex::multiline);
}

void check(const listing_case& c) {
  std::string text = listing_of(c);
  for (const std::string& line : c.present)
    EXPECT_TRUE(std::regex_search(text, line_pattern(line))) << c.name << ": no '" << line << "' in\n" << text;
  for (const std::string& part : c.absent)
    EXPECT_EQ(text.find(part), std::string::npos) << c.name << ": '" << part << "' in\n" << text;
}

// A copy and an addition, an addition of three terms and a multiplication
// by 3, 5 or 9 are one lea each.
TEST(CListing, AdditionsAndSmallProductsUseLea) {
  const listing_case cases[] = {
      {"copy and add", "-O2", "long long f(long long a, long long b) { long long c = a + b; return c * a; }\n",
       {"lea R, [rcx+rdx]"}, {}},
      {"add of three", "-O2", "long long f(long long a, long long b) { return (a + b + 7) * a; }\n",
       {"lea R, [rcx+rdx+7]"}, {}},
      {"times three plus one", "-O2", "long long f(long long n) { return 3 * n + 1; }\n",
       {"lea R, [rcx+rcx*2+1]"}, {"imul"}},
      {"times five and nine", "-O2", "long long f(long long n, long long m) { return (n * 5) ^ (m * 9); }\n",
       {"lea R, [rcx+rcx*4]", "lea R, [rdx+rdx*8]"}, {"imul"}},
      {"copy and subtract", "-O2", "long long f(long long n) { long long m = n - 12; return m * n; }\n",
       {"lea R, [rcx-12]"}, {}},
  };
  for (const listing_case& c : cases) check(c);
}

const char* const kDispatch =
    "int f(const int *code) {\n"
    "  int acc = 0, pc = 0;\n"
    "  for (;;) {\n"
    "    switch (code[pc++]) {\n"
    "    case 0: acc += code[pc++]; break;\n"
    "    case 1: acc -= 3; break;\n"
    "    case 2: acc *= 7; break;\n"
    "    case 3: acc ^= 12; break;\n"
    "    case 4: return acc;\n"
    "    }\n"
    "  }\n"
    "}\n";

// A table jump in a function that leaves a volatile register free forms
// its table's address once, at entry; one whose loop calls out forms it at
// each dispatch.
TEST(CListing, JumpTableAddressIsFormedOnceWhenARegisterIsFree) {
  const listing_case cases[] = {
      {"register free", "-O2", kDispatch, {"lea R, [rip+.jt.f.0]", "movsxd r10, dword [R+R*4]", "add r10, R", "jmp r10"},
       {"lea r11"}},
      {"calls in the loop", "-O2",
       "void g(int);\n"
       "int f(const int *code) {\n"
       "  int acc = 0, pc = 0;\n"
       "  for (;;) {\n"
       "    switch (code[pc++]) {\n"
       "    case 0: acc += code[pc++]; break;\n"
       "    case 1: g(acc); break;\n"
       "    case 2: acc *= 7; break;\n"
       "    case 3: acc ^= 12; break;\n"
       "    case 4: return acc;\n"
       "    }\n"
       "  }\n"
       "}\n",
       {"lea r11, [rip+.jt.f.0]", "movsxd r10, dword [r11+R*4]"}, {}},
  };
  for (const listing_case& c : cases) check(c);
}

// A ?: or an if/else choosing between two values already in registers is
// a conditional move at -O2; arms that compute keep their branch.
TEST(CListing, JoinsOfTwoRegistersAreConditionalMoves) {
  const listing_case cases[] = {
      {"min", "-O2", "long long f(long long a, long long b) { return a < b ? a : b; }\n", {"cmp rcx, rdx", "cmovge rcx, rdx"},
       {"jl", "jge"}},
      {"unsigned max", "-O2", "unsigned f(unsigned a, unsigned b) { return a >= b ? a : b; }\n", {"cmovb rcx, rdx"}, {}},
      {"if and else", "-O2",
       "long long f(long long a, long long b, long long c) { long long r; if (a > c) r = b; else r = c; return r * a; }\n",
       {"cmp rcx, r8", "cmovle rdx, r8"}, {"jle", "jg"}},
      {"two arms of copies", "-O2",
       "long long f(long long a, long long b) {\n"
       "  long long lo, hi;\n"
       "  if (a < b) { lo = a; hi = b; } else { lo = b; hi = a; }\n"
       "  return hi * 1000 + lo;\n"
       "}\n",
       {"cmovl R, rcx", "cmovge R, rdx", "cmovge rdx, rcx"}, {"jge", "jl "}},
      {"arms that compute", "-O2", "int f(int a, int b, int c) { return a > b ? a - c : b + c; }\n", {}, {"cmov"}},
      {"not at -O0", "-O0", "long long f(long long a, long long b) { return a < b ? a : b; }\n", {}, {"cmov"}},
  };
  for (const listing_case& c : cases) check(c);
}

// Counters stepped in a loop and read whole only after it (`x++` widens,
// adds and narrows back) are not extended in the loop, only where the sum
// after it reads them.
TEST(CListing, CountersAreExtendedWhereTheirUpperBitsAreRead) {
  const listing_case c{"counters", "-O2",
                       "long long f(const char *s, int n) {\n"
                       "  int spaces = 0, dots = 0;\n"
                       "  long commas = 0;\n"
                       "  for (int i = 0; i < n; i++) {\n"
                       "    if (s[i] == ' ') spaces++;\n"
                       "    if (s[i] == '.') dots += 2;\n"
                       "    if (s[i] == ',') commas--;\n"
                       "  }\n"
                       "  return (long long)spaces * 1000000 + dots * 1000 + commas;\n"
                       "}\n",
                       {"movsxd R, R"},
                       {}};
  check(c);
  std::string text = listing_of(c);
  size_t loop = text.find(".align 16"), exit = text.find("c_for_end_3:");
  ASSERT_NE(loop, std::string::npos) << text;
  ASSERT_NE(exit, std::string::npos) << text;
  // The loop's own blocks: from its header to the exit block, and the
  // blocks laid out after the function's return.
  std::string in_loop = text.substr(loop, exit - loop) + text.substr(text.find("ret\n", exit));
  EXPECT_EQ(in_loop.find("movsxd"), std::string::npos) << text;
}

// Values carried round a loop and read whole only by some uses (`pc` and
// `sp` of a switch dispatch loop, indices of the code and the stack) are
// stepped as they are and extended into another register where an address
// needs them: no step is followed by an extension of its own result, which
// would lengthen the value's way round the loop.
TEST(CListing, LoopCarriedStepsAreNotExtendedInPlace) {
  const listing_case c{"dispatch loop", "-O2",
                       "int run(const int *code) {\n"
                       "  int stack[16];\n"
                       "  int sp = 0, pc = 0;\n"
                       "  for (;;) {\n"
                       "    int op = code[pc++];\n"
                       "    switch (op) {\n"
                       "    case 0: return stack[sp - 1];\n"
                       "    case 1: stack[sp++] = code[pc++]; break;\n"
                       "    case 2: sp--; stack[sp - 1] += stack[sp]; break;\n"
                       "    case 3: pc = code[pc]; break;\n"
                       "    }\n"
                       "  }\n"
                       "}\n",
                       {"movsxd R, E", "add R, 1", "sub R, 1"},
                       {}};
  check(c);
  std::string text = listing_of(c);
  const std::regex step_then_extension(
      "    (?:(?:add|sub) (r[a-z0-9]+), 1|lea (r[a-z0-9]+), \\[r[a-z0-9]+[+-]1\\])\n"
      "    movsxd (?:\\1|\\2), ");
  EXPECT_FALSE(std::regex_search(text, step_then_extension)) << text;
  // A value that only ever takes extended ones (0 and the counter) through
  // the phis of the loop is kept extended: its index needs no extension.
  const listing_case argmax{"argmax", "-O2",
                            "int argmax(const int *v, int n) {\n"
                            "  int most = 0;\n"
                            "  for (int i = 0; i < n; i++)\n"
                            "    if (v[i] > v[most]) most = i;\n"
                            "  return most;\n"
                            "}\n",
                            {"movsxd R, dword [R+R*4]"},
                            {}};
  check(argmax);
  text = listing_of(argmax);
  EXPECT_FALSE(std::regex_search(text, std::regex("    movsxd r[a-z0-9]+, (e[a-z]+|r[0-9]+d)\n"))) << text;
}

// Loop headers start on a 16-byte boundary from -O2 on, and only there.
TEST(CListing, LoopHeadersAreAlignedFromO2) {
  const char* loop = "long long f(const int *v, int n) {\n"
                     "  long long s = 0;\n"
                     "  for (int i = 0; i < n; i++) { if (v[i] & 1) s += v[i]; else s -= 2; }\n"
                     "  return s;\n"
                     "}\n";
  const listing_case cases[] = {
      {"-O2 aligns the loop", "-O2", loop, {".align 16"}, {}},
      {"-O3 aligns the loop", "-O3", loop, {".align 16"}, {}},
      {"-O0 does not", "-O0", loop, {}, {".align"}},
      {"-O1 does not", "-O1", loop, {}, {".align"}},
  };
  for (const listing_case& c : cases) check(c);
  // One loop, one aligned header: the arms of the if inside it are not.
  std::string text = listing_of(cases[0]);
  EXPECT_EQ(text.find(".align"), text.rfind(".align")) << text;
  // The object's code section keeps the 64-byte lines a header's first run
  // is placed within where loops are aligned, and 16 bytes otherwise.
  if (test::find_tool("llvm-readobj").empty()) GTEST_SKIP() << "llvm-readobj missing";
  std::string dir = test::scratch_dir();
  test::write_file(dir + "/f.c", loop);
  for (auto [level, alignment] : {std::pair{"-O2", "IMAGE_SCN_ALIGN_64BYTES"}, std::pair{"-O0", "IMAGE_SCN_ALIGN_16BYTES"}}) {
    ASSERT_EQ(test::run_korvex({level, "-c", "f.c", "-o", "f.obj"}, dir).exit_code, 0) << level;
    auto r = test::run_command({"llvm-readobj", "--sections", dir + "/f.obj"});
    std::string text_section = r.out.substr(r.out.find("Name: .text"));
    text_section = text_section.substr(0, text_section.find("}"));
    EXPECT_NE(text_section.find(alignment), std::string::npos) << level << "\n" << text_section;
  }
}

// An operand loaded for one addition, subtraction or product (either side of
// one that commutes) is read by that instruction from memory: an int at 32
// bits, a long long (also by and, or and xor) at 64.
TEST(CListing, ArithmeticReadsALoadedOperandFromMemory) {
  const listing_case cases[] = {
      {"int product", "-O2",
       "int f(const int *a, const int *b, int n) {\n"
       "  int s = 0;\n"
       "  for (int k = 0; k < n; k++) s += a[k] * b[k * 3];\n"
       "  return s;\n"
       "}\n",
       {"imul E, dword [R]"}, {}},
      {"int load on the left", "-O2", "int f(const int *p, int x) { return p[2] * x - p[1]; }\n",
       {"imul E, dword [rcx+8]", "sub E, dword [rcx+4]"}, {}},
      {"long long logic", "-O2",
       "long long f(const long long *p, long long x) { return ((x ^ p[0]) & p[1]) | p[2]; }\n",
       {"xor R, [rcx]", "and R, [rcx+8]", "or R, [rcx+16]"}, {}},
      {"int logic loads first", "-O2", "int f(const int *p, int x) { return x ^ p[0]; }\n",
       {"movsxd R, dword [rcx]"}, {}},
  };
  for (const listing_case& c : cases) check(c);
}

// A constant address, written as one or found by the optimizer (a pointer
// set to 0 and then written through), is read and written through a
// register holding it, as at -O0: the compile does not fail.
TEST(CListing, ConstantAddressesGoThroughARegister) {
  const listing_case cases[] = {
      {"read of a fixed address", "-O2", "int f(void) { return *(int *)16; }\n",
       {"mov R, 16", "movsxd R, dword [R]"}, {}},
      {"write of a fixed address", "-O2", "void f(void) { *(int *)0x7ffe0000 = 1; }\n",
       {"mov R, 2147352576", "mov dword [R], 1"}, {}},
      {"pointer found to be null", "-O2", "int f(int *count) { count = 0; *count += 1; return 0; }\n",
       {"xor R, R", "mov dword [R], E"}, {}},
      {"pointer found to be null at -O0", "-O0", "int f(int *count) { count = 0; *count += 1; return 0; }\n", {},
       {}},
  };
  for (const listing_case& c : cases) check(c);
}

// A remainder by a power of two, or an `and`, that is only compared with 0
// is a test of the dividend's low bits (or of both operands): no shift,
// rounding or subtraction computes the remainder first. A mask of up to 7
// bits tests the low byte.
TEST(CListing, RemaindersAndMasksComparedWithZeroAreTests) {
  const listing_case cases[] = {
      {"halving loop", "-O2",
       "long long f(long long n) {\n"
       "  long long c = 0;\n"
       "  while (n != 1) { if (n % 2 == 0) n = n / 2; else n = 3 * n + 1; c++; }\n"
       "  return c;\n"
       "}\n",
       {"test cl, 1"}, {"and R, -2", "test R, R"}},
      {"int by -8, kept apart", "-O2", "int f(int x, int y) { return x % -8 != 0 ? y : -y; }\n", {"test cl, 7"},
       {"sar", "shr"}},
      {"wide mask", "-O2", "int f(long long x) { return x % 1024 == 0; }\n", {"test rcx, 1023"}, {"sar", "shr"}},
      {"and of two values", "-O2", "int f(long long a, long long b) { return (a & b) ? 3 : 5; }\n", {"test rcx, rdx"},
       {"and "}},
      {"unsigned mask", "-O2", "int f(unsigned x) { if ((x & 0x80000000u) != 0) return 1; return 2; }\n",
       {"test ecx, -2147483648"}, {"and "}},
      {"remainder used besides", "-O2", "long long f(long long n) { long long r = n % 8; return r == 0 ? 100 : r; }\n",
       {"and R, -8"}, {}},
  };
  for (const listing_case& c : cases) check(c);
}

// 32-bit additions, subtractions, products and constant left shifts work on
// the low halves, which leaves an unsigned result zero-extended: a hash loop
// on an unsigned int multiplies with no extension after it, and a product
// by 3 or a sum of three terms is a 32-bit lea. An int result read whole is
// sign-extended from the low half.
TEST(CListing, ThirtyTwoBitArithmeticWorksOnTheLowHalves) {
  const listing_case cases[] = {
      {"hash step", "-O2",
       "unsigned f(const unsigned char *p, int n) {\n"
       "  unsigned h = 2166136261u;\n"
       "  for (int i = 0; i < n; i++) { h ^= p[i]; h *= 16777619u; }\n"
       "  return h;\n"
       "}\n",
       {"imul E, 16777619"}, {"imul R, 16777619"}},
      {"lea forms", "-O2",
       "unsigned long long f(unsigned a, unsigned b) { return (unsigned long long)(a * 3u + 1u) + (a + b + 7u); }\n",
       {"lea E, [rcx+rcx*2+1]", "lea E, [rcx+rdx+7]"}, {}},
      {"int product read whole", "-O2", "long long f(int a, int b) { return (long long)(a * b); }\n",
       {"imul ecx, edx", "movsxd rcx, ecx"}, {}},
      {"shift by a constant", "-O2", "unsigned f(unsigned x) { return (x << 5) ^ 3; }\n", {"shl E, 5"}, {}},
  };
  for (const listing_case& c : cases) check(c);
  // No 32-bit copy of a register onto itself (a zero extension) is left.
  std::string text = listing_of(cases[0]);
  EXPECT_FALSE(std::regex_search(text, std::regex("    mov (e[a-z]+|r[0-9]+d), \\1\n"))) << text;
}

// A loop whose if and else rejoin before its test is laid out rotated: the
// test stands right before the loop's head and falls into it, and the arm
// taken when the condition holds (the halving one here) stands right before
// the test. Every way round the loop takes one taken jump: the halving arm
// is jumped to and runs on into the test and the head; the tripling arm,
// in line after the head, jumps to the test; no jump goes back to the head.
TEST(CListing, ALoopWhoseArmsRejoinBeforeItsTestIsRotated) {
  const listing_case c{"halving arm", "-O2",
                       "long long f(long long n) {\n"
                       "  long long c = 0;\n"
                       "  while (n != 1) { if (n % 2 == 0) n = n / 2; else n = 3 * n + 1; c++; }\n"
                       "  return c;\n"
                       "}\n",
                       {"test cl, 1", "je c_if_then_3", "jmp c_if_end_5", "je c_while_end_2"},
                       {"jne c_if_else_4"}};
  check(c);
  std::string text = listing_of(c);
  size_t halve = text.find("sar "), join = text.find("c_if_end_5:"), head = text.find("c_while_body_1:");
  size_t test = text.find("test cl, 1"), triple = text.find("+rcx*2+1]"), ret = text.find("ret\n");
  ASSERT_NE(halve, std::string::npos) << text;
  ASSERT_NE(triple, std::string::npos) << text;
  EXPECT_LT(halve, join) << text;
  EXPECT_LT(join, head) << text;
  EXPECT_LT(head, test) << text;
  EXPECT_LT(test, triple) << text;
  EXPECT_LT(triple, ret) << text;
  EXPECT_EQ(text.find(" c_while_body_1\n", head), std::string::npos) << text;
}

// At -O2 a row's address that does not change in the inner loop (a[i] in a
// matrix product, p + row * width) is formed once before the loop, and the
// row the loop's counter picks (b[k]) steps by the row's size: the loop
// multiplies nothing to form them.
TEST(CListing, LoopInvariantAddressesAreFormedBeforeTheLoop) {
  const listing_case cases[] = {
      {"matrix row", "-O2",
       "int a[300][300];\n"
       "int b[300][300];\n"
       "int f(int i, int j, int n) {\n"
       "  int s = 0;\n"
       "  for (int k = 0; k < n; k++) s += a[i][k] * b[k][j];\n"
       "  return s;\n"
       "}\n",
       {"imul R, 1200", "add R, 1200"}, {}},
      {"flat row", "-O2",
       "long long f(const int *p, int row, int width) {\n"
       "  long long s = 0;\n"
       "  for (int k = 0; k < width; k++) s += p[row * width + k];\n"
       "  return s;\n"
       "}\n",
       {}, {}},
  };
  for (const listing_case& c : cases) check(c);
  // a[i] is multiplied out before the loop; in it, b[k] only steps.
  std::string text = listing_of(cases[0]);
  size_t loop = text.find(".align 16");
  ASSERT_NE(loop, std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text.substr(0, loop), line_pattern("imul R, 1200"))) << text;
  std::string in_loop = text.substr(loop);
  EXPECT_FALSE(std::regex_search(in_loop, line_pattern("imul R, 1200"))) << text;
  EXPECT_TRUE(std::regex_search(in_loop, line_pattern("add R, 1200"))) << text;
  // The row's product is formed before the loop, which only adds k.
  text = listing_of(cases[1]);
  loop = text.find(".align 16");
  ASSERT_NE(loop, std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text.substr(0, loop), line_pattern("imul E, E"))) << text;
  EXPECT_EQ(text.substr(loop).find("imul"), std::string::npos) << text;
}

// An address walked by a counting loop's counter (a column of a matrix)
// steps by the row's size instead of multiplying the counter by it on every
// turn: at -O3 by the optimizer's running sum, at -O2 by selection.
TEST(CListing, AddressesWalkedByTheCounterStep) {
  const char* column = "int a[300][300];\n"
                       "int f(int j, int n) {\n"
                       "  int s = 0;\n"
                       "  for (int k = 0; k < n; k++) s += a[k][j];\n"
                       "  return s;\n"
                       "}\n";
  const listing_case cases[] = {
      {"-O3 steps", "-O3", column, {"lea R, [R+1200]", "add E, dword [R+R*4]"}, {"imul"}},
      {"-O2 steps", "-O2", column, {"add R, 1200", "add E, dword [R+R*4]"}, {"imul"}},
  };
  for (const listing_case& c : cases) check(c);
}

// C's signed index arithmetic does not wrap, so an index made of the
// counter times a value plus a value (x[i * n + k] and y[k * n + j] of a
// flat matrix product) is a pointer stepped by the row's bytes: the loop
// multiplies and extends nothing. Unsigned arithmetic wraps: its index is
// computed on every turn.
TEST(CListing, SignedIndexesOfTheCounterStep) {
  const listing_case cases[] = {
      {"flat product", "-O2",
       "double f(const double *x, const double *y, int i, int j, int n) {\n"
       "  double s = 0.0;\n"
       "  for (int k = 0; k < n; k++) s += x[i * n + k] * y[k * n + j];\n"
       "  return s;\n"
       "}\n",
       {}, {}},
      {"unsigned wraps", "-O2",
       "int f(const int *v, unsigned n, unsigned j) {\n"
       "  int s = 0;\n"
       "  for (unsigned k = 0; k < 8; k += 2) s += v[k * n + j];\n"
       "  return s;\n"
       "}\n",
       {"imul E, E"}, {}},
  };
  for (const listing_case& c : cases) check(c);
  std::string text = listing_of(cases[0]);
  size_t loop = text.find(".align 16");
  ASSERT_NE(loop, std::string::npos) << text;
  for (const char* absent : {"imul", "movsxd"}) EXPECT_EQ(text.find(absent, loop), std::string::npos) << text;
  // Both elements are read through a register alone.
  const std::string in_loop = text.substr(loop);
  EXPECT_TRUE(std::regex_search(in_loop, std::regex("\n    movsd xmm[0-9]+, \\[r[a-z0-9]+\\]\n"))) << text;
  EXPECT_TRUE(std::regex_search(in_loop, std::regex("\n    mulsd xmm[0-9]+, \\[r[a-z0-9]+\\]\n"))) << text;
}

// A loop whose test sits above its body, too long to be copied to the
// latch, is laid out with the test after the body: the loop is entered by a
// jump to the test, the body's last block falls through to it, and its
// conditional jump goes back to the body's top, so a turn takes one jump.
// Both loops of a nest are, and a loop with a `continue` (a second way back
// to the test) too. A do-while whose way back passes through copies of its
// values keeps those copies after its test.
TEST(CListing, LoopTestsAboveTheirBodiesAreLaidOutAfterThem) {
  const listing_case cases[] = {
      {"nest", "-O2",
       "long long f(int rows, int cols) {\n"
       "  long long s = 0;\n"
       "  int r = 0;\n"
       "  while (r * r + rows * 2 - 7 < rows * rows + 3 * rows) {\n"
       "    int c = 0;\n"
       "    while (c * 3 + (r ^ 5) < cols * 3 + 1) { s += (long long)r * c + (c ^ r); c++; }\n"
       "    r++;\n"
       "  }\n"
       "  return s;\n"
       "}\n",
       {"jmp c_while_cond_0", "jl c_while_body_4", "jge c_while_end_2"}, {}},
      {"continue", "-O2",
       "long long f(const int *v, int n) {\n"
       "  long long s = 0;\n"
       "  int i = 0;\n"
       "  while (i * 7 % 5 + v[i % 8] * 2 != n * 3) {\n"
       "    i++;\n"
       "    if (v[i % 8] % 3 == 0) continue;\n"
       "    s += v[i % 8] * i;\n"
       "  }\n"
       "  return s;\n"
       "}\n",
       {"jmp c_while_cond_0", "jne c_while_body_1"}, {}},
  };
  for (const listing_case& c : cases) check(c);
  // Each test comes after its body, which the jump back names.
  std::string text = listing_of(cases[0]);
  size_t inner_body = text.find("c_while_body_4:"), inner_test = text.find("c_while_cond_3:");
  size_t outer_body = text.find("c_while_body_1:"), outer_test = text.find("c_while_cond_0:");
  ASSERT_NE(inner_body, std::string::npos) << text;
  ASSERT_NE(outer_test, std::string::npos) << text;
  EXPECT_LT(inner_body, inner_test) << text;
  EXPECT_LT(inner_test, outer_test) << text;
  // The outer loop's body starts the inner loop after its test: the test
  // falls through into it, and it enters the inner loop by the one jump to
  // the inner test.
  EXPECT_LT(outer_test, outer_body) << text;
  EXPECT_EQ(text.find("jmp c_while_cond_3"), text.rfind("jmp c_while_cond_3")) << text;
  EXPECT_LT(outer_body, text.find("jmp c_while_cond_3")) << text;
  // The body's top is aligned, not the test every turn runs into.
  EXPECT_NE(text.find(".align 16\nc_while_body_4:"), std::string::npos) << text;
  EXPECT_EQ(text.find(".align 16\nc_while_cond_3:"), std::string::npos) << text;
  // With a continue, only the continue jumps back to the test; the body's
  // end falls through to it.
  text = listing_of(cases[1]);
  size_t test = text.find("c_while_cond_0:");
  ASSERT_NE(test, std::string::npos) << text;
  EXPECT_EQ(text.find("jmp c_while_cond_0", text.find("c_while_body_1:")), std::string::npos) << text;
  EXPECT_EQ(text.find("jne c_while_body_1"), text.rfind("jne c_while_body_1")) << text;
  EXPECT_LT(test, text.find("jne c_while_body_1")) << text;

  const listing_case do_while{"do-while with copies", "-O2",
                              "long long f(long long n) {\n"
                              "  long long s = 0;\n"
                              "  do { s += n % 10; n /= 10; } while (n * 3 + (n ^ 1) > 2);\n"
                              "  return s;\n"
                              "}\n",
                              {"jle c_do_end_2"}, {"jg crit_"}};
  check(do_while);
}

// A value kept in the frame is not reloaded from the slot it was just
// stored to, nor stored back right after it was loaded: the pairs of moves
// between one register and one slot that the register allocator leaves
// around a value kept in memory go. A volatile object's slot keeps every
// store and load its code makes.
TEST(CListing, ASlotIsNotReloadedFromWhatWasJustStored) {
  const listing_case crowded{
      "values kept in memory", "-O2",
      "long long f(const int *p, const long long *q, int n) {\n"
      "  long long s0 = 1, s1 = 2, s2 = 3, s3 = 4, s4 = 5, s5 = 6, s6 = 7, s7 = 8, s8 = 9, s9 = 10;\n"
      "  int t0 = 11, t1 = 12, t2 = 13, t3 = 14, t4 = 15, t5 = 16, t6 = 17, t7 = 18, t8 = 19, t9 = 20;\n"
      "  for (int i = 0; i < n; i++) {\n"
      "    s0 += q[i]; s1 ^= q[i + 1]; s2 = s2 * 3 + q[i + 2]; s3 -= q[i + 3]; s4 &= q[i + 4];\n"
      "    s5 += s4 * q[i + 5]; s6 = q[i + 6] - s6; s7 |= q[i + 7]; s8 += s0 + q[i + 8]; s9 = (s9 * 7) ^ q[i + 9];\n"
      "    t0 += p[i]; t1 *= p[i + 1]; t2 -= p[i + 2]; t3 = p[i + 3] - t3; t4 += t3 * p[i + 4];\n"
      "    t5 = t5 * 7 + p[i + 5]; t6 += p[i + 6]; t7 = p[i + 7] + t7 * 2; t8 -= p[i + 8]; t9 ^= t8 + p[i + 9];\n"
      "  }\n"
      "  return s0 + s1 + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9 + t0 + t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9;\n"
      "}\n",
      {},
      {}};
  const std::string text = listing_of(crowded);
  const std::regex store(R"(^    mov (\[rbp-\d+\]), (\w+)$)"), load(R"(^    mov (\w+), (\[rbp-\d+\])$)");
  std::vector<std::string> lines;
  for (size_t at = 0, end = 0; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  u64 slot_moves = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch a, b;
    if (std::regex_match(lines[i], a, store)) {
      ++slot_moves;
      if (std::regex_match(lines[i + 1], b, load)) {
        EXPECT_FALSE(a[1] == b[2] && a[2] == b[1]) << "reload after store at line " << i + 2 << " of\n" << text;
      }
    } else if (std::regex_match(lines[i], a, load) && std::regex_match(lines[i + 1], b, store)) {
      EXPECT_FALSE(a[2] == b[1] && a[1] == b[2]) << "store after load at line " << i + 2 << " of\n" << text;
    }
  }
  EXPECT_GT(slot_moves, 0u) << "no value kept in memory:\n" << text;
  // The volatile object: its six accesses, each of them kept.
  const listing_case kept{"volatile object", "-O2",
                          "long long f(long long x, long long y) {\n"
                          "  volatile long long v;\n"
                          "  v = x * y;\n"
                          "  v = v;\n"
                          "  long long a = v;\n"
                          "  v = a;\n"
                          "  return v + a;\n"
                          "}\n",
                          {"mov [rbp-8], rcx", "mov r8, [rbp-8]", "mov [rbp-8], r8"},
                          {}};
  check(kept);
  const std::string v = listing_of(kept);
  u64 accesses = 0;
  for (size_t at = v.find("[rbp-8]"); at != std::string::npos; at = v.find("[rbp-8]", at + 1)) ++accesses;
  EXPECT_EQ(accesses, 6u) << v;
}

// A variable-length array's stack probe reads its size in rax: the move
// that puts it there stays before every probe, at each level, whatever rax
// held before (here the address of a struct result).
TEST(CListing, TheStackProbeGetsItsSizeInRax) {
  for (const char* level : {"-O0", "-O2"}) {
    const std::string text = listing_of({"probe", level,
                                         "struct r { long long a, b; };\n"
                                         "struct r make(int);\n"
                                         "int use(char *, char *);\n"
                                         "int f(int n) {\n"
                                         "  struct r w = make(n);\n"
                                         "  char v[n + 1];\n"
                                         "  char u[n + 3];\n"
                                         "  return use(v, u) + (int)w.a;\n"
                                         "}\n",
                                         {},
                                         {}});
    u64 probes = 0;
    for (size_t at = text.find("    call __chkstk\n"); at != std::string::npos;
         at = text.find("    call __chkstk\n", at + 1)) {
      ++probes;
      const size_t line = text.rfind('\n', at - 2);  // the end of the line before the previous one
      ASSERT_NE(line, std::string::npos);
      EXPECT_EQ(text.compare(line + 1, 12, "    mov rax,"), 0) << level << ":\n" << text;
    }
    EXPECT_EQ(probes, 2u) << level << ":\n" << text;
  }
}

}  // namespace
}  // namespace korvex
