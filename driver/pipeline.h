// The compile road: one command line from options to a linked image.
#pragma once

#include <string>
#include <vector>

#include "driver/options.h"
#include "support/file_system.h"
#include "support/source_manager.h"

namespace korvex {

// Everything one compile owns. Records of the other subsystems (AST store,
// target description, IR, machine IR, COFF object, the BASIC build record)
// are held as opaque pointers; the stage functions of pipeline_stages.h are
// the only code that looks inside them.
struct pipeline {
  korvex::arena* arena;  // owned by whoever owns the record
  diagnostic_sink diagnostics;
  source_manager sources;
  void* ast;  // ast_context
  korvex::options options;
  void* target;   // target_info
  void* unit;     // ast_translation_unit
  void* types;    // type_table
  void* module;   // ir_module of the primary source
  void* machine;  // machine_module
  void* object;   // coff_object of the primary source
  u8 link_succeeded;
  void* pb_info;  // pb_build_info of a BASIC program
  // COFF bytes of each inline-assembly block of a BASIC program, assembled
  // in memory; the link step adds them after the objects this run made.
  std::vector<std::string> inline_objects;
};

enum pipeline_input_kind : u32 {
  PIPELINE_INPUT_B64 = 1,
  PIPELINE_INPUT_ASSEMBLY = 2,
  PIPELINE_INPUT_OBJECT = 3,
  PIPELINE_INPUT_LIBRARY = 4,
  PIPELINE_INPUT_BASIC = 5,
  PIPELINE_INPUT_PILOT = 6,
  PIPELINE_INPUT_C = 7,
};

inline constexpr const char* kKorvexVersion = "0.50.0-V6";

comp_status pipeline_init(comp_status* status, pipeline* p, arena* a);
comp_status pipeline_run(comp_status* status, pipeline* p, u32 argc, char** argv);
void pipeline_dispose(pipeline* p);

// Pushes one error (category "driver/pipeline") with the given span.
comp_status pipeline_emit_diag(comp_status* status, pipeline* p, const text_span* span, const char* message);

// Input classification by file-name suffix (exact, case-sensitive).
bool pipeline_has_extension(string_view path, const char* suffix);
bool pipeline_is_object_path(string_view path);
bool pipeline_is_library_path(string_view path);
bool pipeline_is_asm_path(string_view path);
bool pipeline_is_source_path(string_view path);
pipeline_input_kind pipeline_classify_input(string_view path);
bool pipeline_is_high_level_input_kind(u32 kind);

// The stem of `path` (up to its last '.' after the last '/' or '\\') followed
// by `suffix`: "dir/a.c" with ".obj" is "dir/a.obj", "dir.x/a" is "dir.x/a.obj".
std::string pipeline_replace_extension(string_view path, const char* suffix);
// `output_path` when `use_output` is set and it is not empty; else the base
// path with the suffix replaced; else empty.
std::string pipeline_choose_output_path(const options* opts, string_view base_path, const char* suffix,
                                        bool use_output);

// Statistics lines of --stats, from the counts a stage function gathers.
struct pipeline_ir_counts {
  u64 functions;
  u64 blocks;
  u64 instructions;
};
struct pipeline_machine_counts {
  u64 functions;
  u64 blocks;
  u64 instructions;
  u64 frame_objects;
};
void pipeline_print_ir_stats(std::FILE* out, const char* label, const pipeline_ir_counts* counts);
void pipeline_print_machine_stats(std::FILE* out, const char* label, const pipeline_machine_counts* counts);

// Entry-symbol ranking, kept for tools; the link step picks its own entry.
i32 pipeline_entry_symbol_rank(string_view name);

// One file a run writes. A product is what the run was asked for (the -o
// file, the objects at -c, the listing at -S, the IR at an IR stop, the
// executable); side files are the dumps and objects written on the way.
struct pipeline_output {
  std::string path;
  u64 writer;    // index of the input whose object file this is; ~0 for other outputs
  bool product;
};

// Every file the run will write, by the options alone.
std::vector<pipeline_output> pipeline_planned_outputs(const options* opts, bool object_to_output);

// Refuses, as a usage error, a run that would write one of its own inputs
// (the -o file, a dump or listing beside the source, an object file, the
// executable), compared by file identity so that links and other spellings
// of an input count, or two inputs that would write the same object file.
// On success the planned outputs are stored through `planned` (optional).
comp_status pipeline_check_output_conflicts(comp_status* status, pipeline* p, bool object_to_output,
                                            std::vector<pipeline_output>* planned = nullptr);

// After a failed run: removes every product, an older file of a previous
// run included, so that no stale or partial product is taken for this run's.
void pipeline_remove_products(const std::vector<pipeline_output>& outputs);

// Writes the preprocessed text to `output_path`, or to standard output when
// it is empty. Any failed write is status 4.
comp_status pipeline_write_preprocessed(comp_status* status, const options* opts, string_view text,
                                        std::FILE* standard_output);

// --- Secondary inputs -------------------------------------------------------

// Argument list of the nested compile of one further source: "-c", the
// source, "-o" the object, the target, and the outer language options.
std::vector<std::string> pipeline_nested_compile_arguments(const options* outer, string_view source_path,
                                                           string_view object_path);
// Compiles one further high-level source into one object file by a nested
// road; the nested diagnostics are carried into the outer sink.
comp_status pipeline_compile_high_level_input_to_object(comp_status* status, pipeline* outer,
                                                        string_view source_path, string_view object_path);
// Copies every diagnostic of `nested` into `outer`, with the sources they
// point into, so the outer compile prints them with their positions.
comp_status pipeline_import_diagnostics(comp_status* status, pipeline* outer, const pipeline* nested);
// Assembles one assembly file into one object file.
comp_status pipeline_assemble_file(comp_status* status, pipeline* p, string_view asm_path,
                                   string_view object_path);
const char* pipeline_opt_level_arg(u32 level);

// --- Link step -------------------------------------------------------------

// Links the main object, the objects this run made and the command line's
// objects and archives into `output_path`.
comp_status pipeline_link_outputs(comp_status* status, pipeline* p, string_view primary_object_path,
                                  void* unit, const std::vector<std::string>* made_objects,
                                  string_view output_path, void* main_object);

// Default imports: the DLL that a symbol referenced by the objects is bound
// to, or null when no list holds it. The CRT list depends on --crt.
const char* pipeline_default_crt_dll_for_mode(const pipeline* p);
const char* pipeline_default_import_dll_for_symbol(const pipeline* p, string_view symbol);
string_view pipeline_import_strip_iat_prefix(string_view name, u8* stripped);
bool pipeline_import_symbol_in_list(string_view name, const char* const* list, u64 count);
bool pipeline_import_symbol_equals_cstr(string_view name, const char* text);
// Path of a file of the installation, looked up beside the compiler's own
// directory: "<compiler directory>/<relative>" when that file exists (a
// build tree), else "<compiler directory>/../<relative>" (an installation);
// "../<relative>" when the compiler's directory is unknown. Never relative to the current directory
// alone, so nothing planted in a work directory enters a program.
std::string pipeline_installation_path(const char* relative);
// The BASIC run-time object "source/runtime/c_runtime_user.o" by that rule.
std::string pipeline_user_runtime_path();

// --- Dump files ------------------------------------------------------------

// Opens a dump file as an output (written whole or not at all). A failed
// open gives status 4 with the writer's name.
comp_status pipeline_dump_open(comp_status* status, output_file* file, string_view path, const char* writer);
// Finishes a dump file; any failed write gives status 4 with the writer's
// name and leaves no file, so a full disk never passes for a written dump.
comp_status pipeline_dump_close(comp_status* status, output_file* file, const char* writer);

}  // namespace korvex
