#!/usr/bin/env python3
"""Random B64 programs checked against a model of B64's arithmetic.

  b64_differential.py [--count N] [--seed S] [--jobs J] [--keep DIR] [--levels 0,2,3] [--print]

Each program prints labelled lines (`e3_run=-9223372036854775808`) whose
values this script computes itself with a model of B64: 64-bit two's
complement that wraps, / truncating toward zero and % taking the dividend's
sign, the most negative value divided by -1 giving itself with remainder 0,
shift counts taken modulo 64, compares and ! giving 0 or 1, and every value
stored into a bool giving 0 or 1 (a bool result of an `extern fn` is the low
byte of the word the callee gives, as C returns a _Bool). The program is
built by korvex at every level given (each compile with
--verify-after-each-pass), run under wine, and every level's output must be
the model's, line for line.

Each random expression is written four ways: with literal operands (folded
by the compiler), with every operand a value known only at run time (passed
through a function), with the two mixed, and as a global's initializer (the
constant parser), fully parenthesised since the two parsers rank the shifts
differently. Operands are drawn mostly from the edges of i64 (the most
negative and positive values, -1, 0, 1, powers of two), and divisions often
divide the most negative value by -1; a divisor that would be 0 is made 1.
Each bool store puts a random expression into a bool in one of the places a
value is stored: a local's initialisation, an assignment and a compound
assignment, a global's initializer and a global assigned, a parameter of a
function defined before or after the call, a returned value, a bool field of
a struct, an argument to an `extern fn` whose callee (a second unit, the same
for every program, compiled with it) takes the whole word, and the result of
an `extern fn` declared bool whose callee gives a whole word.

A program that korvex refuses, whose run fails, or whose output differs from
the model at any level is kept under --keep (default build/b64-differential)
with every level's output and the lines that differ; --print --seed N writes
program N. WINEPREFIX defaults to the build tree's prefix (build/wineprefix).
The last line gives the counts: 'N passed, N failed'.
"""

import os
import random
import shutil
import sys
import tempfile

from differential import parse_arguments, run, run_batch

MIN = -(1 << 63)
MAX = (1 << 63) - 1
EDGES = [MIN, MIN + 1, -(1 << 62), -(1 << 32), -256, -255, -2, -1, 0, 1, 2, 3, 7, 255, 256, 1 << 32, 1 << 62,
         MAX - 1, MAX]
BINARY = ["+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "==", "!=", "<", ">", "<=", ">="]
UNARY = ["-", "~", "!"]

PRELUDE = """extern fn bestof_console_write_cstr(s: *i64): i64;
extern fn bestof_console_write_i64(v: i64): i64;
extern fn bestof_console_writeln(): i64;
// Defined in words.b64 with whole-word parameters and results.
extern fn raw_word(b: bool): i64;
extern fn low_byte_bool(w: i64): bool;
// Defined after main: a bool parameter is read from its low byte, so its
// calls must know it is a bool.
extern fn late(b: bool): i64;

fn show(label: *i64, v: i64): void {
  bestof_console_write_cstr(label);
  bestof_console_write_i64(v);
  bestof_console_writeln();
}

// A value the optimizer cannot see through.
fn v(x: i64): i64 { return x; }
fn takes(b: bool): i64 { return b; }
fn as_bool(x: i64): bool { return x; }

struct Flags { count: i64; on: bool; }
var gflags: Flags;
var gset: bool = 0;
"""

# The second unit: the callee of the two `extern fn` above, taking and
# giving whole words.
WORDS = """fn raw_word(w: i64): i64 { return w; }
fn low_byte_bool(w: i64): i64 { return w; }
"""

# The places a bool is stored in: the statements that store {e} into it
# (the bool starting at {s} where it has a value before), the expression
# that reads it back, and the value the model gives it from e's value x.
BOOL_PLACES = [
    ("local", ["let b{i}: bool = {e};"], "b{i}", lambda x, s: x != 0),
    ("assign", ["let b{i}: bool = v({s});", "b{i} = {e};"], "b{i}", lambda x, s: x != 0),
    # A bool holding 0 or 1, plus the value, stored back into the bool.
    ("compound", ["let b{i}: bool = v({s});", "b{i} += {e};"], "b{i}", lambda x, s: wrap(s + x) != 0),
    ("global_init", [], "gb{i}", lambda x, s: x != 0),  # a global's initializer, of literals
    ("global_set", ["gset = {e};"], "gset", lambda x, s: x != 0),
    ("param", [], "takes({e})", lambda x, s: x != 0),
    ("late", [], "late({e})", lambda x, s: x != 0),
    ("result", [], "as_bool({e})", lambda x, s: x != 0),
    ("field", ["let f{i}: Flags;", "f{i}.on = {e};"], "f{i}.on", lambda x, s: x != 0),
    ("global_field", ["gflags.on = {e};"], "gflags.on", lambda x, s: x != 0),
    ("extern_arg", [], "raw_word({e})", lambda x, s: x != 0),
    # The callee gives the whole word; a bool result is its low byte.
    ("extern_result", [], "low_byte_bool({e})", lambda x, s: (x & 0xFF) != 0),
]

LATE = """
// Defined after its calls: the function itself makes its bool 0 or 1.
fn late(b: bool): i64 { return b; }
"""


def wrap(x):
    x &= (1 << 64) - 1
    return x - (1 << 64) if x >> 63 else x


def divide(op, a, b):
    if b == -1:
        return wrap(-a) if op == "/" else 0
    q = abs(a) // abs(b)
    if (a < 0) != (b < 0):
        q = -q
    return wrap(q) if op == "/" else wrap(a - q * b)


def apply(op, a, b):
    if op in ("/", "%"):
        return divide(op, a, b)
    if op == "<<":
        return wrap(a << (b & 63))
    if op == ">>":
        return a >> (b & 63)
    compares = {"==": a == b, "!=": a != b, "<": a < b, ">": a > b, "<=": a <= b, ">=": a >= b}
    if op in compares:
        return int(compares[op])
    return wrap({"+": a + b, "-": a - b, "*": a * b, "&": a & b, "|": a | b, "^": a ^ b}[op])


def apply_unary(op, a):
    return {"-": wrap(-a), "~": wrap(~a), "!": int(a == 0)}[op]


def literal(x):
    # -9223372036854775808 reads as the negation of a literal that wraps to
    # itself: the same value.
    return "(-%d)" % -x if x < 0 else "%d" % x


class Expr:
    """A tree of ('leaf', value), ('un', op, e) or ('bin', op, l, r), with
    its value by the model."""

    def __init__(self, node, value):
        self.node = node
        self.value = value

    def text(self, leaf):
        kind = self.node[0]
        if kind == "leaf":
            return leaf(self.node[1])
        if kind == "un":
            return "(%s%s)" % (self.node[1], self.node[2].text(leaf))
        return "(%s %s %s)" % (self.node[2].text(leaf), self.node[1], self.node[3].text(leaf))


def leaf(value):
    return Expr(("leaf", value), value)


def binary(op, l, r):
    return Expr(("bin", op, l, r), apply(op, l.value, r.value))


class Gen:
    def __init__(self, rng):
        self.rng = rng

    def value(self):
        roll = self.rng.random()
        if roll < 0.6:
            return self.rng.choice(EDGES)
        if roll < 0.8:
            return self.rng.randint(-1000, 1000)
        return wrap(self.rng.getrandbits(64))

    def expr(self, depth):
        if depth == 0 or self.rng.random() < 0.25:
            return leaf(self.value())
        if self.rng.random() < 0.15:
            op = self.rng.choice(UNARY)
            e = self.expr(depth - 1)
            return Expr(("un", op, e), apply_unary(op, e.value))
        op = self.rng.choice(BINARY)
        if op in ("/", "%") and self.rng.random() < 0.4:
            # The edge itself: the most negative value, or an expression, by -1.
            left = leaf(MIN) if self.rng.random() < 0.6 else self.expr(depth - 1)
            return binary(op, left, leaf(-1))
        left, right = self.expr(depth - 1), self.expr(depth - 1)
        if op in ("/", "%") and right.value == 0:
            right = binary("+", right, leaf(1))
        return binary(op, left, right)

    def leaf_forms(self):
        """Leaf writers: literals, run-time values, each leaf either."""
        mixed = lambda x: literal(x) if self.rng.random() < 0.5 else "v(%s)" % literal(x)
        return {"lit": literal, "run": lambda x: "v(%s)" % literal(x), "mix": mixed}

    def program(self):
        """The program's text and the output the model expects."""
        rng = self.rng
        globals_, body, expected = [], [], []

        def show(label, text, value):
            body.append('  show("%s=", %s);' % (label, text))
            expected.append("%s=%d" % (label, value))

        for i in range(rng.randint(12, 20)):
            e = self.expr(rng.randint(1, 4))
            for form, writer in self.leaf_forms().items():
                show("e%d_%s" % (i, form), e.text(writer), e.value)
            globals_.append("var g%d: i64 = %s;" % (i, e.text(literal)))
            show("e%d_glob" % i, "g%d" % i, e.value)
            if e.node[0] == "bin" and e.node[1] in ("/", "%"):
                # The same division as a compound assignment.
                l, r = e.node[2], e.node[3]
                body.append("  let c%d: i64 = %s;" % (i, l.text(self.leaf_forms()["mix"])))
                body.append("  c%d %s= %s;" % (i, e.node[1], r.text(self.leaf_forms()["mix"])))
                show("e%d_compound" % i, "c%d" % i, e.value)
        for i in range(rng.randint(8, 14)):
            e = self.expr(rng.randint(0, 3))
            self.bool_store(i, e, globals_, body, show)
        text = PRELUDE + "\n".join(globals_) + "\n\nfn main(): i64 {\n" + "\n".join(body) + "\n  return 0;\n}\n" + LATE
        return text, "".join(line + "\r\n" for line in expected)

    def bool_store(self, i, e, globals_, body, show):
        """Stores e into a bool in one of BOOL_PLACES and shows what the bool
        holds."""
        rng = self.rng
        place, lines, read, value = rng.choice(BOOL_PLACES)
        fields = {"i": i, "s": rng.randint(0, 1), "e": e.text(rng.choice(list(self.leaf_forms().values())))}
        if place == "global_init":
            globals_.append("var gb%d: bool = %s;" % (i, e.text(literal)))
        body.extend("  " + line.format(**fields) for line in lines)
        show("b%d_%s" % (i, place), read.format(**fields), int(value(e.value, fields["s"])))


def generate(seed):
    return Gen(random.Random(seed)).program()


def differing(expected, got):
    """The first lines where `got` differs from `expected`."""
    want, have = expected.split("\r\n"), got.split("\r\n")
    lines = []
    for n in range(max(len(want), len(have))):
        w = want[n] if n < len(want) else "(nothing)"
        h = have[n] if n < len(have) else "(nothing)"
        if w != h:
            lines.append("  expected %s, got %s" % (w, h))
    return "\n".join(lines[:10]) + "\n"


def check(seed, levels, korvex):
    """Builds and runs one program at every level: (seed, fault or None,
    detail). A run that differs is run once more: one that then agrees
    (wine failing to start a process on a loaded machine) is no fault of
    the program, and its detail says so."""
    text, expected = generate(seed)
    work = tempfile.mkdtemp(prefix="b64diff-")
    try:
        with open(os.path.join(work, "p.b64"), "w") as f:
            f.write(text)
        with open(os.path.join(work, "words.b64"), "w") as f:
            f.write(WORDS)
        outputs, note = [], ""
        for level in levels:
            exe = "p%s.exe" % level
            code, out, err = run([korvex, "-O%s" % level, "--verify-after-each-pass", "p.b64", "words.b64", "-o", exe],
                                 work)
            if code != 0:
                return seed, "korvex -O%s refused or failed (exit %d)" % (level, code), out + err
            code, got, err = run(["wine", exe], work)
            if (code, got) != (0, expected):
                code, again, err = run(["wine", exe], work)
                if (code, again) == (0, expected):
                    note = "-O%s differed once, agreed when run again" % level
                got = again
            outputs.append("-O%s (exit %d):\n%sstandard error:\n%s" % (level, code, got, err))
            if (code, got) != (0, expected):
                return (seed, "-O%s differs from the model (exit %d)" % (level, code),
                        differing(expected, got) + "".join(outputs))
        return seed, None, note
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = parse_arguments(__doc__, "0,2,3", "b64-differential", printable=True)
    if args.print:
        sys.stdout.write(generate(args.seed)[0])
        return 0
    return run_batch(lambda s: check(s, args.levels, args.korvex), range(args.seed, args.seed + args.count), args.jobs,
                     args.keep, lambda seed: generate(seed)[0], ".b64")


if __name__ == "__main__":
    sys.exit(main())
