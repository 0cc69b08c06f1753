/* The DLL declare_lib_separate.bas declares. */
#define EXPORT __declspec(dllexport)

EXPORT long long Plus(long long a, long long b) { return a + b; }
EXPORT long long multiply(long long a, long long b) { return a * b; }
EXPORT const char *Named(long long n) {
  static const char *names[] = {"zero", "one", "two", "three"};
  /* Static storage keeps the returned pointer valid after the call; 2 gives "two", while -1 and 4
     give "many". */
  return n >= 0 && n < 4 ? names[n] : "many";
}
