// BASIC builtin functions: the dispatcher that the expression parser calls
// for `NAME(arguments)` and for a bare name that is no variable, and the
// pieces shared by the builtin families.
//
// A call is tried in three stages: the string fast path, the math fast path,
// then the chain of builtin entries. All three are found by one lookup of
// the upper-cased name in a sorted table, so a call costs a binary search,
// not a walk over several hundred names. A name's chain entry, once found,
// always ends the call; status 3 "not a constant builtin" means that no
// builtin took the call and the caller may try a user FUNCTION. Before any
// stage runs, the call's argument count is checked against the counts of
// the name's row; a count outside them is reported at the name.
//
// `pb_builtin_call` itself is declared with the core's records in
// frontend/basic/pb_frontend.h.
#pragma once

#include <string_view>

#include "frontend/basic/pb_frontend.h"

namespace korvex {

// One call as every builtin entry sees it. `arg1` .. `arg3` are null past
// the end of the argument vector.
struct pb_builtin_args {
  pb_expr_lexer* lexer;
  pb_lower_ctx* ctx;
  string_view name;  // as written, suffix included ("LEFT$")
  vector* args;      // pb_value, in source order
  u64 argc;
  pb_value* arg1;
  pb_value* arg2;
  pb_value* arg3;
  text_span span;  // the lexer's current span, given to every instruction
  // Set by a fast path that refused the call after a failed conversion; the
  // chain entry of the name then gives its neutral value at once instead of
  // converting again (and reporting the same error twice).
  u8 fast_conversion_failed;
  // A text argument is a WSTRING (pb_wstring.h): the text routines the call
  // emits run on the UTF-16 forms of its texts, and nothing folds.
  u8 utf16;
};

// A chain entry: ends the call with its status and `out`.
using pb_builtin_handler = comp_status (*)(comp_status* status, pb_builtin_args* call, pb_value* out);
// A fast path: `out` and the status count only when it sets `handled`.
using pb_builtin_fast_handler = comp_status (*)(comp_status* status, pb_builtin_args* call, pb_value* out,
                                                u8* handled);

// An upper bound on the argument count that means "as many as written".
constexpr u8 PB_BUILTIN_ANY_COUNT = 255;

// One row of a family's table: a name (upper case), the argument counts
// that it accepts and its handlers. A call with a count outside
// `min_args` .. `max_args` is refused before any handler runs. The
// dispatcher joins the rows of one name from the families and gives the
// joined entry the kinds of arguments the name takes, which are checked
// before any handler runs as well.
struct pb_builtin_entry {
  const char* name;
  u8 min_args;
  u8 max_args;  // PB_BUILTIN_ANY_COUNT: no upper bound
  pb_builtin_handler chain;
  pb_builtin_fast_handler string_fast;
  pb_builtin_fast_handler math_fast;
  // The forms the builtin takes, named in the message of a call with
  // another count where the count alone would not say ("RND or RND(x)").
  const char* forms = nullptr;
  // One letter per argument: 'n' a number, 't' a text, '*' either (or an
  // array or a VARIANT). Lists for different argument counts are separated
  // by '|': the one as long as the call's arguments is used, else the last,
  // whose last letter stands for every further argument. Null: any kinds.
  const char* kinds = nullptr;
};

// The rows of each family, in chain order.
const pb_builtin_entry* pb_builtin_string_table(u64* count);
const pb_builtin_entry* pb_builtin_text_table(u64* count);
const pb_builtin_entry* pb_builtin_number_table(u64* count);
const pb_builtin_entry* pb_builtin_system_table(u64* count);

// The joined entry of a name (ASCII case ignored, whole name), or null.
const pb_builtin_entry* pb_builtin_lookup(string_view name);
// True when `name` (ASCII case ignored) is a builtin of any stage.
bool pb_builtin_is_known(string_view name);
// True when a variable made under `name` would take a builtin's name: the
// name is a builtin's as written, or has the key (pb_name_key) of a builtin
// that a name alone reads, with or without arguments (ERR, TIMER, TIME$:
// `err%` and `timer!` are ERR and TIMER with a suffix).
bool pb_builtin_owns_name(string_view name);

// The two fast paths: they clear `handled`, and set it when they take the
// call.
comp_status pb_builtin_call_string(comp_status* status, pb_expr_lexer* lexer, const string_view* name,
                                   vector* args, pb_value* out, u8* handled);
comp_status pb_builtin_call_math(comp_status* status, pb_expr_lexer* lexer, const string_view* name, vector* args,
                                 pb_value* out, u8* handled);

// ---------------------------------------------------------------------------
// Helpers shared by the families
// ---------------------------------------------------------------------------

bool pb_builtin_args_init(pb_builtin_args* call, pb_expr_lexer* lexer, string_view name, vector* args);
pb_value* pb_builtin_arg(const pb_builtin_args* call, u64 index);

// Argument tests, all false for a null argument.
bool pb_builtin_is_string(const pb_value* v);        // kind 3
bool pb_builtin_is_string_const(const pb_value* v);  // kind 3 with a constant text
bool pb_builtin_is_int_const(const pb_value* v);
bool pb_builtin_is_float_const(const pb_value* v);
std::string_view pb_builtin_text(const pb_value* v);

// Conversions of an argument to IR: true on success. A failure has pushed
// the conversion's own diagnostic; its status is left in `status`.
bool pb_builtin_to_int(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out);
// As pb_builtin_to_int, a bool-typed result cast to i64.
bool pb_builtin_to_i64(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out);
bool pb_builtin_to_float(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out);
bool pb_builtin_to_ptr(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out);
ir_value pb_builtin_i64_const(i64 value);
ir_value pb_builtin_cast(pb_builtin_args* call, const ir_value* value, const ir_type& target);

// Results. Each writes `out` and returns status ok, except where it says.
comp_status pb_builtin_int(comp_status* status, pb_value* out, i64 value);
comp_status pb_builtin_float(comp_status* status, pb_value* out, double value);
// A folded text: copied into the IR module's arena and made a string
// constant; status 1 with `fail_message` when the arena cannot supply it.
comp_status pb_builtin_text_result(comp_status* status, pb_builtin_args* call, std::string_view text,
                                   const char* fail_message, pb_value* out);
comp_status pb_builtin_empty_string(comp_status* status, pb_builtin_args* call, pb_value* out);
// A number's text as STR$ writes it (an integer in decimal, a floating
// value in 15 significant digits or a SINGLE in 7, a CUR amount exactly, a
// VARIANT's value): STR$, and FORMAT$ without a mask.
comp_status pb_builtin_number_text(comp_status* status, pb_builtin_args* call, const pb_value* value, pb_value* out);
// A value of `kind` with `has_ir` and the IR value, all else clear.
comp_status pb_builtin_ir_result(comp_status* status, pb_value* out, pb_value_kind kind, const ir_value* value);

// Refuses the call at the builtin's name: status 5 after the diagnostic
// "message 'NAME'".
comp_status pb_builtin_refuse(comp_status* status, const pb_builtin_args* call, const char* message);

// Emits a call of a run-time routine by name; the result value (zero when
// the call produced none or the return type is void). In a call given a
// WSTRING, a text routine runs on the UTF-16 forms (pb_emit_text_routine).
ir_value pb_builtin_emit_call(pb_builtin_args* call, const char* routine, const ir_type& return_type,
                              const ir_value* args, u64 count);
// Emits the call with an i64 or f64 result and makes the integer (kind 1) or
// float (kind 2) result value.
comp_status pb_builtin_int_call(comp_status* status, pb_builtin_args* call, const char* routine,
                                const ir_value* args, u64 count, pb_value* out);
comp_status pb_builtin_float_call(comp_status* status, pb_builtin_args* call, const char* routine,
                                  const ir_value* args, u64 count, pb_value* out);
// Through pb_emit_runtime_string_call: an owned string result.
comp_status pb_builtin_string_call(comp_status* status, pb_builtin_args* call, const char* routine,
                                   const ir_value* args, u64 count, pb_value* out);

}  // namespace korvex
