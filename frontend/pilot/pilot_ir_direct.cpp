/*
 * Lowers PILOT text straight into IR without a syntax tree: the entry point walks the text line by
 * line, and pilot_lower_line picks a handler by command letter, which emits into the builder's
 * current block. The handlers share one pilot_ctx with the variable and label tables, the match
 * flag, a waiting guard and the subroutine stack. Variables and labels are made on first mention,
 * so forward jumps work, and a missing definition shows up after the last line. The subroutine
 * return blocks are filled last, because they need the complete list of return points.
 */
#include "frontend/pilot/pilot_ir_direct.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace korvex {

namespace {

constexpr const char* kPilotCategory = "frontend/pilot_ir_direct";

bool is_trim_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result points into the same bytes and copies nothing, so the caller must keep start + length
// within the text.
string_view sub(string_view text, u64 start, u64 length) { return string_view{text.data + start, length}; }

// One quoted text: a quote, then the text up to the next quote, which
// closes it. In T:"a" "b" the text is "a", and "b" is more than the text.
bool is_quoted(string_view text) {
  // The search starts behind the opening quote, so the first quote it finds has to be the last
  // byte. A lone quote fails the length test, while "" passes as an empty text.
  if (text.length < 2 || text.data[0] != '"') return false;
  const void* close = std::memchr(text.data + 1, '"', text.length - 1);
  return close == text.data + text.length - 1;
}

// Needs a text that is_quoted accepts: with fewer than 2 bytes the unsigned length would wrap
// around.
string_view unquote(string_view text) { return sub(text, 1, text.length - 2); }

// What follows the closing quote of a text that begins with a quote
// ("\"hi\" extra" gives "extra"); empty when the text is one quoted text or
// has no closing quote.
string_view after_closing_quote(string_view text) {
  if (text.length < 2 || text.data[0] != '"' || is_quoted(text)) return string_view{nullptr, 0};
  const void* close = std::memchr(text.data + 1, '"', text.length - 1);
  if (!close) return string_view{nullptr, 0};
  // In "hi" extra the closing quote is at offset 3, so end is 4 and the rest, trimmed, is extra.
  const u64 end = static_cast<u64>(static_cast<const char*>(close) - text.data) + 1;
  return pilot_trim_sv(sub(text, end, text.length - end));
}

// A variable name after its sigil: a word without blanks or operators.
// Anything else ("#n + 1") is an expression the dialect does not compute,
// never a variable of that odd name.
bool is_plain_name(string_view name) {
  if (name.length == 0) return false;
  // strchr also finds the terminating zero of its list, so a zero byte in the name is refused
  // along with the listed characters.
  for (u64 i = 0; i < name.length; ++i)
    if (std::strchr(" \t+-*/%=<>&|!^~(),\"$#", name.data[i])) return false;
  return true;
}

// The name of a sigil-prefixed operand ("$name" or "#name"), or an empty
// view when the text is not one sigil followed by a plain name.
string_view sigil_name(string_view text, char sigil) {
  // "$name" gives "name", while "$" and "$a b" both give an empty view, so callers need to test
  // just the length.
  if (text.length < 2 || text.data[0] != sigil) return string_view{nullptr, 0};
  string_view name = sub(text, 1, text.length - 1);
  return is_plain_name(name) ? name : string_view{nullptr, 0};
}

// What a message quotes of a refused operand at most: an expression may
// run to the length of its line, and its start shows which one it is.
constexpr u64 kQuotedBytes = 64;

// A failure of the line that names what it concerns, quoted last (a long
// operand by its first bytes and "..."); the text lives in the module's
// arena, as the diagnostic made from it outlives the line.
comp_status fail_named(comp_status* status, pilot_ctx* ctx, const char* message, string_view name) {
  // A name of exactly 64 bytes is quoted whole; at 65 it is cut to its first 64 and marked with
  // dots.
  const bool cut = name.length > kQuotedBytes;
  const std::string text = std::string(message) + " '" + std::string(name.data, cut ? kQuotedBytes : name.length) +
                           (cut ? "...'" : "'");
  const string_view view{text.data(), text.size()};
  const char* kept = arena_strdup(ctx->module->arena, &view);
  if (!kept) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot message");
  // Nothing is emitted here: the message travels in the status, and fail_at turns it into the
  // diagnostic of the line.
  return comp_status_fail(status, STATUS_REPORTED, kept);
}

// A null block counts as closed too, so pilot_ensure_block replaces it like one that ends in a
// branch.
bool block_open(ir_basic_block* block) { return block && !ir_basic_block_get_terminator(block); }

ir_value const_of(ir_type type, i64 value) {
  ir_value out;
  return ir_value_make_const_int(&out, &type, value);
}

// Appends through the builder into "entry", keeping the instruction ahead of
// the block's closing branch when the block is already closed.
void place_before_entry_terminator(pilot_ctx* ctx, bool entry_was_closed) {
  // The builder has just appended behind the closing branch, so the last two entries trade places:
  // [.., br, alloca] becomes [.., alloca, br]. This moves a single instruction, so it has to run
  // after each append and not once after several.
  if (!entry_was_closed) return;
  vector* list = &ctx->entry->instructions;
  if (list->count < 2) return;
  auto* added = vector_get<ir_instruction>(list, list->count - 1);
  auto* closing = vector_get<ir_instruction>(list, list->count - 2);
  ir_instruction held = *added;
  *added = *closing;
  *closing = held;
}

}  // namespace

ir_type pilot_i64() { return ir_type{IR_TYPE_I64, 64, 1}; }
ir_type pilot_ptr() { return ir_type{IR_TYPE_PTR, 64, 0}; }
ir_type pilot_void() { return ir_type{IR_TYPE_VOID, 0, 0}; }

// Null data is answered before any pointer arithmetic, and a text of blanks gives length 0. The
// result is a view into the caller's bytes.
string_view pilot_trim_sv(string_view text) {
  if (!text.data) return string_view{nullptr, 0};
  u64 start = 0, end = text.length;
  while (start < end && is_trim_byte(text.data[start])) ++start;
  while (end > start && is_trim_byte(text.data[end - 1])) --end;
  return sub(text, start, end - start);
}

// Compares at most n bytes with ASCII letters folded to upper case by hand, so the locale plays no
// part. A null side counts as an empty string.
int pilot_strnicmp_ascii(const char* a, const char* b, u64 n) {
  if (!a) a = "";
  if (!b) b = "";
  for (u64 i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are zero here, so the strings ended together and nothing behind their terminators
    // is read.
    if (ca == 0) return 0;
  }
  return 0;
}

// Fails when there is no sink, so fail_at and check_labels test for one first. The diagnostic
// holds the message as a view, so its bytes have to outlive this call.
comp_status pilot_diag(comp_status* status, pilot_ctx* ctx, text_span span, string_view message) {
  if (!ctx || !ctx->sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pilot_diag");
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.span = span;
  d.message = message;
  d.category = sv(kPilotCategory);
  return diagnostic_emit(status, ctx->sink, &d);
}

comp_status pilot_diag_named(comp_status* status, pilot_ctx* ctx, text_span span, const char* message,
                             string_view name) {
  if (!ctx || !ctx->sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pilot_diag_named");
  // The whole name, a zero byte in it too; the sink keeps the text by
  // reference, in its arena.
  std::string text = std::string(message) + " '" + std::string(name.data, name.length) + "'";
  string_view whole{text.data(), text.size()};
  const char* kept = arena_strdup(ctx->sink->arena, &whole);
  if (!kept) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot_diag_named");
  return pilot_diag(status, ctx, span, string_view{kept, whole.length});
}

// Also runs on a context whose set-up stopped halfway, which works because pilot_frontend_build_ir
// starts from a zeroed one. fail_at and check_labels call it on their failure paths, so their
// callers must not dispose again.
void pilot_ctx_dispose(pilot_ctx* ctx) {
  if (!ctx) return;
  hash_map_dispose(&ctx->var_index);
  hash_map_dispose(&ctx->label_index);
  ir_builder_dispose(&ctx->builder);
  // The lists live on the module's arena and go with it.
  ctx->vars = vector{};
  ctx->labels = vector{};
}

// One counter serves all prefixes, so the names differ even between prefixes: the first guard of a
// program makes pilot_yes_0 and then pilot_guard_end_1. Null means that the name did not fit or
// memory ran out.
ir_basic_block* pilot_new_block(pilot_ctx* ctx, const char* prefix) {
  char name[64];
  int n = std::snprintf(name, sizeof name, "%s_%u", prefix, ctx->block_counter);
  ++ctx->block_counter;
  // snprintf returns the length it wanted without the zero byte: 63 characters just fit, and a
  // larger n would mean a cut name that could equal another one.
  if (n < 0 || n > 63) return nullptr;
  string_view text{name, static_cast<u64>(n)};
  // The copy is needed because the local buffer is gone when this call returns, while the block
  // stays with the module.
  char* copy = arena_strdup(ctx->module->arena, &text);
  if (!copy) return nullptr;
  string_view stored{copy, static_cast<u64>(n)};
  return ir_function_create_block(ctx->function, &stored);
}

// There is no status: a failure leaves *out zeroed, and the test for success is whether its kind
// is IR_VALUE_GLOBAL. Texts are not shared, so the same text used twice makes two globals, told
// apart by the counter.
ir_value pilot_make_string_literal(ir_value* out, pilot_ctx* ctx, string_view text) {
  *out = ir_value{};
  char name[64];
  int n = std::snprintf(name, sizeof name, ".pilot.str.%u", ctx->string_counter);
  ++ctx->string_counter;
  if (n < 0 || n >= 64) return *out;
  string_view name_text{name, static_cast<u64>(n)};
  char* name_copy = arena_strdup(ctx->module->arena, &name_text);
  char* bytes = arena_strdup(ctx->module->arena, &text);
  if (!name_copy || !bytes) return *out;
  string_view stored{name_copy, static_cast<u64>(n)};
  ir_type ptr = pilot_ptr();
  ir_global* g = ir_module_create_global(ctx->module, &stored, &ptr);
  if (!g) return *out;
  g->is_constant = 1;
  g->is_string_literal = 1;
  // The length is taken from the text and not found by looking for a zero byte, so a zero byte
  // inside the text does not shorten it.
  g->string_bytes = string_view{bytes, text.length};
  g->is_internal = 1;  // a local symbol: objects of one program never clash
  return ir_value_make_global(out, &stored, &ptr);
}

// Looks the variable up by sigil and name, and on first mention gives it a slot in the entry block
// that starts as null or 0. The builder moves to the entry block for this and then back, so the
// caller goes on emitting where it was. Null means an empty name or a failed step.
pilot_var* pilot_get_var(pilot_ctx* ctx, string_view name, pilot_var_kind kind, text_span span) {
  if (name.length == 0) return nullptr;
  // The key is the name with its sigil, so $x and #x are two variables.
  std::string key_text(1, kind == PILOT_VAR_TEXT ? '$' : '#');
  key_text.append(name.data, name.length);
  string_view key{key_text.data(), key_text.size()};
  // The map holds the position plus one, since 0 stands for a name that is absent: the first
  // variable is stored as 1 and read from index 0.
  if (u64 index = hash_map_get(&ctx->var_index, &key)) return vector_get<pilot_var>(&ctx->vars, index - 1);
  char* copy = arena_strdup(ctx->module->arena, &name);
  if (!copy) return nullptr;
  // Zeroing runs at the start of pilot_main, so a variable first named after
  // a label still starts as null or 0 on every path.
  ir_basic_block* resume = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, ctx->entry);
  ir_type slot_type = kind == PILOT_VAR_TEXT ? pilot_ptr() : pilot_i64();
  ir_value slot;
  // Whether the entry is closed must be known before the append. The alloca and the store are then
  // added and moved one by one: [.., br] becomes [.., alloca, br] and then [.., alloca, store,
  // br].
  bool closed = !block_open(ctx->entry);
  ir_builder_emit_alloca(&slot, &ctx->builder, &slot_type, &span);
  bool made = slot.id != 0;
  comp_status s;
  if (made) {
    place_before_entry_terminator(ctx, closed);
    ir_value zero = const_of(slot_type, 0);
    closed = !block_open(ctx->entry);
    made = comp_status_is_ok(ir_builder_emit_store(&s, &ctx->builder, &slot, &zero, &span));
    if (made) place_before_entry_terminator(ctx, closed);
  }
  // Comes before the failure test, so the builder is back in the caller's block whether or not the
  // slot was made.
  ir_builder_set_block(&ctx->builder, resume);
  if (!made) return nullptr;
  pilot_var var{string_view{copy, name.length}, kind, slot};
  if (!comp_status_is_ok(&(s = vector_push(&s, &ctx->vars, &var)))) return nullptr;
  // After the push the count equals the new position plus one, which is the form the lookup above
  // expects.
  if (!comp_status_is_ok(&(s = hash_map_put(&s, &ctx->var_index, &key, ctx->vars.count)))) return nullptr;
  return vector_get<pilot_var>(&ctx->vars, ctx->vars.count - 1);
}

// Jumps and the label line share one record, whichever is met first. A jump ahead of its label
// creates the empty block here, and lower_label later moves the builder into that same block.
pilot_label* pilot_get_label(pilot_ctx* ctx, string_view name) {
  if (u64 index = hash_map_get(&ctx->label_index, &name)) return vector_get<pilot_label>(&ctx->labels, index - 1);
  // The block is named by the label as written, star included: no name the
  // compiler makes starts with '*', so a label "entry" or "pilot_yes_0"
  // names its own block and jumps reach it, not a generated block.
  std::string block_text = "*";
  block_text.append(name.data, name.length);
  string_view block_name{block_text.data(), block_text.size()};
  char* copy = arena_strdup(ctx->module->arena, &block_name);
  if (!copy) return nullptr;
  // One arena copy serves both names: for *loop the block takes all five bytes, and the label and
  // its map key take the view from the second byte, loop.
  string_view stored{copy + 1, name.length};
  string_view stored_block{copy, block_name.length};
  ir_basic_block* block = ir_function_create_block(ctx->function, &stored_block);
  if (!block) return nullptr;
  pilot_label label{stored, block, 0, 0, text_span{}};
  comp_status s;
  if (!comp_status_is_ok(&(s = vector_push(&s, &ctx->labels, &label)))) return nullptr;
  if (!comp_status_is_ok(&(s = hash_map_put(&s, &ctx->label_index, &stored, ctx->labels.count)))) return nullptr;
  return vector_get<pilot_label>(&ctx->labels, ctx->labels.count - 1);
}

// A line after J: or E: finds its block closed. It gets a fresh block that no branch leads to, so
// the line is still checked and nothing is appended behind a terminator.
comp_status pilot_ensure_block(comp_status* status, pilot_ctx* ctx) {
  if (block_open(ctx->builder.block)) return comp_status_ok(status);
  ir_basic_block* dead = pilot_new_block(ctx, "pilot_dead");
  if (!dead) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot dead block");
  ir_builder_set_block(&ctx->builder, dead);
  return comp_status_ok(status);
}

// The argument can be a null pointer at run time: a $ variable shown before its first assignment
// still holds its starting null.
comp_status pilot_emit_text(comp_status* status, pilot_ctx* ctx, ir_value text, text_span span) {
  ir_value result;
  string_view callee = sv("bestof_pilot_text");
  ir_type void_type = pilot_void();
  ir_builder_emit_call(&result, &ctx->builder, &callee, &void_type, &text, 1, &span);
  return comp_status_ok(status);
}

// The flag slot is a whole i64: a bool compare result is widened first.
comp_status pilot_set_match(comp_status* status, pilot_ctx* ctx, ir_value value, text_span span) {
  if (value.type.kind == IR_TYPE_BOOL) {
    ir_type i64t = pilot_i64();
    ir_value widened;
    ir_builder_emit_cast(&widened, &ctx->builder, &value, &i64t, &span);
    value = widened;
  }
  return ir_builder_emit_store(status, &ctx->builder, &ctx->match_slot, &value, &span);
}

// Yields flag != 0 when want_set is 1 and flag == 0 when it is 0. The flag is loaded again for
// each condition, since a C: or A: on the path before may have changed it.
ir_value pilot_match_cond(ir_value* out, pilot_ctx* ctx, u8 want_set, text_span span) {
  ir_type i64t = pilot_i64();
  ir_value flag;
  ir_builder_emit_load(&flag, &ctx->builder, &ctx->match_slot, &i64t, &span);
  ir_value zero = const_of(i64t, 0);
  return ir_builder_emit_cmp(out, &ctx->builder, want_set ? IR_OP_CMP_NE : IR_OP_CMP_EQ, &flag, &zero, &span);
}

// ---- values ---------------------------------------------------------------

namespace {

// A text that goes on after its closing quote is refused naming what
// follows the quote, in T: and C: alike.
comp_status refuse_text_after_quote(comp_status* status, pilot_ctx* ctx, string_view text) {
  return fail_named(status, ctx, "PILOT text goes on after its closing quote", after_closing_quote(text));
}

}  // namespace

comp_status pilot_parse_text_value(comp_status* status, pilot_ctx* ctx, string_view text, text_span span,
                                   ir_value* out) {
  text = pilot_trim_sv(text);
  // T: with nothing behind it is valid and passes an empty text on.
  if (text.length == 0) {
    pilot_make_string_literal(out, ctx, sv(""));
    if (out->kind != IR_VALUE_GLOBAL) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot empty text");
    return comp_status_ok(status);
  }
  if (is_quoted(text)) {
    pilot_make_string_literal(out, ctx, unquote(text));
    if (out->kind != IR_VALUE_GLOBAL) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot text literal");
    return comp_status_ok(status);
  }
  // A name not seen before is no error here: pilot_get_var creates it, and the load then reads its
  // starting null.
  if (string_view name = sigil_name(text, '$'); name.length) {
    pilot_var* var = pilot_get_var(ctx, name, PILOT_VAR_TEXT, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot text var");
    ir_type ptr = pilot_ptr();
    ir_builder_emit_load(out, &ctx->builder, &var->slot, &ptr, &span);
    return comp_status_ok(status);
  }
  return comp_status_fail(status, STATUS_REPORTED, "PILOT T: text must be a quoted string or a $ variable");
}

// Besides the value this gives the truth that C: stores in the match flag, fixed while compiling:
// 1 for a quoted text with content, 0 for "", and 1 for a $ variable whatever it holds at run
// time. An empty text is refused here, unlike in pilot_parse_text_value.
comp_status pilot_parse_string_value(comp_status* status, pilot_ctx* ctx, string_view text, text_span span,
                                     ir_value* out, i64* truth) {
  text = pilot_trim_sv(text);
  if (is_quoted(text)) {
    string_view inner = unquote(text);
    pilot_make_string_literal(out, ctx, inner);
    if (out->kind != IR_VALUE_GLOBAL) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot string literal");
    *truth = inner.length != 0 ? 1 : 0;
    return comp_status_ok(status);
  }
  if (string_view name = sigil_name(text, '$'); name.length) {
    pilot_var* var = pilot_get_var(ctx, name, PILOT_VAR_TEXT, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot string var");
    ir_type ptr = pilot_ptr();
    ir_builder_emit_load(out, &ctx->builder, &var->slot, &ptr, &span);
    *truth = 1;
    return comp_status_ok(status);
  }
  // The refusals run from the narrowest case to the widest. A text with more behind its closing
  // quote must be caught before the test for a missing one, as both start with a quote. An empty
  // text, or a sigil with a bad name such as $a+b, gets the general message.
  if (after_closing_quote(text).length) return refuse_text_after_quote(status, ctx, text);
  if (text.length && text.data[0] == '"')
    return comp_status_fail(status, STATUS_REPORTED, "PILOT C: text is missing its closing quote");
  // A bare word is a text written without its quotes.
  if (text.length && text.data[0] != '$' && text.data[0] != '#')
    return fail_named(status, ctx, "PILOT C: text must be in double quotes, or a $ variable", text);
  return fail_named(status, ctx, "unsupported string assignment expression", text);
}

// Accepts TRUE or FALSE in either letter case, one # variable, or decimal digits with an optional
// minus. A plus sign, inner blanks and operators are refused.
comp_status pilot_parse_number_value(comp_status* status, pilot_ctx* ctx, string_view text, text_span span,
                                     ir_value* out) {
  text = pilot_trim_sv(text);
  ir_type i64t = pilot_i64();
  if (text.length == 0) return comp_status_fail(status, STATUS_REPORTED, "empty numeric expression");
  // The length is tested first because the view has no terminator of its own, and because TRUEX
  // would otherwise match by its first four letters.
  if (text.length == 4 && pilot_strnicmp_ascii(text.data, "TRUE", 4) == 0) {
    *out = const_of(i64t, 1);
    return comp_status_ok(status);
  }
  if (text.length == 5 && pilot_strnicmp_ascii(text.data, "FALSE", 5) == 0) {
    *out = const_of(i64t, 0);
    return comp_status_ok(status);
  }
  if (text.data[0] == '#') {
    string_view name = sub(text, 1, text.length - 1);
    // A # alone leaves an empty name, which is refused here as well.
    if (!is_plain_name(name)) return fail_named(status, ctx, "unsupported numeric expression", text);
    pilot_var* var = pilot_get_var(ctx, name, PILOT_VAR_NUMBER, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot number var");
    ir_builder_emit_load(out, &ctx->builder, &var->slot, &i64t, &span);
    return comp_status_ok(status);
  }
  u64 i = text.data[0] == '-' ? 1 : 0;
  if (i == text.length) return fail_named(status, ctx, "unsupported numeric expression", text);
  // A number past the 64-bit integers would stand for its low bits.
  const u64 limit = text.data[0] == '-' ? u64{1} << 63 : (u64{1} << 63) - 1;
  u64 value = 0;
  for (; i < text.length; ++i) {
    char c = text.data[i];
    if (c < '0' || c > '9') return fail_named(status, ctx, "unsupported numeric expression", text);
    const u64 digit = static_cast<u64>(c - '0');
    // The test comes before the multiplication, so value itself cannot wrap. With
    // 922337203685477580 read so far, a further 7 gives (limit - 7) / 10 = 922337203685477580 and
    // passes, while an 8 gives 922337203685477579 and is refused. After a minus sign the limit is
    // one higher, so the 8 passes too.
    if (value > (limit - digit) / 10) return fail_named(status, ctx, "integer value does not fit 64 bits", text);
    value = value * 10 + digit;
  }
  // Unsigned subtraction wraps by definition, so the magnitude 2^63 turns into the bits of the
  // smallest i64, a value that signed negation could not produce without overflow.
  if (text.data[0] == '-') value = 0 - value;
  *out = const_of(i64t, static_cast<i64>(value));
  return comp_status_ok(status);
}

// ---- commands -------------------------------------------------------------

comp_status pilot_emit_text_payload(comp_status* status, pilot_ctx* ctx, string_view payload, text_span span) {
  string_view parts[PILOT_MAX_TEXT_PARTS];
  u32 count = 0;
  bool quoted = false;
  u64 start = 0;
  // The loop takes one step past the last byte, so the end of the payload closes the last part as
  // a comma would, and an empty payload gives one empty part. Commas within quotes do not split:
  // "a,b","c" has two parts.
  for (u64 i = 0; i <= payload.length; ++i) {
    bool at_end = i == payload.length;
    if (!at_end && payload.data[i] == '"') quoted = !quoted;
    if (at_end || (!quoted && payload.data[i] == ',')) {
      // Tested before the write, so count cannot index past the array. The message spells the
      // limit out as 16 and has to change together with the constant.
      if (count == PILOT_MAX_TEXT_PARTS)
        return comp_status_fail(status, STATUS_REPORTED, "PILOT T: more than 16 text parts are not supported");
      parts[count++] = pilot_trim_sv(sub(payload, start, i - start));
      start = i + 1;
    }
  }
  // A quote opened and never closed runs to the end of the line.
  if (quoted) return comp_status_fail(status, STATUS_REPORTED, "PILOT T: text is missing its closing quote");
  // T:"hi" extra is neither a quoted text nor a variable: said by what
  // follows the quote, in any part.
  for (u32 i = 0; i < count; ++i)
    if (after_closing_quote(parts[i]).length) return refuse_text_after_quote(status, ctx, parts[i]);
  ir_value text;
  // A single part may be a $ variable, because its value is passed on as it is and nothing has to
  // be joined.
  if (count == 1) {
    KX_TRY(pilot_parse_text_value(status, ctx, parts[0], span, &text));
    return pilot_emit_text(status, ctx, text, span);
  }
  // Several parts are joined while compiling, with nothing put between them, so their bytes must
  // be known by now. T:"ab","c" counts 2 + 1 = 3 bytes, takes 4 with the zero byte, and becomes
  // the one literal abc.
  u64 total = 0;
  for (u32 i = 0; i < count; ++i) {
    // A trailing comma leaves an empty last part, and that is refused here too.
    if (!is_quoted(parts[i]))
      return comp_status_fail(status, STATUS_REPORTED,
                              "PILOT T: text of several parts must be quoted strings only ($ variables are not supported there)");
    total += parts[i].length - 2;
  }
  char* joined = static_cast<char*>(arena_alloc(ctx->module->arena, total + 1, 1));
  if (!joined) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot text join");
  u64 at = 0;
  for (u32 i = 0; i < count; ++i) {
    string_view inner = unquote(parts[i]);
    if (inner.length) std::memcpy(joined + at, inner.data, inner.length);
    at += inner.length;
  }
  joined[at] = '\0';
  pilot_make_string_literal(&text, ctx, string_view{joined, at});
  if (text.kind != IR_VALUE_GLOBAL) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot text join literal");
  return pilot_emit_text(status, ctx, text, span);
}

namespace {

comp_status lower_accept(comp_status* status, pilot_ctx* ctx, string_view payload, text_span span) {
  // An empty payload gets a zero byte as its sigil, so data[0] is not read and the line ends in
  // the same refusal as a bad name.
  const char sigil = payload.length ? payload.data[0] : '\0';
  string_view name = sigil == '$' || sigil == '#' ? sigil_name(payload, sigil) : string_view{nullptr, 0};
  if (name.length == 0) return comp_status_fail(status, STATUS_REPORTED, "invalid PILOT A: target");
  if (sigil == '$') {
    pilot_var* var = pilot_get_var(ctx, name, PILOT_VAR_TEXT, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot string input");
    ir_value empty;
    pilot_make_string_literal(&empty, ctx, sv(""));
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->slot, &empty, &span));
  } else {
    pilot_var* var = pilot_get_var(ctx, name, PILOT_VAR_NUMBER, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot number input");
    ir_value zero = const_of(pilot_i64(), 0);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->slot, &zero, &span));
  }
  // The flag is cleared, so after A: a Y: line is skipped and an N: line runs until some C: sets
  // the flag again.
  return pilot_set_match(status, ctx, const_of(pilot_i64(), 0), span);
}

comp_status lower_compute(comp_status* status, pilot_ctx* ctx, string_view payload, text_span span) {
  // The first '=' splits the assignment and later ones belong to the value: $a="x=y" has the
  // target $a and the value "x=y".
  const char* eq = static_cast<const char*>(std::memchr(payload.data, '=', payload.length));
  if (!eq) return fail_named(status, ctx, "PILOT C: missing '=' in assignment", payload);
  u64 split = static_cast<u64>(eq - payload.data);
  string_view target = pilot_trim_sv(sub(payload, 0, split));
  string_view value_text = pilot_trim_sv(sub(payload, split + 1, payload.length - split - 1));
  // A variable without its sigil: the sigil says what it holds.
  if (target.length && target.data[0] != '$' && target.data[0] != '#' && is_plain_name(target) &&
      target.length <= kQuotedBytes) {
    // Since the length test comes later, a one-letter target such as n reaches this hint and is
    // told about #n and $n. The hint holds the name twice, so a target longer than kQuotedBytes
    // goes on to the general refusal at the end.
    const std::string name(target.data, target.length);
    const std::string message = "PILOT C: a variable is written #" + name + " for a number or $" + name + " for a text";
    return fail_named(status, ctx, message.c_str(), target);
  }
  if (target.length < 2) return comp_status_fail(status, STATUS_REPORTED, "invalid PILOT assignment target");
  string_view name = sub(target, 1, target.length - 1);
  if ((target.data[0] == '$' || target.data[0] == '#') && !is_plain_name(name))
    return comp_status_fail(status, STATUS_REPORTED, "invalid PILOT assignment target");
  if (target.data[0] == '$') {
    pilot_var* var = pilot_get_var(ctx, name, PILOT_VAR_TEXT, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot string assignment");
    ir_value value;
    i64 truth = 0;
    KX_TRY(pilot_parse_string_value(status, ctx, value_text, span, &value, &truth));
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->slot, &value, &span));
    return pilot_set_match(status, ctx, const_of(pilot_i64(), truth), span);
  }
  if (target.data[0] == '#') {
    pilot_var* var = pilot_get_var(ctx, name, PILOT_VAR_NUMBER, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot number assignment");
    ir_value value;
    KX_TRY(pilot_parse_number_value(status, ctx, value_text, span, &value));
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->slot, &value, &span));
    // A number may come from a variable, so its truth is compared at run time and not fixed here
    // as for a text. C:#n=5 sets the flag and C:#n=0 clears it; pilot_set_match widens the bool.
    ir_value zero = const_of(pilot_i64(), 0);
    ir_value nonzero;
    ir_builder_emit_cmp(&nonzero, &ctx->builder, IR_OP_CMP_NE, &value, &zero, &span);
    return pilot_set_match(status, ctx, nonzero, span);
  }
  return comp_status_fail(status, STATUS_REPORTED, "unsupported PILOT assignment target");
}

comp_status lower_jump(comp_status* status, pilot_ctx* ctx, string_view payload, text_span span, bool is_match) {
  // The star is optional, so J:*loop and J:loop reach the same label.
  string_view name = payload;
  if (name.length && name.data[0] == '*') name = sub(name, 1, name.length - 1);
  name = pilot_trim_sv(name);
  if (name.length == 0)
    return comp_status_fail(status, STATUS_REPORTED, is_match ? "PILOT M: needs a word to match" : "PILOT J: needs a label");
  pilot_label* label = pilot_get_label(ctx, name);
  if (!label) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot jump label");
  // The first line that names the label is kept, because check_labels puts its diagnostic there if
  // no label line follows.
  if (!label->referenced) {
    label->referenced = 1;
    label->first_use = span;
  }
  // J: leaves the builder in a closed block, and the next command gets a new one from
  // pilot_ensure_block.
  if (!is_match) return ir_builder_emit_branch(status, &ctx->builder, label->block, &span);
  // With is_match the branch depends on the match flag: the label when it is set, otherwise the
  // new block, where the following lines continue.
  ir_basic_block* cont = pilot_new_block(ctx, "pilot_match_cont");
  if (!cont) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot match cont");
  ir_value cond;
  pilot_match_cond(&cond, ctx, 1, span);
  comp_status s = ir_builder_emit_cond_branch(status, &ctx->builder, &cond, label->block, cont, &span);
  if (comp_status_is_ok(&s)) ir_builder_set_block(&ctx->builder, cont);
  return s;
}

// U:*label: pushes the number of its return point and jumps to the label;
// past the depth limit the program says so and ends.
comp_status lower_use(comp_status* status, pilot_ctx* ctx, string_view payload, text_span span) {
  string_view name = payload;
  if (name.length && name.data[0] == '*') name = sub(name, 1, name.length - 1);
  name = pilot_trim_sv(name);
  if (name.length == 0) return comp_status_fail(status, STATUS_REPORTED, "PILOT U: needs a label");
  pilot_label* label = pilot_get_label(ctx, name);
  ir_basic_block* back = pilot_new_block(ctx, "pilot_return");
  ir_basic_block* push = pilot_new_block(ctx, "pilot_use");
  if (!label || !back || !push) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot U:");
  if (!label->referenced) {
    label->referenced = 1;
    label->first_use = span;
  }
  ir_type i64t = pilot_i64();
  ir_builder* b = &ctx->builder;
  // The depth is tested at run time before the cell is written, so the push block is entered with
  // a depth between 0 and the limit minus 1, which keeps the store inside the stack.
  ir_value depth, full, limit = const_of(i64t, PILOT_MAX_SUBROUTINE_DEPTH);
  ir_builder_emit_load(&depth, b, &ctx->sub_depth, &i64t, &span);
  ir_builder_emit_cmp(&full, b, IR_OP_CMP_GE, &depth, &limit, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, b, &full, ctx->sub_overflow, push, &span));
  ir_builder_set_block(b, push);
  ir_value offset, cell, next, eight = const_of(i64t, 8), one = const_of(i64t, 1);
  ir_type ptr = pilot_ptr();
  // A cell takes 8 bytes: at depth 3 the number goes to byte offset 24, and the depth then becomes
  // 4.
  ir_builder_emit_binary(&offset, b, IR_OP_MUL, &i64t, &depth, &eight, &span);
  ir_builder_emit_gep(&cell, b, &ctx->sub_stack, &offset, &ptr, &span);
  // What is stacked is a number and not a code address: the index that back gets in sub_returns.
  // It has to be read before the push below, which raises the count, because finish_subroutines
  // compares the stacked number with these indexes.
  ir_value number = const_of(i64t, static_cast<i64>(ctx->sub_returns.count));
  KX_TRY(ir_builder_emit_store(status, b, &cell, &number, &span));
  ir_builder_emit_binary(&next, b, IR_OP_ADD, &i64t, &depth, &one, &span);
  KX_TRY(ir_builder_emit_store(status, b, &ctx->sub_depth, &next, &span));
  KX_TRY(vector_push(status, &ctx->sub_returns, &back));
  KX_TRY(ir_builder_emit_branch(status, b, label->block, &span));
  // The lines after U: continue in this block, which the dispatch block branches to once the
  // subroutine reaches E:.
  ir_builder_set_block(b, back);
  return comp_status_ok(status);
}

// E: ends the program; inside a subroutine it goes back behind its U:.
comp_status lower_end(comp_status* status, pilot_ctx* ctx, text_span span) {
  ir_value zero = const_of(pilot_i64(), 0);
  // Without a U: in the source there is neither a depth slot nor a dispatch block, so E: is a
  // plain return of 0.
  if (!ctx->uses_subroutines) return ir_builder_emit_return(status, &ctx->builder, 1, &zero, &span);
  ir_basic_block* leave = pilot_new_block(ctx, "pilot_end");
  if (!leave) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot E:");
  ir_type i64t = pilot_i64();
  ir_value depth, none;
  ir_builder_emit_load(&depth, &ctx->builder, &ctx->sub_depth, &i64t, &span);
  // Depth 0 means that no U: is waiting, so the program ends; at a higher depth the dispatch block
  // pops a return point.
  ir_builder_emit_cmp(&none, &ctx->builder, IR_OP_CMP_EQ, &depth, &zero, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &none, leave, ctx->sub_dispatch, &span));
  ir_builder_set_block(&ctx->builder, leave);
  return ir_builder_emit_return(status, &ctx->builder, 1, &zero, &span);
}

comp_status lower_label(comp_status* status, pilot_ctx* ctx, string_view line, text_span span) {
  // The caller has seen the star, so the line has at least one byte. The whole rest of the line is
  // the name, inner blanks included.
  string_view name = pilot_trim_sv(sub(line, 1, line.length - 1));
  // A label line without a name: no jump could name it.
  if (name.length == 0) return comp_status_fail(status, STATUS_REPORTED, "PILOT label line names no label");
  // A waiting empty Y: or N: ends at a label line, so the command after the label runs without
  // that guard.
  ctx->pending_guard = 0;
  pilot_label* label = pilot_get_label(ctx, name);
  if (!label) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot label");
  // A second label line of one name would branch into its own block.
  if (label->defined) return fail_named(status, ctx, "duplicate PILOT label", name);
  label->defined = 1;
  // When the line above runs on into the label, a branch has to join the two blocks. After a J: or
  // E: the block is already closed and needs none.
  if (block_open(ctx->builder.block)) {
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, label->block, &span));
  }
  ir_builder_set_block(&ctx->builder, label->block);
  return comp_status_ok(status);
}

// A line that does not start with one letter and ':' (TY:"x", T "x"):
// refused naming the letters it starts with.
comp_status refuse_command_letters(comp_status* status, pilot_ctx* ctx, string_view line) {
  constexpr u64 kLongestShown = 16;
  // Stops at a colon, a quote or a blank: TY:"x" is reported as TY and T "x" as T.
  u64 length = 0;
  while (length < line.length && length < kLongestShown && line.data[length] != ':' && line.data[length] != '"' &&
         !is_trim_byte(line.data[length]))
    ++length;
  // A line that begins with a colon or a quote stops the loop at once; one byte is shown so that
  // the message does not quote nothing.
  if (length == 0) length = 1;
  return fail_named(status, ctx,
                    "unsupported PILOT command (a command is one letter and ':'; a condition goes before it, as in Y:T:)",
                    sub(line, 0, length));
}

}  // namespace

comp_status pilot_guarded(comp_status* status, pilot_ctx* ctx, u8 positive, string_view line, text_span span) {
  KX_TRY(pilot_ensure_block(status, ctx));
  // A chain such as Y:N:Y: comes back here through pilot_lower_line once for each guard, so this
  // limit bounds the recursion as well as the nesting.
  if (ctx->guard_depth >= PILOT_MAX_GUARD_DEPTH)
    return comp_status_fail(status, STATUS_REPORTED, "PILOT guards nested too deeply");
  ir_basic_block* taken = pilot_new_block(ctx, positive ? "pilot_yes" : "pilot_no");
  ir_basic_block* end = pilot_new_block(ctx, "pilot_guard_end");
  if (!taken || !end) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot guarded");
  ir_value cond;
  // The condition has the sense of the guard: positive is 1 for Y: and asks for a set flag, 0 for
  // N: and asks for a clear one.
  pilot_match_cond(&cond, ctx, positive, span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &cond, taken, end, &span));
  ir_builder_set_block(&ctx->builder, taken);
  ++ctx->guard_depth;
  comp_status s = pilot_lower_line(status, ctx, line, span);
  --ctx->guard_depth;
  if (!comp_status_is_ok(&s)) return s;
  // A guarded J: or E: may have closed its block, and a second terminator must not follow. The end
  // block is still reached when the condition fails.
  if (block_open(ctx->builder.block)) {
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, end, &span));
  }
  ir_builder_set_block(&ctx->builder, end);
  return comp_status_ok(status);
}

comp_status pilot_lower_line(comp_status* status, pilot_ctx* ctx, string_view line, text_span span) {
  line = pilot_trim_sv(line);
  // The order of these tests matters. Blank lines and R: remarks return before the guard is looked
  // at, so they may stand between an empty Y: and the command it guards; a label line cancels the
  // guard.
  if (line.length == 0) return comp_status_ok(status);
  if (line.length >= 2 && (line.data[0] == 'R' || line.data[0] == 'r') && line.data[1] == ':')
    return comp_status_ok(status);
  if (line.data[0] == '*') return lower_label(status, ctx, line, span);
  if (ctx->pending_guard != 0) {
    u8 positive = ctx->pending_guard > 0 ? 1 : 0;
    // Cleared before the call, because pilot_guarded comes back here with the same line and would
    // otherwise wrap it again.
    ctx->pending_guard = 0;
    return pilot_guarded(status, ctx, positive, line, span);
  }
  if (line.length < 2 || line.data[1] != ':') return refuse_command_letters(status, ctx, line);
  char letter = line.data[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  string_view payload = pilot_trim_sv(sub(line, 2, line.length - 2));
  if (letter == 'Y' || letter == 'N') {
    if (payload.length == 0) {
      ctx->pending_guard = letter == 'Y' ? 1 : -1;
      // Kept so that the error can point at this line if the source ends without a command to
      // guard.
      ctx->pending_guard_line = span;
      return comp_status_ok(status);
    }
    return pilot_guarded(status, ctx, letter == 'Y' ? 1 : 0, payload, span);
  }
  // From here on the handlers emit into the current block, so it must be open. Guards do this for
  // themselves, and label lines bring their own block.
  KX_TRY(pilot_ensure_block(status, ctx));
  switch (letter) {
    case 'T': return pilot_emit_text_payload(status, ctx, payload, span);
    case 'U': return lower_use(status, ctx, payload, span);
    case 'A': return lower_accept(status, ctx, payload, span);
    case 'C': return lower_compute(status, ctx, payload, span);
    case 'J': return lower_jump(status, ctx, payload, span, false);
    case 'M': return lower_jump(status, ctx, payload, span, true);
    case 'E': return lower_end(status, ctx, span);
    default: {
      // S: and every other letter, named as written with its colon.
      const char command[] = {letter, ':'};
      return fail_named(status, ctx, "unsupported PILOT command", string_view{command, 2});
    }
  }
}

namespace {

// Ends the build at one line: it emits the message that the handler left in failure, disposes the
// context and hands the same failure back, both in *status and as the result. The caller may only
// return after it.
comp_status fail_at(comp_status* status, pilot_ctx* ctx, comp_status failure, text_span span) {
  // When memory ran out the driver says only that, whatever the line's message.
  if (ctx->sink) {
    comp_status ignored;  // `failure`, returned below, stands for a message lost for want of memory
    string_view message =
        failure.message.length ? failure.message : sv("PILOT line could not be compiled");
    (void)pilot_diag(&ignored, ctx, span, message);
  }
  pilot_ctx_dispose(ctx);
  *status = failure;
  return failure;
}

// A jump to a label that no line defines would land in an empty block.
comp_status check_labels(comp_status* status, pilot_ctx* ctx) {
  // Records stand in the order of first mention, so the earliest undefined label is the one
  // reported. A record that is still undefined came from a jump or a U:, which is why its
  // first_use is set.
  for (u64 i = 0; i < ctx->labels.count; ++i) {
    pilot_label* label = vector_get<pilot_label>(&ctx->labels, i);
    if (!label->defined) {
      if (ctx->sink) {
        comp_status ignored;  // the failure below stands for a message lost for want of memory
        (void)pilot_diag_named(&ignored, ctx, label->first_use, "undefined PILOT label", label->name);
      }
      // Done after the message, which still reads the label record. The caller just returns on
      // failure.
      pilot_ctx_dispose(ctx);
      return comp_status_fail(status, STATUS_REPORTED, "undefined PILOT label");
    }
  }
  return comp_status_ok(status);
}

// Whether a line calls a subroutine: "U:" after any guards ("Y:U:*sub").
bool line_uses(string_view line) {
  // This scan has to agree with what pilot_lower_line treats as U:, because lower_use relies on
  // slots and blocks that are made on the strength of it. An empty Y: gives false here, and the U:
  // it guards is found on its own line.
  line = pilot_trim_sv(line);
  while (line.length >= 2 && line.data[1] == ':') {
    // Clearing this bit turns a lower-case ASCII letter into its capital, so u:*sub counts as
    // well.
    char letter = static_cast<char>(line.data[0] & ~0x20);
    if (letter == 'U') return true;
    if (letter != 'Y' && letter != 'N') return false;
    line = pilot_trim_sv(sub(line, 2, line.length - 2));
  }
  return false;
}

// When some line holds U:, the return points' stack and its depth are made
// at the start of pilot_main, with the blocks E: and U: lead to.
comp_status set_up_subroutines(comp_status* status, pilot_ctx* ctx, string_view text, text_span span) {
  // Stops at the first line that calls a subroutine, since one is enough. The two bytes of a CR LF
  // ending produce an empty line between them, which does no harm.
  for (u64 pos = 0; pos < text.length && !ctx->uses_subroutines;) {
    u64 end = pos;
    while (end < text.length && text.data[end] != '\n' && text.data[end] != '\r') ++end;
    ctx->uses_subroutines = line_uses(sub(text, pos, end - pos));
    pos = end + 1;
  }
  if (!ctx->uses_subroutines) return comp_status_ok(status);
  KX_TRY(vector_init(status, &ctx->sub_returns, ctx->module->arena, sizeof(ir_basic_block*), 8));
  ir_type i64t = pilot_i64();
  // One slot holds the whole stack: the type's size is in bits, 64 for a cell, matching the 8-byte
  // steps taken in lower_use and finish_subroutines.
  ir_type cells{IR_TYPE_PTR, PILOT_MAX_SUBROUTINE_DEPTH * 64, 0};
  // No line has been lowered yet, so the builder is still in the entry block and both slots exist
  // on every path through the program.
  ir_builder_emit_alloca(&ctx->sub_stack, &ctx->builder, &cells, &span);
  ir_builder_emit_alloca(&ctx->sub_depth, &ctx->builder, &i64t, &span);
  // Both blocks stay empty for now, because E: and U: need them as branch targets while the lines
  // are lowered; finish_subroutines fills them.
  ctx->sub_dispatch = pilot_new_block(ctx, "pilot_sub_return");
  ctx->sub_overflow = pilot_new_block(ctx, "pilot_sub_overflow");
  if (ctx->sub_stack.id == 0 || ctx->sub_depth.id == 0 || !ctx->sub_dispatch || !ctx->sub_overflow)
    return comp_status_fail(status, STATUS_NO_MEMORY, "pilot subroutines");
  ir_value zero = const_of(i64t, 0);
  return ir_builder_emit_store(status, &ctx->builder, &ctx->sub_depth, &zero, &span);
}

// The blocks of subroutine returns: E: pops the last return point's number
// and goes there; a U: past the limit writes why and ends with exit code 1.
comp_status finish_subroutines(comp_status* status, pilot_ctx* ctx, text_span span) {
  // Must run after the last line, when sub_returns holds the return point of each U: that was
  // lowered.
  if (!ctx->uses_subroutines) return comp_status_ok(status);
  ir_builder* b = &ctx->builder;
  // The block that the program text ended in is put back at the end, because the caller may still
  // have to close it with a return.
  ir_basic_block* resume = b->block;
  ir_type i64t = pilot_i64();
  ir_type ptr = pilot_ptr();
  ir_builder_set_block(b, ctx->sub_overflow);
  ir_value message;
  pilot_make_string_literal(&message, ctx, sv("PILOT: U: subroutines nested too deeply"));
  if (message.kind != IR_VALUE_GLOBAL) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot U: message");
  KX_TRY(pilot_emit_text(status, ctx, message, span));
  ir_value one = const_of(i64t, 1);
  KX_TRY(ir_builder_emit_return(status, b, 1, &one, &span));
  ir_builder_set_block(b, ctx->sub_dispatch);
  // The pop mirrors the push in lower_use: a depth of 4 becomes 3, and the number is read from
  // byte offset 24.
  ir_value depth, popped, offset, cell, number, eight = const_of(i64t, 8);
  ir_builder_emit_load(&depth, b, &ctx->sub_depth, &i64t, &span);
  ir_builder_emit_binary(&popped, b, IR_OP_SUB, &i64t, &depth, &one, &span);
  KX_TRY(ir_builder_emit_store(status, b, &ctx->sub_depth, &popped, &span));
  ir_builder_emit_binary(&offset, b, IR_OP_MUL, &i64t, &popped, &eight, &span);
  ir_builder_emit_gep(&cell, b, &ctx->sub_stack, &offset, &ptr, &span);
  ir_builder_emit_load(&number, b, &cell, &i64t, &span);
  u64 count = ctx->sub_returns.count;
  // Compares with every index but the last: with three return points, 0 and 1 are tested and 2 is
  // what remains. Writing i + 1 < count also holds up for a count of 0, where count - 1 would
  // wrap.
  for (u64 i = 0; i + 1 < count; ++i) {
    ir_basic_block* target = *vector_get<ir_basic_block*>(&ctx->sub_returns, i);
    ir_value constant = const_of(i64t, static_cast<i64>(i)), equal;
    ir_builder_emit_cmp(&equal, b, IR_OP_CMP_EQ, &number, &constant, &span);
    // A failed comparison goes on in a new block, so the dispatch becomes a chain of tests in the
    // order of the U: lines.
    ir_basic_block* next = pilot_new_block(ctx, "pilot_sub_next");
    if (!next) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot subroutine return");
    KX_TRY(ir_builder_emit_cond_branch(status, b, &equal, target, next, &span));
    ir_builder_set_block(b, next);
  }
  // Every E: inside a subroutine comes back from some U:, so the last
  // return point takes what the tests before left.
  if (count > 0) KX_TRY(ir_builder_emit_branch(status, b, *vector_get<ir_basic_block*>(&ctx->sub_returns, count - 1), &span));
  else KX_TRY(ir_builder_emit_return(status, b, 1, &one, &span));
  ir_builder_set_block(b, resume);
  return comp_status_ok(status);
}

}  // namespace

comp_status pilot_frontend_build_ir(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                    ir_module* module) {
  if (!source || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pilot_frontend_build_ir");
  // Starts zeroed, so that the dispose calls below can run even when an early step of the set-up
  // failed.
  pilot_ctx ctx{};
  ctx.source = source;
  ctx.sink = sink;
  ctx.module = module;
  comp_status s = vector_init(status, &ctx.vars, module->arena, sizeof(pilot_var), 8);
  if (comp_status_is_ok(&s)) s = vector_init(status, &ctx.labels, module->arena, sizeof(pilot_label), 8);
  if (comp_status_is_ok(&s)) s = hash_map_init(status, &ctx.var_index, nullptr, 16);
  if (comp_status_is_ok(&s)) s = hash_map_init(status, &ctx.label_index, nullptr, 16);
  if (comp_status_is_ok(&s)) s = ir_builder_init(status, &ctx.builder, module);
  if (!comp_status_is_ok(&s)) {
    pilot_ctx_dispose(&ctx);
    return s;
  }
  string_view main_name = sv("pilot_main");
  string_view entry_name = sv("entry");
  ir_type i64t = pilot_i64();
  ctx.function = ir_module_create_function(module, &main_name, &i64t);
  ctx.entry = ctx.function ? ir_function_create_block(ctx.function, &entry_name) : nullptr;
  if (!ctx.function || !ctx.entry) {
    pilot_ctx_dispose(&ctx);
    return comp_status_fail(status, STATUS_NO_MEMORY, "pilot frontend init");
  }
  ir_builder_set_function(&ctx.builder, ctx.function);
  ir_builder_set_block(&ctx.builder, ctx.entry);

  text_span start{source->id, 0, 0};
  // The flag slot is made in the entry block and set to 0, so before the first C: a Y: line is
  // skipped and an N: line runs.
  ir_builder_emit_alloca(&ctx.match_slot, &ctx.builder, &i64t, &start);
  ir_value zero = const_of(i64t, 0);
  if (ctx.match_slot.id == 0) {
    pilot_ctx_dispose(&ctx);
    return comp_status_fail(status, STATUS_FRONTEND, "pilot match init");
  }
  if (!comp_status_is_ok(&(s = ir_builder_emit_store(status, &ctx.builder, &ctx.match_slot, &zero, &start)))) {
    pilot_ctx_dispose(&ctx);
    return s;
  }

  // A source without text counts as an empty program: no line is lowered, and pilot_main just
  // returns 0.
  string_view text = source->text.data ? source->text : string_view{"", 0};
  if (!comp_status_is_ok(&(s = set_up_subroutines(status, &ctx, text, start)))) {
    pilot_ctx_dispose(&ctx);
    return s;
  }
  u64 pos = 0;
  while (pos < text.length) {
    u64 end = pos;
    while (end < text.length && text.data[end] != '\n' && text.data[end] != '\r') ++end;
    // Spans are byte offsets with the end left out: in T:"a" followed by a newline and E: the two
    // lines span 0 to 5 and 6 to 8.
    text_span span{source->id, static_cast<u32>(pos), static_cast<u32>(end)};
    s = pilot_lower_line(status, &ctx, sub(text, pos, end - pos), span);
    if (!comp_status_is_ok(&s)) return fail_at(status, &ctx, s, span);
    // Skips a whole run of line ends, so CR LF counts as one break and empty lines are passed
    // over.
    pos = end;
    while (pos < text.length && (text.data[pos] == '\n' || text.data[pos] == '\r')) ++pos;
  }
  // An empty Y: or N: guards the next command: with none after it, it
  // would guard nothing.
  if (ctx.pending_guard != 0) {
    const char* message = ctx.pending_guard > 0 ? "PILOT Y: needs a command after it to guard"
                                                : "PILOT N: needs a command after it to guard";
    return fail_at(status, &ctx, comp_status_fail(status, STATUS_REPORTED, message), ctx.pending_guard_line);
  }
  // check_labels has already disposed the context when it fails, so returning straight away leaks
  // nothing; the step after it needs its own dispose.
  KX_TRY(check_labels(status, &ctx));
  if (!comp_status_is_ok(&(s = finish_subroutines(status, &ctx, start)))) {
    pilot_ctx_dispose(&ctx);
    return s;
  }
  s = comp_status_ok(status);
  // A program that runs off its end without E: returns 0, even from within a subroutine, as the
  // depth is not looked at here. After a closing J: or E: there is nothing to add.
  if (block_open(ctx.builder.block)) {
    text_span end_span{source->id, static_cast<u32>(text.length), static_cast<u32>(text.length)};
    s = ir_builder_emit_return(status, &ctx.builder, 1, &zero, &end_span);
  }
  pilot_ctx_dispose(&ctx);
  return s;
}

}  // namespace korvex
