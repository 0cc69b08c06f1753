// The ranking of entry-symbol names.
#include "driver/pipeline_entry.h"

#include "driver/options.h"

namespace korvex {

i32 pipeline_entry_symbol_rank(string_view name) {
  if (options_sv_eq_cstr(name, "main")) return 3;
  if (options_sv_eq_cstr(name, "PBMAIN")) return 2;
  if (options_sv_eq_cstr(name, "pilot_main")) return 1;
  return 0;
}

}  // namespace korvex
