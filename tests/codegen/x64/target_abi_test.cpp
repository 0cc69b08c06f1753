/*
 * Checks how the x64 Windows target reads a triple, sizes types and numbers registers, and where
 * its calling convention puts arguments and results. The argument tests turn IR types into
 * abi_value entries, run them through the classifier, and read the answers back from an abi_state:
 * a list of locations plus the end of the outgoing stack area. That state has to be initialised
 * before classification and disposed afterwards, and it can be classified into again in between.
 * Return locations need no state and come straight from the type or value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codegen/x64/x64_abi.h"
#include "test_status.h"

namespace korvex {
namespace {

TEST(Target, TriplesAcceptedAndRefused) {
  // Matching is case sensitive, as the X86_64 and WINDOWS rows show. The i686 row names windows
  // and is still refused, for its architecture.
  struct {
    const char* triple;
    u32 code;
    // Null for accepted triples, which skips the text comparison below.
    const char* message;
  } cases[] = {
      {"", 0, nullptr},
      {"x86_64-pc-windows-msvc", 0, nullptr},
      {"amd64-w64-mingw32", 0, nullptr},
      {"x86_64-windows", 0, nullptr},
      {"i686-w64-windows-gnu", 2, "unsupported target architecture (x86_64 or amd64 is supported)"},
      {"x86_64-unknown-linux-gnu", 2, "unsupported target platform (windows or mingw is supported)"},
      {"X86_64-w64-windows", 2, "unsupported target architecture (x86_64 or amd64 is supported)"},
      {"x86_64-pc-WINDOWS", 2, "unsupported target platform (windows or mingw is supported)"},
  };
  for (const auto& c : cases) {
    target_info t;
    comp_status s;
    s = target_init(&s, &t, sv(c.triple));
    EXPECT_EQ(s.code, c.code) << c.triple;
    if (c.message) {
      EXPECT_TRUE(sv_equal(s.message, sv(c.message))) << c.triple;
    }
  }
  // The empty triple stands for the default target, so the stored triple is the full default text,
  // not the empty input.
  target_info t;
  comp_status s;
  ASSERT_OK(target_init(&s, &t, sv("")));
  EXPECT_TRUE(sv_equal(t.triple, sv("x86_64-w64-windows-gnu")));
  EXPECT_EQ(t.pointer_size, 8u);
  EXPECT_EQ(t.stack_alignment, 16u);
  EXPECT_EQ(target_init(&s, nullptr, sv("")).code, 2u);
}

TEST(Target, TypeSizesRegisterClassesAndNames) {
  // By ir_type_kind: void, bool, i8, i16, i32, i64, f32, f64, ptr.
  u32 sizes[] = {0, 1, 1, 2, 4, 8, 4, 8, 8};
  u32 aligns[] = {1, 1, 1, 2, 4, 8, 4, 8, 8};
  target_info t = target_get_default_x64_windows();
  // The loop index is cast straight to ir_type_kind, so both tables depend on the enum's order.
  // Bits stay at 64 for all nine kinds, which shows that the narrow sizes come from the kind: i8
  // still gives 1.
  for (u32 k = 0; k < 9; ++k) {
    ir_type type{static_cast<ir_type_kind>(k), 64, 0};
    EXPECT_EQ(target_type_size(&t, &type), sizes[k]) << k;
    EXPECT_EQ(target_type_alignment(&t, &type), aligns[k]) << k;
  }
  // Probes both sides of the class boundaries: 1 to 16 are general registers, 17 to 32 are xmm,
  // and 0 and 33 fall outside both.
  EXPECT_EQ(target_get_register_class(&t, 0), 0u);
  EXPECT_EQ(target_get_register_class(&t, 16), 1u);
  EXPECT_EQ(target_get_register_class(&t, 17), 2u);
  EXPECT_EQ(target_get_register_class(&t, 32), 2u);
  EXPECT_EQ(target_get_register_class(&t, 33), 0u);
  EXPECT_STREQ(x64_register_name(0), "none");
  EXPECT_STREQ(x64_register_name(9), "r8");
  EXPECT_STREQ(x64_register_name(16), "r15");
  EXPECT_STREQ(x64_register_name(24), "xmm7");
  EXPECT_STREQ(x64_register_name(25), "xmm8");
  EXPECT_STREQ(x64_register_name(32), "xmm15");
  EXPECT_STREQ(x64_register_name(33), "unknown");
  // The results fit rounding down to a power of two with a cap of 8: 3 gives 2, 7 gives 4, 100
  // gives 8.
  EXPECT_EQ(x64_align_from_size(3), 2u);
  EXPECT_EQ(x64_align_from_size(7), 4u);
  EXPECT_EQ(x64_align_from_size(100), 8u);
}

const ir_type kI64{IR_TYPE_I64, 64, 1};
const ir_type kF64{IR_TYPE_F64, 64, 1};
const ir_type kF32{IR_TYPE_F32, 32, 1};
const ir_type kI32{IR_TYPE_I32, 32, 1};

// An aggregate is a pointer kind whose bit count is its whole size, so aggregate(16) has 128 bits,
// while aggregate(8) equals a plain 64-bit pointer.
ir_type aggregate(u32 bytes) { return ir_type{IR_TYPE_PTR, bytes * 8, 0}; }

// Kinds in the argument table: 1 general register, 2 xmm register, 3 stack, 4 general register
// holding an aggregate's address. The offset matters for kind 3 and reg for the others.
struct expected_loc {
  u32 kind, reg, shadow, offset;
  u8 by_ref;
};

// Registers go by argument position, not by a count per class: in "mixed positions" the second
// argument takes xmm1 though xmm0 is unused. Aggregates of 2, 4 and 8 bytes travel by value; those
// of 12, 16 and 24 go by reference, so the 24-byte one fills a single 8-byte stack slot and the
// next argument sits at 40.
TEST(X64Abi, ArgumentTable) {
  struct {
    const char* name;
    std::vector<ir_type> args;
    std::vector<expected_loc> expected;
    // The 32 bytes of home space plus 8 per stack argument, rounded up to 16: five ints need 40
    // and get 48, seven floats need 56 and get 64.
    u32 stack_end;
  } cases[] = {
      {"none", {}, {}, 32},
      {"one int", {kI64}, {{1, X64_REG_RCX, 0, 0, 0}}, 32},
      {"four ints",
       {kI64, kI32, kI64, kI64},
       {{1, X64_REG_RCX, 0, 0, 0}, {1, X64_REG_RDX, 0, 0, 0}, {1, X64_REG_R8, 0, 0, 0}, {1, X64_REG_R9, 0, 0, 0}},
       32},
      {"five ints",
       {kI64, kI64, kI64, kI64, kI64},
       {{1, 2, 0, 0, 0}, {1, 3, 0, 0, 0}, {1, 9, 0, 0, 0}, {1, 10, 0, 0, 0}, {3, 0, 0, 32, 0}},
       48},
      {"six ints",
       {kI64, kI64, kI64, kI64, kI64, kI64},
       {{1, 2, 0, 0, 0}, {1, 3, 0, 0, 0}, {1, 9, 0, 0, 0}, {1, 10, 0, 0, 0}, {3, 0, 0, 32, 0}, {3, 0, 0, 40, 0}},
       48},
      {"seven floats",
       {kF64, kF64, kF32, kF64, kF64, kF32, kF64},
       {{2, 17, 2, 0, 0},
        {2, 18, 3, 0, 0},
        {2, 19, 9, 0, 0},
        {2, 20, 10, 0, 0},
        {3, 0, 0, 32, 0},
        {3, 0, 0, 40, 0},
        {3, 0, 0, 48, 0}},
       64},
      {"mixed positions",
       {kI64, kF64, kI64, kF32},
       {{1, X64_REG_RCX, 0, 0, 0}, {2, X64_REG_XMM1, X64_REG_RDX, 0, 0}, {1, X64_REG_R8, 0, 0, 0},
        {2, X64_REG_XMM3, X64_REG_R9, 0, 0}},
       32},
      {"aggregates",
       {aggregate(12), aggregate(4), aggregate(16), aggregate(8), aggregate(24), aggregate(2)},
       {{4, X64_REG_RCX, 0, 0, 1}, {1, X64_REG_RDX, 0, 0, 0}, {4, X64_REG_R8, 0, 0, 1}, {1, X64_REG_R9, 0, 0, 0},
        {3, 0, 0, 32, 1}, {3, 0, 0, 40, 0}},
       48},
  };
  for (const auto& c : cases) {
    std::vector<abi_value> values;
    for (const ir_type& t : c.args) values.push_back(x64_abi_value_from_ir(&t));
    abi_state state;
    comp_status s;
    ASSERT_OK(x64_abi_init(&s, &state, nullptr));
    // The final 1 asks for shadow registers, so an xmm argument also reports the general register
    // of its position; integer arguments still report 0.
    s = x64_classify_abi_values(&s, &state, values.data(), values.size(), 1);
    ASSERT_EQ(s.code, 0u) << c.name;
    // Must stop the test on a mismatch, because the loop below indexes locations by the expected
    // count.
    ASSERT_EQ(state.locations.count, c.expected.size()) << c.name;
    for (u64 i = 0; i < c.expected.size(); ++i) {
      const auto* loc = vector_get<abi_arg_location>(&state.locations, i);
      const expected_loc& e = c.expected[i];
      EXPECT_EQ(loc->kind, e.kind) << c.name << " arg " << i;
      if (e.kind != 3) {
        EXPECT_EQ(loc->reg, e.reg) << c.name << " arg " << i;
      }
      EXPECT_EQ(loc->shadow_reg, e.shadow) << c.name << " arg " << i;
      if (e.kind == 3) {
        EXPECT_EQ(loc->stack_offset, e.offset) << c.name << " arg " << i;
      }
      EXPECT_EQ(loc->by_reference, e.by_ref) << c.name << " arg " << i;
    }
    EXPECT_EQ(state.stack_end, c.stack_end) << c.name;
    x64_abi_dispose(&state);
  }
}

TEST(X64Abi, ShadowOnlyWhenAskedAndDefaultsToI64) {
  abi_state state;
  comp_status s;
  ASSERT_OK(x64_abi_init(&s, &state, nullptr));
  abi_value v = x64_abi_value_from_ir(&kF64);
  ASSERT_OK(x64_classify_abi_values(&s, &state, &v, 1, 0));
  EXPECT_EQ(vector_get<abi_arg_location>(&state.locations, 0)->shadow_reg, 0u);
  // A value can ask for its own shadow even when the call-wide flag is 0. Location 0 then holds
  // the new answer, so classifying again replaces earlier results instead of appending.
  v.wants_shadow = 1;
  ASSERT_OK(x64_classify_abi_values(&s, &state, &v, 1, 0));
  EXPECT_EQ(vector_get<abi_arg_location>(&state.locations, 0)->shadow_reg, (u32)X64_REG_RCX);
  // No value array: every argument is an i64.
  ASSERT_OK(x64_classify_abi_values(&s, &state, nullptr, 5, 0));
  EXPECT_EQ(state.locations.count, 5u);
  EXPECT_EQ(vector_get<abi_arg_location>(&state.locations, 4)->kind, (u32)ABI_LOC_STACK);
  EXPECT_EQ(state.stack_end, 48u);
  x64_abi_dispose(&state);

  // The vector form: 18 arguments take the heap path.
  vector types;
  ASSERT_OK(vector_init(&s, &types, nullptr, sizeof(ir_type*), 4));
  const ir_type* f = &kF32;
  // The elements are pointers, so the push takes the address of f. Argument 1 alone is given a
  // type, f32.
  for (int i = 0; i < 18; ++i) ASSERT_OK(vector_push(&s, &types, i == 1 ? &f : nullptr));
  ASSERT_OK(x64_abi_init(&s, &state, nullptr));
  s = x64_classify_arguments(&s, &state, &types);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(state.locations.count, 18u);
  EXPECT_EQ(vector_get<abi_arg_location>(&state.locations, 1)->kind, (u32)ABI_LOC_XMM);
  EXPECT_EQ(vector_get<abi_arg_location>(&state.locations, 1)->shadow_reg, 0u);
  // Four of the 18 arguments use registers, leaving 14 on the stack: 32 + 112 = 144, already a
  // multiple of 16.
  EXPECT_EQ(state.stack_end, 32u + 14 * 8);
  x64_abi_dispose(&state);
  vector_dispose(&types);
  EXPECT_EQ(x64_classify_arguments(&s, nullptr, nullptr).code, 2u);
}

// A 16-byte aggregate comes back through hidden memory whose address is passed in rcx, hence kind
// 5 with by_ref set; an 8-byte one fits in rax.
TEST(X64Abi, ReturnLocations) {
  struct {
    ir_type type;
    u32 kind, reg;
    u8 by_ref;
  } cases[] = {
      {{IR_TYPE_VOID, 0, 0}, 0, 0, 0},  {{IR_TYPE_BOOL, 1, 0}, 1, X64_REG_RAX, 0},
      {kF32, 2, X64_REG_XMM0, 0},       {kF64, 2, X64_REG_XMM0, 0},
      {kI64, 1, X64_REG_RAX, 0},        {aggregate(8), 1, X64_REG_RAX, 0},
      {aggregate(16), 5, X64_REG_RCX, 1}, {aggregate(3), 1, X64_REG_RAX, 0},
      {{IR_TYPE_PTR, 64, 0}, 1, X64_REG_RAX, 0},
  };
  for (const auto& c : cases) {
    abi_arg_location loc = x64_select_return_location(&c.type);
    EXPECT_EQ(loc.kind, c.kind) << c.type.kind << "/" << c.type.bits;
    EXPECT_EQ(loc.reg, c.reg) << c.type.kind << "/" << c.type.bits;
    EXPECT_EQ(loc.by_reference, c.by_ref);
  }
  // An alignment argument of 0 yields 8 here, and the 24 bytes become 192 bits.
  abi_value agg = x64_abi_aggregate_value(24, 0);
  EXPECT_EQ(agg.align, 8u);
  EXPECT_EQ(agg.type.bits, 192u);
  EXPECT_EQ(x64_select_return_location_ex(&agg).kind, (u32)ABI_LOC_HIDDEN_RETURN);
}

}  // namespace
}  // namespace korvex
