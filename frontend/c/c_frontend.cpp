// The C front end's entry and file scope: the translation-unit loop,
// prototypes, typedefs, function definitions with their Win64 signature and
// return statements, and file-scope variables with initializer images.
#include "frontend/c/c_frontend.h"

#include <cstring>

#include "frontend/c/c_parser.h"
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
    if (!c_ok(ir_builder_emit_return(status, &ctx->builder, rt.kind != IR_TYPE_VOID, &zero, span))) return *status;
  }
  return comp_status_ok(status);
}

}  // namespace

// ---- parameters, definitions, return ---------------------------------------------

comp_status c_parse_parameter_list(comp_status* status, c_parser* p, vector* params) {
  if (!c_ok(vector_init(status, params, p->module->arena, sizeof(c_param_decl), 4))) return *status;
  if (c_tok_is(p, C_TOK_RPAREN)) return comp_status_ok(status);
  if (c_tok_ident(p, "void")) {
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
      break;
    }
    c_param_decl param{};
    if (!c_ok(c_parse_type(status, p, &param.type))) return *status;
    param.type.is_static = param.type.is_extern = 0;
    if (!c_tok_is(p, C_TOK_RPAREN) && !c_tok_is(p, C_TOK_COMMA) &&
        !c_ok(c_parse_declarator_name(status, p, &param.type, &param.name)))
      return *status;
    if (param.type.kind == C_TYPE_ARRAY && param.type.elem) {
      u32 q = param.type.qualifiers & (C_QUAL_CONST | C_QUAL_VOLATILE | C_QUAL_RESTRICT);
      c_type ptr = c_type_ptr(param.type.elem);
      ptr.qualifiers = q;
      param.type = ptr;
    }
    if (param.name.length && param.type.kind == C_TYPE_VOID) param.type = c_type_int(0);
    if (!c_ok(vector_push(status, params, &param))) return *status;
    if (!c_tok_is(p, C_TOK_COMMA)) break;
    c_next(p);
  }
  return comp_status_ok(status);
}

comp_status c_parse_return(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  const text_span span = p->token.span;
  c_next(p);
  c_type rt = ctx->decl->return_type;
  bool sret = ctx->has_sret && c_type_requires_sret(&rt);
  ir_type rir = c_type_ir_value(&rt);
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    if (!c_ok(c_emit_vla_cleanup_all(status, ctx, &span))) return *status;
    ir_value zero = c_zero_of(rir);
    return ir_builder_emit_return(status, &ctx->builder, !sret && rt.kind != C_TYPE_VOID, &zero, &span);
  }
  if (sret && c_has_top_level_token_before(p, C_TOK_QUESTION, C_TOK_SEMI, false)) {
    if (!c_ok(c_emit_aggregate_conditional_to_target(status, ctx, p, &ctx->sret, &rt, &span))) return *status;
    if (!c_ok(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"))) return *status;
    if (!c_ok(c_emit_vla_cleanup_all(status, ctx, &span))) return *status;
    ir_value none{};
    return ir_builder_emit_return(status, &ctx->builder, 0, &none, &span);
  }
  c_value v{};
  if (!c_ok(c_parse_expression(status, ctx, p, &v))) return *status;
  if (sret) {
    if (!c_ok(c_emit_aggregate_value_to_target(status, ctx, p, &ctx->sret, &rt, &v, &span))) return *status;
    if (!c_ok(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"))) return *status;
    if (!c_ok(c_emit_vla_cleanup_all(status, ctx, &span))) return *status;
    ir_value none{};
    return ir_builder_emit_return(status, &ctx->builder, 0, &none, &span);
  }
  ir_value iv{}, conv{};
  if (rt.kind == C_TYPE_VOID) {
    if (!c_ok(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"))) return *status;
    if (!c_ok(c_emit_vla_cleanup_all(status, ctx, &span))) return *status;
    return ir_builder_emit_return(status, &ctx->builder, 0, &iv, &span);
  }
  if (!c_ok(c_value_to_ir(status, ctx, &v, &span, &iv))) return *status;
  if (!c_ok(c_emit_convert_ir_to_type(status, ctx, &iv, &rt, &span, &conv))) return *status;
  if (!c_ok(c_expect(status, p, C_TOK_SEMI, "expected ';' after return value"))) return *status;
  if (!c_ok(c_emit_vla_cleanup_all(status, ctx, &span))) return *status;
  return ir_builder_emit_return(status, &ctx->builder, 1, &conv, &span);
}

comp_status c_lower_function(comp_status* status, c_parser* p, c_function_decl* decl, c_parser* tokens) {
  c_function_ctx ctx{};
  ctx.parser = p;
  ctx.decl = decl;
  arena* a = p->module->arena;
  if (!c_ok(vector_init(status, &ctx.vars, a, sizeof(c_var), 16))) return *status;
  if (!c_ok(vector_init(status, &ctx.loops, a, sizeof(c_loop_target), 8))) return *status;
  if (!c_ok(vector_init(status, &ctx.labels, a, sizeof(c_label_entry), 8))) return *status;
  if (!c_ok(vector_init(status, &ctx.vla_cleanups, a, sizeof(c_vla_cleanup), 8))) return *status;
  if (!c_ok(ir_builder_init(status, &ctx.builder, p->module))) return *status;
  c_type rt = decl->return_type;
  ctx.has_sret = c_type_requires_sret(&rt) ? 1 : 0;
  ir_type rir = c_type_abi_return_ir(&rt);
  ir_function* fn = ir_module_create_function(p->module, &decl->name, &rir);
  if (!fn) return c_fail(status, STATUS_NO_MEMORY, "C function");
  if (rt.is_static) fn->is_internal = 1;
  string_view entry_name = sv("entry");
  ir_basic_block* entry = ir_function_create_block(fn, &entry_name);
  if (!entry) return c_fail(status, STATUS_NO_MEMORY, "C function");
  ctx.function = fn;
  ctx.entry = entry;
  ir_builder_set_function(&ctx.builder, fn);
  ir_builder_set_block(&ctx.builder, entry);
  const text_span span = tokens->token.span;
  u32 hidden = 0;
  if (ctx.has_sret) {
    string_view sname = sv(".sret");
    ir_type pt = c_ir_ptr();
    if (!c_ok(ir_function_add_parameter(status, fn, &sname, &pt))) return *status;
    ir_builder_emit_arg(&ctx.sret, &ctx.builder, 0, &pt, &span);
    if (ctx.sret.id == 0) return c_fail(status, STATUS_FRONTEND, "C sret arg");
    hidden = 1;
  }
  for (u64 i = 0; i < decl->params.count; ++i) {
    c_param_decl param = *vector_get<c_param_decl>(&decl->params, i);
    string_view name = param.name.length ? param.name : sv("_arg");
    c_type t = param.type.kind == C_TYPE_VOID ? c_type_int(0) : param.type;
    if (c_type_contains_variably_modified(&t)) {
      u32 index = 0;
      c_type* own = c_arena_copy_type(a, &t);
      if (!own) return c_fail(status, STATUS_NO_MEMORY, "C param var");
      if (!c_ok(c_materialize_vla_type_bounds(status, &ctx, p, own, name, &span, &index))) return *status;
      t = *own;
    }
    ir_type pir = c_type_abi_param_ir(&t);
    if (!c_ok(ir_function_add_parameter(status, fn, &name, &pir))) return *status;
    ir_value arg{};
    ir_builder_emit_arg(&arg, &ctx.builder, static_cast<u32>(i) + hidden, &pir, &span);
    if (arg.id == 0) return c_fail(status, STATUS_FRONTEND, "C param arg");
    c_var* var = c_create_var(&ctx, &name, &t, &span);
    if (!var) return c_fail(status, STATUS_NO_MEMORY, "C param var");
    ir_value addr = var->address;
    if (c_type_is_large_byref_param(&t)) {
      if (!c_ok(c_emit_copy_aggregate(status, &ctx, &addr, &arg, c_type_size(&t), &span))) return *status;
    } else if (!c_ok(ir_builder_emit_store(status, &ctx.builder, &addr, &arg, &span))) {
      return *status;
    }
  }
  if (!c_ok(c_parse_compound(status, &ctx, tokens))) return *status;
  if (ctx.builder.block && !c_block_terminated(ctx.builder.block)) {
    if (!c_ok(c_emit_vla_cleanup_all(status, &ctx, &span))) return *status;
    ir_type vt = c_type_ir_value(&rt);
    ir_value zero = c_zero_of(vt);
    if (!c_ok(ir_builder_emit_return(status, &ctx.builder, !ctx.has_sret && rt.kind != C_TYPE_VOID, &zero, &span)))
      return *status;
  }
  for (u64 i = 0; i < ctx.labels.count; ++i) {
    c_label_entry* label = vector_get<c_label_entry>(&ctx.labels, i);
    // A jump to a label that is never placed would fall into whatever block
    // follows its empty target.
    if (!label->defined) return c_diag(status, p, &label->first_use, "undefined C label");
  }
  if (!c_ok(c_seal_open_blocks(status, &ctx, &span))) return *status;
  ir_builder_dispose(&ctx.builder);
  return comp_status_ok(status);
}

// ---- file scope -------------------------------------------------------------

comp_status c_skip_initializer_or_global_tail(comp_status* status, c_parser* p) {
  int depth = 0;
  for (;;) {
    if (c_tok_is(p, C_TOK_END)) return comp_status_ok(status);
    if (depth == 0 && c_tok_is(p, C_TOK_SEMI)) {
      c_next(p);
      return comp_status_ok(status);
    }
    u32 k = p->token.kind;
    if (k == C_TOK_LBRACE || k == C_TOK_LPAREN || k == C_TOK_LBRACKET) depth++;
    if ((k == C_TOK_RBRACE || k == C_TOK_RPAREN || k == C_TOK_RBRACKET) && depth > 0) depth--;
    c_next(p);
  }
}

comp_status c_parse_typedef(comp_status* status, c_parser* p) {
  c_next(p);
  c_type t{};
  if (!c_ok(c_parse_type(status, p, &t))) return *status;
  t.is_static = t.is_extern = 0;
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  c_typedef_entry entry{};
  entry.type = t;
  if (!c_ok(c_parse_declarator_name(status, p, &entry.type, &entry.name))) return *status;
  if (entry.name.length) {
    if (!c_ok(vector_push(status, &p->typedefs, &entry))) return *status;
    c_index_typedef(p, p->typedefs.count - 1);
  }
  return c_skip_initializer_or_global_tail(status, p);
}

static comp_status c_register_function(comp_status* status, c_parser* p, c_function_decl* fresh,
                                       c_function_decl** out) {
  c_function_decl* existing = c_find_function(p, &fresh->name);
  if (existing) {
    existing->return_type = fresh->return_type;
    existing->params = fresh->params;
    *out = existing;
    return comp_status_ok(status);
  }
  if (!c_ok(vector_push(status, &p->functions, fresh))) return *status;
  c_index_function(p, p->functions.count - 1);
  *out = vector_get<c_function_decl>(&p->functions, p->functions.count - 1);
  return comp_status_ok(status);
}

static comp_status c_finish_function(comp_status* status, c_parser* p, c_function_decl* fresh, const char* message) {
  c_function_decl* entry = nullptr;
  if (!c_ok(c_register_function(status, p, fresh, &entry))) return *status;
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_LBRACE)) {
    if (entry->has_body) return c_diag(status, p, c_span(p), "redefinition of C function");
    entry->has_body = 1;
    // The table may grow while the body is lowered; work on a copy.
    c_function_decl copy = *entry;
    return c_lower_function(status, p, &copy, p);
  }
  return c_diag(status, p, c_span(p), message);
}

comp_status c_parse_external(comp_status* status, c_parser* p) {
  if (c_tok_ident(p, "_Static_assert") || c_tok_ident(p, "static_assert")) return c_parse_static_assert(status, p);
  if (c_tok_ident(p, "typedef")) return c_parse_typedef(status, p);
  c_type spec{};
  if (!c_ok(c_parse_type(status, p, &spec))) return *status;
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  arena* a = p->module->arena;
  if (c_tok_is(p, C_TOK_LPAREN)) {
    c_parser copy = *p;
    c_next(&copy);
    if (c_tok_is(&copy, C_TOK_STAR)) {
      c_next(&copy);
      c_consume_type_qualifiers(&copy);
      if (c_tok_is(&copy, C_TOK_IDENT)) {
        string_view name = c_arena_sv(a, &copy.token.text);
        c_next(&copy);
        if (c_tok_is(&copy, C_TOK_LPAREN)) {
          c_next(&copy);
          c_function_decl fresh{};
          fresh.name = name;
          c_type base = spec;
          bool was_static = base.is_static;
          base.is_static = base.is_extern = 0;
          fresh.return_type = c_type_ptr(c_arena_copy_type(a, &base));
          // A static function returning a function pointer keeps internal linkage.
          fresh.return_type.is_static = was_static ? 1 : 0;
          if (!c_ok(c_parse_parameter_list(status, &copy, &fresh.params))) return *status;
          if (!c_ok(c_expect(status, &copy, C_TOK_RPAREN, "expected ')' after function-pointer-return parameter list")))
            return *status;
          if (!c_ok(c_expect(status, &copy, C_TOK_RPAREN, "expected ')' after function-pointer-return declarator")))
            return *status;
          if (c_tok_is(&copy, C_TOK_LPAREN)) {
            int depth = 1;
            c_next(&copy);
            while (depth > 0 && !c_tok_is(&copy, C_TOK_END)) {
              if (c_tok_is(&copy, C_TOK_LPAREN)) depth++;
              if (c_tok_is(&copy, C_TOK_RPAREN)) depth--;
              c_next(&copy);
            }
            if (depth != 0)
              return c_diag(status, &copy, c_span(&copy), "unterminated function-pointer return parameter list");
          }
          *p = copy;
          return c_finish_function(status, p, &fresh,
                                   "expected ';' or function body after C function-pointer-return declaration");
        }
      }
    }
  }
  c_type t = spec;
  string_view name{nullptr, 0};
  if (!c_ok(c_parse_declarator_name(status, p, &t, &name))) return *status;
  if (c_tok_is(p, C_TOK_LPAREN)) {
    c_function_decl fresh{};
    fresh.name = name;
    fresh.return_type = t;
    fresh.return_type.is_static = spec.is_static;
    fresh.return_type.is_extern = spec.is_extern;
    c_next(p);
    if (!c_ok(c_parse_parameter_list(status, p, &fresh.params))) return *status;
    if (!c_ok(c_expect(status, p, C_TOK_RPAREN, "expected ')' after C parameter list"))) return *status;
    return c_finish_function(status, p, &fresh, "expected ';' or function body after C declaration");
  }
  if (name.length == 0) return c_diag(status, p, c_span(p), "expected ';' after C global declaration");
  if (c_type_has_variably_modified_size(&t))
    return c_diag(status, p, c_span(p), "C array at file scope needs a constant size");
  t.is_static = spec.is_static;
  t.is_extern = spec.is_extern;
  ir_type gt = t.ir;
  if (t.kind == C_TYPE_ARRAY) gt = c_ir_array_bytes(t.size ? t.size : 8);
  if (t.kind == C_TYPE_VOID) gt = c_ir_i32();
  ir_global* g = c_create_global(p, &name, &gt);
  if (!g) return c_fail(status, STATUS_NO_MEMORY, "C global variable IR");
  g->is_internal = t.is_static;
  g->is_external = t.is_extern;
  c_type* attached = c_arena_copy_type(a, &t);
  if (attached) {
    attached->is_static = attached->is_extern = 0;
    g->frontend_data = attached;
  }
  if (c_tok_is(p, C_TOK_ASSIGN)) {
    g->is_external = 0;
    c_next(p);
    if (t.kind == C_TYPE_ARRAY && t.array_len < 1) {
      if (t.elem && t.elem->kind == C_TYPE_INTEGER && c_tok_is(p, C_TOK_STRING) &&
          t.elem->size == (p->token.string_width ? p->token.string_width : 1)) {
        u64 bytes = p->token.string_bytes.length + 1;
        t.array_len = static_cast<i64>(bytes / t.elem->size);
        t.size = static_cast<u32>(bytes);
        t.ir = c_ir_array_bytes(bytes);
      } else if (c_tok_is(p, C_TOK_LBRACE)) {
        c_infer_unsized_array_from_brace(&t, p);
      }
      g->value_type = c_ir_array_bytes(t.size ? t.size : 8);
      if (attached) {
        *attached = t;
        attached->is_static = attached->is_extern = 0;
      }
    }
    if (!c_ok(vector_init(status, &g->initializer, a, 1, t.size ? t.size : 8))) return *status;
    c_type it = t;
    it.is_static = it.is_extern = 0;
    if (c_tok_is(p, C_TOK_LBRACE)) {
      if (!c_ok(c_parse_global_init_brace(status, p, &g->initializer, g, 0, &it))) return *status;
    } else if (!c_ok(c_parse_global_init_scalar(status, p, &g->initializer, g, 0, &it))) {
      return *status;
    }
    u32 size = t.size ? t.size : c_type_size(&t);
    if (!c_ok(c_bytes_ensure_size(status, &g->initializer, size))) return *status;
  } else if (!g->is_external) {
    u32 size = t.size ? t.size : c_type_size(&t);
    if (size == 0 && t.kind != C_TYPE_ARRAY) size = 8;
    if (!c_ok(vector_init(status, &g->initializer, a, 1, size ? size : 8))) return *status;
    if (!c_ok(c_bytes_ensure_size(status, &g->initializer, size))) return *status;
  }
  return c_expect(status, p, C_TOK_SEMI, "expected ';' after C global declaration");
}

// ---- entry ----------------------------------------------------------------------

comp_status c_frontend_build_ir_internal(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                         ir_module* module, const options* opts) {
  if (!source || !module) return c_fail(status, STATUS_INVALID_ARGUMENT, "c_frontend_build_ir");
  c_parser parser{};
  c_parser* p = &parser;
  p->line = 1;
  p->source = source;
  p->diags = sink;
  p->module = module;
  p->text = source->text;
  p->options = opts;
  arena* a = module->arena;
  if (!c_ok(vector_init(status, &p->functions, a, sizeof(c_function_decl), 8))) return *status;
  if (!c_ok(vector_init(status, &p->typedefs, a, sizeof(c_typedef_entry), 8))) return *status;
  if (!c_ok(vector_init(status, &p->records, a, sizeof(c_record_info*), 512))) return *status;
  if (!c_ok(vector_init(status, &p->object_macros, a, sizeof(c_object_macro), 16))) return *status;
  if (!c_ok(vector_init(status, &p->function_macros, a, sizeof(c_function_macro), 8))) return *status;
  hash_map global_index{}, function_index{}, typedef_index{};
  if (!c_ok(hash_map_init(status, &global_index, a, 64))) return *status;
  if (!c_ok(hash_map_init(status, &function_index, a, 64))) return *status;
  if (!c_ok(hash_map_init(status, &typedef_index, a, 16))) return *status;
  p->global_index = &global_index;
  p->function_index = &function_index;
  p->typedef_index = &typedef_index;
  if (!c_ok(c_predefine_c17_macros(status, p))) return *status;
  if (!c_ok(c_apply_command_line_macros(status, p))) return *status;
  string_view text{};
  string_view source_text = source->text;
  if (!c_ok(c_preprocess_c17(status, p, &source_text, &text))) return *status;
  p->text = text;
  p->unit_text = text;
  p->pos = 0;
  p->line = 1;
  if (!c_ok(c_collect_object_macros(status, p))) return *status;
  c_next(p);
  while (!c_tok_is(p, C_TOK_END)) {
    u64 before = p->pos;
    if (!c_ok(c_parse_external(status, p))) return *status;
    if (p->pos == before && !c_tok_is(p, C_TOK_END)) return c_diag(status, p, c_span(p), "C parser made no progress");
  }
  bool has_body = false;
  for (u64 i = 0; i < p->functions.count; ++i)
    if (vector_get<c_function_decl>(&p->functions, i)->has_body) has_body = true;
  if (!has_body && ir_module_function_count(module) == 0 && ir_module_global_count(module) == 0) {
    text_span span{};
    text_span_make(&span, source->id, 0, 0);
    return c_diag(status, p, &span, "native C input contains no function definition");
  }
  return comp_status_ok(status);
}

comp_status c_frontend_build_ir_with_options(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                             ir_module* module, const options* opts) {
  return c_frontend_build_ir_internal(status, source, sink, module, opts);
}

comp_status c_frontend_build_ir(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                ir_module* module) {
  return c_frontend_build_ir_internal(status, source, sink, module, nullptr);
}

}  // namespace korvex
