// Memory statements (MEMORY FILL / COPY / SWAP through run-time routines,
// which refuse a negative count with error 5; the GLOBAL memory-block
// statements; POKE$ and POKE) and ASMDATA blocks.
#include <string>

#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// Reads up to three comma-separated operands, each evaluated and converted
// before the next is cut. False when fewer than three are written; `extra`
// is what follows a third operand (empty when nothing does).
comp_status three_operands(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span, bool* ok,
                           ir_value* out, string_view* extra) {
  *ok = false;
  *extra = string_view{};
  // `*ok` stays false on each early return below, so an operand missing in the middle ("p, , 5")
  // and a list that ends too soon look the same to the caller.
  string_view rest = pb_trim(text);
  for (int i = 0; i < 3; ++i) {
    if (rest.length == 0) return comp_status_ok(status);
    // Only a comma at the top level separates operands, so one inside a call's parentheses stays
    // with its operand.
    u64 comma = pb_find_char_top(rest, ',');
    string_view operand = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    if (operand.length == 0) return comp_status_ok(status);
    // The operand's code is emitted as soon as it is cut. A list refused later for its shape has
    // therefore already emitted its earlier operands.
    KX_TRY(pb_lib_eval_i64(status, ctx, operand, span, &out[i]));
    if (comma == PB_NPOS) {
      // No comma follows, so this was the last operand written: for "p, 4" the loop is at i = 1
      // and leaves with `*ok` false.
      if (i < 2) return comp_status_ok(status);
      break;
    }
    rest = pb_trim(pb_lib_after(rest, comma + 1));
    // After the third operand anything left is surplus: "p, 4, 0, 9" gives `extra` = "9", which
    // makes `*ok` false below.
    if (i == 2) *extra = rest;
  }
  *ok = extra->length == 0;
  return comp_status_ok(status);
}

// MEMORY FILL and MEMORY SWAP take three operands: a fourth would be
// dropped, a missing one is refused with the form.
comp_status three_operands_of(comp_status* status, pb_lower_ctx* ctx, const char* statement, const char* form,
                              string_view operands, const text_span* span, ir_value* out) {
  bool ok = false;
  string_view extra{};
  // `ok` false has two meanings that `extra` tells apart: with text in it there was a fourth
  // operand, and the message names that text; empty, an operand was missing, and the message names
  // the whole operand list.
  KX_TRY(three_operands(status, ctx, operands, span, &ok, out, &extra));
  if (ok) return comp_status_ok(status);
  return pb_report_named(status, ctx, *span,
                         std::string(statement) + (extra.length > 0 ? " takes three operands: " : " requires ") + form,
                         extra.length > 0 ? extra : operands);
}

ir_value cast_value(pb_lower_ctx* ctx, const ir_value& value, const ir_type& type, const text_span* span) {
  ir_value out{};
  ir_builder_emit_cast(&out, &ctx->builder, &value, &type, span);
  return out;
}

// Operands are evaluated as i64 numbers, so an address needs this cast before a store or a routine
// with a pointer parameter can use it.
ir_value as_pointer(pb_lower_ctx* ctx, const ir_value* address, const text_span* span) {
  return cast_value(ctx, *address, pb_ir_ptr(), span);
}

// Little-endian append of a directive value's low bytes.
comp_status append_value(comp_status* status, byte_buffer* buffer, u32 width, i64 value) {
  // Going through u64 keeps the two's complement bits, and the narrowing casts below then drop the
  // high ones: with width 1, -1 is appended as FF and 300 as 2C (300 - 256 = 44).
  u64 bits = static_cast<u64>(value);
  switch (width) {
    case 1:
      return byte_buffer_append_u8(status, buffer, static_cast<u8>(bits));
    case 2:
      return byte_buffer_append_u16(status, buffer, static_cast<u16>(bits));
    case 4:
      return byte_buffer_append_u32(status, buffer, static_cast<u32>(bits));
    // Width 8 lands here; the directive table in pb_lower_asmdata_statement gives no widths but 1,
    // 2, 4 and 8.
    default:
      return byte_buffer_append_u64(status, buffer, bits);
  }
}

}  // namespace

// The operands go to the routine in the order they are written: address, count, value. The count
// stands before the fill value, so the two must not be exchanged in the call.
comp_status pb_lower_memory_fill(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view operands = pb_after_keyword(*text, "MEMORY FILL");
  ir_value v[3] = {};
  KX_TRY(three_operands_of(status, ctx, "MEMORY FILL", "address, count, value", operands, span, v));
  // An open block is asked for again because the operands' code was emitted since the first
  // request, and the call must not land in a block that code has ended.
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, "bestof_memory_fill", pb_ir_void(), {v[0], v[1], v[2]}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_memory_swap(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view operands = pb_after_keyword(*text, "MEMORY SWAP");
  ir_value v[3] = {};
  KX_TRY(three_operands_of(status, ctx, "MEMORY SWAP", "first, second, count", operands, span, v));
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, "bestof_memory_swap", pb_ir_void(), {v[0], v[1], v[2]}, span);
  return comp_status_ok(status);
}

// Finds the three operand texts first, in either written form, then evaluates them through one
// shared path. Nothing of an operand is emitted until all three texts are known to be there.
comp_status pb_lower_memory_copy(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view t = pb_after_keyword(*text, "MEMORY COPY");
  // " TO " with a blank before and a blank or the end after; a plain scan.
  u64 to_at = PB_NPOS;
  // `i` stands on the O, and the test reads back to `i - 2` for the blank before the T, hence the
  // start at 2. For "a TO b, 4" the match is at i = 3 and `to_at` becomes 2.
  for (u64 i = 2; i < t.length; ++i) {
    char a = t.data[i - 1];
    char b = t.data[i];
    if ((a != 'T' && a != 't') || (b != 'O' && b != 'o')) continue;
    if (!pb_is_space(static_cast<u8>(t.data[i - 2]))) continue;
    // Together with the blank required before the T, this keeps names that merely contain the
    // letters, such as TOTAL or INTO, from being taken for the separator. The end of the text
    // counts as a blank, so "a TO" gets the usage message for its missing operands.
    if (i + 1 < t.length && !pb_is_space(static_cast<u8>(t.data[i + 1]))) continue;
    to_at = i - 1;
    break;
  }
  string_view source{}, destination{}, count_text{};
  if (to_at != PB_NPOS) {
    // The length `to_at - 1` leaves out the blank before TO; it cannot wrap, since `to_at` is at
    // least 1. In "a TO b, 4" it is 1, giving "a", and the text from `to_at + 2` on gives "b, 4".
    source = pb_trim(string_view{t.data, to_at - 1});
    string_view rest = pb_trim(pb_lib_after(t, to_at + 2));
    u64 comma = pb_find_char_top(rest, ',');
    destination = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    count_text = comma == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(rest, comma + 1));
  } else {
    // "source, target, count" copies as "source TO target, count" does.
    u64 first = pb_find_char_top(t, ',');
    // With fewer than two commas the three texts stay empty, and the check below refuses the
    // statement.
    string_view rest = first == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(t, first + 1));
    u64 second = pb_find_char_top(rest, ',');
    if (second != PB_NPOS) {
      source = pb_trim(string_view{t.data, first});
      destination = pb_trim(string_view{rest.data, second});
      count_text = pb_trim(pb_lib_after(rest, second + 1));
    }
  }
  // Both forms meet here. A comma left in the count text means one operand too many, as in "a TO
  // b, 4, 5", where the count text is "4, 5".
  if (source.length == 0 || destination.length == 0 || count_text.length == 0 ||
      pb_find_char_top(count_text, ',') != PB_NPOS)
    return pb_diag_fn(status, ctx, *span, "MEMORY COPY requires source TO target, count or source, target, count");

  // All three expressions are evaluated in written order before the first is converted, unlike
  // MEMORY FILL and SWAP, which convert each operand before reading the next.
  pb_value values[3];
  string_view texts[3] = {source, destination, count_text};
  for (int i = 0; i < 3; ++i) {
    values[i] = pb_value{};
    KX_TRY(pb_eval_expr(status, ctx, texts[i], *span, &values[i]));
  }
  ir_value v[3] = {};
  for (int i = 0; i < 3; ++i) {
    KX_TRY(pb_lib_to_i64(status, ctx, &values[i], span, &v[i]));
  }
  KX_TRY(pb_ensure_open_block(status, ctx));
  // The routine takes the destination first, while the statement writes the source first, so
  // `v[1]` goes before `v[0]`.
  pb_lib_call(ctx, "bestof_memory_copy", pb_ir_void(), {v[1], v[0], v[2]}, span);
  return comp_status_ok(status);
}

// Each form is one operand and one call, and only the routine differs. The whole text is matched
// against the table, then GLOBAL and the word after it are cut off to leave the operand.
comp_status pb_lower_global_stmt(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  static const struct {
    const char* keyword;
    const char* routine;
  } kForms[] = {
      {"GLOBAL FREE", "bestof_global_free"},     {"GLOBAL LOCK", "bestof_global_lock"},
      {"GLOBAL UNLOCK", "bestof_global_unlock"}, {"GLOBAL SIZE", "bestof_global_size"},
      {"GLOBAL HANDLE", "bestof_global_handle"}, {"GLOBAL FLAGS", "bestof_global_flags"},
  };
  // Allocation is the fallback: a GLOBAL statement that matches no row of the table is lowered as
  // a call of this routine.
  const char* routine = "bestof_global_alloc";
  for (const auto& form : kForms) {
    if (pb_starts_with_keyword(*text, form.keyword)) {
      routine = form.routine;
      break;
    }
  }
  string_view operand = pb_after_keyword(*text, "GLOBAL");
  // Skips the form's own word up to its first blank: "FREE h" has the blank at i = 4 and leaves
  // "h". The loop has to stop there, because `operand` itself is replaced and a further pass would
  // cut into the expression.
  for (u64 i = 0; i < operand.length; ++i) {
    if (operand.data[i] == ' ' || operand.data[i] == '\t') {
      operand = pb_trim(pb_lib_after(operand, i));
      break;
    }
  }
  ir_value value{};
  KX_TRY(pb_lib_eval_i64(status, ctx, operand, span, &value));
  // The routine is called as one that returns an i64; as a statement the form has no use for the
  // result and drops it.
  pb_lib_call(ctx, routine, pb_ir_i64(), {value}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_poke_str_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const text_span* span) {
  string_view t = pb_after_keyword(*text, "POKE$");
  KX_TRY(pb_ensure_open_block(status, ctx));
  u64 comma = pb_find_char_top(t, ',');
  string_view address_text = comma == PB_NPOS ? t : pb_trim(string_view{t.data, comma});
  string_view string_text = comma == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(t, comma + 1));
  // A missing comma leaves `string_text` empty, so one test covers a lone address, an empty
  // address and an empty text.
  if (address_text.length == 0 || string_text.length == 0)
    return pb_report_named(status, ctx, *span, "POKE$ takes an address and a text", t);
  pb_value address_value{};
  pb_value string_value{};
  // Both operands are evaluated, address first, before either is converted to the form the call
  // needs.
  KX_TRY(pb_eval_expr(status, ctx, address_text, *span, &address_value));
  KX_TRY(pb_eval_expr(status, ctx, string_text, *span, &string_value));
  ir_value address{};
  ir_value string{};
  KX_TRY(pb_lib_to_i64(status, ctx, &address_value, span, &address));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &string_value, *span, &string));
  ir_value pointer = as_pointer(ctx, &address, span);
  pb_lib_call(ctx, "bestof_poke_str", pb_ir_void(), {pointer, string}, span);
  return comp_status_ok(status);
}

// Shared end of the POKE forms whose kind is known at compile time. The value is brought into one
// 64-bit integer whatever the kind, so a single routine serves them all, and the code passed along
// tells it how to read those bits.
comp_status pb_emit_poke(comp_status* status, pb_lower_ctx* ctx, const pb_memory_code& code, const ir_value& address,
                         const pb_value* value, const text_span* span) {
  // The value as a store into a place of the kind converts it; the run
  // time takes a float as its double's bits.
  ir_value written{};
  if (pb_type_kind_is_float(code.kind)) {
    ir_value real{};
    KX_TRY(pb_value_require_float_ir(status, ctx, value, *span, &real));
    // A bitcast keeps the bits, where an ordinary cast would round to a whole number: 1.0 travels
    // as 3FF0000000000000 hex, not as 1.
    ir_type i64 = pb_ir_i64();
    ir_builder_emit_bitcast(&written, &ctx->builder, &real, &i64, span);
  } else if (code.kind == PB_TYPE_CUR) {
    // A CUR needs its own conversion; the integer branch below would hand over a plain whole
    // number instead of the CUR form.
    KX_TRY(pb_value_require_cur_ir(status, ctx, value, *span, &written));
  } else {
    KX_TRY(pb_lib_to_i64(status, ctx, value, span, &written));
  }
  pb_lib_call(ctx, "bestof_poke_typed", pb_ir_void(), {address, written, pb_lib_i64_const(code.code)}, span);
  return pb_release_used_text(status, ctx, value, &value->ir, *span);  // a VARIANT made for the value
}

// Has three outcomes: `*row` set for a valid constant code; `*row` null with an ok status when the
// code is not known until run time, so the caller must choose at run time; and a reported error
// for a constant that is no valid code.
comp_status pb_memory_code_given(comp_status* status, pb_lower_ctx* ctx, const char* word, const pb_value* code,
                                 text_span span, const pb_memory_code** row) {
  *row = nullptr;
  // A float constant counts as well, so a code written 3.0 is accepted as 3.
  bool known = code->is_int_const || (code->kind == PB_VALUE_FLOAT && code->is_float_const);
  if (!known || code->is_variant) return comp_status_ok(status);
  double number = code->is_int_const ? static_cast<double>(code->int_value) : code->float_value;
  // The range is tested before the cast, as converting a double outside i64 is undefined. The
  // round trip then refuses fractions: 2.5 becomes 2, which is not equal to 2.5.
  if (number >= 1 && number <= 11 && number == static_cast<double>(static_cast<i64>(number)))
    *row = pb_memory_code_row(static_cast<i64>(number));
  if (*row) return comp_status_ok(status);
  return pb_report_operand(status, ctx, code, span,
                           (std::string(word) + " takes a type code from 1 (BYTE) to 11 (STRING), not").c_str());
}

// Chooses between the two ways of writing: a constant code goes through pb_emit_poke with its row,
// while one known only at run time sends the value as a VARIANT.
comp_status pb_emit_poke_by_code(comp_status* status, pb_lower_ctx* ctx, const pb_value* code, const ir_value& address,
                                 const pb_value* value, const text_span* span) {
  const pb_memory_code* row = nullptr;
  KX_TRY(pb_memory_code_given(status, ctx, "POKE", code, *span, &row));
  // Tested ahead of both paths, so a value known to be a text is refused whether or not the code
  // is a constant.
  if (pb_value_is_text(value))
    return pb_report_operand(status, ctx, value, *span, "POKE writes a number (POKE$ writes a text), not a text");
  if (row) return pb_emit_poke(status, ctx, *row, address, value, span);
  ir_value code_ir{}, handle{};
  KX_TRY(pb_lib_to_i64(status, ctx, code, span, &code_ir));
  // The kind to convert to is not known here, so the value keeps its own type inside a VARIANT and
  // the routine gets the code beside it. The VARIANT exists for this one call and is cleared right
  // after it.
  KX_TRY(pb_make_variant(status, ctx, value, span, &handle));
  pb_lib_call(ctx, "bestof_poke_variant", pb_ir_void(), {address, code_ir, handle}, span);
  pb_lib_call(ctx, "bestof_variant_clear", pb_ir_void(), {handle}, span);
  return comp_status_ok(status);
}

// Refuses an operand that names a type PEEK and POKE do not take. An ok status means only that
// this text is not such a type; the caller goes on and reads it as a type word or an expression.
comp_status pb_refuse_memory_type(comp_status* status, pb_lower_ctx* ctx, const char* word, string_view operand,
                                  text_span span) {
  string_view t = pb_trim(operand);
  if (t.length == 0 || !pb_is_ident_start(static_cast<u8>(t.data[0]))) return comp_status_ok(status);
  // A name of the program (a variable, an equate, a FUNCTION) first, as an
  // expression reads it; a sign other than the '*' of a fixed length makes
  // an expression.
  u64 name_end = 0;
  while (name_end < t.length && pb_is_ident_part(static_cast<u8>(t.data[name_end]))) ++name_end;
  string_view name{t.data, name_end};
  // `name` is just the leading identifier, so an operand that begins with a known name is left to
  // the expression reader, whatever follows the name.
  if (pb_find_var(ctx, name) || pb_find_equate(ctx->fe, name) || pb_find_function(ctx->fe, name))
    return comp_status_ok(status);
  u64 last_blank = 0;
  // Does two jobs in one pass: a character that cannot stand in a type's text ends the check, and
  // `last_blank` ends up just past the last blank. In "MYREC PTR" it is 6, so the text from there
  // is "PTR".
  for (u64 i = 0; i < t.length; ++i) {
    u8 b = static_cast<u8>(t.data[i]);
    if (!pb_is_ident_part(b) && !pb_is_space(b) && b != '*') return comp_status_ok(status);
    if (pb_is_space(b)) last_blank = i + 1;
  }
  // A pointer type ends in the word PTR ("myptr" is a name); a code's word
  // stands alone or before the address ("POKE BYTE p, 5"), not before a
  // length or PTR.
  bool pointer = pb_sv_ieq_cstr(pb_lib_after(t, last_blank), "PTR");
  string_view after = pb_trim(pb_lib_after(t, name_end));
  // "BYTE" and "BYTE p" return here as valid code words. "STRING * 8" does not, because a '*'
  // follows the word, and goes on to be looked up as a type.
  for (const pb_memory_code& row : kPbMemoryCodes)
    if (pb_sv_ieq_cstr(name, row.word) && !pointer && (after.length == 0 || after.data[0] != '*'))
      return comp_status_ok(status);
  pb_type type{};
  // Text that resolves to a pointer type without ending in PTR is taken for a name, not a type,
  // and is let through.
  if (!pb_type_text_names_type(ctx->fe, t, &type) || (type.kind == PB_TYPE_POINTER && !pointer))
    return comp_status_ok(status);
  const char* does = std::string(word) == "PEEK" ? "reads" : "writes";
  // The span is narrowed to the operand's own text, so the message points at the type and not at
  // the whole statement.
  return pb_report_named(status, ctx, pb_span_of(ctx->fe, t, span),
                      std::string(word) + " " + does + " the kinds BYTE to CUR and STRING (" + word + "$ " + does +
                          " text), not",
                      t);
}

// POKE [type,] address, value, or POKE code, address, value. The type word
// or code (PEEK's) gives the kind written, in its width, as POKE(code,
// address, value) writes it. Without either the value is written as 8
// bytes.
comp_status pb_lower_poke_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span) {
  string_view t = pb_after_keyword(*text, "POKE");
  if (t.length > 2 && t.data[0] == '(' && t.data[t.length - 1] == ')') t = pb_trim(pb_lib_slice(t, 1, t.length - 1));
  KX_TRY(pb_ensure_open_block(status, ctx));

  // This must come before any evaluation, or a type's name would be read as an expression. Without
  // a comma the slice is clamped to the whole text.
  KX_TRY(pb_refuse_memory_type(status, ctx, "POKE", pb_lib_slice(t, 0, pb_find_char_top(t, ',')), *span));
  const pb_memory_code* code = nullptr;
  u64 word_end = 0;
  while (word_end < t.length && t.data[word_end] != ',' && !pb_is_space(static_cast<u8>(t.data[word_end]))) ++word_end;
  // The word ends at a comma or a blank, whichever comes first, so both spellings of the type give
  // the same word.
  string_view word = pb_trim(string_view{t.data, word_end});
  for (const pb_memory_code& row : kPbMemoryCodes) {
    if (word.length == 0 || !pb_sv_ieq_cstr(word, row.word)) continue;
    // "POKE BYTE, p, 5" and "POKE BYTE p, 5" alike.
    t = pb_trim(pb_lib_after(t, word_end));
    // A comma is dropped only directly after the type word: "BYTE, p, 5" leaves ", p, 5" and then
    // "p, 5", while "BYTE p, 5" has none to drop.
    if (t.length > 0 && t.data[0] == ',') t = pb_trim(pb_lib_after(t, 1));
    code = &row;
    break;
  }
  // Without a type word, three operands give the code first.
  string_view operands[3] = {};
  string_view code_text{};
  // Tried only when no type word was found, since a type word already settles the kind.
  bool three = !code && pb_lib_split_operands(t, 3, operands);
  if (three) {
    code_text = operands[0];
    // The operands are views into `t`, so the difference of the two pointers is the second
    // operand's offset. For "1, p, 5" it is 3, and `t` becomes "p, 5", the same shape the other
    // forms have by now.
    t = pb_trim(pb_lib_after(t, static_cast<u64>(operands[1].data - t.data)));
  }
  u64 comma = pb_find_char_top(t, ',');
  string_view address_text = comma == PB_NPOS ? t : pb_trim(string_view{t.data, comma});
  string_view value_text = comma == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(t, comma + 1));
  // The message shows the operands as written, taken again from `*text`, because `t` may have lost
  // its type word or code.
  if (address_text.length == 0 || value_text.length == 0 || (three && code_text.length == 0))
    return pb_report_named(status, ctx, *span, "POKE takes an address and a value", pb_after_keyword(*text, "POKE"));
  pb_value code_value{};
  pb_value address_value{};
  pb_value value_value{};
  // Code, address and value are evaluated in the order they are written; the address is converted
  // only after the value has been evaluated.
  if (three) KX_TRY(pb_eval_expr(status, ctx, code_text, *span, &code_value));
  KX_TRY(pb_eval_expr(status, ctx, address_text, *span, &address_value));
  KX_TRY(pb_eval_expr(status, ctx, value_text, *span, &value_value));
  // Covers the form with a type word only; with a code as first operand the same refusal is made
  // in pb_emit_poke_by_code.
  if (code && value_value.kind == PB_VALUE_STRING) {
    // POKE STRING writes a text's handle, a number, as PEEK(STRING, a) reads it.
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, value_text, *span),
                        std::string("POKE ") + code->word + " writes a number (POKE$ writes a text), not a text",
                        value_text);
  }
  ir_value address{};
  KX_TRY(pb_lib_to_i64(status, ctx, &address_value, span, &address));
  if (code) return pb_emit_poke(status, ctx, *code, address, &value_value, span);
  if (three) return pb_emit_poke_by_code(status, ctx, &code_value, address, &value_value, span);
  // With neither type nor code the store is emitted directly, without a run-time routine. The
  // stored value is an i64, so POKE p, 5 changes the eight bytes from p on, not just one.
  ir_value pointer = as_pointer(ctx, &address, span);
  ir_value value{};
  KX_TRY(pb_lib_to_i64(status, ctx, &value_value, span, &value));
  return ir_builder_emit_store(status, &ctx->builder, &pointer, &value, span);
}

// Works line by line with its state in `ctx`: `in_asmdata` tells whether a block is open, and
// `asmdata` holds the bytes read so far. A line outside a block that does not begin with ASMDATA
// is left alone with an ok status.
comp_status pb_lower_asmdata_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span) {
  string_view line = pb_trim(*text);
  if (!ctx->in_asmdata) {
    if (!pb_starts_with_keyword(line, "ASMDATA")) return comp_status_ok(status);
    // The block is marked open before the refusal below is reported, so that the lines after it
    // are still taken as part of the block and not as statements.
    ctx->in_asmdata = 1;
    ctx->asmdata_span = *span;
    ctx->asmdata_block = pb_arena_sv(ctx->fe->module->arena, pb_after_keyword(line, "ASMDATA"));
    KX_TRY(byte_buffer_init(status, &ctx->asmdata, ctx->fe->module->arena, 256));
    // No name of the program reaches the block's bytes (CODEPTR takes
    // routines only): it is refused once, and its lines are taken up to END
    // ASMDATA without a message each. A block in a branch of #IF that is not
    // compiled is only taken.
    pb_routine_state* state = pb_routine_state_of(ctx);
    if (state && pb_pp_skipping(&state->pp_skip)) return comp_status_ok(status);
    return pb_diag_named(status, ctx->fe, *span, "ASMDATA is not supported: nothing in the program can reach its bytes",
                         pb_after_keyword(line, "ASMDATA"));
  }
  // END and ASMDATA close the block whatever blanks stand between them.
  if (pb_starts_with_keyword(line, "END") && pb_is_keyword_line(pb_after_keyword(line, "END"), "ASMDATA")) {
    // The collected bytes are dropped with the buffer; nothing is emitted for the block.
    ctx->in_asmdata = 0;
    byte_buffer_dispose(&ctx->asmdata);
    return comp_status_ok(status);
  }
  if (line.length == 0 || line.data[0] == '\'') return comp_status_ok(status);
  u64 comment = pb_find_char_top(line, '\'');
  if (comment != PB_NPOS) line = pb_trim(string_view{line.data, comment});
  if (line.length == 0) return comp_status_ok(status);

  static const struct {
    const char* blank_form;
    const char* tab_form;
    u32 width;
  } kDirectives[] = {{"db ", "db\t", 1}, {"dw ", "dw\t", 2}, {"dd ", "dd\t", 4}, {"dq ", "dq\t", 8}};
  u32 width = 0;
  // A blank or tab has to follow the directive, so a longer word that begins with the same two
  // letters does not match.
  for (const auto& directive : kDirectives) {
    if (pb_starts_with_i(line, directive.blank_form) || pb_starts_with_i(line, directive.tab_form)) {
      width = directive.width;
      break;
    }
  }
  if (width == 0) return comp_status_ok(status);
  // Each directive is two letters long, so the same offset serves them all.
  string_view list = pb_trim(pb_lib_after(line, 2));
  while (list.length > 0) {
    u64 comma = pb_find_char_top(list, ',');
    string_view item = pb_trim(comma == PB_NPOS ? list : string_view{list.data, comma});
    bool parsed = false;
    i64 value = pb_parse_i64_sv(item, &parsed);
    // The second try takes values above the signed range: 18446744073709551615 fails as i64 but
    // parses as u64. The cast keeps its bits, so DQ appends eight FF bytes.
    if (!parsed) value = static_cast<i64>(pb_parse_u64_sv(item, &parsed));
    if (parsed) KX_TRY(append_value(status, &ctx->asmdata, width, value));
    if (comma == PB_NPOS) break;
    list = pb_trim(pb_lib_after(list, comma + 1));
  }
  return comp_status_ok(status);
}

}  // namespace korvex
