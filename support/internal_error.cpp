#include "support/internal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace korvex {

void internal_error(const char* function, const char* format, ...) {
  std::fflush(stdout);
  std::fprintf(stderr, "internal error: %s: ", function ? function : "?");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  // exit, not abort: open output streams are flushed and closed the usual
  // way, and the exit code says what happened.
  std::exit(KORVEX_EXIT_INTERNAL_ERROR);
}

}  // namespace korvex
