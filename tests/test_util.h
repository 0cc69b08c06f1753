// Shared helpers for unit tests: running commands, scratch files and the
// outside tools (wine64, llvm-mc, lld-link, llvm-objdump, mingw gcc).
#pragma once

// Defined when the tests are built with the address sanitizer, which g++
// and clang++ announce in different ways: under it a process reserves
// terabytes of address space, so a test that limits a run's address space
// leaves the limit out.
#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_TEST_ASAN 1
#endif
#endif

#include <string>
#include <vector>

namespace korvex::test {

struct command_result {
  int exit_code;  // -1 when the command could not be run or was killed
  std::string out;
  std::string err;
};

// Runs argv (no shell) with optional standard input text; captures both streams.
command_result run_command(const std::vector<std::string>& argv, const std::string& stdin_text = "",
                           const std::string& working_directory = "");

// Runs build/korvex with the given arguments.
command_result run_korvex(const std::vector<std::string>& args, const std::string& working_directory = "");

// Runs a Windows executable under wine64 in the build tree's private prefix.
command_result run_wine(const std::string& exe_path, const std::vector<std::string>& args = {});

// A fresh empty directory under the build tree's scratch area, named after
// the running test.
std::string scratch_dir();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// Absolute path of a tool on PATH (or a known location), empty when absent.
std::string find_tool(const std::string& name);
std::string wine_binary();
// MinGW import library for a DLL ("kernel32" -> .../libkernel32.a).
std::string mingw_import_library(const std::string& dll_stem);

// A BASIC program whose PBMAIN function holds `body` (lines ending in "\n").
std::string pbmain(const std::string& body);

// Writes `source` as dir/file and compiles it with -c in dir: the compile
// fails with exit code 1, and its one message is the whole of standard
// error, "file:" then `error` and a newline.
void expect_only_error(const std::string& dir, const std::string& file, const std::string& source,
                       const std::string& error);
// One program of a table for expect_only_error.
struct only_error_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error after the file name, but its final newline
};
// expect_only_error for each case, each in the test's scratch directory.
void expect_each_only_error(const only_error_case* cases, size_t count);

// Assembles Intel-syntax assembly text with llvm-mc into a COFF object.
bool llvm_mc_assemble(const std::string& source_text, const std::string& object_path, std::string* error);

}  // namespace korvex::test
