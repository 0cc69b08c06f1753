// BASIC (DE/ZOROZ) front end: what its statement, builtin and library
// layers share, in three layers: the core records (pb_core.h), values and
// conversions (pb_values.h) and the lowering context (pb_context.h).

#pragma once

#include "frontend/basic/pb_context.h"
