// The pass manager: an ordered list of passes run over a module with
// optional tracing, verification after each pass and per-pass IR dumps.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ir/ir.h"

namespace korvex {

enum ir_pass_kind : u32 {
  IR_PASS_MODULE = 0,    // entry receives the ir_module
  IR_PASS_FUNCTION = 1,  // entry receives each ir_function in turn
};

// unit is an ir_module* for module passes, an ir_function* for function passes.
using ir_pass_entry = comp_status (*)(comp_status* status, void* context, void* unit);

// What a function pass leaves of the blocks' edge lists (see
// ir_function::edges_current).
enum ir_pass_edges : u32 {
  IR_PASS_EDGES_STALE = 0,    // it may change branches or blocks without rebuilding the edges
  IR_PASS_EDGES_KEPT = 1,     // it changes no branch and no block list
  IR_PASS_EDGES_REBUILT = 2,  // it leaves them rebuilt from the branches as they end up
};

struct ir_pass {
  string_view name;  // not copied
  u32 kind;          // ir_pass_kind
  ir_pass_entry entry;
  void* context;
  u32 edges = IR_PASS_EDGES_STALE;  // ir_pass_edges
};

struct pass_manager_function_dumps;

struct pass_manager {
  vector passes;  // ir_pass, on the arena
  korvex::arena* arena;
  u8 verify_after_each_pass;
  u8 trace;
  string_view dump_before_filter;
  string_view dump_after_filter;
  // What the per-pass dump files' names start with ("korvex-ir-" in the
  // current folder when not set; the driver gives the source's path and
  // stem, so the dumps go beside it as its other outputs do).
  string_view dump_prefix;
  pass_manager_function_dumps* function_dumps;  // per-pass dumps of a function-at-a-time run; null otherwise
};

comp_status pass_manager_init(comp_status* status, pass_manager* manager, arena* a);
void pass_manager_set_verify_ir_after_each_pass(pass_manager* manager, u8 flag);
void pass_manager_set_trace(pass_manager* manager, u8 flag);
void pass_manager_set_ir_dump_filters(pass_manager* manager, const string_view* before, const string_view* after);
// The start of every dump file's name, "<prefix><before|after>-NN-<pass>.ir.txt";
// the text must outlive the manager. With trace on, each dump written is named.
void pass_manager_set_ir_dump_prefix(pass_manager* manager, string_view prefix);
// Whether a pass registered so far matches the dump filter (before or after).
bool pass_manager_dump_filter_selects(const pass_manager* manager, const string_view* filter);
// Every file the per-pass dumps of a run write, in the order of the passes
// ("before" ahead of "after"), as the filters and the prefix set them.
std::vector<std::string> pass_manager_dump_file_names(const pass_manager* manager);
comp_status pass_manager_register(comp_status* status, pass_manager* manager, const ir_pass* pass);
comp_status pass_manager_run_module(comp_status* status, pass_manager* manager, ir_module* module);
// Every function pass on one function, with verification after each when
// set, and the function written to the open per-pass dumps.
comp_status pass_manager_run_function(comp_status* status, pass_manager* manager, ir_function* function);
// The per-pass dumps (the filters' files) of a run that hands the manager
// one function at a time through pass_manager_run_function: opened first,
// written as each function passes, closed with the module's remaining
// functions (declarations) after the last. A file that cannot be opened is
// reported by the close, as a module run reports it once the passes run.
comp_status pass_manager_open_function_dumps(comp_status* status, pass_manager* manager);
comp_status pass_manager_close_function_dumps(comp_status* status, pass_manager* manager, const ir_module* module);
void pass_manager_discard_function_dumps(pass_manager* manager);
// The trace line of every pass, as a module run prints them one by one.
void pass_manager_trace_all(const pass_manager* manager);
// Writes the pass list ("  [%02zu] %-8s %.*s"); standard output when null.
void pass_manager_print_pipeline(const pass_manager* manager, FILE* stream);
void pass_manager_dispose(pass_manager* manager);

// Writes the module as IR text: the header "; KORVEX IR dump <stage> <pass>",
// then "function", "  block" and "    <opcode> -> <id> <operands>" lines.
comp_status pass_manager_dump_ir_module(comp_status* status, FILE* stream, const ir_module* module,
                                        const string_view* stage, const string_view* pass_name);

}  // namespace korvex
