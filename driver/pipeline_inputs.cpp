// Input kinds by file-name suffix.
#include "driver/pipeline_inputs.h"

#include <cstring>
#include <initializer_list>

namespace korvex {

// Without regard to ASCII case, as Windows names files: PROG.BAS is BASIC,
// MAIN.C is C.
bool pipeline_has_extension(string_view path, const char* suffix) {
  // A null path or suffix matches nothing.
  if (!path.data || !suffix) return false;
  u64 n = std::strlen(suffix);
  // Keeps `tail` from pointing before the start of the path. For "a.c" and ".c" the lengths are 3
  // and 2, so the comparison starts at index 1. A path that is nothing but the suffix matches too.
  if (path.length < n) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const char* tail = path.data + path.length - n;
  for (u64 i = 0; i < n; ++i)
    if (lower(tail[i]) != lower(suffix[i])) return false;
  return true;
}

bool pipeline_is_object_path(string_view path) {
  return pipeline_has_extension(path, ".obj") || pipeline_has_extension(path, ".o");
}

bool pipeline_is_library_path(string_view path) {
  return pipeline_has_extension(path, ".lib") || pipeline_has_extension(path, ".a");
}

bool pipeline_is_asm_path(string_view path) {
  return pipeline_has_extension(path, ".asm") || pipeline_has_extension(path, ".s");
}

// Defined by exclusion, so a path with an unknown suffix or none counts as source.
bool pipeline_is_source_path(string_view path) {
  return !pipeline_is_object_path(path) && !pipeline_is_library_path(path) && !pipeline_is_asm_path(path);
}

// Each suffix tested has its only dot in front, so no path can match two of them and the order of
// the tests does not affect the result.
pipeline_input_kind pipeline_classify_input(string_view path) {
  if (pipeline_is_object_path(path)) return PIPELINE_INPUT_OBJECT;
  if (pipeline_is_library_path(path)) return PIPELINE_INPUT_LIBRARY;
  if (pipeline_is_asm_path(path)) return PIPELINE_INPUT_ASSEMBLY;
  if (pipeline_has_extension(path, ".b64")) return PIPELINE_INPUT_B64;
  for (const char* suffix : {".pb", ".bas", ".pba", ".basic", ".pbas"})
    if (pipeline_has_extension(path, suffix)) return PIPELINE_INPUT_BASIC;
  if (pipeline_has_extension(path, ".pil")) return PIPELINE_INPUT_PILOT;
  if (pipeline_has_extension(path, ".c") || pipeline_has_extension(path, ".h")) return PIPELINE_INPUT_C;
  // Unknown suffixes share the kind of ".b64" instead of being an error.
  return PIPELINE_INPUT_B64;
}

// Must agree with pipeline_is_source_path: the kinds listed are those left after object, library
// and assembly.
bool pipeline_is_high_level_input_kind(pipeline_input_kind kind) {
  return kind == PIPELINE_INPUT_B64 || kind == PIPELINE_INPUT_BASIC || kind == PIPELINE_INPUT_PILOT ||
         kind == PIPELINE_INPUT_C;
}

}  // namespace korvex
