#!/usr/bin/env python3
"""A BASIC statement is read to its end: every statement and declaration
form of the front end's own tables, with a word appended after it, must be
refused at that word's column with a message naming it.

  basic_statement_ends.py [--korvex K] [--work DIR] [--jobs J] [--update]

The forms: the keywords of the statement rows and the declaration words
(read from frontend/basic/pb_stmt.cpp, not copied here), each with a line
that writes it in the BASIC programs of tests/e2e/basic/ that compile (the
whole programs give each form operands that read), and the equate lines.
For each keyword the first such line (one that stands alone on its line,
without a comment, a ':' or a continuation, and ends in a name, number,
quote or ')') gets " qqTail" appended; the program is compiled alone with
-fsyntax-only and its first error must stand at the word's column and name
'qqTail'.

A form that takes the word without a refusal, or refuses the line with
another message, is a finding. The findings are listed in
basic_statement_ends.kept beside this script, each with what the compiler
did: the forms that take a word by design (CATCH name stores the error's
number into the variable name) and those whose refusal names a longer
text than the word ("unknown type 'LONG qqTail'"); a finding not listed
there (or one listed that is no longer made) fails the check, so a change
is seen and written down (--update writes the list anew). The last line gives the counts. Compile-only: no
program runs, so the check needs no wine.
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

KEPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "basic_statement_ends.kept")
FRONT_END = os.path.join(ROOT, "frontend", "basic")
PROGRAMS = os.path.join(ROOT, "tests", "e2e", "basic")
TAIL = "qqTail"


def table_text(start):
    with open(os.path.join(FRONT_END, "pb_stmt.cpp")) as f:
        text = f.read()
    at = text.index(start)
    return text[at:text.index("};", at)]


def keywords():
    """The statement rows' keywords and the declaration words, longest
    first, so that a line is keyed by the longest keyword it begins with."""
    rows = re.findall(r'\{"([^"]+)",', table_text("constexpr pb_statement_row kStatementRows[] = {"))
    words = rows + re.findall(r'"([^"]+)"', table_text("constexpr const char* kDeclarationWords[]"))
    words = {w.strip().upper() for w in words if re.match(r"[A-Za-z]", w)}
    return sorted(words, key=lambda w: (-len(w), w))


def begins_with(line, keyword):
    """Whether the line begins with the keyword, any blanks and tabs between
    its words (they are tokens)."""
    m = re.match(r"[ \t]+".join(re.escape(w) for w in keyword.split(" ")), line, re.I)
    if not m:
        return False
    rest = line[m.end():]
    return keyword.endswith("#") or rest == "" or not re.match(r"[A-Za-z0-9_$%&!#@?]", rest)


def key_of(line, words):
    if re.match(r"[%$][A-Za-z_]\w*\s*=", line):
        return "equate " + line[0]
    for w in words:
        if begins_with(line, w):
            return w
    return None


def takes_a_tail(line):
    """A line that stands alone and ends where a word after it is no operand."""
    if "'" in line or ":" in line or line.endswith("_") or re.search(r"\bREM\b", line, re.I):
        return False
    return re.search(r"""[A-Za-z0-9_$%&!#")]$""", line) is not None


def compiles(korvex, path):
    r = subprocess.run([korvex, "-fsyntax-only", os.path.basename(path)], cwd=os.path.dirname(path),
                       capture_output=True, text=True, timeout=60)
    return r.returncode, r.stderr


def forms(korvex, words):
    """(key, program, line number, line) for the first line of each key in
    the programs that compile."""
    found = {}
    for name in sorted(os.listdir(PROGRAMS)):
        if not name.endswith(".bas") or os.path.exists(os.path.join(PROGRAMS, name[:-4] + ".flags")):
            continue
        with open(os.path.join(PROGRAMS, name), encoding="latin-1") as f:
            lines = f.read().split("\n")
        wanted = []
        for number, text in enumerate(lines, 1):
            line = text.strip()
            key = key_of(line, words)
            if key and key not in found and takes_a_tail(line):
                wanted.append((key, number, line))
        if not wanted:
            continue
        code, _ = compiles(korvex, os.path.join(PROGRAMS, name))
        if code != 0:
            continue
        for key, number, line in wanted:
            found.setdefault(key, (name, number, lines))
    return found


def try_form(korvex, work, key, form):
    """What the compiler does with the form's line and the word after it:
    None when it is refused at the word, naming it, else a short text."""
    name, number, lines = form
    text = list(lines)
    column = len(text[number - 1].rstrip()) + 2
    text[number - 1] = text[number - 1].rstrip() + " " + TAIL
    safe = re.sub(r"\W+", "_", key).strip("_") or "key"
    path = os.path.join(work, "%s__%s" % (safe, name))
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        f.write("\n".join(text))
    code, err = compiles(korvex, path)
    first = next((l for l in err.splitlines() if ": error: " in l), "")
    if code != 0 and first.startswith("%s:%d:%d: error: " % (os.path.basename(path), number, column)) \
            and ("'%s'" % TAIL in first or "'%s" % TAIL in first):
        return None
    if code == 0:
        return "taken"
    m = re.match(r"[^:]*:(\d+):(\d+): error: (.*)$", first)
    return "refused elsewhere: %s" % (m.group(3)[:100] if m else (first or err.strip())[:100])


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or os.path.join(ROOT, "build", "basic-statement-ends")
    os.makedirs(work, exist_ok=True)
    start = time.time()
    words = keywords()
    found = forms(args.korvex, words)
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = dict(zip(found, pool.map(lambda k: try_form(args.korvex, work, k, found[k]), found)))
    findings = {k: "%s (%s:%d)" % (v, found[k][0], found[k][1]) for k, v in results.items() if v}
    made = {k: v.split(" (")[0] for k, v in findings.items()}
    if args.update:
        with open(KEPT, "w") as f:
            f.write("# Forms not refused at a word written after them, one a line: keyword<TAB>what the compiler did.\n")
            for k in sorted(made):
                f.write("%s\t%s\n" % (k, made[k]))
    kept = {}
    with open(KEPT) as f:
        for row in f:
            if row.strip() and not row.startswith("#"):
                k, v = row.rstrip("\n").split("\t", 1)
                kept[k] = v
    failures = 0
    for k in sorted(set(made) | set(kept)):
        if made.get(k) != kept.get(k):
            failures += 1
            print("FAIL %s: %s (listed: %s)" % (k, findings.get(k, "refused at the word"), kept.get(k, "nothing")))
    untried = [w for w in words if w not in found]
    print("%d forms tried, %d refused at the word, %d kept as listed, %d failures; %d keywords without a line "
          "in the programs; %.1f s" % (len(found), len(found) - len(made), len(made) - failures if failures <= len(made)
                                       else 0, failures, len(untried), time.time() - start))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
