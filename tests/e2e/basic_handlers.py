#!/usr/bin/env python3
"""A BASIC error handler belongs to the block that armed it: every way out
of a TRY crossed with every handler form before and inside it, and every
jump into a TRY part or a FOR body.

  basic_handlers.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]

Ways out: each case is a routine whose TRY is left one way: END TRY after
the protected part, END TRY after an error went to its CATCH, EXIT and
ITERATE of every word the front end's table of them holds (kLoopWords in
frontend/basic/pb_control.cpp, read from the source, not copied here),
each from every kind of block that word reaches, GOTO outward, the RETURN
of a GOSUB, EXIT SUB, EXIT FUNCTION, RESUME label and RESUME NEXT (the
TRY standing in an ON ERROR handler). Before the TRY stands one handler
form: none, a TRY around the block that holds it, a TRY around it inside
that block, ON ERROR GOTO, or ON ERROR GOTO then ON ERROR GOTO 0; inside
it, before the way out, one more: none, a TRY still open at the way out,
ON ERROR GOTO or ON ERROR GOTO 0. After the way out a later error is
raised, and the handler that takes it must be the one the rule gives, as
worked out here: the TRY around when it is still open, else the ON ERROR
handler the last ON ERROR statement that ran chose (none after ON ERROR
GOTO 0), else the caller's TRY. An error in the protected part goes to
its own CATCH whatever ON ERROR statements ran in it. Each routine is
then called a second time to raise an error at once: its caller's TRY
must take it (a handler the first call left armed would take it). A word
of the table with no block written here fails the check, so a new one is
seen. The cases are batched into a few programs, each built at every
level and run under wine.

Jumps: GOTO, GOSUB, ON GOTO, ON GOSUB and RESUME label, each from before,
from after and from a sibling part into a TRY's protected part, its CATCH,
its FINALLY and a FOR body, and within each of them and outward from a
block inside them. A jump from outside a part or body into it must be
refused at the jump, naming its label and the block's line (RESUME may
enter a FOR body: the error it comes back from was raised there); the
others must build. Compiled only.

The last line gives the counts.
"""

import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from differential import run, run_wine  # noqa: E402
from basic_checks import compile_refusals, parse_options  # noqa: E402

CONTROL = os.path.join(ROOT, "frontend", "basic", "pb_control.cpp")

# ---------------------------------------------------------------------------
# Ways out
# ---------------------------------------------------------------------------

# The blocks EXIT and ITERATE leave, each holding the case's TRY: its lines
# before and after. Each makes one pass.
CONTAINERS = {
    "FOR": (["FOR i = 1 TO 1"], ["NEXT"]),
    "DO": (["DO", "  i = i + 1"], ["LOOP UNTIL i >= 1"]),
    "WHILE": (["WHILE i < 1", "  i = i + 1"], ["WEND"]),
    "SELECT": (["SELECT CASE i", "CASE ELSE"], ["END SELECT"]),
}
# What each test of the table's rows reaches, as block kinds above.
REACHES = {
    "is_for_loop": ["FOR"],
    "is_do_loop": ["DO"],
    "is_while_loop": ["WHILE"],
    "is_condition_loop": ["DO", "WHILE"],
    "is_select_block": ["SELECT"],
}

BEFORE = ["none", "around", "within", "onerr", "onerr0"]
INSIDE = ["none", "try", "onerr", "onerr0"]


def loop_words():
    """The rows of the front end's table of EXIT and ITERATE words: (word,
    the name of the test of what it reaches)."""
    with open(CONTROL) as f:
        text = f.read()
    at = text.index("kLoopWords[] = {")
    table = text[at:text.index("};", at)]
    return re.findall(r'\{"(\w+)",\s*(\w+),\s*"[^"]*"\}', table)


def ways_out(problems):
    """(name, where the TRY stands, the statement that leaves it): the
    place is None (the routine's body), a block kind, "gosub" or
    "handler"."""
    ways = [("END TRY", None, ""), ("CATCH", None, "ERROR 5"), ("GOTO", None, "GOTO Later"),
            ("RETURN", "gosub", "RETURN"), ("EXIT SUB", None, "EXIT SUB"), ("EXIT FUNCTION", None, "EXIT FUNCTION"),
            ("RESUME label", "handler", "RESUME Later"), ("RESUME NEXT", "handler", "RESUME NEXT")]
    for word, test in loop_words():
        kinds = REACHES.get(test)
        if kinds is None:
            problems.append("EXIT %s reaches blocks of %s, for which no block is written here" % (word, test))
            continue
        for verb in ("EXIT", "ITERATE"):
            if verb == "ITERATE" and test == "is_select_block":
                continue  # a SELECT has no next pass
            for kind in kinds:
                ways.append(("%s %s from %s" % (verb, word, kind), kind, "%s %s" % (verb, word)))
    return ways


def case_routine(n, way, before, inside):
    """The routine of case n and how it is called."""
    name, place, statement = way
    is_function = name == "EXIT FUNCTION"
    tag = 'PRINT "c%d|%%s "; ERR; ";"' % n
    header = ("FUNCTION C%d(BYVAL mode AS LONG) AS LONG" if is_function else "SUB C%d(BYVAL mode AS LONG)") % n
    trail = "END FUNCTION" if is_function else "END SUB"
    leave = "EXIT FUNCTION" if is_function else "EXIT SUB"

    case = ["TRY"]
    case += {"onerr": ["  ON ERROR GOTO Hi"], "onerr0": ["  ON ERROR GOTO 0"], "try": ["  TRY"]}.get(inside, [])
    if statement:
        case.append("    " + statement)
    if inside == "try":
        case += ["  CATCH", "    " + tag % "inner", "  END TRY"]
    case += ["CATCH", "  " + tag % "own", "END TRY"]
    guarded = {"onerr": ["ON ERROR GOTO Hb"], "onerr0": ["ON ERROR GOTO Hb", "ON ERROR GOTO 0"]}.get(before, [])
    if before == "within":
        guarded += ["TRY"] + ["  " + line for line in case] + ["CATCH", "  " + tag % "within", "END TRY"]
    else:
        guarded += case

    body = ["  LOCAL i AS LONG", "  IF mode = 0 THEN ERROR 78"]
    later = ["Later:", "  ERROR 77"]
    subroutine = []
    if place in CONTAINERS:
        opening, closing = CONTAINERS[place]
        flow = opening + ["  " + line for line in guarded] + closing
    elif place == "gosub":
        flow = ["GOSUB Sb"]
        subroutine = ["Sb:"] + ["  " + line for line in guarded] + ["  RETURN"]
    elif place == "handler":
        flow = ["ON ERROR GOTO Hr", "ERROR 3"]
        subroutine = ["Hr:", "  " + tag % "Hr", "  IF ERR <> 3 THEN RESUME NEXT"] + ["  " + line for line in guarded]
        subroutine += ["  RESUME NEXT"]
    else:
        flow = guarded
    flow = flow + later
    if before == "around":
        flow = ["TRY"] + ["  " + line for line in flow] + ["CATCH", "  " + tag % "outer", "END TRY"]
    body += ["  " + line for line in flow]
    body += ['  PRINT "c%d|after;"' % n, "  " + leave]
    body += subroutine
    body += ["Hb:", "  " + tag % "Hb", "  RESUME NEXT", "Hi:", "  " + tag % "Hi", "  RESUME NEXT"]
    call = "r = C%d(%%d)" % n if is_function else "CALL C%d(%%d)" % n
    return [header] + body + [trail], call


def expected(way, before, inside):
    """The reports of a case: its two calls, as the rule gives them."""
    name, place, _ = way
    reports = []
    handler = None  # the handler the last ON ERROR statement that ran chose
    if place == "handler":
        reports.append("Hr 3")
        handler = "Hr"
    handler = {"onerr": "Hb", "onerr0": None}.get(before, handler)
    handler = {"onerr": "Hi", "onerr0": None}.get(inside, handler)
    if name == "CATCH":
        reports.append("inner 5" if inside == "try" else "own 5")
    if name not in ("EXIT SUB", "EXIT FUNCTION"):
        # The TRY around stays open unless the way out leaves the routine
        # or the handler it stands in (RESUME): never here.
        taker = "outer" if before == "around" else handler or "caller"
        reports.append("%s 77" % taker)
        if taker != "caller":
            reports.append("after")
    reports.append("caller 78")
    return reports


def way_cases(problems):
    cases = []
    for way in ways_out(problems):
        for before in BEFORE:
            if before == "around" and way[1] == "handler":
                continue  # a TRY around the failing line would take its error
            for inside in INSIDE:
                cases.append((way, before, inside))
    return cases


def way_program(cases, first):
    lines, calls = [], []
    for k, (way, before, inside) in enumerate(cases):
        routine, call = case_routine(first + k, way, before, inside)
        lines += routine + [""]
        for mode in (1, 0):
            calls += ["  TRY", "    " + call % mode, "  CATCH", '    PRINT "c%d|caller "; ERR; ";"' % (first + k),
                      "  END TRY"]
    lines += ["FUNCTION PBMAIN() AS LONG", "  LOCAL r AS LONG"] + calls + ['  PRINT "end"', "END FUNCTION"]
    return "\n".join(lines) + "\n"


def check_ways(korvex, work, level, index, cases, first):
    name = "ways%d" % index
    with open(os.path.join(work, name + ".bas"), "w") as f:
        f.write(way_program(cases, first))
    exe = os.path.join(work, "%s_O%s.exe" % (name, level))
    code, _, err = run([korvex, "-O" + level, name + ".bas", "-o", exe], work, timeout=300)
    if code != 0:
        return ["%s -O%s: compile failed: %s" % (name, level, err.strip()[:2000])]
    code, out, _ = run_wine(exe, work, timeout=300)
    reports = {}
    for tag, value in re.findall(r"c(\d+)\|([^;]*);", out):
        reports.setdefault(int(tag), []).append(" ".join(value.split()))
    problems = [] if "end" in out else ["%s -O%s: the program did not reach its end (exit %d)" % (name, level, code)]
    for k, (way, before, inside) in enumerate(cases):
        want, got = expected(way, before, inside), reports.get(first + k, [])
        if got != want:
            problems.append("-O%s %s, %s before, %s inside (c%d): %s; the rule gives %s"
                            % (level, way[0], before, inside, first + k, got, want))
    return problems


# ---------------------------------------------------------------------------
# Jumps into blocks
# ---------------------------------------------------------------------------

JUMPS = {
    "GOTO": "GOTO {label}",
    "GOSUB": "GOSUB {label}",
    "ON GOTO": "ON k GOTO Elsewhere, {label}",
    "ON GOSUB": "ON k GOSUB Elsewhere, {label}",
    "RESUME": "RESUME {label}",
}
# The parts a jump may not enter from outside: the block's lines with the
# part's label (L) and a place (J) for a jump written inside the part, and
# a jump written in a sibling part (S).
PARTS = {
    "TRY part": ["TRY", "  J", "L:", "  IF k THEN", "    N", "  END IF", "CATCH", "  S", "END TRY"],
    "CATCH": ["TRY", "  S", "CATCH", "  J", "L:", "  IF k THEN", "    N", "  END IF", "END TRY"],
    "FINALLY": ["TRY", "  S", "FINALLY", "  J", "L:", "  IF k THEN", "    N", "  END IF", "END TRY"],
    "FOR body": ["FOR i = 1 TO 2", "  J", "L:", "  IF k THEN", "    N", "  END IF", "NEXT"],
}


def jump_program(jump):
    """A routine of every place a jump of kind `jump` stands in, towards
    each part: its lines, and the lines (1-based) that must be refused with
    the label each names and the line of its block."""
    lines = ["FUNCTION PBMAIN() AS LONG", "  LOCAL i AS LONG, k AS LONG", "  ON ERROR GOTO Elsewhere"]
    refused = {}
    for p, (part, shape) in enumerate(sorted(PARTS.items())):
        label = "P%d" % p
        write = "  " + JUMPS[jump].format(label=label)
        enters_for = part == "FOR body" and jump == "RESUME"
        lines.append(write)  # from before
        refused_here = [len(lines)]
        block_line = len(lines) + 1
        for row in shape:
            indent = row[:len(row) - len(row.lstrip())]
            word = row.strip()
            if word == "L:":
                lines.append(label + ":")
            elif word in ("J", "N"):
                lines.append("  " + indent + JUMPS[jump].format(label=label))  # within, and outward from a block
            elif word == "S":
                lines.append("  " + indent + JUMPS[jump].format(label=label))  # from a sibling part
                refused_here.append(len(lines))
            else:
                lines.append("  " + row)
        lines.append(write)  # from after
        refused_here.append(len(lines))
        if not enters_for:
            for at in refused_here:
                refused[at] = (label, block_line)
    lines += ["  EXIT FUNCTION", "Elsewhere:", "  RESUME NEXT", "END FUNCTION"]
    return "\n".join(lines) + "\n", refused


def check_jumps(korvex, work, jump):
    text, refused = jump_program(jump)
    problem, found = compile_refusals(korvex, work, "jumps_%s" % jump.replace(" ", "_").lower(), text)
    if problem:
        return [jump + ": " + problem], len(refused)
    problems = []
    got = {line: message for line, message in found}
    for line, (label, block_line) in sorted(refused.items()):
        message = got.get(line)
        if message is None:
            problems.append("%s at line %d into %s: built, not refused" % (jump, line, label))
        elif "'%s'" % label not in message or "line %d" % block_line not in message:
            problems.append("%s at line %d: refused without naming %s and line %d: %s"
                            % (jump, line, label, block_line, message))
    for line, message in sorted(got.items()):
        if line not in refused:
            problems.append("%s: line %d refused, a jump that may stand there: %s" % (jump, line, message))
    return problems, len(refused)


# ---------------------------------------------------------------------------

def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or tempfile.mkdtemp(prefix="basic-handlers-")
    os.makedirs(work, exist_ok=True)
    problems = []
    cases = way_cases(problems)
    batches, size = [], (len(cases) + 3) // 4
    for first in range(0, len(cases), size):
        batches.append((first, cases[first:first + size]))
    refusals = 0
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(check_ways, args.korvex, work, level, i, batch, first)
                for level in args.levels for i, (first, batch) in enumerate(batches)]
        jump_jobs = [pool.submit(check_jumps, args.korvex, work, jump) for jump in sorted(JUMPS)]
        for job in jobs:
            problems += job.result()
        for job in jump_jobs:
            found, count = job.result()
            problems += found
            refusals += count
    for p in problems:
        print(p)
    print("%d ways out crossed with the handler forms, %d programs per level, %d jumps into blocks refused, "
          "%d problems (programs in %s)" % (len(cases), len(batches), refusals, len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
