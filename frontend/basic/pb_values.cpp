// Values and their constructors, string-literal globals, block and label
// names, the dead-block rule, and the lookups by name.
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "runtime_library/basic/text_rules.h"

namespace korvex {

namespace {

arena* module_arena(pb_lower_ctx* ctx) {
  return (ctx && ctx->fe && ctx->fe->module) ? ctx->fe->module->arena : nullptr;
}

// "<hint>_<routine>_<counter>" in the module's arena: the routine's whole
// name, however long, so that no two routines share a block's name.
string_view routine_label(pb_lower_ctx* ctx, string_view hint, u32 counter) {
  string_view routine = ctx && ctx->routine && ctx->routine->name.length > 0 ? ctx->routine->name : sv("anon");
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "_%u", counter);
  u64 count = n > 0 ? static_cast<u64>(n) : 0;
  arena* a = module_arena(ctx);
  u64 length = hint.length + 1 + routine.length + count;
  char* text = a ? static_cast<char*>(arena_alloc(a, length + 1, 1)) : nullptr;
  if (!text) return string_view{};
  char* at = text;
  std::memcpy(at, hint.data, hint.length);
  at += hint.length;
  *at++ = '_';
  std::memcpy(at, routine.data, routine.length);
  std::memcpy(at + routine.length, digits, count);
  text[length] = 0;
  return string_view{text, length};
}

// Of the rows of one name, the first found stays (prefer(first, later)).
struct keep_first {
  template <typename T>
  bool operator()(const T*, const T*) const {
    return false;
  }
};

// The row of the name that `prefer` keeps of all those whose key (`Key`) is
// the name's.
template <typename T, typename Key, typename Prefer>
T* find_preferred(vector* v, string_view name, Prefer prefer) {
  T* found = nullptr;
  Key wanted(name);
  for (u64 i = 0; i < v->count; ++i) {
    T* row = vector_get<T>(v, i);
    if (!row) continue;
    Key key(row->name);
    if (sv_equal(*key.key(), *wanted.key()) && (!found || prefer(found, row))) found = row;
  }
  return found;
}

// The length header of a text (text_rules.h): the length, then its check.
string_view text_length_header(arena* a, u64 length) {
  namespace tr = text_rules;
  auto* header = static_cast<char*>(arena_alloc(a, TEXT_RULE_HEADER_SIZE, 8));
  if (!header) return string_view{};
  const u64 words[2] = {length, tr::text_rule_header_check(length)};
  std::memcpy(header, words, sizeof words);
  return string_view{header, TEXT_RULE_HEADER_SIZE};
}

}  // namespace

pb_value pb_value_invalid() { return pb_value{}; }

pb_value pb_value_int_const(i64 value) {
  pb_value v{};
  v.kind = PB_VALUE_INT;
  ir_type t = pb_ir_i64();
  ir_value_make_const_int(&v.ir, &t, value);
  v.has_ir = 1;
  v.is_int_const = 1;
  v.int_value = value;
  return v;
}

pb_value pb_value_float_const(double value) {
  pb_value v{};
  v.kind = PB_VALUE_FLOAT;
  v.is_float_const = 1;
  v.float_value = value;
  return v;
}

pb_type pb_constant_type(const pb_value& value) {
  if (value.is_variant || value.is_udt_address || value.is_pointer_const) return pb_type_invalid();
  switch (value.kind) {
    case PB_VALUE_INT: return pb_type_int();
    case PB_VALUE_FLOAT: return pb_type_from_kind(PB_TYPE_DOUBLE);
    case PB_VALUE_STRING: return pb_type_from_kind(value.is_wstring ? PB_TYPE_WSTRING : PB_TYPE_STRING);
    case PB_VALUE_WSTRING: return pb_type_from_kind(PB_TYPE_WSTRING);
    default: return pb_type_invalid();
  }
}

pb_value pb_value_string_const(pb_lower_ctx* ctx, string_view text) {
  pb_value v{};
  v.kind = PB_VALUE_STRING;
  v.is_string_const = 1;
  v.text = text;
  v.has_ir = 1;
  pb_make_string_literal(&v.ir, ctx, text);
  return v;
}

pb_value pb_value_pointer_const(string_view target, i64 index) {
  pb_value v{};
  v.kind = PB_VALUE_POINTER;
  v.is_pointer_const = 1;
  v.pointer_target = target;
  v.pointer_index = index;
  return v;
}

ir_value pb_make_string_literal(ir_value* out, pb_lower_ctx* ctx, string_view text) {
  ir_value result{};
  arena* a = module_arena(ctx);
  if (!a) {
    if (out) *out = result;
    return result;
  }
  u32 n = ctx->string_counter++;
  char name_buffer[96];
  int written = std::snprintf(name_buffer, sizeof name_buffer, ".pb.str.%u", n);
  if (written >= 0 && written < 96) {
    string_view name = pb_arena_sv(a, string_view{name_buffer, static_cast<u64>(written)});
    ir_type ptr = pb_ir_ptr();
    ir_global* g = name.data ? ir_module_create_global(ctx->fe->module, &name, &ptr) : nullptr;
    char* bytes = g ? static_cast<char*>(arena_alloc(a, text.length + 1, 1)) : nullptr;
    if (bytes) {
      if (text.length) std::memcpy(bytes, text.data, text.length);
      bytes[text.length] = 0;
      g->is_constant = 1;
      g->is_string_literal = 1;
      // Literal globals are local to their object, so separately compiled
      // objects never clash over ".pb.str.N".
      g->is_internal = 1;
      g->string_bytes = string_view{bytes, text.length + 1};
      // Every text carries its length in front of it, so the run time
      // measures it without a scan and keeps its zero bytes.
      g->string_prefix = text_length_header(a, text.length);
      ir_value_make_global(&result, &name, &ptr);
    }
  }
  if (out) *out = result;
  return result;
}

bool pb_block_terminated(ir_basic_block* block) {
  return block != nullptr && ir_basic_block_get_terminator(block) != nullptr;
}

ir_basic_block* pb_new_block(pb_lower_ctx* ctx, const char* hint) {
  if (!ctx || !ctx->function) return nullptr;
  string_view name = routine_label(ctx, sv(hint ? hint : ""), ctx->block_counter++);
  if (!name.data) return nullptr;
  return ir_function_create_block(ctx->function, &name);
}

namespace {

// pb_emit_raise_if; `raise` receives the block that raises the error, where
// `before` (when given) is emitted ahead of the raise.
comp_status emit_raise(comp_status* status, pb_lower_ctx* ctx, const ir_value& failed, i64 number, text_span span,
                       ir_basic_block** raise, const std::function<comp_status()>& before = nullptr) {
  *raise = pb_new_block(ctx, "pb_raise");
  ir_basic_block* next = pb_new_block(ctx, "pb_raised");
  if (!*raise || !next) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC error blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &failed, *raise, next, &span));
  ir_builder_set_block(&ctx->builder, *raise);
  if (before) KX_TRY(before());
  ir_value code = pb_i64_const(number), ignored{};
  string_view callee = sv("bestof_throw");
  ir_type void_type = pb_ir_void();
  ir_builder_emit_call(&ignored, &ctx->builder, &callee, &void_type, &code, 1, &span);
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, next, &span));
  ir_builder_set_block(&ctx->builder, next);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_emit_raise_if(comp_status* status, pb_lower_ctx* ctx, const ir_value& failed, i64 number,
                             text_span span) {
  ir_basic_block* raise = nullptr;
  return emit_raise(status, ctx, failed, number, span, &raise);
}

comp_status pb_emit_raise_giving(comp_status* status, pb_lower_ctx* ctx, const ir_value& failed, i64 number,
                                 const ir_value& value, const ir_value& fallback, text_span span, ir_value* out,
                                 const std::function<comp_status()>& before) {
  ir_basic_block* tested = ctx->builder.block;
  ir_basic_block* raise = nullptr;
  KX_TRY(emit_raise(status, ctx, failed, number, span, &raise, before));
  ir_builder_emit_phi(out, &ctx->builder, &value.type, &span);
  KX_TRY(ir_builder_phi_add_incoming(status, &ctx->builder, out, &value, tested));
  return ir_builder_phi_add_incoming(status, &ctx->builder, out, &fallback, raise);
}

string_view pb_make_label(string_view* out, pb_lower_ctx* ctx) {
  u32 counter = ctx ? ctx->block_counter++ : 0;
  string_view label = routine_label(ctx, sv(".L"), counter);
  if (!label.data) label = sv(".L");
  if (out) *out = label;
  return label;
}

comp_status pb_emit_either(comp_status* status, pb_lower_ctx* ctx, const ir_value& holds, text_span span,
                           const std::function<comp_status()>& yes, const std::function<comp_status()>& no) {
  ir_basic_block* yes_block = pb_new_block(ctx, "pb_either_yes");
  ir_basic_block* no_block = no ? pb_new_block(ctx, "pb_either_no") : nullptr;
  ir_basic_block* join = pb_new_block(ctx, "pb_either_join");
  if (!yes_block || (no && !no_block) || !join) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &holds, yes_block, no ? no_block : join, &span));
  for (auto [block, arm] : {std::pair{yes_block, &yes}, std::pair{no_block, &no}}) {
    if (!block) continue;
    ir_builder_set_block(&ctx->builder, block);
    KX_TRY((*arm)());
    KX_TRY(pb_ensure_open_block(status, ctx));
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, join, &span));
  }
  ir_builder_set_block(&ctx->builder, join);
  return comp_status_ok(status);
}

comp_status pb_emit_when_not_null(comp_status* status, pb_lower_ctx* ctx, const ir_value& pointer, text_span span,
                                  const std::function<comp_status()>& emit) {
  ir_value null_value = pb_null_ptr(), is_set{};
  ir_builder_emit_cmp(&is_set, &ctx->builder, IR_OP_CMP_NE, &pointer, &null_value, &span);
  return pb_emit_either(status, ctx, is_set, span, emit, nullptr);
}

ir_basic_block* pb_new_label_block(pb_lower_ctx* ctx) {
  string_view name{};
  pb_make_label(&name, ctx);
  return ir_function_create_block(ctx->function, &name);
}

void pb_note_emit(pb_lower_ctx* ctx, const comp_status& emitted) {
  if (!comp_status_is_ok(emitted) && comp_status_is_ok(ctx->builder.failure)) ctx->builder.failure = emitted;
}

void pb_emit_store(pb_lower_ctx* ctx, const ir_value& address, const ir_value& value, text_span span) {
  comp_status s;
  pb_note_emit(ctx, ir_builder_emit_store(&s, &ctx->builder, &address, &value, &span));
}

ir_value pb_emit_cast_to(pb_lower_ctx* ctx, const ir_value& value, ir_type type, text_span span) {
  if (value.type.kind == type.kind) return value;
  bool to_int = type.kind >= IR_TYPE_I8 && type.kind <= IR_TYPE_I64;
  if (value.kind == IR_VALUE_CONST_INT && to_int && type.bits < 64) {
    // A constant is cut to the type's width as the cast cuts it.
    u64 bits = static_cast<u64>(ir_value_const_int(&value)) & ((u64{1} << type.bits) - 1);
    if (type.is_signed && (bits >> (type.bits - 1)) != 0) bits |= ~((u64{1} << type.bits) - 1);
    ir_value cut{};
    ir_value_make_const_int(&cut, &type, static_cast<i64>(bits));
    return cut;
  }
  if (value.kind == IR_VALUE_CONST_FLOAT && type.kind == IR_TYPE_F32) {
    ir_value rounded{};
    ir_value_make_const_float(&rounded, &type, static_cast<float>(ir_value_const_float(&value)));
    return rounded;
  }
  ir_value cast{};
  ir_builder_emit_cast(&cast, &ctx->builder, &value, &type, &span);
  return cast;
}

ir_value pb_emit_entry_block(pb_lower_ctx* ctx, u64 bytes, text_span span) {
  u64 bits = bytes * 8 < 64 ? 64 : bytes * 8;
  ir_type block{IR_TYPE_PTR, static_cast<u32>(bits > 0xffffffffull ? 0xffffffffull : bits), 0};
  return pb_emit_entry_alloca(ctx, &block, &span);
}

ir_value pb_emit_place(pb_lower_ctx* ctx, pb_type_kind kind, text_span span) {
  ir_type slot = pb_slot_ir_type(kind);
  u64 held = slot.bits / 8, bytes = pb_type_facts(kind).size;
  if (bytes <= held) return pb_emit_entry_alloca(ctx, &slot, &span);
  u64 words = (bytes + 7) / 8;
  ir_type block{IR_TYPE_PTR, static_cast<u32>(words * 64), 0};
  ir_value place = pb_emit_entry_alloca(ctx, &block, &span);
  ir_basic_block* saved = ctx->builder.block;
  if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  ir_type ptr = pb_ir_ptr();
  for (u64 at = held; at < words * 8; at += 8) {
    ir_value offset = pb_i64_const(static_cast<i64>(at)), tail{};
    ir_builder_emit_gep(&tail, &ctx->builder, &place, &offset, &ptr, &span);
    pb_emit_store(ctx, tail, pb_i64_const(0), span);
  }
  ir_builder_set_block(&ctx->builder, saved);
  return place;
}

ir_value pb_load_slot(pb_lower_ctx* ctx, const ir_value& address, pb_type_kind kind, text_span span) {
  return pb_emit_cast_to(ctx, pb_load(ctx, address, pb_slot_ir_type(kind), span), pb_ir_from_pb_kind(kind), span);
}

ir_value pb_slot_value(pb_lower_ctx* ctx, pb_type_kind kind, const ir_value& value, text_span span) {
  ir_type slot = pb_slot_ir_type(kind);
  // Only a float changes width on the way into its place.
  if (slot.kind != IR_TYPE_F32 || value.type.kind == IR_TYPE_F32) return value;
  return pb_emit_cast_to(ctx, value, slot, span);
}

comp_status pb_store_slot(comp_status* status, pb_lower_ctx* ctx, const ir_value& address, pb_type_kind kind,
                          const ir_value& value, text_span span) {
  ir_value stored = pb_slot_value(ctx, kind, value, span);
  return ir_builder_emit_store(status, &ctx->builder, &address, &stored, &span);
}

ir_type pb_var_place_type(const pb_var* var) {
  return var->by_reference ? pb_abi_place_type(var->type.kind) : pb_slot_ir_type(var->type.kind);
}

ir_value pb_load_var_place(pb_lower_ctx* ctx, const pb_var* var, const ir_value& address, text_span span) {
  ir_value held = pb_load(ctx, address, pb_var_place_type(var), span);
  return pb_emit_cast_to(ctx, held, pb_ir_from_pb_kind(var->type.kind), span);
}

comp_status pb_store_var_place(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, const ir_value& address,
                               const ir_value& value, text_span span) {
  ir_value stored = pb_emit_cast_to(ctx, value, pb_var_place_type(var), span);
  return ir_builder_emit_store(status, &ctx->builder, &address, &stored, &span);
}

ir_value pb_round_to_slot(pb_lower_ctx* ctx, pb_type_kind kind, const ir_value& value, text_span span) {
  ir_value stored = pb_slot_value(ctx, kind, value, span);
  return pb_emit_cast_to(ctx, stored, value.type, span);
}

comp_status pb_ensure_open_block(comp_status* status, pb_lower_ctx* ctx) {
  if (!ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_ensure_open_block");
  if (ctx->builder.block && !pb_block_terminated(ctx->builder.block)) return comp_status_ok(status);
  ir_basic_block* dead = pb_new_block(ctx, "pb_dead");
  ctx->builder.block = dead;
  if (!dead) return comp_status_fail(status, STATUS_NO_MEMORY, "pb dead block");
  return comp_status_ok(status);
}

string_view pb_prefixed_name(string_view* out, pb_lower_ctx* ctx, string_view name) {
  string_view result = name;
  arena* a = module_arena(ctx);
  if (ctx && a && ctx->name_prefix.length > 0) {
    string_view joined = pb_join_sv(a, ctx->name_prefix, name);
    if (joined.data) result = joined;
  }
  if (out) *out = result;
  return result;
}

arena* pb_scratch_arena(const pb_lower_ctx* ctx) {
  if (!ctx || !ctx->fe) return nullptr;
  return ctx->fe->scratch ? ctx->fe->scratch : ctx->fe->module->arena;
}


namespace {

// The key of a row whose name is looked up as written: ASCII case folded,
// a type suffix kept as part of the name.
struct name_key : pb_name_key {
  explicit name_key(string_view name) : pb_name_key(name, pb_key_suffix::kept) {}
};

// The first row of `rows` with the name (ASCII case ignored), or a later
// one that `prefer` takes over the first (prefer(first, later)), through a
// table of lower-cased names, made in arena `a` at the first lookup, that
// takes in the rows added since the last lookup (`indexed` counts those it
// holds). A table that cannot be made leaves the rows to a walk.
// `Key`: the key a row's name is indexed by (name_key, or pb_name_key for
// the names a type suffix may end).
template <typename T, typename Key = name_key, typename Prefer = keep_first>
T* find_indexed(arena* a, vector* rows, hash_map* index, u64* indexed, string_view name, Prefer prefer = {}) {
  if (!index->entries) {
    comp_status ignored;
    if (!comp_status_is_ok(hash_map_init(&ignored, index, a, 64))) return find_preferred<T, Key>(rows, name, prefer);
    *indexed = 0;
  }
  for (; *indexed < rows->count; ++*indexed) {
    Key row_key(vector_get<T>(rows, *indexed)->name);
    if (u64 held = hash_map_get(index, row_key.key())) {
      if (!prefer(vector_get<T>(rows, held - 1), vector_get<T>(rows, *indexed))) continue;
    }
    comp_status ignored;
    if (!comp_status_is_ok(hash_map_put(&ignored, index, row_key.key(), *indexed + 1))) {
      hash_map_clear(index);
      *indexed = 0;
      return find_preferred<T, Key>(rows, name, prefer);
    }
  }
  Key wanted(name);
  u64 found = hash_map_get(index, wanted.key());
  return found ? vector_get<T>(rows, found - 1) : nullptr;
}

}  // namespace

// The routine's variables are found by their names' keys: "Total", "total"
// and "total&" are one variable, as they are one name of the program.
pb_var* pb_var_of_key(pb_lower_ctx* ctx, string_view name) {
  if (!ctx) return nullptr;
  if (ctx->name_prefix.length > 0) {
    pb_name_key prefixed(pb_prefixed_name(nullptr, ctx, name));
    if (u64 hit = hash_map_get(&ctx->var_map, prefixed.key())) return reinterpret_cast<pb_var*>(hit);
  }
  pb_name_key key(name);
  return reinterpret_cast<pb_var*>(hash_map_get(&ctx->var_map, key.key()));
}

namespace {

// The one lookup of a name used by a statement: the variable of its key
// whose type the name's suffix fits. A builtin spelt as the language
// spells it whose suffix does not fit ("TIME$" beside a LONG `time`) is
// the builtin; any other name whose suffix does not fit is refused at the
// name on `line` (`*refused`), while a statement is lowered: a lookup made
// ahead of the lines reports nothing.
pb_var* find_used_var(pb_lower_ctx* ctx, string_view name, text_span line, bool* refused) {
  *refused = false;
  pb_var* var = pb_var_of_key(ctx, name);
  if (!var) return nullptr;
  pb_type suffix{};
  pb_strip_suffix(name, &suffix);
  if (pb_suffix_fits_type(suffix.kind, var->type)) return var;
  if (pb_builtin_is_known(name)) return nullptr;
  if (ctx->statement.data) {
    comp_status reported{};
    *refused = pb_refuse_suffix_of_use(&reported, ctx->fe, name, var->type,
                                       var->is_constant ? "the constant is" : "the variable is", line);
  }
  return var;
}

}  // namespace

pb_var* pb_find_var(pb_lower_ctx* ctx, string_view name) {
  bool refused = false;
  return find_used_var(ctx, name, ctx ? ctx->statement_line : text_span{}, &refused);
}

comp_status pb_find_used_var(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span line,
                             pb_var** out) {
  bool refused = false;
  *out = find_used_var(ctx, name, line, &refused);
  if (refused) return comp_status_fail(status, STATUS_REPORTED, "suffix of another type");
  return comp_status_ok(status);
}

pb_routine* pb_find_function(pb_frontend* fe, string_view name) {
  // Every call and statement asks by name: a table keeps the lookup from
  // walking all routines each time.
  // A DECLARE of a routine the program defines itself stands for that
  // routine (pb_abi_check_routines refuses one that differs from it).
  auto defined_over_declared = [](const pb_routine* first, const pb_routine* later) {
    return first->declare_only && !later->declare_only;
  };
  pb_routine* r = fe ? find_indexed<pb_routine, pb_name_key>(fe->module ? fe->module->arena : nullptr, &fe->routines,
                                                            &fe->routine_index, &fe->routines_indexed, name,
                                                            defined_over_declared)
                     : nullptr;
  // The routine hides every builtin of its key, however the call spells
  // it (`FUNCTION Sgn&` and `Sgn(-2)`), but for a builtin whose suffix is
  // part of its name: written so ("PARSE$") beside a routine of the program
  // named without it ("FUNCTION Parse"), the call is the builtin's.
  pb_type suffix{};
  bool suffixed = pb_strip_suffix(name, &suffix).length != name.length;
  if (r && suffixed && !pb_sv_ieq(name, r->name) && pb_builtin_is_known(name)) return nullptr;
  return r;
}
// Every type text and record use asks for a TYPE or TYPEDEF by name, every
// statement whether its first word is a MACRO: each through a table.
pb_typedef* pb_find_typedef(pb_frontend* fe, string_view name) {
  if (!fe || !fe->module) return nullptr;
  return find_indexed<pb_typedef>(fe->module->arena, &fe->typedefs, &fe->typedef_index, &fe->typedefs_indexed, name);
}
pb_udt* pb_find_struct(pb_frontend* fe, string_view name) {
  if (!fe || !fe->module) return nullptr;
  return find_indexed<pb_udt>(fe->module->arena, &fe->udts, &fe->udt_index, &fe->udts_indexed, name);
}
namespace {

// The last record of the name, whose `earlier_of_name` leads to the others,
// through a table of lower-cased names made at the first lookup that takes
// in the records added since the last one. Every read of an equate asks.
pb_equate* last_equate_of(pb_frontend* fe, const pb_name_key& wanted) {
  if (!fe || !fe->module) return nullptr;
  hash_map* index = &fe->equate_index;
  comp_status ignored;
  if (!index->entries) {
    if (!comp_status_is_ok(hash_map_init(&ignored, index, fe->module->arena, 64))) return nullptr;
    fe->equates_indexed = 0;
  }
  for (; fe->equates_indexed < fe->equates.count; ++fe->equates_indexed) {
    pb_equate* e = vector_get<pb_equate>(&fe->equates, fe->equates_indexed);
    pb_name_key key(e->name);  // a CONST is one name with and without its suffix
    e->earlier_of_name = hash_map_get(index, key.key());
    if (!comp_status_is_ok(hash_map_put(&ignored, index, key.key(), fe->equates_indexed + 1))) {
      hash_map_clear(index);
      fe->equates_indexed = 0;
      return nullptr;
    }
  }
  u64 found = hash_map_get(index, wanted.key());
  return found ? vector_get<pb_equate>(&fe->equates, found - 1) : nullptr;
}

pb_equate* earlier_of_name(pb_frontend* fe, const pb_equate* e) {
  return e->earlier_of_name ? vector_get<pb_equate>(&fe->equates, e->earlier_of_name - 1) : nullptr;
}

// The records of a name: the last one (its `earlier_of_name` leads to the
// others), the first, and whether the name is read in source order: an
// #UNDEF record of it, or an #UNDEF line naming it in any branch of #IF.
struct equate_records {
  pb_equate* last{};
  pb_equate* first{};
  bool in_source_order{};
};

equate_records records_of(pb_frontend* fe, string_view name) {
  const pb_name_key key(name);
  equate_records r{last_equate_of(fe, key)};
  for (pb_equate* e = r.last; e; e = earlier_of_name(fe, e)) {
    r.in_source_order = r.in_source_order || e->removes;
    r.first = e;
  }
  if (!r.in_source_order && fe->undefined_names.entries)
    r.in_source_order = hash_map_get(&fe->undefined_names, key.key()) != 0;
  return r;
}

// Of the records from `last` back, the one that stands last in source
// order at or above line `line` (0: every line), among those that
// `counts` takes; of two on one line the one recorded later.
template <typename Counts>
pb_equate* last_in_source_order(pb_frontend* fe, pb_equate* last, u64 line, Counts counts) {
  pb_equate* found = nullptr;
  for (pb_equate* e = last; e; e = earlier_of_name(fe, e))
    if ((line == 0 || e->defined_at <= line) && counts(e) && (!found || e->defined_at > found->defined_at)) found = e;
  return found;
}

}  // namespace

pb_equate* pb_equate_in_force(pb_frontend* fe, string_view name, u64 line, bool condition) {
  const equate_records r = records_of(fe, name);
  if (!r.in_source_order) {
    // One value for the whole program, known above its line too; only a
    // condition of #IF does not see an equate a branch defines below it.
    if (r.first && condition && !r.first->everywhere && r.first->defined_at >= line) return nullptr;
    return r.first;
  }
  pb_equate* in_force = last_in_source_order(fe, r.last, line, [](const pb_equate*) { return true; });
  return in_force && !in_force->removes ? in_force : nullptr;
}

pb_equate* pb_equate_met_by(pb_frontend* fe, const pb_equate* e) {
  const equate_records r = records_of(fe, e->name);
  if (!r.in_source_order) return r.first != e ? r.first : nullptr;
  // Above its line, or on it and recorded before it.
  pb_equate* met = last_in_source_order(fe, r.last, e->defined_at,
                                        [e](const pb_equate* other) { return other != e && (other->defined_at < e->defined_at || other < e); });
  return met && !met->removes ? met : nullptr;
}

pb_equate* pb_find_equate(pb_frontend* fe, string_view name) {
  // Every bare name of an expression is first looked up as an equate.
  if (!fe) return nullptr;
  u64 horizon = fe->equate_horizon;
  return pb_equate_in_force(fe, name, horizon ? horizon : fe->read_line, horizon != 0);
}
pb_label* pb_find_label(pb_lower_ctx* ctx, string_view name) {
  // Every label line and every jump asks by name.
  pb_routine_state* state = pb_routine_state_of(ctx);
  return find_indexed<pb_label>(pb_scratch_arena(ctx), &state->labels, &state->label_index, &state->labels_indexed,
                                name);
}
pb_macro* pb_find_macro(pb_frontend* fe, string_view name) {
  if (!fe || !fe->module) return nullptr;
  return find_indexed<pb_macro>(fe->module->arena, &fe->macros, &fe->macro_index, &fe->macros_indexed, name);
}
pb_field_value* pb_find_struct_field_value(pb_var* var, string_view field) {
  return var ? find_preferred<pb_field_value, pb_name_key>(&var->field_values, field, keep_first{}) : nullptr;
}
pb_udt* pb_record_of(pb_lower_ctx* ctx, const pb_var* var) {
  if (!ctx || !var || !var->has_storage || var->type.kind != PB_TYPE_UDT) return nullptr;
  return pb_find_struct(ctx->fe, var->type.name);
}
pb_udt_field* pb_find_udt_field(pb_udt* udt, string_view name) {
  // A field is found by its name's key, as a variable is: `r.x` and `r.x&`
  // reach the field declared `x&` (its suffix is its type).
  if (!udt) return nullptr;
  return find_indexed<pb_udt_field, pb_name_key>(udt->field_index.arena, &udt->fields, &udt->field_index,
                                                 &udt->fields_indexed, name);
}

comp_status pb_field_of(comp_status* status, pb_lower_ctx* ctx, pb_udt* udt, string_view written, text_span span,
                        const pb_udt_field** out) {
  *out = nullptr;
  if (!udt) return comp_status_ok(status);
  const pb_udt_field* field = pb_find_udt_field(udt, written);
  if (!field) return pb_report_named(status, ctx, span, "no field of that name in the record's TYPE", written);
  // `r.n%` of a field declared `n AS STRING * 4`: the suffix names another
  // type than the field's.
  std::string what = "the field " + std::string(field->name.data, field->name.length) + " is";
  if (pb_refuse_suffix_of_use(status, ctx->fe, written, field->type, what.c_str(), span))
    return comp_status_fail(status, STATUS_REPORTED, "suffix of another type");
  *out = field;
  return comp_status_ok(status);
}

namespace {

// The first field of the record `udt`, or of a record inside it, whose
// value is kept elsewhere; null when every field's bytes are the record's.
// `plain` is false when the record cannot be told plain (a TYPE not found,
// records nested too deeply).
const pb_udt_field* field_kept_elsewhere(pb_frontend* fe, const pb_udt* udt, int depth, bool* plain) {
  *plain = udt && depth <= 64;
  if (!*plain) return nullptr;
  for (u64 i = 0; i < udt->fields.count; ++i) {
    const pb_udt_field* field = vector_get<pb_udt_field>(&udt->fields, i);
    switch (field->type.kind) {
      case PB_TYPE_UDT:
        if (const pb_udt_field* inner =
                field_kept_elsewhere(fe, pb_find_struct(fe, field->type.name), depth + 1, plain))
          return inner;
        if (!*plain) return nullptr;
        break;
      case PB_TYPE_STRING:
      case PB_TYPE_WSTRING:
      case PB_TYPE_VARIANT:
      case PB_TYPE_OBJECT:
      case PB_TYPE_CONTAINER:
      case PB_TYPE_ARRAY:
        *plain = false;
        return field;
      default:
        break;
    }
  }
  return nullptr;
}

}  // namespace

const pb_udt* pb_plain_record(pb_frontend* fe, const pb_type* type) {
  pb_udt* udt = type->kind == PB_TYPE_UDT ? pb_find_struct(fe, type->name) : nullptr;
  bool plain = false;
  field_kept_elsewhere(fe, udt, 0, &plain);
  return plain ? udt : nullptr;
}

const pb_udt_field* pb_record_field_kept_elsewhere(pb_frontend* fe, const pb_type* type) {
  bool plain = false;
  return field_kept_elsewhere(fe, type->kind == PB_TYPE_UDT ? pb_find_struct(fe, type->name) : nullptr, 0, &plain);
}

pb_const_cell* pb_array_cell(pb_var* var, i64 index) {
  if (!var || index < 0 || static_cast<u64>(index) >= var->array_cells.count) return nullptr;
  return vector_get<pb_const_cell>(&var->array_cells, static_cast<u64>(index));
}

}  // namespace korvex
