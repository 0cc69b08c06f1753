// The IR data model: modules, functions, globals, blocks, instructions,
// operands, values and scalar types.
//
// The IR is scalar and typed. Aggregates exist only as memory reached through
// addresses: a 24-byte structure slot has the memory-block type {ptr, 192, 0}.
// Front ends build it in non-SSA form (variables in alloca slots); mem2reg
// later turns promotable slots into temps and phis.
#pragma once

#include <cstddef>
#include <type_traits>

#include "support/arena.h"
#include "support/internal_error.h"
#include "support/status.h"
#include "support/string_view.h"
#include "support/text.h"
#include "support/types.h"
#include "support/vector.h"

namespace korvex {

enum ir_type_kind : u32 {
  IR_TYPE_VOID = 0,
  IR_TYPE_BOOL = 1,
  IR_TYPE_I8 = 2,
  IR_TYPE_I16 = 3,
  IR_TYPE_I32 = 4,
  IR_TYPE_I64 = 5,
  IR_TYPE_F32 = 6,
  IR_TYPE_F64 = 7,
  IR_TYPE_PTR = 8,
};

// Every byte is a field's (no padding), so a record holding types may be
// compared and hashed by its bytes.
struct ir_type {
  ir_type_kind kind;
  u32 bits;
  u32 is_signed;
};
static_assert(std::has_unique_object_representations_v<ir_type>, "ir_type has no padding bytes");

// An aggregate (an array, a record, a block of bytes) is a pointer-kind type
// whose `bits` hold its size in bits, so the largest one the IR can describe
// is 512 MiB less one byte. Front ends refuse larger ones with a diagnostic.
inline constexpr u64 IR_AGGREGATE_MAX_BYTES = 0xFFFFFFFFull / 8;

enum ir_value_kind : u32 {
  IR_VALUE_TEMP = 0,
  IR_VALUE_PARAM = 1,
  IR_VALUE_CONST_INT = 2,
  IR_VALUE_CONST_FLOAT = 3,
  IR_VALUE_GLOBAL = 4,
  IR_VALUE_BLOCK = 5,
};

// Passed and stored by value. The all-zero value (temp, id 0, void) means
// "no value".
//   const_int:   payload[0] holds the i64 (all 64 bits, whatever the type)
//   const_float: payload[0] holds the bits of an IEEE double (f32 too)
//   global:      payload[0] is the name pointer, payload[1] its length
struct ir_value {
  ir_value_kind kind;
  ir_type type;
  u32 id;  // temp: result id; param: position; block: block index
  u64 payload[2];
};

enum ir_operand_kind : u32 {
  IR_OPERAND_NONE = 0,
  IR_OPERAND_VALUE = 1,
  IR_OPERAND_BLOCK = 2,
  IR_OPERAND_SYMBOL = 3,
};

struct ir_basic_block;

// The three kinds share storage. A block or symbol operand keeps its value
// part zero (temp 0, "no value") and holds its pointer where a value's
// payload would be, so code that looks at `value` of any operand sees no temp.
struct ir_operand {
  ir_operand_kind kind;
  union {
    ir_value value;  // kind value
    struct {
      u8 block_padding_[offsetof(ir_value, payload)];
      ir_basic_block* block;  // kind block
    };
    struct {
      u8 symbol_padding_[offsetof(ir_value, payload)];
      string_view symbol;  // kind symbol: NUL-terminated callee name
    };
  };
};
static_assert(sizeof(ir_operand) == 8 + sizeof(ir_value), "operand kinds share their storage");

// ---- Opcodes -----------------------------------------------------------------
//
// Every fact about an IR opcode is one column of its row below, and every
// pass reads it from here: the enum and kIrOps[] are both generated from the
// list. Operands are listed in the order the instruction holds them.
//
// Columns:
//   name    the name the IR text writes
//   min max operand counts the verifier accepts (max -1: any number)
//   result  NONE: never has a result; ALWAYS; MAYBE: a call has one unless
//           the routine returns nothing
//   kind    ARITH: arithmetic on two values of the result's type; COMPARE:
//           compares two values, the result is bool; TERM: ends its block;
//           OTHER
//   swap    compares: the compare that holds with the operands exchanged
//           (a < b is b > a); other rows: NOP
//   negate  compares: the compare that holds exactly when this one does not,
//           for integer operands (for floats only == and != are each
//           other's negation: an unordered pair is neither < nor >=); other
//           rows: NOP
//   comm    commutative: the two operands may change places
//   pure    the result depends on the operands alone: no memory, no fresh
//           address, no position in the control flow, so two such
//           instructions with equal operands compute the same value
//   effect  does something besides computing its result (dead-code
//           elimination keeps it)
//   trap    may fault when it runs (a division by zero, a bad address, a
//           stack that cannot grow, whatever a called routine does)
//   rmem    reads memory
//   wmem    writes memory or moves the stack that addresses point into
#define KORVEX_IR_OPCODES(X)                                                                                     \
  /* opcode         name              min max result  kind     swap    negate  comm pure effect trap rmem wmem */ \
  X(NOP,            "nop",            0,  0,  NONE,   OTHER,   NOP,    NOP,    0,   0,   0,     0,   0,   0)    \
  /* the function's parameter at the constant index operand 0 */                                                 \
  X(ARG,            "arg",            1,  1,  ALWAYS, OTHER,   NOP,    NOP,    0,   1,   0,     0,   0,   0)    \
  X(CONST,          "const",          1,  1,  ALWAYS, OTHER,   NOP,    NOP,    0,   1,   0,     0,   0,   0)    \
  X(ADD,            "add",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    1,   1,   0,     0,   0,   0)    \
  X(SUB,            "sub",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    0,   1,   0,     0,   0,   0)    \
  X(MUL,            "mul",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    1,   1,   0,     0,   0,   0)    \
  X(DIV,            "div",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    0,   1,   0,     1,   0,   0)    \
  X(REM,            "rem",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    0,   1,   0,     1,   0,   0)    \
  X(AND,            "and",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    1,   1,   0,     0,   0,   0)    \
  X(OR,             "or",             2,  2,  ALWAYS, ARITH,   NOP,    NOP,    1,   1,   0,     0,   0,   0)    \
  X(XOR,            "xor",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    1,   1,   0,     0,   0,   0)    \
  X(SHL,            "shl",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    0,   1,   0,     0,   0,   0)    \
  X(SHR,            "shr",            2,  2,  ALWAYS, ARITH,   NOP,    NOP,    0,   1,   0,     0,   0,   0)    \
  /* address */                                                                                                  \
  X(LOAD,           "load",           1,  1,  ALWAYS, OTHER,   NOP,    NOP,    0,   0,   0,     1,   1,   0)    \
  /* address, value */                                                                                           \
  X(STORE,          "store",          2,  2,  NONE,   OTHER,   NOP,    NOP,    0,   0,   1,     1,   0,   1)    \
  /* a slot of the frame, of the result type's size */                                                           \
  X(ALLOCA,         "alloca",         0,  0,  ALWAYS, OTHER,   NOP,    NOP,    0,   0,   0,     0,   0,   0)    \
  /* byte count; the stack grows by it until a stack.free */                                                     \
  X(ALLOCA_DYNAMIC, "alloca.dynamic", 1,  1,  ALWAYS, OTHER,   NOP,    NOP,    0,   0,   1,     1,   0,   1)    \
  X(STACK_FREE,     "stack.free",     1,  1,  NONE,   OTHER,   NOP,    NOP,    0,   0,   1,     0,   0,   1)    \
  /* base address, byte offset */                                                                                \
  X(GEP,            "gep",            2,  2,  ALWAYS, OTHER,   NOP,    NOP,    0,   1,   0,     0,   0,   0)    \
  X(CAST,           "cast",           1,  1,  ALWAYS, OTHER,   NOP,    NOP,    0,   1,   0,     0,   0,   0)    \
  X(CMP_EQ,         "cmp_eq",         2,  2,  ALWAYS, COMPARE, CMP_EQ, CMP_NE, 1,   1,   0,     0,   0,   0)    \
  X(CMP_NE,         "cmp_ne",         2,  2,  ALWAYS, COMPARE, CMP_NE, CMP_EQ, 1,   1,   0,     0,   0,   0)    \
  X(CMP_LT,         "cmp_lt",         2,  2,  ALWAYS, COMPARE, CMP_GT, CMP_GE, 0,   1,   0,     0,   0,   0)    \
  X(CMP_LE,         "cmp_le",         2,  2,  ALWAYS, COMPARE, CMP_GE, CMP_GT, 0,   1,   0,     0,   0,   0)    \
  X(CMP_GT,         "cmp_gt",         2,  2,  ALWAYS, COMPARE, CMP_LT, CMP_LE, 0,   1,   0,     0,   0,   0)    \
  X(CMP_GE,         "cmp_ge",         2,  2,  ALWAYS, COMPARE, CMP_LE, CMP_LT, 0,   1,   0,     0,   0,   0)    \
  /* callee (a symbol, or a value holding its address), then the arguments */                                    \
  X(CALL,           "call",           1,  -1, MAYBE,  OTHER,   NOP,    NOP,    0,   0,   1,     1,   1,   1)    \
  /* target block */                                                                                             \
  X(BR,             "br",             1,  1,  NONE,   TERM,    NOP,    NOP,    0,   0,   1,     0,   0,   0)    \
  /* condition, block taken when it is not 0, block taken when it is */                                          \
  X(BRCOND,         "brcond",         3,  3,  NONE,   TERM,    NOP,    NOP,    0,   0,   1,     0,   0,   0)    \
  /* the returned value, or nothing */                                                                           \
  X(RET,            "ret",            0,  1,  NONE,   TERM,    NOP,    NOP,    0,   0,   1,     0,   0,   0)    \
  /* pairs of a value and the predecessor block it comes from */                                                 \
  X(PHI,            "phi",            0,  -1, ALWAYS, OTHER,   NOP,    NOP,    0,   0,   0,     0,   0,   0)    \
  /* the slot (an alloca) whose object comes to life here: its scope is entered */                              \
  X(LIFETIME_START, "lifetime.start", 1,  1,  NONE,   OTHER,   NOP,    NOP,    0,   0,   1,     0,   0,   0)    \
  /* the slot whose object ends here: its scope is left, and no access follows until it starts again */          \
  X(LIFETIME_END,   "lifetime.end",   1,  1,  NONE,   OTHER,   NOP,    NOP,    0,   0,   1,     0,   0,   0)

enum ir_opcode : u32 {
#define KORVEX_IR_OPCODE_ENUM(op, ...) IR_OP_##op,
  KORVEX_IR_OPCODES(KORVEX_IR_OPCODE_ENUM)
#undef KORVEX_IR_OPCODE_ENUM
};

#define KORVEX_IR_OPCODE_COUNT(op, ...) +1
inline constexpr u32 IR_OP_COUNT = 0 KORVEX_IR_OPCODES(KORVEX_IR_OPCODE_COUNT);
#undef KORVEX_IR_OPCODE_COUNT

// The `max` column: any number of operands.
inline constexpr i32 IR_OPERAND_COUNT_ANY = -1;

enum ir_op_kind : u8 {
  IR_KIND_OTHER = 0,
  IR_KIND_ARITH = 1,
  IR_KIND_COMPARE = 2,
  IR_KIND_TERM = 3,
};

enum ir_op_result : u8 {
  IR_RESULT_NONE = 0,
  IR_RESULT_ALWAYS = 1,
  IR_RESULT_MAYBE = 2,
};

// One row of the opcode table.
struct ir_op_info {
  const char* name;
  u32 min_operands;
  i32 max_operands;  // or IR_OPERAND_COUNT_ANY
  ir_op_result result;
  ir_op_kind kind;
  ir_opcode swapped;
  ir_opcode negated;
  bool is_commutative;
  bool is_pure;
  bool has_side_effects;
  bool may_trap;
  bool reads_memory;
  bool writes_memory;
};

inline constexpr ir_op_info kIrOps[IR_OP_COUNT] = {
#define KORVEX_IR_OPCODE_ROW(op, name, min, max, result, kind, swap, negate, comm, pure, effect, trap, rmem, wmem) \
  {name,      min,       max,         IR_RESULT_##result, IR_KIND_##kind, IR_OP_##swap, IR_OP_##negate,                 \
   comm != 0, pure != 0, effect != 0, trap != 0,          rmem != 0,      wmem != 0},
    KORVEX_IR_OPCODES(KORVEX_IR_OPCODE_ROW)
#undef KORVEX_IR_OPCODE_ROW
};

// Bits of ir_instruction::aux.
//
// IR_AUX_BITCAST on a cast: reinterpret the operand's bits as the result
// type instead of converting the value (an f64 travelling as its IEEE bit
// pattern in an i64, and back). Source and result must have the same width.
// The IR text prints such a cast as "bitcast".
inline constexpr u32 IR_AUX_BITCAST = 1u;
// IR_AUX_VOLATILE on a load or store: an access of a volatile object. Every
// one stays, in order, whatever the optimisation level: it is never removed,
// merged with another, moved or answered from a register. The IR text
// prints such accesses as "load.volatile" and "store.volatile".
inline constexpr u32 IR_AUX_VOLATILE = 2u;
// IR_AUX_NO_SIGNED_WRAP on an add, sub or mul of signed integers: the
// source language leaves an overflow of this operation undefined (C's
// signed arithmetic), so its result, extended by sign, equals the same
// operation on its operands extended by sign. A pass that gives the
// operation other operands or another meaning drops the mark. The IR text
// prints such operations as "add.nsw", "sub.nsw" and "mul.nsw".
inline constexpr u32 IR_AUX_NO_SIGNED_WRAP = 4u;

struct ir_instruction {
  ir_opcode opcode;
  text_span span;
  ir_type result_type;
  u32 result_id;    // 0 = no result
  vector operands;  // ir_operand; in the function's operand arena once appended to a block
  u32 aux;          // flag word; 0 from every constructor
};

struct ir_basic_block {
  string_view name;     // not copied
  vector instructions;  // ir_instruction by value, in the function's list arena
  vector predecessors;  // ir_basic_block*, in the function's body arena
  vector successors;    // ir_basic_block*, in the function's body arena
  u32 index;            // position in the function's block list
  // 1 = made to carry one edge of the block standing right before it (a
  // split critical edge); the code written after that block follows it.
  u8 splits_edge;
  // The function's operand arena, which holds the operand lists of the
  // block's instructions; null: the block and all its lists are on the heap.
  korvex::arena* storage;
};

struct ir_param {
  string_view name;  // not copied
  ir_type type;
  u32 index;
};

struct ir_function {
  string_view name;  // not copied; the symbol name
  ir_type return_type;
  vector params;  // ir_param, module arena
  vector blocks;  // ir_basic_block*, module arena; [0] is the entry
  u32 is_internal;
  // A check of the stack at entry: when the function's frame, with
  // `stack_reserve` bytes below it, would reach below the lowest address of
  // the running thread's stack, the function does not run its body but
  // jumps to `stack_overflow`, a routine that returns in its place (giving
  // 0). Empty: no check.
  string_view stack_overflow;
  u32 stack_reserve;
  // The body's blocks and their edge lists; taken when the first block is
  // made and given back by ir_function_release_body, so the next function
  // reuses it. Null while the function has no body.
  korvex::arena* body_arena;
  // The blocks' instruction lists, apart from the other records: the list
  // being filled lies at the top and grows where it lies, so a block holds
  // no more room than it fills. Taken and given back with the body arena,
  // as is the next.
  korvex::arena* list_arena;
  // The instructions' operand lists, apart from the blocks, so that the
  // lists of removed instructions can be let go (ir_function_compact_lists).
  korvex::arena* operand_arena;
  // Set by the pass manager while every block's edge lists match the
  // branches, as the passes run so far left them; a pass may then skip
  // rebuilding them on entry. Zero outside a pass-manager run.
  u8 edges_current;
};

struct ir_global_relocation {
  u32 offset;          // byte offset of an 8-byte slot in the image
  string_view symbol;  // arena copy
  i64 addend;          // also written into the image bytes
  u16 kind;            // 1 (or 0) = 64-bit absolute address
};

struct ir_global {
  string_view name;  // not copied
  ir_type value_type;
  vector initializer;  // u8, module arena, little-endian image of the leading bytes
  u64 zero_fill;       // zero bytes after `initializer`, kept as a count (a large zeroed array costs no memory)
  vector relocations;  // ir_global_relocation, module arena
  u8 is_constant;
  u8 is_string_literal;
  u8 is_external;
  string_view string_bytes;  // used when is_string_literal
  // Bytes placed just before a string literal (the literal's address is
  // the first byte after them); the prefix starts on a 32-byte boundary.
  string_view string_prefix;
  u32 is_internal;
  // The alignment the object needs beyond the one its size gives (the
  // largest power of two that divides the size, up to 16); 0 for none.
  u32 align;
  void* frontend_data;
};

struct ir_function_index;

struct ir_module {
  korvex::arena* arena;  // first field: front ends allocate from it
  vector functions;      // ir_function*, module arena
  vector globals;        // ir_global*, module arena
  string_view name;
  // Name lookup table for `ir_module_find_function`, built on demand in the
  // module arena and extended as functions are added; null until first use.
  ir_function_index* function_index;
  // When set, front ends call it through ir_module_function_done as soon as
  // a function's body is complete, so the driver can compile and release
  // each function while the rest of the file is still being read.
  comp_status (*function_done)(comp_status* status, void* context, ir_function* function);
  void* function_done_context;
};

// ---- types ----------------------------------------------------------------

ir_type ir_type_make(ir_type_kind kind, u32 bits, u8 is_signed);
ir_type ir_type_void();
ir_type ir_type_bool();
ir_type ir_type_i8();
ir_type ir_type_i16();
ir_type ir_type_i32();
ir_type ir_type_i64();
ir_type ir_type_u64();
ir_type ir_type_f32();
ir_type ir_type_f64();
ir_type ir_type_ptr();
bool ir_type_equal(const ir_type* a, const ir_type* b);
bool ir_type_is_void(const ir_type* type);
bool ir_type_is_integer_like(const ir_type* type);
bool ir_type_is_float(const ir_type* type);
bool ir_type_is_numeric(const ir_type* type);
// Bytes a value of the type takes in memory or in a register: 0 for void; a
// pointer-kind aggregate is reached through its 8-byte address.
u32 ir_type_size(const ir_type* type);

// ---- values ---------------------------------------------------------------

ir_value ir_value_make_temp(ir_value* out, u32 id, const ir_type* type);
ir_value ir_value_make_param(ir_value* out, u32 index, const ir_type* type);
ir_value ir_value_make_const_int(ir_value* out, const ir_type* type, i64 value);
ir_value ir_value_make_const_float(ir_value* out, const ir_type* type, double value);
ir_value ir_value_make_global(ir_value* out, const string_view* name, const ir_type* type);
ir_value ir_value_make_block(ir_value* out, const ir_basic_block* block);

i64 ir_value_const_int(const ir_value* value);
double ir_value_const_float(const ir_value* value);
string_view ir_value_global_name(const ir_value* value);
// Same kind, type, id and payload (global names compared by bytes).
bool ir_value_equal(const ir_value* a, const ir_value* b);
// ptr or i64 type, a global, or a temp defined by alloca, alloca.dynamic or
// gep in `function` (the function may be null: then only type and kind count).
bool ir_value_is_pointer_like(const ir_function* function, const ir_value* value);

// ---- opcodes --------------------------------------------------------------

// The row of an opcode; any number outside the table stops the compile as
// an internal error.
const ir_op_info& ir_op(u32 opcode);
// "nop" .. "phi"; "?" for any other code.
const char* ir_opcode_name(u32 opcode);
inline bool ir_opcode_is_kind(u32 opcode, ir_op_kind kind) {
  return opcode < IR_OP_COUNT && kIrOps[opcode].kind == kind;
}
inline bool ir_opcode_is_terminator(u32 opcode) { return ir_opcode_is_kind(opcode, IR_KIND_TERM); }
// lifetime.start and lifetime.end bound where the object of a stack slot
// lives: a front end puts them where the object's scope is entered (its
// declaration, and every label a jump may enter the scope by) and left.
// Code generation lets objects whose lifetimes do not overlap share frame
// space. They read and write no memory (outside its lifetime an object's
// contents are indeterminate, so a value carried across them is as good as
// any), stay where they stand, and name their slot: a pass that removes the
// slot removes its markers.
inline bool ir_opcode_is_lifetime_marker(u32 opcode) {
  return opcode == IR_OP_LIFETIME_START || opcode == IR_OP_LIFETIME_END;
}
inline bool ir_opcode_is_binary(u32 opcode) { return ir_opcode_is_kind(opcode, IR_KIND_ARITH); }
inline bool ir_opcode_is_compare(u32 opcode) { return ir_opcode_is_kind(opcode, IR_KIND_COMPARE); }
// A compare's swapped and negated forms (see the table's columns); any other
// opcode stops the compile as an internal error.
ir_opcode ir_compare_swapped(u32 opcode);
ir_opcode ir_compare_negated(u32 opcode);
// Whether a compare holds between two values whose order is `order`:
// negative when the left one is less, 0 when they are equal, positive when
// it is greater. Any other opcode stops the compile as an internal error.
bool ir_compare_holds(u32 opcode, int order);
// Whether a compare holds between two integers, taken as unsigned when
// `is_unsigned`, else as signed.
bool ir_compare_integers(u32 opcode, i64 a, i64 b, bool is_unsigned);
bool ir_instruction_is_bitcast(const ir_instruction* instruction);
// A load or store carrying IR_AUX_VOLATILE.
inline bool ir_instruction_is_volatile(const ir_instruction* instruction) {
  return instruction && (instruction->aux & IR_AUX_VOLATILE) != 0 &&
         (instruction->opcode == IR_OP_LOAD || instruction->opcode == IR_OP_STORE);
}

// An add, sub or mul of signed integers carrying IR_AUX_NO_SIGNED_WRAP.
inline bool ir_instruction_has_no_signed_wrap(const ir_instruction* instruction) {
  return instruction && (instruction->aux & IR_AUX_NO_SIGNED_WRAP) != 0 && instruction->result_type.is_signed &&
         (instruction->opcode == IR_OP_ADD || instruction->opcode == IR_OP_SUB || instruction->opcode == IR_OP_MUL);
}

// ---- construction ---------------------------------------------------------

void* ir_alloc_zero(u64 size);

comp_status ir_module_init(comp_status* status, ir_module* module, arena* a, const string_view* name);
ir_function* ir_module_create_function(ir_module* module, const string_view* name, const ir_type* return_type);
ir_global* ir_module_create_global(ir_module* module, const string_view* name, const ir_type* value_type);
// The block's instruction list takes its room as instructions are appended.
ir_basic_block* ir_function_create_block(ir_function* function, const string_view* name);
// The same with room for `instructions` and for `edges` predecessors and as
// many successors before the lists grow: a block made to hold one branch
// (a split edge) takes no more than that.
ir_basic_block* ir_function_create_block_sized(ir_function* function, const string_view* name, u64 instructions,
                                               u64 edges);
comp_status ir_function_add_parameter(comp_status* status, ir_function* function, const string_view* name,
                                      const ir_type* type);

// A block made before its code, as the target of a jump written above it,
// stands in the function where its code began: `at` is the number of
// blocks the function had then. The order of the blocks is the linear
// order later stages number their positions in, so a block left where it
// was made stretches the lifetime of every value that passes through it.
struct ir_block_placement {
  ir_basic_block* block;
  u64 at;
};
// Moves each block of `moves` to stand just before the blocks made from
// `at` on (after those made before), keeping the order of all others, and
// numbers the blocks anew; the entry block stays first.
comp_status ir_function_place_blocks(comp_status* status, ir_function* function, const ir_block_placement* moves,
                                     u64 count);

// `opcode` is an ir_opcode (front ends pass it as a number); any other
// number stops the compile as an internal error.
void ir_instruction_make(ir_instruction* out, u32 opcode, const ir_type* result_type, const text_span* span);
comp_status ir_instruction_add_operand(comp_status* status, ir_instruction* instruction, const ir_operand* operand);
comp_status ir_instruction_add_value_operand(comp_status* status, ir_instruction* instruction,
                                             const ir_value* value);
comp_status ir_instruction_add_block_operand(comp_status* status, ir_instruction* instruction,
                                             ir_basic_block* block);
comp_status ir_instruction_add_symbol_operand(comp_status* status, ir_instruction* instruction,
                                              const string_view* name);
// Releases the instruction's own operand list (not symbol texts).
void ir_instruction_dispose(ir_instruction* instruction);
// Appends a deep copy (new operand list); the caller keeps its own list.
comp_status ir_block_append(comp_status* status, ir_basic_block* block, const ir_instruction* instruction);
// Appends an instruction with the fields of `header` (its operand list is
// ignored) and a list holding exactly the `count` given operands, so callers
// that build operands on the stack allocate once.
comp_status ir_block_append_operands(comp_status* status, ir_basic_block* block, const ir_instruction* header,
                                     const ir_operand* operands, u64 count);
// Room for `more` instructions after the block's last, without appending
// them: a list at the top of the function's list arena grows where it lies,
// any other moves to the top with room for as many again as it holds. False
// when memory runs out or the list is not one of instructions.
bool ir_block_reserve_more(ir_basic_block* block, u64 more);
// Room for one more instruction at the end of the block: a zeroed record
// whose operand list already holds `count` entries (in the block's body
// arena, like those ir_block_append_operands makes), for the caller to fill.
// Null when memory runs out; nothing is appended then.
ir_instruction* ir_block_append_room_slow(comp_status* status, ir_basic_block* block, u64 count);
// The builders append every instruction through here: the common case, a
// block with an operand arena and room left in its list, is carved inline.
inline ir_instruction* ir_block_append_room(comp_status* status, ir_basic_block* block, u64 count) {
  if (block && block->storage) {
    vector& list = block->instructions;
    const u64 capacity = count ? count : 1;
    if (list.count < list.capacity && list.elem_size == sizeof(ir_instruction)) {
      if (void* data = arena_alloc(block->storage, capacity * sizeof(ir_operand), alignof(ir_operand))) {
        ir_instruction* slot = static_cast<ir_instruction*>(list.data) + list.count++;
        *slot = ir_instruction{};
        slot->operands = vector{data, sizeof(ir_operand), count, capacity, block->storage};
        return slot;
      }
    }
  }
  return ir_block_append_room_slow(status, block, count);
}

// ---- queries --------------------------------------------------------------

ir_function* ir_module_find_function(const ir_module* module, const string_view* name);
ir_global* ir_module_find_global(const ir_module* module, const string_view* name);
ir_basic_block* ir_function_find_block_by_name(const ir_function* function, const string_view* name);
ir_param* ir_function_get_parameter(ir_function* function, u32 index);
ir_instruction* ir_basic_block_get_terminator(ir_basic_block* block);
// True when the function calls a routine that returns twice (setjmp, or the
// BASIC run time's bestof_try_enter): its locals must stay in memory, since
// control comes back to the call with the values they had when it left.
bool ir_function_calls_returns_twice(const ir_function* function);

// Typed accessors (null when out of range).
u64 ir_module_function_count(const ir_module* module);
ir_function* ir_module_function_at(const ir_module* module, u64 index);
u64 ir_module_global_count(const ir_module* module);
ir_global* ir_module_global_at(const ir_module* module, u64 index);
// The global's size in bytes: its initializer's bytes and the zeros after them.
inline u64 ir_global_size(const ir_global* global) { return global->initializer.count + global->zero_fill; }
// The accessors every pass runs for each block, instruction and operand are
// inline.
inline u64 ir_function_block_count(const ir_function* function) { return function ? function->blocks.count : 0; }
inline ir_basic_block* ir_function_block_at(const ir_function* function, u64 index) {
  if (!function) return nullptr;
  auto* p = vector_get<ir_basic_block*>(&function->blocks, index);
  return p ? *p : nullptr;
}
u64 ir_function_param_count(const ir_function* function);
inline u64 ir_block_instruction_count(const ir_basic_block* block) { return block ? block->instructions.count : 0; }
inline ir_instruction* ir_block_instruction_at(ir_basic_block* block, u64 index) {
  return block ? vector_get<ir_instruction>(&block->instructions, index) : nullptr;
}
u64 ir_block_predecessor_count(const ir_basic_block* block);
ir_basic_block* ir_block_predecessor_at(const ir_basic_block* block, u64 index);
u64 ir_block_successor_count(const ir_basic_block* block);
ir_basic_block* ir_block_successor_at(const ir_basic_block* block, u64 index);
inline u64 ir_instruction_operand_count(const ir_instruction* instruction) {
  return instruction ? instruction->operands.count : 0;
}
inline ir_operand* ir_instruction_operand_at(ir_instruction* instruction, u64 index) {
  return instruction ? vector_get<ir_operand>(&instruction->operands, index) : nullptr;
}
inline const ir_operand* ir_instruction_operand_at(const ir_instruction* instruction, u64 index) {
  return instruction ? vector_get<ir_operand>(&instruction->operands, index) : nullptr;
}

// The walk every pass makes over a function: each instruction of each block,
// in block order, as visit(block, instruction). A visit that returns bool
// stops the walk by returning false; the walk returns false when stopped.
template <typename Block, typename Instruction, typename Function, typename Visit>
bool ir_walk_instructions_of(Function* function, Visit&& visit) {
  if (!function) return true;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    Block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    // The list is read again at every step: a visit may append to it.
    for (u64 i = 0; i < block->instructions.count; ++i) {
      Instruction* instruction = static_cast<Instruction*>(block->instructions.data) + i;
      if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Block*, Instruction*>, bool>) {
        if (!visit(block, instruction)) return false;
      } else {
        visit(block, instruction);
      }
    }
  }
  return true;
}
template <typename Visit>
bool ir_walk_instructions(ir_function* function, Visit&& visit) {
  return ir_walk_instructions_of<ir_basic_block, ir_instruction>(function, visit);
}
template <typename Visit>
bool ir_walk_instructions(const ir_function* function, Visit&& visit) {
  return ir_walk_instructions_of<const ir_basic_block, const ir_instruction>(function, visit);
}

// The largest result id in the function (0 when there is none).
u32 ir_function_max_result_id(const ir_function* function);

// ---- mutation and disposal ------------------------------------------------

// Frees a block that is no longer in any function, with its instructions.
void ir_block_dispose(ir_basic_block* block);

void ir_basic_block_remove_instruction_at(ir_basic_block* block, u64 index);
// Hands a finished function to the module's function_done hook; ok when
// there is none.
comp_status ir_module_function_done(comp_status* status, ir_module* module, ir_function* function);
// Moves the blocks' instruction lists and their instructions' operand
// lists, each exactly as long as it is, into fresh arenas when a quarter
// or more of the function's is unused (the rooms that lists left when they
// moved or shrank, the operands of removed instructions), and frees the old
// ones.
// The passes call it when they are done, before selection, while no
// instruction is referred to by address.
void ir_function_compact_lists(ir_function* function);
// Frees the function's blocks and their instructions once its code has been
// emitted; the function stays in the module as a declaration.
void ir_function_release_body(ir_function* function);
void ir_module_dispose(ir_module* module);

}  // namespace korvex
