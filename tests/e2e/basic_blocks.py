#!/usr/bin/env python3
"""A BASIC block closes the block it opened: every block the front end
knows, crossed with every other and closed by every other's words.

  basic_blocks.py [--korvex K] [--work DIR] [--jobs J]

The blocks are the rows of the front end's own block table (kBlockRows in
frontend/basic/pb_blocks.h, read from the header, not copied here): each
row's opener, its closing words and its middle words. Every opener is
written here once with operands (OPENERS), and a middle word that takes
operands too (PARTS); a row without a form fails the check, so a new block
is seen. The forms, each compiled alone with -fsyntax-only:

  crossed   A / B / a closer of A / a closer of B, for every two kinds A, B
  closed    A / a closer of another kind
  middle    A / a middle word of another kind
  order     a block's last middle word followed by each of its middle
            words, and a middle word that does not repeat written twice
  line      a single-line IF holding an opener, and a closer in a
            single-line IF inside the block it would close

Each must be refused at the line of the word that crosses, with the one
message of the program, naming the innermost open block and its line (for
"order", the middle word before it and its line). Every two kinds nested
as written (A / B / a closer of B / a closer of A) stand in one program
that must compile without a message. Compile-only: no program runs, so
the check needs no wine. The last line gives the counts.
"""

import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from basic_checks import ERROR_LINE, parse_options  # noqa: E402

BLOCKS = os.path.join(ROOT, "frontend", "basic", "pb_blocks.h")

# Each opener with operands; "{d}" is the block's depth, which gives a FOR
# its own counter.
OPENERS = {
    "IF": "IF n THEN",
    "FOR": "FOR c{d} = 1 TO 2",
    "DO": "DO",
    "WHILE": "WHILE n",
    "SELECT CASE": "SELECT CASE n",
    "TRY": "TRY",
    "WITH": "WITH p",
}
# Middle words written with operands; the others stand alone.
PARTS = {"ELSEIF": "ELSEIF n THEN", "CASE": "CASE 1"}

HEAD = ["TYPE zzT", "  x AS LONG", "END TYPE", "FUNCTION PBMAIN() AS LONG", "  LOCAL n AS LONG, c1 AS LONG, c2 AS LONG, p AS zzT"]
FIRST_LINE = len(HEAD) + 1


def block_rows():
    """(opener, closers, [(middle word, repeats)]) of each row of the block
    table that a closing word ends (a single-line IF's line ends it)."""
    with open(BLOCKS) as f:
        text = f.read()
    table = text[text.index("kBlockRows[] = {"):]
    table = table[:table.index("\n};")]
    rows = []
    for m in re.finditer(r'\{pb_block_kind::\w+, "([^"]+)", \{([^}]*)\}, \{(.*)\}\},', table):
        closers = re.findall(r'"([^"]+)"', m.group(2))
        parts = [(w, r == "true") for w, r in re.findall(r'\{"([^"]+)", (true|false)\}', m.group(3))]
        if closers:
            rows.append((m.group(1), closers, parts))
    return rows


def opener(name, depth):
    return OPENERS[name].format(d=depth)


def part(word):
    return PARTS.get(word, word)


def program(lines):
    return "\n".join(HEAD + ["  " + l for l in lines] + ["END FUNCTION"]) + "\n"


def forms(rows):
    """(name, lines, line refused, text the message must hold)."""
    found = []
    at = lambda i: FIRST_LINE + i

    def crossing(relation, word, kind, written, block, line):
        what = "an" if kind[0] in "AEIOU" else "a"
        return "%s %s %s %s, but the innermost open block is the %s at line %d '%s'" % (
            word, relation, what, kind, block, line, written)

    for a, a_closers, a_parts in rows:
        for b, b_closers, b_parts in rows:
            if a == b:
                continue
            for closer in a_closers:
                lines = [opener(a, 1), opener(b, 2), closer, b_closers[0]]
                found.append(("crossed %s %s %s" % (a, b, closer), lines, at(2),
                              crossing("closes", a_closers[0], a, closer, b, at(1))))
            for closer in b_closers:
                found.append(("closed %s by %s" % (a, closer), [opener(a, 1), closer], at(1),
                              crossing("closes", b_closers[0], b, closer, a, at(0))))
            for word, _ in b_parts:
                found.append(("middle %s in %s" % (word, a), [opener(a, 1), part(word)], at(1),
                              crossing("belongs to", word, b, part(word), a, at(0))))
        last = a_parts[-1][0] if a_parts else None
        for word, repeats in a_parts:
            if last:
                message = "%s after the %s at line %d: %s is the last part of %s %s '%s'" % (
                    word, last, at(1), last, "an" if a[0] in "AEIOU" else "a", a, part(word))
                found.append(("order %s after %s" % (word, last), [opener(a, 1), part(last), part(word), a_closers[0]],
                              at(2), message))
            if not repeats and word != last:
                message = "%s written twice in one %s: the first is at line %d '%s'" % (word, a, at(1), part(word))
                found.append(("order %s twice" % word, [opener(a, 1), part(word), part(word), a_closers[0]], at(2),
                              message))
        found.append(("line %s in a single-line IF" % a, ["IF n THEN " + opener(a, 1), a_closers[0]], at(0),
                      "a block opened in a single-line IF is closed on that line '%s'" % a))
        for closer in a_closers:
            found.append(("line %s in a single-line IF" % closer, [opener(a, 1), "IF n THEN " + closer, a_closers[0]],
                          at(1), crossing("closes", a_closers[0], a, closer, "single-line IF", at(1))))
    return found


def nested_program(rows):
    """Every two kinds nested as written, each pair in a routine of its own."""
    text = list(HEAD[:3])
    for i, (a, a_closers, _) in enumerate(rows):
        for j, (b, b_closers, _) in enumerate(rows):
            body = [opener(a, 1), "  " + opener(b, 2), "    n = n + 1", "  " + b_closers[-1], a_closers[-1]]
            text += ["SUB zzNest%d_%d()" % (i, j), "  LOCAL n AS LONG, c1 AS LONG, c2 AS LONG, p AS zzT"]
            text += ["  " + l for l in body] + ["END SUB"]
    return "\n".join(text + ["FUNCTION PBMAIN() AS LONG", "END FUNCTION"]) + "\n"


def compile_only(korvex, work, name, text):
    path = os.path.join(work, name + ".bas")
    with open(path, "w") as f:
        f.write(text)
    r = subprocess.run([korvex, "-fsyntax-only", name + ".bas"], cwd=work, capture_output=True, text=True,
                       timeout=60)
    return r.returncode, r.stderr


def check_form(korvex, work, index, form):
    name, lines, line, message = form
    code, err = compile_only(korvex, work, "b%d" % index, program(lines))
    errors = [(int(l), m.strip()) for l, _, m in ERROR_LINE.findall(err)]
    if code != 1 or len(errors) != 1:
        return ["%s: expected one refusal, the compile ended with %d: %s" % (name, code, err.strip()[:600])]
    if errors[0] != (line, message):
        return ["%s: refused at line %d with '%s', not at line %d with '%s'" % (name, errors[0][0], errors[0][1], line,
                                                                               message)]
    return []


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or tempfile.mkdtemp(prefix="basic-blocks-")
    os.makedirs(work, exist_ok=True)
    rows = block_rows()
    problems = ["block %s has no form here" % r[0] for r in rows if r[0] not in OPENERS]
    if problems:
        print("\n".join(problems))
        return 1
    code, err = compile_only(args.korvex, work, "nested", nested_program(rows))
    if code != 0:
        problems.append("blocks nested as written are refused: %s" % err.strip()[:1000])
    cases = forms(rows)
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for found in pool.map(lambda f: check_form(args.korvex, work, *f), enumerate(cases)):
            problems += found
    for p in problems:
        print(p)
    print("%d blocks, %d nested pairs, %d crossed forms, %d problems (programs in %s)"
          % (len(rows), len(rows) ** 2, len(cases), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
