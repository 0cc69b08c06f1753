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

}  // namespace korvex
