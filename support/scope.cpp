/*
 * Builds a tree of scopes on the heap: entering a scope hangs it under its parent, and a lookup
 * climbs the parent links until some table knows the name. A parent owns its children, so
 * disposing of a root releases everything below it, while leaving a scope only steps back up and
 * frees nothing.
 */
#include "support/scope.h"

#include <cstdlib>

#include "support/heap.h"

namespace korvex {

comp_status scope_init(comp_status* status, scope* s, u32 kind, arena* a, scope* parent) {
  if (!s) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "scope_init");
  *s = scope{};
  s->kind = kind;
  s->parent = parent;
  KX_TRY(symbol_table_init(status, &s->symbols, a));
  return vector_init(status, &s->children, nullptr, sizeof(scope*), 4);
}

scope* scope_enter(scope* parent, u32 kind, arena* a) {
  auto* s = static_cast<scope*>(heap_calloc(1, sizeof(scope)));
  if (!s) return nullptr;
  comp_status st;
  bool ok = comp_status_is_ok(&(st = scope_init(&st, s, kind, a, parent)));
  if (ok && parent) ok = comp_status_is_ok(&(st = vector_push(&st, &parent->children, &s)));
  if (!ok) {
    // The parent's list did not take s on this path, so it is freed once, here. scope_init clears
    // the record first, so children.count is 0 even when the symbol table failed.
    scope_dispose(s);
    std::free(s);
    return nullptr;
  }
  return s;
}

scope* scope_leave(scope* s) { return s ? s->parent : nullptr; }

comp_status scope_bind(comp_status* status, scope* s, const symbol* sym, symbol** out) {
  if (!s) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "scope_bind");
  return symbol_table_insert(status, &s->symbols, sym, out);
}

const symbol* scope_lookup(const scope* s, const string_view* name) {
  for (; s; s = s->parent)
    if (const symbol* found = symbol_table_find_const(&s->symbols, name)) return found;
  return nullptr;
}

void scope_dispose(scope* s) {
  if (!s) return;
  for (u64 i = 0; i < s->children.count; ++i) {
    scope* child = *vector_get<scope*>(&s->children, i);
    scope_dispose(child);
    std::free(child);
  }
  vector_dispose(&s->children);
  symbol_table_dispose(&s->symbols);
}

}  // namespace korvex
