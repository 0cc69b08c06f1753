/*
 * Checks the passes that rewrite or remove single instructions: constant folding, propagation
 * through phis and casts, algebraic identities, reuse of repeated expressions, strength reduction,
 * and removal of dead stores and dead code. Each test parses a small function, runs one pass and
 * compares the printed text. Where a value is forwarded, the expected text has a nop in place of
 * the instruction and the new value at its uses; the dead code pass is the one shown removing
 * nops. Several instructions are there to stay unchanged, which marks the limits of a pass.
 */
#include <gtest/gtest.h>

#include "ir_parse.h"
#include "ir_canonical.h"

namespace korvex::test {
namespace {

// The instruction must define v1, because the function built around each row returns v1.
struct fold_case {
  const char* instruction;  // defines v1 from constants
  const char* folded;       // the const line expected, or "" when it stays
};

TEST(ConstantFold, FoldsTwoConstantOperandsByWidthAndSignedness) {
  // Division truncates toward zero: 7 / -2 is -3 with remainder 1. As u64, -8 is 2^64 - 8, and
  // half of that is 9223372036854775804. A shift count is taken modulo 64, so 65 shifts by 1. In
  // u8, 16 * 17 = 272 wraps to 16. Operands keep their own types, so 255:u8 and -1:i8 differ
  // although their bits match. Division by zero and the smallest i64 rem -1 stay unfolded, as
  // neither has a usable result.
  const fold_case cases[] = {
      {"v1 = div i64 7, -2", "const -> 1 -3"},
      {"v1 = rem i64 7, -2", "const -> 1 1"},
      {"v1 = div u64 -8:u64, 2:u64", "const -> 1 9223372036854775804"},
      {"v1 = div i64 5, 0", ""},
      {"v1 = rem i64 -9223372036854775808, -1", ""},
      {"v1 = cmp_lt bool -1, 0", "const -> 1 1"},
      {"v1 = cmp_lt bool -1:ptr, 0:ptr", "const -> 1 0"},
      {"v1 = cmp_gt bool -1:u32, 1:u32", "const -> 1 1"},
      {"v1 = shl i64 1, 65", "const -> 1 2"},
      {"v1 = shr i64 -8, 1", "const -> 1 -4"},
      {"v1 = shr u64 -8:u64, 1", "const -> 1 9223372036854775804"},
      // Results are truncated to the result width (an i32 wraps).
      {"v1 = add i32 2147483647:i32, 1:i32", "const -> 1 -2147483648"},
      {"v1 = mul u8 16:u8, 17:u8", "const -> 1 16"},
      {"v1 = cmp_eq bool 255:u8, -1:i8", "const -> 1 0"},
      {"v1 = and i64 12, 10", "const -> 1 8"},
      {"v1 = xor i64 12, 10", "const -> 1 6"},
      {"v1 = load i64 @g", ""},
  };
  for (const fold_case& c : cases) {
    ir_fixture fx;
    parse_ir(fx, std::string("func f i64\nentry:\n") + c.instruction + "\nret v1\n");
    std::string text = run_pass(fx, optimizer_constant_fold_function);
    if (*c.folded) {
      // The text after the last space is the constant itself; the ret must already read it, as
      // uses are replaced in the same run.
      std::string ret = std::string(c.folded).substr(std::string(c.folded).rfind(' ') + 1);
      EXPECT_IR_EQ(text, "function f\n  block entry\n    " + std::string(c.folded) + "\n    ret " + ret + "\n")
          << c.instruction;
    } else {
      EXPECT_NE(text.find("ret v1"), std::string::npos) << c.instruction;
    }
  }
}

// A run replaces uses of constants, but an instruction that gets its constant operands that way
// waits for the next run: v2 becomes mul 5,4 first and 20 only in the second, which leaves v4 as
// 20 - 9.
TEST(ConstantFold, ChainsFoldOneLevelPerRun) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64
entry:
v1 = add i64 2, 3
v2 = mul i64 v1, 4
v3 = const i64 9
v4 = sub i64 v2, v3
ret v4
)");
  EXPECT_EQ(run_pass(fx, optimizer_constant_fold_function),
            "function f\n  block entry\n    const -> 1 5\n    mul -> 2 5,4\n    const -> 3 9\n"
            "    sub -> 4 v2,9\n    ret v4\n");
  EXPECT_EQ(run_pass(fx, optimizer_constant_fold_function),
            "function f\n  block entry\n    const -> 1 5\n    const -> 2 20\n    const -> 3 9\n"
            "    sub -> 4 20,9\n    ret v4\n");
}

// Unlike the constant folder, this pass follows a chain in one run: v1 becomes 5, then v2, then
// the ret. The phi of 0.0 and -0.0 must stay because the two zeros are different values.
TEST(SccpLight, PropagatesThroughPhisAndCasts) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i32 bool
entry:
brcond p0, %a, %b
a:
br %join
b:
br %join
join:
v1 = phi i64 5, %a, 5, %b
v2 = cast i32 v1
v3 = phi f64 0.0, %a, -0.0, %b
v4 = phi i64 5, %a, 5.0, %b
v5 = cast i32 3.9
v6 = cast i32 -3.9
v7 = cast f64 -1
v8 = cast i8 300
v9 = cast i64 255:u8
v10 = cast i64 -1:i8
v11 = bitcast i64 2.5
v12 = cast i64 1e300
v13 = cast bool 2
v14 = cast bool 256
v15 = cast bool -2:i8
v16 = cast bool 0
v17 = cast bool 2.0
v18 = cast bool 0.5
ret v2
)");
  std::string text = run_pass(fx, optimizer_sccp_light_function);
  // The pairs of v4 print alike because 5.0 is printed as 5, but one is an integer and the other a
  // float, so the phi stays.
  EXPECT_TRUE(ir_contains(text, "const -> 1 5\n    const -> 2 5\n    phi -> 3 0,a,-0,b\n    phi -> 4 5,a,5,b\n"))
      << text;
  // 300 cast to i8 leaves 300 - 256 = 44. The source type decides the widening: 255:u8 stays 255
  // and -1:i8 stays -1. 1e300 does not fit an i64, so that cast is kept.
  EXPECT_TRUE(ir_contains(text, "const -> 5 3\n    const -> 6 -3\n    const -> 7 -1\n    const -> 8 44\n"
                      "    const -> 9 255\n    const -> 10 -1\n    const -> 11 4612811918334230528\n"
                      "    cast -> 12 1.0000000000000001e+300\n"))
      << text;
  // A cast to bool is 1 for any non-zero value (0.5 too: a float is never
  // truncated first), never the value's lowest bit.
  EXPECT_TRUE(ir_contains(text, "const -> 13 1\n    const -> 14 1\n    const -> 15 1\n    const -> 16 0\n"
                      "    const -> 17 1\n    const -> 18 1\n    ret 5\n"))
      << text;
}

// v2 resolves through v1 to p0. The float p2 - p2 stays because it is NaN, not 0, for a NaN or
// infinite input. v11 is kept since its i32 operand does not match the i64 result. v10 only gains
// its operands p0 and 0 in this run, so it is not simplified yet.
TEST(InstCombine, ForwardsIdentitiesAndResolvesChains) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64 i64 f64
entry:
v1 = add i64 p0, 0
v2 = mul i64 v1, 1
v3 = sub i64 p1, p1
v4 = xor i64 p0, p0
v5 = or i64 p0, p0
v6 = cmp_le bool p0, p0
v7 = cmp_gt bool p0, p0
v8 = sub f64 p2, p2
v9 = and i64 0, p1
v10 = add i64 v2, v9
v11 = add i64 p0:i32, 0
ret v10
)");
  EXPECT_EQ(run_pass(fx, optimizer_instcombine_function),
            "function f\n  block entry\n    nop\n    nop\n    const -> 3 0\n    const -> 4 0\n    nop\n"
            "    const -> 6 1\n    const -> 7 0\n    sub -> 8 p2,p2\n    const -> 9 0\n    add -> 10 p0,0\n"
            "    add -> 11 p0,0\n    ret v10\n");
}

// A compare tested against 0 becomes the compare itself (!= 0) or its
// negation (== 0) on the inner compare's operands; for float operands only
// == and != negate each other, so !(x < y) stays as it is.
TEST(InstCombine, CompareOfACompareAgainstZero) {
  // With a NaN operand, x < y and x >= y are both false, so v8 cannot become cmp_ge, while == and
  // != stay exact opposites. v6 shows that the cast in v5 is looked through.
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64 i64 f64 f64
entry:
v1 = cmp_lt bool p0, p1
v2 = cmp_eq bool v1, 0:bool
v3 = cmp_ne bool v1, 0:bool
v4 = cmp_le bool p0, p1
v5 = cast i32 v4
v6 = cmp_eq bool v5, 0:i32
v7 = cmp_lt bool p2, p3
v8 = cmp_eq bool v7, 0:bool
v9 = cmp_eq bool p2, p3
v10 = cmp_eq bool v9, 0:bool
v11 = cmp_eq bool v1, 1:bool
ret v2
)");
  EXPECT_EQ(run_pass(fx, optimizer_instcombine_function),
            "function f\n  block entry\n    cmp_lt -> 1 p0,p1\n    cmp_ge -> 2 p0,p1\n    cmp_lt -> 3 p0,p1\n"
            "    cmp_le -> 4 p0,p1\n    cast -> 5 v4\n    cmp_gt -> 6 p0,p1\n    cmp_lt -> 7 p2,p3\n"
            "    cmp_eq -> 8 v7,0\n    cmp_eq -> 9 p2,p3\n    cmp_ne -> 10 p2,p3\n    cmp_eq -> 11 v1,1\n"
            "    ret v2\n");
}

// Addition matches with its operands swapped, subtraction does not. The two loads stay separate,
// and so do a bitcast and a cast of the same operand. v10 repeats v1 but stands in another block.
TEST(LocalCse, ReusesEarlierExpressionsOfTheSameBlockOnly) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64 i64
entry:
v1 = add i64 p0, p1
v2 = add i64 p1, p0
v3 = sub i64 p0, p1
v4 = sub i64 p1, p0
v5 = load i64 @g
v6 = load i64 @g
v7 = bitcast f64 p0
v8 = cast f64 p0
v9 = mul i64 v2, v4
br %next
next:
v10 = add i64 p0, p1
ret v10
)");
  EXPECT_EQ(run_pass(fx, optimizer_local_cse_function),
            "function f\n  block entry\n    add -> 1 p0,p1\n    nop\n    sub -> 3 p0,p1\n    sub -> 4 p1,p0\n"
            "    load -> 5 @g\n    load -> 6 @g\n    bitcast -> 7 p0\n    cast -> 8 p0\n    mul -> 9 v1,v4\n"
            "    br next\n  block next\n    add -> 10 p0,p1\n    ret v10\n");
}

// Unsigned division by 8 becomes a shift by 3, but signed division must stay: -7 / 8 is 0, while
// an arithmetic shift gives -1. Dividing by 1 is a shift by 0. The add with its zero on the left
// is left alone.
TEST(StrengthReduction, ShiftsAndIdentities) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64 u64
entry:
v1 = mul i64 p0, 8
v2 = mul i64 p0, -8
v3 = div u64 p1, 8:u64
v4 = div i64 p0, 8
v5 = div u64 p1, 1:u64
v6 = and i64 p0, -1
v7 = and i64 p0, 0
v8 = add i64 0, p0
v9 = rem u64 p1, 8:u64
v10 = sub i64 v6, 0
ret v10
)");
  EXPECT_EQ(run_pass(fx, optimizer_strength_reduction_function),
            "function f\n  block entry\n    shl -> 1 p0,3\n    mul -> 2 p0,-8\n    shr -> 3 p1,3\n"
            "    div -> 4 p0,8\n    shr -> 5 p1,0\n    nop\n    const -> 7 0\n    add -> 8 0,p0\n"
            "    rem -> 9 p1,8\n    nop\n    ret p0\n");
}

// Only the first store to v1 goes: it is overwritten before anything could read it. The call and
// the load through p0 might read memory stored before them, and v6 is another address for v1. The
// i8 store to @y covers one of the eight bytes written before it, though both print as 7.
TEST(DeadStoreElimination, OnlyProvablyUnreadStoresGo) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 ptr
entry:
v1 = alloca i64
v2 = alloca i64
store v1, 1
v3 = load i64 v2
store v1, 2
store v2, 3
call $g
store v2, 4
v4 = load i64 v2
store v2, 5
store @x, 1
v5 = load i64 p0
store @x, 2
store @y:i64, 7:i64
store @y:i64, 7:i8
v6 = gep ptr v1, 0
store v1, 9
v7 = load i64 v6
store v1, 10
ret v3
)");
  EXPECT_EQ(run_pass(fx, optimizer_dse_light_function),
            "function f\n  block entry\n    alloca -> 1\n    alloca -> 2\n    nop\n    load -> 3 v2\n"
            "    store v1,2\n    store v2,3\n    call g\n    store v2,4\n    load -> 4 v2\n    store v2,5\n"
            "    store @x,1\n    load -> 5 p0\n    store @x,2\n    store @y,7\n    store @y,7\n    gep -> 6 v1,0\n"
            "    store v1,9\n    load -> 7 v6\n    store v1,10\n    ret v3\n");
}

// The unused load and alloca go too, but the call stays although nothing reads v6, since it may
// have side effects.
TEST(DeadCodeElimination, RemovesNopsAndUnusedPureChains) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64
entry:
v1 = add i64 p0, 1
v2 = mul i64 v1, 2
v3 = sub i64 v2, 3
v4 = load i64 @g
v5 = alloca i64
v6 = call i64 $side
nop
store @g, p0
v7 = add i64 p0, 9
ret v7
)");
  EXPECT_EQ(run_pass(fx, optimizer_dce_function),
            "function f\n  block entry\n    call -> 6 side\n    store @g,p0\n    add -> 7 p0,9\n    ret v7\n");
}

// Uses are counted, not re-marked: a value used twice by dead instructions
// goes, a value also used by a live one stays, and a chain whose links run
// backwards across blocks goes whole in one run.
TEST(DeadCodeElimination, CountsUsesAcrossBlocksAndRepeatedOperands) {
  // v1 goes only once both of its uses in v2 are taken off. Removing v10 frees v11, and so on down
  // to v310 in %tail; v3 then loses one use but is still read by v4. The emptied %back block
  // itself stays.
  const int links = 300;
  std::string text = "func f i64 i64\nentry:\nv1 = add i64 p0, 1\nv2 = mul i64 v1, v1\nv3 = add i64 p0, 2\n"
                     "v4 = sub i64 v3, 1\nbr %tail\nback:\n";
  // v(10 + k) uses v(11 + k): each link is defined after its user in the
  // block order, and the last one reads v3.
  for (int k = 0; k < links; ++k)
    text += "v" + std::to_string(10 + k) + " = add i64 v" + std::to_string(11 + k) + ", " + std::to_string(k) + "\n";
  text += "ret p0\ntail:\nv" + std::to_string(10 + links) + " = xor i64 v3, 5\nret v4\n";
  ir_fixture fx;
  parse_ir(fx, text);
  EXPECT_EQ(run_pass(fx, optimizer_dce_function),
            "function f\n  block entry\n    add -> 3 p0,2\n    sub -> 4 v3,1\n    br tail\n  block back\n"
            "    ret p0\n  block tail\n    ret v4\n");
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// The two zeros compare equal as numbers, so a match by value would merge v2 into v1 and lose the
// sign. Only v3, a true repeat of v1, is replaced.
TEST(LocalCse, ZeroAndNegativeZeroAreDifferentConstants) {
  ir_fixture fx;
  parse_ir(fx, R"(func f f64
entry:
v1 = const f64 0.0
v2 = const f64 -0.0
v3 = const f64 0.0
v4 = add f64 v2, v3
ret v4
)");
  EXPECT_EQ(run_pass(fx, optimizer_local_cse_function),
            "function f\n  block entry\n    const -> 1 0\n    const -> 2 -0\n    nop\n    add -> 4 v2,v1\n    ret v4\n");
}

}  // namespace
}  // namespace korvex::test
