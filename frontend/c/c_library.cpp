// The C library as the front end knows it: the functions of the standard
// headers the compiler ships, by header (a call of one that the shipped
// header leaves undeclared is refused saying so, instead of sending the
// user after a missing #include), and the functions it builds in.
#include <string>
#include <string_view>

#include "frontend/c/c_frontend.h"
#include "frontend/c/c_options.h"
#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_macros.h"
#include "runtime_library/crt_exports.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

struct c_standard_header {
  const char* name{};       // as an #include names it
  string_view guard{};      // the macro the shipped header defines
  const char* functions{};  // C17's functions of the header, each between blanks
  bool float_variants;    // the f and l forms of each (sqrtf, sqrtl) belong too
};

constexpr c_standard_header kStandardHeaders[] = {
    {"<stdio.h>", c_word("_KORVEX_STDIO_H"),
     " remove rename tmpfile tmpnam fclose fflush fopen freopen setbuf setvbuf fprintf fscanf printf scanf snprintf"
     " sprintf sscanf vfprintf vfscanf vprintf vscanf vsnprintf vsprintf vsscanf fgetc fgets fputc fputs getc"
     " getchar putc putchar puts ungetc fread fwrite fgetpos fseek fsetpos ftell rewind clearerr feof ferror"
     " perror ",
     false},
    {"<stdlib.h>", c_word("_KORVEX_STDLIB_H"),
     " atof atoi atol atoll strtod strtof strtold strtol strtoll strtoul strtoull rand srand aligned_alloc calloc"
     " free malloc realloc abort atexit at_quick_exit exit _Exit getenv quick_exit system bsearch qsort abs labs"
     " llabs div ldiv lldiv mblen mbtowc wctomb mbstowcs wcstombs ",
     false},
    {"<string.h>", c_word("_KORVEX_STRING_H"),
     " memcpy memmove strcpy strncpy strcat strncat memcmp strcmp strcoll strncmp strxfrm memchr strchr strcspn"
     " strpbrk strrchr strspn strstr strtok memset strerror strlen ",
     false},
    {"<ctype.h>", c_word("_KORVEX_CTYPE_H"),
     " isalnum isalpha isblank iscntrl isdigit isgraph islower isprint ispunct isspace isupper isxdigit tolower"
     " toupper ",
     false},
    // Not shipped: its functions are declared by the program.
    {"<complex.h>", c_word("_KORVEX_COMPLEX_H"),
     " cacos casin catan ccos csin ctan cacosh casinh catanh ccosh csinh ctanh cexp clog cabs cpow csqrt carg"
     " cimag conj cproj creal ",
     true},
    {"<math.h>", c_word("_KORVEX_MATH_H"),
     " acos asin atan atan2 cos sin tan acosh asinh atanh cosh sinh tanh exp exp2 expm1 frexp ilogb ldexp log"
     " log10 log1p log2 logb modf scalbn scalbln cbrt fabs hypot pow sqrt erf erfc lgamma tgamma ceil floor"
     " nearbyint rint lrint llrint round lround llround trunc fmod remainder remquo copysign nan nextafter"
     " nexttoward fdim fmax fmin fma ",
     true},
};

// Each shipped header with what it declares and defines (a test compiles
// every name with its header). A name in two headers (NULL, size_t) is
// listed under <stddef.h>, which gcc names too.
constexpr c_header_names kUsualHeaderNames[] = {
    {"<stddef.h>", "_KORVEX_STDDEF_H", " NULL size_t ptrdiff_t wchar_t offsetof "},
    {"<stdbool.h>", "_KORVEX_STDBOOL_H", " bool true false "},
    {"<stdio.h>", "_KORVEX_STDIO_H",
     " FILE EOF BUFSIZ SEEK_SET SEEK_CUR SEEK_END stdin stdout stderr printf puts putchar getchar fopen fclose"
     " fflush fgetc fputc fgets fputs fread fwrite fseek ftell feof ferror "},
    {"<stdlib.h>", "_KORVEX_STDLIB_H",
     " EXIT_SUCCESS EXIT_FAILURE malloc calloc realloc free exit _Exit abort atexit system abs atoi atol strtol"
     " strtoul strtoll strtod qsort "},
    {"<string.h>", "_KORVEX_STRING_H",
     " memcpy memmove memset memcmp memchr strlen strcmp strncmp strcpy strncpy strchr strrchr strstr strtok"
     " strerror _strdup _stricmp "},
    {"<ctype.h>", "_KORVEX_CTYPE_H", " isalnum isalpha isdigit isspace isxdigit tolower toupper "},
    {"<math.h>", "_KORVEX_MATH_H", " floor log exp pow "},
    {"<assert.h>", "_KORVEX_ASSERT_H", " assert "},
    {"<limits.h>", "_KORVEX_LIMITS_H",
     " CHAR_BIT SCHAR_MIN SCHAR_MAX UCHAR_MAX CHAR_MIN CHAR_MAX SHRT_MIN SHRT_MAX USHRT_MAX INT_MIN INT_MAX"
     " UINT_MAX LONG_MIN LONG_MAX ULONG_MAX LLONG_MIN LLONG_MAX ULLONG_MAX "},
    {"<stdint.h>", "_KORVEX_STDINT_H",
     " int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t intptr_t uintptr_t intmax_t uintmax_t"
     " INT8_MIN INT8_MAX UINT8_MAX INT16_MIN INT16_MAX UINT16_MAX INT32_MIN INT32_MAX UINT32_MAX INT64_MIN"
     " INT64_MAX UINT64_MAX INTPTR_MIN INTPTR_MAX UINTPTR_MAX INTMAX_MIN INTMAX_MAX UINTMAX_MAX PTRDIFF_MIN"
     " PTRDIFF_MAX SIZE_MAX INT64_C UINT64_C "},
};

// The library's declarations are the shipped headers' (printf as
// <stdio.h> has it) and C17's for the rest; no header shipped declares
// the complex parts.
constexpr c_builtin kBuiltins[C_BUILTIN_COUNT] = {
    {c_word("printf"), C_BUILTIN_PRINTF, "int printf(const char *, ...)"},
    {c_word("creal"), C_BUILTIN_REAL_PART, "double creal(double _Complex)"},
    {c_word("crealf"), C_BUILTIN_REAL_PART, "float crealf(float _Complex)"},
    {c_word("creall"), C_BUILTIN_REAL_PART, "long double creall(long double _Complex)"},
    {c_word("cimag"), C_BUILTIN_IMAG_PART, "double cimag(double _Complex)"},
    {c_word("cimagf"), C_BUILTIN_IMAG_PART, "float cimagf(float _Complex)"},
    {c_word("cimagl"), C_BUILTIN_IMAG_PART, "long double cimagl(long double _Complex)"},
    {c_word("conj"), C_BUILTIN_CONJUGATE, "double _Complex conj(double _Complex)"},
    {c_word("conjf"), C_BUILTIN_CONJUGATE, "float _Complex conjf(float _Complex)"},
    {c_word("conjl"), C_BUILTIN_CONJUGATE, "long double _Complex conjl(long double _Complex)"},
};

}  // namespace

// The function type of a built-in's declaration, read by the parser that
// reads the program's: its return type with the parameters in `proto`.
comp_status c_builtin_function_type(comp_status* status, c_parser* p, const c_builtin& builtin, c_type* out) {
  c_parser look{};
  c_parser_make_slice(&look, p, sv(builtin.declaration));
  look.function_ctx = nullptr;
  look.diags = nullptr;
  string_view name{};
  comp_status s{};
  if (comp_status_is_ok(c_parse_decl_specifiers(&s, &look, out)) &&
      comp_status_is_ok(c_parse_declarator_name(&s, &look, out, &name)) && out->kind == C_TYPE_FUNCTION &&
      out->elem && c_tok_is(&look, C_TOK_END))
    return comp_status_ok(status);
  if (s.code == STATUS_NO_MEMORY) return *status = s;
  internal_error("c_builtin_function_type", "the declaration of %s does not parse", builtin.declaration);
}

namespace {

// A parameter's type without its own qualifiers, which do not take part in
// the function's type (C11 6.7.6.3p15).
c_type unqualified(c_type t) {
  t.qualifiers = 0;
  return t;
}

bool same_parameters(const vector& a, const vector& b) {
  if (a.count != b.count) return false;
  for (u64 i = 0; i < a.count; ++i) {
    const c_type x = unqualified(vector_get<c_param_decl>(&a, i)->type);
    const c_type y = unqualified(vector_get<c_param_decl>(&b, i)->type);
    if (!c_type_same(&x, &y)) return false;
  }
  return true;
}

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

std::span<const c_header_names> c_usual_header_names() { return kUsualHeaderNames; }

const char* c_missing_header(c_parser* p, string_view name) {
  for (const c_header_names& row : kUsualHeaderNames) {
    const string_view guard = sv(row.guard);
    if (lists(row.names, name)) return c_find_macro(p, &guard) ? nullptr : row.header;
  }
  return nullptr;
}

// A refusal of `name` that says which #include it wants, when it is one of
// the usual names and its header is not included.
static comp_status c_refuse_without_header(comp_status* status, c_parser* p, const text_span* span,
                                           const char* message, const char* header, string_view name) {
  const std::string text = std::string(message) + "; did you forget to #include " + header + "?";
  const string_view view{text.data(), text.size()};
  const string_view kept = c_arena_sv(p->module->arena, &view);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C undeclared name");
  return c_diag_named(status, p, span, kept.data, name);
}

// Whether the C library of this compile's link provides the function.
static bool c_library_links(const c_parser* p, string_view name) {
  return p->options && p->options->links_crt && crt_dll_exports(static_cast<crt_dll>(p->options->crt), name);
}

// What a declaration of one's own would give a call of a standard function
// the program does not declare: the link that provides it, if any does.
static const char* c_library_link_advice(string_view name) {
  if (crt_dll_exports(CRT_UCRTBASE, name)) return "a prototype of your own makes it callable";
  if (crt_dll_exports(CRT_MSVCRT, name)) return "a prototype of your own makes it callable under --crt=msvcrt";
  return nullptr;
}

comp_status c_refuse_undeclared_call(comp_status* status, c_parser* p, const text_span* span, string_view name) {
  if (const char* header = c_missing_header(p, name))
    return c_refuse_without_header(status, p, span, "call of undeclared C function", header, name);
  const char* advice = c_library_link_advice(name);
  std::string message;
  for (const c_standard_header& header : kStandardHeaders) {
    string_view guard = header.guard;
    if (!declares(header, name) || !c_find_macro(p, &guard)) continue;
    message = std::string("the shipped ") + header.name + " does not declare this C library function" +
              (advice ? std::string("; ") + advice : std::string(", and korvex does not link it"));
    break;
  }
  if (message.empty() && !advice && c_is_standard_library_function(name))
    message = "call of an undeclared C library function that korvex does not link";
  if (message.empty()) return c_diag_named(status, p, span, "call of undeclared C function", name);
  const string_view text{message.data(), message.size()};
  const string_view kept = c_arena_sv(p->module->arena, &text);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C undeclared call");
  return c_diag_named(status, p, span, kept.data, name);
}

comp_status c_refuse_unknown_name(comp_status* status, c_parser* p, const text_span* span, string_view name) {
  if (const char* header = c_missing_header(p, name))
    return c_refuse_without_header(status, p, span, "unknown C identifier", header, name);
  if (c_is_standard_library_function(name)) return c_refuse_undeclared_call(status, p, span, name);
  return c_diag_named(status, p, span, "unknown C identifier", name);
}

bool c_is_standard_library_function(string_view name) {
  for (const c_standard_header& header : kStandardHeaders)
    if (declares(header, name)) return true;
  return false;
}

const c_builtin* c_find_builtin(string_view name) {
  for (const c_builtin& builtin : kBuiltins)
    if (c_sv_is(name, builtin.name)) return &builtin;
  return nullptr;
}

comp_status c_declares_builtin(comp_status* status, c_parser* p, const c_function_decl* decl, u8* out) {
  *out = 0;
  const c_builtin* builtin = c_find_builtin(decl->name);
  if (!builtin || decl->has_body || decl->return_type.is_static) return comp_status_ok(status);
  // Declared where the linked C library has the function (printf under
  // --crt=msvcrt), by a shipped header or by the program, it is the
  // library's: its calls go there. The built-in answers where no library
  // function could be called.
  if (c_library_links(p, decl->name)) return comp_status_ok(status);
  c_type library{};
  KX_TRY(c_builtin_function_type(status, p, *builtin, &library));
  const c_type& returns = *library.elem;
  // f() says nothing of the parameters, and so agrees with any.
  *out = c_type_same(&decl->return_type, &returns) &&
         (!decl->prototyped || (decl->variadic == library.proto->variadic &&
                                same_parameters(decl->params, library.proto->params)));
  return comp_status_ok(status);
}

void c_note_builtin_call(c_parser* p, const c_builtin* builtin) {
  if (p->builtins_called) p->builtins_called[builtin - kBuiltins] = 1;
}

comp_status c_check_builtin_overridden(comp_status* status, c_parser* p, const c_function_decl* decl, bool defining,
                                       const text_span* span) {
  const c_builtin* builtin = c_find_builtin(decl->name);
  if (!builtin || !p->builtins_called || !p->builtins_called[builtin - kBuiltins]) return comp_status_ok(status);
  if (!defining && decl->declares_builtin) return comp_status_ok(status);
  return c_diag_named(status, p, span,
                      "C function of a built-in's name declared as the program's own after calls compiled as the "
                      "built-in; declare it before its first call",
                      decl->name);
}

}  // namespace korvex
