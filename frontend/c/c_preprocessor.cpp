// The preprocessing pass over one C translation unit. Each file is read as
// logical lines (backslash-newlines spliced, comments replaced by a space, a
// comment or a macro call may continue a line over several physical lines);
// directives are carried out in source order and every other line of an
// active region is macro-expanded with the macro table as it stands at that
// line. Included files are processed in place by the same walk.
#include "frontend/c/c_preprocessor.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/c/c_options.h"
#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_expand_internal.h"
#include "frontend/c/c_pp_expr.h"
#include "frontend/c/c_pp_macros_internal.h"
#include "support/heap.h"
#include "support/platform.h"
#include "support/vector.h"

namespace korvex {

namespace {

// Deeper nesting is refused: a file that includes itself would otherwise
// recurse until memory or the stack runs out.
constexpr u32 kMaxIncludeDepth = 200;

constexpr const char* kCategory = "frontend/c_frontend";

// The built-in header roots, searched after the command line's paths,
// relative to the current directory.
constexpr const char* kBuiltinRoots[] = {"include/c17/", "./include/c17/", "core/include/c17/",
                                         "./core/include/c17/", "../core/include/c17/"};

struct pp_file {
  string_view text{};
  std::string path{};     // how the file was found; quoted includes search its directory first
  bool is_main{};
  u32 file_id{};          // in the source manager; 0 when it has no record there
  u32 include{};          // as c_line_origin::include: 0 for the main file
  u64 pos{};              // next unread byte
  u32 line{};             // physical line of `pos`, from 1
  i64 line_delta{};       // set by #line: the presumed line is the physical line plus this
};

struct pp_line {
  std::string text{};          // comments replaced by one space, splices removed
  // File offset of each byte of `text`, then the offset just past the line.
  // Empty while the line is one run of plain bytes (`plain`): byte k is then
  // at start_offset + k, and the line ends at `end_offset`.
  std::vector<u32> offsets{};
  u32 first_line{};  // physical line where it starts
  u32 start_offset{};
  bool plain{};
  u32 end_offset{};
};

// Writes out the offsets of a plain line, before it is joined with another.
void spell_out_offsets(pp_line* l) {
  if (!l->plain) return;
  const u64 length = l->text.size();
  l->offsets.resize(length + 1);
  for (u64 k = 0; k < length; ++k) l->offsets[k] = static_cast<u32>(l->start_offset + k);
  l->offsets[length] = l->end_offset;
  l->plain = false;
}

struct pp_frame {
  u8 parent_active{};
  u8 active{};
  u8 taken{};
  u8 else_seen{};
  u32 offset{};  // of the opening directive, for the unterminated-conditional report
};

// The definitions of one name as #pragma push_macro saved them; either
// kind may be absent (the name was not defined as such).
struct pp_saved_macro {
  bool has_object{};
  c_object_macro object{};
  bool has_function{};
  c_function_macro function{};
};

struct pp_context {
  c_parser* parser{};
  arena* out_arena{};  // where the text and the line origins grow; null: the text on the heap, no origins
  char* out{};
  u64 out_length{};
  u64 out_capacity{};
  u32 depth{};
  u32 main_id{};
  u32 include_offset{};  // the main file's outermost #include line being processed
  string_view main_text{};
  std::vector<std::string> once_files{};
  c_line_origin* origins{};  // one per emitted line
  u64 origin_count{};
  u64 origin_capacity{};
  source_manager* sources{};  // where included files are added; null: none are
  std::unordered_map<std::string, u32> source_ids{};  // an included file's path -> its id there
  // What #pragma push_macro saved, by name, the latest last.
  std::unordered_map<std::string, std::vector<pp_saved_macro>> pushed_macros{};
  c_include_site* sites{};  // one per #include carried out, in the arena
  u64 site_count{};
  u64 site_capacity{};
};

// The text and its line origins grow in place in the module's arena, in
// pieces as large as the main source would need: the text of a file
// without includes is written once and never copied, and pages the text
// does not reach are never touched. A full piece is followed by one twice as
// large. Without an arena the text grows on the heap.
bool out_room(pp_context* ctx, u64 extra) {
  u64 needed = ctx->out_length + extra + 1;  // and the NUL that ends the text
  if (needed < extra) return false;
  if (needed <= ctx->out_capacity) return true;
  u64 capacity = vector_next_capacity(ctx->out_capacity ? ctx->out_capacity : ctx->main_text.length + 1024, needed);
  char* bigger = ctx->out_arena ? static_cast<char*>(arena_alloc(ctx->out_arena, capacity, 1))
                                : static_cast<char*>(heap_realloc(ctx->out, capacity));
  if (!bigger) return false;
  if (ctx->out_arena && ctx->out_length) std::memcpy(bigger, ctx->out, ctx->out_length);
  ctx->out = bigger;
  ctx->out_capacity = capacity;
  return true;
}

bool push_origin(pp_context* ctx, const c_line_origin& origin) {
  if (!ctx->out_arena) return true;
  if (ctx->origin_count == ctx->origin_capacity) {
    u64 capacity = ctx->origin_capacity;
    if (capacity) {
      capacity = vector_next_capacity(capacity, ctx->origin_count + 1);
    } else {  // one per line of the main source
      capacity = 16;
      // The C library's search passes over the bytes between line ends in
      // wide steps.
      const char* at = ctx->main_text.data;
      const char* end = at + ctx->main_text.length;
      while (at < end && (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<u64>(end - at))))) {
        ++capacity;
        ++at;
      }
    }
    auto* bigger = static_cast<c_line_origin*>(
        arena_alloc(ctx->out_arena, capacity * sizeof(c_line_origin), alignof(c_line_origin)));
    if (!bigger) return false;
    if (ctx->origin_count) std::memcpy(bigger, ctx->origins, ctx->origin_count * sizeof(c_line_origin));
    ctx->origins = bigger;
    ctx->origin_capacity = capacity;
  }
  ctx->origins[ctx->origin_count++] = origin;
  return true;
}

// Records one #include; its number (index + 1) is what the lines of the
// included file carry. The parser sees the table as it grows, so that an
// error met while it grows can name the way to its file.
bool push_site(pp_context* ctx, const c_include_site& site, u32* number) {
  if (ctx->site_count == ctx->site_capacity) {
    u64 capacity = vector_next_capacity(ctx->site_capacity ? ctx->site_capacity : 16, ctx->site_count + 1);
    auto* bigger = static_cast<c_include_site*>(
        arena_alloc(ctx->out_arena, capacity * sizeof(c_include_site), alignof(c_include_site)));
    if (!bigger) return false;
    if (ctx->site_count) std::memcpy(bigger, ctx->sites, ctx->site_count * sizeof(c_include_site));
    ctx->sites = bigger;
    ctx->site_capacity = capacity;
  }
  ctx->sites[ctx->site_count++] = site;
  ctx->parser->include_sites = ctx->sites;
  ctx->parser->include_site_count = ctx->site_count;
  *number = static_cast<u32>(ctx->site_count);
  return true;
}

// The start of the main-file line that holds `offset`.
u32 main_line_start(const pp_context* ctx, u32 offset) {
  u64 at = offset < ctx->main_text.length ? offset : ctx->main_text.length;
  while (at > 0 && ctx->main_text.data[at - 1] != '\n') --at;
  return static_cast<u32>(at);
}

u32 file_id_of(const c_parser* parser) { return parser && parser->source ? parser->source->id : 0; }

// Emits a diagnostic at a byte offset of a file, with `name` (when given)
// after the message. An included file that has a source of its own is
// reported there, with a note on the #include that reached it after an
// error; one that has none puts the diagnostic on the main file's #include
// line and starts its message with the included file's path, line and
// column.
void emit_at(pp_context* ctx, const pp_file* file, u32 offset, diagnostic_severity severity, const char* message,
             const char* name) {
  diagnostic_sink* sink = ctx->parser->diags;
  if (sink) {
    // A message lost for want of memory is not reported again: an error's
    // caller fails anyway, and a warning changes nothing.
    comp_status ignored{};
    std::string text = name ? std::string(message) + " '" + name + "'" : std::string(message);
    auto emit = [&](text_span span, const std::string& line) {
      if (severity == DIAG_WARNING)
        (void)diagnostic_emit_warning(&ignored, sink, 0, span, kCategory, "%s", line.c_str());
      else
        (void)diagnostic_emit_error(&ignored, sink, 0, span, kCategory, "%s", line.c_str());
    };
    if (file->is_main || file->file_id != 0) {
      text_span span{file->is_main ? ctx->main_id : file->file_id, offset, offset};
      emit(span, text);
      if (severity != DIAG_WARNING) (void)c_diag_include_note(&ignored, ctx->parser, file->include);
    } else {
      u32 line = 1, column = 1;
      for (u64 i = 0; i < offset && i < file->text.length; ++i) {
        if (file->text.data[i] == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
      text_span span{ctx->main_id, ctx->include_offset, ctx->include_offset};
      emit(span, file->path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + text);
    }
  }
}

comp_status report(comp_status* status, pp_context* ctx, const pp_file* file, u32 offset, const char* message,
                   u32 code = STATUS_REPORTED, const char* name = nullptr) {
  emit_at(ctx, file, offset, DIAG_ERROR, message, name);
  return comp_status_fail(status, code, message);
}

// A directive whose operand holds no macro name: what stands there instead
// is named, else the directive says it has none (`missing`).
comp_status refuse_macro_name(comp_status* status, pp_context* ctx, const pp_file* file, u32 offset,
                              string_view operand, const char* missing) {
  const string_view met = c_pp_non_identifier_name(operand);
  if (!met.length) return report(status, ctx, file, offset, missing);
  const std::string name(met.data, met.length);
  return report(status, ctx, file, offset, "C macro name must be an identifier", STATUS_REPORTED, name.c_str());
}

// Reads the next logical line; false at the end of the text. `unterminated`
// is set when a block comment runs to the end of the file.
bool read_line(pp_file* f, pp_line* l, bool* unterminated_comment, u32* comment_offset) {
  const char* t = f->text.data;
  u64 n = f->text.length;
  l->text.clear();
  l->offsets.clear();
  l->first_line = f->line;
  l->start_offset = static_cast<u32>(f->pos);
  l->plain = false;
  if (f->pos >= n) return false;
  // A line of plain bytes alone keeps no offsets (the common case); the
  // first byte of another kind writes out those of the bytes before it.
  bool plain = true;
  auto leave_plain = [&]() {
    if (!plain) return;
    plain = false;
    const u64 length = l->text.size();
    l->offsets.resize(length);
    for (u64 k = 0; k < length; ++k) l->offsets[k] = static_cast<u32>(l->start_offset + k);
  };
  auto splice_at = [&](u64 i) -> u64 {  // length of a backslash-newline at i, else 0
    if (i < n && t[i] == '\\') {
      if (i + 1 < n && t[i + 1] == '\n') return 2;
      if (i + 2 < n && t[i + 1] == '\r' && t[i + 2] == '\n') return 3;
    }
    return 0;
  };
  auto append = [&](char c, u64 at) {
    leave_plain();
    l->text += c;
    l->offsets.push_back(static_cast<u32>(at));
  };
  // Bytes that may start something other than themselves: a splice, a line
  // end, a literal or a comment.
  auto plain_byte = [](char c) { return !c_char_has(c, C_CHAR_LINE_SPECIAL); };
  u64 i = f->pos;
  while (i < n) {
    if (plain_byte(t[i])) {  // a run of them goes in at once
      u64 run = i + 1;
      while (run < n && plain_byte(t[run])) ++run;
      if (plain) {
        l->text.append(t + i, run - i);
        i = run;
        continue;
      }
      u64 at = l->offsets.size();
      l->text.append(t + i, run - i);
      l->offsets.resize(at + (run - i));
      for (u64 k = i; k < run; ++k) l->offsets[at + (k - i)] = static_cast<u32>(k);
      i = run;
      continue;
    }
    if (u64 k = splice_at(i)) {
      leave_plain();
      i += k;
      ++f->line;
      continue;
    }
    char c = t[i];
    if (c == '\n' || c == '\r') {
      i += (c == '\r' && i + 1 < n && t[i + 1] == '\n') ? 2 : 1;
      ++f->line;
      break;
    }
    if (c == '"' || c == '\'') {
      append(c, i++);
      while (i < n) {
        if (u64 k = splice_at(i)) {
          i += k;
          ++f->line;
          continue;
        }
        char d = t[i];
        if (d == '\n' || d == '\r') break;  // an unclosed literal ends with its line
        append(d, i++);
        if (d == c) break;
        if (d == '\\' && i < n && t[i] != '\n' && t[i] != '\r' && !splice_at(i)) append(t[i], i), ++i;
      }
      continue;
    }
    if (c == '/' && i + 1 < n && t[i + 1] == '*') {
      leave_plain();
      u64 start = i;
      i += 2;
      bool closed = false;
      while (i < n) {
        if (t[i] == '\n') ++f->line;
        if (t[i] == '*' && i + 1 < n && t[i + 1] == '/') {
          i += 2;
          closed = true;
          break;
        }
        ++i;
      }
      if (!closed && unterminated_comment) {
        *unterminated_comment = true;
        *comment_offset = static_cast<u32>(start);
      }
      append(' ', start);
      continue;
    }
    if (c == '/' && i + 1 < n && t[i + 1] == '/') {
      append(' ', i);
      while (i < n && t[i] != '\n' && t[i] != '\r') {
        if (u64 k = splice_at(i)) {
          i += k;
          ++f->line;
          continue;
        }
        ++i;
      }
      continue;
    }
    append(c, i++);
  }
  f->pos = i;
  if (plain) {
    l->plain = true;
    l->end_offset = static_cast<u32>(i);
  } else {
    l->offsets.push_back(static_cast<u32>(i));  // one past the end
  }
  return true;
}

u32 offset_at(const pp_line& l, u64 index) {
  if (l.plain) return index < l.text.size() ? static_cast<u32>(l.start_offset + index) : l.end_offset;
  if (l.offsets.empty()) return l.start_offset;
  return l.offsets[index < l.offsets.size() ? index : l.offsets.size() - 1];
}

// Where `piece` of a directive's operand stands in its line: its first
// place at or after `from`; one a macro brought in is said at `otherwise`.
u32 place_in_line(const pp_line& l, u64 from, const std::string& piece, u32 otherwise) {
  const size_t found = l.text.find(piece, from);
  return found == std::string::npos ? otherwise : offset_at(l, found);
}

// Appends one output line and remembers which main-file line it stems from.
comp_status emit_text(comp_status* status, pp_context* ctx, const pp_file* file, const pp_line& line,
                      const std::string& text) {
  u64 end = text.size();
  while (end > 0 && c_pp_is_space(text[end - 1])) --end;
  u64 begin = 0;
  while (begin < end && c_pp_is_space(text[begin])) ++begin;
  if (begin == end) return comp_status_ok(status);  // nothing but white space
  c_line_origin origin{};
  origin.unit_start = static_cast<u32>(ctx->out_length);
  const bool own_text = file->is_main || file->file_id != 0;
  origin.include = own_text ? file->include : C_ORIGIN_INCLUDE_LINE;
  origin.source_start = own_text ? line.start_offset : main_line_start(ctx, ctx->include_offset);
  if (!push_origin(ctx, origin)) return comp_status_fail(status, STATUS_NO_MEMORY, "C line origins");
  if (!out_room(ctx, end + 1)) return comp_status_fail(status, STATUS_NO_MEMORY, "C include expand");
  std::memcpy(ctx->out + ctx->out_length, text.data(), end);
  ctx->out[ctx->out_length + end] = '\n';
  ctx->out_length += end + 1;
  return comp_status_ok(status);
}

bool frame_active(const std::vector<pp_frame>& stack) { return stack.empty() || stack.back().active; }

// An identifier at the start of `text` (after white space), else empty.
string_view leading_ident(string_view text) {
  string_view trimmed = c_trim_sv(nullptr, &text);
  u64 n = 0;
  if (trimmed.length && c_pp_is_ident_start(trimmed.data[0]))
    while (n < trimmed.length && c_pp_is_ident_part(trimmed.data[n])) ++n;
  return string_view{trimmed.data, n};
}

bool word_is(string_view w, const char* text) {
  u64 n = std::strlen(text);
  return w.length == n && std::memcmp(w.data, text, n) == 0;
}

// The text of a #error or #warning as gcc shows it: its tokens with one
// space between them where white space stood, none at either end.
std::string directive_text(string_view rest) {
  std::string text;
  char quote = 0;
  bool space = false;
  for (u64 i = 0; i < rest.length; ++i) {
    const char c = rest.data[i];
    if (!quote && c_pp_is_space(c)) {
      space = !text.empty();
      continue;
    }
    if (space) text += ' ';
    space = false;
    text += c;
    if (quote && c == '\\' && i + 1 < rest.length) {
      text += rest.data[++i];
    } else if (quote ? c == quote : (c == '"' || c == '\'')) {
      quote = quote ? 0 : c;
    }
  }
  return text;
}

// Directives that other compilers know and that are dropped here without
// effect; any other unknown directive in an active group is refused.
bool is_dropped_directive(string_view word) {
  for (const char* known : {"ident", "sccs", "include_next", "import", "assert", "unassert"})
    if (word_is(word, known)) return true;
  return false;
}

// #pragma push_macro("NAME") saves the definitions of NAME, and #pragma
// pop_macro("NAME") brings back the ones saved last (undefining NAME when it
// was undefined then); a pop with nothing saved changes nothing. `rest` is
// the text after the pragma's word.
comp_status do_macro_stack(comp_status* status, pp_context* ctx, const pp_file* file, string_view word,
                           string_view rest, u32 directive_offset) {
  string_view text = c_trim_sv(nullptr, &rest);
  u64 i = 0;
  auto skip_space = [&] {
    while (i < text.length && c_pp_is_space(text.data[i])) ++i;
  };
  auto take = [&](char c) {
    skip_space();
    if (i >= text.length || text.data[i] != c) return false;
    ++i;
    return true;
  };
  bool well_formed = take('(') && take('"');
  u64 name_end = i;
  while (well_formed && name_end < text.length && c_pp_is_ident_part(text.data[name_end])) ++name_end;
  string_view name{text.data + i, name_end - i};
  i = name_end;
  well_formed = well_formed && name.length && take('"') && take(')');
  skip_space();
  if (!well_formed || i != text.length) {
    const std::string written = "#pragma " + std::string(word.data, word.length);
    return report(status, ctx, file, directive_offset, "C #pragma takes a macro name in quotes and parentheses",
                  STATUS_REPORTED, written.c_str());
  }
  c_parser* parser = ctx->parser;
  std::vector<pp_saved_macro>& saved = ctx->pushed_macros[std::string(name.data, name.length)];
  if (word_is(word, "push_macro")) {
    pp_saved_macro entry{};
    if (const c_object_macro* m = c_find_macro(parser, &name)) entry.has_object = true, entry.object = *m;
    if (const c_function_macro* m = c_find_func_macro(parser, &name)) entry.has_function = true, entry.function = *m;
    saved.push_back(entry);
    return comp_status_ok(status);
  }
  if (saved.empty()) return comp_status_ok(status);
  pp_saved_macro entry = saved.back();
  saved.pop_back();
  c_undef_macro_value(parser, &name);
  c_undef_func_macro(parser, &name);
  if (entry.has_object) KX_TRY(c_add_macro_text(status, parser, &name, entry.object.value, &entry.object.text));
  if (entry.has_function)
    KX_TRY(c_add_func_macro(status, parser, &name, &entry.function.parameters, &entry.function.body,
                            entry.function.variadic));
  return comp_status_ok(status);
}

// Evaluates the condition of #if/#elif: macro-expanded with the operands of
// "defined" kept, then evaluated. Malformed conditions are reported.
comp_status eval_condition(comp_status* status, pp_context* ctx, const pp_file* file, const pp_line& line,
                           u64 rest_index, u32 directive_offset, bool* value) {
  string_view rest{line.text.data() + rest_index, line.text.size() - rest_index};
  c_pp_expand_result expanded{};
  comp_status s = c_pp_expand_text(status, ctx->parser, rest, true, &expanded);
  if (!comp_status_is_ok(&s)) {
    return report(status, ctx, file, offset_at(line, rest_index + expanded.error_offset), s.message.data);
  }
  string_view text{expanded.text.data(), expanded.text.size()};
  const c_pp_expr_result result = c_pp_eval_expr_checked(ctx->parser, &text);
  if (result.unknown_escape.length) {
    // Said where the escape stands in the line; one a macro brought in is
    // said at the directive.
    const std::string escape(result.unknown_escape.data, result.unknown_escape.length);
    emit_at(ctx, file, place_in_line(line, rest_index, escape, directive_offset), DIAG_WARNING,
            "unknown C escape sequence", escape.c_str());
  }
  if (result.floating_constant.length) {
    const std::string number(result.floating_constant.data, result.floating_constant.length);
    return report(status, ctx, file, place_in_line(line, rest_index, number, directive_offset),
                  "floating constant in preprocessor expression");
  }
  if (result.divided_by_zero)
    return report(status, ctx, file, directive_offset, "division by zero in preprocessor expression");
  if (!result.ok) return report(status, ctx, file, directive_offset, "invalid C #if expression");
  *value = result.value != 0;
  return comp_status_ok(status);
}

// The quoted form of a path for __FILE__, with '"' and '\' escaped.
std::string quote_path(string_view path) {
  std::string q = "\"";
  for (u64 i = 0; i < path.length; ++i) {
    if (path.data[i] == '"' || path.data[i] == '\\') q += '\\';
    q += path.data[i];
  }
  q += '"';
  return q;
}

bool file_is_readable(const std::string& path) { return platform_check_regular_file(path.c_str()) == 0; }

std::string join_root(string_view root, string_view name) {
  std::string path(root.data ? root.data : "", root.data ? root.length : 0);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path.append(name.data, name.length);
  return path;
}

// The include search: for a quoted name the including file's directory and
// the -I paths; then -isystem, -I and the built-in roots. Without options
// only the built-in roots follow the quoted name's own directory.
bool find_include(const c_parser* parser, const std::string& including, string_view name, bool system,
                  std::string* found) {
  auto try_path = [&](const std::string& candidate) {
    if (!file_is_readable(candidate)) return false;
    *found = candidate;
    return true;
  };
  auto try_list = [&](const vector* list) {
    for (u64 i = 0; list && i < list->count; ++i) {
      const string_view* root = vector_get<string_view>(list, i);
      if (root && root->data && try_path(join_root(*root, name))) return true;
    }
    return false;
  };
  if (name.length && (name.data[0] == '/')) return try_path(std::string(name.data, name.length));
  const c_options* opts = parser->options;
  if (!system) {
    u64 cut = including.find_last_of("/\\");
    std::string local = cut == std::string::npos ? std::string() : including.substr(0, cut + 1);
    local.append(name.data, name.length);
    if (try_path(local)) return true;
    if (opts && try_list(&opts->include_paths)) return true;
  }
  if (opts && (try_list(&opts->system_include_paths) || try_list(&opts->include_paths))) return true;
  for (const char* root : kBuiltinRoots)
    if (try_path(std::string(root) + std::string(name.data, name.length))) return true;
  // Last, the headers installed with the compiler: include/c17 beside the
  // directory that holds the compiler executable.
  char directory[4096];
  if (platform_executable_directory(directory, sizeof directory))
    return try_path(std::string(directory) + "/../include/c17/" + std::string(name.data, name.length));
  return false;
}

std::string canonical_path(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

comp_status read_include(comp_status* status, const std::string& path, std::string* text) {
  int error = 0;
  std::FILE* file = platform_open_regular_file(path.c_str(), &error);
  if (!file) return comp_status_fail(status, STATUS_IO, "failed to open local C include");
  if (std::fseek(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return comp_status_fail(status, STATUS_IO, "failed to seek local C include");
  }
  long size = std::ftell(file);
  if (size < 0) {
    std::fclose(file);
    return comp_status_fail(status, STATUS_IO, "failed to size local C include");
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return comp_status_fail(status, STATUS_IO, "failed to rewind local C include");
  }
  text->resize(static_cast<size_t>(size));
  size_t got = size ? std::fread(text->data(), 1, static_cast<size_t>(size), file) : 0;
  std::fclose(file);
  if (got != static_cast<size_t>(size)) return comp_status_fail(status, STATUS_IO, "failed to read local C include");
  if (text->size() >= 3 && static_cast<u8>((*text)[0]) == 0xEF && static_cast<u8>((*text)[1]) == 0xBB &&
      static_cast<u8>((*text)[2]) == 0xBF)
    text->erase(0, 3);
  return comp_status_ok(status);
}

comp_status process_file(comp_status* status, pp_context* ctx, pp_file* file);

// The headers of the C standard library that the compiler does not ship
// (include/c17 holds the others): a missing one is said to be such, not
// left for the user to look for on the include path.
bool standard_header_not_shipped(const std::string& name) {
  static const char* const kNotShipped[] = {
      "complex.h", "errno.h",      "fenv.h",   "float.h",   "inttypes.h", "iso646.h",  "locale.h",
      "setjmp.h",  "signal.h",     "stdalign.h", "stdarg.h", "stdatomic.h", "stdnoreturn.h", "tgmath.h",
      "threads.h", "time.h",       "uchar.h",  "wchar.h",   "wctype.h"};
  for (const char* header : kNotShipped)
    if (name == header) return true;
  return false;
}

comp_status do_include(comp_status* status, pp_context* ctx, pp_file* file, const pp_line& line, u64 rest_index,
                       u32 directive_offset) {
  string_view rest{line.text.data() + rest_index, line.text.size() - rest_index};
  c_trim_sv(&rest, &rest);
  std::string operand(rest.data, rest.length);
  if (!rest.length || (rest.data[0] != '"' && rest.data[0] != '<')) {
    c_pp_expand_result expanded{};
    comp_status s = c_pp_expand_text(status, ctx->parser, rest, false, &expanded);
    if (!comp_status_is_ok(&s)) return report(status, ctx, file, directive_offset, s.message.data);
    operand = expanded.text;
    u64 a = operand.find_first_not_of(" \t\r\n\f\v");
    operand = a == std::string::npos ? std::string() : operand.substr(a);
  }
  char close = operand.empty() ? 0 : operand[0] == '"' ? '"' : operand[0] == '<' ? '>' : 0;
  u64 end = close ? operand.find(close, 1) : std::string::npos;
  if (!close || end == std::string::npos || end == 1)
    return report(status, ctx, file, directive_offset, "unsupported C #include operand");
  std::string name = operand.substr(1, end - 1);
  std::string path;
  if (!find_include(ctx->parser, file->path, string_view{name.data(), name.size()}, close == '>', &path))
    return report(status, ctx, file, directive_offset,
                  standard_header_not_shipped(name)
                      ? "C standard header that korvex does not ship (it ships assert.h, ctype.h, limits.h, math.h, "
                        "stdbool.h, stddef.h, stdint.h, stdio.h, stdlib.h and string.h)"
                      : "C include path not found",
                  STATUS_NOT_FOUND, name.c_str());
  if (!ctx->once_files.empty()) {
    std::string identity = canonical_path(path);
    for (const std::string& once : ctx->once_files)
      if (once == identity) return comp_status_ok(status);
  }
  if (ctx->depth >= kMaxIncludeDepth)
    return report(status, ctx, file, directive_offset, "C include nesting too deep");
  pp_file inner{};
  inner.path = path;
  inner.line = 1;
  std::string text;
  if (auto known = ctx->sources ? ctx->source_ids.find(path) : ctx->source_ids.end(); known != ctx->source_ids.end()) {
    inner.file_id = known->second;  // included before: its text is held already
  } else {
    comp_status s = read_include(status, path, &text);
    if (!comp_status_is_ok(&s)) return report(status, ctx, file, directive_offset, s.message.data, s.code);
    if (ctx->sources) {
      // The file is kept with the compile's sources, so that what is
      // reported in it names its own path, line and column.
      string_view path_view{path.data(), path.size()}, text_view{text.data(), text.size()};
      KX_TRY(source_manager_add_text(status, ctx->sources, &path_view, &text_view, &inner.file_id));
      ctx->source_ids.emplace(path, inner.file_id);
    }
  }
  if (const source_file* kept = source_manager_get_const(ctx->sources, inner.file_id)) {
    inner.text = kept->text;
    c_include_site site{inner.file_id, file->include, file->is_main ? ctx->main_id : file->file_id, directive_offset};
    if (!push_site(ctx, site, &inner.include)) return comp_status_fail(status, STATUS_NO_MEMORY, "C include sites");
  } else {
    inner.file_id = 0;
    inner.text = string_view{text.data(), text.size()};  // must outlive the walk only; macro texts are copied
  }

  c_parser* parser = ctx->parser;
  u32 saved_line = parser->line;
  string_view file_name = sv("__FILE__");
  c_object_macro* file_macro = c_find_macro(parser, &file_name);
  std::string saved_file = file_macro ? std::string(file_macro->text.data, file_macro->text.length) : std::string();
  if (file_macro) {
    std::string quoted = quote_path(string_view{path.data(), path.size()});
    string_view q{quoted.data(), quoted.size()};
    KX_TRY(c_add_macro_text(status, parser, &file_name, 0, &q));
  }
  if (file->is_main) ctx->include_offset = directive_offset;
  ++ctx->depth;
  comp_status s = process_file(status, ctx, &inner);
  --ctx->depth;
  parser->line = saved_line;
  if (file_macro && c_find_macro(parser, &file_name)) {
    comp_status restored{};
    string_view q{saved_file.data(), saved_file.size()};
    comp_status r = c_add_macro_text(&restored, parser, &file_name, 0, &q);
    if (comp_status_is_ok(&s) && !comp_status_is_ok(&r)) s = *status = r;
  }
  return s;
}

// #line digit-sequence ["file"]: the next line has that number.
comp_status do_line(comp_status* status, pp_context* ctx, pp_file* file, const pp_line& line, u64 rest_index,
                    u32 directive_offset) {
  string_view rest{line.text.data() + rest_index, line.text.size() - rest_index};
  c_pp_expand_result expanded{};
  comp_status s = c_pp_expand_text(status, ctx->parser, rest, false, &expanded);
  if (!comp_status_is_ok(&s)) return report(status, ctx, file, directive_offset, s.message.data);
  const std::string& t = expanded.text;
  u64 i = t.find_first_not_of(" \t\f\v\r\n");
  u64 value = 0;
  u64 digits = 0;
  while (i != std::string::npos && i < t.size() && t[i] >= '0' && t[i] <= '9') {
    value = value * 10 + static_cast<u64>(t[i] - '0');
    if (value > 2147483647u) break;
    ++i;
    ++digits;
  }
  if (digits == 0 || value == 0 || value > 2147483647u)
    return report(status, ctx, file, directive_offset, "invalid C #line number");
  file->line_delta = static_cast<i64>(value) - static_cast<i64>(file->line);
  while (i < t.size() && c_pp_is_space(t[i])) ++i;
  if (i < t.size() && t[i] == '"') {
    u64 k = i + 1;
    while (k < t.size() && t[k] != '"') k += t[k] == '\\' ? 2 : 1;
    string_view name{t.data() + i, (k < t.size() ? k + 1 : t.size()) - i};
    string_view file_name = sv("__FILE__");
    KX_TRY(c_add_macro_text(status, ctx->parser, &file_name, 0, &name));
  }
  return comp_status_ok(status);
}

// Parentheses opened and not closed in text[from, to), string and character
// literals passed over; `quote` carries an open literal's quote (or 0)
// from one piece of text to the next.
i64 open_parentheses(const std::string& text, u64 from, u64 to, char* quote) {
  i64 depth = 0;
  for (u64 i = from; i < to; ++i) {
    char c = text[i];
    if (*quote) {
      if (c == '\\') ++i;
      else if (c == *quote) *quote = 0;
    } else if (c == '"' || c == '\'') {
      *quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
  return depth;
}

// Expands one text line and appends it. A function-like macro call whose
// arguments run on over the next lines takes those lines in: they are
// joined without expanding again until the parentheses opened since the
// call are closed, so a call over many lines is expanded once, not once
// per line.
comp_status do_text_line(comp_status* status, pp_context* ctx, pp_file* file, pp_line* line) {
  for (;;) {
    string_view text{line->text.data(), line->text.size()};
    // Most lines name no macro: they stay as written.
    if (!c_pp_line_needs_expansion(ctx->parser, text)) return emit_text(status, ctx, file, *line, line->text);
    c_pp_expand_result expanded{};
    comp_status s = c_pp_expand_text(status, ctx->parser, text, false, &expanded);
    bool incomplete = !comp_status_is_ok(&s) && expanded.incomplete;
    if (!comp_status_is_ok(&s) && !incomplete)
      return report(status, ctx, file, offset_at(*line, expanded.error_offset), s.message.data);
    if (incomplete || expanded.ends_with_func_name) {
      char quote = 0;
      u64 call = std::min<u64>(expanded.error_offset, line->text.size());
      i64 depth = incomplete ? open_parentheses(line->text, call, line->text.size(), &quote) : 0;
      bool joined = false;
      for (;;) {
        u64 saved_pos = file->pos;
        u32 saved_line = file->line;
        pp_line next{};
        bool unterminated = false;
        u32 comment_offset = 0;
        bool more = read_line(file, &next, &unterminated, &comment_offset);
        if (unterminated) return report(status, ctx, file, comment_offset, "unterminated C comment");
        string_view next_text{next.text.data(), next.text.size()};
        string_view trimmed = c_trim_sv(nullptr, &next_text);
        bool joinable = more && !(trimmed.length && trimmed.data[0] == '#');
        if (!incomplete && !(trimmed.length && trimmed.data[0] == '(')) joinable = false;
        if (!joinable) {
          file->pos = saved_pos;
          file->line = saved_line;
          break;
        }
        spell_out_offsets(line);
        spell_out_offsets(&next);
        line->text += ' ';
        line->offsets.pop_back();
        line->offsets.push_back(next.start_offset);
        u64 added = line->text.size();
        line->text += next.text;
        line->offsets.insert(line->offsets.end(), next.offsets.begin(), next.offsets.end());
        joined = true;
        if (!incomplete) break;
        depth += open_parentheses(line->text, added, line->text.size(), &quote);
        if (depth <= 0) break;
      }
      if (joined) continue;
      if (incomplete) return report(status, ctx, file, offset_at(*line, expanded.error_offset), s.message.data);
    }
    return emit_text(status, ctx, file, *line, expanded.text.empty() ? expanded.text
                                                          : line->text.substr(0, line->text.find_first_not_of(
                                                                                     " \t\f\v")) +
                                                                expanded.text);
  }
}

comp_status process_file(comp_status* status, pp_context* ctx, pp_file* file) {
  c_parser* parser = ctx->parser;
  std::vector<pp_frame> stack;
  pp_line line{};
  bool unterminated = false;
  u32 comment_offset = 0;
  while (read_line(file, &line, &unterminated, &comment_offset)) {
    if (unterminated) return report(status, ctx, file, comment_offset, "unterminated C comment");
    parser->line = static_cast<u32>(static_cast<i64>(line.first_line) + file->line_delta);
    const std::string& t = line.text;
    u64 first = 0;
    while (first < t.size() && c_pp_is_space(t[first])) ++first;
    if (first == t.size()) continue;
    bool active = frame_active(stack);
    if (t[first] != '#') {
      if (!active) continue;
      KX_TRY(do_text_line(status, ctx, file, &line));
      continue;
    }
    u32 directive_offset = offset_at(line, first);
    u64 word_index = first + 1;
    while (word_index < t.size() && c_pp_is_space(t[word_index])) ++word_index;
    u64 word_end = word_index;
    while (word_end < t.size() && c_pp_is_ident_part(t[word_end])) ++word_end;
    string_view word{t.data() + word_index, word_end - word_index};
    u64 rest_index = word_end;
    string_view rest{t.data() + rest_index, t.size() - rest_index};
    comp_status s = comp_status_ok(status);

    if (word_is(word, "ifdef") || word_is(word, "ifndef")) {
      bool condition = false;
      if (active) {
        string_view name = leading_ident(rest);
        if (!name.length) return refuse_macro_name(status, ctx, file, directive_offset, rest, "C #ifdef without a macro name");
        bool defined = c_find_macro(parser, &name) || c_find_func_macro(parser, &name);
        condition = word_is(word, "ifdef") ? defined : !defined;
      }
      stack.push_back(pp_frame{active, static_cast<u8>(active && condition), static_cast<u8>(condition), 0,
                               directive_offset});
    } else if (word_is(word, "if")) {
      bool condition = false;
      if (active) {
        KX_TRY(eval_condition(status, ctx, file, line, rest_index, directive_offset, &condition));
      }
      stack.push_back(pp_frame{active, static_cast<u8>(active && condition), static_cast<u8>(condition), 0,
                               directive_offset});
    } else if (word_is(word, "elif")) {
      if (stack.empty()) return report(status, ctx, file, directive_offset, "C preprocessor #elif, #else or #endif without #if");
      pp_frame& top = stack.back();
      if (top.else_seen) return report(status, ctx, file, directive_offset, "C preprocessor #elif or #else after #else");
      bool condition = false;
      if (top.parent_active && !top.taken) {
        KX_TRY(eval_condition(status, ctx, file, line, rest_index, directive_offset, &condition));
      }
      top.active = top.parent_active && !top.taken && condition;
      if (condition) top.taken = 1;
    } else if (word_is(word, "else")) {
      if (stack.empty()) return report(status, ctx, file, directive_offset, "C preprocessor #elif, #else or #endif without #if");
      pp_frame& top = stack.back();
      if (top.else_seen) return report(status, ctx, file, directive_offset, "C preprocessor #elif or #else after #else");
      top.active = top.parent_active && !top.taken;
      top.taken = 1;
      top.else_seen = 1;
    } else if (word_is(word, "endif")) {
      if (stack.empty()) return report(status, ctx, file, directive_offset, "C preprocessor #elif, #else or #endif without #if");
      stack.pop_back();
    } else if (!active) {
      continue;  // other directives of a skipped region are not looked at
    } else if (word_is(word, "define")) {
      std::string redefined;
      s = c_pp_define(status, parser, rest, &redefined);
      if (s.code == STATUS_REPORTED) return report(status, ctx, file, directive_offset, s.message.data);
      if (!redefined.empty()) emit_at(ctx, file, directive_offset, DIAG_WARNING, "C macro redefined", redefined.c_str());
    } else if (word_is(word, "undef")) {
      string_view name = leading_ident(rest);
      if (!name.length) return refuse_macro_name(status, ctx, file, directive_offset, rest, "C #undef without a macro name");
      c_undef_macro_value(parser, &name);
      c_undef_func_macro(parser, &name);
    } else if (word_is(word, "include")) {
      s = do_include(status, ctx, file, line, rest_index, directive_offset);
    } else if (word_is(word, "line")) {
      s = do_line(status, ctx, file, line, rest_index, directive_offset);
    } else if (word_is(word, "error") || word_is(word, "warning")) {
      // Its text at the directive's word, as gcc reports it; #error ends
      // the compile there.
      const bool error = word_is(word, "error");
      const std::string text = (error ? "#error " : "#warning ") + directive_text(rest);
      emit_at(ctx, file, offset_at(line, word_index), error ? DIAG_ERROR : DIAG_WARNING, text.c_str(), nullptr);
      if (error) return comp_status_fail(status, STATUS_REPORTED, "C preprocessor #error reached");
    } else if (word_is(word, "pragma")) {
      const string_view pragma = leading_ident(rest);
      if (word_is(pragma, "once")) ctx->once_files.push_back(canonical_path(file->path));
      if (word_is(pragma, "push_macro") || word_is(pragma, "pop_macro")) {
        const u64 after = static_cast<u64>(pragma.data + pragma.length - rest.data);
        KX_TRY(do_macro_stack(status, ctx, file, pragma, string_view{rest.data + after, rest.length - after},
                              directive_offset));
      }
      string_view layout = c_pragma_layout_change(rest);
      if (layout.length) {
        s = c_layout_refusal(status, ctx->parser, "#pragma " + std::string(layout.data, layout.length));
        return report(status, ctx, file, directive_offset, s.message.data);
      }
    } else if (word.length > 0 && word.data[0] >= '0' && word.data[0] <= '9') {
      s = do_line(status, ctx, file, line, word_index, directive_offset);  // "# 12 "file"" line marker
    } else if (word.length == 0 && word_index >= t.size()) {
      // the null directive
    } else if (is_dropped_directive(word)) {
      // A directive of other compilers that changes nothing here.
    } else {
      // A misspelt directive (#undeff, #elsif) would otherwise change
      // nothing in silence, and the program would be compiled as if it
      // were not there.
      u64 name_end = word_index;
      while (name_end < t.size() && !c_pp_is_space(t[name_end])) ++name_end;
      const std::string name = "#" + t.substr(word_index, name_end - word_index);
      return report(status, ctx, file, directive_offset, "unknown C preprocessor directive", STATUS_REPORTED,
                    name.c_str());
    }
    if (!comp_status_is_ok(&s)) return s;
  }
  if (unterminated) return report(status, ctx, file, comment_offset, "unterminated C comment");
  if (!stack.empty()) return report(status, ctx, file, stack.back().offset, "C preprocessor #if without #endif");
  return comp_status_ok(status);
}

}  // namespace

comp_status c_splice_backslash_newlines(comp_status* status, c_parser* parser, const string_view* text,
                                        string_view* out) {
  if (!parser || !text || !out)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_splice_backslash_newlines");
  char* data = nullptr;
  u64 length = 0, capacity = 0;
  bool removed = false;
  u64 n = text->data ? text->length : 0;
  for (u64 i = 0; i < n;) {
    const char* t = text->data;
    if (t[i] == '\\' && i + 1 < n && t[i + 1] == '\n') {
      i += 2;
      removed = true;
    } else if (t[i] == '\\' && i + 2 < n && t[i + 1] == '\r' && t[i + 2] == '\n') {
      i += 3;
      removed = true;
    } else {
      u64 run = i + 1;
      while (run < n && t[run] != '\\') ++run;
      comp_status s = c_append_heap(status, &data, &length, &capacity, t + i, run - i);
      if (!comp_status_is_ok(&s)) {
        std::free(data);
        return s;
      }
      i = run;
    }
  }
  if (!removed) {
    std::free(data);
    *out = *text;
    return comp_status_ok(status);
  }
  comp_status s = c_arena_copy_heap(status, parser->module ? parser->module->arena : nullptr, data, length, out);
  std::free(data);
  return s;
}

comp_status c_preprocess_c17(comp_status* status, c_parser* parser, const string_view* source_text,
                             string_view* out) {
  if (!parser || !source_text || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_preprocess_c17");
  pp_context ctx{};
  comp_status s{};
  try {
    c_pp_macro_index_scope index(parser);
    ctx.parser = parser;
    ctx.out_arena = parser->module ? parser->module->arena : nullptr;
    ctx.main_id = file_id_of(parser);
    // Included files get sources of their own only when the main file has
    // one in the same manager and the line origins can name them.
    ctx.sources = ctx.out_arena && source_manager_get_const(parser->sources, ctx.main_id) == parser->source
                      ? parser->sources
                      : nullptr;
    pp_file main{};
    main.text = *source_text;
    main.file_id = ctx.main_id;
    if (parser->source && parser->source->path) main.path.assign(parser->source->path, parser->source->path_length);
    main.is_main = true;
    main.line = 1;
    ctx.main_text = *source_text;
    s = process_file(status, &ctx, &main);
    if (comp_status_is_ok(&s)) {
      if (ctx.out_arena && ctx.out) {  // the text is in the arena already
        ctx.out[ctx.out_length] = '\0';
        *out = string_view{ctx.out, ctx.out_length};
      } else {
        s = c_arena_copy_heap(status, ctx.out_arena, ctx.out, ctx.out_length, out);
      }
    }
    if (comp_status_is_ok(&s) && ctx.origin_count) {
      parser->line_origins = ctx.origins;
      parser->line_origin_count = ctx.origin_count;
    }
  } catch (const std::bad_alloc&) {
    s = comp_status_fail(status, STATUS_NO_MEMORY, "C preprocessor out of memory");
  }
  if (!ctx.out_arena) std::free(ctx.out);
  parser->line = 1;
  return s;
}

comp_status c_collect_object_macros(comp_status* status, c_parser* parser) {
  (void)parser;
  return comp_status_ok(status);
}

comp_status c_predefine_c17_macros(comp_status* status, c_parser* parser) {
  if (!parser) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_predefine_c17_macros");
  static constexpr const char* kLines[] = {
      "#define __declspec(x)",      "#define __cdecl",         "#define __stdcall",
      "#define __fastcall",         "#define __forceinline inline", "#define __attribute__(x)",
      "#define __attribute(x)",     "#define __extension__",
  };
  for (const char* text : kLines) {
    string_view line = sv(text);
    KX_TRY(c_parse_define_directive(status, parser, &line));
  }
  const c_options* opts = parser->options;
  i64 version = 201710;
  if (opts && opts->c_standard.data) {
    string_view std_name = opts->c_standard;
    auto is = [&](const char* name) { return word_is(std_name, name); };
    if (c_options_is_c89(opts)) version = 0;
    else if (is("c99") || is("gnu99")) version = 199901;
    else if (is("c11") || is("gnu11")) version = 201112;
  }
  i64 hosted = opts && opts->freestanding && !opts->hosted ? 0 : 1;
  struct valued {
    const char* name{};
    i64 value{};
  };
  const valued values[] = {{"__STDC__", 1},           {"__STDC_VERSION__", version}, {"__STDC_HOSTED__", hosted},
                           {"__STDC_NO_ATOMICS__", 1}, {"__STDC_NO_THREADS__", 1},    {"__LINE__", 1}};
  for (const valued& v : values) {
    if (v.value == 0 && !std::strcmp(v.name, "__STDC_VERSION__")) continue;
    string_view name = sv(v.name);
    KX_TRY(c_add_macro_value(status, parser, &name, v.value));
  }
  std::string file = parser->source && parser->source->path
                         ? quote_path(string_view{parser->source->path, parser->source->path_length})
                         : std::string("\"<unknown>\"");
  string_view name = sv("__FILE__");
  string_view text{file.data(), file.size()};
  return c_add_macro_text(status, parser, &name, 0, &text);
}

// One -D text: -DNAME defines NAME as 1, -DNAME=text as text.
static comp_status c_define_command_line_macro(comp_status* status, c_parser* parser, const string_view* entry) {
  std::string rest(entry->data, entry->length);
  u64 equals = rest.find('=');
  if (equals != std::string::npos) rest[equals] = ' ';
  else rest += " 1";
  comp_status s = c_pp_define(status, parser, string_view{rest.data(), rest.size()});
  if (!comp_status_is_ok(&s) && s.code == STATUS_REPORTED && parser->diags) {
    comp_status ignored{};  // the failure returned below stands for a message lost for want of memory
    (void)diagnostic_emit_error(&ignored, parser->diags, 0, text_span{0, 0, 0}, kCategory, "-D%.*s: %s",
                                static_cast<int>(entry->length), entry->data, s.message.data);
  }
  return s;
}

comp_status c_apply_command_line_macros(comp_status* status, c_parser* parser) {
  if (!parser || !parser->options) return comp_status_ok(status);
  const c_options* opts = parser->options;
  // -D and -U in command-line order; without a recorded order, every -D
  // before every -U.
  u64 d = 0, u = 0;
  const u64 total = opts->defines.count + opts->undefines.count;
  for (u64 i = 0; i < total; ++i) {
    bool define = opts->macro_order.count == total ? *vector_get<u8>(&opts->macro_order, i) == 'D'
                                                    : d < opts->defines.count;
    const string_view* entry = define ? vector_get<string_view>(&opts->defines, d++)
                                      : vector_get<string_view>(&opts->undefines, u++);
    if (!entry || !entry->data || entry->length == 0) continue;
    if (define) {
      KX_TRY(c_define_command_line_macro(status, parser, entry));
    } else {
      c_undef_macro_value(parser, entry);
      c_undef_func_macro(parser, entry);
    }
  }
  return comp_status_ok(status);
}

comp_status c_frontend_preprocess_to_buffer(comp_status* status, const source_file* source,
                                            diagnostic_sink* sink, arena* a, const c_options* opts,
                                            string_view* out, source_manager* sources) {
  if (!source || !a || !out)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_frontend_preprocess_to_buffer");
  c_parser parser{};
  parser.source = source;
  parser.diags = sink;
  parser.options = opts;
  parser.sources = sources;
  auto* module = static_cast<ir_module*>(arena_alloc(a, sizeof(ir_module), 8));
  if (!module) return comp_status_fail(status, STATUS_NO_MEMORY, "C preprocessor temp module");
  std::memset(static_cast<void*>(module), 0, sizeof(ir_module));
  module->arena = a;
  parser.module = module;
  KX_TRY(vector_init(status, &parser.functions, a, sizeof(c_function_decl), 8));
  KX_TRY(vector_init(status, &parser.typedefs, a, sizeof(c_typedef_entry), 8));
  KX_TRY(vector_init(status, &parser.records, a, sizeof(c_record_info*), 512));
  KX_TRY(vector_init(status, &parser.object_macros, a, sizeof(c_object_macro), 16));
  KX_TRY(vector_init(status, &parser.function_macros, a, sizeof(c_function_macro), 8));
  parser.line = 1;
  KX_TRY(c_predefine_c17_macros(status, &parser));
  KX_TRY(c_apply_command_line_macros(status, &parser));
  return c_preprocess_c17(status, &parser, &source->text, out);
}

}  // namespace korvex
