// Machine IR: the code generator's representation of x86-64 code. Selection
// builds it with virtual registers; register allocation, frame layout, the
// peephole passes, the emitter, the printer and the verifier read or rewrite it.
#pragma once

#include "codegen/x64/target.h"
#include "support/diagnostics.h"
#include "support/vector.h"

namespace korvex {

// Operands are written destination first. The comment gives the operand count
// that the verifier requires.
enum machine_opcode : u32 {
  MACHINE_OP_INVALID = 0,
  MACHINE_OP_MOV = 1,     // 2: dst, src (64-bit)
  MACHINE_OP_LEA = 2,     // 2: dst register, memory or symbol
  MACHINE_OP_LOAD = 3,    // 2: dst register, memory operand
  MACHINE_OP_STORE = 4,   // 2: memory operand, src register or immediate
  MACHINE_OP_ADD = 5,     // 2
  MACHINE_OP_SUB = 6,     // 2
  MACHINE_OP_IMUL = 7,    // 2: signed multiply, low 64 bits
  MACHINE_OP_CQO = 8,     // 0: sign-extend rax into rdx
  MACHINE_OP_DIV = 9,     // 1: divisor; unsigned rdx:rax
  MACHINE_OP_IDIV = 10,   // 1: divisor; signed rdx:rax
  MACHINE_OP_AND = 11,    // 2
  MACHINE_OP_OR = 12,     // 2
  MACHINE_OP_XOR = 13,    // 2
  MACHINE_OP_SHL = 14,    // 2: dst, count (immediate or rcx meaning cl)
  MACHINE_OP_SHR = 15,    // 2
  MACHINE_OP_SAR = 16,    // 2
  MACHINE_OP_CMP = 17,    // 2: sets flags
  MACHINE_OP_TEST = 18,   // 2: sets flags
  MACHINE_OP_JMP = 19,    // 1: label
  MACHINE_OP_JCC = 20,    // 1: label; condition in cond
  MACHINE_OP_SETCC = 21,  // 1: destination; condition in cond
  MACHINE_OP_CALL = 22,   // 1: symbol (direct) or register (indirect)
  MACHINE_OP_RET = 23,    // 0
  MACHINE_OP_PUSH = 24,   // 1: register
  MACHINE_OP_POP = 25,    // 1: register
  MACHINE_OP_NOP = 26,    // 0
  MACHINE_OP_RESERVED = 27,  // any count; made by nothing
  MACHINE_OP_FMOV = 28,   // 2: scalar float move
  MACHINE_OP_FADD = 29,   // 2
  MACHINE_OP_FSUB = 30,   // 2
  MACHINE_OP_FMUL = 31,   // 2
  MACHINE_OP_FDIV = 32,   // 2
  MACHINE_OP_FNEG = 33,   // 1: made by nothing
  MACHINE_OP_FCVT = 34,   // 2: int->float (dst XMM), float->int (src XMM), else f32<->f64
  MACHINE_OP_FCMP = 35,   // 2: unordered compare; sets flags
  MACHINE_OP_MOVQ = 36,   // 2: 64-bit move between a GPR and an XMM register
  MACHINE_OP_MUL = 37,    // 1: factor; unsigned rdx:rax = rax * factor
  MACHINE_OP_IMUL_WIDE = 38,  // 1: factor; signed rdx:rax = rax * factor
  MACHINE_OP_LAST = 38,
};

enum machine_operand_kind : u32 {
  MACHINE_OPERAND_NONE = 0,
  MACHINE_OPERAND_IMM = 1,
  MACHINE_OPERAND_REG = 2,
  MACHINE_OPERAND_VREG = 3,
  MACHINE_OPERAND_LABEL = 4,
  MACHINE_OPERAND_SYMBOL = 5,
  MACHINE_OPERAND_STACK_SLOT = 6,
  MACHINE_OPERAND_MEM_INDIRECT = 7,
};

// Register ids; the hardware number is id - 1 for rax..r15 and id - 17 for
// xmm0..xmm7. Ids above 24 are invalid.
enum x64_register_id : u32 {
  X64_REG_NONE = 0,
  X64_REG_RAX = 1,
  X64_REG_RCX = 2,
  X64_REG_RDX = 3,
  X64_REG_RBX = 4,
  X64_REG_RSP = 5,
  X64_REG_RBP = 6,
  X64_REG_RSI = 7,
  X64_REG_RDI = 8,
  X64_REG_R8 = 9,
  X64_REG_R9 = 10,
  X64_REG_R10 = 11,
  X64_REG_R11 = 12,
  X64_REG_R12 = 13,
  X64_REG_R13 = 14,
  X64_REG_R14 = 15,
  X64_REG_R15 = 16,
  X64_REG_XMM0 = 17,
  X64_REG_XMM1 = 18,
  X64_REG_XMM2 = 19,
  X64_REG_XMM3 = 20,
  X64_REG_XMM4 = 21,
  X64_REG_XMM5 = 22,
  X64_REG_XMM6 = 23,
  X64_REG_XMM7 = 24,
  X64_REG_LAST = 24,
};

// x86 condition-code order: the code is the low nibble of Jcc/SETcc opcodes.
enum x64_condition_code : u32 {
  X64_CC_O = 0,
  X64_CC_NO = 1,
  X64_CC_B = 2,
  X64_CC_AE = 3,
  X64_CC_E = 4,
  X64_CC_NE = 5,
  X64_CC_BE = 6,
  X64_CC_A = 7,
  X64_CC_S = 8,
  X64_CC_NS = 9,
  X64_CC_P = 10,
  X64_CC_NP = 11,
  X64_CC_L = 12,
  X64_CC_GE = 13,
  X64_CC_LE = 14,
  X64_CC_G = 15,
};

// Bit 0 of cond on a call: the target is an "__imp_" import slot.
constexpr u32 MACHINE_CALL_IMPORT = 1;
// Marks the prolog and epilog instructions that frame layout inserts, so the
// peephole passes leave them alone. Only push/pop/mov/sub/add/load carry it;
// jcc, setcc and call never do, so it cannot clash with their use of cond.
constexpr u32 MACHINE_COND_FRAME = 0x100;
// On cmp and test: compare the low 32 bits of the operands only, so a 32-bit
// value need not be extended first.
constexpr u32 MACHINE_COND_32BIT = 0x200;
// Bit 0 of a function's flags: it allocates stack dynamically (the epilog
// restores rsp from rbp).
constexpr u32 MACHINE_FUNCTION_DYNAMIC_STACK = 1;

// Kinds and flags are bytes and the name shares the storage of the value
// (an operand is either named or numbered), so an operand takes 40 bytes.
struct machine_operand {
  u8 kind;             // machine_operand_kind
  u8 is_xmm;           // reg: an XMM register (id 17..24)
  u8 base_is_vreg;     // mem_indirect: base is still virtual (0 after allocation)
  u8 index_is_vreg;    // the index is still virtual (0 after allocation)
  u32 width;           // bits; on float instructions 32 marks single precision
  union {
    i64 value;         // imm: the value; reg: register id; vreg: number; stack_slot: slot id
    string_view name;  // label and symbol: the block label or global/function name
  };
  u32 base;            // mem_indirect: base register id, or vreg number when base_is_vreg
  i32 displacement;    // mem_indirect
  u32 index;           // register id, or vreg number when index_is_vreg
  // mem_indirect and stack_slot: an index register scaled by 1, 2, 4 or 8
  // added to the address ([base + index * scale + displacement]); scale 0
  // means no index.
  u8 scale;
};

// No opcode takes more than three operands (the three-operand imul), so an
// instruction holds them in place: copying an instruction copies them, and
// nothing is allocated or freed per instruction.
constexpr u32 MACHINE_MAX_OPERANDS = 3;

struct machine_instruction {
  u32 opcode;          // machine_opcode
  u32 operand_count;   // operands in use, at most MACHINE_MAX_OPERANDS
  machine_operand operands[MACHINE_MAX_OPERANDS];
  text_span span;      // of the IR instruction it was selected from
  u32 cond;            // jcc/setcc: x64_condition_code in the low 4 bits; call: MACHINE_CALL_IMPORT
};

struct machine_stack_slot {
  u32 id;        // 1, 2, 3 ... in creation order
  u32 size;      // bytes (0 means 8)
  u32 align;     // bytes (0 means 8)
  i32 offset;    // rbp-relative (negative), set by frame layout
  u8 is_spill;   // 1 for register-allocation spill slots
};

struct machine_block {
  string_view label;    // not owned
  vector instructions;  // machine_instruction by value, heap-backed
  u32 index;            // position among the function's blocks at creation
};

struct machine_function {
  string_view name;     // not owned: the IR function's name
  vector blocks;        // machine_block*; block 0 is the entry
  vector stack_slots;   // machine_stack_slot by value
  u32 next_vreg;        // next virtual register to hand out; starts at 1
  u32 flags;            // MACHINE_FUNCTION_DYNAMIC_STACK
  u8 is_local;          // internal linkage
  // Bytes at the bottom of the frame ([rsp] upward) where calls place their
  // shadow area and stack arguments; 0 when every call reserves its own.
  u32 outgoing_area;
};

struct machine_module {
  korvex::arena* allocator;
  target_info target;
  vector functions;     // machine_function*, in IR module order
};

// Module, function and block creation. The create operations return null on a
// null parent or allocation failure and leave nothing behind.
comp_status machine_module_init(comp_status* status, machine_module* module, arena* allocator,
                                const target_info* target);
void machine_module_dispose(machine_module* module);
machine_function* machine_create_function(machine_module* module, const string_view* name);
// Frees the module's last function (the one made last) once its code has
// been emitted; nothing happens for an empty module.
void machine_module_release_last_function(machine_module* module);
machine_block* machine_create_block(machine_function* function, const string_view* label);

// Appends a copy of the instruction.
comp_status machine_append_instr(comp_status* status, machine_block* block, const machine_instruction* instr);
// The same instruction: opcode, span, cond and operands. Names are shared,
// not copied.
machine_instruction machine_instruction_clone(const machine_instruction* instr);

// Conveniences over the records above.
comp_status machine_instruction_init(comp_status* status, machine_instruction* instr, u32 opcode);
// Appends an operand; an instruction already holding MACHINE_MAX_OPERANDS
// refuses a fourth (status 2).
comp_status machine_instruction_add_operand(comp_status* status, machine_instruction* instr,
                                            const machine_operand* operand);
// Drops the operands; the instruction owns no storage of its own.
void machine_instruction_dispose(machine_instruction* instr);
// The accessors below run for every operand every pass reads, so they are
// inline.
inline u64 machine_instruction_operand_count(const machine_instruction* instr) {
  return instr ? instr->operand_count : 0;
}
inline machine_operand* machine_instruction_operand(machine_instruction* instr, u64 index) {
  return instr && index < instr->operand_count ? &instr->operands[index] : nullptr;
}
inline const machine_operand* machine_instruction_operand(const machine_instruction* instr, u64 index) {
  return instr && index < instr->operand_count ? &instr->operands[index] : nullptr;
}
// An instruction of the given opcode, span and cond with up to three
// operands (null ones are skipped).
inline machine_instruction machine_instruction_make(u32 opcode, text_span span, u32 cond,
                                                    const machine_operand* a = nullptr,
                                                    const machine_operand* b = nullptr,
                                                    const machine_operand* c = nullptr) {
  machine_instruction instr{};
  instr.opcode = opcode;
  instr.span = span;
  instr.cond = cond;
  if (a) instr.operands[instr.operand_count++] = *a;
  if (b) instr.operands[instr.operand_count++] = *b;
  if (c) instr.operands[instr.operand_count++] = *c;
  return instr;
}
inline u64 machine_function_block_count(const machine_function* function) {
  return function ? function->blocks.count : 0;
}
inline machine_block* machine_function_block(const machine_function* function, u64 index) {
  if (!function) return nullptr;
  machine_block* const* entry = vector_get<machine_block*>(&function->blocks, index);
  return entry ? *entry : nullptr;
}
u32 machine_function_new_vreg(machine_function* function);
// Appends a slot with id = slot count + 1 and stores the id in *out_id.
comp_status machine_function_add_stack_slot(comp_status* status, machine_function* function, u32 size,
                                            u32 align, u8 is_spill, u32* out_id);
machine_stack_slot* machine_function_find_stack_slot(const machine_function* function, u32 id);

// Operand makers: zero-filled operand with kind and width set.
machine_operand machine_operand_make_imm(i64 value, u32 width);
machine_operand machine_operand_make_reg(u32 register_id, u32 width);
machine_operand machine_operand_make_xmm(u32 register_id, u32 width);  // reg with is_xmm = 1
machine_operand machine_operand_make_vreg(u32 vreg, u32 width);
machine_operand machine_operand_make_label(string_view name, u32 width);
machine_operand machine_operand_make_symbol(string_view name, u32 width);
machine_operand machine_operand_make_stack_slot(u32 slot_id, u32 width);
machine_operand machine_operand_make_mem_indirect(u32 base_register, i32 displacement, u32 width);
machine_operand machine_operand_make_mem_vreg(u32 base_vreg, i32 displacement, u32 width);

// Adds index * scale to a stack-slot or base-plus-displacement operand.
machine_operand machine_operand_with_index(machine_operand memory, u32 index, u8 index_is_vreg, u8 scale);
bool machine_operand_has_index(const machine_operand* operand);

// Memory-like: symbol, stack_slot, mem_indirect. Register-like: reg, vreg.
// Both are false for a null operand.
bool machine_operand_is_memory_like(const machine_operand* operand);
bool machine_operand_is_register_like(const machine_operand* operand);
// Opcodes that write their first operand: 1..7, 11..16, 28..32, 34, 36.
bool machine_opcode_writes_binary_dst(u32 opcode);

}  // namespace korvex
