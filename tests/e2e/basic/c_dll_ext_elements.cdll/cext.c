/* A DLL built by another compiler that c_dll_ext_elements.bas calls. Its
   BYREF EXT parameters are `double *` into the program's array: the
   routines read and write the elements after the one they are given. */
#define EXPORT __declspec(dllexport)

static long long seen(const double *p) {
  return (long long)(p[0] * 100) * 1000000 + (long long)(p[1] * 100) * 1000 + (long long)(p[2] * 100);
}

/* Reads p[0], p[1] and p[2], then writes p[1] and p[2]. */
EXPORT long long walk(double *p) {
  long long before = seen(p);
  p[1] = 7.25;
  p[2] = -1.5;
  return before;
}

/* Calls the program's routine with the address of p[1]; what it wrote
   there, and that p[0] and p[2] stay, is in the result. */
EXPORT long long call_back(void (*f)(double *), double *p) {
  f(&p[1]);
  return seen(p);
}
