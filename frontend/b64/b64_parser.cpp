/*
 * Turns the parser's basic needs into operations on one shared parser record: reading tokens,
 * reporting faults, recording names, and emitting IR for storage, conversions and struct copies.
 * b64_parser_init_tables has to run before the lookups, since they read the lists and hash maps it
 * creates, and b64_parser_dispose_tables releases the maps at the end. A function's record is made
 * by b64_register_function and given its parameters by b64_set_signature; b64_check_call compares
 * a call with that record, or queues the call for b64_check_early_calls when there is no record
 * yet. Values reach memory through b64_convert and b64_store and come back through b64_load, which
 * together keep a bool as a whole word in storage. Errors set had_error and parsing goes on, with
 * i64 standing in for a type that could not be read.
 */
#include "frontend/b64/b64_parser.h"

#include "runtime_library/crt_exports.h"
#include "runtime_library/rt_routines.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace korvex {

namespace {

// Atomic, so that compiles running at once in the process cannot draw the same number for a
// literal's name.
std::atomic<u32> g_string_uid{0};

constexpr const char* kParserCategory = "frontend/b64_parser";

// Used for the alloca of a variable slot, which is given no source position of its own.
text_span empty_span() { return text_span{0, 0, 0}; }

}  // namespace

// ---- types ----------------------------------------------------------------

ir_type b64_t_i64(ir_type* out) { return *out = ir_type{IR_TYPE_I64, 64, 1}; }
// One bit wide, so the width alone tells b64_convert that a bool and a word need a real conversion
// between them. Like its siblings it both fills `out` and returns the value, so `out` must not be
// null.
ir_type b64_t_bool(ir_type* out) { return *out = ir_type{IR_TYPE_BOOL, 1, 0}; }
// Has the same 64 bits as i64, which is why b64_convert passes values between the two without
// emitting a cast.
ir_type b64_t_ptr(ir_type* out) { return *out = ir_type{IR_TYPE_PTR, 64, 0}; }
ir_type b64_t_void(ir_type* out) { return *out = ir_type{IR_TYPE_VOID, 0, 0}; }

// ---- cursor and errors ----------------------------------------------------

b64_token b64_cur(b64_token* out, const b64_parser* p) { return b64_lexer_current(out, p->lexer); }
text_span b64_cur_span(const b64_parser* p) {
  b64_token t;
  b64_cur(&t, p);
  return t.span;
}
void b64_adv(b64_parser* p) { b64_lexer_next(p->lexer); }
// A parser without a lexer reads as being at the end of the text, so loops that stop at
// B64_TOK_EOF also stop there.
b64_token_kind b64_cur_kind(const b64_parser* p) { return p->lexer ? p->lexer->current.kind : B64_TOK_EOF; }

// Consumes the token only when it matches; on false the cursor has not moved, so the caller can
// try another kind.
bool b64_match(b64_parser* p, b64_token_kind kind) {
  if (b64_cur_kind(p) != kind) return false;
  b64_adv(p);
  return true;
}

// A later failure does not replace the one already held in builder.failure, so what is finally
// returned is the first cause and not a consequence of it.
void b64_note_emit(b64_parser* p, const comp_status& emitted) {
  if (!comp_status_is_ok(emitted) && comp_status_is_ok(p->builder.failure)) p->builder.failure = emitted;
}

// A fault the lexer or the parser has already reported at this token is
// not reported again in other words: one message per fault. The end of the
// text that a string or comment without its end reached is that fault too
// (the function or call it left open says nothing more).
static bool b64_reported_here(const b64_parser* p, text_span span) {
  // Once the lexer has run to the end inside an unclosed string or comment, errors raised at the
  // end of the text are dropped whatever their span.
  if (p->lexer && p->lexer->ran_to_end && b64_cur_kind(p) == B64_TOK_EOF) return true;
  // Reads the sink without a null check, so callers test p->sink first.
  const vector& records = p->sink->records;
  if (records.count == 0) return false;
  // Only the newest record is compared, by file and start offset. If the lexer has just reported
  // an error at offset 40, a parser error whose span starts at 40 is dropped, while one starting
  // at 41 is kept. A newest record that is not an error hides nothing.
  const diagnostic* last = vector_get<diagnostic>(&records, records.count - 1);
  return last->severity == DIAG_ERROR && last->span.file_id == span.file_id && last->span.start == span.start;
}

// The result is false in every case, so a caller can report and fail in one return statement. The
// message is stored as it stands and not read as a format, so a '%' in it is harmless.
bool b64_error(b64_parser* p, text_span span, const char* message) {
  // Set before the early return below, so the parse counts as failed even when there is no sink or
  // the message is held back as a repeat.
  p->had_error = 1;
  if (!p->sink || b64_reported_here(p, span)) return false;
  comp_status s;
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.span = span;
  d.message = sv(message);
  d.category = sv(kParserCategory);
  (void)diagnostic_emit(&s, p->sink, &d);  // an error counts in the sink even when its record cannot be kept
  return false;
}

// The name is printed with an explicit length because a string_view need not end in a NUL; a null
// data pointer is replaced by an empty string.
bool b64_error_named(b64_parser* p, text_span span, const char* message, string_view name) {
  p->had_error = 1;
  if (!p->sink || b64_reported_here(p, span)) return false;
  comp_status s;
  (void)diagnostic_emit_error(&s, p->sink, 0, span, kParserCategory, "%s '%.*s'", message,
                              static_cast<int>(name.length), name.data ? name.data : "");  // counted even when not kept
  return false;
}

bool b64_errorf(b64_parser* p, text_span span, const char* format, ...) {
  p->had_error = 1;
  if (!p->sink || b64_reported_here(p, span)) return false;
  // Longer messages are cut to 255 characters plus the NUL. If formatting fails or gives nothing,
  // no diagnostic is emitted, but had_error is already set.
  char text[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n <= 0) return false;
  // The finished text goes on as an argument of "%s", never as the format, because it can quote
  // source text in which a '%' would be read as a conversion.
  comp_status s;
  // The sink's helper copies the text into the compile's arena.
  (void)diagnostic_emit_error(&s, p->sink, 0, span, kParserCategory, "%s", text);  // an error counts in the sink even when its record cannot be kept
  return false;
}

// On a mismatch the wrong token is reported but not consumed; callers that want to move on call
// b64_sync.
bool b64_expect(b64_parser* p, b64_token_kind kind) {
  if (b64_match(p, kind)) return true;
  b64_token t;
  b64_cur(&t, p);
  // A ';' left off at the end of a line is missed there, not at the first
  // token of the next line.
  const text_span before = p->lexer->previous;
  // An end of 0 means no token has been read yet, and the `<=` test keeps the unsigned length
  // given to memchr from wrapping. For `x = 1`, a line break, then `y = 2;`, the break lies
  // between `1` and `y`, so the error gets an empty span just after `1` and names `y` as the token
  // found.
  if (kind == B64_TOK_SEMICOLON && before.end != 0 && before.end <= t.span.start &&
      std::memchr(p->lexer->text.data + before.end, '\n', t.span.start - before.end))
    return t.kind == B64_TOK_EOF
               ? b64_error(p, text_span{before.file_id, before.end, before.end}, "expected ';' at the end of the line")
               : b64_error_named(p, text_span{before.file_id, before.end, before.end},
                                 "expected ';' at the end of the line before", t.text);
  return b64_errorf(p, t.span, "%s", b64_expected_message(kind, t).c_str());
}

// Skips to a point where parsing can resume. A ';' outside any skipped '{' is consumed, so the
// next statement starts after it; a '}' is left in place for whoever parses the enclosing block.
void b64_sync(b64_parser* p) {
  u32 depth = 0;
  for (;;) {
    b64_token_kind kind = b64_cur_kind(p);
    if (kind == B64_TOK_EOF) return;
    if (kind == B64_TOK_SEMICOLON && depth == 0) {
      b64_adv(p);
      return;
    }
    if (kind == B64_TOK_RBRACE) return;
    // After a '{' has been skipped, a ';' no longer ends the skip, so recovery does not stop at a
    // statement inside that block; the next '}' or the end of the text does.
    if (kind == B64_TOK_LBRACE) ++depth;
    b64_adv(p);
  }
}

// A null block counts as not terminated, so callers that need a usable block must test for null as
// well.
bool b64_terminated(ir_basic_block* block) { return block && ir_basic_block_get_terminator(block) != nullptr; }

// ---- names ----------------------------------------------------------------

b64_var* b64_find_var(b64_parser* p, string_view name) {
  // The maps hold position + 1, because hash_map_get gives 0 for a missing name: the first row is
  // stored as 1 and read back as element 0. The other find functions here decode their maps the
  // same way.
  u64 index = hash_map_get(&p->variable_index, &name);
  return index ? vector_get<b64_var>(&p->variables, index - 1) : nullptr;
}

bool b64_declared_by_misspelling(const b64_parser* p, string_view name) {
  for (u64 i = 0; i < p->undeclared_by_misspelling.count; ++i)
    if (sv_equal(*vector_get<string_view>(&p->undeclared_by_misspelling, i), name)) return true;
  return false;
}

b64_struct* b64_find_struct(b64_parser* p, string_view name) {
  u64 index = hash_map_get(&p->struct_index, &name);
  return index ? vector_get<b64_struct>(&p->structs, index - 1) : nullptr;
}

static b64_typedef* b64_find_typedef(b64_parser* p, string_view name) {
  u64 index = hash_map_get(&p->typedef_index, &name);
  return index ? vector_get<b64_typedef>(&p->typedefs, index - 1) : nullptr;
}

// The names have to leave the index before the count is lowered, as the loop reads them from the
// rows being dropped. With 5 variables and a count of 3, rows 3 and 4 go; a count at or above the
// current one changes nothing.
void b64_scope_cut(b64_parser* p, u64 count) {
  for (u64 i = count; i < p->variables.count; ++i) {
    b64_var* v = vector_get<b64_var>(&p->variables, i);
    hash_map_remove(&p->variable_index, &v->name);
  }
  if (count < p->variables.count) p->variables.count = count;
}

// Appends a row and indexes it when it is the first of its name, so that
// lookups find the first declaration.
static comp_status add_named(comp_status* status, vector* list, hash_map* index, const void* row,
                             string_view name) {
  // The push comes first so that list->count is already the new row's position + 1, the form the
  // map stores. A row with a name already indexed stays in the list but is not found by name.
  KX_TRY(vector_push(status, list, row));
  if (hash_map_get(index, &name)) return comp_status_ok(status);
  return hash_map_put(status, index, &name, list->count);
}

comp_status b64_add_struct(comp_status* status, b64_parser* p, const b64_struct* record) {
  return add_named(status, &p->structs, &p->struct_index, record, record->name);
}

comp_status b64_add_typedef(comp_status* status, b64_parser* p, const b64_typedef* record) {
  return add_named(status, &p->typedefs, &p->typedef_index, record, record->name);
}

comp_status b64_parser_init_tables(comp_status* status, b64_parser* p) {
  // The lists live in the module's arena, so they need no release of their own and must not be
  // used after that arena is gone.
  arena* a = p->module->arena;
  KX_TRY(vector_init(status, &p->variables, a, sizeof(b64_var), 16));
  KX_TRY(vector_init(status, &p->structs, a, sizeof(b64_struct), 8));
  KX_TRY(vector_init(status, &p->loops, a, sizeof(b64_loop), 8));
  KX_TRY(vector_init(status, &p->typedefs, a, sizeof(b64_typedef), 4));
  KX_TRY(vector_init(status, &p->globals, a, sizeof(b64_global), 8));
  KX_TRY(vector_init(status, &p->early_calls, a, sizeof(b64_call_site), 8));
  KX_TRY(vector_init(status, &p->undeclared_by_misspelling, a, sizeof(string_view), 4));
  KX_TRY(vector_init(status, &p->functions, a, sizeof(b64_function), 8));
  // The same six maps are named in b64_parser_dispose_tables; a map added here has to be added
  // there too, or it is not released.
  hash_map* tables[] = {&p->global_index, &p->function_index, &p->defined_index, &p->variable_index,
                        &p->struct_index, &p->typedef_index};
  for (hash_map* table : tables)
    KX_TRY(hash_map_init(status, table, nullptr, 16));
  return comp_status_ok(status);
}

void b64_parser_dispose_tables(b64_parser* p) {
  hash_map* tables[] = {&p->global_index, &p->function_index, &p->defined_index, &p->variable_index,
                        &p->struct_index, &p->typedef_index};
  for (hash_map* table : tables) hash_map_dispose(table);
}

b64_global* b64_find_global(b64_parser* p, string_view name) {
  u64 index = hash_map_get(&p->global_index, &name);
  return index ? vector_get<b64_global>(&p->globals, index - 1) : nullptr;
}

// Finds only functions registered by this unit; null means no declaration has been read so far,
// and b64_check_call relies on that to tell early calls apart.
b64_function* b64_find_unit_function(b64_parser* p, string_view name) {
  u64 index = hash_map_get(&p->function_index, &name);
  return index ? vector_get<b64_function>(&p->functions, index - 1) : nullptr;
}

ir_function* b64_find_function(b64_parser* p, string_view name) {
  // The unit's own record is preferred; the module is searched only when there is none.
  if (b64_function* f = b64_find_unit_function(p, name)) return f->function;
  // Functions that were in the module before this source was parsed.
  return ir_module_find_function(p->module, &name);
}


static void b64_report_argument_count(b64_parser* p, const b64_function* f, string_view name, u64 argument_count,
                                      text_span span) {
  // Compares with the declared parameters and not with the IR function's list, which can hold an
  // extra hidden ".result" and would make a correct call look one argument short.
  if (f->params.count == argument_count) return;
  char message[128];
  std::snprintf(message, sizeof message, "wrong number of arguments (%llu expected, %llu given) in call of",
                static_cast<unsigned long long>(f->params.count), static_cast<unsigned long long>(argument_count));
  b64_error_named(p, span, message, name);
}

comp_status b64_check_call(comp_status* status, b64_parser* p, string_view name, u64 argument_count,
                           text_span span) {
  // A function already declared is checked at once, and a wrong count is only reported: the status
  // stays ok so that parsing continues. The status fails only when the call cannot be queued.
  if (const b64_function* f = b64_find_unit_function(p, name)) {
    b64_report_argument_count(p, f, name, argument_count, span);
    return comp_status_ok(status);
  }
  b64_call_site site{name, argument_count, span};
  return vector_push(status, &p->early_calls, &site);
}

// Whether a call made before the function's declaration, which passes every
// argument as the word it is and takes the whole result word, would be
// wrong: a struct parameter or result crosses as C passes it, and a bool
// parameter is read from its low byte. A bool result is taken from its low
// byte by the caller, which a function of this unit makes 0 or 1 itself.
static bool b64_needs_declaration_before_call(const b64_function* f, bool defined_here) {
  if (b64_struct_value(f->result.type, f->result.struct_type)) return true;
  if (f->result.type.kind == IR_TYPE_BOOL && !defined_here) return true;
  for (u64 i = 0; i < f->params.count; ++i) {
    // An early call passing 256 for a bool shows the problem: the caller sends the whole word, the
    // callee looks at the low byte, which is 0, and the value arrives as false instead of true.
    const b64_value_type* param = vector_get<b64_value_type>(&f->params, i);
    if (param->type.kind == IR_TYPE_BOOL || b64_struct_value(param->type, param->struct_type)) return true;
  }
  return false;
}

void b64_check_early_calls(b64_parser* p) {
  // Runs once all declarations have been read, so a name that was unknown at its call may have a
  // record by now.
  for (u64 i = 0; i < p->early_calls.count; ++i) {
    const b64_call_site* site = vector_get<b64_call_site>(&p->early_calls, i);
    const b64_function* f = b64_find_unit_function(p, site->name);
    if (!f) {
      // A name no declaration of the program gives and no run-time routine
      // or C library function has would only fail the link, without a line.
      if (!ir_module_find_function(p->module, &site->name) && !rt_routines_defines(site->name) &&
          !crt_dll_exports(CRT_UCRTBASE, site->name) && !crt_dll_exports(CRT_MSVCRT, site->name))
        b64_error_named(p, site->span, "call of a function declared nowhere (declare it with extern fn)", site->name);
      continue;
    }
    b64_report_argument_count(p, f, site->name, site->argument_count, site->span);
    // Uses the same span as the argument count check, so when that check has just left its record
    // in the sink, this second message is dropped as a repeat.
    if (b64_needs_declaration_before_call(f, hash_map_get(&p->defined_index, &f->function->name) != 0))
      b64_error_named(p, site->span,
                      "a function with a bool or struct parameter or result must be declared before its first call",
                      site->name);
  }
}

comp_status b64_register_function(comp_status* status, b64_parser* p, ir_function* function, b64_function** out) {
  // A repeated declaration gets the existing record back unchanged; b64_set_signature is what
  // replaces its parameters and result.
  if ((*out = b64_find_unit_function(p, function->name))) return comp_status_ok(status);
  b64_function record{};
  record.function = function;
  // Provisional: the IR type alone cannot name a struct, and the parameter list starts empty. Both
  // are filled in by b64_set_signature.
  record.result = b64_value_type{function->return_type, nullptr};
  KX_TRY(vector_init(status, &record.params, p->module->arena, sizeof(b64_value_type), 4));
  KX_TRY(vector_push(status, &p->functions, &record));
  KX_TRY(hash_map_put(status, &p->function_index, &function->name, p->functions.count));
  *out = vector_get<b64_function>(&p->functions, p->functions.count - 1);
  return comp_status_ok(status);
}

comp_status b64_set_signature(comp_status* status, b64_function* f, const b64_value_type* params,
                              const string_view* names, u64 count, b64_value_type result) {
  ir_function* fn = f->function;
  // Both parameter lists are emptied first, so that a second declaration replaces the signature
  // and does not append to it.
  f->params.count = 0;
  for (u64 i = 0; i < count; ++i) KX_TRY(vector_push(status, &f->params, &params[i]));
  f->result = result;
  fn->params.count = 0;
  ir_type word, address;
  b64_t_i64(&word);
  b64_t_ptr(&address);
  // Starts from the declared type, which is right for words, pointers, bools and void; only a
  // struct value changes it, to a word or to the address of the result.
  fn->return_type = result.type;
  // The hidden parameter has to be added before the declared ones, as it travels as the first
  // argument. A function taking one i64 and returning a 24-byte struct gets the IR parameters
  // `.result` and the i64, and returns an address.
  if (const b64_struct* s = b64_struct_value(result.type, result.struct_type)) {
    fn->return_type = word;
    if (b64_struct_returned_by_address(s)) {
      // The callee gives back the address it was handed, as C's do.
      string_view hidden = sv(".result");
      KX_TRY(ir_function_add_parameter(status, fn, &hidden, &address));
      fn->return_type = address;
    }
  }
  for (u64 i = 0; i < count; ++i) {
    ir_type t = params[i].type;
    // A struct of 8 bytes becomes a word and one of 16 bytes an address; other types cross as
    // declared.
    if (const b64_struct* s = b64_struct_value(params[i].type, params[i].struct_type))
      t = b64_struct_passed_in_register(s) ? word : address;
    KX_TRY(ir_function_add_parameter(status, fn, &names[i], &t));
  }
  return comp_status_ok(status);
}

// A struct value and a pointer to that struct both carry the struct record; the kind tells them
// apart, since the value is typed i64 and the pointer ptr. With no record the answer is null
// whatever the type.
b64_struct* b64_struct_value(ir_type type, b64_struct* s) { return s && type.kind == IR_TYPE_I64 ? s : nullptr; }

bool b64_struct_passed_in_register(const b64_struct* s) {
  return s->size == 1 || s->size == 2 || s->size == 4 || s->size == 8;
}

// Not the exact opposite of the parameter rule: a struct of size 0 is passed by address, yet its
// result comes back as a word.
bool b64_struct_returned_by_address(const b64_struct* s) { return s->size > 8; }

ir_type b64_struct_slot_type(const b64_struct* s) {
  // The width is in bits, so a 24-byte struct asks for 192. Sizes up to 8, including 0, take one
  // full word.
  if (s->size > 8) return ir_type{IR_TYPE_PTR, s->size * 8, 0};
  return ir_type{IR_TYPE_I64, 64, 1};
}

// ---- blocks ---------------------------------------------------------------

ir_basic_block* b64_new_block(b64_parser* p, const char* prefix) {
  char name[64];
  // The counter makes names distinct even when the prefix repeats, as in nested loops. It advances
  // even if the block cannot be made, so numbers may have gaps.
  int n = std::snprintf(name, sizeof name, "%s_%u", prefix, p->block_counter);
  ++p->block_counter;
  // snprintf returns the length it wanted to write, so a value above 63 means the name was cut; no
  // block is made from a cut name.
  if (n < 0 || n > 63 || !p->builder.function) return nullptr;
  string_view text{name, static_cast<u64>(n)};
  // The name is built in a stack buffer, so the block gets an arena copy that outlives this call.
  char* copy = arena_strdup(p->module->arena, &text);
  if (!copy) return nullptr;
  string_view stored{copy, static_cast<u64>(n)};
  return ir_function_create_block(p->builder.function, &stored);
}

bool b64_ensure_open_block(b64_parser* p) {
  // Instructions must not follow a terminator in the same block, so code after a return still gets
  // a valid block to be emitted into. A builder with no current block takes the same path,
  // provided it has a function.
  if (p->builder.block && !b64_terminated(p->builder.block)) return true;
  if (!p->builder.function) return false;
  ir_basic_block* dead = b64_new_block(p, "dead");
  if (!dead) return false;
  ir_builder_set_block(&p->builder, dead);
  return true;
}

// ---- variable slots -------------------------------------------------------

b64_var* b64_get_var_ex(b64_parser* p, string_view name, ir_type type, u8 is_mutable, u8 is_parameter,
                        b64_struct* s) {
  // A name still in scope gives back its old slot, and the type and flags passed in are ignored. A
  // caller that means to declare something new has to check for the name beforehand.
  if (b64_var* existing = b64_find_var(p, name)) return existing;
  char* copy = arena_strdup(p->module->arena, &name);
  if (!copy) return nullptr;
  // A struct value's storage holds every field.
  const b64_struct* whole = b64_struct_value(type, s);
  // The slot can differ from the declared type: a bool gets a word, and a struct value gets its
  // full size although var.type stays i64.
  ir_type slot_type = whole ? b64_struct_slot_type(whole) : b64_storage_type(type);
  ir_value slot;
  text_span span = empty_span();
  ir_builder_emit_alloca(&slot, &p->builder, &slot_type, &span);
  // An id of 0 marks an alloca that produced no value, so no variable is recorded for it.
  if (slot.id == 0) return nullptr;
  b64_var var{};
  var.name = string_view{copy, name.length};
  var.type = type;
  var.slot = slot;
  var.is_mutable = is_mutable;
  var.is_parameter = is_parameter;
  var.struct_type = s;
  comp_status st;
  if (!comp_status_is_ok(&(st = vector_push(&st, &p->variables, &var)))) return nullptr;
  // The key is var.name, the arena copy, and not the caller's view.
  if (!comp_status_is_ok(&(st = hash_map_put(&st, &p->variable_index, &var.name, p->variables.count)))) {
    // Takes the row back when indexing fails, so the list holds no variable that cannot be looked
    // up by name.
    --p->variables.count;
    return nullptr;
  }
  return vector_get<b64_var>(&p->variables, p->variables.count - 1);
}

b64_var* b64_get_var(b64_parser* p, string_view name, ir_type type, u8 is_mutable, u8 is_parameter) {
  return b64_get_var_ex(p, name, type, is_mutable, is_parameter, nullptr);
}

// ---- string literals ------------------------------------------------------

u32 b64_next_string_uid() { return g_string_uid.fetch_add(1); }

// Makes a constant global holding the bytes and returns a pointer to it. On failure the result is
// the empty ir_value set at the start, so callers can tell it from a real address. Equal literals
// are not merged: each call makes its own global.
ir_value b64_make_string_literal(ir_value* out, b64_parser* p, string_view bytes) {
  *out = ir_value{};
  u32 uid = b64_next_string_uid();
  char name[64];
  int n = std::snprintf(name, sizeof name, ".b64.str.%u", uid);
  if (n < 0 || n >= 64) return *out;
  string_view text{name, static_cast<u64>(n)};
  char* name_copy = arena_strdup(p->module->arena, &text);
  char* bytes_copy = arena_strdup(p->module->arena, &bytes);
  if (!name_copy || !bytes_copy) return *out;
  string_view stored{name_copy, static_cast<u64>(n)};
  ir_type ptr;
  b64_t_ptr(&ptr);
  ir_global* g = ir_module_create_global(p->module, &stored, &ptr);
  if (!g) return *out;
  g->is_constant = 1;
  g->is_string_literal = 1;
  // The length is kept with the bytes, so it does not have to be found by searching for a NUL.
  g->string_bytes = string_view{bytes_copy, bytes.length};
  // Literal names are unique per process, but objects of one program are
  // made by separate compiles, so the symbol stays local to its object.
  g->is_internal = 1;
  return ir_value_make_global(out, &stored, &ptr);
}

// ---- values ---------------------------------------------------------------

ir_value b64_scale_index_8(ir_value* out, b64_parser* p, ir_value index, text_span span) {
  ir_type i64t;
  b64_t_i64(&i64t);
  if (index.kind == IR_VALUE_CONST_INT) {
    // Multiplies as unsigned so that a huge index wraps instead of overflowing a signed integer,
    // which C++ leaves undefined. Index 3 gives 24, and -1 wraps to the bit pattern of -8.
    u64 scaled = static_cast<u64>(ir_value_const_int(&index)) * 8u;
    return ir_value_make_const_int(out, &i64t, static_cast<i64>(scaled));
  }
  ir_value eight;
  ir_value_make_const_int(&eight, &i64t, 8);
  ir_value converted;
  b64_convert(&converted, p, index, i64t, span);
  return ir_builder_emit_binary(out, &p->builder, IR_OP_MUL, &i64t, &converted, &eight, &span);
}

ir_value b64_convert(ir_value* out, b64_parser* p, ir_value value, ir_type target, text_span span) {
  *out = value;
  // Values that cannot be converted, such as void or types that are not integer-like, come back
  // unchanged, so callers cannot take the result's type for granted.
  if (target.kind == IR_TYPE_VOID || value.type.kind == IR_TYPE_VOID) return *out;
  if (!ir_type_is_integer_like(&target) || !ir_type_is_integer_like(&value.type)) return *out;
  if (value.type.kind == target.kind && value.type.bits == target.bits) return *out;
  // Comes before the width test and the cast because truth is a comparison with zero: 2 must
  // become true, whereas keeping only its lowest bit would give false. Constants are folded here,
  // so 256 becomes the bool constant 1 with no instruction.
  if (target.kind == IR_TYPE_BOOL) {
    ir_value zero;
    ir_value_make_const_int(&zero, &value.type, 0);
    if (value.kind == IR_VALUE_CONST_INT) {
      return ir_value_make_const_int(out, &target, ir_value_const_int(&value) != 0 ? 1 : 0);
    }
    return ir_builder_emit_cmp(out, &p->builder, IR_OP_CMP_NE, &value, &zero, &span);
  }
  // The value keeps its own kind here: a pointer converted to i64 is still typed ptr afterwards.
  if (value.type.bits == target.bits) return *out;  // i64 and ptr: same 8 bytes
  if (value.kind == IR_VALUE_CONST_INT) {
    return ir_value_make_const_int(out, &target, ir_value_const_int(&value));
  }
  return ir_builder_emit_cast(out, &p->builder, &value, &target, &span);
}

ir_type b64_storage_type(ir_type type) {
  if (type.kind != IR_TYPE_BOOL) return type;
  ir_type word;
  return b64_t_i64(&word);
}

comp_status b64_store(comp_status* status, b64_parser* p, ir_value address, ir_type slot_type, ir_value value,
                      text_span span) {
  ir_value converted;
  // Converting to the slot's type has to come first, since the next step picks the stored form
  // from the value's type. Storing 5 into a bool slot converts it to the bool 1 and then writes
  // the word 1; unconverted, it would write 5.
  b64_convert(&converted, p, value, slot_type, span);
  return b64_store_converted(status, p, address, converted, span);
}

comp_status b64_store_converted(comp_status* status, b64_parser* p, ir_value address, ir_value value,
                                text_span span) {
  // A bool is stored as the whole word 0 or 1.
  ir_type word = b64_storage_type(value.type);
  ir_value stored = value;
  if (value.type.kind == IR_TYPE_BOOL) {
    if (value.kind == IR_VALUE_CONST_INT)
      ir_value_make_const_int(&stored, &word, ir_value_const_int(&value) != 0 ? 1 : 0);
    else
      ir_builder_emit_cast(&stored, &p->builder, &value, &word, &span);
  }
  return ir_builder_emit_store(status, &p->builder, &address, &stored, &span);
}

ir_value b64_load(ir_value* out, b64_parser* p, ir_value address, ir_type type, text_span span) {
  // Other types are loaded directly at their own width; only a bool needs the detour through its
  // word below.
  if (type.kind != IR_TYPE_BOOL) return ir_builder_emit_load(out, &p->builder, &address, &type, &span);
  // A bool's word is read whole: any value other than 0 that reached it
  // through a pointer (which writes words) is true.
  ir_type word = b64_storage_type(type);
  ir_value loaded;
  ir_builder_emit_load(&loaded, &p->builder, &address, &word, &span);
  ir_value zero;
  ir_value_make_const_int(&zero, &word, 0);
  return ir_builder_emit_cmp(out, &p->builder, IR_OP_CMP_NE, &loaded, &zero, &span);
}

// Masks before testing, since a plain test of the whole word would also see the upper bytes:
// 0x1200 has the low byte 0 and is false, while 0x1201 is true.
ir_value b64_bool_from_byte(ir_value* out, b64_parser* p, ir_value word, text_span span) {
  ir_type i64t, b;
  b64_t_i64(&i64t);
  b64_t_bool(&b);
  ir_value mask, low;
  ir_value_make_const_int(&mask, &i64t, 0xFF);
  ir_builder_emit_binary(&low, &p->builder, IR_OP_AND, &i64t, &word, &mask, &span);
  return b64_convert(out, p, low, b, span);
}

comp_status b64_copy_struct(comp_status* status, b64_parser* p, ir_value dest, ir_value source, u32 size,
                            text_span span) {
  // An empty ir_value, a temporary with id 0, is the request to zero the destination; no source
  // address is read in that case.
  const bool zero = source.kind == IR_VALUE_TEMP && source.id == 0;
  ir_type word, address;
  b64_t_i64(&word);
  b64_t_ptr(&address);
  // The word at `offset` of `base` (the base itself at the constant 0).
  auto at = [&](ir_value base, ir_value offset) {
    // The first word needs no address arithmetic, so the base is used directly. The loop's offset
    // is a phi and not a constant, so there the address is always computed.
    if (offset.kind == IR_VALUE_CONST_INT && ir_value_const_int(&offset) == 0) return base;
    ir_value word_address;
    return ir_builder_emit_gep(&word_address, &p->builder, &base, &offset, &address, &span);
  };
  // One word at `offset` of the source (0 when zeroing) stored at the same
  // offset of the destination.
  auto move_word = [&](ir_value offset) {
    ir_value value;
    if (zero) {
      ir_value_make_const_int(&value, &word, 0);
    } else {
      const ir_value from = at(source, offset);
      ir_builder_emit_load(&value, &p->builder, &from, &word, &span);
    }
    const ir_value to = at(dest, offset);
    comp_status stored;
    // A failed store is noted in the builder and not returned from here, so an ok status from
    // b64_copy_struct does not prove that each store was emitted.
    b64_note_emit(p, ir_builder_emit_store(&stored, &p->builder, &to, &value, &span));
  };
  // A small struct is copied word by word; a larger one by a loop over its
  // words, so the code does not grow with the struct.
  constexpr u32 kWordsCopiedInline = 16;
  // Counts whole words only; a size of 0 gives no words and emits nothing.
  const u32 words = size / 8;
  // Up to 16 words, or 128 bytes, become straight-line moves; 17 words or more take the loop.
  if (words <= kWordsCopiedInline) {
    for (u32 i = 0; i < words; ++i) {
      ir_value offset;
      ir_value_make_const_int(&offset, &word, static_cast<i64>(i) * 8);
      move_word(offset);
    }
    return comp_status_ok(status);
  }
  // Remembered before the builder moves on, because the phi needs the block from which the loop is
  // entered.
  ir_basic_block* before = p->builder.block;
  ir_basic_block* loop = b64_new_block(p, "copy_loop");
  ir_basic_block* end = b64_new_block(p, "copy_end");
  if (!before || !loop || !end) return comp_status_fail(status, STATUS_NO_MEMORY, "b64 struct copy");
  KX_TRY(ir_builder_emit_branch(status, &p->builder, loop, &span));
  ir_builder_set_block(&p->builder, loop);
  ir_value offset, start, step, limit, next, more;
  // The phi has to be the first instruction of the loop block. It starts with the incoming value
  // from `before` only; the one from `loop` is added once `next` exists.
  ir_builder_emit_phi(&offset, &p->builder, &word, &span);
  ir_value_make_const_int(&start, &word, 0);
  KX_TRY(ir_builder_phi_add_incoming(status, &p->builder, &offset, &start, before));
  move_word(offset);
  ir_value_make_const_int(&step, &word, 8);
  ir_value_make_const_int(&limit, &word, static_cast<i64>(words) * 8);
  ir_builder_emit_binary(&next, &p->builder, IR_OP_ADD, &word, &offset, &step, &span);
  KX_TRY(ir_builder_phi_add_incoming(status, &p->builder, &offset, &next, loop));
  // Tests the offset of the next word after the move, so the body runs at least once, which is
  // right as this path has more than 16 words. For 17 words the limit is 136: the move at offset
  // 128 gives 136, which is not below it, and the loop ends.
  ir_builder_emit_cmp(&more, &p->builder, IR_OP_CMP_LT, &next, &limit, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &p->builder, &more, loop, end, &span));
  // The builder is left in a new block, so a caller must not go on using the block it had as
  // current before the call.
  ir_builder_set_block(&p->builder, end);
  return comp_status_ok(status);
}

text_span b64_span_since(const b64_parser* p, text_span start) {
  // If nothing has been read since `start`, the previous token ends at or before it, and the start
  // token's own end is used instead.
  const u32 end = p->lexer ? p->lexer->previous.end : 0;
  return text_span{start.file_id, start.start, end > start.start ? end : start.end};
}

string_view b64_span_text(const b64_parser* p, text_span span) {
  const string_view text = p->lexer ? p->lexer->text : string_view{};
  // A reversed span, or one past the end of the text, gives an empty view; otherwise the result
  // points into the lexer's text and is no copy.
  if (span.start > span.end || span.end > text.length) return string_view{};
  return string_view{text.data + span.start, span.end - span.start};
}

// ---- types ----------------------------------------------------------------

ir_type b64_parse_type_ex(ir_type* out, b64_parser* p, b64_struct** reported) {
  // Cleared first so that a type naming no struct cannot leave the caller with an old record.
  if (reported) *reported = nullptr;
  b64_token t;
  b64_cur(&t, p);
  switch (t.kind) {
    case B64_TOK_I64: b64_adv(p); return b64_t_i64(out);
    case B64_TOK_BOOL: b64_adv(p); return b64_t_bool(out);
    case B64_TOK_VOID: b64_adv(p); return b64_t_void(out);
    case B64_TOK_STAR: {
      b64_adv(p);
      // Pointer chains are parsed in a loop so that a long run of '*'
      // cannot exhaust the stack.
      while (b64_cur_kind(p) == B64_TOK_STAR) b64_adv(p);
      // The pointee is parsed for its faults and for the struct it names; its IR type is dropped,
      // as pointers share one type. `*S` therefore gives ptr with S in `reported`, while plain `S`
      // gives i64 with S. The recursion goes one level deep, since the stars are already consumed.
      ir_type inner;
      b64_parse_type_ex(&inner, p, reported);
      return b64_t_ptr(out);
    }
    case B64_TOK_IDENTIFIER: {
      b64_adv(p);
      // Structs are looked up before typedefs, so a name that is both means the struct.
      if (b64_struct* s = b64_find_struct(p, t.text)) {
        if (reported) *reported = s;
        return b64_t_i64(out);
      }
      if (b64_typedef* td = b64_find_typedef(p, t.text)) {
        if (reported) *reported = td->struct_type;
        return *out = td->type;
      }
      if (sv_equal(t.text, p->struct_being_defined))
        b64_error_named(p, t.span,
                        "a struct's fields cannot name the struct itself, which is declared only at its closing '}'",
                        t.text);
      else
        b64_error_named(p, t.span, "unknown type name", t.text);
      return b64_t_i64(out);
    }
    // Reports without consuming the token, so a caller that loops over types has to move the
    // cursor itself.
    default:
      b64_error(p, t.span, "expected type (i64, bool, void, *type, or struct name)");
      return b64_t_i64(out);
  }
}

ir_type b64_parse_type(ir_type* out, b64_parser* p) { return b64_parse_type_ex(out, p, nullptr); }

ir_type b64_parse_value_type(ir_type* out, b64_parser* p, b64_struct** reported) {
  b64_token t;
  b64_cur(&t, p);
  b64_parse_type_ex(out, p, reported);
  // Tests the resulting type and not the token, so a typedef of void is refused as well; a pointer
  // to void passes because its type is ptr.
  if (out->kind == IR_TYPE_VOID) {
    b64_error(p, t.span, "void is not a value type");
    b64_t_i64(out);
  }
  return *out;
}

comp_status b64_parse_var_head(comp_status* status, b64_parser* p, const char* name_failure, b64_token* name,
                               ir_type* type, b64_struct** reported) {
  // The token is copied out before the cursor moves, so the caller still has the name and its span
  // for later messages.
  b64_cur(name, p);
  if (name->kind != B64_TOK_IDENTIFIER) {
    b64_error(p, name->span, "expected variable name");
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, name_failure);
  }
  b64_adv(p);
  if (!b64_expect(p, B64_TOK_COLON)) {
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, "");
  }
  *reported = nullptr;
  // A faulty type does not make the call fail: it is reported, i64 is used in its place, and the
  // declaration can still be read to its end.
  b64_parse_value_type(type, p, reported);
  return comp_status_ok(status);
}

}  // namespace korvex
