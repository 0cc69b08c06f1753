// The statistics lines of --stats.
#pragma once

#include <cstdio>

#include "support/types.h"

namespace korvex {

// Statistics lines of --stats, from the counts a stage function gathers.
struct pipeline_ir_counts {
  u64 functions;
  u64 blocks;
  u64 instructions;
};
struct pipeline_machine_counts {
  u64 functions;
  u64 blocks;
  u64 instructions;
  u64 frame_objects;
};
void pipeline_print_ir_stats(std::FILE* out, const char* label, const pipeline_ir_counts* counts);
void pipeline_print_machine_stats(std::FILE* out, const char* label, const pipeline_machine_counts* counts);

}  // namespace korvex
