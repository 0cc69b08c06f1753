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
