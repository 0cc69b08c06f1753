// Whole C programs from tests/e2e/c compiled by the C front end, optimized at
// -O2 (the whole-program tests of tests/e2e cover the default level), taken
// through the back end to an object, linked by korvex with its run-time
// object and run under wine; standard output and exit code must match the
// expectations beside each program. KORVEX_C_E2E_LEVEL selects another level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/pipeline_object.h"
#include "frontend/c/c_frontend.h"
#include "ir/ir_verifier.h"
#include "ir/optimizer.h"
#include "ir/pass_manager.h"
#include "object/coff_writer.h"
#include "support/source_manager.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Runs while googletest registers the parameterized tests, outside every test body, so it cannot
// assert anything. Each .c file that an object-only link can handle gives its stem, say "loops"
// for loops.c, and from that stem the test rebuilds the paths of the source and of the
// expectations beside it.
std::vector<std::string> c_programs() {
  std::vector<std::string> names;
  std::filesystem::path dir = std::filesystem::path(KORVEX_SOURCE_DIR) / "tests/e2e/c";
  // directory_iterator throws on a directory that does not exist; returning the empty list instead
  // just generates no CProgram tests.
  if (!std::filesystem::exists(dir)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // In the condition below, rfind with position 0 can match at index 0 only, which makes it a
    // prefix test: "pp_x.c" gives 0 and is skipped, "app_x.c" gives npos and stays.
    std::string file = entry.path().filename().string();
    // pp_ programs need their command-line macros and program_ programs the
    // start routine of a C program's link, which an object-only link does
    // not add.
    if (entry.path().extension() != ".c" || file.rfind("pp_", 0) == 0 || file.rfind("program_", 0) == 0) continue;
    // A program with further sources (<name>.inputs/), options of its own
    // (<name>.flags) or standard input (<name>.input) needs the driver and
    // the whole-program runner.
    std::string name = entry.path().stem().string();
    // A .expected or .exitcode file does not exclude a program, as the test body reads those two
    // itself.
    if (!std::filesystem::exists(dir / (name + ".inputs")) && !std::filesystem::exists(dir / (name + ".flags")) &&
        !std::filesystem::exists(dir / (name + ".input")))
      names.push_back(name);
  }
  // The directory is iterated in no specified order; sorting keeps the order of the tests the same
  // from run to run and between machines.
  std::sort(names.begin(), names.end());
  return names;
}

std::string source_path(const std::string& name) {
  return (std::filesystem::path(KORVEX_SOURCE_DIR) / "tests/e2e/c" / (name + ".c")).string();
}

// Holds no state of its own; the parameter is a stem from c_programs().
class CProgram : public ::testing::TestWithParam<std::string> {};

// Every stage up to the object file runs inside the test process through the library calls, so a
// failure points at its stage. Only the link goes through the korvex binary, and only the result
// runs under wine.
TEST_P(CProgram, RunsWithItsExpectedOutputAndExitCode) {
  const std::string name = GetParam();
  const std::string dir = std::string(KORVEX_SOURCE_DIR) + "/tests/e2e/c/";
  std::string text = test::read_file(source_path(name));

  comp_status s{};
  arena memory{};
  ASSERT_OK(arena_init(&s, &memory, 0));
  diagnostic_sink sink{};
  ASSERT_OK(diagnostic_sink_init(&s, &sink, &memory));
  source_manager sources{};
  ASSERT_OK(source_manager_init(&s, &sources, &memory));
  // Every program is registered under this same name, not its path on disk; the real name returns
  // further down for the object, the executable and the expectation files.
  string_view file_name = sv("program.c");
  // Points into the buffer of text and copies nothing, so text has to stay alive and unchanged for
  // as long as the view is read.
  string_view body{text.data(), text.size()};
  u32 id = 0;
  ASSERT_OK(source_manager_add_virtual(&s, &sources, &file_name, &body, &id));
  ir_module module{};
  string_view module_name = sv("program");
  ASSERT_OK(ir_module_init(&s, &module, &memory, &module_name));

  // The compiler's own headers, as an installed compiler finds them.
  options opts{};
  ASSERT_OK(options_init(&s, &opts, &memory));
  // Kept in a variable of its own because the view pushed below points into it; a temporary would
  // be gone after that statement.
  std::string headers = std::string(KORVEX_SOURCE_DIR) + "/include/c17";
  ASSERT_OK(options_push_string(&s, &opts.c.include_paths, sv(headers.c_str()), "-I"));
  // The status is not asserted at once: the records of the sink are gathered first, so that a
  // failure prints the diagnostics along with the message.
  s = c_frontend_build_ir_with_options(&s, source_manager_get(&sources, id), &sink, &module, &opts.c);
  std::string diags;
  for (u64 i = 0; i < sink.records.count; ++i) {
    const diagnostic* d = vector_get<diagnostic>(&sink.records, i);
    diags += std::string(d->message.data, d->message.length) + " @" + std::to_string(d->span.start) + "\n";
  }
  // The status and the sink are checked separately, so an error recorded in the sink fails the
  // test even when the front end returned an ok status.
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length) << "\n" << diags;
  ASSERT_EQ(sink.error_count, 0u) << diags;
  // The verifier has a status of its own, which leaves s as the front end and the optimizer set
  // it. The assignment sits inside the assertion so that the failure text can read the message
  // from v.
  comp_status v{};
  ASSERT_TRUE(comp_status_is_ok(&(v = ir_verify_module(&v, &module)))) << std::string(v.message.data, v.message.length);

  // Unset means level 2. atoi turns "1" into 1, and both "0" and text that does not start with a
  // number into 0, which skips the optimizer altogether.
  const char* level_text = std::getenv("KORVEX_C_E2E_LEVEL");
  const u32 level = level_text ? static_cast<u32>(std::atoi(level_text)) : 2;
  if (level) {
    pass_manager manager{};
    optimizer opt{};
    // The order matters: the optimizer is initialised on the manager, then given its default
    // passes, and only then run on the module.
    ASSERT_TRUE(comp_status_is_ok(&(s = pass_manager_init(&s, &manager, &memory))));
    ASSERT_TRUE(comp_status_is_ok(&(s = optimizer_init(&s, &opt, &manager, level))));
    ASSERT_TRUE(comp_status_is_ok(&(s = optimizer_build_default(&s, &opt))));
    s = optimizer_run(&s, &opt, &module);
    ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
    // The module passed the same verification before the optimizer ran, so a failure here means
    // that a pass broke it, not the front end.
    ASSERT_TRUE(comp_status_is_ok(&(v = ir_verify_module(&v, &module)))) << std::string(v.message.data, v.message.length);
    optimizer_dispose(&opt);
  }
  target_info target = target_get_default_x64_windows();
  machine_module machine{};
  s = pipeline_codegen_module(&s, &memory, &target, &module, &machine, 0, 1);
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  coff_object object{};
  s = pipeline_build_object(&s, &memory, &machine, &module, nullptr, &object);
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  std::string work = test::scratch_dir();
  std::string obj = work + "/" + name + ".obj", exe = work + "/" + name + ".exe";
  coff_writer writer{};
  ASSERT_OK(coff_writer_init(&s, &writer, &memory));
  string_view path = sv(obj.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(s = coff_writer_write_object(&s, &writer, &object, &path))));
  coff_writer_dispose(&writer);
  coff_object_dispose(&object);
  machine_module_dispose(&machine);
  ir_module_dispose(&module);
  options_dispose(&opts);
  source_manager_dispose(&sources);
  diagnostic_dispose(&sink);
  // Comes last because the sink, the sources, the module, the options and the writer were all
  // initialised with this arena.
  arena_dispose(&memory);

  // The input is a finished object, so the driver compiles no C here. From this point on the test
  // works with files alone, and the in-memory state above is already disposed.
  auto linked = test::run_korvex({obj, "-o", exe}, work);
  ASSERT_EQ(linked.exit_code, 0) << linked.out << linked.err;
  auto run = test::run_wine(exe);
  // A program without a .exitcode file must exit with 0. stoi stops at the first character after
  // the number, so a newline at the end of the file does no harm.
  int expected_exit = 0;
  if (std::filesystem::exists(dir + name + ".exitcode")) expected_exit = std::stoi(test::read_file(dir + name + ".exitcode"));
  EXPECT_EQ(run.exit_code, expected_exit) << run.out;
  // Without a .expected file only the exit code is checked. With one, the whole output must be
  // equal, line ends included.
  if (std::filesystem::exists(dir + name + ".expected")) {
    EXPECT_EQ(run.out, test::read_file(dir + name + ".expected"));
  }
}

// The stem becomes the last part of the test's name, which googletest allows to hold only letters,
// digits and underscores, so a new program's file name must keep to these.
INSTANTIATE_TEST_SUITE_P(CPrograms, CProgram, ::testing::ValuesIn(c_programs()),
                         [](const auto& info) { return info.param; });


// Records cross the boundary to code built by mingw gcc in both directions:
// the same layout, by-value records that the callee may change without
// touching the caller's object, records returned in registers or through a
// hidden pointer, and callbacks. The program built by korvex and linked with
// a gcc-built object prints what the program built wholly by gcc prints.
TEST(CInterop, RecordsCrossToCodeBuiltByMingwGcc) {
  // Without the cross compiler there is neither a foreign object nor a reference to compare with,
  // so the test is skipped, not failed.
  const std::string gcc = test::find_tool("x86_64-w64-mingw32-gcc");
  if (gcc.empty()) GTEST_SKIP() << "no mingw gcc";
  const std::string dir = test::scratch_dir();
  // Pasted into both sources so that the two compilers lay out the same declarations. tagged takes
  // 8 bytes and fits a register; big and mix take 32 each and travel through memory. mix has e at
  // offset 24 and wrap has t at 4, so the layout number is 8 * 1000000 + 32 * 10000 + 24 * 100 + 4
  // = 8322404.
  const std::string shared =
      "struct tagged { int x; char tag[4]; };\n"
      "struct big { int a[8]; };\n"
      "struct mix { char c; double d; short s; int i; char e; };\n"
      "struct wrap { char c; struct tagged t; };\n";
  // The callees write to their by-value parameters on purpose. other_poke returns 99 + 8 = 107
  // while main must still see b.a[0] as 1. other_call_back gets 2 + 7 = 9 from local_poke and
  // returns 9 * 1000 + 1 = 9001; a callback that wrote through to its caller's record would make
  // it 9007.
  test::write_file(dir + "/other.c", shared +
      "int other_layout(void) {\n"
      "  return sizeof(struct tagged) * 1000000 + sizeof(struct mix) * 10000 +\n"
      "         __builtin_offsetof(struct mix, e) * 100 + __builtin_offsetof(struct wrap, t);\n"
      "}\n"
      "int other_poke(struct big b) { b.a[0] = 99; return b.a[0] + b.a[7]; }\n"
      "struct big other_make(int seed) {\n"
      "  struct big b;\n"
      "  for (int i = 0; i < 8; i++) b.a[i] = seed * i;\n"
      "  return b;\n"
      "}\n"
      "int other_sum_mix(struct mix m) { return m.c + (int)(m.d * 10) + m.s + m.i + m.e; }\n"
      "struct tagged other_retag(struct tagged t, char c) { t.tag[0] = c; t.x++; return t; }\n"
      "int other_call_back(int (*f)(struct big), struct big b) { int r = f(b); return r * 1000 + b.a[0]; }\n"
      "int other_call_maker(struct big (*f)(int), struct mix (*g)(void)) {\n"
      "  struct big b = f(5);\n"
      "  struct mix m = g();\n"
      "  return b.a[7] * 100 + m.i + m.e;\n"
      "}\n");
  // main prints each result beside the caller's own copy, so a record changed across the call
  // shows in the output. The maker line covers records returned by korvex code to gcc code: 12 *
  // 100 + 40 + 5 = 1245.
  test::write_file(dir + "/main.c", "#include <stdio.h>\n" + shared +
      "int other_layout(void);\n"
      "int other_poke(struct big b);\n"
      "struct big other_make(int seed);\n"
      "int other_sum_mix(struct mix m);\n"
      "struct tagged other_retag(struct tagged t, char c);\n"
      "int other_call_back(int (*f)(struct big), struct big b);\n"
      "int other_call_maker(struct big (*f)(int), struct mix (*g)(void));\n"
      "static int local_poke(struct big b) { b.a[0] = 7; return b.a[1] + b.a[0]; }\n"
      "static struct big maker(int seed) {\n"
      "  struct big b;\n"
      "  for (int i = 0; i < 8; i++) b.a[i] = seed + i;\n"
      "  return b;\n"
      "}\n"
      "static struct mix mixer(void) { struct mix m = {1, 2.5, 3, 40, 5}; return m; }\n"
      "int main(void) {\n"
      "  int mine = sizeof(struct tagged) * 1000000 + sizeof(struct mix) * 10000 +\n"
      "             __builtin_offsetof(struct mix, e) * 100 + __builtin_offsetof(struct wrap, t);\n"
      "  printf(\"layout %d %d\\n\", mine, other_layout());\n"
      "  struct big b;\n"
      "  for (int i = 0; i < 8; i++) b.a[i] = i + 1;\n"
      "  int poked = other_poke(b);\n"
      "  printf(\"poke %d %d\\n\", poked, b.a[0]);\n"
      "  struct big made = other_make(3);\n"
      "  printf(\"make %d %d\\n\", made.a[1], made.a[7]);\n"
      "  struct mix m = {'A', 1.5, 2, 30, 4};\n"
      "  printf(\"mix %d %d\\n\", other_sum_mix(m), m.i);\n"
      "  struct tagged t = {9, \"abc\"};\n"
      "  struct tagged r = other_retag(t, 'z');\n"
      "  printf(\"retag %d %s %d %s\\n\", r.x, r.tag, t.x, t.tag);\n"
      "  printf(\"callback %d %d\\n\", other_call_back(local_poke, b), b.a[0]);\n"
      "  printf(\"maker %d\\n\", other_call_maker(maker, mixer));\n"
      "  return 0;\n"
      "}\n");
  // Built once and linked unchanged at both levels below, so only korvex's side of the boundary
  // varies.
  test::command_result object = test::run_command({gcc, "-O1", "-c", dir + "/other.c", "-o", dir + "/other.o"});
  ASSERT_EQ(object.exit_code, 0) << object.err;
  test::command_result reference =
      test::run_command({gcc, "-O1", dir + "/main.c", dir + "/other.c", "-o", dir + "/reference.exe"});
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  const std::string expected = test::run_wine(dir + "/reference.exe").out;
  // Guards the comparison: if the reference printed nothing or stopped early, an equally broken
  // korvex program could match it. "callback" starts the last line but one.
  ASSERT_NE(expected.find("callback"), std::string::npos) << expected;
  // The calling convention has to hold both for plain code and after optimization. Each round
  // overwrites main.exe.
  for (const char* level : {"-O0", "-O2"}) {
    test::command_result built = test::run_korvex({level, "main.c", "other.o", "-o", "main.exe"}, dir);
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
    test::command_result run = test::run_wine(dir + "/main.exe");
    EXPECT_EQ(run.exit_code, 0) << level;
    EXPECT_EQ(run.out, expected) << level;
  }
}


// Invalid C is refused with a diagnostic naming the file, line and column,
// also when headers were included before it, and no program is written.
TEST(CDiagnostics, InvalidProgramsAreRefusedAtTheirPosition) {
  struct invalid_case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"#include <stdio.h>\n#include <limits.h>\nint a[-1];\nint main(void) { return 0; }\n",
       "bad.c:3:7: error: C array size must be a positive constant expression"},
      {"#include <stdio.h>\nstruct S { struct S s; };\nint main(void) { return 0; }\n",
       "bad.c:2:21: error: C object has incomplete type"},
      {"#include <stdio.h>\nint main(void) {\n  switch (1) { case 1: case 1: break; }\n  return 0;\n}\n",
       "bad.c:3:24: error: duplicate C case value"},
      {"#include <stdio.h>\nint f(int x);\nint main(void) {\n  return f(1, 2);\n}\n",
       "bad.c:4:15: error: too many arguments in C call"},
      {"#include <stdio.h>\nint f(int x, int y);\nint main(void) {\n  return f(1);\n}\n",
       "bad.c:4:13: error: too few arguments in C call"},
      {"#include <stdio.h>\nint main(void) {\n  int x = 1;\n  return *x;\n}\n",
       "bad.c:4:10: error: C dereference of a non-pointer value"},
      {"#include <stdio.h>\nint main(void) {\n  int x = 1;\n  return x[1];\n}\n",
       "bad.c:4:11: error: subscripted value is neither array nor pointer"},
      {"#include <stdio.h>\nint main(void) {\n  int v = 1 @ 2;\n  return v;\n}\n",
       "bad.c:3:13: error: unexpected character in C source"},
      {"#include <stdio.h>\nint main(void) {\n  printf(\"%5d\\n\", 1);\n  return 0;\n}\n",
       "bad.c:3:10: error: unsupported printf conversion in the printf intrinsic"},
      {"#include <stdio.h>\nint x = 1;\nint x = 2;\nint main(void) { return x; }\n",
       "bad.c:3:5: error: C file-scope name defined twice"},
  };
  const std::string dir = test::scratch_dir();
  for (const invalid_case& c : cases) {
    test::write_file(dir + "/bad.c", c.source);
    // The cases share one directory, so an executable left by an earlier case would otherwise be
    // taken for this one's output. On the first round there is usually nothing to remove, and the
    // result is ignored.
    std::remove((dir + "/bad.exe").c_str());
    // Asks for a complete program, without -c, so the check below covers the linked executable and
    // not just an object.
    test::command_result r = test::run_korvex({"bad.c", "-o", "bad.exe"}, dir);
    EXPECT_NE(r.exit_code, 0) << c.source;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err << "\nwanted: " << c.expected;
    EXPECT_FALSE(test::file_exists(dir + "/bad.exe")) << c.source;
  }
}

}  // namespace
}  // namespace korvex
