// Serialises a coff_object into the bytes of a relocatable COFF object file:
// file header, section headers, section data, relocations, symbol records and
// string table, each block padded to a multiple of 4.
#pragma once

#include "object/coff_object.h"

namespace korvex {

struct coff_writer {
  korvex::arena* arena;  // storage of buffers made by the writer; null means the heap
};

comp_status coff_writer_init(comp_status* status, coff_writer* writer, arena* a);

// Fills `out` (an empty record; the writer initialises it) with exactly the
// file bytes. On failure the buffer has been disposed.
comp_status coff_writer_write_object_to_buffer(comp_status* status, coff_writer* writer, const coff_object* object,
                                               byte_buffer* out);

// Serialises the object and writes it to `path` (its own directory is made
// when missing).
comp_status coff_writer_write_object(comp_status* status, coff_writer* writer, const coff_object* object,
                                     const string_view* path);

// The worker behind both writes; a null writer means the heap.
comp_status coff_writer_build_object_bytes(comp_status* status, coff_writer* writer, const coff_object* object,
                                           byte_buffer* out);

void coff_writer_dispose(coff_writer* writer);

}  // namespace korvex
