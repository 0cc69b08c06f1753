// Container types of the BASIC dialect: type words, per-kind method tables,
// method and subscript lookup, and the container-library object files.
#include "frontend/basic/pb_containers.h"

#include <cstdio>
#include <cstring>

namespace korvex {

// Type word -> run-time stem. The stem is the word in lower case, except for
// the kinds whose element codes are implied (LNHSH keys and values are both
// LN, so its stem is "lnlnhsh").
const pb_container_type_row g_container_types[PB_CONTAINER_TYPE_COUNT] = {
    {"BTARR", "btarr"},
    {"INARR", "inarr"},
    {"WDARR", "wdarr"},
    {"LNARR", "lnarr"},
    {"DWARR", "dwarr"},
    {"QDARR", "qdarr"},
    {"SNARR", "snarr"},
    {"DBARR", "dbarr"},
    {"CUARR", "cuarr"},
    {"CXARR", "cxarr"},
    {"EXARR", "exarr"},
    {"SSARR", "ssarr"},
    {"WSARR", "wsarr"},
    {"OJARR", "ojarr"},
    {"BTSTK", "btstk"},
    {"INSTK", "instk"},
    {"WDSTK", "wdstk"},
    {"LNSTK", "lnstk"},
    {"DWSTK", "dwstk"},
    {"QDSTK", "qdstk"},
    {"SNSTK", "snstk"},
    {"DBSTK", "dbstk"},
    {"CUSTK", "custk"},
    {"CXSTK", "cxstk"},
    {"EXSTK", "exstk"},
    {"SSSTK", "ssstk"},
    {"WSSTK", "wsstk"},
    {"BTQUE", "btque"},
    {"INQUE", "inque"},
    {"WDQUE", "wdque"},
    {"LNQUE", "lnque"},
    {"DWQUE", "dwque"},
    {"QDQUE", "qdque"},
    {"SNQUE", "snque"},
    {"DBQUE", "dbque"},
    {"CUQUE", "cuque"},
    {"CXQUE", "cxque"},
    {"EXQUE", "exque"},
    {"SSQUE", "ssque"},
    {"WSQUE", "wsque"},
    {"BTLST", "btlst"},
    {"INLST", "inlst"},
    {"WDLST", "wdlst"},
    {"LNLST", "lnlst"},
    {"DWLST", "dwlst"},
    {"QDLST", "qdlst"},
    {"SNLST", "snlst"},
    {"DBLST", "dblst"},
    {"CULST", "culst"},
    {"CXLST", "cxlst"},
    {"EXLST", "exlst"},
    {"SSLST", "sslst"},
    {"WSLST", "wslst"},
    {"UTLST", "utlst"},
    {"SSSTR", "ssstr"},
    {"WSSTR", "wsstr"},
    {"LN2D", "ln2d"},
    {"LNHSH", "lnlnhsh"},
    {"LNCUHSH", "lncuhsh"},
    {"LNCXHSH", "lncxhsh"},
    {"LNDBHSH", "lndbhsh"},
    {"LNDWHSH", "lndwhsh"},
    {"LNEXHSH", "lnexhsh"},
    {"LNQDHSH", "lnqdhsh"},
    {"LNSSHSH", "lnsshsh"},
    {"LNWSHSH", "lnwshsh"},
    {"SSCUHSH", "sscuhsh"},
    {"SSCXHSH", "sscxhsh"},
    {"SSDBHSH", "ssdbhsh"},
    {"SSDWHSH", "ssdwhsh"},
    {"SSEXHSH", "ssexhsh"},
    {"SSLNHSH", "sslnhsh"},
    {"SSQDHSH", "ssqdhsh"},
    {"SSSHSH", "sssshsh"},
    {"WSCUHSH", "wscuhsh"},
    {"WSCXHSH", "wscxhsh"},
    {"WSDBHSH", "wsdbhsh"},
    {"WSDWHSH", "wsdwhsh"},
    {"WSEXHSH", "wsexhsh"},
    {"WSLNHSH", "wslnhsh"},
    {"WSQDHSH", "wsqdhsh"},
    {"WSWSHSH", "wswshsh"},
    {"LNUTHSH", "lnuthsh"},
    {"LNTRE", "lnlntre"},
    {"LNCUTRE", "lncutre"},
    {"LNCXTRE", "lncxtre"},
    {"LNDBTRE", "lndbtre"},
    {"LNDWTRE", "lndwtre"},
    {"LNEXTRE", "lnextre"},
    {"LNQDTRE", "lnqdtre"},
    {"LNSSTRE", "lnsstre"},
    {"LNWSTRE", "lnwstre"},
    {"SSCUTRE", "sscutre"},
    {"SSCXTRE", "sscxtre"},
    {"SSDBTRE", "ssdbtre"},
    {"SSDWTRE", "ssdwtre"},
    {"SSEXTRE", "ssextre"},
    {"SSLNTRE", "sslntre"},
    {"SSQDTRE", "ssqdtre"},
    {"SSSTRE", "sssstre"},
    {"WSCUTRE", "wscutre"},
    {"WSCXTRE", "wscxtre"},
    {"WSDBTRE", "wsdbtre"},
    {"WSDWTRE", "wsdwtre"},
    {"WSEXTRE", "wsextre"},
    {"WSLNTRE", "wslntre"},
    {"WSQDTRE", "wsqdtre"},
    {"WSWSTRE", "wswstre"},
    {"LNUTTRE", "lnuttre"},
    {"WSDTRE", "wswsdtre"},
    {"SSTRI", "sssstri"},
    {"LNHEAP", "lnheap"},
    {"LNDEQUE", "lndeque"},
    {"LNSET", "lnset"},
    {"LNGRAPH", "lngraph"},
    {"LNMULTISET", "lnmultiset"},
    {"LNUNIONFIND", "lnunionfind"},
    {"LNLRU", "lnlru"},
    {"LNRING", "lnring"},
    {"LNSKIPLIST", "lnskiplist"},
    {"LNBPTREE", "lnbptree"},
    {"LNQUAD", "lnquad"},
    {"LNBLOOM", "lnbloom"},
    {"LNSAFE", "lnsafe"},
};

namespace {

// Method rows per container kind: BASIC name, run-time suffix, argument
// count, argument codes, result kind, iterator flag.
constexpr pb_type_kind kNone = PB_TYPE_INVALID;
// The tables repeat these kinds on each row, so short aliases keep the rows in columns. `kNone`,
// an invalid kind, marks a method that gives no plain value: either it gives nothing, or, in the
// two record tables further down, its element is reported through `returns_element` instead.
constexpr pb_type_kind kLong = PB_TYPE_LONG;
// A table is shared by all type words of its kind, so a stored value is listed as a QUAD whatever
// the element type is. `Get` on a DBARR and on an LNARR both come out of the lookup as QUAD; the
// element type can be told only from the stem.
constexpr pb_type_kind kQuad = PB_TYPE_QUAD;
constexpr pb_type_kind kDouble = PB_TYPE_DOUBLE;
constexpr pb_type_kind kPtr = PB_TYPE_POINTER;
// The argument count leaves the container itself out: `Count` has 0 although it works on one. Two
// BASIC names may share one run-time function, as `Add` and `Push` do with "add", and `Get` and
// `At` with "get". Nonzero codes stand in the position of the argument they describe, so `Set` and
// `Ins`, which take a position first, have theirs in the second slot. Codes are copied into the
// call unchanged and also compared with PB_CARG_ELEMENT and PB_CARG_DOUBLE by
// pb_lookup_container_method.
constexpr pb_container_method g_arr_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Add", "add", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"Push", "add", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"At", "get", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Set", "set", 2, {0, 0x63, 0, 0, 0, 0}, kNone, 0},
    {"Ins", "ins", 2, {0, 0x63, 0, 0, 0, 0}, kNone, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Swap", "swap", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Reverse", "reverse", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Sort", "sort", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"SortUsing", "sort_using", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"IndexOf", "index_of", 1, {0x63, 0, 0, 0, 0, 0}, kLong, 0},
    {"Contains", "contains", 1, {0x63, 0, 0, 0, 0, 0}, kLong, 0},
    {"Slice", "slice", 2, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Fill", "fill", 2, {0, 0x63, 0, 0, 0, 0}, kNone, 0},
    {"ToArray", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"PushFirst", "push_first", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"PushLast", "push_last", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"PopFirst", "pop_first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PopLast", "pop_last", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PeekFirst", "peek_first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PeekLast", "peek_last", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
};

// `Peek` and `Top` are not aliases here: each has its own suffix, so the run-time library has to
// supply both functions for every stack stem, for example "c_hlib_lnstk_peek" and
// "c_hlib_lnstk_top".
constexpr pb_container_method g_stk_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Push", "push", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"Pop", "pop", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Peek", "peek", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Top", "top", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"ToArray", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// As with stacks, `Peek` and `Front` lead to two separate run-time functions. A stem ending in
// "deque" also ends in "que" and would land in this table if the longer kind were not tested first
// in kKindsByEnding.
constexpr pb_container_method g_que_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Push", "push", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"Pop", "pop", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Peek", "peek", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Front", "front", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Back", "back", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"ToStk", "to_stk", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// `Get` takes no argument and `Set` takes only the value, where an array takes a position as well.
// `First`, `Last`, `Next` and `Prev` take no argument either and leave the iterator flag 0, unlike
// the walking methods of hashes and trees. Lists of records use this same table, since its value
// arguments already have their codes.
constexpr pb_container_method g_lst_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Add", "add", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"PushFirst", "push_first", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"PushLast", "push_last", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"PopFirst", "pop_first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PopLast", "pop_last", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PeekFirst", "peek_first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PeekLast", "peek_last", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"DelFirst", "del_first", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"DelLast", "del_last", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Last", "last", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Next", "next", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Prev", "prev", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Get", "get", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Set", "set", 1, {0x63, 0, 0, 0, 0, 0}, kNone, 0},
    {"IndexOf", "index_of", 1, {0x63, 0, 0, 0, 0, 0}, kLong, 0},
    {"Contains", "contains", 1, {0x63, 0, 0, 0, 0, 0}, kLong, 0},
    {"ToArray", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// The table serves both SSSTR and WSSTR, and only the stem in the function name separates them:
// `Append` becomes "c_hlib_ssstr_append" or "c_hlib_wsstr_append". Methods that give text, such as
// `Get`, `CStr` and `SubStr`, are listed as pointers, not as a BASIC string kind.
constexpr pb_container_method g_str_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Capacity", "capacity", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"CStr", "c_str", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Append", "append", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Insert", "insert", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Delete", "delete", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"SubStr", "substr", 2, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Compare", "compare", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Upper", "upper", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Lower", "lower", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Trim", "trim", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"PadLeft", "pad_left", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"PadRight", "pad_right", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Replace", "replace", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Split", "split", 1, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"StartsWith", "starts_with", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"EndsWith", "ends_with", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// `Get` takes the two subscripts and `Set` the two subscripts and the value, which has to agree
// with the count of 2 in `s_2d`. `Resize` has a suffix unlike its BASIC name, so the function
// called is "c_hlib_ln2d_redim".
constexpr pb_container_method g_2d_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Rows", "rows", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Cols", "cols", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 3, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 2, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Resize", "redim", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
};

// The iterator flag separates methods that take a position from those that take a key: `Get` and
// `GetVal` both have one argument, but only `GetVal` has the flag. `First` has no argument and so
// no flag. `GetKey` is listed as a pointer, which holds for text keys; pb_lookup_container_method
// changes it to LONG for the other stems. `Keys` runs the function with the suffix "to_array".
constexpr pb_container_method g_hsh_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Got", "got", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Keys", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetKey", "get_key", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetVal", "get_val", 1, {0, 0, 0, 0, 0, 0}, kQuad, 1},
};

// These are the hash rows with `Prev` added, so a walk can also go backwards. A change to a row
// that both kinds have usually belongs in both tables and in their two record versions below.
constexpr pb_container_method g_tre_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Got", "got", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Keys", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"Prev", "prev", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetKey", "get_key", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetVal", "get_val", 1, {0, 0, 0, 0, 0, 0}, kQuad, 1},
};

// This table offers `Last` as a second starting point for a walk, and `Next` and `Prev` take the
// position reached, as their iterator flag tells. The key and value readers of the plain tree
// table have no row here.
constexpr pb_container_method g_dtre_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Last", "last", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"Prev", "prev", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
};

// No row here carries the iterator flag, so a program goes through the entries by way of `Keys`,
// which gives a pointer. `StartsWith` and `EndsWith` give a LONG, as the methods of those names on
// string containers do.
constexpr pb_container_method g_tri_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"StartsWith", "starts_with", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"EndsWith", "ends_with", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Keys", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// From this kind down to "safe" each table belongs to a single type word, here LNHEAP, and the
// lookup refuses all of these kinds when it is asked for record elements.
constexpr pb_container_method g_heap_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Push", "push", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Pop", "pop", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Peek", "peek", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
};

// The ends are called `Front` and `Back` here, but `First` and `Last` on arrays and lists. Names
// are compared whole, so `PushFirst` on an LNDEQUE finds no row and the lookup gives nullptr.
constexpr pb_container_method g_deque_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"PushFront", "push_front", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"PushBack", "push_back", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"PopFront", "pop_front", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PopBack", "pop_back", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PeekFront", "peek_front", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"PeekBack", "peek_back", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
};

// The suffix of `ToArray` is spelt "toarray" here and "to_array" in most other tables. It goes
// into the function name as it stands, giving "c_hlib_lnset_toarray", so changing the spelling
// changes the symbol that gets called. `First` and `Next` give a QUAD and have no iterator flag,
// in contrast to the pointers that hashes and trees walk with.
constexpr pb_container_method g_set_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Add", "add", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Remove", "remove", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Contains", "contains", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"ToArray", "toarray", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// Edge methods take two arguments and node methods one. `Neighbors` is the only method besides
// `New` that gives a pointer.
constexpr pb_container_method g_graph_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"AddNode", "add_node", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"AddEdge", "add_edge", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"RemoveNode", "remove_node", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"RemoveEdge", "remove_edge", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"HasEdge", "has_edge", 2, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Neighbors", "neighbors", 1, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// `Remove` and `RemoveAll` are separate run-time functions that both take one value.
// `Multiplicity` gives a QUAD, whereas `Count` gives a LONG like every other `Count` in these
// tables.
constexpr pb_container_method g_multiset_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Add", "add", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Remove", "remove", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"RemoveAll", "remove_all", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Contains", "contains", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Multiplicity", "multiplicity", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"ToArray", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// `Union` gives a LONG although it also changes the container, so a call of it has a value the
// program can use. The suffixes "makeset" and "sameset" are written without an underscore, unlike
// "add_node" and its like in the graph table, and go into the symbol that way.
constexpr pb_container_method g_unionfind_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"MakeSet", "makeset", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Find", "find", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Union", "union", 2, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"SameSet", "sameset", 2, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Components", "components", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
};

// `New` takes an argument here, as it does for rings and Bloom filters; the remaining kinds have a
// `New` without any. Storing is called `Put`, and the kind has no entry in
// pb_lookup_container_subscript, so there is no subscript form for it.
constexpr pb_container_method g_lru_methods[] = {
    {"New", "new", 1, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Capacity", "capacity", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Put", "put", 2, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Contains", "contains", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Remove", "remove", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
};

// `New` takes one argument, as for LNLRU. `Full` and `Empty` give a LONG, which is how these
// tables list every yes or no answer.
constexpr pb_container_method g_ring_methods[] = {
    {"New", "new", 1, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Capacity", "capacity", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Push", "push", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Pop", "pop", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Peek", "peek", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Full", "full", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
};

// These are the rows of the set table without `ToArray`, so a program collects the values by
// walking with `First` and `Next`.
constexpr pb_container_method g_skiplist_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Add", "add", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Remove", "remove", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Contains", "contains", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
};

// The rows match the set table one for one, including the suffix "toarray". The stem "lnbptree"
// ends in "tree", not in "tre", so the tree tables can never catch it and it is found only through
// its own kind name.
constexpr pb_container_method g_bptree_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Add", "add", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Remove", "remove", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Contains", "contains", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"ToArray", "toarray", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// The kind is named "quad", not "quadtree", because the name has to be the ending of the stem
// "lnquad". `Insert` takes five arguments, the most of any row; a row has room for six codes, and
// the loop at the end of pb_lookup_container_method reads exactly six.
constexpr pb_container_method g_quadtree_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Insert", "insert", 5, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Remove", "remove", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Query", "query", 4, {0, 0, 0, 0, 0, 0}, kPtr, 0},
};

// The second argument of `New` has a code that occurs nowhere else in these tables, so the order
// of the two arguments matters. `FalsePositiveRate` is the only method listed with a DOUBLE
// result. There is no row for taking a value out again.
constexpr pb_container_method g_bloom_methods[] = {
    {"New", "new", 2, {0, 0x62, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Capacity", "capacity", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Add", "add", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Contains", "contains", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"FalsePositiveRate", "false_positive_rate", 0, {0, 0, 0, 0, 0, 0}, kDouble, 0},
};

// `Lock` and `Unlock` are ordinary rows that the program calls itself. Both are listed without a
// result, so a program gets no answer from them that it could test.
constexpr pb_container_method g_safe_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Validate", "validate", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Empty", "empty", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Lock", "lock", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Unlock", "unlock", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Push", "push", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Pop", "pop", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
    {"Peek", "peek", 0, {0, 0, 0, 0, 0, 0}, kQuad, 0},
};

// Used in place of the hash table when the lookup is asked for record elements. It differs in
// three rows: the value of `Set` has a code, and `Get` and `GetVal` have no result kind, because a
// record does not come back as a QUAD. The lookup sets `returns_element` for those two from their
// suffixes.
constexpr pb_container_method g_hsh_udt_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 2, {0, 0x63, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Got", "got", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Keys", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetKey", "get_key", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetVal", "get_val", 1, {0, 0, 0, 0, 0, 0}, kNone, 1},
};

// The record version of the tree table, with the same three differences as the hash one: a code on
// the value of `Set`, and no result kind for `Get` and `GetVal`.
constexpr pb_container_method g_tre_udt_methods[] = {
    {"New", "new", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Final", "final", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Count", "count", 0, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Clear", "clear", 0, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Set", "set", 2, {0, 0x63, 0, 0, 0, 0}, kNone, 0},
    {"Get", "get", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Got", "got", 1, {0, 0, 0, 0, 0, 0}, kLong, 0},
    {"Del", "del", 1, {0, 0, 0, 0, 0, 0}, kNone, 0},
    {"Keys", "to_array", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Clone", "clone", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"First", "first", 0, {0, 0, 0, 0, 0, 0}, kPtr, 0},
    {"Next", "next", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"Prev", "prev", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetKey", "get_key", 1, {0, 0, 0, 0, 0, 0}, kPtr, 1},
    {"GetVal", "get_val", 1, {0, 0, 0, 0, 0, 0}, kNone, 1},
};

}  // namespace

// Each count is written by hand and must equal the number of rows in its table. A count too small
// hides the last rows from the lookup, and one too large makes it read past the array. All
// PB_CONTAINER_KIND_COUNT entries have to be filled, because table_of_kind hands each `kind` to
// strcmp. The kind names must be spelt as in kKindsByEnding, which is where the searched name
// comes from.
const pb_container_method_table g_method_tables[PB_CONTAINER_KIND_COUNT] = {
    {"arr", g_arr_methods, 28},
    {"stk", g_stk_methods, 11},
    {"que", g_que_methods, 12},
    {"lst", g_lst_methods, 25},
    {"str", g_str_methods, 23},
    {"2d", g_2d_methods, 10},
    {"hsh", g_hsh_methods, 14},
    {"tre", g_tre_methods, 15},
    {"dtre", g_dtre_methods, 11},
    {"tri", g_tri_methods, 10},
    {"heap", g_heap_methods, 9},
    {"deque", g_deque_methods, 12},
    {"set", g_set_methods, 12},
    {"graph", g_graph_methods, 12},
    {"multiset", g_multiset_methods, 14},
    {"unionfind", g_unionfind_methods, 11},
    {"lru", g_lru_methods, 11},
    {"ring", g_ring_methods, 11},
    {"skiplist", g_skiplist_methods, 11},
    {"bptree", g_bptree_methods, 12},
    {"quad", g_quadtree_methods, 9},
    {"bloom", g_bloom_methods, 9},
    {"safe", g_safe_methods, 11},
};

namespace {

// Record tables stay out of g_method_tables because their kind names are already there, and
// table_of_kind would stop at the first entry of that name. pb_lookup_container_method selects
// them itself. Their counts are computed, so a row can be added without touching a number.
constexpr pb_container_method_table s_hsh_udt_table = {"hsh", g_hsh_udt_methods,
                                                       sizeof g_hsh_udt_methods / sizeof g_hsh_udt_methods[0]};
constexpr pb_container_method_table s_tre_udt_table = {"tre", g_tre_udt_methods,
                                                       sizeof g_tre_udt_methods / sizeof g_tre_udt_methods[0]};

// The two names are BASIC method names that must exist in the table of the kind, and the number is
// how many subscripts are written. It equals the argument count of `Get` and is one less than that
// of `Set`: for an array `Get` takes 1 and `Set` takes 2.
constexpr pb_container_subscript s_arr = {"Get", "Set", 1};
constexpr pb_container_subscript s_hsh = {"Get", "Set", 1};
constexpr pb_container_subscript s_tre = {"Get", "Set", 1};
constexpr pb_container_subscript s_dtre = {"Get", "Set", 1};
constexpr pb_container_subscript s_tri = {"Get", "Set", 1};
// The only entry with two subscripts: `Get` of this kind takes 2 arguments and `Set` takes 3.
constexpr pb_container_subscript s_2d = {"Get", "Set", 2};

// Kind names in the order they are tested against the end of a stem: longer
// names first where one ends another ("dtre" before "tre", "multiset"
// before "set").
constexpr const char* kKindsByEnding[] = {"unionfind", "skiplist", "multiset", "bptree", "deque", "graph",
                                          "bloom",     "heap",     "dtre",     "ring",   "quad",  "safe",
                                          "lru",       "tri",      "arr",      "stk",    "que",   "lst",
                                          "str",       "hsh",      "tre",      "set",    "2d"};

// One object for each kind, plus the common one at the front. The file is called "quadtree"
// although the kind is "quad", so a path cannot be built from a kind name. A new kind needs an
// object here as well as a type word, a method table and a place in kKindsByEnding.
constexpr const char* g_c_hlib_objects[] = {
    "source/runtime/c_hlib/c_hlib_common.o",    "source/runtime/c_hlib/c_hlib_arr.o",
    "source/runtime/c_hlib/c_hlib_stk.o",       "source/runtime/c_hlib/c_hlib_que.o",
    "source/runtime/c_hlib/c_hlib_lst.o",       "source/runtime/c_hlib/c_hlib_str.o",
    "source/runtime/c_hlib/c_hlib_2d.o",        "source/runtime/c_hlib/c_hlib_hsh.o",
    "source/runtime/c_hlib/c_hlib_tre.o",       "source/runtime/c_hlib/c_hlib_dtre.o",
    "source/runtime/c_hlib/c_hlib_tri.o",       "source/runtime/c_hlib/c_hlib_heap.o",
    "source/runtime/c_hlib/c_hlib_deque.o",     "source/runtime/c_hlib/c_hlib_set.o",
    "source/runtime/c_hlib/c_hlib_graph.o",     "source/runtime/c_hlib/c_hlib_multiset.o",
    "source/runtime/c_hlib/c_hlib_unionfind.o", "source/runtime/c_hlib/c_hlib_lru.o",
    "source/runtime/c_hlib/c_hlib_ring.o",      "source/runtime/c_hlib/c_hlib_skiplist.o",
    "source/runtime/c_hlib/c_hlib_bptree.o",    "source/runtime/c_hlib/c_hlib_quadtree.o",
    "source/runtime/c_hlib/c_hlib_bloom.o",     "source/runtime/c_hlib/c_hlib_safe.o",
};

// Both helpers change ASCII letters only and do not depend on the locale; digits, underscores and
// bytes from 128 up come back unchanged. They take a u8, so callers cast first and a negative char
// never enters the comparison.
u8 lower(u8 c) { return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + 32) : c; }
u8 upper(u8 c) { return (c >= 'a' && c <= 'z') ? static_cast<u8>(c - 32) : c; }

// Tells whether a byte would carry a name on, which is how pb_recognise_container_type knows that
// a type word really ends where its match ends.
bool word_byte(u8 c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The length is tested first because the subtraction is unsigned: a 2-byte text and a 3-byte tail
// would otherwise give a huge offset. Case counts, so stems have to be in lower case, as they are
// in g_container_types.
bool ends_with(string_view text, const char* tail) {
  u64 n = std::strlen(tail);
  return text.length >= n && std::memcmp(text.data + text.length - n, tail, n) == 0;
}

// Gives the entry itself, not a copy, or nullptr for a name that no entry has. It knows nothing of
// record elements.
const pb_container_method_table* table_of_kind(const char* kind) {
  for (const pb_container_method_table& t : g_method_tables)
    if (std::strcmp(t.kind, kind) == 0) return &t;
  return nullptr;
}

}  // namespace

// Recognises a type word at the start of `text`, in any mix of cases, and gives 0 when there is
// none. The text may run on after the word, but more than 32 bytes in all are refused before any
// comparison. `stem` may be null; it is written only on a match and then points at the table's own
// text, so there is nothing to free.
u32 pb_recognise_container_type(string_view text, string_view* stem) {
  if (text.length < 1 || text.length > 32 || !text.data) return 0;
  for (const pb_container_type_row& row : g_container_types) {
    u64 n = std::strlen(row.word);
    // Skipping words longer than the text keeps the comparison below inside the caller's bytes.
    if (n > text.length) continue;
    bool same = true;
    // Only the caller's byte is folded to upper case, so a word entered in the table in lower case
    // would never match.
    for (u64 i = 0; i < n && same; ++i) same = upper(static_cast<u8>(text.data[i])) == static_cast<u8>(row.word[i]);
    if (!same) continue;
    // The word must end here, or a short word would catch a longer one that begins with it.
    // "SSSTRE" agrees with the row SSSTR for five bytes, but the "E" that follows is a word byte,
    // so the search goes on and finds the row SSSTRE. In "lnarr)" the bracket ends the word and
    // LNARR is accepted.
    if (n < text.length && word_byte(static_cast<u8>(text.data[n]))) continue;
    if (stem) *stem = string_view{row.stem, std::strlen(row.stem)};
    return 23;
  }
  return 0;
}

// Finds the kind by the end of the stem, because the letters before it name only key and element
// types: "lncuhsh" gives "hsh". The first kind that fits wins, so the order of kKindsByEnding
// decides between overlapping endings. The result is a constant string that stays valid, or
// nullptr for a null stem, one under two bytes, or one with no known ending.
const char* container_suffix_from_variant(string_view stem) {
  if (stem.length < 2 || !stem.data) return nullptr;
  for (const char* kind : kKindsByEnding)
    if (ends_with(stem, kind)) return kind;
  return nullptr;
}

const char* pb_container_variant_suffix(string_view stem) { return container_suffix_from_variant(stem); }

// Expects the run-time suffix, not the BASIC name: `At` on an array counts because its suffix is
// "get", whereas "At" itself would give false. The comparison is exact, and null gives false.
bool pb_method_returns_element(const char* suffix) {
  if (!suffix) return false;
  static constexpr const char* kElementSuffixes[] = {"get",       "get_val",  "peek_first", "peek_last",
                                                     "pop_first", "pop_last", "peek",       "pop",
                                                     "top",       "front",    "back"};
  for (const char* s : kElementSuffixes)
    if (std::strcmp(s, suffix) == 0) return true;
  return false;
}

// Turns a stem and a method name into the description of a run-time call, allocated in arena `a`.
// The kind at the end of the stem picks the table, the name picks the row, and the row's suffix
// completes the function name. A nonzero `udt` asks for record elements. Every failure gives the
// same nullptr, be it an empty name, an unknown method, a kind that takes no records or an arena
// with no room, so a caller cannot tell them apart.
pb_container_call* pb_lookup_container_method(arena* a, string_view stem, string_view method, u32 udt) {
  if (!a || stem.length == 0 || method.length == 0 || !stem.data || !method.data) return nullptr;
  const char* kind = container_suffix_from_variant(stem);
  if (!kind) return nullptr;
  // Only arrays, lists, hashes and trees can hold records.
  if (udt && std::strcmp(kind, "arr") != 0 && std::strcmp(kind, "lst") != 0 && std::strcmp(kind, "hsh") != 0 &&
      std::strcmp(kind, "tre") != 0)
    return nullptr;
  const pb_container_method_table* table = table_of_kind(kind);
  // Arrays and lists keep their ordinary table, whose value arguments already have codes; hashes
  // and trees switch to the record versions.
  if (udt && std::strcmp(kind, "hsh") == 0) table = &s_hsh_udt_table;
  if (udt && std::strcmp(kind, "tre") == 0) table = &s_tre_udt_table;
  if (!table) return nullptr;

  char wanted[64];
  // One byte is kept for the terminating zero. A method name of 63 bytes or more is cut to 63,
  // which cannot produce a false match, because no name in the tables is nearly that long and
  // lengths must be equal.
  u64 n = method.length < 63 ? method.length : 63;
  for (u64 i = 0; i < n; ++i) wanted[i] = static_cast<char>(upper(static_cast<u8>(method.data[i])));
  wanted[n] = 0;
  const pb_container_method* row = nullptr;
  // The loop ends at the first row that fits, so if a name stood twice in a table the earlier row
  // would be used.
  for (u32 i = 0; i < table->count && !row; ++i) {
    const char* name = table->methods[i].name;
    u64 len = std::strlen(name);
    if (len != n) continue;
    bool same = true;
    // Both sides are folded, since table names are in mixed case: "pushfirst" and "PUSHFIRST" both
    // find `PushFirst`.
    for (u64 k = 0; k < len && same; ++k) same = upper(static_cast<u8>(name[k])) == static_cast<u8>(wanted[k]);
    if (same) row = &table->methods[i];
  }
  if (!row) return nullptr;

  char buffer[160];
  // For records only the kind goes into the name, so `Set` on the stem "lnuthsh" gives
  // "c_hlib_udthsh_set"; otherwise the whole stem does, so `Add` on "lnarr" gives
  // "c_hlib_lnarr_add". The stem is printed with a length limit because a string_view need not end
  // in a zero. With the limit of 128 the longest result is 7 + 128 + 1 + 19 = 155 characters,
  // which fits the buffer.
  int written = udt ? std::snprintf(buffer, sizeof buffer, "c_hlib_udt%s_%s", kind, row->suffix)
                    : std::snprintf(buffer, sizeof buffer, "c_hlib_%.*s_%s", static_cast<int>(stem.length > 128 ? 128 : stem.length),
                                    stem.data, row->suffix);
  // Names of 128 characters or more are refused, as is any stem the print above had to cut, so a
  // shortened function name never gets out.
  if (written < 0 || written >= 128 || stem.length > 128) return nullptr;
  // The name is copied out of the local buffer because the call keeps a pointer to it. It
  // therefore lives as long as the arena does. For "c_hlib_lnarr_add" `written` is 16 and 17 bytes
  // are taken, the last for the zero.
  char* name = static_cast<char*>(arena_alloc(a, static_cast<u64>(written) + 1, 1));
  pb_container_call* call = arena_new<pb_container_call>(a);
  if (!name || !call) return nullptr;
  std::memcpy(name, buffer, static_cast<u64>(written) + 1);
  call->function = name;
  call->arg_count = row->arg_count;
  std::memcpy(call->arg_codes, row->arg_codes, sizeof call->arg_codes);
  call->result = row->result;
  call->udt = udt ? 1 : 0;
  call->iterator = row->iterator;
  // Integer-keyed containers hand their key back as a LONG.
  if (std::strcmp(row->suffix, "get_key") == 0 && call->result == PB_TYPE_POINTER) {
    // The key type is the first two letters of the stem: "ss" and "ws" are text keys and keep the
    // pointer. So `GetKey` on "wscuhsh" gives a pointer, and on "lnlnhsh" a LONG.
    bool string_keyed = stem.length >= 2 && ((lower(static_cast<u8>(stem.data[0])) == 's' &&
                                              lower(static_cast<u8>(stem.data[1])) == 's') ||
                                             (lower(static_cast<u8>(stem.data[0])) == 'w' &&
                                              lower(static_cast<u8>(stem.data[1])) == 's'));
    if (!string_keyed) call->result = PB_TYPE_LONG;
  }
  // All six slots are examined, not just the first `arg_count`, so unused slots in a row must stay
  // 0. The element flags are written only for records; for other containers they keep what
  // arena_new left there.
  for (int i = 0; i < 6; ++i) {
    if (udt) call->element_args[i] = row->arg_codes[i] == PB_CARG_ELEMENT ? 1 : 0;
    call->double_args[i] = row->arg_codes[i] == PB_CARG_DOUBLE ? 1 : 0;
  }
  // Needed beside `result`, which does not tell the whole story for records: `Get` on an array
  // still says QUAD there and `Get` on a hash says no result, yet both give an element.
  if (udt) call->returns_element = pb_method_returns_element(row->suffix) ? 1 : 0;
  return call;
}

// Names the methods that reading and assigning through a subscript stand for. Kinds without a
// subscript form, such as stacks, queues and lists, give nullptr, and so does a stem of no known
// kind. The entry is constant and shared; the caller does not own it.
const pb_container_subscript* pb_lookup_container_subscript(string_view stem) {
  const char* kind = container_suffix_from_variant(stem);
  if (!kind) return nullptr;
  if (std::strcmp(kind, "arr") == 0) return &s_arr;
  if (std::strcmp(kind, "hsh") == 0) return &s_hsh;
  if (std::strcmp(kind, "tre") == 0) return &s_tre;
  if (std::strcmp(kind, "dtre") == 0) return &s_dtre;
  if (std::strcmp(kind, "tri") == 0) return &s_tri;
  if (std::strcmp(kind, "2d") == 0) return &s_2d;
  return nullptr;
}

// Gives the part of a function name that comes before the method suffix: "lnarr" gives
// "c_hlib_lnarr_". The text sits in one static buffer that the next call overwrites, for callers
// on any thread, so it has to be used or copied before then.
const char* pb_container_func_prefix(string_view stem) {
  static char buffer[72];
  // A stem is cut at 56 bytes, so the longest result is 7 + 56 + 1 = 64 characters and fits the
  // buffer. This differs from pb_lookup_container_method, which takes stems up to 128 bytes and
  // refuses longer ones instead of cutting them.
  int n = static_cast<int>(stem.length > 56 ? 56 : stem.length);
  std::snprintf(buffer, sizeof buffer, "c_hlib_%.*s_", n, stem.data ? stem.data : "");
  return buffer;
}

// Computed from the list, so a path added there is counted without another change.
i32 pb_container_object_count() { return static_cast<i32>(sizeof g_c_hlib_objects / sizeof g_c_hlib_objects[0]); }

// Valid indexes run from 0 to pb_container_object_count() - 1, and any other, negative ones
// included, gives nullptr. The paths are relative, so the caller has to resolve them against the
// right directory.
const char* pb_container_object_path(i32 index) {
  if (index < 0 || index >= pb_container_object_count()) return nullptr;
  return g_c_hlib_objects[index];
}

}  // namespace korvex
