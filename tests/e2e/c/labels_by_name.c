/* Labels found by name, however many a function has: a chain of 40
   labels, each of which may leave for a hub that all of them reach (its
   value merges from every one of them) and that goes back into the chain
   through a switch of gotos; labels of the same names in two functions;
   labels whose names differ only in case; a label used before it stands. */
#include <stdio.h>

/* Runs the stages S0 to S39 once each, in order, whichever route links them. A stage whose acc is
   not a multiple of 4 falls through to the next label; otherwise it detours through hub, which
   changes acc and resumes at the following stage. The function adds to *hub_visits without
   clearing it, so the caller must set it to zero first; one call adds at most 40. */
static long long walk(long long acc, int *hub_visits) {
  int at = 0;
  /* Skips the hub on entry, so at is always set by a stage before the hub reads it. */
  goto S0;
hub:
  ++*hub_visits;
  /* With seed 1, S0 gives 31 and S1 gives 962, neither a multiple of 4. S2 gives 962 * 31 + 2 =
     29824, which is one, so the hub makes 29824 / 3 + 2 = 9943 and goes on to S3. */
  acc = acc / 3 + at;
  /* Case k must lead to stage k + 1. Going back to stage k or earlier would repeat work and could
     loop without end, while going further would drop a stage. Stage 39 has no successor, so it
     takes the default. */
  switch (at) { case 0: goto S1; case 1: goto S2; case 2: goto S3; case 3: goto S4; case 4: goto S5; case 5: goto S6; case 6: goto S7; case 7: goto S8; case 8: goto S9; case 9: goto S10; case 10: goto S11; case 11: goto S12; case 12: goto S13; case 13: goto S14; case 14: goto S15; case 15: goto S16; case 16: goto S17; case 17: goto S18; case 18: goto S19; case 19: goto S20; case 20: goto S21; case 21: goto S22; case 22: goto S23; case 23: goto S24; case 24: goto S25; case 25: goto S26; case 26: goto S27; case 27: goto S28; case 28: goto S29; case 29: goto S30; case 30: goto S31; case 31: goto S32; case 32: goto S33; case 33: goto S34; case 34: goto S35; case 35: goto S36; case 36: goto S37; case 37: goto S38; case 38: goto S39; default: goto done; }
/* Each stage stores its own number in at before it may jump, since that is all the hub knows about
   where it came from. The remainder keeps acc below 1000003, so the next multiplication by 31
   stays far inside long long. */
S0: at = 0; acc = (acc * 31 + 0) % 1000003; if (acc % 4 == 0) goto hub;
S1: at = 1; acc = (acc * 31 + 1) % 1000003; if (acc % 4 == 0) goto hub;
S2: at = 2; acc = (acc * 31 + 2) % 1000003; if (acc % 4 == 0) goto hub;
S3: at = 3; acc = (acc * 31 + 3) % 1000003; if (acc % 4 == 0) goto hub;
S4: at = 4; acc = (acc * 31 + 4) % 1000003; if (acc % 4 == 0) goto hub;
S5: at = 5; acc = (acc * 31 + 5) % 1000003; if (acc % 4 == 0) goto hub;
S6: at = 6; acc = (acc * 31 + 6) % 1000003; if (acc % 4 == 0) goto hub;
S7: at = 7; acc = (acc * 31 + 7) % 1000003; if (acc % 4 == 0) goto hub;
S8: at = 8; acc = (acc * 31 + 8) % 1000003; if (acc % 4 == 0) goto hub;
S9: at = 9; acc = (acc * 31 + 9) % 1000003; if (acc % 4 == 0) goto hub;
S10: at = 10; acc = (acc * 31 + 10) % 1000003; if (acc % 4 == 0) goto hub;
S11: at = 11; acc = (acc * 31 + 11) % 1000003; if (acc % 4 == 0) goto hub;
S12: at = 12; acc = (acc * 31 + 12) % 1000003; if (acc % 4 == 0) goto hub;
S13: at = 13; acc = (acc * 31 + 13) % 1000003; if (acc % 4 == 0) goto hub;
S14: at = 14; acc = (acc * 31 + 14) % 1000003; if (acc % 4 == 0) goto hub;
S15: at = 15; acc = (acc * 31 + 15) % 1000003; if (acc % 4 == 0) goto hub;
S16: at = 16; acc = (acc * 31 + 16) % 1000003; if (acc % 4 == 0) goto hub;
S17: at = 17; acc = (acc * 31 + 17) % 1000003; if (acc % 4 == 0) goto hub;
S18: at = 18; acc = (acc * 31 + 18) % 1000003; if (acc % 4 == 0) goto hub;
S19: at = 19; acc = (acc * 31 + 19) % 1000003; if (acc % 4 == 0) goto hub;
S20: at = 20; acc = (acc * 31 + 20) % 1000003; if (acc % 4 == 0) goto hub;
S21: at = 21; acc = (acc * 31 + 21) % 1000003; if (acc % 4 == 0) goto hub;
S22: at = 22; acc = (acc * 31 + 22) % 1000003; if (acc % 4 == 0) goto hub;
S23: at = 23; acc = (acc * 31 + 23) % 1000003; if (acc % 4 == 0) goto hub;
S24: at = 24; acc = (acc * 31 + 24) % 1000003; if (acc % 4 == 0) goto hub;
S25: at = 25; acc = (acc * 31 + 25) % 1000003; if (acc % 4 == 0) goto hub;
S26: at = 26; acc = (acc * 31 + 26) % 1000003; if (acc % 4 == 0) goto hub;
S27: at = 27; acc = (acc * 31 + 27) % 1000003; if (acc % 4 == 0) goto hub;
S28: at = 28; acc = (acc * 31 + 28) % 1000003; if (acc % 4 == 0) goto hub;
S29: at = 29; acc = (acc * 31 + 29) % 1000003; if (acc % 4 == 0) goto hub;
S30: at = 30; acc = (acc * 31 + 30) % 1000003; if (acc % 4 == 0) goto hub;
S31: at = 31; acc = (acc * 31 + 31) % 1000003; if (acc % 4 == 0) goto hub;
S32: at = 32; acc = (acc * 31 + 32) % 1000003; if (acc % 4 == 0) goto hub;
S33: at = 33; acc = (acc * 31 + 33) % 1000003; if (acc % 4 == 0) goto hub;
S34: at = 34; acc = (acc * 31 + 34) % 1000003; if (acc % 4 == 0) goto hub;
S35: at = 35; acc = (acc * 31 + 35) % 1000003; if (acc % 4 == 0) goto hub;
S36: at = 36; acc = (acc * 31 + 36) % 1000003; if (acc % 4 == 0) goto hub;
S37: at = 37; acc = (acc * 31 + 37) % 1000003; if (acc % 4 == 0) goto hub;
S38: at = 38; acc = (acc * 31 + 38) % 1000003; if (acc % 4 == 0) goto hub;
/* The last stage reaches done either way: by falling through with acc as it is, or through the
   hub, which changes acc once more. */
S39: at = 39; acc = (acc * 31 + 39) % 1000003; if (acc % 4 == 0) goto hub;
done:
  return acc;
}

/* The same names in another function name its own labels. */
static int count_down(int n) {
  /* Counts how many times 3 can be taken off before n is zero or less: 10, 7, 4, 1, -2 makes 4
     steps. Zero or negative input returns 0 at once. */
  int steps = 0;
S0:
  if (n <= 0) goto done;
  n -= 3;
  steps++;
  goto S0;
done:
  return steps;
}

/* C tells labels apart by case. */
static int by_case(int x) {
  int r = 0;
  if (x > 0) goto Done;
  goto done;
/* Falls through into done, so a positive x gets both additions and returns 101, while any other x
   returns 1. */
Done:
  r += 100;
done:
  r += 1;
  return r;
}

int main(void) {
  long long seeds[] = {1, 7, 12345, 999999};
  for (int i = 0; i < 4; ++i) {
    /* Declared inside the loop so that each seed starts counting from zero. */
    int visits = 0;
    long long result = walk(seeds[i], &visits);
    printf("walk(%lld)=%lld hub_visits=%d\n", seeds[i], result, visits);
  }
  printf("count_down(10)=%d\n", count_down(10));
  printf("by_case(1)=%d\n", by_case(1));
  printf("by_case(-1)=%d\n", by_case(-1));
  return 0;
}
