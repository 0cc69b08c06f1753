// C type model: constructors, ranks, conversions, layout and the IR / Win64
// mapping of every C type.
#include "frontend/c/c_types.h"

#include <cstring>

#include "frontend/c/c_parser.h"
#include "support/internal_error.h"

namespace korvex {

ir_type c_ir_void() { return ir_type{IR_TYPE_VOID, 0, 0}; }
ir_type c_ir_i8() { return ir_type{IR_TYPE_I8, 8, 1}; }
ir_type c_ir_i16() { return ir_type{IR_TYPE_I16, 16, 1}; }
ir_type c_ir_i32() { return ir_type{IR_TYPE_I32, 32, 1}; }
ir_type c_ir_i64() { return ir_type{IR_TYPE_I64, 64, 1}; }
ir_type c_ir_u64() { return ir_type{IR_TYPE_I64, 64, 0}; }
ir_type c_ir_ptr() { return ir_type{IR_TYPE_PTR, 64, 0}; }
ir_type c_ir_f32() { return ir_type{IR_TYPE_F32, 32, 1}; }
ir_type c_ir_f64() { return ir_type{IR_TYPE_F64, 64, 1}; }
ir_type c_ir_bool() { return ir_type{IR_TYPE_BOOL, 1, 0}; }

ir_type c_ir_int_sized(u8 is_unsigned, u32 size) {
  u8 s = is_unsigned ? 0 : 1;
  if (size < 2) return ir_type{IR_TYPE_I8, 8, s};
  if (size == 2) return ir_type{IR_TYPE_I16, 16, s};
  if (size <= 4) return ir_type{IR_TYPE_I32, 32, s};
  return ir_type{IR_TYPE_I64, 64, s};
}

ir_type c_ir_array_bytes(u64 bytes) { return ir_type{IR_TYPE_PTR, static_cast<u32>(bytes * 8u), 0}; }

bool c_ir_is_float(const ir_type* ir) { return ir && (ir->kind == IR_TYPE_F32 || ir->kind == IR_TYPE_F64); }

c_type c_type_invalid() { return c_type{}; }

c_type c_type_void() {
  c_type t{};
  t.kind = C_TYPE_VOID;
  t.ir = c_ir_void();
  return t;
}

c_type c_type_int_sized(u8 is_unsigned, u32 size) {
  c_type t{};
  if (size == 0) size = 4;
  t.kind = C_TYPE_INTEGER;
  t.size = size;
  t.is_unsigned = is_unsigned ? 1 : 0;
  t.ir = c_ir_int_sized(t.is_unsigned, size);
  return t;
}

c_type c_type_int(u8 is_unsigned) { return c_type_int_sized(is_unsigned, 4); }

c_type c_type_bool() {
  c_type t = c_type_int_sized(1, 1);
  t.is_bool = 1;
  return t;
}

c_type c_type_char() {
  c_type t = c_type_int_sized(0, 1);
  t.is_char = 1;
  return t;
}

c_type c_type_ptr(c_type* pointee) {
  c_type t{};
  t.kind = C_TYPE_POINTER;
  t.size = 8;
  t.is_unsigned = 1;
  t.ir = c_ir_ptr();
  t.elem = pointee;
  return t;
}

c_type c_type_float(u8 is_float32) {
  c_type t{};
  t.kind = C_TYPE_FLOATING;
  t.is_float32 = is_float32 ? 1 : 0;
  t.size = is_float32 ? 4 : 8;
  t.ir = is_float32 ? c_ir_f32() : c_ir_f64();
  return t;
}

c_type c_type_complex(u8 is_float32) {
  c_type t{};
  t.kind = C_TYPE_COMPLEX;
  t.is_complex = 1;
  t.complex_float32 = is_float32 ? 1 : 0;
  t.size = is_float32 ? 8 : 16;
  t.ir = c_ir_array_bytes(t.size);
  return t;
}

c_type* c_arena_copy_type(arena* a, const c_type* type) {
  if (!a || !type) return nullptr;
  c_type* copy = static_cast<c_type*>(arena_alloc(a, sizeof(c_type), 8));
  if (copy) *copy = *type;
  return copy;
}

bool c_type_is_float(const c_type* t) { return t && t->kind == C_TYPE_FLOATING; }
bool c_type_is_integer(const c_type* t) { return t && t->kind == C_TYPE_INTEGER; }
bool c_type_is_scalar(const c_type* t) {
  return t && (t->kind == C_TYPE_INTEGER || t->kind == C_TYPE_FLOATING || t->kind == C_TYPE_POINTER ||
               t->kind == C_TYPE_ARRAY || c_type_is_complex(t));
}
bool c_type_is_volatile_qualified(const c_type* t) { return t && (t->qualifiers & C_QUAL_VOLATILE); }
bool c_type_is_restrict_qualified(const c_type* t) { return t && (t->qualifiers & C_QUAL_RESTRICT); }

i32 c_integer_rank(const c_type* t) {
  if (!t || t->kind != C_TYPE_INTEGER) return 0;
  if (t->is_bool) return 1;
  if (t->size < 2) return 2;
  if (t->size == 2) return 3;
  if (t->size <= 4) return 4;
  return 6;
}

c_type c_integer_promote(const c_type* t) {
  if (t && t->kind == C_TYPE_INTEGER && (t->is_bool || t->size < 4)) return c_type_int(0);
  if (!t) return c_type_invalid();
  // An enumeration's value promotes to the integer type it has.
  c_type out = *t;
  out.enumeration = nullptr;
  return out;
}

c_type c_usual_integer_conversion(const c_type* a, const c_type* b) {
  c_type A = c_integer_promote(a);
  c_type B = c_integer_promote(b);
  if (A.kind != C_TYPE_INTEGER) return B.kind == C_TYPE_INTEGER ? B : c_type_int(0);
  if (B.kind != C_TYPE_INTEGER) return A;
  i32 ra = c_integer_rank(&A), rb = c_integer_rank(&B);
  if (A.is_unsigned == B.is_unsigned) return rb > ra ? B : A;
  const c_type& u = A.is_unsigned ? A : B;
  const c_type& s = A.is_unsigned ? B : A;
  if (c_integer_rank(&u) >= c_integer_rank(&s)) return u;
  if (s.size > u.size) return s;
  return c_type_int_sized(1, s.size > u.size ? s.size : u.size);
}

c_type c_common_arithmetic_type(const c_type* a, const c_type* b) {
  bool ac = c_type_is_complex(a), bc = c_type_is_complex(b);
  bool af = c_type_is_float(a), bf = c_type_is_float(b);
  if (!ac && !bc && !af && !bf) return c_usual_integer_conversion(a, b);
  if (!ac && !bc) {
    bool f32 = (!af || a->is_float32) && (!bf || b->is_float32);
    return c_type_float(f32 ? 1 : 0);
  }
  bool f32 = (!ac || a->complex_float32) && (!bc || b->complex_float32) && (!af || a->is_float32) &&
             (!bf || b->is_float32);
  return c_type_complex(f32 ? 1 : 0);
}

static bool c_proto_same(const c_function_proto* a, const c_function_proto* b) {
  if (a == b) return true;
  if (!a || !b || a->prototyped != b->prototyped || a->variadic != b->variadic || a->params.count != b->params.count)
    return false;
  for (u64 i = 0; i < a->params.count; ++i)
    if (!c_type_same(&vector_get<c_param_decl>(&a->params, i)->type, &vector_get<c_param_decl>(&b->params, i)->type))
      return false;
  return true;
}

static bool c_record_types_same(const c_type* a, const c_type* b) {
  if (a->record == b->record) return a->record || a->size == b->size;
  if (!a->record || !b->record || a->record->tag.length || b->record->tag.length) return false;
  return c_record_same_members(a->record, b->record);
}

bool c_type_same(const c_type* a, const c_type* b) {
  if (!a || !b) return a == b;
  if (a->kind != b->kind || a->qualifiers != b->qualifiers) return false;
  if (!c_proto_same(a->proto, b->proto)) return false;
  switch (a->kind) {  // every kind is listed: -Wswitch finds a new one
    case C_TYPE_INVALID:
    case C_TYPE_VOID:
      return true;
    case C_TYPE_INTEGER:
      // One made before the enumeration's list holds other fields.
      if (a->enumeration || b->enumeration) return a->enumeration == b->enumeration;
      return a->size == b->size && a->is_unsigned == b->is_unsigned && a->is_bool == b->is_bool &&
             a->is_long == b->is_long && a->is_char == b->is_char && a->is_complex == b->is_complex &&
             a->complex_float32 == b->complex_float32;
    case C_TYPE_FLOATING:
      return a->is_float32 == b->is_float32 && a->is_long == b->is_long && a->is_complex == b->is_complex &&
             a->complex_float32 == b->complex_float32;
    case C_TYPE_COMPLEX:
      return a->complex_float32 == b->complex_float32;
    case C_TYPE_POINTER:
      return (!a->elem && !b->elem) || c_type_same(a->elem, b->elem);
    case C_TYPE_ARRAY:
      return a->array_len == b->array_len && sv_equal(a->vla_bound, b->vla_bound) && c_type_same(a->elem, b->elem);
    case C_TYPE_RECORD:
      return c_record_types_same(a, b);
    case C_TYPE_FUNCTION:
      return c_type_same(a->elem, b->elem);
  }
  internal_error("c_type_same", "type kind %u is not known", static_cast<unsigned>(a->kind));
}

static bool c_function_types_compatible(const c_type* result_a, const c_function_proto* a, const c_type* result_b,
                                        const c_function_proto* b);

// An enumeration agrees with itself and with the integer type its list
// gave it, nothing else (an enumeration whose list is not read yet only
// with itself); gcc warns of no other difference between integers of one
// size only at the pointer's own level, and not of this one.
static bool c_enumerations_compatible(const c_type* a, const c_type* b) {
  if (a->enumeration == b->enumeration) return true;
  if (a->enumeration && b->enumeration) return false;
  const c_type* e = a->enumeration ? a : b;
  const c_type* other = a->enumeration ? b : a;
  if (!e->enumeration->has_list) return false;
  const c_type& own = e->enumeration->type;
  return other->size == own.size && other->is_unsigned == own.is_unsigned && !other->is_bool && !other->is_long &&
         !other->is_char && !other->is_complex;
}

// Whether the objects a pointer to `from` and a pointer to `to` point at have
// compatible types, as a conversion without a cast asks (C11 6.5.16.1). At
// the pointer's own level (`outermost`) the target may add or drop
// qualifiers, `void` takes any object, and integers that differ only in
// signedness pass (char * and unsigned char *): gcc warns of those only
// when asked. Below it the types must agree, their qualifiers too (char **
// is no const char **). A pointer to an array is a pointer to its elements'
// qualified type as far as qualifiers go (const int (*)[3] from int
// (*)[3]), as gcc accepts it. Function pointers agree when their function
// types do.
static bool c_pointees_compatible(const c_type* to, const c_type* from, bool outermost) {
  if (!to || !from || to->kind == C_TYPE_INVALID || from->kind == C_TYPE_INVALID) return true;
  if (outermost && (to->kind == C_TYPE_VOID || from->kind == C_TYPE_VOID)) return true;
  const u32 kQualifiers = C_QUAL_CONST | C_QUAL_VOLATILE | C_QUAL_RESTRICT | C_QUAL_ATOMIC;
  if (!outermost && (to->qualifiers & kQualifiers) != (from->qualifiers & kQualifiers)) return false;
  if (to->kind != from->kind) return false;
  if (!to->proto != !from->proto) return false;  // a function pointer and an object pointer
  if (to->proto) return c_function_types_compatible(to->elem, to->proto, from->elem, from->proto);
  switch (to->kind) {  // every kind is listed: -Wswitch finds a new one
    case C_TYPE_INVALID:
    case C_TYPE_VOID:
      return true;
    case C_TYPE_INTEGER:
      if (to->enumeration || from->enumeration) return c_enumerations_compatible(to, from);
      return to->size == from->size && to->is_bool == from->is_bool && to->is_long == from->is_long &&
             to->is_complex == from->is_complex &&
             (outermost || (to->is_unsigned == from->is_unsigned && to->is_char == from->is_char));
    case C_TYPE_FLOATING:
      return to->is_float32 == from->is_float32 && to->is_long == from->is_long &&
             to->is_complex == from->is_complex && to->complex_float32 == from->complex_float32;
    case C_TYPE_COMPLEX:
      return to->complex_float32 == from->complex_float32;
    case C_TYPE_POINTER:
      return c_pointees_compatible(to->elem, from->elem, false);
    case C_TYPE_ARRAY:
      // An array without a constant length is compatible with any length.
      if (to->array_len > 0 && from->array_len > 0 && to->array_len != from->array_len) return false;
      // The elements' qualifiers are the pointed-at array's own.
      return c_pointees_compatible(to->elem, from->elem, outermost);
    case C_TYPE_RECORD:
      return c_record_types_same(to, from);
    case C_TYPE_FUNCTION:
      return c_function_types_compatible(to->elem, to->proto, from->elem, from->proto);
  }
  internal_error("c_pointees_compatible", "type kind %u is not known", static_cast<unsigned>(to->kind));
}

// A parameter's type without its own qualifiers, which are no part of the
// function's type (C11 6.7.6.3p15).
static c_type c_parameter_type(const c_function_proto* proto, u64 i) {
  c_type t = vector_get<c_param_decl>(&proto->params, i)->type;
  t.qualifiers = 0;
  return t;
}

// Whether a parameter of type `t` is passed as written by a call without a
// prototype: the default argument promotions leave it alone.
static bool c_survives_default_promotions(const c_type& t) {
  if (t.kind == C_TYPE_FLOATING && !c_type_is_complex(&t)) return !t.is_float32;
  if (t.kind != C_TYPE_INTEGER || c_type_is_complex(&t)) return true;
  return !t.is_bool && t.size >= 4;
}

// Whether two function types, each its result type and its parameters, are
// compatible (C11 6.7.6.3p15): the results agree (their qualifiers aside)
// and so do the parameters, in number, in the ellipsis and in their types.
// A type declared without parameters agrees with a list that has no
// ellipsis and whose parameters the default argument promotions leave as
// they are; one defined without them, with an empty list.
static bool c_function_types_compatible(const c_type* result_a, const c_function_proto* a, const c_type* result_b,
                                        const c_function_proto* b) {
  if (result_a && result_b) {
    c_type x = *result_a, y = *result_b;
    x.qualifiers = y.qualifiers = 0;
    x.is_static = y.is_static = x.is_extern = y.is_extern = 0;
    if (!c_pointees_compatible(&x, &y, false)) return false;
  }
  if (!a || !b) return true;  // parameters not known: nothing to compare
  if (!a->prototyped || !b->prototyped) {
    const c_function_proto* listed = a->prototyped ? a : b->prototyped ? b : nullptr;
    if (!listed) return true;
    const c_function_proto* unlisted = listed == a ? b : a;
    if (listed->variadic || (unlisted->defined_without_parameters && listed->params.count)) return false;
    for (u64 i = 0; i < listed->params.count; ++i)
      if (!c_survives_default_promotions(c_parameter_type(listed, i))) return false;
    return true;
  }
  if (a->variadic != b->variadic || a->params.count != b->params.count) return false;
  for (u64 i = 0; i < a->params.count; ++i) {
    const c_type x = c_parameter_type(a, i), y = c_parameter_type(b, i);
    if (!c_pointees_compatible(&x, &y, false)) return false;
  }
  return true;
}

bool c_pointer_converts(const c_type* to, const c_type* from) {
  if (!to || !from) return true;
  // A function pointer converts to and from void * alone among the object
  // pointers (gcc accepts it without -pedantic). A pointer whose pointee is
  // not known (a ?: of two functions) passes.
  if (!to->proto != !from->proto) {
    const c_type* object = to->proto ? from->elem : to->elem;
    return !object || object->kind == C_TYPE_VOID || object->kind == C_TYPE_INVALID;
  }
  if (to->proto) return c_function_types_compatible(to->elem, to->proto, from->elem, from->proto);
  return c_pointees_compatible(to->elem, from->elem, true);
}

bool c_types_compatible(const c_type* a, const c_type* b) { return c_pointees_compatible(a, b, false); }

bool c_record_same_members(const c_record_info* a, const c_record_info* b) {
  if (a == b) return true;
  if (!a || !b || a->is_union != b->is_union || a->size != b->size || a->align != b->align ||
      a->members.count != b->members.count)
    return false;
  for (u64 i = 0; i < a->members.count; ++i) {
    const c_record_member* x = vector_get<c_record_member>(&a->members, i);
    const c_record_member* y = vector_get<c_record_member>(&b->members, i);
    if (!sv_equal(x->name, y->name) || x->offset != y->offset || x->bit_width != y->bit_width ||
        x->bit_offset != y->bit_offset || x->unit_size != y->unit_size || x->is_flexible != y->is_flexible ||
        !c_type_same(&x->type, &y->type))
      return false;
  }
  return true;
}

c_type c_type_with_record_size(const c_type& t) {
  if (t.kind != C_TYPE_RECORD || !t.record || t.record->size == 0 || t.size == t.record->size) return t;
  c_type out = t;
  out.size = t.record->size;
  out.ir = c_ir_array_bytes(out.size);
  return out;
}

u32 c_type_size(const c_type* t) {
  if (!t || t->kind == C_TYPE_VOID) return 0;
  if (t->kind == C_TYPE_FUNCTION) return 1;  // sizeof of a function is 1 in GNU C
  if (t->kind == C_TYPE_RECORD && t->record && t->record->size) return t->record->size;
  if (t->kind == C_TYPE_ARRAY && t->array_len < 1 && t->size == 0) return 0;
  return t->size ? t->size : 8;
}

// The natural Win64 alignment: a scalar's size, an array's element's, a
// record's largest member alignment, a complex value's part.
u32 c_type_align(const c_type* t) {
  if (!t) return 1;
  if (t->align) return t->align;
  if (t->kind == C_TYPE_FUNCTION) return 1;
  if (t->kind == C_TYPE_ARRAY && t->elem) return c_type_align(t->elem);
  if (t->kind == C_TYPE_POINTER) return 8;
  if (t->kind == C_TYPE_RECORD) return t->record ? (t->record->align ? t->record->align : 1) : 8;
  if (c_type_is_complex(t)) return t->complex_float32 ? 4 : 8;
  if (t->size > 7) return 8;
  if (t->size >= 4) return 4;
  if (t->size >= 2) return 2;
  return 1;
}

bool c_type_is_undefined_enum(const c_type* t) { return t && t->enumeration && !t->enumeration->has_list; }

bool c_type_is_incomplete_object(const c_type* t) {
  if (!t || t->kind == C_TYPE_VOID) return true;
  if (t->kind == C_TYPE_RECORD) return t->record && t->record->size == 0;
  if (t->kind == C_TYPE_ARRAY) return t->elem && c_type_is_incomplete_object(t->elem);
  return c_type_is_undefined_enum(t);
}

u32 c_type_element_size(const c_type* t) {
  if (t && (t->kind == C_TYPE_POINTER || t->kind == C_TYPE_ARRAY) && t->elem) {
    u32 s = c_type_size(t->elem);
    return s ? s : 1;
  }
  return 1;
}

u32 c_align_up_u32(u32 value, u32 align) {
  if (align == 0) return value;
  return (value + align - 1) & ~(align - 1);
}

u64 c_mask_bits_u64(u32 n) {
  if (n == 0) return 0;
  if (n >= 64) return ~0ull;
  return (1ull << n) - 1;
}

bool c_type_has_variably_modified_size(const c_type* t) {
  while (t && t->kind == C_TYPE_ARRAY) {
    if (t->vla_bound.length) return true;
    t = t->elem;
  }
  return false;
}

bool c_type_contains_variably_modified(const c_type* t) {
  while (t && (t->kind == C_TYPE_ARRAY || t->kind == C_TYPE_POINTER)) {
    if (t->kind == C_TYPE_ARRAY && t->vla_bound.length) return true;
    t = t->elem;
  }
  return false;
}

static u32 c_record_effective_size(const c_type* t) {
  if (t->record && t->record->size) return t->record->size;
  return t->size;
}

ir_type c_type_ir_value(const c_type* t) {
  if (!t) return c_ir_i64();
  switch (t->kind) {
    case C_TYPE_VOID:
      return c_ir_void();
    case C_TYPE_POINTER:
    case C_TYPE_ARRAY:
    case C_TYPE_COMPLEX:
    case C_TYPE_FUNCTION:  // a function designator stands for its address
      return c_ir_ptr();
    case C_TYPE_RECORD:
      if (c_type_is_register_aggregate(t)) return c_ir_int_sized(1, c_record_effective_size(t));
      return c_ir_ptr();
    default:
      if (t->is_complex) return c_ir_ptr();
      if (t->ir.kind == IR_TYPE_VOID) return c_ir_i64();
      return t->ir;
  }
}

bool c_type_is_register_aggregate(const c_type* t) {
  if (!t || t->kind != C_TYPE_RECORD) return false;
  u32 s = c_record_effective_size(t);
  return s == 1 || s == 2 || s == 4 || s == 8;
}

bool c_type_is_register_complex(const c_type* t) { return c_type_is_complex(t) && t->complex_float32; }

bool c_type_requires_sret(const c_type* t) {
  if (c_type_is_complex(t)) return !t->complex_float32;
  return t && t->kind == C_TYPE_RECORD && !c_type_is_register_aggregate(t);
}

bool c_type_is_large_byref_param(const c_type* t) { return c_type_requires_sret(t); }

// Within the front end a complex value is the address of its parts; across
// a call it travels as the Win64 convention passes an aggregate of its size.
ir_type c_type_abi_param_ir(const c_type* t) {
  if (c_type_is_large_byref_param(t)) return c_ir_ptr();
  return c_type_is_register_complex(t) ? c_ir_i64() : c_type_ir_value(t);
}

// A result returned through a hidden pointer gives that pointer back, as
// the Win64 convention asks of every callee.
ir_type c_type_abi_return_ir(const c_type* t) {
  if (c_type_requires_sret(t)) return c_ir_ptr();
  return c_type_is_register_complex(t) ? c_ir_i64() : c_type_ir_value(t);
}

namespace {

// A type's qualifiers as gcc writes them, each followed by a blank.
std::string c_qualifier_spelling(u32 qualifiers) {
  std::string out;
  if (qualifiers & C_QUAL_CONST) out += "const ";
  if (qualifiers & C_QUAL_VOLATILE) out += "volatile ";
  if (qualifiers & C_QUAL_RESTRICT) out += "restrict ";
  if (qualifiers & C_QUAL_ATOMIC) out += "_Atomic ";
  return out;
}

std::string c_parameter_list_spelling(const c_function_proto& proto) {
  std::string params;
  for (u64 i = 0; i < proto.params.count; ++i)
    params += (i ? ", " : "") + c_type_spelling(&vector_get<c_param_decl>(&proto.params, i)->type);
  if (proto.variadic) params += proto.params.count ? ", ..." : "...";
  if (params.empty() && proto.prototyped) params = "void";
  return "(" + params + ")";
}

// The type `t` around the abstract declarator `inner` built so far, as C
// writes it: the declarator grows inside out, a pointer to an array or to
// a function taking parentheses (int (*(*)(int))(int) is a pointer to a
// function that returns a pointer to a function, int (*(void))[5] a
// function that returns a pointer to an array).
std::string c_declared_spelling(const c_type* t, const std::string& inner) {
  if (!t) return inner.empty() ? "void" : "void " + inner;
  if (t->kind == C_TYPE_FUNCTION)
    return c_declared_spelling(t->elem, inner + (t->proto ? c_parameter_list_spelling(*t->proto) : "()"));
  if (t->kind == C_TYPE_POINTER) {
    // The pointer's own qualifiers follow its '*' (int * const*).
    std::string star = "*";
    if (const std::string q = c_qualifier_spelling(t->qualifiers); !q.empty()) star += " " + q.substr(0, q.size() - 1);
    // A function pointer's pointee is the function's result type.
    if (t->proto) return c_declared_spelling(t->elem, "(" + star + inner + ")" + c_parameter_list_spelling(*t->proto));
    const bool wrap = t->elem && (t->elem->kind == C_TYPE_ARRAY || t->elem->kind == C_TYPE_FUNCTION);
    return c_declared_spelling(t->elem, wrap ? "(" + star + inner + ")" : star + inner);
  }
  if (t->kind == C_TYPE_ARRAY)
    return c_declared_spelling(t->elem, inner + "[" + (t->array_len > 0 ? std::to_string(t->array_len) : "") + "]");
  const std::string qualified = c_qualifier_spelling(t->qualifiers);
  std::string base;
  switch (t->kind) {
    case C_TYPE_INVALID: return "invalid type";
    case C_TYPE_VOID: base = "void"; break;
    case C_TYPE_INTEGER: {
      if (t->enumeration) {
        const string_view tag = t->enumeration->tag;
        base = tag.length ? "enum " + std::string(tag.data, tag.length) : "enum <anonymous>";
        break;
      }
      if (t->size == 1 && !t->is_bool && !t->is_char) {
        base = t->is_unsigned ? "unsigned char" : "signed char";
        break;
      }
      const char* word = t->is_bool                   ? "_Bool"
                         : t->size == 1               ? "char"
                         : t->size == 2               ? "short"
                         : t->size == 4 && t->is_long ? "long"
                         : t->size == 4               ? "int"
                                                      : "long long";
      base = std::string(t->is_unsigned && !t->is_bool ? "unsigned " : "") + word;
      break;
    }
    case C_TYPE_FLOATING:
    case C_TYPE_COMPLEX:
      base = c_type_is_complex(t) ? (t->complex_float32 ? "float _Complex" : "double _Complex")
                                  : (t->is_float32 ? "float" : t->is_long ? "long double" : "double");
      break;
    case C_TYPE_RECORD: {
      const char* keyword = t->record && t->record->is_union ? "union" : "struct";
      base = !t->record || t->record->tag.length == 0
                 ? std::string(keyword) + " <anonymous>"
                 : std::string(keyword) + " " + std::string(t->record->tag.data, t->record->tag.length);
      break;
    }
    case C_TYPE_POINTER:
    case C_TYPE_ARRAY:
    case C_TYPE_FUNCTION:
      internal_error("c_declared_spelling", "type kind %u is a declarator", static_cast<unsigned>(t->kind));
  }
  // An array or function type alone is written without a space, int[2][3]
  // and int(void); a declarator that begins with a pointer takes one.
  if (inner.empty()) return qualified + base;
  const bool joined = inner[0] == '[' || (inner[0] == '(' && inner.compare(0, 2, "(*") != 0);
  return qualified + base + (joined ? "" : " ") + inner;
}

}  // namespace

std::string c_type_spelling(const c_type* t) { return c_declared_spelling(t, ""); }

}  // namespace korvex
