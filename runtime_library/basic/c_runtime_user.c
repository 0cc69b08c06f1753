/* The BASIC run-time object c_runtime_user.o: one translation unit made of
 * this folder's parts, compiled by korvex at build time. */
#include "rt_common.c"
#include "rt_text.c"
#include "rt_number.c"
#include "rt_convert.c"
#include "rt_math.c"
#include "rt_variant.c"
#include "rt_date.c"
#include "rt_memory.c"
#include "rt_system.c"
