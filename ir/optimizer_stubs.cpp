/*
 * Defines three optimizer passes that leave the function unchanged and report success.
 */
#include "ir/optimizer.h"
namespace korvex {
#define STUB(name) comp_status name(comp_status* status, void*, ir_function*) { return comp_status_ok(status); }
STUB(optimizer_sroa_light_function)
STUB(optimizer_gvn_function)
STUB(optimizer_licm_function)
}
