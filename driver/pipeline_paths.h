// Paths a run derives from its inputs: a source's object, listing, IR dump
// or executable beside it, or the -o file.
#pragma once

#include <string>

#include "driver/options.h"

namespace korvex {

// The stem of `path` (up to its last '.' after the last '/' or '\\') followed
// by `suffix`: "dir/a.c" with ".obj" is "dir/a.obj", "dir.x/a" is "dir.x/a.obj".
std::string pipeline_replace_extension(string_view path, const char* suffix);
// `output_path` when `use_output` is set and it is not empty; else the base
// path with the suffix replaced; else empty.
std::string pipeline_choose_output_path(const options* opts, string_view base_path, const char* suffix,
                                        bool use_output);
// What the names of the per-pass IR dumps of a primary source start with:
// its path and stem with a dot ("sub/prog."), so they lie beside it as its
// other outputs do.
std::string pipeline_ir_dump_prefix(string_view primary_path);

}  // namespace korvex
