/*
 * Checks the optimizer's pipeline listings and how a pass manager runs, traces, dumps and verifies
 * its passes. Most tests register small stub passes on a fixture that holds a one-block function
 * and makes a scratch directory current, then run the module and compare the status, a call
 * counter and the names of the files left behind. Those files show the order of work: a dump that
 * is missing or present tells whether the run stopped before or after that step. The working
 * directory belongs to the whole process, so the fixture must put it back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "ir/optimizer.h"
#include "ir_test_helpers.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// Returns the listing for one level, header line included, by printing to a temporary file and
// reading it back.
std::string pipeline_text(u32 level) {
  FILE* f = std::tmpfile();
  comp_status s;
  s = optimizer_print_pipeline_for_level(&s, level, f);
  EXPECT_EQ(s.code, 0u);
  std::string text;
  std::rewind(f);
  int c;
  while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

TEST(Optimizer, PipelineListingsPerLevel) {
  EXPECT_EQ(pipeline_text(0), "KORVEX optimization pipeline (-O0):\n  <empty>\n");
  EXPECT_EQ(pipeline_text(1),
            "KORVEX optimization pipeline (-O1):\n"
            "  [01] function constant-fold\n"
            "  [02] function cfg-simplify\n"
            "  [03] function sccp-light\n"
            "  [04] function instcombine-light\n"
            "  [05] function sccp-light\n"
            "  [06] function strength-reduction\n"
            "  [07] function dead-code-elimination\n");
  // These 15 entries are also what the O2 dump test at the end counts on: a pass added here
  // changes its number of files.
  EXPECT_EQ(pipeline_text(2),
            "KORVEX optimization pipeline (-O2):\n"
            "  [01] function constant-fold\n"
            "  [02] function cfg-simplify\n"
            "  [03] function sccp-light\n"
            "  [04] function sroa-light\n"
            "  [05] function mem2reg\n"
            "  [06] function critical-edge-split\n"
            "  [07] function gvn-conservative\n"
            "  [08] function instcombine-light\n"
            "  [09] function sccp-light\n"
            "  [10] function local-cse\n"
            "  [11] function strength-reduction\n"
            "  [12] function dead-store-elimination-light\n"
            "  [13] function dead-code-elimination\n"
            "  [14] function cfg-simplify-final\n"
            "  [15] function critical-edge-split-final\n");
  std::string o3 = pipeline_text(3);
  // Pins only the stretch where O3 differs: two loop passes and a second gvn-conservative come in
  // after the first one. These three extra entries move the last pass from 15 to 18.
  EXPECT_NE(o3.find("  [07] function gvn-conservative\n  [08] function licm-conservative\n"
                    "  [09] function loop-strength-reduction\n"
                    "  [10] function gvn-conservative\n  [11] function instcombine-light\n"),
            std::string::npos);
  EXPECT_NE(o3.find("  [18] function critical-edge-split-final\n"), std::string::npos);
  // A level above 3 lists the same passes as 3. The comparison starts at the first newline, which
  // leaves the header with its level out of it.
  EXPECT_EQ(pipeline_text(9).substr(pipeline_text(9).find('\n')), o3.substr(o3.find('\n')));
}

TEST(PassManager, PrintsNullAndModuleKinds) {
  FILE* f = std::tmpfile();
  // A null manager prints a placeholder line instead of failing; both listings go to the same file
  // and are compared as one string.
  pass_manager_print_pipeline(nullptr, f);
  arena a;
  comp_status s;
  ASSERT_OK(arena_init(&s, &a, 0));
  pass_manager pm;
  ASSERT_OK(pass_manager_init(&s, &pm, &a));
  // A lambda without captures converts to the plain function pointer that a pass entry is.
  ir_pass p{sv("whole"), IR_PASS_MODULE, [](comp_status* st, void*, void*) { return comp_status_ok(st); }, nullptr};
  ASSERT_OK(pass_manager_register(&s, &pm, &p));
  pass_manager_print_pipeline(&pm, f);
  std::rewind(f);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "  <no pass manager>\n  [01] module   whole\n");
  // A pass without an entry function is refused at registration with code 2, the code a null
  // manager or null function gives at run time.
  ir_pass no_entry{sv("x"), IR_PASS_FUNCTION, nullptr, nullptr};
  EXPECT_EQ(pass_manager_register(&s, &pm, &no_entry).code, 2u);
  pass_manager_dispose(&pm);
  arena_dispose(&a);
}

// Runs pass managers inside a scratch directory, where the dumps land.
struct pm_fixture : ir_fixture {
  // The manager gets an arena of its own, apart from the one the base fixture made for the module.
  arena pa{};
  pass_manager pm{};
  std::filesystem::path old_dir;
  std::string dir;
  ir_function* f = nullptr;

  pm_fixture() {
    EXPECT_OK(arena_init(&status, &pa, 0));
    EXPECT_OK(pass_manager_init(&status, &pm, &pa));
    // Saved before the switch, so the destructor can go back. Default dump names are relative and
    // land in the current directory.
    old_dir = std::filesystem::current_path();
    dir = scratch_dir();
    std::filesystem::current_path(dir);
    ir_type i64 = ir_type_i64();
    // The smallest body that verifies: one block holding "ret 1". Being created first, it is
    // function 0, which break_module relies on.
    f = function("main", i64);
    at(block(f, "entry"));
    ir_value one = ci(1);
    EXPECT_OK(ir_builder_emit_return(&status, &builder, 1, &one, nullptr));
  }
  ~pm_fixture() {
    // Leaves the scratch directory first, so that later tests in this process start from the old
    // one. The base destructor then disposes the module and its arena.
    std::filesystem::current_path(old_dir);
    pass_manager_dispose(&pm);
    arena_dispose(&pa);
  }
  void add(const char* name, ir_pass_entry entry, u32 kind = IR_PASS_FUNCTION, void* ctx = nullptr) {
    ir_pass p{sv(name), kind, entry, ctx};
    // A failed ASSERT returns from add() only; the test that called it goes on.
    ASSERT_EQ(pass_manager_register(&status, &pm, &p).code, 0u);
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Serves both kinds of pass, since it ignores the unit; ctx must point to an int that outlives the
// run.
comp_status count_calls(comp_status* s, void* ctx, void*) {
  ++*static_cast<int*>(ctx);
  return comp_status_ok(s);
}

// Breaks the function: a trailing nop after the ret.
comp_status break_function(comp_status* s, void*, void* unit) {
  // A function pass receives the function as its unit, a module pass the module, so this cast is
  // right only under IR_PASS_FUNCTION.
  auto* f = static_cast<ir_function*>(unit);
  ir_instruction nop;
  ir_type v = ir_type_void();
  ir_instruction_make(&nop, IR_OP_NOP, &v, nullptr);
  EXPECT_OK(ir_block_append(s, ir_function_block_at(f, 0), &nop));
  ir_instruction_dispose(&nop);
  return comp_status_ok(s);
}

comp_status break_module(comp_status* s, void*, void* unit) {
  return break_function(s, nullptr, ir_module_function_at(static_cast<ir_module*>(unit), 0));
}

// Code 6 differs from the 7 of a verifier failure and the 4 of a failed dump, so a test can tell
// which step stopped the run.
comp_status fail_pass(comp_status* s, void*, void*) { return comp_status_fail(s, 6, "custom failure"); }

TEST(PassManager, TracesRunsFunctionPassesPerFunctionAndDumps) {
  pm_fixture fx;
  // Has no blocks, so its dump is the bare line "function declared", yet function passes are still
  // called on it.
  fx.function("declared", ir_type_void());
  int calls = 0;
  fx.add("first", count_calls, IR_PASS_FUNCTION, &calls);
  // The slash would split a file name, so the file says a_b while the trace and the dump header
  // keep a/b. The empty name below becomes "pass" in the file name.
  fx.add("a/b", count_calls, IR_PASS_FUNCTION, &calls);
  fx.add("", count_calls, IR_PASS_FUNCTION, &calls);
  fx.add("first", count_calls, IR_PASS_MODULE, &calls);
  pass_manager_set_trace(&fx.pm, 1);
  // "first" matches passes 01 and 04, and "all" matches all four, which gives 2 + 4 = 6 files. The
  // number in the name keeps the two passes called "first" apart.
  string_view before = sv("first"), after = sv("all");
  pass_manager_set_ir_dump_filters(&fx.pm, &before, &after);
  testing::internal::CaptureStderr();
  ASSERT_EQ(pass_manager_run_module(&fx.status, &fx.pm, &fx.module).code, 0u);
  // The trace names each dump as it is written.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pass] 01 first\n[dump] korvex-ir-before-01-first.ir.txt\n[dump] korvex-ir-after-01-first.ir.txt\n"
            "[pass] 02 a/b\n[dump] korvex-ir-after-02-a_b.ir.txt\n[pass] 03 \n[dump] korvex-ir-after-03-pass.ir.txt\n"
            "[pass] 04 first\n[dump] korvex-ir-before-04-first.ir.txt\n[dump] korvex-ir-after-04-first.ir.txt\n");
  EXPECT_EQ(calls, 2 + 2 + 2 + 1);  // declarations are visited too
  EXPECT_EQ(fx.files(), (std::vector<std::string>{
                            "korvex-ir-after-01-first.ir.txt", "korvex-ir-after-02-a_b.ir.txt",
                            "korvex-ir-after-03-pass.ir.txt", "korvex-ir-after-04-first.ir.txt",
                            "korvex-ir-before-01-first.ir.txt", "korvex-ir-before-04-first.ir.txt"}));
  EXPECT_EQ(read_file(fx.dir + "/korvex-ir-after-02-a_b.ir.txt"),
            "; KORVEX IR dump after a/b\nfunction main\n  block entry\n    ret 1\nfunction declared\n");
  // The header is 29 characters, the newline is the 30th, and the "f" of "function" is the 31st.
  EXPECT_EQ(read_file(fx.dir + "/korvex-ir-before-01-first.ir.txt").substr(0, 31), "; KORVEX IR dump before first\nf");
  // A prefix puts the dumps elsewhere, under names that start with it.
  std::filesystem::create_directory(fx.dir + "/sub");
  const std::string prefix = fx.dir + "/sub/prog.";
  // The prefix takes the place of the "korvex-ir-" stem as well as the directory: the same dump is
  // now sub/prog.after-02-a_b.ir.txt.
  pass_manager_set_ir_dump_prefix(&fx.pm, sv(prefix.c_str()));
  pass_manager_set_trace(&fx.pm, 0);
  ASSERT_EQ(pass_manager_run_module(&fx.status, &fx.pm, &fx.module).code, 0u);
  EXPECT_TRUE(file_exists(prefix + "after-02-a_b.ir.txt"));
  EXPECT_TRUE(file_exists(prefix + "before-04-first.ir.txt"));
}

TEST(PassManager, FilterIsExactAndEmptyListDoesNothing) {
  pm_fixture fx;
  pass_manager_set_trace(&fx.pm, 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(pass_manager_run_module(&fx.status, &fx.pm, &fx.module).code, 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  int calls = 0;
  fx.add("mem2reg", count_calls, IR_PASS_FUNCTION, &calls);
  // Differs from the pass name only in case and so selects nothing; the empty filter selects
  // nothing either.
  string_view before = sv("Mem2Reg"), none = sv("");
  pass_manager_set_trace(&fx.pm, 0);
  pass_manager_set_ir_dump_filters(&fx.pm, &before, &none);
  ASSERT_EQ(pass_manager_run_module(&fx.status, &fx.pm, &fx.module).code, 0u);
  EXPECT_TRUE(fx.files().empty());
}

TEST(PassManager, VerifiesFunctionPassBeforeItsAfterDump) {
  pm_fixture fx;
  fx.add("breaker", break_function);
  pass_manager_set_verify_ir_after_each_pass(&fx.pm, 1);
  // "*" selects passes just as "all" does.
  string_view all = sv("*");
  pass_manager_set_ir_dump_filters(&fx.pm, &all, &all);
  comp_status s;
  s = pass_manager_run_module(&s, &fx.pm, &fx.module);
  EXPECT_EQ(s.code, 7u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "IR verifier: instruction after terminator");
  // The before dump is there but no after dump: for a function pass the verifier runs first and
  // its failure ends the run.
  EXPECT_EQ(fx.files(), std::vector<std::string>{"korvex-ir-before-01-breaker.ir.txt"});
}

TEST(PassManager, ModulePassDumpsBeforeVerifying) {
  pm_fixture fx;
  fx.add("whole", break_module, IR_PASS_MODULE);
  pass_manager_set_verify_ir_after_each_pass(&fx.pm, 1);
  string_view none = sv(""), after = sv("whole");
  pass_manager_set_ir_dump_filters(&fx.pm, &none, &after);
  comp_status s;
  s = pass_manager_run_module(&s, &fx.pm, &fx.module);
  EXPECT_EQ(s.code, 7u);
  // The opposite order to a function pass: the broken module is written out, and only then does
  // the verifier fail with 7.
  EXPECT_EQ(fx.files(), std::vector<std::string>{"korvex-ir-after-01-whole.ir.txt"});
}

TEST(PassManager, FirstFailureStopsTheRun) {
  pm_fixture fx;
  int calls = 0;
  fx.add("fails", fail_pass);
  fx.add("never", count_calls, IR_PASS_FUNCTION, &calls);
  comp_status s;
  s = pass_manager_run_module(&s, &fx.pm, &fx.module);
  EXPECT_EQ(s.code, 6u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "custom failure");
  // The counter belongs to the second pass, so zero shows that the run ended at the first failure.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(pass_manager_run_module(&s, nullptr, &fx.module).code, 2u);
  EXPECT_EQ(pass_manager_run_function(&s, &fx.pm, nullptr).code, 2u);
}

TEST(PassManager, UnwritableDumpFails) {
  pm_fixture fx;
  int calls = 0;
  fx.add("x", count_calls, IR_PASS_FUNCTION, &calls);
  std::filesystem::create_directory(fx.dir + "/korvex-ir-before-01-x.ir.txt");  // a directory blocks the file
  string_view all = sv("all"), none = sv("");
  pass_manager_set_ir_dump_filters(&fx.pm, &all, &none);
  comp_status s;
  s = pass_manager_run_module(&s, &fx.pm, &fx.module);
  EXPECT_EQ(s.code, 4u);
  EXPECT_EQ(s.detail, u32{EISDIR});  // the dump's name and the system's reason
  EXPECT_EQ(std::string(s.message.data, s.message.length),
            "cannot write IR dump 'korvex-ir-before-01-x.ir.txt': Is a directory");
  // The before dump is written ahead of the pass, so its failure keeps the pass from being called
  // at all.
  EXPECT_EQ(calls, 0);
}

TEST(PassManager, AllFilterAtO2WritesTwoFilesPerPass) {
  pm_fixture fx;
  optimizer opt;
  // The optimizer registers its passes on the fixture's manager, so the filters and the verify
  // flag set on fx.pm below apply to them.
  ASSERT_EQ(optimizer_init(&fx.status, &opt, &fx.pm, 2).code, 0u);
  ASSERT_EQ(optimizer_build_default(&fx.status, &opt).code, 0u);
  string_view all = sv("all");
  pass_manager_set_ir_dump_filters(&fx.pm, &all, &all);
  pass_manager_set_verify_ir_after_each_pass(&fx.pm, 1);
  ASSERT_EQ(optimizer_run(&fx.status, &opt, &fx.module).code, 0u) << std::string(fx.status.message.data ? fx.status.message.data : "");
  // 15 passes at O2 with a before and an after dump each. Repeated names such as sccp-light, at 03
  // and 09, don't overwrite each other because the position is part of the file name.
  EXPECT_EQ(fx.files().size(), 30u);
  optimizer_dispose(&opt);
}

}  // namespace
}  // namespace korvex::test
