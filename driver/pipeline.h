// The record of one compile and its lifecycle: what a run owns, how it is
// set up and released, and the driver's own error diagnostic.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/options.h"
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
  // Records of `diagnostics` already printed: the compile's warnings go out
  // before the link step, whose own messages are printed as they happen.
  u64 diagnostics_shown;
  void* pb_info;  // pb_build_info of a BASIC program
  // COFF bytes of each inline-assembly block of a BASIC program, assembled
  // in memory; the link step adds them after the objects this run made.
  std::vector<std::string> inline_objects;
  // Where each assembly source of the run first uses a name it does not
  // define, by the source's path as given and the name: the link says
  // there that no input defines it.
  std::map<std::pair<std::string, std::string>, text_span> asm_first_uses;
  // What the per-pass IR dumps' names start with (pipeline_ir_dump_prefix).
  std::string ir_dump_prefix;
};

comp_status pipeline_init(comp_status* status, pipeline* p, arena* a);
void pipeline_dispose(pipeline* p);

// Pushes one error (category "driver/pipeline") with the given span.
comp_status pipeline_emit_diag(comp_status* status, pipeline* p, const text_span* span, const char* message);

}  // namespace korvex
