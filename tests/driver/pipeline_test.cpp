/*
 * Calls the compile driver's helper functions directly and compares the values, status codes and
 * texts they return. Most tests build a `fixture`, which parses a command line into a compiler
 * record, and pass its options or pipeline to the function under test. Tables of cases cover the
 * rules for paths, output conflicts and imports, while tests that need files work in a scratch
 * directory or on /dev/full. In these tests status 2 stands for refused arguments and 4 for a file
 * that could not be opened or written.
 */
#include "driver/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/compiler.h"
#include "driver/pipeline_entry.h"
#include "driver/pipeline_inputs.h"
#include "driver/pipeline_link.h"
#include "driver/pipeline_outputs.h"
#include "driver/pipeline_paths.h"
#include "driver/pipeline_road.h"
#include "driver/pipeline_secondary.h"
#include "driver/pipeline_stats.h"
#include "runtime_library/runtime.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// A view with null data becomes an empty string, because std::string must not be built from a null
// pointer with a length.
std::string view_text(string_view v) { return v.data ? std::string(v.data, v.length) : std::string(); }

// A compiler record with its options parsed from `args`.
struct fixture {
  compiler c{};
  // Keeps the result of parsing, apart from the local status used for initialisation, so that a
  // test can check it afterwards.
  comp_status status{};
  explicit fixture(std::vector<std::string> args = {}) {
    comp_status s{};
    EXPECT_OK(compiler_init(&s, &c));
    // Parsing expects the program name first. It is inserted before the pointers are collected,
    // since an insertion may move the strings and leave earlier pointers dangling.
    args.insert(args.begin(), "korvex");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_OK(options_parse(&status, &c.pipeline.options, static_cast<int>(argv.size()), argv.data(),
                  &c.pipeline.diagnostics));
  }
  ~fixture() { compiler_dispose(&c); }
  pipeline* p() { return &c.pipeline; }
  // The diagnostics are printed to a temporary file and read back, so tests compare the very text
  // a user would see. The rewind is required between writing and reading the same stream.
  std::string diagnostics() {
    std::FILE* f = std::tmpfile();
    compiler_write_diagnostics(f, &c.pipeline);
    std::rewind(f);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
  }
};

// The expected numbers are the values of pipeline_input_kind. The last suffix of the last path
// component decides: "a.c.obj" is an object, and the dot in "dir.c/file" does not count. A name
// with no suffix, "-" included, falls back to 1, the same kind as ".b64".
TEST(DriverPipeline, ClassifyBySuffix) {
  struct {
    const char* path;
    u32 kind;
  } cases[] = {
      {"a.obj", 3},       {"a.o", 3},          {"lib.a", 4},       {"k.lib", 4},     {"x.asm", 2},
      {"x.s", 2},         {"x.S", 2},          {"p.b64", 1},       {"p.pb", 5},      {"p.bas", 5},
      {"p.pba", 5},       {"p.basic", 5},      {"p.pbas", 5},      {"t.pil", 6},     {"m.c", 7},
      {"m.h", 7},         {"noext", 1},        {"-", 1},           {"dir.c/file", 1}, {"a.c.obj", 3},
      {"a.obj.c", 7},
      // Suffixes are matched without regard to case, as Windows names files.
      {"M.C", 7},         {"x.OBJ", 3},        {"LIB.A", 4},       {"K.Lib", 4},     {"x.ASM", 2},
      {"PROG.BAS", 5},    {"p.Pb", 5},         {"P.BASIC", 5},     {"W.B64", 1},     {"T.PIL", 6},
      {"M.H", 7},         {"A.O", 3},          {"sub.C/file", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(pipeline_classify_input(sv(c.path)), c.kind) << c.path;
  for (pipeline_input_kind kind : {PIPELINE_INPUT_B64, PIPELINE_INPUT_BASIC, PIPELINE_INPUT_PILOT, PIPELINE_INPUT_C})
    EXPECT_TRUE(pipeline_is_high_level_input_kind(kind));
  // 2, 3 and 4 are assembly, objects and libraries in the table above; 0 and 8 lie just outside
  // the kinds it uses and must be refused too.
  for (u32 kind : {0u, 2u, 3u, 4u, 8u})
    EXPECT_FALSE(pipeline_is_high_level_input_kind(static_cast<pipeline_input_kind>(kind))) << kind;
  EXPECT_TRUE(pipeline_is_source_path(sv("a.c")));
  EXPECT_FALSE(pipeline_is_source_path(sv("a.s")));
}

// The text from the last dot is replaced, provided the dot comes after the last slash or
// backslash; otherwise the suffix is appended. So "a.tar.gz" loses just ".gz", and "dir.x/a" keeps
// its directory's dot and gains ".obj".
TEST(DriverPipeline, ReplaceExtension) {
  struct {
    const char* path;
    const char* suffix;
    const char* expected;
  } cases[] = {
      {"a.c", ".obj", "a.obj"},
      {"dir/a.c", ".exe", "dir/a.exe"},
      {"dir.x/a", ".obj", "dir.x/a.obj"},
      {"dir.x\\a", ".obj", "dir.x\\a.obj"},
      {"a.tar.gz", ".obj", "a.tar.obj"},
      {"noext", ".ir.txt", "noext.ir.txt"},
      {".c", ".obj", ".obj"},  // only dot first: the suffix alone
      {"dir/.c", ".obj", "dir/.obj"},
      {"a.", ".obj", "a.obj"},
      {"", ".obj", ".obj"},
  };
  for (const auto& c : cases) EXPECT_EQ(pipeline_replace_extension(sv(c.path), c.suffix), c.expected) << c.path;
}

// The last argument says whether -o may name this output. With false the name is derived from the
// input even though -o was given, as a run with several outputs needs.
TEST(DriverPipeline, ChooseOutputPath) {
  fixture with_output({"-o", "out/o.bin"});
  fixture without;
  EXPECT_EQ(pipeline_choose_output_path(&with_output.p()->options, sv("a.c"), ".obj", true), "out/o.bin");
  EXPECT_EQ(pipeline_choose_output_path(&with_output.p()->options, sv("a.c"), ".obj", false), "a.obj");
  EXPECT_EQ(pipeline_choose_output_path(&without.p()->options, sv("a.c"), ".obj", true), "a.obj");
  // An empty input gives an empty path here, unlike pipeline_replace_extension, which would return
  // ".obj".
  EXPECT_EQ(pipeline_choose_output_path(&without.p()->options, sv(""), ".obj", true), "");
}

// A null label still prints a line, padded so that the counts stay in their column, while null
// counts print nothing. That is why four calls give three lines.
TEST(DriverPipeline, StatsLines) {
  pipeline_ir_counts ir{2, 5, 17};
  pipeline_machine_counts mir{1, 3, 40, 6};
  std::FILE* f = std::tmpfile();
  pipeline_print_ir_stats(f, "frontend", &ir);
  pipeline_print_ir_stats(f, nullptr, &ir);
  pipeline_print_machine_stats(f, "codegen", &mir);
  pipeline_print_ir_stats(f, "optimized", nullptr);
  std::rewind(f);
  char buffer[1024] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n),
            "  IR stats frontend     functions=2 blocks=5 instructions=17\n"
            "  IR stats              functions=2 blocks=5 instructions=17\n"
            "  MIR stats codegen     functions=1 blocks=3 instructions=40 frame_objects=6\n");
}

// The match is exact: a different case or a leading underscore gives 0, the rank of a name that is
// no entry point. "main" ranks above "PBMAIN", and that above "pilot_main".
TEST(DriverPipeline, EntryRank) {
  EXPECT_EQ(pipeline_entry_symbol_rank(sv("main")), 3);
  EXPECT_EQ(pipeline_entry_symbol_rank(sv("PBMAIN")), 2);
  EXPECT_EQ(pipeline_entry_symbol_rank(sv("pilot_main")), 1);
  EXPECT_EQ(pipeline_entry_symbol_rank(sv("Main")), 0);
  EXPECT_EQ(pipeline_entry_symbol_rank(sv("_main")), 0);
}

TEST(DriverPipeline, ArgumentChecks) {
  comp_status s{};
  EXPECT_EQ(pipeline_init(&s, nullptr, nullptr).code, 2u);
  EXPECT_EQ(pipeline_run(&s, nullptr, 0, nullptr).code, 2u);
  EXPECT_EQ(pipeline_emit_diag(&s, nullptr, nullptr, "x").code, 2u);
  // There is no result to check; the test passes this step if the call returns.
  pipeline_dispose(nullptr);
  fixture f;
  // Here the pipeline is valid and the other arguments are empty or null. The status message is
  // the name of the refusing function, which tells this refusal from a failure inside the link.
  EXPECT_EQ(pipeline_link_outputs(&s, f.p(), sv(""), sv(""), nullptr, sv(""), nullptr).code, 2u);
  EXPECT_EQ(view_text(s.message), "pipeline_link_outputs");
  std::string bytes;
  // The four calls take turns at one bad argument each: an empty source path, a null pipeline, an
  // empty object path and again a null pipeline.
  EXPECT_EQ(pipeline_compile_high_level_input_to_object(&s, f.p(), sv(""), sv("a.obj"), &bytes).code, 2u);
  EXPECT_EQ(pipeline_compile_high_level_input_to_object(&s, nullptr, sv("a.c"), sv("a.obj"), &bytes).code, 2u);
  EXPECT_EQ(pipeline_assemble_file(&s, f.p(), sv("a.asm"), sv(""), &bytes).code, 2u);
  EXPECT_EQ(pipeline_assemble_file(&s, nullptr, sv("a.asm"), sv("a.obj"), &bytes).code, 2u);
}

TEST(DriverPipeline, AssembleFileReportsMissingSource) {
  fixture f;
  std::string dir = test::scratch_dir();
  std::string path = dir + "/none.asm";
  comp_status s{};
  std::string bytes;
  // The status is passed in and also assigned from the result. The message must hold the full path
  // and the system's reason, as it is shown to the user unchanged.
  s = pipeline_assemble_file(&s, f.p(), sv(path.c_str()), sv("none.obj"), &bytes);
  EXPECT_EQ(s.code, 4u);
  EXPECT_EQ(view_text(s.message), "error: cannot open '" + path + "': No such file or directory");
}

TEST(DriverPipeline, OptLevelArgument) {
  EXPECT_STREQ(pipeline_opt_level_arg(0), "-O0");
  EXPECT_STREQ(pipeline_opt_level_arg(1), "-O1");
  EXPECT_STREQ(pipeline_opt_level_arg(2), "-O2");
  EXPECT_STREQ(pipeline_opt_level_arg(3), "-O3");
  // A level past 3 falls back to -O0 and is not clamped to -O3.
  EXPECT_STREQ(pipeline_opt_level_arg(4), "-O0");
}

// A further source is compiled with the outer language options, so it sees
// the same include paths, macros and C mode as the primary source.
TEST(DriverPipeline, NestedCompileInheritsLanguageOptions) {
  // Even without options the list spells out the target, level, language standard, hosted mode and
  // C run-time choice, so the nested run does not lean on its own defaults.
  fixture plain({"a.c"});
  EXPECT_EQ(pipeline_nested_compile_arguments(&plain.p()->options, sv("b.c"), sv("b.obj")),
            (std::vector<std::string>{"KORVEX", "-c", "b.c", "-o", "b.obj", "--target", "x86_64-w64-windows-gnu",
                                      "-O0", "-std=c17", "-fhosted", "--crt=auto"}));

  // Mixes options that must be passed on with ones that must not, such as --entry, --stats, -g and
  // --dump-ir. "-I" followed by "-odd" is a directory whose name starts with a dash; it has to
  // stay a separate value and not be read as an option.
  fixture full({"--target", "amd64-mingw", "--NoOpt", "-O2", "-v", "-std=gnu89", "-ffreestanding",
                "--no-default-crt", "-Iinc", "-I", "-odd", "-isystem", "sys", "-DX=1", "-UY", "--entry", "go",
                "--stats", "-g", "--dump-ir", "--verify-ir"});
  // The expected list is normalised: "-Iinc" becomes two arguments, and --no-default-crt becomes
  // --crt=none. Its first element is the program name, which is skipped when the list is parsed
  // again because the fixture inserts one of its own.
  std::vector<std::string> args = pipeline_nested_compile_arguments(&full.p()->options, sv("b.c"), sv("b.obj"));
  EXPECT_EQ(args, (std::vector<std::string>{"KORVEX", "-c", "b.c", "-o", "b.obj", "--target", "amd64-mingw",
                                            "--NoOpt", "-O2", "-v", "-std=gnu89", "-ffreestanding", "--crt=none",
                                            "-I", "inc", "-I", "-odd", "-isystem", "sys", "-D", "X=1", "-U",
                                            "Y"}));

  // Parsing the nested list gives back the same language options.
  fixture nested(std::vector<std::string>(args.begin() + 1, args.end()));
  ASSERT_TRUE(comp_status_is_ok(&nested.status));
  const options& o = nested.p()->options;
  EXPECT_EQ(o.no_opt, 1);
  // --NoOpt and -O2 are kept as two separate facts, so neither may erase the other on the way
  // through the list.
  EXPECT_EQ(o.opt_level, 2u);
  EXPECT_EQ(o.c.freestanding, 1);
  EXPECT_EQ(o.default_crt_imports, 0);
  EXPECT_EQ(o.c.include_paths.count, 2u);
  EXPECT_EQ(view_text(*vector_get<string_view>(&o.c.include_paths, 1)), "-odd");
  // 6 is the stage that -c stops at, where the object is done and no link follows.
  EXPECT_EQ(o.stop_stage, 6u);
  EXPECT_EQ(o.print_stats, 0);  // dump and statistics options stay behind
  EXPECT_EQ(o.emit_ir, 0);
  EXPECT_EQ(o.entry_symbol.length, 0u);
}

// The nested compile's diagnostics reach the outer sink with their source
// positions, and its failure becomes the outer status.
TEST(DriverPipeline, NestedCompileFailureIsReportedByTheOuterRun) {
  std::string dir = test::scratch_dir();
  std::string missing = dir + "/gone.c";
  fixture outer({"a.c"});
  comp_status s{};
  std::string bytes;
  // The missing file is discovered inside the nested run, yet the outer status must carry the same
  // code and text as if the outer run had opened it.
  s = pipeline_compile_high_level_input_to_object(&s, outer.p(), sv(missing.c_str()), sv("gone.obj"), &bytes);
  EXPECT_EQ(s.code, 4u);
  EXPECT_EQ(view_text(s.message), "error: cannot open '" + missing + "': No such file or directory");

  // A refusal with a source position inside the nested run.
  std::string basic = dir + "/b.bas";
  // The file has to exist, so that the failure below comes from the refusal of -E and not from
  // opening the input.
  test::write_file(basic, "\n");
  fixture with_diag({"a.c"});
  arena nested_arena{};
  ASSERT_OK(arena_init(&s, &nested_arena, 4096));
  // The nested pipeline is run by hand because the argument list built for nested compiles has -c
  // and no -E, so it could not provoke this refusal.
  pipeline nested{};
  ASSERT_OK(pipeline_init(&s, &nested, &nested_arena));
  // The arguments are std::string objects because argv takes pointers to writable characters. The
  // count passed is 3, which leaves out the closing null pointer.
  std::string a0 = "KORVEX", a1 = "-E", a2 = basic;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  s = pipeline_run(&s, &nested, 3, argv);
  ASSERT_EQ(s.code, 5u);  // the refusal fails the run, exit code 1
  ASSERT_EQ(nested.diagnostics.records.count, 1u);
  // The import must come before the nested pipeline is disposed, as it reads that pipeline's
  // records. Printing them after both pipeline and arena are gone shows that the outer sink does
  // not depend on the nested storage.
  s = pipeline_import_diagnostics(&s, with_diag.p(), &nested);
  pipeline_dispose(&nested);
  arena_dispose(&nested_arena);
  ASSERT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(with_diag.diagnostics(), basic + ":1:1: error: -E preprocesses C inputs only\n");
}

TEST(DriverPipeline, NestedCompileDiagnosticsAreCarriedOver) {
  std::string dir = test::scratch_dir();
  std::string source = dir + "/second.c";
  test::write_file(source, "this is not C {\n");
  fixture outer({"a.c"});
  comp_status s{};
  std::string bytes;
  // The source exists but does not parse, so unlike the missing file above this failure comes with
  // errors recorded in the nested sink.
  s = pipeline_compile_high_level_input_to_object(&s, outer.p(), sv(source.c_str()), sv((dir + "/second.obj").c_str()),
                                                  &bytes);
  EXPECT_FALSE(comp_status_is_ok(&s));
  // The errors of the nested run are now the outer run's, printed with it.
  EXPECT_TRUE(diagnostic_has_errors(&outer.p()->diagnostics));
  EXPECT_NE(outer.diagnostics().find("error: "), std::string::npos);
  // A failed compile must not leave an object behind that a later link could pick up.
  EXPECT_FALSE(test::file_exists(dir + "/second.obj"));
}

TEST(DriverPipeline, DumpWriteFailureIsStatus4WithWriterName) {
  comp_status s{};
  {
    output_file f;
    // /dev/full can be opened but refuses what is written to it, so the open succeeds and the
    // error comes later.
    ASSERT_TRUE(comp_status_is_ok(&(s = pipeline_dump_open(&s, &f, sv("/dev/full"), "pipeline_dump_ir_file"))));
    // 10000 lines of 14 bytes make 140000 bytes, more than a stream normally buffers. Some writes
    // thus fail well before the close, and pipeline_dump_close has to report a failure that
    // happened earlier as well as one in its own flush.
    for (int i = 0; i < 10000; ++i) std::fputs("function main\n", f.stream);
    s = pipeline_dump_close(&s, &f, "pipeline_dump_ir_file");
    EXPECT_EQ(s.code, 4u);
    EXPECT_EQ(view_text(s.message), "pipeline_dump_ir_file");
  }
  {
    output_file f;
    s = pipeline_dump_open(&s, &f, sv("/nonexistent-dir/x.ir.txt"), "pipeline_dump_machine_file");
    // After a failed open there is no stream, so the caller must not write or close. The status
    // message is the writer's name that was passed in, not the path.
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(s.code, 4u);
    EXPECT_EQ(view_text(s.message), "pipeline_dump_machine_file");
  }
  std::string dir = test::scratch_dir();
  std::string path = dir + "/ok.txt";
  output_file f;
  ASSERT_TRUE(comp_status_is_ok(&(s = pipeline_dump_open(&s, &f, sv(path.c_str()), "w"))));
  std::fputs("text\n", f.stream);
  // The file is compared after the close, since the text may sit in the stream's buffer until
  // then.
  s = pipeline_dump_close(&s, &f, "w");
  EXPECT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(test::read_file(path), "text\n");
}

TEST(DriverPipeline, PreprocessedOutput) {
  std::string dir = test::scratch_dir();
  std::string path = dir + "/out.i";
  comp_status s{};
  {
    // With -o the text goes to the named file, so the stream argument may be null.
    fixture f({"-o", path});
    s = pipeline_write_preprocessed(&s, &f.p()->options, sv("int x;\n"), nullptr);
    EXPECT_TRUE(comp_status_is_ok(&s));
    EXPECT_EQ(test::read_file(path), "int x;\n");
  }
  {
    // Opening and writing fail with the same code, 4, but with different messages, which is how
    // these two blocks tell the cases apart.
    fixture f({"-o", dir + "/no/such/dir/out.i"});
    s = pipeline_write_preprocessed(&s, &f.p()->options, sv("int x;\n"), nullptr);
    EXPECT_EQ(s.code, 4u);
    EXPECT_EQ(view_text(s.message), "failed to open preprocess output");
  }
  {
    fixture f({"-o", "/dev/full"});
    std::string big(1 << 16, 'x');
    s = pipeline_write_preprocessed(&s, &f.p()->options, sv(big.c_str()), nullptr);
    EXPECT_EQ(s.code, 4u);
    EXPECT_EQ(view_text(s.message), "failed to write preprocess output");
  }
  {
    fixture f;
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without -o the text goes to the stream given. Its 7 bytes fit in the stream's buffer, so the
    // error shows up only if the function flushes before it checks: the status is taken before the
    // fclose here.
    s = pipeline_write_preprocessed(&s, &f.p()->options, sv("int x;\n"), full);
    std::fclose(full);
    EXPECT_EQ(s.code, 4u);
    std::FILE* temp = std::tmpfile();
    // Empty text is a success and writes nothing, so the position stays at 0.
    s = pipeline_write_preprocessed(&s, &f.p()->options, sv(""), temp);
    EXPECT_TRUE(comp_status_is_ok(&s));
    EXPECT_EQ(std::ftell(temp), 0);
    std::fclose(temp);
  }
}

// A run is refused when one of its outputs would replace an input or another of its outputs. Paths
// are compared after normalising, so "sub/../a.asm" clashes with "a.c" while "sub/a.asm" does not.
// Which outputs count depends on the stage and on -o: "-S a.c a.asm" is refused because the
// listing would be a.asm, but adding "-o out.s" moves the listing away.
TEST(DriverPipeline, OutputConflicts) {
  struct {
    std::vector<std::string> args;
    bool refused;
  } cases[] = {
      {{"a.c", "b.c"}, false},
      {{"a.c", "a.c"}, true},
      {{"a.c", "a.b64"}, true},
      {{"a.c", "sub/../a.asm"}, true},
      {{"a.c", "sub/a.asm"}, false},
      {{"-c", "a.c", "a.o"}, false},  // a.c writes a.obj
      {{"-c", "a.c", "a.obj"}, true},
      {{"-c", "-o", "x.obj", "a.c", "x.obj"}, true},
      {{"-c", "-o", "x.obj", "a.c", "b.obj"}, false},
      {{"-S", "a.c", "a.asm"}, true},  // the listing a.asm would replace the input
      {{"-S", "a.c", "b.asm"}, false},  // no object at stage 5
      {{"-fsyntax-only", "a.c", "a.c"}, false},
      {{"-E", "a.c", "a.c"}, false},
      {{"-o", "a.c", "-fsyntax-only", "a.c"}, true},
      {{"--emit-ir", "a.c", "a.ir.txt"}, true},
      {{"--dump-ir", "--stop-after=opt", "a.c", "a.opt.ir.txt"}, true},
      {{"--stop-after=opt", "a.c", "a.opt.ir.txt"}, false},  // nothing written without --dump-ir or -o
      {{"--emit-ir", "-o", "x.txt", "a.c", "a.ir.txt"}, false},
      {{"--dump-ir", "-c", "-o", "x.obj", "a.c", "a.ir.txt"}, true},  // the sidecar dump never goes to -o
      {{"-S", "-o", "out.s", "a.c", "a.asm"}, false},  // the listing goes to -o
      {{"b.obj", "b.exe.obj", "b.exe"}, true},
      {{"b.obj", "-o", "b.exe", "c.exe"}, false},
  };
  for (const auto& c : cases) {
    fixture f(c.args);
    const options& o = f.p()->options;
    // Counts the inputs that produce an object of their own: high-level sources and assembly.
    // Given objects and libraries are left out, as nothing is written for them.
    u64 writers = 0;
    for (u64 i = 0; i < o.inputs.count; ++i) {
      pipeline_input_kind kind = pipeline_classify_input(*vector_get<string_view>(&o.inputs, i));
      if (pipeline_is_high_level_input_kind(kind) || kind == PIPELINE_INPUT_ASSEMBLY) ++writers;
    }
    // -o names an object only if the run stops at the object stage and exactly one input produces
    // one. In "-c -o x.obj a.c x.obj" the writer count is 1, so a.c would write x.obj, which is
    // also an input, and the run is refused.
    bool object_to_output = o.stop_stage == 6 && o.output_path.length && writers == 1;
    comp_status s{};
    s = pipeline_check_output_conflicts(&s, f.p(), object_to_output);
    // A refusal gives status 2 and exactly one diagnostic, and an accepted command line gives
    // neither. The last argument identifies the failing row.
    EXPECT_EQ(s.code, c.refused ? 2u : 0u) << c.args.back();
    EXPECT_EQ(f.p()->diagnostics.records.count, c.refused ? 1u : 0u) << c.args.back();
  }
}

// A run stopped by internal_error removes its products, an older file of
// a previous run included, as a failed run does; other planned files stay.
TEST(DriverPipelineDeathTest, InternalErrorRemovesTheProducts) {
  const std::string dir = test::scratch_dir();
  const std::string exe = dir + "/a.exe", listing = dir + "/a.asm";
  test::write_file(exe, "older");
  test::write_file(listing, "older");
  // The lambda runs in the child process of the death test, so the vector and the guard exist
  // there, while the files on disk are shared with the parent, which checks them afterwards.
  auto stop_during_run = [&] {
    // The last value marks the executable as a product to be removed. The listing added below has
    // false in that place, and therefore survives.
    std::vector<pipeline_output> outputs{{exe, ~u64{0}, true}};
    // Records the identity of the file already at the path, so the removal can recognise it as the
    // older one found there.
    outputs[0].had_older = platform_output_stamp_of(exe.c_str(), &outputs[0].older);
    // The guard takes the address of the vector, not of its elements, so entries added later are
    // seen even if the vector moves its storage. The vector must outlive the guard, and does so by
    // being declared first.
    const pipeline_products_guard guard(&outputs, nullptr);
    outputs.push_back({listing, ~u64{0}, false});  // read when the run stops, not when guarded
    internal_error("test", "stopped during the run");
  };
  EXPECT_EXIT(stop_during_run(), ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR), "stopped during the run");
  EXPECT_FALSE(std::filesystem::exists(exe));
  EXPECT_EQ(test::read_file(listing), "older");
}

// A failed run removes the products it wrote and the older ones found at
// their paths when it planned them; a file another run put there meanwhile
// (a rename gives it an identity of its own) is that run's, and stays, as
// does a file of the run's own that another run replaced.
TEST(DriverPipeline, AFailedRunRemovesOnlyWhatItWroteOrFoundThere) {
  const std::string dir = test::scratch_dir();
  auto obj = [&](const char* stem) { return dir + "/" + stem + ".obj"; };
  // The four names stand for the four cases: an older file left alone, an older file replaced by
  // another run, a file this run wrote, and one it wrote that was then replaced.
  for (const char* stem : {"stale", "theirs", "mine", "replaced"}) test::write_file(dir + "/" + stem + ".b64", "");
  test::write_file(obj("stale"), "older");
  test::write_file(obj("theirs"), "older");
  fixture f({"-c", dir + "/stale.b64", dir + "/theirs.b64", dir + "/mine.b64", dir + "/replaced.b64"});
  // Planning must come after the older files are written and before the renames, because it notes
  // which files are at the output paths at that moment. "mine" and "replaced" have none yet.
  std::vector<pipeline_output> outputs = pipeline_planned_outputs(&f.p()->options, false);
  ASSERT_EQ(outputs.size(), 4u);

  // Another run's file renamed over the path, as every output is put in place.
  auto put_by_another_run = [&](const std::string& path) {
    // Writing under another name and renaming gives the path a new file. Writing to the path
    // directly would keep the old file's identity, and the removal could not tell the two apart.
    test::write_file(path + ".other", "another run's");
    std::filesystem::rename(path + ".other", path);
  };
  put_by_another_run(obj("theirs"));
  platform_file_log log;
  // Files written while the log is installed are recorded in it. The previous log is kept and put
  // back, so the rest of the process is not affected.
  platform_file_log* outer = platform_install_file_log(&log);
  comp_status s{};
  for (const char* stem : {"mine", "replaced"}) {
    const std::string path = obj(stem);
    const string_view view = sv(path.c_str());
    // 10 is the length of "this run's" without its NUL.
    EXPECT_OK(file_system_write_all(&s, &view, "this run's", 10));
  }
  platform_install_file_log(outer);
  EXPECT_EQ(log.written.size(), 2u);
  // This happens after the log is taken out, so the log still describes this run's version of the
  // file, which no longer matches what is at the path.
  put_by_another_run(obj("replaced"));

  // "stale" goes because it matches the file found when planning, and "mine" because it matches
  // the log. The other two match neither record and must stay.
  pipeline_remove_products(outputs, &log);
  EXPECT_FALSE(test::file_exists(obj("stale")));
  EXPECT_FALSE(test::file_exists(obj("mine")));
  EXPECT_EQ(test::read_file(obj("theirs")), "another run's");
  EXPECT_EQ(test::read_file(obj("replaced")), "another run's");
}

// An explicit --crt after --no-default-crt wins. A value ending in .dll, in whatever case, is
// taken as a DLL name and returned as it was written. Null means that no C run-time DLL is used,
// which is also the answer for a null pipeline.
TEST(DriverPipeline, CrtDllForMode) {
  struct {
    std::vector<std::string> args;
    const char* dll;
  } cases[] = {
      {{}, "ucrtbase.dll"},
      {{"--crt=auto"}, "ucrtbase.dll"},
      {{"--crt=ucrt"}, "ucrtbase.dll"},
      {{"--crt=ucrtbase"}, "ucrtbase.dll"},
      {{"--crt=msvcrt"}, "msvcrt.dll"},
      {{"--crt=none"}, nullptr},
      {{"--no-default-crt"}, nullptr},
      {{"--no-default-crt", "--crt=msvcrt"}, "msvcrt.dll"},
      {{"--crt=mycrt.dll"}, "mycrt.dll"},
      {{"--crt=MYCRT.DLL"}, "MYCRT.DLL"},
      {{"--crt=odd.Dll"}, "odd.Dll"},
  };
  for (const auto& c : cases) {
    fixture f(c.args);
    const char* dll = pipeline_default_crt_dll_for_mode(f.p());
    if (!c.dll)
      EXPECT_EQ(dll, nullptr);
    else
      EXPECT_STREQ(dll, c.dll);
  }
  EXPECT_EQ(pipeline_default_crt_dll_for_mode(nullptr), nullptr);
}

// C library names follow the --crt mode and bind to nothing without one, while Windows API names
// bind to the same system DLL in the three modes. A leading "__imp_" is ignored in the lookup, the
// prefix alone binds to nothing, and case matters: "gettickcount" is not found.
TEST(DriverPipeline, DefaultImportBinding) {
  fixture ucrt;
  fixture msvcrt({"--crt=msvcrt"});
  fixture none({"--no-default-crt"});
  struct {
    const char* symbol;
    const char* with_ucrt;
    const char* with_msvcrt;
    const char* with_none;
  } cases[] = {
      {"puts", "ucrtbase.dll", "msvcrt.dll", nullptr},
      {"__imp_puts", "ucrtbase.dll", "msvcrt.dll", nullptr},
      {"malloc", "ucrtbase.dll", "msvcrt.dll", nullptr},
      {"system", "ucrtbase.dll", "msvcrt.dll", nullptr},
      // Only bound to a DLL that exports the name.
      {"printf", nullptr, "msvcrt.dll", nullptr},
      {"sprintf", nullptr, "msvcrt.dll", nullptr},
      {"sscanf", nullptr, "msvcrt.dll", nullptr},
      {"atexit", nullptr, "msvcrt.dll", nullptr},
      {"snprintf", nullptr, nullptr, nullptr},
      {"vsnprintf", nullptr, nullptr, nullptr},
      {"_Exit", "ucrtbase.dll", nullptr, nullptr},
      {"strtoll", "ucrtbase.dll", nullptr, nullptr},
      {"GetTickCount", "kernel32.dll", "kernel32.dll", "kernel32.dll"},
      {"__imp_GetTickCount", "kernel32.dll", "kernel32.dll", "kernel32.dll"},
      {"MessageBoxA", "user32.dll", "user32.dll", "user32.dll"},
      {"RegCloseKey", "advapi32.dll", "advapi32.dll", "advapi32.dll"},
      {"socket", "ws2_32.dll", "ws2_32.dll", "ws2_32.dll"},
      {"gettickcount", nullptr, nullptr, nullptr},
      {"__imp_", nullptr, nullptr, nullptr},
      {"", nullptr, nullptr, nullptr},
  };
  // Null is compared on its own because EXPECT_EQ compares pointers, while a DLL name must be
  // compared by its text.
  auto check = [](const char* got, const char* want, const char* symbol) {
    if (!want)
      EXPECT_EQ(got, nullptr) << symbol;
    else
      EXPECT_STREQ(got, want) << symbol;
  };
  for (const auto& c : cases) {
    check(pipeline_default_import_dll_for_symbol(ucrt.p(), sv(c.symbol)), c.with_ucrt, c.symbol);
    check(pipeline_default_import_dll_for_symbol(msvcrt.p(), sv(c.symbol)), c.with_msvcrt, c.symbol);
    check(pipeline_default_import_dll_for_symbol(none.p(), sv(c.symbol)), c.with_none, c.symbol);
  }
}

// The README's list of the C library functions that link is the driver's:
// each name it gives binds to the DLL of each --crt mode as it says.
TEST(DriverPipeline, TheReadmeListsTheCrtFunctionsThatLink) {
  const std::string readme = test::read_file(std::string(KORVEX_SOURCE_DIR) + "/README.md");
  // Each search starts where the one before it ended, so the markers must appear in this order. A
  // missing marker gives npos, a search from npos gives npos again, and the single assertion on
  // `end` therefore catches a failure of any of the five.
  const size_t start = readme.find("- C library: a program links only");
  const size_t msvcrt_at = readme.find("`--crt=msvcrt`", start);
  const size_t except_at = readme.find("except", msvcrt_at);
  const size_t adds_at = readme.find("adds", except_at);
  const size_t end = readme.find(". A call", adds_at);
  ASSERT_NE(end, std::string::npos);
  // The `quoted` function names of a part of the text.
  auto names = [&](size_t from, size_t to) {
    std::vector<std::string> out;
    // Backquotes are taken in pairs. After a name `open` is set to the closing quote, so the next
    // search starts past it and does not take the text between two names for a name.
    for (size_t open = readme.find('`', from); open < to; open = readme.find('`', open + 1)) {
      const size_t close = readme.find('`', open + 1);
      const std::string name = readme.substr(open + 1, close - open - 1);
      // Drops quoted text that is no function name, such as "--crt=msvcrt" or a DLL name, by the
      // characters such text contains.
      if (name.find_first_of(".-= ") == std::string::npos) out.push_back(name);
      open = close;
    }
    return out;
  };
  // The README's sentence has three parts: names up to the mention of --crt=msvcrt, names after
  // "except" that msvcrt lacks, and names after "adds" that it alone has.
  const std::vector<std::string> listed = names(start, msvcrt_at), left_out = names(except_at, adds_at),
                                 added = names(adds_at, end);
  // Guards against a change in the README's wording that leaves the lists nearly empty, in which
  // case the loops below would pass without checking much.
  EXPECT_GT(listed.size(), 60u);
  fixture ucrt;
  fixture msvcrt({"--crt=msvcrt"});
  auto dll = [](fixture& f, const std::string& name) {
    // A null result becomes an empty string, so that an unbound name can be compared and printed
    // like the others.
    const char* bound = pipeline_default_import_dll_for_symbol(f.p(), sv(name.c_str()));
    return std::string(bound ? bound : "");
  };
  for (const std::string& name : listed) {
    if (name == "printf") continue;  // compiled into the run time's console routines
    EXPECT_EQ(dll(ucrt, name), "ucrtbase.dll") << name;
    // A listed name must bind to msvcrt.dll unless the README excepts it, and an excepted one must
    // really be unbound there. The text can thus be wrong in neither direction.
    const bool kept = std::find(left_out.begin(), left_out.end(), name) == left_out.end();
    EXPECT_EQ(dll(msvcrt, name), kept ? "msvcrt.dll" : "") << name;
  }
  for (const std::string& name : added) {
    EXPECT_EQ(dll(ucrt, name), "") << name;
    EXPECT_EQ(dll(msvcrt, name), "msvcrt.dll") << name;
  }
  // Fixes the exceptions themselves, so a change to them has to be made here as well.
  EXPECT_EQ(left_out, (std::vector<std::string>{"_Exit", "strtoll"}));
}

TEST(DriverPipeline, StripIatPrefix) {
  // Starts at 9, a value the function does not set, so the checks show that the flag is written
  // both when the prefix is found and when it is not.
  u8 stripped = 9;
  EXPECT_EQ(view_text(pipeline_import_strip_iat_prefix(sv("__imp_Sleep"), &stripped)), "Sleep");
  EXPECT_EQ(stripped, 1);
  // The bare prefix is returned whole, as stripping it would leave an empty name. A prefix with
  // one leading underscore is not recognised either.
  EXPECT_EQ(view_text(pipeline_import_strip_iat_prefix(sv("__imp_"), &stripped)), "__imp_");
  EXPECT_EQ(stripped, 0);
  EXPECT_EQ(view_text(pipeline_import_strip_iat_prefix(sv("_imp_Sleep"), &stripped)), "_imp_Sleep");
  EXPECT_EQ(stripped, 0);
}

// Run-time objects come from the installation beside the compiler, never
// from the current directory.
TEST(DriverPipeline, InstallationPaths) {
  std::string path = pipeline_user_runtime_path();
  const std::string tail = "/../source/runtime/c_runtime_user.o";
  // Without this check the subtraction below would wrap around for a path shorter than the tail.
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  // An absolute path does not depend on the current directory.
  EXPECT_EQ(path[0], '/');
  // Both paths must share the part before the tail, so other run-time objects are looked for in
  // the same installation.
  EXPECT_EQ(pipeline_installation_path("source/runtime/c_hlib/c_hlib_arr.o").substr(0, path.size() - tail.size()),
            path.substr(0, path.size() - tail.size()));
}

// The BASIC run-time object that the build makes beside the compiler keeps
// to its rules: it defines only run-time interface names (and its reserved
// helpers), and it refers only to functions that the link step binds to
// kernel32.dll, so it needs no C run-time DLL.
// Every name the run-time object leaves undefined is a kernel32 function of
// the default import list or a routine of the generated ":intrinsics:"
// object (its x87 square root and arc tangent, say).
TEST(DriverPipeline, RuntimeObjectDefinesInterfaceNamesAndImportsOnlyKernel32) {
  std::string exe = KORVEX_EXE;
  // Cuts the compiler's path at its last slash to get its directory, where the build puts the
  // run-time object.
  std::string object = exe.substr(0, exe.rfind('/')) + "/source/runtime/c_runtime_user.o";
  test::command_result r = test::run_command({"llvm-objdump", "-t", object});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // With no C run-time DLL chosen, a reference to a C library function binds to nothing and fails
  // the check below, where the default mode would bind it to ucrtbase.dll.
  fixture none({"--crt=none"});
  comp_status status;
  runtime_library library;
  ASSERT_EQ(runtime_library_init(&status, &library, nullptr).code, 0u);
  coff_object intrinsics{};
  // The intrinsics are generated in memory so that their symbol names can be looked up; nothing is
  // linked here.
  ASSERT_EQ(runtime_build_intrinsics(&status, &library, &intrinsics).code, 0u);
  auto starts_with = [](const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; };
  u64 defined = 0, imported = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // llvm-objdump prints the storage class as "scl", where 2 is external, and the section number
    // as "sec", where 0 is undefined. The spaces inside the parentheses belong to its column
    // format and must match exactly.
    if (line.find("(scl   2)") == std::string::npos) continue;  // external symbols only
    // The symbol's name is the last field of the line, so it starts after the last space.
    std::string name = line.substr(line.rfind(' ') + 1);
    if (line.find("(sec  0)") != std::string::npos) {
      // 0xFFFFFFFF is the result for a name that is not found. A name the intrinsics object has
      // needs no import and is not counted as one.
      if (runtime_find_symbol_index(&intrinsics, name.c_str()) != 0xFFFFFFFFu) continue;
      ++imported;
      // The null test comes first in the condition below, because an unbound name has no DLL text
      // to compare.
      const char* dll = pipeline_default_import_dll_for_symbol(none.p(), sv(name.c_str()));
      EXPECT_TRUE(dll && std::string(dll) == "kernel32.dll") << name;
    } else {
      ++defined;
      // A new external function in the run-time object must use one of these prefixes or be added
      // here; a helper with internal linkage is passed over by the storage class test above.
      EXPECT_TRUE(starts_with(name, "bestof_") || starts_with(name, "pb_str64_") || starts_with(name, "pb_wstr64_") ||
                  name == "pb_like_match")
          << name;
    }
  }
  // If the tool's output format changed, no line would match and the loop would pass without
  // checking anything. These two counts turn that into a failure.
  EXPECT_GT(defined, 100u);
  EXPECT_GT(imported, 0u);
  coff_object_dispose(&intrinsics);
  runtime_library_dispose(&library);
}

}  // namespace
}  // namespace korvex
