// Declaration specifiers, declarators, array suffixes, struct/union and enum
// bodies, and the constant globals that hold string literals.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frontend/c/c_attributes.h"
#include "frontend/c/c_parser.h"

namespace korvex {

// The keywords that begin declaration specifiers, one bit each.
static_assert(C_KW_COUNT <= 64, "a keyword set is one 64-bit word");
constexpr u64 c_keyword_bit(c_keyword k) { return 1ull << k; }
constexpr u64 c_builtin_type_keywords = [] {
  u64 bits = 0;
  for (c_keyword k : {C_KW_VOID, C_KW_CHAR, C_KW_SHORT, C_KW_INT, C_KW_FLOAT, C_KW_DOUBLE, C_KW_COMPLEX,
                      C_KW_COMPLEX_NAME, C_KW_LONG, C_KW_SIGNED, C_KW_UNSIGNED, C_KW_BOOL, C_KW_STRUCT, C_KW_UNION,
                      C_KW_ENUM, C_KW_CONST,
                      C_KW_VOLATILE, C_KW_RESTRICT, C_KW_ATOMIC, C_KW_THREAD_LOCAL, C_KW_THREAD_GNU, C_KW_ALIGNAS, C_KW_STATIC,
                      C_KW_EXTERN})
    bits |= c_keyword_bit(k);
  return bits;
}();

bool c_is_builtin_type_keyword_token(const c_token* token) {
  return token && token->kind == C_TOK_IDENT && (c_builtin_type_keywords >> token->keyword) & 1;
}

const c_typedef_entry* c_visible_typedef(c_parser* parser, const string_view* name) {
  // Most names are no typedef at all: those need no scope walk.
  if (!c_find_typedef(parser, name)) return nullptr;
  return c_lookup_name(parser->function_ctx, parser, name).type;
}

namespace {
const char* c_gnu_qualifier_message(const c_token& token);
}  // namespace

// __attribute__, __attribute or __declspec: the preprocessor lets through
// only the lists that hold an attribute the parser reads.
static bool c_is_attribute_word(const c_token* token) {
  u32 name_depth = 0;
  return token->kind == C_TOK_IDENT && token->keyword == C_KW_NONE && c_attribute_opener(token->text, &name_depth);
}

// asm, __asm or __asm__: a statement, a file-scope asm or a declarator's
// asm label, which korvex does not build.
static bool c_is_asm_word(const c_token* token) {
  return token->keyword == C_KW_ASM || token->keyword == C_KW_ASM_ALT || token->keyword == C_KW_ASM_ALT2;
}

bool c_is_type_token(c_parser* parser, const c_token* token) {
  if (!token || token->kind != C_TOK_IDENT) return false;
  // An attribute begins a declaration as a type word does; so does asm, as
  // a statement or at file scope, which the declaration's specifiers refuse.
  if (c_is_builtin_type_keyword_token(token) || c_is_attribute_word(token) || c_is_asm_word(token)) return true;
  // A GNU qualifier begins a declaration, which refuses it.
  if (token->keyword == C_KW_NONE && token->text.length > 2 && token->text.data[0] == '_' && c_gnu_qualifier_message(*token))
    return true;
  return c_visible_typedef(parser, &token->text) != nullptr;
}

namespace {

struct c_unsupported_name {
  string_view name{};
  const char* message{};
};

// Constructs the front end does not compile that are written as a name.
constexpr c_unsupported_name kUnsupportedNames[] = {
    {c_word("typeof"), "C typeof is not supported"},
    {c_word("__typeof"), "C typeof is not supported"},
    {c_word("__typeof__"), "C typeof is not supported"},
    {c_word("_Generic"), "C generic selection is not supported"},
    {c_word("__builtin_types_compatible_p"), "C type comparison builtin is not supported"},
};

// A GNU spelling of a qualifier is no C17 word, and read as a name it would
// leave the declaration's real words unexpected: it is refused naming it,
// with the word C17 writes, wherever a qualifier may stand.
const char* c_gnu_qualifier_message(const c_token& token) {
  if (token.kind != C_TOK_IDENT) return nullptr;
  static constexpr struct {
    const char* gnu;
    const char* message;
  } kSpellings[] = {
      {"__restrict", "GNU spelling of a C qualifier is not supported: write restrict"},
      {"__restrict__", "GNU spelling of a C qualifier is not supported: write restrict"},
      {"__const", "GNU spelling of a C qualifier is not supported: write const"},
      {"__const__", "GNU spelling of a C qualifier is not supported: write const"},
      {"__volatile", "GNU spelling of a C qualifier is not supported: write volatile"},
      {"__volatile__", "GNU spelling of a C qualifier is not supported: write volatile"},
  };
  for (const auto& row : kSpellings)
    if (sv_equal(token.text, sv(row.gnu))) return row.message;
  return nullptr;
}

}  // namespace

const char* c_unsupported_construct(string_view name) {
  for (const c_unsupported_name& row : kUnsupportedNames)
    if (c_sv_is(name, row.name)) return row.message;
  return nullptr;
}

bool c_at_attribute_brackets(const c_parser* p) {
  if (!c_tok_is(p, C_TOK_LBRACKET)) return false;
  c_parser look = *p;
  c_next(&look);
  return c_tok_is(&look, C_TOK_LBRACKET);
}

comp_status c_refuse_attribute_brackets(comp_status* status, c_parser* p) {
  const text_span at = p->token.span;
  // The name is the text up to the closing "]]" (or the line's end), cut short.
  constexpr u64 kLongestShown = 64;
  const u64 from = at.start + 2 <= p->text.length ? at.start + 2 : p->text.length;
  u64 to = from;
  while (to < p->text.length && to - from < kLongestShown && p->text.data[to] != '\n' &&
         !(p->text.data[to] == ']' && to + 1 < p->text.length && p->text.data[to + 1] == ']'))
    ++to;
  u64 first = from, last = to;
  while (first < last && (p->text.data[first] == ' ' || p->text.data[first] == '\t')) ++first;
  while (last > first && (p->text.data[last - 1] == ' ' || p->text.data[last - 1] == '\t')) --last;
  const string_view inside{p->text.data + first, last - first};
  return c_diag_named(status, p, &at, "C [[attribute]] syntax is not supported", inside);
}

u32 c_type_qualifier_flag_token(const c_parser* parser) {
  if (!parser) return 0;
  switch (parser->token.keyword) {
    case C_KW_CONST: return C_QUAL_CONST;
    case C_KW_VOLATILE: return C_QUAL_VOLATILE;
    case C_KW_RESTRICT: return C_QUAL_RESTRICT;
    case C_KW_ATOMIC: return C_QUAL_ATOMIC;
    default: return 0;
  }
}

u32 c_consume_type_qualifiers(c_parser* parser) {
  u32 bits = 0;
  for (u32 q; (q = c_type_qualifier_flag_token(parser)) != 0;) {
    bits |= q;
    c_next(parser);
  }
  return bits;
}

static arena* c_arena(c_parser* p) { return p->module->arena; }

c_type c_wrap_pointer(c_parser* p, const c_type* t) {
  if (t->kind == C_TYPE_FUNCTION) {
    // A pointer to a function type: the pointee is the result type, the
    // parameters convert the arguments of calls through the pointer.
    c_type out = c_type_ptr(t->elem);
    out.proto = t->proto;
    return out;
  }
  return c_type_ptr(c_shared_type(p, t));
}

c_type c_make_function_type(c_parser* p, const c_type& result, const c_function_proto* proto) {
  c_type t{};
  t.kind = C_TYPE_FUNCTION;
  t.ir = c_ir_ptr();
  t.size = 1;
  c_type returned = result;
  returned.is_static = returned.is_extern = returned.is_register = 0;
  returned.requested_align = 0;
  returned.alignas_written = 0;
  t.elem = c_shared_type(p, &returned);
  t.proto = proto;
  return t;
}

c_type c_function_pointee(const c_type& pointer) {
  c_type t{};
  t.kind = C_TYPE_FUNCTION;
  t.ir = c_ir_ptr();
  t.size = 1;
  t.elem = pointer.elem;
  t.proto = pointer.proto;
  return t;
}

comp_status c_refuse_keyword_name(comp_status* status, c_parser* p) {
  return c_diag_named(status, p, &p->token.span, "C keyword used as a name", p->token.text);
}

// struct-or-union-specifier = ("struct" | "union") ident? ("{" members "}")?
// `defined` tells whether a body was read.
static comp_status c_parse_record_specifier(comp_status* status, c_parser* p, c_type* out, bool* defined) {
  *defined = false;
  u8 is_union = c_tok_kw(p, C_KW_UNION) ? 1 : 0;
  c_next(p);
  if (c_at_attribute_brackets(p)) return c_refuse_attribute_brackets(status, p);
  // An aligned attribute after the keyword or after the body aligns the
  // record type itself: its alignment, and its size a multiple of it.
  u32 record_align = 0;
  KX_TRY(c_parse_attributes(status, p, &record_align));
  string_view tag{nullptr, 0};
  c_record_info* entry = nullptr;
  if (c_keyword_is_reserved(p->token.keyword)) return c_refuse_keyword_name(status, p);
  if (c_tok_is(p, C_TOK_IDENT)) {
    tag = p->token.text;
    const text_span tag_span = p->token.span;
    // The tags of the parameter lists being read come first (prototype
    // scope), then those of the unit.
    for (const c_prototype_scope* scope = p->prototype_scope; scope && !entry; scope = scope->outer)
      for (const c_prototype_tag* t = scope->tags; t && !entry; t = t->next)
        if (t->record->is_union == is_union && sv_equal(t->record->tag, tag)) entry = t->record;
    if (!entry) entry = c_find_record(p, &tag, is_union);
    c_next(p);
    if (entry) {
      tag = entry->tag;
    } else {
      tag = c_arena_sv(c_arena(p), &tag);  // a new tag keeps its own copy
      if (!tag.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C record");
      entry = arena_new<c_record_info>(c_arena(p));
      if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "C record");
      entry->tag = tag;
      entry->is_union = is_union;
      entry->align = 1;
      KX_TRY(vector_init(status, &entry->members, c_arena(p), sizeof(c_record_member), 0));
      if (p->in_parameters && p->prototype_scope) {
        // First named in a parameter list: a tag of that list alone, which
        // a later declaration of the tag outside it does not complete.
        auto* own = arena_new<c_prototype_tag>(c_arena(p));
        if (!own) return comp_status_fail(status, STATUS_NO_MEMORY, "C record");
        *own = c_prototype_tag{entry, p->prototype_scope->tags};
        p->prototype_scope->tags = own;
        const std::string text = std::string("'") + (is_union ? "union " : "struct ") +
                                 std::string(tag.data, tag.length) +
                                 "' declared inside parameter list will not be visible outside of this definition "
                                 "or declaration";
        KX_TRY(c_warn(status, p, &tag_span, text));
      } else {
        KX_TRY(c_add_record(status, p, entry));
      }
    }
  }
  if (c_tok_is(p, C_TOK_LBRACE)) {
    *defined = true;
    const text_span body_span = p->token.span;
    const bool file_scope = !p->function_ctx && !p->in_parameters;
    c_record_info fresh{};
    fresh.tag = tag;
    fresh.is_union = is_union;
    fresh.align = 1;
    fresh.has_body = 1;
    fresh.body_at_file_scope = file_scope ? 1 : 0;
    KX_TRY(vector_init(status, &fresh.members, c_arena(p), sizeof(c_record_member), 8));
    KX_TRY(c_parse_record_body(status, p, &fresh));
    KX_TRY(c_parse_attributes(status, p, &record_align));
    if (record_align > fresh.align) {
      fresh.align = record_align;
      fresh.size = c_align_up_u32(fresh.size, record_align);
      if (fresh.size > IR_AGGREGATE_MAX_BYTES) return c_diag(status, p, &body_span, "C record is too large");
    }
    if (!entry) {
      entry = arena_new<c_record_info>(c_arena(p));
      if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "anonymous struct");
      *entry = fresh;
    } else if (!entry->has_body) {
      *entry = fresh;
    } else {
      // Types already made point at the entry: its layout never changes.
      if (file_scope && entry->body_at_file_scope)
        return c_diag_named(status, p, &body_span, "C struct or union tag defined twice", entry->tag);
      if (!c_record_same_members(entry, &fresh))
        return c_diag_named(status, p, &body_span, "C struct or union tag defined again with other members", entry->tag);
      entry->body_at_file_scope |= fresh.body_at_file_scope;
    }
  }
  c_type t{};
  t.kind = C_TYPE_RECORD;
  if (entry) {
    t.record = entry;
    t.size = entry->size ? entry->size : 1;
  } else {
    t.size = 8;
  }
  t.ir = c_ir_array_bytes(t.size);
  *out = t;
  return comp_status_ok(status);
}

// gcc lays an enumeration out as its integer type whatever alignment an
// attribute on the enumeration asks for, after `enum` or after its list
// (enum __attribute__((aligned(8))) E is 4 bytes aligned at 4, and so is an
// object declared with it): such an attribute is read and changes nothing.
static comp_status c_parse_enum_attributes(comp_status* status, c_parser* p) {
  u32 layout_unchanged = 0;
  return c_parse_attributes(status, p, &layout_unchanged);
}

// A new enumeration, int until its list is read, which its tag (if any)
// names from here on.
static comp_status c_declare_enumeration(comp_status* status, c_parser* p, string_view tag, c_enum_tag** out) {
  c_enum_tag* entry = arena_new<c_enum_tag>(c_arena(p));
  if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "C enum tag");
  entry->tag = tag.data ? tag : string_view{nullptr, 0};
  entry->type = c_type_int(0);
  entry->type.enumeration = entry;
  if (entry->tag.length && p->enum_tags)
    KX_TRY(hash_map_put(status, p->enum_tags, &entry->tag, reinterpret_cast<u64>(entry)));
  *out = entry;
  return comp_status_ok(status);
}

// enum-specifier = "enum" attributes? ident? ("{" enumerator-list "}" attributes?)?
// The type is the enumeration's (C11 6.7.2.3): a tag names one from its
// first mention on, which its list completes. `defined` tells whether a
// list was read.
static comp_status c_parse_enum_specifier(comp_status* status, c_parser* p, c_type* out, string_view* tag,
                                          bool* defined) {
  c_next(p);
  KX_TRY(c_parse_enum_attributes(status, p));
  *tag = string_view{nullptr, 0};
  *defined = false;
  c_enum_tag* entry = nullptr;
  text_span tag_span{};
  if (c_keyword_is_reserved(p->token.keyword)) return c_refuse_keyword_name(status, p);
  if (c_tok_is(p, C_TOK_IDENT)) {
    if (p->enum_tags) entry = reinterpret_cast<c_enum_tag*>(hash_map_get(p->enum_tags, &p->token.text));
    *tag = entry ? entry->tag : c_arena_sv(c_arena(p), &p->token.text);  // a new tag keeps its own copy
    if (!tag->data) return comp_status_fail(status, STATUS_NO_MEMORY, "C enum tag");
    tag_span = p->token.span;
    c_next(p);
  }
  const bool list = c_tok_is(p, C_TOK_LBRACE);
  const bool file_scope = !p->function_ctx && !p->in_parameters;
  if (list && entry && entry->has_list && file_scope && entry->list_at_file_scope)
    return c_diag_named(status, p, &tag_span, "C enum tag defined twice", entry->tag);
  // The tag is known from its first mention: a declaration may name it
  // before its list, which gives all of them its type.
  if (!entry) KX_TRY(c_declare_enumeration(status, p, *tag, &entry));
  if (!list) {
    *out = entry->type;
    return comp_status_ok(status);
  }
  *defined = true;
  KX_TRY(c_parse_enum_body_constants(status, p, out));
  KX_TRY(c_parse_enum_attributes(status, p));
  // A list in a block that gives its tag another type declares an
  // enumeration of its own.
  if (entry->has_list && (out->size != entry->type.size || out->is_unsigned != entry->type.is_unsigned))
    KX_TRY(c_declare_enumeration(status, p, *tag, &entry));
  // Mentions before the list took the int an enumeration starts as.
  if (p->enum_retyped && (out->size != entry->type.size || out->is_unsigned != entry->type.is_unsigned))
    *p->enum_retyped = 1;
  out->enumeration = entry;
  entry->type = *out;
  entry->has_list = 1;
  entry->list_at_file_scope |= file_scope ? 1 : 0;
  return comp_status_ok(status);
}

static comp_status c_parse_pointer_levels(comp_status* status, c_parser* p, c_type* t);

namespace {

bool c_enum_fields_stale(const c_type& t) {
  const c_enum_tag* e = t.enumeration;
  return e && e->has_list && (t.size != e->type.size || t.is_unsigned != e->type.is_unsigned);
}

bool c_params_need_reread(const vector& params);

bool c_type_needs_reread(const c_type* t) {
  for (; t; t = t->elem)
    if (c_enum_fields_stale(*t) || (t->proto && c_params_need_reread(t->proto->params))) return true;
  return false;
}

bool c_params_need_reread(const vector& params) {
  for (u64 i = 0; i < params.count; ++i)
    if (c_type_needs_reread(&vector_get<c_param_decl>(&params, i)->type)) return true;
  return false;
}

}  // namespace

c_type c_type_reread(c_parser* p, const c_type& t) {
  if ((p->enum_retyped && !*p->enum_retyped) || !c_type_needs_reread(&t)) return t;
  c_type out = t;
  if (c_enum_fields_stale(out)) {
    const c_type& own = out.enumeration->type;
    out.ir = own.ir;
    out.size = own.size;
    out.is_unsigned = own.is_unsigned;
  }
  // What cannot be copied for want of memory stays as it was.
  if (out.elem && c_type_needs_reread(out.elem)) {
    const c_type elem = c_type_reread(p, *out.elem);
    if (c_type* shared = c_shared_type(p, &elem)) out.elem = shared;
    if (out.kind == C_TYPE_ARRAY && out.array_len > 0) out.size = static_cast<u32>(elem.size * out.array_len);
  }
  if (out.proto && c_params_need_reread(out.proto->params)) {
    auto* proto = arena_new<c_function_proto>(c_arena(p));
    if (proto) {
      *proto = *out.proto;
      c_reread_params(p, &proto->params);
      out.proto = proto;
    }
  }
  return out;
}

void c_reread_params(c_parser* p, vector* params) {
  if ((p->enum_retyped && !*p->enum_retyped) || !c_params_need_reread(*params)) return;
  vector own{};
  comp_status s{};
  if (!comp_status_is_ok(vector_init(&s, &own, c_arena(p), sizeof(c_param_decl), params->count))) return;
  for (u64 i = 0; i < params->count; ++i) {
    c_param_decl param = *vector_get<c_param_decl>(params, i);
    param.type = c_type_reread(p, param.type);
    if (!comp_status_is_ok(vector_push(&s, &own, &param))) return;
  }
  *params = own;
}

comp_status c_parse_type(comp_status* status, c_parser* p, c_type* out) {
  KX_TRY(c_parse_decl_specifiers(status, p, out));
  // The storage class and the alignment asked for belong to the
  // declaration: they stay with the declared type, not with a pointee.
  const c_type specified = *out;
  out->requested_align = 0;
  out->alignas_written = 0;
  KX_TRY(c_parse_pointer_levels(status, p, out));
  out->is_static = specified.is_static;
  out->is_extern = specified.is_extern;
  out->is_register = specified.is_register;
  out->requested_align = specified.requested_align;
  out->alignas_written = specified.alignas_written;
  return comp_status_ok(status);
}

comp_status c_parse_type_name(comp_status* status, c_parser* p, c_type* out) {
  KX_TRY(c_parse_type(status, p, out));
  return c_parse_declarator_name(status, p, out, nullptr);
}

namespace {

// The type specifier words of declaration specifiers, and the words each
// may stand with (C11 6.7.2): "long" twice, a sign with the integer words,
// "long double", "_Complex" with a floating word. A struct, union or enum
// specifier and a typedef name stand alone.
enum c_spec_word : u8 {
  SPEC_VOID, SPEC_CHAR, SPEC_SHORT, SPEC_INT, SPEC_LONG, SPEC_FLOAT, SPEC_DOUBLE,
  SPEC_SIGNED, SPEC_UNSIGNED, SPEC_BOOL, SPEC_COMPLEX, SPEC_NAMED, SPEC_WORD_COUNT,
};
constexpr u32 spec_bit(c_spec_word w) { return 1u << w; }
constexpr u32 kSpecSigns = spec_bit(SPEC_SIGNED) | spec_bit(SPEC_UNSIGNED);
constexpr u32 kSpecSigned = spec_bit(SPEC_CHAR) | spec_bit(SPEC_SHORT) | spec_bit(SPEC_INT) | spec_bit(SPEC_LONG);
constexpr u32 kSpecPartners[SPEC_WORD_COUNT] = {
    /* void */ 0,
    /* char */ kSpecSigns,
    /* short */ kSpecSigns | spec_bit(SPEC_INT),
    /* int */ kSpecSigns | spec_bit(SPEC_SHORT) | spec_bit(SPEC_LONG),
    /* long */ kSpecSigns | spec_bit(SPEC_INT) | spec_bit(SPEC_LONG) | spec_bit(SPEC_DOUBLE) | spec_bit(SPEC_COMPLEX),
    /* float */ spec_bit(SPEC_COMPLEX),
    /* double */ spec_bit(SPEC_LONG) | spec_bit(SPEC_COMPLEX),
    /* signed */ kSpecSigned,
    /* unsigned */ kSpecSigned,
    /* bool */ 0,
    /* _Complex */ spec_bit(SPEC_FLOAT) | spec_bit(SPEC_DOUBLE) | spec_bit(SPEC_LONG),
    /* struct, union, enum, typedef name */ 0,
};

// The specifier word of each keyword; SPEC_WORD_COUNT for the others.
constexpr std::array<u8, C_KW_COUNT> kSpecWordOf = [] {
  std::array<u8, C_KW_COUNT> words{};
  for (u8& w : words) w = SPEC_WORD_COUNT;
  words[C_KW_VOID] = SPEC_VOID;
  words[C_KW_CHAR] = SPEC_CHAR;
  words[C_KW_SHORT] = SPEC_SHORT;
  words[C_KW_INT] = SPEC_INT;
  words[C_KW_LONG] = SPEC_LONG;
  words[C_KW_FLOAT] = SPEC_FLOAT;
  words[C_KW_DOUBLE] = SPEC_DOUBLE;
  words[C_KW_SIGNED] = SPEC_SIGNED;
  words[C_KW_UNSIGNED] = SPEC_UNSIGNED;
  words[C_KW_BOOL] = SPEC_BOOL;
  words[C_KW_COMPLEX] = words[C_KW_COMPLEX_NAME] = SPEC_COMPLEX;
  words[C_KW_STRUCT] = words[C_KW_UNION] = words[C_KW_ENUM] = SPEC_NAMED;
  return words;
}();

// Adds a word to those seen; false when C does not allow the combination.
bool c_spec_add(u32* seen, u32* longs, c_spec_word w) {
  const bool repeated = *seen & spec_bit(w);
  if (w == SPEC_LONG && (*longs == 2 || (*longs == 1 && (*seen & spec_bit(SPEC_DOUBLE))))) return false;
  if (w == SPEC_DOUBLE && *longs == 2) return false;
  if (repeated && w != SPEC_LONG) return false;
  if (*seen & ~spec_bit(w) & ~kSpecPartners[w]) return false;  // a word seen that may not stand with w
  *seen |= spec_bit(w);
  if (w == SPEC_LONG) ++*longs;
  return true;
}

}  // namespace

// Adds qualifiers to a type. Those of an array type belong to its element
// type: const A, with A a typedef of int[3], is an array of 3 const int.
comp_status c_qualify(comp_status* status, c_parser* p, c_type* t, u32 quals) {
  if (!quals) return comp_status_ok(status);
  if (t->kind != C_TYPE_ARRAY || !t->elem) {
    t->qualifiers |= quals;
    return comp_status_ok(status);
  }
  c_type* elem = c_arena_copy_type(c_arena(p), t->elem);
  if (!elem) return comp_status_fail(status, STATUS_NO_MEMORY, "C qualified array");
  t->elem = elem;
  return c_qualify(status, p, elem, quals);
}

void c_apply_alignment(const c_parser* p, c_type* t, u32 requested, bool named) {
  if (requested == 0) return;
  // A typedef name's or a type name's alignment is the one asked for, lower
  // or higher than the type's own (gcc's aligned attribute); an object's or
  // a member's is raised only.
  if (p->declaring_typedef || !named) {
    if (requested != c_type_align(t)) t->align = requested;
  } else if (requested > c_type_align(t)) {
    t->align = requested;
  }
}

// An alignment asked for by _Alignas or an aligned attribute: a power of two
// (0, which asks for nothing, passes) up to C_MAX_ALIGNMENT, else refused at
// `at` naming what was written.
static comp_status c_check_alignment(comp_status* status, c_parser* p, const text_span* at, i64 align,
                                     const std::string& written) {
  string_view name{written.data(), written.size()};
  if (align < 0 || (align & (align - 1)) != 0)
    return c_diag_named(status, p, at, "requested C alignment is not a power of 2", c_arena_sv(c_arena(p), &name));
  if (align > C_MAX_ALIGNMENT)
    return c_diag_named(status, p, at, "requested C alignment is above the largest korvex makes, 4096",
                        c_arena_sv(c_arena(p), &name));
  return comp_status_ok(status);
}

// An asm label stands where attributes do, after a declarator, and an asm
// statement where a declaration's specifiers begin: both meet
// c_parse_attributes, which refuses them.
bool c_at_attribute(const c_parser* p) { return p && (c_is_attribute_word(&p->token) || c_is_asm_word(&p->token)); }

// __attribute__ (( attribute, ... )) or __declspec ( attribute, ... ),
// repeated: the largest alignment an aligned attribute among them asks
// for, into *requested. `aligned` alone asks for 16, the largest alignment
// a type has on this target. The preprocessor keeps only the lists that
// hold an attribute the parser reads (c_attribute_of); the others among
// them change nothing and are passed over with their arguments.
comp_status c_parse_attributes(comp_status* status, c_parser* p, u32* requested) {
  while (c_at_attribute(p)) {
    if (c_is_asm_word(&p->token)) return c_diag_named(status, p, &p->token.span, "C asm is not supported", p->token.text);
    u32 name_depth = 0;
    c_attribute_opener(p->token.text, &name_depth);
    const bool declspec = name_depth == 0;
    c_next(p);
    const char* opened = declspec ? "expected '(' after __declspec" : "expected '(' after __attribute__";
    KX_TRY(c_expect(status, p, C_TOK_LPAREN, opened));
    if (!declspec) KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '((' after __attribute__"));
    while (!c_tok_is(p, C_TOK_RPAREN)) {
      if (!c_tok_is(p, C_TOK_IDENT)) return c_diag_expected(status, p, C_TOK_RPAREN, "expected C attribute name");
      const c_attribute_fact fact = c_attribute_of(p->token.text);
      if (fact.row == C_ATTRIBUTE_REFUSED) return c_diag_named(status, p, &p->token.span, fact.refusal, p->token.text);
      const bool aligned = fact.parsed == C_PARSED_ALIGNED;
      const text_span at = p->token.span;
      c_next(p);
      if (aligned && c_tok_is(p, C_TOK_LPAREN)) {
        c_next(p);
        const u64 start = p->token.span.start;
        i64 align = 0;
        if (!c_read_constant_expression(p, &align) || !c_tok_is(p, C_TOK_RPAREN))
          return c_diag(status, p, &p->token.span, "C aligned attribute needs an integer constant expression");
        const std::string written = "aligned(" + std::string(p->text.data + start, p->previous_end - start) + ")";
        KX_TRY(c_check_alignment(status, p, &at, align, written));
        c_next(p);
        *requested = std::max(*requested, static_cast<u32>(align));
      } else if (aligned) {
        *requested = std::max(*requested, 16u);
      } else if (c_tok_is(p, C_TOK_LPAREN)) {
        for (u32 depth = 0;; c_next(p)) {
          if (c_tok_is(p, C_TOK_END)) return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after C attribute");
          if (c_tok_is(p, C_TOK_LPAREN)) depth++;
          if (c_tok_is(p, C_TOK_RPAREN) && --depth == 0) break;
        }
        c_next(p);
      }
      if (!c_tok_is(p, C_TOK_COMMA)) break;
      c_next(p);
    }
    KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after C attribute list"));
    if (!declspec) KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected '))' after C attribute list"));
  }
  return comp_status_ok(status);
}

// _Alignas ( type-name ) or _Alignas ( constant-expression ): the alignment
// asked for, the largest of several. One the compiler cannot read is
// refused naming it.
static comp_status c_parse_alignas(comp_status* status, c_parser* p, u32* requested) {
  const text_span at = p->token.span;
  // C11 6.7.5: an alignment specifier declares no typedef (gcc's aligned
  // attribute does).
  if (p->declaring_typedef)
    return c_diag_named(status, p, &at, "C _Alignas cannot apply to a typedef; __attribute__((aligned(n))) can",
                        p->token.text);
  c_next(p);
  if (!c_tok_is(p, C_TOK_LPAREN)) return c_diag_expected(status, p, C_TOK_LPAREN, "expected '(' after _Alignas");
  c_next(p);
  const u64 start = p->token.span.start;
  u64 end = start;
  i64 align = -1;
  if (c_is_type_token(p, &p->token)) {
    c_type named{};
    KX_TRY(c_parse_type_name(status, p, &named));
    align = c_type_align(&named);
  } else {
    for (u32 depth = 0; !(depth == 0 && c_tok_is(p, C_TOK_RPAREN)); c_next(p)) {
      if (c_tok_is(p, C_TOK_END)) return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after _Alignas");
      if (c_tok_is(p, C_TOK_LPAREN)) depth++;
      if (c_tok_is(p, C_TOK_RPAREN)) depth--;
      end = p->token.span.end;
    }
    string_view operand{p->text.data + start, end - start};
    const std::string written = "_Alignas(" + std::string(operand.data, operand.length) + ")";
    if (!c_eval_constant_expression(p, operand, &align))
      return c_diag_named(status, p, &at, "C _Alignas needs an integer constant expression or a type name",
                          c_arena_sv(c_arena(p), &operand));
    KX_TRY(c_check_alignment(status, p, &at, align, written));
  }
  if (!c_tok_is(p, C_TOK_RPAREN)) return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after _Alignas");
  c_next(p);
  // _Alignas(0) asks for nothing.
  *requested = std::max(*requested, static_cast<u32>(align));
  return comp_status_ok(status);
}

bool c_typedef_among_specifiers(const c_parser* parser) {
  if (!parser->typedef_after_words) return false;
  c_parser look = *parser;
  bool typed = false;
  // The specifiers of a declaration are a few words; a struct's body ends
  // the look (`struct s { ... } typedef t;` stays refused below).
  for (u32 words = 0; words < 64 && c_tok_is(&look, C_TOK_IDENT); ++words) {
    const c_keyword w = look.token.keyword;
    if (w == C_KW_TYPEDEF) return words > 0;
    if (w == C_KW_STRUCT || w == C_KW_UNION || w == C_KW_ENUM) {
      c_next(&look);
      if (c_at_attribute(&look) || !c_tok_is(&look, C_TOK_IDENT)) return false;
      c_next(&look);
      typed = true;
      continue;
    }
    if (w == C_KW_ALIGNAS || c_at_attribute(&look)) {
      // The word and its parenthesised operand.
      c_next(&look);
      if (!c_tok_is(&look, C_TOK_LPAREN)) return false;
      for (u32 depth = 0; !c_tok_is(&look, C_TOK_END);) {
        if (c_tok_is(&look, C_TOK_LPAREN)) ++depth;
        if (c_tok_is(&look, C_TOK_RPAREN) && --depth == 0) break;
        c_next(&look);
      }
      c_next(&look);
      continue;
    }
    if (w >= C_KW_VOID && w <= C_KW_ALIGNAS) {
      typed = typed || w <= C_KW_ENUM;
      c_next(&look);
      continue;
    }
    if (w != C_KW_NONE || typed || !c_visible_typedef(&look, &look.token.text)) return false;
    typed = true;
    c_next(&look);
  }
  return false;
}

static bool c_is_storage_class(c_keyword w) {
  return w == C_KW_STATIC || w == C_KW_EXTERN || w == C_KW_REGISTER || w == C_KW_AUTO || w == C_KW_TYPEDEF;
}

// Takes the storage class the parser stands on into `seen`, the one the
// specifiers have so far (C_KW_NONE: none); a second one is refused there.
static comp_status c_add_storage_class(comp_status* status, c_parser* p, c_keyword* seen) {
  if (*seen == p->token.keyword)
    return c_diag_named(status, p, &p->token.span, "duplicate C storage class", p->token.text);
  if (*seen != C_KW_NONE)
    return c_diag_named(status, p, &p->token.span, "multiple C storage classes in declaration specifiers",
                        p->token.text);
  *seen = p->token.keyword;
  return comp_status_ok(status);
}

// Where declaration specifiers name no type: a GNU qualifier, a type of a
// header not included, a declaration that leaves its type to be int (C89's
// implicit int: a name then '(', '=', ';', ',' or '['), or no type at all.
static comp_status c_refuse_missing_type(comp_status* status, c_parser* p) {
  const c_token& met = p->token;
  if (const char* refused = c_gnu_qualifier_message(met)) return c_diag_named(status, p, &met.span, refused, met.text);
  if (met.kind == C_TOK_IDENT && met.keyword == C_KW_NONE) {
    if (const char* header = c_missing_header(p, met.text)) {
      const std::string message = std::string("unknown C type name; did you forget to #include ") + header + "?";
      return c_diag_named(status, p, &met.span, message.c_str(), met.text);
    }
    c_parser look = *p;
    c_next(&look);
    if (c_tok_is(&look, C_TOK_LPAREN) || c_tok_is(&look, C_TOK_ASSIGN) || c_tok_is(&look, C_TOK_SEMI) ||
        c_tok_is(&look, C_TOK_COMMA) || c_tok_is(&look, C_TOK_LBRACKET))
      return c_diag_named(status, p, &met.span, "C declaration without a type (implicit int) is not supported",
                          met.text);
  }
  return c_diag_named(status, p, &met.span, "expected C type specifier", met.text);
}

comp_status c_parse_decl_specifiers(comp_status* status, c_parser* p, c_type* out) {
  if (!out || !p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_type");
  c_type t{};
  u32 longs = 0, quals = 0, words = 0, word_longs = 0, requested_align = 0;
  bool alignas_written = false;
  // A struct, union or enum body read among the specifiers: a type word
  // after it is most likely the next declaration, its ';' forgotten.
  const char* defined = nullptr;
  string_view defined_tag{nullptr, 0};
  u32 defined_end = 0;  // where the body's '}' ends
  c_token after_body{};  // the token after that '}'
  auto word = [&](c_spec_word w) {
    if (c_spec_add(&words, &word_longs, w)) return true;
    if (defined)
      (void)c_diag_missing_semicolon(status, p, defined_end, defined, defined_tag, &after_body);  // returned on false
    else
      (void)c_diag(status, p, &p->token.span, "invalid combination of C type specifiers");
    return false;
  };
  bool v_void = false, v_char = false, v_short = false, v_spec = false,
       v_float = false, v_double = false, v_complex = false, v_bool = false, v_enum = false, v_unsigned = false,
       complete = false;
  // The storage class written, one at most (C11 6.7.1p2): a typedef's
  // specifiers follow its own keyword, unless it stands among them.
  c_keyword storage = p->declaring_typedef && !p->typedef_to_come ? C_KW_TYPEDEF : C_KW_NONE;
  while (c_tok_is(p, C_TOK_IDENT)) {
    const c_keyword w = p->token.keyword;
    u32 q = c_type_qualifier_flag_token(p);
    const c_typedef_entry* named = !v_spec && !complete ? c_visible_typedef(p, &p->token.text) : nullptr;
    if (const u8 spec = kSpecWordOf[w]; !named && spec != SPEC_WORD_COUNT) {
      if (!word(static_cast<c_spec_word>(spec))) return *status;
    }
    if (c_is_storage_class(w)) KX_TRY(c_add_storage_class(status, p, &storage));
    if (w == C_KW_STATIC || w == C_KW_EXTERN) {
      // Kept in `storage`.
    } else if (q) {
      quals |= q;
    } else if (w == C_KW_TYPEDEF) {
      // Taken as a storage class above where c_typedef_among_specifiers
      // told the declaration apart before its first word (`int typedef
      // t;`); elsewhere (after a struct's body, in a parameter or a
      // member) it is refused.
      if (!p->declaring_typedef || !p->typedef_to_come)
        return c_diag_named(status, p, &p->token.span,
                            "C typedef after other declaration specifiers is not supported here: write it first",
                            p->token.text);
      p->typedef_to_come = 0;
    } else if ((w == C_KW_REGISTER || w == C_KW_AUTO) && !p->function_ctx && !p->in_parameters) {
      // Outside every function an object lives for the whole run: it has
      // no automatic storage and no register to be kept in.
      return c_diag_named(status, p, &p->token.span, "C storage class not allowed at file scope", p->token.text);
    } else if (w == C_KW_REGISTER || w == C_KW_AUTO || w == C_KW_INLINE || w == C_KW_NORETURN ||
               w == C_KW_INLINE_ALT || w == C_KW_INLINE_ALT2) {
    } else if (w == C_KW_THREAD_LOCAL || w == C_KW_THREAD_GNU) {
      // An object of each thread's own would be one object that every
      // thread shares.
      return c_diag_named(status, p, &p->token.span, "C thread-local storage is not supported", p->token.text);
    } else if (w == C_KW_ALIGNAS) {
      KX_TRY(c_parse_alignas(status, p, &requested_align));
      alignas_written = true;
      continue;
    } else if (c_at_attribute(p)) {
      KX_TRY(c_parse_attributes(status, p, &requested_align));
      continue;
    } else if (named) {
      // Anything after a typedef name but qualifiers, storage classes and
      // another type word belongs to the declarator (T T; declares T).
      if (!word(SPEC_NAMED)) return *status;
      t = c_type_with_record_size(named->type);
      t.is_static = 0;
      t.is_extern = 0;
      v_spec = true;
      complete = true;
    } else if (w == C_KW_UNSIGNED) {
      v_unsigned = v_spec = true;
    } else if (w == C_KW_SIGNED) {
      v_spec = true;
    } else if (w == C_KW_VOID) {
      v_void = v_spec = true;
    } else if (w == C_KW_CHAR) {
      v_char = v_spec = true;
    } else if (w == C_KW_SHORT) {
      v_short = v_spec = true;
    } else if (w == C_KW_INT) {
      v_spec = true;
    } else if (w == C_KW_FLOAT) {
      v_float = v_spec = true;
    } else if (w == C_KW_DOUBLE) {
      v_double = v_spec = true;
    } else if (w == C_KW_COMPLEX || w == C_KW_COMPLEX_NAME) {
      v_complex = v_spec = true;
    } else if (w == C_KW_BOOL) {
      v_bool = v_spec = true;
    } else if (w == C_KW_LONG) {
      longs++;
      v_spec = true;
    } else if (w == C_KW_STRUCT || w == C_KW_UNION) {
      bool body = false;
      KX_TRY(c_parse_record_specifier(status, p, &t, &body));
      if (body) {
        defined = w == C_KW_UNION ? "expected ';' after C union definition" : "expected ';' after C struct definition";
        defined_tag = t.record ? t.record->tag : string_view{nullptr, 0};
        defined_end = p->previous_end;
        after_body = p->token;
      }
      v_spec = complete = true;
      continue;
    } else if (w == C_KW_ENUM) {
      v_enum = v_spec = complete = true;
      bool body = false;
      KX_TRY(c_parse_enum_specifier(status, p, &t, &defined_tag, &body));
      if (body) {
        defined = "expected ';' after C enum definition";
        defined_end = p->previous_end;
        after_body = p->token;
      }
      continue;
    } else {
      break;
    }
    c_next(p);
  }
  if (c_at_attribute_brackets(p)) return c_refuse_attribute_brackets(status, p);
  if (const char* refusal = !v_spec && c_tok_is(p, C_TOK_IDENT) ? c_unsupported_construct(p->token.text) : nullptr)
    return c_diag_named(status, p, &p->token.span, refusal, p->token.text);
  if (!v_spec) return c_refuse_missing_type(status, p);
  quals |= c_consume_type_qualifiers(p);
  if (!complete) {
    if (v_void && !v_char && !v_short && !v_bool && !v_float && !v_double && !v_complex && !v_enum && longs == 0) {
      t = c_type_void();
    } else if (v_float || v_double) {
      t = c_type_float(v_float && !v_double ? 1 : 0);
      t.is_long = v_double && longs == 1 ? 1 : 0;
    } else if (v_bool) {
      t = c_type_bool();
    } else {
      u32 size = v_char ? 1 : v_short ? 2 : longs >= 2 ? 8 : 4;
      t = c_type_int_sized(v_unsigned ? 1 : 0, size);
      t.is_long = longs == 1 ? 1 : 0;
      t.is_char = v_char && !(words & kSpecSigns) ? 1 : 0;
    }
  }
  if (v_complex) {
    t = c_type_complex(v_float && !v_double ? 1 : 0);
  }
  KX_TRY(c_qualify(status, p, &t, quals));
  t.requested_align = requested_align;
  t.alignas_written = alignas_written ? 1 : 0;
  t.is_static = storage == C_KW_STATIC ? 1 : 0;
  t.is_extern = storage == C_KW_EXTERN ? 1 : 0;
  t.is_register = storage == C_KW_REGISTER ? 1 : 0;
  *out = t;
  return comp_status_ok(status);
}

// Pointer levels with their qualifiers: `* const *` and the like.
// pointer = ("*" (type-qualifier | attribute)*)*
// An aligned attribute among a pointer's qualifiers is one of that pointer
// type: it gets the alignment asked for, lower or higher than its own, as
// gcc gives it (int * __attribute__((aligned(16))) p aligns p).
static comp_status c_parse_pointer_levels(comp_status* status, c_parser* p, c_type* t) {
  while (c_tok_is(p, C_TOK_STAR)) {
    c_next(p);
    *t = c_wrap_pointer(p, t);
    for (;;) {
      t->qualifiers |= c_consume_type_qualifiers(p);
      if (!c_at_attribute(p)) break;
      u32 requested = 0;
      KX_TRY(c_parse_attributes(status, p, &requested));
      if (requested) t->align = requested;
    }
  }
  return comp_status_ok(status);
}

// The declared name into *n, when the current token is one (else empty).
// A keyword names nothing: it is refused there.
static comp_status c_parse_declared_name(comp_status* status, c_parser* p, string_view* n, text_span* name_span) {
  *n = string_view{nullptr, 0};
  if (!c_tok_is(p, C_TOK_IDENT)) return comp_status_ok(status);
  if (c_keyword_is_reserved(p->token.keyword)) return c_refuse_keyword_name(status, p);
  *n = c_arena_sv(c_arena(p), &p->token.text);
  if (!n->data) return comp_status_fail(status, STATUS_NO_MEMORY, "C declared name");
  if (name_span) *name_span = p->token.span;
  c_next(p);
  return comp_status_ok(status);
}

// Where the parser stands in the token stream; reading a parenthesised
// declarator after the suffixes that follow it goes back and forth.
struct c_token_position {
  u64 pos{};
  c_token token{};
  u32 line{};
  u32 previous_end{};
};

static c_token_position c_position_of(const c_parser* p) {
  return c_token_position{p->pos, p->token, p->line, p->previous_end};
}

static void c_move_to(c_parser* p, const c_token_position& at) {
  p->pos = at.pos;
  p->token = at.token;
  p->line = at.line;
  p->previous_end = at.previous_end;
}

// Past the ")" that closes the "(" the parser stands on; false when the
// text ends first.
static bool c_skip_parenthesised(c_parser* p) {
  u32 open = 0;
  do {
    if (c_tok_is(p, C_TOK_END)) return false;
    if (c_tok_is(p, C_TOK_LPAREN)) open++;
    if (c_tok_is(p, C_TOK_RPAREN)) open--;
    c_next(p);
  } while (open > 0);
  return true;
}

// Past the attributes the parser stands on, with their parenthesised
// arguments (a look-ahead: nothing is checked).
static void c_skip_attributes(c_parser* p) {
  while (c_at_attribute(p)) {
    c_next(p);
    if (c_tok_is(p, C_TOK_LPAREN) && !c_skip_parenthesised(p)) return;
  }
}

// Whether the '(' the parser stands on, where a direct declarator begins,
// opens a parameter list (an abstract function declarator: int (int x),
// int (void), int ()) rather than a declarator in parentheses (int (*p),
// int (x)). A typedef name there is a parameter's type, never a declared
// name (C11 6.7.6.3p11).
static bool c_abstract_function_ahead(const c_parser* p) {
  if (!c_tok_is(p, C_TOK_LPAREN)) return false;
  c_parser look = *p;
  c_next(&look);
  c_skip_attributes(&look);
  return c_tok_is(&look, C_TOK_RPAREN) || c_tok_is(&look, C_TOK_ELLIPSIS) || c_is_type_token(&look, &look.token);
}

namespace {

// One suffix of a direct declarator: an array bound or a parameter list.
struct c_declarator_suffix {
  bool function{};
  i64 length{-1};         // of an array: below 1 when it has no constant length
  string_view bound{};    // of an array: the text of a bound read at run time
  const c_function_proto* proto{};
  text_span span{};       // the '[' or '('
};

// What a declarator declares, for a message about a suffix that cannot
// apply: its name once read, else where the parenthesised declarator that
// holds it begins.
struct c_declared_at {
  string_view name{};
  text_span span{};
  const c_parser* parser{};
  const c_token_position* inner{};
};

// The name a parenthesised declarator declares, read ahead from its '(':
// the first name in it that is no keyword, type or attribute.
string_view c_name_inside(const c_parser* p, const c_token_position& inner, text_span* span) {
  c_parser look = *p;
  c_move_to(&look, inner);
  for (u32 open = 0; !c_tok_is(&look, C_TOK_END);) {
    if (c_at_attribute(&look)) {
      c_skip_attributes(&look);
      continue;
    }
    if (c_tok_is(&look, C_TOK_LPAREN)) {
      ++open;
    } else if (c_tok_is(&look, C_TOK_RPAREN)) {
      if (--open == 0) break;
    } else if (c_tok_is(&look, C_TOK_IDENT) && look.token.keyword == C_KW_NONE &&
               !c_is_type_token(&look, &look.token)) {
      *span = look.token.span;
      return look.token.text;
    }
    c_next(&look);
  }
  return string_view{nullptr, 0};
}

// Refuses a suffix that C does not let apply (an array of functions, a
// function returning one or an array), naming what is declared as gcc does.
comp_status c_refuse_suffix(comp_status* status, c_parser* p, const c_declared_at& declared,
                            const c_declarator_suffix& suffix, const char* what) {
  text_span at = declared.name.length ? declared.span : suffix.span;
  string_view name = declared.name;
  if (!name.length && declared.inner) name = c_name_inside(declared.parser, *declared.inner, &at);
  const std::string named = name.length ? "'" + std::string(name.data, name.length) + "'" : "type name";
  const std::string text = suffix.function ? named + " declared as function returning " + what
                                           : "declaration of " + named + " as array of " + what;
  const string_view view{text.data(), text.size()};
  const string_view kept = c_arena_sv(c_arena(p), &view);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C declarator message");
  return c_diag(status, p, &at, kept.data);
}

// An array of `length` elements of type `*type` (a bound text for one read
// at run time), into *type.
comp_status c_wrap_array(comp_status* status, c_parser* p, c_type* type, const c_declarator_suffix& suffix,
                         const c_declared_at& declared) {
  // Reported at the declared name when it is known, else at the '['.
  const text_span at = declared.name.length ? declared.span : suffix.span;
  u32 depth = 1;
  for (const c_type* t = type; t && t->kind == C_TYPE_ARRAY; t = t->elem) depth++;
  if (depth > 256) return c_diag(status, p, &at, "C array type nesting too deep");
  // Elements follow each other at their size: each can keep an alignment
  // only when the size is a multiple of it.
  if (type->size && type->size % c_type_align(type) != 0)
    return c_diag(status, p, &at, "alignment of C array elements is greater than their size");
  c_type a{};
  a.kind = C_TYPE_ARRAY;
  a.ir = c_ir_ptr();
  a.array_len = suffix.length;
  a.vla_bound = suffix.bound;
  a.elem = c_arena_copy_type(c_arena(p), type);
  if (!a.elem) return comp_status_fail(status, STATUS_NO_MEMORY, "C array type");
  const u32 es = type->size;
  if (a.array_len > 0 && es != 0) {
    // The IR gives an aggregate's size in 32 bits of bits.
    if (static_cast<u64>(a.array_len) > IR_AGGREGATE_MAX_BYTES / es)
      return c_diag(status, p, &at, "C array is too large");
    a.size = static_cast<u32>(es * static_cast<u64>(a.array_len));
  }
  *type = a;
  return comp_status_ok(status);
}

}  // namespace

// A variable-length array's bound, kept as text to be read when the array
// is made: the text itself when it is part of the translation unit, which
// lasts as long as the types do (and lets a diagnostic inside the bound
// point into the source), else a copy.
static string_view c_lasting_text(c_parser* p, string_view text) {
  const string_view unit = p->unit_text;
  if (unit.data && text.data >= unit.data && text.data + text.length <= unit.data + unit.length) return text;
  return c_arena_sv(c_arena(p), &text);
}

// One array bound, the parser on its '[': consumed up to its ']'.
static comp_status c_read_array_bound(comp_status* status, c_parser* p, c_declarator_suffix* out) {
  out->span = p->token.span;
  c_next(p);
  while (c_tok_kw(p, C_KW_STATIC) || c_tok_kw(p, C_KW_CONST) || c_tok_kw(p, C_KW_VOLATILE) ||
         c_tok_kw(p, C_KW_RESTRICT) || c_tok_kw(p, C_KW_ATOMIC))
    c_next(p);
  if (!c_tok_is(p, C_TOK_RBRACKET)) {
    const text_span bound_span = p->token.span;
    u64 start = p->token.span.start, end = start;
    int paren = 0, bracket = 0, brace = 0;
    while (!(c_tok_is(p, C_TOK_RBRACKET) && bracket == 0)) {
      if (c_tok_is(p, C_TOK_END))
        return c_diag_expected(status, p, C_TOK_RBRACKET, "expected ']' after C array declarator");
      switch (p->token.kind) {
        case C_TOK_LPAREN: paren++; break;
        case C_TOK_RPAREN: if (paren > 0) paren--; break;
        case C_TOK_LBRACKET: bracket++; break;
        case C_TOK_RBRACKET: if (bracket > 0) bracket--; break;
        case C_TOK_LBRACE: brace++; break;
        case C_TOK_RBRACE: if (brace > 0) brace--; break;
        default: break;
      }
      end = p->token.span.end;
      c_next(p);
    }
    // A bound that is a constant expression makes a fixed-length array
    // wherever the type is made; any other bound is kept as text for a
    // variable-length array, which only a function body or a parameter
    // list may declare.
    string_view slice{p->text.data + start, end - start};
    i64 value = 0;
    if (c_eval_constant_expression(p, slice, &value)) {
      if (value < 1) return c_diag(status, p, &bound_span, "C array size must be a positive constant expression");
      out->length = value;
    } else if (!p->function_ctx && !p->in_parameters) {
      const string_view unknown = c_undeclared_name_in(p, slice);
      if (unknown.length) return c_refuse_unknown_name(status, p, &bound_span, unknown);
      return c_diag(status, p, &bound_span, "C array size must be a positive constant expression");
    } else {
      out->bound = c_lasting_text(p, slice);
      if (!out->bound.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C array bound");
    }
  }
  c_next(p);  // ']'
  return comp_status_ok(status);
}

// The suffixes of a direct declarator, array bounds and parameter lists,
// applied to `type` from the last to the first: a[2][3] is an array of 2
// arrays of 3, f(void)[3] a function returning an array (refused).
static comp_status c_read_declarator_suffixes(comp_status* status, c_parser* p, c_type* type,
                                              const c_declared_at& declared, u32 read = 0, u32 dims = 0) {
  // One suffix is read here and the ones after it by the call below, which
  // applies them first: each frame holds one suffix, not a table of them.
  constexpr u32 kMost = 32;
  if (!c_tok_is(p, C_TOK_LBRACKET) && !c_tok_is(p, C_TOK_LPAREN)) return comp_status_ok(status);
  if (c_at_attribute_brackets(p)) return c_refuse_attribute_brackets(status, p);
  // More than one parameter list only ever makes a function returning a
  // function, which is refused below.
  if (read > kMost) return comp_status_ok(status);
  c_declarator_suffix suffix{};
  if (c_tok_is(p, C_TOK_LBRACKET)) {
    if (dims == kMost) return c_diag(status, p, &p->token.span, "too many C array declarator dimensions");
    KX_TRY(c_read_array_bound(status, p, &suffix));
    ++dims;
  } else {
    suffix.function = true;
    suffix.span = p->token.span;
    c_next(p);
    auto* proto = arena_new<c_function_proto>(c_arena(p));
    if (!proto) return comp_status_fail(status, STATUS_NO_MEMORY, "C function type");
    KX_TRY(c_parse_parameter_list(status, p, &proto->params, &proto->prototyped, &proto->variadic));
    KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after C parameter list"));
    suffix.proto = proto;
  }
  KX_TRY(c_read_declarator_suffixes(status, p, type, declared, read + 1, dims));
  if (type->kind == C_TYPE_FUNCTION)
    return c_refuse_suffix(status, p, declared, suffix, suffix.function ? "a function" : "functions");
  if (!suffix.function) return c_wrap_array(status, p, type, suffix, declared);
  if (type->kind == C_TYPE_ARRAY) return c_refuse_suffix(status, p, declared, suffix, "an array");
  *type = c_make_function_type(p, *type, suffix.proto);
  if (!type->elem) return comp_status_fail(status, STATUS_NO_MEMORY, "C function type");
  return comp_status_ok(status);
}

// declarator = pointer* direct-declarator
// direct-declarator = (name | "(" attribute* declarator ")")? suffix*
// The one reader of every declarator, named or abstract, at any depth. C
// reads it inside out: the suffixes after a parenthesised declarator apply
// to the type first and the declarator inside wraps the result, so int
// (*(*f)(int))[3] makes a function returning a pointer to an array, which
// the pointer inside points at.
static comp_status c_read_declarator(comp_status* status, c_parser* p, c_type* t, string_view* n,
                                     text_span* name_span) {
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, &p->token.span, "C declaration nesting too deep");
  KX_TRY(c_parse_pointer_levels(status, p, t));
  if (const char* refused = c_gnu_qualifier_message(p->token))
    return c_diag_named(status, p, &p->token.span, refused, p->token.text);
  if (c_tok_is(p, C_TOK_LPAREN) && !c_abstract_function_ahead(p)) {
    const c_token_position inner = c_position_of(p);
    if (!c_skip_parenthesised(p)) return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after C declarator");
    KX_TRY(c_read_declarator_suffixes(status, p, t, c_declared_at{string_view{nullptr, 0}, text_span{}, p, &inner}));
    const c_token_position after = c_position_of(p);
    c_move_to(p, inner);
    c_next(p);  // '('
    u32 unaligned = 0;  // an attribute here aligns nothing korvex lays out
    KX_TRY(c_parse_attributes(status, p, &unaligned));
    KX_TRY(c_read_declarator(status, p, t, n, name_span));
    if (!c_tok_is(p, C_TOK_RPAREN)) return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after C declarator");
    c_move_to(p, after);
    return comp_status_ok(status);
  }
  KX_TRY(c_parse_declared_name(status, p, n, name_span));
  return c_read_declarator_suffixes(status, p, t, c_declared_at{*n, name_span ? *name_span : text_span{}});
}

comp_status c_parse_declarator_name(comp_status* status, c_parser* p, c_type* type, string_view* name,
                                    text_span* name_span) {
  c_type t = type ? *type : c_type_invalid();
  const u32 requested_align = t.requested_align;
  const bool alignas_written = t.alignas_written;
  t.requested_align = 0;
  string_view n{nullptr, 0};
  text_span span = p->token.span;
  KX_TRY(c_read_declarator(status, p, &t, &n, &span));
  if (name_span) *name_span = span;
  // Attributes after the declarator belong to the declared name, as those
  // among the specifiers do.
  u32 requested = requested_align;
  KX_TRY(c_parse_attributes(status, p, &requested));
  // C11 6.7.5p4: the alignments written may raise an object's, never lower
  // it (an aligned attribute alone lowers nothing, as in gcc). A
  // parameter's alignment is refused by the parameter list.
  if (alignas_written && requested && requested < c_type_align(&t) && !p->in_parameters)
    return c_diag_named(status, p, n.length ? &span : &p->token.span, "C _Alignas cannot lower the alignment of", n);
  // A function's alignment is refused where its declaration is read.
  if (t.kind == C_TYPE_FUNCTION)
    t.requested_align = requested;
  else
    c_apply_alignment(p, &t, requested, n.length != 0);
  if (type) *type = t;
  if (name) *name = n;
  return comp_status_ok(status);
}

ir_value c_make_string_literal(c_parser* p, string_view bytes) {
  ir_value out{};
  if (!p || !p->module) return out;
  ir_type ptr = c_ir_ptr();
  if (p->unevaluated) {
    // Code that is never run refers to a literal that is never made.
    static const string_view unmade = sv(".c.str.unevaluated");
    return ir_value_make_global(&out, &unmade, &ptr);
  }
  char name[32];
  int n = std::snprintf(name, sizeof name, ".c.str.%u", p->string_counter++);
  string_view view{name, static_cast<u64>(n)};
  string_view copy = c_arena_sv(c_arena(p), &view);
  if (!copy.data) return out;
  ir_global* g = c_create_global(p, &copy, &ptr);
  if (!g) return out;
  g->is_constant = 1;
  g->is_string_literal = 1;
  g->string_bytes = bytes;
  ir_value_make_global(&out, &copy, &ptr);
  return out;
}

string_view c_take_string_literal(c_parser* p, u32* width) {
  string_view bytes = p->token.string_bytes;
  u32 w = p->token.string_width ? p->token.string_width : 1;
  c_next(p);
  if (!c_tok_is(p, C_TOK_STRING)) {
    if (width) *width = w;
    return bytes;
  }
  // Adjacent literals are one: each piece but the last loses the zero
  // bytes that complete its terminating element.
  std::string joined(bytes.data, bytes.length - (w - 1));
  while (c_tok_is(p, C_TOK_STRING)) {
    string_view piece = p->token.string_bytes;
    joined.append(piece.data, piece.length - (w - 1));
    c_next(p);
  }
  joined.append(w - 1, '\0');
  string_view view{joined.data(), joined.size()};
  string_view copy = c_arena_sv(c_arena(p), &view);
  if (width) *width = w;
  return copy.data ? copy : string_view{"", 0};
}

comp_status c_skip_brace_body(comp_status* status, c_parser* p) {
  if (c_tok_is(p, C_TOK_LBRACE)) {
    int depth = 0;
    do {
      if (c_tok_is(p, C_TOK_LBRACE)) depth++;
      if (c_tok_is(p, C_TOK_RBRACE)) depth--;
      c_next(p);
    } while (depth > 0 && !c_tok_is(p, C_TOK_END));
  }
  return comp_status_ok(status);
}

// ---- records ---------------------------------------------------------------

namespace {
struct c_layout {
  u32 offset = 0;
  bool unit_open = false;
  u32 unit_offset = 0, unit_size = 0, bits_used = 0;
  bool flexible_seen = false;
  string_view flexible_name{nullptr, 0};  // the flexible array member, once seen
};
}  // namespace

static void c_close_unit(c_layout* l, c_record_info* r) {
  if (!l->unit_open) return;
  u32 end = l->unit_offset + l->unit_size;
  if (end > l->offset) l->offset = end;
  if (end > r->size) r->size = end;
  l->unit_open = false;
  l->bits_used = 0;
  l->unit_size = 0;
}

// Appends a member to the record; a name the record already has (its own
// or one lifted from an unnamed member) is refused at `span`.
static comp_status c_add_member(comp_status* status, c_parser* p, c_record_info* r, const c_record_member& m,
                                std::unordered_set<std::string_view>* names, const text_span* span) {
  if (m.name.length && !names->insert(std::string_view(m.name.data, m.name.length)).second)
    return c_diag_named(status, p, span, "C struct or union member declared twice", m.name);
  return vector_push(status, &r->members, &m);
}

// A record of many members finds them by name through an index; a few are
// found faster by a walk.
static comp_status c_index_members(comp_status* status, c_parser* p, c_record_info* r) {
  constexpr u64 kWalkedMembers = 16;
  r->member_index = nullptr;
  if (r->members.count <= kWalkedMembers) return comp_status_ok(status);
  hash_map* index = arena_new<hash_map>(c_arena(p));
  if (!index) return comp_status_fail(status, STATUS_NO_MEMORY, "C record members");
  KX_TRY(hash_map_init(status, index, c_arena(p), r->members.count * 2));
  for (u64 i = 0; i < r->members.count; ++i) {
    const c_record_member* m = vector_get<c_record_member>(&r->members, i);
    if (m->name.length) KX_TRY(hash_map_put(status, index, &m->name, i + 1));
  }
  r->member_index = index;
  return comp_status_ok(status);
}

// The width of a bit-field: anything but an integer constant expression is
// refused naming the field.
constexpr const char* kBitFieldWidth = "C bit-field width must be an integer constant expression";

comp_status c_parse_record_body(comp_status* status, c_parser* p, c_record_info* r) {
  if (!p || !r) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_record_body");
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, &p->token.span, "C declaration nesting too deep");
  if (!c_tok_is(p, C_TOK_LBRACE)) return c_diag_expected(status, p, C_TOK_END, "expected record body");
  c_next(p);
  // The members of a record in a typedef are members, not typedef names.
  c_typedef_scope members(p, false);
  c_layout l;
  std::unordered_set<std::string_view> names;
  while (!c_tok_is(p, C_TOK_END) && !c_tok_is(p, C_TOK_RBRACE)) {
    if (c_tok_is(p, C_TOK_SEMI)) {
      c_next(p);
      continue;
    }
    // C11 allows a static assertion among the members.
    if (c_tok_kw(p, C_KW_STATIC_ASSERT) || c_tok_kw(p, C_KW_STATIC_ASSERT_NAME)) {
      KX_TRY(c_parse_static_assert(status, p));
      continue;
    }
    if (l.flexible_seen)
      return c_diag_named(status, p, &p->token.span, "flexible array member must be the last record member",
                          l.flexible_name);
    const text_span declaration_span = p->token.span;  // an unnamed member's members are reported here
    c_type spec{};
    KX_TRY(c_parse_decl_specifiers(status, p, &spec));
    // A member lives in its record's object (C11 6.7.2.1p1).
    if (spec.is_static || spec.is_extern)
      return c_diag(status, p, &declaration_span, "storage class specified for C struct or union member");
    for (;;) {
      c_type mt = spec;
      string_view name{nullptr, 0};
      bool is_bitfield = false;
      u32 width = 0;
      text_span name_span{};
      if (c_tok_is(p, C_TOK_COLON)) {
        is_bitfield = true;
      } else {
        KX_TRY(c_parse_declarator_name(status, p, &mt, &name, &name_span));
        if (c_type_has_variably_modified_size(&mt))
          return c_diag_named(status, p, &name_span, "C array size must be a positive constant expression", name);
        // A member cannot be of its own record or another incomplete type;
        // a flexible array member (int a[];) is checked below.
        bool flexible_candidate = mt.kind == C_TYPE_ARRAY && mt.array_len < 1 && mt.size == 0;
        if (mt.kind == C_TYPE_FUNCTION) {
          const std::string text = "field '" + std::string(name.data, name.length) + "' declared as a function";
          const string_view view{text.data(), text.size()};
          const string_view kept = c_arena_sv(c_arena(p), &view);
          if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C member message");
          return c_diag(status, p, &name_span, kept.data);
        }
        if (c_type_is_incomplete_object(flexible_candidate ? mt.elem : &mt))
          return c_diag_named(status, p, &name_span, "C object has incomplete type", name);
        if (c_tok_is(p, C_TOK_COLON)) is_bitfield = true;
      }
      if (is_bitfield) {
        if (mt.align || spec.requested_align)
          return c_diag_named(status, p, name.length ? &name_span : &p->token.span,
                              "C bit-field cannot be given an alignment", name);
        c_next(p);
        // A bit-field's errors are reported at its name, an unnamed one's at its width.
        const text_span at = name.length ? name_span : p->token.span;
        i64 written = 0;
        KX_TRY(c_parse_int_constant_expression(status, p, &written, nullptr, kBitFieldWidth, name));
        if (written < 0) return c_diag_named(status, p, &at, "negative width in C bit-field", name);
        width = written > 0xFFFF ? 0xFFFF : static_cast<u32>(written);
        if (c_at_attribute(p)) {
          u32 requested = 0;
          KX_TRY(c_parse_attributes(status, p, &requested));
          if (requested) return c_diag_named(status, p, &at, "C bit-field cannot be given an alignment", name);
        }
        if (mt.kind != C_TYPE_INTEGER) return c_diag_named(status, p, &at, "bit-field base type must be integral", name);
        u32 unit = mt.size;
        if (unit != 1 && unit != 2 && unit != 4 && unit != 8) unit = 4;
        u32 align = c_type_align(&mt);
        if (align == 0) align = unit;
        if (width > unit * 8)
          return c_diag_named(status, p, &at, "bit-field width exceeds storage unit", name);
        if (width > 0) {
          c_record_member m{};
          m.name = name;
          m.type = mt;
          m.bit_width = width;
          m.unit_size = unit;
          if (r->is_union) {
            m.offset = 0;
            m.bit_offset = 0;
            if (unit > r->size) r->size = unit;
          } else {
            if (!(l.unit_open && l.unit_size == unit && l.bits_used + width <= unit * 8)) {
              c_close_unit(&l, r);
              l.offset = c_align_up_u32(l.offset, align);
              l.unit_open = true;
              l.unit_offset = l.offset;
              l.unit_size = unit;
              l.bits_used = 0;
            }
            m.offset = l.unit_offset;
            m.bit_offset = l.bits_used;
            l.bits_used += width;
            if (l.unit_offset + l.unit_size > r->size) r->size = l.unit_offset + l.unit_size;
          }
          if (align > r->align) r->align = align;
          m.positional_next = r->is_union ? C_MEMBER_END : static_cast<u32>(r->members.count) + 1;
          if (name.length) KX_TRY(c_add_member(status, p, r, m, &names, &name_span));
        } else {
          if (name.length) return c_diag_named(status, p, &at, "zero-width bit-field must be unnamed", name);
          // As mingw gcc lays it out (the Microsoft layout): a zero-width
          // bit-field right after a bit-field closes its unit and aligns
          // the next member to its type; anywhere else (first, after
          // another member or another zero-width one, in a union) it
          // changes nothing.
          if (l.unit_open) {
            c_close_unit(&l, r);
            l.offset = c_align_up_u32(l.offset, align);
            if (align > r->align) r->align = align;
          }
        }
      } else {
        c_close_unit(&l, r);
        u32 align = c_type_align(&mt), size = c_type_size(&mt);
        bool flexible = mt.kind == C_TYPE_ARRAY && mt.elem && mt.array_len < 1 && mt.size == 0 &&
                        mt.vla_bound.length == 0;
        if (flexible) {
          if (r->is_union)
            return c_diag_named(status, p, &name_span, "flexible array member is not valid in a union", name);
          if (r->members.count == 0)
            return c_diag_named(status, p, &name_span, "flexible array member requires a preceding named member",
                                name);
          if (!c_tok_is(p, C_TOK_SEMI))
            return c_diag_named(status, p, &name_span, "flexible array member must be the final member", name);
          align = c_type_align(mt.elem);
          size = 0;
        }
        c_record_member m{};
        m.name = name;
        m.type = mt;
        m.is_flexible = flexible ? 1 : 0;
        if (r->is_union) {
          m.offset = 0;
          if (size > r->size) r->size = size;
        } else {
          l.offset = c_align_up_u32(l.offset, align);
          m.offset = l.offset;
          if (static_cast<u64>(l.offset) + size > IR_AGGREGATE_MAX_BYTES)
            return c_diag(status, p, &p->token.span, "C record is too large");
          l.offset += size;
          r->size = l.offset;
        }
        if (align > r->align) r->align = align;
        if (flexible) {
          l.flexible_seen = true;
          l.flexible_name = name;
        }
        if (name.length == 0 && mt.kind == C_TYPE_RECORD && mt.record) {
          const u32 first = static_cast<u32>(r->members.count);
          const u32 lifted = static_cast<u32>(mt.record->members.count);
          const u32 after = r->is_union ? C_MEMBER_END : first + lifted;
          for (u64 i = 0; i < mt.record->members.count; ++i) {
            c_record_member inner = *vector_get<c_record_member>(&mt.record->members, i);
            inner.offset += m.offset;
            inner.positional_next = inner.positional_next >= lifted ? after : first + inner.positional_next;
            if (inner.group_type.kind == C_TYPE_RECORD) {
              inner.group_offset += m.offset;
              inner.group_next = inner.group_next >= lifted ? after : first + inner.group_next;
            }
            if (i == 0) {
              inner.group_type = mt;
              inner.group_offset = m.offset;
              inner.group_next = after;
            }
            KX_TRY(c_add_member(status, p, r, inner, &names, &declaration_span));
          }
        } else {
          m.positional_next = r->is_union ? C_MEMBER_END : static_cast<u32>(r->members.count) + 1;
          KX_TRY(c_add_member(status, p, r, m, &names, &name_span));
        }
      }
      if (c_tok_is(p, C_TOK_SEMI)) {
        c_next(p);
        break;
      }
      if (c_tok_is(p, C_TOK_COMMA)) {
        c_next(p);
        continue;
      }
      // The last member may stand without its ';' before the '}', as gcc
      // takes it; anywhere else the next declaration would be read as
      // part of this one.
      if (c_tok_is(p, C_TOK_RBRACE)) break;
      return c_diag_missing_semicolon(status, p, p->previous_end, "expected ';' after C struct or union member", name,
                                      nullptr);
    }
  }
  c_close_unit(&l, r);
  if (!c_tok_is(p, C_TOK_RBRACE)) return c_diag_expected(status, p, C_TOK_RBRACE, "expected '}' after record body");
  c_next(p);
  u32 a = r->align ? r->align : 1;
  r->size = r->size ? c_align_up_u32(r->size, a) : c_align_up_u32(1, a);
  if (r->size > IR_AGGREGATE_MAX_BYTES) return c_diag(status, p, &p->token.span, "C record is too large");
  return c_index_members(status, p, r);
}

// The values an enumerator takes: anything else is refused naming it.
constexpr const char* kEnumeratorValue = "C enumerator value must be an integer constant expression";

namespace {

// An enumerator's value as a number, whatever type holds it: an unsigned
// long long past INT64_MAX is not negative.
struct c_enum_value {
  i64 value{};
  c_type type{};
  bool negative() const { return !type.is_unsigned && value < 0; }
  bool fits_int() const {
    return negative() ? value >= INT32_MIN : static_cast<u64>(value) <= static_cast<u64>(INT32_MAX);
  }
  // Inside the list an enumerator is an int where its value fits one, else
  // of its value's own type.
  c_type body_type() const { return fits_int() ? c_type_int(0) : type; }
  // The next enumerator's value, one more in that type; false when it
  // does not hold it.
  bool next(c_enum_value* out) const {
    const c_type t = body_type();
    const u64 limit = t.size >= 8 ? (t.is_unsigned ? UINT64_MAX : static_cast<u64>(INT64_MAX))
                                  : (t.is_unsigned ? UINT32_MAX : static_cast<u64>(INT32_MAX));
    if (!negative() && static_cast<u64>(value) == limit) return false;
    *out = c_enum_value{static_cast<i64>(static_cast<u64>(value) + 1), t};
    return true;
  }
};

// The range of an enumeration's values so far.
struct c_enum_range {
  bool any_negative = false;
  i64 least = 0;     // the most negative value, when any is
  u64 greatest = 0;  // the greatest value that is not negative
  void add(const c_enum_value& v) {
    if (v.negative()) {
      least = any_negative ? std::min(least, v.value) : v.value;
      any_negative = true;
    } else {
      greatest = std::max(greatest, static_cast<u64>(v.value));
    }
  }
  // Whether one integer type holds every value: a negative one and one
  // past INT64_MAX need more than 64 bits.
  bool representable() const { return !any_negative || greatest <= static_cast<u64>(INT64_MAX); }
  // The enumeration's type: unsigned int when no value is negative, int
  // when one is, and the 8-byte type of the same signedness when a value
  // does not fit in 32 bits.
  c_type type() const {
    if (!any_negative) return c_type_int_sized(1, greatest <= UINT32_MAX ? 4 : 8);
    const bool narrow = least >= INT32_MIN && greatest <= static_cast<u64>(INT32_MAX);
    return c_type_int_sized(0, narrow ? 4 : 8);
  }
};

}  // namespace

// enumerator-list = "{" ident ("=" constant-expression)? ("," ident ...)* ","? "}"
comp_status c_parse_enum_body_constants(comp_status* status, c_parser* p, c_type* type) {
  if (!c_tok_is(p, C_TOK_LBRACE)) return c_diag_expected(status, p, C_TOK_LBRACE, "expected '{' after enum tag");
  c_next(p);
  c_enum_value next{0, c_type_int(0)};
  bool next_overflows = false;  // the enumerator before holds the greatest value of its type
  c_enum_range range;
  std::vector<c_enum_constant*> defined;
  while (!c_tok_is(p, C_TOK_END) && !c_tok_is(p, C_TOK_RBRACE)) {
    if (!c_tok_is(p, C_TOK_IDENT)) return c_diag_expected(status, p, C_TOK_END, "expected enum constant name");
    if (c_keyword_is_reserved(p->token.keyword)) return c_refuse_keyword_name(status, p);
    string_view name = c_arena_sv(c_arena(p), &p->token.text);
    const text_span name_span = p->token.span;
    c_next(p);
    c_enum_value value = next;
    if (c_tok_is(p, C_TOK_ASSIGN)) {
      c_next(p);
      KX_TRY(c_parse_int_constant_expression(status, p, &value.value, &value.type, kEnumeratorValue, name));
      if (value.type.kind != C_TYPE_INTEGER) value.type = c_type_int(0);
      if (!c_tok_is(p, C_TOK_COMMA) && !c_tok_is(p, C_TOK_RBRACE))
        return c_diag_named(status, p, &p->token.span, kEnumeratorValue, name);
    } else if (next_overflows) {
      return c_diag_named(status, p, &name_span, "overflow in C enumeration values", name);
    }
    range.add(value);
    if (!range.representable())
      return c_diag_named(status, p, &name_span, "C enumeration values exceed the range of every integer type", name);
    const c_type body_type = value.body_type();
    c_enum_constant* entry = nullptr;
    KX_TRY(c_define_enum_constant(status, p, &name, value.value, &body_type, &name_span, &entry));
    defined.push_back(entry);
    next_overflows = !value.next(&next);
    if (c_tok_is(p, C_TOK_COMMA)) {
      c_next(p);
      continue;
    }
    break;
  }
  if (!c_tok_is(p, C_TOK_RBRACE)) return c_diag_expected(status, p, C_TOK_RBRACE, "expected '}' after enum constants");
  c_next(p);
  *type = range.type();
  // After the list, a constant that no int holds has the enumeration's type.
  for (c_enum_constant* entry : defined)
    if (!(c_enum_value{entry->value, entry->type}.fits_int())) entry->type = *type;
  return comp_status_ok(status);
}

}  // namespace korvex
