/* Routines that calls.bas declares without LIB: linked into the program by
   their names or aliases. BASIC passes integers as 64-bit values, doubles
   as doubles and BYREF parameters as addresses. */
long long TimesThree(long long x) { return 3 * x; }
double c_halve(double x) { return x / 2; }
void c_store(long long *target, long long value) { *target = value; }
