/*
 * Builds debug manifests in memory and compares the JSON they are written as, byte for byte, with
 * expected text. A manifest is initialised over an arena, source units and procedures are added to
 * it, and sequence points go to the procedure pointer that adding returned. The fixture does the
 * set-up, the write and the read back for the two output tests. The failure test manages its own
 * arena, since it needs refused calls and paths that cannot be written.
 */
#include "driver/debug_manifest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

struct manifest_fixture {
  arena a{};
  debug_manifest m{};
  // The checks here are EXPECT and not ASSERT because gtest's fatal checks return from the
  // function, which a constructor or a function returning a value does not allow.
  manifest_fixture() {
    comp_status s{};
    EXPECT_OK(arena_init(&s, &a, 4096));
    EXPECT_OK(debug_manifest_init(&s, &m, &a));
  }
  // The manifest was initialised with the arena's address, so it is disposed of while that arena
  // still exists.
  ~manifest_fixture() {
    debug_manifest_dispose(&m);
    arena_dispose(&a);
  }
  std::string write() {
    std::string path = test::scratch_dir() + "/manifest.json";
    comp_status s{};
    s = debug_manifest_write(&s, &m, sv(path.c_str()));
    EXPECT_TRUE(comp_status_is_ok(&s));
    return test::read_file(path);
  }
};

TEST(DriverDebugManifest, Empty) {
  manifest_fixture f;
  // Empty unit and procedure lists still open and close on separate lines, while globals stays on
  // one. The whole text is compared, so a change of white space alone fails the test.
  EXPECT_EQ(f.write(),
            "{\n"
            "  \"version\": 1,\n"
            "  \"source_units\": [\n"
            "  ],\n"
            "  \"procedures\": [\n"
            "  ],\n"
            "  \"globals\": []\n"
            "}\n");
}

TEST(DriverDebugManifest, UnitsProceduresAndSequencePoints) {
  manifest_fixture f;
  // Ids start at 1. The path holds single backslashes, and the expected JSON doubles each of them.
  debug_source_unit* first = debug_manifest_add_source(&f.m, sv("C:\\src\\main.bas"), sv("basic"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 1u);
  debug_source_unit* second = debug_manifest_add_source(&f.m, sv("say \"hi\".c"), sv("c"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->id, 2u);

  debug_procedure* main_proc = debug_manifest_add_procedure(&f.m, sv("PB\tMAIN"));
  ASSERT_NE(main_proc, nullptr);
  // Hexadecimal here, decimal in the output: 0x1000 is written as 4096 and 0x1040 as 4160.
  main_proc->start_rva = 0x1000;
  main_proc->end_rva = 0x1040;
  main_proc->frame_size = 48;
  comp_status s{};
  ASSERT_OK(debug_manifest_add_sequence_point(&s, main_proc, 1, 3, 5, 0x1000));
  s = debug_manifest_add_sequence_point(&s, main_proc, 1, 4, 1, 0x1010);
  ASSERT_TRUE(comp_status_is_ok(&s));
  debug_procedure* helper = debug_manifest_add_procedure(&f.m, sv("line\nbreak"));
  ASSERT_NE(helper, nullptr);
  // Sequence point ids restart in each procedure, so this one is 1 again. The address is 2^64 - 1,
  // which a signed conversion would print as -1.
  ASSERT_OK(debug_manifest_add_sequence_point(&s, helper, 2, 9, 2, 18446744073709551615ull));
  // With no points and no fields set, the procedure must still be written, with zeros and an empty
  // list.
  debug_manifest_add_procedure(&f.m, sv("empty"));

  EXPECT_EQ(f.write(),
            "{\n"
            "  \"version\": 1,\n"
            "  \"source_units\": [\n"
            "    {\"id\": 1, \"path\": \"C:\\\\src\\\\main.bas\", \"language\": \"basic\"},\n"
            "    {\"id\": 2, \"path\": \"say \\\"hi\\\".c\", \"language\": \"c\"}\n"
            "  ],\n"
            "  \"procedures\": [\n"
            "    {\n"
            "      \"name\": \"PB\tMAIN\",\n"
            "      \"start_rva\": 4096,\n"
            "      \"end_rva\": 4160,\n"
            "      \"frame_size\": 48,\n"
            "      \"locals\": [],\n"
            "      \"sequence_points\": [\n"
            "        {\"id\": 1, \"source_unit\": 1, \"line\": 3, \"col\": 5, \"rva\": 4096},\n"
            "        {\"id\": 2, \"source_unit\": 1, \"line\": 4, \"col\": 1, \"rva\": 4112}\n"
            "      ]\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"line\\nbreak\",\n"
            "      \"start_rva\": 0,\n"
            "      \"end_rva\": 0,\n"
            "      \"frame_size\": 0,\n"
            "      \"locals\": [],\n"
            "      \"sequence_points\": [\n"
            "        {\"id\": 1, \"source_unit\": 2, \"line\": 9, \"col\": 2, \"rva\": 18446744073709551615}\n"
            "      ]\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"empty\",\n"
            "      \"start_rva\": 0,\n"
            "      \"end_rva\": 0,\n"
            "      \"frame_size\": 0,\n"
            "      \"locals\": [],\n"
            "      \"sequence_points\": [\n"
            "      ]\n"
            "    }\n"
            "  ],\n"
            "  \"globals\": []\n"
            "}\n");
}

TEST(DriverDebugManifest, Failures) {
  comp_status s{};
  arena a{};
  ASSERT_OK(arena_init(&s, &a, 4096));
  debug_manifest m{};
  // Code 2 marks a refused argument, code 4 a file that could not be opened or written.
  EXPECT_EQ(debug_manifest_init(&s, nullptr, &a).code, 2u);
  EXPECT_EQ(debug_manifest_init(&s, &m, nullptr).code, 2u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "debug_manifest_init");
  ASSERT_OK(debug_manifest_init(&s, &m, &a));
  EXPECT_EQ(debug_manifest_add_source(nullptr, sv("a"), sv("c")), nullptr);
  EXPECT_EQ(debug_manifest_add_procedure(nullptr, sv("f")), nullptr);
  EXPECT_EQ(debug_manifest_add_sequence_point(&s, nullptr, 1, 1, 1, 0).code, 2u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "debug_manifest_add_seq_pt");
  EXPECT_EQ(debug_manifest_write(&s, nullptr, sv("x.json")).code, 2u);
  // A null path and an empty one are refused as arguments, before they could count as a failed
  // open.
  EXPECT_EQ(debug_manifest_write(&s, &m, string_view{nullptr, 0}).code, 2u);
  EXPECT_EQ(debug_manifest_write(&s, &m, sv("")).code, 2u);
  EXPECT_EQ(debug_manifest_write(&s, &m, sv("/nonexistent-dir/m.json")).code, 4u);
  // The open's own failure comes back: the path, the reason and its errno.
  EXPECT_EQ(std::string(s.message.data, s.message.length),
            "error: cannot open '/nonexistent-dir/m.json': " + std::string(std::strerror(ENOENT)));
  EXPECT_EQ(s.detail, static_cast<u32>(ENOENT));
  // A write that fails after the open is not reported as success.
  for (int i = 0; i < 2000; ++i) debug_manifest_add_procedure(&m, sv("a_procedure_with_a_long_name"));
  // On Linux /dev/full opens normally and fails writes with ENOSPC, so the error can only come
  // from the writing or closing. The 2000 names alone make 56,000 bytes.
  EXPECT_EQ(debug_manifest_write(&s, &m, sv("/dev/full")).code, 4u);
  debug_manifest_dispose(&m);
  debug_manifest_dispose(nullptr);
  arena_dispose(&a);
}

}  // namespace
}  // namespace korvex
