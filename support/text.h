// Source ranges and line-start tables giving 1-based line and column.
#pragma once

#include "support/vector.h"

namespace korvex {

struct text_span {
  u32 file_id;  // 1-based source id; 0 means no file
  u32 start;
  u32 end;
};

struct line_map {
  vector offsets;  // u32 line-start offsets, increasing, first is 0
};

struct line_position {
  u32 line;
  u32 column;  // in bytes
  u32 offset;
};

text_span text_span_make(text_span* out, u32 file_id, u32 start, u32 end);
u32 text_span_length(const text_span* span);

comp_status line_map_init(comp_status* status, line_map* map, arena* a);
comp_status line_map_build(comp_status* status, line_map* map, const string_view* text);
line_position line_map_get_position(line_position* out, const line_map* map, u32 offset);
void line_map_dispose(line_map* map);

}  // namespace korvex
