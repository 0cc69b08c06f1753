// IR texts compared without their temporaries' numbers: each temporary the
// text defines is renumbered by its first appearance, so two texts that
// differ only in how temporaries are numbered compare equal, while a
// different instruction, operand, order or use of a temporary still shows.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <string>

namespace korvex::test {

// Renumbers the temporaries an IR text defines (a result "-> N", a
// definition "vN = ...") t1, t2, ... in order of first appearance, their
// uses "vN" with them. A temporary the text only uses (a slot made in a
// block the text leaves out) keeps its number, so a fragment still tells
// which variable it reads.
inline std::string ir_canonical_temps(const std::string& text) {
  auto is_digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
  auto is_name = [&](size_t i) {
    return i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' ||
                               text[i] == '.' || text[i] == '@' || text[i] == '$' || text[i] == '%');
  };
  // Calls `seen(prefix, digits at, digits end, defines)` for each
  // temporary in turn.
  auto scan = [&](auto&& seen) {
    for (size_t i = 0; i < text.size();) {
      size_t digits_at = std::string::npos;
      bool defines = false;
      if (text.compare(i, 3, "-> ") == 0 && is_digit(i + 3)) {
        digits_at = i + 3;
        defines = true;
      } else if (text[i] == 'v' && (i == 0 || !is_name(i - 1)) && is_digit(i + 1)) {
        digits_at = i + 1;
      }
      size_t end = digits_at;
      while (end != std::string::npos && is_digit(end)) ++end;
      if (digits_at == std::string::npos || is_name(end)) {  // "v12abc" is a name
        seen(i, i + 1, i + 1, false);
        i = digits_at == std::string::npos ? i + 1 : end;
        continue;
      }
      defines = defines || text.compare(end, 3, " = ") == 0;
      seen(i, digits_at, end, defines);
      i = end;
    }
  };
  std::map<std::string, size_t> defined;
  scan([&](size_t, size_t at, size_t end, bool defines) {
    if (defines) defined.try_emplace(text.substr(at, end - at), 0);
  });
  size_t next = 0;
  std::string out;
  scan([&](size_t from, size_t at, size_t end, bool) {
    out.append(text, from, at - from);
    std::string digits = text.substr(at, end - at);
    auto it = defined.find(digits);
    if (it == defined.end()) {
      out += digits;
      return;
    }
    if (it->second == 0) it->second = ++next;
    out += "t" + std::to_string(it->second);
  });
  return out;
}

// Whether `text` holds `fragment` up to the numbering of the temporaries
// the fragment defines: each such temporary matches any number, the same
// one wherever it stands; a temporary the fragment only uses must match
// as written.
inline bool ir_contains(const std::string& text, const std::string& fragment) {
  const std::string canonical = ir_canonical_temps(fragment);
  std::string pattern;
  std::map<std::string, size_t> groups;
  for (size_t i = 0; i < canonical.size();) {
    bool temp = canonical[i] == 't' && i > 0 && (canonical[i - 1] == 'v' || canonical[i - 1] == ' ') &&
                i + 1 < canonical.size() && std::isdigit(static_cast<unsigned char>(canonical[i + 1])) &&
                (canonical[i - 1] == 'v' || canonical.compare(i - 3, 3, "-> ") == 0);
    if (!temp) {
      if (std::string("\\^$.|?*+()[]{}").find(canonical[i]) != std::string::npos) pattern += '\\';
      pattern += canonical[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < canonical.size() && std::isdigit(static_cast<unsigned char>(canonical[end]))) ++end;
    auto [it, added] = groups.try_emplace(canonical.substr(i, end - i), groups.size() + 1);
    pattern += added ? "(\\d+)(?!\\d)" : "\\" + std::to_string(it->second) + "(?!\\d)";
    i = end;
  }
  return std::regex_search(text, std::regex(pattern));
}

}  // namespace korvex::test

// Two IR texts equal up to the numbering of their temporaries.
#define EXPECT_IR_EQ(actual, expected) \
  EXPECT_EQ(::korvex::test::ir_canonical_temps(actual), ::korvex::test::ir_canonical_temps(expected))
