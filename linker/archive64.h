// "!<arch>" archives of COFF objects: every AMD64 object member is parsed
// into a zoz_object_file and indexed by the external names it defines, so
// the link driver can pull in exactly the members that resolve a name.
// Short import records (import-library members) are kept as import
// descriptions and indexed by the names they provide.
#pragma once

#include "linker/object64.h"

namespace korvex {

struct zoz_archive_member {
  string_view name;  // resolved member name (heap copy)
  zoz_object_file object;
};

// One short import record: the DLL function that `symbol` (and
// `__imp_<symbol>`) stand for.
struct zoz_archive_import {
  string_view symbol;       // the name the record defines (heap copy)
  string_view import_name;  // the name to ask the DLL for (heap copy; empty by ordinal)
  string_view dll;          // heap copy
  u16 hint_or_ordinal;
  u8 by_ordinal;
  u8 is_code;  // code imports also define the plain name as a jump thunk
};

struct zoz_archive {
  string_view path;
  zoz_vector members;     // zoz_archive_member*, each allocated once so it never moves
  zoz_hash_map symbol_map;  // defined name -> zoz_archive_member*
  arena* allocator;
  zoz_vector imports;      // zoz_archive_import*
  zoz_hash_map import_map;  // symbol and __imp_symbol -> zoz_archive_import*
  zoz_vector import_names;  // char* keys of import_map made for __imp_ names
};

zoz_result zoz_archive_init(zoz_archive* archive, arena* allocator);
// Reads and parses the archive. 0 ok, 2 null arguments, 3 unreadable,
// 4 malformed (with a message naming the archive or member), 1 memory.
zoz_result zoz_archive_load(zoz_archive* archive, const char* path, arena* allocator);
// Parses archive bytes already in memory under the given path.
zoz_result zoz_archive_load_from_memory(zoz_archive* archive, const char* path, const u8* bytes, u64 size,
                                        arena* allocator);
zoz_archive_member* zoz_archive_member_find_symbol(const zoz_archive* archive, string_view name);
const zoz_archive_import* zoz_archive_import_find(const zoz_archive* archive, string_view name);
void zoz_archive_destroy(zoz_archive* archive);

// Reads a header field that holds a decimal number: its digits, with blank
// padding around them and nothing else. False when the field holds no such
// number (a letter, a sign, a blank between digits, no digit at all).
bool zoz_linker_archive_parse_decimal(const char* field, u64 length, u64* value);

}  // namespace korvex
