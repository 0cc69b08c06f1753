/*
 * Runs registered passes over IR in registration order, with optional tracing, verification and
 * text dumps around each pass. A caller sets up the manager, registers passes, then runs either a
 * whole module, pass by pass, or one function at a time through the function passes. The module
 * run opens and closes each dump on the spot. The one-function run writes to files that must be
 * opened after registration and before the first function, and closed after the last. Both forms
 * share the filters, file names and function printer, so their dumps look alike. A pass's run
 * number is its index plus one.
 */
#include "ir/pass_manager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "ir/ir_verifier.h"
#include "support/file_system.h"
#include "support/platform.h"

namespace korvex {

// A null view, null data and zero length all count as empty, so an unset filter and an empty one
// behave alike.
static bool pass_manager_sv_empty(const string_view* text) { return !text || !text->data || text->length == 0; }

// The lengths are compared first because a view carries no terminator; memcmp then stays within
// both texts.
static bool pass_manager_sv_equals_cstr(const string_view* text, const char* cstr) {
  u64 length = std::strlen(cstr);
  return text && text->data && text->length == length && std::memcmp(text->data, cstr, length) == 0;
}

// A filter is one exact, case-sensitive pass name, not a list or a pattern: "ab" does not select a
// pass named "abc". The two wildcards are tested before the name, so they select even a pass
// without one. An empty filter selects nothing, which is how dumping is off by default.
static bool pass_manager_dump_filter_matches(const string_view* filter, const string_view* pass_name) {
  if (pass_manager_sv_empty(filter)) return false;
  if (pass_manager_sv_equals_cstr(filter, "*") || pass_manager_sv_equals_cstr(filter, "all")) return true;
  if (!pass_name || pass_name->length != filter->length) return false;
  return pass_name->length == 0 || (pass_name->data && std::memcmp(pass_name->data, filter->data, filter->length) == 0);
}

// Keeps ASCII letters, digits, '_' and '-' of at most 95 bytes; everything
// else becomes '_'. "a/b" gives "a_b"; an empty name gives "pass".
static void pass_manager_sanitize_name(const string_view* name, char* out, u64 out_size) {
  u64 n = 0;
  u64 length = (name && name->data) ? name->length : 0;
  if (length > 95) length = 95;
  // The bound n + 1 < out_size keeps one byte free for the terminator written after the loop, so
  // out_size must be at least 1.
  for (u64 i = 0; i < length && n + 1 < out_size; ++i) {
    char c = name->data[i];
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out[n++] = keep ? c : '_';
  }
  out[n] = '\0';
  if (n == 0) std::snprintf(out, out_size, "pass");
}

static const char* pass_manager_ir_opcode_name(u32 opcode) { return ir_opcode_name(opcode); }

// Prefixes keep the id spaces apart: temp 3 prints as v3 and parameter 3 as p3, which are
// different values. A kind without a case prints as "_", so the operand keeps its place in the
// line.
static void pass_manager_print_ir_value(FILE* stream, const ir_value* value) {
  switch (value->kind) {
    case IR_VALUE_TEMP: std::fprintf(stream, "v%u", value->id); break;
    case IR_VALUE_PARAM: std::fprintf(stream, "p%u", value->id); break;
    case IR_VALUE_CONST_INT: std::fprintf(stream, "%lld", static_cast<long long>(ir_value_const_int(value))); break;
    // Seventeen significant digits tell any two finite doubles apart, so a changed constant shows
    // up when dumps are compared; 0.1 prints as 0.10000000000000001.
    case IR_VALUE_CONST_FLOAT: std::fprintf(stream, "%.17g", ir_value_const_float(value)); break;
    case IR_VALUE_GLOBAL: {
      string_view name = ir_value_global_name(value);
      // The precision bounds the read, since the name is a view with a length; null data gets
      // precision 0 and prints just the "@".
      std::fprintf(stream, "@%.*s", name.data ? static_cast<int>(name.length) : 0, name.data ? name.data : "");
      break;
    }
    case IR_VALUE_BLOCK: std::fprintf(stream, "block%u", value->id); break;
    default: std::fputs("_", stream); break;
  }
}

static void pass_manager_print_text(FILE* stream, const string_view* text) {
  if (text && text->data) std::fwrite(text->data, 1, text->length, stream);
}

// The pass name is printed here as registered, while the file name holds its sanitized form, so
// this line tells apart names that sanitize to the same text.
static void pass_manager_dump_header(FILE* stream, const string_view* stage, const string_view* pass_name) {
  std::fputs("; KORVEX IR dump ", stream);
  pass_manager_print_text(stream, stage);
  std::fputc(' ', stream);
  pass_manager_print_text(stream, pass_name);
  std::fputc('\n', stream);
}

// Writes the function name, then each block with its instructions indented below it, in list
// order. Nothing is sorted or renumbered, so two dumps of the same function can be compared line
// by line.
static void pass_manager_dump_ir_function(FILE* stream, const ir_function* function) {
  std::fputs("function ", stream);
  pass_manager_print_text(stream, &function->name);
  std::fputc('\n', stream);
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    std::fputs("  block ", stream);
    pass_manager_print_text(stream, &block->name);
    std::fputc('\n', stream);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      // A bit-cast is printed under its own name so that it never reads
      // like a value conversion, a volatile access and arithmetic that
      // does not wrap with their marks.
      const char* name = ir_instruction_is_bitcast(ins)                                 ? "bitcast"
                         : ir_instruction_is_volatile(ins) && ins->opcode == IR_OP_LOAD ? "load.volatile"
                         : ir_instruction_is_volatile(ins)                              ? "store.volatile"
                                                                                        : pass_manager_ir_opcode_name(ins->opcode);
      std::fprintf(stream, "    %s%s", name, ir_instruction_has_no_signed_wrap(ins) ? ".nsw" : "");
      // Result id 0 means the instruction yields no value, so the arrow is left out. A bit-cast of
      // temp 3 into id 5 prints as "bitcast -> 5 v3".
      if (ins->result_id != 0) std::fprintf(stream, " -> %u", ins->result_id);
      for (u64 k = 0; k < ins->operands.count; ++k) {
        const ir_operand* op = vector_get<ir_operand>(&ins->operands, k);
        // The separator comes before the operand, a space for the first and a comma for the rest.
        // A block operand with a null block prints nothing after it, so later operands keep their
        // positions.
        std::fputc(k == 0 ? ' ' : ',', stream);
        switch (op->kind) {
          case IR_OPERAND_VALUE: pass_manager_print_ir_value(stream, &op->value); break;
          case IR_OPERAND_BLOCK:
            if (op->block) pass_manager_print_text(stream, &op->block->name);
            break;
          case IR_OPERAND_SYMBOL: pass_manager_print_text(stream, &op->symbol); break;
          default: std::fputs("_", stream); break;
        }
      }
      std::fputc('\n', stream);
    }
  }
}

// Writes one header and then every non-null function of the module to a stream the caller owns;
// the stream is neither flushed nor closed here.
comp_status pass_manager_dump_ir_module(comp_status* status, FILE* stream, const ir_module* module,
                                        const string_view* stage, const string_view* pass_name) {
  if (!stream || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pass_manager_dump_ir_module");
  pass_manager_dump_header(stream, stage, pass_name);
  for (u64 f = 0; f < module->functions.count; ++f) {
    const ir_function* function = *vector_get<ir_function*>(&module->functions, f);
    if (function) pass_manager_dump_ir_function(stream, function);
  }
  return comp_status_ok(status);
}

// Any stage text other than "before" uses the after filter, so callers must pass exactly "before"
// or "after".
static bool pass_manager_dumps_at(const pass_manager* manager, const char* stage, const ir_pass* pass) {
  bool before = std::strcmp(stage, "before") == 0;
  const string_view* filter = before ? &manager->dump_before_filter : &manager->dump_after_filter;
  return pass_manager_dump_filter_matches(filter, &pass->name);
}

// A dump that could not be written names the file and the system's reason,
// for the user who asked for it; other failures pass unchanged.
static comp_status pass_manager_dump_failure(comp_status* status, const char* file_name, comp_status failed) {
  // Success takes this path too, so callers can hand over any result without testing it first.
  if (comp_status_is_ok(&failed) || failed.code != STATUS_IO) return *status = failed;
  // Static storage lets the text outlast this call, as the status may still refer to it; the next
  // failed dump overwrites it.
  static char message[256];
  // A detail of 0 carries no system error, so the message falls back to EIO's text, while the
  // returned status keeps the 0.
  int n = std::snprintf(message, sizeof message, "cannot write IR dump '%s': %s", file_name,
                        platform_error_text(static_cast<int>(failed.detail ? failed.detail : EIO)));
  // snprintf returns the length it wanted, not what it stored: a 300-byte message is cut to the
  // 255 bytes that fit before the terminator, and a negative result gives an empty text.
  string_view text{message, static_cast<u64>(n < 0 ? 0 : n < 256 ? n : 255)};
  return comp_status_make(status, STATUS_IO, failed.detail, &text);
}

// The file of the dump of one stage of one pass:
// "<prefix><stage>-<run number>-<pass>.ir.txt".
static std::string pass_manager_dump_file_name(const pass_manager* manager, const char* stage, const ir_pass* pass,
                                               u64 run_number) {
  // Room for the 95 bytes a sanitized name may have, plus its terminator.
  char safe[96];
  pass_manager_sanitize_name(&pass->name, safe, sizeof safe);
  // The prefix is used as given, without sanitizing, so it may include a directory.
  const string_view prefix = manager->dump_prefix.length ? manager->dump_prefix : sv("korvex-ir-");
  char name[192];
  // With no prefix set, the third pass "a/b" after its run gives "korvex-ir-after-03-a_b.ir.txt".
  // The number keeps passes with equal names in separate files. The longest result is 130
  // characters (6 + 1 + 20 + 1 + 95 + 7), so the buffer does not cut it.
  std::snprintf(name, sizeof name, "%s-%02zu-%s.ir.txt", stage, static_cast<size_t>(run_number), safe);
  return std::string(prefix.data, prefix.length) + name;
}

// Tells which dump files a run would write, without opening them. It uses the same filter test and
// name builder as the runs, so the list agrees with them once all passes are registered. Names
// come in run order, "before" ahead of "after"; a null manager gives an empty list.
std::vector<std::string> pass_manager_dump_file_names(const pass_manager* manager) {
  std::vector<std::string> names;
  for (u64 i = 0; manager && i < manager->passes.count; ++i) {
    const ir_pass* pass = vector_get<ir_pass>(&manager->passes, i);
    for (const char* stage : {"before", "after"})
      if (pass_manager_dumps_at(manager, stage, pass)) names.push_back(pass_manager_dump_file_name(manager, stage, pass, i + 1));
  }
  return names;
}

// Opens the dump of one stage of one pass and writes its header line.
static comp_status pass_manager_open_dump(comp_status* status, const pass_manager* manager, output_file* dump,
                                          const char* stage, const ir_pass* pass, u64 run_number) {
  const std::string file_name = pass_manager_dump_file_name(manager, stage, pass, run_number);
  string_view path{file_name.data(), file_name.size()};
  comp_status opened = output_file_open(status, dump, &path, false);
  // The open's own status lacks the file name, so the failure is reworded while file_name is still
  // alive.
  if (!comp_status_is_ok(&opened)) return pass_manager_dump_failure(status, file_name.c_str(), opened);
  string_view stage_text = sv(stage);
  pass_manager_dump_header(dump->stream, &stage_text, &pass->name);
  return comp_status_ok(status);
}

// A full disk shows only in the stream's error flag or at the close. A
// traced run names each dump it wrote.
static comp_status pass_manager_close_dump(comp_status* status, const pass_manager* manager, output_file* dump) {
  // Copied before the commit, so the trace line and the error message do not depend on what the
  // commit leaves in dump->path.
  const std::string file_name = dump->path;
  comp_status written = output_file_commit(status, dump, "pass_manager: failed to write IR dump");
  if (comp_status_is_ok(&written) && manager->trace) std::fprintf(stderr, "[dump] %s\n", file_name.c_str());
  return pass_manager_dump_failure(status, file_name.c_str(), written);
}

// Dumps the whole module at one point of the module run, opening, filling and committing the file
// in one go. An unselected point costs just the filter test.
static comp_status pass_manager_maybe_dump_ir(comp_status* status, const pass_manager* manager,
                                              const ir_module* module, const char* stage, const ir_pass* pass,
                                              u64 run_number) {
  if (!pass_manager_dumps_at(manager, stage, pass)) return comp_status_ok(status);
  output_file dump;
  KX_TRY(pass_manager_open_dump(status, manager, &dump, stage, pass, run_number));
  for (u64 f = 0; f < module->functions.count; ++f) {
    const ir_function* function = *vector_get<ir_function*>(&module->functions, f);
    if (function) pass_manager_dump_ir_function(dump.stream, function);
  }
  return pass_manager_close_dump(status, manager, &dump);
}

// The dumps of a run that hands the manager one function at a time: every
// file is open from the start, and each function is written to it when it
// passes that point. Functions never run (declarations) go at the end.
struct pass_manager_function_dumps {
  // For the third pass, index 2, "before" is slot 4 and "after" is slot 5.
  std::vector<std::unique_ptr<output_file>> files;  // [2 * pass + 1 for "after"]; null when not dumped
  // One set serves all the files, because a function that is run goes by every dump point, even
  // where its passes are skipped.
  std::unordered_set<const ir_function*> written;
  comp_status failure{};  // an open that failed, reported when the dumps are closed
  // Once set, no more files are opened and no function is written.
  bool failed = false;

  // The files were opened before the run got far: one that fails leaves
  // whatever was at their paths as it was.
  ~pass_manager_function_dumps() {
    // Slots of points that were not selected are null; files already committed get this call as
    // well.
    for (auto& file : files)
      if (file) output_file_abandon(file.get());
  }
};

static void pass_manager_trace_pass(const ir_pass* pass, u64 run_number) {
  std::fprintf(stderr, "[pass] %02zu %.*s\n", static_cast<size_t>(run_number),
               pass->name.data ? static_cast<int>(pass->name.length) : 0, pass->name.data ? pass->name.data : "");
}

// Prints the whole pass list once for callers that run one function at a time:
// pass_manager_run_function prints no trace lines itself, so they are not repeated for each
// function.
void pass_manager_trace_all(const pass_manager* manager) {
  if (!manager) return;
  for (u64 i = 0; i < manager->passes.count; ++i) pass_manager_trace_pass(vector_get<ir_pass>(&manager->passes, i), i + 1);
}

// Opens every selected dump before the first function runs. Register all passes first, as the
// slots are sized and numbered by the pass list at this moment. A set left open by an earlier run
// is discarded.
comp_status pass_manager_open_function_dumps(comp_status* status, pass_manager* manager) {
  if (!manager) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pass_manager_open_function_dumps");
  pass_manager_discard_function_dumps(manager);
  auto* dumps = new (std::nothrow) pass_manager_function_dumps;
  if (!dumps) return comp_status_fail(status, STATUS_NO_MEMORY, "pass_manager_open_function_dumps");
  // The manager owns the set from here on, so a later close, discard or dispose frees it even when
  // an open below fails.
  manager->function_dumps = dumps;
  dumps->files.resize(2 * manager->passes.count);
  for (u64 i = 0; i < manager->passes.count && !dumps->failed; ++i) {
    const ir_pass* pass = vector_get<ir_pass>(&manager->passes, i);
    for (u64 after = 0; after < 2 && !dumps->failed; ++after) {
      const char* stage = after ? "after" : "before";
      if (!pass_manager_dumps_at(manager, stage, pass)) continue;
      dumps->files[2 * i + after] = std::make_unique<output_file>();
      // A separate status keeps the open's failure out of the caller's, since this function still
      // returns success and leaves the failure for the close to report.
      comp_status s;
      if (!comp_status_is_ok(pass_manager_open_dump(&s, manager, dumps->files[2 * i + after].get(), stage, pass, i + 1))) {
        dumps->failure = s;
        dumps->failed = true;
      }
    }
  }
  return comp_status_ok(status);
}

// Does nothing when no dumps were opened, when an open failed or when this point was not selected,
// so the run can call it at every point without a test.
static void pass_manager_dump_function(pass_manager_function_dumps* dumps, u64 index, const ir_function* function) {
  if (!dumps || dumps->failed || !dumps->files[index]) return;
  pass_manager_dump_ir_function(dumps->files[index]->stream, function);
  dumps->written.insert(function);
}

// Completes and commits the function dumps, then frees the set whatever the outcome. Calling it
// with no set open is a success, so a caller need not know whether dumps were asked for.
comp_status pass_manager_close_function_dumps(comp_status* status, pass_manager* manager, const ir_module* module) {
  pass_manager_function_dumps* dumps = manager ? manager->function_dumps : nullptr;
  if (!dumps) return comp_status_ok(status);
  if (dumps->failed) {
    *status = dumps->failure;
    // The failure was copied out first, because this call frees the set that holds it.
    pass_manager_discard_function_dumps(manager);
    return *status;
  }
  comp_status s = comp_status_ok(status);
  for (auto& file : dumps->files) {
    if (!file) continue;
    // Functions that no dump point has seen are appended to each file in module order. With a null
    // module this tail is left out.
    for (u64 f = 0; module && f < module->functions.count; ++f) {
      const ir_function* function = *vector_get<ir_function*>(&module->functions, f);
      if (function && !dumps->written.count(function)) pass_manager_dump_ir_function(file->stream, function);
    }
    // After the first failed commit the remaining files are not committed; the discard below
    // abandons them, and s keeps that first failure.
    if (comp_status_is_ok(&s)) s = pass_manager_close_dump(status, manager, file.get());
  }
  pass_manager_discard_function_dumps(manager);
  return s;
}

void pass_manager_discard_function_dumps(pass_manager* manager) {
  if (!manager || !manager->function_dumps) return;
  delete manager->function_dumps;  // files not committed are abandoned
  // Clearing the pointer makes a second discard, or a dispose after a close, harmless.
  manager->function_dumps = nullptr;
}

// Resets every field before setting up the pass list, without releasing what the manager held;
// dispose of a used manager before initializing it again.
comp_status pass_manager_init(comp_status* status, pass_manager* manager, arena* a) {
  if (!manager) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pass_manager_init");
  *manager = pass_manager{};
  manager->arena = a;
  return vector_init(status, &manager->passes, a, sizeof(ir_pass), 8);
}

void pass_manager_set_verify_ir_after_each_pass(pass_manager* manager, u8 flag) {
  if (manager) manager->verify_after_each_pass = flag;
}

void pass_manager_set_trace(pass_manager* manager, u8 flag) {
  if (manager) manager->trace = flag;
}

// Only the views are stored, so the filter text must outlive its use by the manager. A null
// argument clears that filter, which turns off dumps for its stage.
void pass_manager_set_ir_dump_filters(pass_manager* manager, const string_view* before, const string_view* after) {
  if (!manager) return;
  manager->dump_before_filter = before ? *before : string_view{nullptr, 0};
  manager->dump_after_filter = after ? *after : string_view{nullptr, 0};
}

// Stored as a view, so its text must stay alive until the last dump is named. An empty prefix
// selects the built-in one.
void pass_manager_set_ir_dump_prefix(pass_manager* manager, string_view prefix) {
  if (manager) manager->dump_prefix = prefix;
}

// Lets a caller find out that a filter names no pass, which would otherwise just produce no dump.
// The answer covers the passes registered so far.
bool pass_manager_dump_filter_selects(const pass_manager* manager, const string_view* filter) {
  if (!manager || !filter) return false;
  for (u64 i = 0; i < manager->passes.count; ++i)
    if (pass_manager_dump_filter_matches(filter, &vector_get<ir_pass>(&manager->passes, i)->name)) return true;
  return false;
}

comp_status pass_manager_register(comp_status* status, pass_manager* manager, const ir_pass* pass) {
  // The entry is checked here because the runs call it without a test.
  if (!manager || !pass || !pass->entry)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pass_manager_register");
  // The position in this list fixes both the order of execution and the run number in traces and
  // dump names.
  return vector_push(status, &manager->passes, pass);
}

// Finishes each pass over the whole module before the next one starts, so module passes see every
// function at the same stage. The first failure ends the run and leaves the module as the passes
// so far have changed it.
comp_status pass_manager_run_module(comp_status* status, pass_manager* manager, ir_module* module) {
  if (!manager || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pass_manager_run_module");
  for (u64 i = 0; i < manager->passes.count; ++i) {
    const ir_pass* pass = vector_get<ir_pass>(&manager->passes, i);
    u64 run_number = i + 1;
    if (manager->trace) pass_manager_trace_pass(pass, run_number);
    // Written before the pass starts, so the input is on disk even if the pass fails.
    KX_TRY(pass_manager_maybe_dump_ir(status, manager, module, "before", pass, run_number));
    if (pass->kind != IR_PASS_MODULE) {
      for (u64 f = 0; f < module->functions.count; ++f) {
        ir_function* function = *vector_get<ir_function*>(&module->functions, f);
        // A function that calls a returns-twice routine is left as written.
        if (ir_function_calls_returns_twice(function)) continue;
        KX_TRY(pass->entry(status, pass->context, function));
      }
      // Verification comes once, after all functions, and ahead of the "after" dump; IR that fails
      // here therefore leaves no such dump.
      if (manager->verify_after_each_pass) KX_TRY(ir_verify_module(status, module));
      KX_TRY(pass_manager_maybe_dump_ir(status, manager, module, "after", pass, run_number));
    } else {
      KX_TRY(pass->entry(status, pass->context, module));
      // For a module pass the dump comes before verification, so its output can be inspected even
      // when the verifier rejects it.
      KX_TRY(pass_manager_maybe_dump_ir(status, manager, module, "after", pass, run_number));
      if (manager->verify_after_each_pass) KX_TRY(ir_verify_module(status, module));
    }
  }
  // Code generation gets each function's instruction lists packed.
  for (u64 f = 0; manager->passes.count && f < module->functions.count; ++f)
    ir_function_compact_lists(*vector_get<ir_function*>(&module->functions, f));
  return comp_status_ok(status);
}

// Takes one function through all function passes before the caller moves to the next. Module
// passes are skipped, since there is no whole module to give them, but their dump points still
// record the function.
comp_status pass_manager_run_function(comp_status* status, pass_manager* manager, ir_function* function) {
  if (!manager || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pass_manager_run_function");
  // A function that calls a returns-twice routine is left as written (a
  // walk of the whole body, spared when there is no pass to run).
  const bool run = manager->passes.count && !ir_function_calls_returns_twice(function);
  // The edges are trusted only from a pass that rebuilt them on through
  // passes that keep them; the flag never outlives the run.
  function->edges_current = 0;
  for (u64 i = 0; i < manager->passes.count; ++i) {
    const ir_pass* pass = vector_get<ir_pass>(&manager->passes, i);
    // Placed outside the test below, so a function whose passes are skipped still appears in every
    // selected dump and counts as written.
    pass_manager_dump_function(manager->function_dumps, 2 * i, function);
    if (run && pass->kind != IR_PASS_MODULE) {
      comp_status s = pass->entry(status, pass->context, function);
      // During the call the flag still describes the edges the pass receives, which
      // optimizer_cfg_rebuild_on_entry reads to spare a rebuild. Afterwards it follows the pass's
      // declaration: REBUILT sets it, KEPT leaves it as it was, and anything else clears it. The
      // sequence KEPT, REBUILT, KEPT gives 0, 1, 1.
      function->edges_current =
          pass->edges == IR_PASS_EDGES_REBUILT || (pass->edges == IR_PASS_EDGES_KEPT && function->edges_current);
      // A pass that stopped partway may not have done what it declares about edges, so the flag is
      // cleared before the error returns.
      if (!comp_status_is_ok(&s)) function->edges_current = 0;
      KX_TRY(s);
      if (manager->verify_after_each_pass) KX_TRY(ir_verify_function(status, function));
    }
    // Reached only if the pass and any verification succeeded, so a failed step adds nothing to
    // its "after" file.
    pass_manager_dump_function(manager->function_dumps, 2 * i + 1, function);
  }
  function->edges_current = 0;
  // The passes moved and shortened lists; selection, with the function's
  // machine code growing beside it, gets them packed.
  if (run) ir_function_compact_lists(function);
  return comp_status_ok(status);
}

void pass_manager_print_pipeline(const pass_manager* manager, FILE* stream) {
  // A null stream means standard output, so the pipeline can be shown without choosing one.
  if (!stream) stream = stdout;
  if (!manager) {
    std::fputs("  <no pass manager>\n", stream);
    return;
  }
  if (manager->passes.count == 0) {
    std::fputs("  <empty>\n", stream);
    return;
  }
  for (u64 i = 0; i < manager->passes.count; ++i) {
    const ir_pass* pass = vector_get<ir_pass>(&manager->passes, i);
    // The kind is padded to 8 columns, the length of "function", so that names line up; a first
    // module pass "x" prints as "  [01] module   x".
    std::fprintf(stream, "  [%02zu] %-8s %.*s\n", static_cast<size_t>(i + 1),
                 pass->kind == IR_PASS_MODULE ? "module" : "function",
                 pass->name.data ? static_cast<int>(pass->name.length) : 0, pass->name.data ? pass->name.data : "");
  }
}

void pass_manager_dispose(pass_manager* manager) {
  // Accepts a null manager, so it can come before the test. Dumps still open at this point are
  // abandoned, so close them first if they are wanted.
  pass_manager_discard_function_dumps(manager);
  if (!manager) return;
  vector_dispose(&manager->passes);
  // The arena belongs to the caller; only the reference to it is dropped.
  manager->arena = nullptr;
}

}  // namespace korvex
