/* switch dispatch over dense, holed and sparse case sets of 2, 10 and 300
   cases; negative ranges, ranges away from 0, cases at the 32- and 64-bit
   limits (signed and unsigned, and ranges whose width overflows), char,
   short, unsigned char and enum selectors; then fall-through, shared labels,
   default first / middle / last / absent, cases that return, an interpreter
   loop, nested switches, a selector with a side effect, break out of loops
   inside a case, locals in a case, a switch behind a function pointer and
   many values live across the dispatch. Every switch is swept over each case
   value, each value +-1, the type's ends and far-off values, all read at run
   time; each sweep prints how many values hit a case and a hash of the
   results, each group a checksum. */
#include <limits.h>
#include <stdio.h>

/* Runs many switch statements over chosen and boundary selectors and reduces their results to
   printed counts and hashes. A sweep takes a list of case values and hands each value and its
   neighbours to probe, which drops those the selector type cannot hold and calls the switch
   through a call_ adapter that narrows a 64-bit pattern. Results go into a per-sweep tally, whose
   hash is then folded into the shared group_hash. A group function starts with group_begin and
   finishes with group_end; because hashing depends on order, moving a sweep or a list entry
   changes the printed text. */
static volatile long long vzero = 0; /* keeps every selector a run-time value */
/* probe tells a hit from a miss by this value alone, so a case must not return it, or its calls
   would be counted as misses. Functions that never return it, such as default_first, report as
   many hits as calls. */
#define MISS (-7777)                 /* what a switch gives for no case */

/* The xor comes before the multiplication, so the same results in another order give another hash.
   The arithmetic is unsigned and wraps modulo 2^64, and a negative r enters as its two's
   complement pattern. From h = 0 a result of 0 leaves 0, while a result of 1 gives 0x100000001b3. */
static unsigned long long mix(unsigned long long h, long long r) {
  return (h ^ (unsigned long long)r) * 0x100000001b3ULL;
}

/* Checksum of the group now running. sweep folds its own hash in, and group_control also folds in
   hashes it builds by hand. Two groups must not overlap, since they would share this one variable. */
static unsigned long long group_hash;

/* The selector types: a sweep steps by +-1 and stops at the type's ends. */
enum kind { K_INT, K_UINT, K_LL, K_ULL, K_SCHAR, K_UCHAR, K_SHORT };

/* Decides whether a 64-bit pattern is a value of the selector type. Signed kinds read the pattern
   as long long and unsigned kinds read it as it stands, so the pattern of -1 passes for K_INT but
   is far above UINT_MAX for K_UINT. was_wrapped reports that stepping by one ran past the end of
   the 64-bit range; the pattern then looks like a proper value at the other end and has to be
   refused first. */
static int in_type(enum kind k, unsigned long long bits, int was_wrapped) {
  if (was_wrapped) return 0;
  switch (k) {
    case K_INT: return (long long)bits >= INT_MIN && (long long)bits <= INT_MAX;
    case K_UINT: return bits <= UINT_MAX;
    /* Any 64-bit pattern is a value of these two types, so no range test could catch LLONG_MAX + 1
       turning into LLONG_MIN. The wrap flag checked above is what stops it. */
    case K_LL: case K_ULL: return 1;
    case K_SCHAR: return (long long)bits >= SCHAR_MIN && (long long)bits <= SCHAR_MAX;
    case K_UCHAR: return bits <= UCHAR_MAX;
    case K_SHORT: return (long long)bits >= SHRT_MIN && (long long)bits <= SHRT_MAX;
  }
  /* Reached just for a kind outside the enumerators; such a selector is never passed on. */
  return 0;
}

/* One list serves all the selector types, because in_type filters it: of the 33 entries K_INT
   keeps 21, K_UINT 15, K_SHORT 13, K_SCHAR 7 and K_UCHAR 6. The entries just beyond 32 bits have
   low halves that match small case values: 0x100000003 ends in 3, 0x1000003e8 in 1000, and
   -0xfffffff6 in 10. They reach the 64-bit switches, where a comparison of the low half alone
   would show up as a false hit. For K_ULL the negative entries become very large values. */
static const long long far_values[] = {
  0, 1, -1, 2, -2, 127, 128, -128, -129, 255, 256, 32767, 32768, -32768, -32769, 65535,
  INT_MAX, INT_MIN, 2147483648LL, -2147483649LL, UINT_MAX,
  0x100000000LL, -0x100000000LL, 0x100000003LL, 0x1000003e8LL, -0xfffffff6LL,
  LLONG_MAX, LLONG_MIN, 9223372036854775806LL, -9223372036854775807LL, 1000000, -1000000, 99999999,
};

/* State of one sweep. calls counts the selectors that passed in_type, hits those whose result was
   not MISS, and hash covers the results in the order they were produced. Repeated selectors are
   counted again, so hits is normally larger than the number of case labels. */
struct tally { int calls, hits; unsigned long long hash; };

/* Tries one selector and records the outcome. A value the type cannot hold returns early and
   leaves the tally as it was, so calls shows how many selectors were really dispatched. f receives
   the full 64-bit pattern and narrows it itself. */
static void probe(struct tally *t, long long (*f)(unsigned long long), enum kind k,
                  unsigned long long bits, int was_wrapped) {
  if (!in_type(k, bits, was_wrapped)) return;
  /* The volatile read happens on each call, so the compiler cannot treat the selector as a known
     constant and settle the switch in advance. The sum is unsigned and adding zero keeps the
     pattern. */
  long long r = f(bits + (unsigned long long)vzero);
  t->calls++;
  if (r != MISS) t->hits++;
  /* Misses are hashed too, so a case that wrongly fires and a case that wrongly stays silent both
     change the hash. */
  t->hash = mix(t->hash, r);
}

/* Chooses which 64-bit ends sweep watches for: LLONG_MIN and LLONG_MAX for signed kinds, 0 and
   ULLONG_MAX for the three unsigned ones. */
static int is_signed(enum kind k) { return k != K_UINT && k != K_ULL && k != K_UCHAR; }

/* Calls f on every case value, each value +-1 and the far-off values that
   the selector type holds; prints the count of hits and the hash. */
static void sweep(const char *name, long long (*f)(unsigned long long), enum kind k,
                  const long long *cases, int n) {
  /* The hash starts away from zero. From zero, a leading run of zero results would leave it at
     zero and go unnoticed. */
  struct tally t = {0, 0, 14695981039346656037ULL};
  for (int i = 0; i < n; i++) {
    /* Stepping is done on the unsigned pattern, where v - 1 and v + 1 wrap instead of overflowing
       a signed type. */
    unsigned long long v = (unsigned long long)cases[i];
    /* top and bottom mark a case at the end of the 64-bit range, where one neighbour does not
       exist. For a signed kind LLONG_MAX + 1 would come out as LLONG_MIN; for an unsigned kind 0 -
       1 would come out as ULLONG_MAX. Narrower types need no flag, because INT_MAX + 1 is
       2147483648 and already fails the range test in in_type. */
    int top = is_signed(k) ? (long long)v == LLONG_MAX : v == ULLONG_MAX;
    int bottom = is_signed(k) ? (long long)v == LLONG_MIN : v == 0;
    /* The order is below, exact, above for each list entry, so neighbouring cases are tried
       several times. The list {0, 1} sends -1, 0, 1, 0, 1, 2. The exact value never wraps and
       passes 0 as its flag. */
    probe(&t, f, k, v - 1, bottom);
    probe(&t, f, k, v, 0);
    probe(&t, f, k, v + 1, top);
  }
  /* These values come last and are not stepped. They carry 0 as the wrap flag because they are
     taken as written, even at the limits. */
  for (unsigned i = 0; i < sizeof far_values / sizeof far_values[0]; i++)
    probe(&t, f, k, (unsigned long long)far_values[i], 0);
  printf("%s calls=%d hits=%d hash=%llx\n", name, t.calls, t.hits, t.hash);
  /* Just the hash enters the group checksum; the two counts are visible on the sweep's own line
     but do not affect it. */
  group_hash = mix(group_hash, (long long)t.hash);
}

/* Has to run before the first sweep of a group, or the checksum would carry on from the group
   before. */
static void group_begin(void) { group_hash = 0; }
/* Prints the checksum without clearing it; the next group_begin does that. */
static void group_end(const char *name) { printf("group %s checksum=%llx\n", name, group_hash); }

/* Takes the size from the array's type, so the argument has to be a real array in scope. A pointer
   or an array parameter would give the size of a pointer instead. The result is cast to int to
   match the signed counters it is compared with. */
#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))
/* Builds the printed label and the adapter's name from one token: SWEEP(sw2_dense, K_INT,
   sw2_dense_cases) prints "sw2_dense" and calls through call_sw2_dense. A new switch therefore
   needs an adapter with that exact prefix, and a kind that matches the type the adapter casts to. */
#define SWEEP(name, kind, cases) sweep(#name, call_##name, kind, cases, COUNT(cases))

/* ---- two cases ---- */

static long long sw2_dense(int x) {
  /* With no default label, other values leave the switch and reach the return below it. The sweep
     makes 6 calls around the cases and 21 with far-off values, 27 in all; 0 and 1 are each met
     three times, which gives 6 hits. */
  switch (x) { case 0: return 10; case 1: return 11; }
  return MISS;
}
static long long sw2_hole(int x) {
  /* The missing 5 is approached from both sides, as 4 + 1 and as 6 - 1, and must miss both times.
     Of 27 calls, just the two exact values hit. */
  switch (x) { case 4: return 40; case 6: return 60; default: return MISS; }
}
static long long sw2_sparse(int x) {
  /* The labels lie 99999 apart with nothing between them. The value 1 is hit twice, once from the
     list and once from far_values, and 100000 once, so the sweep shows 3 hits. */
  switch (x) { case 1: return 1; case 100000: return 2; default: return MISS; }
}
static long long sw2_limits(int x) { /* the width of the range overflows int */
  /* INT_MAX - INT_MIN is 2^32 - 1, which needs an unsigned 32-bit or a wider type. The steps to
     INT_MIN - 1 and INT_MAX + 1 are refused by in_type, so this sweep makes 25 calls instead of
     27, and 4 of them hit. */
  switch (x) { case INT_MIN: return 1; case INT_MAX: return 2; default: return MISS; }
}
/* The call_ adapters give switches with different selector types one signature, so that sweep can
   take any of them. The cast does not change the value, since probe has already checked that it
   fits the type named by the kind; a kind wider than the cast would let distinct selectors fold
   together unseen. */
static long long call_sw2_dense(unsigned long long b) { return sw2_dense((int)b); }
static long long call_sw2_hole(unsigned long long b) { return sw2_hole((int)b); }
static long long call_sw2_sparse(unsigned long long b) { return sw2_sparse((int)b); }
static long long call_sw2_limits(unsigned long long b) { return sw2_limits((int)b); }
/* The _cases lists repeat the labels of their switches by hand, and nothing ties the two together.
   A label missing from the list would be tried just by chance, as a neighbour or a far-off value,
   so both have to be changed together. */
static const long long sw2_dense_cases[] = {0, 1};
static const long long sw2_hole_cases[] = {4, 6};
static const long long sw2_sparse_cases[] = {1, 100000};
static const long long sw2_limits_cases[] = {INT_MIN, INT_MAX};

static void group_two(void) {
  group_begin();
  SWEEP(sw2_dense, K_INT, sw2_dense_cases);
  SWEEP(sw2_hole, K_INT, sw2_hole_cases);
  SWEEP(sw2_sparse, K_INT, sw2_sparse_cases);
  SWEEP(sw2_limits, K_INT, sw2_limits_cases);
  /* These direct calls print plain results beside the hashes, which makes a failure easier to
     place: 11, then MISS for the hole at 5, then 1 and 2 for the two limits. They do not enter the
     checksum. */
  printf("sw2_dense(1)=%lld sw2_hole(5)=%lld sw2_limits(INT_MIN)=%lld sw2_limits(INT_MAX)=%lld\n",
         sw2_dense(1 + (int)vzero), sw2_hole(5 + (int)vzero),
         sw2_limits(INT_MIN + (int)vzero), sw2_limits(INT_MAX + (int)vzero));
  group_end("two");
}

/* ---- ten cases ---- */

static long long sw10_dense(int x) {
  switch (x) {
    /* Results repeat on purpose-neutral terms: cases 1 and 3 both give 1, and cases 4 and 8 both
       give 5, so a result does not always name its case. The sweep makes 51 calls with 31 hits, 28
       from the list and 3 from the far-off 0, 1 and 2. */
    case 0: return 3; case 1: return 1; case 2: return 4; case 3: return 1; case 4: return 5;
    case 5: return 9; case 6: return 2; case 7: return 6; case 8: return 5; case 9: return 35;
    default: return MISS;
  }
}
static long long sw10_from1000(int x) {
  switch (x) {
    /* The run starts at 1000, so a table indexed from the lowest label needs that base taken off
       first; 999 and 1010 are the nearest misses. Results are character codes widened from int. */
    case 1000: return 'a'; case 1001: return 'b'; case 1002: return 'c'; case 1003: return 'd';
    case 1004: return 'e'; case 1005: return 'f'; case 1006: return 'g'; case 1007: return 'h';
    case 1008: return 'i'; case 1009: return 'j';
    default: return MISS;
  }
}
static long long sw10_holes(int x) { /* every fourth value of 1000..1040 */
  switch (x) {
    case 1000: return 100; case 1004: return 104; case 1008: return 108; case 1012: return 112;
    case 1016: return 116; case 1020: return 120; case 1024: return 124; case 1028: return 128;
    /* 1036 has no label, which makes the last gap 8 wide instead of 4. The result is x - 900
       throughout, and since no two labels are adjacent, just 10 of the 51 calls hit. */
    case 1032: return 132; case 1040: return 140;
    default: return MISS;
  }
}
static long long sw10_negative(int x) {
  switch (x) {
    /* The result is -10 * x, so a selector taken with the wrong sign or offset gives a visibly
       different number. Case 0 returns 0, which still counts as a hit because it differs from
       MISS. */
    case -5: return 50; case -4: return 40; case -3: return 30; case -2: return 20;
    case -1: return 10; case 0: return 0; case 1: return -10; case 2: return -20;
    case 3: return -30; case 4: return -40;
    default: return MISS;
  }
}
static long long sw10_sparse(int x) {
  switch (x) {
    /* The labels stand in no numeric order and include both int limits, so source order says
       nothing about value order. The sweep makes 49 calls: 28 from the list, because two
       neighbours fall outside int, and 21 far-off ones. It hits 14 times, 10 from the list and 4
       from far_values. */
    case 1: return 1; case 1000: return 2; case 100000: return 3; case -5000000: return 4;
    case 77: return 5; case INT_MAX: return 6; case INT_MIN: return 7; case -1: return 8;
    case 123456789: return 9; case 65536: return 10;
    default: return MISS;
  }
}
static long long sw10_int_top(int x) { /* the range ends at INT_MAX */
  switch (x) {
    /* Ten consecutive values from INT_MAX - 9 upward. An upper bound computed as the last label
       plus one would overflow int here, and the sweep itself drops INT_MAX + 1. */
    case 2147483638: return 1; case 2147483639: return 2; case 2147483640: return 3;
    case 2147483641: return 4; case 2147483642: return 5; case 2147483643: return 6;
    case 2147483644: return 7; case 2147483645: return 8; case 2147483646: return 9;
    case INT_MAX: return 10;
    default: return MISS;
  }
}
static long long sw10_int_bottom(int x) { /* the range starts at INT_MIN, one hole */
  switch (x) {
    case INT_MIN: return 1; case -2147483647: return 2; case -2147483646: return 3;
    /* INT_MIN + 4, written -2147483644, has no label, and the result 5 is left out with it: the
       result is the distance from INT_MIN plus one. So -2147483643, at distance 5, gives 6. */
    case -2147483645: return 4; case -2147483643: return 6; case -2147483642: return 7;
    case -2147483641: return 8; case -2147483640: return 9; case -2147483639: return 10;
    case -2147483638: return 11;
    default: return MISS;
  }
}
static long long call_sw10_dense(unsigned long long b) { return sw10_dense((int)b); }
static long long call_sw10_from1000(unsigned long long b) { return sw10_from1000((int)b); }
static long long call_sw10_holes(unsigned long long b) { return sw10_holes((int)b); }
static long long call_sw10_negative(unsigned long long b) { return sw10_negative((int)b); }
static long long call_sw10_sparse(unsigned long long b) { return sw10_sparse((int)b); }
static long long call_sw10_int_top(unsigned long long b) { return sw10_int_top((int)b); }
static long long call_sw10_int_bottom(unsigned long long b) { return sw10_int_bottom((int)b); }
static const long long sw10_dense_cases[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
static const long long sw10_from1000_cases[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009};
static const long long sw10_holes_cases[] = {1000, 1004, 1008, 1012, 1016, 1020, 1024, 1028, 1032, 1040};
static const long long sw10_negative_cases[] = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4};
static const long long sw10_sparse_cases[] = {1, 1000, 100000, -5000000, 77, INT_MAX, INT_MIN, -1, 123456789, 65536};
static const long long sw10_int_top_cases[] = {2147483638, 2147483639, 2147483640, 2147483641,
  2147483642, 2147483643, 2147483644, 2147483645, 2147483646, INT_MAX};
/* INT_MIN is named by its macro because the digits 2147483648 do not fit in int, so a minus sign
   in front of them would apply to a wider constant. */
static const long long sw10_int_bottom_cases[] = {INT_MIN, -2147483647, -2147483646, -2147483645,
  -2147483643, -2147483642, -2147483641, -2147483640, -2147483639, -2147483638};

static void group_ten(void) {
  group_begin();
  SWEEP(sw10_dense, K_INT, sw10_dense_cases);
  SWEEP(sw10_from1000, K_INT, sw10_from1000_cases);
  SWEEP(sw10_holes, K_INT, sw10_holes_cases);
  SWEEP(sw10_negative, K_INT, sw10_negative_cases);
  SWEEP(sw10_sparse, K_INT, sw10_sparse_cases);
  SWEEP(sw10_int_top, K_INT, sw10_int_top_cases);
  SWEEP(sw10_int_bottom, K_INT, sw10_int_bottom_cases);
  /* Reads the volatile once and reuses the copy, which is still a run-time value to the compiler. */
  int z = (int)vzero;
  /* Expected results are 35, MISS for the hole at 1036, 50, and MISS for the hole at INT_MIN + 4. */
  printf("sw10_dense(9)=%lld sw10_holes(1036)=%lld sw10_negative(-5)=%lld sw10_int_bottom(INT_MIN+4)=%lld\n",
         sw10_dense(9 + z), sw10_holes(1036 + z), sw10_negative(-5 + z), sw10_int_bottom(-2147483644 + z));
  group_end("ten");
}

/* ---- three hundred cases ---- */

static long long sw300_dense(int x) { /* -150..149 */
  /* The results follow a rule, so a changed entry can be checked: each is 7919 more than the one
     before, less 100003 when the sum passes that. After 95028 for -139 comes 102947 - 100003 =
     2944 for -138. They stay positive and so cannot equal MISS, and no two labels share a result,
     so landing one entry off is seen. */
  switch (x) {
    case -150: return 7919; case -149: return 15838; case -148: return 23757; case -147: return 31676; case -146: return 39595;
    case -145: return 47514; case -144: return 55433; case -143: return 63352; case -142: return 71271; case -141: return 79190;
    case -140: return 87109; case -139: return 95028; case -138: return 2944; case -137: return 10863; case -136: return 18782;
    case -135: return 26701; case -134: return 34620; case -133: return 42539; case -132: return 50458; case -131: return 58377;
    case -130: return 66296; case -129: return 74215; case -128: return 82134; case -127: return 90053; case -126: return 97972;
    case -125: return 5888; case -124: return 13807; case -123: return 21726; case -122: return 29645; case -121: return 37564;
    case -120: return 45483; case -119: return 53402; case -118: return 61321; case -117: return 69240; case -116: return 77159;
    case -115: return 85078; case -114: return 92997; case -113: return 913; case -112: return 8832; case -111: return 16751;
    case -110: return 24670; case -109: return 32589; case -108: return 40508; case -107: return 48427; case -106: return 56346;
    case -105: return 64265; case -104: return 72184; case -103: return 80103; case -102: return 88022; case -101: return 95941;
    case -100: return 3857; case -99: return 11776; case -98: return 19695; case -97: return 27614; case -96: return 35533;
    case -95: return 43452; case -94: return 51371; case -93: return 59290; case -92: return 67209; case -91: return 75128;
    case -90: return 83047; case -89: return 90966; case -88: return 98885; case -87: return 6801; case -86: return 14720;
    case -85: return 22639; case -84: return 30558; case -83: return 38477; case -82: return 46396; case -81: return 54315;
    case -80: return 62234; case -79: return 70153; case -78: return 78072; case -77: return 85991; case -76: return 93910;
    case -75: return 1826; case -74: return 9745; case -73: return 17664; case -72: return 25583; case -71: return 33502;
    case -70: return 41421; case -69: return 49340; case -68: return 57259; case -67: return 65178; case -66: return 73097;
    case -65: return 81016; case -64: return 88935; case -63: return 96854; case -62: return 4770; case -61: return 12689;
    case -60: return 20608; case -59: return 28527; case -58: return 36446; case -57: return 44365; case -56: return 52284;
    case -55: return 60203; case -54: return 68122; case -53: return 76041; case -52: return 83960; case -51: return 91879;
    case -50: return 99798; case -49: return 7714; case -48: return 15633; case -47: return 23552; case -46: return 31471;
    case -45: return 39390; case -44: return 47309; case -43: return 55228; case -42: return 63147; case -41: return 71066;
    case -40: return 78985; case -39: return 86904; case -38: return 94823; case -37: return 2739; case -36: return 10658;
    case -35: return 18577; case -34: return 26496; case -33: return 34415; case -32: return 42334; case -31: return 50253;
    case -30: return 58172; case -29: return 66091; case -28: return 74010; case -27: return 81929; case -26: return 89848;
    case -25: return 97767; case -24: return 5683; case -23: return 13602; case -22: return 21521; case -21: return 29440;
    case -20: return 37359; case -19: return 45278; case -18: return 53197; case -17: return 61116; case -16: return 69035;
    case -15: return 76954; case -14: return 84873; case -13: return 92792; case -12: return 708; case -11: return 8627;
    case -10: return 16546; case -9: return 24465; case -8: return 32384; case -7: return 40303; case -6: return 48222;
    case -5: return 56141; case -4: return 64060; case -3: return 71979; case -2: return 79898; case -1: return 87817;
    /* The labels run through zero without a gap, so the position of a label is x + 150: 0 is the
       151st entry and 149 the 300th. */
    case 0: return 95736; case 1: return 3652; case 2: return 11571; case 3: return 19490; case 4: return 27409;
    case 5: return 35328; case 6: return 43247; case 7: return 51166; case 8: return 59085; case 9: return 67004;
    case 10: return 74923; case 11: return 82842; case 12: return 90761; case 13: return 98680; case 14: return 6596;
    case 15: return 14515; case 16: return 22434; case 17: return 30353; case 18: return 38272; case 19: return 46191;
    case 20: return 54110; case 21: return 62029; case 22: return 69948; case 23: return 77867; case 24: return 85786;
    case 25: return 93705; case 26: return 1621; case 27: return 9540; case 28: return 17459; case 29: return 25378;
    case 30: return 33297; case 31: return 41216; case 32: return 49135; case 33: return 57054; case 34: return 64973;
    case 35: return 72892; case 36: return 80811; case 37: return 88730; case 38: return 96649; case 39: return 4565;
    case 40: return 12484; case 41: return 20403; case 42: return 28322; case 43: return 36241; case 44: return 44160;
    case 45: return 52079; case 46: return 59998; case 47: return 67917; case 48: return 75836; case 49: return 83755;
    case 50: return 91674; case 51: return 99593; case 52: return 7509; case 53: return 15428; case 54: return 23347;
    case 55: return 31266; case 56: return 39185; case 57: return 47104; case 58: return 55023; case 59: return 62942;
    case 60: return 70861; case 61: return 78780; case 62: return 86699; case 63: return 94618; case 64: return 2534;
    case 65: return 10453; case 66: return 18372; case 67: return 26291; case 68: return 34210; case 69: return 42129;
    case 70: return 50048; case 71: return 57967; case 72: return 65886; case 73: return 73805; case 74: return 81724;
    case 75: return 89643; case 76: return 97562; case 77: return 5478; case 78: return 13397; case 79: return 21316;
    case 80: return 29235; case 81: return 37154; case 82: return 45073; case 83: return 52992; case 84: return 60911;
    case 85: return 68830; case 86: return 76749; case 87: return 84668; case 88: return 92587; case 89: return 503;
    case 90: return 8422; case 91: return 16341; case 92: return 24260; case 93: return 32179; case 94: return 40098;
    case 95: return 48017; case 96: return 55936; case 97: return 63855; case 98: return 71774; case 99: return 79693;
    case 100: return 87612; case 101: return 95531; case 102: return 3447; case 103: return 11366; case 104: return 19285;
    case 105: return 27204; case 106: return 35123; case 107: return 43042; case 108: return 50961; case 109: return 58880;
    case 110: return 66799; case 111: return 74718; case 112: return 82637; case 113: return 90556; case 114: return 98475;
    case 115: return 6391; case 116: return 14310; case 117: return 22229; case 118: return 30148; case 119: return 38067;
    case 120: return 45986; case 121: return 53905; case 122: return 61824; case 123: return 69743; case 124: return 77662;
    case 125: return 85581; case 126: return 93500; case 127: return 1416; case 128: return 9335; case 129: return 17254;
    case 130: return 25173; case 131: return 33092; case 132: return 41011; case 133: return 48930; case 134: return 56849;
    case 135: return 64768; case 136: return 72687; case 137: return 80606; case 138: return 88525; case 139: return 96444;
    case 140: return 4360; case 141: return 12279; case 142: return 20198; case 143: return 28117; case 144: return 36036;
    case 145: return 43955; case 146: return 51874; case 147: return 59793; case 148: return 67712; case 149: return 75631;
    default: return MISS;
  }
}
/* Holds the same 300 labels in ascending order. Since they are consecutive, most selectors are
   tried three times: 900 calls from the list and 21 far-off ones give 921, with 907 hits. The
   misses nearest the range are -151 and 150. */
static const long long sw300_dense_cases[] = {
  -150, -149, -148, -147, -146, -145, -144, -143, -142, -141, -140, -139,
  -138, -137, -136, -135, -134, -133, -132, -131, -130, -129, -128, -127,
  -126, -125, -124, -123, -122, -121, -120, -119, -118, -117, -116, -115,
  -114, -113, -112, -111, -110, -109, -108, -107, -106, -105, -104, -103,
  -102, -101, -100, -99, -98, -97, -96, -95, -94, -93, -92, -91,
  -90, -89, -88, -87, -86, -85, -84, -83, -82, -81, -80, -79,
  -78, -77, -76, -75, -74, -73, -72, -71, -70, -69, -68, -67,
  -66, -65, -64, -63, -62, -61, -60, -59, -58, -57, -56, -55,
  -54, -53, -52, -51, -50, -49, -48, -47, -46, -45, -44, -43,
  -42, -41, -40, -39, -38, -37, -36, -35, -34, -33, -32, -31,
  -30, -29, -28, -27, -26, -25, -24, -23, -22, -21, -20, -19,
  -18, -17, -16, -15, -14, -13, -12, -11, -10, -9, -8, -7,
  -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5,
  6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
  18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
  30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
  42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
  54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
  66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77,
  78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89,
  90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101,
  102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
  114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125,
  126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137,
  138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149,
};
static long long call_sw300_dense(unsigned long long b) { return sw300_dense((int)b); }

static long long sw300_holes(int x) { /* every third value of 0..897 */
  switch (x) {
    /* Uses the step of 7919 again, but starts at 7920, so each result is one more than the entry
       at the same position in sw300_dense. A jump into the wrong one of the two switches would
       therefore show. */
    case 0: return 7920; case 3: return 15839; case 6: return 23758; case 9: return 31677; case 12: return 39596;
    case 15: return 47515; case 18: return 55434; case 21: return 63353; case 24: return 71272; case 27: return 79191;
    case 30: return 87110; case 33: return 95029; case 36: return 2945; case 39: return 10864; case 42: return 18783;
    case 45: return 26702; case 48: return 34621; case 51: return 42540; case 54: return 50459; case 57: return 58378;
    case 60: return 66297; case 63: return 74216; case 66: return 82135; case 69: return 90054; case 72: return 97973;
    case 75: return 5889; case 78: return 13808; case 81: return 21727; case 84: return 29646; case 87: return 37565;
    case 90: return 45484; case 93: return 53403; case 96: return 61322; case 99: return 69241; case 102: return 77160;
    case 105: return 85079; case 108: return 92998; case 111: return 914; case 114: return 8833; case 117: return 16752;
    case 120: return 24671; case 123: return 32590; case 126: return 40509; case 129: return 48428; case 132: return 56347;
    case 135: return 64266; case 138: return 72185; case 141: return 80104; case 144: return 88023; case 147: return 95942;
    case 150: return 3858; case 153: return 11777; case 156: return 19696; case 159: return 27615; case 162: return 35534;
    case 165: return 43453; case 168: return 51372; case 171: return 59291; case 174: return 67210; case 177: return 75129;
    case 180: return 83048; case 183: return 90967; case 186: return 98886; case 189: return 6802; case 192: return 14721;
    case 195: return 22640; case 198: return 30559; case 201: return 38478; case 204: return 46397; case 207: return 54316;
    case 210: return 62235; case 213: return 70154; case 216: return 78073; case 219: return 85992; case 222: return 93911;
    case 225: return 1827; case 228: return 9746; case 231: return 17665; case 234: return 25584; case 237: return 33503;
    case 240: return 41422; case 243: return 49341; case 246: return 57260; case 249: return 65179; case 252: return 73098;
    case 255: return 81017; case 258: return 88936; case 261: return 96855; case 264: return 4771; case 267: return 12690;
    case 270: return 20609; case 273: return 28528; case 276: return 36447; case 279: return 44366; case 282: return 52285;
    case 285: return 60204; case 288: return 68123; case 291: return 76042; case 294: return 83961; case 297: return 91880;
    case 300: return 99799; case 303: return 7715; case 306: return 15634; case 309: return 23553; case 312: return 31472;
    case 315: return 39391; case 318: return 47310; case 321: return 55229; case 324: return 63148; case 327: return 71067;
    case 330: return 78986; case 333: return 86905; case 336: return 94824; case 339: return 2740; case 342: return 10659;
    case 345: return 18578; case 348: return 26497; case 351: return 34416; case 354: return 42335; case 357: return 50254;
    case 360: return 58173; case 363: return 66092; case 366: return 74011; case 369: return 81930; case 372: return 89849;
    case 375: return 97768; case 378: return 5684; case 381: return 13603; case 384: return 21522; case 387: return 29441;
    case 390: return 37360; case 393: return 45279; case 396: return 53198; case 399: return 61117; case 402: return 69036;
    case 405: return 76955; case 408: return 84874; case 411: return 92793; case 414: return 709; case 417: return 8628;
    case 420: return 16547; case 423: return 24466; case 426: return 32385; case 429: return 40304; case 432: return 48223;
    case 435: return 56142; case 438: return 64061; case 441: return 71980; case 444: return 79899; case 447: return 87818;
    case 450: return 95737; case 453: return 3653; case 456: return 11572; case 459: return 19491; case 462: return 27410;
    case 465: return 35329; case 468: return 43248; case 471: return 51167; case 474: return 59086; case 477: return 67005;
    case 480: return 74924; case 483: return 82843; case 486: return 90762; case 489: return 98681; case 492: return 6597;
    case 495: return 14516; case 498: return 22435; case 501: return 30354; case 504: return 38273; case 507: return 46192;
    case 510: return 54111; case 513: return 62030; case 516: return 69949; case 519: return 77868; case 522: return 85787;
    case 525: return 93706; case 528: return 1622; case 531: return 9541; case 534: return 17460; case 537: return 25379;
    case 540: return 33298; case 543: return 41217; case 546: return 49136; case 549: return 57055; case 552: return 64974;
    case 555: return 72893; case 558: return 80812; case 561: return 88731; case 564: return 96650; case 567: return 4566;
    case 570: return 12485; case 573: return 20404; case 576: return 28323; case 579: return 36242; case 582: return 44161;
    case 585: return 52080; case 588: return 59999; case 591: return 67918; case 594: return 75837; case 597: return 83756;
    case 600: return 91675; case 603: return 99594; case 606: return 7510; case 609: return 15429; case 612: return 23348;
    case 615: return 31267; case 618: return 39186; case 621: return 47105; case 624: return 55024; case 627: return 62943;
    case 630: return 70862; case 633: return 78781; case 636: return 86700; case 639: return 94619; case 642: return 2535;
    case 645: return 10454; case 648: return 18373; case 651: return 26292; case 654: return 34211; case 657: return 42130;
    case 660: return 50049; case 663: return 57968; case 666: return 65887; case 669: return 73806; case 672: return 81725;
    case 675: return 89644; case 678: return 97563; case 681: return 5479; case 684: return 13398; case 687: return 21317;
    case 690: return 29236; case 693: return 37155; case 696: return 45074; case 699: return 52993; case 702: return 60912;
    case 705: return 68831; case 708: return 76750; case 711: return 84669; case 714: return 92588; case 717: return 504;
    case 720: return 8423; case 723: return 16342; case 726: return 24261; case 729: return 32180; case 732: return 40099;
    case 735: return 48018; case 738: return 55937; case 741: return 63856; case 744: return 71775; case 747: return 79694;
    case 750: return 87613; case 753: return 95532; case 756: return 3448; case 759: return 11367; case 762: return 19286;
    case 765: return 27205; case 768: return 35124; case 771: return 43043; case 774: return 50962; case 777: return 58881;
    case 780: return 66800; case 783: return 74719; case 786: return 82638; case 789: return 90557; case 792: return 98476;
    case 795: return 6392; case 798: return 14311; case 801: return 22230; case 804: return 30149; case 807: return 38068;
    case 810: return 45987; case 813: return 53906; case 816: return 61825; case 819: return 69744; case 822: return 77663;
    case 825: return 85582; case 828: return 93501; case 831: return 1417; case 834: return 9336; case 837: return 17255;
    case 840: return 25174; case 843: return 33093; case 846: return 41012; case 849: return 48931; case 852: return 56850;
    case 855: return 64769; case 858: return 72688; case 861: return 80607; case 864: return 88526; case 867: return 96445;
    case 870: return 4361; case 873: return 12280; case 876: return 20199; case 879: return 28118; case 882: return 36037;
    /* The highest label is 897, at position 300. 898 is inside no gap but past the end, and
       group_three_hundred prints it as a miss. */
    case 885: return 43956; case 888: return 51875; case 891: return 59794; case 894: return 67713; case 897: return 75632;
    default: return MISS;
  }
}
/* Both neighbours of each entry are holes, so the list gives 300 hits in 900 calls. far_values
   adds two more, 0 and 255, for 302 hits in 921 calls. */
static const long long sw300_holes_cases[] = {
  0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33,
  36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69,
  72, 75, 78, 81, 84, 87, 90, 93, 96, 99, 102, 105,
  108, 111, 114, 117, 120, 123, 126, 129, 132, 135, 138, 141,
  144, 147, 150, 153, 156, 159, 162, 165, 168, 171, 174, 177,
  180, 183, 186, 189, 192, 195, 198, 201, 204, 207, 210, 213,
  216, 219, 222, 225, 228, 231, 234, 237, 240, 243, 246, 249,
  252, 255, 258, 261, 264, 267, 270, 273, 276, 279, 282, 285,
  288, 291, 294, 297, 300, 303, 306, 309, 312, 315, 318, 321,
  324, 327, 330, 333, 336, 339, 342, 345, 348, 351, 354, 357,
  360, 363, 366, 369, 372, 375, 378, 381, 384, 387, 390, 393,
  396, 399, 402, 405, 408, 411, 414, 417, 420, 423, 426, 429,
  432, 435, 438, 441, 444, 447, 450, 453, 456, 459, 462, 465,
  468, 471, 474, 477, 480, 483, 486, 489, 492, 495, 498, 501,
  504, 507, 510, 513, 516, 519, 522, 525, 528, 531, 534, 537,
  540, 543, 546, 549, 552, 555, 558, 561, 564, 567, 570, 573,
  576, 579, 582, 585, 588, 591, 594, 597, 600, 603, 606, 609,
  612, 615, 618, 621, 624, 627, 630, 633, 636, 639, 642, 645,
  648, 651, 654, 657, 660, 663, 666, 669, 672, 675, 678, 681,
  684, 687, 690, 693, 696, 699, 702, 705, 708, 711, 714, 717,
  720, 723, 726, 729, 732, 735, 738, 741, 744, 747, 750, 753,
  756, 759, 762, 765, 768, 771, 774, 777, 780, 783, 786, 789,
  792, 795, 798, 801, 804, 807, 810, 813, 816, 819, 822, 825,
  828, 831, 834, 837, 840, 843, 846, 849, 852, 855, 858, 861,
  864, 867, 870, 873, 876, 879, 882, 885, 888, 891, 894, 897,
};
static long long call_sw300_holes(unsigned long long b) { return sw300_holes((int)b); }

static long long sw300_sparse(int x) { /* -5000000 up to about 85 million */
  switch (x) {
    /* The labels follow 1009 * i * i - 5000000 for i from 0 to 299, so the gaps widen steadily
       from 1009 to 602373 and no fixed stride fits them. For i = 2 this is 4036 - 5000000 =
       -4995964. Results start at 7921 and step by 7919 as before. */
    case -5000000: return 7921; case -4998991: return 15840; case -4995964: return 23759; case -4990919: return 31678; case -4983856: return 39597;
    case -4974775: return 47516; case -4963676: return 55435; case -4950559: return 63354; case -4935424: return 71273; case -4918271: return 79192;
    case -4899100: return 87111; case -4877911: return 95030; case -4854704: return 2946; case -4829479: return 10865; case -4802236: return 18784;
    case -4772975: return 26703; case -4741696: return 34622; case -4708399: return 42541; case -4673084: return 50460; case -4635751: return 58379;
    case -4596400: return 66298; case -4555031: return 74217; case -4511644: return 82136; case -4466239: return 90055; case -4418816: return 97974;
    case -4369375: return 5890; case -4317916: return 13809; case -4264439: return 21728; case -4208944: return 29647; case -4151431: return 37566;
    case -4091900: return 45485; case -4030351: return 53404; case -3966784: return 61323; case -3901199: return 69242; case -3833596: return 77161;
    case -3763975: return 85080; case -3692336: return 92999; case -3618679: return 915; case -3543004: return 8834; case -3465311: return 16753;
    case -3385600: return 24672; case -3303871: return 32591; case -3220124: return 40510; case -3134359: return 48429; case -3046576: return 56348;
    case -2956775: return 64267; case -2864956: return 72186; case -2771119: return 80105; case -2675264: return 88024; case -2577391: return 95943;
    case -2477500: return 3859; case -2375591: return 11778; case -2271664: return 19697; case -2165719: return 27616; case -2057756: return 35535;
    case -1947775: return 43454; case -1835776: return 51373; case -1721759: return 59292; case -1605724: return 67211; case -1487671: return 75130;
    case -1367600: return 83049; case -1245511: return 90968; case -1121404: return 98887; case -995279: return 6803; case -867136: return 14722;
    case -736975: return 22641; case -604796: return 30560; case -470599: return 38479; case -334384: return 46398; case -196151: return 54317;
    /* The labels change sign between -55900 and 86369, so 0 itself is not a case, and the small
       far-off values all miss. */
    case -55900: return 62236; case 86369: return 70155; case 230656: return 78074; case 376961: return 85993; case 525284: return 93912;
    case 675625: return 1828; case 827984: return 9747; case 982361: return 17666; case 1138756: return 25585; case 1297169: return 33504;
    case 1457600: return 41423; case 1620049: return 49342; case 1784516: return 57261; case 1951001: return 65180; case 2119504: return 73099;
    case 2290025: return 81018; case 2462564: return 88937; case 2637121: return 96856; case 2813696: return 4772; case 2992289: return 12691;
    case 3172900: return 20610; case 3355529: return 28529; case 3540176: return 36448; case 3726841: return 44367; case 3915524: return 52286;
    case 4106225: return 60205; case 4298944: return 68124; case 4493681: return 76043; case 4690436: return 83962; case 4889209: return 91881;
    case 5090000: return 99800; case 5292809: return 7716; case 5497636: return 15635; case 5704481: return 23554; case 5913344: return 31473;
    case 6124225: return 39392; case 6337124: return 47311; case 6552041: return 55230; case 6768976: return 63149; case 6987929: return 71068;
    case 7208900: return 78987; case 7431889: return 86906; case 7656896: return 94825; case 7883921: return 2741; case 8112964: return 10660;
    case 8344025: return 18579; case 8577104: return 26498; case 8812201: return 34417; case 9049316: return 42336; case 9288449: return 50255;
    case 9529600: return 58174; case 9772769: return 66093; case 10017956: return 74012; case 10265161: return 81931; case 10514384: return 89850;
    case 10765625: return 97769; case 11018884: return 5685; case 11274161: return 13604; case 11531456: return 21523; case 11790769: return 29442;
    case 12052100: return 37361; case 12315449: return 45280; case 12580816: return 53199; case 12848201: return 61118; case 13117604: return 69037;
    case 13389025: return 76956; case 13662464: return 84875; case 13937921: return 92794; case 14215396: return 710; case 14494889: return 8629;
    case 14776400: return 16548; case 15059929: return 24467; case 15345476: return 32386; case 15633041: return 40305; case 15922624: return 48224;
    case 16214225: return 56143; case 16507844: return 64062; case 16803481: return 71981; case 17101136: return 79900; case 17400809: return 87819;
    case 17702500: return 95738; case 18006209: return 3654; case 18311936: return 11573; case 18619681: return 19492; case 18929444: return 27411;
    case 19241225: return 35330; case 19555024: return 43249; case 19870841: return 51168; case 20188676: return 59087; case 20508529: return 67006;
    case 20830400: return 74925; case 21154289: return 82844; case 21480196: return 90763; case 21808121: return 98682; case 22138064: return 6598;
    case 22470025: return 14517; case 22804004: return 22436; case 23140001: return 30355; case 23478016: return 38274; case 23818049: return 46193;
    case 24160100: return 54112; case 24504169: return 62031; case 24850256: return 69950; case 25198361: return 77869; case 25548484: return 85788;
    case 25900625: return 93707; case 26254784: return 1623; case 26610961: return 9542; case 26969156: return 17461; case 27329369: return 25380;
    case 27691600: return 33299; case 28055849: return 41218; case 28422116: return 49137; case 28790401: return 57056; case 29160704: return 64975;
    case 29533025: return 72894; case 29907364: return 80813; case 30283721: return 88732; case 30662096: return 96651; case 31042489: return 4567;
    case 31424900: return 12486; case 31809329: return 20405; case 32195776: return 28324; case 32584241: return 36243; case 32974724: return 44162;
    case 33367225: return 52081; case 33761744: return 60000; case 34158281: return 67919; case 34556836: return 75838; case 34957409: return 83757;
    case 35360000: return 91676; case 35764609: return 99595; case 36171236: return 7511; case 36579881: return 15430; case 36990544: return 23349;
    case 37403225: return 31268; case 37817924: return 39187; case 38234641: return 47106; case 38653376: return 55025; case 39074129: return 62944;
    case 39496900: return 70863; case 39921689: return 78782; case 40348496: return 86701; case 40777321: return 94620; case 41208164: return 2536;
    case 41641025: return 10455; case 42075904: return 18374; case 42512801: return 26293; case 42951716: return 34212; case 43392649: return 42131;
    case 43835600: return 50050; case 44280569: return 57969; case 44727556: return 65888; case 45176561: return 73807; case 45627584: return 81726;
    case 46080625: return 89645; case 46535684: return 97564; case 46992761: return 5480; case 47451856: return 13399; case 47912969: return 21318;
    case 48376100: return 29237; case 48841249: return 37156; case 49308416: return 45075; case 49777601: return 52994; case 50248804: return 60913;
    case 50722025: return 68832; case 51197264: return 76751; case 51674521: return 84670; case 52153796: return 92589; case 52635089: return 505;
    case 53118400: return 8424; case 53603729: return 16343; case 54091076: return 24262; case 54580441: return 32181; case 55071824: return 40100;
    case 55565225: return 48019; case 56060644: return 55938; case 56558081: return 63857; case 57057536: return 71776; case 57559009: return 79695;
    case 58062500: return 87614; case 58568009: return 95533; case 59075536: return 3449; case 59585081: return 11368; case 60096644: return 19287;
    case 60610225: return 27206; case 61125824: return 35125; case 61643441: return 43044; case 62163076: return 50963; case 62684729: return 58882;
    case 63208400: return 66801; case 63734089: return 74720; case 64261796: return 82639; case 64791521: return 90558; case 65323264: return 98477;
    case 65857025: return 6393; case 66392804: return 14312; case 66930601: return 22231; case 67470416: return 30150; case 68012249: return 38069;
    case 68556100: return 45988; case 69101969: return 53907; case 69649856: return 61826; case 70199761: return 69745; case 70751684: return 77664;
    case 71305625: return 85583; case 71861584: return 93502; case 72419561: return 1418; case 72979556: return 9337; case 73541569: return 17256;
    case 74105600: return 25175; case 74671649: return 33094; case 75239716: return 41013; case 75809801: return 48932; case 76381904: return 56851;
    case 76956025: return 64770; case 77532164: return 72689; case 78110321: return 80608; case 78690496: return 88527; case 79272689: return 96446;
    case 79856900: return 4362; case 80443129: return 12281; case 81031376: return 20200; case 81621641: return 28119; case 82213924: return 36038;
    case 82808225: return 43957; case 83404544: return 51876; case 84002881: return 59795; case 84603236: return 67714; case 85205609: return 75633;
    default: return MISS;
  }
}
/* Kept in ascending order like the labels. No neighbour and no far-off value coincides with a
   label, so the 921 calls give exactly 300 hits. */
static const long long sw300_sparse_cases[] = {
  -5000000, -4998991, -4995964, -4990919, -4983856, -4974775, -4963676, -4950559, -4935424, -4918271, -4899100, -4877911,
  -4854704, -4829479, -4802236, -4772975, -4741696, -4708399, -4673084, -4635751, -4596400, -4555031, -4511644, -4466239,
  -4418816, -4369375, -4317916, -4264439, -4208944, -4151431, -4091900, -4030351, -3966784, -3901199, -3833596, -3763975,
  -3692336, -3618679, -3543004, -3465311, -3385600, -3303871, -3220124, -3134359, -3046576, -2956775, -2864956, -2771119,
  -2675264, -2577391, -2477500, -2375591, -2271664, -2165719, -2057756, -1947775, -1835776, -1721759, -1605724, -1487671,
  -1367600, -1245511, -1121404, -995279, -867136, -736975, -604796, -470599, -334384, -196151, -55900, 86369,
  230656, 376961, 525284, 675625, 827984, 982361, 1138756, 1297169, 1457600, 1620049, 1784516, 1951001,
  2119504, 2290025, 2462564, 2637121, 2813696, 2992289, 3172900, 3355529, 3540176, 3726841, 3915524, 4106225,
  4298944, 4493681, 4690436, 4889209, 5090000, 5292809, 5497636, 5704481, 5913344, 6124225, 6337124, 6552041,
  6768976, 6987929, 7208900, 7431889, 7656896, 7883921, 8112964, 8344025, 8577104, 8812201, 9049316, 9288449,
  9529600, 9772769, 10017956, 10265161, 10514384, 10765625, 11018884, 11274161, 11531456, 11790769, 12052100, 12315449,
  12580816, 12848201, 13117604, 13389025, 13662464, 13937921, 14215396, 14494889, 14776400, 15059929, 15345476, 15633041,
  15922624, 16214225, 16507844, 16803481, 17101136, 17400809, 17702500, 18006209, 18311936, 18619681, 18929444, 19241225,
  19555024, 19870841, 20188676, 20508529, 20830400, 21154289, 21480196, 21808121, 22138064, 22470025, 22804004, 23140001,
  23478016, 23818049, 24160100, 24504169, 24850256, 25198361, 25548484, 25900625, 26254784, 26610961, 26969156, 27329369,
  27691600, 28055849, 28422116, 28790401, 29160704, 29533025, 29907364, 30283721, 30662096, 31042489, 31424900, 31809329,
  32195776, 32584241, 32974724, 33367225, 33761744, 34158281, 34556836, 34957409, 35360000, 35764609, 36171236, 36579881,
  36990544, 37403225, 37817924, 38234641, 38653376, 39074129, 39496900, 39921689, 40348496, 40777321, 41208164, 41641025,
  42075904, 42512801, 42951716, 43392649, 43835600, 44280569, 44727556, 45176561, 45627584, 46080625, 46535684, 46992761,
  47451856, 47912969, 48376100, 48841249, 49308416, 49777601, 50248804, 50722025, 51197264, 51674521, 52153796, 52635089,
  53118400, 53603729, 54091076, 54580441, 55071824, 55565225, 56060644, 56558081, 57057536, 57559009, 58062500, 58568009,
  59075536, 59585081, 60096644, 60610225, 61125824, 61643441, 62163076, 62684729, 63208400, 63734089, 64261796, 64791521,
  65323264, 65857025, 66392804, 66930601, 67470416, 68012249, 68556100, 69101969, 69649856, 70199761, 70751684, 71305625,
  71861584, 72419561, 72979556, 73541569, 74105600, 74671649, 75239716, 75809801, 76381904, 76956025, 77532164, 78110321,
  78690496, 79272689, 79856900, 80443129, 81031376, 81621641, 82213924, 82808225, 83404544, 84002881, 84603236, 85205609,
};
static long long call_sw300_sparse(unsigned long long b) { return sw300_sparse((int)b); }

static long long sw300_clusters(int x) { /* three runs of even values 700 million apart */
  switch (x) {
    /* Each run holds 100 labels two apart, so its odd values are holes, while the space between
       runs is empty. The results carry on from run to run without restarting, beginning at 7922. */
    case -700000000: return 7922; case -699999998: return 15841; case -699999996: return 23760; case -699999994: return 31679; case -699999992: return 39598;
    case -699999990: return 47517; case -699999988: return 55436; case -699999986: return 63355; case -699999984: return 71274; case -699999982: return 79193;
    case -699999980: return 87112; case -699999978: return 95031; case -699999976: return 2947; case -699999974: return 10866; case -699999972: return 18785;
    case -699999970: return 26704; case -699999968: return 34623; case -699999966: return 42542; case -699999964: return 50461; case -699999962: return 58380;
    case -699999960: return 66299; case -699999958: return 74218; case -699999956: return 82137; case -699999954: return 90056; case -699999952: return 97975;
    case -699999950: return 5891; case -699999948: return 13810; case -699999946: return 21729; case -699999944: return 29648; case -699999942: return 37567;
    case -699999940: return 45486; case -699999938: return 53405; case -699999936: return 61324; case -699999934: return 69243; case -699999932: return 77162;
    case -699999930: return 85081; case -699999928: return 93000; case -699999926: return 916; case -699999924: return 8835; case -699999922: return 16754;
    case -699999920: return 24673; case -699999918: return 32592; case -699999916: return 40511; case -699999914: return 48430; case -699999912: return 56349;
    case -699999910: return 64268; case -699999908: return 72187; case -699999906: return 80106; case -699999904: return 88025; case -699999902: return 95944;
    case -699999900: return 3860; case -699999898: return 11779; case -699999896: return 19698; case -699999894: return 27617; case -699999892: return 35536;
    case -699999890: return 43455; case -699999888: return 51374; case -699999886: return 59293; case -699999884: return 67212; case -699999882: return 75131;
    case -699999880: return 83050; case -699999878: return 90969; case -699999876: return 98888; case -699999874: return 6804; case -699999872: return 14723;
    case -699999870: return 22642; case -699999868: return 30561; case -699999866: return 38480; case -699999864: return 46399; case -699999862: return 54318;
    case -699999860: return 62237; case -699999858: return 70156; case -699999856: return 78075; case -699999854: return 85994; case -699999852: return 93913;
    case -699999850: return 1829; case -699999848: return 9748; case -699999846: return 17667; case -699999844: return 25586; case -699999842: return 33505;
    case -699999840: return 41424; case -699999838: return 49343; case -699999836: return 57262; case -699999834: return 65181; case -699999832: return 73100;
    case -699999830: return 81019; case -699999828: return 88938; case -699999826: return 96857; case -699999824: return 4773; case -699999822: return 12692;
    case -699999820: return 20611; case -699999818: return 28530; case -699999816: return 36449; case -699999814: return 44368; case -699999812: return 52287;
    case -699999810: return 60206; case -699999808: return 68125; case -699999806: return 76044; case -699999804: return 83963; case -699999802: return 91882;
    /* The second run starts at position 101. Its result 99801 is 91882, the last of the first run,
       plus 7919, so matching offsets in different runs give different results. */
    case 0: return 99801; case 2: return 7717; case 4: return 15636; case 6: return 23555; case 8: return 31474;
    case 10: return 39393; case 12: return 47312; case 14: return 55231; case 16: return 63150; case 18: return 71069;
    case 20: return 78988; case 22: return 86907; case 24: return 94826; case 26: return 2742; case 28: return 10661;
    case 30: return 18580; case 32: return 26499; case 34: return 34418; case 36: return 42337; case 38: return 50256;
    case 40: return 58175; case 42: return 66094; case 44: return 74013; case 46: return 81932; case 48: return 89851;
    case 50: return 97770; case 52: return 5686; case 54: return 13605; case 56: return 21524; case 58: return 29443;
    case 60: return 37362; case 62: return 45281; case 64: return 53200; case 66: return 61119; case 68: return 69038;
    case 70: return 76957; case 72: return 84876; case 74: return 92795; case 76: return 711; case 78: return 8630;
    case 80: return 16549; case 82: return 24468; case 84: return 32387; case 86: return 40306; case 88: return 48225;
    case 90: return 56144; case 92: return 64063; case 94: return 71982; case 96: return 79901; case 98: return 87820;
    case 100: return 95739; case 102: return 3655; case 104: return 11574; case 106: return 19493; case 108: return 27412;
    case 110: return 35331; case 112: return 43250; case 114: return 51169; case 116: return 59088; case 118: return 67007;
    case 120: return 74926; case 122: return 82845; case 124: return 90764; case 126: return 98683; case 128: return 6599;
    case 130: return 14518; case 132: return 22437; case 134: return 30356; case 136: return 38275; case 138: return 46194;
    case 140: return 54113; case 142: return 62032; case 144: return 69951; case 146: return 77870; case 148: return 85789;
    case 150: return 93708; case 152: return 1624; case 154: return 9543; case 156: return 17462; case 158: return 25381;
    case 160: return 33300; case 162: return 41219; case 164: return 49138; case 166: return 57057; case 168: return 64976;
    case 170: return 72895; case 172: return 80814; case 174: return 88733; case 176: return 96652; case 178: return 4568;
    case 180: return 12487; case 182: return 20406; case 184: return 28325; case 186: return 36244; case 188: return 44163;
    case 190: return 52082; case 192: return 60001; case 194: return 67920; case 196: return 75839; case 198: return 83758;
    /* The third run starts at position 201 with 83758 + 7919 = 91677. Its last label, 700000198,
       is the 300th. */
    case 700000000: return 91677; case 700000002: return 99596; case 700000004: return 7512; case 700000006: return 15431; case 700000008: return 23350;
    case 700000010: return 31269; case 700000012: return 39188; case 700000014: return 47107; case 700000016: return 55026; case 700000018: return 62945;
    case 700000020: return 70864; case 700000022: return 78783; case 700000024: return 86702; case 700000026: return 94621; case 700000028: return 2537;
    case 700000030: return 10456; case 700000032: return 18375; case 700000034: return 26294; case 700000036: return 34213; case 700000038: return 42132;
    case 700000040: return 50051; case 700000042: return 57970; case 700000044: return 65889; case 700000046: return 73808; case 700000048: return 81727;
    case 700000050: return 89646; case 700000052: return 97565; case 700000054: return 5481; case 700000056: return 13400; case 700000058: return 21319;
    case 700000060: return 29238; case 700000062: return 37157; case 700000064: return 45076; case 700000066: return 52995; case 700000068: return 60914;
    case 700000070: return 68833; case 700000072: return 76752; case 700000074: return 84671; case 700000076: return 92590; case 700000078: return 506;
    case 700000080: return 8425; case 700000082: return 16344; case 700000084: return 24263; case 700000086: return 32182; case 700000088: return 40101;
    case 700000090: return 48020; case 700000092: return 55939; case 700000094: return 63858; case 700000096: return 71777; case 700000098: return 79696;
    case 700000100: return 87615; case 700000102: return 95534; case 700000104: return 3450; case 700000106: return 11369; case 700000108: return 19288;
    case 700000110: return 27207; case 700000112: return 35126; case 700000114: return 43045; case 700000116: return 50964; case 700000118: return 58883;
    case 700000120: return 66802; case 700000122: return 74721; case 700000124: return 82640; case 700000126: return 90559; case 700000128: return 98478;
    case 700000130: return 6394; case 700000132: return 14313; case 700000134: return 22232; case 700000136: return 30151; case 700000138: return 38070;
    case 700000140: return 45989; case 700000142: return 53908; case 700000144: return 61827; case 700000146: return 69746; case 700000148: return 77665;
    case 700000150: return 85584; case 700000152: return 93503; case 700000154: return 1419; case 700000156: return 9338; case 700000158: return 17257;
    case 700000160: return 25176; case 700000162: return 33095; case 700000164: return 41014; case 700000166: return 48933; case 700000168: return 56852;
    case 700000170: return 64771; case 700000172: return 72690; case 700000174: return 80609; case 700000176: return 88528; case 700000178: return 96447;
    case 700000180: return 4363; case 700000182: return 12282; case 700000184: return 20201; case 700000186: return 28120; case 700000188: return 36039;
    case 700000190: return 43958; case 700000192: return 51877; case 700000194: return 59796; case 700000196: return 67715; case 700000198: return 75634;
    default: return MISS;
  }
}
/* The neighbours are odd and miss. Apart from the 300 exact values, just the far-off 0, 2 and 128
   fall on labels, all in the middle run, which makes 303 hits. */
static const long long sw300_clusters_cases[] = {
  -700000000, -699999998, -699999996, -699999994, -699999992, -699999990, -699999988, -699999986, -699999984, -699999982, -699999980, -699999978,
  -699999976, -699999974, -699999972, -699999970, -699999968, -699999966, -699999964, -699999962, -699999960, -699999958, -699999956, -699999954,
  -699999952, -699999950, -699999948, -699999946, -699999944, -699999942, -699999940, -699999938, -699999936, -699999934, -699999932, -699999930,
  -699999928, -699999926, -699999924, -699999922, -699999920, -699999918, -699999916, -699999914, -699999912, -699999910, -699999908, -699999906,
  -699999904, -699999902, -699999900, -699999898, -699999896, -699999894, -699999892, -699999890, -699999888, -699999886, -699999884, -699999882,
  -699999880, -699999878, -699999876, -699999874, -699999872, -699999870, -699999868, -699999866, -699999864, -699999862, -699999860, -699999858,
  -699999856, -699999854, -699999852, -699999850, -699999848, -699999846, -699999844, -699999842, -699999840, -699999838, -699999836, -699999834,
  -699999832, -699999830, -699999828, -699999826, -699999824, -699999822, -699999820, -699999818, -699999816, -699999814, -699999812, -699999810,
  -699999808, -699999806, -699999804, -699999802, 0, 2, 4, 6, 8, 10, 12, 14,
  16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38,
  40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62,
  64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 86,
  88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108, 110,
  112, 114, 116, 118, 120, 122, 124, 126, 128, 130, 132, 134,
  136, 138, 140, 142, 144, 146, 148, 150, 152, 154, 156, 158,
  160, 162, 164, 166, 168, 170, 172, 174, 176, 178, 180, 182,
  184, 186, 188, 190, 192, 194, 196, 198, 700000000, 700000002, 700000004, 700000006,
  700000008, 700000010, 700000012, 700000014, 700000016, 700000018, 700000020, 700000022, 700000024, 700000026, 700000028, 700000030,
  700000032, 700000034, 700000036, 700000038, 700000040, 700000042, 700000044, 700000046, 700000048, 700000050, 700000052, 700000054,
  700000056, 700000058, 700000060, 700000062, 700000064, 700000066, 700000068, 700000070, 700000072, 700000074, 700000076, 700000078,
  700000080, 700000082, 700000084, 700000086, 700000088, 700000090, 700000092, 700000094, 700000096, 700000098, 700000100, 700000102,
  700000104, 700000106, 700000108, 700000110, 700000112, 700000114, 700000116, 700000118, 700000120, 700000122, 700000124, 700000126,
  700000128, 700000130, 700000132, 700000134, 700000136, 700000138, 700000140, 700000142, 700000144, 700000146, 700000148, 700000150,
  700000152, 700000154, 700000156, 700000158, 700000160, 700000162, 700000164, 700000166, 700000168, 700000170, 700000172, 700000174,
  700000176, 700000178, 700000180, 700000182, 700000184, 700000186, 700000188, 700000190, 700000192, 700000194, 700000196, 700000198,
};
static long long call_sw300_clusters(unsigned long long b) { return sw300_clusters((int)b); }


static void group_three_hundred(void) {
  group_begin();
  SWEEP(sw300_dense, K_INT, sw300_dense_cases);
  SWEEP(sw300_holes, K_INT, sw300_holes_cases);
  SWEEP(sw300_sparse, K_INT, sw300_sparse_cases);
  SWEEP(sw300_clusters, K_INT, sw300_clusters_cases);
  int z = (int)vzero;
  /* Checks the first and last label of the dense switch, giving 7919 and 75631, then the last
     label of the holed one and the value after it, giving 75632 and MISS. */
  printf("sw300_dense(-150)=%lld sw300_dense(149)=%lld sw300_holes(897)=%lld sw300_holes(898)=%lld\n",
         sw300_dense(-150 + z), sw300_dense(149 + z), sw300_holes(897 + z), sw300_holes(898 + z));
  /* Expected results are 7921 for the lowest sparse label and 75634 for the highest clustered one. */
  printf("sw300_sparse(-5000000)=%lld sw300_clusters(700000198)=%lld\n",
         sw300_sparse(-5000000 + z), sw300_clusters(700000198 + z));
  group_end("three_hundred");
}

/* ---- wide and narrow selector types ---- */

static long long sw_ll_top(long long x) { /* the range ends at LLONG_MAX */
  /* The labels span just 16 values, though each needs all 64 bits. The result is the last hex
     digit plus one: ...f5 gives 6 and ...fe gives 15. The digits 4 and 9 to d are holes. */
  switch (x) {
    case 0x7ffffffffffffff0LL: return 1; case 0x7ffffffffffffff1LL: return 2;
    case 0x7ffffffffffffff2LL: return 3; case 0x7ffffffffffffff3LL: return 4;
    case 0x7ffffffffffffff5LL: return 6; case 0x7ffffffffffffff6LL: return 7;
    case 0x7ffffffffffffff7LL: return 8; case 0x7ffffffffffffff8LL: return 9;
    case 0x7ffffffffffffffeLL: return 15; case 0x7fffffffffffffffLL: return 16;
    default: return MISS;
  }
}
static long long sw_ll_bottom(long long x) { /* the range starts at LLONG_MIN */
  switch (x) {
    /* Six consecutive values upward from the lowest one. The step below LLONG_MIN would wrap to
       LLONG_MAX, so sweep flags it and probe drops it. */
    case LLONG_MIN: return 1; case -9223372036854775807LL: return 2; case -9223372036854775806LL: return 3;
    case -9223372036854775805LL: return 4; case -9223372036854775804LL: return 5; case -9223372036854775803LL: return 6;
    default: return MISS;
  }
}
static long long sw_ll_small(long long x) { /* a 32-bit look at x would find 0x100000003 here */
  switch (x) {
    /* Labels give 100 + x, with -1 giving 99, so a match on the low half alone is easy to
       recognise: 0x100000003 would return 103 instead of MISS. */
    case 0: return 100; case 1: return 101; case 2: return 102; case 3: return 103;
    case 4: return 104; case 5: return 105; case 6: return 106; case 7: return 107;
    case -1: return 99;
    default: return MISS;
  }
}
static long long sw_ll_wide(long long x) { /* the width of the range overflows long long */
  switch (x) {
    /* The distance between the two limits is 2^64 - 1, which fits just an unsigned 64-bit type, so
       x minus the lowest label cannot be range-checked as a signed number. */
    case LLONG_MIN: return 1; case -1: return 2; case 0: return 3; case LLONG_MAX: return 4;
    /* The low 32 bits of this label are zero, like those of case 0. Telling them apart, 5 against
       3, needs the upper half. */
    case 0x100000000LL: return 5;
    default: return MISS;
  }
}
static long long sw_uint_top(unsigned x) {
  switch (x) {
    /* The result is again the last hex digit plus one, with holes at 7 to b and at d. Read as int,
       these labels would be -16 to -1, so the order holds in both views but the bounds do not. */
    case 0xfffffff0u: return 1; case 0xfffffff1u: return 2; case 0xfffffff2u: return 3;
    case 0xfffffff3u: return 4; case 0xfffffff4u: return 5; case 0xfffffff5u: return 6;
    case 0xfffffff6u: return 7; case 0xfffffffcu: return 13; case 0xfffffffeu: return 15;
    case 0xffffffffu: return 16;
    default: return MISS;
  }
}
static long long sw_uint_sign(unsigned x) { /* crosses where a signed look would wrap */
  switch (x) {
    /* Eight consecutive unsigned values. Taken as int, the fourth is INT_MAX and the fifth
       INT_MIN, so a signed range check would see the lower bound above the upper one. */
    case 0x7ffffffcu: return 1; case 0x7ffffffdu: return 2; case 0x7ffffffeu: return 3;
    case 0x7fffffffu: return 4; case 0x80000000u: return 5; case 0x80000001u: return 6;
    case 0x80000002u: return 7; case 0x80000003u: return 8;
    default: return MISS;
  }
}
static long long sw_uint_small(unsigned x) { /* 0xffffffff must not pass for -1 */
  switch (x) {
    /* The labels begin at 0, so one unsigned comparison with 7 can settle the range. Values with
       the top bit set, such as 0x80000000, are large here and not negative, and have to miss. */
    case 0: return 10; case 1: return 11; case 2: return 12; case 3: return 13;
    case 4: return 14; case 5: return 15; case 6: return 16; case 7: return 17;
    default: return MISS;
  }
}
static long long sw_ull_top(unsigned long long x) {
  switch (x) {
    /* Labels with the last hex digit 3 and 8 to e are absent, and the result is that digit plus
       one. The all-ones value is the highest one possible, so its upper neighbour is flagged as
       wrapped and not tried. */
    case 0xfffffffffffffff0ULL: return 1; case 0xfffffffffffffff1ULL: return 2;
    case 0xfffffffffffffff2ULL: return 3; case 0xfffffffffffffff4ULL: return 5;
    case 0xfffffffffffffff5ULL: return 6; case 0xfffffffffffffff6ULL: return 7;
    case 0xfffffffffffffff7ULL: return 8; case 0xffffffffffffffffULL: return 16;
    default: return MISS;
  }
}
static long long sw_ull_sign(unsigned long long x) {
  switch (x) {
    /* The same crossing as in sw_uint_sign, one size up: 0x7fffffffffffffff and 0x8000000000000000
       are neighbours as unsigned numbers and the two opposite limits as signed ones. Results count
       up from 1 in label order. */
    case 0x7ffffffffffffffdULL: return 1; case 0x7ffffffffffffffeULL: return 2;
    case 0x7fffffffffffffffULL: return 3; case 0x8000000000000000ULL: return 4;
    case 0x8000000000000001ULL: return 5; case 0x8000000000000002ULL: return 6;
    default: return MISS;
  }
}
static long long sw_schar(signed char x) {
  switch (x) {
    /* Runs of three at the bottom, around zero and at the top. The selector is promoted to int
       before the comparison, so it has to be sign-extended: read as unsigned, -128 would become
       128 and match nothing. */
    case -128: return 1; case -127: return 2; case -126: return 3; case -1: return 4;
    case 0: return 5; case 1: return 6; case 125: return 7; case 126: return 8; case 127: return 9;
    default: return MISS;
  }
}
static long long sw_char(char x) { /* plain char, promoted */
  switch (x) {
    case 'a': return 1; case 'b': return 2; case 'c': return 3; case 'd': return 4;
    case 'e': return 5; case 'f': return 6; case 'g': return 7; case 'h': return 8;
    /* The label -3 can match just where plain char is signed; elsewhere the same byte is promoted
       to 253. The other labels are character constants, which are positive in the basic set either
       way. */
    case 'A': return 9; case '0': return 10; case -3: return 11;
    default: return MISS;
  }
}
static long long sw_uchar(unsigned char x) {
  switch (x) {
    /* The selector is promoted without a sign, so the byte 255 compares as 255 and gives 10, not
       as -1. The labels leave 4 to 249 empty. */
    case 0: return 1; case 1: return 2; case 2: return 3; case 3: return 4;
    case 250: return 5; case 251: return 6; case 252: return 7; case 253: return 8;
    case 254: return 9; case 255: return 10;
    default: return MISS;
  }
}
static long long sw_short(short x) {
  switch (x) {
    /* Two labels at each limit and a run of six from -200 to -195. Promotion has to keep the sign
       here, or the negative labels would compare against values from 32768 up and never match. */
    case -32768: return 1; case -32767: return 2; case -200: return 3; case -199: return 4;
    case -198: return 5; case -197: return 6; case -196: return 7; case -195: return 8;
    case 32766: return 9; case 32767: return 10;
    default: return MISS;
  }
}
/* GREEN to YELLOW count up from RED as 1 to 5, so the labels lie at -3, -2, 0 to 5, 9 and 1000.
   The values -1 and 6 to 8 have no name. Moving an enumerator changes which numbers the sweep
   tries. */
enum colour { INK = -3, PAPER = -2, RED = 0, GREEN, BLUE, CYAN, MAGENTA, YELLOW, WHITE = 9, GREY = 1000 };
static long long sw_enum(enum colour c) {
  /* Each enumerator has a case, yet the return after the switch is still reached: the sweep also
     passes numbers that name no enumerator, such as -1 and 6. It makes 51 calls with 26 hits. */
  switch (c) {
    case INK: return 1; case PAPER: return 2; case RED: return 3; case GREEN: return 4;
    case BLUE: return 5; case CYAN: return 6; case MAGENTA: return 7; case YELLOW: return 8;
    case WHITE: return 9; case GREY: return 10;
  }
  return MISS;
}
static long long call_sw_ll_top(unsigned long long b) { return sw_ll_top((long long)b); }
static long long call_sw_ll_bottom(unsigned long long b) { return sw_ll_bottom((long long)b); }
static long long call_sw_ll_small(unsigned long long b) { return sw_ll_small((long long)b); }
static long long call_sw_ll_wide(unsigned long long b) { return sw_ll_wide((long long)b); }
/* Keeps the low 32 bits. With K_UINT the upper half is already known to be zero, so nothing is
   lost. */
static long long call_sw_uint_top(unsigned long long b) { return sw_uint_top((unsigned)b); }
static long long call_sw_uint_sign(unsigned long long b) { return sw_uint_sign((unsigned)b); }
static long long call_sw_uint_small(unsigned long long b) { return sw_uint_small((unsigned)b); }
static long long call_sw_ull_top(unsigned long long b) { return sw_ull_top(b); }
static long long call_sw_ull_sign(unsigned long long b) { return sw_ull_sign(b); }
static long long call_sw_schar(unsigned long long b) { return sw_schar((signed char)b); }
static long long call_sw_char(unsigned long long b) { return sw_char((char)b); }
static long long call_sw_uchar(unsigned long long b) { return sw_uchar((unsigned char)b); }
static long long call_sw_short(unsigned long long b) { return sw_short((short)b); }
/* The pattern goes through int first, so that negative enumerators such as INK arrive as -3. */
static long long call_sw_enum(unsigned long long b) { return sw_enum((enum colour)(int)b); }
static const long long sw_ll_top_cases[] = {0x7ffffffffffffff0LL, 0x7ffffffffffffff1LL, 0x7ffffffffffffff2LL,
  0x7ffffffffffffff3LL, 0x7ffffffffffffff5LL, 0x7ffffffffffffff6LL, 0x7ffffffffffffff7LL,
  0x7ffffffffffffff8LL, 0x7ffffffffffffffeLL, 0x7fffffffffffffffLL};
static const long long sw_ll_bottom_cases[] = {LLONG_MIN, -9223372036854775807LL, -9223372036854775806LL, -9223372036854775805LL,
  -9223372036854775804LL, -9223372036854775803LL};
/* The lists below also hold values that only look like a case to a
   narrower or wrongly signed comparison. */
static const long long sw_ll_small_cases[] = {0, 1, 2, 3, 4, 5, 6, 7, -1, 0x100000000LL, 0x100000003LL,
  -0x100000000LL, 0x7fffffff00000002LL, (long long)0x8000000000000005ULL};
/* Both limits are listed, so one neighbour of each is dropped. That leaves 13 calls from the list
   and 33 from far_values, 46 in all. */
static const long long sw_ll_wide_cases[] = {LLONG_MIN, -1, 0, LLONG_MAX, 0x100000000LL};
/* The constants carry LL so that they stay positive 33-bit-safe numbers in the signed list.
   Written as negative ints they would be sign-extended and refused by the K_UINT range test. */
static const long long sw_uint_top_cases[] = {0xfffffff0LL, 0xfffffff1LL, 0xfffffff2LL, 0xfffffff3LL,
  0xfffffff4LL, 0xfffffff5LL, 0xfffffff6LL, 0xfffffffcLL, 0xfffffffeLL, 0xffffffffLL};
static const long long sw_uint_sign_cases[] = {0x7ffffffcLL, 0x7ffffffdLL, 0x7ffffffeLL, 0x7fffffffLL,
  0x80000000LL, 0x80000001LL, 0x80000002LL, 0x80000003LL};
/* The last two entries are not labels. 0xffffffff is there to be mistaken for -1, and its upper
   neighbour does not fit in unsigned int. The sweep makes 43 calls with 25 hits. */
static const long long sw_uint_small_cases[] = {0, 1, 2, 3, 4, 5, 6, 7, 0xffffffffLL, 0x80000000LL};
/* The list type is signed, so values above LLONG_MAX are cast into it, and sweep casts them back
   to the same bit pattern. The last two entries are not labels: 0 follows the top value after a
   wrap, and 0xfffffff0 equals the low half of the first label. */
static const long long sw_ull_top_cases[] = {(long long)0xfffffffffffffff0ULL, (long long)0xfffffffffffffff1ULL,
  (long long)0xfffffffffffffff2ULL, (long long)0xfffffffffffffff4ULL, (long long)0xfffffffffffffff5ULL,
  (long long)0xfffffffffffffff6ULL, (long long)0xfffffffffffffff7ULL, (long long)0xffffffffffffffffULL,
  0, 0xfffffff0LL};
static const long long sw_ull_sign_cases[] = {0x7ffffffffffffffdLL, 0x7ffffffffffffffeLL, 0x7fffffffffffffffLL,
  (long long)0x8000000000000000ULL, (long long)0x8000000000000001ULL, (long long)0x8000000000000002ULL};
static const long long sw_enum_cases[] = {INK, PAPER, RED, GREEN, BLUE, CYAN, MAGENTA, YELLOW, WHITE, GREY};
/* One buffer shared by the four narrow sweeps. 65536 is exactly the number of values from SHRT_MIN
   to SHRT_MAX, the widest range filled in. Each fill overwrites the one before, so a sweep has to
   finish before the next fill starts. */
static long long narrow_cases[65536]; /* every value of a 16-bit or narrower type */

/* Fills narrow_cases with lo..hi and returns how many. */
static int narrow_range(long long lo, long long hi) {
  /* The bounds are inclusive, so hi - lo + 1 must not pass 65536. If lo is above hi, nothing is
     written and 0 is returned. */
  int n = 0;
  /* v is a long long, so stepping past SHRT_MAX or SCHAR_MAX ends the loop instead of wrapping
     round. */
  for (long long v = lo; v <= hi; v++) narrow_cases[n++] = v + vzero;
  return n;
}

static void group_types(void) {
  group_begin();
  SWEEP(sw_ll_top, K_LL, sw_ll_top_cases);
  SWEEP(sw_ll_bottom, K_LL, sw_ll_bottom_cases);
  SWEEP(sw_ll_small, K_LL, sw_ll_small_cases);
  SWEEP(sw_ll_wide, K_LL, sw_ll_wide_cases);
  SWEEP(sw_uint_top, K_UINT, sw_uint_top_cases);
  SWEEP(sw_uint_sign, K_UINT, sw_uint_sign_cases);
  SWEEP(sw_uint_small, K_UINT, sw_uint_small_cases);
  SWEEP(sw_ull_top, K_ULL, sw_ull_top_cases);
  SWEEP(sw_ull_sign, K_ULL, sw_ull_sign_cases);
  SWEEP(sw_enum, K_INT, sw_enum_cases);
  /* The fill happens while the arguments are evaluated. Their order does not matter, because
     narrow_cases is passed as an address and sweep reads the elements after narrow_range has
     returned. Trying all 256 values with their neighbours gives 768 - 2 calls, and 7 far-off ones
     make 773. */
  sweep("sw_schar", call_sw_schar, K_SCHAR, narrow_cases, narrow_range(SCHAR_MIN, SCHAR_MAX));
  /* Uses K_SCHAR for plain char, so negative values are passed as well and the label -3 is tried.
     The printed counts therefore depend on char being signed. */
  sweep("sw_char", call_sw_char, K_SCHAR, narrow_cases, narrow_range(SCHAR_MIN, SCHAR_MAX));
  sweep("sw_uchar", call_sw_uchar, K_UCHAR, narrow_cases, narrow_range(0, UCHAR_MAX));
  /* All 65536 values and their neighbours, less the two outside short, plus 13 far-off ones:
     196619 calls. This is the longest sweep here. */
  sweep("sw_short", call_sw_short, K_SHORT, narrow_cases, narrow_range(SHRT_MIN, SHRT_MAX));
  long long z = vzero;
  /* Expected results are MISS, because the upper half of the selector counts, then 16 and 1 for
     the two limits. */
  printf("sw_ll_small(0x100000003)=%lld sw_ll_top(LLONG_MAX)=%lld sw_ll_wide(LLONG_MIN)=%lld\n",
         sw_ll_small(0x100000003LL + z), sw_ll_top(LLONG_MAX + z), sw_ll_wide(LLONG_MIN + z));
  /* Expected results are MISS, 5 and 16. The last argument is -1 converted to unsigned long long,
     which is the all-ones label. */
  printf("sw_uint_small(0xffffffff)=%lld sw_uint_sign(0x80000000)=%lld sw_ull_top(-1)=%lld\n",
         sw_uint_small(0xffffffffu + (unsigned)z), sw_uint_sign(0x80000000u + (unsigned)z),
         sw_ull_top((unsigned long long)(-1 + z)));
  /* Each argument is narrowed before the dispatch. -1 becomes the byte 255 and gives 10; 255
     becomes the signed char -1 and gives 4; 65535 becomes the short -1, which has no label, and
     gives MISS. GREY gives 10. */
  printf("sw_uchar(-1)=%lld sw_schar(255)=%lld sw_short(65535)=%lld sw_enum(GREY)=%lld\n",
         sw_uchar((unsigned char)(-1 + z)), sw_schar((signed char)(255 + z)),
         sw_short((short)(65535 + z)), sw_enum((enum colour)(GREY + z)));
  group_end("types");
}

/* ---- control structure around the dispatch ---- */

static long long default_first(int x) {
  long long r = 0;
  switch (x) {
    /* Standing first does not make default win: it is entered just when no label matches, and then
       runs on into cases 1 and 2. The value 9 gives 1000 + 1 + 2 = 1003, while 1 enters one line
       lower and gives 3, and 2 gives 2. */
    default: r += 1000;
    case 1: r += 1;
    case 2: r += 2; break;
    /* Three labels share this line and then run on into case 6, so 3, 4 and 5 each give 345 + 6 =
       351, while 6 alone gives 6. */
    case 3: case 4: case 5: r += 345;
    case 6: r += 6; break;
    case 7: r += 7;
  }
  return r;
}
static long long default_middle(int x) {
  long long r = 0;
  switch (x) {
    case 10: r += 10; break;
    case 11: r += 11;
    /* Reached in two ways: by a value with no label, and by falling out of case 11. The value 11
       gives 11 + 500 + 12 + 13 = 536, an unlisted one 525, 12 gives 25 and 13 gives 13. A break
       added here would change the first two. */
    default: r += 500;
    case 12: r += 12;
    case 13: r += 13; break;
    case 14: case 15: case 16: case 17: r += 1417; break;
  }
  return r;
}
static long long default_last(int x) {
  long long r = 0;
  switch (x) {
    case 0: case 2: case 4: case 6: r += 2; break;
    /* The odd values pass through case 8 and default on the way out, giving 1 + 8 + 900 = 909. The
       value 8 gives 908 and an unlisted one 900, while the even values leave early with 2. */
    case 1: case 3: case 5: case 7: r += 1;
    case 8: r += 8;
    default: r += 900;
  }
  return r;
}
static long long no_default(int x) { /* nothing happens for other values */
  /* This start value is the result for an unlisted selector, including 7, the hole between 6 and
     8. */
  long long r = 42;
  switch (x) {
    case 3: r = 3; break;
    case 4: r = 4; break;
    case 5: r = 5; break;
    case 6: r = 6; break;
    case 8: r = 8; break;
  }
  return r;
}
static long long only_default(int x) {
  long long r = 1;
  switch (x) { default: r = x * 2; }
  return r;
}
static long long locals_in_case(int x) {
  long long r = 0;
  switch (x) {
    case 0: {
      /* The array is filled from the selector at run time and its elements go to separate decimal
         digits, so an element out of place is visible: for 0 the result is 0 + 10 + 200 + 3000 =
         3210. */
      int a[4] = {x, x + 1, x + 2, x + 3};
      r = a[0] + a[1] * 10 + a[2] * 100 + a[3] * 1000;
      break;
    }
    case 1: {
      /* Uses floating-point inside a case: for 1, d is 2.5, k is 10 and the result 17. */
      double d = x * 2.5;
      long long k = (long long)(d * 4);
      r = k + 7;
      break;
    }
    case 2: {
      /* The text takes six of the eight bytes and the rest are zero, which ends the loop below.
         The running value reaches 3405494068, more than int can hold, so r has to stay a long
         long. */
      char s[8] = "switch";
      for (int i = 0; s[i]; i++) r = r * 31 + s[i];
      break;
    }
    case 3: case 4: {
      /* Two labels share this block, and the record takes the selector in both a narrow and a wide
         field. For 3 the wide field is 3 << 40, shifted back to 3 << 20 = 3145728, and the result
         is 3145731; for 4 it is 4194308. */
      struct { int a; long long b; } p = {x, (long long)x << 40};
      r = p.a + (p.b >> 20);
      break;
    }
    default: r = -x;
  }
  return r;
}
static long long loops_in_case(int x) { /* break leaves the loop, not the switch */
  long long r = 0;
  switch (x) {
    case 0:
      for (int i = 0; i < 10; i++) {
        for (int j = 0; j < 10; j++) {
          /* Leaves the inner loop alone, so row i adds 0 + 1 + ... + i. */
          if (j > i) break;
          r += j;
        }
        /* Ends the outer loop after row 6. The rows add up to 56, and the line after the loop,
           still inside the case, brings the result to 1056. */
        if (i == 6) break;
      }
      r += 1000;
      break;
    case 1: {
      int i = 0;
      while (1) {
        /* The increment comes before the test, so 1 to 16 are added, which is 136, and 17 is not.
           Tripled, r is 408 when it falls into case 2. */
        if (++i == 17) break;
        r += i;
      }
      r *= 3;
    } /* falls into the next case */
    case 2:
      /* The test follows the addition, so the body always runs at least once. Entered directly it
         counts up to 105; entered from case 1 with 408 it adds 5 once and stops at 413. */
      do { r += 5; if (r > 100) break; } while (1);
      break;
    case 3:
      for (int i = 0; i < 8; i++) {
        switch (i & 3) {
          /* continue passes through the inner switch to the for loop, so i = 0 and i = 4 also skip
             the r += 1 below it. The break in the next case leaves the switch alone and does reach
             that line. The values 1 and 5 add 6, the other four add 400, and six passes add 1
             each: 412. */
          case 0: continue;
          case 1: r += i; break;
          default: r += 100;
        }
        r += 1;
      }
      break;
    default:
      r = -1;
  }
  return r;
}
static long long call_default_first(unsigned long long b) { return default_first((int)b); }
static long long call_default_middle(unsigned long long b) { return default_middle((int)b); }
static long long call_default_last(unsigned long long b) { return default_last((int)b); }
static long long call_no_default(unsigned long long b) { return no_default((int)b); }
static long long call_only_default(unsigned long long b) { return only_default((int)b); }
static long long call_locals_in_case(unsigned long long b) { return locals_in_case((int)b); }
static long long call_loops_in_case(unsigned long long b) { return loops_in_case((int)b); }
/* For these control functions the lists still name the labels, default not included. Here 7
   entries give 21 calls and far_values another 21, and all 42 count as hits. */
static const long long default_first_cases[] = {1, 2, 3, 4, 5, 6, 7};
static const long long default_middle_cases[] = {10, 11, 12, 13, 14, 15, 16, 17};
static const long long default_last_cases[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
static const long long no_default_cases[] = {3, 4, 5, 6, 8};
static const long long only_default_cases[] = {0, 5};
static const long long locals_in_case_cases[] = {0, 1, 2, 3, 4};
static const long long loops_in_case_cases[] = {0, 1, 2, 3};

/* Returns from inside the cases; the walk after the switch is for the rest. */
static const char *day_name(int d) {
  switch (d) {
    case 1: return "mon"; case 2: return "tue"; case 3: return "wed"; case 4: return "thu";
    case 5: return "fri"; case 6: return "sat"; case 7: return "sun";
  }
  /* Just values outside 1 to 7 get here, so the single test is enough to tell the two sides apart. */
  return d < 1 ? "before" : "after";
}

/* Nested dispatch: the inner switch's cases overlap the outer's values. */
static long long nested(int a, int b) {
  switch (a) {
    case 0:
      /* Each path of this inner switch returns, so control never runs on into case 1 of the outer
         one. */
      switch (b) { case 0: return 1; case 1: return 2; case 2: return 3; default: return 4; }
    case 1:
      /* Changing a in here does not dispatch again; it only feeds the return below. There is no
         default, so for b = 5 a stays 1 and the result is 105. */
      switch (b) {
        case 0: case 1: a += 10; break;
        /* Runs on into the next line, so b = 2 turns a into 1 + 20 + 30 = 51 and the result is
           5102, while b = 3 gives 3103. */
        case 2: a += 20; /* fall */
        case 3: a += 30; break;
      }
      return a * 100 + b;
    case 2: {
      long long r = 0;
      /* Each break ends the inner switch and not the loop, so all three values b, b + 1 and b + 2
         are looked at. For b = 1 they add 1 + 20 + 300 = 321; for b = 2 the last one misses and
         the sum is 320. */
      for (int i = 0; i < 3; i++)
        switch (b + i) { case 1: r += 1; break; case 2: r += 20; break; case 3: r += 300; break; }
      return r;
    }
    default:
      /* Neither case needs a break because both return. Any other difference leaves both switches
         and reaches the final return: 3 and 2 differ by 1 and give 88, while 4 and 0 give -4. */
      switch (a - b) { case 0: return 77; case 1: return 88; }
  }
  return -a - b;
}

/* Counts calls of next_selector over the whole run and is never reset. It shows whether a switch
   evaluates its selector once or once per comparison. */
static int selector_reads;
static int next_selector(int v) { selector_reads++; return v; }
static long long side_effect_selector(int *counter, int base) {
  long long r = 0;
  /* The old value of the counter is used and the increment happens once per call, whether or not a
     case matches. A selector evaluated again for each label would push the counter further. */
  switch ((*counter)++ + base) {
    case 0: r = 10; break;
    case 1: r = 11; break;
    case 2: r = 12; break;
    case 3: r = 13; break;
    case 4: r = 14; break;
    case 6: r = 16; break;
  }
  /* The selector is base alone, independent of the switch above. Case 3 runs on into default, so
     it adds 301, while 0, 1 and 2 add 100 and the rest add 1. */
  switch (next_selector(base)) {
    case 0: case 1: case 2: r += 100; break;
    case 3: r += 300;
    default: r += 1;
  }
  return r;
}

/* A small stack machine: the switch sits in a loop and the program counter,
   accumulator and stack it updates are used after each step. */
enum op { OP_PUSH, OP_ADD, OP_SUB, OP_MUL, OP_DUP, OP_SWAP, OP_DROP, OP_JNZ, OP_DEC, OP_OUT, OP_OVER, OP_HALT };
/* Runs until OP_HALT or an unknown opcode, so a program has to reach one of them. It also has to
   keep the stack between empty and 32 entries and have enough values on it for each operation;
   nothing here checks either. out_count is added to and not cleared, so a caller can total several
   runs. */
static long long run_machine(const int *code, int *out_count) {
  long long stack[32];
  /* sp is the next free slot, so the top of the stack is stack[sp - 1]. pc indexes code entries,
     operands included. */
  int sp = 0, pc = 0, steps = 0;
  unsigned long long out = 0;
  for (;;) {
    steps++;
    /* pc already points past the opcode when the case runs, so OP_PUSH and OP_JNZ find their
       operand there and step over it with a second pc++. */
    int op = code[pc++];
    switch (op) {
      case OP_PUSH: stack[sp++] = code[pc++]; break;
      case OP_ADD: sp--; stack[sp - 1] += stack[sp]; break;
      /* The lower value is the left operand: pushing 7 and then 6 leaves 1. OP_ADD and OP_MUL use
         the same layout, with the result replacing the lower value. */
      case OP_SUB: sp--; stack[sp - 1] -= stack[sp]; break;
      case OP_MUL: sp--; stack[sp - 1] *= stack[sp]; break;
      case OP_DUP: stack[sp] = stack[sp - 1]; sp++; break;
      case OP_SWAP: { long long t = stack[sp - 1]; stack[sp - 1] = stack[sp - 2]; stack[sp - 2] = t; break; }
      case OP_DROP: sp--; break;
      /* The tested value is popped whether or not the jump is taken, so a program has to duplicate
         what it still needs. The target is an index into code that counts operands, and it has to
         be the position of an opcode. */
      case OP_JNZ: { int target = code[pc++]; if (stack[--sp] != 0) pc = target; break; }
      case OP_DEC: stack[sp - 1]--; break;
      /* Reads the top without popping it. The sum is kept in unsigned arithmetic, so long outputs
         wrap, and the multiplication makes the order of the outputs matter. */
      case OP_OUT: out = out * 1000003 + (unsigned long long)stack[sp - 1]; (*out_count)++; break;
      case OP_OVER: stack[sp] = stack[sp - 2]; sp++; break;
      /* Packs two facts into one number: the reduced output above, and the step count in the last
         three digits as long as it is below 1000. The halting step is counted too. */
      case OP_HALT: return (long long)(out % 1000000007) * 1000 + steps;
      default: return -op;
    }
  }
}

/* Gives the exact bit pattern, so that a difference in the last place shows in the output, where a
   rounded decimal print could hide it. */
static unsigned long long double_bits(double d) {
  union { double d; unsigned long long u; } v;
  v.d = d;
  return v.u;
}

/* Takes the int selector directly, so table entries need no call_ adapter, but just switches with
   an int parameter fit. */
typedef long long (*dispatcher)(int);
static long long via_pointer(dispatcher f, int x) { return f(x); }

/* Sixteen values live across the dispatch: each must come through intact. */
static double many_live(int n, int sel) {
  /* Eight ints and eight doubles are all computed before the switch and all read after it, so none
     can be dropped early. A dispatch that spoils a register or a stack slot would alter one of
     them. */
  int i0 = n, i1 = n * 3, i2 = n ^ 0x55, i3 = n - 7, i4 = n * n, i5 = n + 100, i6 = n << 3, i7 = ~n;
  double d0 = n * 0.5, d1 = n / 3.0, d2 = n + 0.25, d3 = n * n * 1.5;
  double d4 = -n, d5 = n * 2.0 + 1, d6 = 1.0 / (n + 1), d7 = n * 0.125;
  /* A case changes at most two of the values, and case 4 or an unlisted sel changes none, so most
     must pass through untouched. For n = 5 and sel = 3, i1 becomes 80 + 25 = 105 and d2 becomes
     5.25 * 37.5 = 196.875. */
  switch (sel) {
    case 0: i0 += 1; d0 += 1; break;
    case 1: i3 *= 2; d5 -= 3; break;
    case 2: d7 = i7 * 2.0; break;
    case 3: i1 = i2 + i4; d2 *= d3; break;
    case 4: break;
    case 5: i6 -= i5; d4 += d6; break;
    case 6: d1 = d1 * d1; i2 = (int)d1; break;
    case 7: i4 = i4 % 97; break;
    case 8: d6 *= 1000; break;
    case 9: i5 += i0 + i1; d3 -= d0; break;
  }
  /* Each int has its own weight, so two values that trade places change the sum. The weights are
     doubles, which keeps the products out of int arithmetic; the return line does the same for d0
     to d7. */
  double di = i0 + i1 * 2.0 + i2 * 3.0 + i3 * 4.0 + i4 * 5.0 + i5 * 6.0 + i6 * 7.0 + i7 * 8.0;
  return di + d0 + d1 * 2 + d2 * 3 + d3 * 4 + d4 * 5 + d5 * 6 + d6 * 7 + d7 * 8;
}

static void group_control(int argc) {
  group_begin();
  SWEEP(default_first, K_INT, default_first_cases);
  SWEEP(default_middle, K_INT, default_middle_cases);
  SWEEP(default_last, K_INT, default_last_cases);
  SWEEP(no_default, K_INT, no_default_cases);
  SWEEP(only_default, K_INT, only_default_cases);
  SWEEP(locals_in_case, K_INT, locals_in_case_cases);
  SWEEP(loops_in_case, K_INT, loops_in_case_cases);
  int z = (int)vzero;
  /* Expected results are 1003, 351, 536 and 909; the next line should show 42, 1056, 413 and 412. */
  printf("default_first(9)=%lld default_first(3)=%lld default_middle(11)=%lld default_last(1)=%lld\n",
         default_first(9 + z), default_first(3 + z), default_middle(11 + z), default_last(1 + z));
  printf("no_default(7)=%lld loops_in_case(0)=%lld loops_in_case(1)=%lld loops_in_case(3)=%lld\n",
         no_default(7 + z), loops_in_case(0 + z), loops_in_case(1 + z), loops_in_case(3 + z));

  unsigned long long h = 0;
  /* Goes past both ends of the week, so "before" is hashed for -1 and 0 and "after" for 8 and 9. */
  for (int d = -1; d <= 9; d++) {
    const char *s = day_name(d + z);
    for (int i = 0; s[i]; i++) h = mix(h, s[i]);
  }
  /* argc is a selector the compiler cannot know. It is 1 when the program is started without
     arguments, which prints "mon"; extra arguments change this line but not the hash. */
  printf("days: %s %s %s hash=%llx\n", day_name(argc + z), day_name(7 + z), day_name(8 + z), h);
  group_hash = mix(group_hash, (long long)h);

  h = 0;
  /* The 42 pairs include outer and inner values on both sides of the labels, so each outer case
     meets inner values it does not list. */
  for (int a = -1; a <= 4; a++)
    for (int b = -1; b <= 5; b++) h = mix(h, nested(a + z, b + z));
  printf("nested(1,2)=%lld nested(2,1)=%lld nested(3,2)=%lld hash=%llx\n",
         nested(1 + z, 2 + z), nested(2 + z, 1 + z), nested(3 + z, 2 + z), h);
  group_hash = mix(group_hash, (long long)h);

  int counter = z;
  h = 0;
  /* The counter and base both go up by one, so the first selector moves in steps of two: -2, 0, 2,
     4, 6, 8, 10. The results are 1, 11, 112, 114, 116, 301 and 1, and both the counter and the
     read count should end at 7. */
  for (int base = -2; base < 5; base++) h = mix(h, side_effect_selector(&counter, base + z));
  printf("selector: counter=%d reads=%d hash=%llx\n", counter, selector_reads, h);
  group_hash = mix(group_hash, (long long)h);

  /* 10! pushed out, then a countdown from 12 printing each value. */
  static const int program[] = {
    OP_PUSH, 1, OP_PUSH, 10,                  /* acc n */
    OP_DUP, OP_JNZ, 9, OP_DROP, OP_HALT,      /* 4: n == 0 ends */
    OP_SWAP, OP_OVER, OP_MUL, OP_SWAP, OP_DEC,/* 9: acc *= n, n-- */
    OP_SWAP, OP_OUT, OP_SWAP,                 /* 14: out(acc) */
    OP_PUSH, 1, OP_JNZ, 4,                    /* 17: loop */
  };
  /* The loop starts at index 2 and outputs 12 down to 1. OP_DUP keeps the counter because OP_JNZ
     pops what it tests. The tail outputs 7 - 6 = 1, which makes 13 outputs in 54 steps. */
  static const int countdown[] = {
    OP_PUSH, 12, OP_OUT, OP_DEC, OP_DUP, OP_JNZ, 2, OP_PUSH, 7, OP_PUSH, 6, OP_SUB, OP_OUT, OP_HALT,
  };
  int outs = 0;
  /* Each pass outputs the running product, 10, 90, 720 and so on up to 10!, so this run makes 10
     outputs. It takes 2 + 10 * 12 + 4 = 126 steps, which are the last three digits of the result. */
  long long m1 = run_machine(program, &outs);
  /* Adds to the same count, so the line below should show outs=23. */
  long long m2 = run_machine(countdown, &outs);
  printf("machine: %lld %lld outs=%d\n", m1, m2, outs);
  group_hash = mix(group_hash, m1 ^ m2);

  /* Mixes dense, negative and fall-through switches, so neighbouring calls through the same
     pointer type land in quite different code. */
  dispatcher table[] = {sw10_dense, sw10_negative, sw300_dense, default_first, loops_in_case};
  h = 0;
  /* Five functions with 19 selectors each. COUNT gives an int, which keeps both the comparison and
     the remainder signed, and adding z makes the table index a run-time value. */
  for (int t = 0; t < COUNT(table); t++)
    for (int x = -6; x <= 12; x++) h = mix(h, via_pointer(table[(t + z) % COUNT(table)], x + z));
  printf("via_pointer hash=%llx\n", h);
  group_hash = mix(group_hash, (long long)h);

  double total = 0;
  /* sel runs one past the labels on either side, and n changes with it, from -4 to 73. None of
     these makes n + 1 zero, which d6 divides by. */
  for (int sel = -1; sel <= 10; sel++) total += many_live(sel * 7 + 3 + z, sel + z);
  printf("many_live total_bits=%llx one_bits=%llx\n", double_bits(total), double_bits(many_live(5 + z, 3 + z)));
  /* Folds in the bit pattern, because converting the double itself to an integer would throw away
     the fraction. */
  group_hash = mix(group_hash, (long long)double_bits(total));
  group_end("control");
}

/* The groups do not depend on each other, since each resets the checksum. The exit status is 0
   whatever the switches return, so a wrong result shows just in the printed text. */
int main(int argc, char **argv) {
  (void)argv;
  group_two();
  group_ten();
  group_three_hundred();
  group_types();
  group_control(argc);
  return 0;
}
