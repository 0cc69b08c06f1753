/* A program linked from three objects compiled one at a time: a table of
   operations whose entries point at functions and strings of other objects,
   an extern array of unknown size with its length exported beside it,
   records passed and returned by value across objects, and a static
   counter of the same name kept separately in each object. */
#include <stdio.h>
#include <string.h>

struct op { const char *name; long long (*apply)(long long, long long); int arity; };
struct stats { long long sum; int calls; int largest_index; };

extern const struct op ops[];
extern const int op_count;
extern const char *const *op_names_by_length;
extern int shared_trace[8];
struct stats summarize(struct stats s, long long value, int index);
long long run_program(const char *text, struct stats *out);
int unit_counter(void);
int lib_counter(void);

static int counter;
static int next_count(void) { return ++counter; }

int main(void)
{
    struct stats s;
    int i;
    static const char *const programs[] = { "3 4 add 5 mul", "2 10 pow 1000 sub", "7 neg 3 mod", "1 2 3 add add 4 max", "9 0 div", "5 bogus" };
    printf("%d ops:", op_count);
    for (i = 0; i < op_count; i++) printf(" %s/%d", ops[i].name, ops[i].arity);
    printf("\nshortest %s longest %s\n", op_names_by_length[0], op_names_by_length[op_count - 1]);
    for (i = 0; i < (int)(sizeof programs / sizeof programs[0]); i++) {
        long long r;
        memset(&s, 0, sizeof s);
        r = run_program(programs[i], &s);
        printf("%s => %lld (ops %d, sum of results %lld, largest at %d)\n", programs[i], r, s.calls, s.sum, s.largest_index);
    }
    printf("trace:");
    for (i = 0; i < 8; i++) printf(" %d", shared_trace[i]);
    printf("\n");
    next_count();
    next_count();
    printf("counters %d %d %d\n", next_count(), unit_counter(), lib_counter());
    return ops[2].apply(20, 22) == 440 ? 0 : 1;
}
