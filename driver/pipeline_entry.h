// The ranking of entry-symbol names.
#pragma once

#include "support/string_view.h"

namespace korvex {

// Entry-symbol ranking, kept for tools; the link step picks its own entry.
i32 pipeline_entry_symbol_rank(string_view name);

}  // namespace korvex
