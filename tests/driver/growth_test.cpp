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
// run must succeed.
double korvex_seconds(const std::vector<std::string>& args) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  command_result r = run_korvex(args);
  getrusage(RUSAGE_CHILDREN, &after);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

// The least disturbed of `runs` runs of korvex over `args`.
double best_korvex_seconds(const std::vector<std::string>& args, int runs) {
  double best = korvex_seconds(args);
  for (int i = 1; i < runs; ++i) best = std::min(best, korvex_seconds(args));
  return best;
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
  const double small = best_korvex_seconds(dll_calls(dir, 5000), 3);
  const double large = best_korvex_seconds(dll_calls(dir, 20000), 2);
  EXPECT_LT(large, 5 * small + 0.05) << "5,000 routines: " << small << " s, 20,000: " << large << " s";
}

}  // namespace
}  // namespace korvex::test
