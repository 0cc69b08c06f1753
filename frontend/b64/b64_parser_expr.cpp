// B64 expressions by precedence climbing, one routine per level, emitting
// IR at the builder's current position while they read.
#include <cstring>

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

// A global's address, or a temp with a number.
bool usable_address(const b64_expr& e) {
  return e.is_lvalue && (e.address.kind == IR_VALUE_GLOBAL || e.address.id != 0);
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

b64_expr parse_call(b64_expr* out, b64_parser* p, const b64_token& name) {
  b64_adv(p);  // name
  b64_adv(p);  // (
  constexpr u64 kMaxArguments = 64;
  ir_value args[kMaxArguments];
  u64 count = 0, given = 0;
  // A callee declared before the call: each argument takes the type of its
  // parameter, as a store into it would (a bool parameter gets 0 or 1).
  ir_function* callee = b64_find_function(p, name.text);
  if (b64_cur_kind(p) != B64_TOK_RPAREN) {
    do {
      b64_expr arg;
      b64_parse_expression(&arg, p);
      ir_value v = arg.value;
      if (callee && given < callee->params.count)
        b64_convert(&v, p, v, ir_function_get_parameter(callee, static_cast<u32>(given))->type, name.span);
      // Callees read every argument as a whole 64-bit word.
      v = as_i64(p, v, name.span);
      if (count < kMaxArguments) args[count++] = v;
      ++given;
    } while (b64_match(p, B64_TOK_COMMA));
  }
  b64_expect(p, B64_TOK_RPAREN);
  comp_status checked;
  b64_note_emit(p, b64_check_call(&checked, p, name.text, given, name.span));
  ir_type ret = t_i64();
  ir_value result;
  ir_builder_emit_call(&result, &p->builder, &name.text, &ret, args, count, &name.span);
  // A bool result is the low byte of the register, as C returns a _Bool;
  // the bytes above it are whatever the callee left there.
  if (callee && callee->return_type.kind == IR_TYPE_BOOL && result.id != 0)
    b64_convert(&result, p, binary(p, IR_OP_AND, result, const_i64(0xFF), name.span), callee->return_type, name.span);
  *out = value_only(result);
  if (result.id == 0) {
    *out = b64_expr{};
    out->no_value = 1;
  }
  return *out;
}

b64_expr parse_name(b64_expr* out, b64_parser* p, const b64_token& name) {
  b64_adv(p);
  if (b64_var* v = b64_find_var(p, name.text)) {
    ir_value value = load(p, v->slot, v->type, name.span);
    return *out = lvalue(value, v->slot, v->type, v->struct_type);
  }
  if (b64_global* g = b64_find_global(p, name.text)) {
    ir_value address;
    ir_type ptr = t_ptr();
    ir_value_make_global(&address, &g->global->name, &ptr);
    ir_value value = load(p, address, g->type, name.span);
    *out = lvalue(value, address, g->type, g->struct_type);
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
    return *out = value_only(address);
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

b64_expr parse_postfix(b64_expr* out, b64_parser* p) {
  b64_expr e;
  parse_primary(&e, p);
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
      b64_scale_index_8(&offset, p, index.value, op.span);
      ir_value base = as_address(p, e.value, op.span);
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
        break;
      }
      b64_adv(p);
      if (e.refused) continue;
      ir_value base;
      const b64_global* constant = nullptr;
      if (op.kind == B64_TOK_DOT) {
        // The storage of a pointer variable is the pointer alone: its
        // fields are reached with '->'.
        if (e.is_lvalue && e.struct_type && e.storage_type.kind == IR_TYPE_PTR) {
          b64_error(p, op.span, "member access with '.' on a pointer, use '->'");
          e = b64_expr{};
          continue;
        }
        base = usable_address(e) ? e.address : as_address(p, e.value, op.span);
        constant = e.constant;  // a member of a `const` global is constant too
      } else {
        // A struct value is no address: its first word would be taken for
        // one. Its fields are reached with '.'.
        if (e.is_lvalue && e.struct_type && e.storage_type.kind != IR_TYPE_PTR) {
          b64_error(p, op.span, "member access with '->' on a struct value, use '.'");
          e = b64_expr{};
          continue;
        }
        base = as_address(p, e.value, op.span);
      }
      const b64_field* field = find_field(p, e, member);
      if (!field) {
        e = b64_expr{};
        continue;
      }
      ir_value offset = const_i64(field->offset);
      ir_value address;
      ir_type ptr = t_ptr();
      ir_builder_emit_gep(&address, &p->builder, &base, &offset, &ptr, &op.span);
      ir_value value = load(p, address, field->type, op.span);
      e = lvalue(value, address, field->type, field->struct_type);
      e.constant = constant;
    } else {
      break;
    }
  }
  return *out = e;
}

// ---- unary ----------------------------------------------------------------

b64_expr parse_cast(b64_expr* out, b64_parser* p) {
  b64_token keyword;
  b64_cur(&keyword, p);
  b64_adv(p);  // cast
  if (!b64_expect(p, B64_TOK_LT)) return parse_postfix(out, p);
  ir_type target;
  b64_parse_type(&target, p);
  // A conversion to void would leave nothing to use as the value.
  if (target.kind == IR_TYPE_VOID) {
    b64_error(p, keyword.span, "cannot cast to void");
    b64_t_i64(&target);
  }
  if (!b64_expect(p, B64_TOK_GT)) return parse_postfix(out, p);
  b64_token open;
  b64_cur(&open, p);
  if (!b64_expect(p, B64_TOK_LPAREN)) return parse_postfix(out, p);
  b64_expr inner;
  b64_parse_expression(&inner, p);
  if (!b64_expect(p, B64_TOK_RPAREN)) return *out = inner;
  ir_value v;
  ir_builder_emit_cast(&v, &p->builder, &inner.value, &target, &open.span);
  return *out = value_only(v);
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
  b64_parse_unary(&operand, p);
  --p->expression_depth;
  // The place or address of a name already reported is reported no more.
  if (operand.refused && (op.kind == B64_TOK_STAR || op.kind == B64_TOK_AMPERSAND)) return *out = operand;
  switch (op.kind) {
    case B64_TOK_MINUS: return *out = value_only(binary(p, IR_OP_SUB, const_i64(0), operand.value, op.span));
    case B64_TOK_BANG:
      return *out = value_only(compare(p, IR_OP_CMP_EQ, operand.value, zero_like(operand.value), op.span));
    case B64_TOK_TILDE: return *out = value_only(binary(p, IR_OP_XOR, operand.value, const_i64(-1), op.span));
    case B64_TOK_STAR: {
      if (operand.value.kind == IR_VALUE_CONST_INT) {
        b64_error(p, op.span, "cannot dereference a constant address");
        return *out = b64_expr{};
      }
      ir_value address = as_address(p, operand.value, op.span);
      ir_value value = load(p, address, t_i64(), op.span);
      return *out = lvalue(value, address, t_i64(), nullptr);
    }
    case B64_TOK_AMPERSAND: {
      if (!usable_address(operand)) return *out = value_only(operand.value);
      // A slot's temp carries the type of its contents; as a value the
      // address is a pointer.
      ir_value address = operand.address;
      address.type = t_ptr();
      return *out = value_only(address);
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

// One left-associative level: arithmetic emits an i64 binary op, compares a
// bool compare.
template <u64 N>
b64_expr parse_level(b64_expr* out, b64_parser* p, const op_map (&ops)[N], level_fn next, bool is_compare) {
  b64_expr left;
  next(&left, p);
  for (;;) {
    b64_token op;
    b64_cur(&op, p);
    ir_opcode opcode = find_op(ops, N, op.kind);
    if (opcode == IR_OP_NOP) break;
    b64_adv(p);
    b64_expr right;
    next(&right, p);
    ir_value v = is_compare ? compare(p, opcode, left.value, right.value, op.span)
                            : binary(p, opcode, left.value, right.value, op.span);
    left = value_only(v);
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
    ir_value zero = zero_like(left.value);
    ir_value cond;
    ir_builder_emit_cmp(&cond, &p->builder, IR_OP_CMP_NE, &left.value, &zero, &op.span);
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
    b64_note_emit(p, b64_store(&s, p, slot, i64t, right.value, op.span));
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
  if (!usable_address(left) || left.constant) {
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
  b64_parse_assignment(&right, p);
  ir_value stored = right.value;
  if (opcode != IR_OP_NOP) {
    ir_value current = load(p, left.address, left.storage_type, op.span);
    stored = binary(p, opcode, current, right.value, op.span);
  }
  comp_status s;
  ir_value converted;
  b64_convert(&converted, p, stored, left.storage_type, op.span);
  b64_note_emit(p, b64_store_converted(&s, p, left.address, converted, op.span));
  --p->expression_depth;
  return *out = value_only(converted);
}

}  // namespace

b64_expr b64_parse_expression(b64_expr* out, b64_parser* p) { return b64_parse_assignment(out, p); }

}  // namespace korvex
