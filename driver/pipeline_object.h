// Object building: the emitted machine code, its fixups and the IR
// module's globals become the in-memory COFF object of a compile.
#pragma once

#include <cstdio>
#include <unordered_set>

#include "codegen/x64/machine_ir.h"
#include "driver/pipeline_stats.h"
#include "ir/ir.h"
#include "ir/pass_manager.h"
#include "object/coff_object.h"
#include "support/ast.h"

namespace korvex {

// The back end over a whole IR module into `machine` (started here), its
// functions left unencoded: no_opt skips the peephole passes, verify checks
// each finished function, align_loops (-O2 and above) starts loop headers on
// 16-byte boundaries and has selection form a loop's invariant address
// arithmetic before the loop.
comp_status pipeline_codegen_module(comp_status* status, arena* a, const target_info* target, ir_module* module,
                                    machine_module* machine, u8 no_opt, u8 verify, u8 align_loops = 0);

// Encodes every machine function and builds `out` with ".text" (always
// section 1), and ".rdata"/".data" when a global needs them.
comp_status pipeline_build_object(comp_status* status, arena* a, machine_module* machine, ir_module* module,
                                  const ast_translation_unit* unit, coff_object* out);

// What a run asks to see of each function while it is compiled one at a
// time: verification, the counts of --stats, and text written as each
// function is done (so in the order the functions are compiled).
struct pipeline_stream_watch {
  u8 verify_ir = 0;   // each function's IR as the front end made it and after the passes
  u8 verify_mir = 0;  // each function's finished machine IR
  u8 no_object = 0;   // the run ends at the listing: nothing is encoded
  pipeline_ir_counts frontend{};  // blocks and instructions of the functions compiled, as made
  pipeline_ir_counts optimized{};
  pipeline_machine_counts machine{};
  std::FILE* ir_text = nullptr;       // the optimized IR text, or null
  std::FILE* listing = nullptr;       // the assembly listing, or null
  std::FILE* machine_text = nullptr;  // the machine-IR text, or null
  std::unordered_set<const ir_function*> compiled;  // the module's other functions are declarations
};

// Optimizer, back end and encoding a few functions at a time. The
// functions added are taken in batches of a few small ones (or one large
// one), in the order they come: each runs the passes of `passes` (none when
// null), then the back end's phases (the peephole passes unless no_opt)
// and encoding; then its machine IR and the body of its IR are released, so
// memory follows the largest batch, not the whole file. Adding a function
// may compile the batch before it; flushing compiles what was added. With a
// watch, each function is verified, counted and written out as asked before
// it is released. The first failure is kept: adding more functions returns
// it and compiles nothing.
struct pipeline_function_stream;
pipeline_function_stream* pipeline_function_stream_create(comp_status* status, arena* a, const target_info* target,
                                                          pass_manager* passes, u8 no_opt, u8 align_loops = 0,
                                                          pipeline_stream_watch* watch = nullptr);
comp_status pipeline_function_stream_add(comp_status* status, pipeline_function_stream* stream,
                                         ir_function* function);
// Compiles the functions handed over and not compiled yet.
comp_status pipeline_function_stream_flush(comp_status* status, pipeline_function_stream* stream);
// Adds the module's functions that still have bodies, in module order.
comp_status pipeline_function_stream_drain(comp_status* status, pipeline_function_stream* stream, ir_module* module);
// Drains, then builds `out` as pipeline_build_object does.
comp_status pipeline_function_stream_finish(comp_status* status, pipeline_function_stream* stream, ir_module* module,
                                            const ast_translation_unit* unit, coff_object* out);
void pipeline_function_stream_destroy(pipeline_function_stream* stream);

// Name -> first symbol index of an object under construction, so building
// an object with thousands of symbols stays linear. Optional everywhere: the
// operations below search the symbol list when none is given.
struct pipeline_symbol_index;

// Defines a symbol; an undefined symbol of the same name becomes this
// definition in place. String-literal names are always static.
comp_status pipeline_add_defined_symbol_ex(comp_status* status, coff_object* object, string_view name, u32 value,
                                           i16 section_number, u8 is_static, i32* out_index,
                                           pipeline_symbol_index* index = nullptr);
comp_status pipeline_add_defined_symbol(comp_status* status, coff_object* object, string_view name, u32 value,
                                        i16 section_number, i32* out_index);
// The index of the symbol of that name, or a new undefined one.
comp_status pipeline_add_undefined_symbol(comp_status* status, coff_object* object, string_view name,
                                          i32* out_index, pipeline_symbol_index* index = nullptr);
i32 pipeline_find_symbol_index(const coff_object* object, string_view name);
string_view pipeline_coff_symbol_name(const coff_symbol* symbol);
// Names of front-end string literals (".c.str.", ".pb.str.", ".b64.str.",
// ".pilot.str."): local to their object, so separate objects never clash.
bool pipeline_is_translation_unit_local_symbol(string_view name);

comp_status pipeline_emit_string_literal(comp_status* status, coff_object* object, coff_section* section,
                                         u16 section_number, const ir_global* global, u32* out_offset,
                                         pipeline_symbol_index* index = nullptr);
comp_status pipeline_emit_global_initializer_relocations(comp_status* status, coff_object* object,
                                                         u64 section_index, const ir_global* global,
                                                         u32 base_offset, pipeline_symbol_index* index = nullptr);
comp_status pipeline_add_import_symbols(comp_status* status, const ast_translation_unit* unit,
                                        coff_object* object, pipeline_symbol_index* index = nullptr);

}  // namespace korvex
