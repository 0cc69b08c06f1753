/*
 * Turns assembly words into register ids and directive matches, and turns ids and token kinds back
 * into names. Register lookup tries a fixed table first, then works out numbered registers from
 * their digits; the id ranges it returns are the same ones the reverse lookup subtracts from, so
 * both sides must change together. A separate shape test accepts numbered names that the lookup
 * refuses, which lets a caller tell a nonexistent register from an ordinary symbol. Nothing here
 * allocates or keeps mutable state, and word matching ignores case.
 */
#include "assembler/asm_token.h"

#include <cctype>
#include <cstring>

namespace korvex {

namespace {

struct register_name_entry {
  const char* name;
  u32 id;
  u8 high_byte;
};

// Names that no digit rule can derive. Widths of one register share an id, so "al" and "ah" both
// give 1 and only high_byte separates them. Bare "st" is an alias of "st(0)".
constexpr register_name_entry register_names[] = {
    {"rax", 1, 0},   {"eax", 1, 0},   {"ax", 1, 0},    {"al", 1, 0},    {"ah", 1, 1},
    {"rcx", 2, 0},   {"ecx", 2, 0},   {"cx", 2, 0},    {"cl", 2, 0},    {"ch", 2, 1},
    {"rdx", 3, 0},   {"edx", 3, 0},   {"dx", 3, 0},    {"dl", 3, 0},    {"dh", 3, 1},
    {"rbx", 4, 0},   {"ebx", 4, 0},   {"bx", 4, 0},    {"bl", 4, 0},    {"bh", 4, 1},
    {"rsp", 5, 0},   {"esp", 5, 0},   {"sp", 5, 0},    {"spl", 5, 0},
    {"rbp", 6, 0},   {"ebp", 6, 0},   {"bp", 6, 0},    {"bpl", 6, 0},
    {"rsi", 7, 0},   {"esi", 7, 0},   {"si", 7, 0},    {"sil", 7, 0},
    {"rdi", 8, 0},   {"edi", 8, 0},   {"di", 8, 0},    {"dil", 8, 0},
    {"rip", 17, 0},  {"st", 50, 0},   {"st(0)", 50, 0},
};

// Position is id - 1, so this follows the id order rax, rcx, rdx, rbx, not alphabetical order.
const char* const gpr64_names[16] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                     "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
const char* const xmm_names[16] = {"xmm0", "xmm1", "xmm2",  "xmm3",  "xmm4",  "xmm5",  "xmm6",  "xmm7",
                                   "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"};
const char* const ymm_names[16] = {"ymm0", "ymm1", "ymm2",  "ymm3",  "ymm4",  "ymm5",  "ymm6",  "ymm7",
                                   "ymm8", "ymm9", "ymm10", "ymm11", "ymm12", "ymm13", "ymm14", "ymm15"};
const char* const st_names[8] = {"st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"};
const char* const mm_names[8] = {"mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"};

// Parses a decimal number made only of digits, within [low, high]; -1 otherwise.
int small_number(string_view text, int low, int high) {
  // Two digits are enough for every range used here and keep value from overflowing.
  if (text.length == 0 || text.length > 2) return -1;
  int value = 0;
  for (u64 i = 0; i < text.length; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text.data[i]))) return -1;
    value = value * 10 + (text.data[i] - '0');
  }
  // A leading zero is refused, so "r08" and "xmm01" are not registers, while a lone "0" is still
  // valid.
  if (text.length == 2 && text.data[0] == '0') return -1;
  return value >= low && value <= high ? value : -1;
}

}  // namespace

bool asm_sv_equal_ci(string_view text, const char* word) {
  u64 n = std::strlen(word);
  // Comparing lengths first keeps the loop inside text, which is bounded by its length and not by
  // a terminator.
  if (text.length != n) return false;
  for (u64 i = 0; i < n; ++i) {
    // The casts matter because tolower is undefined for negative char values, which bytes above
    // 127 can become.
    if (std::tolower(static_cast<unsigned char>(text.data[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  }
  return true;
}

const char* asm_token_kind_name(u32 kind) {
  // Indexed by asm_token_kind, so the order must match the enum.
  static const char* const names[] = {"invalid", "eof",      "identifier", "integer",  "string",
                                      "register", "directive", "colon",      "comma",    "lbracket",
                                      "rbracket", "plus",      "minus",      "star",
                                      "equals",  "real"};
  return kind < sizeof names / sizeof names[0] ? names[kind] : "unknown";
}

// The width is lost: the id found for "eax" is 1, which prints as "rax".
const char* asm_register_name(u32 id) {
  if (id == 0) return "none";
  if (id <= 16) return gpr64_names[id - 1];
  if (id == 17) return "rip";
  if (id <= 33) return xmm_names[id - 18];
  if (id <= 49) return ymm_names[id - 34];
  if (id <= 57) return st_names[id - 50];
  if (id <= 65) return mm_names[id - 58];
  return "unknown";
}

u32 asm_lookup_register(string_view name, u8* high_byte) {
  // Cleared before any return, so a failed lookup also leaves a defined value.
  if (high_byte) *high_byte = 0;
  if (name.length == 0 || !name.data) return 0;
  for (const register_name_entry& e : register_names) {
    if (asm_sv_equal_ci(name, e.name)) {
      if (high_byte) *high_byte = e.high_byte;
      return e.id;
    }
  }
  auto rest = [&](u64 skip) { return string_view{name.data + skip, name.length - skip}; };
  auto lower = [&](u64 i) { return std::tolower(static_cast<unsigned char>(name.data[i])); };
  // r8..r15 with an optional width suffix d, w or b.
  if (lower(0) == 'r' && name.length >= 2) {
    string_view digits = rest(1);
    char last = static_cast<char>(std::tolower(static_cast<unsigned char>(digits.data[digits.length - 1])));
    if (last == 'd' || last == 'w' || last == 'b') digits.length -= 1;
    int n = small_number(digits, 8, 15);
    // r8 has id 9, hence n + 1: "r10d" drops the d, reads 10 and gives 11. The lower bound of 8
    // rejects "r0" to "r7".
    if (n >= 0) return static_cast<u32>(n + 1);
  }
  if (name.length >= 4 && lower(1) == 'm' && lower(2) == 'm' && (lower(0) == 'x' || lower(0) == 'y')) {
    int n = small_number(rest(3), 0, 15);
    // "xmm3" gives 18 + 3 = 21, "ymm3" gives 34 + 3 = 37.
    if (n >= 0) return static_cast<u32>((lower(0) == 'x' ? 18 : 34) + n);
  }
  if (name.length == 5 && lower(0) == 's' && lower(1) == 't' && name.data[2] == '(' && name.data[4] == ')') {
    int n = small_number(string_view{name.data + 3, 1}, 0, 7);
    if (n >= 0) return static_cast<u32>(50 + n);
  }
  if (name.length == 3 && lower(0) == 'm' && lower(1) == 'm') {
    int n = small_number(rest(2), 0, 7);
    if (n >= 0) return static_cast<u32>(58 + n);
  }
  return 0;
}

bool asm_is_register_shaped(string_view name) {
  if (!name.data) return false;
  auto lower = [&](u64 i) { return std::tolower(static_cast<unsigned char>(name.data[i])); };
  // Index of the first digit, which is also the prefix length.
  u64 digits = 0;
  if (name.length >= 2 && lower(0) == 'r') digits = 1;
  else if (name.length >= 3 && lower(0) == 'm' && lower(1) == 'm') digits = 2;
  else if (name.length >= 4 && (lower(0) == 'x' || lower(0) == 'y') && lower(1) == 'm' && lower(2) == 'm') digits = 3;
  else return false;
  u64 end = name.length;
  // Only r<n> takes a width suffix.
  if (digits == 1 && (lower(end - 1) == 'd' || lower(end - 1) == 'w' || lower(end - 1) == 'b')) --end;
  // No digits are left, as in "xmm" or "rd" once its suffix is removed.
  if (end == digits) return false;
  for (u64 i = digits; i < end; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name.data[i]))) return false;
  return true;
}

bool asm_is_known_directive(string_view name) {
  static const char* const words[] = {"text",  "data", "section", "global", "globl", "extern",
                                      "align", "byte", "word",    "dword",  "qword", "short",
                                      "long",  "db",   "dw",      "dd",     "dq"};
  if (name.length == 0 || !name.data) return false;
  // Only one dot is dropped, so ".text" and "text" match but "..text" does not. A lone "." becomes
  // empty and matches no word.
  if (name.data[0] == '.') name = string_view{name.data + 1, name.length - 1};
  for (const char* w : words) {
    if (asm_sv_equal_ci(name, w)) return true;
  }
  return false;
}

}  // namespace korvex
