/*
 * Checks how a machine function gets its stack frame, by comparing printed code and computed
 * numbers with exact expectations. Most tests build a function in a module_fixture and hand it to
 * lower(), which runs x64_frame_init, x64_frame_compute and x64_frame_lower_prolog_epilog in that
 * order and returns the text of the rewritten blocks. Compute settles the saved registers, slot
 * offsets and frame size; the lowering step then inserts prolog and epilog into the function
 * itself, so offsets and instructions can be read back from it afterwards. Tests of sizes and of
 * refused input stop after compute, since they need no code.
 */
#include "codegen/x64/machine_verify.h"
#include "codegen/x64/x64_frame.h"
#include "mir_test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using namespace mir_test;

// Rewrites f in place, so call it once per function and after its body is complete. The checks are
// the non-fatal EXPECT kind because fatal gtest assertions cannot be used in a function that
// returns a value.
std::string lower(machine_function* f, x64_frame* frame_out = nullptr) {
  x64_frame frame;
  comp_status s;
  EXPECT_OK(x64_frame_init(&s, &frame, nullptr));
  s = x64_frame_compute(&s, &frame, f);
  EXPECT_EQ(s.code, 0u);
  s = x64_frame_lower_prolog_epilog(&s, &frame, f);
  EXPECT_EQ(s.code, 0u);
  // The local frame is disposed below, so only these two plain numbers are handed out; the saved
  // register list never reaches the caller.
  if (frame_out) {
    frame_out->frame_size = frame.frame_size;
    frame_out->alignment = frame.alignment;
  }
  x64_frame_dispose(&frame);
  std::string text;
  // The "--" line closes each block, so an expected text also pins down which block an instruction
  // landed in.
  for (u64 b = 0; b < f->blocks.count; ++b) text += block_text(f, machine_function_block(f, b)) + "--\n";
  return text;
}

u32 add_slot(machine_function* f, u32 size, u32 align = 8) {
  comp_status s;
  u32 id = 0;
  EXPECT_OK(machine_function_add_stack_slot(&s, f, size, align, 0, &id));
  return id;
}

// Meaningful only after x64_frame_compute has run on f, and id must come from add_slot on the same
// function, as the lookup result is dereferenced directly.
i32 slot_offset(machine_function* f, u32 id) { return machine_function_find_stack_slot(f, id)->offset; }

// Only volatile registers are used and there is no slot, call or rbp access, so nothing calls for
// a frame and the text must come out untouched.
TEST(Frame, LeafWithoutNeedsIsUnchanged) {
  module_fixture m;
  machine_function* f = m.function("leaf");
  machine_block* b = block(f, "");
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RCX)});
  emit(b, MACHINE_OP_ADD, {R(X64_REG_RAX), X(X64_REG_XMM0)});
  emit(b, MACHINE_OP_RET, {});
  EXPECT_EQ(lower(f), "    mov rax, rcx\n    add rax, xmm0\n    ret\n--\n");
}

// The 8-byte slot ends at rbp-8, but 16 bytes are allocated: rsp is 16-byte aligned once rbp is
// pushed, and the allocation must keep it so.
TEST(Frame, OneSlot) {
  module_fixture m;
  machine_function* f = m.function("f");
  u32 slot = add_slot(f, 8);
  machine_block* b = block(f, "");
  emit(b, MACHINE_OP_STORE, {S(slot), R(X64_REG_RCX)});
  emit(b, MACHINE_OP_RET, {});
  EXPECT_EQ(lower(f),
            "    push rbp\n    mov rbp, rsp\n    sub rsp, 16\n"
            "    mov [rbp-8], rcx\n"
            "    add rsp, 16\n    pop rbp\n    ret\n--\n");
}

TEST(Frame, SavedRegistersInFirstUseOrderAndEveryReturn) {
  module_fixture m;
  machine_function* f = m.function("f");
  u32 a = add_slot(f, 8), b = add_slot(f, 8), c = add_slot(f, 8);
  machine_block* b0 = block(f, "");
  emit(b0, MACHINE_OP_MOV, {R(X64_REG_RBX), S(a)});
  emit(b0, MACHINE_OP_MOV, {R(X64_REG_R12), R(X64_REG_RBP)});
  // A second write to rbx must not lead to a second push.
  emit(b0, MACHINE_OP_MOV, {R(X64_REG_RBX), R(X64_REG_R12)});
  emit(b0, MACHINE_OP_JCC, {L("two")}, X64_CC_E);
  emit(b0, MACHINE_OP_RET, {});
  machine_block* b1 = block(f, "two");
  emit(b1, MACHINE_OP_STORE, {S(c), R(X64_REG_RBX)});
  emit(b1, MACHINE_OP_RET, {});
  x64_frame frame{};
  std::string text = lower(f, &frame);
  // The two pushes take 16 bytes and fill rbp-8 and rbp-16, so slots start at -24. Pushes and
  // slots make 16 + 24 = 40, rounded up to 48, which leaves 32 to subtract. Slot b is never used
  // but still keeps its place.
  EXPECT_EQ(frame.frame_size, 32u);
  EXPECT_EQ(slot_offset(f, a), -24);
  EXPECT_EQ(slot_offset(f, b), -32);
  EXPECT_EQ(slot_offset(f, c), -40);
  const char* epilog = "    add rsp, 32\n    pop r12\n    pop rbx\n    pop rbp\n    ret\n";
  EXPECT_EQ(text, std::string("    push rbp\n    mov rbp, rsp\n    push rbx\n    push r12\n    sub rsp, 32\n") +
                      "    mov rbx, [rbp-24]\n    mov r12, rbp\n    mov rbx, r12\n    je two\n" + epilog + "--\n" +
                      "    mov [rbp-40], rbx\n" + epilog + "--\n");
}

// The prolog goes before a long entry block and the epilog before each of
// its rets, the body keeping its order between them, whether its list grows
// in place or moves to more room.
TEST(Frame, EveryReturnOfALongBlockGetsTheEpilog) {
  for (u32 body : {1u, 40u}) {
    module_fixture m;
    machine_function* f = m.function("f");
    u32 slot = add_slot(f, 8);
    machine_block* b = block(f, "");
    std::string text = "    push rbp\n    mov rbp, rsp\n    sub rsp, 16\n";
    const char* epilog = "    add rsp, 16\n    pop rbp\n    ret\n";
    for (u32 r = 0; r < 3; ++r) {
      for (u32 k = 0; k < body; ++k) {
        // The stored numbers differ across the whole block, as k stays below 100, so a lost,
        // repeated or moved instruction shows in the text.
        emit(b, MACHINE_OP_STORE, {S(slot), I(r * 100 + k)});
        text += "    mov [rbp-8], " + std::to_string(r * 100 + k) + "\n";
      }
      emit(b, MACHINE_OP_RET, {});
      text += epilog;
    }
    // Code after the last ret must survive as well, and it gets no epilog because no ret follows
    // it.
    emit(b, MACHINE_OP_STORE, {S(slot), R(X64_REG_RCX)});
    text += "    mov [rbp-8], rcx\n--\n";
    EXPECT_EQ(lower(f), text) << body;
  }
}

TEST(Frame, SizesAndOffsets) {
  struct row {
    std::vector<u32> saved_users;
    std::vector<std::pair<u32, u32>> slots;  // size, align
    // What is subtracted from rsp after the pushes, chosen so that pushes plus this are a multiple
    // of 16. Three saved registers and no slots give 24 + 8 = 32, hence 8.
    u32 frame_size;
    // Relative to rbp, in the order the slots were added; each slot's far end is rounded up to its
    // alignment. For {8, 8}, {20, 16}, {16, 16} the ends are 8, then 28 rounded to 32, then 48. A
    // slot of size and alignment 0 still takes 8 bytes.
    std::vector<i32> offsets;
  } rows[] = {
      {{X64_REG_RBX}, {{8, 8}}, 8, {-16}},
      {{X64_REG_RBX, X64_REG_RSI}, {{8, 8}, {8, 8}, {8, 8}}, 32, {-24, -32, -40}},
      {{X64_REG_RBX, X64_REG_RSI, X64_REG_RDI}, {}, 8, {}},
      {{}, {{12, 8}, {8, 8}}, 32, {-16, -24}},
      {{}, {{0, 0}, {1, 1}, {4, 4}}, 16, {-8, -9, -16}},
      // A slot that asks for 16 bytes starts on a 16-byte boundary below
      // rbp, whatever the registers saved above it and the sizes before it.
      {{X64_REG_RBX}, {{24, 16}}, 40, {-48}},
      {{X64_REG_RBX}, {{8, 8}, {24, 16}}, 40, {-24, -48}},
      {{}, {{8, 8}, {20, 16}, {16, 16}}, 48, {-8, -32, -48}},
  };
  for (const row& r : rows) {
    module_fixture m;
    machine_function* f = m.function("f");
    std::vector<u32> ids;
    for (auto [size, align] : r.slots) ids.push_back(add_slot(f, size, align));
    machine_block* b = block(f, "");
    // Writing a register is what makes it need saving; the value does not matter.
    for (u32 reg : r.saved_users) emit(b, MACHINE_OP_MOV, {R(reg), I(0)});
    x64_frame frame;
    comp_status s;
    ASSERT_OK(x64_frame_init(&s, &frame, nullptr));
    ASSERT_OK(x64_frame_compute(&s, &frame, f));
    EXPECT_EQ(frame.frame_size, r.frame_size);
    EXPECT_EQ(frame.saved_regs.count, r.saved_users.size());
    for (u64 i = 0; i < ids.size(); ++i) EXPECT_EQ(slot_offset(f, ids[i]), r.offsets[i]);
    x64_frame_dispose(&frame);
  }
}

TEST(Frame, DynamicAllocationRestoresRspFromRbp) {
  for (bool saved : {false, true}) {
    module_fixture m;
    machine_function* f = m.function("f");
    f->flags |= MACHINE_FUNCTION_DYNAMIC_STACK;
    machine_block* b = block(f, "");
    if (saved) emit(b, MACHINE_OP_MOV, {R(X64_REG_RBX), R(X64_REG_RSP)});
    emit(b, MACHINE_OP_RET, {});
    std::string text = lower(f);
    // The body may have moved rsp by an unknown amount, so adding the frame size back would not
    // work. The epilog goes back to rbp and then down 8 bytes, to where rbx was pushed, before
    // popping. With nothing saved, that second step drops out.
    if (saved) {
      EXPECT_EQ(text,
                "    push rbp\n    mov rbp, rsp\n    push rbx\n    sub rsp, 8\n    mov rbx, rsp\n"
                "    mov rsp, rbp\n    sub rsp, 8\n    pop rbx\n    pop rbp\n    ret\n--\n");
    } else {
      EXPECT_EQ(text, "    push rbp\n    mov rbp, rsp\n    mov rsp, rbp\n    pop rbp\n    ret\n--\n");
    }
  }
}

// A function that calls, or reads a stack parameter through rbp, gets an
// aligned rbp frame even with nothing else to keep.
TEST(Frame, CallsAndStackParametersGetAFrame) {
  {
    module_fixture m;
    machine_function* f = m.function("caller");
    machine_block* b = block(f, "");
    // The body's own adjustment for the call stays as written; with no slots or saved registers
    // the prolog adds no sub of its own.
    emit(b, MACHINE_OP_SUB, {R(X64_REG_RSP), I(32)});
    emit(b, MACHINE_OP_CALL, {Sym("g")});
    emit(b, MACHINE_OP_ADD, {R(X64_REG_RSP), I(32)});
    emit(b, MACHINE_OP_RET, {});
    EXPECT_EQ(lower(f),
              "    push rbp\n    mov rbp, rsp\n    sub rsp, 32\n    call g\n    add rsp, 32\n    pop rbp\n    ret\n--\n");
  }
  {
    module_fixture m;
    machine_function* f = m.function("fifth");
    machine_block* b = block(f, "");
    // In the Windows x64 convention the fifth argument lies above the saved rbp (8), the return
    // address (8) and the 32 bytes of home space: 48 from rbp.
    emit(b, MACHINE_OP_LOAD, {R(X64_REG_RAX), M(X64_REG_RBP, 48)});
    emit(b, MACHINE_OP_RET, {});
    EXPECT_EQ(lower(f), "    push rbp\n    mov rbp, rsp\n    mov rax, [rbp+48]\n    pop rbp\n    ret\n--\n");
  }
}

TEST(Frame, LargeFramesTouchEveryPage) {
  module_fixture m;
  machine_function* f = m.function("big");
  add_slot(f, 9000);
  machine_block* b = block(f, "");
  emit(b, MACHINE_OP_RET, {});
  std::string text = lower(f);
  // 9000 rounds up to 9008, split as 4096 + 4096 + 816. Each full page is read right after rsp
  // moves onto it, so guard pages are reached in order; the epilog releases everything in one add.
  EXPECT_EQ(text,
            "    push rbp\n    mov rbp, rsp\n"
            "    sub rsp, 4096\n    mov rax, [rsp]\n"
            "    sub rsp, 4096\n    mov rax, [rsp]\n"
            "    sub rsp, 816\n"
            "    add rsp, 9008\n    pop rbp\n    ret\n--\n");
  comp_status s;
  s = machine_verify_function(&s, f);
  EXPECT_EQ(s.code, 0u);
  // Every instruction made by frame layout is marked as such.
  for (u64 i = 0; i < b->instructions.count; ++i) {
    u32 op = instr_at(b, i)->opcode;
    // The ret is the one instruction the test emitted itself, so all others here come from the
    // lowering.
    if (op != MACHINE_OP_RET) {
      EXPECT_TRUE(instr_at(b, i)->cond & MACHINE_COND_FRAME) << i;
    }
  }
}

// A function that asks for a stack check gets it before anything of its
// frame: the bytes compared are the pushes of rbp and the saved registers,
// the allocation and the reserve asked for. A function without a frame uses
// no stack of its own and gets none.
TEST(Frame, AStackCheckComesFirstAndCountsTheWholeFrame) {
  module_fixture m;
  machine_function* f = m.function("deep");
  f->stack_overflow = sv("overflow");
  f->stack_reserve = 4096;
  add_slot(f, 9000);
  machine_block* b = block(f, "");
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RBX), R(X64_REG_RCX)});
  emit(b, MACHINE_OP_RET, {});
  x64_frame frame{};
  std::string text = lower(f, &frame);
  // With rbx pushed, 8 + 9000 is already a multiple of 16, so frame_size comes to 9000 and the sum
  // to 8 + 8 + 9000 + 4096 = 13112.
  const u64 bytes = 8 + 8 + frame.frame_size + 4096;
  // Cutting at the first push rbp isolates the check and shows that it runs before rsp has moved.
  EXPECT_EQ(text.substr(0, text.find("    push rbp")), "    mov r11, gs:[0x1478]\n    add r11, " +
                                                        std::to_string(bytes) + "\n    cmp rsp, r11\n    jb overflow\n");
  EXPECT_TRUE(instr_at(b, 0)->cond & MACHINE_COND_FRAME);
  comp_status s;
  s = machine_verify_function(&s, f);
  EXPECT_EQ(s.code, 0u);

  machine_function* leaf = m.function("leaf");
  leaf->stack_overflow = sv("overflow");
  leaf->stack_reserve = 4096;
  machine_block* lb = block(leaf, "");
  emit(lb, MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RCX)});
  emit(lb, MACHINE_OP_RET, {});
  EXPECT_EQ(lower(leaf), "    mov rax, rcx\n    ret\n--\n");
}

TEST(Frame, OversizedFramesAreRefused) {
  module_fixture m;
  machine_function* f = m.function("huge");
  // Together the slots take 0x60000000 bytes, which still fits a signed 32-bit offset, so the
  // refusal must come from a size limit and not from a wrapped sum.
  for (int i = 0; i < 3; ++i) add_slot(f, 0x20000000);
  block(f, "");
  x64_frame frame;
  comp_status s;
  ASSERT_OK(x64_frame_init(&s, &frame, nullptr));
  s = x64_frame_compute(&s, &frame, f);
  EXPECT_EQ(s.code, 8u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "stack frame too large");
  x64_frame_dispose(&frame);
}

TEST(Frame, Helpers) {
  EXPECT_EQ(frame_align_up(5, 8), 8u);
  // 12 is not a power of two, so rounding with a bit mask would give 16 here.
  EXPECT_EQ(frame_align_up(5, 12), 12u);
  EXPECT_EQ(frame_align_up(16, 16), 16u);
  // An alignment of 0 leaves the value as it is.
  EXPECT_EQ(frame_align_up(5, 0), 5u);
  EXPECT_TRUE(frame_is_nonvolatile_reg(X64_REG_RDI));
  // The prolog already pushes rbp itself, so counting it among the registers to save would push it
  // twice.
  EXPECT_FALSE(frame_is_nonvolatile_reg(X64_REG_RBP));
  EXPECT_FALSE(frame_is_nonvolatile_reg(X64_REG_R8));
  comp_status s;
  EXPECT_EQ(x64_frame_compute(&s, nullptr, nullptr).code, 2u);
  EXPECT_TRUE(sv_equal(s.message, sv("x64_frame_compute")));
}

}  // namespace
}  // namespace korvex
