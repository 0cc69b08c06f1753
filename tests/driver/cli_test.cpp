// The compiler executable seen from outside: usage errors, refusals, input
// classification, --help/--version and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

// Sources every case may name; their contents never matter here because
// every case ends before a front end would read them.
std::string make_inputs() {
  std::string dir = scratch_dir();
  for (const char* name : {"x.c", "a.c", "b.c", "q.xyz", "t.pil", "u.bas", "v.h", "w.b64", "X.C", "p.basic",
                           "p.pbas", "p.pb", "p.pba", "a.asm", "v.S", "x.asm", "lone", "PROG.BAS", "T.PIL"})
    write_file(dir + "/" + name, "\n");
  return dir;
}

struct cli_case {
  std::vector<std::string> args;
  std::string err;  // exact standard error
  int exit_code;
};

// The mode is named last, as written.
std::string std_modes(const std::string& mode) {
  return "error: unsupported -std mode (the supported modes are c89/c90, c99, c11, c17/c18 and gnu89/gnu90, gnu99, "
         "gnu11, gnu17/gnu18) '" + mode + "'\n";
}
const std::string kOneHighLevel =
    "error: AST/IR/ASM dump and code-generation-only output support one high-level source input at a time\n";
const std::string kMultiObject =
    "error: cannot use -o with -c when multiple source or assembly inputs produce separate object files\n";
// The unknown option is named after the text, as given.
std::string unknown(const std::string& option) { return "error: unknown command-line option '" + option + "'\n"; }
std::string level(const std::string& option) {
  return "error: unknown optimisation level (the levels are -O0, -O1, -O2 and -O3) '" + option + "'\n";
}
std::string no_ast(const std::string& option) {
  return "error: no input has an AST dump: each source is compiled straight to IR, which --emit-ir writes '" + option +
         "'\n";
}
const std::string kNeedsHighLevel = "error: AST, IR, and code-generation-only output require a high-level source file\n";
const std::string kNoInputs = "error: no input files were provided (korvex --help lists the options)\n";
// A value an option does not take: the accepted ones, then the value as given.
std::string crt_value(const std::string& value) {
  return "error: unknown --crt value (the values are auto, ucrt, ucrtbase, msvcrt, none and a DLL's file name, such "
         "as name.dll) '" + value + "'\n";
}
std::string define_name(const std::string& written) {
  return "error: invalid macro name after -D (a C identifier, as in -DNAME, -DNAME=VALUE or -DNAME(ARGS)=VALUE) '" +
         written + "'\n";
}
const std::string kStages = "(the stages are ir, opt, codegen, object and link)";
std::string stage(const std::string& value) { return "error: unknown --stop-after stage " + kStages + " '" + value + "'\n"; }
// An option whose value follows '=', given alone: its form, its values, its name.
std::string needs_value(const std::string& option, const std::string& form, const std::string& values) {
  return "error: option needs its value after '=', as in " + form + " " + values + " '" + option + "'\n";
}
const std::string kPasses =
    "(the passes are constant-fold, cfg-simplify, sccp-light, sroa-light, mem2reg, critical-edge-split, "
    "gvn-conservative, licm-conservative, loop-strength-reduction, instcombine-light, local-cse, strength-reduction, "
    "dead-store-elimination-light, dead-code-elimination, cfg-simplify-final, critical-edge-split-final, or all)";
std::string dump_pass(const std::string& option, const std::string& value) {
  return "error: unknown pass for " + option + " " + kPasses + " '" + value + "'\n";
}
std::string no_search(const std::string& option) {
  return "error: libraries are not searched for: an archive is named by its path among the inputs (dir/libname.a or "
         "dir/name.lib) '" + option + "'\n";
}

TEST(DriverCli, UsageErrorsAndRefusals) {
  std::string dir = make_inputs();
  const cli_case cases[] = {
      // Validation.
      {{}, kNoInputs, 3},
      {{"-v", "-O2"}, kNoInputs, 3},
      {{"-std=c2x", "x.c"}, std_modes("c2x"), 3},
      {{"-std=", "x.c"}, std_modes(""), 3},
      {{"-std=C99", "x.c"}, std_modes("C99"), 3},
      {{"-std=c2x", "u.bas"}, std_modes("c2x"), 3},  // checked whatever the language
      {{"--target", "", "x.c"}, "error: target triple cannot be empty\n", 3},
      // Parser errors.
      {{"x.c", "-o"}, "error: missing output path after -o\n", 3},
      {{"--stop-after=lnk", "x.c"}, stage("lnk"), 3},
      {{"--stop-after=", "x.c"}, stage(""), 3},
      {{"x.c", "--entry"}, "error: missing entry symbol after --entry\n", 3},
      {{"x.c", "--entry", ""}, "error: missing entry symbol after --entry\n", 3},
      {{"x.c", "-o", ""}, "error: missing output path after -o\n", 3},
      {{"x.c", "-I", ""}, "error: missing path after -I\n", 3},
      {{"x.c", "-isystem", ""}, "error: missing path after -isystem\n", 3},
      {{"x.c", "-D", ""}, "error: missing macro after -D\n", 3},
      {{"x.c", "-U", ""}, "error: missing macro after -U\n", 3},
      // A macro option names a macro: an identifier first.
      {{"x.c", "-D=3"}, define_name("-D=3"), 3},
      {{"x.c", "-D1X"}, define_name("-D1X"), 3},
      {{"x.c", "-D", "=3"}, define_name("-D=3"), 3},
      {{"x.c", "-DX-1"}, define_name("-DX-1"), 3},
      {{"x.c", "-U1X"}, "error: invalid macro name after -U (a C identifier, as in -UNAME) '-U1X'\n", 3},
      {{"x.c", "-UX=1"}, "error: invalid macro name after -U (a C identifier, as in -UNAME) '-UX=1'\n", 3},
      // An option whose value follows '=' says so when given without it
      // (the next argument would be taken for an input).
      {{"x.c", "--crt"},
       needs_value("--crt", "--crt=VALUE",
                   "(the values are auto, ucrt, ucrtbase, msvcrt, none and a DLL's file name, such as name.dll)"),
       3},
      {{"x.c", "--stop-after"}, needs_value("--stop-after", "--stop-after=STAGE", kStages), 3},
      {{"--stop-after", "ir", "x.c"}, needs_value("--stop-after", "--stop-after=STAGE", kStages), 3},
      {{"x.c", "--dump-ir-after"}, needs_value("--dump-ir-after", "--dump-ir-after=PASS", kPasses), 3},
      {{"x.c", "--dump-ir-before", "all"}, needs_value("--dump-ir-before", "--dump-ir-before=PASS", kPasses), 3},
      {{"-std", "c99", "x.c"},
       needs_value("-std", "-std=MODE",
                   "(the supported modes are c89/c90, c99, c11, c17/c18 and gnu89/gnu90, gnu99, gnu11, gnu17/gnu18)"),
       3},
      // An archive is an input named by its path: nothing is searched for.
      {{"x.c", "-lm"}, no_search("-lm"), 3},
      {{"-L/usr/lib", "x.c"}, no_search("-L/usr/lib"), 3},
      {{"x.c", "-L", "/usr/lib"}, no_search("-L"), 3},
      {{"x.c", "-l"}, no_search("-l"), 3},
      // Values an option does not take are named with the ones it does.
      {{"x.c", "--crt=bogus"}, crt_value("bogus"), 3},
      {{"x.c", "--crt=MSVCRT"}, crt_value("MSVCRT"), 3},
      {{"x.c", "--crt="}, crt_value(""), 3},
      {{"x.c", "--crt=none.so"}, crt_value("none.so"), 3},
      {{"x.c", "--dump-ir-after=dce"}, dump_pass("--dump-ir-after", "dce"), 3},
      {{"x.c", "--dump-ir-after="}, dump_pass("--dump-ir-after", ""), 3},
      {{"x.c", "--dump-ir-before=mem2reg,gvn"}, dump_pass("--dump-ir-before", "mem2reg,gvn"), 3},
      {{"x.c", "--target"}, "error: missing target triple after --target\n", 3},
      {{"x.c", "-I"}, "error: missing path after -I\n", 3},
      {{"x.c", "-isystem"}, "error: missing path after -isystem\n", 3},
      {{"x.c", "-D"}, "error: missing macro after -D\n", 3},
      {{"x.c", "-U"}, "error: missing macro after -U\n", 3},
      {{"-O", "x.c"}, level("-O"), 3},
      {{"-O4", "x.c"}, level("-O4"), 3},
      {{"-O5", "x.c"}, level("-O5"), 3},
      {{"-Os", "x.c"}, level("-Os"), 3},
      {{"-O02", "x.c"}, level("-O02"), 3},
      {{"-x", "x.c"}, unknown("-x"), 3},
      {{"--optimize", "x.c"}, unknown("--optimize"), 3},
      // The output path is never joined to -o.
      {{"-ofile", "x.c"}, "error: the output path is the argument after -o, as in -o FILE '-ofile'\n", 3},
      {{"x.c", "-o-"}, "error: the output path is the argument after -o, as in -o FILE '-o-'\n", 3},
      {{"--help=all"}, unknown("--help=all"), 3},
      {{"x.c", "--frobnicate"}, unknown("--frobnicate"), 3},
      {{"-o", "out", "x.c", "--bogus", "-h"}, unknown("--bogus"), 3},  // a parse error wins over help
      // Target description.
      {{"--target", "i686-w64-windows-gnu", "x.c"},
       "error: unsupported target architecture (x86_64 or amd64 is supported) 'i686-w64-windows-gnu'\n", 3},
      {{"--target", "X86_64-w64-windows", "x.c"},
       "error: unsupported target architecture (x86_64 or amd64 is supported) 'X86_64-w64-windows'\n", 3},
      {{"--target", "x86_64-unknown-linux-gnu", "x.c"},
       "error: unsupported target platform (windows or mingw is supported) 'x86_64-unknown-linux-gnu'\n", 3},
      // Refusals of the compile road.
      {{"-S", "a.c", "b.c"}, kOneHighLevel, 3},
      {{"--emit-ir", "a.c", "w.b64"}, kOneHighLevel, 3},
      {{"--emit-asm", "-c", "a.c", "b.c"}, kOneHighLevel, 3},
      {{"--stop-after=asm", "a.c", "t.pil"}, kOneHighLevel, 3},
      {{"-c", "-o", "out.obj", "a.c", "b.c"}, kMultiObject, 3},
      {{"-c", "-o", "out.obj", "x.c", "a.asm"}, kMultiObject, 3},
      {{"-c", "-o", "out.obj", "a.asm", "x.asm"}, kMultiObject, 3},
      {{"-S", "x.c", "a.asm"}, "error: assembly inputs are not compatible with code-generation-only output\n", 1},
      {{"-c", "a.obj"}, "error: no source file available for requested compilation stage\n", 1},
      {{"-S", "a.obj", "b.lib"}, "error: no source file available for requested compilation stage\n", 1},
      {{"--emit-ir", "a.obj"}, "error: no source file available for requested compilation stage\n", 1},
      {{"--emit-ir", "a.asm"}, kNeedsHighLevel, 1},
      {{"-fsyntax-only", "a.asm"}, kNeedsHighLevel, 1},
      {{"--stop-after=opt", "a.asm", "b.o"}, kNeedsHighLevel, 1},
      // Two inputs that would write one object file, or overwrite an input object.
      {{"-c", "x.c", "x.asm"}, "error: inputs 'x.c' and 'x.asm' would both write the object file 'x.obj'\n", 3},
      {{"x.c", "./x.c"}, "error: inputs 'x.c' and './x.c' would both write the object file './x.obj'\n", 3},
      {{"-c", "x.c", "x.obj"}, "error: output file 'x.obj' would overwrite the input file 'x.obj'\n", 3},
      {{"-c", "-o", "p.o", "x.c", "p.o"}, "error: output file 'p.o' would overwrite the input file 'p.o'\n", 3},
      {{"-c", "x.c", "-o", "./x.c"}, "error: output file './x.c' would overwrite the input file 'x.c'\n", 3},
      {{"-E", "x.c", "-o", "x.c"}, "error: output file 'x.c' would overwrite the input file 'x.c'\n", 3},
      {{"a.obj", "-o", "a.obj"}, "error: output file 'a.obj' would overwrite the input file 'a.obj'\n", 3},
      {{"--emit-asm", "-c", "a.c", "a.asm"}, "error: output file 'a.asm' would overwrite the input file 'a.asm'\n", 3},
      {{"w.exe"}, "error: output file 'w.exe' would overwrite the input file 'w.exe'\n", 3},
      {{"w.b64", "w.exe"}, "error: inputs 'w.b64' and 'w.exe' would both write the object file 'w.obj'\n", 3},
      // "-o -" is standard output, which takes text only.
      {{"-c", "x.c", "-o", "-"}, "error: cannot write an object file to standard output '-'\n", 3},
      {{"--emit-obj", "x.c", "-o", "-"}, "error: cannot write an object file to standard output '-'\n", 3},
      {{"--emit-asm", "-c", "x.c", "-o", "-"}, "error: cannot write an object file to standard output '-'\n", 3},
      {{"x.c", "-o", "-"}, "error: cannot write an executable or DLL to standard output '-'\n", 3},
      {{"a.obj", "-o", "-"}, "error: cannot write an executable or DLL to standard output '-'\n", 3},
      // No input has an AST dump: the option is refused as a usage error.
      {{"--emit-ast", "x.c"}, no_ast("--emit-ast"), 3},
      {{"--dump-ast", "u.bas"}, no_ast("--dump-ast"), 3},
      {{"--emit-ast", "a.obj"}, no_ast("--emit-ast"), 3},
      {{"--emit-ast", "a.c", "u.bas"}, no_ast("--emit-ast"), 3},
      {{"-v", "--emit-ast", "x.c"}, no_ast("--emit-ast"), 3},
      // -E works on C only, and only the primary source is looked at.
      {{"-E", "u.bas", "x.c"}, "u.bas:1:1: error: -E preprocesses C inputs only\n", 1},
      {{"-E", "t.pil", "-o", "out.i"}, "t.pil:1:1: error: -E preprocesses C inputs only\n", 1},
      // Accepted triples reach the road.
      {{"--target", "x86_64-pc-windows-msvc", "-E", "w.b64"},
       "w.b64:1:1: error: -E preprocesses C inputs only\n", 1},
      {{"--target", "amd64-w64-mingw32", "-E", "w.b64"},
       "w.b64:1:1: error: -E preprocesses C inputs only\n", 1},
      {{"--target", "x86_64-windows", "-E", "w.b64"},
       "w.b64:1:1: error: -E preprocesses C inputs only\n", 1},
      // A missing or unreadable primary source: the open-failure status alone.
      {{"missing.c"}, "error: cannot open 'missing.c': No such file or directory\n", 1},
      {{"-E", "gone.c"}, "error: cannot open 'gone.c': No such file or directory\n", 1},
      {{"-"}, "error: cannot open '-': No such file or directory\n", 1},
      {{"--emit-ir", "."}, "error: cannot open '.': Is a directory\n", 1},
      // A failed validation does not stop --print-pipeline, but still fails the run.
      {{"--print-pipeline", "-std=c2x", "x.c"}, std_modes("c2x"), 1},
      // --time-stages prints nothing for a failed run.
      {{"--time-stages", "-c", "a.obj"}, "error: no source file available for requested compilation stage\n", 1},
  };
  for (const cli_case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += "[" + a + "]";
    command_result r = run_korvex(c.args, dir);
    EXPECT_EQ(r.err, c.err) << joined;
    EXPECT_EQ(r.exit_code, c.exit_code) << joined;
  }
}

// Refused runs write no object, executable or dump.
TEST(DriverCli, RefusalsWriteNothing) {
  std::string dir = make_inputs();
  run_korvex({"-c", "x.c", "x.asm"}, dir);
  run_korvex({"-S", "a.c", "b.c"}, dir);
  run_korvex({"--emit-ast", "x.c"}, dir);
  for (const char* name : {"x.obj", "a.obj", "a.asm.obj", "a.exe", "x.exe", "a.s", "x.ir.txt"})
    EXPECT_FALSE(file_exists(dir + "/" + name)) << name;
}

// "-o -" writes the text outputs (-E, -S, the IR of an IR stop) to standard
// output, in full or, when the run fails, not at all; no file named "-" is
// made or removed.
TEST(DriverCli, DashOutputIsStandardOutput) {
  std::string dir = scratch_dir();
  write_file(dir + "/m.c", "#define ANSWER 42\nint main(void) { return ANSWER; }\n");
  write_file(dir + "/bad.c", "int helper(void) { return 1; }\nint main(void) { return missing; }\n");
  struct {
    std::vector<std::string> args;
    std::string starts;  // the start of standard output
    std::string holds;   // a line standard output holds
  } cases[] = {
      {{"-E", "m.c", "-o", "-"}, "", "int main(void) { return 42; }"},
      {{"-S", "m.c", "-o", "-"}, "section .text\n", "main:"},
      {{"-S", "--emit-mir", "m.c", "-o", "-"}, "function main\n", "    mov rax, 42"},
      {{"--emit-ir", "m.c", "-o", "-"}, "function main\n", "    ret 42"},
      {{"--stop-after=opt", "-O2", "m.c", "-o", "-"}, "function main\n", "    ret 42"},
  };
  for (const auto& c : cases) {
    command_result r = run_korvex(c.args, dir);
    EXPECT_EQ(r.exit_code, 0) << c.args[0] << "\n" << r.err;
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.out.substr(0, c.starts.size()), c.starts) << c.args[0] << "\n" << r.out;
    EXPECT_NE(r.out.find(c.holds + "\n"), std::string::npos) << c.args[0] << "\n" << r.out;
    EXPECT_FALSE(file_exists(dir + "/-")) << c.args[0];
  }
  // A failed run prints nothing of its listing, and leaves a file named "-"
  // that was there alone.
  write_file(dir + "/-", "kept\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-S", "bad.c", "-o", "-"}, {"--emit-ir", "bad.c", "-o", "-"}, {"-c", "m.c", "-o", "-"}}) {
    command_result r = run_korvex(args, dir);
    EXPECT_NE(r.exit_code, 0) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_TRUE(file_exists(dir + "/-")) << args[0];
  }
}

// Inputs are classified by suffix, in any case, as Windows names files:
// shown by what each front end makes of `int x;` at an IR stop (C declares
// a variable, BASIC misses its FUNCTION, PILOT and B64 refuse the word in
// their own terms), and a name of no other kind is read as B64.
TEST(DriverCli, InputsAreClassifiedBySuffixInAnyCase) {
  std::string dir = scratch_dir();
  const std::string basic = ":1:1: error: BASIC program contains no FUNCTION or SUB\n";
  const std::string pilot =
      ":1:1: error: unsupported PILOT command (a command is one letter and ':'; a condition goes before it, as in "
      "Y:T:) 'int'\n";
  const std::string b64 =
      ":1:1: error: expected a declaration (fn, extern fn, struct, var, const or typedef), got 'int'\n";
  const struct {
    const char* input;
    std::string err;  // after the input's name; empty for C
  } cases[] = {
      {"x.c", ""},         {"X.C", ""},         {"v.h", ""},         {"u.bas", basic}, {"PROG.BAS", basic},
      {"p.basic", basic},  {"p.pbas", basic},   {"p.pb", basic},     {"p.pba", basic}, {"t.pil", pilot},
      {"T.PIL", pilot},    {"w.b64", b64},      {"q.xyz", b64},      {"lone", b64},
  };
  for (const auto& k : cases) {
    write_file(dir + "/" + k.input, "int x;\n");
    command_result r = run_korvex({"--emit-ir", k.input, "-o", "-"}, dir);
    const std::string input = k.input;
    // A name of no known kind says how it is read.
    const std::string note = input == "q.xyz" || input == "lone"
                                 ? input + ":1:1: note: read as B64: its suffix names no other input kind\n"
                                 : "";
    EXPECT_EQ(r.err, k.err.empty() ? "" : note + input + k.err) << k.input;
    EXPECT_EQ(r.exit_code, k.err.empty() ? 0 : 1) << k.input;
  }
}

// A byte of the input that does not print reaches the message as \xNN: a
// zero byte does not cut the line short, an escape sequence is not sent to
// the terminal.
TEST(DriverCli, BytesThatDoNotPrintAreShownEscaped) {
  std::string dir = scratch_dir();
  write_file(dir + "/zero.b64", std::string("fn main(): i64 {\n  return \0 0;\n}\n", 33));
  write_file(dir + "/esc.b64", "fn main(): i64 {\n  return \x1b 0;\n}\n");
  struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"zero.b64"}, "zero.b64:2:10: error: invalid character: '\\x00' (0x00)"},
      {{"esc.b64"}, "esc.b64:2:10: error: invalid character: '\\x1b' (0x1b)"},
      {{"zero.b64", "--no\x1b[2J"}, "error: unknown command-line option '--no\\x1b[2J'"},
  };
  for (const auto& c : cases) {
    command_result r = run_korvex(c.args, dir);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line) << c.args[0];
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.args[0];
    EXPECT_NE(r.exit_code, 0) << c.args[0];
  }
}

// A file whose suffix names no input kind is read as B64. One that holds a
// zero byte (a program, an object under another name) is refused in one
// line naming it; any other says first how it was read. A nested compile of
// a further input says the same.
TEST(DriverCli, InputsOfUnknownSuffix) {
  std::string dir = scratch_dir();
  write_file(dir + "/tool.dll", std::string("MZ\x90\0\3\0\0\0", 8) + "fn main(): i64 { return 0; }\n");
  write_file(dir + "/notes.txt", "this is not B64\n");
  write_file(dir + "/main.cpp", "fn main(): i64 { return 3; }\n");
  write_file(dir + "/ok.b64", "fn main(): i64 { return 0; }\n");
  ASSERT_EQ(run_korvex({"ok.b64", "-o", "prog.exe"}, dir).exit_code, 0);
  // Whatever the output, also one that would be the program itself.
  const cli_case cases[] = {
      {{"tool.dll"}, "error: not a source file 'tool.dll'\n", 1},
      {{"-c", "tool.dll", "-o", "t.obj"}, "error: not a source file 'tool.dll'\n", 1},
      {{"-c", "ok.b64", "tool.dll"}, "error: not a source file 'tool.dll'\n", 1},
      {{"prog.exe"}, "error: not a source file 'prog.exe'\n", 1},
      {{"prog.exe", "-o", "prog.exe"}, "error: not a source file 'prog.exe'\n", 1},
      {{"-S", "prog.exe"}, "error: not a source file 'prog.exe'\n", 1},
      {{"prog.exe", "-o", "older.exe"}, "error: not a source file 'prog.exe'\n", 1},
  };
  write_file(dir + "/older.exe", "the product of an earlier run");
  for (const cli_case& c : cases) {
    command_result r = run_korvex(c.args, dir);
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1 % c.args.size()];
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
  }
  EXPECT_FALSE(file_exists(dir + "/t.obj"));
  EXPECT_FALSE(file_exists(dir + "/older.exe"));  // a failed run leaves no product
  EXPECT_EQ(read_file(dir + "/prog.exe").substr(0, 2), "MZ");
  command_result text = run_korvex({"-c", "notes.txt"}, dir);
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.err.substr(0, text.err.find('\n')), "notes.txt:1:1: note: read as B64: its suffix names no other input kind")
      << text.err;
  EXPECT_NE(text.err.find("notes.txt:1:1: error: "), std::string::npos) << text.err;
  // Text that is B64 compiles under any name, and says nothing.
  command_result fine = run_korvex({"main.cpp", "-o", "m.exe"}, dir);
  EXPECT_EQ(fine.exit_code, 0) << fine.err;
  EXPECT_EQ(fine.err, "");
}

// A link error is one line naming the file the user knows (the source an
// object was compiled from, an archive member as archive(member)) and the
// symbol last: where it is needed, or where it is defined a second time
// with the first place. Two C programs clash on main alone. The compile's
// warnings come first, as they happened before the link.
TEST(DriverCli, LinkErrorsNameTheSourcesAndTheSymbol) {
  std::string dir = scratch_dir();
  write_file(dir + "/u.c", "int foo(void);\nint main(void) { return foo(); }\n");
  write_file(dir + "/a.c", "int main(void) { return 0; }\n");
  write_file(dir + "/b.c", "int main(void) { return 1; }\n");
  write_file(dir + "/x1.c", "int x(void) { return 1; }\nint main(void) { return x(); }\n");
  write_file(dir + "/x2.c", "int x(void) { return 2; }\n");
  write_file(dir + "/m.c", "int gone(void);\nint used(void) { return gone(); }\n");
  write_file(dir + "/main.c", "int used(void);\nint main(void) { return used(); }\n");
  write_file(dir + "/half.c", "int main(void) {\n  return half(5);\n}\n");
  write_file(dir + "/twice.c", "int twice(int n) {\n  return third(n) + n;\n}\n");
  write_file(dir + "/u.b64", "extern fn compute(x: i64): i64;\nfn main(): i64 { return compute(3); }\n");
  write_file(dir + "/u.asm", "global main\nmain:\n  call nowhere\n  ret\n");
  write_file(dir + "/shell.bas", "FUNCTION PBMAIN() AS LONG\n  SHELL \"echo hi\"\nEND FUNCTION\n");
  write_file(dir + "/crt.c", "char *strcat(char *to, const char *from);\nint sprintf(char *to, const char *format, ...);\n"
                             "int main(void) {\n  char b[16] = \"a\";\n  sprintf(b, \"%d\", 1);\n  return *strcat(b, \"c\");\n}\n");
  write_file(dir + "/plain.c", "int main(void) { return 0; }\n");
  // C11's complex functions the program declares itself: creal, cimag and
  // conj are built in, and only called where a call can stand.
  write_file(dir + "/complex.c", "double cabs(double _Complex);\ndouble _Complex csqrt(double _Complex);\n"
                                 "double cimag(double _Complex);\nint main(void) {\n"
                                 "  double (*part)(double _Complex) = cimag;\n  double _Complex z = csqrt(-4.0);\n"
                                 "  return (int)cabs(z) + (int)part(z);\n}\n");
  write_file(dir + "/peer.c", "void peer(void);\nint main(void) { peer(); return 0; }\n");
  write_file(dir + "/atexit.c", "#include <stdlib.h>\nstatic void done(void) {}\nint main(void) { return atexit(done); }\n");
  // Data of a DLL through an import library, as a mingw user declares it.
  write_file(dir + "/counter.def", "LIBRARY counter.dll\nEXPORTS\n  counter DATA\n");
  ASSERT_EQ(run_command({"llvm-dlltool", "-m", "i386:x86-64", "-d", dir + "/counter.def", "-l", dir + "/counter.lib"})
                .exit_code,
            0);
  write_file(dir + "/data.c", "__declspec(dllimport) extern int counter;\nint main(void) { return counter; }\n");
  // Two objects of 2 GiB of zeros each: the second takes the image to 4 GiB.
  for (const char* half : {"half1", "half2"}) {
    write_file(dir + "/" + half + ".s", std::string(".bss\n.globl ") + half + "\n" + half + ":\n  .zero 2147483648\n");
    ASSERT_EQ(run_command({"llvm-mc", "-filetype=obj", "-triple", "x86_64-pc-windows-gnu", dir + "/" + half + ".s", "-o",
                           dir + "/" + half + ".obj"})
                  .exit_code,
              0);
  }
  write_file(dir + "/runtime.c", "int bestof_console_write_cstr(int x) { return x; }\nint main(void) { return 0; }\n");
  // 2.5 GB of zeros: code's 32-bit displacements cannot reach across them.
  std::string arrays;
  for (int i = 1; i <= 5; ++i) arrays += "char a" + std::to_string(i) + "[500000000];\n";
  write_file(dir + "/huge.c", arrays + "int main(void) { a5[7] = 1; return a1[7]; }\n");
  ASSERT_EQ(run_korvex({"-c", "m.c"}, dir).exit_code, 0);
  ASSERT_EQ(run_command({"llvm-ar", "rc", dir + "/lib.a", dir + "/m.obj"}).exit_code, 0);
  ASSERT_EQ(run_korvex({"-c", "u.c", "-o", "given.obj"}, dir).exit_code, 0);
  write_file(dir + "/afile", "a regular file\n");
  write_file(dir + "/text.o", "hello\n");
  write_file(dir + "/text.a", "hello\n");
  write_file(dir + "/prose.obj", "These lines are prose, not an object: a text file under an object's name.\n");
  // A definition in a section marked for removal, and code that needs it.
  std::string error;
  ASSERT_TRUE(llvm_mc_assemble(".section .gone,\"dn\"\n.globl gone\ngone:\n  .quad 6\n", dir + "/gone.obj", &error))
      << error;
  ASSERT_TRUE(llvm_mc_assemble(".text\n.globl main\nmain:\n  mov rax, qword ptr [rip + gone]\n  ret\n",
                               dir + "/needs.obj", &error))
      << error;
  // What another compiler's code imports from a C run-time DLL: errno's
  // function, msvcrt's stream table and printf, each through its pointer.
  ASSERT_TRUE(llvm_mc_assemble(".text\n.globl peer\npeer:\n  mov rax, qword ptr [rip + __imp__errno]\n"
                               "  mov rax, qword ptr [rip + __imp___iob_func]\n"
                               "  mov rax, qword ptr [rip + __imp_printf]\n  ret\n",
                               dir + "/imports.obj", &error))
      << error;
  const std::string nowhere = "unresolved symbol (used here, defined in no input of the link) '";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"u.c"}, "u.c: error: " + nowhere + "foo'\n"},
      {{"u.b64"}, "u.b64: error: " + nowhere + "compute'\n"},
      {{"u.asm"}, "u.asm:3:8: error: " + nowhere + "nowhere'\n"},  // an assembly source: at the first use
      {{"given.obj"}, "given.obj: error: " + nowhere + "foo'\n"},  // an object as given
      {{"a.c", "b.c"}, "b.c: error: symbol defined twice (also in a.c) 'main'\n"},
      {{"x1.c", "x2.c"}, "x2.c: error: symbol defined twice (also in x1.c) 'x'\n"},
      // A name the run-time library defines too: said at the user's file.
      {{"runtime.c"},
       "runtime.c: error: symbol defined twice (also in the run-time library) 'bestof_console_write_cstr'\n"},
      {{"main.c", "lib.a"}, "lib.a(m.obj): error: " + nowhere + "gone'\n"},
      {{"half.c", "-std=c89"},
       "half.c:2:10: warning: implicit declaration of C function 'half'\nhalf.c: error: " + nowhere + "half'\n"},
      {{"half.c", "twice.c", "-std=gnu89"},
       "half.c:2:10: warning: implicit declaration of C function 'half'\n"
       "twice.c:2:10: warning: implicit declaration of C function 'third'\n"
       "half.c: error: " + nowhere + "half'\ntwice.c: error: " + nowhere + "third'\n"},
      // What the link step knows of a C library name says why it is missing.
      {{"shell.bas", "--crt=none"},
       "shell.bas: error: unresolved symbol (a C library function; --crt=none leaves the C library out) 'system'\n"},
      {{"shell.bas", "--no-default-crt"},
       "shell.bas: error: unresolved symbol (a C library function; --no-default-crt leaves the C library out) "
       "'system'\n"},
      // A link input that is no object or archive: one message, the linker's reason in it.
      {{"plain.c", "text.o"}, "error: malformed object 'text.o': file of 6 bytes is too short for a COFF header\n"},
      {{"plain.c", "text.a"}, "error: malformed archive 'text.a': missing \"!<arch>\" signature\n"},
      {{"plain.c", "prose.obj"}, "error: link input 'prose.obj' is not an x86-64 COFF object\n"},
      // A fault of a relocation: one error, naming the object of the section left out.
      {{"needs.obj", "gone.obj"},
       "error: needs.obj: IMAGE_REL_AMD64_REL32 relocation in section '.text' at offset 0x3 against symbol 'gone' lies "
       "in section '.gone' of 'gone.obj', which is marked for removal from the image (IMAGE_SCN_LNK_REMOVE)\n"},
      {{"crt.c"},
       "crt.c: error: unresolved symbol (a C library function that ucrtbase.dll does not export; --crt=msvcrt links "
       "it) 'sprintf'\n"
       "crt.c: error: unresolved symbol (a C library function that korvex does not link) 'strcat'\n"},
      {{"complex.c"},
       "complex.c: error: unresolved symbol (a C library function that korvex does not link) 'cimag'\n"
       "complex.c: error: unresolved symbol (a C library function that korvex does not link) 'csqrt'\n"
       "complex.c: error: unresolved symbol (a C library function that korvex does not link) 'cabs'\n"},
      {{"peer.c", "imports.obj"},
       "imports.obj: error: unresolved symbol (a C library function that korvex does not link) '__imp__errno'\n"
       "imports.obj: error: unresolved symbol (a C library function that ucrtbase.dll does not export; "
       "--crt=msvcrt links it) '__imp___iob_func'\n"
       "imports.obj: error: unresolved symbol (a C library function that ucrtbase.dll does not export; "
       "--crt=msvcrt links it) '__imp_printf'\n"},
      {{"peer.c", "imports.obj", "--crt=msvcrt"},
       "imports.obj: error: unresolved symbol (a C library function that korvex does not link) '__imp__errno'\n"},
      {{"peer.c", "imports.obj", "--crt=none"},
       "imports.obj: error: unresolved symbol (a C library function that korvex does not link) '__imp__errno'\n"
       "imports.obj: error: unresolved symbol (a C library function; --crt=none leaves the C library out) "
       "'__imp___iob_func'\n"
       "imports.obj: error: unresolved symbol (a C library function; --crt=none leaves the C library out) "
       "'__imp_printf'\n"},
      {{"atexit.c"},
       "atexit.c: error: unresolved symbol (a C library function that ucrtbase.dll does not export; --crt=msvcrt "
       "links it) 'atexit'\n"},
      {{"data.c", "counter.lib"},
       "data.c: error: unresolved symbol (data of a DLL, which a program reaches through the import library's pointer "
       "__imp_counter: __declspec(dllimport) is dropped, so read *__imp_counter instead) 'counter'\n"},
      {{"plain.c", "half1.obj", "half2.obj"},
       "half2.obj: error: image would be 4 GiB or larger with this input's section '.bss'\n"},
      // Past 2 GiB, once for the whole link, at the input that makes it large.
      {{"huge.c"},
       "huge.c: error: image would be 2 GiB or larger, past what 32-bit displacements reach, with this input's "
       "section '.bss'\n"},
      {{"plain.c", "half1.obj", "-o", "half.exe"},
       "half1.obj: error: image would be 2 GiB or larger, past what 32-bit displacements reach, with this input's "
       "section '.bss'\n"},
      // An image whose path cannot be a file says so once.
      {{"plain.c", "-o", "afile/ok1.exe"}, "error: cannot write executable 'afile/ok1.exe': Not a directory\n"},
  };
  for (const auto& c : cases) {
    command_result r = run_korvex(c.args, dir);
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.exit_code, 1) << c.args[0];
  }
  for (const char* image : {"huge.exe", "half.exe", "plain.exe"}) EXPECT_FALSE(file_exists(dir + "/" + image)) << image;
}

// An error in an included C file is reported at that file's own path, line
// and column, then one note names the #include lines that reached it,
// innermost first; the same for the preprocessor's own errors, for -E and
// for a further source compiled on the same command line.
TEST(DriverCli, ErrorsInIncludedFilesNameTheirOwnPlace) {
  std::string dir = scratch_dir();
  ASSERT_EQ(mkdir((dir + "/inc").c_str(), 0755), 0);
  write_file(dir + "/inc/mid.h", "/* the next header */\n#include \"deep.h\"\n");
  write_file(dir + "/inc/deep.h", "int helper(void);\n\nint broken(void) { return missing_name; }\n");
  write_file(dir + "/inc/stop.h", "#if 1\n#error not configured\n#endif\n");
  write_file(dir + "/inc/lost.h", "\n  #include \"nowhere.h\"\n");
  write_file(dir + "/n.c", "#include <stdio.h>\n#include \"inc/mid.h\"\nint main(void) { return 0; }\n");
  write_file(dir + "/e.c", "\n\n#include \"inc/stop.h\"\nint main(void) { return 0; }\n");
  write_file(dir + "/l.c", "#include \"inc/lost.h\"\nint main(void) { return 0; }\n");
  write_file(dir + "/i.c", "#include \"mid.h\"\nint main(void) { return 0; }\n");
  write_file(dir + "/ok.c", "int main(void) { return 0; }\n");
  const std::string deep = "inc/deep.h:3:27: error: unknown C identifier 'missing_name'\n";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"n.c"}, deep + "note: included from inc/mid.h:2, from n.c:2\n"},
      {{"-c", "n.c"}, deep + "note: included from inc/mid.h:2, from n.c:2\n"},
      {{"e.c"}, "inc/stop.h:2:2: error: #error not configured\nnote: included from e.c:3\n"},
      {{"-E", "e.c"}, "inc/stop.h:2:2: error: #error not configured\nnote: included from e.c:3\n"},
      {{"l.c"}, "inc/lost.h:2:3: error: C include path not found 'nowhere.h'\nnote: included from l.c:1\n"},
      // Found through -I: the header's path is the one it was found by.
      {{"-Iinc", "i.c"}, "inc/deep.h:3:27: error: unknown C identifier 'missing_name'\n"
                         "note: included from inc/mid.h:2, from i.c:1\n"},
      {{"ok.c", "n.c"}, deep + "note: included from inc/mid.h:2, from n.c:2\n"},  // a further source
  };
  for (const auto& c : cases) {
    command_result r = run_korvex(c.args, dir);
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args.back();
    EXPECT_EQ(r.exit_code, 1) << c.args[0] << " " << c.args.back();
  }
}

// A C error about a name says which, after the message, at the name's place.
TEST(DriverCli, CErrorsNameWhatTheyConcern) {
  std::string dir = scratch_dir();
  struct {
    std::string source;
    std::string err;  // the first line
  } cases[] = {
      {"int main(void) {\n  return countr + 1;\n}\n", "2:10: error: unknown C identifier 'countr'"},
      {"struct point { int x; };\nint main(void) {\n  struct point p = {1};\n  return p.y;\n}\n",
       "4:12: error: struct has no member with that name 'y'"},
      {"struct point { int x; };\nint f(struct point *p) { return p->z; }\n",
       "2:36: error: struct has no member with that name 'z'"},
      {"int add(int a, int b);\nint main(void) { return add(1); }\n", "2:30: error: too few arguments in C call 'add'"},
      {"int one(int a);\nint main(void) { return one(1, 2); }\n", "2:32: error: too many arguments in C call 'one'"},
      {"int main(void) {\n  int (*op)(int, int) = 0;\n  return op(1);\n}\n", "3:14: error: too few arguments in C call 'op'"},
      {"int main(void) {\n  int n = 1;\n  return n(2);\n}\n", "3:11: error: called C object is not a function 'n'"},
      {"int main(void) {\n  goto finish;\n}\n", "2:8: error: C goto to undefined label 'finish'"},
      {"struct s { int a; };\nint main(void) {\n  struct s v = {.b = 1};\n  return v.a;\n}\n",
       "3:18: error: unknown member in C local struct designator 'b'"},
      {"struct s { int a; };\nstruct s v = {.c = 1};\nint main(void) { return 0; }\n",
       "2:16: error: unknown field in C global struct designator 'c'"},
      {"int main(void) {\n  int total = 0;\n  int total = 1;\n  return total;\n}\n",
       "3:7: error: C name declared twice in one scope 'total'"},
      {"int twice(void) { return 1; }\nint twice(void) { return 2; }\nint main(void) { return 0; }\n",
       "2:5: error: C file-scope name defined twice 'twice'"},
      // A const object changed: the variable or member, at the operator.
      {"int main(void) {\n  const int limit = 3;\n  limit = 4;\n  return limit;\n}\n",
       "3:9: error: assignment of read-only variable 'limit'"},
      {"struct s { const int k; };\nint main(void) {\n  struct s v = {1};\n  v.k++;\n  return v.k;\n}\n",
       "4:6: error: increment of read-only member 'k'"},
      {"int main(void) {\n  const int limit = 3;\n  --limit;\n  return limit;\n}\n",
       "3:3: error: decrement of read-only variable 'limit'"},
      // A member called: the member.
      {"struct ops { int (*run)(int, int); };\nint main(void) {\n  struct ops o = {0};\n  return o.run(1);\n}\n",
       "4:17: error: too few arguments in C call 'run'"},
      {"struct s { int k; };\nint main(void) {\n  struct s v = {1};\n  return v.k(2);\n}\n",
       "4:13: error: called C object is not a function 'k'"},
      {"int main(void) {\n  int n = 1;\n  return (n)(2);\n}\n", "3:13: error: called C object is not a function 'n'"},
      // The object an int pointer points at is no function either.
      {"int main(void) {\n  int n = 1, *ip = &n;\n  return (*ip)(2);\n}\n",
       "3:15: error: called C object is not a function"},
      // Members refused where the record is declared, at the member's name.
      {"struct s { int wide : 40; };\n", "1:16: error: bit-field width exceeds storage unit 'wide'"},
      {"struct s { double d : 3; };\n", "1:19: error: bit-field base type must be integral 'd'"},
      {"struct s { int n; int data[]; int after; };\n",
       "1:31: error: flexible array member must be the last record member 'data'"},
      {"union u { int n; int data[]; };\n", "1:22: error: flexible array member is not valid in a union 'data'"},
      {"struct s { int data[]; };\n", "1:16: error: flexible array member requires a preceding named member 'data'"},
      {"struct s { int n; int data[]; };\nstruct s v = {1, {2}};\n",
       "2:18: error: flexible array member cannot be initialized 'data'"},
      {"typedef int fn(void);\nstruct s { int n; fn f; };\n",
       "2:22: error: field 'f' declared as a function"},
      // A '{' left open: the function after it stands in the block, and the
      // end of the file finds the block open; both name the '{'.
      {"int main(void) {\n  if (1) {\n    return 0;\n}\nint g(void) { return 1; }\n",
       "5:5: error: C function definition inside the block opened at line 1: nested functions are not supported, or "
       "that block lacks its '}' 'g'"},
      {"int main(void) {\n  int n = 0;\n  while (n < 3) {\n    n++;\n  return n;\n}\n",
       "6:2: error: expected '}' to close the '{' of line 1"},
      {"int main(void) {\n  int twice(int);\n  return 0;\n}\n",
       "2:7: error: C function declaration inside a block is not supported 'twice'"},
      // A standard header the compiler does not ship, and a GNU spelling of
      // a qualifier, are named as what they are.
      {"#include <stdarg.h>\nint main(void) { return 0; }\n",
       "1:1: error: C standard header that korvex does not ship (it ships assert.h, ctype.h, limits.h, math.h, "
       "stdbool.h, stddef.h, stdint.h, stdio.h, stdlib.h and string.h) 'stdarg.h'"},
      {"int first(const char *__restrict text) {\n  return text[0];\n}\n",
       "1:23: error: GNU spelling of a C qualifier is not supported: write restrict '__restrict'"},
      {"int main(void) {\n  char *__restrict__ p = 0;\n  return p != 0;\n}\n",
       "2:9: error: GNU spelling of a C qualifier is not supported: write restrict '__restrict__'"},
      // A name declared nowhere, where only constants may stand: the name.
      {"struct op { const char *name; double (*fn)(double); };\nstruct op table[] = {{\"abs\", fabs}};\n",
       "2:30: error: call of an undeclared C library function that korvex does not link 'fabs'"},
      {"int limit = LIMIT;\n", "1:13: error: unknown C identifier 'LIMIT'"},
      {"struct s { int a[NOPE]; };\n", "1:18: error: unknown C identifier 'NOPE'"},
      {"enum { A = B + 1 };\nint x[A];\n", "1:12: error: unknown C identifier 'B'"},
      // A struct definition without its ';': the tag, at the end of the
      // line that lacks it.
      {"struct s { int a; }\nint main(void) { return 0; }\n",
       "1:20: error: expected ';' after C struct definition 's' before 'int'"},
      // Macros: the macro.
      {"#define PAIR(a, b) a\nint x = PAIR(1);\n", "2:9: error: C macro call has the wrong number of arguments 'PAIR'"},
      {"#define F(x) x\nint y = F(1;\n", "2:9: error: unterminated C macro call 'F'"},
      {"#define ODD+1\n", "1:1: error: C macro name must be followed by white space 'ODD'"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string name = "names" + std::to_string(n++) + ".c";
    write_file(dir + "/" + name, c.source);
    command_result r = run_korvex({"-c", name}, dir);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), name + ":" + c.err) << c.source;
    EXPECT_EQ(r.exit_code, 1) << c.source;
  }
}

// Assembler and PILOT refusals name what they concern, last and quoted.
TEST(DriverCli, AssemblerAndPilotRefusalsNameWhatTheyConcern) {
  std::string dir = scratch_dir();
  const std::string pilot_form =
      "error: unsupported PILOT command (a command is one letter and ':'; a condition goes before it, as in Y:T:)";
  struct {
    const char* file;
    std::string source;
    std::string err;  // all of standard error
  } cases[] = {
      {"mnemonic.asm", "main:\n  movx rax, 1\n  ret\n",
       "mnemonic.asm:2:3: error: unsupported instruction mnemonic 'movx'\n"},
      {"label.asm", "main:\n  ret\nmain:\n  ret\n", "label.asm:3:1: error: duplicate symbol definition 'main'\n"},
      {"condition.pil", "T:\"start\"\nTY:\"matched\"\nE:\n", "condition.pil:2:1: " + pilot_form + " 'TY'\n"},
      {"colon.pil", "T \"Hello\"\n", "colon.pil:1:1: " + pilot_form + " 'T'\n"},
      {"letter.pil", "S:\"ping\"\n", "letter.pil:1:1: error: unsupported PILOT command 'S:'\n"},
      {"label.pil", "*here\nT:\"x\"\n*here\nE:\n", "label.pil:3:1: error: duplicate PILOT label 'here'\n"},
      // A refused expression is quoted by its first 64 bytes.
      {"deep.pil", "C:#x=" + std::string(5000, '(') + "1" + std::string(5000, ')') + "\nE:\n",
       "deep.pil:1:1: error: unsupported numeric expression '" + std::string(64, '(') + "...'\n"},
      {"sum.pil", "C:#x=1+2\nE:\n", "sum.pil:1:1: error: unsupported numeric expression '1+2'\n"},
  };
  for (const auto& c : cases) {
    write_file(dir + "/" + c.file, c.source);
    command_result r = run_korvex({"-c", c.file, "-o", "out.obj"}, dir);
    EXPECT_EQ(r.err, c.err) << c.file;
    EXPECT_EQ(r.exit_code, 1) << c.file;
  }
}

TEST(DriverCli, VersionAndHelpNeedNoInput) {
  const std::string version = "KORVEX version 0.50.0-V6\n";
  const std::string help =
      "Usage: korvex [options] <input files>\n"
      "\n"
      "Options:\n"
      "  -o <file>          Set output file path\n"
      "  -c                 Compile only (produce object file)\n"
      "  -S                 Stop after code generation (produce assembly)\n"
      "  -fsyntax-only, --syntax-only  Stop after frontend IR validation\n"
      "  --stop-after=<ir|opt|codegen|object|link>  Stop after selected stage\n"
      "  --emit-ast, --dump-ast   Refused: no input has an AST dump (--emit-ir writes the IR)\n"
      "  --emit-ir          Stop after frontend and emit IR text\n"
      "  --dump-ir          Emit sidecar IR dump and continue\n"
      "  --emit-asm         Emit assembly dump\n"
      "  --emit-obj         Emit object file\n"
      "  --emit-map         Accepted, produces nothing (no map file is written)\n"
      "  --emit-mir         With -S or --emit-asm: write the machine IR instead of the assembly\n"
      "  --asm:<path>       Accepted, produces nothing (-S writes the assembly)\n"
      "  --target <triple>  Set target triple\n"
      "  --entry <symbol>   Set entry point symbol\n"
      "  --crt=<auto|ucrt|ucrtbase|msvcrt|none|name.dll>  C run-time DLL of C library calls (auto, ucrt: "
      "ucrtbase.dll)\n"
      "  --no-default-crt   Disable automatic CRT default imports\n"
      "  -O0, -O1, -O2, -O3 Optimization level\n"
      "  --NoOpt            Disable all optimizations\n"
      "  -v, --verbose      Enable verbose output\n"
      "  --version          Print version information\n"
      "  -E                 Preprocess C input only\n"
      "  -std=<mode>        Select the C standard: c89/c90, c99, c11, c17/c18, gnu*\n"
      "  -I <path>          Add C include path\n"
      "  -isystem <path>    Add C system include path\n"
      "  -DNAME[=VALUE]     Define C preprocessor macro\n"
      "  -UNAME             Undefine C preprocessor macro\n"
      "  -Wall/-Wextra/-Werror/-pedantic  Accepted, change nothing\n"
      "  -ffreestanding     Freestanding C mode (__STDC_HOSTED__ is 0)\n"
      "  -fhosted           Hosted C mode\n"
      "  -fno-builtin       Accepted, changes nothing\n"
      "  -g, --debug        Accepted, produces nothing (no debug information)\n"
      "  --time-stages      Print the total compile time to stderr\n"
      "  --dump-tokens      Accepted, produces nothing (no token dump)\n"
      "  --verify-ir        Verify IR after frontend and optimization\n"
      "  --verify-mir, --verify-machine  Verify machine IR after backend lowering\n"
      "  --verify-after-each-pass  Verify IR after each middle-end pass, and machine IR after code generation\n"
      "  --print-pipeline   Print the optimizer's pass list for the -O level, then stop (compiles nothing)\n"
      "  --trace-passes     Trace middle-end pass execution to stderr\n"
      "  --dump-ir-before=<pass|all>  Dump IR before selected middle-end pass(es)\n"
      "  --dump-ir-after=<pass|all>   Dump IR after selected middle-end pass(es)\n"
      "  --stats            Print compact IR/MIR statistics\n"
      "  -h, --help         Print this help message\n";
  struct {
    std::vector<std::string> args;
    const std::string& out;
  } cases[] = {
      {{"--version"}, version},
      {{"--version", "-std=nonsense", "--target", "sparc"}, version},  // before validation
      {{"missing.c", "--version"}, version},
      {{"--help"}, help},
      {{"-h"}, help},
      {{"--version", "-h"}, help},  // help wins over version
      {{"-std=c2x", "--help", "x.c"}, help},
  };
  for (const auto& c : cases) {
    command_result r = run_korvex(c.args);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.exit_code, 0) << c.args[0];
  }
}

// The options that are accepted and change nothing say so in the usage
// text, instead of promising an output no run writes or a check no run makes.
TEST(DriverCli, HelpSaysWhichOptionsProduceNothing) {
  std::string help = run_korvex({"--help"}).out;
  const struct {
    const char* option;
    const char* says;
  } lines[] = {
      {"  -g, --debug ", "Accepted, produces nothing"},
      {"  --emit-map ", "Accepted, produces nothing"},
      {"  --dump-tokens ", "Accepted, produces nothing"},
      {"  --asm:<path> ", "Accepted, produces nothing"},
      {"  -Wall/-Wextra/-Werror/-pedantic ", "Accepted, change nothing"},
      {"  -fno-builtin ", "Accepted, changes nothing"},
      {"  --emit-ast, --dump-ast ", "Refused: no input has an AST dump"},
      {"  --print-pipeline ", "then stop (compiles nothing)"},
      {"  --emit-mir ", "With -S or --emit-asm: "},
      {"  --time-stages ", "Print the total compile time"},
  };
  for (const auto& l : lines) {
    size_t at = help.find(l.option);
    ASSERT_NE(at, std::string::npos) << l.option;
    std::string line = help.substr(at, help.find('\n', at) - at);
    EXPECT_NE(line.find(l.says), std::string::npos) << line;
  }
  // The command is named as it is typed.
  EXPECT_EQ(help.rfind("Usage: korvex [options] <input files>\n", 0), 0u) << help;
}

// What the usage text says of these options is what they do: the
// diagnostic flags and -fno-builtin leave the object and the messages as
// they are, --emit-mir alone writes nothing, and --time-stages prints one
// total.
TEST(DriverCli, OptionsDoWhatTheHelpSays) {
  std::string dir = scratch_dir();
  // An unused variable and a function without a prototype: what the flags
  // would warn about where they did anything.
  write_file(dir + "/w.c", "int f() { int unused; return 3; }\nint main(void) { return f(); }\n");
  auto plain = run_korvex({"-O2", "-c", "w.c", "-o", "plain.obj"}, dir);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::vector<std::vector<std::string>> unchanged = {
      {"-Wall"}, {"-Wextra"}, {"-Werror"}, {"-pedantic"}, {"-fno-builtin"}, {"--emit-mir"},
      {"-Wall", "-Wextra", "-Werror", "-pedantic", "-fno-builtin"},
  };
  for (const auto& flags : unchanged) {
    std::vector<std::string> args = flags;
    args.insert(args.end(), {"-O2", "-c", "w.c", "-o", "flagged.obj"});
    auto r = run_korvex(args, dir);
    EXPECT_EQ(r.exit_code, 0) << flags[0];
    EXPECT_EQ(r.err, plain.err) << flags[0];
    EXPECT_EQ(read_file(dir + "/flagged.obj"), read_file(dir + "/plain.obj")) << flags[0];
  }
  // --emit-mir without a listing request writes no listing and no dump.
  EXPECT_FALSE(file_exists(dir + "/w.asm"));
  EXPECT_FALSE(file_exists(dir + "/w.mir"));
  auto timed = run_korvex({"--time-stages", "-c", "w.c", "-o", "timed.obj"}, dir);
  ASSERT_EQ(timed.exit_code, 0) << timed.err;
  // One line, no blank line before it.
  const std::string line = "KORVEX total compile time: ";
  ASSERT_EQ(timed.err.rfind(line, 0), 0u) << timed.err;
  EXPECT_EQ(timed.err.substr(timed.err.size() - 4), " ms\n") << timed.err;
  EXPECT_EQ(std::count(timed.err.begin(), timed.err.end(), '\n'), 1) << timed.err;
}

TEST(DriverCli, PrintPipelineNeedsNoInput) {
  struct {
    std::vector<std::string> args;
    std::string header;
  } cases[] = {
      {{"--print-pipeline"}, "KORVEX optimization pipeline (-O0):\n"},
      {{"--print-pipeline", "-O2"}, "KORVEX optimization pipeline (-O2):\n"},
      {{"-O3", "--NoOpt", "--print-pipeline"}, "KORVEX optimization pipeline (-O0):\n"},
      {{"--NoOpt", "-O1", "--print-pipeline"}, "KORVEX optimization pipeline (-O1):\n"},
  };
  for (const auto& c : cases) {
    command_result r = run_korvex(c.args);
    EXPECT_EQ(r.out.substr(0, c.header.size()), c.header);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
  }
  // The listing is printed even when validation failed, and the run fails.
  command_result r = run_korvex({"--print-pipeline", "--target", "", "x.c"});
  EXPECT_EQ(r.out.substr(0, 35), "KORVEX optimization pipeline (-O0):");
  EXPECT_EQ(r.err, "error: target triple cannot be empty\n");
  EXPECT_EQ(r.exit_code, 1);
}

// A write that fails (here on the always-full device) fails the run with
// exit code 1 and a message naming the output and the system's reason,
// whatever the writer.
TEST(DriverCli, FullDiskFailsEveryWriter) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.b64", "fn main(): i64 { return 0; }\n");
  write_file(dir + "/m.c", "int main(void) { return 0; }\n");
  // The per-pass dump of the first -O1 pass is named after the source and
  // the pass; a link of that name leads it to the full device.
  std::string listing = run_korvex({"--print-pipeline", "-O1"}).out;
  size_t first = listing.find("[01] ");
  ASSERT_NE(first, std::string::npos) << listing;
  size_t end = listing.find('\n', first);
  std::string pass = listing.substr(listing.rfind(' ', end) + 1, end - listing.rfind(' ', end) - 1);
  std::string dump = "p.after-01-" + pass + ".ir.txt";
  ASSERT_EQ(symlink("/dev/full", (dir + "/" + dump).c_str()), 0);
  const std::string full = "': No space left on device\n";
  struct {
    std::vector<std::string> args;
    bool standard_output;  // the text goes to standard output, which is full
    std::string err;
  } cases[] = {
      {{"-S", "p.b64", "-o", "/dev/full"}, false, "error: cannot write assembly listing '/dev/full" + full},
      {{"-S", "--emit-mir", "p.b64", "-o", "/dev/full"}, false, "error: cannot write machine-IR dump '/dev/full" + full},
      {{"--emit-ir", "--stop-after=ir", "p.b64", "-o", "/dev/full"}, false, "error: cannot write IR dump '/dev/full" + full},
      {{"-O1", "--dump-ir-after=" + pass, "-c", "p.b64"}, false, "error: cannot write IR dump '" + dump + full},
      {{"-c", "p.b64", "-o", "/dev/full"}, false, "error: cannot write object '/dev/full" + full},
      {{"-E", "m.c", "-o", "/dev/full"}, false, "error: cannot write preprocessed output '/dev/full" + full},
      {{"p.b64", "-o", "/dev/full"}, false, "error: cannot write executable '/dev/full" + full},
      {{"-E", "m.c"}, true, "error: cannot write preprocessed output to standard output: No space left on device\n"},
      {{"-E", "m.c", "-o", "-"}, true,
       "error: cannot write preprocessed output to standard output: No space left on device\n"},
      {{"-S", "p.b64", "-o", "-"}, true, "error: cannot write assembly listing to standard output: No space left on device\n"},
      {{"--emit-ir", "p.b64", "-o", "-"}, true, "error: cannot write IR dump to standard output: No space left on device\n"},
      {{"--version"}, true, "error: cannot write the version to standard output: No space left on device\n"},
      {{"--help"}, true, "error: cannot write the usage text to standard output: No space left on device\n"},
      {{"--print-pipeline", "-O2"}, true, "error: cannot write the pass list to standard output: No space left on device\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{KORVEX_EXE};
    if (c.standard_output) argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", KORVEX_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    command_result r = run_command(argv, "", dir);
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1 % c.args.size()];
    EXPECT_EQ(r.exit_code, 1) << c.args[0] << " " << c.args[1 % c.args.size()];
  }
}

// -v says each step in the user's words: the sources compiled, the
// assembly files assembled, the image linked with what went into it.
TEST(DriverCli, VerboseSaysEachStepInTheUsersWords) {
  std::string dir = scratch_dir();
  write_file(dir + "/a.c", "int two(void);\nint three(void);\nint main(void) { return two() + three(); }\n");
  write_file(dir + "/b.c", "int two(void) { return 2; }\n");
  write_file(dir + "/c.asm", "section .text\nglobal three\nthree:\n  mov rax, 3\n  ret\n");
  auto r = run_korvex({"-v", "a.c", "b.c", "c.asm", "-o", "p.exe"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "compiling a.c\ncompiling b.c\nassembling c.asm\nlinking p.exe\n  linked p.exe: " +
                r.err.substr(r.err.find("  linked p.exe: ") + 16))
      << r.err;
  EXPECT_NE(r.err.find(" objects, starts at main; imports "), std::string::npos) << r.err;
  for (const char* internal : {"extra", "linker", "Z40", "registered", "dlls=", "objs=", "__korv"})
    EXPECT_EQ(r.err.find(internal), std::string::npos) << internal << "\n" << r.err;
}

// A BASIC program that asks to be a DLL is written as one under a DLL's
// name beside its source; a program that is no DLL is not written under
// a DLL's name.
TEST(DriverCli, ADllIsNamedAsOne) {
  std::string dir = scratch_dir();
  write_file(dir + "/lib.bas",
             "#COMPILE DLL\nFUNCTION AddTwo(BYVAL a AS LONG, BYVAL b AS LONG) EXPORT AS LONG\n  FUNCTION = a + b\n"
             "END FUNCTION\n");
  write_file(dir + "/prog.bas", "FUNCTION PBMAIN() AS LONG\n  FUNCTION = 3\nEND FUNCTION\n");
  write_file(dir + "/prog.c", "int main(void) { return 3; }\n");
  auto dll = run_korvex({"lib.bas"}, dir);
  ASSERT_EQ(dll.exit_code, 0) << dll.err;
  EXPECT_TRUE(file_exists(dir + "/lib.dll"));
  EXPECT_FALSE(file_exists(dir + "/lib.exe"));
  // The PE header marks a DLL (IMAGE_FILE_DLL in the characteristics).
  const std::string image = read_file(dir + "/lib.dll");
  ASSERT_GT(image.size(), 0x40u);
  const unsigned pe = static_cast<unsigned char>(image[0x3C]) | static_cast<unsigned char>(image[0x3D]) << 8;
  ASSERT_GT(image.size(), pe + 24);
  EXPECT_NE(static_cast<unsigned char>(image[pe + 23]) & 0x20, 0);
  for (const char* source : {"prog.bas", "prog.c"}) {
    write_file(dir + "/x.dll", "older");
    auto r = run_korvex({source, "-o", "x.dll"}, dir);
    EXPECT_EQ(r.exit_code, 3) << source;
    EXPECT_EQ(r.err,
              "error: cannot write a program that is no DLL under a DLL's name (a BASIC program that starts with "
              "#COMPILE DLL is a DLL) 'x.dll'\n")
        << source;
    // A failed run leaves no product under the name asked for.
    EXPECT_FALSE(file_exists(dir + "/x.dll")) << source;
  }
  auto exe = run_korvex({"prog.bas", "-o", "X.DLL.exe"}, dir);
  EXPECT_EQ(exe.exit_code, 0) << exe.err;
  // The reverse: a DLL is not written under an executable's name.
  write_file(dir + "/mydll.EXE", "older");
  auto dll_as_exe = run_korvex({"lib.bas", "-o", "mydll.EXE"}, dir);
  EXPECT_EQ(dll_as_exe.exit_code, 3);
  EXPECT_EQ(dll_as_exe.err,
            "error: cannot write a DLL under an executable's name (the program starts with #COMPILE DLL, which makes "
            "it a DLL) 'mydll.EXE'\n");
  EXPECT_FALSE(file_exists(dir + "/mydll.EXE"));
}

// A gcc object whose routines and data are marked __declspec(dllexport)
// (export directives in its .drectve section) linked into a BASIC DLL:
// the DLL exports them beside the BASIC program's own EXPORT routines, and
// a host built by gcc finds and calls each by name.
TEST(DriverCli, ADllExportsWhatItsObjectsMarkForExport) {
  const std::string gcc = find_tool("x86_64-w64-mingw32-gcc");
  if (gcc.empty()) GTEST_SKIP() << "no x86_64-w64-mingw32-gcc";
  std::string dir = scratch_dir();
  write_file(dir + "/lib.bas",
             "#COMPILE DLL\nFUNCTION AddOne(BYVAL a AS LONG) EXPORT AS LONG\n  FUNCTION = a + 1\nEND FUNCTION\n");
  write_file(dir + "/marked.c",
             "__declspec(dllexport) int add_two(int a, int b) { return a + b; }\n"
             "__declspec(dllexport) int counter = 5;\n"
             "__declspec(dllexport) int times3(int a) { return a * 3; }\n"
             "int hidden(int a) { return a; }\n");
  ASSERT_EQ(run_command({gcc, "-c", "marked.c", "-o", "marked.o"}, "", dir).exit_code, 0);
  auto r = run_korvex({"lib.bas", "marked.o", "-o", "lib.dll"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string exports = run_command({"llvm-readobj", "--coff-exports", dir + "/lib.dll"}).out;
  for (const char* name : {"AddOne", "add_two", "counter", "times3"})
    EXPECT_NE(exports.find(std::string("Name: ") + name + "\n"), std::string::npos) << name << "\n" << exports;
  EXPECT_EQ(exports.find("Name: hidden"), std::string::npos) << exports;

  write_file(dir + "/host.c",
             "#include <stdio.h>\n#include <windows.h>\n"
             "int main(void) {\n  HMODULE m = LoadLibraryA(\"lib.dll\");\n  if (!m) return 1;\n"
             "  int (*add_two)(int, int) = (int (*)(int, int))GetProcAddress(m, \"add_two\");\n"
             "  int (*times3)(int) = (int (*)(int))GetProcAddress(m, \"times3\");\n"
             "  long long (*add_one)(long long) = (long long (*)(long long))GetProcAddress(m, \"AddOne\");\n"
             "  int *counter = (int *)GetProcAddress(m, \"counter\");\n"
             "  printf(\"%d %d %lld %d\\n\", add_two(2, 3), times3(7), add_one(41), *counter);\n  return 0;\n}\n");
  ASSERT_EQ(run_command({gcc, "host.c", "-o", "host.exe"}, "", dir).exit_code, 0);
  const command_result run = run_wine(dir + "/host.exe");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "5 21 42 5\r\n");
}

// The per-pass IR dumps go beside the source, named after it, the stage
// and the pass, as its other outputs do; -v names each. A dump that no
// pass of the run writes says so instead of writing nothing in silence.
TEST(DriverCli, PerPassDumpsGoBesideTheSource) {
  std::string dir = scratch_dir();
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  write_file(dir + "/sub/ok1.c", "int main(void) { int x = 2; return x * 3; }\n");
  auto r = run_korvex({"-v", "-O2", "--dump-ir-after=mem2reg", "-c", "sub/ok1.c"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("[dump] sub/ok1.after-05-mem2reg.ir.txt\n"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir + "/sub/ok1.after-05-mem2reg.ir.txt").rfind("; KORVEX IR dump after mem2reg\n", 0), 0u);
  // The same at an IR stop, where the module runs the passes whole.
  auto stop = run_korvex({"-O2", "--dump-ir-before=gvn-conservative", "--stop-after=opt", "sub/ok1.c"}, dir);
  ASSERT_EQ(stop.exit_code, 0) << stop.err;
  EXPECT_TRUE(file_exists(dir + "/sub/ok1.before-07-gvn-conservative.ir.txt"));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } silent[] = {
      {{"-c", "--dump-ir-after=all", "-O0"},
       "warning: --dump-ir-after writes nothing: -O0 runs no optimizer pass 'all'\n"},
      {{"-c", "--dump-ir-after=mem2reg", "-O1"},
       "warning: --dump-ir-after writes nothing: -O1 does not run this pass 'mem2reg'\n"},
      {{"-c", "--dump-ir-before=gvn-conservative", "-O2", "--NoOpt"},
       "warning: --dump-ir-before writes nothing: --NoOpt runs no optimizer pass 'gvn-conservative'\n"},
      {{"--dump-ir-after=all", "-O2", "--emit-ir"},
       "warning: --dump-ir-after writes nothing: the run stops before the optimizer 'all'\n"},
  };
  for (const auto& c : silent) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"sub/ok1.c", "-o", "quiet.out"});
    auto q = run_korvex(args, dir);
    EXPECT_EQ(q.exit_code, 0) << c.args[0];
    EXPECT_EQ(q.err, c.err) << c.args[0];
  }
  // Nothing was written in the current folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find("korvex-ir-"), std::string::npos) << entry.path();
}

// An output that cannot be made names itself and the system's reason, never
// a function of the compiler: a folder in its place, a missing folder on its
// way; every writer alike.
TEST(DriverCli, UnwritableOutputsNameTheFileAndTheReason) {
  std::string dir = scratch_dir();
  write_file(dir + "/m.c", "int main(void) { return 0; }\n");
  ASSERT_EQ(mkdir((dir + "/taken").c_str(), 0755), 0);
  const std::string folder = "': Is a directory\n";
  // A folder missing on the way (an object or an image gets only its own
  // folder made): the outermost is named, the one to make first.
  const std::string no_folder = "': no such folder 'no'\n";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"m.c", "-o", "taken"}, "error: cannot write executable 'taken" + folder},
      {{"m.c", "-o", "no/such/m.exe"}, "error: cannot write executable 'no/such/m.exe" + no_folder},
      {{"-c", "m.c", "-o", "taken"}, "error: cannot write object 'taken" + folder},
      {{"-c", "m.c", "-o", "no/such/m.obj"}, "error: cannot write object 'no/such/m.obj" + no_folder},
      {{"-S", "m.c", "-o", "no/such/m.s"}, "error: cannot write assembly listing 'no/such/m.s" + no_folder},
      {{"-S", "m.c", "-o", "taken"}, "error: cannot write assembly listing 'taken" + folder},
      {{"-S", "m.c", "-o", "no/m.s"}, "error: cannot write assembly listing 'no/m.s" + no_folder},
      {{"-E", "m.c", "-o", "taken"}, "error: cannot write preprocessed output 'taken" + folder},
      {{"-E", "m.c", "-o", "no/m.i"}, "error: cannot write preprocessed output 'no/m.i" + no_folder},
      {{"--emit-ir", "m.c", "-o", "taken"}, "error: cannot write IR dump 'taken" + folder},
  };
  for (const auto& c : cases) {
    command_result r = run_korvex(c.args, dir);
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[2];
    EXPECT_EQ(r.exit_code, 1) << c.args[0] << " " << c.args[2];
  }
  // The image's own folder alone missing is made.
  command_result made = run_korvex({"m.c", "-o", "made/m.exe"}, dir);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_TRUE(file_exists(dir + "/made/m.exe"));
}

// Names in a folder, hidden ones included.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// A compile stopped by SIGINT, SIGHUP or SIGTERM while its output is being
// written leaves nothing beside the output: the temporary file it was
// writing is removed, and the run ends by the signal (no exit code 0).
TEST(DriverCli, InterruptedCompileRemovesItsTemporaryFile) {
  const std::string dir = scratch_dir();
  // Long enough to compile that the listing, written as each function is
  // compiled, stays open for a good while.
  std::string source = "int f0(int x) { return x + 1; }\n";
  for (int i = 1; i < 30000; ++i)
    source += "int f" + std::to_string(i) + "(int x) { int y = f" + std::to_string(i - 1) + "(x) * " +
              std::to_string(i % 7 + 1) + "; if (y > " + std::to_string(i) + ") y -= " + std::to_string(i) +
              "; return y; }\n";
  write_file(dir + "/long.c", source);
  for (int signal_number : {SIGINT, SIGHUP, SIGTERM}) {
    const std::string out = dir + "/out" + std::to_string(signal_number);
    std::filesystem::create_directory(out);
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string output = out + "/long.asm";
      execl(KORVEX_EXE, KORVEX_EXE, "-S", (dir + "/long.c").c_str(), "-o", output.c_str(), nullptr);
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Waits for the temporary file to appear beside the output.
    int status = 0;
    bool running = true;
    for (int tries = 0; folder_entries(out).empty() && running && tries < 60000; ++tries) {
      running = waitpid(pid, &status, WNOHANG) == 0;
      if (running) usleep(500);
    }
    ASSERT_TRUE(running) << "the compile ended before it was interrupted";
    ASSERT_EQ(folder_entries(out).size(), 1u);
    EXPECT_EQ(folder_entries(out)[0].substr(0, 10), ".long.asm.");
    kill(pid, signal_number);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << strsignal(signal_number);
    EXPECT_EQ(folder_entries(out), std::vector<std::string>{}) << strsignal(signal_number);
  }
}

}  // namespace
}  // namespace korvex::test
