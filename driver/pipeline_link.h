// The link step's driver side: the link of a run's objects, the default
// imports that bind undefined names to system DLLs, and the installation
// paths of the run-time objects.
#pragma once

#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "runtime_library/crt_exports.h"

namespace korvex {

// An object this run made from a further source or an assembly input: the
// link takes its bytes as the run made them (never the file read back,
// which another run may have replaced meanwhile); its messages name the
// source.
struct pipeline_made_object {
  std::string object_path;  // the file written, the object's name in the link
  std::string source_path;
  std::string bytes;        // COFF
};

// Links the main object (compiled from `primary_source`), the objects this
// run made and the command line's objects and archives into `output_path`.
comp_status pipeline_link_outputs(comp_status* status, pipeline* p, string_view primary_object_path,
                                  string_view primary_source, const std::vector<pipeline_made_object>* made_objects,
                                  string_view output_path, void* main_object);

// Whether the run's image is a DLL: a BASIC program that asked for one.
bool pipeline_image_is_dll(const pipeline* p);

// The linker directives that the object of the run's program carries: an
// import for each DECLARE ... LIB of a BASIC program; empty for none.
std::string pipeline_import_directives(const pipeline* p);

// Default imports: the DLL that a symbol referenced by the objects is bound
// to, or null when no list holds it. The CRT list depends on --crt.
const char* pipeline_default_crt_dll_for_mode(const pipeline* p);
// The export list of the C run-time DLL that the link binds the C library's
// calls to (a DLL named by its file name has the ucrtbase list); false when
// no C library is linked (--crt=none).
bool pipeline_linked_crt_list(const pipeline* p, crt_dll* list);
const char* pipeline_default_import_dll_for_symbol(const pipeline* p, string_view symbol);
string_view pipeline_import_strip_iat_prefix(string_view name, u8* stripped);
bool pipeline_import_symbol_in_list(string_view name, const char* const* list, u64 count);
bool pipeline_import_symbol_equals_cstr(string_view name, const char* text);
// Path of a file of the installation, looked up beside the compiler's own
// directory: "<compiler directory>/<relative>" when that file exists (a
// build tree), else "<compiler directory>/../<relative>" (an installation);
// "../<relative>" when the compiler's directory is unknown. Never relative to the current directory
// alone, so nothing planted in a work directory enters a program.
std::string pipeline_installation_path(const char* relative);
// The places that rule looks at, in its order.
std::vector<std::string> pipeline_installation_places(const char* relative);
// The BASIC run-time object "source/runtime/c_runtime_user.o" by that rule.
std::string pipeline_user_runtime_path();
// The installation's run-time objects that every link reads, in the order
// it reads them: those of the files above that are there.
std::vector<std::string> pipeline_runtime_object_paths();

}  // namespace korvex
