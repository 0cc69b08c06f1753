/* Objects of block scopes share frame space only where their lifetimes do
   not overlap, whichever way control enters or leaves the scopes: a goto
   into a block past a declaration, a goto back to before one within the
   same block (the object lives on), a switch into its body past one, objects of a loop body beside an object live across the
   back edge, break and continue out of nested scopes, addresses kept in
   pointers and globals, variable-length arrays among fixed ones, and a
   function that calls setjmp. Each check fills an object, lets other
   objects be written while it must stay intact, and reads it back. */
#include <stdio.h>

int setjmp(void *env, void *frame);
void longjmp(void *env, int value);

static int bad;

static void fill(char *p, int n, int seed) {
  for (int i = 0; i < n; i++) p[i] = (char)(seed + i * 7);
}

static int check(const char *p, int n, int seed) {
  int sum = 0;
  for (int i = 0; i < n; i++) {
    if (p[i] != (char)(seed + i * 7)) bad++;
    sum += (unsigned char)p[i];
  }
  return sum;
}

/* A goto into the block past a's declaration: a's address is taken after
   the label, and an inner object is written while a must hold its bytes. */
static int goto_into_block(void) {
  int total = 0;
  for (int i = 0; i < 4; i++) {
    if (i & 1) goto mid;
    {
      char a[16];
      fill(a, 16, i);
    mid:;
      char *p = a;
      fill(p, 16, 40 + i);
      {
        char b[16];
        fill(b, 16, 90 + i);
        total += check(b, 16, 90 + i);
      }
      total += check(p, 16, 40 + i);
    }
  }
  return total;
}

/* A goto back to before a's declaration within a's own block: a lives on,
   and q still reaches it while o is written. */
static int goto_back_in_block(void) {
  int total = 0;
  {
    int pass = 0;
    char *q = 0;
  again:;
    {
      char o[16];
      fill(o, 16, 3 + pass);
      total += check(o, 16, 3 + pass);
    }
    if (pass == 1) {
      total += check(q, 16, 77);
      goto done;
    }
    char a[16];
    fill(a, 16, 77);
    q = a;
    pass = 1;
    goto again;
  done:;
  }
  return total;
}

/* A switch enters its body past w's declaration (case 1): w is in scope
   there and lives while x is written. */
static int switch_past_declaration(int k) {
  int total = 0;
  switch (k) {
    case 0:;
      char w[8];
      fill(w, 8, 1);
      total += check(w, 8, 1);
    case 1:
      fill(w, 8, 2 + k);
      {
        char x[8];
        fill(x, 8, 30);
        total += check(x, 8, 30);
      }
      total += check(w, 8, 2 + k);
      break;
    default: {
      char y[8];
      fill(y, 8, 31);
      total += check(y, 8, 31);
    }
  }
  return total;
}

/* acc lives across the loop's back edge; each turn's tmp and the inner
   objects of break and continue come and go beside it. */
static int loop_scopes(void) {
  int total = 0;
  {
    char acc[24];
    fill(acc, 24, 5);
    for (int i = 0; i < 10; i++) {
      char tmp[24];
      fill(tmp, 24, i);
      if (i == 2) {
        char skip[24];
        fill(skip, 24, 60);
        total += check(skip, 24, 60);
        continue;
      }
      switch (i) {
        case 7: {
          char out[24];
          fill(out, 24, 61);
          total += check(out, 24, 61) + check(tmp, 24, i);
          break;
        }
        default: total += check(tmp, 24, i);
      }
      if (i == 8) {
        char last[24];
        fill(last, 24, 62);
        total += check(last, 24, 62);
        break;
      }
      total += check(acc, 24, 5);
    }
    total += check(acc, 24, 5);
  }
  return total;
}

/* An address kept in a global, used by a callee while inner objects come
   and go. */
static char *kept;
static int read_kept(void) { return check(kept, 12, 33); }

static int address_in_global(void) {
  int total = 0;
  {
    char held[12];
    fill(held, 12, 33);
    kept = held;
    {
      char other[12];
      fill(other, 12, 44);
      total += read_kept() + check(other, 12, 44);
    }
    {
      char more[12];
      fill(more, 12, 55);
      total += check(more, 12, 55) + read_kept();
    }
  }
  return total;
}

/* Variable-length arrays among fixed arrays of disjoint and nested scopes. */
static int with_vlas(int n) {
  int total = 0;
  for (int i = 1; i <= n; i++) {
    {
      char fixed[20];
      fill(fixed, 20, i);
      char v[i * 3];
      fill(v, i * 3, 100 + i);
      {
        char inner[20];
        fill(inner, 20, 120 + i);
        total += check(v, i * 3, 100 + i) + check(inner, 20, 120 + i);
      }
      total += check(fixed, 20, i);
    }
    {
      char next[20];
      fill(next, 20, 140 + i);
      total += check(next, 20, 140 + i);
    }
  }
  return total;
}

/* setjmp: `saved` is read only after the second return, so on the way to
   longjmp nothing reads it; the objects written on that way must not take
   its place. */
static long long env[32];

static void unwind(char *scratch) {
  fill(scratch, 32, 9);
  longjmp(env, 1);
}

static int across_setjmp(void) {
  int saved = 4242;
  char keep[32];
  fill(keep, 32, 21);
  if (setjmp(env, 0)) return saved + check(keep, 32, 21);
  {
    char scratch[32];
    unwind(scratch);
  }
  return -1;
}

int main(void) {
  printf("goto_into_block=%d\n", goto_into_block());
  printf("goto_back_in_block=%d\n", goto_back_in_block());
  printf("switch_past_declaration(0..2)=%d %d %d\n", switch_past_declaration(0), switch_past_declaration(1),
         switch_past_declaration(2));
  printf("loop_scopes=%d\n", loop_scopes());
  printf("address_in_global=%d\n", address_in_global());
  printf("with_vlas(5)=%d\n", with_vlas(5));
  printf("across_setjmp=%d\n", across_setjmp());
  printf("bad=%d\n", bad);
  return 0;
}
