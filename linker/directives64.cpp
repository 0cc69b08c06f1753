/*
 * Splits the text of ".drectve" sections into options, picks out the import directives and enters
 * them in the link's import table. The registering function walks the object's sections, has the
 * splitter cut up the directive ones, and passes what is_import accepts to read_import, which
 * consumes the text from the front, field by field. The options are views into the section's
 * bytes, so the section must outlive them. The function that writes a directive uses the same
 * syntax, so writer and reader must change together.
 */
#include "linker/directives64.h"

#include <cstring>
#include <vector>

#include "linker/linker_internal.h"

namespace korvex {

namespace {

constexpr const char* kImport = "import:";

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// Takes a quoted field ("...") off the front of `rest`.
bool take_quoted(string_view* rest, string_view* field) {
  if (rest->length < 2 || rest->data[0] != '"') return false;
  // The search starts after the opening quote, so that quote cannot be taken for its own close.
  const char* close = static_cast<const char*>(std::memchr(rest->data + 1, '"', rest->length - 1));
  if (!close) return false;
  *field = zoz_linker_internal_sv_make(rest->data + 1, static_cast<u64>(close - rest->data - 1));
  // For "ab",x the close is at index 3, so 4 characters are used and ,x remains.
  u64 used = static_cast<u64>(close - rest->data) + 1;
  *rest = zoz_linker_internal_sv_make(rest->data + used, rest->length - used);
  // An empty field counts as a failure, so neither the DLL nor the function can be blank.
  return field->length > 0;
}

bool take_comma(string_view* rest) {
  if (rest->length == 0 || rest->data[0] != ',') return false;
  *rest = zoz_linker_internal_sv_make(rest->data + 1, rest->length - 1);
  return true;
}

// Reads the arguments of one import directive.
bool read_import(string_view rest, string_view* dll, string_view* name, u16* ordinal, bool* by_ordinal) {
  *ordinal = 0;
  *by_ordinal = false;
  if (!take_quoted(&rest, dll) || !take_comma(&rest) || !take_quoted(&rest, name)) return false;
  if (rest.length == 0) return true;
  // After the name, nothing but ",#" and at least one digit is accepted.
  if (!take_comma(&rest) || rest.length < 2 || rest.data[0] != '#') return false;
  u64 value = 0;
  for (u64 i = 1; i < rest.length; ++i) {
    if (rest.data[i] < '0' || rest.data[i] > '9') return false;
    value = value * 10 + static_cast<u64>(rest.data[i] - '0');
    // Checking after each digit keeps the value from overflowing however long the text is: 65535
    // passes, 65536 is refused.
    if (value > 0xFFFF) return false;
  }
  *ordinal = static_cast<u16>(value);
  *by_ordinal = true;
  return true;
}

// The directive's name and arguments when it is an import directive.
bool is_import(string_view directive, string_view* rest) {
  const u64 n = std::strlen(kImport);
  // The length test makes sure the leading mark and all of "import:" are there to compare. A bare
  // "-import:" still passes, with empty arguments, and read_import then refuses it.
  if (directive.length <= n || (directive.data[0] != '-' && directive.data[0] != '/')) return false;
  if (!zoz_linker_internal_sv_iequals(zoz_linker_internal_sv_make(directive.data + 1, n), zoz_linker_internal_sv_from_cstr(kImport)))
    return false;
  *rest = zoz_linker_internal_sv_make(directive.data + 1 + n, directive.length - 1 - n);
  return true;
}

}  // namespace

std::vector<string_view> zoz_directive_options(const zoz_object_section* section) {
  const char* bytes = reinterpret_cast<const char*>(zoz_vector_bytes(&section->data));
  const u64 size = section->data.count;
  std::vector<string_view> out;
  u64 i = size >= 3 && static_cast<u8>(bytes[0]) == 0xEF && static_cast<u8>(bytes[1]) == 0xBB &&
                  static_cast<u8>(bytes[2]) == 0xBF
              ? 3
              : 0;
  while (i < size) {
    while (i < size && is_separator(bytes[i])) ++i;
    const u64 start = i;
    bool quoted = false;
    // A quote just toggles the state, so -import:"my lib.dll","f" stays one option. An unclosed
    // quote runs to the end of the section.
    for (; i < size && (quoted || !is_separator(bytes[i])); ++i)
      if (bytes[i] == '"') quoted = !quoted;
    if (i > start) out.push_back(zoz_linker_internal_sv_make(bytes + start, i - start));
  }
  return out;
}

// For a.dll, f and ordinal 7 this gives -import:"a.dll","f",#7, the form read_import takes apart.
std::string zoz_import_directive(string_view dll, string_view name, u16 ordinal, bool by_ordinal) {
  std::string text = "-";
  text += kImport;
  text += '"';
  text.append(dll.data, dll.length);
  text += "\",\"";
  text.append(name.data, name.length);
  text += '"';
  if (by_ordinal) text += ",#" + std::to_string(ordinal);
  return text;
}

zoz_result zoz_linker_register_directive_imports(zoz_linker* linker, const zoz_object_file* object) {
  if (!linker || !object) return ZOZ_INVALID_ARGUMENT;
  for (u64 s = 0; s < object->sections.count; ++s) {
    const zoz_object_section* section = zoz_object_section_at(object, s);
    if (!zoz_linker_internal_sv_equals_cstr(section->name, ".drectve")) continue;
    for (string_view directive : zoz_directive_options(section)) {
      string_view rest{}, dll{}, name{};
      u16 ordinal = 0;
      bool by_ordinal = false;
      if (!is_import(directive, &rest)) continue;
      if (!read_import(rest, &dll, &name, &ordinal, &by_ordinal)) {
        zoz_linker_report("malformed object '%s': import directive '%.*s' names no DLL and function",
                          object->name.data ? object->name.data : "", static_cast<int>(directive.length),
                          directive.data);
        return ZOZ_MALFORMED;
      }
      // The table copies both names, and a repeated request succeeds without a second entry, so
      // several objects may ask for the same import.
      zoz_result r = zoz_import_table_add_symbol(&linker->imports, &dll, &name, ordinal, by_ordinal ? 1 : 0);
      if (r != ZOZ_OK) return r;
    }
  }
  return ZOZ_OK;
}

}  // namespace korvex
