#!/usr/bin/env python3
"""A table of generated enumerations typed by korvex and by mingw gcc, which
must agree.

  c_enum_table.py [--korvex K] [--work DIR] [--levels 0,2] [--count N]
                  [--seed S]

Each enumeration holds values at the edges of int, unsigned int, long long
and unsigned long long (and a few small ones), written or following the one
before; each has a struct of bit-fields of its type, one of every width
from 1 to the type's own, and a member of its type. One source of functions
over the table is built twice, by korvex and by gcc; for each enumeration
it gives its size, its struct's size, every enumerator's value, size and
comparisons that tell its type (X > -1, X - 1 < 0), the same for a
variable holding it, and whether each bit-field wide enough to hold an
enumerator reads it back equal to it; for each member it reads the member
from a buffer of random bytes and writes a random value into one (so a
struct filled by one compiler's code is read by the other's).

Two programs compare the two builds: the main program built by korvex and
linked with gcc's object, at each level of --levels; and the main program
built by gcc and linked with korvex's object (-O2). Each prints a line per
disagreement and a last line with the counts; the check fails on any
disagreement or on a program that does not build or run. The programs stay
in the work folder (default: a temporary one). WINEPREFIX defaults to the
build tree's prefix.
"""

import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from c_cross_link import comparison_main, run_table  # noqa: E402
from basic_checks import parse_options  # noqa: E402

INT_MIN, INT_MAX, UINT_MAX = -2 ** 31, 2 ** 31 - 1, 2 ** 32 - 1
LLONG_MIN, LLONG_MAX, ULLONG_MAX = -2 ** 63, 2 ** 63 - 1, 2 ** 64 - 1
EDGES = [0, 1, -1, INT_MAX - 1, INT_MAX, INT_MAX + 1, UINT_MAX - 1, UINT_MAX, UINT_MAX + 1, INT_MIN, INT_MIN + 1,
         INT_MIN - 1, LLONG_MAX, LLONG_MIN, ULLONG_MAX]
# Written by hand: the edges one at a time and the lists that cross them.
FIXED = [[0, None, None, None], [-1, None, None], [INT_MAX - 1, None], [INT_MAX + 1, None], [UINT_MAX - 1, None],
         [INT_MIN, INT_MAX], [-1, INT_MAX + 1], [UINT_MAX + 1], [INT_MIN - 1, 1], [LLONG_MAX], [ULLONG_MAX],
         [LLONG_MIN, LLONG_MAX], [5, 3, None, 0x7FFFFFFF]]


def literal(v):
    """A C constant of value v whose own type holds it."""
    if v == LLONG_MIN:
        return "(-0x7fffffffffffffffLL - 1)"
    if v == INT_MIN:
        return "(-0x7fffffff - 1)"
    if v < 0:
        return "(-%d)" % -v if v >= INT_MIN else "(-0x%xLL)" % -v
    if v <= INT_MAX:
        return "%d" % v
    if v <= UINT_MAX:
        return "0x%xu" % v
    return "0x%xLL" % v if v <= LLONG_MAX else "0x%xULL" % v


def values_of(spec):
    """The enumerators' values: None follows the one before."""
    out, last = [], -1
    for v in spec:
        last = last + 1 if v is None else v
        out.append(last)
    return out


def enum_type(values):
    """(size, unsigned) of an enumeration holding these values."""
    if min(values) >= 0:
        return (4 if max(values) <= UINT_MAX else 8), True
    return (4 if min(values) >= INT_MIN and max(values) <= INT_MAX else 8), False


def random_spec(r):
    spec = []
    for _ in range(r.randint(1, 4)):
        v = r.choice(EDGES + [r.randint(-1000, 1000)])
        # The one after the greatest value of a type is refused (tested
        # elsewhere): write the value instead.
        follows = spec and r.random() < 0.3 and values_of(spec)[-1] not in (INT_MAX, UINT_MAX, LLONG_MAX,
                                                                             ULLONG_MAX)
        spec.append(None if follows else v)
    values = values_of(spec)
    if min(values) < 0 and max(values) > LLONG_MAX:  # no type holds them (tested elsewhere)
        return [0, None]
    return spec


def table(count, seed):
    r = random.Random(seed)
    specs = FIXED + [random_spec(r) for _ in range(count)]
    enums = []
    for i, spec in enumerate(specs):
        values = values_of(spec)
        size, unsigned = enum_type(values)
        names = ["E%d_%d" % (i, k) for k in range(len(spec))]
        items = ", ".join(n if v is None else "%s = %s" % (n, literal(v)) for n, v in zip(names, spec))
        widths = list(range(1, 8 * size + 1))
        members = ["b%d" % w for w in widths] + ["whole"]
        text = "enum e%d { %s };\nstruct s%d {\n%s\n  enum e%d whole;\n};\n" % (
            i, items, i, "\n".join("  enum e%d b%d : %d;" % (i, w, w) for w in widths), i)
        enums.append(dict(index=i, names=names, values=values, size=size, unsigned=unsigned, widths=widths,
                          members=members, text=text))
    return enums


def fits(v, width, unsigned):
    return 0 <= v < 2 ** width if unsigned else -2 ** (width - 1) <= v < 2 ** (width - 1)


def facts(e):
    """The expressions compared for an enumeration, as C text."""
    i = e["index"]
    least = INT_MIN if e["size"] == 4 else LLONG_MIN
    out = ["sizeof(enum e%d)" % i, "sizeof(struct s%d)" % i, "_Alignof(enum e%d)" % i]
    for name, v in zip(e["names"], e["values"]):
        out += ["%s" % name, "sizeof %s" % name, "%s > -1" % name, "%s > 0u" % name]
        if v not in (INT_MIN, LLONG_MIN):  # an int or long long one less would overflow
            out.append("%s - 1 < 0" % name)
        out += ["(v = %s, v < 0)" % name, "(v = %s, v > -1)" % name, "(v = %s, (long long)v)" % name]
        if e["unsigned"] or v != least:
            out.append("(v = %s, (long long)(v - 1))" % name)
        for w in e["widths"]:
            if fits(v, w, e["unsigned"]):
                out.append("(t.b%d = %s, t.b%d == %s)" % (w, name, w, name))
    return out


def side_source(enums, header):
    """The functions over the table, named k_ or g_ by the SIDE macro."""
    out = [header, "#include <string.h>",
           "#ifdef KORVEX_SIDE", "#define SIDE(name) k_##name", "#else", "#define SIDE(name) g_##name", "#endif"]
    out.append("int SIDE(facts)(int r, long long *out) {")
    out.append("  int n = 0;")
    out.append("  switch (r) {")
    for e in enums:
        i = e["index"]
        out.append("  case %d: {" % i)
        out.append("    volatile enum e%d v; struct s%d t; memset(&t, 0, sizeof t);" % (i, i))
        out += ["    out[n++] = (long long)(%s);" % f for f in facts(e)]
        out.append("    break;")
        out.append("  }")
    out.append("  }")
    out.append("  return n;")
    out.append("}")
    out.append("long long SIDE(get)(int r, int f, const void *p) {")
    out.append("  switch (r * 128 + f) {")
    for e in enums:
        for k, m in enumerate(e["members"]):
            out.append("  case %d: return (long long)((const struct s%d *)p)->%s;" % (e["index"] * 128 + k,
                                                                                     e["index"], m))
    out.append("  }")
    out.append("  return 0;")
    out.append("}")
    out.append("void SIDE(set)(int r, int f, void *p, long long v) {")
    out.append("  switch (r * 128 + f) {")
    for e in enums:
        for k, m in enumerate(e["members"]):
            out.append("  case %d: ((struct s%d *)p)->%s = v; break;" % (e["index"] * 128 + k, e["index"], m))
    out.append("  }")
    out.append("}")
    return "\n".join(out) + "\n"


def main_source(enums, header):
    """The comparison: every enumeration's facts, every member read from and
    written into buffers of random bytes, through both sides."""
    counts = ", ".join(str(len(e["members"])) for e in enums)
    sizes = ", ".join("sizeof(struct s%d)" % e["index"] for e in enums)
    most = max(len(facts(e)) for e in enums)
    return comparison_main(header, "facts", counts, sizes, most, "e", "enums")


def files_of(args):
    enums = table(args.count, args.seed)
    return {"enums.h": "".join(e["text"] for e in enums), "side.c": side_source(enums, '#include "enums.h"'),
            "main.c": main_source(enums, '#include "enums.h"\n')}


def own_options(ap):
    ap.add_argument("--count", type=int, default=24, help="random enumerations besides the written ones")
    ap.add_argument("--seed", type=int, default=1)


def main():
    return run_table(parse_options(__doc__, own_options), files_of, "enum table")



if __name__ == "__main__":
    sys.exit(main())
