// Secondary inputs: further high-level sources compiled by nested roads,
// and assembly inputs.
#include "driver/pipeline_secondary.h"

#include <cstring>
#include <unordered_map>

#include "driver/pipeline_inputs.h"
#include "driver/pipeline_road.h"
#include "driver/pipeline_stages.h"
#include "object/coff_object.h"

namespace korvex {

// Turns the further inputs of a command line into objects or checks. High-level sources are
// rebuilt as an argument list from the outer options and run through pipeline_run on a second
// pipeline with its own arena; whatever must outlive that run is copied into the outer arena or a
// caller's string before both are disposed. Assembly inputs need no nested run: they are loaded
// into the outer run's own sources and assembled against its diagnostics.
const char* pipeline_opt_level_arg(u32 level) {
  switch (level) {
    case 1: return "-O1";
    case 2: return "-O2";
    case 3: return "-O3";
    // Level 0 and any value above 3 land here, so a nested command line never carries a level
    // outside -O0 to -O3.
    default: return "-O0";
  }
}

namespace {

std::string to_string(string_view text) { return std::string(text.data ? text.data : "", text.length); }

// Option and value go in as two separate arguments, so a path with spaces needs no quoting: "my
// inc" gives "-I", "my inc".
void append_list(std::vector<std::string>* args, const vector* list, const char* option) {
  for (u64 i = 0; i < list->count; ++i) {
    args->push_back(option);
    args->push_back(to_string(*vector_get<string_view>(list, i)));
  }
}

// A copy in the arena of a text that may live in memory about to be freed.
string_view arena_copy(arena* a, string_view text) {
  // Empty text, and a copy that fails, both yield a non-null empty view, so callers can use the
  // result without a check.
  if (!text.data || text.length == 0) return string_view{"", 0};
  char* copy = arena_strdup(a, &text);
  return copy ? string_view{copy, text.length} : string_view{"", 0};
}

}  // namespace

// The nested run parses these arguments from scratch and sees nothing else of the outer options.
// An option that must reach further sources has to be turned into an argument here, or it falls
// back to its default there.
std::vector<std::string> pipeline_nested_compile_arguments(const options* outer, string_view source_path,
                                                           string_view object_path) {
  std::vector<std::string> args{"KORVEX", "-c", to_string(source_path), "-o", to_string(object_path)};
  if (!outer) return args;
  if (outer->target_triple.length != 0) {
    args.push_back("--target");
    args.push_back(to_string(outer->target_triple));
  }
  // --NoOpt resets the level, so the level follows it: "--NoOpt -O2" stays both.
  if (outer->no_opt) args.push_back("--NoOpt");
  args.push_back(pipeline_opt_level_arg(outer->opt_level));
  if (outer->verbose) args.push_back("-v");
  // The language options, so a further source sees the same headers,
  // macros and C mode as the primary one.
  if (outer->c.c_standard.length != 0) args.push_back("-std=" + to_string(outer->c.c_standard));
  // One of the two is passed on every run, so the nested result does not depend on the parser's
  // default.
  args.push_back(outer->c.freestanding ? "-ffreestanding" : "-fhosted");
  // Tests the pointer, not the length: a mode that is set but empty is still forwarded, as
  // "--crt=".
  if (outer->crt_mode.data) args.push_back("--crt=" + to_string(outer->crt_mode));
  append_list(&args, &outer->c.include_paths, "-I");
  append_list(&args, &outer->c.system_include_paths, "-isystem");
  // Defines and undefines live in two lists, and macro_order tells how they interleaved. For "-D A
  // -U B -D C" the order is D, U, D, and the cursors take defines[0], undefines[0], defines[1].
  // Emitting one list after the other would change the meaning of "-D X -U X".
  u64 d = 0, u = 0;
  for (u64 i = 0; i < outer->c.macro_order.count; ++i) {
    bool define = *vector_get<u8>(&outer->c.macro_order, i) == 'D';
    const vector* list = define ? &outer->c.defines : &outer->c.undefines;
    u64& next = define ? d : u;
    if (next >= list->count) continue;
    args.push_back(define ? "-D" : "-U");
    args.push_back(to_string(*vector_get<string_view>(list, next++)));
  }
  return args;
}

comp_status pipeline_import_diagnostics(comp_status* status, pipeline* outer, const pipeline* nested) {
  if (!outer || !nested) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_import_diagnostics");
  // Each nested source is added to the outer manager once, however many diagnostics point into it.
  std::unordered_map<u32, u32> file_ids;  // nested source id -> outer source id
  for (u64 i = 0; i < nested->diagnostics.records.count; ++i) {
    diagnostic d = *vector_get<diagnostic>(&nested->diagnostics.records, i);
    // File id 0 means no source position, so such a diagnostic keeps its span as it is.
    if (d.span.file_id != 0) {
      auto known = file_ids.find(d.span.file_id);
      if (known != file_ids.end()) {
        d.span.file_id = known->second;
      } else {
        const source_file* source = source_manager_get_const(&nested->sources, d.span.file_id);
        // Stays 0 when the nested manager has no such source; the diagnostic is then carried over
        // without a file.
        u32 outer_id = 0;
        if (source) {
          string_view name{source->path, source->path_length};
          KX_TRY(source_manager_add_virtual(status, &outer->sources, &name, &source->text, &outer_id));
        }
        file_ids.emplace(d.span.file_id, outer_id);
        d.span.file_id = outer_id;
      }
    }
    // The record is a copy, but its texts still point into nested memory, which run_nested frees
    // right after the import.
    d.message = arena_copy(outer->arena, d.message);
    d.category = arena_copy(outer->arena, d.category);
    d.note = arena_copy(outer->arena, d.note);
    d.place = arena_copy(outer->arena, d.place);
    KX_TRY(diagnostic_emit(status, &outer->diagnostics, &d));
  }
  return comp_status_ok(status);
}

namespace {

// Runs one nested road on `args`; its diagnostics join the outer ones and
// its failure is the outer run's. With `object_bytes`, a successful run's
// object is kept there as the COFF bytes it wrote.
comp_status run_nested(comp_status* status, pipeline* outer, std::vector<std::string>& args,
                       std::string* object_bytes = nullptr) {
  // The pointers refer to the strings inside `args`, which must not be changed or resized until
  // pipeline_run returns. The closing null is not counted in argc.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  arena nested_arena{};
  KX_TRY(arena_init(status, &nested_arena, 1u << 20));
  pipeline nested{};
  comp_status s = pipeline_init(status, &nested, &nested_arena);
  if (!comp_status_is_ok(&s)) {
    arena_dispose(&nested_arena);
    return s;
  }
  // Kept apart from `status`, which the import below overwrites, so the nested failure is still
  // there to be passed on.
  comp_status nested_status{};
  nested_status = pipeline_run(&nested_status, &nested, static_cast<u32>(args.size()), argv.data());

  // The nested diagnostics are printed with the outer ones.
  s = pipeline_import_diagnostics(status, outer, &nested);
  // A failed import takes precedence. Otherwise the nested status comes first, then errors that
  // were only reported as diagnostics, and the object is read only when neither exists.
  if (comp_status_is_ok(&s)) {
    if (!comp_status_is_ok(&nested_status)) {
      // The message may lie in the nested arena, so it is copied before the disposal below.
      string_view message = arena_copy(outer->arena, nested_status.message);
      s = comp_status_make(status, nested_status.code, nested_status.detail, &message);
    } else if (diagnostic_has_errors(&nested.diagnostics)) {
      s = comp_status_fail(status, STATUS_INVALID_ARGUMENT, "secondary high-level source failed");
    } else if (object_bytes) {
      // The bytes must be taken now, since the object belongs to the nested pipeline.
      s = nested.object ? pipeline_stage_object_bytes(status, &nested, static_cast<const coff_object*>(nested.object),
                                                      object_bytes)
                        : comp_status_fail(status, STATUS_INVALID_ARGUMENT, "secondary object missing");
    }
  }
  // The pipeline goes before the arena, because its records are allocated there.
  pipeline_dispose(&nested);
  arena_dispose(&nested_arena);
  return s;
}

}  // namespace

// `object_bytes` is assigned only once the nested run has succeeded; on failure it keeps its
// former content.
comp_status pipeline_compile_high_level_input_to_object(comp_status* status, pipeline* outer,
                                                        string_view source_path, string_view object_path,
                                                        std::string* object_bytes) {
  if (!outer || source_path.length == 0 || object_path.length == 0 || !object_bytes)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_compile_high_level_input_to_object");
  std::vector<std::string> args = pipeline_nested_compile_arguments(&outer->options, source_path, object_path);
  return run_nested(status, outer, args, object_bytes);
}

// The comparison relies on the stage values rising in the order the stages run.
bool pipeline_checks_each_source(const options* opts) {
  return opts && (opts->preprocess_only || opts->stop_stage <= PIPELINE_STAGE_OPTIMIZER);
}

comp_status pipeline_check_high_level_input(comp_status* status, pipeline* outer, string_view source_path) {
  if (!outer || source_path.length == 0 || !pipeline_checks_each_source(&outer->options))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_check_high_level_input");
  const options& opts = outer->options;
  // The compile's arguments with its stop instead of "-c" and no "-o": the
  // outer run refuses "-o" with several such sources.
  std::vector<std::string> args = pipeline_nested_compile_arguments(&opts, source_path, sv("-"));
  // -E wins over any stop stage. The precondition above leaves only stops up to the optimizer, so
  // the last case covers the earlier ones.
  args[1] = opts.preprocess_only                              ? "-E"
            : opts.stop_stage == PIPELINE_STAGE_OPTIMIZER      ? "--stop-after=opt"
                                                               : "--stop-after=ir";
  // Drops elements 3 and 4, "-o" and "-": {KORVEX, -c, a.c, -o, -, ...} ends as {KORVEX,
  // --stop-after=ir, a.c, ...}. This depends on the fixed order of the first five arguments.
  args.erase(args.begin() + 3, args.begin() + 5);
  return run_nested(status, outer, args);
}

namespace {

// Loads one assembly input into the run's sources.
const source_file* load_assembly(comp_status* status, pipeline* p, string_view asm_path) {
  u32 id = 0;
  // On a null result the reason is in `*status`, which the callers return as it stands.
  if (!comp_status_is_ok(source_manager_add_file(status, &p->sources, &asm_path, &id))) return nullptr;
  const source_file* source = source_manager_get_const(&p->sources, id);
  if (!source) (void)comp_status_fail(status, STATUS_NOT_FOUND, "assembler source file missing after load");
  return source;
}

}  // namespace

comp_status pipeline_refuse_preprocess(comp_status* status, pipeline* p, const source_file* source) {
  // An empty span at offset 0 places the error at the start of the file.
  const text_span at_start{source->id, 0, 0};
  KX_TRY(pipeline_emit_diag(status, p, &at_start, "-E preprocesses C inputs only"));
  return comp_status_fail(status, STATUS_REPORTED, "-E of a source that is not C");
}

comp_status pipeline_assemble_file(comp_status* status, pipeline* p, string_view asm_path, string_view object_path,
                                   std::string* bytes) {
  if (!p || asm_path.length == 0 || object_path.length == 0 || !bytes)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_assemble_file");
  const source_file* source = load_assembly(status, p, asm_path);
  if (!source) return *status;
  // Fills `bytes` before writing the file, so the link's copy does not depend on reading it back.
  return pipeline_stage_assemble(status, p, source, object_path, bytes);
}

comp_status pipeline_check_assembly_input(comp_status* status, pipeline* p, string_view asm_path) {
  if (!p || asm_path.length == 0) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_check_assembly_input");
  const source_file* source = load_assembly(status, p, asm_path);
  if (!source) return *status;
  // The source is loaded first because the refusal needs its id for the position; a file that
  // cannot be loaded therefore fails as that instead.
  if (p->options.preprocess_only) return pipeline_refuse_preprocess(status, p, source);
  // The check is the assembly itself: the object is not written.
  coff_object object{};
  comp_status s = pipeline_assemble_to_object(status, p, source, &object);
  // Runs on success and failure alike; only the status and the diagnostics outlive the check.
  coff_object_dispose(&object);
  return s;
}

}  // namespace korvex
