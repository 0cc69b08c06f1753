// The kinds of input file, told apart by file-name suffix.
#pragma once

#include "support/string_view.h"

namespace korvex {

enum pipeline_input_kind : u32 {
  PIPELINE_INPUT_B64 = 1,
  PIPELINE_INPUT_ASSEMBLY = 2,
  PIPELINE_INPUT_OBJECT = 3,
  PIPELINE_INPUT_LIBRARY = 4,
  PIPELINE_INPUT_BASIC = 5,
  PIPELINE_INPUT_PILOT = 6,
  PIPELINE_INPUT_C = 7,
};

// Input classification by file-name suffix, without regard to ASCII case.
bool pipeline_has_extension(string_view path, const char* suffix);
bool pipeline_is_object_path(string_view path);
bool pipeline_is_library_path(string_view path);
bool pipeline_is_asm_path(string_view path);
bool pipeline_is_source_path(string_view path);
pipeline_input_kind pipeline_classify_input(string_view path);
bool pipeline_is_high_level_input_kind(pipeline_input_kind kind);

}  // namespace korvex
