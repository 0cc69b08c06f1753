/* The BASIC run-time object c_runtime_user.o: one translation unit made of
 * this folder's parts, compiled by korvex at build time. */
#include "rt_common.c"
#include "rt_text.c"
#include "rt_errors_text.c"
#include "rt_guid.c"
#include "rt_rnd.c"
#include "rt_keys.c"
#include "rt_unicode.c"
#include "rt_like.c"
#include "rt_using.c"
#include "rt_regex.c"
#include "rt_codepage.c"
