/*
 * Reads a static library image in the "!<arch>" format and indexes it by symbol, so that a name
 * can be turned into the object member or the DLL import that provides it. Loading clears the
 * archive, copies its path, then walks the member headers in file order, sending each member to
 * the object loader or to the import record reader, while the long-name table seen so far serves
 * the names that follow. The vectors own the results and the two hash maps only point at them. A
 * failed load leaves the archive empty. Lookups are valid until the archive is destroyed or loaded
 * again.
 */
#include "linker/archive64.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/heap.h"

namespace korvex {

namespace {

// The parser reads the name from bytes 0 to 15, the size from bytes 48 to 57 and the terminator
// from bytes 58 and 59 of this header.
constexpr u64 kHeaderSize = 60;
constexpr u64 kShortImportHeaderSize = 20;

// Reports and returns the code in one step, so a check can end in a single return. The import
// reader passes "archive(member)" as the path to name the member too.
zoz_result malformed_archive(const char* path, const char* what) {
  zoz_linker_report("malformed archive '%s': %s", path, what);
  return ZOZ_MALFORMED;
}

}  // namespace

// Accepts blanks, digits, then blanks up to length; the field needs no terminating NUL. "1234
// " gives 1234, while "12 4" is refused. On failure *value is left as it was.
bool zoz_linker_archive_parse_decimal(const char* field, u64 length, u64* value) {
  u64 i = 0;
  while (i < length && field[i] == ' ') ++i;
  const u64 first_digit = i;
  u64 number = 0;
  // The limit is the largest number that still has room for another digit, whatever that digit is.
  // Once saturated, the number stays above the limit, so further digits keep it at the maximum.
  for (; i < length && field[i] >= '0' && field[i] <= '9'; ++i) {
    // Saturate instead of wrapping: a huge size must not look small.
    if (number > (~0ull - 9) / 10) number = ~0ull;
    else number = number * 10 + static_cast<u64>(field[i] - '0');
  }
  // A field of blanks alone is an error, not zero.
  if (i == first_digit) return false;
  for (; i < length; ++i)
    if (field[i] != ' ') return false;
  *value = number;
  return true;
}

// The empty name counts as special because zoz_linker_archive_resolve_name gives it to the symbol
// index members.
static bool zoz_linker_archive_member_is_special(string_view name) {
  return name.length == 0 || zoz_linker_internal_sv_equals_cstr(name, "/") ||
         zoz_linker_internal_sv_equals_cstr(name, "//");
}

// True when the rest of the name field, from `from` on, is blank padding.
static bool zoz_linker_archive_field_blank(const char* field, int from) {
  // A start of 16 checks nothing and gives true, as happens for a '/' followed by 15 digits.
  for (int i = from; i < 16; ++i)
    if (field[i] != ' ') return false;
  return true;
}

// The member name from the 16-byte header field, resolving "/<offset>"
// through the long-name table, as a heap copy in *name. Only "/", "//" and
// "/SYM64/" (each padded with blanks) name special members; any other field
// that starts with '/' must be a long-name reference. One that is not (a
// letter after the '/', or more than the offset) or that the table cannot
// answer (no table before it, an offset past its end, or an empty name
// there) gives ZOZ_MALFORMED and says why through `why`: the member's name,
// and with it the member, would otherwise be lost without a word.
static zoz_result zoz_linker_archive_resolve_name(const u8* header, const u8* long_names, u64 long_names_size,
                                                  char** name, const char** why) {
  const char* field = reinterpret_cast<const char*>(header);
  *name = nullptr;
  // Tested ahead of the other '/' forms: the last branch would find no digit after the first '/'
  // and reject the long-name table itself.
  if (field[0] == '/' && field[1] == '/') {
    *name = zoz_linker_internal_strdup_cstr("//");
  } else if (field[0] != '/') {
    // A short name ends at '/', a blank, a NUL or the full 16 bytes, so "foo.obj/" padded with
    // blanks gives the 7 characters "foo.obj".
    u64 length = 0;
    while (length < 16 && field[length] != '/' && field[length] != ' ' && field[length] != '\0') ++length;
    *name = zoz_linker_internal_strdup_sv(zoz_linker_internal_sv_make(field, length));
  } else if (zoz_linker_archive_field_blank(field, 1) ||
             (std::memcmp(field, "/SYM64/", 7) == 0 && zoz_linker_archive_field_blank(field, 7))) {
    *name = zoz_linker_internal_strdup_cstr("");  // "/" and "/SYM64/": symbol index members
  } else {
    // For "/27" padded with blanks this ends with offset 27 and digits 2, and the padding check
    // starts at byte 3. At most 15 digits fit in the field, so the sum cannot overflow.
    u64 offset = 0;
    int digits = 0;
    while (1 + digits < 16 && digits < 15 && field[1 + digits] >= '0' && field[1 + digits] <= '9') {
      offset = offset * 10 + static_cast<u64>(field[1 + digits] - '0');
      ++digits;
    }
    // No digits catches "/abc"; the padding check catches "/12x".
    if (digits == 0 || !zoz_linker_archive_field_blank(field, 1 + digits)) {
      *why = "has a malformed long-name reference";
      return ZOZ_MALFORMED;
    }
    *why = "refers to no name of the long-name table";
    if (!long_names || offset >= long_names_size) return ZOZ_MALFORMED;
    const char* text = reinterpret_cast<const char*>(long_names + offset);
    u64 length = 0;
    // Names end at a NUL, or at "/\n" and "\n" as GNU archives write them.
    while (offset + length < long_names_size && text[length] != '\0' && text[length] != '\n') ++length;
    // Drops the '/' only when a newline follows it: "foo.obj/\n" gives "foo.obj", but a name ended
    // by a NUL keeps its last character. The bound is tested before text[length] is read, because
    // the name may run to the end of the table.
    if (length && text[length - 1] == '/' && offset + length < long_names_size && text[length] == '\n') --length;
    if (length == 0) return ZOZ_MALFORMED;
    *name = zoz_linker_internal_strdup_sv(zoz_linker_internal_sv_make(text, length));
  }
  // On success the caller owns *name and must free it.
  return *name ? ZOZ_OK : ZOZ_NO_MEMORY;
}

// Overwrites the archive without releasing anything, so one that already holds members must go
// through zoz_archive_destroy first.
zoz_result zoz_archive_init(zoz_archive* archive, arena* allocator) {
  if (!archive) return ZOZ_INVALID_ARGUMENT;
  // The failure path below depends on this: zoz_archive_destroy walks the vectors by count, and
  // those not set up yet must read as empty.
  std::memset(archive, 0, sizeof *archive);
  archive->allocator = allocator;
  // Holds pointers rather than structs, so growth does not move the members, whose addresses
  // symbol_map stores as integers. The imports follow the same scheme with import_map.
  zoz_result r = zoz_linker_internal_vector_init(&archive->members, sizeof(zoz_archive_member*), allocator, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_hashmap_init(&archive->symbol_map, allocator, 16);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&archive->imports, sizeof(zoz_archive_import*), allocator, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_hashmap_init(&archive->import_map, allocator, 16);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&archive->import_names, sizeof(char*), allocator, 0);
  if (r != ZOZ_OK) zoz_archive_destroy(archive);
  return r;
}

void zoz_archive_destroy(zoz_archive* archive) {
  if (!archive) return;
  std::free(const_cast<char*>(archive->path.data));
  for (u64 i = 0; i < archive->members.count; ++i) {
    zoz_archive_member* member = *zoz_vector_at<zoz_archive_member*>(&archive->members, i);
    std::free(const_cast<char*>(member->name.data));
    zoz_object_file_destroy(&member->object);
    std::free(member);
  }
  for (u64 i = 0; i < archive->imports.count; ++i) {
    zoz_archive_import* import = *zoz_vector_at<zoz_archive_import*>(&archive->imports, i);
    std::free(const_cast<char*>(import->symbol.data));
    std::free(const_cast<char*>(import->import_name.data));
    std::free(const_cast<char*>(import->dll.data));
    std::free(import);
  }
  // These are the "__imp_" names built for import_map, kept for as long as the archive holds its
  // imports.
  for (u64 i = 0; i < archive->import_names.count; ++i) std::free(*zoz_vector_at<char*>(&archive->import_names, i));
  zoz_linker_internal_vector_destroy(&archive->members);
  zoz_linker_internal_hashmap_destroy(&archive->symbol_map);
  zoz_linker_internal_vector_destroy(&archive->imports);
  zoz_linker_internal_hashmap_destroy(&archive->import_map);
  zoz_linker_internal_vector_destroy(&archive->import_names);
  // Leaves a null path and zero counts, so destroying the archive again, or loading into it, frees
  // nothing twice.
  std::memset(archive, 0, sizeof *archive);
}

// Puts every defined external name of the member into the symbol map; the
// first member in file order that defines a name keeps it. A name that
// cannot be noted for want of memory fails the load: it would otherwise
// show as an unresolved symbol.
static zoz_result zoz_linker_archive_index_member(zoz_archive* archive, zoz_archive_member* member) {
  const zoz_object_file* object = &member->object;
  for (u64 i = 0; i < object->symbols.count; ++i) {
    const zoz_object_symbol* symbol = zoz_object_symbol_at(object, i);
    // Section number 0 in COFF means the symbol has no section in this object, as with a reference
    // to be resolved elsewhere.
    if (symbol->name.length == 0 || symbol->binding == ZOZ_BIND_LOCAL || symbol->section_number == 0) continue;
    // Zero stands for "not found", which works because the stored values are member addresses and
    // never null.
    if (zoz_linker_internal_hashmap_find(&archive->symbol_map, symbol->name)) continue;
    zoz_result r = zoz_linker_internal_hashmap_insert(&archive->symbol_map, symbol->name, reinterpret_cast<u64>(member));
    if (r != ZOZ_OK) return r;
  }
  return ZOZ_OK;
}

static zoz_result zoz_linker_archive_add_object_member(zoz_archive* archive, const char* member_name, const u8* data,
                                                       u64 size) {
  auto* member = static_cast<zoz_archive_member*>(heap_calloc(1, sizeof(zoz_archive_member)));
  if (!member) return ZOZ_NO_MEMORY;
  member->name = zoz_linker_internal_sv_from_cstr(zoz_linker_internal_strdup_cstr(member_name));
  // The 3 covers the two parentheses and the NUL: "a.lib" and "b.obj" need 5 + 5 + 3 = 13 bytes
  // for "a.lib(b.obj)".
  u64 full_length = archive->path.length + std::strlen(member_name) + 3;
  char* full_name = static_cast<char*>(heap_alloc(full_length));
  zoz_result r = member->name.data && full_name ? zoz_object_file_init(&member->object, archive->allocator)
                                                : ZOZ_NO_MEMORY;
  if (r == ZOZ_OK) {
    std::snprintf(full_name, full_length, "%s(%s)", archive->path.data, member_name);
    // Members too short for a COFF header cannot be objects of any machine
    // and are passed over like members for other machines.
    r = size < 20 ? ZOZ_LINK_ERROR
                  : zoz_linker_object_load_from_memory(&member->object, full_name, data, size, archive->allocator);
  }
  std::free(full_name);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&archive->members, &member);
  // The archive does not own the member yet, so its parts are released here. Those never allocated
  // are null or zero from heap_calloc.
  if (r != ZOZ_OK) {
    std::free(const_cast<char*>(member->name.data));
    zoz_object_file_destroy(&member->object);
    std::free(member);
    // Members for other machines are passed over.
    return r == ZOZ_LINK_ERROR ? ZOZ_OK : r;
  }
  // The member now belongs to the archive; if indexing fails it must not be freed here, since
  // zoz_archive_destroy will do so.
  return zoz_linker_archive_index_member(archive, member);
}

// The DLL's name for an import: the symbol itself, or the symbol with a
// leading '?', '@' or '_' removed (and for "undecorate" cut at the first '@').
static string_view zoz_linker_archive_import_name(string_view symbol, u32 name_type) {
  // For "_foo@8", type 1 gives "_foo@8", type 2 gives "foo@8" and type 3 gives "foo".
  if (name_type == 1) return symbol;
  string_view name = symbol;
  if (name.length && (name.data[0] == '?' || name.data[0] == '@' || name.data[0] == '_')) {
    ++name.data;
    --name.length;
  }
  // The cut comes after the prefix is removed, so "@foo@8" becomes "foo" and not an empty name.
  if (name_type == 3) {
    for (u64 i = 0; i < name.length; ++i)
      if (name.data[i] == '@') {
        name.length = i;
        break;
      }
  }
  return name;
}

// A short import record: 20-byte header (signatures 0 and 0xFFFF), then the
// symbol name and the DLL name, each NUL-terminated.
static zoz_result zoz_linker_archive_add_short_import(zoz_archive* archive, const char* member_name, const u8* data,
                                                      u64 size) {
  char where[512];
  std::snprintf(where, sizeof where, "%s(%s)", archive->path.data, member_name);
  // Must precede the reads below, which reach byte 19, and the subtraction from size further down,
  // which would otherwise wrap.
  if (size < kShortImportHeaderSize) return malformed_archive(where, "import record shorter than its header");
  u32 machine = zoz_linker_internal_read_u16(data + 6);
  u64 data_size = zoz_linker_internal_read_u32(data + 12);
  u16 hint = zoz_linker_internal_read_u16(data + 16);
  u32 info = zoz_linker_internal_read_u16(data + 18);
  // Records for machines other than x64 are passed over without an error, as object members are.
  if (machine != 0x8664) return ZOZ_OK;
  if (data_size > size - kShortImportHeaderSize) return malformed_archive(where, "import record runs past its member");
  const char* text = reinterpret_cast<const char*>(data + kShortImportHeaderSize);
  string_view strings[3];
  u64 position = 0;
  int found = 0;
  // "foo\0bar.dll\0" gives lengths 3 and 7 and moves position to 4, then 12. A string with no NUL
  // inside the record's data ends the search uncounted.
  while (found < 3 && position < data_size) {
    const char* start = text + position;
    const void* nul = std::memchr(start, 0, data_size - position);
    if (!nul) break;
    u64 length = static_cast<u64>(static_cast<const char*>(nul) - start);
    strings[found++] = zoz_linker_internal_sv_make(start, length);
    position += length + 1;
  }
  if (found < 2 || strings[0].length == 0 || strings[1].length == 0)
    return malformed_archive(where, "import record without symbol and DLL names");
  // The low two bits hold the type and the next three the name type: an info of 13 gives type 1
  // and name type 3.
  u32 type = info & 3;
  u32 name_type = (info >> 2) & 7;
  if (type > 2 || name_type > 4) return malformed_archive(where, "import record of unknown type");
  // Name type 0 imports by ordinal and keeps an empty name. Type 4 takes the third string; if that
  // is absent, the empty view is refused by the check below.
  string_view import_name = name_type == 0 ? zoz_linker_internal_sv_make("", 0)
                            : name_type == 4 ? (found == 3 ? strings[2] : zoz_linker_internal_sv_make(nullptr, 0))
                                             : zoz_linker_archive_import_name(strings[0], name_type);
  // Also catches a symbol that is nothing but a removed prefix, such as "_" with name type 2.
  if (name_type != 0 && import_name.length == 0) return malformed_archive(where, "import record without import name");

  auto* import = static_cast<zoz_archive_import*>(heap_calloc(1, sizeof(zoz_archive_import)));
  if (!import) return ZOZ_NO_MEMORY;
  import->symbol = zoz_linker_internal_sv_from_cstr(zoz_linker_internal_strdup_sv(strings[0]));
  import->import_name = zoz_linker_internal_sv_from_cstr(zoz_linker_internal_strdup_sv(import_name));
  import->dll = zoz_linker_internal_sv_from_cstr(zoz_linker_internal_strdup_sv(strings[1]));
  import->hint_or_ordinal = hint;
  import->by_ordinal = name_type == 0;
  import->is_code = type == 0;
  // Six bytes for "__imp_" and one for the NUL, so "foo" takes 10.
  char* imp_name = static_cast<char*>(heap_alloc(strings[0].length + 7));
  zoz_result r = import->symbol.data && import->import_name.data && import->dll.data && imp_name
                     ? zoz_linker_internal_vector_push(&archive->imports, &import)
                     : ZOZ_NO_MEMORY;
  if (r != ZOZ_OK) {
    std::free(const_cast<char*>(import->symbol.data));
    std::free(const_cast<char*>(import->import_name.data));
    std::free(const_cast<char*>(import->dll.data));
    std::free(import);
    std::free(imp_name);
    return r;
  }
  std::memcpy(imp_name, "__imp_", 6);
  std::memcpy(imp_name + 6, strings[0].data, strings[0].length);
  imp_name[strings[0].length + 6] = '\0';
  r = zoz_linker_internal_vector_push(&archive->import_names, &imp_name);
  // Only imp_name is freed, because the import already belongs to archive->imports.
  if (r != ZOZ_OK) {
    std::free(imp_name);
    return r;
  }
  // The keys use the archive's own copies, not the views in strings, which point into file bytes
  // that zoz_archive_load frees. A code import answers to both "__imp_foo" and "foo", any other
  // only to "__imp_foo".
  string_view keys[2] = {zoz_linker_internal_sv_from_cstr(imp_name), import->symbol};
  for (int k = 0; k < (import->is_code ? 2 : 1); ++k) {
    if (zoz_linker_internal_hashmap_find(&archive->import_map, keys[k])) continue;
    r = zoz_linker_internal_hashmap_insert(&archive->import_map, keys[k], reinterpret_cast<u64>(import));
    if (r != ZOZ_OK) return r;
  }
  return ZOZ_OK;
}

static zoz_result zoz_linker_archive_parse(zoz_archive* archive, const u8* bytes, u64 size) {
  const char* path = archive->path.data;
  if (size < 8 || std::memcmp(bytes, "!<arch>\n", 8) != 0) return malformed_archive(path, "missing \"!<arch>\" signature");
  // Points into bytes once a "//" member has been met, so that member must come before the names
  // that refer to it.
  const u8* long_names = nullptr;
  u64 long_names_size = 0;
  u64 offset = 8;
  while (offset < size) {
    u64 remaining = size - offset;
    if (remaining < kHeaderSize) {
      // Only padding may follow the last member.
      for (u64 i = offset; i < size; ++i)
        if (bytes[i] != '\n') return malformed_archive(path, "truncated member header");
      break;
    }
    const u8* header = bytes + offset;
    if (header[58] != '`' || header[59] != '\n') return malformed_archive(path, "bad member header terminator");
    u64 member_size = 0;
    if (!zoz_linker_archive_parse_decimal(reinterpret_cast<const char*>(header + 48), 10, &member_size)) {
      int field_length = 10;  // the size field, without its blank padding
      while (field_length > 0 && header[48 + field_length - 1] == ' ') --field_length;
      char what[128];
      std::snprintf(what, sizeof what, "member at offset %llu has a size that is not a decimal number ('%.*s')",
                    static_cast<unsigned long long>(header - bytes), field_length,
                    reinterpret_cast<const char*>(header + 48));
      return malformed_archive(path, what);
    }
    u64 data_offset = offset + kHeaderSize;
    // Compared by subtraction so that a huge size cannot wrap a sum; at least a full header
    // remains here, so data_offset is at most size.
    if (member_size > size - data_offset) return malformed_archive(path, "member runs past the end of the file");
    const u8* data = bytes + data_offset;
    // Members start at even offsets: data at 68 with size 5 puts the next header at 74. If the
    // last odd member lacks its padding byte, offset ends one past size and the loop stops.
    offset = data_offset + member_size + (member_size & 1);

    char* name = nullptr;
    const char* why = "";
    zoz_result resolved = zoz_linker_archive_resolve_name(header, long_names, long_names_size, &name, &why);
    if (resolved == ZOZ_MALFORMED) {
      int field_length = 16;  // the name field, without its blank padding
      while (field_length > 0 && header[field_length - 1] == ' ') --field_length;
      char what[128];
      std::snprintf(what, sizeof what, "member at offset %llu ('%.*s') %s",
                    static_cast<unsigned long long>(header - bytes), field_length,
                    reinterpret_cast<const char*>(header), why);
      return malformed_archive(path, what);
    }
    if (resolved != ZOZ_OK) return resolved;
    string_view name_view = zoz_linker_internal_sv_from_cstr(name);
    zoz_result r = ZOZ_OK;
    if (zoz_linker_internal_sv_equals_cstr(name_view, "//")) {
      long_names = data;
      long_names_size = member_size;
    } else if (zoz_linker_archive_member_is_special(name_view)) {
      // symbol index members: not read
    } else if (member_size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF) {
      r = zoz_linker_archive_add_short_import(archive, name, data, member_size);
    } else {
      r = zoz_linker_archive_add_object_member(archive, name, data, member_size);
    }
    // Freed before the result is checked, so an error return does not leak it.
    std::free(name);
    if (r != ZOZ_OK) return r;
  }
  return ZOZ_OK;
}

zoz_result zoz_archive_load_from_memory(zoz_archive* archive, const char* path, const u8* bytes, u64 size,
                                        arena* allocator) {
  if (!archive || !path || !bytes) return ZOZ_INVALID_ARGUMENT;
  // Reads the old contents to free them, so the archive must be zeroed or initialised beforehand.
  // It also frees the archive's own path text, which therefore cannot be passed in as path.
  zoz_archive_destroy(archive);
  zoz_result r = zoz_archive_init(archive, allocator);
  if (r != ZOZ_OK) return r;
  char* copy = zoz_linker_internal_strdup_cstr(path);
  if (!copy) {
    zoz_archive_destroy(archive);
    return ZOZ_NO_MEMORY;
  }
  // Set before parsing, which uses it in error messages and in the full names of members.
  archive->path = zoz_linker_internal_sv_from_cstr(copy);
  r = zoz_linker_archive_parse(archive, bytes, size);
  if (r != ZOZ_OK) zoz_archive_destroy(archive);
  return r;
}

zoz_result zoz_archive_load(zoz_archive* archive, const char* path, arena* allocator) {
  if (!archive || !path) return ZOZ_INVALID_ARGUMENT;
  u8* bytes = nullptr;
  u64 size = 0;
  zoz_result r = zoz_linker_internal_read_file_binary(path, &bytes, &size);
  if (r != ZOZ_OK) {
    // A file that cannot be read also empties the archive, so earlier contents do not outlast a
    // failed load.
    zoz_archive_destroy(archive);
    return r;
  }
  r = zoz_archive_load_from_memory(archive, path, bytes, size, allocator);
  std::free(bytes);
  return r;
}

zoz_archive_member* zoz_archive_member_find_symbol(const zoz_archive* archive, string_view name) {
  if (!archive || !name.data) return nullptr;
  return reinterpret_cast<zoz_archive_member*>(zoz_linker_internal_hashmap_find(&archive->symbol_map, name));
}

// A plain name finds code imports only; the "__imp_" form finds data imports as well.
const zoz_archive_import* zoz_archive_import_find(const zoz_archive* archive, string_view name) {
  if (!archive || !name.data) return nullptr;
  return reinterpret_cast<const zoz_archive_import*>(zoz_linker_internal_hashmap_find(&archive->import_map, name));
}

}  // namespace korvex
