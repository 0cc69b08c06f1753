// The statistics lines of --stats.
#include "driver/pipeline_stats.h"

namespace korvex {

// Formats gathered counts as one line of text per call; a null stream or null counts prints
// nothing, and a null label leaves its column blank.
void pipeline_print_ir_stats(std::FILE* out, const char* label, const pipeline_ir_counts* counts) {
  if (!out || !counts) return;
  // The casts make each u64 match %zu, which requires a size_t argument.
  std::fprintf(out, "  IR stats %-12s functions=%zu blocks=%zu instructions=%zu\n", label ? label : "",
               static_cast<size_t>(counts->functions), static_cast<size_t>(counts->blocks),
               static_cast<size_t>(counts->instructions));
}

void pipeline_print_machine_stats(std::FILE* out, const char* label, const pipeline_machine_counts* counts) {
  if (!out || !counts) return;
  // Width 11 offsets the extra letter in "MIR", so functions= starts after 24 characters in both
  // lines; a longer label shifts it.
  std::fprintf(out, "  MIR stats %-11s functions=%zu blocks=%zu instructions=%zu frame_objects=%zu\n",
               label ? label : "", static_cast<size_t>(counts->functions), static_cast<size_t>(counts->blocks),
               static_cast<size_t>(counts->instructions), static_cast<size_t>(counts->frame_objects));
}

}  // namespace korvex
