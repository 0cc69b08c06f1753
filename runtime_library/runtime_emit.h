// A second KERNEL32.dll import-directory builder for run-time objects, over
// a list of 22 functions (the console, heap, file, environment, thread and
// code-page calls that the source-level run-time routines need). It uses the
// object-building blocks of runtime.h.
#pragma once

#include "runtime_library/runtime.h"

namespace korvex {

inline constexpr u32 RUNTIME_EMIT_IMPORT_COUNT = 22;
// The imported function names, in import-table order.
extern const char* const runtime_emit_imports[RUNTIME_EMIT_IMPORT_COUNT];
// Their import-address-slot symbols: "__imp_" and the name.
extern const char* const runtime_emit_imp_symbols[RUNTIME_EMIT_IMPORT_COUNT];

// Builds the import directory in the section at `section_index`: two
// descriptors, the 8-byte lookup and address tables (each with a zero
// terminator), "KERNEL32.dll", then 2-aligned hint/name entries; every RVA
// field is an ADDR32NB relocation. On an empty section it is 777 bytes.
// `import_symbols` receives each "__imp_" slot symbol's index in list order
// (all 0xFFFFFFFF first).
comp_status runtime_emit_build_kernel32_imports(comp_status* status, coff_object* object, u64 section_index,
                                                u32 import_symbols[RUNTIME_EMIT_IMPORT_COUNT]);

}  // namespace korvex
