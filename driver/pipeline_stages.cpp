#include "driver/pipeline_stages.h"

#include <cstring>
#include <new>

#include "assembler/encoder.h"
#include "assembler/object_builder.h"
#include "driver/pipeline_dump.h"
#include "driver/pipeline_link.h"
#include "driver/pipeline_object.h"
#include "driver/pipeline_outputs.h"
#include "driver/pipeline_paths.h"
#include "frontend/b64/b64_frontend.h"
#include "frontend/c/c_frontend.h"
#include "frontend/c/c_preprocessor.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/pilot/pilot_frontend.h"
#include "ir/ir_verifier.h"
#include "ir/optimizer.h"
#include "object/coff_writer.h"
#include "support/type_system.h"

namespace korvex {


comp_status pipeline_stage_target_init(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "target_init");
  auto* target = arena_new<target_info>(p->arena);
  if (!target) return comp_status_fail(status, STATUS_NO_MEMORY, "target_init");
  comp_status s = target_init(status, target, p->options.target_triple);
  if (s.code == STATUS_INVALID_ARGUMENT) {
    // A triple the target refuses is the user's: the text, then the triple.
    const string_view triple = p->options.target_triple;
    KX_TRY(diagnostic_emit_error(status, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/options", "%.*s '%.*s'",
                                 static_cast<int>(s.message.length), s.message.data, static_cast<int>(triple.length),
                                 triple.data));
    return *status = s;
  }
  KX_TRY(s);
  p->target = target;
  return comp_status_ok(status);
}

void pipeline_stage_target_dispose(pipeline* p) {
  if (!p) return;
  target_dispose(static_cast<target_info*>(p->target));
  p->target = nullptr;
}

comp_status pipeline_stage_print_pipeline(comp_status* status, pipeline* p, std::FILE* out) {
  if (!p || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_stage_print_pipeline");
  return optimizer_print_pipeline_for_level(status, p->options.opt_level, out);
}

comp_status pipeline_stage_ast_init(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_context_init");
  auto* context = arena_new<ast_context>(p->arena);
  if (!context) return comp_status_fail(status, STATUS_NO_MEMORY, "ast_context_init");
  KX_TRY(ast_context_init(status, context, p->arena));
  p->ast = context;
  return comp_status_ok(status);
}

comp_status pipeline_stage_unit_init(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_translation_unit_init");
  auto* unit = arena_new<ast_translation_unit>(p->arena);
  auto* types = arena_new<type_table>(p->arena);
  if (!unit || !types) return comp_status_fail(status, STATUS_NO_MEMORY, "ast_translation_unit_init");
  ast_translation_unit_init(unit, p->arena);
  KX_TRY(type_table_init(status, types, p->arena));
  p->unit = unit;
  p->types = types;
  return comp_status_ok(status);
}

void pipeline_stage_ast_dispose(pipeline* p) {
  if (!p) return;
  type_table_dispose(static_cast<type_table*>(p->types));
  ast_context_dispose(static_cast<ast_context*>(p->ast));
  p->types = nullptr;
  p->unit = nullptr;
  p->ast = nullptr;
}

comp_status pipeline_stage_c_preprocess(comp_status* status, pipeline* p, const source_file* source,
                                        string_view* text) {
  return c_frontend_preprocess_to_buffer(status, source, &p->diagnostics, p->arena, &p->options.c, text, &p->sources);
}

comp_status pipeline_stage_module_init(comp_status* status, pipeline* p, string_view name) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_module_init");
  auto* module = arena_new<ir_module>(p->arena);
  if (!module) return comp_status_fail(status, STATUS_NO_MEMORY, "ir_module_init");
  KX_TRY(ir_module_init(status, module, p->arena, &name));
  p->module = module;
  return comp_status_ok(status);
}

static ir_module* module_of(const pipeline* p) { return p ? static_cast<ir_module*>(p->module) : nullptr; }
static machine_module* machine_of(const pipeline* p) { return p ? static_cast<machine_module*>(p->machine) : nullptr; }

comp_status pipeline_stage_b64_frontend(comp_status* status, pipeline* p, const source_file* source) {
  return b64_frontend_build_ir(status, source, &p->diagnostics, module_of(p));
}

comp_status pipeline_stage_pilot_frontend(comp_status* status, pipeline* p, const source_file* source) {
  return pilot_frontend_build_ir(status, source, &p->diagnostics, module_of(p));
}

comp_status pipeline_stage_basic_frontend(comp_status* status, pipeline* p, const source_file* source) {
  auto* info = arena_new<pb_build_info>(p->arena);
  if (!info) return comp_status_fail(status, STATUS_NO_MEMORY, "pb_frontend_build_ir");
  p->pb_info = info;
  return pb_frontend_build_ir_ex(status, source, &p->diagnostics, module_of(p), info, &p->sources);
}

comp_status pipeline_stage_c_frontend(comp_status* status, pipeline* p, const source_file* source) {
  // The front end learns which C library the link binds, as --crt chose it.
  c_options c = p->options.c;
  crt_dll list{};
  c.links_crt = pipeline_linked_crt_list(p, &list) ? 1 : 0;
  c.crt = list;
  return c_frontend_build_ir_with_options(status, source, &p->diagnostics, module_of(p), &c, &p->sources);
}

comp_status pipeline_stage_verify_ir(comp_status* status, pipeline* p) {
  return ir_verify_module(status, module_of(p));
}

pipeline_ir_counts pipeline_stage_ir_counts(const pipeline* p) {
  pipeline_ir_counts counts{0, 0, 0};
  const ir_module* module = module_of(p);
  if (!module) return counts;
  counts.functions = ir_module_function_count(module);
  for (u64 f = 0; f < counts.functions; ++f) {
    const ir_function* function = ir_module_function_at(module, f);
    counts.blocks += ir_function_block_count(function);
    for (u64 b = 0; b < ir_function_block_count(function); ++b)
      counts.instructions += ir_block_instruction_count(ir_function_block_at(function, b));
  }
  return counts;
}

comp_status pipeline_stage_dump_ir(comp_status* status, pipeline* p, string_view path) {
  return pipeline_report_write_failure(status, p, "IR dump", path, pipeline_dump_ir_file(status, &path, module_of(p)));
}


// Each inline-assembly block is assembled in memory into an object of its
// own; nothing is written to the current directory.
comp_status pipeline_stage_inline_asm(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_stage_inline_asm");
  const auto* info = static_cast<const pb_build_info*>(p->pb_info);
  if (!info) return comp_status_ok(status);
  for (u64 i = 0; i < info->asm_blocks.count; ++i) {
    const auto* block = vector_get<pb_build_asm>(&info->asm_blocks, i);
    std::string name = "inline assembly block " + std::to_string(i + 1);
    string_view view = sv(name.c_str());
    u32 id = 0;
    KX_TRY(source_manager_add_virtual(status, &p->sources, &view, &block->text, &id));
    std::string bytes;
    KX_TRY(pipeline_assemble_to_bytes(status, p, source_manager_get_const(&p->sources, id), &bytes));
    p->inline_objects.push_back(std::move(bytes));
  }
  return comp_status_ok(status);
}

// The pass list of the run's level on `manager`, set as the options ask:
// verification after each pass, tracing, and the per-pass dumps' filters
// and names, which start with `dump_prefix` (kept alive by the caller). The
// caller disposes both records whatever the result.
static comp_status level_passes_init(comp_status* status, arena* a, const options& opts, const std::string& dump_prefix,
                                     pass_manager* manager, optimizer* opt) {
  KX_TRY(pass_manager_init(status, manager, a));
  pass_manager_set_verify_ir_after_each_pass(manager, opts.verify_after_each_pass);
  pass_manager_set_trace(manager, opts.trace_passes || opts.verbose);
  pass_manager_set_ir_dump_filters(manager, &opts.dump_ir_before, &opts.dump_ir_after);
  pass_manager_set_ir_dump_prefix(manager, sv(dump_prefix.c_str()));
  KX_TRY(optimizer_init(status, opt, manager, opts.opt_level));
  return optimizer_build_default(status, opt);
}

comp_status pipeline_stage_optimize(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_stage_optimize");
  pass_manager manager{};
  optimizer opt{};
  comp_status s = level_passes_init(status, p->arena, p->options, p->ir_dump_prefix, &manager, &opt);
  if (comp_status_is_ok(&s)) s = optimizer_run(status, &opt, module_of(p));
  optimizer_dispose(&opt);
  pass_manager_dispose(&manager);
  // The only files the optimizer writes are the per-pass dumps, whose
  // failure the pass manager tells in full.
  if (s.code == STATUS_IO) KX_TRY(pipeline_emit_diag(status, p, nullptr, s.message.data));
  return *status = s;
}

// Why a per-pass dump that was asked for writes nothing, or null when some
// pass of the run writes it.
static const char* unwritten_dump_reason(comp_status* status, const pipeline* p, const string_view& filter) {
  const options& opts = p->options;
  if (opts.no_opt) return "--NoOpt runs no optimizer pass";
  if (opts.stop_stage == PIPELINE_STAGE_FRONTEND) return "the run stops before the optimizer";
  pass_manager manager{};
  optimizer opt{};
  comp_status s = level_passes_init(status, p->arena, opts, p->ir_dump_prefix, &manager, &opt);
  const bool selects = !comp_status_is_ok(&s) || pass_manager_dump_filter_selects(&manager, &filter);
  const bool none = manager.passes.count == 0;
  optimizer_dispose(&opt);
  pass_manager_dispose(&manager);
  if (selects) return nullptr;
  static const char* const kNoPass[] = {"-O0 runs no optimizer pass", "-O1 runs no optimizer pass",
                                        "-O2 runs no optimizer pass", "-O3 runs no optimizer pass"};
  static const char* const kNotThis[] = {"-O0 does not run this pass", "-O1 does not run this pass",
                                         "-O2 does not run this pass", "-O3 does not run this pass"};
  const u32 level = opts.opt_level < 4 ? opts.opt_level : 0;
  return none ? kNoPass[level] : kNotThis[level];
}

comp_status pipeline_stage_check_ir_dumps(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_stage_check_ir_dumps");
  const options& opts = p->options;
  const struct {
    const char* option;
    string_view filter;
  } dumps[] = {{"--dump-ir-before", opts.dump_ir_before}, {"--dump-ir-after", opts.dump_ir_after}};
  for (const auto& dump : dumps) {
    if (dump.filter.length == 0) continue;
    comp_status ignored;  // a check that cannot be made says nothing
    const char* reason = unwritten_dump_reason(&ignored, p, dump.filter);
    if (!reason) continue;
    KX_TRY(diagnostic_emit_warning(status, &p->diagnostics, 0, text_span{0, 0, 0}, "driver/pipeline",
                                   "%s writes nothing: %s '%.*s'", dump.option, reason,
                                   static_cast<int>(dump.filter.length), dump.filter.data));
  }
  return comp_status_ok(status);
}

std::vector<std::string> pipeline_stage_ir_dump_paths(const options* opts, const std::string& dump_prefix) {
  if (!opts || opts->no_opt || opts->stop_stage == PIPELINE_STAGE_FRONTEND ||
      (opts->dump_ir_before.length == 0 && opts->dump_ir_after.length == 0))
    return {};
  arena scratch{};
  comp_status status{};
  if (!comp_status_is_ok(arena_init(&status, &scratch, 4096))) throw std::bad_alloc();
  pass_manager manager{};
  optimizer opt{};
  comp_status s = level_passes_init(&status, &scratch, *opts, dump_prefix, &manager, &opt);
  std::vector<std::string> paths;
  if (comp_status_is_ok(&s)) paths = pass_manager_dump_file_names(&manager);
  optimizer_dispose(&opt);
  pass_manager_dispose(&manager);
  arena_dispose(&scratch);
  if (!comp_status_is_ok(&s)) throw std::bad_alloc();  // only memory can fail the list
  return paths;
}

// The run's object, with the directives that tell a link of it which DLLs
// its imports come from (".drectve", which no image keeps).
static comp_status keep_object(comp_status* status, pipeline* p, coff_object* object) {
  p->object = object;
  const std::string directives = pipeline_import_directives(p);
  if (directives.empty()) return comp_status_ok(status);
  coff_section* section =
      coff_object_add_section(object, ".drectve", COFF_SCN_LNK_INFO | COFF_SCN_LNK_REMOVE | COFF_SCN_ALIGN_1BYTES);
  if (!section) return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_build_object");
  return byte_buffer_append(status, &section->data, directives.data(), directives.size());
}

comp_status pipeline_stage_codegen(comp_status* status, pipeline* p) {
  if (!p || !p->module || !p->target) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_codegen");
  const options& opts = p->options;
  auto* machine = arena_new<machine_module>(p->arena);
  if (!machine) return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_codegen");
  p->machine = machine;
  comp_status s = pipeline_codegen_module(status, p->arena, static_cast<target_info*>(p->target), module_of(p),
                                          machine, opts.no_opt, opts.verify_mir || opts.verify_after_each_pass,
                                          opts.opt_level >= 2);
  if (!comp_status_is_ok(&s) || opts.stop_stage == PIPELINE_STAGE_CODEGEN) return s;
  auto* object = arena_new<coff_object>(p->arena);
  if (!object) return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_build_object");
  s = pipeline_build_object(status, p->arena, machine, module_of(p), static_cast<ast_translation_unit*>(p->unit),
                            object);
  if (comp_status_is_ok(&s)) s = keep_object(status, p, object);
  return s;
}

// Every run that goes on to machine code compiles one function at a time;
// only the IR stops need the whole module's IR at once.
bool pipeline_can_stream_functions(const options* opts) {
  return opts->stop_stage != PIPELINE_STAGE_OPTIMIZER && opts->stop_stage != PIPELINE_STAGE_FRONTEND;
}

// A text output of the streamed run: opened before the front end, written
// as functions are compiled, committed at the end. A failed open is kept
// and reported after the front end, where a run over the whole module
// would first try to write the file.
struct streamed_text {
  output_file file;
  std::string path;
  const char* what = nullptr;    // the output as a failed write's message names it
  const char* writer = nullptr;  // the status message of a failed write
  comp_status open_failure{};    // a failed open, with the system's error
  bool open_failed = false;

  // Opened before the front end ran: a failed run leaves the file at the
  // path to the removal of its products, which knows the files it read.
  ~streamed_text() { output_file_abandon(&file); }
};

struct pipeline_streamed_codegen {
  pass_manager manager{};
  optimizer opt{};
  bool has_passes = false;
  bool trace = false;
  pipeline_stream_watch watch{};
  streamed_text ir_text;   // --dump-ir: the optimized IR beside the source
  streamed_text listing;   // -S, --emit-asm: the assembly (or machine-IR) text
  pipeline_function_stream* stream = nullptr;
};

// The module's hook: each function the front end finishes is handed to the
// stream, which compiles it with the batch it closes. A failure is kept by
// the stream and reported after the front end, whose own errors come first.
static comp_status stream_function_done(comp_status* status, void* context, ir_function* function) {
  (void)pipeline_function_stream_add(status, static_cast<pipeline_streamed_codegen*>(context)->stream, function);
  return comp_status_ok(status);
}

static std::FILE* open_streamed_text(streamed_text* text, const std::string& path, const char* what,
                                     const char* writer) {
  text->path = path;
  text->what = what;
  text->writer = writer;
  string_view view = sv(text->path.c_str());
  comp_status s;
  if (path.empty()) {
    text->open_failure = comp_status_fail(&s, STATUS_IO, writer);
  } else if (!comp_status_is_ok(output_file_open(&s, &text->file, &view, false))) {
    text->open_failure = s;
  } else {
    return text->file.stream;
  }
  text->open_failed = true;
  return nullptr;
}

// Commits a text output; a failed open or write names the file and the reason.
static comp_status commit_streamed_text(comp_status* status, pipeline* p, streamed_text* text) {
  if (!text->open_failed && !text->file.stream) return comp_status_ok(status);
  comp_status s = text->open_failed ? text->open_failure : output_file_commit(status, &text->file, text->writer);
  return pipeline_report_write_failure(status, p, text->what, sv(text->path.c_str()), s);
}

// What the options ask to see of each function: verification, counts and
// the text outputs.
static void watch_outputs(pipeline_streamed_codegen* streamed, const options& opts, string_view primary_path) {
  pipeline_stream_watch& watch = streamed->watch;
  watch.verify_ir = opts.verify_ir;
  // Verification after every pass takes in the machine code as well.
  watch.verify_mir = opts.verify_mir || opts.verify_after_each_pass;
  const bool at_codegen = opts.stop_stage == PIPELINE_STAGE_CODEGEN;
  watch.no_object = at_codegen;
  if (opts.emit_ir) {
    watch.ir_text = open_streamed_text(&streamed->ir_text, pipeline_replace_extension(primary_path, ".ir.txt"),
                                       "IR dump", "pipeline_dump_ir_file");
  }
  if (opts.emit_asm || at_codegen) {
    std::string path = pipeline_choose_output_path(&opts, primary_path, ".asm", at_codegen);
    if (opts.emit_mir) {
      watch.machine_text = open_streamed_text(&streamed->listing, path, "machine-IR dump",
                                              "pipeline_dump_machine_file");
    } else {
      watch.listing = open_streamed_text(&streamed->listing, path, "assembly listing",
                                         "x64_asm_print_module: write failed");
      if (watch.listing) std::fputs("section .text\n\n", watch.listing);
    }
  }
}

pipeline_streamed_codegen* pipeline_stage_stream_begin(comp_status* status, pipeline* p, string_view primary_path) {
  if (!p || !p->module || !p->target) {
    (void)comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_codegen");  // read with the null result
    return nullptr;
  }
  const options& opts = p->options;
  auto* streamed = new (std::nothrow) pipeline_streamed_codegen;
  if (!streamed) {
    (void)comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_codegen");  // read with the null result
    return nullptr;
  }
  comp_status s = comp_status_ok(status);
  if (!opts.no_opt) {
    streamed->has_passes = true;
    streamed->trace = opts.trace_passes || opts.verbose;
    // The trace names the dumps; the passes are traced at the finish.
    s = level_passes_init(status, p->arena, opts, p->ir_dump_prefix, &streamed->manager, &streamed->opt);
    if (comp_status_is_ok(&s) && (opts.dump_ir_before.length || opts.dump_ir_after.length))
      s = pass_manager_open_function_dumps(status, &streamed->manager);
  }
  watch_outputs(streamed, opts, primary_path);
  if (comp_status_is_ok(&s)) {
    streamed->stream = pipeline_function_stream_create(status, p->arena, static_cast<target_info*>(p->target),
                                                       opts.no_opt ? nullptr : &streamed->manager, opts.no_opt,
                                                       opts.opt_level >= 2, &streamed->watch);
    if (!streamed->stream) s = *status;
  }
  if (!comp_status_is_ok(&s)) {
    pipeline_stage_stream_end(p, streamed);
    return nullptr;
  }
  ir_module* module = module_of(p);
  module->function_done = stream_function_done;
  module->function_done_context = streamed;
  return streamed;
}

pipeline_ir_counts pipeline_stage_stream_ir_counts(const pipeline* p, const pipeline_streamed_codegen* streamed,
                                                   bool optimized) {
  // The module still holds the bodies of functions not compiled yet.
  pipeline_ir_counts counts = pipeline_stage_ir_counts(p);
  if (!streamed) return counts;
  const pipeline_ir_counts& compiled = optimized ? streamed->watch.optimized : streamed->watch.frontend;
  counts.blocks += compiled.blocks;
  counts.instructions += compiled.instructions;
  return counts;
}

pipeline_machine_counts pipeline_stage_stream_machine_counts(const pipeline_streamed_codegen* streamed) {
  return streamed ? streamed->watch.machine : pipeline_machine_counts{0, 0, 0, 0};
}

void pipeline_stage_stream_flush(pipeline_streamed_codegen* streamed) {
  comp_status s;
  // A failure is kept by the stream and reported by the finish.
  if (streamed) (void)pipeline_function_stream_flush(&s, streamed->stream);
}

comp_status pipeline_stage_stream_finish(comp_status* status, pipeline* p, pipeline_streamed_codegen* streamed) {
  if (!p || !streamed) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_codegen");
  if (streamed->trace) pass_manager_trace_all(&streamed->manager);
  ir_module* module = module_of(p);
  comp_status s;
  if (streamed->watch.no_object) {
    s = pipeline_function_stream_drain(status, streamed->stream, module);
  } else {
    auto* object = arena_new<coff_object>(p->arena);
    if (!object) return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_build_object");
    s = pipeline_function_stream_finish(status, streamed->stream, module, static_cast<ast_translation_unit*>(p->unit),
                                        object);
    if (comp_status_is_ok(&s)) s = keep_object(status, p, object);
  }
  if (comp_status_is_ok(&s) && streamed->has_passes) {
    s = pass_manager_close_function_dumps(status, &streamed->manager, module);
    // The per-pass dumps' failure is told in full by the pass manager.
    if (s.code == STATUS_IO) KX_TRY(pipeline_emit_diag(status, p, nullptr, s.message.data));
  }
  if (comp_status_is_ok(&s) && streamed->watch.ir_text) {
    // Functions never compiled are declarations: they come last.
    for (u64 f = 0; f < ir_module_function_count(module); ++f) {
      const ir_function* function = ir_module_function_at(module, f);
      if (!streamed->watch.compiled.count(function)) pipeline_dump_ir_function(streamed->watch.ir_text, function);
    }
  }
  if (comp_status_is_ok(&s)) s = commit_streamed_text(status, p, &streamed->ir_text);
  return s;
}

comp_status pipeline_stage_stream_write_listing(comp_status* status, pipeline* p,
                                                pipeline_streamed_codegen* streamed) {
  if (!streamed) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_codegen");
  return commit_streamed_text(status, p, &streamed->listing);
}

void pipeline_stage_stream_end(pipeline* p, pipeline_streamed_codegen* streamed) {
  if (p && p->module) {
    module_of(p)->function_done = nullptr;
    module_of(p)->function_done_context = nullptr;
  }
  if (!streamed) return;
  pipeline_function_stream_destroy(streamed->stream);
  if (streamed->has_passes) {
    optimizer_dispose(&streamed->opt);
    pass_manager_dispose(&streamed->manager);
  }
  delete streamed;  // text outputs not committed are abandoned
}

comp_status pipeline_stage_write_object(comp_status* status, pipeline* p, string_view path) {
  if (!p || !p->object) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_writer_write_object");
  coff_writer writer{};
  // The file image is built on the heap and released once written.
  comp_status s = coff_writer_init(status, &writer, nullptr);
  if (comp_status_is_ok(&s)) s = coff_writer_write_object(status, &writer, static_cast<coff_object*>(p->object), &path);
  coff_writer_dispose(&writer);
  return pipeline_report_write_failure(status, p, "object", path, s);
}

namespace {

// Keeps where the source first uses each name it does not define. The
// encoding pass leaves a fixup for every such use, in source order, and the
// fixup's name is a view of the name as written in the source text: its
// place there is the use's own.
void record_first_uses(pipeline* p, const source_file* source, const fixup_table& fixups) {
  const std::string path(source->path ? source->path : "", source->path ? source->path_length : 0);
  const string_view text = source->text;
  for (u64 i = 0; i < fixups.fixups.count; ++i) {
    const asm_fixup* use = vector_get<asm_fixup>(&fixups.fixups, i);
    text_span at = use->span;
    if (use->symbol.data >= text.data && use->symbol.data + use->symbol.length <= text.data + text.length) {
      at.start = static_cast<u32>(use->symbol.data - text.data);
      at.end = static_cast<u32>(at.start + use->symbol.length);
    }
    p->asm_first_uses.emplace(std::make_pair(path, std::string(use->symbol.data, use->symbol.length)), at);
  }
}

}  // namespace

// Lexes, parses, encodes and builds the object of one assembly source.
comp_status pipeline_assemble_to_object(comp_status* status, pipeline* p, const source_file* source,
                                      coff_object* object) {
  asm_lexer lexer{};
  asm_parser parser{};
  asm_program program{};
  comp_status s = asm_lexer_init(status, &lexer, source, &p->diagnostics);
  if (comp_status_is_ok(&s)) s = asm_parser_init(status, &parser, &lexer, &p->diagnostics, p->arena);
  if (comp_status_is_ok(&s)) s = asm_parser_parse(status, &parser, &program);
  asm_parser_dispose(&parser);
  asm_lexer_dispose(&lexer);
  if (comp_status_is_ok(&s) && diagnostic_has_errors(&p->diagnostics))
    s = comp_status_fail(status, STATUS_REPORTED, "assembly parse failed");
  if (!comp_status_is_ok(&s)) {
    asm_program_dispose(&program);
    return s;
  }
  assembler_encoder encoder{};
  asm_encoded_program encoded{};
  s = assembler_encoder_init(status, &encoder, p->arena, &p->diagnostics);
  if (comp_status_is_ok(&s)) s = assembler_encode_program(status, &encoder, &program, &encoded);
  assembler_encoder_dispose(&encoder);
  if (comp_status_is_ok(&s) && diagnostic_has_errors(&p->diagnostics))
    s = comp_status_fail(status, STATUS_ENCODING, "assembly encode failed");
  if (comp_status_is_ok(&s)) {
    record_first_uses(p, source, encoded.fixups);
    object_builder builder{};
    s = object_builder_init(status, &builder, p->arena);
    if (comp_status_is_ok(&s)) s = object_builder_build_coff(status, &builder, &program, &encoded, object);
    object_builder_dispose(&builder);
  }
  byte_buffer_dispose(&encoded.code);
  fixup_table_dispose(&encoded.fixups);
  asm_program_dispose(&program);
  return s;
}

comp_status pipeline_stage_object_bytes(comp_status* status, pipeline* p, const coff_object* object,
                                        std::string* bytes) {
  if (!p || !object || !bytes) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_stage_object_bytes");
  byte_buffer buffer{};
  coff_writer writer{};
  comp_status s = byte_buffer_init(status, &buffer, nullptr, 0);
  if (comp_status_is_ok(&s)) s = coff_writer_init(status, &writer, p->arena);
  if (comp_status_is_ok(&s)) s = coff_writer_write_object_to_buffer(status, &writer, object, &buffer);
  coff_writer_dispose(&writer);
  if (comp_status_is_ok(&s)) bytes->assign(reinterpret_cast<const char*>(buffer.data), buffer.size);
  byte_buffer_dispose(&buffer);
  return s;
}

comp_status pipeline_assemble_to_bytes(comp_status* status, pipeline* p, const source_file* source,
                                       std::string* bytes) {
  coff_object object{};
  comp_status s = pipeline_assemble_to_object(status, p, source, &object);
  if (comp_status_is_ok(&s)) s = pipeline_stage_object_bytes(status, p, &object, bytes);
  coff_object_dispose(&object);
  return s;
}

comp_status pipeline_stage_assemble(comp_status* status, pipeline* p, const source_file* source,
                                    string_view object_path, std::string* bytes) {
  if (!p || !source || !bytes) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_assemble_file");
  KX_TRY(pipeline_assemble_to_bytes(status, p, source, bytes));
  return pipeline_report_write_failure(status, p, "object", object_path,
                                       file_system_write_all(status, &object_path, bytes->data(), bytes->size()));
}


void pipeline_stage_dispose_outputs(pipeline* p) {
  if (!p) return;
  coff_object_dispose(static_cast<coff_object*>(p->object));
  machine_module_dispose(machine_of(p));
  ir_module_dispose(module_of(p));
  p->object = nullptr;
  p->machine = nullptr;
  p->module = nullptr;
}

}  // namespace korvex
