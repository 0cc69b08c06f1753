// The driver's own text dumps of the IR ("--emit-ir", IR stops, "--dump-ir")
// and of the machine IR ("--emit-mir"), and of the syntax tree.
#pragma once

#include <cstdio>

#include "codegen/x64/machine_ir.h"
#include "ir/ir.h"
#include "support/ast.h"

namespace korvex {

// The three file dumps need a path with text and return a status that covers opening and closing
// the output.
comp_status pipeline_dump_ir_file(comp_status* status, const string_view* path, const ir_module* module);
comp_status pipeline_dump_machine_file(comp_status* status, const string_view* path, const machine_module* module);
comp_status pipeline_dump_ast_file(comp_status* status, const string_view* path, const ast_translation_unit* unit);

// The stream versions write to a stream the caller has opened and leave it open. They report no
// write errors, so the caller must check the stream.
void pipeline_dump_ir_module(std::FILE* out, const ir_module* module);
void pipeline_dump_ir_function(std::FILE* out, const ir_function* function);
void pipeline_dump_machine_module(std::FILE* out, const machine_module* module);
void pipeline_dump_machine_function(std::FILE* out, const machine_function* function);
// `depth` counts indentation steps of two spaces.
comp_status pipeline_dump_ast_decl(comp_status* status, std::FILE* out, const ast_decl* decl, u32 depth);

const char* pipeline_ir_opcode_name(u32 opcode);
const char* pipeline_machine_opcode_name(u32 opcode);
void pipeline_dump_machine_operand(std::FILE* out, const machine_function* function, const machine_operand* operand);
void pipeline_dump_rbp_disp(std::FILE* out, i32 displacement);
// Falls back to the slot id when the function or the slot is missing, so the result is fit for
// display only.
i32 pipeline_machine_stack_slot_offset(const machine_function* function, u32 slot_id);

}  // namespace korvex
