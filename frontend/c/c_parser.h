// The C front end's shared state and operations: the tokenizer, the parser
// and function contexts, values, variables, declarations, expressions,
// statements and initializers. There is no syntax tree: the parser emits IR
// through the function context's builder while it reads.
#pragma once

#include <cstring>
#include <vector>

#include "frontend/c/c_types.h"
#include "ir/ir_builder.h"
#include "support/diagnostics.h"
#include "support/hash_map.h"
#include "support/source_manager.h"

namespace korvex {

struct c_options;

// ---- tokens ----------------------------------------------------------------

enum c_token_kind : u32 {
  C_TOK_END = 0,
  C_TOK_IDENT = 1,
  C_TOK_NUMBER = 2,
  C_TOK_STRING = 3,
  C_TOK_CHAR = 4,
  C_TOK_LPAREN = 5,
  C_TOK_RPAREN = 6,
  C_TOK_LBRACE = 7,
  C_TOK_RBRACE = 8,
  C_TOK_LBRACKET = 9,
  C_TOK_RBRACKET = 10,
  C_TOK_SEMI = 11,
  C_TOK_COMMA = 12,
  C_TOK_DOT = 13,
  C_TOK_ELLIPSIS = 14,
  C_TOK_ARROW = 15,
  C_TOK_PLUS = 16,
  C_TOK_MINUS = 17,
  C_TOK_STAR = 18,
  C_TOK_SLASH = 19,
  C_TOK_PERCENT = 20,
  C_TOK_AMP = 21,
  C_TOK_PIPE = 22,
  C_TOK_CARET = 23,
  C_TOK_TILDE = 24,
  C_TOK_BANG = 25,
  C_TOK_ASSIGN = 26,
  C_TOK_EQ = 27,
  C_TOK_NE = 28,
  C_TOK_LT = 29,
  C_TOK_LE = 30,
  C_TOK_GT = 31,
  C_TOK_GE = 32,
  C_TOK_ANDAND = 33,
  C_TOK_OROR = 34,
  C_TOK_SHL = 35,
  C_TOK_SHR = 36,
  C_TOK_INC = 37,
  C_TOK_DEC = 38,
  C_TOK_PLUS_ASSIGN = 39,
  C_TOK_MINUS_ASSIGN = 40,
  C_TOK_STAR_ASSIGN = 41,
  C_TOK_SLASH_ASSIGN = 42,
  C_TOK_PERCENT_ASSIGN = 43,
  C_TOK_AMP_ASSIGN = 44,
  C_TOK_PIPE_ASSIGN = 45,
  C_TOK_CARET_ASSIGN = 46,
  C_TOK_SHL_ASSIGN = 47,
  C_TOK_SHR_ASSIGN = 48,
  C_TOK_QUESTION = 49,
  C_TOK_COLON = 50,
};

// The words the parser looks for among the names: each spelling is one
// value, given to an identifier token once, when the lexer makes it, so the
// parser compares a byte instead of the text. Every other name, and every
// token that is no identifier, is C_KW_NONE.
enum c_keyword : u8 {
  C_KW_NONE = 0,
  // type specifiers
  C_KW_VOID, C_KW_CHAR, C_KW_SHORT, C_KW_INT, C_KW_LONG, C_KW_FLOAT, C_KW_DOUBLE, C_KW_SIGNED, C_KW_UNSIGNED,
  C_KW_BOOL, C_KW_COMPLEX, C_KW_COMPLEX_NAME, C_KW_STRUCT, C_KW_UNION, C_KW_ENUM,
  // qualifiers
  C_KW_CONST, C_KW_VOLATILE, C_KW_RESTRICT, C_KW_ATOMIC,
  // storage classes, function specifiers, alignment
  C_KW_STATIC, C_KW_EXTERN, C_KW_REGISTER, C_KW_AUTO, C_KW_TYPEDEF, C_KW_INLINE, C_KW_INLINE_ALT,
  C_KW_INLINE_ALT2, C_KW_NORETURN, C_KW_THREAD_LOCAL, C_KW_THREAD_GNU, C_KW_ALIGNAS,
  // GNU asm, in its three spellings (refused)
  C_KW_ASM, C_KW_ASM_ALT, C_KW_ASM_ALT2,
  // statements
  C_KW_IF, C_KW_ELSE, C_KW_WHILE, C_KW_DO, C_KW_FOR, C_KW_SWITCH, C_KW_CASE, C_KW_DEFAULT, C_KW_BREAK,
  C_KW_CONTINUE, C_KW_RETURN, C_KW_GOTO, C_KW_STATIC_ASSERT, C_KW_STATIC_ASSERT_NAME,
  // operators and built-in names
  C_KW_SIZEOF, C_KW_ALIGNOF, C_KW_ALIGNOF_NAME, C_KW_REAL, C_KW_IMAG, C_KW_BUILTIN_OFFSETOF,
  C_KW_BUILTIN_COMPLEX, C_KW_FUNC,
  C_KW_COUNT,
};

// The keyword the name `text[0, length)` spells, else C_KW_NONE.
c_keyword c_keyword_of(const char* text, u64 length);
// Whether GNU C17 reserves the keyword, so that no declaration may name
// anything by it.
bool c_keyword_is_reserved(c_keyword keyword);

struct c_token {
  c_token_kind kind{};
  string_view text{};
  text_span span{};
  i64 int_value{};
  string_view string_bytes{};
  u32 string_width{};
  // A malformed token (a stray character, "0x", an escape without digits,
  // an unterminated literal, ...): the diagnostic text, else null.
  const char* error{};
  // Numbers: the suffix and the base, which give a constant its C type.
  u8 number_is_float{};
  u8 number_unsigned{};   // 'u' or 'U'
  u8 number_longs{};      // count of 'l'/'L'
  u8 number_float32{};    // 'f' or 'F'
  u8 number_decimal{};    // written in base 10
  u8 char_prefix_width{};  // a character constant with L or u: 2, with U: 4, else 0
  c_keyword keyword{};     // of an identifier; C_KW_NONE for any other token
  // A literal's first escape that neither C nor gcc defines ('\q', which
  // stands for the character): one more than its backslash's offset, else 0.
  u32 unknown_escape{};
};

// ---- records ----------------------------------------------------------------

struct c_record_member {
  string_view name{};
  c_type type{};
  u32 offset{};
  u32 bit_width{};
  u32 bit_offset{};
  u32 unit_size{};
  u8 is_flexible{};
  // The index of the member that a positional initializer fills after this
  // one: the next member of a struct, the end of a union (C_MEMBER_END).
  // Members lifted from an unnamed struct or union keep their own order and
  // continue after the whole unnamed member.
  u32 positional_next{};
  // Set on the first member lifted from an unnamed struct or union: the
  // unnamed member's type and offset, so that braces met at this point of a
  // positional initializer fill the unnamed member as a whole, and the
  // member a positional initializer fills after it. `group_type.kind` is 0
  // on every other member.
  c_type group_type{};
  u32 group_offset{};
  u32 group_next{};
};
inline constexpr u32 C_MEMBER_END = 0xFFFFFFFFu;

struct c_record_info {
  string_view tag{};
  u8 is_union{};
  u32 size{};
  u32 align{};
  vector members{};  // c_record_member
  // Member name -> position in `members` + 1, made once the body is read
  // when it has many members (null: they are searched in order).
  hash_map* member_index{};
  // A tag keeps its body to the end of the translation unit: another body
  // for it is refused, unless it is the same one read again in a block.
  u8 has_body{};
  u8 body_at_file_scope{};
};

struct c_param_decl {
  string_view name{};
  c_type type{};
  text_span span{};  // of the name
  u8 is_register{};  // declared `register`: its address may not be taken
};

struct c_function_decl {
  string_view name{};
  c_type return_type{};
  vector params{};  // c_param_decl
  text_span span{};  // of the name in the latest declaration
  u8 has_body{};
  u8 prototyped;  // declared with a parameter list (f(void) included), not f()
  u8 variadic{};    // the list ends in "..."
  // Declared as the C library declares its function of this name, which the
  // compiler builds in (c_builtin): without a body here, calls of it are the
  // built-in's.
  u8 declares_builtin{};
};

// The C library functions the compiler builds in: a call of one compiles to
// code of its own (the printf intrinsic, a complex part) instead of a call
// of the library. A function of such a name that the program defines, or
// declares otherwise than the library does, is the program's own and wins
// (c_lookup_name).
enum c_builtin_kind : u8 { C_BUILTIN_PRINTF, C_BUILTIN_REAL_PART, C_BUILTIN_IMAG_PART, C_BUILTIN_CONJUGATE };
struct c_builtin {
  string_view name{};
  c_builtin_kind kind{};
  const char* declaration{};  // the library's own, as its header has it
};
inline constexpr u32 C_BUILTIN_COUNT = 10;

// The parameter list of a function-pointer declarator.
struct c_function_proto {
  vector params{};  // c_param_decl
  u8 prototyped{};
  u8 variadic{};
  // Of a definition without parameters, f() { ... }: no prototype, yet it
  // takes none, which a later declaration must agree with (C11 6.7.6.3p15).
  u8 defined_without_parameters{};
};

struct c_typedef_entry {
  string_view name{};
  c_type type{};
};

// What the front end keeps with an IR global of a file-scope or static
// object (its `frontend_data`).
struct c_global_info {
  c_type type{};
  u8 defined{};      // an initializer has been given
  // Declared so far only by a block's extern declaration, whose scope is
  // that block: no name outside it refers to the object until the file
  // declares it.
  u8 block_only{};
  text_span span{};  // of the name in the latest declaration
};

// An enumeration constant: an integer constant of type int where its value
// fits one, else of its enumeration's type (inside the enumerator list, of
// its value's own type). Constants stay declared to the end of the
// translation unit.
struct c_enum_constant {
  string_view name{};
  i64 value{};  // as `type` holds it: an unsigned long long one may read negative
  c_type type{};
  u8 at_file_scope{};  // defined outside every function
};

// An enumeration and the integer type its enumerators gave it (int until
// its list has been read), the one record every type of it points at. An
// enumeration without a tag has one of its own.
struct c_enum_tag {
  string_view tag{};  // empty without one
  c_type type{};
  u8 has_list{};
  u8 list_at_file_scope{};
};

struct c_label_entry {
  string_view name{};
  ir_basic_block* block{};
  u8 defined{};  // the label has been placed in the body
  text_span first_use{};
  // Where the label stands: the number of live variable-length arrays and
  // the serial of the newest of them (0 when none).
  u64 vla_depth{};
  u64 vla_serial{};
  u64 pending{};  // the newest goto to it while it is not placed: index + 1 into pending_gotos, else 0
  u64 placed_at{};  // the function's block count where the label is placed
};

struct c_loop_target {
  ir_basic_block* break_block{};
  ir_basic_block* continue_block{};  // null for a switch
  u64 vla_depth{};
  u64 var_depth{};  // entries of `vars` outside the loop's or switch's body
};

struct c_vla_cleanup {
  ir_value size{};
  string_view name{};
  u64 serial{};  // tells apart records that take the same place on the stack
};

// A goto to a label not placed yet: the live variable-length arrays at the
// goto, and the block that releases those the jump leaves (null when none
// were live).
struct c_pending_goto {
  u64 label{};  // index into the function's labels
  u64 next{};   // the previous pending goto to the same label: index + 1, else 0
  ir_basic_block* block{};
  vector live{};  // c_vla_cleanup
  text_span span{};
};

struct c_switch_item {
  u8 is_default{};
  i64 value{};
  u64 text_start{};
  u64 text_end{};
  ir_basic_block* block{};
  text_span label{};  // the case or default keyword
};

// Where one line of the preprocessed text comes from: the start of its line
// in the text of the file it was read from, and which file that is.
// `include` is 0 for the main file, else one more than the index of the
// #include that brought the file in (c_include_site). Without a source
// manager included files have no text of their own: their lines name the
// line of the main file's outermost #include and carry no column
// (C_ORIGIN_INCLUDE_LINE).
inline constexpr u32 C_ORIGIN_INCLUDE_LINE = 0xFFFFFFFFu;
struct c_line_origin {
  u32 unit_start{};    // offset of the line in the preprocessed text
  u32 source_start{};  // offset of the line start in its file's text
  u32 include{};
};

// One #include met while preprocessing: the file it brought in (its id in
// the source manager) and where the directive stands (the including file's
// id and offset); `parent` is the including file's own `include` number, 0
// for the main file.
struct c_include_site {
  u32 file_id{};
  u32 parent{};
  u32 at_file_id{};
  u32 at_offset{};
};

// One per translation unit; copied by value for look-ahead and re-parsing.
// `records` holds c_record_info pointers (arena allocations that never
// move), so a type's record reference stays valid however many tags exist.
struct c_function_ctx;
struct c_unit_pools;

// The struct and union tags a parameter list declares, which no scope
// outside it sees (C11 6.2.1p4: prototype scope); a list inside a list
// sees those of the lists around it.
struct c_prototype_tag {
  c_record_info* record{};
  c_prototype_tag* next{};
};
struct c_prototype_scope {
  c_prototype_tag* tags{};
  c_prototype_scope* outer{};
};

struct c_parser {
  const source_file* source{};
  diagnostic_sink* diags{};
  ir_module* module{};
  string_view text{};
  u64 pos{};
  c_token token{};
  // Where the token before `token` ends, as an offset in `text` (0 before
  // the first): a missing ';' is reported there.
  u32 previous_end{};
  vector functions{};        // c_function_decl
  vector typedefs{};         // c_typedef_entry
  vector records{};          // c_record_info*
  vector object_macros;    // c_object_macro (preprocessor)
  vector function_macros;  // c_function_macro (preprocessor)
  const c_options* options{};  // the command line's C settings, or null
  u32 string_counter{};
  u32 line{};
  u32 depth{};            // nesting of expressions, declarators and initializers being parsed
  u32 statement_depth{};  // nesting of statements being parsed
  u8 in_parameters{};  // reading a parameter list: array bounds may name parameters
  // The tags of the parameter lists being read (innermost first), and of
  // a definition's own list while its body is read; else null.
  c_prototype_scope* prototype_scope{};
  // The tags the parameter list read last declared: a definition's body
  // sees those of its own list.
  c_prototype_tag* closed_prototype_tags{};
  // The '}' that ended the function definition just read (its span, end 0
  // when the last file-scope construct was something else) and that
  // function's name: what follows at file scope may be statements a stray
  // '}' left outside the function.
  text_span body_end{};
  string_view body_of{};
  u8 declaring_typedef;  // reading a typedef: an alignment asked for is the typedef name's
  u8 typedef_to_come{};  // the typedef being read writes its `typedef` among its specifiers, not first
  // The unit writes `typedef` after a word somewhere (`int typedef t;`):
  // only then is a declaration's start looked ahead of for it.
  u8 typedef_after_words{};
  // Reading an operand that is never evaluated (that of sizeof): its code
  // goes to a scratch function, and a string literal stays the array it
  // is without an object being made for it.
  u8 unevaluated{};
  u8 cut_at_case_label{};  // the text is a switch item's, ended by the next case or default label
  // The innermost '{' of a block being parsed, as its offset in unit_text
  // plus 1 (0 outside every block): a message about a block left open
  // names its line.
  u64 open_brace;
  // The whole preprocessed translation unit (slices point into it); used to
  // place diagnostics on the line of the original source.
  string_view unit_text;
  // One entry per line of unit_text, in order (null: positions are kept).
  const c_line_origin* line_origins;
  u64 line_origin_count;
  // The compile's sources: each included file is added there, so that a
  // diagnostic in it names its own path, line and column (null: included
  // lines are reported at the main file's #include line).
  source_manager* sources;
  const c_include_site* include_sites;  // by c_line_origin::include - 1
  u64 include_site_count;
  // Name indexes shared by every copy of the parser (null: linear search):
  // global name -> ir_global*, function and typedef name -> position + 1.
  hash_map* global_index;
  hash_map* function_index;
  hash_map* typedef_index;
  // Enumeration constants by name (value: c_enum_constant*), shared by
  // every copy of the parser.
  hash_map* enum_constants;
  // Enumeration tags by name (value: c_enum_tag*), shared the same way.
  hash_map* enum_tags;
  // Struct tags ([0]) and union tags ([1]) by name -> position in
  // `records` + 1, shared the same way (null: linear search).
  hash_map* record_tags;
  // The function being lowered, or null at file scope.
  c_function_ctx* function_ctx;
  // The object whose static initializer is being read (for messages), else empty.
  string_view initializing;
  // Block names and pointee types, each made once per translation unit and
  // shared by everything that uses it (null: every use gets a copy of its
  // own). Shared by every copy of the parser.
  c_unit_pools* pools;
  // By position in the built-in table: a call was compiled as the built-in
  // (C_BUILTIN_COUNT flags in the arena, shared by every copy; null: none
  // is recorded).
  u8* builtins_called;
  // Set once an enumeration's list gives it another type than the int its
  // earlier mentions took (shared by every copy of the parser): until then
  // no type needs reading again (c_type_reread). Null: always looked at.
  u8* enum_retyped{};
};

struct c_var_index;

struct c_function_ctx {
  c_parser* parser{};
  c_function_decl* decl{};
  ir_builder builder{};
  ir_function* function{};
  ir_basic_block* entry{};
  vector vars{};          // c_var
  vector loops{};         // c_loop_target
  vector labels{};        // c_label_entry
  hash_map label_index;  // label name -> position in `labels` + 1 (heap-owned, made by the first label)
  vector vla_cleanups{};  // c_vla_cleanup
  vector pending_gotos{};  // c_pending_goto
  u64 vla_serials{};       // serials given to variable-length arrays so far
  u64 scope_start{};       // first entry of `vars` declared in the innermost block scope
  u32 scope_depth{};       // block scopes open: 1 in the body's own scope, more inside its blocks
  u64 inner_scope_start{};  // first entry of `vars` declared inside a block of the body, while scope_depth > 1
  u8 body_shares_parameter_scope{};  // the next block is the body: its scope holds the parameters
  u32 block_counter{};
  u8 has_sret{};
  // Above 0 while an initializer or an aggregate copy writes or reads a
  // volatile object: the loads and stores it makes at offsets are volatile
  // (c_volatile_scope).
  u32 volatile_depth{};
  ir_value sret{};
  // The result slots of the calls made so far in the statements being
  // parsed, oldest first: each ends with the statement that made it
  // (c_parse_statement), as a call's result lives until its full
  // expression ends.
  std::vector<ir_value> call_results;
  // The newest entry of `vars` for each name (null: `vars` is searched).
  // Entries come and go through c_push_var and c_truncate_vars only.
  c_var_index* var_index{};
};

// The wide fields come first and the flags last, packed together: the
// expression parser zeroes and copies this record for every operand.
struct c_value {
  c_type type{};
  ir_value value{};
  ir_value address{};
  i64 int_const{};
  double float_const{};
  string_view function_name{};
  // The variable or member an lvalue was read as, for messages; empty for
  // any other lvalue (an element, a dereference).
  string_view name{};
  string_view register_name{};
  u32 bit_offset{};
  u32 bit_width{};
  u32 unit_size{};
  // An lvalue of type void, *p or p[i] of a void *: one more than the
  // offset of its '*' or '[' in the text, where reading its value is
  // refused; else 0.
  u32 void_object_at{};
  u8 has_value{};
  u8 is_lvalue{};
  u8 is_int_const{};
  u8 is_float_const{};
  u8 is_bitfield{};
  u8 bit_unsigned{};
  // *fp of a function pointer fp: the lvalue designates the function at
  // `address`, whatever its return type is.
  u8 designates_function{};
  // What `name` names, for the messages about storing into it
  // (c_designation).
  u8 designation{};
  // An lvalue of an object declared `register`, or a member or element of
  // one: its address may not be taken, nor may an array of it decay to a
  // pointer. `register_name` names the object.
  u8 is_register{};
  // An object the expression made and no lvalue (a call's record result):
  // read through its address as an lvalue is, never stored into.
  u8 rvalue_object{};
  // A string literal read as a value: the array it is in C, decayed to a
  // pointer to its first element; stored into, it is refused as an array.
  u8 string_literal{};
};

// What an lvalue's `name` names: a variable, a parameter, a member (one
// declared const, or one of a const object), or nothing (an element, a
// dereference: a location).
enum c_designation : u8 {
  C_DESIGNATES_LOCATION = 0,
  C_DESIGNATES_VARIABLE,
  C_DESIGNATES_PARAMETER,
  C_DESIGNATES_MEMBER,
  C_DESIGNATES_MEMBER_OF_READ_ONLY,
};

// The operators that store into their operand: `=` and the compound
// assignments, `++` and `--`, prefix or postfix.
enum c_store_operator : u8 { C_STORE_ASSIGNMENT, C_STORE_INCREMENT, C_STORE_DECREMENT };
// The one check every storing operator makes of its operand, at `at` (the
// operator), with gcc's words: it must be a modifiable lvalue, so a value
// that is no lvalue (a cast, a constant, a call's result, a function), an
// array, a const object (a struct with a const member included) and a
// void one are refused. The operand as written, which names a read-only
// location, is the parsed text from offset `written_start` to
// `written_end` (read only for a message).
comp_status c_check_modifiable_lvalue(comp_status* status, c_parser* parser, const c_value& target,
                                      c_store_operator op, const text_span* at, u32 written_start, u32 written_end);


struct c_var {
  string_view name{};
  c_type type{};
  ir_value address{};
  u8 has_storage{};
  u8 is_global{};
  u8 is_vla{};
  ir_value vla_count{};
  ir_value vla_size{};
  ir_value vla_alloc_size{};
  ir_value vla_size_slot{};
  string_view function_target{};
  u8 undeclared{};       // not declared by name here: a file-scope object met by a lookup, or an unnamed parameter
  u8 is_block_extern{};  // declared extern in the block
  u64 shadowed{};        // the entry of the same name that this one hides: its index + 1, else 0
  // Not a variable: a typedef name declared in a block, which hides the
  // variables of that name outside the block until the block ends.
  u8 names_type{};
  // An object of a block inside the body: lifetime markers bound it, from
  // its declaration (and every label in its scope) to where its block is
  // left, so objects of scopes that do not overlap share frame space.
  u8 marks_lifetime{};
  u8 is_register{};   // declared `register`
  u8 is_parameter{};  // a parameter of the function
};

// ---- tokenizer ------------------------------------------------------------

void c_next(c_parser* parser);
// The error of the token the lexer makes when it cannot get memory for a
// literal or a name: an end of text that is not the end. The parser meets it
// as C_TOK_END; whatever it then says is an allocation failure instead.
extern const char* const c_lexer_out_of_memory;
// The error of a character that begins no token (@, $, a backtick); the
// token's text is that character.
extern const char* const c_unexpected_character;
inline bool c_tok_out_of_memory(const c_parser* parser) {
  return parser && parser->token.kind == C_TOK_END && parser->token.error == c_lexer_out_of_memory;
}
inline bool c_tok_is(const c_parser* parser, c_token_kind kind) { return parser && parser->token.kind == kind; }
// A word as a string_view, its length counted where it is written.
template <u64 N>
constexpr string_view c_word(const char (&word)[N]) {
  return string_view{word, N - 1};
}
// Whether `text` is exactly `word`. The parser asks this for every keyword
// it might be looking at: the lengths settle most answers before a byte is
// compared.
inline bool c_sv_is(const string_view& text, string_view word) {
  return text.length == word.length && std::memcmp(text.data, word.data, word.length) == 0;
}
template <u64 N>
inline bool c_sv_eq_cstr(const string_view* text, const char (&word)[N]) {
  return text && c_sv_is(*text, c_word(word));
}
// Whether the current token is the name `keyword`.
inline bool c_tok_kw(const c_parser* parser, c_keyword keyword) { return parser && parser->token.keyword == keyword; }
// Moves past the token of `kind`, else refuses with c_diag_expected.
comp_status c_expect(comp_status* status, c_parser* parser, c_token_kind kind, const char* message);
void c_skip_ws_and_comments(c_parser* parser);
// The first byte of the next token (after white space and comments), 0 at
// the end of the text; the parser does not move.
u8 c_peek_byte(const c_parser* parser);
// Moves past the identifiers and punctuators ahead, which are well formed
// wherever they stand, to the next token that needs the lexer to check it
// (a literal, a name with a universal character name, a character that
// begins no token) or the end. True when it passed any token.
bool c_skip_plain_tokens(c_parser* parser);
// The same pass, stopping also before '{', '}' and the names case and
// default; the next c_next reads the token it stopped at.
void c_skip_to_switch_mark(c_parser* parser);
string_view c_arena_sv(arena* a, const string_view* text);
bool c_is_space(u8 c);
bool c_is_ident_start(u8 c);
bool c_is_ident_part(u8 c);
bool c_is_digit(u8 c);
int c_hex_value(u8 c);
// One escape of a C literal after its backslash: its value, whether it is a
// \u or \U code point, whether C gives the character no meaning, and an
// error text for a malformed or unterminated one (else null).
struct c_escape {
  u32 value{};
  bool ucn{};
  bool unknown{};
  const char* error{};
};
c_escape c_read_escape(const char* text, u64 length, u64* pos);
bool c_try_parse_ucn_raw(const char* text, u64 length, u64* position, u32* code_point);
bool c_peek_ucn_ident_start(const char* text, u64 length, u64 position);
bool c_peek_ucn_ident_part(const char* text, u64 length, u64 position);
bool c_ucn_ident_start_u32(u32 code_point);
bool c_ucn_ident_part_u32(u32 code_point);
void c_append_utf8_codepoint(char* buffer, u64* length, u32 code_point);
u32 c_encode_utf8_codepoint(u32 code_point, char* buffer);

// ---- contexts, values, lookups --------------------------------------------

comp_status c_diag(comp_status* status, c_parser* parser, const text_span* span, const char* message);
// An error about one name: the message, then the name ("unknown C identifier 'x'");
// the message alone when the name is empty (an unnamed bit-field, say).
comp_status c_diag_named(comp_status* status, c_parser* parser, const text_span* span, const char* message,
                         string_view name);
// What the parser expected (`message`, "expected ';' after C local
// declaration") and did not find, naming the token it met instead: "...
// before 'return'", or "... at end of input". A missing ';' (`wanted`) is
// placed where the line that lacks it ends, when the token met stands on a
// later line; anything else at the token met.
comp_status c_diag_expected(comp_status* status, c_parser* parser, c_token_kind wanted, const char* message);
// The same report for a ';' missing after a construct that ends at offset
// `after` of the text (0: placed at the token met), with the name the
// construct concerns, if any, after the message ("expected ';' after C
// struct definition 'point' before 'int'"). `next`, when given, is the
// token that followed the construct, met before the parser found the fault.
comp_status c_diag_missing_semicolon(comp_status* status, c_parser* parser, u32 after, const char* message,
                                     string_view name, const c_token* next);
// A warning about one name, as c_diag_named words an error; the status
// stays ok and the compile goes on.
comp_status c_warn_named(comp_status* status, c_parser* parser, const text_span* span, const char* message,
                         string_view name);
// A warning whose text names what it concerns itself, as gcc's format
// warnings do. A parse without a sink (a look-ahead) says nothing.
comp_status c_warn(comp_status* status, c_parser* parser, const text_span* span, const std::string& message);
// The source line of the innermost '{' still open (c_parser::open_brace),
// 0 when there is none or it cannot be placed.
u32 c_open_brace_line(const c_parser* parser);
// An error about a value, named after the variable or member it was read
// as (c_value::name).
comp_status c_diag_value(comp_status* status, c_parser* parser, const text_span* span, const char* message,
                         const c_value& value);
// After a diagnostic in an included file (`include` as in c_line_origin):
// one note, "included from path:line", naming each #include on the way from
// the main file, innermost first. Nothing for the main file.
// A call of a function nothing declared, refused at `span` naming it; one of
// the C library that a shipped header, included, leaves undeclared says so.
comp_status c_refuse_undeclared_call(comp_status* status, c_parser* parser, const text_span* span, string_view name);
// A name that names nothing declared, refused at `span`: a function of the
// C library (&fprintf) as a call of it is, anything else as unknown.
comp_status c_refuse_unknown_name(comp_status* status, c_parser* parser, const text_span* span, string_view name);
// The shipped header ("<stdlib.h>") that declares or defines `name`, one of
// the usual names of c_usual_header_names, when that header is not
// included; else null.
const char* c_missing_header(c_parser* parser, string_view name);
// The built-in of this name, or null.
const c_builtin* c_find_builtin(string_view name);
// The built-in's type as the library declares it: its result, with its
// parameters in `proto`.
comp_status c_builtin_function_type(comp_status* status, c_parser* parser, const c_builtin& builtin, c_type* out);
// Whether the function, as declared so far, is the C library's own function
// that the compiler builds in under its name: not static, no body, and a
// type the library's declaration agrees with (f() without parameters too).
comp_status c_declares_builtin(comp_status* status, c_parser* parser, const c_function_decl* decl, u8* out);
// Records that a call of the name was compiled as its built-in.
void c_note_builtin_call(c_parser* parser, const c_builtin* builtin);
// Refuses a function that has become the program's own (`defining` it, or
// declared otherwise than the library does) after calls of its name were
// compiled as the built-in, which would leave them calling the other one.
comp_status c_check_builtin_overridden(comp_status* status, c_parser* parser, const c_function_decl* decl,
                                       bool defining, const text_span* span);
comp_status c_diag_include_note(comp_status* status, const c_parser* parser, u32 include);
// A note on the error just reported, at `unit_span`: a span of a token read
// from the whole translation unit (a file-scope declaration's); nothing when
// the span names no file. The status stays as it is.
comp_status c_note(comp_status* status, const c_parser* parser, const text_span* unit_span, const std::string& message);
comp_status c_diag_fn(comp_status* status, c_function_ctx* ctx, const text_span* span, const char* message);
bool c_block_terminated(ir_basic_block* block);
ir_basic_block* c_new_block(c_function_ctx* ctx, const char* prefix);
// The shared block names and types of one translation unit; they live in
// the arena.
c_unit_pools* c_unit_pools_create(arena* a);
void c_unit_pools_destroy(c_unit_pools* pools);
// The one arena copy of a type with exactly these bytes: pointee and element
// types are never changed in place (a type that needs a changed element
// takes a copy of its own first), so equal ones can be shared.
c_type* c_shared_type(c_parser* parser, const c_type* type);
// The '}' that closes the '{' at `open` (both in the unit's text), when a
// look for switch labels has passed the pair before; else null.
const char* c_known_brace_end(const c_parser* parser, const char* open);
void c_note_brace_end(c_parser* parser, const char* open, const char* close);
comp_status c_ensure_open_block(comp_status* status, c_function_ctx* ctx, const text_span* span);
c_value c_value_invalid();
c_value c_value_const_int(i64 v);
// An integer constant of the given type: the value is cut to the type's
// width and extended by its signedness, and the IR value has its IR type.
c_value c_value_const_typed(const c_type* type, i64 v);
// The C type of an integer or character constant token: from its value,
// base and suffix, with int and long 32-bit and long long 64-bit.
c_type c_integer_constant_type(const c_token* token);
// The value of a floating constant token, in its type (float for an f
// suffix, else double).
double c_float_constant_value(const c_token* token);
c_value c_value_const_float(double v, u8 is_float32);
c_value c_value_ir(const c_type* type, const ir_value* ir);
// The same value written into *out in place, without a record built aside
// and copied; `type` and `ir` may view *out itself.
void c_set_value_ir(c_value* out, const c_type& type, const ir_value& ir);
// What an ordinary identifier denotes where it is used: the innermost
// declaration of the name wins (C11 6.2.1). The block scopes come first,
// newest entry first (locals, parameters, block externs, block typedef
// names, file-scope objects met earlier in the block); then file scope: an
// object, a function, a typedef name. Every reader of a name asks here.
enum c_name_kind : u8 { C_NAME_NONE, C_NAME_OBJECT, C_NAME_FUNCTION, C_NAME_TYPE };
struct c_name_ref {
  c_name_kind kind{};
  c_var* var{};                  // an object with an entry in the function's variables
  ir_global* global{};           // a file-scope object without one yet
  c_function_decl* function{};   // C_NAME_FUNCTION
  c_typedef_entry* type{};       // C_NAME_TYPE
  // The compiler's built-in that a call of the name is: set when the name
  // is a built-in's and the program declares nothing of it but the library
  // function (C_NAME_NONE, or C_NAME_FUNCTION without a body).
  const c_builtin* builtin{};
};
c_name_ref c_lookup_name(c_function_ctx* ctx, c_parser* parser, const string_view* name);
// The object the name denotes (c_lookup_name), null when it denotes no
// object. A file-scope object gets an entry in the function's variables.
c_var* c_find_var(c_function_ctx* ctx, const string_view* name);
// Appends a variable (the newest of its name) and returns it; null when
// memory runs out.
c_var* c_push_var(c_function_ctx* ctx, const c_var* var);
// Ends the variables from `count` on, newest first (a scope closes).
void c_truncate_vars(c_function_ctx* ctx, u64 count);
c_var_index* c_var_index_create();
void c_var_index_destroy(c_var_index* index);
// Refuses a declaration of `name` in the innermost block scope when that
// scope already declares it (two extern declarations excepted).
comp_status c_check_redeclaration(comp_status* status, c_function_ctx* ctx, const string_view* name,
                                  const text_span* span, bool is_extern);
// Opens a block scope for the guard's lifetime; declarations from `start`
// on belong to it.
struct c_block_scope {
  c_function_ctx* ctx{};
  u64 saved{};
  c_block_scope(c_function_ctx* c, u64 start) : ctx(c), saved(c ? c->scope_start : 0) {
    if (!ctx) return;
    ctx->scope_start = start;
    if (++ctx->scope_depth == 2) ctx->inner_scope_start = start;
  }
  ~c_block_scope() {
    if (!ctx) return;
    ctx->scope_start = saved;
    --ctx->scope_depth;
  }
  c_block_scope(const c_block_scope&) = delete;
  c_block_scope& operator=(const c_block_scope&) = delete;
};
// Declares a typedef name in the innermost block scope (see
// c_var::names_type); a variable of that name in the same scope is refused.
comp_status c_declare_block_typedef(comp_status* status, c_function_ctx* ctx, const string_view* name,
                                    const text_span* span);
c_label_entry* c_find_label(c_function_ctx* ctx, const string_view* name);
c_label_entry* c_get_label(c_function_ctx* ctx, const string_view* name);
c_function_decl* c_find_function(c_parser* parser, const string_view* name);
c_typedef_entry* c_find_typedef(c_parser* parser, const string_view* name);
c_record_info* c_find_record(c_parser* parser, const string_view* tag, u8 is_union);
// Appends a tagged record to the unit's records and indexes its tag.
comp_status c_add_record(comp_status* status, c_parser* parser, c_record_info* record);
c_enum_constant* c_find_enum_constant(const c_parser* parser, const string_view* name);
// Declares an enumeration constant of the given type and gives its entry.
// A name that is already a visible variable or a function, or an
// enumeration constant with another value, is refused with a diagnostic at
// `span`.
comp_status c_define_enum_constant(comp_status* status, c_parser* parser, const string_view* name, i64 value,
                                   const c_type* type, const text_span* span, c_enum_constant** out);
// Refuses a variable, parameter or function that is named like an
// enumeration constant.
comp_status c_check_enum_conflict(comp_status* status, c_parser* parser, const string_view* name,
                                  const text_span* span);
c_var* c_create_var(c_function_ctx* ctx, const string_view* name, const c_type* type, const text_span* span);
// The first multiple of `align` (a power of two) at or after `address`, in
// the block being built.
ir_value c_emit_aligned_address(c_function_ctx* ctx, const ir_value& address, u32 align, const text_span* span);
// A stack slot made in the entry block; the address it gives is a multiple
// of `align` (a power of two; 0 or up to 8: the slot type's own).
ir_value c_emit_entry_alloca(c_function_ctx* ctx, const ir_type* slot_type, const text_span* span, u32 align = 0);
// Whether c_emit_entry_alloca gives the slot itself for `align` (else an
// address computed inside a larger slot).
bool c_entry_alloca_is_slot(u32 align);
// The temporaries of one call: a copy of an argument passed by address, the
// words of a complex value. Each comes to life where it is filled
// (c_begin_call_temporary, which lists it in `temporaries`) and ends when
// the call has returned (c_end_call_temporaries), so the temporaries of
// calls that do not overlap share frame space as block-scope objects do. A
// temporary aligned beyond the frame keeps its own space and is not listed.
comp_status c_begin_call_temporary(comp_status* status, c_function_ctx* ctx, const ir_value& slot, u32 align,
                                   const text_span* span, std::vector<ir_value>* temporaries);
comp_status c_end_call_temporaries(comp_status* status, c_function_ctx* ctx, const std::vector<ir_value>& temporaries,
                                   const text_span* span);
bool c_ir_valid(const ir_value* v);
// The double rounded to float; values beyond float's range become infinite
// (a plain conversion would be undefined there).
float c_double_to_float(double d);

// Bounds recursive descent: every recursive reader holds one of these, and
// nesting beyond the limit is refused with a diagnostic instead of running
// out of stack. Statements are counted apart from the rest (expressions,
// declarators, initializers), so deep blocks leave an expression its whole
// room. C asks for at least 127 nested blocks, and each "if (...) {" level
// is two statements here; and for 63 nested parentheses, each two readers.
inline constexpr u32 c_max_nesting_depth = 256;
inline constexpr u32 c_max_statement_depth = 1024;
enum c_nesting_kind : u8 { C_NEST_EXPRESSION, C_NEST_STATEMENT };
struct c_nesting_guard {
  u32* depth{};
  u32 limit{};
  explicit c_nesting_guard(c_parser* p, c_nesting_kind kind = C_NEST_EXPRESSION)
      : depth(kind == C_NEST_STATEMENT ? &p->statement_depth : &p->depth),
        limit(kind == C_NEST_STATEMENT ? c_max_statement_depth : c_max_nesting_depth) {
    ++*depth;
  }
  ~c_nesting_guard() { --*depth; }
  c_nesting_guard(const c_nesting_guard&) = delete;
  c_nesting_guard& operator=(const c_nesting_guard&) = delete;
  bool too_deep() const { return *depth > limit; }
};
// Names the object whose static initializer is read while it lives.
// Sets whether the declarators read are typedef names for a scope (the
// members of a record are not).
struct c_typedef_scope {
  c_parser* parser{};
  u8 outer{};
  c_typedef_scope(c_parser* p, bool typedef_names) : parser(p), outer(p->declaring_typedef) {
    p->declaring_typedef = typedef_names ? 1 : 0;
  }
  ~c_typedef_scope() { parser->declaring_typedef = outer; }
  c_typedef_scope(const c_typedef_scope&) = delete;
  c_typedef_scope& operator=(const c_typedef_scope&) = delete;
};

struct c_initializing_scope {
  c_parser* parser{};
  string_view outer{};
  c_initializing_scope(c_parser* p, string_view name) : parser(p), outer(p->initializing) { p->initializing = name; }
  ~c_initializing_scope() { parser->initializing = outer; }
  c_initializing_scope(const c_initializing_scope&) = delete;
  c_initializing_scope& operator=(const c_initializing_scope&) = delete;
};
// Every global the front end creates goes through here so lookups by name
// stay constant-time.
ir_global* c_create_global(c_parser* parser, const string_view* name, const ir_type* type);
ir_global* c_lookup_global(c_parser* parser, const string_view* name);
// Records the position of a newly appended function or typedef entry.
comp_status c_index_function(comp_status* status, c_parser* parser, u64 position);
comp_status c_index_typedef(comp_status* status, c_parser* parser, u64 position);

// ---- declarations ---------------------------------------------------------

bool c_is_builtin_type_keyword_token(const c_token* token);
// Refuses the keyword the parser stands on where a declaration names
// something (a declarator, a tag, an enumeration constant).
comp_status c_refuse_keyword_name(comp_status* status, c_parser* parser);
bool c_is_type_token(c_parser* parser, const c_token* token);
// The typedef a name denotes where it is used (c_lookup_name), else null.
const c_typedef_entry* c_visible_typedef(c_parser* parser, const string_view* name);
// The message that refuses a construct written as a name (typeof, _Generic,
// __builtin_types_compatible_p) where a type or a called function is read,
// or null for any other name.
const char* c_unsupported_construct(string_view name);
// At `[[`, which in C only opens an attribute: refuses it, naming what
// stands between the brackets.
bool c_at_attribute_brackets(const c_parser* parser);
// The largest alignment C objects get here: a page (the linker keeps a
// section's alignment up to it).
inline constexpr i64 C_MAX_ALIGNMENT = 4096;
// The parser stands on __attribute__ or __attribute.
bool c_at_attribute(const c_parser* parser);
// Reads the attributes that follow and raises *requested to the largest
// alignment an aligned attribute among them asks for.
comp_status c_parse_attributes(comp_status* status, c_parser* parser, u32* requested);
// Gives a declarator's type the alignment asked for (`requested`, 0 for
// none): a typedef name and a type name (`named` false, as in
// _Alignof(int __attribute__((aligned(16))))) exactly that, as gcc's
// aligned attribute on a type; an object or member at least it.
void c_apply_alignment(const c_parser* parser, c_type* type, u32 requested, bool named);
comp_status c_refuse_attribute_brackets(comp_status* status, c_parser* parser);
u32 c_type_qualifier_flag_token(const c_parser* parser);
u32 c_consume_type_qualifiers(c_parser* parser);
// Adds qualifiers to a type; those of an array type go to its element
// type at every level (const A, A an int[3], is an array of const int).
comp_status c_qualify(comp_status* status, c_parser* parser, c_type* type, u32 quals);
// A type name's specifiers and the pointer levels after them.
comp_status c_parse_type(comp_status* status, c_parser* parser, c_type* out);
// A whole type name: the specifiers and an abstract declarator, with the
// alignment an attribute among them asks for (every reader of a type name
// in an expression, sizeof, _Alignof, _Alignas and casts, reads it here).
comp_status c_parse_type_name(comp_status* status, c_parser* parser, c_type* out);
// The declaration specifiers alone: each declarator then brings its own
// pointer levels (`int *p, n;` makes n an int).
comp_status c_parse_decl_specifiers(comp_status* status, c_parser* parser, c_type* out);
// Whether the declaration the parser stands on writes `typedef` after
// other declaration specifiers (`int typedef t;`, `const typedef int c;`),
// read on a copy of the parser: its declarators then name types.
bool c_typedef_among_specifiers(const c_parser* parser);
// `name_span`, when given, receives the span of the declared name.
comp_status c_parse_declarator_name(comp_status* status, c_parser* parser, c_type* type, string_view* name,
                                    text_span* name_span = nullptr);
ir_value c_make_string_literal(c_parser* parser, string_view bytes);
// Consumes a string literal and the literals adjacent to it (one literal
// in C) and returns its bytes; `width` receives its element size.
string_view c_take_string_literal(c_parser* parser, u32* width);
comp_status c_skip_brace_body(comp_status* status, c_parser* parser);
comp_status c_parse_record_body(comp_status* status, c_parser* parser, c_record_info* record);
// Reads an enumerator list and gives the enumeration's type.
comp_status c_parse_enum_body_constants(comp_status* status, c_parser* parser, c_type* type);
// The type as the enumeration lists read so far give it: one made before
// an enumeration's list was read holds int's fields, and takes the list's
// here, in its pointees, elements and parameters too. Every declaration
// read back by its name (c_lookup_name, c_find_function, c_find_typedef)
// and every member read is reread so; a type that needs nothing comes back
// as it is.
c_type c_type_reread(c_parser* parser, const c_type& type);
// c_type_reread of `*type` into `*type`, which is left alone (not copied)
// while no enumeration has changed its type: the common case of every
// name's look-up.
inline void c_type_reread_in_place(c_parser* parser, c_type* type) {
  if (!parser->enum_retyped || *parser->enum_retyped) *type = c_type_reread(parser, *type);
}
// Rereads the types of a parameter list, into a list of its own when any
// changes (a list may be shared by the declarations made from one typedef).
void c_reread_params(c_parser* parser, vector* params);

// ---- sizeof ---------------------------------------------------------------

// sizeof's operand (the keyword consumed) and its size: a constant of type
// size_t, or for a variably modified operand the size computed at run time.
// Without a function context the operand's names are file-scope objects.
comp_status c_parse_sizeof_operand(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
// The type of sizeof's operand (the keyword consumed): a parenthesised type
// name, or an expression typed by the expression parser, whose code goes to
// a scratch function that is thrown away, so the operand is never evaluated.
comp_status c_sizeof_operand_type(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_type* out);
comp_status c_emit_sizeof_type_value(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                     const c_type* type, const text_span* span, c_value* out);
u32 c_sizeof_value(const c_type* type);
// Whether sizeof can measure the type: not a struct or union without a
// body, nor an array without a length (a variable-length array gets its
// length at run time). sizeof(void) is 1, as in GNU C.
bool c_sizeof_measurable(const c_type* type);
// The member `name` of a struct or union, or null.
const c_record_member* c_find_member(const c_record_info* record, const string_view* name);

// ---- values to IR, complex, bit-fields, pointers ---------------------------

// What c_value_to_ir does for an lvalue (a load, a decay, a bit-field) and
// for a value that has none (a diagnostic).
// Refuses, at `at`, to take the address of `value`, which is in an object
// declared register (as '&' or an array's decay would), naming the object.
comp_status c_refuse_register_address(comp_status* status, c_parser* parser, const text_span* at,
                                      const c_value& value);
comp_status c_value_to_ir_slow(comp_status* status, c_function_ctx* ctx, const c_value* value,
                               const text_span* span, ir_value* out);
// The IR value of `value`: the value an rvalue holds, here without a call,
// or what c_value_to_ir_slow makes of any other.
inline comp_status c_value_to_ir(comp_status* status, c_function_ctx* ctx, const c_value* value,
                                 const text_span* span, ir_value* out) {
  if (value && out && ctx && !value->is_lvalue && value->has_value) {
    *out = value->value;
    return comp_status_ok(status);
  }
  return c_value_to_ir_slow(status, ctx, value, span, out);
}
comp_status c_emit_convert_ir_to_type(comp_status* status, c_function_ctx* ctx, const ir_value* value,
                                      const c_type* target, const text_span* span, ir_value* out);
// A value computed for its effects only (an expression statement, the left
// operand of a comma): an lvalue of a volatile object is read, as reading
// it is one of the effects.
comp_status c_discard_value(comp_status* status, c_function_ctx* ctx, const c_value* value, const text_span* span);
// Whether an object of type `t` is volatile: the type is volatile-qualified,
// or is an array of volatile elements. Every access of one stays, in order.
bool c_type_is_volatile_object(const c_type* t);
// One load or store of an object: a volatile one when `is_volatile` is set.
ir_value c_emit_object_load(ir_value* out, c_function_ctx* ctx, bool is_volatile, const ir_value* address,
                            const ir_type* type, const text_span* span);
comp_status c_emit_object_store(comp_status* status, c_function_ctx* ctx, bool is_volatile, const ir_value* address,
                                const ir_value* value, const text_span* span);
// Marks the loads and stores at offsets (c_emit_load_at_offset and
// c_emit_store_at_offset: the bytes of the object an initializer or a copy
// writes or reads) made while it lives as volatile, when that object is.
struct c_volatile_scope {
  c_function_ctx* ctx{};
  bool active{};
  c_volatile_scope(c_function_ctx* c, bool is_volatile) : ctx(c), active(c && is_volatile) {
    if (active) ++ctx->volatile_depth;
  }
  ~c_volatile_scope() {
    if (active) --ctx->volatile_depth;
  }
  c_volatile_scope(const c_volatile_scope&) = delete;
  c_volatile_scope& operator=(const c_volatile_scope&) = delete;
};
// Refuses converting `value` to `target` where C has no such conversion: a
// record to anything but its own type (or anything to a record), and a
// pointer to or from a floating or complex value. Without a cast (`cast`
// false: assignment, initialisation, argument passing and return) also a
// pointer, an array or a function to an integer other than _Bool, an
// integer other than a null pointer constant to a pointer, and a pointer
// to objects of a type incompatible with the target's (c_pointer_converts).
// Conversions to void always pass.
comp_status c_check_conversion(comp_status* status, c_parser* parser, const c_value* value, const c_type* target,
                               const text_span* span, bool cast = false);
// Refuses a value of an enumeration whose list has not been read yet (read,
// stored, passed or given back), naming the enumeration.
comp_status c_refuse_undefined_enum(comp_status* status, c_parser* parser, const text_span* span, const c_type& t);
// Reports a conversion C does not have, naming the source type as spelled
// and the target type.
comp_status c_refuse_conversion(comp_status* status, c_parser* parser, const text_span* span,
                                const std::string& from_text, const c_type* target);
comp_status c_value_to_converted_ir(comp_status* status, c_function_ctx* ctx, const c_value* value,
                                    const c_type* target, const text_span* span, ir_value* out);
// One value conversion; integer and floating constants are folded into a
// constant of the target type instead of a cast instruction.
ir_value c_emit_cast_value(c_function_ctx* ctx, const ir_value* value, const ir_type* target, const text_span* span);
// The integer `v` cut to the width of `t` and extended by its signedness.
i64 c_wrap_to(const ir_type& t, i64 v);
// A floating value converted to the integer type `t` as gcc folds a
// constant: truncated toward zero, held at the type's limits, a NaN 0 (C
// leaves a value outside the type's range undefined); 0 or 1 for _Bool.
i64 c_float_to_integer(const ir_type& t, double d);
// A floating constant stored in a bit-field of `width` bits declared with
// `field_type`: truncated toward zero and held at the field's own limits
// (-2.5 stores -2 in a signed field), 0 or 1 for _Bool.
i64 c_float_to_bitfield(const c_type& field_type, u32 width, double d);
comp_status c_truthy_ir(comp_status* status, c_function_ctx* ctx, const c_value* value, const text_span* span,
                        ir_value* out);

c_type c_complex_common_type(const c_type* a, const c_type* b);
ir_type c_complex_elem_ir(const c_type* t);
u32 c_complex_elem_size(const c_type* t);
comp_status c_complex_parts_from_value(comp_status* status, c_function_ctx* ctx, const c_value* v,
                                       const c_type* complex_type, const text_span* span, ir_value* real_out,
                                       ir_value* imag_out);
comp_status c_emit_complex_temp(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                const ir_value* real, const ir_value* imag, const text_span* span, c_value* out);
comp_status c_emit_store_complex_from_value(comp_status* status, c_function_ctx* ctx, const ir_value* address,
                                            const c_type* complex_type, const c_value* v, const text_span* span,
                                            ir_value* out);
comp_status c_value_complex_to_real(comp_status* status, c_function_ctx* ctx, const c_type* target,
                                    const text_span* span, c_value* v);
comp_status c_emit_complex_copy(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                const c_value* v, const text_span* span, c_value* out);
comp_status c_emit_complex_to_call(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                   const c_value* v, const text_span* span, ir_value* out,
                                   std::vector<ir_value>* temporaries = nullptr);
comp_status c_emit_complex_from_register(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                        const ir_value* word, const text_span* span, c_value* out);
comp_status c_emit_complex_extract_part(comp_status* status, c_function_ctx* ctx, const c_value* v, u8 want_imag,
                                        const text_span* span, c_value* out);
comp_status c_emit_complex_from_parts(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                      const c_value* real_value, const c_value* imag_value, const text_span* span,
                                      c_value* out);
comp_status c_emit_complex_binary(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_token_kind op,
                                  const c_value* lhs, const c_value* rhs, c_value* out);
comp_status c_emit_complex_negate(comp_status* status, c_function_ctx* ctx, const c_value* v, const text_span* span,
                                  c_value* out);

ir_type c_bitfield_storage_ir(const c_value* v);
comp_status c_emit_bitfield_load(comp_status* status, c_function_ctx* ctx, const c_value* field,
                                 const text_span* span, ir_value* out);
comp_status c_emit_store_bitfield(comp_status* status, c_function_ctx* ctx, const c_value* field,
                                  const ir_value* new_value, const text_span* span, ir_value* result);

comp_status c_emit_pointer_step_value(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                      const c_type* pointer_type, const text_span* span, ir_value* out);
comp_status c_cast_index_to_i64(comp_status* status, c_function_ctx* ctx, ir_value* index, const text_span* span);
comp_status c_emit_scaled_offset(comp_status* status, c_function_ctx* ctx, ir_value* index, ir_value* step,
                                 u8 negate, const text_span* span, ir_value* out);
u32 c_pointer_step(const c_type* t);

// ---- expressions ----------------------------------------------------------

// __builtin_offsetof (the name consumed): "(" type "," member path ")",
// the byte offset of the member the path (a.b[2].c) names.
comp_status c_parse_offsetof(comp_status* status, c_parser* parser, i64* offset);
comp_status c_parse_printf_intrinsic(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_emit_console_cstr(comp_status* status, c_function_ctx* ctx, c_parser* parser, string_view text,
                                const text_span* span);

comp_status c_parse_primary(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* result);
comp_status c_parse_compound_literal(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_type* type,
                                     c_value* result);
bool c_number_literal_is_float(string_view text);
comp_status c_parse_postfix(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* result);
comp_status c_parse_unary(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* result);
// `out` may be one of the operands: it is written only after they are read.
comp_status c_binary(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_token_kind op,
                     const c_value& lhs, const c_value& rhs, c_value* out);
// Folds one integer operation (a token kind) on two constants of type `t`
// (the converted type; the promoted left type for shifts) as it runs:
// wrapping in t, division and remainder by 0 giving 0. False for an
// operator that does not fold.
bool c_fold_integer(c_token_kind op, const c_type& t, i64 a, i64 b, i64* out);
comp_status c_parse_mul(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_add(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_shift(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_rel(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_eq(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_bit_and(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_bit_xor(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_bit_or(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_logical_and(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_logical_or(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_conditional(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
// The value converted to an arithmetic type: constants stay constants of
// that type, anything else becomes an rvalue of it.
comp_status c_value_convert(comp_status* status, c_function_ctx* ctx, c_parser* parser, const c_value* value,
                            const c_type* type, c_value* out);
comp_status c_parse_assignment(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);
comp_status c_parse_expression(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_value* out);

// ---- source slices ----------------------------------------------------------

u64 c_find_top_level_char(string_view text, char character);
string_view c_slice_until_top(c_parser* parser, c_token_kind stop);
bool c_has_top_level_token_before(const c_parser* parser, c_token_kind wanted, c_token_kind stop, bool stop_at_comma);
void c_parser_make_slice(c_parser* out, const c_parser* parser, string_view text);
comp_status c_parse_expression_text(comp_status* status, c_function_ctx* ctx, string_view text,
                                    const text_span* span, c_value* out);
comp_status c_parse_expression_list_text(comp_status* status, c_function_ctx* ctx, string_view text,
                                         const text_span* span, c_value* out);
// Parses a switch item's statements; `cut_at_label` when the next case or
// default label ends the text.
comp_status c_parse_switch_segment_text(comp_status* status, c_function_ctx* ctx, string_view text,
                                        bool cut_at_label);

// ---- statements -------------------------------------------------------------

comp_status c_parse_statement(comp_status* status, c_function_ctx* ctx, c_parser* parser);
comp_status c_parse_compound(comp_status* status, c_function_ctx* ctx, c_parser* parser);
comp_status c_parse_if(comp_status* status, c_function_ctx* ctx, c_parser* parser);
comp_status c_parse_while(comp_status* status, c_function_ctx* ctx, c_parser* parser);
comp_status c_parse_do(comp_status* status, c_function_ctx* ctx, c_parser* parser);
comp_status c_parse_for(comp_status* status, c_function_ctx* ctx, c_parser* parser);
comp_status c_parse_static_assert(comp_status* status, c_parser* parser);
comp_status c_parse_switch(comp_status* status, c_function_ctx* ctx, c_parser* parser);
// The integer constant expression of a case label, an enumerator, a
// designator or a static initializer (c_read_constant_expression). `type`,
// when given, receives its C type; the value is cut to that type. Anything
// else is refused with `refusal` and the name it concerns, or without one
// as a case label's constant, at the token where it stops being one.
comp_status c_parse_int_constant_expression(comp_status* status, c_parser* parser, i64* value,
                                            c_type* type = nullptr, const char* refusal = nullptr,
                                            string_view name = string_view{nullptr, 0});
// One integer constant: an optionally signed, parenthesised or cast number,
// character constant or enumeration constant, refused as
// c_parse_int_constant_expression refuses.
comp_status c_parse_simple_int_constant(comp_status* status, c_parser* parser, i64* value, c_type* type = nullptr,
                                        const char* refusal = nullptr, string_view name = string_view{nullptr, 0});
comp_status c_skip_inactive_switch_item(comp_status* status, c_parser* parser);
comp_status c_parse_local_decl(comp_status* status, c_function_ctx* ctx, c_parser* parser);

// ---- local initializers -----------------------------------------------------

comp_status c_emit_local_aggregate_initializer(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                               c_var* var, const c_type* type, const text_span* span);
comp_status c_emit_local_initializer_brace(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                           const ir_value* base, const c_type* type, u32 offset,
                                           const text_span* span);
comp_status c_emit_local_initializer_element(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                             const ir_value* base, const c_type* type, u32 offset,
                                             const text_span* span);
comp_status c_emit_local_string_initializer(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                            const ir_value* base, const c_type* type, const text_span* span);
comp_status c_emit_zero_local_aggregate(comp_status* status, c_function_ctx* ctx, const c_var* var,
                                        const c_type* type, const text_span* span);
comp_status c_emit_copy_aggregate(comp_status* status, c_function_ctx* ctx, const ir_value* dest,
                                  const ir_value* source, u32 size, const text_span* span);
comp_status c_emit_store_at_offset(comp_status* status, c_function_ctx* ctx, const ir_value* base, u32 offset,
                                   const ir_value* value, const text_span* span);
ir_value c_emit_load_at_offset(ir_value* out, c_function_ctx* ctx, const ir_value* base, u32 offset,
                               const ir_type* type, const text_span* span);
comp_status c_emit_aggregate_value_to_target(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                             const ir_value* target, const c_type* type, const c_value* source,
                                             const text_span* span);
comp_status c_emit_aggregate_conditional_to_target(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                                   const ir_value* target, const c_type* type,
                                                   const text_span* span);
comp_status c_skip_balanced_initializer(comp_status* status, c_parser* parser);
// The '=' after a designator that began at offset `start` of the text: a
// designator that goes on (.u.f =, [1].x =) is refused as not supported,
// saying how to write it with braces; any other token as `message`.
comp_status c_expect_designator_end(comp_status* status, c_parser* parser, u32 start, const char* message);
int c_count_brace_initializer_elements(const c_parser* parser, u64* count);
int c_infer_unsized_array_from_brace(c_type* type, const c_parser* parser);
bool c_type_is_string_array_compatible(const c_type* type, u32 width);
bool c_type_is_char_array(const c_type* type);
// Takes the string literal at the parser that initializes the array
// `type`; one longer than an array of known length, its terminating zero
// aside, gets gcc's warning (the array keeps what fits).
comp_status c_take_array_string(comp_status* status, c_parser* parser, const c_type* type, string_view* bytes);
// The parser stands on a string literal that initializes an array whose
// elements are not characters of the literal's width (int a[] = L"ab";);
// such an initializer is refused with c_string_array_misfit.
bool c_string_literal_misfits(const c_parser* parser, const c_type* type);
inline constexpr const char* c_string_array_misfit =
    "C array of this element type cannot be initialized from a string literal";

// ---- array bounds and variable-length arrays -------------------------------

bool c_eval_local_array_size_expr(c_function_ctx* ctx, c_parser* parser, string_view text, i64* out);
// Evaluates a text as an integer constant expression (an array bound, an
// alignment, a static assertion's condition); false when it is not one.
// Inside a function constant sizeof sees its variables, outside one the
// file-scope objects.
bool c_eval_constant_expression(c_parser* parser, string_view text, i64* out, c_type* type = nullptr);
// The first name in `text` that names nothing declared (not a variable,
// function, type, enumeration constant, tag, member or keyword), or an
// empty view: what a refused constant expression is missing.
string_view c_undeclared_name_in(c_parser* parser, string_view text);
// An integer constant expression from the current token up to a ',', ';',
// '}', ']', ')' or ':' outside parentheses, brackets and '?:', read by
// c_eval_constant_expression; on success the parser stands on that token,
// and `type`, when given, holds the expression's C type. False (the parser
// unmoved) when the text is no constant expression.
bool c_read_constant_expression(c_parser* parser, i64* out, c_type* type = nullptr);
// The value of an arithmetic constant expression in its C type: `integer`,
// cut to the type, for an integer type; `real` for a floating one.
struct c_constant {
  i64 integer{};
  double real{};
  c_type type{};
};
// An arithmetic constant expression (integer and floating constants,
// casts between arithmetic types, the operators), read and placed as
// c_read_constant_expression reads an integer one.
bool c_read_arithmetic_constant(c_parser* parser, c_constant* out);
// A constant converted to the arithmetic type `type`, as a cast converts
// it (a floating value to an integer type as c_float_to_integer says).
c_constant c_constant_converted(const c_constant& value, const c_type& type);
// The index of an array designator `[index] =`: a constant expression, or
// the single constant that is refused with its own message.
comp_status c_parse_designator_index(comp_status* status, c_parser* p, i64* out);
// The C type the front end attached to a file-scope object, or null.
const c_type* c_global_type(const ir_global* global);
c_global_info* c_global_info_of(const ir_global* global);
// Attaches (or replaces) the C type of a global; null when memory runs out.
c_global_info* c_attach_global_type(c_parser* parser, ir_global* global, const c_type* type);
void c_apply_array_bound(c_type* type, u64 length);
comp_status c_materialize_vla_type_bounds(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_type* type,
                                          string_view name, const text_span* span, u32* index);
comp_status c_emit_vla_bound_expr(comp_status* status, c_function_ctx* ctx, c_parser* parser, string_view text,
                                  const text_span* span, ir_value* out);
comp_status c_emit_vm_type_size(comp_status* status, c_function_ctx* ctx, c_parser* parser, const c_type* type,
                                const text_span* span, ir_value* out);
comp_status c_emit_local_vla_size(comp_status* status, c_function_ctx* ctx, c_parser* parser, const c_type* type,
                                  string_view bound, const text_span* span, ir_value* bound_out,
                                  ir_value* size_out);
c_var* c_create_vla_var(c_function_ctx* ctx, string_view name, const c_type* type, const ir_value* bound,
                        const ir_value* size, const text_span* span);
comp_status c_register_vla_cleanup(comp_status* status, c_function_ctx* ctx, string_view name,
                                   const ir_value* size);
comp_status c_emit_vla_cleanup_to(comp_status* status, c_function_ctx* ctx, u64 depth, const text_span* span);
comp_status c_emit_vla_cleanup_all(comp_status* status, c_function_ctx* ctx, const text_span* span);

// ---- functions and globals --------------------------------------------------

// Reads a parameter list up to its ')' (not consumed). `prototyped` is 0
// for an empty list "()", `variadic` 1 when it ends in "...".
comp_status c_parse_parameter_list(comp_status* status, c_parser* parser, vector* params, u8* prototyped = nullptr,
                                   u8* variadic = nullptr);
comp_status c_lower_function(comp_status* status, c_parser* parser, c_function_decl* decl, c_parser* tokens);
comp_status c_parse_return(comp_status* status, c_function_ctx* ctx, c_parser* parser);
comp_status c_parse_external(comp_status* status, c_parser* parser);
// The linkage of a name (C11 6.2.2).
enum c_linkage : u8 { C_LINKAGE_NONE, C_LINKAGE_INTERNAL, C_LINKAGE_EXTERNAL };
// The linkage a declaration at file scope, or one with `extern` in a block,
// gives its name (C11 6.2.2p3-5): `static` internal; `extern`, or a function
// declared without a storage class, that of the declaration before it
// (`prior`, C_LINKAGE_NONE when there is none), external when none has
// one; an object at file scope without a storage class external.
c_linkage c_linkage_of(bool is_static, bool is_extern, bool function, c_linkage prior);
// What an earlier declaration of a name gave it: its type, where its name
// stands (a span of the whole unit; none when file_id is 0), whether it
// defined the name, and its linkage.
struct c_declared_before {
  c_type type{};
  text_span span{};
  bool defined{};
  c_linkage linkage{};
};
// Every declaration of a name that one before it declared, function or
// object, agrees with it: their types are compatible (C11 6.7p4, 6.2.7),
// and its linkage (`later_linkage`, c_linkage_of) is the earlier one's
// (C11 6.2.2p7); else the later one is refused at `at` as gcc refuses it
// ("conflicting types for 'f'" naming both types, "static declaration of
// 'f' follows non-static declaration"), with a note at the earlier one.
comp_status c_check_declaration_agrees(comp_status* status, c_parser* parser, string_view name, const text_span* at,
                                       const c_type& later, c_linkage later_linkage,
                                       const c_declared_before& earlier);
comp_status c_parse_typedef(comp_status* status, c_parser* parser);
// Binding strength of a binary operator token (higher binds tighter); 0 for
// a token that is no binary operator.
int c_binary_precedence(c_token_kind kind);
// A declaration of an object, or of a function through a function typedef
// name (F f;), whose type is a function type is refused with this message.
inline constexpr const char* c_function_typed_object = "C declaration with a function type is not supported";
// The pointer to `type`; to a function type, a function pointer.
c_type c_wrap_pointer(c_parser* parser, const c_type* type);
// The function type returning `result` (its storage class and alignment
// aside) that takes the parameters of `proto`; its `elem` is null when
// memory runs out.
c_type c_make_function_type(c_parser* parser, const c_type& result, const c_function_proto* proto);
// The function type a function pointer points at.
c_type c_function_pointee(const c_type& pointer);

comp_status c_parse_global_init_scalar(comp_status* status, c_parser* parser, vector* image, ir_global* global,
                                       u32 offset, c_type* type);
comp_status c_parse_global_init_brace(comp_status* status, c_parser* parser, vector* image, ir_global* global,
                                      u32 offset, c_type* type);
comp_status c_parse_global_init_element(comp_status* status, c_parser* parser, vector* image, ir_global* global,
                                        u32 offset, c_type* type);
// A static object's image holds its bytes up to the last one an
// initializer writes; the zeros after that are the global's zero_fill, so a
// large zeroed object costs no memory. An element is read into an image of
// its own and written over its `extent` bytes at `position`: whatever it
// leaves unwritten is zero there (a later designator replaces the whole
// element).
comp_status c_bytes_ensure_size(comp_status* status, vector* image, u64 size);
comp_status c_bytes_write_at(comp_status* status, vector* image, u64 position, const vector* source, u64 extent);
// Starts an empty image for an object of `size` bytes.
comp_status c_image_init(comp_status* status, vector* image, arena* a, u64 size);
// The static object's image is complete: the bytes up to `size` that no
// initializer wrote are its zero fill.
comp_status c_global_finish_image(comp_status* status, ir_global* global, u64 size);
comp_status c_bytes_write_bitfield_at(comp_status* status, c_parser* parser, vector* image, u64 position,
                                      const c_record_member* member, i64 value);
comp_status c_global_add_relocation(comp_status* status, c_parser* parser, ir_global* global, u32 offset,
                                    string_view symbol, i64 addend, u16 kind);
i32 c_global_symbol_element_size(c_parser* parser, string_view name);

}  // namespace korvex
