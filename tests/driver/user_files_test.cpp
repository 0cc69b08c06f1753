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
      {{"m.b64", "p.obj"}, "error: cannot open 'p.obj': not a regular file\n"},
      {{"m.b64", "p.a"}, "error: cannot open 'p.a': not a regular file\n"},
      {{"-c", "m.b64", "p.obj"}, "error: cannot open 'p.obj': not a regular file\n"},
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

// A link keeps leading where it led and the file it names gets the bytes
// (made when it is missing); a link to an open file descriptor (what
// /dev/stdout is) reaches the file or pipe behind it, written through; a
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

// The temporary files an output is written to are hidden, named after the output.
bool holds_temporary(const std::string& dir) {
  for (const std::string& name : entries(dir))
    if (name[0] == '.') return true;
  return false;
}

// An output through a link to a regular file is written beside that file
// and renamed onto it: a run stopped by a signal at any moment leaves the
// older file or the whole image, never a part of one, and no temporary;
// runs writing one linked output at once leave one of their images whole.
TEST(UserFiles, AnOutputThroughALinkIsTheOldFileOrOneWholeImage) {
  std::string dir = scratch_dir();
  write_file(dir + "/small.b64", kSmallProgram);
  write_file(dir + "/big.b64", big_program());
  for (const char* name : {"small", "big"})
    ASSERT_EQ(run_with("true", {std::string(name) + ".b64", "-o", std::string(name) + ".exe"}, dir).exit_code, 0);
  const std::string small = read_file(dir + "/small.exe"), big = read_file(dir + "/big.exe");
  ASSERT_EQ(symlink("image.exe", (dir + "/link.exe").c_str()), 0);

  for (const char* signal_name : {"INT", "TERM", "HUP"})
    for (const char* delay : {"0.05", "0.2", "0.5"}) {
      write_file(dir + "/image.exe", "older");
      const std::string script = std::string("\"$0\" big.b64 -o link.exe & sleep ") + delay + "; kill -" + signal_name +
                                 " $! 2>/dev/null; wait";
      command_result r = run_command({"bash", "-c", script, KORVEX_EXE}, "", dir);
      const std::string image = read_file(dir + "/image.exe");
      EXPECT_TRUE(image == "older" || image == big) << signal_name << " " << delay << ": " << image.size() << " bytes";
      EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.exe")) << signal_name << " " << delay;
      EXPECT_FALSE(holds_temporary(dir)) << signal_name << " " << delay;
    }

  write_file(dir + "/image.exe", "older");
  command_result r = run_command(
      {"bash", "-c",
       "for i in 1 2 3; do \"$0\" big.b64 -o link.exe & \"$0\" small.b64 -o link.exe & done; "
       "s=0; for j in $(jobs -p); do wait $j || s=1; done; exit $s",
       KORVEX_EXE},
      "", dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string image = read_file(dir + "/image.exe");
  EXPECT_TRUE(image == big || image == small) << image.size() << " bytes";
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.exe"));
  EXPECT_FALSE(holds_temporary(dir));
}

// A descriptor of the compiler's own that its caller did not open names no
// file the caller gave: writing through it is an error, never a success
// that wrote the compiler's own files.
TEST(UserFiles, ADescriptorTheCallerDidNotOpenIsRefused) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.b64", kSmallProgram);
  for (const char* output : {"/proc/self/fd/3", "/dev/fd/7"}) {
    command_result r = run_with("exec 3>&- 7>&-", {"-S", "p.b64", "-o", output}, dir);
    EXPECT_EQ(r.exit_code, 1) << output;
    EXPECT_EQ(r.err, std::string("error: cannot write assembly listing '") + output + "': Bad file descriptor\n");
    EXPECT_EQ(r.out, "") << output;
  }
}

// Output names are written up to the system's 255 bytes, whatever the
// temporary's name; a longer one is the system's refusal. A path ending in
// a separator names a folder and is refused before any folder is made.
TEST(UserFiles, OutputNamesUpToTheSystemLimitAndNoFolders) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.b64", kSmallProgram);
  for (size_t length : {240u, 248u, 251u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".asm";
    command_result r = run_with("true", {"-S", "p.b64", "-o", name}, dir);
    EXPECT_EQ(r.exit_code, 0) << length << r.err;
    EXPECT_TRUE(file_exists(dir + "/" + name)) << length;
  }
  command_result too_long = run_with("true", {"-S", "p.b64", "-o", std::string(252, 'n') + ".asm"}, dir);
  EXPECT_EQ(too_long.exit_code, 1);
  EXPECT_NE(too_long.err.find("File name too long"), std::string::npos) << too_long.err;
  EXPECT_FALSE(holds_temporary(dir));

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"p.b64", "-o", "out/"}, {"-c", "p.b64", "-o", "new/out/"}, {"-S", "p.b64", "-o", "out/"}}) {
    command_result r = run_with("true", args, dir);
    EXPECT_EQ(r.exit_code, 3) << joined(args);
    EXPECT_EQ(r.err, "error: -o names a folder, not a file '" + args.back() + "'\n") << joined(args);
    EXPECT_FALSE(std::filesystem::exists(dir + "/out")) << joined(args);
    EXPECT_FALSE(std::filesystem::exists(dir + "/new")) << joined(args);
  }
}

// The run-time objects a link reads are its inputs like the ones named: an
// output naming one is refused before anything is written, through a link
// too; one that is no object fails the link, named by its path. A copy of
// the compiler in a folder of its own finds the run-time objects there.
TEST(UserFiles, TheRunTimeObjectIsAnInputOfTheLink) {
  std::string dir = scratch_dir();
  std::filesystem::create_directories(dir + "/bin/source/runtime");
  std::filesystem::copy_file(KORVEX_EXE, dir + "/bin/korvex");
  const std::string runtime = dir + "/bin/source/runtime/c_runtime_user.o";
  std::filesystem::copy_file(std::filesystem::path(KORVEX_EXE).parent_path() / "source/runtime/c_runtime_user.o",
                             runtime);
  const std::string original = read_file(runtime);
  ASSERT_EQ(symlink(runtime.c_str(), (dir + "/rt.o").c_str()), 0);
  write_file(dir + "/p.b64", kSmallProgram);
  for (const std::string& output : {runtime, std::string("rt.o")}) {
    command_result r = run_command({dir + "/bin/korvex", "p.b64", "-o", output}, "", dir);
    EXPECT_EQ(r.exit_code, 3) << output;
    EXPECT_EQ(r.err, "error: output file '" + output + "' would overwrite the input file '" + runtime + "'\n");
    EXPECT_EQ(read_file(runtime), original) << output;
    EXPECT_FALSE(file_exists(dir + "/p.obj")) << output;
  }
  // The object alone reads no run-time object.
  EXPECT_EQ(run_command({dir + "/bin/korvex", "-c", "p.b64", "-o", "rt.o"}, "", dir).exit_code, 0);
  write_file(runtime, "no object at all, only text\n");
  command_result r = run_command({dir + "/bin/korvex", "p.b64", "-o", "p.exe"}, "", dir);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("error: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(runtime), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir + "/p.exe"));
}

// -E, -fsyntax-only and --stop-after=ir|opt read every source named: each is
// checked (or preprocessed, in order), a failure in any fails the run after
// all were read, and -o, which holds one source's text, is refused with
// several.
TEST(UserFiles, EverySourceNamedIsRead) {
  std::string dir = scratch_dir();
  write_file(dir + "/good.b64", kSmallProgram);
  write_file(dir + "/bad.b64", "fn main(): i64 { return nope; }\n");
  write_file(dir + "/worse.b64", "fn main(): i64 { return never; }\n");
  write_file(dir + "/a.c", "int a_is_here;\n");
  write_file(dir + "/b.c", "int b_is_here;\n#error b fails\n");
  for (const char* stop : {"-fsyntax-only", "--stop-after=ir", "--stop-after=opt"}) {
    struct {
      std::vector<std::string> sources;
      int exit_code;
      std::vector<std::string> named;  // every source whose error is told
    } cases[] = {
        {{"good.b64", "good.b64"}, 0, {}},
        {{"good.b64", "bad.b64"}, 1, {"bad.b64:"}},
        {{"bad.b64", "good.b64", "worse.b64"}, 1, {"bad.b64:", "worse.b64:"}},
    };
    for (const auto& c : cases) {
      std::vector<std::string> args{stop};
      args.insert(args.end(), c.sources.begin(), c.sources.end());
      command_result r = run_with("true", args, dir);
      EXPECT_EQ(r.exit_code, c.exit_code) << joined(args) << r.err;
      for (const std::string& name : c.named) EXPECT_NE(r.err.find(name), std::string::npos) << joined(args) << r.err;
      if (c.named.empty()) {
        EXPECT_EQ(r.err, "") << joined(args);
      }
    }
  }
  command_result both = run_with("true", {"-E", "a.c", "b.c"}, dir);
  EXPECT_EQ(both.exit_code, 1);
  EXPECT_NE(both.out.find("a_is_here"), std::string::npos) << both.out;
  EXPECT_NE(both.err.find("b.c:2"), std::string::npos) << both.err;
  command_result ordered = run_with("true", {"-E", "b.c", "a.c"}, dir);
  EXPECT_EQ(ordered.exit_code, 1);
  EXPECT_NE(ordered.out.find("a_is_here"), std::string::npos) << ordered.out;
  // A source that is not C is refused at its start in any order, and every
  // C source is still preprocessed.
  write_file(dir + "/u.bas", "PRINT 1\n");
  for (const auto& sources : {std::vector<std::string>{"a.c", "u.bas"}, std::vector<std::string>{"u.bas", "a.c"},
                              std::vector<std::string>{"u.bas", "good.b64", "a.c"}}) {
    std::vector<std::string> args{"-E"};
    args.insert(args.end(), sources.begin(), sources.end());
    command_result r = run_with("true", args, dir);
    EXPECT_EQ(r.exit_code, 1) << joined(args);
    EXPECT_EQ(r.out, "int a_is_here;\n") << joined(args);
    std::string refusals;
    for (const std::string& source : sources)
      if (source != "a.c") refusals += source + ":1:1: error: -E preprocesses C inputs only\n";
    EXPECT_EQ(r.err, refusals) << joined(args);
  }

  for (const char* stop : {"-E", "-fsyntax-only", "--stop-after=opt"}) {
    command_result r = run_with("true", {stop, "a.c", "a.c", "-o", "out.txt"}, dir);
    EXPECT_EQ(r.exit_code, 3) << stop;
    EXPECT_EQ(r.err,
              "error: cannot use -o with -E, -fsyntax-only or --stop-after=ir|opt when multiple source inputs are "
              "given\n")
        << stop;
    EXPECT_FALSE(file_exists(dir + "/out.txt")) << stop;
  }
}

// Two products of one run at one file are refused before anything is
// written, naming both with their paths, whatever the spelling or link that
// makes them one file: the listing and the object, a dump and the object,
// the executable and a further source's object. Each file at those paths
// keeps its bytes.
TEST(UserFiles, TwoProductsOfARunAtOnePathAreRefused) {
  std::string dir = scratch_dir();
  write_file(dir + "/a.c", "int main(void) { return 3; }\n");
  write_file(dir + "/m.c", "int f(void);\nint main(void) { return f(); }\n");
  write_file(dir + "/u.c", "int f(void) { return 1; }\n");
  const std::set<std::string> inputs{"a.c", "m.c", "u.c", "b.asm", "shown.asm"};
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-S", "-c", "a.c", "-o", "a.asm"},
       "error: the assembly listing 'a.asm' and the object file 'a.asm' of 'a.c' would be written to one file\n"},
      {{"--dump-ir", "-c", "a.c", "-o", "a.ir.txt"},
       "error: the IR dump 'a.ir.txt' and the object file 'a.ir.txt' of 'a.c' would be written to one file\n"},
      {{"-O2", "-v", "--dump-ir-after=mem2reg", "-c", "a.c", "-o", "a.after-05-mem2reg.ir.txt"},
       "error: the per-pass IR dump 'a.after-05-mem2reg.ir.txt' and the object file 'a.after-05-mem2reg.ir.txt' of "
       "'a.c' would be written to one file\n"},
      {{"m.c", "u.c", "-o", "u.obj"},
       "error: the executable 'u.obj' and the object file 'u.obj' of 'u.c' would be written to one file\n"},
      {{"a.c", "-o", "a.obj"},
       "error: the executable 'a.obj' and the object file 'a.obj' of 'a.c' would be written to one file\n"},
      {{"-S", "--emit-mir", "-c", "a.c", "-o", "./a.asm"},
       "error: the machine IR dump 'a.asm' and the object file './a.asm' of 'a.c' would be written to one file\n"},
      // A link to the listing is the listing's file.
      {{"--emit-asm", "-c", "a.c", "-o", "shown.asm"},
       "error: the assembly listing 'a.asm' and the object file 'shown.asm' of 'a.c' would be written to one file\n"},
      // Each other pair of products: the listing -o names and the IR dump,
      // the executable and a dump beside the source, the executable and an
      // assembly input's object.
      {{"-S", "--dump-ir", "a.c", "-o", "a.ir.txt"},
       "error: the assembly listing 'a.ir.txt' and the IR dump 'a.ir.txt' would be written to one file\n"},
      {{"--dump-ir", "a.c", "-o", "a.ir.txt"},
       "error: the executable 'a.ir.txt' and the IR dump 'a.ir.txt' would be written to one file\n"},
      {{"-O2", "--dump-ir-before=all", "a.c", "-o", "a.before-03-sccp-light.ir.txt"},
       "error: the executable 'a.before-03-sccp-light.ir.txt' and the per-pass IR dump "
       "'a.before-03-sccp-light.ir.txt' would be written to one file\n"},
      {{"a.c", "b.asm", "-o", "b.obj"},
       "error: the executable 'b.obj' and the object file 'b.obj' of 'b.asm' would be written to one file\n"},
  };
  const char* const older[] = {"a.asm", "a.ir.txt", "a.after-05-mem2reg.ir.txt", "u.obj", "a.obj", "b.obj",
                               "a.before-03-sccp-light.ir.txt"};
  for (const auto& c : cases) {
    for (const char* name : older) write_file(dir + "/" + name, std::string("older ") + name);
    std::filesystem::remove(dir + "/shown.asm");
    ASSERT_EQ(symlink("a.asm", (dir + "/shown.asm").c_str()), 0);
    write_file(dir + "/b.asm", "");
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 3) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
    EXPECT_EQ(r.out, "") << joined(c.args);
    for (const char* name : older)
      EXPECT_EQ(read_file(dir + "/" + name), std::string("older ") + name) << joined(c.args);
    std::set<std::string> left = entries(dir);
    for (const char* name : older) left.erase(name);
    EXPECT_EQ(left, inputs) << joined(c.args);
  }
  // Apart, the same products are all written.
  command_result r = run_with("true", {"-S", "-c", "a.c", "-o", "out.obj"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(read_file(dir + "/a.asm").find("main"), std::string::npos);
  EXPECT_EQ(read_file(dir + "/out.obj").substr(0, 2), std::string("\x64\x86", 2));
}

// The IR dumps of a run that fails at its link stay, as they show what
// was linked; the object and the image, its products, are not left.
TEST(UserFiles, DumpsOfARunThatFailsAtTheLinkStay) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.c", "int missing(void);\nint main(void) { return missing(); }\n");
  command_result r = run_with("true", {"-O2", "--dump-ir", "--dump-ir-after=mem2reg", "p.c"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("unresolved symbol"), std::string::npos) << r.err;
  EXPECT_NE(read_file(dir + "/p.ir.txt").find("call"), std::string::npos);
  EXPECT_NE(read_file(dir + "/p.after-05-mem2reg.ir.txt").find("missing"), std::string::npos);
  EXPECT_FALSE(file_exists(dir + "/p.obj"));
  EXPECT_FALSE(file_exists(dir + "/p.exe"));
}

// Builds of one source tree with different options run at once, each into
// its own image, while a build that fails runs beside them: every image
// holds its own variant of both sources (the objects beside the sources
// are written by every build and read back by none), and every build that
// should succeed does. Several rounds, as the builds interleave differently
// each time.
TEST(UserFiles, ParallelVariantBuildsLinkTheirOwnObjects) {
  std::string dir = scratch_dir();
  const std::string text = "#define TEXT2(x) #x\n#define TEXT(x) TEXT2(x)\n";
  write_file(dir + "/main.c", text + "const char *util_tag(void);\nconst char *main_tag(void) { return \"main-variant-\" "
                                     "TEXT(V) \".\"; }\nint main(void) { return main_tag()[0] + util_tag()[0]; }\n");
  write_file(dir + "/util.c", text + "#ifdef BROKEN\n#error this build fails\n#endif\n"
                                     "const char *util_tag(void) { return \"util-variant-\" TEXT(V) \".\"; }\n");
  constexpr int kBuilds = 8;
  const std::string script =
      "good=(); for i in $(seq 1 " + std::to_string(kBuilds) + "); do \"$0\" -DV=$i main.c util.c -o out$i.exe & "
      "good+=($!); \"$0\" -DV=0 -DBROKEN main.c util.c -o broken$i.exe 2>/dev/null & done; "
      "s=0; for pid in \"${good[@]}\"; do wait $pid || s=1; done; wait; exit $s";
  for (int round = 0; round < 3; ++round) {
    command_result r = run_command({"bash", "-c", script, KORVEX_EXE}, "", dir);
    ASSERT_EQ(r.exit_code, 0) << "round " << round << ": " << r.err;
    for (int i = 1; i <= kBuilds; ++i) {
      const std::string image = read_file(dir + "/out" + std::to_string(i) + ".exe");
      for (const char* source : {"main", "util"})
        for (int j = 0; j <= kBuilds; ++j) {
          const std::string tag = std::string(source) + "-variant-" + std::to_string(j) + ".";
          EXPECT_EQ(image.find(tag) != std::string::npos, i == j) << "round " << round << ": out" << i << ".exe " << tag;
        }
      EXPECT_FALSE(file_exists(dir + "/broken" + std::to_string(i) + ".exe"));
    }
  }
}

// Every file a run writes is planned before anything is written, the
// per-pass IR dumps among them: a dump name that leads to a source or to a
// file the source includes is refused like any other output, and the file
// keeps its bytes.
TEST(UserFiles, PerPassDumpsAreCheckedAsEveryOutputIs) {
  std::string dir = scratch_dir();
  const std::string source = "#include \"inc.h\"\nint main(void) { return helper(); }\n";
  const std::string header = "static int helper(void) { return 1; }\n";
  write_file(dir + "/a.c", source);
  write_file(dir + "/inc.h", header);
  ASSERT_EQ(symlink("a.c", (dir + "/a.after-05-mem2reg.ir.txt").c_str()), 0);
  ASSERT_EQ(symlink("inc.h", (dir + "/a.before-01-constant-fold.ir.txt").c_str()), 0);
  const std::string over_source = "error: output file 'a.after-05-mem2reg.ir.txt' would overwrite the input file 'a.c'\n";
  const std::string over_header =
      "error: output file 'a.before-01-constant-fold.ir.txt' would overwrite the input file 'inc.h'\n";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-O2", "--dump-ir-after=mem2reg", "-c", "a.c"}, over_source},
      {{"-O2", "--dump-ir-after=all", "a.c"}, over_source},
      {{"-O2", "--dump-ir-after=mem2reg", "--stop-after=opt", "a.c"}, over_source},
      {{"-O1", "--dump-ir-before=constant-fold", "-c", "a.c"}, over_header},
      {{"-O2", "--dump-ir-before=*", "-S", "a.c"}, over_header},
  };
  for (const auto& c : cases) {
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 3) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
    EXPECT_EQ(read_file(dir + "/a.c"), source) << joined(c.args);
    EXPECT_EQ(read_file(dir + "/inc.h"), header) << joined(c.args);
  }
  EXPECT_EQ(entries(dir), (std::set<std::string>{"a.c", "inc.h", "a.after-05-mem2reg.ir.txt",
                                                 "a.before-01-constant-fold.ir.txt"}));
  // The dumps of passes the level does not run are no outputs of the run.
  command_result r = run_with("true", {"-O1", "--dump-ir-after=sccp-light", "-c", "a.c"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(file_exists(dir + "/a.after-03-sccp-light.ir.txt"));
}

// Each stop option given an assembly source reads it: the checks assemble
// it (and write nothing), -E refuses it as a source that is not C, also
// when it is the only one; -E with objects alone has no source. A named
// input that does not exist fails every run, -c too, before anything is
// written.
TEST(UserFiles, EveryInputIsReadOrRefused) {
  std::string dir = scratch_dir();
  write_file(dir + "/good.c", "int main(void) { return 0; }\n");
  write_file(dir + "/good.asm", ".global start\n.text\nstart:\n  mov eax, 7\n  ret\n");
  write_file(dir + "/bad.asm", ".text\n  mov rax,\n");
  write_file(dir + "/lib.obj", "");
  const std::set<std::string> inputs{"good.c", "good.asm", "bad.asm", "lib.obj"};
  const std::string bad = "bad.asm:2:10: error: expected assembly operand after ','\n";
  const std::string not_c = ":1:1: error: -E preprocesses C inputs only\n";
  struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{"-fsyntax-only", "good.c", "good.asm"}, 0, ""},
      {{"-fsyntax-only", "good.c", "bad.asm"}, 1, bad},
      {{"--stop-after=ir", "good.c", "bad.asm"}, 1, bad},
      {{"--stop-after=opt", "-O2", "bad.asm", "good.c"}, 1, bad},
      {{"--stop-after=opt", "good.c", "good.asm", "-o", "out.txt"}, 0, ""},
      {{"-E", "good.c", "good.asm"}, 1, "good.asm" + not_c},
      {{"-E", "good.asm", "-o", "x.i"}, 1, "good.asm" + not_c},
      {{"-E", "bad.asm", "good.asm"}, 1, "bad.asm" + not_c + "good.asm" + not_c},
      {{"-E", "lib.obj", "-o", "x.i"}, 1, "error: no source file available for requested compilation stage\n"},
      {{"-c", "good.c", "nothere.obj"}, 1, "error: cannot open 'nothere.obj': No such file or directory\n"},
      {{"-c", "good.asm", "nothere.a"}, 1, "error: cannot open 'nothere.a': No such file or directory\n"},
      {{"-fsyntax-only", "good.c", "nothere.asm"}, 1, "error: cannot open 'nothere.asm': No such file or directory\n"},
      {{"good.c", "nothere.c"}, 1, "error: cannot open 'nothere.c': No such file or directory\n"},
  };
  for (const auto& c : cases) {
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, c.exit_code) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
    std::set<std::string> left = entries(dir);
    left.erase("out.txt");  // the IR text -o asks for
    EXPECT_EQ(left, inputs) << joined(c.args);
    EXPECT_EQ(r.out.find("MZ"), std::string::npos) << joined(c.args);
  }
}

// A BASIC program links with the BASIC run-time object: a compiler whose
// installation lacks it says where it looked, once, instead of naming the
// routines the link then misses. Other languages link without it.
TEST(UserFiles, ABasicLinkWithoutItsRunTimeObjectSaysWhereItLooked) {
  std::string dir = scratch_dir();
  std::filesystem::create_directories(dir + "/tools/bin");
  std::filesystem::copy_file(KORVEX_EXE, dir + "/tools/bin/korvex");
  write_file(dir + "/p.bas", "FUNCTION PBMAIN() AS LONG\n  LOCAL s AS STRING\n  s = FORMAT$(3.5, \"0.00\")\n"
                             "  PRINT s\nEND FUNCTION\n");
  write_file(dir + "/p.b64", kSmallProgram);
  command_result r = run_command({dir + "/tools/bin/korvex", "p.bas"}, "", dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "error: cannot link a BASIC program: its run-time object is missing; there is neither '" + dir +
                       "/tools/bin/source/runtime/c_runtime_user.o' nor '" + dir +
                       "/tools/source/runtime/c_runtime_user.o'\n");
  EXPECT_FALSE(file_exists(dir + "/p.exe"));
  EXPECT_EQ(run_command({dir + "/tools/bin/korvex", "-c", "p.bas", "-o", "basic.obj"}, "", dir).exit_code, 0);
  command_result b64 = run_command({dir + "/tools/bin/korvex", "p.b64"}, "", dir);
  EXPECT_EQ(b64.exit_code, 0) << b64.err;
  // The BASIC program's object linked alone: the routines it calls stay
  // unresolved, and the run says where the object that defines them was
  // looked for.
  command_result alone = run_command({dir + "/tools/bin/korvex", "basic.obj", "-o", "alone.exe"}, "", dir);
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_NE(alone.err.find("unresolved symbol"), std::string::npos) << alone.err;
  EXPECT_NE(alone.err.find("note: the BASIC run-time object was not linked: it is missing; there is neither '" + dir +
                           "/tools/bin/source/runtime/c_runtime_user.o' nor '" + dir +
                           "/tools/source/runtime/c_runtime_user.o'\n"),
            std::string::npos)
      << alone.err;
  EXPECT_FALSE(file_exists(dir + "/alone.exe"));
}

// An output through a link in a sticky folder that everyone may write to
// (as /tmp is) follows the rule the system keeps for such links: a link
// another user planted there is not followed, whatever writes through it,
// and what it leads to keeps its bytes; one owned by the user or by the
// folder's owner is followed, and so is any link in a folder that is not
// sticky. Making files of other owners takes root.
TEST(UserFiles, LinksInAStickyFolderAreFollowedAsTheSystemWouldFollowThem) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link another owner takes root";
  std::string dir = scratch_dir();
  write_file(dir + "/p.b64", kSmallProgram);
  write_file(dir + "/victim.exe", "the victim's");
  for (const char* folder : {"sticky", "open"}) {
    ASSERT_EQ(mkdir((dir + "/" + folder).c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir + "/" + folder).c_str(), std::string(folder) == "sticky" ? 01777 : 0777), 0);
    ASSERT_EQ(symlink("../victim.exe", (dir + "/" + folder + "/x.exe").c_str()), 0);
  }
  const std::string planted = dir + "/sticky/x.exe";
  constexpr uid_t kOther = 4242, kFolderOwner = 4343;
  ASSERT_EQ(lchown(planted.c_str(), kOther, kOther), 0);
  const std::string reason =
      "': a link in a sticky folder that everyone may write to, owned by neither this user nor the folder's owner, is "
      "not followed\n";
  struct {
    std::vector<std::string> args;
    std::string what;
  } refused[] = {
      {{"p.b64", "-o", "sticky/x.exe"}, "executable"},
      {{"-c", "p.b64", "-o", "sticky/x.exe"}, "object"},
      {{"-S", "p.b64", "-o", "sticky/x.exe"}, "assembly listing"},
  };
  for (const auto& c : refused) {
    command_result r = run_with("true", c.args, dir);
    EXPECT_EQ(r.exit_code, 1) << joined(c.args);
    EXPECT_EQ(r.err, "error: cannot write " + c.what + " 'sticky/x.exe" + reason) << joined(c.args);
    EXPECT_EQ(read_file(dir + "/victim.exe"), "the victim's") << joined(c.args);
    EXPECT_TRUE(std::filesystem::is_symlink(planted)) << joined(c.args);
  }
  // Followed: a link in a folder that is not sticky, one the user owns, one the folder's owner owns.
  ASSERT_EQ(lchown((dir + "/open/x.exe").c_str(), kOther, kOther), 0);
  auto followed = [&](const std::string& output, const char* who) {
    write_file(dir + "/victim.exe", "the victim's");
    command_result r = run_with("true", {"p.b64", "-o", output}, dir);
    EXPECT_EQ(r.exit_code, 0) << who << ": " << r.err;
    EXPECT_EQ(read_file(dir + "/victim.exe").substr(0, 2), "MZ") << who;
  };
  followed("open/x.exe", "a folder that is not sticky");
  ASSERT_EQ(lchown(planted.c_str(), 0, 0), 0);
  followed("sticky/x.exe", "the user's link");
  ASSERT_EQ(chown((dir + "/sticky").c_str(), kFolderOwner, kFolderOwner), 0);
  ASSERT_EQ(lchown(planted.c_str(), kFolderOwner, kFolderOwner), 0);
  followed("sticky/x.exe", "the folder owner's link");
}

}  // namespace
}  // namespace korvex::test
