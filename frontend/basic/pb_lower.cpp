// Lowering of one SUB or FUNCTION into one IR function: the context, the
// parameters, the walk over the body lines (split at their ":" separators)
// and the routine's end.
#include <vector>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_meta.h"
#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_outside.h"

namespace korvex {

pb_routine_state* pb_routine_state_of(pb_lower_ctx* ctx) {
  return ctx ? static_cast<pb_routine_state*>(ctx->extension) : nullptr;
}

void pb_forget_known_values(pb_lower_ctx* ctx) {
  if (!ctx || !ctx->var_map.entries) return;
  for (u64 i = 0; i < ctx->var_map.capacity; ++i) {
    const hash_map_entry* entry = &ctx->var_map.entries[i];
    if (!entry->occupied || entry->tombstone) continue;
    auto* var = reinterpret_cast<pb_var*>(entry->value);
    if (!var) continue;
    var->has_const_int = 0;
    var->has_const_float = 0;
    var->has_const_text = 0;
  }
}

ir_value pb_emit_entry_alloca(pb_lower_ctx* ctx, const ir_type* type, const text_span* span) {
  ir_value slot{};
  if (!ctx) return slot;
  ir_basic_block* saved = ctx->builder.block;
  if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  ir_builder_emit_alloca(&slot, &ctx->builder, type, span);
  ir_builder_set_block(&ctx->builder, saved);
  return slot;
}

ir_value pb_load(pb_lower_ctx* ctx, const ir_value& address, ir_type type, text_span span) {
  ir_value v{};
  ir_builder_emit_load(&v, &ctx->builder, &address, &type, &span);
  return v;
}

ir_value pb_call_routine(pb_lower_ctx* ctx, const char* routine, ir_type result,
                         std::initializer_list<ir_value> args, const text_span* span) {
  string_view name = sv(routine);
  ir_value out{};
  ir_builder_emit_call(&out, &ctx->builder, &name, &result, args.begin(), args.size(), span);
  return out;
}

ir_value pb_as_i64(pb_lower_ctx* ctx, const ir_value* value, const text_span* span) {
  if (value->type.kind == IR_TYPE_I64) return *value;
  ir_type i64 = pb_ir_i64();
  ir_value wide{};
  ir_builder_emit_cast(&wide, &ctx->builder, value, &i64, span);
  return wide;
}

bool pb_var_holds_integer(const pb_var* var) {
  return var && (pb_type_kind_is_integer(var->type.kind) || var->type.kind == PB_TYPE_POINTER);
}

bool pb_var_data_address(pb_lower_ctx* ctx, pb_var* var, const text_span* span, ir_value* out) {
  if (!ctx || !var || !var->has_storage) return false;
  if (!var->by_reference) {
    *out = var->storage;
    return true;
  }
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_load(out, &ctx->builder, &var->storage, &ptr, span);
  return out->id != 0;
}

bool pb_pointer_place(pb_lower_ctx* ctx, pb_var* var, const text_span* span, ir_value* out) {
  // A declared pointer is a place from its declaration on, zero until the
  // program gives it an address.
  return pb_var_data_address(ctx, var, span, out);
}

comp_status pb_init_lower_context(comp_status* status, pb_lower_ctx* ctx, pb_frontend* fe, pb_routine* routine) {
  *ctx = pb_lower_ctx{};
  ctx->fe = fe;
  ctx->routine = routine;
  ctx->string_counter = fe->string_counter;
  arena* a = pb_scratch_arena(ctx);
  auto* state = arena_new<pb_routine_state>(a);
  if (!state) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC function");
  ctx->extension = state;
  state->body_line = PB_NPOS;  // no line yet: a condition sees every equate
  state->errors_at_start = fe->diagnostics ? fe->diagnostics->error_count : 0;
  KX_TRY(vector_init(status, &ctx->vars, a, sizeof(pb_var), 16));
  KX_TRY(hash_map_init(status, &ctx->var_map, a, 64));
  KX_TRY(vector_init(status, &state->open_blocks, a, sizeof(pb_open_block), 16));
  KX_TRY(vector_init(status, &state->if_frames, a, sizeof(pb_if_frame), 8));
  KX_TRY(vector_init(status, &state->for_frames, a, sizeof(pb_for_frame), 8));
  KX_TRY(vector_init(status, &state->pp_skip, a, sizeof(pb_pp_level), 8));
  KX_TRY(vector_init(status, &state->labels, a, sizeof(pb_label), 8));
  KX_TRY(vector_init(status, &state->select_frames, a, sizeof(pb_select_frame), 4));
  KX_TRY(vector_init(status, &state->gosub_returns, a, sizeof(ir_basic_block*), 8));
  KX_TRY(vector_init(status, &state->try_frames, a, sizeof(pb_try_frame), 4));
  KX_TRY(vector_init(status, &state->with_frames, a, sizeof(pb_with_frame), 4));
  KX_TRY(vector_init(status, &state->null_buffer_stand_ins, a, sizeof(pb_buffer_stand_in), 0));
  KX_TRY(byte_buffer_init(status, &state->data_table, a, 0));
  KX_TRY(byte_buffer_init(status, &ctx->asmdata, a, 0));
  return ir_builder_init(status, &ctx->builder, fe->module);
}

namespace {

// An array parameter arrives as the address of the caller's descriptor
// (pb_array_descriptor_word): the addresses of the cells of the array lent,
// and whether its bounds are fixed. The parameter is a dynamic array whose
// cells are those, so its elements, its bounds and a REDIM are the caller's
// array's own; whether the bounds are fixed is read where a statement would
// change them. The routine's end does not free it.
comp_status lower_array_param(comp_status* status, pb_lower_ctx* ctx, const pb_param* param, u32 index) {
  pb_routine* routine = ctx->routine;
  ir_builder* b = &ctx->builder;
  arena* a = ctx->fe->module->arena;
  ir_type ptr = pb_ir_ptr();
  if (!pb_array_element_supported(param->type.kind))
    return pb_refuse_element_type(status, ctx, routine->span, param->type, pb_param_array_name(param));
  KX_TRY(ir_function_add_parameter(status, ctx->function, &param->name, &ptr));
  pb_type array_type = param->type;
  auto* element = arena_new<pb_type>(a);
  if (!element) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC param var");
  *element = param->type;
  array_type.kind = PB_TYPE_ARRAY;
  array_type.element = element;
  string_view name = pb_param_array_name(param);
  pb_var* var = pb_create_var(ctx, name, &array_type, 0, &routine->span);
  if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC param var");
  ir_value arg{};
  ir_builder_emit_arg(&arg, b, index, &ptr, &routine->span);
  ir_value words[PB_DESCRIPTOR_WORDS];
  for (i64 k = PB_DESCRIPTOR_DATA; k < PB_DESCRIPTOR_WORDS; ++k) {
    ir_value offset = pb_i64_const(8 * k);
    ir_builder_emit_gep(&words[k], b, &arg, &offset, &ptr, &routine->span);
  }
  var->array_data = pb_load(ctx, words[PB_DESCRIPTOR_DATA], ptr, routine->span);
  var->array_count = pb_load(ctx, words[PB_DESCRIPTOR_COUNT], ptr, routine->span);
  var->array_lower = pb_load(ctx, words[PB_DESCRIPTOR_LOWER], ptr, routine->span);
  var->array_fixed = words[PB_DESCRIPTOR_FIXED];
  var->is_dynamic_array = 1;
  var->has_storage = 1;
  var->by_reference = 1;
  return comp_status_ok(status);
}

comp_status lower_params(comp_status* status, pb_lower_ctx* ctx) {
  pb_routine* routine = ctx->routine;
  ir_builder* b = &ctx->builder;
  for (u64 i = 0; i < routine->params.count; ++i) {
    const pb_param* param = vector_get<pb_param>(&routine->params, i);
    pb_type_kind kind = param->type.kind;
    if (pb_param_is_array(param)) {
      KX_TRY(lower_array_param(status, ctx, param, static_cast<u32>(i)));
      continue;
    }
    // What arrives is what the calling convention gives the parameter's
    // kind and passing (pb_call_abi.h).
    ir_type arg_type = pb_abi_param_of(ctx->fe, param).ir;
    pb_type var_type = kind == PB_TYPE_CONTAINER ? param->type : pb_type_from_kind(kind);
    if (kind == PB_TYPE_UDT) var_type.name = param->type.name;
    if (kind == PB_TYPE_POINTER) var_type.element = param->type.element;  // what @p reads and writes
    // A BYVAL ASCIIZ or WSTRINGZ without a length holds the whole text it
    // is given, as a text (a WSTRING) of its own.
    bool own_text = pb_abi_param_holds_text_copy(param);
    if (own_text) var_type = pb_type_from_kind(kind == PB_TYPE_WSTRINGZ ? PB_TYPE_WSTRING : PB_TYPE_STRING);
    // A buffer parameter holds its n bytes: a BYVAL one's own block is made
    // that large for the copy below, and stores through either form stay
    // within them.
    if (kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ) var_type.fixed_length = param->type.fixed_length;
    // A STRING * n parameter, BYVAL or BYREF, is a place of that length:
    // it holds n characters, whatever is stored into it.
    if (pb_type_kind_is_text(kind)) var_type.fixed_length = param->type.fixed_length;
    KX_TRY(ir_function_add_parameter(status, ctx->function, &param->name, &arg_type));
    pb_var* var = pb_create_var(ctx, param->name, &var_type, 0, &routine->span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC param var");
    var->by_reference = param->by_reference;
    ir_value arrived{};
    ir_builder_emit_arg(&arrived, b, static_cast<u32>(i), &arg_type, &routine->span);
    ir_value arg = pb_abi_receive_parameter(ctx, param, arrived, routine->span);

    if (kind == PB_TYPE_UDT) {
      if (pb_param_record_copied(ctx, param, var)) {
        pb_copy_record(ctx, pb_find_struct(ctx->fe, param->type.name), var->storage, arg, routine->span);
      } else if (var->has_storage) {
        KX_TRY(ir_builder_emit_store(status, b, &var->storage, &arg, &routine->span));
      } else {
        // No record of its own: the variable is the caller's record.
        var->storage = arg;
        var->has_storage = 1;
      }
    } else if (kind == PB_TYPE_GUID && !param->by_reference && var->has_storage) {
      // A BYVAL GUID is the routine's own copy of the 16 bytes it is given.
      pb_call_routine(ctx, "bestof_guid_copy", pb_ir_void(), {var->storage, arg}, &routine->span);
    } else if ((kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ) && !param->by_reference && !own_text &&
               var->has_storage) {
      // A BYVAL buffer receives a copy of the text, cut to its size: n - 1
      // characters of the UTF-8 or UTF-16 text at the address, then a zero.
      i64 n = param->type.fixed_length;
      bool wide = kind == PB_TYPE_WSTRINGZ;
      ir_value args[3] = {var->storage, arg, pb_i64_const(wide ? n - 1 : n)};
      pb_call_routine(ctx, wide ? "bestof_wstrz_n" : "bestof_strcpy_n", pb_ir_ptr(), {args[0], args[1], args[2]},
                      &routine->span);
    } else if (((routine->exported && pb_type_kind_is_text(kind) && !param->by_reference) || own_text) &&
               var->has_storage) {
      // An exported routine's BYVAL text is its own copy: a caller in
      // another program keeps its text (the routine may store into the
      // parameter, which frees what it held), and the routine releases the
      // copy at its end as any routine releases its BYVAL text. So is the
      // text a BYVAL ASCIIZ or WSTRINGZ takes from the address it is given.
      const char* copier = kind == PB_TYPE_WSTRINGZ ? "bestof_wstr_to_str" : "bestof_strdup";
      ir_value copy = pb_call_routine(ctx, copier, pb_ir_ptr(), {arg}, &routine->span);
      KX_TRY(ir_builder_emit_store(status, b, &var->storage, &copy, &routine->span));
    } else if (var->has_storage) {
      // A BYREF parameter's slot holds the caller's address; a BYVAL one
      // holds the value as a place of its kind does (a SINGLE rounded).
      if (param->by_reference) KX_TRY(ir_builder_emit_store(status, b, &var->storage, &arg, &routine->span));
      else KX_TRY(pb_store_slot(status, ctx, var->storage, kind, arg, routine->span));
    }
    // A BYVAL STRING * n parameter holds n characters of what it was given
    // (its text is its own).
    if (!param->by_reference && var->has_storage) pb_fix_text_at(ctx, var->storage, var->type, routine->span);
    var->has_const_int = 0;
    var->has_const_float = 0;
    var->has_const_text = 0;
  }
  return comp_status_ok(status);
}

// The run-time routine a routine's stack check jumps to: it raises error 28
// (Out of stack space) and returns 0 in the routine's place.
constexpr const char* kStackOverflow = "bestof_stack_overflow";

// A stand-in for the routine, taking its parameters, for a call the stack
// cannot take: it releases the texts and VARIANTs the caller handed over,
// as the routine's end would, and goes on as the run-time routine does.
comp_status emit_overflow_stand_in(comp_status* status, pb_lower_ctx* ctx, string_view name,
                                   const std::vector<u32>& handed) {
  ir_function* routine = ctx->function;
  ir_function* stand_in = ir_module_create_function(ctx->fe->module, &name, &routine->return_type);
  if (!stand_in) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC stack check");
  stand_in->is_internal = 1;
  for (u64 i = 0; i < routine->params.count; ++i) {
    const ir_param* param = vector_get<ir_param>(&routine->params, i);
    KX_TRY(ir_function_add_parameter(status, stand_in, &param->name, &param->type));
  }
  ir_builder b{};
  KX_TRY(ir_builder_init(status, &b, ctx->fe->module));
  string_view entry_name = sv("entry");
  ir_basic_block* entry = ir_function_create_block(stand_in, &entry_name);
  comp_status s = entry ? comp_status_ok(status) : comp_status_fail(status, STATUS_NO_MEMORY, "BASIC stack check");
  const text_span* span = &ctx->routine->span;
  if (comp_status_is_ok(s)) {
    ir_builder_set_function(&b, stand_in);
    ir_builder_set_block(&b, entry);
    ir_type void_type = pb_ir_void();
    for (u32 index : handed) {
      const pb_param* param = vector_get<pb_param>(&ctx->routine->params, index);
      const ir_param* slot = vector_get<ir_param>(&routine->params, index);
      ir_value arg{}, ignored{};
      ir_builder_emit_arg(&arg, &b, index, &slot->type, span);
      string_view release = sv(param->type.kind == PB_TYPE_VARIANT ? "bestof_variant_clear" : "bestof_str_free");
      ir_builder_emit_call(&ignored, &b, &release, &void_type, &arg, 1, span);
    }
    ir_value ignored{}, zero{};
    string_view overflow = sv(kStackOverflow);
    ir_builder_emit_call(&ignored, &b, &overflow, &void_type, nullptr, 0, span);
    if (routine->return_type.kind == IR_TYPE_F64 || routine->return_type.kind == IR_TYPE_F32) {
      ir_value_make_const_float(&zero, &routine->return_type, 0.0);
    } else {
      ir_value_make_const_int(&zero, &routine->return_type, 0);
    }
    s = ir_builder_emit_return(status, &b, 1, &zero, span);
  }
  if (comp_status_is_ok(s) && !comp_status_is_ok(b.failure)) s = *status = b.failure;
  ir_builder_dispose(&b);
  return s;
}

// Every routine checks at its entry that the stack can take its frame and
// PB_STACK_RESERVE bytes below it; when it cannot, a call of the routine
// raises error 28 instead of ending the program: the routine is not run
// and the call gives 0. A routine handed texts or VARIANTs to release
// sends the call to a stand-in that releases them first.
comp_status set_stack_check(comp_status* status, pb_lower_ctx* ctx) {
  const pb_routine* routine = ctx->routine;
  ir_function* function = ctx->function;
  function->stack_reserve = PB_STACK_RESERVE;
  function->stack_overflow = sv(kStackOverflow);
  std::vector<u32> handed;
  for (u64 i = 0; i < routine->params.count; ++i)
    if (pb_param_handed_over(routine, vector_get<pb_param>(&routine->params, i))) handed.push_back(static_cast<u32>(i));
  if (handed.empty()) return comp_status_ok(status);
  // A local symbol named after the routine, which no BASIC name can take.
  string_view name = pb_join_sv(ctx->fe->module->arena, sv(".pb.overflow."), routine->name);
  if (!name.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC stack check");
  KX_TRY(emit_overflow_stand_in(status, ctx, name, handed));
  function->stack_overflow = name;
  return comp_status_ok(status);
}

// A routine with OPTIONAL parameters takes, at its entry, the mask of those
// its caller left out (bestof_arguments_missing), which ISMISSING reads.
void take_missing_arguments(pb_lower_ctx* ctx) {
  if (!pb_routine_has_optional(ctx->routine)) return;
  ir_type i64t = pb_ir_i64();
  ir_value& slot = pb_routine_state_of(ctx)->missing_arguments;
  slot = pb_emit_entry_alloca(ctx, &i64t, &ctx->routine->span);
  pb_emit_store(ctx, slot, pb_call_routine(ctx, "bestof_arguments_missing_take", i64t, {}, &ctx->routine->span),
                ctx->routine->span);
}

// A routine the program can be entered at (PBMAIN, or an exported routine
// another program calls) first runs the module-level GLOBAL initializers.
comp_status enter_program(comp_status* status, pb_lower_ctx* ctx) {
  string_view init = ctx->fe->global_init;
  const pb_routine* routine = ctx->routine;
  if (init.length == 0 || (!routine->exported && !pb_sv_ieq_cstr(routine->name, "PBMAIN")))
    return comp_status_ok(status);
  ir_type i64 = pb_ir_i64();
  ir_value ignored{};
  ir_builder_emit_call(&ignored, &ctx->builder, &init, &i64, nullptr, 0, &routine->span);
  pb_forget_known_values(ctx);
  return comp_status_ok(status);
}

comp_status set_up_routine(comp_status* status, pb_lower_ctx* ctx) {
  pb_routine* routine = ctx->routine;
  ir_type result_type = pb_abi_result_type(routine);
  ctx->function = ir_module_create_function(ctx->fe->module, &routine->name, &result_type);
  string_view entry = sv("entry");
  ctx->entry_block = ctx->function ? ir_function_create_block(ctx->function, &entry) : nullptr;
  if (!ctx->function || !ctx->entry_block) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC function");
  ir_builder_set_function(&ctx->builder, ctx->function);
  ir_builder_set_block(&ctx->builder, ctx->entry_block);

  // The routine's own name and parameters start the names it defines;
  // the declaration scan found each of them once.
  pb_routine_state* state = pb_routine_state_of(ctx);
  state->names = arena_new<pb_name_table>(pb_scratch_arena(ctx));
  if (!state->names) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC function");
  KX_TRY(pb_name_table_init(status, state->names, pb_scratch_arena(ctx), 16));
  bool refused = false;
  if (!routine->initializes_globals && !routine->releases_module)
    KX_TRY(pb_define_routine_names(status, ctx->fe, state->names, *routine, routine->header_line, &refused));
  if (refused) return comp_status_fail(status, STATUS_REPORTED, "routine names");
  // A FUNCTION's result variable; a SUB gives back no value, and a
  // variable of the SUB may have its name (in any case).
  pb_type return_type = pb_routine_result_place(routine);
  if (!routine->is_sub && !pb_create_var(ctx, routine->name, &return_type, 0, &routine->span))
    return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC return slot");
  KX_TRY(lower_params(status, ctx));
  KX_TRY(set_stack_check(status, ctx));
  take_missing_arguments(ctx);
  KX_TRY(pb_predeclare_function_vars(status, ctx));
  KX_TRY(pb_emit_container_init(status, ctx, routine->span));
  // The statements start in a block of their own. The entry block keeps
  // only the slots and their set-up, so a slot made later in the routine
  // (an implicit variable, a REDIM, a SELECT selector) can still be added to
  // it; its branch to the body is appended when the routine is done.
  string_view body_name = sv("body");
  ir_basic_block* body = ir_function_create_block(ctx->function, &body_name);
  if (!body) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC function");
  pb_routine_state_of(ctx)->body_block = body;
  ir_builder_set_block(&ctx->builder, body);
  return enter_program(status, ctx);
}

// Closes the entry block with its branch to the first statement block.
comp_status close_entry_block(comp_status* status, pb_lower_ctx* ctx) {
  ir_basic_block* body = pb_routine_state_of(ctx)->body_block;
  if (!ctx->entry_block || !body || pb_block_terminated(ctx->entry_block)) return comp_status_ok(status);
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, ctx->entry_block);
  comp_status s = ir_builder_emit_branch(status, &ctx->builder, body, &ctx->routine->span);
  ir_builder_set_block(&ctx->builder, saved);
  return s;
}

// A VARIANT FUNCTION hands its VARIANT to the caller, who releases it: the
// result variable's own (which the routine's end leaves alone), or one made
// for a RETURN value, the result variable's VARIANT then being released.
comp_status variant_result(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, bool from_slot,
                           const text_span* span, ir_value* out) {
  if (from_slot) {
    *out = value->ir;
    return comp_status_ok(status);
  }
  KX_TRY(pb_make_variant(status, ctx, value, span, out));
  pb_var* slot = pb_find_var(ctx, ctx->routine->name);
  ir_value address{};
  if (!slot || !pb_var_data_address(ctx, slot, span, &address)) return comp_status_ok(status);
  ir_value old = pb_load(ctx, address, pb_ir_ptr(), *span);
  pb_call_routine(ctx, "bestof_variant_clear", pb_ir_void(), {old}, span);
  ir_value none = pb_null_ptr();
  return ir_builder_emit_store(status, &ctx->builder, &address, &none, span);
}

}  // namespace

bool pb_routine_has_optional(const pb_routine* routine) {
  for (u64 i = 0; routine && i < routine->params.count; ++i)
    if (vector_get<pb_param>(&routine->params, i)->optional) return true;
  return false;
}

comp_status pb_is_missing(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span, bool* taken,
                          pb_value* out) {
  *taken = false;
  const pb_routine* routine = ctx->routine;
  const pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state) return comp_status_ok(status);
  ir_value mask = state->missing_arguments;
  for (u64 i = 0; routine && mask.id != 0 && i < routine->params.count && i < 64; ++i) {
    const pb_param* p = vector_get<pb_param>(&routine->params, i);
    if (!p->optional || !pb_sv_ieq(pb_param_array_name(p), name)) continue;
    *taken = true;
    ir_type i64t = pb_ir_i64();
    ir_value held = pb_load(ctx, mask, i64t, span), shifted{}, bit{};
    ir_value by = pb_i64_const(static_cast<i64>(i)), one = pb_i64_const(1);
    ir_builder_emit_binary(&shifted, &ctx->builder, IR_OP_SHR, &i64t, &held, &by, &span);
    ir_builder_emit_binary(&bit, &ctx->builder, IR_OP_AND, &i64t, &shifted, &one, &span);
    *out = pb_value{};
    out->kind = PB_VALUE_INT;
    out->has_ir = 1;
    out->ir = bit;
    return comp_status_ok(status);
  }
  return comp_status_ok(status);
}

pb_type pb_routine_result_place(const pb_routine* routine) {
  pb_type_kind kind = routine->return_type.kind;
  i64 length = routine->return_type.fixed_length;
  // An ASCIIZ or WSTRINGZ result without a length has no buffer of its own
  // to cut the text to: its result variable holds the whole text, as a
  // STRING or WSTRING does.
  if (length == 0 && kind == PB_TYPE_STRINGZ) kind = PB_TYPE_STRING;
  if (length == 0 && kind == PB_TYPE_WSTRINGZ) kind = PB_TYPE_WSTRING;
  pb_type type = pb_type_from_kind(kind);
  type.fixed_length = length;
  return type;
}

comp_status pb_routine_result(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                              ir_value* out) {
  pb_routine* routine = ctx->routine;
  ir_type i64 = pb_ir_i64();
  if (routine->is_sub && !value) {
    ir_value_make_const_int(out, &i64, 0);
    return comp_status_ok(status);
  }
  pb_type_kind kind = routine->is_sub ? PB_TYPE_INVALID : routine->return_type.kind;
  pb_var* slot = pb_find_var(ctx, routine->name);
  // A result of a fixed width (STRING * n, STRINGZ * n, ...) is what its
  // result variable holds: a RETURN value is stored there as `FUNCTION =`
  // stores it, padded or cut.
  if (value && slot && pb_type_holds_fixed_text(slot->type)) {
    pb_value copy = *value;
    KX_TRY(pb_store_scalar(status, ctx, slot, &copy, span));
    value = nullptr;
  }
  pb_value slot_value{};
  if (!value) {
    if (!slot) return pb_diag_fn(status, ctx, *span, "missing return slot");
    slot_value = pb_var_value(ctx, slot, *span);
    value = &slot_value;
  }
  // A wide text (a WSTRINGZ buffer) travels as the UTF-8 text every text
  // result is: a new text, handed over.
  pb_value narrowed{};
  if (pb_type_kind_holds_text(kind) && value->kind == PB_VALUE_WSTRING) {
    KX_TRY(pb_value_wide_to_text(status, ctx, value, *span, &narrowed));
    value = &narrowed;
  }
  if (kind == PB_TYPE_VARIANT) return variant_result(status, ctx, value, value == &slot_value, span, out);
  ir_value raw{};
  ir_value used = value->ir;  // what a RETURN value made for it gives up
  if (pb_type_kind_is_float(kind)) {
    // A RETURN value is the routine's kind, as its result variable holds it.
    KX_TRY(pb_value_require_float_ir(status, ctx, value, *span, &raw));
    if (value != &slot_value) raw = pb_round_to_slot(ctx, kind, raw, *span);
  } else if (pb_type_kind_holds_text(kind)) {
    KX_TRY(pb_value_require_ptr_ir(status, ctx, value, *span, &raw));
    // The caller takes the text over: the result variable's own STRING
    // text, or a new one; a RETURN of a literal or of a variable (whose
    // text the routine's end frees) hands over a copy, as does a buffer
    // result (STRINGZ * n), whose text lies in the routine's frame.
    used = raw;
    bool own_text = value == &slot_value ? pb_type_kind_is_text(slot->type.kind) : pb_value_owns_text(value);
    if (!own_text) raw = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {raw}, span);
  } else if (kind == PB_TYPE_CUR) {
    // A CUR result travels in its stored form, as a CUR parameter does.
    KX_TRY(pb_value_require_cur_ir(status, ctx, value, span ? *span : text_span{}, &raw));
  } else {
    KX_TRY(pb_value_require_int_ir(status, ctx, value, *span, &raw));
  }
  // A VARIANT made for the RETURN is done with once converted or copied.
  if (value != &slot_value && !pb_value_owns_text(value))
    KX_TRY(pb_release_used_text(status, ctx, value, &used, span ? *span : text_span{}));
  *out = pb_abi_give_result(ctx, raw, span ? *span : text_span{});
  return comp_status_ok(status);
}

u64 pb_find_statement_separator(string_view text) {
  return pb_scan_find(text, [&](u64 i, const pb_scan_state& s) {
    if (text.data[i] != ':' || s.parens > 0) return false;
    // "::" does not split at its first ':', and a ':' with only blanks after
    // it ends a label.
    if (i + 1 >= text.length || text.data[i + 1] == ':') return false;
    u64 k = i + 1;
    while (k < text.length && pb_is_space(static_cast<u8>(text.data[k]))) ++k;
    return k < text.length;
  });
}

namespace {

// Each GLOBAL statement with an initializer on a module-level line, lowered
// as the same statement inside a routine: constant numbers become the
// globals' first values, other values are stored.
comp_status lower_global_statements(comp_status* status, pb_lower_ctx* ctx) {
  const pb_frontend* fe = ctx->fe;
  for (u64 g = 0; g < fe->global_lines.count; ++g) {
    const pb_global_line* row = vector_get<pb_global_line>(&fe->global_lines, g);
    if (!row->module_level || !row->has_initializer) continue;
    const pb_line* line = vector_get<pb_line>(&fe->lines, row->index);
    ctx->fe->read_line = row->index + 1;
    string_view rest = line->text;
    while (rest.length > 0) {
      string_view statement = pb_take_statement(&rest);
      if (!pb_starts_with_keyword(statement, "GLOBAL") || pb_is_global_memory_statement(statement) ||
          pb_find_assignment_eq(statement) == PB_NPOS)
        continue;
      KX_TRY(pb_parse_declaration_common(status, ctx, statement, line->span, pb_declaration_pass::lower));
    }
  }
  return comp_status_ok(status);
}

// The body of the routine that initializes the module-level GLOBALs. Every
// entry into the program calls it; a flag of the module lets it run once.
comp_status lower_global_initializers(comp_status* status, pb_lower_ctx* ctx) {
  const text_span* span = &ctx->routine->span;
  ir_value address{};
  // A private cell, 0 at the start, tells whether they were initialized.
  KX_TRY(pb_make_private_flag(status, ctx->fe->module, sv(".pb.globals.done"), &address));
  ir_value done = pb_load(ctx, address, pb_ir_i64(), *span), zero = pb_i64_const(0), one = pb_i64_const(1), ran{};
  ir_builder_emit_cmp(&ran, &ctx->builder, IR_OP_CMP_NE, &done, &zero, span);
  ir_basic_block* run = pb_new_block(ctx, "pb_globals_run");
  ir_basic_block* end = pb_new_block(ctx, "pb_globals_end");
  if (!run || !end) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC function");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &ran, end, run, span));
  ir_builder_set_block(&ctx->builder, run);
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &one, span));
  KX_TRY(lower_global_statements(status, ctx));
  KX_TRY(pb_ensure_open_block(status, ctx));
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, end, span));
  ir_builder_set_block(&ctx->builder, end);
  return comp_status_ok(status);
}

// What stands outside the routines only: blocks of foreign code, records,
// enumerations, macros and type names. Written inside a routine, each is
// refused once at its first line, naming what is written there, and the
// lines of its block up to its end are passed over (read as statements
// they would give a message each, or run).
struct module_only_form {
  const char* opener;  // its first word; "TYPE SET" is a statement
  const char* message;
  const char* closers[2];  // the lines that end its block; none: one line
  bool one_line_with_equals;  // a line holding '=' is its one-line form ("MACRO name = text")
};
constexpr const char* kForeignCode =
    "block inside a routine is not supported: there is no inline assembly or other foreign code in BASIC routines";
constexpr const char* kModuleDeclaration = "is declared outside the routines, not inside one";
constexpr module_only_form kModuleOnlyForms[] = {
    {"#PCODE", kForeignCode, {"#PEND", "#ENDPCODE"}, false},
    {"#CCODE", kForeignCode, {"#CEND", nullptr}, false},
    {"#ASM", kForeignCode, {"#ENDASM", nullptr}, false},
    {"#ACODE", kForeignCode, {"#AEND", nullptr}, false},
    {"TYPE", kModuleDeclaration, {"END TYPE", nullptr}, false},
    {"UNION", kModuleDeclaration, {"END UNION", nullptr}, false},
    {"ENUM", kModuleDeclaration, {"END ENUM", nullptr}, false},
    {"MACRO", kModuleDeclaration, {"END MACRO", nullptr}, true},
    {"TYPEDEF", kModuleDeclaration, {nullptr, nullptr}, false},
    {"DECLARE", kModuleDeclaration, {nullptr, nullptr}, false},
};

// The form of the line when it is one of those, else null. "Type:" is a
// label (refused for its name), never a TYPE block.
const module_only_form* module_only_form_of(string_view text) {
  if (pb_starts_with_keyword(text, "TYPE SET")) return nullptr;
  if (pb_is_label_line(text)) return nullptr;
  for (const module_only_form& form : kModuleOnlyForms)
    if (pb_starts_with_keyword(text, form.opener)) return &form;
  return nullptr;
}

}  // namespace

bool pb_refuse_module_only_form(comp_status* status, pb_frontend* fe, u64 first, u64 end,
                                const std::function<string_view(u64)>& line_text, text_span span, u64* last) {
  string_view text = pb_trim(line_text(first));
  const module_only_form* form = module_only_form_of(text);
  if (!form) return false;
  *last = first;
  bool block = form->closers[0] && !(form->one_line_with_equals && pb_find_char_top(text, '=') != PB_NPOS);
  if (block) {
    *last = end;
    for (u64 k = first + 1; k < end && *last == end; ++k) {
      string_view closing = line_text(k);
      for (const char* closer : form->closers)
        if (closer && pb_starts_with_keyword(closing, closer)) *last = k;
    }
  }
  std::string message = std::string(form->opener) + " " + form->message;
  (void)pb_diag_named(status, fe, span, message.c_str(), text);  // the caller reads *status
  return true;
}

namespace {

// Whether a RETURN of the line may leave a TRY: one written in a TRY's
// protected part (`tries` follows the TRY blocks line by line), or one
// that a TRY written on a line of other statements, a macro or an
// #INCLUDE may bring.
bool returns_may_leave_try(pb_lower_ctx* ctx, string_view text, std::vector<u8>* tries) {
  auto holds = [](string_view line, const char* word) { return pb_find_keyword_top(line, word) != PB_NPOS; };
  if (pb_is_keyword_line(text, "TRY")) {
    tries->push_back(1);
  } else if (pb_starts_with_keyword(text, "CATCH") || pb_is_keyword_line(text, "FINALLY")) {
    if (!tries->empty()) tries->back() = 0;
  } else if (pb_is_keyword_line(text, "END TRY")) {
    if (!tries->empty()) tries->pop_back();
  } else if (holds(text, "TRY") || pb_starts_with_i(text, "#INCLUDE")) {
    return true;
  } else {
    string_view first = text;
    first = pb_scan_ident(&first);
    if (const pb_macro* macro = first.length > 0 ? pb_find_macro(ctx->fe, first) : nullptr)
      for (u64 k = 0; k < macro->body_lines.count; ++k) {
        string_view line = *vector_get<string_view>(&macro->body_lines, k);
        if (holds(line, "TRY") || holds(line, "RETURN")) return true;
      }
  }
  bool in_protected = false;
  for (u8 part : *tries) in_protected = in_protected || part;
  return in_protected && holds(text, "RETURN");
}

comp_status lower_body(comp_status* status, pb_lower_ctx* ctx) {
  if (ctx->routine->initializes_globals) return lower_global_initializers(status, ctx);
  if (ctx->routine->releases_module) return pb_lower_module_release(status, ctx);
  const pb_frontend* fe = ctx->fe;
  u64 end = ctx->routine->end_line;
  if (end > fe->lines.count) end = fe->lines.count;
  // A routine with a GOSUB anywhere in its body returns from GOSUBs at run
  // time, also at a RETURN written above the first GOSUB. One whose RETURN
  // may leave a TRY keeps with each GOSUB the depth of the handlers for its
  // RETURN, also for a GOSUB written above it; one with ON ERROR has resume
  // points from its first statement on.
  pb_routine_state* state = pb_routine_state_of(ctx);
  bool on_error = false;
  std::vector<u8> tries;  // the TRY blocks open at the line: 1 while in the protected part
  for (u64 i = ctx->routine->first_body_line; i < end; ++i) {
    string_view text = pb_trim(vector_get<pb_line>(&fe->lines, i)->text);
    if (pb_find_keyword_top(text, "GOSUB") != PB_NPOS) state->uses_gosub = 1;
    on_error = on_error || pb_find_keyword_top(text, "ON ERROR") != PB_NPOS;
    if (returns_may_leave_try(ctx, text, &tries)) state->returns_leave_tries = 1;
    if (text.length > 1 && text.data[text.length - 1] == ':') {
      bool digits = true;
      for (u64 k = 0; k + 1 < text.length; ++k) digits = digits && text.data[k] >= '0' && text.data[k] <= '9';
      if (digits) state->has_line_numbers = 1;
    }
  }
  if (on_error) KX_TRY(pb_begin_on_error_routine(status, ctx, &ctx->routine->span));
  for (u64 i = ctx->routine->first_body_line; i < end; ++i) {
    const pb_line* line = vector_get<pb_line>(&fe->lines, i);
    string_view text = pb_trim(line->text);
    auto line_text = [&](u64 k) { return vector_get<pb_line>(&fe->lines, k)->text; };
    if (pb_refuse_module_only_form(status, ctx->fe, i, end, line_text, line->span, &i)) {
      KX_TRY(*status);
      continue;
    }
    // A #HOOK block is read as outside the routines: the lines up to its
    // #ENDHOOK are passed over, and one that no #ENDHOOK closes is refused
    // rather than taking the rest of the routine.
    u64 hook_end = i;
    if (pb_meta_read(text).kind == pb_meta_kind::hook && !pb_pp_skipping(&state->pp_skip)) {
      hook_end = pb_meta_block_end(fe, i + 1, end, pb_meta_kind::hook);
      if (hook_end >= end) {
        KX_TRY(pb_diag(status, ctx->fe, line->span, "#HOOK without #ENDHOOK"));
        continue;
      }
    }
    // A line that begins with "MID$(...) =" is lowered like every other
    // line: the dispatcher's MID$ assignment form replaces the part of the
    // string (the line is not dropped for a stub call).
    state->body_statements = 1;
    state->body_line = i;
    state->definition_line = i;
    ctx->fe->read_line = i + 1;
    comp_status lowered = pb_lower_statements(status, ctx, text, &line->span);
    state->body_statements = 0;
    if (!comp_status_is_ok(lowered)) return *status;
    // The #ENDHOOK line itself is read as the metastatement it is.
    if (hook_end != i) i = hook_end - 1;
  }
  return pb_finish_error_handling(status, ctx, &ctx->routine->span);
}

// Reports labels that some jump names but no label line defines: their
// blocks would stay empty and control would run off their end. A jump that
// emits no branch (a RESUME where no ON ERROR is set) still names one.
comp_status check_labels(comp_status* status, pb_lower_ctx* ctx) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  for (u64 i = 0; i < state->labels.count; ++i) {
    const pb_label* label = vector_get<pb_label>(&state->labels, i);
    bool named = label->first_use.file_id != 0 || (label->block && label->block->predecessors.count > 0);
    if (label->defined || !label->block || !named) continue;
    KX_TRY(pb_diag_named(status, ctx->fe, label->first_use, "label is not defined in this routine", label->name));
  }
  return comp_status_ok(status);
}

comp_status finish_routine(comp_status* status, pb_lower_ctx* ctx) {
  pb_routine* routine = ctx->routine;
  const text_span* span = &routine->span;
  pb_routine_state* state = pb_routine_state_of(ctx);
  ctx->fe->string_counter = ctx->string_counter;
  KX_TRY(pb_check_file_numbers(status, ctx));
  // A block that never ends would have swallowed the rest of the routine.
  if (ctx->in_asmdata) return pb_diag(status, ctx->fe, ctx->asmdata_span, "ASMDATA block without END ASMDATA");
  bool open_blocks = false;
  KX_TRY(pb_blocks_report_open(status, ctx, &open_blocks));
  if (open_blocks) return comp_status_ok(status);
  if (const pb_pp_level* open = pb_pp_open_level(&state->pp_skip))
    return pb_diag(status, ctx->fe, open->span, "#IF without #ENDIF");
  KX_TRY(check_labels(status, ctx));
  KX_TRY(pb_blocks_check_jumps(status, ctx));
  KX_TRY(pb_finish_gosub_dispatch(status, ctx, span));
  KX_TRY(pb_emit_data_table(status, ctx));

  ir_builder* b = &ctx->builder;
  if (b->block && !pb_block_terminated(b->block)) {
    ir_value result{};
    KX_TRY(pb_routine_result(status, ctx, nullptr, span, &result));
    KX_TRY(pb_emit_string_var_cleanup(status, ctx, *span));
    KX_TRY(pb_emit_exit_hooks(status, ctx, *span));
    KX_TRY(pb_emit_gosub_release(status, ctx, span));
    KX_TRY(ir_builder_emit_return(status, b, 1, &result, span));
  }
  KX_TRY(pb_finish_handlers(status, ctx, span));
  // Every way out of the routine closes the files it left open.
  if (ctx->file_cells.id != 0)
    KX_TRY(pb_call_before_returns(status, ctx, "bestof_close_files",
                                  {ctx->file_cells, pb_i64_const(static_cast<i64>(PB_MAX_FILE_NUMBER))}, span));
  return pb_finish_unwind(status, ctx, span);
}

}  // namespace

namespace {

// "IF c THEN : ..." (an ELSEIF too): nothing stands between THEN and the
// ':', so the line splits there first and the IF is a block IF.
bool then_before_separator(string_view text) {
  const u64 then = pb_find_keyword_top(text, "THEN");
  if (then == PB_NPOS) return false;
  string_view after = pb_trim(string_view{text.data + then + 4, text.length - then - 4});
  return after.length > 0 && after.data[0] == ':';
}

}  // namespace

string_view pb_take_statement(string_view* rest) {
  string_view text = pb_trim(*rest);
  // A single-line IF (or ELSEIF) owns every statement after its THEN:
  // "IF x THEN a : b" runs b only when x holds.
  bool takes_rest = pb_statement_takes_line_rest(text) && !then_before_separator(text);
  u64 sep = takes_rest ? PB_NPOS : pb_find_statement_separator(text);
  if (sep == PB_NPOS) {
    *rest = string_view{text.data + text.length, 0};
    // A ":" that ends a line of statements separates nothing: "DIM a AS
    // DOUBLE:" declares a DOUBLE. A label ("name:") is one word.
    if (takes_rest || text.length == 0 || text.data[text.length - 1] != ':') return text;
    string_view before = pb_trim(string_view{text.data, text.length - 1});
    return pb_find_blank_top(before) == PB_NPOS ? text : before;
  }
  *rest = string_view{text.data + sep + 1, text.length - sep - 1};
  return pb_trim(string_view{text.data, sep});
}

namespace {

// "L1: PRINT x": a word that names nothing of the program, before further
// statements of its line, is a label that does not stand on its own line.
// Reported naming it; the label is made all the same, so that the jumps to
// it say nothing more.
bool label_before_statements(pb_lower_ctx* ctx, string_view part, string_view rest) {
  if (pb_trim(rest).length == 0) return false;
  string_view word = part;
  if (pb_scan_ident(&word).length == 0 || word.length > 0) return false;
  pb_frontend* fe = ctx->fe;
  return !pb_find_function(fe, part) && !pb_find_macro(fe, part) && !pb_find_var(ctx, part) &&
         !pb_builtin_is_known(part) && !pb_statement_keyword_matches(part);
}

}  // namespace

comp_status pb_lower_statements(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span) {
  // A metastatement is its whole line: what follows it is its own to read.
  if (text.length > 0 && text.data[0] == '#') return pb_lower_statement(status, ctx, &text, span);
  do {
    string_view part = pb_take_statement(&text);
    if (label_before_statements(ctx, part, text)) {
      KX_TRY(pb_diag_named(status, ctx->fe, *span, "a label stands on its own line", part));
      KX_TRY(pb_lower_label(status, ctx, &part, span));
      continue;
    }
    if (part.length > 0) {
      // Each statement of the body itself has its resume point; those that
      // a statement lowers inside itself (an IF's THEN part) have not.
      pb_routine_state* state = pb_routine_state_of(ctx);
      u8 body = state->body_statements;
      if (body) KX_TRY(pb_begin_resume_point(status, ctx, span));
      state->body_statements = 0;
      comp_status lowered = pb_lower_statement(status, ctx, &part, span);
      state->body_statements = body;
      if (!comp_status_is_ok(lowered)) return *status;
    }
  } while (text.length > 0);
  return comp_status_ok(status);
}

comp_status pb_lower_global_initializers(comp_status* status, pb_frontend* fe, ir_function** lowered) {
  *lowered = nullptr;
  KX_TRY(pb_collect_global_lines(status, fe));
  const pb_global_line* first = nullptr;
  for (u64 g = 0; g < fe->global_lines.count && !first; ++g) {
    const pb_global_line* row = vector_get<pb_global_line>(&fe->global_lines, g);
    if (row->module_level && row->has_initializer) first = row;
  }
  if (!first) return comp_status_ok(status);
  // A SUB without parameters or lines of its own; its name cannot be a
  // BASIC name, and the function is private to the object.
  auto* routine = arena_new<pb_routine>(fe->module->arena);
  if (!routine) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC function");
  routine->name = sv(".pb.globals");
  routine->is_sub = 1;
  routine->header_line = routine->first_body_line = routine->end_line = fe->lines.count;
  routine->span = vector_get<pb_line>(&fe->lines, first->index)->span;
  routine->initializes_globals = 1;
  KX_TRY(pb_lower_function(status, fe, routine, lowered));
  if (*lowered) (*lowered)->is_internal = 1;
  fe->global_init = routine->name;
  return comp_status_ok(status);
}

comp_status pb_lower_function(comp_status* status, pb_frontend* fe, pb_routine* routine, ir_function** lowered) {
  if (!fe || !routine || !fe->module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_lower_function");
  pb_lower_ctx ctx;
  // The header's own values (defaults, the result's type) are read at its line.
  fe->read_line = routine->header_line + 1;
  comp_status s = pb_init_lower_context(status, &ctx, fe, routine);
  pb_lower_ctx* outer = fe->lowering;
  fe->lowering = &ctx;
  if (comp_status_is_ok(s)) s = set_up_routine(status, &ctx);
  if (comp_status_is_ok(s)) s = lower_body(status, &ctx);
  if (comp_status_is_ok(s)) s = finish_routine(status, &ctx);
  if (comp_status_is_ok(s) && ctx.function) s = close_entry_block(status, &ctx);
  fe->lowering = outer;
  fe->string_counter = ctx.string_counter;
  // An emit the lowering went on past (one that made no value, or a store
  // noted by pb_note_emit) left the body incomplete even when every step
  // returned ok: the builder keeps the first such failure, which fails the
  // routine. Out of memory is the cause of a later failed step, so it
  // decides the exit code.
  const comp_status emitted = ctx.builder.failure;
  if (!comp_status_is_ok(emitted) &&
      (comp_status_is_ok(s) || (s.code != STATUS_NO_MEMORY && emitted.code == STATUS_NO_MEMORY)))
    s = *status = emitted;
  ir_builder_dispose(&ctx.builder);
  if (lowered) *lowered = ctx.function;
  return s;
}

}  // namespace korvex
