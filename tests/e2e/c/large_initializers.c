/* Initializer lists past 64 KiB of data, as lookup tables, fonts and
   embedded files are written: 32,768 ints, 16,384 distinct strings (their
   pointers 128 KiB) and 4,352 records of 16 bytes, each list made by macros that
   multiply a short pattern. Every element lands at its own place: the
   program prints checksums over each table and a few of its elements. */
#include <stdio.h>

/* The arithmetic is unsigned so that it may wrap: element 0 becomes 0 - 1000000000 modulo 2^32,
   which the cast turns into -1000000000. The parentheses around v matter, because the argument
   arrives as a sum such as 0 + 1. */
#define E(v) (int)((unsigned)(v) * 40503u - 1000000000u)
#define I4(b) E(b), E(b + 1), E(b + 2), E(b + 3)
#define I16(b) I4(b), I4(b + 4), I4(b + 8), I4(b + 12)
#define I256(b) I16(b), I16(b + 16), I16(b + 32), I16(b + 48), I16(b + 64), I16(b + 80), I16(b + 96), \
    I16(b + 112), I16(b + 128), I16(b + 144), I16(b + 160), I16(b + 176), I16(b + 192), I16(b + 208), \
    I16(b + 224), I16(b + 240)
#define I4096(b) I256(b), I256(b + 256), I256(b + 512), I256(b + 768), I256(b + 1024), I256(b + 1280), \
    I256(b + 1536), I256(b + 1792), I256(b + 2048), I256(b + 2304), I256(b + 2560), I256(b + 2816), \
    I256(b + 3072), I256(b + 3328), I256(b + 3584), I256(b + 3840)
static const int ints[] = {I4096(0), I4096(4096), I4096(8192), I4096(12288),
                           I4096(16384), I4096(20480), I4096(24576), I4096(28672)};

/* Each string spells the sum that names its place. */
#define S(v) #v
/* The arguments are expanded on the way down and reach # as a chain of sums. Element 1 is "0 + 1"
   and element 8191 is "4096 + 3840 + 240 + 12 + 3". Parentheses around b, or a folded constant,
   would change the strings and with them the printed length and hash. */
#define S4(b) S(b), S(b + 1), S(b + 2), S(b + 3)
#define S16(b) S4(b), S4(b + 4), S4(b + 8), S4(b + 12)
#define S256(b) S16(b), S16(b + 16), S16(b + 32), S16(b + 48), S16(b + 64), S16(b + 80), S16(b + 96), \
    S16(b + 112), S16(b + 128), S16(b + 144), S16(b + 160), S16(b + 176), S16(b + 192), S16(b + 208), \
    S16(b + 224), S16(b + 240)
#define S4096(b) S256(b), S256(b + 256), S256(b + 512), S256(b + 768), S256(b + 1024), S256(b + 1280), \
    S256(b + 1536), S256(b + 1792), S256(b + 2048), S256(b + 2304), S256(b + 2560), S256(b + 2816), \
    S256(b + 3072), S256(b + 3328), S256(b + 3584), S256(b + 3840)
static const char *const names[] = {S4096(0), S4096(4096), S4096(8192), S4096(12288)};

/* The short and the char are padded to 8 bytes so that the double is aligned, which makes 16 bytes
   where double has 8-byte alignment. */
struct glyph {
  short code;
  unsigned char width;
  double advance;
};
/* Codes run from -9000 to 4351 * 7 - 9000 = 21457, so they fit a short; widths run from 1 to 23. */
#define G(v) {(short)((v) * 7 - 9000), (unsigned char)((v) % 23 + 1), (v) * 3 - 5000}
#define G4(b) G(b), G(b + 1), G(b + 2), G(b + 3)
#define G16(b) G4(b), G4(b + 4), G4(b + 8), G4(b + 12)
#define G256(b) G16(b), G16(b + 16), G16(b + 32), G16(b + 48), G16(b + 64), G16(b + 80), G16(b + 96), \
    G16(b + 112), G16(b + 128), G16(b + 144), G16(b + 160), G16(b + 176), G16(b + 192), G16(b + 208), \
    G16(b + 224), G16(b + 240)
static struct glyph glyphs[] = {G256(0), G256(256), G256(512), G256(768), G256(1024), G256(1280),
                                G256(1536), G256(1792), G256(2048), G256(2304), G256(2560), G256(2816),
                                G256(3072), G256(3328), G256(3584), G256(3840), G256(4096)};

int main(void) {
  const int n_ints = (int)(sizeof ints / sizeof ints[0]);
  unsigned sum = 0, mix = 0;
  for (int i = 0; i < n_ints; ++i) {
    sum += (unsigned)ints[i];
    /* Unlike the plain sum, this value depends on order, so two swapped elements would show up
       here. */
    mix = mix * 31u + (unsigned)ints[i];
  }
  printf("ints=%d sum=%u mix=%u\n", n_ints, sum, mix);
  /* With 4-byte ints, elements 16383 and 16384 lie on either side of the 64 KiB offset. */
  printf("ints[0]=%d ints[16383]=%d ints[16384]=%d ints[32767]=%d\n", ints[0], ints[16383], ints[16384],
         ints[32767]);

  const int n_names = (int)(sizeof names / sizeof names[0]);
  unsigned length = 0, text = 0;
  for (int i = 0; i < n_names; ++i)
    for (const char *p = names[i]; *p; ++p) {
      ++length;
      text = text * 33u + (unsigned char)*p;
    }
  printf("names=%d length=%u text=%u\n", n_names, length, text);
  printf("names[1]=%s\nnames[8191]=%s\nnames[16383]=%s\n", names[1], names[8191], names[16383]);

  const int n_glyphs = (int)(sizeof glyphs / sizeof glyphs[0]);
  long long codes = 0;
  unsigned widths = 0, advances = 0;
  for (int i = 0; i < n_glyphs; ++i) {
    codes += glyphs[i].code;
    widths = widths * 7u + glyphs[i].width;
    /* Adding 5000 undoes the offset, so the value is never negative when converted to unsigned;
       the extra half is cut off, leaving i * 3. */
    advances += (unsigned)(glyphs[i].advance + 5000.5);
  }
  printf("glyphs=%d size=%d codes=%lld widths=%u advances=%u\n", n_glyphs, (int)sizeof glyphs, codes, widths,
         advances);
  printf("glyphs[4351]: code=%d width=%d advance=%d\n", glyphs[4351].code, glyphs[4351].width,
         (int)glyphs[4351].advance);
  return 0;
}
