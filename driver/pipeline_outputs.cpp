// The files a run writes: their plan, the overwrite check, their removal
// after a failure, and the writers of preprocessed text and dump files.
#include "driver/pipeline_outputs.h"

#include <cerrno>
#include <filesystem>
#include <unordered_map>

#include "driver/pipeline_inputs.h"
#include "driver/pipeline_link.h"
#include "driver/pipeline_paths.h"
#include "driver/pipeline_stages.h"
#include "support/platform.h"

namespace korvex {

comp_status pipeline_write_preprocessed(comp_status* status, const options* opts, string_view text,
                                        std::FILE* standard_output) {
  if (!opts) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_write_preprocessed");
  u64 length = text.data ? text.length : 0;
  if (opts->output_path.length == 0 || output_file_is_standard_output(opts->output_path)) {
    if (length == 0) return comp_status_ok(status);
    std::FILE* out = standard_output ? standard_output : stdout;
    if (std::fwrite(text.data, 1, length, out) != length || std::fflush(out) != 0) {
      string_view message = sv("failed to write preprocess output");
      return comp_status_make(status, STATUS_IO, static_cast<u32>(errno), &message);
    }
    return comp_status_ok(status);
  }
  output_file out;
  comp_status s = output_file_open(status, &out, &opts->output_path, false);
  if (!comp_status_is_ok(&s)) {
    string_view message = sv("failed to open preprocess output");
    return comp_status_make(status, STATUS_IO, s.detail, &message);
  }
  if (length != 0 && std::fwrite(text.data, 1, length, out.stream) != length) {
    string_view message = sv("failed to write preprocess output");
    const u32 error = static_cast<u32>(errno);
    output_file_discard(&out);
    return comp_status_make(status, STATUS_IO, error, &message);
  }
  return output_file_commit(status, &out, "failed to write preprocess output");
}

comp_status pipeline_dump_open(comp_status* status, output_file* file, string_view path, const char* writer) {
  if (!file || !path.data || path.length == 0) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, writer);
  comp_status s = output_file_open(status, file, &path, false);
  if (!comp_status_is_ok(&s)) {
    string_view message = sv(writer);
    return comp_status_make(status, STATUS_IO, s.detail, &message);
  }
  return s;
}

namespace {

// The folder to make for a write that failed for want of folders.
std::string missing_folder_of(string_view path, comp_status failed) {
  if (failed.detail != ENOENT) return {};
  return file_system_missing_folder(std::string(path.data, path.length).c_str());
}

}  // namespace

comp_status pipeline_report_write_failure(comp_status* status, pipeline* p, const char* what, string_view path,
                                          comp_status failed) {
  if (!p || failed.code != STATUS_IO) return *status = failed;
  const char* reason = failed.detail ? platform_error_text(static_cast<int>(failed.detail)) : "write failed";
  comp_status reported{};
  const text_span none{0, 0, 0};
  if (path.length == 0 || output_file_is_standard_output(path)) {
    reported = diagnostic_emit_error(&reported, &p->diagnostics, 0, none, "driver/pipeline",
                                     "cannot write %s to standard output: %s", what, reason);
  } else if (const std::string folder = missing_folder_of(path, failed); !folder.empty()) {
    // The outermost folder missing is the one to make first.
    reported = diagnostic_emit_error(&reported, &p->diagnostics, 0, none, "driver/pipeline",
                                     "cannot write %s '%.*s': no such folder '%s'", what, static_cast<int>(path.length),
                                     path.data, folder.c_str());
  } else {
    reported = diagnostic_emit_error(&reported, &p->diagnostics, 0, none, "driver/pipeline", "cannot write %s '%.*s': %s",
                                     what, static_cast<int>(path.length), path.data, reason);
  }
  if (!comp_status_is_ok(&reported)) return *status = reported;
  return *status = failed;
}

comp_status pipeline_dump_close(comp_status* status, output_file* file, const char* writer) {
  if (!file || !file->stream) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, writer);
  return output_file_commit(status, file, writer);
}

namespace {

constexpr u64 kNoWriter = ~u64{0};

// Two spellings of one file ("a.obj", "./a.obj", "dir/../a.obj") compare
// equal after this.
std::string normalized_path(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error) return std::filesystem::path(path).lexically_normal().string();
  return absolute.lexically_normal().string();
}

std::string id_text(const platform_file_id& id) { return std::to_string(id.device) + ":" + std::to_string(id.inode); }

// The identity of the folder a path names its file in, with the file's
// name; empty when that folder does not exist.
std::string folder_key(const std::string& path) {
  std::filesystem::path spelled(path);
  std::string name = spelled.filename().string();
  std::string folder = spelled.has_parent_path() ? spelled.parent_path().string() : std::string(".");
  platform_file_id id{};
  if (name.empty() || name == "." || name == ".." || !platform_file_identity(folder.c_str(), &id)) return {};
  return "@" + id_text(id) + "/" + name;
}

// What makes two paths one file: the file's identity (device and inode) when
// it exists, so links and other spellings of it are caught; else the
// identity of the folder it would be made in and its name there, so that
// "here/a.obj" with "here" a link to "." is "a.obj" (a folder that is not
// there is looked for again once the spelling is normalized: "sub/../a.obj"
// is "a.obj"); else the normalized spelling. Two paths of one existing file
// always exist both.
std::string file_key(const std::string& path) {
  platform_file_id id{};
  if (platform_file_identity(path.c_str(), &id)) return "#" + id_text(id);
  std::string key = folder_key(path);
  if (!key.empty()) return key;
  std::string normal = normalized_path(path);
  key = folder_key(normal);
  return key.empty() ? normal : key;
}

std::string sv_string(string_view text) { return std::string(text.data ? text.data : "", text.length); }

}  // namespace

namespace {

constexpr const char* kObjectFile = "object file";
constexpr const char* kExecutable = "executable";

// The object files of a run that goes on to them, and the image of a link.
void plan_objects_and_image(const options* opts, bool object_to_output, string_view primary, string_view first_input,
                            std::vector<pipeline_output>* outputs) {
  // Object files: one per high-level or assembly input; only the primary
  // source may write to -o, further sources write beside themselves.
  bool primary_seen = false;
  for (u64 i = 0; i < opts->inputs.count; ++i) {
    string_view input = *vector_get<string_view>(&opts->inputs, i);
    pipeline_input_kind kind = pipeline_classify_input(input);
    bool to_output = object_to_output;
    if (pipeline_is_high_level_input_kind(kind)) {
      to_output = object_to_output && !primary_seen;
      primary_seen = true;
    } else if (kind != PIPELINE_INPUT_ASSEMBLY) {
      continue;
    }
    // An object made on the way to the executable goes with a failed run
    // as the one -c asked for does.
    std::string object_path = pipeline_choose_output_path(opts, input, ".obj", to_output);
    outputs->push_back({object_path, i, true, kObjectFile});
  }
  // The executable, when -o does not name it.
  if (opts->stop_stage == PIPELINE_STAGE_LINK && opts->output_path.length == 0) {
    string_view base = primary.data ? primary : first_input;
    if (base.data) outputs->push_back({pipeline_replace_extension(base, ".exe"), kNoWriter, true, kExecutable});
  }
}

// What the run writes to -o, by where it stops; null when the object
// files planned by input cover it (at -c).
const char* output_file_content(const options* opts) {
  if (opts->preprocess_only) return "preprocessed text";
  switch (opts->stop_stage) {
    case PIPELINE_STAGE_FRONTEND:
    case PIPELINE_STAGE_OPTIMIZER: return "IR text";
    case PIPELINE_STAGE_CODEGEN: return opts->emit_mir ? "machine IR dump" : "assembly listing";
    case PIPELINE_STAGE_OBJECT: return nullptr;
    default: return kExecutable;
  }
}

// Every file the run will write, each once, with what it holds.
std::vector<pipeline_output> planned_paths(const options* opts, bool object_to_output) {
  std::vector<pipeline_output> outputs;
  const bool has_output = opts->output_path.length != 0;
  const pipeline_stage stage = opts->stop_stage;
  // The -o file holds the run's product; "-o -" writes standard output, no
  // file. At -c it is the one object, planned with the others below (an
  // -o that no single object goes to is refused before anything is written).
  const char* to_output = output_file_content(opts);
  if (has_output && !output_file_is_standard_output(opts->output_path) && (to_output || !object_to_output))
    outputs.push_back({sv_string(opts->output_path), kNoWriter, true, to_output ? to_output : kObjectFile});
  if (opts->preprocess_only) return outputs;

  string_view primary{nullptr, 0};
  string_view first_input{nullptr, 0};
  for (u64 i = 0; i < opts->inputs.count; ++i) {
    string_view input = *vector_get<string_view>(&opts->inputs, i);
    if (i == 0) first_input = input;
    if (!primary.data && pipeline_is_high_level_input_kind(pipeline_classify_input(input))) primary = input;
  }
  // Files beside the primary source: the IR at an IR stop or with
  // --dump-ir, the listing at stage 5 or with --emit-asm, the per-pass dumps.
  if (primary.data) {
    const bool ir_stop = stage <= PIPELINE_STAGE_OPTIMIZER;
    if (opts->emit_ir && !(has_output && ir_stop))
      outputs.push_back({pipeline_replace_extension(primary, stage == PIPELINE_STAGE_OPTIMIZER ? ".opt.ir.txt" : ".ir.txt"),
                         kNoWriter, ir_stop, ir_stop ? "IR text" : "IR dump"});
    if ((opts->emit_asm || stage == PIPELINE_STAGE_CODEGEN) && !(has_output && stage == PIPELINE_STAGE_CODEGEN))
      outputs.push_back({pipeline_replace_extension(primary, ".asm"), kNoWriter, stage == PIPELINE_STAGE_CODEGEN,
                         opts->emit_mir ? "machine IR dump" : "assembly listing"});
    for (std::string& dump : pipeline_stage_ir_dump_paths(opts, pipeline_ir_dump_prefix(primary)))
      outputs.push_back({std::move(dump), kNoWriter, false, "per-pass IR dump"});
  }
  if (stage >= PIPELINE_STAGE_OBJECT) plan_objects_and_image(opts, object_to_output, primary, first_input, &outputs);
  return outputs;
}

// Notes the regular file at the output's path now, if any.
void note_older_file(pipeline_output* output) {
  output->had_older = platform_output_stamp_of(output->path.c_str(), &output->older);
}

}  // namespace

std::vector<pipeline_output> pipeline_planned_outputs(const options* opts, bool object_to_output) {
  if (!opts) return {};
  std::vector<pipeline_output> outputs = planned_paths(opts, object_to_output);
  for (pipeline_output& output : outputs) note_older_file(&output);
  return outputs;
}

namespace {

// Two outputs of the run planned at one file: two inputs' objects, or any
// other two products, each named with its path.
comp_status report_two_outputs_at_one_path(comp_status* status, pipeline* p, const pipeline_output& first,
                                           const pipeline_output& second) {
  const text_span none{0, 0, 0};
  const vector& inputs = p->options.inputs;
  auto input_of = [&inputs](const pipeline_output& output) {
    return output.writer == kNoWriter ? std::string() : sv_string(*vector_get<string_view>(&inputs, output.writer));
  };
  if (first.writer != kNoWriter && second.writer != kNoWriter)
    return diagnostic_emit_error(status, &p->diagnostics, 0, none, "driver/pipeline",
                                 "inputs '%s' and '%s' would both write the object file '%s'",
                                 input_of(first).c_str(), input_of(second).c_str(), second.path.c_str());
  auto named = [&input_of](const pipeline_output& output) {
    std::string text = std::string(output.what) + " '" + output.path + "'";
    if (output.writer != kNoWriter) text += " of '" + input_of(output) + "'";
    return text;
  };
  return diagnostic_emit_error(status, &p->diagnostics, 0, none, "driver/pipeline",
                               "the %s and the %s would be written to one file", named(first).c_str(),
                               named(second).c_str());
}

}  // namespace

comp_status pipeline_check_output_conflicts(comp_status* status, pipeline* p, bool object_to_output,
                                            std::vector<pipeline_output>* planned) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_check_output_conflicts");
  const options& opts = p->options;
  text_span none{0, 0, 0};
  std::vector<pipeline_output> outputs = pipeline_planned_outputs(&opts, object_to_output);

  // Every file the run will read that is known before it starts: the
  // inputs, and the run-time objects of a link.
  std::unordered_map<std::string, std::string> inputs;  // file key -> path as given
  for (u64 i = 0; i < opts.inputs.count; ++i) {
    std::string path = sv_string(*vector_get<string_view>(&opts.inputs, i));
    inputs.emplace(file_key(path), path);
  }
  if (opts.stop_stage == PIPELINE_STAGE_LINK && !opts.preprocess_only)
    for (std::string& path : pipeline_runtime_object_paths()) inputs.emplace(file_key(path), std::move(path));
  std::unordered_map<std::string, u64> planned_at;  // file key -> the output planned there first
  for (u64 i = 0; i < outputs.size(); ++i) {
    const pipeline_output& output = outputs[i];
    std::string key = file_key(output.path);
    if (auto hit = inputs.find(key); hit != inputs.end()) {
      KX_TRY(diagnostic_emit_error(status, &p->diagnostics, 0, none, "driver/pipeline",
                                   "output file '%s' would overwrite the input file '%s'", output.path.c_str(),
                                   hit->second.c_str()));
      return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "output overwrites input");
    }
    auto [existing, inserted] = planned_at.emplace(std::move(key), i);
    if (inserted) continue;
    KX_TRY(report_two_outputs_at_one_path(status, p, outputs[existing->second], output));
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "two outputs at one path");
  }
  if (planned) *planned = std::move(outputs);
  return comp_status_ok(status);
}

void pipeline_replace_planned_output(std::vector<pipeline_output>* outputs, const std::string& from,
                                     const std::string& to) {
  for (pipeline_output& output : *outputs)
    if (output.path == from) {
      output.path = to;
      note_older_file(&output);
    }
}

comp_status pipeline_check_outputs_against_reads(comp_status* status, pipeline* p,
                                                 std::vector<pipeline_output>* outputs, const platform_file_log* log) {
  if (!p || !outputs) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_check_outputs_against_reads");
  if (!log || log->files.empty()) return comp_status_ok(status);
  std::unordered_map<std::string, const std::string*> read;  // file key -> path it was read by
  for (const platform_read_file& file : log->files) read.emplace("#" + id_text(file.id), &file.path);
  for (const pipeline_output& output : *outputs) {
    const std::string key = file_key(output.path);
    auto hit = read.find(key);
    if (hit == read.end()) continue;
    const std::string path = output.path;
    // The plan may name the file twice (the -o file and the object written there).
    std::erase_if(*outputs, [&](const pipeline_output& planned) { return file_key(planned.path) == key; });
    KX_TRY(diagnostic_emit_error(status, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/pipeline",
                                 "output file '%s' would overwrite the input file '%s'", path.c_str(),
                                 hit->second->c_str()));
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "output overwrites input");
  }
  return comp_status_ok(status);
}

void pipeline_remove_products(const std::vector<pipeline_output>& outputs, const platform_file_log* log) {
  for (const pipeline_output& output : outputs) {
    platform_output_stamp found{};
    if (!output.product || !platform_output_stamp_of(output.path.c_str(), &found)) continue;
    const bool written = log && log->written.count(found);
    if (written || (output.had_older && output.older == found)) platform_remove_output(output.path.c_str(), found);
  }
}

static void remove_products_on_internal_error(void* guard) {
  const auto* products = static_cast<const pipeline_products_guard*>(guard);
  pipeline_remove_products(*products->outputs, products->log);
}

pipeline_products_guard::pipeline_products_guard(std::vector<pipeline_output>* outputs, const platform_file_log* log)
    : outputs(outputs), log(log) {
  internal_error_add_cleanup(&cleanup, remove_products_on_internal_error, this);
}

pipeline_products_guard::~pipeline_products_guard() { internal_error_remove_cleanup(&cleanup); }

}  // namespace korvex
