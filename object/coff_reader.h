// Reads a COFF object file back into an in-memory coff_object. Every read of
// the file bytes is bounds-checked: a truncated or malformed file gives
// status 5 with a message naming what was wrong, never an over-read.
#pragma once

#include "object/coff_object.h"

namespace korvex {

struct coff_reader {
  korvex::arena* arena;  // given to the objects it fills; null means the heap
};

comp_status coff_reader_init(comp_status* status, coff_reader* reader, arena* a);

// Reads the file at `path` into `out` (initialised here). On success the
// caller disposes `out`; on failure nothing is left to release.
comp_status coff_reader_read_object(comp_status* status, coff_reader* reader, const string_view* path,
                                    coff_object* out);

// The same from bytes already in memory; the bytes are copied, not kept.
comp_status coff_reader_read_object_from_bytes(comp_status* status, coff_reader* reader, const u8* data, u64 size,
                                               coff_object* out);

void coff_reader_dispose(coff_reader* reader);

}  // namespace korvex
