// A small IR interpreter for tests: runs one function over a flat byte
// memory, so a test can check what a program computes instead of how its
// IR text happens to be numbered. Calls go to a hook the test supplies;
// a global's address comes from another hook, by default a copy of its
// string literal (or initializer) placed in the memory once, and for a
// function or another symbol without data a place of its own.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ir/ir.h"
#include "ir/optimizer.h"

namespace korvex::test {

struct ir_interpreter {
  // The callee's name and the argument values; returns the call's result.
  using call_hook = std::function<u64(string_view callee, const std::vector<u64>& args)>;
  using global_hook = std::function<u64(string_view name)>;

  const ir_module* module = nullptr;  // for the default global hook
  call_hook on_call;
  global_hook global_address;

  std::vector<u8> memory = std::vector<u8>(1 << 16, 0);
  u64 top = 64;  // 0 stays an invalid address
  // The byte a fresh stack slot is filled with; a test that sets a pattern
  // other than 0 sees a read of a slot the program never wrote.
  u8 fresh_slot_byte = 0;
  bool ok = true;
  std::string error;
  std::map<u32, u64> temps;  // result id -> value, after run(): slot addresses too
  std::map<std::string, u64> placed_globals;

  explicit ir_interpreter(const ir_module* m = nullptr) : module(m) {}

  void fail(const std::string& why) {
    if (ok) error = why;
    ok = false;
  }

  u64 alloc(u64 bytes) {
    u64 at = top;
    top += (bytes + 15) & ~u64{15};
    if (top > memory.size()) memory.resize(top * 2);
    return at;
  }
  bool check(u64 addr, u64 bytes) {
    if (addr == 0 || addr + bytes > top) {
      fail("bad address");
      return false;
    }
    return true;
  }
  // A value's bytes in memory: a pointer is 8 whatever block its type
  // describes (an alloca's result carries the block's size).
  static u64 size_of(const ir_type& t) {
    return t.kind == IR_TYPE_BOOL ? 1 : t.kind == IR_TYPE_PTR ? 8 : (t.bits + 7) / 8;
  }

  u64 read(u64 addr, const ir_type& t) {
    u64 bytes = size_of(t);
    if (!check(addr, bytes)) return 0;
    u64 v = 0;
    std::memcpy(&v, &memory[addr], bytes);
    if (ir_type_is_float(&t)) {
      if (t.kind == IR_TYPE_F32) {
        float f;
        std::memcpy(&f, &v, 4);
        v = from_double(f);
      }
      return v;
    }
    return static_cast<u64>(optimizer_normalize_int(&t, static_cast<i64>(v)));
  }
  void write(u64 addr, const ir_type& t, u64 v) {
    u64 bytes = size_of(t);
    if (!check(addr, bytes)) return;
    if (t.kind == IR_TYPE_F32) {
      float f = static_cast<float>(as_double(v));
      std::memcpy(&v, &f, 4);
    }
    std::memcpy(&memory[addr], &v, bytes);
  }
  // The NUL-terminated text at `addr`; a null pointer reads as no text.
  std::string c_string(u64 addr) {
    std::string out;
    if (addr == 0) return out;
    for (; check(addr, 1) && memory[addr] != 0; ++addr) out.push_back(static_cast<char>(memory[addr]));
    return out;
  }

  static double as_double(u64 v) {
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  static u64 from_double(double d) {
    u64 v;
    std::memcpy(&v, &d, 8);
    return v;
  }

  // The default placement of a global: its string literal with a closing
  // NUL, else its initializer bytes, copied into the memory on first use.
  u64 place_global(string_view name) {
    std::string key(name.data, name.length);
    auto it = placed_globals.find(key);
    if (it != placed_globals.end()) return it->second;
    const ir_global* g = module ? ir_module_find_global(module, &name) : nullptr;
    // A function's address (of the module or defined elsewhere): a place
    // of its own that holds nothing.
    if (!g) return placed_globals[key] = alloc(8);
    std::string bytes = g->is_string_literal
                            ? std::string(g->string_bytes.data, g->string_bytes.length) + '\0'
                            : std::string(static_cast<const char*>(g->initializer.data), g->initializer.count);
    u64 at = alloc(bytes.size() < 8 ? 8 : bytes.size());
    std::memcpy(&memory[at], bytes.data(), bytes.size());
    placed_globals[key] = at;
    return at;
  }

  u64 value(const ir_value& v, const std::vector<u64>& args) {
    switch (v.kind) {
      case IR_VALUE_TEMP: {
        auto it = temps.find(v.id);
        if (it == temps.end()) {
          fail("undefined temp v" + std::to_string(v.id));
          return 0;
        }
        return it->second;
      }
      case IR_VALUE_PARAM: return v.id < args.size() ? args[v.id] : 0;
      case IR_VALUE_CONST_INT: return static_cast<u64>(optimizer_normalize_int(&v.type, ir_value_const_int(&v)));
      case IR_VALUE_CONST_FLOAT: return v.payload[0];
      case IR_VALUE_GLOBAL: {
        string_view name = ir_value_global_name(&v);
        return global_address ? global_address(name) : place_global(name);
      }
      default: return 0;
    }
  }

  u64 cast(const ir_instruction* ins, const ir_type& st, const ir_type& rt, u64 v) {
    if (ir_instruction_is_bitcast(ins)) return v;
    if (ir_type_is_float(&st) && ir_type_is_float(&rt)) {
      double d = as_double(v);
      if (rt.kind == IR_TYPE_F32) d = static_cast<float>(d);
      return from_double(d);
    }
    if (ir_type_is_float(&st))
      return static_cast<u64>(optimizer_normalize_int(&rt, static_cast<i64>(std::trunc(as_double(v)))));
    if (ir_type_is_float(&rt))
      return from_double(st.is_signed ? static_cast<double>(static_cast<i64>(v)) : static_cast<double>(v));
    return static_cast<u64>(optimizer_normalize_int(&rt, static_cast<i64>(v)));
  }

  u64 binary(ir_opcode opcode, const ir_type& ta, const ir_type& rt, u64 a, u64 b) {
    u64 r = 0;
    if (ir_type_is_float(&ta)) {
      double x = as_double(a), y = as_double(b);
      switch (opcode) {
        case IR_OP_ADD: return from_double(x + y);
        case IR_OP_SUB: return from_double(x - y);
        case IR_OP_MUL: return from_double(x * y);
        case IR_OP_DIV: return from_double(x / y);
        case IR_OP_CMP_EQ: return x == y;
        case IR_OP_CMP_NE: return x != y;
        case IR_OP_CMP_LT: return x < y;
        case IR_OP_CMP_LE: return x <= y;
        case IR_OP_CMP_GT: return x > y;
        case IR_OP_CMP_GE: return x >= y;
        default: fail("float op"); return 0;
      }
    }
    bool uns = ta.kind == IR_TYPE_PTR || ta.is_signed != 1;
    i64 sa = static_cast<i64>(a), sb = static_cast<i64>(b);
    if ((opcode == IR_OP_DIV || opcode == IR_OP_REM) && b == 0) {
      fail("division by zero");
      return 0;
    }
    switch (opcode) {
      case IR_OP_ADD: r = a + b; break;
      case IR_OP_SUB: r = a - b; break;
      case IR_OP_MUL: r = a * b; break;
      case IR_OP_DIV: r = uns ? a / b : static_cast<u64>(sa / sb); break;
      case IR_OP_REM: r = uns ? a % b : static_cast<u64>(sa % sb); break;
      case IR_OP_AND: r = a & b; break;
      case IR_OP_OR: r = a | b; break;
      case IR_OP_XOR: r = a ^ b; break;
      case IR_OP_SHL: r = a << (b & 63); break;
      case IR_OP_SHR: r = uns ? a >> (b & 63) : static_cast<u64>(sa >> (b & 63)); break;
      case IR_OP_CMP_EQ: r = a == b; break;
      case IR_OP_CMP_NE: r = a != b; break;
      case IR_OP_CMP_LT: r = uns ? a < b : sa < sb; break;
      case IR_OP_CMP_LE: r = uns ? a <= b : sa <= sb; break;
      case IR_OP_CMP_GT: r = uns ? a > b : sa > sb; break;
      case IR_OP_CMP_GE: r = uns ? a >= b : sa >= sb; break;
      default: fail("opcode " + std::string(kIrOps[opcode].name)); return 0;
    }
    return static_cast<u64>(optimizer_normalize_int(&rt, static_cast<i64>(r)));
  }

  // Runs `f` from its first block; returns what it returns (0 on a failure,
  // which `ok` and `error` tell).
  u64 run(ir_function* f, std::vector<u64> args = {}) {
    std::map<u32, u64> slots;
    ir_basic_block* block = ir_function_block_at(f, 0);
    ir_basic_block* from = nullptr;
    for (int steps = 0; steps < 100000 && ok; ++steps) {
      // Phis read their inputs together on entry.
      std::vector<std::pair<u32, u64>> phi_values;
      u64 i = 0;
      for (; i < block->instructions.count; ++i) {
        ir_instruction* ins = ir_block_instruction_at(block, i);
        if (ins->opcode != IR_OP_PHI) break;
        bool found = false;
        for (u64 k = 0; k + 1 < ins->operands.count; k += 2) {
          if (ir_instruction_operand_at(ins, k + 1)->block == from) {
            phi_values.push_back({ins->result_id, value(ir_instruction_operand_at(ins, k)->value, args)});
            found = true;
            break;
          }
        }
        if (!found) {
          fail("phi without incoming");
          return 0;
        }
      }
      for (auto& [id, v] : phi_values) temps[id] = v;
      ir_basic_block* next = nullptr;
      for (; i < block->instructions.count && ok; ++i) {
        ir_instruction* ins = ir_block_instruction_at(block, i);
        auto op = [&](u64 k) { return value(ir_instruction_operand_at(ins, k)->value, args); };
        auto optype = [&](u64 k) { return ir_instruction_operand_at(ins, k)->value.type; };
        const ir_type& rt = ins->result_type;
        u64 r = 0;
        switch (ins->opcode) {
          case IR_OP_NOP: continue;
          case IR_OP_ARG: r = args[op(0)]; break;
          case IR_OP_CONST: r = op(0); break;
          case IR_OP_ALLOCA:
            if (!slots.count(ins->result_id)) {
              u64 bytes = rt.bits <= 64 ? 8 : rt.bits / 8;
              slots[ins->result_id] = alloc(bytes);
              std::memset(&memory[slots[ins->result_id]], fresh_slot_byte, bytes);
            }
            r = slots[ins->result_id];
            break;
          case IR_OP_ALLOCA_DYNAMIC: r = alloc(op(0)); break;
          case IR_OP_STACK_FREE:
          case IR_OP_LIFETIME_START:
          case IR_OP_LIFETIME_END: continue;
          case IR_OP_LOAD: r = read(op(0), rt); break;
          case IR_OP_STORE: write(op(0), optype(1), op(1)); continue;
          case IR_OP_GEP: r = op(0) + op(1); break;
          case IR_OP_CALL: {
            string_view name = ir_instruction_operand_at(ins, 0)->symbol;
            std::vector<u64> call_args;
            for (u64 k = 1; k < ins->operands.count; ++k) call_args.push_back(op(k));
            if (!on_call) {
              fail("call without a hook");
              return 0;
            }
            r = on_call(name, call_args);
            if (ins->result_id == 0) continue;
            break;
          }
          case IR_OP_BR: next = ir_instruction_operand_at(ins, 0)->block; continue;
          case IR_OP_BRCOND: next = ir_instruction_operand_at(ins, op(0) ? 1 : 2)->block; continue;
          case IR_OP_RET: return ins->operands.count ? op(0) : 0;
          case IR_OP_CAST: r = cast(ins, optype(0), rt, op(0)); break;
          default: r = binary(ins->opcode, optype(0), rt, op(0), op(1)); break;
        }
        if (ins->result_id) temps[ins->result_id] = r;
      }
      if (!ok) return 0;
      if (!next) {
        fail("fell off block");
        return 0;
      }
      from = block;
      block = next;
    }
    fail("step limit");
    return 0;
  }
};

}  // namespace korvex::test
