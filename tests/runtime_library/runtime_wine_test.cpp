// Whole programs: a tiny main assembled with llvm-mc calls the generated
// routines, lld-link links it with the run-time object, and the program runs
// under wine.
//
// lld-link takes an object's import directory only from a section named
// ".idata$2" (our own linker reads the ".idata" section and rebuilds the
// directory itself), so these tests rename that one section before writing
// the object; its bytes and relocations are the generator's own.
#include <gtest/gtest.h>

#include <cstring>

#include "object/coff_writer.h"
#include "runtime_library/runtime.h"
#include "runtime_library/runtime_xthread.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

bool write_object(const coff_object* object, const std::string& path) {
  comp_status status;
  coff_writer writer{};
  EXPECT_OK(coff_writer_init(&status, &writer, nullptr));
  byte_buffer out{};
  if (coff_writer_write_object_to_buffer(&status, &writer, object, &out).code != 0) return false;
  test::write_file(path, std::string(reinterpret_cast<const char*>(out.data), out.size));
  byte_buffer_dispose(&out);
  return true;
}

// The run-time object as lld-link needs it, written to `path`.
bool write_intrinsics_for_lld(const std::string& path) {
  comp_status status;
  runtime_library library{};
  coff_object object{};
  if (runtime_library_init(&status, &library, nullptr).code != 0) return false;
  bool ok = runtime_build_intrinsics(&status, &library, &object).code == 0;
  if (ok) {
    coff_section* idata = coff_object_section(&object, 2);
    std::memcpy(idata->header.name, ".idata$2", 8);
    ok = write_object(&object, path);
  }
  coff_object_dispose(&object);
  runtime_library_dispose(&library);
  return ok;
}

// The file's path as Windows sees it under wine, escaped for an .asciz string.
std::string asm_windows_path(const std::string& unix_path) {
  std::string p = "Z:";
  for (char c : unix_path) p += c == '/' ? std::string("\\\\") : std::string(1, c);
  return p;
}

class RuntimeWine : public ::testing::Test {
 protected:
  void SetUp() override {
    lld = test::find_tool("lld-link");
    if (lld.empty() || test::find_tool("llvm-mc").empty() || test::wine_binary().empty()) {
      GTEST_SKIP() << "lld-link, llvm-mc or wine64 missing";
    }
    dir = test::scratch_dir();
  }
  // Assembles `main_source`, links it with `objects` and returns the exe path.
  std::string link(const std::string& main_source, const std::vector<std::string>& objects) {
    std::string error;
    EXPECT_TRUE(test::llvm_mc_assemble(main_source, dir + "/main.obj", &error)) << error;
    std::vector<std::string> argv{lld, "/nologo", "/entry:main", "/subsystem:console", "/out:" + dir + "/prog.exe",
                                  dir + "/main.obj"};
    argv.insert(argv.end(), objects.begin(), objects.end());
    test::command_result r = test::run_command(argv);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return dir + "/prog.exe";
  }
  std::string lld;
  std::string dir;
};

TEST_F(RuntimeWine, ConsoleOutputAndStackProbe) {
  ASSERT_TRUE(write_intrinsics_for_lld(dir + "/intrinsics.obj"));
  std::string exe = link(R"(
.data
hello: .asciz "Hello, world!\r\n"
pilot: .asciz "T: line"
.text
.globl main
main:
  sub rsp, 40
  lea rcx, [rip + hello]
  call bestof_console_write_cstr
  mov rcx, -9223372036854775807
  dec rcx
  call bestof_console_write_i64
  call bestof_console_writeln
  xor ecx, ecx
  call bestof_console_write_cstr
  # a 200 KiB frame, probed page by page, then written at its lowest address
  mov eax, 204800
  call __chkstk
  sub rsp, rax
  mov qword ptr [rsp], 1
  add rsp, rax
  mov ecx, 7
  call bestof_str_i64
  mov rcx, rax
  call bestof_console_write_cstr
  lea rcx, [rip + pilot]
  call bestof_pilot_text
  mov ecx, 3
  call ExitProcess
)",
                         {dir + "/intrinsics.obj"});
  test::command_result r = test::run_wine(exe);
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.out, "Hello, world!\r\n-9223372036854775808\r\n7T: line\r\n");

  test::command_result imports = test::run_command({test::find_tool("llvm-readobj"), "--coff-imports", exe});
  ASSERT_EQ(imports.exit_code, 0);
  EXPECT_NE(imports.out.find("Name: KERNEL32.dll"), std::string::npos) << imports.out;
  for (const char* name : runtime_kernel32_imports) {
    EXPECT_NE(imports.out.find(std::string("Symbol: ") + name + " (0)"), std::string::npos) << name;
  }
}

TEST_F(RuntimeWine, OutputTruncatesAndAppendKeepsBothParts) {
  ASSERT_TRUE(write_intrinsics_for_lld(dir + "/intrinsics.obj"));
  std::string file = asm_windows_path(dir + "/data.txt");
  std::string missing = asm_windows_path(dir + "/missing.txt");
  // Write 999999 with OUTPUT, then 123 with OUTPUT (truncates), then 456 with
  // APPEND, then open with BINARY and close without writing. The exit code
  // is 1 when opening a missing file for INPUT gave -1.
  std::string exe = link(R"(
.data
name: .asciz ")" + file + R"("
missing: .asciz ")" + missing + R"("
.text
.globl main
# write_number(mode, value): open name with mode, print value, close
write_number:
  push rbx
  push rsi
  sub rsp, 40
  mov rsi, rdx
  mov rdx, rcx
  lea rcx, [rip + name]
  call bestof_fopen
  mov rbx, rax
  mov rcx, rax
  mov rdx, rsi
  call bestof_fprint_i64
  mov rcx, rbx
  call bestof_fclose
  add rsp, 40
  pop rsi
  pop rbx
  ret
main:
  sub rsp, 40
  mov ecx, 1
  mov edx, 999999
  call write_number
  mov ecx, 1
  mov edx, 123
  call write_number
  mov ecx, 2
  mov edx, 456
  call write_number
  lea rcx, [rip + name]
  mov edx, 3
  call bestof_fopen
  mov rcx, rax
  call bestof_fclose
  lea rcx, [rip + missing]
  xor edx, edx
  call bestof_fopen
  xor ecx, ecx
  cmp rax, -1
  sete cl
  call ExitProcess
)",
                         {dir + "/intrinsics.obj"});
  test::command_result r = test::run_wine(exe);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(test::read_file(dir + "/data.txt"), "123456");
}

TEST_F(RuntimeWine, ThreadResult) {
  ASSERT_TRUE(write_intrinsics_for_lld(dir + "/intrinsics.obj"));
  std::string exe = link(R"(
.text
.globl main
worker:
  lea rax, [rcx + 22]
  ret
main:
  sub rsp, 40
  lea rcx, [rip + worker]
  mov edx, 20
  call bestof_thread_create
  mov rcx, rax
  call bestof_thread_close_result
  mov rcx, rax
  call ExitProcess
)",
                         {dir + "/intrinsics.obj"});
  test::command_result r = test::run_wine(exe);
  EXPECT_EQ(r.exit_code, 42) << r.err;
}

// ":xthread:" alone, with GlobalAlloc and friends from the MinGW import
// library: a thread function of six arguments gets them all.
TEST_F(RuntimeWine, XthreadPassesSixArguments) {
  comp_status status;
  byte_buffer bytes{};
  ASSERT_EQ(runtime_xthread_build_bytes(&status, nullptr, &bytes).code, 0u);
  test::write_file(dir + "/xthread.obj", std::string(reinterpret_cast<const char*>(bytes.data), bytes.size));
  byte_buffer_dispose(&bytes);
  std::string exe = link(R"(
.data
args: .quad 1, 2, 3, 4, 5, 6
.text
.globl main
# returns a - b + c - d + e*f - 3 = 1 - 2 + 3 - 4 + 30 - 3 = 25
six:
  mov rax, rcx
  sub rax, rdx
  add rax, r8
  sub rax, r9
  mov r10, qword ptr [rsp + 40]
  imul r10, qword ptr [rsp + 48]
  add rax, r10
  sub rax, 3
  ret
main:
  sub rsp, 40
  lea rcx, [rip + six]
  mov edx, 6
  xor r8d, r8d
  lea r9, [rip + args]
  call bestof_xthread_create
  mov rcx, rax
  call bestof_thread_close_result
  mov rcx, rax
  call qword ptr [rip + __imp_ExitProcess]
)",
                         {dir + "/xthread.obj", test::mingw_import_library("kernel32")});
  test::command_result r = test::run_wine(exe);
  EXPECT_EQ(r.exit_code, 25) << r.err;
}

}  // namespace
}  // namespace korvex
