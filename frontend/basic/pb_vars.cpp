// Variables: creation with storage and initial value in the routine's entry
// block, the predeclaration of a routine's variables, and GLOBAL storage.
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_outside.h"

namespace korvex {

namespace {

// Emits into the routine's entry block and returns to the current block
// afterwards, so a variable is zeroed once per call wherever it is declared.
struct entry_block_scope {
  pb_lower_ctx* ctx;
  ir_basic_block* saved;
  explicit entry_block_scope(pb_lower_ctx* c) : ctx(c), saved(c->builder.block) {
    if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  }
  ~entry_block_scope() { ir_builder_set_block(&ctx->builder, saved); }
  entry_block_scope(const entry_block_scope&) = delete;
  entry_block_scope& operator=(const entry_block_scope&) = delete;
};

ir_type block_type(u64 bytes) {
  u64 bits = bytes * 8;
  if (bits < 64) bits = 64;
  return ir_type{IR_TYPE_PTR, static_cast<u32>(bits > 0xffffffffull ? 0xffffffffull : bits), 0};
}

bool emit_slot(pb_lower_ctx* ctx, ir_type type, const text_span* span, ir_value* out) {
  ir_builder_emit_alloca(out, &ctx->builder, &type, span);
  return out->id != 0;
}

void store_zero(pb_lower_ctx* ctx, const ir_value* slot, ir_type type, const text_span* span) {
  ir_value zero{};
  if (type.kind == IR_TYPE_F64 || type.kind == IR_TYPE_F32) ir_value_make_const_float(&zero, &type, 0.0);
  else ir_value_make_const_int(&zero, &type, 0);
  pb_emit_store(ctx, *slot, zero, *span);
}

void emit_memset(pb_lower_ctx* ctx, const ir_value* block, u64 bytes, const text_span* span) {
  ir_type i64t = pb_ir_i64();
  ir_type ptr = pb_ir_ptr();
  ir_value args[3];
  args[0] = *block;
  ir_value_make_const_int(&args[1], &i64t, 0);
  ir_value_make_const_int(&args[2], &i64t, static_cast<i64>(bytes));
  ir_value result{};
  string_view callee = sv("memset");
  ir_builder_emit_call(&result, &ctx->builder, &callee, &ptr, args, 3, span);
}

// Gives the variable a slot of the scalar `type` holding zero as its storage.
// False when the slot could not be made.
bool make_zeroed_storage(pb_lower_ctx* ctx, pb_var* var, ir_type type, const text_span* span) {
  ir_value slot{};
  if (!emit_slot(ctx, type, span, &slot)) return false;
  store_zero(ctx, &slot, type, span);
  var->storage = slot;
  var->has_storage = 1;
  return true;
}

// Gives the variable a block of `bytes` bytes, cleared, as its storage.
// False when the block could not be made.
bool make_cleared_block(pb_lower_ctx* ctx, pb_var* var, u64 bytes, const text_span* span) {
  if (bytes > IR_AGGREGATE_MAX_BYTES) {
    // Reported here, where the variable is declared; it gets a small block
    // so that lowering goes on to find further errors.
    comp_status reported;
    (void)pb_diag_fn(&reported, ctx, *span, "variable is too large (512 MiB or more)");  // an error counts in the sink even when its record cannot be kept
    bytes = 8;
  }
  ir_value slot{};
  if (!emit_slot(ctx, block_type(bytes), span, &slot)) return false;
  emit_memset(ctx, &slot, bytes, span);
  var->storage = slot;
  var->has_storage = 1;
  return true;
}

// Storage width that a variable of this type has in a routine.
u64 local_storage_bytes(pb_frontend* fe, const pb_type* type) {
  switch (type->kind) {
    case PB_TYPE_GUID:
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
      return pb_type_byte_size(type);
    case PB_TYPE_UDT: {
      pb_udt* udt = pb_find_struct(fe, type->name);
      return (udt && udt->size > 8) ? udt->size : 8;
    }
    default:
      return 8;
  }
}

// Fixed arrays up to this size live in the routine's frame; larger ones are
// allocated on the process heap when the routine starts (a frame has 1 MiB).
constexpr u64 kFrameArrayBytes = 64 * 1024;

ir_value const_int(ir_type type, i64 value) {
  ir_value v{};
  ir_value_make_const_int(&v, &type, value);
  return v;
}

ir_value emit_call(pb_lower_ctx* ctx, const char* name, ir_type result, ir_value* args, u64 count,
                   const text_span* span) {
  ir_value v{};
  string_view callee = sv(name);
  ir_builder_emit_call(&v, &ctx->builder, &callee, &result, args, count, span);
  return v;
}

// The three slots of a dynamic array, in the entry block: no data, no
// elements, and the lower bound the record gives.
bool make_array_slots(pb_lower_ctx* ctx, pb_var* var, const text_span* span) {
  ir_value data{}, count{}, lower{};
  if (!emit_slot(ctx, pb_ir_ptr(), span, &data) || !emit_slot(ctx, pb_ir_i64(), span, &count) ||
      !emit_slot(ctx, pb_ir_i64(), span, &lower))
    return false;
  store_zero(ctx, &data, pb_ir_ptr(), span);
  store_zero(ctx, &count, pb_ir_i64(), span);
  pb_emit_store(ctx, lower, const_int(pb_ir_i64(), var->lower_bound), *span);
  var->array_data = data;
  var->array_count = count;
  var->array_lower = lower;
  var->is_dynamic_array = 1;
  var->element_size = 8;
  var->has_storage = 1;
  return true;
}

// A fixed array too large for the frame: a zeroed heap block allocated in
// the entry block, kept like a dynamic array's, so an allocation that fails
// leaves an array of no elements instead of writes through a null block.
bool make_heap_array(pb_lower_ctx* ctx, pb_var* var, u64 n, const text_span* span) {
  if (!make_array_slots(ctx, var, span)) return false;
  ir_value bytes = const_int(pb_ir_i64(), static_cast<i64>(n * 8));
  ir_value block = emit_call(ctx, "bestof_heapalloc", pb_ir_ptr(), &bytes, 1, span);
  ir_value null_ptr = const_int(pb_ir_ptr(), 0), made{}, one{}, count{};
  ir_builder_emit_cmp(&made, &ctx->builder, IR_OP_CMP_NE, &block, &null_ptr, span);
  ir_type i64t = pb_ir_i64();
  ir_builder_emit_cast(&one, &ctx->builder, &made, &i64t, span);
  ir_value n_value = const_int(i64t, static_cast<i64>(n));
  ir_builder_emit_binary(&count, &ctx->builder, IR_OP_MUL, &i64t, &one, &n_value, span);
  pb_emit_store(ctx, var->array_data, block, *span);
  pb_emit_store(ctx, var->array_count, count, *span);
  return true;
}

// Storage of an array: the slots of a dynamic array (element count 0), or
// the n elements of a fixed one.
bool make_array_storage(pb_lower_ctx* ctx, pb_var* var, u64 n, const text_span* span) {
  if (n == 0) return make_array_slots(ctx, var, span);
  if (n > kFrameArrayBytes / 8) return make_heap_array(ctx, var, n, span);
  if (!make_cleared_block(ctx, var, 8 * n, span)) return false;
  comp_status s;
  u64 known = n < 1024 ? n : 1024;
  pb_const_cell cell{1, 0};
  for (u64 i = 0; i < known; ++i)
    if (!comp_status_is_ok(vector_push(&s, &var->array_cells, &cell))) return false;
  return true;
}

// A new record of the routine (name copied under the context's prefix) or
// the existing one of that name; `with_storage` makes its storage in the
// entry block.
pb_var* create_var(pb_lower_ctx* ctx, string_view name, const pb_type* type, u64 element_count,
                   const text_span* span, bool with_storage) {
  if (!ctx || name.length == 0 || !type || !ctx->fe || !ctx->fe->module) return nullptr;
  string_view full = pb_prefixed_name(nullptr, ctx, name);
  if (pb_var* existing = pb_var_of_key(ctx, full)) return existing;

  // The record lives while the routine is lowered; its name may become a
  // global's symbol, so it goes with the module.
  arena* scratch = pb_scratch_arena(ctx);
  pb_var* var = arena_new<pb_var>(scratch);
  if (!var) return nullptr;
  var->name = pb_arena_sv(ctx->fe->module->arena, full);
  if (!var->name.data) return nullptr;
  var->type = *type;
  comp_status s;
  if (!comp_status_is_ok(vector_init(&s, &var->array_cells, scratch, sizeof(pb_const_cell), 0)) ||
      !comp_status_is_ok(vector_init(&s, &var->field_values, scratch, sizeof(pb_field_value), 0)))
    return nullptr;
  text_span where = span ? *span : text_span{};
  if (type->kind == PB_TYPE_ARRAY) {
    // Every array starts at 0 until its declaration or REDIM says "lo TO".
    var->element_count = element_count;
    var->lower_bound = 0;
    var->element_size = 8;
    var->is_dynamic_array = element_count == 0;
  }

  if (with_storage) {
    entry_block_scope scope(ctx);
    // Integers and CUR amounts live in an i64 slot; the other kinds below.
    if (pb_type_is_intlike(type)) {
      if (!make_zeroed_storage(ctx, var, pb_ir_i64(), &where)) return nullptr;
      var->has_const_int = 1;
    }
    switch (type->kind) {
      case PB_TYPE_SINGLE:
      case PB_TYPE_DOUBLE:
      case PB_TYPE_EXT:
        // A place of the kind's width: a SINGLE's 4-byte float, an EXT's
        // double and two zero bytes.
        var->storage = pb_emit_place(ctx, type->kind, where);
        if (var->storage.id == 0) return nullptr;
        store_zero(ctx, &var->storage, pb_slot_ir_type(type->kind), &where);
        var->has_storage = 1;
        var->has_const_float = 1;
        break;
      case PB_TYPE_STRING:
      case PB_TYPE_WSTRING:
      case PB_TYPE_CONTAINER:
        if (!make_zeroed_storage(ctx, var, pb_ir_ptr(), &where)) return nullptr;
        // A STRING * n holds n blanks, which its first read gives it.
        var->has_const_text = !pb_is_fixed_text(*type);
        var->text = string_view{"", 0};
        break;
      case PB_TYPE_VARIANT:
      case PB_TYPE_OBJECT:
        if (!make_zeroed_storage(ctx, var, pb_ir_ptr(), &where)) return nullptr;
        break;
      case PB_TYPE_GUID:
        if (!make_cleared_block(ctx, var, pb_type_byte_size(type), &where)) return nullptr;
        break;
      case PB_TYPE_STRINGZ:
      case PB_TYPE_WSTRINGZ:
        // A buffer without a length holds 8 characters: 8 bytes, or 16 for
        // the 16-bit characters of WSTRINGZ.
        if (type->fixed_length > 0 || type->kind == PB_TYPE_WSTRINGZ) {
          if (!make_cleared_block(ctx, var, pb_type_byte_size(type), &where)) return nullptr;
        } else {
          if (!make_zeroed_storage(ctx, var, pb_ir_ptr(), &where)) return nullptr;
        }
        var->has_const_text = 1;
        var->text = string_view{"", 0};
        break;
      case PB_TYPE_POINTER:
        if (!make_zeroed_storage(ctx, var, pb_ir_i64(), &where)) return nullptr;
        break;
      case PB_TYPE_ARRAY:
        if (!make_array_storage(ctx, var, element_count, &where)) return nullptr;
        break;
      case PB_TYPE_UDT:
        if (pb_udt* udt = pb_find_struct(ctx->fe, type->name)) {
          if (udt->size > 0) {
            if (!make_cleared_block(ctx, var, udt->size, &where)) return nullptr;
          }
          for (u64 i = 0; i < udt->fields.count; ++i) {
            const pb_udt_field* f = vector_get<pb_udt_field>(&udt->fields, i);
            pb_field_value row{f->name, 1, 0};
            if (!comp_status_is_ok(vector_push(&s, &var->field_values, &row))) return nullptr;
          }
        }
        break;
      default:
        break;
    }
  }

  if (!comp_status_is_ok(vector_push(&s, &ctx->vars, var))) return nullptr;
  // Keyed by the name's key, as pb_find_var looks it up.
  string_view key = pb_name_key_in(pb_scratch_arena(ctx), var->name);
  if (!key.data || !comp_status_is_ok(hash_map_put(&s, &ctx->var_map, &key, reinterpret_cast<u64>(var))))
    return nullptr;
  return var;
}

// Globals of a GLOBAL array: the elements of a fixed one (8 x n bytes), or
// the data pointer, element count and lower bound of a dynamic one under
// the names "<name>", "<name>.count" and "<name>.lbound" (a '.' is never
// part of a BASIC name). The first routine that declares the array makes
// them; the others find them.
ir_global* global_cell(ir_module* module, string_view name, ir_type type, u64 bytes, i64 first, bool* made) {
  *made = false;
  if (ir_global* existing = ir_module_find_global(module, &name)) {
    existing->is_external = 0;
    return existing;
  }
  ir_global* g = ir_module_create_global(module, &name, &type);
  if (!g) return nullptr;
  comp_status s;
  if (!comp_status_is_ok(vector_init(&s, &g->initializer, module->arena, 1, bytes))) return nullptr;
  for (u64 i = 0; i < bytes; ++i) {
    u8 byte = i < 8 ? static_cast<u8>(static_cast<u64>(first) >> (8 * i)) : 0;
    if (!comp_status_is_ok(vector_push(&s, &g->initializer, &byte))) return nullptr;
  }
  *made = true;
  return g;
}

comp_status global_array_storage(comp_status* status, pb_lower_ctx* ctx, pb_var* var, string_view base) {
  ir_module* module = ctx->fe->module;
  arena* a = module->arena;
  bool made = false;
  if (!var->is_dynamic_array) {
    ir_type ptr = pb_ir_ptr();
    if (!global_cell(module, base, ptr, 8 * (var->element_count ? var->element_count : 1), 0, &made))
      return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC global create");
    ir_value_make_global(&var->storage, &base, &ptr);
    var->has_storage = 1;
    return comp_status_ok(status);
  }
  struct cell {
    const char* suffix;
    ir_type type;
    i64 first;
    ir_value* address;
  } cells[] = {{"", pb_ir_ptr(), 0, &var->array_data},
               {".count", pb_ir_i64(), 0, &var->array_count},
               {".lbound", pb_ir_i64(), var->lower_bound, &var->array_lower}};
  for (const cell& c : cells) {
    string_view name = pb_join_sv(a, base, sv(c.suffix));
    if (!name.data || !global_cell(module, name, c.type, 8, c.first, &made))
      return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC global create");
    ir_value_make_global(c.address, &name, &c.type);
  }
  var->has_storage = 1;
  return comp_status_ok(status);
}

}  // namespace

pb_var* pb_create_var(pb_lower_ctx* ctx, string_view name, const pb_type* type, u64 element_count,
                      const text_span* span) {
  return create_var(ctx, name, type, element_count, span, true);
}

bool pb_declarations_required(pb_lower_ctx* ctx) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  return ctx->fe->explicit_declarations || (state && state->explicit_declarations);
}

bool pb_is_variable_name(string_view name) {
  if (name.length == 0 || !pb_is_ident_start(static_cast<u8>(name.data[0]))) return false;
  string_view rest = name;
  pb_scan_ident(&rest);
  return rest.length == 0;
}

comp_status pb_create_used_var(comp_status* status, pb_lower_ctx* ctx, string_view name, const pb_type* type,
                               const text_span* span, pb_var** out) {
  *out = nullptr;
  if (!pb_is_variable_name(name))
    return pb_report_named(status, ctx, span ? *span : text_span{},
                           "not a variable's name: a statement stores into a variable, an array element or a record "
                           "field",
                           name);
  if (pb_declarations_required(ctx)) return pb_report_named(status, ctx, span ? *span : text_span{}, PB_UNDECLARED_VARIABLE, name);
  // "sub = 5": a variable made by its use is defined there, under the same
  // rule for its name as a declared one.
  if (const char* clash = pb_definition_name_clash(pb_definition::local, name))
    return pb_report_named(status, ctx, span ? *span : text_span{}, clash, name);
  *out = pb_create_var(ctx, name, type, 0, span);
  if (!*out) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC variable");
  return comp_status_ok(status);
}

namespace {

// Whether `text` names `name` (by its key) as a word of its own outside its
// string literals: not a field after '.', nor an equate's or a number's
// letters after '%', '$' or '&'.
bool uses_name(string_view text, string_view name) {
  pb_name_key wanted(name);
  return pb_scan_find(text, [&](u64 i, const pb_scan_state&) {
           u8 before = i > 0 ? static_cast<u8>(text.data[i - 1]) : ' ';
           if (!pb_is_ident_start(static_cast<u8>(text.data[i])) || pb_is_ident_part(before) || before == '.' ||
               before == '%' || before == '$' || before == '&')
             return false;
           string_view rest{text.data + i, text.length - i};
           pb_name_key word(pb_scan_ident(&rest));
           return sv_equal(*word.key(), *wanted.key());
         }) != PB_NPOS;
}

}  // namespace

comp_status pb_hide_global_for_local(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span) {
  if (!ctx || name.length == 0) return comp_status_ok(status);
  string_view full = pb_prefixed_name(nullptr, ctx, name);
  pb_var* existing = pb_var_of_key(ctx, full);
  if (!existing || !existing->is_global) return comp_status_ok(status);
  // The LOCAL or STATIC holds for the whole routine: a line above it that
  // uses the GLOBAL would reach the routine's own variable instead.
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state && ctx->routine) {
    u64 end = state->definition_line < ctx->fe->lines.count ? state->definition_line : ctx->fe->lines.count;
    for (u64 i = ctx->routine->first_body_line; i < end; ++i) {
      const pb_line* line = vector_get<pb_line>(&ctx->fe->lines, i);
      if (line->skipped || !uses_name(line->text, name)) continue;
      std::string message = "the GLOBAL of this name is used above, at " + pb_line_text(ctx->fe, line->span, span) +
                            ": a LOCAL or STATIC of its name holds for the whole routine";
      string_view kept = pb_arena_sv(ctx->fe->module->arena, string_view{message.data(), message.size()});
      return pb_report_named(status, ctx, pb_span_of(ctx->fe, name, span),
                             kept.data ? kept.data : "the GLOBAL of this name is used above", name);
    }
  }
  string_view key = pb_name_key_in(pb_scratch_arena(ctx), existing->name);
  if (key.data) hash_map_remove(&ctx->var_map, &key);
  return comp_status_ok(status);
}

pb_var* pb_create_global_array_var(pb_lower_ctx* ctx, string_view name, const pb_type* type, u64 element_count,
                                   const text_span* span) {
  return create_var(ctx, name, type, element_count, span, false);
}

namespace {

// Index of the last line of a block of another language (#ASM ... #ENDASM,
// and #PCODE, #CCODE, #ACODE inside a routine) that opens at line i, or i
// itself when none opens there. Its lines are no BASIC declarations: "global"
// is an assembler directive there.
u64 foreign_block_end(const pb_frontend* fe, u64 i, u64 end) {
  string_view text = pb_trim(vector_get<pb_line>(&fe->lines, i)->text);
  const char* const* closers = nullptr;
  static const char* const kAsm[] = {"#ENDASM", "#CEND", "#AEND", nullptr};
  static const char* const kPcode[] = {"#PEND", "#ENDPCODE", nullptr};
  if (pb_starts_with_keyword(text, "#ASM") || pb_starts_with_keyword(text, "#CCODE") ||
      pb_starts_with_keyword(text, "#ACODE"))
    closers = kAsm;
  else if (pb_starts_with_keyword(text, "#PCODE"))
    closers = kPcode;
  if (!closers) return i;
  for (u64 k = i + 1; k < end; ++k) {
    string_view line = vector_get<pb_line>(&fe->lines, k)->text;
    for (const char* const* c = closers; *c; ++c)
      if (pb_starts_with_i(line, *c)) return k;
  }
  return end;
}

// Creates a FOR statement's counter, of the type its suffix names or the
// default integer type, when no variable of its name exists yet. A
// builtin's name, the SUB's own and a name no variable may take are left
// to the FOR line, which refuses them.
comp_status predeclare_counter(comp_status* status, pb_lower_ctx* ctx, string_view statement, const text_span* span) {
  string_view rest = pb_after_keyword(statement, "FOR");
  u64 eq = pb_find_assignment_eq(rest);
  if (eq == PB_NPOS) return comp_status_ok(status);
  string_view counter = pb_trim(string_view{rest.data, eq});
  if (counter.length == 0 || pb_names_field_or_element(counter) || pb_var_of_key(ctx, counter) ||
      pb_builtin_owns_name(counter) || (ctx->routine && ctx->routine->is_sub && pb_same_name(counter, ctx->routine->name)) ||
      pb_definition_name_clash(pb_definition::local, counter) || pb_names_program_constant(ctx, counter))
    return comp_status_ok(status);
  pb_type type = pb_implicit_type(counter);
  if (!pb_create_var(ctx, counter, &type, 0, span)) return comp_status_fail(status, STATUS_NO_MEMORY, "FOR var");
  return comp_status_ok(status);
}

// Predeclares what the statements of one line declare, the line split at
// its separators as its lowering splits it, so that "LOCAL s AS STRING : s
// = 1" declares s alone. A line above the routine (`body` false) adds only
// its GLOBALs; a body line its declarations and FOR counters.
comp_status predeclare_line(comp_status* status, pb_lower_ctx* ctx, const pb_line* line, bool body,
                            pb_declaration_pass pass) {
  string_view rest = line->text;
  while (rest.length > 0) {
    string_view statement = pb_take_statement(&rest);
    if (pb_assigns_declared_variable(ctx, statement)) continue;
    switch (pb_statement_predeclared(statement, body)) {
      case pb_predeclared::no: break;
      case pb_predeclared::declaration:
      case pb_predeclared::global_declaration:
        KX_TRY(pb_parse_declaration_common(status, ctx, statement, line->span, pass));
        break;
      case pb_predeclared::for_counter: KX_TRY(predeclare_counter(status, ctx, statement, &line->span)); break;
    }
  }
  return comp_status_ok(status);
}

// Whether one of the line's statements declares GLOBALs, and whether one
// of those has an initializer.
bool holds_global(string_view text, u8* has_initializer) {
  bool found = false;
  while (text.length > 0) {
    string_view statement = pb_take_statement(&text);
    if (pb_statement_predeclared(statement, false) != pb_predeclared::global_declaration ||
        pb_is_global_memory_statement(statement))
      continue;
    found = true;
    if (pb_find_assignment_eq(statement) != PB_NPOS) *has_initializer = 1;
  }
  return found;
}

// Tells, for lines met in source order, whether a line stands inside a
// routine (from its header to its END line). The routines are listed in
// source order, so one walk past them serves the whole file.
struct routine_walk {
  const pb_frontend* fe;
  u64 next = 0;
  const pb_routine* open = nullptr;

  bool inside(u64 line) {
    if (open && line > open->end_line) open = nullptr;
    for (; !open && next < fe->routines.count; ++next) {
      const pb_routine* r = vector_get<pb_routine>(&fe->routines, next);
      if (r->declare_only || r->end_line < line) continue;
      if (r->header_line > line) break;
      open = r;
    }
    return open != nullptr;
  }
};

// The shapes DIM gives the program's GLOBAL arrays of several dimensions,
// found in one walk of the routines' lines before any routine is lowered,
// so every routine's record of such an array has them, above or below the
// DIM. A DIM gives its own routine's array its bounds where the routine
// declares the name itself (LOCAL, STATIC, a parameter).
struct shape_finder {
  pb_frontend* fe;
  // A DIM of several dimensions, as written.
  struct dim_line {
    const pb_routine* routine;
    string_view name;
    string_view bounds;
    text_span line;
  };
  std::vector<dim_line> dims;
  std::unordered_set<std::string> own_names;  // routine index, ':', name key

  std::string own_key(const pb_routine* routine, string_view name) {
    pb_name_key key(name);
    return std::to_string(routine - vector_get<pb_routine>(&fe->routines, 0)) + ":" +
           std::string(key.key()->data, key.key()->length);
  }

  void read_header(const pb_routine* routine) {
    for (u64 k = 0; k < routine->params.count; ++k) {
      string_view name = vector_get<pb_param>(&routine->params, k)->name;
      u64 open = pb_find_char_top(name, '(');
      own_names.insert(own_key(routine, pb_trim(open == PB_NPOS ? name : string_view{name.data, open})));
    }
  }

  void read_statement(const pb_routine* routine, string_view statement, text_span line) {
    bool dim = pb_starts_with_keyword(statement, "DIM");
    if (!dim && !pb_starts_with_keyword(statement, "LOCAL") && !pb_starts_with_keyword(statement, "STATIC")) return;
    // The names are views into the line; the walk's own texts go with the
    // routine's records.
    pb_for_each_declared_name(fe->scratch ? fe->scratch : fe->module->arena, statement, [&](const pb_named& d) {
      if (!dim) {
        own_names.insert(own_key(routine, d.name));
        return;
      }
      if (!d.sized_array) return;
      string_view after{d.name.data + d.name.length, statement.length - (d.name.data + d.name.length - statement.data)};
      after = pb_trim(after);
      u64 close = pb_find_closing_paren(after, 0);
      if (close == PB_NPOS) return;
      string_view bounds = pb_trim(string_view{after.data + 1, close - 1});
      if (pb_find_char_top(bounds, ',') != PB_NPOS) dims.push_back(dim_line{routine, d.name, bounds, line});
    });
  }

  // A bound read as the DIM reads it outside the routine: a number or an
  // expression of equates.
  bool bound(string_view text, i64* value) {
    bool ok = false;
    *value = pb_parse_i64_sv(text, &ok);
    comp_status quiet{};
    return ok || (text.length > 0 && pb_fold_constant_text(&quiet, fe, text, value));
  }

  // The first DIM of each GLOBAL gives its shape; one whose bounds do not
  // read, or that differ, is refused where it is lowered.
  comp_status record(comp_status* status) {
    for (const dim_line& d : dims) {
      if (own_names.count(own_key(d.routine, d.name)) || !pb_names_unsized_global(fe, d.name)) continue;
      pb_name_key key(d.name);
      std::string name(key.key()->data, key.key()->length);
      if (fe->global_shapes.count(name)) continue;
      auto* shape_dims = arena_new<pb_array_dim>(fe->module->arena, PB_ARRAY_MAX_DIMENSIONS);
      if (!shape_dims) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array dimensions");
      u32 rank = 0;
      u64 count = 0;
      auto read = [&](string_view text, i64* value) { return bound(text, value); };
      if (pb_constant_dimensions(d.bounds, read, shape_dims, &rank, &count)) continue;
      fe->global_shapes[name] = pb_global_shape{rank, shape_dims, d.line};
    }
    return comp_status_ok(status);
  }
};

// Walks the program's lines once, outside the blocks of another language
// and the branches of #IF that are not compiled: `each` is given the line's
// index, the line and the routine it stands in (null outside them).
template <typename Each>
comp_status walk_compiled_lines(comp_status* status, pb_frontend* fe, Each each) {
  routine_walk routines{fe};
  for (u64 i = 0; i < fe->lines.count; ++i) {
    bool module_level = !routines.inside(i);
    u64 block_end = foreign_block_end(fe, i, fe->lines.count);
    if (block_end != i) {
      i = block_end;
      continue;
    }
    const pb_line* line = vector_get<pb_line>(&fe->lines, i);
    if (line->skipped) continue;
    KX_TRY(each(i, line, module_level ? nullptr : routines.open));
  }
  return comp_status_ok(status);
}

// The shapes of the GLOBAL arrays DIM gives several dimensions, once per
// compile, after the declaration scan has recorded the GLOBALs.
comp_status collect_global_shapes(comp_status* status, pb_frontend* fe) {
  if (fe->global_shapes_made) return comp_status_ok(status);
  fe->global_shapes_made = 1;
  shape_finder shapes{fe, {}, {}};
  const pb_routine* header_read = nullptr;
  KX_TRY(walk_compiled_lines(status, fe, [&](u64, const pb_line* line, const pb_routine* routine) {
    if (!routine) return comp_status_ok(status);
    if (routine != header_read) shapes.read_header(header_read = routine);
    for (string_view rest = pb_trim(line->text); rest.length > 0;)
      shapes.read_statement(routine, pb_take_statement(&rest), line->span);
    return comp_status_ok(status);
  }));
  return shapes.record(status);
}

}  // namespace

comp_status pb_collect_global_lines(comp_status* status, pb_frontend* fe) {
  if (fe->global_lines_made) return comp_status_ok(status);
  KX_TRY(vector_init(status, &fe->global_lines, fe->module->arena, sizeof(pb_global_line), 8));
  // A GLOBAL in a branch of #IF that is not compiled is not declared.
  KX_TRY(walk_compiled_lines(status, fe, [&](u64 i, const pb_line* line, const pb_routine* routine) {
    pb_global_line row{i, routine == nullptr, 0};
    if (!holds_global(pb_trim(line->text), &row.has_initializer)) return comp_status_ok(status);
    return vector_push(status, &fe->global_lines, &row);
  }));
  fe->global_lines_made = 1;
  return comp_status_ok(status);
}

const pb_global_shape* pb_global_shape_of(const pb_frontend* fe, string_view name) {
  if (fe->global_shapes.empty()) return nullptr;
  pb_name_key key(name);
  auto found = fe->global_shapes.find(std::string(key.key()->data, key.key()->length));
  return found == fe->global_shapes.end() ? nullptr : &found->second;
}

comp_status pb_predeclare_function_vars(comp_status* status, pb_lower_ctx* ctx) {
  if (!ctx || !ctx->fe || !ctx->routine)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_predeclare_function_vars");
  pb_frontend* fe = ctx->fe;
  u64 first = ctx->routine->first_body_line;
  u64 end = ctx->routine->end_line;
  if (first > fe->lines.count) first = fe->lines.count;
  if (end > fe->lines.count) end = fe->lines.count;
  // The lines with a GLOBAL statement are found once for the whole file, so
  // that each routine does not read all the lines before it again.
  KX_TRY(pb_collect_global_lines(status, fe));
  KX_TRY(collect_global_shapes(status, fe));
  // A GLOBAL line above the routine has one type in every routine: the
  // constants of its type text are read without this routine's names.
  pb_lower_ctx* lowering = fe->lowering;
  fe->lowering = nullptr;
  for (u64 g = 0; g < fe->global_lines.count; ++g) {
    const pb_global_line* row = vector_get<pb_global_line>(&fe->global_lines, g);
    if (row->index >= first) break;
    pb_declaration_pass pass =
        row->module_level ? pb_declaration_pass::ahead_module_global : pb_declaration_pass::ahead_other_routine;
    fe->read_line = row->index + 1;
    comp_status declared = predeclare_line(status, ctx, vector_get<pb_line>(&fe->lines, row->index), false, pass);
    if (!comp_status_is_ok(declared)) {
      fe->lowering = lowering;
      return declared;
    }
  }
  fe->lowering = lowering;
  pb_routine_state* state = pb_routine_state_of(ctx);
  for (u64 i = first; i < end; ++i) {
    u64 block_end = foreign_block_end(fe, i, end);
    if (block_end != i) {
      i = block_end;
      continue;
    }
    // A branch of #IF that is not compiled declares nothing.
    const pb_line* line = vector_get<pb_line>(&fe->lines, i);
    if (line->skipped) continue;
    if (state) state->definition_line = i;
    fe->read_line = i + 1;
    KX_TRY(predeclare_line(status, ctx, line, true, pb_declaration_pass::ahead));
  }
  return comp_status_ok(status);
}

namespace {

// The first 8 bytes of the image of a variable of `type` that starts with
// `value`: an integer as it is, a CUR as its stored form (the amount times
// 10000), a floating kind as its place holds it (a DOUBLE's or EXT's
// double, a SINGLE's float). False for any other value or
// kind, and for an amount a CUR cannot hold.
bool initial_image_bits(const pb_type& type, const pb_value& value, u64* bits) {
  pb_type_kind kind = type.kind;
  bool integer = pb_type_kind_is_integer(kind);
  bool real = pb_type_kind_is_float(kind);
  bool int_const = value.kind == PB_VALUE_INT && value.is_int_const && !value.is_variant;
  bool float_const = value.kind == PB_VALUE_FLOAT && value.is_float_const;
  i64 scaled = 0;
  if (integer && int_const) {
    *bits = static_cast<u64>(value.int_value);
    return true;
  }
  if (kind == PB_TYPE_CUR && int_const) {
    if (!pb_cur_scale_const(static_cast<double>(value.int_value), &scaled) ||
        scaled / PB_CUR_FACTOR != value.int_value)
      return false;
    *bits = static_cast<u64>(scaled);
    return true;
  }
  if (kind == PB_TYPE_CUR && float_const) {
    // A decimal of at most four places is exact as an amount.
    if (value.has_cur_scaled_value) scaled = value.cur_scaled_value;
    else if (!pb_cur_scale_const(value.float_value, &scaled)) return false;
    *bits = static_cast<u64>(scaled);
    return true;
  }
  if (real && (float_const || int_const)) {
    double d = float_const ? value.float_value : static_cast<double>(value.int_value);
    if (pb_slot_ir_type(kind).kind == IR_TYPE_F32) {
      // A SINGLE's place holds the f32, in its first 4 bytes.
      float f = static_cast<float>(d);
      u32 narrow = 0;
      std::memcpy(&narrow, &f, 4);
      *bits = narrow;
      return true;
    }
    std::memcpy(bits, &d, 8);
    return true;
  }
  return false;
}

// Points the variable's storage at the module global `name`, making the
// global (with the initial value, else zero) when it does not exist yet.
comp_status bind_module_global(comp_status* status, pb_lower_ctx* ctx, pb_var* var, string_view name,
                               const pb_value* initial) {
  ir_module* module = ctx->fe->module;
  ir_type ir = pb_slot_ir_type(var->type.kind);
  if (ir_global* existing = ir_module_find_global(module, &name)) {
    existing->is_external = 0;
    ir_value_make_global(&var->storage, &name, &ir);
    var->has_storage = 1;
    return comp_status_ok(status);
  }
  ir_global* g = ir_module_create_global(module, &name, &ir);
  if (!g) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC global create");
  ir_value_make_global(&var->storage, &name, &ir);
  var->has_storage = 1;
  u64 width = pb_global_type_byte_size(&var->type);
  if (width == 0) width = 8;
  u64 local = local_storage_bytes(ctx->fe, &var->type);
  if (local > width) width = local;
  if (width < 8) width = 8;
  u64 bits = 0;
  if (initial && !initial_image_bits(var->type, *initial, &bits)) bits = 0;
  KX_TRY(vector_init(status, &g->initializer, module->arena, 1, width));
  for (u64 i = 0; i < width; ++i) {
    u8 byte = i < 8 ? static_cast<u8>(bits >> (8 * i)) : 0;
    KX_TRY(vector_push(status, &g->initializer, &byte));
  }
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_emit_global_storage(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_value* initial) {
  if (!ctx || !var || !var->is_global || var->name.length == 0 || !ctx->fe || !ctx->fe->module)
    return comp_status_ok(status);
  if (var->type.kind == PB_TYPE_ARRAY) KX_TRY(global_array_storage(status, ctx, var, var->name));
  else KX_TRY(bind_module_global(status, ctx, var, var->name, initial));
  return pb_note_module_owned(status, ctx, var);
}

bool pb_set_initial_image(pb_lower_ctx* ctx, pb_var* var, const pb_value* value) {
  if (!ctx || !var || !value || var->storage.kind != IR_VALUE_GLOBAL || !ctx->fe->module) return false;
  u64 bits = 0;
  if (!initial_image_bits(var->type, *value, &bits)) return false;
  string_view name = pb_global_name(var->storage);
  ir_global* g = ir_module_find_global(ctx->fe->module, &name);
  if (!g || g->initializer.count < 8) return false;
  for (u64 i = 0; i < 8; ++i) *vector_get<u8>(&g->initializer, i) = static_cast<u8>(bits >> (8 * i));
  return true;
}

string_view pb_global_name(const ir_value& address) {
  return string_view{reinterpret_cast<const char*>(address.payload[0]), address.payload[1]};
}

comp_status pb_make_private_flag(comp_status* status, ir_module* module, string_view name, ir_value* address) {
  ir_type i64 = pb_ir_i64();
  ir_global* flag = ir_module_create_global(module, &name, &i64);
  if (!flag) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC global create");
  flag->is_internal = 1;
  KX_TRY(vector_init(status, &flag->initializer, module->arena, 1, 8));
  for (u8 zero = 0; flag->initializer.count < 8;) KX_TRY(vector_push(status, &flag->initializer, &zero));
  ir_value_make_global(address, &name, &i64);
  return comp_status_ok(status);
}

comp_status pb_emit_static_storage(comp_status* status, pb_lower_ctx* ctx, pb_var* var) {
  if (!ctx || !var || var->name.length == 0 || !ctx->fe || !ctx->fe->module || !ctx->routine)
    return comp_status_ok(status);
  if (var->is_global || var->by_reference) return comp_status_ok(status);
  // One cell per routine and name, private to the object; the routine's
  // own name keeps two routines' STATICs of one name apart.
  arena* a = ctx->fe->module->arena;
  string_view name = pb_join_sv(a, pb_join_sv(a, sv(".pb.static."), ctx->routine->name), sv("."));
  name = name.data ? pb_join_sv(a, name, pb_upper_sv(a, var->name)) : name;
  if (!name.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC static name");
  if (var->type.kind == PB_TYPE_ARRAY) {
    // An array's cells: its elements, or its data pointer, count and lower
    // bound.
    KX_TRY(global_array_storage(status, ctx, var, name));
    for (const char* suffix : {"", ".count", ".lbound"}) {
      string_view cell = pb_join_sv(a, name, sv(suffix));
      if (ir_global* g = cell.data ? ir_module_find_global(ctx->fe->module, &cell) : nullptr) g->is_internal = 1;
    }
    return pb_note_module_owned(status, ctx, var);
  }
  KX_TRY(bind_module_global(status, ctx, var, name, nullptr));
  if (ir_global* g = ir_module_find_global(ctx->fe->module, &name)) g->is_internal = 1;
  var->has_const_int = 0;
  var->has_const_float = 0;
  var->has_const_text = 0;
  return pb_note_module_owned(status, ctx, var);
}

}  // namespace korvex
