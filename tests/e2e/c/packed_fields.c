/* Bit-fields in arithmetic: fields narrower than int are promoted to int,
   whatever their declared type, so differences can be negative, compare
   below zero, divide and shift as signed values and widen with their sign.
   Shown on packed date/time stamps of the kind file systems store. */
#include <stdio.h>
#include <stdlib.h>

struct stamp {
    unsigned day : 5, month : 4, year : 7; /* years since 1980 */
    unsigned seconds2 : 5, minutes : 6, hours : 5;
};

struct mixed {
    unsigned long long small : 4;
    unsigned short tiny : 3;
    unsigned char flag : 1;
    long long wide_signed : 12;
    unsigned exact : 32;
};

static struct stamp make_stamp(int y, int mo, int d, int h, int mi, int s)
{
    struct stamp t;
    t.year = (unsigned)(y - 1980);
    t.month = (unsigned)mo;
    t.day = (unsigned)d;
    t.hours = (unsigned)h;
    t.minutes = (unsigned)mi;
    t.seconds2 = (unsigned)(s / 2);
    return t;
}

/* Field-by-field differences, as a caller writes them. */
static long long minutes_apart(const struct stamp *a, const struct stamp *b)
{
    long long days = (b->year - a->year) * 366LL + (b->month - a->month) * 31LL + (b->day - a->day);
    return days * 1440 + (b->hours - a->hours) * 60 + (b->minutes - a->minutes);
}

static int compare_stamps(const void *x, const void *y)
{
    const struct stamp *a = x, *b = y;
    if (a->year - b->year < 0) return -1;
    if (a->year != b->year) return 1;
    if (a->month - b->month) return a->month - b->month < 0 ? -1 : 1;
    return (int)(a->day - b->day);
}

int main(void)
{
    struct stamp list[5];
    struct mixed m = { 0, 0, 0, 0, 0 };
    double d;
    long long wide;
    int i;
    list[0] = make_stamp(2026, 12, 13, 9, 30, 58);
    list[1] = make_stamp(1999, 1, 31, 23, 59, 0);
    list[2] = make_stamp(2026, 2, 1, 0, 0, 0);
    list[3] = make_stamp(2026, 12, 1, 12, 0, 2);
    list[4] = make_stamp(2000, 6, 15, 6, 45, 30);
    printf("apart %lld %lld %lld\n", minutes_apart(&list[0], &list[1]), minutes_apart(&list[1], &list[0]),
           minutes_apart(&list[3], &list[0]));
    printf("signs %d %d %d %d\n", list[1].day - list[0].day < 0, list[0].month - 13 < 0, -list[0].day < 0,
           (list[2].month - list[0].month) / 2);
    qsort(list, 5, sizeof list[0], compare_stamps);
    for (i = 0; i < 5; i++)
        printf("%d-%u-%u %u:%u:%u\n", list[i].year + 1980, list[i].month, list[i].day, list[i].hours, list[i].minutes,
               list[i].seconds2 * 2);
    /* Widening keeps the promoted value: a negative int, not a large unsigned one. */
    wide = list[0].day - 20;
    d = list[0].month - 10;
    printf("widened %lld %d\n", wide, (int)d);
    printf("shift %d %d\n", (list[0].day - 32) >> 1, ~list[0].month < 0);
    /* Narrow fields of any declared type promote to int; a 32-bit field stays unsigned. */
    printf("mixed %d %d %d %d\n", m.small - 1 < 0, m.tiny - 1 < 0, m.flag - 1 < 0, m.exact - 1 < 0);
    m.wide_signed = -5;
    m.small = 9;
    printf("values %lld %d %u\n", (long long)m.wide_signed, m.small - 10, (unsigned)(m.exact - 1));
    printf("sizes %u %u %u\n", (unsigned)sizeof(m.small + 0), (unsigned)sizeof(list[0].day + 0), (unsigned)sizeof(m.exact + 0));
    /* Conditional arms are promoted before their common type is chosen. */
    {
        int pick = list[0].day > 5;
        long long chosen = pick ? list[0].day : -1, other = !pick ? list[0].day : -1, fixed_arm = 1 ? -1 : list[0].day;
        long long larger = (list[0].day > list[0].month ? list[0].day : list[0].month) - 40;
        printf("arms %lld %lld %lld %lld\n", chosen, other, fixed_arm, larger);
    }
    return 0;
}
