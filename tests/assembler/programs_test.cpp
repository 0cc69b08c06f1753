// The whole programs of tests/e2e/asm/, assembled by this assembler, linked by
// lld-link against kernel32, run under wine; standard output and exit code
// are compared with <name>.expected and <name>.exitcode (0 when absent).
#include <gtest/gtest.h>

#include <filesystem>

#include "assembler/asm_fixture.h"
#include "test_util.h"

namespace korvex::test {
namespace {

TEST(Programs, RunUnderWine) {
  if (find_tool("lld-link").empty() || wine_binary().empty()) GTEST_SKIP() << "lld-link or wine missing";
  std::filesystem::path dir = std::filesystem::path(KORVEX_SOURCE_DIR) / "tests/e2e/asm";
  std::string work = scratch_dir();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".asm") continue;
    ++count;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    assembled_object o = assemble_to_object(read_file(entry.path().string()));
    ASSERT_TRUE(o.ok) << o.error;
    std::string object = work + "/" + name + ".obj", exe = work + "/" + name + ".exe";
    write_file(object, std::string(o.bytes.begin(), o.bytes.end()));
    command_result link = run_command({"lld-link", "/nologo", "/entry:main", "/subsystem:console", "/out:" + exe,
                                       object, mingw_import_library("kernel32")});
    ASSERT_EQ(link.exit_code, 0) << link.out << link.err;
    command_result run = run_wine(exe);
    std::filesystem::path base = dir / name;
    int expected_exit = 0;
    if (file_exists(base.string() + ".exitcode")) expected_exit = std::stoi(read_file(base.string() + ".exitcode"));
    EXPECT_EQ(run.exit_code, expected_exit) << run.err;
    EXPECT_EQ(run.out, read_file(base.string() + ".expected"));
  }
  EXPECT_GE(count, 4);
}

}  // namespace
}  // namespace korvex::test
