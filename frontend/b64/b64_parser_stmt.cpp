// B64 statements, each lowered to IR the moment it is recognised.
#include <cctype>
#include <vector>

#include "frontend/b64/b64_parser.h"

namespace korvex {

namespace {

// Branches to `on_true` when c is not zero, else to `on_false`.
comp_status condition_test(comp_status* status, b64_parser* p, ir_value c, ir_basic_block* on_true,
                           ir_basic_block* on_false, text_span span) {
  // A compare's result is already the truth the branch tests.
  if (c.type.kind == IR_TYPE_BOOL) return ir_builder_emit_cond_branch(status, &p->builder, &c, on_true, on_false, &span);
  ir_value zero;
  ir_type zero_type = ir_type_is_integer_like(&c.type) ? c.type : ir_type{IR_TYPE_I64, 64, 1};
  ir_value_make_const_int(&zero, &zero_type, 0);
  ir_value cond;
  ir_builder_emit_cmp(&cond, &p->builder, IR_OP_CMP_NE, &c, &zero, &span);
  return ir_builder_emit_cond_branch(status, &p->builder, &cond, on_true, on_false, &span);
}

// Closes the current block with a branch to `target` unless it is closed.
void close_to(b64_parser* p, ir_basic_block* target, text_span span) {
  if (b64_terminated(p->builder.block)) return;
  comp_status s;
  b64_note_emit(p, ir_builder_emit_branch(&s, &p->builder, target, &span));
}

// After the nesting limit: skips one statement, a braced group included.
void skip_statement(b64_parser* p) {
  u32 balance = 0;
  for (;;) {
    b64_token_kind kind = b64_cur_kind(p);
    if (kind == B64_TOK_EOF) return;
    if (kind == B64_TOK_LBRACE) {
      ++balance;
    } else if (kind == B64_TOK_RBRACE) {
      if (balance == 0) return;
      if (--balance == 0) {
        b64_adv(p);
        return;
      }
    } else if (kind == B64_TOK_SEMICOLON && balance == 0) {
      b64_adv(p);
      return;
    }
    b64_adv(p);
  }
}

// From the "(" at `at` in `text`: whether a "{" follows its matching ")".
// Strings, characters and comments inside are stepped over whole.
bool parenthesised_then_brace(string_view text, u64 at) {
  u32 depth = 0;
  auto skip_blank = [&text](u64 i) {
    for (;;) {
      while (i < text.length && std::isspace(static_cast<unsigned char>(text.data[i]))) ++i;
      if (i + 1 < text.length && text.data[i] == '/' && text.data[i + 1] == '/') {
        while (i < text.length && text.data[i] != '\n') ++i;
      } else if (i + 1 < text.length && text.data[i] == '/' && text.data[i + 1] == '*') {
        i += 2;
        while (i + 1 < text.length && !(text.data[i] == '*' && text.data[i + 1] == '/')) ++i;
        i += 2;
      } else {
        return i;
      }
    }
  };
  for (u64 i = at; i < text.length; ++i) {
    const char c = text.data[i];
    if (c == '"' || c == '\'') {
      for (++i; i < text.length && text.data[i] != c && text.data[i] != '\n'; ++i)
        if (text.data[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.length && (text.data[i + 1] == '/' || text.data[i + 1] == '*')) {
      i = skip_blank(i) - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      const u64 next = skip_blank(i + 1);
      return next < text.length && text.data[next] == '{';
    } else if (c == ';' || c == '{' || c == '}') {
      return false;
    }
  }
  return false;
}

// A name that nothing declares, followed by a name or a literal (`lett a`,
// `retrun 0`), by a "{" (`loop {`) or by a parenthesised group and a "{"
// (`elif (x) {`, `until (x) {`), begins no expression: it is a word this
// language does not have, said once.
bool begins_unknown_statement(b64_parser* p) {
  b64_token word;
  b64_cur(&word, p);
  if (word.kind != B64_TOK_IDENTIFIER || b64_find_var(p, word.text) || b64_find_global(p, word.text) ||
      b64_find_function(p, word.text) || ir_module_find_global(p->module, &word.text))
    return false;
  b64_token next;
  b64_lexer_peek(&next, p->lexer);
  switch (next.kind) {
    case B64_TOK_IDENTIFIER:
    case B64_TOK_INT_LITERAL:
    case B64_TOK_STRING_LITERAL:
    case B64_TOK_CHAR_LITERAL:
    case B64_TOK_TRUE:
    case B64_TOK_FALSE:
    case B64_TOK_LBRACE: return true;
    case B64_TOK_LPAREN: return parenthesised_then_brace(p->lexer->text, next.span.start);
    default: return false;
  }
}

comp_status dispatch_statement(comp_status* status, b64_parser* p) {
  b64_token_kind kind = b64_cur_kind(p);
  if (kind == B64_TOK_SEMICOLON) {
    b64_adv(p);
    return comp_status_ok(status);
  }
  if (kind == B64_TOK_LBRACE) return b64_parse_block(status, p);
  // Code after return, break or continue goes into a block of its own that
  // nothing branches to, never behind the block's terminator.
  b64_ensure_open_block(p);
  switch (kind) {
    case B64_TOK_LET:
    case B64_TOK_VAR:
    case B64_TOK_CONST: b64_adv(p); return b64_parse_variable_decl(status, p, kind);
    case B64_TOK_IF: return b64_parse_if_stmt(status, p);
    case B64_TOK_WHILE: return b64_parse_while_stmt(status, p);
    case B64_TOK_FOR: return b64_parse_for_stmt(status, p);
    case B64_TOK_BREAK: return b64_parse_break_continue(status, p, 1);
    case B64_TOK_CONTINUE: return b64_parse_break_continue(status, p, 0);
    case B64_TOK_RETURN: return b64_parse_return_stmt(status, p);
    case B64_TOK_ELSE: {
      // An else whose if has ended (a ';' or a second statement between
      // them): said once, and its statement is read as any other.
      b64_token word;
      b64_cur(&word, p);
      b64_error_named(p, word.span, "else without a matching if", word.text);
      b64_adv(p);
      return b64_parse_statement(status, p);
    }
    default: {
      if (begins_unknown_statement(p)) {
        b64_token word;
        b64_cur(&word, p);
        b64_error_named(p, word.span, "unknown B64 statement", word.text);
        // `lett a: i64 = 5;` would have declared a: its uses are not
        // reported as undefined besides.
        b64_adv(p);
        b64_token name;
        b64_cur(&name, p);
        b64_token after;
        b64_lexer_peek(&after, p->lexer);
        if (name.kind == B64_TOK_IDENTIFIER && (after.kind == B64_TOK_COLON || after.kind == B64_TOK_EQ)) {
          comp_status kept;
          b64_note_emit(p, vector_push(&kept, &p->undeclared_by_misspelling, &name.text));
        }
        skip_statement(p);
        // The else of an `elif` chain belongs to the word just refused.
        while (b64_cur_kind(p) == B64_TOK_ELSE) {
          b64_adv(p);
          skip_statement(p);
        }
        return comp_status_ok(status);
      }
      b64_expr e;
      b64_parse_expression(&e, p);
      b64_expect(p, B64_TOK_SEMICOLON);
      return comp_status_ok(status);
    }
  }
}

}  // namespace

comp_status b64_parse_statement(comp_status* status, b64_parser* p) {
  if (p->statement_depth >= B64_MAX_STATEMENT_DEPTH) {
    b64_error(p, b64_cur_span(p), "statements nested too deeply");
    skip_statement(p);
    return comp_status_ok(status);
  }
  ++p->statement_depth;
  comp_status s = dispatch_statement(status, p);
  --p->statement_depth;
  return s;
}

comp_status b64_parse_block(comp_status* status, b64_parser* p) {
  u64 scope = p->variables.count;
  if (!b64_expect(p, B64_TOK_LBRACE)) return comp_status_fail(status, STATUS_REPORTED, "block {");
  while (b64_cur_kind(p) != B64_TOK_RBRACE && b64_cur_kind(p) != B64_TOK_EOF) {
    if (diagnostic_limit_reached(p->sink)) return comp_status_fail(status, STATUS_REPORTED, "too many errors");
    comp_status s = b64_parse_statement(status, p);
    if (!comp_status_is_ok(&s)) {
      if (!p->had_error) return s;
      b64_sync(p);
    }
  }
  b64_expect(p, B64_TOK_RBRACE);
  b64_scope_cut(p, scope);
  return comp_status_ok(status);
}

comp_status b64_parse_variable_decl(comp_status* status, b64_parser* p, b64_token_kind keyword) {
  b64_token name;
  b64_struct* s = nullptr;
  ir_type type;
  const u64 reported = p->sink ? p->sink->records.count : 0;
  KX_TRY(b64_parse_var_head(status, p, "var name", &name, &type, &s));
  b64_var* var = b64_get_var_ex(p, name.text, type, keyword != B64_TOK_CONST, 0, s);
  if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "var alloc");
  // A type refused (`f64`) has had its message: the value written for it
  // (`1.5`) is not reported again in other words.
  if (p->sink && p->sink->records.count != reported && b64_cur_kind(p) == B64_TOK_EQ) {
    b64_sync(p);
    return comp_status_ok(status);
  }
  if (b64_match(p, B64_TOK_EQ)) {
    const text_span start = b64_cur_span(p);
    b64_expr init;
    b64_parse_expression(&init, p);
    comp_status st;
    b64_note_emit(p, b64_assign(&st, p, var->slot, b64_value_type{var->type, var->struct_type}, init,
                                b64_span_since(p, start)));
  } else if (keyword == B64_TOK_CONST) {
    b64_error(p, name.span, "const requires initializer");
  }
  if (!b64_expect(p, B64_TOK_SEMICOLON)) b64_sync(p);
  return comp_status_ok(status);
}

// An else-if chain is parsed in a loop, so a long chain needs no recursion;
// the if_end blocks are closed innermost first, as nesting would.
comp_status b64_parse_if_stmt(comp_status* status, b64_parser* p) {
  std::vector<ir_basic_block*> ends;
  std::vector<text_span> spans;
  for (;;) {
    text_span span = b64_cur_span(p);
    b64_adv(p);  // if
    b64_expr c;
    b64_parse_expression(&c, p);
    ir_basic_block* then_block = b64_new_block(p, "if_then");
    ir_basic_block* else_block = b64_new_block(p, "if_else");
    if (!then_block || !else_block) return comp_status_fail(status, STATUS_NO_MEMORY, "if blocks");
    comp_status s;
    b64_note_emit(p, condition_test(&s, p, b64_word(p, c), then_block, else_block, span));
    ir_builder_set_block(&p->builder, then_block);
    KX_TRY(b64_parse_statement(status, p));
    if (!b64_match(p, B64_TOK_ELSE)) {
      // Without an else the false edge's block is where the if ends, so
      // the if makes no empty block.
      close_to(p, else_block, span);
      ir_builder_set_block(&p->builder, else_block);
      break;
    }
    ir_basic_block* end_block = b64_new_block(p, "if_end");
    if (!end_block) return comp_status_fail(status, STATUS_NO_MEMORY, "if blocks");
    close_to(p, end_block, span);
    ir_builder_set_block(&p->builder, else_block);
    ends.push_back(end_block);
    spans.push_back(span);
    if (b64_cur_kind(p) == B64_TOK_IF) continue;
    KX_TRY(b64_parse_statement(status, p));
    break;
  }
  for (u64 i = ends.size(); i-- > 0;) {
    close_to(p, ends[i], spans[i]);
    ir_builder_set_block(&p->builder, ends[i]);
  }
  return comp_status_ok(status);
}

comp_status b64_parse_while_stmt(comp_status* status, b64_parser* p) {
  text_span span = b64_cur_span(p);
  b64_adv(p);  // while
  ir_basic_block* cond_block = b64_new_block(p, "while_cond");
  ir_basic_block* body_block = b64_new_block(p, "while_body");
  ir_basic_block* end_block = b64_new_block(p, "while_end");
  if (!cond_block || !body_block || !end_block) return comp_status_fail(status, STATUS_NO_MEMORY, "while blocks");
  b64_loop loop{cond_block, end_block};
  KX_TRY(vector_push(status, &p->loops, &loop));
  comp_status s;
  close_to(p, cond_block, span);
  ir_builder_set_block(&p->builder, cond_block);
  b64_expr c;
  b64_parse_expression(&c, p);
  b64_note_emit(p, condition_test(&s, p, b64_word(p, c), body_block, end_block, span));
  ir_builder_set_block(&p->builder, body_block);
  KX_TRY(b64_parse_statement(status, p));
  close_to(p, cond_block, span);
  if (p->loops.count) --p->loops.count;
  ir_builder_set_block(&p->builder, end_block);
  return comp_status_ok(status);
}

comp_status b64_parse_for_stmt(comp_status* status, b64_parser* p) {
  text_span span = b64_cur_span(p);
  b64_adv(p);  // for
  b64_expect(p, B64_TOK_LPAREN);
  b64_token_kind init = b64_cur_kind(p);
  if (init == B64_TOK_LET || init == B64_TOK_VAR) {
    b64_adv(p);
    KX_TRY(b64_parse_variable_decl(status, p, init));
  } else if (init == B64_TOK_SEMICOLON) {
    b64_adv(p);
  } else {
    b64_expr e;
    b64_parse_expression(&e, p);
    b64_expect(p, B64_TOK_SEMICOLON);
  }
  ir_basic_block* cond_block = b64_new_block(p, "for_cond");
  ir_basic_block* body_block = b64_new_block(p, "for_body");
  ir_basic_block* inc_block = b64_new_block(p, "for_inc");
  ir_basic_block* end_block = b64_new_block(p, "for_end");
  if (!cond_block || !body_block || !inc_block || !end_block)
    return comp_status_fail(status, STATUS_NO_MEMORY, "for blocks");
  comp_status s;
  close_to(p, cond_block, span);
  ir_builder_set_block(&p->builder, cond_block);
  if (b64_cur_kind(p) == B64_TOK_SEMICOLON) {
    b64_note_emit(p, ir_builder_emit_branch(&s, &p->builder, body_block, &span));
  } else {
    b64_expr c;
    b64_parse_expression(&c, p);
    b64_note_emit(p, condition_test(&s, p, b64_word(p, c), body_block, end_block, span));
  }
  b64_expect(p, B64_TOK_SEMICOLON);
  ir_basic_block* resume = p->builder.block;
  ir_builder_set_block(&p->builder, inc_block);
  if (b64_cur_kind(p) != B64_TOK_RPAREN) {
    b64_expr step;
    b64_parse_expression(&step, p);
  }
  close_to(p, cond_block, span);
  ir_builder_set_block(&p->builder, resume);
  b64_expect(p, B64_TOK_RPAREN);
  b64_loop loop{inc_block, end_block};
  KX_TRY(vector_push(status, &p->loops, &loop));
  ir_builder_set_block(&p->builder, body_block);
  KX_TRY(b64_parse_statement(status, p));
  close_to(p, inc_block, span);
  if (p->loops.count) --p->loops.count;
  ir_builder_set_block(&p->builder, end_block);
  return comp_status_ok(status);
}

comp_status b64_parse_break_continue(comp_status* status, b64_parser* p, u8 is_break) {
  text_span span = b64_cur_span(p);
  b64_adv(p);
  b64_expect(p, B64_TOK_SEMICOLON);
  if (p->loops.count == 0) {
    b64_error(p, span, is_break ? "break outside loop" : "continue outside loop");
    return comp_status_fail(status, STATUS_REPORTED, "");
  }
  const b64_loop* top = vector_get<b64_loop>(&p->loops, p->loops.count - 1);
  comp_status s;
  b64_note_emit(p, ir_builder_emit_branch(&s, &p->builder, is_break ? top->break_target : top->continue_target, &span));
  return comp_status_ok(status);
}

comp_status b64_emit_return(comp_status* status, b64_parser* p, const b64_expr* e, text_span span) {
  const b64_function* f = p->function ? b64_find_unit_function(p, p->function->name) : nullptr;
  ir_type word;
  b64_t_i64(&word);
  const b64_value_type result = f ? f->result : b64_value_type{word, nullptr};
  ir_value v{};
  if (const b64_struct* s = b64_struct_value(result.type, result.struct_type)) {
    const bool whole = e && b64_is_value_of_struct(p, s, *e, span);
    if (b64_struct_returned_by_address(s)) {
      // Written at the address the caller gave, which goes back to it.
      v = p->result_address;
      b64_note_emit(p, b64_copy_struct(status, p, v, whole ? e->address : ir_value{}, s->size, span));
    } else if (whole) {
      b64_load(&v, p, e->address, word, span);
    } else {
      ir_value_make_const_int(&v, &word, 0);
    }
  } else if (result.type.kind != IR_TYPE_VOID) {
    if (e) {
      b64_convert(&v, p, b64_word(p, *e), result.type, span);
    } else {
      ir_type zero_type = ir_type_is_integer_like(&result.type) ? result.type : word;
      ir_value_make_const_int(&v, &zero_type, 0);
    }
  }
  return ir_builder_emit_return(status, &p->builder, result.type.kind != IR_TYPE_VOID ? 1 : 0, &v, &span);
}

// A return is checked against the function's result type: a void function
// returns no value (one given is refused, as its caller would read a word
// nobody wrote), and a function with a result returns one (`return;` is
// refused). The value then goes back as b64_emit_return gives it.
comp_status b64_parse_return_stmt(comp_status* status, b64_parser* p) {
  text_span span = b64_cur_span(p);
  b64_adv(p);  // return
  const string_view function_name = p->function ? p->function->name : string_view{"", 0};
  const b64_function* f = p->function ? b64_find_unit_function(p, function_name) : nullptr;
  const bool returns_value = !f || f->result.type.kind != IR_TYPE_VOID;
  comp_status s;
  if (b64_cur_kind(p) == B64_TOK_SEMICOLON) {
    b64_adv(p);
    if (returns_value)
      b64_error_named(p, span, "return without a value in a function with a return type", function_name);
    b64_note_emit(p, b64_emit_return(&s, p, nullptr, span));
    return comp_status_ok(status);
  }
  const text_span start = b64_cur_span(p);
  b64_expr e;
  b64_parse_expression(&e, p);
  const text_span written = b64_span_since(p, start);
  b64_expect(p, B64_TOK_SEMICOLON);
  if (!returns_value) b64_error_named(p, written, "a void function returns no value", function_name);
  b64_note_emit(p, b64_emit_return(&s, p, returns_value ? &e : nullptr, written));
  return comp_status_ok(status);
}

}  // namespace korvex
