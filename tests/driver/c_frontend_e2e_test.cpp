// Whole C programs from tests/e2e/c compiled by the C front end, optimized at
// -O2 (the whole-program tests of tests/e2e cover the default level), taken
// through the back end to an object, linked by korvex with its run-time
// object and run under wine; standard output and exit code must match the
// expectations beside each program. KORVEX_C_E2E_LEVEL selects another level.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace korvex {
namespace {

std::vector<std::string> c_programs() {
  std::vector<std::string> names;
  std::filesystem::path dir = std::filesystem::path(KORVEX_SOURCE_DIR) / "tests/e2e/c";
  if (!std::filesystem::exists(dir)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string file = entry.path().filename().string();
    for (const char* suffix : {".c.pending", ".c"}) {
      std::string s = suffix;
      // pp_ programs need their command-line macros and program_ programs
      // the start routine of a C program's link, which an object-only link
      // does not add.
      if (file.size() > s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0 &&
          file.rfind("pp_", 0) != 0 && file.rfind("program_", 0) != 0)
        names.push_back(file.substr(0, file.size() - s.size()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string source_path(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(KORVEX_SOURCE_DIR) / "tests/e2e/c";
  std::filesystem::path pending = dir / (name + ".c.pending");
  return std::filesystem::exists(pending) ? pending.string() : (dir / (name + ".c")).string();
}

class CProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(CProgram, RunsWithItsExpectedOutputAndExitCode) {
  const std::string name = GetParam();
  const std::string dir = std::string(KORVEX_SOURCE_DIR) + "/tests/e2e/c/";
  std::string text = test::read_file(source_path(name));

  comp_status s{};
  arena memory{};
  arena_init(&s, &memory, 0);
  diagnostic_sink sink{};
  diagnostic_sink_init(&s, &sink, &memory);
  source_manager sources{};
  source_manager_init(&s, &sources, &memory);
  string_view file_name = sv("program.c");
  string_view body{text.data(), text.size()};
  u32 id = 0;
  source_manager_add_virtual(&s, &sources, &file_name, &body, &id);
  ir_module module{};
  string_view module_name = sv("program");
  ir_module_init(&s, &module, &memory, &module_name);

  // The compiler's own headers, as an installed compiler finds them.
  options opts{};
  options_init(&s, &opts, &memory);
  std::string headers = std::string(KORVEX_SOURCE_DIR) + "/include/c17";
  options_push_string(&s, &opts.include_paths, sv(headers.c_str()), "-I");
  s = c_frontend_build_ir_with_options(&s, source_manager_get(&sources, id), &sink, &module, &opts);
  std::string diags;
  for (u64 i = 0; i < sink.records.count; ++i) {
    const diagnostic* d = vector_get<diagnostic>(&sink.records, i);
    diags += std::string(d->message.data, d->message.length) + " @" + std::to_string(d->span.start) + "\n";
  }
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length) << "\n" << diags;
  ASSERT_EQ(sink.error_count, 0u) << diags;
  comp_status v{};
  ASSERT_TRUE(comp_status_is_ok(&(v = ir_verify_module(&v, &module)))) << std::string(v.message.data, v.message.length);

  const char* level_text = std::getenv("KORVEX_C_E2E_LEVEL");
  const u32 level = level_text ? static_cast<u32>(std::atoi(level_text)) : 2;
  if (level) {
    pass_manager manager{};
    optimizer opt{};
    ASSERT_TRUE(comp_status_is_ok(&(s = pass_manager_init(&s, &manager, &memory))));
    ASSERT_TRUE(comp_status_is_ok(&(s = optimizer_init(&s, &opt, &manager, level))));
    ASSERT_TRUE(comp_status_is_ok(&(s = optimizer_build_default(&s, &opt))));
    s = optimizer_run(&s, &opt, &module);
    ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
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
  coff_writer_init(&s, &writer, &memory);
  string_view path = sv(obj.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(s = coff_writer_write_object(&s, &writer, &object, &path))));
  coff_writer_dispose(&writer);
  coff_object_dispose(&object);
  machine_module_dispose(&machine);
  ir_module_dispose(&module);
  options_dispose(&opts);
  source_manager_dispose(&sources);
  diagnostic_dispose(&sink);
  arena_dispose(&memory);

  auto linked = test::run_korvex({obj, "-o", exe}, work);
  ASSERT_EQ(linked.exit_code, 0) << linked.out << linked.err;
  auto run = test::run_wine(exe);
  int expected_exit = 0;
  if (std::filesystem::exists(dir + name + ".exitcode")) expected_exit = std::stoi(test::read_file(dir + name + ".exitcode"));
  EXPECT_EQ(run.exit_code, expected_exit) << run.out;
  if (std::filesystem::exists(dir + name + ".expected")) {
    EXPECT_EQ(run.out, test::read_file(dir + name + ".expected"));
  }
}

INSTANTIATE_TEST_SUITE_P(CPrograms, CProgram, ::testing::ValuesIn(c_programs()),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CProgram);

}  // namespace
}  // namespace korvex
