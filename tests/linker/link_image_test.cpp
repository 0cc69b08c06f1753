// Whole links checked with llvm-readobj and run under wine.
#include <cstdio>
#include <ctime>
#include <sstream>

#include "linker_test_support.h"

namespace korvex::test {
namespace {

command_result readobj(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"llvm-readobj"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv);
}

TEST(LinkImage, MainReturning42IsAConsoleImageThatExits42) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "main", R"(
.text
.globl main
main:
  mov eax, 42
  ret
)");
  std::string exe = dir + "/main.exe";
  link_session session(exe);
  session.add_object(obj);
  ASSERT_EQ(session.link(), 0) << session.error_text;

  command_result info = readobj({"--file-headers", "--sections", "--coff-basereloc", exe});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  EXPECT_NE(info.out.find("Magic: 0x20B"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("ImageBase: 0x140000000"), std::string::npos);
  EXPECT_NE(info.out.find("IMAGE_SUBSYSTEM_WINDOWS_CUI"), std::string::npos);
  EXPECT_NE(info.out.find("AddressOfEntryPoint: 0x1000"), std::string::npos);
  EXPECT_EQ(info.out.find(".reloc"), std::string::npos) << "no ADDR64 sites, no .reloc";

  command_result run = run_wine(exe);
  EXPECT_EQ(run.exit_code, 42) << run.err;
}

TEST(LinkImage, PointerInDataGetsDir64BaseRelocationAndRuns) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "ptr", R"(
.text
.globl main
main:
  mov rax, qword ptr [rip + pointer]
  mov eax, dword ptr [rax]
  ret
.data
value:
  .long 7
  .p2align 3
pointer:
  .quad value
)");
  std::string exe = dir + "/ptr.exe";
  link_session session(exe);
  session.add_object(obj);
  ASSERT_EQ(session.link(), 0) << session.error_text;

  command_result info = readobj({"--coff-basereloc", "--sections", exe});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  EXPECT_NE(info.out.find("Type: DIR64"), std::string::npos) << info.out;
  // value sits at the start of .data (0x2000); the pointer 8 bytes later.
  EXPECT_NE(info.out.find("Address: 0x2008"), std::string::npos) << info.out;
  EXPECT_EQ(run_wine(exe).exit_code, 7);
}

const char* const kHelloProgram = R"(
.text
.globl main
main:
  sub rsp, 56
  mov ecx, -11
  call GetStdHandle
  mov rcx, rax
  lea rdx, [rip + message]
  mov r8d, 4
  lea r9, [rsp + 40]
  mov qword ptr [rsp + 32], 0
  call qword ptr [rip + __imp_WriteFile]
  mov ecx, 3
  call ExitProcess
.data
message:
  .ascii "hi\r\n"
)";

TEST(LinkImage, RegisteredKernel32ImportsByNameAndThroughImp) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "hello", kHelloProgram);
  std::string exe = dir + "/hello.exe";
  link_session session(exe);
  session.add_object(obj);
  session.add_import("kernel32.dll", "GetStdHandle");
  session.add_import("KERNEL32.dll", "WriteFile");
  session.add_import("kernel32.dll", "ExitProcess");
  ASSERT_EQ(session.link(), 0) << session.error_text;
  EXPECT_EQ(session.linker.imports.dlls.count, 1u);

  command_result info = readobj({"--coff-imports", exe});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  EXPECT_NE(info.out.find("Name: kernel32.dll"), std::string::npos) << info.out;
  for (const char* name : {"GetStdHandle", "WriteFile", "ExitProcess"})
    EXPECT_NE(info.out.find(std::string("Symbol: ") + name), std::string::npos) << name;

  command_result run = run_wine(exe);
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(run.out, "hi\r\n");
}

// Registering an import looks it up, not walks its DLL: 32,000 names of one
// DLL, each registered twice (the second time changes nothing), link in
// processor time well under what a walk of the DLL per name takes, and the
// image lists each once, in the order first registered.
TEST(LinkImage, ThirtyTwoThousandImportsOfOneDllLinkInProportionalTime) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "hello", kHelloProgram);
  std::string exe = dir + "/many.exe";
  link_session session(exe);
  session.add_object(obj);
  constexpr int kCount = 32000;
  const std::clock_t start = std::clock();
  for (int round = 0; round < 2; ++round) {
    session.add_import("kernel32.dll", "GetStdHandle");
    session.add_import("KERNEL32.dll", "WriteFile");
    session.add_import("kernel32.dll", "ExitProcess");
    for (int i = 0; i < kCount; ++i) session.add_import("kernel32.dll", "Name" + std::to_string(i));
  }
  ASSERT_EQ(session.link(), 0) << session.error_text;
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 2.0);
  ASSERT_EQ(session.linker.imports.dlls.count, 1u);
  const auto* dll = zoz_vector_at<zoz_import_dll>(&session.linker.imports.dlls, 0);
  ASSERT_EQ(dll->entries.count, static_cast<u64>(kCount + 3));
  EXPECT_STREQ(zoz_vector_at<zoz_import_entry>(&dll->entries, 3)->symbol_name, "Name0");
  EXPECT_STREQ(zoz_vector_at<zoz_import_entry>(&dll->entries, kCount + 2)->symbol_name, "Name31999");

  command_result info = readobj({"--coff-imports", exe});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  size_t listed = 0;
  for (size_t at = info.out.find("Symbol: Name"); at != std::string::npos; at = info.out.find("Symbol: Name", at + 1))
    ++listed;
  EXPECT_EQ(listed, static_cast<size_t>(kCount));
}

TEST(LinkImage, MingwImportLibraryProvidesTheImports) {
  std::string library = mingw_import_library("kernel32");
  if (!file_exists(library)) GTEST_SKIP() << "no " << library;
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "hello", kHelloProgram);
  std::string exe = dir + "/hello.exe";
  link_session session(exe);
  session.add_object(obj);
  session.add_archive(library);
  int result = session.link();
  ASSERT_EQ(result, 0) << session.error_text;
  command_result info = readobj({"--coff-imports", exe});
  EXPECT_NE(info.out.find("Symbol: WriteFile"), std::string::npos) << info.out;
  command_result run = run_wine(exe);
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(run.out, "hi\r\n");
}

const char* const kLibrarySource = R"(
.text
.globl add_two
add_two:
  lea eax, [rcx + 2]
  ret
.globl get_value
get_value:
  mov rax, qword ptr [rip + pointer]
  mov eax, dword ptr [rax]
  ret
.data
value:
  .long 40
  .p2align 3
pointer:
  .quad value
)";

const char* const kLibraryUser = R"(
.text
.globl main
main:
  sub rsp, 40
  call get_value
  mov ecx, eax
  call add_two
  add rsp, 40
  ret
)";

TEST(LinkImage, DllExportsAreSortedAndCallableFromAnotherLinker) {
  for (const char* tool : {"lld-link", "llvm-dlltool"})
    if (!tool_available(tool)) GTEST_SKIP() << "no " << tool;
  std::string dir = scratch_dir();
  std::string lib_obj = assemble(dir, "mylib", kLibrarySource);
  std::string dll = dir + "/mylib.dll";
  {
    link_session session(dll, 1);
    session.add_object(lib_obj);
    session.add_export("get_value", "get_value");
    session.add_export("add_two", "add_two");
    ASSERT_EQ(session.link(), 0) << session.error_text;
    EXPECT_EQ(session.linker.image.entry_point, 0u) << "a DLL without an entry routine";
  }
  command_result info = readobj({"--coff-exports", "--file-headers", dll});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  size_t first = info.out.find("Name: add_two");
  size_t second = info.out.find("Name: get_value");
  ASSERT_NE(first, std::string::npos) << info.out;
  ASSERT_NE(second, std::string::npos) << info.out;
  // Listed by ordinal: the order of adding. The name pointer table itself is
  // sorted, which the loader's binary search over it depends on: looking up
  // add_two in the unsorted order (get_value, add_two) would fail below.
  EXPECT_GT(first, second);
  EXPECT_NE(info.out.find("IMAGE_FILE_DLL"), std::string::npos);

  // An import library for the DLL, then an executable linked by lld-link.
  write_file(dir + "/mylib.def", "LIBRARY mylib.dll\nEXPORTS\n  add_two\n  get_value\n");
  command_result lib = run_command({"llvm-dlltool", "-m", "i386:x86-64", "-d", dir + "/mylib.def", "-l",
                                    dir + "/mylib.lib"});
  ASSERT_EQ(lib.exit_code, 0) << lib.err;
  std::string user_obj = assemble(dir, "user", kLibraryUser);
  command_result lld = run_command({"lld-link", "/entry:main", "/subsystem:console", "/out:" + dir + "/lld_user.exe",
                                    user_obj, dir + "/mylib.lib"});
  ASSERT_EQ(lld.exit_code, 0) << lld.out << lld.err;
  // Both images prefer 0x140000000, so the DLL is loaded elsewhere and its
  // pointer must be fixed by the base relocation.
  EXPECT_EQ(run_wine(dir + "/lld_user.exe").exit_code, 42);

  // The same executable linked by this linker through the short-form import
  // library.
  std::string exe = dir + "/user.exe";
  link_session session(exe);
  session.add_object(user_obj);
  session.add_archive(dir + "/mylib.lib");
  ASSERT_EQ(session.link(), 0) << session.error_text;
  EXPECT_EQ(run_wine(exe).exit_code, 42);
}

// The named exports of a DLL, "name@ordinal" in the order llvm-readobj
// lists them (by ordinal).
std::vector<std::string> exported(const std::string& dll) {
  command_result info = readobj({"--coff-exports", dll});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  std::vector<std::string> out;
  std::istringstream lines(info.out);
  std::string line, ordinal;
  while (std::getline(lines, line)) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    if (line.compare(at, 9, "Ordinal: ") == 0) ordinal = line.substr(at + 9);
    // Ordinals in the span that no export has are listed without a name.
    if (line.compare(at, 6, "Name: ") == 0 && line.size() > at + 6) out.push_back(line.substr(at + 6) + "@" + ordinal);
  }
  return out;
}

// The export directives that compilers write into an object's .drectve
// section (gcc's -export:"name" and -export:"name",data, clang's
// /EXPORT:name) give a DLL its exports beside those the caller adds,
// once each, also when the linker links again; an executable has no
// export table; an option the linker does not take is refused naming the
// export, the option and the object.
TEST(LinkImage, ExportDirectivesOfTheObjectsGoIntoADll) {
  std::string dir = scratch_dir();
  const std::string directives = std::string(kLibrarySource) + R"(
.globl counter
.data
counter:
  .long 5
.section .drectve,"yn"
  .ascii " -export:\"get_value\" -export:\"counter\",data /EXPORT:plus=add_two,@7 -aligncomm:x,4 -export:add_two"
)";
  std::string lib_obj = assemble(dir, "directives", directives);
  std::string dll = dir + "/directives.dll";
  {
    link_session session(dll, 1);
    session.add_object(lib_obj);
    session.add_export("get_value", "get_value");  // also asked for by the caller: listed once
    ASSERT_EQ(session.link(), 0) << session.error_text;
    ASSERT_EQ(session.link(), 0) << session.error_text;  // again: the directives are taken once
  }
  EXPECT_EQ(exported(dll), (std::vector<std::string>{"get_value@1", "counter@2", "add_two@4", "plus@7"}));

  // An executable takes no exports.
  std::string exe = dir + "/directives.exe";
  {
    link_session session(exe);
    session.add_object(lib_obj);
    session.add_object(assemble(dir, "user", kLibraryUser));
    ASSERT_EQ(session.link(), 0) << session.error_text;
    EXPECT_EQ(zoz_pe_directory_at(&session.linker.image, 0)->size, 0u);
  }

  struct {
    const char* directive;
    const char* error;
  } refused[] = {
      {"-export:add_two,NONAME",
       "the export directive of 'add_two' in '%s' has an option the linker does not take 'NONAME'"},
      {"/EXPORT:get_value=add_two",
       "the export directive in '%s' exports 'add_two' as 'get_value', which already names 'get_value'"},
      {"-export:nowhere", "exported symbol nowhere is not defined (the export directive of '%s' asks for it)"},
  };
  for (const auto& c : refused) {
    std::string object = assemble(dir, "refused", std::string(kLibrarySource) + ".section .drectve,\"yn\"\n.ascii \" " +
                                                      c.directive + "\"\n");
    link_session session(dir + "/refused.dll", 1);
    session.add_object(object);
    session.add_export("get_value", "get_value");
    EXPECT_EQ(session.link(), 5) << c.directive;
    char expected[512];
    std::snprintf(expected, sizeof expected, c.error, object.c_str());
    EXPECT_NE(session.error_text.find(expected), std::string::npos) << c.directive << ": " << session.error_text;
  }
}

TEST(LinkImage, ObjectsFromClangAndMingwGccLinkAndRun) {
  std::string dir = scratch_dir();
  write_file(dir + "/p.c", R"(
static int values[] = {10, 20, 12};
int *table[] = {&values[0], &values[1], &values[2]};
static int sum(int **t, int n) { int s = 0; for (int i = 0; i < n; ++i) s += *t[i]; return s; }
int main(void) { return sum(table, 3); }
)");
  struct compiler {
    const char* tool;
    std::vector<std::string> argv;
  };
  std::vector<compiler> compilers = {
      {"clang", {"clang", "--target=x86_64-pc-windows-msvc", "-O1", "-c", dir + "/p.c", "-o", dir + "/clang.obj"}},
      {"x86_64-w64-mingw32-gcc", {"x86_64-w64-mingw32-gcc", "-O1", "-c", dir + "/p.c", "-o", dir + "/gcc.obj"}},
  };
  // gcc's main calls the constructor runner __main; a stub stands in for it.
  std::string stub = assemble(dir, "stub", ".text\n.globl __main\n__main:\n  ret\n");
  for (const compiler& c : compilers) {
    if (!tool_available(c.tool)) continue;
    command_result cc = run_command(c.argv);
    ASSERT_EQ(cc.exit_code, 0) << cc.err;
    std::string exe = dir + "/" + c.tool + ".exe";
    link_session session(exe);
    session.add_object(c.argv.back());
    session.add_object(stub);
    ASSERT_EQ(session.link(), 0) << c.tool << ": " << session.error_text;
    EXPECT_EQ(run_wine(exe).exit_code, 42) << c.tool;
  }
}

TEST(LinkImage, ComdatCopiesFromSeveralGccObjectsKeepTheFirst) {
  if (!tool_available("x86_64-w64-mingw32-gcc")) GTEST_SKIP() << "no mingw gcc";
  std::string dir = scratch_dir();
  // Each object that reads shared_value gets its own COMDAT ".refptr" cell.
  write_file(dir + "/a.c", "extern int shared_value;\nint first(void) { return shared_value; }\n");
  write_file(dir + "/b.c", "extern int shared_value;\nint second(void) { return shared_value + 1; }\n");
  write_file(dir + "/c.c",
             "int shared_value = 20;\nint first(void);\nint second(void);\n"
             "int main(void) { return first() + second() + 1; }\n");
  link_session session(dir + "/comdat.exe");
  for (const char* name : {"a", "b", "c"}) {
    std::string object = dir + "/" + name + ".o";
    command_result cc = run_command({"x86_64-w64-mingw32-gcc", "-O1", "-c", dir + "/" + name + ".c", "-o", object});
    ASSERT_EQ(cc.exit_code, 0) << cc.err;
    session.add_object(object);
  }
  session.add_object(assemble(dir, "stub", ".text\n.globl __main\n__main:\n  ret\n"));
  ASSERT_EQ(session.link(), 0) << session.error_text;
  EXPECT_EQ(session.symbol(".refptr.shared_value")->object, &session.objects[0].object);
  EXPECT_EQ(run_wine(dir + "/comdat.exe").exit_code, 42);
}

// Sections of zeros without file data, whether flagged uninitialised or not,
// cost only their length in the headers: a 117 MB claim links at once into a
// small file, with the zeros after the bytes of the same output section.
// Claims beyond the 4 GiB image end the link with a message.
TEST(LinkImage, ZerosWithoutFileDataCostOnlyTheirLength) {
  std::string dir = scratch_dir();
  std::string source = assemble(dir, "zeros", R"(
.text
.globl main
main:
  mov eax, dword ptr [rip + big + 0x6FFFFFC]
  add eax, dword ptr [rip + small]
  ret
.section .zeros,"dw"
big:
  .zero 16
.section .zerob,"dw"
  .zero 16
.section .pad,"dw"
  .p2align 5
.section .after,"dw"
  .long 9
.data
small:
  .long 5
)");
  std::string bytes = read_file(source);

  std::string claimed = bytes;
  claim_zeros(claimed, ".zeros", 0x7000001);
  write_file(dir + "/claimed.obj", claimed);
  std::string exe = dir + "/zeros.exe";
  link_session session(exe);
  session.add_object(dir + "/claimed.obj");
  ASSERT_EQ(session.link(), 0) << session.error_text;
  EXPECT_LT(read_file(exe).size(), 0x10000u);
  command_result info = readobj({"--sections", "--symbols", exe});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  // .data: the 4 bytes of `small`, the 16 of .zerob, the empty .pad aligned
  // to 32, the 4 bytes of .after, then the claimed zeros.
  size_t data = info.out.find("Name: .data");
  ASSERT_NE(data, std::string::npos) << info.out;
  EXPECT_NE(info.out.find("VirtualSize: 0x7000025", data), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("RawDataSize: 512", data), std::string::npos) << info.out;
  EXPECT_EQ(run_wine(exe).exit_code, 5);

  struct row {
    const char* what;
    u32 first, second;
  };
  for (const row& r : {row{"one section past the limit", 0xFFFFFFF0u, 16}, row{"two that add up past it", 0x90000000u, 0x90000000u}}) {
    std::string absurd = bytes;
    claim_zeros(absurd, ".zeros", r.first);
    claim_zeros(absurd, ".zerob", r.second);
    write_file(dir + "/absurd.obj", absurd);
    link_session refused(dir + "/absurd.exe");
    refused.add_object(dir + "/absurd.obj");
    EXPECT_NE(refused.link(), 0) << r.what;
    EXPECT_NE(refused.error_text.find("4 GiB"), std::string::npos) << r.what << ": " << refused.error_text;
    EXPECT_FALSE(file_exists(dir + "/absurd.exe")) << r.what;
  }
}

}  // namespace
}  // namespace korvex::test
