// Network (TCP, UDP, HOST), registry (REGISTER) and thread (THREAD,
// XTHREAD CREATE) statements. Operands follow the simple-operand rule; only
// a variable named after "TO" (or before the comma of REGISTER KEY)
// receives a result.
#include <iterator>

#include "frontend/basic/pb_call_abi.h"
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"

namespace korvex {

namespace {

enum operand_class : u8 { INT_OPERAND, STR_OPERAND };

// One table row: the form's words, its operand classes (empty: none read),
// the routine and its return type. A send form first passes the length of
// its data operand through bestof_strlen.
struct simple_form {
  const char* keyword;
  const char* operands;  // 'i' integer, 's' text, 'x' read but not evaluated
  const char* routine;
  u8 returns_ptr;
  u8 whole_line;  // the form matches only as the whole line
};

// Evaluates the operand texts by the simple-operand rule into arguments:
// every text is tried first, then each becomes its argument.
void simple_arguments(pb_lower_ctx* ctx, const string_view* texts, const char* classes, u64 count,
                      const text_span* span, ir_value* out) {
  pb_value values[8];
  for (u64 i = 0; i < count; ++i) {
    if (classes[i] != 'x') values[i] = pb_lib_try_operand(ctx, texts[i], span);
  }
  for (u64 i = 0; i < count; ++i) {
    if (classes[i] == 'i') out[i] = pb_lib_operand_int(ctx, &values[i], span);
    else if (classes[i] == 's') out[i] = pb_lib_operand_str(ctx, &values[i], span);
  }
}

// Lowers the first form of the table that the line starts with.
comp_status lower_simple_forms(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const simple_form* forms, u64 form_count, const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  for (u64 f = 0; f < form_count; ++f) {
    const simple_form& form = forms[f];
    bool match = form.whole_line ? pb_is_keyword_line(*line, form.keyword) : pb_starts_with_keyword(*line, form.keyword);
    if (!match) continue;
    u64 count = sv(form.operands).length;
    string_view texts[8];
    if (count > 0 && !pb_lib_split_operands(pb_after_keyword(*line, form.keyword), count, texts))
      return comp_status_ok(status);
    ir_value args[8] = {};
    simple_arguments(ctx, texts, form.operands, count, span, args);
    ir_type return_type = form.returns_ptr ? pb_ir_ptr() : pb_ir_i64();
    string_view callee = sv(form.routine);
    ir_value result{};
    if (sv_equal(callee, sv("bestof_tcp_send"))) {
      ir_value length = pb_lib_call(ctx, "bestof_strlen", pb_ir_i64(), {args[1]}, span);
      pb_lib_call(ctx, form.routine, return_type, {args[0], args[1], length}, span);
    } else if (sv_equal(callee, sv("bestof_udp_send"))) {
      // Fields 1, 2, 5, 3 and the length of field 3; field 4 is skipped.
      ir_value length = pb_lib_call(ctx, "bestof_strlen", pb_ir_i64(), {args[2]}, span);
      pb_lib_call(ctx, form.routine, return_type, {args[0], args[1], args[4], args[2], length}, span);
    } else {
      ir_builder_emit_call(&result, &ctx->builder, &callee, &return_type, count ? args : nullptr, count, span);
    }
    return comp_status_ok(status);
  }
  return comp_status_ok(status);
}

constexpr simple_form kTcpForms[] = {
    {"TCP OPEN", "", "bestof_tcp_open", 0, 0},       {"TCP CONNECT", "isi", "bestof_tcp_connect", 0, 0},
    {"TCP CLOSE", "i", "bestof_tcp_close", 0, 0},    {"TCP SEND", "is", "bestof_tcp_send", 0, 0},
    {"TCP RECV", "ii", "bestof_tcp_recv", 1, 0},     {"TCP LISTEN", "ii", "bestof_tcp_listen", 0, 0},
    {"TCP ACCEPT", "i", "bestof_tcp_accept", 0, 0},
};

constexpr simple_form kUdpForms[] = {
    {"UDP OPEN", "", "bestof_udp_open", 0, 0},
    {"UDP CLOSE", "i", "bestof_udp_close", 0, 0},
    {"UDP SEND", "issxi", "bestof_udp_send", 0, 0},
    {"UDP RECV", "ii", "bestof_udp_recv", 1, 0},
};

constexpr simple_form kHostForms[] = {
    {"HOST ADDR", "s", "bestof_host_addr", 1, 0},
    {"HOST NAME", "", "bestof_host_name", 1, 1},
};

constexpr simple_form kRegisterForms[] = {
    {"REGISTER SET", "iss", "bestof_reg_set_value", 0, 0},
    {"REGISTER GET", "is", "bestof_reg_get_value", 1, 0},
    {"REGISTER CLOSE", "i", "bestof_reg_close_key", 0, 0},
    {"REGISTER DELETE KEY", "s", "bestof_reg_delete_key", 0, 0},
    {"REGISTER DELETE VALUE", "is", "bestof_reg_delete_value", 0, 0},
};

// Stores a call's i64 result into the target named after TO (before the
// comma of REGISTER KEY) as an assignment stores it: a variable, made by
// its first use, an array element or a record field. Only an integer
// place takes a handle: a float or string slot would be corrupted.
comp_status store_result(comp_status* status, pb_lower_ctx* ctx, string_view target, const ir_value* result,
                         const text_span* span) {
  if (target.length == 0 || result->id == 0) return comp_status_ok(status);
  pb_value value = pb_lib_int_result(*result);
  return pb_assign_lhs(status, ctx, &target, &value, span);
}

// Refuses a result target that holds no integer, before the call is made.
comp_status check_result_target(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view target,
                                const text_span* span) {
  if (target.length == 0) return comp_status_ok(status);
  return pb_lib_check_target(status, ctx, target, pb_lib_takes_integer, statement, "gives its result to integer places",
                             span);
}

// "operands TO target": false when there is no top-level TO.
bool split_to(string_view text, string_view* head, string_view* target) {
  u64 to = pb_find_keyword_top(text, "TO");
  if (to == PB_NPOS) return false;
  *head = pb_trim(string_view{text.data, to});
  *target = pb_trim(pb_lib_after(text, to + 2));
  return true;
}

ir_value simple_int(pb_lower_ctx* ctx, string_view text, const text_span* span) {
  pb_value v = pb_lib_try_operand(ctx, text, span);
  return pb_lib_operand_int(ctx, &v, span);
}

// The SUB or FUNCTION (of the program, or DECLAREd) that THREAD CREATE or
// XTHREAD CREATE (`word`) starts on a thread: a name that is none is
// refused at it, as the thread could start nowhere.
comp_status thread_routine(comp_status* status, pb_lower_ctx* ctx, const char* word, string_view name,
                           const text_span* span, pb_routine** routine) {
  *routine = pb_find_function(ctx->fe, name);
  if (*routine) return comp_status_ok(status);
  return pb_report_named(status, ctx, pb_span_of(ctx->fe, name, *span),
                         std::string(word) + " takes the name of a SUB or FUNCTION of the program", name);
}

}  // namespace

comp_status pb_lower_tcp_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span) {
  return lower_simple_forms(status, ctx, text, kTcpForms, std::size(kTcpForms), span);
}

comp_status pb_lower_udp_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span) {
  return lower_simple_forms(status, ctx, text, kUdpForms, std::size(kUdpForms), span);
}

comp_status pb_lower_host_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span) {
  return lower_simple_forms(status, ctx, text, kHostForms, std::size(kHostForms), span);
}

comp_status pb_lower_register_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const text_span* span) {
  if (!pb_starts_with_keyword(*text, "REGISTER KEY"))
    return lower_simple_forms(status, ctx, text, kRegisterForms, std::size(kRegisterForms), span);
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view pieces[2];
  if (!pb_lib_split_operands(pb_after_keyword(*text, "REGISTER KEY"), 2, pieces)) return comp_status_ok(status);
  KX_TRY(check_result_target(status, ctx, "REGISTER KEY", pieces[0], span));
  pb_value path = pb_lib_try_operand(ctx, pieces[1], span);
  ir_value key = pb_lib_call(ctx, "bestof_reg_open_key", pb_ir_i64(), {pb_lib_operand_str(ctx, &path, span)}, span);
  return store_result(status, ctx, pieces[0], &key, span);
}

comp_status pb_lower_thread_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  const string_view line = *text;
  string_view head{};
  string_view target{};
  if (pb_starts_with_keyword(line, "THREAD CREATE")) {
    // Without TO the thread runs all the same; its handle is closed at once.
    string_view operands = pb_after_keyword(line, "THREAD CREATE");
    if (!split_to(operands, &head, &target)) head = operands;
    string_view routine = head;
    string_view parameter{};
    u64 open = pb_find_char_top(head, '(');
    if (open != PB_NPOS) {
      routine = pb_trim(string_view{head.data, open});
      u64 close = pb_find_closing_paren(head, open);
      if (close != PB_NPOS) parameter = pb_trim(pb_lib_slice(head, open + 1, close));
    } else {
      u64 comma = pb_find_char_top(head, ',');
      if (comma != PB_NPOS) {
        routine = pb_trim(string_view{head.data, comma});
        parameter = pb_trim(pb_lib_after(head, comma + 1));
      }
    }
    // A routine address needs a name; an empty one would reach the linker
    // as a nameless symbol.
    if (routine.length == 0) return pb_report_named(status, ctx, *span, "THREAD CREATE needs a routine", line);
    KX_TRY(check_result_target(status, ctx, "THREAD CREATE", target, span));
    ir_value entry{}, argument = pb_lib_i64_const(0);
    pb_routine* started = nullptr;
    KX_TRY(thread_routine(status, ctx, "THREAD CREATE", routine, span, &started));
    // THREAD CREATE hands one value at most: more go by XTHREAD CREATE.
    if (pb_find_char_top(parameter, ',') != PB_NPOS)
      return pb_report_named(status, ctx, pb_span_of(ctx->fe, routine, *span),
                             "THREAD CREATE hands its routine one value: XTHREAD CREATE hands more", routine);
    // The routine is handed the value as its parameter's kind crosses.
    pb_value value{};
    if (parameter.length > 0) KX_TRY(pb_eval_expr(status, ctx, parameter, *span, &value));
    KX_TRY(pb_abi_thread_start(status, ctx, started, &value, parameter.length > 0 ? 1 : 0, 1,
                               pb_span_of(ctx->fe, routine, *span), &entry, &argument));
    ir_value handle = pb_lib_call(ctx, "bestof_thread_create", pb_ir_i64(), {entry, argument}, span);
    if (target.length == 0) pb_lib_call(ctx, "bestof_thread_close", pb_ir_i64(), {handle}, span);
    KX_TRY(store_result(status, ctx, target, &handle, span));
  } else if (pb_starts_with_keyword(line, "THREAD STATUS")) {
    if (!split_to(pb_after_keyword(line, "THREAD STATUS"), &head, &target))
      return pb_report_named(status, ctx, *span, "THREAD STATUS needs TO and a variable", line);
    KX_TRY(check_result_target(status, ctx, "THREAD STATUS", target, span));
    ir_value result = pb_lib_call(ctx, "bestof_thread_status", pb_ir_i64(), {simple_int(ctx, head, span)}, span);
    KX_TRY(store_result(status, ctx, target, &result, span));
  } else if (pb_starts_with_keyword(line, "THREAD CLOSE")) {
    string_view operands = pb_after_keyword(line, "THREAD CLOSE");
    if (!split_to(operands, &head, &target)) head = operands;
    KX_TRY(check_result_target(status, ctx, "THREAD CLOSE", target, span));
    ir_value handle = simple_int(ctx, head, span);
    if (target.length > 0) {
      ir_value result = pb_lib_call(ctx, "bestof_thread_close_result", pb_ir_i64(), {handle}, span);
      KX_TRY(store_result(status, ctx, target, &result, span));
    } else {
      pb_lib_call(ctx, "bestof_thread_close", pb_ir_i64(), {handle}, span);
    }
  } else if (pb_starts_with_keyword(line, "THREAD SUSPEND")) {
    pb_lib_call(ctx, "bestof_thread_suspend", pb_ir_i64(),
                {simple_int(ctx, pb_after_keyword(line, "THREAD SUSPEND"), span)}, span);
  } else if (pb_starts_with_keyword(line, "THREAD RESUME")) {
    pb_lib_call(ctx, "bestof_thread_resume", pb_ir_i64(),
                {simple_int(ctx, pb_after_keyword(line, "THREAD RESUME"), span)}, span);
  } else if (pb_starts_with_keyword(line, "THREAD SET PRIORITY")) {
    string_view pieces[2];
    if (!pb_lib_split_operands(pb_after_keyword(line, "THREAD SET PRIORITY"), 2, pieces))
      return pb_report_named(status, ctx, *span, "THREAD SET PRIORITY needs a handle and a priority", line);
    pb_value h = pb_lib_try_operand(ctx, pieces[0], span);
    pb_value p = pb_lib_try_operand(ctx, pieces[1], span);
    pb_lib_call(ctx, "bestof_thread_priority", pb_ir_i64(), {pb_lib_operand_int(ctx, &h, span), pb_lib_operand_int(ctx, &p, span)},
                span);
  } else if (pb_is_keyword_line(line, "THREAD ID")) {
    pb_lib_call(ctx, "bestof_thread_id", pb_ir_i64(), {}, span);
  } else {
    return pb_report_named(status, ctx, *span,
                           "THREAD takes CREATE, STATUS, CLOSE, SUSPEND, RESUME, SET PRIORITY or ID", line);
  }
  return comp_status_ok(status);
}

comp_status pb_lower_xthread_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span) {
  static constexpr u64 kMaxArguments = PB_THREAD_MAX_VALUES;
  if (!pb_starts_with_keyword(*text, "XTHREAD CREATE"))
    return pb_report_named(status, ctx, *span, "XTHREAD takes CREATE Routine(values) [TO handle]", *text);
  string_view operands = pb_after_keyword(*text, "XTHREAD CREATE");
  // XTHREAD CREATE Routine(values) [TO handle]: any other form would start
  // no thread, in silence.
  u64 open = pb_find_char_top(operands, '(');
  string_view routine = pb_trim(string_view{operands.data, open == PB_NPOS ? operands.length : open});
  u64 close = open == PB_NPOS ? PB_NPOS : pb_find_closing_paren(operands, open);
  if (routine.length == 0 || close == PB_NPOS) {
    string_view written = pb_trim(operands).length > 0 ? pb_trim(operands) : *text;
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, written, *span),
                           "XTHREAD CREATE takes Routine(values) [TO handle]", written);
  }
  string_view argument_text = pb_trim(pb_lib_slice(operands, open + 1, close));
  string_view after = pb_trim(pb_lib_after(operands, close + 1));
  u64 to = pb_find_keyword_top(after, "TO");
  if (to != 0 && after.length > 0)
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, after, *span), "XTHREAD CREATE takes Routine(values) [TO handle]",
                           after);
  // Without TO the thread runs all the same; its handle is closed at once.
  string_view target = to == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(after, to + 2));
  KX_TRY(check_result_target(status, ctx, "XTHREAD CREATE", target, span));
  KX_TRY(pb_ensure_open_block(status, ctx));

  i64 tags[kMaxArguments] = {};
  pb_value given[kMaxArguments] = {};
  ir_value values[kMaxArguments] = {};
  u64 n = 0;  // the values written, evaluated up to the most a thread takes
  pb_routine* started = nullptr;
  KX_TRY(thread_routine(status, ctx, "XTHREAD CREATE", routine, span, &started));
  KX_TRY(pb_lib_refuse_empty_items(status, ctx, "XTHREAD CREATE", argument_text, span));
  string_view rest = argument_text;
  while (rest.length > 0) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view item = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    if (item.length > 0 && n < kMaxArguments) given[n] = pb_lib_try_operand(ctx, item, span);
    if (item.length > 0) ++n;
    if (comma == PB_NPOS) break;
    rest = pb_lib_after(rest, comma + 1);
  }
  ir_value entry{};
  // The routine is handed each value as its parameter's kind crosses.
  KX_TRY(pb_abi_thread_start(status, ctx, started, given, n, kMaxArguments, pb_span_of(ctx->fe, routine, *span), &entry,
                             values));
  n = started->params.count;
  for (u64 i = 0; i < n; ++i) tags[i] = vector_get<pb_param>(&started->params, i)->type.kind == PB_TYPE_STRING;

  ir_value size = pb_lib_i64_const(static_cast<i64>(n * 8));
  ir_value tag_block{};
  ir_value value_block{};
  ir_builder_emit_dynamic_alloca(&tag_block, &ctx->builder, &size, span);
  ir_builder_emit_dynamic_alloca(&value_block, &ctx->builder, &size, span);
  ir_type ptr = pb_ir_ptr();
  for (u64 i = 0; i < n; ++i) {
    ir_value offset = pb_lib_i64_const(static_cast<i64>(i * 8));
    ir_value tag_address{};
    ir_builder_emit_gep(&tag_address, &ctx->builder, &tag_block, &offset, &ptr, span);
    ir_value tag = pb_lib_i64_const(tags[i]);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &tag_address, &tag, span));
    ir_value value_address{};
    ir_builder_emit_gep(&value_address, &ctx->builder, &value_block, &offset, &ptr, span);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &value_address, &values[i], span));
  }
  ir_value handle =
      pb_lib_call(ctx, "bestof_xthread_create", pb_ir_i64(),
                  {entry, pb_lib_i64_const(static_cast<i64>(n)), tag_block, value_block}, span);
  if (target.length == 0) pb_lib_call(ctx, "bestof_thread_close", pb_ir_i64(), {handle}, span);
  return store_result(status, ctx, target, &handle, span);
}

}  // namespace korvex
