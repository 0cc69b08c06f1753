/* A function whose code refers to globals more than 65,535 times: the
   object's text section needs the extended relocation count. */

volatile int hits;
volatile int misses;

#define BUMP hits++; misses--;
#define BUMP10 BUMP BUMP BUMP BUMP BUMP BUMP BUMP BUMP BUMP BUMP
#define BUMP100 BUMP10 BUMP10 BUMP10 BUMP10 BUMP10 BUMP10 BUMP10 BUMP10 BUMP10 BUMP10
#define BUMP1000 BUMP100 BUMP100 BUMP100 BUMP100 BUMP100 BUMP100 BUMP100 BUMP100 BUMP100 BUMP100
#define BUMP5000 BUMP1000 BUMP1000 BUMP1000 BUMP1000 BUMP1000

static void bump(void) {
  BUMP5000 BUMP5000 BUMP5000 BUMP5000
}

#define SAY printf("%d ", hits);
#define SAY10 SAY SAY SAY SAY SAY SAY SAY SAY SAY SAY

int main(void) {
  bump();
  SAY10
  printf("\n%d %d\n", hits, misses);
  return 0;
}
