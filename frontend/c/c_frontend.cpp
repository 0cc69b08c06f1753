// The C front end's entry and file scope: the translation-unit loop,
// prototypes, typedefs, function definitions with their Win64 signature and
// return statements, and file-scope variables with initializer images.
#include "frontend/c/c_frontend.h"

#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_text.h"
#include "frontend/c/c_preprocessor.h"

namespace korvex {

namespace {

const text_span* c_span(c_parser* p) { return &p->token.span; }

ir_value c_zero_of(const ir_type& t) {
  ir_value out{};
  if (c_ir_is_float(&t))
    ir_value_make_const_float(&out, &t, 0.0);
  else
    ir_value_make_const_int(&out, &t, 0);
  return out;
}

// Every non-empty block of a finished function ends in a terminator: blocks
// that no path reaches (code after a constant-condition arm, say) get a
// return of the function's zero value.
comp_status c_seal_open_blocks(comp_status* status, c_function_ctx* ctx, const text_span* span) {
  for (u64 i = 0; i < ir_function_block_count(ctx->function); ++i) {
    ir_basic_block* b = ir_function_block_at(ctx->function, i);
    if (!b || b->instructions.count == 0 || c_block_terminated(b)) continue;
    ir_builder_set_block(&ctx->builder, b);
    ir_type rt = ctx->function->return_type;
    ir_value zero = c_zero_of(rt);
    KX_TRY(ir_builder_emit_return(status, &ctx->builder, rt.kind != IR_TYPE_VOID, &zero, span));
  }
  return comp_status_ok(status);
}

}  // namespace

// ---- parameters, definitions, return ---------------------------------------------

// Whether the parameter list goes on with a bare name, as a K&R
// definition's identifier list does (f(a, b) int a, b; { ... }): a name
// that is no type, no keyword and no type of a header left out, followed by
// ',' or ')'.
static bool c_is_identifier_list_item(c_parser* p) {
  if (!c_tok_is(p, C_TOK_IDENT) || p->token.keyword != C_KW_NONE || c_is_type_token(p, &p->token) ||
      c_missing_header(p, p->token.text))
    return false;
  c_parser look = *p;
  c_next(&look);
  return c_tok_is(&look, C_TOK_COMMA) || c_tok_is(&look, C_TOK_RPAREN);
}

// Reads the parameters into `params`, a list of the caller's.
static comp_status c_read_parameters(comp_status* status, c_parser* p, vector* params, u8* prototyped,
                                     u8* variadic) {
  if (prototyped) *prototyped = !c_tok_is(p, C_TOK_RPAREN);
  if (variadic) *variadic = 0;
  // A tag the list is the first to name is the list's own.
  c_prototype_scope tags{nullptr, p->prototype_scope};
  // Array bounds of parameters may name earlier parameters: int a[n].
  struct parameters_scope {
    c_parser* parser{};
    u8 saved{};
    c_prototype_scope* outer{};
    const c_prototype_scope* own{};
    ~parameters_scope() {
      parser->in_parameters = saved;
      parser->prototype_scope = outer;
      parser->closed_prototype_tags = own->tags;
    }
  } scope{p, p->in_parameters, p->prototype_scope, &tags};
  p->in_parameters = 1;
  p->prototype_scope = &tags;
  c_typedef_scope names(p, false);  // a typedef of a function type declares its parameters as objects
  if (c_tok_is(p, C_TOK_RPAREN)) return comp_status_ok(status);
  if (c_tok_kw(p, C_KW_VOID)) {
    c_parser look = *p;
    c_next(&look);
    if (c_tok_is(&look, C_TOK_RPAREN)) {
      c_next(p);
      return comp_status_ok(status);
    }
  }
  while (!c_tok_is(p, C_TOK_END)) {
    if (c_tok_is(p, C_TOK_ELLIPSIS)) {
      c_next(p);
      if (variadic) *variadic = 1;
      break;
    }
    if (c_is_identifier_list_item(p))
      return c_diag_named(status, p, &p->token.span,
                          "old-style (K&R) C parameter list is not supported: give each parameter its type in the list",
                          p->token.text);
    c_param_decl param{};
    KX_TRY(c_parse_decl_specifiers(status, p, &param.type));
    const c_type spec = param.type;
    param.type.is_static = param.type.is_extern = param.type.is_register = 0;
    param.is_register = spec.is_register;
    param.span = p->token.span;
    if (!c_tok_is(p, C_TOK_RPAREN) && !c_tok_is(p, C_TOK_COMMA))
      KX_TRY(c_parse_declarator_name(status, p, &param.type, &param.name, &param.span));
    // A parameter is an object of the call's own (C11 6.7.1p6, 6.7.5p2).
    if (spec.is_static || spec.is_extern)
      return c_diag_named(status, p, &param.span, "storage class specified for C parameter", param.name);
    if (spec.alignas_written)
      return c_diag_named(status, p, &param.span, "alignment specified for C parameter", param.name);
    // A parameter of function type, double g(double), is a pointer to it.
    if (param.type.kind == C_TYPE_FUNCTION) param.type = c_wrap_pointer(p, &param.type);
    if (param.type.kind == C_TYPE_ARRAY && param.type.elem) {
      u32 q = param.type.qualifiers & (C_QUAL_CONST | C_QUAL_VOLATILE | C_QUAL_RESTRICT);
      c_type ptr = c_type_ptr(param.type.elem);
      ptr.qualifiers = q;
      param.type = ptr;
    }
    if (param.name.length && param.type.kind == C_TYPE_VOID) param.type = c_type_int(0);
    KX_TRY(vector_push(status, params, &param));
    if (!c_tok_is(p, C_TOK_COMMA)) break;
    c_next(p);
  }
  return comp_status_ok(status);
}

comp_status c_parse_parameter_list(comp_status* status, c_parser* p, vector* params, u8* prototyped, u8* variadic) {
  // The list is read on the heap and kept in the arena at its exact size:
  // every declaration of every function keeps one.
  struct read_list {
    vector list{};
    ~read_list() { vector_dispose(&list); }
  } read;
  KX_TRY(vector_init(status, &read.list, nullptr, sizeof(c_param_decl), 8));
  comp_status result = c_read_parameters(status, p, &read.list, prototyped, variadic);
  KX_TRY(vector_init(status, params, p->module->arena, sizeof(c_param_decl), read.list.count));
  if (read.list.count) std::memcpy(params->data, read.list.data, read.list.count * sizeof(c_param_decl));
  params->count = read.list.count;
  return *status = result;
}

// Refuses a return that does not fit the function's result: the message,
// then the result type named.
static comp_status c_refuse_return(comp_status* status, c_parser* p, const text_span* at, const char* message,
                                   const c_type& result) {
  c_type named = result;
  named.is_static = named.is_extern = 0;
  const std::string spelled = c_type_spelling(&named);
  return c_diag_named(status, p, at, message, string_view{spelled.data(), spelled.size()});
}

comp_status c_parse_return(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  const text_span span = p->token.span;
  c_next(p);
  c_type rt = ctx->decl->return_type;
  bool sret = ctx->has_sret && c_type_requires_sret(&rt);
  ir_type rir = c_type_abi_return_ir(&rt);
  if (c_tok_is(p, C_TOK_SEMI)) {
    // A function with a result gives one on every return (an error in gcc 14).
    if (rt.kind != C_TYPE_VOID) return c_refuse_return(status, p, &span, "C 'return' with no value in a function returning", rt);
    c_next(p);
    KX_TRY(c_emit_vla_cleanup_all(status, ctx, &span));
    ir_value zero = sret ? ctx->sret : c_zero_of(rir);
    return ir_builder_emit_return(status, &ctx->builder, rt.kind != C_TYPE_VOID, &zero, &span);
  }
  if (sret && rt.kind == C_TYPE_RECORD && c_has_top_level_token_before(p, C_TOK_QUESTION, C_TOK_SEMI, false)) {
    KX_TRY(c_emit_aggregate_conditional_to_target(status, ctx, p, &ctx->sret, &rt, &span));
    KX_TRY(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"));
    KX_TRY(c_emit_vla_cleanup_all(status, ctx, &span));
    return ir_builder_emit_return(status, &ctx->builder, 1, &ctx->sret, &span);
  }
  c_value v{};
  const text_span value_span = p->token.span;  // an unfit value is reported at its start
  KX_TRY(c_parse_expression(status, ctx, p, &v));
  if (sret && c_type_is_complex(&rt)) {
    KX_TRY(c_check_conversion(status, ctx->parser, &v, &rt, &value_span));
    c_type parts = rt;
    parts.qualifiers = 0;
    KX_TRY(c_emit_store_complex_from_value(status, ctx, &ctx->sret, &parts, &v, &span, nullptr));
  } else if (sret) {
    KX_TRY(c_emit_aggregate_value_to_target(status, ctx, p, &ctx->sret, &rt, &v, &span));
  }
  if (sret) {
    KX_TRY(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"));
    KX_TRY(c_emit_vla_cleanup_all(status, ctx, &span));
    return ir_builder_emit_return(status, &ctx->builder, 1, &ctx->sret, &span);
  }
  ir_value iv{}, conv{};
  if (rt.kind == C_TYPE_VOID) {
    // Only an expression of type void may stand there (gcc 14 refuses others).
    if (v.type.kind != C_TYPE_VOID) {
      const std::string message = "C 'return' with a value of type '" + c_type_spelling(&v.type) + "' in a function returning";
      return c_refuse_return(status, p, &value_span, message.c_str(), rt);
    }
    KX_TRY(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"));
    KX_TRY(c_emit_vla_cleanup_all(status, ctx, &span));
    return ir_builder_emit_return(status, &ctx->builder, 0, &iv, &span);
  }
  KX_TRY(c_check_conversion(status, ctx->parser, &v, &rt, &value_span));
  if (c_type_is_register_complex(&rt)) {
    KX_TRY(c_emit_complex_to_call(status, ctx, &rt, &v, &span, &conv));
  } else {
    KX_TRY(c_value_complex_to_real(status, ctx, &rt, &span, &v));
    KX_TRY(c_value_to_ir(status, ctx, &v, &span, &iv));
    KX_TRY(c_emit_convert_ir_to_type(status, ctx, &iv, &rt, &span, &conv));
  }
  KX_TRY(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"));
  KX_TRY(c_emit_vla_cleanup_all(status, ctx, &span));
  return ir_builder_emit_return(status, &ctx->builder, 1, &conv, &span);
}

namespace {

// The lists of one function body live on the heap and go when the body is
// done, instead of staying in the compile's arena for the whole file.
struct c_function_lists_guard {
  c_function_ctx* ctx{};
  ~c_function_lists_guard() {
    c_var_index_destroy(ctx->var_index);
    ctx->var_index = nullptr;
    vector_dispose(&ctx->vars);
    vector_dispose(&ctx->loops);
    vector_dispose(&ctx->labels);
    hash_map_dispose(&ctx->label_index);
    vector_dispose(&ctx->vla_cleanups);
    vector_dispose(&ctx->pending_gotos);
    ctx->call_results.clear();
  }
};

}  // namespace

static comp_status c_lower_function_in(comp_status* status, c_function_ctx& ctx, c_parser* p, c_function_decl* decl,
                                       c_parser* tokens) {
  ctx.parser = p;
  ctx.decl = decl;
  // Declarations inside the body see the function's variables.
  struct current_function {
    c_parser* parser{};
    ~current_function() { parser->function_ctx = nullptr; }
  } current{p};
  p->function_ctx = &ctx;
  arena* a = p->module->arena;
  c_function_lists_guard lists{&ctx};
  KX_TRY(vector_init(status, &ctx.vars, nullptr, sizeof(c_var), 16));
  ctx.var_index = c_var_index_create();
  if (!ctx.var_index) return comp_status_fail(status, STATUS_NO_MEMORY, "C function");
  // Loops, labels, variable-length arrays and pending gotos take room when
  // the body first has one: most functions have none of some of them.
  KX_TRY(vector_init(status, &ctx.loops, nullptr, sizeof(c_loop_target), 0));
  KX_TRY(vector_init(status, &ctx.labels, nullptr, sizeof(c_label_entry), 0));
  KX_TRY(vector_init(status, &ctx.vla_cleanups, nullptr, sizeof(c_vla_cleanup), 0));
  KX_TRY(vector_init(status, &ctx.pending_gotos, nullptr, sizeof(c_pending_goto), 0));
  KX_TRY(ir_builder_init(status, &ctx.builder, p->module));
  c_type rt = decl->return_type;
  // A definition gives back and takes objects: their types are complete
  // (C11 6.9.1p3, p7).
  if (c_type_is_incomplete_object(&rt) && rt.kind != C_TYPE_VOID)
    return c_diag_named(status, p, &decl->span, "C function returns an incomplete type", decl->name);
  ctx.has_sret = c_type_requires_sret(&rt) ? 1 : 0;
  ir_type rir = c_type_abi_return_ir(&rt);
  ir_function* fn = ir_module_create_function(p->module, &decl->name, &rir);
  if (!fn) return comp_status_fail(status, STATUS_NO_MEMORY, "C function");
  if (rt.is_static) fn->is_internal = 1;
  string_view entry_name = sv("entry");
  ir_basic_block* entry = ir_function_create_block(fn, &entry_name);
  if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "C function");
  ctx.function = fn;
  ctx.entry = entry;
  ir_builder_set_function(&ctx.builder, fn);
  ir_builder_set_block(&ctx.builder, entry);
  const text_span span = tokens->token.span;
  u32 hidden = 0;
  if (ctx.has_sret) {
    string_view sname = sv(".sret");
    ir_type pt = c_ir_ptr();
    KX_TRY(ir_function_add_parameter(status, fn, &sname, &pt));
    ir_builder_emit_arg(&ctx.sret, &ctx.builder, 0, &pt, &span);
    if (ctx.sret.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C sret arg");
    hidden = 1;
  }
  for (u64 i = 0; i < decl->params.count; ++i) {
    c_param_decl param = *vector_get<c_param_decl>(&decl->params, i);
    string_view name = param.name.length ? param.name : sv("_arg");
    KX_TRY(c_check_enum_conflict(status, p, &name, &param.span));
    if (param.name.length) KX_TRY(c_check_redeclaration(status, &ctx, &name, &param.span, false));
    c_type t = param.type.kind == C_TYPE_VOID ? c_type_int(0) : param.type;
    if (c_type_is_incomplete_object(&t))
      return c_diag_named(status, p, &param.span, "C parameter has incomplete type", name);
    if (c_type_contains_variably_modified(&t)) {
      u32 index = 0;
      c_type* own = c_arena_copy_type(a, &t);
      if (!own) return comp_status_fail(status, STATUS_NO_MEMORY, "C param var");
      KX_TRY(c_materialize_vla_type_bounds(status, &ctx, p, own, name, &span, &index));
      t = *own;
    }
    ir_type pir = c_type_abi_param_ir(&t);
    KX_TRY(ir_function_add_parameter(status, fn, &name, &pir));
    ir_value arg{};
    ir_builder_emit_arg(&arg, &ctx.builder, static_cast<u32>(i) + hidden, &pir, &span);
    if (arg.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C param arg");
    c_var* var = c_create_var(&ctx, &name, &t, &span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "C param var");
    if (!param.name.length) var->undeclared = 1;
    var->is_parameter = 1;
    var->is_register = param.is_register;
    ir_value addr = var->address;
    if (c_type_is_large_byref_param(&t)) {
      KX_TRY(c_emit_copy_aggregate(status, &ctx, &addr, &arg, c_type_size(&t), &span));
    } else {
      KX_TRY(ir_builder_emit_store(status, &ctx.builder, &addr, &arg, &span));
    }
  }
  ctx.body_shares_parameter_scope = 1;
  KX_TRY(c_parse_compound(status, &ctx, tokens));
  if (ctx.builder.block && !c_block_terminated(ctx.builder.block)) {
    KX_TRY(c_emit_vla_cleanup_all(status, &ctx, &span));
    ir_type vt = c_type_abi_return_ir(&rt);
    ir_value zero = ctx.has_sret ? ctx.sret : c_zero_of(vt);
    KX_TRY(ir_builder_emit_return(status, &ctx.builder, rt.kind != C_TYPE_VOID, &zero, &span));
  }
  for (u64 i = 0; i < ctx.labels.count; ++i) {
    c_label_entry* label = vector_get<c_label_entry>(&ctx.labels, i);
    // A jump to a label that is never placed would fall into whatever block
    // follows its empty target.
    if (!label->defined) return c_diag_named(status, p, &label->first_use, "C goto to undefined label", label->name);
  }
  KX_TRY(c_seal_open_blocks(status, &ctx, &span));
  // A label's block made at a jump above it moves to where its code is.
  std::vector<ir_block_placement> placements;
  try {
    for (u64 i = 0; i < ctx.labels.count; ++i) {
      const c_label_entry* label = vector_get<c_label_entry>(&ctx.labels, i);
      if (label->block && label->placed_at > u64{label->block->index} + 1)
        placements.push_back(ir_block_placement{label->block, label->placed_at});
    }
  } catch (const std::bad_alloc&) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "c label placement");
  }
  KX_TRY(ir_function_place_blocks(status, fn, placements.data(), placements.size()));
  ir_builder_dispose(&ctx.builder);
  return ir_module_function_done(status, p->module, fn);
}

comp_status c_lower_function(comp_status* status, c_parser* p, c_function_decl* decl, c_parser* tokens) {
  c_function_ctx ctx{};
  comp_status s = c_lower_function_in(status, ctx, p, decl, tokens);
  // An emit that made no value for want of memory shows only as a failed
  // step; the builder keeps the cause, which decides the exit code.
  if (!comp_status_is_ok(s) && s.code != STATUS_NO_MEMORY && ctx.builder.failure.code == STATUS_NO_MEMORY)
    s = *status = ctx.builder.failure;
  return s;
}

// ---- file scope -------------------------------------------------------------

// Whether some `typedef` of the text follows a word or a ')' (an attribute)
// rather than standing first in its declaration: one pass over the text,
// so that no declaration pays for a look ahead the unit never needs.
static bool c_writes_typedef_after_words(string_view text) {
  const std::string_view all(text.data, text.length);
  constexpr std::string_view word = "typedef";
  // Horspool's search skips most of the text: about half the instructions
  // a plain find executes over a unit's text.
  const std::boyer_moore_horspool_searcher find(word.begin(), word.end());
  for (auto found = find(all.begin(), all.end()).first; found != all.end();
       found = find(found + word.size(), all.end()).first) {
    const u64 at = static_cast<u64>(found - all.begin());
    const u64 end = at + word.size();
    if ((at > 0 && c_pp_is_ident_part(all[at - 1])) || (end < all.size() && c_pp_is_ident_part(all[end])))
      continue;  // part of a longer name
    u64 k = at;
    while (k > 0 && c_pp_is_space(all[k - 1])) --k;
    if (k > 0 && (c_pp_is_ident_part(all[k - 1]) || all[k - 1] == ')')) return true;
  }
  return false;
}

comp_status c_parse_typedef(comp_status* status, c_parser* p) {
  // `typedef` first, or among the specifiers (`int typedef t;`), where the
  // specifier reader takes it.
  const bool first = c_tok_kw(p, C_KW_TYPEDEF);
  if (first) c_next(p);
  c_typedef_scope names(p, true);
  p->typedef_to_come = first ? 0 : 1;
  c_type t{};
  const comp_status read = c_parse_decl_specifiers(status, p, &t);
  p->typedef_to_come = 0;
  KX_TRY(read);
  t.is_static = t.is_extern = 0;
  // Every declarator names a type of its own: typedef int I, *IP;
  while (!c_tok_is(p, C_TOK_SEMI) && !c_tok_is(p, C_TOK_END)) {
    c_typedef_entry entry{};
    entry.type = t;
    text_span name_span{};
    KX_TRY(c_parse_declarator_name(status, p, &entry.type, &entry.name, &name_span));
    // A typedef name stays declared to the end of the unit: declaring it
    // again is allowed only with the same type.
    const c_typedef_entry* old = entry.name.length ? c_find_typedef(p, &entry.name) : nullptr;
    if (old && !c_type_same(&old->type, &entry.type))
      return c_diag_named(status, p, &name_span, "C typedef redefined with a different type", entry.name);
    if (entry.name.length && !old) {
      KX_TRY(vector_push(status, &p->typedefs, &entry));
      KX_TRY(c_index_typedef(status, p, p->typedefs.count - 1));
    }
    if (entry.name.length && p->function_ctx)
      KX_TRY(c_declare_block_typedef(status, p->function_ctx, &entry.name, &name_span));
    if (!c_tok_is(p, C_TOK_COMMA)) break;
    c_next(p);
  }
  return c_expect(status, p, C_TOK_SEMI, "expected ';' after C typedef");
}

static const char* const c_defined_twice = "C file-scope name defined twice";

c_linkage c_linkage_of(bool is_static, bool is_extern, bool function, c_linkage prior) {
  if (is_static) return C_LINKAGE_INTERNAL;
  if (is_extern || function) return prior != C_LINKAGE_NONE ? prior : C_LINKAGE_EXTERNAL;
  return C_LINKAGE_EXTERNAL;
}

comp_status c_check_declaration_agrees(comp_status* status, c_parser* p, string_view name, const text_span* at,
                                       const c_type& later, c_linkage later_linkage,
                                       const c_declared_before& earlier) {
  const std::string quoted = "'" + std::string(name.data, name.length) + "'";
  std::string message;
  // gcc names the qualifiers when the two differ in their own, whatever
  // else differs below them.
  if (!c_types_compatible(&earlier.type, &later))
    message = earlier.type.qualifiers != later.qualifiers
                  ? "conflicting type qualifiers for " + quoted
                  : "conflicting types for " + quoted + "; have '" + c_type_spelling(&later) + "'";
  else if (earlier.linkage != C_LINKAGE_NONE && later_linkage != earlier.linkage)
    message = later_linkage == C_LINKAGE_INTERNAL ? "static declaration of " + quoted + " follows non-static declaration"
                                                  : "non-static declaration of " + quoted + " follows static declaration";
  else
    return comp_status_ok(status);
  const string_view text{message.data(), message.size()};
  const string_view kept = c_arena_sv(p->module->arena, &text);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C declaration message");
  const comp_status refused = c_diag(status, p, at, kept.data);
  comp_status noted{};
  const std::string note = std::string(earlier.defined ? "previous definition of " : "previous declaration of ") +
                           quoted + " with type '" + c_type_spelling(&earlier.type) + "'";
  if (!comp_status_is_ok(c_note(&noted, p, &earlier.span, note))) return *status = noted;
  return *status = refused;
}

// The type a declaration gives a function's name (`defines`: the one of its
// definition): its result, which `result` holds, with its parameters,
// which `proto` holds.
static c_type c_declared_function_type(const c_function_decl& decl, bool defines, c_type* result,
                                       c_function_proto* proto) {
  *proto = c_function_proto{decl.params, decl.prototyped, decl.variadic,
                            defines && !decl.prototyped ? u8{1} : u8{0}};
  *result = decl.return_type;
  result->is_static = result->is_extern = 0;
  result->requested_align = 0;
  result->alignas_written = 0;
  c_type t{};
  t.kind = C_TYPE_FUNCTION;
  t.ir = c_ir_ptr();
  t.size = 1;
  t.elem = result;
  t.proto = proto;
  return t;
}

static comp_status c_register_function(comp_status* status, c_parser* p, c_function_decl* fresh,
                                       const text_span* name_span, bool defining, c_function_decl** out) {
  KX_TRY(c_check_enum_conflict(status, p, &fresh->name, name_span));
  if (c_lookup_global(p, &fresh->name)) return c_diag_named(status, p, name_span, c_defined_twice, fresh->name);
  fresh->span = *name_span;
  c_function_decl* existing = c_find_function(p, &fresh->name);
  if (existing) {
    c_function_proto was{}, now{};
    c_type was_result{}, now_result{};
    const bool defined = existing->has_body;
    const c_linkage prior = existing->return_type.is_static ? C_LINKAGE_INTERNAL : C_LINKAGE_EXTERNAL;
    const c_declared_before earlier{c_declared_function_type(*existing, defined, &was_result, &was),
                                    existing->span, defined, prior};
    const c_linkage linkage =
        c_linkage_of(fresh->return_type.is_static, fresh->return_type.is_extern, true, prior);
    KX_TRY(c_check_declaration_agrees(status, p, fresh->name, name_span,
                                      c_declared_function_type(*fresh, defining, &now_result, &now), linkage,
                                      earlier));
    // A function declared static keeps its internal linkage.
    u8 was_static = existing->return_type.is_static;
    existing->return_type = fresh->return_type;
    existing->return_type.is_static |= was_static;
    existing->span = fresh->span;
    // The composite type (C11 6.2.7p3) keeps the parameters a declaration
    // without them does not give.
    if (fresh->prototyped || !existing->prototyped) {
      existing->params = fresh->params;
      existing->prototyped = fresh->prototyped;
      existing->variadic = fresh->variadic;
    }
    KX_TRY(c_declares_builtin(status, p, existing, &existing->declares_builtin));
    *out = existing;
    return comp_status_ok(status);
  }
  KX_TRY(c_declares_builtin(status, p, fresh, &fresh->declares_builtin));
  KX_TRY(vector_push(status, &p->functions, fresh));
  KX_TRY(c_index_function(status, p, p->functions.count - 1));
  *out = vector_get<c_function_decl>(&p->functions, p->functions.count - 1);
  return comp_status_ok(status);
}

// At the ',' after a file-scope declarator: a declaration declares one
// name here. Refused at the next declarator's name, naming it; a ','
// that no declarator follows (int y = 1,;) is refused as a missing one.
static comp_status c_refuse_several_declarators(comp_status* status, c_parser* p) {
  c_parser look = *p;
  c_next(&look);
  if (!c_tok_is(&look, C_TOK_IDENT) && !c_tok_is(&look, C_TOK_STAR) && !c_tok_is(&look, C_TOK_LPAREN) &&
      !c_type_qualifier_flag_token(&look))
    return c_diag_expected(status, &look, C_TOK_IDENT, "expected identifier or '('");
  while (c_tok_is(&look, C_TOK_STAR) || c_tok_is(&look, C_TOK_LPAREN) || c_type_qualifier_flag_token(&look))
    c_next(&look);
  const bool named = c_tok_is(&look, C_TOK_IDENT);
  return c_diag_named(status, p, named ? &look.token.span : c_span(p),
                      "C file-scope declaration with several declarators is not supported",
                      named ? look.token.text : string_view{nullptr, 0});
}

static comp_status c_finish_function(comp_status* status, c_parser* p, c_function_decl* fresh,
                                     const text_span* name_span, const char* message) {
  // The code of a function keeps the alignment the object writer gives it.
  if (fresh->return_type.alignas_written)
    return c_diag_named(status, p, name_span, "alignment specified for function", fresh->name);
  // An aligned attribute among the specifiers (requested_align) or after
  // the declarator asks the function for one.
  u32 requested = fresh->return_type.requested_align;
  fresh->return_type.requested_align = 0;
  KX_TRY(c_parse_attributes(status, p, &requested));
  if (requested) return c_diag_named(status, p, name_span, "C function cannot be given an alignment", fresh->name);
  c_function_decl* entry = nullptr;
  KX_TRY(c_register_function(status, p, fresh, name_span, c_tok_is(p, C_TOK_LBRACE), &entry));
  KX_TRY(c_check_builtin_overridden(status, p, entry, c_tok_is(p, C_TOK_LBRACE), name_span));
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_LBRACE)) {
    if (entry->has_body) return c_diag_named(status, p, name_span, c_defined_twice, entry->name);
    entry->has_body = 1;
    // The table may grow while the body is lowered; work on a copy.
    c_function_decl copy = *entry;
    // The body sees the tags its parameter list declared.
    c_prototype_scope own_tags{p->closed_prototype_tags, nullptr};
    struct body_tags {
      c_parser* parser{};
      ~body_tags() { parser->prototype_scope = nullptr; }
    } body{p};
    if (own_tags.tags) p->prototype_scope = &own_tags;
    KX_TRY(c_lower_function(status, p, &copy, p));
    p->body_end = text_span{p->token.span.file_id, p->previous_end - 1, p->previous_end};
    p->body_of = entry->name;
    return comp_status_ok(status);
  }
  if (c_at_attribute_brackets(p)) return c_refuse_attribute_brackets(status, p);
  if (c_tok_is(p, C_TOK_COMMA)) return c_refuse_several_declarators(status, p);
  return c_diag_expected(status, p, C_TOK_SEMI, message);
}

// The IR value type of a file-scope object of type `t`.
static ir_type c_global_value_type(const c_type& t) {
  if (t.kind == C_TYPE_ARRAY) return c_ir_array_bytes(t.size ? t.size : 8);
  if (t.kind == C_TYPE_VOID) return c_ir_i32();
  return t.ir;
}

// A file-scope variable. Repeated declarations of one name are one object
// (extern and tentative declarations are completed by a later definition);
// a second initializer is an error.
static comp_status c_parse_global_variable(comp_status* status, c_parser* p, const c_type* spec, c_type t,
                                           string_view name, const text_span* name_span) {
  arena* a = p->module->arena;
  KX_TRY(c_check_enum_conflict(status, p, &name, name_span));
  if (c_find_function(p, &name)) return c_diag_named(status, p, name_span, c_defined_twice, name);
  t.is_static = spec->is_static;
  t.is_extern = spec->is_extern;
  const bool has_init = c_tok_is(p, C_TOK_ASSIGN);
  ir_global* g = c_lookup_global(p, &name);
  c_global_info* info = c_global_info_of(g);
  if (g && info) {
    info->block_only = 0;
    if (has_init && info->defined) return c_diag_named(status, p, name_span, c_defined_twice, name);
    const c_linkage prior = g->is_internal ? C_LINKAGE_INTERNAL : C_LINKAGE_EXTERNAL;
    KX_TRY(c_check_declaration_agrees(status, p, name, name_span, t,
                                      c_linkage_of(t.is_static, t.is_extern, false, prior),
                                      c_declared_before{info->type, info->span, info->defined != 0, prior}));
    // An array declared without a size takes the size of the other declaration.
    const c_type& old = info->type;
    if (t.kind == C_TYPE_ARRAY && t.array_len < 1 && old.kind == C_TYPE_ARRAY && old.array_len >= 1) {
      u8 is_static = t.is_static, is_extern = t.is_extern;
      t = old;
      t.is_static = is_static;
      t.is_extern = is_extern;
    }
    if (t.is_static) g->is_internal = 1;
    if (!t.is_extern) g->is_external = 0;
    g->value_type = c_global_value_type(t);
  } else {
    ir_type gt = c_global_value_type(t);
    g = c_create_global(p, &name, &gt);
    if (!g) return comp_status_fail(status, STATUS_NO_MEMORY, "C global variable IR");
    g->is_internal = t.is_static;
    g->is_external = t.is_extern;
  }
  info = c_attach_global_type(p, g, &t);
  if (!info) return comp_status_fail(status, STATUS_NO_MEMORY, "C global variable type");
  info->span = *name_span;
  if (has_init) {
    g->is_external = 0;
    info->defined = 1;
    c_next(p);
    if (t.kind == C_TYPE_ARRAY && t.array_len < 1) {
      c_parser look = *p;
      u32 w = 1;
      string_view literal = c_tok_is(p, C_TOK_STRING) ? c_take_string_literal(&look, &w) : string_view{};
      if (t.elem && t.elem->kind == C_TYPE_INTEGER && c_tok_is(p, C_TOK_STRING) && t.elem->size == w) {
        u64 bytes = literal.length + 1;
        t.array_len = static_cast<i64>(bytes / t.elem->size);
        t.size = static_cast<u32>(bytes);
        t.ir = c_ir_array_bytes(bytes);
      } else if (c_tok_is(p, C_TOK_LBRACE)) {
        c_infer_unsized_array_from_brace(&t, p);
      }
      g->value_type = c_global_value_type(t);
      c_attach_global_type(p, g, &t);
    }
    g->initializer = vector{};
    g->relocations = vector{};
    KX_TRY(c_image_init(status, &g->initializer, a, t.size));
    c_type it = t;
    it.is_static = it.is_extern = 0;
    c_initializing_scope initializing(p, name);
    if (c_tok_is(p, C_TOK_LBRACE)) {
      KX_TRY(c_parse_global_init_brace(status, p, &g->initializer, g, 0, &it));
    } else {
      KX_TRY(c_parse_global_init_scalar(status, p, &g->initializer, g, 0, &it));
    }
    u32 size = t.size ? t.size : c_type_size(&t);
    KX_TRY(c_global_finish_image(status, g, size));
  }
  if (t.kind == C_TYPE_FUNCTION) return c_diag_named(status, p, name_span, c_function_typed_object, name);
  if (!t.is_extern && !(t.kind == C_TYPE_ARRAY && t.array_len < 1) && c_type_is_incomplete_object(&t) &&
      (has_init || t.kind == C_TYPE_VOID))
    return c_diag_named(status, p, name_span, "C object has incomplete type", name);
  if (c_tok_is(p, C_TOK_COMMA)) return c_refuse_several_declarators(status, p);
  return c_expect(status, p, C_TOK_SEMI, "expected ';' after C global declaration");
}

// A function declared through a typedef of a function type (typedef int
// fn(int); extern fn f;): its return type and parameters are the type's. A
// definition must spell its declarator out (C11 6.9.1p2), so a body here is
// no definition.
static comp_status c_declare_typed_function(comp_status* status, c_parser* p, const c_type& spec, const c_type& type,
                                            string_view name, const text_span* name_span) {
  c_function_decl fresh{};
  fresh.name = c_arena_sv(p->module->arena, &name);
  if (!fresh.name.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C function declaration");
  fresh.return_type = *type.elem;
  fresh.return_type.is_static = spec.is_static;
  fresh.return_type.is_extern = spec.is_extern;
  fresh.return_type.requested_align = type.requested_align;
  fresh.return_type.alignas_written = spec.alignas_written;
  fresh.prototyped = type.proto->prototyped;
  fresh.variadic = type.proto->variadic;
  KX_TRY(vector_init(status, &fresh.params, p->module->arena, sizeof(c_param_decl), type.proto->params.count + 1));
  for (u64 i = 0; i < type.proto->params.count; ++i)
    KX_TRY(vector_push(status, &fresh.params, vector_get<c_param_decl>(&type.proto->params, i)));
  if (c_tok_is(p, C_TOK_LBRACE))
    return c_diag_expected(status, p, C_TOK_SEMI, "expected ';' after C function declared through a typedef");
  return c_finish_function(status, p, &fresh, name_span, "expected ';' after C function declaration");
}

// At the end of the translation unit every object that was declared without
// extern but never initialized (a tentative definition) is zero-filled; an
// array still without a size gets one element.
static comp_status c_complete_tentative_definitions(comp_status* status, c_parser* p) {
  ir_module* m = p->module;
  for (u64 i = 0; i < m->globals.count; ++i) {
    ir_global* g = *vector_get<ir_global*>(&m->globals, i);
    c_global_info* info = c_global_info_of(g);
    if (!info || info->defined || g->is_external || ir_global_size(g)) continue;
    c_type& t = info->type;
    t = c_type_reread(p, t);
    if (t.kind == C_TYPE_ARRAY && t.array_len < 1 && t.elem) c_apply_array_bound(&t, 1);
    if (c_type_is_incomplete_object(&t))
      return c_diag_named(status, p, &info->span, "C object has incomplete type", g->name);
    g->value_type = c_global_value_type(t);
    u32 size = c_type_size(&t);
    if (size == 0) size = 8;
    KX_TRY(c_global_finish_image(status, g, size));
  }
  return comp_status_ok(status);
}

// Whether the parser, at file scope, stands on what can only be a
// statement: a statement keyword, or a name that is no type followed by
// what continues an expression ('(', '=', '[', '.', '->', '++', '--'), with
// its ';' before any '{'.
static bool c_statement_ahead(c_parser* p) {
  switch (p->token.keyword) {
    case C_KW_RETURN: case C_KW_IF: case C_KW_ELSE: case C_KW_WHILE: case C_KW_DO: case C_KW_FOR:
    case C_KW_SWITCH: case C_KW_CASE: case C_KW_DEFAULT: case C_KW_BREAK: case C_KW_CONTINUE: case C_KW_GOTO:
      return true;
    case C_KW_NONE:
      break;
    default:
      return false;
  }
  if (!c_tok_is(p, C_TOK_IDENT) || c_is_type_token(p, &p->token)) return false;
  c_parser look = *p;
  c_next(&look);
  const c_token_kind k = look.token.kind;
  if (k != C_TOK_LPAREN && k != C_TOK_ASSIGN && k != C_TOK_LBRACKET && k != C_TOK_DOT && k != C_TOK_ARROW &&
      k != C_TOK_INC && k != C_TOK_DEC)
    return false;
  for (u32 depth = 0; !c_tok_is(&look, C_TOK_END); c_next(&look)) {
    if (c_tok_is(&look, C_TOK_LBRACE)) return false;
    if (c_tok_is(&look, C_TOK_LPAREN)) ++depth;
    if (c_tok_is(&look, C_TOK_RPAREN) && depth) --depth;
    if (c_tok_is(&look, C_TOK_SEMI) && depth == 0) return true;
  }
  return false;
}

comp_status c_parse_external(comp_status* status, c_parser* p) {
  // Statements right after a function's body: a '}' too many ended it.
  const text_span body_end = p->body_end;
  p->body_end = text_span{};
  if (body_end.end && c_statement_ahead(p)) {
    const std::string text = "C '}' ends the body of '" + std::string(p->body_of.data, p->body_of.length) +
                             "' here, and the statements after it stand outside every function: a '}' too many?";
    const string_view view{text.data(), text.size()};
    const string_view kept = c_arena_sv(p->module->arena, &view);
    if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C stray brace");
    return c_diag(status, p, &body_end, kept.data);
  }
  // An empty declaration, as after a function's body (int f(void) { ... };).
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  if (c_tok_kw(p, C_KW_STATIC_ASSERT) || c_tok_kw(p, C_KW_STATIC_ASSERT_NAME)) return c_parse_static_assert(status, p);
  if (c_tok_kw(p, C_KW_TYPEDEF) || c_typedef_among_specifiers(p)) return c_parse_typedef(status, p);
  c_type spec{};
  KX_TRY(c_parse_type(status, p, &spec));
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  c_type t = spec;
  string_view name{nullptr, 0};
  text_span name_span{};
  KX_TRY(c_parse_declarator_name(status, p, &t, &name, &name_span));
  if (name.length == 0) return c_diag_expected(status, p, C_TOK_IDENT, "expected identifier or '('");
  if (t.kind == C_TYPE_FUNCTION && t.elem) {
    // A function typedef's name declares a function too (F f;), but only
    // a declarator that spells the function out may have a body.
    if (spec.kind == C_TYPE_FUNCTION && t.proto == spec.proto && t.elem == spec.elem)
      return c_declare_typed_function(status, p, spec, t, name, &name_span);
    c_function_decl fresh{};
    fresh.name = name;
    fresh.return_type = *t.elem;
    fresh.return_type.is_static = spec.is_static;
    fresh.return_type.is_extern = spec.is_extern;
    fresh.return_type.alignas_written = spec.alignas_written;
    fresh.return_type.requested_align = t.requested_align;
    fresh.params = t.proto->params;
    fresh.prototyped = t.proto->prototyped;
    fresh.variadic = t.proto->variadic;
    return c_finish_function(status, p, &fresh, &name_span, "expected ';' or function body after C declaration");
  }
  return c_parse_global_variable(status, p, &spec, t, name, &name_span);
}

// ---- entry ----------------------------------------------------------------------

// Reads every token of the translation unit once before parsing, so that a
// malformed token is reported where it stands instead of ending the text.
static comp_status c_check_tokens(comp_status* status, c_parser* p) {
  c_parser scan = *p;
  scan.pos = 0;
  u32 string_width = 0;  // of the string literal just read, else 0
  for (;;) {
    // Identifiers and punctuators are passed over without making tokens.
    if (c_skip_plain_tokens(&scan)) string_width = 0;
    c_next(&scan);
    if (scan.token.error || scan.token.kind == C_TOK_END) break;
    if (const u32 escape = scan.token.unknown_escape) {
      // One warning per literal, as the escape stands for its character.
      const u32 at = escape - 1;
      const text_span span{scan.token.span.file_id, at, at + 2};
      KX_TRY(c_warn_named(status, p, &span, "unknown C escape sequence", string_view{p->text.data + at, 2}));
    }
    if (scan.token.kind == C_TOK_STRING) {
      if (string_width && string_width != scan.token.string_width)
        return c_diag(status, p, &scan.token.span, "mixed-width C string literal concatenation is not supported");
      string_width = scan.token.string_width;
    } else {
      string_width = 0;
    }
  }
  if (c_tok_out_of_memory(&scan)) return comp_status_fail(status, STATUS_NO_MEMORY, c_lexer_out_of_memory);
  if (scan.token.error == c_unexpected_character)
    return c_diag_named(status, p, &scan.token.span, scan.token.error, scan.token.text);
  if (scan.token.error) return c_diag(status, p, &scan.token.span, scan.token.error);
  return comp_status_ok(status);
}

// A translation unit that defines an external `main` gets a marker symbol in
// its object, so a link that sees the object alone (compiled earlier with -c)
// still starts the program through the C start routine.
static comp_status c_mark_program_object(comp_status* status, c_parser* p) {
  string_view main_name = sv("main");
  bool defined = false;
  for (u64 i = 0; i < p->functions.count; ++i) {
    const c_function_decl* f = vector_get<c_function_decl>(&p->functions, i);
    if (f->has_body && sv_equal(f->name, main_name)) defined = true;
  }
  if (!defined) return comp_status_ok(status);
  ir_function* main_function = ir_module_find_function(p->module, &main_name);
  if (!main_function || main_function->is_internal == 1) return comp_status_ok(status);
  string_view marker = sv(C_PROGRAM_MARKER_SYMBOL);
  ir_type byte = ir_type_i8();
  ir_global* g = ir_module_create_global(p->module, &marker, &byte);
  if (!g) return comp_status_fail(status, STATUS_NO_MEMORY, "C program marker");
  g->is_constant = 1;
  u8 zero = 0;
  return vector_push(status, &g->initializer, &zero);
}

comp_status c_frontend_build_ir_internal(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                         ir_module* module, const c_options* opts, source_manager* sources) {
  if (!source || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_frontend_build_ir");
  c_parser parser{};
  c_parser* p = &parser;
  p->line = 1;
  p->source = source;
  p->diags = sink;
  p->module = module;
  p->text = source->text;
  p->options = opts;
  p->sources = sources;
  arena* a = module->arena;
  KX_TRY(vector_init(status, &p->functions, a, sizeof(c_function_decl), 8));
  KX_TRY(vector_init(status, &p->typedefs, a, sizeof(c_typedef_entry), 8));
  KX_TRY(vector_init(status, &p->records, a, sizeof(c_record_info*), 512));
  KX_TRY(vector_init(status, &p->object_macros, a, sizeof(c_object_macro), 16));
  KX_TRY(vector_init(status, &p->function_macros, a, sizeof(c_function_macro), 8));
  hash_map global_index{}, function_index{}, typedef_index{}, enum_constants{}, enum_tags{};
  KX_TRY(hash_map_init(status, &enum_constants, a, 16));
  KX_TRY(hash_map_init(status, &enum_tags, a, 16));
  p->enum_constants = &enum_constants;
  p->enum_tags = &enum_tags;
  hash_map record_tags[2]{};
  KX_TRY(hash_map_init(status, &record_tags[0], a, 16));
  KX_TRY(hash_map_init(status, &record_tags[1], a, 16));
  p->record_tags = record_tags;
  KX_TRY(hash_map_init(status, &global_index, a, 64));
  KX_TRY(hash_map_init(status, &function_index, a, 64));
  KX_TRY(hash_map_init(status, &typedef_index, a, 16));
  p->global_index = &global_index;
  p->function_index = &function_index;
  p->typedef_index = &typedef_index;
  struct pools_owner {
    c_unit_pools* pools{};
    ~pools_owner() { c_unit_pools_destroy(pools); }
  } pools{c_unit_pools_create(a)};
  p->pools = pools.pools;
  p->builtins_called = arena_new<u8>(a, C_BUILTIN_COUNT);
  if (!p->builtins_called) return comp_status_fail(status, STATUS_NO_MEMORY, "C built-in calls");
  p->enum_retyped = arena_new<u8>(a, 1);
  if (!p->enum_retyped) return comp_status_fail(status, STATUS_NO_MEMORY, "C enumerations");
  KX_TRY(c_predefine_c17_macros(status, p));
  KX_TRY(c_apply_command_line_macros(status, p));
  string_view text{};
  string_view source_text = source->text;
  KX_TRY(c_preprocess_c17(status, p, &source_text, &text));
  p->text = text;
  p->unit_text = text;
  p->typedef_after_words = c_writes_typedef_after_words(text) ? 1 : 0;
  // Room for a function declaration per 256 bytes of text up front: the
  // table lives in the arena, where each doubling would leave the old copy
  // behind, and the room it does not fill is never touched.
  KX_TRY(vector_reserve(status, &p->functions, text.length / 256 + 8));
  p->pos = 0;
  p->line = 1;
  KX_TRY(c_collect_object_macros(status, p));
  KX_TRY(c_check_tokens(status, p));
  c_next(p);
  while (!c_tok_is(p, C_TOK_END)) {
    u64 before = p->pos;
    KX_TRY(c_parse_external(status, p));
    if (p->pos == before && !c_tok_is(p, C_TOK_END)) return c_diag(status, p, c_span(p), "C parser made no progress");
  }
  // The lexer's end for want of memory is not the end of the text.
  if (c_tok_out_of_memory(p)) return comp_status_fail(status, STATUS_NO_MEMORY, c_lexer_out_of_memory);
  KX_TRY(c_complete_tentative_definitions(status, p));
  // A unit that defines nothing (only types and declarations, or nothing at
  // all) leaves the module empty, and its object holds nothing.
  return c_mark_program_object(status, p);
}

comp_status c_frontend_build_ir_with_options(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                             ir_module* module, const c_options* opts, source_manager* sources) {
  return c_frontend_build_ir_internal(status, source, sink, module, opts, sources);
}

comp_status c_frontend_build_ir(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                ir_module* module) {
  return c_frontend_build_ir_internal(status, source, sink, module, nullptr);
}

}  // namespace korvex
