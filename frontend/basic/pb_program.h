// BASIC front end: the records of one program's source and its module-level
// declarations: logical lines, macros, routines and their parameters,
// equates, TYPEs and typedefs, hooks, inline assembly, imports and GLOBALs.
#pragma once

#include "frontend/basic/pb_type.h"
#include "ir/ir.h"
#include "support/hash_map.h"
#include "support/source_manager.h"
#include "support/string_view.h"
#include "support/vector.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Source lines, macros, routines and module-level declarations
// ---------------------------------------------------------------------------

struct pb_line {
  string_view text;  // comment-free, continuations joined, trimmed, never empty
  text_span span;    // its place: an included line's in its own file
  u32 include_depth;  // 0 for the source's own lines, n for a file included n deep
  // The line stands in a branch of #IF that is not compiled, as the
  // declaration scan judged it in source order (for an #IF, #ELSEIF, #ELSE
  // or #ENDIF line: the lines after it).
  u8 skipped;
  // The equates the line defines were recorded before the scan: it stands
  // outside every #IF, and every condition knows them.
  u8 equates_read;
  // The line heads a THREAD FUNCTION or THREAD SUB (the word THREAD is
  // taken off its text by the declaration scan).
  u8 thread_header;
};

struct pb_macro {
  string_view name;
  vector params;      // string_view
  vector temps;       // string_view, the MACROTEMP names
  vector body_lines;  // string_view
  vector body_spans;  // text_span: where each body line stands
};

struct pb_param {
  string_view name;
  text_span span;  // where the header writes the name (empty when unknown)
  pb_type type;
  u8 by_reference;
  u8 optional;
  u8 has_default;
  string_view default_text;
};

// An array parameter is written "name()" and takes a whole array.
inline bool pb_param_is_array(const pb_param* p) {
  return p->name.length >= 2 && p->name.data[p->name.length - 1] == ')';
}
// The name of an array parameter without its "()", as the body writes it.
string_view pb_param_array_name(const pb_param* p);

struct pb_routine {
  string_view name;
  pb_type return_type;
  vector params;          // pb_param
  u64 header_line;
  u64 first_body_line;    // all bits set for a DECLARE
  u64 end_line;           // index of the END line; all bits set for a DECLARE
  text_span span;
  u8 is_sub;
  u8 declare_only;
  string_view library;
  string_view alias;
  u8 by_ordinal;
  i64 ordinal;
  u8 exported;  // the header holds the word EXPORT after the name
  u8 takes_more;  // the parameter list ends in VARARG: further arguments may follow
  u8 runs_on_thread;  // a THREAD FUNCTION or THREAD SUB: THREAD CREATE starts it
  // The compiler's own routine that gives the GLOBALs declared outside every
  // routine the values of their initializers; it has no lines of its own.
  u8 initializes_globals;
  // The compiler's own routine that a DLL's unload runs: it releases what
  // the GLOBALs and STATICs own (pb_outside.h); no lines of its own either.
  u8 releases_module;
};

// Where a numeric equate written as an expression stands: its value is read
// once, after the declaration scan, by the expression reader.
enum pb_equate_fold : u8 {
  PB_EQUATE_SETTLED = 0,       // the value is what has_int / has_float / has_text say
  PB_EQUATE_PENDING = 1,       // text_value is still to be read as a number
  PB_EQUATE_FOLDING = 2,       // being read now: a value that reaches its own name is no constant
  PB_EQUATE_NOT_CONSTANT = 3,  // text_value is no constant expression
  PB_EQUATE_PENDING_TEXT = 4,  // a text equate whose text_value is still to be read as a text
};

struct pb_equate {
  string_view name;
  i64 int_value;
  double float_value;  // the value of a numeric equate that reads as a float (%HALF = %N / 2)
  string_view text_value;
  u8 has_int;
  u8 has_float;
  u8 has_text;
  pb_equate_fold fold;
  u8 text_folded;  // text_value is the value read from the text as written
  u8 sigil;        // '%' or '$' as the definition writes it; 0 for CONST, ENUM and #DEFINE
  u8 divides_by_zero;  // the value read as written divides by zero
  u8 whole_number;     // an ENUM member: a value that reads as no whole number is none
  // Index + 1 of the line that defines it (for a removal, of its #UNDEF
  // line); 0 for the predefined equates. A file included inside a routine
  // defines its equates at its #INCLUDE line.
  u64 defined_at;
  // It stands outside every #IF among the source's own lines (or in a file
  // included inside a routine): every condition of #IF knows it, also one
  // above its line, unless an #UNDEF names it (pb_equate_in_force).
  u8 everywhere;
  // An #UNDEF of the name: from its line on the name has no value, until a
  // later definition. It holds no value itself.
  u8 removes;
  // Index + 1 of the record of the same name recorded before this one; 0
  // for the first. Set by the name index (pb_frontend::equate_index).
  u64 earlier_of_name;
  text_span span;  // the defining line
};

struct pb_typedef {
  string_view name;
  pb_type type;
};

struct pb_udt_field {
  string_view name;
  pb_type type;
  i64 offset;
  i64 size;
};

struct pb_udt {
  string_view name;
  vector fields;  // pb_udt_field
  u64 size;       // multiple of 8
  // The fields by their names' keys (pb_name_key: `r.x` reaches a field
  // declared `x&`): index + 1 in `fields`, extended on lookup with the
  // fields pushed since (pb_find_udt_field).
  hash_map field_index;
  u64 fields_indexed;
};

struct pb_hook {
  string_view hooked_name;
  string_view handler;
};

struct pb_asm_text {
  string_view text;  // every line followed by CR LF, NUL-terminated
  u64 first_line;
};

struct pb_import_row {
  string_view library;
  string_view symbol;
  string_view routine_name;
  u16 ordinal;
  u8 by_ordinal;
};

// A line that holds a GLOBAL statement.
struct pb_global_line {
  u64 index;           // in the front end's lines
  u8 module_level;     // outside every routine
  u8 has_initializer;  // one of its GLOBAL statements has "= value"
};

struct pb_global_row {
  string_view name;
  ir_type type;
};

}  // namespace korvex
