/*
 * Turns the IR, the machine IR and the syntax tree into readable text. The file-level functions
 * share one helper that opens the output, hands its stream to a callback and closes it again. The
 * IR and machine IR callbacks walk from module to function, block, instruction and operand, with
 * each level calling the next on the same stream. Those writers return nothing, so the status of a
 * file dump comes from its path check, its open and its close.
 */
#include "driver/pipeline_dump.h"

#include "driver/pipeline_outputs.h"

namespace korvex {

const char* pipeline_ir_opcode_name(u32 opcode) { return ir_opcode_name(opcode); }

// The dump names the integer opcodes up to nop; the later ones (floats,
// the reserved code, the widening multiplies) read "invalid" in it.
const char* pipeline_machine_opcode_name(u32 opcode) {
  return opcode <= MACHINE_OP_NOP ? machine_op(opcode).name : "invalid";
}

// Integer constants print as bare numbers and other values as "v" and their id: constant 7 gives
// "7", value 7 gives "v7". A float constant or a global gives "v0" whatever it holds, so two dumps
// that differ only there read the same.
static void dump_ir_operand(std::FILE* out, const ir_operand* op) {
  switch (op->kind) {
    case IR_OPERAND_VALUE:
      if (op->value.kind == IR_VALUE_CONST_INT)
        std::fprintf(out, "%lld", static_cast<long long>(ir_value_const_int(&op->value)));
      else
        std::fprintf(out, "v%u",
                     op->value.kind == IR_VALUE_CONST_FLOAT || op->value.kind == IR_VALUE_GLOBAL ? 0u : op->value.id);
      break;
    case IR_OPERAND_BLOCK:
      // A missing block prints nothing, which leaves an empty place between the commas. Names are
      // printed with an explicit length because a string_view need not end in NUL.
      if (op->block) std::fprintf(out, "%.*s", static_cast<int>(op->block->name.length), op->block->name.data);
      break;
    case IR_OPERAND_SYMBOL:
      std::fprintf(out, "%.*s", static_cast<int>(op->symbol.length), op->symbol.data ? op->symbol.data : "");
      break;
    default: std::fprintf(out, "_"); break;
  }
}

// An instruction with result 5 and the operands value 3 and constant 7 prints as its opcode name
// followed by " -> 5 v3,7".
void pipeline_dump_ir_function(std::FILE* out, const ir_function* function) {
  std::fprintf(out, "function %.*s\n", static_cast<int>(function->name.length), function->name.data);
  for (u64 b = 0; b < ir_function_block_count(function); ++b) {
    ir_basic_block* block = ir_function_block_at(function, b);
    std::fprintf(out, "  block %.*s\n", static_cast<int>(block->name.length), block->name.data);
    for (u64 i = 0; i < ir_block_instruction_count(block); ++i) {
      const ir_instruction* instr = ir_block_instruction_at(block, i);
      std::fprintf(out, "    %s", pipeline_ir_opcode_name(instr->opcode));
      // Result id 0 stands for no result, so the arrow is left out.
      if (instr->result_id) std::fprintf(out, " -> %u", instr->result_id);
      for (u64 o = 0; o < ir_instruction_operand_count(instr); ++o) {
        std::fputs(o == 0 ? " " : ",", out);
        dump_ir_operand(out, ir_instruction_operand_at(instr, o));
      }
      std::fputc('\n', out);
    }
  }
}

void pipeline_dump_ir_module(std::FILE* out, const ir_module* module) {
  for (u64 f = 0; f < ir_module_function_count(module); ++f) pipeline_dump_ir_function(out, ir_module_function_at(module, f));
}

// Without a function, or for a slot the function does not have, the slot id itself is returned.
// The dump then still shows a number, but it is not a frame offset: unknown slot 3 with
// displacement 8 prints as "[rbp+11]".
i32 pipeline_machine_stack_slot_offset(const machine_function* function, u32 slot_id) {
  if (!function) return static_cast<i32>(slot_id);
  const machine_stack_slot* slot = machine_function_find_stack_slot(function, slot_id);
  return slot ? slot->offset : static_cast<i32>(slot_id);
}

// "%+d" writes the sign itself, so -8 gives "[rbp-8]" and 16 gives "[rbp+16]".
void pipeline_dump_rbp_disp(std::FILE* out, i32 displacement) {
  if (displacement == 0)
    std::fprintf(out, "[rbp]");
  else
    std::fprintf(out, "[rbp%+d]", displacement);
}

// "+index*scale" of a memory operand with an index.
static void pipeline_dump_index(std::FILE* out, const machine_operand* op) {
  // Prints nothing without an index, so callers may call it for any memory operand. Virtual
  // register 5 with scale 4 gives "+v5*4".
  if (!machine_operand_has_index(op)) return;
  if (op->index_is_vreg)
    std::fprintf(out, "+v%u*%u", op->index, op->scale);
  else
    std::fprintf(out, "+%s*%u", x64_register_name(op->index), op->scale);
}

// The kind decides which fields count: `value` is the number, register, virtual register or slot
// id, while labels and symbols use `name`. The function serves only to look up stack slots.
void pipeline_dump_machine_operand(std::FILE* out, const machine_function* function, const machine_operand* op) {
  switch (op->kind) {
    case MACHINE_OPERAND_IMM: std::fprintf(out, "%lld", static_cast<long long>(op->value)); break;
    case MACHINE_OPERAND_REG: std::fputs(x64_register_name(static_cast<u32>(op->value)), out); break;
    case MACHINE_OPERAND_VREG: std::fprintf(out, "v%u", static_cast<u32>(op->value)); break;
    case MACHINE_OPERAND_LABEL:
    case MACHINE_OPERAND_SYMBOL: std::fprintf(out, "%.*s", static_cast<int>(op->name.length), op->name.data); break;
    // The slot's offset and the operand's displacement are added into one number. A slot at -32
    // with displacement 8 prints as "[rbp-24]", and with virtual register 5 scaled by 4 as index
    // it prints as "[rbp+v5*4-24]".
    case MACHINE_OPERAND_STACK_SLOT:
      if (machine_operand_has_index(op)) {
        i32 offset = pipeline_machine_stack_slot_offset(function, static_cast<u32>(op->value)) + op->displacement;
        std::fputs("[rbp", out);
        pipeline_dump_index(out, op);
        if (offset) std::fprintf(out, "%+d", offset);
        std::fputc(']', out);
      } else {
        pipeline_dump_rbp_disp(out,
                               pipeline_machine_stack_slot_offset(function, static_cast<u32>(op->value)) + op->displacement);
      }
      break;
    // The base may be virtual or physical, independently of the index. Virtual base 2 with
    // displacement 16 and no index gives "[v2+16]"; a zero displacement is left out.
    case MACHINE_OPERAND_MEM_INDIRECT:
      std::fputc('[', out);
      if (op->base_is_vreg)
        std::fprintf(out, "v%u", op->base);
      else
        std::fputs(x64_register_name(op->base), out);
      pipeline_dump_index(out, op);
      if (op->displacement) std::fprintf(out, "%+d", op->displacement);
      std::fputc(']', out);
      break;
    default: std::fputc('_', out); break;
  }
}

// Unlike the IR dump, this one has no result arrow: whatever an instruction names appears in its
// operand list, in stored order and separated by ", ".
void pipeline_dump_machine_function(std::FILE* out, const machine_function* function) {
  std::fprintf(out, "function %.*s\n", static_cast<int>(function->name.length), function->name.data);
  for (u64 b = 0; b < machine_function_block_count(function); ++b) {
    const machine_block* block = machine_function_block(function, b);
    std::fprintf(out, "  %.*s:\n", static_cast<int>(block->label.length), block->label.data);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      std::fprintf(out, "    %s", pipeline_machine_opcode_name(instr->opcode));
      for (u64 o = 0; o < machine_instruction_operand_count(instr); ++o) {
        std::fputs(o == 0 ? " " : ", ", out);
        pipeline_dump_machine_operand(out, function, machine_instruction_operand(instr, o));
      }
      std::fputc('\n', out);
    }
  }
}

// The list stores pointers to functions, not the functions themselves, hence the extra dereference
// of each element.
void pipeline_dump_machine_module(std::FILE* out, const machine_module* module) {
  for (u64 f = 0; f < module->functions.count; ++f)
    pipeline_dump_machine_function(out, *vector_get<machine_function*>(&module->functions, f));
}

// Prints one line for the declaration itself and does not descend into what it contains. Depth 2
// indents by four spaces. The kind appears as its enum number, so reordering that enum changes the
// dump.
comp_status pipeline_dump_ast_decl(comp_status* status, std::FILE* out, const ast_decl* decl, u32 depth) {
  if (!out || !decl) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_dump_ast_decl");
  for (u32 i = 0; i < depth; ++i) std::fputs("  ", out);
  std::fprintf(out, "decl %.*s kind=%d\n", static_cast<int>(decl->name.length), decl->name.data,
               static_cast<int>(decl->kind));
  return comp_status_ok(status);
}

// Each dump replaces its file; a failed open, write or close is status 4
// with the dump's own name.
template <typename Write>
static comp_status dump_to_file(comp_status* status, const string_view* path, const char* writer, Write write) {
  // The path is checked before the open, so a missing one fails under the dump's own name and
  // touches no file.
  if (!path || !path->data) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, writer);
  output_file out;
  KX_TRY(pipeline_dump_open(status, &out, *path, writer));
  write(out.stream);
  // The close result is the result of the whole dump; dropping it would hide failed writes.
  return pipeline_dump_close(status, &out, writer);
}

comp_status pipeline_dump_ir_file(comp_status* status, const string_view* path, const ir_module* module) {
  return dump_to_file(status, path, "pipeline_dump_ir_file", [&](std::FILE* out) { pipeline_dump_ir_module(out, module); });
}

comp_status pipeline_dump_machine_file(comp_status* status, const string_view* path, const machine_module* module) {
  return dump_to_file(status, path, "pipeline_dump_machine_file",
                      [&](std::FILE* out) { pipeline_dump_machine_module(out, module); });
}

comp_status pipeline_dump_ast_file(comp_status* status, const string_view* path, const ast_translation_unit* unit) {
  return dump_to_file(status, path, "pipeline_dump_ast_file", [&](std::FILE* out) {
    // Each declaration is there and the stream open, and a failed write
    // shows when the file is closed.
    comp_status ignored;
    // A null unit writes no lines but still produces the file, and null entries in the list are
    // skipped.
    for (u64 i = 0; unit && i < unit->declarations.count; ++i)
      if (const ast_decl* d = *vector_get<ast_decl*>(&unit->declarations, i))
        (void)pipeline_dump_ast_decl(&ignored, out, d, 0);
  });
}

}  // namespace korvex
