// The ":xthread:" object, written as instruction sequences like the
// routines of ":intrinsics:".
#include "runtime_library/runtime_xthread.h"

#include <vector>

#include "object/coff_writer.h"
#include "runtime_library/rt_routines.h"
#include "runtime_library/runtime.h"

namespace korvex {

namespace {

// Argument block, 64 bytes of GlobalAlloc memory owned by the new thread:
// the function at 0, six 8-byte argument slots at 8..55, the count (i32) at 56.
constexpr i32 BLOCK_FUNCTION = 0;
constexpr i32 BLOCK_ARGS = 8;
constexpr i32 BLOCK_COUNT = 56;
constexpr i32 BLOCK_SIZE = 64;
constexpr i32 MAX_ARGS = 6;
constexpr i64 GMEM_ZEROINIT = 0x40;

// bestof_xthread_launcher(block), the thread procedure: calls the stored
// function with the stored count of arguments (0 to 6; the first four in
// rcx, rdx, r8, r9, the fifth and sixth on the stack). Slots beyond the count
// hold zeros and are passed too, which a callee of fewer parameters ignores.
// Any other count calls nothing and gives 0. Frees the block and returns the
// function's result as the thread's exit code.
void emit_launcher(rt_code* c) {
  rt_label no_call = rt_emit_new_label(c);
  rt_label called = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI};
  rt_frame frame = rt_routines_frame_enter(c, saved, 2, 16);   // 5th and 6th arguments at [rsp+32], [rsp+40]
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_load(c, RT_W32, RT_RAX, rt_m(RT_RBX, BLOCK_COUNT));
  rt_emit_alu_ri(c, RT_CMP, RT_W32, RT_RAX, MAX_ARGS);
  rt_emit_jcc(c, RT_CC_A, no_call);                     // unsigned: a negative count is refused too
  rt_emit_load(c, RT_W64, RT_R10, rt_m(RT_RBX, BLOCK_ARGS + 32));
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 32), RT_R10);
  rt_emit_load(c, RT_W64, RT_R10, rt_m(RT_RBX, BLOCK_ARGS + 40));
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 40), RT_R10);
  rt_emit_load(c, RT_W64, RT_RCX, rt_m(RT_RBX, BLOCK_ARGS + 0));
  rt_emit_load(c, RT_W64, RT_RDX, rt_m(RT_RBX, BLOCK_ARGS + 8));
  rt_emit_load(c, RT_W64, RT_R8, rt_m(RT_RBX, BLOCK_ARGS + 16));
  rt_emit_load(c, RT_W64, RT_R9, rt_m(RT_RBX, BLOCK_ARGS + 24));
  rt_emit_load(c, RT_W64, RT_RAX, rt_m(RT_RBX, BLOCK_FUNCTION));
  rt_emit_call_reg(c, RT_RAX);
  rt_emit_jmp(c, called);
  rt_emit_bind(c, no_call);
  rt_emit_zero(c, RT_RAX);
  rt_emit_bind(c, called);
  rt_emit_mov_rr(c, RT_RSI, RT_RAX);                    // keep the result
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_call_import(c, "GlobalFree");
  rt_emit_mov_rr(c, RT_RAX, RT_RSI);
  rt_routines_frame_leave(c, &frame);
  rt_emit_ret(c);
}

// bestof_xthread_create(function, count, ignored, args): copies the function,
// the first min(count, 6) arguments of `args` (none when it is null) and the
// count into a zero-filled block and starts the launcher on it. Returns the
// thread handle, or 0 (the block is freed when the thread cannot start).
void emit_create(rt_code* c) {
  rt_label failed = rt_emit_new_label(c);
  rt_label count_ok = rt_emit_new_label(c);
  rt_label copy = rt_emit_new_label(c);
  rt_label copied = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI, RT_RDI, RT_R12};
  rt_frame frame = rt_routines_frame_enter(c, saved, 4, 24);   // 5th, 6th arguments, thread id at [rsp+48]
  rt_emit_mov_rr(c, RT_RSI, RT_RCX);                    // function
  rt_emit_mov_rr32(c, RT_RDI, RT_RDX);                  // count (32 bits)
  rt_emit_mov_rr(c, RT_R12, RT_R9);                     // argument array
  rt_emit_mov_ri(c, RT_RCX, GMEM_ZEROINIT);
  rt_emit_mov_ri(c, RT_RDX, BLOCK_SIZE);
  rt_emit_call_import(c, "GlobalAlloc");
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);                        // no block: 0
  rt_emit_mov_rr(c, RT_RBX, RT_RAX);
  rt_emit_store(c, RT_W64, rt_m(RT_RBX, BLOCK_FUNCTION), RT_RSI);
  rt_emit_store(c, RT_W32, rt_m(RT_RBX, BLOCK_COUNT), RT_RDI);
  rt_emit_test(c, RT_R12);
  rt_emit_jcc(c, RT_CC_E, copied);
  rt_emit_mov_rr32(c, RT_RAX, RT_RDI);                  // n = min(count, 6), nothing when count <= 0
  rt_emit_alu_ri(c, RT_CMP, RT_W32, RT_RAX, MAX_ARGS);
  rt_emit_jcc(c, RT_CC_LE, count_ok);
  rt_emit_mov_ri(c, RT_RAX, MAX_ARGS);
  rt_emit_bind(c, count_ok);
  rt_emit_zero(c, RT_RCX);
  rt_emit_bind(c, copy);
  rt_emit_alu_rr(c, RT_CMP, RT_W32, RT_RCX, RT_RAX);
  rt_emit_jcc(c, RT_CC_GE, copied);                     // signed: a negative count copies nothing
  rt_emit_load(c, RT_W64, RT_RDX, rt_mi(RT_R12, RT_RCX, 8));
  rt_emit_store(c, RT_W64, rt_mi(RT_RBX, RT_RCX, 8, BLOCK_ARGS), RT_RDX);
  rt_emit_inc(c, RT_RCX);
  rt_emit_jmp(c, copy);
  rt_emit_bind(c, copied);
  rt_emit_zero(c, RT_RCX);                              // no security attributes
  rt_emit_zero(c, RT_RDX);                              // default stack size
  rt_emit_lea_sym(c, RT_R8, "bestof_xthread_launcher");
  rt_emit_mov_rr(c, RT_R9, RT_RBX);
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 32), 0);    // run at once
  rt_emit_lea(c, RT_RAX, rt_m(RT_RSP, 48));
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 40), RT_RAX);   // &thread id
  rt_emit_call_import(c, "CreateThread");
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, failed);
  rt_emit_jmp(c, done);
  rt_emit_bind(c, failed);
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_call_import(c, "GlobalFree");
  rt_emit_zero(c, RT_RAX);
  rt_emit_bind(c, done);
  rt_routines_frame_leave(c, &frame);
  rt_emit_ret(c);
}

}  // namespace

comp_status runtime_xthread_build(comp_status* status, arena* a, coff_object* out) {
  const char* fn = "runtime_xthread_build";
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  *out = coff_object{};
  KX_TRY(coff_object_init(status, out, a, COFF_MACHINE_AMD64));
  auto fail = [&](comp_status s) {
    coff_object_dispose(out);
    *status = s;
    return s;
  };
  // .text, then the unwind data: .xdata holds one UNWIND_INFO per routine,
  // .pdata one RUNTIME_FUNCTION {begin, end, unwind info} per routine.
  for (const char* name : {".text", ".xdata", ".pdata"}) {
    if (!coff_object_add_section(out, name, name[1] == 't' ? COFF_SECTION_TEXT : COFF_SECTION_RDATA)) {
      comp_status s;
      return fail(comp_status_fail(&s, STATUS_NO_MEMORY, fn));
    }
  }
  i32 xdata_symbol = runtime_add_defined_symbol(out, sv(".xdata"), 2, 0, COFF_SYM_CLASS_STATIC);
  if (xdata_symbol < 0) {
    comp_status s;
    return fail(comp_status_fail(&s, STATUS_NO_MEMORY, fn));
  }
  const char* imports[] = {"__imp_GlobalFree", "__imp_GlobalAlloc", "__imp_CreateThread",
                           "__imp_WaitForSingleObject", "__imp_GetExitCodeThread", "__imp_CloseHandle"};
  for (const char* name : imports) {
    if (runtime_add_external_symbol(out, sv(name)) < 0) {
      comp_status s;
      return fail(comp_status_fail(&s, STATUS_NO_MEMORY, fn));
    }
  }
  const struct {
    const char* name;
    void (*emit)(rt_code*);
    u8 storage_class;
  } routines[] = {
      {"bestof_xthread_launcher", emit_launcher, COFF_SYM_CLASS_STATIC},
      {"bestof_xthread_create", emit_create, COFF_SYM_CLASS_EXTERNAL},
      {"bestof_thread_close_result", rt_routines_emit_thread_close_result, COFF_SYM_CLASS_EXTERNAL},
  };
  for (const auto& routine : routines) {
    rt_code code{};
    routine.emit(&code);
    if (!comp_status_is_ok(rt_emit_finish(status, &code))) return fail(*status);
    if (!comp_status_is_ok(runtime_append_routine(status, out, routine.name, &code, routine.storage_class)))
      return fail(*status);
    u32 routine_symbol = runtime_find_symbol_index(out, routine.name);
    std::vector<u8> unwind;
    if (!comp_status_is_ok(rt_routines_unwind_info(status, &code, &unwind))) return fail(*status);
    coff_section* xdata = coff_object_section(out, 1);
    if (!comp_status_is_ok(runtime_align_section(status, xdata, 4))) return fail(*status);
    u32 unwind_offset = static_cast<u32>(xdata->data.size);
    if (!comp_status_is_ok(byte_buffer_append(status, &xdata->data, unwind.data(), unwind.size())))
      return fail(*status);
    // RUNTIME_FUNCTION: image-relative begin, end and unwind-info addresses;
    // the fields hold the addends (0, the routine's size, the info's offset).
    coff_section* pdata = coff_object_section(out, 2);
    u32 entry = static_cast<u32>(pdata->data.size);
    const u32 fields[] = {0, rt_emit_size(&code), unwind_offset};
    const u32 targets[] = {routine_symbol, routine_symbol, static_cast<u32>(xdata_symbol)};
    for (u32 k = 0; k < 3; ++k) {
      if (!comp_status_is_ok(byte_buffer_append_u32(status, &coff_object_section(out, 2)->data, fields[k])))
        return fail(*status);
      if (!comp_status_is_ok(
              runtime_add_section_relocation(status, out, 2, entry + 4 * k, targets[k], COFF_REL_AMD64_ADDR32NB))) {
        return fail(*status);
      }
    }
  }
  return comp_status_ok(status);
}

comp_status runtime_xthread_build_bytes(comp_status* status, arena* a, byte_buffer* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "runtime_xthread_build_bytes");
  coff_object object{};
  KX_TRY(runtime_xthread_build(status, a, &object));
  coff_writer writer{};
  comp_status s = coff_writer_init(status, &writer, a);
  if (comp_status_is_ok(s)) s = coff_writer_write_object_to_buffer(status, &writer, &object, out);
  coff_writer_dispose(&writer);
  coff_object_dispose(&object);
  return s;
}

}  // namespace korvex
