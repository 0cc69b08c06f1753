// A language-neutral type store: twelve builtin scalars and makers for
// pointer, array, function and structure types with natural layout.
#pragma once

#include "support/vector.h"

namespace korvex {

enum type_kind : u32 {
  TYPE_VOID = 1,
  TYPE_BOOL = 2,
  TYPE_I8 = 3,
  TYPE_I16 = 4,
  TYPE_I32 = 5,
  TYPE_I64 = 6,
  TYPE_U8 = 7,
  TYPE_U16 = 8,
  TYPE_U32 = 9,
  TYPE_U64 = 10,
  TYPE_F32 = 11,
  TYPE_F64 = 12,
  TYPE_POINTER = 13,
  TYPE_ARRAY = 14,
  TYPE_FUNCTION = 15,
  TYPE_STRUCT = 16,
};

struct type_info {
  u32 kind;
  u64 size;
  u64 align;
  string_view name;
  const type_info* target;  // pointee, element or return type
  u64 count;                // array elements
  vector parameters;        // const type_info*
  u8 variadic;
  vector fields;            // type_field
};

struct type_field {
  string_view name;
  const type_info* type;
  u64 offset;  // computed by the table
  u64 extra[2];  // copied unchanged
};

struct type_table {
  korvex::arena* arena;
  vector owned;  // type_info*
  type_info builtins[12];
};

comp_status type_table_init(comp_status* status, type_table* table, arena* a);
const type_info* type_table_get_builtin(const type_table* table, u32 kind);
type_info* type_table_make_pointer(type_table* table, const type_info* pointee);
type_info* type_table_make_array(type_table* table, const type_info* element, u64 count);
type_info* type_table_make_function(type_table* table, const type_info* result, const vector* parameters,
                                    u8 variadic);
type_info* type_table_make_struct(type_table* table, const string_view* name, const vector* fields);
type_info* type_table_find_named_struct(const type_table* table, const string_view* name);
type_info* type_table_declare_struct(type_table* table, const string_view* name);
comp_status type_table_complete_struct(comp_status* status, type_info* structure, const vector* fields);
bool type_equals(const type_info* a, const type_info* b);
void type_table_dispose(type_table* table);

bool type_is_builtin(u32 kind);
u32 type_builtin_index(u32 kind);
u64 type_align_up(u64 value, u64 align);

}  // namespace korvex
