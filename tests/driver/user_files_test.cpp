// How the compiler treats the user's files: inputs that are not regular
// files (never waited on), outputs that are links of an input (refused),
// writes cut short by a full disk (nothing left under the output's name),
// failed runs (no older product left behind) and the permissions of what
// it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

const char* const kSmallProgram = "fn main(): i64 { return 3; }\n";

// A program whose object, listing and IR text are tens of kilobytes: one
// long text and many statements.
std::string big_program() {
  std::string body;
  for (int i = 0; i < 2000; ++i) body += "  n = n + " + std::to_string(i) + ";\n";
  return "extern fn bestof_console_write_cstr(s: *i64): i64;\n"
         "fn main(): i64 {\n  let n: i64 = 0;\n" + body + "  bestof_console_write_cstr(\"" + std::string(40000, 'x') +
         "\");\n  return n;\n}\n";
}

// Runs the compiler in `dir` through bash with a shell prelude (a file-size
// limit, a umask) and a time limit, so that a compiler that waits for ever
// fails the test instead of hanging it.
command_result run_with(const std::string& prelude, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv{"bash", "-c", prelude + "; exec timeout 60 \"$0\" \"$@\"", KORVEX_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, "", dir);
}

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += "[" + a + "]";
  return text;
}

// A FIFO (or any file that is not a regular file) is no source, include or
// object: it is refused at once, never opened in a way that waits.
TEST(UserFiles, InputsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  std::string dir = scratch_dir();
  for (const char* fifo : {"p.c", "p.h", "p.inc", "p.obj", "p.a"})
    ASSERT_EQ(mkfifo((dir + "/" + fifo).c_str(), 0600), 0) << fifo;
  write_file(dir + "/inc.c", "#include \"p.h\"\nint main(void) { return 0; }\n");
  write_file(dir + "/inc.bas", "FUNCTION PBMAIN() AS LONG\n  #INCLUDE \"p.inc\"\nEND FUNCTION\n");
  write_file(dir + "/m.b64", kSmallProgram);
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"p.c"}, "error: cannot open 'p.c': not a regular file\n"},
      {{"-E", "p.c"}, "error: cannot open 'p.c': not a regular file\n"},
      {{"inc.c"}, "inc.c:1:1: error: C include path not found 'p.h'\n"},
      {{"inc.bas"}, "inc.bas:2:3: error: INCLUDE file not found 'p.inc'\n"},
      {{"m.b64", "p.obj"}, "error: link input 'p.obj' cannot be read\n"},
      {{"m.b64", "p.a"}, "error: link input 'p.a' cannot be read\n"},
  };
  for (const auto& c : cases) {
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 1) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
  }
}

// An output that is the same file as an input under another name (a
// symbolic or a hard link) is refused like the input's own name, and the
// input keeps its bytes.
TEST(UserFiles, OutputsThatAreLinksOfAnInputAreRefused) {
  std::string dir = scratch_dir();
  write_file(dir + "/s.b64", kSmallProgram);
  ASSERT_EQ(symlink("s.b64", (dir + "/sym.b64").c_str()), 0);
  ASSERT_EQ(link((dir + "/s.b64").c_str(), (dir + "/hard.b64").c_str()), 0);
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"sym.b64", "-o", "s.b64"}, "error: output file 's.b64' would overwrite the input file 'sym.b64'\n"},
      {{"s.b64", "-o", "sym.b64"}, "error: output file 'sym.b64' would overwrite the input file 's.b64'\n"},
      {{"s.b64", "-o", "hard.b64"}, "error: output file 'hard.b64' would overwrite the input file 's.b64'\n"},
      {{"-c", "hard.b64", "-o", "s.b64"}, "error: output file 's.b64' would overwrite the input file 'hard.b64'\n"},
      {{"-S", "sym.b64", "-o", "./hard.b64"},
       "error: output file './hard.b64' would overwrite the input file 'sym.b64'\n"},
  };
  for (const auto& c : cases) {
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 3) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
  }
  EXPECT_EQ(read_file(dir + "/s.b64"), kSmallProgram);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/sym.b64"));
  EXPECT_EQ(entries(dir), (std::set<std::string>{"s.b64", "sym.b64", "hard.b64"}));
}

// A file the compile reads through #include or #INCLUDE is an input too:
// an output that would replace it is refused, whichever stage writes it
// and whichever source (the primary one or a further one) includes it, and
// the file keeps its bytes.
TEST(UserFiles, OutputsThatAreIncludedFilesAreRefused) {
  std::string dir = scratch_dir();
  const std::string header = "int helper(void) { return 1; }\n", included = "  FUNCTION = 3\n";
  write_file(dir + "/inc.h", header);
  write_file(dir + "/inc.inc", included);
  write_file(dir + "/m.c", "#include \"inc.h\"\nint main(void) { return helper(); }\n");
  write_file(dir + "/m.bas", "FUNCTION PBMAIN() AS LONG\n  #INCLUDE \"inc.inc\"\nEND FUNCTION\n");
  write_file(dir + "/x.b64", kSmallProgram);
  const std::string refused = "error: output file 'inc.h' would overwrite the input file 'inc.h'\n";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"m.c", "-o", "inc.h"}, refused},
      {{"-c", "m.c", "-o", "inc.h"}, refused},
      {{"-S", "m.c", "-o", "./inc.h"}, "error: output file './inc.h' would overwrite the input file 'inc.h'\n"},
      {{"-E", "m.c", "-o", "inc.h"}, refused},
      {{"--emit-ir", "m.c", "-o", "inc.h"}, refused},
      {{"x.b64", "m.c", "-o", "inc.h"}, refused},  // included by the further source
      {{"m.bas", "-o", "inc.inc"}, "error: output file 'inc.inc' would overwrite the input file 'inc.inc'\n"},
      {{"-c", "m.bas", "-o", "inc.inc"}, "error: output file 'inc.inc' would overwrite the input file 'inc.inc'\n"},
  };
  for (const auto& c : cases) {
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 3) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
    EXPECT_EQ(read_file(dir + "/inc.h"), header) << joined(c.args);
    EXPECT_EQ(read_file(dir + "/inc.inc"), included) << joined(c.args);
  }
  EXPECT_EQ(entries(dir), (std::set<std::string>{"inc.h", "inc.inc", "m.c", "m.bas", "x.b64"}));
}

// Two inputs whose objects would be one file are refused even when the
// object does not exist yet and the paths differ: a folder reached through
// a link is the same folder.
TEST(UserFiles, ObjectsOfTwoInputsCompareByFolderAndName) {
  std::string dir = scratch_dir();
  write_file(dir + "/two.c", "int main(void) { return 0; }\n");
  write_file(dir + "/two.asm", "section .text\n");
  ASSERT_EQ(symlink(".", (dir + "/here").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", (dir + "/alias").c_str()), 0);
  write_file(dir + "/sub/x.b64", kSmallProgram);
  write_file(dir + "/sub/x.c", "int f(void) { return 1; }\n");
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"two.c", "here/two.asm"}, "error: inputs 'two.c' and 'here/two.asm' would both write the object file 'here/two.obj'\n"},
      {{"-c", "here/two.c", "two.asm"}, "error: inputs 'here/two.c' and 'two.asm' would both write the object file 'two.obj'\n"},
      {{"sub/x.b64", "alias/x.c"}, "error: inputs 'sub/x.b64' and 'alias/x.c' would both write the object file 'alias/x.obj'\n"},
  };
  for (const auto& c : cases) {
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 3) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
  }
  EXPECT_EQ(entries(dir), (std::set<std::string>{"two.c", "two.asm", "here", "sub", "alias"}));
  EXPECT_EQ(entries(dir + "/sub"), (std::set<std::string>{"x.b64", "x.c"}));
}

// A write that fails part-way (here at the file-size limit, as on a full
// disk) fails the run and leaves no file under the output's name: not a
// truncated one, not the older one that was there, not a temporary one.
TEST(UserFiles, AWriteCutShortLeavesNothingUnderTheOutputName) {
  std::string dir = scratch_dir();
  write_file(dir + "/small.b64", kSmallProgram);
  write_file(dir + "/big.b64", big_program());
  write_file(dir + "/big.c", "const char *text = \"" + std::string(40000, 'y') + "\";\nint main(void) { return 0; }\n");
  const std::set<std::string> inputs{"small.b64", "big.b64", "big.c"};
  struct {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"small.b64", "-o", "out.exe"}, "out.exe"},  // the image (its object is small enough)
      {{"-c", "big.b64", "-o", "out.obj"}, "out.obj"},
      {{"-c", "big.b64"}, "big.obj"},
      {{"-S", "big.b64", "-o", "out.asm"}, "out.asm"},
      {{"--emit-ir", "big.b64", "-o", "out.ir"}, "out.ir"},
      {{"-E", "big.c", "-o", "out.i"}, "out.i"},
  };
  for (const auto& c : cases) {
    write_file(dir + "/" + c.output, "an older file");
    command_result r = run_with("ulimit -f 16", c.args, dir);  // 16 KiB
    EXPECT_EQ(r.exit_code, 1) << joined(c.args) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + c.output)) << joined(c.args);
    EXPECT_EQ(entries(dir), inputs) << joined(c.args);  // the image's object goes with the failed link
  }
  // Within the limit the same runs write their outputs.
  command_result r = run_with("ulimit -f 1024", {"small.b64", "-o", "out.exe"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/out.exe"));
}

// A run that fails for any reason removes its products from earlier runs, so
// nothing stale passes for its result; what it did not produce is left.
TEST(UserFiles, AFailedRunLeavesNoOlderProduct) {
  std::string dir = scratch_dir();
  write_file(dir + "/bad.b64", "fn main(): i64 { return 1 +; }\n");
  write_file(dir + "/unresolved.b64", "extern fn nowhere(): i64;\nfn main(): i64 { return nowhere(); }\n");
  struct {
    std::vector<std::string> args;
    std::vector<std::string> removed;
  } cases[] = {
      {{"bad.b64", "-o", "prog.exe"}, {"prog.exe"}},
      {{"bad.b64"}, {"bad.exe", "bad.obj"}},  // the object made on the way goes too
      {{"-c", "bad.b64"}, {"bad.obj"}},
      {{"-S", "bad.b64"}, {"bad.asm"}},
      {{"unresolved.b64", "-o", "prog.exe"}, {"prog.exe", "unresolved.obj"}},
      {{"unresolved.b64"}, {"unresolved.exe", "unresolved.obj"}},
  };
  for (const auto& c : cases) {
    for (const std::string& name : c.removed) write_file(dir + "/" + name, "an older file");
    write_file(dir + "/keep.exe", "not this run's product");
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 1) << joined(c.args) << r.err;
    for (const std::string& name : c.removed)
      EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << joined(c.args) << " " << name;
    EXPECT_EQ(read_file(dir + "/keep.exe"), "not this run's product") << joined(c.args);
  }
  // The object of a link that succeeds stays beside its source.
  write_file(dir + "/good.b64", kSmallProgram);
  command_result r = run_with("true", {"good.b64"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/good.obj"));
}

// An output path that holds no regular file is written through, never
// replaced by a rename: a link keeps leading where it led and the file it
// names gets the bytes (made when it is missing); a link to an open file
// descriptor (what /dev/stdout is) reaches the file or pipe behind it; a
// FIFO gets the bytes its reader reads. A failed run writes nothing through
// any of them and leaves them as they were.
TEST(UserFiles, OutputsThatAreNoRegularFileAreWrittenThrough) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.b64", kSmallProgram);
  write_file(dir + "/bad.b64", "fn main(): i64 { return nope; }\n");
  ASSERT_EQ(run_with("true", {"-S", "p.b64", "-o", "plain.asm"}, dir).exit_code, 0);
  const std::string listing = read_file(dir + "/plain.asm");
  ASSERT_FALSE(listing.empty());
  ASSERT_EQ(symlink("named.asm", (dir + "/link.asm").c_str()), 0);
  ASSERT_EQ(symlink("fresh.asm", (dir + "/dangling.asm").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/fd/1", (dir + "/out").c_str()), 0);
  ASSERT_EQ(symlink("image.exe", (dir + "/link.exe").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.asm").c_str(), 0600), 0);
  write_file(dir + "/named.asm", "older");
  write_file(dir + "/image.exe", "older");
  struct {
    std::string prelude;
    std::vector<std::string> args;
    std::string written;  // the file that gets the bytes
  } cases[] = {
      {"true", {"-S", "p.b64", "-o", "link.asm"}, "named.asm"},
      {"true", {"-S", "p.b64", "-o", "dangling.asm"}, "fresh.asm"},
      {"exec >stdout.asm", {"-S", "p.b64", "-o", "out"}, "stdout.asm"},
      {"exec 3>fd3.asm", {"-S", "p.b64", "-o", "/proc/self/fd/3"}, "fd3.asm"},
      {"cat fifo.asm >from-fifo.asm &", {"-S", "p.b64", "-o", "fifo.asm"}, "from-fifo.asm"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{"bash", "-c", c.prelude + "\ntimeout 60 \"$0\" \"$@\"; status=$?; wait; exit $status",
                                  KORVEX_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    command_result r = run_command(argv, "", dir);
    EXPECT_EQ(r.exit_code, 0) << joined(c.args) << r.err;
    EXPECT_EQ(read_file(dir + "/" + c.written), listing) << joined(c.args);
  }
  // Standard output a pipe, reached through its descriptor's link.
  command_result piped = run_with("true", {"-S", "p.b64", "-o", "/proc/self/fd/1"}, dir);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, listing);
  // An image written through a link is an image that runs.
  command_result linked = run_with("umask 022", {"p.b64", "-o", "link.exe"}, dir);
  EXPECT_EQ(linked.exit_code, 0) << linked.err;
  EXPECT_EQ(read_file(dir + "/image.exe").substr(0, 2), "MZ");
  struct stat st {};
  ASSERT_EQ(stat((dir + "/image.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  for (const char* link : {"link.asm", "dangling.asm", "out", "link.exe"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + link)) << link;
  EXPECT_FALSE(std::filesystem::is_symlink(dir + "/fifo.asm"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo.asm"));

  // A failed run: nothing written through, nothing removed.
  write_file(dir + "/named.asm", "older");
  for (const std::string output : {"link.asm", "out", "/proc/self/fd/1"}) {
    command_result r = run_with("true", {"-S", "bad.b64", "-o", output}, dir);
    EXPECT_EQ(r.exit_code, 1) << output;
    EXPECT_EQ(r.out, "") << output;
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + (output[0] == '/' ? "out" : output))) << output;
  }
  EXPECT_EQ(read_file(dir + "/named.asm"), "older");
}

// Images get every execute bit the umask allows, as linkers give them;
// objects and listings are read-write. A device named as the output is
// written in place, never replaced.
TEST(UserFiles, PermissionsFollowTheUmask) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.b64", kSmallProgram);
  struct {
    std::string umask;
    std::vector<std::string> args;
    std::string output;
    unsigned mode;
  } cases[] = {
      {"022", {"p.b64", "-o", "p.exe"}, "p.exe", 0755},
      {"027", {"p.b64", "-o", "q.exe"}, "q.exe", 0750},
      {"077", {"-c", "p.b64", "-o", "p.obj"}, "p.obj", 0600},
      {"022", {"-S", "p.b64", "-o", "p.asm"}, "p.asm", 0644},
  };
  for (const auto& c : cases) {
    command_result r = run_with("umask " + c.umask, c.args, dir);
    ASSERT_EQ(r.exit_code, 0) << joined(c.args) << r.err;
    struct stat st {};
    ASSERT_EQ(stat((dir + "/" + c.output).c_str(), &st), 0) << c.output;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << joined(c.args);
  }
  command_result r = run_with("true", {"-c", "p.b64", "-o", "/dev/null"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
}  // namespace korvex::test
