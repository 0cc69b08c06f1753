// BASIC front end: text scanning, keyword matching, number reading and
// diagnostics. Statements are recognised on their text, so these small
// operations are what every layer of the front end is built from.
#pragma once

#include <initializer_list>

#include "frontend/basic/pb_scan.h"
#include "support/arena.h"
#include "support/diagnostics.h"
#include "support/status.h"
#include "support/string_view.h"

namespace korvex {

struct pb_frontend;  // pb_core.h
struct pb_lower_ctx;  // pb_core.h

// ---------------------------------------------------------------------------
// Text scanning and keyword matching
// ---------------------------------------------------------------------------

bool pb_is_space(u8 c);
bool pb_is_ident_start(u8 c);
bool pb_is_ident_part(u8 c);
u8 pb_ascii_lower(u8 c);
u8 pb_ascii_upper(u8 c);

string_view pb_trim(string_view text);
string_view pb_trimmed_string_sv(string_view text, bool left, bool right);
string_view pb_scan_ident(string_view* cursor);

bool pb_sv_ieq(string_view a, string_view b);
bool pb_sv_ieq_cstr(string_view text, const char* keyword);
// The words of a keyword are tokens: each blank of `keyword` stands for
// any run of blanks and tabs in the text ("END IF" is "END  IF" and
// "END<tab>IF"); letters match in either case. pb_keyword_length gives
// how many bytes of `text` the keyword takes from its start, PB_NPOS when
// the text does not begin with it; pb_keyword_word_length also asks that
// no name byte follows. Every keyword test below is made of these two.
u64 pb_keyword_length(string_view text, const char* keyword);
u64 pb_keyword_word_length(string_view text, const char* keyword);
bool pb_starts_with_i(string_view text, const char* keyword);
bool pb_keyword_boundary_after(string_view text, u64 position);
bool pb_starts_with_keyword(string_view text, const char* keyword);
string_view pb_after_keyword(string_view text, const char* keyword);
bool pb_is_keyword_line(string_view text, const char* keyword);

string_view pb_strip_comment(string_view physical_line);

// True for a GLOBAL memory statement (GLOBAL ALLOC, FREE, LOCK, UNLOCK,
// SIZE, HANDLE, FLAGS); a line whose word after the pair is AS declares a
// variable of that name ("GLOBAL size AS LONG").
bool pb_is_global_memory_statement(string_view line);

string_view pb_arena_sv(arena* a, string_view text);
string_view pb_arena_cstr(pb_frontend* fe, const char* text);
string_view pb_join_sv(arena* a, string_view left, string_view right);
string_view pb_upper_sv(arena* a, string_view text);
string_view pb_lower_sv(arena* a, string_view text);
string_view pb_i64_to_sv(arena* a, i64 value);

// A decimal integer with an optional sign; *ok is false for any other text
// and for one past the 64-bit signed range.
i64 pb_parse_i64_sv(string_view text, bool* ok);
// Decimal digits alone, up to 2^64 - 1 (data directives write such values).
u64 pb_parse_u64_sv(string_view text, bool* ok);
double pb_parse_double_sv(string_view text, bool* ok);

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

inline constexpr u32 PB_DIAG_CODE = 10001;
inline constexpr u32 PB_DIAG_STUB_CODE = 10004;

comp_status pb_diag_ex(comp_status* status, pb_frontend* fe, text_span span, u32 code, const char* message);
comp_status pb_diag(comp_status* status, pb_frontend* fe, text_span span, const char* message);
comp_status pb_diag_fn(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message);
comp_status pb_diag_fn_ex(comp_status* status, pb_lower_ctx* ctx, text_span span, u32 code, const char* message);
// Reports a user error like pb_diag_fn and then returns status 5
// (STATUS_REPORTED) with the message, so that the operation that found the
// error stops and its callers stop with it instead of going on with a value
// that does not exist. The expression evaluator, the conversions, the stores
// and the declaration statements report this way; a statement handler that
// gets status 5 back knows the diagnostic is already recorded and may go on
// with the next statement.
comp_status pb_report(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message);
// The same, with the name the message concerns after it: message 'name'.
comp_status pb_diag_named(comp_status* status, pb_frontend* fe, text_span span, const char* message,
                          string_view name);
// A warning, which does not fail the compile: message 'name' at `span`.
comp_status pb_warn_named(comp_status* status, pb_frontend* fe, text_span span, const std::string& message,
                          string_view name);
comp_status pb_report_named(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message,
                            string_view name);
// The same with a message made for the occasion: the diagnostic and the
// status keep the text, so it is copied into the module's arena first.
comp_status pb_report_named(comp_status* status, pb_lower_ctx* ctx, text_span span, const std::string& message,
                            string_view name);
// The end of a statement: `left` is the text of the statement (a view into
// its line) that its reader did not take. Nothing may stand there: text
// left is refused at its column, naming it, with `message` ("END TYPE takes
// nothing after it") or the general one; the status is then
// STATUS_REPORTED. Every reader that stops before its statement's end
// hands what it left here.
comp_status pb_check_statement_end(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                                   const char* message = nullptr);
extern const char PB_TEXT_AFTER_STATEMENT[];
// Whether text a reader stopped before begins as a further word would (a
// name, a number, a quoted text), not as an operator or separator that
// continues what was read.
bool pb_begins_word(string_view left);
comp_status pb_check_statement_end(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                                   const std::string& message);
// The same for a scan that goes on past the refused line (the declaration
// scan, the MACRO blocks): true when text was left and refused; *status
// stays ok after the report and fails only when the report could not be
// made.
bool pb_statement_left_text(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                            const std::string& message);
comp_status pb_stmt_stub(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* statement);
comp_status pb_diag_note(comp_status* status, pb_frontend* fe, text_span span, u32 code, const char* message,
                         const char* note);
// pb_diag_fn for a message made at compile time; it must outlive the sink
// (a module-arena text).
comp_status pb_diag_text(comp_status* status, pb_frontend* fe, text_span span, string_view message);
comp_status pb_diag_fn_text(comp_status* status, pb_lower_ctx* ctx, text_span span, string_view message);
// After an error on a line of macro `name`'s body: a note naming the use
// at `use` that expanded it ("expanded from macro Name at prog.bas:6").
comp_status pb_note_macro_use(comp_status* status, pb_frontend* fe, string_view name, text_span use);
// Where `text` stands in the source: its own span when it is a view into
// the source's text or an included file's, or into a text pb_join_mapped
// made from pieces of them (where the piece it lies in stands); else
// `elsewhere` (a text made by the compiler).
text_span pb_span_of(const pb_frontend* fe, string_view text, text_span elsewhere);
// One copy of `pieces` joined in the module's arena (a line continued with
// `_`, a declaration list read again with its shared type after each
// name), remembering where each piece came from, so that pb_span_of finds
// a word of the copy where it is written. A piece the compiler adds (" AS
// ") stands nowhere. Null data when memory runs out.
string_view pb_join_mapped(pb_frontend* fe, std::initializer_list<string_view> pieces);
string_view pb_join_mapped(pb_frontend* fe, const string_view* pieces, u64 count);

}  // namespace korvex
