// The whole back end on IR programs built through the builder: selection,
// allocation, frames, encoding and object building, then lld-link and a
// run under wine with the expected exit code.
#include <gtest/gtest.h>

#include "../codegen/x64/ir_programs.h"
#include "codegen/x64/machine_verify.h"
#include "driver/pipeline_object.h"
#include "object/coff_writer.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// __chkstk for programs linked without the run-time object: rax holds the
// size; every page from the caller's rsp down by rax is touched.
const char* const chkstk_asm =
    ".globl __chkstk\n"
    "__chkstk:\n"
    "  push rcx\n  push rax\n  lea rcx, [rsp + 24]\n"
    "1:\n  cmp rax, 4096\n  jb 2f\n  sub rcx, 4096\n  test qword ptr [rcx], rcx\n  sub rax, 4096\n  jmp 1b\n"
    "2:\n  sub rcx, rax\n  test qword ptr [rcx], rcx\n  pop rax\n  pop rcx\n  ret\n";

class BackendProgram : public ::testing::TestWithParam<test::ir_program> {};

TEST_P(BackendProgram, RunsUnderWineWithItsExitCode) {
  const test::ir_program& program = GetParam();
  test::owned_module ir(program.name);
  program.build(&ir.module);
  comp_status s{};
  target_info target = target_get_default_x64_windows();
  machine_module machine{};
  s = pipeline_codegen_module(&s, &ir.memory, &target, &ir.module, &machine, 0, 1);
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  coff_object object{};
  s = pipeline_build_object(&s, &ir.memory, &machine, &ir.module, nullptr, &object);
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);

  std::string dir = test::scratch_dir();
  std::string obj = dir + "/prog.obj", exe = dir + "/prog.exe";
  coff_writer writer{};
  ASSERT_OK(coff_writer_init(&s, &writer, &ir.memory));
  string_view p = sv(obj.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(s = coff_writer_write_object(&s, &writer, &object, &p))));
  coff_writer_dispose(&writer);
  coff_object_dispose(&object);
  machine_module_dispose(&machine);

  auto dis = test::run_command({"llvm-objdump", "-d", obj});
  EXPECT_EQ(dis.out.find("<unknown>"), std::string::npos) << dis.out;

  std::vector<std::string> link{"lld-link", "/nologo", "/entry:main", "/subsystem:console", "/out:" + exe, obj};
  std::string helper = std::string(program.helper_asm) + chkstk_asm;
  std::string error;
  ASSERT_TRUE(test::llvm_mc_assemble(helper, dir + "/helper.obj", &error)) << error;
  link.push_back(dir + "/helper.obj");
  auto linked = test::run_command(link);
  ASSERT_EQ(linked.exit_code, 0) << linked.out << linked.err;
  auto run = test::run_wine(exe);
  EXPECT_EQ(run.exit_code, program.expected_exit) << program.name << "\n" << dis.out;
}

INSTANTIATE_TEST_SUITE_P(IrPrograms, BackendProgram, ::testing::ValuesIn(test::ir_programs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex
