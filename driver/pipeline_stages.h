// The compile road's calls into the other subsystems (target description,
// AST store, C preprocessor, front ends, IR verifier and optimizer, code
// generator, COFF writer, assembler, linker), one function per stage. The
// road itself never names another subsystem's function: it calls these.
//
// A stage whose subsystem is not part of this build pushes one error
// diagnostic (category "driver/pipeline") naming what is missing and
// returns the status the road reports when that stage fails.
#pragma once

#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "driver/pipeline_stats.h"

namespace korvex {

// Target description from options.target_triple. The triple must name
// x86-64 ("x86_64..." or "amd64...") and Windows (ending in "windows", or
// containing "windows" or "mingw"); otherwise status 2 "unsupported target
// architecture" / "unsupported target platform".
comp_status pipeline_stage_target_init(comp_status* status, pipeline* p);
void pipeline_stage_target_dispose(pipeline* p);

// --print-pipeline: the header line and the pass list of options.opt_level.
comp_status pipeline_stage_print_pipeline(comp_status* status, pipeline* p, std::FILE* out);

// AST context (made by pipeline_init), translation unit and type table (made
// for every high-level compile); nothing in the road fills them.
comp_status pipeline_stage_ast_init(comp_status* status, pipeline* p);
comp_status pipeline_stage_unit_init(comp_status* status, pipeline* p);
void pipeline_stage_ast_dispose(pipeline* p);

// -E: the preprocessed text of a C source; the text lives as long as the
// compile. Errors may arrive only in the sink.
comp_status pipeline_stage_c_preprocess(comp_status* status, pipeline* p, const source_file* source,
                                        string_view* text);

// The IR module of the primary source, named after its base name.
comp_status pipeline_stage_module_init(comp_status* status, pipeline* p, string_view name);

// Front ends filling p->module. A front end that reports errors only
// through the sink has failed too; the road turns that into its status.
comp_status pipeline_stage_b64_frontend(comp_status* status, pipeline* p, const source_file* source);
comp_status pipeline_stage_pilot_frontend(comp_status* status, pipeline* p, const source_file* source);
comp_status pipeline_stage_basic_frontend(comp_status* status, pipeline* p, const source_file* source);
comp_status pipeline_stage_c_frontend(comp_status* status, pipeline* p, const source_file* source);

comp_status pipeline_stage_verify_ir(comp_status* status, pipeline* p);
pipeline_ir_counts pipeline_stage_ir_counts(const pipeline* p);
// The driver's IR text dump of p->module (status 4 when it cannot be written).
comp_status pipeline_stage_dump_ir(comp_status* status, pipeline* p, string_view path);

// Inline-assembly blocks of a BASIC program, each assembled in memory into
// an object of its own for the link. Nothing to do without blocks.
comp_status pipeline_stage_inline_asm(comp_status* status, pipeline* p);

// The optimizer at options.opt_level with the pass manager's verification,
// tracing and per-pass dump settings.
comp_status pipeline_stage_optimize(comp_status* status, pipeline* p);
// A per-pass IR dump asked for that no pass of the run would write (no pass
// runs at the level, or not the one named) gets a warning saying so.
comp_status pipeline_stage_check_ir_dumps(comp_status* status, pipeline* p);
// Every file the per-pass IR dumps of a run of these options write, their
// names starting with `dump_prefix` (pipeline_ir_dump_prefix): the passes
// of the level that the filters select. Throws std::bad_alloc when memory
// runs out.
std::vector<std::string> pipeline_stage_ir_dump_paths(const options* opts, const std::string& dump_prefix);

// Machine IR and, unless stopping at assembly text, the COFF object.
comp_status pipeline_stage_codegen(comp_status* status, pipeline* p);

// True when the run goes on to machine code: then the optimizer, the code
// generator and the encoding run one function at a time, each function
// released once its code is emitted. What the run asks to see (dumps,
// statistics, verification, tracing, assembly text) is gathered function
// by function. Only the IR stops keep the whole module.
bool pipeline_can_stream_functions(const options* opts);
// The optimizer (unless no_opt) and the code generator one function at a
// time. Begin before the front end runs: from then on the functions the
// front end finishes are compiled and released a few at a time, in the
// order they come; the text outputs (the optimized IR beside
// `primary_path`, the listing) are open from then. Flush right after the
// front end, whatever its result: the functions handed over are compiled
// then. Finish after it: the remaining functions, then the COFF object
// unless the run stops at the listing, then the per-pass dumps and the
// optimized IR are committed. Write the listing after that. End releases
// the state on every path, removes outputs not committed and detaches it
// from the module.
struct pipeline_streamed_codegen;
pipeline_streamed_codegen* pipeline_stage_stream_begin(comp_status* status, pipeline* p, string_view primary_path);
void pipeline_stage_stream_flush(pipeline_streamed_codegen* streamed);
comp_status pipeline_stage_stream_finish(comp_status* status, pipeline* p, pipeline_streamed_codegen* streamed);
comp_status pipeline_stage_stream_write_listing(comp_status* status, pipeline* p, pipeline_streamed_codegen* streamed);
void pipeline_stage_stream_end(pipeline* p, pipeline_streamed_codegen* streamed);
// The counts of --stats on the streamed road: the module's (functions and
// the bodies still in it) with those of the functions compiled, as the
// front end made them or after the passes.
pipeline_ir_counts pipeline_stage_stream_ir_counts(const pipeline* p, const pipeline_streamed_codegen* streamed,
                                                   bool optimized);
pipeline_machine_counts pipeline_stage_stream_machine_counts(const pipeline_streamed_codegen* streamed);
comp_status pipeline_stage_write_object(comp_status* status, pipeline* p, string_view path);

// The COFF bytes of an object, as its file holds them.
comp_status pipeline_stage_object_bytes(comp_status* status, pipeline* p, const struct coff_object* object,
                                        std::string* bytes);

// Lexes, parses, encodes and builds the in-memory object of one assembly
// source (`object` is a coff_object).
comp_status pipeline_assemble_to_object(comp_status* status, pipeline* p, const source_file* source,
                                        struct coff_object* object);
// The same, as the object's COFF bytes.
comp_status pipeline_assemble_to_bytes(comp_status* status, pipeline* p, const source_file* source,
                                       std::string* bytes);

// Assembles one loaded assembly source into an object file, whose bytes
// are also kept in `bytes` (for the link: a file at a path may be another
// run's by the time it is read).
comp_status pipeline_stage_assemble(comp_status* status, pipeline* p, const source_file* source,
                                    string_view object_path, std::string* bytes);


// Releases the COFF object, machine module and IR module, in this order.
void pipeline_stage_dispose_outputs(pipeline* p);

}  // namespace korvex
