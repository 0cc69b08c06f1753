// The files a run writes: the plan of them by the options, the check that
// none overwrites an input, their removal after a failed run, and the
// writers of the preprocessed text and of dump files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "support/file_system.h"
#include "support/platform.h"

namespace korvex {

// One file a run writes. A product is what the run was asked for (the -o
// file, the objects at -c, the listing at -S, the IR at an IR stop, the
// executable) or an object file made on the way to the executable; side
// files are the dumps written on the way.
struct pipeline_output {
  std::string path;
  u64 writer;    // index of the input whose object file this is; ~0 for other outputs
  bool product;
  const char* what = "output";  // what the run writes there, for messages ("assembly listing")
  bool had_older = false;     // a regular file was at the path when the run planned it:
  platform_output_stamp older{};  // this one, a stale product that a failed run removes
};

// Every file the run will write, by the options alone (the per-pass IR
// dumps by the pass list of the level), each with the file at its path now.
// Throws std::bad_alloc when memory runs out.
std::vector<pipeline_output> pipeline_planned_outputs(const options* opts, bool object_to_output);

// Refuses, as a usage error, a run that would write one of its own inputs
// (the -o file, a dump or listing beside the source, an object file, the
// executable), or two of its outputs to one file (the listing and the
// object, the executable and a further source's object, two inputs' objects),
// comparing paths by file identity so that links and other spellings count.
// On success the planned outputs are stored through `planned` (optional).
comp_status pipeline_check_output_conflicts(comp_status* status, pipeline* p, bool object_to_output,
                                            std::vector<pipeline_output>* planned = nullptr);

// Plans `to` instead of the planned output `from` (the image beside the
// source, once the program turns out to be a DLL).
void pipeline_replace_planned_output(std::vector<pipeline_output>* outputs, const std::string& from,
                                     const std::string& to);

// Refuses, as a usage error, a planned output that is one of the files the
// run has read so far (a file included by a source: the inputs themselves
// were checked before). A refused output is taken off the plan, so that the
// failed run does not remove the file it read.
comp_status pipeline_check_outputs_against_reads(comp_status* status, pipeline* p,
                                                 std::vector<pipeline_output>* outputs, const platform_file_log* log);

// After a failed run: removes every product that this run wrote (noted in
// `log` as written) or that was there when it planned it (a previous run's,
// so that no stale product is taken for this run's). A file that another
// run put at the path meanwhile is that run's, and stays.
void pipeline_remove_products(const std::vector<pipeline_output>& outputs, const platform_file_log* log);

// While it lives, a compile stopped by internal_error removes the products
// in `outputs` (read when it stops) as a failed run does.
struct pipeline_products_guard {
  pipeline_products_guard(std::vector<pipeline_output>* outputs, const platform_file_log* log);
  ~pipeline_products_guard();
  pipeline_products_guard(const pipeline_products_guard&) = delete;
  pipeline_products_guard& operator=(const pipeline_products_guard&) = delete;

  internal_error_cleanup cleanup;
  std::vector<pipeline_output>* outputs;
  const platform_file_log* log;
};

// Writes the preprocessed text to `output_path`, or to standard output when
// it is empty. Any failed write is status 4.
comp_status pipeline_write_preprocessed(comp_status* status, const options* opts, string_view text,
                                        std::FILE* standard_output);

// Tells a failed write of one of the run's outputs as the user can act on
// it, with a diagnostic "cannot write <what> '<path>': <reason>" (an empty
// path: "cannot write <what> to standard output: <reason>"); the reason is
// the system's text for the status's errno detail. Returns `failed`; a
// failure other than a file error passes unchanged and unreported.
comp_status pipeline_report_write_failure(comp_status* status, pipeline* p, const char* what, string_view path,
                                          comp_status failed);

// Opens a dump file as an output (written whole or not at all). A failed
// open gives status 4 with the writer's name.
comp_status pipeline_dump_open(comp_status* status, output_file* file, string_view path, const char* writer);
// Finishes a dump file; any failed write gives status 4 with the writer's
// name and leaves no file, so a full disk never passes for a written dump.
comp_status pipeline_dump_close(comp_status* status, output_file* file, const char* writer);

}  // namespace korvex
