// B64 expressions by precedence climbing, one routine per level, emitting
// IR at the builder's current position while they read.
#include <cstring>
#include <vector>

#include "frontend/b64/b64_parser.h"
#include "ir/optimizer.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

b64_expr b64_parse_assignment(b64_expr* out, b64_parser* p);
b64_expr b64_parse_unary(b64_expr* out, b64_parser* p);

ir_type t_i64() { return ir_type{IR_TYPE_I64, 64, 1}; }
ir_type t_ptr() { return ir_type{IR_TYPE_PTR, 64, 0}; }

ir_value const_i64(i64 v) {
  ir_value out;
  ir_type t = t_i64();
  return ir_value_make_const_int(&out, &t, v);
}

b64_expr value_only(ir_value v) {
  b64_expr e{};
  e.value = v;
  return e;
}

b64_expr lvalue(ir_value value, ir_value address, ir_type storage, b64_struct* s) {
  b64_expr e{};
  e.value = value;
  e.is_lvalue = 1;
  e.address = address;
  e.storage_type = storage;
  e.struct_type = s;
  return e;
}

// Whether an expression is a place: storage that is assigned and whose
// address `&` takes (a variable, a global, an element, a member of a
// place, a dereference), at a global's address or a temp with a number.
// Every other value (a literal, an operator's result, a call's result, a
// member of one) has no address of its own.
bool is_place(const b64_expr& e) {
  return e.is_lvalue && (e.address.kind == IR_VALUE_GLOBAL || e.address.id != 0);
}

// The whole value of struct `s` in storage at `address`; a place when the
// storage is a variable's or a global's, else a call's result.
b64_expr struct_value(ir_value address, b64_struct* s, bool place, text_span span) {
  b64_expr e = lvalue(const_i64(0), address, t_i64(), s);
  e.is_lvalue = place ? 1 : 0;
  e.is_struct_value = 1;
  e.span = span;
  return e;
}

// A struct object for the time of one expression (an argument's copy, a
// call's result): a frame slot that comes to life here.
ir_value temporary_struct(b64_parser* p, const b64_struct* s, text_span span) {
  ir_type type = b64_struct_slot_type(s);
  ir_value slot;
  ir_builder_emit_alloca(&slot, &p->builder, &type, &span);
  comp_status started;
  if (slot.id != 0) b64_note_emit(p, ir_builder_emit_lifetime(&started, &p->builder, IR_OP_LIFETIME_START, &slot, &span));
  return slot;
}


// Operands of arithmetic are whole words: a bool from a compare becomes 0 or 1
// across all 64 bits.
ir_value as_i64(b64_parser* p, ir_value v, text_span span) {
  ir_value out;
  return b64_convert(&out, p, v, t_i64(), span);
}

// Addresses must be pointer-like; a bool used as one is widened first.
ir_value as_address(b64_parser* p, ir_value v, text_span span) {
  if (v.type.kind == IR_TYPE_BOOL) return as_i64(p, v, span);
  return v;
}

ir_value zero_like(ir_value v) {
  ir_value out;
  ir_type t = v.type;
  if (!ir_type_is_integer_like(&t)) t = t_i64();
  return ir_value_make_const_int(&out, &t, 0);
}

ir_value load(b64_parser* p, ir_value address, ir_type type, text_span span) {
  ir_value out;
  return b64_load(&out, p, address, type, span);
}

// An operation on two constants is the constant it gives, folded as the
// optimizer folds it, so that a sum of a million literals is one value and
// not an instruction per term. What the optimizer leaves to run time (a
// division by zero, the one signed division that overflows) is emitted.
bool fold_constants(ir_opcode opcode, ir_type result_type, ir_value lhs, ir_value rhs, ir_value* out) {
  if (lhs.kind != IR_VALUE_CONST_INT || rhs.kind != IR_VALUE_CONST_INT) return false;
  ir_operand operands[2]{};
  operands[0].kind = operands[1].kind = IR_OPERAND_VALUE;
  operands[0].value = lhs;
  operands[1].value = rhs;
  ir_instruction folded{};
  folded.opcode = opcode;
  folded.result_type = result_type;
  folded.operands = vector{operands, sizeof(ir_operand), 2, 2, nullptr};
  i64 value;
  if (!optimizer_try_fold_instruction(&folded, &value)) return false;
  ir_value_make_const_int(out, &result_type, value);
  return true;
}

ir_value divide(b64_parser* p, ir_opcode opcode, ir_value l, ir_value r, text_span span);
ir_value compare(b64_parser* p, ir_opcode opcode, ir_value lhs, ir_value rhs, text_span span);

ir_value binary(b64_parser* p, ir_opcode opcode, ir_value lhs, ir_value rhs, text_span span) {
  ir_value out;
  ir_type t = t_i64();
  ir_value l = as_i64(p, lhs, span);
  ir_value r = as_i64(p, rhs, span);
  if (opcode == IR_OP_DIV || opcode == IR_OP_REM) return divide(p, opcode, l, r, span);
  if (fold_constants(opcode, t, l, r, &out)) return out;
  return ir_builder_emit_binary(&out, &p->builder, opcode, &t, &l, &r, &span);
}

// a / b and a % b, the operands whole words. A signed quotient truncates
// toward zero and the remainder takes the dividend's sign; the most negative
// value divided by -1 wraps as all B64 arithmetic does (quotient the
// dividend negated, remainder 0), where the machine's divide faults, so a
// divisor of -1 is a negation and a divisor known only at run time is
// compared with -1 and branches around the divide. A divisor that is the
// constant 0 is refused. A pointer dividend divides unsigned, where -1 is
// no special case.
ir_value divide(b64_parser* p, ir_opcode opcode, ir_value l, ir_value r, text_span span) {
  ir_value out;
  ir_type t = t_i64();
  const bool is_signed = l.type.is_signed;
  // What a division by -1 gives: the dividend negated, remainder 0.
  auto by_minus_one_value = [&] {
    return opcode == IR_OP_DIV ? binary(p, IR_OP_SUB, const_i64(0), l, span) : const_i64(0);
  };
  if (r.kind == IR_VALUE_CONST_INT) {
    const i64 divisor = ir_value_const_int(&r);
    if (divisor == 0) {
      b64_error_named(p, span, "division by zero", sv(opcode == IR_OP_DIV ? "/" : "%"));
      return const_i64(0);
    }
    if (divisor == -1 && is_signed) return by_minus_one_value();
    if (fold_constants(opcode, t, l, r, &out)) return out;
    return ir_builder_emit_binary(&out, &p->builder, opcode, &t, &l, &r, &span);
  }
  if (!is_signed) return ir_builder_emit_binary(&out, &p->builder, opcode, &t, &l, &r, &span);
  ir_basic_block* by_minus_one = b64_new_block(p, "div_minus_one");
  ir_basic_block* by_other = b64_new_block(p, "div_other");
  ir_basic_block* end = b64_new_block(p, "div_end");
  if (!by_minus_one || !by_other || !end) return ir_builder_emit_binary(&out, &p->builder, opcode, &t, &l, &r, &span);
  comp_status s;
  ir_value is_minus_one = compare(p, IR_OP_CMP_EQ, r, const_i64(-1), span);
  b64_note_emit(p, ir_builder_emit_cond_branch(&s, &p->builder, &is_minus_one, by_minus_one, by_other, &span));
  ir_builder_set_block(&p->builder, by_minus_one);
  ir_value wrapped = by_minus_one_value();
  b64_note_emit(p, ir_builder_emit_branch(&s, &p->builder, end, &span));
  ir_builder_set_block(&p->builder, by_other);
  ir_value divided;
  ir_builder_emit_binary(&divided, &p->builder, opcode, &t, &l, &r, &span);
  b64_note_emit(p, ir_builder_emit_branch(&s, &p->builder, end, &span));
  ir_builder_set_block(&p->builder, end);
  ir_builder_emit_phi(&out, &p->builder, &t, &span);
  b64_note_emit(p, ir_builder_phi_add_incoming(&s, &p->builder, &out, &wrapped, by_minus_one));
  b64_note_emit(p, ir_builder_phi_add_incoming(&s, &p->builder, &out, &divided, by_other));
  return out;
}

ir_value compare(b64_parser* p, ir_opcode opcode, ir_value lhs, ir_value rhs, text_span span) {
  ir_value out;
  // Both sides at one width: a bool compared with a word is widened.
  if (lhs.type.bits != rhs.type.bits) {
    lhs = as_i64(p, lhs, span);
    rhs = as_i64(p, rhs, span);
  }
  ir_type b;
  if (fold_constants(opcode, b64_t_bool(&b), lhs, rhs, &out)) return out;
  return ir_builder_emit_cmp(&out, &p->builder, opcode, &lhs, &rhs, &span);
}

// After the nesting limit: skip the rest of the construct, keeping brackets
// balanced, up to the token that ends the enclosing expression.
void skip_nested_expression(b64_parser* p) {
  u32 balance = 0;
  for (;;) {
    b64_token_kind kind = b64_cur_kind(p);
    if (kind == B64_TOK_EOF) return;
    if (kind == B64_TOK_LPAREN || kind == B64_TOK_LBRACKET) {
      ++balance;
    } else if (kind == B64_TOK_RPAREN || kind == B64_TOK_RBRACKET) {
      if (balance == 0) return;
      --balance;
    } else if (balance == 0 && (kind == B64_TOK_SEMICOLON || kind == B64_TOK_COMMA ||
                                kind == B64_TOK_LBRACE || kind == B64_TOK_RBRACE)) {
      return;
    }
    b64_adv(p);
  }
}

// Raises the nesting depth; at the limit reports, skips and gives false.
bool enter_nested(b64_parser* p) {
  if (p->expression_depth >= B64_MAX_EXPRESSION_DEPTH) {
    b64_token t;
    b64_cur(&t, p);
    b64_error(p, t.span, "expression nested too deeply");
    skip_nested_expression(p);
    return false;
  }
  ++p->expression_depth;
  return true;
}

// ---- primary --------------------------------------------------------------

// An argument for a struct parameter: a value of that struct, passed as
// its word when it has 8 bytes, else as the address of a copy that lives
// until the call returns (its slot is listed in `copies`).
ir_value struct_argument(b64_parser* p, const b64_struct* s, const b64_expr& arg, text_span span,
                         std::vector<ir_value>* copies) {
  if (!b64_is_value_of_struct(p, s, arg, span)) return const_i64(0);
  if (b64_struct_passed_in_register(s)) return load(p, arg.address, t_i64(), span);
  ir_value copy = temporary_struct(p, s, span);
  if (copy.id == 0) return const_i64(0);
  comp_status copied;
  b64_note_emit(p, b64_copy_struct(&copied, p, copy, arg.address, s->size, span));
  copies->push_back(copy);
  return copy;
}

b64_expr parse_call(b64_expr* out, b64_parser* p, const b64_token& name) {
  b64_adv(p);  // name
  b64_adv(p);  // (
  constexpr u64 kMaxArguments = 64;
  ir_value args[kMaxArguments + 1];  // and a struct result's address
  u64 count = 0, given = 0;
  // A callee declared before the call: each argument takes the type of its
  // parameter, as a store into it would (a bool parameter gets 0 or 1),
  // and a struct crosses the call as C passes it.
  const b64_function* callee = b64_find_unit_function(p, name.text);
  b64_struct* result_struct = callee ? b64_struct_value(callee->result.type, callee->result.struct_type) : nullptr;
  ir_value result_slot{};
  if (result_struct) {
    result_slot = temporary_struct(p, result_struct, name.span);
    if (b64_struct_returned_by_address(result_struct)) args[count++] = result_slot;
  }
  const u64 limit = count + kMaxArguments;
  std::vector<ir_value> copies;
  bool early_struct = false;
  if (b64_cur_kind(p) != B64_TOK_RPAREN) {
    do {
      const text_span start = b64_cur_span(p);
      b64_expr arg;
      b64_parse_expression(&arg, p);
      const text_span span = b64_span_since(p, start);
      const b64_value_type* param =
          callee && given < callee->params.count ? vector_get<b64_value_type>(&callee->params, given) : nullptr;
      const b64_struct* param_struct = param ? b64_struct_value(param->type, param->struct_type) : nullptr;
      ir_value v;
      if (param_struct) {
        v = struct_argument(p, param_struct, arg, span, &copies);
      } else if (!callee && arg.is_struct_value) {
        // How the struct crosses depends on the parameter, which is not
        // known yet.
        if (!early_struct)
          b64_error_named(p, name.span,
                          "a function with a bool or struct parameter or result must be declared before its first call",
                          name.text);
        early_struct = true;
        v = const_i64(0);
      } else {
        v = b64_word(p, arg);
        if (param) b64_convert(&v, p, v, param->type, name.span);
        // Callees read every argument as a whole 64-bit word.
        v = as_i64(p, v, name.span);
      }
      if (count < limit) args[count++] = v;
      ++given;
    } while (b64_match(p, B64_TOK_COMMA));
  }
  b64_expect(p, B64_TOK_RPAREN);
  comp_status checked;
  if (!early_struct) b64_note_emit(p, b64_check_call(&checked, p, name.text, given, name.span));
  // Every call yields a word, but for a void function, which yields none,
  // and a struct result given back at the address it was handed.
  ir_type ret = t_i64();
  if (callee && callee->result.type.kind == IR_TYPE_VOID) b64_t_void(&ret);
  if (result_struct && b64_struct_returned_by_address(result_struct)) ret = t_ptr();
  ir_value result;
  ir_builder_emit_call(&result, &p->builder, &name.text, &ret, args, count, &name.span);
  for (const ir_value& copy : copies) {
    comp_status ended;
    b64_note_emit(p, ir_builder_emit_lifetime(&ended, &p->builder, IR_OP_LIFETIME_END, &copy, &name.span));
  }
  if (result_struct && result_slot.id != 0) {
    if (!b64_struct_returned_by_address(result_struct) && result.id != 0) {
      comp_status stored;
      b64_note_emit(p, ir_builder_emit_store(&stored, &p->builder, &result_slot, &result, &name.span));
    }
    return *out = struct_value(result_slot, result_struct, false, name.span);
  }
  if (result.id == 0) {
    *out = b64_expr{};
    out->no_value = 1;
    out->span = name.span;
    return *out;
  }
  if (callee && callee->result.type.kind == IR_TYPE_BOOL) b64_bool_from_byte(&result, p, result, name.span);
  return *out = value_only(result);
}

b64_expr parse_name(b64_expr* out, b64_parser* p, const b64_token& name) {
  b64_adv(p);
  if (b64_var* v = b64_find_var(p, name.text)) {
    if (b64_struct* s = b64_struct_value(v->type, v->struct_type)) return *out = struct_value(v->slot, s, true, name.span);
    ir_value value = load(p, v->slot, v->type, name.span);
    return *out = lvalue(value, v->slot, v->type, v->struct_type);
  }
  if (b64_global* g = b64_find_global(p, name.text)) {
    ir_value address;
    ir_type ptr = t_ptr();
    ir_value_make_global(&address, &g->global->name, &ptr);
    if (b64_struct* s = b64_struct_value(g->type, g->struct_type)) {
      *out = struct_value(address, s, true, name.span);
    } else {
      ir_value value = load(p, address, g->type, name.span);
      *out = lvalue(value, address, g->type, g->struct_type);
    }
    if (g->global->is_constant) out->constant = g;
    return *out;
  }
  if (ir_global* g = ir_module_find_global(p->module, &name.text)) {
    ir_value address;
    ir_type ptr = t_ptr();
    ir_value_make_global(&address, &g->name, &ptr);
    ir_value value = load(p, address, g->value_type, name.span);
    return *out = lvalue(value, address, g->value_type, nullptr);
  }
  if (ir_function* f = b64_find_function(p, name.text)) {
    ir_value address;
    ir_type ptr = t_ptr();
    ir_value_make_global(&address, &f->name, &ptr);
    *out = value_only(address);
    out->names_function = 1;
    return *out;
  }
  // `P { x: 1 }` builds no struct value: said once, the braces passed over.
  if (b64_find_struct(p, name.text) && b64_cur_kind(p) == B64_TOK_LBRACE) {
    b64_error_named(p, name.span, "struct literals are not supported (set each member of a variable)", name.text);
    u32 depth = 0;
    do {
      const b64_token_kind kind = b64_cur_kind(p);
      if (kind == B64_TOK_EOF) break;
      depth += kind == B64_TOK_LBRACE;
      depth -= kind == B64_TOK_RBRACE;
      b64_adv(p);
    } while (depth != 0);
    *out = b64_expr{};
    out->refused = 1;
    return *out;
  }
  // A name a misspelt declaration would have made has had its message.
  if (b64_declared_by_misspelling(p, name.text))
    p->had_error = 1;
  else
    b64_error_named(p, name.span, "undefined identifier", name.text);
  *out = b64_expr{};
  out->refused = 1;
  return *out;
}

b64_expr parse_primary(b64_expr* out, b64_parser* p) {
  b64_token t;
  b64_cur(&t, p);
  switch (t.kind) {
    case B64_TOK_INT_LITERAL:
    case B64_TOK_CHAR_LITERAL:
      b64_adv(p);
      return *out = value_only(const_i64(t.value));
    case B64_TOK_TRUE: b64_adv(p); return *out = value_only(const_i64(1));
    case B64_TOK_FALSE: b64_adv(p); return *out = value_only(const_i64(0));
    case B64_TOK_STRING_LITERAL: {
      b64_adv(p);
      ir_value v;
      b64_make_string_literal(&v, p, t.decoded);
      return *out = value_only(v);
    }
    case B64_TOK_LPAREN:
      b64_adv(p);
      b64_parse_expression(out, p);
      b64_expect(p, B64_TOK_RPAREN);
      return *out;
    case B64_TOK_IDENTIFIER: {
      b64_token next;
      b64_lexer_peek(&next, p->lexer);
      if (next.kind == B64_TOK_LPAREN) return parse_call(out, p, t);
      return parse_name(out, p, t);
    }
    default:
      b64_error(p, t.span, "unexpected token in expression");
      b64_adv(p);
      return *out = b64_expr{};
  }
}

// ---- postfix --------------------------------------------------------------

// The field `member` of the struct of `e`; a value of no struct, or a
// struct without that member, is refused at the member's name.
const b64_field* find_field(b64_parser* p, const b64_expr& e, const b64_token& member) {
  const b64_struct* s = e.struct_type;
  if (!s) {
    b64_error_named(p, member.span, "a value that is not a struct has no member", member.text);
    return nullptr;
  }
  for (u64 i = 0; i < s->fields.count; ++i) {
    const b64_field* f = vector_get<b64_field>(&s->fields, i);
    if (sv_equal(f->name, member.text)) return f;
  }
  b64_errorf(p, member.span, "struct '%.*s' has no member '%.*s'", static_cast<int>(s->name.length), s->name.data,
             static_cast<int>(member.text.length), member.text.data);
  return nullptr;
}

// The '[', '.' and '->' steps after an operand.
b64_expr parse_postfix_steps(b64_expr* out, b64_parser* p, b64_expr e) {
  for (;;) {
    b64_token op;
    b64_cur(&op, p);
    if (op.kind == B64_TOK_LBRACKET) {
      b64_adv(p);
      b64_expr index;
      b64_parse_expression(&index, p);
      b64_expect(p, B64_TOK_RBRACKET);
      if (e.refused) continue;
      ir_value offset;
      b64_scale_index_8(&offset, p, b64_word(p, index), op.span);
      ir_value base = as_address(p, b64_word(p, e), op.span);
      ir_value address;
      ir_type ptr = t_ptr();
      ir_builder_emit_gep(&address, &p->builder, &base, &offset, &ptr, &op.span);
      ir_value value = load(p, address, t_i64(), op.span);
      e = lvalue(value, address, t_i64(), nullptr);
    } else if (op.kind == B64_TOK_DOT || op.kind == B64_TOK_ARROW) {
      b64_adv(p);
      b64_token member;
      b64_cur(&member, p);
      if (member.kind != B64_TOK_IDENTIFIER) {
        b64_error(p, op.span,
                  op.kind == B64_TOK_DOT ? "expected member name after '.'" : "expected member name after '->'");
        // What the operand is used for says nothing more.
        e = b64_expr{};
        e.refused = 1;
        break;
      }
      b64_adv(p);
      if (e.refused) continue;
      // A struct value's fields are reached with '.', a pointer's with '->'
      // (a pointer to a struct holds the address alone); a struct value is
      // no address, which its first word would be taken for.
      if (op.kind == B64_TOK_DOT && e.struct_type && !e.is_struct_value) {
        b64_error(p, op.span, "member access with '.' on a pointer, use '->'");
        e = b64_expr{};
        continue;
      }
      if (op.kind == B64_TOK_ARROW && e.is_struct_value) {
        b64_error(p, op.span, "member access with '->' on a struct value, use '.'");
        e = b64_expr{};
        continue;
      }
      const b64_field* field = find_field(p, e, member);
      if (!field) {
        e = b64_expr{};
        continue;
      }
      ir_value base = op.kind == B64_TOK_DOT ? e.address : as_address(p, b64_word(p, e), op.span);
      ir_value offset = const_i64(field->offset);
      ir_value address;
      ir_type ptr = t_ptr();
      ir_builder_emit_gep(&address, &p->builder, &base, &offset, &ptr, &op.span);
      ir_value value = load(p, address, field->type, op.span);
      // A member of a place is a place (of a `const` global, constant); a
      // member of a call's result is a value.
      const bool place = op.kind == B64_TOK_ARROW || is_place(e);
      const b64_global* constant = op.kind == B64_TOK_DOT ? e.constant : nullptr;
      e = lvalue(value, address, field->type, field->struct_type);
      e.is_lvalue = place ? 1 : 0;
      e.constant = constant;
    } else {
      break;
    }
  }
  return *out = e;
}

b64_expr parse_postfix(b64_expr* out, b64_parser* p) {
  b64_expr e;
  parse_primary(&e, p);
  return parse_postfix_steps(out, p, e);
}

// ---- unary ----------------------------------------------------------------

b64_expr parse_cast(b64_expr* out, b64_parser* p) {
  b64_token keyword;
  b64_cur(&keyword, p);
  b64_adv(p);  // cast
  if (!b64_expect(p, B64_TOK_LT)) return parse_postfix(out, p);
  ir_type target;
  b64_struct* s = nullptr;
  const text_span type_span = b64_cur_span(p);
  b64_parse_type_ex(&target, p, &s);
  // A conversion to void would leave nothing to use as the value, and a
  // word is no struct's whole value.
  if (target.kind == IR_TYPE_VOID) {
    b64_error(p, keyword.span, "cannot cast to void");
    b64_t_i64(&target);
  } else if (b64_struct_value(target, s)) {
    b64_error_named(p, type_span, "cannot cast to a struct value (cast to a pointer to it and use '->')", s->name);
    s = nullptr;
  }
  if (!b64_expect(p, B64_TOK_GT)) return parse_postfix(out, p);
  b64_token open;
  b64_cur(&open, p);
  if (!b64_expect(p, B64_TOK_LPAREN)) return parse_postfix(out, p);
  b64_expr inner;
  b64_parse_expression(&inner, p);
  if (!b64_expect(p, B64_TOK_RPAREN)) return *out = inner;
  ir_value v;
  ir_value word = b64_word(p, inner);
  ir_builder_emit_cast(&v, &p->builder, &word, &target, &open.span);
  // A pointer to a struct leads '->' to its members, as a variable of
  // that type does; the steps after the cast apply to its value, as they
  // do after a call.
  b64_expr cast = value_only(v);
  cast.struct_type = s;
  return parse_postfix_steps(out, p, cast);
}

b64_expr parse_sizeof(b64_expr* out, b64_parser* p) {
  b64_adv(p);  // sizeof
  b64_expect(p, B64_TOK_LPAREN);
  b64_struct* s = nullptr;
  ir_type t;
  b64_parse_type_ex(&t, p, &s);
  b64_expect(p, B64_TOK_RPAREN);
  i64 size;
  if (s && t.kind == IR_TYPE_I64) {
    size = s->size;  // a struct itself; a pointer to one is 8 bytes
  } else if (t.kind == IR_TYPE_VOID) {
    size = 0;
  } else {
    size = ir_type_size(&t);
  }
  return *out = value_only(const_i64(size));
}

// Whether a token can begin an operand.
bool begins_operand(b64_token_kind kind) {
  switch (kind) {
    case B64_TOK_IDENTIFIER:
    case B64_TOK_INT_LITERAL:
    case B64_TOK_STRING_LITERAL:
    case B64_TOK_CHAR_LITERAL:
    case B64_TOK_TRUE:
    case B64_TOK_FALSE:
    case B64_TOK_LPAREN:
    case B64_TOK_MINUS:
    case B64_TOK_BANG:
    case B64_TOK_TILDE:
    case B64_TOK_STAR:
    case B64_TOK_AMPERSAND:
    case B64_TOK_CAST:
    case B64_TOK_SIZEOF: return true;
    default: return false;
  }
}

// `++` and `--` are no B64 operators. Read as two '+' or '-' they fail at a
// token that says nothing of them (`i++;` at the second '+', `i--;` at the
// ';'), so the pair is refused by name, once, where an operand must begin:
// a '+' next to another '+', or a '-' right after another '-' with no
// operand after it (`a--b` and `--x` stay negations, as they read). True
// when refused; the operand of a prefix `++x` is read on.
bool refuse_step_operator(b64_expr* out, b64_parser* p, const b64_token& op) {
  if (op.kind != B64_TOK_PLUS && op.kind != B64_TOK_MINUS) return false;
  const string_view text = p->lexer->text;
  const char sign = op.kind == B64_TOK_PLUS ? '+' : '-';
  const bool after_sign = op.span.start > 0 && text.data[op.span.start - 1] == sign;
  b64_token next;
  b64_lexer_peek(&next, p->lexer);
  const bool before_sign = next.kind == op.kind && next.span.start == op.span.end;
  if (op.kind == B64_TOK_MINUS ? !after_sign || begins_operand(next.kind) : !after_sign && !before_sign) return false;
  const u32 start = after_sign ? op.span.start - 1 : op.span.start;
  const text_span pair{op.span.file_id, start, start + 2};
  b64_error_named(p, pair,
                  op.kind == B64_TOK_PLUS ? "B64 has no increment operator (write += 1)"
                                          : "B64 has no decrement operator (write -= 1)",
                  string_view{text.data + start, 2});
  b64_adv(p);
  *out = b64_expr{};
  out->refused = 1;
  if (after_sign) return true;
  b64_adv(p);  // the second '+' of a prefix `++`
  b64_expr operand;
  b64_parse_unary(&operand, p);
  return true;
}

b64_expr b64_parse_unary(b64_expr* out, b64_parser* p) {
  b64_token op;
  b64_cur(&op, p);
  if (refuse_step_operator(out, p, op)) return *out;
  switch (op.kind) {
    case B64_TOK_MINUS:
    case B64_TOK_BANG:
    case B64_TOK_TILDE:
    case B64_TOK_STAR:
    case B64_TOK_AMPERSAND: break;
    case B64_TOK_CAST: return parse_cast(out, p);
    case B64_TOK_SIZEOF: return parse_sizeof(out, p);
    default: return parse_postfix(out, p);
  }
  b64_adv(p);
  b64_expr operand;
  if (!enter_nested(p)) return *out = b64_expr{};
  const text_span operand_start = b64_cur_span(p);
  b64_parse_unary(&operand, p);
  --p->expression_depth;
  // The place or address of a name already reported is reported no more.
  if (operand.refused && (op.kind == B64_TOK_STAR || op.kind == B64_TOK_AMPERSAND)) return *out = operand;
  if (op.kind == B64_TOK_AMPERSAND) {
    // A function's name gives its address, with '&' or without.
    if (operand.names_function) return *out = value_only(operand.value);
    // Only a place has an address: a value computed or given back (a
    // literal, `x + 1`, a call) is in no storage to point at.
    if (!is_place(operand)) {
      b64_error_named(p, op.span, "expression is not addressable", b64_span_text(p, b64_span_since(p, operand_start)));
      *out = b64_expr{};
      out->refused = 1;
      return *out;
    }
    // A slot's temp carries the type of its contents; as a value the
    // address is a pointer. A struct's address leads '->' to its members.
    ir_value address = operand.address;
    address.type = t_ptr();
    *out = value_only(address);
    out->struct_type = operand.is_struct_value ? operand.struct_type : nullptr;
    return *out;
  }
  const ir_value word = b64_word(p, operand);
  switch (op.kind) {
    case B64_TOK_MINUS: return *out = value_only(binary(p, IR_OP_SUB, const_i64(0), word, op.span));
    case B64_TOK_BANG: return *out = value_only(compare(p, IR_OP_CMP_EQ, word, zero_like(word), op.span));
    case B64_TOK_TILDE: return *out = value_only(binary(p, IR_OP_XOR, word, const_i64(-1), op.span));
    case B64_TOK_STAR: {
      if (word.kind == IR_VALUE_CONST_INT) {
        b64_error(p, op.span, "cannot dereference a constant address");
        return *out = b64_expr{};
      }
      ir_value address = as_address(p, word, op.span);
      ir_value value = load(p, address, t_i64(), op.span);
      return *out = lvalue(value, address, t_i64(), nullptr);
    }
    default: break;  // the first switch let no other token through
  }
  internal_error("b64_parse_unary", "token %s is no prefix operator", b64_token_kind_name(op.kind));
}

// ---- binary levels --------------------------------------------------------

struct op_map {
  b64_token_kind token;
  ir_opcode opcode;
};

using level_fn = b64_expr (*)(b64_expr*, b64_parser*);

ir_opcode find_op(const op_map* ops, u64 count, b64_token_kind token) {
  for (u64 i = 0; i < count; ++i)
    if (ops[i].token == token) return ops[i].opcode;
  return IR_OP_NOP;
}

// `&=`, `|=` and `^=` are no B64 operators. Read as '&' and '=' they fail
// at the '=' and again after it, naming nothing, so an operator written
// right before a '=' is refused by name, once, with the assignment to write
// instead; the right side is read on. True when refused.
bool refuse_bitwise_assignment(b64_expr* out, b64_parser* p, const b64_token& op, text_span left) {
  if (op.kind != B64_TOK_AMPERSAND && op.kind != B64_TOK_PIPE && op.kind != B64_TOK_CARET) return false;
  b64_token next;
  b64_lexer_peek(&next, p->lexer);
  if (next.kind != B64_TOK_EQ || next.span.start != op.span.end) return false;
  const string_view target = b64_span_text(p, left);
  const string_view written = b64_span_text(p, op.span);
  b64_adv(p);  // the operator
  b64_adv(p);  // '='
  const text_span right_start = b64_cur_span(p);
  b64_expr right;
  b64_parse_expression(&right, p);
  const string_view value = b64_span_text(p, b64_span_since(p, right_start));
  // A right side of more than one token is written in parentheses, as an
  // operator in it may bind more loosely than the one it joins.
  const bool one_token = p->lexer->previous.start == right_start.start;
  const int t = static_cast<int>(target.length), v = static_cast<int>(value.length);
  b64_errorf(p, text_span{op.span.file_id, op.span.start, next.span.end},
             "B64 has no '%.*s=' operator (write %.*s = %.*s %.*s %s%.*s%s)", static_cast<int>(written.length),
             written.data, t, target.data, t, target.data, static_cast<int>(written.length), written.data,
             one_token ? "" : "(", v, value.data, one_token ? "" : ")");
  *out = b64_expr{};
  out->refused = 1;
  return true;
}

// One left-associative level: arithmetic emits an i64 binary op, compares a
// bool compare.
template <u64 N>
b64_expr parse_level(b64_expr* out, b64_parser* p, const op_map (&ops)[N], level_fn next, bool is_compare) {
  const text_span start = b64_cur_span(p);
  b64_expr left;
  next(&left, p);
  for (;;) {
    b64_token op;
    b64_cur(&op, p);
    ir_opcode opcode = find_op(ops, N, op.kind);
    if (opcode == IR_OP_NOP) break;
    if (refuse_bitwise_assignment(&left, p, op, b64_span_since(p, start))) break;
    b64_adv(p);
    b64_expr right;
    next(&right, p);
    const ir_value l = b64_word(p, left);
    const ir_value r = b64_word(p, right);
    left = value_only(is_compare ? compare(p, opcode, l, r, op.span) : binary(p, opcode, l, r, op.span));
  }
  return *out = left;
}

constexpr op_map kMultiplicative[] = {
    {B64_TOK_STAR, IR_OP_MUL}, {B64_TOK_SLASH, IR_OP_DIV}, {B64_TOK_PERCENT, IR_OP_REM}};
constexpr op_map kShift[] = {{B64_TOK_LT_LT, IR_OP_SHL}, {B64_TOK_GT_GT, IR_OP_SHR}};
constexpr op_map kAdditive[] = {{B64_TOK_PLUS, IR_OP_ADD}, {B64_TOK_MINUS, IR_OP_SUB}};
constexpr op_map kRelational[] = {{B64_TOK_LT, IR_OP_CMP_LT},
                                  {B64_TOK_GT, IR_OP_CMP_GT},
                                  {B64_TOK_LT_EQ, IR_OP_CMP_LE},
                                  {B64_TOK_GT_EQ, IR_OP_CMP_GE}};
constexpr op_map kEquality[] = {{B64_TOK_EQ_EQ, IR_OP_CMP_EQ}, {B64_TOK_BANG_EQ, IR_OP_CMP_NE}};
constexpr op_map kBitAnd[] = {{B64_TOK_AMPERSAND, IR_OP_AND}};
constexpr op_map kBitXor[] = {{B64_TOK_CARET, IR_OP_XOR}};
constexpr op_map kBitOr[] = {{B64_TOK_PIPE, IR_OP_OR}};

b64_expr parse_multiplicative(b64_expr* out, b64_parser* p) {
  return parse_level(out, p, kMultiplicative, b64_parse_unary, false);
}
b64_expr parse_shift(b64_expr* out, b64_parser* p) { return parse_level(out, p, kShift, parse_multiplicative, false); }
b64_expr parse_additive(b64_expr* out, b64_parser* p) { return parse_level(out, p, kAdditive, parse_shift, false); }
b64_expr parse_relational(b64_expr* out, b64_parser* p) {
  return parse_level(out, p, kRelational, parse_additive, true);
}
b64_expr parse_equality(b64_expr* out, b64_parser* p) {
  return parse_level(out, p, kEquality, parse_relational, true);
}
b64_expr parse_bitwise_and(b64_expr* out, b64_parser* p) {
  return parse_level(out, p, kBitAnd, parse_equality, false);
}
b64_expr parse_bitwise_xor(b64_expr* out, b64_parser* p) {
  return parse_level(out, p, kBitXor, parse_bitwise_and, false);
}
b64_expr parse_bitwise_or(b64_expr* out, b64_parser* p) {
  return parse_level(out, p, kBitOr, parse_bitwise_xor, false);
}

// ---- short circuit --------------------------------------------------------

b64_expr parse_logical_and(b64_expr* out, b64_parser* p);

// a && b: 0 when a is 0, else b's own value; a || b: 1 when a is not 0, else
// b's value. The result is an i64 read back from a fresh slot.
b64_expr parse_short_circuit(b64_expr* out, b64_parser* p, bool is_and) {
  level_fn operand = is_and ? parse_bitwise_or : parse_logical_and;
  b64_expr left;
  operand(&left, p);
  u32 op_kind = is_and ? B64_TOK_AMP_AMP : B64_TOK_PIPE_PIPE;
  for (;;) {
    b64_token op;
    b64_cur(&op, p);
    if (op.kind != op_kind) break;
    ir_basic_block* rhs = b64_new_block(p, is_and ? "land_rhs" : "lor_rhs");
    ir_basic_block* end = b64_new_block(p, is_and ? "land_end" : "lor_end");
    ir_basic_block* fixed = b64_new_block(p, is_and ? "land_false" : "lor_true");
    if (!rhs || !end || !fixed) {
      b64_adv(p);
      break;
    }
    const ir_value tested = b64_word(p, left);
    ir_value zero = zero_like(tested);
    ir_value cond;
    ir_builder_emit_cmp(&cond, &p->builder, IR_OP_CMP_NE, &tested, &zero, &op.span);
    ir_type i64t = t_i64();
    ir_value slot;
    ir_builder_emit_alloca(&slot, &p->builder, &i64t, &op.span);
    if (slot.id == 0) {
      b64_adv(p);
      break;
    }
    comp_status s;
    if (is_and) {
      b64_note_emit(p, ir_builder_emit_cond_branch(&s, &p->builder, &cond, rhs, fixed, &op.span));
    } else {
      b64_note_emit(p, ir_builder_emit_cond_branch(&s, &p->builder, &cond, fixed, rhs, &op.span));
    }
    b64_adv(p);
    ir_builder_set_block(&p->builder, rhs);
    b64_expr right;
    operand(&right, p);
    // The slot is a whole word: a bool right side is widened first.
    b64_note_emit(p, b64_store(&s, p, slot, i64t, b64_word(p, right), op.span));
    if (!b64_terminated(p->builder.block)) b64_note_emit(p, ir_builder_emit_branch(&s, &p->builder, end, &op.span));
    ir_builder_set_block(&p->builder, fixed);
    ir_value fixed_value = const_i64(is_and ? 0 : 1);
    b64_note_emit(p, ir_builder_emit_store(&s, &p->builder, &slot, &fixed_value, &op.span));
    if (!b64_terminated(p->builder.block)) b64_note_emit(p, ir_builder_emit_branch(&s, &p->builder, end, &op.span));
    ir_builder_set_block(&p->builder, end);
    left = value_only(load(p, slot, i64t, op.span));
  }
  return *out = left;
}

b64_expr parse_logical_and(b64_expr* out, b64_parser* p) { return parse_short_circuit(out, p, true); }
b64_expr parse_logical_or(b64_expr* out, b64_parser* p) { return parse_short_circuit(out, p, false); }

// ---- assignment -----------------------------------------------------------

ir_opcode compound_opcode(b64_token_kind kind) {
  switch (kind) {
    case B64_TOK_PLUS_EQ: return IR_OP_ADD;
    case B64_TOK_MINUS_EQ: return IR_OP_SUB;
    case B64_TOK_STAR_EQ: return IR_OP_MUL;
    case B64_TOK_SLASH_EQ: return IR_OP_DIV;
    case B64_TOK_PERCENT_EQ: return IR_OP_REM;
    case B64_TOK_LT_LT_EQ: return IR_OP_SHL;
    case B64_TOK_GT_GT_EQ: return IR_OP_SHR;
    default: return IR_OP_NOP;
  }
}

// Puts the value of `e` into the place of type `target` at `address` (see
// b64_assign) and gives the word stored (0 for a struct's).
ir_value assign_value(b64_parser* p, ir_value address, const b64_value_type& target, const b64_expr& e,
                      text_span span) {
  comp_status s;
  if (const b64_struct* st = b64_struct_value(target.type, target.struct_type)) {
    if (b64_is_value_of_struct(p, st, e, span)) b64_note_emit(p, b64_copy_struct(&s, p, address, e.address, st->size, span));
    return const_i64(0);
  }
  ir_value converted;
  b64_convert(&converted, p, b64_word(p, e), target.type, span);
  b64_note_emit(p, b64_store_converted(&s, p, address, converted, span));
  return converted;
}

b64_expr b64_parse_assignment(b64_expr* out, b64_parser* p) {
  if (!enter_nested(p)) return *out = b64_expr{};
  const u64 errors_before = p->sink ? p->sink->error_count : 0;
  const text_span left_span = b64_cur_span(p);
  b64_expr left;
  parse_logical_or(&left, p);
  b64_token op;
  b64_cur(&op, p);
  ir_opcode opcode = compound_opcode(op.kind);
  if (op.kind != B64_TOK_EQ && opcode == IR_OP_NOP) {
    --p->expression_depth;
    return *out = left;
  }
  b64_adv(p);
  b64_expr right;
  if (!is_place(left) || left.constant) {
    // A `const` global lies in read-only memory: it is never assigned. A
    // left side that was already refused (an undefined name) is not
    // refused again as a place.
    if (left.constant)
      b64_error_named(p, left_span, "cannot assign to constant", left.constant->global->name);
    else if (!left.refused && (!p->sink || p->sink->error_count == errors_before))
      b64_error(p, op.span, "left side of assignment is not assignable");
    b64_parse_assignment(&right, p);
    --p->expression_depth;
    return *out = left;
  }
  const text_span right_start = b64_cur_span(p);
  b64_parse_assignment(&right, p);
  const b64_value_type target{left.storage_type, left.is_struct_value ? left.struct_type : nullptr};
  ir_value stored;
  if (opcode == IR_OP_NOP) {
    stored = assign_value(p, left.address, target, right, b64_span_since(p, right_start));
  } else {
    // A compound assignment computes on the place's word; a struct value
    // has none.
    ir_value current = left.is_struct_value ? b64_word(p, left) : load(p, left.address, left.storage_type, op.span);
    const b64_expr computed = value_only(binary(p, opcode, current, b64_word(p, right), op.span));
    stored = left.is_struct_value ? const_i64(0) : assign_value(p, left.address, target, computed, op.span);
  }
  --p->expression_depth;
  // An assignment is no place; its value is what was stored (a struct's
  // whole value, now in the left side's storage).
  if (left.is_struct_value) return *out = struct_value(left.address, left.struct_type, false, left.span);
  return *out = value_only(stored);
}

}  // namespace

ir_value b64_word(b64_parser* p, const b64_expr& e) {
  if (e.is_struct_value) {
    b64_error_named(p, e.span, "a struct value is not a word (use one of its members)", b64_span_text(p, e.span));
    return const_i64(0);
  }
  if (e.no_value && e.span.end > e.span.start) {
    b64_error_named(p, e.span, "a call of a void function gives no value", b64_span_text(p, e.span));
    return const_i64(0);
  }
  return e.value;
}

// A name already reported says nothing more.
bool b64_is_value_of_struct(b64_parser* p, const b64_struct* s, const b64_expr& e, text_span span) {
  if (e.is_struct_value && e.struct_type == s) return true;
  if (e.refused) return false;
  const string_view text = b64_span_text(p, span);
  b64_errorf(p, span, "expected a value of struct '%.*s', got '%.*s'", static_cast<int>(s->name.length), s->name.data,
             static_cast<int>(text.length), text.data);
  return false;
}

comp_status b64_assign(comp_status* status, b64_parser* p, ir_value address, b64_value_type target, const b64_expr& e,
                       text_span span) {
  assign_value(p, address, target, e, span);
  return comp_status_ok(status);
}

b64_expr b64_parse_expression(b64_expr* out, b64_parser* p) { return b64_parse_assignment(out, p); }

}  // namespace korvex
