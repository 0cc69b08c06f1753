// Window, menu and printer statements: XPRINT, LPRINT, DISPLAY, FONT, MENU
// and ACCEL. Each becomes one run-time call, or a console PRINT for the
// printer words.
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_stmt_window.h"

namespace korvex {

// Accepts the printer-control words without emitting a call for them, and hands other text to the
// console statement, so printed output goes to the console.
comp_status pb_lower_xprint_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  // Runs before the early return below, so a control word that emits nothing still leaves an open
  // block behind it.
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "XPRINT");
  // A match on the start of the text is enough: whatever follows the control word is dropped
  // without being evaluated or checked.
  for (const char* word : {"ATTACH", "CLOSE", "FORMFEED", "PREVIEW", "CANCEL"})
    if (pb_starts_with_keyword(rest, word)) return comp_status_ok(status);
  // The inner PRINT is optional: XPRINT PRINT "a" and XPRINT "a" both pass "a" on to the console
  // statement.
  if (pb_starts_with_keyword(rest, "PRINT")) rest = pb_after_keyword(rest, "PRINT");
  return pb_lower_console_statement(status, ctx, &rest, span, 1);
}

comp_status pb_lower_lprint_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "LPRINT");
  // LPRINT CLOSE succeeds without a call. Other text, even an empty rest, goes on to the console
  // statement.
  if (pb_is_keyword_line(rest, "CLOSE")) return comp_status_ok(status);
  return pb_lower_console_statement(status, ctx, &rest, span, 1);
}

namespace {

// Pairs a sub-keyword, which may be two words, with the run-time routine its statement calls.
struct sub_keyword_row {
  const char* word;
  const char* routine;
};

// One call without arguments chosen by the first sub-keyword that matches;
// `fallback` when none does.
comp_status lower_by_sub_keyword(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                 const char* keyword, std::initializer_list<sub_keyword_row> rows,
                                 const char* fallback, const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, keyword);
  // Starting from the fallback means an unknown or absent sub-keyword still produces a call, not a
  // diagnostic.
  const char* routine = fallback;
  for (const sub_keyword_row& row : rows) {
    // Rows are tried in list order and the first match ends the search, so a longer sub-keyword
    // must stand before one that is its beginning.
    if (!pb_starts_with_keyword(rest, row.word)) continue;
    routine = row.routine;
    break;
  }
  // The i64 result is discarded, since these are statements and yield no value.
  pb_call_routine(ctx, routine, pb_ir_i64(), {}, span);
  return comp_status_ok(status);
}

}  // namespace

// DISPLAY COLOR calls bestof_display_color; a bare DISPLAY, or one with an unlisted word, calls
// the same routine as DISPLAY OPENFILE.
comp_status pb_lower_display_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "DISPLAY",
                              {{"BROWSE", "bestof_display_browse"},
                               {"COLOR", "bestof_display_color"},
                               {"FONT", "bestof_display_font"},
                               {"OPENFILE", "bestof_display_openfile"},
                               {"SAVEFILE", "bestof_display_savefile"}},
                              "bestof_display_openfile", span);
}

// Only NEW is looked up; FONT END and every other form take the fallback, bestof_font_end.
comp_status pb_lower_font_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "FONT", {{"NEW", "bestof_font_new"}}, "bestof_font_end", span);
}

// NEW and ADD each need their second word to match: MENU NEW POPUP finds its row, while MENU NEW
// alone falls back to bestof_menu_add_string. No entry begins another, so the row order does not
// matter here.
comp_status pb_lower_menu_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "MENU",
                              {{"NEW BAR", "bestof_menu_new_bar"},
                               {"NEW POPUP", "bestof_menu_new_popup"},
                               {"ADD STRING", "bestof_menu_add_string"},
                               {"ADD POPUP", "bestof_menu_add_popup"},
                               {"ATTACH", "bestof_menu_attach"},
                               {"DELETE", "bestof_menu_delete"}},
                              "bestof_menu_add_string", span);
}

// With an empty table the search loop never runs, so every ACCEL statement calls
// bestof_accel_attach, whatever follows the keyword.
comp_status pb_lower_accel_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "ACCEL", {}, "bestof_accel_attach", span);
}

}  // namespace korvex
