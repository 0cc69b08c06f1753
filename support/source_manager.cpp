/*
 * Loads source texts and hands them out by id. The add functions differ in where the bytes come
 * from, then meet in add_record, which derives the base name, builds the line map and appends the
 * record to the list. An id is the record's position plus one, and records are not removed singly,
 * so an id stays good until the manager is disposed of.
 */
#include "support/source_manager.h"

#include <cstdlib>
#include <cstring>

#include "support/heap.h"

namespace korvex {

// Empty input still yields a one-byte block holding the NUL, so a null result means only that
// memory ran out.
char* sm_dup_buffer(const void* data, u64 length) {
  auto* copy = static_cast<char*>(heap_alloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, data, length);
  copy[length] = '\0';
  return copy;
}

// A view with null data is copied as empty, whatever its length says.
char* sm_dup_sv(string_view text) { return sm_dup_buffer(text.data, text.data ? text.length : 0); }

// Returns a pointer into path, not a copy: "src/a.c" gives "a.c", "src/" gives "", and a path
// without separators comes back whole.
const char* sm_basename(const char* path) {
  if (!path) return "";
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

comp_status source_manager_init(comp_status* status, source_manager* manager, arena* a) {
  if (!manager) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "source_manager_init");
  *manager = source_manager{};
  manager->arena = a;
  return vector_init(status, &manager->files, a, sizeof(source_file*), 8);
}

// Takes ownership of both copies; frees them on failure. Each record has an
// allocation of its own, so one stays where it is while others are added.
static comp_status add_record(comp_status* status, source_manager* manager, char* path, char* text,
                              u64 text_length, bool whole_name_is_base, u32* id) {
  auto* file = static_cast<source_file*>(heap_calloc(1, sizeof(source_file)));
  if (!file) {
    std::free(path);
    std::free(text);
    return comp_status_fail(status, STATUS_NO_MEMORY, "source_manager_add_file");
  }
  // The first record gets 1, which leaves 0 free to mean no file; the getters take the 1 off
  // again.
  file->id = static_cast<u32>(manager->files.count + 1);
  file->path = path;
  file->path_length = std::strlen(path);
  // Either way the view points into path and lives as long as that block. A virtual name stays
  // whole: "gen/x" is kept as it is, where a file path would be cut to "x".
  file->base_name = whole_name_is_base ? string_view{path, file->path_length} : sv(sm_basename(path));
  file->text = string_view{text, text_length};
  comp_status s = line_map_init(status, &file->line_map, manager->arena);
  if (comp_status_is_ok(&s)) s = line_map_build(status, &file->line_map, &file->text);
  // Pushed last, so the list holds only records with a finished line map, and the cleanup below
  // has nothing to take out of it.
  if (comp_status_is_ok(&s)) s = vector_push(status, &manager->files, &file);
  if (!comp_status_is_ok(&s)) {
    line_map_dispose(&file->line_map);
    std::free(path);
    std::free(text);
    std::free(file);
    return s;
  }
  if (id) *id = file->id;
  return comp_status_ok(status);
}

comp_status source_manager_add_file(comp_status* status, source_manager* manager, const string_view* path,
                                    u32* id) {
  if (!manager || !path) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "source_manager_add_file");
  // The bytes are read onto the heap with a NUL after them, and the record
  // takes them as they are.
  file_data data;
  KX_TRY(file_system_read_all(status, path, nullptr, &data));
  // Until add_record takes the bytes they belong to this function, so a failed path copy has to
  // release them.
  char* path_copy = sm_dup_sv(*path);
  if (!path_copy) {
    file_data_dispose(&data);
    return comp_status_fail(status, STATUS_NO_MEMORY, "source_manager_add_file");
  }
  return add_record(status, manager, path_copy, reinterpret_cast<char*>(data.data), data.size, false, id);
}

comp_status source_manager_add_virtual(comp_status* status, source_manager* manager, const string_view* name,
                                       const string_view* text, u32* id) {
  if (!manager || !name || !text)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "source_manager_add_virtual");
  char* name_copy = sm_dup_sv(*name);
  char* text_copy = sm_dup_sv(*text);
  // One of the two copies may have succeeded; free ignores the null one.
  if (!name_copy || !text_copy) {
    std::free(name_copy);
    std::free(text_copy);
    return comp_status_fail(status, STATUS_NO_MEMORY, "source_manager_add_virtual");
  }
  // Null text was copied as an empty string, so its length goes in as 0 to match the copy.
  return add_record(status, manager, name_copy, text_copy, text->data ? text->length : 0, true, id);
}

comp_status source_manager_add_text(comp_status* status, source_manager* manager, const string_view* path,
                                    const string_view* text, u32* id) {
  if (!manager || !path || !text)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "source_manager_add_text");
  char* path_copy = sm_dup_sv(*path);
  char* text_copy = sm_dup_sv(*text);
  if (!path_copy || !text_copy) {
    std::free(path_copy);
    std::free(text_copy);
    return comp_status_fail(status, STATUS_NO_MEMORY, "source_manager_add_text");
  }
  return add_record(status, manager, path_copy, text_copy, text->data ? text->length : 0, false, id);
}

source_file* source_manager_get(source_manager* manager, u32 id) {
  // Ids are unsigned, so without this test id 0 would wrap to index 4294967295.
  if (!manager || id == 0) return nullptr;
  source_file** file = vector_get<source_file*>(&manager->files, id - 1);
  return file ? *file : nullptr;
}

const source_file* source_manager_get_const(const source_manager* manager, u32 id) {
  if (!manager || id == 0) return nullptr;
  source_file* const* file = vector_get<source_file*>(&manager->files, id - 1);
  return file ? *file : nullptr;
}

void source_manager_dispose(source_manager* manager) {
  if (!manager) return;
  for (u64 i = 0; i < manager->files.count; ++i) {
    source_file* file = *vector_get<source_file*>(&manager->files, i);
    std::free(file->path);
    // The view is const for readers, but its bytes are the heap block that add_record took over.
    std::free(const_cast<char*>(file->text.data));
    line_map_dispose(&file->line_map);
    std::free(file);
  }
  vector_dispose(&manager->files);
  manager->arena = nullptr;
}

}  // namespace korvex
