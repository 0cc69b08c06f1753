#include "support/internal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace korvex {

namespace {

internal_error_cleanup* newest_cleanup = nullptr;

// Takes every step off the list before running any, so a step that itself
// stops on internal_error does not run again.
void run_cleanups() {
  internal_error_cleanup* step = newest_cleanup;
  newest_cleanup = nullptr;
  while (step) {
    internal_error_cleanup* older = step->previous;
    step->registered = false;
    step->previous = step->next = nullptr;
    if (step->run) step->run(step->context);
    step = older;
  }
}

}  // namespace

void internal_error_add_cleanup(internal_error_cleanup* cleanup, void (*run)(void* context), void* context) {
  internal_error_remove_cleanup(cleanup);
  cleanup->run = run;
  cleanup->context = context;
  cleanup->previous = newest_cleanup;
  cleanup->next = nullptr;
  if (newest_cleanup) newest_cleanup->next = cleanup;
  newest_cleanup = cleanup;
  cleanup->registered = true;
}

void internal_error_remove_cleanup(internal_error_cleanup* cleanup) {
  if (!cleanup || !cleanup->registered) return;
  if (cleanup->previous) cleanup->previous->next = cleanup->next;
  if (cleanup->next) cleanup->next->previous = cleanup->previous;
  else newest_cleanup = cleanup->previous;
  cleanup->previous = cleanup->next = nullptr;
  cleanup->registered = false;
}

void internal_error(const char* function, const char* format, ...) {
  std::fflush(stdout);
  std::fprintf(stderr, "internal error: %s: ", function ? function : "?");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  run_cleanups();
  // exit, not abort: open output streams are flushed and closed the usual
  // way, and the exit code says what happened.
  std::exit(KORVEX_EXIT_INTERNAL_ERROR);
}

}  // namespace korvex
