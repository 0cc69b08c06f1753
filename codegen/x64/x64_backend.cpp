// The x64 back end's one entry: its records and the order of its phases.
#include "codegen/x64/x64_backend.h"

#include "codegen/x64/machine_verify.h"
#include "codegen/x64/x64_frame.h"
#include "codegen/x64/x64_peephole.h"
#include "codegen/x64/x64_slot_share.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

// The mode the scheduler is started in; it keeps the value but reads nothing
// from it, so every mode schedules alike.
constexpr u32 kSchedulerMode = 2;

// Selection of one IR function into a new machine function (stored in *out
// even when selection fails).
comp_status select_function(comp_status* status, x64_backend* backend, machine_module* machine,
                            ir_function* function, machine_function** out) {
  machine_function* f = machine_create_function(machine, &function->name);
  *out = f;
  if (!f) return comp_status_fail(status, STATUS_NO_MEMORY, "x64_isel_run");
  f->is_local = function->is_internal == 1;
  f->stack_overflow = function->stack_overflow;
  f->stack_reserve = function->stack_reserve;
  if (backend->options.align_loops) f->flags |= MACHINE_FUNCTION_ALIGN_LOOPS;
  comp_status s = x64_isel_select_function(status, &backend->isel, function, f);
  if (backend->options.release_ir) ir_function_release_body(function);
  if (comp_status_is_ok(&s)) s = x64_slots_share(status, f, X64_SLOTS_OBJECTS);
  return s;
}

// Register allocation, the scheduler, the sharing of spill slots and frame
// layout with the prolog and epilog, in that order. The allocator is shared
// by the functions: it keeps its buffers. With verification on, the machine
// code is verified after each of them, so a fault is named by the step that
// made it.
comp_status allocate(comp_status* status, x64_backend* backend, machine_function* f) {
  const bool verify = backend->options.verify;
  KX_TRY(x64_regalloc_run(status, &backend->regalloc, f));
  if (verify) KX_TRY(machine_verify_function(status, f));
  KX_TRY(x64_scheduler_run(status, &backend->scheduler, f));
  if (verify) KX_TRY(machine_verify_function(status, f));
  KX_TRY(x64_slots_share(status, f, X64_SLOTS_SPILLS));
  if (verify) KX_TRY(machine_verify_function(status, f));
  x64_frame frame;
  comp_status s = x64_frame_init(status, &frame, nullptr);
  if (comp_status_is_ok(&s)) s = x64_frame_compute(status, &frame, f);
  if (comp_status_is_ok(&s)) s = x64_frame_lower_prolog_epilog(status, &frame, f);
  x64_frame_dispose(&frame);
  return s;
}

// The unwind record is built (which checks every prolog can be described)
// and released: the object carries no unwind data.
comp_status check_unwind(comp_status* status, x64_backend* backend, const machine_function* f) {
  unwind_info info{};
  comp_status s = x64_unwind_build_function(status, &backend->unwind, f, &info);
  vector_dispose(&info.codes);
  return s;
}

// Encodes one function behind those encoded before and records where it starts.
comp_status encode(comp_status* status, x64_backend* backend, const machine_function* f) {
  backend->encoded.push_back(x64_encoded_function{f->name, static_cast<u32>(backend->emitter.code.size), f->is_local});
  return x64_emitter_emit_function(status, &backend->emitter, f);
}

// The finished function: verified, shown to the caller and encoded, as asked.
comp_status finish(comp_status* status, x64_backend* backend, const machine_function* f) {
  const x64_backend_options& options = backend->options;
  if (options.verify) KX_TRY(machine_verify_function(status, f));
  if (options.finished) options.finished(options.finished_context, f);
  if (!options.encode) return comp_status_ok(status);
  return encode(status, backend, f);
}

// The phases after selection, in the order they run.
enum backend_phase : u32 { PHASE_ALLOCATE, PHASE_PEEPHOLE, PHASE_UNWIND, PHASE_FINISH, PHASE_COUNT };

comp_status run_phase(comp_status* status, x64_backend* backend, backend_phase phase, machine_function* f) {
  switch (phase) {
    case PHASE_ALLOCATE: {
      KX_TRY(allocate(status, backend, f));
      // Without the peephole passes the finished function is this one,
      // verified when finished.
      const x64_backend_options& options = backend->options;
      return options.verify && !options.no_opt ? machine_verify_function(status, f) : comp_status_ok(status);
    }
    case PHASE_PEEPHOLE:
      return backend->options.no_opt ? comp_status_ok(status) : x64_peephole_optimize_function(status, f);
    case PHASE_UNWIND: return check_unwind(status, backend, f);
    case PHASE_FINISH: return finish(status, backend, f);
    case PHASE_COUNT: break;
  }
  internal_error("run_phase", "back-end phase %u outside the list", static_cast<unsigned>(phase));
}

// Every phase after selection over the selected functions, one phase over
// all of them before the next; a function whose status is not ok is skipped.
void run_phases(x64_backend* backend, machine_function* const* functions, u64 count, comp_status* results) {
  comp_status status;
  for (u32 phase = 0; phase < PHASE_COUNT; ++phase)
    for (u64 i = 0; i < count; ++i)
      if (comp_status_is_ok(&results[i]))
        results[i] = run_phase(&status, backend, static_cast<backend_phase>(phase), functions[i]);
}

comp_status first_failure(comp_status* status, const comp_status* results, u64 count) {
  for (u64 i = 0; i < count; ++i)
    if (!comp_status_is_ok(&results[i])) return *status = results[i];
  return comp_status_ok(status);
}

}  // namespace

comp_status x64_backend_init(comp_status* status, x64_backend* backend, arena* allocator, const target_info* target,
                             const x64_backend_options* options) {
  if (!backend) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_backend_init");
  *backend = x64_backend{};
  if (options) backend->options = *options;
  comp_status s = x64_isel_init(status, &backend->isel, allocator, target);
  backend->isel.hoist_invariants = backend->options.align_loops;
  if (comp_status_is_ok(&s)) s = x64_regalloc_init(status, &backend->regalloc, nullptr);
  if (comp_status_is_ok(&s)) s = x64_scheduler_init(status, &backend->scheduler, nullptr, kSchedulerMode);
  if (comp_status_is_ok(&s)) s = x64_unwind_builder_init(status, &backend->unwind, nullptr);
  if (comp_status_is_ok(&s)) s = x64_emitter_init(status, &backend->emitter, allocator);
  if (!comp_status_is_ok(&s)) x64_backend_dispose(backend);
  return s;
}

void x64_backend_dispose(x64_backend* backend) {
  if (!backend) return;
  x64_isel_dispose(&backend->isel);
  x64_regalloc_dispose(&backend->regalloc);
  x64_scheduler_dispose(&backend->scheduler);
  x64_unwind_builder_dispose(&backend->unwind);
  x64_emitter_dispose(&backend->emitter);
  *backend = x64_backend{};
}

comp_status x64_backend_compile_functions(comp_status* status, x64_backend* backend, machine_module* machine,
                                          ir_function* const* functions, u64 count, comp_status* results) {
  if (!backend || !machine || (count && (!functions || !results)))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_backend_compile_functions");
  std::vector<machine_function*>& selected = backend->batch;
  selected.assign(count, nullptr);
  comp_status s;
  for (u64 i = 0; i < count; ++i)
    if (comp_status_is_ok(&results[i])) results[i] = select_function(&s, backend, machine, functions[i], &selected[i]);
  run_phases(backend, selected.data(), count, results);
  return first_failure(status, results, count);
}

comp_status x64_backend_compile_module(comp_status* status, x64_backend* backend, ir_module* module,
                                       machine_module* machine) {
  if (!backend || !module || !machine)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_backend_compile_module");
  std::vector<ir_function*> functions;
  for (u64 i = 0; i < ir_module_function_count(module); ++i) {
    ir_function* function = ir_module_function_at(module, i);
    if (ir_function_block_count(function) != 0) functions.push_back(function);  // else a declaration
  }
  std::vector<comp_status> results(functions.size(), comp_status{});
  return x64_backend_compile_functions(status, backend, machine, functions.data(), functions.size(), results.data());
}

comp_status x64_backend_compile_selected(comp_status* status, x64_backend* backend, machine_function* function) {
  if (!backend || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_backend_compile_selected");
  comp_status result = comp_status_ok(status);
  run_phases(backend, &function, 1, &result);
  return *status = result;
}

comp_status x64_backend_encode_module(comp_status* status, x64_backend* backend, const machine_module* machine) {
  if (!backend || !machine) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_backend_encode_module");
  for (u64 i = 0; i < machine->functions.count; ++i)
    KX_TRY(encode(status, backend, *vector_get<machine_function*>(&machine->functions, i)));
  return comp_status_ok(status);
}

comp_status x64_backend_finish_code(comp_status* status, x64_backend* backend) {
  if (!backend) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_backend_finish_code");
  return x64_emitter_finalize_section(status, &backend->emitter);
}

}  // namespace korvex
