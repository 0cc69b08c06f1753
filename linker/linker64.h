// The link driver: the linker record that owns one link's symbol table,
// relocations, imports, exports and image, and the operation that turns the
// added objects and archives into a PE32+ executable or DLL on disk. Also the
// export directory and the linker map.
#pragma once

#include "linker/archive64.h"
#include "linker/import_table64.h"
#include "linker/relocation64.h"
#include "linker/symbol_resolution64.h"

namespace korvex {

struct diagnostic_sink;

// A fault that ends a link, handed to the options' reporter so that the
// caller can say it in its user's terms (the source an object came from,
// the language's entry routine). Without a reporter the linker prints it.
enum zoz_link_fault_kind : u32 {
  ZOZ_FAULT_UNRESOLVED,  // `symbol` is defined nowhere; `object` is the first that refers to it (may be null)
  ZOZ_FAULT_DUPLICATE,   // `symbol` is defined by `object` and again by `other`
  ZOZ_FAULT_NO_ENTRY,    // `symbol`, the entry asked for, is not defined; empty: none of main, _start, start is
  ZOZ_FAULT_WRITE,       // the image cannot be written to `path`: `reason`, the system's words
  ZOZ_FAULT_TOO_LARGE,   // the image would reach 4 GiB: `object`'s section `symbol` reaches past it
                         // (`object` null: no input section does, the linker's own tables or alignment)
  ZOZ_FAULT_BEYOND_REACH,  // the image passes 2 GiB, past what code's 32-bit displacements reach:
                           // `object`'s section `symbol` is its largest input section (`object` may be null)
  ZOZ_FAULT_STARTUP_ROUTINES,  // `object`'s section `symbol` lists routines to run before or after the
                               // program's main (constructors, destructors, thread-local callbacks), which
                               // nothing here calls; `reason` says what they are and why
};

struct zoz_link_fault {
  zoz_link_fault_kind kind;
  string_view symbol;
  const zoz_object_file* object;
  const zoz_object_file* other;
  const char* path;
  const char* reason;
};

struct zoz_linker_options {
  string_view output_path;   // empty: "MELDAN.exe"
  string_view entry_symbol;  // may be empty
  u64 image_base;            // 0: 0x140000000
  u32 subsystem;             // 0: 3 (console)
  u64 stack_reserve;         // 0: 0x100000
  u32 image_kind;            // 1 = DLL, else executable
  u8 emit_map;               // 1 = also write a map file
  // A name that any number of objects may define (a flag the driver reads,
  // not code or data one refers to): its second definition is no clash.
  string_view flag_symbol;
  // The DLL that imports a name which no object, archive member or import
  // record defines, or null when none does; asked with the name (without
  // "__imp_") once the archive members that define names are chosen, so a
  // member's own calls bind too. Null: no such imports.
  const char* (*default_import_dll)(void* context, string_view name);
  void* default_import_context;
  // Told each fault that ends the link, in place of the linker's own line.
  // Null: the linker prints the fault on standard error.
  void (*report_fault)(void* context, const zoz_link_fault* fault);
  void* report_context;
  // Why a routine of `object` may not be the entry the options name (an
  // object the link step adds of its own, when the user named the entry),
  // or null when it may; asked with report_context. Null: any object's may.
  const char* (*entry_outside_program)(void* context, const zoz_object_file* object);
};

struct zoz_export {
  char* symbol;       // the defined symbol whose address is exported
  char* export_name;  // the name it is exported under
  u32 ordinal;
  u8 has_ordinal;
  u8 from_directive;  // taken from an object's export directive by the last link
  const zoz_object_file* directive_object;  // the object whose directive asked for it, if any
};

struct zoz_linker {
  zoz_vector objects;   // zoz_object_file*, in the order added (not owned)
  zoz_vector archives;  // zoz_archive*, in the order added (not owned)
  zoz_link_symbols symbols;
  zoz_relocation_context relocations;
  zoz_import_table imports;
  zoz_vector exports;  // zoz_export
  zoz_pe_image image;
  zoz_linker_options options;
  arena* allocator;
  diagnostic_sink* diagnostics;
  const void* target;
  zoz_object_file* thunk_object;  // ":import-thunks:", owned
  zoz_pointer_set object_set;     // membership index of `objects`
};

zoz_result zoz_linker_init(zoz_linker* linker, const void* target_description, const zoz_linker_options* options,
                           arena* allocator, diagnostic_sink* diagnostics);
zoz_result zoz_linker_add_object(zoz_linker* linker, zoz_object_file* object);
zoz_result zoz_linker_add_library(zoz_linker* linker, zoz_archive* archive);
bool zoz_linker_has_object(const zoz_linker* linker, const zoz_object_file* object);
// Exports `symbol` under `export_name` (DLL links only).
zoz_result zoz_linker_add_export(zoz_linker* linker, const string_view* symbol, const string_view* export_name,
                                 u32 ordinal, u8 has_ordinal);
zoz_result zoz_linker_clear_exports(zoz_linker* linker);
// Links everything added into the image file of the options.
zoz_result zoz_linker_link_executable(zoz_linker* linker);
void zoz_linker_destroy(zoz_linker* linker);

inline zoz_object_file* zoz_linker_object_at(const zoz_linker* linker, u64 index) {
  return *zoz_vector_at<zoz_object_file*>(&linker->objects, index);
}

// Export directory (".edata", directory 0) for DLL links.
zoz_result zoz_linker_append_export_table(zoz_linker* linker);
// The DLL's own name: the output path after its last separator.
string_view zoz_linker_output_basename(const char* image_path);

// Linker map.
void zoz_linker_build_map_path(const char* image_path, char* buffer, u64 buffer_size);
zoz_result zoz_linker_write_map_file(const zoz_linker* linker, const char* map_path);

}  // namespace korvex
