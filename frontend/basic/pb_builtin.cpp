// The builtin dispatcher: one lookup of the name, then the string fast path,
// the math fast path and the chain entry of that name, in this order.
#include "frontend/basic/pb_builtin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_wstring.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

// Longest builtin name is well below this; longer names are no builtin.
constexpr u64 kMaxName = 31;

bool upper_name(string_view name, char (&buffer)[kMaxName + 1]) {
  if (!name.data || name.length == 0 || name.length > kMaxName) return false;
  for (u64 i = 0; i < name.length; ++i) buffer[i] = static_cast<char>(pb_ascii_upper(static_cast<u8>(name.data[i])));
  buffer[name.length] = 0;
  return true;
}

// The kinds of the arguments of the builtins that take numbers or texts
// (the letters of pb_builtin_entry::kinds). A name without a row takes
// arguments of any kind: the constants, MIN and MAX, LEN, SIZEOF, the
// VARIANT and object tests.
struct argument_kinds {
  const char* name;
  const char* kinds;
};

constexpr argument_kinds kArgumentKinds[] = {
    // Texts.
    {"UCASE$", "t"}, {"LCASE$", "t"}, {"TRIM$", "t"}, {"LTRIM$", "t"}, {"RTRIM$", "t"}, {"LEFT$", "tn"},
    {"RIGHT$", "tn"}, {"MID$", "tn"}, {"CHR$", "n"}, {"SPACE$", "n"}, {"STRING$", "n*"}, {"ASC", "tn"},
    {"ASCW", "t"}, {"VAL", "t"}, {"STR$", "n"}, {"INSTR", "tt|ntt"}, {"REPEAT$", "nt"}, {"STRREVERSE$", "t"},
    {"STRDELETE$", "tnn"}, {"STRINSERT$", "tnt"}, {"REPLACE$", "t"}, {"TALLY", "t"}, {"VERIFY", "t"},
    {"WCHR$", "n"}, {"SCAN$", "t"}, {"JOIN$", "*t"}, {"NUL$", "n"}, {"PARSE$", "ttn"}, {"PARSECOUNT", "ttn"},
    {"EXTRACT$", "tnn"}, {"REMAIN$", "tn"}, {"REMOVE$", "tnn"}, {"RETAIN$", "t"}, {"SPLIT", "tnt"},
    {"BUILD$", "t"}, {"CLIP$", "t"}, {"MCASE$", "tn"}, {"SHRINK$", "tn"}, {"WRAP$", "tn"}, {"UNWRAP$", "t"},
    {"LSET", "tn"}, {"RSET", "tn"}, {"LSET$", "tn"}, {"RSET$", "tn"}, {"CSET", "t"}, {"CSET$", "t"},
    {"ALIKE", "t"}, {"LIKE", "t"}, {"MATCH", "t"}, {"REGEXPR", "t"}, {"REGREPL", "t"}, {"CHR$$", "n"},
    {"ACODE$", "t"}, {"UCODE$", "tn"}, {"CHRTOOEM$", "t"}, {"CHRTOUTF8$", "t"}, {"UTF8TOCHR$", "t"},
    {"FORMAT$", "nt"}, {"USING$", "t*"}, {"PATHNAME$", "tn"}, {"PATHSCAN$", "t"},
    // Numbers.
    {"ABS", "n"}, {"SGN", "n"}, {"SIN", "n"}, {"COS", "n"}, {"SQR", "n"}, {"EXP", "n"}, {"LOG", "n"},
    {"TAN", "n"}, {"ATN", "n"}, {"RND", "n"}, {"RANDOMIZE", "n"}, {"BIN$", "n"}, {"OCT$", "n"}, {"HEX$", "n"},
    {"DEC$", "n"}, {"VALI", "t"}, {"VALD", "t"}, {"IIF", "n*"}, {"CHOOSE", "n*"}, {"CBYT", "n"}, {"CINT", "n"},
    {"CWRD", "n"}, {"CDWD", "n"}, {"CQUD", "n"}, {"CLNG", "n"}, {"CSNG", "n"}, {"CDBL", "n"}, {"CCUR", "n"},
    {"CEXT", "n"}, {"CEIL", "n"}, {"FLOOR", "n"}, {"FIX", "n"}, {"INT", "n"}, {"ROUND", "n"}, {"FRAC", "n"},
    {"IS", "n"}, {"ISTRUE", "n"}, {"ISFALSE", "n"}, {"BITS", "n"}, {"BITS$", "n"}, {"BITSE", "n"}, {"BIT", "n"},
    {"LO", "n"}, {"HI", "n"}, {"DIV", "n"}, {"RGB", "n"}, {"MAKINT", "n"}, {"MAKWRD", "n"}, {"MAKLNG", "n"},
    {"MAKDWD", "n"}, {"MAKPTR", "n"}, {"ROTATE", "n"}, {"ATN2", "n"}, {"HYPOT", "n"}, {"COSH", "n"},
    {"SINH", "n"}, {"TANH", "n"}, {"LOG10", "n"}, {"LOG2", "n"}, {"EXP10", "n"}, {"EXP2", "n"},
    {"ISFINITE", "n"}, {"ISNAN", "n"}, {"ISZERO", "n"}, {"ISINFINITE", "n"}, {"ISNORMAL", "n"},
    {"ISSUBNORMAL", "n"}, {"MKBYT$", "n"}, {"MKI$", "n"}, {"MKL$", "n"}, {"MKDWD$", "n"}, {"MKQ$", "n"},
    {"MKS$", "n"}, {"MKD$", "n"}, {"MKE$", "n"}, {"MKCUR$", "n"}, {"MKCUX$", "n"}, {"MKWRD$", "n"},
    {"CVBYT", "t"}, {"CVI", "t"}, {"CVL", "t"}, {"CVDWD", "t"}, {"CVQ", "t"}, {"CVRD", "t"}, {"CVCUR", "t"},
    {"CVCUX", "t"}, {"CVS", "t"}, {"CVD", "t"}, {"CVE", "t"},
    // Dates, files, memory and the system.
    {"DAYNAME$", "n"}, {"MONTHNAME$", "n"}, {"DATEADD", "tn"}, {"DATEDIFF", "tn"}, {"DATEPART", "tn"},
    {"DATESERIAL", "n"}, {"DATEVALUE", "t"}, {"TIMESERIAL", "n"}, {"TIMEVALUE", "t"}, {"LOC", "n"},
    {"SEEK", "n"}, {"LOF", "n"}, {"EOF", "n"}, {"SETEOF", "n"}, {"FLUSH", "n"}, {"KILL", "t"}, {"MKDIR", "t"},
    {"CHDIR", "t"}, {"RMDIR", "t"}, {"NAME", "t"}, {"FILECOPY", "t"}, {"DIR$", "t"}, {"ISFILE", "t"},
    {"ISFOLDER", "t"}, {"FILEATTR", "t"}, {"GETATTR", "t"}, {"DISKFREE", "t"}, {"DISKSIZE", "t"},
    {"SETATTR", "tn"}, {"WIDTH", "n"}, {"FILENAME$", "tn"}, {"INPUT$", "n"}, {"STRPTR", "t"},
    {"UBOUND", "*n"}, {"LBOUND", "*n"}, {"PEEK$", "n"}, {"PEEK", "n"}, {"POKE", "n"}, {"ALLOCATE", "n"},
    {"REALLOCATE", "n"}, {"FREE", "n"}, {"HEAPALLOC", "n"}, {"HEAPFREE", "n"}, {"HEAPSIZE", "n"},
    {"GLOBALALLOC", "n"}, {"GLOBALFREE", "n"}, {"GLOBALLOCK", "n"}, {"GLOBALUNLOCK", "n"}, {"GLOBALSIZE", "n"},
    {"GLOBALHANDLE", "n"}, {"GLOBALFLAGS", "n"}, {"METRICS", "n"}, {"SHELL", "t"}, {"ERROR$", "n"},
};

const char* kinds_of(const char* name) {
  for (const argument_kinds& row : kArgumentKinds)
    if (std::strcmp(row.name, name) == 0) return row.kinds;
  return nullptr;
}

// The rows of the families joined by name: one entry per name with every
// stage's handler. Of two chain rows of one name the first in chain order
// wins (families in the order string, text, number, system); rows of one
// name must agree on the argument counts.
const std::vector<pb_builtin_entry>& joined_table() {
  static const std::vector<pb_builtin_entry> table = [] {
    std::vector<pb_builtin_entry> rows;
    for (auto family : {pb_builtin_string_table, pb_builtin_text_table, pb_builtin_number_table,
                        pb_builtin_system_table}) {
      u64 count = 0;
      const pb_builtin_entry* entries = family(&count);
      for (u64 i = 0; i < count; ++i) {
        const pb_builtin_entry& row = entries[i];
        auto same = std::find_if(rows.begin(), rows.end(),
                                 [&](const pb_builtin_entry& e) { return std::strcmp(e.name, row.name) == 0; });
        if (same == rows.end()) {
          rows.push_back(row);
          continue;
        }
        if (same->min_args != row.min_args || same->max_args != row.max_args)
          internal_error("joined_table", "builtin %s has two rows with different argument counts", row.name);
        if (!same->chain) same->chain = row.chain;
        if (!same->string_fast) same->string_fast = row.string_fast;
        if (!same->math_fast) same->math_fast = row.math_fast;
        if (!same->forms) same->forms = row.forms;
      }
    }
    for (pb_builtin_entry& row : rows) row.kinds = kinds_of(row.name);
    std::sort(rows.begin(), rows.end(),
              [](const pb_builtin_entry& a, const pb_builtin_entry& b) { return std::strcmp(a.name, b.name) < 0; });
    return rows;
  }();
  return table;
}

}  // namespace

const pb_builtin_entry* pb_builtin_lookup(string_view name) {
  char key[kMaxName + 1];
  if (!upper_name(name, key)) return nullptr;
  const std::vector<pb_builtin_entry>& table = joined_table();
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const pb_builtin_entry& e, const char* k) { return std::strcmp(e.name, k) < 0; });
  if (it == table.end() || std::strcmp(it->name, key) != 0) return nullptr;
  return &*it;
}

bool pb_builtin_is_known(string_view name) { return pb_builtin_lookup(name) != nullptr; }

bool pb_builtin_owns_name(string_view name) {
  if (pb_builtin_is_known(name)) return true;
  // The keys of the builtins a name alone reads (ERR, TIMER, TIME$ ...).
  static const std::unordered_set<std::string> read_alone = [] {
    std::unordered_set<std::string> keys;
    for (const pb_builtin_entry& row : joined_table()) {
      if (row.min_args != 0) continue;
      pb_name_key key(sv(row.name));
      keys.emplace(key.key()->data, key.key()->length);
    }
    return keys;
  }();
  pb_name_key key(name);
  return read_alone.count(std::string(key.key()->data, key.key()->length)) > 0;
}

namespace {

// A text handed to a builtin as an owned temporary (a FUNCTION's result, a
// run-time string, a VARIANT an operation made) is done with once the
// builtin has used it, unless the builtin's result is that value itself, a
// text that may point into it, or an address inside it (STRPTR).
comp_status release_argument_texts(comp_status* status, pb_builtin_args* call, const pb_value* out) {
  bool text_result = out->kind == PB_VALUE_STRING || out->kind == PB_VALUE_WSTRING;
  bool result_may_alias = out->has_ir && (text_result ? !out->owned && !out->is_string_const
                                                      : out->ir.type.kind == IR_TYPE_PTR);
  for (u64 i = 0; i < call->argc; ++i) {
    pb_value* arg = pb_builtin_arg(call, i);
    if (!arg || arg->kind != PB_VALUE_STRING || !arg->owned || !arg->has_ir || arg->ir.id == 0) continue;
    if (result_may_alias || (out->has_ir && out->ir.id == arg->ir.id)) continue;
    KX_TRY(pb_release_used_text(status, call->ctx, arg, &arg->ir, call->span));
    arg->owned = 0;
  }
  return comp_status_ok(status);
}

// The builtins that take a wide text (a WSTRINGZ variable or field) as it
// is: LEN counts its UTF-16 units, STRPTR and SIZEOF give its buffer's
// address and size.
bool takes_wide_text(string_view name) {
  static constexpr const char* kNames[] = {"LEN", "STRPTR", "SIZEOF"};
  for (const char* n : kNames)
    if (pb_sv_ieq_cstr(name, n)) return true;
  return false;
}

// Whether an argument is a WSTRING's text: a value that counts UTF-16
// units, or an array of WSTRINGs named alone (JOIN$).
bool is_wstring_argument(const pb_builtin_args* call, const pb_value* arg) {
  if (pb_value_counts_utf16(arg)) return true;
  if (arg->kind != PB_VALUE_POINTER || !arg->is_pointer_const) return false;
  pb_var* array = pb_find_var(call->ctx, arg->pointer_target);
  return array && array->type.kind == PB_TYPE_ARRAY && pb_array_element_kind(array) == PB_TYPE_WSTRING;
}

// A call given a WSTRING works on the UTF-16 forms of its texts
// (pb_wstring.h), at run time: a constant text among its arguments is
// given as its literal, so no fold counts bytes. Every builtin but the
// ones that take a wide text as it is reads 8-bit texts: a wide argument
// is given as its UTF-8 form, a text made for the call and released after
// it as any argument text made for it.
comp_status prepare_text_arguments(comp_status* status, pb_builtin_args* call) {
  for (u64 i = 0; i < call->argc; ++i)
    if (is_wstring_argument(call, pb_builtin_arg(call, i))) call->utf16 = 1;
  if (const char* refusal = call->utf16 ? pb_wstring_builtin_refusal(call->name) : nullptr)
    return pb_builtin_refuse(status, call, refusal);
  for (u64 i = 0; i < call->argc; ++i) {
    pb_value* arg = pb_builtin_arg(call, i);
    if (call->utf16) arg->is_string_const = 0;
    if (arg->kind != PB_VALUE_WSTRING || arg->is_variant || takes_wide_text(call->name)) continue;
    pb_value narrowed{};
    KX_TRY(pb_value_wide_to_text(status, call->ctx, arg, call->span, &narrowed));
    *arg = narrowed;
  }
  return comp_status_ok(status);
}

// The kind letter that argument `index` of a call of `argc` arguments must
// have ('*' for any).
char kind_wanted(const char* kinds, u64 argc, u64 index) {
  std::string_view lists(kinds);
  std::string_view chosen = lists;
  for (std::string_view rest = lists; !rest.empty();) {
    u64 bar = rest.find('|');
    chosen = rest.substr(0, bar);
    if (chosen.size() == argc || bar == std::string_view::npos) break;
    rest = rest.substr(bar + 1);
  }
  if (chosen.empty()) return '*';
  return index < chosen.size() ? chosen[index] : chosen.back();
}

// What an argument is, as a refusal of its kind says: "a number", "a
// text", "a record"; null for a kind no builtin's list speaks of.
const char* argument_words(const pb_value* v) {
  if (v->is_udt_address) return "a record";
  if (pb_value_is_text(v)) return "a text";
  if (v->kind == PB_VALUE_INT || v->kind == PB_VALUE_FLOAT) return "a number";
  return nullptr;
}

// A text or a record given where the builtin takes a number, or a number
// or a record where it takes a text, is refused at the argument, naming
// it: "HEX$ takes a number as argument 1, not a text 's'". A VARIANT's
// kind is known at run time only.
comp_status check_argument_kinds(comp_status* status, const pb_builtin_args* call, const pb_builtin_entry& entry) {
  if (!entry.kinds) return comp_status_ok(status);
  for (u64 i = 0; i < call->argc; ++i) {
    const pb_value* v = pb_builtin_arg(call, i);
    if (!v || v->is_variant) continue;
    char wanted = kind_wanted(entry.kinds, call->argc, i);
    const char* given = argument_words(v);
    const char* takes = wanted == 'n' ? "a number" : wanted == 't' ? "a text" : nullptr;
    if (!given || !takes || std::strcmp(given, takes) == 0) continue;
    char text[128];
    std::snprintf(text, sizeof text, "%s takes %s as argument %u, not %s", entry.name, takes,
                  static_cast<unsigned>(i + 1), given);
    // The sink keeps the message by reference: it lives in the module's arena.
    arena* a = call->ctx->fe->module ? call->ctx->fe->module->arena : nullptr;
    string_view message = a ? pb_arena_sv(a, sv(text)) : string_view{};
    text_span at_name = pb_expr_span_of(call->lexer, call->name);
    return pb_report_operand(status, call->ctx, v, at_name,
                             message.data ? message.data : "builtin argument of the wrong kind");
  }
  return comp_status_ok(status);
}

// The diagnostic of a call whose argument count the builtin does not take:
// "LEFT$ takes 2 arguments", "MID$ takes 2 or 3 arguments".
comp_status report_argument_count(comp_status* status, const pb_builtin_args* call, const pb_builtin_entry& entry) {
  u32 low = entry.min_args, high = entry.max_args;
  const char* plural = (high == PB_BUILTIN_ANY_COUNT ? low : high) == 1 ? "" : "s";
  char counts[96];
  if (high == 0) std::snprintf(counts, sizeof counts, "%s takes no arguments", entry.name);
  else if (low == high) std::snprintf(counts, sizeof counts, "%s takes %u argument%s", entry.name, low, plural);
  else if (high == PB_BUILTIN_ANY_COUNT)
    std::snprintf(counts, sizeof counts, "%s takes at least %u argument%s", entry.name, low, plural);
  else if (high == low + 1) std::snprintf(counts, sizeof counts, "%s takes %u or %u arguments", entry.name, low, high);
  else std::snprintf(counts, sizeof counts, "%s takes %u to %u arguments", entry.name, low, high);
  std::string text = counts;
  if (entry.forms) text = text + ": " + entry.forms;
  // The sink keeps the message by reference: it lives in the module's arena.
  arena* a = call->ctx->fe->module ? call->ctx->fe->module->arena : nullptr;
  string_view message = a ? pb_arena_sv(a, string_view{text.data(), text.size()}) : string_view{};
  text_span span = pb_expr_span_of(call->lexer, call->name);
  return pb_report(status, call->ctx, span, message.data ? message.data : "wrong number of arguments to a builtin");
}

}  // namespace

comp_status pb_builtin_refuse(comp_status* status, const pb_builtin_args* call, const char* message) {
  return pb_report_named(status, call->ctx, pb_expr_span_of(call->lexer, call->name), message, call->name);
}

namespace {

bool takes_argument_count(const pb_builtin_entry& entry, u64 argc) {
  return argc >= entry.min_args && (entry.max_args == PB_BUILTIN_ANY_COUNT || argc <= entry.max_args);
}

// The result of the handler that took the call, once the texts made for
// its arguments are released; a failed handler's status is returned as it is.
comp_status take_result(comp_status* status, pb_builtin_args* call, comp_status lowered, const pb_value& result,
                        pb_value* out) {
  if (comp_status_is_ok(lowered)) {
    *out = result;
    // A text a builtin given a WSTRING gives is a WSTRING's.
    if (call->utf16 && !pb_wstring_builtin_gives_bytes(call->name)) pb_value_take_text_kind(out, PB_TYPE_WSTRING);
    lowered = release_argument_texts(&lowered, call, out);
  }
  if (status) *status = lowered;
  return lowered;
}

// A fast path of `entry`, called on its own: a call with an argument count
// that the builtin does not take is refused here as in the dispatcher.
comp_status run_fast(comp_status* status, const pb_builtin_entry* entry, pb_builtin_fast_handler fast,
                     pb_expr_lexer* lexer, const string_view* name, vector* args, pb_value* out, u8* handled) {
  if (handled) *handled = 0;
  if (!name) return comp_status_ok(status);
  pb_builtin_args call{};
  if (!fast || !pb_builtin_args_init(&call, lexer, *name, args) || !handled) return comp_status_ok(status);
  if (!takes_argument_count(*entry, call.argc)) {
    *handled = 1;
    return report_argument_count(status, &call, *entry);
  }
  comp_status checked = check_argument_kinds(status, &call, *entry);
  if (comp_status_is_ok(checked)) checked = prepare_text_arguments(status, &call);
  if (comp_status_is_ok(checked)) return fast(status, &call, out, handled);
  *handled = 1;
  return checked;
}

}  // namespace

comp_status pb_builtin_call_string(comp_status* status, pb_expr_lexer* lexer, const string_view* name,
                                   vector* args, pb_value* out, u8* handled) {
  const pb_builtin_entry* entry = name ? pb_builtin_lookup(*name) : nullptr;
  return run_fast(status, entry, entry ? entry->string_fast : nullptr, lexer, name, args, out, handled);
}

comp_status pb_builtin_call_math(comp_status* status, pb_expr_lexer* lexer, const string_view* name, vector* args,
                                 pb_value* out, u8* handled) {
  const pb_builtin_entry* entry = name ? pb_builtin_lookup(*name) : nullptr;
  return run_fast(status, entry, entry ? entry->math_fast : nullptr, lexer, name, args, out, handled);
}

comp_status pb_builtin_call(comp_status* status, pb_expr_lexer* lexer, string_view name, vector* args,
                            pb_value* out) {
  pb_builtin_args call{};
  if (!out || !pb_builtin_args_init(&call, lexer, name, args))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_builtin_call");
  const pb_builtin_entry* entry = pb_builtin_lookup(name);
  if (!entry) return comp_status_fail(status, STATUS_NOT_FOUND, "not a constant builtin");
  if (!takes_argument_count(*entry, call.argc)) return report_argument_count(status, &call, *entry);
  KX_TRY(check_argument_kinds(status, &call, *entry));
  KX_TRY(prepare_text_arguments(status, &call));

  // A fast path that does not take the call leaves no trace but the
  // diagnostics that its conversions pushed.
  for (pb_builtin_fast_handler fast : {entry->string_fast, entry->math_fast}) {
    if (!fast) continue;
    u8 handled = 0;
    pb_value result{};
    comp_status fast_status{};
    const comp_status lowered = fast(&fast_status, &call, &result, &handled);
    if (handled) return take_result(status, &call, lowered, result, out);
  }
  if (!entry->chain) return comp_status_fail(status, STATUS_NOT_FOUND, "not a constant builtin");
  pb_value result{};
  comp_status chain_status{};
  const comp_status lowered = entry->chain(&chain_status, &call, &result);
  return take_result(status, &call, lowered, result, out);
}

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------

bool pb_builtin_args_init(pb_builtin_args* call, pb_expr_lexer* lexer, string_view name, vector* args) {
  if (!call || !lexer || !lexer->ctx || !lexer->ctx->fe) return false;
  *call = pb_builtin_args{};
  call->lexer = lexer;
  call->ctx = lexer->ctx;
  call->name = name;
  call->args = args;
  call->argc = args ? args->count : 0;
  call->arg1 = pb_builtin_arg(call, 0);
  call->arg2 = pb_builtin_arg(call, 1);
  call->arg3 = pb_builtin_arg(call, 2);
  call->span = lexer->span;
  return true;
}

pb_value* pb_builtin_arg(const pb_builtin_args* call, u64 index) {
  if (!call || !call->args || index >= call->argc) return nullptr;
  return static_cast<pb_value*>(vector_at(call->args, index));
}

bool pb_builtin_is_string(const pb_value* v) { return v && v->kind == PB_VALUE_STRING; }
bool pb_builtin_is_string_const(const pb_value* v) { return pb_builtin_is_string(v) && v->is_string_const; }
bool pb_builtin_is_int_const(const pb_value* v) { return v && v->is_int_const; }
bool pb_builtin_is_float_const(const pb_value* v) { return v && v->is_float_const; }

std::string_view pb_builtin_text(const pb_value* v) {
  if (!v || !v->text.data) return std::string_view();
  return std::string_view(v->text.data, v->text.length);
}

bool pb_builtin_to_int(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out) {
  if (!v) {
    (void)comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_builtin_to_int");  // the caller reads it on false
    return false;
  }
  return comp_status_is_ok(pb_value_require_int_ir(status, call->ctx, v, call->span, out));
}

bool pb_builtin_to_i64(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out) {
  if (!pb_builtin_to_int(status, call, v, out)) return false;
  if (out->type.kind == IR_TYPE_BOOL) *out = pb_builtin_cast(call, out, pb_ir_i64());
  return true;
}

bool pb_builtin_to_float(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out) {
  if (!v) {
    (void)comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_builtin_to_float");  // the caller reads it on false
    return false;
  }
  return comp_status_is_ok(pb_value_require_float_ir(status, call->ctx, v, call->span, out));
}

bool pb_builtin_to_ptr(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out) {
  if (!v) {
    (void)comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_builtin_to_ptr");  // the caller reads it on false
    return false;
  }
  return comp_status_is_ok(pb_value_require_ptr_ir(status, call->ctx, v, call->span, out));
}

ir_value pb_builtin_i64_const(i64 value) {
  ir_value v{};
  ir_type t = pb_ir_i64();
  ir_value_make_const_int(&v, &t, value);
  return v;
}

ir_value pb_builtin_cast(pb_builtin_args* call, const ir_value* value, const ir_type& target) {
  ir_value out{};
  ir_builder_emit_cast(&out, &call->ctx->builder, value, &target, &call->span);
  return out;
}

comp_status pb_builtin_int(comp_status* status, pb_value* out, i64 value) {
  *out = pb_value_int_const(value);
  return comp_status_ok(status);
}

comp_status pb_builtin_float(comp_status* status, pb_value* out, double value) {
  *out = pb_value_float_const(value);
  return comp_status_ok(status);
}

comp_status pb_builtin_text_result(comp_status* status, pb_builtin_args* call, std::string_view text,
                                   const char* fail_message, pb_value* out) {
  if (text.size() > PB_FOLD_MAX_TEXT) return pb_report(status, call->ctx, call->span, "string constant longer than 1 MiB");
  arena* a = call->ctx->fe->module ? call->ctx->fe->module->arena : nullptr;
  char* bytes = a ? static_cast<char*>(arena_alloc(a, text.size() + 1, 1)) : nullptr;
  if (!bytes) return comp_status_fail(status, STATUS_NO_MEMORY, fail_message ? fail_message : "string alloc");
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = 0;
  *out = pb_value_string_const(call->ctx, string_view{bytes, text.size()});
  return comp_status_ok(status);
}

comp_status pb_builtin_empty_string(comp_status* status, pb_builtin_args* call, pb_value* out) {
  return pb_builtin_text_result(status, call, std::string_view(), "string alloc", out);
}

comp_status pb_builtin_ir_result(comp_status* status, pb_value* out, pb_value_kind kind, const ir_value* value) {
  *out = pb_value{};
  out->kind = kind;
  out->has_ir = 1;
  out->ir = *value;
  return comp_status_ok(status);
}

ir_value pb_builtin_emit_call(pb_builtin_args* call, const char* routine, const ir_type& return_type,
                              const ir_value* args, u64 count) {
  return pb_emit_text_routine(call->ctx, call->utf16, routine, return_type, args, count, call->span);
}

comp_status pb_builtin_int_call(comp_status* status, pb_builtin_args* call, const char* routine,
                                const ir_value* args, u64 count, pb_value* out) {
  ir_value result = pb_builtin_emit_call(call, routine, pb_ir_i64(), args, count);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

comp_status pb_builtin_float_call(comp_status* status, pb_builtin_args* call, const char* routine,
                                  const ir_value* args, u64 count, pb_value* out) {
  ir_value result = pb_builtin_emit_call(call, routine, pb_ir_f64(), args, count);
  return pb_builtin_ir_result(status, out, PB_VALUE_FLOAT, &result);
}

comp_status pb_builtin_string_call(comp_status* status, pb_builtin_args* call, const char* routine,
                                   const ir_value* args, u64 count, pb_value* out) {
  if (!call->utf16) return pb_emit_runtime_string_call(status, call->ctx, routine, args, count, call->span, out);
  ir_value text = pb_builtin_emit_call(call, routine, pb_ir_ptr(), args, count);
  if (text.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC runtime string call");
  KX_TRY(pb_builtin_ir_result(status, out, PB_VALUE_STRING, &text));
  out->owned = 1;
  return comp_status_ok(status);
}

}  // namespace korvex
