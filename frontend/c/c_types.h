// The C type model of the C front end: one by-value record per type, its IR
// mapping, integer ranks and conversions, sizes and alignments, and the
// Windows x64 rules for aggregates passed and returned in registers.
#pragma once

#include <string>

#include "ir/ir.h"

namespace korvex {

struct c_record_info;
struct c_function_proto;
struct c_enum_tag;

enum c_type_kind : u32 {
  C_TYPE_INVALID = 0,
  C_TYPE_VOID = 1,
  C_TYPE_INTEGER = 2,
  C_TYPE_FLOATING = 3,
  C_TYPE_COMPLEX = 4,
  C_TYPE_POINTER = 5,
  C_TYPE_ARRAY = 6,
  C_TYPE_RECORD = 7,
  // A function type: `elem` is its result type and `proto` its parameters.
  // A pointer to one is a function pointer (c_wrap_pointer); no object has
  // this type.
  C_TYPE_FUNCTION = 8,
};

enum c_qualifier_flags : u32 {
  C_QUAL_CONST = 1,
  C_QUAL_VOLATILE = 2,
  C_QUAL_RESTRICT = 4,
  C_QUAL_ATOMIC = 8,
};

// By value; the zeroed record is the invalid type. Pointees and elements are
// arena copies reached through `elem`.
struct c_type {
  c_type_kind kind{};
  ir_type ir{};
  u32 size{};
  u8 is_unsigned{};
  u8 is_bool{};
  u8 is_float32{};
  u8 is_static{};
  u8 is_extern{};
  u8 is_complex{};
  u8 complex_float32{};
  // Declared `register` (a storage class, as is_static): no address may be
  // taken of the object.
  u8 is_register{};
  // Written `long`: as wide as int on Windows x64, but a type of its own
  // (a pointer to long is no pointer to int, and is printed as written);
  // `long double` likewise, which is double here.
  u8 is_long{};
  u8 alignas_written{};  // _Alignas stood among the specifiers (C11 allows it on no function)
  // Written `char` without a sign: signed here, yet a type of its own (a
  // pointer to char is no pointer to signed char below its own level).
  u8 is_char{};
  u8 unused_[5]{};       // zero: keeps every byte of the record a field's
  u32 qualifiers{};  // c_qualifier_flags
  c_record_info* record{};
  // The enumeration this integer type is; null for any other type. One
  // made before the enumeration's list was read holds int's fields until
  // c_type_reread gives it the list's.
  const c_enum_tag* enumeration{};
  c_type* elem{};
  i64 array_len{};         // below 1: no constant length
  string_view vla_bound{};  // non-empty: a bound evaluated at run time
  // A pointer to a function: the parameters of its declarator (null when
  // unknown); the pointee `elem` is the function's result type. A function
  // type (C_TYPE_FUNCTION): its parameters.
  const c_function_proto* proto{};
  // The alignment _Alignas or __attribute__((aligned)) asks of the objects a
  // declaration's specifiers begin (0: none); the declarator gives it to
  // the declared object's type as `align`.
  u32 requested_align{};
  // The alignment of objects of this type when it is not the type's own
  // (0): what an alignment specifier or attribute gave the declared
  // object, member or typedef name. c_type_align answers it.
  u32 align{};
};
// Types are shared by their bytes (c_shared_type): a byte no field owns
// would make two equal types look different, so the record has none.
static_assert(std::has_unique_object_representations_v<c_type>, "c_type has no padding bytes");

// IR types used by the front end.
ir_type c_ir_void();
ir_type c_ir_i8();
ir_type c_ir_i16();
ir_type c_ir_i32();
ir_type c_ir_i64();
ir_type c_ir_u64();
ir_type c_ir_ptr();
ir_type c_ir_f32();
ir_type c_ir_f64();
ir_type c_ir_bool();
ir_type c_ir_int_sized(u8 is_unsigned, u32 size);
ir_type c_ir_array_bytes(u64 bytes);
bool c_ir_is_float(const ir_type* ir);
// Asked for every operand and conversion: inline, as a call costs more
// than the comparison.
inline bool c_ir_same(const ir_type* a, const ir_type* b) {
  return a->kind == b->kind && a->bits == b->bits && a->is_signed == b->is_signed;
}

// Constructors.
c_type c_type_invalid();
c_type c_type_void();
c_type c_type_int_sized(u8 is_unsigned, u32 size);
c_type c_type_int(u8 is_unsigned);
c_type c_type_bool();
// Plain char, the element of a string literal.
c_type c_type_char();
c_type c_type_ptr(c_type* pointee);
c_type c_type_float(u8 is_float32);
c_type c_type_complex(u8 is_float32);
c_type* c_arena_copy_type(arena* a, const c_type* type);

// Predicates.
bool c_type_is_float(const c_type* t);
inline bool c_type_is_complex(const c_type* t) { return t && (t->kind == C_TYPE_COMPLEX || t->is_complex); }
inline bool c_type_is_const_qualified(const c_type* t) { return t && (t->qualifiers & C_QUAL_CONST); }
bool c_type_is_integer(const c_type* t);
bool c_type_is_scalar(const c_type* t);
bool c_type_is_volatile_qualified(const c_type* t);
bool c_type_is_restrict_qualified(const c_type* t);

// Arithmetic.
i32 c_integer_rank(const c_type* t);
c_type c_integer_promote(const c_type* t);
c_type c_usual_integer_conversion(const c_type* a, const c_type* b);
c_type c_common_arithmetic_type(const c_type* a, const c_type* b);

// Sameness, storage classes aside: the one type that a name declared again
// must keep. Records are one record, or two records without a tag whose
// members are the same; an enumeration is itself alone.
bool c_type_same(const c_type* a, const c_type* b);
// Compatibility (C11 6.2.7): what every declaration of one name must agree
// on. Qualifiers agree at every level, an array without a length agrees
// with any length, an enumeration with its own integer type (unsigned int
// or int, as gcc gives it), and function types as c_pointer_converts
// compares them.
bool c_types_compatible(const c_type* a, const c_type* b);
// Whether a pointer or array of type `from` converts to the pointer type
// `to` without a cast: the objects pointed at have compatible types, or one
// is void; differences of qualifiers and of signedness at the first level
// pass, as with gcc's default warnings (for a pointer to an array, those of
// its elements). Pointers to functions pass when their function types are
// compatible, and to or from void *.
bool c_pointer_converts(const c_type* to, const c_type* from);
// Whether two record bodies lay out the same members: names, types,
// offsets, bit-fields, size and alignment.
bool c_record_same_members(const c_record_info* a, const c_record_info* b);
// A type as a message spells it: "unsigned int", "const char *", "int[3]",
// "struct point", "int (*)(int)" (long, 4 bytes here, is spelt int).
std::string c_type_spelling(const c_type* t);

// A struct or union type made before its record had a body (through a
// typedef of a declared tag, or a pointer to the record being defined)
// carries size 1; once the body is read, the type takes the record's size.
c_type c_type_with_record_size(const c_type& t);

// Layout.
u32 c_type_size(const c_type* t);
u32 c_type_align(const c_type* t);
u32 c_type_element_size(const c_type* t);
// An object cannot have this type: void, a struct or union declared but not
// yet defined, an enumeration whose list has not been read yet, or an array
// of such elements.
bool c_type_is_incomplete_object(const c_type* t);
// An enumeration whose list has not been read yet: its values cannot be
// read, stored or given back yet (C11 6.7.2.3p4).
bool c_type_is_undefined_enum(const c_type* t);
u32 c_align_up_u32(u32 value, u32 align);
u64 c_mask_bits_u64(u32 n);
bool c_type_has_variably_modified_size(const c_type* t);
bool c_type_contains_variably_modified(const c_type* t);

// IR and Win64 ABI.
ir_type c_type_ir_value(const c_type* t);
bool c_type_is_register_aggregate(const c_type* t);
// A complex value that crosses a call in one integer register (float
// _Complex, 8 bytes): the two parts as the i64 that holds them.
bool c_type_is_register_complex(const c_type* t);
// A result given through a hidden pointer, and a parameter passed as the
// address of a copy the caller makes: a record that is no register
// aggregate, and a complex value of 16 bytes (double _Complex).
bool c_type_requires_sret(const c_type* t);
bool c_type_is_large_byref_param(const c_type* t);
ir_type c_type_abi_param_ir(const c_type* t);
ir_type c_type_abi_return_ir(const c_type* t);

}  // namespace korvex
