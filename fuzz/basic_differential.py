#!/usr/bin/env python3
"""Random BASIC programs compiled by korvex at several levels and compared.

  basic_differential.py [--count N] [--seed S] [--jobs J] [--keep DIR] [--levels 0,2,3]

There is no reference compiler for BASIC: each program is built by korvex at
every level given (each compile with --verify-after-each-pass), run under
wine, and every level's standard output and exit code must equal those of the
first level. What wine prints on standard error is kept with a failure but
never compared. A run that differs is run again: one that then agrees (wine
failing to start a process on a loaded machine) is counted as passed and
named on a line of its own. A program that differs, that korvex refuses or crashes on, or
whose run crashes or hangs, is kept under --keep (default
build/basic-differential) with the outputs of every level.

The programs are written as users write them: routines ("kernels") over fixed
and dynamic arrays of one and two dimensions (LONG, QUAD, DOUBLE, CUR and
STRING elements, bounds from 0, from 1 TO n and from equates), walked by
nested FOR loops counting up and down with STEP values and EXIT FOR, most
often reading an element of the walked row before and inside the inner loop
(`s = m(i, 1)` then `m(i, j) = m(i, j) + s`), by DO loops with counters and
by routines the arrays are passed to (which may REDIM PRESERVE them), with
TYPE records, SELECT CASE, GOSUB, BYREF calls of variables, elements and
fields, and string building. Each kernel returns a checksum of everything it
touched, which the main routine prints.

They are deterministic and stay within what the dialect defines: integers are
reduced with MOD so nothing overflows, DOUBLE and CUR values are halved on
every update so they stay small, floats are printed only as integers
(CLNG(d * 8)), texts are cut to a few characters, and subscripts stay within
their bounds (a few kernels make one out-of-range access on purpose, which
sets ERR, and fold ERR into their checksum).

WINEPREFIX defaults to the build tree's prefix (build/wineprefix). The last
line gives the counts: 'N passed, N failed'.
"""

import os
import random
import shutil
import sys
import tempfile

from differential import parse_arguments, run, run_batch

PRIME = 1000000007  # checksums are kept below it, so h * 31 + v never overflows
SMALL = 9973  # LONG values are kept below it
KINDS = ["LONG", "QUAD", "DOUBLE", "CUR", "STRING"]
LETTER = {"LONG": "L", "QUAD": "Q", "DOUBLE": "D", "CUR": "C", "STRING": "S"}
# The largest absolute value a place of each kind holds, for bounding the
# integer expressions that read it (a text is read by its length or a code).
KIND_BOUND = {"LONG": SMALL, "QUAD": PRIME, "DOUBLE": 100000, "CUR": 100000, "STRING": 255}
EXPR_LIMIT = 10 ** 9  # no intermediate integer value gets larger
FLOAT_TERM_LIMIT = 20000  # the integer added to a halved DOUBLE or CUR

HELPERS = """SUB AddTo(BYREF h AS QUAD, BYVAL v AS QUAD)
  h = (h * 31 + v MOD 1000000007) MOD 1000000007
END SUB

FUNCTION TextSum(BYVAL t AS STRING) AS QUAD
  LOCAL i AS LONG, v AS QUAD
  FOR i = 1 TO LEN(t)
    v = (v * 131 + ASC(t, i) * i) MOD 1000000007
  NEXT
  FUNCTION = v + LEN(t)
END FUNCTION
"""

RECORD = """TYPE Rec
  n AS LONG
  q AS QUAD
  c AS CUR
  d AS DOUBLE
  s AS STRING
END TYPE

SUB RecStep(BYREF r AS Rec, BYVAL k AS LONG)
  r.n = (r.n * 3 + k) MOD 9973
  r.q = (r.q * 31 + r.n) MOD 1000000007
  r.c = r.c * 0.5 + k
  r.d = r.d * 0.5 - k / 4
  r.s = RIGHT$(r.s + CHR$(65 + ABS(k) MOD 26), 6)
END SUB

FUNCTION RecSum(BYVAL r AS Rec) AS QUAD
  r.n = r.n + 1
  FUNCTION = ((r.n + r.q) MOD 1000000007 + CLNG(r.c * 100) + CLNG(r.d * 8) + TextSum(r.s)) MOD 1000000007
END FUNCTION
"""


def update_text(kind, place, e, extra, form):
    """The assignment that moves `place` of `kind` on by the integer
    expression `e` (and another place of its kind, `extra`, when given)."""
    if kind == "LONG":
        forms = ["(%s + %s) MOD 9973", "(%s * 3 + %s) MOD 9973", "(%s - %s) MOD 9973"]
        rhs = forms[form % 3] % (place, e)
        if extra:
            rhs = "(%s + %s * 2 + %s) MOD 9973" % (place, extra, e)
    elif kind == "QUAD":
        forms = ["(%s * 31 + %s) MOD 1000000007", "(%s + %s * 7919) MOD 1000000007", "(%s * 7 - %s) MOD 1000000007"]
        rhs = forms[form % 3] % (place, e)
        if extra:
            rhs = "(%s + %s MOD 9973 * 3 + %s) MOD 1000000007" % (place, extra, e)
    elif kind in ("DOUBLE", "CUR"):
        forms = ["%s * 0.5 + %s", "%s * 0.5 - %s", "%s / 2 + (%s) / 4"]
        rhs = forms[form % 3] % (place, e)
        if extra:
            rhs = "%s * 0.5 + %s * 0.25 + %s" % (place, extra, e)
    else:
        forms = ["RIGHT$(%s + CHR$(65 + ABS(%s) MOD 26), 6)", "LEFT$(CHR$(97 + ABS(%s) MOD 26) + %s, 5)",
                 "RIGHT$(%s + STR$((%s) MOD 100), 7)"]
        f = form % 3
        rhs = forms[f] % ((e, place) if f == 1 else (place, e))
        if extra:
            rhs = "RIGHT$(%s + LEFT$(%s, 2) + CHR$(65 + ABS(%s) MOD 26), 7)" % (place, extra, e)
    return "%s = %s" % (place, rhs)


def as_int(kind, place, rng):
    """An integer read of a place of `kind`, with its bound."""
    if kind in ("LONG", "QUAD"):
        return place, KIND_BOUND[kind]
    if kind in ("DOUBLE", "CUR"):
        return "CLNG(%s)" % place, KIND_BOUND[kind]
    return rng.choice(["LEN(%s)" % place, "ASC(%s + \"A\")" % place, "INSTR(%s, \"A\")" % place]), 255


def fold_value(kind, place):
    """The integer a place of `kind` adds to a checksum."""
    if kind in ("LONG", "QUAD"):
        return place
    if kind == "DOUBLE":
        return "CLNG(%s * 8)" % place
    if kind == "CUR":
        return "CLNG(%s * 100)" % place
    return "TextSum(%s)" % place


def checksum_text(kind, place, rng):
    """A statement folding `place` into the kernel's checksum h."""
    v = fold_value(kind, place)
    if rng.random() < 0.3:
        return "AddTo h, %s" % v
    return "h = (h * 31 + %s) MOD 1000000007" % v


def init_text(kind, place, a, b, c):
    """A first value for an element from its subscripts a and b."""
    if kind == "LONG":
        return "%s = (%s * 7 + %s * 3 + %d) MOD 9973" % (place, a, b, c)
    if kind == "QUAD":
        return "%s = (%s * 100003 + %s * 1009 + %d) MOD 1000000007" % (place, a, b, c * 1000)
    if kind == "DOUBLE":
        return "%s = %s * 0.5 + %s - %d" % (place, a, b, c % 7)
    if kind == "CUR":
        return "%s = %s * 1.25 - %s + %d" % (place, a, b, c % 5)
    return "%s = CHR$(65 + (%s * 3 + %s + %d) MOD 26) + STR$(%s)" % (place, a, b, c, b)


class Array:
    """An array of a kernel: its kind, and per dimension its bounds and the
    texts that say them (a literal, an equate, LBOUND/UBOUND, the kernel's
    parameter n)."""

    def __init__(self, name, kind, dims, dynamic, is_global):
        self.name, self.kind, self.dims = name, kind, dims  # dims: [(lo, hi)]
        self.dynamic, self.is_global = dynamic, is_global
        self.bound_texts = [({lo: [str(lo)]}, {hi: [str(hi)]}) for lo, hi in dims]

    def lo_texts(self, d):
        lo = self.dims[d][0]
        return self.bound_texts[d][0].get(lo, [str(lo)]) + ["LBOUND(%s%s)" % (self.name, self.dim_arg(d))]

    def hi_texts(self, d):
        hi = self.dims[d][1]
        return self.bound_texts[d][1].get(hi, [str(hi)]) + ["UBOUND(%s%s)" % (self.name, self.dim_arg(d))]

    def dim_arg(self, d):
        return ", %d" % (d + 1) if len(self.dims) > 1 else ""


class Kernel:
    """One FUNCTION Kn(BYVAL n AS LONG) AS QUAD of a program."""

    def __init__(self, prog, index):
        self.prog, self.rng, self.index = prog, prog.rng, index
        self.name = "K%d" % index
        self.n = self.rng.randint(2, 7)
        self.arrays = []
        self.scope = []  # the FOR and DO counters in force: (name, lowest, highest value)
        self.free_counters = ["i", "j", "k", "l", "w", "x", "y"]
        self.svars = set()  # the kinds whose scalar s<letter> is in use
        self.subroutines = []  # GOSUB targets: (label, lines)
        self.uses_record = False

    def pick(self, seq):
        return self.rng.choice(seq)

    def chance(self, p):
        return self.rng.random() < p

    # Arrays -------------------------------------------------------------

    def bound_choice(self, value):
        """An equate for a bound, sometimes: the text and the equate's name."""
        if value > 0 and self.chance(0.35):
            name = self.prog.equate(value)
            return name
        return str(value)

    def new_array(self, kind, rank):
        rng = self.rng
        name = "m%s%d" % (LETTER[kind].lower(), len(self.arrays) + 1)
        dims, texts = [], []
        is_global = rank == 2 and self.chance(0.2)
        dynamic = rank == 1 and self.chance(0.6)
        for _ in range(rank):
            lo = self.pick([0, 1, 1, 1, 0, 2, -2]) if rank == 2 else self.pick([0, 1, 1, 3, -3])
            if dynamic:
                lo = max(lo, 0)  # a negative lower bound is a constant one: the array is fixed
            size = rng.randint(2, 7) if rank == 2 else rng.randint(3, 12)
            if rank == 2 and self.chance(0.04):
                size = rng.randint(30, 70)  # a large one lives on the heap
            hi = lo + size - 1
            lo_text = str(lo) if lo != 1 else self.pick(["1", self.bound_choice(1)])
            hi_text = self.bound_choice(hi)
            dims.append((lo, hi))
            texts.append((lo_text, hi_text))
        if is_global:
            name = "g%d%s" % (self.index, name)
        arr = Array(name, kind, dims, dynamic, is_global)
        for d, (lo_text, hi_text) in enumerate(texts):
            arr.bound_texts[d][0][dims[d][0]] = [lo_text]
            arr.bound_texts[d][1][dims[d][1]] = [hi_text]
            if dims[d][1] == self.n:
                arr.bound_texts[d][1][self.n].append("n")
        bounds = ", ".join(t[1] if (lo == 0 and self.chance(0.6)) else "%s TO %s" % t
                           for t, (lo, _) in zip(texts, dims))
        decl = []
        if is_global:
            self.prog.globals.append("GLOBAL %s(%s) AS %s" % (name, bounds, kind))
        elif dynamic:
            decl.append("DIM %s() AS %s" % (name, kind))
            hi_text = "n" if dims[0][1] == self.n and self.chance(0.5) else texts[0][1]
            lo_text = texts[0][0]
            decl.append("REDIM %s(%s)" % (name, hi_text if dims[0][0] == 0 else "%s TO %s" % (lo_text, hi_text)))
        else:
            decl.append("DIM %s(%s) AS %s" % (name, bounds, kind))
        self.arrays.append(arr)
        return arr, decl

    # Counters and scope --------------------------------------------------

    def take_counter(self):
        return self.free_counters.pop(0)

    def give_back(self, counter):
        self.free_counters.insert(0, counter)

    def index_options(self, lo, hi, allow_const=True):
        opts = []
        for v, a, b in self.scope:
            for d in (0, 0, 0, 0, -1, 1, -2, 2):
                if a + d >= lo and b + d <= hi:
                    opts.append(v if d == 0 else "%s %s %d" % (v, "+" if d > 0 else "-", abs(d)))
        if allow_const or not opts:
            opts.append(str(self.rng.randint(lo, hi)))
        return opts

    def element(self, arr):
        return "%s(%s)" % (arr.name, ", ".join(self.pick(self.index_options(lo, hi)) for lo, hi in arr.dims))

    def for_header(self, var, arr, d, shrink_lo=0, shrink_hi=0):
        """A FOR over dimension d of arr (less shrink_lo at the bottom and
        shrink_hi at the top): the header and the counter's value range."""
        lo, hi = arr.dims[d][0] + shrink_lo, arr.dims[d][1] - shrink_hi
        lo_text = self.pick(arr.lo_texts(d))
        hi_text = self.pick(arr.hi_texts(d))
        if shrink_lo:
            lo_text = "%s + %d" % (lo_text, shrink_lo)
        if shrink_hi:
            hi_text = "%s - %d" % (hi_text, shrink_hi)
        return self.for_range(var, lo, hi, lo_text, hi_text)

    def for_range(self, var, lo, hi, lo_text, hi_text):
        r = self.rng.random()
        if r < 0.55:
            return "FOR %s = %s TO %s" % (var, lo_text, hi_text), (lo, hi)
        if r < 0.7:
            step = self.pick([2, 3])
            return "FOR %s = %s TO %s STEP %d" % (var, lo_text, hi_text, step), (lo, hi)
        step = self.pick([-1, -1, -1, -2])
        return "FOR %s = %s TO %s STEP %d" % (var, hi_text, lo_text, step), (lo, hi)

    def next_line(self, var):
        return "NEXT %s" % var if self.chance(0.3) else "NEXT"

    # Expressions ---------------------------------------------------------

    def int_atom(self, extra_places=()):
        """A bounded integer read: a counter, a scalar, an element, a constant."""
        r = self.rng.random()
        if r < 0.3 and self.scope:
            v, a, b = self.pick(self.scope)
            return v, max(abs(a), abs(b))
        if r < 0.45:
            return self.pick(["a0", "a1", "a2"]), SMALL
        if r < 0.7 and extra_places:
            kind, place = self.pick(list(extra_places))
            return as_int(kind, place, self.rng)
        if r < 0.85 and self.arrays:
            arr = self.pick(self.arrays)
            return as_int(arr.kind, self.element(arr), self.rng)
        if r < 0.9:
            return "q0", PRIME
        k = self.rng.randint(-20, 40)
        return (str(k) if k >= 0 else "(%d)" % k), abs(k)

    def int_expr(self, depth=0, extra_places=()):
        if depth > 1 or self.chance(0.35):
            return self.int_atom(extra_places)
        a, ba = self.int_expr(depth + 1, extra_places)
        b, bb = self.int_expr(depth + 1, extra_places)
        op = self.pick(["+", "-", "+", "*", "MOD", "\\", "*k"])
        if op == "*k":
            k = self.rng.randint(2, 13)
            if ba * k > EXPR_LIMIT:
                a, ba = "(%s MOD 9973)" % a, SMALL
            return "%s * %d" % (a, k), ba * k
        if op in ("MOD", "\\"):
            # A divisor kept from 0: its absolute value plus one.
            if bb > EXPR_LIMIT // 2:
                b, bb = "(%s MOD 9973)" % b, SMALL
            return "(%s %s (ABS(%s) + 1))" % (a, op, b), ba
        if op == "*":
            if ba * bb > EXPR_LIMIT:
                a, ba = "(%s MOD 97)" % a, 97
                if ba * bb > EXPR_LIMIT:
                    b, bb = "(%s MOD 9973)" % b, SMALL
            return "%s * %s" % (a, b), ba * bb
        if ba + bb > EXPR_LIMIT:
            return "(%s MOD 9973) %s (%s MOD 9973)" % (a, op, b), 2 * SMALL
        return "(%s %s %s)" % (a, op, b), ba + bb

    def step_expr(self, kind, extra_places=()):
        """The integer an update adds: small enough for DOUBLE and CUR."""
        e, bound = self.int_expr(0, extra_places)
        if kind in ("DOUBLE", "CUR") and bound > FLOAT_TERM_LIMIT:
            e = "(%s) MOD 9973" % e
        if bound > EXPR_LIMIT // 40:
            e = "(%s) MOD 9973" % e
        return e

    def update(self, kind, place, extra=None, reads=()):
        e = self.step_expr(kind, reads)
        return update_text(kind, place, e, extra, self.rng.randrange(3))

    def condition(self, reads=()):
        a, _ = self.int_expr(1, reads)
        b, _ = self.int_expr(1, reads)
        return "%s %s %s" % (a, self.pick(["<", ">", "=", "<>", "<=", ">="]), b)

    def svar(self, kind):
        self.svars.add(kind)
        return "s" + LETTER[kind]

    # Statements inside loops ---------------------------------------------

    def misc(self, depth, reads=()):
        """A statement of the kinds users sprinkle in loop bodies."""
        r = self.rng.random()
        if r < 0.22:
            v = self.pick(["a0", "a1", "a2"])
            e, _ = self.int_expr(0, reads)
            return ["%s = (%s * 7 + (%s) MOD 9973) MOD 9973" % (v, v, e)]
        if r < 0.3:
            e, _ = self.int_expr(0, reads)
            return ["q0 = (q0 * 131 + (%s) MOD 1000000007) MOD 1000000007" % e]
        if r < 0.4 and depth < 3:
            out = ["IF %s THEN" % self.condition(reads)]
            out += ["  " + s for s in self.misc(depth + 1, reads)]
            if self.chance(0.5):
                out.append("ELSE")
                out += ["  " + s for s in self.misc(depth + 1, reads)]
            return out + ["END IF"]
        if r < 0.5 and depth < 3:
            return self.select_case(depth, reads)
        if r < 0.57 and depth < 3:
            return self.gosub(reads)
        if r < 0.67:
            e, _ = self.int_expr(0, reads)
            return ["AddTo h, %s" % e]
        if r < 0.77 and self.arrays:
            return self.byref_call()
        if r < 0.85:
            e, _ = self.int_expr(1, reads)
            return ["t = RIGHT$(t + CHR$(65 + ABS(%s) MOD 26) + STR$(a1 MOD 10), 24)" % e]
        if r < 0.92:
            self.uses_record = True
            e, _ = self.int_expr(1, reads)
            return [self.pick(["RecStep r, (%s) MOD 9973" % e,
                               "r.n = (r.n + %s) MOD 9973" % e,
                               "r.c = r.c * 0.5 + (%s) MOD 9973" % e,
                               "r.s = RIGHT$(r.s + t, 6)"])]
        return ["INCR a%d" % self.rng.randrange(3)]

    def byref_call(self):
        """A BYREF call of a scalar, an element (lent as a copy) or a field."""
        arr = self.pick(self.arrays)
        kind = arr.kind
        self.prog.bumps.add(kind)
        r = self.rng.random()
        if r < 0.6:
            place = self.element(arr)
        elif r < 0.8:
            place = self.svar(kind)
        else:
            self.uses_record = True
            place = {"LONG": "r.n", "QUAD": "r.q", "DOUBLE": "r.d", "CUR": "r.c", "STRING": "r.s"}[kind]
        e, _ = self.int_expr(1)
        call = "Bump%s %s, (%s) MOD 9973" % (LETTER[kind], place, e)
        if self.chance(0.3):
            call = "CALL Bump%s(%s, (%s) MOD 9973)" % (LETTER[kind], place, e)
        return [call]

    def select_case(self, depth, reads):
        e, _ = self.int_expr(1, reads)
        k = self.rng.randint(3, 7)
        out = ["SELECT CASE (%s) MOD %d" % (e, k)]
        values = list(range(-k + 1, k))
        self.rng.shuffle(values)
        used = 0
        for _ in range(self.rng.randint(1, 3)):
            items = values[used:used + self.rng.randint(1, 2)]
            used += len(items)
            if not items:
                break
            label = ", ".join(str(v) for v in items)
            if self.chance(0.3):
                lo = self.rng.randint(-k, k)
                label += ", %d TO %d" % (lo, lo + self.rng.randint(0, 2))
            elif self.chance(0.15):
                label += ", IS > %d" % self.rng.randint(0, k)
            out.append("  CASE %s" % label)
            out += ["    " + s for s in self.misc(depth + 1, reads)]
        if self.chance(0.6):
            out.append("  CASE ELSE")
            out += ["    " + s for s in self.misc(depth + 1, reads)]
        return out + ["END SELECT"]

    def gosub(self, reads):
        label = "Sub%dx%d" % (self.index, len(self.subroutines) + 1)
        body = []
        for _ in range(self.rng.randint(1, 2)):
            body += self.misc(3, reads)
        if self.arrays and self.chance(0.6):
            arr = self.pick(self.arrays)
            if arr.kind != "STRING" or self.chance(0.5):
                place = self.element(arr)
                body.append(self.update(arr.kind, place, reads=reads))
        self.subroutines.append((label, body))
        return ["GOSUB %s" % label]

    # Blocks ---------------------------------------------------------------

    def row_walk(self, arr):
        """FOR i over the rows; read an element of row i; FOR j along row i,
        updating m(i, j) from s, its neighbours and the row's other elements."""
        (l1, h1), (l2, h2) = arr.dims
        kind = arr.kind
        i, j = self.take_counter(), self.take_counter()
        head, (a, b) = self.for_header(i, arr, 0)
        out = [head]
        self.scope.append((i, a, b))
        body = []
        s = self.svar(kind)
        reads = []
        if self.chance(0.8):
            col = self.pick(self.index_options(l2, h2))
            body.append("%s = %s(%s, %s)" % (s, arr.name, i, col))
            reads.append((kind, s))
        if self.chance(0.3):
            col = self.pick(self.index_options(l2, h2))
            v, _ = as_int(kind, "%s(%s, %s)" % (arr.name, i, col), self.rng)
            body.append("a1 = (a1 + %s) MOD 9973" % v)
        if self.chance(0.2):
            body += self.misc(1, reads)
        shrink_lo = 1 if (h2 > l2 and self.chance(0.3)) else 0
        head_j, (c, d) = self.for_header(j, arr, 1, shrink_lo=shrink_lo)
        body.append(head_j)
        self.scope.append((j, c, d))
        inner = []
        place = "%s(%s, %s)" % (arr.name, i, j)
        extra = None
        if shrink_lo and self.chance(0.7):
            extra = "%s(%s, %s - 1)" % (arr.name, i, j)
        elif self.chance(0.3):
            extra = "%s(%s, %s)" % (arr.name, i, self.pick(self.index_options(l2, h2)))
        elif reads and self.chance(0.5):
            extra = s
        row_reads = reads + [(kind, "%s(%s, %s)" % (arr.name, i, self.pick(self.index_options(l2, h2))))]
        inner.append(self.update(kind, place, extra, row_reads))
        twin = [x for x in self.arrays if x is not arr and x.dims == arr.dims]
        if twin and self.chance(0.6):
            other = self.pick(twin)
            inner.append(self.update(other.kind, "%s(%s, %s)" % (other.name, i, j), None,
                                     [(kind, place), (other.kind, "%s(%s, %s)" % (other.name, i, j))]))
        if self.chance(0.25):
            inner += self.misc(2, row_reads)
        if self.chance(0.25):
            inner.append("IF %s THEN EXIT FOR" % self.exit_condition(kind, place))
        if self.chance(0.25) and self.free_counters:
            inner += self.row_read_loop(arr, i)
        body += ["  " + x for x in inner]
        body.append(self.next_line(j))
        self.scope.pop()
        if self.chance(0.4):
            body.append("h = (h * 31 + %s) MOD 1000000007" % j)
        if self.chance(0.3):
            col = self.pick(self.index_options(l2, h2))
            body.append(self.update(kind, "%s(%s, %s)" % (arr.name, i, col), None, reads))
        if reads and self.chance(0.5):
            body.append(checksum_text(kind, s, self.rng))
        out += ["  " + x for x in body]
        out.append(self.next_line(i))
        self.scope.pop()
        self.give_back(j)
        self.give_back(i)
        return out

    def row_read_loop(self, arr, i):
        """An innermost loop that reads the row the loop around it writes."""
        k = self.take_counter()
        head, (a, b) = self.for_header(k, arr, 1)
        self.scope.append((k, a, b))
        place = "%s(%s, %s)" % (arr.name, i, k)
        v, _ = as_int(arr.kind, place, self.rng)
        line = "a2 = (a2 + %s * 3) MOD 9973" % v
        if self.chance(0.3):
            line = "a2 = (a2 + %s - %s) MOD 9973" % (v, k)
        self.scope.pop()
        self.give_back(k)
        return [head, "  " + line, self.next_line(k)]

    def exit_condition(self, kind, place):
        if kind in ("LONG", "QUAD"):
            return "%s MOD %d = %d" % (place, self.rng.randint(3, 9), self.rng.randint(0, 2))
        if kind in ("DOUBLE", "CUR"):
            return "%s > %d" % (place, self.rng.randint(0, 60))
        return "LEN(%s) > %d" % (place, self.rng.randint(3, 6))

    def elimination(self, arr):
        """Gaussian elimination's loops: for each pivot k, every row i below it
        takes a multiple of row k from column k on; the inner bounds follow
        the outer counters."""
        (l1, h1), (l2, h2) = arr.dims
        lo, hi = max(l1, l2), min(h1, h2)
        kind = arr.kind
        k, i, j = self.take_counter(), self.take_counter(), self.take_counter()
        s = self.svar(kind)
        hi_text = self.pick(arr.hi_texts(0)) if hi == h1 else self.pick(arr.hi_texts(1)) if hi == h2 else str(hi)
        out = ["FOR %s = %d TO %s - 1" % (k, lo, hi_text)]
        self.scope.append((k, lo, hi - 1))
        self.scope.append((i, lo + 1, h1))
        self.scope.append((j, lo, h2))
        pivot, below, row = ("%s(%s, %s)" % (arr.name, a, b) for a, b in ((k, k), (i, k), (k, j)))
        place = "%s(%s, %s)" % (arr.name, i, j)
        if kind in ("DOUBLE", "CUR"):
            factor = "%s = %s / (ABS(%s) + ABS(%s) + 1)" % (s, below, below, pivot)
            step = "%s = (%s - %s * %s) * 0.25" % (place, place, s, row)
        elif kind == "STRING":
            factor = "%s = LEFT$(%s, 3)" % (s, below)
            step = "%s = RIGHT$(%s + LEFT$(%s, 1) + %s, 6)" % (place, place, s, row)
        else:
            factor = "%s = %s MOD 97" % (s, below)
            step = "%s = (%s - %s * %s MOD 9973) MOD %s" % (place, place, s, row,
                                                             "9973" if kind == "LONG" else "1000000007")
        inner = [step]
        if self.chance(0.25):
            inner += self.misc(3, [(kind, place)])
        body = [factor, "FOR %s = %s TO %s" % (j, k, self.pick(arr.hi_texts(1)))] + ["  " + x for x in inner]
        body.append(self.next_line(j))
        if self.chance(0.3):
            body.append(checksum_text(kind, s, self.rng))
        out += ["  FOR %s = %s + 1 TO %s" % (i, k, self.pick(arr.hi_texts(0)))] + ["    " + x for x in body]
        out += ["  " + self.next_line(i), self.next_line(k)]
        del self.scope[-3:]
        for v in (j, i, k):
            self.give_back(v)
        return out

    def column_walk(self, arr):
        """FOR j over the columns, FOR i down them: m(i, j) from m(i - 1, j)."""
        (l1, h1), (l2, h2) = arr.dims
        j, i = self.take_counter(), self.take_counter()
        head, (c, d) = self.for_header(j, arr, 1)
        self.scope.append((j, c, d))
        shrink = 1 if h1 > l1 else 0
        head_i, (a, b) = self.for_header(i, arr, 0, shrink_lo=shrink)
        self.scope.append((i, a, b))
        place = "%s(%s, %s)" % (arr.name, i, j)
        extra = "%s(%s - 1, %s)" % (arr.name, i, j) if shrink else None
        inner = ["  " + self.update(arr.kind, place, extra, [(arr.kind, place)])]
        if self.chance(0.3):
            inner += ["  " + x for x in self.misc(2)]
        out = [head, "  " + head_i] + ["  " + x for x in inner] + ["  " + self.next_line(i), self.next_line(j)]
        self.scope.pop()
        self.scope.pop()
        self.give_back(i)
        self.give_back(j)
        return out

    def row_swap(self, arr):
        """Two rows exchanged element by element, as an elimination does."""
        (l1, h1), (l2, h2) = arr.dims
        j = self.take_counter()
        r1, r2 = self.rng.randint(l1, h1), self.rng.randint(l1, h1)
        head, (c, d) = self.for_header(j, arr, 1)
        if self.chance(0.5):
            body = ["  SWAP %s(%d, %s), %s(%d, %s)" % (arr.name, r1, j, arr.name, r2, j)]
        else:
            s = self.svar(arr.kind)
            body = ["  %s = %s(%d, %s)" % (s, arr.name, r1, j),
                    "  %s(%d, %s) = %s(%d, %s)" % (arr.name, r1, j, arr.name, r2, j),
                    "  %s(%d, %s) = %s" % (arr.name, r2, j, s)]
        self.give_back(j)
        return [head] + body + [self.next_line(j)]

    def walk_1d(self, arr):
        """A walk of a one-dimensional array: a running sum up or down."""
        (lo, hi), = arr.dims
        i = self.take_counter()
        shrink = 1 if hi > lo and self.chance(0.6) else 0
        up = self.chance(0.6)
        head, (a, b) = self.for_header(i, arr, 0, shrink_lo=shrink if up else 0, shrink_hi=0 if up else shrink)
        self.scope.append((i, a, b))
        place = "%s(%s)" % (arr.name, i)
        extra = None
        if shrink:
            extra = "%s(%s %s 1)" % (arr.name, i, "-" if up else "+")
        body = [self.update(arr.kind, place, extra, [(arr.kind, place)])]
        if self.chance(0.3):
            body.append("IF %s THEN EXIT FOR" % self.exit_condition(arr.kind, place))
        if self.chance(0.3):
            body += self.misc(1, [(arr.kind, place)])
        self.scope.pop()
        self.give_back(i)
        out = [head] + ["  " + x for x in body] + [self.next_line(i)]
        if self.chance(0.5):
            out.append("h = (h * 31 + %s) MOD 1000000007" % i)
        return out

    def do_walk(self, arr):
        """A DO loop with a counter of its own over the first dimension; over
        a matrix it reads the row, then walks it with FOR."""
        lo, hi = arr.dims[0]
        w = self.take_counter()
        step = self.pick([1, 1, 2])
        form = self.rng.randrange(4)
        out = ["%s = %s" % (w, self.pick(arr.lo_texts(0)))]
        hi_text = self.pick(arr.hi_texts(0))
        self.scope.append((w, lo, hi))
        body = []
        if len(arr.dims) == 2:
            s = self.svar(arr.kind)
            body.append("%s = %s(%s, %s)" % (s, arr.name, w, self.pick(self.index_options(*arr.dims[1]))))
            j = self.take_counter()
            head, (c, d) = self.for_header(j, arr, 1)
            self.scope.append((j, c, d))
            place = "%s(%s, %s)" % (arr.name, w, j)
            body += [head, "  " + self.update(arr.kind, place, s if self.chance(0.5) else None,
                                                [(arr.kind, s)]), self.next_line(j)]
            self.scope.pop()
            self.give_back(j)
        else:
            place = "%s(%s)" % (arr.name, w)
            body.append(self.update(arr.kind, place, None, [(arr.kind, place)]))
        if self.chance(0.3):
            subs = [w] + [str(lo) for lo, _ in arr.dims[1:]]
            # EXIT names the kind of loop it leaves: a WHILE is no DO.
            body.append("IF %s THEN EXIT %s" % (self.exit_condition(arr.kind, "%s(%s)" % (arr.name, ", ".join(subs))),
                                               "WHILE" if form == 3 else "DO"))
        if self.chance(0.3):
            body += self.misc(1)
        self.scope.pop()
        body.append(self.pick(["%s = %s + %d" % (w, w, step), "INCR %s" % w if step == 1 else "%s = %s + %d" % (
            w, w, step)]))
        if form == 0:
            out += ["DO WHILE %s <= %s" % (w, hi_text)] + ["  " + x for x in body] + ["LOOP"]
        elif form == 1:
            out += ["DO UNTIL %s > %s" % (w, hi_text)] + ["  " + x for x in body] + ["LOOP"]
        elif form == 2:
            out += ["DO"] + ["  " + x for x in body] + ["LOOP WHILE %s <= %s" % (w, hi_text)]
        else:
            out += ["WHILE %s <= %s" % (w, hi_text)] + ["  " + x for x in body] + ["WEND"]
        out.append("h = (h * 31 + %s) MOD 1000000007" % w)
        self.give_back(w)
        return out

    def array_call(self, arr):
        """The array passed to a routine of the program: scaled, summed,
        grown (a dynamic one), sorted."""
        kind = arr.kind
        letter = LETTER[kind]
        r = self.rng.random()
        e, _ = self.int_expr(1)
        if r < 0.35:
            self.prog.array_routines.add(kind)
            return ["Scale%s %s(), (%s) MOD 9973" % (letter, arr.name, e)]
        if r < 0.65:
            self.prog.array_routines.add(kind)
            return ["h = (h * 31 + Total%s(%s())) MOD 1000000007" % (letter, arr.name)]
        if r < 0.85 and arr.dynamic:
            self.prog.array_routines.add(kind)
            extra = self.rng.randint(1, 3)
            lo, hi = arr.dims[0]
            arr.dims[0] = (lo, hi + extra)
            return ["Grow%s %s(), %d" % (letter, arr.name, extra)]
        if arr.dynamic and self.chance(0.5):
            lo, hi = arr.dims[0]
            new_hi = max(lo, hi + self.rng.randint(-2, 3))
            arr.dims[0] = (lo, new_hi)
            return ["REDIM PRESERVE %s(%s TO %d)" % (arr.name, lo, new_hi)]
        return ["ARRAY SORT %s()%s" % (arr.name, self.pick(["", ", DESCEND"]))]

    def text_build(self):
        """A text built in a loop, then measured."""
        i = self.take_counter()
        n = self.rng.randint(3, 12)
        head, (a, b) = self.for_range(i, 1, n, "1", str(n))
        self.scope.append((i, a, b))
        e, _ = self.int_expr(1)
        piece = self.pick(["CHR$(65 + ABS(%s) MOD 26)" % e, "STR$((%s) MOD 1000)" % e,
                           "MID$(\"abcdefghij\", 1 + ABS(%s) MOD 10, 2)" % e])
        body = ["t = t + %s" % piece]
        if self.chance(0.5):
            body.append("IF LEN(t) > 30 THEN t = MID$(t, %d)" % self.rng.randint(2, 12))
        self.scope.pop()
        self.give_back(i)
        out = [head] + ["  " + x for x in body] + [self.next_line(i)]
        out.append(self.pick(["h = (h * 31 + TextSum(t)) MOD 1000000007",
                              "h = (h * 31 + LEN(t) + INSTR(t, \"A\")) MOD 1000000007",
                              "t = UCASE$(RIGHT$(t, 12))"]))
        return out

    def out_of_range(self, arr):
        """One subscript past the bounds, on purpose: ERR is set and the
        access skipped."""
        w = self.take_counter()
        self.give_back(w)
        hi = arr.dims[-1][1]
        idx = ", ".join([str(lo) for lo, _ in arr.dims[:-1]] + [w])
        s = self.svar(arr.kind)
        if self.chance(0.5):
            return ["%s = %d" % (w, hi + 1), "%s = %s(%s)" % (s, arr.name, idx), "h = (h * 31 + ERR) MOD 1000000007",
                    "ERRCLEAR"]
        return ["%s = %d" % (w, hi + 1), "%s(%s) = %s" % (arr.name, idx, s), "h = (h * 31 + ERR) MOD 1000000007",
                "ERRCLEAR"]

    def block(self):
        mats = [a for a in self.arrays if len(a.dims) == 2]
        vecs = [a for a in self.arrays if len(a.dims) == 1]
        r = self.rng.random()
        if mats and r < 0.42:
            return self.row_walk(self.pick(mats))
        square = [a for a in mats if min(a.dims[0][1], a.dims[1][1]) > max(a.dims[0][0], a.dims[1][0])]
        if square and r < 0.5:
            return self.elimination(self.pick(square))
        if mats and r < 0.56:
            return self.column_walk(self.pick(mats))
        if mats and r < 0.59:
            return self.row_swap(self.pick(mats))
        if r < 0.67 and vecs:
            return self.walk_1d(self.pick(vecs))
        if r < 0.75:
            return self.do_walk(self.pick(self.arrays))
        passable = [a for a in vecs if a.dims[0][0] >= 0]  # a negative lower bound is not passed
        if r < 0.84 and passable:
            return self.array_call(self.pick(passable))
        if r < 0.9:
            return self.text_build()
        if r < 0.92:
            return self.out_of_range(self.pick(self.arrays))
        out = []
        for _ in range(self.rng.randint(1, 3)):
            out += self.misc(0)
        return out

    def fill(self, arr):
        """Every element's first value, in nested FOR loops."""
        counters = [self.take_counter() for _ in arr.dims]
        out = []
        for depth, (v, d) in enumerate(zip(counters, range(len(arr.dims)))):
            head = "FOR %s = %s TO %s" % (v, self.pick(arr.lo_texts(d)), self.pick(arr.hi_texts(d)))
            out.append("  " * depth + head)
        subs = counters if len(counters) == 2 else counters + ["1"]
        place = "%s(%s)" % (arr.name, ", ".join(counters))
        out.append("  " * len(counters) + init_text(arr.kind, place, subs[0], subs[1], self.rng.randint(0, 50)))
        for depth in reversed(range(len(counters))):
            out.append("  " * depth + "NEXT")
        for v in reversed(counters):
            self.give_back(v)
        return out

    def sum_up(self, arr):
        """The checksum of every element, over the bounds the array has now."""
        counters = [self.take_counter() for _ in arr.dims]
        out = []
        for depth, v in enumerate(counters):
            d = depth
            out.append("  " * depth + "FOR %s = LBOUND(%s%s) TO UBOUND(%s%s)" % (
                v, arr.name, arr.dim_arg(d), arr.name, arr.dim_arg(d)))
        place = "%s(%s)" % (arr.name, ", ".join(counters))
        out.append("  " * len(counters) + checksum_text(arr.kind, place, self.rng))
        for depth in reversed(range(len(counters))):
            out.append("  " * depth + "NEXT")
        for v in reversed(counters):
            self.give_back(v)
        return out

    def text(self):
        rng = self.rng
        decls, body = [], []
        nmat = rng.choice([1, 1, 2, 2, 3])
        nvec = rng.choice([0, 1, 1, 2])
        kinds = [self.pick(KINDS + ["LONG", "LONG", "DOUBLE", "QUAD"]) for _ in range(nmat + nvec)]
        for k in range(nmat):
            if k and self.chance(0.5):
                # A twin of the first matrix: the same bounds, walked together.
                first = self.arrays[0]
                name = "m%s%d" % (LETTER[kinds[k]].lower(), k + 1)
                arr = Array(("g%d" % self.index if first.is_global else "") + name, kinds[k],
                            list(first.dims), False, first.is_global)
                arr.bound_texts = first.bound_texts
                bounds = ", ".join("%s TO %s" % (lo, hi) for lo, hi in first.dims)
                if arr.is_global:
                    self.prog.globals.append("GLOBAL %s(%s) AS %s" % (arr.name, bounds, arr.kind))
                else:
                    decls.append("DIM %s(%s) AS %s" % (arr.name, bounds, arr.kind))
                self.arrays.append(arr)
                continue
            arr, decl = self.new_array(kinds[k], 2)
            decls += decl
        for k in range(nvec):
            arr, decl = self.new_array(kinds[nmat + k], 1)
            decls += decl
        for arr in self.arrays:
            body += self.fill(arr)
        body.append("a0 = %d : a1 = %d : a2 = %d : q0 = %d" % (rng.randint(0, 99), rng.randint(0, 99),
                                                                 rng.randint(0, 99), rng.randint(0, 9999)))
        for _ in range(rng.randint(2, 6)):
            body += self.block()
        for arr in self.arrays:
            body += self.sum_up(arr)
        for kind in sorted(self.svars):
            body.append(checksum_text(kind, "s" + LETTER[kind], rng))
        body.append("h = (h * 31 + a0 + a1 * 3 + a2 * 7 + q0) MOD 1000000007")
        body.append("h = (h * 31 + TextSum(t) + ERR) MOD 1000000007")
        if self.uses_record:
            body.append("h = (h * 31 + RecSum(r)) MOD 1000000007")
        body.append("ERRCLEAR")
        body.append("FUNCTION = h")
        locals_ = ["i AS LONG", "j AS LONG", "k AS LONG", "l AS LONG", "w AS LONG", "x AS LONG", "y AS LONG",
                   "a0 AS LONG", "a1 AS LONG", "a2 AS LONG", "q0 AS QUAD", "h AS QUAD", "t AS STRING"]
        locals_ += ["s%s AS %s" % (LETTER[k], k) for k in sorted(self.svars)]
        if self.uses_record:
            self.prog.uses_record = True
            locals_.append("r AS Rec")
        lines = ["FUNCTION %s(BYVAL n AS LONG) AS QUAD" % self.name, "  LOCAL " + ", ".join(locals_)]
        lines += ["  " + x for x in decls + body]
        if self.subroutines:
            lines.append("  EXIT FUNCTION")
            for label, sub in self.subroutines:
                lines.append("%s:" % label)
                lines += ["  " + x for x in sub]
                lines.append("  RETURN")
        lines.append("END FUNCTION")
        return "\n".join(lines) + "\n"


def array_routines(kind):
    """Scale<k>, Total<k> and Grow<k>: routines taking an array of `kind`."""
    letter = LETTER[kind]
    scale = update_text(kind, "a(i)", "k + i", None, 0)
    return """SUB Scale%(l)s(a() AS %(k)s, BYVAL k AS LONG)
  LOCAL i AS LONG
  FOR i = LBOUND(a) TO UBOUND(a)
    %(scale)s
  NEXT
END SUB

FUNCTION Total%(l)s(a() AS %(k)s) AS QUAD
  LOCAL i AS LONG, h AS QUAD
  FOR i = UBOUND(a) TO LBOUND(a) STEP -1
    %(sum)s
  NEXT
  FUNCTION = h
END FUNCTION

SUB Grow%(l)s(a() AS %(k)s, BYVAL extra AS LONG)
  REDIM PRESERVE a(LBOUND(a) TO UBOUND(a) + extra)
END SUB
""" % {"l": letter, "k": kind, "scale": scale,
       "sum": "h = (h * 31 + %s) MOD 1000000007" % fold_value(kind, "a(i)")}


def bump_routine(kind):
    letter = LETTER[kind]
    return "SUB Bump%s(BYREF v AS %s, BYVAL k AS LONG)\n  %s\nEND SUB\n" % (
        letter, kind, update_text(kind, "v", "k", None, 1))


class Program:
    def __init__(self, rng):
        self.rng = rng
        self.equates = {}  # value -> name
        self.globals = []
        self.array_routines = set()
        self.bumps = set()
        self.uses_record = False

    def equate(self, value):
        if value not in self.equates:
            self.equates[value] = "%%N%d" % value
        return self.equates[value]

    def text(self):
        kernels = [Kernel(self, k + 1) for k in range(self.rng.randint(2, 5))]
        texts = [k.text() for k in kernels]
        parts = ["".join("%s = %d\n" % (name, value) for value, name in sorted(self.equates.items()))]
        if self.uses_record:
            parts.append(RECORD)
        parts += [g + "\n" for g in self.globals]
        parts.append(HELPERS)
        parts += [array_routines(k) for k in KINDS if k in self.array_routines]
        parts += [bump_routine(k) for k in KINDS if k in self.bumps]
        parts += texts
        main = ["FUNCTION PBMAIN() AS LONG", "  LOCAL v AS QUAD, total AS QUAD"]
        for k in kernels:
            main.append("  v = %s(%d)" % (k.name, k.n))
            main.append("  PRINT \"%s \"; v" % k.name)
            main.append("  total = (total * 7 + v) MOD 1000000007")
        main.append("  PRINT \"total \"; total")
        main.append("  FUNCTION = ABS(total MOD 100)")
        main.append("END FUNCTION")
        parts.append("\n".join(main) + "\n")
        return "\n".join(parts)


def generate(seed):
    return Program(random.Random(seed)).text()


def crash_cut(out):
    """A run's output without wine's report of a crash past its registers."""
    head, sep, report = out.partition("Unhandled exception:")
    if not sep:
        return out
    return head + sep + report.split("Stack dump:")[0]


def check(seed, levels, korvex):
    """Builds and runs one program at every level: (seed, fault or None,
    detail). A run that differs is run again with -O0's: a difference that
    does not come back (wine failing to start a process on a loaded
    machine) is no fault of the program, and its detail says so."""
    text = generate(seed)
    work = tempfile.mkdtemp(prefix="bdiff-")
    try:
        with open(os.path.join(work, "p.bas"), "w") as f:
            f.write(text)
        results = []
        for level in levels:
            exe = "p%s.exe" % level
            code, out, err = run([korvex, "-O%s" % level, "--verify-after-each-pass", "p.bas", "-o", exe], work)
            if code != 0:
                return seed, "korvex -O%s refused or failed (exit %d)" % (level, code), out + err
            # Standard output only: wine's own lines go to standard error.
            results.append((level,) + run(["wine", exe], work))
        base = results[0]
        if not base[2].startswith("K1 ") or "\ntotal " not in base[2]:
            base = (base[0],) + run(["wine", "p%s.exe" % base[0]], work)
            results[0] = base
            if not base[2].startswith("K1 ") or "\ntotal " not in base[2]:
                return seed, "-O%s run failed (exit %d)" % (base[0], base[1]), describe(results)
        for n, (level, code, got, _) in enumerate(results[1:], 1):
            if (code, got) == base[1:3]:
                continue
            again = (level,) + run(["wine", "p%s.exe" % level], work)
            if again[1:3] == base[1:3]:
                return seed, None, "-O%s differed once (exit %d), agreed when run again" % (level, code)
            results[n] = again
            return seed, "-O%s differs from -O%s (exit %d, %d)" % (level, base[0], again[1], base[1]), describe(results)
        return seed, None, ""
    finally:
        shutil.rmtree(work, ignore_errors=True)


def describe(results):
    return "".join("-O%s (exit %d):\n%sstandard error:\n%s" % (level, code, crash_cut(out), err)
                   for level, code, out, err in results)


def main():
    args = parse_arguments(__doc__, "0,2,3", "basic-differential", printable=True)
    if args.print:
        sys.stdout.write(generate(args.seed))
        return 0
    return run_batch(lambda s: check(s, args.levels, args.korvex), range(args.seed, args.seed + args.count), args.jobs,
                     args.keep, generate, ".bas")


if __name__ == "__main__":
    sys.exit(main())
