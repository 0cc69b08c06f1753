/* Frame space for the copies a caller makes of arguments passed by value:
   a struct of 16 bytes (or any size but 1, 2, 4 and 8) is passed as the
   address of a copy, and the copies of calls whose lives do not overlap share
   frame space. walk() makes 200 such calls and recurses 1,500 deep: with a
   copy of its own for every call its frame would take over 3 KB, more than
   the default 1 MB stack holds at that depth. The callee changes its copy,
   and copies that are alive together (an argument made by a call whose own
   argument is a copy, several copies in one call) keep their own values. */
#include <stdio.h>

/* The calls here pass structs of 16, 12, 3 and 40 bytes by value, and each callee that takes one
   overwrites part of its parameter. walk recurses from main, at each level either making a long
   run of take calls or nesting shift inside mix and take, and folds the results into acc. A copy
   that is shared too early, or an original passed in place of a copy, therefore changes a printed
   number. main finally prints its own objects to show that they kept their values. */
typedef struct { long long a, b; } pair;
typedef struct { int x, y, z; } triple;      /* 12 bytes */
typedef struct { char c[3]; } three;         /* 3 bytes */
typedef struct { long long w[5]; } wide;     /* 40 bytes */

/* Changes its copy: the caller's object must not see it. */
static long long take(pair v, int k) {
  /* Both fields are overwritten, so a later call that reused this copy without refilling it would
     go wrong. With v = {5, 7}, k = 0 leaves {5, 2} and returns 7; k = 1 must start from {5, 7}
     again and return 7, while starting from {5, 2} would give 10. */
  v.a += k;
  v.b ^= v.a;
  return (v.a + v.b) % 1000;
}

static pair shift(pair v, int k) {
  pair r = {v.a + k, v.b - k};
  /* Comes after r is built, so the result is unaffected, but a caller whose own object was passed
     would see -1 in it. */
  v.a = -1;
  return r;
}

static long long mix(pair p, triple t, three h, wide w, pair q) {
  /* Every field of every argument enters the sum with a weight, so damage to one copy is likely to
     show. For main's call, p = {5, 7} and q = {14, -2} give -50, then t adds 68, h adds 32 and w
     adds 145, for 195 in all. */
  long long s = p.a * 3 + p.b - q.a * 5 + q.b;
  s += t.x * 7 + t.y * 11 + t.z * 13 + h.c[0] + h.c[1] * 2 + h.c[2] * 3;
  for (int i = 0; i < 5; i++) s += w.w[i] * (i + 1);
  /* Clears fields only after they have been summed. walk passes the same t, h and w to mix twice,
     so these writes must stay in the copies. */
  p.a = q.a = t.x = h.c[0] = 0;
  w.w[0] = 99;
  return s;
}

static long long walk(int depth, pair v, long long acc) {
  /* The total is carried down in acc, so the deepest call already holds the final answer and the
     levels above just hand it back. */
  if (depth == 0) return acc;
  if (depth % 3 == 0) {
    /* The calls are written out one by one because a loop would have a single call site, and so
       would not show whether many sites share space. Each passes the same v with the next k, from
       0 to 199. */
    acc += take(v, 0);
    acc += take(v, 1);
    acc += take(v, 2);
    acc += take(v, 3);
    acc += take(v, 4);
    acc += take(v, 5);
    acc += take(v, 6);
    acc += take(v, 7);
    acc += take(v, 8);
    acc += take(v, 9);
    acc += take(v, 10);
    acc += take(v, 11);
    acc += take(v, 12);
    acc += take(v, 13);
    acc += take(v, 14);
    acc += take(v, 15);
    acc += take(v, 16);
    acc += take(v, 17);
    acc += take(v, 18);
    acc += take(v, 19);
    acc += take(v, 20);
    acc += take(v, 21);
    acc += take(v, 22);
    acc += take(v, 23);
    acc += take(v, 24);
    acc += take(v, 25);
    acc += take(v, 26);
    acc += take(v, 27);
    acc += take(v, 28);
    acc += take(v, 29);
    acc += take(v, 30);
    acc += take(v, 31);
    acc += take(v, 32);
    acc += take(v, 33);
    acc += take(v, 34);
    acc += take(v, 35);
    acc += take(v, 36);
    acc += take(v, 37);
    acc += take(v, 38);
    acc += take(v, 39);
    acc += take(v, 40);
    acc += take(v, 41);
    acc += take(v, 42);
    acc += take(v, 43);
    acc += take(v, 44);
    acc += take(v, 45);
    acc += take(v, 46);
    acc += take(v, 47);
    acc += take(v, 48);
    acc += take(v, 49);
    acc += take(v, 50);
    acc += take(v, 51);
    acc += take(v, 52);
    acc += take(v, 53);
    acc += take(v, 54);
    acc += take(v, 55);
    acc += take(v, 56);
    acc += take(v, 57);
    acc += take(v, 58);
    acc += take(v, 59);
    acc += take(v, 60);
    acc += take(v, 61);
    acc += take(v, 62);
    acc += take(v, 63);
    acc += take(v, 64);
    acc += take(v, 65);
    acc += take(v, 66);
    acc += take(v, 67);
    acc += take(v, 68);
    acc += take(v, 69);
    acc += take(v, 70);
    acc += take(v, 71);
    acc += take(v, 72);
    acc += take(v, 73);
    acc += take(v, 74);
    acc += take(v, 75);
    acc += take(v, 76);
    acc += take(v, 77);
    acc += take(v, 78);
    acc += take(v, 79);
    acc += take(v, 80);
    acc += take(v, 81);
    acc += take(v, 82);
    acc += take(v, 83);
    acc += take(v, 84);
    acc += take(v, 85);
    acc += take(v, 86);
    acc += take(v, 87);
    acc += take(v, 88);
    acc += take(v, 89);
    acc += take(v, 90);
    acc += take(v, 91);
    acc += take(v, 92);
    acc += take(v, 93);
    acc += take(v, 94);
    acc += take(v, 95);
    acc += take(v, 96);
    acc += take(v, 97);
    acc += take(v, 98);
    acc += take(v, 99);
    acc += take(v, 100);
    acc += take(v, 101);
    acc += take(v, 102);
    acc += take(v, 103);
    acc += take(v, 104);
    acc += take(v, 105);
    acc += take(v, 106);
    acc += take(v, 107);
    acc += take(v, 108);
    acc += take(v, 109);
    acc += take(v, 110);
    acc += take(v, 111);
    acc += take(v, 112);
    acc += take(v, 113);
    acc += take(v, 114);
    acc += take(v, 115);
    acc += take(v, 116);
    acc += take(v, 117);
    acc += take(v, 118);
    acc += take(v, 119);
    acc += take(v, 120);
    acc += take(v, 121);
    acc += take(v, 122);
    acc += take(v, 123);
    acc += take(v, 124);
    acc += take(v, 125);
    acc += take(v, 126);
    acc += take(v, 127);
    acc += take(v, 128);
    acc += take(v, 129);
    acc += take(v, 130);
    acc += take(v, 131);
    acc += take(v, 132);
    acc += take(v, 133);
    acc += take(v, 134);
    acc += take(v, 135);
    acc += take(v, 136);
    acc += take(v, 137);
    acc += take(v, 138);
    acc += take(v, 139);
    acc += take(v, 140);
    acc += take(v, 141);
    acc += take(v, 142);
    acc += take(v, 143);
    acc += take(v, 144);
    acc += take(v, 145);
    acc += take(v, 146);
    acc += take(v, 147);
    acc += take(v, 148);
    acc += take(v, 149);
    acc += take(v, 150);
    acc += take(v, 151);
    acc += take(v, 152);
    acc += take(v, 153);
    acc += take(v, 154);
    acc += take(v, 155);
    acc += take(v, 156);
    acc += take(v, 157);
    acc += take(v, 158);
    acc += take(v, 159);
    acc += take(v, 160);
    acc += take(v, 161);
    acc += take(v, 162);
    acc += take(v, 163);
    acc += take(v, 164);
    acc += take(v, 165);
    acc += take(v, 166);
    acc += take(v, 167);
    acc += take(v, 168);
    acc += take(v, 169);
    acc += take(v, 170);
    acc += take(v, 171);
    acc += take(v, 172);
    acc += take(v, 173);
    acc += take(v, 174);
    acc += take(v, 175);
    acc += take(v, 176);
    acc += take(v, 177);
    acc += take(v, 178);
    acc += take(v, 179);
    acc += take(v, 180);
    acc += take(v, 181);
    acc += take(v, 182);
    acc += take(v, 183);
    acc += take(v, 184);
    acc += take(v, 185);
    acc += take(v, 186);
    acc += take(v, 187);
    acc += take(v, 188);
    acc += take(v, 189);
    acc += take(v, 190);
    acc += take(v, 191);
    acc += take(v, 192);
    acc += take(v, 193);
    acc += take(v, 194);
    acc += take(v, 195);
    acc += take(v, 196);
    acc += take(v, 197);
    acc += take(v, 198);
    /* Still has to see the level's original v: at depth 1500 that is {5, 7}, so a becomes 204, b
       becomes 7 ^ 204 = 203, and the call returns 407. */
    acc += take(v, 199);
  } else {
    triple t = {depth, depth * 2, depth * 3};
    /* The cast keeps only the low byte of depth on the usual 8-bit char, and where char is signed
       the byte can read back negative. */
    three h = {{(char)depth, 2, 3}};
    wide w = {{1, 2, 3, 4, depth}};
    /* The results of shift are themselves arguments of mix, so they must survive until mix has
       read them, while shift's own argument copy is finished with earlier. Odd depths pass v
       directly as the last argument. The remainder keeps the sign of the sum: at depth 1 with
       signed or unsigned char the sum is -2875, which adds -875. */
    acc += mix(shift(v, 1), t, h, w, depth & 1 ? v : shift(v, 2)) % 1000;
    /* The inner shift's result is the outer one's argument, and the outer result is take's. At
       depth 1499, v = {6, 7} becomes {9, 4}, then {13, 0}, and take returns 24. In the mix call, v
       is passed twice and needs two separate copies. */
    acc += take(shift(shift(v, 3), 4), depth) + mix(v, t, h, w, v) % 100;
  }
  /* Alters this level's parameter, so the next level works on different numbers while main's pair
     stays {5, 7}. */
  v.a += 1;
  /* The remainder keeps the running total small at every level, so the printed value stays below
     1000003 in magnitude. */
  return walk(depth - 1, v, acc % 1000003);
}

int main(void) {
  pair v = {5, 7};
  long long r = walk(1500, v, 0);
  printf("walk: %lld\n", r);
  printf("caller's pair unchanged: %lld %lld\n", v.a, v.b);
  triple t = {1, 2, 3};
  three h = {{4, 5, 6}};
  wide w = {{7, 8, 9, 10, 11}};
  printf("mix: %lld\n", mix(v, t, h, w, shift(v, 9)));
  /* Prints the very fields that mix overwrote in its copies, so 1 4 7 is expected. */
  printf("objects unchanged: %d %d %lld\n", t.x, h.c[0], w.w[0]);
  return 0;
}
