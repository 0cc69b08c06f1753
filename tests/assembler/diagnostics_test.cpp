// Every error message of the lexer, parser and encoder, produced by a small
// source, with its category, code 1, line and column; and the lexer's one
// warning.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "assembler/asm_fixture.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// Parses, then (when the parse succeeded) runs the whole-program encoding pass.
std::vector<asm_message> diagnose(const std::string& text, comp_status* final_status) {
  // The fixture lives only as long as this call, with its arena, sink and source text. The
  // messages can be returned all the same, because messages() copies each category and text into
  // strings of its own.
  asm_fixture f(text);
  comp_status s = f.parse();
  // A source that does not parse goes no further, so its messages come from the lexer and parser
  // alone. A source meant to show an encoder refusal must therefore parse without an error first;
  // warnings do not stop it.
  if (comp_status_is_ok(&s)) {
    assembler_encoder encoder;
    EXPECT_OK(assembler_encoder_init(&s, &encoder, &f.a, &f.sink));
    // Value-initialized because its fixup table is disposed below whether the pass succeeded or
    // failed, and must then be in a defined state even if the pass stopped early.
    asm_encoded_program encoded{};
    s = assembler_encode_program(&s, &encoder, &f.program, &encoded);
    fixup_table_dispose(&encoded.fixups);
  }
  // The status is that of the last stage that ran: the parse's when it failed, otherwise the
  // encoding pass's. The tests use the difference, expecting STATUS_REPORTED from the first and
  // STATUS_ENCODING from the second. A caller with no interest in it may pass null.
  if (final_status) *final_status = s;
  return f.messages();
}

struct message_case {
  // Written as a C++ literal, so a quote or backslash meant for the assembler is escaped once more
  // here. The source need not end in a line feed: the end of the text closes the last statement
  // too.
  const char* source;
  // Besides being compared, the category decides which status code the test expects, so a new
  // category would need its own branch there.
  const char* category;
  unsigned line;
  // Counted from 1 in bytes, not in characters or tab stops. Encoder messages point either at the
  // start of the statement, label included, or at the operand concerned: "lbl: sal rax, 1" is
  // reported at column 1, but "mov ax, msg" at column 9, where msg stands.
  unsigned column;
  // A std::string rather than a pointer, because some rows build their text by joining kAmbiguous
  // and a quoted mnemonic. The joined string is a temporary, and a pointer into it would dangle
  // once the table is built.
  std::string message;
};

// Ends in a space so that a row only appends the quoted mnemonic, as in kAmbiguous + "'inc'". It
// has to stay above the table: objects at namespace scope in one source file are initialized in
// the order of their definitions, and the rows read it while the table is being built.
const std::string kAmbiguous =
    "ambiguous operand size for instruction (give the memory operand a size: byte, word, dword or qword ptr) ";

// Rows are grouped by the stage that refuses the source: lexer, parser, then encoder. Only the
// first message of a row is checked, so the fault under test must be the first one met. In "mov
// rax, 12abc" the text before the number is 9 bytes long, hence column 10. Limits are tested just
// past their edge: 0x7fffffff + 1 is one more than a signed 32-bit displacement holds, 65536 is
// one more than the 16-bit count of ret, and 256 one more than a byte. Where a message quotes the
// source, the quoted part belongs to the expected text.
const message_case cases[] = {
    // lexer
    {"nop\n  .byte \"abc", "assembler.lexer", 2, 9, "unterminated string literal"},
    {"nop\n.byte 'a", "assembler.lexer", 2, 7, "unterminated character literal"},
    {"mov rax, 12abc", "assembler.lexer", 1, 10, "invalid integer literal"},
    {"mov rax, 0x", "assembler.lexer", 1, 10, "invalid integer literal"},
    {"mov rax, 0b102", "assembler.lexer", 1, 10, "invalid integer literal"},
    {"foo / bar", "assembler.lexer", 1, 5, "unexpected character in assembly input '/'"},
    {"\n\n  mov rax, ?x", "assembler.lexer", 3, 12, "unexpected character in assembly input '?'"},
    {"fld st(0)", "assembler.lexer", 1, 7, "unexpected character in assembly input '('"},
    {"mov rax, 99999999999999999999999999999999", "assembler.lexer", 1, 10,
     "integer value does not fit 64 bits '99999999999999999999999999999999'"},
    {"dq 0x1_0000_0000_0000_0000", "assembler.lexer", 1, 4, "integer value does not fit 64 bits '0x1_0000_0000_0000_0000'"},
    {"movq $1, %rax", "assembler.lexer", 1, 6, "AT&T syntax is not supported; write the operand in Intel syntax '$1'"},
    {"  addq %rbx, %rax", "assembler.lexer", 1, 8,
     "AT&T syntax is not supported; write the operand in Intel syntax '%rbx'"},
    {"mov (%rbx,%rcx,4), rax", "assembler.lexer", 1, 5,
     "AT&T syntax is not supported; write the operand in Intel syntax '(%rbx,%rcx,4)'"},
    // parser
    {"rax:", "assembler.parser", 1, 1, "expected label, directive, or instruction mnemonic"},
    // A character constant is a number elsewhere; here it says which.
    {"mov al, 'A'", "assembler.parser", 1, 9,
     "a character constant is not taken: write the character's code as a number, 65 for 'A'"},
    {"cmp byte ptr [rax], '0'", "assembler.parser", 1, 21,
     "a character constant is not taken: write the character's code as a number, 48 for '0'"},
    {"dw 'AB'", "assembler.parser", 1, 4, "a character constant is not taken: write the character's code as a number 'AB'"},
    // A scale written first multiplies an index register, never a negative one.
    {"mov rax, [rax - 8*rbx]", "assembler.parser", 1, 19, "negative register terms are not supported in memory operands"},
    {"lea rax, [rax + 3*rbx]", "assembler.parser", 1, 17, "memory index scale must be 1, 2, 4, or 8"},
    {"mov rax, [rax + 8*msg]", "assembler.parser", 1, 18, "expected an index register after the scale '*'"},
    {"mov rax, [4*rip]", "assembler.parser", 1, 13, "rip cannot be used as an index register"},
    {"mov rax, [4*rbx + 2*rcx]", "assembler.parser", 1, 21, "memory operand already has an index register"},
    {"mov rax rbx", "assembler.parser", 1, 9, "missing ',' before operand 'rbx'"},
    {"  mov eax 1\n  ret", "assembler.parser", 1, 11, "missing ',' before operand '1'"},
    {"mov eax, 1,\nret", "assembler.parser", 1, 11, "expected assembly operand after ','"},
    {"imul rax, rbx, 3,", "assembler.parser", 1, 17, "expected assembly operand after ','"},
    {"  lock cmpxchg [rax], rcx", "assembler.parser", 1, 3, "instruction prefixes are not supported 'lock'"},
    {"REP stosb", "assembler.parser", 1, 1, "instruction prefixes are not supported 'REP'"},
    {".balign 8", "assembler.parser", 1, 1,
     "unknown assembler directive (alignment to a byte boundary is written with .align) '.balign'"},
    // xmm instructions take their memory operand's size from the register
    {"addps xmm1, xmmword ptr [rax]", "assembler.parser", 1, 13,
     "xmmword ptr is not accepted: the xmm register gives the memory operand its size, write '[rax]'"},
    {"movaps XMMWORD PTR [rax+r12*4 + 16], xmm1", "assembler.parser", 1, 8,
     "xmmword ptr is not accepted: the xmm register gives the memory operand its size, write '[rax+r12*4 + 16]'"},
    {"movups xmm0, xmmword [rip +  table]", "assembler.parser", 1, 14,
     "xmmword ptr is not accepted: the xmm register gives the memory operand its size, write '[rip + table]'"},
    {"movups xmm0, xmmword ptr xmm1", "assembler.parser", 1, 14,
     "xmmword ptr is not accepted: the xmm register gives the memory operand its size, write '[...]'"},
    {"data:", "assembler.parser", 1, 5, "expected assembly operand"},
    {"msg: .asciz \"hi\"", "assembler.parser", 1, 6,
     "unknown assembler directive (zero-terminated text is written with db \"text\", 0) '.asciz'"},
    {".ascii \"hi\"", "assembler.parser", 1, 1, "unknown assembler directive (text is written with db \"text\") '.ascii'"},
    {"  .string \"hi\"", "assembler.parser", 1, 3,
     "unknown assembler directive (zero-terminated text is written with db \"text\", 0) '.string'"},
    {".8BYTE 1", "assembler.parser", 1, 1, "unknown assembler directive (8-byte data is written with dq or .qword) '.8BYTE'"},
    // other assemblers' directives, each with what to write instead
    {".p2align 4", "assembler.parser", 1, 1,
     "unknown assembler directive (alignment is written with .align and a byte count: .p2align 4 is .align 16) "
     "'.p2align'"},
    {"  .bss", "assembler.parser", 1, 3,
     "unknown assembler directive (the uninitialized data section is chosen with section .bss) '.bss'"},
    {".section .rodata\n.rodata", "assembler.parser", 2, 1,
     "unknown assembler directive (read-only data is placed in section .rdata) '.rodata'"},
    {".comm buf, 64", "assembler.parser", 1, 1,
     "unknown assembler directive (common symbols are not supported: reserve the space under a label in section "
     ".bss with db 0, 0, ...) '.comm'"},
    {".lcomm buf, 64", "assembler.parser", 1, 1,
     "unknown assembler directive (common symbols are not supported: reserve the space under a label in section "
     ".bss with db 0, 0, ...) '.lcomm'"},
    {"pi: .double 3.14", "assembler.parser", 1, 5,
     "unknown assembler directive (floating-point data is written as its bits with dq for a double or dd for a float) "
     "'.double'"},
    {".float 1.5", "assembler.parser", 1, 1,
     "unknown assembler directive (floating-point data is written as its bits with dq for a double or dd for a float) "
     "'.float'"},
    {".octa 1", "assembler.parser", 1, 1,
     "unknown assembler directive (16-byte data is written as two dq values, the low half first) '.octa'"},
    {".type main, @function", "assembler.parser", 1, 1,
     "unknown assembler directive (symbol and file information is not supported and not needed: leave the line out) "
     "'.type'"},
    {".size main, .-main", "assembler.parser", 1, 1,
     "unknown assembler directive (symbol and file information is not supported and not needed: leave the line out) "
     "'.size'"},
    {".file \"a.c\"", "assembler.parser", 1, 1,
     "unknown assembler directive (symbol and file information is not supported and not needed: leave the line out) "
     "'.file'"},
    {".ident \"gcc\"", "assembler.parser", 1, 1,
     "unknown assembler directive (symbol and file information is not supported and not needed: leave the line out) "
     "'.ident'"},
    {".def main; .scl 2; .type 32; .endef", "assembler.parser", 1, 1,
     "unknown assembler directive (symbol and file information is not supported and not needed: leave the line out) "
     "'.def'"},
    {".seh_proc main", "assembler.parser", 1, 1,
     "unknown assembler directive (unwind information is not supported: leave the line out) '.seh_proc'"},
    {".cfi_def_cfa_offset 16", "assembler.parser", 1, 1,
     "unknown assembler directive (unwind information is not supported: leave the line out) '.cfi_def_cfa_offset'"},
    {".equ SIZE, 8", "assembler.parser", 1, 1,
     "unknown assembler directive (named constants are not supported: write the number itself) '.equ'"},
    {".set SIZE, 8", "assembler.parser", 1, 1,
     "unknown assembler directive (named constants are not supported: write the number itself) '.set'"},
    {"SIZE EQU 8", "assembler.parser", 1, 6,
     "unknown assembler directive (named constants are not supported: write the number itself) 'EQU'"},
    {".rept 4", "assembler.parser", 1, 1,
     "unknown assembler directive (repetition and macros are not supported: write each line out) '.rept'"},
    {".macro twice", "assembler.parser", 1, 1,
     "unknown assembler directive (repetition and macros are not supported: write each line out) '.macro'"},
    {".include \"defs.s\"", "assembler.parser", 1, 1,
     "unknown assembler directive (files are not included: give each assembly file to korvex as an input) "
     "'.include'"},
    {".code64", "assembler.parser", 1, 1,
     "unknown assembler directive (not needed: this assembler makes 64-bit code only) '.code64'"},
    {".seh_", "assembler.parser", 1, 1, "unknown assembler directive '.seh_'"},
    {".frobnicate", "assembler.parser", 1, 1, "unknown assembler directive '.frobnicate'"},
    {"a: b: nop", "assembler.parser", 1, 5, "expected assembly operand"},
    {"push -foo", "assembler.parser", 1, 6, "expected integer literal"},
    {"push -\n5", "assembler.parser", 1, 6, "expected integer literal"},
    {"mov rax, qword ptr\nnop", "assembler.parser", 1, 10, "expected assembly operand"},
    {"mov rax, [rbx*+]", "assembler.parser", 1, 14, "expected integer literal"},
    {"mov rax, [rbx - rcx]", "assembler.parser", 1, 17, "negative register terms are not supported in memory operands"},
    {"mov rax, [rax + rip]", "assembler.parser", 1, 17,
     "rip-relative addressing cannot be combined with other base/index registers"},
    {"mov rax, [rip + rax]", "assembler.parser", 1, 17,
     "rip-relative addressing cannot be combined with other base/index registers"},
    {"mov rax, [rax*3]", "assembler.parser", 1, 14, "memory index scale must be 1, 2, 4, or 8"},
    {"mov rax, [rax*2 + rbx*4]", "assembler.parser", 1, 19, "memory operand already has an index register"},
    {"mov rax, [rax + rbx + rcx]", "assembler.parser", 1, 23, "memory operand has too many registers"},
    {"mov rax, [-msg]", "assembler.parser", 1, 12, "negative symbol terms are not supported in memory operands"},
    {"mov rax, [a + b]", "assembler.parser", 1, 15, "memory operand already has a symbolic displacement"},
    {"mov rax, [rax", "assembler.parser", 1, 10, "missing ']' at the end of the memory operand '[rax'"},
    {"mov rax, [rax, 8]", "assembler.parser", 1, 14, "invalid token inside memory operand"},
    {"mov rax, []", "assembler.parser", 1, 11, "memory operand has no base, index or displacement"},
    // an address is terms joined by one operator each, a number alone signed
    {"mov eax, [rax+]", "assembler.parser", 1, 14, "expected register, number or symbol in memory operand after '+'"},
    {"mov eax, [rax - 8 -]", "assembler.parser", 1, 19,
     "expected register, number or symbol in memory operand after '-'"},
    {"mov eax, [rax - 8 -\n]", "assembler.parser", 1, 10, "missing ']' at the end of the memory operand '[rax - 8 -'"},
    {"mov eax, [rax + + 8]", "assembler.parser", 1, 15,
     "expected register, number or symbol in memory operand after '+'"},
    {"mov eax, [rax - - -8]", "assembler.parser", 1, 15,
     "expected register, number or symbol in memory operand after '-'"},
    {"mov eax, [-]", "assembler.parser", 1, 11, "expected register, number or symbol in memory operand after '-'"},
    {"mov eax, [+rax]", "assembler.parser", 1, 11, "expected register, number or symbol in memory operand, got '+'"},
    {"mov eax, [*rax]", "assembler.parser", 1, 11, "expected register, number or symbol in memory operand, got '*'"},
    {"mov rax, [+ -]", "assembler.parser", 1, 11, "expected register, number or symbol in memory operand, got '+'"},
    {"mov eax, [rax rbx]", "assembler.parser", 1, 15, "missing '+' or '-' before memory operand term 'rbx'"},
    {"mov eax, [rax 8]", "assembler.parser", 1, 15, "missing '+' or '-' before memory operand term '8'"},
    {"mov eax, [rbx*4 msg]", "assembler.parser", 1, 17, "missing '+' or '-' before memory operand term 'msg'"},
    {"lea rax, [rip + msg 8]", "assembler.parser", 1, 21, "missing '+' or '-' before memory operand term '8'"},
    // an operand is one value, never an expression
    {"mov eax, 1+2", "assembler.parser", 1, 10, "an immediate is one number, not an expression '1+2'"},
    {"  add rax, -1 - 2, rbx", "assembler.parser", 1, 12, "an immediate is one number, not an expression '-1 - 2'"},
    {"dq 2*3", "assembler.parser", 1, 4, "an immediate is one number, not an expression '2*3'"},
    {"mov rax, msg+4", "assembler.parser", 1, 10, "an operand is one register, name or address, not an expression 'msg+4'"},
    {"jmp dword ptr [rax] + 8", "assembler.parser", 1, 5,
     "an operand is one register, name or address, not an expression 'dword ptr [rax] + 8'"},
    // a name written as a numbered register is none
    {"mov rax, r16", "assembler.lexer", 1, 10, "no such register 'r16'"},
    {"mov eax, [rax + R99D]", "assembler.lexer", 1, 17, "no such register 'R99D'"},
    {"movaps xmm16, xmm0", "assembler.lexer", 1, 8, "no such register 'xmm16'"},
    {"paddq mm8, mm0", "assembler.lexer", 1, 7, "no such register 'mm8'"},
    {"r08: ret", "assembler.lexer", 1, 1, "no such register 'r08'"},
    // lines that end in a carriage return alone
    {"main:\r  ret\r", "assembler.lexer", 1, 6, "lines end in LF or CR LF, not in a carriage return alone '\\r'"},
    {"; note\rmain:\r  ret\r", "assembler.lexer", 1, 7, "lines end in LF or CR LF, not in a carriage return alone '\\r'"},
    {"mov rax, [eax]", "assembler.parser", 1, 11, "memory operand registers must be 64-bit"},
    // a displacement the machine cannot hold is refused, never cut to 32 bits
    {"lea rax, [rax + 0x80000000]", "assembler.parser", 1, 10,
     "memory displacement does not fit 32 signed bits '[rax + 0x80000000]'"},
    {"mov ecx, [0x100000000]", "assembler.parser", 1, 10, "memory displacement does not fit 32 signed bits '[0x100000000]'"},
    {"mov rax, [rbx + rcx*8 + 0xffffffff]", "assembler.parser", 1, 10,
     "memory displacement does not fit 32 signed bits '[rbx + rcx*8 + 0xffffffff]'"},
    {"lea rax, [rax - 0x80000001]", "assembler.parser", 1, 10,
     "memory displacement does not fit 32 signed bits '[rax - 0x80000001]'"},
    {"mov rax, [2147483647 + 2147483647]", "assembler.parser", 1, 10,
     "memory displacement does not fit 32 signed bits '[2147483647 + 2147483647]'"},
    {"mov rax, [rip + msg + 0x80000000]", "assembler.parser", 1, 10,
     "memory displacement does not fit 32 signed bits '[rip + msg + 0x80000000]'"},
    {"mov rax, [rax + 0xffffffffffffffff + 1]", "assembler.parser", 1, 10,
     "memory displacement does not fit 32 signed bits '[rax + 0xffffffffffffffff + 1]'"},
    {"  mov rax, [rax + 0x7fffffff + 1]", "assembler.parser", 1, 12,
     "memory displacement does not fit 32 signed bits '[rax + 0x7fffffff + 1]'"},
    {"mov rax, [rax + 0x10000000 + 0x10000000 + 0x10000000 + 0x10000000 + 0x10000000 + 0x10000000 + 0x10000000 "
     "+ 0x10000000]",
     "assembler.parser", 1, 10,
     "memory displacement does not fit 32 signed bits '[rax + 0x10000000 + 0x10000000 + 0x10000000 + 0x10000000 + "
     "0...'"},
    {".word \"ab\"", "assembler.parser", 1, 7, "expected assembly operand"},
    {"add word ptr ah, 1", "assembler.parser", 1, 5, "a size word sizes a memory operand only, not the register 'ah'"},
    {"cmp byte ptr rcx, 0", "assembler.parser", 1, 5, "a size word sizes a memory operand only, not the register 'rcx'"},
    // encoder: operand forms
    {"nop\n  syscall", "assembler.encoder", 2, 3, "unsupported instruction mnemonic 'syscall'"},
    {"lbl: sal rax, 1", "assembler.encoder", 1, 1, "unsupported instruction mnemonic 'sal'"},
    {"inc 5", "assembler.encoder", 1, 1, "expected register or memory operand"},
    {"mov rax, [xmm0]", "assembler.encoder", 1, 1, "invalid base register in memory operand"},
    {"mov rax, [rax + xmm1]", "assembler.encoder", 1, 1, "invalid index register in memory operand"},
    {"mov rax, [rax + rsp]", "assembler.encoder", 1, 1, "rsp cannot be used as an index register"},
    {"mov rax, [rbx + rsp*2]", "assembler.encoder", 1, 1, "rsp cannot be used as an index register"},
    {"lea rax, [rsp*8 + 16]", "assembler.encoder", 1, 1, "rsp cannot be used as an index register"},
    {"mov rax, [rax + msg]", "assembler.encoder", 1, 1, "symbolic memory operands currently require rip-relative form"},
    {"mov [rax], xmm0", "assembler.encoder", 1, 1, "expected general-purpose register source"},
    {"mov xmm0, [rax]", "assembler.encoder", 1, 1, "expected general-purpose register destination"},
    {"mov qword [rax], 2147483648", "assembler.encoder", 1, 1, "mov r/m64, imm requires a sign-extendable imm32"},
    {"mov xmm0, 1", "assembler.encoder", 1, 1, "mov immediate requires general-purpose register destination"},
    {"mov xmm0, msg", "assembler.encoder", 1, 1, "mov label requires general-purpose register destination"},
    // A label's address takes 64 bits: an image lies above 4 GiB.
    {"mov ax, msg", "assembler.encoder", 1, 9,
     "a label's address takes 64 bits, as the image lies above 4 GiB: write mov rax, msg or lea rax, [msg] 'msg'"},
    {"main:\n  mov eax, msg", "assembler.encoder", 2, 12,
     "a label's address takes 64 bits, as the image lies above 4 GiB: write mov rax, msg or lea rax, [msg] 'msg'"},
    {"mov r9d, ExitProcess", "assembler.encoder", 1, 10,
     "a label's address takes 64 bits, as the image lies above 4 GiB: write mov rax, ExitProcess or lea rax, "
     "[ExitProcess] 'ExitProcess'"},
    // A memory operand that no register operand and no size word sizes.
    {"inc [rax]", "assembler.encoder", 1, 5, kAmbiguous + "'inc'"},
    {"  dec [rax + rbx*8]", "assembler.encoder", 1, 7, kAmbiguous + "'dec'"},
    {"not [rbx]", "assembler.encoder", 1, 5, kAmbiguous + "'not'"},
    {"neg [rcx]", "assembler.encoder", 1, 5, kAmbiguous + "'neg'"},
    {"mul [rax]", "assembler.encoder", 1, 5, kAmbiguous + "'mul'"},
    {"div [rax]", "assembler.encoder", 1, 5, kAmbiguous + "'div'"},
    {"idiv [rax]", "assembler.encoder", 1, 6, kAmbiguous + "'idiv'"},
    {"shl [rax], 1", "assembler.encoder", 1, 5, kAmbiguous + "'shl'"},
    {"sar [rax], cl", "assembler.encoder", 1, 5, kAmbiguous + "'sar'"},
    {"rol [count], 3", "assembler.encoder", 1, 5, kAmbiguous + "'rol'"},
    {"rcr [rax], 1", "assembler.encoder", 1, 5, kAmbiguous + "'rcr'"},
    {"cvtsi2sd xmm0, [rax]", "assembler.encoder", 1, 16, kAmbiguous + "'cvtsi2sd'"},
    {"mov [rax], 1", "assembler.encoder", 1, 5, kAmbiguous + "'mov'"},
    {"add [count], 1", "assembler.encoder", 1, 5, kAmbiguous + "'add'"},
    {"cmp [rax + 8], -1", "assembler.encoder", 1, 5, kAmbiguous + "'cmp'"},
    {"test [rax], 1", "assembler.encoder", 1, 6, kAmbiguous + "'test'"},
    {"movzx eax, [rbx]", "assembler.encoder", 1, 12, kAmbiguous + "'movzx'"},
    {"movsx rcx, [rbx]", "assembler.encoder", 1, 12, kAmbiguous + "'movsx'"},
    {"mov [rax], [rbx]", "assembler.encoder", 1, 12, "only one operand can be in memory '[rbx]'"},
    {"mov 5, rax", "assembler.encoder", 1, 5, "an immediate cannot be the first operand '5'"},
    {"lea eax, [rbx]", "assembler.encoder", 1, 1, "lea requires a 64-bit general-purpose destination register"},
    {"lea rax, rbx", "assembler.encoder", 1, 1, "lea requires a memory source operand"},
    {"cqo rax", "assembler.encoder", 1, 1, "cqo takes no operands"},
    {"cdq eax", "assembler.encoder", 1, 1, "cdq takes no operands"},
    {"push msg", "assembler.encoder", 1, 1, "unsupported push operand"},
    {"pop 5", "assembler.encoder", 1, 1, "unsupported pop operand"},
    {"push eax", "assembler.encoder", 1, 1, "push/pop requires a 64-bit or 16-bit operand"},
    {"pop dword ptr [rax]", "assembler.encoder", 1, 1, "push/pop requires a 64-bit or 16-bit operand"},
    {"push dword 5", "assembler.encoder", 1, 1, "push/pop requires a 64-bit or 16-bit operand"},
    {"push word 70000", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '70000'"},
    {"push xmm0", "assembler.encoder", 1, 1, "expected general-purpose register or memory operand"},
    {"bswap ax", "assembler.encoder", 1, 1, "bswap requires 32-bit or 64-bit register"},
    {"bswap [rax]", "assembler.encoder", 1, 1, "bswap requires register"},
    {"bswap", "assembler.encoder", 1, 1, "bswap requires register"},
    {"xchg rax, [rbx]", "assembler.encoder", 1, 1, "xchg currently supports reg,reg only"},
    {"xchg xmm0, xmm1", "assembler.encoder", 1, 1, "expected general-purpose register operand"},
    {"add [rax], [rbx]", "assembler.encoder", 1, 12, "only one operand can be in memory '[rbx]'"},
    {"cmpxchg rax, 5", "assembler.encoder", 1, 1, "unsupported arithmetic operand combination"},
    {"movzx rax, 5", "assembler.encoder", 1, 1, "unsupported arithmetic operand combination"},
    {"movzx xmm0, al", "assembler.encoder", 1, 1, "expected general-purpose register destination"},
    {"test [rax], [rbx]", "assembler.encoder", 1, 13, "only one operand can be in memory '[rbx]'"},
    {"shl rax, rcx", "assembler.encoder", 1, 1, "shift count must be an immediate or cl"},
    {"shl rax, ch", "assembler.encoder", 1, 1, "shift count must be an immediate or cl"},
    {"shl rax, [rcx]", "assembler.encoder", 1, 1, "shift requires destination and immediate or cl count"},
    {"imul [rax], rbx", "assembler.encoder", 1, 1, "imul requires a general-purpose register destination"},
    {"imul rax, 5, 6", "assembler.encoder", 1, 1, "imul third operand requires register or memory second operand"},
    {"imul rax, msg", "assembler.encoder", 1, 1, "imul requires a register, memory, or immediate source operand"},
    {"imul al, bl", "assembler.encoder", 1, 1, "imul requires a 16-, 32- or 64-bit destination"},
    {"call 5", "assembler.encoder", 1, 1, "call requires label or r/m64 target"},
    {"call eax", "assembler.encoder", 1, 1, "call requires label or r/m64 target"},
    {"jmp 5", "assembler.encoder", 1, 1, "jmp requires label or r/m64 target"},
    {"jmp xmm1", "assembler.encoder", 1, 1, "jmp requires label or r/m64 target"},
    {"jne rax", "assembler.encoder", 1, 1, "conditional jumps require a label operand"},
    {"addsd rax, xmm0", "assembler.encoder", 1, 1, "expected xmm destination register"},
    {"movss mm0, xmm1", "assembler.encoder", 1, 1, "expected xmm destination register"},
    {"movd mm1, eax", "assembler.encoder", 1, 1, "expected xmm destination register"},
    {"movsd [rax], rax", "assembler.encoder", 1, 1, "expected xmm source register"},
    {"addsd xmm0, rax", "assembler.encoder", 1, 1, "expected xmm register or memory operand"},
    {"cvttsd2si rax, rbx", "assembler.encoder", 1, 1, "expected xmm register or memory operand"},
    {"cvtsi2sd rax, rbx", "assembler.encoder", 1, 1, "cvtsi2sd requires an xmm destination register"},
    {"cvtsi2sd xmm0, xmm1", "assembler.encoder", 1, 1, "cvtsi2sd requires a register or memory integer source"},
    {"cvtsi2sd xmm0, ax", "assembler.encoder", 1, 1, "cvtsi2sd requires a register or memory integer source"},
    {"ret rax", "assembler.encoder", 1, 1, "ret takes at most one immediate operand"},
    {"ret 65536", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '65536'"},
    {"add al, 256", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '256'"},
    {"add ax, -32769", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '-32769'"},
    {"add rax, 2147483648", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '2147483648'"},
    {"mov eax, 4294967296", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '4294967296'"},
    {"mov byte ptr [rax], 300", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '300'"},
    {"test rax, 0x80000000", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '2147483648'"},
    {"push 0x80000000", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '2147483648'"},
    {"shl rax, 256", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '256'"},
    {"imul eax, ebx, 4294967296", "assembler.encoder", 1, 1, "immediate value does not fit the operand size '4294967296'"},
    {"mov dword ptr [rip + msg - 0x7ffffffd], 1", "assembler.encoder", 1, 1,
     "memory displacement does not fit 32 signed bits once counted from the end of the instruction 'msg'"},
    {"test word ptr [rip + msg - 0x7fffffff], 1", "assembler.encoder", 1, 1,
     "memory displacement does not fit 32 signed bits once counted from the end of the instruction 'msg'"},
    {"inc xmm0", "assembler.encoder", 1, 1, "expected general-purpose register or memory operand"},
    {"add rax, xmm0", "assembler.encoder", 1, 1, "expected general-purpose register source"},
    {"add xmm0, rax", "assembler.encoder", 1, 1, "expected general-purpose register or memory operand"},
    {"add rax, ebx", "assembler.encoder", 1, 1, "operand size mismatch: a 64-bit and a 32-bit operand 'rax, ebx'"},
    {"mov eax, qword ptr [rbx]", "assembler.encoder", 1, 1,
     "operand size mismatch: a 32-bit and a 64-bit operand 'eax, qword ptr [...]'"},
    {"mov ah, sil", "assembler.encoder", 1, 1, "high-byte register cannot be encoded with a REX prefix"},
    {"add ah, r8b", "assembler.encoder", 1, 1, "high-byte register cannot be encoded with a REX prefix"},
    {"movzx rax, ah", "assembler.encoder", 1, 1, "high-byte register cannot be encoded with a REX prefix"},
    {"mov bh, byte ptr [r9]", "assembler.encoder", 1, 1, "high-byte register cannot be encoded with a REX prefix"},
    {"movaps ymm0, [rax]", "assembler.encoder", 1, 1, "ymm registers are not supported"},
    {"pxor xmm0, ymm1", "assembler.encoder", 1, 1, "ymm registers are not supported"},
    {"sete eax", "assembler.encoder", 1, 1, "setcc requires an 8-bit register or memory operand"},
    {"cvttsd2si ax, xmm0", "assembler.encoder", 1, 1, "conversion requires a 32-bit or 64-bit destination register"},
    {"movzx rax, ebx", "assembler.encoder", 1, 1, "movsx/movzx requires an 8-bit or 16-bit source"},
    {"movzx ax, bx", "assembler.encoder", 1, 1, "movsx/movzx destination must be wider than the source"},
    {"movsxd rax, bx", "assembler.encoder", 1, 1, "movsxd requires a 64-bit destination and a 32-bit source"},
    {"bsf al, bl", "assembler.encoder", 1, 1, "bsf/bsr requires a 16-, 32- or 64-bit destination"},
    {"movd xmm0, ax", "assembler.encoder", 1, 1, "movd requires a 32-bit or 64-bit general-purpose register"},
    {"movq xmm0, eax", "assembler.encoder", 1, 1, "movq requires a 64-bit general-purpose register"},
    {"mul rax, rbx", "assembler.encoder", 1, 1, "too many operands for instruction"},
    // fixed bytes take no operand, whatever is written after them
    {"nop rax, 5", "assembler.encoder", 1, 1, "nop takes no operands"},
    {"nop dword ptr [rax + rax*1]", "assembler.encoder", 1, 1, "nop takes no operands"},
    {"leave rax, [rbx]", "assembler.encoder", 1, 1, "leave takes no operands"},
    {"ud2 1", "assembler.encoder", 1, 1, "ud2 takes no operands"},
    {"inc rax, 1", "assembler.encoder", 1, 1, "too many operands for instruction"},
    {"add rax, rbx, rcx", "assembler.encoder", 1, 1, "too many operands for instruction"},
    {"imul rax, rbx, 1, 2", "assembler.encoder", 1, 1, "too many operands for instruction"},
    {"imul rax, rbx, rcx", "assembler.encoder", 1, 1, "imul third operand must be an immediate"},
    {"movss xmm0, qword ptr [rax]", "assembler.encoder", 1, 1,
     "operand size mismatch: movss accesses 32 bits of memory 'qword ptr [...]'"},
    {"movaps xmm0, dword ptr [rax]", "assembler.encoder", 1, 1,
     "operand size mismatch: movaps accesses 128 bits of memory 'dword ptr [...]'"},
    {"movq xmm0, dword ptr [rax]", "assembler.encoder", 1, 1,
     "operand size mismatch: movq accesses 64 bits of memory 'dword ptr [...]'"},
    {"movd word ptr [rax], xmm0", "assembler.encoder", 1, 1,
     "operand size mismatch: movd accesses 32 bits of memory 'word ptr [...]'"},
    {"cvttsd2si eax, dword ptr [rax]", "assembler.encoder", 1, 1,
     "operand size mismatch: cvttsd2si accesses 64 bits of memory 'dword ptr [...]'"},
    // encoder: directives of the whole-program pass
    {"nop\n.byte msg", "assembler.encoder", 2, 7,
     "a label's address takes 64 bits, as the image lies above 4 GiB: write it with dq 'msg'"},
    {".word msg", "assembler.encoder", 1, 7,
     "a label's address takes 64 bits, as the image lies above 4 GiB: write it with dq 'msg'"},
    {"v: dd 1, v", "assembler.encoder", 1, 10,
     "a label's address takes 64 bits, as the image lies above 4 GiB: write it with dq 'v'"},
    {".dq rax", "assembler.encoder", 1, 1, "unsupported operand in data directive"},
    {".dd [rax]", "assembler.encoder", 1, 1, "unsupported operand in data directive"},
    // A value that does not fit is named where it stands.
    {".byte 256", "assembler.encoder", 1, 7, "data value does not fit the directive's size (db takes -128 to 255) '256'"},
    {"v: db 1, 2, 0x100", "assembler.encoder", 1, 13,
     "data value does not fit the directive's size (db takes -128 to 255) '0x100'"},
    {".word -32769", "assembler.encoder", 1, 7,
     "data value does not fit the directive's size (dw takes -32768 to 65535) '-32769'"},
    {"dd 4294967296", "assembler.encoder", 1, 4,
     "data value does not fit the directive's size (dd takes -2147483648 to 4294967295) '4294967296'"},
    // Section flags as GNU as reads them, or refused naming them.
    {".section .a, \"xq\"", "assembler.encoder", 1, 14,
     "section flags other than x (code), d (data), b (uninitialized data), r (read-only) and w (writable) are not "
     "supported 'xq'"},
    {".section .a, \"s\"", "assembler.encoder", 1, 14,
     "section flags other than x (code), d (data), b (uninitialized data), r (read-only) and w (writable) are not "
     "supported 's'"},
    {".section .a, xr", "assembler.encoder", 1, 14,
     "section flags are written in double quotes (x code, d data, b uninitialized data, r read-only, w writable) 'xr'"},
    {".section .a, \"xd\"", "assembler.encoder", 1, 14,
     "section flags name one kind of contents: x (code), d (data) or b (uninitialized data) 'xd'"},
    {".section .a, \"x\", \"w\"", "assembler.encoder", 1, 19,
     "a section directive takes a name and its flags in quotes, nothing more 'w'"},
    {".section .a, \"x\"\nnop\n.section .a, \"dw\"", "assembler.encoder", 3, 14,
     "section flags differ from those the section was first given 'dw'"},
    {".text\nnop\n.section .text, \"d\"", "assembler.encoder", 3, 17,
     "section flags differ from those the section was first given 'd'"},
    {"nop\n.section .text, \"xw\"", "assembler.encoder", 2, 17,
     "section flags differ from those the section was first given 'xw'"},
    {".section .bss\n.dq 0\n.byte 1", "assembler.encoder", 3, 1, "uninitialized section can only hold zeros"},
    {".section BSS\nx: .dq x", "assembler.encoder", 2, 1, "uninitialized section can only hold zeros"},
    {".section .bss\n  nop", "assembler.encoder", 2, 3, "uninitialized section can only hold zeros"},
    {".align 0", "assembler.encoder", 1, 1, ".align requires a positive integer"},
    {".align sym", "assembler.encoder", 1, 1, ".align requires a positive integer"},
    {"nop\n.align 0x10000000000", "assembler.encoder", 2, 1, ".align value must not exceed 8192"},
    {"nop\n  .align 3", "assembler.encoder", 2, 10, ".align requires a power of two '3'"},
    {".data\n.align 24", "assembler.encoder", 2, 8, ".align requires a power of two '24'"},
    {".global 5", "assembler.encoder", 1, 1, ".global/.extern arguments must be symbol names"},
    {".global", "assembler.encoder", 1, 1, ".global/.extern requires a symbol name"},
    {"lbl: extern", "assembler.encoder", 1, 1, ".global/.extern requires a symbol name"},
    {".section", "assembler.encoder", 1, 1, ".section requires a section name"},
    {".section \"\"", "assembler.encoder", 1, 1, ".section requires a section name"},
    {".section 5", "assembler.encoder", 1, 1, ".section requires an identifier or string name"},
    {"a: nop\n\n  a: ret", "assembler.encoder", 3, 3, "duplicate symbol definition 'a'"},
};

// Runs every row through diagnose and checks text, category, code, position and status. Each check
// prints the row's source when it fails, since the line of the check alone would not tell which of
// the many rows it was.
TEST(Diagnostics, EveryMessageWithPosition) {
  for (const message_case& c : cases) {
    // Filled in by diagnose through its second argument, and declared inside the loop so that no
    // row can see the status of the row before it.
    comp_status s;
    std::vector<asm_message> m = diagnose(c.source, &s);
    // Fatal, unlike the checks after it, because they read m[0], which does not exist in an empty
    // list. A row without any message therefore ends the whole test, and the rows below it are not
    // run.
    ASSERT_FALSE(m.empty()) << c.source;
    // Later messages are not looked at, so a source may cause more than one. The tests further
    // down that need an exact number of messages check the size of the list instead.
    EXPECT_EQ(m[0].text, c.message) << c.source;
    EXPECT_EQ(m[0].category, c.category) << c.source;
    // The code is the same for all rows and so is not a column of the table. It cannot tell two
    // messages apart; the category and the text do that.
    EXPECT_EQ(m[0].code, 1u) << c.source;
    EXPECT_EQ(m[0].line, c.line) << c.source;
    EXPECT_EQ(m[0].column, c.column) << c.source;
    // A message in the sink does not by itself mean failure, since warnings are kept there as well
    // and leave the status ok. The status shows that the source was really refused.
    EXPECT_FALSE(comp_status_is_ok(&s)) << c.source;
    // Encoder refusals come back as STATUS_ENCODING, while lexer and parser errors both make the
    // parse return STATUS_REPORTED. The category is wrapped in a std::string so that the contents
    // are compared; two plain char pointers would be compared by address.
    u32 expected_code = std::string(c.category) == "assembler.encoder" ? STATUS_ENCODING : STATUS_REPORTED;
    EXPECT_EQ(s.code, expected_code) << c.source;
  }
}

// A number with a leading 0 stays decimal, and where GNU as and llvm-mc
// would read another value (octal, or no number for an 8 or a 9) a warning
// says so at the number; the program assembles as written.
TEST(Diagnostics, LeadingZeroIsDecimalWithAWarning) {
  // The part common to all the warnings. It ends in a space, and the number in quotes is added
  // from the row.
  const std::string warning = "a number with a leading 0 is decimal here; GNU as and llvm-mc read it as octal ";
  // Each row holds the source, the value the operand must have, and the quoted number the warning
  // must name, or null when no warning is due. 010 stays 10, where octal would make it 8, and 0755
  // stays 755, where octal would make it 493. 007 is 7 in both readings, so it passes in silence.
  // The name hides the table of the same name outside the test.
  const std::tuple<const char*, i64, const char*> cases[] = {
      {"mov eax, 010", 10, "'010'"},
      {"mov eax, 08", 8, "'08'"},
      {"mov eax, -0755", -755, "'0755'"},
      {"mov eax, 007", 7, nullptr},  // the same value either way
      {"mov eax, 0", 0, nullptr},
      {"mov eax, 0x10", 16, nullptr},
      {"mov eax, 0b11", 3, nullptr},
      {"mov eax, 100", 100, nullptr},
  };
  for (const auto& [source, value, named] : cases) {
    asm_fixture f(source);
    // The parse has to succeed for every row, including those that warn: a warning is recorded in
    // the sink but does not turn the status into a failure.
    EXPECT_OK(f.parse());
    // Operand 1 of statement 0 is the number, operand 0 being eax. The lookup gives null when
    // either index is out of range, and the next line dereferences it, so the check must be fatal.
    ASSERT_NE(f.operand(0, 1), nullptr) << source;
    // The value carries the sign: "-0755" has to arrive as -755, although the warning names only
    // the digits, '0755'.
    EXPECT_EQ(f.operand(0, 1)->value, value) << source;
    std::vector<asm_message> m = f.messages();
    // Rows without a warning want an empty list, not merely a list without this one text. They
    // leave the loop body here because the checks below read m[0]. A lone 0 and the prefixes 0x
    // and 0b also begin with a zero, and these rows show that they are not mistaken for octal.
    if (!named) {
      EXPECT_TRUE(m.empty()) << source;
      continue;
    }
    // Exactly one, so a number that was warned about twice, say once by the lexer and again on a
    // second look at the same token, would fail here.
    ASSERT_EQ(m.size(), 1u) << source;
    // The message stores its severity as a plain unsigned, so the constant is cast to the same
    // type for the comparison.
    EXPECT_EQ(m[0].severity, static_cast<unsigned>(DIAG_WARNING)) << source;
    EXPECT_EQ(m[0].category, "assembler.lexer") << source;
    EXPECT_EQ(m[0].text, warning + named) << source;
    EXPECT_EQ(m[0].line, 1u) << source;
    // find gives a 0-based index and columns start at 1. The first '0' in each of these sources is
    // the leading zero itself: for "mov eax, -0755" it is at index 10, so the warning stands at
    // column 11, on the digits and not on the minus sign. A new row with an earlier zero in it
    // would need its column given another way.
    EXPECT_EQ(m[0].column, std::string(source).find('0') + 1) << source;
  }
}

// An escape in a string that GNU as and llvm-mc read otherwise (octal
// digits, a letter outside n, r, t and x) gives the character after the
// backslash here, with a warning at it naming it as written; the escapes
// this assembler lists and other characters say nothing.
TEST(Diagnostics, ForeignStringEscapesWarn) {
  // The text for digit escapes; the escape as written in the source is added in quotes. The rows
  // show how much of it is named: all digits of \101 are quoted, although only the first of them
  // belongs to the escape as read here.
  const std::string digits =
      "a backslash before a digit gives that digit here (\\0 alone is byte 0); GNU as and llvm-mc read octal digits ";
  // The text for letter escapes, kept apart from the digit text because the other assemblers
  // differ in another way there. It also ends in a space for the quoted escape that follows.
  const std::string letter =
      "a backslash before a letter other than n, r, t and x gives that letter here; GNU as and llvm-mc read it "
      "otherwise or refuse it ";
  // Backslashes are doubled for C++, so "\\101" below is \101 to the assembler. It yields the
  // character 1 followed by plain 0 and 1, which makes the first row eight bytes long with its
  // brackets. In the third row \012 yields byte 0, then the characters 1 and 2, and is still
  // warned about. The last row holds the escapes that say nothing, among them \0 followed by an 8.
  struct {
    const char* source;
    // The values after the escapes are resolved, one entry for each character of the string. The
    // type is i64 to match the operand values they are compared with.
    std::vector<i64> bytes;
    // In the order in which they are reported. In the first row the backslashes are at offsets 5
    // and 9 of the source, which gives columns 6 and 10. An empty list means that no message may
    // appear.
    std::vector<std::pair<unsigned, std::string>> warnings;  // column, text
  } cases[] = {
      {"db \"[\\101\\102]\"", {'[', '1', '0', '1', '1', '0', '2', ']'}, {{6, digits + "'\\101'"}, {10, digits + "'\\102'"}}},
      {"db \"\\b\\f\"", {'b', 'f'}, {{5, letter + "'\\b'"}, {7, letter + "'\\f'"}}},
      {"db \"\\012\\9\"", {0, '1', '2', '9'}, {{5, digits + "'\\012'"}, {9, digits + "'\\9'"}}},
      {"db 'a\\e'", {'a', 'e'}, {{6, letter + "'\\e'"}}},
      {"db \"\\n\\r\\t\\x41\\0\\08\\\\\\\"\\?\"", {10, 13, 9, 0x41, 0, 0, '8', '\\', '"', '?'}, {}},
  };
  for (const auto& c : cases) {
    asm_fixture f(c.source);
    // As with leading zeros, a foreign escape only warns, so the parse of every row must still
    // succeed.
    EXPECT_OK(f.parse());
    const asm_statement* st = f.statement(0);
    // Fatal because the loop below reads the statement's arguments through this pointer, which is
    // null if no statement was parsed.
    ASSERT_NE(st, nullptr) << c.source;
    std::vector<i64> bytes;
    // A string in a data directive is stored as one argument for each character, so the list of
    // arguments spells out the bytes. The index stays below count, so vector_get cannot return
    // null here.
    for (u64 i = 0; i < st->directive_args.count; ++i) bytes.push_back(vector_get<asm_operand>(&st->directive_args, i)->value);
    EXPECT_EQ(bytes, c.bytes) << c.source;
    std::vector<std::pair<unsigned, std::string>> warnings;
    // The list returned by messages() is a temporary, but the range-for statement keeps it alive
    // until the loop ends. Severity and line are the same for every warning and are checked here,
    // which leaves only column and text to collect.
    for (const asm_message& m : f.messages()) {
      EXPECT_EQ(m.severity, static_cast<unsigned>(DIAG_WARNING)) << c.source;
      EXPECT_EQ(m.line, 1u) << c.source;
      warnings.emplace_back(m.column, m.text);
    }
    // Comparing whole lists checks number, order, columns and texts at once. It also covers the
    // last row, where a single stray warning would make the list differ from the empty one
    // expected.
    EXPECT_EQ(warnings, c.warnings) << c.source;
  }
}

// The section past the most an object holds is refused at the statement
// that puts something in it, naming it and the limit; sections named but
// left empty are no sections of the object and count for nothing.
TEST(Diagnostics, TheSectionPastTheLimitIsNamedWhereItIsFilled) {
  // The first line puts a ret into the section in force before any section directive, so one
  // section is filled already. The two empty sections are there to show that they do not count.
  std::string text = "main: ret\n.section empty_one\n.section empty_two\n";
  // Adds 32766 filled sections of two lines each. Together with the one that holds main this makes
  // 32767, exactly the limit. The lines are built in a loop because the test needs the real number
  // of sections to reach it.
  for (int i = 1; i < 32767; ++i) text += ".section s" + std::to_string(i) + "\n.byte 1\n";
  comp_status s;
  // At the limit the program must pass without any message. Had the two empty sections been
  // counted, there would be 32769 and this call would already fail, so the check covers both the
  // limit and the rule for empty sections.
  EXPECT_TRUE(diagnose(text, &s).empty());
  EXPECT_OK(s);
  // One more section, with its content indented and labelled. The directive that names the section
  // stands on a line of its own, so the test can tell whether the refusal is placed there or at
  // the statement that fills it.
  text += ".section s32767\n  x: .byte 1\n";
  std::vector<asm_message> m = diagnose(text, &s);
  // One message is wanted and m[0] is read next, so an empty list must end the test here.
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, "more than 32767 sections in one object, the most a symbol's section number reaches 's32767'");
  EXPECT_EQ(m[0].line, 3u + 2 * 32766 + 2);
  // After the two spaces the statement begins with its label x, and the position is that of the
  // label, not of .byte.
  EXPECT_EQ(m[0].column, 3u);
  // The refusal comes from the encoding pass. diagnose never gets as far as building an object, so
  // the limit has to be found before that stage.
  EXPECT_EQ(s.code, STATUS_ENCODING);
}

// The operand-count refusals, one per mnemonic, each with its own text.
TEST(Diagnostics, OperandCountMessages) {
  // Sources with too few or too many operands, paired with the full text expected. Some mnemonics
  // share one text: rol and rcr both speak of "rotate", and sete and setnz of "setcc". Where the
  // count must be exact, the rows also go over it, as "shr rax, 1, 2" and "idiv rax, rbx" do. No
  // position is given because the loop places every source in the same way.
  const std::pair<const char*, const char*> counts[] = {
      {"push", "push requires an operand"}, {"pop", "pop requires an operand"},
      {"mov rax", "mov requires two operands"}, {"lea rax", "lea requires two operands"},
      {"add rax", "add requires two operands"}, {"sub", "sub requires two operands"},
      {"cmp rax", "cmp requires two operands"}, {"and rax", "and requires two operands"},
      {"or rax", "or requires two operands"}, {"xor rax", "xor requires two operands"},
      {"adc rax", "adc requires two operands"}, {"sbb rax", "sbb requires two operands"},
      {"test rax", "test requires two operands"}, {"imul rax", "imul requires at least two operands"},
      {"idiv rax, rbx", "idiv requires exactly one operand"}, {"idiv", "idiv requires exactly one operand"},
      {"call", "call requires a target operand"}, {"jmp", "jmp requires a target operand"},
      {"jae", "conditional jump requires a target operand"}, {"inc", "inc requires an operand"},
      {"dec", "dec requires an operand"}, {"not", "not requires an operand"}, {"neg", "neg requires an operand"},
      {"mul", "mul requires operand"}, {"div", "div requires operand"},
      {"shl rax", "shl requires exactly two operands"}, {"shr rax, 1, 2", "shr requires exactly two operands"},
      {"sar rax", "sar requires exactly two operands"}, {"rol rax", "rotate requires exactly two operands"},
      {"rcr rax, 1, 1", "rotate requires exactly two operands"}, {"movsd xmm0", "movsd requires two operands"},
      {"addsd xmm0", "addsd requires two operands"}, {"subsd xmm0", "subsd requires two operands"},
      {"mulsd xmm0", "mulsd requires two operands"}, {"divsd xmm0", "divsd requires two operands"},
      {"cvtsi2sd xmm0", "cvtsi2sd requires two operands"}, {"sete", "setcc requires exactly one operand"},
      {"setnz al, bl", "setcc requires exactly one operand"}, {"xchg rax", "xchg requires two operands"},
      {"cmpxchg rax", "cmpxchg requires two operands"}, {"bsf rax", "bsf/bsr requires exactly two operands"},
      {"movzx eax", "movsx/movzx requires exactly two operands"},
      {"movsxd rax, eax, 1", "movsx/movzx requires exactly two operands"},
      {"movss xmm0", "movss requires two operands"}, {"sqrtss xmm0", "sqrtss requires two operands"},
      {"maxsd xmm0", "maxsd requires two operands"}, {"cvtss2sd xmm0", "cvtss2sd requires two operands"},
      {"cvttsd2si rax", "cvttsd2si/cvtsd2si requires two operands"},
      {"movups xmm0", "movaps/movups requires two operands"}, {"divps xmm0", "divps requires two operands"},
      {"pandn xmm0", "pandn requires two operands"}, {"movq xmm0", "movd/movq requires two operands"},
  };
  for (const auto& [source, message] : counts) {
    comp_status s;
    // Two spaces are put in front so that the mnemonic starts at column 3. With the source at the
    // very start of the line, a message that always said column 1 would pass unnoticed.
    std::vector<asm_message> m = diagnose(std::string("  ") + source, &s);
    // A wrong count must be reported once only, with no second complaint about the operands that
    // are there or absent.
    ASSERT_EQ(m.size(), 1u) << source;
    EXPECT_EQ(m[0].text, message) << source;
    EXPECT_EQ(m[0].column, 3u) << source;
    // This code shows that the parser accepts the statement whatever its number of operands, and
    // that the count is judged by the encoder, mnemonic by mnemonic.
    EXPECT_EQ(s.code, STATUS_ENCODING) << source;
  }
}

// A memory operand ends on its own line: a "[" whose "]" is missing there
// is refused at the "[", and the next line is read as a statement of its
// own, never joined to it.
TEST(Diagnostics, UnclosedBracketIsRefusedOnItsOwnLine) {
  asm_fixture f("mov rax, [rax +\n  8]\nnop\nmov eax 1\nlea rcx, [rbx + rcx*\n4]\n");
  comp_status s = f.parse();
  EXPECT_EQ(s.code, STATUS_REPORTED);
  std::vector<asm_message> m = f.messages();
  // Five messages for six lines, since only the nop is correct. The size is checked with a fatal
  // assertion because indices up to 4 are read below.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].line, 1u);
  // The text "mov rax, " is 9 bytes long, so the bracket stands at column 10. The message points
  // there and not at the end of the line, where the closing bracket was found missing.
  EXPECT_EQ(m[0].column, 10u);
  // The quoted operand stops after the plus sign. Had the next line been joined to it, the 8 and
  // the closing bracket would appear in the quotation, or there would be no message at all.
  EXPECT_EQ(m[0].text, "missing ']' at the end of the memory operand '[rax +'");
  EXPECT_EQ(m[1].line, 2u);
  EXPECT_EQ(m[2].line, 4u);
  EXPECT_EQ(m[2].text, "missing ',' before operand '1'");
  EXPECT_EQ(m[3].line, 5u);
  EXPECT_EQ(m[3].text, "expected integer literal");
  EXPECT_EQ(m[4].line, 6u);
}

// Three bad lines stand among two good ones: a scale of 3, a register name used as a label, and a
// string where a statement should begin. The parser must go on after each of them, so that one run
// shows all the errors of a source.
TEST(Diagnostics, ParserReportsEveryBadLineAndKeepsGoodOnes) {
  asm_fixture f("mov rax, [rax*3]\nnop\nrbx:\n\"text\"\nret\n");
  comp_status s = f.parse();
  // The status is the same however many lines were refused; how many there were and where can only
  // be learned from the messages.
  EXPECT_EQ(s.code, STATUS_REPORTED);
  std::vector<asm_message> m = f.messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].line, 1u);
  // The line numbers rise in source order, as messages are recorded while the text is read from
  // top to bottom.
  EXPECT_EQ(m[1].line, 3u);
  EXPECT_EQ(m[2].line, 4u);
  EXPECT_EQ(m[2].text, "expected label, directive, or instruction mnemonic");
}

TEST(Diagnostics, EncodingPassStopsAtFirstRefusal) {
  comp_status s;
  std::vector<asm_message> m = diagnose("nop\nsyscall\njo x\n", &s);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].line, 2u);
  // All three lines parse, so the status must be the encoding pass's and not the parser's
  // STATUS_REPORTED.
  EXPECT_EQ(s.code, STATUS_ENCODING);
}

// A bad line is said once: a lexer error fails its statement without a
// parser message at the same token, and the rest of the line is dropped
// unheard; the line after it is read and reported as usual.
TEST(Diagnostics, ALexerErrorFailsItsStatementWithOneMessage) {
  // Each source is paired with all its messages, written as line:column and text. In "push
  // -99999999999999999999" the column is 7, where the digits begin, and not 6, where the minus
  // sign stands. In the last source the second operand %ebx and both question marks stay
  // unreported, since the line had already failed at %eax, while %rcx on the next line is reported
  // anew.
  const std::pair<const char*, std::vector<std::string>> sources[] = {
      {"mov rax, 0x\n", {"1:10 invalid integer literal"}},
      {"movq $1, %rax\n", {"1:6 AT&T syntax is not supported; write the operand in Intel syntax '$1'"}},
      {"push -99999999999999999999\n", {"1:7 integer value does not fit 64 bits '99999999999999999999'"}},
      {"mov rax, [rbx + 99999999999999999999]\n", {"1:17 integer value does not fit 64 bits '99999999999999999999'"}},
      {"movl %eax, %ebx ? ?\n%rcx\n",
       {"1:6 AT&T syntax is not supported; write the operand in Intel syntax '%eax'",
        "2:1 AT&T syntax is not supported; write the operand in Intel syntax '%rcx'"}},
  };
  for (const auto& [source, expected] : sources) {
    comp_status s;
    std::vector<std::string> lines;
    // diagnose runs once, before the first pass through the loop, and has set s by then. The
    // vector it returns is kept alive by the range-for statement until the loop ends.
    for (const asm_message& m : diagnose(source, &s))
      lines.push_back(std::to_string(m.line) + ":" + std::to_string(m.column) + " " + m.text);
    // The whole list is compared, so a second message for the same token, from the parser for
    // example, fails the test just as a missing one does.
    EXPECT_EQ(lines, expected) << source;
    // Dropping the rest of a line must not hide the failure: the source is still refused, even
    // though the parser adds no message of its own.
    EXPECT_FALSE(comp_status_is_ok(&s)) << source;
  }
}

}  // namespace
}  // namespace korvex::test
