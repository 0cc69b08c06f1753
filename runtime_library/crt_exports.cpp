// The export lists of the two C run-time DLLs a link can bind to.
#include "runtime_library/crt_exports.h"

#include <cstring>

#include "support/internal_error.h"

namespace korvex {

namespace {

// Which C run-time DLL exports each name.
enum crt_dll_mask : u8 { UCRT = 1u << CRT_UCRTBASE, MSVCRT = 1u << CRT_MSVCRT, BOTH = UCRT | MSVCRT };

struct crt_export {
  const char* name;
  u8 dlls;  // crt_dll_mask
};

// The C library functions each DLL exports. ucrtbase.dll exports no
// printf/scanf family and no atexit (they live in static helpers of other
// toolchains), so binding them there would give a program that fails to
// load; msvcrt.dll lacks the C99 additions _Exit and strtoll.
constexpr crt_export kCrtExports[] = {
    {"abort", BOTH}, {"_assert", BOTH}, {"abs", BOTH}, {"atexit", MSVCRT}, {"atoi", BOTH}, {"atol", BOTH}, {"calloc", BOTH},
    {"clock", BOTH}, {"_Exit", UCRT}, {"exit", BOTH}, {"exp", BOTH}, {"fclose", BOTH}, {"feof", BOTH},
    {"ferror", BOTH}, {"fflush", BOTH}, {"fgetc", BOTH}, {"fgets", BOTH}, {"floor", BOTH}, {"fopen", BOTH},
    {"fprintf", MSVCRT}, {"fputc", BOTH}, {"fputs", BOTH}, {"fread", BOTH}, {"free", BOTH}, {"fseek", BOTH},
    {"ftell", BOTH}, {"fwrite", BOTH}, {"getchar", BOTH}, {"isalnum", BOTH}, {"isalpha", BOTH}, {"isdigit", BOTH},
    {"isspace", BOTH}, {"iswctype", BOTH}, {"isxdigit", BOTH}, {"log", BOTH}, {"longjmp", BOTH}, {"malloc", BOTH},
    {"memchr", BOTH}, {"memcmp", BOTH}, {"memcpy", BOTH}, {"memmove", BOTH}, {"memset", BOTH}, {"_msize", BOTH}, {"pow", BOTH},
    {"printf", MSVCRT}, {"putchar", BOTH}, {"puts", BOTH}, {"qsort", BOTH}, {"realloc", BOTH}, {"_setjmp", MSVCRT},
    {"setjmp", BOTH}, {"sprintf", MSVCRT}, {"sscanf", MSVCRT}, {"strchr", BOTH}, {"strcmp", BOTH}, {"strcpy", BOTH},
    {"_strdup", BOTH}, {"strerror", BOTH}, {"_stricmp", BOTH}, {"strlen", BOTH}, {"strncmp", BOTH},
    {"strncpy", BOTH}, {"strrchr", BOTH}, {"strstr", BOTH}, {"strtod", BOTH}, {"strtok", BOTH}, {"strtol", BOTH},
    {"strtoll", UCRT}, {"strtoul", BOTH}, {"system", BOTH}, {"tolower", BOTH}, {"toupper", BOTH},
    {"towlower", BOTH}, {"towupper", BOTH}, {"vfprintf", MSVCRT}, {"wcscmp", BOTH}, {"_wcsicmp", BOTH},
    {"wcslen", BOTH},
    // What the start routine of a C program calls.
    {"__acrt_iob_func", UCRT}, {"_configure_narrow_argv", UCRT}, {"__getmainargs", MSVCRT}, {"__iob_func", MSVCRT},
    {"__p___argc", UCRT}, {"__p___argv", UCRT}, {"setvbuf", BOTH},
};

// What mingw's headers reach in a C run-time DLL behind errno, the stream
// table of old headers, the ctype tables, the locale's multibyte limits,
// the environment and the time zone, by function or by data.
constexpr const char* kUnboundRuntimeNames[] = {
    "_errno", "__doserrno", "_doserrno", "_iob", "_environ", "__p__environ", "_wenviron",
    "__p__wenviron", "_pctype", "__pctype_func", "__p__pctype", "_wctype", "__mb_cur_max", "___mb_cur_max_func",
    "__p___mb_cur_max", "___lc_codepage_func", "_fmode", "__p__fmode", "_commode", "__p__commode", "_timezone",
    "__p__timezone", "_daylight", "__p__daylight", "_tzname", "__p__tzname", "_sys_errlist", "_sys_nerr",
    "__sys_errlist", "__sys_nerr",
};

bool same_name(const char* entry, string_view name) {
  return std::strlen(entry) == name.length && std::memcmp(entry, name.data, name.length) == 0;
}

}  // namespace

bool crt_unbound_runtime_name(string_view name) {
  if (!name.data) return false;
  for (const char* entry : kUnboundRuntimeNames)
    if (same_name(entry, name)) return true;
  return false;
}

bool crt_dll_exports(crt_dll dll, string_view name) {
  if (dll != CRT_UCRTBASE && dll != CRT_MSVCRT)
    internal_error("crt_dll_exports", "C run-time DLL %u is not known", static_cast<unsigned>(dll));
  if (!name.data) return false;
  for (const crt_export& entry : kCrtExports)
    if ((entry.dlls & (1u << dll)) && same_name(entry.name, name)) return true;
  return false;
}

}  // namespace korvex
