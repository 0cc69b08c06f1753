#!/usr/bin/env python3
"""A table of generated structs and unions laid out by korvex and by mingw
gcc, which must agree byte for byte.

  c_layout_table.py [--korvex K] [--work DIR] [--levels 0,2] [--count N]
                    [--seed S] [--jobs J]

Each record mixes bit-fields of every integer type (char to long long,
signed and unsigned, _Bool, an enumeration) and of widths from 1 to the
type's own, unnamed ones, zero-width ones (first, after a bit-field, after
an ordinary member, after another zero-width one), ordinary members
(integers, floating, pointers, arrays, records defined before), members
aligned by _Alignas(N) or __attribute__((aligned(N))), and records aligned
by the attribute. One source of functions over the table is built twice,
by korvex and by gcc; for each record it gives sizeof, _Alignof and the
offset of every ordinary member, and for each member it reads the member
from a buffer of random bytes and writes a random value into one (so the
bits each bit-field occupies, and the bits it leaves alone, are compared
through both compilers' code).

Two programs compare the two builds: the main program built by korvex and
linked by korvex with gcc's object, at each level of --levels; and the
main program built by gcc and linked by gcc with korvex's object (-O2).
Each prints a line per disagreement and a last line with the counts; the
check fails on any disagreement or on a program that does not build or
run. The programs stay in the work folder (default: a temporary one).
WINEPREFIX defaults to the build tree's prefix.
"""

import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from c_cross_link import comparison_main, run_table  # noqa: E402
from basic_checks import parse_options  # noqa: E402


# Bit-field types: (spelling, bits). The enumeration has a negative
# enumerator, so both compilers give it the type int.
BITFIELD_TYPES = [
    ("char", 8), ("signed char", 8), ("unsigned char", 8), ("short", 16), ("unsigned short", 16),
    ("int", 32), ("unsigned", 32), ("long", 32), ("unsigned long", 32), ("long long", 64),
    ("unsigned long long", 64), ("_Bool", 1), ("enum signs", 32),
]
# Ordinary members: (spelling, size, natural alignment, array length or 0).
PLAIN_TYPES = [
    ("char", 1, 1, 0), ("short", 2, 2, 0), ("int", 4, 4, 0), ("long long", 8, 8, 0), ("unsigned char", 1, 1, 0),
    ("double", 8, 8, 0), ("float", 4, 4, 0), ("char *", 8, 8, 0), ("char", 1, 1, 3), ("short", 2, 2, 3),
    ("int", 4, 4, 2), ("unsigned char", 1, 1, 7),
]
MAX_FIELDS = 64  # members per record: the case labels are record * 64 + member


class Member:
    def __init__(self, decl, name=None, kind="plain", ctype=None, length=0, width=0):
        self.decl = decl      # the declaration, without its ';'
        self.name = name      # None: unnamed (no access)
        self.kind = kind      # "plain", "array", "float", "pointer", "record", "bits"
        self.ctype = ctype
        self.length = length
        self.width = width


def bitfield(r, previous_zero):
    spelling, bits = r.choice(BITFIELD_TYPES)
    roll = r.random()
    if roll < 0.15 and not previous_zero:
        return Member("%s : 0" % spelling, kind="zero")
    width = r.choice([1, 2, 3, r.randint(1, bits), bits, max(1, bits - 1)])
    width = min(width, bits)
    if roll < 0.25:
        return Member("%s : %d" % (spelling, width), kind="unnamed")
    return Member(None, ctype=spelling, kind="bits", width=width)


def plain(r, index, records):
    if records and r.random() < 0.1:
        other = r.choice(records)
        return Member(None, ctype="struct %s" % other, kind="record")
    spelling, size, align, length = r.choice(PLAIN_TYPES)
    kind = "array" if length else "float" if spelling in ("double", "float") else \
        "pointer" if spelling.endswith("*") else "plain"
    member = Member(None, ctype=spelling, kind=kind, length=length)
    roll = r.random()
    if roll < 0.1:
        member.prefix = "_Alignas(%d) " % r.choice([n for n in (1, 2, 4, 8, 16, 32) if n >= align])
    elif roll < 0.2:
        member.suffix = " __attribute__((aligned(%d)))" % r.choice([1, 2, 4, 8, 16, 32])
    return member


def record(r, index, records):
    is_union = r.random() < 0.15
    members = []
    previous_zero = False
    for k in range(r.randint(1, 10)):
        m = bitfield(r, previous_zero) if r.random() < 0.65 else plain(r, k, records)
        previous_zero = m.kind == "zero"
        members.append(m)
    if all(m.kind == "zero" for m in members):
        # A record of zero-width bit-fields alone has size 0 with gcc (an
        # extension) and 1 here.
        members.append(plain(r, len(members), records))
    lines = []
    for k, m in enumerate(members):
        if m.decl is None:
            m.name = "m%d" % k
            if m.kind == "bits":
                m.decl = "%s %s : %d" % (m.ctype, m.name, m.width)
            else:
                m.decl = "%s%s %s%s%s" % (getattr(m, "prefix", ""), m.ctype, m.name,
                                          "[%d]" % m.length if m.length else "", getattr(m, "suffix", ""))
        lines.append("  %s;" % m.decl)
    attribute = " __attribute__((aligned(%d)))" % r.choice([2, 8, 16, 32]) if r.random() < 0.1 else ""
    name = "r%d" % index
    text = "%s %s {\n%s\n}%s;\n" % ("union" if is_union else "struct", name, "\n".join(lines), attribute)
    if is_union:
        text += "typedef union %s %s_t;\n" % (name, name)
    else:
        text += "typedef struct %s %s_t;\n" % (name, name)
    return name, is_union, text, [m for m in members if m.name]


def table(count, seed):
    r = random.Random(seed)
    records, texts, structs = [], [], []
    for i in range(count):
        name, is_union, text, members = record(r, i, structs)
        records.append((name, members))
        texts.append(text)
        if not is_union:
            structs.append(name)
    return records, "".join(texts)


def side_source(records, header):
    """The functions over the table, named k_ or g_ by the SIDE macro."""
    out = [header, "#include <string.h>",
           "#ifdef KORVEX_SIDE", "#define SIDE(name) k_##name", "#else", "#define SIDE(name) g_##name", "#endif"]
    # The layout: sizeof, _Alignof and the offset of every member that has
    # one (bit-fields have none).
    out.append("int SIDE(layout)(int r, long long *out) {")
    out.append("  int n = 0;")
    out.append("  switch (r) {")
    for i, (name, members) in enumerate(records):
        items = ["sizeof(%s_t)" % name, "_Alignof(%s_t)" % name]
        items += ["__builtin_offsetof(%s_t, %s)" % (name, m.name) for m in members if m.kind != "bits"]
        out.append("  case %d: %s break;" % (i, " ".join("out[n++] = (long long)%s;" % e for e in items)))
    out.append("  }")
    out.append("  return n;")
    out.append("}")
    # Reading a member: its value as a long long (floating members and
    # pointers by their bits, an array by its last element).
    out.append("long long SIDE(get)(int r, int f, const void *p) {")
    out.append("  long long bits = 0;")
    out.append("  switch (r * %d + f) {" % MAX_FIELDS)
    for i, (name, members) in enumerate(records):
        for k, m in enumerate(members):
            at = "((const %s_t *)p)->%s" % (name, m.name)
            case = "  case %d: " % (i * MAX_FIELDS + k)
            if m.kind in ("bits", "plain"):
                out.append(case + "return (long long)%s;" % at)
            elif m.kind == "array":
                out.append(case + "return (long long)%s[%d];" % (at, m.length - 1))
            elif m.kind in ("float", "pointer", "record"):
                out.append(case + "memcpy(&bits, &%s, sizeof %s < 8 ? sizeof %s : 8); return bits;" % (at, at, at))
    out.append("  }")
    out.append("  return 0;")
    out.append("}")
    # Writing a member: the value converted to the member's type as an
    # assignment converts it (floating members and pointers by their bits).
    out.append("void SIDE(set)(int r, int f, void *p, long long v) {")
    out.append("  switch (r * %d + f) {" % MAX_FIELDS)
    for i, (name, members) in enumerate(records):
        for k, m in enumerate(members):
            at = "((%s_t *)p)->%s" % (name, m.name)
            case = "  case %d: " % (i * MAX_FIELDS + k)
            if m.kind in ("bits", "plain"):
                out.append(case + "%s = v; break;" % at)
            elif m.kind == "array":
                out.append(case + "%s[%d] = v; break;" % (at, m.length - 1))
            elif m.kind in ("float", "pointer", "record"):
                out.append(case + "memcpy(&%s, &v, sizeof %s < 8 ? sizeof %s : 8); break;" % (at, at, at))
    out.append("  }")
    out.append("}")
    return "\n".join(out) + "\n"


def main_source(records, header):
    """The comparison: every record's layout, every member read from and
    written into buffers of random bytes, through both sides."""
    counts = ", ".join(str(len(m)) for _, m in records)
    sizes = ", ".join("sizeof(%s_t)" % n for n, _ in records)
    return comparison_main(header, "layout", counts, sizes, 2 + MAX_FIELDS, "r", "records")


def header_source(records_text):
    return "enum signs { SIGN_NEGATIVE = -1, SIGN_POSITIVE = 1 };\n" + records_text


def files_of(args):
    records, text = table(args.count, args.seed)
    return {"layout.h": header_source(text), "side.c": side_source(records, '#include "layout.h"'),
            "main.c": main_source(records, '#include "layout.h"\n')}


def own_options(ap):
    ap.add_argument("--count", type=int, default=300, help="records in the table")
    ap.add_argument("--seed", type=int, default=1)


def main():
    return run_table(parse_options(__doc__, own_options), files_of, "layout table")



if __name__ == "__main__":
    sys.exit(main())
