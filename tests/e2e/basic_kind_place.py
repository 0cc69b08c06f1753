#!/usr/bin/env python3
"""Every BASIC statement that stores or reads a value, over every kind of
place, checked against the plain assignment or comparison it stands for.

  basic_kind_place.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]
                      [--only STATEMENT] [--update]

A cell is one statement on one kind (BYTE ... VARIANT, the fixed texts
`STRING * 4`, `WSTRING * 4` and `STRINGZ * 4` among them) in one place (a
LOCAL variable, an array element, a record field, a GLOBAL, a BYREF
parameter, a FUNCTION's result inside the FUNCTION; the statements that
read, change and store back a place also take an element whose subscript
calls a FUNCTION, which must run once; the ARRAY statements take a LOCAL
array, a GLOBAL array and an array parameter; the statements that take a
place through a typed pointer also take `@pp`, an `X PTR` pointing at a
LOCAL, at a record field with a guard byte after it, at an array element
and at a BYREF parameter; FOR takes only those) with one value. Each cell
runs the statement on its place and then the equivalent assignment or comparison on a LOCAL of the same
kind (`INCR p, 2.5` against `r = r + 2.5`, `READ p` of `DATA 300` against
`r = 300`, `ARRAY SCAN` against a FOR loop of `=` tests, ...), and prints
both results and both ERR values; they must be the same, at every level.

A cell the compiler refuses must be refused at one of the cell's own lines;
the refusals are listed, with their messages, in basic_kind_place.refusals
beside this script, and a refusal that is not listed there (or one listed
that is no longer made) fails the check, so a change of what the compiler
refuses is seen and written down (--update writes the list anew).

The cells of one statement make one program: it is compiled, each refused
cell is taken out and the rest compiled again, until it builds; then it is
built at every level and run under wine. WINEPREFIX defaults to the build
tree's prefix. The last line gives the counts.
"""

import bisect
import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run, run_wine  # noqa: E402
from basic_checks import check_refusal_list, compile_refusals, parse_options  # noqa: E402

REFUSALS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "basic_kind_place.refusals")

# kind name, its declaration, its class
KINDS = [
    ("BYTE", "BYTE", "int"), ("WORD", "WORD", "int"), ("DWORD", "DWORD", "int"),
    ("INTEGER", "INTEGER", "int"), ("LONG", "LONG", "int"), ("QUAD", "QUAD", "int"),
    ("SINGLE", "SINGLE", "float"), ("DOUBLE", "DOUBLE", "float"), ("EXT", "EXT", "float"),
    ("CUR", "CUR", "cur"), ("STRING", "STRING", "text"), ("FIXED", "STRING * 4", "fixed"),
    ("WFIXED", "WSTRING * 4", "fixed"), ("ZTEXT", "STRINGZ * 4", "fixed"), ("VARIANT", "VARIANT", "variant"),
]
KIND = {k[0]: k for k in KINDS}
NUMERIC = ("int", "float", "cur")
PLACES = ["var", "elem", "field", "global", "byref", "result"]
# The statements that read a place, change it and store it back: they also
# take an element whose subscript has a side effect ("once": x(Pick()),
# Pick counting its calls in gpick), which must be evaluated once.
CHANGES_PLACE = ("INCR", "DECR", "SHIFT", "ROTATE", "BIT")
ARRAY_PLACES = ["var", "global", "byref"]
# A place reached through a typed pointer @pp: the pointer points at a
# LOCAL, a record field (a guard field after it must keep its value), an
# array element or a BYREF parameter; the statement writes through @pp and
# the rest reads the place pointed at as written plainly. The statements
# that take such a place, FOR among them (a counter through @pp only).
POINTER_PLACES = ["ptrvar", "ptrfield", "ptrelem", "ptrparam"]
POINTER_VIEW = {"ptrvar": "x", "ptrfield": "x.f", "ptrelem": "x(2)", "ptrparam": "x"}
POINTER_STATEMENTS = ("ASSIGN", "INCR", "FOR", "READ", "SWAP", "INPUT#", "GET#", "BIT")
# The end bounds of FOR 1 TO n: passes, and none.
FOR_ENDS = ["3", "-1"]
GUARD = "99"

# The values a cell stores, by class of kind: small, negative, fractions
# (rounding), past the narrow kinds, past the 64-bit integers.
VALUES = {
    "int": ["7", "-3", "2.5", "3.5", "70000", "1E20"],
    "float": ["7", "-2.5", "0.1", "1E20"],
    "cur": ["7", "-2.5", "0.00005", "1E20"],
    "text": ['"ab"', '"abcdef"', '""'],
    "fixed": ['"ab"', '"abcdef"', '""'],
    "variant": ["7", '"ab"', "2.5"],
}
# The amounts of INCR and DECR (a text place has none).
AMOUNTS = ["1", "2.5", "-2.5", "300", "1E20"]
# The values SHIFT LEFT by 2, ROTATE LEFT by 1 and BIT SET 3 change: ones
# whose top bit stays clear, so the change is r * 4, r * 2 and r OR 8 in
# every width (a BYTE first keeps 300 modulo 256).
INTEGER_CHANGES = ["7", "300"]
# Four elements of an array, for the ARRAY statements (unsorted, with a
# repeat) and the value each looks for or inserts.
ARRAY_VALUES = {
    "int": (["5", "2", "9", "2"], ["2", "2.5", "4"]),
    "float": (["5", "2.5", "-1", "2.5"], ["2.5", "3"]),
    "cur": (["5", "2.5", "-1", "2.5"], ["2.5", "3"]),
    "text": (['"pear"', '"fig"', '"apple"', '"fig"'], ['"fig"', '"kiwi"']),
    "fixed": (['"pear"', '"fig"', '"apple"', '"fig"'], ['"fig"', '"fig "', '"kiwi"']),
    "variant": (["5", "2", "9", "2"], ["2", "2.5"]),
}
# A value past the 64-bit integers comes from a GLOBAL DOUBLE set at run
# time, so that the store is made by the program, not refused as a constant
# out of range; DATA and WRITE # take it as written.
RUN_TIME = {"1E20": "gbig"}


def expr(v):
    return RUN_TIME.get(v, v)


def show(expr, cls):
    """A PRINT item that shows a value of the class whole."""
    if cls in ("text", "fixed"):
        return '"[" & %s & "]"; LEN(%s)' % (expr, expr)
    if cls == "variant":
        return '%s; " vt"; VARIANTVT(%s)' % (expr, expr)
    return expr


class Cell:
    """One statement on one kind in one place with one value: the lines of
    its routine(s), its module-level declarations, and its own name."""

    def __init__(self, stmt, kind, place, value):
        self.stmt, self.kind, self.place, self.value = stmt, kind, place, value
        self.index = 0
        self.lines = []
        self.module = []
        self.refusal = None
        self.stmt_at = []  # which of `lines` are the statement's own
        self.must_refuse = False  # the statement does not apply to the kind

    def key(self):
        return "%s %s %s %s" % (self.stmt, self.kind, self.place, self.value)


def place_parts(c, is_array=False):
    """(declarations in the cell routine, module declarations, the place as
    written where the statement runs, the routine the statement runs in:
    None for the cell routine itself, else (name, parameter text, argument,
    whether it is a FUNCTION whose result is the place))."""
    n = c.index
    decl = KIND[c.kind][1]
    if c.place in POINTER_PLACES:
        point = ["LOCAL pp AS %s PTR" % decl]
        if c.place == "ptrparam":
            # The pointer points at the parameter, in the routine of its own.
            return ["LOCAL x AS %s" % decl], [], "@pp", ("B%d" % n, "BYREF p AS %s" % decl, "x", False)
        place = POINTER_VIEW[c.place]
        first = {"ptrvar": "LOCAL x AS %s" % decl, "ptrfield": "LOCAL x AS G%s" % c.kind,
                 "ptrelem": "DIM x(3) AS %s" % decl}[c.place]
        guard = ["x.g = %s" % GUARD] if c.place == "ptrfield" else []
        return [first] + point + ["pp = VARPTR(%s)" % place] + guard, [], "@pp", None
    if is_array:
        if c.place == "var":
            return ["DIM x(3) AS %s" % decl], [], "x", None
        if c.place == "global":
            return ["DIM g%d(3) AS %s" % (n, decl)], ["GLOBAL g%d() AS %s" % (n, decl)], "g%d" % n, None
        return ["DIM x(3) AS %s" % decl], [], "p", ("B%d" % n, "BYREF p() AS %s" % decl, "x()", False)
    if c.place == "var":
        return ["LOCAL x AS %s" % decl], [], "x", None
    if c.place == "elem":
        return ["DIM x(3) AS %s" % decl], [], "x(2)", None
    if c.place == "field":
        return ["LOCAL x AS T%s" % c.kind], [], "x.f", None
    if c.place == "once":
        return ["DIM x(3) AS %s" % decl], [], "x(Pick())", None
    if c.place == "global":
        return [], ["GLOBAL g%d AS %s" % (n, decl)], "g%d" % n, None
    if c.place == "result":
        # The FUNCTION's result starts as the value given it, and what the
        # statement leaves there is what the call gives.
        return ["LOCAL x AS %s" % decl], [], "R%d" % n, ("R%d" % n, "seed AS %s" % decl, "x", True)
    return ["LOCAL x AS %s" % decl], [], "p", ("B%d" % n, "BYREF p AS %s" % decl, "x", False)


def build_cell(c, setup, stmt_lines, equiv, shown, ref_decls=(), is_array=False):
    """Writes the routine(s) of a cell. `setup` readies the place ({P}) and
    the reference (r), `stmt_lines` use the place only, `equiv` the
    reference only; `shown` is [(expression on the place side, expression
    on the reference side, class)]."""
    decls, module, p, body = place_parts(c, is_array)
    # Where the statement changes an element through a counted subscript,
    # the rest reads the element as written plainly, and the count must be
    # 1.
    view = p if body is None else "x"
    if c.place in POINTER_PLACES:
        view = POINTER_VIEW[c.place]
        if c.place == "ptrparam":
            stmt_lines = ["LOCAL pp AS %s PTR" % KIND[c.kind][1], "pp = VARPTR(p)"] + list(stmt_lines)
        if c.place == "ptrfield":
            shown = list(shown) + [("x.g", GUARD, "int")]
    if c.place == "once":
        view = "x(2)"
        setup = ["gpick = 0"] + list(setup)
        shown = list(shown) + [("gpick", "1", "int")]
    n = c.index
    out = []
    stmt_at = []
    if body is not None:
        name, param, arg, result = body
        decl = KIND[c.kind][1]
        out.append(("FUNCTION %s(%s) AS %s" % (name, param, decl)) if result else ("SUB %s(%s)" % (name, param)))
        if result:
            out.append("  %s = seed" % name)
        stmt_at += range(len(out), len(out) + len(stmt_lines))
        out += ["  " + s.replace("{P}", p) for s in stmt_lines]
        out.append("END FUNCTION" if result else "END SUB")
    out.append("SUB C%d" % n)
    out.append("  LOCAL e1 AS LONG, e2 AS LONG")
    out += ["  " + d for d in decls]
    out += ["  " + d for d in ref_decls]
    out += ["  " + s.replace("{P}", view) for s in setup]
    out.append("  ERRCLEAR")
    if body is not None:
        out.append(("  x = %s(x)" if body[3] else "  %s %s") % ((body[0],) if body[3] else (body[0], body[2])))
    else:
        stmt_at += range(len(out), len(out) + len(stmt_lines))
        out += ["  " + s.replace("{P}", p) for s in stmt_lines]
    out.append("  e1 = ERR : ERRCLEAR")
    out += ["  " + s.replace("{P}", view) for s in equiv]
    out.append("  e2 = ERR : ERRCLEAR")
    left = '; "~"; '.join(show(a.replace("{P}", view), k) for a, _, k in shown)
    right = '; "~"; '.join(show(b.replace("{P}", view), k) for _, b, k in shown)
    out.append('  PRINT "C%d|"; %s; "|"; %s; "|"; e1; "|"; e2' % (n, left, right))
    out.append("END SUB")
    c.lines = out
    c.module = module
    c.stmt_at = stmt_at


def scalar_cells(stmt):
    """The cells of a statement on each place of each kind."""
    for kind, _, cls in KINDS:
        if stmt == "MEMORY COPY" and cls in ("text", "variant"):
            continue  # a copy of a handle's bytes would share the text
        places = PLACES + (["once"] if stmt in CHANGES_PLACE else [])
        if stmt == "FOR":
            places = []
        if stmt in POINTER_STATEMENTS:
            places = places + POINTER_PLACES
        for place in places:
            if stmt == "FOR":
                values = FOR_ENDS if cls in NUMERIC else ["3"]
            elif stmt in ("INCR", "DECR"):
                values = AMOUNTS if cls in NUMERIC or cls == "variant" else ["1"]
            elif stmt in ("SHIFT", "ROTATE", "BIT"):
                values = INTEGER_CHANGES if cls == "int" else ["7"]
            elif stmt in ("MID", "LSET", "RSET"):
                values = ['"xy"']
            else:
                values = VALUES[cls]
            for v in values:
                yield Cell(stmt, kind, place, v)


def array_cells(stmt):
    for kind, _, cls in KINDS:
        for place in ARRAY_PLACES:
            if stmt == "ARRAY SORT":
                yield Cell(stmt, kind, place, "-")
            else:
                for v in ARRAY_VALUES[cls][1]:
                    yield Cell(stmt, kind, place, v)


def applies(stmt, cls):
    """Whether a statement has a meaning on a kind of the class."""
    if stmt in ("INCR", "DECR"):
        return cls not in ("text", "fixed")
    if stmt in ("SHIFT", "ROTATE", "BIT"):
        return cls == "int"
    if stmt == "FOR":
        return cls in NUMERIC
    if stmt in ("MID", "LSET", "RSET"):
        return cls in ("text", "fixed")
    if stmt == "PEEK":
        return cls in NUMERIC or cls == "text"  # PEEK(STRING, a) reads a STRING place's handle
    if stmt == "POKE":
        return cls in NUMERIC  # POKE STRING writes a handle: a number, never a text
    if stmt in ("GET#", "PUT#"):
        return cls != "variant"  # a VARIANT has no binary form in a file
    return True


# How a refusal names the statement (assignment has no word of its own).
STATEMENT_WORD = {"ASSIGN": None, "FOR": "FOR", "INPUT#": "INPUT #", "GET#": "GET #", "PUT#": "PUT #",
                  "MID": "MID$", "SELECT": "SELECT CASE"}


def names_statement_and_kind(c, message):
    """Whether a refusal names what it refuses: the statement's word and
    the kind (a refused declaration names the kind)."""
    up = message.upper()
    if c.place in POINTER_PLACES and "'@PP'" in up:
        return True  # a refusal of the place through the pointer names it
    word = STATEMENT_WORD.get(c.stmt, c.stmt)
    kind_word = KIND[c.kind][1]
    return kind_word in up and (word is None or word in up)


def elsewhere(c):
    """Whether the statement runs in a routine of its own (the one a BYREF
    parameter or a FUNCTION's result belongs to), where what it gives goes
    to a GLOBAL."""
    return c.place in ("byref", "result", "ptrparam")


def start_value(cls):
    return {"text": '"abc"', "fixed": '"abc"'}.get(cls, "4")


def make(c, ordinal, file_tag):
    """Fills in the lines of cell c (its number is `ordinal`)."""
    c.index = ordinal
    kind, decl, cls = KIND[c.kind]
    R = ["LOCAL r AS %s" % decl]
    v, s, n = c.value, c.stmt, ordinal
    one = [("{P}", "r", cls)]
    if not applies(s, cls):
        # The statement must be refused on this kind, at its own line.
        c.must_refuse = True
        stmt = {"INCR": "INCR {P}", "DECR": "DECR {P}", "SHIFT": "SHIFT LEFT {P}, 2", "ROTATE": "ROTATE LEFT {P}, 1",
                "BIT": "BIT SET {P}, 3", "FOR": "FOR {P} = 1 TO 2 : NEXT", "MID": 'MID$({P}, 2, 2) = %s' % v,
                "LSET": "LSET {P} = %s" % v, "RSET": "RSET {P} = %s" % v,
                "POKE": "POKE %s, VARPTR({P}), %s" % (decl, v),
                "PEEK": "PRINT PEEK(%s, VARPTR({P}))" % decl, "GET#": "GET #9, 1, {P}", "PUT#": "PUT #9, 1, {P}"}[s]
        build_cell(c, [], [stmt], [], [("e1", "e1", "int")])
        return c
    if s == "ASSIGN":
        build_cell(c, [], ["{P} = %s" % expr(v)], ["r = %s" % expr(v)], one, R)
    elif s in ("INCR", "DECR"):
        op = "+" if s == "INCR" else "-"
        start = start_value(cls)
        stmt = "%s {P}, %s" % (s, expr(v)) if cls in NUMERIC or cls == "variant" else "%s {P}" % s
        build_cell(c, ["{P} = %s : r = %s" % (start, start)], [stmt], ["r = r %s %s" % (op, expr(v))], one, R)
    elif s in ("SHIFT", "ROTATE", "BIT"):
        stmt, eq = {"SHIFT": ("SHIFT LEFT {P}, 2", "r = r * 4"), "ROTATE": ("ROTATE LEFT {P}, 1", "r = r * 2"),
                    "BIT": ("BIT SET {P}, 3", "r = r OR 8")}[s]
        build_cell(c, ["{P} = %s : r = %s" % (v, v)], [stmt], [eq], one, R)
    elif s == "FOR":
        build_cell(c, [], ["FOR {P} = 1 TO %s" % v, "NEXT"], ["FOR r = 1 TO %s" % v, "NEXT"], one, R)
    elif s == "SWAP":
        # The other operand is a LOCAL; where the statement runs in a
        # routine of its own, a GLOBAL.
        start, v = start_value(cls), expr(v)
        q = "q" if not elsewhere(c) else "gq%d" % n
        build_cell(c, ["%s = %s : {P} = %s" % (q, v, start), "r = %s : r2 = %s" % (start, v)],
                   ["SWAP {P}, %s" % q], ["t = r : r = r2 : r2 = t"], [("{P}", "r", cls), (q, "r2", cls)],
                   R + ["LOCAL r2 AS %s, t AS %s, q AS %s" % (decl, decl, decl)])
        if elsewhere(c):
            c.module.append("GLOBAL %s AS %s" % (q, decl))
    elif s == "READ":
        build_cell(c, [], ["DATA %s" % v, "READ {P}"], ["r = %s" % expr(v)], one, R)
    elif s == "INPUT#":
        # File numbers belong to the routine that opens them: the statement's
        # routine opens and closes its own.
        f = '"kp%s.txt"' % file_tag
        build_cell(c, ["OPEN %s FOR OUTPUT AS #9 : WRITE #9, %s : CLOSE #9" % (f, v)],
                   ["OPEN %s FOR INPUT AS #9" % f, "INPUT #9, {P}", "CLOSE #9"], ["r = %s" % expr(v)], one, R)
    elif s == "GET#":
        f = '"kp%s.bin"' % file_tag
        build_cell(c, ["src = %s" % expr(v), "IF LEN(DIR$(%s)) THEN KILL %s" % (f, f),
                       "OPEN %s FOR BINARY AS #9 : PUT #9, 1, src : CLOSE #9" % f]
                   + (["{P} = SPACE$(LEN(src))"] if cls == "text" else []),
                   ["OPEN %s FOR BINARY AS #9" % f, "GET #9, 1, {P}", "CLOSE #9"], ["r = src"], one,
                   R + ["LOCAL src AS %s" % decl])
    elif s == "PUT#":
        f = '"kp%s.bin"' % file_tag
        build_cell(c, ["{P} = %s" % expr(v), "IF LEN(DIR$(%s)) THEN KILL %s" % (f, f)]
                   + (["back = SPACE$(LEN({P}))"] if cls == "text" else []),
                   ["OPEN %s FOR BINARY AS #9" % f, "PUT #9, 1, {P}", "CLOSE #9"],
                   ["OPEN %s FOR BINARY AS #9 : GET #9, 1, back : CLOSE #9" % f, "r = {P}"],
                   [("back", "r", cls)], R + ["LOCAL back AS %s" % decl])
    elif s == "POKE":
        build_cell(c, [], ["POKE %s, VARPTR({P}), %s" % (decl, expr(v))], ["r = %s" % expr(v)], one, R)
    elif s in ("PEEK", "MEMORY COPY"):
        # Where the statement runs in a routine of its own, what it gets
        # goes to a GLOBAL.
        got = "got" if not elsewhere(c) else "gv%d" % n
        # A STRING place holds its text's handle, which STRPTR gives.
        got_decl, want, got_cls = ("QUAD", "STRPTR({P})", "int") if cls == "text" else (decl, "r", cls)
        stmt = ("%s = PEEK(%s, VARPTR({P}))" % (got, decl) if s == "PEEK"
                else "MEMORY COPY VARPTR({P}), VARPTR(%s), SIZEOF({P})" % got)
        build_cell(c, ["{P} = %s : r = %s" % (expr(v), expr(v))], [stmt], [], [(got, want, got_cls)],
                   R + ["LOCAL got AS %s" % got_decl])
        if elsewhere(c):
            c.module.append("GLOBAL %s AS %s" % (got, got_decl))
    elif s == "SELECT":
        # A VARIANT is probed with labels of what it holds: number labels
        # against a text raise 13.
        probe = '"abc"' if cls == "variant" and v.startswith('"') else start_value(cls)
        test = ["SELECT CASE {P}", "  CASE %s : k = 1" % probe, "  CASE IS > %s : k = 2" % probe,
                "  CASE ELSE : k = 3", "END SELECT"]
        if elsewhere(c):
            test = [t.replace(" k = ", " gk = ") for t in test]
        build_cell(c, ["{P} = %s : r = %s" % (expr(v), expr(v))], test,
                   ["IF r = %s THEN" % probe, "  k2 = 1", "ELSEIF r > %s THEN" % probe, "  k2 = 2", "ELSE",
                    "  k2 = 3", "END IF"],
                   [("gk" if elsewhere(c) else "k", "k2", "int")], R + ["LOCAL k AS LONG, k2 AS LONG"])
    elif s in ("MID", "LSET", "RSET"):
        start = start_value(cls)
        if s == "MID":
            stmt, eq = "MID$({P}, 2, 2) = %s" % v, "r = LEFT$(r, 1) & LEFT$(%s, LEN(r) - 1) & MID$(r, 4)" % v
        elif s == "LSET":
            stmt, eq = "LSET {P} = %s" % v, "r = LEFT$(%s & SPACE$(LEN(r)), LEN(r))" % v
        else:
            stmt, eq = "RSET {P} = %s" % v, "r = RIGHT$(SPACE$(LEN(r)) & %s, LEN(r))" % v
        build_cell(c, ["{P} = %s : r = %s" % (start, start)], [stmt], [eq], one, R)
    elif s.startswith("ARRAY"):
        elems, _ = ARRAY_VALUES[cls]
        fill = ["{P}(%d) = %s : a(%d) = %s" % (i, e, i, e) for i, e in enumerate(elems)]
        refs = ["DIM a(3) AS %s" % decl, "LOCAL i AS LONG, j AS LONG, m AS LONG, n AS LONG, t AS %s" % decl]
        every = [("{P}(%d)" % i, "a(%d)" % i, cls) for i in range(4)]
        if s == "ARRAY SCAN":
            build_cell(c, fill, ["ARRAY SCAN {P}(), %s, %s" % (v, "gn" if c.place == "byref" else "n")],
                       ["m = -1", "FOR i = 0 TO 3", "  IF a(i) = %s THEN m = i : EXIT FOR" % v, "NEXT"],
                       [("gn" if c.place == "byref" else "n", "m", "int")], refs, True)
        elif s == "ARRAY SORT":
            build_cell(c, fill, ["ARRAY SORT {P}()"],
                       ["FOR i = 0 TO 2", "  FOR j = 0 TO 2 - i",
                        "    IF a(j) > a(j + 1) THEN t = a(j) : a(j) = a(j + 1) : a(j + 1) = t", "  NEXT", "NEXT"],
                       every, refs, True)
        elif s == "ARRAY INSERT":
            build_cell(c, fill, ["ARRAY INSERT {P}(1), %s" % v],
                       ["FOR i = 3 TO 2 STEP -1", "  a(i) = a(i - 1)", "NEXT", "a(1) = %s" % v], every, refs, True)
    else:
        raise SystemExit("no cell form for " + s)
    return c


STATEMENTS = ["ASSIGN", "INCR", "DECR", "SHIFT", "ROTATE", "BIT", "FOR", "SWAP", "READ", "INPUT#", "GET#", "PUT#",
              "POKE", "PEEK", "MEMORY COPY", "SELECT", "MID", "LSET", "RSET", "ARRAY SCAN", "ARRAY SORT",
              "ARRAY INSERT"]


def cells_of(stmt):
    if stmt.startswith("ARRAY"):
        return list(array_cells(stmt))
    return list(scalar_cells(stmt))


def program_text(cells):
    """The whole program of a list of cells, and the ranges of lines
    (1-based, inclusive) each cell owns: [(first, last, cell, offset of
    `first` in the cell's own lines or None for its module lines)]."""
    lines = ["' Generated: every cell of one statement over kinds and places."]
    for kind, decl, cls in KINDS:
        lines += ["TYPE T%s" % kind, "  f AS %s" % decl, "END TYPE"]
        lines += ["TYPE G%s" % kind, "  f AS %s" % decl, "  g AS BYTE", "END TYPE"]
    lines.append("GLOBAL gk AS LONG, gn AS LONG, gbig AS DOUBLE, gpick AS LONG")
    lines += ["FUNCTION Pick() AS LONG", "  INCR gpick", "  FUNCTION = 2", "END FUNCTION"]
    spans = []
    for c in cells:
        if c.module:
            spans.append((len(lines) + 1, len(lines) + len(c.module), c, None))
            lines += c.module
    for c in cells:
        spans.append((len(lines) + 1, len(lines) + len(c.lines), c, 0))
        lines += c.lines
    lines.append("FUNCTION PBMAIN() AS LONG")
    lines.append("  gbig = 1E20")
    lines += ["  C%d" % c.index for c in cells]
    lines.append('  PRINT "end"')
    lines.append("END FUNCTION")
    return "\n".join(lines) + "\n", spans


DECLARATION = re.compile(r"^\s*(DIM|LOCAL|GLOBAL|SUB|FUNCTION)\b")


def refuse_until_built(korvex, cells, work, name):
    """Compiles the program, takes out each cell refused, again until it
    builds. A refusal must stand at the statement's own line, or at a
    declaration of the cell (a place the kind cannot have). Returns the
    cells left and the problems."""
    left = list(cells)
    problems = []
    for _ in range(len(cells) + 1):
        text, spans = program_text(left)
        problem, found = compile_refusals(korvex, work, name, text)
        if problem:
            return left, problems + [problem]
        if not found:
            return left, problems
        firsts = [sp[0] for sp in spans]
        refused = set()
        for line, msg in found:
            at = bisect.bisect_right(firsts, line) - 1
            if at < 0 or line > spans[at][1]:
                return left, problems + ["%s: refusal outside every cell at line %d: %s" % (name, line, msg)]
            first, _, c, offset = spans[at]
            if c.index in refused:
                continue
            refused.add(c.index)
            c.refusal = msg
            written = text.split("\n")[line - 1]
            own = offset is not None and (line - first) in c.stmt_at
            declaration = DECLARATION.match(written)
            if not own and not declaration:
                problems.append("%s: refused at a line that is not the statement's (%s): %s"
                                % (c.key(), written.strip(), c.refusal))
            elif not names_statement_and_kind(c, c.refusal) and not (declaration and KIND[c.kind][1] in
                                                                        c.refusal.upper()):
                problems.append("%s: the refusal does not name the statement and the kind: %s"
                                % (c.key(), c.refusal))
        left = [c for c in left if c.index not in refused]
    return left, problems + ["%s: refused with no cell left" % name]


def run_statement(korvex, stmt, levels, work_root):
    """Builds and runs the cells of one statement. Returns (all cells,
    list of problems)."""
    tag = re.sub(r"[^A-Za-z]", "", stmt).lower()
    work = os.path.join(work_root, tag)
    os.makedirs(work, exist_ok=True)
    cells = cells_of(stmt)
    for i, c in enumerate(cells):
        make(c, i + 1, tag)
    # The compiler stops at a routine's first error: the refusals are found
    # in one small program per kind and place, the rest built as one.
    left, problems = [], []
    groups = {}
    for c in cells:
        # The cells through a pointer declare nothing outside their own
        # routines: all of a statement's are probed as one program.
        groups.setdefault(("pointer",) if c.place in POINTER_PLACES else (c.kind, c.place), []).append(c)
    for group in groups.values():
        kept, probs = refuse_until_built(korvex, group, work, tag + "_probe")
        left += kept
        problems += probs
    for c in left:
        if c.must_refuse:
            problems.append("%s: accepted, but the statement does not apply to the kind" % c.key())
    left = [c for c in left if not c.must_refuse]
    text, _ = program_text(left)
    with open(os.path.join(work, tag + ".bas"), "w") as f:
        f.write(text)
    for level in levels:
        exe = os.path.join(work, "%s_O%s.exe" % (tag, level))
        code, out, err = run([korvex, "-O" + level, "--verify-after-each-pass", tag + ".bas", "-o", exe], work,
                             timeout=600)
        if code != 0:
            problems.append("%s -O%s: compile failed: %s" % (stmt, level, err.strip()[:1000]))
            continue
        code, out, err = run_wine(exe, work, timeout=300)
        seen = {}
        for line in out.replace("\r", "").split("\n"):
            m = re.match(r"^C(\d+)\|(.*)\|(.*)\|(.*)\|(.*)$", line)
            if m:
                seen[int(m.group(1))] = [x.strip() for x in m.groups()[1:]]
        for c in left:
            got = seen.get(c.index)
            if got is None:
                problems.append("%s -O%s: cell %s printed nothing (exit %d)" % (stmt, level, c.key(), code))
                break
            a, b, e1, e2 = got
            if a != b or e1 != e2:
                problems.append("-O%s %s: statement gives %s (ERR %s), the assignment %s (ERR %s)"
                                % (level, c.key(), a, e1, b, e2))
        if "end" not in out:
            problems.append("%s -O%s: the program did not reach its end (exit %d)" % (stmt, level, code))
    return cells, problems


def refusal_lines(cells):
    return ["%s: %s" % (c.key(), c.refusal) for c in cells if c.refusal]


def main():
    args = parse_options(__doc__, lambda ap: ap.add_argument(
        "--only", default=None, help="one statement (ASSIGN, INCR, ..., ARRAY SORT)"))
    korvex, levels = args.korvex, args.levels
    work = args.work or tempfile.mkdtemp(prefix="kind-place-")
    stmts = [args.only] if args.only else STATEMENTS
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda s: run_statement(korvex, s, levels, work), stmts))
    problems, refusals, count = [], [], 0
    for cells, probs in results:
        problems += probs
        refusals += refusal_lines(cells)
        count += len(cells)
    if args.update and args.only:
        raise SystemExit("--update writes the whole list: leave out --only")
    problems += check_refusal_list(REFUSALS, refusals, args.update,
                                   lambda line: not args.only or line.startswith(args.only + " "))
    for p in problems:
        print(p)
    print("%d cells, %d refused, %d problems (programs in %s)" % (count, len(refusals), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
