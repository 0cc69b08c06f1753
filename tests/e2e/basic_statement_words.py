#!/usr/bin/env python3
"""The words of a BASIC statement are tokens: any run of blanks and tabs
between two of them reads as one blank.

  basic_statement_words.py [--korvex K] [--work DIR] [--jobs J] [--rows-only]

Two walks, each compiling a program with one blank between words and
again with two blanks and with a tab in their place; each variant must
give the same IR as the program written with one blank (--emit-ir), or,
when that one is refused, the same first refusal (line, column and the
message up to the name it quotes).

  rows      every row of the front end's statement table (kStatementRows
            in frontend/basic/pb_stmt.cpp, read from the source, not
            copied here) whose keyword has more than one word: the first
            line of the BASIC programs of tests/e2e/basic/ that begins
            with it, in its program, or else the small program of FORMS
            below; only the keyword's own blanks change. A row with
            neither fails the check, so a new row is seen.
  programs  every program of tests/e2e/basic/ that compiles, with every
            run of blanks outside string literals and comments changed
            (the indentation, DATA lines, text equates, #DEFINE and #ASM
            blocks stay as written: their text is the program's data), so that the words of every
            statement, sub-keyword and declaration the programs write are
            tried, not only the table's keywords.

A variant that differs is a finding and fails the check. Compile-only: no
program runs, so the check needs no wine. The last line gives the counts.
"""

import os
import re
import shutil
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from basic_checks import parse_options  # noqa: E402

TABLE = os.path.join(ROOT, "frontend", "basic", "pb_stmt.cpp")
PROGRAMS = os.path.join(ROOT, "tests", "e2e", "basic")
NAME_BYTE = r"[A-Za-z0-9_$%&!#@?]"

# A program for each many-word row that no program of tests/e2e/basic/
# writes at a line's start: the lines of PBMAIN's body after HEAD.
FORMS = {
    "ITERATE LOOP": ["DO WHILE n < 3", "  n = n + 1", "  ITERATE LOOP", "LOOP"],
    "PLAY WAVE": ['PLAY WAVE "chime.wav"'],
    "ARRAY ASSIGN": ["DIM b(3) AS LONG", "ARRAY ASSIGN b(), a()"],
    "GLOBAL LOCK": ["n = GLOBALALLOC(0, 16)", "GLOBAL LOCK n"],
    "GLOBAL UNLOCK": ["n = GLOBALALLOC(0, 16)", "GLOBAL UNLOCK n"],
    "GLOBAL HANDLE": ["n = GLOBALALLOC(0, 16)", "GLOBAL HANDLE n"],
    "CLIPBOARD GET": ["CLIPBOARD GET s"],
    "CLIPBOARD SET": ['CLIPBOARD SET "text"'],
    "REGISTER KEY": ['REGISTER KEY n, "Software\\Korvex"'],
    "REGISTER SET": ['REGISTER SET n, "Name", "Value"'],
    "REGISTER GET": ['REGISTER GET n, "Name" TO n'],
    "REGISTER CLOSE": ["REGISTER CLOSE n"],
    "REGISTER DELETE": ['REGISTER DELETE KEY "Software\\Korvex"'],
    "END MODULE": ["END MODULE"],
    "END PREFIX": ["END PREFIX"],
    "END CLASS": ["END CLASS"],
    "END INTERFACE": ["END INTERFACE"],
    "END METHOD": ["END METHOD"],
    "END PROPERTY": ["END PROPERTY"],
    "END EVENT": ["END EVENT"],
    "DEF FN": ["DEF FNsq(x) = x * x"],
}
HEAD = ["FUNCTION PBMAIN() AS LONG", "  LOCAL n AS LONG, s AS STRING", "  DIM a(3) AS LONG"]


def many_word_rows():
    """The keywords of the statement table's rows of more than one word."""
    with open(TABLE) as f:
        text = f.read()
    at = text.index("constexpr pb_statement_row kStatementRows[] = {")
    rows = re.findall(r'\{"([^"]+)",', text[at:text.index("};", at)])
    seen = []
    for row in rows:
        keyword = row.rstrip()
        if " " in keyword and keyword not in seen:
            seen.append(keyword)
    return seen


def keyword_pattern(keyword):
    """The keyword at a line's start with any blanks between its words."""
    words = r"[ \t]+".join(re.escape(w) for w in keyword.split(" "))
    after = "(?!%s)" % NAME_BYTE if re.match(NAME_BYTE, keyword[-1]) and keyword[-1] != "#" else ""
    return re.compile(r"^([ \t]*)(%s)%s" % (words, after), re.I | re.M)


def programs():
    """(name, text) of every program of tests/e2e/basic/ built without
    options of its own."""
    found = []
    for name in sorted(os.listdir(PROGRAMS)):
        if name.lower().endswith(".bas") and not os.path.exists(os.path.join(PROGRAMS, name[:-4] + ".flags")):
            with open(os.path.join(PROGRAMS, name), encoding="latin-1", newline="") as f:
                found.append((name, f.read()))
    return found


def row_forms(rows, texts):
    """(keyword, program name, text) for each row: the first program that
    writes the keyword at a line's start, else its program of FORMS; None
    for the text of a row that has neither."""
    forms = []
    for keyword in rows:
        pattern = keyword_pattern(keyword)
        hit = next(((name, text) for name, text in texts if pattern.search(text)), None)
        if hit is None and keyword in FORMS:
            hit = ("form.bas", "\n".join(HEAD + ["  " + l for l in FORMS[keyword]] + ["END FUNCTION"]) + "\n")
        forms.append((keyword, hit[0] if hit else None, hit[1] if hit else None))
    return forms


def spaced_keyword(text, keyword, blank):
    """The text with the blanks between the keyword's words, where a line
    begins with it, written as `blank`."""
    return keyword_pattern(keyword).sub(lambda m: m.group(1) + re.sub(r"[ \t]+", blank, m.group(2)), text)


def spaced_line(line, blank):
    """The line with every run of blanks outside its string literals and
    its comment written as `blank`; the indentation stays."""
    body = line.lstrip(" \t")
    out, quoted, i = [line[:len(line) - len(body)]], False, 0
    while i < len(body):
        c = body[i]
        if c == '"':
            quoted = not quoted
        elif not quoted and c == "'":
            out.append(body[i:])
            break
        elif not quoted and c in " \t":
            j = i
            while j < len(body) and body[j] in " \t":
                j += 1
            rest = body[j:]
            out.append(blank if rest and not rest.startswith(("\r", "\n")) else body[i:j])
            if re.match(r"REM(?!%s)" % NAME_BYTE, rest, re.I):
                out.append(rest)
                break
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out)


def spaced_program(text, blank):
    """Every line of the program through spaced_line, except the lines whose
    text is data (DATA, #ASM and ASMDATA blocks, REM lines)."""
    lines, out, raw = text.split("\n"), [], None
    for line in lines:
        word = line.strip().upper()
        if raw:
            out.append(line)
            if word.startswith(raw):
                raw = None
            continue
        if word.startswith("#ASM") or word.startswith("ASMDATA"):
            raw = "#ENDASM" if word.startswith("#ASM") else "END ASMDATA"
            out.append(line)
        elif re.match(r"(DATA|REM)(?!%s)" % NAME_BYTE, word) or word.startswith(("#DEFINE", "$")):
            out.append(line)
        else:
            out.append(spaced_line(line, blank))
    return "\n".join(out)


def compile_ir(korvex, directory, name, text, inputs):
    """(IR text or None, first refusal (line, column, message before its
    quote) or None) of the program written as directory/name. The column
    is kept from the line's start and from its end: the blanks a variant
    adds move one of the two."""
    os.makedirs(directory, exist_ok=True)
    if inputs and os.path.isdir(inputs):
        for entry in os.listdir(inputs):
            source, target = os.path.join(inputs, entry), os.path.join(directory, entry)
            if os.path.isdir(source):
                shutil.copytree(source, target, dirs_exist_ok=True)
            else:
                shutil.copy(source, target)
    with open(os.path.join(directory, name), "w", encoding="latin-1", newline="") as f:
        f.write(text)
    out = name[:-4] + ".ir"
    r = subprocess.run([korvex, "--emit-ir", name, "-o", out], cwd=directory, capture_output=True, text=True,
                       timeout=120)
    if r.returncode == 0:
        with open(os.path.join(directory, out)) as f:
            return f.read(), None
    m = re.search(r"^[^:\n]*:(\d+):(\d+): error: ([^'\n]*)", r.stderr, re.M)
    if not m:
        return None, ("?", "?", r.stderr.strip()[:200])
    line, column, message = int(m.group(1)), int(m.group(2)), m.group(3)
    lines = text.split("\n")
    from_end = len(lines[line - 1].rstrip("\r")) - column if line <= len(lines) else column
    return None, (str(line), "%d (%d from the end)" % (column, from_end), message)


def same_refusal(a, b):
    """Whether two refusals stand at one line and place, with one message."""
    if not a or a[0] != b[0] or a[2] != b[2]:
        return False
    column = lambda r: (re.match(r"(\S+) \((\S+)", r[1]) or re.match(r"(.*)()", r[1])).groups()
    return column(a)[0] == column(b)[0] or column(a)[1] == column(b)[1]


def compare(korvex, work, label, name, text, variants, inputs):
    """Findings of the variants against the program written with one blank."""
    base_ir, base_refusal = compile_ir(korvex, os.path.join(work, label, "one"), name, text, inputs)
    findings = []
    for kind, variant in variants:
        ir, refusal = compile_ir(korvex, os.path.join(work, label, kind), name, variant, inputs)
        if base_ir is not None and ir != base_ir:
            findings.append("%s with %s: %s" % (label, kind, "refused at %s:%s: %s" % refusal if refusal
                                                 else "other IR"))
        elif base_ir is None and not same_refusal(refusal, base_refusal):
            findings.append("%s with %s: refused at %s, with one blank at %s" % (
                label, kind, ":".join(refusal) if refusal else "nothing", ":".join(base_refusal)))
    return base_ir is not None, findings


def main():
    args = parse_options(__doc__, lambda ap: ap.add_argument("--rows-only", action="store_true"))
    work = os.path.abspath(args.work or os.path.join(ROOT, "build", "basic-statement-words"))
    shutil.rmtree(work, ignore_errors=True)
    start = time.time()
    texts = programs()
    inputs_of = lambda name: os.path.join(PROGRAMS, name[:-4] + ".inputs") if name != "form.bas" else None
    jobs = []
    findings = []
    for keyword, name, text in row_forms(many_word_rows(), texts):
        if text is None:
            findings.append("row %s: no program writes it and it has no form here" % keyword)
            continue
        label = "row_" + re.sub(r"\W+", "_", keyword).strip("_")
        variants = [("two_blanks", spaced_keyword(text, keyword, "  ")), ("tab", spaced_keyword(text, keyword, "\t"))]
        jobs.append((label, name, text, variants, inputs_of(name)))
    rows = len(jobs)
    if not args.rows_only:
        for name, text in texts:
            label = "program_" + name[:-4]
            variants = [("two_blanks", spaced_program(text, "  ")), ("tab", spaced_program(text, "\t"))]
            jobs.append((label, name, text, variants, inputs_of(name)))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda j: compare(args.korvex, work, *j), jobs))
    built = 0
    for (label, *_), (builds, found) in zip(jobs, results):
        findings.extend(found)
        built += 1 if builds and label.startswith("program_") else 0
    for finding in findings:
        print("FAIL " + finding)
    print("%d many-word rows tried, %d programs tried (%d build); %d findings; %.1f s" % (
        rows, len(jobs) - rows, built, len(findings), time.time() - start))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
