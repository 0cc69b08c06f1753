// The stop for a state the compiler's own code cannot reach: a switch or a
// lookup meeting a value it was not written for.
#pragma once

#include "support/types.h"

namespace korvex {

// Exit code of a compile stopped by internal_error, distinct from the codes
// a compile reports for bad input (1, 2 and 3).
inline constexpr int KORVEX_EXIT_INTERNAL_ERROR = 70;

// A step internal_error takes before the process ends, so that a compile
// stopped by a fault leaves no partial output behind, as a failed compile
// doesn't: the writer of an open output and the driver's run register one.
// Steps run newest first; each runs at most once.
struct internal_error_cleanup {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;
  internal_error_cleanup* previous = nullptr;  // registered before this one
  internal_error_cleanup* next = nullptr;      // registered after this one
  bool registered = false;
};
void internal_error_add_cleanup(internal_error_cleanup* cleanup, void (*run)(void* context), void* context);
// Nothing happens to a step that is not registered.
void internal_error_remove_cleanup(internal_error_cleanup* cleanup);

// Runs the registered cleanup steps, prints "internal error: <function>:
// <message>" to standard error and ends the process with
// KORVEX_EXIT_INTERNAL_ERROR. Meant for a fault in the
// compiler itself, never for bad input: carrying on would turn the fault
// into wrong code.
[[noreturn]] void internal_error(const char* function, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace korvex
