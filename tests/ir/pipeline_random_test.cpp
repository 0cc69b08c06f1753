// Random programs built the way front ends build them (variables in stack
// slots, structured control flow), run by a small IR interpreter before and
// after each optimisation level: the optimizer must keep the verifier clean
// after every pass and must not change what the program computes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "ir/optimizer.h"
#include "ir_interpreter.h"
#include "ir_parse.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// ---- interpreter ------------------------------------------------------------

struct interp_result {
  bool ok = true;
  std::string error;
  u64 ret = 0;
  u64 global_g = 0;
  // The trace of external calls, in order. Comparing it catches a call that was dropped, repeated,
  // moved past another call or given a different argument, even when the return value comes out
  // the same.
  std::vector<u64> calls;
  // The error text is left out of the comparison, so two runs that both fail compare equal when
  // their other fields match. That is why the tests also check ok on its own.
  bool operator==(const interp_result& o) const {
    return ok == o.ok && ret == o.ret && global_g == o.global_g && calls == o.calls;
  }
};

// ---- generator --------------------------------------------------------------

struct generator {
  ir_fixture& fx;
  // The seed alone decides the program. Every random choice comes from this engine, so building
  // again with the same seed gives the same program, and the tests rely on that to compare
  // optimisation levels.
  std::mt19937 rng;
  ir_function* f = nullptr;
  struct var {
    ir_value slot;
    ir_type type;
  };
  // Filled by build() in a fixed order that the rest of the struct indexes by number: 0 and 1 are
  // i64, 2 is i32 and 3 is f64. Changing the order there means changing int_expr, narrow_store and
  // assign too.
  std::vector<var> vars;
  ir_value record{};  // a 16-byte structure slot
  int blocks = 0;
  text_span span{};

  generator(ir_fixture& fixture, u32 seed) : fx(fixture), rng(seed) {}

  // Gives 0 to n - 1. The remainder is taken on unsigned values, so it cannot be negative. n must
  // be above zero.
  int pick(int n) { return static_cast<int>(rng() % static_cast<u32>(n)); }
  ir_basic_block* new_block() {
    std::string name = "b" + std::to_string(blocks++);
    // A string_view does not own its bytes and the local string dies on return, so the name is
    // copied into the fixture's arena, with its terminating zero, before the block is created.
    char* p = static_cast<char*>(arena_alloc(&fx.a, name.size() + 1, 1));
    std::memcpy(p, name.c_str(), name.size() + 1);
    string_view n{p, name.size()};
    return ir_function_create_block(f, &n);
  }
  bool open() { return ir_basic_block_get_terminator(fx.builder.block) == nullptr; }
  // Adds the branch only while the current block has no terminator, so calling it on a finished
  // block changes nothing.
  void jump(ir_basic_block* to) {
    if (open()) { ASSERT_OK(ir_builder_emit_branch(&fx.status, &fx.builder, to, &span)); }
  }

  // Emits a random i64 expression into the current block and returns its value. It creates no
  // blocks, so callers can go on emitting in the same place. At depth 0 only the four leaf cases
  // can be drawn. Otherwise cases 6 and up recurse with depth - 1, which bounds the tree: depth 2
  // gives at most two levels of operators.
  ir_value int_expr(int depth) {
    ir_type i64 = ir_type_i64();
    ir_value out;
    int choice = depth <= 0 ? pick(4) : pick(12);
    switch (choice) {
      case 0: {
        var& v = vars[pick(2)];  // the two i64 variables
        return ir_builder_emit_load(&out, &fx.builder, &v.slot, &i64, &span);
      }
      case 1: return ci(pick(19) - 9);
      case 2: {
        ir_value g = gv("g", ir_type_ptr());
        ir_builder_emit_load(&out, &fx.builder, &g, &i64, &span);
        return out;
      }
      case 3: {
        // Offset 0 or 8, the two i64 halves of the 16-byte record.
        ir_value field = ci(pick(2) * 8);
        ir_type p = ir_type_ptr();
        ir_value addr;
        ir_builder_emit_gep(&addr, &fx.builder, &record, &field, &p, &span);
        ir_builder_emit_load(&out, &fx.builder, &addr, &i64, &span);
        return out;
      }
      case 4: {
        ir_value narrow;
        ir_type i32 = ir_type_i32();
        ir_builder_emit_load(&narrow, &fx.builder, &vars[2].slot, &i32, &span);
        ir_builder_emit_cast(&out, &fx.builder, &narrow, &i64, &span);
        return out;
      }
      case 5: {
        ir_value d;
        ir_type f64 = ir_type_f64();
        ir_builder_emit_load(&d, &fx.builder, &vars[3].slot, &f64, &span);
        // Uses the double either as raw bits or as a converted number. For the raw form only the
        // low 16 bits are kept: 2.5 is 0x4004000000000000, so it yields 0, while the conversion
        // arm works on the number itself.
        if (pick(2)) {
          ir_builder_emit_bitcast(&out, &fx.builder, &d, &i64, &span);
          ir_value mask = ci(0xffff);
          ir_builder_emit_binary(&out, &fx.builder, IR_OP_AND, &i64, &out, &mask, &span);
        } else {
          ir_builder_emit_cast(&out, &fx.builder, &d, &i64, &span);
        }
        return out;
      }
      // The interpreter makes "ext" change @g, so a load of @g before this call and one after it
      // may differ, and the optimizer must not merge them.
      case 6: {
        ir_value a = int_expr(depth - 1);
        string_view ext = sv("ext");
        ir_builder_emit_call(&out, &fx.builder, &ext, &i64, &a, 1, &span);
        return out;
      }
      // Draws 7 to 11 land here, so 5 in 12 expressions above depth 0 are binary operators.
      default: {
        static const u32 ops[] = {IR_OP_ADD, IR_OP_SUB, IR_OP_MUL, IR_OP_AND, IR_OP_OR, IR_OP_XOR,
                                  IR_OP_SHL, IR_OP_SHR, IR_OP_DIV, IR_OP_REM};
        u32 opcode = ops[pick(10)];
        ir_value a = int_expr(depth - 1);
        // Shift counts (0 to 7) and divisors (1 to 9) are constants, which keeps shifts below the
        // 64-bit width and division away from zero and from -1. Other operators get a full
        // subexpression.
        ir_value b = (opcode == IR_OP_SHL || opcode == IR_OP_SHR) ? ci(pick(8))
                     : (opcode == IR_OP_DIV || opcode == IR_OP_REM) ? ci(pick(9) + 1)
                                                                   : int_expr(depth - 1);
        // One time in three the right operand becomes 0, 1 or 8, giving shapes such as x + 0, x *
        // 1 and x * 8 that simplification rules look for. A subexpression already emitted for b
        // stays in the block as unused code.
        if (pick(3) == 0) b = ci(pick(2) ? 0 : (pick(2) ? 1 : 8));
        // The replacement above may have put a zero under a division or remainder, and 4 takes its
        // place. The opcode is tested first because b is sure to be a constant only for those two
        // operators.
        if ((opcode == IR_OP_DIV || opcode == IR_OP_REM) && ir_value_const_int(&b) == 0) b = ci(4);
        ir_builder_emit_binary(&out, &fx.builder, opcode, &i64, &a, &b, &span);
        return out;
      }
    }
  }

  // A constant narrower than the slot it is stored into, as a store through
  // a cast pointer makes it (`*(char *)&x = 1`): an i8, i16 or i32 into one
  // of the integer variables or a field of the record, or an f32 into the
  // double.
  void narrow_store() {
    static const ir_type kinds[] = {ir_type_i8(), ir_type_i16(), ir_type_i32()};
    // 0 and 1 pick the i64 variables, 2 the i32 and 3 the double.
    int target = pick(4);
    ir_value c, address = target < 3 ? vars[target].slot : vars[3].slot;
    if (target == 3) {
      ir_type f32 = ir_type_f32();
      // Multiples of 0.5 from -2.0 to 2.0, all exact in an f32. The store covers four of the
      // slot's eight bytes, so a later f64 load sees new and old bytes together.
      ir_value_make_const_float(&c, &f32, 0.5 * (pick(9) - 4));
    } else {
      // For the i32 variable the choice stops before i32, so the constant is always narrower than
      // the slot.
      const ir_type& t = kinds[pick(target == 2 ? 2 : 3)];
      // The range -300 to 299 goes beyond what an i8 can hold (-128 to 127), so constants that do
      // not fit their type are tried as well.
      ir_value_make_const_int(&c, &t, pick(600) - 300);
      // One time in three the address is replaced by the start of a record half, whichever integer
      // variable was drawn.
      if (pick(3) == 0) {
        ir_value field = ci(pick(2) * 8);
        ir_type p = ir_type_ptr();
        ir_builder_emit_gep(&address, &fx.builder, &record, &field, &p, &span);
      }
    }
    ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &address, &c, &span));
  }

  void assign(int depth) {
    // 0 to 3 are the variables, 4 is @g, 5 a record field and 6 a narrow store. The last makes its
    // own constant, so it leaves before an expression is emitted.
    int target = pick(7);
    if (target == 6) return narrow_store();
    ir_value v = int_expr(depth);
    if (target < 2) {
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &vars[target].slot, &v, &span));
    } else if (target == 2) {
      ir_value narrow;
      ir_type i32 = ir_type_i32();
      // The expression is always i64, so it is cast to the slot's type first. Here the store
      // covers the whole variable, unlike in narrow_store.
      ir_builder_emit_cast(&narrow, &fx.builder, &v, &i32, &span);
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &vars[2].slot, &narrow, &span));
    } else if (target == 3) {
      ir_value d;
      ir_type f64 = ir_type_f64();
      ir_builder_emit_cast(&d, &fx.builder, &v, &f64, &span);
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &vars[3].slot, &d, &span));
    } else if (target == 4) {
      ir_value g = gv("g");
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &g, &v, &span));
    } else {
      ir_value field = ci(pick(2) * 8), addr;
      ir_type p = ir_type_ptr();
      ir_builder_emit_gep(&addr, &fx.builder, &record, &field, &p, &span);
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &addr, &v, &span));
    }
  }

  // The comparison goes into the current block, so callers emit the conditional branch before they
  // switch to another block.
  ir_value condition() {
    ir_value a = int_expr(1), b = int_expr(1), c;
    static const u32 cmps[] = {IR_OP_CMP_EQ, IR_OP_CMP_NE, IR_OP_CMP_LT, IR_OP_CMP_LE, IR_OP_CMP_GT, IR_OP_CMP_GE};
    ir_builder_emit_cmp(&c, &fx.builder, cmps[pick(6)], &a, &b, &span);
    return c;
  }

  // Expects the builder in an open block and leaves it in one: the join block, the loop exit or
  // the block after an early return. Callers can therefore keep appending. At depth 0 only
  // assignments are made, which ends the nesting.
  void statements(int depth, int count) {
    for (int i = 0; i < count; ++i) {
      int kind = depth <= 0 ? 0 : pick(7);
      if (kind <= 2) {
        assign(2);
      } else if (kind == 3) {
        ir_value c = condition();
        ir_basic_block* t = new_block();
        ir_basic_block* e = new_block();
        ir_basic_block* j = new_block();
        // One time in four the false edge goes straight to the join block. The else block is still
        // filled below but nothing jumps to it, so the passes also meet unreachable code.
        ASSERT_OK(ir_builder_emit_cond_branch(&fx.status, &fx.builder, &c, t, pick(4) ? e : j, &span));
        ir_builder_set_block(&fx.builder, t);
        statements(depth - 1, 1 + pick(2));
        // Nested statements may have moved the builder on, so this closes whichever block it is in
        // now, not necessarily t.
        jump(j);
        ir_builder_set_block(&fx.builder, e);
        statements(depth - 1, 1 + pick(2));
        jump(j);
        ir_builder_set_block(&fx.builder, j);
      } else if (kind == 4) {
        // while (i < n) { ...; i = i + 1 }
        ir_type i64 = ir_type_i64();
        ir_value counter;
        // The counter has its own slot, which is not in vars, so no generated assignment can write
        // it and the loop must end after 1 to 3 rounds. With three loops nested, the innermost
        // body runs at most 3 * 3 * 3 = 27 times. The alloca sits where the loop stands, so inside
        // an outer loop it is reached again on each round.
        ir_builder_emit_alloca(&counter, &fx.builder, &i64, &span);
        ir_value zero = ci(0);
        ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &counter, &zero, &span));
        ir_basic_block* head = new_block();
        ir_basic_block* body = new_block();
        ir_basic_block* exit = new_block();
        jump(head);
        ir_builder_set_block(&fx.builder, head);
        ir_value i, c, limit = ci(1 + pick(3));
        ir_builder_emit_load(&i, &fx.builder, &counter, &i64, &span);
        ir_builder_emit_cmp(&c, &fx.builder, IR_OP_CMP_LT, &i, &limit, &span);
        ASSERT_OK(ir_builder_emit_cond_branch(&fx.status, &fx.builder, &c, body, exit, &span));
        ir_builder_set_block(&fx.builder, body);
        statements(depth - 1, 1 + pick(2));
        ir_value again, one = ci(1), next;
        // The counter is loaded again instead of reusing i from the head block, as a front end
        // would do for a variable kept in memory. This leaves a load for the optimizer to remove.
        ir_builder_emit_load(&again, &fx.builder, &counter, &i64, &span);
        ir_builder_emit_binary(&next, &fx.builder, IR_OP_ADD, &i64, &again, &one, &span);
        ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &counter, &next, &span));
        jump(head);
        ir_builder_set_block(&fx.builder, exit);
      } else if (kind == 5) {
        // The address of variable 1 escapes to a routine that writes it.
        string_view use = sv("use");
        ir_type v = ir_type_void();
        ir_value none;
        ir_builder_emit_call(&none, &fx.builder, &use, &v, &vars[1].slot, 1, &span);
      } else {
        // An early return on a condition.
        ir_value c = condition();
        ir_basic_block* out = new_block();
        ir_basic_block* rest = new_block();
        ASSERT_OK(ir_builder_emit_cond_branch(&fx.status, &fx.builder, &c, out, rest, &span));
        // This block ends in a return and needs no jump. Generation goes on in rest.
        ir_builder_set_block(&fx.builder, out);
        ir_value r = int_expr(1);
        ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 1, &r, &span));
        ir_builder_set_block(&fx.builder, rest);
      }
    }
  }

  // The order matters: the function and its entry block must exist before the slots, and the slots
  // before statements(), whose expressions index vars and record. The function is the first one
  // created here, and interpret() runs the function at index 0.
  void build() {
    ir_type i64 = ir_type_i64();
    string_view name = sv("prog");
    f = ir_module_create_function(&fx.module, &name, &i64);
    string_view pn = sv("x");
    ASSERT_OK(ir_function_add_parameter(&fx.status, f, &pn, &i64));
    ir_builder_set_function(&fx.builder, f);
    ir_builder_set_block(&fx.builder, new_block());
    const ir_type types[] = {ir_type_i64(), ir_type_i64(), ir_type_i32(), ir_type_f64()};
    for (const ir_type& t : types) {
      ir_value slot;
      ir_builder_emit_alloca(&slot, &fx.builder, &t, &span);
      vars.push_back(var{slot, t});
    }
    // The size is given in bits: 128 is the 16 bytes that the field offsets 0 and 8 divide.
    ir_type rec = ir_type_make(IR_TYPE_PTR, 128, 0);
    ir_builder_emit_alloca(&record, &fx.builder, &rec, &span);
    ir_value x;
    ir_builder_emit_arg(&x, &fx.builder, 0, &i64, &span);
    ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &vars[0].slot, &x, &span));
    // In about half of the programs variable 1 gets no first store, so a load may come before any
    // write to it.
    if (pick(2)) {
      ir_value zero = ci(0);
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &vars[1].slot, &zero, &span));
    }
    statements(3, 3 + pick(4));
    ir_value r = int_expr(2);
    ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 1, &r, &span));
  }
};

// Runs the program with @g at address 16. "ext" adds its argument to @g
// and returns a mix of it; any other callee ("use") writes 42 through its
// pointer argument. The calls are recorded (an address as a marker, since
// it differs with the frame layout).
interp_result interpret(ir_fixture& fx, u64 arg) {
  // Each call makes a new interpreter, so nothing written to memory in one run carries over to the
  // next.
  ir_interpreter in(&fx.module);
  interp_result result;
  const ir_type i64 = ir_type_i64();
  in.global_address = [](string_view) -> u64 { return 16; };
  in.on_call = [&](string_view name, const std::vector<u64>& args) -> u64 {
    u64 a = args.empty() ? 0 : args[0];
    bool is_ext = name.length == 3 && std::memcmp(name.data, "ext", 3) == 0;
    // Recorded before the callee's effect. For "use" the argument is a stack address, which an
    // optimised frame may place elsewhere, so a fixed marker keeps the traces comparable.
    result.calls.push_back(is_ext ? a : 0xdead);
    if (!is_ext) {
      in.write(a, i64, 42);
      return 0;
    }
    // With @g at 5, ext(2) leaves 7 in @g and returns 2 * 31 + 7 = 69. The arithmetic is unsigned,
    // so large arguments wrap around.
    in.write(16, i64, in.read(16, i64) + a);
    return a * 31 + 7;
  };
  result.ret = in.run(ir_module_function_at(&fx.module, 0), {arg});
  result.ok = in.ok;
  result.error = in.error;
  // Read after the run, so it is the final value of @g. On failure it stays 0.
  if (in.ok) result.global_g = in.read(16, i64);
  return result;
}

// Covers 400 seeds at three levels. The optimizer rewrites the module in place, so the program is
// built again from its seed for every level.
TEST(OptimizerPipeline, RandomProgramsKeepVerifierCleanAndMeaning) {
  for (u32 seed = 1; seed <= 400; ++seed) {
    for (u32 level = 1; level <= 3; ++level) {
      ir_fixture fx;
      generator gen(fx, seed);
      gen.build();
      // Checked before any pass runs, so a malformed program is reported as the generator's doing
      // and not the optimizer's.
      ASSERT_EQ(verify_message(&fx.module), "ok") << "seed " << seed;
      std::vector<interp_result> before;
      // The reference runs must come before optimizer_run changes the module. The argument list is
      // repeated below in the same order, because k pairs the results by position.
      for (u64 arg : {u64{0}, u64{5}, static_cast<u64>(-3)}) before.push_back(interpret(fx, arg));
      // Programs whose reference run reads an uninitialised slot through an
      // escaped pointer are still fine: memory starts zeroed in both runs.
      arena pa;
      ASSERT_OK(arena_init(&fx.status, &pa, 0));
      pass_manager pm;
      ASSERT_OK(pass_manager_init(&fx.status, &pm, &pa));
      // With this on, a pass that breaks the IR is noticed right after it runs, not at the end of
      // the list.
      pass_manager_set_verify_ir_after_each_pass(&pm, 1);
      optimizer opt;
      ASSERT_OK(optimizer_init(&fx.status, &opt, &pm, level));
      ASSERT_OK(optimizer_build_default(&fx.status, &opt));
      // The text is taken now because the unoptimised form no longer exists when a failure has to
      // be printed.
      std::string original = ir_text(&fx.module);
      comp_status s;
      s = optimizer_run(&s, &opt, &fx.module);
      ASSERT_EQ(s.code, 0u) << "seed " << seed << " level " << level << ": "
                            << std::string(s.message.data, s.message.length) << "\n"
                            << original;
      int k = 0;
      for (u64 arg : {u64{0}, u64{5}, static_cast<u64>(-3)}) {
        interp_result after = interpret(fx, arg);
        EXPECT_TRUE(before[k].ok) << before[k].error;
        EXPECT_TRUE(after.ok) << after.error << " seed " << seed << " level " << level;
        auto show = [](const interp_result& r) {
          std::string t = "ret=" + std::to_string(r.ret) + " g=" + std::to_string(r.global_g) + " calls=";
          for (u64 c : r.calls) t += std::to_string(c) + ",";
          return t;
        };
        EXPECT_TRUE(before[k] == after) << "seed " << seed << " level " << level << " arg " << arg << "\n"
                                        << show(before[k]) << "\n" << show(after) << "\n"
                                        << original << "\n--- after\n"
                                        << ir_text(&fx.module);
        // EXPECT_TRUE does not stop the test, so this ends it at the first program whose meaning
        // changed and keeps the output to one pair of listings.
        if (!(before[k] == after)) return;
        ++k;
      }
      optimizer_dispose(&opt);
      pass_manager_dispose(&pm);
      // The pass manager was set up on this arena, so the arena is released after it.
      arena_dispose(&pa);
    }
  }
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// A long function of diamonds and loops with loads and stores of a global
// and of locals: the whole -O3 list must stay well clear of quadratic walks.
TEST(OptimizerPipeline, LargeFunctionAtO3IsFast) {
  std::string text = "func big i64 i64\nentry:\nv1 = alloca i64\nv2 = alloca i64\nstore v1, p0\nbr %d0\n";
  // Numbering starts above v1 and v2, the two slots in the entry block. Each diamond takes five
  // numbers: the first uses 10 to 14 and the final load gets 15010.
  u32 id = 10;
  // Four blocks per diamond, so with entry and out the function has 12002 blocks.
  const int diamonds = 3000;
  for (int i = 0; i < diamonds; ++i) {
    std::string d = "d" + std::to_string(i), t = "t" + std::to_string(i), e = "e" + std::to_string(i),
                j = "j" + std::to_string(i), next = i + 1 < diamonds ? "d" + std::to_string(i + 1) : "out";
    u32 a = id++, c = id++, x = id++, y = id++, z = id++;
    // Each diamond tests v1 < i. With p0 = 0 the first test is 0 < 0, so e0 runs and v1 becomes 3.
    // The t arm copies @g into v2 instead, and the join block stores v2 back to @g before going on
    // to the next diamond.
    text += d + ":\nv" + std::to_string(a) + " = load i64 v1\nv" + std::to_string(c) + " = cmp_lt bool v" +
            std::to_string(a) + ", " + std::to_string(i) + "\nbrcond v" + std::to_string(c) + ", %" + t + ", %" + e +
            "\n";
    text += t + ":\nv" + std::to_string(x) + " = load i64 @g\nstore v2, v" + std::to_string(x) + "\nbr %" + j + "\n";
    text += e + ":\nv" + std::to_string(y) + " = add i64 v" + std::to_string(a) + ", 3\nstore v1, v" +
            std::to_string(y) + "\nbr %" + j + "\n";
    text += j + ":\nv" + std::to_string(z) + " = load i64 v2\nstore @g, v" + std::to_string(z) + "\nbr %" + next + "\n";
  }
  text += "out:\nv" + std::to_string(id) + " = load i64 v1\nret v" + std::to_string(id) + "\n";
  ir_fixture fx;
  parse_ir(fx, text);
  arena pa;
  comp_status s;
  ASSERT_OK(arena_init(&s, &pa, 0));
  pass_manager pm;
  ASSERT_OK(pass_manager_init(&s, &pm, &pa));
  optimizer opt;
  ASSERT_OK(optimizer_init(&s, &opt, &pm, 3));
  ASSERT_OK(optimizer_build_default(&s, &opt));
  // Started after parsing and set-up, so the limit applies to the optimizer run alone.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(optimizer_run(&s, &opt, &fx.module).code, 0u);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Generous for sanitizer builds on a loaded two-core machine; a quadratic
  // walk takes many minutes.
  EXPECT_LT(seconds, 60.0);
  EXPECT_EQ(verify_message(&fx.module), "ok");
  pass_manager_dispose(&pm);
  arena_dispose(&pa);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// Unstructured programs: blocks that jump to random blocks (irreducible
// loops included), with a fuel counter that ends every run, and narrow
// variables and structure fields of several widths.
struct goto_generator {
  ir_fixture& fx;
  std::mt19937 rng;
  ir_function* f = nullptr;
  // blocks[0] is the entry, the last one is the shared exit, and those between begin with a fuel
  // check. The body blocks split off behind the checks are not kept here, so a random jump cannot
  // land past a check.
  std::vector<ir_basic_block*> blocks;
  std::vector<std::pair<ir_value, ir_type>> vars;
  // Kept out of vars so that assign() cannot refill the fuel.
  ir_value fuel{}, record{};
  text_span span{};

  goto_generator(ir_fixture& fixture, u32 seed) : fx(fixture), rng(seed) {}
  int pick(int n) { return static_cast<int>(rng() % static_cast<u32>(n)); }

  ir_value load_var(int i) {
    ir_value out;
    ir_builder_emit_load(&out, &fx.builder, &vars[i].first, &vars[i].second, &span);
    return out;
  }
  // An i64 value built from the variables.
  ir_value expr() {
    ir_type i64 = ir_type_i64();
    ir_value a = load_var(pick(static_cast<int>(vars.size())));
    ir_value wide;
    // A value of kind IR_TYPE_I64 is used as it is and every other kind goes through a cast to
    // i64, so the operator below always works on i64.
    if (!ir_type_equal(&vars.back().second, &a.type) && a.type.kind != IR_TYPE_I64) {
      ir_builder_emit_cast(&wide, &fx.builder, &a, &i64, &span);
    } else if (a.type.kind == IR_TYPE_I64) {
      wide = a;
    } else {
      ir_builder_emit_cast(&wide, &fx.builder, &a, &i64, &span);
    }
    // There is no division in this list, so a zero constant needs no special care.
    static const u32 ops[] = {IR_OP_ADD, IR_OP_SUB, IR_OP_MUL, IR_OP_XOR, IR_OP_AND, IR_OP_SHR};
    ir_value k = ci(pick(7) - 2), out;
    ir_builder_emit_binary(&out, &fx.builder, ops[pick(6)], &i64, &wide, &k, &span);
    if (pick(3) == 0) {
      // Offsets 0, 4, 8 and 12: the record is seen here as four i32 fields, the last ending
      // exactly at byte 16.
      ir_value field = ci(pick(4) * 4), addr, loaded, w;
      ir_type p = ir_type_ptr(), i32 = ir_type_i32();
      ir_builder_emit_gep(&addr, &fx.builder, &record, &field, &p, &span);
      ir_builder_emit_load(&loaded, &fx.builder, &addr, &i32, &span);
      ir_builder_emit_cast(&w, &fx.builder, &loaded, &i64, &span);
      ir_builder_emit_binary(&out, &fx.builder, IR_OP_ADD, &i64, &out, &w, &span);
    }
    return out;
  }
  void assign() {
    ir_value v = expr();
    if (pick(4) == 0) {
      ir_value field = ci(pick(4) * 4), addr, narrow;
      ir_type p = ir_type_ptr(), i32 = ir_type_i32();
      ir_builder_emit_gep(&addr, &fx.builder, &record, &field, &p, &span);
      ir_builder_emit_cast(&narrow, &fx.builder, &v, &i32, &span);
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &addr, &narrow, &span));
      return;
    }
    int target = pick(static_cast<int>(vars.size()));
    ir_value stored = v;
    // Any slot that is not i64 gets the value cast to its own type, so the store matches the width
    // of the variable.
    if (vars[target].second.kind != IR_TYPE_I64)
      ir_builder_emit_cast(&stored, &fx.builder, &v, &vars[target].second, &span);
    ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &vars[target].first, &stored, &span));
  }

  void build() {
    ir_type i64 = ir_type_i64();
    string_view name = sv("jumps");
    f = ir_module_create_function(&fx.module, &name, &i64);
    string_view pn = sv("x");
    ASSERT_OK(ir_function_add_parameter(&fx.status, f, &pn, &i64));
    ir_builder_set_function(&fx.builder, f);
    int count = 3 + pick(8);
    // Runs up to and including count, giving count + 1 blocks (4 to 11). All of them are created
    // before any is filled, so a jump can name a later block.
    for (int i = 0; i <= count; ++i) {
      std::string n = "g" + std::to_string(i);
      char* p = static_cast<char*>(arena_alloc(&fx.a, n.size() + 1, 1));
      std::memcpy(p, n.c_str(), n.size() + 1);
      string_view bn{p, n.size()};
      blocks.push_back(ir_function_create_block(f, &bn));
    }
    ir_builder_set_block(&fx.builder, blocks[0]);
    const ir_type types[] = {ir_type_i64(), ir_type_i8(), ir_type_make(IR_TYPE_I16, 16, 0), ir_type_i32(),
                             ir_type_u64()};
    for (const ir_type& t : types) {
      ir_value slot;
      ir_builder_emit_alloca(&slot, &fx.builder, &t, &span);
      vars.push_back({slot, t});
    }
    ir_type rec = ir_type_make(IR_TYPE_PTR, 128, 0);
    ir_builder_emit_alloca(&record, &fx.builder, &rec, &span);
    ir_builder_emit_alloca(&fuel, &fx.builder, &i64, &span);
    // Each visit to a numbered block takes one unit and tests the new value. The first visit
    // leaves 19, the 20th leaves 0 and the 21st leaves -1 and goes to the exit, so at most 20
    // bodies run whatever the jumps look like.
    ir_value start = ci(20), x;
    ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &fuel, &start, &span));
    ir_builder_emit_arg(&x, &fx.builder, 0, &i64, &span);
    ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &vars[0].first, &x, &span));
    ASSERT_OK(ir_builder_emit_branch(&fx.status, &fx.builder, blocks[1], &span));
    ir_basic_block* out = blocks[count];
    for (int i = 1; i < count; ++i) {
      ir_builder_set_block(&fx.builder, blocks[i]);
      // fuel -= 1; if fuel < 0 goto out
      ir_value left, one = ci(1), next, done, zero = ci(0);
      ir_builder_emit_load(&left, &fx.builder, &fuel, &i64, &span);
      ir_builder_emit_binary(&next, &fx.builder, IR_OP_SUB, &i64, &left, &one, &span);
      ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &fuel, &next, &span));
      ir_builder_emit_cmp(&done, &fx.builder, IR_OP_CMP_LT, &next, &zero, &span);
      ir_basic_block* body = ir_function_create_block(f, &blocks[i]->name);
      ASSERT_OK(ir_builder_emit_cond_branch(&fx.status, &fx.builder, &done, out, body, &span));
      ir_builder_set_block(&fx.builder, body);
      for (int k = pick(3); k >= 0; --k) assign();
      // Targets run from 1 to count, so a block may jump to itself or to the exit but never back
      // to the entry, where the fuel would be set again. Both targets are drawn even if one goes
      // unused, and they may be the same block.
      ir_basic_block* a = blocks[1 + pick(count)];
      ir_basic_block* b = blocks[1 + pick(count)];
      if (pick(3) == 0) {
        ASSERT_OK(ir_builder_emit_branch(&fx.status, &fx.builder, a, &span));
      } else {
        ir_value l = expr(), c;
        ir_value r = ci(pick(5));
        ir_builder_emit_cmp(&c, &fx.builder, IR_OP_CMP_GT, &l, &r, &span);
        ASSERT_OK(ir_builder_emit_cond_branch(&fx.status, &fx.builder, &c, a, b, &span));
      }
    }
    // Reached when the fuel runs out or by a random jump. The result mixes a variable with
    // constants and sometimes a record field, so changes made along the way can show up in it.
    ir_builder_set_block(&fx.builder, out);
    ir_value r = expr();
    ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 1, &r, &span));
  }
};

// Same method as the structured test, with interpret() shared. These programs make no calls and do
// not name @g, so the failure message shows just the two return values.
TEST(OptimizerPipeline, RandomUnstructuredProgramsKeepMeaning) {
  for (u32 seed = 1; seed <= 300; ++seed) {
    for (u32 level = 1; level <= 3; ++level) {
      ir_fixture fx;
      goto_generator gen(fx, seed);
      gen.build();
      ASSERT_EQ(verify_message(&fx.module), "ok") << "seed " << seed;
      std::vector<interp_result> before;
      for (u64 arg : {u64{0}, u64{7}, static_cast<u64>(-5)}) before.push_back(interpret(fx, arg));
      std::string original = ir_text(&fx.module);
      arena pa;
      ASSERT_OK(arena_init(&fx.status, &pa, 0));
      pass_manager pm;
      ASSERT_OK(pass_manager_init(&fx.status, &pm, &pa));
      pass_manager_set_verify_ir_after_each_pass(&pm, 1);
      optimizer opt;
      ASSERT_OK(optimizer_init(&fx.status, &opt, &pm, level));
      ASSERT_OK(optimizer_build_default(&fx.status, &opt));
      comp_status s;
      s = optimizer_run(&s, &opt, &fx.module);
      ASSERT_EQ(s.code, 0u) << "seed " << seed << " level " << level << ": "
                            << std::string(s.message.data, s.message.length) << "\n" << original;
      int k = 0;
      for (u64 arg : {u64{0}, u64{7}, static_cast<u64>(-5)}) {
        interp_result after = interpret(fx, arg);
        ASSERT_TRUE(before[k].ok) << before[k].error << "\n" << original;
        // ASSERT stops at the first difference, since later arguments and seeds would add little
        // but more listings.
        ASSERT_TRUE(after.ok && before[k] == after)
            << after.error << " seed " << seed << " level " << level << " arg " << arg << " ret " << before[k].ret
            << " vs " << after.ret << "\n" << original << "\n--- after\n" << ir_text(&fx.module);
        ++k;
      }
      pass_manager_dispose(&pm);
      arena_dispose(&pa);
    }
  }
}

}  // namespace
}  // namespace korvex::test
