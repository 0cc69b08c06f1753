// AST lowering, expressions: the name bindings of one function, single-
// instruction helpers, string-literal globals, addresses, conversion to bool,
// calls, and every expression kind.
#include <cstdio>
#include <cstring>

#include "frontend/ast/ast_lowering.h"

namespace korvex {

namespace {

// The three fields are kind, width in bits and signedness, the same three that same_type compares,
// so this is a signed 64-bit integer. Integer literals and negation use it.
ir_type i64_type() { return ir_type{IR_TYPE_I64, 64, 1}; }
ir_type bool_type() { return ir_type{IR_TYPE_BOOL, 1, 0}; }

// All three fields have to agree. Two 32-bit integers that differ just in signedness are therefore
// different types here, and lower_convert emits a cast between them instead of passing the value
// through.
bool same_type(const ir_type& a, const ir_type& b) {
  return a.kind == b.kind && a.bits == b.bits && a.is_signed == b.is_signed;
}

comp_status report(comp_status* status, lower_context* ctx, const text_span* span, const char* message) {
  return lower_report(status, &ctx->host, span, message);
}

// Appends a made instruction; the result temp (or the zero value) goes to out.
void emit(lower_context* ctx, ir_instruction* ins, ir_value* out) {
  // Takes over the instruction: once it is appended, its storage is disposed of here, so a caller
  // must not touch or dispose of ins afterwards. A caller that fails before reaching this point
  // has to dispose of it itself, which is what the error branches of the lower_emit_ functions do.
  // A null out drops the result, as a store does.
  ir_value v{};
  ir_builder_emit(&v, &ctx->builder, ins);
  ir_instruction_dispose(ins);
  if (out) *out = v;
}

// Maps the operator part of a compound assignment to the arithmetic opcode that lower_assignment
// puts between its load and its store. IR_OP_NOP means that there is no such operator, and the
// caller turns it into a diagnostic.
ir_opcode compound_opcode(ast_assign_op op) {
  switch (op) {
    case AST_ASSIGN_ADD: return IR_OP_ADD;
    case AST_ASSIGN_SUB: return IR_OP_SUB;
    case AST_ASSIGN_MUL: return IR_OP_MUL;
    case AST_ASSIGN_DIV: return IR_OP_DIV;
    case AST_ASSIGN_REM: return IR_OP_REM;
    case AST_ASSIGN_AND: return IR_OP_AND;
    case AST_ASSIGN_OR: return IR_OP_OR;
    case AST_ASSIGN_XOR: return IR_OP_XOR;
    case AST_ASSIGN_SHL: return IR_OP_SHL;
    case AST_ASSIGN_SHR: return IR_OP_SHR;
    default: return IR_OP_NOP;  // plain, or no operator: no compound form
  }
}

// Lowers the operand first where an operator needs its value. The address and dereference
// operators go through lower_address_expr instead, because they work on a place and not on a
// loaded value.
comp_status lower_unary(comp_status* status, lower_context* ctx, const ast_expr* expr, ir_value* out) {
  const text_span* span = &expr->span;
  ir_value operand{};
  switch (ast_unary_op_of(expr)) {
    case AST_UNARY_PLUS:
      return lower_expr(status, ctx, expr->operands[0], out);
    case AST_UNARY_NEGATE: {
      // 0 - x computed in i64; a narrower operand is widened first.
      ir_type i64 = i64_type();
      ir_value zero{}, wide{};
      KX_TRY(lower_emit_const(status, ctx, &i64, 0, span, &zero));
      KX_TRY(lower_expr(status, ctx, expr->operands[0], &operand));
      KX_TRY(lower_convert(status, ctx, &operand, &i64, span, &wide));
      // Subtraction is not commutative, so the zero has to be the left operand: for x = 5 this
      // gives 0 - 5 = -5. The result is i64 whatever the operand's width was; a store or a return
      // narrows it again through lower_convert.
      ir_builder_emit_binary(out, &ctx->builder, IR_OP_SUB, &i64, &zero, &wide, span);
      return comp_status_ok(status);
    }
    // Logical not is a comparison of the operand's truth value with false. For 7, the coercion
    // gives 7 != 0, so 1, and 1 == 0 then gives 0. Coercing first keeps the comparison at bool
    // whatever the operand's type is.
    case AST_UNARY_NOT: {
      ir_value b{}, zero{};
      KX_TRY(lower_expr(status, ctx, expr->operands[0], &operand));
      KX_TRY(lower_coerce_to_bool(status, ctx, &operand, span, &b));
      ir_type boolean = bool_type();
      KX_TRY(lower_emit_const(status, ctx, &boolean, 0, span, &zero));
      return lower_emit_compare(status, ctx, IR_OP_CMP_EQ, &b, &zero, span, out);
    }
    // Flips each bit by an exclusive or with all ones, made as -1 in the operand's own type so
    // that no width changes. For 5 this is 5 ^ -1 = -6.
    case AST_UNARY_COMPLEMENT: {
      ir_value ones{};
      KX_TRY(lower_expr(status, ctx, expr->operands[0], &operand));
      KX_TRY(lower_emit_const(status, ctx, &operand.type, -1, span, &ones));
      ir_builder_emit_binary(out, &ctx->builder, IR_OP_XOR, &operand.type, &operand, &ones, span);
      return comp_status_ok(status);
    }
    // Hands out the address itself without a load. The operand has to be something
    // lower_address_expr accepts: a name bound to storage, or a dereference.
    case AST_UNARY_ADDRESS: {
      lower_address address{};
      KX_TRY(lower_address_expr(status, ctx, expr->operands[0], &address));
      *out = address.address;
      return comp_status_ok(status);
    }
    case AST_UNARY_DEREF: {
      lower_address address{};
      // The whole dereference goes in, not just its operand: lower_address_expr evaluates the
      // pointer and also works out the type it points to, which the load below needs.
      KX_TRY(lower_address_expr(status, ctx, expr, &address));
      // A temp with id 0 is the zero value, which stands for an address that could not be made.
      // Stopping here leaves out as the zero value too, so no load is emitted from a place that
      // does not exist.
      if (address.address.kind == IR_VALUE_TEMP && address.address.id == 0) return comp_status_ok(status);
      if (ast_lower_ir_type_is_void(&address.type)) {
        return report(status, ctx, span, "cannot dereference a pointer to void");
      }
      return lower_emit_load(status, ctx, &address.address, &address.type, span, out);
    }
    default:  // a number that names no operator
      return report(status, ctx, span, "unsupported unary operator in code generation");
  }
}

// Tries three forms in turn: comparison, logical and/or, then arithmetic. The opcode lookups
// answer IR_OP_NOP for an operator outside their group, and that is what moves control on to the
// next form.
comp_status lower_binary(comp_status* status, lower_context* ctx, const ast_expr* expr, ir_value* out) {
  const text_span* span = &expr->span;
  const ast_expr* left_expr = expr->operands[0];
  const ast_expr* right_expr = expr->operands[1];
  ir_value left{}, right{};
  ir_opcode compare = lower_compare_opcode(ast_binary_op_of(expr));
  if (compare != IR_OP_NOP) {
    KX_TRY(lower_expr(status, ctx, left_expr, &left));
    KX_TRY(lower_expr(status, ctx, right_expr, &right));
    // Integers of different widths are compared at the wider one (an i32
    // variable against an i64 literal widens the variable).
    if (ast_lower_ir_type_is_integer_scalar(&left.type) && ast_lower_ir_type_is_integer_scalar(&right.type) &&
        left.type.bits != right.type.bits) {
      // The narrower side is converted in place, which works because lower_convert copies its
      // input before it writes the output. With an i32 on the left and an i64 on the right, narrow
      // points at left, wide is i64, and left becomes an i64 before the comparison.
      ir_value* narrow = left.type.bits < right.type.bits ? &left : &right;
      const ir_type wide = left.type.bits < right.type.bits ? right.type : left.type;
      KX_TRY(lower_convert(status, ctx, narrow, &wide, span, narrow));
    }
    return lower_emit_compare(status, ctx, compare, &left, &right, span, out);
  }
  if (ast_binary_op_of(expr) == AST_BINARY_LOGICAL_AND || ast_binary_op_of(expr) == AST_BINARY_LOGICAL_OR) {
    // Value position: both sides are evaluated; short-circuit exists only in
    // conditions.
    ir_value lb{}, rb{};
    KX_TRY(lower_expr(status, ctx, left_expr, &left));
    KX_TRY(lower_expr(status, ctx, right_expr, &right));
    // Each side is reduced to bool before the bitwise opcode joins them. Without that, 2 and 1
    // would give 2 & 1 = 0 although both are true; as bools they give 1 & 1 = 1.
    KX_TRY(lower_coerce_to_bool(status, ctx, &left, left_expr ? &left_expr->span : span, &lb));
    KX_TRY(lower_coerce_to_bool(status, ctx, &right, right_expr ? &right_expr->span : span, &rb));
    ir_type boolean = bool_type();
    const ir_opcode opcode = ast_binary_op_of(expr) == AST_BINARY_LOGICAL_AND ? IR_OP_AND : IR_OP_OR;
    ir_builder_emit_binary(out, &ctx->builder, opcode, &boolean, &lb, &rb, span);
    return comp_status_ok(status);
  }
  const ir_opcode opcode = lower_binary_opcode(ast_binary_op_of(expr));
  // Every operator the parser makes is one of the above or arithmetic.
  if (opcode == IR_OP_NOP) internal_error("lower_binary", "binary operator %u names no operator", expr->op);
  KX_TRY(lower_expr(status, ctx, left_expr, &left));
  KX_TRY(lower_expr(status, ctx, right_expr, &right));
  // The result has the left operand's type; an integer right operand of
  // another width is converted to it so both sides agree.
  ir_value r = right;
  // With an i32 variable on the left and the literal 1 on the right, the i64 literal is narrowed
  // to i32 and the sum is an i32. With the literal on the left, the variable is widened and the
  // sum is an i64. Operands that are not both integer scalars go into the instruction as they are.
  if (ast_lower_ir_type_is_integer_scalar(&left.type) && ast_lower_ir_type_is_integer_scalar(&right.type)) {
    KX_TRY(lower_convert(status, ctx, &right, &left.type, span, &r));
  }
  ir_builder_emit_binary(out, &ctx->builder, opcode, &left.type, &left, &r, span);
  return comp_status_ok(status);
}

// Lowers the target's address once, before the right side, and uses it for the load and the store
// alike. In a compound assignment through a pointer, the expression that yields the pointer is
// thus evaluated a single time.
comp_status lower_assignment(comp_status* status, lower_context* ctx, const ast_expr* expr, ir_value* out) {
  const text_span* span = &expr->span;
  const ast_expr* target = expr->operands[0];
  lower_address address{};
  KX_TRY(lower_address_expr(status, ctx, target, &address));
  // Mutability is a property of a binding, so it can be checked just for a plain name. Global
  // constants are bound as storage and do have an address, so this flag is what rejects an
  // assignment to them.
  if (target && target->kind == AST_EXPR_NAME) {
    const lower_binding* binding = lower_find_binding(ctx, target->name);
    if (!binding) return report(status, ctx, span, "assignment to unknown variable");
    if (!binding->is_mutable) return report(status, ctx, span, "assignment to immutable binding");
  }
  // With no usable address there is nothing to store to. The right side is not lowered either, and
  // out keeps the zero value.
  if (address.address.kind == IR_VALUE_TEMP && address.address.id == 0) return comp_status_ok(status);
  ir_value value{}, stored{};
  if (ast_assign_op_of(expr) == AST_ASSIGN_PLAIN) {
    KX_TRY(lower_expr(status, ctx, expr->operands[1], &value));
    // The store writes exactly the object's width.
    KX_TRY(lower_convert(status, ctx, &value, &address.type, span, &stored));
    // The value of the assignment is the converted one, not the one on the right. If b is 8 bits
    // wide, a = b = 300 stores 44 in b and passes 44 on to a.
    KX_TRY(lower_emit_store(status, ctx, &address.address, &stored, span));
    *out = stored;
    return comp_status_ok(status);
  }
  ir_opcode opcode = compound_opcode(ast_assign_op_of(expr));
  if (opcode == IR_OP_NOP) return report(status, ctx, span, "unsupported compound assignment in code generation");
  ir_value current{}, result{}, right{};
  const text_span* target_span = target ? &target->span : span;
  // The old value is loaded before the right side is lowered. In x += f(), a change that f makes
  // to x does not affect the left operand of the addition.
  KX_TRY(lower_emit_load(status, ctx, &address.address, &address.type, target_span, &current));
  KX_TRY(lower_expr(status, ctx, expr->operands[1], &value));
  right = value;
  // The arithmetic runs in the target's type, so the result already has the width of the object
  // and needs no conversion before the store.
  if (ast_lower_ir_type_is_integer_scalar(&current.type) && ast_lower_ir_type_is_integer_scalar(&value.type)) {
    KX_TRY(lower_convert(status, ctx, &value, &current.type, span, &right));
  }
  ir_builder_emit_binary(&result, &ctx->builder, opcode, &current.type, &current, &right, span);
  KX_TRY(lower_emit_store(status, ctx, &address.address, &result, span));
  *out = result;
  return comp_status_ok(status);
}

// Finds a size without lowering the operand, so the operand emits no instructions and a call
// inside it never runs. A type operand is measured from its AST type; an expression is measured
// from its IR type.
comp_status lower_sizeof(comp_status* status, lower_context* ctx, const ast_expr* expr, ir_value* out) {
  u64 size = 0;
  const ast_expr* operand = expr->operands[0];
  if (expr->flag || (expr->type && !operand)) {
    size = ast_lower_type_spec_storage_size(ctx->unit, expr->type);
  } else if (operand) {
    // A bound name is measured by its binding, which knows the locals and parameters in scope. The
    // inference below gets the translation unit but not the context, so it cannot look at these
    // bindings.
    const lower_binding* binding = operand->kind == AST_EXPR_NAME ? lower_find_binding(ctx, operand->name) : nullptr;
    if (binding) {
      size = ir_type_size(&binding->type);
    } else {
      ir_type type;
      ast_lower_infer_expr_type(&type, ctx->unit, operand);
      size = ir_type_size(&type);
    }
  }
  // The result is an unsigned 64-bit integer. The size passes through u32, so just its low 32 bits
  // reach the constant.
  ir_type u64_type{IR_TYPE_I64, 64, 0};
  return lower_emit_const(status, ctx, &u64_type, static_cast<i64>(static_cast<u32>(size)), &expr->span, out);
}

}  // namespace

lower_binding* lower_find_binding(lower_context* ctx, string_view name) {
  if (!ctx) return nullptr;
  // Searches from the newest binding to the oldest, so an inner declaration hides an outer one of
  // the same name, and locals hide the globals that were seeded first. The result points at an
  // entry that goes away with its scope; use it at once and do not keep it.
  for (u64 i = ctx->bindings.count; i > 0; --i) {
    lower_binding* binding = vector_get<lower_binding>(&ctx->bindings, i - 1);
    if (binding && sv_equal(binding->name, name)) return binding;
  }
  return nullptr;
}

ast_type* lower_binding_type_spec(const lower_binding* binding) { return binding ? binding->type_spec : nullptr; }

// Recovers the AST type of an expression. The IR pointer type does not say what it points to, so
// lower_address_expr relies on this to learn how wide the object behind a pointer is. A null
// result means that the type is not known.
ast_type* lower_expr_type_spec(lower_context* ctx, const ast_expr* expr) {
  if (!ctx || !expr) return nullptr;
  switch (expr->kind) {
    case AST_EXPR_NAME: {
      ast_type* spec = lower_binding_type_spec(lower_find_binding(ctx, expr->name));
      // A binding made by lower_bind_value carries no AST type. In that case the search goes on to
      // a declaration of that name in the translation unit.
      if (spec) return spec;
      return ast_lower_decl_type_spec(ast_lower_find_named_decl(ctx->unit, expr->name));
    }
    case AST_EXPR_UNARY:
      if (ast_unary_op_of(expr) == AST_UNARY_DEREF) {
        // Each dereference peels off one pointer level. If p is a pointer to a pointer to T, *p
        // gives pointer to T and **p gives T.
        ast_type* spec = lower_expr_type_spec(ctx, expr->operands[0]);
        return spec && spec->kind == AST_TYPE_POINTER ? spec->target : nullptr;
      }
      return nullptr;
    case AST_EXPR_CAST:
      return expr->type;
    default:
      return nullptr;  // no other expression keeps its AST type
  }
}

comp_status lower_bind_value(comp_status* status, lower_context* ctx, string_view name, const ir_value* value) {
  // The two zeros mark the binding as neither storage nor mutable. Such a name yields its value
  // directly, without a load, and both taking its address and assigning to it are reported.
  lower_binding binding{name, value->type, nullptr, *value, 0, 0};
  return vector_push(status, &ctx->bindings, &binding);
}

comp_status lower_bind_storage_ex(comp_status* status, lower_context* ctx, string_view name, const ir_type* type,
                                  ast_type* type_spec, const ir_value* address, u8 is_mutable) {
  // Here the value field holds the address of the object and not its contents, which is_storage =
  // 1 records. The type passed in is that of the object, so loads and stores through the binding
  // use the object's width.
  lower_binding binding{name, *type, type_spec, *address, 1, is_mutable};
  return vector_push(status, &ctx->bindings, &binding);
}

comp_status lower_bind_storage(comp_status* status, lower_context* ctx, string_view name, const ir_type* type,
                               ast_type* type_spec, const ir_value* address) {
  return lower_bind_storage_ex(status, ctx, name, type, type_spec, address, 1);
}

// Gives a function its view of the module's globals. It walks the whole declaration list, so a
// function can also use a global that is declared after it. It must run before the first
// lower_push_scope, or the globals would be dropped together with that scope.
comp_status lower_seed_global_bindings(comp_status* status, lower_context* ctx) {
  if (!ctx || !ctx->unit) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "lower_seed_global_bindings");
  const vector* decls = &ctx->unit->declarations;
  for (u64 i = 0; i < decls->count; ++i) {
    ast_decl* const* slot = vector_get<ast_decl*>(decls, i);
    if (!slot || !*slot) continue;
    ast_decl* decl = *slot;
    ir_type type;
    ir_value address{};
    if (decl->kind == AST_DECL_VARIABLE || decl->kind == AST_DECL_CONSTANT) {
      if (decl->type) {
        ast_lower_ir_type_from_spec(&type, decl->type);
      } else {
        ast_lower_infer_expr_type(&type, ctx->unit, decl->init);
      }
      // A global whose type is not an integer scalar gets no binding here. Extern objects below
      // may be pointers as well.
      if (!ast_lower_ir_type_is_integer_scalar(&type)) continue;
      ir_value_make_global(&address, &decl->name, &type);
      // Constants are bound as storage with the mutable flag cleared: they can be loaded and
      // addressed by name, while an assignment to the name is reported.
      KX_TRY(lower_bind_storage_ex(status, ctx, decl->name, &type, decl->type, &address,
                                   decl->kind == AST_DECL_VARIABLE ? 1 : 0));
    } else if (decl->kind == AST_DECL_EXTERN && decl->type && decl->type->kind != AST_TYPE_FUNCTION) {
      ast_lower_ir_type_from_spec(&type, decl->type);
      if (!ast_lower_ir_type_is_integer_scalar(&type) && type.kind != IR_TYPE_PTR) continue;
      ir_value_make_global(&address, &decl->name, &type);
      KX_TRY(lower_bind_storage_ex(status, ctx, decl->name, &type, decl->type, &address, 1));
    }
  }
  return comp_status_ok(status);
}

// Makes a constant available as a temp by emitting an instruction that carries the value as its
// operand. The constant takes the given type, so callers pass the type of the operand it will be
// combined with.
comp_status lower_emit_const(comp_status* status, lower_context* ctx, const ir_type* type, i64 value,
                             const text_span* span, ir_value* out) {
  ir_instruction ins;
  ir_instruction_make(&ins, IR_OP_CONST, type, span);
  ir_value constant{};
  ir_value_make_const_int(&constant, type, value);
  if (!comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, &constant))) {
    ir_instruction_dispose(&ins);
    return comp_status_fail(status, STATUS_NO_MEMORY, "lower_emit_const");
  }
  emit(ctx, &ins, out);
  return comp_status_ok(status);
}

// The result is the address of the new slot, not its contents. The slot is not filled here;
// lower_local_decl and lower_function_counted emit the store that follows.
comp_status lower_emit_alloca(comp_status* status, lower_context* ctx, const ir_type* slot_type,
                              const text_span* span, ir_value* out) {
  ir_builder_emit_alloca(out, &ctx->builder, slot_type, span);
  return comp_status_ok(status);
}

comp_status lower_emit_load(comp_status* status, lower_context* ctx, const ir_value* address, const ir_type* type,
                            const text_span* span, ir_value* out) {
  // The type is that of the object being read, which becomes the type of the result. The address
  // comes in separately as the operand.
  ir_instruction ins;
  ir_instruction_make(&ins, IR_OP_LOAD, type, span);
  if (!comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, address))) {
    ir_instruction_dispose(&ins);
    return comp_status_fail(status, STATUS_NO_MEMORY, "lower_emit_load");
  }
  emit(ctx, &ins, out);
  return comp_status_ok(status);
}

comp_status lower_emit_store(comp_status* status, lower_context* ctx, const ir_value* address,
                             const ir_value* value, const text_span* span) {
  // A store yields nothing, hence the void type and the null result passed to emit. The operand
  // order is address first, then value. No conversion takes place here, so the value must already
  // have the type of the object.
  ir_type none{IR_TYPE_VOID, 0, 0};
  ir_instruction ins;
  ir_instruction_make(&ins, IR_OP_STORE, &none, span);
  if (!comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, address)) ||
      !comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, value))) {
    ir_instruction_dispose(&ins);
    return comp_status_fail(status, STATUS_NO_MEMORY, "lower_emit_store");
  }
  emit(ctx, &ins, nullptr);
  return comp_status_ok(status);
}

comp_status lower_emit_compare(comp_status* status, lower_context* ctx, u32 opcode, const ir_value* left,
                               const ir_value* right, const text_span* span, ir_value* out) {
  // The result is a bool whatever the operands are. Their types are not reconciled here:
  // lower_binary widens the narrower integer first, and the callers that compare with zero make
  // the zero in the other operand's type.
  ir_type boolean = bool_type();
  ir_instruction ins;
  ir_instruction_make(&ins, opcode, &boolean, span);
  if (!comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, left)) ||
      !comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, right))) {
    ir_instruction_dispose(&ins);
    return comp_status_fail(status, STATUS_NO_MEMORY, "lower_emit_compare");
  }
  emit(ctx, &ins, out);
  return comp_status_ok(status);
}

// Brings a value to the target type with as little code as possible: nothing for equal types, a
// comparison for bool, a cast for the rest. The output is set to the source first, so the early
// returns hand the value through unchanged.
comp_status lower_convert(comp_status* status, lower_context* ctx, const ir_value* value, const ir_type* target,
                          const text_span* span, ir_value* out) {
  const ir_value source = *value;  // `out` may be `value`
  const ir_type type = *target;
  *out = source;
  // Neither a void source nor a void target has a value to convert, so this is a quiet
  // pass-through and not an error. A caller that must reject void has to test for it itself.
  if (ast_lower_ir_type_is_void(&type) || ast_lower_ir_type_is_void(&source.type)) return comp_status_ok(status);
  if (same_type(source.type, type)) return comp_status_ok(status);
  // Conversion to bool asks whether the value is nonzero. For 2 the comparison gives 1, whereas
  // keeping just its lowest bit would give 0.
  if (ast_lower_ir_type_is_bool(&type)) return lower_coerce_to_bool(status, ctx, &source, span, out);
  ir_builder_emit_cast(out, &ctx->builder, &source, &type, span);
  return comp_status_ok(status);
}

// Makes a new internal global for each literal, so the same text used twice gives two globals. The
// name comes from a counter in the context, which lower_function_counted carries from one function
// to the next so that the names stay distinct within a module.
ir_global* lower_create_string_literal(lower_context* ctx, string_view bytes) {
  if (!ctx || !ctx->host.arena) return nullptr;
  u32 n = ctx->literal_counter++;
  char buffer[64];
  int written = std::snprintf(buffer, sizeof buffer, ".str.%u", n);
  // The longest possible name, with a ten-digit counter, has 15 characters and fits easily. The
  // check keeps a failed or cut-off format from producing a wrong length.
  if (written < 0 || written > 63) return nullptr;
  string_view name{buffer, static_cast<u64>(written)};
  // The name is built in a local buffer, so it is copied into the arena before the global gets it.
  // Otherwise the name would point at stack memory that is gone after the return.
  char* copy = arena_strdup(ctx->host.arena, &name);
  if (!copy) return nullptr;
  name.data = copy;
  ir_type ptr{IR_TYPE_PTR, 64, 0};
  ir_global* global = ir_module_create_global(ctx->module, &name, &ptr);
  if (!global) return nullptr;
  global->is_constant = 1;
  global->is_string_literal = 1;
  global->string_bytes = bytes;
  // Local to its object, so separately compiled units never clash on ".str.N".
  global->is_internal = 1;
  comp_status s{};
  if (!comp_status_is_ok(vector_push(&s, &ctx->literals, &global))) return nullptr;
  return global;
}

comp_status lower_load_binding(comp_status* status, lower_context* ctx, const lower_binding* binding,
                               const text_span* span, ir_value* out) {
  *out = ir_value{};
  // Callers may pass the result of lower_find_binding straight in; a null binding is how an
  // unknown name arrives here.
  if (!binding) return report(status, ctx, span, "unknown identifier in code generation");
  if (!binding->is_storage) {
    *out = binding->value;
    return comp_status_ok(status);
  }
  return lower_emit_load(status, ctx, &binding->value, &binding->type, span, out);
}

// Stores to a binding by name, with the same two refusals as an assignment. The value is converted
// to the binding's type first, because lower_emit_store writes what it is given.
comp_status lower_store_binding(comp_status* status, lower_context* ctx, const lower_binding* binding,
                                const ir_value* value, const text_span* span) {
  if (!binding) return report(status, ctx, span, "assignment to unknown variable");
  if (!binding->is_storage || !binding->is_mutable) return report(status, ctx, span, "assignment to immutable binding");
  ir_value stored{};
  KX_TRY(lower_convert(status, ctx, value, &binding->type, span, &stored));
  return lower_emit_store(status, ctx, &binding->value, &stored, span);
}

// Finds where an object lives, together with its IR type and, if known, its AST type. Just two
// forms have an address: a name bound to storage and a dereference. Out is reset first, so on an
// error it holds the zero value that callers test for.
comp_status lower_address_expr(comp_status* status, lower_context* ctx, const ast_expr* expr, lower_address* out) {
  if (!ctx || !expr || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "lower_address_expr");
  *out = lower_address{};
  if (expr->kind == AST_EXPR_NAME) {
    const lower_binding* binding = lower_find_binding(ctx, expr->name);
    if (!binding) return report(status, ctx, &expr->span, "unknown identifier in address expression");
    if (!binding->is_storage) return report(status, ctx, &expr->span, "expression is not addressable");
    out->address = binding->value;
    out->type = binding->type;
    out->type_spec = binding->type_spec;
    return comp_status_ok(status);
  }
  if (expr->kind == AST_EXPR_UNARY && ast_unary_op_of(expr) == AST_UNARY_DEREF) {
    ir_value pointer{};
    // The address of *p is the value of p, so the pointer expression is lowered as an ordinary
    // value and no load of the object is emitted here.
    KX_TRY(lower_expr(status, ctx, expr->operands[0], &pointer));
    out->address = pointer;
    ast_type* spec = lower_expr_type_spec(ctx, expr->operands[0]);
    if (spec && spec->kind == AST_TYPE_POINTER) spec = spec->target;
    out->type_spec = spec;
    if (spec) {
      ast_lower_ir_type_from_spec(&out->type, spec);
    } else {
      // Without an AST type the width of the object is unknown, and the access falls back to a
      // signed 64-bit integer.
      out->type = i64_type();
    }
    return comp_status_ok(status);
  }
  return report(status, ctx, &expr->span, "expression is not addressable");
}

comp_status lower_coerce_to_bool(comp_status* status, lower_context* ctx, const ir_value* value,
                                 const text_span* span, ir_value* out) {
  const ir_value source = *value;  // `out` may be `value`
  if (source.type.kind == IR_TYPE_BOOL) {
    *out = source;
    return comp_status_ok(status);
  }
  *out = ir_value{};
  if (source.type.kind == IR_TYPE_VOID) return report(status, ctx, span, "void expression cannot be used as a boolean");
  ir_value zero{};
  // The zero is made in the source's own type so that both sides of the comparison agree. A value
  // of 5 becomes 5 != 0, which is 1.
  KX_TRY(lower_emit_const(status, ctx, &source.type, 0, span, &zero));
  return lower_emit_compare(status, ctx, IR_OP_CMP_NE, &source, &zero, span, out);
}

// The arithmetic operators add .. shr map in order onto the IR's.
ir_opcode lower_binary_opcode(ast_binary_op op) {
  // The table is indexed by the operator's number, so its order must follow the operator
  // enumeration from its first entry. An operator added or moved there needs the same change here.
  // The bound keeps the comparisons and logical operators from reading past the end.
  static constexpr ir_opcode map[] = {IR_OP_ADD, IR_OP_SUB, IR_OP_MUL, IR_OP_DIV, IR_OP_REM,
                                      IR_OP_AND, IR_OP_OR,  IR_OP_XOR, IR_OP_SHL, IR_OP_SHR};
  return op <= AST_BINARY_SHR ? map[op] : IR_OP_NOP;
}

// The comparisons eq .. ge map in order onto the IR's.
ir_opcode lower_compare_opcode(ast_binary_op op) {
  // Indexed by the distance from AST_BINARY_EQ, so that operator maps to entry 0. Both bounds are
  // tested, because an operator before it would otherwise give an index outside the table.
  static constexpr ir_opcode map[] = {IR_OP_CMP_EQ, IR_OP_CMP_NE, IR_OP_CMP_LT,
                                      IR_OP_CMP_LE, IR_OP_CMP_GT, IR_OP_CMP_GE};
  return op >= AST_BINARY_EQ && op <= AST_BINARY_GE ? map[op - AST_BINARY_EQ] : IR_OP_NOP;
}

// Builds the call aside while its arguments are lowered, and appends it last. In f(g(1), 2) the
// instructions of g(1), its call included, enter the block before the call to f, so the result of
// g exists when f needs it.
comp_status lower_call_expr(comp_status* status, lower_context* ctx, const ast_expr* call, ir_value* out) {
  *out = ir_value{};
  const ast_expr* callee = call->operands[0];
  if (!callee || callee->kind != AST_EXPR_NAME) {
    return report(status, ctx, &call->span, "only direct function calls are supported in code generation");
  }
  if (!ast_lower_declares_function(ctx->unit, callee->name)) {
    return report(status, ctx, &call->span, "call target is not a declared function");
  }
  ir_type result;
  ast_lower_declared_function_return_type(&result, ctx->unit, callee->name);
  ir_instruction ins;
  ir_instruction_make(&ins, IR_OP_CALL, &result, &call->span);
  // The symbol of the function is the first operand; the arguments follow it in source order. Code
  // that reads a call's operands has to count from there.
  if (!comp_status_is_ok(ir_instruction_add_symbol_operand(status, &ins, &callee->name))) {
    ir_instruction_dispose(&ins);
    return comp_status_fail(status, STATUS_NO_MEMORY, "lower_call_expr");
  }
  for (u64 i = 0; i < call->arguments.count; ++i) {
    ast_expr* const* argument = vector_get<ast_expr*>(&call->arguments, i);
    ir_value value{};
    if (!comp_status_is_ok(lower_expr(status, ctx, argument ? *argument : nullptr, &value))) {
      // The call has not been appended yet, so it is still owned here and must be disposed of
      // before the argument's error is passed on.
      ir_instruction_dispose(&ins);
      return *status;
    }
    if (!comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, &value))) {
      ir_instruction_dispose(&ins);
      return comp_status_fail(status, STATUS_NO_MEMORY, "lower_call_expr");
    }
  }
  emit(ctx, &ins, out);
  return comp_status_ok(status);
}

// The entry point for an expression in value position; the helpers call it again for their
// operands. It resets out before anything else, so each path that reports an error without writing
// a result leaves the zero value. A null expression is an invalid argument and not an empty one.
comp_status lower_expr(comp_status* status, lower_context* ctx, const ast_expr* expr, ir_value* out) {
  if (!ctx || !expr || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "lower_expr");
  *out = ir_value{};
  switch (expr->kind) {
    case AST_EXPR_NAME:
      return lower_load_binding(status, ctx, lower_find_binding(ctx, expr->name), &expr->span, out);
    case AST_EXPR_INTEGER: {
      ir_type i64 = i64_type();
      // A literal starts out as i64 whatever its size. The place that uses it converts it to the
      // width it needs, for example lower_local_decl for a typed variable.
      return lower_emit_const(status, ctx, &i64, expr->int_value, &expr->span, out);
    }
    case AST_EXPR_BOOL: {
      ir_type boolean = bool_type();
      return lower_emit_const(status, ctx, &boolean, expr->bool_value ? 1 : 0, &expr->span, out);
    }
    case AST_EXPR_STRING: {
      ir_global* global = lower_create_string_literal(ctx, expr->name);
      if (!global) return report(status, ctx, &expr->span, "failed to create string literal");
      ir_type ptr{IR_TYPE_PTR, 64, 0};
      // No instruction is emitted for a string: its value is the address of the global just made.
      ir_value_make_global(out, &global->name, &ptr);
      return comp_status_ok(status);
    }
    case AST_EXPR_UNARY:
      return lower_unary(status, ctx, expr, out);
    case AST_EXPR_BINARY:
      return lower_binary(status, ctx, expr, out);
    case AST_EXPR_ASSIGN:
      return lower_assignment(status, ctx, expr, out);
    case AST_EXPR_CALL:
      return lower_call_expr(status, ctx, expr, out);
    case AST_EXPR_CAST: {
      ir_type target;
      ast_lower_ir_type_from_spec(&target, expr->type);
      ir_value operand{};
      KX_TRY(lower_expr(status, ctx, expr->operands[0], &operand));
      // Going straight to the coercion matters for a void operand. It reports one as an error,
      // while lower_convert would pass it through unchanged.
      if (ast_lower_ir_type_is_bool(&target)) return lower_coerce_to_bool(status, ctx, &operand, &expr->span, out);
      // A cast converts by value: an 8-bit cast of 300 yields 44.
      return lower_convert(status, ctx, &operand, &target, &expr->span, out);
    }
    case AST_EXPR_SIZEOF:
      return lower_sizeof(status, ctx, expr, out);
    default:  // characters and the kinds no front end makes
      return report(status, ctx, &expr->span, "unsupported expression in code generation");
  }
}

}  // namespace korvex
