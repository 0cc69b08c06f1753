// The macro table: two insertion-ordered vectors of the c_parser, searched
// from the oldest record on. A name is held at most once per table.
#include "frontend/c/c_pp_macros.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_macros_internal.h"

namespace korvex {

// While one parser is being preprocessed, its two tables are indexed by name
// (every identifier of every line is looked up). The index belongs to that
// parser only and lives exactly as long as the scope that made it; every
// change of the tables goes through this file and keeps it current.
struct c_pp_macro_index {
  c_parser* parser{};
  // Keys view the name bytes of the records, which stay put in the arena when the vector grows or
  // its records move down. Values are positions, not pointers, since those same moves would leave
  // a pointer at the wrong record.
  std::unordered_map<std::string_view, u64> objects{};
  std::unordered_map<std::string_view, u64> functions{};
  // The first bytes that macro names of either table have begun with (a
  // removed name leaves its mark): most identifiers of a line are settled by
  // this alone. The predefined names all begin with '_'.
  bool first_byte[256]{};
};

namespace {

c_pp_macro_index* g_active_index = nullptr;

std::string_view key_of(const string_view* name) { return std::string_view(name->data, name->length); }

// Looks at the innermost index alone: while a scope for another parser is open inside this one's,
// the answer is null and lookups scan the table.
c_pp_macro_index* index_for(const c_parser* parser) {
  return g_active_index && g_active_index->parser == parser ? g_active_index : nullptr;
}

void mark_first_byte(c_pp_macro_index* index, const string_view* name) {
  // char may be signed: without the cast a byte such as 0xC3 would give a negative subscript. An
  // empty name has no first byte to mark.
  if (name->length) index->first_byte[static_cast<u8>(name->data[0])] = true;
}

template <typename Record>
void index_build(c_pp_macro_index* index, std::unordered_map<std::string_view, u64>* map, vector* v) {
  map->clear();
  map->reserve(v->count * 2 + 16);
  auto* records = static_cast<Record*>(v->data);
  for (u64 i = 0; i < v->count; ++i) {
    map->emplace(key_of(&records[i].name), i);  // first one wins
    mark_first_byte(index, &records[i].name);
  }
}

// After the record at `from` was removed, the later ones moved down one place.
template <typename Record>
void index_shift(std::unordered_map<std::string_view, u64>* map, vector* v, u64 from) {
  auto* records = static_cast<Record*>(v->data);
  // With A, B, C, D and B removed (`from` is 1), C is set to 1 and D to 2, while A keeps 0.
  for (u64 i = from; i < v->count; ++i) (*map)[key_of(&records[i].name)] = i;
}

}  // namespace

bool c_pp_macro_index_active(const c_parser* parser) { return index_for(parser) != nullptr; }

bool c_pp_may_name_macro(const c_parser* parser, const string_view* name) {
  const c_pp_macro_index* index = index_for(parser);
  // True means no more than "not ruled out": without an index, or for a null or empty name, the
  // caller still has to do the real lookup.
  return !index || !name || !name->length || index->first_byte[static_cast<u8>(name->data[0])];
}

const bool* c_pp_macro_first_bytes(const c_parser* parser) {
  const c_pp_macro_index* index = index_for(parser);
  // The table belongs to the index, so the pointer must not be kept past the end of the scope.
  return index ? index->first_byte : nullptr;
}

// previous_ takes the enclosing index before the new one is installed, and lookups see the new one
// once both maps are filled.
c_pp_macro_index_scope::c_pp_macro_index_scope(c_parser* parser) : previous_(g_active_index) {
  index_ = new c_pp_macro_index{parser, {}, {}, {}};
  index_build<c_object_macro>(index_, &index_->objects, &parser->object_macros);
  index_build<c_function_macro>(index_, &index_->functions, &parser->function_macros);
  g_active_index = index_;
}

c_pp_macro_index_scope::~c_pp_macro_index_scope() {
  // Restored before the delete, so that g_active_index does not point at freed memory. Scopes must
  // close in the reverse order of their opening.
  g_active_index = previous_;
  delete index_;
}

// Byte-exact copy with a NUL after it; false when the arena is exhausted.
static bool macro_arena_copy(arena* a, const string_view* text, string_view* out) {
  // Null text or null data counts as empty. The NUL still takes one byte, so a successful copy has
  // non-null data even at length 0.
  u64 length = text && text->data ? text->length : 0;
  char* copy = static_cast<char*>(arena_alloc(a, length + 1, 1));
  if (!copy) return false;
  if (length) std::memcpy(copy, text->data, length);
  copy[length] = '\0';
  out->data = copy;
  out->length = length;
  return true;
}

static bool macro_name_equal(const string_view* a, const string_view* b) {
  return a->length == b->length && (a->length == 0 || std::memcmp(a->data, b->data, a->length) == 0);
}

static arena* macro_arena(c_parser* parser) { return parser->module ? parser->module->arena : nullptr; }

// The result points into the vector: a removal moves another record under it and a push may move
// the storage, so use it before the table changes.
c_object_macro* c_find_macro(c_parser* parser, const string_view* name) {
  if (!parser || !name) return nullptr;
  auto* records = static_cast<c_object_macro*>(parser->object_macros.data);
  if (c_pp_macro_index* index = index_for(parser)) {
    // A miss here is final and no scan follows, which is why each push and removal has to update
    // the map too.
    auto it = index->objects.find(key_of(name));
    return it == index->objects.end() ? nullptr : &records[it->second];
  }
  for (u64 i = 0; i < parser->object_macros.count; ++i)
    if (macro_name_equal(&records[i].name, name)) return &records[i];
  return nullptr;
}

c_function_macro* c_find_func_macro(c_parser* parser, const string_view* name) {
  if (!parser || !name) return nullptr;
  auto* records = static_cast<c_function_macro*>(parser->function_macros.data);
  if (c_pp_macro_index* index = index_for(parser)) {
    auto it = index->functions.find(key_of(name));
    return it == index->functions.end() ? nullptr : &records[it->second];
  }
  for (u64 i = 0; i < parser->function_macros.count; ++i)
    if (macro_name_equal(&records[i].name, name)) return &records[i];
  return nullptr;
}

comp_status c_add_macro_text(comp_status* status, c_parser* parser, const string_view* name, i64 value,
                             const string_view* text) {
  if (!parser || !name || !name->data || name->length == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_add_macro_text");
  string_view empty{"", 0};
  if (!text) text = &empty;
  // An update keeps the record's place and its name bytes, so the positions and keys of the index
  // stay right and nothing is re-indexed.
  if (c_object_macro* existing = c_find_macro(parser, name)) {
    existing->value = value;
    string_view copy{};
    if (!macro_arena_copy(macro_arena(parser), text, &copy))
      return comp_status_fail(status, STATUS_NO_MEMORY, "C macro replacement");
    existing->text = copy;
    return comp_status_ok(status);
  }
  c_object_macro record{};
  if (!macro_arena_copy(macro_arena(parser), name, &record.name) ||
      !macro_arena_copy(macro_arena(parser), text, &record.text))
    return comp_status_fail(status, STATUS_NO_MEMORY, "C macro");
  record.value = value;
  comp_status s = vector_push(status, &parser->object_macros, &record);
  if (c_pp_macro_index* index = index_for(parser); index && comp_status_is_ok(&s)) {
    // `record` is a local, but its name views the arena copy that the pushed record shares, so the
    // key outlives this call. The push put the record last, hence count - 1.
    index->objects.emplace(key_of(&record.name), parser->object_macros.count - 1);
    mark_first_byte(index, &record.name);
  }
  return s;
}

comp_status c_add_macro_value(comp_status* status, c_parser* parser, const string_view* name, i64 value) {
  char buffer[64];
  // The longest value, -9223372036854775808, takes 20 characters, well inside the buffer.
  int n = std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
  if (n < 0 || n > 63) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "C macro value");
  string_view text{buffer, static_cast<u64>(n)};
  return c_add_macro_text(status, parser, name, value, &text);
}

comp_status c_add_func_macro(comp_status* status, c_parser* parser, const string_view* name, vector* parameters,
                             const string_view* body, u8 variadic) {
  if (!parser || !parameters || !name || !name->data || name->length == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_add_func_macro");
  string_view empty{"", 0};
  if (!body) body = &empty;
  if (c_function_macro* existing = c_find_func_macro(parser, name)) {
    // The body is copied before any field is changed, so an exhausted arena leaves the old
    // definition whole.
    string_view copy{};
    if (!macro_arena_copy(macro_arena(parser), body, &copy))
      return comp_status_fail(status, STATUS_NO_MEMORY, "C function macro");
    existing->parameters = *parameters;
    existing->body = copy;
    existing->variadic = variadic;
    return comp_status_ok(status);
  }
  c_function_macro record{};
  if (!macro_arena_copy(macro_arena(parser), name, &record.name) ||
      !macro_arena_copy(macro_arena(parser), body, &record.body))
    return comp_status_fail(status, STATUS_NO_MEMORY, "C function macro");
  record.parameters = *parameters;
  record.variadic = variadic;
  comp_status s = vector_push(status, &parser->function_macros, &record);
  // A failed push must not be indexed: count - 1 would then name the record before it, or wrap
  // around in an empty table.
  if (c_pp_macro_index* index = index_for(parser); index && comp_status_is_ok(&s)) {
    index->functions.emplace(key_of(&record.name), parser->function_macros.count - 1);
    mark_first_byte(index, &record.name);
  }
  return s;
}

// Removes element `index` by moving the later ones down one place.
static void macro_vector_remove(vector* v, u64 index) {
  char* base = static_cast<char*>(v->data);
  // `index` must be below count, or this subtraction wraps. With 5 elements and index 1, `after`
  // is 3: elements 2 to 4 move to 1 to 3. The ranges overlap, hence memmove.
  u64 after = v->count - index - 1;
  if (after) std::memmove(base + index * v->elem_size, base + (index + 1) * v->elem_size, after * v->elem_size);
  --v->count;
}

void c_remove_macro(c_parser* parser, const string_view* name) {
  c_object_macro* found = c_find_macro(parser, name);
  if (!found) return;
  u64 i = static_cast<u64>(found - static_cast<c_object_macro*>(parser->object_macros.data));
  macro_vector_remove(&parser->object_macros, i);
  if (c_pp_macro_index* index = index_for(parser)) {
    // `name` is read again after the records moved, so it must not be the name field of a table
    // record. Without the erase, the removed name would still lead to position i, where its
    // successor now stands.
    index->objects.erase(key_of(name));
    index_shift<c_object_macro>(&index->objects, &parser->object_macros, i);
  }
}

void c_remove_func_macro(c_parser* parser, const string_view* name) {
  c_function_macro* found = c_find_func_macro(parser, name);
  if (!found) return;
  u64 i = static_cast<u64>(found - static_cast<c_function_macro*>(parser->function_macros.data));
  macro_vector_remove(&parser->function_macros, i);
  if (c_pp_macro_index* index = index_for(parser)) {
    index->functions.erase(key_of(name));
    index_shift<c_function_macro>(&index->functions, &parser->function_macros, i);
  }
}

// Clears the object-like table alone. A name may stand in both tables at once, so undefining it
// fully takes this call and c_undef_func_macro.
void c_undef_macro_value(c_parser* parser, const string_view* name) { c_remove_macro(parser, name); }

void c_undef_func_macro(c_parser* parser, const string_view* name) { c_remove_func_macro(parser, name); }

}  // namespace korvex
