// How a value crosses a call (pb_call_abi.h): the IR type each kind and
// passing travels in, the conversions on both sides, the THREAD starters
// and the checks of the routines that meet code another compiler built.
#include "frontend/basic/pb_call_abi.h"

#include <string>

#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_wstring.h"

namespace korvex {

namespace {

// An unsigned integer of `bytes` bytes (1, 2 or 4), else the i64.
ir_type int_of_width(u64 bytes) {
  switch (bytes) {
    case 1: return ir_type{IR_TYPE_I8, 8, 0};
    case 2: return ir_type{IR_TYPE_I16, 16, 0};
    case 4: return ir_type{IR_TYPE_I32, 32, 0};
    default: return pb_ir_i64();
  }
}

// The type a value of the kind crosses in by itself, BYVAL or as a
// result: a BYTE, WORD or DWORD in its own width (the convention leaves the
// bits above it undefined), a SINGLE as a 4-byte float, every other kind as
// its values travel in IR (EXT as a double, texts as their address).
ir_type value_type(pb_type_kind kind) {
  if (u32 bits = pb_unsigned_kind_bits(kind)) return int_of_width(bits / 8);
  if (kind == PB_TYPE_SINGLE) return kPbIrF32;
  return pb_ir_from_pb_kind(kind);
}

// A record the convention passes by value in a register or stack slot:
// one of 1, 2, 4 or 8 bytes. Any other size goes as the address of a copy.
bool record_in_register(u64 size) { return size == 1 || size == 2 || size == 4 || size == 8; }


// The name of a kind in a message: its own type word (with its length, or
// ASCIIZ for a STRINGZ without one), or what it is.
std::string kind_word(const pb_type& type) {
  switch (type.kind) {
    case PB_TYPE_UDT: return "TYPE " + std::string(type.name.data, type.name.length);
    case PB_TYPE_CONTAINER: return "container";
    case PB_TYPE_POINTER: return "pointer";
    case PB_TYPE_STRINGZ:
      if (type.fixed_length == 0) return "ASCIIZ";
      break;
    default: break;
  }
  std::string word = pb_type_kind_word(type.kind);
  if (type.fixed_length > 0) word += " * " + std::to_string(type.fixed_length);
  return word;
}

// A kind's name after "a" or "an", as its first letter is read.
std::string a_kind(const pb_type& type) {
  std::string word = kind_word(type);
  bool vowel = !word.empty() && std::string("AEIOU").find(word[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + word;
}

// Whether a value of `type` can cross to or from code another compiler
// built: VARIANTs, OBJECTs and containers are the run time's own objects
// and a WSTRING holds UTF-8, so none of them does; a record, a
// GUID and a WSTRINGZ cross as parameters only, a GUID by reference (a
// routine of the program gives a WSTRINGZ result as the UTF-8 text every
// text result is, where code another compiler built reads UTF-16).
bool crosses_to_foreign(const pb_type& type, bool by_reference, bool result) {
  switch (type.kind) {
    case PB_TYPE_VARIANT:
    case PB_TYPE_OBJECT:
    case PB_TYPE_CONTAINER:
    case PB_TYPE_WSTRING:
      return false;
    case PB_TYPE_GUID:
      return by_reference && !result;
    case PB_TYPE_UDT:
    case PB_TYPE_WSTRINGZ:
      return !result;
    default:
      return true;
  }
}

ir_value zero_of(ir_type type) {
  ir_value zero{};
  if (type.kind == IR_TYPE_F32 || type.kind == IR_TYPE_F64) ir_value_make_const_float(&zero, &type, 0.0);
  else ir_value_make_const_int(&zero, &type, 0);
  return zero;
}

// Whether the routine's code is not the program's own: a DECLARE, whose
// routine another program (a DLL) or another object of the link defines.
bool is_foreign(const pb_routine* routine) { return routine->declare_only; }

u64 record_size(pb_frontend* fe, const pb_param* param) {
  const pb_udt* udt = pb_find_struct(fe, param->type.name);
  return udt ? udt->size : 0;
}

}  // namespace

pb_abi_param pb_abi_param_of(pb_frontend* fe, const pb_param* param) {
  pb_type_kind kind = param->type.kind;
  if (param->by_reference || pb_param_is_array(param)) return {pb_abi_way::place, pb_ir_ptr()};
  // A BYVAL GUID goes as the address of its 16 bytes, which the routine
  // copies on entry (only the program's own routines take one).
  if (kind == PB_TYPE_GUID) return {pb_abi_way::value, pb_ir_ptr()};
  if (kind == PB_TYPE_UDT) {
    u64 size = record_size(fe, param);
    if (record_in_register(size)) return {pb_abi_way::record_bits, int_of_width(size)};
    return {pb_abi_way::record_copy, pb_ir_ptr()};
  }
  return {pb_abi_way::value, value_type(kind)};
}

ir_type pb_abi_result_type(const pb_routine* routine) {
  if (routine->is_sub) return pb_ir_i64();
  return value_type(routine->return_type.kind);
}

ir_type pb_abi_place_type(pb_type_kind kind) {
  if (u32 bits = pb_unsigned_kind_bits(kind)) return int_of_width(bits / 8);
  return pb_slot_ir_type(kind);
}

bool pb_abi_place_holds(pb_type_kind kind, u64 bytes) { return bytes * 8 >= pb_abi_place_type(kind).bits; }

bool pb_abi_param_holds_text_copy(const pb_param* param) {
  pb_type_kind kind = param->type.kind;
  return !param->by_reference && !pb_param_is_array(param) && (kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ) &&
         param->type.fixed_length == 0;
}

bool pb_abi_lends_whole_text(const pb_param* param) {
  if (!param) return false;
  pb_type_kind kind = param->type.kind;
  return param->by_reference && (kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ) && param->type.fixed_length == 0;
}

ir_value pb_abi_pass_argument(pb_lower_ctx* ctx, const pb_routine* routine, const pb_param* param,
                              const ir_value& made, text_span span) {
  if (!routine || !param) return made;
  pb_abi_param crossing = pb_abi_param_of(ctx->fe, param);
  switch (crossing.way) {
    case pb_abi_way::value: {
      // Only numbers change their form; an address stays what it is.
      bool number = made.type.kind != IR_TYPE_PTR && crossing.ir.kind != IR_TYPE_PTR;
      return number ? pb_emit_cast_to(ctx, made, crossing.ir, span) : made;
    }
    case pb_abi_way::place:
      return made;
    case pb_abi_way::record_bits:
      // An optional record left out is given as no address: its bytes are 0.
      if (made.kind == IR_VALUE_CONST_INT) return zero_of(crossing.ir);
      return pb_load(ctx, made, crossing.ir, span);
    case pb_abi_way::record_copy: {
      // A routine of the program copies the record it is given on entry;
      // code another compiler built may write into the one it gets, which
      // must not be the caller's record.
      if (!is_foreign(routine) || made.kind == IR_VALUE_CONST_INT) return made;
      u64 size = record_size(ctx->fe, param);
      ir_value copy = pb_emit_entry_block(ctx, size, span);
      pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {copy, made, pb_i64_const(static_cast<i64>(size))}, &span);
      return copy;
    }
  }
  internal_error("pb_abi_pass_argument", "way %u of a parameter is not known", static_cast<u32>(crossing.way));
}

pb_value pb_abi_take_result(pb_lower_ctx* ctx, const pb_routine* routine, const ir_value& result, text_span span) {
  pb_type_kind returns = routine && !routine->is_sub ? routine->return_type.kind : PB_TYPE_INVALID;
  // A CUR result crosses as its amount times 10000.
  if (returns == PB_TYPE_CUR) return pb_cur_value(ctx, result, span);
  pb_value v{};
  v.has_ir = 1;
  if (pb_type_kind_is_float(returns)) {
    v.kind = PB_VALUE_FLOAT;
    v.is_single = returns == PB_TYPE_SINGLE;
    v.ir = pb_emit_cast_to(ctx, result, pb_ir_f64(), span);
  } else if (pb_type_kind_is_text(returns) || returns == PB_TYPE_VARIANT ||
             (pb_type_kind_holds_text(returns) && !is_foreign(routine))) {
    // A FUNCTION of the program hands its result text or VARIANT over to
    // the caller (its own result variable is not released when it returns;
    // a STRINGZ * n result is a new text made from its buffer). A DLL's
    // text stays the DLL's (a BASIC DLL's only until the routine's next
    // call): the caller copies it at once.
    v.kind = PB_VALUE_STRING;
    v.is_variant = returns == PB_TYPE_VARIANT;
    pb_value_take_text_kind(&v, returns);
    v.owned = 1;
    v.ir = is_foreign(routine) ? pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {result}, &span) : result;
  } else if (returns == PB_TYPE_STRINGZ) {
    // An ASCIIZ result is the address of a text the routine keeps: the
    // caller takes a copy of the text (none for a null address), of a
    // STRINGZ * n result what the kind holds, n - 1 characters.
    ir_value text = result;
    if (i64 n = routine->return_type.fixed_length; n > 0) {
      text = pb_emit_entry_block(ctx, static_cast<u64>(n), span);
      pb_call_routine(ctx, "bestof_strcpy_n", pb_ir_ptr(), {text, result, pb_i64_const(n)}, &span);
    }
    v.kind = PB_VALUE_STRING;
    v.owned = 1;
    v.ir = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {text}, &span);
  } else {
    v.kind = PB_VALUE_INT;
    v.ir = pb_emit_cast_to(ctx, result, pb_ir_i64(), span);
  }
  return v;
}

ir_value pb_abi_receive_parameter(pb_lower_ctx* ctx, const pb_param* param, const ir_value& arrived,
                                  text_span span) {
  pb_abi_param crossing = pb_abi_param_of(ctx->fe, param);
  if (crossing.way == pb_abi_way::record_bits) {
    // The record's bytes arrived in a register: they get a place, from
    // which the routine copies its record as from any caller's.
    ir_value bytes = pb_emit_entry_block(ctx, record_size(ctx->fe, param), span);
    pb_emit_store(ctx, bytes, arrived, span);
    return bytes;
  }
  if (crossing.way != pb_abi_way::value || arrived.type.kind == IR_TYPE_PTR) return arrived;
  return pb_emit_cast_to(ctx, arrived, pb_ir_from_pb_kind(param->type.kind), span);
}

ir_value pb_abi_give_result(pb_lower_ctx* ctx, const ir_value& result, text_span span) {
  return pb_emit_cast_to(ctx, result, pb_abi_result_type(ctx->routine), span);
}

comp_status pb_abi_whole_text_block(comp_status* status, pb_lower_ctx* ctx, pb_type_kind kind, const pb_value* value,
                                    text_span span, ir_value* out) {
  pb_value narrowed{};
  KX_TRY(pb_value_wide_to_text(status, ctx, value, span, &narrowed));
  ir_value text{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &narrowed, span, &text));
  ir_type i64 = pb_ir_i64();
  ir_value length = pb_call_routine(ctx, "bestof_strlen", i64, {text}, &span);
  ir_value one = pb_i64_const(1), two = pb_i64_const(2), units{}, bytes{};
  ir_builder_emit_binary(&units, &ctx->builder, IR_OP_ADD, &i64, &length, &one, &span);
  bool wide = kind == PB_TYPE_WSTRINGZ;
  if (wide) ir_builder_emit_binary(&bytes, &ctx->builder, IR_OP_MUL, &i64, &units, &two, &span);
  else bytes = units;
  ir_value block = pb_call_routine(ctx, "malloc", pb_ir_ptr(), {bytes}, &span);
  pb_call_routine(ctx, wide ? "bestof_wstrcpy_n" : "bestof_strcpy_n", pb_ir_ptr(), {block, text, units}, &span);
  *out = block;
  return pb_release_used_text(status, ctx, &narrowed, &text, span);
}

// ---------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------

namespace {

// Whether a thread hands the parameter a text buffer: the address of a
// copy of the whole text in the parameter's encoding, which the routine
// copies from on entry as from any caller's text (an ASCIIZ or WSTRINGZ, with
// or without a length), and which its starter frees when it returns.
bool thread_text_buffer(const pb_param* p) {
  return p->type.kind == PB_TYPE_STRINGZ || p->type.kind == PB_TYPE_WSTRINGZ;
}

// Why no thread can be handed the routine's parameters, empty when one can:
// a thread is given one 64-bit word for each (at most PB_THREAD_MAX_VALUES),
// which holds a number, the address of a text the routine then owns or of a
// text buffer (thread_text_buffer). A kind refused is named.
std::string thread_refusal(const pb_routine* routine) {
  if (routine->params.count > PB_THREAD_MAX_VALUES) return "a routine started on a thread takes at most six parameters";
  for (u64 i = 0; i < routine->params.count; ++i) {
    const pb_param* p = vector_get<pb_param>(&routine->params, i);
    if (p->by_reference || pb_param_is_array(p))
      return "a routine started on a thread takes its parameters BYVAL: the thread may outlive the caller's place";
    pb_type_kind kind = p->type.kind;
    bool number = pb_type_is_intlike(&p->type) || pb_type_kind_is_float(kind) || kind == PB_TYPE_POINTER;
    bool text = pb_type_kind_is_text(kind) || thread_text_buffer(p);
    if (!number && !text)
      return "a routine started on a thread takes numbers and texts, not " + a_kind(p->type) + " parameter";
  }
  return {};
}

// Whether the thread can start at the routine itself: it takes the words as
// they are (BYVAL integers, which the thread's registers and stack slots
// hold) and its result is the exit code (a SUB's 0, an integer of 64 bits;
// a CUR's is its stored form, a narrower one leaves the bits above it
// undefined).
bool starts_itself(pb_frontend* fe, const pb_routine* routine) {
  for (u64 i = 0; i < routine->params.count; ++i) {
    ir_type crossing = pb_abi_param_of(fe, vector_get<pb_param>(&routine->params, i)).ir;
    if (crossing.kind < IR_TYPE_I8 || crossing.kind > IR_TYPE_I64) return false;
  }
  return routine->is_sub ||
         (pb_abi_result_type(routine).kind == IR_TYPE_I64 && routine->return_type.kind != PB_TYPE_CUR);
}

// The word for a parameter of `kind` given `value` (null: none given): a
// float's bits, a text of the thread's own (the routine releases it, or its
// starter does), an integer.
comp_status thread_word(comp_status* status, pb_lower_ctx* ctx, const pb_param* param, const pb_value* value,
                        text_span span, ir_value* word) {
  ir_type i64 = pb_ir_i64();
  pb_type_kind kind = param->type.kind;
  bool buffer = thread_text_buffer(param);
  if ((buffer || pb_type_kind_is_text(kind)) && value && !pb_value_is_text(value) && !value->is_variant)
    return pb_report(status, ctx, span, "the routine started on the thread takes a text here, not a number");
  if (buffer) {
    pb_value empty{};
    empty.kind = PB_VALUE_STRING;
    empty.is_string_const = 1;
    empty.has_ir = 1;
    pb_make_string_literal(&empty.ir, ctx, sv(""));
    ir_value block{};
    KX_TRY(pb_abi_whole_text_block(status, ctx, kind, value ? value : &empty, span, &block));
    ir_builder_emit_cast(word, &ctx->builder, &block, &i64, &span);
    return comp_status_ok(status);
  }
  if (pb_type_kind_is_text(kind)) {
    ir_value text = pb_null_ptr();
    if (value) {
      pb_value narrowed{};
      KX_TRY(pb_value_wide_to_text(status, ctx, value, span, &narrowed));
      KX_TRY(pb_value_require_ptr_ir(status, ctx, &narrowed, span, &text));
      if (!pb_value_owns_text(&narrowed)) {
        ir_value used = text;
        text = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {used}, &span);
        KX_TRY(pb_release_used_text(status, ctx, &narrowed, &used, span));
      }
    } else {
      text = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {pb_null_ptr()}, &span);
    }
    ir_builder_emit_cast(word, &ctx->builder, &text, &i64, &span);
    return comp_status_ok(status);
  }
  if (value && pb_value_is_text(value) && !value->is_variant)
    return pb_report(status, ctx, span, "the routine started on the thread takes a number here, not a text");
  if (pb_type_kind_is_float(kind)) {
    ir_value f{};
    if (value) KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &f));
    else f = zero_of(pb_ir_f64());
    ir_builder_emit_bitcast(word, &ctx->builder, &f, &i64, &span);
  } else if (!value) {
    *word = pb_i64_const(0);
  } else if (kind == PB_TYPE_CUR) {
    KX_TRY(pb_value_require_cur_ir(status, ctx, value, span, word));
  } else {
    ir_value n{};
    KX_TRY(pb_value_require_int_ir(status, ctx, value, span, &n));
    *word = pb_as_i64(ctx, &n, &span);
  }
  if (value) KX_TRY(pb_release_used_text(status, ctx, value, &value->ir, span));
  return comp_status_ok(status);
}

// The starter of a routine a thread cannot start at: a routine of one word
// for each parameter that gives each to `routine` as its parameter's kind
// crosses (a float's bits as the float, a text's address as the text, an
// integer in its width) and returns the whole part of the routine's result
// as the thread's exit code.
comp_status make_starter(comp_status* status, pb_lower_ctx* ctx, const pb_routine* routine, string_view name,
                         text_span span) {
  ir_module* module = ctx->fe->module;
  ir_type i64 = pb_ir_i64();
  ir_function* starter = ir_module_create_function(module, &name, &i64);
  if (!starter) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC thread starter");
  starter->is_internal = 1;
  u64 count = routine->params.count;
  for (u64 i = 0; i < count; ++i) {
    string_view word_name = vector_get<pb_param>(&routine->params, i)->name;
    KX_TRY(ir_function_add_parameter(status, starter, &word_name, &i64));
  }
  ir_builder b{};
  KX_TRY(ir_builder_init(status, &b, module));
  string_view entry_name = sv("entry");
  ir_basic_block* entry = ir_function_create_block(starter, &entry_name);
  comp_status s = entry ? comp_status_ok(status) : comp_status_fail(status, STATUS_NO_MEMORY, "BASIC thread starter");
  if (comp_status_is_ok(s)) {
    ir_builder_set_function(&b, starter);
    ir_builder_set_block(&b, entry);
    ir_value args[PB_THREAD_MAX_VALUES];
    for (u64 i = 0; i < count; ++i) {
      const pb_param* p = vector_get<pb_param>(&routine->params, i);
      ir_type crossing = pb_abi_param_of(ctx->fe, p).ir;
      ir_value word{};
      ir_builder_emit_arg(&word, &b, static_cast<u32>(i), &i64, &span);
      if (pb_type_kind_is_float(p->type.kind)) {
        ir_type f64 = pb_ir_f64();
        ir_value f{};
        ir_builder_emit_bitcast(&f, &b, &word, &f64, &span);
        if (crossing.kind == IR_TYPE_F64) args[i] = f;
        else ir_builder_emit_cast(&args[i], &b, &f, &crossing, &span);
      } else {
        ir_builder_emit_cast(&args[i], &b, &word, &crossing, &span);
      }
    }
    ir_type returns = pb_abi_result_type(routine);
    string_view callee = routine->name;
    ir_value result{}, code{};
    ir_builder_emit_call(&result, &b, &callee, &returns, args, count, &span);
    // A routine that takes no text of its own (an exported one copies what
    // it is given) leaves the thread's texts to the starter, as every
    // routine leaves the text buffers it copied from.
    for (u64 i = 0; i < count; ++i) {
      const pb_param* p = vector_get<pb_param>(&routine->params, i);
      bool buffer = thread_text_buffer(p);
      if (!buffer && (!pb_type_kind_is_text(p->type.kind) || pb_param_handed_over(routine, p))) continue;
      string_view release = sv(buffer ? "free" : "bestof_str_free");
      ir_type none = pb_ir_void();
      ir_value ignored{};
      ir_builder_emit_call(&ignored, &b, &release, &none, &args[i], 1, &span);
    }
    // The exit code is the result's whole part: a CUR's amount, not its
    // stored form.
    ir_value scale = pb_i64_const(PB_CUR_FACTOR);
    if (routine->is_sub) code = pb_i64_const(0);
    else if (routine->return_type.kind == PB_TYPE_CUR)
      ir_builder_emit_binary(&code, &b, IR_OP_DIV, &i64, &result, &scale, &span);
    else if (returns.kind == IR_TYPE_I64) code = result;
    else ir_builder_emit_cast(&code, &b, &result, &i64, &span);
    s = ir_builder_emit_return(status, &b, 1, &code, &span);
  }
  if (comp_status_is_ok(s) && !comp_status_is_ok(b.failure)) s = *status = b.failure;
  ir_builder_dispose(&b);
  return s;
}

}  // namespace

comp_status pb_abi_thread_start(comp_status* status, pb_lower_ctx* ctx, pb_routine* routine, const pb_value* values,
                                u64 count, u64 most, text_span span, ir_value* entry, ir_value* words) {
  pb_frontend* fe = ctx->fe;
  if (std::string why = thread_refusal(routine); !why.empty())
    return pb_report_named(status, ctx, span, why, routine->name);
  u64 params = routine->params.count;
  if (params > most)
    return pb_report_named(status, ctx, span, "THREAD CREATE hands its routine one value: XTHREAD CREATE hands more",
                           routine->name);
  u64 needed = 0;
  for (u64 i = 0; i < params; ++i) needed += vector_get<pb_param>(&routine->params, i)->optional ? 0 : 1;
  if (count < needed || count > params) {
    std::string message = std::string(count < needed ? "too few" : "too many") + " values for the routine: it takes " +
                          std::to_string(params) + (params == 1 ? " parameter" : " parameters") +
                          (needed < params ? " (" + std::to_string(needed) + " not OPTIONAL)" : std::string()) +
                          ", the statement hands it " + std::to_string(count);
    return pb_report_named(status, ctx, span, message, routine->name);
  }
  for (u64 i = 0; i < params; ++i) {
    const pb_param* param = vector_get<pb_param>(&routine->params, i);
    KX_TRY(thread_word(status, ctx, param, i < count ? &values[i] : nullptr, span, &words[i]));
  }
  string_view target = routine->name;
  if (!starts_itself(fe, routine)) {
    // A local symbol named after the routine, which no BASIC name can take.
    target = pb_join_sv(fe->module->arena, sv(".pb.thread."), routine->name);
    if (!target.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC thread starter");
    if (!ir_module_find_function(fe->module, &target)) KX_TRY(make_starter(status, ctx, routine, target, span));
  }
  ir_type ptr = pb_ir_ptr();
  ir_value_make_global(entry, &target, &ptr);
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// Checks of the routines
// ---------------------------------------------------------------------------

namespace {

// Why the parameter cannot be given by code another compiler built, empty
// when it can.
std::string param_refusal(const pb_param* p) {
  if (pb_param_is_array(p))
    return "an array parameter cannot cross to or from code another compiler built (pass its first element BYREF)";
  if (crosses_to_foreign(p->type, p->by_reference, false)) return {};
  return std::string(p->by_reference ? "a BYREF " : "a BYVAL ") + kind_word(p->type) +
         " parameter cannot cross to or from code another compiler built";
}

comp_status refuse_crossing(comp_status* status, pb_frontend* fe, const pb_routine* r) {
  // A parameter or result refused names the parameter or the routine.
  for (u64 i = 0; i < r->params.count; ++i) {
    const pb_param* p = vector_get<pb_param>(&r->params, i);
    std::string why = param_refusal(p);
    if (!why.empty())
      KX_TRY(pb_diag_named(status, fe, r->span, why.c_str(), pb_param_is_array(p) ? pb_param_array_name(p) : p->name));
  }
  // A record result of the program's own routine is refused whatever
  // calls it (pb_abi_check_routines).
  bool own_record = !r->declare_only && r->return_type.kind == PB_TYPE_UDT;
  if (!own_record) {
    std::string why = pb_abi_result_refusal(r);
    if (!why.empty()) KX_TRY(pb_diag_named(status, fe, r->span, why.c_str(), r->name));
  }
  return comp_status_ok(status);
}

bool same_type(const pb_type& a, const pb_type& b) {
  return a.kind == b.kind && a.fixed_length == b.fixed_length && (a.kind != PB_TYPE_UDT || pb_sv_ieq(a.name, b.name));
}

// Whether a DECLARE says what the routine of the program says: SUB or
// FUNCTION, result, and each parameter's kind and passing.
bool declare_agrees(const pb_routine* declared, const pb_routine* own) {
  if (declared->is_sub != own->is_sub || declared->params.count != own->params.count) return false;
  if (!own->is_sub && !same_type(declared->return_type, own->return_type)) return false;
  for (u64 i = 0; i < own->params.count; ++i) {
    const pb_param* d = vector_get<pb_param>(&declared->params, i);
    const pb_param* o = vector_get<pb_param>(&own->params, i);
    if (!same_type(d->type, o->type) || d->by_reference != o->by_reference ||
        pb_param_is_array(d) != pb_param_is_array(o))
      return false;
  }
  return true;
}

// Whether two DECLAREs of one name announce one routine: the same DLL
// (any case) and symbol or ordinal, and the same header.
bool declares_agree(const pb_routine* first, const pb_routine* again) {
  return pb_sv_ieq(first->library, again->library) && sv_equal(first->alias, again->alias) &&
         first->by_ordinal == again->by_ordinal && first->ordinal == again->ordinal && declare_agrees(again, first);
}

}  // namespace

std::string pb_abi_result_refusal(const pb_routine* routine) {
  if (routine->is_sub || crosses_to_foreign(routine->return_type, false, true)) return {};
  return a_kind(routine->return_type) + " result cannot cross to or from code another compiler built";
}

std::string pb_abi_callback_refusal(const pb_routine* routine) {
  for (u64 i = 0; i < routine->params.count; ++i) {
    std::string why = param_refusal(vector_get<pb_param>(&routine->params, i));
    if (!why.empty()) return why;
  }
  return pb_abi_result_refusal(routine);
}

comp_status pb_abi_check_routines(comp_status* status, pb_frontend* fe) {
  for (u64 i = 0; i < fe->routines.count; ++i) {
    const pb_routine* r = vector_get<pb_routine>(&fe->routines, i);
    if ((r->declare_only && r->library.length > 0) || r->exported) KX_TRY(refuse_crossing(status, fe, r));
    if (r->runs_on_thread)
      if (std::string why = thread_refusal(r); !why.empty())
        KX_TRY(pb_diag_named(status, fe, r->span, why.c_str(), r->name));
    // A DLL's entry runs its PBMAIN when the DLL is loaded, with nothing to
    // give it (pb_outside.h).
    if (fe->is_dll && !r->declare_only && pb_sv_ieq_cstr(r->name, "PBMAIN") && r->params.count > 0)
      KX_TRY(pb_diag_named(status, fe, r->span, "PBMAIN of a DLL runs when the DLL is loaded and takes no parameters",
                           r->name));
    // A FUNCTION of the program gives a number or a text: its result
    // variable cannot hand a record over.
    if (!r->declare_only && !r->is_sub && r->return_type.kind == PB_TYPE_UDT) {
      std::string message = "a FUNCTION cannot give a record: " + a_kind(r->return_type) +
                            " result is not built (lend the record BYREF instead)";
      // The sink keeps the message by reference: it lives in the module's arena.
      string_view kept = pb_arena_sv(fe->module->arena, string_view{message.data(), message.size()});
      KX_TRY(pb_diag_named(status, fe, r->span, kept.data ? kept.data : "DECLARE differs from the first DECLARE",
                           r->name));
    }
    if (!r->declare_only) continue;
    const pb_routine* own = pb_find_function(fe, r->name);
    if (own && !own->declare_only && !declare_agrees(r, own))
      KX_TRY(pb_diag_named(status, fe, r->span, "DECLARE differs from the program's own routine of that name",
                           r->name));
    // Of two DECLAREs of one name a call would reach the first alone.
    if (own && own->declare_only && own != r && !declares_agree(own, r)) {
      std::string message = "DECLARE differs from the DECLARE of that name at " + pb_line_text(fe, own->span, r->span);
      KX_TRY(pb_diag_named(status, fe, r->span, message.c_str(), r->name));
    }
  }
  return comp_status_ok(status);
}

}  // namespace korvex
