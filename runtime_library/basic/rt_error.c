/* Run-time errors: the ERR and ERL state of each thread, the armed handlers
 * that TRY and ON ERROR GOTO work on, and ASSERT.
 *
 * bestof_try_enter, bestof_throw and the thunks that pass their caller's
 * stack pointer (bestof_try_depth, bestof_try_restore, bestof_on_error_off)
 * are machine code of the generated run-time object (they save and restore
 * registers, which C cannot say); they keep their jump records here,
 * through the bestof__rt_ helpers below.
 *
 * Each thread keeps two stacks of jump records. The TRY records: one per
 * TRY whose protected part runs, innermost last. Every way out of a
 * protected part puts back the stack's depth where its TRY started (where
 * its record stands); a GOSUB notes the depth for its RETURN and a routine
 * for its ends. The routine records: at most one per frame, the handler that the
 * frame's last ON ERROR GOTO chose, which ON ERROR GOTO 0 takes away. An
 * error goes to the innermost frame that has a record, and there to its
 * innermost TRY, else to its ON ERROR handler: a TRY's protected part
 * keeps its errors whatever ON ERROR statements run inside it.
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
  i64 tag;  /* a TRY record's: which TRY of the routine armed it */
  i64 kept; /* a word the TRY keeps for its CATCH (its routine's GOSUB depth) */
} rt_jump_record;

typedef struct rt_unwind_frame {
  void (*release)(struct rt_unwind_frame* frame);
} rt_unwind_frame;

/* One stack of jump records. */
typedef struct {
  rt_jump_record* records;
  u64 count;
  u64 capacity;
  /* Records below this count were armed outside the routine that code
   * outside the program called last (bestof_boundary_enter): an error
   * raised inside it does not reach them. */
  u64 floor;
} rt_record_stack;

/* A text a routine gave a caller outside the program, kept until the
 * routine's next call from outside on the same thread (bestof_result_keep). */
typedef struct {
  const void* routine; /* null: a free place of the table */
  char* text;
} rt_kept_result;

typedef struct rt_error_state {
  i64 err;
  i64 erl;
  rt_record_stack tries;    /* the TRY records */
  rt_record_stack routines; /* the ON ERROR records, one per frame at most */
  rt_unwind_frame** frames; /* registered unwind frames, innermost last */
  u64 frame_count;
  u64 frame_capacity;
  int unwinding; /* frames are being released: an error raised meanwhile goes nowhere */
  i64 caught_kept; /* the kept word of the TRY record the last error went to */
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

static void rt_drop_returned(rt_record_stack* stack, u64 sp) {
  while (stack->count > 0 && stack->records[stack->count - 1].sp < sp) stack->count--;
  if (stack->floor > stack->count) stack->floor = stack->count;
}

static void rt_drop_returned_frames(rt_error_state* state, u64 sp) {
  rt_drop_returned(&state->tries, sp);
  rt_drop_returned(&state->routines, sp);
}

/* A fresh record on top of `stack`; null when no memory is left. */
static rt_jump_record* rt_record_push(rt_record_stack* stack, u64 sp) {
  rt_jump_record* record;
  if (stack->count == stack->capacity) {
    u64 capacity = stack->capacity ? stack->capacity * 2 : 8;
    rt_jump_record* grown = (rt_jump_record*)bestof__rt_realloc(stack->records, capacity * sizeof(rt_jump_record));
    if (!grown) return (rt_jump_record*)RT_NULL;
    stack->records = grown;
    stack->capacity = capacity;
  }
  record = &stack->records[stack->count++];
  record->sp = sp;
  return record;
}

/* The record bestof_try_enter fills for the frame whose stack pointer is
 * `sp`: the frame's ON ERROR record for `tag` 0, the one it had being
 * replaced; else a new TRY record of that tag, keeping `kept` for its
 * CATCH. Null when no memory is left (no handler is armed then). */
void* bestof__rt_try_push(u64 sp, i64 tag, i64 kept) {
  rt_error_state* state = rt_error_state_of_thread();
  rt_jump_record* record;
  if (!state) return RT_NULL;
  rt_drop_returned_frames(state, sp);
  if (tag) {
    record = rt_record_push(&state->tries, sp);
    if (record) {
      record->tag = tag;
      record->kept = kept;
    }
    return record;
  }
  if (state->routines.count > 0 && state->routines.records[state->routines.count - 1].sp == sp)
    return &state->routines.records[state->routines.count - 1];
  return rt_record_push(&state->routines, sp);
}

/* The depth of the TRY records armed now, which a GOSUB or a routine notes
 * where it starts. */
i64 bestof__rt_try_depth(u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return 0;
  rt_drop_returned(&state->tries, sp);
  return (i64)state->tries.count;
}

/* Puts back the depth a GOSUB or routine of the frame whose stack pointer
 * is `sp` noted: the TRY records armed since then are dropped. It never
 * drops a record of a frame further out. */
void bestof__rt_try_restore(i64 depth, u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return;
  rt_drop_returned(&state->tries, sp);
  while (state->tries.count > (u64)depth && state->tries.records[state->tries.count - 1].sp <= sp)
    state->tries.count--;
}

/* Leaves the protected part of the TRY `tag` of the frame whose stack
 * pointer is `sp`: puts back the depth where that TRY started, which is
 * where its record stands. Its innermost record is its running one: a
 * GOSUB that ran the same TRY again has put back its own depth when it
 * returned. Nothing when the frame has no record of it. */
void bestof__rt_try_leave(i64 tag, u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  u64 i;
  if (!state) return;
  rt_drop_returned(&state->tries, sp);
  for (i = state->tries.count; i > 0 && state->tries.records[i - 1].sp <= sp; i--) {
    if (state->tries.records[i - 1].tag == tag) {
      state->tries.count = i - 1;
      return;
    }
  }
}

/* ON ERROR GOTO 0, and every way out of the routine: the frame whose stack
 * pointer is `sp` has no ON ERROR record any more. */
void bestof__rt_on_error_off(u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return;
  rt_drop_returned(&state->routines, sp);
  if (state->routines.count > 0 && state->routines.records[state->routines.count - 1].sp == sp)
    state->routines.count--;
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

/* Sets ERR to `number` and takes off the record the caller jumps to, after
 * releasing the routines the jump leaves; null when none is armed or the
 * number is 0 (no error). That record is the innermost frame's: its
 * innermost TRY record, else its ON ERROR record. Records of the frames
 * the jump leaves go with it. The record stays readable until the next
 * push. */
void* bestof__rt_throw_find(i64 number, u64 sp) {
  rt_error_state* state = rt_error_state_of_thread();
  rt_jump_record* record;
  rt_jump_record* try_record;
  rt_jump_record* routine_record;
  if (!state || state->unwinding) return RT_NULL;
  state->err = number;
  state->erl = 0;
  if (number == 0) return RT_NULL;
  rt_drop_returned_frames(state, sp);
  try_record = state->tries.count > state->tries.floor ? &state->tries.records[state->tries.count - 1]
                                                        : (rt_jump_record*)RT_NULL;
  routine_record = state->routines.count > state->routines.floor
                       ? &state->routines.records[state->routines.count - 1]
                       : (rt_jump_record*)RT_NULL;
  if (routine_record && (!try_record || routine_record->sp < try_record->sp)) {
    record = routine_record;
    state->routines.count--;
  } else if (try_record) {
    record = try_record;
    state->tries.count--;
    state->caught_kept = record->kept;
    rt_drop_returned(&state->routines, record->sp);
  } else {
    return RT_NULL;
  }
  rt_unwind_below(state, record->sp);
  return record;
}

void bestof_str_free(char* text);

/* What the TRY whose CATCH runs kept when it was entered: its own
 * activation's, also when a GOSUB ran the same TRY again meanwhile. */
i64 bestof_try_kept(void) {
  rt_error_state* state = rt_error_state_of_thread();
  return state ? state->caught_kept : 0;
}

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
  /* Both floors in one word: the TRY floor low, the ON ERROR floor high
   * (no thread holds 2^32 records). */
  before = (state->tries.floor & 0xFFFFFFFFull) | (state->routines.floor << 32);
  state->tries.floor = state->tries.count;
  state->routines.floor = state->routines.count;
  return (i64)before;
}

static void rt_floor_restore(rt_record_stack* stack, u64 floor) {
  stack->floor = floor < stack->count ? floor : stack->count;
}

void bestof_boundary_leave(i64 floors) {
  rt_error_state* state = rt_error_state_of_thread();
  if (!state) return;
  rt_floor_restore(&state->tries, (u64)floors & 0xFFFFFFFFull);
  rt_floor_restore(&state->routines, (u64)floors >> 32);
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
  bestof__rt_free(state->tries.records);
  bestof__rt_free(state->routines.records);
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
