// ERROR$, UCODE$, PRINT USING, GUID text, MIN/MAX, RND and the key routines.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "runtime_library/c_runtime_missing.h"
#include "runtime_library/c_runtime_user.h"

namespace korvex {
namespace {

// Takes ownership of a heap string from the run time.
std::string take(char* text) {
  EXPECT_NE(text, nullptr);
  // Constructing a string from null would crash the run; the marker lets the comparison fail and
  // the test go on.
  if (!text) return "<null>";
  std::string s(text);
  pb_heap_free(text);
  return s;
}

// Numbers without a text still give an empty heap string that has to be freed, which take does,
// whereas pb_error_lookup reports the same gap as null.
TEST(CRuntimeUser, ErrorTexts) {
  struct row {
    i64 number;
    const char* text;
  } rows[] = {
      {0, "No error"},         {1, "Illegal function call"}, {5, "Illegal function call"},
      {8, ""},                 {10, ""},                     {12, ""},
      {53, "File not found"},  {31037, "Error loading from file"},
      {31038, ""},             {-1, ""},                     {2001, "Out of memory"},
      {(i64{1} << 32) + 53, ""},  // beyond every row, though its low 32 bits are 53
  };
  for (const row& r : rows) EXPECT_EQ(take(bestof_error_str(r.number)), r.text) << r.number;
  EXPECT_EQ(pb_error_lookup(8), nullptr);
}

TEST(CRuntimeUser, UcodeAndCodePage) {
  EXPECT_EQ(take(bestof_ucode("A", 0)), "65");
  // The byte must be read as unsigned; as a signed char 0xE9 would come out as -23.
  EXPECT_EQ(take(bestof_ucode("\xE9", 0)), "233");
  EXPECT_EQ(take(bestof_ucode("", 0)), "");
  EXPECT_EQ(take(bestof_ucode(nullptr, 0)), "");
  EXPECT_EQ(bestof_ucodepage(), 1252);
}

// The digit places in the mask set a minimum width, not a maximum: "#####" pads 42 to 00042, while
// "#" lets a long number through whole.
TEST(CRuntimeUser, FormatUsing) {
  struct row {
    const char* mask;
    i64 value;
    const char* text;
  } rows[] = {
      {"#####", 42, "00042"},
      {"#,###", -1234567, "-1,234,567"},
      {"$##.##", 7, "$07.00"},
      {"###", 0, "000"},
      {"abc", 1234, "1234"},
      {".", 55, "55"},
      {"0.0", -3, "-3.0"},
      {"#,###,###", 1234, "0,001,234"},
      {"**##", 5, "05"},
      {"#", INT64_MIN, "-9223372036854775808"},
      {"", 9, "9"},
  };
  for (const row& r : rows) EXPECT_EQ(take(bestof_format_using(r.mask, r.value)), r.text) << r.mask;
  // A null mask gives empty text, unlike the empty mask above, which prints the bare number.
  EXPECT_EQ(take(bestof_format_using(nullptr, 5)), "");
}

// Masks of 300 places on either side of the point ask for far more text than the 127-character
// limit. The comma case adds a sign and separators, which count towards the same limit, and the
// text must still begin with a properly formed group.
TEST(CRuntimeUser, FormatUsingStaysWithinTheTextLimit) {
  std::string many(300, '#');
  std::string text = take(bestof_format_using((many + "." + many).c_str(), 1));
  EXPECT_LE(text.size(), 127u);
  std::string with_commas = take(bestof_format_using(("," + many).c_str(), -1));
  EXPECT_LE(with_commas.size(), 127u);
  EXPECT_EQ(with_commas.substr(0, 3), "-0,");
}

TEST(CRuntimeUser, GuidRoundTrips) {
  const char* canonical = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
  struct row {
    const char* text;
    bool valid;
  } rows[] = {
      {canonical, true},
      {"00112233-4455-6677-8899-aabbccddeeff", true},
      {" \t{00112233-4455-6677-8899-AABBCCDDEEFF} \r\n", true},
      {"{00112233-4455-6677-8899-AABBCCDDEEFF", true},  // braces need not pair
      {"00112233-4455-6677-8899-AABBCCDDEEFF}", true},
      {"{00112233-4455-66778899-AABBCCDDEEFF}", false},  // missing dash
      {"{00112233-4455-6677-8899-AABBCCDDEEFF0}", false},  // 13th digit
      {"{00112233-4455-6677-8899-AABBCCDDEEF}", false},
      {"{0011223G-4455-6677-8899-AABBCCDDEEFF}", false},
      {"", false},
  };
  for (const row& r : rows) {
    u8* guid = bestof_guid_from_string(r.text);
    EXPECT_EQ(guid != nullptr, r.valid) << r.text;
    if (!guid) continue;
    // The first three fields are stored low byte first: 00112233 becomes 33 22 11 00, 4455 becomes
    // 55 44 and 6677 becomes 77 66. Printing has to undo that swap to get back the canonical text,
    // in uppercase and with braces whatever the input looked like.
    EXPECT_EQ(guid[0], 0x33);  // Data1 little-endian
    EXPECT_EQ(guid[3], 0x00);
    EXPECT_EQ(guid[4], 0x55);
    EXPECT_EQ(guid[6], 0x77);
    EXPECT_EQ(guid[8], 0x88);  // bytes 8.. in text order
    EXPECT_EQ(guid[15], 0xFF);
    EXPECT_EQ(take(bestof_guid_to_string(guid)), canonical);
    // The 16 bytes come from the run-time heap and belong to the caller.
    pb_heap_free(guid);
  }
  EXPECT_EQ(bestof_guid_from_string(nullptr), nullptr);
  EXPECT_EQ(take(bestof_guid_to_string(nullptr)), "");
}

TEST(CRuntimeUser, StringHelpers) {
  char buffer[4];
  // The size includes the NUL, so 4 bytes hold "abc" and 1 byte holds just the terminator.
  pb_str_copy(buffer, sizeof buffer, "abcdef");
  EXPECT_STREQ(buffer, "abc");
  pb_str_copy(buffer, 1, "x");
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(pb_str_len(nullptr), 0u);
  EXPECT_EQ(take(pb_str_dup(nullptr)), "");
  char odd[] = "abcde";
  pb_reverse(odd, 5);
  EXPECT_STREQ(odd, "edcba");
}

TEST(CRuntimeMissing, MinMax) {
  EXPECT_EQ(bestof_min(3, -4), -4);
  EXPECT_EQ(bestof_max(3, -4), 3);
  EXPECT_EQ(bestof_min(INT64_MIN, INT64_MAX), INT64_MIN);
  EXPECT_EQ(bestof_max(INT64_MIN, INT64_MAX), INT64_MAX);
}

// The generator state is global, so these checks depend on the exact order of the calls.
TEST(CRuntimeMissing, RndSequences) {
  // A negative argument stores its magnitude as the seed and returns seed / 2^32 without stepping.
  EXPECT_EQ(bestof_rnd(-3), 3 / 4294967296.0);
  double first = bestof_rnd(0), second = bestof_rnd(5);  // a positive argument after seeding steps too
  // This mirrors one step of the generator in wrapping 32-bit arithmetic: 3 gives 3310558080, and
  // its low 31 bits over 2^31 give about 0.54.
  u32 seed = 3u * 1103515245u + 12345u;
  EXPECT_EQ(first, (seed & 0x7FFFFFFF) / 2147483648.0);
  seed = seed * 1103515245u + 12345u;
  EXPECT_EQ(second, (seed & 0x7FFFFFFF) / 2147483648.0);
  // The same negative argument restarts the same sequence.
  bestof_rnd(-3);
  EXPECT_EQ(bestof_rnd(0), first);
  // Huge and non-finite arguments seed without overflow.
  EXPECT_GE(bestof_rnd(-1e300), 0.0);
  // The magnitude is reduced modulo 2^32, which leaves 7.
  EXPECT_EQ(bestof_rnd(-4294967296.0 - 7), 7 / 4294967296.0);
  // Clearing the flag makes the next positive argument act as the seed; it is then stepped once.
  pb_rnd_seeded = 0;
  bestof_rnd(10);
  EXPECT_EQ(pb_rnd_seed, 10u * 1103515245u + 12345u);
  for (int i = 0; i < 100; ++i) {
    double r = bestof_rnd(0);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

// A scripted console: the records still to be read.
std::deque<pb_console_input_record> script;
// Switches fake_handle between a usable handle and the all-ones value that Windows uses for an
// invalid one.
bool console_valid = true;
void* fake_handle(i32 which) {
  EXPECT_EQ(which, -10);
  return console_valid ? reinterpret_cast<void*>(0x10) : reinterpret_cast<void*>(~std::uintptr_t{0});
}
i32 fake_events(void*, u32* count) {
  *count = static_cast<u32>(script.size());
  return 1;
}
// Copies up to capacity records without removing them, as a console peek does.
i32 fake_peek(void*, pb_console_input_record* out, u32 capacity, u32* read) {
  *read = 0;
  for (const auto& r : script) {
    if (*read == capacity) break;
    out[(*read)++] = r;
  }
  return 1;
}
// Hands out one record per call, whatever the capacity. An empty script reports failure rather
// than blocking.
i32 fake_read(void*, pb_console_input_record* out, u32, u32* read) {
  *read = 0;
  if (script.empty()) return 0;
  out[0] = script.front();
  script.pop_front();
  *read = 1;
  return 1;
}

TEST(CRuntimeMissing, KeyPolling) {
  // This table is a local, so it has to be uninstalled before the test ends.
  const pb_console_api api{fake_handle, fake_events, fake_peek, fake_read};
  pb_console_set_api(&api);
  // Each record is event type, key-down flag and character; type 1 is a key event.
  script = {{2, 0, 0}, {1, 0, 'x'}, {1, 1, 'k'}, {1, 1, 'z'}};
  EXPECT_STREQ(bestof_console_read_key(), "k");  // mouse and key-up records are consumed with it
  EXPECT_EQ(script.size(), 1u);
  EXPECT_STREQ(bestof_console_wait_key(), "z");
  EXPECT_STREQ(bestof_console_read_key(), "");  // nothing waits
  script = {{1, 0, 'u'}};
  EXPECT_STREQ(bestof_console_read_key(), "");  // only a key-up waits
  script = {{1, 1, 0}};
  EXPECT_STREQ(bestof_console_read_key(), "");  // character 0
  console_valid = false;
  // A key is waiting, but without a valid handle neither routine may return it or hang.
  script = {{1, 1, 'q'}};
  EXPECT_STREQ(bestof_console_read_key(), "");
  EXPECT_STREQ(bestof_console_wait_key(), "");
  console_valid = true;
  pb_console_set_api(nullptr);
  EXPECT_STREQ(bestof_console_read_key(), "");  // the default: no console
  EXPECT_STREQ(bestof_console_wait_key(), "");
}

}  // namespace
}  // namespace korvex
