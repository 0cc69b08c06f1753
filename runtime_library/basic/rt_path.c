/* PATHNAME$ and PATHSCAN$: parts of a file path, and a search for a file.
 * The Windows path functions they need are looked up at first use. */
#include "rt_common.h"

typedef u32 (*rt_full_path_fn)(const char* path, u32 size, char* buffer, char** file_part);
typedef u32 (*rt_search_path_fn)(const char* path, const char* file, const char* extension, u32 size, char* buffer,
                                  char** file_part);

/* The parts PATHNAME$ takes. */
#define RT_PATH_FULL 0
#define RT_PATH_DIRECTORY 1 /* up to and with the last "\", "/" or ":" */
#define RT_PATH_NAME 2      /* the file name without its extension */
#define RT_PATH_EXTENSION 3 /* from the last "." of the file name on */
#define RT_PATH_NAME_EXTENSION 4

static u32 rt_path_fill_full(const void* context, u32 size, char* buffer) {
  static rt_full_path_fn full_path;
  if (!full_path) full_path = (rt_full_path_fn)bestof__rt_proc("kernel32.dll", "GetFullPathNameA");
  return full_path ? full_path((const char*)context, size, buffer, (char**)RT_NULL) : 0;
}

static u32 rt_path_fill_search(const void* context, u32 size, char* buffer) {
  static rt_search_path_fn search_path;
  if (!search_path) search_path = (rt_search_path_fn)bestof__rt_proc("kernel32.dll", "SearchPathA");
  return search_path ? search_path((const char*)RT_NULL, (const char*)context, (const char*)RT_NULL, size, buffer,
                                   (char**)RT_NULL)
                     : 0;
}

/* PATHNAME$(path, part): part 1 the directory with its trailing separator,
 * 2 the file name without extension, 3 the extension with its dot, 4 the
 * file name with extension, and any other part the full path. So for
 * "C:\dir\file.txt" the parts are "C:\dir\", "file", ".txt" and
 * "file.txt". */
char* bestof_pathname(const char* path, i64 part) {
  u64 length = bestof__rt_len(path), name = 0, dot, i;
  if (part < RT_PATH_DIRECTORY || part > RT_PATH_NAME_EXTENSION) {
    if (length == 0) return bestof__rt_empty();
    return bestof__rt_filled_text(rt_path_fill_full, path);
  }
  for (i = 0; i < length; i++)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') name = i + 1;
  dot = length;
  for (i = length; i > name; i--) {
    if (path[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  }
  if (part == RT_PATH_DIRECTORY) return bestof__rt_new_string(path, name);
  if (part == RT_PATH_NAME) return bestof__rt_new_string(path + name, dot - name);
  if (part == RT_PATH_EXTENSION) return bestof__rt_new_string(path + dot, length - dot);
  return bestof__rt_new_string(path + name, length - name);
}

/* PATHSCAN$(file): the full path of the file as Windows finds it (the
 * program's directory, the current directory, the system directories and
 * the PATH, in that order), or the empty string when it is nowhere. */
char* bestof_pathscan(const char* file) {
  if (!file || !file[0]) return bestof__rt_empty();
  return bestof__rt_filled_text(rt_path_fill_search, file);
}
