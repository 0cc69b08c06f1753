/*
 * Turns an optimization level into a pipeline: a fixed table lists the function passes in run
 * order, and those whose minimum level is reached are registered with a pass manager, which does
 * the running. Callers go through optimizer_init, optimizer_build_default and optimizer_run in
 * that order, since the last runs whatever the manager holds by then. The other queries answer
 * from the table, by name or as a printed pipeline, and need no module.
 */
#include "ir/optimizer.h"

#include <iterator>
#include <string_view>

namespace korvex {

namespace {

// The built-in passes take an ir_function*; the pass table stores entries
// taking the unit as void*. One thunk per pass operation bridges the two.
template <comp_status (*Pass)(comp_status*, void*, ir_function*)>
comp_status optimizer_function_thunk(comp_status* status, void* context, void* unit) {
  // The cast is unchecked and relies on every table entry being registered as IR_PASS_FUNCTION.
  return Pass(status, context, static_cast<ir_function*>(unit));
}

struct optimizer_pass_entry {
  const char* name;
  ir_pass_entry entry;
  u32 min_level;
  u32 edges;  // ir_pass_edges
};

constexpr u32 kept = IR_PASS_EDGES_KEPT;
constexpr u32 rebuilt = IR_PASS_EDGES_REBUILT;
// The two entries so marked run only from level 3 and stand just before the second
// gvn-conservative, which is marked rebuilt; a pass put between them would meet edge lists the
// table calls stale.
constexpr u32 stale = IR_PASS_EDGES_STALE;

// In run order; a pass is registered when the level reaches its minimum.
constexpr optimizer_pass_entry optimizer_default_passes[] = {
    {"constant-fold", optimizer_function_thunk<optimizer_constant_fold_function>, 1, kept},
    {"cfg-simplify", optimizer_function_thunk<optimizer_cfg_simplify_function>, 1, rebuilt},
    {"sccp-light", optimizer_function_thunk<optimizer_sccp_light_function>, 1, kept},
    {"sroa-light", optimizer_function_thunk<optimizer_sroa_light_function>, 2, kept},
    {"mem2reg", optimizer_function_thunk<optimizer_mem2reg_function>, 2, rebuilt},
    {"critical-edge-split", optimizer_function_thunk<optimizer_split_critical_edges_function>, 2, rebuilt},
    {"gvn-conservative", optimizer_function_thunk<optimizer_gvn_function>, 2, rebuilt},
    {"licm-conservative", optimizer_function_thunk<optimizer_licm_function>, 3, stale},
    {"loop-strength-reduction", optimizer_function_thunk<optimizer_loop_strength_reduction_function>, 3, stale},
    {"gvn-conservative", optimizer_function_thunk<optimizer_gvn_function>, 3, rebuilt},
    {"instcombine-light", optimizer_function_thunk<optimizer_instcombine_function>, 1, kept},
    {"sccp-light", optimizer_function_thunk<optimizer_sccp_light_function>, 1, kept},
    {"local-cse", optimizer_function_thunk<optimizer_local_cse_function>, 2, kept},
    {"strength-reduction", optimizer_function_thunk<optimizer_strength_reduction_function>, 1, kept},
    {"dead-store-elimination-light", optimizer_function_thunk<optimizer_dse_light_function>, 2, kept},
    {"dead-code-elimination", optimizer_function_thunk<optimizer_dce_function>, 1, kept},
    {"cfg-simplify-final", optimizer_function_thunk<optimizer_cfg_simplify_function>, 2, rebuilt},
    {"critical-edge-split-final", optimizer_function_thunk<optimizer_split_critical_edges_function>, 2, rebuilt},
};

}  // namespace

comp_status optimizer_init(comp_status* status, optimizer* opt, pass_manager* manager, u32 level) {
  if (!opt || !manager) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_init");
  *opt = optimizer{};
  // Borrowed: optimizer_dispose drops the pointer and leaves the manager to its owner.
  opt->pass_manager = manager;
  opt->level = level;
  return comp_status_ok(status);
}

comp_status optimizer_build_default(comp_status* status, optimizer* opt) {
  if (!opt || !opt->pass_manager) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_build_default");
  for (const optimizer_pass_entry& candidate : optimizer_default_passes) {
    // Skips rather than stops, because minimum levels are not in ascending order along the table.
    // Level 0 registers none, level 1 takes 7 of the 18 entries, level 2 takes 15 and level 3 or
    // higher takes all.
    if (opt->level < candidate.min_level) continue;
    ir_pass pass{};
    pass.name = sv(candidate.name);
    pass.kind = IR_PASS_FUNCTION;
    pass.entry = candidate.entry;
    pass.edges = candidate.edges;
    KX_TRY(pass_manager_register(status, opt->pass_manager, &pass));
  }
  return comp_status_ok(status);
}

comp_status optimizer_run(comp_status* status, optimizer* opt, ir_module* module) {
  if (!opt || !opt->pass_manager || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_run");
  return pass_manager_run_module(status, opt->pass_manager, module);
}

void optimizer_dispose(optimizer* opt) {
  if (!opt) return;
  opt->pass_manager = nullptr;
  opt->level = 0;
}

// Answers for the whole table whatever the level, so a name can be known here and still be left
// out of a given pipeline.
bool optimizer_has_pass(string_view name) {
  for (const optimizer_pass_entry& pass : optimizer_default_passes)
    if (sv_equal(name, sv(pass.name))) return true;
  return false;
}

std::string optimizer_pass_names() {
  std::string names;
  for (u64 i = 0; i < std::size(optimizer_default_passes); ++i) {
    const char* name = optimizer_default_passes[i].name;
    bool seen = false;
    // Compared as text, since two plain char pointers would be compared by address.
    // gvn-conservative and sccp-light occur twice, so 18 entries give 16 names.
    for (u64 j = 0; j < i && !seen; ++j) seen = std::string_view(optimizer_default_passes[j].name) == name;
    if (seen) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

comp_status optimizer_print_pipeline_for_level(comp_status* status, u32 level, FILE* stream) {
  if (!stream) stream = stdout;
  arena a;
  KX_TRY(arena_init(status, &a, 0));
  pass_manager manager;
  optimizer opt;
  // Each step runs only if the one before succeeded, so nothing is printed for a pipeline that
  // could not be built in full.
  if (pass_manager_init(status, &manager, &a).code == STATUS_OK && optimizer_init(status, &opt, &manager, level).code == STATUS_OK &&
      optimizer_build_default(status, &opt).code == STATUS_OK) {
    std::fprintf(stream, "KORVEX optimization pipeline (-O%u):\n", level);
    pass_manager_print_pipeline(&manager, stream);
    optimizer_dispose(&opt);
  }
  // Reached on failure too. The manager goes before the arena it was initialised with.
  pass_manager_dispose(&manager);
  arena_dispose(&a);
  return *status;
}

}  // namespace korvex
