// The routines of the generated run-time object, each written as a sequence
// of named instructions: memory and string primitives, 64-bit division,
// stack probing, console, heap strings, files, threads, math, raw-bit double
// arithmetic, rounding, VARIANT basics and the PILOT state.
#pragma once

#include "runtime_library/rt_emit.h"

namespace korvex {

// One entry of the run-time object's code, in emission order. An entry with
// `emit` null is a 6-byte jump thunk named `name` that jumps through the
// import slot "__imp_" + name.
struct rt_routine {
  const char* name;
  void (*emit)(rt_code* code);
};

// The entries of ":intrinsics:" in emission order.
const rt_routine* rt_routines_intrinsics(u64* count);
// The C library's malloc, free, calloc, realloc and _strdup on the process
// heap, emitted after the intrinsics when the link binds no C run-time DLL.
const rt_routine* rt_routines_c_heap(u64* count);

// Whether ":intrinsics:" defines a routine of that name.
bool rt_routines_defines(string_view name);

// Waits for a thread, reads its exit code and closes its handle; a null
// handle gives -1. Shared by ":intrinsics:" and ":xthread:".
void rt_routines_emit_thread_close_result(rt_code* code);

// Stack frame of a routine that calls other routines: pushes the saved
// registers, then reserves the 32-byte home area plus `locals` bytes, rounded
// so that rsp is 16-byte aligned at every call. Locals live at [rsp + 32 ...].
struct rt_frame {
  const rt_reg* saved;
  u32 saved_count;
  i32 size;  // bytes subtracted from rsp after the pushes
};
rt_frame rt_routines_frame_enter(rt_code* code, const rt_reg* saved, u32 saved_count, i32 locals);
// Undoes `rt_routines_frame_enter` (without the ret).
void rt_routines_frame_leave(rt_code* code, const rt_frame* frame);

// The Windows x64 UNWIND_INFO bytes of a routine whose frame was set up at
// its first byte (from its recorded prolog); status 2 for a routine without
// a prolog.
comp_status rt_routines_unwind_info(comp_status* status, const rt_code* code, std::vector<u8>* out);

}  // namespace korvex
