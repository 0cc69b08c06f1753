// The link step's driver side: argument checks, the default-import lists
// that bind undefined names to system DLLs, and the installation paths of
// the run-time objects.
#include "driver/pipeline_link.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

#include "driver/compiler.h"
#include "driver/pipeline_inputs.h"
#include "driver/pipeline_outputs.h"
#include "driver/pipeline_stages.h"
#include "frontend/basic/pb_containers.h"
#include "frontend/c/c_frontend.h"
#include "frontend/basic/pb_lower.h"
#include "linker/directives64.h"
#include "linker/linker64.h"
#include "object/coff_writer.h"
#include "runtime_library/crt_exports.h"
#include "runtime_library/runtime.h"
#include "runtime_library/runtime_xthread.h"
#include "support/platform.h"

namespace korvex {

namespace {

constexpr const char* kKernel32Symbols[] = {
    "CloseHandle",          "CopyFileA",
    "CreateDirectoryA",     "CreateFileA",
    "CreateFileW",          "CreateProcessA",
    "DebugBreak",           "DeleteFileA",
    "ExitProcess",          "FindClose",
    "FindFirstFileA",       "FindNextFileA",
    "FlushFileBuffers",     "FreeEnvironmentStringsA",
    "FreeLibrary",          "GetCommandLineA",
    "GetCommandLineW",      "GetCommState",
    "GetCurrentDirectoryA", "GetCurrentThreadId",
    "GetDiskFreeSpaceA",    "GetFileAttributesA",
    "GetEnvironmentStringsA", "GetEnvironmentVariableA",
    "GetExitCodeProcess",   "GetExitCodeThread",
    "GetLastError",         "GetLocalTime",
    "GetProcAddress",       "GetProcessHeap",
    "GetStdHandle",         "GetSystemTimeAsFileTime",
    "GetTickCount",         "GetTickCount64",
    "GlobalAlloc",          "GlobalFree",
    "GlobalLock",           "GlobalUnlock",
    "CreateThread",         "SuspendThread",
    "ResumeThread",         "SetThreadPriority",
    "HeapAlloc",            "HeapCreate",
    "HeapFree",             "HeapReAlloc",
    "HeapSize",             "lstrlenA",
    "LoadLibraryA",         "LockFile",
    "MoveFileA",            "ReadFile",
    "RemoveDirectoryA",     "SetCommState",
    "SetCurrentDirectoryA", "SetEndOfFile",
    "SetFileAttributesA",   "SetFilePointer",
    "SetLastError",         "Sleep",
    "UnlockFile",           "WaitForSingleObject",
    "WriteFile",            "InitializeCriticalSection",
    "DeleteCriticalSection", "EnterCriticalSection",
    "LeaveCriticalSection",
};

constexpr const char* kUser32Symbols[] = {
    "CloseClipboard", "EmptyClipboard", "GetClipboardData", "GetSystemMetrics", "MessageBoxA",
    "MessageBoxW",    "OpenClipboard",  "SetClipboardData", "wsprintfA",        "wsprintfW",
};

constexpr const char* kAdvapi32Symbols[] = {
    "RegCloseKey",  "RegCreateKeyExA",  "RegDeleteKeyA",  "RegDeleteValueA",
    "RegOpenKeyExA", "RegQueryValueExA", "RegSetValueExA",
};

constexpr const char* kWs2Symbols[] = {
    "WSACleanup", "WSAStartup",  "accept", "bind",  "closesocket", "connect",
    "freeaddrinfo", "getaddrinfo", "gethostbyname", "gethostname", "htons", "listen",
    "recv",       "recvfrom",    "send",   "sendto", "socket",
};

template <u64 N>
bool in_list(string_view name, const char* const (&list)[N]) {
  return pipeline_import_symbol_in_list(name, list, N);
}

}  // namespace

bool pipeline_import_symbol_equals_cstr(string_view name, const char* text) {
  if (!name.data || !text) return false;
  u64 length = std::strlen(text);
  return name.length == length && std::memcmp(name.data, text, length) == 0;
}

bool pipeline_import_symbol_in_list(string_view name, const char* const* list, u64 count) {
  if (!list) return false;
  for (u64 i = 0; i < count; ++i)
    if (pipeline_import_symbol_equals_cstr(name, list[i])) return true;
  return false;
}

string_view pipeline_import_strip_iat_prefix(string_view name, u8* stripped) {
  if (stripped) *stripped = 0;
  if (name.data && name.length > 6 && std::memcmp(name.data, "__imp_", 6) == 0) {
    if (stripped) *stripped = 1;
    return string_view{name.data + 6, name.length - 6};
  }
  return name;
}

const char* pipeline_default_crt_dll_for_mode(const pipeline* p) {
  if (!p || !p->options.default_crt_imports) return nullptr;
  // The parser takes only the values it knows; a record filled otherwise
  // binds to the default DLL.
  const char* dll = "ucrtbase.dll";
  options_crt_dll(p->options.crt_mode, &dll);
  return dll;
}

bool pipeline_linked_crt_list(const pipeline* p, crt_dll* list) {
  const char* crt = pipeline_default_crt_dll_for_mode(p);
  if (!crt) return false;
  *list = std::strcmp(crt, "msvcrt.dll") == 0 ? CRT_MSVCRT : CRT_UCRTBASE;
  return true;
}

const char* pipeline_default_import_dll_for_symbol(const pipeline* p, string_view symbol) {
  string_view name = pipeline_import_strip_iat_prefix(symbol, nullptr);
  if (!name.data || name.length == 0) return nullptr;
  // The lists of the two known CRT DLLs hold only what each exports.
  if (crt_dll list{}; pipeline_linked_crt_list(p, &list) && crt_dll_exports(list, name))
    return pipeline_default_crt_dll_for_mode(p);
  if (in_list(name, kKernel32Symbols)) return "kernel32.dll";
  if (in_list(name, kUser32Symbols)) return "user32.dll";
  if (in_list(name, kAdvapi32Symbols)) return "advapi32.dll";
  if (in_list(name, kWs2Symbols)) return "ws2_32.dll";
  return nullptr;
}

std::vector<std::string> pipeline_installation_places(const char* relative) {
  std::string leaf = relative ? relative : "";
  char directory[4096];
  if (!platform_executable_directory(directory, sizeof directory)) return {"../" + leaf};
  std::string result(directory);
  if (result.empty() || result.back() != '/') result += '/';
  // A build tree keeps its run-time objects beside the compiler
  // (build/source/runtime/...); an installation one level up.
  return {result + leaf, result + "../" + leaf};
}

std::string pipeline_installation_path(const char* relative) {
  std::vector<std::string> places = pipeline_installation_places(relative);
  for (std::string& place : places)
    if (platform_check_regular_file(place.c_str()) == 0) return std::move(place);
  return std::move(places.back());
}

namespace {

constexpr const char* kUserRuntime = "source/runtime/c_runtime_user.o";

}  // namespace

std::string pipeline_user_runtime_path() { return pipeline_installation_path(kUserRuntime); }

std::vector<std::string> pipeline_runtime_object_paths() {
  std::vector<std::string> paths;
  // Container-library objects, when present: none is shipped, so one that
  // is not there is expected and not reported; then the BASIC run-time object.
  for (i32 i = 0; i < pb_container_object_count(); ++i)
    if (const char* relative = pb_container_object_path(i)) paths.push_back(pipeline_installation_path(relative));
  paths.push_back(pipeline_user_runtime_path());
  std::erase_if(paths, [](const std::string& path) { return platform_check_regular_file(path.c_str()) == ENOENT; });
  return paths;
}

namespace {

// One link: the linker, the records of every object and archive it was
// given (released after the link: the linker does not own them), and the
// count of objects that went in. The link's messages name an object by the
// file the user knows: the source it was compiled from, the object or
// archive member as given, or the run-time library for the objects the
// link step adds itself.
// While it lives, the linker's report lines go to `reports` instead of
// standard error.
struct linker_reports_scope {
  std::vector<std::string>* previous;
  explicit linker_reports_scope(std::vector<std::string>* reports) : previous(zoz_linker_capture_reports(reports)) {}
  ~linker_reports_scope() { zoz_linker_capture_reports(previous); }
  linker_reports_scope(const linker_reports_scope&) = delete;
  linker_reports_scope& operator=(const linker_reports_scope&) = delete;
};

struct link_session {
  pipeline* p;
  zoz_linker linker{};
  std::vector<zoz_object_file*> objects;
  std::vector<zoz_archive*> archives;
  u64 counted = 0;
  zoz_object_file* user_object = nullptr;
  zoz_object_file* c_start = nullptr;
  string_view primary_source{"", 0};  // the source of the main object, or empty
  std::unordered_map<const zoz_object_file*, std::string> labels;
  std::vector<std::string> load_reports;  // the linker's own words for the last input that failed to load
  bool unresolved = false;  // a name of the link stayed unresolved

  ~link_session() {
    zoz_linker_destroy(&linker);
    for (zoz_object_file* o : objects) zoz_object_file_destroy(o);
    for (zoz_archive* a : archives) zoz_archive_destroy(a);
  }

  // Parses COFF bytes under `name` and adds them; the result of the parse
  // or the add. `label` names the object in messages.
  zoz_result add_bytes(const char* name, const u8* bytes, u64 size, zoz_object_file** out, std::string label) {
    auto* object = arena_new<zoz_object_file>(p->arena);
    if (!object) return ZOZ_NO_MEMORY;
    zoz_object_file_init(object, p->arena);
    objects.push_back(object);
    zoz_result r = zoz_linker_object_load_from_memory(object, name, bytes, size, p->arena);
    if (r == ZOZ_OK) r = zoz_linker_add_object(&linker, object);
    if (r == ZOZ_OK) {
      ++counted;
      labels[object] = std::move(label);
      if (out) *out = object;
    }
    return r;
  }
  zoz_result add_bytes(const char* name, const std::string& bytes, zoz_object_file** out, std::string label) {
    return add_bytes(name, reinterpret_cast<const u8*>(bytes.data()), bytes.size(), out, std::move(label));
  }

  // The file a message names for an object: an archive member or an
  // object of the command line by its own name.
  std::string label(const zoz_object_file* object) const {
    auto known = labels.find(object);
    if (known != labels.end()) return known->second;
    return object && object->name.length ? std::string(object->name.data, object->name.length) : std::string();
  }
};

// What the link step adds of its own, named so in messages.
constexpr const char* kRunTimeLabel = "the run-time library";

}  // namespace

// Why a link input could not be loaded, in the user's words.
static const char* unloadable_reason(zoz_result result) {
  return result == ZOZ_FILE_IO      ? "cannot be read"
         : result == ZOZ_MALFORMED  ? "is malformed"
         : result == ZOZ_LINK_ERROR ? "is not an x86-64 COFF object"
         : result == ZOZ_NO_MEMORY  ? "could not be loaded: out of memory"
                                    : "could not be loaded";
}

// Loads an object or archive input; `label`, when given, names an object in
// the link's messages.
static zoz_result pipeline_linker_load_input_path(pipeline* p, link_session* session, string_view path, u8* loaded,
                                                  const char* label = nullptr) {
  if (loaded) *loaded = 0;
  if (!p || !session || path.length == 0) return ZOZ_INVALID_ARGUMENT;
  bool object = pipeline_is_object_path(path), library = pipeline_is_library_path(path);
  if (!object && !library) return ZOZ_OK;
  std::string copy(path.data, path.length);
  // What the linker finds wrong with the file is said once, by the caller.
  session->load_reports.clear();
  const linker_reports_scope capture(&session->load_reports);
  zoz_result r;
  if (object) {
    auto* record = arena_new<zoz_object_file>(p->arena);
    if (!record) return ZOZ_NO_MEMORY;
    zoz_object_file_init(record, p->arena);
    session->objects.push_back(record);
    r = zoz_object_file_load(record, copy.c_str(), p->arena);
    if (r == ZOZ_OK) r = zoz_linker_add_object(&session->linker, record);
    if (r == ZOZ_OK && label) session->labels[record] = label;
  } else {
    auto* record = arena_new<zoz_archive>(p->arena);
    if (!record) return ZOZ_NO_MEMORY;
    zoz_archive_init(record, p->arena);
    session->archives.push_back(record);
    r = zoz_archive_load(record, copy.c_str(), p->arena);
    if (r == ZOZ_OK) r = zoz_linker_add_library(&session->linker, record);
  }
  if (r == ZOZ_OK && loaded) *loaded = 1;
  if (r != ZOZ_OK && p->options.verbose) std::fprintf(stderr, "  '%s' %s\n", copy.c_str(), unloadable_reason(r));
  return r;
}

bool pipeline_linker_has_defined_symbol(const zoz_linker* linker, string_view name) {
  if (!linker || name.length == 0) return false;
  for (u64 i = 0; i < linker->objects.count; ++i) {
    const zoz_object_file* object = zoz_linker_object_at(linker, i);
    for (u64 j = 0; j < object->symbols.count; ++j) {
      const auto* symbol = zoz_vector_at<zoz_object_symbol>(&object->symbols, j);
      if (symbol->section_number != 0 && sv_equal(symbol->name, name)) return true;
    }
  }
  return false;
}

std::string pipeline_import_directives(const pipeline* p) {
  const auto* info = p ? static_cast<const pb_build_info*>(p->pb_info) : nullptr;
  std::string text;
  for (u64 i = 0; info && i < info->imports.count; ++i) {
    const auto* row = vector_get<pb_build_import>(&info->imports, i);
    if (row->dll.length == 0 || row->symbol.length == 0) continue;
    if (!text.empty()) text += ' ';
    text += zoz_import_directive(row->dll, row->symbol, row->ordinal, row->by_ordinal != 0);
  }
  return text;
}

namespace {

// The default imports of one link. A name that no object or archive member
// defines is bound by the linker once the members are chosen, so that a
// member's calls into the C library bind as the loose objects' calls do.
struct default_imports {
  const pipeline* p;
};

const char* default_import_dll(void* context, string_view name) {
  return pipeline_default_import_dll_for_symbol(static_cast<default_imports*>(context)->p, name);
}

// Before the link: the imports the loaded objects' directives ask for (a
// BASIC program's DECLARE ... LIB, whichever input of the run it comes
// from), then the import slots ("__imp_X") that the loaded objects name,
// defined or not, that a default list holds: the generated run-time object
// defines its own, whose import data the linker builds anew from these
// names. An archive member's directives are read when the linker pulls it in.
zoz_result register_default_imports(zoz_linker* linker, default_imports* defaults) {
  zoz_result r = ZOZ_OK;
  for (u64 i = 0; r == ZOZ_OK && i < linker->objects.count; ++i)
    r = zoz_linker_register_directive_imports(linker, zoz_linker_object_at(linker, i));
  for (u64 i = 0; r == ZOZ_OK && i < linker->objects.count; ++i) {
    const zoz_object_file* object = zoz_linker_object_at(linker, i);
    for (u64 j = 0; r == ZOZ_OK && j < object->symbols.count; ++j) {
      u8 slot = 0;
      string_view name = pipeline_import_strip_iat_prefix(zoz_vector_at<zoz_object_symbol>(&object->symbols, j)->name, &slot);
      if (!slot) continue;
      if (const char* dll = default_import_dll(defaults, name)) {
        string_view dll_name = sv(dll);
        r = zoz_import_table_add_symbol(&linker->imports, &dll_name, &name, 0, 0);
      }
    }
  }
  return r;
}

}  // namespace

// A C program starts here rather than in main: the arguments come from the
// C run-time DLL, its standard output is made unbuffered so that what the
// printf intrinsic and what CRT functions write comes out in program order,
// and main's result goes to the CRT's exit, which runs atexit handlers and
// flushes CRT streams. One form per CRT DLL: ucrtbase.dll (and a CRT named
// by its file name) and msvcrt.dll, which also gives stdio.h's standard
// streams the ucrtbase form they are reached through.
constexpr const char* kCStartName = "__korv_c_start";

constexpr const char* kCStartUcrt = R"(.global __korv_c_start
.extern main, exit, setvbuf, _configure_narrow_argv, __p___argc, __p___argv, __acrt_iob_func
.text
__korv_c_start:
    push rbx
    push rsi
    sub rsp, 40
    mov ecx, 1                      ; arguments as written, no wildcard expansion
    call _configure_narrow_argv
    mov ecx, 1
    call __acrt_iob_func            ; stdout
    mov rcx, rax
    xor edx, edx
    mov r8d, 4                      ; _IONBF
    xor r9d, r9d
    call setvbuf
    call __p___argc
    mov ebx, dword ptr [rax]
    call __p___argv
    mov rsi, qword ptr [rax]
    mov ecx, ebx
    mov rdx, rsi
    xor r8d, r8d                    ; no environment for main's third parameter
    call main
    mov ecx, eax
    call exit
)";

constexpr const char* kCStartMsvcrt = R"(.global __korv_c_start
.extern main, exit, setvbuf, __getmainargs, __iob_func
.text
__korv_c_start:
    sub rsp, 72                     ; [rsp+40] start info, +48 argc, +56 argv, +64 environment
    lea rcx, [rsp + 48]
    lea rdx, [rsp + 56]
    lea r8, [rsp + 64]
    xor r9d, r9d
    lea rax, [rsp + 40]
    mov dword ptr [rax], 0
    mov qword ptr [rsp + 32], rax
    call __getmainargs
    call __iob_func                 ; the stream table; stdout is the second 48-byte stream
    lea rcx, [rax + 48]
    xor edx, edx
    mov r8d, 4                      ; _IONBF
    xor r9d, r9d
    call setvbuf
    mov ecx, dword ptr [rsp + 48]
    mov rdx, qword ptr [rsp + 56]
    mov r8, qword ptr [rsp + 64]    ; the environment, main's third parameter
    call main
    mov ecx, eax
    call exit

; The stream of stdio.h's stdin, stdout and stderr (0, 1, 2), as ucrtbase.dll
; exports it: here the index-th 48-byte stream of msvcrt's table.
.global __acrt_iob_func
__acrt_iob_func:
    push rbx
    sub rsp, 32
    mov ebx, ecx
    call __iob_func
    lea rbx, [rbx + rbx*2]
    shl rbx, 4
    add rax, rbx
    add rsp, 32
    pop rbx
    ret

; The import pointer through which code of other compilers, built for a
; CRT that exports __acrt_iob_func, calls it (gcc's stdout and stderr).
.data
.global __imp___acrt_iob_func
.align 8
__imp___acrt_iob_func:
    .qword __acrt_iob_func
)";

// Whether the first source of the command line is C.
static bool pipeline_primary_is_c(const options& opts) {
  for (u64 i = 0; i < opts.inputs.count; ++i) {
    pipeline_input_kind kind = pipeline_classify_input(*vector_get<string_view>(&opts.inputs, i));
    if (pipeline_is_high_level_input_kind(kind)) return kind == PIPELINE_INPUT_C;
  }
  return false;
}

// The start routine of a C program, assembled in memory, as COFF bytes.
static comp_status pipeline_c_start_object(comp_status* status, pipeline* p, const char* crt, std::string* bytes) {
  string_view name = sv("C start routine");
  string_view text = sv(std::strcmp(crt, "msvcrt.dll") == 0 ? kCStartMsvcrt : kCStartUcrt);
  u32 id = 0;
  KX_TRY(source_manager_add_virtual(status, &p->sources, &name, &text, &id));
  return pipeline_assemble_to_bytes(status, p, source_manager_get_const(&p->sources, id), bytes);
}

// A link input that the command line or this run named and that cannot be
// linked ends the link; the one diagnostic says which file and why, in the
// linker's words when it gave them ("malformed object 'x.o': ...").
static void report_unloadable_input(pipeline* p, const link_session& session, string_view path, zoz_result result) {
  comp_status ignored;  // the link fails either way; this only says why
  if (!session.load_reports.empty() && result != ZOZ_NO_MEMORY) {
    (void)diagnostic_emit_error(&ignored, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/pipeline", "%s",
                                session.load_reports.front().c_str());
    return;
  }
  (void)diagnostic_emit_error(&ignored, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/pipeline", "link input '%.*s' %s",
                              static_cast<int>(path.length), path.data, unloadable_reason(result));
}

namespace {

// A link that fails for want of memory fails as an allocation failure
// (exit code 2), any other as a link failure.
comp_status link_failed(comp_status* status, zoz_result result, const char* message) {
  if (result == ZOZ_NO_MEMORY) return comp_status_fail(status, STATUS_NO_MEMORY, "linker");
  return comp_status_fail(status, STATUS_LINK, message);
}

// The entry the link asks for: --entry; else a BASIC DLL's own entry; else
// the first of PBMAIN, main, _main and pilot_main that the main object
// names, else that any loaded object defines; else the entry routine of the
// main program's language, which the linker then reports as missing. With
// objects only and none of the names defined, nothing is asked for and the
// linker looks for main, _start or start.
string_view choose_entry(pipeline* p, const link_session* session) {
  const options& opts = p->options;
  if (opts.entry_symbol.length) return opts.entry_symbol;
  // A BASIC DLL starts at the entry its front end made, which runs PBMAIN.
  if (pipeline_image_is_dll(p)) {
    const auto* info = static_cast<const pb_build_info*>(p->pb_info);
    if (info->dll_entry.length) return info->dll_entry;
  }
  static constexpr const char* kNames[] = {"PBMAIN", "main", "_main", "pilot_main"};
  if (session->user_object) {
    for (const char* candidate : kNames) {
      string_view name = sv(candidate);
      if (zoz_object_symbol_find(session->user_object, &name)) return name;
    }
  }
  for (const char* candidate : kNames)
    if (pipeline_linker_has_defined_symbol(&session->linker, sv(candidate))) return sv(candidate);
  for (u64 i = 0; i < opts.inputs.count; ++i) {
    switch (pipeline_classify_input(*vector_get<string_view>(&opts.inputs, i))) {
      case PIPELINE_INPUT_BASIC: return sv("PBMAIN");
      case PIPELINE_INPUT_PILOT: return sv("pilot_main");
      case PIPELINE_INPUT_B64:
      case PIPELINE_INPUT_C: return sv("main");
      default: break;
    }
  }
  return string_view{"", 0};
}

// -v after a link, in the user's words: the image, the objects that went
// in, where the program starts and what it imports from each DLL.
void say_linked(const std::string& output, const link_session& session, string_view entry) {
  // A C program's start routine is the run time's: the program starts at
  // main. A BASIC DLL's entry is the compiler's own, which runs PBMAIN.
  if (sv_equal(entry, sv(kCStartName))) entry = sv("main");
  const auto* info = static_cast<const pb_build_info*>(session.p->pb_info);
  if (info && info->dll_entry.length && sv_equal(entry, info->dll_entry)) entry = sv("its DLL entry");
  std::string imports;
  const zoz_vector& dlls = session.linker.imports.dlls;
  for (u64 i = 0; i < dlls.count; ++i) {
    const auto* dll = zoz_vector_at<zoz_import_dll>(&dlls, i);
    imports += std::string(i == 0 ? " imports " : ", ") + std::to_string(dll->entries.count) +
               (i == 0 ? " functions from " : " from ") + dll->name;
  }
  std::fprintf(stderr, "  linked %s: %zu objects, starts at %.*s;%s\n", output.c_str(),
               static_cast<size_t>(session.counted), static_cast<int>(entry.length), entry.data,
               imports.empty() ? " imports nothing" : imports.c_str());
}

// One link error, printed with the file it concerns (when there is one)
// in the place of a position, or at `at` in a source when that is known.
void emit_link_error(pipeline* p, string_view place, const std::string& text, text_span at = text_span{0, 0, 0}) {
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.span = at;
  d.category = sv("driver/link");
  const string_view message{text.data(), text.size()};
  if (const char* kept = arena_strdup(p->arena, &message)) d.message = string_view{kept, message.length};
  if (const char* kept = place.length ? arena_strdup(p->arena, &place) : nullptr) d.place = string_view{kept, place.length};
  comp_status ignored;  // the link fails either way; an error counts even when its record is not kept
  (void)diagnostic_emit(&ignored, &p->diagnostics, &d);
}

// Whether a library of the link defines "__imp_" + name, the pointer to an
// import of that name: the name itself is then a DLL's data, which a
// program reaches only through the pointer (__declspec(dllimport) is
// dropped, and an import library defines no plain name for data).
bool library_has_import_pointer(const zoz_linker& linker, string_view name) {
  const std::string pointer = "__imp_" + std::string(name.data, name.length);
  const string_view wanted{pointer.data(), pointer.size()};
  for (u64 i = 0; i < linker.archives.count; ++i) {
    const zoz_archive* archive = *zoz_vector_at<zoz_archive*>(&linker.archives, i);
    if (zoz_archive_member_find_symbol(archive, wanted) || zoz_archive_import_find(archive, wanted)) return true;
  }
  return false;
}

// Why a name the program uses is defined nowhere, as far as the link step
// knows more than that: a C library function left out or not linked, a
// routine the run-time library lacks, a DLL's data.
std::string unresolved_reason(const pipeline* p, const zoz_linker& linker, string_view symbol) {
  const char* crt = pipeline_default_crt_dll_for_mode(p);
  // Code of other compilers reaches a DLL's function or data through its
  // import pointer (__imp__errno): the C library's names are known by the
  // name behind it.
  const string_view name = pipeline_import_strip_iat_prefix(symbol, nullptr);
  // --no-default-crt is --crt=none under another name: the message names
  // the option the command line gave.
  if (!crt && (crt_dll_exports(CRT_UCRTBASE, name) || crt_dll_exports(CRT_MSVCRT, name)))
    return std::string("a C library function; ") +
           (p->options.crt_by_no_default_crt ? "--no-default-crt" : "--crt=none") + " leaves the C library out";
  if (crt && std::strcmp(crt, "msvcrt.dll") != 0 && crt_dll_exports(CRT_MSVCRT, name))
    return std::string("a C library function that ") + crt + " does not export; --crt=msvcrt links it";
  if (crt && std::strcmp(crt, "msvcrt.dll") == 0 && crt_dll_exports(CRT_UCRTBASE, name))
    return "a C library function that msvcrt.dll does not export; --crt=ucrt links it";
  if (c_is_standard_library_function(name) || crt_unbound_runtime_name(name))
    return "a C library function that korvex does not link";
  if (name.length > 7 && std::memcmp(name.data, "bestof_", 7) == 0) return "a routine the run-time library does not have";
  if (name.length == symbol.length && library_has_import_pointer(linker, name))
    return "data of a DLL, which a program reaches through the import library's pointer __imp_" +
           std::string(name.data, name.length) + ": __declspec(dllimport) is dropped, so read *__imp_" +
           std::string(name.data, name.length) + " instead";
  return "used here, defined in no input of the link";
}

// The program has no entry routine: said in its language's terms, at its
// first source.
void report_missing_entry(link_session* session, string_view entry, const char* outside_program = nullptr) {
  pipeline* p = session->p;
  std::string text, local_label;
  // An entry --entry names is the option's fault, not the source's.
  string_view place = p->options.entry_symbol.length ? string_view{"", 0} : session->primary_source;
  // Assembly and objects are named by their inputs: such a message stands
  // at the first of them.
  auto at_first_input = [&] {
    if (p->options.inputs.count) place = *vector_get<string_view>(&p->options.inputs, 0);
  };
  if (p->options.entry_symbol.length && outside_program) {
    // A DLL's routine or one of the run time's: defined, but no routine of
    // the program, which would then never run.
    text = std::string("the entry routine --entry names is no routine of the program: ") + outside_program;
  } else if (p->options.entry_symbol.length) {
    text = "the entry routine --entry names is not defined";
  } else if (entry.length == 0) {
    // Assembly or objects alone: said at the first of them, with the
    // option that names another routine.
    text = "no entry routine: a program starts at main, _start or start, or at the routine --entry names, and no "
           "input defines one";
    at_first_input();
  } else {
    switch (session->primary_source.length ? pipeline_classify_input(session->primary_source) : PIPELINE_INPUT_OBJECT) {
      case PIPELINE_INPUT_BASIC:
        text = "no FUNCTION PBMAIN, where a BASIC program starts (a DLL's source starts with #COMPILE DLL)";
        break;
      case PIPELINE_INPUT_C: text = "no function main, where a C program starts"; break;
      case PIPELINE_INPUT_B64: text = "no fn main, where a B64 program starts"; break;
      default: {
        // Assembly or objects: the entry is a label of one of them that no
        // .global made visible to the link, said at that file; else at the
        // first input. Either way --entry can name another routine.
        const zoz_object_file* local = nullptr;
        for (const zoz_object_file* object : session->objects)
          if (const zoz_object_symbol* symbol = zoz_object_symbol_find(object, &entry))
            if (symbol->section_number > 0) local = object;
        if (local) local_label = session->label(local);
        if (!local_label.empty()) place = string_view{local_label.data(), local_label.size()};
        else at_first_input();
        text = local ? "the entry routine's label is not global (write .global " +
                           std::string(entry.data, entry.length) + ", or name another routine with --entry)"
                     : std::string("the entry routine is not defined (--entry names another routine)");
        break;
      }
    }
  }
  if (entry.length) text += " '" + std::string(entry.data, entry.length) + "'";
  emit_link_error(p, place, text);
}

// The entry --entry names is a routine of the program, never one of the
// run time the link step adds (its start routine, its C library routines).
const char* entry_outside_program(void* context, const zoz_object_file* object) {
  const auto* session = static_cast<const link_session*>(context);
  if (!session->p->options.entry_symbol.length || session->label(object) != kRunTimeLabel) return nullptr;
  return "it belongs to the run-time library";
}

// A fault of the image's size: at the input whose section makes the image
// large, `text` then `joint` and the section's name; with no place when no
// input is known.
void report_image_size(link_session* session, const zoz_link_fault* fault, const char* text, const char* joint,
                       const std::string& section) {
  if (!fault->object) return emit_link_error(session->p, string_view{"", 0}, text);
  const std::string place = session->label(fault->object);
  emit_link_error(session->p, sv(place.c_str()), text + std::string(joint) + " this input's section '" + section + "'");
}

// The linker's faults, in the user's terms: each is one message naming the
// file it concerns (the source an object came from) and the symbol last.
void report_link_fault(void* context, const zoz_link_fault* fault) {
  auto* session = static_cast<link_session*>(context);
  pipeline* p = session->p;
  const std::string name(fault->symbol.data ? fault->symbol.data : "", fault->symbol.length);
  switch (fault->kind) {
    case ZOZ_FAULT_UNRESOLVED: {
      session->unresolved = true;
      // The start routine of a C program calls main: a missing main is a
      // missing entry, not a fault of the run-time library.
      if (fault->object && fault->object == session->c_start && name == "main")
        return report_missing_entry(session, fault->symbol);
      // What the link step adds of its own is no file of the user's: the
      // message says it needs the name instead of standing at it.
      const std::string place = session->label(fault->object);
      const bool own = place == kRunTimeLabel;
      // An assembly source's use is said at its line.
      const auto use = p->asm_first_uses.find({place, name});
      emit_link_error(p, own ? string_view{"", 0} : sv(place.c_str()),
                      "unresolved symbol (" + unresolved_reason(p, session->linker, fault->symbol) +
                          (own ? std::string(", needed by ") + kRunTimeLabel : std::string()) + ") '" + name + "'",
                      use != p->asm_first_uses.end() ? use->second : text_span{0, 0, 0});
      return;
    }
    case ZOZ_FAULT_DUPLICATE: {
      // At the second definition, unless that is the run-time library's.
      std::string place = session->label(fault->other), first = session->label(fault->object);
      if (place == kRunTimeLabel) std::swap(place, first);
      emit_link_error(p, sv(place.c_str()), "symbol defined twice (also in " + first + ") '" + name + "'");
      return;
    }
    case ZOZ_FAULT_NO_ENTRY:
      return report_missing_entry(session, fault->symbol, fault->reason);
    case ZOZ_FAULT_TOO_LARGE: {
      // At the input whose section reaches past the limit, naming it.
      return report_image_size(session, fault, "image would be 4 GiB or larger", " with", name);
    }
    case ZOZ_FAULT_BEYOND_REACH: {
      // Once, at the input whose section makes the image large: every
      // displacement it put out of reach has that one cause.
      return report_image_size(session, fault,
                               "image would be 2 GiB or larger, past what 32-bit displacements reach", ", with", name);
    }
    case ZOZ_FAULT_STARTUP_ROUTINES: {
      // At the object, naming the section: nothing in a korvex image calls
      // the constructors, destructors or callbacks of another compiler's
      // objects.
      const std::string place = session->label(fault->object);
      emit_link_error(p, sv(place.c_str()),
                      std::string("unsupported ") + (fault->reason ? fault->reason : "") +
                          " in this input's section '" + name + "'");
      return;
    }
    case ZOZ_FAULT_WRITE:
      emit_link_error(p, string_view{"", 0},
                      std::string("cannot write ") + (pipeline_image_is_dll(p) ? "DLL" : "executable") + " '" +
                          (fault->path ? fault->path : "") + "': " + (fault->reason ? fault->reason : "write failed"));
      return;
  }
}

}  // namespace

// Where the BASIC run-time object was looked for, when it is in none of
// those places ('a' nor 'b'); empty when it is there.
static std::string missing_basic_runtime_places() {
  if (platform_check_regular_file(pipeline_user_runtime_path().c_str()) != ENOENT) return {};
  std::string places;
  for (const std::string& place : pipeline_installation_places(kUserRuntime))
    places += (places.empty() ? "'" : " nor '") + std::filesystem::path(place).lexically_normal().string() + "'";
  return places;
}

// A BASIC program's statements call the BASIC run-time object's routines:
// a link of one without that object fails, saying where the object was
// looked for rather than which routines are missing.
static comp_status check_basic_runtime(comp_status* status, pipeline* p) {
  bool basic = false;
  for (u64 i = 0; i < p->options.inputs.count && !basic; ++i)
    basic = pipeline_classify_input(*vector_get<string_view>(&p->options.inputs, i)) == PIPELINE_INPUT_BASIC;
  if (!basic) return comp_status_ok(status);
  const std::string places = missing_basic_runtime_places();
  if (places.empty()) return comp_status_ok(status);
  KX_TRY(diagnostic_emit_error(status, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/link",
                               "cannot link a BASIC program: its run-time object is missing; there is neither %s",
                               places.c_str()));
  return comp_status_fail(status, STATUS_LINK, "BASIC run-time object missing");
}

// A link of objects alone does not know that one of them is a BASIC
// program's: when names stayed unresolved and the BASIC run-time object,
// which defines routines such objects call, was not there to be read, the
// run says where it was looked for.
static void note_missing_basic_runtime(pipeline* p) {
  const std::string places = missing_basic_runtime_places();
  if (places.empty()) return;
  comp_status ignored;  // the link fails either way
  (void)diagnostic_emit_note(&ignored, &p->diagnostics, text_span{0, 0, 0}, "driver/link",
                             "the BASIC run-time object was not linked: it is missing; there is neither %s",
                             places.c_str());
}

bool pipeline_image_is_dll(const pipeline* p) {
  const auto* info = p ? static_cast<const pb_build_info*>(p->pb_info) : nullptr;
  return info && info->is_dll;
}

comp_status pipeline_link_outputs(comp_status* status, pipeline* p, string_view primary_object_path,
                                  string_view primary_source, const std::vector<pipeline_made_object>* made_objects,
                                  string_view output_path, void* main_object) {
  if (!p || output_path.length == 0) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_link_outputs");
  p->link_succeeded = 0;
  const options& opts = p->options;
  std::string output(output_path.data, output_path.length);
  // An image goes under the name of its kind: a DLL is no executable and
  // an executable no DLL, whatever the name says.
  const bool dll = pipeline_image_is_dll(p);
  if (pipeline_has_extension(output_path, dll ? ".exe" : ".dll")) {
    KX_TRY(diagnostic_emit_error(status, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/pipeline", "%s '%s'",
                                 dll ? "cannot write a DLL under an executable's name (the program starts with "
                                       "#COMPILE DLL, which makes it a DLL)"
                                     : "cannot write a program that is no DLL under a DLL's name (a BASIC program "
                                       "that starts with #COMPILE DLL is a DLL)",
                                 output.c_str()));
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, dll ? "DLL named as an executable" : "executable named as a DLL");
  }
  // The image is written last: a path it cannot have (a folder in its
  // place, folders missing on its way) is said before any work, in the
  // words of every other writer.
  const int checked = platform_check_regular_file(output.c_str());
  const int unwritable = checked == EISDIR || checked == ENOTDIR             ? checked
                         : !file_system_can_make_folder(output.c_str())     ? ENOENT
                                                                            : 0;
  if (unwritable) {
    string_view message = sv("pipeline_link_outputs");
    comp_status failed = comp_status_make(status, STATUS_IO, static_cast<u32>(unwritable), &message);
    return pipeline_report_write_failure(status, p, pipeline_image_is_dll(p) ? "DLL" : "executable", output_path,
                                         failed);
  }

  struct target_description {
    string_view triple;
    u64 pointer_size;
    u64 stack_alignment;
  } target{sv("x86_64-w64-windows"), 8, 16};
  zoz_linker_options link_options{};
  link_options.output_path = sv(output.c_str());
  link_options.image_base = 0x140000000ULL;
  link_options.subsystem = 3;
  link_options.image_kind = pipeline_image_is_dll(p) ? 1 : 0;
  // Every C object with a main defines the marker: two of them clash on main.
  link_options.flag_symbol = sv(C_PROGRAM_MARKER_SYMBOL);
  link_session session;
  session.p = p;
  if (zoz_linker_init(&session.linker, &target, &link_options, p->arena, &p->diagnostics) != ZOZ_OK)
    return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_link_outputs: linker init");
  if (link_options.image_kind == 1) {
    // Exports of a DLL the program asked for, each the address of the
    // routine's outside entry; an export without its own name is exported
    // under the routine's name.
    const auto* info = static_cast<const pb_build_info*>(p->pb_info);
    for (u64 i = 0; i < info->exports.count; ++i) {
      const auto* row = vector_get<pb_build_export>(&info->exports, i);
      if (row->name.length == 0) continue;
      string_view exported = row->symbol.length ? row->symbol : row->name;
      string_view entry = row->entry.length ? row->entry : row->name;
      zoz_linker_add_export(&session.linker, &entry, &exported, row->ordinal, row->has_ordinal);
    }
  }
  if (opts.verbose) std::fprintf(stderr, "linking %s\n", output.c_str());
  compiler_print_warnings_so_far(p);

  zoz_result last = ZOZ_OK;
  // The compiled main object, serialised to memory.
  auto* main = static_cast<coff_object*>(main_object);
  if (main && main->sections.count > 0) {
    std::string bytes;
    comp_status s = pipeline_stage_object_bytes(status, p, main, &bytes);
    // A main object that cannot be serialised or loaded fails the link:
    // linking without it would write a program without the user's code.
    if (!comp_status_is_ok(&s) || bytes.empty())
      return comp_status_is_ok(&s) ? comp_status_fail(status, STATUS_LINK, "linker failed") : s;
    // It comes in memory, under the name of the object file written beside
    // its source, which the link's messages show.
    std::string name = primary_object_path.length ? std::string(primary_object_path.data, primary_object_path.length)
                                                  : std::string(":user_object:");
    last = session.add_bytes(name.c_str(), bytes, &session.user_object,
                             std::string(primary_source.data, primary_source.length));
    if (last != ZOZ_OK) return link_failed(status, last, "linker failed");
  }
  if (made_objects) {
    for (const pipeline_made_object& made : *made_objects) {
      zoz_result r = session.add_bytes(made.object_path.c_str(), made.bytes, nullptr, made.source_path);
      if (r != ZOZ_OK) return link_failed(status, r, "pipeline_link_outputs: extra link input load failed");
    }
  }
  for (u64 i = 0; i < p->inline_objects.size(); ++i) {
    zoz_result r = session.add_bytes(":inline_asm:", p->inline_objects[i], nullptr,
                                     std::string(primary_source.data, primary_source.length));
    if (r != ZOZ_OK) return link_failed(status, r, "pipeline_link_outputs: extra link input load failed");
  }
  for (u64 i = 0; i < opts.inputs.count; ++i) {
    string_view path = *vector_get<string_view>(&opts.inputs, i);
    u8 loaded = 0;
    zoz_result r = pipeline_linker_load_input_path(p, &session, path, &loaded);
    if (r != ZOZ_OK) {
      report_unloadable_input(p, session, path, r);
      return link_failed(status, r, "pipeline_link_outputs: link input load failed");
    }
    session.counted += loaded;
  }
  // Where a C program starts: at the start routine of the C run-time DLL
  // the link binds, when one is bound. The run-time objects define none of
  // the entry names, so the entry is known before they come in.
  string_view entry = choose_entry(p, &session);
  const char* c_start_crt = nullptr;
  if (!opts.entry_symbol.length && link_options.image_kind == 0 && pipeline_import_symbol_equals_cstr(entry, "main") &&
      (pipeline_primary_is_c(opts) || pipeline_linker_has_defined_symbol(&session.linker, sv(C_PROGRAM_MARKER_SYMBOL))))
    c_start_crt = pipeline_default_crt_dll_for_mode(p);
  {
    // The generated run-time object; a failure only leaves it out, so its
    // status stays here. A C program that starts in a C run-time DLL takes
    // that DLL's malloc, free, calloc, realloc and _strdup, so that its
    // blocks and those of the DLL's own routines (and of other compilers'
    // code bound to it) are one heap's.
    comp_status optional{};
    runtime_library library{};
    coff_object intrinsics{};
    byte_buffer bytes{};
    comp_status s = runtime_library_init(&optional, &library, p->arena);
    if (comp_status_is_ok(&s))
      s = runtime_build_intrinsics(&optional, &library, &intrinsics,
                                   c_start_crt ? RUNTIME_C_HEAP_FROM_CRT : RUNTIME_C_HEAP_OWN);
    if (comp_status_is_ok(&s)) s = byte_buffer_init(&optional, &bytes, nullptr, 0);
    if (comp_status_is_ok(&s)) {
      coff_writer writer{};
      s = coff_writer_init(&optional, &writer, p->arena);
      if (comp_status_is_ok(&s)) s = coff_writer_write_object_to_buffer(&optional, &writer, &intrinsics, &bytes);
      coff_writer_dispose(&writer);
    }
    if (comp_status_is_ok(&s) && bytes.size > 0) last = session.add_bytes(":intrinsics:", bytes.data, bytes.size, nullptr, kRunTimeLabel);
    byte_buffer_dispose(&bytes);
    coff_object_dispose(&intrinsics);
    runtime_library_dispose(&library);
  }
  {
    // The thread-support object; a failure only leaves it out too.
    comp_status optional{};
    byte_buffer bytes{};
    comp_status s = byte_buffer_init(&optional, &bytes, nullptr, 0);
    if (comp_status_is_ok(&s)) s = runtime_xthread_build_bytes(&optional, p->arena, &bytes);
    if (comp_status_is_ok(&s) && bytes.size > 0) last = session.add_bytes(":xthread:", bytes.data, bytes.size, nullptr, kRunTimeLabel);
    byte_buffer_dispose(&bytes);
  }
  // The installation's run-time objects; one that is there and cannot be
  // loaded fails the link, named by its path, and so does a missing BASIC
  // run-time object when a BASIC program is linked.
  KX_TRY(check_basic_runtime(status, p));
  for (const std::string& path : pipeline_runtime_object_paths()) {
    u8 loaded = 0;
    zoz_result r = pipeline_linker_load_input_path(p, &session, sv(path.c_str()), &loaded, kRunTimeLabel);
    if (r != ZOZ_OK) {
      report_unloadable_input(p, session, sv(path.c_str()), r);
      return link_failed(status, r, "pipeline_link_outputs: run-time object load failed");
    }
    session.counted += loaded;
  }

  if (c_start_crt) {
    std::string bytes;
    KX_TRY(pipeline_c_start_object(status, p, c_start_crt, &bytes));
    zoz_result r = session.add_bytes("C start routine", bytes, &session.c_start, kRunTimeLabel);
    if (r != ZOZ_OK) return link_failed(status, r, "linker failed");
    entry = sv(kCStartName);
  }

  zoz_result result = last;
  if (session.counted == 0) {
    std::fprintf(stderr, "  linker: ZERO objects loaded!\n");
    result = ZOZ_LINK_ERROR;
  } else if (last == ZOZ_OK || last == ZOZ_LINK_ERROR) {
    session.linker.options.entry_symbol = entry;
    default_imports defaults{p};
    session.linker.options.default_import_dll = default_import_dll;
    session.linker.options.default_import_context = &defaults;
    session.primary_source = primary_source;
    session.linker.options.report_fault = report_link_fault;
    session.linker.options.report_context = &session;
    session.linker.options.entry_outside_program = entry_outside_program;
    result = register_default_imports(&session.linker, &defaults);
    // A fault the linker tells in its own words (a relocation it cannot
    // patch, two exports of one ordinal) is an error of the run like any other.
    std::vector<std::string> reports;
    if (result == ZOZ_OK) {
      const linker_reports_scope capture(&reports);
      result = zoz_linker_link_executable(&session.linker);
    }
    if (result != ZOZ_OK && result != ZOZ_NO_MEMORY)
      for (const std::string& report : reports) {
        comp_status ignored;  // the link fails either way
        (void)diagnostic_emit_error(&ignored, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/link", "%s",
                                    report.c_str());
      }
    if (opts.verbose && result == ZOZ_OK) say_linked(output, session, entry);
  }
  if (result != ZOZ_OK) {
    if (session.unresolved) note_missing_basic_runtime(p);
    return link_failed(status, result, "linker failed");
  }
  p->link_succeeded = 1;
  return comp_status_ok(status);
}

}  // namespace korvex
