// A bounded fuzz loop over mutated objects and archives: every input must
// load or fail with a result code, and every loaded object must link or
// fail cleanly. Meant to run under AddressSanitizer as well.
#include <chrono>
#include <cstdlib>
#include <random>

#include "linker_test_support.h"

namespace korvex::test {
namespace {

// Feeds randomly damaged input to the object loader, the archive loader and the linker, and
// accepts a few listed result codes but no crash. Each test builds valid seeds with real tools,
// then loops: mutate() damages a copy, a loader reads it from memory, and what loads may go on to
// a symbol lookup or a full link. One generator drives the mutations of a test, so the same seed
// gives the same inputs in the same order. The source below gives the object seed several
// relocation kinds, zero-filled data and names too long for COFF's eight-byte name fields.
const char* const kSeedSource = R"(
.text
.globl main
main:
  sub rsp, 40
  call helper_with_a_long_name
  lea rax, [rip + table]
  mov rcx, qword ptr [rip + __imp_GetTickCount]
  add rsp, 40
  ret
.globl helper_with_a_long_name
helper_with_a_long_name:
  ret
.data
table:
  .quad main
  .quad table + 8
  .rva helper_with_a_long_name
  .secrel32 table
.bss
  .zero 64
.section .rdata$long_section_name,"dr"
  .long 1
)";

// Returns a damaged copy and leaves the seed untouched. Mode 0 cuts off at least one byte; the
// others make one to eight changes at random places: overwrite a byte, flip a bit or plant a
// 32-bit value. An overwrite may store the value already there, so the copy can equal the seed.
std::string mutate(const std::string& seed, std::mt19937& random) {
  std::string bytes = seed;
  int mode = static_cast<int>(random() % 4);
  if (mode == 0 && !bytes.empty()) {
    bytes.resize(random() % bytes.size());
    return bytes;
  }
  int changes = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < changes && !bytes.empty(); ++i) {
    size_t at = random() % bytes.size();
    if (mode == 1) {
      bytes[at] = static_cast<char>(random());
    } else if (mode == 2) {
      bytes[at] ^= static_cast<char>(1u << (random() % 8));
    } else {
      // Plant a large or boundary 32-bit value, as corrupt counts and offsets look.
      static const u32 values[] = {0, 1, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0x10000, 18, 20, 40};
      u32 value = random() % 2 ? values[random() % 9] : static_cast<u32>(random());
      // Stored low byte first, as COFF fields are, and cut off at the end of the buffer: at offset
      // 98 of 100 bytes only the two low bytes are written.
      for (int k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<char>(value >> (8 * k));
    }
  }
  return bytes;
}

// Each round mutates one object and one archive, whatever happens to either, so a failed load or a
// skipped link does not shift the inputs of later rounds.
TEST(Fuzz, MutatedObjectsAndArchivesNeverCrash) {
  std::string dir = scratch_dir();
  std::string object_seed = read_file(assemble(dir, "seed", kSeedSource));
  std::string other = assemble(dir, "other", ".text\n.globl other_routine\nother_routine:\n  jmp main\n");
  std::string archive_path = dir + "/seed_library_archive.a";
  ASSERT_EQ(run_command({"llvm-ar", "rcs", archive_path, dir + "/seed.obj", other}).exit_code, 0);
  std::string archive_seed = read_file(archive_path);
  ASSERT_FALSE(object_seed.empty());
  ASSERT_FALSE(archive_seed.empty());

  // KORVEX_FUZZ_SEED and KORVEX_FUZZ_SECONDS allow longer runs by hand.
  const char* seed_text = std::getenv("KORVEX_FUZZ_SEED");
  const char* seconds_text = std::getenv("KORVEX_FUZZ_SECONDS");
  std::mt19937 random(seed_text ? static_cast<u32>(std::atoi(seed_text)) : 12345u);
  int seconds = seconds_text ? std::atoi(seconds_text) : 4;
  // By default the loop ends after 4000 rounds or four seconds, whichever comes first. With
  // KORVEX_FUZZ_SECONDS set, the count is too high to matter and time decides.
  int limit = seconds_text ? 1 << 30 : 4000;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int iterations = 0, loaded_objects = 0, linked = 0;
  testing::internal::CaptureStderr();
  while (iterations < limit && std::chrono::steady_clock::now() < deadline) {
    ++iterations;
    std::string object_bytes = mutate(object_seed, random);
    owned_object object;
    int result = zoz_linker_object_load_from_memory(&object.object, "fuzz.obj",
                                                    reinterpret_cast<const u8*>(object_bytes.data()),
                                                    object_bytes.size(), nullptr);
    EXPECT_TRUE(result == 0 || result == 2 || result == 4 || result == 5) << result;
    if (result == 0) {
      ++loaded_objects;
      u64 total = 0;
      for (u64 i = 0; i < object.object.sections.count; ++i)
        total += zoz_object_section_at(&object.object, i)->data.count;
      // Linking copies every byte; keep the loop quick by linking small ones.
      if ((seconds_text || linked < 400) && total < (1u << 20)) {
        ++linked;
        zoz_linker linker{};
        std::string out = dir + "/fuzz.exe";
        zoz_linker_options options{};
        options.output_path = view(out);
        ASSERT_EQ(zoz_linker_init(&linker, nullptr, &options, nullptr, nullptr), 0);
        string_view dll = sv("kernel32.dll"), name = sv("GetTickCount");
        // The seed refers to __imp_GetTickCount. Without this import even an undamaged copy would
        // fail on an unresolved symbol.
        zoz_import_table_add_symbol(&linker.imports, &dll, &name, 0, 0);
        zoz_linker_add_object(&linker, &object.object);
        int link_result = zoz_linker_link_executable(&linker);
        EXPECT_TRUE(link_result == 0 || link_result == 5) << link_result;
        zoz_linker_destroy(&linker);
      }
    }
    std::string archive_bytes = mutate(archive_seed, random);
    owned_archive archive;
    result = zoz_archive_load_from_memory(&archive.archive, "fuzz.a", reinterpret_cast<const u8*>(archive_bytes.data()),
                                          archive_bytes.size(), nullptr);
    EXPECT_TRUE(result == 0 || result == 4) << result;
    // Whether a member is found does not matter; the call runs the lookup over an archive that may
    // be damaged.
    if (result == 0) (void)zoz_archive_member_find_symbol(&archive.archive, sv("main"));
  }
  testing::internal::GetCapturedStderr();
  // Without this the test would pass even if every object were refused at load.
  EXPECT_GT(loaded_objects, 0);
  RecordProperty("iterations", iterations);
}

// Import libraries in both forms, mutated and then linked against: the
// import-member readers must refuse what they cannot read.
TEST(Fuzz, MutatedImportLibrariesLinkOrFailCleanly) {
  std::string mingw = mingw_import_library("kernel32");
  if (!file_exists(mingw) || !tool_available("llvm-dlltool")) GTEST_SKIP() << "no import-library tools";
  std::string dir = scratch_dir();
  // Long form: the head, the tail and the ExitProcess and GetTickCount members of the mingw library.
  owned_archive full;
  ASSERT_EQ(zoz_archive_load(&full.archive, mingw.c_str(), nullptr), 0);
  std::vector<std::string> members;
  // The two function members are the names main_obj calls; the head and tail members let the
  // linker name their DLL.
  for (const char* name : {"_head_lib64_libkernel32_a", "__lib64_libkernel32_a_iname", "ExitProcess",
                           "GetTickCount"}) {
    zoz_archive_member* member = zoz_archive_member_find_symbol(&full.archive, sv(name));
    ASSERT_NE(member, nullptr) << name;
    members.push_back(member->name.data);
  }
  std::vector<std::string> extract{"llvm-ar", "x", mingw};
  extract.insert(extract.end(), members.begin(), members.end());
  ASSERT_EQ(run_command(extract, "", dir).exit_code, 0);
  std::vector<std::string> pack{"llvm-ar", "rcs", dir + "/long.a"};
  for (const std::string& m : members) pack.push_back(dir + "/" + m);
  ASSERT_EQ(run_command(pack).exit_code, 0);
  // Short form from llvm-dlltool.
  write_file(dir + "/k.def", "LIBRARY KERNEL32.dll\nEXPORTS\n  ExitProcess\n  GetTickCount\n");
  ASSERT_EQ(run_command({"llvm-dlltool", "-m", "i386:x86-64", "-d", dir + "/k.def", "-l", dir + "/short.lib"}).exit_code, 0);
  std::string main_obj = assemble(dir, "main", R"(
.text
.globl main
main:
  call qword ptr [rip + __imp_GetTickCount]
  xor ecx, ecx
  call ExitProcess
)");
  std::string seeds[2] = {read_file(dir + "/long.a"), read_file(dir + "/short.lib")};

  const char* seed_text = std::getenv("KORVEX_FUZZ_SEED");
  const char* seconds_text = std::getenv("KORVEX_FUZZ_SECONDS");
  std::mt19937 random(seed_text ? static_cast<u32>(std::atoi(seed_text)) : 4242u);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_text ? std::atoi(seconds_text) : 3);
  int limit = seconds_text ? 1 << 30 : 600;
  int iterations = 0, linked = 0;
  testing::internal::CaptureStderr();
  while (iterations < limit && std::chrono::steady_clock::now() < deadline) {
    // The index is taken before the counter goes up: 0 picks the long form, 1 the short, and so on
    // in turn. The first two rounds thus run each seed once unmutated.
    const std::string& seed = seeds[iterations % 2];
    ++iterations;
    std::string bytes = iterations <= 2 ? seed : mutate(seed, random);
    owned_archive archive;
    int result = zoz_archive_load_from_memory(&archive.archive, "fuzz.lib", reinterpret_cast<const u8*>(bytes.data()),
                                              bytes.size(), nullptr);
    if (result != 0) continue;
    link_session session(dir + "/fuzz.exe");
    session.add_object(main_obj);
    zoz_linker_add_library(&session.linker, &archive.archive);
    int link_result = zoz_linker_link_executable(&session.linker);
    // Code 4 is accepted here but not from the first test's link: archive members are taken in
    // during the link, so a damaged one may show up only now.
    EXPECT_TRUE(link_result == 0 || link_result == 4 || link_result == 5) << link_result;
    if (iterations <= 2) {
      EXPECT_EQ(link_result, 0) << "unmutated seed " << iterations;
    }
    ++linked;
  }
  testing::internal::GetCapturedStderr();
  // Two links can come from the unmutated seeds, so more than two means that a mutated library
  // also loaded and reached the linker.
  EXPECT_GT(linked, 2);
}

}  // namespace
}  // namespace korvex::test
