// Metastatements: #INCLUDE and #INCLUDE ONCE (the reading of the file for
// routine bodies and for the lines outside them) and the
// conditional-compilation stack #IF / #ELSEIF / #ELSE / #ENDIF with its
// small condition language over equates and decimal numbers; the hook
// metastatements #DEBUG HOOKS, #HOOK and #ENDHOOK.
#include <cstdio>
#include <cstring>

#include "frontend/basic/pb_lower.h"
#include "support/platform.h"

namespace korvex {

namespace {

// An equate's integer value counts as its "defined" flag, a text value as
// its "has a value" flag.
bool equate_defined(const pb_equate* e) { return e->has_int != 0; }
bool equate_has_value(const pb_equate* e) { return e->has_text != 0; }

void skip_blanks(string_view* t) {
  while (t->length > 0 && pb_is_space(static_cast<u8>(t->data[0]))) {
    ++t->data;
    --t->length;
  }
}

void advance(string_view* t, u64 n) {
  if (n > t->length) n = t->length;
  t->data += n;
  t->length -= n;
}

// State of one condition's evaluation: the equates, and how deep the
// parentheses and NOTs around the current atom go.
struct pp_eval {
  pb_frontend* fe;
  u32 depth;
  bool too_deep;
};

bool eval_or(pp_eval* e, string_view* t);

// "%NAME" or a run of decimal digits; 0 and nothing consumed otherwise.
i64 eval_num(pp_eval* ev, string_view* t, bool* found) {
  skip_blanks(t);
  *found = false;
  if (t->length > 1 && t->data[0] == '%' && pb_is_ident_start(static_cast<u8>(t->data[1]))) {
    u64 end = 1;
    while (end < t->length && pb_is_ident_part(static_cast<u8>(t->data[end]))) ++end;
    string_view name{t->data + 1, end - 1};
    advance(t, end);
    *found = true;
    pb_equate* e = pb_find_equate(ev->fe, name);
    return e && equate_defined(e) ? e->int_value : 0;
  }
  u64 end = 0;
  i64 value = 0;
  while (end < t->length && t->data[end] >= '0' && t->data[end] <= '9') {
    value = static_cast<i64>(static_cast<u64>(value) * 10u + static_cast<u64>(t->data[end] - '0'));
    ++end;
  }
  if (end == 0) return 0;
  advance(t, end);
  *found = true;
  return value;
}

bool eval_atom(pp_eval* e, string_view* t);

// An atom one level deeper (after NOT or inside parentheses); past the
// limit the condition is refused instead of recursing on.
bool eval_nested(pp_eval* e, string_view* t, bool parenthesised) {
  if (e->depth >= PB_MAX_EXPRESSION_DEPTH) {
    e->too_deep = true;
    advance(t, t->length);
    return false;
  }
  ++e->depth;
  bool value = parenthesised ? eval_or(e, t) : eval_atom(e, t);
  --e->depth;
  return value;
}

bool eval_atom(pp_eval* e, string_view* t) {
  pb_frontend* fe = e->fe;
  skip_blanks(t);
  if (t->length == 0) return true;
  if (pb_starts_with_i(*t, "NOT ")) {
    advance(t, 4);
    return !eval_nested(e, t, false);
  }
  if (t->data[0] == '(') {
    advance(t, 1);
    bool value = eval_nested(e, t, true);
    skip_blanks(t);
    if (t->length > 0 && t->data[0] == ')') advance(t, 1);
    return value;
  }
  // number OP number
  {
    string_view probe = *t;
    bool found = false;
    i64 left = eval_num(e, &probe, &found);
    if (found) {
      skip_blanks(&probe);
      static constexpr const char* ops[] = {"<>", "<=", ">=", "=", "<", ">"};
      for (const char* op : ops) {
        u64 n = std::strlen(op);
        if (!pb_starts_with_i(probe, op)) continue;
        string_view after = probe;
        advance(&after, n);
        bool right_found = false;
        i64 right = eval_num(e, &after, &right_found);
        *t = after;
        switch (op[0] == '<' ? (op[1] == '>' ? 1 : op[1] == '=' ? 2 : 3) : op[0] == '>' ? (op[1] ? 4 : 5) : 0) {
          case 0: return left == right;
          case 1: return left != right;
          case 2: return left <= right;
          case 3: return left < right;
          case 4: return left >= right;
          default: return left > right;
        }
      }
    }
  }
  // A number gives its value, also before AND, OR or ")": "0 AND 1" is
  // false.
  if (t->data[0] >= '0' && t->data[0] <= '9') {
    bool found = false;
    return eval_num(e, t, &found) != 0;
  }
  if (pb_starts_with_i(*t, "%DEF(")) {
    advance(t, 5);
    u64 close = 0;
    while (close < t->length && t->data[close] != ')') ++close;
    // Equates are stored without their '%' or '$': %DEF(%FLAG) and
    // %DEF(FLAG) ask for the same name. One that #UNDEF cleared is gone.
    string_view name = pb_trim(string_view{t->data, close});
    if (name.length > 1 && (name.data[0] == '%' || name.data[0] == '$'))
      name = string_view{name.data + 1, name.length - 1};
    pb_equate* found = pb_find_equate(fe, name);
    if (found && (equate_defined(found) || equate_has_value(found))) {
      advance(t, close < t->length ? close + 1 : close);
      return true;
    }
    advance(t, close);
    return false;
  }
  if (t->length > 1 && t->data[0] == '%' && pb_is_ident_start(static_cast<u8>(t->data[1]))) {
    u64 end = 1;
    while (end < t->length && pb_is_ident_part(static_cast<u8>(t->data[end]))) ++end;
    pb_equate* e = pb_find_equate(fe, string_view{t->data + 1, end - 1});
    advance(t, end);
    if (!e) return false;
    return equate_defined(e) ? e->int_value != 0 : equate_has_value(e);
  }
  // Any other word: skipped up to a blank, ")", "AND" or "OR"; true.
  u64 end = 0;
  while (end < t->length && t->data[end] != ' ' && t->data[end] != ')') {
    string_view here{t->data + end, t->length - end};
    if (end > 0 && (pb_starts_with_i(here, "AND") || pb_starts_with_i(here, "OR"))) break;
    ++end;
  }
  if (end == 0 && t->length > 0 && t->data[0] != ')') end = 1;  // always make progress
  advance(t, end);
  return true;
}

bool eval_and(pp_eval* e, string_view* t) {
  bool value = eval_atom(e, t);
  while (true) {
    skip_blanks(t);
    if (!pb_starts_with_i(*t, "AND")) return value;
    advance(t, 3);
    bool next = eval_atom(e, t);
    value = value && next;
  }
}

bool eval_or(pp_eval* e, string_view* t) {
  bool value = eval_and(e, t);
  while (true) {
    skip_blanks(t);
    if (!pb_starts_with_i(*t, "OR")) return value;
    advance(t, 2);
    bool next = eval_and(e, t);
    value = value || next;
  }
}

// Lowers the lines of an included text, split at CR, LF and CR LF.
comp_status lower_included_text(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span) {
  u64 start = 0;
  for (u64 i = 0; i <= text.length; ++i) {
    bool at_end = i == text.length || text.data[i] == 0;
    if (!at_end && text.data[i] != '\r' && text.data[i] != '\n') continue;
    if (i > start) {
      string_view line{text.data + start, i - start};
      pb_stmt_state* counts = pb_stmt_state_of(ctx->fe);
      if (counts && ++counts->expanded_lines > PB_MAX_EXPANDED_LINES)
        return pb_diag_fn(status, ctx, span, "macro expansion limit exceeded");
      KX_TRY(pb_lower_statement(status, ctx, &line, span));
    }
    if (at_end) break;
    start = i + 1;
  }
  return comp_status_ok(status);
}

comp_status include_file(comp_status* status, pb_lower_ctx* ctx, string_view name, const text_span* span,
                         const char* missing_message) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state->include_depth >= PB_MAX_INCLUDE_DEPTH)
    return pb_diag_fn(status, ctx, span, "INCLUDE nesting too deep");
  string_view text{};
  if (!comp_status_is_ok(pb_read_include(status, ctx->fe, name, *span, missing_message, &text)) || text.length == 0)
    return *status;
  ++state->include_depth;
  comp_status result = lower_included_text(status, ctx, text, span);
  --state->include_depth;
  return result;
}

}  // namespace

comp_status pb_read_include(comp_status* status, pb_frontend* fe, string_view name, text_span span,
                            const char* missing_message, string_view* text) {
  *text = string_view{};
  arena* a = fe->module->arena;
  // Candidates in order: the name as written, then with every backslash read
  // as '/'; each first relative to the current directory, then to the
  // directory of the primary source.
  string_view written = pb_arena_sv(a, name);
  string_view slashed = pb_arena_sv(a, name);
  bool has_backslash = false;
  if (slashed.data)
    for (u64 i = 0; i < name.length; ++i)
      if (slashed.data[i] == '\\') {
        const_cast<char*>(slashed.data)[i] = '/';
        has_backslash = true;
      }
  string_view dir{};
  const source_file* source = fe->source;
  if (source && source->path) {
    const char* last = nullptr;
    for (const char* p = source->path; *p; ++p)
      if (*p == '/' || *p == '\\') last = p;
    if (last) dir = string_view{source->path, static_cast<u64>(last - source->path + 1)};
  }
  std::FILE* file = nullptr;
  for (int candidate = 0; candidate < 4 && !file; ++candidate) {
    string_view base = candidate % 2 == 0 ? written : slashed;
    if (candidate % 2 == 1 && !has_backslash) continue;
    if (candidate >= 2) {
      if (!dir.data) break;
      base = base.data ? pb_join_sv(a, dir, base) : base;
    }
    if (!base.data) continue;
    // Only a regular file is included: a directory, FIFO or device is
    // passed over like a missing file, without waiting on it.
    int error = 0;
    file = platform_open_regular_file(base.data, &error);
  }
  if (!file) return pb_diag(status, fe, span, missing_message);
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size > 0xFFFFF) {
    std::fclose(file);
    return pb_diag(status, fe, span, "INCLUDE file too large");
  }
  if (size < 1) {
    std::fclose(file);
    return comp_status_ok(status);
  }
  std::rewind(file);
  char* buffer = static_cast<char*>(arena_alloc(a, static_cast<u64>(size) + 1, 1));
  if (!buffer) {
    std::fclose(file);
    return comp_status_fail(status, STATUS_NO_MEMORY, "PB include");
  }
  u64 got = std::fread(buffer, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  buffer[got] = 0;
  *text = string_view{buffer, got};
  return comp_status_ok(status);
}

bool pb_include_once_seen(comp_status* status, pb_frontend* fe, string_view name) {
  for (u64 i = 0; i < fe->equates.count; ++i) {
    const pb_equate* e = vector_get<pb_equate>(&fe->equates, i);
    if (pb_sv_ieq_cstr(e->name, "__PB_INC_") && pb_sv_ieq(e->text_value, name)) return true;
  }
  pb_equate guard{};
  guard.name = sv("__PB_INC_");
  guard.text_value = pb_arena_sv(fe->module->arena, name);
  guard.has_text = 1;
  (void)vector_push(status, &fe->equates, &guard);  // the caller reads *status
  return false;
}

string_view pb_include_name(string_view text) {
  text = pb_trim(text);
  if (text.length > 2 && text.data[0] == '"' && text.data[text.length - 1] == '"')
    return string_view{text.data + 1, text.length - 2};
  return text;
}

bool pb_is_include_line(string_view text) {
  text = pb_trim(text);
  if (text.length < 2 || text.data[0] != '#') return false;
  text = pb_trim(string_view{text.data + 1, text.length - 1});
  return pb_starts_with_keyword(text, "INCLUDE ONCE") || pb_starts_with_i(text, "INCLUDE ");
}

namespace {

// Puts `added` in the place of the line at `index` of the program's lines.
comp_status replace_line(comp_status* status, pb_frontend* fe, u64 index, const vector* added) {
  vector* lines = &fe->lines;
  u64 count = lines->count;
  u64 total = count - 1 + added->count;
  KX_TRY(vector_reserve(status, lines, total));
  auto* base = static_cast<pb_line*>(lines->data);
  std::memmove(base + index + added->count, base + index + 1, (count - index - 1) * sizeof(pb_line));
  if (added->count > 0) std::memcpy(base + index, added->data, added->count * sizeof(pb_line));
  lines->count = total;
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_splice_module_include(comp_status* status, pb_frontend* fe, u64 index) {
  const pb_line at = *vector_get<pb_line>(&fe->lines, index);
  string_view t = pb_trim(at.text);
  t = pb_trim(string_view{t.data + 1, t.length - 1});
  bool once = pb_starts_with_keyword(t, "INCLUDE ONCE");
  string_view name = pb_include_name(pb_after_keyword(t, once ? "INCLUDE ONCE" : "INCLUDE"));
  if (at.include_depth >= PB_MAX_INCLUDE_DEPTH) return pb_diag(status, fe, &at.span, "INCLUDE nesting too deep");
  vector added{};
  KX_TRY(vector_init(status, &added, fe->module->arena, sizeof(pb_line), 16));
  bool read = !once || !pb_include_once_seen(status, fe, name);
  if (!comp_status_is_ok(*status)) return *status;
  if (read) {
    string_view text{};
    const char* missing = once ? "INCLUDE ONCE file not found" : "INCLUDE file not found";
    KX_TRY(pb_read_include(status, fe, name, at.span, missing, &text));
    KX_TRY(pb_split_lines(status, fe, text, &at.span, at.include_depth + 1, &added));
  }
  // Included lines count toward the same bound as those lowered from
  // includes in routine bodies and from macros.
  pb_stmt_state* counts = pb_stmt_state_of(fe);
  if (counts && (counts->expanded_lines += added.count) > PB_MAX_EXPANDED_LINES)
    return pb_diag(status, fe, &at.span, "macro expansion limit exceeded");
  KX_TRY(replace_line(status, fe, index, &added));
  return pb_pre_scan_macro_lines(status, fe, index, index + added.count);
}

bool pb_pp_eval(pb_frontend* fe, string_view text, bool* too_deep) {
  pp_eval e{fe, 0, false};
  bool value = eval_or(&e, &text);
  if (too_deep) *too_deep = e.too_deep;
  return value;
}

comp_status pb_pp_handle(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  vector* stack = &state->pp_skip;
  string_view t = *text;
  // An #INCLUDE inside a skipped region is skipped with it.
  bool skipping = pb_pp_skipping(stack);
  bool is_include = pb_starts_with_keyword(t, "INCLUDE ONCE") || pb_starts_with_i(t, "INCLUDE ");
  if (is_include && skipping) return comp_status_ok(status);
  if (pb_starts_with_keyword(t, "INCLUDE ONCE")) {
    string_view name = pb_include_name(pb_after_keyword(t, "INCLUDE ONCE"));
    if (pb_include_once_seen(status, ctx->fe, name) || !comp_status_is_ok(*status)) return *status;
    return include_file(status, ctx, name, span, "INCLUDE ONCE file not found");
  }
  if (pb_starts_with_i(t, "INCLUDE ")) return include_file(status, ctx, pb_include_name(pb_after_keyword(t, "INCLUDE")), span, "INCLUDE file not found");
  bool too_deep = false;
  KX_TRY(pb_pp_condition(status, ctx->fe, stack, t, &too_deep));
  if (too_deep) return pb_report(status, ctx, *span, "#IF condition nested too deeply");
  return comp_status_ok(status);
}

bool pb_pp_skipping(vector* stack) { return stack->count > 0 && *vector_get<u32>(stack, stack->count - 1) != 0; }

// Level flags: 0 the current branch is compiled, 1 no branch compiled yet,
// 2 the level lies inside a skipped region, 3 a branch was compiled.
comp_status pb_pp_condition(comp_status* status, pb_frontend* fe, vector* stack, string_view t, bool* too_deep) {
  if (pb_starts_with_i(t, "IF ")) {
    u32 flag = pb_pp_eval(fe, pb_after_keyword(t, "IF"), too_deep) ? 0 : 1;
    // A level opened inside a skipped region stays skipped whatever its
    // condition says.
    if (pb_pp_skipping(stack)) flag = 2;
    return vector_push(status, stack, &flag);
  }
  u32* top = stack->count ? vector_get<u32>(stack, stack->count - 1) : nullptr;
  if (pb_starts_with_i(t, "ELSEIF ")) {
    if (!top || *top >= 2) return comp_status_ok(status);
    if (*top == 0) *top = 3;  // a branch of this level was compiled: every later one is skipped
    else if (pb_pp_eval(fe, pb_after_keyword(t, "ELSEIF"), too_deep)) *top = 0;
    return comp_status_ok(status);
  }
  if (pb_sv_ieq_cstr(t, "ELSE")) {
    if (top && *top != 2) *top = *top == 1 ? 0 : 3;
    return comp_status_ok(status);
  }
  if (pb_sv_ieq_cstr(t, "ENDIF") && top) --stack->count;
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// #DEBUG HOOKS, #HOOK and #ENDHOOK
// ---------------------------------------------------------------------------

comp_status pb_lower_hook_meta(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span, bool* taken) {
  (void)span;
  *taken = false;
  pb_frontend* fe = ctx->fe;
  if (pb_starts_with_keyword(*line, "#DEBUG")) {
    *taken = true;
    string_view rest = pb_after_keyword(*line, "#DEBUG");
    if (fe && pb_starts_with_keyword(rest, "HOOKS"))
      fe->hooks_on = pb_sv_ieq_cstr(pb_after_keyword(rest, "HOOKS"), "ON") ? 1 : 0;
    return comp_status_ok(status);
  }
  if (pb_starts_with_keyword(*line, "#HOOK")) {
    *taken = true;
    string_view rest = pb_after_keyword(*line, "#HOOK");
    u64 blank = pb_find_char_top(rest, ' ');
    string_view name = blank == PB_NPOS ? rest : pb_trim(string_view{rest.data, blank});
    string_view handler =
        blank == PB_NPOS ? string_view{} : pb_trim(string_view{rest.data + blank + 1, rest.length - blank - 1});
    if (fe && name.length > 0 && handler.length > 0) {
      pb_hook hook{};
      hook.hooked_name = pb_arena_sv(fe->module->arena, name);
      hook.handler = pb_arena_sv(fe->module->arena, handler);
      KX_TRY(vector_push(status, &fe->hooks, &hook));
    }
    return comp_status_ok(status);
  }
  if (pb_starts_with_keyword(*line, "#ENDHOOK")) *taken = true;
  return comp_status_ok(status);
}

}  // namespace korvex
