// The command-line settings the C front end reads: the language standard,
// hosted or freestanding, the include search paths and the -D/-U macros.
#pragma once

#include <initializer_list>

#include "support/string_view.h"
#include "support/vector.h"

namespace korvex {

// Filled by the driver's option parser, which owns every text: each string
// views a NUL-terminated heap copy, and the four path and macro lists hold
// string_views of heap copies.
struct c_options {
  string_view c_standard{};  // the text after "-std="
  vector include_paths{};         // "-I", searched first
  vector system_include_paths{};  // "-isystem"
  vector defines{};               // "-D" texts: NAME or NAME=VALUE
  vector undefines{};             // "-U" names
  vector macro_order;  // u8 per -D ('D') and -U ('U'), in command-line order
  u8 freestanding{};
  u8 hosted{};
  // The C library a link of this compile binds calls to (--crt): when
  // links_crt, the run-time DLL whose export list is `crt` (a crt_dll). A
  // function the compiler builds in (printf) that the program declares is
  // that library's own where the list holds it.
  u8 links_crt{};
  u8 crt{};
};

// Whether the standard is C89 (-std=c89, c90, ansi, gnu89 or gnu90), whose
// calls may name a function that nothing declared before.
inline bool c_options_is_c89(const c_options* options) {
  if (!options || !options->c_standard.data) return false;
  for (const char* mode : {"c89", "c90", "ansi", "gnu89", "gnu90"})
    if (sv_equal(options->c_standard, sv(mode))) return true;
  return false;
}

}  // namespace korvex
