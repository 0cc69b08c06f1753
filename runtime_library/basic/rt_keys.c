/* Console key polling for INKEY$ and WAITKEY$. The console input calls are
 * looked up in kernel32.dll at first use. Without a console (input from a
 * file or a pipe) no key is ever waiting and both routines give the empty
 * string. */
#include "rt_common.h"

/* One console input record as the console calls fill it: 20 bytes, the
 * event type at 0 (1 = key event), the key-down flag at 4, the ANSI
 * character at 14. */
typedef struct rt_input_record {
  u16 event_type;
  u16 padding;
  i32 key_down;
  u16 repeat_count;
  u16 virtual_key;
  u16 scan_code;
  u8 ascii_char;
  u8 high_char;
  u32 control_keys;
} rt_input_record;

typedef int (*rt_count_events_fn)(void* handle, u32* count);
typedef int (*rt_read_records_fn)(void* handle, rt_input_record* records, u32 capacity, u32* read);

static rt_count_events_fn rt_count_events;
static rt_read_records_fn rt_peek_records;
static rt_read_records_fn rt_read_records;

static int rt_console_api(void) {
  if (!rt_count_events) {
    rt_count_events = (rt_count_events_fn)bestof__rt_proc("kernel32.dll", "GetNumberOfConsoleInputEvents");
    rt_peek_records = (rt_read_records_fn)bestof__rt_proc("kernel32.dll", "PeekConsoleInputA");
    rt_read_records = (rt_read_records_fn)bestof__rt_proc("kernel32.dll", "ReadConsoleInputA");
  }
  return rt_count_events && rt_peek_records && rt_read_records;
}

static char rt_inkey_buffer[2];
static char rt_waitkey_buffer[2];

static int rt_is_key_press(const rt_input_record* r) { return r->event_type == 1 && r->key_down != 0; }

/* 1 when a key press waits on the console input: any of the first 16
 * waiting records is a key-down event. */
static int rt_console_key_available(void) {
  rt_input_record records[16];
  void* handle = GetStdHandle(RT_STD_INPUT_HANDLE);
  u32 events = 0, read = 0, i;
  if (handle == RT_INVALID_HANDLE || !rt_console_api()) return 0;
  if (!rt_count_events(handle, &events) || events == 0) return 0;
  if (!rt_peek_records(handle, records, 16, &read)) return 0;
  for (i = 0; i < read && i < 16; i++)
    if (rt_is_key_press(&records[i])) return 1;
  return 0;
}

/* The character of the next key press, waiting for one; records that are
 * no key press are consumed on the way. 0 on failure. */
static u32 rt_read_one_console_char(void) {
  rt_input_record record;
  void* handle = GetStdHandle(RT_STD_INPUT_HANDLE);
  u32 read;
  if (handle == RT_INVALID_HANDLE || !rt_console_api()) return 0;
  for (;;) {
    read = 0;
    if (!rt_read_records(handle, &record, 1, &read) || read == 0) return 0;
    if (rt_is_key_press(&record)) return record.ascii_char;
  }
}

/* INKEY$: the waiting key's character, or the empty string when no key
 * press waits. The result is a buffer this routine keeps. */
char* bestof_console_read_key(void) {
  rt_inkey_buffer[0] = 0;
  rt_inkey_buffer[1] = 0;
  if (rt_console_key_available()) rt_inkey_buffer[0] = (char)rt_read_one_console_char();
  return rt_inkey_buffer;
}

/* WAITKEY$: the next key press's character (waiting for it), or the empty
 * string when reading fails. The result is a buffer this routine keeps. */
char* bestof_console_wait_key(void) {
  rt_waitkey_buffer[0] = (char)rt_read_one_console_char();
  rt_waitkey_buffer[1] = 0;
  return rt_waitkey_buffer;
}
