// The command line: the options record, its parser, validation and the
// usage text. The command line is the compiler's only configuration.
#pragma once

#include <cstdio>

#include "frontend/c/c_options.h"
#include "support/diagnostics.h"

namespace korvex {

// Where a run stops; lower numbers are earlier stops.
enum pipeline_stage : u32 {
  PIPELINE_STAGE_FRONTEND = 3,  // IR of the front end
  PIPELINE_STAGE_OPTIMIZER = 4,
  PIPELINE_STAGE_CODEGEN = 5,   // assembly text
  PIPELINE_STAGE_OBJECT = 6,
  PIPELINE_STAGE_LINK = 7,
};

// Every string field views a NUL-terminated heap copy owned by the record;
// the input list and the four lists of `c` hold string_views whose texts are
// heap copies owned too.
struct options {
  vector inputs;
  string_view output_path;
  string_view target_triple;
  pipeline_stage stop_stage;
  u32 opt_level;
  u8 emit_ir;
  u8 emit_asm;
  u8 emit_obj;
  u8 emit_map;
  u8 emit_mir;
  u8 asm_output;
  u8 preprocess_only;
  c_options c;  // what the C front end reads
  u8 no_builtin;
  u8 warn_all;
  u8 warn_extra;
  u8 warnings_as_errors;
  u8 pedantic;
  string_view entry_symbol;
  u8 default_crt_imports;
  string_view crt_mode;
  u8 crt_by_no_default_crt;  // 1: the last CRT option given was --no-default-crt, which messages name
  u8 verbose;
  u8 show_version;
  u8 show_help;
  u8 print_pipeline;
  u8 dump_tokens;
  u8 verify_ir;
  u8 verify_mir;
  u8 verify_after_each_pass;
  u8 trace_passes;
  u8 print_stats;
  string_view dump_ir_before;
  string_view dump_ir_after;
  u8 debug_info;
  u8 time_stages;
  u8 no_opt;
};

comp_status options_init(comp_status* status, options* opts, arena* a);
// Fills the record from argv[1] .. argv[argc-1]; the first usage error pushes
// one diagnostic and returns status 2.
comp_status options_parse(comp_status* status, options* opts, int argc, char** argv, diagnostic_sink* sink);
// Needs inputs (unless --print-pipeline), a target triple and a known -std=.
comp_status options_validate(comp_status* status, const options* opts, diagnostic_sink* sink);
void options_dispose(options* opts);

// Pushes one error without a source position, category "driver/options".
comp_status options_emit_error(comp_status* status, diagnostic_sink* sink, const char* message);

char* options_dup_cstr(const char* text);
char* options_dup_sv(string_view text);
bool options_sv_eq_cstr(string_view text, const char* cstr);
comp_status options_set_string(comp_status* status, string_view* field, const char* value);
comp_status options_push_input(comp_status* status, options* opts, const char* value);
comp_status options_push_string(comp_status* status, vector* list, string_view value, const char* option_name);
bool options_c_standard_supported(string_view standard);
// The C run-time DLL that a --crt= value binds the C library's calls to:
// null for "none", the value itself when it is a DLL's file name. False for
// any other value, `dll` then unchanged.
bool options_crt_dll(string_view mode, const char** dll);

// The usage text of -h/--help.
void options_print_usage(std::FILE* out);

}  // namespace korvex
