/*
 * Evaluates space-separated postfix text on a small stack, finding each operator by name in a
 * table defined elsewhere. Numbers are pushed; an operator replaces its operands with its result,
 * which is then tallied in shared_trace and folded into the caller's stats.
 */
#include <stdlib.h>
#include <string.h>

struct op { const char *name; long long (*apply)(long long, long long); int arity; };
struct stats { long long sum; int calls; int largest_index; };

extern const struct op ops[];
extern const int op_count;

int shared_trace[8];
static int counter = 1000;
int lib_counter(void) { return --counter; }

long long op_add(long long a, long long b) { return a + b; }
long long op_sub(long long a, long long b) { return a - b; }
long long op_mul(long long a, long long b) { return a * b; }
/* A zero divisor yields 0 instead of trapping, here and in op_mod. */
long long op_div(long long a, long long b) { return b ? a / b : 0; }
long long op_mod(long long a, long long b) { return b ? a % b : 0; }
/* Any exponent of zero or less gives 1. */
long long op_pow(long long a, long long b) { long long r = 1; while (b-- > 0) r *= a; return r; }
long long op_max(long long a, long long b) { return a > b ? a : b; }
long long op_neg(long long a, long long b) { (void)b; return -a; }

struct stats summarize(struct stats s, long long value, int index)
{
    static long long largest;
    /* largest outlives the call, so calls == 0 is what starts a new run; the caller must pass in
       zeroed stats. */
    if (s.calls == 0 || value > largest) { largest = value; s.largest_index = index; }
    s.sum += value;
    s.calls++;
    return s;
}

long long run_program(const char *text, struct stats *out)
{
    long long stack[16];
    int depth = 0, index = 0;
    while (*text) {
        char word[16];
        int n = 0, k;
        while (*text == ' ') text++;
        while (*text && *text != ' ' && n < 15) word[n++] = *text++;
        word[n] = '\0';
        if (n == 0) break;
        /* A lone minus sign is looked up as an operator name. */
        if ((word[0] >= '0' && word[0] <= '9') || (word[0] == '-' && word[1])) {
            stack[depth++] = strtoll(word, NULL, 10);
            continue;
        }
        for (k = 0; k < op_count; k++)
            if (strcmp(ops[k].name, word) == 0) break;
        /* Returns -1 for an unknown word or too few operands. */
        if (k == op_count || depth < ops[k].arity) return -1;
        if (ops[k].arity == 2) {
            /* The right operand was pushed last, so it is popped first. */
            long long b = stack[--depth], a = stack[--depth];
            stack[depth++] = ops[k].apply(a, b);
        } else {
            stack[depth - 1] = ops[k].apply(stack[depth - 1], 0);
        }
        shared_trace[k]++;
        *out = summarize(*out, stack[depth - 1], index++);
    }
    /* Anything but exactly one remaining value gives -2, including empty text. */
    return depth == 1 ? stack[0] : -2;
}
