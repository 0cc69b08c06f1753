#include "fuzz/fuzz_compile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/compiler.h"
#include "driver/pipeline_road.h"
#include "linker/archive64.h"
#include "object/coff_reader.h"
#include "object/coff_writer.h"

namespace korvex {

namespace {

// One folder per process for the files a run reads and writes: parallel
// fuzzing jobs never share one. It lies in KORVEX_FUZZ_WORK when that is
// set (fuzz/run.sh sets it, and removes that folder at its end, as a process
// that libFuzzer stops for a timeout runs no exit handler), else in the
// memory-backed /dev/shm when the machine has it. The name is never freed,
// so the exit handler that removes the folder can still read it.
const std::string& work_folder() {
  static const std::string* folder = [] {
    std::error_code error;
    const char* given = std::getenv("KORVEX_FUZZ_WORK");
    std::filesystem::path base = given && *given                                 ? given
                                 : std::filesystem::exists("/dev/shm", error) ? "/dev/shm"
                                                                              : "/tmp";
    std::filesystem::path path = base / ("korvex-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path, error);
    auto* name = new std::string(path.string());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(work_folder(), ignored);
    });
    return name;
  }();
  return *folder;
}

std::string write_input(const char* name, const uint8_t* data, size_t size) {
  std::string path = work_folder() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();  // the harness itself is broken: stop loudly
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

// One compiler command line, run as the korvex executable runs it, with its
// diagnostics kept in memory.
void run_command(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("korvex"));
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  compiler c;
  comp_status status{};
  (void)compiler_init(&status, &c);
  if (!comp_status_is_ok(&status)) std::abort();
  comp_status result{};
  (void)pipeline_run(&result, &c.pipeline, static_cast<u32>(argv.size() - 1), argv.data());
  compiler_dispose(&c);
}

}  // namespace

void fuzz_compile_source(fuzz_language language, const uint8_t* data, size_t size, bool to_ir_only) {
  static const char* const kNames[] = {"input.c", "input.bas", "input.b64", "input.pil"};
  static const char* const kLevels[] = {"-O0", "-O1", "-O2"};
  std::string source = write_input(kNames[language], data, size);
  if (to_ir_only) {
    run_command({"--stop-after=ir", "--verify-ir", source});
    return;
  }
  run_command({"-c", kLevels[size % 3], source, "-o", work_folder() + "/output.obj"});
}

void fuzz_assemble(const uint8_t* data, size_t size) {
  std::string source = write_input("input.asm", data, size);
  run_command({"-c", source, "-o", work_folder() + "/output.obj"});
}

void fuzz_read_object(const uint8_t* data, size_t size) {
  comp_status status{};
  coff_reader reader{};
  if (!comp_status_is_ok(&(status = coff_reader_init(&status, &reader, nullptr)))) std::abort();
  coff_object object{};
  comp_status s = coff_reader_read_object_from_bytes(&status, &reader, data, size, &object);
  if (comp_status_is_ok(&s)) {
    coff_writer writer{};
    byte_buffer bytes{};
    s = byte_buffer_init(&status, &bytes, nullptr, 0);
    if (comp_status_is_ok(&s)) s = coff_writer_init(&status, &writer, nullptr);
    if (comp_status_is_ok(&s)) (void)coff_writer_write_object_to_buffer(&status, &writer, &object, &bytes);
    coff_writer_dispose(&writer);
    byte_buffer_dispose(&bytes);
    coff_object_dispose(&object);
  }
  coff_reader_dispose(&reader);
}

void fuzz_read_archive(const uint8_t* data, size_t size) {
  comp_status status{};
  arena a{};
  if (!comp_status_is_ok(&(status = arena_init(&status, &a, 65536)))) std::abort();
  zoz_archive archive{};
  zoz_archive_init(&archive, &a);
  if (zoz_archive_load_from_memory(&archive, "input.a", data, size, &a) == ZOZ_OK) {
    for (u64 i = 0; i < archive.members.count; ++i) {
      const zoz_archive_member* member = *zoz_vector_at<zoz_archive_member*>(&archive.members, i);
      for (u64 j = 0; j < member->object.symbols.count; ++j) {
        const auto* symbol = zoz_object_symbol_at(&member->object, j);
        zoz_archive_member_find_symbol(&archive, symbol->name);
        zoz_archive_import_find(&archive, symbol->name);
      }
    }
  }
  zoz_archive_destroy(&archive);
  arena_dispose(&a);
}

void fuzz_link_object(const uint8_t* data, size_t size) {
  std::string object = write_input("input.obj", data, size);
  run_command({object, "-o", work_folder() + "/output.exe"});
}

}  // namespace korvex
