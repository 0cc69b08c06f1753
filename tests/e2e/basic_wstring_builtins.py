#!/usr/bin/env python3
"""Every BASIC text builtin given WSTRING values, against python's own
UTF-16: positions, lengths and results in UTF-16 units, as LEN counts them.

  basic_wstring_builtins.py [--korvex K] [--work DIR] [--levels 0,2]
                            [--jobs J] [--only BUILTIN]

A cell is one builtin (or one of the statements MID$ =, LSET, RSET and
REPLACE, or the LIKE operator) applied to WSTRING texts that hold
characters past ASCII and past U+FFFF (surrogate pairs), with positions
and counts before, inside and past the text. The WSTRING comes from a
LOCAL, an array element, a record field, a FUNCTION's result or a GLOBAL;
a second text is another WSTRING or an 8-bit literal. A cell prints a
number as it is, and a text with its LEN and the code of each of its units
(ASC at every position up to LEN), and the text itself when it holds no
line break.

What each cell should print comes from a model in this script, built on
python's UTF-16 (str.encode("utf-16-le")), not from korvex: a builtin given
a WSTRING works on the UTF-16 units of its texts; a text it gives is read
back as UTF-16, a surrogate without its partner (a pair cut in two) being
U+FFFD, one unit. The cells of one builtin make one program, built at every
level and run under wine; every cell must print what the model says, and no
cell may be refused. WINEPREFIX defaults to the build tree's prefix. The
last line gives the counts.
"""

import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # the check writes into its work folder only
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run, run_wine  # noqa: E402
from basic_checks import compile_refusals, parse_options  # noqa: E402

# ---------------------------------------------------------------------------
# The model: texts as lists of UTF-16 units
# ---------------------------------------------------------------------------


def units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [data[i] | data[i + 1] << 8 for i in range(0, len(data), 2)]


def is_high(u):
    return 0xD800 <= u <= 0xDBFF


def is_low(u):
    return 0xDC00 <= u <= 0xDFFF


def text_of(us):
    """The text a list of units stands for: pairs joined, a surrogate
    without its partner U+FFFD."""
    out, i = [], 0
    while i < len(us):
        u = us[i]
        if is_high(u) and i + 1 < len(us) and is_low(us[i + 1]):
            out.append(bytes([us[i] & 0xFF, us[i] >> 8, us[i + 1] & 0xFF, us[i + 1] >> 8]).decode("utf-16-le"))
            i += 2
            continue
        out.append("\ufffd" if is_high(u) or is_low(u) else chr(u))
        i += 1
    return "".join(out)


def clamp(n, limit):
    return 0 if n <= 0 else min(n, limit)


def offset(start):
    return start - 1 if start > 1 else 0


def left(t, n):
    return t[:clamp(n, len(t))]


def right(t, n):
    k = clamp(n, len(t))
    return t[len(t) - k:]


def mid(t, start, count=None):
    o = offset(start)
    if o >= len(t):
        return []
    if count is None:
        return t[o:]
    return t[o:o + clamp(count, len(t) - o)]


def find(t, p, at):
    for i in range(at, len(t) - len(p) + 1):
        if t[i:i + len(p)] == p:
            return i
    return -1


def instr(t, p, start=1):
    o = offset(start)
    if not p:
        return o + 1
    i = find(t, p, o)
    return i + 1 if i >= 0 else 0


def tally(t, p):
    if not p:
        return 0
    count, i = 0, 0
    while True:
        i = find(t, p, i)
        if i < 0:
            return count
        count += 1
        i += len(p)


def replace(t, p, r):
    if not p:
        return list(t)
    out, i = [], 0
    while i < len(t):
        if t[i:i + len(p)] == p:
            out += r
            i += len(p)
        else:
            out.append(t[i])
            i += 1
    return out


def verify(t, s):
    for i, u in enumerate(t):
        if u not in s:
            return i + 1
    return 0


def scan(t, s):
    for i, u in enumerate(t):
        if u in s:
            return i + 1
    return 0


def delete_at(t, o, count):
    if o >= len(t):
        return list(t)
    k = clamp(count, len(t) - o)
    return t[:o] + t[o + k:]


def strinsert(t, position, ins):
    o = min(position - 1 if position > 0 else 0, len(t))
    return t[:o] + ins + t[o:]


def fields(t, d):
    if not d:
        return [list(t)]
    out, start = [], 0
    while True:
        i = find(t, d, start)
        if i < 0:
            out.append(t[start:])
            return out
        out.append(t[start:i])
        start = i + len(d)


def parse(t, d, k):
    f = fields(t, d)
    return f[k - 1] if 1 <= k <= len(f) else []


TRIM = {32, 9, 13, 10, 12, 11}
CLIP = {32, 9, 13, 10}


def trim(t, lead, trail):
    b, e = 0, len(t)
    while lead and b < e and t[b] in TRIM:
        b += 1
    while trail and e > b and t[e - 1] in TRIM:
        e -= 1
    return t[b:e]


def upper(t):
    return [u - 32 if 97 <= u <= 122 else u for u in t]


def lower(t):
    return [u + 32 if 65 <= u <= 90 else u for u in t]


def mcase(t, mode):
    if mode == 1:
        return upper(t)
    if mode == 2:
        return lower(t)
    if mode != 3:
        return list(t)
    out, start = [], True
    for u in t:
        out.append(upper([u])[0] if start else lower([u])[0])
        start = u == 32
    return out


def clip(t):
    out, space = [], False
    body = t
    while body and body[0] in CLIP:
        body = body[1:]
    while body and body[-1] in CLIP:
        body = body[:-1]
    for u in body:
        if u in CLIP:
            space = True
            continue
        if space:
            out.append(32)
        space = False
        out.append(u)
    return out


def shrink(t, width):
    w = clamp(width, 8192)
    if w >= len(t):
        return list(t)
    dots = 3 if w > 2 else 0
    return t[:w - dots] + [46] * dots


def unwrap(t):
    out, last_space = [], True
    for u in t:
        if u in (13, 10):
            if last_space:
                continue
            u = 32
        out.append(u)
        last_space = u == 32
    return out


def wrap(t, width):
    """Lines of at most `width` units joined by CR LF: a full line breaks at
    its last space (dropped) or the space right after it, else the word is
    cut; existing line breaks stay."""
    if width < 1:
        return list(t)
    out, start, n = [], 0, len(t)
    while start < n:
        end = start
        while end < n and end - start < width and t[end] not in (13, 10):
            end += 1
        if end < n and t[end] in (13, 10):
            nxt = end + 1
            if t[end] == 13 and nxt < n and t[nxt] == 10:
                nxt += 1
            out += t[start:nxt]
            start = nxt
            continue
        if end == n:
            out += t[start:end]
            break
        cut, nxt = end, end
        if t[end] == 32:
            nxt = end + 1
        else:
            s = end
            while s > start and t[s - 1] != 32:
                s -= 1
            if s > start:
                cut, nxt = s - 1, s
        out += t[start:cut] + [13, 10]
        start = nxt
    return out


def justify(t, width, where):
    w = max(width, 0)
    if len(t) >= w:
        return t[:w]
    pad = w - len(t)
    before = 0 if where < 0 else pad if where > 0 else pad // 2
    return [32] * before + list(t) + [32] * (pad - before)


def like(t, p, fold):
    def one(pu, tu):
        if pu == 63:
            return True
        if pu == 35:
            return 48 <= tu <= 57
        if fold:
            return lower([pu]) == lower([tu])
        return pu == tu
    memo = {}

    def match(i, j):
        if (i, j) in memo:
            return memo[i, j]
        if j == len(p):
            r = i == len(t)
        elif p[j] == 42:
            r = match(i, j + 1) or (i < len(t) and match(i + 1, j))
        else:
            r = i < len(t) and one(p[j], t[i]) and match(i + 1, j + 1)
        memo[i, j] = r
        return r
    sys.setrecursionlimit(10000)
    return 1 if match(0, 0) else 0


def mid_statement(t, start, count, v):
    if start < 1 or start > len(t):
        return list(t)
    o = start - 1
    n = len(v) if count < 0 else min(count, len(v))
    n = min(n, len(t) - o)
    return t[:o] + v[:n] + t[o + n:]


# ---------------------------------------------------------------------------
# The cells
# ---------------------------------------------------------------------------

# The WSTRING texts: past ASCII (é, ü, €), past U+FFFF (😀, 𝄞), spaces,
# delimiters, and the empty text.
TEXTS = ["éaéb", "a😀b", "😀😀", "  é ü  ", "é,ü😀,b", "", "Ünï𝄞cödé€", "ab,,c😀,"]
# Second texts: searched for, delimiters, sets, inserts, patterns.
OTHERS = ["é", "b", "😀", ",", "", "ü😀", "a", "é😀"]
COUNTS = [-1, 0, 1, 2, 3, 5, 9]
WIDTHS = [-2, 0, 1, 3, 4, 6]
PATTERNS = ["a??b", "a?b", "*b", "?😀*", "é*", "*", "#", "É*"]
SOURCES = ["local", "element", "field", "result", "global"]


class Cell:
    def __init__(self, builtin, expression, expected, kind, text, statement=None):
        self.builtin = builtin
        self.expression = expression  # written over w1 (the WSTRING) and w2
        self.expected = expected      # a number, or a list of units
        self.kind = kind              # "n" or "t"
        self.text = text              # w1's text
        self.other = None             # w2's text, when the cell uses it
        self.statement = statement    # lines run before the text w1 is shown
        self.index = 0


def u(text):
    return units(text)


def lit(text):
    """The text as BASIC writes it: a literal, a line break joined as CHR$."""
    parts = re.split(r"(\r|\n)", text)
    written = ['"%s"' % p if p not in ("\r", "\n") else "CHR$(%d)" % ord(p) for p in parts if p]
    return " & ".join(written) if written else '""'


def cells_of(builtin):
    """The cells of one builtin. `w1` is the WSTRING under test; `w2` a
    second WSTRING holding the second text; `{o}` the second text written
    either as w2 or as an 8-bit literal."""
    out = []

    def add(expression, expected, kind, text, other=None, statement=None):
        c = Cell(builtin, expression, expected, kind, text, statement)
        c.other = other
        out.append(c)

    def with_other(fmt, fn, kind, pick=lambda i, t, o: True):
        for i, t in enumerate(TEXTS):
            for j, o in enumerate(OTHERS):
                if not pick(i, t, o):
                    continue
                second = "w2" if (i + j) % 2 else lit(o)
                add(fmt.replace("{o}", second), fn(u(t), u(o)), kind, t, o)

    def with_count(fmt, fn, kind, counts=COUNTS):
        for t in TEXTS:
            for n in counts:
                add(fmt.replace("{n}", str(n)), fn(u(t), n), kind, t)

    if builtin == "LEN":
        for t in TEXTS:
            add("LEN(w1)", len(u(t)), "n", t)
    elif builtin in ("LEFT$", "RIGHT$"):
        with_count(builtin + "(w1, {n})", left if builtin == "LEFT$" else right, "t")
    elif builtin == "MID$":
        with_count("MID$(w1, {n})", lambda t, n: mid(t, n), "t")
        for t in TEXTS:
            for s in (-1, 1, 2, 3, 9):
                for n in (-1, 0, 1, 2, 5):
                    add("MID$(w1, %d, %d)" % (s, n), mid(u(t), s, n), "t", t)
    elif builtin == "INSTR":
        with_other("INSTR(w1, {o})", lambda t, o: instr(t, o), "n")
        for t in TEXTS:
            for s in (-1, 1, 2, 3, 5, 12):
                for o in ("é", "😀", ""):
                    add("INSTR(%d, w1, %s)" % (s, lit(o)), instr(u(t), u(o), s), "n", t)
    elif builtin == "VERIFY":
        with_other("VERIFY(w1, {o})", verify, "n")
        for t in TEXTS:
            add('VERIFY(w1, "ébaü😀 ")', verify(u(t), u("ébaü😀 ")), "n", t)
    elif builtin == "TALLY":
        with_other("TALLY(w1, {o})", tally, "n")
    elif builtin == "SCAN$":
        with_other("SCAN$(w1, {o})", lambda t, o: [scan(t, o)] if scan(t, o) else [], "t")
    elif builtin == "STRREVERSE$":
        for t in TEXTS:
            add("STRREVERSE$(w1)", list(reversed(u(t))), "t", t)
    elif builtin == "STRDELETE$":
        for t in TEXTS:
            for s in (-1, 1, 2, 3, 4, 9):
                for n in (-1, 0, 1, 2, 5):
                    add("STRDELETE$(w1, %d, %d)" % (s, n), delete_at(u(t), offset(s), n), "t", t)
    elif builtin == "STRINSERT$":
        for t in TEXTS:
            for p in (-1, 1, 2, 3, 4, 9):
                for o in ("é", "😀"):
                    add("STRINSERT$(w1, %d, %s)" % (p, lit(o)), strinsert(u(t), p, u(o)), "t", t)
    elif builtin == "REMAIN$":
        with_count("REMAIN$(w1, {n})", lambda t, n: t[offset(n):] if offset(n) < len(t) else [], "t")
    elif builtin == "EXTRACT$":
        for t in TEXTS:
            for s in (-1, 1, 2, 3, 9):
                for n in (-1, 0, 1, 2, 5):
                    o = min(offset(s), len(u(t)))
                    add("EXTRACT$(w1, %d, %d)" % (s, n), u(t)[o:o + clamp(n, len(u(t)) - o)], "t", t)
    elif builtin == "REMOVE$":
        for t in TEXTS:
            for s in (-1, 1, 2, 3, 9):
                for n in (-1, 0, 1, 2, 5):
                    add("REMOVE$(w1, %d, %d)" % (s, n), delete_at(u(t), offset(s), n), "t", t)
    elif builtin == "RETAIN$":
        with_other("RETAIN$(w1, {o})", lambda t, o: o * tally(t, o), "t")
    elif builtin == "REPLACE$":
        with_other('REPLACE$(w1, {o}, "<ü>")', lambda t, o: replace(t, o, u("<ü>")), "t")
    elif builtin == "PARSE$":
        for t in TEXTS:
            for d in (",", "😀", "é", ""):
                for k in (0, 1, 2, 3, 4):
                    add("PARSE$(w1, %s, %d)" % (lit(d), k), parse(u(t), u(d), k), "t", t)
            add('PARSE$(w1, ",", 2, 1)', parse(u(t), u(","), 2), "t", t)
    elif builtin == "PARSECOUNT":
        with_other("PARSECOUNT(w1, {o})", lambda t, o: tally(t, o) + 1, "n")
        for t in TEXTS:
            add('SPLIT(w1, 0, ",")', tally(u(t), u(",")) + 1, "n", t)
    elif builtin in ("TRIM$", "LTRIM$", "RTRIM$"):
        lead, trail = builtin != "RTRIM$", builtin != "LTRIM$"
        for t in TEXTS:
            add(builtin + "(w1)", trim(u(t), lead, trail), "t", t)
    elif builtin in ("UCASE$", "LCASE$", "CLIP$", "UNWRAP$", "BUILD$"):
        fn = {"UCASE$": upper, "LCASE$": lower, "CLIP$": clip, "UNWRAP$": unwrap, "BUILD$": list}[builtin]
        for t in TEXTS + ["é\r\nü 😀\n\nb"]:
            add(builtin + "(w1)", fn(u(t)), "t", t)
    elif builtin == "MCASE$":
        with_count("MCASE$(w1, {n})", mcase, "t", counts=(0, 1, 2, 3))
    elif builtin == "SHRINK$":
        with_count("SHRINK$(w1, {n})", shrink, "t", counts=WIDTHS)
    elif builtin == "WRAP$":
        for t in TEXTS + ["éé ü😀 ab é😀é b", "ab\r\ncd é😀"]:
            for w in (-1, 1, 2, 3, 4, 7):
                add("WRAP$(w1, %d)" % w, wrap(u(t), w), "t", t)
    elif builtin in ("LSET$", "RSET$"):
        where = -1 if builtin == "LSET$" else 1
        with_count(builtin + "(w1, {n})", lambda t, n: justify(t, n, where), "t", counts=WIDTHS)
    elif builtin == "CSET$":
        with_other("CSET$(w1, {o} & \"..........\")", lambda t, o: justify(t, len(o) + 10, 0), "t")
        with_other("CSET(w1, {o} & \"......\")", lambda t, o: max(len(o) + 6 - len(t), 0) // 2, "n")
    elif builtin == "ASC":
        for t in TEXTS:
            add("ASC(w1)", u(t)[0] if u(t) else 0, "n", t)
            for p in (-1, 0, 1, 2, 3, 4, 9):
                add("ASC(w1, %d)" % p, u(t)[p - 1] if 1 <= p <= len(u(t)) else 0, "n", t)
    elif builtin == "STRING$":
        with_count("STRING$({n}, w1)", lambda t, n: [t[0] if t else 32] * max(n, 0), "t", counts=(0, 1, 3))
    elif builtin in ("LIKE", "ALIKE"):
        fold = builtin == "ALIKE"
        for t in TEXTS:
            for p in PATTERNS:
                add("%s(w1, %s)" % (builtin, lit(p)), like(u(t), u(p), fold), "n", t)
                add("(w1 %s %s)" % (builtin, lit(p)), like(u(t), u(p), fold), "n", t)
    elif builtin == "JOIN$":
        for t in TEXTS:
            for sep in ("😀", "é,", ""):
                lines = ["DIM a(2) AS WSTRING", "a(0) = w1 : a(1) = %s : a(2) = w1" % lit("ü😀")]
                add("JOIN$(a(), %s)" % lit(sep), u(t) + u(sep) + u("ü😀") + u(sep) + u(t), "t", t,
                    statement=lines)
    elif builtin == "MID$ =":
        for t in TEXTS:
            for s in (0, 1, 2, 3, 9):
                for n in (-1, 0, 1, 2):
                    for v in ("é", "😀x"):
                        add("w1", mid_statement(u(t), s, n, u(v)), "t", t,
                            statement=["MID$(w1, %d, %d) = %s" % (s, n, lit(v))])
    elif builtin in ("LSET", "RSET"):
        where = -1 if builtin == "LSET" else 1
        for t in TEXTS:
            for v in ("é", "😀", "ébaü😀xyz", ""):
                add("w1", justify(u(v), len(u(t)), where), "t", t, statement=["%s w1 = %s" % (builtin, lit(v))])
    elif builtin == "REPLACE":
        for t in TEXTS:
            for o in ("é", "😀", ","):
                add("w1", replace(u(t), u(o), u("<ü>")), "t", t,
                    statement=['REPLACE %s WITH "<ü>" IN w1' % lit(o)])
    else:
        raise SystemExit("no such builtin: " + builtin)
    return out


BUILTINS = ["LEN", "LEFT$", "RIGHT$", "MID$", "INSTR", "VERIFY", "TALLY", "SCAN$", "STRREVERSE$", "STRDELETE$",
            "STRINSERT$", "REMAIN$", "EXTRACT$", "REMOVE$", "RETAIN$", "REPLACE$", "PARSE$", "PARSECOUNT", "TRIM$",
            "LTRIM$", "RTRIM$", "UCASE$", "LCASE$", "CLIP$", "UNWRAP$", "BUILD$", "MCASE$", "SHRINK$", "WRAP$",
            "LSET$", "RSET$", "CSET$", "ASC", "STRING$", "LIKE", "ALIKE", "JOIN$", "MID$ =", "LSET", "RSET",
            "REPLACE"]


def source_lines(c):
    """Where the cell's WSTRING comes from: (lines of the cell routine that
    set w1 up, module lines). A statement changes a LOCAL."""
    source = "local" if c.statement and not c.builtin.endswith("$") else SOURCES[c.index % len(SOURCES)]
    text = lit(c.text)
    if source == "local":
        return ["LOCAL w1 AS WSTRING", "w1 = " + text], []
    if source == "element":
        return ["DIM e(3) AS WSTRING", "e(2) = " + text, "LOCAL w1 AS WSTRING", "w1 = e(2)"], []
    if source == "field":
        return ["LOCAL r AS TW", "r.w = " + text, "LOCAL w1 AS WSTRING", "w1 = r.w"], []
    if source == "result":
        return ["LOCAL w1 AS WSTRING", "w1 = R%d()" % c.index], \
               ["FUNCTION R%d() AS WSTRING" % c.index, "  FUNCTION = " + text, "END FUNCTION"]
    return ["LOCAL w1 AS WSTRING", "g%d = %s" % (c.index, text), "w1 = g%d" % c.index], \
           ["GLOBAL g%d AS WSTRING" % c.index]


def direct(c):
    """The expression the cell applies to its source itself (not a copy in
    w1): the builtin sees the element, field, result or GLOBAL as it is."""
    if c.statement:
        return c.expression
    source = SOURCES[c.index % len(SOURCES)]
    place = {"local": "w1", "element": "e(2)", "field": "r.w", "result": "R%d()" % c.index,
             "global": "g%d" % c.index}[source]
    return re.sub(r"\bw1\b", place, c.expression)


def program(cells):
    lines = ["' Generated: text builtins given WSTRING values, in UTF-16 units.",
             "TYPE TW", "  w AS WSTRING", "END TYPE",
             "SUB Show(BYVAL t AS WSTRING)",
             "  LOCAL i AS LONG",
             '  PRINT "|"; LEN(t); "|";',
             "  FOR i = 1 TO LEN(t)",
             '    PRINT ASC(t, i); ",";',
             "  NEXT",
             "  IF INSTR(t, CHR$(13)) = 0 AND INSTR(t, CHR$(10)) = 0 THEN PRINT \"|[\"; t; \"]\" ELSE PRINT \"|-\"",
             "END SUB"]
    for c in cells:
        setup, module = source_lines(c)
        lines += module
        lines.append("SUB C%d" % c.index)
        lines += ["  " + s for s in setup]
        if c.other is not None:
            lines += ["  LOCAL w2 AS WSTRING", "  w2 = " + lit(c.other)]
        lines += ["  " + s for s in (c.statement or [])]
        e = direct(c)
        if c.kind == "n":
            lines.append('  PRINT "C%d|"; %s' % (c.index, e))
        else:
            lines.append('  PRINT "C%d|"; LEN(%s);' % (c.index, e))
            lines.append("  Show %s" % e)
        lines.append("END SUB")
    lines.append("FUNCTION PBMAIN() AS LONG")
    lines += ["  C%d" % c.index for c in cells]
    lines.append('  PRINT "end"')
    lines.append("END FUNCTION")
    return "\n".join(lines) + "\n"


def expected(c):
    if c.kind == "n":
        return "C%d|%d" % (c.index, c.expected)
    shown = units(text_of(c.expected))  # what the text holds once read back
    t = text_of(c.expected)
    raw = "-" if "\r" in t or "\n" in t else "[%s]" % t
    return "C%d|%d|%d|%s|%s" % (c.index, len(shown), len(shown), "".join("%d," % x for x in shown), raw)


CELL_OUTPUT = re.compile(r"C(\d+)\|(.*?)\r\n(?=C\d+\||end\r\n)", re.S)


def run_builtin(korvex, builtin, levels, work_root):
    """Builds and runs the cells of one builtin. Returns (cells, problems)."""
    tag = re.sub(r"[^A-Za-z]", "", builtin).lower() + ("_statement" if " " in builtin or builtin in
                                                         ("LSET", "RSET", "REPLACE") else "")
    work = os.path.join(work_root, tag)
    os.makedirs(work, exist_ok=True)
    cells = cells_of(builtin)
    for i, c in enumerate(cells):
        c.index = i + 1
    text = program(cells)
    problem, refused = compile_refusals(korvex, work, tag, text)
    if problem:
        return cells, [problem]
    if refused:
        lines = text.split("\n")
        return cells, ["%s: refused at line %d (%s): %s" % (builtin, line, lines[line - 1].strip(), message)
                       for line, message in refused]
    problems = []
    for level in levels:
        exe = os.path.join(work, "%s_O%s.exe" % (tag, level))
        code, out, err = run([korvex, "-O" + level, "--verify-after-each-pass", tag + ".bas", "-o", exe], work,
                             timeout=600)
        if code != 0:
            problems.append("%s -O%s: compile failed: %s" % (builtin, level, err.strip()[:1000]))
            continue
        code, out, err = run_wine(exe, work, timeout=300)
        out = out.encode("latin-1").decode("utf-8", "replace")
        seen = {int(m.group(1)): "C%s|%s" % (m.group(1), m.group(2)) for m in CELL_OUTPUT.finditer(out)}
        for c in cells:
            want, got = expected(c), seen.get(c.index)
            if got is None:
                problems.append("%s -O%s: cell %d (%s) printed nothing (exit %d)" % (builtin, level, c.index,
                                                                                  direct(c), code))
                break
            if got != want:
                problems.append("-O%s %s with w1 = %r%s: printed %r, the model says %r"
                                % (level, direct(c), c.text, "" if c.other is None else ", w2 = %r" % c.other,
                                   got, want))
        if not out.endswith("end\r\n"):
            problems.append("%s -O%s: the program did not reach its end (exit %d)" % (builtin, level, code))
    return cells, problems


def main():
    args = parse_options(__doc__, lambda ap: ap.add_argument("--only", default=None, help="one builtin (LEFT$, ...)"))
    work = args.work or tempfile.mkdtemp(prefix="wstring-builtins-")
    builtins = [args.only] if args.only else BUILTINS
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda b: run_builtin(args.korvex, b, args.levels, work), builtins))
    problems, count = [], 0
    for cells, probs in results:
        problems += probs
        count += len(cells)
    for p in problems:
        print(p)
    print("%d cells, %d problems (programs in %s)" % (count, len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
