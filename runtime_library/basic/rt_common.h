/* Shared declarations of the BASIC run-time object.
 *
 * The object is built from this folder's C sources by the freshly built
 * compiler itself (one translation unit, c_runtime_user.c, includes the
 * others). It uses no C library and no system header: the Windows functions
 * it calls are declared here. Those of kernel32.dll that the link step's
 * default import list holds are called directly; any other function is
 * looked up at first use (bestof__rt_proc), so a program that does not need
 * it neither imports nor loads its DLL.
 *
 * Naming: only names of the run-time interface are public (bestof_...,
 * pb_str64_..., pb_wstr64_..., pb_like_match); every helper is static or
 * carries the reserved prefix bestof__rt_.
 *
 * Strings are NUL-terminated byte strings that may also hold zero bytes:
 * every text the object makes is a heap text that carries its length and
 * capacity in a header before its first byte, and the program's constant
 * texts carry their length the same way (rt_common.c), so bestof__rt_len
 * reads a length without a scan. A null string argument reads as the empty
 * string everywhere. A string a routine returns belongs to the caller, who
 * frees it with bestof_str_free, unless the routine says it keeps the
 * buffer. A text that cannot be made raises error 7 "Out of memory".
 */
#ifndef KORVEX_RT_COMMON_H
#define KORVEX_RT_COMMON_H

typedef signed char i8;
typedef unsigned char u8;
typedef short i16;
typedef unsigned short u16;
typedef int i32;
typedef unsigned int u32;
typedef long long i64;
typedef unsigned long long u64;

#define RT_NULL ((void*)0)
#define RT_I64_MIN (-9223372036854775807LL - 1)
#define RT_I64_MAX 9223372036854775807LL

/* ---- kernel32.dll (all in the link step's default import list) ---- */
void* GetProcessHeap(void);
void* HeapAlloc(void* heap, u32 flags, u64 bytes);
void* HeapReAlloc(void* heap, u32 flags, void* block, u64 bytes);
int HeapFree(void* heap, u32 flags, void* block);
void* GetStdHandle(u32 which);
int WriteFile(void* file, const void* data, u32 count, u32* written, void* overlapped);
void* LoadLibraryA(const char* name);
void* GetProcAddress(void* module, const char* name);
u32 GetLastError(void);
void ExitProcess(u32 code);
u32 GetTickCount(void);
void* CreateFileA(const char* name, u32 access, u32 share, void* security, u32 disposition, u32 flags,
                  void* template_file);
int ReadFile(void* file, void* data, u32 count, u32* read, void* overlapped);
int CloseHandle(void* handle);

/* The local time as GetLocalTime gives it (DATE$, TIME$ and the date
 * routines read it). */
typedef struct rt_system_time {
  u16 year;
  u16 month;
  u16 day_of_week;
  u16 day;
  u16 hour;
  u16 minute;
  u16 second;
  u16 milliseconds;
} rt_system_time;
void GetLocalTime(rt_system_time* time);

#define RT_HEAP_ZERO_MEMORY 0x00000008u
#define RT_STD_INPUT_HANDLE ((u32)-10)
#define RT_INVALID_HANDLE ((void*)-1)

/* ---- memory ---- */
/* What GlobalMemoryStatusEx reports; bestof__rt_memory_status fills it and
 * gives 0 when the system does not say. */
typedef struct {
  u32 length;
  u32 memory_load;
  u64 total_physical, available_physical, total_page_file, available_page_file;
  u64 total_virtual, available_virtual, available_extended_virtual;
} rt_memory_status;
int bestof__rt_memory_status(rt_memory_status* status);
/* Whether a block of `bytes` may be asked of the heap: 0 for one larger
 * than the memory the system can still commit, which no heap can give (a
 * request of many gigabytes may take the heap seconds to refuse). */
int bestof__rt_can_commit(u64 bytes);
void* bestof__rt_alloc(u64 bytes);      /* never null for 0 bytes; null when memory runs out */
void* bestof__rt_alloc_zero(u64 bytes);
void* bestof__rt_realloc(void* block, u64 bytes);  /* not for texts */
/* The blocks of dynamic arrays (rt_memory.c): zeroed, and grown with every
 * byte past the old block zero, whatever statement makes the array. */
i64 bestof_heapalloc(i64 bytes);
i64 bestof_reallocate(i64 address, i64 bytes);
/* Frees a block or a heap text; null and constant texts are left alone. */
void bestof__rt_free(void* block);
void bestof__rt_copy(void* destination, const void* source, u64 bytes);   /* overlap-safe */
void bestof__rt_fill(void* destination, int byte, u64 bytes);
int bestof__rt_equal(const void* a, const void* b, u64 bytes);
/* Raises error 7 "Out of memory". */
void bestof__rt_out_of_memory(void);

/* ---- strings ---- */
u64 bestof__rt_len(const char* text);                 /* its length; 0 for null */
/* Whether a text is a heap text made here (a constant, a buffer or a text
 * from outside is not); the bytes such a text holds without growing, 0 for
 * any other text. */
int bestof__rt_is_heap_text(const char* text);
u64 bestof__rt_capacity(const char* text);
/* A heap text with the bytes of `text` and room for at least `need` bytes,
 * grown by doubling: `text` itself, perhaps moved, when it is a heap text
 * (the old address is then no longer valid), else a new one (`text` is
 * left as it is). Null, `text` unchanged, when memory runs out; nothing is
 * raised. */
char* bestof__rt_text_grow(char* text, u64 need);
/* A text is made in two steps: text_alloc gives a heap text of `length`
 * bytes (and the NUL after them), the caller writes the bytes, and
 * text_seal sets the length, which may be shorter. text_alloc raises error
 * 7 and gives null when memory runs out; text_try gives null without
 * raising, for a routine that must release what it holds first. */
char* bestof__rt_text_alloc(u64 length);
char* bestof__rt_text_try(u64 length);
char* bestof__rt_text_seal(char* text, u64 length);
char* bestof__rt_new_string(const char* data, u64 length);   /* a text of length bytes of data (zeros for null) */
char* bestof__rt_dup(const char* text);               /* heap copy; null reads as empty */
/* Byte order of two texts, unsigned, a shorter text before a longer one it
 * starts; the difference of the first bytes that differ, else -1, 0 or 1.
 * Null reads as empty. */
i64 bestof__rt_order(const char* a, const char* b);
char* bestof__rt_empty(void);                         /* a new empty heap string */
/* The bytes of the longest run of whole UTF-8 characters at the start of
 * text[0 .. length) that needs at most `units` UTF-16 units; *used gets
 * the units it needs. */
u64 bestof__rt_utf16_prefix(const char* text, u64 length, u64 units, u64* used);
/* UTF-8 to UTF-16 into `destination` (capacity in units, NUL included);
 * without a destination, the units the whole text needs (rt_unicode.c). */
u64 bestof__rt_utf8_to_utf16(const char* source, u16* destination, u64 capacity);
/* A NUL-terminated UTF-16 text as a new heap UTF-8 text; null when memory
 * runs out. */
char* bestof__rt_utf16_to_new_utf8(const u16* source);
/* The text a STRING * n (`wide` 0) or WSTRING * n place holds for `text`,
 * which it takes over: exactly n characters (rt_string.c). */
char* bestof_str_fixed(char* text, i64 n, i64 wide);
/* Stores a copy of `text` into the buffer a STRING * n or WSTRING * n place
 * keeps for its life (rt_string.c). */
void bestof_str_fixed_store(char** place, const char* text, i64 n, i64 wide);
/* Decimal digits of v (a leading "-" when negative) into out, which holds
 * at least 21 bytes; returns the number of bytes, no NUL written. */
u64 bestof__rt_decimal(i64 v, char* out);
u64 bestof__rt_decimal_u(u64 v, char* out);

/* A growing heap text. Appends after a failed growth are ignored; finish
 * then frees the text, raises error 7 and gives null. */
typedef struct bestof__rt_text {
  char* data;
  u64 length;
  u64 capacity;
  int failed;
} bestof__rt_text;

void bestof__rt_text_init(bestof__rt_text* t);
void bestof__rt_text_append(bestof__rt_text* t, const char* data, u64 length);
void bestof__rt_text_append_byte(bestof__rt_text* t, int byte);
void bestof__rt_text_append_cstr(bestof__rt_text* t, const char* text);
/* The text, owned by the caller, or null when a growth failed. */
char* bestof__rt_text_finish(bestof__rt_text* t);
/* Releases a text that is not finished. */
void bestof__rt_text_dispose(bestof__rt_text* t);

/* A text that a Windows function writes into a buffer: `fill` hands the
 * size and buffer on and returns the text's length, or the room it needs
 * when the buffer is too small, or 0 on failure. A new heap string (empty
 * on failure). */
typedef u32 (*bestof__rt_fill_fn)(const void* context, u32 size, char* buffer);
char* bestof__rt_filled_text(bestof__rt_fill_fn fill, const void* context);

/* ---- functions outside the default import list ---- */
/* The address of `name` in `dll` (loaded on first use), or null. The caller
 * keeps the address; looking it up again is cheap but not free. */
void* bestof__rt_proc(const char* dll, const char* name);


/* ---- numbers as text (rt_numtext.c) ---- */
/* Appends v as printf's "%.*f" (style 'f') or "%.*g" (style 'g') gives it. */
void bestof__rt_format_double(bestof__rt_text* out, double v, int style, int precision);
/* Appends a floating value as BASIC writes it: "%.*G" with `digits`
 * significant digits, INF, -INF and NAN. */
void bestof__rt_number_text(bestof__rt_text* out, double v, int digits);
/* The exact decimal digits of a finite |v| (800 bytes of room): the count,
 * most significant first without trailing zeros, and the exponent of the
 * first (|v| = d0.d1d2... * 10^exponent); 0 gives the one digit 0. */
int bestof__rt_decimal_digits(double v, char* digits, int* exponent);
/* Reads a number as strtod does into `value`; returns the bytes read, 0
 * when the text holds no number. */
u64 bestof__rt_parse_double(const char* text, u64 length, double* value);
/* STR$ of a floating value (7 or 15 significant digits) and of a CUR
 * amount from its scaled form, as new texts. */
char* bestof_float_text(double v, i64 digits);
char* bestof_currency_text(i64 scaled);
/* A text as an integer (VALI), and as a double (VAL). */
i64 bestof_val(const char* text);
double bestof_val_number(const char* text);

/* ---- reading text ---- */
/* A source of bytes: the next byte (0 to 255) or -1 at its end; `advance`
 * takes the byte. */
typedef int (*bestof__rt_byte_source)(void* source, int advance);
/* The next line, without its line end (CR LF, LF or CR), appended to
 * `text`; 0 at the end of the source. */
int bestof__rt_read_line(bestof__rt_byte_source next, void* source, bestof__rt_text* text);
/* The next field of INPUT appended to `text`: blanks and line ends before
 * it are passed over; a field in double quotes runs to the closing quote
 * (the quotes are no part of it), any other to the next comma or line end,
 * without its trailing blanks. The comma or line end after it is taken. 0
 * at the end of the source. */
int bestof__rt_read_field(bestof__rt_byte_source next, void* source, bestof__rt_text* text);
/* The next byte of standard input (0 to 255), or -1 at its end; `advance`
 * takes it. LINE INPUT, INPUT and WAITKEY share it. */
int bestof__rt_stdin_byte(int advance);

/* ---- locks ---- */
/* A lock is a pointer-sized word that starts as zero (an SRW lock), so a
 * static lock needs no set-up. */
void bestof__rt_lock(void** lock);
void bestof__rt_unlock(void** lock);

/* ---- errors ---- */
/* Raises run-time error `number`: ERR becomes `number` and, when a handler
 * (TRY or ON ERROR GOTO) is armed, control goes there and this call does not
 * return. Without one it returns, and the caller returns its failure result.
 * A routine raises only after releasing what it holds. */
void bestof__rt_raise(i64 number);
void bestof_throw(i64 number);
/* The errors of arithmetic. */
#define RT_ERROR_OVERFLOW 6
#define RT_ERROR_DIVISION_BY_ZERO 11
/* A value of a kind the operation does not take (a text where a number
 * belongs). */
#define RT_ERROR_TYPE_MISMATCH 13
/* The error number for a system error code (GetLastError) of a file or
 * directory operation: 53 for a missing file, 76 for a missing path, 70
 * for denied access, ... and 75 for any other. */
i64 bestof__rt_system_error(u32 code);

#endif
