#!/usr/bin/env python3
"""Complex + - * / over a table of values, built by korvex and by mingw gcc,
which must agree.

  c_complex_table.py [--korvex K] [--work DIR] [--levels 0,2]

One program per type (float and double) runs every operator over complex
operands whose parts come from a table of values (zeros of both signs, the
least subnormal, a tiny and a huge normal value, the greatest finite value,
ordinary ones, infinities of both signs, a NaN): complex with complex, and
complex with a real operand on either side, compound assignments among them,
and unary minus. It prints the bits of each result's parts. The program is
built by gcc and by korvex at each level of --levels, run under wine, and
the outputs compared. Every result must be gcc's bit for bit (a NaN matches
any NaN), but for a division by a complex value, where C defines less and
two compilers' algorithms differ: a quotient unlike gcc's must be what C
defines. For finite operands that is the exact quotient within a few units
in the last place of its larger part (an infinity where that part rounds to
one); for the others the class C11 Annex G's infinity properties give (an
infinite operand over a finite one, or a nonzero one over zero, is
infinite; a finite one over an infinite one is zero), and otherwise gcc's
class, or not finite where an operand has a NaN part. Each difference
prints a line naming the expression and its operands; the last line counts
results and differences. The programs stay in the work folder (default: a
temporary one). WINEPREFIX defaults to the build tree's prefix.
"""

import os
import struct
import sys
import tempfile
from fractions import Fraction

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run  # noqa: E402
from basic_checks import parse_options  # noqa: E402

GCC = "x86_64-w64-mingw32-gcc"

# Per type: the integer of its bits, the struct formats of the type and of
# that integer, and the table of values (the names are for messages).
TYPES = {
    "double": dict(word="unsigned long long", fmt="<d", wfmt="<Q", values=[
        ("+0", 0.0), ("-0", -0.0), ("min_subnormal", 5e-324), ("tiny", 1e-300), ("min_normal", 2.2250738585072014e-308),
        ("1", 1.0), ("-2.5", -2.5), ("0.1", 0.1), ("huge", 1e300), ("max", 1.7976931348623157e308),
        ("+inf", float("inf")), ("-inf", float("-inf")), ("nan", float("nan"))]),
    "float": dict(word="unsigned int", fmt="<f", wfmt="<I", values=[
        ("+0", 0.0), ("-0", -0.0), ("min_subnormal", 1.401298464324817e-45), ("tiny", 1e-38),
        ("min_normal", 1.1754943508222875e-38), ("1", 1.0), ("-2.5", -2.5), ("0.1", 0.1), ("huge", 1e38),
        ("max", 3.4028234663852886e38), ("+inf", float("inf")), ("-inf", float("-inf")), ("nan", float("nan"))]),
}

# The parts of the complex operands of the complex-with-complex rows: a
# smaller set, so that its square stays small.
COMPLEX_PARTS = ["+0", "-0", "min_subnormal", "tiny", "1", "-2.5", "huge", "max", "+inf", "-inf", "nan"]

# The expressions of each row kind, in the order the program prints them,
# and whether each is a division by a complex value (compared within a few
# units in the last place) or defined bit for bit.
COMPLEX_ROW = [("z + w", False), ("z - w", False), ("z * w", False), ("z / w", True), ("t = z, t *= w", False),
               ("t = z, t /= w", True)]
REAL_ROW = [("z + r", False), ("z - r", False), ("z * r", False), ("z / r", False), ("r + z", False),
            ("r - z", False), ("r * z", False), ("r / z", True), ("t = z, t += r", False), ("t = z, t -= r", False),
            ("t = z, t *= r", False), ("t = z, t /= r", False)]
NEGATE_ROW = [("-z", False)]
ROWS = {"c": COMPLEX_ROW, "r": REAL_ROW, "n": NEGATE_ROW}
INF = float("inf")
LARGEST = {"double": 1.7976931348623157e308, "float": 3.4028234663852886e38}
ULPS = 4  # the spread allowed between two divisions, in units of the larger part's last place


def value_bits(kind, v):
    t = TYPES[kind]
    return struct.unpack(t["wfmt"], struct.pack(t["fmt"], v))[0]


def complex_operands(kind):
    """The complex operands of the real rows and of the negation: every pair
    of table values. The complex rows use those of COMPLEX_PARTS."""
    names = [n for n, _ in TYPES[kind]["values"]]
    every = [(i, j) for i in range(len(names)) for j in range(len(names))]
    chosen = [(i, j) for i, j in every if names[i] in COMPLEX_PARTS and names[j] in COMPLEX_PARTS]
    return every, chosen


def source(kind):
    t = TYPES[kind]
    every, chosen = complex_operands(kind)
    bits = ", ".join("0x%xu" % value_bits(kind, v) for _, v in t["values"])

    def pairs(name, ops):
        return "static const int %s[][2] = {%s};" % (name, ", ".join("{%d, %d}" % p for p in ops))

    def row(exprs):
        return "\n".join("      PUT(%s);" % ("(%s)" % e if not e.startswith("t =") else "(%s, t)" % e)
                         for e, _ in exprs)
    return r"""/* Complex arithmetic over a table of %(kind)s values (generated). */
#include <stdio.h>
#include <string.h>
typedef %(kind)s P;
typedef %(kind)s _Complex C;
typedef %(word)s W;
static const W value_bits[] = {%(bits)s};
#define VALUES (int)(sizeof value_bits / sizeof value_bits[0])
%(every)s
%(chosen)s
static P value[VALUES];
/* A row is written into `line` and printed whole: one call per row. */
static char line[1024];
static int used;
static void hex(W w) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[w %% 16];
    w /= 16;
  } while (w);
  line[used++] = ' ';
  while (n) line[used++] = digits[--n];
}
/* A row starts with its kind and the numbers of its operands (in hex). */
static void start(char kind, int n, int m) {
  line[0] = kind;
  used = 1;
  hex((W)n);
  hex((W)m);
}
static void out(P re, P im) {
  W r, i;
  memcpy(&r, &re, sizeof r);
  memcpy(&i, &im, sizeof i);
  hex(r);
  hex(i);
}
static void row(void) {
  line[used] = 0;
  printf("%%s\n", line);
  used = 0;
}
#define PUT(e) do { C put_ = (e); out(__real__ put_, __imag__ put_); } while (0)
int main(void) {
  C t;
  int n, m;
  for (n = 0; n < VALUES; n++) memcpy(&value[n], &value_bits[n], sizeof value[n]);
  for (n = 0; n < (int)(sizeof every / sizeof every[0]); n++) {
    C z = __builtin_complex(value[every[n][0]], value[every[n][1]]);
    start('n', n, 0);
%(negate)s
    row();
    for (m = 0; m < VALUES; m++) {
      P r = value[m];
      start('r', n, m);
%(real)s
      row();
    }
  }
  for (n = 0; n < (int)(sizeof chosen / sizeof chosen[0]); n++) {
    C z = __builtin_complex(value[chosen[n][0]], value[chosen[n][1]]);
    for (m = 0; m < (int)(sizeof chosen / sizeof chosen[0]); m++) {
      C w = __builtin_complex(value[chosen[m][0]], value[chosen[m][1]]);
      start('c', n, m);
%(complex)s
      row();
    }
  }
  return 0;
}
""" % dict(kind=kind, word=t["word"], bits=bits, every=pairs("every", every),
           chosen=pairs("chosen", chosen), negate=row(NEGATE_ROW), real=row(REAL_ROW), complex=row(COMPLEX_ROW))


def to_value(kind, word):
    t = TYPES[kind]
    return struct.unpack(t["fmt"], struct.pack(t["wfmt"], word))[0]


def same_bits(kind, k, g):
    """Equal bits, or both NaN."""
    kv, gv = to_value(kind, k), to_value(kind, g)
    return k == g or (kv != kv and gv != gv)


def rounded(kind, v):
    """The nearest value of the type to v (a Fraction or a float)."""
    return to_value(kind, value_bits(kind, float(v)))


def ulp(kind, v):
    """The unit in the last place of a finite v in the type (the least
    subnormal for 0)."""
    w = value_bits(kind, abs(v))
    above = to_value(kind, w + 1)
    return above - abs(v) if above != INF else abs(v) - to_value(kind, w - 1)


def kind_of(parts):
    """A complex value as C11 Annex G classes it: infinite when a part is
    infinite (whatever the other), else NaN when a part is NaN, else zero
    when both parts are, else finite."""
    if any(abs(x) == INF for x in parts):
        return "infinite"
    if any(x != x for x in parts):
        return "nan"
    return "zero" if parts[0] == 0 and parts[1] == 0 else "finite"


def is_finite(parts):
    return kind_of(parts) in ("zero", "finite")


def quotient_expected(kind, a, b, c, d):
    """What C defines of (a + bi) / (c + di): ("value", x, y) exact for
    finite operands and a divisor that is not zero; a class ("infinite",
    "zero") where C11 Annex G's infinity properties give one; else None."""
    if is_finite((a, b)) and is_finite((c, d)) and (c, d) != (0, 0):
        a, b, c, d = (Fraction(v) for v in (a, b, c, d))
        den = c * c + d * d
        return ("value", (a * c + b * d) / den, (b * c - a * d) / den)
    if kind_of((a, b)) == "infinite" and is_finite((c, d)):
        return ("infinite",)
    if is_finite((a, b)) and kind_of((c, d)) == "infinite":
        return ("zero",)
    if kind_of((a, b)) in ("finite", "infinite") and kind_of((c, d)) == "zero":
        return ("infinite",)
    return None


def close_quotient(kind, k, g, operands):
    """Whether korvex's quotient (re, im bits) is what C defines: within
    ULPS units of the last place of the exact value's larger part, or an
    infinity where that part rounds to one; of the class the
    infinity properties give; where they give none, not finite when an
    operand has a NaN part, else of gcc's class."""
    kv = [to_value(kind, x) for x in k]
    want = quotient_expected(kind, *operands)
    if want is None:
        if any(v != v for v in operands):
            return not is_finite(kv)
        return kind_of(kv) == kind_of([to_value(kind, x) for x in g])
    if want[0] != "value":
        return kind_of(kv) == want[0]
    larger = max(abs(want[1]), abs(want[2]))
    if larger >= Fraction(LARGEST[kind]) + Fraction(ulp(kind, LARGEST[kind])) / 2:  # rounds to infinity
        return kind_of(kv) == "infinite"
    if not is_finite(kv):
        return False
    scale = Fraction(ulp(kind, rounded(kind, larger)))
    return all(abs(Fraction(v) - exact) <= ULPS * scale for v, exact in zip(kv, want[1:]))


def operands_of(kind, tag, n, m, expr):
    """The dividend's and the divisor's parts of a row's quotient."""
    value = [v for _, v in TYPES[kind]["values"]]
    every, chosen = complex_operands(kind)
    if tag == "c":
        z, w = chosen[n], chosen[m]
        return value[z[0]], value[z[1]], value[w[0]], value[w[1]]
    z = every[n]
    return value[m], 0.0, value[z[0]], value[z[1]]  # r / z


def describe(kind, tag, n, m, expr):
    names = [nm for nm, _ in TYPES[kind]["values"]]
    every, chosen = complex_operands(kind)
    z = (every if tag != "c" else chosen)[n]
    text = "z = %s%+si" % (names[z[0]], names[z[1]])
    if tag == "c":
        text += ", w = %s%+si" % (names[chosen[m][0]], names[chosen[m][1]])
    elif tag == "r":
        text += ", r = %s" % names[m]
    return "%s: %s with %s" % (kind, expr, text.replace("+-", "-").replace("++", "+"))


def rows_of(output):
    """Each printed row, by its key (kind, n, m), as its text."""
    rows = {}
    for line in output.replace("\r", "").splitlines():
        fields = line.split(None, 3)
        if len(fields) == 4:
            rows[(fields[0], int(fields[1], 16), int(fields[2], 16))] = fields[3]
    return rows


def results_of(text):
    words = [int(x, 16) for x in text.split()]
    return list(zip(words[0::2], words[1::2]))


def compare(kind, korvex_out, gcc_out, label):
    """The differences between korvex's output and gcc's, as lines, and the
    number of results compared. A row printed alike by both agrees."""
    problems = []
    k_rows, g_rows = rows_of(korvex_out), rows_of(gcc_out)
    if set(k_rows) != set(g_rows) or not g_rows:
        return ["%s: the rows differ (korvex %d, gcc %d)" % (label, len(k_rows), len(g_rows))], 0
    results = 0
    for key, g_text in sorted(g_rows.items()):
        exprs = ROWS[key[0]]
        results += len(exprs)
        if k_rows[key] == g_text:
            continue
        k, g = results_of(k_rows[key]), results_of(g_text)
        if len(k) != len(exprs) or len(g) != len(exprs):
            problems.append("%s: row %s has %d results, gcc's %d" % (label, key, len(k), len(g)))
            continue
        for (expr, quotient), kr, gr in zip(exprs, k, g):
            if quotient:
                agree = kr == gr or close_quotient(kind, kr, gr, operands_of(kind, key[0], key[1], key[2], expr))
            else:
                agree = all(same_bits(kind, a, b) for a, b in zip(kr, gr))
            if not agree:
                problems.append("%s, %s: korvex (%s, %s) gcc (%s, %s)" % (
                    label, describe(kind, key[0], key[1], key[2], expr), to_value(kind, kr[0]),
                    to_value(kind, kr[1]), to_value(kind, gr[0]), to_value(kind, gr[1])))
    return problems, results


def check(args, work):
    problems, results = [], 0
    for kind in TYPES:
        src = os.path.join(work, "complex_%s.c" % kind)
        with open(src, "w") as f:
            f.write(source(kind))
        exe = os.path.join(work, "complex_%s_gcc.exe" % kind)
        code, out, err = run([GCC, "-std=gnu17", "-O2", "-o", exe, src], work, timeout=300)
        if code != 0:
            problems.append("gcc %s failed: %s" % (kind, err[-2000:]))
            continue
        code, gcc_out, err = run(["wine", exe], work, timeout=600)
        if code != 0:
            problems.append("gcc's %s program ended with %d" % (kind, code))
            continue
        for level in args.levels:
            label = "korvex -O%s" % level
            exe = os.path.join(work, "complex_%s_O%s.exe" % (kind, level))
            code, out, err = run([args.korvex, "-O" + level, src, "-o", exe], work, timeout=300)
            if code != 0:
                problems.append("%s %s failed: %s%s" % (label, kind, out[-2000:], err[-2000:]))
                continue
            code, k_out, err = run(["wine", exe], work, timeout=600)
            if code != 0:
                problems.append("%s: the %s program ended with %d" % (label, kind, code))
                continue
            found, counted = compare(kind, k_out, gcc_out, label)
            problems += found
            results += counted
    return problems, results


def main():
    args = parse_options(__doc__, lambda ap: None)
    if args.work:
        os.makedirs(args.work, exist_ok=True)
        problems, results = check(args, args.work)
    else:
        with tempfile.TemporaryDirectory() as work:
            problems, results = check(args, work)
    for p in problems[:200]:
        print(p)
    print("results=%d differ=%d" % (results, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
