// The texts of the compiler's messages, read from its sources: none names an
// internal mode or version of the compiler ("native C V9", "V7 bootstrap"),
// which tells a user nothing he can act on.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

// The source folders whose string literals are read, one row each.
const char* const kScannedFolders[] = {
    "support",         "driver",     "ir",           "codegen",        "object",       "linker",
    "assembler",       "runtime_library", "frontend/c", "frontend/b64", "frontend/pilot", "frontend/ast", "frontend/basic",
};

// Literals that may keep such a word, with the reason.
struct allowed_literal {
  const char* file;  // under the source tree
  const char* text;
  const char* reason;
};
const allowed_literal kAllowed[] = {
    {"driver/pipeline_road.h", "0.50.0-V6", "the product's version, which --version prints"},
};

// A word of a message that names a mode, a version or an internal prefix
// of the compiler itself rather than what the user wrote.
const std::regex kInternalWord(
    R"((^|[^A-Za-z0-9_])([Nn]ative|[Bb]ootstrap|[Ss]tage ?[0-9]+|V[0-9]+|PB)([^A-Za-z0-9_]|$))");

struct literal {
  int line;
  std::string text;
};

// The string literals of a C or C++ source, outside comments and character
// constants, each with the line it starts on (raw strings included).
std::vector<literal> string_literals(const std::string& source) {
  std::vector<literal> found;
  int line = 1;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      while (i + 1 < source.size() && source[i + 1] != '\n') ++i;
    } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      for (i += 2; i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'); ++i)
        if (source[i] == '\n') ++line;
      ++i;
    } else if (c == 'R' && i + 1 < source.size() && source[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(source[i - 1])) || source[i - 1] == '_'))) {
      const size_t open = source.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
      const size_t end = source.find(close, open + 1);
      if (end == std::string::npos) break;
      found.push_back({line, source.substr(open + 1, end - open - 1)});
      for (size_t k = i; k < end; ++k)
        if (source[k] == '\n') ++line;
      i = end + close.size() - 1;
    } else if (c == '"' || c == '\'') {
      std::string text;
      size_t k = i + 1;
      for (; k < source.size() && source[k] != c && source[k] != '\n'; ++k) {
        if (source[k] == '\\' && k + 1 < source.size()) text += source[k++];
        text += source[k];
      }
      if (c == '"') found.push_back({line, text});
      i = k;
    }
  }
  return found;
}

bool allowed(const std::string& file, const std::string& text) {
  for (const allowed_literal& a : kAllowed)
    if (file == a.file && text == a.text) return true;
  return false;
}

// "file:line: text" for each literal of the file that names an internal
// mode or version.
std::vector<std::string> internal_words(const std::string& file, const std::string& source) {
  std::vector<std::string> hits;
  for (const literal& l : string_literals(source))
    if (std::regex_search(l.text, kInternalWord) && !allowed(file, l.text))
      hits.push_back(file + ":" + std::to_string(l.line) + ": \"" + l.text + "\"");
  return hits;
}

TEST(MessageText, TheReaderFindsLiteralsAndSkipsComments) {
  const std::string source =
      "// native comment, V9\n"
      "/* a native\n   block V7 */ const char* a = \"native C V9\";\n"
      "char q = '\"'; const char* b = \"plain \\\"quoted\\\" text\";\n"
      "const char* c = R\"x(raw \"native\" text)x\";\n"
      "const char* d = \"V10 printf\"; const char* e = \"stage1 only\"; const char* f = \"x86_64-V3ish\";\n"
      "const char* g = \"nativeness\"; const char* h = \"ABCV9\"; const char* k = \"bootstrap\";\n"
      "const char* m = \"PB expression\"; const char* n = \"PBMAIN\";\n";
  const std::vector<literal> all = string_literals(source);
  ASSERT_EQ(all.size(), 11u);
  EXPECT_EQ(all[0].line, 3);
  EXPECT_EQ(all[0].text, "native C V9");
  EXPECT_EQ(all[1].text, "plain \\\"quoted\\\" text");
  EXPECT_EQ(all[2].text, "raw \"native\" text");
  const std::vector<std::string> hits = internal_words("x.cpp", source);
  EXPECT_EQ(hits, (std::vector<std::string>{"x.cpp:3: \"native C V9\"", "x.cpp:5: \"raw \"native\" text\"",
                                            "x.cpp:6: \"V10 printf\"", "x.cpp:6: \"stage1 only\"",
                                            "x.cpp:7: \"bootstrap\"", "x.cpp:8: \"PB expression\""}));
}

TEST(MessageText, NoDiagnosticNamesAnInternalModeOrVersion) {
  const std::filesystem::path root(KORVEX_SOURCE_DIR);
  std::vector<std::string> hits;
  size_t literals = 0;
  for (const char* folder : kScannedFolders) {
    ASSERT_TRUE(std::filesystem::is_directory(root / folder)) << folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".c")) continue;
      const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
      const std::string source = read_file(entry.path().string());
      literals += string_literals(source).size();
      for (const std::string& hit : internal_words(file, source)) hits.push_back(hit);
    }
  }
  EXPECT_GT(literals, 1000u) << "the sources were not read";
  std::string listed;
  for (const std::string& hit : hits) listed += hit + "\n";
  EXPECT_TRUE(hits.empty()) << listed;
}

}  // namespace
}  // namespace korvex::test
