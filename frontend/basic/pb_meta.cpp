// Metastatements: #INCLUDE and #INCLUDE ONCE (the reading of the file for
// routine bodies and for the lines outside them) and the
// conditional-compilation stack #IF / #ELSEIF / #ELSE / #ENDIF with its
// small condition language over equates and decimal numbers; the hook
// metastatements #DEBUG HOOKS, #HOOK and #ENDHOOK.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/basic/pb_lower.h"
#include "support/platform.h"

namespace korvex {

namespace {

// An equate's number counts as its "defined" flag, a text value as its
// "has a value" flag.
bool equate_defined(const pb_equate* e) { return e->has_int || e->has_float; }
bool equate_has_value(const pb_equate* e) { return e->has_text != 0; }

// State of one condition's evaluation: the equates, how deep the
// parentheses and NOTs around the current piece go, and why the condition
// was refused (null while it reads).
struct pp_eval {
  pb_frontend* fe;
  u32 depth;
  pb_pp_fault* fault;
};

bool refuse(pp_eval* e, const char* message, string_view named) {
  if (!e->fault->message) *e->fault = pb_pp_fault{message, named};
  return false;
}

bool is_name(string_view t) {
  if (t.length == 0 || !pb_is_ident_start(static_cast<u8>(t.data[0]))) return false;
  for (u64 i = 1; i < t.length; ++i)
    if (!pb_is_ident_part(static_cast<u8>(t.data[i]))) return false;
  return true;
}

// The equate that "%NAME" or "$NAME" names; null when `t` is no such word
// or no equate has the name. Sets `word` when `t` is such a word.
pb_equate* sigil_equate(pb_frontend* fe, string_view t, bool* word) {
  *word = t.length > 1 && (t.data[0] == '%' || t.data[0] == '$') && is_name(string_view{t.data + 1, t.length - 1});
  return *word ? pb_find_equate(fe, string_view{t.data + 1, t.length - 1}) : nullptr;
}

// An equate that #UNDEF removed is gone.
bool equate_present(const pb_equate* e) { return e && (equate_defined(e) || equate_has_value(e)); }

// %DEF(NAME): whether the equate exists. Equates are stored without their
// '%' or '$': %DEF(%FLAG) and %DEF(FLAG) ask for the same name.
bool def_of(pb_frontend* fe, string_view inside) {
  string_view name = pb_trim(inside);
  if (name.length > 1 && (name.data[0] == '%' || name.data[0] == '$'))
    name = string_view{name.data + 1, name.length - 1};
  return equate_present(pb_find_equate(fe, name));
}

// The text of a piece for the expression reader: every %DEF(NAME) becomes
// -1 or 0, and every "%NAME" that names no equate (or one #UNDEF removed)
// 0, as an undefined equate is false in a condition.
std::string with_equates_resolved(pb_frontend* fe, string_view t) {
  std::string out;
  pb_scan_state state;
  for (u64 i = 0; i < t.length; ++i) {
    u64 at = i;
    bool outside = pb_scan_step(&state, t, &i);
    if (!outside || t.data[i] != '%' || (i > 0 && pb_is_ident_part(static_cast<u8>(t.data[i - 1])))) {
      out.append(t.data + at, i - at + 1);
      if (outside) pb_scan_nest(&state, static_cast<u8>(t.data[i]));
      continue;
    }
    string_view here{t.data + i, t.length - i};
    if (pb_starts_with_i(here, "%DEF(")) {
      u64 close = pb_find_closing_paren(here, 4);
      if (close != PB_NPOS) {
        out += def_of(fe, string_view{here.data + 5, close - 5}) ? "(-1)" : "0";
        i += close;
        continue;
      }
    }
    u64 end = 1;
    while (end < here.length && pb_is_ident_part(static_cast<u8>(here.data[end]))) ++end;
    if (end > 1 && !equate_present(pb_find_equate(fe, string_view{here.data + 1, end - 1}))) {
      out += "0";
      i += end - 1;
      continue;
    }
    out.push_back('%');
  }
  return out;
}

bool eval_or(pp_eval* e, string_view t);

// A piece without AND, OR or NOT at its top: a number, an equate, %DEF or
// any constant expression the expression reader folds (arithmetic,
// comparisons, texts compared).
bool eval_value(pp_eval* e, string_view t) {
  if (t.length == 0) return refuse(e, "#IF condition is missing a part", t);
  bool number = false;
  i64 value = pb_parse_i64_sv(t, &number);
  if (number) return value != 0;
  // An equate alone: a number is true when not 0, a text when it is there.
  bool word = false;
  pb_equate* eq = sigil_equate(e->fe, t, &word);
  if (word) {
    if (!equate_present(eq)) return false;
    if (eq->fold == PB_EQUATE_PENDING) {
      pb_value v{};
      if (pb_read_constant(e->fe, t, &v) && v.kind == PB_VALUE_INT && v.is_int_const) return v.int_value != 0;
    }
    if (eq->has_float) return eq->float_value != 0.0;
    return equate_defined(eq) ? eq->int_value != 0 : true;
  }
  if (pb_starts_with_i(t, "%DEF(") && pb_find_closing_paren(t, 4) == t.length - 1)
    return def_of(e->fe, string_view{t.data + 5, t.length - 6});
  std::string text = with_equates_resolved(e->fe, t);
  pb_value v{};
  string_view why{};
  if (pb_read_constant(e->fe, string_view{text.data(), text.size()}, &v, &why)) {
    if (v.kind == PB_VALUE_INT && v.is_int_const && !v.is_pointer_const) return v.int_value != 0;
    if (v.kind == PB_VALUE_FLOAT && v.is_float_const) return v.float_value != 0.0;
  }
  if (pb_starts_with_i(why, "division by zero")) return refuse(e, "#IF condition divides by zero", t);
  return refuse(e, "#IF condition is not a constant number", t);
}

// One level deeper (after NOT or inside parentheses); past the limit the
// condition is refused instead of recursing on.
bool deeper(pp_eval* e) {
  if (e->depth < PB_MAX_EXPRESSION_DEPTH) return true;
  refuse(e, "#IF condition nested too deeply", string_view{});
  return false;
}

// not = "NOT" not | "(" or ")" | value
bool eval_not(pp_eval* e, string_view t) {
  t = pb_trim(t);
  bool negate = pb_starts_with_keyword(t, "NOT");
  bool grouped = !negate && t.length > 0 && t.data[0] == '(' && pb_find_closing_paren(t, 0) == t.length - 1;
  if (!negate && !grouped) return eval_value(e, t);
  if (!deeper(e)) return false;
  ++e->depth;
  bool value = negate ? !eval_not(e, pb_after_keyword(t, "NOT")) : eval_or(e, string_view{t.data + 1, t.length - 2});
  --e->depth;
  return value;
}

// The operands of a chain of `keyword`, each read by `operand`; every
// operand is read, also when the result is already known, so that a fault
// in any of them is found.
template <bool (*Operand)(pp_eval*, string_view)>
bool eval_chain(pp_eval* e, string_view t, const char* keyword, bool all) {
  bool result = all;
  while (true) {
    u64 at = pb_find_keyword_top(t, keyword);
    bool value = Operand(e, at == PB_NPOS ? t : string_view{t.data, at});
    result = all ? result && value : result || value;
    if (at == PB_NPOS) return result;
    u64 skip = at + std::strlen(keyword);
    t = string_view{t.data + skip, t.length - skip};
  }
}

bool eval_and(pp_eval* e, string_view t) { return eval_chain<eval_not>(e, t, "AND", true); }

// or = and ("OR" and)*; and = not ("AND" not)*. AND, OR and NOT join
// truths (a number is true when not 0), so NOT 1 is false and 1 AND 2 true.
bool eval_or(pp_eval* e, string_view t) { return eval_chain<eval_and>(e, t, "OR", false); }

// Lowers the lines of an included text, split at CR, LF and CR LF, each at
// its place in the file `file_id` (with 0, at the #INCLUDE line `span`).
comp_status lower_included_text(comp_status* status, pb_lower_ctx* ctx, string_view text, u32 file_id,
                                const text_span* span) {
  u64 start = 0;
  for (u64 i = 0; i <= text.length; ++i) {
    bool at_end = i == text.length || text.data[i] == 0;
    if (!at_end && text.data[i] != '\r' && text.data[i] != '\n') continue;
    if (i > start) {
      string_view line{text.data + start, i - start};
      pb_stmt_state* counts = pb_stmt_state_of(ctx->fe);
      if (counts && ++counts->expanded_lines > PB_MAX_EXPANDED_LINES)
        return pb_diag_fn(status, ctx, *span, "macro expansion limit exceeded");
      text_span at = pb_line_span(file_id, start, i, *span);
      KX_TRY(pb_lower_statement(status, ctx, &line, &at));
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
    return pb_diag_fn(status, ctx, *span, "INCLUDE nesting too deep");
  string_view text{};
  u32 file_id = 0;
  if (!comp_status_is_ok(pb_read_include(status, ctx->fe, name, *span, missing_message, &text, &file_id)) ||
      text.length == 0)
    return *status;
  ++state->include_depth;
  comp_status result = lower_included_text(status, ctx, text, file_id, span);
  --state->include_depth;
  return result;
}

}  // namespace

comp_status pb_read_include(comp_status* status, pb_frontend* fe, string_view name, text_span span,
                            const char* missing_message, string_view* text, u32* file_id) {
  *text = string_view{};
  *file_id = 0;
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
  string_view opened{};  // the path the file was found by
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
    opened = base;
  }
  if (!file) return pb_diag_named(status, fe, span, missing_message, name);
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
    return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC include");
  }
  u64 got = std::fread(buffer, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  buffer[got] = 0;
  *text = string_view{buffer, got};
  if (!fe->sources) return comp_status_ok(status);
  // The manager keeps the file under the path it was found by, and its own
  // copy of the text, where the lines' places point.
  KX_TRY(source_manager_add_text(status, fe->sources, &opened, text, file_id));
  const source_file* kept = source_manager_get_const(fe->sources, *file_id);
  if (!kept) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC include");
  *text = kept->text;
  if (!fe->include_sites.data) KX_TRY(vector_init(status, &fe->include_sites, fe->module->arena, sizeof(pb_include_site), 4));
  pb_include_site site{*file_id, span};
  return vector_push(status, &fe->include_sites, &site);
}

bool pb_include_once_seen(comp_status* status, pb_frontend* fe, string_view name) {
  vector* seen = &fe->included_once;
  for (u64 i = 0; i < seen->count; ++i)
    if (pb_sv_ieq(*vector_get<string_view>(seen, i), name)) return true;
  if (!seen->data && !comp_status_is_ok(vector_init(status, seen, fe->module->arena, sizeof(string_view), 4)))
    return false;  // the caller reads *status
  string_view kept = pb_arena_sv(fe->module->arena, name);
  (void)vector_push(status, seen, &kept);  // as above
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
  KX_TRY(vector_grow(status, lines, total));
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
  if (at.include_depth >= PB_MAX_INCLUDE_DEPTH) return pb_diag(status, fe, at.span, "INCLUDE nesting too deep");
  vector added{};
  KX_TRY(vector_init(status, &added, fe->module->arena, sizeof(pb_line), 16));
  bool read = !once || !pb_include_once_seen(status, fe, name);
  if (!comp_status_is_ok(*status)) return *status;
  if (read) {
    string_view text{};
    const char* missing = once ? "INCLUDE ONCE file not found" : "INCLUDE file not found";
    u32 file_id = 0;
    KX_TRY(pb_read_include(status, fe, name, at.span, missing, &text, &file_id));
    KX_TRY(pb_split_lines(status, fe, text, file_id, &at.span, at.include_depth + 1, &added));
  }
  // Included lines count toward the same bound as those lowered from
  // includes in routine bodies and from macros.
  pb_stmt_state* counts = pb_stmt_state_of(fe);
  if (counts && (counts->expanded_lines += added.count) > PB_MAX_EXPANDED_LINES)
    return pb_diag(status, fe, at.span, "macro expansion limit exceeded");
  return replace_line(status, fe, index, &added);
}

bool pb_pp_eval(pb_frontend* fe, string_view text, pb_pp_fault* fault) {
  pb_pp_fault ignored{};
  pp_eval e{fe, 0, fault ? fault : &ignored};
  *e.fault = pb_pp_fault{};
  text = pb_trim(text);
  if (text.length == 0) return refuse(&e, "#IF condition is missing", text);
  bool value = eval_or(&e, text);
  return value && !e.fault->message;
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
  // #DIM ALL: the routine's variables from here on must be declared.
  if (pb_pp_is_dim_all(t)) {
    if (!skipping) state->explicit_declarations = 1;
    return comp_status_ok(status);
  }
  // A condition may fold string literals: they take the routine's numbers.
  ctx->fe->string_counter = ctx->string_counter;
  pb_pp_fault fault{};
  comp_status r = pb_pp_condition(status, ctx->fe, stack, t, *span, &fault, state->body_line);
  ctx->string_counter = ctx->fe->string_counter;
  KX_TRY(r);
  if (fault.message) return pb_report_named(status, ctx, *span, fault.message, fault.named);
  return comp_status_ok(status);
}

bool pb_pp_skipping(vector* stack) {
  return stack->count > 0 && vector_get<pb_pp_level>(stack, stack->count - 1)->flag != 0;
}

const pb_pp_level* pb_pp_open_level(vector* stack) {
  return stack->count > 0 ? vector_get<pb_pp_level>(stack, stack->count - 1) : nullptr;
}

// Level flags: 0 the current branch is compiled, 1 no branch compiled yet,
// 2 the level lies inside a skipped region, 3 a branch was compiled.
comp_status pb_pp_condition(comp_status* status, pb_frontend* fe, vector* stack, string_view t, text_span span,
                            pb_pp_fault* fault, u64 line) {
  *fault = pb_pp_fault{};
  // The condition sees the equates defined above its line only.
  struct horizon_guard {
    pb_frontend* fe;
    u64 saved;
    ~horizon_guard() { fe->equate_horizon = saved; }
  } guard{fe, fe->equate_horizon};
  fe->equate_horizon = line == PB_NPOS ? 0 : line + 1;
  pb_pp_level* top = stack->count ? vector_get<pb_pp_level>(stack, stack->count - 1) : nullptr;
  if (pb_starts_with_keyword(t, "IF")) {
    // A level opened inside a skipped region stays skipped whatever its
    // condition says, and its condition is not read.
    pb_pp_level level{2, span, 0};
    if (!pb_pp_skipping(stack)) level.flag = pb_pp_eval(fe, pb_after_keyword(t, "IF"), fault) ? 0 : 1;
    return vector_push(status, stack, &level);
  }
  if (pb_starts_with_keyword(t, "ELSEIF")) {
    if (!top) *fault = pb_pp_fault{"#ELSEIF without #IF", string_view{}};
    else if (top->after_else) *fault = pb_pp_fault{"#ELSEIF after #ELSE", string_view{}};
    else if (top->flag == 0) top->flag = 3;  // a branch of this level was compiled: every later one is skipped
    else if (top->flag == 1 && pb_pp_eval(fe, pb_after_keyword(t, "ELSEIF"), fault)) top->flag = 0;
    return comp_status_ok(status);
  }
  if (pb_is_keyword_line(t, "ELSE")) {
    if (!top) {
      *fault = pb_pp_fault{"#ELSE without #IF", string_view{}};
    } else if (top->after_else) {
      *fault = pb_pp_fault{"#ELSE after #ELSE", string_view{}};
    } else {
      top->after_else = 1;
      if (top->flag != 2) top->flag = top->flag == 1 ? 0 : 3;
    }
    return comp_status_ok(status);
  }
  if (pb_is_keyword_line(t, "ENDIF")) {
    if (!top) *fault = pb_pp_fault{"#ENDIF without #IF", string_view{}};
    else --stack->count;
    return comp_status_ok(status);
  }
  // #ERROR text stops the compile with its text, where its branch is
  // compiled.
  if (pb_starts_with_keyword(t, "ERROR") && !pb_pp_skipping(stack))
    *fault = pb_pp_fault{"#ERROR", pb_include_name(pb_after_keyword(t, "ERROR"))};
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// The metastatements and what each takes
// ---------------------------------------------------------------------------

namespace {

// What may follow a metastatement's name.
enum class meta_operand : u8 {
  none,     // nothing
  words,    // one of its phrases, word for word
  number,   // one whole number (decimal, or &H, &O or &B digits)
  keyword,  // one of its phrases as the first word, then any text
  text,     // text it reads itself (a condition, a file name, a definition), or
            // that nothing reads
};

constexpr u64 kMaxPhrases = 6;

struct meta_row {
  const char* name;  // the word after the '#'
  meta_operand operand;
  const char* phrases[kMaxPhrases];  // the phrases of a `words` row
};

// Every metastatement, once, with the words it takes. #ALIGN, #BLOAT, #COM,
// #PBFORMS, #REGISTER, #STACK, #RESOURCE, #OPTION and #TOOLS are accepted
// and change nothing here; their words are checked all the same, so that a
// misspelt one is seen. #PBFORMS and #RESOURCE lines are a designer's and
// a resource compiler's: their text is theirs.
constexpr meta_row kMetastatements[] = {
    {"COMPILE", meta_operand::words, {"EXE", "DLL", "CONSOLE", "GUI"}},
    {"DIM", meta_operand::words, {"ALL"}},
    {"DEBUG", meta_operand::words, {"HOOKS ON", "HOOKS OFF"}},
    {"INCLUDE", meta_operand::text, {}},
    {"IF", meta_operand::text, {}},
    {"ELSEIF", meta_operand::text, {}},
    {"ELSE", meta_operand::none, {}},
    {"ENDIF", meta_operand::none, {}},
    {"ERROR", meta_operand::text, {}},
    {"DEFINE", meta_operand::text, {}},
    {"UNDEF", meta_operand::text, {}},
    {"HOOK", meta_operand::text, {}},
    {"ENDHOOK", meta_operand::none, {}},
    {"ASM", meta_operand::text, {}},
    {"ENDASM", meta_operand::none, {}},
    {"CCODE", meta_operand::text, {}},
    {"CEND", meta_operand::none, {}},
    {"ACODE", meta_operand::text, {}},
    {"AEND", meta_operand::none, {}},
    {"PCODE", meta_operand::text, {}},
    {"PEND", meta_operand::none, {}},
    {"ENDPCODE", meta_operand::none, {}},
    {"ALIGN", meta_operand::number, {}},
    {"BLOAT", meta_operand::number, {}},
    {"COM", meta_operand::keyword, {"DOC", "HELP", "NAME", "GUID", "TLIB"}},
    {"PBFORMS", meta_operand::text, {}},
    {"REGISTER", meta_operand::words, {"NONE", "ALL", "DEFAULT"}},
    {"STACK", meta_operand::number, {}},
    {"RESOURCE", meta_operand::text, {}},
    {"OPTION", meta_operand::words, {"VERSION3", "VERSION4", "VERSION5", "WIN95", "ANSIAPI", "LARGEMEM32"}},
    {"TOOLS", meta_operand::words, {"ON", "OFF"}},
};

// The refusal of a row's operand: "#COMPILE takes EXE, DLL, CONSOLE or GUI",
// "#ENDIF takes nothing after it", "#STACK takes a whole number"; kept for
// the whole run (a fault holds its message by pointer).
const char* operand_message(const meta_row& row) {
  static const std::vector<std::string> messages = [] {
    std::vector<std::string> out;
    for (const meta_row& r : kMetastatements) {
      std::string text = std::string("#") + r.name + " takes ";
      u64 count = 0;
      while (count < kMaxPhrases && r.phrases[count]) ++count;
      if (r.operand == meta_operand::number) text += "a whole number";
      else if (count == 0) text += "nothing after it";
      for (u64 i = 0; i < count; ++i) text += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + r.phrases[i];
      if (r.operand == meta_operand::keyword) text += ", then its text";
      out.push_back(text);
    }
    return out;
  }();
  return messages[static_cast<u64>(&row - kMetastatements)].c_str();
}

// The next blank-separated word of `text`, which moves past it.
string_view next_word(string_view* text) {
  string_view t = pb_trim(*text);
  u64 end = 0;
  while (end < t.length && !pb_is_space(static_cast<u8>(t.data[end]))) ++end;
  *text = string_view{t.data + end, t.length - end};
  return string_view{t.data, end};
}

// Whether `operand` is one whole number: decimal digits, or digits after
// &H, &O or &B.
bool is_whole_number(string_view operand) {
  u64 i = 0;
  int base = 10;
  if (operand.length >= 2 && operand.data[0] == '&') {
    u8 radix = pb_ascii_upper(static_cast<u8>(operand.data[1]));
    base = radix == 'H' ? 16 : radix == 'O' ? 8 : radix == 'B' ? 2 : 0;
    i = 2;
  }
  if (base == 0 || i >= operand.length) return false;
  for (; i < operand.length; ++i) {
    u8 c = pb_ascii_upper(static_cast<u8>(operand.data[i]));
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : base;
    if (digit >= base) return false;
  }
  return true;
}

// Whether `operand` is `phrase` word for word, letter case aside.
bool is_phrase(string_view operand, const char* phrase) {
  string_view want = sv(phrase);
  while (true) {
    string_view a = next_word(&operand), b = next_word(&want);
    if (a.length == 0 || b.length == 0) return a.length == b.length;
    if (!pb_sv_ieq(a, b)) return false;
  }
}

}  // namespace

bool pb_pp_is_dim_all(string_view meta) {
  string_view operand = pb_trim(meta);
  string_view name = pb_scan_ident(&operand);
  return pb_sv_ieq_cstr(name, "DIM") && is_phrase(operand, "ALL");
}

pb_pp_fault pb_pp_check_metastatement(string_view line) {
  line = pb_trim(line);
  if (line.length == 0 || line.data[0] != '#') return pb_pp_fault{};
  string_view rest = pb_trim(string_view{line.data + 1, line.length - 1});
  string_view cursor = rest;
  string_view name = pb_scan_ident(&cursor);
  string_view operand = pb_trim(cursor);
  for (const meta_row& row : kMetastatements) {
    if (!pb_sv_ieq_cstr(name, row.name)) continue;
    if (row.operand == meta_operand::text) return pb_pp_fault{};
    if (row.operand == meta_operand::none && operand.length == 0) return pb_pp_fault{};
    if (row.operand == meta_operand::number && is_whole_number(operand)) return pb_pp_fault{};
    string_view first = operand;
    first = next_word(&first);
    for (u64 i = 0; i < kMaxPhrases && row.phrases[i]; ++i) {
      if (row.operand == meta_operand::words && is_phrase(operand, row.phrases[i])) return pb_pp_fault{};
      if (row.operand == meta_operand::keyword && pb_sv_ieq_cstr(first, row.phrases[i])) return pb_pp_fault{};
    }
    return pb_pp_fault{operand_message(row), operand};
  }
  // The '#' and the word ("#FROBNICATE"), or the line when no word follows.
  u64 end = name.length > 0 ? static_cast<u64>(name.data + name.length - line.data) : line.length;
  return pb_pp_fault{"unknown metastatement", string_view{line.data, end}};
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
