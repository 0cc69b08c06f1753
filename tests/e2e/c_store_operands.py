#!/usr/bin/env python3
"""Every C operator that stores (=, the ten compound assignments, prefix and
postfix ++ and --) applied to every kind of operand, compiled by korvex and
by mingw gcc: korvex must refuse exactly the cases gcc refuses, at gcc's
line and column, with gcc's words up to the name they quote (and the name
itself where it is a variable, parameter or member); the cases both build
make one program whose korvex builds print what gcc's build prints.

  c_store_operands.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]

The operands that cannot be written: an array (of a local, a string, a row
of a matrix, a member, a string literal, one a pointer points at), a
function, a const variable, parameter and file-scope object, a member of a
const object (directly and through a pointer to const) and an element of its
array member, a const member, a struct holding a const member, a location
through a pointer to const and an element of a const array, a cast, a
constant, a call's result (a scalar, and a member of a struct result), the
value of a comma, of a conditional, of an assignment and of an increment,
and a function designator reached through a pointer. The ones that can: a
variable, a parameter, a register variable, an element, a member (through
'.' and '->'), a dereference, a bit-field, a location through a const
pointer, a parenthesised name, a compound literal and its element. gcc is
given the errors gcc 14 makes of warnings (-Werror flags of GCC_ERRORS); a
case gcc only warns of (a string literal's element) is not generated. The
files stay in the work folder (default: a temporary one);
WINEPREFIX defaults to the build tree's prefix.
"""

import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import output_agrees_with_gcc, run  # noqa: E402
from basic_checks import parse_options  # noqa: E402

GCC = "x86_64-w64-mingw32-gcc"
GCC_ERRORS = ["-std=gnu17", "-Werror=incompatible-pointer-types", "-Werror=int-conversion",
              "-Werror=implicit-function-declaration", "-Werror=implicit-int"]

PRELUDE = r"""int printf(const char *, ...);
struct S { int a[3]; int b; };
struct C { const int k; int m; };
struct B { unsigned lo : 5, hi : 7; };
static const int cg = 5;
static int gv = 9;
static int f(void) { return 4; }
static struct S make(void) { struct S s = {{1, 2, 3}, 4}; return s; }
static int (*fp)(void) = f;
"""

# The operators, each as it writes its operand `x`.
OPERATORS = [("=", "%s = 3"), ("+=", "%s += 3"), ("-=", "%s -= 3"), ("*=", "%s *= 3"), ("/=", "%s /= 3"),
             ("%=", "%s %%= 3"), ("&=", "%s &= 3"), ("|=", "%s |= 3"), ("^=", "%s ^= 3"), ("<<=", "%s <<= 1"),
             (">>=", "%s >>= 1"), ("++x", "++%s"), ("--x", "--%s"), ("x++", "%s++"), ("x--", "%s--")]

# Operands: (name, parameters of the case's function, declarations in its
# body, the operand as written, what the case gives back afterwards). The
# value given back is None for an operand that cannot be written.
OPERANDS = [
    ("array", "", "int x[3] = {1, 2, 3};", "x", None),
    ("string", "", "char s[] = \"abc\";", "s", None),
    ("row", "", "int m[2][2] = {{1, 2}, {3, 4}};", "m[0]", None),
    ("member_array", "", "struct S v = {{1, 2, 3}, 4};", "v.a", None),
    ("string_literal", "", "", "\"abc\"", None),
    ("pointed_array", "", "int x[3] = {1, 2, 3}; int (*pa)[3] = &x;", "(*pa)", None),
    ("function", "", "", "f", None),
    ("const_local", "", "const int c = 7;", "c", None),
    ("const_parameter", "const int k", "", "k", None),
    ("const_global", "", "", "cg", None),
    ("member_of_const", "", "const struct S v = {{1, 2, 3}, 4};", "v.b", None),
    ("member_through_const", "const struct S *ps", "", "ps->b", None),
    ("element_of_const_object", "", "const struct S v = {{1, 2, 3}, 4};", "v.a[1]", None),
    ("element_through_const", "const struct S *ps", "", "ps->a[2]", None),
    ("const_member", "", "struct C v = {1, 2};", "v.k", None),
    ("const_location", "const int *p", "", "*p", None),
    ("const_element", "const int *p", "", "p[1]", None),
    ("const_array_element", "", "const int ca[2] = {1, 2};", "ca[1]", None),
    ("cast", "", "int i = 7;", "(int)i", None),
    ("cast_of_pointer", "", "int i = 7; int *q = &i;", "(long)q", None),
    ("constant", "", "", "5", None),
    ("call", "", "", "f()", None),
    ("member_of_result", "", "", "make().b", None),
    ("comma", "", "int i = 7;", "(0, i)", None),
    ("conditional", "int t", "int i = 7, j = 8;", "(t ? i : j)", None),
    ("constant_conditional", "", "int i = 7, j = 8;", "(1 ? i : j)", None),
    ("assignment", "", "int i = 7;", "(i = 2)", None),
    ("increment", "", "int i = 7;", "(i++)", None),
    ("designator", "", "", "(*fp)", None),
    # Operands that can be written, and the value that shows it.
    ("variable", "", "int i = 7;", "i", "i"),
    ("parameter", "int a", "", "a", "a"),
    ("register", "", "register int r = 7;", "r", "r"),
    ("global", "", "gv = 9;", "gv", "gv"),
    ("element", "", "int x[3] = {5, 6, 7};", "x[1]", "x[0] * 100 + x[1] * 10 + x[2]"),
    ("member", "", "struct S v = {{1, 2, 3}, 40};", "v.b", "v.b"),
    ("arrow", "", "struct S v = {{1, 2, 3}, 40}; struct S *ps = &v;", "ps->b", "v.b"),
    ("dereference", "", "int i = 11; int *p = &i;", "*p", "i"),
    ("bit_field", "", "struct B v = {6, 9};", "v.hi", "v.lo * 1000 + v.hi"),
    ("const_pointer", "", "int i = 13; int *const cp = &i;", "*cp", "i"),
    ("parenthesised", "", "int i = 15;", "(i)", "i"),
    ("compound_literal", "", "int *q = (int[]){17, 18};", "q[1]", "q[0] * 100 + q[1]"),
    ("whole_compound_literal", "", "", "(int){17}", "0"),
]

DIAGNOSTIC = re.compile(r"^[^:\n]*\.c:(\d+):(\d+): error: (.*)$", re.M)
QUOTED = re.compile(r"[\u2018'](.*?)[\u2019']")


def cases():
    """Each case: its name, the function's text (one line for the store),
    the line of the store within the function, and the value expression."""
    out = []
    for op_name, op in OPERATORS:
        for name, params, decls, operand, shown in OPERANDS:
            function = "case_%d" % len(out)
            # A postfix operator binds tighter than a unary one: *p++ and
            # (int)i++ would store into p and i.
            if op_name in ("x++", "x--") and operand[0] in "*(" and not operand.endswith(")"):
                operand = "(%s)" % operand
            body = ["static long long %s(%s) {" % (function, params or "void"),
                    "  %s" % decls if decls else "  ;",
                    "  %s;" % (op % operand),
                    "  return %s;" % ("(long long)(%s)" % shown if shown else "0"),
                    "}"]
            args = {"const int k": "3", "const struct S *ps": "&cs", "const int *p": "ci", "int t": "1",
                    "int a": "21"}.get(params, "")
            out.append(dict(name="%s %s" % (op_name, name), function=function, text="\n".join(body) + "\n",
                            call="%s(%s)" % (function, args), writable=shown is not None))
    return out


CALL_GLOBALS = "static const struct S cs = {{1, 2, 3}, 4};\nstatic const int ci[2] = {8, 9};\n"


def message_key(message):
    """The words of a message up to the first name it quotes, and that name."""
    m = QUOTED.search(message)
    words = message[:m.start()] if m else message
    return words.strip(), (m.group(1) if m else None)


def korvex_verdict(args, work, k, case):
    """(line, column, message) of korvex's error in case k's own file, None
    when it builds; or a problem text."""
    path = os.path.join(work, "case%d.c" % k)
    with open(path, "w") as f:
        f.write(PRELUDE + CALL_GLOBALS + case["text"])
    code, _, err = run([args.korvex, "-c", path, "-o", os.path.join(work, "case%d.obj" % k)], work, timeout=120)
    if code == 0:
        return None, None
    found = DIAGNOSTIC.search(err)
    if code != 1 or not found:
        return None, "korvex ended with %d: %s" % (code, err.strip()[:500])
    return (int(found.group(1)), int(found.group(2)), found.group(3)), None


def gcc_verdicts(work, all_cases):
    """gcc reads every case in one file, each its own function: the first
    error in each case's lines, as (line within the case file, column,
    message), or None."""
    base = (PRELUDE + CALL_GLOBALS).count("\n")
    starts, text, at = [], PRELUDE + CALL_GLOBALS, base + 1
    for c in all_cases:
        starts.append(at)
        text += c["text"]
        at += c["text"].count("\n")
    with open(os.path.join(work, "all_cases.c"), "w") as f:
        f.write(text)
    _, _, err = run([GCC] + GCC_ERRORS + ["-fsyntax-only", "-fmax-errors=0", "all_cases.c"], work, timeout=300)
    first = [None] * len(all_cases)
    for m in DIAGNOSTIC.finditer(err):
        line = int(m.group(1))
        if line <= base:
            return None, "gcc refuses the prelude: " + err[:2000]
        k = max(i for i, s in enumerate(starts) if s <= line)
        if first[k] is None:
            first[k] = (line - starts[k] + base + 1, int(m.group(2)), m.group(3))
    return first, None


def agree(kv, gv):
    """Whether korvex's refusal says what gcc's says, where gcc says it."""
    if kv[:2] != gv[:2]:
        return False
    k_words, k_name = message_key(kv[2])
    g_words, g_name = message_key(gv[2])
    if k_words != g_words:
        return False
    # gcc names a read-only location by an expression of its own making
    # ('*(p + 4)' for p[1]); variables, parameters and members by name.
    return "location" in g_words or g_name is None or k_name == g_name


def check(args, work):
    all_cases = cases()
    # The writable cases are compiled together first: korvex builds them all
    # unless it refuses one, which the cases compiled one by one then find.
    writable = [k for k, c in enumerate(all_cases) if c["writable"]]
    together = {"text": "".join(all_cases[k]["text"] for k in writable)}
    built_together = korvex_verdict(args, work, len(all_cases), together) == (None, None)
    alone = [k for k in range(len(all_cases)) if not (built_together and all_cases[k]["writable"])]
    korvex = [(None, None)] * len(all_cases)
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for k, verdict in zip(alone, pool.map(lambda k: korvex_verdict(args, work, k, all_cases[k]), alone)):
            korvex[k] = verdict
    gcc, fault = gcc_verdicts(work, all_cases)
    if fault:
        return [fault]
    problems = []
    for k, ((kv, kfault), gv) in enumerate(zip(korvex, gcc)):
        name = all_cases[k]["name"]
        if kfault:
            problems.append("%s: %s" % (name, kfault))
        elif (kv is None) != (gv is None) or (kv and not agree(kv, gv)):
            problems.append("%s (case%d.c): korvex %s, gcc %s" % (
                name, k, "builds" if kv is None else "%d:%d %s" % kv, "builds" if gv is None else "%d:%d %s" % gv))
        elif kv is None and not all_cases[k]["writable"]:
            problems.append("%s: built by both, yet the operand cannot be written" % name)
    built = [k for k in range(len(all_cases)) if korvex[k] == (None, None) and gcc[k] is None]
    print("%d cases: %d built by both, %d refused by both alike, %d problems" %
          (len(all_cases), len(built), len(all_cases) - len(built) - len(problems), len(problems)), flush=True)
    program = PRELUDE + CALL_GLOBALS + "".join(all_cases[k]["text"] for k in built)
    program += "int main(void) {\n" + "".join(
        '  printf("%s %%lld\\n", %s);\n' % (all_cases[k]["name"].replace("%", "%%"), all_cases[k]["call"])
        for k in built) + "  return 0;\n}\n"
    with open(os.path.join(work, "stores.c"), "w") as f:
        f.write(program)
    return problems + output_agrees_with_gcc(GCC, args.korvex, args.levels, work, "stores")


def main():
    args = parse_options(__doc__, lambda ap: None)
    os.environ["LC_ALL"] = "C"  # gcc quotes with plain apostrophes
    if args.work:
        os.makedirs(args.work, exist_ok=True)
        problems = check(args, args.work)
    else:
        with tempfile.TemporaryDirectory() as work:
            problems = check(args, work)
    for p in problems:
        print(p)
    print("store operands: %d problems" % len(problems) if problems else "store operands agree")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
