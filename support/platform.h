// The host layer: the few things the compiler asks of the operating system
// beyond the C library. The compiler runs on Linux; everything host-specific
// lives here.
#pragma once

#include "support/status.h"

namespace korvex {

// Asks the C library to keep memory it gets back for reuse in the process
// and to serve large blocks from the same heap, instead of handing pages to
// the system and asking for fresh ones again: a compile makes and frees
// large per-function tables one function after another, and every fresh
// page costs a fault. Nothing happens where the library has no such knobs.
void platform_tune_allocator();

// Full path of the running compiler executable into `buffer` (NUL-terminated).
// Returns false when it cannot be determined; callers then fall back to paths
// relative to the current directory.
bool platform_executable_path(char* buffer, u64 capacity);

// Directory of the running executable, without a trailing separator.
bool platform_executable_directory(char* buffer, u64 capacity);

// Creates one directory level; an existing directory is not an error.
// Returns 0 on success, else the errno value.
int platform_make_directory(const char* path);

// 0 when `path` names a regular file (or something readable that is not a
// directory); otherwise the errno value that describes why it cannot be
// opened for reading (EISDIR for a directory, ENOENT for a missing path).
int platform_check_regular_file(const char* path);

}  // namespace korvex
