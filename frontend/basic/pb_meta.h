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
// Whether a line is an #INCLUDE or #INCLUDE ONCE metastatement.
bool pb_is_include_line(string_view text);
// The #INCLUDE line at `index`, outside the routines, is replaced by the
// logical lines of its file (none for an #INCLUDE ONCE of a file read
// before), so the declaration scan and every later pass read them in its
// place; their macros are recorded at once. A nesting deeper than
// PB_MAX_INCLUDE_DEPTH, a missing file and too many included lines are
// reported on the #INCLUDE line.
comp_status pb_splice_module_include(comp_status* status, pb_frontend* fe, u64 index);

comp_status pb_pp_handle(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span);
// Why a metastatement line is refused: the message (null when the line is
// fine) and the text it concerns (may be empty).
struct pb_pp_fault {
  const char* message;
  string_view named;
};
// Whether a metastatement line (`line`, from its '#') is one the compiler
// knows, followed by what it takes: the fault names an unknown
// metastatement ("#FROBNICATE") or the words one does not take ("#COMPILE
// takes EXE, DLL, CONSOLE or GUI" 'DL'). One table holds every
// metastatement and its words.
pb_pp_fault pb_pp_check_metastatement(string_view line);
// Whether the metastatement (its text after the '#') is #DIM ALL, whatever
// blanks stand between its words.
bool pb_pp_is_dim_all(string_view meta);
// One open #IF level: whether its current branch is compiled (0) or not,
// the #IF line that opened it, and whether its #ELSE was met (no branch
// may follow that).
struct pb_pp_level {
  u32 flag;
  text_span span;
  u8 after_else;
};
// The truth of an #IF or #ELSEIF condition: a constant expression whose
// operands AND, OR and NOT join as truths. A condition that does not read
// (not constant, nested deeper than PB_MAX_EXPRESSION_DEPTH, missing) is
// false and sets `fault`.
bool pb_pp_eval(pb_frontend* fe, string_view text, pb_pp_fault* fault = nullptr);
// Applies a #IF, #ELSEIF, #ELSE, #ENDIF or #ERROR line (`text`: what
// follows the '#'; `span`: the line) to a stack of pb_pp_level; any other
// text leaves the stack alone. A line to refuse (a condition that does not
// read, #ELSE without #IF, #ERROR in a compiled branch) sets `fault`; the
// caller that owns the lines reports it. `line`: the index of the line in
// the program's lines, whose condition sees only the equates defined above
// it; PB_NPOS sees them all.
comp_status pb_pp_condition(comp_status* status, pb_frontend* fe, vector* stack, string_view text, text_span span,
                            pb_pp_fault* fault, u64 line);
// The innermost open level; null when none is open.
const pb_pp_level* pb_pp_open_level(vector* stack);
// True inside a branch that is not compiled.
bool pb_pp_skipping(vector* stack);

}  // namespace korvex
