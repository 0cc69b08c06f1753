// The compile road: options, refusals, the primary source through the
// front end, optimizer and code generator, further inputs, and the link.
#include "driver/pipeline_road.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "driver/pipeline_inputs.h"
#include "driver/pipeline_link.h"
#include "driver/pipeline_outputs.h"
#include "driver/pipeline_paths.h"
#include "driver/pipeline_secondary.h"
#include "driver/pipeline_stages.h"
#include "driver/pipeline_stats.h"

namespace korvex {

namespace {

struct frontend_entry {
  pipeline_input_kind kind;
  comp_status (*run)(comp_status*, pipeline*, const source_file*);
  u32 failure_code;
  const char* failure_message;
};

constexpr frontend_entry kFrontends[] = {
    {PIPELINE_INPUT_B64, pipeline_stage_b64_frontend, STATUS_FRONTEND, "B64 build failed"},
    {PIPELINE_INPUT_PILOT, pipeline_stage_pilot_frontend, STATUS_REPORTED, "PILOT build failed"},
    {PIPELINE_INPUT_BASIC, pipeline_stage_basic_frontend, STATUS_FRONTEND, "DE/ZOROZ build failed"},
    {PIPELINE_INPUT_C, pipeline_stage_c_frontend, STATUS_FRONTEND, "C build failed"},
};

const frontend_entry* frontend_for_kind(pipeline_input_kind kind) {
  for (const frontend_entry& entry : kFrontends)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

// Local state of one run of the road.
struct road {
  pipeline* p;
  string_view first_input;
  string_view primary_path;
  pipeline_input_kind primary_kind;
  u64 primary_index;
  u64 high_level_count;
  u64 assembly_count;
  bool object_to_output;
  bool read_as_b64;  // the primary source's suffix names no input kind
  std::string primary_object_path;
  std::vector<pipeline_made_object> extra_objects;
  std::vector<pipeline_output> outputs;  // known once the conflict check passed
  const platform_file_log* files;         // every file the run has read and written so far
};

// An output may not replace a file the compile read through an #include
// or #INCLUDE either; they are known once the source has been read.
comp_status check_outputs_against_reads(comp_status* status, road* r) {
  return pipeline_check_outputs_against_reads(status, r->p, &r->outputs, r->files);
}

comp_status stop_with_diag(comp_status* status, pipeline* p, const char* message, u32 code,
                           const char* status_text) {
  text_span none{0, 0, 0};
  comp_status s = pipeline_emit_diag(status, p, &none, message);
  if (!comp_status_is_ok(&s) || code == STATUS_OK) return s;
  return comp_status_fail(status, code, status_text);
}

// A file whose suffix names no input kind is read as B64; one that holds a
// zero byte is no source text of any language (an executable, an object
// under another name): it is refused in one line, not read as B64 into a
// flood of token errors, whatever output the run would write (a program
// named as the source has its own name as the default output).
comp_status check_primary_is_text(comp_status* status, road* r) {
  if (r->primary_kind != PIPELINE_INPUT_B64 || pipeline_has_extension(r->primary_path, ".b64"))
    return comp_status_ok(status);
  const std::string path(r->primary_path.data, r->primary_path.length);
  if (!file_system_holds_zero_byte(path.c_str())) return comp_status_ok(status);
  KX_TRY(diagnostic_emit_error(status, &r->p->diagnostics, 0, text_span{0, 0, 0}, "driver/pipeline",
                               "not a source file '%s'", path.c_str()));
  return comp_status_fail(status, STATUS_REPORTED, "not a source file");
}

// Any other file of such a suffix gets a note saying how it is read, which
// a failed run prints before the errors it leads to (a successful run
// prints nothing).
comp_status note_unknown_suffix(comp_status* status, road* r, const source_file* source) {
  if (r->primary_kind != PIPELINE_INPUT_B64 || pipeline_has_extension(r->primary_path, ".b64"))
    return comp_status_ok(status);
  r->read_as_b64 = true;
  return diagnostic_emit_note(status, &r->p->diagnostics, text_span{source->id, 0, 0}, "driver/pipeline",
                              "read as B64: its suffix names no other input kind");
}

// Writes the IR text at an IR stop (stage 3 or 4): to -o, else beside the
// source, and only when asked for.
comp_status write_ir_stop(comp_status* status, road* r, const char* suffix) {
  const options& opts = r->p->options;
  if (!opts.emit_ir && opts.output_path.length == 0) return comp_status_ok(status);
  std::string path = pipeline_choose_output_path(&opts, r->primary_path, suffix, true);
  return pipeline_stage_dump_ir(status, r->p, sv(path.c_str()));
}

// On the streamed road (`streamed` set) the functions compiled so far were
// verified and counted as they went; the module holds the others.
comp_status verify_and_count(comp_status* status, road* r, const char* label,
                             const pipeline_streamed_codegen* streamed = nullptr, bool optimized = false) {
  const options& opts = r->p->options;
  if (opts.verify_ir) {
    KX_TRY(pipeline_stage_verify_ir(status, r->p));
  }
  if (opts.print_stats) {
    pipeline_ir_counts counts =
        streamed ? pipeline_stage_stream_ir_counts(r->p, streamed, optimized) : pipeline_stage_ir_counts(r->p);
    pipeline_print_ir_stats(stderr, label, &counts);
  }
  return comp_status_ok(status);
}

// The primary source's object, to "-o" or beside the source.
comp_status write_primary_object(comp_status* status, road* r) {
  r->primary_object_path =
      pipeline_choose_output_path(&r->p->options, r->primary_path, ".obj", r->object_to_output);
  if (r->primary_object_path.empty())
    return comp_status_fail(status, STATUS_NO_MEMORY, "failed to derive object path");
  return pipeline_stage_write_object(status, r->p, sv(r->primary_object_path.c_str()));
}

// Releases the function-at-a-time code generator on every path.
struct streamed_codegen_guard {
  pipeline* p;
  pipeline_streamed_codegen* streamed;
  ~streamed_codegen_guard() { pipeline_stage_stream_end(p, streamed); }
};

// The streamed road after the front end: the functions not compiled yet,
// the statistics, the listing and the object.
comp_status finish_streamed(comp_status* status, road* r, pipeline_streamed_codegen* streamed) {
  const options& opts = r->p->options;
  KX_TRY(pipeline_stage_stream_finish(status, r->p, streamed));
  if (opts.print_stats) {
    KX_TRY(verify_and_count(status, r, "optimized", streamed, true));
    pipeline_machine_counts counts = pipeline_stage_stream_machine_counts(streamed);
    pipeline_print_machine_stats(stderr, "codegen", &counts);
  }
  KX_TRY(pipeline_stage_stream_write_listing(status, r->p, streamed));
  if (opts.stop_stage == PIPELINE_STAGE_CODEGEN) return comp_status_ok(status);
  return write_primary_object(status, r);
}

// Steps from the loaded primary source to its object file.
comp_status compile_primary(comp_status* status, road* r, const source_file* source) {
  pipeline* p = r->p;
  const options& opts = p->options;
  KX_TRY(pipeline_stage_unit_init(status, p));
  KX_TRY(pipeline_stage_module_init(status, p, source->base_name));
  if (opts.verbose)
    std::fprintf(stderr, "compiling %.*s\n", static_cast<int>(r->primary_path.length), r->primary_path.data);

  const frontend_entry* frontend = frontend_for_kind(r->primary_kind);
  if (!frontend) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_run");
  p->ir_dump_prefix = pipeline_ir_dump_prefix(r->primary_path);
  KX_TRY(pipeline_stage_check_ir_dumps(status, p));
  // Unless the run stops at the IR, each function is optimized, compiled
  // and released as soon as the front end finishes it.
  streamed_codegen_guard streamed{p, nullptr};
  if (pipeline_can_stream_functions(&opts)) {
    streamed.streamed = pipeline_stage_stream_begin(status, p, r->primary_path);
    if (!streamed.streamed) return *status;
  }
  const comp_status ran = frontend->run(status, p, source);
  // The last functions handed over are compiled before the module is looked
  // at again, whether the front end succeeded or not.
  if (streamed.streamed) pipeline_stage_stream_flush(streamed.streamed);
  KX_TRY(ran);
  if (diagnostic_has_errors(&p->diagnostics))
    return comp_status_fail(status, frontend->failure_code, frontend->failure_message);
  KX_TRY(check_outputs_against_reads(status, r));

  KX_TRY(verify_and_count(status, r, "frontend", streamed.streamed));
  if (opts.stop_stage == PIPELINE_STAGE_FRONTEND) return write_ir_stop(status, r, ".ir.txt");

  if (r->primary_kind == PIPELINE_INPUT_BASIC && opts.stop_stage != PIPELINE_STAGE_OBJECT) {
    KX_TRY(pipeline_stage_inline_asm(status, p));
  }
  if (streamed.streamed) return finish_streamed(status, r, streamed.streamed);
  if (!opts.no_opt) {
    KX_TRY(pipeline_stage_optimize(status, p));
  }
  KX_TRY(verify_and_count(status, r, "optimized"));
  // Only the IR stops keep the whole module: every other run streamed.
  return write_ir_stop(status, r, ".opt.ir.txt");
}

// The suffix of the image the link writes beside the source.
const char* image_suffix(const pipeline* p) { return pipeline_image_is_dll(p) ? ".dll" : ".exe"; }

// Once the primary source is compiled, the run knows whether it links a
// DLL: one written beside the source is named ".dll".
void plan_image(road* r) {
  if (r->p->options.output_path.length != 0 || !pipeline_image_is_dll(r->p)) return;
  pipeline_replace_planned_output(&r->outputs, pipeline_replace_extension(r->primary_path, ".exe"),
                                  pipeline_replace_extension(r->primary_path, ".dll"));
}

// -E of the primary source: its text to -o or standard output.
comp_status preprocess_primary(comp_status* status, road* r, const source_file* source) {
  pipeline* p = r->p;
  string_view text{nullptr, 0};
  comp_status s = pipeline_stage_c_preprocess(status, p, source, &text);
  if (!comp_status_is_ok(&s) || diagnostic_has_errors(&p->diagnostics)) return s;
  KX_TRY(check_outputs_against_reads(status, r));
  return pipeline_report_write_failure(status, p, "preprocessed output", p->options.output_path,
                                       pipeline_write_preprocessed(status, &p->options, text, stdout));
}

// A run that checks or preprocesses its sources does so for every further
// source and assembly input after the primary (`primary` is how that went;
// there may be no primary at all), even when one of them failed; the run
// fails as the first failure did. Memory running out ends it at once.
comp_status check_further_inputs(comp_status* status, road* r, comp_status primary) {
  pipeline* p = r->p;
  const options& opts = p->options;
  const u64 further = r->high_level_count + r->assembly_count - (r->high_level_count ? 1 : 0);
  if (further == 0 || !pipeline_checks_each_source(&opts) || primary.code == STATUS_NO_MEMORY)
    return *status = primary;
  comp_status result = primary;
  if (comp_status_is_ok(&result) && diagnostic_has_errors(&p->diagnostics))
    result = comp_status_fail(status, STATUS_INVALID_ARGUMENT, "high-level source failed");
  for (u64 i = 0; i < opts.inputs.count; ++i) {
    string_view input = *vector_get<string_view>(&opts.inputs, i);
    const pipeline_input_kind kind = pipeline_classify_input(input);
    if ((r->high_level_count && i == r->primary_index) ||
        (!pipeline_is_high_level_input_kind(kind) && kind != PIPELINE_INPUT_ASSEMBLY))
      continue;
    comp_status checked{};
    checked = kind == PIPELINE_INPUT_ASSEMBLY ? pipeline_check_assembly_input(&checked, p, input)
                                              : pipeline_check_high_level_input(&checked, p, input);
    if (checked.code == STATUS_NO_MEMORY) return *status = checked;
    if (comp_status_is_ok(&result) && !comp_status_is_ok(&checked)) result = checked;
  }
  return *status = result;
}

// Further high-level sources by nested compiles, then assembly inputs.
comp_status make_secondary_objects(comp_status* status, road* r) {
  pipeline* p = r->p;
  const options& opts = p->options;
  if (r->high_level_count > 1) {
    for (u64 i = 0; i < opts.inputs.count; ++i) {
      string_view input = *vector_get<string_view>(&opts.inputs, i);
      if (i == r->primary_index || !pipeline_is_high_level_input_kind(pipeline_classify_input(input))) continue;
      std::string object_path = pipeline_replace_extension(input, ".obj");
      if (object_path.empty()) return comp_status_fail(status, STATUS_NO_MEMORY, "failed to derive secondary object path");
      std::string bytes;
      KX_TRY(pipeline_compile_high_level_input_to_object(status, p, input, sv(object_path.c_str()), &bytes));
      r->extra_objects.push_back({std::move(object_path), std::string(input.data, input.length), std::move(bytes)});
    }
  }
  for (u64 i = 0; i < opts.inputs.count; ++i) {
    string_view input = *vector_get<string_view>(&opts.inputs, i);
    if (!pipeline_is_asm_path(input)) continue;
    if (opts.verbose) std::fprintf(stderr, "assembling %.*s\n", static_cast<int>(input.length), input.data);
    std::string object_path = pipeline_choose_output_path(&opts, input, ".obj", r->object_to_output);
    if (object_path.empty()) return comp_status_fail(status, STATUS_NO_MEMORY, "failed to derive assembly object path");
    std::string bytes;
    KX_TRY(pipeline_assemble_file(status, p, input, sv(object_path.c_str()), &bytes));
    if (diagnostic_has_errors(&p->diagnostics)) return comp_status_fail(status, STATUS_ENCODING, "assembly failed");
    r->extra_objects.push_back({std::move(object_path), std::string(input.data, input.length), std::move(bytes)});
  }
  return comp_status_ok(status);
}

// Steps 8 onwards: classification, refusals, the primary source, further
// inputs and the link.
comp_status run_inputs(comp_status* status, road* r) {
  pipeline* p = r->p;
  const options& opts = p->options;

  for (u64 i = 0; i < opts.inputs.count; ++i) {
    string_view input = *vector_get<string_view>(&opts.inputs, i);
    pipeline_input_kind kind = pipeline_classify_input(input);
    if (i == 0) r->first_input = input;
    if (pipeline_is_high_level_input_kind(kind)) {
      if (r->high_level_count == 0) {
        r->primary_path = input;
        r->primary_kind = kind;
        r->primary_index = i;
      }
      ++r->high_level_count;
    } else if (kind == PIPELINE_INPUT_ASSEMBLY) {
      ++r->assembly_count;
    }
  }
  const u64 source_or_assembly = r->high_level_count + r->assembly_count;
  r->object_to_output =
      opts.stop_stage == PIPELINE_STAGE_OBJECT && opts.output_path.length != 0 && source_or_assembly == 1;

  // Refusals.
  if (r->high_level_count > 1 &&
      (opts.emit_ir || opts.emit_asm || opts.stop_stage == PIPELINE_STAGE_CODEGEN))
    return stop_with_diag(status, p,
                          "AST/IR/ASM dump and code-generation-only output support one high-level source input "
                          "at a time",
                          STATUS_INVALID_ARGUMENT, "multiple high-level dump request");
  // -E, -fsyntax-only and --stop-after=ir|opt read every source named, each
  // in turn; their one output file holds one source's text only.
  if (r->high_level_count > 1 && pipeline_checks_each_source(&opts) && opts.output_path.length != 0)
    return stop_with_diag(status, p,
                          "cannot use -o with -E, -fsyntax-only or --stop-after=ir|opt when multiple source inputs "
                          "are given",
                          STATUS_INVALID_ARGUMENT, "invalid multi-input output");
  if (opts.stop_stage == PIPELINE_STAGE_OBJECT && opts.output_path.length != 0 && source_or_assembly > 1)
    return stop_with_diag(status, p,
                          "cannot use -o with -c when multiple source or assembly inputs produce separate object "
                          "files",
                          STATUS_INVALID_ARGUMENT, "invalid multi-input object output");
  // The outputs are planned (so that a failed run removes them) before a
  // primary that is no source is refused; that refusal is the one message.
  comp_status scratch{};
  const comp_status not_text = r->high_level_count ? check_primary_is_text(&scratch, r) : comp_status_ok(&scratch);
  const comp_status conflicts = pipeline_check_output_conflicts(status, p, r->object_to_output, &r->outputs);
  if (!comp_status_is_ok(&not_text)) {
    diagnostic_keep_first_error(&p->diagnostics);
    return *status = not_text;
  }
  KX_TRY(conflicts);
  if (opts.stop_stage == PIPELINE_STAGE_CODEGEN && r->assembly_count > 0)
    return stop_with_diag(status, p, "assembly inputs are not compatible with code-generation-only output",
                          STATUS_OK, nullptr);
  if (source_or_assembly == 0 && (opts.stop_stage != PIPELINE_STAGE_LINK || opts.preprocess_only))
    return stop_with_diag(status, p, "no source file available for requested compilation stage", STATUS_OK, nullptr);
  // IR and assembly text come only from a high-level source; stopping
  // before the object would leave an assembly input nothing to do.
  if (r->high_level_count == 0 && !opts.preprocess_only && (opts.emit_ir || opts.stop_stage < PIPELINE_STAGE_OBJECT))
    return stop_with_diag(status, p, "AST, IR, and code-generation-only output require a high-level source file",
                          STATUS_OK, nullptr);
  // Every input named is read, whatever the run does with it: one that
  // cannot be is refused before anything is written.
  for (u64 i = 0; i < opts.inputs.count; ++i)
    KX_TRY(file_system_check_input(status, vector_get<string_view>(&opts.inputs, i)));

  if (source_or_assembly == 0) {
    std::string exe_path = pipeline_choose_output_path(&opts, r->first_input, ".exe", true);
    if (exe_path.empty()) return comp_status_fail(status, STATUS_NO_MEMORY, "failed to derive exe path");
    return pipeline_link_outputs(status, p, string_view{"", 0}, string_view{"", 0}, nullptr, sv(exe_path.c_str()),
                                 nullptr);
  }
  if (r->high_level_count == 0) {
    // -E refuses every assembly input as no C source.
    if (opts.preprocess_only) return check_further_inputs(status, r, comp_status_ok(status));
  } else {
    u32 id = 0;
    KX_TRY(source_manager_add_file(status, &p->sources, &r->primary_path, &id));
    const source_file* source = source_manager_get_const(&p->sources, id);
    if (!source) return comp_status_fail(status, STATUS_NOT_FOUND, "source file missing after load");
    KX_TRY(note_unknown_suffix(status, r, source));

    if (opts.preprocess_only) {
      // A source that is not C is refused, and every other source named is
      // still preprocessed or refused in turn.
      if (r->primary_kind != PIPELINE_INPUT_C)
        return check_further_inputs(status, r, pipeline_refuse_preprocess(status, p, source));
      return check_further_inputs(status, r, preprocess_primary(status, r, source));
    }

    comp_status s = compile_primary(status, r, source);
    if (!comp_status_is_ok(&s) || diagnostic_has_errors(&p->diagnostics)) {
      // A file of another language read as B64 fails at its first token
      // that is no B64; every error after that one comes from the misreading.
      if (r->read_as_b64) diagnostic_keep_first_error(&p->diagnostics);
      return opts.stop_stage < PIPELINE_STAGE_OBJECT ? check_further_inputs(status, r, s) : s;
    }
    if (opts.stop_stage < PIPELINE_STAGE_OBJECT) return check_further_inputs(status, r, s);
    plan_image(r);
  }

  comp_status s = make_secondary_objects(status, r);
  if (!comp_status_is_ok(&s) || opts.stop_stage == PIPELINE_STAGE_OBJECT) return s;
  KX_TRY(check_outputs_against_reads(status, r));  // the further sources' own includes

  string_view exe_base = r->high_level_count ? r->primary_path : r->first_input;
  std::string exe_path = pipeline_choose_output_path(&opts, exe_base, image_suffix(p), true);
  if (exe_path.empty()) return comp_status_fail(status, STATUS_NO_MEMORY, "failed to derive exe path");
  void* main_object = r->high_level_count ? p->object : nullptr;
  return pipeline_link_outputs(status, p, sv(r->primary_object_path.c_str()), r->primary_path, &r->extra_objects,
                               sv(exe_path.c_str()), main_object);
}

// Text for standard output is flushed before the run ends, so that a full or
// closed stream fails the run, saying which text could not be written.
comp_status finish_standard_output(comp_status* status, pipeline* p, const char* what) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return comp_status_ok(status);
  string_view message = sv("standard output");
  comp_status failed = comp_status_make(status, STATUS_IO, static_cast<u32>(errno ? errno : EIO), &message);
  return pipeline_report_write_failure(status, p, what, string_view{"", 0}, failed);
}

comp_status run_road(comp_status* status, pipeline* p, u32 argc, char** argv) {
  const std::clock_t start = std::clock();
  diagnostic_clear(&p->diagnostics);

  KX_TRY(options_parse(status, &p->options, static_cast<int>(argc), argv, &p->diagnostics));
  const options& opts = p->options;
  if (opts.show_help) {
    options_print_usage(stdout);
    return finish_standard_output(status, p, "the usage text");
  }
  if (opts.show_version) {
    std::printf("KORVEX version %s\n", kKorvexVersion);
    return finish_standard_output(status, p, "the version");
  }
  comp_status s = options_validate(status, &opts, &p->diagnostics);
  if (!comp_status_is_ok(&s) && !opts.print_pipeline) return s;
  // A failed validation leaves its diagnostics in the sink, so the listing
  // below still ends with exit code 1.
  if (opts.print_pipeline) {
    KX_TRY(pipeline_stage_print_pipeline(status, p, stdout));
    return finish_standard_output(status, p, "the pass list");
  }

  KX_TRY(pipeline_stage_target_init(status, p));

  // Every file this run reads or writes is noted; a nested run's files join
  // those of the run that started it.
  struct file_log_scope {
    platform_file_log log;
    platform_file_log* outer = platform_install_file_log(&log);
    ~file_log_scope() {
      platform_install_file_log(outer);
      if (!outer) return;
      for (const platform_read_file& file : log.files) platform_note_read(file.path.c_str(), file.id);
      for (const platform_output_stamp& stamp : log.written) platform_note_written(stamp);
    }
  } files;
  road r{};
  r.p = p;
  r.files = &files.log;
  const pipeline_products_guard products_guard(&r.outputs, &files.log);
  try {
    s = run_inputs(status, &r);
  } catch (const std::bad_alloc&) {
    s = comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_run");
  }
  const bool failed = !comp_status_is_ok(&s) || diagnostic_has_errors(&p->diagnostics);
  if (failed) pipeline_remove_products(r.outputs, &files.log);
  // A run that failed, through its status or through its diagnostics, has no time to report.
  if (!failed && opts.time_stages) {
    double milliseconds = static_cast<double>(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
    std::fprintf(stderr, "KORVEX total compile time: %.1f ms\n", milliseconds);
  }
  return s;
}

}  // namespace

comp_status pipeline_run(comp_status* status, pipeline* p, u32 argc, char** argv) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_run");
  try {
    return run_road(status, p, argc, argv);
  } catch (const std::bad_alloc&) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_run");
  }
}

}  // namespace korvex
