// Whole-file I/O, path buffers and the source manager, against the real file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "support/internal_error.h"
#include "support/platform.h"
#include "support/source_manager.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using test::read_file;
using test::scratch_dir;
using test::write_file;

// GoogleTest makes a new fixture object for each test, so neither the status nor the arena carries
// over between tests. The aliases give each suite a name of its own, which scratch_dir also uses.
struct arena_fixture : ::testing::Test {
  comp_status s;
  arena a;
  void SetUp() override { ASSERT_OK(arena_init(&s, &a, 0)); }
  void TearDown() override { arena_dispose(&a); }
};

using FileSystem = arena_fixture;

TEST_F(FileSystem, ByteOrderMarkRules) {
  std::string dir = scratch_dir();
  struct row {
    std::string bytes;
    std::string loaded;
  };
  // Only the complete three-byte UTF-8 mark is dropped: alone it loads as empty text, while its
  // first two bytes, or the UTF-16 mark FF FE, stay as content. The last row states its length, 4,
  // because it holds a NUL, and splits the literal because an a straight after \xFE would be read
  // as part of the hex escape.
  const row rows[] = {
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB", "\xEF\xBB"},
      {"\xEF\xBB\xBFint", "int"},
      {std::string("\xFF\xFE" "a\0", 4), std::string("\xFF\xFE" "a\0", 4)},
  };
  for (const row& r : rows) {
    std::string path = dir + "/f.txt";
    write_file(path, r.bytes);
    string_view p = sv(path.c_str());
    file_data data;
    ASSERT_TRUE(comp_status_is_ok(&(s = file_system_read_all(&s, &p, nullptr, &data))));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data), data.size), r.loaded);
    EXPECT_EQ(data.owned, 1);
    file_data_dispose(&data);
  }
}

TEST_F(FileSystem, OpenFailuresNameThePathAndErrno) {
  std::string dir = scratch_dir();
  std::string missing = dir + "/nope.b64";
  string_view p = sv(missing.c_str());
  file_data data;
  s = file_system_read_all(&s, &p, &a, &data);
  EXPECT_EQ(s.code, 4u);
  EXPECT_EQ(s.detail, static_cast<u32>(ENOENT));
  EXPECT_EQ(std::string(s.message.data, s.message.length),
            "error: cannot open '" + missing + "': " + std::strerror(ENOENT));

  // On Linux a directory can be opened for reading and only the read fails, so this pins that it
  // is still reported as a failure to open, with EISDIR.
  string_view d = sv(dir.c_str());
  s = file_system_read_all(&s, &d, &a, &data);
  EXPECT_EQ(s.code, 4u);
  EXPECT_EQ(s.detail, static_cast<u32>(EISDIR));
  EXPECT_EQ(std::string(s.message.data, s.message.length),
            "error: cannot open '" + dir + "': " + std::strerror(EISDIR));
  EXPECT_EQ(platform_check_regular_file(dir.c_str()), EISDIR);
}

TEST_F(FileSystem, WriteCreatesOneParentLevel) {
  std::string dir = scratch_dir();
  std::string one = dir + "/sub/out.bin";
  string_view p1 = sv(one.c_str());
  ASSERT_TRUE(comp_status_is_ok(&(s = file_system_write_all(&s, &p1, "abc", 3))));
  EXPECT_EQ(read_file(one), "abc");
  ASSERT_TRUE(comp_status_is_ok(&(s = file_system_write_all(&s, &p1, nullptr, 0))));
  EXPECT_EQ(read_file(one), "");
  // read_file also returns an empty string for a missing file, so this check tells an emptied file
  // from a deleted one.
  EXPECT_TRUE(std::filesystem::exists(one));
  // Neither x nor x/y exists in the fresh scratch directory, so two levels would be needed and the
  // write must fail.
  std::string two = dir + "/x/y/out.bin";
  string_view p2 = sv(two.c_str());
  s = file_system_write_all(&s, &p2, "abc", 3);
  EXPECT_EQ(s.code, 4u);
  EXPECT_NE(s.detail, 0u);
}

// A compile stopped by internal_error leaves no partial output: the open
// output's temporary and the older file at its path go, as after a failed
// write; a committed output stays, and an output already destroyed is not
// touched again.
TEST(FileSystemDeathTest, InternalErrorDiscardsTheOpenOutputsOnly) {
  std::string dir = scratch_dir();
  const std::string open_path = dir + "/open.obj", done_path = dir + "/done.obj", gone_path = dir + "/gone.obj";
  write_file(open_path, "older");
  // Runs in the child process of the death test, where a failed GoogleTest assertion would not
  // reach the parent, so a failed setup step exits with 1 instead.
  auto stop_while_writing = [&] {
    comp_status s{};
    string_view open = sv(open_path.c_str()), done = sv(done_path.c_str()), gone = sv(gone_path.c_str());
    if (!comp_status_is_ok(file_system_write_all(&s, &done, "done", 4))) std::exit(1);
    {
      // The inner scope destroys this output before internal_error runs, so one process holds a
      // destroyed, a committed and an open output.
      output_file abandoned;
      if (!comp_status_is_ok(output_file_open(&s, &abandoned, &gone, false))) std::exit(1);
    }
    output_file writing;
    if (!comp_status_is_ok(output_file_open(&s, &writing, &open, false))) std::exit(1);
    std::fputs("partial", writing.stream);
    internal_error("test", "stopped while writing");
  };
  EXPECT_EXIT(stop_while_writing(), ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR),
              "internal error: test: stopped while writing");
  // Lists the whole directory because the temporary's name is not known here: a leftover
  // temporary, the older open.obj or a gone.obj would each show up as an extra entry.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"done.obj"});
  EXPECT_EQ(read_file(done_path), "done");
}

TEST(PathBuffer, JoinRules) {
  struct row {
    const char* base;
    const char* leaf;
    const char* joined;
  };
  const row rows[] = {
      {"dir\\", "f.c", "dir\\f.c"}, {"dir", "f.c", "dir/f.c"}, {"", "f.c", "f.c"},
      {"dir", "", "dir"},           {"a/", "b", "a/b"},
  };
  comp_status s;
  for (const row& r : rows) {
    path_buffer b;
    ASSERT_OK(path_buffer_init(&s, &b, nullptr, 0));
    string_view base = sv(r.base), leaf = sv(r.leaf);
    ASSERT_OK(path_buffer_join(&s, &b, &base, &leaf));
    EXPECT_STREQ(b.data, r.joined);
    EXPECT_EQ(b.length, std::strlen(r.joined));
    path_buffer_dispose(&b);
  }
  path_buffer b;
  ASSERT_OK(path_buffer_init(&s, &b, nullptr, 4));
  string_view long_text = sv("a/longer/path/than/four");
  ASSERT_OK(path_buffer_set(&s, &b, &long_text));
  EXPECT_STREQ(b.data, "a/longer/path/than/four");
  path_buffer_dispose(&b);
  EXPECT_EQ(path_buffer_join(&s, nullptr, nullptr, nullptr).code, 2u);
}

using SourceManager = arena_fixture;

TEST_F(SourceManager, IdsBaseNamesAndText) {
  std::string dir = scratch_dir();
  write_file(dir + "/one.b64", "\xEF\xBB\xBFline1\r\nline2");
  write_file(dir + "/two.b64", "x");
  source_manager sm;
  ASSERT_OK(source_manager_init(&s, &sm, &a));
  std::string p1 = dir + "/one.b64", p2 = dir + "/two.b64";
  string_view v1 = sv(p1.c_str()), v2 = sv(p2.c_str());
  u32 id1 = 0, id2 = 0;
  ASSERT_TRUE(comp_status_is_ok(&(s = source_manager_add_file(&s, &sm, &v1, &id1))));
  ASSERT_TRUE(comp_status_is_ok(&(s = source_manager_add_file(&s, &sm, &v2, &id2))));
  EXPECT_EQ(id1, 1u);
  EXPECT_EQ(id2, 2u);
  const source_file* f = source_manager_get_const(&sm, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(sv_equal(f->base_name, sv("one.b64")));
  EXPECT_TRUE(sv_equal(f->text, sv("line1\r\nline2")));
  EXPECT_EQ(f->text.data[f->text.length], '\0');
  line_position pos = line_map_get_position(nullptr, &f->line_map, 7);
  EXPECT_EQ(pos.line, 2u);
  EXPECT_EQ(source_manager_get_const(&sm, 0), nullptr);
  EXPECT_EQ(source_manager_get_const(&sm, 3), nullptr);

  std::string missing = dir + "/gone.b64";
  string_view vm = sv(missing.c_str());
  // A failed add leaves the count at 2 and uses up no id, which is why the virtual file added next
  // gets 3.
  s = source_manager_add_file(&s, &sm, &vm, nullptr);
  EXPECT_EQ(s.code, 4u);
  EXPECT_EQ(sm.files.count, 2u);

  string_view name = sv("mixed/dir\\name.c"), text = sv("int x;");
  u32 id3 = 0;
  ASSERT_OK(source_manager_add_virtual(&s, &sm, &name, &text, &id3));
  EXPECT_EQ(id3, 3u);
  source_manager_dispose(&sm);

  EXPECT_STREQ(sm_basename("a/b\\c.c"), "c.c");
  EXPECT_STREQ(sm_basename("a\\b/c.c"), "c.c");
  EXPECT_STREQ(sm_basename("plain"), "plain");
  EXPECT_STREQ(sm_basename(nullptr), "");
}

// The file log notes each file read once, in the order first read, and looks a
// file up rather than walking the log: 64,000 files noted twice each take
// well under the time a walk per note takes.
TEST(Platform, ReadLogNotesEachFileOnceInProportionalTime) {
  platform_file_log log;
  // The earlier log is put back before the first assertion that can leave the test, because log is
  // a local and must not stay installed once it is gone.
  platform_file_log* outer = platform_install_file_log(&log);
  constexpr u64 kFiles = 64000;
  // std::clock counts processor time, so time spent waiting for other processes is left out. A
  // walk for each note would take about 64,000 x 64,000 / 2 steps a round, some four billion in
  // all.
  const std::clock_t start = std::clock();
  // Both rounds pass the same ids and differ only in the path, so the second must add nothing and
  // entry 0 must keep the path "first".
  for (int round = 0; round < 2; ++round)
    for (u64 i = 0; i < kFiles; ++i) platform_note_read(round == 0 ? "first" : "again", platform_file_id{i % 3, i});
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  platform_install_file_log(outer);
  EXPECT_LT(seconds, 1.0);
  ASSERT_EQ(log.files.size(), kFiles);
  EXPECT_EQ(log.files[0].path, "first");
  EXPECT_EQ(log.files[kFiles - 1].id, (platform_file_id{(kFiles - 1) % 3, kFiles - 1}));
}

TEST(Platform, ExecutableDirectory) {
  char path[4096];
  ASSERT_TRUE(platform_executable_directory(path, sizeof path));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // One byte has room for the terminator alone, so the call must fail rather than return a
  // shortened path.
  EXPECT_FALSE(platform_executable_path(path, 1));
}

}  // namespace
}  // namespace korvex
