// Initializer images of file-scope and static variables: scalars, string
// literals, addresses with relocations, sizeof quotients, brace lists with
// designators and bit-field members packed into their storage units.
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_preprocessor.h"

namespace korvex {

namespace {

const text_span* c_span(c_parser* p) { return &p->token.span; }

u8* c_image_bytes(vector* image) { return static_cast<u8*>(image->data); }

}  // namespace

comp_status c_bytes_ensure_size(comp_status* status, vector* image, u64 size) {
  if (!image) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_bytes_ensure_size");
  if (image->elem_size == 0) KX_TRY(vector_init(status, image, nullptr, 1, 8));
  if (size > IR_AGGREGATE_MAX_BYTES) return comp_status_fail(status, STATUS_NO_MEMORY, "C global image size");
  if (image->count >= size) return comp_status_ok(status);
  // Elements come one by one: the room doubles, so a long list is copied a
  // few times in all, not once per element.
  KX_TRY(vector_grow(status, image, size));
  std::memset(c_image_bytes(image) + image->count, 0, size - image->count);
  image->count = size;
  return comp_status_ok(status);
}

comp_status c_bytes_write_at(comp_status* status, vector* image, u64 position, const vector* source, u64 extent) {
  if (!image || !source) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_bytes_write_at");
  KX_TRY(c_bytes_ensure_size(status, image, position + source->count));
  if (source->count) std::memcpy(c_image_bytes(image) + position, source->data, source->count);
  // Bytes an earlier initializer wrote in the rest of the element's place.
  const u64 end = position + extent < image->count ? position + extent : image->count;
  if (position + source->count < end)
    std::memset(c_image_bytes(image) + position + source->count, 0, end - position - source->count);
  return comp_status_ok(status);
}

comp_status c_image_init(comp_status* status, vector* image, arena* a, u64 size) {
  // The bytes an initializer writes usually fill the object, but a large
  // one may be mostly zeros that are never held: room for at most 64 KiB
  // at first, more as bytes come.
  constexpr u64 kFirstCapacity = 64 * 1024;
  return vector_init(status, image, a, 1, size == 0 ? 8 : size < kFirstCapacity ? size : kFirstCapacity);
}

comp_status c_global_finish_image(comp_status* status, ir_global* global, u64 size) {
  if (!global) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_global_finish_image");
  if (size > IR_AGGREGATE_MAX_BYTES) return comp_status_fail(status, STATUS_NO_MEMORY, "C global image size");
  global->zero_fill = global->initializer.count < size ? size - global->initializer.count : 0;
  return comp_status_ok(status);
}

static comp_status c_bytes_write_value(comp_status* status, vector* image, u64 position, u64 value, u32 size) {
  KX_TRY(c_bytes_ensure_size(status, image, position + size));
  for (u32 i = 0; i < size; ++i) c_image_bytes(image)[position + i] = static_cast<u8>(i < 8 ? value >> (8 * i) : 0);
  return comp_status_ok(status);
}

comp_status c_bytes_write_bitfield_at(comp_status* status, c_parser*, vector* image, u64 position,
                                      const c_record_member* member, i64 value) {
  if (!image || !member || member->bit_width == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_bytes_write_bitfield_at");
  u32 unit = member->unit_size ? member->unit_size : member->type.size;
  if (unit != 1 && unit != 2 && unit != 4 && unit != 8) unit = 4;
  KX_TRY(c_bytes_ensure_size(status, image, position + unit));
  u8* b = c_image_bytes(image) + position;
  u64 cur = 0;
  for (u32 i = 0; i < unit; ++i) cur |= static_cast<u64>(b[i]) << (8 * i);
  u64 m = c_mask_bits_u64(member->bit_width);
  u32 shift = member->bit_offset & 63;
  cur &= ~(m << shift);
  cur |= (static_cast<u64>(value) & m) << shift;
  for (u32 i = 0; i < unit; ++i) b[i] = static_cast<u8>(cur >> (8 * i));
  return comp_status_ok(status);
}

comp_status c_global_add_relocation(comp_status* status, c_parser* parser, ir_global* global, u32 offset,
                                    string_view symbol, i64 addend, u16 kind) {
  if (!parser || !global) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_global_add_relocation");
  ir_global_relocation rel{};
  rel.offset = offset;
  rel.symbol = c_arena_sv(parser->module->arena, &symbol);
  if (!rel.symbol.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C global relocation symbol");
  rel.addend = addend;
  rel.kind = kind ? kind : 1;
  if (global->relocations.elem_size == 0)
    KX_TRY(vector_init(status, &global->relocations, parser->module->arena, sizeof(ir_global_relocation), 4));
  return vector_push(status, &global->relocations, &rel);
}

i32 c_global_symbol_element_size(c_parser* parser, string_view name) {
  ir_global* g = c_lookup_global(parser, &name);
  const c_type* t = c_global_type(g);
  if (!t) return 1;
  if ((t->kind == C_TYPE_ARRAY || t->kind == C_TYPE_POINTER) && t->elem) {
    u32 s = c_type_size(t->elem);
    return s ? static_cast<i32>(s) : 1;
  }
  return 1;
}

// What a static initializer may be, said when it is something else: a file
// scope reads single constants, a static local's initializer constant
// expressions.
static const char* c_static_init_forms(const c_parser* p) {
  return p->function_ctx
             ? "C static initializer must be a constant expression, a string or the address &name or &name[constant]"
             : "C file-scope initializer must be a constant expression, a string or the address &name or &name[constant]";
}

// Refuses the static initializer at the current token, naming its object.
static comp_status c_refuse_static_init(comp_status* status, c_parser* p) {
  return c_diag_named(status, p, c_span(p), c_static_init_forms(p), p->initializing);
}

// Whether the form just read ends the initializer. An operator after it
// means the initializer goes on as an expression (2 * 3, &g[1][2], &s.f),
// which is refused as such; a name or the end is left to the
// declaration's own message.
static bool c_static_init_form_ends(c_parser* p) {
  return c_tok_is(p, C_TOK_SEMI) || c_tok_is(p, C_TOK_COMMA) || c_tok_is(p, C_TOK_RBRACE) ||
         c_tok_is(p, C_TOK_IDENT) || c_tok_is(p, C_TOK_END);
}

// Refuses a static initializer form whose value does not convert to the
// object's type as an assignment would; a form that goes on as an
// expression is refused as such by the caller instead.
static comp_status c_check_static_init(comp_status* status, c_parser* p, const c_value& value, const c_type* type,
                                       const text_span* start) {
  if (!c_static_init_form_ends(p)) return comp_status_ok(status);
  return c_check_conversion(status, p, &value, type, start);
}

// The symbol of an object or function whose address is a constant: a
// file-scope object or function, or inside a function one of its static or
// extern locals (by its global's name). False for anything else. `value`
// receives the name as an expression: the object, as an lvalue of its type,
// or the function designator.
static bool c_static_address_symbol(c_parser* p, string_view name, string_view* symbol, c_value* value) {
  const c_name_ref ref = c_lookup_name(p->function_ctx, p, &name);
  *value = c_value{};
  if (const c_var* v = ref.var) {
    if (!v->is_global || v->address.kind != IR_VALUE_GLOBAL) return false;
    *symbol = ir_value_global_name(&v->address);
    value->type = v->type;
    value->is_lvalue = 1;
    return true;
  }
  if (!ref.global && !ref.function) return false;
  *symbol = c_arena_sv(p->module->arena, &name);
  if (ref.function) {
    value->type = c_type_ptr(nullptr);
    value->function_name = *symbol;
  } else if (const c_type* t = c_global_type(ref.global)) {
    value->type = *t;
    value->is_lvalue = 1;
  }
  return symbol->data != nullptr;
}

// The address of `object` (&name): a pointer to its type, or for a function
// its designator.
static c_value c_static_address_of(c_parser* p, const c_value& object) {
  if (object.function_name.length) return object;
  c_type* pointee = c_arena_copy_type(p->module->arena, &object.type);
  c_value address{};
  address.type = pointee ? c_type_ptr(pointee) : c_type_invalid();
  return address;
}

// A cast's parenthesised type name, (char *) or (int (*)(int)), read when
// one stands next: the parser passes it and `out` holds its type.
static bool c_global_has_cast_prefix(c_parser* p, c_type* out) {
  if (!c_tok_is(p, C_TOK_LPAREN)) return false;
  c_parser look = *p;
  c_next(&look);
  if (!c_is_type_token(&look, &look.token)) return false;
  comp_status s{};
  c_type t{};
  if (!comp_status_is_ok(c_parse_type_name(&s, &look, &t))) return false;
  if (!c_tok_is(&look, C_TOK_RPAREN)) return false;
  c_next(&look);
  *p = look;
  *out = t;
  return true;
}

// Reads the casts to pointer types that stand at `look`, the outermost
// one's type into `outer`; false when there is none or a cast to another
// type stands among them.
static bool c_global_pointer_casts(c_parser* look, c_type* outer) {
  c_type cast{};
  bool cast_read = false;
  while (c_global_has_cast_prefix(look, &cast)) {
    if (cast.kind != C_TYPE_POINTER) return false;
    if (!cast_read) *outer = cast;
    cast_read = true;
  }
  return cast_read;
}

// A string literal under casts to pointer types, (char *)"need dictionary"
// or (const unsigned char *)(const char *)"x": the casts are read, the
// parser stands on the literal and `outer` holds the outermost cast's type.
// False (nothing consumed) for anything else.
static bool c_global_cast_string(c_parser* p, c_type* outer) {
  c_parser look = *p;
  if (!c_global_pointer_casts(&look, outer) || !c_tok_is(&look, C_TOK_STRING)) return false;
  *p = look;
  return true;
}

// Casts to pointer types before an address constant, (void *)f or
// (char *)&table[2]: the casts are read, the parser stands on the address
// and `outer` holds the outermost cast's type. False (nothing consumed)
// when no such cast stands there or what follows is no address: a cast of
// a number is read with the number.
static bool c_global_address_casts(c_parser* p, c_type* outer) {
  c_parser look = *p;
  if (!c_global_pointer_casts(&look, outer)) return false;
  if (!c_tok_is(&look, C_TOK_AMP)) {
    string_view symbol{};
    c_value object{};
    if (!c_tok_is(&look, C_TOK_IDENT) || c_find_enum_constant(&look, &look.token.text) ||
        !c_static_address_symbol(&look, look.token.text, &symbol, &object))
      return false;
  }
  *p = look;
  return true;
}

// The IEEE bytes of `d` in the floating type `type`.
static u64 c_float_image(const c_type* type, double d) {
  if (type->is_float32) {
    const float f = c_double_to_float(d);
    u32 bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
  }
  u64 bits = 0;
  std::memcpy(&bits, &d, 8);
  return bits;
}

static comp_status c_parse_global_init_value(comp_status* status, c_parser* p, vector* image, ir_global* global,
                                             u32 offset, c_type* type) {
  if (image->elem_size == 0) KX_TRY(vector_init(status, image, p->module->arena, 1, 8));
  const u64 local = image->count;
  const u64 position = local + offset;
  if (c_tok_is(p, C_TOK_STRING) && type->kind == C_TYPE_ARRAY && type->elem && type->elem->kind == C_TYPE_INTEGER &&
      type->elem->size == (p->token.string_width ? p->token.string_width : 1)) {
    string_view bytes{};
    KX_TRY(c_take_array_string(status, p, type, &bytes));
    u64 limit = type->size ? type->size : bytes.length + 1;
    u64 n = bytes.length < limit ? bytes.length : limit;
    // The rest of the array, the terminating zero included, is zeros.
    KX_TRY(c_bytes_ensure_size(status, image, local + n));
    if (n) std::memcpy(c_image_bytes(image) + local, bytes.data, n);
    return comp_status_ok(status);
  }
  if (c_string_literal_misfits(p, type)) return c_diag_named(status, p, c_span(p), c_string_array_misfit, p->initializing);
  // Each form converts to the object's type as an assignment would.
  const text_span start = p->token.span;
  c_type string_cast{};
  if (c_global_cast_string(p, &string_cast)) {
    c_value literal{};
    literal.type = string_cast;
    KX_TRY(c_check_conversion(status, p, &literal, type, &start));
  } else if (c_tok_is(p, C_TOK_STRING)) {
    const u32 width = p->token.string_width ? p->token.string_width : 1;
    c_type element = width > 1 ? c_type_int_sized(1, width) : c_type_char();
    c_value literal{};
    literal.type = c_type_ptr(&element);
    KX_TRY(c_check_conversion(status, p, &literal, type, &start));
  }
  // An address constant may stand under casts to pointer types; the value
  // converted to the object's type is the outermost cast's.
  c_type address_cast{};
  const bool address_cast_read = type->kind == C_TYPE_POINTER && c_global_address_casts(p, &address_cast);
  const auto cast_address = [&](const c_value& address, c_value* out) {
    *out = address;
    if (!address_cast_read) return comp_status_ok(status);
    KX_TRY(c_check_conversion(status, p, &address, &address_cast, &start, true));
    *out = c_value{};
    out->type = address_cast;
    return comp_status_ok(status);
  };
  if (type->kind == C_TYPE_POINTER && c_tok_is(p, C_TOK_STRING)) {
    string_view bytes = c_take_string_literal(p, nullptr);
    ir_value g = c_make_string_literal(p, bytes);
    string_view gname = ir_value_global_name(&g);
    if (gname.length == 0) return comp_status_fail(status, STATUS_NO_MEMORY, "C string pointer initializer");
    if (global) KX_TRY(c_global_add_relocation(status, p, global, static_cast<u32>(position), gname, 0, 1));
    return c_bytes_write_value(status, image, local, 0, 8);
  }
  if (type->kind == C_TYPE_POINTER && c_tok_is(p, C_TOK_AMP)) {
    c_next(p);
    if (!c_tok_is(p, C_TOK_IDENT)) return c_refuse_static_init(status, p);
    string_view name{};
    c_value object{};
    // At file scope the only names are globals and functions: any other
    // name is not declared at all (&fprintf without its declaration).
    if (!c_static_address_symbol(p, p->token.text, &name, &object)) {
      if (p->function_ctx) return c_diag(status, p, c_span(p), "C initializer element is not a constant address");
      return c_refuse_unknown_name(status, p, c_span(p), p->token.text);
    }
    const string_view written = p->token.text;
    const text_span written_span = p->token.span;
    c_next(p);
    i64 addend = 0;
    if (c_tok_is(p, C_TOK_LBRACKET)) {
      // &name[k] of a pointer would read the pointer's value: no constant.
      if (object.type.kind != C_TYPE_ARRAY)
        return c_diag_named(status, p, &written_span, "C initializer element is not a constant", written);
      i64 esize = c_global_symbol_element_size(p, name);
      c_next(p);
      i64 index = 0;
      KX_TRY(c_parse_int_constant_expression(status, p, &index, nullptr, c_static_init_forms(p), p->initializing));
      KX_TRY(c_expect(status, p, C_TOK_RBRACKET, "expected ']' after C global address subscript"));
      addend = static_cast<i64>(static_cast<u64>(index) * static_cast<u64>(esize));
      // &name[k] points at an element.
      if (object.type.elem) object.type = *object.type.elem;
    }
    c_value address{};
    KX_TRY(cast_address(c_static_address_of(p, object), &address));
    KX_TRY(c_check_static_init(status, p, address, type, &start));
    if (global) KX_TRY(c_global_add_relocation(status, p, global, static_cast<u32>(position), name, addend, 1));
    return c_bytes_write_value(status, image, local, static_cast<u64>(addend), 8);
  }
  string_view name{};
  c_value object{};
  if (type->kind == C_TYPE_POINTER && c_tok_is(p, C_TOK_IDENT) && !c_find_enum_constant(p, &p->token.text) &&
      c_static_address_symbol(p, p->token.text, &name, &object)) {
    // Only an array or a function stands for its address; the value of
    // any other object is not a constant.
    if (!object.function_name.length && object.type.kind != C_TYPE_ARRAY)
      return c_diag_named(status, p, c_span(p), "C initializer element is not a constant", p->token.text);
    c_next(p);
    c_value address{};
    KX_TRY(cast_address(object, &address));
    KX_TRY(c_check_static_init(status, p, address, type, &start));
    if (global) KX_TRY(c_global_add_relocation(status, p, global, static_cast<u32>(position), name, 0, 1));
    return c_bytes_write_value(status, image, local, 0, 8);
  }
  u32 size = type->size ? type->size : c_type_size(type);
  if (size == 0) size = 8;
  c_constant constant{};
  const bool arithmetic_target =
      (type->kind == C_TYPE_INTEGER || type->kind == C_TYPE_FLOATING) && !c_type_is_complex(type);
  if ((arithmetic_target || type->kind == C_TYPE_POINTER) && c_read_arithmetic_constant(p, &constant)) {
    // An arithmetic constant expression (2.5, 1 << 4, 1 / 3.0,
    // -9223372036854775807LL - 1, (long long)1 << 40), read by the
    // evaluator of every constant place, converted to the object's type as
    // an assignment converts it.
    const c_value value = constant.type.kind == C_TYPE_FLOATING ? c_value_const_float(constant.real, constant.type.is_float32)
                                                                : c_value_const_typed(&constant.type, constant.integer);
    KX_TRY(c_check_static_init(status, p, value, type, &start));
    if (type->kind == C_TYPE_POINTER && constant.type.kind == C_TYPE_FLOATING) return c_refuse_static_init(status, p);
    const c_constant converted = type->kind == C_TYPE_POINTER ? constant : c_constant_converted(constant, *type);
    if (type->kind == C_TYPE_FLOATING) return c_bytes_write_value(status, image, local, c_float_image(type, converted.real), size);
    return c_bytes_write_value(status, image, local, static_cast<u64>(converted.integer), size);
  }
  i64 value = 0;
  c_type value_type = c_type_int(0);  // the C type `value` has
  c_type cast{};
  // What is left: a cast to a pointer type of one constant ((char *)0x10,
  // which the operator after it, in (int *)0 + 1, makes no constant),
  // sizeof quotients, and what is refused.
  if (!c_global_has_cast_prefix(p, &cast) || cast.kind == C_TYPE_VOID) cast = c_type{};
  if (c_tok_kw(p, C_KW_SIZEOF)) {
    c_next(p);
    c_value a{};
    // Inside a function (a static local's initializer) sizeof sees the
    // function's variables; its operand is never evaluated.
    KX_TRY(c_parse_sizeof_operand(status, p->function_ctx, p, &a));
    if (!a.is_int_const) return c_diag(status, p, c_span(p), "sizeof must be constant in global initializer");
    value = a.int_const;
    if (c_tok_is(p, C_TOK_SLASH)) {
      c_next(p);
      if (!c_tok_kw(p, C_KW_SIZEOF))
        return c_diag_expected(status, p, C_TOK_END, "expected sizeof after '/' in global initializer");
      c_next(p);
      c_value b{};
      KX_TRY(c_parse_sizeof_operand(status, p->function_ctx, p, &b));
      if (!b.is_int_const || b.int_const == 0)
        return c_diag(status, p, c_span(p), "sizeof divisor must be non-zero constant in global initializer");
      value = value / b.int_const;
    }
  } else {
    KX_TRY(c_parse_simple_int_constant(status, p, &value, nullptr, c_static_init_forms(p), p->initializing));
  }
  if (cast.kind == C_TYPE_INTEGER) value = c_wrap_to(cast.ir, value);
  if (cast.kind == C_TYPE_INTEGER || cast.kind == C_TYPE_POINTER) value_type = cast;
  if (type->kind == C_TYPE_POINTER) {
    // A number becomes an address through a cast to a pointer type, or as
    // the null pointer constant.
    KX_TRY(c_check_static_init(status, p, c_value_const_typed(&value_type, value), type, &start));
  }
  if (type->is_bool) value = value != 0;
  if (type->kind == C_TYPE_FLOATING) {
    const double d = value_type.is_unsigned ? static_cast<double>(static_cast<u64>(value)) : static_cast<double>(value);
    return c_bytes_write_value(status, image, local, c_float_image(type, d), size);
  }
  return c_bytes_write_value(status, image, local, static_cast<u64>(value), size);
}

comp_status c_parse_global_init_scalar(comp_status* status, c_parser* p, vector* image, ir_global* global,
                                       u32 offset, c_type* type) {
  if (!image) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_global_init_scalar");
  // Nothing stands where the value belongs (int leaf = ;): a syntax error.
  if (c_static_init_form_ends(p) && !c_tok_is(p, C_TOK_IDENT))
    return c_diag_expected(status, p, C_TOK_END, "expected an expression");
  KX_TRY(c_parse_global_init_value(status, p, image, global, offset, type));
  if (c_static_init_form_ends(p)) return comp_status_ok(status);
  return c_refuse_static_init(status, p);
}

comp_status c_parse_global_init_element(comp_status* status, c_parser* p, vector* image, ir_global* global,
                                        u32 offset, c_type* type) {
  if (c_tok_is(p, C_TOK_LBRACE)) return c_parse_global_init_brace(status, p, image, global, offset, type);
  // An aggregate element takes braces (no brace elision); a character
  // array may take a string literal.
  bool string_array = c_tok_is(p, C_TOK_STRING) && c_type_is_string_array_compatible(type, p->token.string_width);
  if (c_string_literal_misfits(p, type)) return c_diag(status, p, c_span(p), c_string_array_misfit);
  if ((type->kind == C_TYPE_ARRAY || type->kind == C_TYPE_RECORD || c_type_is_complex(type)) && !string_array)
    return c_diag(status, p, c_span(p), "aggregate element initializer requires braces");
  return c_parse_global_init_scalar(status, p, image, global, offset, type);
}

comp_status c_parse_global_init_brace(comp_status* status, c_parser* p, vector* image, ir_global* global, u32 offset,
                                      c_type* type) {
  if (!c_tok_is(p, C_TOK_LBRACE)) return c_parse_global_init_element(status, p, image, global, offset, type);
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, c_span(p), "C initializer nesting too deep");
  if (image->elem_size == 0) KX_TRY(vector_init(status, image, p->module->arena, 1, 8));
  const u64 base = image->count;
  c_next(p);
  if (type->kind == C_TYPE_ARRAY && type->elem) {
    u32 esize = c_type_element_size(type);
    if (type->elem->kind == C_TYPE_INTEGER && c_tok_is(p, C_TOK_STRING)) {
      KX_TRY(c_parse_global_init_scalar(status, p, image, global, offset, type));
    } else {
      u64 next = 0;
      while (!c_tok_is(p, C_TOK_RBRACE) && !c_tok_is(p, C_TOK_END)) {
        u64 index = next;
        if (c_tok_is(p, C_TOK_LBRACKET)) {
          const u32 designator = p->token.span.start;
          c_next(p);
          i64 v = 0;
          KX_TRY(c_parse_designator_index(status, p, &v));
          if (v < 0) return c_diag(status, p, c_span(p), "negative C global array designator");
          KX_TRY(c_expect(status, p, C_TOK_RBRACKET, "expected ']' after C global array designator"));
          KX_TRY(c_expect_designator_end(status, p, designator, "expected '=' after C global array designator"));
          index = static_cast<u64>(v);
        }
        if (type->array_len > 0 && index >= static_cast<u64>(type->array_len))
          return c_diag(status, p, c_span(p), "too many elements in C global array initializer");
        u64 at = base + index * esize;
        if (at + esize > IR_AGGREGATE_MAX_BYTES)
          return c_diag(status, p, c_span(p), "too many elements in C global array initializer");
        vector element{};
        KX_TRY(c_image_init(status, &element, p->module->arena, esize));
        c_type et = *type->elem;
        KX_TRY(c_parse_global_init_element(status, p, &element, global, static_cast<u32>(offset + at), &et));
        KX_TRY(c_bytes_write_at(status, image, at, &element, esize));
        if (index + 1 > next) next = index + 1;
        if (!c_tok_is(p, C_TOK_COMMA)) break;
        c_next(p);
      }
    }
  } else if (type->kind == C_TYPE_RECORD && type->record) {
    const vector* members = &type->record->members;
    u64 cursor = 0;
    while (!c_tok_is(p, C_TOK_RBRACE) && !c_tok_is(p, C_TOK_END)) {
      const c_record_member* m = nullptr;
      if (c_tok_is(p, C_TOK_DOT)) {
        const u32 designator = p->token.span.start;
        c_next(p);
        if (!c_tok_is(p, C_TOK_IDENT))
          return c_diag_expected(status, p, C_TOK_END, "expected field name in C global struct designator");
        string_view name = p->token.text;
        const text_span name_span = p->token.span;
        c_next(p);
        KX_TRY(c_expect_designator_end(status, p, designator, "expected '=' after C global struct designator"));
        m = c_find_member(type->record, &name);
        if (m) cursor = m->positional_next;
        if (!m) return c_diag_named(status, p, &name_span, "unknown field in C global struct designator", name);
      } else {
        if (cursor >= members->count) return c_diag(status, p, c_span(p), "too many elements in C global struct initializer");
        m = vector_get<c_record_member>(members, cursor);
        if (!m) return comp_status_fail(status, STATUS_FRONTEND, "C global struct member");
        cursor = m->positional_next;
        if (m->group_type.kind == C_TYPE_RECORD && c_tok_is(p, C_TOK_LBRACE)) {
          // Braces here fill the unnamed struct or union that begins at m.
          vector element{};
          u32 gsize = c_type_size(&m->group_type);
          KX_TRY(c_image_init(status, &element, p->module->arena, gsize));
          c_type gt = m->group_type;
          KX_TRY(c_parse_global_init_element(status, p, &element, global,
                                             static_cast<u32>(offset + base + m->group_offset), &gt));
          KX_TRY(c_bytes_write_at(status, image, base + m->group_offset, &element, gsize));
          cursor = m->group_next;
          m = nullptr;
        }
      }
      if (m && m->is_flexible)
        return c_diag_named(status, p, c_span(p), "flexible array member cannot be initialized", m->name);
      if (!m) {
        // filled above
      } else if (m->bit_width) {
        // An arithmetic constant converted to the field's type (2.5 stores
        // 2; a floating value beyond the field's width is held at its
        // limit, as gcc folds it); anything else is refused as an integer
        // constant would be.
        c_constant constant{};
        i64 v = 0;
        if (c_read_arithmetic_constant(p, &constant)) {
          v = constant.type.kind != C_TYPE_FLOATING ? c_constant_converted(constant, m->type).integer
                                                    : c_float_to_bitfield(m->type, m->bit_width, constant.real);
        } else {
          KX_TRY(c_parse_int_constant_expression(status, p, &v, nullptr, c_static_init_forms(p), p->initializing));
          if (m->type.is_bool) v = v != 0;
        }
        KX_TRY(c_bytes_write_bitfield_at(status, p, image, base + m->offset, m, v));
      } else {
        vector element{};
        u32 msize = c_type_size(&m->type);
        KX_TRY(c_image_init(status, &element, p->module->arena, msize));
        c_type mt = m->type;
        KX_TRY(c_parse_global_init_element(status, p, &element, global, static_cast<u32>(offset + base + m->offset),
                                           &mt));
        KX_TRY(c_bytes_write_at(status, image, base + m->offset, &element, msize));
      }
      if (!c_tok_is(p, C_TOK_COMMA)) break;
      c_next(p);
    }
  } else if (c_tok_is(p, C_TOK_LBRACE)) {
    // A scalar takes one pair of braces at most.
    return c_diag(status, p, c_span(p), "too many braces around scalar initializer");
  } else if (!c_tok_is(p, C_TOK_RBRACE)) {
    KX_TRY(c_parse_global_init_scalar(status, p, image, global, offset, type));
  }
  if (c_tok_is(p, C_TOK_COMMA)) c_next(p);
  if (c_tok_is(p, C_TOK_RBRACE)) c_next(p);
  return comp_status_ok(status);
}

}  // namespace korvex
