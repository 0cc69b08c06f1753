/* Numbered files: OPEN, CLOSE, PRINT #, WRITE #, INPUT #, LINE INPUT #,
 * GET #, PUT #, SEEK, LOF, EOF, LOC, FLUSH, SETEOF, FIELD, LOCK / UNLOCK,
 * READ$ and WRITE$.
 *
 * A file handle that compiled code keeps in a file number's cell is an
 * entry of this module's table: the entry's index plus one in the low 16
 * bits and the entry's generation above them. A closed entry gets a new
 * generation, so a handle kept after CLOSE (or RESET) is refused with
 * error 52 instead of reaching a freed record. The handles 0 and -1 are no
 * file.
 *
 * Positions: SEEK and SEEK() count from 1, in bytes, or in records for a
 * file opened FOR RANDOM (128 bytes, or the width FIELD gives). Files
 * opened FOR BINARY or RANDOM move values in their binary form (GET, PUT);
 * the sequential statements (PRINT #, WRITE #, INPUT #, LINE INPUT #) move
 * text in every mode.
 *
 * Reads go through a buffer of 4 KB; writes go straight to the file. */
#include "rt_common.h"

void* CreateFileW(const u16* name, u32 access, u32 share, void* security, u32 disposition, u32 flags,
                  void* template_file);
u32 SetFilePointer(void* file, i32 low, i32* high, u32 method);
int SetEndOfFile(void* file);
int FlushFileBuffers(void* file);
int LockFile(void* file, u32 offset_low, u32 offset_high, u32 length_low, u32 length_high);
int UnlockFile(void* file, u32 offset_low, u32 offset_high, u32 length_low, u32 length_high);

#define RT_GENERIC_READ 0x80000000u
#define RT_GENERIC_WRITE 0x40000000u
#define RT_SHARE_READ_WRITE 3u
#define RT_CREATE_ALWAYS 2u
#define RT_OPEN_EXISTING 3u
#define RT_OPEN_ALWAYS 4u
#define RT_FILE_ATTRIBUTE_NORMAL 0x80u
#define RT_FILE_BEGIN 0u
#define RT_FILE_END 2u

enum { RT_MODE_INPUT = 0, RT_MODE_OUTPUT = 1, RT_MODE_APPEND = 2, RT_MODE_BINARY = 3, RT_MODE_RANDOM = 4 };

#define RT_ERR_BAD_FILE_NUMBER 52
#define RT_ERR_PAST_END 62
#define RT_ERR_DEVICE_IO 57
#define RT_ERR_PERMISSION 70

#define RT_READ_BUFFER 4096

typedef struct {
  void* os;
  i64 mode;
  i64 generation;
  i64 record_length;
  i64 position;     /* byte offset of the next read or write */
  i64 os_position;  /* where the system's file pointer stands; -1 when unknown */
  i64 last_record;  /* RANDOM: the record GET or PUT moved last */
  i64 buffer_start; /* file offset of buffer[0] */
  u32 buffered;     /* valid bytes in the buffer */
  u8 buffer[RT_READ_BUFFER];
} rt_file;

static rt_file** rt_files;
static u64 rt_file_count;
static i64 rt_file_generation;
static void* rt_files_lock;

#define RT_MAX_FILES 0xFFFF

/* ---- the handle table ---- */

static i64 rt_file_register(rt_file* file) {
  u64 index = 0;
  i64 handle = 0;
  bestof__rt_lock(&rt_files_lock);
  while (index < rt_file_count && rt_files[index]) index++;
  if (index == rt_file_count && rt_file_count < RT_MAX_FILES) {
    u64 count = rt_file_count ? rt_file_count * 2 : 16;
    rt_file** grown;
    if (count > RT_MAX_FILES) count = RT_MAX_FILES;
    grown = (rt_file**)bestof__rt_realloc(rt_files, count * sizeof(rt_file*));
    if (grown) {
      u64 i;
      for (i = rt_file_count; i < count; i++) grown[i] = (rt_file*)RT_NULL;
      rt_files = grown;
      rt_file_count = count;
    }
  }
  if (index < rt_file_count) {
    file->generation = ++rt_file_generation;
    rt_files[index] = file;
    handle = (file->generation << 16) | (i64)(index + 1);
  }
  bestof__rt_unlock(&rt_files_lock);
  return handle;
}

/* The open file of a handle; null for 0, -1 and any handle whose file was
 * closed (no error raised). */
static rt_file* rt_file_lookup(i64 handle) {
  u64 index;
  rt_file* file = (rt_file*)RT_NULL;
  if (handle <= 0) return file;
  index = (u64)(handle & 0xFFFF);
  bestof__rt_lock(&rt_files_lock);
  if (index >= 1 && index <= rt_file_count && rt_files[index - 1] &&
      rt_files[index - 1]->generation == (handle >> 16))
    file = rt_files[index - 1];
  bestof__rt_unlock(&rt_files_lock);
  return file;
}

/* As rt_file_lookup, raising error 52 when the handle names no open file. */
static rt_file* rt_file_of(i64 handle) {
  rt_file* file = rt_file_lookup(handle);
  if (!file) bestof__rt_raise(RT_ERR_BAD_FILE_NUMBER);
  return file;
}

static void rt_file_unregister(i64 handle) {
  u64 index = (u64)(handle & 0xFFFF);
  bestof__rt_lock(&rt_files_lock);
  if (index >= 1 && index <= rt_file_count) rt_files[index - 1] = (rt_file*)RT_NULL;
  bestof__rt_unlock(&rt_files_lock);
}

/* ---- low-level access ---- */

static int rt_file_seek_os(rt_file* file, i64 offset) {
  i32 high = (i32)(offset >> 32);
  u32 low;
  if (file->os_position == offset) return 1;
  low = SetFilePointer(file->os, (i32)(u32)offset, &high, RT_FILE_BEGIN);
  if (low == 0xFFFFFFFFu && GetLastError() != 0) {
    file->os_position = -1;
    return 0;
  }
  file->os_position = offset;
  return 1;
}

static i64 rt_file_size(rt_file* file) {
  i32 high = 0;
  u32 low = SetFilePointer(file->os, 0, &high, RT_FILE_END);
  if (low == 0xFFFFFFFFu && GetLastError() != 0) {
    file->os_position = -1;
    return 0;
  }
  file->os_position = ((i64)high << 32) | (i64)low;
  return file->os_position;
}

/* Writes `count` bytes at the position; raises error 57 when the system
 * writes fewer. */
static int rt_file_write(rt_file* file, const void* data, u64 count) {
  u32 written = 0;
  if (count == 0) return 1;
  if (file->mode == RT_MODE_INPUT) {
    bestof__rt_raise(54); /* Bad file mode */
    return 0;
  }
  if (file->mode == RT_MODE_APPEND) file->position = rt_file_size(file);
  file->buffered = 0;
  if (!rt_file_seek_os(file, file->position) || !WriteFile(file->os, data, (u32)count, &written, RT_NULL) ||
      written != (u32)count) {
    file->os_position = -1;
    bestof__rt_raise(RT_ERR_DEVICE_IO);
    return 0;
  }
  file->position += (i64)count;
  file->os_position = file->position;
  return 1;
}

static int rt_file_write_text(rt_file* file, const char* text) {
  return rt_file_write(file, text, bestof__rt_len(text));
}

/* The byte at the position, or -1 at the end of the file. `advance` moves
 * the position past it. */
static int rt_file_byte(rt_file* file, int advance) {
  i64 at = file->position;
  if (at < file->buffer_start || at >= file->buffer_start + (i64)file->buffered) {
    u32 read = 0;
    file->buffered = 0;
    file->buffer_start = at;
    if (file->mode == RT_MODE_OUTPUT || file->mode == RT_MODE_APPEND) return -1;
    if (!rt_file_seek_os(file, at) || !ReadFile(file->os, file->buffer, RT_READ_BUFFER, &read, RT_NULL)) {
      file->os_position = -1;
      return -1;
    }
    file->os_position = at + read;
    file->buffered = read;
    if (read == 0) return -1;
  }
  if (advance) file->position++;
  return file->buffer[at - file->buffer_start];
}

/* Reads up to `count` bytes; returns how many it read. */
static u64 rt_file_read(rt_file* file, void* data, u64 count) {
  u8* out = (u8*)data;
  u64 done = 0;
  while (done < count) {
    int c = rt_file_byte(file, 1);
    if (c < 0) break;
    out[done++] = (u8)c;
  }
  return done;
}

/* The file as a source of bytes for the line and field readers. */
static int rt_file_source(void* file, int advance) { return rt_file_byte((rt_file*)file, advance); }

/* ---- OPEN and CLOSE ---- */

/* The error number of a system failure to open or find a file. */
i64 bestof__rt_system_error(u32 code) {
  switch (code) {
    case 2: return 53;    /* file not found */
    case 3: return 76;    /* path not found */
    case 4: return 67;    /* too many open files */
    case 5: return 70;    /* access denied */
    case 15: return 68;   /* no such drive */
    case 17: return 74;   /* not the same device */
    case 21: return 71;   /* drive not ready */
    case 32: return 70;   /* in use by another process */
    case 33: return 70;   /* locked */
    case 39: return 61;   /* disk full */
    case 80: return 58;   /* file exists */
    case 112: return 61;  /* disk full */
    case 123: return 64;  /* bad name */
    case 161: return 76;  /* bad path */
    case 183: return 58;  /* already exists */
    default: return 75;   /* path/file access error */
  }
}

static i64 rt_open(void* os, i64 mode) {
  rt_file* file;
  i64 handle;
  if (os == RT_INVALID_HANDLE || !os) {
    i64 number = bestof__rt_system_error(GetLastError());
    bestof__rt_raise(number);
    return 0;
  }
  file = (rt_file*)bestof__rt_alloc_zero(sizeof(rt_file));
  handle = file ? rt_file_register(file) : 0;
  if (!handle) {
    bestof__rt_free(file);
    CloseHandle(os);
    bestof__rt_raise(67); /* Too many files */
    return 0;
  }
  file->os = os;
  file->mode = mode;
  file->record_length = 128;
  file->os_position = 0;
  if (mode == RT_MODE_APPEND) file->position = rt_file_size(file);
  return handle;
}

static u32 rt_open_access(i64 mode) {
  return mode == RT_MODE_INPUT ? RT_GENERIC_READ
         : mode == RT_MODE_OUTPUT ? RT_GENERIC_WRITE
                                  : RT_GENERIC_READ | RT_GENERIC_WRITE;
}

static u32 rt_open_disposition(i64 mode) {
  return mode == RT_MODE_INPUT ? RT_OPEN_EXISTING : mode == RT_MODE_OUTPUT ? RT_CREATE_ALWAYS : RT_OPEN_ALWAYS;
}

/* OPEN: FOR INPUT (0) needs an existing file and raises 53 without one;
 * OUTPUT (1) makes the file empty; APPEND (2) writes at its end; BINARY
 * (3) and RANDOM (4) read and write it without cutting it. A failure
 * raises its error and gives 0, no file. */
i64 bestof_fopen(const char* name, i64 mode) {
  if (mode < RT_MODE_INPUT || mode > RT_MODE_RANDOM) mode = RT_MODE_BINARY;
  if (!name || !name[0]) {
    bestof__rt_raise(64); /* Bad file name */
    return 0;
  }
  return rt_open(CreateFileA(name, rt_open_access(mode), RT_SHARE_READ_WRITE, RT_NULL, rt_open_disposition(mode),
                             RT_FILE_ATTRIBUTE_NORMAL, RT_NULL),
                 mode);
}

/* OPENW: the same with a wide (UTF-16) file name. */
i64 bestof_fopenW(const u16* name, i64 mode) {
  if (mode < RT_MODE_INPUT || mode > RT_MODE_RANDOM) mode = RT_MODE_BINARY;
  if (!name || !name[0]) {
    bestof__rt_raise(64);
    return 0;
  }
  return rt_open(CreateFileW(name, rt_open_access(mode), RT_SHARE_READ_WRITE, RT_NULL, rt_open_disposition(mode),
                             RT_FILE_ATTRIBUTE_NORMAL, RT_NULL),
                 mode);
}

/* OPEN #n as the compiler emits it: `cell` is the file number's handle
 * cell. While it still names an open file the number is taken: error 55
 * (File already open) is raised and that file stays. Otherwise the file is
 * opened as bestof_fopen (bestof_fopenW) opens it and its handle stored in
 * the cell. Returns the new handle, or 0 when nothing was opened. */
static int rt_number_taken(const i64* cell) {
  if (!rt_file_lookup(*cell)) return 0;
  bestof__rt_raise(55);
  return 1;
}

i64 bestof_fopen_into(i64* cell, const char* name, i64 mode) {
  if (!cell || rt_number_taken(cell)) return 0;
  *cell = bestof_fopen(name, mode);
  return *cell;
}

i64 bestof_fopenW_into(i64* cell, const u16* name, i64 mode) {
  if (!cell || rt_number_taken(cell)) return 0;
  *cell = bestof_fopenW(name, mode);
  return *cell;
}

/* The widths a RANDOM file's records may have. */
#define RT_RECORD_WIDTH_MAX 32767

static int rt_record_width_ok(i64 width) { return width >= 1 && width <= RT_RECORD_WIDTH_MAX; }

/* OPEN ... FOR RANDOM ... LEN = width, into the number's cell as
 * bestof_fopen_into opens: a width below 1 or above 32,767 raises 59 (Bad
 * record length) and opens nothing, so no file is made and the number
 * stays closed; otherwise the file starts with records of that width. */
static i64 rt_open_random(i64* cell, const void* name, int wide, i64 width) {
  rt_file* file;
  if (!cell || rt_number_taken(cell)) return 0;
  if (!rt_record_width_ok(width)) {
    bestof__rt_raise(59);
    return 0;
  }
  *cell = wide ? bestof_fopenW((const u16*)name, RT_MODE_RANDOM) : bestof_fopen((const char*)name, RT_MODE_RANDOM);
  file = rt_file_lookup(*cell);
  if (file) file->record_length = width;
  return *cell;
}

i64 bestof_fopen_random_into(i64* cell, const char* name, i64 width) { return rt_open_random(cell, name, 0, width); }

i64 bestof_fopenW_random_into(i64* cell, const u16* name, i64 width) { return rt_open_random(cell, name, 1, width); }

/* FREEFILE: the lowest file number (from 1) whose handle in `handles`
 * names no open file. With every one open, error 67 (Too many files) is
 * raised and the result is 0. */
i64 bestof_freefile(const i64* handles, i64 count) {
  i64 number;
  for (number = 1; number <= count; number++)
    if (!rt_file_lookup(handles[number - 1])) return number;
  bestof__rt_raise(67);
  return 0;
}

/* CLOSE: a handle that names no open file is passed over. */
void bestof_fclose(i64 handle) {
  rt_file* file = rt_file_lookup(handle);
  if (!file) return;
  rt_file_unregister(handle);
  CloseHandle(file->os);
  bestof__rt_free(file);
}

/* CLOSE alone, and every way out of a routine: each of the routine's
 * `count` file cells that holds an open file is closed and left at 0. */
void bestof_close_files(i64* cells, i64 count) {
  i64 i;
  if (!cells) return;
  for (i = 0; i < count; i++) {
    bestof_fclose(cells[i]);
    cells[i] = 0;
  }
}

/* RESET: closes every open file. */
i64 bestof_reset(void) {
  u64 index;
  for (index = 0; index < rt_file_count; index++) {
    rt_file* file;
    bestof__rt_lock(&rt_files_lock);
    file = rt_files[index];
    rt_files[index] = (rt_file*)RT_NULL;
    bestof__rt_unlock(&rt_files_lock);
    if (file) {
      CloseHandle(file->os);
      bestof__rt_free(file);
    }
  }
  return 0;
}

/* ---- sequential text: PRINT #, WRITE #, INPUT #, LINE INPUT # ---- */

/* An integer item of PRINT #, as decimal text. */
void bestof_fprint_i64(i64 handle, i64 value) {
  char text[24];
  rt_file* file = rt_file_of(handle);
  if (!file) return;
  rt_file_write(file, text, bestof__rt_decimal(value, text));
}

/* WRITE$, a text item of PRINT # or WRITE #, and PUT # of a text: the
 * bytes of the text. Returns how many were written. */
i64 bestof_write_str(i64 handle, const char* text) {
  rt_file* file = rt_file_of(handle);
  u64 length = bestof__rt_len(text);
  if (!file) return 0;
  return rt_file_write(file, text, length) ? (i64)length : 0;
}

/* The next field of INPUT # (`line` 0) or the next line (`line` 1) of a
 * file, as a new text; null, with error 62 raised, at the end of the file
 * (or when the handle names no file). */
static char* rt_file_text(i64 handle, int line) {
  bestof__rt_text text;
  rt_file* file = rt_file_of(handle);
  int found;
  if (!file) return (char*)RT_NULL;
  bestof__rt_text_init(&text);
  found = line ? bestof__rt_read_line(rt_file_source, file, &text) : bestof__rt_read_field(rt_file_source, file, &text);
  if (!found) {
    bestof__rt_text_dispose(&text);
    bestof__rt_raise(RT_ERR_PAST_END);
    return (char*)RT_NULL;
  }
  return bestof__rt_text_finish(&text);
}

/* INPUT # (`line` 0: the next field, without its quotes) and LINE INPUT #
 * (`line` 1: the next line, without its line end), as a new text that the
 * compiled store reads as the place's kind takes it: a number from a
 * number place's field. At the end of the file error 62 is raised and the
 * text is empty (a number place gets 0). A handle that names no open file
 * raises error 52 and gives null: the place keeps its value. */
char* bestof_finput_text(i64 handle, i64 line) {
  char* text;
  if (!rt_file_of(handle)) return (char*)RT_NULL;
  text = rt_file_text(handle, line != 0);
  return text ? text : bestof__rt_empty();
}

/* READ$: the next `count` bytes; fewer at the end of the file, which
 * raises error 62. */
char* bestof_read_str(i64 handle, i64 count) {
  rt_file* file = rt_file_of(handle);
  char* text;
  u64 read;
  if (!file || count <= 0) return bestof__rt_empty();
  text = bestof__rt_text_alloc((u64)count);
  if (!text) return text; /* error 7 is raised */
  read = rt_file_read(file, text, (u64)count);
  if (read == (u64)count) return bestof__rt_text_seal(text, read);
  bestof__rt_free(text);
  bestof__rt_raise(RT_ERR_PAST_END);
  /* Without a handler the bytes that were there are the result. */
  file->position -= (i64)read;
  text = bestof__rt_text_alloc(read);
  if (!text) return text;
  rt_file_read(file, text, read);
  return bestof__rt_text_seal(text, read);
}

/* ---- positions ---- */

static i64 rt_unit(rt_file* file) { return file->mode == RT_MODE_RANDOM ? file->record_length : 1; }

/* SEEK #: the position of the next read or write, from 1. A position
 * below 1, or a record whose bytes would end beyond the 63-bit range of
 * offsets, raises error 63 (Bad record number), moves nothing and gives 0
 * (GET # and PUT # then move nothing either). */
i64 bestof_seek64(i64 handle, i64 position) {
  rt_file* file = rt_file_of(handle);
  i64 unit;
  if (!file) return 0;
  unit = rt_unit(file);
  if (position < 1 || position > RT_I64_MAX / unit) {
    bestof__rt_raise(63); /* Bad record number */
    return 0;
  }
  file->position = (position - 1) * unit;
  return position;
}

/* SEEK(n): the position of the next read or write, from 1. */
i64 bestof_fpos(i64 handle) {
  rt_file* file = rt_file_of(handle);
  if (!file) return 0;
  return file->position / rt_unit(file) + 1;
}

/* LOC(n): the last record read or written (RANDOM), else the bytes before
 * the position. */
i64 bestof_loc(i64 handle) {
  rt_file* file = rt_file_of(handle);
  if (!file) return 0;
  return file->mode == RT_MODE_RANDOM ? file->last_record : file->position;
}

/* LOF(n): the length of the file in bytes. */
i64 bestof_fsize(i64 handle) {
  rt_file* file = rt_file_of(handle);
  return file ? rt_file_size(file) : 0;
}

/* EOF(n): 1 when no byte is left to read, else 0. */
i64 bestof_feof(i64 handle) {
  rt_file* file = rt_file_of(handle);
  if (!file) return 1;
  return rt_file_byte(file, 0) < 0;
}

/* FLUSH: the file's data reaches the disk. */
i64 bestof_flush(i64 handle) {
  rt_file* file = rt_file_of(handle);
  if (!file) return 0;
  if (file->mode != RT_MODE_INPUT && !FlushFileBuffers(file->os)) {
    bestof__rt_raise(RT_ERR_DEVICE_IO);
    return 0;
  }
  return 1;
}

/* FLUSH alone: every open file of the routine's `count` cells. */
void bestof_flush_files(const i64* cells, i64 count) {
  i64 i;
  if (!cells) return;
  for (i = 0; i < count; i++)
    if (rt_file_lookup(cells[i])) bestof_flush(cells[i]);
}

/* SETEOF: the file ends at the position. */
i64 bestof_seteof(i64 handle) {
  rt_file* file = rt_file_of(handle);
  if (!file) return 0;
  file->buffered = 0;
  if (!rt_file_seek_os(file, file->position) || !SetEndOfFile(file->os)) {
    bestof__rt_raise(file->mode == RT_MODE_INPUT ? 54 : RT_ERR_DEVICE_IO);
    return 0;
  }
  return 1;
}

static i64 rt_set_record_length(rt_file* file, i64 width) {
  if (!rt_record_width_ok(width)) {
    bestof__rt_raise(59); /* Bad record length */
    return 0;
  }
  file->record_length = width;
  return width;
}

/* FIELD: the record width of a RANDOM file. */
i64 bestof_field_init(i64 handle, i64 width) {
  rt_file* file = rt_file_of(handle);
  return file ? rt_set_record_length(file, width) : 0;
}

/* WIDTH: lines of files and of the console have no width limit here. */
i64 bestof_width(i64 width) { return width; }

/* ---- binary values: GET # and PUT # ---- */

/* One value's bytes at the position. In a RANDOM file a value fills one
 * record: it starts where the record of the position starts, and the next
 * value comes after the whole record. */
static i64 rt_record_begin(rt_file* file) {
  if (file->mode != RT_MODE_RANDOM) return file->position;
  file->last_record = file->position / file->record_length + 1;
  file->position = (file->last_record - 1) * file->record_length;
  return file->position;
}

static void rt_record_end(rt_file* file, i64 start) {
  if (file->mode == RT_MODE_RANDOM) file->position = start + file->record_length;
}

/* A value wider than a RANDOM file's record would reach into the next
 * record: error 59 (Bad record length), and nothing moves. */
static int rt_fits_record(rt_file* file, u64 count) {
  if (file->mode != RT_MODE_RANDOM || count <= (u64)file->record_length) return 1;
  bestof__rt_raise(59);
  return 0;
}

/* GET: reads `count` bytes of a value into `data`, a buffer the caller
 * holds apart from the place, so that a GET that meets the end of its file
 * part-way changes no place. 1 when every byte came. 0 when the handle
 * names no file or the value is wider than its record (raised here), or
 * when the file ends first: the caller releases what it holds, then raises
 * error 62 with rt_get_past_end. */
static int rt_get_bytes(i64 handle, void* data, u64 count, int* past_end) {
  rt_file* file = rt_file_of(handle);
  i64 start;
  u64 read;
  *past_end = 0;
  if (!file || !rt_fits_record(file, count)) return 0;
  start = rt_record_begin(file);
  read = rt_file_read(file, data, count);
  rt_record_end(file, start);
  *past_end = read < count;
  return !*past_end;
}

static void rt_get_past_end(int past_end) {
  if (past_end) bestof__rt_raise(RT_ERR_PAST_END);
}

/* PUT: writes `count` bytes of a value. In a RANDOM file a narrower value
 * fills its record up with `pad` bytes, so no bytes of an earlier record
 * stay behind it. */
static void rt_put_bytes(i64 handle, const void* data, u64 count, u8 pad) {
  rt_file* file = rt_file_of(handle);
  i64 start;
  u8 padding[64];
  u64 left;
  if (!file || !rt_fits_record(file, count)) return;
  start = rt_record_begin(file);
  if (!rt_file_write(file, data, count)) return;
  if (file->mode == RT_MODE_RANDOM) {
    bestof__rt_fill(padding, pad, sizeof padding);
    for (left = (u64)file->record_length - count; left > 0;) {
      u64 n = left < sizeof padding ? left : sizeof padding;
      if (!rt_file_write(file, padding, n)) return;
      left -= n;
    }
  }
  rt_record_end(file, start);
}

static u64 rt_int_width(i64 width) { return width >= 1 && width <= 8 ? (u64)width : 8; }
static u64 rt_float_width(i64 width) { return width == 4 || width == 10 ? (u64)width : 8; }

/* GET # into an integer variable: `width` bytes (1, 2, 4 or 8), little
 * endian, zero-extended. */
void bestof_get_int(i64 handle, i64* target, i64 width) {
  u8 bytes[8];
  u64 value = 0;
  u64 n = rt_int_width(width);
  u64 i;
  int past_end;
  for (i = 0; i < 8; i++) bytes[i] = 0;
  if (!target) return;
  if (!rt_get_bytes(handle, bytes, n, &past_end)) {
    rt_get_past_end(past_end);
    return;
  }
  for (i = n; i > 0; i--) value = value << 8 | bytes[i - 1];
  *target = (i64)value;
}

/* GET # into a floating place: 4 bytes (SINGLE, whose place holds the
 * 4-byte float read), 8 (DOUBLE) or 10 (EXT: the double and two zero
 * bytes, whose place holds the double). */
void bestof_get_float(i64 handle, void* target, i64 width) {
  u8 bytes[10];
  u64 n = rt_float_width(width);
  u64 i;
  int past_end;
  for (i = 0; i < 10; i++) bytes[i] = 0;
  if (!target) return;
  if (!rt_get_bytes(handle, bytes, n, &past_end)) {
    rt_get_past_end(past_end);
    return;
  }
  bestof__rt_copy(target, bytes, n == 4 ? 4 : 8);
}

/* Stores a text GET # read into a STRING or WSTRING place, which takes it
 * over: a STRING * n or WSTRING * n (`width` 0 or more; `wide` for a
 * WSTRING) copies it into the buffer it keeps, another place frees its old
 * text and holds this one. */
static void rt_store_string(char** target, char* text, i64 width, i64 wide) {
  char* old = *target;
  if (width >= 0) {
    bestof_str_fixed_store(target, text, width, wide);
    bestof__rt_free(text);
    return;
  }
  *target = text ? text : bestof__rt_empty();
  bestof__rt_free(old);
}

/* GET # into a string place: `length` bytes (`width` as for
 * rt_store_string). */
static void rt_get_text(i64 handle, char** target, u64 length, i64 width) {
  int past_end;
  char* text = bestof__rt_text_alloc(length);
  if (!text) return; /* error 7 is raised */
  bestof__rt_fill(text, 0, length);
  if (rt_get_bytes(handle, text, length, &past_end)) {
    rt_store_string(target, bestof__rt_text_seal(text, length), width, 0);
    return;
  }
  bestof__rt_free(text);
  rt_get_past_end(past_end);
}

/* GET # into a dynamic string: as many bytes as the string holds. */
void bestof_get_str(i64 handle, char** target) {
  if (target) rt_get_text(handle, target, bestof__rt_len(*target), -1);
}

/* GET # into a STRING * width: `width` bytes. */
void bestof_get_str_n(i64 handle, char** target, i64 width) {
  if (target) rt_get_text(handle, target, width > 0 ? (u64)width : 0, width > 0 ? width : 0);
}

/* A WSTRING place in a file is its UTF-16 units: a WSTRING * n `width`
 * units, a dynamic one (`width` -1) as many as its text has. GET # reads
 * that many units into the place, a new text (cut at a zero unit; a
 * WSTRING * n is padded back to its n characters). */
void bestof_get_wstr(i64 handle, char** target, i64 width) {
  u64 units = width >= 0 ? (u64)width : bestof__rt_utf8_to_utf16(target ? *target : (const char*)RT_NULL, (u16*)RT_NULL, 0);
  u16* wide;
  char* text;
  int past_end;
  if (!target) return;
  wide = (u16*)bestof__rt_alloc((units + 1) * 2);
  if (!wide) {
    bestof__rt_raise(7); /* Out of memory */
    return;
  }
  bestof__rt_fill(wide, 0, (units + 1) * 2);
  if (!rt_get_bytes(handle, wide, units * 2, &past_end)) {
    bestof__rt_free(wide);
    rt_get_past_end(past_end);
    return;
  }
  text = bestof__rt_utf16_to_new_utf8(wide);
  bestof__rt_free(wide);
  if (!text) {
    bestof__rt_raise(7);
    return;
  }
  rt_store_string(target, text, width, 1);
}

/* PUT # of a WSTRING place's text: its UTF-16 units, exactly `width` of
 * them (the text cut or padded with blanks, as a WSTRING * width holds
 * it), or all of them for a `width` of -1. */
void bestof_put_wstr(i64 handle, const char* text, i64 width) {
  char* fitted = bestof__rt_dup(text);
  u64 units;
  u16* wide;
  if (fitted && width >= 0) fitted = bestof_str_fixed(fitted, width, 1);
  units = bestof__rt_utf8_to_utf16(fitted, (u16*)RT_NULL, 0);
  wide = fitted ? (u16*)bestof__rt_alloc((units + 1) * 2) : (u16*)RT_NULL;
  if (!wide) {
    bestof__rt_free(fitted);
    bestof__rt_raise(7); /* Out of memory */
    return;
  }
  bestof__rt_utf8_to_utf16(fitted, wide, units + 1);
  rt_put_bytes(handle, wide, units * 2, 0);
  bestof__rt_free(wide);
  bestof__rt_free(fitted);
}

/* GET # of `count` bytes into the memory of a place (a buffer, a record):
 * read apart first, then copied, so a file that ends part-way leaves the
 * place as it was. 1 when the bytes were stored. */
static int rt_get_block(i64 handle, void* place, u64 count) {
  int past_end;
  u8* bytes = (u8*)bestof__rt_alloc(count);
  if (!bytes) {
    bestof__rt_raise(7); /* Out of memory */
    return 0;
  }
  if (!rt_get_bytes(handle, bytes, count, &past_end)) {
    bestof__rt_free(bytes);
    rt_get_past_end(past_end);
    return 0;
  }
  bestof__rt_copy(place, bytes, count);
  bestof__rt_free(bytes);
  return 1;
}

/* GET # into a STRINGZ * n (`unit` 1) or WSTRINGZ * n (`unit` 2) buffer
 * of `size` bytes: that many bytes, as PUT # writes the buffer. Its last
 * character stays a terminator, so it holds at most n - 1 characters. */
void bestof_get_strz(i64 handle, char* buffer, i64 size, i64 unit) {
  i64 i;
  if (!buffer || size <= 0 || unit < 1 || unit > size) return;
  if (!rt_get_block(handle, buffer, (u64)size)) return;
  for (i = size - unit; i < size; i++) buffer[i] = 0;
}

/* PUT # of a text: its bytes, or with a `width` of 0 or more exactly that
 * many (cut, or padded with blanks), as a STRING * width holds them. */
void bestof_put_str(i64 handle, const char* text, i64 width) {
  u64 length = bestof__rt_len(text);
  u64 n = width >= 0 ? (u64)width : length;
  char* bytes;
  u64 i;
  if (n == length) {
    rt_put_bytes(handle, text, n, ' ');
    return;
  }
  bytes = (char*)bestof__rt_alloc(n + 1);
  if (!bytes) {
    bestof__rt_raise(7); /* Out of memory */
    return;
  }
  for (i = 0; i < n; i++) bytes[i] = i < length ? text[i] : ' ';
  rt_put_bytes(handle, bytes, n, ' ');
  bestof__rt_free(bytes);
}

/* GET # and PUT # of a record (a TYPE variable): its bytes as they lie in
 * memory. */
void bestof_get_block(i64 handle, void* record, i64 size) {
  if (record && size > 0) rt_get_block(handle, record, (u64)size);
}

void bestof_put_block(i64 handle, const void* record, i64 size) {
  if (record && size > 0) rt_put_bytes(handle, record, (u64)size, 0);
}

/* PUT # of an integer: its low `width` bytes, little endian. */
void bestof_put_int(i64 handle, i64 value, i64 width) {
  u8 bytes[8];
  u64 bits = (u64)value;
  u64 n = rt_int_width(width);
  u64 i;
  for (i = 0; i < n; i++) {
    bytes[i] = (u8)bits;
    bits >>= 8;
  }
  rt_put_bytes(handle, bytes, n, 0);
}

/* PUT # of a floating value: 4 bytes (SINGLE), 8 (DOUBLE) or 10 (EXT). */
void bestof_put_float(i64 handle, double value, i64 width) {
  u8 bytes[10];
  u64 n = rt_float_width(width);
  u64 i;
  float single = (float)value;
  for (i = 0; i < 10; i++) bytes[i] = 0;
  if (n == 4) bestof__rt_copy(bytes, &single, 4);
  else bestof__rt_copy(bytes, &value, 8);
  rt_put_bytes(handle, bytes, n, 0);
}

/* ---- LOCK and UNLOCK ---- */

/* The byte range of records (RANDOM) or bytes `first` (from 1; 0 is the
 * start) to first + count - 1. */
static int rt_lock_range(rt_file* file, i64 first, i64 count, u64* offset, u64* length) {
  i64 unit = rt_unit(file);
  if (first < 1) first = 1;
  if (count < 1) return 0;
  *offset = (u64)(first - 1) * (u64)unit;
  *length = (u64)count * (u64)unit;
  return 1;
}

typedef int (*rt_lock_fn)(void* file, u32 offset_low, u32 offset_high, u32 length_low, u32 length_high);

/* LOCK and UNLOCK: 1 when the range was locked (unlocked); error 70 when
 * another process holds it (or it was not locked). */
static i64 rt_lock_call(rt_lock_fn lock, i64 handle, i64 first, i64 count) {
  u64 offset;
  u64 length;
  rt_file* file = rt_file_of(handle);
  if (!file || !rt_lock_range(file, first, count, &offset, &length)) return 0;
  if (!lock(file->os, (u32)offset, (u32)(offset >> 32), (u32)length, (u32)(length >> 32))) {
    bestof__rt_raise(RT_ERR_PERMISSION);
    return 0;
  }
  return 1;
}

i64 bestof_lock_file(i64 handle, i64 first, i64 count) { return rt_lock_call(LockFile, handle, first, count); }
i64 bestof_unlock_file(i64 handle, i64 first, i64 count) { return rt_lock_call(UnlockFile, handle, first, count); }
