/* A binary serializer that sizes every field with sizeof: of expressions,
   arrays, members reached through pointers and arrays, pointers and
   casts. A record is written into a byte buffer, checked, read back into a
   second record and compared field by field. */
#include <stdio.h>
#include <stddef.h>
#include <string.h>

/* Packs a struct record field by field into a 512-byte buffer and unpacks it again, leaving the
   struct's padding out of the stream. put and get check bounds and move the write and read
   positions; write_record and read_record chain them in the same field order, and that shared
   order is the whole format, as no tags guide the reader. main fills one record, prints sizes and
   offsets, then compares the copy and tries a shortened buffer. */
struct header {
  unsigned short magic;
  unsigned char version;
  unsigned char flags;
  unsigned int length;
};

struct sample {
  short channel;
  int values[6];
  double gain;
};

struct record {
  struct header head;
  long long id;
  char label[10];
  struct sample samples[3];
  float ratio;
  unsigned char tail[3];
};

/* A field table built from member sizes and offsets. */
struct field {
  const char *name;
  size_t offset;
  size_t size;
};

#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))
#define FIELD(type, member) {#member, offsetof(type, member), sizeof(((type *)0)->member)}

/* File-scope bounds sized by members. */
static char label_copy[sizeof(((struct record *)0)->label) + 1];
/* sizeof takes the whole expression up to samples, not just the cast, so this is 120 / 40 - 1 = 2
   elements. */
static struct sample sample_pair[sizeof((struct record *)0)->samples / sizeof(struct sample) - 1];

typedef struct {
  unsigned char bytes[512];
  size_t used;
} buffer;

static int put(buffer *b, const void *src, size_t n) {
  /* used never exceeds the array size, so the subtraction cannot wrap; a refused write changes
     nothing. */
  if (n > sizeof b->bytes - b->used) return 0;
  memcpy(b->bytes + b->used, src, n);
  b->used += n;
  return 1;
}

/* Advances *at only when all n bytes lie below used, so a failed read leaves both dst and the
   position alone. */
static int get(const buffer *b, size_t *at, void *dst, size_t n) {
  if (*at + n > b->used) return 0;
  memcpy(dst, b->bytes + *at, n);
  *at += n;
  return 1;
}

static unsigned checksum(const unsigned char *p, size_t n) {
  unsigned h = 2166136261u;
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
  return h;
}

/* Writes each field by its own size; the arrays of samples member by member. */
static int write_record(buffer *b, const struct record *r) {
  /* The chain stops at the first put that fails. Bytes already stored stay in the buffer, since
     used is not wound back. A full record takes 8 + 8 + 10 + 3 * 34 + 4 + 3 = 135 bytes. */
  int ok = put(b, &r->head.magic, sizeof r->head.magic) && put(b, &r->head.version, sizeof r->head.version) &&
           put(b, &r->head.flags, sizeof(r->head.flags)) && put(b, &r->head.length, sizeof r->head.length) &&
           put(b, &r->id, sizeof r->id) && put(b, r->label, sizeof r->label);
  for (size_t i = 0; ok && i < sizeof r->samples / sizeof r->samples[0]; i++) {
    const struct sample *s = &r->samples[i];
    ok = put(b, &s->channel, sizeof s->channel) && put(b, s->values, sizeof s->values) &&
         put(b, &s->gain, sizeof(s->gain));
  }
  return ok && put(b, &r->ratio, sizeof r->ratio) && put(b, r->tail, sizeof r->tail);
}

static int read_record(const buffer *b, struct record *r) {
  size_t at = 0;
  int ok = get(b, &at, &r->head.magic, sizeof r->head.magic) && get(b, &at, &r->head.version, sizeof r->head.version) &&
           get(b, &at, &r->head.flags, sizeof r->head.flags) && get(b, &at, &r->head.length, sizeof r->head.length) &&
           get(b, &at, &r->id, sizeof(r->id)) && get(b, &at, r->label, sizeof r->label);
  struct sample *s = r->samples;
  for (size_t i = 0; ok && i < sizeof(r->samples) / sizeof(*r->samples); i++, s++)
    ok = get(b, &at, &s->channel, sizeof s->channel) && get(b, &at, s->values, sizeof s->values) &&
         get(b, &at, &s->gain, sizeof s->gain);
  /* The final test also refuses a buffer with bytes left over after tail. On failure r keeps the
     fields read so far. */
  return ok && get(b, &at, &r->ratio, sizeof r->ratio) && get(b, &at, r->tail, sizeof r->tail) && at == b->used;
}

int main(void) {
  struct record out, in;
  struct record *rp = &out;
  memset(&out, 0, sizeof out);
  /* A nonzero fill makes a field that read_record missed differ from out in the comparison below. */
  memset(&in, 0xEE, sizeof(in));
  out.head.magic = 0xBEEF;
  out.head.version = 3;
  out.head.flags = 0x81;
  out.id = -1234567890123LL;
  strcpy(out.label, "sensor-7");
  for (size_t i = 0; i < sizeof out.samples / sizeof out.samples[0]; i++) {
    out.samples[i].channel = (short)(i + 1);
    for (size_t k = 0; k < sizeof out.samples[i].values / sizeof out.samples[i].values[0]; k++)
      out.samples[i].values[k] = (int)((i + 1) * 100 + k * k);
    out.samples[i].gain = 0.5 * (double)(i + 1);
  }
  out.ratio = 0.75f;
  out.tail[0] = 'x', out.tail[1] = 'y', out.tail[2] = 'z';

  _Static_assert(sizeof(out.id) == 8, "the id is 64-bit");
  _Static_assert(sizeof(rp->samples[0].values) == 24, "six values per sample");
  printf("bounds: label_copy=%d sample_pair=%d literal=%d\n", (int)sizeof label_copy, (int)COUNT_OF(sample_pair),
         (int)sizeof (struct header){0xCAFE, 1, 2, 3});

  /* Sizes of expressions of every kind, never evaluated. */
  int evaluated = 0;
  /* Small operands are promoted: char + char and short * 2 are int, 4 bytes, while float + int
     stays float and long long << 1 stays 8. */
  printf("sizes: char+char=%d short*2=%d ratio+1=%d gain/2=%d id<<1=%d cmp=%d\n", (int)sizeof(out.label[0] + out.label[1]),
         (int)sizeof(out.samples[0].channel * 2), (int)sizeof(out.ratio + 1), (int)sizeof(out.samples[1].gain / 2),
         (int)sizeof(out.id << 1), (int)sizeof(out.id < 0));
  /* label is measured as a 10-byte array, but label + 1 decays to a pointer. evaluated++ is only
     measured, so evaluated still prints 0. */
  printf("more: ptr=%d *ptr=%d ptr->label=%d &label=%d label+1=%d cond=%d ++=%d evaluated=%d\n", (int)sizeof rp,
         (int)sizeof *rp, (int)sizeof rp->label, (int)sizeof &rp->label, (int)sizeof(rp->label + 1),
         (int)sizeof(evaluated ? out.ratio : out.samples[0].gain), (int)sizeof(evaluated++), evaluated);
  printf("casts: %d %d %d %d\n", (int)sizeof((char)out.id), (int)sizeof((struct sample *)rp),
         (int)sizeof(int[3][4]), (int)sizeof(struct header *));

  struct field fields[] = {
      FIELD(struct record, head), FIELD(struct record, id), FIELD(struct record, label),
      FIELD(struct record, samples), FIELD(struct record, ratio), FIELD(struct record, tail),
  };
  size_t payload = 0;
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) {
    printf("field %s at %d size %d\n", fields[i].name, (int)fields[i].offset, (int)fields[i].size);
    payload += fields[i].size;
  }
  /* The fields sum to 153 of 160 bytes; the other 7 are 6 after label, to align samples to 8, and
     1 after tail. Padding inside samples counts as payload here. */
  printf("record=%d payload=%d padding=%d\n", (int)sizeof(struct record), (int)payload, (int)(sizeof out - payload));

  buffer buf;
  buf.used = 0;
  out.head.length = (unsigned)(sizeof out.id + sizeof out.label + sizeof out.samples + sizeof out.ratio + sizeof out.tail);
  if (!write_record(&buf, &out)) {
    printf("write failed\n");
    return 1;
  }
  printf("written=%d header=%d length=%u checksum=%u\n", (int)buf.used, (int)sizeof out.head, out.head.length,
         checksum(buf.bytes, buf.used));
  if (!read_record(&buf, &in)) {
    printf("read failed\n");
    return 2;
  }
  int same = memcmp(&in.head, &out.head, sizeof in.head) == 0 && in.id == out.id &&
             memcmp(in.label, out.label, sizeof in.label) == 0 && in.ratio == out.ratio &&
             memcmp(in.tail, out.tail, sizeof in.tail) == 0;
  /* Samples are compared by member, because the padding after channel and values does not go
     through the buffer and may differ. head has no gaps, so one memcmp was enough for it. */
  for (size_t i = 0; i < sizeof in.samples / sizeof in.samples[0]; i++)
    same = same && in.samples[i].channel == out.samples[i].channel &&
           memcmp(in.samples[i].values, out.samples[i].values, sizeof in.samples[i].values) == 0 &&
           in.samples[i].gain == out.samples[i].gain;
  printf("roundtrip=%s label=%s id=%lld last=%d tail=%c%c%c\n", same ? "ok" : "bad", in.label, in.id,
         in.samples[2].values[5], in.tail[0], in.tail[1], in.tail[2]);

  /* A truncated buffer is refused. */
  buf.used -= sizeof in.tail;
  /* With 132 bytes left, the fields up to ratio still read and only tail fails, so the result is
     0. */
  printf("truncated read=%d\n", read_record(&buf, &in));
  return 0;
}
