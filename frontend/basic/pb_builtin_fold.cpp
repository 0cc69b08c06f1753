// Compile-time folds of the BASIC builtins on constant arguments.
#include "frontend/basic/pb_builtin_fold.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace korvex {

namespace {

constexpr i64 kLowest = std::numeric_limits<i64>::min();

u64 clamp_count(i64 count, u64 limit) {
  if (count <= 0) return 0;
  return std::min(static_cast<u64>(count), limit);
}

// Offset of a 1-based start: p - 1 when p > 1, else 0.
u64 start_offset(i64 start) { return start > 1 ? static_cast<u64>(start) - 1 : 0; }

}  // namespace

bool pb_builtin_fold_is_trim_space(u8 c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string pb_builtin_fold_trim(std::string_view text, bool left, bool right) {
  u64 begin = 0, end = text.size();
  if (left)
    while (begin < end && pb_builtin_fold_is_trim_space(static_cast<u8>(text[begin]))) ++begin;
  if (right)
    while (end > begin && pb_builtin_fold_is_trim_space(static_cast<u8>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string pb_builtin_fold_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string pb_builtin_fold_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string pb_builtin_fold_reverse(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

std::string pb_builtin_fold_left(std::string_view text, i64 count) {
  return std::string(text.substr(0, clamp_count(count, text.size())));
}

std::string pb_builtin_fold_right(std::string_view text, i64 count) {
  u64 n = clamp_count(count, text.size());
  return std::string(text.substr(text.size() - n));
}

// MID$('hello', 2) is 'ello', MID$('hello', 0, 2) is 'he', MID$('hello', 9)
// is ''.
std::string pb_builtin_fold_mid(std::string_view text, i64 start, bool has_count, i64 count) {
  u64 length = text.size();
  u64 offset = start_offset(start);
  u64 n = offset < length ? length - offset : 0;
  if (has_count) {
    n = count > 0 ? static_cast<u64>(count) : 0;
    if (offset >= length) n = 0;
    else if (n > length - offset) n = length - offset;
  }
  if (offset > length) offset = length;
  return std::string(text.substr(offset, n));
}

// INSTR(4, 'abcabc', 'c') is 6; INSTR(9, 'abc', '') is 9.
i64 pb_builtin_fold_instr(std::string_view haystack, std::string_view needle, i64 start) {
  u64 offset = start_offset(start);
  if (needle.empty()) return static_cast<i64>(offset + 1);
  if (offset >= haystack.size()) return 0;
  u64 found = haystack.find(needle, offset);
  return found == std::string_view::npos ? 0 : static_cast<i64>(found + 1);
}

// STRDELETE$('abcdef', 2, 3) is 'aef'.
std::string pb_builtin_fold_strdelete(std::string_view text, i64 start, i64 count) {
  u64 offset = start_offset(start);
  if (offset >= text.size()) return std::string(text);
  u64 n = clamp_count(count, text.size() - offset);
  std::string out(text.substr(0, offset));
  out.append(text.substr(offset + n));
  return out;
}

// STRINSERT$('abc', 2, 'X') is 'aXbc'.
std::string pb_builtin_fold_strinsert(std::string_view text, i64 position, std::string_view insert) {
  u64 offset = position > 0 ? static_cast<u64>(position) - 1 : 0;
  if (offset > text.size()) offset = text.size();
  std::string out(text.substr(0, offset));
  out.append(insert);
  out.append(text.substr(offset));
  return out;
}

// REPLACE$('aXbXc', 'X', '--') is 'a--b--c'.
std::string pb_builtin_fold_replace(std::string_view text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty() || text.empty()) return std::string(text);
  std::string out;
  u64 i = 0;
  while (i < text.size()) {
    if (text.compare(i, pattern.size(), pattern) == 0 && text.size() - i >= pattern.size()) {
      out.append(replacement);
      i += pattern.size();
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

// TALLY('aaaa', 'aa') is 2. An empty pattern would match without moving, so
// it counts nothing.
i64 pb_builtin_fold_tally(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 0;
  i64 count = 0;
  u64 i = 0;
  while (i + pattern.size() <= text.size()) {
    if (text.compare(i, pattern.size(), pattern) == 0) {
      ++count;
      i += pattern.size();
    } else {
      ++i;
    }
  }
  return count;
}

// VERIFY('abx', 'abc') is 3: the first byte of text that is not in set.
i64 pb_builtin_fold_verify(std::string_view text, std::string_view set) {
  for (u64 i = 0; i < text.size(); ++i)
    if (set.find(text[i]) == std::string_view::npos) return static_cast<i64>(i + 1);
  return 0;
}

std::string pb_builtin_fold_repeat(std::string_view text, i64 count) {
  u64 n = clamp_count(count, PB_BUILTIN_REPEAT_CAP);
  std::string out;
  out.reserve(n * text.size());
  for (u64 i = 0; i < n; ++i) out.append(text);
  return out;
}

i64 pb_builtin_fold_scan(std::string_view text, std::string_view set) {
  for (u64 i = 0; i < text.size(); ++i)
    if (set.find(text[i]) != std::string_view::npos) return static_cast<i64>(i + 1);
  return 0;
}

// PARSE$('a,b,c', ',', 2) is 'b'; an empty delimiter makes the whole text
// field 1.
std::string pb_builtin_fold_parse_field(std::string_view text, std::string_view delimiter, i64 field) {
  u64 length = text.size(), d = delimiter.size();
  i64 counter = 1;
  u64 field_start = 0;
  u64 i = 0;
  while (i <= length) {
    bool at_end = i == length;
    bool at_delimiter = !at_end && d > 0 && i + d <= length && text.compare(i, d, delimiter) == 0;
    if (!at_end && !at_delimiter) {
      ++i;
      continue;
    }
    if (counter == field) return std::string(text.substr(field_start, i - field_start));
    if (at_end) break;
    ++counter;
    field_start = i + d;
    i += d;
  }
  return std::string();
}

// EXTRACT$('hello', 2, 3) is 'ell'.
std::string pb_builtin_fold_extract(std::string_view text, i64 start, i64 count) {
  u64 offset = std::min<u64>(start_offset(start), text.size());
  u64 n = clamp_count(count, text.size() - offset);
  return std::string(text.substr(offset, n));
}

// REMAIN$('hello', 3) is 'llo'.
std::string pb_builtin_fold_remain(std::string_view text, i64 start) {
  u64 offset = start > 0 ? static_cast<u64>(start) - 1 : 0;
  if (offset >= text.size()) return std::string();
  return std::string(text.substr(offset));
}

// REMOVE$('hello', 2, 2) is 'hlo'.
std::string pb_builtin_fold_remove(std::string_view text, i64 start, i64 count) {
  u64 offset = start > 0 ? static_cast<u64>(start) - 1 : 0;
  if (offset >= text.size()) return std::string(text);
  u64 n = clamp_count(count, text.size() - offset);
  std::string out(text.substr(0, offset));
  out.append(text.substr(offset + n));
  return out;
}

namespace {
bool is_clip_space(u8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// CLIP$('  a\t\r\nb ') is 'a b'.
std::string pb_builtin_fold_clip(std::string_view text) {
  u64 begin = 0, end = text.size();
  while (begin < end && is_clip_space(static_cast<u8>(text[begin]))) ++begin;
  while (end > begin && is_clip_space(static_cast<u8>(text[end - 1]))) --end;
  std::string out;
  bool in_space = false;
  for (u64 i = begin; i < end; ++i) {
    u8 c = static_cast<u8>(text[i]);
    if (is_clip_space(c)) {
      in_space = true;
      continue;
    }
    if (in_space) out.push_back(' ');
    in_space = false;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// MCASE$('hello wORLD', 3) is 'Hello World'; only a space opens a word.
std::string pb_builtin_fold_mcase(std::string_view text, i64 mode) {
  if (mode == 1) return pb_builtin_fold_upper(text);
  if (mode == 2) return pb_builtin_fold_lower(text);
  std::string out(text);
  if (mode != 3) return out;
  for (u64 i = 0; i < out.size(); ++i) {
    char& c = out[i];
    bool word_start = i == 0 || text[i - 1] == ' ';
    if (word_start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (!word_start && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// SHRINK$('abcdefgh', 5) is 'ab...'.
std::string pb_builtin_fold_shrink(std::string_view text, i64 width) {
  u64 w = clamp_count(width, PB_BUILTIN_SHRINK_MAX);
  if (w >= text.size()) return std::string(text);
  u64 dots = w > 2 ? 3 : 0;
  std::string out(text.substr(0, w - dots));
  out.append(dots, '.');
  return out;
}

// UNWRAP$('a\r\nb') is 'a b'.
std::string pb_builtin_fold_unwrap(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string pb_builtin_fold_decimal(i64 value) {
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  return n > 0 ? std::string(buffer, static_cast<u64>(n)) : std::string();
}

// HEX$(255) is 'FF'; HEX$(-1) is '7FFFFFFFFFFFFFFF'; DEC$(-1) is
// '18446744073709551615'.
std::string pb_builtin_fold_digits(i64 value, u32 base) {
  if (base != 2 && base != 8 && base != 10 && base != 16) return std::string();
  u64 v = static_cast<u64>(value);
  if (base != 10) v &= ~(1ull << 63);
  char buffer[67];
  u64 pos = sizeof buffer;
  do {
    buffer[--pos] = "0123456789ABCDEF"[v % base];
    v /= base;
  } while (v != 0);
  return std::string(buffer + pos, sizeof buffer - pos);
}

// FORMAT$(42, '00000') is '00042'; FORMAT$(42, '#,##0.000') is '042'.
std::string pb_builtin_fold_format_mask(i64 value, std::string_view mask) {
  u64 run = 0;
  while (run < mask.size() && mask[mask.size() - 1 - run] == '0') ++run;
  run = std::min<u64>(run, 127);
  std::string digits = pb_builtin_fold_decimal(value);
  if (value < 0 || run == 0 || digits.size() >= run) return digits;
  return std::string(run - digits.size(), '0') + digits;
}

std::string pb_builtin_fold_format_float(double value) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%g", value);
  return n > 0 ? std::string(buffer, std::min<u64>(static_cast<u64>(n), sizeof buffer - 1)) : std::string();
}

// MKI$(258) is the bytes 02 01.
std::string pb_builtin_fold_pack(i64 value, u32 bytes) {
  std::string out;
  u64 v = static_cast<u64>(value);
  for (u32 i = 0; i < bytes && i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

std::string_view pb_builtin_fold_day_name(i64 index) {
  static constexpr std::string_view names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
  return index >= 0 && index <= 6 ? names[index] : std::string_view();
}

std::string_view pb_builtin_fold_month_name(i64 index) {
  static constexpr std::string_view names[] = {"",     "January", "February",  "March",   "April",
                                               "May",  "June",    "July",      "August",  "September",
                                               "October", "November", "December"};
  return index >= 1 && index <= 12 ? names[index] : std::string_view();
}

// cvttsd2si: 2^63 and above, below -2^63, and NaN give the lowest i64.
i64 pb_builtin_fold_f64_to_i64(double value) {
  if (std::isnan(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) return kLowest;
  return static_cast<i64>(value);
}

i64 pb_builtin_fold_abs(i64 value) {
  if (value >= 0 || value == kLowest) return value;
  return -value;
}

double pb_builtin_fold_abs_float(double value) { return value < 0.0 ? -value : value; }

i64 pb_builtin_fold_sgn_float(double value) {
  if (value > 0.0) return 1;
  if (value < 0.0) return -1;
  return 0;
}

// 3 ^ 4 is 81, 2 ^ -1 is 0, -1 ^ -3 is -1.
i64 pb_builtin_fold_pow(i64 base, i64 exponent) {
  if (exponent < 0) {
    if (base == 1) return 1;
    if (base == -1) return (exponent & 1) ? -1 : 1;
    return 0;
  }
  u64 result = 1, b = static_cast<u64>(base), e = static_cast<u64>(exponent);
  while (e) {  // square and multiply: the same wrapped product, in log time
    if (e & 1) result *= b;
    b *= b;
    e >>= 1;
  }
  return static_cast<i64>(result);
}

// -2 rotated by 1 is -3: the top bit comes back at the bottom.
i64 pb_builtin_fold_rotate(i64 value, i64 places) {
  u64 v = static_cast<u64>(value), n = static_cast<u64>(places) & 63;
  return static_cast<i64>(n == 0 ? v : (v << n) | (v >> (64 - n)));
}

double pb_builtin_fold_frac(double value) {
  if (std::isinf(value)) return 0.0;
  return value - std::trunc(value);
}

i64 pb_builtin_fold_div(i64 dividend, i64 divisor) {
  if (divisor == 0) return 0;
  if (dividend == kLowest && divisor == -1) return kLowest;
  return dividend / divisor;
}

i64 pb_builtin_fold_popcount(i64 value) { return __builtin_popcountll(static_cast<unsigned long long>(value)); }

bool pb_builtin_fold_is_power_of_two(i64 value) {
  u64 v = static_cast<u64>(value);
  return v != 0 && (v & (v - 1)) == 0;
}

i64 pb_builtin_fold_bit(i64 value, i64 bit) {
  if (bit < 0 || bit > 63) return 0;
  return (value >> bit) & 1;
}

// RGB(1, 2, 3) is 0x010203.
i64 pb_builtin_fold_rgb(i64 red, i64 green, i64 blue) {
  u64 r = static_cast<u64>(red), g = static_cast<u64>(green), b = static_cast<u64>(blue);
  return static_cast<i64>(((r << 16) & 0xFF0000) | ((g << 8) & 0xFF00) | (b & 0xFF));
}

// MAKINT(0, 0x80) is -32768, MAKWRD(0, 0x80) is 32768.
i64 pb_builtin_fold_makint(i64 low, i64 high) {
  u64 v = (static_cast<u64>(low) & 0xFF) | (static_cast<u64>(high) << 8);
  return static_cast<i16>(static_cast<u16>(v & 0xFFFF));
}

i64 pb_builtin_fold_makwrd(i64 low, i64 high) {
  return static_cast<i64>((static_cast<u64>(low) & 0xFF) | ((static_cast<u64>(high) << 8) & 0xFFFF));
}

i64 pb_builtin_fold_maklng(i64 low, i64 high) {
  u64 v = (static_cast<u64>(low) & 0xFFFF) | (static_cast<u64>(high) << 16);
  return static_cast<i32>(static_cast<u32>(v & 0xFFFFFFFF));
}

i64 pb_builtin_fold_makdwd(i64 low, i64 high) {
  return static_cast<i64>((static_cast<u64>(low) & 0xFFFF) | ((static_cast<u64>(high) << 16) & 0xFFFFFFFF));
}

double pb_builtin_fold_single(double value) {
  // Finite values beyond the float range round to infinity, as the
  // conversion instruction does.
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  if (std::isfinite(value) && std::fabs(value) > kFloatMax) {
    float rounded = static_cast<float>(std::copysign(kFloatMax, value));
    if (std::fabs(value) >= static_cast<double>(kFloatMax) + std::ldexp(1.0, 103)) return std::copysign(INFINITY, value);
    return static_cast<double>(rounded);
  }
  return static_cast<double>(static_cast<float>(value));
}

}  // namespace korvex
