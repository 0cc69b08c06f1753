/* The BASIC run-time object c_runtime_user.o: one translation unit made of
 * this folder's parts, compiled by korvex at build time. */
#include "rt_common.c"
#include "rt_text.c"
#include "rt_error.c"
#include "rt_file.c"
#include "rt_fs.c"
#include "rt_input.c"
#include "rt_thread.c"
#include "rt_array.c"
