/* Run-time errors: the ERR and ERL state of each thread, the stacks of
 * armed handlers that TRY and ON ERROR GOTO work on, and ASSERT.
 *
 * bestof_try_enter, bestof_try_leave and bestof_throw are machine code of
 * the generated run-time object (they save and restore registers, which C
 * cannot say); they keep their jump records here, through the three
 * bestof__rt_ helpers below.
 *
 * A jump record belongs to the frame whose stack pointer it saved. Stacks
 * grow down, so a record whose stack pointer lies below the stack pointer
 * of a running routine belongs to a frame that has already returned: such
 * records are dropped before any other work.
 *
 * A routine that owns texts, VARIANTs, arrays or a GOSUB stack keeps an
 * unwind frame in its stack frame: the address of its release routine, then
 * the addresses that routine reads. It registers the frame on entry and
 * takes it off at each way out. An error that goes to a handler further out
 * releases every registered frame below the handler's stack pointer (the
 * routines it leaves), innermost first, before the jump: they give back what
 * their normal end would. */
#include "rt_common.h"

typedef struct {
  u64 sp;  /* the caller's stack pointer after bestof_try_enter returned */
  u64 ip;  /* its return address */
  u64 gprs[8];
  u8 xmm[160];
} rt_jump_record;

typedef struct rt_unwind_frame {
  void (*release)(struct rt_unwind_frame* frame);
} rt_unwind_frame;

/* A text a routine gave a caller outside the program, kept until the
 * routine's next call from outside on the same thread (bestof_result_keep). */
typedef struct {
  const void* routine; /* null: a free place of the table */
  char* text;
} rt_kept_result;

typedef struct rt_error_state {
  i64 err;
  i64 erl;
  rt_jump_record* records;
  u64 count;
  u64 capacity;
  /* Records below this count were armed outside the routine that code
   * outside the program called last (bestof_boundary_enter): an error
   * raised inside it does not reach them. */
  u64 floor;
  rt_unwind_frame** frames; /* registered unwind frames, innermost last */
  u64 frame_count;
  u64 frame_capacity;
  int unwinding; /* frames are being released: an error raised meanwhile goes nowhere */
  u64 missing_arguments; /* bestof_arguments_missing: set by a call, taken by the routine it calls */
  rt_kept_result* kept;  /* open addressing by routine; a power of two places, at most half taken */
  u64 kept_count;
  u64 kept_capacity;
  /* Every thread's state, so that unloading the module releases them all. */
  struct rt_error_state* next;
  struct rt_error_state* previous;
} rt_error_state;

typedef u32 (*rt_tls_alloc_fn)(void);
typedef void* (*rt_tls_get_fn)(u32 index);
typedef int (*rt_tls_set_fn)(u32 index, void* value);
typedef int (*rt_tls_free_fn)(u32 index);

static rt_tls_get_fn rt_tls_get;
static rt_tls_set_fn rt_tls_set;
static rt_tls_free_fn rt_tls_free;
static u32 rt_tls_index_plus_one; /* 0 while no index is allocated */
static void* rt_tls_lock;          /* an SRW lock; zero is unlocked; also guards rt_states */
static rt_error_state* rt_states;  /* every thread's state */

#define RT_TLS_OUT_OF_INDEXES 0xFFFFFFFFu

/* Allocates the thread-local slot once, under a lock, so two threads that
 * raise their first error at once still allocate one slot. */
static int rt_tls_ready(void) {
  rt_tls_alloc_fn tls_alloc;
  if (rt_tls_index_plus_one) return 1;
  tls_alloc = (rt_tls_alloc_fn)bestof__rt_proc("kernel32.dll", "TlsAlloc");
  rt_tls_get = (rt_tls_get_fn)bestof__rt_proc("kernel32.dll", "TlsGetValue");
  rt_tls_set = (rt_tls_set_fn)bestof__rt_proc("kernel32.dll", "TlsSetValue");
  rt_tls_free = (rt_tls_free_fn)bestof__rt_proc("kernel32.dll", "TlsFree");
  if (!tls_alloc || !rt_tls_get || !rt_tls_set) return 0;
  bestof__rt_lock(&rt_tls_lock);
  if (!rt_tls_index_plus_one) {
    u32 index = tls_alloc();
    if (index != RT_TLS_OUT_OF_INDEXES) rt_tls_index_plus_one = index + 1;
  }
  bestof__rt_unlock(&rt_tls_lock);
  return rt_tls_index_plus_one != 0;
}

/* The calling thread's error state, made at its first use; null when no
 * memory or no thread-local slot is left. */
static rt_error_state* rt_error_state_of_thread(void) {
  rt_error_state* state;
  if (!rt_tls_ready()) return (rt_error_state*)RT_NULL;
  state = (rt_error_state*)rt_tls_get(rt_tls_index_plus_one - 1);
  if (state) return state;
  state = (rt_error_state*)bestof__rt_alloc_zero(sizeof(rt_error_state));
  if (state && !rt_tls_set(rt_tls_index_plus_one - 1, state)) {
    bestof__rt_free(state);
    state = (rt_error_state*)RT_NULL;
  }
  if (state) {
    bestof__rt_lock(&rt_tls_lock);
    state->next = rt_states;
    if (rt_states) rt_states->previous = state;
    rt_states = state;
    bestof__rt_unlock(&rt_tls_lock);
  }
  return state;
}

static void rt_drop_returned_frames(rt_error_state* state, u64 sp) {
  while (state->count > 0 && state->records[state->count - 1].sp < sp) state->count--;
  if (state->floor > state->count) state->floor = state->count;
}

/* A fresh record on the thread's stack for bestof_try_enter to fill; null
 * when no memory is left (no handler is armed then). */
void* bestof__rt_try_push(u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  rt_jump_record* record;
  if (!state) return RT_NULL;
  rt_drop_returned_frames(state, sp);
  if (state->count == state->capacity) {
    u64 capacity = state->capacity ? state->capacity * 2 : 8;
    rt_jump_record* grown =
        (rt_jump_record*)bestof__rt_realloc(state->records, capacity * sizeof(rt_jump_record));
    if (!grown) return RT_NULL;
    state->records = grown;
    state->capacity = capacity;
  }
  record = &state->records[state->count++];
  record->sp = sp;
  return record;
}

/* Pops the innermost record when it belongs to the frame whose stack
 * pointer is `sp`: 1 when one was popped, else 0. */
i64 bestof__rt_try_pop(u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return 0;
  rt_drop_returned_frames(state, sp);
  if (state->count == 0 || state->records[state->count - 1].sp != sp) return 0;
  state->count--;
  return 1;
}

/* Registers a routine's unwind frame. Frames lying below it belong to
 * routines that have returned and are dropped. Without memory for the entry
 * the frame stays unregistered: an error leaving the routine then keeps
 * what it owns. */
void bestof_unwind_push(rt_unwind_frame* frame) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return;
  while (state->frame_count > 0 && (u64)state->frames[state->frame_count - 1] < (u64)frame) state->frame_count--;
  if (state->frame_count == state->frame_capacity) {
    u64 capacity = state->frame_capacity ? state->frame_capacity * 2 : 16;
    rt_unwind_frame** grown = (rt_unwind_frame**)bestof__rt_realloc(state->frames, capacity * sizeof(rt_unwind_frame*));
    if (!grown) return;
    state->frames = grown;
    state->frame_capacity = capacity;
  }
  state->frames[state->frame_count++] = frame;
}

/* At each way out of the routine: takes its frame off, with any frame
 * below it. */
void bestof_unwind_pop(rt_unwind_frame* frame) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return;
  while (state->frame_count > 0 && (u64)state->frames[state->frame_count - 1] <= (u64)frame) state->frame_count--;
}

/* Releases the frames of the routines an error leaves for a handler whose
 * frame has the stack pointer `sp`: every frame below it. */
static void rt_unwind_below(rt_error_state* state, u64 sp) {
  state->unwinding = 1;
  while (state->frame_count > 0 && (u64)state->frames[state->frame_count - 1] < sp) {
    rt_unwind_frame* frame = state->frames[--state->frame_count];
    frame->release(frame);
  }
  state->unwinding = 0;
}

/* Sets ERR to `number` and pops the innermost armed record, which the
 * caller jumps to, after releasing the routines the jump leaves; null when
 * none is armed or the number is 0 (no error). The record stays readable
 * until the next push. */
void* bestof__rt_throw_find(i64 number, u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  rt_jump_record* record;
  if (!state || state->unwinding) return RT_NULL;
  state->err = number;
  state->erl = 0;
  if (number == 0) return RT_NULL;
  rt_drop_returned_frames(state, sp);
  if (state->count <= state->floor) return RT_NULL;
  state->count--;
  record = &state->records[state->count];
  rt_unwind_below(state, record->sp);
  return record;
}

void bestof_str_free(char* text);

/* The texts and VARIANTs an expression of a routine holds while it
 * evaluates more of itself: `count` text slots, then `count` VARIANT slots.
 * A handler of the routine, or its release when an error leaves it, frees
 * those still held and clears their slots. */
void bestof_pending_release(void** slots, i64 count) {
  i64 i;
  for (i = 0; i < count; i++) {
    if (slots[i]) bestof_str_free((char*)slots[i]);
    if (slots[count + i]) bestof_variant_clear((bestof_variant*)slots[count + i]);
    slots[i] = RT_NULL;
    slots[count + i] = RT_NULL;
  }
}

/* The OPTIONAL parameters a call leaves out (ISMISSING): a call of a
 * routine of the program that has OPTIONAL parameters sets the mask of
 * those it leaves out (bit i: parameter i, counted from 0) just before it
 * calls, and the routine takes the mask when it starts, which leaves 0 for
 * the next call: a routine called from outside the program (an EXPORT, a
 * CODEPTR callback, a THREAD) finds every parameter given. */
void bestof_arguments_missing(i64 mask) {
  rt_error_state* state = rt_error_state_of_thread();
  if (state) state->missing_arguments = (u64)mask;
}

i64 bestof_arguments_missing_take(void) {
  rt_error_state* state = rt_error_state_of_thread();
  u64 mask;
  if (!state) return 0;
  mask = state->missing_arguments;
  state->missing_arguments = 0;
  return (i64)mask;
}

i64 bestof_err(void) {
  rt_error_state* state = rt_error_state_of_thread();
  return state ? state->err : 0;
}

i64 bestof_erl(void) {
  rt_error_state* state = rt_error_state_of_thread();
  return state ? state->erl : 0;
}

/* The error number a CATCH block receives. */
i64 bestof_exception_code(void) { return bestof_err(); }

void bestof_err_set(i64 number, i64 line) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return;
  state->err = number;
  state->erl = line;
}

void bestof_err_clear(void) { bestof_err_set(0, 0); }

/* ASSERT: a false condition writes "Assertion failed" to standard error
 * and ends the program with exit code 3. */
void bestof_assert(i64 condition) {
  static const char message[] = "Assertion failed\r\n";
  u32 written = 0;
  if (condition) return;
  WriteFile(GetStdHandle((u32)-12), message, sizeof(message) - 1, &written, RT_NULL);
  ExitProcess(3);
}

/* ---- routines called from outside the program ----
 * Code another compiler built (a C host calling an EXPORTed routine, C code
 * calling a routine through its CODEPTR) reaches a routine of the program
 * through its outside entry, which the compiler makes: it calls
 * bestof_boundary_enter before the routine and bestof_boundary_leave after
 * it, and hands a text result to bestof_result_keep. */

/* An error raised inside the routine goes to the handlers armed inside it
 * (its own and those of the routines it calls) and to none armed before it:
 * the frames between hold code that BASIC errors cannot jump through. With
 * none it sets ERR and the routine goes on, as an unhandled error does.
 * Gives the floor the matching bestof_boundary_leave restores. */
i64 bestof_boundary_enter(void) {
  rt_error_state* state = rt_error_state_of_thread();
  u64 before;
  if (!state) return 0;
  before = state->floor;
  state->floor = state->count;
  return (i64)before;
}

void bestof_boundary_leave(i64 floor) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return;
  state->floor = (u64)floor < state->count ? (u64)floor : state->count;
}

static u64 rt_kept_place(const rt_kept_result* table, u64 capacity, const void* routine) {
  u64 hash = (u64)routine * 0x9E3779B97F4A7C15ull;
  u64 place = (hash ^ (hash >> 29)) & (capacity - 1);
  while (table[place].routine && table[place].routine != routine) place = (place + 1) & (capacity - 1);
  return place;
}

/* Keeps `text`, the result `routine` gives a caller outside the program,
 * until the routine's next call from outside on this thread, and releases
 * the text kept from its last one: the caller reads it meanwhile, and a
 * caller that calls the routine over and over does not fill the memory.
 * Gives `text`. */
char* bestof_result_keep(const void* routine, char* text) {
  rt_error_state* state = rt_error_state_of_thread();
  u64 place;
  if (!state) return text;
  if (2 * (state->kept_count + 1) > state->kept_capacity) {
    u64 capacity = state->kept_capacity ? 2 * state->kept_capacity : 16;
    rt_kept_result* grown = (rt_kept_result*)bestof__rt_alloc_zero(capacity * sizeof(rt_kept_result));
    u64 i;
    if (!grown) return text;
    for (i = 0; i < state->kept_capacity; i++)
      if (state->kept[i].routine) grown[rt_kept_place(grown, capacity, state->kept[i].routine)] = state->kept[i];
    bestof__rt_free(state->kept);
    state->kept = grown;
    state->kept_capacity = capacity;
  }
  place = rt_kept_place(state->kept, state->kept_capacity, routine);
  if (!state->kept[place].routine) {
    state->kept[place].routine = routine;
    state->kept_count++;
  } else if (state->kept[place].text != text) {
    bestof_str_free(state->kept[place].text);
  }
  state->kept[place].text = text;
  return text;
}

static void rt_state_release(rt_error_state* state) {
  u64 i;
  for (i = 0; i < state->kept_capacity; i++)
    if (state->kept[i].routine) bestof_str_free(state->kept[i].text);
  bestof__rt_free(state->kept);
  bestof__rt_free(state->records);
  bestof__rt_free(state->frames);
  bestof__rt_free(state);
}

/* A thread of the process ends (a DLL's entry is told so): its state and
 * the texts kept for it go. */
void bestof_thread_detach(void) {
  rt_error_state* state;
  if (!rt_tls_index_plus_one) return;
  state = (rt_error_state*)rt_tls_get(rt_tls_index_plus_one - 1);
  if (!state) return;
  bestof__rt_lock(&rt_tls_lock);
  if (state->previous) state->previous->next = state->next;
  else rt_states = state->next;
  if (state->next) state->next->previous = state->previous;
  bestof__rt_unlock(&rt_tls_lock);
  rt_tls_set(rt_tls_index_plus_one - 1, RT_NULL);
  rt_state_release(state);
}

/* The DLL is unloaded: every thread's state goes, and the thread-local
 * slot, so a DLL loaded and unloaded over and over takes nothing with it. */
void bestof_module_detach(void) {
  rt_error_state* state;
  if (!rt_tls_index_plus_one) return; /* no thread ever had a state */
  bestof__rt_lock(&rt_tls_lock);
  state = rt_states;
  rt_states = (rt_error_state*)RT_NULL;
  bestof__rt_unlock(&rt_tls_lock);
  while (state) {
    rt_error_state* next = state->next;
    rt_state_release(state);
    state = next;
  }
  if (rt_tls_free) rt_tls_free(rt_tls_index_plus_one - 1);
  rt_tls_index_plus_one = 0;
}
