// The host layer: the few things the compiler asks of the operating system
// beyond the C library. The compiler runs on Linux; everything host-specific
// lives here.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/status.h"

namespace korvex {

// Asks the C library to keep memory it gets back for reuse in the process
// and to serve large blocks from the same heap, instead of handing pages to
// the system and asking for fresh ones again: a compile makes and frees
// large per-function tables one function after another, and every fresh
// page costs a fault. Nothing happens where the library has no such knobs.
void platform_tune_allocator();

// A write beyond the process's file-size limit fails with an error instead
// of killing the compiler, so a half-written output is cleaned up.
void platform_ignore_file_size_signal();

// Full path of the running compiler executable into `buffer` (NUL-terminated).
// Returns false when it cannot be determined; callers then fall back to paths
// relative to the current directory.
bool platform_executable_path(char* buffer, u64 capacity);

// Directory of the running executable, without a trailing separator.
bool platform_executable_directory(char* buffer, u64 capacity);

// Creates one directory level; an existing directory is not an error.
// Returns 0 on success, else the errno value.
int platform_make_directory(const char* path);

// Why a path cannot be read as an input: an errno value, or this code for a
// FIFO, socket or device, whose reading could block or never end.
inline constexpr int PLATFORM_NOT_REGULAR_FILE = -1;
// Why an output is not written through a link: the link lies in a sticky
// folder that everyone may write to (such as /tmp) and is owned by neither
// the user nor the folder's owner, so following it could write where the
// link's planter wants. Above every errno value, so it travels as one.
inline constexpr int PLATFORM_PROTECTED_LINK = 0x10000;

// The text for one of the codes above ("not a regular file", the refused
// link, or the C library's text for an errno value).
const char* platform_error_text(int error);

// 0 when `path` names a regular file (after following links); otherwise why
// it cannot be an input: EISDIR for a directory, PLATFORM_NOT_REGULAR_FILE
// for a FIFO or device, the errno value of the failed look-up (ENOENT...).
int platform_check_regular_file(const char* path);

// Opens a regular file for binary reading. The open itself never waits (a
// FIFO put in the file's place between a check and the open is refused, not
// waited on). Null with *error set to a code of platform_check_regular_file.
std::FILE* platform_open_regular_file(const char* path, int* error);

// What makes two paths the same file: device and inode after following links.
struct platform_file_id {
  u64 device;
  u64 inode;
  bool operator==(const platform_file_id&) const = default;
};

// False when nothing exists at the path.
bool platform_file_identity(const char* path, platform_file_id* out);

// What tells one output file from every other, whatever was at its path
// before or after: its identity and the time of its last write, which a
// file made later under a freed and reused inode number does not share.
struct platform_output_stamp {
  platform_file_id id;
  i64 modified_ns;
  bool operator==(const platform_output_stamp&) const = default;
};
// The stamp of a regular file at the path itself (a link there is not
// followed); false for anything else or nothing.
bool platform_output_stamp_of(const char* path, platform_output_stamp* out);

// ---- Files read and written ----
// A run keeps a log of every file it reads (sources, included files,
// objects), so that none of them is ever replaced by one of its outputs,
// and of every output it put in place, so that a failed run removes only
// what it wrote. Every file that platform_open_regular_file opens is noted
// in the log installed on the calling thread, once per file, and so is
// every output platform_publish_temporary renames into place.

struct platform_read_file {
  platform_file_id id;
  std::string path;  // as it was opened, the first time
};

struct platform_file_id_hash {
  size_t operator()(const platform_file_id& id) const noexcept {
    return static_cast<size_t>(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

struct platform_output_stamp_hash {
  size_t operator()(const platform_output_stamp& stamp) const noexcept {
    return platform_file_id_hash{}(stamp.id) ^ static_cast<size_t>(stamp.modified_ns);
  }
};

struct platform_file_log {
  std::vector<platform_read_file> files;                          // read, in the order first read
  std::unordered_set<platform_file_id, platform_file_id_hash> ids;  // of `files`, to note each once
  std::unordered_set<platform_output_stamp, platform_output_stamp_hash> written;  // the outputs put in place
};

// Installs `log` (null: none) for the calling thread; returns the one it replaces.
platform_file_log* platform_install_file_log(platform_file_log* log);
// Notes one file read, when a log is installed.
void platform_note_read(const char* path, const platform_file_id& id);
// Notes one output put in place, when a log is installed.
void platform_note_written(const platform_output_stamp& stamp);

// ---- Output files ----
// An output whose path holds a regular file or nothing, or a link whose
// chain of links ends at one, is written to a temporary file beside that
// file and renamed onto it once complete, so no reader ever sees a partial
// one and a link keeps leading where it led. Only what is no regular file
// (a device, a FIFO, an open file descriptor's link) is written through:
// the bytes go to what the path leads to, and the path itself stays what it
// was.

// How an output reaches its path.
enum platform_output_way {
  PLATFORM_OUTPUT_RENAMED,          // a regular file or nothing: replaced by a rename
  PLATFORM_OUTPUT_WRITTEN_THROUGH,  // a device, a FIFO, a descriptor: opened and written
  PLATFORM_OUTPUT_DIRECTORY,        // a directory, or a link to one: no place for an output
  PLATFORM_OUTPUT_REFUSED,          // no place either: `error` says why
};

struct platform_output_place {
  platform_output_way way = PLATFORM_OUTPUT_RENAMED;
  // For PLATFORM_OUTPUT_RENAMED, the file the temporary is renamed onto:
  // the path itself, or the file its links end at (made when missing).
  std::string target;
  int error = 0;  // PLATFORM_OUTPUT_REFUSED: ELOOP for a loop of links, EBADF
                  // for a descriptor of this process that its caller did not open,
                  // PLATFORM_PROTECTED_LINK for a link not followed
};

// The one place that decides where an output at `path` goes. A link is
// followed only as the system follows links that are protected (Linux's
// fs.protected_symlinks): one in a sticky folder that everyone may write
// to is followed only when the user or the folder's owner owns it; any
// other is refused with PLATFORM_PROTECTED_LINK.
platform_output_place platform_output_place_of(const char* path);

// Notes the file descriptors the process was started with, so that an
// output naming a descriptor of its own ("/proc/self/fd/3") is taken only
// when its caller opened that descriptor, never one the run opened itself.
// Until it is called every descriptor counts as the caller's.
void platform_note_caller_descriptors();

// Opens what the path leads to for writing an output through it (created
// when it does not exist, cut to nothing when it is a regular file). A
// regular file written with `executable` gets the execute bits the umask
// allows. The file open as `gathered` (the output's own bytes) is refused
// with EBADF before anything happens to it. Null with *error (an errno
// value) on failure.
std::FILE* platform_open_through(const char* path, bool executable, std::FILE* gathered, int* error);

// Gives the temporary its final permissions (read and write for all, and
// execute for an executable, less the umask), closes it and renames it onto
// `path`, noting it in the file log as written. 0, or the errno value of the
// step that failed; the stream is closed either way and the temporary is
// left for the caller to remove.
int platform_publish_temporary(std::FILE* stream, const char* temporary, const char* path, bool executable);

// Removes the regular file at the path when it is the file `expected`
// stamps. A link, a directory, a device, a FIFO or nothing there is left
// alone (an output there is written through, and a failed run writes
// nothing through it), and so is another file put there meanwhile, by
// another run writing the same output.
void platform_remove_output(const char* path, const platform_output_stamp& expected);

// ---- Interrupted runs ----
// A run ended by SIGINT, SIGHUP or SIGTERM removes the temporary files of
// the outputs it was writing, as a failed run does, and then ends as the
// signal ends a process. Each temporary is entered while it exists, newest
// first; the handler only walks the entries and unlinks their paths, which
// is safe wherever the signal stops the run.
struct platform_interrupt_entry {
  char* path = nullptr;                        // heap copy; null while not entered
  platform_interrupt_entry* older = nullptr;   // entered before this one
  platform_interrupt_entry* newer = nullptr;   // entered after this one
};
// Enters a file to remove should the run be interrupted; an entry already
// entered is taken off first. Without memory for the path's copy the file
// is not entered.
void platform_remove_if_interrupted(platform_interrupt_entry* entry, const char* path);
// Takes the entry off; nothing happens to one that is not entered.
void platform_keep_if_interrupted(platform_interrupt_entry* entry);
// Creates and opens, for binary writing, a fresh temporary file beside `path`
// and gives its name; the file is entered in `entry` at once, so that an
// interrupt at any point after it exists removes it. Null with *error (an
// errno value) on failure.
std::FILE* platform_create_temporary_beside(const char* path, std::string* temporary, int* error,
                                           platform_interrupt_entry* entry);
// Installs the handler for the three signals, each that the process does
// not ignore (a run started with nohup keeps ignoring SIGHUP).
void platform_remove_temporaries_on_interrupt();

}  // namespace korvex
