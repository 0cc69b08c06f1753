// The fixup table and the whole-program encoding pass.
#include <gtest/gtest.h>

#include "assembler/asm_fixture.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// A symbol map of the kind fixup_table_apply looks labels up in. The map is set up on the arena,
// so the arena is initialised first and released last.
struct label_map {
  arena a{};
  hash_map map{};
  label_map() {
    comp_status s;
    EXPECT_OK(arena_init(&s, &a, 0));
    EXPECT_OK(hash_map_init(&s, &map, &a, 16));
  }
  // The map goes before the arena that was handed to it.
  ~label_map() {
    hash_map_dispose(&map);
    arena_dispose(&a);
  }
  // Values are stored one higher than the offset, so a label at offset 0 is held as 1 and not as
  // 0. fixup_table_apply takes the one off again, as the first case of FixupTable.Apply shows with
  // target 0.
  void put(const char* name, u64 offset) {
    comp_status s;
    string_view key = sv(name);
    ASSERT_OK(hash_map_put(&s, &map, &key, offset + 1));
  }
};

// Applies one fixup to a buffer of `size` zero bytes.
comp_status apply_one(u32 kind, u64 offset, i64 addend, u64 target, u64 size, std::vector<u8>* out,
                      const char* symbol = "L") {
  // Only "L" is defined, so passing another symbol name tests the lookup failure.
  label_map labels;
  labels.put("L", target);
  comp_status s;
  fixup_table table;
  EXPECT_OK(fixup_table_init(&s, &table, nullptr));
  asm_fixup f{kind, offset, sv(symbol), addend, {}};
  EXPECT_OK(fixup_table_add(&s, &table, &f));
  byte_buffer code{};
  EXPECT_OK(byte_buffer_init(&s, &code, nullptr, size));
  std::vector<u8> zeros(size, 0);
  // data() of an empty vector may be null, so a size of 0 appends nothing.
  if (size) { EXPECT_OK(byte_buffer_append(&s, &code, zeros.data(), size)); }
  s = fixup_table_apply(&s, &table, &code, &labels.map);
  // The bytes are copied before the buffer is released, whether or not the apply step succeeded.
  if (out) out->assign(code.data, code.data + code.size);
  byte_buffer_dispose(&code);
  fixup_table_dispose(&table);
  // Callers read the message of this status after the table, the buffer and the labels are gone,
  // so it must not point into them.
  return s;
}

TEST(FixupTable, Apply) {
  std::vector<u8> bytes;
  // The field takes bytes 1 to 4 and the distance counts from its end: 0 - 5 = -5, which is FB FF
  // FF FF.
  comp_status s = apply_one(ASM_FIXUP_REL32, 1, 0, 0, 5, &bytes);
  ASSERT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(hex_bytes(bytes), "00 FB FF FF FF");
  // An absolute field holds target plus addend: 16 + 4 = 20, or 14 in hex.
  s = apply_one(ASM_FIXUP_ABS32, 0, 4, 16, 4, &bytes);
  EXPECT_EQ(hex_bytes(bytes), "14 00 00 00");
  s = apply_one(ASM_FIXUP_ABS64, 0, 0, 0x20, 8, &bytes);
  EXPECT_EQ(hex_bytes(bytes), "20 00 00 00 00 00 00 00");
  s = apply_one(ASM_FIXUP_REL8, 0, 0, 128, 200, &bytes);  // distance 127
  EXPECT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(bytes[0], 127);
  s = apply_one(ASM_FIXUP_REL8, 0, 0, 129, 200, nullptr);  // distance 128
  EXPECT_EQ(s.code, STATUS_ENCODING);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "rel8 out of range");
  // The distance is 0x100000000 - 4 = 0xFFFFFFFC, above the signed 32-bit limit of 0x7FFFFFFF.
  s = apply_one(ASM_FIXUP_REL32, 0, 0, 0x100000000ull, 4, nullptr);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "rel32 out of range");
  const std::pair<u32, const char*> ranges[] = {{ASM_FIXUP_REL8, "rel8 patch range"},
                                                {ASM_FIXUP_REL32, "rel32 patch range"},
                                                {ASM_FIXUP_ABS32, "abs32 patch range"},
                                                {ASM_FIXUP_SECREL, "abs32 patch range"},
                                                {ASM_FIXUP_ABS64, "abs64 patch range"}};
  for (const auto& [kind, message] : ranges) {
    // At offset 2 of 4 bytes the wider fields run past the end, but a rel8 field still fits, so
    // that kind is tried again at offset 4. The target equals the offset, which keeps the distance
    // small, so the error can only be about the patch range.
    s = apply_one(kind, 2, 0, 2, 4, nullptr);
    if (kind == ASM_FIXUP_REL8) s = apply_one(kind, 4, 0, 4, 4, nullptr);
    EXPECT_EQ(s.code, STATUS_ENCODING) << kind;
    EXPECT_EQ(std::string(s.message.data, s.message.length), message) << kind;
  }
  // An unknown symbol fails even when its kind would be skipped.
  s = apply_one(0, 0, 0, 0, 4, nullptr, "missing");
  EXPECT_EQ(s.code, STATUS_NOT_FOUND);
  // A kind that is not known is skipped without an error when its symbol exists, and the buffer
  // stays as it was.
  s = apply_one(7, 0, 0, 0, 4, &bytes);
  EXPECT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(hex_bytes(bytes), "00 00 00 00");
}

TEST(FixupTable, WritesAreBoundsChecked) {
  comp_status s;
  byte_buffer b{};
  ASSERT_OK(byte_buffer_init(&s, &b, nullptr, 4));
  u8 zeros[4] = {};
  ASSERT_OK(byte_buffer_append(&s, &b, zeros, 4));
  EXPECT_TRUE(fixup_write_u32(&b, 0, 0x01020304));
  EXPECT_FALSE(fixup_write_u32(&b, 1, 1));
  EXPECT_FALSE(fixup_write_u64(&b, 0, 1));
  // With this offset, offset + 1 wraps to 0, so a check written as a plain sum would let the write
  // through.
  EXPECT_FALSE(fixup_write_u8(&b, ~0ull, 1));
  EXPECT_FALSE(fixup_write_u8(nullptr, 0, 1));
  // The low byte of 0x01020304 comes first. That it is still 4 also shows that the refused writes
  // at offsets 0 and 1 left this byte alone.
  EXPECT_EQ(b.data[0], 4);
  byte_buffer_dispose(&b);
}

struct pass_result {
  comp_status status;
  std::vector<u8> code;
  // The fixups left in the table after the pass, those whose symbols the program does not define.
  std::vector<std::string> kept;  // "symbol@offset"
};

// Parses and encodes a whole program. A parse error is returned in the status with the other
// fields empty, so tests check the status first.
pass_result run_pass(const std::string& text) {
  pass_result r{};
  asm_fixture f(text);
  r.status = f.parse();
  if (!comp_status_is_ok(&r.status)) return r;
  assembler_encoder encoder;
  EXPECT_OK(assembler_encoder_init(&r.status, &encoder, &f.a, &f.sink));
  asm_encoded_program out{};
  r.status = assembler_encode_program(&r.status, &encoder, &f.program, &out);
  if (comp_status_is_ok(&r.status)) {
    r.code.assign(out.code.data, out.code.data + out.code.size);
    for (u64 i = 0; i < out.fixups.fixups.count; ++i) {
      const asm_fixup* fx = vector_get<asm_fixup>(&out.fixups.fixups, i);
      // The names are copied into strings, because the table and the fixture both end with this
      // function.
      r.kept.push_back(std::string(fx->symbol.data, fx->symbol.length) + "@" + std::to_string(fx->offset));
    }
  }
  fixup_table_dispose(&out.fixups);
  assembler_encoder_dispose(&encoder);
  return r;
}

TEST(EncodingPass, LabelsDataAndAlignment) {
  pass_result r = run_pass("start:\n.text\n.global start\n");
  ASSERT_TRUE(comp_status_is_ok(&r.status));
  EXPECT_TRUE(r.code.empty());
  EXPECT_TRUE(r.kept.empty());

  r = run_pass("nop\nhere: jmp here\ncall elsewhere\n");
  ASSERT_TRUE(comp_status_is_ok(&r.status));
  // "here" is at 1 and the jump's field ends at 6, so it holds 1 - 6 = -5. The call starts at 6,
  // so its field is at 7; it stays zero and its fixup is kept.
  EXPECT_EQ(hex_bytes(r.code), "90 E9 FB FF FF FF E8 00 00 00 00");
  EXPECT_EQ(r.kept, std::vector<std::string>{"elsewhere@7"});

  r = run_pass(".data\nv: .byte 1, 2\n.dq v\n.dq outside\n.dw -1\n");
  ASSERT_TRUE(comp_status_is_ok(&r.status));
  // Both .dq fields read as zero, for different reasons: v is resolved to its offset 0, while
  // "outside" is not defined and stays as a fixup at 2 + 8 = 10.
  EXPECT_EQ(hex_bytes(r.code), "01 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF FF");
  EXPECT_EQ(r.kept, std::vector<std::string>{"outside@10"});

  // Padding in code is NOP bytes; in data zeros; a label on the align
  // statement gets the offset before the padding.
  r = run_pass("nop\nnop\nnop\nx: .align 8\n.data\n.byte 1\n.align 4\n.dq x\n");
  ASSERT_TRUE(comp_status_is_ok(&r.status));
  // x is 3, and five NOPs bring the code to 8. The data byte is at 8, three zeros bring the next
  // offset to 12, and .dq x stores 3.
  EXPECT_EQ(hex_bytes(r.code), "90 90 90 90 90 90 90 90 01 00 00 00 03 00 00 00 00 00 00 00");

  r = run_pass(".align\nnop\n");
  ASSERT_TRUE(comp_status_is_ok(&r.status));
  EXPECT_EQ(hex_bytes(r.code), "90");
}

TEST(EncodingPass, RipRelativeToOwnLabel) {
  // The displacement of an instruction with a trailing immediate still
  // addresses the label: 6 + 1 + 4 (cmp) = 11 bytes to the end, target 11.
  pass_result r = run_pass("cmp byte [rip + v], 7\nv: .byte 0\n");
  ASSERT_TRUE(comp_status_is_ok(&r.status));
  // The cmp has two opcode bytes, four of displacement and one of immediate, so v is at 7. The
  // field ends at 6 and the addend is -1 for the immediate: 7 - 6 - 1 = 0.
  EXPECT_EQ(hex_bytes(r.code), "80 3D 00 00 00 00 07 00");
}

TEST(EncodingPass, NullArguments) {
  comp_status s;
  s = assembler_encode_program(&s, nullptr, nullptr, nullptr);
  EXPECT_EQ(s.code, STATUS_INVALID_ARGUMENT);
  s = assembler_encoder_init(&s, nullptr, nullptr, nullptr);
  EXPECT_EQ(s.code, STATUS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace korvex::test
