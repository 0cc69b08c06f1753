// MEMORY, GLOBAL memory-block, POKE$ / POKE statements and ASMDATA blocks.
#include "pb_lib_test_support.h"

#include <cstring>

namespace korvex::test {
namespace {

using PbLibMemory = PbLibCaseFixture;
using calls = std::vector<std::string>;

TEST_F(PbLibMemory, StatementsAndTheirCalls) {
  const pb_lib_case cases[] = {
      {"MEMORY FILL 4096, 16, 0", {"memset"}, "memset,4096,0,16"},
      {"MEMORY FILL 4096, 16, 0, nonsense +", {"memset"}, "memset,4096,0,16"},
      {"MEMORY FILL 4096, 16", {}, nullptr},
      {"MEMORY FILL 4096, , 0", {}, nullptr},
      {"MEMORY COPY 100 TO 200, 8", {"memcpy"}, "memcpy,200,100,8"},
      {"memory copy 100 to 200", {"memcpy"}, "memcpy,200,100,0"},
      {"MEMORY COPY 100,200,8", {}, nullptr},
      {"MEMORY SWAP 100, 200, 4", {"malloc", "memcpy", "memcpy", "memcpy", "free"}, "memcpy,100,200,4"},
      {"GLOBAL FREE 5", {"bestof_global_free"}, "bestof_global_free,5"},
      {"GLOBAL ALLOC 64", {"bestof_global_alloc"}, "bestof_global_alloc,64"},
      {"GLOBAL FLAGS 7", {"bestof_global_flags"}, "bestof_global_flags,7"},
      {"POKE$ 4096, \"hi\"", {"bestof_poke_str"}, "bestof_poke_str,v"},
      {"POKE 4096, 5", {}, ",5\n"},
      {"POKE (4096, 5)", {}, ",5\n"},
      // A type word narrows the value to its width (a cast before the store).
      {"POKE BYTE, 4096, 5", {}, "cast -> 2 5\n    store v1,v2\n"},
      {"POKE DOUBLE, 4096, 2.75", {}, "store v1,2.75\n"},
      {"POKE SINGLE, 4096, 2.75", {}, "cast -> 2 2.75\n    store v1,v2\n"},
      // CUR writes the amount times 10000, whole numbers too.
      {"POKE CUR, 4096, 1.5", {}, "store v1,15000\n"},
      {"POKE CUR, 4096, 2", {}, "store v1,20000\n"},
      {"POKE EXT, 4096, 2.75", {}, "store v1,2.75\n    gep -> 2 v1,8\n    store v2,0\n"},
      {"POKE BYTE 4096, 5", {}, nullptr},
  };
  check_lowered("", cases);
}

TEST_F(PbLibMemory, SwapGoesThroughOneTemporaryBlock) {
  pb_lib_result r = run("MEMORY SWAP 100, 200, 4");
  ASSERT_EQ(r.calls.size(), 5u);
  u64 at = r.ir.find("call -> ");
  ASSERT_NE(at, std::string::npos);
  u64 id_start = at + 8;
  std::string temp = "v" + r.ir.substr(id_start, r.ir.find(' ', id_start) - id_start);
  EXPECT_NE(r.ir.find("memcpy," + temp + ",100,4"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("memcpy,200," + temp + ",4"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("free," + temp), std::string::npos) << r.ir;
}

TEST_F(PbLibMemory, PokeStoresTheIntegerThroughACastAddress) {
  pb_lib_result r = run("POKE 4096, 5");
  EXPECT_EQ(pb_lib_count(r.ir, "cast"), 1u) << r.ir;
  EXPECT_EQ(pb_lib_count(r.ir, "store "), 1u) << r.ir;
}

TEST_F(PbLibMemory, PokeStringOfAnIntegerIsReported) {
  pb_lib_result r = run("POKE$ 4096, 65");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "1:1: expression is not a pointer/string value supported by native PB V7");
  EXPECT_TRUE(r.calls.empty());
}

TEST_F(PbLibMemory, AsmdataBlocksCollectBytesAndEmitNothing) {
  pb_lib_result r = run(
      "ASMDATA table\n"
      "db 1, -1, 256\n"
      "dw 258\n"
      "DD 1\n"
      "dq -2\n"
      "db 1,,2\n"
      "db 1, x, 2\n"
      "db &H10\n"
      "db 5 ' five\n"
      "db7\n"
      "db    7\n"
      "db 300\n"
      "dq 18446744073709551615\n"
      "PRINT x\n"
      "#ENDIF\n",
      true);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(ctx_.in_asmdata, 1);
  EXPECT_EQ(std::string(ctx_.asmdata_block.data, ctx_.asmdata_block.length), "table");
  const u8 expected[] = {0x01, 0xff, 0x00, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0xfe, 0xff, 0xff, 0xff,
                         0xff, 0xff, 0xff, 0xff, 0x01, 0x02, 0x01, 0x02, 0x05, 0x07,
                         0x2c, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  ASSERT_EQ(ctx_.asmdata.size, sizeof expected);
  EXPECT_EQ(std::memcmp(ctx_.asmdata.data, expected, sizeof expected), 0);
}

TEST_F(PbLibMemory, EndAsmdataClosesWhateverBlanksStandBetween) {
  pb_lib_result r = run("ASMDATA t\ndb 1\nEND  ASMDATA\nPRINT 1", true);
  EXPECT_EQ(ctx_.in_asmdata, 0);
  EXPECT_EQ(r.calls, (calls{"bestof_console_write_i64", "bestof_console_writeln"}));
}

}  // namespace
}  // namespace korvex::test
