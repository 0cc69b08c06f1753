// The run-time object generator: the record kept for one link, the building
// blocks every generated object is assembled from (sections, symbols, code,
// relocations, alignment, strings), the hand-built KERNEL32.dll import
// directory, and the object builders (":intrinsics:", a startup stub, a
// jump wrapper).
#pragma once

#include "object/coff_object.h"
#include "runtime_library/rt_emit.h"

namespace korvex {

// The 19 KERNEL32.dll functions of the run-time object's import directory.
inline constexpr u32 RUNTIME_KERNEL32_IMPORT_COUNT = 19;
extern const char* const runtime_kernel32_imports[RUNTIME_KERNEL32_IMPORT_COUNT];

struct runtime_object_record {
  string_view name;  // heap copy (NUL-terminated), owned by the record
  u8 flag;           // 1 for startup and wrapper objects, 0 for ":intrinsics:"
};

struct runtime_library {
  korvex::arena* arena;  // the compile's arena (not owned); the vectors use it
  vector objects;        // of runtime_object_record
  vector names;          // of string_view over heap copies of recorded names
};

// ---- Record and lifecycle ----

comp_status runtime_library_init(comp_status* status, runtime_library* library, arena* a);
void runtime_library_dispose(runtime_library* library);
// Heap copy of the view plus a NUL (free with std::free); null when memory runs out.
char* runtime_dup_sv(string_view text);
comp_status runtime_record_name(comp_status* status, vector* names, string_view name);
comp_status runtime_record_object(comp_status* status, runtime_library* library, string_view name, u8 flag);

// ---- Building blocks ----

// The first section whose header name equals `name` (over at most 8
// characters), else a new one with the characteristics; null on failure.
coff_section* runtime_get_or_add_section(coff_object* object, const char* name, u32 characteristics);
// An undefined external symbol; its index or -1.
i32 runtime_add_external_symbol(coff_object* object, string_view name);
// A defined symbol (type 0x20, no aux records); its index or -1.
i32 runtime_add_defined_symbol(coff_object* object, string_view name, i16 section_number, u32 value,
                               u8 storage_class);
comp_status runtime_add_section_relocation(comp_status* status, coff_object* object, u64 section_index, u32 offset,
                                           u32 symbol_index, u16 type);
// Appends code to the first section (making ".text" when there is none) and
// defines `name` as an external text symbol at its start.
comp_status runtime_append_text_symbol(comp_status* status, coff_object* object, const char* name, const u8* code,
                                       u64 length);
// Appends the 6-byte "jmp qword [rip+slot]" thunk named `name` with a REL32
// against the import slot symbol. The section index must be 0 (the text
// section), where the thunk goes.
comp_status runtime_append_import_jump(comp_status* status, coff_object* object, u64 section_index,
                                       const char* name, u32 import_symbol_index);
// Index of the first symbol named `name`, or 0xFFFFFFFF.
u32 runtime_find_symbol_index(const coff_object* object, const char* name);
comp_status runtime_align_section(comp_status* status, coff_section* section, u64 alignment);
// Appends the text and its NUL; stores the starting offset when `offset` is not null.
comp_status runtime_append_c_string(comp_status* status, coff_section* section, const char* text, u32* offset);
// Initialises `out` (on the arena already stored in its first field) with one
// ".text" section holding `code` under the external symbol `name`.
comp_status runtime_emit_simple_text(comp_status* status, coff_object* out, const char* name, const u8* code,
                                     u64 length);

// Appends a finished routine to section 0 under `name` (storage class
// `storage_class`) and adds a REL32 relocation for each of its references,
// resolved by name among the object's symbols; a name not defined in the
// object gives status 10 "missing <name>".
comp_status runtime_append_routine(comp_status* status, coff_object* object, const char* name, const rt_code* code,
                                   u8 storage_class);

// ---- Import directory ----

// Builds the KERNEL32.dll import directory in the section at `section_index`
// and writes the symbol index of each "__imp_" slot symbol, in import-list
// order, into `import_symbols`.
comp_status runtime_build_kernel32_imports(comp_status* status, coff_object* object, u64 section_index,
                                           u32 import_symbols[RUNTIME_KERNEL32_IMPORT_COUNT]);

// ---- Object builders ----

// Whose malloc, free, calloc, realloc and _strdup a program calls: the run
// time's own on the process heap, or those of the C run-time DLL the link
// binds (the object then leaves them out, and the link imports them).
enum runtime_c_heap : u8 { RUNTIME_C_HEAP_OWN, RUNTIME_C_HEAP_FROM_CRT };

// The generated run-time object ":intrinsics:".
comp_status runtime_build_intrinsics(comp_status* status, runtime_library* library, coff_object* out,
                                     runtime_c_heap heap = RUNTIME_C_HEAP_OWN);
// An object whose "mainCRTStartup" calls `symbol` with an aligned stack.
comp_status runtime_build_startup_for_symbol(comp_status* status, runtime_library* library, string_view symbol,
                                             coff_object* out);
comp_status runtime_build_startup(comp_status* status, runtime_library* library, coff_object* out);
// An object whose text symbol `wrapper` (cut to 63 characters) jumps to `target`.
comp_status runtime_build_wrapper(comp_status* status, runtime_library* library, string_view wrapper,
                                  string_view target, coff_object* out);

}  // namespace korvex
