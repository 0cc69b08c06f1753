// The ":xthread:" run-time object: thread start with up to six arguments.
// `bestof_xthread_create` copies the function and its arguments into a block
// from GlobalAlloc and starts `bestof_xthread_launcher` on it; the launcher
// calls the function and frees the block. Its `bestof_thread_close_result`
// waits for a thread and returns its exit code. The object imports
// GlobalAlloc, GlobalFree, CreateThread, WaitForSingleObject,
// GetExitCodeThread and CloseHandle through undefined "__imp_" symbols that
// the link resolves.
#pragma once

#include "object/coff_object.h"

namespace korvex {

// Builds the object into `out` on the arena `a` (null: heap). On failure the
// object is disposed.
comp_status runtime_xthread_build(comp_status* status, arena* a, coff_object* out);

// Builds the object and serialises it into `out` (an empty record, initialised
// here on the arena `a`), ready for the linker under the name ":xthread:".
comp_status runtime_xthread_build_bytes(comp_status* status, arena* a, byte_buffer* out);

}  // namespace korvex
