// B64 parser: one pass from tokens straight to IR, no syntax tree. Every
// parsing routine receives the one parser record of the compile and emits
// IR through its builder as it recognises a construct.
//
// The routines are spread over four files by grammar level:
//   b64_parser.cpp       state, cursor, errors, types, names, slots, literals
//   b64_parser_expr.cpp  expressions by precedence climbing
//   b64_parser_stmt.cpp  statements and blocks
//   b64_parser_decl.cpp  top-level declarations, constant expressions,
//                        the translation unit
#pragma once

#include "frontend/b64/b64_lexer.h"
#include "ir/ir.h"
#include "ir/ir_builder.h"
#include "support/hash_map.h"
#include "support/vector.h"

namespace korvex {

struct b64_struct;

struct b64_field {
  string_view name;  // identifier text (view into the source)
  ir_type type;
  u32 offset;  // 8 x position
  u32 size;    // always 8
  b64_struct* struct_type;  // the struct a pointer field points to ('->' finds its members); else null
};

struct b64_struct {
  string_view name;
  text_span span;  // the name where the struct is defined
  vector fields;  // b64_field, module arena
  u32 size;       // 8 x number of fields
};

struct b64_typedef {
  string_view name;
  ir_type type;
  b64_struct* struct_type;  // struct named by the aliased type, directly or as pointee
};

struct b64_var {
  string_view name;  // NUL-terminated arena copy
  ir_type type;      // type of the value read and written as a whole
  ir_value slot;     // alloca result: the variable's storage
  u32 reserved;
  u8 is_mutable;  // recorded only
  u8 is_parameter;
  b64_struct* struct_type;  // struct named by the declared type, directly or as pointee
};

struct b64_loop {
  ir_basic_block* continue_target;
  ir_basic_block* break_target;
};

// A type as B64 declares it: the IR type its values are read and written
// as, and the struct it names, itself (a struct value) or as the pointee.
struct b64_value_type {
  ir_type type;
  b64_struct* struct_type;
};

// A function of the unit with its parameters and result as the source
// declares them. Across a call they travel as C passes them (Windows x64):
// a struct of 8 bytes as its word, a struct parameter of any other size as
// the address of a copy the caller makes, and a struct result of more than
// 8 bytes through a hidden first argument, the address of the caller's
// result object, which the callee gives back. The IR function's parameter
// list is that of the call (b64_set_signature).
struct b64_function {
  ir_function* function;
  vector params;  // b64_value_type of each declared parameter
  b64_value_type result;
};

// A global variable or constant made by the source. A struct-typed global
// owns the struct's full size; its value (the first word) is read as i64.
struct b64_global {
  ir_global* global;
  ir_type type;  // type of the value read and written as a whole
  b64_struct* struct_type;
};

// A call of a name that no `fn` or `extern fn` had declared yet: its
// argument count is checked when the unit ends.
struct b64_call_site {
  string_view name;
  u64 argument_count;
  text_span span;
};

struct b64_parser {
  b64_lexer* lexer;
  ir_module* module;
  diagnostic_sink* sink;
  ir_builder builder;
  ir_function* function;     // function whose body is parsed; null outside
  ir_basic_block* entry;     // its "entry" block while the body is parsed
  vector variables;          // b64_var, scoped by count
  vector structs;            // b64_struct
  vector loops;              // b64_loop, innermost last
  vector typedefs;           // b64_typedef
  u32 block_counter;         // numbers every block made, from 1
  u8 had_error;
  // Lookup tables (name -> index + 1 of the first entry of that name, or
  // the ir_function*) and nesting guards.
  vector globals;  // b64_global in creation order
  hash_map global_index;
  hash_map function_index;  // name -> index + 1 in `functions`
  hash_map defined_index;   // names of the functions given a body so far
  hash_map variable_index;  // only the variables in scope
  hash_map struct_index;
  hash_map typedef_index;
  vector early_calls;  // b64_call_site
  vector functions;    // b64_function, indexed by function_index
  // The address a struct result of more than 8 bytes is written to (the
  // hidden first argument) in the function being parsed; else no value.
  ir_value result_address;
  // The global whose initializer is being read: its own name there is
  // refused, as the global has no value yet. Empty outside.
  string_view global_being_defined;
  // Names that a statement with a misspelt keyword would have declared
  // (`lett a: i64`), string_view, in the function being parsed: the
  // misspelling is reported once, and a later use of the name is not
  // reported again as undefined.
  vector undeclared_by_misspelling;
  // The struct whose fields are being read: its name is no type until its
  // closing brace, and a field naming it is told so. Empty outside.
  string_view struct_being_defined;
  u32 expression_depth;
  u32 statement_depth;
};

// Deepest nesting of expressions (parentheses, prefix operators, chained
// assignments) and of statements before the parser reports instead of
// recursing further.
inline constexpr u32 B64_MAX_EXPRESSION_DEPTH = 128;
inline constexpr u32 B64_MAX_STATEMENT_DEPTH = 256;

struct b64_expr {
  ir_value value;
  u8 is_lvalue;
  ir_value address;  // when is_lvalue: the storage's address
  u8 no_value;
  b64_struct* struct_type;
  ir_type storage_type;  // when is_lvalue: the type stored at the address
  const b64_global* constant;  // when is_lvalue: the `const` global holding the storage, else null
  // A name already reported (undefined, or left undeclared by a misspelt
  // keyword): its members, elements and assignments say nothing more.
  u8 refused;
  // The whole value of a struct (struct_type): a variable, parameter,
  // global or call result of a struct type, whose storage is at `address`.
  // It is copied whole and is no word: it is no place unless is_lvalue.
  u8 is_struct_value;
  // A function's name: `&` of it is its address, as the name alone is.
  u8 names_function;
  // Where a struct value or a void call is written: a use that needs a
  // word is refused there (b64_word).
  text_span span;
};

// ---- types ----------------------------------------------------------------

ir_type b64_t_i64(ir_type* out);
ir_type b64_t_bool(ir_type* out);
ir_type b64_t_ptr(ir_type* out);
ir_type b64_t_void(ir_type* out);

// ---- cursor and errors ----------------------------------------------------

b64_token b64_cur(b64_token* out, const b64_parser* p);
// Source span of the current token.
text_span b64_cur_span(const b64_parser* p);
void b64_adv(b64_parser* p);
b64_token_kind b64_cur_kind(const b64_parser* p);
bool b64_match(b64_parser* p, b64_token_kind kind);
bool b64_expect(b64_parser* p, b64_token_kind kind);
// Keeps the first failure of an emit whose status the parse goes on past
// (out of memory), with the builder's own record of failed emits; the
// function's end and the unit's end return it.
void b64_note_emit(b64_parser* p, const comp_status& emitted);
bool b64_error(b64_parser* p, text_span span, const char* message);
// The message, then the name it concerns in quotes.
bool b64_error_named(b64_parser* p, text_span span, const char* message, string_view name);
bool b64_errorf(b64_parser* p, text_span span, const char* format, ...) __attribute__((format(printf, 3, 4)));
void b64_sync(b64_parser* p);
bool b64_terminated(ir_basic_block* block);

// ---- names, blocks, slots, literals ---------------------------------------

b64_var* b64_find_var(b64_parser* p, string_view name);
// Whether a statement with a misspelt keyword in this function would have
// declared `name` (its uses are then not reported again).
bool b64_declared_by_misspelling(const b64_parser* p, string_view name);
b64_struct* b64_find_struct(b64_parser* p, string_view name);
b64_global* b64_find_global(b64_parser* p, string_view name);
ir_function* b64_find_function(b64_parser* p, string_view name);
// Checks that a call of `name` passes as many arguments as the `fn` or
// `extern fn` of that name in this unit takes; a name not declared yet is
// checked at the end of the unit (b64_check_early_calls).
comp_status b64_check_call(comp_status* status, b64_parser* p, string_view name, u64 argument_count,
                           text_span span);
void b64_check_early_calls(b64_parser* p);
// The unit's record of a function, made when its first declaration is read.
b64_function* b64_find_unit_function(b64_parser* p, string_view name);
comp_status b64_register_function(comp_status* status, b64_parser* p, ir_function* function, b64_function** out);
// Gives the IR function the parameter list and result type a call of the
// declared signature passes and returns (see b64_function), and records
// the declared one. `names` are the parameters' names, one per type.
comp_status b64_set_signature(comp_status* status, b64_function* f, const b64_value_type* params,
                              const string_view* names, u64 count, b64_value_type result);
// The struct whose whole value a value of this declared type is (not a
// pointer to it), else null.
b64_struct* b64_struct_value(ir_type type, b64_struct* s);
// Whether a struct parameter crosses a call in a register (8 bytes, as C
// passes a struct of 1, 2, 4 or 8), else by the address of a copy; and
// whether a struct result comes back through a hidden result address (more
// than 8 bytes).
bool b64_struct_passed_in_register(const b64_struct* s);
bool b64_struct_returned_by_address(const b64_struct* s);
// The storage of a struct value: all its fields (at least one word).
ir_type b64_struct_slot_type(const b64_struct* s);
// Copies a struct's `size` bytes from `source` to `dest`, or zeroes them
// when `source` is no value.
comp_status b64_copy_struct(comp_status* status, b64_parser* p, ir_value dest, ir_value source, u32 size,
                            text_span span);
// A bool that C gives as a byte (a _Bool parameter or result): the low byte
// of the word, zero-extended, is the truth; the bytes above it are whatever
// the other side left there.
ir_value b64_bool_from_byte(ir_value* out, b64_parser* p, ir_value word, text_span span);
// The source text a span covers.
string_view b64_span_text(const b64_parser* p, text_span span);
// The span from `start` to the end of the token read last: what was
// written since `start` was current.
text_span b64_span_since(const b64_parser* p, text_span start);
b64_var* b64_get_var_ex(b64_parser* p, string_view name, ir_type type, u8 is_mutable, u8 is_parameter,
                        b64_struct* s);
b64_var* b64_get_var(b64_parser* p, string_view name, ir_type type, u8 is_mutable, u8 is_parameter);
// Ends a scope: forgets the variables declared after the first `count`.
void b64_scope_cut(b64_parser* p, u64 count);
comp_status b64_add_struct(comp_status* status, b64_parser* p, const b64_struct* record);
comp_status b64_add_typedef(comp_status* status, b64_parser* p, const b64_typedef* record);
// Creates the parser's lists and lookup tables on the module's arena (the
// tables on the heap) and releases the tables.
comp_status b64_parser_init_tables(comp_status* status, b64_parser* p);
void b64_parser_dispose_tables(b64_parser* p);
ir_basic_block* b64_new_block(b64_parser* p, const char* prefix);
// When the current block already ends in a terminator (after return, break
// or continue), continues in a fresh block that nothing branches to.
bool b64_ensure_open_block(b64_parser* p);
ir_value b64_make_string_literal(ir_value* out, b64_parser* p, string_view bytes);
ir_value b64_scale_index_8(ir_value* out, b64_parser* p, ir_value index, text_span span);
// Converts a value to the type of the storage or use it goes to: a bool
// target takes "value != 0", a wider or narrower integer target a cast.
ir_value b64_convert(ir_value* out, b64_parser* p, ir_value value, ir_type target, text_span span);
// Stores `value` at `address` after converting it to `slot_type`.
// The type of the storage that holds a value of `type`: a bool takes a
// whole word (0 or 1), as every other value does, so that a word read or
// written through a pointer stays inside the object it points at.
ir_type b64_storage_type(ir_type type);
// Stores `value`, already of the place's type, into its storage.
comp_status b64_store_converted(comp_status* status, b64_parser* p, ir_value address, ir_value value,
                                text_span span);
// Loads a value of `type` from storage at `address`.
ir_value b64_load(ir_value* out, b64_parser* p, ir_value address, ir_type type, text_span span);
comp_status b64_store(comp_status* status, b64_parser* p, ir_value address, ir_type slot_type, ir_value value,
                      text_span span);
ir_type b64_parse_type_ex(ir_type* out, b64_parser* p, b64_struct** reported);
ir_type b64_parse_type(ir_type* out, b64_parser* p);
// A type that values are stored as: void is reported and taken as i64.
ir_type b64_parse_value_type(ir_type* out, b64_parser* p, b64_struct** reported);
// Reads the "name : type" head of a variable declaration into `name`, `type`
// and `reported` (the struct of a struct type, else null). A missing name or
// colon is reported, the parser skips to the next statement and the call
// fails with STATUS_REPORTED; `name_failure` is the message of a missing name.
comp_status b64_parse_var_head(comp_status* status, b64_parser* p, const char* name_failure, b64_token* name,
                               ir_type* type, b64_struct** reported);

// Process-wide counter behind ".b64.str.%u" names.
u32 b64_next_string_uid();

// ---- expressions ----------------------------------------------------------

b64_expr b64_parse_expression(b64_expr* out, b64_parser* p);
// The word an expression gives to an operator, a condition, a word's store
// or a call's word argument: a struct value or the call of a void function
// has none and is refused where it is written.
ir_value b64_word(b64_parser* p, const b64_expr& e);
// Puts the value of `e` into the place of the declared type at `address`:
// a struct value is copied whole from a value of its own struct (anything
// else is refused); any other value is converted to the type and stored.
// `span` is where the value is written.
comp_status b64_assign(comp_status* status, b64_parser* p, ir_value address, b64_value_type target, const b64_expr& e,
                       text_span span);
// Whether `e`, written at `span`, is a value of struct `s`, which a place
// or parameter of that struct takes; anything else is refused there.
bool b64_is_value_of_struct(b64_parser* p, const b64_struct* s, const b64_expr& e, text_span span);

// ---- statements -----------------------------------------------------------

comp_status b64_parse_statement(comp_status* status, b64_parser* p);
comp_status b64_parse_block(comp_status* status, b64_parser* p);
comp_status b64_parse_variable_decl(comp_status* status, b64_parser* p, b64_token_kind keyword);
comp_status b64_parse_if_stmt(comp_status* status, b64_parser* p);
comp_status b64_parse_while_stmt(comp_status* status, b64_parser* p);
comp_status b64_parse_for_stmt(comp_status* status, b64_parser* p);
comp_status b64_parse_return_stmt(comp_status* status, b64_parser* p);
// Ends the current block with the function's return of `e` (written at
// `span`) as its result type takes it; without `e`, of the result's zero.
comp_status b64_emit_return(comp_status* status, b64_parser* p, const b64_expr* e, text_span span);
comp_status b64_parse_break_continue(comp_status* status, b64_parser* p, u8 is_break);

// ---- declarations and the translation unit --------------------------------

comp_status b64_parse_translation_unit(comp_status* status, b64_parser* p);
comp_status b64_parse_extern_decl(comp_status* status, b64_parser* p);
comp_status b64_parse_function_def(comp_status* status, b64_parser* p);
comp_status b64_parse_struct_decl(comp_status* status, b64_parser* p);
comp_status b64_parse_global_decl(comp_status* status, b64_parser* p, b64_token_kind keyword);
comp_status b64_parse_typedef_decl(comp_status* status, b64_parser* p);
comp_status b64_set_global_i64_initializer(comp_status* status, ir_global* global, i64 value);
bool b64_get_global_i64_initializer(b64_parser* p, string_view name, i64* out);

}  // namespace korvex
