/* The C side of bool_c_boundary.b64, built by mingw gcc: functions that
   take a _Bool (gcc reads its low byte) and give one (in al, the bytes of
   rax above it left as they are). */
long long takes_bool(_Bool b) { return b ? 1 : 0; }

/* The byte the _Bool parameter holds: 0 or 1 when the caller is right. */
long long bool_byte(_Bool b) { return *(unsigned char*)&b; }

/* false and true in al, with the bytes above set, as a C function may
   leave them. */
_Bool dirty_false(void) {
  _Bool r;
  __asm__ volatile("movabs $0x7766554433221100, %%rax" : "=a"(r));
  return r;
}

_Bool dirty_true(void) {
  _Bool r;
  __asm__ volatile("movabs $0x7766554433221101, %%rax" : "=a"(r));
  return r;
}

_Bool is_odd(long long x) { return x & 1; }

/* B64 functions with a bool parameter, declared here with a word where
   the bool is: the word's bytes above the low one reach them as a C
   caller's register or stack slot may hold them (a false made by setcc
   over older bits), and the low byte alone is the bool. */
long long b64_truth(long long word);
long long b64_truth_fifth(long long a, long long b, long long c, long long d, long long word);
long long c_passes_word(long long w) { return b64_truth(w); }
long long c_passes_fifth(long long w) { return b64_truth_fifth(1, 2, 3, 4, w); }

/* The same functions called as C declares a _Bool parameter. */
long long b64_truth_bool(_Bool b);
long long c_passes_bool(long long x) { return b64_truth_bool(x > 2); }
