// BASIC types: IR carriers, storage sizes, type suffixes of names and the
// AS-type text of declarations.
#include <cstring>
#include <string>

#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_names.h"

namespace korvex {

ir_type pb_ir_void() { return ir_type{IR_TYPE_VOID, 0, 0}; }
ir_type pb_ir_i64() { return kPbIrI64; }
ir_type pb_ir_f64() { return kPbIrF64; }
ir_type pb_ir_ptr() { return kPbIrPtr; }

ir_type pb_ir_from_pb_kind(pb_type_kind kind) { return pb_type_facts(kind).ir; }
ir_type pb_slot_ir_type(pb_type_kind kind) { return pb_type_facts(kind).slot; }

pb_type pb_type_from_kind(pb_type_kind kind) {
  pb_type t{};
  t.kind = kind;
  t.ir = pb_ir_from_pb_kind(kind);
  return t;
}

pb_type pb_type_int() { return pb_type_from_kind(PB_TYPE_QUAD); }
pb_type pb_type_string() { return pb_type_from_kind(PB_TYPE_STRING); }
pb_type pb_type_pointer() { return pb_type_from_kind(PB_TYPE_POINTER); }
pb_type pb_type_invalid() { return pb_type{}; }

u64 pb_sizeof_type(pb_frontend* fe, const pb_type* type) {
  if (type && type->kind == PB_TYPE_UDT) {
    if (const pb_udt* udt = pb_find_struct(fe, type->name)) return udt->size;
  }
  return pb_type_byte_size(type);
}

u64 pb_type_byte_size(const pb_type* type) {
  if (!type) return 8;
  const pb_type_info& facts = pb_type_facts(type->kind);
  if (facts.unit > 0 && type->fixed_length > 0) return facts.unit * static_cast<u64>(type->fixed_length);
  return facts.size;
}

ir_type pb_memory_int_type(const pb_type* type) {
  switch (pb_type_byte_size(type)) {
    case 1: return ir_type_make(IR_TYPE_I8, 8, 0);
    case 2: return ir_type_make(IR_TYPE_I16, 16, 0);
    case 4: return ir_type_make(IR_TYPE_I32, 32, 0);
    default: return pb_ir_i64();
  }
}

// From the storage size: 1 below 2, 2 below 4, 4 below 8, else 8.
u64 pb_type_align(const pb_type* type) {
  u64 s = pb_type_byte_size(type);
  if (s < 2) return 1;
  if (s < 4) return 2;
  if (s < 8) return 4;
  return 8;
}

u32 pb_global_type_byte_size(const pb_type* type) { return type ? pb_type_facts(type->kind).image : 8; }

bool pb_type_kind_is_integer(pb_type_kind kind) { return pb_type_facts(kind).type_class == PB_CLASS_INTEGER; }

bool pb_type_is_intlike(const pb_type* type) {
  if (!type) return false;
  pb_type_class type_class = pb_type_facts(type->kind).type_class;
  return type_class == PB_CLASS_INTEGER || type_class == PB_CLASS_CUR;
}

u32 pb_unsigned_kind_bits(pb_type_kind kind) { return pb_type_facts(kind).unsigned_bits; }

namespace {

u64 kind_mask(pb_type_kind kind) { return (u64{1} << pb_unsigned_kind_bits(kind)) - 1; }

}  // namespace

i64 pb_wrap_to_kind(pb_type_kind kind, i64 value) {
  if (pb_unsigned_kind_bits(kind) == 0) return value;
  return static_cast<i64>(static_cast<u64>(value) & kind_mask(kind));
}

ir_value pb_emit_wrap_to_kind(pb_lower_ctx* ctx, pb_type_kind kind, const ir_value& value, text_span span) {
  if (pb_unsigned_kind_bits(kind) == 0) return value;
  if (value.kind == IR_VALUE_CONST_INT) return pb_i64_const(pb_wrap_to_kind(kind, ir_value_const_int(&value)));
  ir_value result{};
  ir_type i64t = pb_ir_i64();
  ir_value mask = pb_i64_const(static_cast<i64>(kind_mask(kind)));
  ir_builder_emit_binary(&result, &ctx->builder, IR_OP_AND, &i64t, &value, &mask, &span);
  return result;
}

namespace {

struct suffix_rule {
  char prev;  // 0: one-byte suffix
  char last;
  pb_type_kind kind;
};

// Tried in order; two-byte forms before the one-byte form they end with.
constexpr suffix_rule kSuffixRules[] = {
    {'$', '$', PB_TYPE_STRING}, {0, '$', PB_TYPE_STRING},   {'?', '?', PB_TYPE_EXT},
    {'#', '#', PB_TYPE_CUR},    {'@', '#', PB_TYPE_DOUBLE}, {'!', '#', PB_TYPE_SINGLE},
    {'&', '&', PB_TYPE_LONG},   {'@', '@', PB_TYPE_DOUBLE}, {0, '@', PB_TYPE_DOUBLE},
    {'%', '%', PB_TYPE_INTEGER}, {0, '%', PB_TYPE_INTEGER}, {'!', '!', PB_TYPE_SINGLE},
    {0, '!', PB_TYPE_SINGLE},   {'?', '#', PB_TYPE_CUR},    {0, '#', PB_TYPE_DOUBLE},
    {0, '&', PB_TYPE_LONG},
};

struct keyword_kind {
  const char* word;
  pb_type_kind kind;
};

// Tried in order: a word before the shorter word it begins with.
constexpr keyword_kind kFixedStringWords[] = {
    {"STRINGZ", PB_TYPE_STRINGZ}, {"WSTRINGZ", PB_TYPE_WSTRINGZ}, {"ASCIIZ", PB_TYPE_STRINGZ},
    {"STRING", PB_TYPE_STRING},   {"WSTRING", PB_TYPE_WSTRING},
};

u64 cstr_len(const char* s) {
  u64 n = 0;
  while (s[n]) ++n;
  return n;
}

// Whether the text is one of the blank-separated words, ASCII case ignored.
bool is_one_of(string_view text, const char* words) {
  for (const char* word = words; *word;) {
    u64 length = 0;
    while (word[length] && word[length] != ' ') ++length;
    if (pb_sv_ieq(text, string_view{word, length})) return true;
    word += length;
    while (*word == ' ') ++word;
  }
  return false;
}

// The kind whose type words hold the whole text; PB_TYPE_INVALID when none.
pb_type_kind kind_of_type_word(string_view text) {
  for (u32 kind = 0; kind < PB_TYPE_COUNT; ++kind)
    if (is_one_of(text, kPbTypes[kind].words)) return static_cast<pb_type_kind>(kind);
  return PB_TYPE_INVALID;
}

}  // namespace

bool pb_is_type_word(string_view word) {
  if (kind_of_type_word(word) != PB_TYPE_INVALID) return true;
  // "AS Ptr" is a pointer written PTR alone.
  if (pb_sv_ieq_cstr(word, "PTR")) return true;
  string_view stem{};
  return pb_recognise_container_type(word, &stem) == PB_TYPE_CONTAINER;
}

string_view pb_strip_suffix(string_view name, pb_type* out_type) {
  pb_type t{};
  string_view stripped = name;
  char last = name.length >= 1 ? name.data[name.length - 1] : 0;
  char prev = name.length >= 2 ? name.data[name.length - 2] : 0;
  for (const suffix_rule& r : kSuffixRules) {
    if (r.last != last) continue;
    if (r.prev != 0 && r.prev != prev) continue;
    t = pb_type_from_kind(r.kind);
    stripped.length -= r.prev ? 2 : 1;
    break;
  }
  if (out_type) *out_type = t;
  return stripped;
}

pb_type pb_implicit_type(string_view name) {
  pb_type suffix{};
  pb_strip_suffix(name, &suffix);
  return suffix.kind != PB_TYPE_INVALID ? suffix : pb_type_int();
}

namespace {

// The length n written after the '*' of a fixed text: a number or any
// constant expression (an equate, a CONST, an ENUM member: STRING * %N),
// read with the names of the routine being lowered in sight, so that its
// variables are no constants; 0 when it is none, or not above 0.
i64 fixed_length_of(pb_frontend* fe, string_view written) {
  bool ok = false;
  i64 n = pb_parse_i64_sv(written, &ok);
  if (!ok && fe && fe->module) {
    comp_status ignored{};
    ok = fe->lowering ? pb_fold_constant_int(fe->lowering, written, &n)
                      : pb_fold_constant_text(&ignored, fe, written, &n);
  }
  return ok && n > 0 ? n : 0;
}

// Whether the text ends in the word PTR: PTR alone, or PTR after a blank.
// A name that merely ends in those letters (a TYPE named RECPTR) is a name.
bool ends_in_ptr_word(string_view t) {
  if (t.length < 3 || !pb_sv_ieq_cstr(string_view{t.data + t.length - 3, 3}, "PTR")) return false;
  return t.length == 3 || pb_is_space(static_cast<u8>(t.data[t.length - 4]));
}

// Where the name-like word starting at `i` ends (letters, digits, '_' and
// the suffix bytes a name may carry).
u64 word_end(string_view t, u64 i) {
  while (i < t.length && pb_is_ident_part(static_cast<u8>(t.data[i]))) ++i;
  return i;
}

u64 skip_blanks(string_view t, u64 i) {
  while (i < t.length && pb_is_space(static_cast<u8>(t.data[i]))) ++i;
  return i;
}

// The type the text names; false, with `out` untouched, when it names none
// (no type word, fixed text, pointer, container, TYPEDEF or TYPE). A fixed
// text whose length is no constant above 0 sets `bad_length` to the length
// as written (the type is then the text without a length).
bool parse_named_type(pb_frontend* fe, string_view t, pb_type* out, string_view* bad_length = nullptr) {
  if (ends_in_ptr_word(t)) {
    *out = pb_type_pointer();
    // The words before PTR name what it points at (LONG PTR, a TYPE's name,
    // LONG PTR PTR); PTR alone points at no type of its own.
    string_view pointee = pb_trim(string_view{t.data, t.length - 3});
    pb_type target{};
    if (pointee.length > 0 && fe && fe->module && parse_named_type(fe, pointee, &target)) {
      pb_type* element = arena_new<pb_type>(fe->module->arena);
      if (element) {
        *element = target;
        out->element = element;
      }
    }
    return true;
  }
  // Fixed-length strings: the text's first word is a string word, and a '*'
  // follows it ("ZSTRING * 8" holds the letters STRING, but names no type).
  for (const keyword_kind& w : kFixedStringWords) {
    if (!pb_starts_with_i(t, w.word)) continue;
    u64 i = skip_blanks(t, cstr_len(w.word));
    if (i >= t.length || t.data[i] != '*') continue;
    i = skip_blanks(t, i + 1);
    *out = pb_type_from_kind(w.kind);
    string_view written{t.data + i, t.length - i};
    out->fixed_length = fixed_length_of(fe, written);
    if (out->fixed_length == 0 && bad_length) *bad_length = written;
    return true;
  }
  if (pb_type_kind kind = kind_of_type_word(t); kind != PB_TYPE_INVALID) {
    *out = pb_type_from_kind(kind);
    return true;
  }
  string_view stem{};
  if (pb_recognise_container_type(t, &stem) == PB_TYPE_CONTAINER) {
    *out = pb_type_from_kind(PB_TYPE_CONTAINER);
    out->name = stem;
    // The word ends at the first byte that is no letter, digit or '_'.
    u64 i = 0;
    while (i < t.length) {
      u8 b = static_cast<u8>(t.data[i]);
      bool word = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_';
      if (!word) break;
      ++i;
    }
    string_view after = pb_trim(string_view{t.data + i, t.length - i});
    if (fe && fe->module && pb_starts_with_keyword(after, "OF")) {
      string_view udt_name = pb_after_keyword(after, "OF");
      pb_udt* udt = pb_find_struct(fe, udt_name);
      if (udt) {
        pb_type* element = arena_new<pb_type>(fe->module->arena);
        if (element) {
          *element = pb_type_from_kind(PB_TYPE_UDT);
          element->name = udt->name;
          out->element = element;
        }
      }
    }
    return true;
  }
  if (fe) {
    if (pb_typedef* td = pb_find_typedef(fe, t)) {
      *out = td->type;
      return true;
    }
    if (pb_udt* udt = pb_find_struct(fe, t)) {
      *out = pb_type_from_kind(PB_TYPE_UDT);
      out->name = udt->name;
      return true;
    }
  }
  return false;
}

// Where the constant length written after a fixed text's '*' ends: operands
// (a number, an equate, a parenthesised group, each after any signs) joined
// by operators. What follows the last operand is no part of the length.
u64 length_text_end(string_view t, u64 i) {
  u64 end = i;
  for (;;) {
    i = skip_blanks(t, i);
    while (i < t.length && (t.data[i] == '+' || t.data[i] == '-')) i = skip_blanks(t, i + 1);
    if (i >= t.length) return end;
    if (t.data[i] == '(') {
      string_view rest{t.data + i, t.length - i};
      u64 close = pb_find_closing_paren(rest, 0);
      if (close == PB_NPOS) return t.length;
      i += close + 1;
    } else if (t.data[i] == '%' || t.data[i] == '&' || pb_is_ident_part(static_cast<u8>(t.data[i]))) {
      i = word_end(t, i + 1);
    } else {
      return end;
    }
    end = i;
    u64 op = skip_blanks(t, i);
    if (op < t.length && t.data[op] != 0 && std::strchr("+-*/\\^", t.data[op]) != nullptr) {
      i = op + 1;
      continue;
    }
    u64 op_end = word_end(t, op);
    if (op_end > op && is_one_of(string_view{t.data + op, op_end - op}, "MOD AND OR XOR SHL SHR")) {
      i = op_end;
      continue;
    }
    return end;
  }
}

// The length of the type text at the start of `t`: one type word with the
// PTR words after it, a container word with OF and its record's name, or a
// word, '*' and a fixed text's length. The rest of `t` is no part of the
// type ("LONG qqTail" reads "LONG").
u64 type_text_length(string_view t) {
  // The first word runs to a blank or a '*': a byte no name holds is read
  // as part of it, for the message that names the word.
  u64 end = 0;
  while (end < t.length && !pb_is_space(static_cast<u8>(t.data[end])) && t.data[end] != '*') ++end;
  if (end == 0) return t.length;
  u64 next = skip_blanks(t, end);
  string_view stem{};
  if (next < t.length && t.data[next] == '*') {
    end = length_text_end(t, next + 1);
  } else if (pb_recognise_container_type(string_view{t.data, end}, &stem) == PB_TYPE_CONTAINER) {
    u64 of_end = word_end(t, next);
    if (of_end > next && pb_sv_ieq_cstr(string_view{t.data + next, of_end - next}, "OF")) {
      u64 name = skip_blanks(t, of_end);
      u64 name_end = word_end(t, name);
      if (name_end > name) end = name_end;
    }
  }
  for (;;) {
    u64 word = skip_blanks(t, end);
    u64 after = word_end(t, word);
    if (after == word || !pb_sv_ieq_cstr(string_view{t.data + word, after - word}, "PTR")) return end;
    end = after;
  }
}

// The words of an AS-type text that name the type: the text trimmed, up to
// a top-level comma ("LONG, b AS DOUBLE" is "LONG").
string_view type_words(string_view text) {
  string_view t = pb_trim(text);
  u64 comma = pb_find_char_top(t, ',');
  return comma == PB_NPOS ? t : pb_trim(string_view{t.data, comma});
}

// The word AS written before the empty type text `t` (where the source
// holds it), for a report at it; `t` itself otherwise.
string_view written_as(string_view t) {
  if (!t.data) return t;
  const char* p = t.data;
  for (int blanks = 0; blanks < 64 && pb_is_space(static_cast<u8>(p[-1])); ++blanks) --p;
  string_view as{p - 2, 2};
  return pb_sv_ieq_cstr(as, "AS") ? as : t;
}

// Reports `message` naming `words`, the type text of a declaration or a
// part of it or a name written with a suffix, unless this line's text was
// reported already.
comp_status refuse_type(comp_status* status, pb_frontend* fe, string_view words, text_span line,
                        const char* message) {
  if (!fe || !fe->module) return comp_status_ok(status);
  vector* refused = &fe->refused_types;
  if (!refused->data) KX_TRY(vector_init(status, refused, fe->module->arena, sizeof(pb_refused_type), 4));
  for (u64 i = 0; i < refused->count; ++i) {
    const pb_refused_type* seen = vector_get<pb_refused_type>(refused, i);
    if (seen->line.file_id == line.file_id && seen->line.start == line.start && sv_equal(seen->text, words))
      return comp_status_ok(status);
  }
  const pb_refused_type row{line, words};
  KX_TRY(vector_push(status, refused, &row));
  return pb_diag_named(status, fe, pb_span_of(fe, words, line), message, words);
}

comp_status refuse_unknown_type(comp_status* status, pb_frontend* fe, string_view words, text_span line) {
  return refuse_type(status, fe, words, line, "unknown type");
}

// Notes the pointee `name` of the pointer type `pointer` (LONG PTR PTR
// nests: the innermost pointer gets it) to be read when the declarations
// are scanned.
comp_status defer_pointee(comp_status* status, pb_frontend* fe, pb_type* pointer, string_view name, text_span line) {
  pb_type* holder = pointer;
  while (holder->element && holder->element->kind == PB_TYPE_POINTER) holder = holder->element;
  auto* element = arena_new<pb_type>(fe->module->arena);
  if (!element) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC pointer type");
  *element = pb_type_int();
  holder->element = element;
  vector* pending = &fe->pending_pointees;
  if (!pending->data) KX_TRY(vector_init(status, pending, fe->module->arena, sizeof(pb_pending_pointee), 4));
  const pb_pending_pointee row{element, name, line};
  return vector_push(status, pending, &row);
}

}  // namespace

comp_status pb_parse_type_text(comp_status* status, pb_frontend* fe, string_view text, text_span, pb_type* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_type_text");
  *out = pb_type{};
  string_view t = type_words(text);
  // An empty text, or one that names no type, is the default integer.
  if (t.length == 0 || !parse_named_type(fe, t, out)) *out = pb_type_int();
  return comp_status_ok(status);
}

namespace {
comp_status read_declared_type(comp_status* status, pb_frontend* fe, string_view t, text_span line, pb_type* out);
}  // namespace

comp_status pb_parse_declared_type(comp_status* status, pb_frontend* fe, string_view text, text_span line,
                                   pb_type* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_declared_type");
  *out = pb_type{};
  string_view t = type_words(text);
  // "LOCAL y AS" would declare the default integer in silence.
  if (t.length == 0) {
    *out = pb_type_int();
    if (!fe || !fe->module) return comp_status_ok(status);
    return pb_diag_named(status, fe, pb_span_of(fe, written_as(t), line), "a type word is needed after AS", sv("AS"));
  }
  // "DIM a(3) AS LONG AT p" would lay the array over the memory at p; a
  // declaration here always has storage of its own.
  u64 at = pb_find_keyword_top(t, "AT");
  if (at != PB_NPOS && at > 0) {
    *out = pb_type_int();
    return refuse_type(status, fe, pb_trim(string_view{t.data + at, t.length - at}), line,
                       "DIM ... AT is not supported: a variable or array is not laid over memory at an address");
  }
  // The type is read to its end; what stands after it is left to the
  // check of the statement's end, once the type itself is known.
  const u64 read = type_text_length(t);
  string_view left = pb_trim(string_view{t.data + read, t.length - read});
  t = pb_trim(string_view{t.data, read});
  const u64 errors = fe && fe->diagnostics ? fe->diagnostics->error_count : 0;
  KX_TRY(read_declared_type(status, fe, t, line, out));
  if (left.length == 0 || !fe || !fe->module || pb_errors_reported(fe, errors)) return comp_status_ok(status);
  pb_statement_left_text(status, fe, line, left, PB_TEXT_AFTER_STATEMENT);
  return *status;
}

namespace {

// The declared type `t` names, reported at `line` when it names none.
comp_status read_declared_type(comp_status* status, pb_frontend* fe, string_view t, text_span line, pb_type* out) {
  string_view bad_length{};
  if (!parse_named_type(fe, t, out, &bad_length)) {
    *out = pb_type_int();
    return refuse_unknown_type(status, fe, t, line);
  }
  // A fixed text's length that is no constant above 0 (STRING * 0, STRING *
  // n) would leave a text of any length: a record's layout would change.
  if (bad_length.data)
    return refuse_type(status, fe, bad_length, line, "the length of a fixed text must be a constant above 0");
  if (out->kind != PB_TYPE_POINTER) return comp_status_ok(status);
  // A BOOL is 1 byte in a record and 8 in a variable: one width read
  // through the pointer would be wrong for the other place.
  if (out->element && out->element->kind == PB_TYPE_BOOL)
    return refuse_type(status, fe, t, line,
                       "a BOOL PTR is not supported: a BOOL field is 1 byte and a BOOL variable 8, so write BYTE PTR "
                       "for a BOOL field and QUAD PTR for a BOOL variable");
  // "DUBLE PTR" points at no type: the words before a PTR of its own name
  // a type too ("PTR" alone points at anything).
  string_view target = t;
  while (target.length > 4 && ends_in_ptr_word(target))
    target = pb_trim(string_view{target.data, target.length - 3});
  pb_type pointed{};
  if (target.length == t.length || parse_named_type(fe, target, &pointed)) return comp_status_ok(status);
  // A record pointed at before its declaration, or from inside it (a
  // linked list's `nx AS Node PTR`): a pointer is 8 bytes whatever it
  // points at, so the name is read once every declaration is known.
  if (fe && fe->module && fe->scanning_declarations && pb_is_variable_name(target))
    return defer_pointee(status, fe, out, target, line);
  return refuse_unknown_type(status, fe, target, line);
}

}  // namespace

std::string pb_type_words(const pb_type& type) {
  switch (type.kind) {
    case PB_TYPE_UDT: return "a record";
    case PB_TYPE_ARRAY: return "an array";
    case PB_TYPE_POINTER: return "a pointer";
    case PB_TYPE_CONTAINER: return "a container";
    default: break;
  }
  std::string text = pb_type_kind_word(type.kind);
  if (type.fixed_length > 0 && !pb_type_is_pointed_text(type)) text += " * " + std::to_string(type.fixed_length);
  return text;
}

std::string pb_variable_words(const pb_type& type) {
  if (type.kind == PB_TYPE_ARRAY) return "an array of " + pb_type_words(type.element ? *type.element : pb_type_int());
  std::string words = pb_type_words(type);
  if (words.rfind("a ", 0) == 0 || words.rfind("an ", 0) == 0) return words;
  bool vowel = std::string("AEIOU").find(words[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + words + " variable";
}

namespace {

// INTEGER, LONG and QUAD: the kinds whose values are every signed 64-bit
// integer, each held in an i64 slot of its own width.
bool holds_whole_i64(pb_type_kind kind) {
  const pb_type_info& facts = pb_type_facts(kind);
  return facts.type_class == PB_CLASS_INTEGER && facts.size == 8 && facts.unsigned_bits == 0;
}

}  // namespace

bool pb_suffix_fits_type(pb_type_kind suffix, const pb_type& type) {
  const pb_type* held = &type;
  if (type.kind == PB_TYPE_ARRAY) held = type.element;
  if (suffix == PB_TYPE_INVALID || !held || held->kind == PB_TYPE_INVALID || suffix == held->kind) return true;
  return holds_whole_i64(suffix) && holds_whole_i64(held->kind);
}

bool pb_refuse_suffix_of_use(comp_status* status, pb_frontend* fe, string_view name, const pb_type& type,
                             const char* what, text_span line) {
  pb_type suffix{};
  pb_strip_suffix(name, &suffix);
  if (pb_suffix_fits_type(suffix.kind, type)) return false;
  std::string message = "the name's suffix gives it " + pb_type_kind_word(suffix.kind) + " and " + what + " " +
                        (type.kind == PB_TYPE_ARRAY ? pb_variable_words(type) : pb_type_words(type));
  if (!fe || !fe->module) return true;
  string_view kept = pb_arena_sv(fe->module->arena, string_view{message.data(), message.size()});
  (void)refuse_type(status, fe, name, line, kept.data ? kept.data : "the name's suffix gives it another type");  // the caller reads *status
  return true;
}

bool pb_refuse_suffix_against_as(comp_status* status, pb_frontend* fe, string_view name, string_view as_text,
                                 text_span line, pb_type* declared) {
  pb_type suffix{};
  pb_strip_suffix(name, &suffix);
  if (pb_suffix_fits_type(suffix.kind, *declared)) return false;
  // The type as read; text after it was the line's one message.
  string_view words = type_words(as_text);
  const u64 read = type_text_length(words);
  if (pb_trim(string_view{words.data + read, words.length - read}).length > 0) return false;
  std::string message = "the name's suffix gives it " + pb_type_kind_word(suffix.kind) + " and AS gives it " +
                        std::string(words.data, read);
  *declared = suffix;
  if (!fe || !fe->module) return true;
  string_view kept = pb_arena_sv(fe->module->arena, string_view{message.data(), message.size()});
  (void)refuse_type(status, fe, name, line, kept.data ? kept.data : "the name's suffix and AS give it two types");  // the caller reads *status
  return true;
}

comp_status pb_resolve_pending_pointees(comp_status* status, pb_frontend* fe) {
  for (u64 i = 0; i < fe->pending_pointees.count; ++i) {
    const pb_pending_pointee* p = vector_get<pb_pending_pointee>(&fe->pending_pointees, i);
    if (!parse_named_type(fe, p->name, p->element)) KX_TRY(refuse_unknown_type(status, fe, p->name, p->line));
  }
  fe->pending_pointees.count = 0;
  return comp_status_ok(status);
}

bool pb_type_text_names_type(pb_frontend* fe, string_view text, pb_type* out) {
  pb_type type{};
  string_view t = pb_trim(text);
  if (t.length == 0 || !parse_named_type(fe, t, &type)) return false;
  if (out) *out = type;
  return true;
}

pb_type pb_pointer_target_type(const pb_type& pointer) {
  const pb_type* pointee = pb_type_pointee(pointer);
  if (!pointee) return pb_type_from_kind(PB_TYPE_QUAD);
  pb_type target = *pointee;
  if (target.kind == PB_TYPE_STRINGZ && target.fixed_length <= 0) target.fixed_length = PB_POINTED_TEXT_LENGTH;
  return target;
}

}  // namespace korvex
