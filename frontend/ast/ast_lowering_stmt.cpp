// AST lowering, top half: translation units, functions with their parameter
// slots, scopes, loops, generated block names, statements, short-circuit
// conditions and local declarations.
#include <cstdio>

#include "frontend/ast/ast_lowering.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

comp_status report(comp_status* status, lower_context* ctx, const text_span* span, const char* message) {
  return lower_report(status, &ctx->host, span, message);
}

// Recognizes the value that ir_value{} leaves behind when no result was produced. The kind is
// tested as well, so a value of another kind that carries id 0 is not mistaken for it.
bool is_zero_value(const ir_value& v) { return v.kind == IR_VALUE_TEMP && v.id == 0; }

// Creates the blocks first and fills them afterwards, because the condition needs its targets
// before they have any content. Without an else body, the false edge goes directly to the end
// block.
comp_status lower_if(comp_status* status, lower_context* ctx, const ast_stmt* stmt) {
  ir_basic_block* then_block = lower_create_block(ctx, "if_then");
  ir_basic_block* end_block = then_block ? lower_create_block(ctx, "if_end") : nullptr;
  ir_basic_block* else_block = nullptr;
  if (end_block && stmt->else_body) else_block = lower_create_block(ctx, "if_else");
  if (!then_block || !end_block || (stmt->else_body && !else_block)) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "lower_stmt");
  }
  KX_TRY(lower_condition(status, ctx, stmt->expr, then_block, else_block ? else_block : end_block));
  ir_builder_set_block(&ctx->builder, then_block);
  KX_TRY(lower_stmt_scoped_if_needed(status, ctx, stmt->body));
  // The branch goes into the builder's current block, which need not be then_block any more: a
  // nested if or loop in the body leaves the builder in its own end block. After a return, it
  // closes the fresh block that lower_return opened.
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, end_block, &stmt->span));
  if (else_block) {
    ir_builder_set_block(&ctx->builder, else_block);
    KX_TRY(lower_stmt_scoped_if_needed(status, ctx, stmt->else_body));
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, end_block, &stmt->span));
  }
  // Leaves the builder in the end block, where the statement after the if continues. Both arms
  // have been closed by now.
  ir_builder_set_block(&ctx->builder, end_block);
  return comp_status_ok(status);
}

// Gives the condition a block of its own, because it is entered from two sides: once from the code
// before the loop and again from the end of the body. The same block is the target of continue, so
// the condition is tested again before the next round.
comp_status lower_while(comp_status* status, lower_context* ctx, const ast_stmt* stmt) {
  ir_basic_block* cond = lower_create_block(ctx, "while_cond");
  ir_basic_block* body = cond ? lower_create_block(ctx, "while_body") : nullptr;
  ir_basic_block* end = body ? lower_create_block(ctx, "while_end") : nullptr;
  if (!end) return comp_status_fail(status, STATUS_NO_MEMORY, "lower_stmt");
  // The block before the loop needs an explicit branch into the condition; blocks do not run on
  // into each other.
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, cond, &stmt->span));
  ir_builder_set_block(&ctx->builder, cond);
  KX_TRY(lower_condition(status, ctx, stmt->expr, body, end));
  // The loop is registered just for the body. The condition is lowered before this, and each path
  // from here on has to pop the loop again, or a later break would find a loop that has ended.
  KX_TRY(lower_push_loop(status, ctx, end, cond));
  ir_builder_set_block(&ctx->builder, body);
  if (!comp_status_is_ok(lower_stmt_scoped_if_needed(status, ctx, stmt->body))) {
    lower_pop_loop(ctx);
    return *status;
  }
  // The result is kept apart so that the loop is popped before the result is looked at. One pop
  // then serves both success and failure.
  comp_status branched{};
  branched = ir_builder_emit_branch(&branched, &ctx->builder, cond, &stmt->span);
  lower_pop_loop(ctx);
  if (!comp_status_is_ok(branched)) return *status = branched;
  ir_builder_set_block(&ctx->builder, end);
  return comp_status_ok(status);
}

// Uses four blocks: condition, body, step and end. For i from 0 while i < 3, the condition block
// runs four times and the body and step blocks three times each. The builder is left in the end
// block.
comp_status lower_for(comp_status* status, lower_context* ctx, const ast_stmt* stmt) {
  // The scope opens before the initializer, so a variable declared there is visible in the
  // condition, the step and the body, and its name is gone after the loop.
  KX_TRY(lower_push_scope(status, ctx));
  // Undoes what has been set up so far. The flag tells whether the loop has been pushed yet:
  // popping too early would remove an enclosing loop and send its break and continue to the wrong
  // place.
  auto fail = [&](comp_status s, bool loop_pushed) {
    if (loop_pushed) lower_pop_loop(ctx);
    lower_pop_scope(ctx);
    return *status = s;
  };
  if (stmt->init && !comp_status_is_ok(lower_stmt(status, ctx, stmt->init))) return fail(*status, false);
  ir_basic_block* cond = lower_create_block(ctx, "for_cond");
  ir_basic_block* body = cond ? lower_create_block(ctx, "for_body") : nullptr;
  ir_basic_block* inc = body ? lower_create_block(ctx, "for_inc") : nullptr;
  ir_basic_block* end = inc ? lower_create_block(ctx, "for_end") : nullptr;
  if (!end) return fail(comp_status_fail(status, STATUS_NO_MEMORY, "lower_stmt"), false);
  if (!comp_status_is_ok(ir_builder_emit_branch(status, &ctx->builder, cond, &stmt->span))) return fail(*status, false);
  ir_builder_set_block(&ctx->builder, cond);
  // A missing condition counts as true. The end block then gets no edge from the condition, and a
  // break in the body is what leads to it.
  if (!stmt->expr) {
    if (!comp_status_is_ok(ir_builder_emit_branch(status, &ctx->builder, body, &stmt->span)))
      return fail(*status, false);
  } else if (!comp_status_is_ok(lower_condition(status, ctx, stmt->expr, body, end))) {
    return fail(*status, false);
  }
  // Continue goes to the step block and not to the condition, so the step is not skipped.
  // Branching to the condition instead would leave a counter unchanged and could loop forever.
  if (!comp_status_is_ok(lower_push_loop(status, ctx, end, inc))) return fail(*status, false);
  ir_builder_set_block(&ctx->builder, body);
  if (!comp_status_is_ok(lower_stmt_scoped_if_needed(status, ctx, stmt->body))) return fail(*status, true);
  if (!comp_status_is_ok(ir_builder_emit_branch(status, &ctx->builder, inc, &stmt->span))) return fail(*status, true);
  ir_builder_set_block(&ctx->builder, inc);
  if (stmt->step) {
    // The step is evaluated for its effects; its value is not used.
    ir_value dropped{};
    if (!comp_status_is_ok(lower_expr(status, ctx, stmt->step, &dropped))) return fail(*status, true);
  }
  if (!comp_status_is_ok(ir_builder_emit_branch(status, &ctx->builder, cond, &stmt->span))) return fail(*status, true);
  lower_pop_loop(ctx);
  lower_pop_scope(ctx);
  ir_builder_set_block(&ctx->builder, end);
  return comp_status_ok(status);
}

// Leaves or repeats the innermost loop, since lower_current_loop returns the one pushed last.
// Outside a loop it reports an error and emits no branch.
comp_status lower_jump(comp_status* status, lower_context* ctx, const ast_stmt* stmt) {
  lower_loop* loop = lower_current_loop(ctx);
  bool is_break = stmt->kind == AST_STMT_BREAK;
  if (!loop) {
    return report(status, ctx, &stmt->span,
                  is_break ? "break used outside of a loop" : "continue used outside of a loop");
  }
  ir_basic_block* target = is_break ? loop->break_target : loop->continue_target;
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, target, &stmt->span));
  // The branch has ended the current block. Statements that follow the jump still have to be
  // lowered, so they go into a new block instead of landing behind a terminator.
  return lower_switch_to_fresh_block(status, ctx, is_break ? "after_break" : "after_continue");
}

// Evaluates and converts the result, ends the current block with the return, and opens a fresh
// block for any code that follows.
comp_status lower_return(comp_status* status, lower_context* ctx, const ast_stmt* stmt) {
  ir_value value{};
  u8 has_value = 0;
  if (stmt->expr) {
    KX_TRY(lower_expr(status, ctx, stmt->expr, &value));
    // The value leaves in the function's return type.
    const ir_type* return_type = &ctx->builder.function->return_type;
    if (!ast_lower_ir_type_is_void(return_type)) {
      // Converting in place is allowed, because lower_convert copies its input first. An i64
      // literal returned from a function with an 8-bit result is narrowed here.
      KX_TRY(lower_convert(status, ctx, &value, return_type, &stmt->span, &value));
    }
    // In a void function the expression is still lowered, so its effects take place, but its value
    // is not passed to the return.
    has_value = ast_lower_ir_type_is_void(return_type) ? 0 : 1;
  }
  ctx->saw_return = 1;
  if (has_value && is_zero_value(value)) {
    // An error was already reported for the value: return a zero constant so
    // the block still ends properly.
    ir_type type = ctx->builder.function->return_type;
    KX_TRY(lower_emit_const(status, ctx, &type, 0, &stmt->span, &value));
  }
  KX_TRY(ir_builder_emit_return(status, &ctx->builder, has_value, &value, &stmt->span));
  return lower_switch_to_fresh_block(status, ctx, "after_return");
}

// The end of a function body: a block that can still be reached and has no
// terminator gets one (void) or a diagnostic (non-void). An empty block that
// nothing branches to (after a final return) is left as it is.
comp_status lower_finish_body(comp_status* status, lower_context* ctx, const ast_decl* decl) {
  ir_basic_block* block = ctx->builder.block;
  if (!block || ir_basic_block_get_terminator(block)) return comp_status_ok(status);
  // The entry block has index 0 and no predecessors, yet it is where the function starts, so it
  // must not count as unreachable. That is how an empty void body still gets its return, and an
  // empty non-void body its diagnostic.
  bool unreachable = block->index != 0 && ir_block_instruction_count(block) == 0 &&
                     ir_block_predecessor_count(block) == 0;
  if (unreachable) return comp_status_ok(status);
  if (ast_lower_ir_type_is_void(&ctx->builder.function->return_type)) {
    ir_value none{};
    return ir_builder_emit_return(status, &ctx->builder, 0, &none, &decl->span);
  }
  return report(status, ctx, &decl->span, "non-void function requires an explicit return");
}

}  // namespace

comp_status lower_push_scope(comp_status* status, lower_context* ctx) {
  // A scope is just the number of bindings at the time it opens. If 5 names are bound here and 2
  // more follow, the matching pop cuts the list from 7 back to 5, and outer names that were hidden
  // become visible again.
  u64 mark = ctx->bindings.count;
  return vector_push(status, &ctx->scope_marks, &mark);
}

void lower_pop_scope(lower_context* ctx) {
  // A pop without an open scope does nothing. Pushes and pops have to be paired, because a surplus
  // pop inside a nested scope would drop the names of the enclosing one.
  if (ctx->scope_marks.count == 0) return;
  const u64* mark = vector_get<u64>(&ctx->scope_marks, ctx->scope_marks.count - 1);
  if (mark && *mark <= ctx->bindings.count) ctx->bindings.count = *mark;
  ctx->scope_marks.count -= 1;
}

// The targets are given as break first, then continue. Nested loops stack up, and the last one
// pushed is the one that jumps refer to.
comp_status lower_push_loop(comp_status* status, lower_context* ctx, ir_basic_block* break_target,
                            ir_basic_block* continue_target) {
  lower_loop loop{break_target, continue_target};
  return vector_push(status, &ctx->loops, &loop);
}

void lower_pop_loop(lower_context* ctx) {
  if (ctx->loops.count > 0) ctx->loops.count -= 1;
}

lower_loop* lower_current_loop(lower_context* ctx) {
  if (!ctx || ctx->loops.count == 0) return nullptr;
  return vector_get<lower_loop>(&ctx->loops, ctx->loops.count - 1);
}

// Appends a running number to the prefix, so two ifs in one function get different block names,
// such as if_then_1 and if_then_4. The counter is shared by all prefixes and starts at 1 for each
// function. An empty name signals failure.
string_view lower_make_block_name(string_view* out, lower_context* ctx, const char* prefix) {
  *out = string_view{nullptr, 0};
  if (!ctx || !ctx->host.arena) return *out;
  u32 n = ctx->block_counter++;
  char buffer[64];
  int written = std::snprintf(buffer, sizeof buffer, "%s_%u", prefix ? prefix : "bb", n);
  if (written < 0) return *out;
  // The formatted length can exceed what fits into the buffer, so it is limited to the 63
  // characters that were really written. The prefixes used here are far shorter.
  string_view name{buffer, static_cast<u64>(written > 63 ? 63 : written)};
  char* copy = arena_strdup(ctx->host.arena, &name);
  if (!copy) return *out;
  return *out = string_view{copy, name.length};
}

// Adds a block to the function but does not make it current. Code keeps going to the old block
// until the caller sets the new one in the builder. A null result covers both a failed name and a
// failed block.
ir_basic_block* lower_create_block(lower_context* ctx, const char* prefix) {
  string_view name;
  lower_make_block_name(&name, ctx, prefix);
  if (name.length == 0) return nullptr;
  return ir_function_create_block(ctx->builder.function, &name);
}

comp_status lower_switch_to_fresh_block(comp_status* status, lower_context* ctx, const char* prefix) {
  ir_basic_block* block = lower_create_block(ctx, prefix);
  if (!block) return comp_status_fail(status, STATUS_NO_MEMORY, "lower_switch_to_fresh_block");
  ir_builder_set_block(&ctx->builder, block);
  return comp_status_ok(status);
}

// Gives the body of an if or a loop its own scope even without braces, so a lone declaration there
// does not leak into the code after it. A block opens its scope itself in lower_stmt, and a second
// one would be redundant. A missing body is allowed and emits nothing.
comp_status lower_stmt_scoped_if_needed(comp_status* status, lower_context* ctx, const ast_stmt* stmt) {
  if (!stmt) return comp_status_ok(status);
  if (stmt->kind == AST_STMT_BLOCK) return lower_stmt(status, ctx, stmt);
  KX_TRY(lower_push_scope(status, ctx));
  const comp_status lowered = lower_stmt(status, ctx, stmt);
  lower_pop_scope(ctx);
  return lowered;
}

comp_status lower_stmt(comp_status* status, lower_context* ctx, const ast_stmt* stmt) {
  if (!stmt) return comp_status_ok(status);
  switch (stmt->kind) {
    case AST_STMT_BLOCK: {
      KX_TRY(lower_push_scope(status, ctx));
      for (u64 i = 0; i < stmt->statements.count; ++i) {
        ast_stmt* const* child = vector_get<ast_stmt*>(&stmt->statements, i);
        // A failure leaves the loop but not the function, so the scope is popped in either case.
        // The status still holds the result of the last child lowered, which is what gets
        // returned.
        if (!comp_status_is_ok(lower_stmt(status, ctx, child ? *child : nullptr))) break;
      }
      lower_pop_scope(ctx);
      return *status;
    }
    case AST_STMT_DECL:
      if (!stmt->declaration) return comp_status_ok(status);
      return lower_local_decl(status, ctx, stmt->declaration);
    case AST_STMT_EXPR: {
      // An expression statement counts for the instructions it emits; its value is dropped.
      ir_value dropped{};
      if (!stmt->expr) return comp_status_ok(status);
      return lower_expr(status, ctx, stmt->expr, &dropped);
    }
    case AST_STMT_IF:
      return lower_if(status, ctx, stmt);
    case AST_STMT_WHILE:
      return lower_while(status, ctx, stmt);
    case AST_STMT_FOR:
      return lower_for(status, ctx, stmt);
    case AST_STMT_BREAK:
    case AST_STMT_CONTINUE:
      return lower_jump(status, ctx, stmt);
    case AST_STMT_RETURN:
      return lower_return(status, ctx, stmt);
    case AST_STMT_EMPTY:
      return comp_status_ok(status);
  }
  // The switch has no default label, which lets a compiler that checks enumeration switches point
  // out a kind added later. A value that matches no case ends up here.
  internal_error("lower_stmt", "statement kind %u is not known", static_cast<unsigned>(stmt->kind));
}

// Turns a truth test into control flow: instead of producing a value it ends the current block
// with branches to the two targets. On success the builder still sits in a closed block, so the
// caller must select another one before emitting more code.
comp_status lower_condition(comp_status* status, lower_context* ctx, const ast_expr* expr,
                            ir_basic_block* true_block, ir_basic_block* false_block) {
  // A missing condition counts as true and branches straight to the true block.
  if (!expr) {
    text_span none{0, 0, 0};
    return ir_builder_emit_branch(status, &ctx->builder, true_block, &none);
  }
  if (expr->kind == AST_EXPR_BINARY &&
      (ast_binary_op_of(expr) == AST_BINARY_LOGICAL_AND || ast_binary_op_of(expr) == AST_BINARY_LOGICAL_OR)) {
    bool is_and = ast_binary_op_of(expr) == AST_BINARY_LOGICAL_AND;
    ir_basic_block* rhs = lower_create_block(ctx, is_and ? "land_rhs" : "lor_rhs");
    if (!rhs) return comp_status_fail(status, STATUS_NO_MEMORY, "lower_condition");
    // The left side alone may decide. For a && b, a false a goes directly to the false block and a
    // true one to the new block, where b is tested. For a || b, a true a goes directly to the true
    // block. The right side is thus evaluated just when it matters.
    KX_TRY(is_and ? lower_condition(status, ctx, expr->operands[0], rhs, false_block)
                  : lower_condition(status, ctx, expr->operands[0], true_block, rhs));
    ir_builder_set_block(&ctx->builder, rhs);
    return lower_condition(status, ctx, expr->operands[1], true_block, false_block);
  }
  // Negation costs no instruction: the two targets are swapped. In !(a && b) with targets T and F,
  // the inner test gets F and T, so a false a goes to T, and b, tested when a is true, goes to F
  // if true and to T if false.
  if (expr->kind == AST_EXPR_UNARY && ast_unary_op_of(expr) == AST_UNARY_NOT)
    return lower_condition(status, ctx, expr->operands[0], false_block, true_block);
  ir_value value{}, flag{};
  KX_TRY(lower_expr(status, ctx, expr, &value));
  KX_TRY(lower_coerce_to_bool(status, ctx, &value, &expr->span, &flag));
  if (is_zero_value(flag)) {
    // Already reported: keep the block closed with a plain branch.
    return ir_builder_emit_branch(status, &ctx->builder, false_block, &expr->span);
  }
  return ir_builder_emit_cond_branch(status, &ctx->builder, &flag, true_block, false_block, &expr->span);
}

// A variable gets a stack slot and is bound to its address; a constant is bound to its value. In
// both cases the initializer is lowered before the name is bound, so in a declaration of x that
// uses x, the initializer sees the outer x.
comp_status lower_local_decl(comp_status* status, lower_context* ctx, const ast_decl* decl) {
  const text_span* span = &decl->span;
  ir_type type;
  ir_value value{};
  if (decl->kind == AST_DECL_VARIABLE) {
    if (!decl->init) {
      ast_lower_ir_type_from_spec(&type, decl->type);
      if (ast_lower_ir_type_is_void(&type)) {
        return report(status, ctx, span, "local variable needs a type or an initializer");
      }
      // A variable without an initializer starts at zero; this constant is stored into its slot
      // below.
      KX_TRY(lower_emit_const(status, ctx, &type, 0, span, &value));
    } else {
      KX_TRY(lower_expr(status, ctx, decl->init, &value));
      if (decl->type) {
        ast_lower_ir_type_from_spec(&type, decl->type);
      } else {
        // Without a declared type the variable takes the type of its initializer, so one that is
        // set to a plain integer literal becomes an i64.
        type = value.type;
      }
      if (ast_lower_ir_type_is_void(&type)) {
        return report(status, ctx, span, "local variable needs a type or an initializer");
      }
      // The slot is written at its own width.
      KX_TRY(lower_convert(status, ctx, &value, &type, span, &value));
    }
    ir_value slot{};
    KX_TRY(lower_emit_alloca(status, ctx, &type, span, &slot));
    // If the initializer yielded no value, the store is left out, but the slot and the binding are
    // still made. Later uses of the name then do not add a second error about an unknown
    // identifier.
    if (!is_zero_value(value)) KX_TRY(lower_emit_store(status, ctx, &slot, &value, span));
    return lower_bind_storage(status, ctx, decl->name, &type, decl->type, &slot);
  }
  // A local constant has no slot. Its initializer is evaluated once, here, and later uses refer to
  // that value. Since the binding is not storage, the constant cannot be assigned to or have its
  // address taken.
  if (decl->kind == AST_DECL_CONSTANT) {
    if (!decl->init) {
      ast_lower_ir_type_from_spec(&type, decl->type);
      KX_TRY(lower_emit_const(status, ctx, &type, 0, span, &value));
    } else {
      KX_TRY(lower_expr(status, ctx, decl->init, &value));
      if (decl->type) {
        ast_lower_ir_type_from_spec(&type, decl->type);
        KX_TRY(lower_convert(status, ctx, &value, &type, span, &value));
      }
    }
    return lower_bind_value(status, ctx, decl->name, &value);
  }
  return report(status, ctx, span, "only local var/const declarations are supported in code generation");
}

// Lowers a single function with string literals numbered from 0. For several functions in one
// module use lower_function_counted with a shared counter, since otherwise each of them would
// start again at .str.0.
comp_status lower_function(comp_status* status, const ast_lower_host* host, ast_translation_unit* unit, ast_decl* decl,
                           ir_module* module) {
  return lower_function_counted(status, host, unit, decl, module, nullptr);
}

// Sets up a fresh context for one function, binds the globals and then the parameters, lowers the
// body and closes the last block. The counter may be null; if given, it is read at the start and
// written back at the end.
comp_status lower_function_counted(comp_status* status, const ast_lower_host* host, ast_translation_unit* unit,
                                   ast_decl* decl, ir_module* module, u32* literal_counter) {
  if (!host || !unit || !decl || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "lower_function");
  lower_context ctx{};
  ctx.host = *host;
  ctx.unit = unit;
  ctx.module = module;
  ir_type return_type;
  // For a function declaration, the type field holds the return type. Parameter types come from
  // the parameter entries further down.
  ast_lower_ir_type_from_spec(&return_type, decl->type);
  ir_function* function = ir_module_create_function(module, &decl->name, &return_type);
  string_view entry_name = sv("entry");
  ir_basic_block* entry = function ? ir_function_create_block(function, &entry_name) : nullptr;
  if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "lower_function");
  KX_TRY(ir_builder_init(status, &ctx.builder, module));
  // The function and its entry block have to be set before anything is emitted, and the parameter
  // slots below are the first instructions.
  ir_builder_set_function(&ctx.builder, function);
  ir_builder_set_block(&ctx.builder, entry);
  if (!comp_status_is_ok(vector_init(status, &ctx.bindings, host->arena, sizeof(lower_binding), 16)) ||
      !comp_status_is_ok(vector_init(status, &ctx.scope_marks, host->arena, sizeof(u64), 8)) ||
      !comp_status_is_ok(vector_init(status, &ctx.loops, host->arena, sizeof(lower_loop), 8)) ||
      !comp_status_is_ok(vector_init(status, &ctx.literals, host->arena, sizeof(ir_global*), 8))) {
    ir_builder_dispose(&ctx.builder);
    return *status;
  }
  ctx.block_counter = 1;
  ctx.literal_counter = literal_counter ? *literal_counter : 0;

  // The single way out once the context is complete. It hands the literal counter back even after
  // a failure, so numbers already used for globals in the module are not given out again, and it
  // disposes of the builder.
  auto finish = [&](comp_status s) {
    if (literal_counter) *literal_counter = ctx.literal_counter;
    ir_builder_dispose(&ctx.builder);
    return *status = s;
  };
  // Order matters here: globals are bound outside any scope, then the parameter scope opens on top
  // of them. Parameters therefore hide globals of the same name, and the body, being a block with
  // its own scope, can hide parameters.
  if (!comp_status_is_ok(lower_seed_global_bindings(status, &ctx))) return finish(*status);
  if (!comp_status_is_ok(lower_push_scope(status, &ctx))) return finish(*status);
  for (u64 i = 0; i < decl->parameters.count; ++i) {
    const ast_entry* parameter = vector_get<ast_entry>(&decl->parameters, i);
    if (!parameter) continue;
    ir_type type;
    ast_lower_ir_type_from_spec(&type, parameter->type);
    if (!comp_status_is_ok(ir_function_add_parameter(status, function, &parameter->name, &type))) return finish(*status);
    // The incoming value of each parameter is copied into a stack slot. From then on a parameter
    // is ordinary storage: it can be loaded, assigned and have its address taken like a local
    // variable.
    ir_value slot{}, incoming{};
    if (!comp_status_is_ok(lower_emit_alloca(status, &ctx, &type, &parameter->span, &slot))) return finish(*status);
    // The value refers to the parameter by its position, so this index has to match the order in
    // which the parameters are added to the function.
    ir_value_make_param(&incoming, static_cast<u32>(i), &type);
    if (!comp_status_is_ok(lower_emit_store(status, &ctx, &slot, &incoming, &parameter->span))) return finish(*status);
    if (!comp_status_is_ok(lower_bind_storage(status, &ctx, parameter->name, &type, parameter->type, &slot))) {
      return finish(*status);
    }
  }
  if (!comp_status_is_ok(lower_stmt(status, &ctx, decl->body))) return finish(*status);
  if (!comp_status_is_ok(lower_finish_body(status, &ctx, decl))) return finish(*status);
  lower_pop_scope(&ctx);
  return finish(comp_status_ok(status));
}

// Works in two passes: first the global variables and constants, then the function bodies. The
// first failure ends the work, and what was lowered before it stays in the module.
comp_status ast_lower_translation_unit(comp_status* status, const ast_lower_host* host, ast_translation_unit* unit,
                                            ir_module* module) {
  if (!host || !unit || !module) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_lower_translation_unit");
  }
  const vector* decls = &unit->declarations;
  for (u64 i = 0; i < decls->count; ++i) {
    ast_decl* const* slot = vector_get<ast_decl*>(decls, i);
    if (!slot || !*slot || ((*slot)->kind != AST_DECL_VARIABLE && (*slot)->kind != AST_DECL_CONSTANT)) continue;
    KX_TRY(ast_lower_global_decl(status, host, unit, *slot, module));
  }
  // One counter runs through all functions of the unit. If the first function uses two strings,
  // .str.0 and .str.1, the next one goes on with .str.2.
  u32 literal_counter = 0;
  for (u64 i = 0; i < decls->count; ++i) {
    ast_decl* const* slot = vector_get<ast_decl*>(decls, i);
    if (!slot || !*slot) continue;
    ast_decl* decl = *slot;
    if (decl->kind == AST_DECL_FUNCTION) {
      // A function with this flag set gets no body here. It remains in the unit's declarations,
      // which is where lower_call_expr looks for call targets.
      if (decl->flags[0]) continue;
      KX_TRY(lower_function_counted(status, host, unit, decl, module, &literal_counter));
    } else if (decl->kind >= 8) {
      return lower_report(status, host, &decl->span, "unsupported declaration kind in translation unit lowering");
    }
  }
  return comp_status_ok(status);
}

}  // namespace korvex
