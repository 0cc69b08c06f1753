// Machine IR: the code generator's representation of x86-64 code. Selection
// builds it with virtual registers; register allocation, frame layout, the
// peephole passes, the emitter, the printer and the verifier read or rewrite it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "codegen/x64/target.h"
#include "support/diagnostics.h"
#include "support/internal_error.h"
#include "support/vector.h"

namespace korvex {

enum machine_operand_kind : u8 {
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
// xmm0..xmm15. Ids above 32 are invalid.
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
  X64_REG_XMM8 = 25,
  X64_REG_XMM9 = 26,
  X64_REG_XMM10 = 27,
  X64_REG_XMM11 = 28,
  X64_REG_XMM12 = 29,
  X64_REG_XMM13 = 30,
  X64_REG_XMM14 = 31,
  X64_REG_XMM15 = 32,
  X64_REG_LAST = 32,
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

// ---- Opcodes -----------------------------------------------------------------
//
// Every fact about a machine opcode is one column of its row below, and every
// pass reads it from here: the enum and kMachineOps[] are both generated from
// the list. Operands are written destination first.
//
// Columns:
//   name   the opcode's own name (the machine-IR dump writes it for the
//          opcodes up to nop)
//   asm    listing mnemonic; on float rows the double-precision one, with
//          asm32 the single-precision one (null: printed by a rule of its own)
//   ops    operand count the verifier requires (-1: any count, -2: never
//          valid)
//   dst    operand 0 is a destination the instruction writes (a register, or
//          memory for store)
//   reads  operands it reads, by position (a memory operand's base and index
//          registers are read whatever the operand's role)
//   flags  SET: leaves the flags changed; USE: reads them
//   iread  registers it reads without naming them
//   iwrite registers it writes without naming them
//   fp     works on scalar floating point in XMM registers
//   flow   NEXT: goes on to the next instruction; JUMP: always to the label
//          of operand 0; BRANCH: to that label or on; TABLE: to one label of
//          its jump table; RETURN: leaves the function
#define KORVEX_MACHINE_OPCODES(X)                                                                            \
  /* opcode    name         asm         asm32      ops   dst reads   flags iread      iwrite      fp flow */   \
  X(INVALID,   "invalid",   nullptr,    nullptr,   -2,   0,  NONE,   NONE, NONE,      NONE,       0, NEXT)    \
  X(MOV,       "mov",       "mov",      nullptr,   2,    1,  FROM_1, NONE, NONE,      NONE,       0, NEXT)    \
  X(LEA,       "lea",       "lea",      nullptr,   2,    1,  FROM_1, NONE, NONE,      NONE,       0, NEXT)    \
  X(LOAD,      "load",      "mov",      nullptr,   2,    1,  FROM_1, NONE, NONE,      NONE,       0, NEXT)    \
  X(STORE,     "store",     "mov",      nullptr,   2,    1,  ALL,    NONE, NONE,      NONE,       0, NEXT)    \
  X(ADD,       "add",       "add",      nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  X(SUB,       "sub",       "sub",      nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  /* signed multiply, low 64 bits; also d = s * imm with three operands */                                 \
  X(IMUL,      "imul",      "imul",     nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  /* sign-extends rax into rdx */                                                                            \
  X(CQO,       "cqo",       "cqo",      nullptr,   0,    0,  NONE,   NONE, RAX,       RDX,        0, NEXT)    \
  /* divisor; unsigned and signed divide of rdx:rax, quotient rax, remainder rdx */                         \
  X(DIV,       "div",       "div",      nullptr,   1,    0,  ALL,    SET,  RAX_RDX,   RAX_RDX,    0, NEXT)    \
  X(IDIV,      "idiv",      "idiv",     nullptr,   1,    0,  ALL,    SET,  RAX_RDX,   RAX_RDX,    0, NEXT)    \
  X(AND,       "and",       "and",      nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  X(OR,        "or",        "or",       nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  X(XOR,       "xor",       "xor",      nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  /* dst, count (an immediate, or rcx meaning cl) */                                                         \
  X(SHL,       "shl",       "shl",      nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  X(SHR,       "shr",       "shr",      nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  X(SAR,       "sar",       "sar",      nullptr,   2,    1,  BOTH,   SET,  NONE,      NONE,       0, NEXT)    \
  X(CMP,       "cmp",       "cmp",      nullptr,   2,    0,  ALL,    SET,  NONE,      NONE,       0, NEXT)    \
  X(TEST,      "test",      "test",     nullptr,   2,    0,  ALL,    SET,  NONE,      NONE,       0, NEXT)    \
  X(JMP,       "jmp",       "jmp",      nullptr,   1,    0,  ALL,    NONE, NONE,      NONE,       0, JUMP)    \
  /* condition in cond; printed j + the condition's suffix */                                               \
  X(JCC,       "jcc",       nullptr,    nullptr,   1,    0,  ALL,    USE,  NONE,      NONE,       0, BRANCH)  \
  /* condition in cond; writes only the low byte, so the rest is read */                                   \
  X(SETCC,     "setcc",     nullptr,    nullptr,   1,    1,  FIRST,  USE,  NONE,      NONE,       0, NEXT)    \
  /* symbol (direct) or register (indirect); Windows x64 convention */                                      \
  X(CALL,      "call",      "call",     nullptr,   1,    0,  ALL,    SET,  CALL_READ, CALL_WRITE, 0, NEXT)    \
  X(RET,       "ret",       "ret",      nullptr,   0,    0,  NONE,   NONE, RET_READ,  RSP,        0, RETURN)  \
  X(PUSH,      "push",      "push",     nullptr,   1,    0,  ALL,    NONE, RSP,       RSP,        0, NEXT)    \
  X(POP,       "pop",       "pop",      nullptr,   1,    1,  NONE,   NONE, RSP,       RSP,        0, NEXT)    \
  X(NOP,       "nop",       "nop",      nullptr,   0,    0,  NONE,   NONE, NONE,      NONE,       0, NEXT)    \
  /* made by nothing */                                                                                      \
  X(RESERVED,  "reserved",  nullptr,    nullptr,   -1,   0,  NONE,   NONE, NONE,      NONE,       0, NEXT)    \
  X(FMOV,      "fmov",      "movsd",    "movss",   2,    1,  FROM_1, NONE, NONE,      NONE,       1, NEXT)    \
  X(FADD,      "fadd",      "addsd",    "addss",   2,    1,  BOTH,   NONE, NONE,      NONE,       1, NEXT)    \
  X(FSUB,      "fsub",      "subsd",    "subss",   2,    1,  BOTH,   NONE, NONE,      NONE,       1, NEXT)    \
  X(FMUL,      "fmul",      "mulsd",    "mulss",   2,    1,  BOTH,   NONE, NONE,      NONE,       1, NEXT)    \
  X(FDIV,      "fdiv",      "divsd",    "divss",   2,    1,  BOTH,   NONE, NONE,      NONE,       1, NEXT)    \
  /* negates in place; made by nothing */                                                                    \
  X(FNEG,      "fneg",      nullptr,    nullptr,   1,    1,  FIRST,  NONE, NONE,      NONE,       1, NEXT)    \
  /* integer to float when dst is XMM, float to integer (truncating) when src is, else between precisions; */ \
  /* the mnemonic follows the direction */                                                                   \
  X(FCVT,      "fcvt",      nullptr,    nullptr,   2,    1,  FROM_1, NONE, NONE,      NONE,       1, NEXT)    \
  /* unordered compare */                                                                                    \
  X(FCMP,      "fcmp",      "ucomisd",  "ucomiss", 2,    0,  ALL,    SET,  NONE,      NONE,       1, NEXT)    \
  /* 64-bit move between a general-purpose and an XMM register */                                           \
  X(MOVQ,      "movq",      "movq",     "movq",    2,    1,  FROM_1, NONE, NONE,      NONE,       1, NEXT)    \
  /* factor; unsigned and signed rdx:rax = rax * factor */                                                  \
  X(MUL,       "mul",       "mul",      nullptr,   1,    0,  ALL,    SET,  RAX,       RAX_RDX,    0, NEXT)    \
  X(IMUL_WIDE, "imul_wide", "imul",     nullptr,   1,    0,  ALL,    SET,  RAX,       RAX_RDX,    0, NEXT)    \
  /* index, first, count: jumps to entry `index` (0 .. count - 1, checked before) of the function's */      \
  /* jump labels from `first`; the table address and the target pass through r10 and r11, unless cond */   \
  /* names a register holding the table's address (MACHINE_JTAB_BASE) */                                    \
  X(JTAB,      "jtab",      nullptr,    nullptr,   3,    0,  FIRST,  NONE, NONE,      SCRATCH,    0, TABLE)  \
  /* dst, first, count: the address of the jump table a jtab of the same first and count goes through */   \
  X(JTAB_ADDR, "jtab_addr", nullptr,    nullptr,   3,    1,  NONE,   NONE, NONE,      NONE,       0, NEXT)  \
  /* dst, src (registers): copies when the condition in cond holds; printed cmov + the suffix */           \
  X(CMOV,      "cmov",      nullptr,    nullptr,   2,    1,  BOTH,   USE,  NONE,      NONE,       0, NEXT)    \
  /* bytes, routine (a symbol): at a function's entry, before its prolog; when rsp lies less than */          \
  /* bytes above the lowest address of the thread's stack, jumps to the routine, which returns in */          \
  /* the function's place (mov r11, gs:[stack bottom]; add r11, bytes; cmp rsp, r11; jb routine) */           \
  X(STACK_CHECK, "stack_check", nullptr, nullptr, 2,  0,  NONE,   SET,  RSP,       SCRATCH,    0, NEXT)    \
  /* slot: the object of the slot comes to life / ends here (the IR's lifetime markers); slot sharing */      \
  /* reads them and drops them right after selection, so no later pass meets one */                          \
  X(LIFETIME_START, "lifetime_start", nullptr, nullptr, 1, 0, NONE, NONE, NONE,    NONE,       0, NEXT)    \
  X(LIFETIME_END, "lifetime_end", nullptr, nullptr, 1,  0,  NONE,   NONE, NONE,      NONE,       0, NEXT)    \
  /* symbol: a call of the stack probe before a dynamic reservation; reads the size in rax and keeps */     \
  /* every register */                                                                                       \
  X(PROBE,     "probe",     "call",     nullptr,   1,    0,  ALL,    SET,  RAX_RSP,   NONE,       0, NEXT)

enum machine_opcode : u32 {
#define KORVEX_MACHINE_OPCODE_ENUM(op, ...) MACHINE_OP_##op,
  KORVEX_MACHINE_OPCODES(KORVEX_MACHINE_OPCODE_ENUM)
#undef KORVEX_MACHINE_OPCODE_ENUM
};

#define KORVEX_MACHINE_OPCODE_COUNT(op, ...) +1
inline constexpr u32 MACHINE_OP_COUNT = 0 KORVEX_MACHINE_OPCODES(KORVEX_MACHINE_OPCODE_COUNT);
#undef KORVEX_MACHINE_OPCODE_COUNT
// Code numbers are fixed: they appear in dumps and tests.
static_assert(MACHINE_OP_NOP == 26 && MACHINE_OP_MOVQ == 36 && MACHINE_OP_IMUL_WIDE == 38 && MACHINE_OP_JTAB == 39 &&
              MACHINE_OP_JTAB_ADDR == 40 && MACHINE_OP_CMOV == 41);

// The `ops` column: any count, or no valid count at all.
inline constexpr i32 MACHINE_OPERAND_COUNT_ANY = -1;
inline constexpr i32 MACHINE_OPERAND_COUNT_UNKNOWN = -2;

// The `reads` column: bit k stands for operand k.
inline constexpr u8 MACHINE_READS_NONE = 0;
inline constexpr u8 MACHINE_READS_FIRST = 1;   // operand 0: written in part or in place
inline constexpr u8 MACHINE_READS_BOTH = 3;    // operands 0 and 1: two-operand arithmetic
inline constexpr u8 MACHINE_READS_FROM_1 = 6;  // operands 1 and 2: operand 0 is only written
inline constexpr u8 MACHINE_READS_ALL = 7;

enum machine_flags_use : u8 {
  MACHINE_FLAGS_NONE = 0,
  MACHINE_FLAGS_SET = 1,  // leaves them changed (a call clobbers them)
  MACHINE_FLAGS_USE = 2,
};

enum machine_flow : u8 {
  MACHINE_FLOW_NEXT = 0,
  MACHINE_FLOW_JUMP = 1,
  MACHINE_FLOW_BRANCH = 2,
  MACHINE_FLOW_RETURN = 3,
  MACHINE_FLOW_TABLE = 4,
};

// The `iread` and `iwrite` columns: bit r stands for register id r.
constexpr u64 machine_register_bit(u32 id) { return id <= X64_REG_LAST ? u64{1} << id : 0; }
inline constexpr u64 MACHINE_REGS_NONE = 0;
inline constexpr u64 MACHINE_REGS_RAX = machine_register_bit(X64_REG_RAX);
inline constexpr u64 MACHINE_REGS_RDX = machine_register_bit(X64_REG_RDX);
inline constexpr u64 MACHINE_REGS_RAX_RDX = MACHINE_REGS_RAX | MACHINE_REGS_RDX;
inline constexpr u64 MACHINE_REGS_RSP = machine_register_bit(X64_REG_RSP);
inline constexpr u64 MACHINE_REGS_RAX_RSP = MACHINE_REGS_RAX | MACHINE_REGS_RSP;
// r10 and r11 are never allocated: spill code and table jumps use them.
inline constexpr u64 MACHINE_REGS_SCRATCH = machine_register_bit(X64_REG_R10) | machine_register_bit(X64_REG_R11);
// Windows x64: a call reads its register arguments (rcx, rdx, r8, r9, and
// xmm0..xmm3 for floats) and rsp, and may change every volatile register
// (rax, rcx, rdx, r8..r11, xmm0..xmm5); a return reads rax or xmm0.
inline constexpr u64 MACHINE_REGS_CALL_READ =
    machine_register_bit(X64_REG_RCX) | MACHINE_REGS_RDX | machine_register_bit(X64_REG_R8) |
    machine_register_bit(X64_REG_R9) | MACHINE_REGS_RSP | machine_register_bit(X64_REG_XMM0) |
    machine_register_bit(X64_REG_XMM1) | machine_register_bit(X64_REG_XMM2) | machine_register_bit(X64_REG_XMM3);
inline constexpr u64 MACHINE_REGS_CALL_WRITE =
    MACHINE_REGS_RAX_RDX | machine_register_bit(X64_REG_RCX) | machine_register_bit(X64_REG_R8) |
    machine_register_bit(X64_REG_R9) | machine_register_bit(X64_REG_R10) | machine_register_bit(X64_REG_R11) |
    MACHINE_REGS_RSP | machine_register_bit(X64_REG_XMM0) | machine_register_bit(X64_REG_XMM1) |
    machine_register_bit(X64_REG_XMM2) | machine_register_bit(X64_REG_XMM3) | machine_register_bit(X64_REG_XMM4) |
    machine_register_bit(X64_REG_XMM5);
inline constexpr u64 MACHINE_REGS_RET_READ = MACHINE_REGS_RAX | MACHINE_REGS_RSP | machine_register_bit(X64_REG_XMM0);

// What a function's `ret` hands back (machine_function::return_kind).
enum machine_return_kind : u8 {
  MACHINE_RETURN_UNKNOWN = 0,
  MACHINE_RETURN_INTEGER = 1,
  MACHINE_RETURN_FLOAT = 2,
  MACHINE_RETURN_VOID = 3,
};

// One row of the opcode table.
struct machine_op_info {
  const char* name;
  const char* asm_name;    // null: printed by a rule of its own
  const char* asm_single;  // float rows: the single-precision mnemonic
  i32 operands;            // or MACHINE_OPERAND_COUNT_ANY / _UNKNOWN
  bool writes_dst;
  u8 reads;                // MACHINE_READS_* bits
  machine_flags_use flags;
  u64 implicit_reads;      // machine_register_bit of each register
  u64 implicit_writes;
  bool is_float;
  machine_flow flow;
};

inline constexpr machine_op_info kMachineOps[MACHINE_OP_COUNT] = {
#define KORVEX_MACHINE_OPCODE_ROW(op, name, asm_name, asm_single, ops, dst, reads, flags, iread, iwrite, fp, flow) \
  {name,                                                                                                           \
   asm_name,                                                                                                       \
   asm_single,                                                                                                     \
   ops,                                                                                                            \
   dst != 0,                                                                                                       \
   MACHINE_READS_##reads,                                                                                          \
   MACHINE_FLAGS_##flags,                                                                                          \
   MACHINE_REGS_##iread,                                                                                           \
   MACHINE_REGS_##iwrite,                                                                                          \
   fp != 0,                                                                                                        \
   MACHINE_FLOW_##flow},
    KORVEX_MACHINE_OPCODES(KORVEX_MACHINE_OPCODE_ROW)
#undef KORVEX_MACHINE_OPCODE_ROW
};

static_assert(kMachineOps[MACHINE_OP_RESERVED].operands == MACHINE_OPERAND_COUNT_ANY &&
              kMachineOps[MACHINE_OP_INVALID].operands == MACHINE_OPERAND_COUNT_UNKNOWN);

// The row of an opcode; any number outside the table reads as "invalid".
inline const machine_op_info& machine_op(u32 opcode) {
  return kMachineOps[opcode < MACHINE_OP_COUNT ? opcode : MACHINE_OP_INVALID];
}
// The instruction reads / writes its operand `index` (as a whole: a memory
// operand's address registers are always read).
inline bool machine_op_reads(u32 opcode, u64 index) { return index < 8 && ((machine_op(opcode).reads >> index) & 1); }
inline bool machine_op_writes(u32 opcode, u64 index) { return index == 0 && machine_op(opcode).writes_dst; }
// jmp, jcc and jtab: may go to another block of the function (jmp and jcc
// name it in operand 0, jtab in its table; machine_for_each_jump_label
// gives them all).
inline bool machine_op_is_jump(u32 opcode) {
  machine_flow flow = machine_op(opcode).flow;
  return flow == MACHINE_FLOW_JUMP || flow == MACHINE_FLOW_BRANCH || flow == MACHINE_FLOW_TABLE;
}
// jmp, jtab and ret: the instruction after it runs only when jumped to.
inline bool machine_op_ends_flow(u32 opcode) {
  machine_flow flow = machine_op(opcode).flow;
  return flow == MACHINE_FLOW_JUMP || flow == MACHINE_FLOW_RETURN || flow == MACHINE_FLOW_TABLE;
}

// Bit 0 of cond on a call: the target is an "__imp_" import slot.
constexpr u32 MACHINE_CALL_IMPORT = 1;
// Marks the prolog and epilog instructions that frame layout inserts, so the
// peephole passes leave them alone. Only push/pop/mov/sub/add/load/fmov and
// stack_check carry it;
// jcc, setcc and call never do, so it cannot clash with their use of cond.
constexpr u32 MACHINE_COND_FRAME = 0x100;
// On cmp and test: compare the low 32 bits of the operands only, so a 32-bit
// value need not be extended first. On add, sub, imul, and, or, xor, the
// shifts and lea: work on the low 32 bits, and clear the upper half of the
// destination (the zero extension of the 32-bit result).
constexpr u32 MACHINE_COND_32BIT = 0x200;
// On load, store and fmov: an access of a volatile object. The peephole
// passes never remove it, merge it with another, or answer it from a
// register, and never copy its memory operand into another instruction.
constexpr u32 MACHINE_COND_VOLATILE = 0x400;
// The cond of a jtab: the id of a register that holds its table's address
// (formed once by a jtab_addr), or 0 when the jump forms it itself.
constexpr u32 MACHINE_JTAB_BASE = 0xFF;
// The register a jtab whose table address is held in `base` (a register
// id) reads its entry into: r10, or r11 when the index or the address is in
// r10, or else the index's own register (then a reloaded scratch copy).
inline u32 machine_jtab_entry_register(u32 index, u32 base) {
  u32 target = X64_REG_R10;
  if (index == X64_REG_R10 || base == X64_REG_R10) target = X64_REG_R11;
  if (target == X64_REG_R11 && (index == X64_REG_R11 || base == X64_REG_R11)) target = index;
  return target;
}
// Where a Windows x64 thread's own record (reached through gs) keeps the
// lowest address of the thread's stack, DeallocationStack: each thread has
// its own, so stack_check needs nothing set up per thread.
constexpr i32 X64_THREAD_STACK_BOTTOM = 0x1478;
// Bit 0 of a function's flags: it allocates stack dynamically (the epilog
// restores rsp from rbp).
constexpr u32 MACHINE_FUNCTION_DYNAMIC_STACK = 1;
// Bit 1: the emitter starts every loop header (the target of a back edge)
// at a 16-byte boundary, padding with multi-byte nops.
constexpr u32 MACHINE_FUNCTION_ALIGN_LOOPS = 2;
// Bit 2: selection made lifetime_start or lifetime_end instructions (slot
// sharing drops them).
constexpr u32 MACHINE_FUNCTION_LIFETIMES = 4;
// The boundary loop headers are aligned to: the processor fetches and
// decodes in 16-byte blocks, so a small loop starting on one runs from the
// fewest fetch blocks and cache lines.
constexpr u32 MACHINE_LOOP_ALIGNMENT = 16;
// The cache line a loop's first run of code (from its header to the first
// jump that leaves the run) is kept within when it fits one and one more
// alignment step moves it there: a run that straddles two lines takes two
// fetches every time round.
constexpr u32 MACHINE_LOOP_LINE = 64;

// Kinds and flags are bytes and the name shares the storage of the value
// (an operand is either named or numbered), so an operand takes 40 bytes.
struct machine_operand {
  machine_operand_kind kind;
  u8 is_xmm;           // reg: an XMM register (id 17..32); vreg: a float value, given an XMM register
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
  machine_opcode opcode;
  u32 operand_count;   // operands in use, at most MACHINE_MAX_OPERANDS
  machine_operand operands[MACHINE_MAX_OPERANDS];
  text_span span;      // of the IR instruction it was selected from
  u32 cond;            // jcc/setcc: x64_condition_code in the low 4 bits; call: MACHINE_CALL_IMPORT
};

// Whether one instruction reads its operand `index`: as its opcode's row
// says, except that a three-operand imul (d = s * imm) only writes d.
inline bool machine_instruction_reads(const machine_instruction* instr, u64 index) {
  if (instr->opcode == MACHINE_OP_IMUL && instr->operand_count == 3) return index == 1 || index == 2;
  return machine_op_reads(instr->opcode, index);
}

// A test of a general-purpose register against a mask of 0 to 127 leaves
// every flag as the test of the register's low byte does (the result's
// bits above the seventh are 0 either way), so it is encoded and printed in
// the short byte form (`test cl, 1`).
inline bool machine_test_is_byte_form(const machine_instruction* instr) {
  if (instr->opcode != MACHINE_OP_TEST || instr->operand_count != 2) return false;
  const machine_operand& r = instr->operands[0];
  const machine_operand& mask = instr->operands[1];
  return r.kind == MACHINE_OPERAND_REG && !r.is_xmm && r.value >= X64_REG_RAX && r.value <= X64_REG_R15 &&
         mask.kind == MACHINE_OPERAND_IMM && mask.value >= 0 && mask.value <= 127;
}
// A pass that rebuilds a block's instruction list in a working list hands a
// working list of at least this many bytes to the block itself (trimmed to
// size) instead of copying it over: a large block's code would be copied in
// full and held twice. Smaller lists are copied, so the working list keeps
// its storage from block to block.
constexpr u64 MACHINE_LIST_HANDOVER_BYTES = u64{1} << 20;

struct machine_stack_slot {
  u32 id;        // 1, 2, 3 ... in creation order
  u32 size;      // bytes (0 means 8)
  u32 align;     // bytes (0 means 8)
  i32 offset;    // rbp-relative (negative), set by frame layout
  u8 is_spill;   // 1 for register-allocation spill slots
  // Bytes the object fills from the slot's start, when fewer than the slot
  // holds (a 4-byte int in an 8-byte slot): a write of them all replaces its
  // value. 0: the whole slot.
  u32 object_size;
};

struct machine_block {
  string_view label;    // not owned
  // machine_instruction by value, in the function's storage; a list a pass
  // handed over whole (MACHINE_LIST_HANDOVER_BYTES) is heap-owned instead.
  // Either grows where it lies: vector_reserve takes new room from the same
  // place.
  vector instructions;
  u32 index;            // position among the function's blocks at creation
  // 1 = stands for an IR block made to carry one edge of the block before
  // it (ir_basic_block::splits_edge); the block layout passes over it.
  u8 splits_edge;
};

struct machine_function {
  string_view name;     // not owned: the IR function's name
  vector blocks;        // machine_block*; block 0 is the entry
  vector stack_slots;   // machine_stack_slot by value
  u32 next_vreg;        // next virtual register to hand out; starts at 1
  u32 flags;            // MACHINE_FUNCTION_DYNAMIC_STACK
  u8 is_local;          // internal linkage
  // The IR function's stack check (ir_function::stack_overflow): the
  // routine the entry jumps to when the frame and `stack_reserve` bytes
  // below it do not fit on the thread's stack; empty for no check.
  string_view stack_overflow;
  u32 stack_reserve;
  // Bytes at the bottom of the frame ([rsp] upward) where calls place their
  // shadow area and stack arguments; 0 when every call reserves its own.
  u32 outgoing_area;
  // string_view block labels, not owned: the entries of every jump table,
  // each table a run that its jtab names by first entry and count.
  vector jump_labels;
  // The registers its `ret` reads besides rsp: rax for an integer or pointer
  // result, xmm0 for a float one, none for void. MACHINE_RETURN_UNKNOWN
  // (a function not made by selection) takes both.
  u8 return_kind;
  // The blocks and their instruction lists: taken when the first block is
  // made and given back when the function is freed, so the next function
  // reuses memory already touched instead of asking the heap per block.
  korvex::arena* storage;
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
// The registers an instruction of `function` reads without naming them: the
// opcode's own column, except that a `ret` reads only the result register of
// its function's kind.
u64 machine_implicit_reads(const machine_function* function, u32 opcode);
// Frees the module's last function (the one made last) once its code has
// been emitted; nothing happens for an empty module.
void machine_module_release_last_function(machine_module* module);
machine_block* machine_create_block(machine_function* function, const string_view* label);
// Room for `count` instructions in the function's storage, which lives
// until the function is freed (for a block's list: a vector whose arena is
// function->storage); null when memory is exhausted.
machine_instruction* machine_function_take_list(machine_function* function, u64 count);

// Appends a copy of the instruction.
comp_status machine_append_instr(comp_status* status, machine_block* block, const machine_instruction* instr);
// The same instruction: opcode, span, cond and operands. Names are shared,
// not copied.
machine_instruction machine_instruction_clone(const machine_instruction* instr);

// Conveniences over the records above.
comp_status machine_instruction_init(comp_status* status, machine_instruction* instr, machine_opcode opcode);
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
inline machine_instruction machine_instruction_make(machine_opcode opcode, text_span span, u32 cond,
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

// The blocks of a function by label, for every pass that follows jumps: an
// open-addressed table of block positions keyed by a hash of the label, the
// first block of a label winning. A block without a label is found by the
// empty label. Valid until blocks move or go; building it again reuses the
// storage, so a pass keeps one from function to function.
struct machine_label_index {
  struct entry {
    u32 hash;      // of the label
    u32 position;  // kNoBlock: empty
  };
  static constexpr u32 kNoBlock = ~u32{0};
  const machine_function* function = nullptr;
  std::vector<entry> entries;        // a power of two, at most half full
  std::vector<string_view> labels;   // by position: a lookup reads no block
  bool duplicate_labels = false;     // some label names more than one block
};
void machine_index_labels(machine_label_index* index, const machine_function* function);

// Labels are short ("c_if_end_6", ".edge.3.7") and differ mostly in their
// last digits: the hash mixes the length, the first eight bytes and the
// last eight (the whole label when it is shorter), which reads a label in
// at most two loads.
inline u32 machine_label_hash(string_view label) {
  constexpr u64 kMultiplier = 0x9E3779B97F4A7C15ull;
  const char* p = label.data;
  u64 n = label.length;
  u64 head = 0, tail = 0;
  if (n >= 8) {
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
  } else {
    for (u64 i = 0; i < n; ++i) tail = (tail << 8) | static_cast<u8>(p[i]);
  }
  u64 h = (n * kMultiplier) ^ head;
  h = (h ^ (h >> 29)) * kMultiplier ^ tail;
  h = (h ^ (h >> 32)) * kMultiplier;
  return static_cast<u32>(h >> 32);
}

inline bool machine_same_label(string_view a, string_view b) {
  return a.length == b.length && (a.data == b.data || a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0);
}

// The position of the first block labelled `label`, or kNoBlock. Every
// jump the passes follow asks, so it is inline.
inline u32 machine_find_label(const machine_label_index& index, string_view label) {
  if (!label.data) label = string_view{"", 0};
  u32 hash = machine_label_hash(label);
  u64 mask = index.entries.size() - 1;
  for (u64 k = hash & mask;; k = (k + 1) & mask) {
    const machine_label_index::entry& e = index.entries[k];
    if (e.position == machine_label_index::kNoBlock) return e.position;
    if (e.hash == hash && machine_same_label(index.labels[e.position], label)) return e.position;
  }
}
// That block, or null.
inline machine_block* machine_find_label_block(const machine_label_index& index, string_view label) {
  u32 position = machine_find_label(index, label);
  return position == machine_label_index::kNoBlock ? nullptr : machine_function_block(index.function, position);
}

// Frees block b for every b < count with drop[b] set; the others keep their
// order and are numbered again.
void machine_function_drop_blocks(machine_function* function, const u8* drop, u64 count);

// Appends a jump table of `count` labels and stores the index of its first
// entry in *first.
comp_status machine_function_add_jump_table(comp_status* status, machine_function* function,
                                            const string_view* labels, u64 count, u64* first);
// The entries of a jtab's (or jtab_addr's) table (null, with *count 0, for anything else or
// a table outside the function's labels).
string_view* machine_jump_table_entries(const machine_function* function, const machine_instruction* instr,
                                        u64* count);
// The local symbol of a jtab's table in objects and listings: ".jt.", the
// function's name, "." and the table's first entry (no source can spell it).
std::string machine_jump_table_symbol(const machine_function* function, const machine_instruction* instr);
// Calls visit(string_view label) for every block label the instruction may
// jump to: operand 0 of jmp and jcc, each entry of a jtab's table.
template <class Visit>
void machine_for_each_jump_label(const machine_function* function, const machine_instruction* instr, Visit&& visit) {
  if (instr->opcode == MACHINE_OP_JTAB) {
    u64 count = 0;
    const string_view* entries = machine_jump_table_entries(function, instr, &count);
    for (u64 i = 0; i < count; ++i) visit(entries[i]);
    return;
  }
  if (!machine_op_is_jump(instr->opcode) || instr->operand_count < 1) return;
  const machine_operand* target = &instr->operands[0];
  if (target->kind == MACHINE_OPERAND_LABEL && target->name.data) visit(target->name);
}
// The control-flow edges of a function by block position: the blocks a
// block's jumps name, in instruction order, then the next block when none of
// its instructions ends the flow (a jmp with its label, a jtab, a ret); and
// the same edges the other way round.
struct machine_edges {
  // The successors of block b are successors[successor_start[b] ..
  // successor_start[b + 1]), its predecessors likewise.
  std::vector<u32> successor_start, successors;
  std::vector<u32> predecessor_start, predecessors;
};
// Fills the predecessor lists of `blocks` blocks from the successor lists.
void machine_edges_reverse(machine_edges* edges, u64 blocks);
// Fills `edges` (its storage is reused) through `labels`, which it indexes,
// and calls visit(block position, instruction) for every instruction on
// the way, so that a pass gathers its own facts in the same walk.
template <class Visit>
void machine_function_edges(const machine_function* function, machine_label_index* labels, machine_edges* edges,
                            Visit&& visit) {
  const u64 n = machine_function_block_count(function);
  machine_index_labels(labels, function);
  edges->successor_start.assign(n + 1, 0);
  edges->successors.clear();
  for (u64 b = 0; b < n; ++b) {
    edges->successor_start[b] = static_cast<u32>(edges->successors.size());
    const machine_block* block = machine_function_block(function, b);
    const u64 count = block ? block->instructions.count : 0;
    const auto* instrs = count ? static_cast<const machine_instruction*>(block->instructions.data) : nullptr;
    bool ends = false;
    for (u64 i = 0; i < count; ++i) {
      const machine_instruction& instr = instrs[i];
      visit(static_cast<u32>(b), instr);
      if (machine_op(instr.opcode).flow == MACHINE_FLOW_NEXT) continue;
      machine_for_each_jump_label(function, &instr, [&](string_view label) {
        u32 found = machine_find_label(*labels, label);
        if (found != machine_label_index::kNoBlock) edges->successors.push_back(found);
      });
      // A jmp without its label is malformed; it does not end the block.
      if (machine_op_ends_flow(instr.opcode) && (instr.operand_count > 0 || instr.opcode == MACHINE_OP_RET)) ends = true;
    }
    if (!ends && b + 1 < n) edges->successors.push_back(static_cast<u32>(b + 1));
  }
  edges->successor_start[n] = static_cast<u32>(edges->successors.size());
  machine_edges_reverse(edges, n);
}
// By block position: whether the block heads a loop, being the target of a
// back edge (an edge found closing a cycle by a depth-first walk of the
// jumps and fall-throughs from the entry).
std::vector<u8> machine_function_loop_headers(const machine_function* function);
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
// Runs for every memory operand every pass reads, so it is inline.
inline bool machine_operand_has_index(const machine_operand* operand) {
  return operand && operand->scale != 0 &&
         (operand->kind == MACHINE_OPERAND_MEM_INDIRECT || operand->kind == MACHINE_OPERAND_STACK_SLOT);
}

// Memory-like: symbol, stack_slot, mem_indirect. Register-like: reg, vreg.
// Both are false for a null operand.
bool machine_operand_is_memory_like(const machine_operand* operand);
bool machine_operand_is_register_like(const machine_operand* operand);
// Two-operand opcodes whose first operand is the destination.
bool machine_opcode_writes_binary_dst(u32 opcode);

}  // namespace korvex
