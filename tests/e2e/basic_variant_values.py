#!/usr/bin/env python3
"""A VARIANT is the value it holds, by one rule wherever it stands.

  basic_variant_values.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]

Held values: VARIANTs given a value of each kind a VARIANT holds (whole
numbers, DOUBLEs among them a NaN, a SINGLE, CUR amounts, TRUE and FALSE,
texts that read as numbers and ones that do not, and nothing at all).

Comparisons: each held value is compared by every operator (=, <>, <,
<=, >, >=), standing on the left and on the right, with a variable of
every number and text kind of the front end's kind table
(frontend/basic/pb_type_kind.h: every kind of the INTEGER, FLOAT, CUR and
TEXT classes that a type word names), with literals, and with a VARIANT
holding each of the held values. What each comparison gives is worked out
here from the rule, not from the compiler: two texts compare by their
bytes; a text against a number is the number VAL reads from it; numbers
compare by value (whole numbers and CUR amounts exactly, anything with a
floating value as doubles, where a NaN stands in no order, so only <>
holds); an empty VARIANT is 0 against a number and "" against a text.
SELECT CASE on each held value takes the CASE (IS <, the value itself,
IS >, else CASE ELSE) of that same relation, with every other operand and
every VARIANT as its labels.

Truth and conversions: each held value's truth in IF, IIF, ISTRUE, NOT and
DO WHILE, and its value stored into a LONG, a CUR and a DOUBLE, through
MAX, MIN, CDBL, STR$, FORMAT$ without and with a mask, and VARIANT$, against
the value it holds: a text's number as VAL reads it, a fraction kept, an
integer cut toward zero (a CUR amount by its whole units), error 6 for a
NaN made an integer or a CUR.

The programs are built at every level and run under wine. The last line
gives the counts.
"""

import math
import os
import re
import struct
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from decimal import ROUND_HALF_UP, Decimal

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run, run_wine  # noqa: E402
from basic_checks import parse_options  # noqa: E402

KIND_TABLE = os.path.join(ROOT, "frontend", "basic", "pb_type_kind.h")

# ---------------------------------------------------------------------------
# The model: what a value is, by the rule
# ---------------------------------------------------------------------------

NOTHING, TEXT, WHOLE, AMOUNT, REAL = "nothing", "text", "whole", "amount", "real"
BELOW, EQUAL, ABOVE, UNORDERED = "<", "=", ">", "?"


def single(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def val(text):
    """The number VAL reads from a text: the whole text, blanks around it
    taken off, as C's strtod reads it; else 0."""
    t = text.strip(" \t\r\n\v\f")
    if not t or "_" in t:
        return 0.0
    try:
        return float(t)
    except ValueError:
        return 0.0


def real_of(v):
    form, x = v[0], v[1]
    if form == REAL:
        return x
    if form == AMOUNT:
        return x / 10000
    return float(x)


def relation(a, b):
    """The relation of a to b."""
    if a[0] == NOTHING and b[0] == NOTHING:
        return EQUAL
    if a[0] == NOTHING:
        a = (TEXT, "") if b[0] == TEXT else (WHOLE, 0)
    if b[0] == NOTHING:
        b = (TEXT, "") if a[0] == TEXT else (WHOLE, 0)
    if a[0] == TEXT and b[0] == TEXT:
        x, y = a[1].encode("latin-1"), b[1].encode("latin-1")
        return BELOW if x < y else ABOVE if x > y else EQUAL
    if a[0] == TEXT:
        a = (REAL, val(a[1]))
    if b[0] == TEXT:
        b = (REAL, val(b[1]))
    if REAL in (a[0], b[0]):
        x, y = real_of(a), real_of(b)
        if math.isnan(x) or math.isnan(y):
            return UNORDERED
        return BELOW if x < y else ABOVE if x > y else EQUAL
    x = a[1] * (10000 if a[0] == WHOLE and b[0] == AMOUNT else 1)
    y = b[1] * (10000 if b[0] == WHOLE and a[0] == AMOUNT else 1)
    return BELOW if x < y else ABOVE if x > y else EQUAL


OPERATORS = [("=", {EQUAL}), ("<>", {BELOW, ABOVE, UNORDERED}), ("<", {BELOW}), ("<=", {BELOW, EQUAL}),
             (">", {ABOVE}), (">=", {ABOVE, EQUAL})]


def compared(a, b):
    """The digits `a op b` gives for each operator."""
    r = relation(a, b)
    return "".join("1" if r in holds else "0" for _, holds in OPERATORS)


def truth(v):
    if v[0] == NOTHING:
        return False
    x = val(v[1]) if v[0] == TEXT else real_of(v)
    return math.isnan(x) or x != 0


def float_text(x, digits=15):
    if math.isnan(x):
        return "NAN"
    if x == 0:
        return "0"
    return "%.*G" % (digits, x)


def amount_text(scaled):
    sign = "-" if scaled < 0 else ""
    whole, fraction = divmod(abs(scaled), 10000)
    text = ("%s%d.%04d" % (sign, whole, fraction)).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def number_text(v):
    """STR$ of the value held, as a number."""
    if v[0] == NOTHING:
        return "0"
    if v[0] == TEXT:
        return float_text(val(v[1]))
    if v[0] == AMOUNT:
        return amount_text(v[1])
    if v[0] == WHOLE:
        return str(v[1])
    return float_text(v[1], 7 if len(v) > 2 and v[2] == "single" else 15)


def own_text(v):
    """VARIANT$: a text's own text, a number's STR$ text, nothing's ""."""
    if v[0] == NOTHING:
        return ""
    return v[1] if v[0] == TEXT else number_text(v)


def whole_of(v):
    """The value stored into a LONG, and the error it raises."""
    if v[0] == NOTHING:
        return 0, 0
    if v[0] == WHOLE:
        return v[1], 0
    if v[0] == AMOUNT:
        return v[1] // 10000 if v[1] >= 0 else -(-v[1] // 10000), 0
    if v[0] == TEXT:
        t = v[1].strip(" \t\r\n\v\f")
        if re.fullmatch(r"[+-]?\d+", t):
            return int(t), 0
        x = val(v[1])
    else:
        x = v[1]
    if math.isnan(x) or not -2 ** 63 <= x < 2 ** 63:
        return 0, 6
    return int(x), 0


def amount_of(v):
    """The value stored into a CUR, as its amount times 10000, and the error."""
    if v[0] == NOTHING:
        return 0, 0
    if v[0] == AMOUNT:
        return v[1], 0
    if v[0] == WHOLE:
        return v[1] * 10000, 0
    x = val(v[1]) if v[0] == TEXT else v[1]
    product = x * 10000.0  # the product a double gives, rounded half away from zero
    if math.isnan(product) or not -2 ** 63 <= product < 2 ** 63:
        return 0, 6
    whole = int(product)
    cut = product - whole
    return whole + (1 if cut >= 0.5 else 0) - (1 if cut <= -0.5 else 0), 0


def masked(x):
    """FORMAT$(x, "0.00"): rounded half away from zero from the exact value."""
    if math.isnan(x):
        return "NAN"
    text = str(Decimal(x).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))
    return text[1:] if text == "-0.00" else text


def pick(a, b, larger):
    """MAX and MIN of two doubles: b when it is above (below) a, else a."""
    return b if (b > a if larger else b < a) else a


def conversions(v):
    """What each line of the conversions prints for a held value."""
    x = real_of(v) if v[0] not in (TEXT, NOTHING) else (val(v[1]) if v[0] == TEXT else 0.0)
    t = truth(v)
    whole, whole_error = whole_of(v)
    scaled, amount_error = amount_of(v)
    return [
        "if %s iif %d istrue %d not %d while %d" % ("T" if t else "F", t, t, not t, t),
        "long %d e%d cur %s e%d double %s" % (whole, whole_error, amount_text(scaled), amount_error, float_text(x)),
        "max %s min %s cdbl %s" % (float_text(pick(x, 3.0, True)), float_text(pick(x, 3.0, False)), float_text(x)),
        "str %s format %s mask %s own [%s]" % (number_text(v), number_text(v), masked(x), own_text(v)),
    ]


# The values VARIANTs hold: a name, how the program gives it (after `v =`;
# `d`, `f`, `c`, `q` are a DOUBLE, a SINGLE, a CUR and a QUAD set first),
# and the value.
HELD = [
    ("long 7", ["q = 7", "v = q"], (WHOLE, 7)),
    ("long -3", ["q = -3", "v = q"], (WHOLE, -3)),
    ("double 2.5", ["d = 2.5", "v = d"], (REAL, 2.5)),
    ("double -0.5", ["d = -0.5", "v = d"], (REAL, -0.5)),
    ("double 12", ["d = 12", "v = d"], (REAL, 12.0)),
    ("nan", ['d = VAL("nan")', "v = d"], (REAL, math.nan)),
    ("single 0.1", ["f = 0.1", "v = f"], (REAL, single(0.1), "single")),
    ("cur 12.5", ["c = 12.5", "v = c"], (AMOUNT, 125000)),
    ("cur -0.0001", ["c = -0.0001", "v = c"], (AMOUNT, -1)),
    ("cur 2.5", ["c = 2.5", "v = c"], (AMOUNT, 25000)),
    ("true", ["v = TRUE"], (WHOLE, 1)),
    ("false", ["v = FALSE"], (WHOLE, 0)),
    ("empty", ["v = EMPTY"], (NOTHING, None)),
    ("text 12", ['v = "12"'], (TEXT, "12")),
    ("text 2.5", ['v = "2.5"'], (TEXT, "2.5")),
    ("text abc", ['v = "abc"'], (TEXT, "abc")),
    ("text empty", ['v = ""'], (TEXT, "")),
    ("text 7 blanks", ['v = " 7 "'], (TEXT, " 7 ")),
    ("text -1e3", ['v = "-1e3"'], (TEXT, "-1e3")),
    ("text nan", ['v = "nan"'], (TEXT, "nan")),
]


def table_kinds():
    """The kinds of the front end's kind table that hold a number or a
    text: (first type word, class), from the table's rows."""
    with open(KIND_TABLE) as f:
        text = f.read()
    kinds = []
    for words, cls in re.findall(r'X\(\w+,\s*"([^"]*)",\s*\w+,\s*\w+,\s*\d+,\s*\d+,\s*\d+,\s*(\w+),', text):
        if words and cls in ("INTEGER", "FLOAT", "CUR", "TEXT"):
            kinds.append((words.split()[0], cls))
    return kinds


def operands(kinds):
    """The other side of a comparison: (name, declaration or None, set-up
    line or None, expression, value)."""
    rows = []
    for word, cls in kinds:
        name = "o" + word.lower()
        if cls == "INTEGER":
            values = [("1", (WHOLE, 1))] if word == "BOOL" else [("12", (WHOLE, 12)), ("2", (WHOLE, 2))]
        elif cls == "FLOAT":
            values = [("2.5", (REAL, 2.5)), ("12", (REAL, 12.0))]
            if word == "SINGLE":
                values.append(("0.1", (REAL, single(0.1))))
        elif cls == "CUR":
            values = [("2.5", (AMOUNT, 25000)), ("12", (AMOUNT, 120000)), ("-0.0001", (AMOUNT, -1))]
        else:
            values = [('"12"', (TEXT, "12")), ('"2.5"', (TEXT, "2.5")), ('"abc"', (TEXT, "abc"))]
        for written, value in values:
            rows.append(("%s %s" % (word, written), "%s AS %s" % (name, word), "%s = %s" % (name, written), name, value))
    for written, value in [("12", (WHOLE, 12)), ("-3", (WHOLE, -3)), ("2.5", (REAL, 2.5)), ('"12"', (TEXT, "12")),
                           ('"abc"', (TEXT, "abc"))]:
        rows.append(("literal %s" % written, None, None, written, value))
    return rows


# ---------------------------------------------------------------------------
# The program
# ---------------------------------------------------------------------------

def held_lines(n):
    return ["  " + line for line in HELD[n][1]]


SYMBOLS = {BELOW: "<", EQUAL: "=", ABOVE: ">", UNORDERED: "?"}


def select_lines(tag, label):
    """SELECT CASE v against `label`, printing the relation its CASE finds."""
    return ["  SELECT CASE v",
            '    CASE IS < %s : PRINT "%s|<;"' % (label, tag),
            '    CASE %s : PRINT "%s|=;"' % (label, tag),
            '    CASE IS > %s : PRINT "%s|>;"' % (label, tag),
            '    CASE ELSE : PRINT "%s|?;"' % tag,
            "  END SELECT"]


def program(others):
    """One SUB per held value: its comparisons with every other operand on
    both sides, with a VARIANT holding each held value (left side), then
    its truth and conversions. Each report is `tag|text;`."""
    declarations = sorted({decl for _, decl, _, _, _ in others if decl})
    common = ["  LOCAL v AS VARIANT, w AS VARIANT, d AS DOUBLE, f AS SINGLE, c AS CUR, q AS QUAD",
              "  LOCAL n AS LONG, l AS LONG, cc AS CUR, x AS DOUBLE"] + ["  LOCAL " + d for d in declarations]
    lines, expected = [], {}
    for h, (name, _, value) in enumerate(HELD):
        lines += ["SUB Held%d()" % h] + common + held_lines(h)
        for o, (_, _, setup, expr, other) in enumerate(others):
            if setup:
                lines.append("  " + setup)
            left = "; ".join("(v %s %s)" % (op, expr) for op, _ in OPERATORS)
            right = "; ".join("(%s %s v)" % (expr, op) for op, _ in OPERATORS)
            lines.append('  PRINT "a%d_%d|"; %s; " "; %s; ";"' % (h, o, left, right))
            expected["a%d_%d" % (h, o)] = compared(value, other) + " " + compared(other, value)
            lines += select_lines("c%d_%d" % (h, o), expr)
            expected["c%d_%d" % (h, o)] = SYMBOLS[relation(value, other)]
        for k, (_, _, other) in enumerate(HELD):
            lines += ["  " + line.replace("v = ", "w = ", 1) if line.strip().startswith("v = ") else "  " + line
                      for line in HELD[k][1]]
            lines += held_lines(h)
            both = "; ".join("(v %s w)" % op for op, _ in OPERATORS)
            lines.append('  PRINT "b%d_%d|"; %s; ";"' % (h, k, both))
            expected["b%d_%d" % (h, k)] = compared(value, other)
            lines += select_lines("d%d_%d" % (h, k), "w")
            expected["d%d_%d" % (h, k)] = SYMBOLS[relation(value, other)]
        lines += held_lines(h)
        lines += ['  IF v THEN PRINT "t%d|if T"; ELSE PRINT "t%d|if F";' % (h, h),
                  '  n = 0',
                  '  DO WHILE v',
                  '    INCR n',
                  '    EXIT DO',
                  '  LOOP',
                  '  PRINT " iif "; IIF(v, 1, 0); " istrue "; ISTRUE(v); " not "; NOT v; " while "; n; ";"',
                  '  ERRCLEAR : l = v : PRINT "l%d|long "; l; " e"; ERR;' % h,
                  '  ERRCLEAR : cc = v : PRINT " cur "; cc; " e"; ERR;',
                  '  x = v : PRINT " double "; STR$(x); ";"',
                  '  PRINT "m%d|max "; STR$(MAX(v, 3)); " min "; STR$(MIN(v, 3)); " cdbl "; STR$(CDBL(v)); ";"' % h,
                  '  PRINT "s%d|str "; STR$(v); " format "; FORMAT$(v); " mask "; FORMAT$(v, "0.00"); '
                  '" own ["; VARIANT$(v); "];"' % h,
                  "END SUB", ""]
        for tag, text in zip(("t", "l", "m", "s"), conversions(value)):
            expected["%s%d" % (tag, h)] = text
    lines += ["FUNCTION PBMAIN() AS LONG"] + ["  Held%d" % h for h in range(len(HELD))]
    lines += ['  PRINT "end"', "END FUNCTION"]
    return "\n".join(lines) + "\n", expected


def check(korvex, work, level, text, expected, others):
    src = os.path.join(work, "variant_values.bas")
    exe = os.path.join(work, "variant_values_O%s.exe" % level)
    with open(src, "w") as f:
        f.write(text)
    code, _, err = run([korvex, "-O" + level, src, "-o", exe], work, timeout=600)
    if code != 0:
        return ["-O%s: compile failed: %s" % (level, err.strip()[:2000])]
    code, out, _ = run_wine(exe, work, timeout=300)
    got = {tag: " ".join(value.split()) for tag, value in re.findall(r"([a-z]\d+(?:_\d+)?)\|([^;]*);", out)}
    problems = [] if "end" in out else ["-O%s: the program did not reach its end (exit %d)" % (level, code)]
    for tag, want in expected.items():
        if got.get(tag) == " ".join(want.split()):
            continue
        m = re.fullmatch(r"([a-z])(\d+)(?:_(\d+))?", tag)
        held = HELD[int(m.group(2))][0]
        if m.group(1) == "c":
            what = "SELECT CASE against %s" % others[int(m.group(3))][0]
        elif m.group(1) == "d":
            what = "SELECT CASE against a VARIANT holding %s" % HELD[int(m.group(3))][0]
        elif m.group(1) == "a":
            what = "against %s (left: %s, right: %s)" % (others[int(m.group(3))][0],
                                                         " ".join(op for op, _ in OPERATORS),
                                                         " ".join(op for op, _ in OPERATORS))
        elif m.group(1) == "b":
            what = "against a VARIANT holding %s" % HELD[int(m.group(3))][0]
        else:
            what = "truth and conversions"
        problems.append("-O%s VARIANT holding %s, %s: gives %s, the rule gives %s"
                        % (level, held, what, got.get(tag), want))
    return problems


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or tempfile.mkdtemp(prefix="basic-variant-values-")
    os.makedirs(work, exist_ok=True)
    kinds = table_kinds()
    problems = [] if len(kinds) >= 10 else ["the kind table gave only %s" % kinds]
    others = operands(kinds)
    text, expected = program(others)
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for result in pool.map(lambda level: check(args.korvex, work, level, text, expected, others), args.levels):
            problems += result
    for p in problems:
        print(p)
    comparisons = sum(12 if tag.startswith("a") else 6 if tag.startswith("b") else 1
                      for tag in expected if tag[0] in "abcd")
    print("%d held values, %d kinds of the table, %d other operands, %d comparisons, %d problems (programs in %s)"
          % (len(HELD), len(kinds), len(others), comparisons, len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
