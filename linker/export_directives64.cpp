// Export directives of the linked objects, taken into a DLL's exports.
#include "linker/export_directives64.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "linker/directives64.h"

namespace korvex {

namespace {

// Folds the case of the text but not of the word, so callers must pass the word in lower case.
bool equals_ignoring_case(const std::string& text, const char* word) {
  u64 i = 0;
  for (; i < text.size() && word[i]; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  // Both must end together: "dat" and "datax" do not match "data".
  return i == text.size() && !word[i];
}

// An option of a directive section with its quotes removed.
std::string unquoted(string_view option) {
  std::string text;
  // Quotes go wherever they stand, so "-export:f" quoted as a whole and -export:"f" with a quoted
  // name read the same.
  for (u64 i = 0; i < option.length; ++i)
    if (option.data[i] != '"') text += option.data[i];
  return text;
}

// One export an option asks for.
struct directive_export {
  std::string name;    // exported under
  std::string symbol;  // whose address
  u32 ordinal = 0;
  bool has_ordinal = false;
};

// Reads "name[=internal][,data][,private][,@n]"; the first option it does
// not take goes to `refused`.
bool read_export(const std::string& value, directive_export* out, std::string* refused) {
  // Starting with one empty part means parts[0] exists even when the value is empty.
  std::vector<std::string> parts{std::string()};
  for (char c : value) {
    if (c == ',') parts.emplace_back();
    else parts.back() += c;
  }
  const std::string& head = parts[0];
  const u64 equals = head.find('=');
  out->name = head.substr(0, equals);
  // "f=g" exports symbol g under the name f; plain "f" serves as both name and symbol.
  out->symbol = equals == std::string::npos ? out->name : head.substr(equals + 1);
  // "=g" and "f=" end here, and the whole value is reported as refused.
  if (out->name.empty() || out->symbol.empty()) {
    *refused = value;
    return false;
  }
  for (u64 i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // Both words are accepted without effect on the record.
    if (equals_ignoring_case(part, "data") || equals_ignoring_case(part, "private")) continue;
    // Needs at least one digit after the "@" and takes at most five, which keeps the conversion
    // well inside 32 bits. A bare "@" or "@1x" falls through and is refused.
    if (part.size() > 1 && part[0] == '@' && part.find_first_not_of("0123456789", 1) == std::string::npos &&
        part.size() <= 6) {
      out->ordinal = static_cast<u32>(std::strtoul(part.c_str() + 1, nullptr, 10));
      out->has_ordinal = true;
      continue;
    }
    *refused = part;
    return false;
  }
  return true;
}

const char* object_label(const zoz_object_file* object) {
  return object->name.data && object->name.length ? object->name.data : "an unnamed object";
}

// Drops the exports an earlier link took from directives.
void drop_directive_exports(zoz_linker* linker) {
  // Compacts the list in place. With A, B and C, where B came from a directive, B's strings are
  // freed, C moves to slot 1 and the count becomes 2. The write position never passes the read
  // position, so no unread record is overwritten.
  u64 kept = 0;
  for (u64 i = 0; i < linker->exports.count; ++i) {
    auto* record = zoz_vector_at<zoz_export>(&linker->exports, i);
    if (record->from_directive) {
      std::free(record->symbol);
      std::free(record->export_name);
      continue;
    }
    *zoz_vector_at<zoz_export>(&linker->exports, kept++) = *record;
  }
  linker->exports.count = kept;
}

}  // namespace

zoz_result zoz_linker_take_export_directives(zoz_linker* linker) {
  if (!linker) return ZOZ_INVALID_ARGUMENT;
  drop_directive_exports(linker);
  // The check comes after the drop, so a linker switched from a DLL to an executable does not keep
  // the exports of its earlier link.
  if (linker->options.image_kind != 1) return ZOZ_OK;
  std::unordered_map<std::string, std::string> exported;  // export name -> symbol
  // Seeding the map with what is left, the caller's own exports, lets directives be checked
  // against them as well as against each other.
  for (u64 i = 0; i < linker->exports.count; ++i) {
    const auto* record = zoz_vector_at<zoz_export>(&linker->exports, i);
    exported.emplace(record->export_name, record->symbol);
  }
  for (u64 o = 0; o < linker->objects.count; ++o) {
    const zoz_object_file* object = zoz_linker_object_at(linker, o);
    for (u64 s = 0; s < object->sections.count; ++s) {
      const zoz_object_section* section = zoz_object_section_at(object, s);
      if (!zoz_linker_internal_sv_equals_cstr(section->name, ".drectve")) continue;
      for (string_view quoted : zoz_directive_options(section)) {
        const std::string option = unquoted(quoted);
        if (option.size() < 2 || (option[0] != '-' && option[0] != '/')) continue;
        const u64 colon = option.find(':');
        // For "-export:f" the colon is at 7, so the 6 characters after the mark are compared.
        // Directives of other kinds are passed over without error.
        if (colon == std::string::npos || !equals_ignoring_case(option.substr(1, colon - 1), "export")) continue;
        directive_export wanted;
        std::string refused;
        if (!read_export(option.substr(colon + 1), &wanted, &refused)) {
          // read_export fills in the name before it looks at the options, so the message can show
          // it even on failure.
          zoz_linker_report("the export directive of '%s' in '%s' has an option the linker does not take '%s'",
                            wanted.name.c_str(), object_label(object), refused.c_str());
          return ZOZ_LINK_ERROR;
        }
        auto [known, fresh] = exported.emplace(wanted.name, wanted.symbol);
        if (!fresh) {
          // Several objects may export the same pair, and the repeat is skipped. The same name for
          // a different symbol is an error, since a name can stand for one address.
          if (known->second == wanted.symbol) continue;
          zoz_linker_report("the export directive in '%s' exports '%s' as '%s', which already names '%s'",
                            object_label(object), wanted.symbol.c_str(), wanted.name.c_str(), known->second.c_str());
          return ZOZ_LINK_ERROR;
        }
        const string_view symbol{wanted.symbol.data(), wanted.symbol.size()};
        const string_view name{wanted.name.data(), wanted.name.size()};
        zoz_result r = zoz_linker_add_export(linker, &symbol, &name, wanted.ordinal, wanted.has_ordinal ? 1 : 0);
        if (r != ZOZ_OK) return r;
        // Relies on the new record having been appended last.
        auto* added = zoz_vector_at<zoz_export>(&linker->exports, linker->exports.count - 1);
        // This mark is what drop_directive_exports goes by at the next link; without it the record
        // would pass for one the caller added.
        added->from_directive = 1;
        added->directive_object = object;
      }
    }
  }
  return ZOZ_OK;
}

}  // namespace korvex
