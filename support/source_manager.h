// Owner of every loaded source text of a compile, with 1-based ids.
#pragma once

#include "support/file_system.h"
#include "support/text.h"

namespace korvex {

struct source_file {
  u32 id;  // 1-based
  char* path;  // owned NUL-terminated copy of the path as passed
  u64 path_length;
  string_view base_name;  // into `path`: after the last '/' or '\\'
  string_view text;       // owned copy, NUL after the last byte, BOM removed
  korvex::line_map line_map;
};

struct source_manager {
  vector files;  // source_file*, each record allocated on its own
  korvex::arena* arena;
};

comp_status source_manager_init(comp_status* status, source_manager* manager, arena* a);
comp_status source_manager_add_file(comp_status* status, source_manager* manager, const string_view* path,
                                    u32* id);
comp_status source_manager_add_virtual(comp_status* status, source_manager* manager, const string_view* name,
                                       const string_view* text, u32* id);
// A text already read (an included file), under the path it was found by.
comp_status source_manager_add_text(comp_status* status, source_manager* manager, const string_view* path,
                                    const string_view* text, u32* id);
// Valid as long as the manager; null for id 0 or an unknown id.
source_file* source_manager_get(source_manager* manager, u32 id);
const source_file* source_manager_get_const(const source_manager* manager, u32 id);
void source_manager_dispose(source_manager* manager);

char* sm_dup_sv(string_view text);
char* sm_dup_buffer(const void* data, u64 length);
const char* sm_basename(const char* path);

}  // namespace korvex
