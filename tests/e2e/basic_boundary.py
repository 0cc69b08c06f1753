#!/usr/bin/env python3
"""Every BASIC kind crossing every kind of call boundary, against code that
mingw gcc built, at each kind's edge values.

  basic_boundary.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]
                    [--only DIRECTION] [--update]

A cell is one call: a kind (BYTE ... QUAD, SINGLE, DOUBLE, EXT, CUR, a
pointer, ASCIIZ, `STRINGZ * 32`, STRING, a TYPE of 1, 2, 4, 8, 12, 16 or
48 bytes) in one passing (BYVAL arguments in registers, the fifth and sixth
arguments on the stack, BYREF, the result) and one direction:

  declare  a BASIC program calls a C DLL through DECLARE
  export   a C host calls the EXPORTed routines of a BASIC DLL
  codeptr  a C DLL calls a BASIC routine it was given by CODEPTR
  thread   THREAD CREATE hands a value to a THREAD FUNCTION
  basic    a BASIC routine's BYREF parameter of one integer kind is given a
           place of another (or the same) integer kind

The C side prints what it received and what it got back (floats as their
bits, CUR as its scaled 64-bit integer, a text with its length, what lies
in the guard bytes around every BYREF place it lends), the BASIC side what
it received and what its places hold after the call; both are compared
with what the kind's own value and width give, which this script computes
from the kinds' definitions: a BYTE, WORD or DWORD holds its value modulo
its width, INTEGER, LONG and QUAD are 64-bit, a SINGLE is the float nearest
the value and crosses as a C `float`, DOUBLE and EXT as a C `double`, CUR
as the amount times 10000 in a `long long`, a text whole (a `STRINGZ * 32`
up to 31 characters), a TYPE as the C struct of the same fields. A BASIC
BYREF argument of another kind is the parameter kind's value of the place,
and the place holds afterwards what assigning the routine's value to it
gives.

A cell the compiler refuses must be refused at one of its boundary lines
(the DECLARE, the routine's header, the THREAD FUNCTION, the CODEPTR or
THREAD CREATE line) with a message that names the kind; the refusals are
listed in basic_boundary.refusals beside this script, and a refusal that is
not listed there (or one listed that is no longer made) fails the check
(--update writes the list anew).

The cells of a direction are first compiled one kind at a time, taking out
each refused cell, then built as a few whole programs at every level and
run under wine; a run that ends before its last cell is started again
after the cell that did not finish. WINEPREFIX defaults to the build tree's
prefix. The last line gives the counts.
"""

import argparse
import bisect
import os
import re
import struct
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run  # noqa: E402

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
        self.word = {"ptr": "PTR", "zn": "STRINGZ"}.get(cls, decl)
        # A BASIC LOCAL that holds a value of the kind: an ASCIIZ without a
        # length is an 8-byte buffer, so its values are held in a STRING.
        self.local = "STRING" if cls == "z" else decl


TEXT_LONG = "0123456789" * 10  # longer than every buffer below
TEXT_31 = "abcdefghijklmnopqrstuvwxyz01234"
TEXT_40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"
SIGNED_EDGES = [I64_MIN, -1, 0, 1 << 32, I64_MAX]


def int_kind(name, width, signed=False):
    if signed:
        return Kind(name, name, "s", "long long", 8, SIGNED_EDGES, 0x5AA55AA55AA55AA5)
    ctype = {1: "unsigned char", 2: "unsigned short", 4: "unsigned int"}[width]
    top = (1 << (8 * width)) - 1
    half = 1 << (8 * width - 1)
    values = [0, 1, half - 1, half, top] if width == 1 else [0, 255, half, top] if width == 2 else \
        [0, 65535, half - 1, half, top]
    return Kind(name, name, "u", ctype, width, values, int("A5" * width, 16))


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
    Kind("ASCIIZ", "ASCIIZ", "z", "char *", 8, ["hello world", "", TEXT_LONG]),
    Kind("STRINGZ32", "STRINGZ * 32", "zn", "char *", 32, ["hello world", "", TEXT_31, TEXT_LONG]),
    Kind("STRING", "STRING", "str", "const char *", 8, ["hello world", "", TEXT_LONG]),
]

# TYPEs: their fields (name, kind name) and two sets of field values; the C
# struct has the same fields, so its size is what the fields take (1, 2,
# 4, 8, 12, 16 and 48 bytes).
TYPE_DEFS = [
    ("TY1", [("a", "BYTE")], [(255,), (1,)]),
    ("TY2", [("a", "BYTE"), ("b", "BYTE")], [(255, 128), (0, 1)]),
    ("TY4", [("a", "WORD"), ("b", "BYTE"), ("c", "BYTE")], [(65535, 128, 255), (1, 2, 3)]),
    ("TY8", [("a", "SINGLE"), ("b", "WORD"), ("c", "BYTE")], [(f32(-0.1), 65535, 255), (2.5, 1, 2)]),
    ("TY12", [("a", "DWORD"), ("b", "SINGLE"), ("c", "DWORD")],
     [(4294967295, 2.5, 2147483648), (1, f32(-0.1), 3)]),
    ("TY16", [("a", "QUAD"), ("b", "DOUBLE")], [(I64_MIN, -0.1), (I64_MAX, 2.5)]),
    ("TMIX", [("a", "BYTE"), ("b", "WORD"), ("c", "DWORD"), ("d", "QUAD"), ("e", "SINGLE"), ("f", "DOUBLE"),
              ("g", "CUR"), ("h", "LONG")],
     [(255, 65535, 4294967295, I64_MIN, f32(0.1), 1.7976931348623157e308, 9 * 10 ** 18, -1),
      (1, 2, 3, 4, 2.5, -0.1, 125000, I64_MAX)]),
]
KIND = {k.name: k for k in SCALARS}
TYPES = []
for _name, _fields, _values in TYPE_DEFS:
    _t = Kind(_name, _name, "type", "struct " + _name.lower(), None, _values,
              fields=[(f, KIND[k]) for f, k in _fields])
    TYPES.append(_t)
    KIND[_name] = _t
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
        return '"%s"' % v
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
        return "[%s]%u", [expr, "(unsigned)strlen(%s)" % expr]
    fmts, args = [], []
    for f, fk in k.fields:
        fm, a = c_show(fk, "(%s).%s" % (expr, f), None)
        fmts.append(fm)
        args += a
    return ",".join(fmts), args


def b_set(k, place, v, cell):
    """BASIC lines that give the place of kind k the value v."""
    if k.cls == "type":
        return ["%s.%s = %s" % (place, f, b_lit(fk, fv)) for (f, fk), fv in zip(k.fields, v)]
    if k.cls == "ptr":
        if v[0] == "at":
            cell.module.append("GLOBAL Q%d AS QUAD" % cell.id)
            return ["Q%d = %d" % (cell.id, v[1]), "%s = VARPTR(Q%d)" % (place, cell.id)]
        return ["%s = %d" % (place, v[1])]
    return ["%s = %s" % (place, b_lit(k, v))]


def c_value(k, v, cell, name):
    """C lines that make a value of kind k holding v in the local `name`."""
    if k.cls == "ptr" and v[0] == "at":
        cell.c_top.append("static long long cq%d_%s = %dLL;" % (cell.id, name, v[1]))
        return ["long long *%s = &cq%d_%s;" % (name, cell.id, name)]
    if k.cls in TEXT:
        return ["char %s[%d];" % (name, max(len(v) + 1, 32)), 'strcpy(%s, "%s");' % (name, v)]
    return ["%s %s = %s;" % (k.ctype, name, c_lit(k, v))]


# ---------------------------------------------------------------------------
# Cells


class Cell:
    """One call: its direction, kind, passing and place, the lines it adds to
    the BASIC program (module level and routines) and to the C side, and
    what each of its labelled output lines must say."""

    def __init__(self, direction, kind, passing, place="", other=None):
        self.direction, self.kind, self.passing, self.place, self.other = direction, kind, passing, place, other
        self.id = 0
        self.ordinal = 0
        self.module = []  # BASIC lines at module level
        self.routines = []  # BASIC routines: [(line, is a boundary line)]
        self.c_top = []  # C lines at file level
        self.c_call = []  # C lines of the caller of a BASIC routine (export, codeptr)
        self.c_callee = []  # C lines of a function BASIC calls (declare, codeptr's entry)
        self.expect = {}  # label -> text
        self.shown = ""  # the values, for messages
        self.refusal = None
        self.sound = False  # refused at a boundary line, naming the kind

    def key(self):
        what = self.kind.name if self.other is None else "%s<-%s" % (self.kind.name, self.other.name)
        place = " " + self.place if self.place else ""
        return "%s %s %s%s #%d" % (self.direction, what, self.passing, place, self.ordinal)

    def line(self, text, boundary=False):
        self.routines.append((text, boundary))

    def out(self, label, items):
        """A BASIC line printing a labelled value."""
        return 'PRINT "C%d.%s="; %s' % (self.id, label, items)

    def c_out(self, label, fmt, args):
        return 'out("C%d.%s=%s"%s);' % (self.id, label, fmt, "".join(", " + a for a in args))


def pairs(values):
    """The values two at a time, the last paired with the first when odd."""
    out = []
    for i in range(0, len(values), 2):
        out.append((values[i], values[(i + 1) % len(values)]))
    return out


def other_value(k, v):
    """Another edge value of kind k than v: what a callee writes back."""
    vs = k.values
    return vs[(vs.index(v) + 1) % len(vs)] if v in vs else vs[0]


def dirty(k, v):
    """The value v of a narrow kind with its higher bits set: a C caller may
    leave them so (the convention does not define them). For an unsigned
    integer the wider integer, for a SINGLE the double whose low 32 bits
    are the float. None when the kind has no higher bits."""
    if k.cls == "u" and k.width < 8:
        return ("long long", "%dLL" % (v + (0x3C5A << (8 * k.width))))
    if k.cls == "f32":
        bits = (0x7FF9A5A5 << 32) | f32_bits(v)  # a quiet NaN's bits: passed through untouched
        return ("double", "bits_double(0x%xULL)" % bits)
    return None


WIDE = {"u": "QUAD", "s": "QUAD", "f32": "DOUBLE", "f64": "DOUBLE", "cur": "CUR", "ptr": "QUAD", "z": "STRING",
        "zn": "STRING", "str": "STRING"}
FILLERS = [("QUAD", "i1", 11), ("DOUBLE", "d2", 2.25), ("QUAD", "i3", 33), ("DOUBLE", "d4", -4.5)]


def param_decl(k, name, byref=False):
    return "%s %s AS %s" % ("BYREF" if byref else "BYVAL", name, k.decl)


def c_param(k, byref=False):
    if k.cls == "str":
        return "char **" if byref else "const char *"
    if k.cls in ("z", "zn"):
        return "char *"
    return k.ctype + (" *" if byref else "")


# -- declare: BASIC calls a C DLL ---------------------------------------------

def declare_cells():
    cells = []
    for k in SCALARS + TYPES:
        for a, b in pairs(k.values):
            c = Cell("declare", k, "byval")
            c.values = (a, b)
            cells.append(c)
        for a, b in pairs(k.values)[:2]:
            c = Cell("declare", k, "stack")
            c.values = (a, b)
            cells.append(c)
        for place in declare_places(k):
            for v in (k.values if place == "field" else k.values[:1]):
                c = Cell("declare", k, "byref", place)
                c.values = (v, other_value(k, v))
                cells.append(c)
        if k.cls != "type":
            for v in k.values:
                c = Cell("declare", k, "result")
                c.values = (v,)
                cells.append(c)
    for x, p, x0, w in DECLARE_OTHER:
        c = Cell("declare", KIND[p], "byref", "var", KIND[x])
        c.values = (x0, w)
        cells.append(c)
    return cells


# BYREF arguments of another kind than the C parameter's: (place kind,
# parameter kind, the place's value, what C writes).
DECLARE_OTHER = [("QUAD", "BYTE", 300, 200), ("BYTE", "QUAD", 255, 123456789), ("DWORD", "WORD", 4294967295, 65534),
                 ("WORD", "DWORD", 65535, 4294967295), ("DOUBLE", "SINGLE", -0.1, f32(0.1)),
                 ("SINGLE", "DOUBLE", f32(2.5), -0.1), ("LONG", "DOUBLE", -5, 12345678.0)]


def declare_places(k):
    """The places a BASIC program lends a C routine's BYREF parameter: a
    field between two guard fields, a LOCAL, an array element."""
    if k.cls == "type":
        return ["var"]
    if k.cls == "z":
        return ["field", "var", "zvar", "elem"]
    if k.cls == "zn":
        return ["field", "zvar"]
    if k.cls == "str":
        return ["field", "var"]
    if k.cls == "ptr":
        return ["field", "var"]
    return ["field", "var", "elem"]


def guard_type(k):
    """The TYPE that holds a place of kind k between two guard fields."""
    if k.cls in TEXT:
        inner = "STRINGZ * 32" if k.cls in ("z", "zn") else "STRING"
        return "GD_%s" % k.name, ["TYPE GD_%s" % k.name, "  pre AS QUAD", "  v AS %s" % inner, "  post AS QUAD",
                                  "END TYPE"]
    return "GD_%s" % k.name, ["TYPE GD_%s" % k.name, "  pre AS %s" % k.decl, "  v AS %s" % k.decl,
                              "  post AS %s" % k.decl, "END TYPE"]


def guard_value(k):
    """(kind of the guard fields, their value)."""
    if k.cls in TEXT:
        return KIND["QUAD"], 0x5AA55AA55AA55AA5
    return k, k.guard


def make_declare(c):
    n, k = c.id, c.kind
    name = "D%d" % n
    lib = 'LIB "%s" ALIAS "d%d"' % (C_DLL, n)
    c.line("SUB C%d" % n)
    c.line("  LOCAL r AS QUAD")
    if c.passing in ("byval", "stack"):
        a, b = c.values
        params = [param_decl(k, "a"), param_decl(k, "b")]
        args = ["a", "b"]
        c_params = ["%s a" % c_param(k), "%s b" % c_param(k)]
        if c.passing == "stack":
            params = ["BYVAL %s AS %s" % (nm, kd) for kd, nm, _ in FILLERS] + params
            c_params = ["%s %s" % ("long long" if kd == "QUAD" else "double", nm) for kd, nm, _ in FILLERS] + c_params
            args = [b_lit(KIND[kd], v) for kd, _, v in FILLERS] + args
            for kd, nm, v in FILLERS:
                fm, ar = c_show(KIND[kd], nm, v)
                c.c_callee.append(c.c_out(nm, fm, ar))
                c.expect[nm] = c_text(KIND[kd], v)
        c.module.append("DECLARE FUNCTION %s %s (%s) AS QUAD" % (name, lib, ", ".join(params)))
        c.line("  LOCAL a AS %s, b AS %s" % (k.local, k.local))
        for line in b_set(k, "a", a, c):
            c.line("  " + line)
        # The second argument is written in the call itself where it can be.
        if k.cls in ("ptr", "type") or (k.cls in ("u", "s") and b == I64_MIN):
            for line in b_set(k, "b", b, c):
                c.line("  " + line)
        else:
            args[-1] = b_lit(k, b)
        c.line("  r = %s(%s)" % (name, ", ".join(args)))
        for label, v in (("a", a), ("b", b)):
            fm, ar = c_show(k, label, v)
            c.c_callee.append(c.c_out(label, fm, ar))
            c.expect[label] = c_text(k, assign(k, v))
        c.c_callee.append("return %d;" % (1000000 + n))
        c.c_callee.insert(0, "__declspec(dllexport) long long d%d(%s) {" % (n, ", ".join(c_params)))
        c.line("  " + c.out("ret", "r"))
        c.expect["ret"] = str(1000000 + n)
        c.shown = "%s, %s" % (b_text(k, assign(k, a)), b_text(k, assign(k, b)))
    elif c.passing == "byref":
        x = c.other or k
        v_in, v_out = c.values
        c.module.append("DECLARE FUNCTION %s %s (%s) AS QUAD" % (name, lib, param_decl(k, "p", True)))
        place = {"field": "g.v", "var": "x", "zvar": "x", "elem": "x(2)"}[c.place]
        if c.place == "field":
            gt, _ = guard_type(k)
            gk, gv = guard_value(k)
            c.line("  LOCAL g AS %s" % gt)
            for line in b_set(gk, "g.pre", gv, c) + b_set(gk, "g.post", gv, c):
                c.line("  " + line)
        elif c.place == "zvar":
            c.line("  LOCAL x AS STRINGZ * 32")
        elif c.place == "elem":
            c.line("  DIM x(3) AS %s" % ("STRING" if k.cls == "z" else x.decl))
        else:
            c.line("  LOCAL x AS %s" % ("STRING" if k.cls == "z" else x.decl))
        for line in b_set(x, place, v_in, c):
            c.line("  " + line)
        c.line("  r = %s(%s)" % (name, place))
        # What the place holds: the text kinds keep a STRINGZ * 32 place's
        # width or a STRING's whole text.
        held = x
        if k.cls == "z" and c.place in ("field", "zvar"):
            held = KIND["STRINGZ32"]
        got = assign(k, assign(held, v_in))
        c.c_callee.append("__declspec(dllexport) long long d%d(%s p) {" % (n, c_param(k, True)))
        if k.cls == "str":
            fm, ar = c_show(k, "*p", got)
            c.c_callee.append(c.c_out("in", fm, ar))
            c.c_callee.append("for (char *s = *p; *s; ++s) if (*s >= 'a' && *s <= 'z') *s -= 32;")
            after = got.upper()
        elif k.cls == "z":
            fm, ar = c_show(k, "p", got)
            c.c_callee.append(c.c_out("in", fm, ar))
            c.c_callee.append("for (char *s = p; *s; ++s) if (*s >= 'a' && *s <= 'z') *s -= 32;")
            after = got.upper()
        elif k.cls == "zn":
            fm, ar = c_show(k, "p", got)
            c.c_callee.append(c.c_out("in", fm, ar))
            c.c_callee.append('strcpy(p, "%s");' % TEXT_31)
            after = TEXT_31
        else:
            fm, ar = c_show(k, "*p", got)
            c.c_callee.append(c.c_out("in", fm, ar))
            c.c_callee += ["  " + s for s in c_value(k, v_out, c, "w")]
            c.c_callee.append("*p = w;")
            after = v_out
        c.expect["in"] = c_text(k, got)
        c.c_callee.append("return %d;" % (1000000 + n))
        c.line("  " + c.out("v", b_show(held, place, after)))
        c.expect["v"] = b_text(held, assign(held, after))
        if c.place == "field":
            gk, gv = guard_value(k)
            c.line("  " + c.out("pre", "g.pre"))
            c.line("  " + c.out("post", "g.post"))
            c.expect["pre"] = c.expect["post"] = b_text(gk, gv)
        c.line("  " + c.out("ret", "r"))
        c.expect["ret"] = str(1000000 + n)
        c.shown = "%s in, %s back" % (b_text(held, assign(held, v_in)), b_text(k, assign(k, after)))
    else:  # result
        (v,) = c.values
        wide = KIND[WIDE[k.cls]]
        arg_kind = "DOUBLE" if k.cls == "f32" else "QUAD"
        c.module.append("DECLARE FUNCTION %s %s (BYVAL x AS %s) AS %s" % (name, lib, arg_kind, k.decl))
        c.line("  LOCAL w AS %s" % wide.decl)
        if k.cls == "u":
            arg, c_arg = str(v + (0x3C5A << (8 * k.width))), "long long x"  # the higher bits are C's to leave
            body = ["%s r = (%s)x;" % (k.ctype, k.ctype)]
        elif k.cls == "f32":
            arg, c_arg = b_lit(KIND["DOUBLE"], v), "double x"
            body = ["float r = (float)x;"]
        elif k.cls in ("s", "cur", "f64"):
            arg, c_arg = "0", "long long x"
            body = ["%s r = %s;" % (k.ctype, c_lit(k, v))]
        elif k.cls == "ptr":
            arg, c_arg = "0", "long long x"
            body = c_value(k, v, c, "r")
        else:
            arg, c_arg = "0", "long long x"
            body = ['static char t[] = "%s";' % v, "char *r = t;"]
        c.c_callee.append("__declspec(dllexport) %s d%d(%s) {" % (c_param(k), n, c_arg))
        c.c_callee += body
        fm, ar = c_show(k, "r", v)
        c.c_callee.append(c.c_out("cret", fm, ar))
        c.c_callee.append("return r;")
        c.expect["cret"] = c_text(k, assign(k, v))
        c.line("  w = %s(%s)" % (name, arg))
        shown_kind = wide if k.cls != "ptr" or v[0] == "raw" else k
        c.line("  " + c.out("r", b_show(shown_kind, "w", v)))
        c.expect["r"] = b_text(wide if k.cls not in ("ptr",) else k, assign(k, v))
        c.shown = b_text(k, assign(k, v))
    c.c_callee.append("}")
    c.line("  " + c.out("done", "1"))
    c.line("END SUB")


# -- export and codeptr: C calls a BASIC routine ------------------------------

def callee_cells(direction):
    cells = []
    for k in SCALARS + TYPES:
        for a, b in pairs(k.values):
            c = Cell(direction, k, "byval")
            c.values = (a, b)
            cells.append(c)
        for a, b in pairs(k.values)[:2]:
            c = Cell(direction, k, "stack")
            c.values = (a, b)
            cells.append(c)
        for v in k.values:
            if k.cls == "ptr" and v[0] == "at":
                continue
            c = Cell(direction, k, "byref")
            c.values = (v, other_value(k, v))
            cells.append(c)
        if k.cls != "type":
            for v in k.values:
                c = Cell(direction, k, "result")
                c.values = (v,)
                cells.append(c)
    return cells


def make_callee(c):
    """The BASIC routine B<n> (EXPORTed in the export direction) and the C
    code that calls it (call<n>(fp))."""
    n, k = c.id, c.kind
    export = " EXPORT" if c.direction == "export" else ""
    name = "B%d" % n
    call = ["static void call%d(void *fp) {" % n]
    if c.passing in ("byval", "stack"):
        a, b = c.values
        params = [param_decl(k, "a"), param_decl(k, "b")]
        c_types = [c_param(k), c_param(k)]
        c_args = []
        pre = []
        for nm, v in (("a", a), ("b", b)):
            if k.cls == "ptr" and v[0] == "at":
                pre += c_value(k, v, c, nm)
                c_args.append(nm)
            else:
                c_args.append(c_lit(k, v))
        d = dirty(k, b)
        if d:
            c_types[1], c_args[1] = d
        if c.passing == "stack":
            params = ["BYVAL %s AS %s" % (nm, kd) for kd, nm, _ in FILLERS] + params
            c_types = ["long long" if kd == "QUAD" else "double" for kd, _, _ in FILLERS] + c_types
            c_args = [c_lit(KIND[kd], v) for kd, _, v in FILLERS] + c_args
        c.line("FUNCTION %s(%s)%s AS QUAD" % (name, ", ".join(params), export), True)
        if c.passing == "stack":
            for kd, nm, v in FILLERS:
                c.line("  " + c.out(nm, b_show(KIND[kd], nm, v)))
                c.expect[nm] = b_text(KIND[kd], v)
        for nm, v in (("a", a), ("b", b)):
            c.line("  " + c.out(nm, b_show(k, nm, v)))
            c.expect[nm] = b_text(k, assign(k, v))
        c.line("  FUNCTION = %d" % (1000000 + n))
        c.line("END FUNCTION")
        call += pre
        call.append("typedef long long (*F)(%s);" % ", ".join(c_types))
        call.append("long long r = ((F)fp)(%s);" % ", ".join(c_args))
        call.append(c.c_out("ret", "%lld", ["r"]))
        c.expect["ret"] = str(1000000 + n)
        c.shown = "%s, %s" % (b_text(k, assign(k, a)), b_text(k, assign(k, b)))
    elif c.passing == "byref":
        v_in, v_out = c.values
        c.line("FUNCTION %s(%s)%s AS QUAD" % (name, param_decl(k, "p", True), export), True)
        got = assign(k, v_in)
        c.line("  " + c.out("in", b_show(k, "p", got)))
        c.expect["in"] = b_text(k, got)
        # What the routine stores: a text's capitals (a STRINGZ * 32 a
        # longer text, cut to its width); a STRING the host lent is read only.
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
        c.line("  FUNCTION = %d" % (1000000 + n))
        c.line("END FUNCTION")
        if k.cls in TEXT:
            size = 32 if k.cls == "zn" else max(len(v_in) + 1, 32) if k.cls == "z" else 8
        else:
            size = "sizeof(%s)" % k.ctype
        call.append("static unsigned char buf[16 + %s + 16] __attribute__((aligned(16)));" % size)
        call.append("memset(buf, 0xA5, sizeof buf);")
        if k.cls == "str":
            call.append('static char text[] = "%s";' % v_in)
            call.append("char *held = text;")
            call.append("memcpy(buf + 16, &held, 8);")
        elif k.cls in ("z", "zn"):
            call.append('strcpy((char *)buf + 16, "%s");' % got)
        else:
            call += c_value(k, v_in, c, "v")
            call.append("memcpy(buf + 16, &v, sizeof v);")
        call.append("typedef long long (*F)(void *);")
        call.append("long long r = ((F)fp)(buf + 16);")
        if k.cls in ("z", "zn"):
            fm, ar = c_show(k, "(char *)buf + 16", after)
            call.append(c.c_out("v", fm, ar))
            c.expect["v"] = c_text(k, after)
        elif k.cls != "str":
            call.append("memcpy(&v, buf + 16, sizeof v);")
            fm, ar = c_show(k, "v", after)
            call.append(c.c_out("v", fm, ar))
            c.expect["v"] = c_text(k, after)
        call.append(c.c_out("guard", "%s", ["guard(buf, sizeof buf, %s)" % size]))
        c.expect["guard"] = "ok"
        call.append(c.c_out("ret", "%lld", ["r"]))
        c.expect["ret"] = str(1000000 + n)
        c.shown = "%s in, %s back" % (b_text(k, got), b_text(k, after))
    else:  # result
        (v,) = c.values
        c.line("FUNCTION %s(BYVAL sel AS QUAD)%s AS %s" % (name, export, k.decl), True)
        if k.cls == "ptr" and v[0] == "at":
            c.module.append("GLOBAL Q%d AS QUAD" % n)
            c.line("  Q%d = %d" % (n, v[1]))
            c.line("  FUNCTION = VARPTR(Q%d)" % n)
        elif k.cls == "ptr":
            c.line("  FUNCTION = %d" % v[1])
        else:
            c.line("  FUNCTION = %s" % b_lit(k, v))
        c.line("END FUNCTION")
        call.append("typedef %s (*F)(long long);" % c_param(k))
        call.append("%s r = ((F)fp)(0);" % c_param(k))
        fm, ar = c_show(k, "r", v)
        call.append(c.c_out("r", fm, ar))
        c.expect["r"] = c_text(k, assign(k, v))
        c.shown = b_text(k, assign(k, v))
    call.append("}")
    c.c_call = call
    if c.direction == "codeptr":
        c.module.append('DECLARE FUNCTION K%d LIB "%s" ALIAS "k%d" (BYVAL f AS QUAD) AS QUAD' % (n, C_DLL, n))
        c.c_callee = ["__declspec(dllexport) long long k%d(void *fp) {" % n, "call%d(fp);" % n, "return 0;", "}"]
        c.line("SUB C%d" % n)
        c.line("  LOCAL r AS QUAD")
        c.line("  r = K%d(CODEPTR(%s))" % (n, name), True)
        c.line("  " + c.out("done", "1"))
        c.line("END SUB")


# -- thread: THREAD CREATE hands a value to a THREAD FUNCTION -----------------

def thread_cells():
    cells = []
    for k in SCALARS + TYPES:
        for v in k.values:
            c = Cell("thread", k, "byval", "var")
            c.values = (v,)
            cells.append(c)
        if k.cls in ("u", "s", "f32", "f64", "cur", "z", "zn", "str"):
            for v in k.values[1:3]:
                c = Cell("thread", k, "byval", "literal")
                c.values = (v,)
                cells.append(c)
    return cells


def make_thread(c):
    n, k = c.id, c.kind
    (v,) = c.values
    c.line("THREAD FUNCTION T%d(%s) AS LONG" % (n, param_decl(k, "x")), True)
    c.line("  " + c.out("x", b_show(k, "x", v)))
    c.expect["x"] = b_text(k, assign(k, v))
    c.line("  FUNCTION = %d" % (n % 1000 + 1))
    c.line("END FUNCTION")
    c.line("SUB C%d" % n)
    c.line("  LOCAL v AS %s, h AS QUAD, r AS QUAD" % k.local)
    if c.place == "literal":
        arg = b_lit(k, v)
    else:
        for line in b_set(k, "v", v, c):
            c.line("  " + line)
        arg = "v"
    c.line("  THREAD CREATE T%d(%s) TO h" % (n, arg))
    c.line("  THREAD CLOSE h TO r")
    c.line("  " + c.out("ret", "r"))
    c.expect["ret"] = str(n % 1000 + 1)
    c.line("  " + c.out("done", "1"))
    c.line("END SUB")
    c.shown = b_text(k, assign(k, v))


# -- basic: BYREF of every integer kind into every integer parameter kind -----

BASIC_PLACES = ["var", "var", "global", "elem", "field", "param"]


def basic_cells():
    cells = []
    for x in INTEGER_KINDS:
        for p in INTEGER_KINDS:
            for i, place in enumerate(BASIC_PLACES):
                c = Cell("basic", p, "byref", place, x)
                # The place's value and what the routine stores: a large
                # value (123456789 in a BYTE is 21) or a small negative one
                # (-4 in a BYTE is 252).
                c.values = (x.values[-1], 123456789, -7) if i % 2 == 0 else (-1, -4, 77)
                cells.append(c)
    return cells


def make_basic(c):
    n, p, x = c.id, c.kind, c.other
    x0, w, v2 = c.values
    c.line("SUB B%d(BYREF p AS %s)" % (n, p.decl))
    c.line("  " + c.out("in", "p"))
    c.line("  p = %s" % w)
    if c.place == "global":
        # The routine also stores into the place itself: a place lent as
        # itself keeps that store, a converted temporary is written back over it.
        c.line("  G%d = %s" % (n, v2))
    c.line("END SUB")
    held = assign(x, x0)
    c.expect["in"] = b_text(p, assign(p, held))
    after = assign(x, assign(p, w))
    if c.place == "global" and x is p:
        after = assign(x, v2)
    place = {"var": "x", "global": "G%d" % n, "elem": "x(2)", "field": "g.v", "param": "q"}[c.place]
    if c.place == "global":
        c.module.append("GLOBAL G%d AS %s" % (n, x.decl))
    if c.place == "param":
        c.line("SUB M%d(BYREF q AS %s)" % (n, x.decl))
        c.line("  B%d q" % n)
        c.line("  " + c.out("q", "q"))
        c.expect["q"] = b_text(x, after)
        c.line("END SUB")
    c.line("SUB C%d" % n)
    if c.place in ("var", "param"):
        c.line("  LOCAL x AS %s" % x.decl)
    elif c.place == "elem":
        c.line("  DIM x(3) AS %s" % x.decl)
    elif c.place == "field":
        c.line("  LOCAL g AS GD_%s" % x.name)
        c.line("  g.pre = %s : g.post = %s" % (b_lit(x, x.guard), b_lit(x, x.guard)))
    target = "x" if c.place == "param" else place
    c.line("  %s = %s" % (target, b_lit(x, x0)))
    if c.place == "param":
        c.line("  M%d x" % n)
    else:
        c.line("  B%d %s" % (n, place))
    c.line("  " + c.out("out", target))
    c.expect["out"] = b_text(x, after)
    # What a BYREF QUAD parameter sees of the place afterwards.
    c.line("  RQ %s, %d" % (target, n))
    c.expect["seen"] = str(after)
    if c.place == "field":
        c.line("  " + c.out("pre", "g.pre"))
        c.line("  " + c.out("post", "g.post"))
        c.expect["pre"] = c.expect["post"] = b_text(x, x.guard)
    c.line("  " + c.out("done", "1"))
    c.line("END SUB")
    c.shown = "%s in, %s stored" % (b_text(x, held), w)


MAKERS = {"declare": make_declare, "export": make_callee, "codeptr": make_callee, "thread": make_thread,
          "basic": make_basic}
DIRECTIONS = ["declare", "export", "codeptr", "thread", "basic"]


def cells_of(direction):
    return {"declare": declare_cells, "export": lambda: callee_cells("export"),
            "codeptr": lambda: callee_cells("codeptr"), "thread": thread_cells, "basic": basic_cells}[direction]()


# ---------------------------------------------------------------------------
# Programs

C_PRELUDE = r"""/* Generated by tests/e2e/basic_boundary.py. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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
        lines += guard_type(k)[1]
    return lines


def basic_program(cells, dll):
    """The BASIC program of the cells and, for each of its lines (1-based),
    (cell, whether it is a boundary line) or None."""
    lines = ["' Generated by tests/e2e/basic_boundary.py: values of every kind across calls."]
    if dll:
        lines.insert(0, "#COMPILE DLL")
    lines += basic_types()
    owner = [None] * len(lines)
    for c in cells:
        for text in c.module:
            lines.append(text)
            owner.append((c, text.startswith("DECLARE")))
    lines += ["SUB RQ(BYREF p AS QUAD, BYVAL id AS LONG)", '  PRINT "C"; id; ".seen="; p', "END SUB"]
    owner += [None] * 3
    for c in cells:
        for text, boundary in c.routines:
            lines.append(text)
            owner.append((c, boundary))
    if not dll:
        lines += ["FUNCTION PBMAIN() AS LONG", "  LOCAL first AS QUAD", "  first = VAL(COMMAND$)"]
        lines += ["  IF first <= %d THEN C%d" % (c.id, c.id) for c in cells]
        lines += ['  PRINT "end"', "END FUNCTION"]
    owner += [None] * (len(lines) - len(owner))
    return "\n".join(lines) + "\n", owner


def c_dll(cells):
    lines = [C_PRELUDE] + c_structs()
    for c in cells:
        lines += c.c_top
    for c in cells:
        lines += c.c_call + c.c_callee
    return "\n".join(lines) + "\n"


def c_host(cells):
    lines = [C_PRELUDE, "#include <windows.h>"] + c_structs()
    for c in cells:
        lines += c.c_top
    for c in cells:
        lines += c.c_call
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

ERROR_LINE = re.compile(r"^[^:\n]*\.bas:(\d+):(\d+): error: (.*)$", re.M)


def names_kind(c, message):
    return c.kind.word.upper() in message.upper()


def number(cells):
    for i, c in enumerate(cells):
        c.id = i + 1
        c.module, c.routines, c.c_top, c.c_call, c.c_callee, c.expect = [], [], [], [], [], {}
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
        src = os.path.join(work, name + ".bas")
        with open(src, "w") as f:
            f.write(text)
        code, out, err = run([korvex, "-c", src, "-o", os.path.join(work, name + ".obj")], work, timeout=300)
        if code == 0:
            return left, problems
        found = ERROR_LINE.findall(err)
        if code != 1 or not found:
            return [], problems + ["compile of %s ended with %d: %s" % (name, code, err.strip()[:2000])]
        refused = set()
        for line, _, msg in found:
            line = int(line)
            who = owner[line - 1] if 0 < line <= len(owner) else None
            if who is None:
                return [], problems + ["%s: refusal outside every cell at line %d: %s" % (name, line, msg)]
            c, boundary = who
            if c.id in refused:
                continue
            refused.add(c.id)
            c.refusal = msg.strip()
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


def find_refusals(korvex, direction, work, jobs):
    """The cells of a direction that build (each kind probed alone: the
    compiler stops a routine at its first error) and the problems."""
    cells = cells_of(direction)
    counter = {}
    for c in cells:
        k = (c.kind.name, c.passing, c.place, c.other.name if c.other else "")
        counter[k] = counter.get(k, 0) + 1
        c.ordinal = counter[k]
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
    return cells, left, problems


def run_rounds(cmd, cells, cwd, limit_runs=40):
    """Runs the program, starting again after a cell that did not finish.
    Returns {cell id: {label: text}} and {cell id: what ended it}."""
    seen, ended = {}, {}
    ids = [c.id for c in cells]
    first = 0
    for _ in range(limit_runs):
        code, out, err = run(cmd + [str(first)], cwd, timeout=300)
        for line in out.replace("\r", "").split("\n"):
            m = re.match(r"^C(\d+)\.([\w.]+)=(.*)$", line)
            if m:
                seen.setdefault(int(m.group(1)), {})[m.group(2)] = m.group(3)
        pending = [i for i in ids if i >= first and "done" not in seen.get(i, {})]
        if not pending:
            return seen, ended
        stop = pending[0]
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
    elif any(c.c_callee for c in cells):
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
PROGRAMS = {"declare": ["declare"], "callback": ["codeptr"], "thread": ["thread", "basic"], "export": ["export"]}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--korvex", default=os.path.join(ROOT, "build", "korvex"))
    ap.add_argument("--work", default=None)
    ap.add_argument("--levels", default="0,2")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", default=None, choices=DIRECTIONS, help="one direction")
    ap.add_argument("--update", action="store_true", help="write the list of refusals anew")
    args = ap.parse_args()
    os.environ.setdefault("WINEPREFIX", os.path.join(ROOT, "build", "wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    korvex = os.path.abspath(args.korvex)
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="boundary-"))
    os.makedirs(work, exist_ok=True)
    levels = args.levels.split(",")
    directions = [args.only] if args.only else DIRECTIONS
    problems, refusals, sound, count, by = [], [], [], 0, {}
    built = {}
    for d in directions:
        cells, left, probs = find_refusals(korvex, d, work, args.jobs)
        problems += probs
        refusals += ["%s: %s" % (c.key(), c.refusal) for c in cells if c.refusal]
        sound += ["%s: %s" % (c.key(), c.refusal) for c in cells if c.sound]
        count += len(cells)
        for c in cells:
            by[(d, c.kind.name)] = by.get((d, c.kind.name), 0) + 1
        built[d] = left
    jobs = []
    for program, dirs in PROGRAMS.items():
        cells = [c for d in dirs if d in built for c in built[d]]
        if cells:
            jobs.append((program, cells))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for probs in pool.map(lambda j: build_and_run(korvex, j[0], j[1], levels, work), jobs):
            problems += probs
    if args.update:
        if args.only:
            raise SystemExit("--update writes the whole list: leave out --only")
        with open(REFUSALS, "w") as f:
            f.write("".join(r + "\n" for r in sound))
    else:
        want = set()
        if os.path.exists(REFUSALS):
            with open(REFUSALS) as f:
                want = {l.rstrip("\n") for l in f if l.strip()}
        if args.only:
            want = {w for w in want if w.startswith(args.only + " ")}
        for r in sorted(set(sound) - want):
            problems.append("refused, not in the list: " + r)
        for r in sorted(want - set(sound)):
            problems.append("in the list, not refused: " + r)
    for p in problems:
        print(p)
    print("%d cells (%s), %d refused, %d problems (programs in %s)"
          % (count, ", ".join("%s %d" % (d, sum(v for (dd, _), v in by.items() if dd == d)) for d in directions),
             len(refusals), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
