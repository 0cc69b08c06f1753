// The compile road through the real binary: separate compiles linked
// together, mixed assembly and B64 inputs, default imports and the CRT
// policy, and the verbose lines of the link step.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "test_util.h"
#include "ir/ir_canonical.h"

namespace korvex {
namespace {

using test::run_command;
using test::run_korvex;
using test::run_wine;
using test::scratch_dir;
using test::write_file;

const char* const kConsole =
    "extern fn bestof_console_write_cstr(s: *i64): i64;\n"
    "extern fn bestof_console_write_i64(v: i64): i64;\n"
    "extern fn bestof_console_writeln(): i64;\n";

TEST(Road, SeparatelyCompiledB64ObjectsLinkTogether) {
  std::string dir = scratch_dir();
  write_file(dir + "/a.b64", std::string(kConsole) +
                                 "extern fn twice(x: i64): i64;\n"
                                 "fn main(): i64 { bestof_console_write_i64(twice(21)); bestof_console_writeln(); "
                                 "bestof_console_write_cstr(\"a\"); return 5; }\n");
  write_file(dir + "/b.b64", std::string(kConsole) +
                                 "fn twice(x: i64): i64 { bestof_console_write_cstr(\"b\"); return x * 2; }\n");
  for (const char* name : {"a", "b"}) {
    auto r = run_korvex({"-c", std::string(name) + ".b64"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(test::file_exists(dir + "/" + name + ".obj"));
  }
  auto link = run_korvex({"a.obj", "b.obj"}, dir);
  ASSERT_EQ(link.exit_code, 0) << link.err;
  // Both objects define a string literal; static names never clash.
  auto run = run_wine(dir + "/a.exe");
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(run.out, "b42\r\na");
}

TEST(Road, AssemblyAndB64InputsLinkIntoOneProgram) {
  std::string dir = scratch_dir();
  write_file(dir + "/main.b64", "extern fn triple(x: i64): i64;\nfn main(): i64 { return triple(14); }\n");
  write_file(dir + "/triple.asm", ".global triple\n.text\ntriple:\n    lea rax, [rcx + rcx*2]\n    ret\n");
  auto r = run_korvex({"main.b64", "triple.asm", "-o", "prog.exe"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(test::file_exists(dir + "/triple.obj"));
  EXPECT_EQ(run_wine(dir + "/prog.exe").exit_code, 42);
}

// An object that calls puts and ExitProcess: puts binds to the CRT DLL of
// the --crt policy, ExitProcess to kernel32.dll.
class DefaultImports : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = scratch_dir();
    std::string error;
    ASSERT_TRUE(test::llvm_mc_assemble(".globl main\nmain:\n  sub rsp, 40\n  lea rcx, [rip + text]\n  call puts\n"
                                       "  mov ecx, 3\n  call ExitProcess\n.data\ntext: .asciz \"via puts\"\n",
                                       dir + "/t.obj", &error))
        << error;
  }
  std::string imports(const std::string& exe) {
    return run_command({"llvm-readobj", "--coff-imports", dir + "/" + exe}).out;
  }
};

TEST_F(DefaultImports, PutsComesFromTheCrtOfThePolicy) {
  auto r = run_korvex({"t.obj"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(imports("t.exe").find("Name: ucrtbase.dll"), std::string::npos) << imports("t.exe");
  EXPECT_NE(imports("t.exe").find("Name: kernel32.dll"), std::string::npos);
  auto run = run_wine(dir + "/t.exe");
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.out.find("via puts"), std::string::npos);

  r = run_korvex({"t.obj", "--crt=msvcrt", "-o", "m.exe"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(imports("m.exe").find("Name: msvcrt.dll"), std::string::npos) << imports("m.exe");
  EXPECT_EQ(run_wine(dir + "/m.exe").exit_code, 3);
}

TEST_F(DefaultImports, WithoutCrtImportsTheLinkFailsAndWritesNothing) {
  auto r = run_korvex({"t.obj", "--no-default-crt", "-o", "n.exe"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "t.obj: error: unresolved symbol (a C library function; --no-default-crt leaves the C library out) 'puts'\n");
  EXPECT_FALSE(test::file_exists(dir + "/n.exe"));
}

// The container-library objects are not shipped, so their absence is no
// failure to report, in any language.
TEST_F(DefaultImports, VerboseReportsNoExpectedAbsence) {
  auto r = run_korvex({"-v", "t.obj"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("c_hlib"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("could not be loaded"), std::string::npos) << r.err;
  // The build tree holds the user run-time object, so it loads.
  EXPECT_EQ(r.err.find("c_runtime_user.o'"), std::string::npos) << r.err;
  // Without a compiled main object the entry is the one the objects define;
  // the line says what was linked in the user's words.
  EXPECT_NE(r.err.find("linking t.exe\n  linked t.exe: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" objects, starts at main; imports "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" from ucrtbase.dll"), std::string::npos) << r.err;
  for (const char* internal : {"linker:", "Z40", "registered=", "status=", "objs="})
    EXPECT_EQ(r.err.find(internal), std::string::npos) << internal << "\n" << r.err;
}

// C library functions that only an archive member calls bind as the loose
// objects' calls do: the imports are bound once the members are chosen, so
// a name that a chosen member defines (abs here, its member pulled in for
// labs_twice) is the member's, not an import.
TEST(Road, CrtCallsOfArchiveMembersBind) {
  std::string dir = scratch_dir();
  write_file(dir + "/up.c",
             "#include <ctype.h>\n#include <stdlib.h>\n"
             "static int by_value(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }\n"
             "int shout(int c) { return toupper(c); }\n"
             "int number(const char *s) { return atoi(s); }\n"
             "void order(int *v, int n) { qsort(v, n, sizeof *v, by_value); }\n");
  write_file(dir + "/own.c", "int labs_twice(int v) { return v < 0 ? -2 * v : 2 * v; }\nint abs(int v) { return 7; }\n");
  write_file(dir + "/main.c",
             "#include <stdio.h>\n#include <stdlib.h>\n"
             "int shout(int c);\nint number(const char *s);\nvoid order(int *v, int n);\nint labs_twice(int v);\n"
             "int main(void) {\n  int v[4] = {3, 1, 4, 2};\n  order(v, 4);\n"
             "  printf(\"shout=%c number=%d order=%d%d%d%d twice=%d abs=%d\\n\", shout('q'), number(\"42\"), v[0], v[1],"
             " v[2], v[3], labs_twice(-5), abs(-3));\n  puts(\"done\");\n  return 0;\n}\n");
  for (const char* source : {"up.c", "own.c"}) ASSERT_EQ(run_korvex({"-c", source}, dir).exit_code, 0) << source;
  auto archived = run_command({"llvm-ar", "rcs", "lib.a", "up.obj", "own.obj"}, "", dir);
  ASSERT_EQ(archived.exit_code, 0) << archived.err;
  const std::string expected = "shout=Q number=42 order=1234 twice=10 abs=7\r\ndone\r\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"main.c", "lib.a", "-o", "archive.exe"},
                                               std::vector<std::string>{"main.c", "up.obj", "own.obj", "-o", "loose.exe"}}) {
    SCOPED_TRACE(args[1]);
    auto r = run_korvex(args, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto run = run_wine(dir + "/" + args.back());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
  // The CRT names the member calls are imports of the program; abs is the
  // member's own.
  std::string imports = run_command({"llvm-readobj", "--coff-imports", dir + "/archive.exe"}).out;
  for (const char* name : {"toupper", "atoi", "qsort", "puts"})
    EXPECT_NE(imports.find(std::string("Symbol: ") + name + " "), std::string::npos) << name << "\n" << imports;
  EXPECT_EQ(imports.find("Symbol: abs "), std::string::npos) << imports;
}

// A BASIC source's DECLARE ... LIB imports reach the link wherever the
// source stands: after a C main in one run, as an object made by -c, and
// as an archive member the link pulls in. The object says which DLL each
// import comes from (by name or by ordinal), so the image imports them from
// that DLL.
TEST(Road, DeclaredImportsReachTheLinkWhicheverSourceComesFirst) {
  std::string dir = scratch_dir();
  write_file(dir + "/part.bas",
             "DECLARE FUNCTION MakeText LIB \"text lib.dll\" (BYVAL n AS LONG) AS STRING\n"
             "DECLARE FUNCTION Third LIB \"text lib.dll\" ALIAS \"#3\" () AS LONG\n"
             "DECLARE FUNCTION Renamed LIB \"other.dll\" ALIAS \"real_name\" () AS LONG\n"
             "FUNCTION TextLen(BYVAL n AS LONG) AS LONG\n"
             "  FUNCTION = LEN(MakeText(n)) + Third() + Renamed()\n"
             "END FUNCTION\n");
  write_file(dir + "/main.c", "long long TextLen(long long n);\nint main(void) { return (int)TextLen(2); }\n");
  ASSERT_EQ(run_korvex({"-c", "part.bas", "-o", "made.obj"}, dir).exit_code, 0);
  auto archived = run_command({"llvm-ar", "rcs", "libpart.a", "made.obj"}, "", dir);
  ASSERT_EQ(archived.exit_code, 0) << archived.err;
  const std::vector<std::vector<std::string>> runs = {{"main.c", "part.bas", "-o", "mixed.exe"},
                                                      {"main.c", "made.obj", "-o", "object.exe"},
                                                      {"made.obj", "main.c", "-o", "object_first.exe"},
                                                      {"main.c", "libpart.a", "-o", "archive.exe"}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.back());
    auto r = run_korvex(args, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string imports = run_command({"llvm-readobj", "--coff-imports", dir + "/" + args.back()}).out;
    size_t text_lib = imports.find("Name: text lib.dll");
    size_t other = imports.find("Name: other.dll");
    ASSERT_NE(text_lib, std::string::npos) << imports;
    ASSERT_NE(other, std::string::npos) << imports;
    std::string from_text_lib = imports.substr(text_lib, imports.find("Import {", text_lib + 1) - text_lib);
    EXPECT_NE(from_text_lib.find("Symbol: MakeText "), std::string::npos) << imports;
    EXPECT_NE(from_text_lib.find("Symbol:  (3)"), std::string::npos) << imports;  // by ordinal, without a name
    EXPECT_NE(imports.substr(other).find("Symbol: real_name "), std::string::npos) << imports;
  }
}

// A program whose entry routine is missing does not link: the run fails
// in one line saying so in its language's terms, at its source, and no
// executable is written.
TEST(Road, MissingEntryFailsTheLink) {
  std::string dir = scratch_dir();
  write_file(dir + "/typo.b64", "fn mian(): i64 { return 0; }\n");
  write_file(dir + "/ok.b64", "fn main(): i64 { return 0; }\n");
  write_file(dir + "/typo.bas", "FUNCTION PBMIAN() AS LONG\nEND FUNCTION\n");
  write_file(dir + "/typo.c", "int mian(void) { return 0; }\n");
  write_file(dir + "/routine.asm", "global helper\nhelper:\n  ret\n");
  write_file(dir + "/local.asm", "main:\n  xor eax, eax\n  ret\n");
  write_file(dir + "/first.asm", "global helper\nhelper:\n  ret\n");
  write_file(dir + "/calls.c", "#include <stdio.h>\n#include <string.h>\nint start_here(void) { return 0; }\n"
                               "int main(void) { puts(\"main\"); return (int)strlen(\"ab\"); }\n"
                               "int counter = 5;\nconst int limit = 9;\nint zeros[4];\n");
  write_file(dir + "/data.asm", "section .data\nglobal table\ntable: dq 1\nsection .text\nglobal main\nmain:\n  ret\n");
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"typo.b64", "-o", "out.exe"}, "typo.b64: error: no fn main, where a B64 program starts 'main'\n"},
      {{"typo.c", "-o", "out.exe"}, "typo.c: error: no function main, where a C program starts 'main'\n"},
      {{"typo.bas", "-o", "out.exe"},
       "typo.bas: error: no FUNCTION PBMAIN, where a BASIC program starts (a DLL's source starts with #COMPILE DLL) "
       "'PBMAIN'\n"},
      {{"ok.b64", "--entry", "nosuch", "-o", "out.exe"},
       "error: the entry routine --entry names is not defined 'nosuch'\n"},
      // A name the link defines but the program does not: a DLL's routine
      // (through the run time's own import or one the program makes) or
      // one of the run time's; the image would run it in place of main.
      {{"calls.c", "--entry", "GetTickCount", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it is imported from a DLL "
       "'GetTickCount'\n"},
      {{"calls.c", "--entry", "puts", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it is imported from a DLL 'puts'\n"},
      {{"calls.c", "--entry", "strlen", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it belongs to the run-time library "
       "'strlen'\n"},
      {{"ok.b64", "--entry", "bestof_console_write_cstr", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it belongs to the run-time library "
       "'bestof_console_write_cstr'\n"},
      // The program's own data: the image would start where nothing
      // executes (writable, read-only or uninitialized data alike).
      {{"calls.c", "--entry", "counter", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it is data, not code 'counter'\n"},
      {{"calls.c", "--entry", "limit", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it is data, not code 'limit'\n"},
      {{"calls.c", "--entry", "zeros", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it is data, not code 'zeros'\n"},
      {{"data.asm", "--entry", "table", "-o", "out.exe"},
       "error: the entry routine --entry names is no routine of the program: it is data, not code 'table'\n"},
      // Assembly alone: at its file, with the option that names another.
      {{"routine.asm", "-o", "out.exe"},
       "routine.asm: error: no entry routine: a program starts at main, _start or start, or at the routine --entry "
       "names, and no input defines one\n"},
      // An entry label without .global: at the file that has the label,
      // which need not be the first, with the two ways out.
      {{"local.asm", "-o", "out.exe"},
       "local.asm: error: the entry routine's label is not global (write .global main, or name another routine "
       "with --entry) 'main'\n"},
      {{"first.asm", "local.asm", "-o", "out.exe"},
       "local.asm: error: the entry routine's label is not global (write .global main, or name another routine "
       "with --entry) 'main'\n"},
  };
  for (const auto& c : cases) {
    auto r = run_korvex(c.args, dir);
    EXPECT_EQ(r.exit_code, 1) << c.args[0];
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(test::file_exists(dir + "/out.exe")) << c.args[0];
  }
  auto ok = run_korvex({"ok.b64", "-o", "out.exe"}, dir);
  ASSERT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(run_wine(dir + "/out.exe").exit_code, 0);
  // A routine of the program is taken: main never runs. So is the
  // program's own routine of a name a DLL has too, which it replaces.
  auto named = run_korvex({"calls.c", "--entry", "start_here", "-o", "named.exe"}, dir);
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(run_wine(dir + "/named.exe").out, "");
  write_file(dir + "/own.c", "unsigned GetTickCount(void) { return 7; }\nint main(void) { return 1; }\n");
  auto own = run_korvex({"own.c", "--entry", "GetTickCount", "-o", "own.exe"}, dir);
  ASSERT_EQ(own.exit_code, 0) << own.err;
  EXPECT_EQ(run_wine(dir + "/own.exe").exit_code, 7);
}

TEST(Road, StopsAndListings) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.b64",
             "fn six(): i64 { return 6; }\nfn main(): i64 { let x: i64 = six(); return x * 7; }\n");
  // Standard error carries diagnostics only: a successful dump prints nothing.
  for (auto args : {std::vector<std::string>{"--emit-ir", "--stop-after=ir", "p.b64"},
                    std::vector<std::string>{"--emit-ir", "p.b64", "-o", "d.exe"}}) {
    auto ir = run_korvex(args, dir);
    ASSERT_EQ(ir.exit_code, 0) << ir.err;
    EXPECT_EQ(ir.err, "");
    std::string text = test::read_file(dir + "/p.ir.txt");
    EXPECT_EQ(text.rfind("function six\n  block entry\n", 0), 0u) << text;
    EXPECT_TRUE(test::ir_contains(text, "    call -> 2 six\n")) << text;
  }
  auto asm_listing = run_korvex({"-S", "p.b64"}, dir);
  ASSERT_EQ(asm_listing.exit_code, 0) << asm_listing.err;
  EXPECT_NE(test::read_file(dir + "/p.asm").find("main:"), std::string::npos);
  auto mir = run_korvex({"-S", "--emit-mir", "p.b64", "-o", "p.mir"}, dir);
  ASSERT_EQ(mir.exit_code, 0) << mir.err;
  EXPECT_EQ(test::read_file(dir + "/p.mir").rfind("function six\n", 0), 0u);
  for (const char* level : {"-O1", "-O2", "-O3"}) {
    auto r = run_korvex({level, "--verify-after-each-pass", "--verify-mir", "p.b64", "-o", "o.exe"}, dir);
    ASSERT_EQ(r.exit_code, 0) << level << r.err;
    EXPECT_EQ(run_wine(dir + "/o.exe").exit_code, 42) << level;
  }
}

// Of the options that say where a run stops, the last one given decides;
// what an earlier one asked for is still written when the run passes the
// point where it is made. An IR stop writes only with --emit-ir or -o.
TEST(Road, TheLastStopOptionDecides) {
  const std::string dir = scratch_dir();
  struct {
    std::vector<std::string> options;
    std::set<std::string> written;
  } cases[] = {
      {{"--stop-after=ir"}, {}},
      {{"--stop-after=opt"}, {}},
      {{"-fsyntax-only"}, {}},
      {{"--stop-after=ir", "--emit-ir"}, {"p.ir.txt"}},
      {{"--stop-after=opt", "-o", "o.txt"}, {"o.txt"}},
      {{"--emit-ir", "--stop-after=opt"}, {"p.opt.ir.txt"}},
      {{"-S", "-c"}, {"p.asm", "p.obj"}},
      {{"-c", "-S"}, {"p.asm"}},
      {{"--emit-ir", "-c"}, {"p.ir.txt", "p.obj"}},
      {{"-c", "--emit-ir"}, {"p.ir.txt"}},
      {{"-S", "--stop-after=ir"}, {}},
      {{"-c", "-fsyntax-only"}, {}},
      {{"-fsyntax-only", "-c"}, {"p.obj"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    write_file(dir + "/p.b64", "fn main(): i64 { return 3; }\n");
    std::vector<std::string> args = c.options;
    args.push_back("p.b64");
    auto r = run_korvex(args, dir);
    ASSERT_EQ(r.exit_code, 0) << args[0] << " " << args[1] << r.err;
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().filename() != "p.b64") written.insert(entry.path().filename().string());
    EXPECT_EQ(written, c.written) << args[0] << " " << args[1];
  }
}

// Runs that show what they compile (verbose, statistics, listings, dumps,
// verification) compile one function at a time like a plain run: the
// object is the same byte for byte, and what they print agrees with the
// runs that keep the whole module's IR.
TEST(Road, ShowingTheCompileKeepsTheFunctionByFunctionRoad) {
  std::string dir = scratch_dir();
  // printf's helper routine is made by the front end and compiled last.
  write_file(dir + "/w.c",
             "#include <stdio.h>\n"
             "int twice(int x) { return x * 2; }\n"
             "static int pick(int x) { if (x > 3) return twice(x); return x - 1; }\n"
             "int sum(int *p, int n) { int s = 0; for (int i = 0; i < n; i++) s += pick(p[i]); return s; }\n"
             "int main(void) { int a[3] = {1, 5, 9}; printf(\"%x\\n\", sum(a, 3)); return 0; }\n");
  ASSERT_EQ(run_korvex({"-O2", "-c", "w.c", "-o", "plain.obj"}, dir).exit_code, 0);
  const std::string plain = test::read_file(dir + "/plain.obj");
  const std::vector<std::vector<std::string>> shows = {
      {"-v"},
      {"--stats"},
      {"--emit-asm"},
      {"--emit-asm", "--emit-mir"},
      {"--dump-ir"},
      {"--dump-ir-after=all"},
      {"--verify-ir", "--verify-mir", "--verify-after-each-pass"},
  };
  for (const auto& show : shows) {
    std::vector<std::string> args = show;
    args.insert(args.end(), {"-O2", "-c", "w.c", "-o", "shown.obj"});
    auto r = run_korvex(args, dir);
    ASSERT_EQ(r.exit_code, 0) << show[0] << r.err;
    EXPECT_EQ(test::read_file(dir + "/shown.obj"), plain) << show[0];
  }
  // The listing of a run that goes on to the object is the one -S writes.
  ASSERT_EQ(run_korvex({"-O2", "--emit-asm", "-c", "w.c", "-o", "shown.obj"}, dir).exit_code, 0);
  ASSERT_EQ(run_korvex({"-O2", "-S", "w.c", "-o", "w.s"}, dir).exit_code, 0);
  EXPECT_EQ(test::read_file(dir + "/w.asm"), test::read_file(dir + "/w.s"));
  for (const char* name : {"twice:", "pick:", "sum:", "main:"})
    EXPECT_NE(test::read_file(dir + "/w.s").find(std::string("\n") + name + "\n"), std::string::npos) << name;
  // Each statistics line equals that of the run stopping at that point.
  auto stats = run_korvex({"--stats", "-O2", "-c", "w.c", "-o", "shown.obj"}, dir);
  auto line = [](const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  auto at_ir = run_korvex({"--stats", "-O2", "--stop-after=ir", "w.c", "-o", "w.ir"}, dir);
  auto at_opt = run_korvex({"--stats", "-O2", "--stop-after=opt", "w.c", "-o", "w.opt"}, dir);
  EXPECT_EQ(line(stats.err, "IR stats frontend"), line(at_ir.err, "IR stats frontend")) << stats.err;
  EXPECT_EQ(line(stats.err, "IR stats optimized"), line(at_opt.err, "IR stats optimized")) << stats.err;
  EXPECT_NE(line(stats.err, "MIR stats codegen").find("functions=5 "), std::string::npos) << stats.err;
  // Verbose runs trace the passes once each, after the front end.
  auto verbose = run_korvex({"-v", "-O1", "-c", "w.c", "-o", "shown.obj"}, dir);
  EXPECT_EQ(verbose.err.find("[pass] 01 "), verbose.err.rfind("[pass] 01 ")) << verbose.err;
  EXPECT_NE(verbose.err.find("[pass] 07 "), std::string::npos) << verbose.err;
}

// Memory follows the largest function on those runs too: a file of 2,000
// functions compiles with every output shown in 64 MiB of address space,
// where keeping the whole module's machine code takes several times that.
TEST(Road, ShowingTheCompileKeepsMemoryPerFunction) {
#if defined(KORVEX_TEST_ASAN)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit here leaves";
#endif
  std::string dir = scratch_dir();
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    std::string n = std::to_string(i);
    text += "int f" + n + "(int *out, int n) {\n  int s = " + n + ";\n  for (int k = 0; k < n; k++) {\n" +
            "    if (out[k & 7] > k) s += out[k & 7] * k; else s -= k;\n    out[k & 3] = s;\n  }\n" +
            "  switch (s & 3) { case 0: s += 7; break; case 1: s ^= n; break; default: s = -s; }\n" +
            "  while (n > 0) { out[n & 7] += s >> 1; n -= 3; }\n  return s;\n}\n";
  }
  write_file(dir + "/many.c", text);
  auto r = run_command({"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$@\"", KORVEX_EXE, "-v", "--stats",
                        "--emit-asm", "--dump-ir", "-O2", "-c", "many.c"},
                       "", dir);
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 400);
  EXPECT_NE(test::read_file(dir + "/many.asm").find("\nf1999:\n"), std::string::npos);
}

// The compiler's own C headers are found beside its installation, whatever
// the current directory.
TEST(Road, CProgramWithStandardHeaders) {
  std::string dir = scratch_dir();
  write_file(dir + "/h.c",
             "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <stdint.h>\n"
             "#include <stdbool.h>\n#include <limits.h>\n#include <ctype.h>\n#include <assert.h>\n"
             "int main(void) {\n  char *p = malloc(8);\n  strcpy(p, \"abc\");\n  assert(strlen(p) == 3);\n"
             "  bool upper = isalpha(p[0]) && INT_MAX > 0;\n  uint8_t wrap = 300;\n"
             "  printf(\"%s %d\\n\", p, (int)upper);\n  free(p);\n  return wrap;\n}\n");
  auto r = run_korvex({"h.c", "-o", "h.exe"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto run = run_wine(dir + "/h.exe");
  EXPECT_EQ(run.exit_code, 44);
  EXPECT_EQ(run.out, "abc 1\r\n");  // standard output is a text stream: LF goes out as CR LF
}

// Constant float division follows IEEE arithmetic like the division at run
// time: 0.0 / 0.0 is a NaN (unequal to itself), 1.0 / 0.0 is infinity.
TEST(Road, CFloatDivisionByZeroFoldsLikeRunTime) {
  std::string dir = scratch_dir();
  write_file(dir + "/nan.c",
             "double f(void) { return 0.0 / 0.0; }\n"
             "double g(void) { return 1.0 / 0.0; }\n"
             "int main(void) { double x = f(); double y = g(); return (x != x) + 2 * (y > 1e308); }\n");
  for (const char* level : {"--NoOpt", "-O2"}) {
    auto r = run_korvex({level, "nan.c", "-o", "nan.exe"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(run_wine(dir + "/nan.exe").exit_code, 3) << level;
  }
}

// The BASIC run-time object needs no C library: a program using files,
// errors, console input, arrays and threads links with --crt=none and runs.
TEST(Road, BasicRunTimeLinksWithoutACLibrary) {
  std::string dir = scratch_dir();
  write_file(dir + "/r.bas",
             "FUNCTION PBMAIN() AS LONG\n  LOCAL e AS LONG\n  DIM a(1 TO 3) AS LONG\n"
             "  OPEN \"r.txt\" FOR OUTPUT AS #1\n  WRITE #1, 5, \"x\"\n  CLOSE #1\n"
             "  TRY\n    KILL \"nothing here\"\n  CATCH e\n    PRINT e\n  END TRY\n"
             "  ARRAY SORT a()\n  THREAD ID\n  PRINT ISFILE(\"r.txt\")\nEND FUNCTION\n");
  auto r = run_korvex({"r.bas", "--crt=none", "-o", "r.exe"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto run = run_wine(dir + "/r.exe");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "53\r\n1\r\n");
  // The program wrote its file where the test runs.
  std::remove("r.txt");
}

// The libraries the run-time object leaves out: a program that uses one
// compiles, and its link fails with the linker's message naming the routine.
TEST(Road, BasicLeftOutLibrariesFailToLinkNamingTheRoutine) {
  const struct {
    const char* statement;
    const char* routine;
  } cases[] = {
      {"MSGBOX \"hi\"", "bestof_message_box"},
      {"CLIPBOARD SET \"x\"", "bestof_clipboard_set"},
      {"PLAY WAVE \"a.wav\"", "bestof_play_wave"},
      {"MENU NEW BAR TO m", "bestof_menu_new_bar"},
      {"FONT NEW", "bestof_font_new"},
      {"DISPLAY COLOR", "bestof_display_color"},
      {"PRINT INPUTBOX$(\"q\")", "bestof_inputbox"},
  };
  std::string dir = scratch_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    write_file(dir + "/l.bas", std::string("FUNCTION PBMAIN() AS LONG\n  LOCAL m AS LONG\n  ") + c.statement +
                                   "\nEND FUNCTION\n");
    auto r = run_korvex({"l.bas", "-o", "l.exe"}, dir);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.err, std::string("l.bas: error: unresolved symbol (a routine the run-time library does not have) '") +
                         c.routine + "'\n");
  }
}

// An import library written by GNU ld (-Wl,--out-implib) links: its members'
// jump thunks refer to their own import slots (".idata$5"), which the linker
// builds anew, so the calls must go through the rebuilt slots. A member
// without the rest of its library cannot be linked, and the message names
// the archive, the member and why.
TEST(Road, GnuLdImportLibraryLinksAndRuns) {
  const std::string gcc = test::find_tool("x86_64-w64-mingw32-gcc");
  if (gcc.empty()) GTEST_SKIP() << "no mingw gcc";
  std::string dir = scratch_dir();
  write_file(dir + "/lib.c",
             "__declspec(dllexport) int add3(int a) { return a + 3; }\n"
             "__declspec(dllexport) int twice(int a) { return a * 2; }\n");
  auto built = run_command({gcc, "-shared", "-o", dir + "/calc.dll", dir + "/lib.c",
                            "-Wl,--out-implib," + dir + "/libcalc.a"});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  write_file(dir + "/use.c",
             "#include <stdio.h>\nint add3(int);\nint twice(int);\n"
             "int main(void) { printf(\"add3=%d twice=%d\\n\", add3(4), twice(add3(2))); return add3(1); }\n");
  auto r = run_korvex({"use.c", "libcalc.a", "-o", "use.exe"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto run = run_wine(dir + "/use.exe");
  EXPECT_EQ(run.exit_code, 4) << run.err;
  EXPECT_EQ(run.out, "add3=7 twice=10\r\n");

  // One symbol's member alone: its DLL is named only by the members left out.
  auto listed = run_command({"llvm-ar", "t", dir + "/libcalc.a"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // GNU ld numbers the members: d000000 is the head, the last the tail.
  size_t found = listed.out.find("d000001");
  ASSERT_NE(found, std::string::npos) << listed.out;
  size_t start = listed.out.rfind('\n', found);
  start = start == std::string::npos ? 0 : start + 1;
  std::string member = listed.out.substr(start, listed.out.find('\n', found) - start);
  ASSERT_FALSE(member.empty()) << listed.out;
  ASSERT_EQ(run_command({"llvm-ar", "x", "libcalc.a", member}, "", dir).exit_code, 0);
  ASSERT_EQ(run_command({"llvm-ar", "rcs", "partial.a", member}, "", dir).exit_code, 0);
  r = run_korvex({"use.c", "partial.a", "-o", "partial.exe"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("partial.a(" + member + "): import member defines __imp_"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("but its DLL name cannot be found"), std::string::npos) << r.err;
  EXPECT_FALSE(test::file_exists(dir + "/partial.exe"));
}

// Constructors, destructors and thread-local callbacks are listed in
// sections that nothing in a korvex image reads: gcc's .ctors, .dtors,
// .init_array and .fini_array, and the Windows run time's .CRT$X? groups,
// where gcc's section attribute and clang's constructor attribute for the
// msvc target put them. A linked object whose list holds entries is
// refused, naming it and the section, and nothing is written. An archive
// member the program does not need is not linked, and does not count.
TEST(Road, ObjectsWithConstructorsOrDestructorsAreRefusedAtTheLink) {
  const std::string gcc = test::find_tool("x86_64-w64-mingw32-gcc");
  if (gcc.empty()) GTEST_SKIP() << "no mingw gcc";
  const std::string clang = test::find_tool("clang");
  const std::string dir = scratch_dir();
  const std::string constructors = "constructors or destructors (korvex's start code calls none)";
  const std::string callbacks = "thread-local callbacks (a korvex image has no TLS directory to call them)";
  auto listed_in = [](const char* section) {
    return std::string("static void init(void) {}\n__attribute__((section(\"") + section +
           "\"), used)) static void (*entry)(void) = init;\nint value(void) { return 1; }\n";
  };
  const struct {
    const char* name;
    std::string source;
    const char* section;
    const std::string& what;
    bool by_clang;  // built by clang for the msvc target, else by gcc
  } cases[] = {
      {"ctor", "__attribute__((constructor)) static void init(void) {}\nint value(void) { return 1; }\n", ".ctors",
       constructors, false},
      {"dtor", "__attribute__((destructor)) static void fini(void) {}\nint value(void) { return 1; }\n", ".dtors",
       constructors, false},
      {"prio", "__attribute__((constructor(101))) static void init(void) {}\nint value(void) { return 1; }\n",
       ".ctors.65434", constructors, false},
      {"array", listed_in(".init_array"), ".init_array", constructors, false},
      {"crt_xcu", listed_in(".CRT$XCU"), ".CRT$XCU", constructors, false},
      {"crt_xiu", listed_in(".CRT$XIU"), ".CRT$XIU", constructors, false},
      {"crt_xtu", listed_in(".CRT$XTU"), ".CRT$XTU", constructors, false},
      {"crt_xlb", listed_in(".CRT$XLB"), ".CRT$XLB", callbacks, false},
      {"msvc_ctor", "__attribute__((constructor)) static void init(void) {}\nint value(void) { return 1; }\n",
       ".CRT$XCU", constructors, true},
  };
  write_file(dir + "/use.c", "int value(void);\nint main(void) { return value(); }\n");
  for (const auto& c : cases) {
    if (c.by_clang && clang.empty()) continue;
    const std::string object = std::string(c.name) + ".o";
    write_file(dir + "/" + c.name + ".c", c.source);
    const std::vector<std::string> build =
        c.by_clang ? std::vector<std::string>{clang, "--target=x86_64-pc-windows-msvc", "-c"}
                   : std::vector<std::string>{gcc, "-c"};
    std::vector<std::string> command = build;
    command.insert(command.end(), {dir + "/" + c.name + ".c", "-o", dir + "/" + object});
    ASSERT_EQ(run_command(command).exit_code, 0) << c.name;
    auto r = run_korvex({"use.c", object, "-o", "use.exe"}, dir);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.err, object + ": error: unsupported " + c.what + " in this input's section '" + c.section + "'\n");
    EXPECT_FALSE(test::file_exists(dir + "/use.exe")) << c.name;
  }
  // In an archive: refused when its member is linked, not when it is not.
  ASSERT_EQ(run_command({"llvm-ar", "rcs", "libctor.a", "ctor.o"}, "", dir).exit_code, 0);
  auto linked = run_korvex({"use.c", "libctor.a", "-o", "use.exe"}, dir);
  EXPECT_EQ(linked.err, "libctor.a(ctor.o): error: unsupported constructors or destructors (korvex's start code "
                        "calls none) in this input's section '.ctors'\n");
  write_file(dir + "/own.c", "int value(void) { return 5; }\nint main(void) { return value(); }\n");
  auto unused = run_korvex({"own.c", "libctor.a", "-o", "own.exe"}, dir);
  ASSERT_EQ(unused.exit_code, 0) << unused.err;
  EXPECT_EQ(run_wine(dir + "/own.exe").exit_code, 5);
}

// A table of null pointers lists nothing to call: the sentinels that open
// and close the tables of mingw's own start-up objects (cinitexe.o holds
// only them) link, in any of the sections, and the program runs. A table
// with one entry that is not null is refused as any other, whether the
// entry is an address or a number other than 0.
TEST(Road, ConstructorTablesOfNullSentinelsOnlyLink) {
  const std::string gcc = test::find_tool("x86_64-w64-mingw32-gcc");
  if (gcc.empty()) GTEST_SKIP() << "no mingw gcc";
  const std::string dir = scratch_dir();
  // Each object holds a null pointer in one table and a function the
  // program calls; all of them link into one program.
  const char* sections[] = {".ctors",   ".dtors",   ".init_array", ".fini_array",
                            ".CRT$XCA", ".CRT$XIZ", ".CRT$XLA",    ".CRT$XTZ"};
  std::vector<std::string> link{"use.c"};
  std::string declarations, calls;
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    write_file(dir + "/sentinel" + n + ".c", std::string("__attribute__((section(\"") + sections[i] +
                                                   "\"), used)) static void (*sentinel)(void) = 0;\nint value" + n +
                                                   "(void) { return " + std::to_string(1 << i) + "; }\n");
    ASSERT_EQ(run_command({gcc, "-c", dir + "/sentinel" + n + ".c", "-o", dir + "/sentinel" + n + ".o"}).exit_code, 0)
        << sections[i];
    link.push_back("sentinel" + n + ".o");
    declarations += "int value" + n + "(void);\n";
    calls += " + value" + n + "()";
  }
  write_file(dir + "/use.c", "int printf(const char *, ...);\n" + declarations +
                                 "int main(void) {\n  printf(\"%d\\n\", 0" + calls + ");\n  return 0;\n}\n");
  // mingw's own object of the sentinels, as its library holds it.
  const std::string mingw32 = "/usr/x86_64-w64-mingw32/lib/libmingw32.a";
  if (test::file_exists(mingw32)) {
    const auto members = run_command({"llvm-ar", "t", mingw32});
    const std::string::size_type at = members.out.find("cinitexe.o");
    ASSERT_NE(at, std::string::npos) << members.out;
    const std::string::size_type line = members.out.rfind('\n', at);
    const std::string::size_type first = line == std::string::npos ? 0 : line + 1;
    const std::string member = members.out.substr(first, at + 10 - first);
    ASSERT_EQ(run_command({"llvm-ar", "x", mingw32, member}, "", dir).exit_code, 0) << member;
    link.push_back(member);
  }
  link.insert(link.end(), {"-o", "sentinels.exe"});
  auto r = run_korvex(link, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(run_wine(dir + "/sentinels.exe").out, "255\r\n");
  // Made by hand: a null sentinel beside an entry is a table with an entry.
  write_file(dir + "/own.c", "int main(void) { return 5; }\n");
  const struct {
    const char* name;
    const char* text;
    const char* section;
  } refused[] = {
      {"address", ".section .CRT$XCU,\"dr\"\n  .quad 0\n  .quad main\n", ".CRT$XCU"},
      {"minus_one", ".section .ctors,\"dw\"\n  .quad -1\n  .quad 0\n", ".ctors"},
      {"nulls_then_one", ".section .fini_array,\"dw\"\n  .quad 0\n  .quad 0\n  .byte 1\n", ".fini_array"},
  };
  for (const auto& c : refused) {
    std::string error;
    const std::string object = std::string(c.name) + ".obj";
    ASSERT_TRUE(test::llvm_mc_assemble(c.text, dir + "/" + object, &error)) << error;
    auto refusal = run_korvex({"own.c", object, "-o", "refused.exe"}, dir);
    EXPECT_EQ(refusal.exit_code, 1) << c.name;
    EXPECT_EQ(refusal.err, object + ": error: unsupported constructors or destructors (korvex's start code calls "
                                    "none) in this input's section '" + c.section + "'\n");
  }
  EXPECT_FALSE(test::file_exists(dir + "/refused.exe"));
}

// An import library written by dlltool links whatever it is called: its
// tail member names the DLL with "__<lib>_iname", which for imp_d.lib
// begins with "__imp_" like an import slot and must still be taken for the
// DLL's name. The DLL exports a function by name, one with its own ordinal
// and a data object.
TEST(Road, DlltoolImportLibraryOfAnyNameLinksAndRuns) {
  const std::string gcc = test::find_tool("x86_64-w64-mingw32-gcc");
  const std::string dlltool = test::find_tool("x86_64-w64-mingw32-dlltool");
  if (gcc.empty() || dlltool.empty()) GTEST_SKIP() << "no mingw gcc or dlltool";
  std::string dir = scratch_dir();
  write_file(dir + "/foo.def", "LIBRARY foo.dll\nEXPORTS\n  fooA\n  fooB @5\n  fooData DATA\n");
  write_file(dir + "/foo.c",
             "int fooA(int a) { return a + 1; }\n"
             "int fooB(int a) { return a * 2; }\n"
             "int fooData = 7;\n");
  auto built = run_command({gcc, "-shared", "-o", dir + "/foo.dll", dir + "/foo.c", dir + "/foo.def"});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  write_file(dir + "/use.c",
             "#include <stdio.h>\nint fooA(int);\nint fooB(int);\n"
             "int main(void) { printf(\"fooA=%d fooB=%d\\n\", fooA(4), fooB(fooA(2))); return fooB(1); }\n");
  for (const char* library : {"foo.lib", "imp_d.lib", "libimp_foo.a"}) {
    SCOPED_TRACE(library);
    // dlltool names the symbols after -l as written: run where the library goes.
    auto made = run_command({dlltool, "-d", "foo.def", "-l", library}, "", dir);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    auto r = run_korvex({"use.c", library, "-o", "use.exe"}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto run = run_wine(dir + "/use.exe");
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_EQ(run.out, "fooA=5 fooB=6\r\n");
    std::remove((dir + "/use.exe").c_str());
  }
}

// An ordinary compile optimizes, selects and encodes each function as soon
// as the front end has finished it; a request for the whole module
// (--verify-ir here) takes the road through the whole module at once. Both
// must give the same object, and the same diagnostics when a later function
// is wrong.
TEST(Road, FunctionAtATimeCompileMatchesTheWholeModuleRoad) {
  std::string dir = scratch_dir();
  const std::string c_program =
      "struct pair { int a; long long b; struct pair *next; };\n"
      "static int table[8] = {1, 2, 3, 4, 5, 6, 7, 8};\n"
      "int later(int x);\n"
      "static int helper(struct pair *p, int n) {\n"
      "  int s = 0;\n"
      "  for (int i = 0; i < n; i++) { if (p->a > i) s += p->a * i; else s -= table[i & 7]; }\n"
      "  switch (s & 3) { case 0: s += 7; break; case 1: s ^= n; break; default: s = -s; }\n"
      "  while (n > 0) { table[n & 7] += s; n -= 3; }\n"
      "  return s + later(n);\n"
      "}\n"
      "int (*pick(int k))(int) { return k ? later : 0; }\n"
      "int later(int x) { return x > 1 ? later(x - 1) + x : 1; }\n"
      "const char *name(int k) { return k ? \"yes\" : \"no\"; }\n"
      "int main(void) { struct pair p = {3, 4, 0}; return helper(&p, 5) + pick(1)(3) + name(0)[0]; }\n";
  write_file(dir + "/m.c", c_program);
  write_file(dir + "/m.b64", std::string(kConsole) +
                                 "fn twice(x: i64): i64 { return x * 2; }\n"
                                 "fn main(): i64 { let s: i64 = 0; let i: i64 = 0;\n"
                                 "  while i < 10 { if i % 3 == 0 { s += twice(i); } else { s -= 1; } i += 1; }\n"
                                 "  return s; }\n");
  // Shared GLOBAL storage, a record, texts and a GOSUB: each routine's own
  // records are dropped once it is compiled, the shared ones stay.
  write_file(dir + "/m.bas",
             "TYPE Pair\n  a AS LONG\n  b AS LONG\nEND TYPE\n"
             "GLOBAL total AS LONG\nGLOBAL cells() AS LONG\n"
             "SUB Fill(BYVAL n AS LONG)\n  LOCAL i AS LONG\n  REDIM cells(n)\n"
             "  FOR i = 0 TO n\n    cells(i) = i * 3\n  NEXT\nEND SUB\n"
             "FUNCTION Sum(BYVAL n AS LONG) AS LONG\n  LOCAL i AS LONG, p AS Pair\n  p.a = 2\n"
             "  FOR i = 0 TO n\n    total = total + cells(i) * p.a\n  NEXT\n  GOSUB Twice\n"
             "  FUNCTION = total\n  EXIT FUNCTION\nTwice:\n  total = total * 2\n  RETURN\nEND FUNCTION\n"
             "FUNCTION PBMAIN() AS LONG\n  LOCAL s AS STRING\n  Fill 5\n  s = \"n=\" + STR$(Sum(5))\n"
             "  PRINT s\n  FUNCTION = LEN(s)\nEND FUNCTION\n");
  write_file(dir + "/bad.c", "int fine(int x) { return x + 1; }\nint broken(int x) { return x + ; }\n");
  for (const char* source : {"m.c", "m.b64", "m.bas"}) {
    for (const char* level : {"-O0", "-O2"}) {
      auto streamed = run_korvex({level, "-c", source, "-o", "streamed.obj"}, dir);
      auto whole = run_korvex({level, "--verify-ir", "-c", source, "-o", "whole.obj"}, dir);
      ASSERT_EQ(streamed.exit_code, 0) << source << " " << level << streamed.err;
      ASSERT_EQ(whole.exit_code, 0) << source << " " << level << whole.err;
      EXPECT_EQ(test::read_file(dir + "/streamed.obj"), test::read_file(dir + "/whole.obj")) << source << " " << level;
    }
  }
  // A later redefinition is still caught once the first body has been
  // compiled and released.
  write_file(dir + "/bad.b64", "fn f(): i64 { return 1; }\nfn f(): i64 { return 2; }\n");
  for (const char* bad : {"bad.c", "bad.b64"}) {
    auto streamed = run_korvex({"-O2", "-c", bad, "-o", "bad.obj"}, dir);
    auto whole = run_korvex({"-O2", "--verify-ir", "-c", bad, "-o", "bad.obj"}, dir);
    EXPECT_EQ(streamed.exit_code, 1) << bad;
    EXPECT_EQ(streamed.exit_code, whole.exit_code) << bad;
    EXPECT_EQ(streamed.err, whole.err) << bad;
    EXPECT_NE(streamed.err.find(std::string(bad) + ":2:"), std::string::npos) << streamed.err;
    EXPECT_FALSE(test::file_exists(dir + "/bad.obj")) << bad;
  }
}

// Without -o every output goes beside the first source, named after it:
// its object and the executable (sub/prog.c gives sub/prog.obj and
// sub/prog.exe, also after an object named first); a link of objects alone
// is named after the first input.
TEST(Road, OutputsWithoutDashOGoBesideTheFirstSource) {
  std::string dir = scratch_dir();
  ASSERT_EQ(run_command({"mkdir", "-p", dir + "/sub"}).exit_code, 0);
  write_file(dir + "/sub/prog.c", "int helper(void);\nint main(void) { return helper(); }\n");
  write_file(dir + "/two.c", "int helper(void) { return 2; }\n");
  ASSERT_EQ(run_korvex({"-c", "two.c"}, dir).exit_code, 0);
  ASSERT_TRUE(test::file_exists(dir + "/two.obj"));
  auto r = run_korvex({"two.obj", "sub/prog.c"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(test::file_exists(dir + "/sub/prog.obj"));
  EXPECT_TRUE(test::file_exists(dir + "/sub/prog.exe"));
  EXPECT_FALSE(test::file_exists(dir + "/two.exe"));
  EXPECT_EQ(run_wine(dir + "/sub/prog.exe").exit_code, 2);
  r = run_korvex({"two.obj", "sub/prog.obj"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(test::file_exists(dir + "/two.exe"));
  r = run_korvex({"-S", "sub/prog.c"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(test::file_exists(dir + "/sub/prog.asm"));
}

}  // namespace
}  // namespace korvex
