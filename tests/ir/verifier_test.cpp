/*
 * Feeds the IR verifier functions that break one rule after another and compares its message with
 * the expected one. The helpers make operands and append instructions without checks, so a case
 * can build what a builder might refuse. The table holds a name, a build step and the expected
 * text, and the loop gives each case a new function, builds into it and verifies it. Later tests
 * cover whole modules, null arguments and very large result ids. Instructions and block edges are
 * recorded separately, so a case that needs consistent edges has to add them itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ir/optimizer.h"
#include "ir_test_helpers.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// The operand starts zeroed and just the kind and its matching field are set; blk and sym follow
// the same pattern.
ir_operand val(ir_value v) {
  ir_operand op{};
  op.kind = IR_OPERAND_VALUE;
  op.value = v;
  return op;
}
ir_operand blk(ir_basic_block* b) {
  ir_operand op{};
  op.kind = IR_OPERAND_BLOCK;
  op.block = b;
  return op;
}
ir_operand sym(const char* name) {
  ir_operand op{};
  op.kind = IR_OPERAND_SYMBOL;
  op.symbol = sv(name);
  return op;
}
// Makes a reference to a result id, not a definition. Nothing here looks for the id, so a case can
// name one that does not exist. The type belongs to the reference and is given apart from the one
// on the defining instruction.
ir_value temp(u32 id, ir_type t = ir_type_i64()) {
  ir_value v;
  return ir_value_make_temp(&v, id, &t);
}

// Appends an instruction with exactly the given fields, no checks.
void raw(ir_basic_block* b, u32 opcode, ir_type type, u32 id, std::vector<ir_operand> ops, u32 aux = 0) {
  ir_instruction ins;
  // Made as a plain nop first, so that the fields not overwritten below hold whatever
  // ir_instruction_make sets.
  ir_instruction_make(&ins, IR_OP_NOP, &type, nullptr);
  ins.opcode = static_cast<ir_opcode>(opcode);  // unknown numbers too, for the verifier to refuse
  ins.result_id = id;
  ins.aux = aux;
  comp_status s;
  for (const ir_operand& op : ops) ASSERT_OK(ir_instruction_add_operand(&s, &ins, &op));
  ASSERT_OK(ir_block_append(&s, b, &ins));
  ir_instruction_dispose(&ins);
}

// Records the edge on both sides, as the verifier demands. raw does not do this even for a branch,
// so a block with a phi needs this call. Cases about one-sided edges push to a single list by hand
// instead.
void edge(ir_basic_block* from, ir_basic_block* to) {
  comp_status s;
  ASSERT_OK(vector_push(&s, &from->successors, &to));
  ASSERT_OK(vector_push(&s, &to->predecessors, &from));
}

// The starting point of a case: a function f with one parameter by default and an empty entry
// block, which the verifier accepts as it is. What a case adds is therefore what gets refused.
struct shape {
  ir_fixture fx;
  ir_function* f;
  ir_basic_block* entry;
  explicit shape(ir_type ret = ir_type_i64(), int params = 1) {
    f = fx.function("f", ret, params);
    entry = fx.block(f, "entry");
  }
};

struct verifier_case {
  const char* name;
  std::function<void(shape&)> build;
  // Either "ok" or the full message, compared for equality and not as a part of it.
  const char* expected;
};

const ir_type I64 = ir_type_i64();
const ir_type V = ir_type_void();

// Built once, on the first call, and shared from then on. Many bodies lack a terminator yet expect
// another message: a nop with result id 3 and nothing after it must be refused for the id. So the
// order in which the verifier makes its checks is part of what the table pins.
const std::vector<verifier_case>& verifier_cases() {
  static const std::vector<verifier_case> cases = {
      {"valid function", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {val(ci(1))}); }, "ok"},
      {"empty block", [](shape&) {}, "ok"},
      {"duplicate id in two blocks",
       [](shape& s) {
         // Result ids are unique over the whole function, not per block. The edge and both
         // terminators are in order, which leaves id 5 as the one fault.
         ir_basic_block* b = s.fx.block(s.f, "b");
         raw(s.entry, IR_OP_ALLOCA, I64, 5, {});
         raw(s.entry, IR_OP_BR, V, 0, {blk(b)});
         edge(s.entry, b);
         raw(b, IR_OP_ALLOCA, I64, 5, {});
         raw(b, IR_OP_RET, V, 0, {val(ci(0))});
       },
       "IR verifier: duplicate result id"},
      {"use before definition in block is fine",
       [](shape& s) {
         // Id 2 is used one instruction before it is defined. The verifier asks that a definition
         // exists, not that it comes first. The address also has type i32, which is accepted for
         // the result of an alloca, though an i32 constant is refused as an address further down.
         raw(s.entry, IR_OP_LOAD, I64, 1, {val(temp(2, ir_type_i32()))});
         raw(s.entry, IR_OP_ALLOCA, ir_type_i32(), 2, {});
         raw(s.entry, IR_OP_RET, V, 0, {val(temp(1))});
       },
       "ok"},
      {"instruction after terminator",
       [](shape& s) {
         // The missing edge to b is no fault here, as a later case shows, so the nop behind the
         // branch is what gets refused.
         ir_basic_block* b = s.fx.block(s.f, "b");
         raw(s.entry, IR_OP_BR, V, 0, {blk(b)});
         raw(s.entry, IR_OP_NOP, V, 0, {});
       },
       "IR verifier: instruction after terminator"},
      {"no terminator", [](shape& s) { raw(s.entry, IR_OP_NOP, V, 0, {}); },
       "IR verifier: non-empty basic block has no terminator"},
      {"void with id", [](shape& s) { raw(s.entry, IR_OP_NOP, V, 3, {}); },
       "IR verifier: void instruction has result id"},
      {"non-void without id", [](shape& s) { raw(s.entry, IR_OP_ALLOCA, I64, 0, {}); },
       "IR verifier: non-void instruction has no result id"},
      {"undefined temp", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {val(temp(9))}); },
       "IR verifier: use of undefined temporary"},
      {"param out of range",
       [](shape& s) {
         // The function has one parameter, so index 0 is the last valid one and 1 is the nearest
         // that is out of range.
         ir_value p;
         ir_value_make_param(&p, 1, &I64);
         raw(s.entry, IR_OP_RET, V, 0, {val(p)});
       },
       "IR verifier: parameter reference out of range"},
      {"int constant of float type", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {val(ci(1, ir_type_f64()))}); },
       "IR verifier: integer constant has non-integer type"},
      {"float constant of int type", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {val(cf(1, I64))}); },
       "IR verifier: float constant has non-float type"},
      {"global without name", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {val(gv(""))}); },
       "IR verifier: global value has empty symbol name"},
      {"unknown value kind",
       [](shape& s) {
         // Starts from a sound constant and changes nothing but the kind, so that no other check
         // can answer first.
         ir_value v = ci(1);
         v.kind = static_cast<ir_value_kind>(9);
         raw(s.entry, IR_OP_RET, V, 0, {val(v)});
       },
       "IR verifier: unknown value kind"},
      {"branch target elsewhere",
       [](shape& s) {
         // The block exists, but in another function of the same module; a branch must stay within
         // its own function.
         ir_function* other = s.fx.function("other", V);
         ir_basic_block* foreign = s.fx.block(other, "x");
         raw(s.entry, IR_OP_BR, V, 0, {blk(foreign)});
       },
       "IR verifier: branch target not in function"},
      {"empty symbol", [](shape& s) { raw(s.entry, IR_OP_CALL, V, 0, {sym("")}); },
       "IR verifier: empty symbol operand"},
      {"unknown operand kind",
       [](shape& s) {
         // The callee in front is a good symbol, which leaves the second operand as the one at
         // fault.
         ir_operand op{};
         op.kind = static_cast<ir_operand_kind>(7);
         raw(s.entry, IR_OP_CALL, V, 0, {sym("f"), op});
       },
       "IR verifier: unknown operand kind"},
      {"operand count", [](shape& s) { raw(s.entry, IR_OP_ADD, I64, 1, {val(ci(1))}); },
       "IR verifier: invalid operand count"},
      {"arg not constant", [](shape& s) { raw(s.entry, IR_OP_ARG, I64, 1, {val(gv("x"))}); },
       "IR verifier: ARG index must be an integer constant"},
      {"arg -1", [](shape& s) { raw(s.entry, IR_OP_ARG, I64, 1, {val(ci(-1))}); }, "IR verifier: ARG index out of range"},
      {"const block operand", [](shape& s) { raw(s.entry, IR_OP_CONST, I64, 1, {blk(s.entry)}); },
       "IR verifier: CONST operand must be a value"},
      {"const type mismatch", [](shape& s) { raw(s.entry, IR_OP_CONST, I64, 1, {val(ci(1, ir_type_i32()))}); },
       "IR verifier: CONST result type does not match operand type"},
      {"binary with block", [](shape& s) { raw(s.entry, IR_OP_MUL, I64, 1, {val(ci(1)), blk(s.entry)}); },
       "IR verifier: binary operands must be values"},
      {"binary void-ish result", [](shape& s) { raw(s.entry, IR_OP_SUB, ir_type_make(static_cast<ir_type_kind>(9), 8, 0), 1, {val(ci(1)), val(ci(2))}); },
       "IR verifier: binary result type is not numeric"},
      {"load block", [](shape& s) { raw(s.entry, IR_OP_LOAD, I64, 1, {blk(s.entry)}); },
       "IR verifier: LOAD address is not a value"},
      {"load i32 constant", [](shape& s) { raw(s.entry, IR_OP_LOAD, I64, 1, {val(ci(8, ir_type_i32()))}); },
       "IR verifier: LOAD address is not pointer-like"},
      {"store block", [](shape& s) { raw(s.entry, IR_OP_STORE, V, 0, {val(ci(8)), blk(s.entry)}); },
       "IR verifier: STORE operands must be values"},
      {"store i32 address", [](shape& s) { raw(s.entry, IR_OP_STORE, V, 0, {val(ci(8, ir_type_i32())), val(ci(1))}); },
       "IR verifier: STORE address is not pointer-like"},
      {"store i64 address is fine",
       [](shape& s) {
         // An i64 constant counts as pointer-like and may serve as an address; the i32 one in the
         // case above may not.
         raw(s.entry, IR_OP_STORE, V, 0, {val(ci(8)), val(ci(1))});
         raw(s.entry, IR_OP_RET, V, 0, {val(ci(1))});
       },
       "ok"},
      {"dynamic alloca not ptr", [](shape& s) { raw(s.entry, IR_OP_ALLOCA_DYNAMIC, I64, 1, {val(ci(8))}); },
       "IR verifier: dynamic ALLOCA result must be pointer"},
      {"dynamic alloca block size", [](shape& s) { raw(s.entry, IR_OP_ALLOCA_DYNAMIC, ir_type_ptr(), 1, {blk(s.entry)}); },
       "IR verifier: dynamic ALLOCA size must be a value"},
      {"dynamic alloca float size", [](shape& s) { raw(s.entry, IR_OP_ALLOCA_DYNAMIC, ir_type_ptr(), 1, {val(cf(8))}); },
       "IR verifier: dynamic ALLOCA size must be integer-like"},
      {"stack.free with result", [](shape& s) { raw(s.entry, IR_OP_STACK_FREE, I64, 1, {val(ci(8))}); },
       "IR verifier: STACK_FREE must be void"},
      {"stack.free block", [](shape& s) { raw(s.entry, IR_OP_STACK_FREE, V, 0, {blk(s.entry)}); },
       "IR verifier: STACK_FREE size must be a value"},
      {"stack.free float", [](shape& s) { raw(s.entry, IR_OP_STACK_FREE, V, 0, {val(cf(8))}); },
       "IR verifier: STACK_FREE size must be integer-like"},
      {"lifetime marker of a slot is fine",
       [](shape& s) {
         // The accepted form: the marker's operand is the result of an alloca in the same
         // function.
         raw(s.entry, IR_OP_ALLOCA, ir_type_ptr(), 1, {});
         raw(s.entry, IR_OP_LIFETIME_START, V, 0, {val(temp(1, ir_type_ptr()))});
         raw(s.entry, IR_OP_LIFETIME_END, V, 0, {val(temp(1, ir_type_ptr()))});
         raw(s.entry, IR_OP_RET, V, 0, {val(ci(1))});
       },
       "ok"},
      {"lifetime marker of a gep",
       [](shape& s) {
         // The gep result has pointer type, so the type check alone would let it through. What
         // counts is the instruction that defines the id, and that must be an alloca.
         raw(s.entry, IR_OP_GEP, ir_type_ptr(), 1, {val(gv("g")), val(ci(8))});
         raw(s.entry, IR_OP_LIFETIME_END, V, 0, {val(temp(1, ir_type_ptr()))});
       },
       "IR verifier: lifetime marker must name a stack slot"},
      {"lifetime marker of a global", [](shape& s) { raw(s.entry, IR_OP_LIFETIME_START, V, 0, {val(gv("g"))}); },
       "IR verifier: lifetime marker must name a stack slot"},
      {"gep not ptr", [](shape& s) { raw(s.entry, IR_OP_GEP, I64, 1, {val(gv("g")), val(ci(8))}); },
       "IR verifier: GEP result must be pointer"},
      {"gep block", [](shape& s) { raw(s.entry, IR_OP_GEP, ir_type_ptr(), 1, {val(gv("g")), blk(s.entry)}); },
       "IR verifier: GEP operands must be values"},
      {"gep i32 base", [](shape& s) { raw(s.entry, IR_OP_GEP, ir_type_ptr(), 1, {val(ci(1, ir_type_i32())), val(ci(8))}); },
       "IR verifier: GEP base is not pointer-like"},
      {"cast block", [](shape& s) { raw(s.entry, IR_OP_CAST, I64, 1, {blk(s.entry)}); },
       "IR verifier: CAST operand must be value"},
      {"bitcast changing width", [](shape& s) { raw(s.entry, IR_OP_CAST, ir_type_i32(), 1, {val(cf(1))}, IR_AUX_BITCAST); },
       "IR verifier: BITCAST changes the width"},
      {"cmp not bool", [](shape& s) { raw(s.entry, IR_OP_CMP_EQ, I64, 1, {val(ci(1)), val(ci(1))}); },
       "IR verifier: CMP result must be i1"},
      {"cmp bool of 8 bits is fine",
       [](shape& s) {
         // The message speaks of i1, but a bool that is 8 bits wide passes as well: the kind
         // decides, not the width.
         raw(s.entry, IR_OP_CMP_EQ, ir_type_make(IR_TYPE_BOOL, 8, 0), 1, {val(ci(1)), val(ci(1))});
         raw(s.entry, IR_OP_RET, V, 0, {val(ci(1))});
       },
       "ok"},
      {"cmp block", [](shape& s) { raw(s.entry, IR_OP_CMP_NE, ir_type_bool(), 1, {val(ci(1)), blk(s.entry)}); },
       "IR verifier: CMP operands must be values"},
      {"call without callee", [](shape& s) { raw(s.entry, IR_OP_CALL, V, 0, {}); }, "IR verifier: invalid operand count"},
      {"call block callee", [](shape& s) { raw(s.entry, IR_OP_CALL, V, 0, {blk(s.entry)}); },
       "IR verifier: CALL callee must be symbol or value"},
      {"br value", [](shape& s) { raw(s.entry, IR_OP_BR, V, 0, {val(ci(1))}); }, "IR verifier: BR target must be block"},
      {"brcond malformed", [](shape& s) { raw(s.entry, IR_OP_BRCOND, V, 0, {val(ci(1)), val(ci(1)), blk(s.entry)}); },
       "IR verifier: BRCOND operands malformed"},
      {"brcond float", [](shape& s) { raw(s.entry, IR_OP_BRCOND, V, 0, {val(cf(1)), blk(s.entry), blk(s.entry)}); },
       "IR verifier: BRCOND condition must be integer-like"},
      {"void returns value", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {blk(s.entry)}); },
       "IR verifier: void function returns a value", },
      {"ret block", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {blk(s.entry)}); }, "IR verifier: RET operand must be value"},
      {"ret nothing", [](shape& s) { raw(s.entry, IR_OP_RET, V, 0, {}); },
       "IR verifier: non-void function returns without value"},
      {"phi odd", [](shape& s) { raw(s.entry, IR_OP_PHI, I64, 1, {val(ci(1))}); },
       "IR verifier: PHI operands must be value/block pairs"},
      {"phi count", [](shape& s) { raw(s.entry, IR_OP_PHI, I64, 1, {val(ci(1)), blk(s.entry)}); },
       "IR verifier: PHI incoming count does not match predecessor count"},
      {"phi pair malformed",
       [](shape& s) {
         // One pair for one predecessor, so the count is right; the block and the value are merely
         // swapped.
         ir_basic_block* b = s.fx.block(s.f, "b");
         raw(s.entry, IR_OP_BR, V, 0, {blk(b)});
         edge(s.entry, b);
         raw(b, IR_OP_PHI, I64, 1, {blk(s.entry), val(ci(1))});
       },
       "IR verifier: malformed PHI incoming pair"},
      {"phi not predecessor",
       [](shape& s) {
         // Again one pair for one predecessor, but the pair names b itself, and b is entered from
         // entry alone.
         ir_basic_block* b = s.fx.block(s.f, "b");
         raw(s.entry, IR_OP_BR, V, 0, {blk(b)});
         edge(s.entry, b);
         raw(b, IR_OP_PHI, I64, 1, {val(ci(1)), blk(b)});
       },
       "IR verifier: PHI incoming block is not a predecessor"},
      {"phi duplicate via brcond to one block",
       [](shape& s) {
         ir_basic_block* b = s.fx.block(s.f, "b");
         // The builder emits this branch, in contrast to the other cases, and it needs its
         // insertion point set first.
         s.fx.at(s.entry);
         ir_value t = ci(1, ir_type_bool());
         ASSERT_OK(ir_builder_emit_cond_branch(&s.fx.status, &s.fx.builder, &t, b, b, nullptr));
         // Both arms of the branch lead to b, and the phi gives 1 and 2 for the same predecessor.
         // Which of them applies on arrival from entry would be undecided, so a second pair for
         // one block is refused.
         raw(b, IR_OP_PHI, I64, 1, {val(ci(1)), blk(s.entry), val(ci(2)), blk(s.entry)});
         raw(b, IR_OP_RET, V, 0, {val(temp(1))});
       },
       "IR verifier: PHI has duplicate predecessor incoming"},
      {"unknown opcode", [](shape& s) { raw(s.entry, 77, V, 0, {}); }, "IR verifier: unknown opcode"},
      {"successor not in function",
       [](shape& s) {
         // edge links both sides, so the two lists agree and membership in the function is what
         // fails. Entry holds no instructions, which shows that edges are checked for empty blocks
         // too.
         ir_function* other = s.fx.function("other", V);
         ir_basic_block* foreign = s.fx.block(other, "x");
         edge(s.entry, foreign);
       },
       "IR verifier: successor is not in function"},
      {"successor edge mismatch",
       [](shape& s) {
         // Only the successor side is recorded: entry lists b, but b does not list entry.
         ir_basic_block* b = s.fx.block(s.f, "b");
         comp_status st;
         ASSERT_OK(vector_push(&st, &s.entry->successors, &b));
       },
       "IR verifier: successor/predecessor edge mismatch"},
      {"successor not named",
       [](shape& s) {
         // The lists of entry and c agree with each other, but the branch goes to b. A listed
         // successor has to be a target of the terminator.
         ir_basic_block* b = s.fx.block(s.f, "b");
         ir_basic_block* c = s.fx.block(s.f, "c");
         raw(s.entry, IR_OP_BR, V, 0, {blk(b)});
         edge(s.entry, c);
       },
       "IR verifier: successor not named by terminator"},
      {"br without listed edges is fine",
       [](shape& s) {
         // The opposite of the case before: a target that is not listed is accepted. The check
         // runs from the list to the terminator and not back.
         ir_basic_block* b = s.fx.block(s.f, "b");
         raw(s.entry, IR_OP_BR, V, 0, {blk(b)});
       },
       "ok"},
      {"predecessor not in function",
       [](shape& s) {
         // Pushed on the predecessor side alone; the foreign block's missing successor is not what
         // gets reported, as membership is checked first.
         ir_function* other = s.fx.function("other", V);
         ir_basic_block* foreign = s.fx.block(other, "x");
         comp_status st;
         ASSERT_OK(vector_push(&st, &s.entry->predecessors, &foreign));
       },
       "IR verifier: predecessor is not in function"},
      {"predecessor edge mismatch",
       [](shape& s) {
         // The mirror of the successor case: entry lists b as a predecessor, but b does not list
         // entry as a successor.
         ir_basic_block* b = s.fx.block(s.f, "b");
         comp_status st;
         ASSERT_OK(vector_push(&st, &s.entry->predecessors, &b));
       },
       "IR verifier: predecessor/successor edge mismatch"},
  };
  return cases;
}

TEST(IrVerifier, TableOfMalformedFunctions) {
  for (const verifier_case& c : verifier_cases()) {
    // One case needs a void function, and its expected message tells which. The text "non-void
    // function returns without value" does not contain the searched words, so that case keeps i64.
    // The case "ret block" has the same body as the void one and gets its own message through the
    // return type alone.
    bool void_function = std::string(c.expected).find("void function returns a value") != std::string::npos;
    shape s(void_function ? V : I64);
    c.build(s);
    std::string expected = c.expected;
    comp_status st;
    st = ir_verify_function(&st, s.f);
    // The message is read only after a failure, with its length, and success is mapped to the word
    // used in the table.
    std::string got = st.code == 0 ? "ok" : std::string(st.message.data, st.message.length);
    EXPECT_EQ(got, expected) << c.name;
    if (st.code != 0) {
      // All refusals share code 7 with detail 0, so the message is the one thing that tells them
      // apart.
      EXPECT_EQ(st.code, 7u) << c.name;
      EXPECT_EQ(st.detail, 0u) << c.name;
    }
  }
}

TEST(IrVerifier, ModuleChecksEveryFunctionAndNullArguments) {
  ir_fixture fx;
  // A function without blocks is a declaration and passes.
  fx.function("decl", ir_type_void());
  EXPECT_EQ(verify_message(&fx.module), "ok");
  // The good function stays first in the list, so the message proves that the verifier goes on
  // past it.
  ir_function* bad = fx.function("bad", ir_type_i64());
  raw(fx.block(bad, "entry"), IR_OP_NOP, V, 0, {});
  EXPECT_EQ(verify_message(&fx.module), "IR verifier: non-empty basic block has no terminator");
  comp_status st;
  // A null argument gives code 2, distinct from the 7 of malformed IR.
  EXPECT_EQ(ir_verify_module(&st, nullptr).code, 2u);
  EXPECT_EQ(ir_verify_function(&st, nullptr).code, 2u);
  ir_function* null_entry = nullptr;
  ASSERT_OK(vector_push(&st, &fx.module.functions, &null_entry));
  // Lowering the count hides the null entry from whatever walks the fixture's list later, its
  // disposal included.
  fx.module.functions.count--;  // keep disposal safe, check through a copy
  ir_module copy = fx.module;
  copy.functions.count = 0;
  // The copied struct still points at the fixture's storage, so it gets a list of its own before
  // anything is pushed. Without this the push would write into the fixture's list.
  ASSERT_OK(vector_init(&st, &copy.functions, nullptr, sizeof(ir_function*), 1));
  ASSERT_OK(vector_push(&st, &copy.functions, &null_entry));
  EXPECT_EQ(verify_message(&copy), "IR verifier: null function");
  // Disposes just the list made above; the other fields were copied from the fixture's module and
  // still belong to it.
  vector_dispose(&copy.functions);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

TEST(IrVerifier, HugeResultIdsNeedNoHugeTables) {
  shape s;
  // The id is 4,294,967,280. A table indexed by id would need that many entries for a function of
  // three instructions.
  raw(s.entry, IR_OP_ALLOCA, I64, 0xFFFFFFF0u, {});
  raw(s.entry, IR_OP_LOAD, I64, 7, {val(temp(0xFFFFFFF0u, ir_type_i32()))});
  raw(s.entry, IR_OP_RET, V, 0, {val(temp(7))});
  comp_status st;
  EXPECT_EQ(ir_verify_function(&st, s.f).code, 0u);
  // This lands behind the ret, so it breaks two rules at once: the id is taken and the block has
  // already ended. The duplicate id is the one reported.
  raw(s.entry, IR_OP_ALLOCA, I64, 0xFFFFFFF0u, {});
  st = ir_verify_function(&st, s.f);
  EXPECT_EQ(std::string(st.message.data), "IR verifier: duplicate result id");
  // The optimizer refuses such ids with a status instead of a huge table.
  EXPECT_EQ(optimizer_dce_function(&st, nullptr, s.f).code, 7u);
}

}  // namespace
}  // namespace korvex::test
