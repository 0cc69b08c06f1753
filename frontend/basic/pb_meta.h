// BASIC (DE/ZOROZ) front end, metastatements: #INCLUDE files read and
// spliced into the program's lines, the table of metastatements and their
// words, and conditional compilation (#IF, #ELSEIF, #ELSE, #ENDIF, #ERROR)
// over a stack of open levels.
#pragma once

#include "frontend/basic/pb_frontend.h"

namespace korvex {

// The text of an #INCLUDE file, read whole: the name as written, then with
// '/' for each backslash, each relative to the current directory and then
// to the source's. A missing or unreadable file is reported on `span` with
// `missing_message`; an empty file gives an empty text. With a source
// manager the file is added to it under the path it was found by, `file_id`
// receives its id and `span` is kept as the line that included it (the
// text is then the manager's copy); without one `file_id` is 0.
comp_status pb_read_include(comp_status* status, pb_frontend* fe, string_view name, text_span span,
                            const char* missing_message, string_view* text, u32* file_id);
// #INCLUDE ONCE: whether the file of that name was included before (body or
// module level); the first question records it.
bool pb_include_once_seen(comp_status* status, pb_frontend* fe, string_view name);
// The file name of an #INCLUDE line's text, without its quotes.
string_view pb_include_name(string_view text);
// The #INCLUDE line at `index`, outside the routines, is replaced by the
// logical lines of its file (none for an #INCLUDE ONCE of a file read
// before), so the declaration scan and every later pass read them in its
// place; their macros are recorded at once. A nesting deeper than
// PB_MAX_INCLUDE_DEPTH, a missing file and too many included lines are
// reported on the #INCLUDE line.
comp_status pb_splice_module_include(comp_status* status, pb_frontend* fe, u64 index);

// The metastatements whose action the front end carries out; every other
// one it knows is read, its words checked, and changes nothing here.
enum class pb_meta_kind : u8 {
  unknown,   // no metastatement the compiler knows (or no '#' line)
  accepted,  // read and checked, changes nothing
  compile,
  dim,
  debug,
  include,
  if_,
  elseif,
  else_,
  endif,
  error,
  define,
  undef,
  hook,
  endhook,
  asm_block,
  endasm,
};

// Why a metastatement line is refused: the message (null when the line is
// fine) and the text it concerns (may be empty).
struct pb_pp_fault {
  const char* message;
  string_view named;
  // `named` is text left after what the line takes, a view into the line:
  // reported at its column by the one end check.
  u8 tail;
};

// One metastatement line as the one reader of them reads it.
struct pb_meta_line {
  pb_meta_kind kind;
  // What follows its name, trimmed; a comment after what the line takes
  // (REM ...) is left out.
  string_view operand;
  pb_pp_fault fault;
};

// Reads a metastatement line (`line`: from its '#') as every pass reads it,
// in a branch of #IF that is compiled and in one that is not alike: one
// table holds every metastatement and what it takes. The fault names an
// unknown metastatement ("#FROBNICATE"), words one does not take
// ("#COMPILE takes EXE, DLL, CONSOLE or GUI" 'DL'), and text after what it
// takes (`tail`: "#ENDIF takes nothing after it" 'junk', "#UNDEF takes one
// name" ', QB'); a REM after what a line takes is a comment. The condition
// of #IF and #ELSEIF is left whole in `operand`, for pb_pp_line. A line
// that does not start with '#' is of kind unknown without a fault.
pb_meta_line pb_meta_read(string_view line);
// The line that closes the block a metastatement of `kind` opens
// ("#ENDASM" for #ASM, "#ENDHOOK" for #HOOK); null for one that opens none.
const char* pb_meta_closer(pb_meta_kind kind);
// The first of the program's lines `from` to `end` (not included) that
// closes the block a metastatement of `kind` opens; `end` when none does.
u64 pb_meta_block_end(const pb_frontend* fe, u64 from, u64 end, pb_meta_kind kind);
// Reports the fault of the metastatement line at `span`: text left after
// what it takes through the one end check (pb_check_statement_end), at the
// text's column; any other at the line. The status is then STATUS_REPORTED.
comp_status pb_pp_report(comp_status* status, pb_frontend* fe, text_span span, const pb_pp_fault& fault);
// One open #IF level: whether its current branch is compiled (0) or not,
// the #IF line that opened it, and whether its #ELSE was met (no branch
// may follow that).
struct pb_pp_level {
  u32 flag;
  text_span span;
  u8 after_else;
  // The level stands for a skipped branch around the lines read (a
  // routine's body in it): none of their branch words reaches it.
  u8 outside;
};
// The truth of an #IF or #ELSEIF condition: a constant expression whose
// operands AND, OR and NOT join as truths. A condition that does not read
// (not constant, nested deeper than PB_MAX_EXPRESSION_DEPTH, missing) is
// false and sets `fault`.
bool pb_pp_eval(pb_frontend* fe, string_view text, pb_pp_fault* fault = nullptr);
// Reads the metastatement line `line` (from its '#'; `span`: the line)
// with pb_meta_read into `out` and applies an #IF, #ELSEIF, #ELSE, #ENDIF
// or #ERROR to a stack of pb_pp_level; any other line leaves the stack
// alone. The condition of #IF and #ELSEIF is read to its end in a compiled
// branch and in a skipped one alike, and its value taken in a compiled
// one. A line to refuse (the reader's fault, text after a condition, a
// condition that does not read, #ELSE without #IF, #ERROR in a compiled
// branch) sets `out->fault`; the caller that owns the lines reports it.
// `index`: the index of the line in the program's lines, whose condition
// sees the equates as its line finds them; PB_NPOS sees them all.
comp_status pb_pp_line(comp_status* status, pb_frontend* fe, vector* stack, string_view line, text_span span,
                       u64 index, pb_meta_line* out);
// The name in quotes after #COMPILE EXE or #COMPILE DLL (`operand`: the
// words after #COMPILE); empty when none is written.
string_view pb_compile_output_name(string_view operand);
// The name and the value of a #DEFINE line's operand: the text before its
// first blank and the rest; false without a value.
bool pb_define_parts(string_view operand, string_view* name, string_view* value);
// #DEBUG HOOKS ON or OFF (`operand`: the words after #DEBUG).
void pb_set_debug_hooks(pb_frontend* fe, string_view operand);
// #HOOK name handler (`operand`: the text after #HOOK): the hook is
// recorded when both are written.
comp_status pb_record_hook(comp_status* status, pb_frontend* fe, string_view operand);
// The innermost open level of the lines read (not one that stands for a
// branch around them); null when none is open.
const pb_pp_level* pb_pp_open_level(vector* stack);
// True inside a branch that is not compiled.
bool pb_pp_skipping(vector* stack);
// A metastatement line of a routine's body (from its '#'), in a compiled
// branch or a skipped one: read, refused when the reader refuses it, and
// carried out in a compiled branch (#INCLUDE, #DIM ALL, the #IF levels,
// #DEBUG HOOKS, #HOOK, and the #DEFINE and #UNDEF of an included file).
comp_status pb_lower_metastatement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span);

}  // namespace korvex
