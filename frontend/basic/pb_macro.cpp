// Macro expansion: the arguments of one call are split off the text between
// its parentheses, every body line is rewritten by substitution and renaming
// and then lowered as a statement of the calling routine.
#include <string>

#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_macro.h"

namespace korvex {

namespace {

string_view view_at(const vector* v, u64 i) { return *vector_get<string_view>(v, i); }

string_view arena_copy(arena* a, const std::string& text) {
  return pb_arena_sv(a, string_view{text.data(), text.size()});
}

// Pass 1: "%PARAMCOUNT" and "%param" references.
std::string substitute_percent(const pb_macro* macro, string_view line, u64 argc, const string_view* argv) {
  std::string out;
  out.reserve(line.length + 64);
  for (u64 i = 0; i < line.length;) {
    if (line.data[i] != '%' || i + 1 >= line.length) {
      out += line.data[i++];
      continue;
    }
    u64 end = i + 1;
    while (end < line.length && pb_is_ident_part(static_cast<u8>(line.data[end]))) ++end;
    string_view name{line.data + i + 1, end - i - 1};
    if (name.length > 0 && pb_sv_ieq_cstr(name, "PARAMCOUNT")) {
      out += std::to_string(argc);
      i = end;
      continue;
    }
    bool replaced = false;
    for (u64 p = 0; p < macro->params.count && name.length > 0; ++p) {
      if (!pb_sv_ieq(view_at(&macro->params, p), name)) continue;
      if (p < argc) {
        out.append(argv[p].data, argv[p].length);
        i = end;
        replaced = true;
      }
      break;
    }
    if (!replaced) out += line.data[i++];
  }
  return out;
}

// Pass 2: parameter names standing as whole words.
std::string substitute_words(const pb_macro* macro, const std::string& text, u64 argc, const string_view* argv) {
  std::string out;
  out.reserve(text.size() + 64);
  string_view whole{text.data(), text.size()};
  for (u64 i = 0; i < text.size();) {
    bool replaced = false;
    for (u64 p = 0; p < macro->params.count && p < argc; ++p) {
      string_view param = view_at(&macro->params, p);
      if (!pb_match_word_at(whole, i, param)) continue;
      out.append(argv[p].data, argv[p].length);
      i += param.length;
      replaced = true;
      break;
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Pass 3: MACROTEMP names get the expansion number. A label the body
// defines keeps its name: it is defined in the routine that uses the macro,
// where the routine's own jumps reach it too.
std::string rename_locals(const pb_macro* macro, const std::string& text, i64 number) {
  std::string out;
  out.reserve(text.size() + 64);
  std::string suffix = "_" + std::to_string(number);
  string_view whole{text.data(), text.size()};
  for (u64 i = 0; i < text.size();) {
    bool renamed = false;
    for (u64 t = 0; t < macro->temps.count; ++t) {
      string_view temp = view_at(&macro->temps, t);
      if (!pb_match_word_at(whole, i, temp)) continue;
      out.append(temp.data, temp.length);
      out += suffix;
      i += temp.length;
      renamed = true;
      break;
    }
    if (!renamed) out += text[i++];
  }
  return out;
}

// Whether the last diagnostic, from `first` on, is an error reported on the
// body line at `line`, with no note after it yet: the expansion whose line
// it is notes its use; the expansions around it, and an error reported
// elsewhere ("macro expansion too deep", at the first use), add nothing.
bool ends_with_error_at(const pb_frontend* fe, u64 first, const text_span& line) {
  const vector* records = &fe->diagnostics->records;
  if (records->count <= first) return false;
  const diagnostic* last = vector_get<diagnostic>(records, records->count - 1);
  return last->severity == DIAG_ERROR && last->span.file_id == line.file_id && last->span.start >= line.start &&
         last->span.start <= line.end;
}

// The messages of the diagnostics from `first` on name each MACROTEMP name
// as the macro writes it: "tmp", not the "tmp_3" of expansion 3.
comp_status name_temps_as_written(comp_status* status, pb_frontend* fe, const pb_macro* macro, i64 number,
                                  u64 first) {
  if (macro->temps.count == 0) return comp_status_ok(status);
  vector* records = &fe->diagnostics->records;
  const std::string suffix = "_" + std::to_string(number);
  for (u64 d = first; d < records->count; ++d) {
    diagnostic* record = vector_get<diagnostic>(records, d);
    std::string text(record->message.data, record->message.length);
    bool changed = false;
    for (u64 t = 0; t < macro->temps.count; ++t) {
      std::string renamed = std::string(view_at(&macro->temps, t).data, view_at(&macro->temps, t).length) + suffix;
      string_view whole{text.data(), text.size()};
      for (u64 at = text.find(renamed); at != std::string::npos; at = text.find(renamed, at + 1)) {
        whole = string_view{text.data(), text.size()};
        if (!pb_match_word_at(whole, at, string_view{renamed.data(), renamed.size()})) continue;
        text.erase(at + renamed.size() - suffix.size(), suffix.size());
        changed = true;
      }
    }
    if (!changed) continue;
    string_view kept = arena_copy(fe->module->arena, text);
    if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC macro message");
    record->message = kept;
  }
  return comp_status_ok(status);
}

}  // namespace

bool pb_match_word_at(string_view text, u64 position, string_view word) {
  if (word.length == 0 || position > text.length || text.length - position < word.length) return false;
  for (u64 k = 0; k < word.length; ++k)
    if (pb_ascii_lower(static_cast<u8>(text.data[position + k])) != pb_ascii_lower(static_cast<u8>(word.data[k])))
      return false;
  if (position > 0 && pb_is_ident_part(static_cast<u8>(text.data[position - 1]))) return false;
  u64 after = position + word.length;
  return after >= text.length || !pb_is_ident_part(static_cast<u8>(text.data[after]));
}

string_view pb_macro_substitute_line(arena* a, const pb_macro* macro, string_view line, u64 argument_count,
                                     const string_view* arguments, i64 number) {
  std::string pass1 = substitute_percent(macro, line, argument_count, arguments);
  std::string pass2 = substitute_words(macro, pass1, argument_count, arguments);
  std::string pass3 = rename_locals(macro, pass2, number);
  string_view result = arena_copy(a, pass3);
  return result.data ? result : line;
}

comp_status pb_expand_macro(comp_status* status, pb_lower_ctx* ctx, pb_macro* macro, const string_view* arguments,
                            const text_span* span) {
  pb_stmt_state* state = pb_stmt_state_of(ctx->fe);
  pb_routine_state* routine_state = pb_routine_state_of(ctx);
  // The expansions open around this one stop with it: a macro that calls
  // itself twice would otherwise report the depth again at every level.
  if (routine_state->macro_depth == 0) routine_state->macro_use = *span;
  if (routine_state->macro_depth >= PB_MAX_MACRO_DEPTH)
    return pb_report(status, ctx, routine_state->macro_use, "macro expansion too deep");
  i64 number = 1;
  if (state->macro_counter.count > 0) {
    u64* next = vector_get<u64>(&state->macro_counter, 0);
    number = static_cast<i64>((*next)++);
  } else {
    u64 two = 2;
    KX_TRY(vector_push(status, &state->macro_counter, &two));
  }

  arena* a = ctx->fe->module->arena;
  vector argv{};
  KX_TRY(vector_init(status, &argv, a, sizeof(string_view), 4));
  string_view text = *arguments;
  u64 start = 0;
  while (start < text.length) {
    u64 comma = pb_find_char_top(string_view{text.data + start, text.length - start}, ',');
    u64 i = comma == PB_NPOS ? text.length : start + comma;
    string_view piece = pb_arena_sv(a, pb_trim(string_view{text.data + start, i - start}));
    KX_TRY(vector_push(status, &argv, &piece));
    if (i >= text.length) break;
    start = i + 1;
  }

  const string_view* args = argv.count ? vector_get<string_view>(&argv, 0) : nullptr;
  ++routine_state->macro_depth;
  const string_view outer_macro = routine_state->macro_name;
  const text_span outer_line = routine_state->macro_line;
  routine_state->macro_name = macro->name;
  routine_state->macro_line = *span;
  comp_status result = comp_status_ok(status);
  for (u64 i = 0; i < macro->body_lines.count; ++i) {
    string_view body = view_at(&macro->body_lines, i);
    if (body.length == 0) continue;
    string_view line = pb_macro_substitute_line(a, macro, body, argv.count, args, number);
    if (line.length == 0) continue;
    // Past the error limit an expansion stops: a macro that fails at every
    // level of its own recursion would otherwise go on failing unseen.
    if (diagnostic_limit_reached(ctx->fe->diagnostics)) break;
    if (++state->expanded_lines > PB_MAX_EXPANDED_LINES) {  // reported once
      result = state->expanded_lines == PB_MAX_EXPANDED_LINES + 1
                   ? pb_diag_fn(status, ctx, *span, "macro expansion limit exceeded")
                   : comp_status_fail(status, STATUS_REPORTED, "macro expansion limit exceeded");
      break;
    }
    // A body line may hold several statements separated by ':'. What it
    // gets wrong is reported at its own line, with a note naming the use.
    const text_span* where = i < macro->body_spans.count ? vector_get<text_span>(&macro->body_spans, i) : span;
    const u64 records = ctx->fe->diagnostics->records.count;
    const u64 errors = ctx->fe->diagnostics->error_count;
    // A TYPE (and every form that stands outside the routines only) in the
    // body is refused once, as in a routine's body, its block passed over.
    auto body_text = [&](u64 k) { return view_at(&macro->body_lines, k); };
    u64 last = i;
    if (pb_refuse_module_only_form(status, ctx->fe, i, macro->body_lines.count, body_text, *where, &last)) {
      result = *status;
      i = last;
    } else {
      result = pb_lower_statements(status, ctx, line, where);
    }
    if (pb_errors_reported(ctx->fe, errors) && ends_with_error_at(ctx->fe, records, *where)) {
      comp_status noted{};
      if (!comp_status_is_ok(name_temps_as_written(&noted, ctx->fe, macro, number, records)) ||
          !comp_status_is_ok(pb_note_macro_use(&noted, ctx->fe, macro->name, *span)))
        result = noted;
    }
    if (!comp_status_is_ok(result)) break;
  }
  --routine_state->macro_depth;
  routine_state->macro_name = outer_macro;
  routine_state->macro_line = outer_line;
  return result;
}

}  // namespace korvex
