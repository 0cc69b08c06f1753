// BASIC front end core: text scanning, types and suffixes, container tables,
// logical lines, macros, routine headers and the declaration scan.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "frontend/basic/pb_lower.h"
#include "pb_core_test_support.h"
#include "runtime_library/basic/number_rules.h"
#include "test_status.h"

namespace korvex {
namespace {

// Runs the text level of the front end on small BASIC sources and compares exact positions, values
// and messages. The plain tests call the scanners and number readers on literals, with no front
// end behind them. The fixture tests must call load() first: it fills fe_ with logical lines, then
// with macros, equates, records and routines, and the lookups that follow read those tables. Most
// cases sit in local tables walked by one loop, which streams the input text so that a failure
// names its row. No routine is opened here, so nothing is lowered to IR.
string_view v(const char* text) { return sv(text); }

// The walk steps over a quoted string as a unit and tracks parenthesis depth, so only bytes at
// depth zero can match. In "a(1,2), b" the comma at 3 is at depth one and the one at 6 is the
// answer. An unclosed '(' hides everything after it, which is why "(a,b" finds nothing.
TEST(PbCoreText, TopLevelSearchesSkipQuotesAndParentheses) {
  struct row {
    const char* text;
    char c;
    u64 expected;
  };
  // The '(' row shows that a byte is compared before it changes the depth, so an opening
  // parenthesis can itself be found. A quote cannot be: the walk consumes it as the start of a
  // string before any comparison.
  const row rows[] = {
      {"a(1,2), b", ',', 6},
      {"\"x,\"\"y\", z", ',', 7},  // a doubled quote stays inside the string
      {"(a,b", ',', PB_NPOS},
      {"f(a) + (b", '(', 1},
      {"x)=(1", ')', 1},         // a surplus ')' is an ordinary byte
      {"\"a\"", '"', PB_NPOS},
  };
  for (const row& r : rows) EXPECT_EQ(pb_find_char_top(v(r.text), static_cast<u8>(r.c)), r.expected) << r.text;

  // Keyword searches add word boundaries to the same walk. HAS, ASC and AS$ all contain the
  // letters AS but are longer names, '$' counting as part of a name, and the TO inside parentheses
  // or quotes is hidden. Case is ignored.
  EXPECT_EQ(pb_find_keyword_top(v("x AS LONG"), "AS"), 2u);
  EXPECT_EQ(pb_find_keyword_top(v("HAS ASC(x) x AS$"), "AS"), PB_NPOS);
  EXPECT_EQ(pb_find_keyword_top(v("f(a TO b) \"TO\""), "TO"), PB_NPOS);
  EXPECT_EQ(pb_find_keyword_top(v("1 to 5"), "TO"), 2u);

  // The '=' of an assignment must be told from the one in a comparison operator, and one inside a
  // subscript belongs to the subscript: in "a(i = 1) = 2" the '=' at 4 is passed over for the one
  // at 9.
  EXPECT_EQ(pb_find_assignment_eq(v("a <= b")), PB_NPOS);
  EXPECT_EQ(pb_find_assignment_eq(v("a >= b")), PB_NPOS);
  EXPECT_EQ(pb_find_assignment_eq(v("a == b")), PB_NPOS);
  EXPECT_EQ(pb_find_assignment_eq(v("a(i = 1) = 2")), 9u);
  EXPECT_EQ(pb_find_assignment_eq(v("s = \"=\"")), 2u);
}

// Closing parentheses, quote-only searches and the ':' that splits a line
// come from the same walk: a ')' ',' or ':' inside a string literal never
// counts.
TEST(PbCoreText, ClosersAndSeparatorsSkipQuotes) {
  struct row {
    const char* text;
    u64 expected;
  };
  // In the first row the '(' at 3 raises the depth, the ')' at 5 is text and the ')' at 7 closes
  // the inner pair, which leaves 11 for the outer one. In the second, the literal runs from 2 to
  // 8.
  const row closers[] = {  // the ')' that closes the '(' at index 1
      {"f(a(\")\"), b) + 1", 11},
      {"f(\"\"\")\"\"\") x", 9},  // doubled quotes stay inside the literal
      {"f(a, b", PB_NPOS},
      {"f a)", PB_NPOS},  // no '(' at the index
  };
  for (const row& r : closers) EXPECT_EQ(pb_find_closing_paren(v(r.text), 1), r.expected) << r.text;
  // A start index past the end of the text, here 5 in a text of two bytes, is answered with
  // PB_NPOS rather than read.
  EXPECT_EQ(pb_find_closing_paren(v("f("), 5), PB_NPOS);

  // This search ignores parenthesis depth and skips only quotes, so the comma inside "f(a, b)" is
  // found at 3, where the top-level search would go on to the one after the ')'.
  const row unquoted_commas[] = {{"f(a, b), \"x,y\"", 3}, {"\"a,\"\"b\", c", 7}, {"\"a,b\"", PB_NPOS}};
  for (const row& r : unquoted_commas) EXPECT_EQ(pb_find_char_unquoted(v(r.text), ','), r.expected) << r.text;

  // A ':' splits only when it stands outside quotes and parentheses and has a statement after it.
  // That last condition keeps a label such as "lbl:" whole.
  const row separators[] = {
      {"a = 1 : b = 2", 6},
      {"PRINT \"a: b\" : x", 13},
      {"f(a: b)", PB_NPOS},
      {"x::y", 2},  // the second ':' of a pair splits
      {"a = 1 :   ", PB_NPOS},  // a ':' with only blanks after it ends a label
      {"lbl:", PB_NPOS},
  };
  for (const row& r : separators) EXPECT_EQ(pb_find_statement_separator(v(r.text)), r.expected) << r.text;
}

TEST(PbCoreText, KeywordsAndComments) {
  // A keyword matches only if the text after it cannot continue the name: '(' ends DIM, while a
  // letter or '$' makes it another word. Leading blanks and case do not matter.
  EXPECT_FALSE(pb_starts_with_keyword(v("DIMENSION x"), "DIM"));
  EXPECT_TRUE(pb_starts_with_keyword(v("  dim x"), "DIM"));
  EXPECT_TRUE(pb_starts_with_keyword(v("DIM(x)"), "DIM"));
  EXPECT_FALSE(pb_starts_with_keyword(v("PRINT$ x"), "PRINT"));
  EXPECT_TRUE(pb_starts_with_keyword(v("GLOBAL ALLOC 4"), "GLOBAL ALLOC"));
  // What follows the keyword comes back trimmed at both ends. A text shorter than the keyword
  // gives an empty view, so a caller need not test the length first.
  EXPECT_EQ(test::pb_str(pb_after_keyword(v("  LOCAL    a AS LONG "), "LOCAL")), "a AS LONG");
  EXPECT_EQ(pb_after_keyword(v("LO"), "LOCAL").length, 0u);
  EXPECT_TRUE(pb_is_keyword_line(v(" end macro "), "END MACRO"));
  // The words of a keyword are tokens: any run of blanks and tabs between
  // them is one blank, and its length is what the text holds.
  EXPECT_TRUE(pb_is_keyword_line(v("END  MACRO"), "END MACRO"));
  EXPECT_TRUE(pb_is_keyword_line(v("END\t MACRO"), "END MACRO"));
  EXPECT_FALSE(pb_is_keyword_line(v("ENDMACRO"), "END MACRO"));
  EXPECT_TRUE(pb_starts_with_keyword(v("ON \t ERROR GOTO h"), "ON ERROR"));
  EXPECT_FALSE(pb_starts_with_keyword(v("ON ERRORS"), "ON ERROR"));
  EXPECT_EQ(test::pb_str(pb_after_keyword(v("LINE\t\tINPUT s"), "LINE INPUT")), "s");
  // The length is measured in the text, not in the keyword: REDIM is 5, the blank and tab are 2
  // and PRESERVE is 8, which makes 15. A caller that advanced by the keyword's own 14 would land
  // one byte short. With no blank between the words there is no match.
  EXPECT_EQ(pb_keyword_length(v("REDIM \tPRESERVE a(2)"), "REDIM PRESERVE"), 15u);
  EXPECT_EQ(pb_keyword_length(v("REDIMPRESERVE"), "REDIM PRESERVE"), PB_NPOS);
  EXPECT_EQ(pb_find_keyword_top(v("x = 1 : ON\tERROR GOTO h"), "ON ERROR"), 8u);

  struct row {
    const char* line;
    const char* kept;
  };
  // An apostrophe starts a comment only outside a string, and REM only as a whole word at the
  // start, so REMARK stays a name while "REM:x" is a comment. The blanks before a removed comment
  // go with it.
  const row rows[] = {
      {"x = 1 ' note", "x = 1"},     {"PRINT \"it's\" ' c", "PRINT \"it's\""},
      {"REM it's late", ""},         {"rem", ""},
      {"REMARK = 3", "REMARK = 3"},  {"  ' only", ""},
      {"REM:x", ""},
  };
  for (const row& r : rows) EXPECT_EQ(test::pb_str(pb_strip_comment(v(r.line))), r.kept) << r.line;
}

TEST(PbCoreText, NumberReaders) {
  struct row {
    const char* text;
    i64 value;
    bool ok;
  };
  // The limits are asymmetric: the magnitude 9223372036854775808 fits only with a minus sign, so a
  // reader that built the positive value first and negated it would overflow. A rejected text
  // gives 0 with ok cleared, which makes ok the only way to tell it from a real zero.
  const row rows[] = {
      {"-0", 0, true},   {"+", 0, false},  {"12 3", 0, false}, {" 42 ", 42, true},
      {"9223372036854775807", INT64_MAX, true}, {"9223372036854775808", 0, false},
      {"-9223372036854775808", INT64_MIN, true}, {"-9223372036854775809", 0, false},
      {"99999999999999999999", 0, false}, {"1e5", 0, false}, {"", 0, false}, {"-17", -17, true},
  };
  for (const row& r : rows) {
    // Starting from true means that a failure the reader forgot to report shows up in the check of
    // ok below.
    bool ok = true;
    EXPECT_EQ(pb_parse_i64_sv(v(r.text), &ok), r.value) << r.text;
    EXPECT_EQ(ok, r.ok) << r.text;
  }
  bool ok = true;
  // Trailing junk clears ok, yet the value of the readable prefix is still returned. The next call
  // starts with ok false and so also proves that a success sets it again.
  EXPECT_DOUBLE_EQ(pb_parse_double_sv(v("1.5abc"), &ok), 1.5);
  EXPECT_FALSE(ok);
  EXPECT_DOUBLE_EQ(pb_parse_double_sv(v(" 2.5e1 "), &ok), 25.0);
  EXPECT_TRUE(ok);
  // However many characters a number is written with, it is its value.
  std::string long_number(130, '1');
  // The number has 130 digits, so its first digit stands for 10 to the power 129. A reader that
  // copied the text into a shorter buffer would lose digits and with them whole powers of ten.
  EXPECT_DOUBLE_EQ(pb_parse_double_sv(string_view{long_number.data(), long_number.size()}, &ok),
                   1.1111111111111111e129);
  EXPECT_TRUE(ok);

  // This reader has three outcomes: a whole number read, no number at all, or a number outside 64
  // bits. The 7 is a marker: n is written only in the first case, so it must survive the other
  // two. "1.5e1" counts as whole because its value is 15.
  i64 n = 7;
  EXPECT_EQ(pb_string_to_int(v(" 42 "), &n), NUMBER_RULE_WHOLE_READ);
  EXPECT_EQ(n, 42);
  EXPECT_EQ(pb_string_to_int(v("1.5e1"), &n), NUMBER_RULE_WHOLE_READ);
  EXPECT_EQ(n, 15);
  EXPECT_EQ(pb_string_to_int(v("-9223372036854775808"), &n), NUMBER_RULE_WHOLE_READ);
  EXPECT_EQ(n, INT64_MIN);
  n = 7;
  EXPECT_EQ(pb_string_to_int(v("12abc"), &n), NUMBER_RULE_WHOLE_NONE);
  EXPECT_EQ(n, 7);
  // Whole numbers past the 64-bit integers, as digits or with an exponent,
  // and a NaN: the run time raises error 6 for each.
  for (const char* past : {"9223372036854775808", "-9223372036854775809", "99999999999999999999", "1e19", "-1e30", "nan"}) {
    EXPECT_EQ(pb_string_to_int(v(past), &n), NUMBER_RULE_WHOLE_PAST) << past;
    // The 7 set before the "12abc" case is still in place, since none of these calls may store a
    // clipped or partial value.
    EXPECT_EQ(n, 7) << past;
  }
}

TEST(PbTypes, SuffixesOfNames) {
  struct row {
    const char* name;
    const char* stripped;
    pb_type_kind kind;
  };
  // Two-character suffixes have to be tried before single ones: "a$$" must lose both signs,
  // whereas a search for '$' first would leave "a$". A single '?' is no suffix and stays in the
  // name. A lone "$" leaves an empty name with a type, so callers cannot assume that the stripped
  // name has any length.
  const row rows[] = {
      {"a$$", "a", PB_TYPE_STRING}, {"a$", "a", PB_TYPE_STRING},    {"x?", "x?", PB_TYPE_INVALID},
      {"$", "", PB_TYPE_STRING},    {"n%%", "n", PB_TYPE_INTEGER},  {"n%", "n", PB_TYPE_INTEGER},
      {"e??", "e", PB_TYPE_EXT},    {"c##", "c", PB_TYPE_CUR},      {"d@#", "d", PB_TYPE_DOUBLE},
      {"s!#", "s", PB_TYPE_SINGLE}, {"l&&", "l", PB_TYPE_LONG},     {"l&", "l", PB_TYPE_LONG},
      {"x?#", "x", PB_TYPE_CUR},    {"d#", "d", PB_TYPE_DOUBLE},    {"s!", "s", PB_TYPE_SINGLE},
      {"plain", "plain", PB_TYPE_INVALID},
  };
  for (const row& r : rows) {
    pb_type t{};
    string_view stripped = pb_strip_suffix(v(r.name), &t);
    EXPECT_EQ(test::pb_str(stripped), r.stripped) << r.name;
    EXPECT_EQ(t.kind, r.kind) << r.name;
    // The invalid kind is zero, and a name without a suffix must leave the IR type at zero as
    // well, so that kind and IR type never disagree.
    EXPECT_EQ(t.ir.kind, r.kind ? pb_ir_from_pb_kind(r.kind).kind : 0u) << r.name;
  }
}

// Adds nothing to the fixture but a suite name. The type parser needs a loaded front end because a
// type word may be the name of a TYPE or TYPEDEF from the source.
class PbTypeText : public test::PbCoreFixture {};

TEST_F(PbTypeText, ParsesTypeWordsFixedStringsAndNames) {
  ASSERT_TRUE(comp_status_is_ok(load("TYPE Pt\nx AS LONG\nEND TYPE\nTYPEDEF Handle AS DWORD\n")));
  struct row {
    const char* text;
    pb_type_kind kind;
    u64 size;
    u64 align;
    i64 fixed;
  };
  // A length after '*' sizes STRINGZ in bytes and WSTRINGZ in two-byte units, so 8 gives 16. For
  // STRING it is only recorded in fixed_length, and the stored size stays 8. Parsing stops at a
  // comma, and an unknown or empty word yields QUAD with an OK status, so a caller cannot detect a
  // misspelt type from the status.
  const row rows[] = {
      {"STRINGZ * 20", PB_TYPE_STRINGZ, 20, 8, 20}, {"ASCIIZ*3", PB_TYPE_STRINGZ, 3, 2, 3},
      {"WSTRINGZ * 8", PB_TYPE_WSTRINGZ, 16, 8, 8}, {"STRINGZ", PB_TYPE_STRINGZ, 8, 8, 0},
      {"STRING * 10", PB_TYPE_STRING, 8, 8, 10},    {"MYSTRING * 4", PB_TYPE_QUAD, 8, 8, 0},
      {"STRING * 4 junk", PB_TYPE_STRING, 8, 8, 0}, {"LONG, b AS DOUBLE", PB_TYPE_LONG, 8, 8, 0},
      {"DWORD PTR", PB_TYPE_POINTER, 8, 8, 0},      {"ptr", PB_TYPE_POINTER, 8, 8, 0},
      {"dword", PB_TYPE_DWORD, 4, 4, 0},            {"nosuchtype", PB_TYPE_QUAD, 8, 8, 0},
      {"", PB_TYPE_QUAD, 8, 8, 0},                  {"EXT", PB_TYPE_EXT, 10, 8, 0},
      {"CURRENCYX", PB_TYPE_CUR, 8, 8, 0},         {"byte", PB_TYPE_BYTE, 1, 1, 0},
      {"pt", PB_TYPE_UDT, 8, 8, 0},                 {"HANDLE", PB_TYPE_DWORD, 4, 4, 0},
      {"GUID", PB_TYPE_GUID, 16, 8, 0},             {"boolean", PB_TYPE_BOOL, 1, 1, 0},
  };
  for (const row& r : rows) {
    pb_type t{};
    comp_status s;
    ASSERT_TRUE(comp_status_is_ok(pb_parse_type_text(&s, &fe_, v(r.text), span(), &t))) << r.text;
    EXPECT_EQ(t.kind, r.kind) << r.text;
    EXPECT_EQ(pb_type_byte_size(&t), r.size) << r.text;
    // In these rows the alignment is the largest power of two that fits in the size, capped at 8:
    // a 3-byte text aligns to 2, a 4-byte DWORD to 4, and the 10-byte EXT to 8.
    EXPECT_EQ(pb_type_align(&t), r.align) << r.text;
    EXPECT_EQ(t.fixed_length, r.fixed) << r.text;
  }
  pb_type udt{};
  comp_status s;
  ASSERT_OK(pb_parse_type_text(&s, &fe_, v("Pt"), span(), &udt));
  EXPECT_EQ(str(udt.name), "Pt");
  // A null result pointer is refused with a status instead of being written through.
  EXPECT_EQ(pb_parse_type_text(&s, &fe_, v("LONG"), span(), nullptr).code, STATUS_INVALID_ARGUMENT);
}

// A pointer type keeps what it points at: the type written before the word
// PTR (a pointer for PTR PTR), nothing for PTR alone. A name that merely
// ends in the letters PTR is no pointer: a TYPE of that name is its record.
TEST_F(PbTypeText, PointerTypesKeepWhatTheyPointAt) {
  ASSERT_TRUE(comp_status_is_ok(load("TYPE RecPtr\na AS QUAD\nb AS DOUBLE\nEND TYPE\n")));
  struct row {
    const char* text;
    pb_type_kind pointee;  // INVALID: no pointee
    pb_type_kind target;   // what @p reads through it
    i64 target_length;
  };
  // The pointee is what the source wrote, while the target is what a read through the pointer
  // uses, so the two differ where the source says too little. A bare PTR has no pointee but reads
  // as QUAD, and ASCIIZ without a length reads with PB_POINTED_TEXT_LENGTH. A written length, as
  // in "STRINGZ * 6 PTR", passes to the target.
  const row rows[] = {
      {"BYTE PTR", PB_TYPE_BYTE, PB_TYPE_BYTE, 0},       {"double  ptr", PB_TYPE_DOUBLE, PB_TYPE_DOUBLE, 0},
      {"STRINGZ * 6 PTR", PB_TYPE_STRINGZ, PB_TYPE_STRINGZ, 6},
      {"ASCIIZ PTR", PB_TYPE_STRINGZ, PB_TYPE_STRINGZ, PB_POINTED_TEXT_LENGTH},
      {"RecPtr PTR", PB_TYPE_UDT, PB_TYPE_UDT, 0},       {"LONG PTR PTR", PB_TYPE_POINTER, PB_TYPE_POINTER, 0},
      {"PTR", PB_TYPE_INVALID, PB_TYPE_QUAD, 0},
  };
  for (const row& r : rows) {
    pb_type t{};
    comp_status s;
    ASSERT_OK(pb_parse_type_text(&s, &fe_, v(r.text), span(), &t));
    EXPECT_EQ(t.kind, PB_TYPE_POINTER) << r.text;
    const pb_type* pointee = pb_type_pointee(t);
    EXPECT_EQ(pointee ? pointee->kind : PB_TYPE_INVALID, r.pointee) << r.text;
    pb_type target = pb_pointer_target_type(t);
    EXPECT_EQ(target.kind, r.target) << r.text;
    EXPECT_EQ(target.fixed_length, r.target_length) << r.text;
  }
  pb_type pp{};
  comp_status s;
  ASSERT_OK(pb_parse_type_text(&s, &fe_, v("LONG PTR PTR"), span(), &pp));
  // Both levels are asserted before they are dereferenced, so a lost pointee ends the test here
  // instead of crashing the run.
  ASSERT_NE(pb_type_pointee(pp), nullptr);
  ASSERT_NE(pb_type_pointee(*pb_type_pointee(pp)), nullptr);
  EXPECT_EQ(pb_type_pointee(*pb_type_pointee(pp))->kind, PB_TYPE_LONG);
  pb_type record{};
  // The whole word has to be looked up as a type name before its ending is considered. The size of
  // 16, from a QUAD and a DOUBLE of 8 bytes each, proves that the record was found and not an
  // 8-byte pointer.
  ASSERT_OK(pb_parse_type_text(&s, &fe_, v("RECPTR"), span(), &record));
  EXPECT_EQ(record.kind, PB_TYPE_UDT);
  EXPECT_EQ(pb_sizeof_type(&fe_, &record), 16u);
}

// The AS-type words come from the kind table, which is searched in kind
// order: each word must name its own row's kind, in any case, and belong to
// no other row.
TEST_F(PbTypeText, EveryTypeWordOfTheKindTableNamesItsOwnKind) {
  // Even an empty source has to be loaded, because that is what sets up the front end state handed
  // to the parser.
  ASSERT_TRUE(comp_status_is_ok(load("")));
  std::set<std::string> seen;
  u32 words = 0;
  for (u32 k = 0; k < PB_TYPE_COUNT; ++k) {
    pb_type_kind kind = static_cast<pb_type_kind>(k);
    std::string list = kPbTypes[k].words;
    // Splits the list at single blanks. For "ab c" the first word ends at 2 and start becomes 3;
    // the second ends at the size, 4, and start becomes 5, which ends the loop. A kind with an
    // empty list contributes no words.
    for (u64 start = 0; start < list.size();) {
      u64 end = list.find(' ', start);
      if (end == std::string::npos) end = list.size();
      std::string word = list.substr(start, end - start);
      start = end + 1;
      ++words;
      // The set spans all kinds, so a word repeated in a later row fails here. The parser would
      // find only the first of the two rows, and the later kind could not be reached by that word.
      EXPECT_TRUE(seen.insert(word).second) << word << " names two kinds";
      std::string lower = word;
      // The cast to unsigned char is required, since tolower is undefined for negative values
      // other than EOF.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const std::string& text : {word, lower}) {
        pb_type t{};
        comp_status s;
        ASSERT_OK(pb_parse_type_text(&s, &fe_, v(text.c_str()), span(), &t));
        EXPECT_EQ(t.kind, kind) << text;
        EXPECT_EQ(t.ir.kind, pb_ir_from_pb_kind(kind).kind) << text;
      }
    }
  }
  // The loop can check only words that are present. The total is what notices one removed from the
  // table, and it has to be raised when a word is added.
  EXPECT_EQ(words, 29u);  // every type word of the language
}

TEST_F(PbTypeText, ContainerWordsCarryTheirStemAndElement) {
  ASSERT_TRUE(comp_status_is_ok(load("TYPE Rec\na AS LONG\nEND TYPE\n")));
  pb_type t{};
  comp_status s;
  // The stem is stored in lower case however the word was written, and the element type after OF
  // is resolved through the record table.
  ASSERT_OK(pb_parse_type_text(&s, &fe_, v("LnArr OF Rec"), span(), &t));
  EXPECT_EQ(t.kind, PB_TYPE_CONTAINER);
  EXPECT_EQ(str(t.name), "lnarr");
  ASSERT_NE(t.element, nullptr);
  EXPECT_EQ(t.element->kind, PB_TYPE_UDT);
  EXPECT_EQ(str(t.element->name), "Rec");
  // The same t is reused on purpose: the element left by the previous parse must be cleared. The
  // unknown name after OF is no error and gives a null element, and the short word LNHSH is stored
  // under its full stem, "lnlnhsh".
  ASSERT_OK(pb_parse_type_text(&s, &fe_, v("LNHSH OF Nothing"), span(), &t));
  EXPECT_EQ(str(t.name), "lnlnhsh");
  EXPECT_EQ(t.element, nullptr);
}

TEST(PbContainers, TypeWordsMethodsAndObjects) {
  string_view stem{};
  // A result of 0 means that the text is no container word. The stem pointer is optional, and an
  // OF clause does not become part of the stem.
  EXPECT_EQ(pb_recognise_container_type(v("lnarr"), &stem), 23u);
  EXPECT_EQ(pb_recognise_container_type(v("LnArr"), nullptr), 23u);
  EXPECT_EQ(pb_recognise_container_type(v("LNARRX"), nullptr), 0u);
  EXPECT_EQ(pb_recognise_container_type(v("LNARR OF T"), &stem), 23u);
  EXPECT_EQ(test::pb_str(stem), "lnarr");
  EXPECT_EQ(pb_recognise_container_type(v("SSSHSH"), &stem), 23u);
  EXPECT_EQ(test::pb_str(stem), "sssshsh");
  // The word is 33 characters long, LNARR and 28 blanks. It is rejected rather than trimmed down
  // to LNARR.
  std::string long_word = "LNARR" + std::string(28, ' ');
  EXPECT_EQ(pb_recognise_container_type(string_view{long_word.data(), long_word.size()}, nullptr), 0u);

  EXPECT_STREQ(pb_container_variant_suffix(v("wswsdtre")), "dtre");
  EXPECT_STREQ(pb_container_variant_suffix(v("lnmultiset")), "multiset");
  EXPECT_EQ(pb_container_variant_suffix(v("x")), nullptr);

  // The lookups are given this arena, so their results are read before arena_dispose at the end.
  // Keep any new check on a returned call above it.
  arena a{};
  comp_status s;
  ASSERT_OK(arena_init(&s, &a, 0));
  // Method names ignore case, and several names may share one runtime function: Push and Add both
  // lead to the same one, as At and Get do below.
  for (const char* m : {"push", "PUSH", "Push", "add"}) {
    pb_container_call* c = pb_lookup_container_method(&a, v("lnarr"), v(m), 0);
    ASSERT_NE(c, nullptr) << m;
    EXPECT_STREQ(c->function, "c_hlib_lnarr_add") << m;
  }
  pb_container_call* at = pb_lookup_container_method(&a, v("lnarr"), v("At"), 0);
  EXPECT_STREQ(at->function, "c_hlib_lnarr_get");
  EXPECT_EQ(at->result, 6u);
  // The result code of GetKey follows the key part of the stem, so the two hash stems give
  // different codes for one method name.
  EXPECT_EQ(pb_lookup_container_method(&a, v("lnlnhsh"), v("GetKey"), 0)->result, 5u);
  pb_container_call* key = pb_lookup_container_method(&a, v("sslnhsh"), v("GetKey"), 0);
  EXPECT_EQ(key->result, 11u);
  EXPECT_EQ(key->iterator, 1);
  // The last argument asks for the form that holds records. A container without such a form gives
  // null instead of falling back to its plain function, which would treat the record as a simple
  // value.
  EXPECT_EQ(pb_lookup_container_method(&a, v("lnstk"), v("Push"), 1), nullptr);
  // With records the call moves to another family of functions, here udtarr instead of lnarr. The
  // flags tell the caller what it must convert: returns_element marks the result, and element_args
  // marks the argument positions, counted from 0.
  pb_container_call* udt_get = pb_lookup_container_method(&a, v("lnarr"), v("Get"), 1);
  EXPECT_STREQ(udt_get->function, "c_hlib_udtarr_get");
  EXPECT_EQ(udt_get->returns_element, 1);
  pb_container_call* udt_set = pb_lookup_container_method(&a, v("lnlnhsh"), v("Set"), 1);
  EXPECT_EQ(udt_set->element_args[1], 1);
  EXPECT_EQ(pb_lookup_container_method(&a, v("lnbloom"), v("New"), 0)->double_args[1], 1);
  EXPECT_STREQ(pb_lookup_container_method(&a, v("lnarr"), v("PushFirst"), 0)->function, "c_hlib_lnarr_push_first");
  EXPECT_EQ(pb_lookup_container_method(&a, v("lnarr"), v("Nope"), 0), nullptr);
  arena_dispose(&a);

  EXPECT_EQ(pb_lookup_container_subscript(v("ln2d"))->index_count, 2);
  EXPECT_EQ(pb_lookup_container_subscript(v("lnstk")), nullptr);
  EXPECT_STREQ(pb_container_func_prefix(v("lnarr")), "c_hlib_lnarr_");

  // Valid indexes run from 0 to 23, and one step outside on either side gives null. Adding an
  // object file changes the count and both edge checks.
  EXPECT_EQ(pb_container_object_count(), 24);
  EXPECT_EQ(pb_container_object_path(-1), nullptr);
  EXPECT_EQ(pb_container_object_path(24), nullptr);
  EXPECT_STREQ(pb_container_object_path(23), "source/runtime/c_hlib/c_hlib_safe.o");
  EXPECT_STREQ(pb_container_object_path(0), "source/runtime/c_hlib/c_hlib_common.o");
  // An empty method table would make every lookup for that container fail quietly, so each table
  // must hold at least one row.
  for (const pb_container_method_table& t : g_method_tables) EXPECT_GT(t.count, 0u) << t.kind;
}

class PbLines : public test::PbCoreFixture {};

TEST_F(PbLines, JoinsContinuationsAndDropsComments) {
  // The source mixes the line ends CR LF, CR and LF. The continuation passes over the blank line
  // to reach the 2, while lines with only blanks or a comment disappear. The last underscore has
  // no line after it to join and therefore stays in the text.
  ASSERT_TRUE(comp_status_is_ok(load("a = 1 + _\r\n\r\n2\r\n' comment\rREM x\nb = 3 ' tail\n  \nlast _")));
  ASSERT_EQ(fe_.lines.count, 3u);
  EXPECT_EQ(line_text(0), "a = 1 + 2");
  EXPECT_EQ(line_text(1), "b = 3");
  EXPECT_EQ(line_text(2), "last _");
  const pb_line* b = vector_get<pb_line>(&fe_.lines, 1);
  // Spans are offsets into the original source, not into the joined text, and leave out the
  // trailing comment. Diagnostics can therefore point at what was written.
  EXPECT_EQ(std::string(file_->text.data + b->span.start, b->span.end - b->span.start), "b = 3");
  const pb_line* a = vector_get<pb_line>(&fe_.lines, 0);
  EXPECT_EQ(a->span.start, 0u);
  // The span covers only the first physical line, "a = 1 + _", which is 9 bytes. The 2 that was
  // joined to it lies at offset 13, outside the span.
  EXPECT_EQ(a->span.end, 9u);
}

TEST_F(PbLines, ContinuationIntoACommentOnlyLine) {
  // The continuation uses up the comment line and gains nothing from it. It must stop there: going
  // on to the next line would swallow "y = 2". The blank before the underscore is kept.
  ASSERT_TRUE(comp_status_is_ok(load("x = 1 _\n' nothing\ny = 2\n")));
  ASSERT_EQ(fe_.lines.count, 2u);
  EXPECT_EQ(line_text(0), "x = 1 ");
  EXPECT_EQ(line_text(1), "y = 2");
}

TEST_F(PbLines, EmptySourceHasNoLines) {
  ASSERT_TRUE(comp_status_is_ok(load("' only\n\n   \nREM\n")));
  EXPECT_EQ(fe_.lines.count, 0u);
  comp_status s;
  pb_frontend empty{};
  // A front end without a source is an error, unlike a source that holds no statements, which
  // loads with zero lines.
  EXPECT_EQ(pb_collect_lines(&s, &empty).code, STATUS_INVALID_ARGUMENT);
}

TEST_F(PbLines, MacroDefinitions) {
  ASSERT_TRUE(
      comp_status_is_ok(load("MACRO Twice(a)\nPRINT a * 2\nEND MACRO\n"
                             "MACRO Pick(a, b, c)\nMACROTEMP t1, t2\nx = t1\nMACRO inner\nEND MACRO\n"
                             "MACRO M(a, b)\nEND MACRO\n"
                             "MACRO N\nEND  MACRO\nline\nEND MACRO\n"
                             "MACRO\nMACROTEMP z\n")));
  // Five MACRO headers stand at the top level but four rows result: the last one has no name and
  // adds none, and the load still succeeds.
  ASSERT_EQ(fe_.macros.count, 4u);
  const pb_macro* twice = vector_get<pb_macro>(&fe_.macros, 0);
  EXPECT_EQ(str(twice->name), "Twice");
  ASSERT_EQ(twice->params.count, 1u);
  EXPECT_EQ(str(*vector_get<string_view>(&twice->params, 0)), "a");
  ASSERT_EQ(twice->body_lines.count, 1u);
  EXPECT_EQ(str(*vector_get<string_view>(&twice->body_lines, 0)), "PRINT a * 2");

  const pb_macro* pick = vector_get<pb_macro>(&fe_.macros, 1);
  ASSERT_EQ(pick->params.count, 3u);
  EXPECT_EQ(str(*vector_get<string_view>(&pick->params, 1)), "b");
  EXPECT_EQ(str(*vector_get<string_view>(&pick->params, 2)), "c");
  ASSERT_EQ(pick->temps.count, 2u);
  EXPECT_EQ(str(*vector_get<string_view>(&pick->temps, 1)), "t2");
  // Blocks do not nest, so the first END MACRO closes Pick even though an inner header was seen.
  // The MACROTEMP line is taken into temps and is not part of the body.
  EXPECT_EQ(pick->body_lines.count, 2u);  // "x = t1" and the inner MACRO header

  const pb_macro* m = vector_get<pb_macro>(&fe_.macros, 2);
  EXPECT_EQ(m->params.count, 2u);
  const pb_macro* n = vector_get<pb_macro>(&fe_.macros, 3);
  EXPECT_EQ(str(n->name), "N");
  EXPECT_EQ(n->params.count, 0u);
  EXPECT_EQ(n->body_lines.count, 0u);  // "END  MACRO" ends the block: its words are tokens
  EXPECT_NE(pb_find_macro(&fe_, v("TWICE")), nullptr);
}

class PbDeclarations : public test::PbCoreFixture {};

TEST_F(PbDeclarations, RoutineHeaders) {
  ASSERT_TRUE(comp_status_is_ok(
      load("FUNCTION Area(BYVAL w AS DOUBLE, h AS DOUBLE) AS DOUBLE\nEND FUNCTION\n"
           "SUB Greet(s AS STRING, BYVAL t AS STRING, OPTIONAL BYVAL n AS LONG = 5, a AS LONG, VARARG)\n"
           "END SUB\n"
           "DECLARE FUNCTION Beep LIB \"kernel32.dll\" ALIAS \"Beep\" (BYVAL f AS DWORD, BYVAL d AS DWORD) AS LONG\n"
           "DECLARE SUB Ord LIB \"x.dll\" ALIAS \"#12\"\n"
           "DECLARE SUB Hash LIB \"x.dll\" ALIAS \"#x\"\n"
           "FUNCTION Fx ALIAS \"Ex\" (a AS LONG) EXPORT AS LONG\nEND FUNCTION\n"
           "FUNCTION F()\nEND FUNCTION\nSUB S\nEND SUB\n")));
  EXPECT_TRUE(messages().empty());
  pb_routine* area = pb_find_function(&fe_, v("area"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->return_type.kind, PB_TYPE_DOUBLE);
  ASSERT_EQ(area->params.count, 2u);
  // Without BYVAL or BYREF the type decides how a parameter is passed: h, a DOUBLE, goes by value,
  // while the STRING s of Greet below goes by reference.
  EXPECT_EQ(vector_get<pb_param>(&area->params, 0)->by_reference, 0);
  EXPECT_EQ(vector_get<pb_param>(&area->params, 1)->by_reference, 0);
  EXPECT_EQ(area->first_body_line, 1u);
  EXPECT_EQ(area->end_line, 1u);

  pb_routine* greet = pb_find_function(&fe_, v("Greet"));
  // VARARG is no parameter of its own, so five entries in the list leave four rows.
  ASSERT_EQ(greet->params.count, 4u);
  EXPECT_EQ(vector_get<pb_param>(&greet->params, 0)->by_reference, 1);
  EXPECT_EQ(vector_get<pb_param>(&greet->params, 1)->by_reference, 0);
  const pb_param* n = vector_get<pb_param>(&greet->params, 2);
  EXPECT_EQ(n->optional, 1);
  EXPECT_EQ(n->has_default, 1);
  EXPECT_EQ(str(n->default_text), "5");
  EXPECT_EQ(str(n->name), "n");
  EXPECT_EQ(greet->is_sub, 1);

  pb_routine* beep = pb_find_function(&fe_, v("Beep"));
  EXPECT_EQ(beep->declare_only, 1);
  EXPECT_EQ(str(beep->library), "kernel32.dll");
  EXPECT_EQ(str(beep->alias), "Beep");
  // A DECLARE has no body, and all bits set marks that. Code that walks a body has to test for it
  // before using the value as a line index.
  EXPECT_EQ(beep->first_body_line, ~0ull);
  pb_routine* ord = pb_find_function(&fe_, v("Ord"));
  // An alias of '#' and digits is an import by number, which leaves the alias text empty. "#x" is
  // no number and so remains an ordinary alias.
  EXPECT_EQ(ord->by_ordinal, 1);
  EXPECT_EQ(ord->ordinal, 12);
  EXPECT_EQ(ord->alias.length, 0u);
  EXPECT_EQ(str(pb_find_function(&fe_, v("Hash"))->alias), "#x");
  EXPECT_EQ(str(pb_find_function(&fe_, v("Fx"))->alias), "Ex");
  // A FUNCTION header without AS returns LONG.
  EXPECT_EQ(pb_find_function(&fe_, v("F"))->return_type.kind, PB_TYPE_LONG);
  EXPECT_EQ(pb_find_function(&fe_, v("S"))->params.count, 0u);

  // Only the three DECLAREs with a LIB produce import rows, in source order, so index 1 is Ord.
  // Its symbol is the routine's own name, because the ordinal replaced the alias.
  ASSERT_EQ(fe_.imports.count, 3u);
  const pb_import_row* row = vector_get<pb_import_row>(&fe_.imports, 1);
  EXPECT_EQ(str(row->library), "x.dll");
  EXPECT_EQ(str(row->symbol), "Ord");
  EXPECT_EQ(row->ordinal, 12);
  EXPECT_EQ(row->by_ordinal, 1);
}

TEST_F(PbDeclarations, HeaderErrorsAreReported) {
  struct row {
    const char* source;
    const char* message;
  };
  const row rows[] = {
      {"SUB S(a AS LONG\nEND SUB\n", "the parameter list has no closing ')' '(a AS LONG'"},
      {"SUB (a AS LONG)\nEND SUB\n", "SUB or FUNCTION name is missing"},
      {"SUB S(a)\nEND SUB\n", "parameter requires AS and its type"},
      {"DECLARE CALLBACK FUNCTION F\n", "expected FUNCTION or SUB declaration"},
      {"SUB S\nEND FUNCTION\n", "END FUNCTION closes a SUB, which ends with END SUB 'S'"},
      {"FUNCTION F\nEND SUB\n", "END SUB closes a FUNCTION, which ends with END FUNCTION 'F'"},
      // Said at the FUNCTION's header, which begins before the SUB's END.
      {"SUB S\nFUNCTION F\nEND FUNCTION\n", "a FUNCTION begins inside the SUB, which ends with END SUB before it 'S'"},
      {"FUNCTION F\n", "FUNCTION without END FUNCTION"},
  };
  for (const row& r : rows) {
    // The fixture is rebuilt by hand for each row, so that record 0 belongs to this source and not
    // to an earlier one. The order keeps the calls paired: the framework has already run SetUp
    // once and will run TearDown after the loop.
    TearDown();
    SetUp();
    // Errors in a header do not fail the load. They are reported to the sink and the status stays
    // OK, so a caller has to look at the diagnostics as well.
    ASSERT_OK(load(r.source));
    EXPECT_EQ(first_message(), r.message) << r.source;
    const diagnostic* d = vector_get<diagnostic>(&sink_.records, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->code, 10001u);
    EXPECT_EQ(str(d->category), "frontend/pb_frontend");
    EXPECT_EQ(d->severity, 2u);
  }
}

TEST_F(PbDeclarations, EquatesEnumsAndSwitches) {
  ASSERT_TRUE(
      comp_status_is_ok(load("%MAX = 100\n$TITLE = \"Hi\"\n%NAME = abc\n%EQUATE LIMIT = 5\n"
                             "#DEFINE DEBUG\n#DEFINE LEVEL 3\n#UNDEF LEVEL\n#DEFINE LEVEL 4\n"
                             "ENUM Colors\nRed\nGreen = 10\nBlue\nEND ENUM\n"
                             "CONST K = 7\n#COMPILE DLL\n#DEBUG HOOKS ON\n#HOOK Total\n#ENDHOOK\n"
                             "#HOOK Count OnCount\nx\n#ENDHOOK\n"
                             "#ASM\nmov rax, 1\nret\n#ENDASM\n"
                             "CALLBACK FUNCTION Proc() AS LONG\nEND FUNCTION\nTHREADED x AS LONG\n"
                             "THREAD SUB Worker\nEND SUB\n")));
  EXPECT_TRUE(messages().empty());
  // One predefined equate comes before those of the source, so an index into this table is not the
  // position of an equate in the source. The other checks look equates up by name, without the '%'
  // or '$' and in any case.
  const pb_equate* first = vector_get<pb_equate>(&fe_.equates, 0);
  EXPECT_EQ(str(first->name), "MELDAN_V21");
  EXPECT_EQ(first->int_value, 1);
  EXPECT_EQ(pb_find_equate(&fe_, v("max"))->int_value, 100);
  // A text equate's value is the text its literal reads as.
  EXPECT_EQ(str(pb_find_equate(&fe_, v("TITLE"))->text_value), "Hi");
  EXPECT_EQ(str(pb_find_equate(&fe_, v("NAME"))->text_value), "abc");
  EXPECT_EQ(pb_find_equate(&fe_, v("LIMIT"))->int_value, 5);
  // A #DEFINE with a name but no value creates no equate.
  EXPECT_EQ(pb_find_equate(&fe_, v("DEBUG")), nullptr);
  // #UNDEF removed the first LEVEL; the #DEFINE after it defines it again.
  pb_equate* level = pb_find_equate(&fe_, v("LEVEL"));
  ASSERT_TRUE(level->has_int);
  EXPECT_EQ(level->int_value, 4);
  EXPECT_EQ(pb_find_equate(&fe_, v("Red"))->int_value, 0);
  // A member without a value is one more than the member before it, so Blue follows Green = 10 as
  // 11, and the first member starts at 0.
  EXPECT_EQ(pb_find_equate(&fe_, v("Green"))->int_value, 10);
  EXPECT_EQ(pb_find_equate(&fe_, v("Blue"))->int_value, 11);
  EXPECT_EQ(pb_find_equate(&fe_, v("K"))->int_value, 7);
  EXPECT_EQ(fe_.is_dll, 1);
  EXPECT_EQ(fe_.hooks_on, 1);
  // Two #HOOK blocks were written, but the one without a handler name leaves no row.
  ASSERT_EQ(fe_.hooks.count, 1u);
  EXPECT_EQ(str(vector_get<pb_hook>(&fe_.hooks, 0)->handler), "OnCount");
  ASSERT_EQ(fe_.asm_texts.count, 1u);
  // Each line of the block ends in CR LF, the last one too, although the source used LF alone.
  EXPECT_EQ(str(vector_get<pb_asm_text>(&fe_.asm_texts, 0)->text), "mov rax, 1\r\nret\r\n");
  pb_routine* proc = pb_find_function(&fe_, v("Proc"));
  ASSERT_NE(proc, nullptr);
  // The CALLBACK prefix is removed from the stored logical line, so later readers of the header
  // see a plain FUNCTION.
  EXPECT_EQ(line_text(proc->header_line), "FUNCTION Proc() AS LONG");
  EXPECT_NE(pb_find_function(&fe_, v("Worker")), nullptr);
  // Proc and Worker are the two. "THREADED x" begins with the letters of THREAD but must not be
  // taken for a routine header.
  EXPECT_EQ(fe_.routines.count, 2u);
}

// A numeric equate written as an expression is read once as a number: hex,
// octal and binary literals, operators and other equates, also one written
// further down; a float stays a float (a quotient too); a value that is no
// constant expression is marked so.
TEST_F(PbDeclarations, NumericEquatesAreFoldedOnce) {
  ASSERT_TRUE(comp_status_is_ok(
      load("%MASK = &HFF\n%LIMIT = %BASE * 2 + &O10\n%BASE = 10\n%BITS = &B1010 OR &H100\n"
           "%SELF = %SELF + 1\n%WORD = abc\n%PI = 3.5\n%QUARTER = %BASE / 4\n%TEXT = \"t\"\n$S = &H10\n"
           "CONST C = %MASK AND &H0F\n#DEFINE D %BASE - 1\n"
           "ENUM Flags\nfa = &H10\nfb\nfc = %BASE SHL 2\nfd = %LATER\nfe\nff = 1\nfg = nowhere\nfh\n"
           "fi = %PI\nEND ENUM\n%LATER = 3\n")));
  // A value that is not constant is no error at this stage: it is only marked in fold, and nothing
  // is reported.
  EXPECT_TRUE(messages().empty());
  struct row {
    const char* name;
    i64 value;
  };
  // LIMIT is folded although BASE comes after it: 10 * 2 plus octal 10, which is 8, gives 28. BITS
  // is 10 OR 256, or 266; C is 255 AND 15, or 15; fc is 10 shifted left by 2, or 40.
  const row numbers[] = {{"MASK", 255}, {"LIMIT", 28}, {"BASE", 10}, {"BITS", 266}, {"C", 15},
                         {"D", 9},      {"fa", 16},    {"fb", 17},   {"fc", 40},   {"fd", 3},
                         {"fe", 4},     {"ff", 1}};
  for (const row& r : numbers) {
    const pb_equate* e = pb_find_equate(&fe_, v(r.name));
    ASSERT_NE(e, nullptr) << r.name;
    // Exactly one representation may be set once an equate is settled. A leftover text flag would
    // let readers take the equate for a string.
    EXPECT_TRUE(e->has_int && !e->has_text && e->fold == PB_EQUATE_SETTLED) << r.name;
    EXPECT_EQ(e->int_value, r.value) << r.name;
  }
  // SELF depends on itself, so folding has to notice the cycle and stop instead of recursing
  // without end.
  EXPECT_EQ(pb_find_equate(&fe_, v("SELF"))->fold, PB_EQUATE_NOT_CONSTANT);
  EXPECT_EQ(pb_find_equate(&fe_, v("WORD"))->fold, PB_EQUATE_NOT_CONSTANT);
  // An ENUM member may name an equate written further down, as an equate
  // may (fd, and fe counted on from it); one whose value is no constant,
  // or no whole number, has none, nor have the members counted on from it.
  for (const char* name : {"fg", "fh", "fi"})
    EXPECT_EQ(pb_find_equate(&fe_, v(name))->fold, PB_EQUATE_NOT_CONSTANT) << name;
  const std::pair<const char*, double> floats[] = {{"PI", 3.5}, {"QUARTER", 2.5}};
  for (const auto& [name, value] : floats) {
    const pb_equate* e = pb_find_equate(&fe_, v(name));
    EXPECT_TRUE(e->has_float && !e->has_int && !e->has_text && e->fold == PB_EQUATE_SETTLED) << name;
    // Exact comparison works here because 3.5 and 2.5 have exact binary forms. QUARTER is 10 / 4
    // and must not be cut down to 2.
    EXPECT_EQ(e->float_value, value) << name;
  }
  // A $ equate's number keeps its text as written; a text becomes the text
  // it reads as.
  const std::pair<const char*, const char*> kept[] = {{"TEXT", "t"}, {"S", "&H10"}};
  for (const auto& [name, text] : kept) {
    const pb_equate* e = pb_find_equate(&fe_, v(name));
    EXPECT_TRUE(e->has_text && !e->has_int && e->fold == PB_EQUATE_SETTLED) << name;
    EXPECT_EQ(str(e->text_value), text) << name;
  }
}

TEST_F(PbDeclarations, RecordLayout) {
  ASSERT_TRUE(
      comp_status_is_ok(load("TYPE P\na AS BYTE\nb AS LONG\nc AS WORD\nEND TYPE\n"
                             "TYPE Q\na AS BYTE\nUNION\nl AS LONG\nb AS BYTE\nEND UNION\nw AS WORD\nEND TYPE\n"
                             "UNION U\nd AS DOUBLE\ns AS STRINGZ * 12\nEND UNION\n"
                             "SUB S\nTYPE Inner\nx AS LONG\nEND TYPE\nEND SUB\n")));
  pb_udt* p = pb_find_struct(&fe_, v("p"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->fields.count, 3u);
  // LONG takes 8 bytes, so b moves from 1 up to 8 and c follows at 16. The fields end at 18, and
  // the record is padded to 24, a multiple of 8.
  EXPECT_EQ(vector_get<pb_udt_field>(&p->fields, 1)->offset, 8);
  EXPECT_EQ(vector_get<pb_udt_field>(&p->fields, 2)->offset, 16);
  EXPECT_EQ(p->size, 24u);
  pb_udt* q = pb_find_struct(&fe_, v("Q"));
  ASSERT_EQ(q->fields.count, 4u);
  // Members of a nested UNION share the next free byte, 1, without being aligned. The widest one
  // takes 8 bytes, so the block ends at 9, and only the WORD after it is aligned again, to 10. It
  // ends at 12, which pads to 16.
  EXPECT_EQ(vector_get<pb_udt_field>(&q->fields, 1)->offset, 1);
  EXPECT_EQ(vector_get<pb_udt_field>(&q->fields, 2)->offset, 1);
  EXPECT_EQ(vector_get<pb_udt_field>(&q->fields, 3)->offset, 10);  // aligned from 9
  EXPECT_EQ(q->size, 16u);
  pb_udt* u = pb_find_struct(&fe_, v("U"));
  // A UNION is as large as its largest member, the text of 12 bytes, rounded up to 16.
  EXPECT_EQ(u->size, 16u);
  // The declaration scan registers only records at the top level. One written inside a routine
  // body is not in the table after load().
  EXPECT_EQ(pb_find_struct(&fe_, v("Inner")), nullptr);
}

}  // namespace
}  // namespace korvex
