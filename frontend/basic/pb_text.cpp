// Text scanning, keyword matching, number reading and diagnostics of the
// BASIC front end. Statements are recognised on their text, so these small
// operations are what every layer of the front end is built from.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "frontend/basic/pb_frontend.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

constexpr const char* kCategory = "frontend/pb_frontend";

string_view make_sv(const char* data, u64 length) { return string_view{data, length}; }

}  // namespace

bool pb_is_space(u8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool pb_is_ident_start(u8 c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '%' || c == '$';
}

bool pb_is_ident_part(u8 c) {
  return pb_is_ident_start(c) || (c >= '0' && c <= '9') || c == '!' || c == '#' || c == '&' || c == '@' ||
         c == '?';
}

u8 pb_ascii_lower(u8 c) { return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + 32) : c; }
u8 pb_ascii_upper(u8 c) { return (c >= 'a' && c <= 'z') ? static_cast<u8>(c - 32) : c; }

string_view pb_trimmed_string_sv(string_view text, bool left, bool right) {
  if (!text.data) return make_sv(nullptr, 0);
  u64 start = 0;
  u64 end = text.length;
  if (left)
    while (start < end && pb_is_space(static_cast<u8>(text.data[start]))) ++start;
  if (right)
    while (end > start && pb_is_space(static_cast<u8>(text.data[end - 1]))) --end;
  return make_sv(text.data + start, end - start);
}

string_view pb_trim(string_view text) { return pb_trimmed_string_sv(text, true, true); }

string_view pb_scan_ident(string_view* cursor) {
  if (!cursor || !cursor->data) return make_sv(nullptr, 0);
  u64 n = 0;
  while (n < cursor->length && pb_is_ident_part(static_cast<u8>(cursor->data[n]))) ++n;
  string_view ident = make_sv(cursor->data, n);
  cursor->data += n;
  cursor->length -= n;
  return ident;
}

bool pb_sv_ieq(string_view a, string_view b) {
  if (a.length != b.length) return false;
  for (u64 i = 0; i < a.length; ++i)
    if (pb_ascii_lower(static_cast<u8>(a.data[i])) != pb_ascii_lower(static_cast<u8>(b.data[i]))) return false;
  return true;
}

namespace {

bool is_blank(u8 c) { return c == ' ' || c == '\t'; }

// How many bytes of `keyword` the start of `text` matches in any case, up
// to the first that differs or the end of either: one pass, the keyword
// not measured first.
u64 matched_keyword_bytes(string_view text, const char* keyword) {
  u64 i = 0;
  while (keyword[i] && i < text.length &&
         pb_ascii_lower(static_cast<u8>(text.data[i])) == pb_ascii_lower(static_cast<u8>(keyword[i])))
    ++i;
  return i;
}

}  // namespace

bool pb_sv_ieq_cstr(string_view text, const char* keyword) {
  if (!keyword) return false;
  const u64 n = matched_keyword_bytes(text, keyword);
  return !keyword[n] && n == text.length;
}

u64 pb_keyword_length(string_view text, const char* keyword) {
  if (!keyword) return PB_NPOS;
  u64 at = 0;
  for (const char* k = keyword; *k; ++k) {
    // A blank between a statement's words is any run of blanks and tabs:
    // the words are tokens, not a spelling with one space.
    if (*k == ' ') {
      if (at >= text.length || !is_blank(static_cast<u8>(text.data[at]))) return PB_NPOS;
      while (at < text.length && is_blank(static_cast<u8>(text.data[at]))) ++at;
      continue;
    }
    if (at >= text.length || pb_ascii_lower(static_cast<u8>(text.data[at])) != pb_ascii_lower(static_cast<u8>(*k)))
      return PB_NPOS;
    ++at;
  }
  return at;
}

bool pb_starts_with_i(string_view text, const char* keyword) { return pb_keyword_length(text, keyword) != PB_NPOS; }

bool pb_keyword_boundary_after(string_view text, u64 position) {
  return position >= text.length || !pb_is_ident_part(static_cast<u8>(text.data[position]));
}

u64 pb_keyword_word_length(string_view text, const char* keyword) {
  u64 n = pb_keyword_length(text, keyword);
  return n != PB_NPOS && pb_keyword_boundary_after(text, n) ? n : PB_NPOS;
}

bool pb_starts_with_keyword(string_view text, const char* keyword) {
  // Only the blanks before the keyword are passed over: a blank after the
  // text cannot change whether it starts with the keyword. Most tests of a
  // statement fail at the first letter, which is looked at here first.
  u64 start = 0;
  while (start < text.length && pb_is_space(static_cast<u8>(text.data[start]))) ++start;
  if (keyword && keyword[0] &&
      (start >= text.length ||
       pb_ascii_lower(static_cast<u8>(text.data[start])) != pb_ascii_lower(static_cast<u8>(keyword[0]))))
    return false;
  return pb_keyword_word_length(make_sv(text.data + start, text.length - start), keyword) != PB_NPOS;
}

string_view pb_after_keyword(string_view text, const char* keyword) {
  string_view t = pb_trim(text);
  u64 n = pb_keyword_length(t, keyword);
  // Callers test the keyword first; a text that does not begin with it
  // loses as many bytes as the keyword has.
  if (n == PB_NPOS) n = keyword ? std::strlen(keyword) : 0;
  if (t.length < n) return make_sv(t.data, 0);
  return pb_trim(make_sv(t.data + n, t.length - n));
}

bool pb_is_keyword_line(string_view text, const char* keyword) {
  string_view t = pb_trim(text);
  return pb_keyword_length(t, keyword) == t.length;
}

namespace {

bool starts_with_rem(string_view text) {
  return text.length >= 3 && pb_starts_with_i(text, "REM") && pb_keyword_boundary_after(text, 3);
}

}  // namespace

string_view pb_strip_comment(string_view line) {
  u64 apostrophe = pb_find_char_unquoted(line, '\'');
  u64 end = apostrophe == PB_NPOS ? line.length : apostrophe;
  string_view kept = pb_trim(make_sv(line.data, end));
  if (starts_with_rem(kept)) return make_sv(kept.data, 0);
  // A REM that begins a statement after a ':' is a comment to the line's
  // end, as at the line's start ("PRINT x : REM total"). A label before it
  // keeps its ':' ("Done: REM the end").
  u64 colon = pb_scan_find(kept, [&](u64 i, const pb_scan_state& s) {
    return kept.data[i] == ':' && s.parens == 0 && starts_with_rem(pb_trim(make_sv(kept.data + i + 1, kept.length - i - 1)));
  });
  if (colon == PB_NPOS) return kept;
  string_view before = pb_trim(make_sv(kept.data, colon));
  string_view word = before;
  bool label = pb_scan_ident(&word).length > 0 && word.length == 0;
  return label ? make_sv(kept.data, colon + 1) : before;
}

string_view pb_arena_sv(arena* a, string_view text) {
  if (!a) return make_sv(nullptr, 0);
  char* copy = arena_strdup(a, &text);
  if (!copy) return make_sv(nullptr, 0);
  // The whole text, a zero byte in it too (a message quoting a source byte).
  return make_sv(copy, text.length);
}

string_view pb_arena_cstr(pb_frontend* fe, const char* text) {
  if (!fe || !fe->module || !text) return make_sv(nullptr, 0);
  return pb_arena_sv(fe->module->arena, make_sv(text, std::strlen(text)));
}

string_view pb_join_sv(arena* a, string_view left, string_view right) {
  if (!a) return make_sv(nullptr, 0);
  u64 n = left.length + right.length;
  char* p = static_cast<char*>(arena_alloc(a, n + 1, 1));
  if (!p) return make_sv(nullptr, 0);
  if (left.length) std::memcpy(p, left.data, left.length);
  if (right.length) std::memcpy(p + left.length, right.data, right.length);
  p[n] = 0;
  return make_sv(p, n);
}

namespace {
string_view map_case(arena* a, string_view text, u8 (*map)(u8)) {
  if (!a) return make_sv(nullptr, 0);
  char* p = static_cast<char*>(arena_alloc(a, text.length + 1, 1));
  if (!p) return make_sv(nullptr, 0);
  for (u64 i = 0; i < text.length; ++i) p[i] = static_cast<char>(map(static_cast<u8>(text.data[i])));
  p[text.length] = 0;
  return make_sv(p, text.length);
}
}  // namespace

string_view pb_upper_sv(arena* a, string_view text) { return map_case(a, text, pb_ascii_upper); }
string_view pb_lower_sv(arena* a, string_view text) { return map_case(a, text, pb_ascii_lower); }

string_view pb_i64_to_sv(arena* a, i64 value) {
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return make_sv(nullptr, 0);
  return pb_arena_sv(a, make_sv(buffer, static_cast<u64>(n)));
}

namespace {

// The decimal digits of `digits` as a number no larger than `limit`; false
// for an empty text, any other byte or a larger value (its low bits would
// stand for another number).
bool decimal_within(string_view digits, u64 limit, u64* value) {
  if (digits.length == 0) return false;
  u64 v = 0;
  for (u64 i = 0; i < digits.length; ++i) {
    const char c = digits.data[i];
    if (c < '0' || c > '9') return false;
    const u64 digit = static_cast<u64>(c - '0');
    if (v > (limit - digit) / 10u) return false;
    v = v * 10u + digit;
  }
  *value = v;
  return true;
}

}  // namespace

i64 pb_parse_i64_sv(string_view text, bool* ok) {
  if (ok) *ok = false;
  string_view t = pb_trim(text);
  if (t.length == 0) return 0;
  const bool negative = t.data[0] == '-';
  const u64 sign = (negative || t.data[0] == '+') ? 1 : 0;
  u64 value = 0;
  if (!decimal_within(string_view{t.data + sign, t.length - sign}, negative ? u64{1} << 63 : (u64{1} << 63) - 1,
                      &value))
    return 0;
  if (negative) value = 0u - value;
  if (ok) *ok = true;
  return static_cast<i64>(value);
}

u64 pb_parse_u64_sv(string_view text, bool* ok) {
  u64 value = 0;
  *ok = decimal_within(pb_trim(text), ~u64{0}, &value);
  return *ok ? value : 0;
}

double pb_parse_double_sv(string_view text, bool* ok) {
  if (ok) *ok = false;
  string_view t = pb_trim(text);
  if (t.length == 0) return 0.0;
  // strtod reads a text of any length; the copy gives it its end.
  const std::string buffer(t.data, t.length);
  char* end = nullptr;
  double value = std::strtod(buffer.c_str(), &end);
  if (ok && end == buffer.c_str() + t.length) *ok = true;
  return value;
}

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

namespace {

// The #INCLUDE that read the file `file_id`; null for a file no #INCLUDE
// read (the source itself).
const pb_include_site* include_site(const pb_frontend* fe, u32 file_id) {
  for (u64 i = 0; i < fe->include_sites.count; ++i) {
    const pb_include_site* site = vector_get<pb_include_site>(&fe->include_sites, i);
    if (site->file_id == file_id) return site;
  }
  return nullptr;
}

const source_file* file_of(const pb_frontend* fe, u32 file_id) {
  if (fe->source && fe->source->id == file_id) return fe->source;
  return fe->sources ? source_manager_get_const(fe->sources, file_id) : nullptr;
}

// The #INCLUDE lines a note names; a deeper chain (a file that includes
// itself) ends with the count of the others.
constexpr u32 kNotedIncludes = 8;

// After an error on a line of an included file: one note naming the
// #INCLUDE lines that reached it, innermost first ("included from
// part.inc:2, from main.bas:2"). An included file was read after the file
// that includes it, so the walk ends.
comp_status note_include_chain(comp_status* status, pb_frontend* fe, text_span span) {
  const pb_include_site* site = include_site(fe, span.file_id);
  if (!site || !diagnostic_last_error_kept(fe->diagnostics)) return comp_status_ok(status);
  std::string text = "included from ";
  u32 depth = 0;
  for (; site && depth <= fe->include_sites.count; ++depth) {
    const source_file* file = file_of(fe, site->included_at.file_id);
    if (!file) break;
    if (depth < kNotedIncludes) {
      line_position at{};
      line_map_get_position(&at, &file->line_map, site->included_at.start);
      if (depth > 0) text += ", from ";
      text.append(file->path, file->path_length);
      text += ":" + std::to_string(at.line);
    }
    site = include_site(fe, site->included_at.file_id);
  }
  if (depth > kNotedIncludes) text += ", and " + std::to_string(depth - kNotedIncludes) + " more";
  return diagnostic_emit_note(status, fe->diagnostics, text_span{0, 0, 0}, kCategory, "%s", text.c_str());
}

}  // namespace

namespace {

// Emits one BASIC diagnostic; an error is followed by the chain of
// #INCLUDE lines that brought its line in.
comp_status emit_diagnostic(comp_status* status, pb_frontend* fe, diagnostic_severity severity, u32 code,
                            text_span span, string_view message, const char* note) {
  diagnostic d{};
  d.severity = severity;
  d.code = code;
  d.span = span;
  d.message = message;
  d.category = sv(kCategory);
  if (note) d.note = sv(note);
  KX_TRY(diagnostic_emit(status, fe->diagnostics, &d));
  return severity == DIAG_ERROR ? note_include_chain(status, fe, span) : comp_status_ok(status);
}

}  // namespace

comp_status pb_diag_note(comp_status* status, pb_frontend* fe, text_span span, u32 code, const char* message,
                         const char* note) {
  if (!fe || !fe->diagnostics) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_diag_note");
  return emit_diagnostic(status, fe, DIAG_ERROR, code, span, sv(message), note);
}

comp_status pb_diag_text(comp_status* status, pb_frontend* fe, text_span span, string_view message) {
  if (!fe || !fe->diagnostics) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_diag_text");
  return emit_diagnostic(status, fe, DIAG_ERROR, PB_DIAG_CODE, span, message, nullptr);
}

comp_status pb_warn_named(comp_status* status, pb_frontend* fe, text_span span, const std::string& message,
                          string_view name) {
  if (!fe || !fe->diagnostics || !fe->module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_warn_named");
  std::string text = message + " '" + std::string(name.data, name.length) + "'";
  string_view kept = pb_arena_sv(fe->module->arena, string_view{text.data(), text.size()});
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC diagnostic text");
  return emit_diagnostic(status, fe, DIAG_WARNING, PB_DIAG_CODE, span, kept, nullptr);
}

comp_status pb_note_macro_use(comp_status* status, pb_frontend* fe, string_view name, text_span use) {
  if (!fe || !diagnostic_last_error_kept(fe->diagnostics)) return comp_status_ok(status);
  std::string text = "expanded from macro " + std::string(name.data, name.length);
  if (const source_file* file = file_of(fe, use.file_id)) {
    line_position at{};
    line_map_get_position(&at, &file->line_map, use.start);
    text += " at ";
    text.append(file->path, file->path_length);
    text += ":" + std::to_string(at.line);
  }
  return diagnostic_emit_note(status, fe->diagnostics, text_span{0, 0, 0}, kCategory, "%s", text.c_str());
}

comp_status pb_diag_fn_text(comp_status* status, pb_lower_ctx* ctx, text_span span, string_view message) {
  if (!ctx || !ctx->fe) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_diag_fn_text");
  return pb_diag_text(status, ctx->fe, span, message);
}

text_span pb_span_of(const pb_frontend* fe, string_view text, text_span elsewhere) {
  if (!fe || !text.data) return elsewhere;
  // The source, or an included file whose text holds the view.
  for (u64 i = 0; i <= fe->include_sites.count; ++i) {
    const source_file* file =
        i == 0 ? fe->source : file_of(fe, vector_get<pb_include_site>(&fe->include_sites, i - 1)->file_id);
    if (!file || !file->text.data || text.data < file->text.data ||
        text.data >= file->text.data + file->text.length)
      continue;
    u32 start = static_cast<u32>(text.data - file->text.data);
    return text_span{file->id, start, start + static_cast<u32>(text.length)};
  }
  // A joined text: where the piece that holds the view's first byte came
  // from.
  auto joined = fe->joined_texts.upper_bound(text.data);
  if (joined == fe->joined_texts.begin()) return elsewhere;
  --joined;
  if (!std::less<const char*>{}(text.data, joined->first + joined->second.length)) return elsewhere;
  const u64 offset = static_cast<u64>(text.data - joined->first);
  const auto& pieces = joined->second.pieces;
  auto piece = std::upper_bound(pieces.begin(), pieces.end(), std::pair<u64, const char*>{offset, nullptr},
                                [](const auto& a, const auto& b) { return a.first < b.first; });
  if (piece == pieces.begin()) internal_error("pb_span_of", "a joined text whose first piece is not at 0");
  --piece;
  return pb_span_of(fe, string_view{piece->second + (offset - piece->first), text.length}, elsewhere);
}

string_view pb_join_mapped(pb_frontend* fe, std::initializer_list<string_view> pieces) {
  return pb_join_mapped(fe, pieces.begin(), pieces.size());
}

string_view pb_join_mapped(pb_frontend* fe, const string_view* pieces, u64 count) {
  pb_joined_text joined{};
  std::string text;
  for (u64 k = 0; k < count; ++k) {
    if (pieces[k].length == 0) continue;
    joined.pieces.emplace_back(text.size(), pieces[k].data);
    text.append(pieces[k].data, pieces[k].length);
  }
  string_view copy = pb_arena_sv(fe->module->arena, string_view{text.data(), text.size()});
  if (!copy.data || text.empty()) return copy;
  joined.length = copy.length;
  fe->joined_texts.emplace(copy.data, std::move(joined));
  return copy;
}

comp_status pb_diag_ex(comp_status* status, pb_frontend* fe, text_span span, u32 code, const char* message) {
  if (!fe || !fe->diagnostics) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_diag_ex");
  return pb_diag_note(status, fe, span, code, message, nullptr);
}

comp_status pb_diag(comp_status* status, pb_frontend* fe, text_span span, const char* message) {
  return pb_diag_ex(status, fe, span, PB_DIAG_CODE, message);
}

comp_status pb_diag_fn(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message) {
  return pb_diag(status, ctx ? ctx->fe : nullptr, span, message);
}

comp_status pb_diag_fn_ex(comp_status* status, pb_lower_ctx* ctx, text_span span, u32 code, const char* message) {
  return pb_diag_ex(status, ctx ? ctx->fe : nullptr, span, code, message);
}

comp_status pb_report(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message) {
  KX_TRY(pb_diag_fn(status, ctx, span, message));
  return comp_status_fail(status, STATUS_REPORTED, message);
}

comp_status pb_report_named(comp_status* status, pb_lower_ctx* ctx, text_span span, const std::string& message,
                            string_view name) {
  if (!ctx || !ctx->fe || !ctx->fe->module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_report_named");
  string_view kept = pb_arena_sv(ctx->fe->module->arena, string_view{message.data(), message.size()});
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC diagnostic text");
  return pb_report_named(status, ctx, span, kept.data, name);
}

comp_status pb_diag_named(comp_status* status, pb_frontend* fe, text_span span, const char* message,
                          string_view name) {
  // The sink keeps the message by reference: it lives in the module's arena
  // (a caller's message may be a text made for the occasion), with the
  // name when there is one.
  arena* a = fe && fe->module ? fe->module->arena : nullptr;
  if (!a) return pb_diag(status, fe, span, message);
  std::string text = message;
  if (name.length > 0) text += " '" + std::string(name.data, name.length) + "'";
  string_view kept = pb_arena_sv(a, string_view{text.data(), text.size()});
  return kept.data ? pb_diag_text(status, fe, span, kept) : pb_diag(status, fe, span, message);
}

comp_status pb_report_named(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message,
                            string_view name) {
  KX_TRY(pb_diag_named(status, ctx ? ctx->fe : nullptr, span, message, name));
  return comp_status_fail(status, STATUS_REPORTED, message);
}

const char PB_TEXT_AFTER_STATEMENT[] = "unexpected text after the statement";

comp_status pb_check_statement_end(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                                   const char* message) {
  left = pb_trim(left);
  if (left.length == 0) return comp_status_ok(status);
  const char* said = message ? message : PB_TEXT_AFTER_STATEMENT;
  KX_TRY(pb_diag_named(status, fe, pb_span_of(fe, left, statement), said, left));
  return comp_status_fail(status, STATUS_REPORTED, said);
}

bool pb_begins_word(string_view left) {
  left = pb_trim(left);
  if (left.length == 0) return false;
  const u8 c = static_cast<u8>(left.data[0]);
  return pb_is_ident_start(c) || (c >= '0' && c <= '9') || c == '"';
}

comp_status pb_check_statement_end(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                                   const std::string& message) {
  if (pb_trim(left).length == 0) return comp_status_ok(status);
  string_view kept = pb_arena_sv(fe->module->arena, string_view{message.data(), message.size()});
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC diagnostic text");
  return pb_check_statement_end(status, fe, statement, left, kept.data);
}

bool pb_statement_left_text(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                            const std::string& message) {
  comp_status read{};
  if (comp_status_is_ok(pb_check_statement_end(&read, fe, statement, left, message))) return false;
  if (read.code != STATUS_REPORTED) *status = read;
  return true;
}

comp_status pb_stmt_stub(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* statement) {
  char buffer[128];
  int n = std::snprintf(buffer, sizeof buffer, "%s not yet implemented", statement ? statement : "");
  pb_frontend* fe = ctx ? ctx->fe : nullptr;
  if (n < 1 || n > 127 || !fe || !fe->module)
    return pb_diag_ex(status, fe, span, PB_DIAG_STUB_CODE, "statement not yet implemented");
  // The sink keeps the text by reference: it must live in the module arena.
  string_view copy = pb_arena_sv(fe->module->arena, make_sv(buffer, static_cast<u64>(n)));
  if (!copy.data) return pb_diag_ex(status, fe, span, PB_DIAG_STUB_CODE, "statement not yet implemented");
  return pb_diag_ex(status, fe, span, PB_DIAG_STUB_CODE, copy.data);
}

bool pb_is_global_memory_statement(string_view line) {
  for (const char* memory : {"GLOBAL ALLOC", "GLOBAL FREE", "GLOBAL LOCK", "GLOBAL UNLOCK", "GLOBAL SIZE",
                             "GLOBAL HANDLE", "GLOBAL FLAGS"}) {
    if (pb_starts_with_keyword(line, memory)) return !pb_starts_with_keyword(pb_after_keyword(line, memory), "AS");
  }
  return false;
}

}  // namespace korvex
