#!/usr/bin/env python3
"""Random C programs compiled by korvex and by x86_64-w64-mingw32-gcc.

  c_differential.py [--count N] [--seed S] [--jobs J] [--keep DIR] [--levels 0,1,2,3]

Each program is built by gcc (-O1) as the reference and by korvex at every
level given, all run under wine, and their standard outputs and exit codes
compared; what wine prints on standard error (the set-up lines of its first
run in a new prefix) is kept with a failure but never compared. A program that
differs, or that korvex refuses or that crashes, is kept under --keep (default
build/c-differential) with the outputs. The programs are free of undefined
behaviour: integer arithmetic is done in unsigned 64 bits and converted back,
divisors are made odd, shift counts masked, loops bounded, and a floating
value becomes an integer only through a clamping helper, and a float that
bytes written through a narrower pointer make a NaN is reset (NaN payloads
are not portable). They store through
pointers cast to narrower types (into every scalar width and into doubles),
declare arrays in parenthesised declarators, compute with floats, and hold
many values live in large functions that return from inside loops. They do
32-bit unsigned arithmetic that wraps, compare remainders by powers of two
and masks with 0, walk the rows of the grid in nested loops, and fill arrays
of nested and successive blocks through pointers, going on to the next turn
of a loop from inside them.

WINEPREFIX defaults to the build tree's prefix (build/wineprefix). The last
line gives the counts: 'N passed, N failed'.
"""

import os
import random
import shutil
import sys
import tempfile

from differential import parse_arguments, run, run_batch

INT_TYPES = ["signed char", "unsigned char", "short", "unsigned short", "int", "unsigned", "long long",
             "unsigned long long"]
FLOAT_TYPES = ["double", "float"]
# Narrower views of an object of each size in bytes: (pointer type, width).
NARROW = {8: ["char", "unsigned char", "short", "unsigned short", "int", "unsigned"],
          4: ["char", "unsigned char", "short", "unsigned short"],
          2: ["char", "unsigned char"]}
SIZES = {"char": 1, "signed char": 1, "unsigned char": 1, "short": 2, "unsigned short": 2, "int": 4, "unsigned": 4,
         "long long": 8, "unsigned long long": 8, "double": 8, "float": 4}
RETURN_TYPES = ["int", "double", "float", "void", "char", "long long"]

PRELUDE = """#include <stdio.h>
#include <string.h>
typedef unsigned long long u64;
static u64 hash = 1469598103934665603ULL;
static void mix(u64 v) { hash = (hash ^ v) * 1099511628211ULL; }
static int f2i(double d) {
  if (d != d) return 0;
  if (d > 1e9) return 1000000000;
  if (d < -1e9) return -1000000000;
  return (int)d;
}
"""


class Gen:
    def __init__(self, rng):
        self.rng = rng
        self.functions = []  # (name, return type)
        self.loops = 0  # loops over the grid so far, naming their counters
        self.blocks = 0  # blocks with arrays of their own so far, naming them

    def pick(self, seq):
        return self.rng.choice(seq)

    def int_expr(self, ints, depth=0):
        r = self.rng.random()
        if depth > 2 or r < 0.3:
            if ints and self.rng.random() < 0.7:
                return "(u64)" + self.pick(ints)
            return "(u64)%dLL" % self.rng.randint(-300, 300)
        a = self.int_expr(ints, depth + 1)
        b = self.int_expr(ints, depth + 1)
        op = self.pick(["+", "-", "*", "^", "&", "|", "/", "%", "<<", ">>", "<", "==", "u32", "u32", "i32", "test"])
        if op == "u32":
            # 32-bit unsigned arithmetic, which wraps.
            op = self.pick(["+", "-", "*", "<<"])
            if op == "<<":
                return "(u64)((unsigned)%s << (%s & 31))" % (a, b)
            return "(u64)((unsigned)%s %s (unsigned)%s)" % (a, op, b)
        if op == "i32":
            # An int made from a wrapped 32-bit result, widened with its sign.
            return "(u64)(long long)(int)((unsigned)%s %s (unsigned)%s)" % (a, self.pick(["+", "-", "*"]), b)
        if op == "test":
            # Remainders by powers of two and masks compared with 0.
            k = self.pick([1, 2, 4, 8, 64, 1024, 2147483648])
            form = self.pick(["(long long)%s %% %dLL" % (a, k), "(long long)%s %% -%dLL" % (a, max(k, 2)),
                              "(int)%s %% %d" % (a, min(k, 1 << 30)), "(unsigned)%s %% %du" % (a, k),
                              "(%s & %s)" % (a, b), "((int)%s & %d)" % (a, k - 1)])
            return "(u64)(%s %s 0)" % (form, self.pick(["==", "!="]))
        if op in ("/", "%"):
            return "(%s %s (%s | 1))" % (a, op, b)
        if op in ("<<", ">>"):
            return "(%s %s (%s & 31))" % (a, op, b)
        if op in ("<", "=="):
            return "(u64)(%s %s %s)" % (a, op, b)
        return "(%s %s %s)" % (a, op, b)

    def float_expr(self, floats, ints, depth=0):
        r = self.rng.random()
        if depth > 2 or r < 0.3:
            if floats and self.rng.random() < 0.6:
                return self.pick(floats)
            if ints and self.rng.random() < 0.5:
                return "(double)(int)(%s %% 1000)" % self.int_expr(ints, 2)
            return "%d.%d" % (self.rng.randint(-50, 50), self.rng.randint(0, 99))
        a = self.float_expr(floats, ints, depth + 1)
        b = self.float_expr(floats, ints, depth + 1)
        op = self.pick(["+", "-", "*", "/", "*"])
        if op == "/":
            return "(%s / (%s * %s + 1.5))" % (a, b, b)
        return "(%s %s %s)" % (a, op, b)

    def function(self, index, big):
        rng = self.rng
        rtype = self.pick(RETURN_TYPES)
        name = "f%d" % index
        lines = []
        nvars = rng.randint(24, 40) if big else rng.randint(4, 10)
        ints, floats, decls = [], [], []
        for k in range(nvars):
            t = self.pick(INT_TYPES + FLOAT_TYPES + ["int", "double"])
            v = "v%d" % k
            if t in FLOAT_TYPES:
                decls.append("  %s %s = %d.25;" % (t, v, rng.randint(-9, 9)))
                floats.append(v)
            else:
                decls.append("  %s %s = (%s)%d;" % (t, v, t, rng.randint(-500, 500)))
                ints.append(v)
        types = {}
        for d in decls:
            t, v = d.strip().split(" = ")[0].rsplit(" ", 1)
            types[v] = t
        rows, cols = rng.randint(2, 4), rng.randint(2, 5)
        decls.append("  int (grid[%d])[%d];" % (rows, cols))
        decls.append("  int (*(rowp))[%d] = &grid[0];" % cols)
        decls.append("  memset(grid, 0, sizeof grid);")
        lines.extend(decls)
        loop_var = "i%d" % index
        body = []

        def stmt(depth):
            r = rng.random()
            if r < 0.28 and ints:
                v = self.pick(ints)
                return ["%s = (%s)%s;" % (v, types[v], self.int_expr(ints + ["a"]))]
            if r < 0.45 and floats:
                v = self.pick(floats)
                return ["%s = (%s)%s;" % (v, types[v], self.float_expr(floats + ["b"], ints))]
            if r < 0.62:
                # A store through a narrower pointer, at some byte of the object.
                v = self.pick(ints + floats)
                size = SIZES[types[v]]
                if size == 1:
                    return ["%s = (%s)(%s ^ 1);" % (v, types[v], v)]
                pt = self.pick(NARROW[size])
                offset = rng.randrange(0, size // SIZES[pt])
                val = "(%s)%s" % (pt, self.int_expr(ints)) if ints else "(%s)7" % pt
                store = ["*((%s *)&%s + %d) = %s;" % (pt, v, offset, val)]
                # A NaN's payload is not portable (two NaN operands may give
                # either one): a float made NaN by the bytes written is reset.
                if v in floats:
                    store.append("if (%s != %s) %s = 0;" % (v, v, v))
                return store
            if r < 0.70:
                v = self.pick(ints + floats) if not ints else self.pick(ints)
                size = SIZES[types[v]]
                if size == 1 or not ints:
                    return ["mix((u64)%s);" % (v if v in ints else "f2i(%s)" % v)]
                pt = self.pick(NARROW[size])
                target = self.pick(ints)
                offset = rng.randrange(0, size // SIZES[pt])
                return ["%s = (%s)*((%s *)&%s + %d);" % (target, types[target], pt, v, offset)]
            if r < 0.78:
                i, j = rng.randrange(rows), rng.randrange(cols)
                e = self.int_expr(ints) if ints else "(u64)3"
                return ["grid[%d][%d] = (int)(%s %% 1000);" % (i, j, e),
                        "rowp = &grid[%d];" % rng.randrange(rows),
                        "mix((u64)(*rowp)[%d] + (u64)grid[%d][%d]);" % (rng.randrange(cols), i, j)]
            if r < 0.86 and depth < 2 and ints:
                c = "%s < %s" % (self.int_expr(ints, 2), self.int_expr(ints, 2))
                return ["if (%s) {" % c] + ["  " + s for s in stmt(depth + 1)] + ["} else {"] + \
                       ["  " + s for s in stmt(depth + 1)] + ["}"]
            if r < 0.90 and ints:
                # Loops over the grid, reading and writing rows whose
                # addresses do not change in the inner loop.
                self.loops += 1
                r1, c1 = "r%d" % self.loops, "c%d" % self.loops
                e = self.int_expr(ints, 2)
                if rng.random() < 0.5:
                    return ["for (int %s = 0; %s < %d; %s++)" % (r1, r1, rows, r1),
                            "  for (int %s = 0; %s < %d; %s++)" % (c1, c1, cols, c1),
                            "    grid[%s][%s] += (int)((%s + (u64)%s) %% 1000);" % (r1, c1, e, c1)]
                row = "(int)(%s %% %d)" % (e, rows)
                return ["for (int %s = 0; %s < %d; %s++)" % (c1, c1, cols, c1),
                        "  mix((u64)grid[%s][%s] * 3 + (u64)grid[%d][%s]);" % (row, c1, rng.randrange(rows), c1)]
            if r < 0.93 and self.functions:
                callee, ct = self.pick(self.functions)
                call = "%s(%s, %s)" % (callee, "(int)(%s %% 100)" % self.int_expr(ints, 2) if ints else "1",
                                       self.float_expr(floats, ints, 2))
                if ct == "void":
                    return [call + ";"]
                if ct in ("double", "float"):
                    return ["mix((u64)f2i(%s * 10.0));" % call]
                return ["mix((u64)%s);" % call]
            if r < 0.97 and ints:
                # A block with an array of its own, filled through a pointer
                # (its address escapes) and read after the statements inside
                # it, whose own blocks' arrays are written meanwhile; it may
                # go on to the next turn of the loop from inside.
                self.blocks += 1
                k = self.blocks
                n = rng.randint(2, 6)
                inner = stmt(depth + 1) if depth < 2 else []
                out = ["{", "  u64 blk%d[%d];" % (k, n), "  u64 *bp%d = blk%d;" % (k, k),
                       "  for (int q%d = 0; q%d < %d; q%d++) bp%d[q%d] = %s + (u64)q%d;" %
                       (k, k, n, k, k, k, self.int_expr(ints, 2), k)]
                out += ["  " + s for s in inner]
                if rng.random() < 0.2:
                    out.append("  if ((%s) & 1) { mix(bp%d[0]); continue; }" % (self.int_expr(ints, 2), k))
                out += ["  mix(blk%d[%d] ^ bp%d[%d]);" % (k, rng.randrange(n), k, n - 1), "}"]
                return out
            v = self.pick(ints + floats)
            return ["mix((u64)%s);" % (v if v in ints else "f2i(%s * 100.0)" % v)]

        count = rng.randint(30, 70) if big else rng.randint(6, 16)
        loop_body = []
        for _ in range(count):
            loop_body.extend(stmt(0))
        # An early return from inside the loop, as large functions often have.
        if rtype == "void":
            ret_early, ret_end = "return;", ""
        elif rtype in ("double", "float"):
            ret_early = "return (%s)(%s);" % (rtype, self.float_expr(floats, ints, 1))
            ret_end = "return (%s)(%s);" % (rtype, self.float_expr(floats, ints, 1))
        else:
            ret_early = "return (%s)(%s);" % (rtype, self.int_expr(ints, 1))
            ret_end = "return (%s)(%s);" % (rtype, self.int_expr(ints, 1))
        lines.append("  for (int %s = 0; %s < %d; %s++) {" % (loop_var, loop_var, rng.randint(1, 4), loop_var))
        lines.extend("    " + s for s in loop_body)
        lines.append("    if (a == %d + %s) %s" % (rng.randint(0, 3), loop_var, ret_early))
        lines.append("  }")
        for v in ints:
            lines.append("  mix((u64)%s);" % v)
        for v in floats:
            lines.append("  mix((u64)f2i(%s * 1000.0));" % v)
        if ret_end:
            lines.append("  " + ret_end)
        head = "static %s %s(int a, double b) {" % (rtype, name)
        self.functions.append((name, rtype))
        return "\n".join([head] + lines + ["}"]) + "\n"

    def program(self):
        parts = [PRELUDE]
        n = self.rng.randint(3, 6)
        for i in range(n):
            parts.append(self.function(i, big=self.rng.random() < 0.4))
        main = ["int main(void) {"]
        for name, rtype in self.functions:
            for arg in range(3):
                call = "%s(%d, %d.5)" % (name, arg, arg)
                if rtype == "void":
                    main.append("  %s;" % call)
                elif rtype in ("double", "float"):
                    main.append("  mix((u64)f2i(%s * 100.0));" % call)
                else:
                    main.append("  mix((u64)%s);" % call)
            main.append('  printf("%s %%llx\\n", hash);' % name)
        main.append("  return 0;\n}")
        parts.append("\n".join(main) + "\n")
        return "".join(parts)


def check(seed, levels, keep, korvex):
    text = Gen(random.Random(seed)).program()
    work = tempfile.mkdtemp(prefix="cdiff-")
    try:
        src = os.path.join(work, "p.c")
        with open(src, "w") as f:
            f.write(text)
        code, out, err = run(["x86_64-w64-mingw32-gcc", "-std=gnu17", "-O1", "-w", "-o", "ref.exe", "p.c"], work)
        if code != 0:
            return seed, "generator", out + err
        code, ref, ref_err = run(["wine", "ref.exe"], work)
        if code != 0:
            return seed, "reference run", ref + ref_err
        for level in levels:
            exe = "k%s.exe" % level
            code, out, err = run([korvex, "-O%s" % level, "p.c", "-o", exe], work)
            if code != 0:
                return seed, "korvex -O%s refused or failed (exit %d)" % (level, code), out + err
            # Standard output only: wine's own lines go to standard error.
            code, got, got_err = run(["wine", exe], work)
            if code != 0 or got != ref:
                return (seed, "korvex -O%s output differs (exit %d)" % (level, code),
                        "expected:\n" + ref + "got:\n" + got + "standard error:\n" + got_err)
        return seed, None, ""
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = parse_arguments(__doc__, "0,1,2,3", "c-differential")
    return run_batch(lambda s: check(s, args.levels, args.keep, args.korvex), range(args.seed, args.seed + args.count),
                     args.jobs, args.keep, lambda seed: Gen(random.Random(seed)).program(), ".c")


if __name__ == "__main__":
    sys.exit(main())
