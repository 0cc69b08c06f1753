// String statements: SPLIT (a text into the elements of a dynamic array),
// REPLACE (one text by another in a string variable) and PARSE (numbered
// fields of a delimited text into a list of variables).
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_pointer.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_wstring.h"

namespace korvex {

namespace {

// First comma outside double quotes; parentheses do not count.
u64 find_comma_outside_quotes(string_view text) { return pb_find_char_unquoted(text, ','); }

// The type of SPLIT's array: its elements are the texts it fills in.
pb_type string_array_type(pb_lower_ctx* ctx) {
  pb_type array_type = pb_type_from_kind(PB_TYPE_ARRAY);
  array_type.ir = pb_ir_ptr();
  if (auto* element = arena_new<pb_type>(ctx->fe->module->arena)) {
    *element = pb_type_string();
    array_type.element = element;
  }
  return array_type;
}

// The array SPLIT fills, written `name()` or `name` (`*written`, which
// becomes the name), read to the statement's end: an element (`a(4)`) and
// a record field are refused, as SPLIT fills a whole array, and so is text
// after the array.
comp_status read_split_array(comp_status* status, pb_lower_ctx* ctx, const text_span* span, string_view* written) {
  string_view rest = *written;
  u64 open = pb_find_char_top(rest, '(');
  string_view name = pb_trim(open == PB_NPOS ? rest : string_view{rest.data, open});
  if (pb_find_char_top(name, '.') != PB_NPOS)
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, name, *span),
                           "SPLIT fills a whole array: a record field is not supported as its target", name);
  rest = name;
  pb_scan_ident(&rest);
  if (pb_trim(rest).length == 0 && open != PB_NPOS) {
    rest = pb_lib_after(*written, open);
    u64 close = pb_find_closing_paren(rest, 0);
    string_view inside = close == PB_NPOS ? string_view{} : pb_trim(pb_lib_slice(rest, 1, close));
    if (inside.length > 0) {
      string_view element{written->data, static_cast<u64>(rest.data + close + 1 - written->data)};
      return pb_report_named(status, ctx, pb_span_of(ctx->fe, element, *span),
                             "SPLIT fills a whole array: an array element is not supported as its target",
                             element);
    }
    if (close != PB_NPOS) rest = pb_lib_after(rest, close + 1);
  }
  *written = name;
  return pb_check_statement_end(status, ctx->fe, *span, rest);
}

}  // namespace

comp_status pb_lower_split_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span) {
  string_view t = pb_after_keyword(*text, "SPLIT");
  u64 comma = find_comma_outside_quotes(t);
  // Without a comma there is no delimiter and no array to split into.
  if (comma == PB_NPOS) return pb_diag_fn(status, ctx, *span, "SPLIT: expected source, delimiter INTO array");
  string_view source_text = pb_trim(string_view{t.data, comma});
  string_view r = pb_trim(pb_lib_after(t, comma + 1));

  u64 second_comma = find_comma_outside_quotes(r);
  u64 into = pb_find_keyword_top(r, "INTO");
  string_view delimiter_text{};
  bool default_delimiter = true;
  string_view array_name{};
  if (into != PB_NPOS) {
    string_view before = pb_trim(string_view{r.data, into});
    u64 using_at = pb_find_keyword_top(before, "USING");
    delimiter_text = using_at != PB_NPOS ? pb_trim(pb_lib_after(before, using_at + 5)) : before;
    default_delimiter = false;
    array_name = pb_trim(pb_lib_after(r, into + 4));
  } else if (pb_find_keyword_top(r, "USING") == PB_NPOS) {
    // SPLIT text, delimiter, array(): the delimiter as written; SPLIT
    // text, array() splits at commas.
    if (second_comma != PB_NPOS) {
      delimiter_text = pb_trim(string_view{r.data, second_comma});
      default_delimiter = false;
    }
    array_name = second_comma != PB_NPOS ? pb_trim(pb_lib_after(r, second_comma + 1)) : r;
  }
  if (array_name.length == 0) return pb_diag_fn(status, ctx, *span, "SPLIT: expected source, delimiter INTO array");
  KX_TRY(read_split_array(status, ctx, span, &array_name));

  pb_var* var = nullptr;
  KX_TRY(pb_find_store_var(status, ctx, array_name, nullptr, span, &var, pb_store_form::whole_array));
  if (!var) {
    pb_type array_type = string_array_type(ctx);
    KX_TRY(pb_create_used_var(status, ctx, array_name, &array_type, span, &var));
    // An array made by SPLIT starts at 0.
    pb_array_set_initial_lower(ctx, var, 0, *span);
  }
  KX_TRY(pb_lib_check_text_array(status, ctx, "SPLIT", var, span));
  KX_TRY(pb_ensure_open_block(status, ctx));
  // A fixed array's elements live in its own storage block: the split's
  // new element storage cannot go there.
  if (!var->is_dynamic_array || var->subscript_shift != 0)
    return pb_report_named(status, ctx, *span,
                           "SPLIT fills a dynamic array: an array declared with constant bounds keeps them", var->name);

  ir_value source{};
  pb_value source_value{};
  KX_TRY(pb_lib_eval_ptr(status, ctx, source_text, span, &source, &source_value));
  ir_value delimiter{};
  pb_value delimiter_value{};
  if (default_delimiter) {
    delimiter_value.kind = PB_VALUE_STRING;
    delimiter_value.is_string_const = 1;
    delimiter_value.text = sv(",");
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &delimiter_value, *span, &delimiter));
  } else {
    KX_TRY(pb_lib_eval_ptr(status, ctx, delimiter_text, span, &delimiter, &delimiter_value));
  }

  // The array's old elements are released once the source text is read
  // (it may be one of them) and before the new block takes their place.
  // An array parameter lent an array of fixed bounds takes no new block:
  // error 10, and the array is left as it was.
  KX_TRY(pb_array_when_resizable(
      status, ctx, var, *span,
      [&] {
        ir_type ptr = pb_ir_ptr();
        ir_value result_slot = pb_emit_entry_alloca(ctx, &ptr, span);
        ir_value count =
            pb_lib_call(ctx, "bestof_split_stmt", pb_ir_i64(), {source, delimiter, result_slot}, span);
        ir_value data{};
        ir_builder_emit_load(&data, &ctx->builder, &result_slot, &ptr, span);
        KX_TRY(pb_array_free_elements(status, ctx, var, *span));
        KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_data, &data, span));
        if (count.id != 0) KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_count, &count, span));
        return comp_status_ok(status);
      },
      [&] { return pb_array_refuse_new_bounds(status, ctx, *span); }));
  // Texts made for the split (a joined source, a delimiter built by an
  // operation) are done with; the elements are copies.
  KX_TRY(pb_release_used_text(status, ctx, &source_value, &source, *span));
  return pb_release_used_text(status, ctx, &delimiter_value, &delimiter, *span);
}

namespace {

// The text places REPLACE reads as an expression and stores as an
// assignment: a STRINGZ keeps its n - 1 characters, a wide place its
// characters as UTF-16.
bool rewritten_by_assignment(pb_type_kind kind) {
  return kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRING || kind == PB_TYPE_WSTRINGZ;
}

// REPLACE into such a place: its text (a wide one as UTF-8), replaced by
// the run-time routine, assigned back.
comp_status replace_by_assignment(comp_status* status, pb_lower_ctx* ctx, string_view name, const ir_value& search,
                                  const ir_value& replacement, const text_span* span) {
  pb_value current{};
  KX_TRY(pb_eval_expr(status, ctx, name, *span, &current));
  if (current.kind == PB_VALUE_WSTRING) {
    pb_value narrowed{};
    KX_TRY(pb_value_wide_to_text(status, ctx, &current, *span, &narrowed));
    current = narrowed;
  }
  ir_value args[3] = {ir_value{}, search, replacement};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &current, *span, &args[0]));
  // A WSTRING's text is searched in its UTF-16 form, as REPLACE$ does.
  pb_value replaced{};
  replaced.kind = PB_VALUE_STRING;
  replaced.has_ir = 1;
  replaced.owned = 1;
  replaced.ir = pb_emit_text_routine(ctx, pb_value_counts_utf16(&current), "bestof_str_replace", pb_ir_ptr(), args, 3,
                                     *span);
  KX_TRY(pb_release_used_text(status, ctx, &current, &args[0], *span));
  // A result the heap could not give (error 7) leaves the place as it was.
  return pb_emit_when_not_null(status, ctx, replaced.ir, *span,
                               [&] { return pb_assign_lhs(status, ctx, &name, &replaced, span); });
}

}  // namespace

// REPLACE search [WITH replacement] IN variable: search and replacement are
// text expressions (a literal, a variable, any operation); without WITH the
// search text is removed. A form that names no variable is refused rather
// than compiled into nothing.
comp_status pb_lower_replace_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span) {
  constexpr const char* kForm = "REPLACE: expected search [WITH replacement] IN variable";
  string_view r = pb_after_keyword(*text, "REPLACE");
  // REPLACE ANY (each character of a set) is a form of the statement that
  // is not built: refused as the statement it is.
  if (pb_starts_with_keyword(r, "ANY"))
    return pb_diag_named(status, ctx->fe, *span,
                         "statement form not supported: REPLACE replaces its search text whole", sv("REPLACE ANY"));
  u64 in = pb_find_keyword_top(r, "IN");
  if (in == PB_NPOS) return pb_diag_fn(status, ctx, *span, kForm);
  string_view head = pb_trim(string_view{r.data, in});
  string_view name = pb_trim(pb_lib_after(r, in + 2));
  u64 with = pb_find_keyword_top(head, "WITH");
  string_view search_text = with == PB_NPOS ? head : pb_trim(string_view{head.data, with});
  string_view replacement_text = with == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(head, with + 4));
  if (name.length == 0 || search_text.length == 0 || (with != PB_NPOS && replacement_text.length == 0))
    return pb_diag_fn(status, ctx, *span, kForm);
  pb_lib_text_place place{};
  KX_TRY(pb_lib_find_text_place(status, ctx, name, span, &place));
  if (place.found == pb_lib_place_found::none) return pb_report_named(status, ctx, *span, "REPLACE: unknown variable", name);
  if (pb_type_is_pointed_text(place.type)) return pb_refuse_pointed_text(status, ctx, "REPLACE", name, *span);
  // The run-time routine takes and returns a text pointer, which a dynamic
  // string's slot holds: it is rewritten in place. A STRINGZ, WSTRING or
  // WSTRINGZ place is read and stored as an expression and an assignment
  // read and store it.
  bool in_place = place.type.kind == PB_TYPE_STRING;
  if (!in_place && !rewritten_by_assignment(place.type.kind))
    return pb_lib_refuse_place(status, ctx, "REPLACE", "changes text places", place.type, name, span);
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_value search_value{};
  pb_value replacement_value{};
  ir_value search{};
  ir_value replacement{};
  KX_TRY(pb_lib_eval_ptr(status, ctx, search_text, span, &search, &search_value));
  if (with != PB_NPOS) {
    KX_TRY(pb_lib_eval_ptr(status, ctx, replacement_text, span, &replacement, &replacement_value));
  } else {
    pb_make_string_literal(&replacement, ctx, string_view{});
  }
  // The place is read once both operands are made: they may call routines
  // that store into it.
  if (!in_place) {
    KX_TRY(replace_by_assignment(status, ctx, name, search, replacement, span));
    KX_TRY(pb_release_used_text(status, ctx, &search_value, &search, *span));
    if (with != PB_NPOS) KX_TRY(pb_release_used_text(status, ctx, &replacement_value, &replacement, *span));
    return comp_status_ok(status);
  }
  bool open = false;
  KX_TRY(pb_lib_open_text_place(status, ctx, name, span, &place, &open));
  if (open) {
    // The place's close makes a STRING * n hold its n characters again.
    ir_value current = pb_lib_place_text(ctx, place, span);
    ir_value result = pb_lib_call(ctx, "bestof_str_replace", pb_ir_ptr(), {current, search, replacement}, span);
    KX_TRY(pb_lib_replace_place_text(status, ctx, place, current, result, span));
    KX_TRY(pb_lib_close_text_place(status, ctx, place, span));
  }
  KX_TRY(pb_release_used_text(status, ctx, &search_value, &search, *span));
  if (with != PB_NPOS) KX_TRY(pb_release_used_text(status, ctx, &replacement_value, &replacement, *span));
  return comp_status_ok(status);
}

namespace {

// The places a PARSE field goes into: a number, a text, or a VARIANT,
// which holds the field's text.
bool takes_parse_field(pb_type_kind kind) { return pb_lib_takes_read_item(kind) || kind == PB_TYPE_VARIANT; }

}  // namespace

comp_status pb_lower_parse_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view r = pb_after_keyword(*text, "PARSE");
  static const char* const kForm = "PARSE takes a text, a delimiter and the variables to fill";
  string_view pieces[3];
  if (!pb_lib_split_operands(r, 3, pieces) || pieces[0].length == 0 || pieces[1].length == 0 || pieces[2].length == 0)
    return pb_report_named(status, ctx, *span, kForm, r);
  string_view source_text = pieces[0], delimiter_text = pieces[1], list = pieces[2];
  bool binary = false;
  if (list.length >= 6 && pb_sv_ieq_cstr(pb_lib_after(list, list.length - 6), "BINARY")) {
    binary = true;
    list = pb_trim(string_view{list.data, list.length - 6});
  }

  pb_value source_value{};
  pb_value delimiter_value{};
  KX_TRY(pb_eval_expr(status, ctx, source_text, *span, &source_value));
  KX_TRY(pb_eval_expr(status, ctx, delimiter_text, *span, &delimiter_value));
  for (const auto& [value, written] : {std::pair{&source_value, source_text}, std::pair{&delimiter_value, delimiter_text}})
    if (value->kind != PB_VALUE_STRING && value->kind != PB_VALUE_WSTRING && !value->is_variant)
      return pb_report_named(status, ctx, *span, "PARSE takes a text and a delimiter text", written);
  ir_value source{};
  ir_value delimiter{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &source_value, *span, &source));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &delimiter_value, *span, &delimiter));
  ir_value length = pb_lib_i64_const(0);
  if (binary) length = pb_lib_call(ctx, "bestof_str_len", pb_ir_i64(), {source}, span);
  KX_TRY(pb_ensure_open_block(status, ctx));

  i64 field = 1;
  return pb_lib_for_each_item(status, ctx, "PARSE", list, span, [&](string_view item, bool*) {
    KX_TRY(pb_check_place_end(status, ctx, item, span));
    // A whole array takes no one field: it is named with what it holds.
    string_view array{}, subscript{};
    if (pb_lib_subscript_form(item, &array, &subscript) && subscript.length == 0) {
      const pb_var* whole = pb_find_var(ctx, array);
      return pb_report_named(status, ctx, *span,
                             std::string("PARSE fills variables, array elements and record fields, one field each "
                                         "(SPLIT fills an array of texts)") +
                                 (whole ? ": this is " + pb_variable_words(whole->type) : std::string()),
                             whole ? whole->name : item);
    }
    // The field goes into a variable (made by its first use), an array
    // element or a record field, as the number it reads for a number
    // place, stored as an assignment stores it.
    string_view after_name = item;
    pb_scan_ident(&after_name);
    if (!pb_names_field_or_element(item) && after_name.length > 0 && !pb_find_var(ctx, item))
      return pb_report_named(status, ctx, *span, "PARSE fills variables, array elements and record fields", item);
    pb_type_kind kind = PB_TYPE_INVALID;
    KX_TRY(pb_lib_read_target(status, ctx, item, pb_implicit_type(item), takes_parse_field,
                              "PARSE", "reads into number, string and VARIANT places", span, &kind));
    ir_value text = binary ? pb_lib_call(ctx, "bestof_parse_binary", pb_ir_ptr(),
                                         {source, delimiter, pb_lib_i64_const(field), length}, span)
                           : pb_lib_call(ctx, "bestof_parse_field", pb_ir_ptr(),
                                         {source, delimiter, pb_lib_i64_const(field)}, span);
    pb_value value = pb_lib_text_for_store(ctx, text, kind, span);
    KX_TRY(pb_assign_lhs(status, ctx, &item, &value, span));
    ++field;
    return comp_status_ok(status);
  });
}

}  // namespace korvex
