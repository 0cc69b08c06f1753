// The macro table of one C translation unit: object-like macros with their
// replacement text and an integer value fixed when they were defined, and
// function-like macros with parameter names and a body. Both tables are
// vectors of the c_parser (storage in the module's arena); records keep their
// insertion order and each name appears at most once per table.
#pragma once

#include "support/vector.h"

namespace korvex {

struct c_parser;

struct c_object_macro {
  string_view name{};  // NUL-terminated arena copy
  i64 value{};         // computed once by the definer
  string_view text{};  // replacement text, NUL-terminated arena copy, may be empty
};

struct c_function_macro {
  string_view name{};
  vector parameters{};  // string_view names in declaration order; "..." is stored as "__VA_ARGS__"
  string_view body{};
  u8 variadic{};
};

// First record of that exact name (oldest first), or null; null parser: null.
c_object_macro* c_find_macro(c_parser* parser, const string_view* name);
c_function_macro* c_find_func_macro(c_parser* parser, const string_view* name);

// Defines or updates (in place) an object-like macro. Null parser or empty
// name: status 2 "c_add_macro_text"; arena failure: status 1 "C macro" (new
// record) or "C macro replacement" (update).
comp_status c_add_macro_text(comp_status* status, c_parser* parser, const string_view* name, i64 value,
                             const string_view* text);
// c_add_macro_text with `value` printed by "%lld" as the text.
comp_status c_add_macro_value(comp_status* status, c_parser* parser, const string_view* name, i64 value);
// Defines or updates a function-like macro; the record takes the parameter
// vector over by value. Null parser, null vector or empty name: status 2
// "c_add_func_macro"; arena failure: status 1 "C function macro".
comp_status c_add_func_macro(comp_status* status, c_parser* parser, const string_view* name, vector* parameters,
                             const string_view* body, u8 variadic);

// Remove the first record of that name, keeping the order of the rest; an
// absent name changes nothing.
void c_remove_macro(c_parser* parser, const string_view* name);
void c_remove_func_macro(c_parser* parser, const string_view* name);
// What #undef, -U and a redefinition call.
void c_undef_macro_value(c_parser* parser, const string_view* name);
void c_undef_func_macro(c_parser* parser, const string_view* name);

}  // namespace korvex
