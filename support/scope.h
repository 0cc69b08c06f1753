// The tree of lexical scopes, each with its own symbol table, searched from
// the innermost outwards.
#pragma once

#include "support/symbol.h"

namespace korvex {

struct scope {
  u32 kind;
  scope* parent;
  symbol_table symbols;
  vector children;  // scope*, owned
};

comp_status scope_init(comp_status* status, scope* s, u32 kind, arena* a, scope* parent);
scope* scope_enter(scope* parent, u32 kind, arena* a);
scope* scope_leave(scope* s);
comp_status scope_bind(comp_status* status, scope* s, const symbol* sym, symbol** out);
const symbol* scope_lookup(const scope* s, const string_view* name);
void scope_dispose(scope* s);

}  // namespace korvex
