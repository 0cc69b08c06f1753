// Run-time routines of compiled BASIC programs, written as source: MIN and
// MAX of 64-bit integers, the RND generator, and console key polling for
// INKEY$ and WAITKEY$.
//
// The console is reached through a small table of entry points shaped like
// the Windows console calls (standard handle, event count, peek, read), so
// the routines run on any host; the default table reports that there is no
// console.
#pragma once

#include "support/types.h"

namespace korvex {

i64 bestof_min(i64 a, i64 b);
i64 bestof_max(i64 a, i64 b);

// RND: x < 0 reseeds from -x and gives seed / 2^32; the first call with x >= 0
// seeds (from x when positive, else from the tick count); every call with
// x >= 0 then steps seed = seed * 1103515245 + 12345 and gives
// (seed AND 0x7FFFFFFF) / 2^31.
double bestof_rnd(double x);
// The generator state, process-wide.
extern u32 pb_rnd_seed;
extern i32 pb_rnd_seeded;
// The tick source of the first unseeded call (milliseconds since start).
u32 pb_rnd_tick_count();

// One console input record: event type 1 is a key event.
struct pb_console_input_record {
  u16 event_type;
  u8 key_down;
  u8 ascii_char;
};

struct pb_console_api {
  // The standard input handle; all bits set when invalid.
  void* (*get_std_handle)(i32 which);
  // Non-zero on success.
  i32 (*get_number_of_events)(void* handle, u32* count);
  i32 (*peek_input)(void* handle, pb_console_input_record* records, u32 capacity, u32* read);
  i32 (*read_input)(void* handle, pb_console_input_record* records, u32 capacity, u32* read);
};

// Replaces the console entry points; null restores the default (no console).
void pb_console_set_api(const pb_console_api* api);

// 1 when a key-down event is waiting on the console input, else 0.
i32 pb_console_key_available();
// The character of the next key press (waiting for one); 0 on failure.
u32 pb_read_one_console_char();
// INKEY$: a static buffer holding the waiting key's character, or empty.
const char* bestof_console_read_key();
// WAITKEY$: a static buffer holding the next key press's character, or empty.
const char* bestof_console_wait_key();

}  // namespace korvex
