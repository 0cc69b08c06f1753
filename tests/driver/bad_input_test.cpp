// Bad input of every language seen from outside: nesting deeper than the
// parsers allow, declarations that are not whole, mistakes a newcomer
// makes, programs of the test suite with one line spoiled, and floods of
// errors. Each is refused with positioned diagnostics and exit code 1, never
// as memory running out, and no object is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "test_util.h"

namespace korvex::test {
namespace {

std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

struct bad_case {
  const char* file;
  std::string source;
  std::string diagnostic;  // a line of standard error, position included
};

std::string basic_main(const std::string& body) {
  return "FUNCTION PBMAIN() AS LONG\n  LOCAL x AS LONG\n" + body + "END FUNCTION\n";
}

TEST(BadInput, RefusedWithAPositionedDiagnostic) {
  const int deep = 10000;
  const bad_case cases[] = {
      // Nesting past the parsers' limits, with the place where the limit is
      // hit; braces around a scalar are refused at the first one too many.
      {"brace.c", "int b = " + repeat("{", deep) + "1" + repeat("}", deep) + ";\n",
       "brace.c:1:10: error: too many braces around scalar initializer"},
      {"record.c", "struct s { int a; int b; };\nstruct s v = " + repeat("{", deep) + "1" + repeat("}", deep) + ";\n",
       "record.c:2:16: error: too many braces around scalar initializer"},
      {"scalar.c", "int main(void) {\n  int x = {{1}};\n  return x;\n}\n",
       "scalar.c:2:12: error: too many braces around scalar initializer"},
      {"member.c", "struct s { int a; double d; };\nstruct s v = {1, {{2.0}}};\n",
       "member.c:2:19: error: too many braces around scalar initializer"},
      {"local.c", "int main(void) { int b[1] = " + repeat("{", deep) + "1" + repeat("}", deep) + "; return 0; }\n",
       "local.c:1:31: error: too many braces around scalar initializer"},
      {"compound.c",
       "struct s { int a; };\nint main(void) { return " + repeat("(struct s){", deep) + "1" + repeat("}.a", deep) +
           "; }\n",
       "error: C expression nesting too deep"},
      {"ternary.c", "int main(int c, char **v) { return " + repeat("c ? 1 : ", deep) + "0; }\n",
       "ternary.c:1:2064: error: C expression nesting too deep"},
      {"paren.bas", basic_main("  x = " + repeat("(", deep) + "1" + repeat(")", deep) + "\n"),
       "paren.bas:3:263: error: expression nested too deeply"},
      {"abs.bas", basic_main("  x = " + repeat("ABS(", deep) + "1" + repeat(")", deep) + "\n"),
       "abs.bas:3:1031: error: expression nested too deeply"},
      {"not.bas", basic_main("  x = " + repeat("NOT ", deep) + "1\n"),
       "not.bas:3:1031: error: expression nested too deeply"},
      {"minus.bas", basic_main("  x = " + repeat("-", deep) + "1\n"),
       "minus.bas:3:263: error: expression nested too deeply"},
      {"meta.bas", basic_main("  #IF " + repeat("(", deep) + "1" + repeat(")", deep) + "\n  #ENDIF\n"),
       "meta.bas:3:3: error: #IF condition nested too deeply"},
      // A macro that expands itself twice stops at the nesting limit, and
      // the compile ends once the errors reach their limit.
      {"recurse.bas", "MACRO Twice(n)\n  PRINT n\n  Twice(n)\n  Twice(n)\nEND MACRO\n" + basic_main("  Twice(1)\n"),
       "recurse.bas:8:3: error: macro expansion too deep"},
      // Declarations missing their names, and a function result set outside a function.
      {"local_as.bas", basic_main("  LOCAL AS LONG\n"), "local_as.bas:3:3: error: expected a variable name in declaration"},
      {"local_sigil.bas", basic_main("  LOCAL $\n"), "local_sigil.bas:3:3: error: expected a variable name in declaration"},
      {"param.bas", "FUNCTION f(AS LONG) AS LONG\nEND FUNCTION\n" + basic_main(""),
       "param.bas:1:1: error: parameter requires a name"},
      {"empty_param.bas", "FUNCTION f(, BYVAL y AS LONG) AS LONG\nEND FUNCTION\n" + basic_main(""),
       "empty_param.bas:1:12: error: parameter requires a name: a comma stands between two ', BYVAL y AS LONG'"},
      {"result.bas", "FUNCTION = 5\n" + basic_main(""), "result.bas:1:1: error: FUNCTION = outside a FUNCTION"},
      // A field has 8 bytes: a record inside a record is refused where it
      // is declared, not left to drop the stores into it.
      {"nested.bas",
       "TYPE Inner\n  a AS LONG\nEND TYPE\nTYPE Outer\n  id AS LONG\n  in AS Inner\nEND TYPE\n" +
           basic_main("  LOCAL o AS Outer\n  o.in.a = 5\n"),
       "nested.bas:6:3: error: a TYPE or UNION field cannot be a record"},
      // A field is one value: an array field would be one LONG named "x(3)".
      {"array_field.bas",
       "TYPE Row\n  x(3) AS LONG\n  y AS LONG\nEND TYPE\n" + basic_main("  LOCAL r AS Row\n  r.y = LEN(r)\n"),
       "array_field.bas:2:3: error: a TYPE or UNION field cannot be an array 'x(3)'"},
      // A file-scope initializer of a form we do not compile says what it
      // may be and names the variable.
      {"global_init.c", "int a = 5;\nint y = a;\nint main(void) { return 0; }\n",
       "global_init.c:2:9: error: C file-scope initializer must be a constant expression, a string or the address &name "
       "or &name[constant] 'y'"},
      // A call of the program's routine whose argument list is never closed.
      {"call_open.bas", "SUB s()\nEND SUB\n" + basic_main("  CALL s(\n"),
       "call_open.bas:5:3: error: argument list without its closing ')'"},
      {"deref.b64", "fn main(): i64 {\n  return *9;\n}\n",
       "deref.b64:2:10: error: cannot dereference a constant address"},
      // PILOT mistakes in programs that name $ and # variables: each is
      // said at its line, never as memory running out.
      {"plus.pil", "C:#n = 1\nC:#n = #n + 1\n", "plus.pil:2:1: error: unsupported numeric expression"},
      {"sign.pil", "C:#n = +5\n", "sign.pil:1:1: error: unsupported numeric expression"},
      {"paren.pil", "C:#n = (5\n", "paren.pil:1:1: error: unsupported numeric expression"},
      {"text_number.pil", "C:$s = 5\n",
       "text_number.pil:1:1: error: PILOT C: text must be in double quotes, or a $ variable '5'"},
      {"number_text.pil", "C:#n = 5\nT:#n\n",
       "number_text.pil:2:1: error: PILOT T: text must be a quoted string or a $ variable"},
      {"parts.pil", "C:$b = \"x\"\nT:\"a\", $b\n",
       "parts.pil:2:1: error: PILOT T: text of several parts must be quoted strings only ($ variables are not "
       "supported there)"},
      {"jump.pil", "C:$r = \"a\"\nJ:*nowhere\n", "jump.pil:2:1: error: undefined PILOT label 'nowhere'"},
      {"unquoted.pil", "C:$r = \"a\"\nT:hello\n",
       "unquoted.pil:2:1: error: PILOT T: text must be a quoted string or a $ variable"},
      {"match.pil", "A:#n\nM:*missing\n", "match.pil:2:1: error: undefined PILOT label 'missing'"},
      {"guarded.pil", "C:#count = 3\nY:T:#count\n",
       "guarded.pil:2:1: error: PILOT T: text must be a quoted string or a $ variable"},
      {"twice.pil", "*top\nC:#n = 1\n*top\n", "twice.pil:3:1: error: duplicate PILOT label 'top'"},
      {"no_name.pil", "C:# = 1\n", "no_name.pil:1:1: error: invalid PILOT assignment target"},
      // A newcomer's first mistakes in the other languages, at their place.
      {"semicolon.c", "int main(void) {\n  int x = 1\n  return x;\n}\n", "semicolon.c:2:12: error: "},
      {"undeclared.c", "int main(void) {\n  return missing(2);\n}\n", "undeclared.c:2:10: error: "},
      {"malloc.c", "int main(void) {\n  char *p = malloc(4);\n  return p != 0;\n}\n", "malloc.c:2:13: error: "},
      {"unknown.bas", "FUNCTION PBMAIN() AS LONG\n  PRINT y\nEND FUNCTION\n", "unknown.bas:2:9: error: "},
      {"text.bas", "FUNCTION PBMAIN() AS LONG\n  LOCAL s AS STRING\n  s = 5\nEND FUNCTION\n", "text.bas:3:3: error: "},
      {"name.b64", "fn main(): i64 {\n  return nothing;\n}\n", "name.b64:2:10: error: "},
      {"semicolon.b64", "fn main(): i64 {\n  let x: i64 = 1\n  return x;\n}\n", "semicolon.b64:2:17: error: "},
      {"operand.asm", "section .text\nmain:\n  mov rax, [rbx+\n  ret\n", "operand.asm:3:12: error: "},
      // A whole number past 64 bits never stands for its low bits. In BASIC
      // it is a floating value, out of range for an integer, named as written.
      {"wide.pil", "C:#n = 9223372036854775808\n",
       "wide.pil:1:1: error: integer value does not fit 64 bits '9223372036854775808'"},
      {"wide.b64", "fn main(): i64 {\n  return 18446744073709551616;\n}\n",
       "wide.b64:2:10: error: integer value does not fit 64 bits '18446744073709551616'"},
      {"wide_hex.b64", "fn main(): i64 {\n  return 0x10000000000000000;\n}\n",
       "wide_hex.b64:2:10: error: integer value does not fit 64 bits '0x10000000000000000'"},
      {"wide.bas", basic_main("  x = 99999999999999999999\n"),
       "wide.bas:3:7: error: value out of range '99999999999999999999'"},
      {"wide_hex.bas", basic_main("  x = &H10000000000000000\n"),
       "wide_hex.bas:3:7: error: integer value does not fit 64 bits '&H10000000000000000'"},
      {"wide_bound.bas", basic_main("  DIM a(18446744073709551617) AS BYTE\n"),
       "wide_bound.bas:3:9: error: value out of range '18446744073709551617'"},
  };
  std::string dir = scratch_dir();
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string source = dir + "/" + c.file;
    write_file(source, c.source);
    std::string object = source + ".obj";
    auto r = run_korvex({"-c", "-O2", source, "-o", object});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << r.err.substr(0, 600);
    EXPECT_EQ(r.err.find("status["), std::string::npos) << r.err.substr(0, 600);
    EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << r.err.substr(0, 600);
    EXPECT_FALSE(file_exists(object));
  }
}

// The error lines of a compile, in order.
std::vector<std::string> error_lines(const std::string& err) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    if (line.find(": error: ") != std::string::npos) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// A fault is said once, in the words the writer uses (tokens as written,
// not the parser's names for them), naming what it concerns; what the
// fault begins says nothing more.
TEST(BadInput, EachFaultIsOneMessageInTheWritersTerms) {
  struct fault_case {
    const char* file;
    std::string source;
    std::vector<std::string> errors;
  };
  const std::string declaration = "error: expected a declaration (fn, extern fn, struct, var, const or typedef), got ";
  const std::string att = "error: AT&T syntax is not supported; write the operand in Intel syntax ";
  const fault_case cases[] = {
      // B64: a global written with `let`, a function with another keyword.
      {"let.b64", "let count: i64 = 0;\nfn main(): i64 {\n  return count;\n}\n",
       {"let.b64:1:1: error: a global variable is declared with 'var', not 'let'"}},  // its use finds it
      {"notype.b64", "fn main() {\n  return 0;\n}\n",
       {"notype.b64:1:11: error: expected ':' and the return type after the parameters (': void' returns nothing), "
        "got '{'"}},
      {"undeclared.b64", "fn main(): i64 {\n  let total: i64 = 0;\n  totl = 5;\n  return total;\n}\n",
       {"undeclared.b64:3:3: error: undefined identifier 'totl'"}},
      // C and BASIC files under a name of no input kind are read as B64: after
      // the note that says so, the first error is the only one.
      {"prog.cpp", "#include <stdio.h>\nstatic int sq(int x) { return x * x; }\nint main(void) {\n  return sq(3);\n}\n",
       {"prog.cpp:1:1: error: invalid character: '#' (0x23)"}},
      {"prog.bi", "FUNCTION Square(BYVAL x AS LONG) AS LONG\n  FUNCTION = x * x\nEND FUNCTION\n",
       {"prog.bi:1:1: error: expected a declaration (fn, extern fn, struct, var, const or typedef), got 'FUNCTION'"}},
      {"func.b64", "func main(): i64 {\n  let x: i64 = 1;\n  return x;\n}\nfn ok(): i64 { return 0; }\n",
       {"func.b64:1:1: " + declaration + "'func'"}},
      {"brace.b64", "fn main(): i64 {\n  return 0;\n}\n}\n", {"brace.b64:4:1: " + declaration + "'}'"}},
      {"semicolon.b64", "fn main(): i64 {\n  let x: i64 = 1\n  return x;\n}\n",
       {"semicolon.b64:2:17: error: expected ';' at the end of the line before 'return'"}},
      {"colon.b64", "fn main(): i64 {\n  let x = 1;\n  return x;\n}\n",
       {"colon.b64:2:9: error: expected ':', got '='"}},
      // B64: a call passes as many arguments as the function it calls
      // takes, whether defined before or after the call or declared extern.
      {"fewer.b64", "fn f(a: i64, b: i64): i64 { return a + b; }\nfn main(): i64 {\n  return f(1);\n}\n",
       {"fewer.b64:3:10: error: wrong number of arguments (2 expected, 1 given) in call of 'f'"}},
      {"more.b64", "fn main(): i64 {\n  return g(1, 2, 3, 4);\n}\nfn g(a: i64, b: i64, c: i64): i64 { return a; }\n",
       {"more.b64:2:10: error: wrong number of arguments (3 expected, 4 given) in call of 'g'"}},
      {"extern.b64", "extern fn ext(a: i64): i64;\nfn main(): i64 {\n  return ext();\n}\n",
       {"extern.b64:3:10: error: wrong number of arguments (1 expected, 0 given) in call of 'ext'"}},
      // B64: a function still open at the end of the file.
      {"open.b64", "fn helper(): i64 { return 1; }\n\nfn main(): i64 {\n  return 7;\n",
       {"open.b64:3:1: error: missing '}' at the end of function 'main'"}},
      // B64: a misspelt keyword begins a statement (a name nothing declares,
      // then a name or a literal).
      {"lett.b64", "fn main(): i64 {\n  lett a: i64 = 5;\n  return 0;\n}\n",
       {"lett.b64:2:3: error: unknown B64 statement 'lett'"}},
      {"retrun.b64", "fn main(): i64 {\n  let x: i64 = 1;\n  whille x > 0 { x -= 1; }\n  retrun x;\n}\n",
       {"retrun.b64:3:3: error: unknown B64 statement 'whille'", "retrun.b64:4:3: error: unknown B64 statement 'retrun'"}},
      // ... and the name it would have declared is not reported again,
      // however it is used, while a name nothing declares still is.
      {"lett_use.b64", "fn main(): i64 {\n  lett a: i64 = 5;\n  return a;\n}\n",
       {"lett_use.b64:2:3: error: unknown B64 statement 'lett'"}},
      {"lett_uses.b64",
       "struct P { x: i64; y: i64; }\nfn main(): i64 {\n  lett p: P;\n  vat n = 2;\n  p.x = n;\n  *n = p.y + n;\n"
       "  n += &p;\n  return p[1] + m;\n}\n",
       {"lett_uses.b64:3:3: error: unknown B64 statement 'lett'", "lett_uses.b64:4:3: error: unknown B64 statement 'vat'",
        "lett_uses.b64:8:17: error: undefined identifier 'm'"}},
      {"lett_scope.b64", "fn f(): i64 {\n  lett a: i64 = 5;\n  return 0;\n}\nfn main(): i64 {\n  return a;\n}\n",
       {"lett_scope.b64:2:3: error: unknown B64 statement 'lett'", "lett_scope.b64:6:10: error: undefined identifier 'a'"}},
      {"undefined_uses.b64", "fn main(): i64 {\n  q.x = 1;\n  *q = q[2];\n  return 0;\n}\n",
       {"undefined_uses.b64:2:3: error: undefined identifier 'q'", "undefined_uses.b64:3:4: error: undefined identifier 'q'",
        "undefined_uses.b64:3:8: error: undefined identifier 'q'"}},
      {"retrun_name.b64", "fn main(): i64 {\n  retrun y;\n  return y;\n}\n",
       {"retrun_name.b64:2:3: error: unknown B64 statement 'retrun'",
        "retrun_name.b64:3:10: error: undefined identifier 'y'"}},
      // B64: a call of a name that no declaration gives and no run-time
      // routine has is refused at the call, not left to fail the link.
      {"print.b64", "fn main(): i64 {\n  print(1);\n  return 0;\n}\n",
       {"print.b64:2:3: error: call of a function declared nowhere (declare it with extern fn) 'print'"}},
      {"runtime_typo.b64", "fn main(): i64 {\n  bestof_console_writeline();\n  bestof_console_writeln();\n  return 0;\n}\n",
       {"runtime_typo.b64:2:3: error: call of a function declared nowhere (declare it with extern fn) "
        "'bestof_console_writeline'"}},
      {"local_call.b64", "fn main(): i64 {\n  let step: i64 = 2;\n  return step(1) + later(1);\n}\nfn later(x: i64): i64 { return x; }\n",
       {"local_call.b64:3:10: error: call of a function declared nowhere (declare it with extern fn) 'step'"}},
      // B64: a struct defined twice, which every use would take as the first.
      {"struct_twice.b64",
       "struct P { x: i64; }\nfn main(): i64 {\n  return 0;\n}\nstruct P { y: i64; z: i64; }\n",
       {"struct_twice.b64:5:8: error: redefinition of struct 'P' (first defined at line 1, column 8)"}},
      // PILOT: a guard with no command after it, a jump with no label.
      {"guard.pil", "T:\"a\"\nN:\n", {"guard.pil:2:1: error: PILOT N: needs a command after it to guard"}},
      {"match.pil", "C:#n = 1\nM:\n", {"match.pil:2:1: error: PILOT M: needs a word to match"}},
      // PILOT: a text whose closing quote is missing says so.
      {"unterminated.pil", "T:\"fine\"\nT:\"unterminated\n", {"unterminated.pil:2:1: error: PILOT T: text is missing its closing quote"}},
      {"unterminated_parts.pil", "C:#n = 1\nY:T:\"a\", \"b, c\n",
       {"unterminated_parts.pil:2:1: error: PILOT T: text is missing its closing quote"}},
      // B64: a const global is never assigned, by any operator or member.
      {"const.b64", "const K: i64 = 5;\nfn main(): i64 {\n  K = 6;\n  return K;\n}\n",
       {"const.b64:3:3: error: cannot assign to constant 'K'"}},
      {"const_compound.b64", "const K: i64 = 5;\nfn main(): i64 {\n  let x: i64 = 1;\n  x = K += 1;\n  return x;\n}\n",
       {"const_compound.b64:4:7: error: cannot assign to constant 'K'"}},
      {"const_member.b64",
       "struct Pair { a: i64; b: i64; }\nconst ORIGIN: Pair = 0;\nfn main(): i64 {\n  ORIGIN.b = 2;\n  return 0;\n}\n",
       {"const_member.b64:4:3: error: cannot assign to constant 'ORIGIN'"}},
      // B64: a member the struct does not have, or a member of no struct.
      {"member.b64",
       "struct Pair { a: i64; b: i64; }\nfn main(): i64 {\n  let p: Pair;\n  p.bb = 2;\n  return p.b;\n}\n",
       {"member.b64:4:5: error: struct 'Pair' has no member 'bb'"}},
      {"arrow_member.b64",
       "struct Pair { a: i64; b: i64; }\nfn get(q: *Pair): i64 {\n  return q->c;\n}\n",
       {"arrow_member.b64:3:13: error: struct 'Pair' has no member 'c'"}},
      {"no_struct.b64", "fn main(): i64 {\n  let n: i64 = 4;\n  return n.a;\n}\n",
       {"no_struct.b64:3:12: error: a value that is not a struct has no member 'a'"}},
      // B64: '->' on a struct value, whose first word is no address.
      {"arrow_value.b64",
       "struct Pair { a: i64; b: i64; }\nfn main(): i64 {\n  let p: Pair;\n  p.b = 2;\n  return p->b;\n}\n",
       {"arrow_value.b64:5:11: error: member access with '->' on a struct value, use '.'"}},
      // B64: a division by the constant 0 in a body, as in an initializer.
      {"divide_zero.b64", "fn main(): i64 {\n  let x: i64 = 7;\n  return x / 0;\n}\n",
       {"divide_zero.b64:3:12: error: division by zero '/'"}},
      {"remainder_zero.b64", "fn main(): i64 {\n  let x: i64 = 7;\n  x %= 2 - 2;\n  return x;\n}\n",
       {"remainder_zero.b64:3:5: error: division by zero '%'"}},
      {"global_zero.b64", "var g: i64 = 1 % 0;\nfn main(): i64 {\n  return g;\n}\n",
       {"global_zero.b64:1:16: error: division by zero in global initializer"}},
      // B64: a C function with a bool or struct parameter or result needs its
      // declaration before a call, which converts to and from the bool.
      {"bool_late.b64", "fn main(): i64 {\n  return takes_bool(256);\n}\nextern fn takes_bool(b: bool): i64;\n",
       {"bool_late.b64:2:10: error: a function with a bool or struct parameter or result must be declared before its "
        "first call 'takes_bool'"}},
      // Assembly: directives this assembler lacks, AT&T operands, and an
      // immediate above 64 bits.
      {"asciz.asm", "section .data\nmsg: .asciz \"hi\"\n",
       {"asciz.asm:2:6: error: unknown assembler directive (zero-terminated text is written with db \"text\", 0) "
        "'.asciz'"}},
      {"ascii.asm", "section .data\n  .ascii \"hi\"\n",
       {"ascii.asm:2:3: error: unknown assembler directive (text is written with db \"text\") '.ascii'"}},
      {"string.asm", "section .data\n.string \"hi\"\n",
       {"string.asm:2:1: error: unknown assembler directive (zero-terminated text is written with db \"text\", 0) "
        "'.string'"}},
      {"quad.asm", "section .data\nvalue: .quad 1\n",
       {"quad.asm:2:8: error: unknown assembler directive (8-byte data is written with dq or .qword) '.quad'"}},
      {"zero.asm", "section .data\nbuffer: .zero 16\n",
       {"zero.asm:2:9: error: unknown assembler directive (there is no fill directive: zero bytes are written with db 0, "
        "0, ...) '.zero'"}},
      {"att_syntax.asm", ".att_syntax\nmain:\n  ret\n",
       {"att_syntax.asm:1:1: error: AT&T syntax is not supported: this assembler reads Intel syntax only "
        "'.att_syntax'"}},
      {"prefix.asm", ".intel_syntax prefix\nmain:\n  ret\n",
       {"prefix.asm:1:15: error: this assembler reads Intel syntax with registers written bare: .intel_syntax takes "
        "only noprefix 'prefix'"}},
      {"sizes.asm", "main:\n  mov eax, rbx\n  ret\n",
       {"sizes.asm:2:3: error: operand size mismatch: a 32-bit and a 64-bit operand 'eax, rbx'"}},
      {"memory_size.asm", "main:\n  mov r9w, qword ptr [rcx]\n  ret\n",
       {"memory_size.asm:2:3: error: operand size mismatch: a 16-bit and a 64-bit operand 'r9w, qword ptr [...]'"}},
      {"att.asm", "section .text\nglobal main\nmain:\n  movq $1, %rax\n  ret\n", {"att.asm:4:8: " + att + "'$1'"}},
      {"att_register.asm", "section .text\nmain:\n  add %rbx, %rax\n  ret\n",
       {"att_register.asm:3:7: " + att + "'%rbx'"}},
      {"huge.asm", "section .text\nmain:\n  mov rax, 99999999999999999999999999999999\n  ret\n",
       {"huge.asm:3:12: error: integer value does not fit 64 bits '99999999999999999999999999999999'"}},
      // Assembly: a comma missing or left over, a directive of other
      // assemblers, and a size word the xmm register makes needless.
      {"no_comma.asm", "global main\nmain:\n  mov eax 1\n  ret\n",
       {"no_comma.asm:3:11: error: missing ',' before operand '1'"}},
      {"extra_comma.asm", "global main\nmain:\n  mov eax, 1,\n  ret\n",
       {"extra_comma.asm:3:13: error: expected assembly operand after ','"}},
      {"balign.asm", "global main\nmain:\n  .balign 8\n  ret\n",
       {"balign.asm:3:3: error: unknown assembler directive (alignment to a byte boundary is written with .align) "
        "'.balign'"}},
      {"xmmword.asm", "global main\nmain:\n  addps xmm1, xmmword ptr [rax]\n  movaps xmmword ptr [rcx + 16], xmm1\n  ret\n",
       {"xmmword.asm:3:15: error: xmmword ptr is not accepted: the xmm register gives the memory operand its size, "
        "write '[rax]'",
        "xmmword.asm:4:10: error: xmmword ptr is not accepted: the xmm register gives the memory operand its size, "
        "write '[rcx + 16]'"}},
      // Assembly: a displacement beyond 32 signed bits is refused at its
      // operand, naming it as written, as a too-wide immediate is.
      {"displacement.asm", "main:\n  lea rax, [rax + 0x80000000]\n  mov ecx, [0x100000000]\n  ret\n",
       {"displacement.asm:2:12: error: memory displacement does not fit 32 signed bits '[rax + 0x80000000]'",
        "displacement.asm:3:12: error: memory displacement does not fit 32 signed bits '[0x100000000]'"}},
      {"scaled.asm", "main:\n  mov rax, qword ptr [rbx + rcx*8 + 0xffffffff]\n  ret\n",
       {"scaled.asm:2:22: error: memory displacement does not fit 32 signed bits '[rbx + rcx*8 + 0xffffffff]'"}},
      // C: the word that is no type, and a character that begins no token.
      {"lnog.c", "int f(lnog x) {\n  return 0;\n}\n", {"lnog.c:1:7: error: expected C type specifier 'lnog'"}},
      {"at.c", "int main(void) {\n  int a = 1 @ 2;\n  return a;\n}\n",
       {"at.c:2:13: error: unexpected character in C source '@'"}},
  };
  std::string dir = scratch_dir();
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.file);
    write_file(dir + "/" + c.file, c.source);
    command_result r = run_korvex({"-c", c.file, "-o", "out.obj"}, dir);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(error_lines(r.err), c.errors) << r.err;
    EXPECT_FALSE(file_exists(dir + "/out.obj"));
  }
}

// A BASIC #ASM block goes through the same assembler when the program is
// linked: a displacement beyond 32 signed bits is refused there too, with
// the same one message, and no executable is written.
TEST(BadInput, InlineAssemblyDisplacementBeyond32BitsIsRefused) {
  std::string dir = scratch_dir();
  write_file(dir + "/block.bas",
             "#ASM\nglobal far_load\nfar_load:\n  mov eax, dword ptr [rcx + 0x80000000]\n  ret\n#ENDASM\n"
             "FUNCTION PBMAIN() AS LONG\n  FUNCTION = 0\nEND FUNCTION\n");
  command_result r = run_korvex({"block.bas", "-o", "block.exe"}, dir);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::vector<std::string> errors = error_lines(r.err);
  ASSERT_EQ(errors.size(), 1u) << r.err;
  const std::string message = "error: memory displacement does not fit 32 signed bits '[rcx + 0x80000000]'";
  EXPECT_TRUE(errors[0].size() > message.size() && errors[0].ends_with(message)) << r.err;
  EXPECT_FALSE(file_exists(dir + "/block.exe"));
}

// The example and whole-program sources of one language, by name, leaving
// out those that include files of their own (a copy elsewhere would not
// find them).
std::vector<std::string> sources_of(const std::string& language, const std::string& suffix) {
  std::vector<std::string> paths;
  const std::string root = KORVEX_SOURCE_DIR;
  for (const std::string& folder : {root + "/examples", root + "/tests/e2e/" + language})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == suffix) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  std::erase_if(paths, [](const std::string& path) {
    const std::string text = read_file(path);
    return text.find("#include \"") != std::string::npos || text.find("#INCLUDE") != std::string::npos;
  });
  return paths;
}

// One line of `text` spoiled by the generator: a character dropped, added
// (one that means something in some language) or swapped with the next,
// the line cut short, dropped or written twice.
std::string mutated(const std::string& text, std::mt19937& random) {
  std::vector<std::string> lines;
  for (size_t at = 0; at <= text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<size_t> written;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find_first_not_of(" \t\r") != std::string::npos) written.push_back(i);
  if (written.empty()) return text;
  std::string& line = lines[written[random() % written.size()]];
  const std::string added = "(){}[];,.:=+-*/\"'#$@\\<>&|!%^~";
  const size_t at = random() % (line.size() + 1);
  switch (random() % 6) {
    case 0: line.erase(std::min(at, line.size() - 1), 1); break;
    case 1: line.insert(at, 1, added[random() % added.size()]); break;
    case 2:
      if (line.size() > 1) std::swap(line[std::min(at, line.size() - 2)], line[std::min(at, line.size() - 2) + 1]);
      break;
    case 3: line.resize(at); break;
    case 4: line.clear(); break;
    default: line += "\n" + line; break;
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

// Programs of the examples and the whole-program tests with one line
// spoiled, chosen by a fixed seed so every run compiles the same ones. A
// spoiled program that is still valid compiles; any other is refused with
// exit code 1 and an error at a place (in its file, or in a header the
// spoiled line leads to), never as memory running out, a crash or an
// internal error.
TEST(BadInput, SpoiledLinesAreRefusedAtTheirPosition) {
  const struct {
    const char* language;
    const char* suffix;
    int count;
  } languages[] = {
      {"c", ".c", 120}, {"basic", ".bas", 160}, {"b64", ".b64", 60}, {"pilot", ".pil", 60}, {"asm", ".asm", 60},
  };
  const std::string dir = scratch_dir();
  std::mt19937 random(20261215);
  for (const auto& language : languages) {
    const std::vector<std::string> sources = sources_of(language.language, language.suffix);
    ASSERT_FALSE(sources.empty()) << language.language;
    const std::string name = std::string("spoiled") + language.suffix;
    // "spoiled.c:3:14: error: ...", or the place in a header the spoiled
    // line leads to ("stdio.h:12:5: error: ..." when #include moved into a body).
    const std::regex positioned("(^|\n)[^:\n]+:[0-9]+:[0-9]+: error: ");
    int refused = 0;
    for (int k = 0; k < language.count; ++k) {
      const std::string& source = sources[random() % sources.size()];
      const std::string text = mutated(read_file(source), random);
      write_file(dir + "/" + name, text);
      const command_result r = run_korvex({"-c", "-O2", name, "-o", "spoiled.obj"}, dir);
      if (r.exit_code == 0) continue;
      ++refused;
      SCOPED_TRACE(source + " spoiled as:\n" + text.substr(0, 2000));
      EXPECT_EQ(r.exit_code, 1) << r.err.substr(0, 600);
      EXPECT_TRUE(std::regex_search(r.err, positioned)) << r.err.substr(0, 600);
      EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << r.err.substr(0, 600);
      EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err.substr(0, 600);
    }
    // Most spoiled lines spoil the program: the table tests refusals.
    EXPECT_GT(refused, language.count / 4) << language.language;
  }
}

// A source full of errors gives the first twenty and one note, not one line
// per error, and the compiler stops reading it.
TEST(BadInput, ErrorFloodStopsAtTheLimit) {
  const std::string bad_lines = repeat("  x = ;\n", 5000);
  const bad_case cases[] = {
      {"flood.b64", "fn main(): i64 {\n  let x: i64 = 0;\n" + repeat("  x = ;\n", 5000) + "  return x;\n}\n",
       "flood.b64:3:"},
      {"flood.asm", "section .text\nmain:\n" + repeat("  mov rax, ,\n", 5000), "flood.asm:3:"},
      {"flood.c", "int main(void) {\n  int x = 0;\n" + bad_lines + "  return x;\n}\n", "flood.c:3:"},
  };
  std::string dir = scratch_dir();
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string source = dir + "/" + c.file;
    write_file(source, c.source);
    auto r = run_korvex({"-c", source, "-o", dir + "/out.obj"});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << r.err.substr(0, 600);
    size_t errors = 0, lines = 0;
    for (size_t at = 0; (at = r.err.find('\n', at)) != std::string::npos; ++at) ++lines;
    for (size_t at = 0; (at = r.err.find(": error: ", at)) != std::string::npos; ++at) ++errors;
    EXPECT_LE(errors, 20u);
    EXPECT_LE(lines, 21u);
    if (errors == 20) {
      EXPECT_NE(r.err.find("note: too many errors; stopping after the first 20"), std::string::npos);
    }
  }
}

// Runs the compiler under a limit of `kib` KiB of address space.
command_result run_with_memory(std::uint64_t kib, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv{"bash", "-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                                KORVEX_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, "", dir);
}

// Whether the system could not even start the program under the limit (the
// loader's own tables, mapped before main, fail first or last).
bool could_not_start(const command_result& r) {
  return r.err.find("error while loading shared libraries") != std::string::npos ||
         r.err.find("cannot allocate TLS data") != std::string::npos ||
         r.err.find("cannot allocate memory for find-object data") != std::string::npos ||
         (r.exit_code == 127 && r.err.rfind("out of memory", 0) == 0);  // the loader's own, before main
}

// A run under a memory limit either succeeds or ends with exit code 2 and
// the one line saying that memory ran out: no error that blames the program
// before it, and no name of the routine whose allocation failed. True when
// it ran out.
bool ran_out_alone(const command_result& r, std::uint64_t limit) {
  if (r.exit_code == 0) return false;
  EXPECT_EQ(r.exit_code, 2) << limit << " KiB: " << r.err.substr(0, 600);
  EXPECT_EQ(r.err, "error: out of memory\n") << limit << " KiB";
  return true;
}

// Memory that runs out anywhere (reading, a front end, the optimizer, code
// generation, the link) ends the run with exit code 2 and a message that
// says so, never as a compile error or a link error, and never with a crash.
// Each command runs under limits just below the least it needs.
TEST(BadInput, AllocationFailuresExitTwoAndSaySo) {
#if defined(KORVEX_TEST_ASAN)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit here leaves";
#endif
  std::string c, basic, b64;
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    c += "int f" + n + "(int a) { int b = a * " + n + "; if (b > 3) return b - 1; while (b < 9) b += 2; return b; }\n";
    basic += "FUNCTION f" + n + "(BYVAL a AS LONG) AS LONG\n  LOCAL b AS LONG\n  b = a * " + n +
             "\n  IF b > 3 THEN b = b - 1\n  FUNCTION = b\nEND FUNCTION\n";
    b64 += "fn f" + n + "(a: i64): i64 { let b: i64 = a * " + n + "; if (b > 3) { b = b - 1; } return b; }\n";
  }
  std::string dir = scratch_dir();
  write_file(dir + "/m.c", c + "int main(void) { return f7(2); }\n");
  write_file(dir + "/m.bas", basic + "FUNCTION PBMAIN() AS LONG\n  FUNCTION = f7(2)\nEND FUNCTION\n");
  write_file(dir + "/m.b64", b64 + "fn main(): i64 { return f7(2); }\n");
  // One literal of 4 MB: the room for it can be what runs out.
  const std::string literal(4 << 20, 'a');
  write_file(dir + "/big.c", "const char *s = \"" + literal + "\";\nint main(void) { return s[0]; }\n");
  write_file(dir + "/big.bas", "FUNCTION PBMAIN() AS LONG\n  LOCAL s AS STRING\n  s = \"" + literal +
                                   "\"\n  FUNCTION = LEN(s)\nEND FUNCTION\n");
  const std::vector<std::vector<std::string>> commands = {
      {"-O2", "m.c", "-o", "c.exe"}, {"-c", "m.c"},           {"-O2", "m.bas", "-o", "b.exe"},
      {"m.b64", "-o", "d.exe"},      {"-E", "m.c", "-o", "m.i"}, {"-S", "-O1", "m.b64", "-o", "m.s"},
      {"-c", "big.c"},  {"-c", "big.bas"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    // The least limit under which the run succeeds, to within 256 KiB.
    std::uint64_t low = 1024, high = 1024 * 1024;
    ASSERT_EQ(run_with_memory(high, args, dir).exit_code, 0);
    while (high - low > 256) {
      std::uint64_t middle = low + (high - low) / 2;
      if (run_with_memory(middle, args, dir).exit_code == 0) high = middle; else low = middle;
    }
    // Limits over the last half of that, at most 16 MiB below it.
    const std::uint64_t below = std::min<std::uint64_t>(16 * 1024, high / 2), steps = 24;
    int failed = 0;
    for (std::uint64_t step = 0; step < steps; ++step) {
      std::uint64_t limit = high - below + step * below / steps;
      command_result r = run_with_memory(limit, args, dir);
      if (could_not_start(r)) continue;
      failed += ran_out_alone(r, limit);
    }
    // Limits below the least that suffices must have made runs fail.
    EXPECT_GT(failed, 0);
  }
}

// Inputs of every language under limits from 10 MiB up to what each needs,
// and inputs whose memory once ran out where nothing tested the allocation
// (a crash) or where a front end took the failure for a fault of the
// program: 5,000 PILOT subroutine calls, 5,000 nested FOR loops and 1,000
// nested SELECT CASE blocks, at the limits where they did.
TEST(BadInput, MemoryRunningOutIsTheOnlyErrorSaid) {
#if defined(KORVEX_TEST_ASAN)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit here leaves";
#endif
  std::string dir = scratch_dir();
  std::string calls, loops = "FUNCTION PBMAIN() AS LONG\n  LOCAL r AS LONG\n", nexts, selects;
  for (int i = 0; i < 5000; ++i) {
    calls += "U:*s\n";
    loops += "  FOR i" + std::to_string(i) + " = 1 TO 1\n";
    nexts = "  NEXT i" + std::to_string(i) + "\n" + nexts;
  }
  write_file(dir + "/calls.pil", calls + "E:\n*s\nC:#v = 1\nE:\n");
  write_file(dir + "/loops.bas", loops + "    r = r + 1\n" + nexts + "  FUNCTION = r\nEND FUNCTION\n");
  std::string ends;
  selects = "FUNCTION PBMAIN() AS LONG\n  LOCAL x AS LONG, r AS LONG\n  x = 3\n";
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    selects += "  SELECT CASE x + " + n + "\n  CASE " + n + "\n    r = r + " + n + "\n  CASE ELSE\n";
    ends += "  END SELECT\n";
  }
  write_file(dir + "/selects.bas", selects + "    r = r + 1\n" + ends + "  FUNCTION = r\nEND FUNCTION\n");
  struct limited_run {
    std::vector<std::string> args;
    std::uint64_t from_mib, to_mib;  // the limits tried, a MiB apart
  };
  // Whole programs of the test suite, copied into the scratch folder: a
  // compile that goes on to the link writes its object beside the source.
  const std::string e2e = std::string(KORVEX_SOURCE_DIR) + "/tests/e2e/";
  for (const char* program : {"c/switch_dispatch.c", "basic/text_builtins_fold_and_run.bas",
                              "b64/qa_frames_arguments.b64", "pilot/subroutines.pil", "asm/sse.asm"}) {
    const std::string path = program;
    write_file(dir + "/" + path.substr(path.find('/') + 1), read_file(e2e + path));
  }
  const limited_run runs[] = {
      {{"-O0", "-c", "calls.pil"}, 28, 32},
      {{"-O2", "-c", "calls.pil"}, 28, 32},
      {{"-O0", "-c", "loops.bas"}, 50, 55},
      {{"-O0", "-c", "selects.bas"}, 24, 28},
      {{"-O2", "-c", "selects.bas"}, 10, 20},
      {{"-O2", "-c", "loops.bas"}, 10, 90},
      {{"-O2", "switch_dispatch.c", "-o", "c.exe"}, 10, 30},
      {{"-O0", "text_builtins_fold_and_run.bas", "-o", "b.exe"}, 10, 30},
      {{"-O2", "qa_frames_arguments.b64", "-o", "d.exe"}, 10, 30},
      {{"-O0", "subroutines.pil", "-o", "p.exe"}, 10, 30},
      {{"sse.asm", "-o", "a.exe"}, 10, 30},
  };
  int ran_out = 0, succeeded = 0;
  for (const limited_run& run : runs) {
    SCOPED_TRACE(run.args[0] + " " + run.args[1] + " " + run.args[2]);
    // At most 20 limits for each.
    const std::uint64_t step = (run.to_mib - run.from_mib) / 20 + 1;
    for (std::uint64_t mib = run.from_mib; mib <= run.to_mib; mib += step) {
      command_result r = run_with_memory(mib * 1024, run.args, dir);
      if (could_not_start(r)) continue;
      if (ran_out_alone(r, mib * 1024)) ++ran_out; else ++succeeded;
    }
  }
  // Both outcomes were met often.
  EXPECT_GT(ran_out, 20);
  EXPECT_GT(succeeded, 20);
}

}  // namespace
}  // namespace korvex::test
