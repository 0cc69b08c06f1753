/* Bit manipulation idioms on 8-, 16-, 32- and 64-bit unsigned values:
   population counts, bit reversal, parity, lowest and highest set bits,
   rotations and byte swaps, and the classic string copy loop. */
#include <stdio.h>

/* Small helpers count, reverse, test and rearrange the bits of unsigned values. They keep no state
   and work on copies of their arguments, apart from the string copy, which writes through its
   pointer. bswap64 is built on bswap32; the others stand alone. main feeds them edge values such
   as 0, a lone top bit and all ones. */
static int popcount32(unsigned v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return (int)((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}
static int popcount64(unsigned long long v) {
  int n = 0;
  /* v & (v - 1) clears the lowest set bit, so the loop runs once per set bit and not at all for 0. */
  while (v) { v &= v - 1; n++; }
  return n;
}
static unsigned reverse32(unsigned v) {
  unsigned r = 0;
  for (int i = 0; i < 32; i++) { r = (r << 1) | (v & 1); v >>= 1; }
  return r;
}
static unsigned char reverse8(unsigned char b) {
  /* Swaps nibbles, then pairs, then single bits: 0xF0 becomes 0x0F at once, and the later steps
     leave it so. */
  b = (unsigned char)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = (unsigned char)((b & 0xCC) >> 2 | (b & 0x33) << 2);
  b = (unsigned char)((b & 0xAA) >> 1 | (b & 0x55) << 1);
  return b;
}
static int parity(unsigned long long v) {
  /* Each fold keeps the parity of the whole in the lower half, until bit 0 holds it. */
  v ^= v >> 32; v ^= v >> 16; v ^= v >> 8; v ^= v >> 4; v ^= v >> 2; v ^= v >> 1;
  return (int)(v & 1);
}
static int highest_bit(unsigned long long v) {
  /* Starting at -1 makes bit 0 answer 0 and leaves -1 for a zero input. */
  int n = -1;
  while (v) { v >>= 1; n++; }
  return n;
}
static unsigned short bswap16(unsigned short v) { return (unsigned short)(v << 8 | v >> 8); }
static unsigned bswap32(unsigned v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
static unsigned long long bswap64(unsigned long long v) {
  return ((unsigned long long)bswap32((unsigned)v) << 32) | bswap32((unsigned)(v >> 32));
}
static void copy(char *d, const char *s) { while ((*d++ = *s++)) ; }

int main(void) {
  unsigned vals[5] = {0, 1, 0xFFFFFFFFu, 0x80000001u, 0x12345678u};
  for (int i = 0; i < 5; i++) printf("%d:%x ", popcount32(vals[i]), reverse32(vals[i]));
  printf("\n");
  printf("1: %d %d %d\n", popcount64(0xFFFFFFFFFFFFFFFFull), popcount64(0x8000000000000001ull), popcount64(0));
  printf("2: %x %x %x\n", reverse8(1), reverse8(0xF0), reverse8(0xA5));
  printf("3: %d %d %d\n", parity(7), parity(0xFFull << 40), parity(1ull << 63));
  printf("4: %d %d %d\n", highest_bit(1), highest_bit(0x8000000000000000ull), highest_bit(0));
  unsigned long long low = 0x50ull;
  /* For 0x50 these give 0x10 (lowest set bit), 0x40 (that bit cleared) and 1 (lowest clear bit). */
  printf("5: %llx %llx %llx\n", low & -low, low & (low - 1), ~low & (low + 1));
  printf("6: %x %x %llx\n", bswap16(0x1234), bswap32(0x11223344u), bswap64(0x0102030405060708ull));
  char buf[16];
  copy(buf, "copied!");
  printf("7: %s\n", buf);
  /* Sign extension by shifts and masks on narrow values. */
  unsigned raw = 0xABC;          /* a 12-bit signed field: -1348 */
  int ext = (int)(raw << 20) >> 20;
  /* Flipping the sign bit and subtracting its weight: 0xABC ^ 0x800 is 700, and 700 - 2048 is
     -1348. */
  int ext2 = (int)((raw ^ 0x800u) - 0x800u);
  printf("8: %d %d\n", ext, ext2);
  /* Absolute value and sign without branches. */
  int n = -37;
  /* The mask is -1 for a negative n, so (-37 - 1) ^ -1 gives 37; for other values it is 0 and
     changes nothing. */
  int mask = n >> 31;
  printf("9: %d %d\n", (n + mask) ^ mask, (n > 0) - (n < 0));
  return 0;
}
