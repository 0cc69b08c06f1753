/*
 * Keeps symbol records in two structures at once: a vector that owns the heap copies and a hash
 * map that finds them by name. An insert must leave both in step, and disposal walks the vector
 * alone to free the records.
 */
#include "support/symbol.h"

#include <cstdlib>

#include "support/heap.h"

namespace korvex {

comp_status symbol_table_init(comp_status* status, symbol_table* table, arena* a) {
  if (!table) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "symbol_table_init");
  *table = symbol_table{};
  table->arena = a;
  comp_status s = vector_init(status, &table->symbols, nullptr, sizeof(symbol*), 16);
  if (comp_status_is_ok(&s)) s = hash_map_init(status, &table->index, nullptr, 32);
  return s;
}

comp_status symbol_table_insert(comp_status* status, symbol_table* table, const symbol* sym, symbol** out) {
  if (!table || !sym) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "symbol_table_insert");
  // The map stores record pointers, which are never null, so 0 can stand for a missing name. A
  // duplicate leaves the first record in place.
  if (hash_map_get(&table->index, &sym->name)) return comp_status_fail(status, STATUS_DUPLICATE, "duplicate symbol");
  auto* copy = static_cast<symbol*>(heap_alloc(sizeof(symbol)));
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "symbol_table_insert");
  *copy = *sym;
  comp_status s = vector_push(status, &table->symbols, &copy);
  if (!comp_status_is_ok(&s)) {
    std::free(copy);
    return s;
  }
  // The copy is shallow: the bytes of the name still belong to the caller and must outlive the
  // table.
  s = hash_map_put(status, &table->index, &copy->name, reinterpret_cast<u64>(copy));
  if (!comp_status_is_ok(&s)) {
    // Takes back the push just made; otherwise disposal would free the same record a second time.
    --table->symbols.count;
    std::free(copy);
    return s;
  }
  if (out) *out = copy;
  return comp_status_ok(status);
}

symbol* symbol_table_find(symbol_table* table, const string_view* name) {
  if (!table || !name) return nullptr;
  return reinterpret_cast<symbol*>(hash_map_get(&table->index, name));
}

const symbol* symbol_table_find_const(const symbol_table* table, const string_view* name) {
  if (!table || !name) return nullptr;
  return reinterpret_cast<const symbol*>(hash_map_get(&table->index, name));
}

void symbol_table_dispose(symbol_table* table) {
  if (!table) return;
  for (u64 i = 0; i < table->symbols.count; ++i) std::free(*vector_get<symbol*>(&table->symbols, i));
  vector_dispose(&table->symbols);
  hash_map_dispose(&table->index);
  table->arena = nullptr;
}

}  // namespace korvex
