// ERROR$ texts, UCODE$, PRINT USING of integers and GUID text, with the heap
// string helpers that the text routines share.
#include "runtime_library/c_runtime_user.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace korvex {

namespace {

struct pb_error_row {
  i32 number;
  const char* message;
};

// Sorted by number for the binary search of pb_error_lookup.
constexpr pb_error_row g_pb_errors[] = {
    {0, "No error"},
    {1, "Illegal function call"},
    {2, "Overflow"},
    {3, "Out of memory"},
    {4, "Subscript out of range"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "Expression too complex"},
    {17, "Can't perform requested operation"},
    {18, "User interrupt occurred"},
    {20, "Resume without error"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {47, "Too many DLL application clients"},
    {48, "Error in loading DLL"},
    {49, "Bad DLL calling convention"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable not set"},
    {92, "For loop not initialized"},
    {93, "Invalid pattern string"},
    {94, "Illegal use of NULL"},
    {95, "User-defined error"},
    {96, "Unable to sink events"},
    {97, "Can't call Friend procedure"},
    {98, "A property or method call can't include a reference"},
    {321, "Invalid file format"},
    {322, "Can't create necessary temporary file"},
    {325, "Format in resource file"},
    {380, "Invalid property value"},
    {381, "Invalid property-array index"},
    {382, "Set not supported at runtime"},
    {383, "Set not supported (read-only property)"},
    {385, "Need property-array index"},
    {387, "Set not permitted"},
    {393, "Get not supported at runtime"},
    {394, "Get not supported (write-only property)"},
    {422, "Property not found"},
    {423, "Property or method not found"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {430, "Class doesn't support Automation"},
    {432, "File name or class name not found during Automation operation"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {442, "Connection to type library or object library for remote process has been lost"},
    {443, "Automation object doesn't have a default value"},
    {445, "Object doesn't support this action"},
    {446, "Object doesn't support named arguments"},
    {447, "Object doesn't support current locale setting"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments"},
    {451, "Object not a collection"},
    {452, "Invalid ordinal"},
    {453, "Specified DLL function not found"},
    {454, "Code resource not found"},
    {455, "Code resource lock error"},
    {457, "This key is already associated with an element of this collection"},
    {458, "Variable uses a type not supported in Visual Basic"},
    {459, "This component doesn't support events"},
    {460, "Invalid Clipboard format"},
    {461, "Method or data member not found"},
    {462, "The remote server machine does not exist or is unavailable"},
    {463, "Class not registered on local machine"},
    {481, "Invalid picture"},
    {482, "Printer error"},
    {483, "Print driver does not support specified property"},
    {484, "Problem getting printer information"},
    {485, "Invalid picture type"},
    {486, "Can't print form image to this type of printer"},
    {520, "Can't empty Clipboard"},
    {521, "Can't open Clipboard"},
    {735, "Can't save file to TEMP"},
    {744, "Search text not found"},
    {746, "Replacements too long"},
    {1004, "Invalid parameter"},
    {1005, "Unsupported format"},
    {2001, "Out of memory"},
    {31001, "Out of memory"},
    {31004, "No object"},
    {31018, "Class is not set"},
    {31027, "Unable to activate object"},
    {31032, "Unable to create embedded object"},
    {31036, "Error saving to file"},
    {31037, "Error loading from file"},
};
static_assert(sizeof(g_pb_errors) / sizeof(g_pb_errors[0]) == 108, "the error table has 108 rows");

// The longest PRINT USING text; the integer padding and the fraction are cut
// to keep within it.
constexpr u64 kUsingLimit = 127;

char* heap_string(const std::string& text) {
  char* out = static_cast<char*>(pb_heap_alloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

i32 pb_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Exactly n hex digits from the moving pointer; 0 at the first other character.
i32 pb_parse_hex_n(const char** cursor, u32 n, u64* out) {
  u64 value = 0;
  for (u32 i = 0; i < n; ++i) {
    i32 d = pb_hex_digit(**cursor);
    if (d < 0) return 0;
    value = value * 16 + static_cast<u64>(d);
    ++*cursor;
  }
  *out = value;
  return 1;
}

i32 pb_expect_char(const char** cursor, char c) {
  if (**cursor != c) return 0;
  ++*cursor;
  return 1;
}

bool is_guid_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void pb_append_hex(char** cursor, u64 value, u32 digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (u32 i = digits; i > 0; --i) *(*cursor)++ = kHex[(value >> (4 * (i - 1))) & 0xF];
}
void pb_append_hex_u32(char** cursor, u32 value) { pb_append_hex(cursor, value, 8); }
void pb_append_hex_u16(char** cursor, u16 value) { pb_append_hex(cursor, value, 4); }
void pb_append_hex_u8(char** cursor, u8 value) { pb_append_hex(cursor, value, 2); }

}  // namespace

// ---- Heap and strings ----

void* pb_heap_alloc(u64 size) { return std::malloc(size ? size : 1); }
void* pb_heap_alloc_zero(u64 size) { return std::calloc(1, size ? size : 1); }
void pb_heap_free(void* block) { std::free(block); }

u64 pb_str_len(const char* text) { return text ? std::strlen(text) : 0; }

void pb_str_copy(char* destination, u64 capacity, const char* source) {
  if (!destination || capacity == 0) return;
  u64 i = 0;
  if (source) {
    for (; i + 1 < capacity && source[i]; ++i) destination[i] = source[i];
  }
  destination[i] = 0;
}

char* pb_str_dup(const char* text) {
  u64 n = pb_str_len(text);
  char* copy = static_cast<char*>(pb_heap_alloc(n + 1));
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

// ---- ERROR$ and UCODE$ ----

const char* pb_error_lookup(i64 number) {
  const i32 key = static_cast<i32>(static_cast<u32>(number));
  u64 lo = 0, hi = sizeof(g_pb_errors) / sizeof(g_pb_errors[0]);
  while (lo < hi) {
    u64 mid = (lo + hi) / 2;
    if (g_pb_errors[mid].number == key) return g_pb_errors[mid].message;
    if (g_pb_errors[mid].number < number) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

char* bestof_error_str(i64 number) {
  const char* message = pb_error_lookup(number);
  return pb_str_dup(message ? message : "");
}

i64 bestof_ucodepage() { return 1252; }

char* bestof_ucode(const char* text, i64) {
  if (!text || !text[0]) return pb_str_dup("");
  return heap_string(std::to_string(static_cast<u8>(text[0])));
}

// ---- PRINT USING ----

i32 pb_format_using_parse(const char* mask, i32* integer_digits, i32* fraction_digits, i32* comma, i32* dollar,
                          i32* stars) {
  if (!mask) return 0;
  *integer_digits = *fraction_digits = *comma = *dollar = *stars = 0;
  bool in_fraction = false;
  for (const char* c = mask; *c; ++c) {
    switch (*c) {
      case '#':
      case '0':
        ++*(in_fraction ? fraction_digits : integer_digits);
        break;
      case ',': *comma = 1; break;
      case '.': in_fraction = true; break;
      case '$': *dollar = 1; break;
      case '*': ++*stars; break;
      default: break;
    }
  }
  return 1;
}

void pb_reverse(char* buffer, u64 length) {
  if (!buffer) return;
  for (u64 i = 0, j = length; i + 1 < j; ++i, --j) {
    char t = buffer[i];
    buffer[i] = buffer[j - 1];
    buffer[j - 1] = t;
  }
}

char* bestof_format_using(const char* mask, i64 value) {
  i32 integer_digits = 0, fraction_digits = 0, comma = 0, dollar = 0, stars = 0;
  if (!pb_format_using_parse(mask, &integer_digits, &fraction_digits, &comma, &dollar, &stars)) {
    return pb_str_dup("");
  }
  // Digits of the magnitude, least significant first; the most negative
  // value prints in full because the magnitude is unsigned.
  u64 magnitude = value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value);
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  // Zero padding, bounded so that digits, separators and sign stay within
  // the text limit (at most 94 digits: 94 + 31 commas + sign = 126).
  const u64 pad_to = static_cast<u64>(integer_digits) < 94 ? static_cast<u64>(integer_digits) : 94;
  while (digits.size() < pad_to) digits.push_back('0');
  std::string text;
  for (u64 i = 0; i < digits.size(); ++i) {
    if (comma && i > 0 && i % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  if (value < 0) text.push_back('-');
  pb_reverse(text.data(), text.size());
  u64 f = static_cast<u64>(fraction_digits);
  if (f > 0) {
    if (f + text.size() + 1 > kUsingLimit) f = text.size() < kUsingLimit - 1 ? kUsingLimit - 1 - text.size() : 0;
    if (f > 0) {
      text.push_back('.');
      text.append(f, '0');
    }
  }
  // Prefixed in place: building "$" + text as a temporary trips a false
  // overlap warning of g++ 12 at -O3, which breaks optimised builds.
  if (dollar) text.insert(text.begin(), '$');
  return heap_string(text);
}

// ---- GUIDs ----

u8* bestof_guid_from_string(const char* text) {
  if (!text) return nullptr;
  const char* c = text;
  while (is_guid_space(*c)) ++c;
  u8* guid = static_cast<u8*>(pb_heap_alloc_zero(16));
  if (!guid) return nullptr;
  auto fail = [&]() -> u8* {
    pb_heap_free(guid);
    return nullptr;
  };
  pb_expect_char(&c, '{');
  u64 data1 = 0, data2 = 0, data3 = 0, data4 = 0, data5 = 0;
  if (!pb_parse_hex_n(&c, 8, &data1) || !pb_expect_char(&c, '-') || !pb_parse_hex_n(&c, 4, &data2) ||
      !pb_expect_char(&c, '-') || !pb_parse_hex_n(&c, 4, &data3) || !pb_expect_char(&c, '-') ||
      !pb_parse_hex_n(&c, 4, &data4) || !pb_expect_char(&c, '-') || !pb_parse_hex_n(&c, 12, &data5)) {
    return fail();
  }
  while (is_guid_space(*c)) ++c;
  pb_expect_char(&c, '}');
  while (is_guid_space(*c)) ++c;
  if (*c) return fail();
  for (int i = 0; i < 4; ++i) guid[i] = static_cast<u8>(data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) guid[4 + i] = static_cast<u8>(data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) guid[6 + i] = static_cast<u8>(data3 >> (8 * i));
  guid[8] = static_cast<u8>(data4 >> 8);
  guid[9] = static_cast<u8>(data4);
  for (int i = 0; i < 6; ++i) guid[10 + i] = static_cast<u8>(data5 >> (8 * (5 - i)));
  return guid;
}

char* bestof_guid_to_string(const u8* guid) {
  if (!guid) return pb_str_dup("");
  char* out = static_cast<char*>(pb_heap_alloc(39));
  if (!out) return nullptr;
  char* c = out;
  u32 data1 = static_cast<u32>(guid[0]) | static_cast<u32>(guid[1]) << 8 | static_cast<u32>(guid[2]) << 16 |
              static_cast<u32>(guid[3]) << 24;
  *c++ = '{';
  pb_append_hex_u32(&c, data1);
  *c++ = '-';
  pb_append_hex_u16(&c, static_cast<u16>(guid[4] | guid[5] << 8));
  *c++ = '-';
  pb_append_hex_u16(&c, static_cast<u16>(guid[6] | guid[7] << 8));
  *c++ = '-';
  pb_append_hex_u8(&c, guid[8]);
  pb_append_hex_u8(&c, guid[9]);
  *c++ = '-';
  for (int i = 10; i < 16; ++i) pb_append_hex_u8(&c, guid[i]);
  *c++ = '}';
  *c = 0;
  return out;
}

}  // namespace korvex
