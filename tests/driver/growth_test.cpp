// Whole runs of korvex on inputs of kinds that once took time growing
// faster than their size: four times the input may cost at most about five
// times the processor time of the run.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Processor seconds (user and system) that korvex takes over `args`; the
// run must end with `exit_code`, and a refusal must say `refusal`.
double korvex_seconds(const std::vector<std::string>& args, int exit_code = 0, const std::string& refusal = "") {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  command_result r = run_korvex(args);
  getrusage(RUSAGE_CHILDREN, &after);
  EXPECT_EQ(r.exit_code, exit_code) << r.err;
  if (!refusal.empty()) {
    EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
  }
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

// The least disturbed of `runs` runs of korvex over `args`.
double best_korvex_seconds(const std::vector<std::string>& args, int runs, int exit_code = 0,
                           const std::string& refusal = "") {
  double best = korvex_seconds(args, exit_code, refusal);
  for (int i = 1; i < runs; ++i) best = std::min(best, korvex_seconds(args, exit_code, refusal));
  return best;
}

// Writes `text` as a C source in `dir` and gives korvex's arguments that
// compile it to an object.
std::vector<std::string> c_compile(const std::string& dir, const std::string& stem, const std::string& text) {
  const std::string path = dir + "/" + stem;
  write_file(path + ".c", text);
  return {"-c", path + ".c", "-o", path + ".obj"};
}

// `count` struct tags, each declared and then used by an object of a block.
std::string c_struct_tags(int count) {
  std::string text, uses;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "struct T" + n + " { int a; int b; };\n";
    uses += "  { struct T" + n + " v; v.a = " + n + "; s += v.a; }\n";
  }
  return text + "int main(void) {\n  int s = 0;\n" + uses + "  return s & 1;\n}\n";
}

// One struct of `count` members, each stored by name and named by a
// designator of a file-scope initializer.
std::string c_struct_members(int count) {
  std::string members, stores, designators;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    members += "  int m" + n + ";\n";
    stores += "  s.m" + n + " = " + n + ";\n";
    designators += " .m" + std::to_string(count - 1 - i) + " = 1,";
  }
  return "struct S {\n" + members + "};\nstruct S s;\nstruct S d = {" + designators + " };\nint main(void) {\n" +
         stores + "  return s.m1 + d.m0;\n}\n";
}

// `count` statements `keyword (x) {` nested in each other.
std::string c_nest(const char* keyword, int count) {
  std::string opens, closes;
  for (int i = 0; i < count; ++i) {
    opens += std::string(keyword) + " (x) {\n";
    closes += "}\n";
  }
  return "int main(void) {\n  int x = 1;\n" + opens + "x++;\n" + closes + "  return x;\n}\n";
}

// Writes an object whose main calls `count` routines of many.dll by their
// plain names, and the DLL's import library; gives korvex's arguments that
// link the two (the link makes a thunk for each routine).
std::vector<std::string> dll_calls(const std::string& dir, int count) {
  const std::string stem = dir + "/calls" + std::to_string(count);
  std::string text = ".text\n.globl main\nmain:\n", def = "LIBRARY many.dll\nEXPORTS\n";
  for (int i = 0; i < count; ++i) {
    text += "  call Routine" + std::to_string(i) + "\n";
    def += "  Routine" + std::to_string(i) + "\n";
  }
  std::string error;
  EXPECT_TRUE(llvm_mc_assemble(text + "  ret\n", stem + ".obj", &error)) << error;
  write_file(stem + ".def", def);
  command_result r = run_command({"llvm-dlltool", "-m", "i386:x86-64", "-d", stem + ".def", "-l", stem + ".lib"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return {stem + ".obj", stem + ".lib", "-o", stem + ".exe"};
}

// Each thunk is looked up among those made, not found by a walk of them.
TEST(Growth, CallsOfDllRoutinesByNameLinkInProportionalTime) {
  const std::string dir = scratch_dir();
  // Sizes large enough that the link's work, not the start of a process,
  // is what is timed, and the least disturbed of five runs of each: a
  // machine busy with other tests slows single runs by more than the margin.
  const double small = best_korvex_seconds(dll_calls(dir, 10000), 5);
  const double large = best_korvex_seconds(dll_calls(dir, 40000), 5);
  EXPECT_LT(large, 5 * small + 0.05) << "10,000 routines: " << small << " s, 40,000: " << large << " s";
}

// Tags and members are looked up by name, not found by a walk of those
// declared before.
TEST(Growth, StructTagsAndMembersAreFoundInProportionalTime) {
  const std::string dir = scratch_dir();
  struct shape {
    const char* name;
    std::string (*make)(int);
  };
  for (const shape& s : {shape{"tags", c_struct_tags}, shape{"members", c_struct_members}}) {
    // The least disturbed of five runs of each, as a busy machine slows
    // single runs of a tenth of a second by more than the margin.
    const double small = best_korvex_seconds(c_compile(dir, std::string(s.name) + "_small", s.make(4000)), 5);
    const double large = best_korvex_seconds(c_compile(dir, std::string(s.name) + "_large", s.make(16000)), 5);
    EXPECT_LT(large, 5 * small + 0.05) << s.name << ": 4,000: " << small << " s, 16,000: " << large << " s";
  }
}

// A nest of switches too deep to compile is refused about as soon as the
// same nest of loops: no switch reads the body of those inside it again.
TEST(Growth, TooDeepANestOfSwitchesIsRefusedAsSoonAsANestOfLoops) {
  const std::string dir = scratch_dir();
  const std::string refusal = "C statement nesting too deep";
  const double loops = best_korvex_seconds(c_compile(dir, "loops", c_nest("while", 100000)), 3, 1, refusal);
  const double switches = best_korvex_seconds(c_compile(dir, "switches", c_nest("switch", 100000)), 3, 1, refusal);
  EXPECT_LT(switches, 5 * loops + 0.05) << "while: " << loops << " s, switch: " << switches << " s";
}

}  // namespace
}  // namespace korvex::test
