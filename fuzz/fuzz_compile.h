// Shared driving code of the fuzz targets: each target hands its bytes to
// one of these, which runs the same stage functions as the compile road.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

enum fuzz_language : unsigned {
  FUZZ_C,
  FUZZ_BASIC,
  FUZZ_B64,
  FUZZ_PILOT,
};

// Compiles `data` as a source of `language` to an object image in memory.
// The input's length picks the optimisation level (-O0, -O1 or -O2), so a
// run over mutated inputs meets every code-generation road. C stops after
// the front end's IR and its verification when `to_ir_only` is set.
void fuzz_compile_source(fuzz_language language, const uint8_t* data, size_t size, bool to_ir_only);

// Assembles `data` as an Intel-syntax source into a COFF image in memory.
void fuzz_assemble(const uint8_t* data, size_t size);

// Reads `data` as a COFF object with the object reader and, when it loads,
// writes it back out.
void fuzz_read_object(const uint8_t* data, size_t size);

// Parses `data` as an archive of objects and looks up every symbol it
// indexes.
void fuzz_read_archive(const uint8_t* data, size_t size);

// Loads `data` as an object the way the link step does and links it, with
// the generated run-time objects, into an image file in a temporary folder.
void fuzz_link_object(const uint8_t* data, size_t size);

}  // namespace korvex
