// The shipped C headers stand on their own: each uses only C's keywords,
// reserved names and the names the standard gives that header. A program may define any other name as a
// macro or a typedef of its own, so a header that used one would change
// with the program: <limits.h>'s LLONG_MIN once cast to intptr_t, which a
// program's `typedef int intptr_t;` made 0.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

const char* const kKeywords =
    " auto break case char const continue default do double else enum extern float for goto if inline int long"
    " register restrict return short signed sizeof static struct switch typedef union unsigned void volatile"
    " while ";

// C17's names of each header: its types, macros and functions (7.2-7.24).
// <stdint.h> also owns every name of the forms C17 7.31.10 gives it.
const std::map<std::string, std::string> kStandardNames = {
    {"assert.h", " assert NDEBUG "},
    {"ctype.h",
     " isalnum isalpha isblank iscntrl isdigit isgraph islower isprint ispunct isspace isupper isxdigit tolower"
     " toupper "},
    {"limits.h",
     " CHAR_BIT SCHAR_MIN SCHAR_MAX UCHAR_MAX CHAR_MIN CHAR_MAX MB_LEN_MAX SHRT_MIN SHRT_MAX USHRT_MAX INT_MIN"
     " INT_MAX UINT_MAX LONG_MIN LONG_MAX ULONG_MAX LLONG_MIN LLONG_MAX ULLONG_MAX "},
    {"math.h",
     " float_t double_t HUGE_VAL HUGE_VALF HUGE_VALL INFINITY NAN FP_INFINITE FP_NAN FP_NORMAL FP_SUBNORMAL"
     " FP_ZERO FP_FAST_FMA FP_ILOGB0 FP_ILOGBNAN MATH_ERRNO MATH_ERREXCEPT math_errhandling fpclassify isfinite"
     " isinf isnan isnormal signbit isgreater isgreaterequal isless islessequal islessgreater isunordered acos"
     " asin atan atan2 cos sin tan acosh asinh atanh cosh sinh tanh exp exp2 expm1 frexp ilogb ldexp log log10"
     " log1p log2 logb modf scalbn scalbln cbrt fabs hypot pow sqrt erf erfc lgamma tgamma ceil floor nearbyint"
     " rint lrint llrint round lround llround trunc fmod remainder remquo copysign nan nextafter nexttoward fdim"
     " fmax fmin fma "},
    {"stdbool.h", " bool true false "},
    {"stddef.h", " ptrdiff_t size_t max_align_t wchar_t NULL offsetof "},
    {"stdint.h",
     " PTRDIFF_MIN PTRDIFF_MAX SIG_ATOMIC_MIN SIG_ATOMIC_MAX SIZE_MAX WCHAR_MIN WCHAR_MAX WINT_MIN WINT_MAX "},
    {"stdio.h",
     " size_t FILE fpos_t NULL _IOFBF _IOLBF _IONBF BUFSIZ EOF FOPEN_MAX FILENAME_MAX L_tmpnam SEEK_CUR SEEK_END"
     " SEEK_SET TMP_MAX stderr stdin stdout remove rename tmpfile tmpnam fclose fflush fopen freopen setbuf"
     " setvbuf fprintf fscanf printf scanf snprintf sprintf sscanf vfprintf vfscanf vprintf vscanf vsnprintf"
     " vsprintf vsscanf fgetc fgets fputc fputs getc getchar putc putchar puts ungetc fread fwrite fgetpos fseek"
     " fsetpos ftell rewind clearerr feof ferror perror "},
    {"stdlib.h",
     " size_t wchar_t div_t ldiv_t lldiv_t NULL EXIT_FAILURE EXIT_SUCCESS RAND_MAX MB_CUR_MAX atof atoi atol atoll"
     " strtod strtof strtold strtol strtoll strtoul strtoull rand srand aligned_alloc calloc free malloc realloc"
     " abort atexit at_quick_exit exit _Exit getenv quick_exit system bsearch qsort abs labs llabs div ldiv lldiv"
     " mblen mbtowc wctomb mbstowcs wcstombs "},
    {"string.h",
     " size_t NULL memcpy memmove strcpy strncpy strcat strncat memcmp strcmp strcoll strncmp strxfrm memchr"
     " strchr strcspn strpbrk strrchr strspn strstr strtok memset strerror strlen "},
};

// A name outside a header's own that it may still use, with the reason.
struct allowed_name {
  const char* header;
  const char* name;
  const char* reason;
};
const char* const kAsMingwHeaders = "a type of <stddef.h> that mingw gcc's header of this name gives too";
const allowed_name kOwnNamesAllowed[] = {
    {"stdio.h", "ptrdiff_t", kAsMingwHeaders},   {"stdio.h", "wchar_t", kAsMingwHeaders},
    {"stdlib.h", "ptrdiff_t", kAsMingwHeaders},  {"string.h", "ptrdiff_t", kAsMingwHeaders},
    {"string.h", "wchar_t", kAsMingwHeaders},
};

bool listed(const std::string& list, const std::string& name) {
  return list.find(" " + name + " ") != std::string::npos;
}

// Names beginning with '_' are the implementation's at file scope, where
// the headers declare (C17 7.1.3); with a capital or a second '_', for any
// use.
bool reserved(const std::string& name) { return !name.empty() && name[0] == '_'; }

bool owned_by(const std::string& header, const std::string& name) {
  if (listed(kStandardNames.at(header), name)) return true;
  for (const allowed_name& a : kOwnNamesAllowed)
    if (header == a.header && name == a.name) return true;
  static const std::regex stdint_forms(R"(u?int[A-Za-z0-9_]*_t|U?INT[A-Z0-9_]*_(MIN|MAX|C))");
  return header == "stdint.h" && std::regex_match(name, stdint_forms);
}

std::string without_comments(const std::string& text) {
  static const std::regex comments(R"(/\*[\s\S]*?\*/|//[^\n]*)");
  return std::regex_replace(text, comments, " ");
}

// What a header's text names, and the macros it defines with their
// parameter counts (-1: object-like). The directive words, the operands of
// #include and the parameters of a function-like macro are not names the
// program could change.
struct header_names {
  std::set<std::string> used;
  std::map<std::string, int> macros;
};

header_names names_of(const std::string& text) {
  static const std::regex identifier(R"([A-Za-z_][A-Za-z0-9_]*)");
  static const std::regex define(R"(^\s*#\s*define\s+([A-Za-z_]\w*)(\(([^)]*)\))?(.*)$)");
  static const std::regex directive(R"(^\s*#\s*(\w+)(.*)$)");
  header_names out;
  std::istringstream lines(without_comments(text));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    std::string rest = line;
    std::set<std::string> parameters;
    if (std::regex_match(line, m, define)) {
      int count = -1;
      if (m[2].matched) {
        const std::string list = m[3].str();
        count = 0;
        for (std::sregex_iterator i(list.begin(), list.end(), identifier), e; i != e; ++i, ++count)
          parameters.insert(i->str());
      }
      out.macros[m[1].str()] = count;
      out.used.insert(m[1].str());
      rest = m[4].str();
    } else if (std::regex_match(line, m, directive)) {
      rest = m[1].str() == "include" ? "" : m[2].str();
    }
    for (std::sregex_iterator i(rest.begin(), rest.end(), identifier), e; i != e; ++i)
      if (!parameters.count(i->str()) && i->str() != "defined") out.used.insert(i->str());
  }
  return out;
}

std::string headers_dir() { return std::string(KORVEX_SOURCE_DIR) + "/include/c17"; }

// Every header shipped is one whose standard names the test knows.
TEST(CHeaders, EveryShippedHeaderIsKnown) {
  for (const auto& entry : std::filesystem::directory_iterator(headers_dir()))
    EXPECT_TRUE(kStandardNames.count(entry.path().filename().string())) << entry.path();
}

// Each header, preprocessed after the program has defined as a macro every
// name that any shipped header uses and that is not this header's own, with
// each of its macros used once: nothing of the program's shows in the text,
// and no macro is defined over the program's.
TEST(CHeaders, UseOnlyTheirOwnAndReservedNames) {
  std::map<std::string, header_names> headers;
  std::set<std::string> every_name;
  for (const auto& entry : std::filesystem::directory_iterator(headers_dir())) {
    header_names names = names_of(read_file(entry.path().string()));
    every_name.insert(names.used.begin(), names.used.end());
    headers[entry.path().filename().string()] = names;
  }
  ASSERT_FALSE(headers.empty());
  const std::string dir = scratch_dir();
  for (const auto& [header, names] : headers) {
    SCOPED_TRACE(header);
    std::string program;
    for (const std::string& name : every_name)
      if (!listed(kKeywords, name) && !reserved(name) && !owned_by(header, name))
        program += "#define " + name + " program_" + name + "\n";
    program += "#include <" + header + ">\n";
    for (const auto& [macro, parameters] : names.macros) {
      if (reserved(macro)) continue;
      std::string use = macro;
      for (int i = 0; i < parameters; ++i) use += (i ? ", 1" : "(1");
      if (parameters == 0) use += "(";
      if (parameters >= 0) use += ")";
      program += "use " + use + "\n";
    }
    const std::string file = dir + "/" + header + ".c";
    write_file(file, program);
    const command_result r = run_korvex({"-E", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::istringstream text(r.out);
    for (std::string line; std::getline(text, line);)
      EXPECT_EQ(line.find("program_"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace korvex::test
