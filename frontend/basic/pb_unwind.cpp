// What a routine owns when an error leaves it. An error raised in a routine
// (or in one it calls) jumps straight to the innermost armed handler, which
// may lie in a routine further out; the routines in between never reach
// their ends. So each routine that owns texts, VARIANTs, arrays or a GOSUB
// stack keeps an unwind frame: a block in its stack frame holding the
// address of a release routine made for it, then the addresses of what that
// routine releases (and its dynamic arrays' blocks as they were at its last
// call). The frame is registered with the run time on entry and
// taken off before every return; an error that leaves the routine runs the
// release routine, which gives back what the normal end would (and the
// FUNCTION's result, which no caller takes).
//
// The values an expression holds while it evaluates more of itself (the
// left side of "&" while the right side calls a routine that fails, an
// argument while the next one does) are noted in pending slots: the release
// routine frees them when the error leaves the routine, and a handler of the
// routine itself frees them when it catches the error.
#include <functional>
#include <vector>

#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

constexpr u64 kWordBits = 64;
constexpr i64 kWordBytes = 8;

ir_value word_at(pb_lower_ctx* ctx, const ir_value& base, i64 index, const text_span* span) {
  ir_value address{}, offset = pb_i64_const(index * kWordBytes);
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_gep(&address, &ctx->builder, &base, &offset, &ptr, span);
  return address;
}

// The routine's pending slots, made zeroed in its entry block at the first
// use; an empty value outside a routine.
ir_value pending_slots(pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!ctx->function || !ctx->entry_block || !state) return ir_value{};
  if (state->pending_slots.id != 0) return state->pending_slots;
  constexpr u64 kSlots = 2 * PB_PENDING_SLOTS;
  ir_type block{IR_TYPE_PTR, static_cast<u32>(kSlots * kWordBits), 0};
  ir_value slots = pb_emit_entry_alloca(ctx, &block, span);
  if (slots.id == 0) return slots;
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, ctx->entry_block);
  pb_call_routine(ctx, "memset", pb_ir_ptr(), {slots, pb_i64_const(0), pb_i64_const(static_cast<i64>(kSlots) * kWordBytes)},
                  span);
  ir_builder_set_block(&ctx->builder, saved);
  state->pending_slots = slots;
  return slots;
}

bool holds_fresh_value(const pb_value& v) {
  return v.owned && v.has_ir && v.ir.id != 0 && v.kind == PB_VALUE_STRING;
}

}  // namespace

u32 pb_pending_hold(pb_lower_ctx* ctx, const pb_value& value, text_span span) {
  pb_routine_state* state = ctx ? pb_routine_state_of(ctx) : nullptr;
  if (!state || !holds_fresh_value(value) || state->pending_depth >= PB_PENDING_SLOTS) return 0;
  if (!ctx->builder.block || pb_block_terminated(ctx->builder.block)) return 0;
  ir_value slots = pending_slots(ctx, &span);
  if (slots.id == 0) return 0;
  u32 depth = state->pending_depth++;
  i64 index = static_cast<i64>(depth) + (value.is_variant ? PB_PENDING_SLOTS : 0);
  ir_value slot = word_at(ctx, slots, index, &span);
  pb_emit_store(ctx, slot, value.ir, span);
  // The hold names its slot: its index plus one.
  return static_cast<u32>(index) + 1;
}

void pb_pending_end(pb_lower_ctx* ctx, u32 hold, text_span span) {
  if (hold == 0) return;
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state->pending_depth > 0) --state->pending_depth;
  if (!ctx->builder.block || pb_block_terminated(ctx->builder.block)) return;
  ir_value slot = word_at(ctx, state->pending_slots, static_cast<i64>(hold) - 1, &span);
  pb_emit_store(ctx, slot, pb_null_ptr(), span);
}

ir_value pb_pending_place(pb_lower_ctx* ctx, u32 hold, text_span span) {
  return word_at(ctx, pb_routine_state_of(ctx)->pending_slots, static_cast<i64>(hold) - 1, &span);
}

void pb_note_lent_array(pb_lower_ctx* ctx, const pb_var* var, const ir_value& descriptor) {
  pb_routine_state* state = ctx ? pb_routine_state_of(ctx) : nullptr;
  if (!state || !var || !var->is_dynamic_array) return;
  comp_status s{}, kept{};
  if (state->lent_arrays.elem_size == 0)
    kept = vector_init(&s, &state->lent_arrays, ctx->fe->module->arena, sizeof(pb_lent_array), 4);
  pb_lent_array lent{var->name, descriptor};
  if (comp_status_is_ok(kept)) kept = vector_push(&s, &state->lent_arrays, &lent);
  // A lent array not kept (out of memory) fails the routine at its end.
  pb_note_emit(ctx, kept);
}

comp_status pb_emit_pending_release(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* handler,
                                    const text_span* span) {
  ir_value slots = pending_slots(ctx, span);
  if (slots.id == 0) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC pending slots");
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, handler);
  pb_call_routine(ctx, "bestof_pending_release", pb_ir_void(), {slots, pb_i64_const(PB_PENDING_SLOTS)}, span);
  ir_builder_set_block(&ctx->builder, saved);
  return comp_status_ok(status);
}

namespace {

// An address of the routine's frame that its release routine reads: a slot
// made by the routine (a global is reached as it is).
bool frame_address(const ir_value& v) { return v.kind == IR_VALUE_TEMP && v.id != 0; }

// What the release routine reads, in the order of the unwind frame's words
// after the first: addresses of the routine's slots, then, for each dynamic
// array, two cells holding its block and count as they were when the
// routine last made a call (the only place an error can come from). Those
// two slots keep their addresses to themselves, so the optimizer may keep
// them in registers in the routine's loops.
constexpr u64 kNoWord = ~u64{0};

struct array_cells {
  ir_value data_slot;
  ir_value count_slot;
  u64 word;  // the block's cell; the count's follows it
  string_view name;
};

struct unwind_plan {
  std::vector<ir_value> addresses;  // words 1 .. addresses.size()
  std::vector<array_cells> arrays;
  std::vector<u64> var_words;  // per variable of ctx->vars: its first word, or kNoWord
  u64 gosub_word = kNoWord;
  u64 pending_word = kNoWord;
  u64 files_word = kNoWord;
  u64 words() const { return 1 + addresses.size() + 2 * arrays.size(); }
};

u64 add_address(unwind_plan* plan, const ir_value& v) {
  plan->addresses.push_back(v);
  return plan->addresses.size();
}

unwind_plan plan_unwind(pb_lower_ctx* ctx) {
  unwind_plan plan;
  plan.var_words.assign(ctx->vars.count, kNoWord);
  std::vector<u64> array_of(ctx->vars.count, kNoWord);
  for (u64 i = 0; i < ctx->vars.count; ++i) {
    const pb_var* var = vector_get<pb_var>(&ctx->vars, i);
    // What the routine's end releases, an error that leaves it releases.
    if (!pb_var_released_at_end(ctx, var) || !pb_var_owns_releasable(ctx, var)) continue;
    if (var->is_dynamic_array) {
      if (frame_address(var->array_data) && frame_address(var->array_count)) {
        array_of[i] = plan.arrays.size();
        plan.arrays.push_back(array_cells{var->array_data, var->array_count, 0, var->name});
      }
      continue;
    }
    if (frame_address(var->storage)) plan.var_words[i] = add_address(&plan, var->storage);
  }
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state->uses_gosub && frame_address(state->gosub_stack)) plan.gosub_word = add_address(&plan, state->gosub_stack);
  if (frame_address(state->pending_slots)) plan.pending_word = add_address(&plan, state->pending_slots);
  if (frame_address(ctx->file_cells)) plan.files_word = add_address(&plan, ctx->file_cells);
  for (u64 k = 0; k < plan.arrays.size(); ++k) plan.arrays[k].word = 1 + plan.addresses.size() + 2 * k;
  for (u64 i = 0; i < ctx->vars.count; ++i)
    if (array_of[i] != kNoWord) plan.var_words[i] = plan.arrays[array_of[i]].word;
  return plan;
}

// Whether the call lends the array to the routine it calls (its descriptor
// is an argument): the callee may then replace the block.
bool lends_array(pb_lower_ctx* ctx, const ir_instruction& call_instruction, string_view name) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  for (u64 i = 0; i < state->lent_arrays.count; ++i) {
    const pb_lent_array* lent = vector_get<pb_lent_array>(&state->lent_arrays, i);
    if (!sv_equal(lent->name, name)) continue;
    for (u64 o = 1; o < call_instruction.operands.count; ++o) {
      const ir_operand* operand = vector_get<ir_operand>(&call_instruction.operands, o);
      if (operand->kind == IR_OPERAND_VALUE && operand->value.kind == IR_VALUE_TEMP &&
          operand->value.id == lent->descriptor.id)
        return true;
    }
  }
  return false;
}

bool is_unwind_call(const ir_instruction& instruction) {
  const ir_operand* callee = vector_get<ir_operand>(&instruction.operands, 0);
  return callee && callee->kind == IR_OPERAND_SYMBOL &&
         (sv_equal(callee->symbol, sv("bestof_unwind_pop")) || sv_equal(callee->symbol, sv("bestof_unwind_push")));
}

// Before each call of the routine (outside its entry block, which runs
// before the frame is registered), the dynamic arrays' blocks and counts go
// to their cells. While a call holds an array lent to it, its cells say
// "no block": the callee may replace the block, so an error then keeps it
// rather than release one that may be gone.
comp_status keep_array_cells(comp_status* status, pb_lower_ctx* ctx, const unwind_plan& plan, const ir_value& frame,
                             const text_span* span) {
  if (plan.arrays.empty()) return comp_status_ok(status);
  ir_function* function = ctx->function;
  ir_type ptr = pb_ir_ptr(), word_type = pb_ir_i64();
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (block == ctx->entry_block) continue;
    vector* code = &block->instructions;
    bool calls = false;
    for (u64 i = 0; i < code->count && !calls; ++i) calls = vector_get<ir_instruction>(code, i)->opcode == IR_OP_CALL;
    if (!calls) continue;
    std::vector<ir_instruction> old(code->count);
    for (u64 i = 0; i < code->count; ++i) old[i] = *vector_get<ir_instruction>(code, i);
    code->count = 0;
    ir_builder_set_block(&ctx->builder, block);
    for (const ir_instruction& instruction : old) {
      if (instruction.opcode == IR_OP_CALL && !is_unwind_call(instruction)) {
        for (const array_cells& a : plan.arrays) {
          bool lent = lends_array(ctx, instruction, a.name);
          ir_value data = lent ? pb_null_ptr() : pb_load(ctx, a.data_slot, ptr, *span);
          ir_value count = lent ? pb_i64_const(0) : pb_load(ctx, a.count_slot, word_type, *span);
          ir_value data_cell = word_at(ctx, frame, static_cast<i64>(a.word), span);
          ir_value count_cell = word_at(ctx, frame, static_cast<i64>(a.word) + 1, span);
          KX_TRY(ir_builder_emit_store(status, &ctx->builder, &data_cell, &data, span));
          KX_TRY(ir_builder_emit_store(status, &ctx->builder, &count_cell, &count, span));
        }
      }
      KX_TRY(vector_push(status, code, &instruction));
    }
  }
  return comp_status_ok(status);
}

// The release routine: reads the addresses from the frame and releases
// through them what the routine's end releases, its result too.
comp_status emit_release_routine(comp_status* status, pb_lower_ctx* ctx, ir_function* release,
                                 const unwind_plan& plan, const text_span* span) {
  string_view entry_name = sv("entry");
  ir_basic_block* entry = ir_function_create_block(release, &entry_name);
  if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC unwind routine");
  ir_builder_set_function(&ctx->builder, release);
  ir_builder_set_block(&ctx->builder, entry);
  ctx->function = release;
  ctx->entry_block = entry;
  ir_type ptr = pb_ir_ptr();
  ir_value frame{};
  ir_builder_emit_arg(&frame, &ctx->builder, 0, &ptr, span);
  // Word w of the frame: an address read from it, or for an array's cells
  // the cell itself.
  std::vector<ir_value> words(plan.words());
  for (u64 w = 1; w <= plan.addresses.size(); ++w)
    words[w] = pb_load(ctx, word_at(ctx, frame, static_cast<i64>(w), span), ptr, *span);
  for (u64 w = plan.addresses.size() + 1; w < words.size(); ++w)
    words[w] = word_at(ctx, frame, static_cast<i64>(w), span);
  // The variables' slots are reached through the frame for the time of the
  // release; the routine's other slots are out of reach here.
  std::vector<pb_var> kept(ctx->vars.count);
  for (u64 i = 0; i < ctx->vars.count; ++i) {
    pb_var* var = vector_get<pb_var>(&ctx->vars, i);
    kept[i] = *var;
    for (ir_value* v : {&var->storage, &var->array_data, &var->array_count, &var->array_lower})
      if (frame_address(*v)) *v = ir_value{};  // a slot of the routine, out of reach here
    u64 word = plan.var_words[i];
    if (word == kNoWord) continue;
    if (var->is_dynamic_array) {
      var->array_data = words[word];
      var->array_count = words[word + 1];
    } else {
      var->storage = words[word];
    }
  }
  comp_status s = pb_emit_unwind_var_cleanup(status, ctx, *span);
  for (u64 i = 0; i < ctx->vars.count; ++i) *vector_get<pb_var>(&ctx->vars, i) = kept[i];
  KX_TRY(s);
  if (plan.pending_word != kNoWord)
    pb_call_routine(ctx, "bestof_pending_release", pb_ir_void(), {words[plan.pending_word], pb_i64_const(PB_PENDING_SLOTS)},
                    span);
  if (plan.gosub_word != kNoWord) pb_call_routine(ctx, "bestof_gosub_release", pb_ir_void(), {words[plan.gosub_word]}, span);
  if (plan.files_word != kNoWord)
    pb_call_routine(ctx, "bestof_close_files", pb_ir_void(),
                    {words[plan.files_word], pb_i64_const(static_cast<i64>(PB_MAX_FILE_NUMBER))}, span);
  return ir_builder_emit_return(status, &ctx->builder, 0, nullptr, span);
}

}  // namespace

comp_status pb_emit_before_returns(comp_status* status, pb_lower_ctx* ctx,
                                   const std::function<comp_status(comp_status*)>& emit) {
  ir_function* function = ctx->function;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    vector* code = &block->instructions;
    if (code->count == 0) continue;
    ir_instruction last = *vector_get<ir_instruction>(code, code->count - 1);
    if (last.opcode != IR_OP_RET) continue;
    --code->count;
    ir_builder_set_block(&ctx->builder, block);
    KX_TRY(emit(status));
    KX_TRY(vector_push(status, code, &last));
  }
  return comp_status_ok(status);
}

comp_status pb_call_before_returns(comp_status* status, pb_lower_ctx* ctx, const char* routine,
                                   std::initializer_list<ir_value> args, const text_span* span) {
  return pb_emit_before_returns(status, ctx, [&](comp_status* s) {
    pb_call_routine(ctx, routine, pb_ir_void(), args, span);
    return comp_status_ok(s);
  });
}

comp_status pb_finish_unwind(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  if (!ctx->function || !ctx->entry_block || !ctx->routine) return comp_status_ok(status);
  unwind_plan plan = plan_unwind(ctx);
  if (plan.words() == 1) return comp_status_ok(status);
  // The release routine: a local symbol named after the routine, which no
  // BASIC name can take (a name holds no '.').
  string_view release_name = pb_join_sv(ctx->fe->module->arena, sv(".pb.unwind."), ctx->routine->name);
  if (!release_name.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC unwind routine");
  ir_type void_type = pb_ir_void(), ptr = pb_ir_ptr();
  ir_function* release = ir_module_create_function(ctx->fe->module, &release_name, &void_type);
  if (!release) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC unwind routine");
  release->is_internal = 1;
  string_view frame_name = sv("frame");
  KX_TRY(ir_function_add_parameter(status, release, &frame_name, &ptr));

  // The frame: the release routine's address, then the addresses, filled and
  // registered where the entry block ends (its slots are set up by then).
  ir_type frame_type{IR_TYPE_PTR, static_cast<u32>(plan.words() * kWordBits), 0};
  ir_value frame = pb_emit_entry_alloca(ctx, &frame_type, span);
  if (frame.id == 0) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC unwind frame");
  ir_basic_block* current = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, ctx->entry_block);
  ir_value routine_address{};
  ir_value_make_global(&routine_address, &release_name, &ptr);
  ir_value no_block = pb_null_ptr();
  for (u64 w = 0; w < plan.words(); ++w) {
    ir_value word = word_at(ctx, frame, static_cast<i64>(w), span);
    const ir_value* value = w == 0 ? &routine_address : w <= plan.addresses.size() ? &plan.addresses[w - 1] : &no_block;
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &word, value, span));
  }
  pb_call_routine(ctx, "bestof_unwind_push", pb_ir_void(), {frame}, span);
  KX_TRY(pb_call_before_returns(status, ctx, "bestof_unwind_pop", {frame}, span));
  KX_TRY(keep_array_cells(status, ctx, plan, frame, span));
  ir_builder_set_block(&ctx->builder, current);

  // The release routine is built with the routine's context, its builder,
  // function and entry block pointing into the release routine meanwhile.
  ir_builder routine_builder = ctx->builder;
  ir_function* routine_function = ctx->function;
  ir_basic_block* routine_entry = ctx->entry_block;
  comp_status s = emit_release_routine(status, ctx, release, plan, span);
  ctx->function = routine_function;
  ctx->entry_block = routine_entry;
  ctx->builder = routine_builder;
  return s;
}

}  // namespace korvex
