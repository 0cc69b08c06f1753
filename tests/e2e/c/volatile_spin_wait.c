/* Two threads wait for each other through volatile objects: the main thread
   lets a second thread go and then waits in a loop for the flag that thread
   sets. A read of a volatile object taken out of its loop, or answered from
   a register, never sees the other thread's store and the program hangs.
   Built at -O3 (see the .flags file), where loop-invariant loads are
   hoisted. */
#include <stdio.h>

typedef void *HANDLE;
typedef unsigned long DWORD;
HANDLE CreateThread(void *attributes, unsigned long long stack, DWORD (*start)(void *), void *argument,
                    DWORD flags, DWORD *id);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
int CloseHandle(HANDLE handle);

static volatile int go;
static volatile int done;
static volatile long long progress;

static DWORD worker(void *argument) {
  int steps = *(int *)argument;
  while (!go) {
  }
  for (int i = 0; i < steps; i++) progress = progress + 1;
  done = 1;
  return 0;
}

/* Sets go, then waits for done: the worker cannot set done before it
   has seen go. */
static long long release_and_wait(void) {
  long long spins = 0;
  go = 1;
  while (!done) spins++;
  return spins;
}

int main(void) {
  int steps = 1000;
  HANDLE thread = CreateThread(0, 0, worker, &steps, 0, 0);
  if (!thread) return 1;
  printf("waited=%d\n", release_and_wait() >= 0);
  WaitForSingleObject(thread, 0xFFFFFFFF);
  CloseHandle(thread);
  printf("go=%d done=%d progress=%lld\n", go, done, progress);
  return 0;
}
