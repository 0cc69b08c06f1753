// The kinds of BASIC type and every fact about each: the one list that type
// records, values, the container method rows and the run-time bridges name a
// type by, and that every question about a kind (its IR type, its size, its
// words, whether it is an integer) is answered from.
#pragma once

#include <cstring>
#include <string>

#include "ir/ir.h"
#include "support/internal_error.h"
#include "support/types.h"

namespace korvex {

// The three IR types BASIC values travel in: every integer-like value as a
// signed i64, every floating one (SINGLE and EXT too) as an f64, everything
// else as a pointer. Nothing narrower is made.
inline constexpr ir_type kPbIrI64{IR_TYPE_I64, 64, 1};
inline constexpr ir_type kPbIrF64{IR_TYPE_F64, 64, 1};
// A SINGLE's place holds it in 4 bytes (kPbTypes' slot column).
inline constexpr ir_type kPbIrF32{IR_TYPE_F32, 32, 1};
inline constexpr ir_type kPbIrPtr{IR_TYPE_PTR, 64, 0};

// What a kind's values are, for the questions asked of many kinds at once.
enum pb_type_class : u8 {
  PB_CLASS_OTHER = 0,
  PB_CLASS_INTEGER = 1,  // an integer of any width: i64 in IR
  PB_CLASS_CUR = 2,      // a CUR amount: i64 in IR, the amount times 10000
  PB_CLASS_FLOAT = 3,    // f64 in IR whatever its width in memory
  PB_CLASS_TEXT = 4,     // a dynamic text: the slot holds its handle
};

// One row per kind, in the order of their numbers (kind 0 first); the enum
// and kPbTypes[] are both generated from the list.
//
// Columns:
//   words   the whole AS-type texts that name the kind, ASCII case ignored,
//           separated by blanks, the first the kind's own name; "" for the
//           kinds made otherwise (unknown, pointer, array, TYPE, container)
//           and for CUX, which no text names any more: CUX and CURRENCYX
//           (and the suffix ?#) name CUR, an amount to four places
//   ir      the IR type its values travel in (kPbIr...)
//   slot    the IR type a variable's slot, an array element's cell and the
//           place a BYREF parameter points at hold its value in: what
//           VARPTR of the place addresses, as PEEK, POKE, MEMORY COPY and
//           other programs read and write it (a SINGLE is a 4-byte f32
//           there, widened when read and rounded when stored)
//   size    storage bytes; for STRINGZ and WSTRINGZ those without a length
//   unit    bytes per character of a STRINGZ or WSTRINGZ given a length n:
//           the storage is then n x unit; 0: a length leaves the size alone
//   image   least bytes of a GLOBAL variable's initializer image
//   class   INTEGER, CUR, FLOAT, TEXT or OTHER (pb_type_class)
//   ubits   the bits an unsigned narrow kind keeps: its variables and
//           fields hold their value modulo 2^ubits; 0: none are cut
#define KORVEX_PB_TYPES(X)                                                               \
  /* kind     words                           ir   slot size unit image class   ubits */ \
  X(INVALID,   "",                            I64, I64, 8,   0,   8,    OTHER,   0)      \
  X(BYTE,      "BYTE",                        I64, I64, 1,   0,   1,    INTEGER, 8)      \
  X(WORD,      "WORD",                        I64, I64, 2,   0,   2,    INTEGER, 16)     \
  X(DWORD,     "DWORD",                       I64, I64, 4,   0,   4,    INTEGER, 32)     \
  X(INTEGER,   "INTEGER INT",                 I64, I64, 8,   0,   4,    INTEGER, 0)      \
  X(LONG,      "LONG",                        I64, I64, 8,   0,   8,    INTEGER, 0)      \
  X(QUAD,      "QUAD INT64 I64 QWORD LONGINT", I64, I64, 8,   0,   8,    INTEGER, 0)      \
  X(SINGLE,    "SINGLE",                      F64, F32, 4,   0,   4,    FLOAT,   0)      \
  X(DOUBLE,    "DOUBLE",                      F64, F64, 8,   0,   8,    FLOAT,   0)      \
  X(STRING,    "STRING",                      Ptr, Ptr, 8,   0,   8,    TEXT,    0)      \
  X(WSTRING,   "WSTRING",                     Ptr, Ptr, 8,   0,   8,    TEXT,    0)      \
  X(POINTER,   "",                            Ptr, Ptr, 8,   0,   8,    OTHER,   0)      \
  X(ARRAY,     "",                            Ptr, Ptr, 8,   0,   8,    OTHER,   0)      \
  X(UDT,       "",                            Ptr, Ptr, 8,   0,   8,    OTHER,   0)      \
  X(BOOL,      "BOOL BOOLEAN",                I64, I64, 1,   0,   1,    INTEGER, 0)      \
  X(CUR,       "CUR CURRENCY CUX CURRENCYX",  I64, I64, 8,   0,   8,    CUR,     0)      \
  X(CUX,       "",                            Ptr, Ptr, 16,  0,   16,   OTHER,   0)      \
  X(EXT,       "EXT EXTENDED",                F64, F64, 10,  0,   10,   FLOAT,   0)      \
  X(VARIANT,   "VARIANT",                     Ptr, Ptr, 8,   0,   8,    OTHER,   0)      \
  X(OBJECT,    "OBJECT",                      Ptr, Ptr, 8,   0,   8,    OTHER,   0)      \
  X(GUID,      "GUID",                        Ptr, Ptr, 16,  0,   8,    OTHER,   0)      \
  X(STRINGZ,   "STRINGZ ASCIIZ",              Ptr, Ptr, 8,   1,   8,    OTHER,   0)      \
  X(WSTRINGZ,  "WSTRINGZ",                    Ptr, Ptr, 16,  2,   8,    OTHER,   0)      \
  X(CONTAINER, "",                            Ptr, Ptr, 8,   0,   8,    OTHER,   0)

enum pb_type_kind : u32 {
#define KORVEX_PB_TYPE_ENUM(kind, ...) PB_TYPE_##kind,
  KORVEX_PB_TYPES(KORVEX_PB_TYPE_ENUM)
#undef KORVEX_PB_TYPE_ENUM
};

#define KORVEX_PB_TYPE_COUNT(kind, ...) +1
inline constexpr u32 PB_TYPE_COUNT = 0 KORVEX_PB_TYPES(KORVEX_PB_TYPE_COUNT);
#undef KORVEX_PB_TYPE_COUNT

// The numbers are fixed: the container method rows and the run-time
// bridges name kinds by them.
static_assert(PB_TYPE_BYTE == 1 && PB_TYPE_BOOL == 14 && PB_TYPE_CONTAINER == 23 && PB_TYPE_COUNT == 24);

// One row of the kind table.
struct pb_type_info {
  const char* words;
  ir_type ir;
  ir_type slot;
  u32 size;
  u32 unit;
  u32 image;
  pb_type_class type_class;
  u32 unsigned_bits;
};

inline constexpr pb_type_info kPbTypes[PB_TYPE_COUNT] = {
#define KORVEX_PB_TYPE_ROW(kind, words, ir, slot, size, unit, image, type_class, ubits) \
  {words, kPbIr##ir, kPbIr##slot, size, unit, image, PB_CLASS_##type_class, ubits},
    KORVEX_PB_TYPES(KORVEX_PB_TYPE_ROW)
#undef KORVEX_PB_TYPE_ROW
};

// The row of a kind. Every kind the front end makes has one: another number
// is a fault of the compiler.
inline const pb_type_info& pb_type_facts(pb_type_kind kind) {
  if (kind >= PB_TYPE_COUNT) internal_error("pb_type_facts", "BASIC type kind %u", static_cast<u32>(kind));
  return kPbTypes[kind];
}

// The first of a kind's type words, as messages name the kind (LONG, STRING);
// empty for a kind that has none.
inline std::string pb_type_kind_word(pb_type_kind kind) {
  const char* words = pb_type_facts(kind).words;
  return std::string(words, std::strcspn(words, " "));
}

// The type words an expression evaluates to a fixed integer code when no
// variable or equate has the name (PEEK(LONG, p), POKE(SINGLE, p, x)), and
// the kind a PEEK or POKE of that code reads or writes at its address: a
// value of that kind in its width (EXT its image, the double and two zero
// bytes; a CUR its amount; STRING the 8-byte handle, as an integer).
struct pb_memory_code {
  const char* word;
  i64 code;
  pb_type_kind kind;
};
inline constexpr pb_memory_code kPbMemoryCodes[] = {
    {"BYTE", 1, PB_TYPE_BYTE},     {"WORD", 2, PB_TYPE_WORD},     {"DWORD", 3, PB_TYPE_DWORD},
    {"INTEGER", 4, PB_TYPE_INTEGER}, {"LONG", 5, PB_TYPE_LONG},   {"QUAD", 6, PB_TYPE_QUAD},
    {"SINGLE", 7, PB_TYPE_SINGLE}, {"DOUBLE", 8, PB_TYPE_DOUBLE}, {"EXT", 9, PB_TYPE_EXT},
    {"CUR", 10, PB_TYPE_CUR},      {"STRING", 11, PB_TYPE_POINTER}};

// The row of a memory code, null for a number that is none.
inline const pb_memory_code* pb_memory_code_row(i64 code) {
  for (const pb_memory_code& row : kPbMemoryCodes)
    if (row.code == code) return &row;
  return nullptr;
}

inline bool pb_type_kind_is_float(pb_type_kind kind) { return pb_type_facts(kind).type_class == PB_CLASS_FLOAT; }
// STRING and WSTRING: a dynamic text whose handle the slot holds.
inline bool pb_type_kind_is_text(pb_type_kind kind) { return pb_type_facts(kind).type_class == PB_CLASS_TEXT; }
// Every kind whose values are texts: STRING and WSTRING, and the STRINGZ
// and WSTRINGZ buffers.
inline bool pb_type_kind_holds_text(pb_type_kind kind) {
  return pb_type_kind_is_text(kind) || kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ;
}

}  // namespace korvex
