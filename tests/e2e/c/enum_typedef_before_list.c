/* A typedef of an enumeration made before its list stands for the type the
   list gives: unsigned int when no value is negative, 8 bytes past 32 bits. */
#include <stdio.h>

typedef enum Flags Flags;
typedef const enum Wide CWide;
typedef enum Signed Signed;

enum Flags { F_NONE = 0, F_READ = 1, F_WRITE = 2 };
enum Wide { W_LOW = 1, W_HIGH = 0x100000000LL };
enum Signed { S_MINUS = -1, S_PLUS = 1 };

typedef enum Flags Flags; /* again, after the list: the same type */

static Flags all(void) { return (Flags)(F_READ | F_WRITE); }

int main(void) {
  Flags f = (Flags)-1;
  Signed s = (Signed)-1;
  CWide w = W_HIGH;
  printf("flags unsigned: %d, size %d\n", f > 0, (int)sizeof(Flags));
  printf("signed negative: %d, size %d\n", s < 0, (int)sizeof(Signed));
  printf("wide size %d value %lld\n", (int)sizeof(CWide), (long long)w);
  printf("all %u\n", (unsigned)all());
  return 0;
}
