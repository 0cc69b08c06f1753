// Dialog, control and clipboard statements, and the GRAPHIC statements.
// Operands of DIALOG, CONTROL ADD and GRAPHIC follow the simple-operand
// rule: a variable, a decimal integer or a quoted text; anything else
// becomes 0 or the empty text, without a message.
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// The text before a top-level "TO" keyword, trimmed; the whole text when
// there is none.
string_view cut_at_to(string_view text) {
  // For "a, b TO r" this returns "a, b", so the last operand doesn't carry the TO part with it.
  u64 to = pb_find_keyword_top(text, "TO");
  return pb_trim(to == PB_NPOS ? text : string_view{text.data, to});
}

// The last required operand is cut at a further top-level comma.
bool split_required(string_view text, u64 count, string_view* pieces, string_view* extra) {
  if (!pb_lib_split_operands(text, count, pieces)) return false;
  string_view& last = pieces[count - 1];
  u64 comma = pb_find_char_top(last, ',');
  // extra has to be taken before last is shortened, since both are cut from the same text. A last
  // piece of "14, s" gives 14 as the operand and s as extra. Callers that take no optional operand
  // pass null, and the surplus is dropped.
  if (extra) *extra = comma == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(last, comma + 1));
  if (comma != PB_NPOS) last = pb_trim(string_view{last.data, comma});
  return true;
}

// A variable's value as an i64 (through the reference of a BYREF
// parameter), read as its slot holds it; the constant 0 when it has no
// storage.
ir_value load_var_i64(pb_lower_ctx* ctx, pb_var* var, const text_span* span) {
  // A null var is accepted, so the result of pb_find_var can be passed in without a test.
  if (!var || !var->has_storage) return pb_lib_i64_const(0);
  ir_value address = pb_lib_data_address(ctx, var, span);
  ir_value value = pb_load_var_place(ctx, var, address, *span);
  return pb_as_i64(ctx, &value, span);
}

}  // namespace

// Lowers NEW, SHOW MODAL and END to one runtime call each. Another form, or a NEW with too few
// operands, returns ok without a call or a message.
comp_status pb_lower_dialog_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span) {
  string_view t = pb_after_keyword(*text, "DIALOG");
  KX_TRY(pb_ensure_open_block(status, ctx));
  if (pb_starts_with_keyword(t, "NEW")) {
    string_view pieces[6];
    if (!split_required(cut_at_to(pb_after_keyword(t, "NEW")), 6, pieces, nullptr)) return comp_status_ok(status);
    pb_value values[6];
    for (int i = 0; i < 6; ++i) values[i] = pb_lib_try_operand(ctx, pieces[i], span);
    ir_value title = pb_lib_operand_str(ctx, &values[1], span);
    ir_value x = pb_lib_operand_int(ctx, &values[2], span);
    ir_value y = pb_lib_operand_int(ctx, &values[3], span);
    ir_value w = pb_lib_operand_int(ctx, &values[4], span);
    ir_value h = pb_lib_operand_int(ctx, &values[5], span);
    // The statement writes the title before the four numbers, but the routine takes it last, so
    // pieces 2, 3, 4, 5 and then 1 are passed.
    pb_lib_call(ctx, "bestof_dialog_new", pb_ir_i64(), {x, y, w, h, title}, span);
    return comp_status_ok(status);
  }
  // keyword and routine are set together, so the single test of keyword below also covers routine.
  const char* keyword = nullptr;
  const char* routine = nullptr;
  if (pb_starts_with_keyword(t, "SHOW MODAL")) {
    keyword = "SHOW MODAL";
    routine = "bestof_dialog_show_modal";
  } else if (pb_starts_with_keyword(t, "END")) {
    keyword = "END";
    routine = "bestof_dialog_end";
  }
  if (!keyword) return comp_status_ok(status);
  string_view name = cut_at_to(pb_after_keyword(t, keyword));
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_var* var = pb_find_var(ctx, name);
  // load_var_i64 would turn a variable without storage into 0. Testing here first means that no
  // call with such a 0 is emitted.
  if (!var || !var->has_storage) return comp_status_ok(status);
  ir_value dialog = load_var_i64(ctx, var, span);
  pb_lib_call(ctx, routine, pb_ir_i64(), {dialog}, span);
  return comp_status_ok(status);
}

// ADD becomes one call built from eight required operands and an optional ninth. The forms in
// kStubForms share a placeholder routine, and a text that matches neither leaves no call.
comp_status pb_lower_control_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span) {
  string_view t = pb_after_keyword(*text, "CONTROL");
  KX_TRY(pb_ensure_open_block(status, ctx));
  if (pb_starts_with_keyword(t, "ADD")) {
    string_view pieces[8];
    string_view ninth{};
    if (!split_required(cut_at_to(pb_after_keyword(t, "ADD")), 8, pieces, &ninth)) return comp_status_ok(status);
    ir_value kind{};
    // The kind is a bare word in the statement, so its source text becomes a string literal and is
    // not evaluated: BUTTON is passed as the text "BUTTON".
    pb_make_string_literal(&kind, ctx, pieces[0]);
    ir_value dialog = load_var_i64(ctx, pb_find_var(ctx, pieces[1]), span);
    ir_value id{};
    // A variable is tried first so that load_var_i64 can follow the reference of a BYREF
    // parameter. Other texts, such as a decimal number, go through the simple-operand rule.
    if (pb_var* id_var = pb_find_var(ctx, pieces[2])) {
      id = load_var_i64(ctx, id_var, span);
    } else {
      pb_value v = pb_lib_try_operand(ctx, pieces[2], span);
      id = pb_lib_operand_int(ctx, &v, span);
    }
    pb_value caption = pb_lib_try_operand(ctx, pieces[3], span);
    ir_value caption_ptr = pb_lib_operand_str(ctx, &caption, span);
    ir_value numbers[5];
    // Pieces 4 to 7 fill numbers 0 to 3. The fifth number is the optional operand and stays 0 when
    // the statement ends after the eighth.
    for (int i = 0; i < 4; ++i) {
      pb_value v = pb_lib_try_operand(ctx, pieces[4 + i], span);
      numbers[i] = pb_lib_operand_int(ctx, &v, span);
    }
    numbers[4] = pb_lib_i64_const(0);
    if (ninth.length > 0) {
      pb_value v = pb_lib_try_operand(ctx, ninth, span);
      numbers[4] = pb_lib_operand_int(ctx, &v, span);
    }
    // The argument order differs from the written one: the kind comes first in the statement but
    // third in the call, after the dialog and the id.
    pb_lib_call(ctx, "bestof_control_add", pb_ir_i64(),
                {dialog, id, kind, caption_ptr, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]}, span);
    return comp_status_ok(status);
  }
  static const char* const kStubForms[] = {"GET TEXT", "SET TEXT", "ENABLE",        "DISABLE", "SHOW STATE", "HIDE",
                                           "REDRAW",   "KILL",     "ADD STRING", "DELETE STRING", "RESET", "SET FOCUS"};
  // The loop stops at the first match, so a statement emits at most one stub call.
  for (const char* form : kStubForms) {
    if (pb_starts_with_keyword(t, form)) {
      // The stub takes one argument that nothing in the statement gives: a
      // defined 0 rather than an undefined temporary.
      pb_lib_call(ctx, "bestof_control_stub", pb_ir_i64(), {pb_lib_i64_const(0)}, span);
      break;
    }
  }
  return comp_status_ok(status);
}

// What CLIPBOARD GET stores into, as its refusal of another place says.
constexpr const char kClipboardPlaces[] = "reads into STRING places";

// Takes one of two ways to the target: a field or element is stored through the general
// assignment, while a plain variable is looked up and its slot written directly. Both check that
// the target takes a string before the clipboard call is emitted, so a refused target leaves no
// call behind.
comp_status pb_lower_clipboard_get_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span) {
  string_view name = pb_after_keyword(*text, "CLIPBOARD GET");
  if (pb_names_field_or_element(name)) {
    // The clipboard's text is new, stored as an assignment stores it.
    KX_TRY(pb_lib_check_target(status, ctx, name, pb_lib_takes_string, "CLIPBOARD GET", kClipboardPlaces, span));
    KX_TRY(pb_ensure_open_block(status, ctx));
    pb_value clip = pb_lib_text_result(pb_lib_call(ctx, "bestof_clipboard_get", pb_ir_ptr(), {}, span));
    return pb_assign_lhs(status, ctx, &name, &clip, span);
  }
  // The lookup is given the name without its $, and the string type is passed separately. The
  // length test comes first because an empty name has no last character.
  if (name.length > 0 && name.data[name.length - 1] == '$') name = pb_strip_suffix(name, nullptr);
  pb_type string_type = pb_type_string();
  pb_var* var = nullptr;
  // The variable found may have a type other than the string asked for, which is why its kind is
  // tested next.
  KX_TRY(pb_find_store_var(status, ctx, name, &string_type, span, &var));
  // The clipboard text is a new text pointer: only a dynamic string's slot
  // holds one.
  if (!pb_lib_takes_string(var->type.kind))
    return pb_lib_refuse_place(status, ctx, "CLIPBOARD GET", kClipboardPlaces, var->type, name, span);
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value clip = pb_lib_call(ctx, "bestof_clipboard_get", pb_ir_ptr(), {}, span);
  // An id of 0 counts as no value. The store needs both a value from the call and a slot to put it
  // in.
  if (clip.id != 0 && var->has_storage) {
    KX_TRY(pb_lib_store_text_into_var(status, ctx, var, &clip, span));
  }
  // The content now comes from the clipboard at run time, so a constant text noted for this
  // variable earlier would be stale. Left set, it could stand in for the new value.
  var->has_const_text = 0;
  return comp_status_ok(status);
}

// The operand is evaluated as an expression that yields a text pointer, not under the
// simple-operand rule, and an error in it is returned to the caller.
comp_status pb_lower_clipboard_set_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span) {
  string_view t = pb_after_keyword(*text, "CLIPBOARD SET");
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value value{};
  KX_TRY(pb_lib_eval_ptr(status, ctx, t, span, &value));
  pb_lib_call(ctx, "bestof_clipboard_set", pb_ir_void(), {value}, span);
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// GRAPHIC
// ---------------------------------------------------------------------------

namespace {

// The values are used as indexes into kGraphicCalls, so both must keep the same order, and a new
// form needs an entry at the same position there.
enum graphic_form {
  GRAPHIC_WINDOW,
  GRAPHIC_CLOSE,
  GRAPHIC_LINE,
  GRAPHIC_BOX,
  GRAPHIC_CIRCLE,
  GRAPHIC_COLOR,
  GRAPHIC_WIDTH,
  GRAPHIC_FONT,
  GRAPHIC_PRINT,
  GRAPHIC_INKEY,
  GRAPHIC_WAITKEY,
  GRAPHIC_BITMAP_LOAD,
  GRAPHIC_BITMAP_SAVE,
  GRAPHIC_GET_PIXEL,
  GRAPHIC_SET_PIXEL,
};

// Ties a spelling to its form. Two spellings may share one form, as GRAPHIC POINT and GRAPHIC GET
// PIXEL do.
struct graphic_keyword {
  const char* keyword;
  graphic_form form;
};

// Searched from the top, with the first match taken. Each keyword includes the word GRAPHIC,
// because pb_lower_graphic_statement removes the whole matched keyword to reach the operands.
constexpr graphic_keyword kGraphicKeywords[] = {
    {"GRAPHIC WINDOW", GRAPHIC_WINDOW},
    {"GRAPHIC CLOSE", GRAPHIC_CLOSE},
    {"GRAPHIC LINE", GRAPHIC_LINE},
    {"GRAPHIC BOX", GRAPHIC_BOX},
    {"GRAPHIC CIRCLE", GRAPHIC_CIRCLE},
    {"GRAPHIC COLOR", GRAPHIC_COLOR},
    {"GRAPHIC WIDTH", GRAPHIC_WIDTH},
    {"GRAPHIC FONT", GRAPHIC_FONT},
    {"GRAPHIC PRINT", GRAPHIC_PRINT},
    {"GRAPHIC INKEY$", GRAPHIC_INKEY},
    {"GRAPHIC WAITKEY$", GRAPHIC_WAITKEY},
    {"GRAPHIC BITMAP LOAD", GRAPHIC_BITMAP_LOAD},
    {"GRAPHIC BITMAP SAVE", GRAPHIC_BITMAP_SAVE},
    {"GRAPHIC GET PIXEL", GRAPHIC_GET_PIXEL},
    {"GRAPHIC POINT", GRAPHIC_GET_PIXEL},
    {"GRAPHIC SET PIXEL", GRAPHIC_SET_PIXEL},
    {"GRAPHIC PSET", GRAPHIC_SET_PIXEL},
};

// One operand of a form: its text (written or default) and whether it is a
// text operand.
struct graphic_operand {
  string_view text;
  // Decides the conversion of the argument: pb_lib_operand_str when true, pb_lib_operand_int when
  // false.
  bool is_text;
};

// "(a, b)" at `position`: the two trimmed operands and the index after ')'.
bool coordinate_pair(string_view s, u64 open, string_view* a, string_view* b, u64* after) {
  // The caller has already checked that s has a '(' at open. Positions found below count from the
  // character after it: in "(10, 20)" with open 0 the comma is at 2 and the ')' at 6, so after
  // becomes 0 + 1 + 6 + 1 = 8.
  string_view inner = pb_lib_after(s, open + 1);
  u64 close = pb_find_char_top(inner, ')');
  u64 comma = pb_find_char_top(inner, ',');
  // A comma beyond the ')' belongs to later text, not to this pair. On failure the three outputs
  // are left as they were.
  if (close == PB_NPOS || comma == PB_NPOS || comma > close) return false;
  *a = pb_trim(string_view{inner.data, comma});
  *b = pb_trim(pb_lib_slice(inner, comma + 1, close));
  *after = open + 1 + close + 1;
  return true;
}

// The tail after the coordinate pairs counts only when it starts with ','.
bool tail_operands(string_view tail, string_view* t) {
  // A tail such as ", 255" gives 255. A tail that starts with something else is treated as absent,
  // so the form uses its defaults. A lone comma counts as a tail with empty text.
  if (tail.length == 0 || tail.data[0] != ',') return false;
  *t = pb_trim(pb_lib_after(tail, 1));
  return true;
}

// Splits "p[, q]" at its first top-level comma.
void split_optional(string_view t, string_view* p, string_view* q) {
  // The caller sets the default of q beforehand, and without a comma it is kept: "5" changes p
  // alone. With a comma both are overwritten, so "5," replaces the default of q with empty text.
  u64 comma = pb_find_char_top(t, ',');
  if (comma == PB_NPOS) {
    *p = t;
    return;
  }
  *p = pb_trim(string_view{t.data, comma});
  *q = pb_trim(pb_lib_after(t, comma + 1));
}

// Cuts the operand texts of a form; false when a required comma,
// parenthesis or '-' is missing.
bool graphic_operands(graphic_form form, string_view s, graphic_operand* ops, u64* count) {
  auto num = [](string_view text) { return graphic_operand{text, false}; };
  auto txt = [](string_view text) { return graphic_operand{text, true}; };
  // Each case fills ops in the order of the routine's arguments and sets count; WINDOW is the
  // exception and is reordered by the caller. ops needs room for six, which BOX uses.
  switch (form) {
    case GRAPHIC_WINDOW: {
      string_view p[5];
      // The text is cut at TO before it is split, or the fifth operand would include the TO part.
      if (!pb_lib_split_operands(cut_at_to(s), 5, p)) return false;
      ops[0] = txt(p[0]);
      for (int i = 1; i < 5; ++i) ops[i] = num(p[i]);
      *count = 5;
      return true;
    }
    case GRAPHIC_CLOSE:
    case GRAPHIC_INKEY:
    case GRAPHIC_WAITKEY:
      *count = 0;
      return true;
    case GRAPHIC_LINE:
    case GRAPHIC_BOX:
    case GRAPHIC_CIRCLE: {
      // The length is tested first so that reading the first character stays in range.
      if (s.length < 2 || s.data[0] != '(') return false;
      string_view x1, y1, x2, y2;
      u64 after = 0;
      if (!coordinate_pair(s, 0, &x1, &y1, &after)) return false;
      string_view tail{};
      // LINE and BOX need a second pair after a '-', with blanks allowed on both sides of it;
      // CIRCLE goes on with its single pair. In "(1, 2) - (30, 40), 255" the first pair ends at 6,
      // the '-' is at 7 and the second '(' at 9.
      if (form != GRAPHIC_CIRCLE) {
        u64 i = after;
        while (i < s.length && pb_is_space(static_cast<u8>(s.data[i]))) ++i;
        if (i >= s.length || s.data[i] != '-') return false;
        ++i;
        while (i < s.length && pb_is_space(static_cast<u8>(s.data[i]))) ++i;
        if (i >= s.length || s.data[i] != '(') return false;
        // This overwrites after with the index behind the second pair, so the tail below starts
        // there: at 17 in the example, which leaves ", 255".
        if (!coordinate_pair(s, i, &x2, &y2, &after)) return false;
      }
      tail = pb_trim(pb_lib_after(s, after));
      string_view t{};
      bool has_tail = tail_operands(tail, &t);
      if (form == GRAPHIC_LINE) {
        ops[0] = num(x1), ops[1] = num(y1), ops[2] = num(x2), ops[3] = num(y2);
        // The whole tail is one operand for LINE and is not split at a further comma.
        ops[4] = num(has_tail ? t : sv("0"));
        *count = 5;
      } else if (form == GRAPHIC_BOX) {
        string_view p = sv("0");
        string_view q = sv("1");
        // With no tail p is 0 and q is 1. A tail of ", 5" sets p to 5 and leaves q at 1.
        if (has_tail) split_optional(t, &p, &q);
        ops[0] = num(x1), ops[1] = num(y1), ops[2] = num(x2), ops[3] = num(y2), ops[4] = num(p), ops[5] = num(q);
        *count = 6;
      } else {
        string_view r = sv("10");
        string_view p = sv("0");
        string_view q = sv("1");
        // The tail is read as r, then p, then q, and whatever is not written keeps its default.
        // For "(50, 60), 20, 255" r is 20, p is 255 and q stays 1.
        if (has_tail) {
          string_view rest{};
          u64 comma = pb_find_char_top(t, ',');
          if (comma == PB_NPOS) {
            r = t;
          } else {
            r = pb_trim(string_view{t.data, comma});
            rest = pb_trim(pb_lib_after(t, comma + 1));
            split_optional(rest, &p, &q);
          }
        }
        ops[0] = num(x1), ops[1] = num(y1), ops[2] = num(r), ops[3] = num(p), ops[4] = num(q);
        *count = 5;
      }
      return true;
    }
    case GRAPHIC_COLOR: {
      string_view f = s;
      string_view g = sv("0");
      // One operand is enough here: "255" gives f = 255 and leaves g at 0.
      split_optional(s, &f, &g);
      ops[0] = num(f), ops[1] = num(g);
      *count = 2;
      return true;
    }
    case GRAPHIC_WIDTH:
      ops[0] = num(s);
      *count = 1;
      return true;
    case GRAPHIC_PRINT:
    case GRAPHIC_BITMAP_LOAD:
    case GRAPHIC_BITMAP_SAVE:
      // The whole text is one operand, so a comma in it separates nothing.
      ops[0] = txt(s);
      *count = 1;
      return true;
    case GRAPHIC_FONT: {
      u64 comma = pb_find_char_top(s, ',');
      // The first two operands are required, so a text without a comma fails. With "n$, 12" the
      // third keeps its default 0.
      if (comma == PB_NPOS) return false;
      string_view n = pb_trim(string_view{s.data, comma});
      string_view rest = pb_trim(pb_lib_after(s, comma + 1));
      string_view size = rest;
      string_view style = sv("0");
      split_optional(rest, &size, &style);
      ops[0] = txt(n), ops[1] = num(size), ops[2] = num(style);
      *count = 3;
      return true;
    }
    case GRAPHIC_GET_PIXEL: {
      string_view p[2];
      // The two numbers are split as a plain list "a, b" and don't go through coordinate_pair,
      // which the line, box and circle forms use.
      if (!pb_lib_split_operands(s, 2, p)) return false;
      ops[0] = num(p[0]), ops[1] = num(p[1]);
      *count = 2;
      return true;
    }
    case GRAPHIC_SET_PIXEL: {
      string_view p[3];
      if (!pb_lib_split_operands(s, 3, p)) return false;
      ops[0] = num(p[0]), ops[1] = num(p[1]), ops[2] = num(p[2]);
      *count = 3;
      return true;
    }
  }
  // Every case above returns, so this is reached only with a value outside the enum.
  return false;
}

struct graphic_call {
  const char* routine;
  // Chooses the return type written into the emitted call, i64 or void, so it must agree with the
  // routine's real signature.
  bool returns_i64;
};

// Indexed by graphic_form, one entry for each value in the same order. A swapped entry would still
// compile but would call the wrong routine.
constexpr graphic_call kGraphicCalls[] = {
    {"bestof_graphics_create_window", true}, {"bestof_graphics_destroy_window", false},
    {"bestof_graphics_draw_line", false},    {"bestof_graphics_draw_box", false},
    {"bestof_graphics_draw_circle", false},  {"bestof_graphics_set_color", true},
    {"bestof_graphics_set_width", false},    {"bestof_graphics_set_font", true},
    {"bestof_graphics_print", false},        {"bestof_graphics_inkey", true},
    {"bestof_graphics_waitkey", true},       {"bestof_graphics_bitmap_load", true},
    {"bestof_graphics_bitmap_save", true},   {"bestof_graphics_get_pixel", true},
    {"bestof_graphics_set_pixel", false},
};

}  // namespace

// Matches the keyword, cuts the operand texts, lowers them to values and then converts these to
// arguments. Most differences between forms lie in graphic_operands and the tables, so a new form
// is mainly added there.
comp_status pb_lower_graphic_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span) {
  const graphic_keyword* match = nullptr;
  for (const graphic_keyword& k : kGraphicKeywords) {
    if (pb_starts_with_keyword(*text, k.keyword)) {
      match = &k;
      break;
    }
  }
  if (!match) return comp_status_ok(status);
  graphic_operand ops[6] = {};
  u64 count = 0;
  // The texts are cut before a block is opened or an operand is lowered, so a form with missing
  // parts leaves no code behind.
  if (!graphic_operands(match->form, pb_after_keyword(*text, match->keyword), ops, &count))
    return comp_status_ok(status);
  KX_TRY(pb_ensure_open_block(status, ctx));

  pb_value values[6];
  for (u64 i = 0; i < count; ++i) values[i] = pb_lib_try_operand(ctx, ops[i].text, span);
  // Seven is the largest case: the leading constant 0 and the six operands of BOX.
  ir_value args[7];
  u64 n = 0;
  // Every form but WINDOW and CLOSE starts with the constant 0.
  if (match->form != GRAPHIC_WINDOW && match->form != GRAPHIC_CLOSE) args[n++] = pb_lib_i64_const(0);
  for (u64 i = 0; i < count; ++i)
    args[n++] = ops[i].is_text ? pb_lib_operand_str(ctx, &values[i], span) : pb_lib_operand_int(ctx, &values[i], span);
  // WINDOW gets no leading 0, so its title is at index 0. Five arguments t, a, b, c, d become a,
  // b, c, d, t by moving four of them down one place.
  if (match->form == GRAPHIC_WINDOW) {
    // The title (operand 1) goes last.
    ir_value title = args[0];
    for (u64 i = 0; i + 1 < n; ++i) args[i] = args[i + 1];
    args[n - 1] = title;
  }
  const graphic_call& call = kGraphicCalls[match->form];
  ir_value result{};
  string_view callee = sv(call.routine);
  ir_type return_type = call.returns_i64 ? pb_ir_i64() : pb_ir_void();
  // The builder is called directly because the arguments are an array whose length n depends on
  // the form, where other statements pass pb_lib_call a fixed list. The result is not used
  // further.
  ir_builder_emit_call(&result, &ctx->builder, &callee, &return_type, args, n, span);
  return comp_status_ok(status);
}

}  // namespace korvex
