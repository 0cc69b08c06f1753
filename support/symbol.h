// Symbol tables: owned symbol records found by name.
#pragma once

#include "support/hash_map.h"
#include "support/vector.h"

namespace korvex {

struct symbol {
  string_view name;
  u32 kind;
  void* data;
};

struct symbol_table {
  vector symbols;  // symbol* copies, in insertion order
  hash_map index;  // name -> symbol*
  korvex::arena* arena;
};

comp_status symbol_table_init(comp_status* status, symbol_table* table, arena* a);
comp_status symbol_table_insert(comp_status* status, symbol_table* table, const symbol* sym, symbol** out);
symbol* symbol_table_find(symbol_table* table, const string_view* name);
const symbol* symbol_table_find_const(const symbol_table* table, const string_view* name);
void symbol_table_dispose(symbol_table* table);

}  // namespace korvex
