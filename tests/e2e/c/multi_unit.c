/* Two translation units: functions and objects defined in one and used in
   the other, static names that each unit keeps to itself, string literals
   of both units, and records passed between them by value and pointer. */
#include <stdio.h>
#include <string.h>

struct account { char owner[12]; long long balance; int id; };

extern int shared_counter;
extern const char *unit_name;
extern int shared_table[4];
int bump_shared(int by);
const char *other_label(void);
struct account open_account(const char *owner, long long balance);
void deposit(struct account *a, long long amount);
long long total_of(struct account a, struct account b);
int call_back(int (*f)(int), int v);
double scale(float f, double d);

static int helper(int v) { return v * 100; }
static const char *label(void) { return "main unit"; }
static int hidden = 5;
int defined_here = 33;

int main(void) {
  int first = bump_shared(2);
  int second = bump_shared(3);
  printf("1: %d %d %d\n", first, second, shared_counter);
  printf("2: %s %s %s\n", unit_name, other_label(), label());
  printf("3: %d %d %d\n", shared_table[0] + shared_table[3], helper(2), hidden);
  struct account a = open_account("ann", 100);
  struct account b = open_account("bartholomew", -5);
  deposit(&a, 50);
  printf("4: %s %lld %d %s %lld %d\n", a.owner, a.balance, a.id, b.owner, b.balance, b.id);
  printf("5: %lld\n", total_of(a, b));
  printf("6: %d\n", call_back(helper, 7));
  printf("7: %lld\n", (long long)(scale(1.5f, 2.25) * 1000));
  shared_table[1] = 99;
  printf("8: %d\n", bump_shared(0));
  return 0;
}
