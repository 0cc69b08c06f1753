/* Word frequencies: an FNV-1a hash table with open addressing, hex
   constants from macros, qsort with a comparator, and words read from a
   text in memory. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <ctype.h>

/* Splits a text into lower-case words, counts them in a fixed hash table and prints the six most
   frequent. main collects letters and hands each finished word to add, which hashes it and finds
   its slot. Sorting then reorders the table in place, so add must not be called afterwards. */
#define FNV_OFFSET 0x811C9DC5u
#define FNV_PRIME 0x01000193u
#define TABLE_BITS 6
#define TABLE_SIZE (1u << TABLE_BITS)
/* Works as a modulo only because the size is a power of two. */
#define TABLE_MASK (TABLE_SIZE-1)
#define MAX_WORD 0x1E

typedef struct { char word[MAX_WORD + 2]; int count; unsigned hash; } entry;

static entry table[TABLE_SIZE];
static int used;

static unsigned fnv1a(const char *s) {
  unsigned h = FNV_OFFSET;
  while (*s) {
    h ^= (unsigned char)*s++;
    h *= FNV_PRIME;
  }
  return h;
}

/* A count of zero marks a free slot. Collisions step to the next slot and wrap at the end, so one
   slot must stay free or the search for a new word would not stop. */
static void add(const char *w) {
  unsigned h = fnv1a(w);
  unsigned i = h & TABLE_MASK;
  while (table[i].count && strcmp(table[i].word, w) != 0) i = (i + 1) & TABLE_MASK;
  if (!table[i].count) {
    strcpy(table[i].word, w);
    table[i].hash = h;
    used++;
  }
  table[i].count++;
}

static int by_count(const void *a, const void *b) {
  const entry *x = a, *y = b;
  if (x->count != y->count) return y->count - x->count;
  return strcmp(x->word, y->word);
}

int main(void) {
  const char *text = "The quick brown fox jumps over the lazy dog. The dog sleeps; the fox runs!\n"
                     "A fox, a dog and THE end.";
  char w[MAX_WORD + 2];
  int n = 0, i, shown = 0;
  for (const char *p = text;; p++) {
    if (isalpha((unsigned char)*p)) {
      /* Letters past 30 are dropped, leaving room for the terminator. */
      if (n < MAX_WORD) w[n++] = (char)tolower((unsigned char)*p);
    } else {
      if (n) {
        w[n] = 0;
        add(w);
        n = 0;
      }
      /* Tested after the flush, so a word that ends the text is still counted. */
      if (!*p) break;
    }
  }
  qsort(table, TABLE_SIZE, sizeof table[0], by_count);
  for (i = 0; i < TABLE_SIZE && shown < 6; i++) {
    if (!table[i].count) continue;
    printf("%s=%d h=%x\n", table[i].word, table[i].count, table[i].hash);
    shown++;
  }
  printf("distinct=%d mask=%u hash(empty)=%u\n", used, TABLE_MASK, fnv1a(""));
  return 0;
}
