// The compile road: one command line from options to a linked image.
#pragma once

#include "driver/pipeline.h"

namespace korvex {

// The version that --version prints.
inline constexpr const char* kKorvexVersion = "0.50.0-V6";

// Runs one command line (argv[1] .. argv[argc-1]) on the record set up by
// pipeline_init. User errors are diagnostics in the record's sink; a failed
// run leaves none of its products behind.
comp_status pipeline_run(comp_status* status, pipeline* p, u32 argc, char** argv);

}  // namespace korvex
