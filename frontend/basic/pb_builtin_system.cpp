// Builtins that reach the program's surroundings: date and time, files and
// directories, memory and pointers, system, console and errors, VARIANTs,
// objects and GUIDs, and the names that only yield a fixed constant.
//
// Each entry takes the call whenever its name matches. Arguments that do
// not fit give the entry's default with status ok. A failed conversion
// either passes its status on or gives the default, as each entry says; its
// diagnostic is in the sink in both cases.
#include <string>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_call_abi.h"
#include "frontend/basic/pb_builtin_fold.h"
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_outside.h"

namespace korvex {

namespace {

bool str(const pb_value* v) { return pb_builtin_is_string(v); }
bool int_const(const pb_value* v) { return pb_builtin_is_int_const(v); }

comp_status zero(comp_status* status, pb_value* out) { return pb_builtin_int(status, out, 0); }
comp_status empty(comp_status* status, pb_builtin_args* call, pb_value* out) {
  return pb_builtin_empty_string(status, call, out);
}

const char* pick(string_view name, std::initializer_list<std::pair<const char*, const char*>> rows) {
  for (const auto& row : rows)
    if (pb_sv_ieq_cstr(name, row.first)) return row.second;
  return rows.begin()->second;
}

// ---------------------------------------------------------------------------
// Date and time
// ---------------------------------------------------------------------------

comp_status date_clock_text(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pb_sv_ieq_cstr(call->name, "DATE$") ? "bestof_get_date" : "bestof_get_time";
  return pb_builtin_string_call(status, call, routine, nullptr, 0, out);
}

comp_status date_timer(comp_status* status, pb_builtin_args* call, pb_value* out) {
  return pb_builtin_float_call(status, call, "bestof_timer", nullptr, 0, out);
}

// NOW: a run-time text that the program does not own.
comp_status date_now(comp_status* status, pb_builtin_args* call, pb_value* out) {
  ir_value result = pb_builtin_emit_call(call, "bestof_now", pb_ir_ptr(), nullptr, 0);
  return pb_builtin_ir_result(status, out, PB_VALUE_STRING, &result);
}

// DAYNAME$ and MONTHNAME$: a constant index folds, any other integer goes
// to the run-time routine of the same names.
comp_status date_names(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool day = pb_sv_ieq_cstr(call->name, "DAYNAME$");
  if (call->argc < 1) return empty(status, call, out);
  if (int_const(call->arg1)) {
    i64 index = call->arg1->int_value;
    std::string_view name = day ? pb_builtin_fold_day_name(index) : pb_builtin_fold_month_name(index);
    return pb_builtin_text_result(status, call, name, "string alloc", out);
  }
  ir_value index{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &index)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, day ? "bestof_dayname" : "bestof_monthname", &index, 1, out);
}

// Date arithmetic: `kinds` gives each routine argument ('p' text, 'i'
// integer); a text first argument must be a string.
comp_status date_arithmetic(comp_status* status, pb_builtin_args* call, pb_value* out) {
  static constexpr struct {
    const char* name;
    const char* routine;
    const char* kinds;
    bool is_float;
  } kRows[] = {{"DATEADD", "bestof_dateadd", "pii", false},     {"DATEDIFF", "bestof_datediff", "pii", false},
               {"DATEPART", "bestof_datepart", "pi", false},    {"DATESERIAL", "bestof_dateserial", "iii", false},
               {"DATEVALUE", "bestof_datevalue", "p", false},   {"TIMESERIAL", "bestof_timeserial", "iii", true},
               {"TIMEVALUE", "bestof_timevalue", "p", true}};
  auto row = kRows[0];
  for (const auto& r : kRows)
    if (pb_sv_ieq_cstr(call->name, r.name)) {
      row = r;
      break;
    }
  auto fallback = [&]() { return row.is_float ? pb_builtin_float(status, out, 0.0) : zero(status, out); };
  u64 count = std::char_traits<char>::length(row.kinds);
  if (call->argc < count) return fallback();
  if (row.kinds[0] == 'p' && !str(call->arg1)) return fallback();
  ir_value args[3];
  for (u64 i = 0; i < count; ++i) {
    const pb_value* v = pb_builtin_arg(call, i);
    bool ok = row.kinds[i] == 'p' ? pb_builtin_to_ptr(status, call, v, &args[i]) : pb_builtin_to_i64(status, call, v, &args[i]);
    if (!ok) return fallback();
  }
  if (row.is_float) return pb_builtin_float_call(status, call, row.routine, args, count, out);
  return pb_builtin_int_call(status, call, row.routine, args, count, out);
}

comp_status date_timebase(comp_status* status, pb_builtin_args*, pb_value* out) {
  return pb_builtin_int(status, out, 1);
}

// ---------------------------------------------------------------------------
// Files and directories
// ---------------------------------------------------------------------------

// LOF, EOF, LOC, SEEK, FLUSH and SETEOF of a file number: the number is a
// constant from 1 to 16, as in the file statements, and the routine gets
// the handle held in that number's cell of the routine.
comp_status file_number_state(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pick(call->name, {{"LOF", "bestof_fsize"},
                                          {"EOF", "bestof_feof"},
                                          {"LOC", "bestof_loc"},
                                          {"SEEK", "bestof_fpos"},
                                          {"FLUSH", "bestof_flush"},
                                          {"SETEOF", "bestof_seteof"}});
  if (call->argc != 1) return zero(status, out);
  if (!int_const(call->arg1) || call->arg1->int_value < 1 ||
      call->arg1->int_value > static_cast<i64>(PB_MAX_FILE_NUMBER)) {
    KX_TRY(pb_diag_fn(status, call->ctx, call->span, "file number must be a constant from 1 to 16"));
    return zero(status, out);
  }
  ir_value handle = pb_load_file_handle(call->ctx, static_cast<u64>(call->arg1->int_value), &call->span);
  return pb_builtin_int_call(status, call, routine, &handle, 1, out);
}

// FREEFILE: the lowest file number that no open file of the routine holds.
// The run-time routine tests each of the routine's cells (0 until an OPEN);
// with all sixteen open it raises error 67 (Too many files) and gives 0.
comp_status file_free_number(comp_status* status, pb_builtin_args* call, pb_value* out) {
  ir_value args[2] = {pb_file_cells(call->ctx, &call->span),
                      pb_builtin_i64_const(static_cast<i64>(PB_MAX_FILE_NUMBER))};
  return pb_builtin_int_call(status, call, "bestof_freefile", args, 2, out);
}

// INPUT$(n [, [#]f]): the next n characters of file number f, or of the
// console (standard input) without one.
comp_status file_input_chars(comp_status* status, pb_builtin_args* call, pb_value* out) {
  ir_value args[2];
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[1])) return *status;
  if (call->argc == 1) return pb_builtin_string_call(status, call, "bestof_console_read_chars", &args[1], 1, out);
  if (!int_const(call->arg2) || call->arg2->int_value < 1 ||
      call->arg2->int_value > static_cast<i64>(PB_MAX_FILE_NUMBER))
    return pb_report(status, call->ctx, call->span, "file number must be a constant from 1 to 16");
  args[0] = pb_load_file_handle(call->ctx, static_cast<u64>(call->arg2->int_value), &call->span);
  return pb_builtin_string_call(status, call, "bestof_read_str", args, 2, out);
}

// KILL, MKDIR, CHDIR, RMDIR: one path; a failed conversion passes on.
comp_status file_path_action(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pick(call->name, {{"KILL", "bestof_kill"},
                                          {"MKDIR", "bestof_mkdir"},
                                          {"CHDIR", "bestof_chdir"},
                                          {"RMDIR", "bestof_rmdir"}});
  if (call->argc < 1 || !str(call->arg1)) return zero(status, out);
  ir_value path{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &path)) return *status;
  return pb_builtin_int_call(status, call, routine, &path, 1, out);
}

// NAME and FILECOPY: two paths; a failed conversion passes on.
comp_status file_two_paths(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pb_sv_ieq_cstr(call->name, "NAME") ? "bestof_name" : "bestof_filecopy";
  if (call->argc < 2 || !str(call->arg1) || !str(call->arg2)) return zero(status, out);
  ir_value args[2];
  if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0]) || !pb_builtin_to_ptr(status, call, call->arg2, &args[1]))
    return *status;
  return pb_builtin_int_call(status, call, routine, args, 2, out);
}

// DIR$: a run-time text that the program does not own. DIR$ without an
// argument gives the next name that the last pattern matches.
comp_status file_dir(comp_status* status, pb_builtin_args* call, pb_value* out) {
  ir_value pattern{};
  if (call->argc == 0) {
    ir_type ptr = pb_ir_ptr();
    ir_value_make_const_int(&pattern, &ptr, 0);
  } else if (!str(call->arg1)) {
    return empty(status, call, out);
  } else if (!pb_builtin_to_ptr(status, call, call->arg1, &pattern)) {
    return *status;
  }
  ir_value result = pb_builtin_emit_call(call, "bestof_dir", pb_ir_ptr(), &pattern, 1);
  return pb_builtin_ir_result(status, out, PB_VALUE_STRING, &result);
}

// ISFILE, ISFOLDER, FILEATTR, GETATTR, DISKFREE, DISKSIZE: one path; a
// failed conversion gives 0.
comp_status file_path_query(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pick(call->name, {{"ISFILE", "bestof_isfile"},
                                          {"ISFOLDER", "bestof_isfolder"},
                                          {"FILEATTR", "bestof_fileattr"},
                                          {"GETATTR", "bestof_getattr"},
                                          {"DISKFREE", "bestof_diskfree"},
                                          {"DISKSIZE", "bestof_disksize"}});
  if (call->argc < 1 || !str(call->arg1)) return zero(status, out);
  ir_value path{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &path)) return zero(status, out);
  return pb_builtin_int_call(status, call, routine, &path, 1, out);
}

comp_status file_setattr(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2 || !str(call->arg1)) return zero(status, out);
  ir_value args[2];
  if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
    return zero(status, out);
  return pb_builtin_int_call(status, call, "bestof_setattr", args, 2, out);
}

// One integer argument to an integer routine, 0 when it does not convert:
// WIDTH, HEAPALLOC .., GLOBALALLOC .., METRICS.
comp_status one_integer_call(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pick(call->name, {{"WIDTH", "bestof_width"},
                                          {"HEAPALLOC", "bestof_heapalloc"},
                                          {"HEAPFREE", "bestof_heapfree"},
                                          {"HEAPSIZE", "bestof_heapsize"},
                                          {"GLOBALALLOC", "bestof_global_alloc"},
                                          {"GLOBALFREE", "bestof_global_free"},
                                          {"GLOBALLOCK", "bestof_global_lock"},
                                          {"GLOBALUNLOCK", "bestof_global_unlock"},
                                          {"GLOBALSIZE", "bestof_global_size"},
                                          {"GLOBALHANDLE", "bestof_global_handle"},
                                          {"GLOBALFLAGS", "bestof_global_flags"},
                                          {"METRICS", "bestof_metrics"}});
  if (call->argc < 1) return zero(status, out);
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return zero(status, out);
  return pb_builtin_int_call(status, call, routine, &value, 1, out);
}

// No argument to an integer routine; any arguments are ignored: RESET,
// HEAPNEW, HEAPAVAIL, ISWIN, ERL, ERR, ERROR.
comp_status no_argument_call(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pick(call->name, {{"RESET", "bestof_reset"},
                                          {"HEAPNEW", "bestof_heapnew"},
                                          {"HEAPAVAIL", "bestof_heapavail"},
                                          {"ISWIN", "bestof_iswin"},
                                          {"ERL", "bestof_erl"},
                                          {"ERR", "bestof_err"},
                                          {"ERROR", "bestof_err"}});
  return pb_builtin_int_call(status, call, routine, nullptr, 0, out);
}

// No argument to a string routine; any arguments are ignored: CURDIR$,
// COMMAND$, INKEY$, WAITKEY$.
comp_status no_argument_text(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pick(call->name, {{"CURDIR$", "bestof_curdir"},
                                          {"COMMAND$", "bestof_command_line"},
                                          {"INKEY$", "bestof_console_read_key"},
                                          {"WAITKEY$", "bestof_console_wait_key"}});
  return pb_builtin_string_call(status, call, routine, nullptr, 0, out);
}

comp_status file_filename(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc >= 2 && call->arg2 && str(call->arg1)) {
    ir_value args[2];
    if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
      return empty(status, call, out);
    return pb_builtin_string_call(status, call, "bestof_filename_opt", args, 2, out);
  }
  if (call->argc >= 1 && str(call->arg1)) {
    ir_value path{};
    if (!pb_builtin_to_ptr(status, call, call->arg1, &path)) return empty(status, call, out);
    return pb_builtin_string_call(status, call, "bestof_filename", &path, 1, out);
  }
  return empty(status, call, out);
}

// ---------------------------------------------------------------------------
// Memory and pointers
// ---------------------------------------------------------------------------

comp_status memory_strptr(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1 || !str(call->arg1)) return zero(status, out);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return *status;
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &text);
}

// CODEPTR and FUNCPTR: the address of a user routine's outside entry
// (pb_outside.h), through which code another compiler built calls it. Any
// other argument is refused: its address would be 0.
comp_status memory_codeptr(comp_status* status, pb_builtin_args* call, pb_value* out) {
  string_view name{};
  const pb_value* v = call->arg1;
  if (v && pb_builtin_is_string_const(v)) name = v->text;
  else if (v && (v->kind == PB_VALUE_POINTER || (v->kind == PB_VALUE_INT && v->is_pointer_const)))
    name = v->pointer_target;
  pb_routine* routine = name.length > 0 ? pb_find_function(call->ctx->fe, name) : nullptr;
  string_view upper = pb_upper_sv(call->ctx->fe->module->arena, call->name);
  std::string word(upper.data, upper.length);
  text_span where = pb_expr_span_of(call->lexer, call->name);
  if (!routine || routine->name.length == 0)
    return pb_report_named(status, call->ctx, where, word + " takes the name of a SUB or FUNCTION of the program",
                           name.length > 0 ? name : call->name);
  // The address is what a callback of code another compiler built is
  // given: a routine such code cannot call is refused here.
  if (std::string why = pb_abi_callback_refusal(routine); !why.empty())
    return pb_report_named(status, call->ctx, where, word + ": " + why, routine->name);
  string_view entry{};
  KX_TRY(pb_outside_entry(status, call->ctx->fe, routine, &entry));
  ir_value address{};
  ir_type ptr = pb_ir_ptr();
  ir_value_make_global(&address, &entry, &ptr);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &address);
}

comp_status memory_sizeof(comp_status* status, pb_builtin_args* call, pb_value* out) {
  u64 size = 8;
  if (call->argc >= 1 && pb_builtin_is_string_const(call->arg1)) {
    pb_type type{};
    comp_status parse{};
    const comp_status parsed = pb_parse_type_text(&parse, call->ctx->fe, call->arg1->text, call->span, &type);
    if (comp_status_is_ok(parsed) && type.kind != PB_TYPE_INVALID) size = pb_sizeof_type(call->ctx->fe, &type);
  }
  return pb_builtin_int(status, out, static_cast<i64>(size));
}

// UBOUND and LBOUND of an array named alone or as name(): UBOUND is the
// element count minus 1 (REDIM a(9) keeps elements 0 to 9), LBOUND the
// lower bound. A second argument names the dimension, from 1. Anything
// that is no array is refused.
comp_status memory_bounds(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool upper = pb_sv_ieq_cstr(call->name, "UBOUND");
  pb_var* array = nullptr;
  if (call->argc >= 1 && call->arg1->kind == PB_VALUE_POINTER && call->arg1->is_pointer_const)
    array = pb_find_var(call->ctx, call->arg1->pointer_target);
  if (!array || array->type.kind != PB_TYPE_ARRAY) {
    arena* a = call->ctx->fe->module->arena;
    string_view message = pb_join_sv(a, pb_upper_sv(a, call->name), sv(" of a value that is not an array"));
    return pb_report(status, call->ctx, pb_expr_span_of(call->lexer, call->name),
                     message.data ? message.data : "UBOUND or LBOUND of a value that is not an array");
  }
  u32 rank = pb_array_rank(array);
  i64 dimension = 1;
  if (call->argc >= 2) {
    if (!int_const(call->arg2)) return pb_report(status, call->ctx, call->span, "array dimension must be a constant");
    dimension = call->arg2->int_value;
    if (dimension < 1 || dimension > static_cast<i64>(rank))
      return pb_report(status, call->ctx, call->span, "the array has no such dimension");
  }
  // The bounds the array keeps, less the shift of a negative lower bound
  // as declared.
  if (array && rank > 1) {
    const pb_array_dim& d = array->dims[dimension - 1];
    return pb_builtin_int(status, out, (upper ? d.extent - 1 : d.lower) - d.shift);
  }
  pb_array_bounds bounds{};
  if (!array || !pb_array_bounds_of(call->ctx, array, call->span, &bounds))
    return pb_builtin_int(status, out, upper ? 10 : 0);
  const ir_value& kept = upper ? bounds.count : bounds.lower;
  i64 less = (upper ? 1 : 0) + array->subscript_shift;
  if (kept.kind == IR_VALUE_CONST_INT) return pb_builtin_int(status, out, ir_value_const_int(&kept) - less);
  if (less == 0) return pb_builtin_ir_result(status, out, PB_VALUE_INT, &kept);
  ir_type i64_type = pb_ir_i64();
  ir_value amount = pb_builtin_i64_const(less), result{};
  ir_builder_emit_binary(&result, &call->ctx->builder, IR_OP_SUB, &i64_type, &kept, &amount, &call->span);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

comp_status memory_peek_text(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2) return empty(status, call, out);
  ir_value args[2];
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
    return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_peek_str", args, 2, out);
}

// PEEK(code, address) reads a value of the code's kind in its width; a
// code known only at run time gives a VARIANT holding the value of the
// kind it names. PEEK(address) reads 8 bytes.
comp_status memory_peek(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const pb_memory_code* code = nullptr;
  if (call->argc >= 2) KX_TRY(pb_memory_code_given(status, call->ctx, "PEEK", call->arg1, call->span, &code));
  if (call->argc >= 2 && !code) {
    ir_value args[2];
    if (!pb_builtin_to_i64(status, call, call->arg2, &args[0]) || !pb_builtin_to_i64(status, call, call->arg1, &args[1]))
      return *status;
    ir_value handle = pb_builtin_emit_call(call, "bestof_peek_variant", pb_ir_ptr(), args, 2);
    KX_TRY(pb_builtin_ir_result(status, out, PB_VALUE_STRING, &handle));
    out->is_variant = 1;
    out->owned = 1;
    return *status;
  }
  if (code) {
    ir_value args[2];
    if (!pb_builtin_to_i64(status, call, call->arg2, &args[0])) return zero(status, out);
    args[1] = pb_builtin_i64_const(code->code);
    if (pb_type_kind_is_float(code->kind)) {
      KX_TRY(pb_builtin_float_call(status, call, "bestof_peek_float", args, 2, out));
      out->is_single = code->kind == PB_TYPE_SINGLE;
      return *status;
    }
    KX_TRY(pb_builtin_int_call(status, call, "bestof_peek_typed", args, 2, out));
    // A CUR place holds its amount times 10000.
    if (code->kind == PB_TYPE_CUR) *out = pb_cur_value(call->ctx, out->ir, call->span);
    return *status;
  }
  if (call->argc == 1) {
    ir_value address{};
    if (!pb_builtin_to_i64(status, call, call->arg1, &address)) return *status;
    ir_value pointer = pb_builtin_cast(call, &address, pb_ir_ptr()), value{};
    ir_type i64_type = pb_ir_i64();
    ir_builder_emit_load(&value, &call->ctx->builder, &pointer, &i64_type, &call->span);
    return pb_builtin_ir_result(status, out, PB_VALUE_INT, &value);
  }
  return zero(status, out);
}

// POKE(code, address, value) writes a value of the code's kind as the POKE
// statement does; POKE(address, value) writes 8 bytes.
comp_status memory_poke(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc >= 3) {
    ir_value address{};
    if (!pb_builtin_to_i64(status, call, call->arg2, &address)) return zero(status, out);
    KX_TRY(pb_emit_poke_by_code(status, call->ctx, call->arg1, address, call->arg3, &call->span));
    return zero(status, out);
  }
  if (call->argc == 2) {
    ir_value address{}, value{};
    if (!pb_builtin_to_i64(status, call, call->arg1, &address)) return *status;
    ir_value pointer = pb_builtin_cast(call, &address, pb_ir_ptr());
    if (!pb_builtin_to_i64(status, call, call->arg2, &value)) return *status;
    KX_TRY(ir_builder_emit_store(status, &call->ctx->builder, &pointer, &value, &call->span));
    return zero(status, out);
  }
  return zero(status, out);
}

// ALLOCATE(size) and REALLOCATE(address, size) through the run-time
// routines (a zeroed block; an address 0 is allocated; a size the system
// cannot commit gives 0 at once), FREE(address) through the process heap.
comp_status memory_heap(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool allocate = pb_sv_ieq_cstr(call->name, "ALLOCATE");
  bool free_block = pb_sv_ieq_cstr(call->name, "FREE");
  if (!allocate && !free_block) {
    if (call->argc != 2) return zero(status, out);
    ir_value args[2];
    if (!pb_builtin_to_i64(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
      return *status;
    return pb_builtin_int_call(status, call, "bestof_reallocate", args, 2, out);
  }
  if (call->argc != 1) return zero(status, out);
  ir_value operand{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &operand)) return *status;
  if (allocate) return pb_builtin_int_call(status, call, "bestof_heapalloc", &operand, 1, out);
  ir_value heap = pb_builtin_emit_call(call, "GetProcessHeap", pb_ir_ptr(), nullptr, 0);
  ir_value args[3] = {heap, pb_builtin_i64_const(0), pb_builtin_cast(call, &operand, pb_ir_ptr())};
  pb_builtin_emit_call(call, "HeapFree", pb_ir_i64(), args, 3);
  return zero(status, out);
}

// ---------------------------------------------------------------------------
// System, console and errors
// ---------------------------------------------------------------------------

comp_status system_environ(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1) return empty(status, call, out);
  ir_value value{};
  if (str(call->arg1)) {
    if (!pb_builtin_to_ptr(status, call, call->arg1, &value)) return empty(status, call, out);
    return pb_builtin_string_call(status, call, "bestof_environ_str", &value, 1, out);
  }
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_environ_idx", &value, 1, out);
}

// SHELL(command): the command processor runs the text; the result is its
// exit code.
comp_status system_shell(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1 || !str(call->arg1)) return zero(status, out);
  ir_value command{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &command)) return *status;
  return pb_builtin_int_call(status, call, "system", &command, 1, out);
}

comp_status system_errclear(comp_status* status, pb_builtin_args* call, pb_value* out) {
  pb_builtin_emit_call(call, "bestof_err_clear", pb_ir_void(), nullptr, 0);
  return zero(status, out);
}

comp_status system_error_text(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return empty(status, call, out);
  ir_value number{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &number)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_error_str", &number, 1, out);
}

comp_status system_tab_text(comp_status* status, pb_builtin_args* call, pb_value* out) {
  return pb_builtin_text_result(status, call, "\t", "string alloc", out);
}

// INPUTBOX$: a fixed prompt and title; the call's own arguments are not
// read, and the value is the empty string.
comp_status system_inputbox(comp_status* status, pb_builtin_args* call, pb_value* out) {
  ir_value args[3];
  pb_make_string_literal(&args[0], call->ctx, sv("Enter value:"));
  pb_make_string_literal(&args[1], call->ctx, sv("KORVEX Input"));
  pb_make_string_literal(&args[2], call->ctx, sv(""));
  pb_builtin_emit_call(call, "bestof_inputbox", pb_ir_i64(), args, 3);
  return empty(status, call, out);
}

// ---------------------------------------------------------------------------
// VARIANTs, objects and GUIDs
// ---------------------------------------------------------------------------

bool variant_operand(const pb_value* v) {
  return v && (v->kind == PB_VALUE_STRING || v->is_variant || (v->kind == PB_VALUE_POINTER && v->has_ir));
}

// The block a VARIANT builtin reads: a VARIANT's own handle (not its text);
// any other operand as its pointer.
bool variant_block(comp_status* status, pb_builtin_args* call, const pb_value* v, ir_value* out) {
  if (v->is_variant && v->has_ir) {
    *out = v->ir;
    return true;
  }
  return pb_builtin_to_ptr(status, call, v, out);
}

// VARIANT# and VARIANT% of a number that is no VARIANT: its own value, as
// a double or an integer (VARIANT#(n) of a LONG n is n).
comp_status number_as_variant(comp_status* status, pb_builtin_args* call, bool as_float, pb_value* out) {
  const pb_value* v = call->arg1;
  if (as_float && pb_builtin_is_int_const(v)) return pb_builtin_float(status, out, static_cast<double>(v->int_value));
  if (as_float && pb_builtin_is_float_const(v)) return pb_builtin_float(status, out, v->float_value);
  if (!as_float && pb_builtin_is_int_const(v)) return pb_builtin_int(status, out, v->int_value);
  ir_value converted{};
  if (as_float ? !pb_builtin_to_float(status, call, v, &converted) : !pb_builtin_to_i64(status, call, v, &converted))
    return *status;
  return pb_builtin_ir_result(status, out, as_float ? PB_VALUE_FLOAT : PB_VALUE_INT, &converted);
}

comp_status variant_convert(comp_status* status, pb_builtin_args* call, pb_value* out) {
  enum { kType, kInt, kFloat, kText } result = kType;
  const char* routine = "bestof_variant_vt";
  if (pb_sv_ieq_cstr(call->name, "VARIANT#")) result = kFloat, routine = "bestof_variant_to_double";
  else if (pb_sv_ieq_cstr(call->name, "VARIANT%")) result = kInt, routine = "bestof_variant_to_i64";
  else if (pb_sv_ieq_cstr(call->name, "VARIANT$")) result = kText, routine = "bestof_variant_to_string";
  auto fallback = [&]() {
    if (result == kFloat) return pb_builtin_float(status, out, 0.0);
    if (result == kText) return empty(status, call, out);
    return zero(status, out);
  };
  if (call->argc < 1) return fallback();
  const pb_value* v = call->arg1;
  // The type code is a VARIANT's alone: of any other value it would read
  // that value's bytes as a VARIANT.
  if (result == kType && !v->is_variant)
    return pb_builtin_refuse(status, call, "VARIANTVT takes a VARIANT: its argument is no VARIANT");
  bool number = !v->is_variant && !v->is_pointer_const && (v->kind == PB_VALUE_INT || v->kind == PB_VALUE_FLOAT);
  if (number && (result == kFloat || result == kInt)) return number_as_variant(status, call, result == kFloat, out);
  // VARIANT$ of a text that is no VARIANT: the text itself.
  if (result == kText && !v->is_variant && v->kind == PB_VALUE_STRING) {
    *out = *v;
    return comp_status_ok(status);
  }
  if (!variant_operand(v)) return fallback();
  ir_value block{};
  if (!variant_block(status, call, call->arg1, &block)) return fallback();
  if (result == kFloat) return pb_builtin_float_call(status, call, routine, &block, 1, out);
  if (result == kText) {
    // The VARIANT's own text: borrowed, never freed by its reader. A
    // VARIANT made for this use alone gives a copy, and is released.
    ir_value text = pb_builtin_emit_call(call, routine, pb_ir_ptr(), &block, 1);
    if (call->arg1->is_variant && call->arg1->owned)
      return pb_builtin_string_call(status, call, "bestof_strdup", &text, 1, out);
    return pb_builtin_ir_result(status, out, PB_VALUE_STRING, &text);
  }
  return pb_builtin_int_call(status, call, routine, &block, 1, out);
}

// ISNULL, ISMISSING, ISEMPTY and ISNOTNULL.
comp_status variant_test(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool not_null = pb_sv_ieq_cstr(call->name, "ISNOTNULL");
  bool is_empty = pb_sv_ieq_cstr(call->name, "ISEMPTY");
  if (call->argc < 1 || !variant_operand(call->arg1)) return pb_builtin_int(status, out, not_null ? 1 : 0);
  ir_value block{};
  if (!variant_block(status, call, call->arg1, &block)) return zero(status, out);
  ir_value result =
      pb_builtin_emit_call(call, is_empty ? "bestof_variant_is_empty" : "bestof_variant_is_null", pb_ir_i64(), &block, 1);
  if (not_null) {
    ir_value one = pb_builtin_i64_const(1), negated{};
    ir_type i64_type = pb_ir_i64();
    ir_builder_emit_binary(&negated, &call->ctx->builder, IR_OP_XOR, &i64_type, &result, &one, &call->span);
    result = negated;
  }
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

// ISOBJECT, ISNOTHING and OBJPTR on a handle converted to i64.
comp_status object_handle(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool nothing = pb_sv_ieq_cstr(call->name, "ISNOTHING");
  bool objptr = pb_sv_ieq_cstr(call->name, "OBJPTR");
  i64 fallback = nothing ? 1 : 0;
  if (call->argc < 1) return pb_builtin_int(status, out, fallback);
  ir_value handle{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &handle)) return pb_builtin_int(status, out, fallback);
  if (objptr) return pb_builtin_ir_result(status, out, PB_VALUE_INT, &handle);
  ir_value zero_value = pb_builtin_i64_const(0), result{};
  ir_builder_emit_cmp(&result, &call->ctx->builder, nothing ? IR_OP_CMP_EQ : IR_OP_CMP_NE, &handle, &zero_value,
                      &call->span);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

// GUID$(text) makes the GUID a text writes (a block the consumer frees;
// null for a text that is no GUID); GUID$(g) of a GUID gives its
// 38-character text.
comp_status object_guid(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const pb_value* v = call->arg1;
  if (call->argc < 1) return empty(status, call, out);
  if (str(v)) {
    if (v->is_string_const && v->text.length == 0) return empty(status, call, out);
    ir_value text{};
    if (!pb_builtin_to_ptr(status, call, v, &text)) {
      ir_value null_pointer{};
      ir_type ptr = pb_ir_ptr();
      ir_value_make_const_int(&null_pointer, &ptr, 0);
      return pb_builtin_ir_result(status, out, PB_VALUE_POINTER, &null_pointer);
    }
    ir_value storage = pb_builtin_emit_call(call, "bestof_guid_from_string", pb_ir_ptr(), &text, 1);
    KX_TRY(pb_builtin_ir_result(status, out, PB_VALUE_POINTER, &storage));
    out->owned = 1;
    return *status;
  }
  ir_value guid{};
  bool made = false;
  KX_TRY(pb_guid_address(status, call->ctx, v, call->span, &guid, &made));
  KX_TRY(pb_builtin_string_call(status, call, "bestof_guid_to_string", &guid, 1, out));
  if (made) pb_builtin_emit_call(call, "bestof_str_free", pb_ir_void(), &guid, 1);
  return *status;
}

// ---------------------------------------------------------------------------
// Constant builtins
// ---------------------------------------------------------------------------

// No printer is known to a program here: PRINTERCOUNT is 0 and PRINTER$
// is empty, both true answers.
comp_status no_printer_count(comp_status* status, pb_builtin_args*, pb_value* out) { return zero(status, out); }
comp_status no_printer_name(comp_status* status, pb_builtin_args* call, pb_value* out) {
  return empty(status, call, out);
}

// Functions whose answer no run time computes (the console screen's cells,
// the processor's cycle count, objects, the system's details, a wait, a
// sound, a page, another program's run, the text read or written by GET$
// and PUT$, the files FILESCAN would count): refused at their name instead
// of giving a constant that would pass for an answer.
comp_status no_run_time(comp_status* status, pb_builtin_args* call, pb_value*) {
  return pb_builtin_refuse(status, call, "function not supported: no run time provides it");
}

// TAB(n) stands among the items of PRINT and PRINT #, where it writes n
// blanks; as a value it would be 0, written as "0".
comp_status tab_outside_print(comp_status* status, pb_builtin_args* call, pb_value*) {
  return pb_builtin_refuse(status, call, "TAB is written only among the items of PRINT or PRINT #, not as a value");
}

// CHDRIVE changes the drive as a statement and gives no value.
comp_status statement_only(comp_status* status, pb_builtin_args* call, pb_value*) {
  return pb_builtin_refuse(status, call, "function not supported: this is a statement and gives no value");
}

// The call stack is not kept at run time: no routine records its caller.
comp_status no_call_stack(comp_status* status, pb_builtin_args* call, pb_value*) {
  return pb_builtin_refuse(status, call, "function not supported: the program keeps no call stack");
}

// DATACOUNT: the DATA items of the routine.
comp_status routine_data_count(comp_status* status, pb_builtin_args* call, pb_value* out) {
  ir_value count = pb_data_count(call->ctx, &call->span);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &count);
}

// FUNCNAME$: the name of the routine, as its SUB or FUNCTION line writes it.
comp_status routine_name(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const pb_routine* routine = call->ctx->routine;
  std::string_view name = routine ? std::string_view(routine->name.data, routine->name.length) : std::string_view{};
  return pb_builtin_text_result(status, call, name, "FUNCNAME$", out);
}

// ARRAYATTR(a(), 3) gives the array's dimensions, ARRAYATTR(a(), 4) its
// elements (UBOUND - LBOUND + 1 of each dimension, multiplied); other
// attributes are refused.
comp_status array_attribute(comp_status* status, pb_builtin_args* call, pb_value* out) {
  pb_var* array = nullptr;
  if (call->arg1->kind == PB_VALUE_POINTER && call->arg1->is_pointer_const)
    array = pb_find_var(call->ctx, call->arg1->pointer_target);
  if (!array || array->type.kind != PB_TYPE_ARRAY) return pb_builtin_refuse(status, call, "ARRAYATTR needs an array");
  if (!int_const(call->arg2) || (call->arg2->int_value != 3 && call->arg2->int_value != 4))
    return pb_builtin_refuse(status, call, "ARRAYATTR takes attribute 3 (dimensions) or 4 (elements)");
  u32 rank = pb_array_rank(array);
  if (call->arg2->int_value == 3) return pb_builtin_int(status, out, rank);
  if (rank > 1) {
    i64 elements = 1;
    for (u32 d = 0; d < rank; ++d) elements *= array->dims[d].extent - array->dims[d].lower;
    return pb_builtin_int(status, out, elements);
  }
  pb_array_bounds bounds{};
  if (!pb_array_bounds_of(call->ctx, array, call->span, &bounds)) return pb_builtin_refuse(status, call, "ARRAYATTR needs an array");
  ir_value elements{};
  ir_type i64_type = pb_ir_i64();
  ir_builder_emit_binary(&elements, &call->ctx->builder, IR_OP_SUB, &i64_type, &bounds.count, &bounds.lower, &call->span);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &elements);
}

constexpr pb_builtin_entry kEntries[] = {
    // Date and time.
    {"DATE$", 0, 0, date_clock_text, nullptr, nullptr},
    {"TIME$", 0, 0, date_clock_text, nullptr, nullptr},
    {"TIMER", 0, 0, date_timer, nullptr, nullptr},
    {"NOW", 0, 0, date_now, nullptr, nullptr},
    {"DAYNAME$", 1, 1, date_names, nullptr, nullptr},
    {"MONTHNAME$", 1, 1, date_names, nullptr, nullptr},
    {"DATEADD", 3, 3, date_arithmetic, nullptr, nullptr},
    {"DATEDIFF", 3, 3, date_arithmetic, nullptr, nullptr},
    {"DATEPART", 2, 2, date_arithmetic, nullptr, nullptr},
    {"DATESERIAL", 3, 3, date_arithmetic, nullptr, nullptr},
    {"DATEVALUE", 1, 1, date_arithmetic, nullptr, nullptr},
    {"TIMESERIAL", 3, 3, date_arithmetic, nullptr, nullptr},
    {"TIMEVALUE", 1, 1, date_arithmetic, nullptr, nullptr},
    {"TIMEBASE", 0, 0, date_timebase, nullptr, nullptr},
    // Constant entries come before every other entry of their names.
    {"LOC", 1, 1, file_number_state, nullptr, nullptr},
    {"SEEK", 1, 1, file_number_state, nullptr, nullptr},
    {"TIX", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"DELAY", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"RUN", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"SYSINFO", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"PLAY", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"FILESCAN", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"PUT$", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"GET$", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"MAT", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"ARRAYSCAN", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"ARRAYASSIGN", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"ARRAYSHIFT", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"ARRAYSHUFFLE", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"ARRAYSWAP", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"ARRAYUNIQUE", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"TAGARRAY", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"ISINTERFACE", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"OBJRESULT", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"OBJEQUAL", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"CALLSTK", 0, PB_BUILTIN_ANY_COUNT, no_call_stack, nullptr, nullptr},
    {"CALLSTKCOUNT", 0, PB_BUILTIN_ANY_COUNT, no_call_stack, nullptr, nullptr},
    {"CLSID$", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"PROGID$", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"CALLSTK$", 0, PB_BUILTIN_ANY_COUNT, no_call_stack, nullptr, nullptr},
    {"FUNCNAME$", 0, 0, routine_name, nullptr, nullptr},
    {"ARRAYATTR", 2, 2, array_attribute, nullptr, nullptr},
    {"TAB$", 0, PB_BUILTIN_ANY_COUNT, system_tab_text, nullptr, nullptr},
    {"OBJACTIVE", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"OBJRESULT$", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"CHAIN", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"CHDRIVE", 0, PB_BUILTIN_ANY_COUNT, statement_only, nullptr, nullptr},
    {"DATACOUNT", 0, 0, routine_data_count, nullptr, nullptr},
    {"PRINTERCOUNT", 0, PB_BUILTIN_ANY_COUNT, no_printer_count, nullptr, nullptr},
    {"PRINTER$", 0, PB_BUILTIN_ANY_COUNT, no_printer_name, nullptr, nullptr},
    {"SCREEN", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    {"TAB", 0, PB_BUILTIN_ANY_COUNT, tab_outside_print, nullptr, nullptr},
    {"PAGE", 0, PB_BUILTIN_ANY_COUNT, no_run_time, nullptr, nullptr},
    // Files and directories.
    {"FREEFILE", 0, 0, file_free_number, nullptr, nullptr},
    {"INPUT$", 1, 2, file_input_chars, nullptr, nullptr},
    {"LOF", 1, 1, file_number_state, nullptr, nullptr},
    {"EOF", 1, 1, file_number_state, nullptr, nullptr},
    {"KILL", 1, 1, file_path_action, nullptr, nullptr},
    {"NAME", 2, 2, file_two_paths, nullptr, nullptr},
    {"MKDIR", 1, 1, file_path_action, nullptr, nullptr},
    {"CHDIR", 1, 1, file_path_action, nullptr, nullptr},
    {"RMDIR", 1, 1, file_path_action, nullptr, nullptr},
    {"DIR$", 0, 1, file_dir, nullptr, nullptr},
    {"FILECOPY", 2, 2, file_two_paths, nullptr, nullptr},
    {"ISFILE", 1, 1, file_path_query, nullptr, nullptr},
    {"ISFOLDER", 1, 1, file_path_query, nullptr, nullptr},
    {"FILEATTR", 1, 1, file_path_query, nullptr, nullptr},
    {"GETATTR", 1, 1, file_path_query, nullptr, nullptr},
    {"SETATTR", 2, 2, file_setattr, nullptr, nullptr},
    {"SETEOF", 1, 1, file_number_state, nullptr, nullptr},
    {"FLUSH", 1, 1, file_number_state, nullptr, nullptr},
    {"RESET", 0, 0, no_argument_call, nullptr, nullptr},
    {"WIDTH", 1, 1, one_integer_call, nullptr, nullptr},
    {"CURDIR$", 0, 0, no_argument_text, nullptr, nullptr},
    {"FILENAME$", 1, 2, file_filename, nullptr, nullptr},
    {"DISKFREE", 1, 1, file_path_query, nullptr, nullptr},
    {"DISKSIZE", 1, 1, file_path_query, nullptr, nullptr},
    // Memory and pointers.
    {"STRPTR", 1, 1, memory_strptr, nullptr, nullptr},
    {"CODEPTR", 1, 1, memory_codeptr, nullptr, nullptr},
    {"FUNCPTR", 1, 1, memory_codeptr, nullptr, nullptr},
    {"SIZEOF", 1, 1, memory_sizeof, nullptr, nullptr},
    {"UBOUND", 1, 2, memory_bounds, nullptr, nullptr},
    {"LBOUND", 1, 2, memory_bounds, nullptr, nullptr},
    {"PEEK$", 2, 2, memory_peek_text, nullptr, nullptr},
    {"PEEK", 1, 2, memory_peek, nullptr, nullptr},
    {"POKE", 2, 3, memory_poke, nullptr, nullptr},
    {"ALLOCATE", 1, 1, memory_heap, nullptr, nullptr},
    {"REALLOCATE", 2, 2, memory_heap, nullptr, nullptr},
    {"FREE", 1, 1, memory_heap, nullptr, nullptr},
    {"HEAPALLOC", 1, 1, one_integer_call, nullptr, nullptr},
    {"HEAPFREE", 1, 1, one_integer_call, nullptr, nullptr},
    {"HEAPSIZE", 1, 1, one_integer_call, nullptr, nullptr},
    {"HEAPNEW", 0, 0, no_argument_call, nullptr, nullptr},
    {"HEAPAVAIL", 0, 0, no_argument_call, nullptr, nullptr},
    {"GLOBALALLOC", 1, 1, one_integer_call, nullptr, nullptr},
    {"GLOBALFREE", 1, 1, one_integer_call, nullptr, nullptr},
    {"GLOBALLOCK", 1, 1, one_integer_call, nullptr, nullptr},
    {"GLOBALUNLOCK", 1, 1, one_integer_call, nullptr, nullptr},
    {"GLOBALSIZE", 1, 1, one_integer_call, nullptr, nullptr},
    {"GLOBALHANDLE", 1, 1, one_integer_call, nullptr, nullptr},
    {"GLOBALFLAGS", 1, 1, one_integer_call, nullptr, nullptr},
    // System, console and errors.
    {"COMMAND$", 0, 0, no_argument_text, nullptr, nullptr},
    {"INKEY$", 0, 0, no_argument_text, nullptr, nullptr},
    {"WAITKEY$", 0, 0, no_argument_text, nullptr, nullptr},
    {"ENVIRON$", 1, 1, system_environ, nullptr, nullptr},
    {"SHELL", 1, 1, system_shell, nullptr, nullptr},
    {"METRICS", 1, 1, one_integer_call, nullptr, nullptr},
    {"ISWIN", 0, 0, no_argument_call, nullptr, nullptr},
    {"INPUTBOX$", 0, PB_BUILTIN_ANY_COUNT, system_inputbox, nullptr, nullptr},
    {"ERL", 0, 0, no_argument_call, nullptr, nullptr},
    {"ERR", 0, 0, no_argument_call, nullptr, nullptr},
    {"ERROR", 0, 0, no_argument_call, nullptr, nullptr},
    {"ERRCLEAR", 0, 0, system_errclear, nullptr, nullptr},
    {"ERROR$", 1, 1, system_error_text, nullptr, nullptr},
    // VARIANTs, objects and GUIDs.
    {"VARIANTVT", 1, 1, variant_convert, nullptr, nullptr},
    {"VARIANT#", 1, 1, variant_convert, nullptr, nullptr},
    {"VARIANT%", 1, 1, variant_convert, nullptr, nullptr},
    {"VARIANT$", 1, 1, variant_convert, nullptr, nullptr},
    {"ISNULL", 1, 1, variant_test, nullptr, nullptr},
    {"ISEMPTY", 1, 1, variant_test, nullptr, nullptr},
    {"ISNOTNULL", 1, 1, variant_test, nullptr, nullptr},
    {"ISMISSING", 1, 1, variant_test, nullptr, nullptr},
    {"ISOBJECT", 1, 1, object_handle, nullptr, nullptr},
    {"ISNOTHING", 1, 1, object_handle, nullptr, nullptr},
    {"OBJPTR", 1, 1, object_handle, nullptr, nullptr},
    {"GUID$", 1, 1, object_guid, nullptr, nullptr},
};

}  // namespace

const pb_builtin_entry* pb_builtin_system_table(u64* count) {
  *count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

}  // namespace korvex
