// Whole-file reading and writing, output files written safely, and
// growable path strings.
#pragma once

#include <cstdio>
#include <string>

#include "support/arena.h"
#include "support/internal_error.h"
#include "support/platform.h"

namespace korvex {

struct file_data {
  u8* data;
  u64 size;  // after a removed UTF-8 byte-order mark
  u8 owned;  // 1: heap bytes freed by file_data_dispose
};

struct path_buffer {
  char* data;  // NUL-terminated
  u64 length;
  u64 capacity;
  korvex::arena* arena;  // null: heap-owned
};

// Paths must be NUL-terminated after `length` bytes; the length is used in
// messages. An unopenable file gives status 4, detail errno and the message
// "error: cannot open '<path>': <reason>" (held in a static buffer that the
// next failing open of the same operation overwrites).
// Reading refuses a directory (EISDIR) and a FIFO or device ("not a regular
// file") with that message, and never waits on one.
// The bytes are followed by a NUL that `size` does not count.
comp_status file_system_read_all(comp_status* status, const string_view* path, arena* a, file_data* out);
void file_data_dispose(file_data* data);
// Whether the path can be read as an input, with the refusal reading it
// would give (the same status and message) when it cannot; nothing is read.
comp_status file_system_check_input(comp_status* status, const string_view* path);
// Whether the regular file at the path holds a zero byte, read as far as
// the first one; false for a file that cannot be read, whose reading
// reports why.
bool file_system_holds_zero_byte(const char* path);

// An output file being written. At a path that holds a regular file or
// nothing, or a link whose links end at one, the bytes go to a temporary
// file beside that file, which output_file_commit renames onto it once
// they are all written (the link stays as it was); until then an older
// file there is untouched, and a failed or abandoned write removes the
// temporary and the regular file that was at the path when the output was
// opened, so the path never holds a partial or stale output (a file
// another run put there meanwhile is its own, and stays). What is no regular file (a device such as
// /dev/null, a FIFO, a link to an open descriptor such as /dev/stdout) is
// written through and never replaced: the bytes are gathered in an unnamed
// temporary file and copied by the commit to what the path leads to, so a
// failed run writes nothing there; a descriptor the caller did not open,
// the gathering file among them, is refused. The path "-" names standard
// output, written through in the same way. Destroying an uncommitted record
// discards it, and so does a compile stopped by internal_error while it is
// open.
struct output_file {
  std::FILE* stream = nullptr;  // where the writer writes; null when not open
  std::string path;
  std::string target;           // the file the temporary is renamed onto: the path, or the file its links name
  std::string temporary;        // the file renamed onto `target`; empty when written through
  bool executable = false;      // execute permission, as linkers give their images
  bool written_through = false;  // `stream` is the unnamed temporary file the commit copies to the path
  bool had_older = false;        // a regular file was at the path when the output was opened:
  platform_output_stamp older{};  // this one, which a failed write removes
  internal_error_cleanup on_internal_error;  // discards the output while it is open
  platform_interrupt_entry on_interrupt;     // removes the temporary file if the run is interrupted

  output_file() = default;
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();
};

// The outermost folder on a file's path that does not exist ("a" for
// "a/b/c.exe" when neither "a" nor "a/b" exists); empty when its own
// folder exists.
std::string file_system_missing_folder(const char* path);
// Whether the file_system_write_* calls can write to the path as far as its
// folders go: they make the file's own folder, one level, and no more.
bool file_system_can_make_folder(const char* path);

// Whether a path names standard output ("-") for output_file_open.
bool output_file_is_standard_output(string_view path);
// Opens an output. One that cannot be created gives status 4 with detail
// errno and the message "error: cannot open '<path>': <reason>".
comp_status output_file_open(comp_status* status, output_file* file, const string_view* path, bool executable);
// Finishes the output under its name; a write that failed on the way (a
// full disk, a file-size limit) or a failing rename discards it and gives
// status 4 with `writer` as the message and the errno value as the detail.
comp_status output_file_commit(comp_status* status, output_file* file, const char* writer);
// Closes the output and removes the temporary file and the older regular
// file at the output path (an output written through leaves its path as it
// was).
// Nothing happens to a record that is not open.
void output_file_discard(output_file* file);
// Closes the output and removes its temporary file, leaving what is at the
// output path as it was: for an output opened before the run knew whether
// it may replace that file (the run's failure removes its products anyway).
void output_file_abandon(output_file* file);

// The whole of `data` as one output, after creating the path's parent
// directory (one level) when it is missing; failed writes are status 4
// "file_system_write_all" with the errno value as the detail (an open
// failure gives the open's status).
comp_status file_system_write_all(comp_status* status, const string_view* path, const void* data, u64 size);
// Bytes that sit in several places, written in order as one output.
struct file_piece {
  const void* data;
  u64 size;
};
comp_status file_system_write_pieces(comp_status* status, const string_view* path, const file_piece* pieces,
                                     u64 count);
// The same with execute permission, for linked images.
comp_status file_system_write_executable(comp_status* status, const string_view* path, const void* data, u64 size);

comp_status path_buffer_init(comp_status* status, path_buffer* buffer, arena* a, u64 initial_capacity);
comp_status path_buffer_ensure(comp_status* status, path_buffer* buffer, u64 capacity);
comp_status path_buffer_set(comp_status* status, path_buffer* buffer, const string_view* text);
comp_status path_buffer_join(comp_status* status, path_buffer* buffer, const string_view* base,
                             const string_view* leaf);
void path_buffer_dispose(path_buffer* buffer);

}  // namespace korvex
