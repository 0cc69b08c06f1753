#!/usr/bin/env python3
"""Random C programs run through korvex at -O0 to -O3 and through mingw gcc,
under wine: every build must print the same lines.

The programs have no undefined behaviour: signed sums, differences and
products are computed in unsigned arithmetic and converted back (which both
compilers define as wrapping), divisions go through a helper that avoids a
zero divisor and the minimum divided by -1, shift counts are masked. They mix
the forms the code generator treats specially: narrow and wide integers,
signed and unsigned, division and remainder by constants and powers of two,
products by small constants, ?: joins and short if/else assignments, loops
with int counters, switches dense enough for a table, calls.

  tests/e2e/c_random_programs.py [--count N] [--seed S] [--korvex PATH] [--keep DIR]

Prints one line per program that differs and a summary; exits 1 when any
program differs or fails to build.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

TYPES = ["int", "unsigned", "long long", "unsigned long long", "short", "unsigned char", "signed char"]
FORMATS = {"int": "%d", "unsigned": "%u", "long long": "%lld", "unsigned long long": "%llu",
           "short": "%d", "unsigned char": "%d", "signed char": "%d"}
UNSIGNED_OF = {"int": "unsigned", "unsigned": "unsigned", "long long": "unsigned long long",
               "unsigned long long": "unsigned long long", "short": "unsigned", "unsigned char": "unsigned",
               "signed char": "unsigned"}
PRELUDE = r"""#include <stdio.h>
static long long sdiv(long long a, long long b) { return b == 0 || (b == -1 && a == (-9223372036854775807LL - 1)) ? a : a / b; }
static long long smod(long long a, long long b) { return b == 0 || b == -1 ? 0 : a % b; }
static unsigned long long udiv(unsigned long long a, unsigned long long b) { return b ? a / b : a; }
static unsigned long long hash;
static void mix(unsigned long long v) { hash = (hash ^ v) * 1099511628211ULL; }
"""


class Gen:
    def __init__(self, rng):
        self.r = rng
        self.vars = []  # (name, type)

    def const(self, t):
        r = self.r
        pool = [0, 1, 2, 3, 5, 7, 8, 9, 16, 31, 100, 255, 1000, 65535, 123456789]
        v = r.choice(pool)
        if "unsigned" not in t and r.random() < 0.3:
            v = -v
        if t in ("short",):
            v = max(-32768, min(32767, v))
        if t in ("unsigned char", "signed char"):
            v = v % 100
        suffix = {"unsigned": "u", "long long": "LL", "unsigned long long": "ULL"}.get(t, "")
        return "%d%s" % (v, suffix) if v >= 0 else "(%d%s)" % (v, suffix)

    def var(self, t=None):
        cands = [v for v in self.vars if t is None or v[1] == t]
        return self.r.choice(cands) if cands else None

    def target(self):
        # Loop counters are read, never assigned: every loop ends.
        cands = [v for v in self.vars if not v[0].startswith("i")]
        return self.r.choice(cands) if cands else None

    def expr(self, t, depth=0):
        r = self.r
        if depth > 2 or r.random() < 0.25:
            v = self.var()
            return "((%s)%s)" % (t, v[0]) if v and r.random() < 0.8 else self.const(t)
        u = UNSIGNED_OF[t]
        a = self.expr(t, depth + 1)
        b = self.expr(t, depth + 1)
        k = r.randrange(13)
        if k == 0:
            return "((%s)((%s)%s + (%s)%s))" % (t, u, a, u, b)
        if k == 1:
            return "((%s)((%s)%s - (%s)%s))" % (t, u, a, u, b)
        if k == 2:
            return "((%s)((%s)%s * (%s)%s))" % (t, u, a, u, r.choice(["3", "5", "9", "7", "10", b]))
        if k == 3:
            d = r.choice(["2", "4", "8", "16", "3", "7", "10", "1024"])
            if "unsigned" in t:
                return "((%s)udiv(%s, %s))" % (t, a, d)
            return "((%s)sdiv(%s, %s))" % (t, a, d)
        if k == 4:
            d = r.choice(["2", "4", "8", "32", "3", "10"])
            if "unsigned" in t:
                return "((%s)(%s %% %su))" % (t, a, d)
            return "((%s)smod(%s, %s))" % (t, a, d)
        if k == 5:
            return "((%s)(%s %s %s))" % (t, a, r.choice(["&", "|", "^"]), b)
        if k == 6:
            return "((%s)((%s)%s << (%s & 7)))" % (t, u, a, self.expr("int", depth + 1))
        if k == 7:
            return "((%s)(%s >> (%s & 7)))" % (t, a, self.expr("int", depth + 1))
        if k == 8:
            return "(%s %s %s ? %s : %s)" % (a, r.choice(["<", ">", "<=", ">=", "==", "!="]), b,
                                             self.expr(t, depth + 1), self.expr(t, depth + 1))
        if k == 9:
            return "((%s)sdiv(%s, %s))" % (t, a, b) if "unsigned" not in t else "((%s)udiv(%s, %s))" % (t, a, b)
        if k == 10:
            return "((%s)((%s)%s + %s))" % (t, u, a, r.choice(["1", "7", "(%s)-3" % u]))
        if k == 11:
            return "((%s)(%s %s %s))" % (t, a, r.choice(["<", ">", "==", "!="]), b)
        return "((%s)((%s)%s * (%s)%s + (%s)%s))" % (t, u, a, u, b, u, self.expr(t, depth + 1))

    def stmt(self, depth, out, indent):
        r = self.r
        pad = "  " * indent
        k = r.randrange(9 if depth < 2 else 5)
        v = self.target()
        if k <= 2 or v is None:
            name, t = v if v else ("hash", "unsigned long long")
            out.append("%s%s = %s;" % (pad, name, self.expr(t)))
        elif k == 3:
            name, t = v
            out.append("%sif (%s %s %s) %s = %s; else %s = %s;" % (
                pad, self.expr(t), r.choice(["<", ">", "=="]), self.expr(t), name, self.expr(t), name, self.expr(t)))
        elif k == 4:
            name, t = v
            out.append("%smix((unsigned long long)%s);" % (pad, name))
        elif k == 5:
            counter = "i%d" % len(out)
            out.append("%sfor (int %s = 0; %s < %d; %s++) {" % (pad, counter, counter, r.randrange(1, 40), counter))
            self.vars.append((counter, "int"))
            for _ in range(r.randrange(1, 4)):
                self.stmt(depth + 1, out, indent + 1)
            self.vars.pop()
            out.append("%s}" % pad)
        elif k == 6:
            name, t = v
            out.append("%sswitch ((int)(%s & 7)) {" % (pad, self.expr(t)))
            for c in range(r.randrange(4, 8)):
                out.append("%scase %d: %s = %s; %s" % (pad, c, name, self.expr(t), r.choice(["break;", ""])))
            out.append("%sdefault: break;" % pad)
            out.append("%s}" % pad)
        elif k == 7:
            name, t = v
            out.append("%s%s = (%s)helper((long long)%s, (int)%s);" % (pad, name, t, self.expr(t), self.expr("int")))
        else:
            name, t = v
            out.append("%s{ int w = 0; while (w < 30 && %s != 0) { %s = %s; w++; } }" % (
                pad, name, name, self.expr(t)))

    def function(self, name, params):
        self.vars = list(params)
        out = []
        locals_ = []
        for i in range(self.r.randrange(2, 6)):
            t = self.r.choice(TYPES)
            locals_.append(("l%d" % i, t))
        decls = ["  %s %s = %s;" % (t, n, self.const(t)) for n, t in locals_]
        self.vars += locals_
        for _ in range(self.r.randrange(4, 12)):
            self.stmt(0, out, 1)
        ret = " ^ ".join("(long long)%s" % n for n, _ in self.vars)
        sig = ", ".join("%s %s" % (t, n) for n, t in params)
        return "static long long %s(%s) {\n%s\n%s\n  return %s;\n}\n" % (name, sig, "\n".join(decls), "\n".join(out), ret)

    def program(self):
        r = self.r
        self.vars = [("a", "long long"), ("b", "int")]
        helper_body = []
        self.stmt(1, helper_body, 1)
        helper = ("static long long helper(long long a, int b) {\n%s\n  return a + b;\n}\n" % "\n".join(helper_body))
        funcs = []
        for f in range(r.randrange(2, 5)):
            params = [("p%d" % i, r.choice(TYPES)) for i in range(r.randrange(1, 4))]
            funcs.append(("f%d" % f, params, self.function("f%d" % f, params)))
        main = ["int main(void) {"]
        main.append("  for (int round = 0; round < 6; round++) {")
        for name, params, _ in funcs:
            args = ", ".join("(%s)(round * %d - %d)" % (t, r.randrange(1, 90000), r.randrange(0, 50)) for _, t in params)
            main.append("    { long long v = %s(%s); mix((unsigned long long)v); printf(\"%s=%%lld\\n\", v); }" % (name, args, name))
        main.append("  }")
        main.append("  printf(\"hash=%llu\\n\", hash);")
        main.append("  return 0;\n}")
        return PRELUDE + helper + "".join(f[2] for f in funcs) + "\n".join(main) + "\n"


def run(cmd, **kw):
    try:
        return subprocess.run(cmd, capture_output=True, timeout=120, **kw)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(cmd, -1, b"", b"timed out")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--korvex", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "korvex"))
    ap.add_argument("--keep", help="directory for programs that differ")
    args = ap.parse_args()
    env = dict(os.environ, WINEDEBUG="-all")
    bad = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            seed = args.seed * 100000 + n
            source = Gen(random.Random(seed)).program()
            path = os.path.join(work, "p.c")
            with open(path, "w") as f:
                f.write(source)
            builds = [("gcc", ["x86_64-w64-mingw32-gcc", "-O1", "-w", "-o", os.path.join(work, "gcc.exe"), path])]
            for level in ("-O0", "-O1", "-O2", "-O3"):
                builds.append((level, [args.korvex, level, path, "-o", os.path.join(work, level + ".exe")]))
            outputs = {}
            for name, cmd in builds:
                b = run(cmd)
                if b.returncode != 0:
                    outputs[name] = "build failed: " + b.stderr.decode(errors="replace")[:300]
                    continue
                exe = cmd[cmd.index("-o") + 1]
                p = run(["wine", exe], env=env)
                outputs[name] = p.stdout.decode(errors="replace").replace("\r", "") + ("exit %d" % p.returncode)
            reference = outputs["gcc"]
            differing = [k for k, v in outputs.items() if v != reference]
            if differing:
                bad += 1
                print("seed %d differs at %s" % (seed, " ".join(differing)), flush=True)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, "p%d.c" % seed), "w") as f:
                        f.write(source)
    print("%d programs, %d differ" % (args.count, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
