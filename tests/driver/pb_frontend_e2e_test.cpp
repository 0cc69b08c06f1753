// Whole BASIC programs of tests/e2e/basic/ (kept as NAME.bas.pending until
// the driver runs the BASIC front end) compiled through the front end's
// entry, the code generator and the system's own linker, then run under
// wine with their expected output and exit code.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "driver/pipeline_link.h"
#include "driver/pipeline_stages.h"
#include "frontend/basic/pb_lower.h"
#include "ir/ir_verifier.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Built from the source directory fixed at compile time, so the programs are found from whatever
// directory the tests start in. It ends in a slash because names and suffixes are appended
// directly.
const std::string kDir = std::string(KORVEX_SOURCE_DIR) + "/tests/e2e/basic/";

// A directory that cannot be opened gives an empty list rather than a failure, and the suite then
// has no instances.
std::vector<std::string> program_names() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(kDir.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string file = entry->d_name;
      const std::string suffix = ".bas.pending";
      // The strict size comparison drops a file named just ".bas.pending", which would leave an
      // empty test name. For "hello.bas.pending", 17 characters less the 12 of the suffix leave
      // "hello".
      if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    closedir(dir);
  }
  // readdir promises no particular order; sorting keeps the test order the same between machines.
  std::sort(names.begin(), names.end());
  return names;
}

// Messages are taken by their length, not up to a NUL. The number after "@" is the raw start of
// the span, not a line and column.
std::string diagnostics_text(const diagnostic_sink* sink) {
  std::string out;
  for (u64 i = 0; i < sink->records.count; ++i) {
    const diagnostic* d = vector_get<diagnostic>(&sink->records, i);
    out += std::string(d->message.data, d->message.length) + " @" + std::to_string(d->span.start) + "\n";
  }
  return out;
}

// Front end, verifier, optimizer (at `opt_level`, verifying after every
// pass), code generation and link of one program; the path of the
// executable, or an empty string with the failure in `error`. An empty
// `out_dir` stops after code generation.
std::string build_program(const std::string& name, const std::string& out_dir, std::string* error,
                          u32 opt_level = 0) {
  arena memory{};
  comp_status s{};
  EXPECT_OK(arena_init(&s, &memory, 1 << 20));
  pipeline p{};
  EXPECT_OK(pipeline_init(&s, &p, &memory));
  std::string exe;
  std::string text = test::read_file(kDir + name + ".bas.pending");
  // Both views point into `name` and `text`, which outlive the pipeline below; a view of a
  // temporary would dangle.
  string_view path = sv(name.c_str());
  string_view body{text.data(), text.size()};
  u32 id = 0;
  pb_build_info info{};
  // Each condition assigns `s` and tests it, so a stage runs only after the ones before it
  // succeeded. The first failure sets `error`, leaves `exe` empty and still reaches the cleanup at
  // the end.
  if (!comp_status_is_ok(&(s = pipeline_stage_target_init(&s, &p)))) {
    *error = "target";
  } else if (!comp_status_is_ok(&(s = source_manager_add_virtual(&s, &p.sources, &path, &body, &id))) ||
             !comp_status_is_ok(&(s = pipeline_stage_module_init(&s, &p, path)))) {
    *error = "setup";
  } else if (!comp_status_is_ok(&(s = pb_frontend_build_ir_ex(&s, source_manager_get(&p.sources, id),
                                                              &p.diagnostics, static_cast<ir_module*>(p.module),
                                                              &info))) ||
             diagnostic_has_errors(&p.diagnostics)) {
    *error = "front end: " + std::string(s.message.data, s.message.length) + "\n" + diagnostics_text(&p.diagnostics);
  } else if (!comp_status_is_ok(&(s = ir_verify_module(&s, static_cast<ir_module*>(p.module))))) {
    *error = "verifier: " + std::string(s.message.data, s.message.length);
  } else if (p.options.opt_level = opt_level, p.options.verify_after_each_pass = 1,
             !comp_status_is_ok(&(s = pipeline_stage_optimize(&s, &p)))) {
    *error = "optimizer: " + std::string(s.message.data, s.message.length);
  } else if (p.pb_info = &info, !comp_status_is_ok(&(s = pipeline_stage_codegen(&s, &p)))) {
    *error = "codegen: " + std::string(s.message.data, s.message.length);
  } else if (out_dir.empty()) {
    // Callers take a non-empty result as success, so a build that stops before the link returns
    // this text, which is not a path.
    exe = "(not linked)";
  } else {
    std::vector<std::string> made;
    std::string out = out_dir + "/" + name + ".exe";
    s = pipeline_link_outputs(&s, &p, sv(""), nullptr, &made, sv(out.c_str()), p.object);
    if (!comp_status_is_ok(&s) || diagnostic_has_errors(&p.diagnostics))
      *error = "link: " + std::string(s.message.data, s.message.length) + "\n" + diagnostics_text(&p.diagnostics);
    else
      exe = out;
  }
  // The pipeline merely points to the local `info`, so the pointer is cleared before disposal. The
  // pipeline then goes before the arena it was initialised with.
  p.pb_info = nullptr;
  pipeline_dispose(&p);
  arena_dispose(&memory);
  return exe;
}

class BasicProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(BasicProgram, PrintsItsExpectedOutputAndExitCode) {
  const std::string name = GetParam();
  std::string error;
  std::string exe = build_program(name, test::scratch_dir(), &error);
  ASSERT_FALSE(exe.empty()) << error;
  auto run = test::run_wine(exe);
  std::string expected = test::read_file(kDir + name + ".expected");
  int expected_exit = 0;
  // A program that ends with 0 needs no .exitcode file. stoi stops at the first character that is
  // no digit, so a closing newline does no harm.
  if (test::file_exists(kDir + name + ".exitcode")) expected_exit = std::stoi(test::read_file(kDir + name + ".exitcode"));
  EXPECT_EQ(run.out, expected) << name;
  EXPECT_EQ(run.exit_code, expected_exit) << name << "\n" << run.err;
}

TEST_P(BasicProgram, OptimizesWithVerificationAfterEveryPass) {
  // Each level starts again from the source text with its own arena and pipeline, so IR changed at
  // one level cannot reach the next. The empty directory leaves out the link, and with it the
  // linker and wine.
  for (u32 level : {1u, 2u, 3u}) {
    std::string error;
    EXPECT_FALSE(build_program(GetParam(), "", &error, level).empty()) << "-O" << level << " " << error;
  }
}

// Once the driver runs these programs as tests/e2e/basic/NAME.bas there is
// nothing pending here.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BasicProgram);
// The program name becomes the last part of the test name. GoogleTest accepts letters, digits and
// underscores there and refuses duplicates, which limits how program files may be named.
INSTANTIATE_TEST_SUITE_P(E2eBasic, BasicProgram, ::testing::ValuesIn(program_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace korvex
