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
