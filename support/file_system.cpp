/*
 * Reads whole files into memory, writes outputs in two stages and builds NUL-terminated path
 * strings. An output runs from output_file_open, through writes to its stream, to
 * output_file_commit, which either renames a temporary file onto the target or copies gathered
 * bytes to a device, a FIFO or standard output. An output that ends early goes through
 * output_file_discard or output_file_abandon instead. A null `stream` with an empty `temporary`
 * marks a record as finished, and the destructor relies on that pair. The file_system_write_*
 * calls run the whole sequence for bytes already in memory.
 */
#include "support/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/heap.h"
#include "support/platform.h"

namespace korvex {

static char read_open_message[512];
static char write_open_message[512];

static comp_status open_failure(comp_status* status, char* buffer, const string_view* path, int error) {
  int n = std::snprintf(buffer, 512, "error: cannot open '%.*s': %s", static_cast<int>(path->length),
                        path->data ? path->data : "", platform_error_text(error));
  if (n < 0) n = 0;
  // snprintf returns the length the whole text would have had. A 600-byte path gives more than
  // 511, but the buffer holds 511 bytes and the NUL, so the view is cut to what was stored.
  if (n > 511) n = 511;
  string_view message{buffer, static_cast<u64>(n)};
  // A FIFO or device has no errno of its own; EINVAL stands for it in the detail.
  u32 detail = static_cast<u32>(error == PLATFORM_NOT_REGULAR_FILE ? EINVAL : error);
  return comp_status_make(status, STATUS_IO, detail, &message);
}

// Opens the regular file `path` names for reading, or says why it cannot.
static comp_status open_input(comp_status* status, const string_view* path, std::FILE** out) {
  // A null path skips the platform call, so this starting value becomes its reason.
  int error = ENOENT;
  *out = path->data ? platform_open_regular_file(path->data, &error) : nullptr;
  if (!*out) return open_failure(status, read_open_message, path, error);
  return comp_status_ok(status);
}

// The size comes from seeking to the end, and a file that then yields fewer bytes is an I/O error.
// `out` is emptied first and filled only at the end, so after a failed read it can still be
// disposed of.
comp_status file_system_read_all(comp_status* status, const string_view* path, arena* a, file_data* out) {
  if (!out || !path) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "file_system_read_all");
  *out = file_data{};
  std::FILE* f = nullptr;
  KX_TRY(open_input(status, path, &f));
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return comp_status_fail(status, STATUS_IO, "file_system_read_all");
  }
  u64 n = static_cast<u64>(size);
  // One byte more than the file for the NUL a reader may want after the text.
  u8* bytes = a ? static_cast<u8*>(arena_alloc(a, n + 1, 1)) : static_cast<u8*>(heap_alloc(n + 1));
  if (!bytes) {
    std::fclose(f);
    return comp_status_fail(status, STATUS_NO_MEMORY, "file_system_read_all");
  }
  if (n > 0 && std::fread(bytes, 1, n, f) != n) {
    if (!a) std::free(bytes);
    std::fclose(f);
    return comp_status_fail(status, STATUS_IO, "file_system_read_all");
  }
  std::fclose(f);
  // The rest slides down over the mark, with memmove because the ranges overlap. A file of EF BB
  // BF 68 69 has n = 5 before and 2 after, and the NUL lands at index 2.
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    std::memmove(bytes, bytes + 3, n - 3);
    n -= 3;
  }
  bytes[n] = 0;
  out->data = bytes;
  out->size = n;
  out->owned = a ? 0 : 1;
  return comp_status_ok(status);
}

bool file_system_holds_zero_byte(const char* path) {
  int error = 0;
  std::FILE* f = platform_open_regular_file(path, &error);
  if (!f) return false;
  char buffer[65536];
  bool zero = false;
  size_t n = 0;
  while (!zero && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) zero = std::memchr(buffer, 0, n) != nullptr;
  std::fclose(f);
  return zero;
}

// Length of the folder part of a path ("out/a.exe": 3); 0 when the path
// names no folder or only the root.
static u64 folder_length(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') last = p;
  return last ? static_cast<u64>(last - path) : 0;
}

// Creates the parent directory (one level) of a path that has one.
static void make_parent_directory(const char* path) {
  const u64 length = folder_length(path);
  // A path ending in a separator names a folder, no file: nothing is made for it.
  if (length == 0 || path[length + 1] == '\0') return;
  const std::string parent(path, length);
  // The result is not looked at: if the folder could not be made, opening the output in it fails
  // and gives the reason.
  platform_make_directory(parent.c_str());  // an existing directory is the common case
}

// Tests each prefix that ends before a separator, shortest first. For "a/b/c.exe" the folder part
// is 3 bytes long: i = 1 tests "a", i = 2 is skipped and i = 3 tests "a/b". Starting at 1 keeps a
// leading separator from giving an empty prefix. Only ENOENT counts as missing.
std::string file_system_missing_folder(const char* path) {
  const u64 own = path ? folder_length(path) : 0;
  for (u64 i = 1; i <= own; ++i) {
    if (i < own && path[i] != '/' && path[i] != '\\') continue;
    std::string folder(path, i);
    if (platform_check_regular_file(folder.c_str()) == ENOENT) return folder;
  }
  return {};
}

// Drops the file name and looks for a missing folder above the file's own one, since
// make_parent_directory makes that last level. "a/b/c.exe" becomes "a/b", whose folder part is
// "a", so the answer is true when "a" exists, with or without "a/b".
bool file_system_can_make_folder(const char* path) {
  const u64 own = path ? folder_length(path) : 0;
  return own == 0 || file_system_missing_folder(std::string(path, own).c_str()).empty();
}

output_file::~output_file() { output_file_discard(this); }

// The temporary file is gone (renamed onto the output, or removed): an
// interrupt has nothing more to remove.
static void forget_temporary(output_file* file) {
  platform_keep_if_interrupted(&file->on_interrupt);
  file->temporary.clear();
}

// Copies the whole of an output gathered in `stream` to `to` and flushes
// it; 0, or the errno value of the failed read or write.
static int copy_gathered(std::FILE* stream, std::FILE* to) {
  // Writing left the position at the end of the gathered bytes.
  if (std::fseek(stream, 0, SEEK_SET) != 0) return errno ? errno : EIO;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
    if (std::fwrite(buffer, 1, n, to) != n) return errno ? errno : EIO;
  // A read of 0 bytes means end of file or an error; without this test a copy cut short would pass
  // for a whole one.
  if (std::ferror(stream)) return EIO;
  return std::fflush(to) != 0 ? (errno ? errno : EIO) : 0;
}

// Writes an output gathered in `stream` through to what its path leads
// to (standard output for "-"); 0, or the errno value of the step that
// failed.
static int write_through(std::FILE* stream, const output_file* file) {
  if (output_file_is_standard_output(sv(file->path.c_str()))) return copy_gathered(stream, stdout);
  int error = 0;
  std::FILE* target = platform_open_through(file->path.c_str(), file->executable, stream, &error);
  if (!target) return error;
  error = copy_gathered(stream, target);
  // Closing can be the first step to report a failed write, but an earlier error is kept.
  if (std::fclose(target) != 0 && error == 0) error = errno ? errno : EIO;
  return error;
}

static void discard_on_internal_error(void* file) { output_file_discard(static_cast<output_file*>(file)); }

// Only the single byte "-" matches; "./-" has length 3 and names an ordinary file.
bool output_file_is_standard_output(string_view path) {
  return path.data && path.length == 1 && path.data[0] == '-';
}

comp_status output_file_open(comp_status* status, output_file* file, const string_view* path, bool executable) {
  if (!file || !path || !path->data || path->length == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "output_file_open");
  // A record may be reused: what it still had open is discarded before its fields are overwritten.
  output_file_discard(file);
  file->path.assign(path->data, path->length);
  file->executable = executable;
  file->had_older = platform_output_stamp_of(file->path.c_str(), &file->older);
  platform_output_place place;
  if (output_file_is_standard_output(*path)) place.way = PLATFORM_OUTPUT_WRITTEN_THROUGH;
  else place = platform_output_place_of(file->path.c_str());
  file->written_through = place.way == PLATFORM_OUTPUT_WRITTEN_THROUGH;
  int error = 0;
  if (place.way == PLATFORM_OUTPUT_DIRECTORY) {
    error = EISDIR;  // a directory is no place for an output
  } else if (place.way == PLATFORM_OUTPUT_REFUSED) {
    // Running out of memory says nothing about the path, so it keeps its own status.
    if (place.error == ENOMEM) return comp_status_fail(status, STATUS_NO_MEMORY, "output_file_open");
    error = place.error;
  } else if (file->written_through) {
    file->stream = std::tmpfile();
    if (!file->stream) error = errno;
  } else {
    file->target = std::move(place.target);
    file->stream =
        platform_create_temporary_beside(file->target.c_str(), &file->temporary, &error, &file->on_interrupt);
  }
  if (!file->stream) return open_failure(status, write_open_message, path, error);
  // Registered last, once there is something to discard. The entry holds the record's address, so
  // the record must outlive it; commit and discard both remove it.
  internal_error_add_cleanup(&file->on_internal_error, discard_on_internal_error, file);
  return comp_status_ok(status);
}

comp_status output_file_commit(comp_status* status, output_file* file, const char* writer) {
  if (!file || !file->stream) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, writer);
  std::FILE* stream = file->stream;
  // The record gives up the stream before it is closed, so the discard on the failure path cannot
  // close it again.
  file->stream = nullptr;
  internal_error_remove_cleanup(&file->on_internal_error);
  // What stops the bytes reaching the disk (a full disk, a file-size limit)
  // shows at the flush, or stays in the stream's error flag.
  int error = std::fflush(stream) != 0 ? errno : std::ferror(stream) ? EIO : 0;
  if (file->written_through) {
    if (error == 0) error = write_through(stream, file);
    std::fclose(stream);
  } else if (error != 0) {
    std::fclose(stream);
  } else {
    error = platform_publish_temporary(stream, file->temporary.c_str(), file->target.c_str(), file->executable);
  }
  if (error != 0) {
    // For an output to be renamed, the temporary's name is still set, so this removes the
    // temporary and the older file. For one written through the name is empty and the discard
    // returns early.
    output_file_discard(file);
    string_view message = sv(writer ? writer : "output_file_commit");
    return comp_status_make(status, STATUS_IO, static_cast<u32>(error), &message);
  }
  // Without this the destructor would still see a temporary name and go on to remove files, the
  // older output among them.
  forget_temporary(file);
  return comp_status_ok(status);
}

void output_file_discard(output_file* file) {
  if (!file) return;
  internal_error_remove_cleanup(&file->on_internal_error);
  // Stops here for a record already committed, discarded or abandoned, so that the file now at its
  // path is kept.
  if (!file->stream && file->temporary.empty()) return;
  if (file->stream) std::fclose(file->stream);
  file->stream = nullptr;
  if (!file->temporary.empty()) std::remove(file->temporary.c_str());
  // Comes after the removal, so that the temporary never exists without an interrupt entry to
  // remove it.
  forget_temporary(file);
  // What an output is written through got none of its bytes.
  if (!file->written_through && file->had_older) platform_remove_output(file->path.c_str(), file->older);
}

// Empties `stream` and `temporary` as a discard does, so the destructor's own discard stops before
// the step that removes the older file.
void output_file_abandon(output_file* file) {
  if (!file) return;
  if (file->stream) std::fclose(file->stream);
  file->stream = nullptr;
  if (!file->temporary.empty()) std::remove(file->temporary.c_str());
  forget_temporary(file);
}

static comp_status write_whole(comp_status* status, const string_view* path, const file_piece* pieces, u64 count,
                               bool executable) {
  if (!path || !path->data || (!pieces && count))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "file_system_write_all");
  // Every piece is checked before the open, because a discard after it would also remove the older
  // file; a bad argument leaves the path as it was. Null data with size 0 is a valid empty piece.
  for (u64 i = 0; i < count; ++i)
    if (!pieces[i].data && pieces[i].size) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "file_system_write_all");
  make_parent_directory(path->data);
  output_file file;
  KX_TRY(output_file_open(status, &file, path, executable));
  for (u64 i = 0; i < count; ++i) {
    const u64 size = pieces[i].size;
    if (size > 0 && std::fwrite(pieces[i].data, 1, size, file.stream) != size) {
      string_view message = sv("file_system_write_all");
      // Saved before the discard, whose close and remove calls may change errno.
      const u32 error = static_cast<u32>(errno ? errno : EIO);
      output_file_discard(&file);
      return comp_status_make(status, STATUS_IO, error, &message);
    }
  }
  return output_file_commit(status, &file, "file_system_write_all");
}

comp_status file_system_write_all(comp_status* status, const string_view* path, const void* data, u64 size) {
  const file_piece piece{data, size};
  return write_whole(status, path, &piece, 1, false);
}

comp_status file_system_write_pieces(comp_status* status, const string_view* path, const file_piece* pieces,
                                     u64 count) {
  return write_whole(status, path, pieces, count, false);
}

// The execute flag stays in the record until commit, which passes it on when it publishes the file
// or opens the path.
comp_status file_system_write_executable(comp_status* status, const string_view* path, const void* data, u64 size) {
  const file_piece piece{data, size};
  return write_whole(status, path, &piece, 1, true);
}

comp_status file_system_check_input(comp_status* status, const string_view* path) {
  if (!path) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "file_system_check_input");
  std::FILE* f = nullptr;
  KX_TRY(open_input(status, path, &f));
  std::fclose(f);
  return comp_status_ok(status);
}

// Bytes from an arena are left to it. Emptying the record makes a second call free nothing.
void file_data_dispose(file_data* data) {
  if (!data) return;
  if (data->owned) std::free(data->data);
  *data = file_data{};
}

// `capacity` counts the NUL, so callers ask for their length plus 1. A buffer never shrinks, and a
// request for 0 returns early.
comp_status path_buffer_ensure(comp_status* status, path_buffer* buffer, u64 capacity) {
  if (!buffer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "path_buffer_ensure");
  if (capacity <= buffer->capacity) return comp_status_ok(status);
  char* data;
  if (buffer->arena) {
    // An arena block is replaced by a new one, so the text is copied over with its NUL, hence
    // length + 1.
    data = static_cast<char*>(arena_alloc(buffer->arena, capacity, 1));
    if (data && buffer->data) std::memcpy(data, buffer->data, buffer->length + 1);
  } else {
    data = static_cast<char*>(heap_realloc(buffer->data, capacity));
  }
  if (!data) return comp_status_fail(status, STATUS_NO_MEMORY, "path_buffer_ensure");
  // A first block becomes a valid empty string before any text is set.
  if (!buffer->data) data[0] = '\0';
  buffer->data = data;
  buffer->capacity = capacity;
  return comp_status_ok(status);
}

// With an initial capacity of 0 nothing is allocated, and `data` stays null until the buffer first
// grows.
comp_status path_buffer_init(comp_status* status, path_buffer* buffer, arena* a, u64 initial_capacity) {
  if (!buffer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "path_buffer_init");
  *buffer = path_buffer{};
  buffer->arena = a;
  if (initial_capacity) return path_buffer_ensure(status, buffer, initial_capacity);
  return comp_status_ok(status);
}

comp_status path_buffer_set(comp_status* status, path_buffer* buffer, const string_view* text) {
  if (!buffer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "path_buffer_set");
  u64 length = text && text->data ? text->length : 0;
  KX_TRY(path_buffer_ensure(status, buffer, length + 1));
  if (length) std::memmove(buffer->data, text->data, length);
  buffer->data[length] = '\0';
  buffer->length = length;
  return comp_status_ok(status);
}

comp_status path_buffer_join(comp_status* status, path_buffer* buffer, const string_view* base,
                             const string_view* leaf) {
  if (!buffer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "path_buffer_join");
  u64 base_length = base && base->data ? base->length : 0;
  u64 leaf_length = leaf && leaf->data ? leaf->length : 0;
  // The 2 spare bytes are for a separator and the NUL: "out" and "a.exe" ask for 3 + 5 + 2 = 10,
  // which "out/a.exe" fills exactly.
  KX_TRY(path_buffer_ensure(status, buffer, base_length + leaf_length + 2));
  u64 length = 0;
  if (base_length) std::memmove(buffer->data, base->data, base_length);
  length = base_length;
  if (leaf_length) {
    // An empty base gets no separator, which would turn a relative leaf into a path from the root.
    if (length && buffer->data[length - 1] != '/' && buffer->data[length - 1] != '\\') buffer->data[length++] = '/';
    std::memmove(buffer->data + length, leaf->data, leaf_length);
    length += leaf_length;
  }
  buffer->data[length] = '\0';
  buffer->length = length;
  return comp_status_ok(status);
}

// The arena pointer is cleared too, so a buffer used again without path_buffer_init would allocate
// from the heap.
void path_buffer_dispose(path_buffer* buffer) {
  if (!buffer) return;
  if (!buffer->arena) std::free(buffer->data);
  *buffer = path_buffer{};
}

}  // namespace korvex
