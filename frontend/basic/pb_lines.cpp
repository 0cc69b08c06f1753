// Logical lines of a BASIC source and the MACRO pre-scan.
#include <string>
#include <unordered_set>
#include <vector>

#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_names.h"

namespace korvex {

namespace {

bool is_break(char c) { return c == '\r' || c == '\n'; }

u64 physical_end(string_view text, u64 pos) {
  while (pos < text.length && !is_break(text.data[pos])) ++pos;
  return pos;
}

u64 skip_breaks(string_view text, u64 pos) {
  while (pos < text.length && is_break(text.data[pos])) ++pos;
  return pos;
}

// Splits at commas outside quotes and parentheses; pieces are trimmed, copied
// and kept when not empty.
comp_status split_params(comp_status* status, arena* a, string_view text, vector* out) {
  u64 start = 0;
  for (;;) {
    u64 comma = pb_find_char_top(string_view{text.data + start, text.length - start}, ',');
    u64 end = comma == PB_NPOS ? text.length : start + comma;
    string_view piece = pb_trim(string_view{text.data + start, end - start});
    if (piece.length > 0) {
      string_view copy = pb_arena_sv(a, piece);
      if (copy.length > 0) KX_TRY(vector_push(status, out, &copy));
    }
    if (comma == PB_NPOS) break;
    start = end + 1;
  }
  return comp_status_ok(status);
}

// The first parameter in the MACRO header's list `text` whose name (any
// ASCII case) an earlier one has: its argument could reach only the first.
// Empty when each is named once.
string_view repeated_parameter(string_view text) {
  std::unordered_set<std::string> seen;
  for (string_view rest = text; rest.length > 0;) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view piece = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    rest = comma == PB_NPOS ? string_view{} : string_view{rest.data + comma + 1, rest.length - comma - 1};
    std::string key(piece.data, piece.length);
    for (char& c : key) c = static_cast<char>(pb_ascii_lower(static_cast<u8>(c)));
    if (piece.length > 0 && !seen.insert(key).second) return piece;
  }
  return string_view{};
}

}  // namespace

comp_status pb_collect_lines(comp_status* status, pb_frontend* fe) {
  if (!fe || !fe->source || !fe->module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_collect_lines");
  KX_TRY(vector_init(status, &fe->lines, fe->module->arena, sizeof(pb_line), 64));
  return pb_split_lines(status, fe, fe->source->text, fe->source->id, nullptr, 0, &fe->lines);
}

text_span pb_line_span(u32 file_id, u64 start, u64 end, text_span elsewhere) {
  if (file_id == 0) return elsewhere;
  text_span span{};
  text_span_make(&span, file_id, static_cast<u32>(start), static_cast<u32>(end));
  return span;
}

comp_status pb_split_lines(comp_status* status, pb_frontend* fe, string_view text, u32 file_id,
                           const text_span* included_at, u32 include_depth, vector* out) {
  u64 pos = 0;
  while (pos < text.length) {
    u64 end = physical_end(text, pos);
    string_view current = pb_strip_comment(string_view{text.data + pos, end - pos});
    u64 start_offset = current.data ? static_cast<u64>(current.data - text.data) : pos;
    // Continued lines are joined in one copy made once, so a long chain of
    // continuations costs time and memory in proportion to its text; each
    // piece keeps its place, so a word of the joined line is reported on
    // its own physical line.
    std::vector<string_view> pieces;
    auto last_byte = [&] {
      for (u64 k = pieces.size(); k-- > 0;)
        if (pieces[k].length > 0) return pieces[k].data[pieces[k].length - 1];
      return '\0';
    };
    if (current.length > 0) pieces.push_back(current);
    while (last_byte() == '_') {
      u64 next = skip_breaks(text, end);
      if (next >= text.length) break;
      u64 next_end = physical_end(text, next);
      string_view part = pb_strip_comment(string_view{text.data + next, next_end - next});
      // The '_' goes: the last byte of the pieces so far.
      for (u64 k = pieces.size(); k-- > 0;)
        if (pieces[k].length > 0) {
          --pieces[k].length;
          break;
        }
      pieces.push_back(part);
      end = next_end;
    }
    if (pieces.size() > 1) {
      current = pb_join_mapped(fe, pieces.data(), pieces.size());
      if (!current.data) return comp_status_fail(status, STATUS_NO_MEMORY, "pb_collect_lines");
    }
    if (current.length > 0) {
      pb_line line{};
      line.text = current;
      line.include_depth = include_depth;
      line.span = pb_line_span(file_id, start_offset, start_offset + current.length,
                               included_at ? *included_at : text_span{});
      KX_TRY(vector_push(status, out, &line));
    }
    pos = skip_breaks(text, end);
  }
  return comp_status_ok(status);
}

namespace {

// A list of names "a, b, c" (a MACRO's parameters, its MACROTEMP names) on
// the line of span `where`: each item is one name; true when one is not and
// was refused.
bool names_list_refused(comp_status* status, pb_frontend* fe, text_span where, string_view list) {
  for (string_view rest = pb_trim(list); rest.length > 0;) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view item = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    string_view after = item;
    string_view name = pb_scan_ident(&after);
    if (name.length == 0)
      return pb_statement_left_text(status, fe, where, comma == PB_NPOS ? rest : string_view{rest.data + comma, 1},
                                    "a name is missing: a comma stands between two names");
    if (pb_statement_left_text(status, fe, where, after, PB_TEXT_AFTER_STATEMENT)) return true;
    if (comma == PB_NPOS) break;
    rest = pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
    if (rest.length == 0)
      return pb_statement_left_text(status, fe, where, string_view{rest.data - 1, 1},
                                    "a name is missing: a comma stands between two names");
  }
  return false;
}

// The header "MACRO name" or "MACRO name(parameters)" and nothing else;
// true when it was refused.
bool macro_header_refused(comp_status* status, pb_frontend* fe, const pb_line* line, string_view text) {
  string_view after = pb_trim(text);
  string_view name = pb_scan_ident(&after);
  string_view next = pb_trim(after);
  if (pb_sv_ieq_cstr(name, "FUNCTION") && next.length > 0 && pb_is_ident_start(static_cast<u8>(next.data[0])))
    return pb_statement_left_text(status, fe, line->span, name,
                                  "MACRO FUNCTION is not supported: a MACRO is a block of lines, MACRO "
                                  "name(parameters)");
  after = pb_trim(after);
  if (after.length == 0) return false;
  if (after.data[0] != '(') return pb_statement_left_text(status, fe, line->span, after, PB_TEXT_AFTER_STATEMENT);
  u64 close = pb_find_closing_paren(after, 0);
  if (close == PB_NPOS)
    return pb_statement_left_text(status, fe, line->span, after, "the parameter list has no closing ')'");
  if (names_list_refused(status, fe, line->span, string_view{after.data + 1, close - 1})) return true;
  return pb_statement_left_text(status, fe, line->span, string_view{after.data + close + 1, after.length - close - 1},
                                PB_TEXT_AFTER_STATEMENT);
}

}  // namespace

comp_status pb_scan_macro(comp_status* status, pb_frontend* fe, u64 header, u64* end, bool* refused) {
  *end = header;
  arena* a = fe->module->arena;
  const pb_line* line = vector_get<pb_line>(&fe->lines, header);
  string_view text = pb_after_keyword(line->text, "MACRO");
  // "MACRO name = text" and "MACRO name(args) = text" would read as a block
  // header that takes every line up to the next END MACRO, other macros'
  // lines included: the one-line form is refused at its line instead.
  u64 equals = pb_find_char_top(text, '=');
  if (equals != PB_NPOS) {
    u64 open_or_equals = pb_find_char_top(string_view{text.data, equals}, '(');
    string_view named = pb_trim(string_view{text.data, open_or_equals == PB_NPOS ? equals : open_or_equals});
    return pb_diag_named(status, fe, line->span,
                         "one-line MACRO is not supported: write its text on the lines before END MACRO", named);
  }
  string_view name = text;
  string_view params{};
  u64 open = pb_find_char_top(text, '(');
  if (open == PB_NPOS) {
    name = pb_trim(text);
  } else {
    name = pb_trim(string_view{text.data, open});
    u64 close = pb_find_closing_paren(text, open);
    if (close != PB_NPOS) params = pb_trim(string_view{text.data + open + 1, close - open - 1});
  }
  u64 count = fe->lines.count;
  u64 j = header + 1;
  while (j < count && !pb_starts_with_keyword(vector_get<pb_line>(&fe->lines, j)->text, "END MACRO")) ++j;
  *end = j;  // the scan goes on after END MACRO
  // Without its END MACRO the block would take every line after it, the
  // program's routines among them.
  if (j >= count) {
    if (refused) *refused = true;
    return pb_diag_named(status, fe, line->span, "MACRO without END MACRO", name);
  }
  // "END MACRO x" ends the block all the same.
  const pb_line* end_line = vector_get<pb_line>(&fe->lines, j);
  pb_statement_left_text(status, fe, end_line->span, pb_after_keyword(end_line->text, "END MACRO"),
                         "END MACRO takes nothing after it");
  KX_TRY(*status);
  bool header_refused = macro_header_refused(status, fe, line, text);
  for (u64 k = header + 1; k < j && !header_refused; ++k) {
    const pb_line* body_line = vector_get<pb_line>(&fe->lines, k);
    if (pb_starts_with_keyword(body_line->text, "MACROTEMP"))
      header_refused = names_list_refused(status, fe, body_line->span, pb_after_keyword(body_line->text, "MACROTEMP"));
  }
  if (header_refused) {
    if (refused) *refused = true;
    return *status;
  }
  if (name.length == 0) return comp_status_ok(status);
  // "MACRO Print(t)": its uses would be read as the statement; one macro
  // of a name, and no routine or GLOBAL of its name beside it.
  pb_named definition{};
  definition.name = name;
  definition.what = pb_definition::macro;
  definition.span = line->span;
  definition.order = header;
  KX_TRY(pb_define_name(status, fe, fe->module_names, definition, refused));
  if (*refused) return comp_status_ok(status);
  pb_macro macro{};
  macro.name = pb_arena_sv(a, name);
  KX_TRY(vector_init(status, &macro.params, a, sizeof(string_view), 4));
  KX_TRY(vector_init(status, &macro.temps, a, sizeof(string_view), 4));
  KX_TRY(vector_init(status, &macro.body_lines, a, sizeof(string_view), 8));
  KX_TRY(vector_init(status, &macro.body_spans, a, sizeof(text_span), 8));
  if (string_view twice = repeated_parameter(params); twice.length > 0) {
    *refused = true;
    return pb_diag_named(status, fe, pb_span_of(fe, twice, line->span), "two parameters of the MACRO have one name",
                         twice);
  }
  KX_TRY(split_params(status, a, params, &macro.params));
  for (u64 k = header + 1; k < j; ++k) {
    const pb_line* body_line = vector_get<pb_line>(&fe->lines, k);
    string_view body = body_line->text;
    if (pb_starts_with_keyword(body, "MACROTEMP")) {
      KX_TRY(split_params(status, a, pb_after_keyword(body, "MACROTEMP"), &macro.temps));
      continue;
    }
    string_view copy = pb_arena_sv(a, body);
    KX_TRY(vector_push(status, &macro.body_lines, &copy));
    KX_TRY(vector_push(status, &macro.body_spans, &body_line->span));
  }
  return vector_push(status, &fe->macros, &macro);
}

}  // namespace korvex
