// The BASIC front end's entry: the three passes over the whole source, the
// build record for the driver, then one IR function per routine.
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_outside.h"

namespace korvex {

pb_stmt_state* pb_stmt_state_of(pb_frontend* fe) {
  return fe ? static_cast<pb_stmt_state*>(fe->extension) : nullptr;
}

namespace {

comp_status init_frontend(comp_status* status, pb_frontend* fe, const source_file* source, diagnostic_sink* sink,
                          ir_module* module, source_manager* sources) {
  *fe = pb_frontend{};
  fe->source = source;
  fe->sources = sources;
  fe->diagnostics = sink;
  fe->module = module;
  fe->is_dll = 0;
  arena* a = module->arena;
  auto* state = arena_new<pb_stmt_state>(a);
  if (!state) return comp_status_fail(status, STATUS_NO_MEMORY, "pb_frontend_build_ir");
  fe->extension = state;
  KX_TRY(vector_init(status, &fe->exports, a, sizeof(pb_routine*), 4));
  KX_TRY(vector_init(status, &fe->asm_texts, a, sizeof(pb_asm_text), 2));
  KX_TRY(vector_init(status, &fe->imports, a, sizeof(pb_import_row), 4));
  KX_TRY(vector_init(status, &fe->globals, a, sizeof(pb_global_row), 8));
  return comp_status_ok(status);
}

// Copies what the driver needs beyond the IR into the build record.
comp_status fill_build_info(comp_status* status, pb_frontend* fe, pb_build_info* info) {
  arena* a = fe->module->arena;
  info->is_dll = fe->is_dll;
  if (fe->is_dll) info->dll_entry = sv(PB_DLL_ENTRY);
  KX_TRY(vector_init(status, &info->exports, a, sizeof(pb_build_export), fe->exports.count));
  for (u64 i = 0; i < fe->exports.count; ++i) {
    pb_routine* routine = *vector_get<pb_routine*>(&fe->exports, i);
    if (!routine) continue;
    pb_build_export row{};
    row.name = routine->name;
    // "FUNCTION Add1 ALIAS "add_one" (...) EXPORT": exported under its alias.
    row.symbol = routine->alias.length > 0 ? routine->alias : routine->name;
    row.entry = pb_outside_entry_name(fe, routine);
    if (!row.entry.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC export");
    KX_TRY(vector_push(status, &info->exports, &row));
  }
  if (fe->asm_texts.count > 0) {
    KX_TRY(vector_init(status, &info->asm_blocks, a, sizeof(pb_build_asm), fe->asm_texts.count));
    for (u64 i = 0; i < fe->asm_texts.count; ++i) {
      const pb_asm_text* text = vector_get<pb_asm_text>(&fe->asm_texts, i);
      pb_build_asm row{text->text, text->first_line};
      KX_TRY(vector_push(status, &info->asm_blocks, &row));
    }
  }
  if (fe->imports.count > 0) {
    KX_TRY(vector_init(status, &info->imports, a, sizeof(pb_build_import), fe->imports.count));
    for (u64 i = 0; i < fe->imports.count; ++i) {
      const pb_import_row* import = vector_get<pb_import_row>(&fe->imports, i);
      pb_build_import row{import->library, import->symbol, import->routine_name, import->ordinal,
                          import->by_ordinal};
      KX_TRY(vector_push(status, &info->imports, &row));
    }
  }
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_frontend_build_ir_ex(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                    ir_module* module, pb_build_info* info, source_manager* sources) {
  if (!source || !module || !module->arena)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_frontend_build_ir");
  pb_frontend fe;
  KX_TRY(init_frontend(status, &fe, source, sink, module, sources));
  auto* state = pb_stmt_state_of(&fe);
  arena* a = module->arena;
  KX_TRY(pb_collect_lines(status, &fe));
  KX_TRY(vector_init(status, &fe.macros, a, sizeof(pb_macro), 8));
  KX_TRY(vector_init(status, &state->macro_counter, a, sizeof(u64), 16));
  u64 errors_before = sink ? sink->error_count : 0;
  fe.scanning_declarations = 1;
  KX_TRY(pb_scan_declarations(status, &fe));
  fe.scanning_declarations = 0;
  // A reported declaration error ends the compile here: the routines after
  // it were never scanned.
  if (pb_errors_reported(&fe, errors_before)) return comp_status_ok(status);
  KX_TRY(pb_resolve_pending_pointees(status, &fe));
  if (pb_errors_reported(&fe, errors_before)) return comp_status_ok(status);

  if (fe.routines.count == 0) {
    text_span span{};
    text_span_make(&span, source->id, 0, 0);
    return pb_diag(status, &fe, span, "BASIC program contains no FUNCTION or SUB");
  }
  KX_TRY(pb_check_module_lines(status, &fe));
  KX_TRY(pb_abi_check_routines(status, &fe));
  if (pb_errors_reported(&fe, errors_before)) return comp_status_ok(status);
  if (info) KX_TRY(fill_build_info(status, &fe, info));

  // Each routine's own records are carved from a scratch arena that is
  // emptied once the routine is done, so they do not pile up over the file.
  arena scratch{};
  KX_TRY(arena_init(status, &scratch, 64 * 1024));
  struct scratch_guard {
    pb_frontend* fe;
    arena* a;
    ~scratch_guard() {
      fe->scratch = nullptr;
      arena_dispose(a);
    }
  } guard{&fe, &scratch};
  fe.scratch = &scratch;
  // A complete routine goes to the code generator at once when the driver
  // compiles function by function; its body is released there. So does the
  // release routine its lowering made after it, in the module's order.
  auto hand_over = [&](u64 first_made) {
    for (u64 f = first_made; f < module->functions.count; ++f)
      KX_TRY(ir_module_function_done(status, module, *vector_get<ir_function*>(&module->functions, f)));
    return comp_status_ok(status);
  };
  ir_function* initializers = nullptr;
  u64 first_made = module->functions.count;
  KX_TRY(pb_lower_global_initializers(status, &fe, &initializers));
  if (pb_errors_reported(&fe, errors_before)) return comp_status_ok(status);
  if (initializers) KX_TRY(hand_over(first_made));
  for (u64 i = 0; i < fe.routines.count; ++i) {
    arena_reset(&scratch);
    pb_routine* routine = vector_get<pb_routine>(&fe.routines, i);
    if (routine->declare_only) continue;
    ir_function* lowered = nullptr;
    first_made = module->functions.count;
    KX_TRY(pb_lower_function(status, &fe, routine, &lowered));
    // The routines after one with an error are not lowered: the compile
    // has failed, and their messages could follow from the first.
    if (pb_errors_reported(&fe, errors_before)) return comp_status_ok(status);
    if (lowered) KX_TRY(hand_over(first_made));
  }
  arena_reset(&scratch);
  first_made = module->functions.count;
  KX_TRY(pb_lower_dll_parts(status, &fe));
  if (pb_errors_reported(&fe, errors_before)) return comp_status_ok(status);
  return hand_over(first_made);
}

}  // namespace korvex
