// Whole-file preprocessing: the "-E" text, conditionals, includes, line
// splicing, predefined and command-line macros, and the reported errors.
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "c_pp_test_support.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex::test {
namespace {

using CPpOutput = CPpFixture;

// Small C sources go through preprocess() and the exact output text, status code and messages are
// compared, mostly from tables of input and expected result. Tests that need other options change
// opts_ between calls; such a change holds for the rest of that test, and the next test starts
// with a new fixture. The include tests write real headers to a scratch directory, while the main
// file stays virtual and lends just its path to the search. Exact text matters throughout:
// spacing, dropped lines and the final newline are part of what is checked.
TEST_F(CPpOutput, ExactTextOfSmallSources) {
  struct row {
    const char* in;
    const char* out;
  } rows[] = {
      {"", ""},
      {"a\n\n\nb", "a\nb\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"\n  x = 1;  \n", "  x = 1;\n"},
      {"   \n\t\n", ""},
      {"int a; /* note: it's */ int b; // c's\n", "int a;   int b;\n"},
      {"int /* one\ntwo */ c;\n", "int   c;\n"},
      {"s = \"/* not */ // a comment\";", "s = \"/* not */ // a comment\";\n"},
      {"ab\\\ncd\n", "abcd\n"},
      {"ab\\\r\ncd\n", "abcd\n"},
      {"#define F(a, b) a + b\nx = F(1,\n      2);\ny;\n", "x = 1 + 2;\ny;\n"},
      {"#define F(a) a\nint F\n(3);\n", "int 3;\n"},
      {"#define F(a) a\nint F;\n(3);\n", "int F;\n(3);\n"},
      {"#define X 1\nX\n#undef X\n#define X 2\nX\n#undef X\nX\n", "1\n2\nX\n"},
      {"# define X 1\n  #  if X\nyes\n # endif\n", "yes\n"},
      {"#define LIST E(a) E(b)\n#define E(n) int n;\nLIST\n#undef E\n#define E(n) #n,\nLIST\n",
       "int a; int b;\n\"a\", \"b\",\n"},
      {"#pragma pack(push, 8)\n#\n#ident \"x\"\nz\n", "z\n"},
      // Directives of other compilers are dropped; an unknown one in a
      // skipped group is not looked at.
      {"#include_next <x.h>\n#assert machine(x86)\nz\n", "z\n"},
      {"#if 0\n#frobnicate 1\n#endif\nz\n", "z\n"},
      // The same definition again, with other spacing inside white space,
      // is no redefinition.
      {"#define F(a, b)  a  +  b\n#define F(a,b) a + b\n#define E\n#define E\nF(1, 2)\n", "1 + 2\n"},
      {"#define C /* c */ 3 // d\nC\n", "3\n"},
      {"#define M(x) \\\n  (x) * \\\n  2\nM(4)\n", "(4) * 2\n"},
      // Lines that name no macro keep their spacing; a macro name inside a
      // literal, a prefix or a number is no use of it.
      {"#define L 2\n\t a  =\tL'a' + L\"L\" + 1L + L;  \n", "\t a  =\tL'a' + L\"L\" + 1L + 2;\n"},
      {"\tx = _Pragma(\"once\") y;\n", "\tx = y;\n"},
      {"#define f(a) a\nint f;\n", "int f;\n"},
  };
  for (const row& r : rows) {
    pp_result result = preprocess(r.in);
    EXPECT_TRUE(ok(result.status)) << r.in;
    EXPECT_EQ(result.text, r.out) << r.in;
    // An OK status is not enough here, since a warning leaves the status OK. The conditional
    // avoids reading messages[0] from an empty vector while the failure text is built.
    EXPECT_TRUE(result.messages.empty()) << r.in << " -> " << (result.messages.empty() ? "" : result.messages[0]);
  }
}

// The macro examples of the C standard, one translation unit.
TEST_F(CPpOutput, StandardMacroExamples) {
  // All the definitions share one source, so x stays 2 from its second #define to the end and
  // shows up in the later examples too.
  const char* source =
      "#define x 3\n"
      "#define f(a) f(x * (a))\n"
      "#undef x\n"
      "#define x 2\n"
      "#define g f\n"
      "#define z z[0]\n"
      "#define h g(~\n"
      "#define m(a) a(w)\n"
      "#define w 0,1\n"
      "#define t(a) a\n"
      "#define p() int\n"
      "#define q(x) x\n"
      "#define r(x,y) x ## y\n"
      "#define str(x) # x\n"
      "f(y+1) + f(f(z)) % t(t(g)(0) + t)(1);\n"
      "g(x+(3,4)-w) | h 5) & m\n"
      "(f)^m(m);\n"
      "p() i[q()] = { q(1), r(2,3), r(4,), r(,5), r(,) };\n"
      "char c[2][6] = { str(hello), str() };\n"
      "#define hash_hash # ## #\n"
      "#define mkstr(a) # a\n"
      "#define in_between(a) mkstr(a)\n"
      "#define join(c, d) in_between(c hash_hash d)\n"
      "char p[] = join(x, y);\n"
      "#define t2(x,y,z) x ## y ## z\n"
      "int j[] = { t2(1,2,3), t2(,4,5), t2(6,,7), t2(8,9,),\n"
      "t2(10,,), t2(,11,), t2(,,12), t2(,,) };\n"
      "#define OBJ_LIKE (1-1)\n"
      "#define OBJ_LIKE /* white space */ (1-1) /* other */\n"
      "#define debug(...) fprintf(stderr, __VA_ARGS__)\n"
      "#define showlist(...) puts(#__VA_ARGS__)\n"
      "#define report(test, ...) ((test)?puts(#test): printf(__VA_ARGS__))\n"
      "debug(\"Flag\");\n"
      "debug(\"X = %d\\n\", x);\n"
      "showlist(The first, second, and third items.);\n"
      "report(x>y, \"x is %d but y is %d\", x, y);\n";
  // In f(y+1) the f produced by its own expansion is not expanded again, which leaves f(2 *
  // (y+1)). join(x, y) first expands x to 2, then hash_hash yields a ## that is plain text and no
  // paste operator, so mkstr gives "2 ## y". In report, #test keeps the spelling "x>y" while the
  // plain use of test becomes 2>y.
  const char* expected =
      "f(2 * (y+1)) + f(2 * (f(2 * (z[0])))) % f(2 * (0)) + t(1);\n"
      "f(2 * (2+(3,4)-0,1)) | f(2 * (~ 5)) & f(2 * (0,1))^m(0,1);\n"
      "int i[] = { 1, 23, 4, 5, };\n"
      "char c[2][6] = { \"hello\", \"\" };\n"
      "char p[] = \"2 ## y\";\n"
      "int j[] = { 123, 45, 67, 89,\n"
      "10, 11, 12, };\n"
      "fprintf(stderr, \"Flag\");\n"
      "fprintf(stderr, \"X = %d\\n\", 2);\n"
      "puts(\"The first, second, and third items.\");\n"
      "((2>y)?puts(\"x>y\"): printf(\"x is %d but y is %d\", 2, y));\n";
  pp_result r = preprocess(source);
  EXPECT_TRUE(ok(r.status));
  EXPECT_EQ(r.text, expected);

  // glue pastes its arguments as written: HIGH and LOW make HIGHLOW, which expands to "hello".
  // xglue expands LOW first to LOW ", world", then pastes HIGH to the first token of that, giving
  // "hello" ", world". The str call spans two lines, and the comment, the newline and the
  // indentation between them shrink to one space inside the string.
  const char* strings =
      "#define str(s) # s\n"
      "#define xstr(s) str(s)\n"
      "#define debug(s, t) printf(\"x\" # s \"= %d, x\" # t \"= %s\", \\\n"
      "                       x ## s, x ## t)\n"
      "#define glue(a, b) a ## b\n"
      "#define xglue(a, b) glue(a, b)\n"
      "#define HIGHLOW \"hello\"\n"
      "#define LOW LOW \", world\"\n"
      "debug(1, 2);\n"
      "fputs(str(strncmp(\"abc\\0d\", \"abc\", '\\4') // this goes away\n"
      "        == 0) str(: @\\n), s);\n"
      "glue(HIGH, LOW);\n"
      "xglue(HIGH, LOW)\n";
  // Adjacent string literals stay separate in the output, as in "x" "1" "= %d, x"; joining them is
  // no part of this stage.
  EXPECT_EQ(preprocess(strings).text,
            "printf(\"x\" \"1\" \"= %d, x\" \"2\" \"= %s\", x1, x2);\n"
            "fputs(\"strncmp(\\\"abc\\\\0d\\\", \\\"abc\\\", '\\\\4') == 0\" \": @\\n\", s);\n"
            "\"hello\";\n"
            "\"hello\" \", world\"\n");
}

TEST_F(CPpOutput, ConditionalNesting) {
  struct row {
    const char* in;
    // Once a group has been taken, a later #elif is not evaluated, so the 1/0 row succeeds. Inside
    // a skipped group a nested #if, #else and #endif are still paired up, otherwise the inner
    // #else would switch text on. Names that are no macros count as 0: (int)+4 is read as (0)+4,
    // which equals 4.
    const char* out;
  } rows[] = {
      {"#if 1\na\n#else\nb\n#endif\n", "a\n"},
      {"#if 0\na\n#elif 2 > 1\nb\n#else\nc\n#endif\n", "b\n"},
      {"#if 0\na\n#elif 0\nb\n#else\nc\n#endif\n", "c\n"},
      {"#if 1\na\n#elif 1/0\nb\n#endif\n", "a\n"},
      {"#if 0\n#if 1\nx\n#else\ny\n#endif\nz\n#endif\nw\n", "w\n"},
      {"#if 1\n#if 0\nx\n#elif 1\ny\n#endif\n#endif\n", "y\n"},
      {"#define A\n#ifdef A\n1\n#endif\n#ifndef A\n2\n#endif\n#ifdef B\n3\n#else\n4\n#endif\n", "1\n4\n"},
      {"#define F(x) x\n#ifdef F\nf\n#endif\n", "f\n"},
      {"#if defined(A) || defined B\nno\n#elif !defined A\nyes\n#endif\n", "yes\n"},
      {"#if 0\n#error skipped\n#bogus directive\n#include <none.h>\nit's\n#endif\nok\n", "ok\n"},
      {"#define V 3\n#if V == 3 && (int)+4 == 4\nthree\n#endif\n", "three\n"},
      {"#if (unsigned)-1 > 0\nbig\n#else\nnegative\n#endif\n", "negative\n"},  // (0)-1
      {"#if 0 /* unterminated ' in comment */\n#endif\nz\n", "z\n"},
      {"#if __STDC_VERSION__ >= 201710 && __STDC__ && __STDC_HOSTED__\nc17\n#endif\n", "c17\n"},
  };
  for (const row& r : rows) {
    pp_result result = preprocess(r.in);
    EXPECT_TRUE(ok(result.status)) << r.in;
    EXPECT_EQ(result.text, r.out) << r.in;
  }
}

TEST_F(CPpOutput, LineAndFile) {
  pp_result r = preprocess("a __LINE__\n\n\nb __LINE__\n#line 100\nc __LINE__\nd __LINE__ __FILE__\n"
                           "#line 7 \"x.c\"\ne __LINE__ __FILE__\n#if __LINE__ == 8\nf\n#endif\n",
                           "dir/main.c");
  EXPECT_EQ(r.text, "a 1\nb 4\nc 100\nd 101 \"dir/main.c\"\ne 7 \"x.c\"\nf\n");
  // The short form, a # followed by a number and a name, works like #line.
  EXPECT_EQ(preprocess("# 40 \"gen.c\"\n__LINE__ __FILE__\n").text, "40 \"gen.c\"\n");
  // A spliced line reports the number of its first physical line, here 1. The line joined to it is
  // still counted, which puts y on 3.
  pp_result spliced = preprocess("x \\\n__LINE__\ny __LINE__\n");
  EXPECT_EQ(spliced.text, "x 1\ny 3\n");
}

TEST_F(CPpOutput, PredefinedMacrosFollowOptions) {
  struct row {
    const char* standard;
    // The C89 and C90 names leave the macro undefined, so its own name passes through and serves
    // as the expected text.
    const char* version;
  } rows[] = {{"c89", "__STDC_VERSION__"}, {"c90", "__STDC_VERSION__"}, {"ansi", "__STDC_VERSION__"},
              {"gnu89", "__STDC_VERSION__"}, {"gnu90", "__STDC_VERSION__"}, {"c99", "199901"},
              {"gnu99", "199901"},       {"c11", "201112"},           {"gnu11", "201112"},
              {"c17", "201710"},         {"gnu18", "201710"}};
  for (const row& r : rows) {
    opts_.c_standard = sv(r.standard);
    EXPECT_EQ(preprocess("__STDC_VERSION__").text, std::string(r.version) + "\n") << r.standard;
  }
  // The standard is still "gnu18" here, left over from the last row of the loop.
  EXPECT_EQ(preprocess("__STDC__ __STDC_HOSTED__ __STDC_NO_ATOMICS__ __STDC_NO_THREADS__").text, "1 1 1 1\n");
  opts_.freestanding = 1;
  opts_.hosted = 0;
  EXPECT_EQ(preprocess("__STDC_HOSTED__").text, "0\n");
  // freestanding is still 1 at this point, so the check shows that hosted wins when both are set.
  opts_.hosted = 1;
  EXPECT_EQ(preprocess("__STDC_HOSTED__").text, "1\n");
}

// A definition that replaces a different one (C11 6.10.3p2) gets a warning
// naming the macro, at the new #define, and the new definition holds. The
// example of C11 6.10.3.5p6: the first four definitions are valid
// redefinitions, the last four are not.
TEST_F(CPpOutput, IncompatibleRedefinitionsAreWarnedAbout) {
  const std::string source =
      "#define OBJ_LIKE (1-1)\n"
      "#define OBJ_LIKE /* white space */ (1-1) /* other */\n"
      "#define FUNC_LIKE(a) ( a )\n"
      "#define FUNC_LIKE( a )( /* note the white space */ \\\n"
      "   a /* other stuff on this line\n"
      "   */ )\n"
      "#define OBJ_LIKE (0)\n"
      "#define OBJ_LIKE (1 - 1)\n"
      "#define FUNC_LIKE(b) ( a )\n"
      "#define FUNC_LIKE(b) ( b )\n"
      "#define F(x) x\n"
      "#define F x\n"
      "OBJ_LIKE FUNC_LIKE(2) F\n";
  pp_result result = preprocess(source);
  ASSERT_TRUE(ok(result.status));
  // The last definition of each name is in force: FUNC_LIKE(2) uses ( b ), and F is now a plain x.
  EXPECT_EQ(result.text, "(1 - 1) ( 2 ) x\n");
  const std::vector<std::string> expected = {
      "7:1: C macro redefined 'OBJ_LIKE'",  "8:1: C macro redefined 'OBJ_LIKE'", "9:1: C macro redefined 'FUNC_LIKE'",
      "10:1: C macro redefined 'FUNC_LIKE'", "12:1: C macro redefined 'F'",
  };
  EXPECT_EQ(result.messages, expected);
  // The sink still holds the records of the run above, because preprocess() clears it on entry and
  // not on return. The severity has to be read here, as pp_result does not carry it.
  for (u64 i = 0; i < sink_.records.count; ++i)
    EXPECT_EQ(vector_get<diagnostic>(&sink_.records, i)->severity, DIAG_WARNING);
}

TEST_F(CPpOutput, CommandLineMacros) {
  push(&opts_.defines, "X=5");
  push(&opts_.defines, "EMPTY");
  // The split is at the first '=', so A becomes B=C.
  push(&opts_.defines, "A=B=C");
  // A parameter list before the '=' makes a function-like macro: F(2) gives 2+1.
  push(&opts_.defines, "F(a)=a+1");
  push(&opts_.defines, "G=7");
  push(&opts_.undefines, "G");
  // A -U also removes a predefined macro, so the name comes out unchanged.
  push(&opts_.undefines, "__STDC_HOSTED__");
  pp_result r = preprocess("X [EMPTY] A F(2) G __STDC_HOSTED__\n#ifdef EMPTY\ne\n#endif\n");
  EXPECT_EQ(r.text, "5 [1] B=C 2+1 G __STDC_HOSTED__\ne\n");  // -DNAME defines NAME as 1
  // Setting the count to 0 empties a list for the next case; the following pushes fill it from the
  // start again.
  opts_.defines.count = 0;
  opts_.undefines.count = 0;
  push(&opts_.undefines, "X");
  push(&opts_.defines, "X=5");
  EXPECT_EQ(preprocess("X").text, "X\n");  // without a recorded order, every -U after every -D
  comp_status s;
  // One letter stands for each option, in the order given. With 'U' before 'D', X=5 is applied
  // last and holds, the opposite of the result above from the same two lists.
  for (u8 kind : {u8('U'), u8('D')}) ASSERT_OK(vector_push(&s, &opts_.macro_order, &kind));
  EXPECT_EQ(preprocess("X").text, "5\n");  // -UX -DX=5 in command-line order
  // The recorded order is emptied together with the lists it describes, so that the next case
  // starts without one.
  opts_.macro_order.count = 0;
  opts_.undefines.count = 0;
  opts_.defines.count = 0;
  push(&opts_.defines, "=3");
  pp_result bad = preprocess("x");
  EXPECT_EQ(bad.status.code, 5u);
  ASSERT_EQ(bad.messages.size(), 1u);
  // There is no line and column in front because the fault lies in an option and not in a source
  // file; "-D=3: " belongs to the message itself.
  EXPECT_EQ(bad.messages[0], "-D=3: C macro name must be an identifier '3'");
}

TEST_F(CPpOutput, NullArgumentsAndEmptyFile) {
  comp_status s;
  string_view out{};
  // A missing file gives status code 2 with the name of the called function as the message. The
  // valid empty file below is the contrast: it succeeds with empty text.
  s = c_frontend_preprocess_to_buffer(&s, nullptr, &sink_, &arena_, &opts_, &out);
  EXPECT_EQ(s.code, 2u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "c_frontend_preprocess_to_buffer");
  pp_result r = preprocess("");
  EXPECT_TRUE(ok(r.status));
  EXPECT_EQ(r.text, "");
}

TEST_F(CPpOutput, ErrorsCarryLineAndColumn) {
  struct row {
    // A std::string and not a char pointer, because the last row builds its 64 KB macro body at
    // run time.
    std::string in;
    // The rows use 5 for faults in the source text and 3 for a header that is not found.
    u32 code;
    const char* message;
  } rows[] = {
      {"a\nb\n  #error stop   here\n", 5, "3:4: #error stop here"},
      {"#if 1\nx\n", 5, "1:1: C preprocessor #if without #endif"},
      {"x\n#else\n", 5, "2:1: C preprocessor #elif, #else or #endif without #if"},
      {"#endif\n", 5, "1:1: C preprocessor #elif, #else or #endif without #if"},
      {"#if 1\n#else\n#elif 1\n#endif\n", 5, "3:1: C preprocessor #elif or #else after #else"},
      {"#if 1\n#else\n#else\n#endif\n", 5, "3:1: C preprocessor #elif or #else after #else"},
      {"#define F(x) x\n\nint y = F(1;\n", 5, "3:9: unterminated C macro call 'F'"},
      {"#define F(x, y) x\nF(1)\n", 5, "2:1: C macro call has the wrong number of arguments 'F'"},
      // Also inside another macro's argument, which is expanded on its own.
      {"#define ID(x) x\n#define F(a, b) a\nID(int x = F(1);)\n", 5,
       "3:12: C macro call has the wrong number of arguments 'F'"},
      {"\n#define S(x) #y\n", 5, "2:1: C macro '#' is not followed by a parameter"},
      {"#define S(x, ...) #x #__VA_ARGS__ # 1\n", 5, "1:1: C macro '#' is not followed by a parameter"},
      {"#define P(a) ## a\n", 5, "1:1: C macro '##' at the edge of a replacement list"},
      {"#define Q a ##\n", 5, "1:1: C macro '##' at the edge of a replacement list"},
      {"#if 1 +\n#endif\n", 5, "1:1: invalid C #if expression"},
      // Division by zero where the operand is evaluated; a misspelt or
      // unknown directive in an active group.
      {"x\n#if 1 / 0\n#endif\n", 5, "2:1: division by zero in preprocessor expression"},
      {"#if 0 || 2 % (1 - 1)\n#endif\n", 5, "1:1: division by zero in preprocessor expression"},
      {"#elif_is_no_word 1\n", 5, "1:1: unknown C preprocessor directive '#elif_is_no_word'"},
      {"#define LIMIT 3\n  #undeff LIMIT\n", 5, "2:3: unknown C preprocessor directive '#undeff'"},
      {"#if 1\n#foo bar\n#endif\n", 5, "2:1: unknown C preprocessor directive '#foo'"},
      {"#if\n#endif\n", 5, "1:1: invalid C #if expression"},
      {"#include x.h\n", 5, "1:1: unsupported C #include operand"},
      {"#include \"\"\n", 5, "1:1: unsupported C #include operand"},
      {"#include <>\n", 5, "1:1: unsupported C #include operand"},
      // A macro operand that cannot be expanded says why.
      {"#define F(x) x\n#include F(\n", 5, "2:1: unterminated C macro call 'F'"},
      {"\n#include \"surely_missing_header.h\"\n", 3, "2:1: C include path not found 'surely_missing_header.h'"},
      {"#include <no/such_header.h>\n", 3, "1:1: C include path not found 'no/such_header.h'"},
      {"#define\n", 5, "1:1: C #define without a macro name"},
      {"#undef 3\n", 5, "1:1: C macro name must be an identifier '3'"},
      {"#undef\n", 5, "1:1: C #undef without a macro name"},
      {"#line 0\n", 5, "1:1: invalid C #line number"},
      {"x /* open\n\n", 5, "1:3: unterminated C comment"},
      {"#define F(x) x\nF(1,\n /* open\n", 5, "3:2: unterminated C comment"},
      // Every level doubles the line, from 64 KB to 64 MiB: the expansion
      // stops at 16 MiB.
      {"#define w " + std::string(65536, 'w') + "\n#define a b b\n#define b c c\n#define c d d\n#define d e e\n"
       "#define e f f\n#define f g g\n#define g h h\n#define h i i\n#define i j j\n#define j w w\n\nx a\n",
       5, "13:1: C macro expansion too large"},
  };
  for (const row& r : rows) {
    pp_result result = preprocess(r.in);
    EXPECT_EQ(result.status.code, r.code) << r.in;
    // Exactly one message is expected, so an error must neither go unreported nor set off further
    // ones. The fatal form also guards the index on the next line.
    ASSERT_EQ(result.messages.size(), 1u) << r.in;
    EXPECT_EQ(result.messages[0], r.message) << r.in;
  }
}

// Random mixtures of directive words, macro syntax, literals, comments and
// line ends: every run ends with a status, never a crash or a hang, and a
// successful text is NUL-terminated.
TEST_F(CPpOutput, RandomTextNeverBreaks) {
  static const char* pieces[] = {"#define ", "#undef ", "#if ", "#ifdef ", "#elif ", "#else", "#endif", "#line ",
                                 "#include ", "#error", "F", "G", "X", "(", ")", ",", "#", "##", "...",
                                 "__VA_ARGS__", "defined", "\"", "'", "/*", "*/", "//", "\\\n", "\n", " ", "1",
                                 "0x", "+", "-", "/", "%", "?", ":", "sizeof", "int", "__LINE__", "_Pragma", "\r\n",
                                 "<", ">", "&&", "!"};
  // A fixed seed gives the same 300 texts on each run, so a failure can be repeated.
  unsigned seed = 12345;
  for (int iteration = 0; iteration < 300; ++iteration) {
    std::string text;
    seed = seed * 1103515245u + 12345u;
    // The shift drops the low bits, which repeat after short periods in a generator of this kind.
    // The result is 0 to 119 pieces, so an empty text can occur as well.
    int count = static_cast<int>((seed >> 8) % 120);
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 8) % (sizeof pieces / sizeof *pieces)];
    }
    reset_parser(false);
    pp_result r = preprocess(text);
    if (ok(r.status)) {
      // Successful output is either empty or made of complete lines, even when the input stops in
      // the middle of a line.
      EXPECT_TRUE(r.text.empty() || r.text.back() == '\n') << text;
    } else {
      // A failed run has to say why; an error code with an empty message is a failure too.
      EXPECT_NE(r.status.message.length, 0u) << text;
    }
  }
}

// Include tests work in a scratch directory holding the headers.
class CPpInclude : public CPpFixture {
 protected:
  void SetUp() override {
    // The base fixture must be set up first, since the tests push include paths into vectors that
    // live in its arena.
    CPpFixture::SetUp();
    dir_ = scratch_dir();
  }
  void file(const std::string& relative, const std::string& text) {
    std::string path = dir_ + "/" + relative;
    // The path contains at least the slash added above, so the search for the last one finds a
    // match. Creating the parent lets tests name headers in subdirectories directly.
    std::string parent = path.substr(0, path.find_last_of('/'));
    std::filesystem::create_directories(parent);
    write_file(path, text);
  }
  std::string dir_;
};

TEST_F(CPpInclude, SearchOrder) {
  // Each header's text names the directory it is in, so the output tells which copy was chosen.
  file("src/a.h", "src_a");
  file("inc/a.h", "inc_a");
  file("inc/b.h", "inc_b");
  file("sys/b.h", "sys_b");
  file("sys/c.h", "sys_c");
  file("inc/d.h", "#include \"e.h\"\n");
  file("inc/e.h", "inc_e");
  // This copy is a decoy next to the main file: d.h lies in inc, so its "e.h" must resolve to
  // inc/e.h. A search that began at the main file would print src_e.
  file("src/e.h", "src_e");
  push(&opts_.include_paths, dir_ + "/inc");
  // The trailing slash is deliberate input: a directory has to work with it and, as with inc,
  // without it.
  push(&opts_.system_include_paths, dir_ + "/sys/");
  // This path is not written to disk; its directory part is what makes src the first place for
  // quoted names.
  std::string main = dir_ + "/src/main.c";
  // Quoted: own directory, -I, -isystem. Angle brackets: -isystem, then -I.
  EXPECT_EQ(preprocess("#include \"a.h\"\n#include \"b.h\"\n#include \"c.h\"\n", main).text, "src_a\ninc_b\nsys_c\n");
  // a.h also exists beside the main file, yet angle brackets pass over that directory and give
  // inc_a. b.h is in both listed directories and comes from sys here, but from inc when quoted.
  EXPECT_EQ(preprocess("#include <a.h>\n#include <b.h>\n#include <c.h>\n", main).text, "inc_a\nsys_b\nsys_c\n");
  // A quoted name inside a header is looked for next to that header first.
  EXPECT_EQ(preprocess("#include \"d.h\"\n", main).text, "inc_e\n");
  // A macro can name the header; text after the closing delimiter is ignored.
  EXPECT_EQ(preprocess("#define H <c.h>\n#include H\n#include \"a.h\" trailing\n", main).text, "sys_c\nsrc_a\n");
}

TEST_F(CPpInclude, BuiltinRootsRelativeToCurrentDirectory) {
  // The three headers lie under core/include/c17 and include/c17 of the working directory and
  // under core/include/c17 of its parent. No include path is pushed, so these roots alone can
  // supply them.
  file("work/core/include/c17/stdio.h", "core_stdio");
  file("work/include/c17/stdlib.h", "plain_stdlib");
  file("core/include/c17/up.h", "parent_core");
  char saved[PATH_MAX];
  // The working directory belongs to the whole process, so it is saved here and restored before
  // the text is checked; otherwise a failed check would leave later tests in the scratch
  // directory.
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((dir_ + "/work").c_str()), 0);
  pp_result r = preprocess("#include <stdio.h>\n#include <stdlib.h>\n#include \"up.h\"\n", "main.c");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(r.text, "core_stdio\nplain_stdlib\nparent_core\n");
}

TEST_F(CPpInclude, GuardsOnceAndRecursion) {
  file("g.h", "#ifndef G_H\n#define G_H\nguarded\n#endif\n");
  file("o.h", "#pragma once\nonce\n");
  file("plain.h", "plain\n");
  file("self.h", "#include \"self.h\"\n");
  // The literal is split because 'b' is a hexadecimal digit and would otherwise be read as part of
  // the \xBF escape. The three bytes are a UTF-8 byte order mark, which must not reach the output.
  file("bom.h", "\xEF\xBB\xBF" "bom\n");
  file("cond.h", "#if 1\nopen\n");
  file("mac.h", "#define FROM_HEADER 9\n#define SPLIT 1 + \\\n 2\n");
  std::string main = dir_ + "/main.c";
  EXPECT_EQ(preprocess("#include \"g.h\"\n#include \"g.h\"\n#include \"o.h\"\n#include \"./o.h\"\n"
                       "#include \"plain.h\"\n#include \"plain.h\"\n#include \"bom.h\"\n",
                       main)
                .text,
            "guarded\nonce\nplain\nplain\nbom\n");
  // Macros from a header stay defined after the #include. SPLIT is continued over two lines, and
  // the spaces around the splice become one, which gives 1 + 2.
  EXPECT_EQ(preprocess("#include \"mac.h\"\nFROM_HEADER SPLIT\n", main).text, "9 1 + 2\n");
  pp_result self = preprocess("#include \"self.h\"\n", main);
  EXPECT_EQ(self.status.code, 5u);
  ASSERT_EQ(self.messages.size(), 1u);
  // The first position is the #include in the main file, the second is inside the header. However
  // deep the recursion went, self.h is named once.
  EXPECT_EQ(self.messages[0], "1:1: " + dir_ + "/self.h:1:1: C include nesting too deep");
  pp_result cond = preprocess("x\n#include \"cond.h\"\n#endif\n", main);
  EXPECT_EQ(cond.status.code, 5u);
  ASSERT_EQ(cond.messages.size(), 1u);
  // A conditional must close in the file that opened it, so the #endif in the main file does not
  // rescue cond.h. Position 2:1 is the #include, and 1:1 is the open #if in the header.
  EXPECT_EQ(cond.messages[0], "2:1: " + dir_ + "/cond.h:1:1: C preprocessor #if without #endif");
}

TEST_F(CPpInclude, FileAndLineInsideHeaders) {
  // The empty first line puts __LINE__ on 2, so a count that failed to restart or skipped blank
  // lines would show.
  file("h.h", "\nin __FILE__ __LINE__\n");
  std::string main = dir_ + "/main.c";
  pp_result r = preprocess("#include \"h.h\"\nout __FILE__ __LINE__\n", main);
  EXPECT_EQ(r.text, "in \"" + dir_ + "/h.h\" 2\nout \"" + main + "\" 2\n");
}

}  // namespace
}  // namespace korvex::test
