// The one table of C attributes and declspecs: built, accepted without
// effect, or refused.
#include "frontend/c/c_attributes.h"

#include <cstring>

namespace korvex {

namespace {

constexpr const char* kLayoutRefusal = "unsupported C layout attribute";
constexpr const char* kRefusal = "unsupported C attribute";

struct c_attribute_entry {
  const char* name{};
  c_attribute_fact fact{};
};

constexpr c_attribute_fact kBuilt{C_ATTRIBUTE_BUILT, C_PARSED_NONE, nullptr};
constexpr c_attribute_fact kAccepted{C_ATTRIBUTE_ACCEPTED, C_PARSED_NONE, nullptr};
// A size, an alignment or an offset other than mingw gcc's: the records and
// objects it shapes would be read at the wrong bytes.
constexpr c_attribute_fact kLayout{C_ATTRIBUTE_REFUSED, C_PARSED_NONE, kLayoutRefusal};

// Every attribute not named here is refused with kRefusal: among them
// constructor and destructor (nothing would run them), cleanup (its call
// would be missing), sysv_abi (a call would pass its arguments elsewhere),
// weak, alias, section and naked (the object would hold something else).
constexpr c_attribute_entry kAttributes[] = {
    // The alignment, read by the parser; dllexport and dllimport ask
    // nothing of a program korvex links (it reaches a DLL's data through
    // __imp_name).
    {"aligned", {C_ATTRIBUTE_BUILT, C_PARSED_ALIGNED, nullptr}},
    {"dllexport", kBuilt},
    {"dllimport", kBuilt},
    // Hints, checks and calling conventions that x64 Windows has only one of.
    {"unused", kAccepted},
    {"used", kAccepted},
    {"noreturn", kAccepted},
    {"noinline", kAccepted},
    {"always_inline", kAccepted},
    {"hot", kAccepted},
    {"cold", kAccepted},
    {"format", kAccepted},
    {"format_arg", kAccepted},
    {"nonnull", kAccepted},
    {"returns_nonnull", kAccepted},
    {"pure", kAccepted},
    {"const", kAccepted},
    {"malloc", kAccepted},
    {"alloc_size", kAccepted},
    {"warn_unused_result", kAccepted},
    {"deprecated", kAccepted},
    {"sentinel", kAccepted},
    {"nothrow", kAccepted},
    {"leaf", kAccepted},
    {"visibility", kAccepted},
    {"may_alias", kAccepted},
    {"fallthrough", kAccepted},
    {"ms_abi", kAccepted},
    {"stdcall", kAccepted},
    {"cdecl", kAccepted},
    {"fastcall", kAccepted},
    {"packed", kLayout},
    {"vector_size", kLayout},
    {"mode", kLayout},
    {"gcc_struct", kLayout},
    {"ms_struct", kLayout},
    {"align", kLayout},  // __declspec(align(n))
};

bool same(string_view text, const char* word) {
  return text.length == std::strlen(word) && std::memcmp(text.data, word, text.length) == 0;
}

}  // namespace

c_attribute_fact c_attribute_of(string_view name) {
  // __name__ is name.
  if (name.length > 4 && name.data[0] == '_' && name.data[1] == '_' && name.data[name.length - 1] == '_' &&
      name.data[name.length - 2] == '_')
    name = string_view{name.data + 2, name.length - 4};
  for (const c_attribute_entry& entry : kAttributes)
    if (same(name, entry.name)) return entry.fact;
  return c_attribute_fact{C_ATTRIBUTE_REFUSED, C_PARSED_NONE, kRefusal};
}

bool c_attribute_opener(string_view word, u32* name_depth) {
  if (same(word, "__attribute__") || same(word, "__attribute")) {
    *name_depth = 1;
    return true;
  }
  if (same(word, "__declspec")) {
    *name_depth = 0;
    return true;
  }
  return false;
}

}  // namespace korvex
