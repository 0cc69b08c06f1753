// Assembly, B64 and PILOT read every input as written, seen from outside:
// a malformed form is refused at its place, in one message that names what
// it concerns, and says what to write instead where that is known.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct written_case {
  const char* file;
  std::string source;
  std::string error;  // the whole of standard error after "file:", but its final newline
};

void expect_each_alone(const written_case* cases, size_t count) {
  const std::string dir = scratch_dir();
  for (size_t i = 0; i < count; ++i) expect_only_error(dir, cases[i].file, cases[i].source, cases[i].error);
}

std::string asm_main(const std::string& body) { return ".global main\nmain:\n" + body + "  ret\n"; }

// An address is base + index*scale + displacement, each term after one
// operator; an operand is one value; a name shaped as a register is one.
TEST(ReadAsWritten, AssemblyOperands) {
  const written_case cases[] = {
      {"plus_end.asm", asm_main("  mov eax, [rax+]\n"),
       "3:16: error: expected register, number or symbol in memory operand after '+'"},
      {"plus_start.asm", asm_main("  mov eax, [+rax]\n"),
       "3:13: error: expected register, number or symbol in memory operand, got '+'"},
      {"no_operator.asm", asm_main("  mov eax, [rax rbx]\n"),
       "3:17: error: missing '+' or '-' before memory operand term 'rbx'"},
      {"no_operator_number.asm", asm_main("  lea rcx, [rbx*8 16]\n"),
       "3:19: error: missing '+' or '-' before memory operand term '16'"},
      {"twice.asm", asm_main("  mov eax, [rax + - -8]\n"),
       "3:17: error: expected register, number or symbol in memory operand after '+'"},
      {"expression.asm", asm_main("  mov eax, 1+2\n"), "3:12: error: an immediate is one number, not an expression '1+2'"},
      {"data_expression.asm", ".data\nsize: dq 4 * 1024\n",
       "2:10: error: an immediate is one number, not an expression '4 * 1024'"},
      {"symbol_offset.asm", asm_main("  mov rax, table + 8\n"),
       "3:12: error: an operand is one register, name or address, not an expression 'table + 8'"},
      {"r16.asm", asm_main("  mov rax, r16\n"), "3:12: error: no such register 'r16'"},
      {"xmm16.asm", asm_main("  addsd xmm16, [rax]\n"), "3:9: error: no such register 'xmm16'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// Directives of other assemblers, and gcc -S's in particular, each say
// what to write instead, or that there is no such thing here.
TEST(ReadAsWritten, AssemblyDirectivesOfOtherAssemblers) {
  const std::string unknown = "error: unknown assembler directive ";
  const std::string information =
      unknown + "(symbol and file information is not supported and not needed: leave the line out) ";
  const written_case cases[] = {
      {"p2align.asm", asm_main("  .p2align 4\n"),
       "3:3: " + unknown + "(alignment is written with .align and a byte count: .p2align 4 is .align 16) '.p2align'"},
      {"bss.asm", ".bss\nbuffer: db 0\n",
       "1:1: " + unknown + "(the uninitialized data section is chosen with section .bss) '.bss'"},
      {"rodata.asm", ".rodata\n", "1:1: " + unknown + "(read-only data is placed in section .rdata) '.rodata'"},
      {"comm.asm", ".comm buffer, 64, 32\n",
       "1:1: " + unknown +
           "(common symbols are not supported: reserve the space under a label in section .bss with db 0, 0, ...) "
           "'.comm'"},
      {"lcomm.asm", ".lcomm buffer, 64\n",
       "1:1: " + unknown +
           "(common symbols are not supported: reserve the space under a label in section .bss with db 0, 0, ...) "
           "'.lcomm'"},
      {"double.asm", ".data\nhalf: .double 0.5\n",
       "2:7: " + unknown + "(floating-point data is written as its bits with dq for a double or dd for a float) "
                           "'.double'"},
      {"float.asm", ".data\n.float 0.5\n",
       "2:1: " + unknown + "(floating-point data is written as its bits with dq for a double or dd for a float) "
                           "'.float'"},
      {"octa.asm", ".data\n.octa 1\n",
       "2:1: " + unknown + "(16-byte data is written as two dq values, the low half first) '.octa'"},
      {"type.asm", ".type main, @function\n", "1:1: " + information + "'.type'"},
      {"size.asm", ".size main, .-main\n", "1:1: " + information + "'.size'"},
      {"file.asm", ".file \"prog.c\"\n", "1:1: " + information + "'.file'"},
      {"ident.asm", ".ident \"GCC\"\n", "1:1: " + information + "'.ident'"},
      {"def.asm", ".def main; .scl 2; .type 32; .endef\n", "1:1: " + information + "'.def'"},
      {"seh.asm", ".global main\nmain:\n  .seh_proc main\n  ret\n",
       "3:3: " + unknown + "(unwind information is not supported: leave the line out) '.seh_proc'"},
      {"equ.asm", ".equ SIZE, 8\n",
       "1:1: " + unknown + "(named constants are not supported: write the number itself) '.equ'"},
      {"set.asm", ".set SIZE, 8\n",
       "1:1: " + unknown + "(named constants are not supported: write the number itself) '.set'"},
      {"n_equ.asm", "N equ 5\n", "1:3: " + unknown + "(named constants are not supported: write the number itself) 'equ'"},
      {"rept.asm", ".rept 3\n",
       "1:1: " + unknown + "(repetition and macros are not supported: write each line out) '.rept'"},
      {"macro.asm", ".macro twice\n",
       "1:1: " + unknown + "(repetition and macros are not supported: write each line out) '.macro'"},
      {"include.asm", ".include \"defs.s\"\n",
       "1:1: " + unknown + "(files are not included: give each assembly file to korvex as an input) '.include'"},
      {"code64.asm", ".code64\n", "1:1: " + unknown + "(not needed: this assembler makes 64-bit code only) '.code64'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// A file whose lines end in a carriage return alone would read as one long
// line (and, behind a comment, as nothing at all): the first one is named.
TEST(ReadAsWritten, AssemblyCarriageReturnsAlone) {
  const std::string message = "error: lines end in LF or CR LF, not in a carriage return alone '\\r'";
  const written_case cases[] = {
      {"cr.asm", ".global main\rmain:\r  mov eax, 1\r  ret\r", "1:13: " + message},
      {"cr_comment.asm", "; a program\r.global main\rmain:\r  ret\r", "1:12: " + message},
      {"cr_late.asm", ".global main\nmain:\n  ret\r  nop\n", "3:6: " + message},
  };
  expect_each_alone(cases, std::size(cases));
}

// A name an assembly source uses and no input defines is said at the line
// of its first use in that source; other uses say nothing more.
TEST(ReadAsWritten, AssemblyUnresolvedNameAtItsFirstUse) {
  const std::string dir = scratch_dir();
  write_file(dir + "/main.asm", ".global main\n.extern helper\nmain:\n  sub rsp, 40\n  call helper\n  add rsp, 40\n  ret\n");
  write_file(dir + "/helper.asm",
             ".global helper\nhelper:\n  lea rax, [rip + table + 8]\n  jmp nowhere\n  call nowhere\n  ret\n");
  command_result r = run_korvex({"main.asm", "helper.asm", "-o", "prog.exe"}, dir);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err,
            "helper.asm:3:19: error: unresolved symbol (used here, defined in no input of the link) 'table'\n"
            "helper.asm:4:7: error: unresolved symbol (used here, defined in no input of the link) 'nowhere'\n")
      << r.err;
  EXPECT_FALSE(file_exists(dir + "/prog.exe"));
}

// B64: `return;` where the function returns a value, and faults that each
// used to begin a run of messages about what followed them.
TEST(ReadAsWritten, B64FaultsAreOneMessageEach) {
  const written_case cases[] = {
      {"return.b64", "fn f(): i64 {\n  return;\n}\nfn main(): i64 {\n  return f();\n}\n",
       "2:3: error: return without a value in a function with a return type 'f'"},
      {"return_bool.b64", "fn ok(x: i64): bool {\n  if x > 0 { return; }\n  return true;\n}\n",
       "2:14: error: return without a value in a function with a return type 'ok'"},
      {"string.b64",
       "extern fn bestof_console_write_cstr(s: *i64): i64;\nfn main(): i64 {\n  bestof_console_write_cstr(\"hi);\n"
       "  return 0;\n}\n",
       "3:29: error: unterminated string literal"},
      {"increment.b64", "fn main(): i64 {\n  let i: i64 = 0;\n  i++;\n  return i;\n}\n",
       "3:4: error: B64 has no increment operator (write += 1) '++'"},
      {"prefix.b64", "fn main(): i64 {\n  let i: i64 = 0;\n  ++i;\n  return i;\n}\n",
       "3:3: error: B64 has no increment operator (write += 1) '++'"},
      {"for.b64", "fn main(): i64 {\n  let s: i64 = 0;\n  for (let i: i64 = 9; i > 0; i--) { s += i; }\n  return s;\n}\n",
       "3:32: error: B64 has no decrement operator (write -= 1) '--'"},
      {"comma.b64", "fn add(a: i64 b: i64): i64 {\n  return a + b;\n}\nfn main(): i64 {\n  return add(1, 2);\n}\n",
       "1:15: error: expected ',' between parameters, got 'b'"},
      {"extern_comma.b64", "extern fn add(a: i64 b: i64): i64;\nfn main(): i64 {\n  return add(1, 2);\n}\n",
       "1:22: error: expected ',' between parameters, got 'b'"},
      {"extern_body.b64", "extern fn twice(a: i64): i64 {\n  return a * 2;\n}\nfn main(): i64 {\n  return twice(1);\n}\n",
       "1:30: error: an extern fn has no body (write fn to define it in this file) 'twice'"},
      {"else.b64", "fn main(): i64 {\n  let x: i64 = 1;\n  if x > 0 { x = 2; };\n  else { x = 3; }\n  return x;\n}\n",
       "4:3: error: else without a matching if 'else'"},
      {"comment.b64", "fn main(): i64 {\n  let x: i64 = 1;\n  /* the rest\n  return x;\n}\n",
       "3:3: error: unterminated comment"},
      // A ';' left off is missed where its line ends, a comment after it
      // and blank lines before the next statement notwithstanding.
      {"semicolon.b64", "fn main(): i64 {\n  let x: i64 = 1 // one\n\n  x = x + 1;\n  return x;\n}\n",
       "2:17: error: expected ';' at the end of the line before 'x'"},
      {"semicolon_end.b64", "fn main(): i64 {\n  return 0;\n}\nvar g: i64 = 1\n",
       "4:15: error: expected ';' at the end of the line"},
      {"semicolon_same_line.b64", "fn main(): i64 {\n  let x: i64 = 1 return x;\n}\n",
       "2:18: error: expected ';', got 'return'"},
      // A word the language lacks is one message, whatever follows it.
      {"f64.b64", "fn main(): i64 {\n  let x: f64 = 1.5;\n  x = 2;\n  return x;\n}\n",
       "2:10: error: unknown type name 'f64'"},
      {"loop.b64", "fn main(): i64 {\n  loop {\n    break;\n  }\n  return 0;\n}\n",
       "2:3: error: unknown B64 statement 'loop'"},
      {"elif.b64",
       "fn main(): i64 {\n  let x: i64 = 1;\n  if (x == 1) { x = 2; } elif (f(x) == \")\") { x = 3; } else { x = 4; }\n"
       "  return x;\n}\n",
       "3:26: error: unknown B64 statement 'elif'"},
      {"struct_literal.b64",
       "struct P { x: i64; y: i64; }\nfn main(): i64 {\n  let p: P = P { x: 1, y: 2 };\n  return 0;\n}\n",
       "3:14: error: struct literals are not supported (set each member of a variable) 'P'"},
      {"untyped.b64", "fn f(a, b: i64): i64 {\n  return a + b;\n}\nfn main(): i64 {\n  return f(1, 2);\n}\n",
       "1:6: error: a parameter is written with its type (name: i64) 'a'"},
      {"untyped_extern.b64", "extern fn g(a): i64;\nfn main(): i64 {\n  return g(1);\n}\n",
       "1:13: error: a parameter is written with its type (name: i64) 'a'"},
      // Two parameters of one name: the body could read only one of them.
      {"twice.b64", "fn add(a: i64, a: i64): i64 {\n  return a;\n}\nfn main(): i64 {\n  return add(1, 2);\n}\n",
       "1:16: error: redefinition of parameter 'a'"},
      {"twice_extern.b64", "extern fn g(x: i64, y: i64, x: bool): i64;\nfn main(): i64 {\n  return 0;\n}\n",
       "1:29: error: redefinition of parameter 'x'"},
      // A struct is a type from its closing brace on.
      {"self.b64", "struct Node {\n  value: i64;\n  next: *Node;\n}\nfn main(): i64 {\n  return 0;\n}\n",
       "3:10: error: a struct's fields cannot name the struct itself, which is declared only at its closing '}' "
       "'Node'"},
  };
  expect_each_alone(cases, std::size(cases));
}

// PILOT: a label line without a name, and C: and T: lines that name what
// is written wrongly.
TEST(ReadAsWritten, PilotLinesNameWhatIsWrong) {
  const written_case cases[] = {
      {"label.pil", "T:\"start\"\n*\nT:\"end\"\n", "2:1: error: PILOT label line names no label"},
      {"bare_text.pil", "C:$s = hello\nT:$s\n",
       "1:1: error: PILOT C: text must be in double quotes, or a $ variable 'hello'"},
      {"no_sigil.pil", "C:x = 1\n", "1:1: error: PILOT C: a variable is written #x for a number or $x for a text 'x'"},
      {"no_equals.pil", "C:#x 5\n", "1:1: error: PILOT C: missing '=' in assignment '#x 5'"},
      {"after_quote.pil", "T:\"hi\" extra\n", "1:1: error: PILOT text goes on after its closing quote 'extra'"},
      {"after_quote_c.pil", "C:$s = \"hi\" there\n", "1:1: error: PILOT text goes on after its closing quote 'there'"},
      // A quote ends the text: a second quoted text after it is more than
      // the text, never part of it.
      {"two_texts.pil", "T:\"a\" \"b\"\n", "1:1: error: PILOT text goes on after its closing quote '\"b\"'"},
  };
  expect_each_alone(cases, std::size(cases));
}

}  // namespace
}  // namespace korvex::test
