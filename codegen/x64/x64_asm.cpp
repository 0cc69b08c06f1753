/*
 * Prints machine IR as an assembly listing in Intel operand order, destination first. Control runs
 * from module to function to block to instruction to operand, and each function's jump tables
 * follow its code. Pseudo-instructions, narrow loads and stores and integer-to-float conversions
 * are written as the machine instructions the emitter makes for them, so a change of encoding
 * there needs a matching change here. The printers hold no state between calls, and write errors
 * are looked at once, when x64_asm_print_module commits the file.
 */
#include "codegen/x64/x64_asm.h"

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/x64/emitter.h"
#include "support/file_system.h"

namespace korvex {

// The names stand in the order of the processor's four-bit condition codes, so code 4 gives "e"
// and a jump prints as "je".
const char* x64_condition_name(u32 code) {
  static const char* const names[16] = {"o", "no", "b",  "ae", "e", "ne", "be", "a",
                                        "s", "ns", "p", "np", "l", "ge", "le", "g"};
  return code < 16 ? names[code] : "?";
}

// Integer opcodes only: a float's mnemonic depends on its operands, and jcc
// and setcc carry their condition in the name.
const char* x64_opcode_mnemonic(u32 opcode) {
  const machine_op_info& op = machine_op(opcode);
  return op.asm_name && !op.is_float ? op.asm_name : "???";
}

bool x64_asm_operand_is_f32(const machine_operand* operand) { return operand && operand->width == 32; }

static bool x64_asm_operand_is_xmm(const machine_operand* operand) {
  return operand && operand->kind == MACHINE_OPERAND_REG && operand->is_xmm;
}

// fcvt: the direction names the conversion.
static const char* x64_asm_convert_mnemonic(const machine_operand* a, const machine_operand* b, bool single) {
  if (x64_asm_operand_is_xmm(a) && !x64_asm_operand_is_xmm(b)) return single ? "cvtsi2ss" : "cvtsi2sd";
  if (x64_asm_operand_is_xmm(b) && !x64_asm_operand_is_xmm(a)) return single ? "cvttss2si" : "cvttsd2si";
  // Between two xmm registers the source's width names the direction.
  return x64_asm_operand_is_f32(b) ? "cvtss2sd" : "cvtsd2ss";
}

const char* x64_asm_float_mnemonic(const machine_instruction* instr) {
  if (!instr) return "???";
  const machine_operand* a = machine_instruction_operand(instr, 0);
  const machine_operand* b = machine_instruction_operand(instr, 1);
  // One 32-bit operand is enough to choose the single-precision form.
  bool single = x64_asm_operand_is_f32(a) || x64_asm_operand_is_f32(b);
  // Conversions and whole-register moves are settled before the table lookup, because the table's
  // two names tell only single from double precision.
  if (instr->opcode == MACHINE_OP_FCVT) return x64_asm_convert_mnemonic(a, b, single);
  // The whole register: the saves and restores of callee-saved XMM registers.
  if (instr->opcode == MACHINE_OP_FMOV && ((a && a->width == 128) || (b && b->width == 128))) return "movups";
  const machine_op_info& op = machine_op(instr->opcode);
  if (!op.is_float || !op.asm_name) return "???";
  return single ? op.asm_single : op.asm_name;
}

// Gives the slot's own offset from rbp, without the operand's displacement. When the slot is not
// found the result is false and the output is left untouched.
bool x64_asm_stack_slot_offset(const machine_function* function, u32 slot_id, i32* out) {
  if (!function || !out) return false;
  const machine_stack_slot* slot = machine_function_find_stack_slot(function, slot_id);
  if (!slot) return false;
  *out = slot->offset;
  return true;
}

void x64_asm_print_rbp_disp(FILE* out, i32 displacement) {
  if (displacement == 0)
    std::fputs("[rbp]", out);
  else
    std::fprintf(out, "[rbp%+d]", displacement);
}

// "+index*scale" of a memory operand with an index.
static void x64_asm_print_index(FILE* out, const machine_operand* operand) {
  if (!machine_operand_has_index(operand)) return;
  if (operand->index_is_vreg)
    std::fprintf(out, "+%%v%u", operand->index);
  else
    std::fprintf(out, "+%s", x64_register_name(operand->index));
  // An index taken once is written as a plain sum.
  if (operand->scale != 1) std::fprintf(out, "*%u", operand->scale);
}

void x64_asm_print_operand(FILE* out, const machine_function* function, const machine_operand* operand) {
  if (!out) return;
  if (!operand) {
    std::fputs("_", out);
    return;
  }
  switch (operand->kind) {
    case MACHINE_OPERAND_IMM: std::fprintf(out, "%lld", static_cast<long long>(operand->value)); break;
    case MACHINE_OPERAND_REG: std::fputs(x64_register_name(static_cast<u32>(operand->value)), out); break;
    case MACHINE_OPERAND_VREG: std::fprintf(out, "%%v%u", static_cast<u32>(operand->value)); break;
    case MACHINE_OPERAND_LABEL:
    case MACHINE_OPERAND_SYMBOL:
      // Names are views with a length and need not end in a null byte, so the precision bounds the
      // read.
      std::fprintf(out, "%.*s", static_cast<int>(operand->name.length), operand->name.data ? operand->name.data : "");
      break;
    case MACHINE_OPERAND_STACK_SLOT: {
      i32 offset = 0;
      bool known = x64_asm_stack_slot_offset(function, static_cast<u32>(operand->value), &offset);
      // A slot at -32 with displacement 8 prints as [rbp-24]; with index rcx and scale 4 it prints
      // as [rbp+rcx*4-24]. The two offsets are summed first so that one number appears.
      if (known && !machine_operand_has_index(operand)) {
        x64_asm_print_rbp_disp(out, offset + operand->displacement);
      } else if (known) {
        std::fputs("[rbp", out);
        x64_asm_print_index(out, operand);
        if (offset + operand->displacement != 0) std::fprintf(out, "%+d", offset + operand->displacement);
        std::fputs("]", out);
      } else {
        // A slot with no known offset is shown by its id, for example [stackslot#3+8], so the
        // listing also works where the function has no record of it.
        std::fprintf(out, "[stackslot#%d", static_cast<int>(operand->value));
        x64_asm_print_index(out, operand);
        if (operand->displacement != 0) std::fprintf(out, "%+d", operand->displacement);
        std::fputs("]", out);
      }
      break;
    }
    case MACHINE_OPERAND_MEM_INDIRECT:
      std::fputs("[", out);
      if (operand->base_is_vreg)
        std::fprintf(out, "%%v%u", operand->base);
      else
        std::fputs(x64_register_name(operand->base), out);
      x64_asm_print_index(out, operand);
      if (operand->displacement != 0) std::fprintf(out, "%+d", operand->displacement);
      std::fputs("]", out);
      break;
    default: std::fputs("_", out); break;
  }
}

// Ends the line itself, also when there are no operands, so callers write only the mnemonic before
// it.
static void x64_asm_print_operands(FILE* out, const machine_function* function, const machine_instruction* instr) {
  for (u64 i = 0; i < instr->operand_count; ++i) {
    std::fputs(i == 0 ? " " : ", ", out);
    x64_asm_print_operand(out, function, machine_instruction_operand(instr, i));
  }
  std::fputs("\n", out);
}

void x64_asm_print_jcc(FILE* out, const machine_function* function, const machine_instruction* instr) {
  if (!out || !instr) return;
  // The mask keeps the low four bits, which always select one of the sixteen names.
  std::fprintf(out, "    j%s", x64_condition_name(instr->cond & 15));
  x64_asm_print_operands(out, function, instr);
}

// Serves cmov as well as setcc, since both append a condition name to a fixed stem.
void x64_asm_print_setcc(FILE* out, const machine_function* function, const machine_instruction* instr) {
  if (!out || !instr) return;
  std::fprintf(out, "    %s%s", instr->opcode == MACHINE_OP_CMOV ? "cmov" : "set", x64_condition_name(instr->cond & 15));
  x64_asm_print_operands(out, function, instr);
}

// A general-purpose register operand named at `width` bits (8, 16, 32 or
// 64); any other operand as it prints.
static void x64_asm_print_sized(FILE* out, const machine_function* function, const machine_operand* operand, u32 width) {
  static const char* const names32[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi",
                                        "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
  static const char* const names16[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di",
                                        "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"};
  static const char* const names8[] = {"al", "cl", "dl", "bl", "spl", "bpl", "sil", "dil",
                                       "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b"};
  bool gpr = operand && operand->kind == MACHINE_OPERAND_REG && !operand->is_xmm && operand->value >= X64_REG_RAX &&
             operand->value <= X64_REG_R15;
  // Immediates, memory, virtual registers and XMM registers have no narrower name here and go to
  // the general printer, as does the full 64-bit width.
  if (!gpr || width == 64) {
    x64_asm_print_operand(out, function, operand);
    return;
  }
  // The three tables start at rax, so the id is shifted by that of rax: r8 has index 8 and prints
  // as r8d, r8w or r8b.
  u64 at = static_cast<u64>(operand->value - X64_REG_RAX);
  std::fputs(width == 32 ? names32[at] : width == 16 ? names16[at] : names8[at], out);
}

// A memory operand with the size of the access in front when it is narrower
// than a quadword.
static void x64_asm_print_memory_sized(FILE* out, const machine_function* function, const machine_operand* operand,
                                       u32 width) {
  // Only memory needs the size word; a register already shows its width by its name.
  if (width != 64 && machine_operand_is_memory_like(operand))
    std::fputs(width == 32 ? "dword " : width == 16 ? "word " : "byte ", out);
  x64_asm_print_sized(out, function, operand, width);
}

// A load or store narrower than a quadword, as the emitter encodes it: a
// load zero- or sign-extends (movzx, movsx, movsxd, or a 32-bit mov), a
// store writes the low part of its source. False for the 64-bit forms.
static bool x64_asm_print_narrow_transfer(FILE* out, const machine_function* function, const machine_instruction* instr) {
  const machine_operand* d = machine_instruction_operand(instr, 0);
  const machine_operand* s = machine_instruction_operand(instr, 1);
  if (!d || !s) return false;
  if (instr->opcode == MACHINE_OP_STORE) {
    // For a store, operand 0 is the memory and its width sets the access. A byte store from rcx
    // prints as "mov byte [rbp-8], cl".
    u32 width = emitter_access_width(d->width);
    if (width == 64) return false;
    std::fputs("    mov ", out);
    x64_asm_print_memory_sized(out, function, d, width);
    std::fputs(", ", out);
    x64_asm_print_sized(out, function, s, width);
    std::fputs("\n", out);
    return true;
  }
  // For a load, the width comes from the source, operand 1.
  u32 width = emitter_access_width(s->width);
  if (width == 64) return false;
  bool sign = (instr->cond & EMITTER_LOAD_SIGN_EXTEND) != 0;
  // Widening 32 bits without sign needs no special instruction, because writing a 32-bit register
  // clears the upper half of the 64-bit one. That is also why the destination takes its 32-bit
  // name in this case alone: "mov eax, dword [rbp-8]" against "movzx rax, word [rbp-8]".
  const char* mnemonic = width == 32 ? (sign ? "movsxd" : "mov") : sign ? "movsx" : "movzx";
  std::fprintf(out, "    %s ", mnemonic);
  x64_asm_print_sized(out, function, d, width == 32 && !sign ? 32 : 64);
  std::fputs(", ", out);
  x64_asm_print_memory_sized(out, function, s, width);
  std::fputs("\n", out);
  return true;
}

// References and the table's own label both get the name through here, so they agree.
static void x64_asm_print_table_name(FILE* out, const machine_function* function, const machine_instruction* instr) {
  std::fputs(machine_jump_table_symbol(function, instr).c_str(), out);
}

// jtab as the instructions the emitter writes for it.
static void x64_asm_print_jtab(FILE* out, const machine_function* function, const machine_instruction* instr) {
  const machine_operand* index = machine_instruction_operand(instr, 0);
  // The dispatch needs one register for the table address and one for the entry. The address must
  // not overwrite the index before the entry is read, so an index in r11 moves the address to r10.
  // An index in r10 needs no swap, since r10 is written by the same movsxd that reads it.
  bool index_r11 = index && index->kind == MACHINE_OPERAND_REG && index->value == X64_REG_R11;
  const char* base = index_r11 ? "r10" : "r11";
  const char* target = index_r11 ? "r11" : "r10";
  u64 entries = 0;
  // Without a table to refer to, the pseudo-instruction is printed under its own name with its raw
  // operands.
  if (!machine_jump_table_entries(function, instr, &entries)) {
    std::fputs(instr->opcode == MACHINE_OP_JTAB ? "    jtab" : "    jtab_addr", out);
    x64_asm_print_operands(out, function, instr);
    return;
  }
  // Here operand 0 is the register that receives the table address, not an index.
  if (instr->opcode == MACHINE_OP_JTAB_ADDR) {
    std::fputs("    lea ", out);
    x64_asm_print_operand(out, function, index);
    std::fputs(", [rip+", out);
    x64_asm_print_table_name(out, function, instr);
    std::fputs("]\n", out);
    return;
  }
  // The masked bits are the id of the register holding the table address, and zero means that none
  // does. With an address held, the lea is left out.
  if (u32 held = instr->cond & MACHINE_JTAB_BASE) {
    // The address formed once in a register; the entry in r10 (as the
    // emitter picks it).
    u32 x = index && index->kind == MACHINE_OPERAND_REG ? static_cast<u32>(index->value) : 0;
    u32 t = machine_jtab_entry_register(x, held);
    std::fprintf(out, "    movsxd %s, dword [%s+", x64_register_name(t), x64_register_name(held));
    x64_asm_print_operand(out, function, index);
    std::fprintf(out, "*4]\n    add %s, %s\n    jmp %s\n", x64_register_name(t), x64_register_name(held),
                 x64_register_name(t));
    return;
  }
  // Entries are 32-bit signed offsets from the table, so the entry is sign-extended and the table
  // address added before the jump. With the index in rcx: lea r11, then movsxd r10, dword
  // [r11+rcx*4], add r10, r11 and jmp r10.
  std::fprintf(out, "    lea %s, [rip+", base);
  x64_asm_print_table_name(out, function, instr);
  std::fprintf(out, "]\n    movsxd %s, dword [%s+", target, base);
  x64_asm_print_operand(out, function, index);
  std::fprintf(out, "*4]\n    add %s, %s\n    jmp %s\n", target, base, target);
}

// stack_check as the instructions the emitter writes for it.
static void x64_asm_print_stack_check(FILE* out, const machine_instruction* instr) {
  const machine_operand* routine = machine_instruction_operand(instr, 1);
  string_view name = routine ? routine->name : string_view{};
  std::fprintf(out, "    mov r11, gs:[0x%x]\n    add r11, %lld\n    cmp rsp, r11\n    jb %.*s\n",
               static_cast<unsigned>(X64_THREAD_STACK_BOTTOM), static_cast<long long>(instr->operands[0].value),
               static_cast<int>(name.length), name.data ? name.data : "");
}

// The tables after the function's code, each once, in the read-only data
// section: each entry a target's offset from its table.
static void x64_asm_print_jump_tables(FILE* out, const machine_function* function) {
  std::vector<i64> printed;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    for (u64 i = 0; block && i < block->instructions.count; ++i) {
      const auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      u64 count = 0;
      const string_view* entries = machine_jump_table_entries(function, instr, &count);
      // Several instructions may name the same table by the value of operand 1, such as a jtab and
      // the jtab_addr that forms its address. Only the first prints it, as a second label of the
      // same name would clash.
      if (!entries || std::find(printed.begin(), printed.end(), instr->operands[1].value) != printed.end()) continue;
      // The section line waits for the first table, so a function without tables leaves the
      // listing in .text.
      if (printed.empty()) std::fputs("section .rdata\n", out);
      printed.push_back(instr->operands[1].value);
      x64_asm_print_table_name(out, function, instr);
      std::fputs(":\n", out);
      for (u64 k = 0; k < count; ++k) {
        // Written as target minus table, which the "add" in the dispatch sequence undoes.
        std::fprintf(out, "    dd %.*s-", static_cast<int>(entries[k].length), entries[k].data ? entries[k].data : "");
        x64_asm_print_table_name(out, function, instr);
        std::fputs("\n", out);
      }
    }
  }
  // Returns to the code section, since the next function's code follows directly.
  if (!printed.empty()) std::fputs("section .text\n", out);
}

// An arithmetic instruction, shift, compare, test or lea done on the low 32
// bits.
static bool x64_asm_is_32_bit_operation(const machine_instruction* instr) {
  switch (instr->opcode) {
    case MACHINE_OP_ADD:
    case MACHINE_OP_SUB:
    case MACHINE_OP_IMUL:
    case MACHINE_OP_AND:
    case MACHINE_OP_OR:
    case MACHINE_OP_XOR:
    case MACHINE_OP_SHL:
    case MACHINE_OP_SHR:
    case MACHINE_OP_SAR:
    case MACHINE_OP_LEA:
    case MACHINE_OP_CMP:
    case MACHINE_OP_TEST: return (instr->cond & MACHINE_COND_32BIT) != 0;
    default: return false;
  }
}

// Opcodes with a form of their own are handled in the switch and return. What breaks out of it,
// such as a 64-bit load or a ret with operands, goes on to the general form of mnemonic and
// operands.
void x64_asm_print_instruction(FILE* out, const machine_function* function, const machine_instruction* instr) {
  if (!out || !instr) return;
  switch (instr->opcode) {
    case MACHINE_OP_JTAB:
    case MACHINE_OP_JTAB_ADDR: x64_asm_print_jtab(out, function, instr); return;
    case MACHINE_OP_LOAD:
    case MACHINE_OP_STORE:
      if (x64_asm_print_narrow_transfer(out, function, instr)) return;
      break;
    case MACHINE_OP_JCC: x64_asm_print_jcc(out, function, instr); return;
    case MACHINE_OP_SETCC:
    case MACHINE_OP_CMOV: x64_asm_print_setcc(out, function, instr); return;
    case MACHINE_OP_CQO: std::fputs("    cqo\n", out); return;
    case MACHINE_OP_STACK_CHECK: x64_asm_print_stack_check(out, instr); return;
    case MACHINE_OP_NOP: std::fputs("    nop\n", out); return;
    case MACHINE_OP_RET:
      if (instr->operand_count == 0) {
        std::fputs("    ret\n", out);
        return;
      }
      break;
    default: break;
  }
  // Comes before the 32-bit check, which also accepts test and would name the register by its
  // 32-bit form.
  if (machine_test_is_byte_form(instr)) {
    std::fputs("    test ", out);
    x64_asm_print_sized(out, function, &instr->operands[0], 8);
    std::fprintf(out, ", %lld\n", static_cast<long long>(instr->operands[1].value));
    return;
  }
  bool is_float = machine_op(instr->opcode).is_float;
  // Applies to an integer source only, in a register or in memory. The conversion itself is still
  // printed by the general path below.
  if (instr->opcode == MACHINE_OP_FCVT && x64_asm_operand_is_xmm(machine_instruction_operand(instr, 0)) &&
      !x64_asm_operand_is_xmm(machine_instruction_operand(instr, 1))) {
    // The emitter clears the register first (see encode_convert).
    std::fputs("    xorps ", out);
    x64_asm_print_operand(out, function, machine_instruction_operand(instr, 0));
    std::fputs(", ", out);
    x64_asm_print_operand(out, function, machine_instruction_operand(instr, 0));
    std::fputs("\n", out);
  }
  std::fprintf(out, "    %s", is_float ? x64_asm_float_mnemonic(instr) : x64_opcode_mnemonic(instr->opcode));
  if (x64_asm_is_32_bit_operation(instr)) {
    // Registers by their 32-bit names, memory with its size (a lea's
    // address has none).
    for (u64 i = 0; i < instr->operand_count; ++i) {
      std::fputs(i == 0 ? " " : ", ", out);
      const machine_operand* operand = machine_instruction_operand(instr, i);
      // Operand 1 of a lea is only computed, never accessed, so a size word would be misleading.
      if (instr->opcode == MACHINE_OP_LEA && i == 1)
        x64_asm_print_operand(out, function, operand);
      else
        x64_asm_print_memory_sized(out, function, operand, 32);
    }
    std::fputs("\n", out);
    return;
  }
  x64_asm_print_operands(out, function, instr);
}

// Writes the name, the blocks in order and then the jump tables. The function name already labels
// the first block's address, so that block gets a line of its own only if it has a label.
void x64_asm_print_function(FILE* out, const machine_function* function) {
  if (!out || !function) return;
  int name_length = static_cast<int>(function->name.length);
  const char* name = function->name.data ? function->name.data : "";
  // A function of internal linkage (C's static) is no global symbol.
  if (!function->is_local) std::fprintf(out, ".globl %.*s\n", name_length, name);
  std::fprintf(out, "%.*s:\n", name_length, name);
  std::vector<u8> headers;
  if (function->flags & MACHINE_FUNCTION_ALIGN_LOOPS) {
    try {
      headers = machine_function_loop_headers(function);
    } catch (...) {
      headers.clear();  // the listing then shows no alignment
    }
  }
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    // Headers are indexed by block number. The vector stays empty when loop alignment is off, and
    // the size test covers that. The directive precedes the label so that the label lands on the
    // aligned address.
    if (b < headers.size() && headers[b]) std::fprintf(out, "    .align %u\n", MACHINE_LOOP_ALIGNMENT);
    if (b != 0 || block->label.length != 0)
      std::fprintf(out, "%.*s:\n", static_cast<int>(block->label.length), block->label.data ? block->label.data : "");
    for (u64 i = 0; i < block->instructions.count; ++i)
      x64_asm_print_instruction(out, function, vector_get<machine_instruction>(&block->instructions, i));
  }
  x64_asm_print_jump_tables(out, function);
  std::fputs("\n", out);
}

// Takes a stream that is already open and leaves it open. Null function entries are skipped, and
// success here does not mean the text reached the disk, because write errors are left to the
// caller.
comp_status x64_asm_print_module_to_fp(comp_status* status, FILE* out, const machine_module* module) {
  if (!out || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_asm_print_module_to_fp");
  std::fputs("section .text\n\n", out);
  for (u64 i = 0; i < module->functions.count; ++i) {
    machine_function* const* function = vector_get<machine_function*>(&module->functions, i);
    if (function && *function) x64_asm_print_function(out, *function);
  }
  return comp_status_ok(status);
}

// The listing goes through an output_file record and counts as written only once
// output_file_commit succeeds.
comp_status x64_asm_print_module(comp_status* status, string_view path, const machine_module* module) {
  if (path.length == 0 || !path.data)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_asm_print_module: empty path");
  output_file out;
  // The result is kept in a local so that its detail can be carried over when the status is remade
  // as STATUS_IO with this function's message.
  comp_status s = output_file_open(status, &out, &path, false);
  if (!comp_status_is_ok(&s)) {
    string_view message = sv("x64_asm_print_module: fopen failed");
    return comp_status_make(status, STATUS_IO, s.detail, &message);  // the detail keeps the reason
  }
  KX_TRY(x64_asm_print_module_to_fp(status, out.stream, module));  // the record's end discards the listing
  // A full disk shows only in the stream's error flag or at the close.
  return output_file_commit(status, &out, "x64_asm_print_module: write failed");
}

}  // namespace korvex
