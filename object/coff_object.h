// In-memory relocatable AMD64 COFF object: sections with raw bytes and
// relocations, symbols whose list positions are their symbol-table indices,
// and a string table for names longer than eight bytes.
#pragma once

#include "support/byte_buffer.h"
#include "support/vector.h"

namespace korvex {

// ---- File-format constants ----

inline constexpr u16 COFF_MACHINE_AMD64 = 0x8664;

inline constexpr u32 COFF_FILE_HEADER_SIZE = 20;
inline constexpr u32 COFF_SECTION_HEADER_SIZE = 40;
inline constexpr u32 COFF_RELOCATION_SIZE = 10;
inline constexpr u32 COFF_SYMBOL_SIZE = 18;

// Section characteristics.
inline constexpr u32 COFF_SCN_CNT_CODE = 0x00000020;
inline constexpr u32 COFF_SCN_CNT_INITIALIZED_DATA = 0x00000040;
inline constexpr u32 COFF_SCN_CNT_UNINITIALIZED_DATA = 0x00000080;
inline constexpr u32 COFF_SCN_LNK_INFO = 0x00000200;
inline constexpr u32 COFF_SCN_LNK_REMOVE = 0x00000800;
inline constexpr u32 COFF_SCN_LNK_COMDAT = 0x00001000;
inline constexpr u32 COFF_SCN_ALIGN_1BYTES = 0x00100000;
inline constexpr u32 COFF_SCN_ALIGN_2BYTES = 0x00200000;
inline constexpr u32 COFF_SCN_ALIGN_4BYTES = 0x00300000;
inline constexpr u32 COFF_SCN_ALIGN_8BYTES = 0x00400000;
inline constexpr u32 COFF_SCN_ALIGN_16BYTES = 0x00500000;
inline constexpr u32 COFF_SCN_ALIGN_32BYTES = 0x00600000;
inline constexpr u32 COFF_SCN_ALIGN_64BYTES = 0x00700000;
inline constexpr u32 COFF_SCN_ALIGN_4096BYTES = 0x00D00000;
inline constexpr u32 COFF_SCN_ALIGN_MASK = 0x00F00000;
inline constexpr u32 COFF_SCN_LNK_NRELOC_OVFL = 0x01000000;
inline constexpr u32 COFF_SCN_MEM_DISCARDABLE = 0x02000000;
inline constexpr u32 COFF_SCN_MEM_NOT_CACHED = 0x04000000;
inline constexpr u32 COFF_SCN_MEM_NOT_PAGED = 0x08000000;
inline constexpr u32 COFF_SCN_MEM_SHARED = 0x10000000;
inline constexpr u32 COFF_SCN_MEM_EXECUTE = 0x20000000;
inline constexpr u32 COFF_SCN_MEM_READ = 0x40000000;
inline constexpr u32 COFF_SCN_MEM_WRITE = 0x80000000;

// The characteristics the system's builders give their usual sections.
inline constexpr u32 COFF_SECTION_TEXT = COFF_SCN_CNT_CODE | COFF_SCN_MEM_EXECUTE | COFF_SCN_MEM_READ;  // 0x60000020
inline constexpr u32 COFF_SECTION_RDATA = COFF_SCN_CNT_INITIALIZED_DATA | COFF_SCN_MEM_READ;  // 0x40000040
inline constexpr u32 COFF_SECTION_DATA =
    COFF_SCN_CNT_INITIALIZED_DATA | COFF_SCN_MEM_READ | COFF_SCN_MEM_WRITE;  // 0xC0000040
inline constexpr u32 COFF_SECTION_BSS =
    COFF_SCN_CNT_UNINITIALIZED_DATA | COFF_SCN_MEM_READ | COFF_SCN_MEM_WRITE;  // 0xC0000080

// The most sections an object holds: a symbol numbers its section in 16
// signed bits.
inline constexpr u64 COFF_MAX_SECTIONS = 32767;

// Special section numbers of a symbol.
inline constexpr i16 COFF_SYM_UNDEFINED = 0;
inline constexpr i16 COFF_SYM_ABSOLUTE = -1;
inline constexpr i16 COFF_SYM_DEBUG = -2;

// Symbol type: 0x20 marks a function.
inline constexpr u16 COFF_SYM_TYPE_NULL = 0x0000;
inline constexpr u16 COFF_SYM_TYPE_FUNCTION = 0x0020;

// Storage classes.
inline constexpr u8 COFF_SYM_CLASS_NULL = 0;
inline constexpr u8 COFF_SYM_CLASS_EXTERNAL = 2;
inline constexpr u8 COFF_SYM_CLASS_STATIC = 3;
inline constexpr u8 COFF_SYM_CLASS_LABEL = 6;
inline constexpr u8 COFF_SYM_CLASS_FUNCTION = 101;
inline constexpr u8 COFF_SYM_CLASS_FILE = 103;
inline constexpr u8 COFF_SYM_CLASS_SECTION = 104;
inline constexpr u8 COFF_SYM_CLASS_WEAK_EXTERNAL = 105;

// AMD64 relocation types.
inline constexpr u16 COFF_REL_AMD64_ABSOLUTE = 0x0000;
inline constexpr u16 COFF_REL_AMD64_ADDR64 = 0x0001;
inline constexpr u16 COFF_REL_AMD64_ADDR32 = 0x0002;
inline constexpr u16 COFF_REL_AMD64_ADDR32NB = 0x0003;
inline constexpr u16 COFF_REL_AMD64_REL32 = 0x0004;
inline constexpr u16 COFF_REL_AMD64_REL32_1 = 0x0005;
inline constexpr u16 COFF_REL_AMD64_REL32_2 = 0x0006;
inline constexpr u16 COFF_REL_AMD64_REL32_3 = 0x0007;
inline constexpr u16 COFF_REL_AMD64_REL32_4 = 0x0008;
inline constexpr u16 COFF_REL_AMD64_REL32_5 = 0x0009;
inline constexpr u16 COFF_REL_AMD64_SECTION = 0x000A;
inline constexpr u16 COFF_REL_AMD64_SECREL = 0x000B;
inline constexpr u16 COFF_REL_AMD64_SECREL7 = 0x000C;
inline constexpr u16 COFF_REL_AMD64_TOKEN = 0x000D;
inline constexpr u16 COFF_REL_AMD64_SREL32 = 0x000E;
inline constexpr u16 COFF_REL_AMD64_PAIR = 0x000F;
inline constexpr u16 COFF_REL_AMD64_SSPAN32 = 0x0010;

// ---- Records ----

// The 40-byte section header in its file layout. The object sets only
// `name` and `characteristics`; the writer computes sizes and file pointers.
struct coff_section_header {
  u8 name[8];
  u32 virtual_size;
  u32 virtual_address;
  u32 size_of_raw_data;
  u32 pointer_to_raw_data;
  u32 pointer_to_relocations;
  u32 pointer_to_linenumbers;
  u16 number_of_relocations;
  u16 number_of_linenumbers;
  u32 characteristics;
};
static_assert(sizeof(coff_section_header) == 40, "section header must keep its file size");

struct coff_relocation {
  u32 virtual_address;  // offset of the relocated site in the section's data
  u32 symbol_index;     // index into the object's symbol list
  u16 type;             // COFF_REL_AMD64_*
};

struct coff_section {
  coff_section_header header;
  byte_buffer data;    // raw bytes; an uninitialised section may hold zeros too
  vector relocations;  // of coff_relocation, in the order added
  // Zero bytes that follow `data` in an uninitialised section without being
  // held in memory; 0 in every other section.
  u64 zero_size;
};

// Size of a section: its bytes and the zeros after them.
inline u64 coff_section_size(const coff_section* section) { return section->data.size + section->zero_size; }

// Uninitialised sections take no room in the file: only their size is written.
inline bool coff_section_is_uninitialized(const coff_section* section) {
  return (section->header.characteristics & COFF_SCN_CNT_UNINITIALIZED_DATA) != 0;
}

struct coff_symbol {
  u8 short_name[8];     // NUL-padded name of at most 8 bytes; all zero when long_name is set
  u32 value;            // offset in its section, or 0
  i16 section_number;   // 1-based; 0 undefined, -1 absolute, -2 debug
  u16 type;             // 0x20 function
  u8 storage_class;     // COFF_SYM_CLASS_*
  u8 aux_count;         // copied unchanged by the writer
  string_view long_name;  // name over 8 bytes: a NUL-terminated heap copy owned by the object
};

// Laid out exactly as in the file: bytes 0-3 hold the total size (including
// themselves), then NUL-terminated names. Offset 0 never names anything.
struct coff_string_table {
  byte_buffer bytes;
};

struct coff_object {
  korvex::arena* arena;  // storage of lists and buffers; null means the heap
  u32 machine;
  vector sections;  // of coff_section; position i is section number i + 1
  vector symbols;   // of coff_symbol; position is the symbol-table index
  coff_string_table strings;
  u32 time_date_stamp;
};

// ---- Operations ----

comp_status coff_object_init(comp_status* status, coff_object* object, arena* a, u32 machine);

comp_status coff_string_table_init(comp_status* status, coff_string_table* table, arena* a);
// Appends the name and a NUL, updates the size field; returns the name's
// offset, or 0 when memory runs out.
u32 coff_string_table_add(coff_string_table* table, const string_view* name);

// Heap copy of the view with a terminating NUL (free with std::free); an
// empty view gives "" and a failed allocation null.
char* coff_dup_sv(const string_view* text);

// Appends a section named `name` (NUL-terminated) and returns it, or null on
// a null argument or allocation failure. The pointer stays valid only until
// the next section is added.
coff_section* coff_object_add_section(coff_object* object, const char* name, u32 characteristics);

// Appends a copy of the symbol and returns its index, or -1 on failure. A
// non-empty `long_name` is copied to the heap; the caller's record is updated
// to point at that copy and its `short_name` is zeroed.
i32 coff_object_add_symbol(coff_object* object, coff_symbol* symbol);

// Renames a stored symbol, keeping the ownership rule: a name over 8 bytes
// becomes a heap copy owned by the object, and a previous copy is freed.
comp_status coff_object_set_symbol_name(comp_status* status, coff_object* object, u64 symbol_index,
                                        const string_view* name);

comp_status coff_object_add_relocation(comp_status* status, coff_object* object, u64 section_index,
                                       const coff_relocation* relocation);

// Section by 0-based index, or null when out of range.
coff_section* coff_object_section(coff_object* object, u64 index);
// Symbol by index, or null when out of range.
coff_symbol* coff_object_symbol(coff_object* object, u64 index);

// A symbol's name: the long name, or the short name up to its first NUL.
string_view coff_symbol_name(const coff_symbol* symbol);

void coff_object_dispose(coff_object* object);

}  // namespace korvex
