// Metastatements: the one reader of a metastatement line and its table;
// #INCLUDE and #INCLUDE ONCE (the reading of the file for routine bodies
// and for the lines outside them); the conditional-compilation stack #IF /
// #ELSEIF / #ELSE / #ENDIF with its small condition language over equates
// and decimal numbers; #DEBUG HOOKS and #HOOK; the metastatements of a
// routine's body.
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
  if (!e->fault->message) *e->fault = pb_pp_fault{message, named, 0};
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

// Appends `value` and blanks up to `width` characters in all.
void append_in_width(std::string* out, const char* value, u64 width) {
  u64 length = std::strlen(value);
  out->append(value);
  if (width > length) out->append(width - length, ' ');
}

// The text of a piece for the expression reader: every %DEF(NAME) becomes
// -1 or 0, and every "%NAME" that names no equate (or one #UNDEF removed)
// 0, as an undefined equate is false in a condition. Each stands in the
// characters of what it replaces, so a place in the text is the same
// place in the piece.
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
        append_in_width(&out, def_of(fe, string_view{here.data + 5, close - 5}) ? "(-1)" : "0", close + 1);
        i += close;
        continue;
      }
    }
    u64 end = 1;
    while (end < here.length && pb_is_ident_part(static_cast<u8>(here.data[end]))) ++end;
    if (end > 1 && !equate_present(pb_find_equate(fe, string_view{here.data + 1, end - 1}))) {
      append_in_width(&out, "0", end);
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

// Lowers the logical lines of an included text, read as the program's own
// are (comments taken off, continued lines joined, statements split at
// ':'), each at its place in the file `file_id` (with 0, at the #INCLUDE
// line `span`).
comp_status lower_included_text(comp_status* status, pb_lower_ctx* ctx, string_view text, u32 file_id,
                                const text_span* span) {
  vector lines{};
  KX_TRY(vector_init(status, &lines, pb_scratch_arena(ctx), sizeof(pb_line), 16));
  KX_TRY(pb_split_lines(status, ctx->fe, text, file_id, span, 0, &lines));
  pb_stmt_state* counts = pb_stmt_state_of(ctx->fe);
  for (u64 i = 0; i < lines.count; ++i) {
    if (counts && ++counts->expanded_lines > PB_MAX_EXPANDED_LINES)
      return pb_diag_fn(status, ctx, *span, "macro expansion limit exceeded");
    const pb_line* line = vector_get<pb_line>(&lines, i);
    KX_TRY(pb_lower_statements(status, ctx, line->text, &line->span));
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

namespace {

// The path an #INCLUDE name reaches: the first of the candidates that names
// a regular file (a directory, FIFO or device is passed over like a
// missing file). Candidates in order: the name as written, then with every
// backslash read as '/'; each first relative to the current directory, then
// to the directory of the primary source. Empty when none does.
string_view include_path(pb_frontend* fe, string_view name) {
  arena* a = fe->module->arena;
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
  for (int candidate = 0; candidate < 4; ++candidate) {
    string_view base = candidate % 2 == 0 ? written : slashed;
    if (candidate % 2 == 1 && !has_backslash) continue;
    if (candidate >= 2) {
      if (!dir.data) break;
      base = base.data ? pb_join_sv(a, dir, base) : base;
    }
    if (base.data && platform_check_regular_file(base.data) == 0) return base;
  }
  return string_view{};
}

}  // namespace

comp_status pb_read_include(comp_status* status, pb_frontend* fe, string_view name, text_span span,
                            const char* missing_message, string_view* text, u32* file_id) {
  *text = string_view{};
  *file_id = 0;
  arena* a = fe->module->arena;
  string_view opened = include_path(fe, name);  // the path the file was found by
  int error = 0;
  std::FILE* file = opened.data ? platform_open_regular_file(opened.data, &error) : nullptr;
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

namespace {

// A file #INCLUDE ONCE has read: the name as written, and the identity of
// the file it reached (none for a name that reached no file).
struct included_file {
  string_view name;
  platform_file_id id;
  u8 found;
};

}  // namespace

bool pb_include_once_seen(comp_status* status, pb_frontend* fe, string_view name) {
  // A file is known by the file its name reaches, however it is spelt
  // ("lib\util.inc", "lib/util.inc", "./lib/util.inc"), and by the name
  // itself in any letter case (the name of a file that is missing too,
  // which is reported once).
  included_file here{pb_arena_sv(fe->module->arena, name), {}, 0};
  string_view path = include_path(fe, name);
  here.found = path.data && platform_file_identity(path.data, &here.id);
  vector* seen = &fe->included_once;
  for (u64 i = 0; i < seen->count; ++i) {
    const included_file* file = vector_get<included_file>(seen, i);
    if (pb_sv_ieq(file->name, name) || (file->found && here.found && file->id == here.id)) return true;
  }
  if (!seen->data && !comp_status_is_ok(vector_init(status, seen, fe->module->arena, sizeof(included_file), 4)))
    return false;  // the caller reads *status
  (void)vector_push(status, seen, &here);  // as above
  return false;
}

string_view pb_include_name(string_view text) {
  text = pb_trim(text);
  if (text.length > 2 && text.data[0] == '"' && text.data[text.length - 1] == '"')
    return string_view{text.data + 1, text.length - 2};
  return text;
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
  string_view operand = pb_meta_read(at.text).operand;
  bool once = pb_starts_with_keyword(operand, "ONCE");
  string_view name = pb_include_name(once ? pb_after_keyword(operand, "ONCE") : operand);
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
  KX_TRY(replace_line(status, fe, index, &added));
  // The equates recorded before the scan keep their lines, which now stand
  // after the included ones.
  for (u64 i = 0; i < fe->equates.count; ++i) {
    pb_equate* e = vector_get<pb_equate>(&fe->equates, i);
    if (e->defined_at > index + 1) e->defined_at = e->defined_at + added.count - 1;
  }
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// The metastatements and what each takes
// ---------------------------------------------------------------------------

namespace {

// What may follow a metastatement's name.
enum class meta_operand : u8 {
  none,       // nothing
  words,      // one of its phrases, word for word
  number,     // one whole number (decimal, or &H, &O or &B digits)
  keyword,    // one of its phrases as the first word, then any text
  condition,  // one constant expression, read by pb_pp_line
  name,       // one equate's name, with or without its '%' or '$'
  file,       // a file name, in quotes or to the line's end; ONCE may stand before it
  text,       // text it reads itself to the line's end (a message, a definition, a
              // handler), or that nothing reads
};

constexpr u64 kMaxPhrases = 6;

struct meta_row {
  const char* name;  // the word after the '#'
  pb_meta_kind kind;
  meta_operand operand;
  const char* closer;  // the line that ends the block it opens; null: none
  const char* phrases[kMaxPhrases];  // the phrases of a `words` or `keyword` row
};

using K = pb_meta_kind;
using O = meta_operand;

// Every metastatement, once, with the words it takes. #ALIGN, #BLOAT, #COM,
// #PBFORMS, #REGISTER, #STACK, #RESOURCE, #OPTION and #TOOLS are accepted
// and change nothing here; their words are checked all the same, so that a
// misspelt one is seen. #PBFORMS and #RESOURCE lines are a designer's and
// a resource compiler's: their text is theirs.
constexpr meta_row kMetastatements[] = {
    {"COMPILE", K::compile, O::words, nullptr, {"EXE [name]", "DLL [name]", "CONSOLE", "GUI"}},
    {"DIM", K::dim, O::words, nullptr, {"ALL"}},
    {"DEBUG", K::debug, O::words, nullptr, {"HOOKS ON", "HOOKS OFF"}},
    {"INCLUDE", K::include, O::file, nullptr, {}},
    {"IF", K::if_, O::condition, nullptr, {}},
    {"ELSEIF", K::elseif, O::condition, nullptr, {}},
    {"ELSE", K::else_, O::none, nullptr, {}},
    {"ENDIF", K::endif, O::none, nullptr, {}},
    {"ERROR", K::error, O::text, nullptr, {}},
    {"DEFINE", K::define, O::text, nullptr, {}},
    {"UNDEF", K::undef, O::name, nullptr, {}},
    {"HOOK", K::hook, O::text, "#ENDHOOK", {}},
    {"ENDHOOK", K::endhook, O::none, nullptr, {}},
    {"ASM", K::asm_block, O::text, "#ENDASM", {}},
    {"ENDASM", K::endasm, O::none, nullptr, {}},
    {"CCODE", K::accepted, O::text, "#CEND", {}},
    {"CEND", K::accepted, O::none, nullptr, {}},
    {"ACODE", K::accepted, O::text, "#AEND", {}},
    {"AEND", K::accepted, O::none, nullptr, {}},
    {"PCODE", K::accepted, O::text, "#PEND", {}},
    {"PEND", K::accepted, O::none, nullptr, {}},
    {"ENDPCODE", K::accepted, O::none, nullptr, {}},
    {"ALIGN", K::accepted, O::number, nullptr, {}},
    {"BLOAT", K::accepted, O::number, nullptr, {}},
    {"COM", K::accepted, O::keyword, nullptr, {"DOC", "HELP", "NAME", "GUID", "TLIB"}},
    {"PBFORMS", K::accepted, O::text, nullptr, {}},
    {"REGISTER", K::accepted, O::words, nullptr, {"NONE", "ALL", "DEFAULT"}},
    {"STACK", K::accepted, O::number, nullptr, {}},
    {"RESOURCE", K::accepted, O::text, nullptr, {}},
    {"OPTION", K::accepted, O::words, nullptr, {"VERSION3", "VERSION4", "VERSION5", "WIN95", "ANSIAPI", "LARGEMEM32"}},
    {"TOOLS", K::accepted, O::words, nullptr, {"ON", "OFF"}},
};

// The word of a phrase that stands for a name in quotes that may follow
// ("#COMPILE EXE \"prog.exe\"").
constexpr const char* kQuotedName = "[name]";

u64 phrase_count(const meta_row& row) {
  u64 count = 0;
  while (count < kMaxPhrases && row.phrases[count]) ++count;
  return count;
}

// The refusal of a row's operand: "#COMPILE takes EXE, DLL, CONSOLE or GUI",
// "#ENDIF takes nothing after it", "#STACK takes a whole number"; kept for
// the whole run (a fault holds its message by pointer).
const char* operand_message(const meta_row& row) {
  static const std::vector<std::string> messages = [] {
    std::vector<std::string> out;
    for (const meta_row& r : kMetastatements) {
      std::string text = std::string("#") + r.name + " takes ";
      switch (r.operand) {
        case O::none: text += "nothing after it"; break;
        case O::number: text += "a whole number"; break;
        case O::condition: text += "a condition and nothing after it"; break;
        case O::name: text += "one name"; break;
        case O::file: text += "one file name"; break;
        case O::text: text += "its text"; break;
        case O::words:
        case O::keyword:
          for (u64 i = 0, count = phrase_count(r); i < count; ++i) {
            // The phrase's words; a name in quotes that may follow is not named.
            std::string phrase = r.phrases[i];
            if (const u64 name = phrase.find(std::string(" ") + kQuotedName); name != std::string::npos)
              phrase.resize(name);
            text += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + phrase;
          }
          if (r.operand == O::keyword) text += ", then its text";
          break;
      }
      out.push_back(text);
    }
    return out;
  }();
  return messages[static_cast<u64>(&row - kMetastatements)].c_str();
}

const meta_row* row_of(pb_meta_kind kind) {
  for (const meta_row& row : kMetastatements)
    if (row.kind == kind) return &row;
  return nullptr;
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

// A text in quotes at the start of `text`: its length with the quotes, 0
// when the text begins with none or it is not closed.
u64 quoted_length(string_view text) {
  if (text.length == 0 || text.data[0] != '"') return 0;
  const void* close = std::memchr(text.data + 1, '"', text.length - 1);
  return close ? static_cast<u64>(static_cast<const char*>(close) - text.data) + 1 : 0;
}

// Whether `operand` begins with `phrase` word for word, letter case aside;
// `rest` receives what follows it.
bool begins_with_phrase(string_view operand, const char* phrase, string_view* rest) {
  string_view want = sv(phrase);
  while (true) {
    string_view word = next_word(&want);
    if (word.length == 0) {
      *rest = pb_trim(operand);
      return true;
    }
    if (pb_sv_ieq_cstr(word, kQuotedName)) {
      operand = pb_trim(operand);
      const u64 length = quoted_length(operand);
      operand = string_view{operand.data + length, operand.length - length};
      continue;
    }
    if (!pb_sv_ieq(next_word(&operand), word)) return false;
  }
}

// What a row takes of `operand`: `taken`, and `left` after it. False when
// the operand does not begin with what the row takes.
bool take_operand(const meta_row& row, string_view operand, string_view* taken, string_view* left) {
  auto split = [&](string_view rest) {
    *taken = pb_trim(string_view{operand.data, static_cast<u64>(rest.data - operand.data)});
    *left = pb_trim(rest);
  };
  string_view rest = operand;
  switch (row.operand) {
    case O::none:
      split(operand);
      return true;
    case O::condition:
    case O::text:
      split(string_view{operand.data + operand.length, 0});
      return true;
    case O::number: {
      string_view word = next_word(&rest);
      split(rest);
      return is_whole_number(word);
    }
    case O::words:
      for (u64 i = 0; i < phrase_count(row); ++i)
        if (begins_with_phrase(operand, row.phrases[i], &rest)) {
          split(rest);
          return true;
        }
      return false;
    case O::keyword: {
      string_view first = next_word(&rest);
      split(string_view{operand.data + operand.length, 0});
      for (u64 i = 0; i < phrase_count(row); ++i)
        if (pb_sv_ieq_cstr(first, row.phrases[i])) return true;
      return false;
    }
    case O::name: {
      if (rest.length > 0 && (rest.data[0] == '%' || rest.data[0] == '$')) rest = string_view{rest.data + 1, rest.length - 1};
      bool starts = rest.length > 0 && pb_is_ident_start(static_cast<u8>(rest.data[0]));
      pb_scan_ident(&rest);
      split(rest);
      return starts;
    }
    case O::file: {
      if (pb_starts_with_keyword(rest, "ONCE")) rest = pb_after_keyword(rest, "ONCE");
      if (rest.length == 0) return false;
      // A name in quotes ends at its closing quote; one without quotes is
      // the rest of the line.
      const void* close = rest.data[0] == '"' ? std::memchr(rest.data + 1, '"', rest.length - 1) : nullptr;
      u64 end = close ? static_cast<u64>(static_cast<const char*>(close) - rest.data) + 1 : rest.length;
      split(string_view{rest.data + end, rest.length - end});
      return true;
    }
  }
  internal_error("take_operand", "metastatement operand %u", static_cast<unsigned>(row.operand));
}

// Text a line leaves after what it takes: a comment (REM ...) is none.
bool is_left_text(string_view left) { return left.length > 0 && !pb_starts_with_keyword(left, "REM"); }

}  // namespace

pb_meta_line pb_meta_read(string_view line) {
  pb_meta_line out{};
  line = pb_trim(line);
  if (line.length == 0 || line.data[0] != '#') return out;
  string_view cursor = pb_trim(string_view{line.data + 1, line.length - 1});
  string_view name = pb_scan_ident(&cursor);
  string_view operand = pb_trim(cursor);
  for (const meta_row& row : kMetastatements) {
    if (!pb_sv_ieq_cstr(name, row.name)) continue;
    out.kind = row.kind;
    string_view left{};
    if (!take_operand(row, operand, &out.operand, &left)) {
      // Nothing it takes: named by what stands there, or by the line.
      out.fault = pb_pp_fault{operand_message(row), operand.length > 0 ? operand : line, 0};
    } else if (is_left_text(left)) {
      out.fault = pb_pp_fault{operand_message(row), left, 1};
    }
    return out;
  }
  // The '#' and the word ("#FROBNICATE"), or the line when no word follows.
  u64 end = name.length > 0 ? static_cast<u64>(name.data + name.length - line.data) : line.length;
  out.fault = pb_pp_fault{"unknown metastatement", string_view{line.data, end}, 0};
  return out;
}

const char* pb_meta_closer(pb_meta_kind kind) {
  const meta_row* row = row_of(kind);
  return row ? row->closer : nullptr;
}

u64 pb_meta_block_end(const pb_frontend* fe, u64 from, u64 end, pb_meta_kind kind) {
  const char* closer = pb_meta_closer(kind);
  u64 k = from;
  while (k < end && !pb_starts_with_keyword(vector_get<pb_line>(&fe->lines, k)->text, closer)) ++k;
  return k;
}

comp_status pb_pp_report(comp_status* status, pb_frontend* fe, text_span span, const pb_pp_fault& fault) {
  if (fault.tail) return pb_check_statement_end(status, fe, span, fault.named, fault.message);
  KX_TRY(pb_diag_named(status, fe, span, fault.message, fault.named));
  return comp_status_fail(status, STATUS_REPORTED, fault.message);
}


namespace {

// Sets `fault` unless the line has one already: a line is refused once, at
// its first fault.
void set_fault(pb_pp_fault* fault, const char* message) {
  if (!fault->message) *fault = pb_pp_fault{message, string_view{}, 0};
}

// The condition of an #IF or #ELSEIF line (`meta`) read to its end, in a
// branch that is compiled and in one that is not alike: the text of the
// constant expression, a comment after it (REM ...) left out. A missing
// condition, or text after it, sets `fault`.
string_view read_condition(pb_frontend* fe, const pb_meta_line& meta, pb_pp_fault* fault) {
  string_view text = meta.operand;
  if (text.length == 0) {
    set_fault(fault, "#IF condition is missing");
    return text;
  }
  // The expression reader reads %DEF and an undefined equate once each is
  // written as the value it stands for, in as many characters.
  std::string resolved = with_equates_resolved(fe, text);
  u64 stop = pb_constant_end(fe, string_view{resolved.data(), resolved.size()});
  if (stop == PB_NPOS) return text;
  string_view left = pb_trim(string_view{text.data + stop, text.length - stop});
  if (is_left_text(left) && !fault->message) *fault = pb_pp_fault{operand_message(*row_of(meta.kind)), left, 1};
  return pb_trim(string_view{text.data, stop});
}

// The innermost open level of the lines read; null outside every #IF of
// theirs (a level standing for a skipped branch around them is not theirs).
pb_pp_level* innermost_level(vector* stack) {
  pb_pp_level* top = stack->count > 0 ? vector_get<pb_pp_level>(stack, stack->count - 1) : nullptr;
  return top && !top->outside ? top : nullptr;
}

}  // namespace

bool pb_pp_eval(pb_frontend* fe, string_view text, pb_pp_fault* fault) {
  pb_pp_fault ignored{};
  pp_eval e{fe, 0, fault ? fault : &ignored};
  *e.fault = pb_pp_fault{};
  text = pb_trim(text);
  if (text.length == 0) return refuse(&e, "#IF condition is missing", text);
  bool value = eval_or(&e, text);
  return value && !e.fault->message;
}

bool pb_pp_skipping(vector* stack) {
  return stack->count > 0 && vector_get<pb_pp_level>(stack, stack->count - 1)->flag != 0;
}

const pb_pp_level* pb_pp_open_level(vector* stack) { return innermost_level(stack); }

// Level flags: 0 the current branch is compiled, 1 no branch compiled yet,
// 2 the level lies inside a skipped region, 3 a branch was compiled.
comp_status pb_pp_line(comp_status* status, pb_frontend* fe, vector* stack, string_view line, text_span span,
                       u64 index, pb_meta_line* out) {
  *out = pb_meta_read(line);
  pb_pp_fault* fault = &out->fault;
  // The condition sees the equates as its line finds them.
  struct horizon_guard {
    pb_frontend* fe;
    u64 saved;
    ~horizon_guard() { fe->equate_horizon = saved; }
  } guard{fe, fe->equate_horizon};
  fe->equate_horizon = index == PB_NPOS ? 0 : index + 1;
  const bool skipping = pb_pp_skipping(stack);
  pb_pp_level* top = innermost_level(stack);  // the level a branch word belongs to
  switch (out->kind) {
    case pb_meta_kind::if_: {
      string_view condition = read_condition(fe, *out, fault);
      // A level opened inside a skipped region stays skipped whatever its
      // condition says, and its condition's value is not taken.
      pb_pp_level level{2, span, 0, 0};
      if (!skipping) level.flag = !fault->message && pb_pp_eval(fe, condition, fault) ? 0 : 1;
      return vector_push(status, stack, &level);
    }
    case pb_meta_kind::elseif: {
      string_view condition = read_condition(fe, *out, fault);
      if (!top) set_fault(fault, "#ELSEIF without #IF");
      else if (top->after_else) set_fault(fault, "#ELSEIF after #ELSE");
      else if (top->flag == 0) top->flag = 3;  // a branch of this level was compiled: every later one is skipped
      else if (top->flag == 1 && !fault->message && pb_pp_eval(fe, condition, fault)) top->flag = 0;
      return comp_status_ok(status);
    }
    case pb_meta_kind::else_:
      if (!top) {
        set_fault(fault, "#ELSE without #IF");
      } else if (top->after_else) {
        set_fault(fault, "#ELSE after #ELSE");
      } else {
        top->after_else = 1;
        if (top->flag != 2) top->flag = top->flag == 1 ? 0 : 3;
      }
      return comp_status_ok(status);
    case pb_meta_kind::endif:
      if (!top) set_fault(fault, "#ENDIF without #IF");
      else --stack->count;
      return comp_status_ok(status);
    case pb_meta_kind::error:
      // #ERROR text stops the compile with its text, where its branch is
      // compiled.
      if (!skipping && !fault->message) *fault = pb_pp_fault{"#ERROR", pb_include_name(out->operand), 0};
      return comp_status_ok(status);
    default:
      return comp_status_ok(status);
  }
}

string_view pb_compile_output_name(string_view operand) {
  next_word(&operand);
  operand = pb_trim(operand);
  return string_view{operand.data, quoted_length(operand)};
}

bool pb_define_parts(string_view operand, string_view* name, string_view* value) {
  u64 blank = 0;
  while (blank < operand.length && !pb_is_space(static_cast<u8>(operand.data[blank]))) ++blank;
  if (blank >= operand.length) return false;
  *name = string_view{operand.data, blank};
  *value = pb_trim(string_view{operand.data + blank, operand.length - blank});
  return true;
}

// ---------------------------------------------------------------------------
// #DEBUG HOOKS and #HOOK
// ---------------------------------------------------------------------------

void pb_set_debug_hooks(pb_frontend* fe, string_view operand) {
  fe->hooks_on = pb_sv_ieq_cstr(pb_after_keyword(operand, "HOOKS"), "ON") ? 1 : 0;
}

comp_status pb_record_hook(comp_status* status, pb_frontend* fe, string_view operand) {
  u64 blank = pb_find_blank_top(operand);
  pb_hook hook{};
  hook.hooked_name = pb_trim(blank == PB_NPOS ? operand : string_view{operand.data, blank});
  hook.handler = blank == PB_NPOS ? string_view{} : pb_trim(string_view{operand.data + blank + 1, operand.length - blank - 1});
  if (hook.hooked_name.length == 0 || hook.handler.length == 0) return comp_status_ok(status);
  hook.hooked_name = pb_arena_sv(fe->module->arena, hook.hooked_name);
  hook.handler = pb_arena_sv(fe->module->arena, hook.handler);
  return vector_push(status, &fe->hooks, &hook);
}

// ---------------------------------------------------------------------------
// Metastatements in a routine's body
// ---------------------------------------------------------------------------

namespace {

// #INCLUDE [ONCE] "file" of a compiled branch: its lines are lowered here.
comp_status include_meta(comp_status* status, pb_lower_ctx* ctx, string_view operand, const text_span* span) {
  if (!pb_starts_with_keyword(operand, "ONCE"))
    return include_file(status, ctx, pb_include_name(operand), span, "INCLUDE file not found");
  string_view name = pb_include_name(pb_after_keyword(operand, "ONCE"));
  if (pb_include_once_seen(status, ctx->fe, name) || !comp_status_is_ok(*status)) return *status;
  return include_file(status, ctx, name, span, "INCLUDE ONCE file not found");
}

// A #DEFINE or #UNDEF of a file included in the routine, whose lines the
// declaration scan did not read: it holds from the #INCLUDE line on.
comp_status included_equate(comp_status* status, pb_lower_ctx* ctx, const pb_meta_line& meta,
                            const text_span* span) {
  u8 sigil = 0;
  if (meta.kind == pb_meta_kind::undef)
    return pb_undefine_equate(status, ctx->fe, pb_equate_name_of(meta.operand, &sigil), *span, ctx->fe->read_line);
  string_view name{}, value{};
  if (!pb_define_parts(meta.operand, &name, &value)) return comp_status_ok(status);
  name = pb_equate_name_of(name, &sigil);
  return pb_record_equate(status, ctx, name, value, sigil, *span);
}

}  // namespace

comp_status pb_lower_metastatement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  pb_frontend* fe = ctx->fe;
  // A condition may fold string literals: they take the routine's numbers.
  fe->string_counter = ctx->string_counter;
  pb_meta_line meta{};
  comp_status read = pb_pp_line(status, fe, &state->pp_skip, *line, *span, state->body_line, &meta);
  ctx->string_counter = fe->string_counter;
  KX_TRY(read);
  if (meta.fault.message) return pb_pp_report(status, fe, *span, meta.fault);
  if (pb_pp_skipping(&state->pp_skip)) return comp_status_ok(status);
  switch (meta.kind) {
    case pb_meta_kind::include: return include_meta(status, ctx, meta.operand, span);
    // #DIM ALL: the routine's variables from here on must be declared.
    case pb_meta_kind::dim: state->explicit_declarations = 1; break;
    case pb_meta_kind::debug: pb_set_debug_hooks(fe, meta.operand); break;
    case pb_meta_kind::hook: return pb_record_hook(status, fe, meta.operand);
    // The body's own were recorded by the declaration scan.
    case pb_meta_kind::define:
    case pb_meta_kind::undef: return state->include_depth > 0 ? included_equate(status, ctx, meta, span) : comp_status_ok(status);
    default: break;
  }
  return comp_status_ok(status);
}


}  // namespace korvex
