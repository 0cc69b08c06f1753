/*
 * Triples a value plus a running call count, and names indexes 0 to 2.
 */
#include <stdio.h>

static int calls;

int scale(int value) {
  ++calls;
  return value * 3 + calls;
}

const char *label(int which) {
  static const char *const names[] = {"zero", "one", "two"};
  return which >= 0 && which < 3 ? names[which] : "?";
}
