// Secondary inputs: further high-level sources compiled by nested roads,
// and assembly inputs assembled into objects.
#pragma once

#include <string>
#include <vector>

#include "driver/pipeline.h"

namespace korvex {

// Argument list of the nested compile of one further source: "-c", the
// source, "-o" the object, the target, and the outer language options.
std::vector<std::string> pipeline_nested_compile_arguments(const options* outer, string_view source_path,
                                                           string_view object_path);
// Compiles one further high-level source into one object file by a nested
// road; the nested diagnostics are carried into the outer sink. The object's
// COFF bytes are kept in `object_bytes` for the link, which never reads the
// file back: another run may have put its own object at that path by then.
comp_status pipeline_compile_high_level_input_to_object(comp_status* status, pipeline* outer,
                                                        string_view source_path, string_view object_path,
                                                        std::string* object_bytes);
// Whether a run of these options reads each of several high-level sources
// in turn and writes no file of its own for them: -E (each preprocessed to
// standard output), -fsyntax-only and --stop-after=ir|opt (each checked).
bool pipeline_checks_each_source(const options* opts);
// Checks (or, at -E, preprocesses) one further high-level source by a
// nested road stopping where the outer one stops.
comp_status pipeline_check_high_level_input(comp_status* status, pipeline* outer, string_view source_path);
// Copies every diagnostic of `nested` into `outer`, with the sources they
// point into, so the outer compile prints them with their positions.
comp_status pipeline_import_diagnostics(comp_status* status, pipeline* outer, const pipeline* nested);
// Assembles one assembly file into one object file, its bytes kept in
// `bytes` for the link as a further source's are.
comp_status pipeline_assemble_file(comp_status* status, pipeline* p, string_view asm_path, string_view object_path,
                                   std::string* bytes);
// Reads one assembly input of a run that writes no object: assembles it as
// the check (errors in the diagnostics, nothing written), or under -E
// refuses it as no C source.
comp_status pipeline_check_assembly_input(comp_status* status, pipeline* p, string_view asm_path);
// -E given a source that is not C: one error at the source's start, and
// status 5 (the run fails with exit code 1 whatever else it preprocesses).
comp_status pipeline_refuse_preprocess(comp_status* status, pipeline* p, const source_file* source);
const char* pipeline_opt_level_arg(u32 level);

}  // namespace korvex
