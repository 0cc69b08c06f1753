/* The BASIC run-time object's routines that BASIC itself cannot reach in
 * full, called from C: the length-counted strings pb_str64 and pb_wstr64,
 * the wide-string conversions, the GUID byte layout and LIKE matching.
 * Every link loads the run-time object, so a C program can call them by
 * name. Each check prints a line only when it fails; the program ends with
 * the number of checks and the number of failures, which is its exit code.
 */
typedef unsigned char u8;
typedef unsigned short u16;
typedef int i32;
typedef unsigned int u32;
typedef long long i64;
typedef unsigned long long u64;

/* Counted byte string. length leaves out the closing NUL while capacity includes its place, so ten
   characters need a capacity of 11. The fields must stay in this order and size, since the
   run-time object reads and writes them through the pointer. */
typedef struct pb_str64 {
  u8 *data;
  u64 length;
  u64 capacity;
  u64 flags;
} pb_str64;

/* The 16-bit counterpart. length and capacity count units, not bytes: a four-unit buffer holds
   three units and the NUL. */
typedef struct pb_wstr64 {
  u16 *data;
  u64 length;
  u64 capacity;
  u64 flags;
} pb_wstr64;

void pb_str64_init(pb_str64 *s);
void pb_str64_init_fixed(pb_str64 *s, u8 *buffer, u64 capacity);
void pb_str64_free(pb_str64 *s);
/* The checks below expect 0 for success, -1 for a null handle, -2 when the request itself
   overflows, -3 when a fixed buffer is too small and -4 when the size in bytes overflows. */
i32 pb_str64_reserve(pb_str64 *s, u64 n);
i32 pb_str64_assign(pb_str64 *s, const u8 *characters, u64 n);
i32 pb_str64_copy(pb_str64 *d, const pb_str64 *s);
i32 pb_str64_move(pb_str64 *d, pb_str64 *s);
i32 pb_str64_concat(pb_str64 *d, const pb_str64 *a, const pb_str64 *b);
i64 pb_str64_compare(const pb_str64 *a, const pb_str64 *b);
/* Positions are counted from 1, which leaves 0 free to mean that nothing was found. */
i64 pb_str64_instr(const pb_str64 *h, const pb_str64 *n, i64 start);
i32 pb_str64_left(pb_str64 *d, const pb_str64 *s, i64 n);
i32 pb_str64_right(pb_str64 *d, const pb_str64 *s, i64 n);
i32 pb_str64_mid(pb_str64 *d, const pb_str64 *s, i64 start, i64 n);
i32 pb_str64_trim(pb_str64 *d, const pb_str64 *s);
i32 pb_str64_ucase(pb_str64 *d, const pb_str64 *s);
i32 pb_str64_lcase(pb_str64 *d, const pb_str64 *s);
i32 pb_str64_string(pb_str64 *d, i64 n, i64 character);
i32 pb_str64_space(pb_str64 *d, i64 n);
i32 pb_str64_remove(pb_str64 *d, const pb_str64 *s, const pb_str64 *p);
i32 pb_str64_extract(pb_str64 *d, const pb_str64 *s, const pb_str64 *delimiter, i64 field);
i32 pb_str64_from_utf16le(pb_str64 *d, const u16 *units, u64 n);
i32 pb_str64_format_i64(pb_str64 *d, i64 value, const pb_str64 *mask);
i32 pb_str64_format_d(pb_str64 *d, double value, const pb_str64 *mask);

void pb_wstr64_init(pb_wstr64 *s);
void pb_wstr64_init_fixed(pb_wstr64 *s, u16 *buffer, u64 capacity);
void pb_wstr64_free(pb_wstr64 *s);
i32 pb_wstr64_reserve(pb_wstr64 *s, u64 n);
i32 pb_wstr64_assign(pb_wstr64 *s, const u16 *units, u64 n);
i32 pb_wstr64_concat(pb_wstr64 *d, const pb_wstr64 *a, const pb_wstr64 *b);
i64 pb_wstr64_compare(const pb_wstr64 *a, const pb_wstr64 *b);
i32 pb_wstr64_ucase(pb_wstr64 *d, const pb_wstr64 *s);
i32 pb_wstr64_trim(pb_wstr64 *d, const pb_wstr64 *s);
i32 pb_wstr64_string(pb_wstr64 *d, i64 n, i64 character);
i32 pb_wstr64_remove(pb_wstr64 *d, const pb_wstr64 *s, const pb_wstr64 *p);
i32 pb_wstr64_parse(pb_wstr64 *d, const pb_wstr64 *s, const pb_wstr64 *delimiter, i64 field);
i32 pb_wstr64_from_ascii(pb_wstr64 *d, const u8 *bytes, u64 n);
i32 pb_wstr64_from_utf8(pb_wstr64 *d, const u8 *bytes, u64 n);
/* Returns the number of characters written without the NUL, though capacity has to include it. */
u64 pb_wstr64_to_ascii_lossy(u8 *buffer, u64 capacity, const pb_wstr64 *source);
i32 pb_wstr64_wchr(pb_wstr64 *d, i64 code);
u32 pb_wstr64_ascw(const pb_wstr64 *source, i64 position);

u16 *bestof_wstrcpy_n(u16 *destination, const char *source, i64 capacity);
i64 bestof_wstr_cmp(const u16 *wide, const char *utf8);
i64 bestof_wstrcmp(const u16 *a, const u16 *b);
/* The caller owns the returned block and gives it back with bestof_str_free; the same holds for
   bestof_guid_from_string. */
u16 *bestof_wstr_concat(const u16 *a, const char *b);
i32 bestof_wlike_pattern(const u16 *text, const char *pattern);
i32 pb_like_match(const char *text, const char *pattern, i32 flag);
u8 *bestof_guid_from_string(const char *text);
void bestof_str_free(void *block);

static int checks;
static int failures;

/* Both values are widened to i64, so one helper serves the i32, u32 and u64 results. Some callers
   pack two values into one number, such as a length and a first unit, to check both at once. */
static void check_int(const char *what, i64 got, i64 want) {
  checks++;
  if (got == want) return;
  failures++;
  printf("FAIL %s: got %lld, want %lld\n", what, got, want);
}

static u64 text_length(const char *text) {
  u64 n = 0;
  while (text[n]) n++;
  return n;
}

/* The characters [data, data + length) of a handle, `width` bytes each, are
 * those of the ASCII text `want`. */
static void check_units(const char *what, const void *data, u64 length, int width, const char *want) {
  u64 n = text_length(want), i;
  /* The lengths are compared first, so the loop cannot read past the handle's data, and an empty
     handle with a null data pointer is not read at all. */
  int same = length == n;
  /* The loop ends at the first difference. The cast of want to u8 keeps a character above 127 from
     comparing as a negative number. */
  for (i = 0; same && i < n; i++)
    same = (width == 1 ? ((const u8 *)data)[i] : ((const u16 *)data)[i]) == (u8)want[i];
  checks++;
  if (same) return;
  failures++;
  printf("FAIL %s: length %lld, want [%s]\n", what, (i64)length, want);
}

static void check_text(const char *what, const pb_str64 *s, const char *want) {
  check_units(what, s->data, s->length, 1, want);
}

static void check_wide(const char *what, const pb_wstr64 *s, const char *want) {
  check_units(what, s->data, s->length, 2, want);
}

/* Replaces whatever the handle held, so the handle must have been initialised before. The tests
   rely on this to reuse one handle for many texts. */
static void set(pb_str64 *s, const char *text) { pb_str64_assign(s, (const u8 *)text, text_length(text)); }

/* Gives one unit per byte of text, so check_wide can compare the result with a plain literal. */
static void set_wide(pb_wstr64 *s, const char *text) { pb_wstr64_from_ascii(s, (const u8 *)text, text_length(text)); }

static void test_growth_and_fixed_buffers(void) {
  pb_str64 a, tail;
  pb_wstr64 w;
  u8 buffer[11];
  u16 wide_buffer[4];
  static const u16 hello[5] = {'H', 'e', 'l', 'l', 'o'};
  u64 requests[5] = {0, 63, 64, 100, 1000};
  /* Each capacity is the smallest power of two, from 64 up, that is greater than the request. 63
     characters and the NUL just fit 64 places, while 64 characters need 65 and so move on to 128. */
  u64 capacities[5] = {64, 64, 128, 128, 1024};
  int i;
  for (i = 0; i < 5; i++) {
    pb_str64_init(&a);
    check_int("reserve", pb_str64_reserve(&a, requests[i]), 0);
    check_int("reserve capacity", (i64)a.capacity, (i64)capacities[i]);
    pb_str64_free(&a);
  }
  pb_str64_init(&a);
  /* One more place for the NUL would wrap ~0ull to 0, so the request has to be refused before that
     sum is used. */
  check_int("reserve overflow", pb_str64_reserve(&a, ~0ull), -2);
  check_int("reserve null", pb_str64_reserve(0, 1), -1);
  pb_wstr64_init(&w);
  /* The unit count fits 64 bits, but at two bytes a unit it makes 2^64 bytes, which wraps to 0.
     This case has its own code, -4. */
  check_int("wide size", pb_wstr64_reserve(&w, 1ull << 63), -4);
  check_int("wide size unchanged", (i64)w.capacity, 0);

  /* Ten characters need an eleventh place for the NUL. */
  pb_str64_init_fixed(&a, buffer, 10);
  check_int("fixed too small", pb_str64_assign(&a, (const u8 *)"0123456789", 10), -3);
  /* A refused assignment must leave the handle as it was and not store a cut text. */
  check_int("fixed unchanged", (i64)a.length, 0);
  pb_str64_init_fixed(&a, buffer, 11);
  check_int("fixed fits", pb_str64_assign(&a, (const u8 *)"0123456789", 10), 0);
  check_int("fixed nul", buffer[10], 0);
  /* A concatenation moves its result in: the handle then owns a heap copy. */
  pb_str64_init(&tail);
  set(&tail, "!");
  /* The handle a is both the destination and the left operand, so its old text must be read before
     it is replaced. The eleven characters and a NUL need 12 places, one more than buffer has. */
  check_int("concat into fixed", pb_str64_concat(&a, &a, &tail), 0);
  check_int("concat owns", a.data != buffer, 1);
  check_text("concat text", &a, "0123456789!");
  pb_str64_free(&a);
  pb_str64_free(&tail);

  pb_wstr64_init_fixed(&w, wide_buffer, 4);
  check_int("wide fixed too small", pb_wstr64_assign(&w, hello, 5), -3);
  /* Three units and the NUL fill the four places exactly. */
  check_int("wide fixed fits", pb_wstr64_assign(&w, hello, 3), 0);
  check_int("wide fixed nul", wide_buffer[3], 0);
}

static void test_slices_and_searches(void) {
  pb_str64 s, out, needle, empty;
  /* Edge cases of the three slices of "abcdef"; start matters just for MID$. A negative n takes
     everything that is left, and an n that is too large is cut to the text. A MID$ start of 0
     counts as 1, but a negative start or one past the end gives an empty text. */
  static const struct {
    int kind; /* 0 LEFT$, 1 RIGHT$, 2 MID$ */
    i64 start, n;
    const char *text;
  } slices[] = {
      {0, 0, 2, "ab"}, {0, 0, -1, "abcdef"}, {1, 0, 2, "ef"}, {1, 0, 99, "abcdef"}, {2, 0, 2, "ab"},
      {2, 3, 2, "cd"}, {2, 6, 9, "f"},       {2, 7, 1, ""},   {2, -1, 1, ""},      {2, 2, -1, "bcdef"},
  };
  int i;
  pb_str64_init(&s);
  pb_str64_init(&out);
  pb_str64_init(&needle);
  pb_str64_init(&empty);
  set(&s, "abcdef");
  /* The bound is written out, so a row added to slices also needs a new limit here. */
  for (i = 0; i < 10; i++) {
    if (slices[i].kind == 0) pb_str64_left(&out, &s, slices[i].n);
    if (slices[i].kind == 1) pb_str64_right(&out, &s, slices[i].n);
    if (slices[i].kind == 2) pb_str64_mid(&out, &s, slices[i].start, slices[i].n);
    check_text("slice", &out, slices[i].text);
  }
  /* RIGHT$ and MID$ of a string into itself copy between overlapping parts. */
  check_int("right self", pb_str64_right(&s, &s, 4), 0);
  check_text("right self text", &s, "cdef");
  /* s is already "cdef" at this point, so two characters from position 2 are "de". */
  check_int("mid self", pb_str64_mid(&s, &s, 2, 2), 0);
  check_text("mid self text", &s, "de");

  set(&s, "ab");
  /* An empty needle is found at the start position itself, up to one place past the end. For "ab"
     that makes 3 the last start that matches and 4 a miss, while a start of 0 is taken as 1. */
  check_int("instr empty 3", pb_str64_instr(&s, &empty, 3), 3);
  check_int("instr empty 4", pb_str64_instr(&s, &empty, 4), 0);
  check_int("instr empty 0", pb_str64_instr(&s, &empty, 0), 1);
  set(&s, "abcabc");
  set(&needle, "ca");
  /* "ca" begins at position 3 of "abcabc". A search from 4 sees just "abc" and reports 0. */
  check_int("instr", pb_str64_instr(&s, &needle, 1), 3);
  check_int("instr late", pb_str64_instr(&s, &needle, 4), 0);
  check_int("instr null", pb_str64_instr(0, &needle, 1), 0);

  set(&s, "  hello, World \t\r\n");
  /* Tabs, carriage returns and line feeds go as well as blanks, but the blank inside the text
     stays. */
  pb_str64_trim(&out, &s);
  check_text("trim", &out, "hello, World");
  /* Source and destination are the same handle here and in the lower-case call, so the conversion
     has to work in place. */
  pb_str64_ucase(&out, &out);
  check_text("ucase", &out, "HELLO, WORLD");
  pb_str64_lcase(&out, &out);
  check_text("lcase", &out, "hello, world");
  /* Just the low byte of the character code counts: 0x141 becomes 0x41, the letter A. */
  pb_str64_string(&out, 3, 0x141);
  check_text("string$ low byte", &out, "AAA");
  pb_str64_space(&out, 2);
  check_text("space$", &out, "  ");
  pb_str64_string(&out, -2, 'x');
  check_text("string$ negative", &out, "");
  pb_str64_free(&s);
  pb_str64_free(&out);
  pb_str64_free(&needle);
  pb_str64_free(&empty);
}

static void test_remove_extract_compare(void) {
  /* Text, pattern and expected result. Matches are taken from the left without overlapping, so
     "aaa" without "aa" leaves one "a". An empty pattern removes nothing. */
  static const char *removals[4][3] = {{"aaaa", "aa", ""}, {"aaa", "aa", "a"}, {"abcabc", "b", "acac"}, {"abc", "", "abc"}};
  /* Expected fields 0 to 5 of "a,b,,c". Field 0 gives the same as field 1, field 3 is the empty
     text between the two adjacent commas, and field 5 lies past the last one. */
  static const char *fields[6] = {"a", "a", "b", "", "c", ""};
  pb_str64 s, p, out, other;
  u16 units[3] = {'h', 0xE9, 'i'};
  int i;
  pb_str64_init(&s);
  pb_str64_init(&p);
  pb_str64_init(&out);
  pb_str64_init(&other);
  for (i = 0; i < 4; i++) {
    set(&s, removals[i][0]);
    set(&p, removals[i][1]);
    check_int("remove$", pb_str64_remove(&out, &s, &p), 0);
    check_text("remove$ text", &out, removals[i][2]);
  }
  set(&s, "a,b,,c");
  set(&p, ",");
  for (i = 0; i <= 5; i++) {
    pb_str64_extract(&out, &s, &p, i);
    check_text("extract$ field", &out, fields[i]);
  }
  pb_str64_extract(&out, &s, &p, -1);
  check_text("extract$ negative", &out, "");
  set(&other, "x::y::z");
  set(&p, "::");
  pb_str64_extract(&out, &other, &p, 2);
  check_text("extract$ long delimiter", &out, "y");
  set(&p, "");
  /* With an empty delimiter the whole text counts as field 1, and a second field does not exist. */
  pb_str64_extract(&out, &s, &p, 1);
  check_text("extract$ no delimiter", &out, "a,b,,c");
  pb_str64_extract(&out, &s, &p, 2);
  check_text("extract$ no delimiter 2", &out, "");

  set(&s, "abc");
  set(&other, "abd");
  check_int("compare bytes", pb_str64_compare(&s, &other), 'c' - 'd');
  set(&other, "ab");
  /* "ab" is the beginning of "abc", so no byte differs and the length decides. */
  check_int("compare shorter", pb_str64_compare(&other, &s), -1);
  check_int("compare longer", pb_str64_compare(&s, &other), 1);
  /* A null handle yields 0, the same result as for equal texts, so callers cannot tell the two
     apart. */
  check_int("compare null", pb_str64_compare(&s, 0), 0);
  check_int("move", pb_str64_move(&out, &s), 0);
  check_text("move text", &out, "abc");
  /* The buffer now belongs to out. If s kept its pointer, the two frees at the end of this test
     would release the same block twice. */
  check_int("move empties", s.data == 0 && s.length == 0 && s.flags == 1, 1);
  check_int("move self", pb_str64_move(&out, &out), 0);
  check_int("move null", pb_str64_move(0, &out), -1);
  /* 0xE9 lies outside ASCII and comes out as a question mark; the length stays at three
     characters. */
  pb_str64_from_utf16le(&out, units, 3);
  check_text("from utf16le", &out, "h?i");
  pb_str64_from_utf16le(&out, 0, 2);
  /* Packs the length and the first byte into one number. Null units with a count of 2 must give a
     text of length 2 that starts with a zero byte. */
  check_int("from utf16le null", (i64)out.length * 256 + out.data[0], 2 * 256);
  pb_str64_free(&s);
  pb_str64_free(&p);
  pb_str64_free(&out);
  pb_str64_free(&other);
}

static void test_format_masks(void) {
  /* Digits fill the 0 and # places from the right; unused 0 places become zeros and unused #
     places blanks. The decimal point is an ordinary character to integers, so 12 in "$#,##0.00"
     ends in 0.12. A minus sign goes in front of the padding, a number wider than its mask is
     printed in full, and a mask without digit places gives the plain number. */
  const struct {
    i64 value;
    const char *mask; /* 0: no mask handle */
    const char *text;
  } rows[] = {
      {42, "0000", "0042"},       {42, "####", "  42"},
      {-5, "##0", "-  5"},        {12345, "###", "12345"},
      {1234567, "#,###,###", "1,234,567"}, {12, "$#,##0.00", "$ ,  0.12"},
      {7, "abc", "7"},            {7, 0, "7"},
      {0, "#", "0"},              {-9223372036854775807LL - 1, "####################", "- 9223372036854775808"},
  };
  /* The places after the point set the number of decimals, up to 15 even when the mask has 20. No
     mask, or one without a point, leaves the number as it is. 2.675 has no exact binary form and
     is stored slightly below that value, so it rounds to 2.67. */
  static const struct {
    double value;
    const char *mask;
    const char *text;
  } doubles[] = {
      {3.14159, "0.00", "3.14"}, {3.14159, 0, "3.14159"}, {2.5, "#", "2.5"},
      {1.0, "0.####################", "1.000000000000000"}, {0.1, 0, "0.1"}, {2.675, "0.00", "2.67"},
  };
  pb_str64 mask, out;
  int i;
  pb_str64_init(&mask);
  pb_str64_init(&out);
  for (i = 0; i < 10; i++) {
    if (rows[i].mask) set(&mask, rows[i].mask);
    /* A row whose mask is 0 passes a null handle. The mask variable still holds the text of an
       earlier row then, so it must not be passed. */
    check_int("format i64", pb_str64_format_i64(&out, rows[i].value, rows[i].mask ? &mask : 0), 0);
    check_text("format i64 text", &out, rows[i].text);
  }
  for (i = 0; i < 6; i++) {
    if (doubles[i].mask) set(&mask, doubles[i].mask);
    check_int("format d", pb_str64_format_d(&out, doubles[i].value, doubles[i].mask ? &mask : 0), 0);
    check_text("format d text", &out, doubles[i].text);
  }
  /* A text longer than any fixed buffer: 301 digits, the point, 15 zeros. */
  set(&mask, "0.000000000000000");
  pb_str64_format_d(&out, 1e300, &mask);
  check_int("format d long", (i64)out.length, 317);
  check_int("format null", pb_str64_format_i64(0, 1, 0), -1);
  pb_str64_free(&mask);
  pb_str64_free(&out);
}

static void test_wide_handles(void) {
  pb_wstr64 a, b, out, fields, comma;
  u8 bytes[4];
  pb_wstr64_init(&a);
  pb_wstr64_init(&b);
  pb_wstr64_init(&out);
  pb_wstr64_init(&fields);
  pb_wstr64_init(&comma);
  set_wide(&a, "Hello");
  set_wide(&b, " there");
  pb_wstr64_concat(&out, &a, &b);
  check_wide("wide concat", &out, "Hello there");
  pb_wstr64_ucase(&out, &out);
  check_wide("wide ucase", &out, "HELLO THERE");
  set_wide(&b, "Hellp");
  check_int("wide compare less", pb_wstr64_compare(&a, &b), -1);
  check_int("wide compare more", pb_wstr64_compare(&b, &a), 1);
  /* Positions count from 1, and 0 also reads the first unit. Past the end, or in an empty handle,
     the result is 0. */
  check_int("ascw 2", pb_wstr64_ascw(&a, 2), 'e');
  check_int("ascw 0", pb_wstr64_ascw(&a, 0), 'H');
  check_int("ascw past end", pb_wstr64_ascw(&a, 6), 0);
  check_int("ascw empty", pb_wstr64_ascw(&fields, 1), 0);
  /* The code is cut to 16 bits, so 0x120AC is stored as the single unit 0x20AC. The check packs
     the length into the upper half and the unit into the lower one. */
  pb_wstr64_wchr(&out, 0x120AC);
  check_int("wchr", (i64)out.length * 0x10000 + out.data[0], 0x10000 + 0x20AC);
  /* 0x20AC has no ASCII form and becomes one question mark. The next check also confirms the NUL
     behind it. */
  check_int("to ascii lossy", (i64)pb_wstr64_to_ascii_lossy(bytes, 4, &out), 1);
  check_int("to ascii lossy byte", bytes[0] * 256 + bytes[1], '?' * 256);
  /* Three bytes leave room for "He" and the NUL, so 2 is returned. */
  check_int("to ascii cut", (i64)pb_wstr64_to_ascii_lossy(bytes, 3, &a), 2);
  /* Without room even for the NUL the result is 0xFFFFFFFF. The return type has 64 bits, so a
     comparison with -1 would not match it. */
  check_int("to ascii capacity 0", (i64)pb_wstr64_to_ascii_lossy(bytes, 0, &a), 0xFFFFFFFFLL);
  set_wide(&fields, "a,b");
  set_wide(&comma, ",");
  pb_wstr64_parse(&out, &fields, &comma, 2);
  check_wide("wide parse$", &out, "b");
  set_wide(&fields, " \tx y\r\n");
  pb_wstr64_trim(&out, &fields);
  check_wide("wide trim", &out, "x y");
  /* The two bytes are one character in UTF-8, yet this routine turns each byte into a unit of its
     own: length 2, first unit 0xC3. The bestof_ routines tested further down do decode UTF-8. */
  pb_wstr64_from_utf8(&out, (const u8 *)"\xC3\xA9", 2);
  check_int("from utf8 widens bytes", (i64)out.length * 0x10000 + out.data[0], 2 * 0x10000 + 0xC3);
  /* As with a single code, just the low 16 bits are kept, so 0x10041 repeats the letter A. */
  pb_wstr64_string(&out, 2, 0x10041);
  check_wide("wide string$", &out, "AA");
  set_wide(&fields, "aaaa");
  set_wide(&comma, "aa");
  pb_wstr64_remove(&out, &fields, &comma);
  check_int("wide remove$", (i64)out.length, 0);
  pb_wstr64_free(&a);
  pb_wstr64_free(&b);
  pb_wstr64_free(&out);
  pb_wstr64_free(&fields);
  pb_wstr64_free(&comma);
}

/* UTF-8 to UTF-16 and back, wide comparison and concatenation. */
static void test_wide_conversions(void) {
  u16 buffer[8];
  u16 *joined;
  static const u16 smile[3] = {0xD83D, 0xDE00, 0};
  static const u16 abc[4] = {'a', 'b', 'c', 0};
  bestof_wstrcpy_n(buffer, "\xF0\x9F\x98\x80", 8);
  check_int("utf8 to surrogates", (i64)buffer[0] * 0x10000 + buffer[1], (i64)0xD83D * 0x10000 + 0xDE00);
  /* The pattern arrives as UTF-8 and the text as UTF-16, so the two match just when the surrogate
     pair and the four bytes stand for the same character. */
  check_int("surrogates to utf8", bestof_wlike_pattern(smile, "\xF0\x9F\x98\x80"), 1);
  /* A pair after one letter does not fit three units: the letter, U+FFFD
   * for the half that stays, and a NUL. */
  bestof_wstrcpy_n(buffer, "a\xF0\x9F\x98\x80", 3);
  check_int("pair that does not fit", (i64)buffer[0] * 0x10000 + buffer[1], (i64)'a' * 0x10000 + 0xFFFD);
  check_int("pair that does not fit, end", buffer[2], 0);
  bestof_wstrcpy_n(buffer, "\x80\xBFx", 8);
  /* Each stray byte gives its own U+FFFD, and decoding carries on with the x. The sum is 3 when
     all three units are right. */
  check_int("stray continuation bytes", (buffer[0] == 0xFFFD) + (buffer[1] == 0xFFFD) + (buffer[2] == 'x'), 3);
  /* A nonzero value put here first shows that the NUL is really written by the call. */
  buffer[0] = 7;
  bestof_wstrcpy_n(buffer, "abc", 1);
  check_int("capacity 1 writes the NUL", buffer[0], 0);
  check_int("wstr_cmp equal", bestof_wstr_cmp(abc, "abc"), 0);
  check_int("wstr_cmp less", bestof_wstr_cmp(abc, "abd"), -1);
  /* abc + 3 points at the terminator, an empty wide text. A null narrow text counts as empty too,
     so they are equal, while "abc" against null gives 1. */
  check_int("wstr_cmp empty null", bestof_wstr_cmp(abc + 3, 0), 0);
  check_int("wstr_cmp text null", bestof_wstr_cmp(abc, 0), 1);
  check_int("wstrcmp", bestof_wstrcmp(abc, smile), -1);
  check_int("wstrcmp nulls", bestof_wstrcmp(0, 0), 0);
  joined = bestof_wstr_concat(abc, "d\xC3\xA9");
  /* "abc" takes units 0 to 2, so the appended text starts at 3: the letter d, then 0xE9 decoded
     from two bytes. joined[5] must be the closing 0, as any other value would change the sum. */
  check_int("wstr_concat", (i64)joined[3] * 0x10000 + joined[4] + joined[5], (i64)'d' * 0x10000 + 0xE9);
  bestof_str_free(joined);
}

static void test_guid_layout_and_like(void) {
  /* The first three groups are stored with their lowest byte first, so 04030201 becomes 01 02 03
     04. The last two groups keep the order of the text, and the sixteen bytes therefore count from
     1 to 16. */
  u8 *guid = bestof_guid_from_string("{04030201-0605-0807-090A-0B0C0D0E0F10}");
  int i, ordered = 1;
  for (i = 0; i < 16; i++) ordered = ordered && guid[i] == i + 1;
  check_int("guid layout", ordered, 1);
  bestof_str_free(guid);
  /* Malformed text yields a null pointer, so there is no block to free. */
  check_int("guid missing dash", bestof_guid_from_string("{00112233-4455-66778899-AABBCCDDEEFF}") == 0, 1);
  check_int("guid null", bestof_guid_from_string(0) == 0, 1);

  check_int("like star", pb_like_match("abc", "a*", 1), 1);
  check_int("like digit", pb_like_match("a1", "a#", 1), 1);
  /* With flag 0 the letters A to Z match their lower-case forms; with flag 1 case counts. Bytes
     above 127 are compared as they are under flag 0 too. */
  check_int("alike folds", pb_like_match("ABC", "abc", 0), 1);
  check_int("like exact", pb_like_match("ABC", "abc", 1), 0);
  check_int("like high bytes not folded", pb_like_match("\xC9", "\xE9", 0), 0);
  /* A question mark stands for one byte, so a character of two UTF-8 bytes needs two of them. */
  check_int("like question per byte", pb_like_match("\xC3\xA9", "??", 1), 1);
  /* Null text is treated as empty, which a lone star matches. */
  check_int("like null text", pb_like_match(0, "*", 1), 1);
  /* Many stars over a long text finish at once. */
  check_int("like many stars", pb_like_match("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
                                             "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", 1),
            0);
}

int main(void) {
  test_growth_and_fixed_buffers();
  test_slices_and_searches();
  test_remove_extract_compare();
  test_format_masks();
  test_wide_handles();
  test_wide_conversions();
  test_guid_layout_and_like();
  printf("%d checks, %d failed\n", checks, failures);
  return failures;
}
