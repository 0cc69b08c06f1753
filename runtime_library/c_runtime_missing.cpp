// MIN, MAX, RND and console key polling of compiled BASIC programs.
#include "runtime_library/c_runtime_missing.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace korvex {

// Steps one process-wide random generator and polls console keys through a replaceable table of
// functions. The generator seeds itself on first use and keeps its state in two globals, with no
// lock around them. INKEY$ peeks for a key press and reads only after seeing one, while WAITKEY$
// goes straight to the read. Each returns its own static buffer, which its next call overwrites.
u32 pb_rnd_seed = 0;
i32 pb_rnd_seeded = 0;

namespace {

constexpr i32 kStdInputHandle = -10;
constexpr u16 kKeyEvent = 1;
void* const kInvalidHandle = reinterpret_cast<void*>(~std::uintptr_t{0});

char pb_inkey_buf[2];
char pb_waitkey_buf[2];

void* no_console_handle(i32) { return kInvalidHandle; }
i32 no_console_events(void*, u32* count) {
  *count = 0;
  return 0;
}
i32 no_console_records(void*, pb_console_input_record*, u32, u32* read) {
  *read = 0;
  return 0;
}

constexpr pb_console_api kNoConsole{no_console_handle, no_console_events, no_console_records, no_console_records};
pb_console_api console = kNoConsole;

// The low 32 bits of the integer part of x; 0 for NaN and infinities.
// fmod of an integral double by 2^32 is exact, so huge values never
// overflow an integer conversion.
u32 low_32_bits_of_integer_part(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::fmod(std::trunc(x), 4294967296.0);
  // fmod keeps the sign of x, and converting a negative double to u32 is undefined, so -1 is first
  // moved up to 4294967295.
  if (t < 0) t += 4294967296.0;
  return static_cast<u32>(t);
}

void seed_generator(u32 seed) {
  pb_rnd_seed = seed;
  pb_rnd_seeded = 1;
  std::srand(seed);
}

}  // namespace

i64 bestof_min(i64 a, i64 b) { return b < a ? b : a; }
i64 bestof_max(i64 a, i64 b) { return b < a ? a : b; }

u32 pb_rnd_tick_count() {
  using namespace std::chrono;
  return static_cast<u32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double bestof_rnd(double x) {
  if (x < 0) {
    seed_generator(low_32_bits_of_integer_part(-x));
    return pb_rnd_seed / 4294967296.0;
  }
  // Once the generator is seeded, a positive x no longer affects the sequence. From seed 1 the
  // step below gives 1103527590, which returns about 0.51387.
  if (!pb_rnd_seeded) seed_generator(x > 0 ? low_32_bits_of_integer_part(x) : pb_rnd_tick_count());
  pb_rnd_seed = pb_rnd_seed * 1103515245u + 12345u;
  return (pb_rnd_seed & 0x7FFFFFFFu) / 2147483648.0;
}

// The table is copied, so the caller's struct need not outlive the call.
void pb_console_set_api(const pb_console_api* api) { console = api ? *api : kNoConsole; }

i32 pb_console_key_available() {
  void* handle = console.get_std_handle(kStdInputHandle);
  if (handle == kInvalidHandle) return 0;
  u32 events = 0;
  if (!console.get_number_of_events(handle, &events) || events == 0) return 0;
  pb_console_input_record records[16];
  u32 read = 0;
  if (!console.peek_input(handle, records, 16, &read)) return 0;
  // The bound of 16 keeps the loop inside the array even if the peek function reports more records
  // than it had room for.
  for (u32 i = 0; i < read && i < 16; ++i) {
    if (records[i].event_type == kKeyEvent && records[i].key_down) return 1;
  }
  return 0;
}

u32 pb_read_one_console_char() {
  void* handle = console.get_std_handle(kStdInputHandle);
  if (handle == kInvalidHandle) return 0;
  for (;;) {
    pb_console_input_record record{};
    u32 read = 0;
    if (!console.read_input(handle, &record, 1, &read) || read == 0) return 0;
    // Records other than key presses, such as key releases, are consumed and dropped here.
    if (record.event_type == kKeyEvent && record.key_down) return record.ascii_char;
  }
}

const char* bestof_console_read_key() {
  pb_inkey_buf[0] = 0;
  pb_inkey_buf[1] = 0;
  if (pb_console_key_available()) {
    u32 c = pb_read_one_console_char();
    if (c != 0) pb_inkey_buf[0] = static_cast<char>(c);
  }
  return pb_inkey_buf;
}

const char* bestof_console_wait_key() {
  u32 c = pb_read_one_console_char();
  pb_waitkey_buf[0] = static_cast<char>(c);
  pb_waitkey_buf[1] = 0;
  return pb_waitkey_buf;
}

}  // namespace korvex
