/* System builtins of the BASIC run time: ISWIN and METRICS. */
#include "rt_common.h"

/* ISWIN: the program runs on Windows (or a system that runs Windows
 * programs). */
i64 bestof_iswin(void) { return 1; }

/* METRICS(n): the system metric n of Windows (0 the screen width, 1 the
 * screen height in pixels, ...); 0 where the system has no display to ask. */
i64 bestof_metrics(i64 index) {
  typedef int (*metrics_function)(int);
  static metrics_function query;
  if (index < 0 || index > 0x7FFFFFFF) return 0;
  if (!query) query = (metrics_function)bestof__rt_proc("user32.dll", "GetSystemMetrics");
  return query ? (i64)query((int)index) : 0;
}
