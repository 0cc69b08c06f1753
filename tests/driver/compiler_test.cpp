#include "driver/compiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include "test_status.h"

namespace korvex {
namespace {

// Text written to a temporary stream.
template <typename F>
std::string capture(F write) {
  std::FILE* f = std::tmpfile();
  write(f);
  std::string text;
  std::rewind(f);
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

struct sink_fixture {
  arena a{};
  diagnostic_sink sink{};
  sink_fixture() {
    comp_status s{};
    EXPECT_OK(arena_init(&s, &a, 4096));
    EXPECT_OK(diagnostic_sink_init(&s, &sink, &a));
  }
  ~sink_fixture() {
    diagnostic_dispose(&sink);
    arena_dispose(&a);
  }
  void add(u32 severity) {
    diagnostic d{};
    d.severity = severity;
    d.message = sv("m");
    comp_status s{};
    ASSERT_OK(diagnostic_emit(&s, &sink, &d));
  }
};

// Notes that memory ran out for the life of one test.
struct memory_ran_out {
  memory_ran_out() { memory_note_exhausted(); }
  ~memory_ran_out() { memory_clear_exhausted(); }
};

TEST(DriverCompiler, ExitCodeForEveryStatus) {
  // Status code -> exit code with an empty sink, once memory ran out.
  memory_ran_out noted;
  const int expected[] = {0, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1};
  for (u32 code = 0; code <= 12; ++code) {
    sink_fixture f;
    comp_status s{code, 0, sv("x")};
    EXPECT_EQ(compiler_exit_code(&s, &f.sink), expected[code]) << code;
  }
}

// The code of an allocation failure that no allocator noted was chosen by a
// caller for another failure: the compile failed, exit code 1.
TEST(DriverCompiler, NoMemoryCodeWithoutTheNoteExitsOne) {
  memory_clear_exhausted();
  sink_fixture f;
  comp_status s{STATUS_NO_MEMORY, 0, sv("x")};
  EXPECT_EQ(compiler_exit_code(&s, &f.sink), 1);
  f.add(DIAG_ERROR);
  EXPECT_EQ(compiler_exit_code(&s, &f.sink), 1);
}

TEST(DriverCompiler, ExitCodeWithDiagnostics) {
  struct {
    u32 code;
    std::vector<u32> severities;
    int exit_code;
  } cases[] = {
      {0, {1, 1, 0}, 0},     // warnings and notes never fail a run
      {0, {2}, 1},           // ok status with an error: 1
      {0, {1, 2}, 1},
      {2, {2}, 3},           // usage error
      {2, {2, 3}, 2},        // a fatal beats the status code
      {0, {3}, 2},
      {7, {0, 3, 1}, 2},
      {1, {1}, 2},
      {10, {2}, 1},
  };
  memory_ran_out noted;
  for (const auto& c : cases) {
    sink_fixture f;
    for (u32 severity : c.severities) f.add(severity);
    comp_status s{c.code, 0, sv("x")};
    EXPECT_EQ(compiler_exit_code(&s, &f.sink), c.exit_code) << c.code;
  }
}

TEST(DriverCompiler, SeverityNames) {
  EXPECT_STREQ(compiler_diag_severity_name(0), "note");
  EXPECT_STREQ(compiler_diag_severity_name(1), "warning");
  EXPECT_STREQ(compiler_diag_severity_name(2), "error");
  EXPECT_STREQ(compiler_diag_severity_name(3), "fatal");
  EXPECT_STREQ(compiler_diag_severity_name(4), "diagnostic");
  EXPECT_STREQ(compiler_diag_severity_name(0xFFFFFFFFu), "diagnostic");
}

TEST(DriverCompiler, DiagnosticLinesWithAndWithoutPosition) {
  compiler c;
  comp_status s{};
  s = compiler_init(&s, &c);
  ASSERT_TRUE(comp_status_is_ok(&s));
  pipeline* p = &c.pipeline;
  string_view name = sv("dir/prog.c");
  string_view text = sv("int x;\n  bad here\n");
  u32 id = 0;
  ASSERT_OK(source_manager_add_virtual(&s, &p->sources, &name, &text, &id));
  text_span at{id, 9, 12};
  ASSERT_OK(pipeline_emit_diag(&s, p, &at, "first"));
  text_span none{0, 0, 0};
  ASSERT_OK(pipeline_emit_diag(&s, p, &none, "second"));
  text_span unknown{42, 0, 0};
  ASSERT_OK(pipeline_emit_diag(&s, p, &unknown, "third"));
  diagnostic warning{};
  warning.severity = 1;
  warning.span = text_span{id, 0, 0};
  warning.message = sv("careful");
  ASSERT_OK(diagnostic_emit(&s, &p->diagnostics, &warning));
  diagnostic nameless{};
  nameless.severity = 3;
  ASSERT_OK(diagnostic_emit(&s, &p->diagnostics, &nameless));
  // Bytes that do not print, a zero byte among them, are shown, not sent.
  diagnostic raw{};
  raw.severity = 2;
  raw.message = string_view{"a\0b\x1b[2Jc\x7f\td\xc3\xa9", 13};
  ASSERT_OK(diagnostic_emit(&s, &p->diagnostics, &raw));
  // A byte that is no part of a well-formed UTF-8 character (a Latin-1
  // letter, an overlong form, a surrogate) is shown too; a character
  // written in UTF-8 prints as it is.
  diagnostic latin{};
  latin.severity = 2;
  latin.message = sv("caf\xe9 \xc0\xaf \xf0\x9f\x98\x80 \xed\xa0\x80 \xf4\x90\x80\x80");
  ASSERT_OK(diagnostic_emit(&s, &p->diagnostics, &latin));

  std::string out = capture([&](std::FILE* f) { compiler_write_diagnostics(f, p); });
  EXPECT_EQ(out,
            "dir/prog.c:2:3: error: first\n"
            "error: second\n"
            "error: third\n"
            "dir/prog.c:1:1: warning: careful\n"
            "fatal: \n"
            "error: a\\x00b\\x1b[2Jc\\x7f\\x09d\xc3\xa9\n"
            "error: caf\\xe9 \\xc0\\xaf \xf0\x9f\x98\x80 \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80\n");
  compiler_dispose(&c);
  EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_diagnostics(f, nullptr); }), "");
}

TEST(DriverCompiler, StatusLine) {
  comp_status failed{10, 0, sv("linker failed")};
  EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, &failed); }), "error: linker failed\n");
  comp_status empty_message{4, 0, string_view{nullptr, 0}};
  EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, &empty_message); }), "");
  // An allocation failure says so and names no routine; the same code with
  // no allocation failed says what its status says.
  comp_status memory{1, 0, sv("vector_push")};
  EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, &memory); }), "error: vector_push\n");
  {
    memory_ran_out noted;
    EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, &memory); }), "error: out of memory\n");
    comp_status said{1, 0, sv("C preprocessor out of memory")};
    EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, &said); }), "error: out of memory\n");
  }
  comp_status raw{4, 2, sv("error: cannot open 'a\nb': No such file or directory")};
  EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, &raw); }),
            "error: cannot open 'a\\x0ab': No such file or directory\n");
  comp_status ok{0, 0, sv("fine")};
  EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, &ok); }), "");
  EXPECT_EQ(capture([&](std::FILE* f) { compiler_write_status(f, nullptr); }), "");
}

TEST(DriverCompiler, NullRecords) {
  comp_status s{};
  EXPECT_EQ(compiler_init(&s, nullptr).code, 2u);
  EXPECT_EQ(compiler_compile(nullptr, 0, nullptr), 2);
  compiler_dispose(nullptr);
}

// One whole compile in process: the record's lifecycle and the exit code.
TEST(DriverCompiler, CompileReturnsExitCode) {
  compiler c;
  comp_status s{};
  s = compiler_init(&s, &c);
  ASSERT_TRUE(comp_status_is_ok(&s));
  char program[] = "korvex";
  char option[] = "-Q";
  char* argv[] = {program, option, nullptr};
  EXPECT_EQ(compiler_compile(&c, 2, argv), 3);
  compiler_dispose(&c);
  EXPECT_EQ(c.arena.first, nullptr);
}

}  // namespace
}  // namespace korvex
