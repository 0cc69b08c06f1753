// Syntax trees lowered to IR and taken through the whole back end: a
// hand-built program with globals, loops, short-circuit conditions, casts and
// calls, and a PILOT source through the syntax-tree front end; each is linked
// with lld-link and run under wine for its exit code.
#include <gtest/gtest.h>

#include "../frontend/ast/ast_lowering_test_support.h"
#include "codegen/x64/target.h"
#include "driver/pipeline_object.h"
#include "frontend/ast/pilot_ast.h"
#include "object/coff_writer.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

constexpr ast_builtin_code I8 = AST_BUILTIN_I8, I32 = AST_BUILTIN_I32, I64 = AST_BUILTIN_I64;

// Builds and runs `f.module` with `entry` as the image's entry point.
void run_module(test::ast_fixture& f, const char* entry, const std::string& helper_asm, int expected_exit,
                std::string* object_path = nullptr) {
  std::string why;
  ASSERT_TRUE(f.verifies(&why)) << why << f.ir_text();
  comp_status s{};
  target_info target = target_get_default_x64_windows();
  machine_module machine{};
  s = pipeline_codegen_module(&s, &f.memory, &target, &f.module, &machine, 0, 1);
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  coff_object object{};
  s = pipeline_build_object(&s, &f.memory, &machine, &f.module, nullptr, &object);
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  std::string dir = test::scratch_dir();
  std::string obj = dir + "/prog.obj", exe = dir + "/prog.exe";
  if (object_path) *object_path = obj;
  coff_writer writer{};
  ASSERT_OK(coff_writer_init(&s, &writer, &f.memory));
  string_view path = sv(obj.c_str());
  s = coff_writer_write_object(&s, &writer, &object, &path);
  coff_writer_dispose(&writer);
  coff_object_dispose(&object);
  machine_module_dispose(&machine);
  ASSERT_TRUE(comp_status_is_ok(&s));

  std::vector<std::string> link{"lld-link", "/nologo", std::string("/entry:") + entry, "/subsystem:console",
                                "/out:" + exe, obj};
  if (!helper_asm.empty()) {
    std::string error;
    ASSERT_TRUE(test::llvm_mc_assemble(helper_asm, dir + "/helper.obj", &error)) << error;
    link.push_back(dir + "/helper.obj");
  }
  auto linked = test::run_command(link);
  ASSERT_EQ(linked.exit_code, 0) << linked.out << linked.err;
  auto run = test::run_wine(exe);
  EXPECT_EQ(run.exit_code, expected_exit) << f.ir_text();
}

TEST(AstLowerE2e, LoopsConditionsCastsAndCalls) {
  test::ast_fixture f;
  f.var("counter", f.builtin(I64), f.lit(3));
  // add(a, b) = a + b
  f.function("add", f.builtin(I64), {{"a", f.builtin(I64)}, {"b", f.builtin(I64)}},
             f.block({f.ret(f.bin(AST_BINARY_ADD, f.name("a"), f.name("b")))}));
  // bump() adds 100 to counter; it must never run below.
  f.function("bump", f.builtin(I64), {},
             f.block({f.expr_stmt(f.assign(AST_ASSIGN_ADD, f.name("counter"), f.lit(100))), f.ret(f.lit(1))}));
  f.function(
      "main", f.builtin(I64), {},
      f.block({
          f.local(f.var("total", nullptr, f.lit(0), false)),
          // for (i = 0; i < 10; i += 1) { if (i == 5) continue; if (i == 8) break; total = total + i; }
          f.for_(f.local(f.var("i", f.builtin(I64), f.lit(0), false)), f.bin(AST_BINARY_LT, f.name("i"), f.lit(10)),
                 f.assign(AST_ASSIGN_ADD, f.name("i"), f.lit(1)),
                 f.block({f.if_(f.bin(AST_BINARY_EQ, f.name("i"), f.lit(5)), f.cont()),
                          f.if_(f.bin(AST_BINARY_EQ, f.name("i"), f.lit(8)), f.brk()),
                          f.expr_stmt(f.assign(AST_ASSIGN_PLAIN, f.name("total"),
                                               f.bin(AST_BINARY_ADD, f.name("total"), f.name("i"))))})),
          // while (counter > 0) { counter -= 1; total += 1; }
          f.while_(f.bin(AST_BINARY_GT, f.name("counter"), f.lit(0)),
                   f.block({f.expr_stmt(f.assign(AST_ASSIGN_SUB, f.name("counter"), f.lit(1))),
                            f.expr_stmt(f.assign(AST_ASSIGN_ADD, f.name("total"), f.lit(1)))})),
          // if (total == 26 || bump()) total += 1;   bump is not called
          f.if_(f.bin(AST_BINARY_LOGICAL_OR, f.bin(AST_BINARY_EQ, f.name("total"), f.lit(26)), f.call("bump", {})),
                f.expr_stmt(f.assign(AST_ASSIGN_ADD, f.name("total"), f.lit(1)))),
          // i8 small = (i8)300 -> 44; i32 narrow = -1
          f.local(f.var("small", f.builtin(I8), f.cast(f.builtin(I8), f.lit(300)), false)),
          f.local(f.var("narrow", f.builtin(I32), f.un(AST_UNARY_NEGATE, f.lit(1)), false)),
          // return add(total, small) + counter + narrow + 1 = 27 + 44 + 0 - 1 + 1 = 71
          f.ret(f.bin(AST_BINARY_ADD,
                      f.bin(AST_BINARY_ADD,
                            f.bin(AST_BINARY_ADD,
                                  f.call("add", {f.name("total"), f.cast(f.builtin(I64), f.name("small"))}),
                                  f.name("counter")),
                            f.cast(f.builtin(I64), f.name("narrow"))),
                      f.lit(1))),
      }));
  comp_status s = f.lower();
  ASSERT_TRUE(comp_status_is_ok(&s));
  ASSERT_EQ(f.diagnostics(), "");
  run_module(f, "main", "", 71);
}

TEST(AstLowerE2e, PilotSourceThroughTheSyntaxTree) {
  // The text routine counts its calls; pilot_main's return value is 0, so the
  // program's exit code comes from the helper's ExitProcess-free entry shim:
  // it calls pilot_main, then returns the number of text lines seen.
  const std::string helper =
      ".data\ncalls: .quad 0\n.text\n"
      ".globl bestof_pilot_text\nbestof_pilot_text:\n  inc qword ptr [rip + calls]\n  ret\n"
      ".globl start_shim\nstart_shim:\n  sub rsp, 40\n  call pilot_main\n  add rsp, 40\n"
      "  add rax, qword ptr [rip + calls]\n  ret\n";
  std::string text = "R: two lines of text\nT: \"Hello\"\nT:\nE:\n";
  test::ast_fixture f;
  source_file source{};
  source.id = 1;
  source.text = string_view{text.data(), text.size()};
  comp_status s{};
  ASSERT_TRUE(comp_status_is_ok(&(s = pilot_frontend_parse_translation_unit(&s, &source, &f.diagnostics_sink, &f.ast,
                                                                            &f.unit))));
  ASSERT_TRUE(comp_status_is_ok(&(s = f.lower())));
  ASSERT_EQ(f.diagnostics(), "");
  std::string obj;
  run_module(f, "start_shim", helper, 2, &obj);
  // String literals are local to their object.
  auto symbols = test::run_command({"llvm-readobj", "--symbols", obj});
  EXPECT_NE(symbols.out.find("Name: .str.0\n    Value: 0\n    Section: .rdata"), std::string::npos) << symbols.out;
  size_t at = symbols.out.find("Name: .str.1");
  ASSERT_NE(at, std::string::npos) << symbols.out;
  EXPECT_NE(symbols.out.find("StorageClass: Static (0x3)", at), std::string::npos) << symbols.out;
}

}  // namespace
}  // namespace korvex
