// Parser and function contexts: error reports, block naming, value
// constructors, lookups of variables, labels, functions, typedefs and tags,
// and local variables with their entry-block slots.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/c/c_parser.h"

namespace korvex {

bool c_ir_valid(const ir_value* v) {
  if (!v) return false;
  if (v->kind == IR_VALUE_TEMP) return v->id != 0;
  if (v->kind == IR_VALUE_GLOBAL) return ir_value_global_name(v).length != 0;
  return true;
}

// Spans count bytes of the text being parsed: the preprocessed unit, or a
// slice of it while a piece is re-parsed. The driver prints positions through
// the line map of the span's file, so a span is moved onto the source line
// that its preprocessed line stems from, in the file it was read from: that
// line's start plus the token's column in the preprocessed line, clamped to
// the source line's end. `include` receives the origin's include number
// (c_line_origin), 0 for the main file. A line of an included file that has
// no source of its own names the #include line of the main file, column 1.
static text_span c_diag_source_span(const c_parser* parser, const text_span* span, u32* include) {
  *include = 0;
  text_span out = *span;
  const string_view unit = parser->unit_text;
  if (!unit.data || !parser->source || !parser->text.data) return out;
  if (parser->text.data < unit.data || parser->text.data > unit.data + unit.length) return out;
  u64 base = static_cast<u64>(parser->text.data - unit.data);
  u64 at = base + span->start, end = base + span->end;
  if (at > unit.length) at = unit.length;
  if (end > unit.length || end < at) end = at;
  out.start = static_cast<u32>(at);
  out.end = static_cast<u32>(end);
  const c_line_origin* origins = parser->line_origins;
  u64 count = parser->line_origin_count;
  if (!origins || count == 0) return out;
  // The last line that starts at or before the offset.
  u64 lo = 0, hi = count;
  while (hi - lo > 1) {
    u64 mid = lo + (hi - lo) / 2;
    if (origins[mid].unit_start <= at) lo = mid; else hi = mid;
  }
  const c_line_origin& origin = origins[lo];
  const bool at_include_line = origin.include == C_ORIGIN_INCLUDE_LINE;
  string_view src = parser->source->text;
  u32 file_id = parser->source->id;
  if (!at_include_line && origin.include != 0) {
    const c_include_site* site =
        origin.include <= parser->include_site_count ? &parser->include_sites[origin.include - 1] : nullptr;
    const source_file* file = site ? source_manager_get_const(parser->sources, site->file_id) : nullptr;
    if (!file) return out;
    src = file->text;
    file_id = file->id;
    *include = origin.include;
  }
  if (out.file_id != 0) out.file_id = file_id;
  u64 line_start = origin.source_start < src.length ? origin.source_start : src.length;
  u64 line_end = line_start;
  while (line_end < src.length && src.data[line_end] != '\n' && src.data[line_end] != '\r') line_end++;
  u64 column = at >= origin.unit_start ? at - origin.unit_start : 0;
  u64 width = end - at;
  if (at_include_line) column = width = 0;
  u64 start = line_start + column < line_end ? line_start + column : line_end;
  // A macro expansion earlier on the line moves the token: when the rest of
  // the preprocessed line from the token on ends the source line too, the
  // token sits at the same distance from the line's end.
  if (!at_include_line &&
      (line_start + column + width > line_end ||
       std::memcmp(src.data + line_start, unit.data + origin.unit_start, column + width) != 0)) {
    u64 unit_end = at;
    while (unit_end < unit.length && unit.data[unit_end] != '\n') unit_end++;
    while (unit_end > at && (unit.data[unit_end - 1] == ' ' || unit.data[unit_end - 1] == '\t')) unit_end--;
    u64 src_end = line_end;
    while (src_end > line_start && (src.data[src_end - 1] == ' ' || src.data[src_end - 1] == '\t')) src_end--;
    u64 tail = unit_end - at;
    if (tail > 0 && src_end - line_start >= tail && std::memcmp(src.data + src_end - tail, unit.data + at, tail) == 0)
      start = src_end - tail;
  }
  u64 stop = start + width < line_end ? start + width : line_end;
  out.start = static_cast<u32>(start);
  out.end = static_cast<u32>(stop);
  return out;
}

comp_status c_diag_include_note(comp_status* status, const c_parser* parser, u32 include) {
  if (!parser || !parser->diags || include == 0 || include == C_ORIGIN_INCLUDE_LINE) return comp_status_ok(status);
  if (!diagnostic_last_error_kept(parser->diags)) return comp_status_ok(status);  // nor is a note on it
  std::string text = "included from ";
  // Each site was made after the one that includes its file: the walk ends.
  for (u32 at = include; at != 0 && at <= parser->include_site_count;) {
    const c_include_site& site = parser->include_sites[at - 1];
    const source_file* file = source_manager_get_const(parser->sources, site.at_file_id);
    if (!file || site.parent >= at) break;
    line_position position{};
    line_map_get_position(&position, &file->line_map, site.at_offset);
    if (at != include) text += ", from ";
    text.append(file->path, file->path_length);
    text += ":" + std::to_string(position.line);
    at = site.parent;
  }
  return diagnostic_emit_note(status, parser->diags, text_span{0, 0, 0}, "frontend/c_frontend", "%s", text.c_str());
}

u32 c_open_brace_line(const c_parser* parser) {
  if (!parser || parser->open_brace == 0 || !parser->unit_text.data) return 0;
  // The offset counts in the whole unit, whatever slice is being read.
  c_parser whole = *parser;
  whole.text = parser->unit_text;
  const u32 at = static_cast<u32>(parser->open_brace - 1);
  const text_span unit_span{parser->source ? parser->source->id : 0, at, at + 1};
  u32 include = 0;
  const text_span placed = c_diag_source_span(&whole, &unit_span, &include);
  const source_file* file = parser->sources ? source_manager_get_const(parser->sources, placed.file_id) : nullptr;
  if (!file && parser->source && parser->source->id == placed.file_id) file = parser->source;
  if (!file) return 0;
  line_position position{};
  line_map_get_position(&position, &file->line_map, placed.start);
  return position.line;
}

// Emits the error (its text must live as long as the sink) and, in an
// included file, the note on how the file was reached. A warning gets no
// note and leaves the status ok.
static comp_status c_diag_text(comp_status* status, c_parser* parser, const text_span* span, string_view message,
                               diagnostic_severity severity = DIAG_ERROR) {
  // What the parser found wrong at an end of text that the lexer made for
  // want of memory is that want.
  if (c_tok_out_of_memory(parser)) return comp_status_fail(status, STATUS_NO_MEMORY, c_lexer_out_of_memory);
  if (!parser || !parser->diags) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_diag");
  diagnostic d{};
  d.severity = severity;
  d.code = 0;
  u32 include = 0;
  if (span) d.span = c_diag_source_span(parser, span, &include);
  d.message = message;
  sv_from_cstr(&d.category, "frontend/c_frontend");
  KX_TRY(diagnostic_emit(status, parser->diags, &d));
  if (severity == DIAG_WARNING) return comp_status_ok(status);
  KX_TRY(c_diag_include_note(status, parser, include));
  return comp_status_make(status, STATUS_REPORTED, 0, &d.message);
}

// The message with the name it concerns in quotes, kept in the sink's arena.
static string_view c_named_text(c_parser* parser, const char* message, string_view name) {
  std::string text = std::string(message) + " '" + std::string(name.data ? name.data : "", name.length) + "'";
  string_view view{text.data(), text.size()};
  char* kept = arena_strdup(parser->diags->arena, &view);
  return kept ? string_view{kept, text.size()} : string_view{nullptr, 0};
}

comp_status c_diag(comp_status* status, c_parser* parser, const text_span* span, const char* message) {
  return c_diag_text(status, parser, span, sv(message ? message : ""));
}

comp_status c_diag_named(comp_status* status, c_parser* parser, const text_span* span, const char* message,
                         string_view name) {
  if (name.length == 0) return c_diag(status, parser, span, message);
  if (!parser || !parser->diags) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_diag");
  const string_view text = c_named_text(parser, message, name);
  if (!text.data) return comp_status_fail(status, STATUS_NO_MEMORY, "c_diag");
  return c_diag_text(status, parser, span, text);
}

// The token as a message names it: its spelling, a long one cut short.
static std::string c_token_words(const c_token& token) {
  constexpr u64 kLongest = 32;  // a string literal of a page says nothing more than its start
  std::string text(token.text.data ? token.text.data : "", token.text.length);
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return "'" + text + "'";
}

comp_status c_diag_missing_semicolon(comp_status* status, c_parser* parser, u32 after, const char* message,
                                     string_view name, const c_token* next) {
  if (!parser || !parser->diags) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_diag_expected");
  const c_token& met = next ? *next : parser->token;
  std::string text = message;
  if (name.length) text += " '" + std::string(name.data, name.length) + "'";
  text += met.kind == C_TOK_END ? " at end of input" : " before " + c_token_words(met);
  text_span at = met.span;
  const u64 gap_end = met.span.start < parser->text.length ? met.span.start : parser->text.length;
  if (after > 0 && after <= gap_end && std::memchr(parser->text.data + after, '\n', gap_end - after))
    at = text_span{met.span.file_id, after, after};
  const string_view view{text.data(), text.size()};
  char* kept = arena_strdup(parser->diags->arena, &view);
  if (!kept) return comp_status_fail(status, STATUS_NO_MEMORY, "c_diag_expected");
  return c_diag_text(status, parser, &at, string_view{kept, text.size()});
}

comp_status c_diag_expected(comp_status* status, c_parser* parser, c_token_kind wanted, const char* message) {
  // Only a ';' is placed behind what it should follow; 0 places nothing.
  const u32 after = parser && wanted == C_TOK_SEMI ? parser->previous_end : 0;
  return c_diag_missing_semicolon(status, parser, after, message, string_view{nullptr, 0}, nullptr);
}

comp_status c_warn(comp_status* status, c_parser* parser, const text_span* span, const std::string& message) {
  if (!parser || !parser->diags) return comp_status_ok(status);
  const string_view view{message.data(), message.size()};
  char* kept = arena_strdup(parser->diags->arena, &view);
  if (!kept) return comp_status_fail(status, STATUS_NO_MEMORY, "c_warn");
  return c_diag_text(status, parser, span, string_view{kept, message.size()}, DIAG_WARNING);
}

comp_status c_warn_named(comp_status* status, c_parser* parser, const text_span* span, const char* message,
                         string_view name) {
  if (!parser || !parser->diags) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_warn_named");
  const string_view text = c_named_text(parser, message, name);
  if (!text.data) return comp_status_fail(status, STATUS_NO_MEMORY, "c_warn_named");
  return c_diag_text(status, parser, span, text, DIAG_WARNING);
}

comp_status c_note(comp_status* status, const c_parser* parser, const text_span* unit_span,
                   const std::string& message) {
  if (!parser || !parser->diags || unit_span->file_id == 0) return comp_status_ok(status);
  if (!diagnostic_last_error_kept(parser->diags)) return comp_status_ok(status);  // nor is a note on it
  c_parser whole = *parser;
  whole.text = parser->unit_text.data ? parser->unit_text : parser->text;
  u32 include = 0;
  const text_span placed = c_diag_source_span(&whole, unit_span, &include);
  return diagnostic_emit_note(status, parser->diags, placed, "frontend/c_frontend", "%s", message.c_str());
}

comp_status c_diag_value(comp_status* status, c_parser* parser, const text_span* span, const char* message,
                         const c_value& value) {
  return c_diag_named(status, parser, span, message, value.name);
}

comp_status c_diag_fn(comp_status* status, c_function_ctx* ctx, const text_span* span, const char* message) {
  return c_diag(status, ctx ? ctx->parser : nullptr, span, message);
}

bool c_block_terminated(ir_basic_block* block) {
  return block && ir_basic_block_get_terminator(block) != nullptr;
}

// Every function numbers its blocks from 0 with the same few prefixes, so
// the names repeat from one function to the next: "c_bb_3" is made once per
// translation unit instead of once per function. Pointer types name their
// pointee through an arena copy, and most programs point at few types: each
// is copied once.
struct c_unit_pools {
  struct block_key {
    const char* prefix{};
    u32 number{};
    bool operator==(const block_key& other) const { return prefix == other.prefix && number == other.number; }
  };
  struct block_key_hash {
    size_t operator()(const block_key& k) const {
      return std::hash<const void*>()(k.prefix) ^ (static_cast<size_t>(k.number) * 0x9E3779B97F4A7C15ull);
    }
  };
  struct type_key_hash {
    size_t operator()(const std::string_view& bytes) const { return std::hash<std::string_view>()(bytes); }
  };
  arena* pool_arena{};
  std::unordered_map<block_key, string_view, block_key_hash> block_names{};
  std::unordered_map<std::string_view, c_type*, type_key_hash> types{};  // key: the copy's own bytes
  // The '}' that closes a '{' of a switch body, both by their place in the
  // unit's text, once a look for labels has passed the pair.
  std::unordered_map<const char*, const char*> brace_ends{};
};

c_unit_pools* c_unit_pools_create(arena* a) { return new (std::nothrow) c_unit_pools{a, {}, {}}; }

void c_unit_pools_destroy(c_unit_pools* pools) { delete pools; }

c_type* c_shared_type(c_parser* parser, const c_type* type) {
  arena* a = parser && parser->module ? parser->module->arena : nullptr;
  c_unit_pools* pools = parser ? parser->pools : nullptr;
  if (!pools || pools->pool_arena != a || !type) return c_arena_copy_type(a, type);
  std::string_view bytes(reinterpret_cast<const char*>(type), sizeof(c_type));
  try {
    auto found = pools->types.find(bytes);
    if (found != pools->types.end()) return found->second;
    c_type* copy = c_arena_copy_type(a, type);
    if (copy) pools->types.emplace(std::string_view(reinterpret_cast<const char*>(copy), sizeof(c_type)), copy);
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

const char* c_known_brace_end(const c_parser* parser, const char* open) {
  if (!parser || !parser->pools) return nullptr;
  const auto found = parser->pools->brace_ends.find(open);
  return found == parser->pools->brace_ends.end() ? nullptr : found->second;
}

void c_note_brace_end(c_parser* parser, const char* open, const char* close) {
  if (!parser || !parser->pools) return;
  try {
    parser->pools->brace_ends.emplace(open, close);
  } catch (const std::bad_alloc&) {
    // Not kept: a later look passes the pair again.
  }
}

// The text "<prefix>_<n>" in the arena; empty when it is longer than 95
// bytes or memory runs out.
static string_view c_format_block_name(arena* a, const char* prefix, u32 n) {
  char name[96];
  int written = std::snprintf(name, sizeof name, "%s_%u", prefix, n);
  if (written < 0 || written > 95) return string_view{nullptr, 0};
  string_view view{name, static_cast<u64>(written)};
  char* copy = arena_strdup(a, &view);
  return copy ? string_view{copy, static_cast<u64>(written)} : string_view{nullptr, 0};
}

ir_basic_block* c_new_block(c_function_ctx* ctx, const char* prefix) {
  if (!ctx || !ctx->function) return nullptr;
  u32 n = ctx->block_counter++;
  if (!prefix) prefix = "c_bb";
  arena* a = ctx->parser->module->arena;
  string_view block_name{nullptr, 0};
  // Only the low numbers, which many functions reach, are worth a table
  // entry; the blocks of one very long function each name themselves.
  c_unit_pools* shared = n < 1024 ? ctx->parser->pools : nullptr;
  if (shared && shared->pool_arena == a) {
    try {
      string_view& slot = shared->block_names[c_unit_pools::block_key{prefix, n}];
      if (!slot.data) slot = c_format_block_name(a, prefix, n);
      block_name = slot;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  } else {
    block_name = c_format_block_name(a, prefix, n);
  }
  if (!block_name.data) return nullptr;
  return ir_function_create_block(ctx->function, &block_name);
}

comp_status c_ensure_open_block(comp_status* status, c_function_ctx* ctx, const text_span*) {
  if (ctx && ctx->builder.block && !c_block_terminated(ctx->builder.block)) return comp_status_ok(status);
  ir_basic_block* dead = c_new_block(ctx, "c_dead");
  if (!dead) return comp_status_fail(status, STATUS_NO_MEMORY, "c dead block");
  ir_builder_set_block(&ctx->builder, dead);
  return comp_status_ok(status);
}

c_value c_value_invalid() { return c_value{}; }

c_value c_value_const_int(i64 v) {
  c_type t = c_type_int(0);
  return c_value_const_typed(&t, v);
}

c_value c_value_const_typed(const c_type* type, i64 v) {
  c_value out{};
  out.type = *type;
  out.type.qualifiers = 0;
  out.type.is_static = out.type.is_extern = 0;
  ir_type t = c_type_ir_value(&out.type);
  v = c_wrap_to(out.type.is_bool ? c_ir_int_sized(1, 1) : t, out.type.is_bool ? v != 0 : v);
  ir_value_make_const_int(&out.value, &t, v);
  out.has_value = 1;
  out.is_int_const = 1;
  out.int_const = v;
  return out;
}

c_type c_integer_constant_type(const c_token* token) {
  const u64 v = static_cast<u64>(token->int_value);
  const bool fits_int = v <= 0x7FFFFFFFull, fits_uint = v <= 0xFFFFFFFFull, fits_ll = v <= 0x7FFFFFFFFFFFFFFFull;
  const bool other_bases = !token->number_decimal;  // octal and hexadecimal may also take unsigned types
  const c_type ull = c_type_int_sized(1, 8);
  // A plain character constant is an int; L'x' and u'x' are unsigned short
  // (wchar_t, char16_t), U'x' is unsigned int (char32_t).
  if (token->kind == C_TOK_CHAR) {
    if (token->char_prefix_width == 2) return c_type_int_sized(1, 2);
    return c_type_int(token->char_prefix_width == 4 ? 1 : 0);
  }
  if (token->number_unsigned) {
    if (token->number_longs < 2 && fits_uint) return c_type_int(1);
    return ull;
  }
  if (token->number_longs < 2) {
    if (fits_int) return c_type_int(0);
    if (other_bases && fits_uint) return c_type_int(1);
  }
  if (fits_ll) return c_type_int_sized(0, 8);
  return ull;  // beyond long long: unsigned long long
}

double c_float_constant_value(const c_token* token) {
  const std::string text(token->text.data, token->text.length);
  const double d = std::strtod(text.c_str(), nullptr);
  return token->number_float32 ? static_cast<double>(c_double_to_float(d)) : d;
}

c_value c_value_const_float(double v, u8 is_float32) {
  c_value out{};
  if (is_float32) v = static_cast<double>(c_double_to_float(v));
  out.type = c_type_float(is_float32);
  ir_type t = is_float32 ? c_ir_f32() : c_ir_f64();
  ir_value_make_const_float(&out.value, &t, v);
  out.has_value = 1;
  out.is_float_const = 1;
  out.float_const = v;
  return out;
}

c_value c_value_ir(const c_type* type, const ir_value* ir) {
  c_value out{};
  if (type) out.type = *type;
  if (ir) out.value = *ir;
  out.has_value = 1;
  return out;
}

void c_set_value_ir(c_value* out, const c_type& type, const ir_value& ir) {
  const c_type t = type;
  const ir_value v = ir;
  *out = c_value{};
  out->type = t;
  out->value = v;
  out->has_value = 1;
}

// A function's variables by name: each name maps to its newest entry
// (index + 1), and every entry remembers the one it hides, so a scope that
// closes puts the hidden ones back. A function with thousands of locals
// looks each use up at once instead of walking them all.
// An open table by linear probing, with no node per name: a name whose
// entries have all ended keeps its slot with 0 (no entry), which a later
// variable of that name takes again; growing leaves such slots behind.
struct c_var_slot {
  string_view name{};  // empty: a free slot
  u64 newest{};
};

struct c_var_index {
  std::vector<c_var_slot> slots{};  // a power of two of them, or none
  u64 occupied = 0;
  c_var_slot unnamed{};  // the entries without a name, which no slot can mark
};

c_var_index* c_var_index_create() { return new (std::nothrow) c_var_index{}; }

void c_var_index_destroy(c_var_index* index) { delete index; }

// The slot of `name`, else the free slot where it would go; null while the
// table has no slots.
static c_var_slot* c_var_slot_of(c_var_index* index, const string_view& name) {
  if (name.length == 0) return &index->unnamed;
  if (index->slots.empty()) return nullptr;
  const u64 mask = index->slots.size() - 1;
  for (u64 at = hash_bytes(name.data, name.length) & mask;; at = (at + 1) & mask) {
    c_var_slot& slot = index->slots[at];
    if (slot.name.length == 0 || sv_equal(slot.name, name)) return &slot;
  }
}

// Sets the newest entry of `name`; false when memory runs out.
static bool c_var_index_set(c_var_index* index, const string_view& name, u64 newest) {
  if (name.length == 0) {
    index->unnamed.newest = newest;
    return true;
  }
  if ((index->occupied + 1) * 2 > index->slots.size()) {
    std::vector<c_var_slot> old;
    old.swap(index->slots);
    try {
      index->slots.assign(old.empty() ? 32 : old.size() * 2, c_var_slot{});
    } catch (const std::bad_alloc&) {
      index->slots.swap(old);
      return false;
    }
    index->occupied = 0;
    for (const c_var_slot& slot : old) {
      if (slot.name.length == 0 || slot.newest == 0) continue;
      *c_var_slot_of(index, slot.name) = slot;
      index->occupied++;
    }
  }
  c_var_slot* slot = c_var_slot_of(index, name);
  if (slot->name.length == 0) {
    slot->name = name;
    index->occupied++;
  }
  slot->newest = newest;
  return true;
}

// The newest entry of that name (index + 1), else 0.
static u64 c_newest_var(const c_function_ctx* ctx, const string_view& name) {
  if (ctx->var_index) {
    const c_var_slot* slot = c_var_slot_of(ctx->var_index, name);
    return slot ? slot->newest : 0;
  }
  for (u64 i = ctx->vars.count; i-- > 0;)
    if (sv_equal(vector_get<c_var>(&ctx->vars, i)->name, name)) return i + 1;
  return 0;
}

c_var* c_push_var(c_function_ctx* ctx, const c_var* var) {
  if (!ctx || !var) return nullptr;
  c_var entry = *var;
  entry.shadowed = c_newest_var(ctx, entry.name);
  comp_status s{};
  if (!comp_status_is_ok(vector_push(&s, &ctx->vars, &entry))) return nullptr;
  if (ctx->var_index && !c_var_index_set(ctx->var_index, entry.name, ctx->vars.count)) {
    ctx->vars.count--;
    return nullptr;
  }
  return vector_get<c_var>(&ctx->vars, ctx->vars.count - 1);
}

void c_truncate_vars(c_function_ctx* ctx, u64 count) {
  if (!ctx || count >= ctx->vars.count) return;
  if (ctx->var_index) {
    for (u64 i = ctx->vars.count; i-- > count;) {
      const c_var* v = vector_get<c_var>(&ctx->vars, i);
      c_var_slot* slot = c_var_slot_of(ctx->var_index, v->name);
      if (slot && (slot->name.length || v->name.length == 0)) slot->newest = v->shadowed;
    }
  }
  ctx->vars.count = count;
}

c_name_ref c_lookup_name(c_function_ctx* ctx, c_parser* parser, const string_view* name) {
  c_name_ref ref{};
  if (!name) return ref;
  if (ctx) {
    if (u64 newest = c_newest_var(ctx, *name)) {
      c_var* v = vector_get<c_var>(&ctx->vars, newest - 1);
      if (!v->names_type) {
        ref.kind = C_NAME_OBJECT;
        ref.var = v;
        c_type_reread_in_place(parser, &v->type);
        return ref;
      }
      // A block typedef name: its entry in the unit's table.
      ref.type = c_find_typedef(parser, name);
      if (ref.type) ref.kind = C_NAME_TYPE;
      return ref;
    }
  }
  // At file scope an object or function and a typedef of one name cannot
  // both be declared; a typedef met here alongside one of them was
  // declared in a block that has ended.
  ref.global = c_lookup_global(parser, name);
  if (const c_global_info* info = c_global_info_of(ref.global); info && info->block_only) ref.global = nullptr;
  if (ref.global) {
    ref.kind = C_NAME_OBJECT;
    if (c_global_info* info = c_global_info_of(ref.global)) c_type_reread_in_place(parser, &info->type);
  } else if ((ref.function = c_find_function(parser, name))) {
    ref.kind = C_NAME_FUNCTION;
  } else if ((ref.type = c_find_typedef(parser, name))) {
    ref.kind = C_NAME_TYPE;
  }
  // The built-in stands for the library's function: it yields to every
  // name the program makes its own, and answers for an undeclared one.
  if (ref.kind == C_NAME_NONE || (ref.kind == C_NAME_FUNCTION && ref.function->declares_builtin &&
                                  !ref.function->has_body))
    ref.builtin = c_find_builtin(*name);
  return ref;
}

// The entry of a file-scope object in the function's variables, made when
// a block first names it; the block's end drops it.
static c_var* c_enter_global_var(c_function_ctx* ctx, const string_view* name, const ir_global* g) {
  c_var var{};
  var.name = c_arena_sv(ctx->parser->module->arena, name);
  if (!var.name.data) return nullptr;
  const c_type* attached = c_global_type(g);
  if (attached && attached->kind != C_TYPE_INVALID) {
    var.type = *attached;
  } else {
    var.type = c_type_int(g->value_type.is_signed ? 0 : 1);
  }
  ir_type p = c_ir_ptr();
  ir_value_make_global(&var.address, &var.name, &p);
  var.has_storage = 1;
  var.is_global = 1;
  var.undeclared = 1;
  return c_push_var(ctx, &var);
}

c_var* c_find_var(c_function_ctx* ctx, const string_view* name) {
  if (!ctx || !name) return nullptr;
  const c_name_ref ref = c_lookup_name(ctx, ctx->parser, name);
  if (ref.kind != C_NAME_OBJECT) return nullptr;
  return ref.var ? ref.var : c_enter_global_var(ctx, name, ref.global);
}

comp_status c_check_redeclaration(comp_status* status, c_function_ctx* ctx, const string_view* name,
                                  const text_span* span, bool is_extern) {
  if (!ctx || !name || name->length == 0) return comp_status_ok(status);
  // The entries of this name, newest first, down to the scope's start.
  for (u64 at = c_newest_var(ctx, *name); at > ctx->scope_start;) {
    const c_var* v = vector_get<c_var>(&ctx->vars, at - 1);
    at = v->shadowed;
    if (v->undeclared || (is_extern && v->is_block_extern)) continue;
    return c_diag_named(status, ctx->parser, span, "C name declared twice in one scope", *name);
  }
  return comp_status_ok(status);
}

comp_status c_declare_block_typedef(comp_status* status, c_function_ctx* ctx, const string_view* name,
                                    const text_span* span) {
  for (u64 at = c_newest_var(ctx, *name); at > ctx->scope_start;) {
    const c_var* v = vector_get<c_var>(&ctx->vars, at - 1);
    if (v->names_type) return comp_status_ok(status);  // declared again in the same block
    at = v->shadowed;
    if (!v->undeclared) return c_diag_named(status, ctx->parser, span, "C name declared twice in one scope", *name);
  }
  c_var entry{};
  entry.name = c_arena_sv(ctx->parser->module->arena, name);
  entry.names_type = 1;
  if (!entry.name.data || !c_push_var(ctx, &entry)) return comp_status_fail(status, STATUS_NO_MEMORY, "C typedef name");
  return comp_status_ok(status);
}

c_label_entry* c_find_label(c_function_ctx* ctx, const string_view* name) {
  if (!ctx || !name) return nullptr;
  const u64 found = hash_map_get(&ctx->label_index, name);
  return found ? vector_get<c_label_entry>(&ctx->labels, found - 1) : nullptr;
}

c_label_entry* c_get_label(c_function_ctx* ctx, const string_view* name) {
  if (!ctx || !name || name->length == 0) return nullptr;
  if (c_label_entry* found = c_find_label(ctx, name)) return found;
  c_label_entry entry{};
  entry.block = c_new_block(ctx, "c_label");
  if (!entry.block) return nullptr;
  entry.name = c_arena_sv(ctx->parser->module->arena, name);
  if (!entry.name.data) return nullptr;
  comp_status s{};
  if (!comp_status_is_ok(vector_push(&s, &ctx->labels, &entry))) return nullptr;
  if (!comp_status_is_ok(hash_map_put(&s, &ctx->label_index, &entry.name, ctx->labels.count))) return nullptr;
  return vector_get<c_label_entry>(&ctx->labels, ctx->labels.count - 1);
}

ir_global* c_create_global(c_parser* parser, const string_view* name, const ir_type* type) {
  ir_global* g = ir_module_create_global(parser->module, name, type);
  if (g && parser->global_index && hash_map_get(parser->global_index, name) == 0) {
    comp_status s{};
    // A global the index cannot find would later read as undeclared.
    if (!comp_status_is_ok(hash_map_put(&s, parser->global_index, name, reinterpret_cast<u64>(g)))) return nullptr;
  }
  return g;
}

ir_global* c_lookup_global(c_parser* parser, const string_view* name) {
  if (!parser || !name) return nullptr;
  if (parser->global_index) {
    u64 found = hash_map_get(parser->global_index, name);
    return found ? reinterpret_cast<ir_global*>(found) : nullptr;
  }
  return ir_module_find_global(parser->module, name);
}

static comp_status c_index_entry(comp_status* status, hash_map* index, const string_view* name, u64 position) {
  if (!index || !name || name->length == 0) return comp_status_ok(status);
  u64 old = hash_map_get(index, name);
  if (old && old - 1 < position) return comp_status_ok(status);  // an earlier entry of the name wins
  return hash_map_put(status, index, name, position + 1);
}

comp_status c_index_function(comp_status* status, c_parser* parser, u64 position) {
  c_function_decl* f = vector_get<c_function_decl>(&parser->functions, position);
  return f ? c_index_entry(status, parser->function_index, &f->name, position) : comp_status_ok(status);
}

comp_status c_index_typedef(comp_status* status, c_parser* parser, u64 position) {
  c_typedef_entry* t = vector_get<c_typedef_entry>(&parser->typedefs, position);
  return t ? c_index_entry(status, parser->typedef_index, &t->name, position) : comp_status_ok(status);
}

// A declaration found by its name, its type reread (c_type_reread).
static c_function_decl* c_reread_function(c_parser* parser, c_function_decl* f) {
  c_type_reread_in_place(parser, &f->return_type);
  c_reread_params(parser, &f->params);
  return f;
}

c_function_decl* c_find_function(c_parser* parser, const string_view* name) {
  if (!parser || !name) return nullptr;
  if (parser->function_index) {
    // The index is shared with re-parsing copies, whose own additions this
    // parser cannot see: an entry is used only when it names this position.
    u64 found = hash_map_get(parser->function_index, name);
    if (found == 0) return nullptr;
    c_function_decl* f = vector_get<c_function_decl>(&parser->functions, found - 1);
    if (f && sv_equal(f->name, *name)) return c_reread_function(parser, f);
  }
  for (u64 i = 0; i < parser->functions.count; ++i) {
    c_function_decl* f = vector_get<c_function_decl>(&parser->functions, i);
    if (sv_equal(f->name, *name)) return c_reread_function(parser, f);
  }
  return nullptr;
}

static c_typedef_entry* c_reread_typedef(c_parser* parser, c_typedef_entry* t) {
  c_type_reread_in_place(parser, &t->type);
  return t;
}

c_typedef_entry* c_find_typedef(c_parser* parser, const string_view* name) {
  if (!parser || !name) return nullptr;
  if (parser->typedef_index) {
    // Most units declare no typedef: an empty table answers without hashing.
    if (parser->typedef_index->count == 0) return nullptr;
    u64 found = hash_map_get(parser->typedef_index, name);
    if (found == 0) return nullptr;
    c_typedef_entry* t = vector_get<c_typedef_entry>(&parser->typedefs, found - 1);
    if (t && sv_equal(t->name, *name)) return c_reread_typedef(parser, t);
  }
  for (u64 i = 0; i < parser->typedefs.count; ++i) {
    c_typedef_entry* t = vector_get<c_typedef_entry>(&parser->typedefs, i);
    if (sv_equal(t->name, *name)) return c_reread_typedef(parser, t);
  }
  return nullptr;
}

c_record_info* c_find_record(c_parser* parser, const string_view* tag, u8 is_union) {
  if (!parser || !tag || tag->length == 0) return nullptr;
  if (parser->record_tags) {
    // The index is shared with re-parsing copies, whose own additions this
    // parser cannot see: an entry is used only when it names this position.
    const u64 found = hash_map_get(&parser->record_tags[is_union ? 1 : 0], tag);
    if (found == 0) return nullptr;
    if (found - 1 < parser->records.count) {
      c_record_info* r = *vector_get<c_record_info*>(&parser->records, found - 1);
      if (r->is_union == is_union && sv_equal(r->tag, *tag)) return r;
    }
  }
  for (u64 i = 0; i < parser->records.count; ++i) {
    c_record_info* r = *vector_get<c_record_info*>(&parser->records, i);
    if (r->is_union == is_union && sv_equal(r->tag, *tag)) return r;
  }
  return nullptr;
}

comp_status c_add_record(comp_status* status, c_parser* parser, c_record_info* record) {
  const u64 position = parser->records.count;
  KX_TRY(vector_push(status, &parser->records, &record));
  if (!parser->record_tags) return comp_status_ok(status);
  return c_index_entry(status, &parser->record_tags[record->is_union ? 1 : 0], &record->tag, position);
}

c_global_info* c_global_info_of(const ir_global* global) {
  return global ? static_cast<c_global_info*>(global->frontend_data) : nullptr;
}

const c_type* c_global_type(const ir_global* global) {
  c_global_info* info = c_global_info_of(global);
  return info ? &info->type : nullptr;
}

c_global_info* c_attach_global_type(c_parser* parser, ir_global* global, const c_type* type) {
  c_global_info* info = c_global_info_of(global);
  if (!info) {
    info = arena_new<c_global_info>(parser->module->arena);
    if (!info) return nullptr;
    global->frontend_data = info;
  }
  info->type = *type;
  info->type.is_static = info->type.is_extern = 0;
  // Every declaration's alignment holds (extern int x; then an aligned
  // definition).
  global->align = std::max(global->align, c_type_align(type));
  return info;
}

c_enum_constant* c_find_enum_constant(const c_parser* parser, const string_view* name) {
  if (!parser || !name || !parser->enum_constants || parser->enum_constants->count == 0) return nullptr;
  return reinterpret_cast<c_enum_constant*>(hash_map_get(parser->enum_constants, name));
}

static const char* const c_enum_conflict_message = "C declaration conflicts with an enumeration constant";

comp_status c_check_enum_conflict(comp_status* status, c_parser* parser, const string_view* name,
                                  const text_span* span) {
  if (c_find_enum_constant(parser, name)) return c_diag_named(status, parser, span, c_enum_conflict_message, *name);
  return comp_status_ok(status);
}

comp_status c_define_enum_constant(comp_status* status, c_parser* parser, const string_view* name, i64 value,
                                   const c_type* type, const text_span* span, c_enum_constant** out) {
  if (!parser || !name || !parser->enum_constants)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_define_enum_constant");
  const bool file_scope = !parser->function_ctx && !parser->in_parameters;
  if (c_enum_constant* old = c_find_enum_constant(parser, name)) {
    if (old->value != value) return c_diag_named(status, parser, span, c_enum_conflict_message, *name);
    // The same constant in another block is C's shadowing, which the unit's
    // one table of constants allows while the value agrees; twice at file
    // scope it is a redefinition.
    if (file_scope && old->at_file_scope)
      return c_diag_named(status, parser, span, "C enumeration constant defined twice", *name);
    old->at_file_scope |= file_scope ? 1 : 0;
    *out = old;
    return comp_status_ok(status);
  }
  bool visible = c_lookup_global(parser, name) || c_find_function(parser, name);
  if (c_function_ctx* ctx = parser->function_ctx) {
    for (u64 i = 0; i < ctx->vars.count && !visible; ++i)
      visible = sv_equal(vector_get<c_var>(&ctx->vars, i)->name, *name);
  }
  if (visible) return c_diag_named(status, parser, span, c_enum_conflict_message, *name);
  c_enum_constant* entry = arena_new<c_enum_constant>(parser->module->arena);
  if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "C enumeration constant");
  entry->name = c_arena_sv(parser->module->arena, name);
  entry->value = value;
  entry->type = *type;
  entry->at_file_scope = file_scope ? 1 : 0;
  if (!entry->name.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C enumeration constant");
  *out = entry;
  return hash_map_put(status, parser->enum_constants, &entry->name, reinterpret_cast<u64>(entry));
}

ir_value c_emit_aligned_address(c_function_ctx* ctx, const ir_value& address, u32 align, const text_span* span) {
  // address + ((0 - address) & (align - 1)), from the address itself, so
  // that it stays a place in its object.
  const ir_type i64t = c_ir_i64(), ptr = c_ir_ptr();
  ir_value at = c_emit_cast_value(ctx, &address, &i64t, span), zero{}, mask{}, negated{}, skip{}, aligned{};
  ir_value_make_const_int(&zero, &i64t, 0);
  ir_value_make_const_int(&mask, &i64t, static_cast<i64>(align - 1));
  ir_builder_emit_binary(&negated, &ctx->builder, IR_OP_SUB, &i64t, &zero, &at, span);
  ir_builder_emit_binary(&skip, &ctx->builder, IR_OP_AND, &i64t, &negated, &mask, span);
  ir_builder_emit_gep(&aligned, &ctx->builder, &address, &skip, &ptr, span);
  return at.id && negated.id && skip.id ? aligned : ir_value{};
}

// Every stack slot of a function is made in its entry block, before the
// entry block's terminator when it already has one, so the slot exists on
// every path: a goto into a block finds its locals' storage.
//
// An object that asks for more than 8 bytes of alignment gets it from the
// frame, which places every slot of 16 bytes or more on a 16-byte boundary:
// up to 16 its slot is at least 16 bytes; above, the slot is larger by the
// alignment less 16 and the object's address is the first boundary in it.
namespace {
constexpr u32 kFrameAlignment = 16;  // the frame's boundary for slots of 16 bytes or more
}  // namespace

bool c_entry_alloca_is_slot(u32 align) { return align <= kFrameAlignment; }

ir_value c_emit_entry_alloca(c_function_ctx* ctx, const ir_type* slot_type, const text_span* span, u32 align) {
  ir_value out{};
  if (!ctx || !ctx->entry) return out;
  ir_basic_block* current = ctx->builder.block;
  const bool terminated = c_block_terminated(ctx->entry);
  vector* code = &ctx->entry->instructions;
  const u64 before = code->count;
  ir_builder_set_block(&ctx->builder, ctx->entry);
  ir_type slot = *slot_type;
  if (align > 8) {
    const u64 bytes = std::max<u64>((static_cast<u64>(slot.bits) + 7) / 8, kFrameAlignment) +
                      (align > kFrameAlignment ? align - kFrameAlignment : 0);
    if (bytes > IR_AGGREGATE_MAX_BYTES) return out;  // the caller refuses a declaration this large
    slot = c_ir_array_bytes(bytes);
  }
  ir_builder_emit_alloca(&out, &ctx->builder, &slot, span);
  if (!c_entry_alloca_is_slot(align) && out.id != 0) out = c_emit_aligned_address(ctx, out, align, span);
  ir_builder_set_block(&ctx->builder, current);
  if (terminated && out.id != 0 && before >= 1 && code->count > before) {
    // The terminator goes back to the end, after what was just made.
    auto* first = vector_get<ir_instruction>(code, 0);
    std::rotate(first + before - 1, first + before, first + code->count);
  }
  return out;
}

comp_status c_begin_call_temporary(comp_status* status, c_function_ctx* ctx, const ir_value& slot, u32 align,
                                   const text_span* span, std::vector<ir_value>* temporaries) {
  if (!c_entry_alloca_is_slot(align) || slot.kind != IR_VALUE_TEMP) return comp_status_ok(status);
  KX_TRY(ir_builder_emit_lifetime(status, &ctx->builder, IR_OP_LIFETIME_START, &slot, span));
  temporaries->push_back(slot);
  return comp_status_ok(status);
}

comp_status c_end_call_temporaries(comp_status* status, c_function_ctx* ctx, const std::vector<ir_value>& temporaries,
                                   const text_span* span) {
  // After a return, a jump or an unreachable end nothing runs on.
  if (c_block_terminated(ctx->builder.block)) return comp_status_ok(status);
  for (const ir_value& slot : temporaries)
    KX_TRY(ir_builder_emit_lifetime(status, &ctx->builder, IR_OP_LIFETIME_END, &slot, span));
  return comp_status_ok(status);
}

c_var* c_create_var(c_function_ctx* ctx, const string_view* name, const c_type* type, const text_span* span) {
  if (!ctx || !name || name->length == 0) return nullptr;
  c_var var{};
  var.name = c_arena_sv(ctx->parser->module->arena, name);
  if (!var.name.data) return nullptr;
  var.type = (type && type->kind != C_TYPE_INVALID) ? *type : c_type_int(0);
  // The slot goes into the entry block; a scalar's zero is stored where the
  // declaration stands, or in the entry block while that is still open.
  ir_basic_block* current = ctx->builder.block;
  if (ctx->entry && !c_block_terminated(ctx->entry)) ir_builder_set_block(&ctx->builder, ctx->entry);
  ir_builder* b = &ctx->builder;
  const c_type& t = var.type;
  ir_value addr{};
  const u32 align = c_type_align(&t);
  if (t.kind == C_TYPE_ARRAY && t.array_len >= 1 && t.elem) {
    u64 n = static_cast<u64>(t.elem->size) * static_cast<u64>(t.array_len);
    if (n == 0) n = 8;
    ir_type slot = c_ir_array_bytes(n);
    addr = c_emit_entry_alloca(ctx, &slot, span, align);
  } else if (t.kind == C_TYPE_RECORD && t.record && t.record->size) {
    ir_type slot = c_ir_array_bytes(t.record->size);
    addr = c_emit_entry_alloca(ctx, &slot, span, align);
  } else if (c_type_is_complex(&t)) {
    u32 size = t.size ? t.size : (t.complex_float32 ? 8 : 16);
    ir_type slot = c_ir_array_bytes(size);
    addr = c_emit_entry_alloca(ctx, &slot, span, align);
    if (c_ir_valid(&addr)) {
      ir_type part = t.complex_float32 ? c_ir_f32() : c_ir_f64();
      ir_value zero{};
      ir_value_make_const_float(&zero, &part, 0.0);
      comp_status s{};
      bool zeroed = comp_status_is_ok(ir_builder_emit_store(&s, b, &addr, &zero, span));
      ir_value off{}, imag{};
      ir_type i64t = c_ir_i64();
      ir_value_make_const_int(&off, &i64t, t.complex_float32 ? 4 : 8);
      ir_type p = c_ir_ptr();
      ir_builder_emit_gep(&imag, b, &addr, &off, &p, span);
      zeroed = zeroed && c_ir_valid(&imag) && comp_status_is_ok(ir_builder_emit_store(&s, b, &imag, &zero, span));
      if (!zeroed) addr = ir_value{};  // the caller reports the failure
    }
  } else {
    ir_type slot = t.ir.kind == IR_TYPE_VOID ? c_ir_i64() : t.ir;
    if (t.kind == C_TYPE_RECORD) slot = c_ir_array_bytes(c_type_size(&t) ? c_type_size(&t) : 8);
    addr = c_emit_entry_alloca(ctx, &slot, span, align);
    if (c_ir_valid(&addr) && t.kind != C_TYPE_RECORD && t.kind != C_TYPE_ARRAY) {
      ir_type vt = c_type_ir_value(&t);
      if (vt.kind == IR_TYPE_VOID) vt = c_ir_i64();
      ir_value zero{};
      if (c_ir_is_float(&vt))
        ir_value_make_const_float(&zero, &vt, 0.0);
      else
        ir_value_make_const_int(&zero, &vt, 0);
      comp_status s{};
      if (!comp_status_is_ok(ir_builder_emit_store(&s, b, &addr, &zero, span))) addr = ir_value{};
    }
  }
  ir_builder_set_block(&ctx->builder, current);
  if (!c_ir_valid(&addr)) return nullptr;
  var.address = addr;
  var.has_storage = 1;
  return c_push_var(ctx, &var);
}

}  // namespace korvex
