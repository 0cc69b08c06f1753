/* THREAD SUSPEND, RESUME, SET PRIORITY and ID beside the thread routines
 * of the generated run-time object, and BEEP. */
#include "rt_common.h"

u32 SuspendThread(void* thread);
u32 ResumeThread(void* thread);
int SetThreadPriority(void* thread, i32 priority);
u32 GetCurrentThreadId(void);

#define RT_THREAD_FAILED 0xFFFFFFFFu

/* SUSPEND and RESUME: the thread's suspend count before the call, -1 when
 * the handle is no thread. */
i64 bestof_thread_suspend(i64 thread) {
  u32 count = thread ? SuspendThread((void*)thread) : RT_THREAD_FAILED;
  return count == RT_THREAD_FAILED ? -1 : (i64)count;
}

i64 bestof_thread_resume(i64 thread) {
  u32 count = thread ? ResumeThread((void*)thread) : RT_THREAD_FAILED;
  return count == RT_THREAD_FAILED ? -1 : (i64)count;
}

/* SET PRIORITY: the system's priorities (-2 lowest to 2 highest, -15 idle,
 * 15 time critical); 1 when it was set, else 0. */
i64 bestof_thread_priority(i64 thread, i64 priority) {
  return thread && SetThreadPriority((void*)thread, (i32)priority) ? 1 : 0;
}

/* THREAD ID: the calling thread's identifier. */
i64 bestof_thread_id(void) { return (i64)GetCurrentThreadId(); }

typedef int (*rt_message_beep_fn)(u32 type);
static rt_message_beep_fn rt_message_beep;

/* BEEP: the system's default sound, played without waiting; 1 when it
 * played. */
i64 bestof_message_beep(i64 type) {
  if (!rt_message_beep) rt_message_beep = (rt_message_beep_fn)bestof__rt_proc("user32.dll", "MessageBeep");
  return rt_message_beep && rt_message_beep((u32)type) ? 1 : 0;
}

typedef void* (*rt_current_process_fn)(void);
typedef u32 (*rt_get_priority_class_fn)(void* process);
typedef int (*rt_set_priority_class_fn)(void* process, u32 priority);
static rt_current_process_fn rt_current_process;
static rt_get_priority_class_fn rt_get_priority_class;
static rt_set_priority_class_fn rt_set_priority_class;

static int rt_priority_functions(void) {
  if (!rt_current_process) {
    rt_get_priority_class = (rt_get_priority_class_fn)bestof__rt_proc("kernel32.dll", "GetPriorityClass");
    rt_set_priority_class = (rt_set_priority_class_fn)bestof__rt_proc("kernel32.dll", "SetPriorityClass");
    rt_current_process = (rt_current_process_fn)bestof__rt_proc("kernel32.dll", "GetCurrentProcess");
  }
  return rt_current_process && rt_get_priority_class && rt_set_priority_class;
}

/* PROCESS GET PRIORITY: the process's priority class (32 normal, 64 idle,
 * 128 high, 256 real time, 16384 below normal, 32768 above normal); 0 when
 * it cannot be read. */
i64 bestof_process_get_priority(void) {
  return rt_priority_functions() ? (i64)rt_get_priority_class(rt_current_process()) : 0;
}

/* PROCESS SET PRIORITY: 1 when the class was set, else 0. */
i64 bestof_process_set_priority(i64 priority) {
  return rt_priority_functions() && rt_set_priority_class(rt_current_process(), (u32)priority) ? 1 : 0;
}
