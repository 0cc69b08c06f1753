// B64 top level: external functions, function definitions, structs, global
// variables and constants, type aliases, the constant-expression evaluator
// for global initialisers, and the translation-unit loop.
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frontend/b64/b64_parser.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

// Copies a name into the module's arena, so the IR never points into the
// source text.
bool copy_name(b64_parser* p, string_view name, string_view* out) {
  char* copy = arena_strdup(p->module->arena, &name);
  if (!copy) return false;
  *out = string_view{copy, name.length};
  return true;
}

// Bytes of a global's image: the struct's whole size for a struct value.
u32 image_size(const ir_type* type) {
  if (type->kind == IR_TYPE_PTR && type->bits > 64) return type->bits / 8;
  return ir_type_size(type);
}

// Skips a function whose body must not be lowered: up to and including the
// brace group of its body.
void skip_function(b64_parser* p) {
  for (;;) {
    b64_token_kind kind = b64_cur_kind(p);
    if (kind == B64_TOK_EOF) return;
    if (kind == B64_TOK_SEMICOLON) {
      b64_adv(p);
      return;
    }
    if (kind == B64_TOK_LBRACE) break;
    b64_adv(p);
  }
  u32 depth = 0;
  for (;;) {
    b64_token_kind kind = b64_cur_kind(p);
    if (kind == B64_TOK_EOF) return;
    b64_adv(p);
    if (kind == B64_TOK_LBRACE) ++depth;
    if (kind == B64_TOK_RBRACE && --depth == 0) return;
  }
}

// ---- constant expressions -------------------------------------------------

bool const_expr(b64_parser* p, i64* out);

bool const_primary(b64_parser* p, i64* out) {
  b64_token t;
  b64_cur(&t, p);
  switch (t.kind) {
    case B64_TOK_INT_LITERAL:
    case B64_TOK_CHAR_LITERAL: *out = t.value; b64_adv(p); return true;
    case B64_TOK_TRUE: *out = 1; b64_adv(p); return true;
    case B64_TOK_FALSE: *out = 0; b64_adv(p); return true;
    case B64_TOK_IDENTIFIER:
      // The global being defined has no value before its initializer gives
      // it one.
      if (sv_equal(t.text, p->global_being_defined))
        return b64_error_named(p, t.span, "a global's initializer names the global itself", t.text);
      if (!b64_get_global_i64_initializer(p, t.text, out))
        return b64_error(p, t.span, "global initializer requires a compile-time integer expression");
      b64_adv(p);
      return true;
    case B64_TOK_LPAREN: {
      if (p->expression_depth >= B64_MAX_EXPRESSION_DEPTH)
        return b64_error(p, t.span, "expression nested too deeply");
      b64_adv(p);
      ++p->expression_depth;
      bool ok = const_expr(p, out);
      --p->expression_depth;
      if (!ok) return false;
      return b64_expect(p, B64_TOK_RPAREN);
    }
    default: return b64_error(p, t.span, "expected constant integer expression");
  }
}

// Prefix operators repeat; they are collected first and applied innermost
// first, so a long run of them needs no recursion.
bool const_unary(b64_parser* p, i64* out) {
  std::vector<b64_token_kind> ops;
  for (;;) {
    b64_token_kind kind = b64_cur_kind(p);
    if (kind != B64_TOK_PLUS && kind != B64_TOK_MINUS && kind != B64_TOK_TILDE && kind != B64_TOK_BANG) break;
    ops.push_back(kind);
    b64_adv(p);
  }
  if (!const_primary(p, out)) return false;
  for (u64 i = ops.size(); i-- > 0;) {
    u64 v = static_cast<u64>(*out);
    switch (ops[i]) {
      case B64_TOK_MINUS: *out = static_cast<i64>(0 - v); break;
      case B64_TOK_TILDE: *out = static_cast<i64>(~v); break;
      case B64_TOK_BANG: *out = v == 0 ? 1 : 0; break;
      case B64_TOK_PLUS: break;
      default: internal_error("const_unary", "token %s is no prefix operator", b64_token_kind_name(ops[i]));
    }
  }
  return true;
}

enum const_op : u32 {
  C_MUL, C_DIV, C_REM, C_ADD, C_SUB, C_SHL, C_SHR, C_LT, C_GT, C_LE, C_GE, C_EQ, C_NE,
  C_AND, C_XOR, C_OR, C_LAND, C_LOR, C_NONE
};

struct const_level {
  b64_token_kind tokens[4];
  const_op ops[4];
  u32 count;
};

// Loosest first. Shifts bind more loosely than + and - here.
constexpr const_level kConstLevels[] = {
    {{B64_TOK_PIPE_PIPE}, {C_LOR}, 1},
    {{B64_TOK_AMP_AMP}, {C_LAND}, 1},
    {{B64_TOK_PIPE}, {C_OR}, 1},
    {{B64_TOK_CARET}, {C_XOR}, 1},
    {{B64_TOK_AMPERSAND}, {C_AND}, 1},
    {{B64_TOK_EQ_EQ, B64_TOK_BANG_EQ}, {C_EQ, C_NE}, 2},
    {{B64_TOK_LT, B64_TOK_GT, B64_TOK_LT_EQ, B64_TOK_GT_EQ}, {C_LT, C_GT, C_LE, C_GE}, 4},
    {{B64_TOK_LT_LT, B64_TOK_GT_GT}, {C_SHL, C_SHR}, 2},
    {{B64_TOK_PLUS, B64_TOK_MINUS}, {C_ADD, C_SUB}, 2},
    {{B64_TOK_STAR, B64_TOK_SLASH, B64_TOK_PERCENT}, {C_MUL, C_DIV, C_REM}, 3},
};
constexpr u32 kConstLevelCount = sizeof(kConstLevels) / sizeof(kConstLevels[0]);

bool const_combine(b64_parser* p, const_op op, text_span span, i64 a, i64 b, i64* out) {
  u64 ua = static_cast<u64>(a);
  u64 ub = static_cast<u64>(b);
  switch (op) {
    case C_MUL: *out = static_cast<i64>(ua * ub); return true;
    case C_ADD: *out = static_cast<i64>(ua + ub); return true;
    case C_SUB: *out = static_cast<i64>(ua - ub); return true;
    case C_DIV:
    case C_REM:
      if (b == 0) return b64_error(p, span, "division by zero in global initializer");
      // The most negative value divided by -1 wraps to itself, remainder 0.
      if (b == -1) {
        *out = op == C_DIV ? static_cast<i64>(0 - ua) : 0;
        return true;
      }
      *out = op == C_DIV ? a / b : a % b;
      return true;
    case C_SHL: *out = static_cast<i64>(ua << (ub & 63)); return true;
    case C_SHR: *out = a >> (ub & 63); return true;
    case C_LT: *out = a < b; return true;
    case C_GT: *out = a > b; return true;
    case C_LE: *out = a <= b; return true;
    case C_GE: *out = a >= b; return true;
    case C_EQ: *out = a == b; return true;
    case C_NE: *out = a != b; return true;
    case C_AND: *out = a & b; return true;
    case C_XOR: *out = a ^ b; return true;
    case C_OR: *out = a | b; return true;
    case C_LAND: *out = (a != 0 && b != 0) ? 1 : 0; return true;
    case C_LOR: *out = (a != 0 || b != 0) ? 1 : 0; return true;
    case C_NONE: break;
  }
  internal_error("const_combine", "constant operator %u is not known", static_cast<unsigned>(op));
}

bool const_level_parse(b64_parser* p, u32 level, i64* out) {
  if (level >= kConstLevelCount) return const_unary(p, out);
  const const_level& L = kConstLevels[level];
  if (!const_level_parse(p, level + 1, out)) return false;
  for (;;) {
    b64_token op;
    b64_cur(&op, p);
    const_op found = C_NONE;
    for (u32 i = 0; i < L.count; ++i)
      if (L.tokens[i] == op.kind) found = L.ops[i];
    if (found == C_NONE) return true;
    b64_adv(p);
    i64 right;
    // Both sides are always evaluated: 0 && (1 / 0) is still an error.
    if (!const_level_parse(p, level + 1, &right)) return false;
    if (!const_combine(p, found, op.span, *out, right, out)) return false;
  }
}

bool const_expr(b64_parser* p, i64* out) { return const_level_parse(p, 0, out); }

}  // namespace

// ---- initializer images ---------------------------------------------------

comp_status b64_set_global_i64_initializer(comp_status* status, ir_global* global, i64 value) {
  if (!global) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "b64 global initializer");
  vector_clear(&global->initializer);
  u32 size = image_size(&global->value_type);
  u64 bits = static_cast<u64>(value);
  for (u32 i = 0; i < size; ++i) {
    u8 byte = i < 8 ? static_cast<u8>(bits >> (8 * i)) : 0;
    KX_TRY(vector_push(status, &global->initializer, &byte));
  }
  return comp_status_ok(status);
}

bool b64_get_global_i64_initializer(b64_parser* p, string_view name, i64* out) {
  ir_global* g = nullptr;
  if (b64_global* bg = b64_find_global(p, name)) g = bg->global;
  if (!g) g = ir_module_find_global(p->module, &name);
  if (!g || g->initializer.count == 0) return false;
  u64 value = 0;
  u64 n = g->initializer.count < 8 ? g->initializer.count : 8;
  for (u64 i = 0; i < n; ++i) value |= static_cast<u64>(*vector_get<u8>(&g->initializer, i)) << (8 * i);
  *out = static_cast<i64>(value);
  return true;
}

// ---- declarations ---------------------------------------------------------

namespace {

// The ':' before a function's return type, which every fn and extern fn
// writes (': void' for none); its absence is one fault, said once.
void expect_return_type_colon(b64_parser* p) {
  if (b64_match(p, B64_TOK_COLON)) return;
  b64_token t;
  b64_cur(&t, p);
  b64_errorf(p, t.span, "expected ':' and the return type after the parameters (': void' returns nothing), got %s",
             b64_token_spelling(t).c_str());
}

// After a parameter: a ',' goes on to the next one. A name where the ','
// belongs begins the next parameter with its ',' left out: said once, and
// the list keeps its length, so no call is then miscounted.
bool next_parameter(b64_parser* p) {
  if (b64_match(p, B64_TOK_COMMA)) return true;
  b64_token t;
  b64_cur(&t, p);
  if (t.kind != B64_TOK_IDENTIFIER) return false;
  b64_errorf(p, t.span, "expected ',' between parameters, got %s", b64_token_spelling(t).c_str());
  return true;
}

}  // namespace

namespace {

// The ": type" after a parameter's name. A name with no type before the
// next ',' or ')' is told once and taken as an i64, so that the list and
// every call's count are read as written; false when the list cannot go on.
bool parse_parameter_type(b64_parser* p, const b64_token& param, ir_type* type, b64_struct** reported) {
  if (reported) *reported = nullptr;
  const b64_token_kind next = b64_cur_kind(p);
  if (next == B64_TOK_COMMA || next == B64_TOK_RPAREN) {
    b64_error_named(p, param.span, "a parameter is written with its type (name: i64)", param.text);
    b64_t_i64(type);
    return true;
  }
  if (!b64_expect(p, B64_TOK_COLON)) return false;
  b64_parse_value_type(type, p, reported);
  return true;
}

// The names of one parameter list, each taken once: a second parameter of
// a name is refused at it (a body could read only one of the two). True
// when the name is new.
bool parameter_name_is_new(b64_parser* p, std::unordered_set<std::string_view>* names, const b64_token& param) {
  if (names->insert(std::string_view(param.text.data, param.text.length)).second) return true;
  b64_error_named(p, param.span, "redefinition of parameter", param.text);
  return false;
}

// A parameter as its list writes it: the name (copied into the module's
// arena), its type, and whether the name is the first of its list.
struct written_parameter {
  b64_token name;
  string_view stored;
  b64_value_type type;
  bool is_new;
};

// Reads a parameter list, its '(' read, up to its ')': each name with its
// type. `missing` is the message for a place without a name, which ends
// the list. False when the arena cannot copy a name.
bool read_parameters(b64_parser* p, const char* missing, std::vector<written_parameter>* out) {
  std::unordered_set<std::string_view> names;
  if (b64_cur_kind(p) == B64_TOK_RPAREN) return true;
  do {
    written_parameter param{};
    b64_cur(&param.name, p);
    if (param.name.kind != B64_TOK_IDENTIFIER) {
      b64_error(p, param.name.span, missing);
      break;
    }
    b64_adv(p);
    if (!parse_parameter_type(p, param.name, &param.type.type, &param.type.struct_type)) break;
    param.is_new = parameter_name_is_new(p, &names, param.name);
    if (!copy_name(p, param.name.text, &param.stored)) return false;
    out->push_back(param);
  } while (next_parameter(p));
  return true;
}

// Whether a definition declares what the `extern fn` before it did: as many
// parameters, each crossing the call alike (a bool and a word do not, nor
// structs of two kinds), and such a result.
bool same_type_across_calls(b64_value_type a, b64_value_type b) {
  return a.type.kind == b.type.kind && b64_struct_value(a.type, a.struct_type) == b64_struct_value(b.type, b.struct_type);
}

bool matches_declaration(const b64_function* declared, const std::vector<written_parameter>& params,
                         b64_value_type result) {
  if (declared->params.count != params.size() || !same_type_across_calls(declared->result, result)) return false;
  for (u64 i = 0; i < params.size(); ++i)
    if (!same_type_across_calls(*vector_get<b64_value_type>(&declared->params, i), params[i].type)) return false;
  return true;
}

// Gives the function of `record` the signature of the parameters and the
// result as written.
comp_status set_written_signature(comp_status* status, b64_function* record,
                                  const std::vector<written_parameter>& params, b64_value_type result) {
  std::vector<b64_value_type> types;
  std::vector<string_view> names;
  for (const written_parameter& param : params) {
    types.push_back(param.type);
    names.push_back(param.stored);
  }
  return b64_set_signature(status, record, types.data(), names.data(), params.size(), result);
}

}  // namespace

comp_status b64_parse_extern_decl(comp_status* status, b64_parser* p) {
  b64_adv(p);  // extern
  if (!b64_expect(p, B64_TOK_FN)) {
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, "");
  }
  b64_token name;
  b64_cur(&name, p);
  if (name.kind != B64_TOK_IDENTIFIER) {
    b64_error(p, name.span, "expected function name");
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, "");
  }
  b64_adv(p);
  if (!b64_expect(p, B64_TOK_LPAREN)) {
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, "");
  }
  // A name declared or defined before keeps its one IR function; the
  // repeated declaration only checks its syntax.
  ir_function* f = b64_find_function(p, name.text);
  bool fresh = f == nullptr;
  b64_function* record = nullptr;
  if (fresh) {
    string_view stored;
    ir_type ret;
    b64_t_i64(&ret);
    if (!copy_name(p, name.text, &stored) || !(f = ir_module_create_function(p->module, &stored, &ret)))
      return comp_status_fail(status, STATUS_NO_MEMORY, "extern fn");
    KX_TRY(b64_register_function(status, p, f, &record));
  }
  std::vector<written_parameter> params;
  if (!read_parameters(p, "expected param name", &params)) return comp_status_fail(status, STATUS_NO_MEMORY, "extern fn");
  b64_expect(p, B64_TOK_RPAREN);
  expect_return_type_colon(p);
  // A call yields a word; a declared bool result is taken from its low byte.
  b64_value_type result{};
  b64_parse_type_ex(&result.type, p, &result.struct_type);
  if (fresh) KX_TRY(set_written_signature(status, record, params, result));
  // A body says the function is defined here, which `extern` denies: one
  // message, and the body is passed over.
  if (b64_cur_kind(p) == B64_TOK_LBRACE) {
    b64_error_named(p, b64_cur_span(p), "an extern fn has no body (write fn to define it in this file)", name.text);
    skip_function(p);
    return comp_status_ok(status);
  }
  b64_expect(p, B64_TOK_SEMICOLON);
  return comp_status_ok(status);
}

comp_status b64_parse_function_def(comp_status* status, b64_parser* p) {
  u64 scope = p->variables.count;
  const text_span fn_span = b64_cur_span(p);
  b64_adv(p);  // fn
  b64_token name;
  b64_cur(&name, p);
  if (name.kind != B64_TOK_IDENTIFIER) {
    b64_error(p, name.span, "expected function name");
    return comp_status_fail(status, STATUS_REPORTED, "fn name");
  }
  b64_adv(p);
  ir_function* f = b64_find_function(p, name.text);
  // The body of a finished function may already be compiled and released,
  // so a definition is remembered by name, not by its blocks.
  if (f && (f->blocks.count != 0 || hash_map_get(&p->defined_index, &f->name))) {
    b64_errorf(p, name.span, "redefinition of function '%.*s'", static_cast<int>(name.text.length),
               name.text.data);
    skip_function(p);
    return comp_status_ok(status);
  }
  // A definition after `extern fn` takes over the declared function, and
  // is checked against its declaration.
  const bool declared = b64_find_unit_function(p, name.text) != nullptr;
  if (!f) {
    string_view stored;
    ir_type ret;
    b64_t_i64(&ret);
    if (!copy_name(p, name.text, &stored) || !(f = ir_module_create_function(p->module, &stored, &ret)))
      return comp_status_fail(status, STATUS_NO_MEMORY, "fn create");
  }
  b64_function* record = nullptr;
  KX_TRY(b64_register_function(status, p, f, &record));
  KX_TRY(hash_map_put(status, &p->defined_index, &f->name, 1));
  ir_builder saved = p->builder;
  p->function = f;
  p->undeclared_by_misspelling.count = 0;
  ir_builder_set_function(&p->builder, f);
  string_view entry_name = sv("entry");
  ir_basic_block* entry = ir_function_create_block(f, &entry_name);
  if (!entry) {
    p->builder = saved;
    p->function = nullptr;
    return comp_status_fail(status, STATUS_NO_MEMORY, "fn entry");
  }
  ir_builder_set_block(&p->builder, entry);
  p->entry = entry;

  auto leave = [&]() {
    b64_scope_cut(p, scope);
    p->entry = nullptr;
    p->builder = saved;
    p->function = nullptr;
    p->result_address = ir_value{};
  };

  b64_expect(p, B64_TOK_LPAREN);
  std::vector<written_parameter> params;
  if (!read_parameters(p, "expected param", &params)) {
    leave();
    return comp_status_fail(status, STATUS_NO_MEMORY, "fn param");
  }
  b64_expect(p, B64_TOK_RPAREN);
  expect_return_type_colon(p);
  b64_value_type result{};
  b64_parse_type_ex(&result.type, p, &result.struct_type);
  if (declared && !matches_declaration(record, params, result)) {
    b64_errorf(p, name.span, "definition of '%.*s' does not match its extern declaration",
               static_cast<int>(name.text.length), name.text.data);
  }
  {
    comp_status st = set_written_signature(status, record, params, result);
    if (!comp_status_is_ok(&st)) {
      leave();
      return st;
    }
  }
  // The arguments as they arrive, each stored into its parameter's
  // variable: a bool is the low byte of its word, as C passes a _Bool; a
  // struct of 8 bytes is its word, any other the address of the caller's
  // copy, whose bytes are copied.
  u32 index = 0;
  ir_type word, address;
  b64_t_i64(&word);
  b64_t_ptr(&address);
  const b64_struct* result_struct = b64_struct_value(result.type, result.struct_type);
  if (result_struct && b64_struct_returned_by_address(result_struct)) {
    text_span span = name.span;
    ir_builder_emit_arg(&p->result_address, &p->builder, index++, &address, &span);
  }
  for (const written_parameter& param : params) {
    const u32 position = index++;
    // A second parameter of a name keeps its place among the arguments
    // and binds nothing.
    b64_var* var = param.is_new ? b64_get_var_ex(p, param.name.text, param.type.type, 1, 1, param.type.struct_type)
                                : nullptr;
    if (!var) continue;
    text_span span = param.name.span;
    const b64_struct* s = b64_struct_value(param.type.type, param.type.struct_type);
    const bool by_address = s && !b64_struct_passed_in_register(s);
    ir_type arrives = by_address ? address : param.type.type.kind == IR_TYPE_BOOL || s ? word : param.type.type;
    ir_value incoming;
    ir_builder_emit_arg(&incoming, &p->builder, position, &arrives, &span);
    comp_status st;
    if (by_address) {
      b64_note_emit(p, b64_copy_struct(&st, p, var->slot, incoming, s->size, span));
      continue;
    }
    if (param.type.type.kind == IR_TYPE_BOOL) b64_bool_from_byte(&incoming, p, incoming, span);
    b64_note_emit(p, b64_store(&st, p, var->slot, var->type, incoming, span));
  }
  if (!b64_expect(p, B64_TOK_LBRACE)) {
    leave();
    return comp_status_fail(status, STATUS_REPORTED, "fn body {");
  }
  while (b64_cur_kind(p) != B64_TOK_RBRACE && b64_cur_kind(p) != B64_TOK_EOF) {
    comp_status s = b64_parse_statement(status, p);
    if (!comp_status_is_ok(&s)) {
      if (!p->had_error) {
        leave();
        return s;
      }
      b64_sync(p);
    }
  }
  text_span end_span = b64_cur_span(p);
  if (!b64_match(p, B64_TOK_RBRACE)) b64_error_named(p, fn_span, "missing '}' at the end of function", name.text);
  // A body that ends without return gives the result's zero.
  if (!b64_terminated(p->builder.block)) {
    comp_status s;
    b64_note_emit(p, b64_emit_return(&s, p, nullptr, end_span));
  }
  // An emit that failed on the way (out of memory) left the body incomplete.
  const comp_status emitted = p->builder.failure;
  leave();
  if (!p->had_error && !comp_status_is_ok(emitted)) return *status = emitted;
  // A complete body goes to the code generator at once (when the driver
  // streams); after an error nothing more is compiled.
  if (p->had_error) return comp_status_ok(status);
  return ir_module_function_done(status, p->module, f);
}

comp_status b64_parse_struct_decl(comp_status* status, b64_parser* p) {
  b64_adv(p);  // struct
  b64_token name;
  b64_cur(&name, p);
  if (name.kind != B64_TOK_IDENTIFIER) {
    b64_error(p, name.span, "expected struct name");
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, "struct name");
  }
  b64_adv(p);
  // A second definition of a name would be ignored by every lookup, which
  // finds the first: it is refused, naming where the first is.
  const b64_struct* first = b64_find_struct(p, name.text);
  if (first) {
    line_position at{};
    if (p->lexer && p->lexer->source) line_map_get_position(&at, &p->lexer->source->line_map, first->span.start);
    b64_errorf(p, name.span, "redefinition of struct '%.*s' (first defined at line %u, column %u)",
               static_cast<int>(name.text.length), name.text.data, at.line, at.column);
  }
  b64_struct record{};
  record.name = name.text;
  record.span = name.span;
  KX_TRY(vector_init(status, &record.fields, p->module->arena, sizeof(b64_field), 4));
  if (!b64_expect(p, B64_TOK_LBRACE)) {
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, "");
  }
  u64 size = 0;
  p->struct_being_defined = name.text;
  for (;;) {
    b64_token field;
    b64_cur(&field, p);
    if (field.kind != B64_TOK_IDENTIFIER) break;
    b64_adv(p);
    if (!b64_expect(p, B64_TOK_COLON)) break;
    ir_type t;
    b64_struct* s = nullptr;
    b64_parse_value_type(&t, p, &s);
    // A field of a struct type is one word, not the struct's storage: only
    // a pointer field leads to the members of its struct.
    b64_field row{field.text, t, static_cast<u32>(size), 8, t.kind == IR_TYPE_PTR ? s : nullptr};
    KX_TRY(vector_push(status, &record.fields, &row));
    size += 8;
    if (!b64_expect(p, B64_TOK_SEMICOLON)) break;
  }
  p->struct_being_defined = string_view{};
  b64_expect(p, B64_TOK_RBRACE);
  if (size > IR_AGGREGATE_MAX_BYTES) {
    b64_errorf(p, name.span, "struct '%.*s' is too large (512 MiB or more)", static_cast<int>(name.text.length),
               name.text.data);
    size = 8;
  }
  record.size = static_cast<u32>(size);
  return b64_add_struct(status, p, &record);
}

comp_status b64_parse_global_decl(comp_status* status, b64_parser* p, b64_token_kind keyword) {
  b64_adv(p);  // var or const
  b64_token name;
  b64_struct* s = nullptr;
  ir_type type;
  KX_TRY(b64_parse_var_head(status, p, "", &name, &type, &s));
  // Two globals of one name would clash only at the link; say so here.
  if (hash_map_get(&p->global_index, &name.text))
    b64_errorf(p, name.span, "redefinition of global '%.*s'", static_cast<int>(name.text.length), name.text.data);
  // A struct value owns storage for all its fields.
  const b64_struct* whole = b64_struct_value(type, s);
  ir_type storage = whole ? b64_struct_slot_type(whole) : b64_storage_type(type);
  string_view stored;
  ir_global* g = nullptr;
  if (!copy_name(p, name.text, &stored) || !(g = ir_module_create_global(p->module, &stored, &storage)))
    return comp_status_fail(status, STATUS_NO_MEMORY, "global");
  g->is_constant = keyword == B64_TOK_CONST ? 1 : 0;
  g->is_internal = 0;
  b64_global row{g, type, s};
  KX_TRY(vector_push(status, &p->globals, &row));
  if (!hash_map_get(&p->global_index, &stored)) {
    KX_TRY(hash_map_put(status, &p->global_index, &stored, p->globals.count));
  }
  // Every global gets its full storage, also when its initialiser is
  // missing or bad (the compile then fails on the reported error).
  KX_TRY(b64_set_global_i64_initializer(status, g, 0));
  if (b64_match(p, B64_TOK_EQ)) {
    i64 value = 0;
    p->global_being_defined = name.text;
    const bool read = const_expr(p, &value);
    p->global_being_defined = string_view{};
    if (!read) {
      b64_sync(p);
      return comp_status_ok(status);
    }
    // Stored as any value stored into the global's type is (a bool takes
    // 0 or 1).
    ir_type i64t;
    ir_value initial;
    b64_t_i64(&i64t);
    ir_value_make_const_int(&initial, &i64t, value);
    b64_convert(&initial, p, initial, type, name.span);
    KX_TRY(b64_set_global_i64_initializer(status, g, ir_value_const_int(&initial)));
  } else if (keyword == B64_TOK_CONST) {
    b64_error(p, name.span, "const global requires initializer");
  }
  b64_expect(p, B64_TOK_SEMICOLON);
  return comp_status_ok(status);
}

comp_status b64_parse_typedef_decl(comp_status* status, b64_parser* p) {
  b64_adv(p);  // typedef
  ir_type t;
  b64_struct* s = nullptr;
  b64_parse_type_ex(&t, p, &s);
  b64_token name;
  b64_cur(&name, p);
  if (name.kind != B64_TOK_IDENTIFIER) {
    b64_error(p, name.span, "expected typedef name");
    b64_sync(p);
    return comp_status_fail(status, STATUS_REPORTED, "typedef name");
  }
  b64_adv(p);
  b64_typedef row{name.text, t, s};
  KX_TRY(b64_add_typedef(status, p, &row));
  b64_expect(p, B64_TOK_SEMICOLON);
  return comp_status_ok(status);
}

// ---- translation unit -----------------------------------------------------

namespace {

bool begins_declaration(b64_token_kind kind) {
  return kind == B64_TOK_FN || kind == B64_TOK_EXTERN || kind == B64_TOK_STRUCT || kind == B64_TOK_VAR ||
         kind == B64_TOK_CONST || kind == B64_TOK_TYPEDEF || kind == B64_TOK_LET;
}

// Reports a token that begins no declaration, once, and skips the rest of
// what it begins: up to a ';' or a closing '}' outside braces, or to the
// next declaration. The rest of a function written `func main(): i64 { ... }`
// says nothing more.
void skip_stray_declaration(b64_parser* p, const b64_token& t) {
  b64_errorf(p, t.span, "expected a declaration (fn, extern fn, struct, var, const or typedef), got %s",
             b64_token_spelling(t).c_str());
  if (t.kind == B64_TOK_SEMICOLON || t.kind == B64_TOK_RBRACE) return b64_adv(p);
  b64_adv(p);
  u32 depth = 0;
  for (b64_token_kind kind = b64_cur_kind(p); kind != B64_TOK_EOF; kind = b64_cur_kind(p)) {
    if (depth == 0 && begins_declaration(kind)) return;
    if (kind == B64_TOK_LBRACE) ++depth;
    const bool ends = depth == 0 ? kind == B64_TOK_SEMICOLON || kind == B64_TOK_RBRACE
                                 : kind == B64_TOK_RBRACE && --depth == 0;
    b64_adv(p);
    if (ends) return;
  }
}

}  // namespace

comp_status b64_parse_translation_unit(comp_status* status, b64_parser* p) {
  b64_adv(p);
  KX_TRY(ir_builder_init(status, &p->builder, p->module));
  KX_TRY(b64_parser_init_tables(status, p));

  // Past the error limit the rest of the input is not read.
  while (b64_cur_kind(p) != B64_TOK_EOF && !diagnostic_limit_reached(p->sink)) {
    u64 position = p->lexer->position;
    b64_token t;
    b64_cur(&t, p);
    comp_status s;
    switch (t.kind) {
      case B64_TOK_EXTERN: s = b64_parse_extern_decl(status, p); break;
      case B64_TOK_FN: s = b64_parse_function_def(status, p); break;
      case B64_TOK_STRUCT: s = b64_parse_struct_decl(status, p); break;
      case B64_TOK_VAR:
      case B64_TOK_CONST: s = b64_parse_global_decl(status, p, t.kind); break;
      case B64_TOK_LET:
        // Refused, then read as the `var` it stands for, so that its uses
        // find the global and say nothing more.
        b64_error_named(p, t.span, "a global variable is declared with 'var', not", t.text);
        s = b64_parse_global_decl(status, p, B64_TOK_VAR);
        break;
      case B64_TOK_TYPEDEF: s = b64_parse_typedef_decl(status, p); break;
      case B64_TOK_SEMICOLON:
        b64_adv(p);
        s = comp_status_ok(status);
        break;
      default:
        skip_stray_declaration(p, t);
        s = comp_status_fail(status, STATUS_REPORTED, "skip");
        break;
    }
    if (!comp_status_is_ok(&s) && !p->had_error) return s;
    if (p->lexer->position == position && b64_cur_kind(p) != B64_TOK_EOF) b64_adv(p);
  }
  b64_check_early_calls(p);
  const comp_status emitted = p->builder.failure;
  ir_builder_dispose(&p->builder);
  if (!p->had_error && !comp_status_is_ok(emitted)) return *status = emitted;
  if (p->had_error) return comp_status_fail(status, STATUS_REPORTED, "b64 parse had errors");
  return comp_status_ok(status);
}

}  // namespace korvex
