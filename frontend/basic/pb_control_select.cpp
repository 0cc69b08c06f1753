// SELECT CASE as a chain of tests on an i64 selector kept in a stack slot:
// each CASE tests in the block where the previous CASE's tests failed and
// opens its body; END SELECT joins everything in the end block.
#include <cstdio>

#include "frontend/basic/pb_lower.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

pb_select_frame* top_frame(pb_lower_ctx* ctx) {
  vector* frames = &pb_routine_state_of(ctx)->select_frames;
  return frames->count ? vector_get<pb_select_frame>(frames, frames->count - 1) : nullptr;
}

comp_status branch_if_open(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* target, const text_span* span) {
  if (pb_block_terminated(ctx->builder.block)) return comp_status_ok(status);
  return ir_builder_emit_branch(status, &ctx->builder, target, span);
}

comp_status as_i64(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                   ir_value* out) {
  KX_TRY(pb_value_require_int_ir(status, ctx, value, *span, out));
  if (out->type.kind != IR_TYPE_I64) {
    ir_type i64 = pb_ir_i64();
    ir_value wide{};
    ir_builder_emit_cast(&wide, &ctx->builder, out, &i64, span);
    *out = wide;
  }
  return comp_status_ok(status);
}

ir_type selector_type(pb_selector_kind kind) {
  switch (kind) {
    case pb_selector_kind::text:
    case pb_selector_kind::variant: return pb_ir_ptr();
    case pb_selector_kind::floating: return pb_ir_f64();
    case pb_selector_kind::integer:
    case pb_selector_kind::currency: return pb_ir_i64();
  }
  internal_error("selector_type", "selector kind %d", static_cast<int>(kind));
}

// The selector in the form its slot keeps.
comp_status selector_value(comp_status* status, pb_lower_ctx* ctx, pb_selector_kind kind, const pb_value* value,
                           const text_span* span, ir_value* out) {
  switch (kind) {
    case pb_selector_kind::floating: return pb_value_require_float_ir(status, ctx, value, *span, out);
    case pb_selector_kind::currency: return pb_value_require_cur_ir(status, ctx, value, *span, out);
    case pb_selector_kind::integer: return as_i64(status, ctx, value, span, out);
    case pb_selector_kind::text:     // texts are compared by bestof_str_cmp
    case pb_selector_kind::variant:  // and VARIANTs by bestof_variant_case
      break;
  }
  internal_error("selector_value", "selector kind %d", static_cast<int>(kind));
}

ir_value load_selector(pb_lower_ctx* ctx, const pb_select_frame* frame, const text_span* span) {
  ir_type type = selector_type(frame->kind);
  ir_value selector{};
  ir_builder_emit_load(&selector, &ctx->builder, &frame->selector_slot, &type, span);
  return selector;
}

// The operand of one comparison with the selector: for a text selector the
// result of comparing the two texts (negative, 0, positive) against which
// the caller compares 0; for a number the selector itself, and the value in
// the selector's form (an integer, a double, a scaled CUR amount).
comp_status compare_operands(comp_status* status, pb_lower_ctx* ctx, const pb_select_frame* frame,
                             const pb_value* value, const text_span* span, ir_value* left, ir_value* right) {
  ir_value selector = load_selector(ctx, frame, span);
  if (frame->kind == pb_selector_kind::integer && value->kind == PB_VALUE_FLOAT && !value->is_variant) {
    // A label with a fraction against a whole-number selector: both are
    // compared as doubles, so CASE 2.5 does not take a selector of 2 (cut
    // to a whole number the label would stand for another value).
    pb_value whole{};
    whole.kind = PB_VALUE_INT;
    whole.ir = selector;
    whole.has_ir = 1;
    KX_TRY(pb_value_require_float_ir(status, ctx, &whole, *span, left));
    return pb_value_require_float_ir(status, ctx, value, *span, right);
  }
  if (frame->kind != pb_selector_kind::text) {
    *left = selector;
    KX_TRY(selector_value(status, ctx, frame->kind, value, span, right));
    return pb_release_used_text(status, ctx, value, &value->ir, *span);
  }
  ir_value args[2] = {selector, {}};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, value, *span, &args[1]));
  ir_type i64 = pb_ir_i64();
  string_view compare = sv("bestof_str_cmp");
  ir_builder_emit_call(left, &ctx->builder, &compare, &i64, args, 2, span);
  ir_value_make_const_int(right, &i64, 0);
  // A label's text made for the comparison is done with.
  return pb_release_used_text(status, ctx, value, &args[1], *span);
}

// The relations bestof_variant_case tests for a comparison operator: 1
// the selector below the label, 2 equal, 4 above.
i64 variant_relations(ir_opcode op) {
  switch (op) {
    case IR_OP_CMP_LT: return 1;
    case IR_OP_CMP_LE: return 1 | 2;
    case IR_OP_CMP_EQ: return 2;
    case IR_OP_CMP_NE: return 1 | 4;
    case IR_OP_CMP_GT: return 4;
    case IR_OP_CMP_GE: return 2 | 4;
    default: break;
  }
  internal_error("variant_relations", "opcode %d is no comparison", static_cast<int>(op));
}

// One comparison of the selector with a label's value, as an IR bool. A
// VARIANT selector is compared by the run time by what it holds, as every
// comparison with a VARIANT is (a text against a number by the number VAL
// reads from it), through a VARIANT made of the label.
comp_status compare_with_selector(comp_status* status, pb_lower_ctx* ctx, const pb_select_frame* frame,
                                  const pb_value* value, ir_opcode op, const text_span* span, ir_value* out) {
  if (frame->kind == pb_selector_kind::variant) {
    ir_value label{};
    KX_TRY(pb_make_variant(status, ctx, value, span, &label));
    ir_value truth = pb_call_routine(ctx, "bestof_variant_case", pb_ir_i64(),
                                     {load_selector(ctx, frame, span), label, pb_i64_const(variant_relations(op))}, span);
    pb_call_routine(ctx, "bestof_variant_clear", pb_ir_void(), {label}, span);
    ir_value zero = pb_i64_const(0);
    ir_builder_emit_cmp(out, &ctx->builder, IR_OP_CMP_NE, &truth, &zero, span);
    return comp_status_ok(status);
  }
  ir_value left{}, right{};
  KX_TRY(compare_operands(status, ctx, frame, value, span, &left, &right));
  ir_builder_emit_cmp(out, &ctx->builder, op, &left, &right, span);
  return comp_status_ok(status);
}

// SELECT CASE AS LONG: the selector as a store into a LONG takes it (a
// float cut toward zero, a VARIANT's number); a text is no LONG.
comp_status selector_as_long(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                             pb_value* selector) {
  bool is_text = (selector->kind == PB_VALUE_STRING || selector->kind == PB_VALUE_WSTRING) && !selector->is_variant;
  if (is_text) return pb_report_named(status, ctx, *span, "SELECT CASE AS LONG takes a number, not a text", text);
  ir_value whole{};
  KX_TRY(as_i64(status, ctx, selector, span, &whole));
  KX_TRY(pb_release_used_text(status, ctx, selector, &selector->ir, *span));  // a VARIANT made for it
  pb_value value{};
  value.kind = PB_VALUE_INT;
  value.has_ir = 1;
  value.ir = pb_emit_wrap_to_kind(ctx, PB_TYPE_LONG, whole, *span);
  *selector = value;
  return comp_status_ok(status);
}

// A VARIANT selector is kept as a copy in the hidden VARIANT variable of
// the SELECT's nesting level, which the routine's end releases: the tests
// compare what it held at the SELECT line.
comp_status keep_selector_variant(comp_status* status, pb_lower_ctx* ctx, pb_value* selector, const text_span* span,
                                  pb_select_frame* frame) {
  char name[40];
  std::snprintf(name, sizeof name, "select variant %llu",
                static_cast<unsigned long long>(pb_routine_state_of(ctx)->select_frames.count));
  string_view hidden = pb_arena_sv(ctx->fe->module->arena, sv(name));
  pb_type type = pb_type_from_kind(PB_TYPE_VARIANT);
  pb_var* var = pb_find_var(ctx, hidden);
  if (!var) var = pb_create_var(ctx, hidden, &type, 0, span);
  if (!var || !var->has_storage) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC SELECT VARIANT");
  frame->selector_slot = var->storage;
  return pb_store_scalar(status, ctx, var, selector, span);
}

// Frees the text a SELECT keeps for its selector and empties the slot.
comp_status release_selector_text(comp_status* status, pb_lower_ctx* ctx, const pb_select_frame* frame,
                                  const text_span* span) {
  if (frame->kind != pb_selector_kind::text) return comp_status_ok(status);
  ir_value text = load_selector(ctx, frame, span);
  KX_TRY(pb_emit_string_free_value(status, ctx, &text, *span));
  ir_value none = pb_null_ptr();
  return ir_builder_emit_store(status, &ctx->builder, &frame->selector_slot, &none, span);
}

// Keeps the selector of the SELECT at nesting `level` in that level's hidden
// STRING variable, which then owns its text.
comp_status own_selector_text(comp_status* status, pb_lower_ctx* ctx, u64 level, const text_span* span,
                              pb_select_frame* frame) {
  char name[40];
  std::snprintf(name, sizeof name, "select text %llu", static_cast<unsigned long long>(level));
  string_view hidden = pb_arena_sv(ctx->fe->module->arena, sv(name));
  pb_type type = pb_type_string();
  pb_var* var = pb_find_var(ctx, hidden);
  if (!var) var = pb_create_var(ctx, hidden, &type, 0, span);
  if (!var || !var->has_storage) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC SELECT text");
  frame->selector_slot = var->storage;
  return comp_status_ok(status);
}

// The text a text selector is compared by, taken once at the SELECT line
// into a hidden STRING variable of the nesting level, which owns it: a
// variable's text is copied (a statement before the first CASE, or a CASE
// label calling a routine, may store into that variable and free its
// text), a text made for the SELECT is taken over. END SELECT frees it, as
// do the next SELECT of the level and the routine's end when a jump or an
// error leaves the SELECT.
comp_status keep_selector_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* selector, const text_span* span,
                               pb_select_frame* frame, ir_value* text) {
  KX_TRY(pb_value_require_ptr_ir(status, ctx, selector, *span, text));
  if (!pb_value_owns_text(selector)) *text = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {*text}, span);
  KX_TRY(own_selector_text(status, ctx, pb_routine_state_of(ctx)->select_frames.count, span, frame));
  // A jump out of an earlier SELECT of this level may have left its text.
  return release_selector_text(status, ctx, frame, span);
}

// One CASE item as an IR bool: "IS" and a comparison operator, a range
// "low TO high", or a plain value compared for equality. Earlier items of a
// comma list pass `plain_only`: they are always plain values.
comp_status case_test(comp_status* status, pb_lower_ctx* ctx, const pb_select_frame* frame, string_view item,
                      bool plain_only, const text_span* span, ir_value* out) {
  item = pb_trim(item);
  ir_opcode op = IR_OP_CMP_EQ;
  bool has_op = false;
  if (!plain_only) {
    if (pb_starts_with_i(item, "IS ")) item = pb_trim(string_view{item.data + 3, item.length - 3});
    static constexpr struct {
      const char* text;
      ir_opcode op;
    } ops[] = {{">=", IR_OP_CMP_GE}, {"=>", IR_OP_CMP_GE}, {"<=", IR_OP_CMP_LE}, {"=<", IR_OP_CMP_LE},
               {"<>", IR_OP_CMP_NE}, {">", IR_OP_CMP_GT},  {"<", IR_OP_CMP_LT},  {"=", IR_OP_CMP_EQ}};
    for (const auto& row : ops) {
      if (!pb_starts_with_i(item, row.text)) continue;
      u64 n = row.text[1] ? 2 : 1;
      item = pb_trim(string_view{item.data + n, item.length - n});
      op = row.op;
      has_op = true;
      break;
    }
    u64 to = has_op ? PB_NPOS : pb_find_keyword_top(item, "TO");
    if (to != PB_NPOS) {
      string_view low_text = pb_trim(string_view{item.data, to});
      string_view high_text = pb_trim(string_view{item.data + to + 2, item.length - to - 2});
      pb_value low{}, high{};
      KX_TRY(pb_eval_expr(status, ctx, low_text, *span, &low));
      KX_TRY(pb_eval_expr(status, ctx, high_text, *span, &high));
      ir_value ge{}, le{};
      KX_TRY(compare_with_selector(status, ctx, frame, &low, IR_OP_CMP_GE, span, &ge));
      KX_TRY(compare_with_selector(status, ctx, frame, &high, IR_OP_CMP_LE, span, &le));
      ir_type boolean = ir_type_bool();
      ir_builder_emit_binary(out, &ctx->builder, IR_OP_AND, &boolean, &ge, &le, span);
      return comp_status_ok(status);
    }
  }
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, item, *span, &value));
  return compare_with_selector(status, ctx, frame, &value, op, span, out);
}

// Statements written between SELECT CASE and its first CASE run before the
// tests, in their order. When they left the block the tests were to start
// in (an IF, a loop) or ended it (a jump), the tests go on in a fresh block
// after them, never behind the branch that ended the first.
comp_status tests_after_leading_statements(comp_status* status, pb_lower_ctx* ctx, pb_select_frame* frame,
                                           const text_span* span) {
  if (frame->seen_case || (ctx->builder.block == frame->next_test_block && !pb_block_terminated(ctx->builder.block)))
    return comp_status_ok(status);
  ir_basic_block* tests = pb_new_label_block(ctx);
  if (!tests) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC CASE blocks");
  KX_TRY(branch_if_open(status, ctx, tests, span));
  frame->next_test_block = tests;
  ir_builder_set_block(&ctx->builder, tests);
  return comp_status_ok(status);
}
}  // namespace

comp_status pb_lower_select_case(comp_status* status, pb_lower_ctx* ctx, const string_view* selector_text,
                                 const text_span* span, bool as_long) {
  pb_select_frame frame{};
  frame.end_block = pb_new_label_block(ctx);
  frame.next_test_block = pb_new_label_block(ctx);
  if (!frame.end_block || !frame.next_test_block) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC SELECT blocks");
  // The selector is the test every CASE compares with: RESUME NEXT after
  // an error in it leaves the whole SELECT, since no CASE (nor CASE ELSE,
  // which says the value matched none) can be chosen without it.
  KX_TRY(pb_control_test(status, ctx, span, frame.end_block, [&] {
    pb_value selector{};
    KX_TRY(pb_eval_expr(status, ctx, *selector_text, *span, &selector));
    if (as_long) KX_TRY(selector_as_long(status, ctx, *selector_text, span, &selector));
    // A text selector is compared as text (an extension: the integer form
    // of a text is no meaningful selector); a floating or CUR one as a
    // number of its kind, so 0.2 is not in CASE 0.5 TO 1.5.
    frame.kind = selector.is_variant               ? pb_selector_kind::variant
                 : selector.kind == PB_VALUE_STRING  ? pb_selector_kind::text
                 : selector.kind != PB_VALUE_FLOAT ? pb_selector_kind::integer
                 : selector.is_cur                 ? pb_selector_kind::currency
                                                   : pb_selector_kind::floating;
    ir_value value{};
    if (frame.kind == pb_selector_kind::variant) {
      KX_TRY(keep_selector_variant(status, ctx, &selector, span, &frame));
    } else if (frame.kind == pb_selector_kind::text) {
      KX_TRY(keep_selector_text(status, ctx, &selector, span, &frame, &value));
    } else {
      ir_type type = selector_type(frame.kind);
      frame.selector_slot = pb_emit_entry_alloca(ctx, &type, span);
      KX_TRY(selector_value(status, ctx, frame.kind, &selector, span, &value));
    }
    if (frame.kind != pb_selector_kind::variant)
      KX_TRY(ir_builder_emit_store(status, &ctx->builder, &frame.selector_slot, &value, span));
    return comp_status_ok(status);
  }));
  KX_TRY(vector_push(status, &pb_routine_state_of(ctx)->select_frames, &frame));
  KX_TRY(pb_blocks_open(status, ctx, pb_block_kind::select_block, span, {nullptr, nullptr, frame.end_block}));
  KX_TRY(branch_if_open(status, ctx, frame.next_test_block, span));
  ir_builder_set_block(&ctx->builder, frame.next_test_block);
  return comp_status_ok(status);
}

comp_status pb_lower_case(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span) {
  KX_TRY(pb_blocks_enter_part(status, ctx, pb_block_kind::select_block, "CASE", span));
  pb_select_frame* frame = top_frame(ctx);
  ir_basic_block* body = pb_new_label_block(ctx);
  if (!body) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC CASE blocks");
  KX_TRY(tests_after_leading_statements(status, ctx, frame, span));
  if (ctx->builder.block != frame->next_test_block) KX_TRY(branch_if_open(status, ctx, frame->end_block, span));
  ir_builder_set_block(&ctx->builder, frame->next_test_block);
  ir_basic_block* failed = pb_new_label_block(ctx);
  if (!failed) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC CASE blocks");
  frame->next_test_block = failed;
  pb_select_frame f = *frame;

  string_view rest = pb_trim(*text);
  while (true) {
    u64 comma = pb_find_char_top(rest, ',');
    if (comma == PB_NPOS) break;
    string_view item = pb_trim(string_view{rest.data, comma});
    // An earlier item is a plain value: a range, IS or a comparison there
    // would be read as something else.
    if (pb_starts_with_i(item, "IS ") || pb_find_keyword_top(item, "TO") != PB_NPOS ||
        (item.length > 0 && (item.data[0] == '<' || item.data[0] == '>' || item.data[0] == '=')))
      return pb_report_named(status, ctx, *span, "only the last item of a CASE list may take a range, IS or a comparison",
                             item);
    ir_basic_block* next_item = pb_new_label_block(ctx);
    if (!next_item) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC CASE blocks");
    ir_value test{};
    KX_TRY(pb_control_test(status, ctx, span, next_item,
                           [&] { return case_test(status, ctx, &f, item, true, span, &test); }));
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &test, body, next_item, span));
    ir_builder_set_block(&ctx->builder, next_item);
    rest = pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
  }
  // An item whose test fails goes on as if it were false: RESUME NEXT
  // tries the next item, or the next CASE.
  ir_value test{};
  KX_TRY(pb_control_test(status, ctx, span, failed, [&] { return case_test(status, ctx, &f, rest, false, span, &test); }));
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &test, body, failed, span));
  ir_builder_set_block(&ctx->builder, body);
  frame = top_frame(ctx);
  if (frame) frame->seen_case = 1;
  return comp_status_ok(status);
}

comp_status pb_lower_case_else(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  KX_TRY(pb_blocks_enter_part(status, ctx, pb_block_kind::select_block, "CASE ELSE", span));
  pb_select_frame* frame = top_frame(ctx);
  KX_TRY(tests_after_leading_statements(status, ctx, frame, span));
  if (ctx->builder.block != frame->next_test_block) KX_TRY(branch_if_open(status, ctx, frame->end_block, span));
  ir_builder_set_block(&ctx->builder, frame->next_test_block);
  ir_basic_block* body = pb_new_label_block(ctx);
  if (!body) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC CASE blocks");
  KX_TRY(branch_if_open(status, ctx, body, span));
  ir_builder_set_block(&ctx->builder, body);
  frame->seen_case = 1;
  return comp_status_ok(status);
}

comp_status pb_lower_end_select(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  KX_TRY(pb_blocks_close(status, ctx, pb_block_kind::select_block, span));
  pb_select_frame f = *top_frame(ctx);
  KX_TRY(branch_if_open(status, ctx, f.end_block, span));
  if (!pb_block_terminated(f.next_test_block)) {
    ir_builder_set_block(&ctx->builder, f.next_test_block);
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, f.end_block, span));
  }
  ir_builder_set_block(&ctx->builder, f.end_block);
  KX_TRY(release_selector_text(status, ctx, &f, span));
  --pb_routine_state_of(ctx)->select_frames.count;
  return comp_status_ok(status);
}

}  // namespace korvex
