// The C preprocessor: turns one C source file, with every file it includes,
// into one text that the C tokenizer reads (and that "-E" writes). The
// preprocessor keeps its state in the C front end's c_parser: the macro
// tables, the module whose arena receives every text, the options, the
// diagnostic sink, the source file and the line counter.
#pragma once

#include "frontend/c/c_pp_expand.h"
#include "frontend/c/c_pp_expr.h"
#include "frontend/c/c_pp_macros.h"
#include "frontend/c/c_pp_text.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"

namespace korvex {

struct c_options;

// Defines the predefined macros (__STDC__, __STDC_VERSION__ by -std=,
// __STDC_HOSTED__, __FILE__, __LINE__, the calling-convention and attribute
// words, ...). The parser's macro vectors must exist.
comp_status c_predefine_c17_macros(comp_status* status, c_parser* parser);
// Applies the options' "-D" texts in order, then the "-U" names.
comp_status c_apply_command_line_macros(comp_status* status, c_parser* parser);

// Preprocesses the source text into one text in the module's arena: lines
// spliced at backslash-newline, comments removed, conditionals resolved,
// includes inlined, macros expanded in source order; every kept line ends
// with one LF, empty lines and directive lines are left out. The caller sets
// parser->line to 1 first. Failures: status 3 "C include path not found",
// status 4 for an unreadable include, status 5 after a reported error (such
// as "C preprocessor #error reached"), status 1 when memory runs out.
comp_status c_preprocess_c17(comp_status* status, c_parser* parser, const string_view* source_text,
                             string_view* out);
// Does nothing and succeeds; the compile entry calls it after preprocessing.
comp_status c_collect_object_macros(comp_status* status, c_parser* parser);

// Removes every backslash-newline (LF or CR LF); returns the input view
// itself when there is none, else an arena copy.
comp_status c_splice_backslash_newlines(comp_status* status, c_parser* parser, const string_view* text,
                                        string_view* out);

// "-E": preprocesses one C source with the predefined macros and the
// options' -D/-U, include paths and C standard (opts may be null). The text
// lives in the given arena. Null source, arena or out: status 2
// "c_frontend_preprocess_to_buffer". Errors are also pushed into the sink,
// at the included file's own position when `sources` is given (as for
// c_frontend_build_ir_with_options).
comp_status c_frontend_preprocess_to_buffer(comp_status* status, const source_file* source,
                                            diagnostic_sink* sink, arena* a, const c_options* opts,
                                            string_view* out, source_manager* sources = nullptr);

}  // namespace korvex
