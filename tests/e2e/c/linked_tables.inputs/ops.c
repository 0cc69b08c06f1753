/* Builds a read-only table that pairs each operator's name with a function of one shared signature
   and its operand count, so any operator can be applied through a pointer, with separate name list
   and counter. */
struct op { const char *name; long long (*apply)(long long, long long); int arity; };

long long op_add(long long a, long long b);
long long op_sub(long long a, long long b);
long long op_mul(long long a, long long b);
long long op_div(long long a, long long b);
long long op_mod(long long a, long long b);
long long op_pow(long long a, long long b);
long long op_max(long long a, long long b);
long long op_neg(long long a, long long b);

static const char name_add[] = "add";

const struct op ops[] = {
    { name_add, op_add, 2 }, { "sub", op_sub, 2 }, { "mul", op_mul, 2 }, { "div", op_div, 2 },
    { "mod", op_mod, 2 }, { "pow", op_pow, 2 }, { "max", op_max, 2 }, { "neg", op_neg, 1 },
};
const int op_count = sizeof ops / sizeof ops[0];

static const char *const by_length[] = { "add", "sub", "mul", "div", "mod", "pow", "max", "neg" };
const char *const *op_names_by_length = by_length;

static int counter = 100;
/* Adds before returning, so the first call gives 105 and the next 110. */
int unit_counter(void) { return counter += 5; }
