// BASIC (DE/ZOROZ) front end: the window and printer statements, each
// lowered from its whole trimmed line.
#pragma once

#include "frontend/basic/pb_lower.h"

namespace korvex {

// XPRINT, LPRINT, DISPLAY, FONT, MENU and ACCEL.
comp_status pb_lower_xprint_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span);
comp_status pb_lower_lprint_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span);
comp_status pb_lower_display_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span);
comp_status pb_lower_font_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span);
comp_status pb_lower_menu_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span);
comp_status pb_lower_accel_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span);

}  // namespace korvex
