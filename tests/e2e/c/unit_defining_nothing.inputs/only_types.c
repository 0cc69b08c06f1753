/* Types and declarations only: no function or object is defined. */
struct point { int x, y; };
typedef struct point point_t;
enum colour { RED, GREEN };
extern int shared_counter;
int area(point_t a, point_t b);
static int unused_helper(int);
;
