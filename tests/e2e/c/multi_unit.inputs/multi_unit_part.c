/* The second unit of multi_unit.c. */
#include <string.h>

/* Defines the counter, table and functions that the main unit calls, while its static names stay
   separate from those of the same name there. Both units must declare this struct alike, since it
   is passed by value. */
struct account { char owner[12]; long long balance; int id; };

int shared_counter = 10;
const char *unit_name = "shared";
int shared_table[4] = {1, 2, 3, 4};
extern int defined_here;

static int hidden = 77;
static int helper(int v) { return v + hidden; }
static const char *label(void) { return "second unit"; }

/* The first call, with 2, returns 12 + 77 + 2 + 33 = 124. */
int bump_shared(int by) { shared_counter += by; return helper(shared_counter) + shared_table[1] + defined_here; }
const char *other_label(void) { return label(); }
struct account open_account(const char *owner, long long balance) {
  static int next_id = 1;
  struct account a;
  memset(&a, 0, sizeof a);
  /* The memset supplies the terminating zero when 11 characters are copied. */
  strncpy(a.owner, owner, sizeof a.owner - 1);
  a.balance = balance;
  a.id = next_id++;
  return a;
}
void deposit(struct account *a, long long amount) { a->balance += amount; }
long long total_of(struct account a, struct account b) { return a.balance + b.balance + a.id * 1000 + b.id; }
/* f may be the other unit's helper; the one named here adds 77. */
int call_back(int (*f)(int), int v) { return f(v) + helper(0); }
double scale(float f, double d) { return f * d; }
