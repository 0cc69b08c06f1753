// The stop for a state the compiler's own code cannot reach: a switch or a
// lookup meeting a value it was not written for.
#pragma once

#include "support/types.h"

namespace korvex {

// Exit code of a compile stopped by internal_error, distinct from the codes
// a compile reports for bad input (1, 2 and 3).
inline constexpr int KORVEX_EXIT_INTERNAL_ERROR = 70;

// Prints "internal error: <function>: <message>" to standard error and ends
// the process with KORVEX_EXIT_INTERNAL_ERROR. Meant for a fault in the
// compiler itself, never for bad input: carrying on would turn the fault
// into wrong code.
[[noreturn]] void internal_error(const char* function, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace korvex
