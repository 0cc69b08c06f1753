// Preprocessor-internal: a name index over the macro tables of one parser,
// active while the scope object lives (lookups of other parsers, and of this
// one after the scope ends, scan the tables).
#pragma once

#include "frontend/c/c_pp_macros.h"

namespace korvex {

struct c_pp_macro_index;

// True while `parser` is being preprocessed (its index scope is open).
bool c_pp_macro_index_active(const c_parser* parser);
// False when no macro of the parser can have this name (settled by its first
// byte while the index is active); true otherwise.
bool c_pp_may_name_macro(const c_parser* parser, const string_view* name);
// The same fact for a whole line at a time: the table of first bytes macro
// names have begun with while the index is active, else null (any name may
// then be a macro).
const bool* c_pp_macro_first_bytes(const c_parser* parser);

class c_pp_macro_index_scope {
 public:
  explicit c_pp_macro_index_scope(c_parser* parser);
  ~c_pp_macro_index_scope();
  c_pp_macro_index_scope(const c_pp_macro_index_scope&) = delete;
  c_pp_macro_index_scope& operator=(const c_pp_macro_index_scope&) = delete;

 private:
  c_pp_macro_index* index_;
  c_pp_macro_index* previous_;
};

}  // namespace korvex
