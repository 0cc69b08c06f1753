#include "ir_programs.h"

#include "ir/ir_builder.h"
#include "test_status.h"

namespace korvex::test {

owned_module::owned_module(const char* name) {
  comp_status s;
  EXPECT_OK(arena_init(&s, &memory, 0));
  string_view n = sv(name);
  EXPECT_OK(ir_module_init(&s, &module, &memory, &n));
}

owned_module::~owned_module() {
  ir_module_dispose(&module);
  arena_dispose(&memory);
}

namespace {

struct fb {
  ir_builder b;
  ir_function* f;
  text_span span{};
  fb(ir_module* m, const char* name, ir_type ret, std::vector<ir_type> params = {}) {
    comp_status s;
    EXPECT_OK(ir_builder_init(&s, &b, m));
    string_view n = sv(name);
    f = ir_module_create_function(m, &n, &ret);
    for (size_t i = 0; i < params.size(); ++i) {
      static const char* names[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"};
      string_view pn = sv(names[i]);
      EXPECT_OK(ir_function_add_parameter(&s, f, &pn, &params[i]));
    }
    ir_builder_set_function(&b, f);
    block("entry");
  }
  ~fb() { ir_builder_dispose(&b); }
  ir_basic_block* new_block(const char* name) {
    string_view n = sv(name);
    return ir_function_create_block(f, &n);
  }
  ir_basic_block* block(const char* name) {
    ir_basic_block* bb = new_block(name);
    ir_builder_set_block(&b, bb);
    return bb;
  }
  void at(ir_basic_block* bb) { ir_builder_set_block(&b, bb); }
  ir_value arg(u32 i, ir_type t) {
    ir_value v;
    return ir_builder_emit_arg(&v, &b, i, &t, &span);
  }
  ir_value param(u32 i, ir_type t) {
    ir_value v;
    return ir_value_make_param(&v, i, &t);
  }
  ir_value ci(i64 x, ir_type t = ir_type_i64()) {
    ir_value v;
    return ir_value_make_const_int(&v, &t, x);
  }
  ir_value cf(double x) {
    ir_value v;
    ir_type t = ir_type_f64();
    return ir_value_make_const_float(&v, &t, x);
  }
  ir_value bin(u32 op, ir_value l, ir_value r) {
    ir_value v;
    return ir_builder_emit_binary(&v, &b, op, &l.type, &l, &r, &span);
  }
  ir_value cmp(u32 op, ir_value l, ir_value r) {
    ir_value v;
    return ir_builder_emit_cmp(&v, &b, op, &l, &r, &span);
  }
  ir_value call(const char* name, ir_type ret, std::vector<ir_value> args) {
    ir_value v;
    string_view n = sv(name);
    return ir_builder_emit_call(&v, &b, &n, &ret, args.data(), args.size(), &span);
  }
  ir_value alloca_bytes(u32 bytes) {
    ir_value v;
    ir_type t = ir_type_make(IR_TYPE_PTR, bytes * 8, 0);
    return ir_builder_emit_alloca(&v, &b, &t, &span);
  }
  ir_value gep_value(ir_value base, ir_value offset) {
    ir_value v;
    ir_type t = ir_type_ptr();
    return ir_builder_emit_gep(&v, &b, &base, &offset, &t, &span);
  }
  ir_value gep(ir_value base, i64 offset) {
    ir_value v, off = ci(offset);
    ir_type t = ir_type_ptr();
    return ir_builder_emit_gep(&v, &b, &base, &off, &t, &span);
  }
  ir_value load(ir_value address, ir_type t) {
    ir_value v;
    return ir_builder_emit_load(&v, &b, &address, &t, &span);
  }
  void store(ir_value address, ir_value value) {
    comp_status s;
    ASSERT_OK(ir_builder_emit_store(&s, &b, &address, &value, &span));
  }
  ir_value bitcast(ir_value value, ir_type t) {
    ir_value v;
    return ir_builder_emit_bitcast(&v, &b, &value, &t, &span);
  }
  ir_value cast(ir_value value, ir_type t) {
    ir_value v;
    return ir_builder_emit_cast(&v, &b, &value, &t, &span);
  }
  void ret(ir_value v) {
    comp_status s;
    ASSERT_OK(ir_builder_emit_return(&s, &b, 1, &v, &span));
  }
  void br(ir_basic_block* target) {
    comp_status s;
    ASSERT_OK(ir_builder_emit_branch(&s, &b, target, &span));
  }
  void brcond(ir_value c, ir_basic_block* t, ir_basic_block* e) {
    comp_status s;
    ASSERT_OK(ir_builder_emit_cond_branch(&s, &b, &c, t, e, &span));
  }
  ir_value phi(ir_type t) {
    ir_value v;
    return ir_builder_emit_phi(&v, &b, &t, &span);
  }
  void incoming(ir_value phi, ir_value value, ir_basic_block* from) {
    comp_status s;
    ASSERT_OK(ir_builder_phi_add_incoming(&s, &b, &phi, &value, from));
  }
};

const ir_type I64 = ir_type_i64();
const ir_type I32 = ir_type_i32();

// f(a,b,c,d,e,f) = a + 2b + 3c + 4d + 5e + 6f; f(1..6) = 91.
void build_six_arguments(ir_module* m) {
  {
    fb f(m, "weigh", I64, {I64, I64, I64, I64, I64, I64});
    ir_value sum = f.arg(0, I64);
    for (u32 i = 1; i < 6; ++i) sum = f.bin(IR_OP_ADD, sum, f.bin(IR_OP_MUL, f.arg(i, I64), f.ci(i + 1)));
    f.ret(sum);
  }
  fb f(m, "main", I32);
  f.ret(f.cast(f.call("weigh", I64, {f.ci(1), f.ci(2), f.ci(3), f.ci(4), f.ci(5), f.ci(6)}), I32));
}

// g(x,y) = x*10 + y; h(a,b) = g(b,a); h(1,2) = 21.
void build_swapped_call(ir_module* m) {
  {
    fb g(m, "g", I64, {I64, I64});
    g.ret(g.bin(IR_OP_ADD, g.bin(IR_OP_MUL, g.param(0, I64), g.ci(10)), g.param(1, I64)));
  }
  {
    fb h(m, "h", I64, {I64, I64});
    h.ret(h.call("g", I64, {h.param(1, I64), h.param(0, I64)}));
  }
  fb f(m, "main", I32);
  f.ret(f.cast(f.call("h", I64, {f.ci(1), f.ci(2)}), I32));
}

// (int)(1.5*2.0 + 3.0*4.0) = 15: both products stay alive.
void build_float_products(ir_module* m) {
  fb f(m, "main", I32);
  ir_value a = f.bin(IR_OP_MUL, f.cf(1.5), f.cf(2.0));
  ir_value b = f.bin(IR_OP_MUL, f.cf(3.0), f.cf(4.0));
  f.ret(f.cast(f.bin(IR_OP_ADD, a, b), I32));
}

// Byte array {1,2,3,4}; store 9 into byte 0; byte 1 is still 2.
void build_byte_store(ir_module* m) {
  fb f(m, "main", I32);
  ir_type i8 = ir_type_i8();
  ir_value array = f.alloca_bytes(4);
  for (int i = 0; i < 4; ++i) f.store(f.gep(array, i), f.ci(i + 1, i8));
  f.store(array, f.ci(9, i8));
  f.ret(f.cast(f.load(f.gep(array, 1), i8), I32));
}

// A double slot's address passed on as a pointer: the cast converts the
// address, not the double the slot holds. Stores 7.0, reads it back through
// the pointer: 7.
void build_double_slot_address(ir_module* m) {
  ir_type f64 = ir_type_f64(), ptr = ir_type_ptr();
  {
    fb f(m, "read_double", I64, {ptr});
    f.ret(f.cast(f.load(f.param(0, ptr), f64), I64));
  }
  fb f(m, "main", I32);
  ir_value slot;
  ir_builder_emit_alloca(&slot, &f.b, &f64, &f.span);
  f.store(slot, f.cf(7.0));
  f.ret(f.cast(f.call("read_double", I64, {f.cast(slot, ptr)}), I32));
}

// The fifth argument is a string global's address; the callee returns its
// first byte ('K' = 75).
void build_string_fifth_argument(ir_module* m) {
  string_view name = sv(".str.k");
  ir_type t = ir_type_make(IR_TYPE_PTR, 24, 0);
  ir_global* g = ir_module_create_global(m, &name, &t);
  g->is_constant = 1;
  g->is_string_literal = 1;
  g->is_internal = 1;
  g->string_bytes = sv("KV");
  comp_status s;
  for (char ch : std::string("KV\0", 3)) {
    u8 byte = static_cast<u8>(ch);
    ASSERT_OK(vector_push(&s, &g->initializer, &byte));
  }
  ir_type ptr = ir_type_ptr();
  {
    fb f(m, "first_byte_of_fifth", I64, {I64, I64, I64, I64, ptr});
    f.ret(f.cast(f.load(f.param(4, ptr), ir_type_make(IR_TYPE_I8, 8, 0)), I64));
  }
  fb f(m, "main", I32);
  ir_value global;
  ir_value_make_global(&global, &name, &ptr);
  f.ret(f.cast(f.call("first_byte_of_fifth", I64, {f.ci(0), f.ci(0), f.ci(0), f.ci(0), global}), I32));
}

// rsp & 15 at the helper's entry must be 8 in every caller: a frameless
// leaf-like caller, a caller with an odd number of stack arguments and a
// caller after a 24-byte dynamic allocation.
void build_stack_alignment(ir_module* m) {
  {
    fb f(m, "plain", I64);
    f.ret(f.call("rsp_mod16", I64, {}));
  }
  {
    fb f(m, "five_args", I64);
    f.ret(f.call("rsp_mod16_5", I64, {f.ci(1), f.ci(2), f.ci(3), f.ci(4), f.ci(5)}));
  }
  {
    fb f(m, "after_dynamic", I64);
    ir_value size = f.ci(24), p;
    ir_builder_emit_dynamic_alloca(&p, &f.b, &size, &f.span);
    f.store(p, f.ci(1));
    f.ret(f.call("rsp_mod16", I64, {}));
  }
  fb f(m, "main", I32);
  ir_value sum = f.bin(IR_OP_ADD, f.bin(IR_OP_ADD, f.call("plain", I64, {}), f.call("five_args", I64, {})),
                       f.call("after_dynamic", I64, {}));
  f.ret(f.cast(sum, I32));  // 8 + 8 + 8
}

// A 100,000-byte local array: every page of the frame is touched.
void build_big_frame(ir_module* m) {
  fb f(m, "main", I32);
  ir_value array = f.alloca_bytes(100000);
  f.store(f.gep(array, 99992), f.ci(40));
  f.store(array, f.ci(2));
  f.ret(f.cast(f.bin(IR_OP_ADD, f.load(f.gep(array, 99992), I64), f.load(array, I64)), I32));
}

// Signed and unsigned 64-bit division: -7 / 2 = -3 (signed), and
// 0xFFFFFFFFFFFFFFFE / 0x7FFFFFFFFFFFFFFF = 2 (unsigned); result -3 + 2 + 10.
void build_divisions(ir_module* m) {
  ir_type u64t = ir_type_u64();
  {
    fb f(m, "sdiv", I64, {I64, I64});
    f.ret(f.bin(IR_OP_DIV, f.param(0, I64), f.param(1, I64)));
  }
  {
    fb f(m, "udiv", u64t, {u64t, u64t});
    f.ret(f.bin(IR_OP_DIV, f.param(0, u64t), f.param(1, u64t)));
  }
  fb f(m, "main", I32);
  ir_value a = f.call("sdiv", I64, {f.ci(-7), f.ci(2)});
  ir_value b = f.call("udiv", u64t, {f.ci(-2, u64t), f.ci(0x7FFFFFFFFFFFFFFF, u64t)});
  f.ret(f.cast(f.bin(IR_OP_ADD, f.bin(IR_OP_ADD, a, f.cast(b, I64)), f.ci(10)), I32));
}

// A loop whose phis swap two values each iteration, plus a counter:
// five passes, four swaps on the back edge: (a, b) ends as (1, 2) and the
// exit edge must not see the swap; returns a*10 + b + n = 17.
void build_phi_swap(ir_module* m) {
  fb f(m, "main", I32);
  ir_basic_block* entry = ir_function_block_at(f.f, 0);
  ir_basic_block* loop = f.new_block("loop");
  ir_basic_block* done = f.new_block("done");
  f.br(loop);
  f.at(loop);
  ir_value a = f.phi(I64), b = f.phi(I64), n = f.phi(I64);
  ir_value n1 = f.bin(IR_OP_ADD, n, f.ci(1));
  f.brcond(f.cmp(IR_OP_CMP_LT, n1, f.ci(5)), loop, done);
  f.incoming(a, f.ci(1), entry);
  f.incoming(b, f.ci(2), entry);
  f.incoming(n, f.ci(0), entry);
  f.incoming(a, b, loop);
  f.incoming(b, a, loop);
  f.incoming(n, n1, loop);
  f.at(done);
  f.ret(f.cast(f.bin(IR_OP_ADD, f.bin(IR_OP_ADD, f.bin(IR_OP_MUL, a, f.ci(10)), b), n1), I32));
}

// More values live at once than there are registers: 20 running sums.
void build_many_live_values(ir_module* m) {
  fb f(m, "main", I32);
  std::vector<ir_value> values;
  for (int i = 1; i <= 20; ++i) values.push_back(f.bin(IR_OP_ADD, f.ci(i), f.ci(0)));
  ir_value sum = f.ci(0);
  for (int round = 0; round < 2; ++round)
    for (auto& v : values) sum = f.bin(IR_OP_ADD, sum, v);
  f.ret(f.cast(sum, I32));  // 2 * 210 = 420 -> exit code 420 & 255 = 164
}

// i32 wrap-around and sign handling: (i32)0x7FFFFFFF + 1 < 0, and an i8 -1
// widened to i64 stays -1 while u8 255 widened stays 255.
void build_narrow_integers(ir_module* m) {
  fb f(m, "main", I32);
  ir_value wrapped = f.bin(IR_OP_ADD, f.ci(0x7FFFFFFF, I32), f.ci(1, I32));
  ir_value negative = f.cmp(IR_OP_CMP_LT, wrapped, f.ci(0, I32));
  ir_value minus_one = f.cast(f.ci(-1, ir_type_i8()), I64);
  ir_value u255 = f.cast(f.ci(255, ir_type_make(IR_TYPE_I8, 8, 0)), I64);
  // 1 + (-1 + 255) = 255 -> minus 200 = 55
  ir_value r = f.bin(IR_OP_ADD, f.cast(negative, I64), f.bin(IR_OP_ADD, minus_one, u255));
  f.ret(f.cast(f.bin(IR_OP_SUB, r, f.ci(200)), I32));
}

// Float compares with a NaN: every ordered relation false, != true.
void build_nan_compares(ir_module* m) {
  fb f(m, "main", I32);
  ir_value zero = f.cf(0.0);
  ir_value nan = f.bin(IR_OP_DIV, zero, zero);
  ir_value one = f.cf(1.0);
  u32 ops[] = {IR_OP_CMP_EQ, IR_OP_CMP_LT, IR_OP_CMP_LE, IR_OP_CMP_GT, IR_OP_CMP_GE, IR_OP_CMP_NE};
  ir_value bits = f.ci(0);
  for (int i = 0; i < 6; ++i) {
    ir_value c = f.cast(f.cmp(ops[i], nan, one), I64);
    bits = f.bin(IR_OP_OR, bits, f.bin(IR_OP_SHL, c, f.ci(i)));
  }
  // Only bit 5 (!=) set: 32. Plus 1.0 < 2.0 (1) and 2.0 >= 2.0 (2): 35.
  ir_value lt = f.cast(f.cmp(IR_OP_CMP_LT, one, f.cf(2.0)), I64);
  ir_value ge = f.cast(f.cmp(IR_OP_CMP_GE, f.cf(2.0), f.cf(2.0)), I64);
  ir_value total = f.bin(IR_OP_ADD, bits, f.bin(IR_OP_ADD, lt, f.bin(IR_OP_MUL, ge, f.ci(2))));
  f.ret(f.cast(total, I32));
}

// A loop over an i64 array, read through base + i * 8 and base + i * 8 + 8
// (an index shifted by 3 and a constant added): the sum of a[i] + a[i + 1]
// for i < 9 with a[i] = i is 81. The array is a stack slot, or a global.
void build_indexed_sum_of(ir_module* m, bool global) {
  ir_value array;
  if (global) {
    string_view name = sv("numbers");
    ir_type t = ir_type_make(IR_TYPE_PTR, 640, 0);
    ir_global* g = ir_module_create_global(m, &name, &t);
    comp_status s;
    for (u8 i = 0; i < 10; ++i)
      for (u8 byte = 0; byte < 8; ++byte) {
        u8 value = byte == 0 ? i : 0;
        ASSERT_OK(vector_push(&s, &g->initializer, &value));
      }
    ir_type ptr = ir_type_ptr();
    ir_value_make_global(&array, &name, &ptr);
  }
  fb f(m, "main", I32);
  ir_basic_block* entry = ir_function_block_at(f.f, 0);
  if (!global) {
    array = f.alloca_bytes(80);
    for (int i = 0; i < 10; ++i) f.store(f.gep(array, 8 * i), f.ci(i));
  }
  ir_basic_block* loop = f.new_block("loop");
  ir_basic_block* done = f.new_block("done");
  f.br(loop);
  f.at(loop);
  ir_value i = f.phi(I64), sum = f.phi(I64);
  ir_value offset = f.bin(IR_OP_SHL, i, f.ci(3));
  ir_value here = f.load(f.gep_value(array, offset), I64);
  ir_value next = f.load(f.gep_value(array, f.bin(IR_OP_ADD, offset, f.ci(8))), I64);
  ir_value sum2 = f.bin(IR_OP_ADD, sum, f.bin(IR_OP_ADD, here, next));
  ir_value i2 = f.bin(IR_OP_ADD, i, f.ci(1));
  f.brcond(f.cmp(IR_OP_CMP_LT, i2, f.ci(9)), loop, done);
  f.incoming(i, f.ci(0), entry);
  f.incoming(sum, f.ci(0), entry);
  f.incoming(i, i2, loop);
  f.incoming(sum, sum2, loop);
  f.at(done);
  f.ret(f.cast(sum2, I32));
}

void build_indexed_sum(ir_module* m) { build_indexed_sum_of(m, false); }
void build_global_indexed_sum(ir_module* m) { build_indexed_sum_of(m, true); }

// A 4 x 5 table of i64 filled by two nested loops: the outer one finds the
// row (base + i * 40) and the inner one stores i + j at row + j * 8. main
// returns cell (3, 4) + cell (2, 1) = 7 + 3.
void build_nested_rows(ir_module* m) {
  fb f(m, "main", I32);
  ir_basic_block* entry = ir_function_block_at(f.f, 0);
  ir_value table = f.alloca_bytes(160);
  ir_basic_block* outer = f.new_block("outer");
  ir_basic_block* inner = f.new_block("inner");
  ir_basic_block* next = f.new_block("next");
  ir_basic_block* done = f.new_block("done");
  f.br(outer);
  f.at(outer);
  ir_value i = f.phi(I64);
  ir_value row = f.gep_value(table, f.bin(IR_OP_MUL, i, f.ci(40)));
  f.br(inner);
  f.at(inner);
  ir_value j = f.phi(I64);
  f.store(f.gep_value(row, f.bin(IR_OP_MUL, j, f.ci(8))), f.bin(IR_OP_ADD, i, j));
  ir_value j2 = f.bin(IR_OP_ADD, j, f.ci(1));
  f.brcond(f.cmp(IR_OP_CMP_LT, j2, f.ci(5)), inner, next);
  f.incoming(j, f.ci(0), outer);
  f.incoming(j, j2, inner);
  f.at(next);
  ir_value i2 = f.bin(IR_OP_ADD, i, f.ci(1));
  f.brcond(f.cmp(IR_OP_CMP_LT, i2, f.ci(4)), outer, done);
  f.at(outer);
  f.incoming(i, f.ci(0), entry);
  f.incoming(i, i2, next);
  f.at(done);
  ir_value sum = f.bin(IR_OP_ADD, f.load(f.gep(table, 3 * 40 + 4 * 8), I64), f.load(f.gep(table, 2 * 40 + 8), I64));
  f.ret(f.cast(sum, I32));
}

// An i32 running sum of i * 123456789 for i < 10 that wraps past 32 bits,
// stored at every step and read back at the end: 45 * 123456789 mod 2^32 =
// 1260588209, whose low byte is 177.
void build_wrapping_sum(ir_module* m) {
  fb f(m, "main", I32);
  ir_type i32 = ir_type_i32();
  ir_basic_block* entry = ir_function_block_at(f.f, 0);
  ir_value slot = f.alloca_bytes(4);
  f.store(slot, f.ci(0, i32));
  ir_basic_block* loop = f.new_block("loop");
  ir_basic_block* done = f.new_block("done");
  f.br(loop);
  f.at(loop);
  ir_value i = f.phi(i32), sum = f.phi(i32);
  ir_value sum2 = f.bin(IR_OP_ADD, sum, f.bin(IR_OP_MUL, i, f.ci(123456789, i32)));
  f.store(slot, sum2);
  ir_value i2 = f.bin(IR_OP_ADD, i, f.ci(1, i32));
  f.brcond(f.cmp(IR_OP_CMP_LT, i2, f.ci(10, i32)), loop, done);
  f.incoming(i, f.ci(0, i32), entry);
  f.incoming(sum, f.ci(0, i32), entry);
  f.incoming(i, i2, loop);
  f.incoming(sum, sum2, loop);
  f.at(done);
  f.ret(f.load(slot, i32));
}

// `one_of(a)` is a == 7 || a == 9 for an i32 parameter, built as C builds
// ||: a 64-bit phi of 1 and the widened second compare, narrowed to i32.
// main passes 64-bit values whose upper halves hold other bits, which the
// callee must not read: one_of(2^32 + 7) + 2 * one_of(5 * 2^32 + 9) +
// 4 * one_of(8) = 3; its i32 result, compared, adds 8 when it is not 0.
void build_narrow_arguments(ir_module* m) {
  {
    fb g(m, "one_of", I32, {I32});
    ir_basic_block* entry = ir_function_block_at(g.f, 0);
    ir_basic_block* rhs = g.new_block("rhs");
    ir_basic_block* end = g.new_block("end");
    ir_value a = g.arg(0, I32);
    g.brcond(g.cmp(IR_OP_CMP_EQ, a, g.ci(7, I32)), end, rhs);
    g.at(rhs);
    ir_value wide = g.cast(g.cmp(IR_OP_CMP_EQ, a, g.ci(9, I32)), I64);
    g.br(end);
    g.at(end);
    ir_value truth = g.phi(I64);
    g.incoming(truth, g.ci(1), entry);
    g.incoming(truth, wide, rhs);
    g.ret(g.cast(truth, I32));
  }
  fb f(m, "main", I32);
  ir_value first = f.call("one_of", I32, {f.ci((i64{1} << 32) + 7)});
  ir_value second = f.call("one_of", I32, {f.ci((i64{5} << 32) + 9)});
  ir_value third = f.call("one_of", I32, {f.ci(8)});
  ir_value sum = f.bin(IR_OP_ADD, first, f.bin(IR_OP_MUL, second, f.ci(2, I32)));
  sum = f.bin(IR_OP_ADD, sum, f.bin(IR_OP_MUL, third, f.ci(4, I32)));
  ir_value nonzero = f.cast(f.cmp(IR_OP_CMP_NE, first, f.ci(0, I32)), I32);
  f.ret(f.bin(IR_OP_ADD, sum, f.bin(IR_OP_MUL, nonzero, f.ci(8, I32))));
}

// A chain of blocks that each test one i32 value against a constant, as a
// lowered switch: `keys[i]` leads to a block returning `values[i]`, anything
// else returns 0. With `merge`, every test jumps straight to one join whose
// phi takes a value per testing block instead.
void build_test_chain(ir_module* m, const char* name, const std::vector<i64>& keys, bool merge) {
  fb g(m, name, I64, {I32});
  ir_value x = g.arg(0, I32);
  ir_basic_block* join = merge ? g.new_block("join") : nullptr;
  std::vector<ir_basic_block*> tests{ir_function_block_at(g.f, 0)};
  std::vector<ir_value> results;
  for (size_t i = 0; i < keys.size(); ++i) {
    static const char* const case_names[] = {"case0", "case1", "case2", "case3", "case4", "case5", "case6"};
    static const char* const test_names[] = {"test1", "test2", "test3", "test4", "test5", "test6"};
    ir_basic_block* hit = merge ? join : g.new_block(case_names[i]);
    ir_basic_block* next = g.new_block(i + 1 == keys.size() ? "otherwise" : test_names[i]);
    g.brcond(g.cmp(IR_OP_CMP_EQ, x, g.ci(keys[i], I32)), hit, next);
    if (!merge) {
      g.at(hit);
      g.ret(g.ci(static_cast<i64>(i) + 1));
    }
    g.at(next);
    tests.push_back(next);
  }
  if (!merge) {
    g.ret(g.ci(0));
    return;
  }
  g.br(join);
  g.at(join);
  ir_value picked = g.phi(I64);
  for (size_t i = 0; i < keys.size(); ++i) g.incoming(picked, g.ci(10 + static_cast<i64>(i)), tests[i]);
  g.incoming(picked, g.ci(0), tests.back());
  g.ret(picked);
}

// Three lowered switches: a dense one with a hole and negative keys (a
// table), a sparse one and one whose tests feed a join directly (both keep
// their compares). main weighs dense(-3 .. 5) by x + 4: 2 + 6 + 12 + 20 +
// 35 + 48 = 123; sparse(1000) + 2 * sparse(-5) + sparse(7) = 2 + 8 + 0;
// merged(3) + merged(0) + merged(9) = 13 + 10 + 0. 123 + 10 + 23 = 156.
void build_switch_chains(ir_module* m) {
  build_test_chain(m, "dense", {-2, -1, 0, 1, 3, 4}, false);
  build_test_chain(m, "sparse", {1, 1000, 100000, -5}, false);
  build_test_chain(m, "merged", {0, 1, 2, 3, 4}, true);
  fb f(m, "main", I32);
  ir_value sum = f.ci(0);
  for (i64 x = -3; x <= 5; ++x)
    sum = f.bin(IR_OP_ADD, sum, f.bin(IR_OP_MUL, f.call("dense", I64, {f.ci(x, I32)}), f.ci(x + 4)));
  const std::pair<const char*, std::pair<i64, i64>> calls[] = {
      {"sparse", {1000, 1}}, {"sparse", {-5, 2}}, {"sparse", {7, 1}},
      {"merged", {3, 1}},    {"merged", {0, 1}},  {"merged", {9, 1}}};
  for (const auto& [callee, arg] : calls)
    sum = f.bin(IR_OP_ADD, sum, f.bin(IR_OP_MUL, f.call(callee, I64, {f.ci(arg.first, I32)}), f.ci(arg.second)));
  f.ret(f.cast(sum, I32));
}

// An i32 counter used as a 64-bit value and a 64-bit sum narrowed to i32 for
// its compare. The sum starts at 3 * 2^32, so only its low half is below
// 100: it stops at 105 after 15 turns, and 105 + 15 = 120.
void build_unextended_conversions(ir_module* m) {
  fb f(m, "main", I32);
  ir_basic_block* entry = ir_function_block_at(f.f, 0);
  ir_basic_block* loop = f.new_block("loop");
  ir_basic_block* done = f.new_block("done");
  f.br(loop);
  f.at(loop);
  ir_value i = f.phi(I32), acc = f.phi(I64);
  ir_value acc2 = f.bin(IR_OP_ADD, acc, f.cast(i, I64));
  ir_value i2 = f.bin(IR_OP_ADD, i, f.ci(1, I32));
  f.brcond(f.cmp(IR_OP_CMP_LT, f.cast(acc2, I32), f.ci(100, I32)), loop, done);
  f.incoming(i, f.ci(0, I32), entry);
  f.incoming(acc, f.ci(i64{3} << 32), entry);
  f.incoming(i, i2, loop);
  f.incoming(acc, acc2, loop);
  f.at(done);
  f.ret(f.bin(IR_OP_ADD, f.cast(acc2, I32), i2));
}

// Counters stepped as C steps them (widened, incremented, narrowed back).
// The i32 one runs 0..9 under `i < 10` tested on the way into the body, so
// its increment stays inside i32; the u8 one wraps from 255 to 0 on its way
// from 250 to 4 under a `!=` test, which bounds nothing. Sum 0..9 (45) plus
// ten turns of the second loop gives 55.
void build_bounded_counters(ir_module* m) {
  fb f(m, "main", I32);
  ir_type u8 = ir_type_make(IR_TYPE_I8, 8, 0);
  ir_basic_block* entry = ir_function_block_at(f.f, 0);
  ir_basic_block* a_test = f.new_block("a_test");
  ir_basic_block* a_body = f.new_block("a_body");
  ir_basic_block* a_step = f.new_block("a_step");
  ir_basic_block* b_loop = f.new_block("b_loop");
  ir_basic_block* done = f.new_block("done");
  f.br(a_test);
  f.at(a_test);
  ir_value i = f.phi(I32), acc = f.phi(I64);
  f.brcond(f.cmp(IR_OP_CMP_LT, i, f.ci(10, I32)), a_body, b_loop);
  f.at(a_body);
  ir_value wide = f.cast(i, I64);
  ir_value acc2 = f.bin(IR_OP_ADD, acc, wide);
  f.br(a_step);
  f.at(a_step);
  ir_value i2 = f.cast(f.bin(IR_OP_ADD, wide, f.ci(1)), I32);
  f.br(a_test);
  f.at(a_test);  // a phi takes its incoming values in its own block
  f.incoming(i, f.ci(0, I32), entry);
  f.incoming(i, i2, a_step);
  f.incoming(acc, f.ci(0), entry);
  f.incoming(acc, acc2, a_step);
  f.at(b_loop);
  ir_value c = f.phi(u8), turns = f.phi(I64);
  ir_value c2 = f.cast(f.bin(IR_OP_ADD, f.cast(c, I64), f.ci(1)), u8);
  ir_value turns2 = f.bin(IR_OP_ADD, turns, f.ci(1));
  f.brcond(f.cmp(IR_OP_CMP_NE, c2, f.ci(4, u8)), b_loop, done);
  f.incoming(c, f.ci(250, u8), a_test);
  f.incoming(c, c2, b_loop);
  f.incoming(turns, f.ci(0), a_test);
  f.incoming(turns, turns2, b_loop);
  f.at(done);
  f.ret(f.cast(f.bin(IR_OP_ADD, acc, turns2), I32));
}

// Conditional branches on compares: signed and unsigned integers, floats
// with a NaN (an ordered relation is false, != is true), and a compare that
// is both branched on and used as a value. Each taken branch sets one bit of
// a slot: 1 + 16 + 64 + 128, plus the compare's value 1, is 210.
void build_branch_compares(ir_module* m) {
  fb f(m, "main", I32);
  ir_type u64t = ir_type_u64();
  ir_value bits = f.alloca_bytes(8);
  f.store(bits, f.ci(0));
  ir_value zero = f.cf(0.0), one = f.cf(1.0);
  ir_value nan = f.bin(IR_OP_DIV, zero, zero);
  ir_value twice = f.cmp(IR_OP_CMP_GT, f.ci(3), f.ci(2));
  // Each condition is computed in its own block, right before its branch.
  const u32 ops[] = {IR_OP_CMP_LT, IR_OP_CMP_LT, IR_OP_CMP_LT, IR_OP_CMP_GE, IR_OP_CMP_LE, IR_OP_CMP_EQ, IR_OP_CMP_NE};
  static const char* const yes_names[] = {"yes0", "yes1", "yes2", "yes3", "yes4", "yes5", "yes6", "yes7"};
  static const char* const next_names[] = {"next0", "next1", "next2", "next3", "next4", "next5", "next6", "next7"};
  for (int i = 0; i < 8; ++i) {
    ir_basic_block* yes = f.new_block(yes_names[i]);
    ir_basic_block* next = f.new_block(next_names[i]);
    ir_value c = twice;
    switch (i) {
      case 0: c = f.cmp(ops[i], f.ci(-1), f.ci(1)); break;
      case 1: c = f.cmp(ops[i], f.ci(-1, u64t), f.ci(1, u64t)); break;
      case 2:
      case 3: c = f.cmp(ops[i], nan, one); break;
      case 4: c = f.cmp(ops[i], one, f.cf(2.0)); break;
      case 5: c = f.cmp(ops[i], nan, nan); break;
      case 6: c = f.cmp(ops[i], nan, one); break;
      default: break;
    }
    f.brcond(c, yes, next);
    f.at(yes);
    f.store(bits, f.bin(IR_OP_OR, f.load(bits, I64), f.ci(i64{1} << i)));
    f.br(next);
    f.at(next);
  }
  f.ret(f.cast(f.bin(IR_OP_ADD, f.load(bits, I64), f.cast(twice, I64)), I32));
}

// A callee whose third and fourth parameters are doubles (xmm2, xmm3) and
// whose fifth lies on the stack, written the unoptimised way: every
// parameter stored into its own slot and loaded back. Spill code in the
// entry block needs a scratch register while r10 and r11 are free.
// (1.5 * 3 + 2.25 - 0.5 + 4.0) * 4 = 41.
void build_float_parameters_in_slots(ir_module* m) {
  ir_type f64 = ir_type_f64();
  {
    fb f(m, "mix", f64, {f64, I64, f64, f64, f64});
    ir_type types[5] = {f64, I64, f64, f64, f64};
    ir_value slots[5];
    for (u32 i = 0; i < 5; ++i) {
      slots[i] = f.alloca_bytes(8);
      f.store(slots[i], types[i].kind == IR_TYPE_I64 ? f.ci(0) : f.cf(0.0));
      f.store(slots[i], f.arg(i, types[i]));
    }
    ir_value v[5];
    for (u32 i = 0; i < 5; ++i) v[i] = f.load(slots[i], types[i]);
    ir_value t = f.bin(IR_OP_MUL, v[0], f.cast(v[1], f64));
    t = f.bin(IR_OP_ADD, t, v[2]);
    t = f.bin(IR_OP_SUB, t, v[3]);
    f.ret(f.bin(IR_OP_ADD, t, v[4]));
  }
  fb f(m, "main", I32);
  ir_value r = f.call("mix", f64, {f.cf(1.5), f.ci(3), f.cf(2.25), f.cf(0.5), f.cf(4.0)});
  f.ret(f.cast(f.bin(IR_OP_MUL, r, f.cf(4.0)), I32));
}

// Unsigned 64-bit integers to and from floats, where the signed conversion
// instructions alone go wrong from 2^63 up. Each correct result sets one bit
// of the exit code: 127 when all are right.
void build_unsigned_float_conversions(ir_module* m) {
  ir_type u64t = ir_type_u64(), f64 = ir_type_f64(), f32 = ir_type_f32();
  {
    fb f(m, "u2d", I64, {u64t});
    f.ret(f.bitcast(f.cast(f.arg(0, u64t), f64), I64));
  }
  {
    fb f(m, "u2f", I64, {u64t});
    f.ret(f.cast(f.bitcast(f.cast(f.arg(0, u64t), f32), ir_type_i32()), I64));
  }
  {
    fb f(m, "d2u", u64t, {f64});
    f.ret(f.cast(f.arg(0, f64), u64t));
  }
  {
    fb f(m, "f2u", u64t, {f32});
    f.ret(f.cast(f.arg(0, f32), u64t));
  }
  fb f(m, "main", I32);
  auto u = [&](u64 x) { return f.ci(static_cast<i64>(x), u64t); };
  auto d = [&](u64 bits) { return f.bitcast(f.ci(static_cast<i64>(bits)), f64); };
  struct check {
    const char* callee;
    ir_type ret;
    ir_value argument;
    u64 expected;
  };
  check checks[] = {
      {"u2d", I64, u(0x8000000000000800ull), 0x43E0000000000001ull},  // 2^63 + 2048, exact
      {"u2d", I64, u(0xFFFFFFFFFFFFFFFFull), 0x43F0000000000000ull},  // rounds up to 2^64
      {"u2d", I64, u(0x8000000000000C01ull), 0x43E0000000000002ull},  // 2^63 + 3073 rounds up
      {"u2d", I64, u(12345), 0x40C81C8000000000ull},
      {"u2f", I64, u(0xFFFFFFFFFFFFFFFFull), 0x5F800000ull},
      {"d2u", u64t, d(0x43E0000000000001ull), 0x8000000000000800ull},
      {"d2u", u64t, d(0x40C81CF333333333ull), 12345},  // 12345.9 truncates
  };
  ir_value bits = f.ci(0);
  for (u32 i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
    ir_value got = f.call(checks[i].callee, checks[i].ret, {checks[i].argument});
    ir_value ok = f.cast(f.cmp(IR_OP_CMP_EQ, f.bitcast(got, I64), f.ci(static_cast<i64>(checks[i].expected))), I64);
    bits = f.bin(IR_OP_OR, bits, f.bin(IR_OP_SHL, ok, f.ci(i)));
  }
  f.ret(f.cast(bits, I32));
}

const char* const rsp_helper =
    ".globl rsp_mod16\n"
    "rsp_mod16:\n  mov rax, rsp\n  and eax, 15\n  ret\n"
    ".globl rsp_mod16_5\n"
    "rsp_mod16_5:\n  mov rax, rsp\n  and eax, 15\n  ret\n";

}  // namespace

const std::vector<ir_program>& ir_programs() {
  static const std::vector<ir_program> programs = {
      {"six_arguments", 91, "", build_six_arguments},
      {"swapped_call", 21, "", build_swapped_call},
      {"float_products", 15, "", build_float_products},
      {"byte_store", 2, "", build_byte_store},
      {"double_slot_address", 7, "", build_double_slot_address},
      {"string_fifth_argument", 75, "", build_string_fifth_argument},
      {"stack_alignment", 24, rsp_helper, build_stack_alignment},
      {"big_frame", 42, "", build_big_frame},
      {"divisions", 9, "", build_divisions},
      {"phi_swap", 17, "", build_phi_swap},
      {"many_live_values", 164, "", build_many_live_values},
      {"narrow_integers", 55, "", build_narrow_integers},
      {"nan_compares", 35, "", build_nan_compares},
      {"branch_compares", 210, "", build_branch_compares},
      {"indexed_sum", 81, "", build_indexed_sum},
      {"global_indexed_sum", 81, "", build_global_indexed_sum},
      {"wrapping_sum", 177, "", build_wrapping_sum},
      {"unextended_conversions", 120, "", build_unextended_conversions},
      {"bounded_counters", 55, "", build_bounded_counters},
      {"narrow_arguments", 11, "", build_narrow_arguments},
      {"float_parameters_in_slots", 41, "", build_float_parameters_in_slots},
      {"unsigned_float_conversions", 127, "", build_unsigned_float_conversions},
      {"switch_chains", 156, "", build_switch_chains},
      {"nested_rows", 10, "", build_nested_rows},
  };
  return programs;
}

const ir_program* find_ir_program(const std::string& name) {
  for (const auto& p : ir_programs())
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace korvex::test
