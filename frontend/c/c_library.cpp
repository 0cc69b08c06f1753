// The functions of the standard C headers the compiler ships, by header:
// a call of one that the shipped header leaves undeclared is refused saying
// so, instead of sending the user after a missing #include.
#include <string>
#include <string_view>

#include "frontend/c/c_frontend.h"
#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_macros.h"

namespace korvex {

namespace {

struct c_standard_header {
  const char* name;       // as an #include names it
  string_view guard;      // the macro the shipped header defines
  const char* functions;  // C17's functions of the header, each between blanks
  bool float_variants;    // the f and l forms of each (sqrtf, sqrtl) belong too
};

constexpr c_standard_header kStandardHeaders[] = {
    {"<stdio.h>", c_word("KORVEX_STDIO_H"),
     " remove rename tmpfile tmpnam fclose fflush fopen freopen setbuf setvbuf fprintf fscanf printf scanf snprintf"
     " sprintf sscanf vfprintf vfscanf vprintf vscanf vsnprintf vsprintf vsscanf fgetc fgets fputc fputs getc"
     " getchar putc putchar puts ungetc fread fwrite fgetpos fseek fsetpos ftell rewind clearerr feof ferror"
     " perror ",
     false},
    {"<stdlib.h>", c_word("KORVEX_STDLIB_H"),
     " atof atoi atol atoll strtod strtof strtold strtol strtoll strtoul strtoull rand srand aligned_alloc calloc"
     " free malloc realloc abort atexit at_quick_exit exit _Exit getenv quick_exit system bsearch qsort abs labs"
     " llabs div ldiv lldiv mblen mbtowc wctomb mbstowcs wcstombs ",
     false},
    {"<string.h>", c_word("KORVEX_STRING_H"),
     " memcpy memmove strcpy strncpy strcat strncat memcmp strcmp strcoll strncmp strxfrm memchr strchr strcspn"
     " strpbrk strrchr strspn strstr strtok memset strerror strlen ",
     false},
    {"<ctype.h>", c_word("KORVEX_CTYPE_H"),
     " isalnum isalpha isblank iscntrl isdigit isgraph islower isprint ispunct isspace isupper isxdigit tolower"
     " toupper ",
     false},
    {"<math.h>", c_word("KORVEX_MATH_H"),
     " acos asin atan atan2 cos sin tan acosh asinh atanh cosh sinh tanh exp exp2 expm1 frexp ilogb ldexp log"
     " log10 log1p log2 logb modf scalbn scalbln cbrt fabs hypot pow sqrt erf erfc lgamma tgamma ceil floor"
     " nearbyint rint lrint llrint round lround llround trunc fmod remainder remquo copysign nan nextafter"
     " nexttoward fdim fmax fmin fma ",
     true},
};

bool lists(const char* functions, string_view name) {
  const std::string word = " " + std::string(name.data, name.length) + " ";
  return std::string_view(functions).find(word) != std::string_view::npos;
}

bool declares(const c_standard_header& header, string_view name) {
  if (name.length == 0) return false;
  if (lists(header.functions, name)) return true;
  const char last = name.data[name.length - 1];
  return header.float_variants && (last == 'f' || last == 'l') &&
         lists(header.functions, string_view{name.data, name.length - 1});
}

}  // namespace

comp_status c_refuse_undeclared_call(comp_status* status, c_parser* p, const text_span* span, string_view name) {
  for (const c_standard_header& header : kStandardHeaders) {
    string_view guard = header.guard;
    if (!declares(header, name) || !c_find_macro(p, &guard)) continue;
    const std::string message = std::string("the shipped ") + header.name +
                                " does not declare this C library function; a prototype of your own makes it callable";
    const string_view text{message.data(), message.size()};
    const string_view kept = c_arena_sv(p->module->arena, &text);
    if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C undeclared call");
    return c_diag_named(status, p, span, kept.data, name);
  }
  return c_diag_named(status, p, span, "call of undeclared C function", name);
}

bool c_is_standard_library_function(string_view name) {
  for (const c_standard_header& header : kStandardHeaders)
    if (declares(header, name)) return true;
  return false;
}

}  // namespace korvex
