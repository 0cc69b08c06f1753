#!/usr/bin/env python3
"""One key for a name, and stores only into places that take them.

  basic_keys_places.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]
                       [--update]

Keys: every kind of definition that names a value (LOCAL, STATIC, DIM,
GLOBAL, a CONST of the routine, a parameter, a FUNCTION, the variable a
first store makes, a FOR counter) is written once with a type suffix and
used by its bare name, and once bare (AS LONG) and used with the suffix:
both spellings are one name, so the value stored by one is read by the
other. One program holds every pair; it is built at every level and run
under wine, and each pair's report must be what its definition says.

Places: every statement that stores into a named place is read from the
front end's statement table (the rows whose lowering reaches the
store-target lookup), and each is given an array written without its
subscript, a record, a CONST (of the routine and of the program) and an
equate (%N and $T). A BYREF argument is given the array and the record,
which are refused as the stores are; a constant given to it is lent as a
temporary copy, as a literal is, and must build. Each form is compiled alone, compile-only: it must be
refused at its own line, naming the place and saying what it is (an array,
a record, a constant), whichever check refuses it: the store-target lookup,
the statement's own check of its place's kind, or the conversion of the
value read from it. The statements that fill a whole array or store
through a place of their own (SPLIT, PARSE, READ$, CATCH, PROCESS) are
given the constants alone. A statement row that reaches the lookup and has
no form here fails the check, so a new statement is seen; the forms of
statements the scan of the table does not find (MID$, LSET, RSET, REPLACE,
GET #: they reach the lookup through helpers) are tried as well.

The refusals are listed in basic_keys_places.refusals beside this script;
one not listed there (or listed and no longer made) fails the check
(--update writes the list anew). The last line gives the counts.
"""

import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run, run_wine  # noqa: E402
from basic_checks import check_refusal_list, compile_refusals, parse_options  # noqa: E402

REFUSALS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "basic_keys_places.refusals")
FRONT_END = os.path.join(ROOT, "frontend", "basic")

# ---------------------------------------------------------------------------
# Keys: each definition kind, written one way and used the other
# ---------------------------------------------------------------------------

# (kind, module lines, routine lines, the value the report prints). "{d}"
# is the definition as written (with AS LONG where it takes one), "{w}"
# the name as the definition spells it, "{u}" the other spelling.
KEY_FORMS = [
    ("LOCAL", [], ["LOCAL {d}", "{u} = 6", "{u} = {u} + 1", "zzOut = {w}"], "7"),
    ("STATIC", [], ["STATIC {d}", "{u} = 5", "zzOut = {w} + {u}"], "10"),
    ("DIM", [], ["DIM {d}", "{u} = 4", "zzOut = {w} * {u}"], "16"),
    ("GLOBAL", ["GLOBAL {d}"], ["{u} = 8", "zzOut = {w} + 1"], "9"),
    ("CONST", [], ["CONST {d} = 11", "zzOut = {u}"], "11"),
    ("implicit", [], ["{d} = 12", "zzOut = {u}"], "12"),
    ("FOR counter", [], ["FOR {d} = 1 TO 4", "zzOut = zzOut + {u}", "NEXT"], "10"),
    ("parameter", ["FUNCTION zzP{n}(BYVAL {d}) AS LONG", "  {u} = {u} * 3", "  FUNCTION = {w}", "END FUNCTION"],
     ["zzOut = zzP{n}(5)"], "15"),
    ("FUNCTION result", ["FUNCTION {D}()", "  {U} = 21", "END FUNCTION"], ["zzOut = {D}()"], "21"),
    ("FUNCTION call", ["FUNCTION {D}(BYVAL k AS LONG)", "  FUNCTION = k * 2", "END FUNCTION"],
     ["zzOut = {U}(11)"], "22"),
]


def key_spellings(kind, n):
    """The two ways round: defined with the suffix and used bare, and
    defined bare (AS LONG where a declaration takes it) and used with it."""
    name = "zk%d" % n
    bare_def = name
    if kind in ("LOCAL", "STATIC", "DIM", "GLOBAL", "parameter"):
        bare_def = name + " AS LONG"
    routine = "Zf%d" % n
    bare_routine = routine + ("() AS LONG" if kind == "FUNCTION result" else "")
    return [("suffix", {"d": name + "&", "w": name + "&", "u": name, "D": routine + "&", "U": routine}),
            ("bare", {"d": bare_def, "w": name, "u": name + "&", "D": routine, "U": routine + "&"})]


def key_program():
    """The program of every key pair and what each prints."""
    module, main, expect = [], [], {}
    n = 0
    for kind, mod, body, value in KEY_FORMS:
        for way, names in key_spellings(kind, 0):
            n += 1
            spell = {k: v.replace("zk0", "zk%d" % n).replace("Zf0", "Zf%d" % n) for k, v in names.items()}
            fill = lambda line: line.replace("{n}", str(n)).format(**spell)
            header = [fill(l) for l in mod]
            if kind == "FUNCTION result" and way == "bare":
                header[0] = "FUNCTION Zf%d() AS LONG" % n
            module += header
            main += ["SUB zzK%d()" % n, "  LOCAL zzOut AS LONG"] + ["  " + fill(l) for l in body]
            main += ['  PRINT "%d|"; zzOut; ";"' % n, "END SUB"]
            expect[n] = ("%s %s" % (kind, way), value)
    calls = ["  zzK%d" % k for k in sorted(expect)]
    text = "\n".join(module + main + ["FUNCTION PBMAIN() AS LONG"] + calls + ['  PRINT "end"', "END FUNCTION"])
    return text + "\n", expect


def check_keys(korvex, levels, work):
    text, expect = key_program()
    problems = []
    with open(os.path.join(work, "keys.bas"), "w") as f:
        f.write(text)
    for level in levels:
        exe = os.path.join(work, "keys_O%s.exe" % level)
        code, _, err = run([korvex, "-O" + level, "keys.bas", "-o", exe], work, timeout=300)
        if code != 0:
            problems.append("keys -O%s: compile failed: %s" % (level, err.strip()[:1000]))
            continue
        code, out, _ = run_wine(exe, work, timeout=120)
        seen = {int(k): " ".join(v.split()) for k, v in re.findall(r"(\d+)\|([^;]*);", out)}
        for n, (what, value) in sorted(expect.items()):
            if seen.get(n) != value:
                problems.append("-O%s %s: gives %s, one name says %s" % (level, what, seen.get(n), value))
        if "end" not in out:
            problems.append("keys -O%s: the program did not reach its end (exit %d)" % (level, code))
    return problems, len(expect)


# ---------------------------------------------------------------------------
# Places: every statement that stores into a named place, on places that
# cannot take its value
# ---------------------------------------------------------------------------

# The front end's lookups of a statement's target: a lowering that calls
# one of them stores into a named place.
STORE_LOOKUPS = ("pb_find_store_var", "pb_check_store_target", "pb_assign_lhs", "pb_lib_read_target",
                 "pb_changed_place_open")

# How each such statement is written with the target X ("{x}"), keyed by
# the statement row's keyword; a keyword may be written in several forms.
STORE_FORMS = {
    "INCR": ["INCR {x}"],
    "DECR": ["DECR {x}, 2"],
    "SWAP": ["SWAP {x}, zzN"],
    "INPUT": ["INPUT {x}"],
    "LINE INPUT": ["LINE INPUT {x}"],
    "INPUT #": ["INPUT #1, {x}"],
    "LINE INPUT #": ["LINE INPUT #1, {x}"],
    "GET #": ["GET #1, , {x}"],
    "READ": ["READ {x}"],
    "FOR": ["FOR {x} = 1 TO 2 : NEXT"],
    "BIT": ["BIT SET {x}, 1", "BIT TOGGLE {x}, 2"],
    "SHIFT": ["SHIFT LEFT {x}, 1"],
    "ROTATE": ["ROTATE LEFT {x}, 1"],
    "LSET": ['LSET {x} = "a"'],
    "RSET": ['RSET {x} = "a"'],
    "MID$": ['MID$({x}, 1, 1) = "a"'],
    "REPLACE": ['REPLACE "a" WITH "b" IN {x}'],
    "ARRAY SCAN": ["ARRAY SCAN zzA(), 1, {x}"],
    "LET": ["LET {x} = 1"],
    "CLIPBOARD GET": ["CLIPBOARD GET {x}"],
}
# Rows that reach the lookup for a place of another form: a whole array
# (SPLIT, PARSE), the text READ$ # reads, CATCH's variable, a PROCESS's
# result. They are given the constants alone: an array is their place, or
# a record is refused as the statement reads it.
CONSTANT_FORMS = {
    "SPLIT": ['SPLIT "a,b", ",", {x}'],
    "PARSE": ['PARSE "a,b", ",", {x}'],
    "READ$": ['READ$ #1, 3, {x}'],
    "CATCH": ["TRY : zzN = 1 : CATCH {x} : END TRY"],
    "PROCESS": ["PROCESS GET PRIORITY TO {x}"],
}
# The other rows of TRY's lowering: its blocks, whose place is CATCH's.
WITHOUT_NAMED_PLACE = {"TRY", "END TRY", "FINALLY"}
# Stores that are no statement row of their own: the assignment, and a
# BYREF argument the routine called may change (the array and the record:
# a constant is lent as a copy).
OTHER_FORMS = {"assignment": ["{x} = 1", "{x} = {x} + 1"]}
LENT_FORMS = {"BYREF argument": ["zzBump {x}", "CALL zzBump({x})"]}
# The statements that take a whole record: a record is their place.
TAKES_RECORD = {"GET #"}

# The places: (name, declaration lines in the routine, module lines, the
# name, what a refusal must say it is and whether it says so first). The
# store-target lookup begins with what an array or a constant is; a record
# is refused by the check of the statement's kind or of the value, which
# says it is a record where it names the kind.
PLACES = [
    ("array", ["DIM zzArr(3) AS LONG"], [], "zzArr", "an array", True),
    ("record", ["LOCAL zzRec AS zzT"], [], "zzRec", "a record", False),
    ("routine CONST", ["CONST zzC = 3"], [], "zzC", "a constant", True),
    ("program CONST", [], ["CONST zzG = 4"], "zzG", "a constant", True),
    ("equate", [], ["%N = 5"], "%N", "a constant", True),
    ("text equate", [], ['$T = "t"'], "$T", "a constant", True),
]
CONSTANT_PLACES = [p for p in PLACES if p[4] == "a constant"]
OTHER_PLACES = [p for p in PLACES if p[4] != "a constant"]
# A numeric constant lent to zzBump's BYREF LONG: a copy the routine changes.
LENT_PLACES = [p for p in CONSTANT_PLACES if p[0] != "text equate"]


def table_text(name, start):
    with open(os.path.join(FRONT_END, name)) as f:
        text = f.read()
    at = text.index(start)
    return text[at:text.index("};", at)]


def store_rows():
    """The keywords of the statement rows whose lowering reaches a
    store-target lookup, read from the front end's sources."""
    rows = table_text("pb_stmt.cpp", "constexpr pb_statement_row kStatementRows[] = {")
    bodies = {}
    for source in os.listdir(FRONT_END):
        if source.endswith(".cpp"):
            with open(os.path.join(FRONT_END, source)) as f:
                text = f.read()
            for m in re.finditer(r"^comp_status (pb_\w+)\(", text, re.M):
                end = text.find("\n}\n", m.end())
                bodies[m.group(1)] = text[m.end():end]
    found = set()
    for keyword, lowering in re.findall(r'\{"([^"]+)",\s*\w+,\s*\w+,\s*(?:\w+<)?(pb_\w+)', rows):
        if any(lookup + "(" in bodies.get(lowering, "") for lookup in STORE_LOOKUPS):
            found.add(keyword)
    return found


def place_forms():
    """Every (statement, form, place) to try, and the rows without a form."""
    rows = store_rows()
    missing = sorted(r for r in rows if r.strip() not in WITHOUT_NAMED_PLACE and
                     not any(r.strip() == k or r.startswith(k + " ") for k in list(STORE_FORMS) + list(CONSTANT_FORMS)))
    forms = []
    statements = [(s, w, PLACES) for s, w in list(STORE_FORMS.items()) + list(OTHER_FORMS.items())]
    statements += [(s, w, CONSTANT_PLACES) for s, w in CONSTANT_FORMS.items()]
    statements += [(s, w, OTHER_PLACES) for s, w in LENT_FORMS.items()]
    for statement, written, places in sorted(statements):
        for form in written:
            for place in places:
                if place[0] == "record" and statement in TAKES_RECORD:
                    continue
                # "%N = 1" defines the equate (again): LET is its store.
                if place[3][0] in "%$" and statement == "assignment":
                    continue
                forms.append((statement, form, place))
    return forms, missing, len(rows)


def form_program(form, place):
    _, decls, module, name, _, _ = place
    lines = ["TYPE zzT", "  a AS LONG", "END TYPE", "SUB zzBump(BYREF v AS LONG)", "  v = v + 1", "END SUB"] + module
    lines += ["FUNCTION PBMAIN() AS LONG", "  LOCAL zzN AS LONG", "  DIM zzA(3) AS LONG"] + ["  " + d for d in decls]
    at = len(lines) + 1
    lines += ["  " + form.format(x=name), "  DATA 1", "END FUNCTION"]
    return "\n".join(lines) + "\n", at


def check_form(korvex, work, index, statement, form, place):
    """(problems, refusal line for the list) of one form on one place."""
    text, at = form_program(form, place)
    key = "%s: %s on %s" % (statement, form.format(x="X"), place[0])
    problem, found = compile_refusals(korvex, work, "p%d" % index, text)
    if problem:
        return [key + ": " + problem], None
    if not found:
        return [key + ": built, but the place cannot take the store"], None
    line, message = found[0]
    problems = []
    if line != at:
        problems.append("%s: refused at line %d, not at the store (line %d): %s" % (key, line, at, message))
    # Every refusal names the place: alone ('X'), or first of the operands
    # it names ('X, zzN' for a pair SWAP cannot exchange).
    _, _, _, name, says, first = place
    if not re.search(r"'%s(?:'|, )" % re.escape(name), message):
        problems.append("%s: the refusal does not name %s: %s" % (key, name, message))
    if not (message.startswith(says) if first else says in message):
        problems.append("%s: the refusal does not say it is %s: %s" % (key, says, message))
    return problems, "%s: %s" % (key, message.replace(place[3], "X"))


def check_lent(korvex, work, index, form, place):
    """A constant given to a BYREF parameter builds: it is lent a copy."""
    text, _ = form_program(form, place)
    problem, found = compile_refusals(korvex, work, "lent%d" % index, text)
    if problem or found:
        return ["BYREF argument: %s on %s: refused, but a constant is lent as a copy: %s"
                % (form.format(x="X"), place[0], problem or found[0][1])]
    return []


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or tempfile.mkdtemp(prefix="basic-keys-places-")
    os.makedirs(work, exist_ok=True)
    problems, keys = check_keys(args.korvex, args.levels, work)
    forms, missing, rows = place_forms()
    problems += ["statement %s stores into a named place and has no form here" % r for r in missing]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda f: check_form(args.korvex, work, f[0], *f[1]), enumerate(forms)))
        lent = [(form, place) for forms_of in LENT_FORMS.values() for form in forms_of for place in LENT_PLACES]
        for found in pool.map(lambda f: check_lent(args.korvex, work, f[0], *f[1]), enumerate(lent)):
            problems += found
    refusals = []
    for found, refusal in results:
        problems += found
        if refusal:
            refusals.append(refusal)
    problems += check_refusal_list(REFUSALS, refusals, args.update)
    for p in problems:
        print(p)
    print("%d key pairs, %d statement rows, %d place forms, %d refused, %d problems (programs in %s)"
          % (keys, rows, len(forms), len(refusals), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
