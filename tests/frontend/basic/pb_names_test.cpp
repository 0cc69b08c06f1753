// Names the program's own definitions may not take: every statement keyword
// for a macro, the operators and the words expressions read first for a
// FUNCTION, every type word for a TYPE, UNION or TYPEDEF. The words come
// from the tables the compiler reads, so a keyword added later is covered.
#include "frontend/basic/pb_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_lower.h"
#include "test_status.h"

namespace korvex {
namespace {

// The callees of the calls in the module's function `caller`.
std::set<std::string> callees(ir_module* module, const char* caller) {
  std::set<std::string> names;
  string_view name = sv(caller);
  const ir_function* function = ir_module_find_function(module, &name);
  if (!function) return names;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      if (ins->opcode != IR_OP_CALL) continue;
      string_view callee = ir_instruction_operand_at(ins, 0)->symbol;
      names.emplace(callee.data, callee.length);
    }
  }
  return names;
}

// The messages ("line:col: text") of one compile of `text`, each compile
// with a module and sink of its own; `main_callees` (when given) receives
// the callees of PBMAIN. The compile fails when `refused` says so.
std::vector<std::string> messages_of(const std::string& text, std::set<std::string>* main_callees = nullptr,
                                     bool refused = false) {
  arena memory{};
  diagnostic_sink sink{};
  source_manager sources{};
  ir_module module{};
  comp_status s{};
  EXPECT_OK(arena_init(&s, &memory, 0));
  EXPECT_OK(diagnostic_sink_init(&s, &sink, &memory));
  EXPECT_OK(source_manager_init(&s, &sources, &memory));
  string_view module_name = sv("test");
  EXPECT_OK(ir_module_init(&s, &module, &memory, &module_name));
  string_view name = sv("input");
  string_view body{text.data(), text.size()};
  u32 id = 0;
  EXPECT_OK(source_manager_add_virtual(&s, &sources, &name, &body, &id));
  const source_file* file = source_manager_get(&sources, id);
  comp_status built{};
  built = pb_frontend_build_ir_ex(&built, file, &sink, &module, nullptr);
  EXPECT_EQ(comp_status_is_ok(&built), !refused) << std::string(built.message.data, built.message.length);
  std::vector<std::string> messages;
  for (u64 i = 0; i < sink.records.count; ++i) {
    const diagnostic* d = vector_get<diagnostic>(&sink.records, i);
    line_position at{};
    line_map_get_position(&at, &file->line_map, d->span.start);
    messages.push_back(std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                       std::string(d->message.data, d->message.length));
  }
  if (main_callees) *main_callees = callees(&module, "PBMAIN");
  ir_module_dispose(&module);
  source_manager_dispose(&sources);
  diagnostic_dispose(&sink);
  arena_dispose(&memory);
  return messages;
}

// "Print" for "PRINT": the program writes its names in its own case.
std::string capitalised(const std::string& word) {
  std::string out = word;
  for (u64 i = 1; i < out.size(); ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  return out;
}

// The first word of every statement keyword that a name may be written as,
// and the words that begin a declaration.
std::set<std::string> statement_words() {
  std::set<std::string> words{"LET", "MID$", "FUNCTION", "SUB", "DECLARE", "UNION", "TYPEDEF", "ENUM", "MACRO"};
  for (const pb_statement_row& row : pb_statement_rows()) {
    if (!row.keyword) continue;
    std::string word;
    for (const char* c = row.keyword; *c && *c != ' '; ++c) word += *c;
    if (!word.empty() && pb_is_ident_start(static_cast<u8>(word[0]))) words.insert(word);
  }
  return words;
}

std::string macro_program(const std::string& name) {
  return "MACRO " + name + "(t)\n  STDOUT t\nEND MACRO\nFUNCTION PBMAIN() AS LONG\n  " + name +
         "(\"x\")\nEND FUNCTION\n";
}

TEST(PbDefinitionNames, EveryStatementKeywordIsRefusedAsAMacroName) {
  std::set<std::string> words = statement_words();
  ASSERT_GT(words.size(), 100u);  // the table was read
  for (const std::string& word : words) {
    std::string name = capitalised(word);
    EXPECT_EQ(messages_of(macro_program(name)),
              std::vector<std::string>{"1:1: a statement or declaration keyword cannot name a macro '" + name + "'"})
        << name;
  }
}

TEST(PbDefinitionNames, OtherMacroNamesAreThePrograms) {
  // Names that begin or end like a keyword, an operator or a builtin's
  // name: a line "Name(...)" of them is the macro.
  for (const char* name : {"Printer", "Sleepy", "Not", "Mod", "Left$", "Show", "InputLine"})
    EXPECT_EQ(messages_of(macro_program(name)), std::vector<std::string>{}) << name;
}

TEST(PbDefinitionNames, FunctionsNamedLikeOperatorsOrWordsReadFirstAreRefused) {
  const char* operators[] = {"And", "Or",  "Not",  "Xor",   "Mod", "Shl",   "Shr",
                             "Eqv", "Imp", "Like", "Alike", "Is",  "Rotate"};
  const char* read_first[] = {"True", "False", "Nothing", "Empty", "Varptr", "Sizeof", "Codeptr", "Funcptr"};
  auto program = [](const std::string& header) {
    return header + "\nFUNCTION PBMAIN() AS LONG\n  PRINT 1\nEND FUNCTION\n";
  };
  for (const char* name : operators) {
    std::string expected = "1:1: an operator cannot name a FUNCTION '" + std::string(name) + "'";
    EXPECT_EQ(messages_of(program("FUNCTION " + std::string(name) + "(BYVAL x AS LONG) AS LONG\nEND FUNCTION")),
              std::vector<std::string>{expected});
    EXPECT_EQ(
        messages_of(program("DECLARE FUNCTION " + std::string(name) + " LIB \"x.dll\" (BYVAL x AS LONG) AS LONG")),
        std::vector<std::string>{expected});
  }
  for (const char* name : read_first)
    EXPECT_EQ(messages_of(program("FUNCTION " + std::string(name) + "() AS LONG\nEND FUNCTION")),
              std::vector<std::string>{"1:1: a builtin that expressions read before the program's routines cannot "
                                       "name a FUNCTION '" +
                                       std::string(name) + "'"});
  // A SUB, never called in an expression, keeps such a name.
  EXPECT_EQ(messages_of("SUB Mod(BYVAL x AS LONG)\nEND SUB\nFUNCTION PBMAIN() AS LONG\n  Mod 3\nEND FUNCTION\n"),
            std::vector<std::string>{});
}

// Every other builtin's name is the program's own: a FUNCTION of that name
// is called where the name is written, with its arguments or alone.
TEST(PbDefinitionNames, AFunctionNamedLikeAnyOtherBuiltinIsCalled) {
  u64 tested = 0;
  for (auto table :
       {pb_builtin_string_table, pb_builtin_text_table, pb_builtin_number_table, pb_builtin_system_table}) {
    u64 count = 0;
    const pb_builtin_entry* entries = table(&count);
    for (u64 i = 0; i < count; ++i) {
      std::string name = entries[i].name;
      if (pb_definition_name_clash(pb_definition::function, sv(entries[i].name))) continue;
      // A name's type suffix gives the FUNCTION its result type (LEFT$ a
      // STRING, whose length PBMAIN gives back).
      pb_type suffix{};
      pb_strip_suffix(sv(entries[i].name), &suffix);
      const bool text = pb_type_kind_is_text(suffix.kind);
      const std::string result = suffix.kind == PB_TYPE_INVALID ? " AS LONG" : "";
      const std::string value = text ? "STR$(x + 1)" : "x + 1";
      auto used = [&](const std::string& call) { return text ? "LEN(" + call + ")" : call; };
      const std::string programs[] = {
          "FUNCTION " + name + "(BYVAL x AS LONG)" + result + "\n  FUNCTION = " + value + "\nEND FUNCTION\n" +
              "FUNCTION PBMAIN() AS LONG\n  FUNCTION = " + used(name + "(5)") + "\nEND FUNCTION\n",
          "FUNCTION " + name + "()" + result + "\n  FUNCTION = " + (text ? "\"7\"" : "7") + "\nEND FUNCTION\n" +
              "FUNCTION PBMAIN() AS LONG\n  FUNCTION = " + used(name) + "\nEND FUNCTION\n",
      };
      for (const std::string& program : programs) {
        std::set<std::string> called;
        EXPECT_EQ(messages_of(program, &called), std::vector<std::string>{}) << name;
        EXPECT_EQ(called.count(name), 1u) << name;
      }
      ++tested;
    }
  }
  EXPECT_GT(tested, 200u);  // the tables were read
}

// Every statement keyword a SUB may take is then the SUB wherever a line
// starts with it: the call forms call it, and a line written in another
// form of the statement is refused at the word, naming it, whatever the
// keyword is.
TEST(PbDefinitionNames, AStatementKeywordNamingASubIsTheSubOnEveryLine) {
  u64 tested = 0;
  for (const std::string& word : statement_words()) {
    // The words written with "$" before them are refused metastatements.
    if (!std::isalpha(static_cast<unsigned char>(word[0]))) continue;
    if (pb_definition_name_clash(pb_definition::sub, sv(word.c_str()))) continue;
    std::string name = capitalised(word);
    std::set<std::string> called;
    EXPECT_EQ(messages_of("SUB " + name + "(BYVAL v AS LONG)\nEND SUB\nFUNCTION PBMAIN() AS LONG\n  " + name +
                              " 1\n  " + name + "(2)\n  CALL " + name + "(3)\n  " + name + " #1, 4\nEND FUNCTION\n",
                          &called, true),
              std::vector<std::string>{"7:3: the word calls the program's SUB here and the rest of the line is not "
                                       "its arguments: rename the SUB to write the statement '" +
                                       name + "'"})
        << name;
    EXPECT_EQ(called.count(name), 1u) << name;
    ++tested;
  }
  EXPECT_GT(tested, 100u);  // the table was read
}

// Every word that names a type after AS: the kind table's words and the
// containers' words.
std::vector<std::string> type_words() {
  std::vector<std::string> words;
  for (const pb_type_info& info : kPbTypes) {
    std::string all = info.words;
    for (u64 start = 0; start < all.size();) {
      u64 end = all.find(' ', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) words.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const pb_container_type_row& row : g_container_types) words.push_back(row.word);
  return words;
}

TEST(PbDefinitionNames, EveryTypeWordIsRefusedAsARecordName) {
  std::vector<std::string> words = type_words();
  ASSERT_GT(words.size(), 25u);
  for (const std::string& word : words) {
    std::string name = capitalised(word);
    EXPECT_EQ(messages_of("TYPE " + name +
                          "\n  a AS QUAD\n  b AS QUAD\nEND TYPE\nFUNCTION PBMAIN() AS LONG\nEND "
                          "FUNCTION\n"),
              std::vector<std::string>{"1:1: a type word cannot name a TYPE '" + name + "'"});
    EXPECT_EQ(messages_of("UNION " + name + "\n  a AS QUAD\nEND UNION\nFUNCTION PBMAIN() AS LONG\nEND FUNCTION\n"),
              std::vector<std::string>{"1:1: a type word cannot name a UNION '" + name + "'"});
    EXPECT_EQ(messages_of("TYPEDEF " + name + " AS QUAD\nFUNCTION PBMAIN() AS LONG\nEND FUNCTION\n"),
              std::vector<std::string>{"1:1: a type word cannot name a TYPEDEF '" + name + "'"});
  }
  // A name that only begins with one is the record's.
  EXPECT_EQ(messages_of("TYPE LongPair\n  a AS QUAD\n  b AS QUAD\nEND TYPE\nFUNCTION PBMAIN() AS LONG\n  PRINT "
                        "SIZEOF(LongPair)\nEND FUNCTION\n"),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace korvex
