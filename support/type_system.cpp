/*
 * Creates type descriptions and computes their sizes, alignments and field offsets. Builtin types
 * sit inside the table itself, while the other types are allocated one by one and listed in
 * table->owned, which type_table_dispose walks to free them. Parameter and field lists take their
 * storage from the table's arena, so that arena must outlive the types. A structure can be
 * declared by name first and given its fields later, which keeps pointers to it valid in between.
 */
#include "support/type_system.h"

#include <cstdlib>

#include "support/heap.h"

namespace korvex {

bool type_is_builtin(u32 kind) { return kind >= TYPE_VOID && kind <= TYPE_F64; }
// Kinds start at 1 and slots at 0, so TYPE_I32 (5) is slot 4. The kind must have passed
// type_is_builtin, as 0 would wrap around.
u32 type_builtin_index(u32 kind) { return kind - 1; }

u64 type_align_up(u64 value, u64 align) {
  if (align == 0) return value;
  // Rounds up by division, so align need not be a power of two: value 5 with align 4 gives (5 + 3)
  // / 4 * 4 = 8.
  return (value + align - 1) / align * align;
}

static void type_init_builtin(type_info* t, u32 kind, const char* name, u64 size, u64 align) {
  *t = type_info{};
  t->kind = kind;
  t->name = sv(name);
  t->size = size;
  t->align = align;
}

comp_status type_table_init(comp_status* status, type_table* table, arena* a) {
  if (!table) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "type_table_init");
  *table = type_table{};
  table->arena = a;
  // The null arena makes this list heap-backed, unlike the parameter and field lists, so
  // vector_dispose releases it.
  KX_TRY(vector_init(status, &table->owned, nullptr, sizeof(type_info*), 32));
  struct builtin {
    const char* name;
    u64 size;
  };
  static constexpr builtin builtins[12] = {{"void", 0}, {"bool", 1}, {"i8", 1},  {"i16", 2}, {"i32", 4}, {"i64", 8},
                                           {"u8", 1},   {"u16", 2},  {"u32", 4}, {"u64", 8}, {"f32", 4}, {"f64", 8}};
  // Filled in the order of type_kind, because lookup goes by kind minus one. void has size 0 and
  // takes alignment 1, so no builtin has alignment 0.
  for (u32 i = 0; i < 12; ++i)
    type_init_builtin(&table->builtins[i], i + 1, builtins[i].name, builtins[i].size,
                      builtins[i].size ? builtins[i].size : 1);
  return comp_status_ok(status);
}

const type_info* type_table_get_builtin(const type_table* table, u32 kind) {
  if (!table || !type_is_builtin(kind)) return nullptr;
  return &table->builtins[type_builtin_index(kind)];
}

static type_info* type_table_alloc_owned(type_table* table) {
  if (!table) return nullptr;
  auto* t = static_cast<type_info*>(heap_calloc(1, sizeof(type_info)));
  if (!t) return nullptr;
  comp_status s;
  // The list stores the pointer, not the type_info, so a type keeps its address when the list
  // grows. If the push fails nothing else holds the type, and it is freed here.
  if (!comp_status_is_ok(&(s = vector_push(&s, &table->owned, &t)))) {
    std::free(t);
    return nullptr;
  }
  return t;
}

type_info* type_table_make_pointer(type_table* table, const type_info* pointee) {
  type_info* t = type_table_alloc_owned(table);
  if (!t) return nullptr;
  t->kind = TYPE_POINTER;
  t->size = 8;
  t->align = 8;
  t->name = sv("ptr");
  t->target = pointee;
  return t;
}

type_info* type_table_make_array(type_table* table, const type_info* element, u64 count) {
  type_info* t = type_table_alloc_owned(table);
  if (!t) return nullptr;
  t->kind = TYPE_ARRAY;
  t->name = sv("array");
  t->target = element;
  t->count = count;
  // An array is aligned like its element: ten i32 take 40 bytes at alignment 4. A null element
  // gives size 0 and alignment 1.
  t->align = element ? element->align : 1;
  t->size = element ? element->size * count : 0;
  return t;
}

type_info* type_table_make_function(type_table* table, const type_info* result, const vector* parameters,
                                    u8 variadic) {
  type_info* t = type_table_alloc_owned(table);
  if (!t) return nullptr;
  t->kind = TYPE_FUNCTION;
  t->size = 8;
  t->align = 8;
  t->name = sv("fn");
  t->target = result;
  t->variadic = variadic;
  u64 count = parameters ? parameters->count : 0;
  comp_status s = vector_init(&s, &t->parameters, table->arena, sizeof(const type_info*), count);
  // The half-made type is not freed here: it is already in table->owned and goes with the table.
  if (!comp_status_is_ok(&s)) return nullptr;
  for (u64 i = 0; i < count; ++i)
    if (!comp_status_is_ok(&(s = vector_push(&s, &t->parameters, vector_at_const(parameters, i))))) return nullptr;
  return t;
}

// Lays the fields out in the order given, replacing any earlier list. Fields i8, i32, i16 get
// offsets 0, 4 and 8; the end at 10 is rounded up to the largest alignment, 4, for a size of 12.
comp_status type_table_complete_struct(comp_status* status, type_info* structure, const vector* fields) {
  if (!structure || structure->kind != TYPE_STRUCT)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "type_table_complete_struct");
  // Copy the input first: it may be the structure's own field list.
  u64 count = fields ? fields->count : 0;
  type_field* input = count ? static_cast<type_field*>(heap_alloc(count * sizeof(type_field))) : nullptr;
  for (u64 i = 0; i < count && input; ++i) input[i] = *vector_get<type_field>(fields, i);
  if (count && !input) return comp_status_fail(status, STATUS_NO_MEMORY, "type_table_complete_struct");
  vector_clear(&structure->fields);
  u64 offset = 0, largest = 1;
  for (u64 i = 0; i < count; ++i) {
    type_field f = input[i];
    u64 align = f.type ? f.type->align : 1;
    if (align == 0) align = 1;
    offset = type_align_up(offset, align);
    f.offset = offset;
    offset += f.type ? f.type->size : 0;
    if (align > largest) largest = align;
    comp_status s;
    if (!comp_status_is_ok(&(s = vector_push(&s, &structure->fields, &f)))) {
      std::free(input);
      return comp_status_fail(status, STATUS_NO_MEMORY, "type_table_complete_struct");
    }
  }
  std::free(input);
  structure->align = largest;
  // The padding at the end keeps every element of an array of this structure aligned, since array
  // size is element size times count.
  structure->size = type_align_up(offset, largest);
  return comp_status_ok(status);
}

type_info* type_table_make_struct(type_table* table, const string_view* name, const vector* fields) {
  type_info* t = type_table_alloc_owned(table);
  if (!t) return nullptr;
  t->kind = TYPE_STRUCT;
  if (name) t->name = *name;
  t->align = 1;
  comp_status s = vector_init(&s, &t->fields, table->arena, sizeof(type_field), fields ? fields->count : 0);
  if (!comp_status_is_ok(&s)) return nullptr;
  if (!comp_status_is_ok(&(s = type_table_complete_struct(&s, t, fields)))) return nullptr;
  return t;
}

type_info* type_table_find_named_struct(const type_table* table, const string_view* name) {
  if (!table || !name || name->length == 0) return nullptr;
  for (u64 i = 0; i < table->owned.count; ++i) {
    type_info* t = *vector_get<type_info*>(&table->owned, i);
    if (t->kind == TYPE_STRUCT && sv_equal(t->name, *name)) return t;
  }
  return nullptr;
}

// Returns the existing structure whether or not it has fields yet. Otherwise it makes an empty
// one, size 0 and alignment 1, for type_table_complete_struct to fill. Without a name the search
// finds nothing, so each call makes a new type.
type_info* type_table_declare_struct(type_table* table, const string_view* name) {
  if (type_info* existing = type_table_find_named_struct(table, name)) return existing;
  return type_table_make_struct(table, name, nullptr);
}

// Compares by structure, so two separately made pointers to i32 are equal. The pointer check up
// front also settles two null targets and a type met again inside itself.
bool type_equals(const type_info* a, const type_info* b) {
  if (a == b) return true;
  if (!a || !b || a->kind != b->kind) return false;
  if (type_is_builtin(a->kind)) return true;
  switch (a->kind) {
    case TYPE_POINTER: return type_equals(a->target, b->target);
    case TYPE_ARRAY: return a->count == b->count && type_equals(a->target, b->target);
    case TYPE_FUNCTION: {
      if (!type_equals(a->target, b->target) || a->variadic != b->variadic) return false;
      if (a->parameters.count != b->parameters.count) return false;
      for (u64 i = 0; i < a->parameters.count; ++i)
        if (!type_equals(*vector_get<const type_info*>(&a->parameters, i), *vector_get<const type_info*>(&b->parameters, i)))
          return false;
      return true;
    }
    case TYPE_STRUCT: {
      // Structures must agree in name as well as in the names and types of their fields, in order.
      // Offsets and extra are not compared.
      if (!sv_equal(a->name, b->name) || a->fields.count != b->fields.count) return false;
      for (u64 i = 0; i < a->fields.count; ++i) {
        const type_field* fa = vector_get<type_field>(&a->fields, i);
        const type_field* fb = vector_get<type_field>(&b->fields, i);
        if (!sv_equal(fa->name, fb->name) || !type_equals(fa->type, fb->type)) return false;
      }
      return true;
    }
    default: return false;
  }
}

// Builtins are part of the table and are not freed. The lists of a type go first, because they are
// reached through the type.
void type_table_dispose(type_table* table) {
  if (!table) return;
  for (u64 i = 0; i < table->owned.count; ++i) {
    type_info* t = *vector_get<type_info*>(&table->owned, i);
    vector_dispose(&t->parameters);
    vector_dispose(&t->fields);
    std::free(t);
  }
  vector_dispose(&table->owned);
  table->arena = nullptr;
}

}  // namespace korvex
