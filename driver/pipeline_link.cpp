// The link step's driver side: argument checks, the default-import lists
// that bind undefined names to system DLLs, and the installation paths of
// the run-time objects.
#include <cstring>
#include <iterator>

#include "driver/pipeline.h"
#include "driver/pipeline_stages.h"
#include "support/platform.h"

namespace korvex {

namespace {

// CRT names that ucrtbase.dll exports. The printf/scanf family and atexit
// are not exports of ucrtbase (they live in static helpers of other
// toolchains), so binding them there would give a program that fails to load.
constexpr const char* kUcrtSymbols[] = {
    "_Exit",   "_strdup", "abort",   "abs",      "atoi",     "atol",     "calloc",   "clock",   "exit",
    "fclose",  "feof",    "ferror",  "fflush",   "fgetc",    "fgets",    "fopen",    "fputc",   "fputs",
    "fread",   "free",    "fseek",   "ftell",    "fwrite",   "isalnum",  "isalpha",  "isdigit", "isspace",
    "isxdigit", "malloc", "memcmp",  "memchr",   "memcpy",   "memmove",  "memset",   "putchar", "puts",
    "qsort",   "realloc", "strchr",  "strcmp",   "strcpy",   "strerror", "strlen",   "strncmp", "strncpy",
    "strrchr", "strstr",  "strtod",  "strtok",   "strtol",   "strtoll",  "strtoul",  "tolower", "toupper",
    "floor",   "setjmp",  "longjmp", "_stricmp", "_wcsicmp", "wcslen",   "wcscmp",   "towupper", "towlower",
    "iswctype", "log",    "exp",     "pow",
};

// CRT names that msvcrt.dll exports: everything of the full list except the
// C99 additions msvcrt lacks (_Exit, snprintf, vsnprintf, strtoll).
constexpr const char* kMsvcrtSymbols[] = {
    "_strdup", "abort",   "abs",     "atexit",   "atoi",     "atol",    "calloc",  "clock",    "exit",
    "fclose",  "feof",    "ferror",  "fflush",   "fgetc",    "fgets",   "fopen",   "fprintf",  "fputc",
    "fputs",   "fread",   "free",    "fseek",    "ftell",    "fwrite",  "isalnum", "isalpha",  "isdigit",
    "isspace", "isxdigit", "malloc", "memcmp",   "memchr",   "memcpy",  "memmove", "memset",   "printf",
    "putchar", "puts",    "qsort",   "realloc",  "sprintf",  "sscanf",  "strchr",  "strcmp",   "strcpy",
    "strerror", "strlen", "strncmp", "strncpy",  "strrchr",  "strstr",  "strtod",  "strtok",   "strtol",
    "strtoul", "tolower", "toupper", "floor",    "setjmp",   "longjmp", "vfprintf", "_stricmp", "_wcsicmp",
    "wcslen",  "wcscmp",  "towupper", "towlower", "iswctype", "log",    "exp",     "pow",
};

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
  string_view mode = p->options.crt_mode;
  if (mode.length == 0) return "ucrtbase.dll";
  if (pipeline_import_symbol_equals_cstr(mode, "auto") || pipeline_import_symbol_equals_cstr(mode, "ucrt") ||
      pipeline_import_symbol_equals_cstr(mode, "ucrtbase"))
    return "ucrtbase.dll";
  if (pipeline_import_symbol_equals_cstr(mode, "msvcrt")) return "msvcrt.dll";
  if (pipeline_import_symbol_equals_cstr(mode, "none")) return nullptr;
  if (pipeline_has_extension(mode, ".dll") || pipeline_has_extension(mode, ".DLL")) return mode.data;
  return "ucrtbase.dll";
}

const char* pipeline_default_import_dll_for_symbol(const pipeline* p, string_view symbol) {
  string_view name = pipeline_import_strip_iat_prefix(symbol, nullptr);
  if (!name.data || name.length == 0) return nullptr;
  if (const char* crt = pipeline_default_crt_dll_for_mode(p)) {
    // The lists of the two known CRT DLLs hold only what each exports; a
    // DLL named by its file name gets the ucrtbase list.
    bool listed = std::strcmp(crt, "msvcrt.dll") == 0 ? in_list(name, kMsvcrtSymbols) : in_list(name, kUcrtSymbols);
    if (listed) return crt;
  }
  if (in_list(name, kKernel32Symbols)) return "kernel32.dll";
  if (in_list(name, kUser32Symbols)) return "user32.dll";
  if (in_list(name, kAdvapi32Symbols)) return "advapi32.dll";
  if (in_list(name, kWs2Symbols)) return "ws2_32.dll";
  return nullptr;
}

std::string pipeline_installation_path(const char* relative) {
  std::string leaf = relative ? relative : "";
  char directory[4096];
  if (!platform_executable_directory(directory, sizeof directory)) return "../" + leaf;
  std::string result(directory);
  if (result.empty() || result.back() != '/') result += '/';
  return result + "../" + leaf;
}

std::string pipeline_user_runtime_path() { return pipeline_installation_path("source/runtime/c_runtime_user.o"); }

comp_status pipeline_link_outputs(comp_status* status, pipeline* p, string_view primary_object_path,
                                  void* unit, const std::vector<std::string>* made_objects,
                                  string_view output_path, void* main_object) {
  (void)primary_object_path;  // the main object comes in memory
  (void)unit;
  if (!p || output_path.length == 0) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_link_outputs");
  return pipeline_stage_link(status, p, made_objects, output_path, main_object);
}

}  // namespace korvex
