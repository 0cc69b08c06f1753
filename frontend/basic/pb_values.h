// BASIC front end, values and conversions: the expression tokenizer and
// evaluator, loads of variables, conversions between value kinds, CUR amounts,
// run-time strings and the cleanup hooks. Built on the core records.

#pragma once

#include "frontend/basic/pb_core.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Expression tokenizer
// ---------------------------------------------------------------------------

enum pb_token_kind : u32 {
  PB_TOK_END = 0,
  PB_TOK_NAME = 1,
  PB_TOK_NUMBER = 2,
  PB_TOK_STRING = 3,
  PB_TOK_LPAREN = 4,
  PB_TOK_RPAREN = 5,
  PB_TOK_LBRACKET = 6,
  PB_TOK_RBRACKET = 7,
  PB_TOK_COMMA = 8,
  PB_TOK_DOT = 9,
  PB_TOK_AT = 10,
  PB_TOK_PLUS = 11,
  PB_TOK_MINUS = 12,
  PB_TOK_STAR = 13,
  PB_TOK_SLASH = 14,
  PB_TOK_BACKSLASH = 15,
  PB_TOK_AMP = 16,
  PB_TOK_EQ = 17,
  PB_TOK_NE = 18,
  PB_TOK_LT = 19,
  PB_TOK_LE = 20,
  PB_TOK_GT = 21,
  PB_TOK_GE = 22,
  PB_TOK_AND = 23,
  PB_TOK_OR = 24,
  PB_TOK_MOD = 25,
  PB_TOK_NOT = 26,
  PB_TOK_XOR = 27,
  PB_TOK_SHL = 28,
  PB_TOK_SHR = 29,
  PB_TOK_CARET = 30,
  PB_TOK_EQV = 31,
  PB_TOK_IMP = 32,
  PB_TOK_IS = 33,
  PB_TOK_LIKE = 34,
  PB_TOK_ALIKE = 35,
  PB_TOK_ROTATE = 36,
  PB_TOK_INVALID = 37,  // a byte that starts no token: no level takes it
};

struct pb_expr_token {
  pb_token_kind kind;
  string_view text;
  i64 int_value;
  double float_value;
  u8 is_float;
  u8 bad_digit;       // a number: &O or &B holds a digit its base lacks
  u8 too_wide;        // a number: &H, &O or &B holds more than 64 bits
  u8 doubled_quotes;  // a string: string_value holds "" pairs, each one quote
  string_view string_value;
};

struct pb_expr_lexer {
  pb_lower_ctx* ctx;
  string_view text;
  u64 pos;
  pb_expr_token token;
  u64 token_start;  // where `token` begins in `text` (its length at the end)
  text_span span;
  u32 depth;  // primaries open around the current one
  // The binary operator being applied, as written (empty when the
  // operation was not read from the source: INCR's +).
  string_view op_written;
};

// ---------------------------------------------------------------------------
// Expressions
// ---------------------------------------------------------------------------

// A text folded at compile time is at most this long; a longer one is
// built at run time (SPACE$, STRING$, REPEAT$ and joins of texts) or
// reported ("string constant longer than 1 MiB").
inline constexpr u64 PB_FOLD_MAX_TEXT = u64{1} << 20;
// Parentheses, unary operators and calls nested deeper than this in one
// expression are reported instead of exhausting the compiler's stack.
inline constexpr u32 PB_MAX_EXPRESSION_DEPTH = 256;
// Equates folded inside one another, each naming one written further down:
// a longer chain is not followed, so it cannot exhaust the compiler's stack.
inline constexpr u32 PB_MAX_EQUATE_FOLD_DEPTH = 256;
// A variable read where a constant is read (a constant's value, a fixed
// length in a routine): its value is known only at run time.
inline constexpr const char* PB_KNOWN_AT_RUN_TIME = "a variable is no constant: its value is known only at run time";

void pb_expr_next(pb_expr_lexer* lexer);
void pb_expr_skip_space(pb_expr_lexer* lexer);
// Where `text` stops reading as the arguments of a call written without
// parentheses: the offset of an operand standing right after another
// ("SORT a()", "\"a\" AS \"b\"") or of a byte that begins no token ("#1",
// "a; b"); PB_NPOS when it reads to its end. Only the shape is read: the
// names, values and brackets are left to the call.
u64 pb_argument_list_stop(string_view text);
bool pb_token_is_ident(const pb_expr_token* token, const char* word);
// The place in the source of `text`, a part of the expression being parsed,
// when its bytes lie in the source (a logical line joined from continued
// lines or made by a macro does not); else the lexer's span.
text_span pb_expr_span_of(const pb_expr_lexer* lexer, string_view text);
// Reports `message` at the lexer's current token, naming it as written
// (at the expression's own place when the token has no text).
comp_status pb_expr_report_token(comp_status* status, pb_expr_lexer* lexer, const char* message);

comp_status pb_parse_primary(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
bool pb_as_const_float(const pb_value* value, double* out);
comp_status pb_parse_expression(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_logic(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_cmp(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_add(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_mul(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_binary_numeric(comp_status* status, pb_expr_lexer* lexer, pb_token_kind op, pb_value left, pb_value right,
                              pb_value* out);
// The message that refuses a join with a number ("a" & 5, "a" + 5): a
// number becomes a text with STR$. `op` is & or +.
const char* pb_number_join_message(pb_token_kind op);
comp_status pb_parse_argument_list(comp_status* status, pb_expr_lexer* lexer, vector* out);
// The symbol a call of the routine names: its own name, or for a DECLARE
// the import slot "__imp_" + alias (or name) when it has a LIB, else the
// alias (or name) itself.
string_view pb_routine_symbol(pb_frontend* fe, const pb_routine* routine);
// A call of the named user routine without arguments, as the statement
// forms "Name" and "CALL Name" write it; reports a missing argument.
comp_status pb_emit_user_call(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span,
                              pb_value* out);
// A statement's call of the program's routine `name` with the argument
// list `arguments` (the text between its parentheses, or after the name of
// a SUB called without them). A builtin of the same name does not take the
// call: the statement names the program's own routine.
comp_status pb_emit_routine_call(comp_status* status, pb_lower_ctx* ctx, string_view name, string_view arguments,
                                 text_span span);

// Evaluates the whole text as one expression: constants fold, everything
// else is emitted into the builder's current block. A user error is a
// diagnostic and status 5 (see pb_report); the out value is then not to be
// used. Internal failures of an IR step are status 7.
comp_status pb_eval_expr(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span, pb_value* out);
// The same for an expression that text may follow: `*stop` receives the
// offset in `text` of the first token after the expression (PB_NPOS when
// it reaches the end), which is left to the caller; with `stop` null, text
// after the expression is refused, as pb_eval_expr refuses it.
comp_status pb_eval_expr_prefix(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                pb_value* out, u64* stop);
comp_status pb_try_eval_expr(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                             pb_value* out);
comp_status pb_truthy_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                         ir_value* out);
// Whether a value has a truth, as a condition reads it: a number or a
// VARIANT. A text, a record or an array has none: refused at it (status
// 5). pb_truthy_ir asks it first, and so does every fold of a condition
// known while compiling, so a constant condition is refused as a variable
// one is.
comp_status pb_check_truth_kind(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span);

// The builtin functions of the dialect (written by the builtin layer). Status
// 3 "not a constant builtin" when no builtin takes the name.
comp_status pb_builtin_call(comp_status* status, pb_expr_lexer* lexer, string_view name, vector* args,
                            pb_value* out);

// ---------------------------------------------------------------------------
// Variable loads and conversions
// ---------------------------------------------------------------------------

// A variable with storage is always read from memory; only a variable
// without storage yields its known constants.
pb_value pb_var_value(pb_lower_ctx* ctx, pb_var* var, text_span span);
// The value as IR i64 (a compare result keeps its bool type), f64 or ptr.
// A value of the wrong sort is a diagnostic and status 5; *out is then left
// unchanged.
comp_status pb_value_require_int_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out);
comp_status pb_value_require_float_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                      text_span span, ir_value* out);
// A VARIANT gives its text (bestof_variant_to_string, the VARIANT's own
// text: borrowed), as a store of it into a STRING does.
comp_status pb_value_require_ptr_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out);
// The kind of a floating value made from `count` values (an operator's
// operands, MIN's and MAX's arguments): a SINGLE when one of them is a
// SINGLE and every other a SINGLE or an integer, else a DOUBLE.
bool pb_values_make_single(const pb_value* const* values, u64 count);
// Whether a value taken as a number where an integer or a float may stand
// is a float: a floating value, or a VARIANT, whose number is its value as a
// DOUBLE (a fraction it holds is kept; a text's number as VAL reads it).
bool pb_value_is_floating(const pb_value* value);
// `message` at the operand as written and naming it (pb_value::written, a
// long one by its first characters), or at `span` alone when the value was
// not parsed from the source.
comp_status pb_report_operand(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                              const char* message);
// The refusals of a value of the wrong kind, at the operand as written and
// naming it: "expression must be a number here, not a record 'r'".
comp_status pb_report_not_a_number(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span);
comp_status pb_report_not_a_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span);
// True when the text that pb_value_require_ptr_ir gives for the value is a
// fresh string its consumer takes over or frees: an owned string, but not
// a VARIANT, whose text stays inside it.
bool pb_value_owns_text(const pb_value* value);
// After a statement has written or copied the text of `value` (read as
// `text`): a text made for that use alone is freed, a VARIANT an operation
// made for it is cleared; a variable's text stays.
comp_status pb_release_used_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const ir_value* text,
                                 text_span span);
// VALI of a constant text, as the run time's bestof_val reads it
// (number_rules.h): NUMBER_RULE_WHOLE_READ with *out set,
// NUMBER_RULE_WHOLE_NONE for a text that reads as no number,
// NUMBER_RULE_WHOLE_PAST for a number past the 64-bit integers (the run
// time raises error 6 there). VAL: the same texts read as the nearest
// double (an integer of any length too), 0 for none, as bestof_val_number.
int pb_string_to_int(string_view text, i64* out);
double pb_string_to_number(string_view text);
// A floating value or CUR amount as the text PRINT, PRINT # and STR$ write:
// a float in 15 significant digits (7 for a SINGLE), a CUR amount exactly.
// A constant gives a constant text; any other value an owned text made at
// run time.
comp_status pb_value_number_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                 pb_value* out);
// PRINT USING and USING$: the number laid out by the mask text, an integer
// as it is, a floating value (a VARIANT's as a double) or CUR amount rounded
// half away from zero to the mask's fraction digits. Both constant: a
// constant text; else an owned text made at run time.
comp_status pb_value_using_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* mask, const pb_value* value,
                                text_span span, pb_value* out);

// A CUR place (variable, element, field, parameter, FUNCTION result) holds
// its amount times PB_CUR_FACTOR as an i64. Reading one gives the amount as
// a float value marked `is_cur`; storing into one takes any number and
// keeps it scaled, rounded half away from zero to the nearest
// ten-thousandth (whole numbers scale exactly).
inline constexpr i64 PB_CUR_FACTOR = 10000;
inline constexpr double PB_CUR_SCALE = static_cast<double>(PB_CUR_FACTOR);
pb_value pb_cur_value(pb_lower_ctx* ctx, const ir_value& scaled, text_span span);
comp_status pb_value_require_cur_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out);
// The one conversion of a store of a number into an integer or CUR place
// of `kind` (a variable, element or field, whatever statement stores it):
// the i64 the place holds, a CUR amount's scaled form, else the whole
// number (a fraction cut toward zero, error 6 past the 64-bit integers),
// which a BYTE, WORD or DWORD keeps modulo its width.
comp_status pb_value_for_int_place(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, pb_type_kind kind,
                                   text_span span, ir_value* out);
// The test every float-to-integer conversion makes: `real` (f64) outside
// [-2^63, 2^63), or a NaN, raises error 6 "Overflow". Gives the i64 1 when
// it fits and 0 when not, so the caller can give 0 as its failure result.
comp_status pb_emit_fits_i64(comp_status* status, pb_lower_ctx* ctx, const ir_value& real, text_span span,
                             ir_value* fits);
// A float constant with no i64 value is refused at its position: "value
// out of range" and the value as written (`written`), else as BASIC
// writes the float.
comp_status pb_report_out_of_range(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span);
// The scaled form of a constant amount; false when it has none (NaN, or
// beyond the 64-bit range).
bool pb_cur_scale_const(double amount, i64* out);
// The IR compare of a compare operator token (=, <>, <, <=, >, >=); 0 for
// any other token.
ir_opcode pb_compare_opcode(pb_token_kind op);
// A CUR amount known while compiling, from its scaled form.
pb_value pb_cur_const(i64 scaled);
// The scaled form of a decimal literal written with at most four places
// after its point (more only when they are zeros) and no exponent: exact,
// where its double may not be. False for any other text, or one whose
// scaled form does not fit 64 bits.
bool pb_decimal_scaled(string_view literal, i64* scaled);
// CUR arithmetic on the scaled integers: +, - and the comparisons of a CUR
// amount with a CUR amount, an integer or a decimal literal of at most four
// places; * by an integer, and / by an integer (rounded half away from
// zero). A result outside the CUR range raises error 6, a divisor 0 error
// 11 (both give 0), and either is refused where it folds. True when it
// decided the operation (the status then says how); false leaves it to the
// float operators. A refused fold names the operator as written
// (`op_written`), at its place when it lies in the source.
bool pb_cur_binary(comp_status* status, pb_lower_ctx* ctx, text_span span, pb_token_kind op, string_view op_written,
                   const pb_value& l, const pb_value& r, pb_value* out);
// ROUND of a CUR amount to `places` decimal places (null: to a whole
// number, given as an integer): the exact amount rounded half away from
// zero, as CUR arithmetic rounds, folded when both are known and at run
// time on the scaled form, never through a double. A result outside the
// CUR range raises error 6, and is refused where it folds. True when it
// decided the call (the status then says how); false for a value that is
// no CUR amount.
bool pb_cur_round(comp_status* status, pb_lower_ctx* ctx, text_span span, const pb_value& amount,
                  const pb_value* places, pb_value* out);
// -v of a CUR amount that has its scaled form, by the same rule.
comp_status pb_cur_negate(comp_status* status, pb_lower_ctx* ctx, const pb_value& v, text_span span, pb_value* out);
// x + y (or x - y when `add` is false) of two scaled amounts (i64), by the
// same rule.
comp_status pb_emit_cur_sum(comp_status* status, pb_lower_ctx* ctx, bool add, const ir_value& x, const ir_value& y,
                            text_span span, ir_value* out);

// ---------------------------------------------------------------------------
// Run-time strings, cleanup and hooks
// ---------------------------------------------------------------------------

// A wide string value (WSTRINGZ, UTF-16) as a new 8-bit string: its UTF-8
// form, owned by the caller. Any other value is given back as it is.
comp_status pb_value_wide_to_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                  pb_value* out);
comp_status pb_emit_runtime_string_call(comp_status* status, pb_lower_ctx* ctx, const char* routine,
                                        const ir_value* args, u64 count, text_span span, pb_value* result);
comp_status pb_emit_string_free_value(comp_status* status, pb_lower_ctx* ctx, const ir_value* value,
                                      text_span span);
// A fresh text or VARIANT that an expression holds while it evaluates more
// of itself (a left operand, an earlier argument) is noted in the routine's
// pending slots, so that an error raised meanwhile frees it; the hold ends,
// in reverse order, once the value is used. 0 when nothing was noted.
u32 pb_pending_hold(pb_lower_ctx* ctx, const pb_value& value, text_span span);
void pb_pending_end(pb_lower_ctx* ctx, u32 hold, text_span span);
// The address of a hold's slot (hold not 0): a slot lent to a routine the
// program calls, whose text or VARIANT the routine may replace there.
ir_value pb_pending_place(pb_lower_ctx* ctx, u32 hold, text_span span);
// Notes that the routine's array `var` is lent to a call through
// `descriptor` (the callee may replace its block).
void pb_note_lent_array(pb_lower_ctx* ctx, const pb_var* var, const ir_value& descriptor);
// Whether the end of a routine releases something that the variable owns:
// its text, VARIANT, container, the texts of its record or array, or its
// dynamic array's block.
bool pb_var_owns_releasable(pb_lower_ctx* ctx, const pb_var* var);
// Releases what a GLOBAL's or STATIC's cells own, as a routine's end
// releases a variable's (a dynamic array's block too, a fixed array's
// texts and VARIANTs), and leaves the cells empty.
comp_status pb_emit_module_var_release(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span);
// The release of the routine's variables its end makes (pb_emit_string_var_
// cleanup), for a routine an error leaves: a FUNCTION's result is released
// too, since no caller takes it.
comp_status pb_emit_unwind_var_cleanup(comp_status* status, pb_lower_ctx* ctx, text_span span);
bool pb_var_is_param(pb_lower_ctx* ctx, const pb_var* var);
// The place a pointer variable's pointer is held in: its slot from its
// declaration on, a GLOBAL's, a parameter's (a BYREF one's is the caller's
// place). False for a variable without storage.
bool pb_pointer_place(pb_lower_ctx* ctx, pb_var* var, const text_span* span, ir_value* out);
// Whether the routine's end releases what the variable holds: one with
// storage of the routine's own, not a reference, and of the parameters only
// those whose value is the routine's (a BYVAL text, a BYVAL VARIANT of a
// routine that is not exported, a BYVAL record copied on entry).
bool pb_var_released_at_end(pb_lower_ctx* ctx, const pb_var* var);
// Whether the text or VARIANT a caller gives the BYVAL parameter is the
// routine's from the call on, which releases it as its own: a STRING,
// WSTRING or VARIANT parameter of a routine of the program that is not
// exported.
bool pb_param_handed_over(const pb_routine* routine, const pb_param* param);
// Whether a record parameter is a copy the routine makes on entry (a BYVAL
// record of a known TYPE with storage of its own), which it then owns.
bool pb_param_record_copied(pb_lower_ctx* ctx, const pb_param* param, const pb_var* var);
comp_status pb_emit_string_var_cleanup(comp_status* status, pb_lower_ctx* ctx, text_span span);
comp_status pb_emit_console_cstr_literal(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span);

pb_hook* pb_find_hook(pb_frontend* fe, string_view name);
comp_status pb_emit_hook_call(comp_status* status, pb_lower_ctx* ctx, string_view name, u32 event, text_span span);
comp_status pb_emit_exit_hooks(comp_status* status, pb_lower_ctx* ctx, text_span span);

inline constexpr u32 PB_HOOK_READ = 1;
inline constexpr u32 PB_HOOK_ASSIGN = 2;
inline constexpr u32 PB_HOOK_DECLARE = 3;
inline constexpr u32 PB_HOOK_EXIT = 4;

}  // namespace korvex
