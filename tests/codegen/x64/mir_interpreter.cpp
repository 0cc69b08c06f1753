/*
 * Executes a machine function on modelled registers, memory and a stack, and reports the value
 * left in rax. Labels are first mapped to block indexes; then a loop takes one instruction at a
 * time and uses the machine struct to read and write operands, compute addresses and test
 * conditions. A compare stores its operands, which later conditional instructions evaluate.
 * Failures are recorded in the machine's error string and end the run after the current
 * instruction, so a result is ok only when a RET is reached.
 */
#include "mir_interpreter.h"

#include <string_view>
#include <vector>

namespace korvex::mir_test {

namespace {

// State of one run. After a failure, read returns 0 so that the current instruction can finish;
// interpret looks at error once the switch is done.
struct machine {
  interp_state s;
  // Stands in for the flags: the operands of the last compare. Only CMP and TEST change them, and
  // both start at 0, so a condition tested before any compare sees equal values.
  i64 cmp_left = 0, cmp_right = 0;
  // Pushed values live apart from memory, so PUSH and POP touch neither stack slots nor rsp.
  std::vector<u64> stack;
  std::string error;

  // Gives each slot its own 4096-byte range, so slot 1 starts at 0x101000 and slot 2 at 0x102000.
  // Slots share the memory map with indirect operands: after a LEA of slot 1, a store to [v+8]
  // reaches 0x101008, the same cell as slot 1 with displacement 8.
  static i64 slot_address(i64 id) { return 0x100000 + id * 0x1000; }
  // An operand without an index adds 0. The product wraps in 64 bits, so a negative index still
  // gives the right address once cast back to signed.
  u64 index_part(const machine_operand* op) {
    if (!machine_operand_has_index(op)) return 0;
    return (op->index_is_vreg ? s.vregs[op->index] : s.regs[op->index]) * op->scale;
  }
  i64 address(const machine_operand* op) {
    u64 base = op->base_is_vreg ? s.vregs[op->base] : s.regs[op->base];
    return static_cast<i64>(base + index_part(op)) + op->displacement;
  }
  // A slot's cells lie 8 bytes apart from its address.
  i64 slot_cell(const machine_operand* op) {
    return slot_address(op->value) + static_cast<i64>(index_part(op)) + op->displacement;
  }
  // Reads the full 64 bits and ignores the operand's width; LOAD narrows the value itself. Virtual
  // registers and cells never written read as 0, because the map lookup creates them. Cells are
  // keyed by exact address, so two addresses 4 bytes apart do not overlap.
  u64 read(const machine_operand* op) {
    switch (op->kind) {
      case MACHINE_OPERAND_IMM: return static_cast<u64>(op->value);
      case MACHINE_OPERAND_REG: return s.regs[op->value];
      case MACHINE_OPERAND_VREG: return s.vregs[op->value];
      case MACHINE_OPERAND_STACK_SLOT: return s.memory[slot_cell(op)];
      case MACHINE_OPERAND_MEM_INDIRECT: return s.memory[address(op)];
      default: error = "unreadable operand"; return 0;
    }
  }
  void write(const machine_operand* op, u64 value) {
    switch (op->kind) {
      case MACHINE_OPERAND_REG: s.regs[op->value] = value; break;
      case MACHINE_OPERAND_VREG: s.vregs[op->value] = value; break;
      case MACHINE_OPERAND_STACK_SLOT: s.memory[slot_cell(op)] = value; break;
      case MACHINE_OPERAND_MEM_INDIRECT: s.memory[address(op)] = value; break;
      default: error = "unwritable operand"; break;
    }
  }
  // Only the low four bits of cc select the condition. The operands are viewed both ways: for -1
  // against 1, L holds, but B does not, because -1 is the largest unsigned value.
  bool condition(u32 cc) {
    i64 a = cmp_left, b = cmp_right;
    u64 ua = static_cast<u64>(a), ub = static_cast<u64>(b);
    switch (cc & 15) {
      case X64_CC_E: return a == b;
      case X64_CC_NE: return a != b;
      case X64_CC_L: return a < b;
      case X64_CC_LE: return a <= b;
      case X64_CC_G: return a > b;
      case X64_CC_GE: return a >= b;
      case X64_CC_B: return ua < ub;
      case X64_CC_BE: return ua <= ub;
      case X64_CC_A: return ua > ub;
      case X64_CC_AE: return ua >= ub;
      default: error = "unsupported condition"; return false;
    }
  }
};

}  // namespace

// The state is taken by value, so one starting state can serve several runs.
interp_result interpret(const machine_function* f, interp_state state, u64 max_steps) {
  machine m;
  m.s = state;
  // Seeds only the first 8-byte cell of each slot; the rest reads as 0.
  for (const auto& [id, value] : state.slots) m.s.memory[machine::slot_address(static_cast<i64>(id))] = value;
  interp_result result;
  // The keys point into the blocks' own label text. emplace keeps the first entry, so a jump to a
  // repeated label goes to the earliest block that has it.
  std::map<std::string_view, u64> labels;
  for (u64 b = 0; b < f->blocks.count; ++b) {
    machine_block* block = machine_function_block(f, b);
    labels.emplace(std::string_view(block->label.data, block->label.length), b);
  }
  u64 b = 0, i = 0;
  // Moving on to the next block costs a step as well, so empty blocks count. When the limit is
  // hit, steps ends at max_steps + 1.
  while (result.steps++ < max_steps) {
    machine_block* block = machine_function_block(f, b);
    if (!block) {
      result.error = "fell off the function";
      return result;
    }
    // A block that ends without a taken jump falls through to the next one by index.
    if (i >= block->instructions.count) {
      ++b;
      i = 0;
      continue;
    }
    // i advances before the instruction runs, so a jump can set it to 0 and the target block
    // starts at its first instruction.
    auto* instr = vector_get<machine_instruction>(&block->instructions, i++);
    const machine_operand* a = machine_instruction_operand(instr, 0);
    const machine_operand* c = machine_instruction_operand(instr, 1);
    auto jump = [&](const machine_operand* label) {
      auto found = labels.find(std::string_view(label->name.data, label->name.length));
      if (found == labels.end()) {
        m.error = "unknown label";
        return;
      }
      b = found->second;
      i = 0;
    };
    switch (instr->opcode) {
      case MACHINE_OP_LOAD: {
        // A narrow read extends by the sign flag in cond.
        u64 value = m.read(c);
        u32 width = c->width;
        // Width 64 must bypass this, as shifting by 64 is undefined in C++. For width 8 and 0xF0
        // the mask is 0xFF; bit 7 is set, so a signed load gives 0xFFFFFFFFFFFFFFF0 and an
        // unsigned one 0xF0.
        if (width > 0 && width < 64) {
          u64 mask = (u64{1} << width) - 1;
          value &= mask;
          if ((instr->cond & 1) && (value >> (width - 1)) & 1) value |= ~mask;
        }
        m.write(a, value);
        break;
      }
      case MACHINE_OP_MOV:
      case MACHINE_OP_STORE:
      case MACHINE_OP_MOVQ:
      case MACHINE_OP_FMOV: m.write(a, m.read(c)); break;
      // Yields the address itself; no memory is read.
      case MACHINE_OP_LEA:
        if (c->kind == MACHINE_OPERAND_MEM_INDIRECT) {
          m.write(a, static_cast<u64>(m.address(c)));
        } else if (c->kind == MACHINE_OPERAND_STACK_SLOT) {
          m.write(a, static_cast<u64>(m.slot_cell(c)));
        } else {
          m.error = "lea of unsupported operand";
        }
        break;
      case MACHINE_OP_ADD: m.write(a, m.read(a) + m.read(c)); break;
      case MACHINE_OP_SUB: m.write(a, m.read(a) - m.read(c)); break;
      case MACHINE_OP_IMUL: {
        // imul d, s, imm: d = s * imm.
        const machine_operand* factor = machine_instruction_operand(instr, 2);
        m.write(a, factor ? m.read(c) * m.read(factor) : m.read(a) * m.read(c));
        break;
      }
      case MACHINE_OP_AND: m.write(a, m.read(a) & m.read(c)); break;
      case MACHINE_OP_OR: m.write(a, m.read(a) | m.read(c)); break;
      case MACHINE_OP_XOR: m.write(a, m.read(a) ^ m.read(c)); break;
      // The count is taken modulo 64, as x86 does for 64-bit shifts: 65 shifts by 1. It also keeps
      // the C++ shift defined.
      case MACHINE_OP_SHL: m.write(a, m.read(a) << (m.read(c) & 63)); break;
      case MACHINE_OP_SHR: m.write(a, m.read(a) >> (m.read(c) & 63)); break;
      case MACHINE_OP_SAR: m.write(a, static_cast<u64>(static_cast<i64>(m.read(a)) >> (m.read(c) & 63))); break;
      case MACHINE_OP_CMP:
        m.cmp_left = static_cast<i64>(m.read(a));
        m.cmp_right = static_cast<i64>(m.read(c));
        if (instr->cond & MACHINE_COND_32BIT) {
          // Sign-extended low halves keep both the signed and the unsigned order.
          m.cmp_left = static_cast<i32>(m.cmp_left);
          m.cmp_right = static_cast<i32>(m.cmp_right);
        }
        break;
      case MACHINE_OP_TEST:
        // Comparing the AND with 0 lets condition serve TEST unchanged: E holds when the operands
        // share no set bit.
        m.cmp_left = static_cast<i64>(m.read(a) & m.read(c));
        if (instr->cond & MACHINE_COND_32BIT) m.cmp_left = static_cast<i32>(m.cmp_left);
        m.cmp_right = 0;
        break;
      case MACHINE_OP_CQO: m.s.regs[X64_REG_RDX] = static_cast<i64>(m.s.regs[X64_REG_RAX]) < 0 ? ~u64{0} : 0; break;
      // The dividend is rax alone, which equals rdx:rax when a CQO comes before. With rax 320 and
      // divisor 6, rax becomes 53 and rdx 2.
      case MACHINE_OP_IDIV: {
        i64 divisor = static_cast<i64>(m.read(a));
        if (divisor == 0) {
          m.error = "division by zero";
          break;
        }
        i64 dividend = static_cast<i64>(m.s.regs[X64_REG_RAX]);
        m.s.regs[X64_REG_RAX] = static_cast<u64>(dividend / divisor);
        m.s.regs[X64_REG_RDX] = static_cast<u64>(dividend % divisor);
        break;
      }
      case MACHINE_OP_MUL: {
        unsigned __int128 product = static_cast<unsigned __int128>(m.s.regs[X64_REG_RAX]) * m.read(a);
        m.s.regs[X64_REG_RAX] = static_cast<u64>(product);
        m.s.regs[X64_REG_RDX] = static_cast<u64>(product >> 64);
        break;
      }
      case MACHINE_OP_IMUL_WIDE: {
        __int128 product = static_cast<__int128>(static_cast<i64>(m.s.regs[X64_REG_RAX])) * static_cast<i64>(m.read(a));
        m.s.regs[X64_REG_RAX] = static_cast<u64>(product);
        // The cast to unsigned makes the shift move plain bits, giving rdx the high half of the
        // signed product.
        m.s.regs[X64_REG_RDX] = static_cast<u64>(static_cast<unsigned __int128>(product) >> 64);
        break;
      }
      case MACHINE_OP_DIV: {
        u64 divisor = m.read(a);
        unsigned __int128 dividend = (static_cast<unsigned __int128>(m.s.regs[X64_REG_RDX]) << 64) | m.s.regs[X64_REG_RAX];
        // The quotient fits in 64 bits only if the high half is below the divisor. With rdx 1, rax
        // 0 and divisor 1 it would be 2^64, which the processor answers with a fault.
        if (divisor == 0 || (dividend >> 64) >= divisor) {
          m.error = "division fault";
          break;
        }
        m.s.regs[X64_REG_RAX] = static_cast<u64>(dividend / divisor);
        m.s.regs[X64_REG_RDX] = static_cast<u64>(dividend % divisor);
        break;
      }
      case MACHINE_OP_JMP: jump(a); break;
      case MACHINE_OP_JCC:
        if (m.condition(instr->cond)) jump(a);
        break;
      case MACHINE_OP_SETCC: {
        // Only the low byte changes: 0x1234 becomes 0x1201 when the condition holds. Code that
        // wants a plain 0 or 1 must clear the register first.
        u64 old = m.read(a);
        m.write(a, (old & ~u64{0xff}) | (m.condition(instr->cond) ? 1 : 0));
        break;
      }
      case MACHINE_OP_PUSH: m.stack.push_back(m.read(a)); break;
      case MACHINE_OP_POP:
        if (m.stack.empty()) {
          m.error = "pop of empty stack";
          break;
        }
        m.write(a, m.stack.back());
        m.stack.pop_back();
        break;
      case MACHINE_OP_CALL: {
        bool twice = a->kind == MACHINE_OPERAND_SYMBOL && std::string_view(a->name.data, a->name.length) == "twice";
        // Must be computed before the loop below overwrites rcx and rdx. With rcx 11 and rdx 5,
        // "twice" gives 27.
        u64 value = twice ? 2 * m.s.regs[X64_REG_RCX] + m.s.regs[X64_REG_RDX] : 7;
        // The callee may change every volatile register (Windows x64 keeps
        // rbx, rbp, rsi, rdi and r12..r15).
        for (u32 r : {X64_REG_RCX, X64_REG_RDX, X64_REG_R8, X64_REG_R9, X64_REG_R10, X64_REG_R11})
          m.s.regs[r] = 0xdead0000u + r;
        m.s.regs[X64_REG_RAX] = value;
        break;
      }
      case MACHINE_OP_RET:
        result.ok = m.error.empty();
        result.error = m.error;
        result.rax = m.s.regs[X64_REG_RAX];
        return result;
      case MACHINE_OP_NOP:
      case MACHINE_OP_PROBE: break;  // the stack probe keeps every register
      default: m.error = "unsupported opcode " + std::to_string(instr->opcode); break;
    }
    // The one place where failures stop the run; rax in the result then keeps its default of 0.
    if (!m.error.empty()) {
      result.error = m.error;
      return result;
    }
  }
  result.error = "step limit";
  return result;
}

}  // namespace korvex::mir_test
