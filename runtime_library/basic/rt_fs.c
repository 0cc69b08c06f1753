/* Files and directories by name: KILL, NAME, FILECOPY, MKDIR, CHDIR, RMDIR,
 * CHDRIVE, FILESCAN, SETATTR, GETATTR, FILEATTR, ISFILE, ISFOLDER, DIR$,
 * CURDIR$, FILENAME$, DISKFREE and DISKSIZE.
 *
 * The statements' routines return 0 when they did their work and the
 * error number otherwise, after raising it (53 for a missing file, 76 for a
 * missing path, 70 for denied access, ...). */
#include "rt_common.h"

int DeleteFileA(const char* name);
int MoveFileA(const char* from, const char* to);
int CopyFileA(const char* from, const char* to, int fail_if_exists);
int CreateDirectoryA(const char* name, void* security);
int RemoveDirectoryA(const char* name);
int SetCurrentDirectoryA(const char* name);
u32 GetCurrentDirectoryA(u32 length, char* buffer);
char* bestof_pathname(const char* path, i64 part);
u32 GetFileAttributesA(const char* name);
int SetFileAttributesA(const char* name, u32 attributes);
void* FindFirstFileA(const char* pattern, void* found);
int FindNextFileA(void* search, void* found);
int FindClose(void* search);
int GetDiskFreeSpaceA(const char* root, u32* sectors_per_cluster, u32* bytes_per_sector, u32* free_clusters,
                      u32* total_clusters);

#define RT_NO_ATTRIBUTES 0xFFFFFFFFu
#define RT_ATTRIBUTE_DIRECTORY 0x10u
#define RT_BAD_FILE_NAME 64

/* 0 when `done` is true, else raises the system's error and returns it. */
static i64 rt_fs_result(int done) {
  i64 number;
  if (done) return 0;
  number = bestof__rt_system_error(GetLastError());
  bestof__rt_raise(number);
  return number;
}

/* The same for a directory operation: a directory that is not there is a
 * missing path (76), also where the system says "file not found". */
static i64 rt_fs_dir_result(int done) {
  if (!done && GetLastError() == 2) {
    bestof__rt_raise(76);
    return 76;
  }
  return rt_fs_result(done);
}

/* A path that names nothing raises 64 (Bad file name). */
static int rt_fs_named(const char* path) {
  if (path && path[0]) return 1;
  bestof__rt_raise(RT_BAD_FILE_NAME);
  return 0;
}

static void rt_dir_read_rest(void);

i64 bestof_kill(const char* path) {
  if (!rt_fs_named(path)) return RT_BAD_FILE_NAME;
  rt_dir_read_rest();
  return rt_fs_result(DeleteFileA(path));
}

i64 bestof_name(const char* from, const char* to) {
  if (!rt_fs_named(from) || !rt_fs_named(to)) return RT_BAD_FILE_NAME;
  rt_dir_read_rest();
  return rt_fs_result(MoveFileA(from, to));
}

/* FILECOPY replaces an existing destination. */
i64 bestof_filecopy(const char* from, const char* to) {
  if (!rt_fs_named(from) || !rt_fs_named(to)) return RT_BAD_FILE_NAME;
  return rt_fs_result(CopyFileA(from, to, 0));
}

i64 bestof_mkdir(const char* path) {
  return rt_fs_named(path) ? rt_fs_result(CreateDirectoryA(path, RT_NULL)) : RT_BAD_FILE_NAME;
}

i64 bestof_chdir(const char* path) {
  return rt_fs_named(path) ? rt_fs_dir_result(SetCurrentDirectoryA(path)) : RT_BAD_FILE_NAME;
}

i64 bestof_rmdir(const char* path) {
  if (!rt_fs_named(path)) return RT_BAD_FILE_NAME;
  rt_dir_read_rest();
  return rt_fs_dir_result(RemoveDirectoryA(path));
}

/* CHDRIVE: the drive named by the text's first letter becomes current. */
i64 bestof_chdrive(const char* drive) {
  char root[3];
  char c = drive ? drive[0] : 0;
  if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') {
    bestof__rt_raise(68); /* Device unavailable */
    return 68;
  }
  root[0] = c;
  root[1] = ':';
  root[2] = 0;
  return rt_fs_dir_result(SetCurrentDirectoryA(root));
}

i64 bestof_setattr(const char* path, i64 attributes) {
  return rt_fs_named(path) ? rt_fs_result(SetFileAttributesA(path, (u32)attributes)) : RT_BAD_FILE_NAME;
}

/* GETATTR and FILEATTR: the attribute bits (1 read-only, 2 hidden, 4
 * system, 16 directory, 32 archive, ...); -1 and error 53 (or the
 * system's) for a name that names nothing. */
i64 bestof_getattr(const char* path) {
  u32 attributes;
  if (!rt_fs_named(path)) return -1;
  attributes = GetFileAttributesA(path);
  if (attributes == RT_NO_ATTRIBUTES) {
    rt_fs_result(0);
    return -1;
  }
  return (i64)attributes;
}

i64 bestof_fileattr(const char* path) { return bestof_getattr(path); }

/* ISFILE and ISFOLDER: 1 or 0; they raise nothing. */
i64 bestof_isfile(const char* path) {
  u32 attributes = path && path[0] ? GetFileAttributesA(path) : RT_NO_ATTRIBUTES;
  return attributes != RT_NO_ATTRIBUTES && !(attributes & RT_ATTRIBUTE_DIRECTORY);
}

i64 bestof_isfolder(const char* path) {
  u32 attributes = path && path[0] ? GetFileAttributesA(path) : RT_NO_ATTRIBUTES;
  return attributes != RT_NO_ATTRIBUTES && (attributes & RT_ATTRIBUTE_DIRECTORY) != 0;
}

/* ---- DIR$ ----
 *
 * A listing holds the system's search handle only while matches remain
 * unread there: the match after the one returned is read ahead, so the
 * handle is closed as soon as the last match has been returned. Before
 * KILL, NAME or RMDIR the rest of an open listing is read into memory and
 * the handle closed, so the listing neither keeps a folder in use nor
 * misses its remaining names; DIR$ CLOSE ends the listing. */

/* WIN32_FIND_DATAA: attributes at 0, the file name (260 bytes) at 44. */
#define RT_FIND_DATA_SIZE 320
#define RT_FIND_NAME 44

static void* rt_dir_search;
static u8 rt_dir_found[RT_FIND_DATA_SIZE];
static char rt_dir_name[264];
static char** rt_dir_pending; /* names read ahead, not yet returned */
static u64 rt_dir_pending_first;
static u64 rt_dir_pending_count;
static u64 rt_dir_pending_room;
static void* rt_dir_lock;

static int rt_dir_is_file(void) {
  u32 attributes = *(u32*)rt_dir_found;
  return !(attributes & RT_ATTRIBUTE_DIRECTORY);
}

static void rt_dir_close_search(void) {
  if (rt_dir_search) FindClose(rt_dir_search);
  rt_dir_search = RT_NULL;
}

static void rt_dir_forget_pending(void) {
  u64 i;
  for (i = rt_dir_pending_first; i < rt_dir_pending_count; i++) bestof__rt_free(rt_dir_pending[i]);
  bestof__rt_free(rt_dir_pending);
  rt_dir_pending = (char**)RT_NULL;
  rt_dir_pending_first = rt_dir_pending_count = rt_dir_pending_room = 0;
}

/* Appends the name of the entry just found; 0 when memory runs out. */
static int rt_dir_keep_found(void) {
  char* name;
  if (rt_dir_pending_count == rt_dir_pending_room) {
    u64 room = rt_dir_pending_room ? rt_dir_pending_room * 2 : 8;
    char** grown = (char**)bestof__rt_realloc(rt_dir_pending, room * sizeof(char*));
    if (!grown) return 0;
    rt_dir_pending = grown;
    rt_dir_pending_room = room;
  }
  name = bestof__rt_dup((const char*)(rt_dir_found + RT_FIND_NAME));
  if (!name) return 0;
  rt_dir_pending[rt_dir_pending_count++] = name;
  return 1;
}

/* Reads the next file (no directory) of the open search into the pending
 * names; closes the search when there is none. 0 when nothing was added. */
static int rt_dir_read_ahead(void) {
  while (rt_dir_search) {
    if (!FindNextFileA(rt_dir_search, rt_dir_found)) break;
    if (rt_dir_is_file()) return rt_dir_keep_found();
  }
  rt_dir_close_search();
  return 0;
}

/* Reads every remaining match into memory and closes the search. */
static void rt_dir_read_rest(void) {
  bestof__rt_lock(&rt_dir_lock);
  while (rt_dir_read_ahead()) continue;
  rt_dir_close_search();
  bestof__rt_unlock(&rt_dir_lock);
}

/* A new listing: its first file read ahead. */
static void rt_dir_start(const char* pattern) {
  rt_dir_close_search();
  rt_dir_forget_pending();
  rt_dir_search = FindFirstFileA(pattern, rt_dir_found);
  if (rt_dir_search == (void*)(i64)-1) rt_dir_search = RT_NULL;
  if (!rt_dir_search) return;
  if (!rt_dir_is_file()) rt_dir_read_ahead();
  else if (!rt_dir_keep_found()) rt_dir_close_search();
}

/* The next pending name into the DIR$ buffer; the empty text when none. */
static void rt_dir_take_pending(void) {
  u64 i = 0;
  char* name;
  rt_dir_name[0] = 0;
  if (rt_dir_pending_first == rt_dir_pending_count) return;
  name = rt_dir_pending[rt_dir_pending_first++];
  while (i < 259 && name[i]) {
    rt_dir_name[i] = name[i];
    i++;
  }
  rt_dir_name[i] = 0;
  bestof__rt_free(name);
  if (rt_dir_pending_first == rt_dir_pending_count) rt_dir_pending_first = rt_dir_pending_count = 0;
}

/* DIR$(pattern): the first file (no directory) whose name matches the
 * pattern; DIR$ with no pattern (null or empty) the next one of the last
 * pattern; the empty text when no more match. The text belongs to DIR$ and
 * changes at its next call. */
char* bestof_dir(const char* pattern) {
  bestof__rt_lock(&rt_dir_lock);
  if (pattern && pattern[0]) rt_dir_start(pattern);
  rt_dir_take_pending();
  if (rt_dir_pending_first == rt_dir_pending_count) rt_dir_read_ahead();
  bestof__rt_unlock(&rt_dir_lock);
  return rt_dir_name;
}

/* DIR$ CLOSE: ends the listing. */
void bestof_dir_close(void) {
  bestof__rt_lock(&rt_dir_lock);
  rt_dir_close_search();
  rt_dir_forget_pending();
  bestof__rt_unlock(&rt_dir_lock);
}

static u32 rt_fill_current_directory(const void* unused, u32 size, char* buffer) {
  (void)unused;
  return GetCurrentDirectoryA(size, buffer);
}

/* CURDIR$: the current directory. */
char* bestof_curdir(void) { return bestof__rt_filled_text(rt_fill_current_directory, RT_NULL); }

/* ---- FILENAME$ ---- */

/* FILENAME$(path): the file name with its extension. With an option, the
 * parts of PATHNAME$: 1 the directory, 2 the name without its extension,
 * 3 the extension, 4 (and any other number) the name with it. */
char* bestof_filename_opt(const char* path, i64 option) {
  return bestof_pathname(path, option >= 1 && option <= 4 ? option : 4);
}

char* bestof_filename(const char* path) { return bestof_pathname(path, 4); }

/* ---- disk space ---- */

/* The bytes free (or in all) on the drive of `path`: its root when the
 * path starts with a drive letter, else the current drive. */
static i64 rt_disk_space(const char* path, int total) {
  u32 sectors = 0;
  u32 bytes = 0;
  u32 free_clusters = 0;
  u32 all_clusters = 0;
  char root[4];
  const char* where = (const char*)RT_NULL;
  if (path && path[0] && path[1] == ':') {
    root[0] = path[0];
    root[1] = ':';
    root[2] = '\\';
    root[3] = 0;
    where = root;
  }
  if (!GetDiskFreeSpaceA(where, &sectors, &bytes, &free_clusters, &all_clusters)) {
    rt_fs_result(0);
    return -1;
  }
  return (i64)((u64)(total ? all_clusters : free_clusters) * sectors * bytes);
}

i64 bestof_diskfree(const char* path) { return rt_disk_space(path, 0); }
i64 bestof_disksize(const char* path) { return rt_disk_space(path, 1); }
