#!/usr/bin/env python3
"""Every BASIC kind crossing every kind of call boundary, against code that
mingw gcc built, at each kind's edge values.

  basic_boundary.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]
                    [--only DIRECTION] [--cell NAME]... [--count] [--update]

A cell is one call: a kind of the README's table for C (BYTE ... QUAD,
BOOL, SINGLE, DOUBLE, EXT, CUR, a pointer, STRING, ASCIIZ, `STRINGZ * 32`,
WSTRINGZ, `WSTRINGZ * 32`, a TYPE of 1, 2, 4, 8, 12, 16 or 48 bytes) in
one passing (BYVAL arguments in registers, the fifth and sixth arguments
on the stack, BYREF, the result) and one direction:

  declare  a BASIC program calls a C DLL through DECLARE, lending BYREF a
           field between guard fields, a LOCAL, an array element, a GLOBAL,
           its own BYREF parameter, or a place of another kind
  export   a C host calls the EXPORTed routines of a BASIC DLL
  codeptr  a C DLL calls a BASIC routine it was given by CODEPTR; then
           BASIC calls the routine itself with the same values
  thread   THREAD CREATE hands a value to a THREAD FUNCTION
  xthread  XTHREAD CREATE hands two values, or the same after four others
           (the fifth and sixth arguments), to a THREAD FUNCTION
  basic    a BASIC routine's BYREF parameter of one integer kind (BOOL
           among them) is given a place of another (or the same) integer
           kind: a LOCAL, a GLOBAL the routine also stores into, an array
           element, a field between guard fields, the caller's own BYREF
           parameter

The C side prints what it received and what it got back (floats as their
bits, CUR as its scaled 64-bit integer, a text with its length, what lies
in the guard bytes around every BYREF place it lends), the BASIC side what
it received and what its places hold after the call; both are compared
with what the kind's own value and width give, which this script computes
from the kinds' definitions: a BYTE, WORD or DWORD holds its value modulo
its width, INTEGER, LONG and QUAD are 64-bit, a SINGLE is the float nearest
the value and crosses as a C `float`, DOUBLE and EXT as a C `double`, CUR
as the amount times 10000 in a `long long`, a BOOL as a `long long` (one
byte in a field), a text whole (a `STRINGZ * 32` up to 31 characters; a
WSTRINGZ in UTF-16), a TYPE as the C struct of the same fields. A BASIC
BYREF argument of another kind is the parameter kind's value of the place,
and the place holds afterwards what assigning the routine's value to it
gives.

A cell the compiler refuses must be refused at one of its boundary lines
(the DECLARE, the routine's header, the THREAD FUNCTION, the CODEPTR or
XTHREAD CREATE line) with a message that names the kind; the refusals are
listed in basic_boundary.refusals beside this script, and a refusal that
is not listed there (or one listed that is no longer made) fails the check
(--update writes the list anew).

The cells of a direction are first compiled one kind at a time, taking out
each refused cell, then built as a few whole programs at every level and
run under wine; a run that ends before its last cell is started again
after the cell that did not finish. --cell NAME checks the cells whose
name starts so and leaves their programs in the work folder, a small
program that shows what a failing cell does. WINEPREFIX defaults to the
build tree's prefix. The last line gives the counts.
"""

import os
import re
import struct
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run  # noqa: E402
from basic_checks import check_refusal_list, compile_refusals, parse_options  # noqa: E402

REFUSALS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "basic_boundary.refusals")
GCC = "x86_64-w64-mingw32-gcc"
C_DLL = "bndc.dll"
BASIC_DLL = "bndb.dll"

# ---------------------------------------------------------------------------
# Values of the kinds

I64_MIN, I64_MAX = -(1 << 63), (1 << 63) - 1


def f32(x):
    """The float nearest x (C's conversion)."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def f64_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def g_text(x, digits):
    """A float as BASIC writes it: %.15G for DOUBLE and EXT, %.7G for a
    SINGLE; a zero of either sign is 0."""
    if x != x:
        return "NAN"
    if x in (float("inf"), float("-inf")):
        return "INF" if x > 0 else "-INF"
    if x == 0:
        return "0"
    return "%.*G" % (digits, x)


def cur_text(raw):
    """A CUR amount (raw = amount x 10000) as BASIC writes it: exact, up to
    four decimals, trailing zeros dropped."""
    sign = "-" if raw < 0 else ""
    whole, frac = divmod(abs(raw), 10000)
    text = "%s%d" % (sign, whole)
    if frac:
        text += "." + ("%04d" % frac).rstrip("0")
    return text


class Kind:
    """A kind as it crosses a boundary: its BASIC declaration, its C type,
    its class (u: unsigned integer, s: signed 64-bit integer, f32, f64,
    cur, ptr, z: ASCIIZ, zn: STRINGZ * n, str: STRING, type: a TYPE), its
    width in bytes, the edge values a cell gives it and the value its guard
    places hold."""

    def __init__(self, name, decl, cls, ctype, width, values, guard=None, fields=()):
        self.name, self.decl, self.cls, self.ctype, self.width = name, decl, cls, ctype, width
        self.values, self.guard, self.fields = values, guard, fields
        # The word a refusal names the kind by.
        self.word = "PTR" if cls == "ptr" else decl.split()[0]
        # A BASIC LOCAL that holds a value of the kind: an ASCIIZ or
        # WSTRINGZ without a length is a buffer of 8 bytes or 8 units, so
        # its values are held in a STRING.
        self.local = "STRING" if cls == "z" else decl
        # A text's C characters: their type, the prefix of the C library's
        # routines for them and of a literal of them, and the routine that
        # makes them a narrow text to print.
        self.char, self.c_lib, self.c_prefix, self.c_narrow = "char", "str", "", ""
        # The kind that holds a text in a buffer of 32 (`STRINGZ * 32` for
        # an ASCIIZ); the kind of a TYPE's field of the kind (a BOOL field
        # is one byte).
        self.buffer = None
        self.field = self


TEXT_LONG = "0123456789" * 10  # longer than every buffer below
TEXT_31 = "abcdefghijklmnopqrstuvwxyz01234"
TEXT_40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"
SIGNED_EDGES = [I64_MIN, -1, 0, 1 << 32, I64_MAX]
UNSIGNED_EDGES = {1: [0, 1, 127, 128, 255], 2: [0, 255, 32768, 65535],
                  4: [0, 65535, 2147483647, 2147483648, 4294967295]}


def int_kind(name, width, signed=False):
    if signed:
        return Kind(name, name, "s", "long long", 8, SIGNED_EDGES, 0x5AA55AA55AA55AA5)
    ctype = {1: "unsigned char", 2: "unsigned short", 4: "unsigned int"}[width]
    return Kind(name, name, "u", ctype, width, UNSIGNED_EDGES[width], int("A5" * width, 16))


SINGLE_EDGES = [0.0, 2.5, f32(-0.1), f32(3.4028234663852886e38), f32(1.1754943508222875e-38), f32(1.4e-45)]
DOUBLE_EDGES = [0.0, 2.5, -0.1, 1.7976931348623157e308, 2.2250738585072014e-308, 5e-324]

SCALARS = [
    int_kind("BYTE", 1), int_kind("WORD", 2), int_kind("DWORD", 4),
    int_kind("INTEGER", 8, True), int_kind("LONG", 8, True), int_kind("QUAD", 8, True),
    Kind("SINGLE", "SINGLE", "f32", "float", 4, SINGLE_EDGES, 1234.5),
    Kind("DOUBLE", "DOUBLE", "f64", "double", 8, DOUBLE_EDGES, -9876.25),
    Kind("EXT", "EXT", "f64", "double", 8, [2.5, -0.1, 1e300, 5e-324], -9876.25),
    Kind("CUR", "CUR", "cur", "long long", 8, [0, 125000, -1, 625, 9 * 10 ** 18, -9 * 10 ** 18], 42424242),
    # A pointer: ("at", v) is the address of a QUAD holding v (the far side
    # reads v through it), ("raw", a) the address a itself.
    Kind("POINTER", "QUAD PTR", "ptr", "long long *", 8, [("at", 1234567890123), ("raw", 0x0123456789ABCDEF)],
         ("raw", 0x0A5A5A5A5A5A5A5A)),
    Kind("STRING", "STRING", "str", "const char *", 8, ["hello world", "", TEXT_LONG]),
]


def text_kinds(word, fixed_word, wide):
    """A NUL-terminated text kind without and with a length of 32, of bytes
    or of UTF-16 units."""
    char = "wchar_t" if wide else "char"
    whole = Kind(word, word, "z", char + " *", 8, ["hello world", "", TEXT_LONG])
    fixed = Kind(fixed_word + "32", fixed_word + " * 32", "zn", char + " *", 32,
                 ["hello world", "", TEXT_31, TEXT_LONG])
    for k in (whole, fixed):
        k.buffer = fixed
        if wide:
            k.char, k.c_lib, k.c_prefix, k.c_narrow = char, "wcs", "L", "narrow"
    return [whole, fixed]


SCALARS += text_kinds("ASCIIZ", "STRINGZ", False) + text_kinds("WSTRINGZ", "WSTRINGZ", True)
# BOOL: a 64-bit integer in a variable, one byte (modulo 256) in a field.
SCALARS.insert(6, Kind("BOOL", "BOOL", "s", "long long", 8, [-1, 0, 1, I64_MIN, I64_MAX], 0x5AA55AA55AA55AA5))
SCALARS[6].field = Kind("BOOL", "BOOL", "u", "unsigned char", 1, [], 0xA5)

KIND = {k.name: k for k in SCALARS}


def record(name, fields, values):
    """A TYPE of the fields [(name, kind name)] with sets of field values;
    the C struct has the same fields."""
    return Kind(name, name, "type", "struct " + name.lower(), None, values, fields=[(f, KIND[k]) for f, k in fields])


# Records whose fields take 1, 2, 4, 8, 12, 16 and 48 bytes, as a C struct
# of the same fields does.
TYPES = [
    record("TY1", [("a", "BYTE")], [(255,), (1,)]),
    record("TY2", [("a", "BYTE"), ("b", "BYTE")], [(255, 128), (0, 1)]),
    record("TY4", [("a", "WORD"), ("b", "BYTE"), ("c", "BYTE")], [(65535, 128, 255), (1, 2, 3)]),
    record("TY8", [("a", "SINGLE"), ("b", "WORD"), ("c", "BYTE")], [(f32(-0.1), 65535, 255), (2.5, 1, 2)]),
    record("TY12", [("a", "DWORD"), ("b", "SINGLE"), ("c", "DWORD")],
           [(4294967295, 2.5, 2147483648), (1, f32(-0.1), 3)]),
    record("TY16", [("a", "QUAD"), ("b", "DOUBLE")], [(I64_MIN, -0.1), (I64_MAX, 2.5)]),
    record("TMIX", [("a", "BYTE"), ("b", "WORD"), ("c", "DWORD"), ("d", "QUAD"), ("e", "SINGLE"), ("f", "DOUBLE"),
                    ("g", "CUR"), ("h", "LONG")],
           [(255, 65535, 4294967295, I64_MIN, f32(0.1), 1.7976931348623157e308, 9 * 10 ** 18, -1),
            (1, 2, 3, 4, 2.5, -0.1, 125000, I64_MAX)]),
]
KIND.update((t.name, t) for t in TYPES)
INTEGER_KINDS = [k for k in SCALARS if k.cls in ("u", "s")]
TEXT = ("z", "zn", "str")


def assign(k, v):
    """What a place of kind k holds after v is assigned to it."""
    if k.cls == "u":
        return int(v) % (1 << (8 * k.width))
    if k.cls == "s":
        return (int(v) - I64_MIN) % (1 << 64) + I64_MIN
    if k.cls == "f32":
        return f32(v)
    if k.cls == "f64":
        return float(v)
    if k.cls == "zn":
        return v[:k.width - 1]
    if k.cls == "type":
        return tuple(assign(fk, fv) for (_, fk), fv in zip(k.fields, v))
    return v


def b_text(k, v):
    """What BASIC's PRINT writes for the value v of kind k (see b_show)."""
    if k.cls in ("u", "s"):
        return str(v)
    if k.cls == "f32":
        return g_text(v, 7)
    if k.cls == "f64":
        return g_text(v, 15)
    if k.cls == "cur":
        return cur_text(v)
    if k.cls == "ptr":
        return str(v[1])
    if k.cls in TEXT:
        return "[%s]%d" % (v, len(v))
    return ",".join(b_text(fk, fv) for (_, fk), fv in zip(k.fields, v))


def c_text(k, v):
    """What the C side prints for the value v of kind k (see c_show)."""
    if k.cls in ("u", "s", "cur"):
        return str(v)
    if k.cls == "f32":
        return "%08x" % f32_bits(v)
    if k.cls == "f64":
        return "%016x" % f64_bits(v)
    if k.cls == "ptr":
        return str(v[1]) if v[0] == "at" else "%016x" % v[1]
    if k.cls in TEXT:
        return "[%s]%d" % (v, len(v))
    return ",".join(c_text(fk, fv) for (_, fk), fv in zip(k.fields, v))


def b_lit(k, v):
    """A BASIC expression of the value v of kind k (not for a pointer or a
    TYPE)."""
    if k.cls in ("u", "s"):
        return "(-9223372036854775807 - 1)" if v == I64_MIN else str(v)
    if k.cls in ("f32", "f64"):
        return repr(float(v)).upper()
    if k.cls == "cur":
        return cur_text(v)
    if k.cls in TEXT:
        return '"%s"' % v
    raise ValueError(k.name)


def c_lit(k, v):
    """A C expression of the value v of kind k."""
    if k.cls == "u":
        return "%dULL" % v
    if k.cls in ("s", "cur"):
        return "(-9223372036854775807LL - 1)" if v == I64_MIN else "%dLL" % v
    if k.cls == "f32":
        return float(v).hex() + "f"
    if k.cls == "f64":
        return float(v).hex()
    if k.cls == "ptr":
        return "(long long *)0x%xULL" % v[1]  # an "at" pointer is made by the caller
    if k.cls in TEXT:
        return c_string(k, v)
    return "(%s){%s}" % (k.ctype, ", ".join(c_lit(fk, fv) for (_, fk), fv in zip(k.fields, v)))


def b_show(k, expr, v):
    """BASIC PRINT items that show the value of expr of kind k holding v."""
    if k.cls == "ptr" and v[0] == "at":
        return "PEEK(QUAD, %s)" % expr
    if k.cls in TEXT:
        return '"["; %s; "]"; LEN(%s)' % (expr, expr)
    if k.cls == "type":
        return '; ","; '.join(b_show(fk, "%s.%s" % (expr, f), None) for f, fk in k.fields)
    return expr


def c_show(k, expr, v):
    """(printf format, arguments) that show the C value expr of kind k
    holding v."""
    if k.cls == "u":
        return "%llu", ["(unsigned long long)(%s)" % expr]
    if k.cls in ("s", "cur"):
        return "%lld", ["(long long)(%s)" % expr]
    if k.cls == "f32":
        return "%08x", ["fbits(%s)" % expr]
    if k.cls == "f64":
        return "%016llx", ["dbits(%s)" % expr]
    if k.cls == "ptr":
        if v[0] == "at":
            return "%lld", ["*(%s)" % expr]
        return "%016llx", ["(unsigned long long)(%s)" % expr]
    if k.cls in TEXT:
        return "[%s]%u", ["%s(%s)" % (k.c_narrow, expr), "(unsigned)%slen(%s)" % (k.c_lib, expr)]
    fmts, args = [], []
    for f, fk in k.fields:
        fm, a = c_show(fk, "(%s).%s" % (expr, f), None)
        fmts.append(fm)
        args += a
    return ",".join(fmts), args


def c_string(k, text):
    """A C string literal of the text, of the kind's characters."""
    return '%s"%s"' % (k.c_prefix, text)


def c_copy(k, to, text):
    """A C statement copying the text to the characters at `to`."""
    return "%scpy((%s *)(%s), %s);" % (k.c_lib, k.char, to, c_string(k, text))


def b_set(k, place, v, cell):
    """BASIC lines that give the place of kind k the value v (a pointer at a
    value points at a GLOBAL of the cell that holds it)."""
    if k.cls == "type":
        return ["%s.%s = %s" % (place, f, b_lit(fk, fv)) for (f, fk), fv in zip(k.fields, v)]
    if k.cls == "ptr":
        if v[0] == "at":
            q = "Q%d_%d" % (cell.id, len(cell.module))
            cell.module.append(("GLOBAL %s AS QUAD" % q, False))
            return ["%s = %d" % (q, v[1]), "%s = VARPTR(%s)" % (place, q)]
        return ["%s = %d" % (place, v[1])]
    return ["%s = %s" % (place, b_lit(k, v))]


def c_value(k, v, cell, name):
    """C lines that make the local `name` of kind k holding v (not a text)."""
    if k.cls == "ptr" and v[0] == "at":
        cell.c_top.append("static long long cq%d_%s = %dLL;" % (cell.id, name, v[1]))
        return ["long long *%s = &cq%d_%s;" % (name, cell.id, name)]
    return ["%s %s = %s;" % (k.ctype, name, c_lit(k, v))]


# ---------------------------------------------------------------------------
# Cells

RET = 1000000  # a routine of cell n returns RET + n: the call came back whole
EXPORTED = "__declspec(dllexport) "


class Cell:
    """One call: its direction, kind, passing, values and place, the lines
    it adds to the BASIC program and to the C side, and what each of its
    labelled output lines must say."""

    def __init__(self, direction, kind, passing, values, place="", other=None):
        self.direction, self.kind, self.passing, self.place, self.other = direction, kind, passing, place, other
        self.values = values
        self.id = 0
        self.ordinal = 0  # among the cells of its direction, kind, passing and place
        self.refusal = None
        self.sound = False  # refused at a boundary line, naming the kind
        self.reset()

    def reset(self):
        self.module = []  # BASIC lines at module level: [(line, is a boundary line)]
        self.routines = []  # BASIC routines: [(line, is a boundary line)]
        self.c_top = []  # C lines at file level
        self.c_funcs = []  # C functions: [(head, body lines)]
        self.expect = {}  # label -> text
        self.shown = ""  # the values, for messages

    def key(self):
        what = self.kind.name if self.other is None else "%s<-%s" % (self.kind.name, self.other.name)
        place = " " + self.place if self.place else ""
        return "%s %s %s%s #%d" % (self.direction, what, self.passing, place, self.ordinal)

    def line(self, text, boundary=False):
        self.routines.append((text, boundary))

    def says(self, label, items, want, caller=False):
        """A BASIC line printing a labelled value, which must be `want`; with
        `caller` the text of the GLOBAL GWHO stands before the label
        ("direct." when BASIC itself made the call C also makes)."""
        who = '"; GWHO; "' if caller else ""
        self.line('  PRINT "C%d.%s%s="; %s' % (self.id, who, label, items))
        self.expect[label] = want

    def done(self):
        self.line('  PRINT "C%d.done=1"' % self.id)

    def c_says(self, label, k, expr, v, want):
        """A C line printing the labelled value expr of kind k holding v,
        which must be `want`."""
        fmt, args = c_show(k, expr, v)
        self.expect[label] = want
        return 'out("C%d.%s=%s"%s);' % (self.id, label, fmt, "".join(", " + a for a in args))


def pairs(values):
    """The values two at a time, the last paired with the first when odd."""
    return [(values[i], values[(i + 1) % len(values)]) for i in range(0, len(values), 2)]


def other_value(k, v):
    """The next edge value of kind k after v: what a callee stores."""
    return k.values[(k.values.index(v) + 1) % len(k.values)]


DIRT = 0x3C5A  # bits above a narrow value that the convention leaves undefined


def dirty(k, v):
    """(C type, C expression) of the value v of a narrow kind with its
    higher bits set, as a C caller may leave them: the wider integer, or for
    a SINGLE the double whose low 32 bits are the float. None when the kind
    has no higher bits."""
    if k.cls == "u" and k.width < 8:
        return "long long", "%dLL" % (v + (DIRT << (8 * k.width)))
    if k.cls == "f32":
        bits = (0x7FF9A5A5 << 32) | f32_bits(v)  # a quiet NaN's bits: passed through untouched
        return "double", "bits_double(0x%xULL)" % bits
    return None


def wide(k):
    """A kind that holds a result of kind k without cutting it (a record
    its own kind)."""
    return KIND.get({"u": "QUAD", "s": "QUAD", "f32": "DOUBLE", "f64": "DOUBLE", "cur": "CUR", "ptr": "QUAD",
                     "z": "STRING", "zn": "STRING", "str": "STRING"}.get(k.cls), k)


# The four register arguments before the fifth and sixth of a stack cell.
FILLERS = [(KIND["QUAD"], "i1", 11), (KIND["DOUBLE"], "d2", 2.25), (KIND["QUAD"], "i3", 33),
           (KIND["DOUBLE"], "d4", -4.5)]


def param_decl(k, name, byref=False):
    return "%s %s AS %s" % ("BYREF" if byref else "BYVAL", name, k.decl)


def c_param(k, byref=False):
    if k.cls == "str":
        return "char **" if byref else "const char *"
    if k.cls in ("z", "zn"):
        return k.char + " *"
    return k.ctype + (" *" if byref else "")


def passing_cells(direction, places):
    """The cells of a direction with C on one side: each kind BYVAL in
    registers, as the fifth and sixth arguments, BYREF in each of its
    places (`places(kind)` gives [(place, values)]) and as the result."""
    for k in SCALARS + TYPES:
        for a, b in pairs(k.values):
            yield Cell(direction, k, "byval", (a, b))
        for a, b in pairs(k.values)[:2]:
            yield Cell(direction, k, "stack", (a, b))
        for place, values in places(k):
            for v in values:
                yield Cell(direction, k, "byref", (v, other_value(k, v)), place)
        for v in k.values:
            yield Cell(direction, k, "result", (v,))


def arguments(c):
    """[(kind, name, value)] of a byval or stack cell."""
    a, b = c.values
    return (FILLERS if c.passing == "stack" else []) + [(c.kind, "a", a), (c.kind, "b", b)]


# -- declare: BASIC calls a C DLL ---------------------------------------------

# BYREF arguments of another kind than the C parameter's: (place kind,
# parameter kind, the place's value, what C stores).
DECLARE_OTHER = [("QUAD", "BYTE", 300, 200), ("BYTE", "QUAD", 255, 123456789), ("DWORD", "WORD", 4294967295, 65534),
                 ("WORD", "DWORD", 65535, 4294967295), ("DOUBLE", "SINGLE", -0.1, f32(0.1)),
                 ("SINGLE", "DOUBLE", f32(2.5), -0.1), ("LONG", "DOUBLE", -5, 12345678.0)]


def declare_places(k):
    """The places a BASIC program lends a C routine's BYREF parameter, each
    with its values: a field between two guard fields (every value), a
    LOCAL, a LOCAL text buffer of 32 (`STRINGZ * 32`), an array element, a
    GLOBAL, the BYREF parameter of the routine that makes the call (the
    first value). A record is a LOCAL (every value): it can stand between
    no guards, as there are no arrays of records and no records in
    records."""
    places = {"type": ["var"], "z": ["field", "var", "zvar", "elem"], "zn": ["field", "zvar"],
              "str": ["field", "var"], "ptr": ["field", "var"]}.get(
        k.cls, ["field", "var", "elem", "global", "param"])
    return [(p, k.values if p == "field" or k.cls == "type" else k.values[:1]) for p in places]


def declare_cells():
    return list(passing_cells("declare", declare_places)) + [
        Cell("declare", KIND[p], "byref", (x0, w), "var", KIND[x]) for x, p, x0, w in DECLARE_OTHER]


def guard_type(k):
    """The TYPE that holds a place of kind k between two guard fields."""
    inner = k.buffer.decl if k.buffer else "STRING" if k.cls == "str" else None
    guard = "QUAD" if inner else k.decl
    return ["TYPE GD_%s" % k.name, "  pre AS %s" % guard, "  v AS %s" % (inner or k.decl), "  post AS %s" % guard,
            "END TYPE"]


def guard_value(k):
    """(kind of the guard fields, their value)."""
    if k.cls in TEXT:
        return KIND["QUAD"], 0x5AA55AA55AA55AA5
    return k.field, k.field.guard


def declare(c, params, result="QUAD"):
    c.module.append(('DECLARE FUNCTION D%d LIB "%s" ALIAS "d%d" (%s) AS %s'
                     % (c.id, C_DLL, c.id, ", ".join(params), result), True))


def basic_arguments(c):
    """BASIC lines that ready the LOCALs a and b of a byval or stack cell,
    and its arguments as a call writes them (the second in the call itself
    where BASIC can write it)."""
    k = c.kind
    a, b = c.values
    lines = ["LOCAL a AS %s, b AS %s" % (k.local, k.local)] + b_set(k, "a", a, c)
    second = "b"
    if k.cls in ("ptr", "type"):
        lines += b_set(k, "b", b, c)
    else:
        second = b_lit(k, b)
    return ["  " + line for line in lines], [b_lit(ak, v) for ak, _, v in arguments(c)[:-2]] + ["a", second]


def declare_args(c):
    n, k = c.id, c.kind
    args = arguments(c)
    declare(c, [param_decl(ak, nm) for ak, nm, _ in args])
    c.line("  LOCAL r AS QUAD")
    lines, written = basic_arguments(c)
    for line in lines:
        c.line(line)
    c.line("  r = D%d(%s)" % (n, ", ".join(written)))
    c.says("ret", "r", str(RET + n))
    body = [c.c_says(nm, ak, nm, v, c_text(ak, assign(ak, v))) for ak, nm, v in args] + ["return %d;" % (RET + n)]
    params = ", ".join("%s %s" % (c_param(ak), nm) for ak, nm, _ in args)
    c.c_funcs.append((EXPORTED + "long long d%d(%s)" % (n, params), body))
    a, b = c.values
    c.shown = "%s, %s" % (b_text(k, assign(k, a)), b_text(k, assign(k, b)))


def declare_byref(c):
    n, k = c.id, c.kind
    x = c.other or k  # the place's kind
    v_in, v_out = c.values
    declare(c, [param_decl(k, "p", True)])
    place = {"field": "g.v", "elem": "x(2)", "global": "G%d" % n}.get(c.place, "x")
    c.line("  LOCAL r AS QUAD")
    if c.place == "global":
        c.module.append(("GLOBAL G%d AS %s" % (n, x.decl), False))
    else:
        c.line("  " + {"field": "LOCAL g AS GD_%s" % k.name, "zvar": "LOCAL x AS %s" % (k.buffer and k.buffer.decl),
                       "elem": "DIM x(3) AS %s" % x.local}.get(c.place, "LOCAL x AS %s" % x.local))
    gk, gv = guard_value(k)
    if c.place == "field":
        for line in b_set(gk, "g.pre", gv, c) + b_set(gk, "g.post", gv, c):
            c.line("  " + line)
    for line in b_set(x, place, v_in, c):
        c.line("  " + line)
    if c.place == "param":
        # The call is made by a routine that was lent the place itself.
        c.line("  M%d x" % n)
        c.tail = ["SUB M%d(BYREF q AS %s)" % (n, x.decl), "  LOCAL r AS QUAD", "  r = D%d(q)" % n,
                  '  PRINT "C%d.ret="; r' % n, "END SUB"]
    else:
        c.line("  r = D%d(%s)" % (n, place))
    # What the place holds: a buffer of 32 up to 31 characters, a field its
    # field's width.
    held = k.buffer if k.cls == "z" and c.place in ("field", "zvar") else x.field if c.place == "field" else x
    got = assign(k, assign(held, v_in))
    # What C stores: a text in capitals, in place (31 characters into a
    # `STRINGZ * 32` parameter), another kind its next edge value.
    target = "p" if k.cls in ("z", "zn") else "*p"
    body = [c.c_says("in", k, target, got, c_text(k, got))]
    if k.cls in ("z", "str"):
        body.append("for (%s *s = %s; *s; ++s) if (*s >= 'a' && *s <= 'z') *s -= 32;" % (k.char, target))
        after = got.upper()
    elif k.cls == "zn":
        body.append(c_copy(k, "p", TEXT_31))
        after = TEXT_31
    else:
        body += c_value(k, v_out, c, "w") + ["*p = w;"]
        after = v_out
    body.append("return %d;" % (RET + n))
    c.c_funcs.append((EXPORTED + "long long d%d(%s p)" % (n, c_param(k, True)), body))
    c.says("v", b_show(held, place, after), b_text(held, assign(held, after)))
    if c.place == "field":
        c.says("pre", "g.pre", b_text(gk, gv))
        c.says("post", "g.post", b_text(gk, gv))
    if c.place == "param":
        c.expect["ret"] = str(RET + n)
    else:
        c.says("ret", "r", str(RET + n))
    c.shown = "%s in, %s back" % (b_text(held, assign(held, v_in)), b_text(k, assign(k, after)))


def declare_result(c):
    n, k = c.id, c.kind
    (v,) = c.values
    quad, double = KIND["QUAD"], KIND["DOUBLE"]
    if k.cls == "u":
        # The bits above the value are C's to leave: what the argument held.
        arg_kind, arg, body = quad, str(v + (DIRT << (8 * k.width))), ["%s r = (%s)x;" % (k.ctype, k.ctype)]
    elif k.cls == "f32":
        # A float made from a double leaves the double's high bits behind.
        arg_kind, arg, body = double, b_lit(double, v), ["float r = (float)x;"]
    elif k.cls in TEXT:
        arg_kind, arg, body = quad, "0", ["static %s t[] = %s;" % (k.char, c_string(k, v)), "%s *r = t;" % k.char]
    else:
        arg_kind, arg, body = quad, "0", c_value(k, v, c, "r")
    declare(c, [param_decl(arg_kind, "x")], k.decl)
    held = wide(k)
    c.line("  LOCAL w AS %s" % held.decl)
    c.line("  w = D%d(%s)" % (n, arg))
    body += [c.c_says("cret", k, "r", v, c_text(k, v)), "return r;"]
    c.c_funcs.append((EXPORTED + "%s d%d(%s x)" % (c_param(k), n, c_param(arg_kind)), body))
    # Held in a wider kind, which does not cut it; a pointer is read through
    # when it points at a value.
    shown = k if k.cls == "ptr" else held
    c.says("r", b_show(shown, "w", v), b_text(shown, assign(k, v)))
    c.shown = b_text(k, assign(k, v))


def make_declare(c):
    c.line("SUB C%d" % c.id)
    c.tail = []  # a routine the cell's own calls
    {"byval": declare_args, "stack": declare_args, "byref": declare_byref, "result": declare_result}[c.passing](c)
    c.done()
    c.line("END SUB")
    for line in c.tail:
        c.line(line)


# -- export and codeptr: C calls a BASIC routine ------------------------------

def callee_places(k):
    """A BYREF parameter C calls with: a place between guard bytes, given
    each value (a pointer: each address, not what it points at)."""
    return [("", [v for v in k.values if k.cls != "ptr" or v[0] == "raw"])]


def callee_cells(direction):
    return list(passing_cells(direction, callee_places))


def callee_args(c, header):
    n, k = c.id, c.kind
    args = arguments(c)
    c.line(header % (", ".join(param_decl(ak, nm) for ak, nm, _ in args), "QUAD"), True)
    for ak, nm, v in args:
        c.says(nm, b_show(ak, nm, v), b_text(ak, assign(ak, v)), True)
    c.line("  FUNCTION = %d" % (RET + n))
    c.line("END FUNCTION")
    body, types, written = [], [], []
    for ak, nm, v in args:
        if ak.cls == "ptr" and v[0] == "at":
            body += c_value(ak, v, c, nm)
            written.append(nm)
        else:
            written.append(c_lit(ak, v))
        types.append(c_param(ak))
    # The last argument's higher bits are left set where the kind has them.
    d = dirty(k, c.values[1])
    if d:
        types[-1], written[-1] = d
    body += ["typedef long long (*F)(%s);" % ", ".join(types), "long long r = ((F)fp)(%s);" % ", ".join(written),
             c.c_says("ret", KIND["QUAD"], "r", None, str(RET + n))]
    a, b = c.values
    c.shown = "%s, %s" % (b_text(k, assign(k, a)), b_text(k, assign(k, b)))
    return body


def callee_byref(c, header):
    n, k = c.id, c.kind
    v_in, v_out = c.values
    c.line(header % (param_decl(k, "p", True), "QUAD"), True)
    got = assign(k, v_in)
    c.says("in", b_show(k, "p", got), b_text(k, got), True)
    # What the routine stores: a text in capitals (a `STRINGZ * 32` a longer
    # text, cut to its width), another kind its next edge value; a STRING C
    # lends is only read.
    if k.cls == "z":
        c.line("  p = UCASE$(p)")
        after = got.upper()
    elif k.cls == "zn":
        c.line('  p = "%s"' % TEXT_40)
        after = assign(k, TEXT_40)
    elif k.cls == "str":
        after = got
    else:
        for line in b_set(k, "p", v_out, c):
            c.line("  " + line)
        after = assign(k, v_out)
    c.line("  FUNCTION = %d" % (RET + n))
    c.line("END FUNCTION")
    # The place lies between 16 guard bytes on either side.
    if k.cls in TEXT:
        size = "sizeof(%s) * %d" % (k.char, {"z": max(len(got) + 1, 32), "zn": 32, "str": 8}[k.cls])
    else:
        size = "sizeof(%s)" % k.ctype
    body = ["static unsigned char buf[16 + %s + 16] __attribute__((aligned(16)));" % size,
            "memset(buf, 0xA5, sizeof buf);"]
    if k.cls == "str":
        body += ['static char text[] = "%s";' % got, "char *held = text;", "memcpy(buf + 16, &held, 8);"]
    elif k.cls in TEXT:
        body.append(c_copy(k, "buf + 16", got))
    else:
        body += c_value(k, v_in, c, "v") + ["memcpy(buf + 16, &v, sizeof v);"]
    body += ["typedef long long (*F)(void *);", "long long r = ((F)fp)(buf + 16);"]
    if k.cls in ("z", "zn"):
        body.append(c.c_says("v", k, "(%s *)(buf + 16)" % k.char, after, c_text(k, after)))
    elif k.cls != "str":
        body += ["memcpy(&v, buf + 16, sizeof v);", c.c_says("v", k, "v", after, c_text(k, after))]
    body += ['out("C%d.guard=%%s", guard(buf, sizeof buf, %s));' % (n, size),
             c.c_says("ret", KIND["QUAD"], "r", None, str(RET + n))]
    c.expect["guard"] = "ok"
    c.shown = "%s in, %s back" % (b_text(k, got), b_text(k, after))
    return body


def callee_result(c, header):
    n, k = c.id, c.kind
    (v,) = c.values
    c.line(header % ("BYVAL sel AS QUAD", k.decl), True)
    if k.cls == "ptr":
        for line in b_set(k, "FUNCTION", v, c):
            c.line("  " + line)
    elif k.cls == "type":
        c.line("  LOCAL t AS %s" % k.decl)
        for line in b_set(k, "t", v, c):
            c.line("  " + line)
        c.line("  FUNCTION = t")
    else:
        c.line("  FUNCTION = %s" % b_lit(k, v))
    c.line("END FUNCTION")
    c.shown = b_text(k, assign(k, v))
    return ["typedef %s (*F)(long long);" % c_param(k), "%s r = ((F)fp)(0);" % c_param(k),
            c.c_says("r", k, "r", v, c_text(k, assign(k, v)))]


def make_callee(c):
    """The BASIC routine B<n> (EXPORTed in the export direction) and the C
    function call<n>(fp) that calls it; in the codeptr direction also the C
    DLL's entry k<n>, to which BASIC hands CODEPTR(B<n>)."""
    n = c.id
    header = "FUNCTION B%d(%%s)%s AS %%s" % (n, " EXPORT" if c.direction == "export" else "")
    make = {"byval": callee_args, "stack": callee_args, "byref": callee_byref, "result": callee_result}[c.passing]
    c.c_funcs.append(("static void call%d(void *fp)" % n, make(c, header)))
    if c.direction == "codeptr":
        c.module.append(('DECLARE FUNCTION K%d LIB "%s" ALIAS "k%d" (BYVAL f AS QUAD) AS QUAD' % (n, C_DLL, n), False))
        c.c_funcs.append((EXPORTED + "long long k%d(void *fp)" % n, ["call%d(fp);" % n, "return 0;"]))
        c.line("SUB C%d" % n)
        c.line("  LOCAL r AS QUAD")
        c.line("  r = K%d(CODEPTR(B%d))" % (n, n), True)
        if c.passing != "byref":
            direct_call(c)
        c.done()
        c.line("END SUB")


def direct_call(c):
    """BASIC calls the routine C called back with the same values: it must
    see them as it did from C (its lines say so under "direct.")."""
    n, k = c.id, c.kind
    if c.passing == "result":
        (v,) = c.values
        held = wide(k)
        shown = k if k.cls == "ptr" else held
        c.line("  LOCAL w AS %s" % held.decl)
        call = ["  w = B%d(0)" % n]
    else:
        lines, written = basic_arguments(c)
        for line in lines:
            c.line(line)
        call = ["  r = B%d(%s)" % (n, ", ".join(written))]
    c.line('  GWHO = "direct."')
    for line in call:
        c.line(line)
    c.line('  GWHO = ""')
    if c.passing == "result":
        c.says("direct.r", b_show(shown, "w", v), b_text(shown, assign(k, v)))
    else:
        for _, nm, _ in arguments(c):
            c.expect["direct." + nm] = c.expect[nm]
        c.says("direct.ret", "r", str(RET + n))


# -- thread: THREAD CREATE hands a value to a THREAD FUNCTION -----------------

def thread_cells():
    """Each kind's values from a variable; a number's or a text's also
    written in the THREAD CREATE line itself."""
    cells = []
    for k in SCALARS + TYPES:
        cells += [Cell("thread", k, "byval", (v,), "var") for v in k.values]
        if k.cls not in ("ptr", "type"):
            cells += [Cell("thread", k, "byval", (v,), "literal") for v in k.values[1:3]]
    return cells


def make_thread(c):
    n, k = c.id, c.kind
    (v,) = c.values
    c.line("THREAD FUNCTION T%d(%s) AS LONG" % (n, param_decl(k, "x")), True)
    c.says("x", b_show(k, "x", v), b_text(k, assign(k, v)))
    c.line("  FUNCTION = %d" % (n % 1000 + 1))  # the thread's exit code
    c.line("END FUNCTION")
    c.line("SUB C%d" % n)
    c.line("  LOCAL v AS %s, h AS QUAD, r AS QUAD" % k.local)
    arg = "v"
    if c.place == "literal":
        arg = b_lit(k, v)
    else:
        for line in b_set(k, "v", v, c):
            c.line("  " + line)
    c.line("  THREAD CREATE T%d(%s) TO h" % (n, arg))
    c.line("  THREAD CLOSE h TO r")
    c.says("ret", "r", str(n % 1000 + 1))
    c.done()
    c.line("END SUB")
    c.shown = b_text(k, assign(k, v))


# -- xthread: XTHREAD CREATE hands several values to a THREAD FUNCTION -------

def xthread_cells():
    """Two values of a kind, and the same after four others (the fifth and
    sixth arguments)."""
    cells = []
    for k in SCALARS + TYPES:
        cells += [Cell("xthread", k, "byval", ab) for ab in pairs(k.values)]
        cells += [Cell("xthread", k, "stack", ab) for ab in pairs(k.values)[:2]]
    return cells


def make_xthread(c):
    n, k = c.id, c.kind
    args = arguments(c)
    c.line("THREAD FUNCTION X%d(%s) AS LONG" % (n, ", ".join(param_decl(ak, nm) for ak, nm, _ in args)), True)
    for ak, nm, v in args:
        c.says(nm, b_show(ak, nm, v), b_text(ak, assign(ak, v)))
    c.line("  FUNCTION = %d" % (n % 1000 + 1))  # the thread's exit code
    c.line("END FUNCTION")
    c.line("SUB C%d" % n)
    c.line("  LOCAL h AS QUAD, r AS QUAD")
    lines, written = basic_arguments(c)
    for line in lines:
        c.line(line)
    c.line("  XTHREAD CREATE X%d(%s) TO h" % (n, ", ".join(written)), True)
    c.line("  THREAD CLOSE h TO r")
    c.says("ret", "r", str(n % 1000 + 1))
    c.done()
    c.line("END SUB")
    a, b = c.values
    c.shown = "%s, %s" % (b_text(k, assign(k, a)), b_text(k, assign(k, b)))


# -- basic: BYREF of every integer kind into every integer parameter kind -----

BASIC_PLACES = ["var", "var", "global", "elem", "field", "param"]


def basic_cells():
    """Each integer place kind x each integer parameter kind x each place.
    The place's value and what the routine stores: its top value and a
    large number (123456789 in a BYTE is 21), or -1 and a small negative
    number (-4 in a BYTE is 252); a GLOBAL is also assigned by the routine
    itself (-7 or 77)."""
    return [Cell("basic", p, "byref", (x.values[-1], 123456789, -7) if i % 2 == 0 else (-1, -4, 77), place, x)
            for x in INTEGER_KINDS for p in INTEGER_KINDS for i, place in enumerate(BASIC_PLACES)]


def make_basic(c):
    n, p = c.id, c.kind
    x = c.other.field if c.place == "field" else c.other  # what the place holds
    x0, w, v2 = c.values
    held = assign(x, x0)
    after = assign(x, assign(p, w))
    c.line("SUB B%d(BYREF p AS %s)" % (n, p.decl))
    c.says("in", "p", b_text(p, assign(p, held)))
    c.line("  p = %s" % w)
    if c.place == "global":
        # The routine also stores into the place itself: a place lent as
        # itself keeps that store, a converted temporary is written back
        # over it.
        c.line("  G%d = %s" % (n, v2))
        c.module.append(("GLOBAL G%d AS %s" % (n, x.decl), False))
        if x.name == p.name:
            after = assign(x, v2)
    c.line("END SUB")
    place = {"var": "x", "global": "G%d" % n, "elem": "x(2)", "field": "g.v", "param": "x"}[c.place]
    if c.place == "param":
        # The place is the caller's own BYREF parameter.
        c.line("SUB M%d(BYREF q AS %s)" % (n, x.decl))
        c.line("  B%d q" % n)
        c.says("q", "q", b_text(x, after))
        c.line("END SUB")
    c.line("SUB C%d" % n)
    if c.place in ("var", "param"):
        c.line("  LOCAL x AS %s" % x.decl)
    elif c.place == "elem":
        c.line("  DIM x(3) AS %s" % x.decl)
    elif c.place == "field":
        c.line("  LOCAL g AS GD_%s" % c.other.name)
        c.line("  g.pre = %s : g.post = %s" % (b_lit(x, x.guard), b_lit(x, x.guard)))
    c.line("  %s = %s" % (place, b_lit(x, x0)))
    c.line("  %s%d %s" % ("M" if c.place == "param" else "B", n, place))
    c.says("out", place, b_text(x, after))
    # What a BYREF QUAD parameter sees of the place afterwards.
    c.line("  RQ %s, %d" % (place, n))
    c.expect["seen"] = str(after)
    if c.place == "field":
        c.says("pre", "g.pre", b_text(x, x.guard))
        c.says("post", "g.post", b_text(x, x.guard))
    c.done()
    c.line("END SUB")
    c.shown = "%s in, %s stored" % (b_text(x, held), w)


MAKERS = {"declare": make_declare, "export": make_callee, "codeptr": make_callee, "thread": make_thread,
          "xthread": make_xthread, "basic": make_basic}
CELLS = {"declare": declare_cells, "export": lambda: callee_cells("export"),
         "codeptr": lambda: callee_cells("codeptr"), "thread": thread_cells, "xthread": xthread_cells,
         "basic": basic_cells}
DIRECTIONS = list(CELLS)


# ---------------------------------------------------------------------------
# Programs

C_PRELUDE = r"""/* Generated by tests/e2e/basic_boundary.py. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
static void out(const char *fmt, ...) {
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  fputs(line, stdout);
  fputs("\n", stdout);
  fflush(stdout);
}
/* A UTF-16 text of ASCII characters as a narrow one. */
static const char *narrow(const wchar_t *w) {
  static char text[1024];
  unsigned i = 0;
  for (; w[i] && i < sizeof text - 1; ++i) text[i] = w[i] < 128 ? (char)w[i] : '?';
  text[i] = 0;
  return text;
}
static unsigned fbits(float f) { unsigned u; memcpy(&u, &f, 4); return u; }
static unsigned long long dbits(double d) { unsigned long long u; memcpy(&u, &d, 8); return u; }
static double bits_double(unsigned long long u) { double d; memcpy(&d, &u, 8); return d; }
/* "ok" when the 16 bytes before and after the place of `size` bytes at
   offset 16 still hold 0xA5, else the offsets and bytes that changed. */
static const char *guard(const unsigned char *buf, unsigned total, unsigned size) {
  static char text[512];
  int at = 0;
  for (unsigned i = 0; i < total; ++i) {
    if (i >= 16 && i < 16 + size) continue;
    if (buf[i] != 0xA5 && at < 480) at += sprintf(text + at, "%s%d:%02x", at ? " " : "", (int)i - 16, buf[i]);
  }
  return at ? text : "ok";
}
"""


def c_structs():
    lines = []
    for t in TYPES:
        lines.append("%s {" % t.ctype)
        for f, fk in t.fields:
            lines.append("  %s %s;" % (fk.ctype, f))
        lines.append("};")
    return lines


def basic_types():
    lines = []
    for t in TYPES:
        lines.append("TYPE %s" % t.name)
        lines += ["  %s AS %s" % (f, fk.decl) for f, fk in t.fields]
        lines.append("END TYPE")
    for k in SCALARS:
        lines += guard_type(k)
    return lines


def basic_program(cells, dll):
    """The BASIC program of the cells and, for each of its lines (1-based),
    (cell, whether it is a boundary line) or None."""
    lines = ["' Generated by tests/e2e/basic_boundary.py: values of every kind across calls."]
    if dll:
        lines.insert(0, "#COMPILE DLL")
    lines += basic_types()
    # Whom a routine C calls says it was called by (the codeptr direction).
    lines.append("GLOBAL GWHO AS STRING")
    # A BYREF QUAD parameter that shows what it sees (the basic direction).
    lines += ["SUB RQ(BYREF p AS QUAD, BYVAL id AS LONG)", '  PRINT "C"; id; ".seen="; p', "END SUB"]
    owner = [None] * len(lines)
    for part in ("module", "routines"):
        for c in cells:
            for text, boundary in getattr(c, part):
                lines.append(text)
                owner.append((c, boundary))
    if not dll:
        lines += ["FUNCTION PBMAIN() AS LONG", "  LOCAL first AS QUAD", "  first = VAL(COMMAND$)"]
        lines += ["  IF first <= %d THEN C%d" % (c.id, c.id) for c in cells]
        lines += ['  PRINT "end"', "END FUNCTION"]
    owner += [None] * (len(lines) - len(owner))
    return "\n".join(lines) + "\n", owner


def c_functions(cells):
    lines = c_structs()
    for c in cells:
        lines += c.c_top
    for c in cells:
        for head, body in c.c_funcs:
            lines += [head + " {"] + ["  " + b for b in body] + ["}"]
    return lines


def c_dll(cells):
    return "\n".join([C_PRELUDE] + c_functions(cells)) + "\n"


def c_host(cells):
    lines = [C_PRELUDE, "#include <windows.h>"] + c_functions(cells)
    lines += ["static void *get(HMODULE dll, const char *name) {",
              "  void *p = (void *)GetProcAddress(dll, name);",
              '  if (!p) { out("missing export %s", name); exit(3); }',
              "  return p;", "}",
              "int main(int argc, char **argv) {",
              "  int first = argc > 1 ? atoi(argv[1]) : 0;",
              '  HMODULE dll = LoadLibraryA("%s");' % BASIC_DLL,
              '  if (!dll) { out("cannot load %s"); return 2; }' % BASIC_DLL]
    for c in cells:
        lines.append('  if (first <= %d) { call%d(get(dll, "B%d")); out("C%d.done=1"); }' % (c.id, c.id, c.id, c.id))
    lines += ['  out("end");', "  return 0;", "}"]
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Refusals, builds and runs

def names_kind(c, message):
    return c.kind.word.upper() in message.upper()


def number(cells):
    """Gives the cells their numbers in this program and writes their lines."""
    for i, c in enumerate(cells):
        c.id = i + 1
        c.reset()
        MAKERS[c.direction](c)


def refuse_until_built(korvex, cells, work, name):
    """Compiles the cells' program, takes out each cell refused, again until
    it builds. Returns the cells left and the problems."""
    left = list(cells)
    problems = []
    dll = cells[0].direction == "export"
    for _ in range(len(cells) + 1):
        number(left)
        text, owner = basic_program(left, dll)
        problem, found = compile_refusals(korvex, work, name, text)
        if problem:
            return [], problems + [problem]
        if not found:
            return left, problems
        refused = set()
        for line, msg in found:
            who = owner[line - 1] if 0 < line <= len(owner) else None
            if who is None:
                return [], problems + ["%s: refusal outside every cell at line %d: %s" % (name, line, msg)]
            c, boundary = who
            if c.id in refused:
                continue
            refused.add(c.id)
            # The cell's own names carry its number in this program: the
            # list writes them as B<n>, D<n>, T<n>.
            c.refusal = re.sub(r"\b([A-Z])%d\b" % c.id, r"\1<n>", msg)
            written = text.split("\n")[line - 1].strip()
            if not boundary:
                problems.append("%s: refused at a line that is not a boundary (%s): %s" % (c.key(), written, c.refusal))
            elif not names_kind(c, c.refusal):
                problems.append("%s: the refusal does not name the kind %s: %s" % (c.key(), c.kind.decl, c.refusal))
            else:
                c.sound = True
        left = [c for c in left if c.id not in refused]
        if not left:
            return left, problems
    return left, problems + ["%s: refused with no end" % name]


def cells_of(direction, chosen):
    """The cells of a direction, numbered among their like; with `chosen`
    only those whose name starts with one of its texts."""
    cells = CELLS[direction]()
    counter = {}
    for c in cells:
        k = (c.kind.name, c.passing, c.place, c.other.name if c.other else "")
        counter[k] = counter.get(k, 0) + 1
        c.ordinal = counter[k]
    return [c for c in cells if not chosen or any(c.key().startswith(t) for t in chosen)]


def find_refusals(korvex, cells, direction, work, jobs):
    """The cells that build (each kind probed alone: the compiler stops a
    routine at its first error) and the problems."""
    groups = {}
    for c in cells:
        groups.setdefault(c.kind.name, []).append(c)
    probe = os.path.join(work, "probe")
    os.makedirs(probe, exist_ok=True)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda g: refuse_until_built(korvex, g[1], probe, "%s_%s" % (direction, g[0])),
                                groups.items()))
    left, problems = [], []
    for kept, probs in results:
        left += kept
        problems += probs
    return left, problems


def run_rounds(cmd, cells, cwd, limit_runs=40):
    """Runs the program, starting again after a cell that did not finish.
    A run that ends before a cell printed anything is tried once more from
    there (on a loaded machine wine now and then fails to start one).
    Returns {cell id: {label: text}} and {cell id: what ended it}."""
    seen, ended = {}, {}
    ids = [c.id for c in cells]
    first = 0
    tried_again = set()
    for _ in range(limit_runs):
        code, out, err = run(cmd + [str(first)], cwd, timeout=120)
        for line in out.replace("\r", "").split("\n"):
            m = re.match(r"^C(\d+)\.([\w.]+)=(.*)$", line)
            if m:
                seen.setdefault(int(m.group(1)), {})[m.group(2)] = m.group(3)
        pending = [i for i in ids if i >= first and "done" not in seen.get(i, {})]
        if not pending:
            return seen, ended
        stop = pending[0]
        if stop not in seen and stop not in tried_again:
            tried_again.add(stop)
            first = stop
            continue
        ended[stop] = "the run ended in this cell (exit %d%s)" % (code, ", timed out" if err == "timeout" else "")
        later = [i for i in ids if i > stop]
        if not later:
            return seen, ended
        first = later[0]
    for i in ids:
        if i >= first and "done" not in seen.get(i, {}):
            ended.setdefault(i, "not run: too many runs ended early")
    return seen, ended


def compare(cells, seen, ended, level):
    problems = []
    for c in cells:
        got = seen.get(c.id, {})
        bad = []
        for label, want in c.expect.items():
            have = got.get(label)
            if have != want:
                bad.append("%s: printed %s, expected %s" % (label, "nothing" if have is None else have, want))
        if c.id in ended:
            bad.insert(0, ended[c.id])
        if bad:
            problems.append("-O%s %s (%s): %s" % (level, c.key(), c.shown, "; ".join(bad)))
    return problems


def build_and_run(korvex, program, cells, levels, work):
    """Builds one program of cells at every level and runs it. Returns the
    problems."""
    problems = []
    if not cells:
        return problems
    number(cells)
    dll = program == "export"
    pdir = os.path.join(work, program)
    os.makedirs(pdir, exist_ok=True)
    text, _ = basic_program(cells, dll)
    with open(os.path.join(pdir, program + ".bas"), "w") as f:
        f.write(text)
    c_name = None
    if dll:
        with open(os.path.join(pdir, "host.c"), "w") as f:
            f.write(c_host(cells))
        c_name = "host.c"
    elif any(c.c_funcs for c in cells):
        with open(os.path.join(pdir, "bndc.c"), "w") as f:
            f.write(c_dll(cells))
        c_name = "bndc.c"
    for level in levels:
        ldir = os.path.join(pdir, "O" + level)
        os.makedirs(ldir, exist_ok=True)
        if c_name == "host.c":
            code, _, err = run([GCC, "-O2", "-D__USE_MINGW_ANSI_STDIO=1", "-w", os.path.join(pdir, c_name),
                                "-o", os.path.join(ldir, "host.exe")], ldir, timeout=300)
        elif c_name:
            code, _, err = run([GCC, "-O2", "-shared", "-D__USE_MINGW_ANSI_STDIO=1", "-w", os.path.join(pdir, c_name),
                                "-o", os.path.join(ldir, C_DLL)], ldir, timeout=300)
        else:
            code, err = 0, ""
        if code != 0:
            problems.append("%s: gcc failed: %s" % (program, err.strip()[:2000]))
            return problems
        out_name = BASIC_DLL if dll else program + ".exe"
        code, _, err = run([korvex, "-O" + level, "--verify-after-each-pass", os.path.join(pdir, program + ".bas"),
                            "-o", os.path.join(ldir, out_name)], ldir, timeout=900)
        if code != 0:
            problems.append("%s -O%s: compile failed: %s" % (program, level, err.strip()[:2000]))
            continue
        cmd = ["wine", os.path.join(ldir, "host.exe" if dll else out_name)]
        seen, ended = run_rounds(cmd, cells, ldir)
        problems += compare(cells, seen, ended, level)
    return problems


# The programs: which directions each holds.
PROGRAMS = {"declare": ["declare"], "callback": ["codeptr"], "thread": ["thread", "xthread", "basic"],
            "export": ["export"]}


def own_options(ap):
    ap.add_argument("--only", default=None, choices=DIRECTIONS, help="one direction")
    ap.add_argument("--cell", action="append", default=[],
                    help="only the cells whose name starts so ('declare SINGLE byval #1'); may be repeated")
    ap.add_argument("--count", action="store_true", help="list the cells by direction, kind and passing; build nothing")


def print_counts(directions, chosen):
    """The cells of each direction by kind and passing."""
    for d in directions:
        table = {}
        for c in cells_of(d, chosen):
            passings = table.setdefault(c.kind.name, {})
            passings[c.passing] = passings.get(c.passing, 0) + 1
        print("%s: %d cells" % (d, sum(sum(t.values()) for t in table.values())))
        for kind, t in table.items():
            print("  %-10s %3d  %s" % (kind, sum(t.values()), ", ".join("%s %d" % kv for kv in t.items())))


def main():
    args = parse_options(__doc__, own_options)
    directions = [args.only] if args.only else DIRECTIONS
    if args.count:
        print_counts(directions, args.cell)
        return 0
    if args.update and (args.only or args.cell):
        raise SystemExit("--update writes the whole list: leave out --only and --cell")
    korvex, levels = args.korvex, args.levels
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="boundary-"))
    os.makedirs(work, exist_ok=True)
    problems, refused, sound, counts, built = [], 0, [], [], {}
    for d in directions:
        cells = cells_of(d, args.cell)
        built[d], probs = find_refusals(korvex, cells, d, work, args.jobs)
        problems += probs
        refused += sum(1 for c in cells if c.refusal)
        sound += ["%s: %s" % (c.key(), c.refusal) for c in cells if c.sound]
        counts.append((d, len(cells)))
    jobs = [(program, [c for d in dirs if d in built for c in built[d]]) for program, dirs in PROGRAMS.items()]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for probs in pool.map(lambda j: build_and_run(korvex, j[0], j[1], levels, work), jobs):
            problems += probs
    problems += check_refusal_list(REFUSALS, sound, args.update,
                                   lambda line: line.split(" ")[0] in directions
                                   and (not args.cell or any(line.startswith(t) for t in args.cell)))
    for p in problems:
        print(p)
    print("%d cells (%s), %d refused, %d problems (programs in %s)"
          % (sum(n for _, n in counts), ", ".join("%s %d" % dn for dn in counts), refused, len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
