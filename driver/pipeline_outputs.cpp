// The files a run writes: their plan, the overwrite check, their removal
// after a failure, and the writers of preprocessed text and dump files.
#include "driver/pipeline_outputs.h"

#include <filesystem>
#include <unordered_map>

#include "driver/pipeline_inputs.h"
#include "driver/pipeline_paths.h"
#include "support/platform.h"

namespace korvex {

comp_status pipeline_write_preprocessed(comp_status* status, const options* opts, string_view text,
                                        std::FILE* standard_output) {
  if (!opts) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_write_preprocessed");
  u64 length = text.data ? text.length : 0;
  if (opts->output_path.length == 0) {
    if (length == 0) return comp_status_ok(status);
    std::FILE* out = standard_output ? standard_output : stdout;
    if (std::fwrite(text.data, 1, length, out) != length || std::fflush(out) != 0)
      return comp_status_fail(status, STATUS_IO, "failed to write preprocess output");
    return comp_status_ok(status);
  }
  output_file out;
  comp_status s = output_file_open(status, &out, &opts->output_path, false);
  if (!comp_status_is_ok(&s)) return comp_status_fail(status, STATUS_IO, "failed to open preprocess output");
  if (length != 0 && std::fwrite(text.data, 1, length, out.stream) != length) {
    output_file_discard(&out);
    return comp_status_fail(status, STATUS_IO, "failed to write preprocess output");
  }
  return output_file_commit(status, &out, "failed to write preprocess output");
}

comp_status pipeline_dump_open(comp_status* status, output_file* file, string_view path, const char* writer) {
  if (!file || !path.data || path.length == 0) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, writer);
  comp_status s = output_file_open(status, file, &path, false);
  if (!comp_status_is_ok(&s)) return comp_status_fail(status, STATUS_IO, writer);
  return s;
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

// What makes two paths one file: the file's identity (device and inode) when
// it exists, so links and other spellings of it are caught; else the
// normalized spelling. Two paths of one existing file always exist both.
std::string file_key(const std::string& path) {
  platform_file_id id{};
  if (platform_file_identity(path.c_str(), &id))
    return "#" + std::to_string(id.device) + ":" + std::to_string(id.inode);
  return normalized_path(path);
}

std::string sv_string(string_view text) { return std::string(text.data ? text.data : "", text.length); }

}  // namespace

std::vector<pipeline_output> pipeline_planned_outputs(const options* opts, bool object_to_output) {
  std::vector<pipeline_output> outputs;
  if (!opts) return outputs;
  const bool has_output = opts->output_path.length != 0;
  const u32 stage = opts->stop_stage;
  // The -o file holds the run's product, whatever the run writes there.
  if (has_output) outputs.push_back({sv_string(opts->output_path), kNoWriter, true});
  if (opts->preprocess_only) return outputs;

  string_view primary{nullptr, 0};
  string_view first_input{nullptr, 0};
  for (u64 i = 0; i < opts->inputs.count; ++i) {
    string_view input = *vector_get<string_view>(&opts->inputs, i);
    if (i == 0) first_input = input;
    if (!primary.data && pipeline_is_high_level_input_kind(pipeline_classify_input(input))) primary = input;
  }
  // Files beside the primary source: the IR at an IR stop or with
  // --dump-ir, the listing at stage 5 or with --emit-asm.
  if (primary.data) {
    if (opts->emit_ir && !(has_output && stage <= PIPELINE_STAGE_OPTIMIZER))
      outputs.push_back({pipeline_replace_extension(primary, stage == PIPELINE_STAGE_OPTIMIZER ? ".opt.ir.txt" : ".ir.txt"),
                         kNoWriter, stage <= PIPELINE_STAGE_OPTIMIZER});
    if ((opts->emit_asm || stage == PIPELINE_STAGE_CODEGEN) && !(has_output && stage == PIPELINE_STAGE_CODEGEN))
      outputs.push_back({pipeline_replace_extension(primary, ".asm"), kNoWriter, stage == PIPELINE_STAGE_CODEGEN});
  }
  if (stage < PIPELINE_STAGE_OBJECT) return outputs;

  // Object files: one per high-level or assembly input; only the primary
  // source may write to -o, further sources write beside themselves.
  bool primary_seen = false;
  for (u64 i = 0; i < opts->inputs.count; ++i) {
    string_view input = *vector_get<string_view>(&opts->inputs, i);
    u32 kind = pipeline_classify_input(input);
    bool to_output = object_to_output;
    if (pipeline_is_high_level_input_kind(kind)) {
      to_output = object_to_output && !primary_seen;
      primary_seen = true;
    } else if (kind != PIPELINE_INPUT_ASSEMBLY) {
      continue;
    }
    std::string object_path = pipeline_choose_output_path(opts, input, ".obj", to_output);
    outputs.push_back({object_path, i, stage == PIPELINE_STAGE_OBJECT});
  }
  // The executable, when -o does not name it.
  if (stage == PIPELINE_STAGE_LINK && !has_output) {
    string_view base = primary.data ? primary : first_input;
    if (base.data) outputs.push_back({pipeline_replace_extension(base, ".exe"), kNoWriter, true});
  }
  return outputs;
}

comp_status pipeline_check_output_conflicts(comp_status* status, pipeline* p, bool object_to_output,
                                            std::vector<pipeline_output>* planned) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_check_output_conflicts");
  const options& opts = p->options;
  text_span none{0, 0, 0};
  std::vector<pipeline_output> outputs = pipeline_planned_outputs(&opts, object_to_output);

  std::unordered_map<std::string, u64> inputs;  // file key -> input index
  for (u64 i = 0; i < opts.inputs.count; ++i)
    inputs.emplace(file_key(sv_string(*vector_get<string_view>(&opts.inputs, i))), i);
  std::unordered_map<std::string, u64> objects;  // file key -> input that writes it
  for (const pipeline_output& output : outputs) {
    std::string key = file_key(output.path);
    if (auto hit = inputs.find(key); hit != inputs.end()) {
      string_view input = *vector_get<string_view>(&opts.inputs, hit->second);
      KX_TRY(diagnostic_emit_error(status, &p->diagnostics, 0, none, "driver/pipeline",
                                   "output file '%s' would overwrite the input file '%.*s'", output.path.c_str(),
                                   static_cast<int>(input.length), input.data));
      return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "output overwrites input");
    }
    if (output.writer == kNoWriter) continue;
    auto [existing, inserted] = objects.emplace(key, output.writer);
    if (inserted) continue;
    string_view first = *vector_get<string_view>(&opts.inputs, existing->second);
    string_view second = *vector_get<string_view>(&opts.inputs, output.writer);
    KX_TRY(diagnostic_emit_error(status, &p->diagnostics, 0, none, "driver/pipeline",
                                 "inputs '%.*s' and '%.*s' would both write the object file '%s'",
                                 static_cast<int>(first.length), first.data, static_cast<int>(second.length),
                                 second.data, output.path.c_str()));
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "conflicting object outputs");
  }
  if (planned) *planned = std::move(outputs);
  return comp_status_ok(status);
}

void pipeline_remove_products(const std::vector<pipeline_output>& outputs) {
  for (const pipeline_output& output : outputs)
    if (output.product) platform_remove_output(output.path.c_str());
}

}  // namespace korvex
