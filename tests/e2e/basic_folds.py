#!/usr/bin/env python3
"""A fold gives what its run-time form gives: the builtins that pick one of
their values, and ROUND of a CUR amount.

  basic_folds.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]

Picks: every entry of the front end's builtin table that picks one of its
values (the entries whose lowering asks the one rule of a pick's kind,
`choices_kind`, read from the front end's sources) is written for choices
of every kind (integers, floats, both, texts) and every pick (each choice,
and none), once with a constant index or constant conditions (the pick is
made while compiling) and once with variables holding the same values
(the pick is made at run time). Each result is given to a VARIANT, whose
type and text are printed: both forms must print the same, and what the
pick gives as worked out here (an integer, a DOUBLE when any choice is a
float, a text; 0, 0.0 or the empty text when nothing is picked). Choices
of a number and a text, and a condition that is a text, must be refused
in both forms at their line with one message. An entry of the table with
no writer here fails the check, so a new one is seen.

ROUND of a CUR amount: amounts at and beside the halves, negative ones and
the largest, to every count of places from -16 to 5 and to a whole
number, once folded (a constant amount and count) and once at run time
(variables), against the exact decimal rounded half away from zero; a
result past the CUR range is refused where it folds and raises error 6 at
run time.

Each program is built at every level and run under wine; the refusals
are compiled alone. The last line gives the counts.
"""

import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run, run_wine  # noqa: E402
from basic_checks import compile_refusals, parse_options  # noqa: E402

FRONT_END = os.path.join(ROOT, "frontend", "basic")

# ---------------------------------------------------------------------------
# Picks
# ---------------------------------------------------------------------------

# The choices of each kind, as written; the VARIANT type of a pick among
# them (20 a 64-bit integer, 5 a DOUBLE, 8 a text) and the text of each
# choice and of no pick as BASIC writes it.
CHOICES = {
    "integers": (["4", "7", "9"], 20, ["4", "7", "9"], "0"),
    "floats": (["2.5", "7.25", "0.5"], 5, ["2.5", "7.25", "0.5"], "0"),
    "both": (["4", "2.5", "9"], 5, ["4", "2.5", "9"], "0"),
    "texts": (['"a"', '"bb"', '"ccc"'], 8, ["a", "bb", "ccc"], ""),
}
# A choice of the other class, for the refusals.
MIXED = ['4', '"a"', '9']


def pick_writers():
    """How each picking builtin is written: (constant form, run-time form,
    setup of the run-time form's variables) of a pick `k` (None: none)
    among `choices`; `truth` writes a true condition."""
    def choose(choices, k, truth):
        index = 0 if k is None else k + 1
        body = ", ".join(choices)
        return "CHOOSE(%d, %s)" % (index, body), "CHOOSE(zi, %s)" % body, ["zi = %d" % index]

    def switch(choices, k, truth):
        # The conditions from the pick on are all true: the first one decides.
        conds = ["0" if k is None or j < k else truth for j in range(len(choices))]
        const = ", ".join("%s, %s" % (c, v) for c, v in zip(conds, choices))
        var = ", ".join("zc%d, %s" % (j, v) for j, v in enumerate(choices))
        return "SWITCH(%s)" % const, "SWITCH(%s)" % var, ["zc%d = %s" % (j, c) for j, c in enumerate(conds)]

    def iif(choices, k, truth):
        cond = truth if k == 0 else "0"
        body = ", ".join(choices[:2])
        return "IIF(%s, %s)" % (cond, body), "IIF(zc0, %s)" % body, ["zc0 = %s" % cond]

    return {"CHOOSE": (choose, 3), "SWITCH": (switch, 3), "IIF": (iif, 2)}


def picking_entries():
    """The names of the builtin table's rows whose lowering asks the rule of
    a pick's kind, read from the front end's sources."""
    asking, rows = set(), []
    for source in os.listdir(FRONT_END):
        if not source.endswith(".cpp"):
            continue
        with open(os.path.join(FRONT_END, source)) as f:
            text = f.read()
        for m in re.finditer(r"^comp_status (\w+)\(comp_status\* status, pb_builtin_args\* call", text, re.M):
            end = text.find("\n}\n", m.end())
            if "choices_kind(" in text[m.end():end]:
                asking.add(m.group(1))
        rows += re.findall(r'\{"([A-Z$]+)",\s*\d+,\s*[\w]+,\s*(\w+),', text)
    return sorted({name for name, entry in rows if entry in asking})


def pick_cells(writers):
    """(name, constant form, run-time form, setup, expected type, expected
    text) for every pick."""
    cells = []
    for name, (write, count) in sorted(writers.items()):
        for kind, (choices, vt, texts, none) in sorted(CHOICES.items()):
            for k in list(range(count)) + [None]:
                if name == "IIF" and k is None:
                    continue  # IIF always picks one of its two
                truth = "0.5" if len(cells) % 2 else "1"
                const, var, setup = write(choices[:count], k, truth)
                cells.append(("%s %s pick %s" % (name, kind, "none" if k is None else k + 1), const, var, setup, vt,
                              none if k is None else texts[k]))
    return cells


def pick_program(cells):
    lines = ["FUNCTION PBMAIN() AS LONG", "  LOCAL v AS VARIANT", "  LOCAL zi AS LONG",
             "  LOCAL zc0 AS DOUBLE, zc1 AS DOUBLE, zc2 AS DOUBLE"]
    for n, (_, const, var, setup, _, _) in enumerate(cells):
        lines += ["  v = %s" % const, '  PRINT "c%d|"; VARIANTVT(v); " "; VARIANT$(v); ";"' % n]
        lines += ["  " + s for s in setup]
        lines += ["  v = %s" % var, '  PRINT "r%d|"; VARIANTVT(v); " "; VARIANT$(v); ";"' % n]
    lines += ['  PRINT "end"', "END FUNCTION"]
    return "\n".join(lines) + "\n"


def refusal_cells(writers):
    """(name, constant form, run-time form, setup): choices of a number and
    a text, and a condition that is a text, refused in both forms."""
    cells = []
    for name, (write, count) in sorted(writers.items()):
        const, var, setup = write(MIXED[:count], 0, "1")
        cells.append(("%s number and text" % name, const, var, setup))
    cells.append(("SWITCH text condition", 'SWITCH(0, 5, "a", 6)', 'SWITCH(zc0, 5, "a", 6)', ["zc0 = 0"]))
    return cells


def check_refusal(korvex, work, index, cell):
    name, const, var, setup = cell
    messages = []
    for form, expr, lines in (("constant", const, []), ("run-time", var, setup)):
        body = ["FUNCTION PBMAIN() AS LONG", "  LOCAL zi AS LONG", "  LOCAL zc0 AS DOUBLE"] + ["  " + s for s in lines]
        at = len(body) + 1
        text = "\n".join(body + ["  PRINT %s" % expr, "END FUNCTION"]) + "\n"
        problem, found = compile_refusals(korvex, work, "refuse%d_%s" % (index, form[0]), text)
        if problem:
            return ["%s, %s form: %s" % (name, form, problem)]
        if not found or found[0][0] != at:
            return ["%s, %s form: not refused at its line: %s" % (name, form, found)]
        messages.append(found[0][1])
    if messages[0] != messages[1]:
        return ["%s: the forms are refused with two messages: %s / %s" % (name, messages[0], messages[1])]
    return []


# ---------------------------------------------------------------------------
# ROUND of a CUR amount
# ---------------------------------------------------------------------------

CUR_LOW, CUR_HIGH = -(1 << 63), (1 << 63) - 1
# Scaled amounts (the amount times 10000): halves and beside them at
# several places, negatives, the largest amounts.
AMOUNTS = [0, 49, 50, -50, 23350, -23350, 10050, -10050, 25000, -25000, 34999, 12345678, -12500000,
           5 * 10 ** 18, CUR_HIGH, -CUR_HIGH]
PLACES = list(range(-16, 6)) + [None]  # None: ROUND(c), a whole number


def cur_literal(scaled):
    sign = "-" if scaled < 0 else ""
    whole, fraction = divmod(abs(scaled), 10000)
    return "%s%d.%04d" % (sign, whole, fraction)


def cur_text(scaled):
    """A CUR amount as PRINT writes it: exact, trailing zeros dropped."""
    text = cur_literal(scaled).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def rounded(scaled, places):
    """The scaled amount rounded half away from zero to `places` decimal
    places (None: a whole number, as an integer); None past the CUR range."""
    step = 10 ** (4 - (0 if places is None else min(places, 4)))
    magnitude = abs(scaled)
    quotient, rest = divmod(magnitude, step)
    if 2 * rest >= step:
        quotient += 1
    if places is None:
        return str(quotient if scaled >= 0 else -quotient)
    value = quotient * step if scaled >= 0 else -quotient * step
    return cur_text(value) if CUR_LOW <= value <= CUR_HIGH else None


def round_cells():
    cells = []
    for scaled in AMOUNTS:
        for places in PLACES:
            count = "" if places is None else ", %d" % places
            var_count = "" if places is None else ", zp"
            cells.append(("ROUND(%s%s)" % (cur_literal(scaled), count),
                          "ROUND(CCUR(%s)%s)" % (cur_literal(scaled), count),
                          ["zc = %s" % cur_literal(scaled)] + ([] if places is None else ["zp = %d" % places]),
                          "ROUND(zc%s)" % var_count, rounded(scaled, places)))
    return cells


def round_program(cells):
    lines = ["FUNCTION PBMAIN() AS LONG", "  LOCAL zc AS CUR, zp AS LONG", "  ON ERROR GOTO Failed"]
    for n, (_, const, setup, var, expected) in enumerate(cells):
        if expected is not None:
            lines.append('  PRINT "c%d|"; %s; ";"' % (n, const))
        lines += ["  " + s for s in setup]
        lines.append('  PRINT "r%d|"; %s; ";"' % (n, var))
    lines += ['  PRINT "end"', "  EXIT FUNCTION", "Failed:", '  PRINT "E"; ERR; ";"', "  RESUME NEXT", "END FUNCTION"]
    return "\n".join(lines) + "\n"


def check_round_refusal(korvex, work, index, cell):
    name, const, _, _, _ = cell
    text = "FUNCTION PBMAIN() AS LONG\n  PRINT %s\nEND FUNCTION\n" % const
    problem, found = compile_refusals(korvex, work, "round_refuse%d" % index, text)
    if problem:
        return [name + ": " + problem]
    if not found or found[0][0] != 2 or not found[0][1].startswith("value out of range for CUR"):
        return ["%s: past the CUR range, and not refused as such where it folds: %s" % (name, found)]
    return []


# ---------------------------------------------------------------------------

def run_program(korvex, work, name, text, level):
    """The `tag|text;` reports of the program built at `level`, and whether
    it reached its end; a problem text when it did not build."""
    with open(os.path.join(work, name + ".bas"), "w") as f:
        f.write(text)
    exe = os.path.join(work, "%s_O%s.exe" % (name, level))
    code, _, err = run([korvex, "-O" + level, name + ".bas", "-o", exe], work, timeout=300)
    if code != 0:
        return None, "%s -O%s: compile failed: %s" % (name, level, err.strip()[:1000])
    code, out, _ = run_wine(exe, work, timeout=120)
    reports = {tag: " ".join(value.split()) for tag, value in re.findall(r"([a-z]\d+)\|([^;]*);", out)}
    reports["error"] = " ".join(re.findall(r"E\s*(\d+);", out))
    return reports, None if "end" in out else "%s -O%s: the program did not reach its end (exit %d)" % (name, level, code)


def check_picks(korvex, work, level, cells):
    reports, problem = run_program(korvex, work, "picks", pick_program(cells), level)
    if reports is None:
        return [problem]
    problems = [problem] if problem else []
    for n, (name, _, _, _, vt, text) in enumerate(cells):
        want = ("%d %s" % (vt, text)).strip()
        for form, tag in (("folded", "c%d" % n), ("run-time", "r%d" % n)):
            if reports.get(tag) != want:
                problems.append("-O%s %s, %s: gives %s, the pick gives %s" % (level, name, form, reports.get(tag), want))
    return problems


def check_round(korvex, work, level, cells):
    reports, problem = run_program(korvex, work, "round", round_program(cells), level)
    if reports is None:
        return [problem]
    problems = [problem] if problem else []
    past = sum(1 for cell in cells if cell[4] is None)
    if reports["error"] != " ".join(["6"] * past):
        problems.append("-O%s: the rounds past the CUR range raise %s, not error 6 each" % (level, reports["error"]))
    for n, (name, _, _, _, expected) in enumerate(cells):
        tags = [("folded", "c%d" % n), ("run-time", "r%d" % n)] if expected is not None else []
        for form, tag in tags:
            if reports.get(tag) != expected:
                problems.append("-O%s %s, %s: gives %s, the exact decimal gives %s"
                                % (level, name, form, reports.get(tag), expected))
    return problems


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or tempfile.mkdtemp(prefix="basic-folds-")
    os.makedirs(work, exist_ok=True)
    writers = pick_writers()
    entries = picking_entries()
    problems = ["builtin %s picks one of its values and has no writer here" % e for e in entries if e not in writers]
    problems += ["%s has a writer here but no entry of the table asks the rule of a pick's kind" % w
                 for w in writers if w not in entries]
    picks, rounds, refusals = pick_cells(writers), round_cells(), refusal_cells(writers)
    past = [cell for cell in rounds if cell[4] is None]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(check_picks, args.korvex, work, level, picks) for level in args.levels]
        jobs += [pool.submit(check_round, args.korvex, work, level, rounds) for level in args.levels]
        jobs += [pool.submit(check_refusal, args.korvex, work, n, cell) for n, cell in enumerate(refusals)]
        jobs += [pool.submit(check_round_refusal, args.korvex, work, n, cell) for n, cell in enumerate(past)]
        for job in jobs:
            problems += job.result()
    for p in problems:
        print(p)
    print("%d picking builtins, %d picks, %d rounds (%d past the range), %d refusals, %d problems (programs in %s)"
          % (len(entries), len(picks), len(rounds), len(past), len(refusals), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
