// Output paths derived from input paths and the -o option.
#include "driver/pipeline_paths.h"

namespace korvex {

// Derives output names by cutting a path at its last dot and appending a suffix; the -o choice
// falls back on this, and the dump prefix is built with it.
std::string pipeline_replace_extension(string_view path, const char* suffix) {
  u64 length = path.data ? path.length : 0;
  u64 stem = length;
  for (u64 i = length; i > 0; --i) {
    char c = path.data[i - 1];
    if (c == '/' || c == '\\') break;
    if (c == '.') {
      // A leading dot counts too, so ".c" with ".obj" leaves an empty stem and gives just ".obj".
      stem = i - 1;
      break;
    }
  }
  std::string result(path.data ? path.data : "", stem);
  result += suffix ? suffix : "";
  return result;
}

std::string pipeline_choose_output_path(const options* opts, string_view base_path, const char* suffix,
                                        bool use_output) {
  if (use_output && opts && opts->output_path.length != 0)
    return std::string(opts->output_path.data, opts->output_path.length);
  if (base_path.length != 0) return pipeline_replace_extension(base_path, suffix);
  // The object and executable steps in pipeline_road.cpp fail the run on this empty result.
  return std::string();
}

std::string pipeline_ir_dump_prefix(string_view primary_path) { return pipeline_replace_extension(primary_path, "."); }

}  // namespace korvex
