// Every mnemonic, alias and operand form of the instruction set, assembled by
// the system's assembler and by llvm-mc: the section bytes and relocations
// agree, or (where both encodings are valid but differ) the disassembly does.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "assembler/asm_fixture.h"
#include "assembler/encoder_encode.h"
#include "object/coff_reader.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// The index of a line in this list names its section, ".t" and the number, in both objects. A line
// has to be accepted by both assemblers, because they are given the list as one source and a
// single refusal fails the whole comparison. Its text up to the first space is taken as the
// mnemonic by the README test. ext_data and ext_code are not defined in that source, so the lines
// that use them leave relocations to compare.
const char* const instruction_cases[] = {
    "nop", "ret", "ret 8", "cqo", "cdq", "leave", "cbw", "cwde", "cdqe",
    "mfence", "lfence", "sfence", "cpuid", "rdtsc", "int3", "pause", "ud2",
    // push / pop
    "push rax", "push r12", "push ax", "push r9w", "push 5", "push -128", "push 1000", "push -2147483648",
    "push qword ptr [rax]", "push qword ptr [rip + ext_data]", "push word ptr [rbx]",
    "pop rbx", "pop r15", "pop ax", "pop qword ptr [rsp + 8]",
    // mov
    "mov eax, 1", "mov ax, 1", "mov al, 1", "mov ah, 1", "mov bh, -1", "mov spl, 1", "mov r8d, -1", "mov r15b, 200",
    "mov eax, 4294967295", "mov rax, 1", "mov rax, 0x123456789", "mov r11, -1",
    "mov byte ptr [rax], 1", "mov word ptr [rax], 1000", "mov dword ptr [rbx + 8], 5", "mov qword ptr [rsp + 32], 0",
    "mov qword ptr [rax], -1", "mov rax, rbx", "mov r9, r10", "mov eax, ecx", "mov al, sil", "mov ah, al",
    "mov cx, dx", "mov qword ptr [rax], rbx", "mov rax, qword ptr [rbx + rcx*8 + 16]", "mov r12, qword ptr [r13]",
    "mov rax, qword ptr [rip + ext_data + 8]", "mov dword ptr [rip + ext_data], 5", "mov cl, byte ptr [r13]",
    "mov byte ptr [rip + ext_data + 3], 7", "mov word ptr [r12 + 2], ax", "mov eax, dword ptr [0x1000]",
    "mov rax, qword ptr [rbx*8 + 16]", "mov rdx, qword ptr [rsp + rbx*2]", "mov rax, qword ptr [rbp]",
    "mov rax, qword ptr [rax + 127]", "mov rax, qword ptr [rax + 128]", "mov rax, qword ptr [rax - 129]",
    "mov qword ptr [r12 + r13*4 - 8], r14", "mov dh, byte ptr [rax]",
    // the scale before its index register, as llvm-objdump prints it
    "mov rax, qword ptr [rax + 8*rbx]", "lea rcx, [4*rsi + rdi + 16]", "mov eax, dword ptr [2*r12 - 8]",
    "add qword ptr [8*rcx + rdx + 8], 1",
    // lea
    "lea rax, [rip + ext_data]", "lea rcx, [rsp + 40]", "lea r8, [rax + rbx*2 - 8]", "lea r15, [rip + ext_data + 16]",
    // the widest displacements, and sums that come back into 32 signed bits
    "lea rax, [rax + 0x7fffffff]", "lea rax, [rax - 0x80000000]", "mov ecx, dword ptr [0x7fffffff]",
    "mov ecx, dword ptr [-0x80000000]", "mov rax, qword ptr [rbx + rcx*8 + 0x7fffffff]",
    "mov rax, qword ptr [rbx + rcx*8 - 0x80000000]", "mov rax, qword ptr [rcx*8 - 0x80000000]",
    "lea rax, [rip + 0x7fffffff]", "lea rax, [rip - 0x80000000]", "lea rax, [rax + 0x80000000 - 1]",
    "lea rax, [rip + ext_data - 0x80000000]", "mov dword ptr [rip + ext_data - 0x7ffffffc], 1",
    // arithmetic
    "add rax, 1", "add eax, 1000", "add al, 1", "add rax, rbx", "add rax, qword ptr [rbx]",
    "add qword ptr [rax], rbx", "add word ptr [rax], 300", "add bl, cl", "add ah, 3", "add r10b, dil",
    "sub rsp, 56", "sub eax, dword ptr [rip + ext_data]", "cmp rax, -1", "cmp byte ptr [rax], 128",
    "cmp dword ptr [rip + ext_data + 4], 100000", "and ecx, 255", "and rax, -16", "or r8, rdx", "or al, byte ptr [rsi]",
    "xor eax, eax", "xor r11d, r11d", "adc rdx, 0", "adc eax, ebx", "sbb rax, rcx", "sbb qword ptr [rdi], 1",
    "add ax, 4660", "cmp qword ptr [rax], 2147483647",
    // test
    "test rax, rax", "test al, 1", "test eax, 4096", "test qword ptr [rax], rbx", "test rbx, qword ptr [rax]",
    "test word ptr [rax], 5", "test cl, dl", "test rax, -1", "test byte ptr [rip + ext_data], 1",
    // imul
    "imul rax, rbx", "imul rax, 10", "imul rax, qword ptr [rbx], 1000", "imul ecx, edx, -3",
    "imul r8, qword ptr [rip + ext_data]", "imul ax, bx", "imul eax, dword ptr [rip + ext_data], 100000",
    "imul r9, r10, 300",
    // unary
    "idiv rcx", "idiv dword ptr [rax]", "div r8", "div bl", "mul byte ptr [rbx]", "mul rdx",
    "inc rax", "inc qword ptr [rax]", "inc byte ptr [rbx]", "dec ecx", "dec r12w", "not rax", "not dl",
    "neg r13", "neg dword ptr [rip + ext_data]",
    // branches
    "call ext_code", "call rax", "call r11", "call qword ptr [rip + ext_data]", "call qword ptr [rax + 8]",
    "jmp ext_code", "jmp rax", "jmp qword ptr [rax + 8]", "jmp r15",
    "je ext_code", "jz ext_code", "jne ext_code", "jnz ext_code", "jl ext_code", "jnge ext_code",
    "jle ext_code", "jng ext_code", "jg ext_code", "jnle ext_code", "jge ext_code", "jnl ext_code",
    "jb ext_code", "jc ext_code", "jnae ext_code", "jbe ext_code", "jna ext_code", "ja ext_code",
    "jnbe ext_code", "jae ext_code", "jnb ext_code", "jnc ext_code",
    // shifts and rotates
    "shl rax, 1", "shl rax, cl", "shl eax, 5", "shr r8, 63", "sar byte ptr [rax], 2", "sar dx, cl",
    "shl qword ptr [rip + ext_data], 3", "rol rax, 1", "ror ecx, cl", "rcl bl, 4", "rcr qword ptr [rbx], 1",
    "shr ah, 1",
    // setcc
    "seto al", "setno al", "setb al", "setc bl", "setnae cl", "setae dl", "setnb al", "setnc al", "sete al",
    "setz al", "setne sil", "setnz r9b", "setbe al", "setna al", "seta al", "setnbe al", "sets al",
    "setns al", "setp al", "setpe al", "setnp al", "setpo al", "setl al", "setnge al", "setge al",
    "setnl al", "setle al", "setng al", "setg al", "setnle al", "sete byte ptr [rax]", "setne ah",
    // bswap, xchg, cmpxchg
    "bswap eax", "bswap rax", "bswap r10d", "bswap r14",
    "xchg rax, rcx", "xchg rcx, rax", "xchg rcx, rdx", "xchg eax, r9d", "xchg r8, r9", "xchg al, bl",
    "xchg ax, dx", "xchg eax, eax", "xchg sil, dil",
    "cmpxchg qword ptr [rax], rcx", "cmpxchg rbx, rdx", "cmpxchg byte ptr [rdi], al", "cmpxchg dword ptr [r8], r9d",
    "adc bl, bh",
    // bit scans and extensions
    "bsf rax, rbx", "bsr ecx, dword ptr [rax]", "bsf ax, word ptr [rbx]",
    "movzx eax, al", "movzx rax, byte ptr [rbx]", "movzx ecx, sil", "movzx eax, ah", "movzx r8d, r9b",
    "movzx eax, bx", "movzx rax, word ptr [rbx]", "movzx cx, byte ptr [rdx]",
    "movsx rax, al", "movsx eax, byte ptr [rip + ext_data]", "movsx rcx, dx", "movsx eax, word ptr [rax]",
    "movsxd rax, ecx", "movsxd r8, dword ptr [rbx]",
    // scalar double
    "movsd xmm0, qword ptr [rax]", "movsd qword ptr [rax], xmm1", "movsd xmm2, xmm3", "movsd xmm8, xmm15",
    "movsd xmm0, qword ptr [rip + ext_data]", "movsd qword ptr [rsp + 8], xmm9",
    "addsd xmm8, xmm1", "subsd xmm0, qword ptr [rbx]", "mulsd xmm1, xmm2", "divsd xmm3, xmm4",
    "minsd xmm0, xmm1", "maxsd xmm0, qword ptr [rax]", "sqrtsd xmm5, xmm6",
    "cvtsi2sd xmm0, rax", "cvtsi2sd xmm0, eax", "cvtsi2sd xmm9, qword ptr [rbx]", "cvtsi2sd xmm1, dword ptr [rbx]",
    "cvttsd2si rax, xmm0", "cvttsd2si eax, xmm1", "cvtsd2si r8, qword ptr [rax]", "cvtsd2si ecx, xmm12",
    "cvtss2sd xmm0, xmm1", "cvtsd2ss xmm2, qword ptr [rax]",
    // scalar single
    "movss xmm0, dword ptr [rax]", "movss dword ptr [rax], xmm1", "movss xmm1, xmm2",
    "addss xmm0, xmm1", "subss xmm0, dword ptr [rax]", "mulss xmm10, xmm11", "divss xmm0, xmm1",
    "minss xmm0, xmm1", "maxss xmm0, xmm1", "sqrtss xmm0, xmm1",
    // packed
    "movaps xmm0, [rax]", "movaps [rax], xmm1", "movaps xmm0, xmm1",
    "movups xmm0, [rax]", "movups [rsp + 16], xmm7", "movups xmm14, xmm2",
    "addps xmm0, xmm1", "mulps xmm0, xmm1", "subps xmm0, xmm1", "divps xmm0, [rax]",
    "pand xmm0, xmm1", "por xmm0, xmm1", "pxor xmm0, xmm0", "pandn xmm8, xmm1", "pxor xmm1, [rcx]",
    // movd / movq
    "movd xmm0, eax", "movd eax, xmm0", "movd xmm1, dword ptr [rax]", "movd dword ptr [rax], xmm1",
    "movd xmm0, rax", "movd r10, xmm3",
    "movq xmm0, xmm1", "movq xmm0, qword ptr [rax]", "movq xmm0, rax", "movq rax, xmm0",
    "movq qword ptr [rax], xmm1", "movq xmm9, r8",
};

// What the two objects are compared by, for one section.
struct section_contents {
  std::vector<u8> bytes;
  std::vector<std::string> relocations;  // "offset type symbol" as llvm-readobj prints them
};

// Maps section names to contents. The bytes come from this project's own COFF reader and the
// relocations from llvm-readobj, so a relocation that is written wrongly cannot be hidden by the
// same mistake in the reader. Relocations stay in the order the tool prints them, and that order
// is compared too.
std::map<std::string, section_contents> read_sections(const std::string& object_path) {
  std::map<std::string, section_contents> out;
  std::string file = read_file(object_path);
  coff_reader reader;
  comp_status s;
  EXPECT_OK(coff_reader_init(&s, &reader, nullptr));
  coff_object object{};
  s = coff_reader_read_object_from_bytes(&s, &reader, reinterpret_cast<const u8*>(file.data()), file.size(), &object);
  EXPECT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  // The object is not usable after a failed read. The empty map makes the caller's comparison fail
  // as well, next to the message above.
  if (!comp_status_is_ok(&s)) return out;
  for (u64 i = 0; i < object.sections.count; ++i) {
    coff_section* section = coff_object_section(&object, i);
    // The name field of a COFF section header is 8 bytes and has no terminating zero when it is
    // full, hence the bound on the length. Names such as ".t12" fit in the field itself; a longer
    // name would be kept in the string table and not be found here under its own text.
    std::string name(reinterpret_cast<const char*>(section->header.name),
                     strnlen(reinterpret_cast<const char*>(section->header.name), 8));
    // Copied, because the object is released before this function returns.
    out[name].bytes.assign(section->data.data, section->data.data + section->data.size);
  }
  coff_object_dispose(&object);
  coff_reader_dispose(&reader);
  // Relocations as the outside tool reads them: "Section (N) .tK {" blocks.
  command_result r = run_command({"llvm-readobj", "-r", object_path});
  std::istringstream lines(r.out);
  std::string line, current;
  while (std::getline(lines, line)) {
    size_t open = line.find("Section (");
    if (open != std::string::npos) {
      // From "Section (3) .t2 {" this takes what stands between ") " and " {", so current becomes
      // ".t2".
      size_t name_start = line.find(") ", open) + 2;
      current = line.substr(name_start, line.find(" {") - name_start);
    } else if (line.find('}') != std::string::npos) {
      // A closing brace ends the block, so lines between or after the blocks are not taken as
      // relocations of the last section.
      current.clear();
    } else if (!current.empty()) {
      size_t first = line.find_first_not_of(' ');
      std::string entry = line.substr(first);
      // Cuts off the symbol's index in parentheses at the end of the entry. The two objects may
      // order their symbol tables differently, and then the index would differ for the same
      // symbol.
      size_t paren = entry.rfind(" (");
      out[current].relocations.push_back(entry.substr(0, paren));
    }
  }
  return out;
}

// Section name -> disassembled instruction texts (llvm-objdump, Intel syntax).
std::map<std::string, std::string> disassemble(const std::string& object_path) {
  // -D covers sections whatever their flags. The raw bytes and addresses are left out, so the
  // texts of two encodings of different length can still be equal.
  command_result r = run_command({"llvm-objdump", "-D", "-M", "intel", "--no-show-raw-insn", "--no-leading-addr",
                                  object_path});
  std::map<std::string, std::string> out;
  std::istringstream lines(r.out);
  std::string line, current;
  while (std::getline(lines, line)) {
    const std::string marker = "Disassembly of section ";
    if (line.rfind(marker, 0) == 0) {
      current = line.substr(marker.size());
      // The heading reads "Disassembly of section .t5:", and the colon has to go for the key to
      // match the section name.
      if (!current.empty() && current.back() == ':') current.pop_back();
      continue;
    }
    // Instruction lines are indented. Headings and symbol lines start in the first column and are
    // skipped.
    if (current.empty() || line.empty() || (line[0] != '\t' && line[0] != ' ')) continue;
    std::string text = line;
    size_t comment = text.find('#');
    // What follows '#' is a note by the tool, such as the address a rip-relative operand comes to.
    // That address depends on the length of the instruction, so it could differ where the
    // instructions agree.
    if (comment != std::string::npos) text = text.substr(0, comment);
    // A 64-bit immediate load reads "movabs" in one form and "mov" in the other.
    if (text.find("movabs") != std::string::npos) text.replace(text.find("movabs"), 6, "mov");
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? "" : text.substr(first);
    // A shift or rotate by one prints its count only in the C1 form.
    static const char* const shifts[] = {"shl\t", "shr\t", "sar\t", "rol\t", "ror\t", "rcl\t", "rcr\t"};
    for (const char* op : shifts) {
      // A missing comma means that no count was printed, so "rol\trax" gets ", 1" and "ror\tecx,
      // cl" is left alone.
      if (text.rfind(op, 0) == 0 && text.find(',') == std::string::npos) text += ", 1";
    }
    // The whole text of a section is joined, so an encoding that decodes to one instruction too
    // many differs from the right one.
    out[current] += text + "\n";
  }
  return out;
}

// Assembles the list once with each assembler, then compares section by section. Relocations must
// match in each case, and bytes must match or else disassemble to the same text.
TEST(InstructionTable, AgreesWithLlvmMc) {
  if (find_tool("llvm-mc").empty() || find_tool("llvm-objdump").empty()) GTEST_SKIP() << "llvm tools missing";
  std::string source;
  size_t count = sizeof instruction_cases / sizeof instruction_cases[0];
  for (size_t i = 0; i < count; ++i) {
    // Each case gets a section of its own, so each starts at offset 0 and an encoding of another
    // length does not shift the cases after it. In COFF the flags "xr" mean executable and
    // readable.
    source += ".section .t" + std::to_string(i) + ",\"xr\"\n";
    source += std::string(instruction_cases[i]) + "\n";
  }
  std::string dir = scratch_dir();
  std::string llvm_object = dir + "/llvm.obj";
  std::string error;
  // Nothing can be compared without this object, so the test stops here and shows what llvm-mc
  // said.
  ASSERT_TRUE(llvm_mc_assemble(source, llvm_object, &error)) << error;
  // The same source text goes to both, so this also has our parser read the section directives and
  // the Intel operand forms as llvm-mc does.
  assembled_object ours = assemble_to_object(source);
  ASSERT_TRUE(ours.ok) << ours.error;
  std::string our_object = dir + "/ours.obj";
  // Written out because read_sections and the llvm tools take a path.
  write_file(our_object, std::string(ours.bytes.begin(), ours.bytes.end()));

  auto theirs = read_sections(llvm_object);
  auto mine = read_sections(our_object);
  std::map<std::string, std::string> their_text, my_text;
  size_t differing = 0;
  std::string differing_cases;
  for (size_t i = 0; i < count; ++i) {
    std::string name = ".t" + std::to_string(i);
    // Indexing a map with a missing name gives an empty entry, so a section that only one object
    // has shows up as a difference in bytes.
    const section_contents& t = theirs[name];
    const section_contents& m = mine[name];
    // Compared even where the bytes are equal: a field to be relocated can hold the same bytes in
    // both objects while the relocations name another type, offset or symbol.
    EXPECT_EQ(m.relocations, t.relocations) << instruction_cases[i];
    if (m.bytes == t.bytes) continue;
    ++differing;
    differing_cases += std::string(instruction_cases[i]) + "; ";
    // Disassembling is left until the first difference and then done once for both objects; the
    // empty map is the sign that it has not been done.
    if (their_text.empty()) {
      their_text = disassemble(llvm_object);
      my_text = disassemble(our_object);
    }
    // Two empty texts would be equal, so a section that was not disassembled has to fail on its
    // own.
    EXPECT_FALSE(my_text[name].empty()) << instruction_cases[i];
    EXPECT_EQ(my_text[name], their_text[name])
        << instruction_cases[i] << ": ours " << hex_bytes(m.bytes) << ", llvm-mc " << hex_bytes(t.bytes);
  }
  // Only a few forms may legitimately differ: the ten-byte mov of a 64-bit
  // immediate, the C1 form of a shift by one, and the accumulator short forms
  // of add/test with an immediate that llvm-mc prefers (12 cases above).
  EXPECT_LE(differing, 12u) << differing_cases;
}

// The README lists the mnemonics of the assembler's own table, all of
// them and no other, and each has a case above that llvm-mc agrees with.
TEST(InstructionTable, TheReadmeListsEveryMnemonic) {
  const std::string readme = read_file(std::string(KORVEX_SOURCE_DIR) + "/README.md");
  // The list is found by the sentences before and after it, so rewording either one in the README
  // breaks this test.
  const size_t start = readme.find("The assembler's mnemonics, in any case:");
  const size_t end = readme.find("Any other mnemonic is refused", start);
  // One check covers both sentences: if the first is missing, start is npos, and a search from
  // npos finds nothing either.
  ASSERT_NE(end, std::string::npos);
  std::set<std::string> listed;
  // open stands on an opening backquote. The inner find goes to the closing one and the outer find
  // to the next opening one, so from "`add`, `adc`" come add and adc. The loop ends at the first
  // backquote after the list; if there is none, npos is larger than end and ends it too.
  for (size_t open = readme.find('`', start); open < end; open = readme.find('`', readme.find('`', open + 1) + 1))
    listed.insert(readme.substr(open + 1, readme.find('`', open + 1) - open - 1));
  std::set<std::string> table, with_case;
  // The views come with a length, which is passed on so that no terminating zero is needed.
  for (string_view name : assembler_mnemonics()) table.emplace(name.data, name.length);
  // A line without operands has no space, and substr with npos then keeps the whole line, as with
  // "cqo".
  for (const char* line : instruction_cases) with_case.insert(std::string(line).substr(0, std::string(line).find(' ')));
  // Comparing the sets fails in both directions, for a mnemonic the README leaves out and for one
  // the table does not have. Order and repeats in the README do not matter.
  EXPECT_EQ(listed, table);
  // cbtw is AT&T's name of cbw, which llvm-mc's Intel syntax does not take.
  for (const std::string& name : table) EXPECT_TRUE(with_case.count(name) || name == "cbtw") << name;
}

}  // namespace
}  // namespace korvex::test
