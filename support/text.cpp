#include "support/text.h"

#include <cstring>

namespace korvex {

text_span text_span_make(text_span* out, u32 file_id, u32 start, u32 end) {
  text_span s{file_id, start, end};
  if (out) *out = s;
  return s;
}

u32 text_span_length(const text_span* span) {
  if (!span || span->end < span->start) return 0;
  return span->end - span->start;
}

comp_status line_map_init(comp_status* status, line_map* map, arena* a) {
  if (!map) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "line_map_init");
  return vector_init(status, &map->offsets, a, sizeof(u32), 16);
}

comp_status line_map_build(comp_status* status, line_map* map, const string_view* text) {
  if (!map) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "line_map_build");
  vector_clear(&map->offsets);
  if (map->offsets.elem_size == 0) map->offsets.elem_size = sizeof(u32);
  // Only a line feed ends a line: in CR LF text the CR is the last column.
  // The line feeds are counted first so the table is sized once.
  const char* data = text && text->length ? text->data : nullptr;
  const char* end = data ? data + text->length : nullptr;
  // Calls `each` with the offset just past every line feed.
  auto for_each_line_start = [data, end](auto&& each) {
    for (const char* p = data; p && (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))));
         ++p)
      each(static_cast<u32>(p + 1 - data));
  };
  // The first line has no line feed before it, so the count starts at 1 and even empty text gets
  // one entry. The text "ab\ncd" gives the starts 0 and 3.
  u64 lines = 1;
  for_each_line_start([&lines](u32) { ++lines; });
  KX_TRY(vector_reserve(status, &map->offsets, lines));
  u32* starts = static_cast<u32*>(map->offsets.data);
  u64 n = 0;
  starts[n++] = 0;
  for_each_line_start([starts, &n](u32 start) { starts[n++] = start; });
  map->offsets.count = n;
  return comp_status_ok(status);
}

line_position line_map_get_position(line_position* out, const line_map* map, u32 offset) {
  line_position pos{1, 1, offset};
  if (map && map->offsets.count) {
    const u32* starts = static_cast<const u32*>(map->offsets.data);
    u64 low = 0, high = map->offsets.count, best = 0;
    while (low < high) {
      u64 middle = low + (high - low) / 2;
      if (offset >= starts[middle]) {
        best = middle;
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    pos.line = static_cast<u32>(best + 1);
    pos.column = offset >= starts[best] ? offset - starts[best] + 1 : 1;
  }
  if (out) *out = pos;
  return pos;
}

void line_map_dispose(line_map* map) {
  if (map) vector_dispose(&map->offsets);
}

}  // namespace korvex
