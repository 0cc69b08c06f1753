// The kinds of BASIC type: the one list that type records, values, the
// container method rows and the run-time bridges name a type by.
#pragma once

#include "support/types.h"

namespace korvex {

enum pb_type_kind : u32 {
  PB_TYPE_INVALID = 0,
  PB_TYPE_BYTE = 1,
  PB_TYPE_WORD = 2,
  PB_TYPE_DWORD = 3,
  PB_TYPE_INTEGER = 4,
  PB_TYPE_LONG = 5,
  PB_TYPE_QUAD = 6,
  PB_TYPE_SINGLE = 7,
  PB_TYPE_DOUBLE = 8,
  PB_TYPE_STRING = 9,
  PB_TYPE_WSTRING = 10,
  PB_TYPE_POINTER = 11,
  PB_TYPE_ARRAY = 12,
  PB_TYPE_UDT = 13,
  PB_TYPE_BOOL = 14,
  PB_TYPE_CUR = 15,
  PB_TYPE_CUX = 16,
  PB_TYPE_EXT = 17,
  PB_TYPE_VARIANT = 18,
  PB_TYPE_OBJECT = 19,
  PB_TYPE_GUID = 20,
  PB_TYPE_STRINGZ = 21,
  PB_TYPE_WSTRINGZ = 22,
  PB_TYPE_CONTAINER = 23,
};

}  // namespace korvex
