/*
 * Runs outside programs for the unit tests and manages the files they work on. Processes are
 * started in run_command, which the korvex, wine and llvm-mc helpers call with an argument list
 * and whose exit code and captured streams they pass on or check. scratch_dir derives a directory
 * from the running test's name, and the compile-error helpers write a source there and run the
 * compiler inside it. Most failures come back as values, such as a nonzero exit code, an empty
 * string or false; only the expect helpers record test failures themselves.
 */
#include "test_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvex::test {

// The child gets three pipes as its standard streams and the parent reads both outputs to their
// end before it collects the exit status. Exit code 126 is used when the working directory cannot
// be entered and 127 when the program cannot be started.
command_result run_command(const std::vector<std::string>& argv, const std::string& stdin_text,
                           const std::string& working_directory) {
  command_result result{-1, "", ""};
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop its own copy of the input's write end, or it would never see end of file
    // on standard input.
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (!working_directory.empty() && chdir(working_directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips exit handlers and stdio flushing, so the forked copy does not write out buffers
    // inherited from the test process.
    _exit(127);
  }
  close(in_pipe[0]);
  // While the parent held these write ends open, its reads would never reach end of file and the
  // loop below would not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (!stdin_text.empty()) {
    ssize_t ignored = write(in_pipe[1], stdin_text.data(), stdin_text.size());
    (void)ignored;
  }
  close(in_pipe[1]);
  // Both outputs are polled together: reading one to its end first could hang once the child fills
  // the other pipe and blocks.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed stream has fd -1, which poll ignores. POLLHUP can arrive with data still in the
      // pipe, so a stream counts as finished only when read returns no more bytes.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

command_result run_korvex(const std::vector<std::string>& args, const std::string& working_directory) {
  std::vector<std::string> argv{KORVEX_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, "", working_directory);
}

std::string find_tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::stringstream ss(dirs);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  if (name == "wine64" && access("/usr/lib/wine/wine64", X_OK) == 0) return "/usr/lib/wine/wine64";
  return "";
}

std::string wine_binary() {
  std::string w = find_tool("wine64");
  return w.empty() ? find_tool("wine") : w;
}

command_result run_wine(const std::string& exe_path, const std::vector<std::string>& args) {
  std::string prefix = std::string(KORVEX_TEST_TMP) + "/../wineprefix";
  // Set in the test process itself, so the child inherits it through fork and later commands of
  // the same process see it too.
  setenv("WINEPREFIX", prefix.c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  std::vector<std::string> argv{wine_binary(), exe_path};
  argv.insert(argv.end(), args.begin(), args.end());
  command_result result = run_command(argv);
  // On a heavily loaded machine wine now and then fails to start a program:
  // it ends at once with nothing written. Such a run is tried once more, as
  // the whole-program runner does; a program that really fails fails again.
  if (result.exit_code != 0 && result.out.empty()) result = run_command(argv);
  return result;
}

std::string scratch_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "unnamed";
  // Parameterized tests have slashes in their names, which would make nested directories:
  // Sizes/Foo.Bar/0 becomes Sizes_Foo.Bar_0.
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path dir = std::filesystem::path(KORVEX_TEST_TMP) / name;
  // Each call empties the directory, so a second call in the same test deletes what was written
  // after the first; call it once and keep the path.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string mingw_import_library(const std::string& dll_stem) {
  return "/usr/x86_64-w64-mingw32/lib/lib" + dll_stem + ".a";
}

bool llvm_mc_assemble(const std::string& source_text, const std::string& object_path, std::string* error) {
  std::string source_path = object_path + ".s";
  // The added first line shifts the source, so line numbers in llvm-mc's messages are one higher
  // than in source_text.
  write_file(source_path, ".intel_syntax noprefix\n" + source_text);
  command_result r = run_command(
      {"llvm-mc", "-filetype=obj", "-triple=x86_64-pc-windows-msvc", source_path, "-o", object_path});
  if (error) *error = r.err;
  return r.exit_code == 0;
}

std::string pbmain(const std::string& body) { return "FUNCTION PBMAIN() AS LONG\n" + body + "END FUNCTION\n"; }

void expect_only_error(const std::string& dir, const std::string& file, const std::string& source,
                       const std::string& error) {
  SCOPED_TRACE(file);
  write_file(dir + "/" + file, source);
  // The name is passed relative to dir, so the expected message starts with the bare file name and
  // not with the scratch path.
  command_result r = run_korvex({"-c", file}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, file + ":" + error + "\n");
}

void expect_each_only_error(const only_error_case* cases, size_t count) {
  std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) expect_only_error(dir, cases[i].file, cases[i].source, cases[i].error);
}

}  // namespace korvex::test
