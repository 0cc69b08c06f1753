/* Records with unnamed struct and union members: a register file whose
   register pairs overlay their byte halves, a tagged value type, and tables
   of both initialised by position (with and without braces around the
   unnamed member) and by designators, at file scope and in a block. */
#include <stdio.h>
#include <string.h>

/* Checks that unnamed struct and union members are reached as if they belonged to the enclosing
   record. A tiny interpreter changes register pairs through both the 16-bit name and the byte
   halves, and a tagged record is filled and printed in several forms. The low byte is declared
   first in each pair, so the halves match their names only on a little-endian machine. */
struct regs {
    union { struct { unsigned char c, b; }; unsigned short bc; };
    union { struct { unsigned char e, d; }; unsigned short de; };
    union { struct { unsigned char l, h; }; unsigned short hl; };
    unsigned char a;
    struct { unsigned char zero, carry; };
};

enum tag { T_INT, T_PAIR, T_TEXT };

/* tag tells which view of the unnamed union is valid; show_value reads only that one. All three
   views share the same storage, so writing one overwrites the others. */
struct value {
    enum tag tag;
    union {
        long long i;
        struct { int first, second; };
        struct { const char *text; int len; };
    };
    int line;
};

/* The pair bc is set by halves, c = 0x34 and b = 0x12, and so reads as 0x1234; de is set whole. */
static struct regs boot = { { { 0x34, 0x12 } }, { .de = 0xBEEF }, { { 1, 2 } }, 7, { 0, 1 } };

/* Unnamed members may have their own braces or be skipped by naming an inner field directly. A
   bare 42 sets i, the union's first member, and .second = 8 alone leaves first at zero. */
static struct value table[] = {
    { T_INT, { 42 }, 10 },
    { T_PAIR, { .first = 3, .second = -4 }, 11 },
    { T_TEXT, { .text = "hello", .len = 5 }, 12 },
    { .tag = T_INT, .i = -9000000000LL, .line = 13 },
    { .tag = T_PAIR, .second = 8, .line = 14 },
};

/* A few instructions of an 8-bit machine: opcode, then operand. */
enum { LD_B, LD_C, ADD_A_B, ADD_A_C, INC_BC, DEC_D, SWAP_HL_DE, HALT };

/* Executes code on r until HALT or an unknown opcode and returns the number of instructions before
   it. No length is passed, so the code must end with such an opcode. */
static int run(struct regs *r, const unsigned char *code)
{
    int steps = 0;
    for (;; steps++) {
        unsigned char op = *code++;
        unsigned sum;
        switch (op) {
        case LD_B: r->b = *code++; break;
        case LD_C: r->c = *code++; break;
        case ADD_A_B:
        case ADD_A_C:
            /* The sum is kept wider than a byte so that carry can be seen: 0xF7 + 0x20 is 0x117,
               which leaves a = 0x17 and carry = 1. */
            sum = (unsigned)r->a + (op == ADD_A_B ? r->b : r->c);
            r->a = (unsigned char)sum;
            r->carry = sum > 0xFF;
            r->zero = r->a == 0;
            break;
        /* Incrementing the pair carries from c into b and leaves the flags alone. */
        case INC_BC: r->bc++; break;
        /* Only zero is updated; carry keeps its value from the last addition. */
        case DEC_D: r->d--; r->zero = r->d == 0; break;
        case SWAP_HL_DE: { unsigned short t = r->hl; r->hl = r->de; r->de = t; break; }
        default:
        case HALT:
            return steps;
        }
    }
}

static void show_regs(const char *label, const struct regs *r)
{
    printf("%s: bc=%x (b=%x c=%x) de=%x hl=%x (h=%x l=%x) a=%u z=%u cy=%u\n", label, r->bc, r->b, r->c,
           r->de, r->hl, r->h, r->l, r->a, r->zero, r->carry);
}

static void show_value(const struct value *v)
{
    switch (v->tag) {
    case T_INT: printf("line %d int %lld\n", v->line, v->i); break;
    case T_PAIR: printf("line %d pair %d,%d\n", v->line, v->first, v->second); break;
    case T_TEXT: printf("line %d text %s/%d\n", v->line, v->text, v->len); break;
    }
}

int main(void)
{
    static const unsigned char code[] = { LD_B, 0xF0, LD_C, 0x20, ADD_A_B, ADD_A_C, INC_BC, DEC_D, SWAP_HL_DE, HALT };
    struct regs r = boot;
    struct regs local = { { { 0xFF, 0x00 } }, { { 0x01, 0x01 } }, { .hl = 0x8000 }, 0x10, { 1, 0 } };
    struct value values[] = {
        { T_PAIR, { .first = 1, .second = 2 }, 20 },
        { T_TEXT, { .text = "local", .len = 5 }, 21 },
        { .tag = T_INT, .i = 1LL << 40, .line = 22 },
    };
    size_t i;
    show_regs("boot", &r);
    printf("steps %d\n", run(&r, code));
    show_regs("after", &r);
    show_regs("local", &local);
    /* c is 0xFF and b is 0, so this moves the overflow into b and gives 0x0100. */
    local.bc++;
    /* Offset 4 skips the two loads and their operands, so the additions use local's own b and c. */
    run(&local, code + 4);
    show_regs("local after", &local);
    printf("sizes %u %u\n", (unsigned)sizeof(struct regs), (unsigned)sizeof(struct value));
    for (i = 0; i < sizeof table / sizeof table[0]; i++) show_value(&table[i]);
    for (i = 0; i < sizeof values / sizeof values[0]; i++) show_value(&values[i]);
    {
        struct value v;
        memset(&v, 0, sizeof v);
        v.tag = T_PAIR;
        /* Writes through i and reads as a pair: on a little-endian machine with 4-byte int, first
           is 7 and second is 5. */
        v.i = 0x0000000500000007LL;
        show_value(&v);
    }
    return 0;
}
