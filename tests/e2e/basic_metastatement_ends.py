#!/usr/bin/env python3
"""A BASIC metastatement is read by one reader whether its branch of #IF is
compiled or not: every metastatement of the front end's own table, written
with what it takes and a word after it, must be refused at that word's
column with a message naming it, outside the routines and in a routine's
body, in a branch that is compiled and in one that is not.

  basic_metastatement_ends.py [--korvex K] [--work DIR] [--jobs J]

The rows are read from kMetastatements in frontend/basic/pb_meta.cpp (not
copied here): each row's name, kind, operand and closer. What a row takes
is written from its operand (nothing; its first phrase; a number; a
condition; a name; a file name); a row whose operand is text to the line's
end (#ERROR, #DEFINE, #HOOK, #ASM, #COM ...) takes every word, so it has
no form and is counted apart. The branch words (#ELSEIF, #ELSE, #ENDIF)
stand in an #IF of their own; outside the routines, the end of a block
(#ENDASM, #ENDHOOK ...) stands after the row that opens it. " qqTail" is
appended to the line, the program compiled alone with -fsyntax-only, and
its first error must stand at the word's line and column and name
'qqTail'. Any other outcome fails the check. The last line gives the
counts. Compile-only: no program runs, so the check needs no wine.
"""

import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from basic_checks import parse_options  # noqa: E402
from basic_statement_ends import TAIL, compiles  # noqa: E402

ROW = re.compile(r'\{"(\w+)", K::(\w+), O::(\w+), (nullptr|"#\w+"), \{([^}]*)\}\}')

# What each operand writes after the name; None: the row takes text to the
# line's end, so no word can follow it.
TAKEN = {
    "none": lambda phrases: "",
    # "[name]" in a phrase: a name in quotes may follow its words.
    "words": lambda phrases: phrases[0].replace("[name]", '"qq.out"'),
    "number": lambda phrases: "8",
    "condition": lambda phrases: "1",
    "name": lambda phrases: "QQ",
    "file": lambda phrases: '"qq_meta.inc"',
    "keyword": None,
    "text": None,
}

BRANCH_WORDS = {"elseif", "else_", "endif"}


def rows():
    """(name, kind, operand, closer, phrases) of every row of the table."""
    with open(os.path.join(ROOT, "frontend", "basic", "pb_meta.cpp")) as f:
        text = f.read()
    start = text.index("constexpr meta_row kMetastatements[] = {")
    table = text[start:text.index("};", start)]
    found = []
    for name, kind, operand, closer, phrases in ROW.findall(table):
        found.append((name, kind, operand, None if closer == "nullptr" else closer.strip('"'),
                      re.findall(r'"([^"]+)"', phrases)))
    if not found:
        raise SystemExit("no rows found in kMetastatements")
    return found


def lines_of(row, table, body):
    """The lines that write the row with the word after it, as one branch:
    the word stands on the last line."""
    name, kind, operand, _, phrases = row
    taken = TAKEN[operand](phrases)
    line = ("#%s %s" % (name, taken)).rstrip() + " " + TAIL
    if kind in BRANCH_WORDS:
        return ["#IF 0", line] if kind == "endif" else ["#IF 0", line, "#ENDIF"]
    opener = [r for r in table if r[3] == "#" + name]
    if opener and not body:
        return ["#" + opener[0][0], "ret", line]
    return [line]


def program(row, table, body, skipped):
    """The program of one form, and the line (1-based) of the word."""
    lines = lines_of(row, table, body)
    if skipped:
        lines = ["#IF 0"] + lines + ["#ENDIF"]
    at = next(i for i, l in enumerate(lines) if l.endswith(TAIL))
    main = ["FUNCTION PBMAIN() AS LONG", "  PRINT 1", "END FUNCTION"]
    if body:
        lines = ["  " + l for l in lines]
        return "\n".join(main[:1] + lines + main[1:]) + "\n", 2 + at
    return "\n".join(lines + main) + "\n", 1 + at


def try_form(korvex, work, row, table, body, skipped):
    """None when the form is refused at the word, naming it, else what the
    compiler did."""
    text, number = program(row, table, body, skipped)
    column = len(text.split("\n")[number - 1]) - len(TAIL) + 1
    place = "%s_%s" % ("body" if body else "module", "skipped" if skipped else "compiled")
    path = os.path.join(work, "%s__%s.bas" % (row[0].lower(), place))
    with open(path, "w", newline="\n") as f:
        f.write(text)
    code, err = compiles(korvex, path)
    first = next((l for l in err.splitlines() if ": error: " in l), "")
    if code != 0 and first.startswith("%s:%d:%d: error: " % (os.path.basename(path), number, column)) \
            and "'%s'" % TAIL in first:
        return None
    return "#%s (%s): %s" % (row[0], place, "taken" if code == 0 else first or err.strip()[:200])


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or os.path.join(ROOT, "build", "basic-metastatement-ends")
    os.makedirs(work, exist_ok=True)
    start = time.time()
    table = rows()
    written = [r for r in table if TAKEN[r[2]] is not None]
    forms = [(r, body, skipped) for r in written for body in (False, True) for skipped in (False, True)]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda f: try_form(args.korvex, work, f[0], table, f[1], f[2]), forms))
    failures = [r for r in results if r]
    for failure in failures:
        print("FAIL " + failure)
    print("%d metastatements in the table, %d with a form, %d without (they take text to the line's end); "
          "%d forms tried, %d refused at the word, %d failures; %.1f s"
          % (len(table), len(written), len(table) - len(written), len(forms), len(forms) - len(failures),
             len(failures), time.time() - start))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
