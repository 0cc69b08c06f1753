// MEMORY, GLOBAL memory-block, POKE$ / POKE statements and ASMDATA blocks.
#include "pb_lib_test_support.h"

#include <cstring>

namespace korvex::test {
namespace {

using PbLibMemory = PbLibFixture;
using calls = std::vector<std::string>;
using texts = std::vector<std::string>;

// Where the statements write: raw memory at 4096, filled with
// kPbLibRawMemoryByte before each run.
constexpr u64 kPokeAddress = 4096;

// The bytes at kPokeAddress after a store of `value`'s `width` low bytes
// (none for width 0), then untouched memory up to 12 bytes.
std::vector<u8> poked(u64 value, int width) {
  std::vector<u8> out(12, kPbLibRawMemoryByte);
  for (int i = 0; i < width; ++i) out[i] = static_cast<u8>(value >> (8 * i));
  return out;
}

// Each statement is run (memory routines are recorded, not carried out):
// the calls it makes with their arguments, and the bytes a POKE leaves.
TEST_F(PbLibMemory, StatementsAndTheirEffects) {
  const std::string f64_275 = std::to_string(ir_interpreter::from_double(2.75));
  auto poke = [](const std::string& value, int code) {
    return texts{"bestof_poke_typed(4096, " + value + ", " + std::to_string(code) + ")"};
  };
  const struct {
    const char* statement;
    texts made;
    std::vector<u8> memory;
  } cases[] = {
      {"MEMORY FILL 4096, 16, 0", {"bestof_memory_fill(4096, 16, 0)"}, poked(0, 0)},
      {"MEMORY COPY 100 TO 200, 8", {"bestof_memory_copy(200, 100, 8)"}, poked(0, 0)},
      {"memory copy 100 to 200, 8", {"bestof_memory_copy(200, 100, 8)"}, poked(0, 0)},
      {"MEMORY COPY 100,200,8", {"bestof_memory_copy(200, 100, 8)"}, poked(0, 0)},
      {"GLOBAL FREE 5", {"bestof_global_free(5)"}, poked(0, 0)},
      {"GLOBAL ALLOC 64", {"bestof_global_alloc(64)"}, poked(0, 0)},
      {"GLOBAL FLAGS 7", {"bestof_global_flags(7)"}, poked(0, 0)},
      {"POKE$ 4096, \"hi\"", {"bestof_poke_str(4096, \"hi\")"}, poked(0, 0)},
      // POKE is a store without a call: 8 bytes of the integer value.
      {"POKE 4096, 5", {}, poked(5, 8)},
      {"POKE (4096, 5)", {}, poked(5, 8)},
      // A type word writes through the run time, as POKE(code, ...) does:
      // the word's code, and the value converted for its kind (a float as
      // its double's bits, a CUR as the amount times 10000).
      {"POKE BYTE, 4096, 5", poke("5", 1), poked(0, 0)},
      {"POKE DOUBLE, 4096, 2.75", poke(f64_275, 8), poked(0, 0)},
      {"POKE SINGLE, 4096, 2.75", poke(f64_275, 7), poked(0, 0)},
      {"POKE CUR, 4096, 1.5", poke("15000", 10), poked(0, 0)},
      {"POKE CUR, 4096, 2", poke("20000", 10), poked(0, 0)},
      {"POKE EXT, 4096, 2.75", poke(f64_275, 9), poked(0, 0)},
      // The comma after the type word may be left out.
      {"POKE BYTE 4096, 5", poke("5", 1), poked(0, 0)},
      {"POKE WORD 4096, 258", poke("258", 2), poked(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    raw_memory_end_ = 8192;
    pb_lib_result r = run(c.statement);
    EXPECT_TRUE(r.messages.empty()) << r.messages[0];
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
    pb_lib_execution e = execute();
    ASSERT_TRUE(e.ok) << e.error << r.ir;
    EXPECT_EQ(pb_lib_call_texts(e), c.made) << r.ir;
    const u8* at = &e.machine->memory[kPokeAddress];
    EXPECT_EQ(std::vector<u8>(at, at + 12), c.memory) << r.ir;
  }
}

// A memory statement short of an operand would copy, fill or swap nothing
// (or 0 bytes), and one with an operand too many would drop it: refused at
// its line, naming the form and the operand.
TEST_F(PbLibMemory, StatementsShortOfAnOperandAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"MEMORY FILL 4096, 16, 65, 99", "1:1: MEMORY FILL takes three operands: address, count, value '99'"},
      {"MEMORY SWAP 100, 200, 8, 1 + 2", "1:1: MEMORY SWAP takes three operands: first, second, count '1 + 2'"},
      {"MEMORY FILL 4096, 16", "1:1: MEMORY FILL requires address, count, value '4096, 16'"},
      {"MEMORY FILL 4096, , 0", "1:1: MEMORY FILL requires address, count, value '4096, , 0'"},
      {"MEMORY SWAP 100, 200", "1:1: MEMORY SWAP requires first, second, count '100, 200'"},
      {"memory copy 100 to 200", "1:1: MEMORY COPY requires source TO target, count or source, target, count"},
      {"MEMORY COPY 100 TO 200,", "1:1: MEMORY COPY requires source TO target, count or source, target, count"},
      {"POKE$ 4096", "1:1: POKE$ takes an address and a text '4096'"},
      {"POKE$ 4096 \"hi\"", "1:1: POKE$ takes an address and a text '4096 \"hi\"'"},
  };
  for (const auto& [statement, message] : cases) {
    SCOPED_TRACE(statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(statement);
    EXPECT_EQ(r.messages, std::vector<std::string>{message});
    EXPECT_TRUE(r.calls.empty()) << r.ir;
  }
}

TEST_F(PbLibMemory, SwapIsOneRunTimeCall) {
  pb_lib_result r = run("MEMORY SWAP 100, 200, 4");
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(pb_lib_call_texts(e), (texts{"bestof_memory_swap(100, 200, 4)"})) << r.ir;
}

// POKE is inline: one cast of the address, one store, no call.
TEST_F(PbLibMemory, PokeStoresTheIntegerThroughACastAddress) {
  pb_lib_result r = run("POKE 4096, 5");
  EXPECT_TRUE(r.calls.empty()) << r.ir;
  EXPECT_EQ(count_instructions(IR_OP_CAST), 1u) << r.ir;
  EXPECT_EQ(count_instructions(IR_OP_STORE), 1u) << r.ir;
}

TEST_F(PbLibMemory, PokeStringOfAnIntegerIsReported) {
  pb_lib_result r = run("POKE$ 4096, 65");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "1:1: expression must be a text here (STR$ makes a number a text) '65'");
  EXPECT_TRUE(r.calls.empty());
}

// No name of the program reaches an ASMDATA block's bytes: the block is
// refused once, at its first line, and its lines are taken up to END
// ASMDATA without a message each (statements, metastatements and bad
// directives among them).
TEST_F(PbLibMemory, AsmdataBlocksAreRefusedOnceAndTakeTheirLines) {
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
  EXPECT_EQ(r.messages, std::vector<std::string>{"1:1: ASMDATA is not supported: nothing in the program can reach "
                                                 "its bytes 'table'"});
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
  EXPECT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(ctx_.in_asmdata, 0);
  EXPECT_EQ(r.calls, (calls{"bestof_console_write_i64", "bestof_console_writeln"}));
}

}  // namespace
}  // namespace korvex::test
