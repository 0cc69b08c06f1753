// Statements and scopes, switch dispatch, re-parsing of source slices and
// local declarations.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_preprocessor.h"

namespace korvex {

static const char* const c_case_label_not_top = "C case/default label must be at the top level of the switch body";

namespace {

const text_span* c_span(c_parser* p) { return &p->token.span; }

comp_status c_branch_if_open(comp_status* status, c_function_ctx* ctx, ir_basic_block* target, const text_span* span) {
  if (ctx->builder.block && !c_block_terminated(ctx->builder.block))
    return ir_builder_emit_branch(status, &ctx->builder, target, span);
  return comp_status_ok(status);
}

}  // namespace

// ---- slices ------------------------------------------------------------------

u64 c_find_top_level_char(string_view text, char wanted) {
  bool in_str = false, in_chr = false;
  int paren = 0, bracket = 0, brace = 0;
  for (u64 i = 0; i < text.length; ++i) {
    char c = text.data[i];
    if (in_str || in_chr) {
      if (c == '\\') {
        i++;
        continue;
      }
      if (c == '"' && in_str) in_str = false;
      if (c == '\'' && in_chr) in_chr = false;
      continue;
    }
    if (c == '"') {
      in_str = true;
      continue;
    }
    if (c == '\'') {
      in_chr = true;
      continue;
    }
    if (paren == 0 && bracket == 0 && brace == 0 && c == wanted) return i;
    if (c == '(') paren++;
    if (c == '[') bracket++;
    if (c == '{') brace++;
    if (c == ')' && paren > 0) paren--;
    if (c == ']' && bracket > 0) bracket--;
    if (c == '}' && brace > 0) brace--;
  }
  return ~0ull;
}

// The text of a `for` clause, up to `stop` (';' or ')') outside brackets.
// No clause holds a ';' where a ')' is wanted, nor a '{' outside brackets
// other than a compound literal's after its type's ')': the `stop` was left
// out there, and the clause ends there so that it is reported there, not at
// the end of the text. A '{' after a ')' that no `stop` follows is where the
// clause ends, then.
string_view c_slice_until_top(c_parser* p, c_token_kind stop) {
  u64 start = p->token.span.start;
  int paren = 0, bracket = 0, brace = 0;
  c_token_kind previous = C_TOK_END;
  std::optional<c_parser> first_brace;  // at the first '{' after a ')' outside brackets
  for (;;) {
    const bool outside = paren == 0 && bracket == 0 && brace == 0;
    if (outside && c_tok_is(p, stop)) break;
    if (c_tok_is(p, C_TOK_RPAREN) && paren == 0 && stop == C_TOK_RPAREN) break;
    const bool misplaced = c_tok_is(p, C_TOK_END) || (outside && stop == C_TOK_RPAREN && c_tok_is(p, C_TOK_SEMI)) ||
                           (outside && c_tok_is(p, C_TOK_LBRACE) && previous != C_TOK_RPAREN);
    if (misplaced) {
      if (first_brace) *p = *first_brace;
      break;
    }
    if (outside && c_tok_is(p, C_TOK_LBRACE) && !first_brace) first_brace = *p;
    c_token_kind k = p->token.kind;
    if (k == C_TOK_LPAREN) paren++;
    if (k == C_TOK_RPAREN && paren > 0) paren--;
    if (k == C_TOK_LBRACKET) bracket++;
    if (k == C_TOK_RBRACKET && bracket > 0) bracket--;
    if (k == C_TOK_LBRACE) brace++;
    if (k == C_TOK_RBRACE && brace > 0) brace--;
    previous = k;
    c_next(p);
  }
  u64 end = p->token.span.start;
  string_view out{p->text.data + start, end > start ? end - start : 0};
  return out;
}

bool c_has_top_level_token_before(const c_parser* parser, c_token_kind wanted, c_token_kind stop, bool stop_at_comma) {
  if (!parser) return false;
  c_parser copy = *parser;
  int depth[3] = {0, 0, 0};
  for (;;) {
    c_token_kind k = copy.token.kind;
    if (k == C_TOK_END) return false;
    bool top = depth[0] == 0 && depth[1] == 0 && depth[2] == 0;
    if (top) {
      if (k == wanted) return true;
      if (k == stop) return false;
      if (stop_at_comma && k == C_TOK_COMMA) return false;
    }
    int which = -1;
    bool open = false;
    if (k == C_TOK_LPAREN || k == C_TOK_RPAREN) which = 0, open = k == C_TOK_LPAREN;
    if (k == C_TOK_LBRACKET || k == C_TOK_RBRACKET) which = 1, open = k == C_TOK_LBRACKET;
    if (k == C_TOK_LBRACE || k == C_TOK_RBRACE) which = 2, open = k == C_TOK_LBRACE;
    if (which >= 0) {
      if (open) {
        depth[which]++;
      } else if (depth[which] == 0) {
        if (k == stop) return false;
      } else {
        depth[which]--;
      }
    }
    c_next(&copy);
  }
}

void c_parser_make_slice(c_parser* out, const c_parser* p, string_view text) {
  *out = c_parser{};
  out->source = p->source;
  out->diags = p->diags;
  out->module = p->module;
  out->functions = p->functions;
  out->typedefs = p->typedefs;
  out->records = p->records;
  out->object_macros = p->object_macros;
  out->function_macros = p->function_macros;
  out->options = p->options;
  out->string_counter = p->string_counter;
  out->depth = p->depth;
  out->statement_depth = p->statement_depth;
  out->unit_text = p->unit_text;
  out->typedef_after_words = p->typedef_after_words;
  out->line_origins = p->line_origins;
  out->line_origin_count = p->line_origin_count;
  out->sources = p->sources;
  out->include_sites = p->include_sites;
  out->include_site_count = p->include_site_count;
  out->global_index = p->global_index;
  out->function_index = p->function_index;
  out->typedef_index = p->typedef_index;
  out->enum_constants = p->enum_constants;
  out->enum_tags = p->enum_tags;
  out->record_tags = p->record_tags;
  out->function_ctx = p->function_ctx;
  out->unevaluated = p->unevaluated;
  out->pools = p->pools;
  out->open_brace = p->open_brace;
  out->builtins_called = p->builtins_called;
  out->enum_retyped = p->enum_retyped;
  out->text = text;
  out->pos = 0;
  out->line = 0;
  c_next(out);
}

namespace {

// A parser over a slice of the text that stands in for the context's parser
// while it reads; on every way out the context's parser comes back, counts
// the string literals the slice made and keeps the typedef names, tags and
// functions it declared (a switch body's declarations before its first
// label are read in a slice of their own, and are seen after the label).
struct c_slice_reader {
  c_function_ctx* ctx{};
  c_parser* outer{};
  c_parser slice{};
  c_slice_reader(c_function_ctx* c, string_view text) : ctx(c), outer(c->parser) {
    c_parser_make_slice(&slice, outer, text);
    ctx->parser = &slice;
  }
  ~c_slice_reader() {
    ctx->parser = outer;
    outer->string_counter = slice.string_counter;
    outer->typedefs = slice.typedefs;
    outer->records = slice.records;
    outer->functions = slice.functions;
  }
  c_slice_reader(const c_slice_reader&) = delete;
  c_slice_reader& operator=(const c_slice_reader&) = delete;
};

}  // namespace

comp_status c_parse_expression_text(comp_status* status, c_function_ctx* ctx, string_view text,
                                    const text_span* span, c_value* out) {
  c_slice_reader reader(ctx, text);
  KX_TRY(c_parse_expression(status, ctx, &reader.slice, out));
  if (!c_tok_is(&reader.slice, C_TOK_END)) return c_diag(status, reader.outer, span, "trailing tokens in C expression");
  return comp_status_ok(status);
}

comp_status c_parse_expression_list_text(comp_status* status, c_function_ctx* ctx, string_view text,
                                         const text_span* span, c_value* out) {
  c_value last{};
  u64 pos = 0;
  while (pos <= text.length) {
    string_view rest{text.data + pos, text.length - pos};
    u64 comma = c_find_top_level_char(rest, ',');
    u64 len = comma == ~0ull ? rest.length : comma;
    string_view raw{rest.data, len};
    string_view piece{};
    c_trim_sv(&piece, &raw);
    if (piece.length) KX_TRY(c_parse_expression_text(status, ctx, piece, span, &last));
    if (piece.length && (!out || comma != ~0ull)) KX_TRY(c_discard_value(status, ctx, &last, span));
    if (comma == ~0ull) break;
    pos += comma + 1;
  }
  if (out) *out = last;
  return comp_status_ok(status);
}

comp_status c_parse_switch_segment_text(comp_status* status, c_function_ctx* ctx, string_view text,
                                        bool cut_at_label) {
  c_slice_reader reader(ctx, text);
  reader.slice.cut_at_case_label = cut_at_label ? 1 : 0;
  while (!c_tok_is(&reader.slice, C_TOK_END)) KX_TRY(c_parse_statement(status, ctx, &reader.slice));
  return comp_status_ok(status);
}

// ---- goto and variable-length arrays --------------------------------------------

static const char* const c_goto_into_vla = "C goto into the scope of a variable-length array is not supported";

static u64 c_vla_top_serial(const c_function_ctx* ctx) {
  u64 n = ctx->vla_cleanups.count;
  return n ? vector_get<c_vla_cleanup>(&ctx->vla_cleanups, n - 1)->serial : 0;
}

// Whether every variable-length array live at a label (`depth` of them,
// the newest with `serial`) is also live in `live`: the arrays form a
// stack, so the newest one deciding is enough.
static bool c_vla_scope_contains(const vector* live, u64 depth, u64 serial) {
  if (depth == 0) return true;
  return depth <= live->count && vector_get<c_vla_cleanup>(live, depth - 1)->serial == serial;
}

// Releases, newest first, the arrays of `live` above `depth`.
static comp_status c_emit_vla_release(comp_status* status, c_function_ctx* ctx, const vector* live, u64 depth,
                                      const text_span* span) {
  for (u64 i = live->count; i > depth; --i) {
    const c_vla_cleanup* rec = vector_get<c_vla_cleanup>(live, i - 1);
    KX_TRY(ir_builder_emit_stack_free(status, &ctx->builder, &rec->size, span));
  }
  return comp_status_ok(status);
}

// A goto releases the arrays of the scopes it leaves and jumps. A jump into
// the scope of an array that is not live at the goto is refused. For a
// label not placed yet the release goes into a block of its own, filled in
// when the label is placed.
static comp_status c_emit_goto(comp_status* status, c_function_ctx* ctx, c_parser* p, u64 label_index,
                               const text_span* span) {
  c_label_entry* label = vector_get<c_label_entry>(&ctx->labels, label_index);
  if (label->defined) {
    if (!c_vla_scope_contains(&ctx->vla_cleanups, label->vla_depth, label->vla_serial))
      return c_diag(status, p, span, c_goto_into_vla);
    KX_TRY(c_emit_vla_release(status, ctx, &ctx->vla_cleanups, label->vla_depth, span));
    return ir_builder_emit_branch(status, &ctx->builder, label->block, span);
  }
  c_pending_goto pending{};
  pending.label = label_index;
  pending.span = *span;
  KX_TRY(vector_init(status, &pending.live, p->module->arena, sizeof(c_vla_cleanup), ctx->vla_cleanups.count + 1));
  for (u64 i = 0; i < ctx->vla_cleanups.count; ++i)
    KX_TRY(vector_push(status, &pending.live, vector_get<c_vla_cleanup>(&ctx->vla_cleanups, i)));
  ir_basic_block* target = label->block;
  if (ctx->vla_cleanups.count) {
    pending.block = c_new_block(ctx, "c_goto");
    if (!pending.block) return comp_status_fail(status, STATUS_NO_MEMORY, "C goto block");
    target = pending.block;
  }
  pending.next = label->pending;
  KX_TRY(vector_push(status, &ctx->pending_gotos, &pending));
  vector_get<c_label_entry>(&ctx->labels, label_index)->pending = ctx->pending_gotos.count;
  return ir_builder_emit_branch(status, &ctx->builder, target, span);
}

// The label of `label_index` has just been placed: the earlier gotos to it
// are checked and their release blocks completed.
static comp_status c_resolve_pending_gotos(comp_status* status, c_function_ctx* ctx, c_parser* p, u64 label_index) {
  const c_label_entry label = *vector_get<c_label_entry>(&ctx->labels, label_index);
  ir_basic_block* current = ctx->builder.block;
  for (u64 i = label.pending; i != 0;) {
    c_pending_goto* g = vector_get<c_pending_goto>(&ctx->pending_gotos, i - 1);
    i = g->next;
    if (!c_vla_scope_contains(&g->live, label.vla_depth, label.vla_serial))
      return c_diag(status, p, &g->span, c_goto_into_vla);
    if (!g->block) continue;
    ir_builder_set_block(&ctx->builder, g->block);
    KX_TRY(c_emit_vla_release(status, ctx, &g->live, label.vla_depth, &g->span));
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, label.block, &g->span));
  }
  ir_builder_set_block(&ctx->builder, current);
  return comp_status_ok(status);
}

// ---- lifetimes of block-scope objects ---------------------------------------------

// An object declared in a block inside the body gets lifetime markers:
// lifetime.start where it is declared and at every label in its scope (a
// jump may enter the scope there, past the declaration), lifetime.end
// wherever its block is left by '}', break or continue. A goto leaves the
// objects alive: that only keeps their space longer. The body's own objects
// live as long as the call and get none.
static comp_status c_begin_lifetime(comp_status* status, c_function_ctx* ctx, u64 var_index, const text_span* span) {
  c_var* var = vector_get<c_var>(&ctx->vars, var_index);
  // An object aligned beyond the frame's 16 bytes has an address computed
  // from its slot, not the slot itself: it keeps its space.
  if (ctx->scope_depth <= 1 || !var->has_storage || var->is_global || var->is_vla ||
      var->address.kind != IR_VALUE_TEMP || !c_entry_alloca_is_slot(c_type_align(&var->type)))
    return comp_status_ok(status);
  var->marks_lifetime = 1;
  return ir_builder_emit_lifetime(status, &ctx->builder, IR_OP_LIFETIME_START, &var->address, span);
}

// lifetime.start of every marked object in scope: at a label.
static comp_status c_restart_lifetimes(comp_status* status, c_function_ctx* ctx, const text_span* span) {
  if (ctx->scope_depth <= 1) return comp_status_ok(status);
  for (u64 i = ctx->inner_scope_start; i < ctx->vars.count; ++i) {
    const c_var* var = vector_get<c_var>(&ctx->vars, i);
    if (var->marks_lifetime)
      KX_TRY(ir_builder_emit_lifetime(status, &ctx->builder, IR_OP_LIFETIME_START, &var->address, span));
  }
  return comp_status_ok(status);
}

// lifetime.end of the marked objects from vars[from] on, newest first: the
// scopes being left.
static comp_status c_end_lifetimes(comp_status* status, c_function_ctx* ctx, u64 from, const text_span* span) {
  for (u64 i = ctx->vars.count; i-- > from;) {
    const c_var* var = vector_get<c_var>(&ctx->vars, i);
    if (var->marks_lifetime)
      KX_TRY(ir_builder_emit_lifetime(status, &ctx->builder, IR_OP_LIFETIME_END, &var->address, span));
  }
  return comp_status_ok(status);
}

// ---- statements ----------------------------------------------------------------

static comp_status c_parse_for_statement(comp_status* status, c_function_ctx* ctx, c_parser* p);

comp_status c_parse_static_assert(comp_status* status, c_parser* p) {
  c_next(p);
  KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after _Static_assert"));
  // The condition runs to the first ',' outside brackets; a ')' that closes
  // the assertion first means the message is missing.
  const text_span condition_span = p->token.span;
  const u64 start = condition_span.start;
  for (int depth = 0; !c_tok_is(p, C_TOK_END); c_next(p)) {
    c_token_kind k = p->token.kind;
    if (depth == 0 && (k == C_TOK_COMMA || k == C_TOK_RPAREN)) break;
    if (k == C_TOK_LPAREN || k == C_TOK_LBRACKET || k == C_TOK_LBRACE) depth++;
    if ((k == C_TOK_RPAREN || k == C_TOK_RBRACKET || k == C_TOK_RBRACE) && depth > 0) depth--;
  }
  string_view cond{p->text.data + start, p->token.span.start > start ? p->token.span.start - start : 0};
  if (!c_tok_is(p, C_TOK_COMMA)) return c_diag_expected(status, p, C_TOK_COMMA, "expected ',' in _Static_assert");
  if (cond.length == 0) return c_diag_expected(status, p, C_TOK_END, "expected expression in _Static_assert");
  // The condition is the integer constant expression an array bound is; one
  // that cannot be read is not a false one.
  i64 value = 0;
  if (!c_eval_constant_expression(p, cond, &value))
    return c_diag(status, p, &condition_span, "C _Static_assert condition is not a constant expression");
  if (c_tok_is(p, C_TOK_COMMA)) {
    c_next(p);
    int depth = 0;
    while (!c_tok_is(p, C_TOK_END) && !(depth == 0 && c_tok_is(p, C_TOK_RPAREN))) {
      if (c_tok_is(p, C_TOK_LPAREN)) depth++;
      if (c_tok_is(p, C_TOK_RPAREN)) depth--;
      c_next(p);
    }
  }
  if (!c_tok_is(p, C_TOK_RPAREN)) return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after _Static_assert");
  if (value == 0) return c_diag(status, p, c_span(p), "C static assertion failed");
  c_next(p);
  if (c_tok_is(p, C_TOK_SEMI)) c_next(p);
  return comp_status_ok(status);
}

namespace {

// The end of a block scope on every way out of it: its names go, and so do
// its variable-length arrays, whose release was emitted where the block
// ends.
struct c_scope_end {
  c_function_ctx* ctx{};
  u64 vars, vlas{};
  ~c_scope_end() {
    if (!ctx) return;
    c_truncate_vars(ctx, vars);
    if (ctx->vla_cleanups.count > vlas) ctx->vla_cleanups.count = vlas;
  }
};

}  // namespace

comp_status c_parse_compound(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  u64 vars = ctx ? ctx->vars.count : 0;
  u64 vlas = ctx ? ctx->vla_cleanups.count : 0;
  // A function's body is the scope of its parameters too.
  const bool body = ctx && ctx->body_shares_parameter_scope;
  if (body) ctx->body_shares_parameter_scope = 0;
  c_block_scope scope(ctx, body ? ctx->scope_start : vars);
  // The block's '{' is the innermost open one until its '}'.
  struct open_brace_scope {
    c_parser* parser{};
    u64 saved{};
    ~open_brace_scope() { parser->open_brace = saved; }
  } brace{p, p->open_brace};
  if (p->unit_text.data && p->text.data >= p->unit_text.data)
    p->open_brace = static_cast<u64>(p->text.data - p->unit_text.data) + p->token.span.start + 1;
  KX_TRY(c_expect(status, p, C_TOK_LBRACE, "expected '{'"));
  c_scope_end end{ctx, vars, vlas};
  while (!c_tok_is(p, C_TOK_RBRACE) && !c_tok_is(p, C_TOK_END)) KX_TRY(c_parse_statement(status, ctx, p));
  if (!c_tok_is(p, C_TOK_RBRACE)) {
    const u32 line = c_open_brace_line(p);
    if (line == 0) return c_diag_expected(status, p, C_TOK_RBRACE, "expected '}'");
    // The diagnostic keeps the message: it is copied into the arena.
    const std::string text = "expected '}' to close the '{' of line " + std::to_string(line);
    string_view view{text.data(), text.size()};
    string_view kept = c_arena_sv(p->module->arena, &view);
    if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C open brace");
    return c_diag(status, p, c_span(p), kept.data);
  }
  c_next(p);
  if (ctx && ctx->builder.block && !c_block_terminated(ctx->builder.block)) {
    KX_TRY(c_emit_vla_cleanup_to(status, ctx, vlas, c_span(p)));
    KX_TRY(c_end_lifetimes(status, ctx, vars, c_span(p)));
  }
  return comp_status_ok(status);
}

// The statement an if, else, while, do or for governs: a statement, never
// a declaration (C11 6.8.4, 6.8.5), which is refused at its first word as
// gcc refuses it.
static comp_status c_parse_governed_statement(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  const c_keyword w = p->token.keyword;
  const bool declaration =
      c_is_builtin_type_keyword_token(&p->token) || w == C_KW_TYPEDEF || w == C_KW_REGISTER || w == C_KW_AUTO ||
      w == C_KW_STATIC_ASSERT || w == C_KW_STATIC_ASSERT_NAME ||
      (c_tok_is(p, C_TOK_IDENT) && w == C_KW_NONE && c_peek_byte(p) != ':' && c_visible_typedef(p, &p->token.text));
  if (declaration) return c_diag_expected(status, p, C_TOK_IDENT, "expected expression");
  return c_parse_statement(status, ctx, p);
}

comp_status c_parse_if(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  c_next(p);
  KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after if"));
  c_value cond{};
  const text_span cond_span = p->token.span;
  KX_TRY(c_parse_expression(status, ctx, p, &cond));
  KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after if condition"));
  ir_value truth{};
  KX_TRY(c_truthy_ir(status, ctx, &cond, &cond_span, &truth));
  // The false edge goes to a block that is the else part when there is one
  // and the join after the if otherwise, so an if without else makes no
  // empty block.
  ir_basic_block* then_b = c_new_block(ctx, "c_if_then");
  ir_basic_block* else_b = c_new_block(ctx, "c_if_else");
  if (!then_b || !else_b) return comp_status_fail(status, STATUS_NO_MEMORY, "C if blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &truth, then_b, else_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, then_b);
  KX_TRY(c_parse_governed_statement(status, ctx, p));
  if (!c_tok_kw(p, C_KW_ELSE)) {
    KX_TRY(c_branch_if_open(status, ctx, else_b, c_span(p)));
    ir_builder_set_block(&ctx->builder, else_b);
    return comp_status_ok(status);
  }
  ir_basic_block* end_b = c_new_block(ctx, "c_if_end");
  if (!end_b) return comp_status_fail(status, STATUS_NO_MEMORY, "C if blocks");
  KX_TRY(c_branch_if_open(status, ctx, end_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, else_b);
  c_next(p);
  KX_TRY(c_parse_governed_statement(status, ctx, p));
  KX_TRY(c_branch_if_open(status, ctx, end_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, end_b);
  return comp_status_ok(status);
}

static comp_status c_parse_loop_body(comp_status* status, c_function_ctx* ctx, c_parser* p, ir_basic_block* brk,
                                     ir_basic_block* cont) {
  c_loop_target target{brk, cont, ctx->vla_cleanups.count, ctx->vars.count};
  KX_TRY(vector_push(status, &ctx->loops, &target));
  comp_status s = c_parse_governed_statement(status, ctx, p);
  ctx->loops.count--;
  return s;
}

comp_status c_parse_while(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  c_next(p);
  ir_basic_block* cond_b = c_new_block(ctx, "c_while_cond");
  ir_basic_block* body_b = c_new_block(ctx, "c_while_body");
  ir_basic_block* end_b = c_new_block(ctx, "c_while_end");
  if (!cond_b || !body_b || !end_b) return comp_status_fail(status, STATUS_NO_MEMORY, "C while blocks");
  KX_TRY(c_branch_if_open(status, ctx, cond_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, cond_b);
  KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after while"));
  c_value cond{};
  const text_span cond_span = p->token.span;
  KX_TRY(c_parse_expression(status, ctx, p, &cond));
  KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after while condition"));
  ir_value truth{};
  KX_TRY(c_truthy_ir(status, ctx, &cond, &cond_span, &truth));
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &truth, body_b, end_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, body_b);
  KX_TRY(c_parse_loop_body(status, ctx, p, end_b, cond_b));
  KX_TRY(c_branch_if_open(status, ctx, cond_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, end_b);
  return comp_status_ok(status);
}

comp_status c_parse_do(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  c_next(p);
  ir_basic_block* body_b = c_new_block(ctx, "c_do_body");
  ir_basic_block* cond_b = c_new_block(ctx, "c_do_cond");
  ir_basic_block* end_b = c_new_block(ctx, "c_do_end");
  if (!cond_b || !body_b || !end_b) return comp_status_fail(status, STATUS_NO_MEMORY, "C do blocks");
  KX_TRY(c_branch_if_open(status, ctx, body_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, body_b);
  KX_TRY(c_parse_loop_body(status, ctx, p, end_b, cond_b));
  KX_TRY(c_branch_if_open(status, ctx, cond_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, cond_b);
  if (!c_tok_kw(p, C_KW_WHILE)) return c_diag_expected(status, p, C_TOK_END, "expected while after do body");
  c_next(p);
  KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after do while"));
  c_value cond{};
  const text_span cond_span = p->token.span;
  KX_TRY(c_parse_expression(status, ctx, p, &cond));
  KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after do while condition"));
  KX_TRY(c_expect(status, p, C_TOK_SEMI, "expected ';' after do while"));
  ir_value truth{};
  KX_TRY(c_truthy_ir(status, ctx, &cond, &cond_span, &truth));
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &truth, body_b, end_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, end_b);
  return comp_status_ok(status);
}

comp_status c_parse_for(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  // A declaration in the first clause is in scope until the statement ends.
  const u64 vars = ctx->vars.count, vlas = ctx->vla_cleanups.count;
  c_block_scope scope(ctx, vars);
  c_scope_end end{ctx, vars, vlas};
  KX_TRY(c_parse_for_statement(status, ctx, p));
  if (ctx->builder.block && !c_block_terminated(ctx->builder.block)) {
    KX_TRY(c_emit_vla_cleanup_to(status, ctx, vlas, c_span(p)));
    KX_TRY(c_end_lifetimes(status, ctx, vars, c_span(p)));
  }
  return comp_status_ok(status);
}

static comp_status c_parse_for_statement(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  c_next(p);
  KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after for"));
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
  } else if (c_is_type_token(p, &p->token)) {
    KX_TRY(c_parse_local_decl(status, ctx, p));
  } else {
    const text_span span = p->token.span;
    string_view init = c_slice_until_top(p, C_TOK_SEMI);
    KX_TRY(c_parse_expression_list_text(status, ctx, init, &span, nullptr));
    KX_TRY(c_expect(status, p, C_TOK_SEMI, "expected ';' after for initializer"));
  }
  ir_basic_block* cond_b = c_new_block(ctx, "c_for_cond");
  ir_basic_block* body_b = c_new_block(ctx, "c_for_body");
  ir_basic_block* inc_b = c_new_block(ctx, "c_for_inc");
  ir_basic_block* end_b = c_new_block(ctx, "c_for_end");
  if (!cond_b || !body_b || !inc_b || !end_b) return comp_status_fail(status, STATUS_NO_MEMORY, "C for blocks");
  KX_TRY(c_branch_if_open(status, ctx, cond_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, cond_b);
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, body_b, c_span(p)));
  } else {
    c_value cond{};
    const text_span cond_span = p->token.span;
    KX_TRY(c_parse_expression(status, ctx, p, &cond));
    ir_value truth{};
    KX_TRY(c_truthy_ir(status, ctx, &cond, &cond_span, &truth));
    KX_TRY(c_expect(status, p, C_TOK_SEMI, "expected ';' after for condition"));
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &truth, body_b, end_b, c_span(p)));
  }
  string_view inc{nullptr, 0};
  const text_span inc_span = p->token.span;
  if (!c_tok_is(p, C_TOK_RPAREN)) inc = c_slice_until_top(p, C_TOK_RPAREN);
  KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after for clause"));
  ir_builder_set_block(&ctx->builder, body_b);
  KX_TRY(c_parse_loop_body(status, ctx, p, end_b, inc_b));
  KX_TRY(c_branch_if_open(status, ctx, inc_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, inc_b);
  if (inc.length) KX_TRY(c_parse_expression_list_text(status, ctx, inc, &inc_span, nullptr));
  KX_TRY(c_branch_if_open(status, ctx, cond_b, c_span(p)));
  ir_builder_set_block(&ctx->builder, end_b);
  return comp_status_ok(status);
}

// Whether a switch statement encloses the statement being read: the
// targets of break and continue hold it as the one that continue passes by.
static bool c_inside_switch(const c_function_ctx* ctx) {
  for (u64 i = 0; i < ctx->loops.count; ++i)
    if (!vector_get<c_loop_target>(&ctx->loops, i)->continue_block) return true;
  return false;
}

// One statement; inlined into its one caller below, which every statement
// passes through.
[[gnu::always_inline]] static inline comp_status c_parse_statement_in(comp_status* status, c_function_ctx* ctx,
                                                                     c_parser* p) {
  c_nesting_guard guard(p, C_NEST_STATEMENT);
  if (guard.too_deep()) return c_diag(status, p, c_span(p), "C statement nesting too deep");
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  // A switch item's text ends at the next label: a statement still wanted
  // there is one the label stands in (case 1: under an if without braces).
  if (c_tok_is(p, C_TOK_END) && p->cut_at_case_label) return c_diag(status, p, c_span(p), c_case_label_not_top);
  const c_keyword keyword = p->token.keyword;
  if (keyword == C_KW_STATIC_ASSERT || keyword == C_KW_STATIC_ASSERT_NAME) return c_parse_static_assert(status, p);
  if (keyword == C_KW_TYPEDEF || (keyword != C_KW_NONE && c_typedef_among_specifiers(p)))
    return c_parse_typedef(status, p);
  // A name followed by ':' is a label; ':' begins no longer token.
  if (c_tok_is(p, C_TOK_IDENT) && c_peek_byte(p) == ':') {
    if (keyword != C_KW_DEFAULT) {
      c_label_entry* label = c_get_label(ctx, &p->token.text);
      if (!label) return comp_status_fail(status, STATUS_NO_MEMORY, "C label");
      if (label->defined) return c_diag_named(status, p, c_span(p), "C label defined twice", label->name);
      label->defined = 1;
      label->placed_at = ctx->function->blocks.count;
      label->vla_depth = ctx->vla_cleanups.count;
      label->vla_serial = c_vla_top_serial(ctx);
      ir_basic_block* block = label->block;
      KX_TRY(c_branch_if_open(status, ctx, block, c_span(p)));
      const u64 index = static_cast<u64>(label - vector_get<c_label_entry>(&ctx->labels, 0));
      KX_TRY(c_resolve_pending_gotos(status, ctx, p, index));
      c_next(p);
      c_next(p);
      ir_builder_set_block(&ctx->builder, block);
      KX_TRY(c_restart_lifetimes(status, ctx, c_span(p)));
      if (c_tok_is(p, C_TOK_RBRACE) || c_tok_is(p, C_TOK_END)) return comp_status_ok(status);
      return c_parse_statement(status, ctx, p);
    }
  }
  KX_TRY(c_ensure_open_block(status, ctx, c_span(p)));
  if (c_tok_is(p, C_TOK_LBRACE)) return c_parse_compound(status, ctx, p);
  switch (keyword) {
    case C_KW_GOTO: {
      c_next(p);
      if (!c_tok_is(p, C_TOK_IDENT)) return c_diag_expected(status, p, C_TOK_END, "expected label name after goto");
      c_label_entry* label = c_get_label(ctx, &p->token.text);
      if (!label) return comp_status_fail(status, STATUS_NO_MEMORY, "C goto label");
      if (!label->defined && label->first_use.end == 0) label->first_use = p->token.span;
      const text_span goto_span = p->token.span;
      c_next(p);
      const u64 index = static_cast<u64>(label - vector_get<c_label_entry>(&ctx->labels, 0));
      KX_TRY(c_emit_goto(status, ctx, p, index, &goto_span));
      return c_expect(status, p, C_TOK_SEMI, "expected ';' after goto");
    }
    case C_KW_RETURN: return c_parse_return(status, ctx, p);
    case C_KW_IF: return c_parse_if(status, ctx, p);
    case C_KW_WHILE: return c_parse_while(status, ctx, p);
    case C_KW_DO: return c_parse_do(status, ctx, p);
    case C_KW_FOR: return c_parse_for(status, ctx, p);
    case C_KW_SWITCH: return c_parse_switch(status, ctx, p);
    case C_KW_BREAK: {
      c_next(p);
      if (ctx->loops.count == 0) return c_diag(status, p, c_span(p), "break outside loop");
      c_loop_target* t = vector_get<c_loop_target>(&ctx->loops, ctx->loops.count - 1);
      ir_basic_block* target = t->break_block;
      KX_TRY(c_emit_vla_cleanup_to(status, ctx, t->vla_depth, c_span(p)));
      KX_TRY(c_end_lifetimes(status, ctx, t->var_depth, c_span(p)));
      KX_TRY(ir_builder_emit_branch(status, &ctx->builder, target, c_span(p)));
      return c_expect(status, p, C_TOK_SEMI, "expected ';' after break");
    }
    case C_KW_CONTINUE: {
      c_next(p);
      c_loop_target* t = nullptr;
      for (u64 i = ctx->loops.count; i-- > 0;) {
        c_loop_target* cand = vector_get<c_loop_target>(&ctx->loops, i);
        if (cand->continue_block) {
          t = cand;
          break;
        }
      }
      if (!t) return c_diag(status, p, c_span(p), "continue outside loop");
      ir_basic_block* target = t->continue_block;
      KX_TRY(c_emit_vla_cleanup_to(status, ctx, t->vla_depth, c_span(p)));
      KX_TRY(c_end_lifetimes(status, ctx, t->var_depth, c_span(p)));
      KX_TRY(ir_builder_emit_branch(status, &ctx->builder, target, c_span(p)));
      return c_expect(status, p, C_TOK_SEMI, "expected ';' after continue");
    }
    case C_KW_CASE:
    case C_KW_DEFAULT:
      if (!c_inside_switch(ctx))
        return c_diag(status, p, c_span(p),
                      keyword == C_KW_CASE ? "case label not within a switch statement"
                                           : "'default' label not within a switch statement");
      return c_diag(status, p, c_span(p), c_case_label_not_top);
    case C_KW_ELSE:
      // An else that no if takes: its if ended, or there is none.
      return c_diag(status, p, c_span(p), "'else' without a previous 'if'");
    default:
      break;
  }
  // A block-level declaration may also begin with register or auto.
  if (c_is_type_token(p, &p->token) || c_tok_kw(p, C_KW_REGISTER) || c_tok_kw(p, C_KW_AUTO))
    return c_parse_local_decl(status, ctx, p);
  c_value v{};
  KX_TRY(c_parse_expression(status, ctx, p, &v));
  KX_TRY(c_discard_value(status, ctx, &v, c_span(p)));
  return c_expect(status, p, C_TOK_SEMI, "expected ';' after C expression statement");
}

// A statement, after which the results of the calls it made are gone.
comp_status c_parse_statement(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  const u64 results = ctx->call_results.size();
  KX_TRY(c_parse_statement_in(status, ctx, p));
  if (ctx->call_results.size() == results) return comp_status_ok(status);
  const std::vector<ir_value> ended(ctx->call_results.begin() + static_cast<std::ptrdiff_t>(results),
                                    ctx->call_results.end());
  ctx->call_results.resize(results);
  return c_end_call_temporaries(status, ctx, ended, c_span(p));
}

// ---- switch ------------------------------------------------------------------

constexpr const char* kCaseLabelConstant = "case label must be an integer constant expression";

comp_status c_parse_int_constant_expression(comp_status* status, c_parser* p, i64* value, c_type* type,
                                            const char* refusal, string_view name) {
  if (c_read_constant_expression(p, value, type)) return comp_status_ok(status);
  // Not one: the single constant's reading says where it stops being one.
  KX_TRY(c_parse_simple_int_constant(status, p, value, type, refusal, name));
  if (c_tok_is(p, C_TOK_COMMA) || c_tok_is(p, C_TOK_SEMI) || c_tok_is(p, C_TOK_RBRACE) ||
      c_tok_is(p, C_TOK_RBRACKET) || c_tok_is(p, C_TOK_RPAREN) || c_tok_is(p, C_TOK_COLON))
    return comp_status_ok(status);
  return c_diag_named(status, p, c_span(p), refusal ? refusal : kCaseLabelConstant, name);
}

comp_status c_parse_simple_int_constant(comp_status* status, c_parser* p, i64* value, c_type* type,
                                        const char* refusal, string_view name) {
  if (!p || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_simple_int_constant");
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, c_span(p), "C expression nesting too deep");
  const char* bad = refusal ? refusal : kCaseLabelConstant;
  c_type t = c_type_int(0);
  bool negative = false;
  if (c_tok_is(p, C_TOK_PLUS)) {
    c_next(p);
  } else if (c_tok_is(p, C_TOK_MINUS)) {
    negative = true;
    c_next(p);
  }
  // The value is kept in its C type (a constant's own type, the promoted
  // type after a sign, a cast's type), cut to that type's width.
  if (c_tok_is(p, C_TOK_NUMBER) || c_tok_is(p, C_TOK_CHAR)) {
    if (c_tok_is(p, C_TOK_NUMBER) && p->token.number_is_float) return c_diag_named(status, p, c_span(p), bad, name);
    t = c_integer_constant_type(&p->token);
    i64 v = p->token.int_value;
    if (negative) {
      t = c_integer_promote(&t);
      v = static_cast<i64>(0ull - static_cast<u64>(v));
    }
    *value = c_wrap_to(c_type_ir_value(&t), v);
    if (type) *type = t;
    c_next(p);
    return comp_status_ok(status);
  }
  if (negative) return c_diag_named(status, p, c_span(p), bad, name);
  if (c_tok_is(p, C_TOK_IDENT)) {
    if (c_enum_constant* e = c_find_enum_constant(p, &p->token.text)) {
      *value = e->value;
      if (type) *type = e->type;
      c_next(p);
      return comp_status_ok(status);
    }
    if (c_tok_kw(p, C_KW_BUILTIN_OFFSETOF)) {
      c_next(p);
      KX_TRY(c_parse_offsetof(status, p, value));
      if (type) *type = c_type_int_sized(1, 8);
      return comp_status_ok(status);
    }
    // A name declared nowhere is the fault, not the form (a function
    // whose header is not included, a misspelt constant).
    const c_name_ref ref = c_lookup_name(p->function_ctx, p, &p->token.text);
    if (p->token.keyword == C_KW_NONE && ref.kind == C_NAME_NONE && !ref.builtin)
      return c_refuse_unknown_name(status, p, c_span(p), p->token.text);
    return c_diag_named(status, p, c_span(p), bad, name);
  }
  if (c_tok_is(p, C_TOK_LPAREN)) {
    c_parser look = *p;
    c_next(&look);
    if (c_is_type_token(&look, &look.token)) {
      comp_status s{};
      c_type cast{};
      if (comp_status_is_ok(c_parse_type(&s, &look, &cast)) && c_tok_is(&look, C_TOK_RPAREN)) {
        *p = look;
        c_next(p);
        KX_TRY(c_parse_simple_int_constant(status, p, value, nullptr, refusal, name));
        cast.is_static = cast.is_extern = 0;
        cast.qualifiers = 0;
        if (cast.kind == C_TYPE_INTEGER) *value = cast.is_bool ? *value != 0 : c_wrap_to(c_type_ir_value(&cast), *value);
        if (type) *type = cast.kind == C_TYPE_INTEGER ? cast : c_type_int_sized(0, 8);
        return comp_status_ok(status);
      }
    }
    c_next(p);
    KX_TRY(c_parse_simple_int_constant(status, p, value, type, refusal, name));
    if (refusal && !c_tok_is(p, C_TOK_RPAREN)) return c_diag_named(status, p, c_span(p), refusal, name);
    return c_expect(status, p, C_TOK_RPAREN, "expected ')' after parenthesized case constant");
  }
  return c_diag_named(status, p, c_span(p), bad, name);
}

comp_status c_skip_inactive_switch_item(comp_status* status, c_parser* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_skip_inactive_switch_item");
  int depth = 0;
  for (;;) {
    if (c_tok_is(p, C_TOK_END)) break;
    if (depth == 0 && (c_tok_kw(p, C_KW_CASE) || c_tok_kw(p, C_KW_DEFAULT) || c_tok_is(p, C_TOK_RBRACE))) break;
    c_token_kind k = p->token.kind;
    if (k == C_TOK_LPAREN || k == C_TOK_LBRACKET || k == C_TOK_LBRACE) depth++;
    if ((k == C_TOK_RPAREN || k == C_TOK_RBRACKET || k == C_TOK_RBRACE) && depth > 0) depth--;
    c_next(p);
    if (depth == 0 && k == C_TOK_SEMI) break;
  }
  return comp_status_ok(status);
}

comp_status c_parse_switch(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  c_next(p);
  KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after switch"));
  c_value sel{};
  KX_TRY(c_parse_expression(status, ctx, p, &sel));
  KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after switch selector"));
  // The selector is integer-promoted; every case constant is converted to
  // that type and compared at its width (case -1 matches 0xFFFFFFFFu).
  if (sel.type.kind != C_TYPE_INTEGER) return c_diag(status, p, c_span(p), "C switch selector must have integer type");
  c_type promoted = c_integer_promote(&sel.type);
  const ir_type selector_type = c_type_ir_value(&promoted);
  ir_value selector{};
  KX_TRY(c_value_to_converted_ir(status, ctx, &sel, &promoted, c_span(p), &selector));
  KX_TRY(c_expect(status, p, C_TOK_LBRACE, "expected '{' after switch selector"));
  // The body is a block scope: its names end with the statement.
  struct body_names {
    c_function_ctx* ctx{};
    u64 vars, vlas{};
    ~body_names() {
      if (ctx->vla_cleanups.count == vlas) c_truncate_vars(ctx, vars);
    }
  } names{ctx, ctx->vars.count, ctx->vla_cleanups.count};
  c_block_scope scope(ctx, ctx->vars.count);
  // The items go with the statement; the heap takes their room back.
  struct switch_items {
    vector list{};
    ~switch_items() { vector_dispose(&list); }
  } owned;
  vector& items = owned.list;
  KX_TRY(vector_init(status, &items, nullptr, sizeof(c_switch_item), 8));
  int depth = 0;
  bool open = false;
  c_switch_item cur{};
  std::unordered_set<i64> case_values;
  bool has_default = false;
  // What stands before the first label (declarations, as a rule) is in the
  // body's scope, and no jump of the switch reaches it.
  u64 prelude_start = 0, prelude_end = 0;
  bool in_prelude = false;
  // Every '{' of the body opens a statement one deeper than the one around
  // it, or an initializer or a record body, which nest as expressions do:
  // braces deeper than both limits leave can never be read, and the look
  // for the labels stops there instead of reading on through a nest of
  // switches each of which would read its own body again.
  const u32 statements_left = p->statement_depth < c_max_statement_depth ? c_max_statement_depth - p->statement_depth : 0;
  const int deepest_brace = static_cast<int>(statements_left + c_max_nesting_depth);
  // A block of the body holds no label of this switch: a pair of braces an
  // enclosing switch's look has passed is stepped over whole, so that each
  // brace of a nest of switches is read by one look only.
  std::vector<const char*> open_braces;
  for (;;) {
    if (c_tok_is(p, C_TOK_END) || (depth == 0 && c_tok_is(p, C_TOK_RBRACE))) break;
    if (depth == 0 && (c_tok_kw(p, C_KW_CASE) || c_tok_kw(p, C_KW_DEFAULT))) {
      if (open) {
        cur.text_end = p->token.span.start;
        KX_TRY(vector_push(status, &items, &cur));
      } else if (in_prelude) {
        prelude_end = p->token.span.start;
        in_prelude = false;
      }
      cur = c_switch_item{};
      const text_span label_span = p->token.span;
      if (c_tok_kw(p, C_KW_CASE)) {
        c_next(p);
        KX_TRY(c_parse_int_constant_expression(status, p, &cur.value, nullptr, kCaseLabelConstant));
        cur.value = c_wrap_to(selector_type, cur.value);
        KX_TRY(c_expect(status, p, C_TOK_COLON, "expected ':' after case label"));
      } else {
        c_next(p);
        cur.is_default = 1;
        KX_TRY(c_expect(status, p, C_TOK_COLON, "expected ':' after default label"));
      }
      if (cur.is_default ? has_default : !case_values.insert(cur.value).second)
        return c_diag(status, p, &label_span, cur.is_default ? "duplicate C default label" : "duplicate C case value");
      if (cur.is_default) has_default = true;
      cur.label = label_span;
      cur.text_start = p->token.span.start;
      cur.text_end = cur.text_start;
      open = true;
      continue;
    }
    if (!open && !in_prelude) {
      prelude_start = p->token.span.start;
      in_prelude = true;
    }
    if (c_tok_is(p, C_TOK_LBRACE)) {
      if (++depth > deepest_brace) return c_diag(status, p, c_span(p), "C statement nesting too deep");
      const char* open_at = p->text.data + p->token.span.start;
      open_braces.push_back(open_at);
      const char* close_at = c_known_brace_end(p, open_at);
      if (close_at && close_at > open_at && close_at < p->text.data + p->text.length) {
        p->pos = static_cast<u64>(close_at - p->text.data);
        c_next(p);
        continue;
      }
    }
    if (c_tok_is(p, C_TOK_RBRACE) && depth >= 1) {
      depth--;
      c_note_brace_end(p, open_braces.back(), p->text.data + p->token.span.start);
      open_braces.pop_back();
    }
    // The names and punctuators of a case are passed over without tokens;
    // the loop sees braces, labels and what needs the lexer.
    c_skip_to_switch_mark(p);
    c_next(p);
  }
  if (open) {
    cur.text_end = p->token.span.start;
    KX_TRY(vector_push(status, &items, &cur));
  } else if (in_prelude) {
    prelude_end = p->token.span.start;
  }
  KX_TRY(c_expect(status, p, C_TOK_RBRACE, "expected '}' after switch body"));
  ir_basic_block* end_b = c_new_block(ctx, "c_switch_end");
  ir_basic_block* dispatch = c_new_block(ctx, "c_switch_dispatch");
  if (!end_b || !dispatch) return comp_status_fail(status, STATUS_NO_MEMORY, "C switch blocks");
  ir_basic_block* default_b = nullptr;
  for (u64 i = 0; i < items.count; ++i) {
    c_switch_item* it = vector_get<c_switch_item>(&items, i);
    it->block = c_new_block(ctx, it->is_default ? "c_switch_default" : "c_switch_case");
    if (!it->block) return comp_status_fail(status, STATUS_NO_MEMORY, "C switch case block");
    if (it->is_default) default_b = it->block;
  }
  KX_TRY(c_branch_if_open(status, ctx, dispatch, c_span(p)));
  ir_builder_set_block(&ctx->builder, dispatch);
  for (u64 i = 0; i < items.count; ++i) {
    c_switch_item* it = vector_get<c_switch_item>(&items, i);
    if (it->is_default) continue;
    ir_basic_block* next = c_new_block(ctx, "c_switch_next");
    if (!next) return comp_status_fail(status, STATUS_NO_MEMORY, "C switch dispatch block");
    ir_value k{}, cmp{};
    ir_value_make_const_int(&k, &selector_type, it->value);
    ir_builder_emit_cmp(&cmp, &ctx->builder, IR_OP_CMP_EQ, &selector, &k, c_span(p));
    if (cmp.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C switch compare");
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &cmp, it->block, next, c_span(p)));
    ir_builder_set_block(&ctx->builder, next);
  }
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, default_b ? default_b : end_b, c_span(p)));
  c_loop_target target{end_b, nullptr, ctx->vla_cleanups.count, ctx->vars.count};
  KX_TRY(vector_push(status, &ctx->loops, &target));
  // The switch is what break leaves until its body ends.
  struct break_target {
    c_function_ctx* ctx{};
    ~break_target() { ctx->loops.count--; }
  } breaks{ctx};
  // A label after a variable-length array of the body would jump into its
  // scope past its allocation (C11 6.8.4.2p2).
  const u64 body_vlas = ctx->vla_cleanups.count;
  auto check_next_label = [&](u64 next) {
    if (next >= items.count || ctx->vla_cleanups.count == body_vlas) return comp_status_ok(status);
    const c_vla_cleanup* live = vector_get<c_vla_cleanup>(&ctx->vla_cleanups, ctx->vla_cleanups.count - 1);
    return c_diag_named(status, p, &vector_get<c_switch_item>(&items, next)->label,
                        "C switch jumps into the scope of a variable-length array", live->name);
  };
  if (prelude_end > prelude_start) {
    ir_basic_block* prelude = c_new_block(ctx, "c_switch_prelude");
    if (!prelude) return comp_status_fail(status, STATUS_NO_MEMORY, "C switch prelude block");
    ir_builder_set_block(&ctx->builder, prelude);
    string_view text{p->text.data + prelude_start, prelude_end - prelude_start};
    KX_TRY(c_parse_switch_segment_text(status, ctx, text, items.count > 0));
    KX_TRY(check_next_label(0));
    ir_basic_block* next = items.count ? vector_get<c_switch_item>(&items, 0)->block : end_b;
    KX_TRY(c_branch_if_open(status, ctx, next, c_span(p)));
  }
  for (u64 i = 0; i < items.count; ++i) {
    c_switch_item* it = vector_get<c_switch_item>(&items, i);
    ir_builder_set_block(&ctx->builder, it->block);
    KX_TRY(c_restart_lifetimes(status, ctx, c_span(p)));
    string_view text{p->text.data + it->text_start, it->text_end > it->text_start ? it->text_end - it->text_start : 0};
    KX_TRY(c_parse_switch_segment_text(status, ctx, text, i + 1 < items.count));
    KX_TRY(check_next_label(i + 1));
    ir_basic_block* next = i + 1 < items.count ? vector_get<c_switch_item>(&items, i + 1)->block : end_b;
    KX_TRY(c_branch_if_open(status, ctx, next, c_span(p)));
  }
  ir_builder_set_block(&ctx->builder, end_b);
  return c_end_lifetimes(status, ctx, names.vars, c_span(p));
}

// ---- local declarations --------------------------------------------------------

comp_status c_parse_local_decl(comp_status* status, c_function_ctx* ctx, c_parser* p) {
  c_type spec{};
  KX_TRY(c_parse_decl_specifiers(status, p, &spec));
  // A declaration that only declares a tag (struct s;, enum e {...};).
  if (c_tok_is(p, C_TOK_SEMI)) {
    c_next(p);
    return comp_status_ok(status);
  }
  for (;;) {
    c_type t = spec;
    t.is_static = t.is_extern = t.is_register = 0;
    string_view name{nullptr, 0};
    text_span name_span{};
    KX_TRY(c_parse_declarator_name(status, p, &t, &name, &name_span));
    // A function declarator in a block (int f(int);) is not supported. One
    // with a body is a definition that stands in a block only when a '{'
    // before it was left open: that '{' is named.
    if (t.kind == C_TYPE_FUNCTION) {
      const text_span* at = name.length ? &name_span : c_span(p);
      const u32 line = c_open_brace_line(p);
      if (line != 0 && c_tok_is(p, C_TOK_LBRACE)) {
        const std::string text = "C function definition inside the block opened at line " + std::to_string(line) +
                                 ": nested functions are not supported, or that block lacks its '}'";
        return c_diag_named(status, p, at, text.c_str(), name);
      }
      return c_diag_named(status, p, at, "C function declaration inside a block is not supported", name);
    }
    // Every declarator of the list declares a name: int, x; and int y = 1,;
    // are read to their end and refused there.
    if (name.length == 0) return c_diag_expected(status, p, C_TOK_IDENT, "expected identifier or '('");
    KX_TRY(c_check_enum_conflict(status, p, &name, &name_span));
    KX_TRY(c_check_redeclaration(status, ctx, &name, &name_span, spec.is_extern));
    bool is_vla = false;
    ir_value vla_bound{}, vla_size{};
    if (c_type_contains_variably_modified(&t)) {
      u32 index = 0;
      KX_TRY(c_materialize_vla_type_bounds(status, ctx, p, &t, name, c_span(p), &index));
      if (c_type_has_variably_modified_size(&t)) {
        is_vla = true;
        KX_TRY(c_emit_local_vla_size(status, ctx, p, &t, t.vla_bound, c_span(p), &vla_bound, &vla_size));
      }
    }
    if (t.kind == C_TYPE_ARRAY && t.array_len < 1 && !is_vla && !spec.is_extern) {
      if (c_tok_is(p, C_TOK_ASSIGN)) {
        c_parser look = *p;
        c_next(&look);
        if (c_string_literal_misfits(&look, &t)) return c_diag_named(status, p, c_span(&look), c_string_array_misfit, name);
        if (c_tok_is(&look, C_TOK_STRING) && t.elem && t.elem->kind == C_TYPE_INTEGER) {
          u32 w = 1;
          string_view literal = c_take_string_literal(&look, &w);
          if (w == t.elem->size) {
            u64 bytes = literal.length + 1;
            t.array_len = static_cast<i64>(bytes / w);
            t.size = static_cast<u32>(bytes);
            t.ir = c_ir_array_bytes(bytes);
          }
        } else if (c_tok_is(&look, C_TOK_LBRACE)) {
          c_infer_unsized_array_from_brace(&t, &look);
        }
      }
      if (t.array_len < 1)
        return c_diag(status, p, c_span(p), "C local array declarator requires an explicit size");
    }
    if (is_vla && spec.is_static)
      return c_diag(status, p, c_span(p), "C static local array cannot have a variably modified type");
    if (!spec.is_extern && c_type_is_incomplete_object(&t))
      return c_diag_named(status, p, &name_span, "C object has incomplete type", name);
    if (spec.is_extern) {
      // The name refers to the file-scope object, which is made (as an
      // external one) when no declaration of it was seen yet.
      if (c_tok_is(p, C_TOK_ASSIGN))
        return c_diag(status, p, c_span(p), "C block-scope extern declaration cannot have an initializer");
      ir_global* g = c_lookup_global(p, &name);
      if (const c_global_info* info = c_global_info_of(g))
        KX_TRY(c_check_declaration_agrees(status, p, name, &name_span, t, C_LINKAGE_NONE,
                                          c_declared_before{info->type, info->span, info->defined != 0}));
      if (!g) {
        ir_type gt = t.kind == C_TYPE_ARRAY || t.kind == C_TYPE_RECORD || c_type_is_complex(&t)
                         ? c_ir_array_bytes(c_type_size(&t) ? c_type_size(&t) : 8)
                         : t.kind == C_TYPE_VOID ? c_ir_i32() : t.ir;
        string_view gname = c_arena_sv(p->module->arena, &name);
        g = gname.data ? c_create_global(p, &gname, &gt) : nullptr;
        if (!g) return comp_status_fail(status, STATUS_NO_MEMORY, "C extern local global");
        g->is_external = 1;
        c_global_info* info = c_attach_global_type(p, g, &t);
        if (!info) return comp_status_fail(status, STATUS_NO_MEMORY, "C extern local type");
        info->span = name_span;
        info->block_only = 1;
      }
      const c_type* gt = c_global_type(g);
      c_var var{};
      var.name = c_arena_sv(p->module->arena, &name);
      if (!var.name.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C extern local binding");
      var.type = gt ? *gt : t;
      ir_type pt = c_ir_ptr();
      ir_value_make_global(&var.address, &g->name, &pt);
      var.has_storage = 1;
      var.is_global = 1;
      var.is_block_extern = 1;
      if (!c_push_var(ctx, &var)) return comp_status_fail(status, STATUS_NO_MEMORY, "vector_push");
    } else if (spec.is_static) {
      // Each block-scope static is its own object: the global's name is made
      // unique with a counter when an earlier one took it.
      std::string base = "__korv_static_";
      base.append(ctx->function->name.data, ctx->function->name.length);
      base += '_';
      base.append(name.data, name.length);
      std::string unique = base;
      for (u32 n = 1; ; ++n) {
        string_view candidate{unique.data(), unique.size()};
        if (!c_lookup_global(p, &candidate) && !c_find_function(p, &candidate)) break;
        unique = base + "_" + std::to_string(n);
      }
      string_view hidden{unique.data(), unique.size()};
      string_view gname = c_arena_sv(p->module->arena, &hidden);
      if (!gname.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C static local name");
      u32 size = t.size ? t.size : c_type_size(&t);
      if (size == 0) size = 8;
      ir_type gt = t.kind == C_TYPE_VOID ? c_ir_i32() : t.ir;
      if (t.kind == C_TYPE_ARRAY || t.kind == C_TYPE_RECORD || c_type_is_complex(&t)) gt = c_ir_array_bytes(size);
      ir_global* g = c_create_global(p, &gname, &gt);
      if (!g) return comp_status_fail(status, STATUS_NO_MEMORY, "C static local global");
      g->is_internal = 1;
      g->is_external = 0;
      if (!c_attach_global_type(p, g, &t)) return comp_status_fail(status, STATUS_NO_MEMORY, "C static local type");
      KX_TRY(c_image_init(status, &g->initializer, p->module->arena, size));
      if (c_tok_is(p, C_TOK_ASSIGN)) {
        c_next(p);
        c_initializing_scope initializing(p, name);
        if (c_tok_is(p, C_TOK_LBRACE)) {
          KX_TRY(c_parse_global_init_brace(status, p, &g->initializer, g, 0, &t));
        } else {
          c_type st = t;
          KX_TRY(c_parse_global_init_scalar(status, p, &g->initializer, g, 0, &st));
        }
      }
      KX_TRY(c_global_finish_image(status, g, size));
      c_var var{};
      var.name = c_arena_sv(p->module->arena, &name);
      if (var.name.length != name.length) return comp_status_fail(status, STATUS_NO_MEMORY, "C static local binding");
      var.type = t.kind == C_TYPE_VOID ? c_type_int(0) : t;
      ir_type pt = c_ir_ptr();
      ir_value_make_global(&var.address, &gname, &pt);
      var.has_storage = 1;
      var.is_global = 1;
      if (!c_push_var(ctx, &var)) return comp_status_fail(status, STATUS_NO_MEMORY, "C static local var");
    } else if (is_vla) {
      if (c_tok_is(p, C_TOK_ASSIGN))
        return c_diag(status, p, c_span(p), "C variably modified array cannot be initialized here");
      if (!c_create_vla_var(ctx, name, &t, &vla_bound, &vla_size, c_span(p)))
        return comp_status_fail(status, STATUS_NO_MEMORY, "C VLA local var");
    } else {
      c_type vt = t.kind == C_TYPE_VOID ? c_type_int(0) : t;
      // An object aligned beyond 16 bytes takes a slot larger by the
      // alignment (c_emit_entry_alloca).
      if (static_cast<u64>(c_type_size(&vt)) + c_type_align(&vt) > IR_AGGREGATE_MAX_BYTES)
        return c_diag_named(status, p, &name_span, "C object is too large", name);
      c_var* var = c_create_var(ctx, &name, &vt, c_span(p));
      if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "C local var");
      var->is_register = spec.is_register;
      u64 var_index = ctx->vars.count - 1;
      KX_TRY(c_begin_lifetime(status, ctx, var_index, c_span(p)));
      var = vector_get<c_var>(&ctx->vars, var_index);
      if (c_tok_is(p, C_TOK_ASSIGN)) {
        c_next(p);
        // The initializer of a volatile object writes it with volatile stores.
        c_volatile_scope volatile_init(ctx, c_type_is_volatile_object(&vt));
        if (vt.kind == C_TYPE_ARRAY || vt.kind == C_TYPE_RECORD || c_type_is_complex(&vt)) {
          c_var copy = *var;
          KX_TRY(c_emit_local_aggregate_initializer(status, ctx, p, &copy, &vt, c_span(p)));
        } else if (c_tok_is(p, C_TOK_LBRACE)) {
          ir_value base = var->address;
          KX_TRY(c_emit_local_initializer_brace(status, ctx, p, &base, &vt, 0, c_span(p)));
        } else {
          c_value v{};
          const text_span init_span = p->token.span;  // an unfit initializer is reported at its start
          KX_TRY(c_parse_assignment(status, ctx, p, &v));
          KX_TRY(c_check_conversion(status, ctx->parser, &v, &vt, &init_span));
          c_var* target = vector_get<c_var>(&ctx->vars, var_index);
          if (v.function_name.length) target->function_target = v.function_name;
          ir_value iv{}, conv{};
          KX_TRY(c_value_complex_to_real(status, ctx, &vt, &init_span, &v));
          KX_TRY(c_value_to_ir(status, ctx, &v, &init_span, &iv));
          KX_TRY(c_emit_convert_ir_to_type(status, ctx, &iv, &vt, c_span(p), &conv));
          target = vector_get<c_var>(&ctx->vars, var_index);
          KX_TRY(c_emit_object_store(status, ctx, c_type_is_volatile_object(&vt), &target->address, &conv, c_span(p)));
        }
      }
    }
    if (c_tok_is(p, C_TOK_COMMA)) {
      c_next(p);
      continue;
    }
    return c_expect(status, p, C_TOK_SEMI, "expected ';' after C local declaration");
  }
}

}  // namespace korvex
