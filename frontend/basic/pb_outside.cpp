// How code outside the program meets it (pb_outside.h): the outside entries
// of routines, a DLL's entry, and the release of what the module's GLOBALs
// and STATICs own when the DLL is unloaded.
#include "frontend/basic/pb_outside.h"

#include <string>
#include <vector>

#include "frontend/basic/pb_call_abi.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// A function of the module built outside every routine's lowering, with a
// builder of its own (a routine's lowering may be under way).
struct made_function {
  ir_builder b{};
  ir_function* function = nullptr;
  bool ready = false;

  made_function(comp_status* status, ir_module* module, string_view name, ir_type result) {
    function = ir_module_create_function(module, &name, &result);
    if (!function || !comp_status_is_ok(ir_builder_init(status, &b, module))) return;
    ready = true;
    ir_builder_set_function(&b, function);
  }
  ~made_function() {
    if (ready) ir_builder_dispose(&b);
  }
  ir_basic_block* block(const char* name) {
    string_view label = sv(name);
    return ir_function_create_block(function, &label);
  }
  ir_value call(string_view callee, ir_type result, const ir_value* args, u64 count, const text_span& span) {
    ir_value out{};
    ir_builder_emit_call(&out, &b, &callee, &result, args, count, &span);
    return out;
  }
  // The status of the whole build: the builder keeps its first failure.
  comp_status finish(comp_status* status, comp_status s) {
    if (comp_status_is_ok(s) && !comp_status_is_ok(b.failure)) s = *status = b.failure;
    return s;
  }
};

// Whether the routine's result is a text it hands its caller.
bool gives_text(const pb_routine* routine) {
  return !routine->is_sub && pb_type_kind_holds_text(routine->return_type.kind);
}

comp_status make_outside_entry(comp_status* status, pb_frontend* fe, const pb_routine* routine, string_view name) {
  ir_type result = pb_abi_result_type(routine);
  made_function made(status, fe->module, name, result);
  if (!made.ready) return made.function ? *status : comp_status_fail(status, STATUS_NO_MEMORY, "BASIC outside entry");
  made.function->is_internal = routine->exported ? 0 : 1;
  const text_span span = routine->span;
  u64 count = routine->params.count;
  std::vector<ir_type> types(count);
  for (u64 i = 0; i < count; ++i) {
    const pb_param* param = vector_get<pb_param>(&routine->params, i);
    types[i] = pb_abi_param_of(fe, param).ir;
    KX_TRY(ir_function_add_parameter(status, made.function, &param->name, &types[i]));
  }
  ir_basic_block* entry = made.block("entry");
  if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC outside entry");
  ir_builder_set_block(&made.b, entry);
  ir_type i64 = pb_ir_i64(), ptr = pb_ir_ptr();
  ir_value floor = made.call(sv("bestof_boundary_enter"), i64, nullptr, 0, span);
  std::vector<ir_value> args(count);
  for (u64 i = 0; i < count; ++i) ir_builder_emit_arg(&args[i], &made.b, static_cast<u32>(i), &types[i], &span);
  ir_value given = made.call(routine->name, result, args.data(), count, span);
  made.call(sv("bestof_boundary_leave"), pb_ir_void(), &floor, 1, span);
  if (gives_text(routine)) {
    // The routine's own address tells its kept text from other routines'.
    ir_value kept[2]{};
    ir_value_make_global(&kept[0], &routine->name, &ptr);
    kept[1] = given;
    given = made.call(sv("bestof_result_keep"), ptr, kept, 2, span);
  }
  return made.finish(status, ir_builder_emit_return(status, &made.b, 1, &given, &span));
}

// The release routine of the noted GLOBALs and STATICs: a SUB without
// lines, lowered as the GLOBAL initializers are.
comp_status lower_release_routine(comp_status* status, pb_frontend* fe, string_view* name) {
  *name = string_view{};
  if (fe->module_owned.empty()) return comp_status_ok(status);
  auto* routine = arena_new<pb_routine>(fe->module->arena);
  if (!routine) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC function");
  routine->name = sv(".pb.dll.release");
  routine->is_sub = 1;
  routine->header_line = routine->first_body_line = routine->end_line = fe->lines.count;
  routine->span = vector_get<pb_routine>(&fe->routines, 0)->span;
  routine->releases_module = 1;
  ir_function* lowered = nullptr;
  KX_TRY(pb_lower_function(status, fe, routine, &lowered));
  if (lowered) lowered->is_internal = 1;
  *name = routine->name;
  return comp_status_ok(status);
}

// PBMAIN of a DLL, when the program has one with a body.
const pb_routine* dll_main(pb_frontend* fe) {
  const pb_routine* routine = pb_find_function(fe, sv("PBMAIN"));
  return routine && !routine->declare_only ? routine : nullptr;
}

// Branches on reason == `value` to `yes`, else to `no`.
comp_status branch_on_reason(comp_status* status, made_function& made, const ir_value& reason, i64 value,
                             ir_basic_block* yes, ir_basic_block* no, const text_span& span) {
  ir_type i32{IR_TYPE_I32, 32, 0};
  ir_value wanted{}, same{};
  ir_value_make_const_int(&wanted, &i32, value);
  ir_builder_emit_cmp(&same, &made.b, IR_OP_CMP_EQ, &reason, &wanted, &span);
  return ir_builder_emit_cond_branch(status, &made.b, &same, yes, no, &span);
}

// The DLL's entry (instance, reason, reserved), which the system calls at
// a process's load and unload of the DLL and at each thread's start and end
// (reasons 1, 0, 2, 3), and which gives TRUE: the load goes on.
comp_status make_dll_entry(comp_status* status, pb_frontend* fe, string_view release) {
  ir_type i64 = pb_ir_i64(), ptr = pb_ir_ptr(), i32{IR_TYPE_I32, 32, 0};
  made_function made(status, fe->module, sv(PB_DLL_ENTRY), i64);
  if (!made.ready) return made.function ? *status : comp_status_fail(status, STATUS_NO_MEMORY, "BASIC DLL entry");
  const ir_type params[3] = {ptr, i32, ptr};
  const char* names[3] = {"instance", "reason", "reserved"};
  for (u64 i = 0; i < 3; ++i) {
    string_view name = sv(names[i]);
    KX_TRY(ir_function_add_parameter(status, made.function, &name, &params[i]));
  }
  const text_span span = vector_get<pb_routine>(&fe->routines, 0)->span;
  ir_basic_block* entry = made.block("entry");
  ir_basic_block* attach = made.block("process_attach");
  ir_basic_block* not_attach = made.block("not_attach");
  ir_basic_block* detach = made.block("process_detach");
  ir_basic_block* unload = made.block("unload");
  ir_basic_block* not_detach = made.block("not_detach");
  ir_basic_block* thread_end = made.block("thread_detach");
  ir_basic_block* done = made.block("done");
  if (!entry || !attach || !not_attach || !detach || !unload || !not_detach || !thread_end || !done)
    return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC DLL entry");
  ir_value one = pb_i64_const(1);
  ir_builder_set_block(&made.b, entry);
  ir_value reason{}, reserved{};
  ir_builder_emit_arg(&reason, &made.b, 1, &i32, &span);
  ir_builder_emit_arg(&reserved, &made.b, 2, &ptr, &span);
  KX_TRY(branch_on_reason(status, made, reason, 1, attach, not_attach, span));

  // Loaded: PBMAIN runs once (with the GLOBAL initializers it runs first).
  ir_builder_set_block(&made.b, attach);
  if (const pb_routine* main = dll_main(fe))
    made.call(main->name, pb_abi_result_type(main), nullptr, 0, span);
  KX_TRY(ir_builder_emit_return(status, &made.b, 1, &one, &span));

  ir_builder_set_block(&made.b, not_attach);
  KX_TRY(branch_on_reason(status, made, reason, 0, detach, not_detach, span));
  // Unloaded by FreeLibrary (reserved null): what the module owns goes.
  // A process that ends (reserved not null) leaves it to the system.
  ir_builder_set_block(&made.b, detach);
  ir_value unloaded{}, none = pb_null_ptr();
  ir_builder_emit_cmp(&unloaded, &made.b, IR_OP_CMP_EQ, &reserved, &none, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &made.b, &unloaded, unload, done, &span));
  ir_builder_set_block(&made.b, unload);
  if (release.length > 0) made.call(release, pb_ir_void(), nullptr, 0, span);
  made.call(sv("bestof_module_detach"), pb_ir_void(), nullptr, 0, span);
  KX_TRY(ir_builder_emit_branch(status, &made.b, done, &span));

  ir_builder_set_block(&made.b, not_detach);
  KX_TRY(branch_on_reason(status, made, reason, 3, thread_end, done, span));
  ir_builder_set_block(&made.b, thread_end);
  made.call(sv("bestof_thread_detach"), pb_ir_void(), nullptr, 0, span);
  KX_TRY(ir_builder_emit_branch(status, &made.b, done, &span));

  ir_builder_set_block(&made.b, done);
  return made.finish(status, ir_builder_emit_return(status, &made.b, 1, &one, &span));
}

}  // namespace

string_view pb_outside_entry_name(pb_frontend* fe, const pb_routine* routine) {
  return pb_join_sv(fe->module->arena, sv(".pb.outside."), routine->name);
}

comp_status pb_outside_entry(comp_status* status, pb_frontend* fe, const pb_routine* routine, string_view* symbol) {
  *symbol = pb_outside_entry_name(fe, routine);
  if (!symbol->data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC outside entry");
  if (ir_module_find_function(fe->module, symbol)) return comp_status_ok(status);
  return make_outside_entry(status, fe, routine, *symbol);
}

comp_status pb_note_module_owned(comp_status* status, pb_lower_ctx* ctx, const pb_var* var) {
  pb_frontend* fe = ctx->fe;
  if (!fe->is_dll || !pb_var_owns_releasable(ctx, var)) return comp_status_ok(status);
  const ir_value& cell = var->type.kind == PB_TYPE_ARRAY && var->is_dynamic_array ? var->array_data : var->storage;
  if (cell.kind != IR_VALUE_GLOBAL) return comp_status_ok(status);
  string_view name = pb_global_name(cell);
  std::string key(name.data, name.length);
  if (fe->module_owned.count(key)) return comp_status_ok(status);
  // The record outlives the routine: what it names goes with the module.
  pb_var kept{};
  kept.name = var->name;
  kept.type = var->type;
  if (var->type.element) {
    auto* element = arena_new<pb_type>(fe->module->arena);
    if (!element) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC module release");
    *element = *var->type.element;
    kept.type.element = element;
  }
  kept.storage = var->storage;
  kept.has_storage = var->has_storage;
  kept.is_dynamic_array = var->is_dynamic_array;
  kept.array_data = var->array_data;
  kept.array_count = var->array_count;
  kept.array_lower = var->array_lower;
  kept.element_count = var->element_count;
  kept.lower_bound = var->lower_bound;
  kept.element_size = var->element_size;
  kept.is_global = 1;
  fe->module_owned.emplace(std::move(key), kept);
  return comp_status_ok(status);
}

comp_status pb_lower_module_release(comp_status* status, pb_lower_ctx* ctx) {
  const text_span span = ctx->routine->span;
  for (auto& [cell, var] : ctx->fe->module_owned) {
    pb_var place = var;
    KX_TRY(pb_emit_module_var_release(status, ctx, &place, span));
  }
  return comp_status_ok(status);
}

comp_status pb_lower_dll_parts(comp_status* status, pb_frontend* fe) {
  if (!fe->is_dll) return comp_status_ok(status);
  for (u64 i = 0; i < fe->exports.count; ++i) {
    const pb_routine* routine = *vector_get<pb_routine*>(&fe->exports, i);
    string_view symbol{};
    if (routine) KX_TRY(pb_outside_entry(status, fe, routine, &symbol));
  }
  string_view release{};
  KX_TRY(lower_release_routine(status, fe, &release));
  return make_dll_entry(status, fe, release);
}

}  // namespace korvex
