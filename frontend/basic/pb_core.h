// BASIC (DE/ZOROZ) front end, core: the per-source and per-routine contexts
// that every layer of the BASIC front end shares (`pb_frontend`,
// `pb_lower_ctx`), with the records they hold: the program's lines and
// declarations (pb_program.h), values and variables (pb_var.h), and the text
// scanning and diagnostics every layer uses (pb_text.h).
//
// Everything here works straight on statement text: there is no token stream
// for lines and no syntax tree. A routine is lowered line by line; each
// expression is tokenized on demand and evaluated at once into a `pb_value`
// (a folded constant, an IR value, or both).
//
// Every record, name copy and vector lives in the IR module's arena and is
// released with it. User errors are diagnostics of code 10001 in category
// "frontend/pb_frontend"; reporting returns ok and the compile fails later
// because the sink holds an error.
//
// Views and spans are passed by value. An operation that can fail returns
// its comp_status and writes its result through an out-parameter; the
// others return their result.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/basic/pb_containers.h"
#include "frontend/basic/pb_program.h"
#include "frontend/basic/pb_scan.h"
#include "frontend/basic/pb_text.h"
#include "frontend/basic/pb_type.h"
#include "frontend/basic/pb_var.h"
#include "ir/ir.h"
#include "ir/ir_builder.h"
#include "support/byte_buffer.h"
#include "support/diagnostics.h"
#include "support/hash_map.h"
#include "support/source_manager.h"
#include "support/status.h"
#include "support/string_view.h"
#include "support/vector.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Contexts
// ---------------------------------------------------------------------------

// A file #INCLUDE read: its id in the source manager, and the line that
// included it (in the source, or in another included file).
struct pb_include_site {
  u32 file_id;
  text_span included_at;
};

struct pb_name_table;  // pb_names.h

// One BASIC source. Made zeroed and set up by the front end's entry, which
// also initialises the vectors that the passes below do not initialise
// themselves (lines, macros, globals, exports, asm texts, imports).
// A text pb_join_mapped made: its length, and where each piece of it came
// from (the piece's offset in the copy, the piece's own first byte).
struct pb_joined_text {
  u64 length;
  std::vector<std::pair<u64, const char*>> pieces;
};

struct pb_frontend {
  const source_file* source;
  // Where the files #INCLUDE reads are kept, each under its own id, so that
  // a line of one has its own place; null: an included line stands at the
  // line that included it.
  source_manager* sources;
  vector include_sites;  // pb_include_site, made on the first #INCLUDE
  diagnostic_sink* diagnostics;
  ir_module* module;
  vector lines;      // pb_line, filled by pb_collect_lines
  vector routines;   // pb_routine
  vector typedefs;   // pb_typedef
  vector udts;       // pb_udt
  vector equates;    // pb_equate
  vector macros;     // pb_macro
  vector globals;    // pb_global_row
  vector exports;    // pb_routine*
  vector asm_texts;  // pb_asm_text
  vector imports;    // pb_import_row
  u8 is_dll;
  u32 string_counter;  // ".pb.str.%u" numbers, carried across routines
  u32 equate_folds_open;  // equates being folded inside one another (names written further down)
  u8 hooks_on;         // "#DEBUG HOOKS ON"
  // OPTION EXPLICIT or #DIM ALL outside the routines: every variable must
  // be declared before it is used.
  u8 explicit_declarations;
  vector hooks;        // pb_hook
  void* extension;     // state of the statement and builtin layers
  // Routine lookup by lower-cased name (value: index + 1 of the first
  // routine of that name), extended on lookup with the routines pushed
  // since; made on first use in the module's arena.
  hash_map routine_index;
  u64 routines_indexed;
  // The same for equates: lower-cased name -> index + 1 of its last record
  // (each record leads to the one of its name before it).
  hash_map equate_index;
  u64 equates_indexed;
  // The same for the TYPE and UNION records, the TYPEDEFs and the MACROs:
  // lower-cased name -> index + 1 of the first of that name.
  hash_map udt_index;
  u64 udts_indexed;
  hash_map typedef_index;
  u64 typedefs_indexed;
  hash_map macro_index;
  u64 macros_indexed;
  // The names an #UNDEF line names anywhere in the source's own lines, in
  // a branch of #IF compiled or not (key: pb_name_key): they are read in
  // source order from the first condition on (pb_equate_in_force).
  hash_map undefined_names;
  // The GLOBAL lines outside blocks of another language, in order; made
  // when the first routine is lowered.
  vector global_lines;  // pb_global_line
  u8 global_lines_made;
  // The shapes of the GLOBAL arrays of several dimensions, by the array's
  // name key (pb_names.h); found with global_lines.
  std::unordered_map<std::string, pb_global_shape> global_shapes;
  u8 global_shapes_made;
  // Name of the routine that runs the module-level GLOBAL initializers,
  // called first by every routine the program can be entered at; empty
  // when there are none.
  string_view global_init;
  // A DLL's GLOBALs and STATICs whose cells hold what its unload releases,
  // by the name of the cell (pb_note_module_owned).
  std::map<std::string, pb_var> module_owned;
  // Records that live only while one routine is lowered (its variables,
  // frames, labels, argument lists); emptied after each routine. Nothing
  // the IR refers to is carved from it. Null: the module's arena.
  arena* scratch;
  // The type texts of declarations refused for naming no type, with the
  // line each stands on: a line read more than once (a GLOBAL line that
  // every routine declares) is reported once. Made on the first refusal.
  vector refused_types;  // pb_refused_type
  // While the declarations are scanned, a pointer type may point at a
  // TYPE, UNION or TYPEDEF declared further down or being declared (`nx AS
  // Node PTR` inside TYPE Node): such pointees are noted here and read when
  // the scan is done (pb_resolve_pending_pointees). Made on the first one.
  u8 scanning_declarations;
  vector pending_pointees;  // pb_pending_pointee
  // The files #INCLUDE ONCE has read, by name and identity (made on first
  // use; records of pb_meta.cpp).
  vector included_once;
  // While a condition of #IF is read: index + 1 of its line. Equates
  // defined on that line or below it are not found (an equate defined
  // further down is undefined there, as the scan in source order saw it);
  // 0 while no condition is read.
  u64 equate_horizon;
  // Index + 1 of the line being read (declared, lowered, or an equate's own
  // line while its value is read); 0 when no line is: an equate that an
  // #UNDEF changes is read as its line finds it (pb_equate_in_force).
  u64 read_line;
  // The names defined outside the routines (routines, macros, GLOBALs,
  // records): one definition each (pb_names.h). Made by the declaration
  // scan.
  pb_name_table* module_names;
  // The texts pb_join_mapped made, by their first byte.
  std::map<const char*, pb_joined_text> joined_texts;
  // The routine whose lines are being lowered (null between routines): a
  // constant asked for by a type text (`STRING * n`) reads its names there.
  pb_lower_ctx* lowering;
};

struct pb_refused_type {
  text_span line;
  string_view text;
};

// A pointee named before its declaration: `element`, the pointer type's
// own record of it, is filled in once the name is known.
struct pb_pending_pointee {
  pb_type* element;
  string_view name;  // as written, in the line's text
  text_span line;
};

// File numbers are literals #1 to #16 of a statement.
inline constexpr u64 PB_MAX_FILE_NUMBER = 16;

// What the routine's statements do with one file number: an OPEN of it, and
// the first other statement or function that names it. A number the
// routine names but never opens is refused at that statement: file numbers
// belong to the routine that opens them.
struct pb_file_number {
  u8 opened;
  u8 named;
  text_span first_named;
};

// One routine being lowered. Made zeroed by the routine lowering.
struct pb_lower_ctx {
  pb_frontend* fe;
  pb_routine* routine;  // null outside a routine
  ir_builder builder;
  ir_function* function;
  ir_basic_block* entry_block;
  vector vars;       // pb_var copies in creation order
  hash_map var_map;  // name -> live pb_var*
  u32 block_counter;
  u32 string_counter;
  string_view name_prefix;
  // Used by the library-statement layer only. The routine's file numbers
  // are one array of PB_MAX_FILE_NUMBER i64 cells, the handle of number n at
  // index n - 1 (0: not open), made and cleared in the entry block by the
  // first file statement (its id 0 until then): whether a number is open is
  // a fact of the run, which every statement of the routine reads there.
  ir_value file_cells;
  pb_file_number file_numbers[PB_MAX_FILE_NUMBER + 1];  // index 0 unused
  // File numbers as written ("#17", "#F", folded) that a refused OPEN of
  // the routine named: its message is the only one about them, so later
  // statements on them fail without another.
  std::vector<std::string> refused_file_numbers;
  u8 in_asmdata;
  byte_buffer asmdata;
  string_view asmdata_block;
  text_span asmdata_span;  // the line that opened the ASMDATA block
  void* extension;  // state of the statement and builtin layers
  // The statement being lowered, a view into its line: a place written at
  // its end ends it, and text after such a place is the statement's
  // leftover. Its line: where a name of it that is no view into the source
  // is reported. Both empty while no statement is lowered.
  string_view statement;
  text_span statement_line;
  // A context made to read one constant while a routine is lowered: that
  // routine, whose variables and CONSTs a name of the constant finds before
  // an equate of its name (null in every other context).
  pb_lower_ctx* names_in_sight;
};

// True when the sink holds more errors than `before`.
inline bool pb_errors_reported(const pb_frontend* fe, u64 before) {
  return fe && fe->diagnostics && fe->diagnostics->error_count > before;
}

}  // namespace korvex
