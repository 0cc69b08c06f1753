// The export lists of the two C run-time DLLs a link can bind to.
#include "runtime_library/crt_exports.h"

#include <cstring>

#include "support/internal_error.h"

namespace korvex {

namespace {

// CRT names that ucrtbase.dll exports. The printf/scanf family and atexit
// are not exports of ucrtbase (they live in static helpers of other
// toolchains), so binding them there would give a program that fails to load.
constexpr const char* kUcrtSymbols[] = {
    "_Exit",   "_strdup", "abort",   "abs",      "atoi",     "atol",     "calloc",   "clock",   "exit",
    "fclose",  "feof",    "ferror",  "fflush",   "fgetc",    "fgets",    "fopen",    "fputc",   "fputs",
    "fread",   "free",    "fseek",   "ftell",    "fwrite",   "getchar",  "isalnum",  "isalpha", "isdigit", "isspace",
    "isxdigit", "malloc", "memcmp",  "memchr",   "memcpy",   "memmove",  "memset",   "putchar", "puts",
    "qsort",   "realloc", "strchr",  "strcmp",   "strcpy",   "strerror", "strlen",   "strncmp", "strncpy",
    "strrchr", "strstr",  "strtod",  "strtok",   "strtol",   "strtoll",  "strtoul",  "tolower", "toupper",
    "floor",   "setjmp",  "longjmp", "_stricmp", "_wcsicmp", "wcslen",   "wcscmp",   "towupper", "towlower",
    "iswctype", "log",    "exp",     "pow",     "system",
    // What the start routine of a C program calls.
    "setvbuf", "_configure_narrow_argv", "__p___argc", "__p___argv", "__acrt_iob_func",
};

// CRT names that msvcrt.dll exports: everything of the full list except the
// C99 additions msvcrt lacks (_Exit, snprintf, vsnprintf, strtoll).
constexpr const char* kMsvcrtSymbols[] = {
    "_strdup", "abort",   "abs",     "atexit",   "atoi",     "atol",    "calloc",  "clock",    "exit",
    "fclose",  "feof",    "ferror",  "fflush",   "fgetc",    "fgets",   "fopen",   "fprintf",  "fputc",
    "fputs",   "fread",   "free",    "fseek",    "ftell",    "fwrite",  "getchar", "isalnum", "isalpha",  "isdigit",
    "isspace", "isxdigit", "malloc", "memcmp",   "memchr",   "memcpy",  "memmove", "memset",   "printf",
    "putchar", "puts",    "qsort",   "realloc",  "sprintf",  "sscanf",  "strchr",  "strcmp",   "strcpy",
    "strerror", "strlen", "strncmp", "strncpy",  "strrchr",  "strstr",  "strtod",  "strtok",   "strtol",
    "strtoul", "tolower", "toupper", "floor",    "setjmp",   "_setjmp", "longjmp", "vfprintf", "_stricmp", "_wcsicmp",
    "wcslen",  "wcscmp",  "towupper", "towlower", "iswctype", "log",    "exp",     "pow",     "system",
    // What the start routine of a C program calls.
    "setvbuf", "__getmainargs", "__iob_func",
};

template <u64 N>
bool listed(string_view name, const char* const (&list)[N]) {
  if (!name.data) return false;
  for (const char* entry : list)
    if (std::strlen(entry) == name.length && std::memcmp(entry, name.data, name.length) == 0) return true;
  return false;
}

}  // namespace

bool crt_dll_exports(crt_dll dll, string_view name) {
  switch (dll) {
    case CRT_UCRTBASE: return listed(name, kUcrtSymbols);
    case CRT_MSVCRT: return listed(name, kMsvcrtSymbols);
  }
  internal_error("crt_dll_exports", "C run-time DLL %u is not known", static_cast<unsigned>(dll));
}

}  // namespace korvex
