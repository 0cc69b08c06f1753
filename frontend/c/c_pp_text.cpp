// Text routines of the C preprocessor: views, heap text buffers and the arena
// copy of a finished text.
#include "frontend/c/c_pp_text.h"

#include <cstdlib>
#include <cstring>

#include "support/heap.h"

namespace korvex {

bool c_sv_starts_with_cstr(const string_view* text, const char* prefix) {
  if (!prefix) return true;
  u64 n = std::strlen(prefix);
  if (n == 0) return true;
  if (!text || !text->data || text->length < n) return false;
  return std::memcmp(text->data, prefix, n) == 0;
}

string_view c_trim_sv(string_view* out, const string_view* text) {
  string_view result{text ? text->data : nullptr, text && text->data ? text->length : 0};
  // For "  a " the front moves up to 'a' and the end comes in to length 1. An all-blank view ends
  // with length 0, pointing just past its blanks.
  while (result.length > 0 && c_pp_is_space(result.data[0])) {
    ++result.data;
    --result.length;
  }
  while (result.length > 0 && c_pp_is_space(result.data[result.length - 1])) --result.length;
  // Written after `text` has been read, so both may be the same view, as do_include passes them.
  if (out) *out = result;
  return result;
}

comp_status c_append_heap(comp_status* status, char** data, u64* length, u64* capacity, const void* bytes,
                          u64 count) {
  if (!data || !length || !capacity) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_append_heap");
  // An empty append allocates nothing, so *data can still be null after a successful call.
  if (count == 0) return comp_status_ok(status);
  if (!bytes) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_append_heap");
  u64 needed = *length + count;
  if (needed < *length) return comp_status_fail(status, STATUS_NO_MEMORY, "C include expand");
  if (*capacity < needed) {
    // From 256, a need of 1000 bytes goes to 512 and then 1024. Where doubling would overflow, the
    // exact need is taken.
    u64 grown = *capacity ? *capacity : 256;
    while (grown < needed) {
      if (grown > UINT64_MAX / 2) {
        grown = needed;
        break;
      }
      grown *= 2;
    }
    // The result goes to a local first: on failure *data still holds the old block, which the
    // caller can free. `bytes` must not point into the buffer, since the buffer may move here.
    void* bigger = heap_realloc(*data, grown);
    if (!bigger) return comp_status_fail(status, STATUS_NO_MEMORY, "C include expand");
    *data = static_cast<char*>(bigger);
    *capacity = grown;
  }
  std::memcpy(*data + *length, bytes, count);
  *length = needed;
  return comp_status_ok(status);
}

comp_status c_append_sv_heap(comp_status* status, char** data, u64* length, u64* capacity,
                             const string_view* text) {
  u64 count = text && text->data ? text->length : 0;
  return c_append_heap(status, data, length, capacity, count ? text->data : "", count);
}

comp_status c_arena_copy_heap(comp_status* status, arena* a, const char* data, u64 length, string_view* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_arena_copy_heap");
  // At UINT64_MAX the added NUL would wrap the size to 0. Null data is accepted with length 0 and
  // gives an empty, NUL-terminated copy.
  if (length == UINT64_MAX || (length && !data))
    return comp_status_fail(status, STATUS_NO_MEMORY, "C preprocess arena copy");
  char* copy = static_cast<char*>(arena_alloc(a, length + 1, 1));
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "C preprocess arena copy");
  if (length) std::memcpy(copy, data, length);
  copy[length] = '\0';
  out->data = copy;
  out->length = length;
  return comp_status_ok(status);
}

string_view c_pp_non_identifier_name(string_view operand) {
  const string_view text = c_trim_sv(nullptr, &operand);
  if (text.length == 0 || c_pp_is_ident_start(text.data[0])) return string_view{text.data, 0};
  u64 n = 1;
  // Identifier starts have returned above, so a name character here is a digit: "3x+1" gives "3x".
  // A UTF-8 lead byte takes its continuation bytes along: 0xC3 0xA9 gives n = 2. Otherwise n stays
  // 1, as for '$'.
  if (c_pp_is_ident_part(text.data[0])) {
    while (n < text.length && c_pp_is_ident_part(text.data[n])) ++n;
  } else if (static_cast<u8>(text.data[0]) >= 0xC0) {
    while (n < text.length && (static_cast<u8>(text.data[n]) & 0xC0) == 0x80) ++n;
  }
  return string_view{text.data, n};
}

}  // namespace korvex
