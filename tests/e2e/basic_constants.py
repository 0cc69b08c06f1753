#!/usr/bin/env python3
"""A constant is a constant wherever one is asked.

  basic_constants.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]

Every place of the BASIC front end that asks for a constant is given the
same value written in every form a constant takes: a literal, an equate
(%K3, $KT), a CONST outside the routines, a CONST of the routine, an ENUM
member and a constant expression of them. The places: a FOR's STEP, the
subscript of VARPTR(a(i)), REPEAT$'s count and text, the length of every
fixed-text type word of the front end's table (read from its sources) in a
LOCAL, STATIC, DIM, GLOBAL, a TYPE's field and a parameter, DIM bounds (one
dimension, a range, a negative lower bound, several dimensions, the shape
DIM gives a GLOBAL array), a condition of #IF, the value of a CONST, an
ENUM member and an equate, UBOUND's dimension, the file number of LOF, the
selector of ON GOTO, and a BYREF argument (lent as a temporary). One
program holds every place in every form; it is built at every level and
run under wine, and each report must be what the literal form gives and
what this script works out.

Refusals: each place that asks for a constant is given a variable of the
routine instead (also one named like a CONST of the program, which the
variable hides) and must be refused at its line with the place's message;
REDIM of an array whose DIM gave constant bounds must be refused with one
message whichever form the bound is written in.

Coverage: the functions of the front end that call its one reader of
constants, and the messages it gives where a constant is needed, are read
from its sources; one that no place here stands for fails the check, so a
new place is seen. The last line gives the counts.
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

V = 3  # the value every form writes
TEXT = "-="  # the text every text form writes

# Each form of the number 3 and of the text "-=": (name, the number, the
# text or None).
FORMS = [
    ("literal", "3", '"-="'),
    ("equate", "%K3", "$KT"),
    ("program CONST", "CP3", "CPT"),
    ("routine CONST", "CR3", "CRT"),
    ("ENUM member", "EM3", None),
    ("expression", "(EM3 + CR3 * 2 - %K3 - CP3)", '("-" + $KE)'),
]

PROGRAM_CONSTANTS = ["%K3 = 3", '$KT = "-="', '$KE = "="', "CONST CP3 = 3", 'CONST CPT = "-="',
                     "ENUM Digits", "  EM0", "  EM1", "  EM2", "  EM3", "END ENUM"]
ROUTINE_CONSTANTS = ["CONST CR3 = 3", 'CONST CRT = "-="']


def fixed_text_words():
    """The fixed-text type words of the front end's table, with whether the
    text holds one character less than its length (a NUL ends it) and
    whether it is wide."""
    with open(os.path.join(FRONT_END, "pb_types.cpp")) as f:
        text = f.read()
    table = re.search(r"kFixedStringWords\[\] = \{(.*?)\};", text, re.S).group(1)
    return [(word, kind.endswith("Z"), "WSTRING" in kind)
            for word, kind in re.findall(r'\{"(\w+)", PB_TYPE_(\w+)\}', table)]


# ---------------------------------------------------------------------------
# Places: each writes, for a constant `c` (a number, or a text `t`), the
# lines outside the routines and in PBMAIN that print one report, and the
# report the value gives.
# ---------------------------------------------------------------------------

def step_place(c, t, n):
    return [], ["FOR zi = 1 TO 12 STEP %s : PRINT \" \"; zi; : NEXT" % c], "1 4 7 10"


def varptr_place(c, t, n):
    return [], ["PRINT VARPTR(za(%s)) - VARPTR(za(0));" % c], str(8 * V)


def repeat_count_place(c, t, n):
    return [], ['PRINT REPEAT$(%s, "ab");' % c], "ab" * V


def repeat_text_place(c, t, n):
    return [], ["PRINT REPEAT$(2, %s);" % t], TEXT * 2


def length_places():
    """One place per fixed-text word and declaration: its text holds n
    characters (n - 1 for a word whose NUL ends the text), SIZEOF counts
    its bytes."""
    places = []
    for word, z, wide in fixed_text_words():
        held = V - 1 if z else V
        size = V * (2 if wide else 1)
        report = "%s %d %d" % ("abcdefgh"[:held], held, size)
        show = 'PRINT {v}; " "; LEN({v}); " "; SIZEOF({v});'

        def local(c, t, n, word=word, keyword="LOCAL", report=report):
            v = "zl%d" % n
            return [], ["%s %s AS %s * %s" % (keyword, v, word, c), v + ' = "abcdefgh"', show.format(v=v)], report

        def static(c, t, n, word=word, local=local):
            return local(c, t, n, word, "STATIC")

        def dim(c, t, n, word=word, local=local):
            return local(c, t, n, word, "DIM")

        def global_(c, t, n, word=word, report=report):
            v = "zg%d" % n
            return ["GLOBAL %s AS %s * %s" % (v, word, c)], [v + ' = "abcdefgh"', show.format(v=v)], report

        def field(c, t, n, word=word, report=report):
            v = "zr%d.f" % n
            return (["TYPE ZT%d" % n, "  f AS %s * %s" % (word, c), "END TYPE"],
                    ["LOCAL zr%d AS ZT%d" % (n, n), v + ' = "abcdefgh"', show.format(v=v)], report)

        def parameter(c, t, n, word=word, report=report):
            return (["FUNCTION ZP%d(x AS %s * %s) AS STRING" % (n, word, c),
                     '  FUNCTION = x + " " + STR$(LEN(x)) + " " + STR$(SIZEOF(x))', "END FUNCTION"],
                    ["LOCAL zp%d AS %s * %s" % (n, word, c), 'zp%d = "abcdefgh"' % n, "PRINT ZP%d(zp%d);" % (n, n)],
                    report)

        for where, writer in (("LOCAL", local), ("STATIC", static), ("DIM", dim), ("GLOBAL", global_),
                              ("TYPE field", field), ("parameter", parameter)):
            places.append(("%s * n in a %s" % (word, where), "fixed_length_of", writer))
    return places


def dim_place(c, t, n):
    return [], ["DIM zd%d(%s) AS LONG" % (n, c), "PRINT LBOUND(zd%d); UBOUND(zd%d);" % (n, n)], "0%d" % V


def dim_range_place(c, t, n):
    return [], ["DIM zd%d(%s TO %s + 2) AS LONG" % (n, c, c), "PRINT LBOUND(zd%d); UBOUND(zd%d);" % (n, n)], \
        "%d%d" % (V, V + 2)


def dim_negative_place(c, t, n):
    return [], ["DIM zd%d(-%s TO 0) AS LONG" % (n, c), "zd%d(-%s) = 7" % (n, c),
                "PRINT LBOUND(zd%d); zd%d(-%s);" % (n, n, c)], "-%d7" % V


def dim_dimensions_place(c, t, n):
    return [], ["DIM zd%d(%s, 1 TO %s) AS LONG" % (n, c, c), "PRINT UBOUND(zd%d, 1); UBOUND(zd%d, 2);" % (n, n)], \
        "%d%d" % (V, V)


def global_shape_place(c, t, n):
    return ["GLOBAL zs%d() AS LONG" % n], ["DIM zs%d(%s, 2) AS LONG" % (n, c), "PRINT UBOUND(zs%d, 1);" % n], str(V)


def if_place(c, t, n):
    return [], ["#IF %s = 3" % c, 'PRINT "yes";', "#ELSE", 'PRINT "no";', "#ENDIF"], "yes"


def const_place(c, t, n):
    return [], ["CONST ZC%d = %s * 2" % (n, c), "PRINT ZC%d;" % n], str(2 * V)


def enum_place(c, t, n):
    return ["ENUM ZE%d" % n, "  ZE%dA = %s" % (n, c), "  ZE%dB" % n, "END ENUM"], ["PRINT ZE%dB;" % n], str(V + 1)


def equate_place(c, t, n):
    return ["%%ZQ%d = %s * 5" % (n, c)], ["PRINT %%ZQ%d;" % n], str(5 * V)


def ubound_dimension_place(c, t, n):
    return [], ["DIM zu%d(1, 2, 8) AS LONG" % n, "PRINT UBOUND(zu%d, %s);" % (n, c)], "8"


def file_number_place(c, t, n):
    return [], ['OPEN "zf%d.txt" FOR OUTPUT AS #3' % n, 'PRINT #3, "abc";', "PRINT LOF(%s);" % c, "CLOSE #3",
                'KILL "zf%d.txt"' % n], "3"


def on_goto_place(c, t, n):
    return [], ["ON %s GOTO ZL%dA, ZL%dB, ZL%dC" % (c, n, n, n), "ZL%dA:" % n, 'PRINT "a";', "GOTO ZL%dD" % n,
                "ZL%dB:" % n, 'PRINT "b";', "GOTO ZL%dD" % n, "ZL%dC:" % n, 'PRINT "c";', "ZL%dD:" % n], "c"


def byref_place(c, t, n):
    return [], ["CALL ZBump(%s)" % c, "PRINT zb; %s;" % c], "%d%d" % (V + 1, V)


PLACES = [
    ("FOR STEP", "FOR STEP must be a constant", step_place),
    ("VARPTR subscript", "VARPTR of an array element needs a constant subscript", varptr_place),
    ("REPEAT$ count", None, repeat_count_place),
    ("REPEAT$ text", "REPEAT$ of a text known only at run time is not supported", repeat_text_place),
] + length_places() + [
    ("DIM bound", "constant_bound", dim_place),
    ("DIM range", "constant_bound", dim_range_place),
    ("DIM negative lower bound", "constant_bound", dim_negative_place),
    ("DIM dimensions", "an array of several dimensions needs constant bounds", dim_dimensions_place),
    ("GLOBAL shape", "bound", global_shape_place),
    ("#IF", "eval_value", if_place),
    ("CONST value", "constant_value", const_place),
    ("ENUM member value", "enum_members", enum_place),
    ("equate value", "pb_fold_equate", equate_place),
    ("UBOUND dimension", "array dimension must be a constant", ubound_dimension_place),
    ("LOF file number", "file number must be a constant from 1 to 16", file_number_place),
    ("ON GOTO selector", None, on_goto_place),
    ("BYREF argument", None, byref_place),
]

# What stands for each function that calls the one reader of constants,
# and for each message the front end gives where a constant is needed,
# beside the places above: a place of the script ("covered by ..."), or
# why a program written with names does not reach it.
OTHER_ASKERS = {
    "read_condition": "the end of a condition of #IF (covered by #IF)",
    "prompt_length": "INPUT's prompt (tests/e2e/basic/constants_lent_byref.bas reads from its input)",
    "the length of a fixed text must be a constant above 0": "covered by the fixed lengths",
    "DATA item must be a constant": "DATA reads a bare word as its text (DATA red, green): a name is no constant there",
    "field assignment needs a constant value here": "a record without storage: no program makes one",
    "array element assignment needs a constant subscript here": "an array without storage: no program makes one",
    "array element assignment needs a constant value here": "an array without storage: no program makes one",
    "array element needs a constant subscript here": "an array without storage: no program makes one",
    "pointer target assignment needs a constant integer here": "a pointer into an array without storage",
}


def asking_functions():
    """The functions of the front end (outside the reader's own file) that
    call the one reader of constants."""
    found = set()
    reader = re.compile(r"\b(pb_read_routine_constant|pb_fold_constant_int|pb_fold_constant_text|pb_read_constant|"
                        r"pb_constant_end)\(")
    header = re.compile(r"^(?:  )?[A-Za-z][\w:<>*& ]*?\b(\w+)\([^;]*$")
    for source in sorted(os.listdir(FRONT_END)):
        if not source.endswith(".cpp") or source == "pb_equates.cpp":
            continue
        current = None
        with open(os.path.join(FRONT_END, source)) as f:
            for line in f:
                m = header.match(line)
                if m and not line.lstrip().startswith(("return", "if ", "while ", "for ", "switch ", "else")):
                    current = m.group(1)
                if reader.search(line) and current:
                    found.add(current)
    return found


def asking_messages():
    """The front end's messages that say a constant is needed where a
    value known only at run time stands."""
    found = set()
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    asks = re.compile(r"must be a constant|needs a constant|needs constant|a constant above|known only at run time")
    for source in sorted(os.listdir(FRONT_END)):
        if not source.endswith(".cpp"):
            continue
        with open(os.path.join(FRONT_END, source)) as f:
            for line in f:
                code = line.split("//")[0] if not line.lstrip().startswith("//") else ""
                found.update(m for m in literal.findall(code) if asks.search(m))
    return found


def coverage_problems():
    covered = {asks for _, asks, _ in PLACES if asks} | set(OTHER_ASKERS)
    problems = []
    for name in sorted(asking_functions()):
        if name not in covered:
            problems.append("%s calls the reader of constants and no place here stands for it" % name)
    for message in sorted(asking_messages()):
        if not any(message.startswith(c) for c in covered):
            problems.append("the front end says \"%s\" and no place here stands for it" % message)
    return problems


# ---------------------------------------------------------------------------
# The program of every place in every form
# ---------------------------------------------------------------------------

def cells():
    out = []
    for place, _, writer in PLACES:
        for form, number, text in FORMS:
            if writer is repeat_text_place and text is None:
                continue
            out.append((place, form, writer, number, text))
    return out


def program(all_cells, numbers=None):
    """The program of `all_cells`, numbered from 0 (or by `numbers`)."""
    module, body = list(PROGRAM_CONSTANTS), []
    module += ["SUB ZBump(BYREF k AS LONG)", "  k = k + 1", "  zb = k", "END SUB"]
    for k, (_, _, writer, number, text) in enumerate(all_cells):
        n = numbers[k] if numbers else k
        lines_out, lines_in, _ = writer(number, text, n)
        module += lines_out
        body += ['PRINT "c%d|";' % n] + lines_in + ['PRINT ";"']
    head = ["GLOBAL zb AS LONG"]
    main = ["FUNCTION PBMAIN() AS LONG"] + ["  " + s for s in ROUTINE_CONSTANTS]
    main += ["  LOCAL zi AS LONG", "  DIM za(10) AS QUAD"] + ["  " + s for s in body]
    main += ['  PRINT "end"', "END FUNCTION"]
    return "\n".join(head + module + main) + "\n"


def run_program(korvex, work, text, level):
    """The `c<n>|report;` texts of the program built at `level`, or a
    problem text."""
    name = "constants_O%s" % level
    # Each level's program runs in a folder of its own: the programs of
    # two levels run side by side, and both write the files LOF reads.
    work = os.path.join(work, "O" + level)
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, name + ".bas"), "w") as f:
        f.write(text)
    exe = os.path.join(work, name + ".exe")
    code, _, err = run([korvex, "-O" + level, name + ".bas", "-o", exe], work, timeout=300)
    if code != 0:
        return None, "-O%s: the program of every place did not build: %s" % (level, err.strip()[:2000])
    code, out, _ = run_wine(exe, work, timeout=120)
    if "end" not in out:
        return None, "-O%s: the program did not reach its end (exit %d)" % (level, code)
    return {int(tag): "".join(value.split()) for tag, value in re.findall(r"c(\d+)\|([^;]*);", out)}, None


def cells_refused(korvex, work, all_cells):
    """Each cell compiled alone: the ones refused, with the first message."""
    problems = []
    for n, cell in enumerate(all_cells):
        problem, found = compile_refusals(korvex, work, "cell%d" % n, program([cell], [n]))
        if problem or found:
            problems.append("%s, %s: refused: %s" % (cell[0], cell[1], problem or found[0][1]))
    return problems


def check_level(korvex, work, level, all_cells):
    reports, problem = run_program(korvex, work, program(all_cells), level)
    if reports is None:
        return [problem] + (cells_refused(korvex, work, all_cells) if level == "0" else [])
    problems = []
    literal = {}
    for n, (place, form, writer, number, text) in enumerate(all_cells):
        want = "".join(writer(number, text, n)[2].split())
        got = reports.get(n)
        if form == "literal":
            literal[place] = got
        if got != want:
            problems.append("-O%s %s, %s: gives %s, the value gives %s" % (level, place, form, got, want))
        elif place in literal and got != literal[place]:
            problems.append("-O%s %s, %s: gives %s, the literal %s" % (level, place, form, got, literal[place]))
    return problems


# ---------------------------------------------------------------------------
# Refusals
# ---------------------------------------------------------------------------

# (place, the statements in PBMAIN after `LOCAL zn AS LONG, width AS
# LONG`, the start of the message). `width` hides the program's CONST
# Width: the variable is read before the equate of its name.
VARIABLE_REFUSALS = [
    ("FOR STEP", "FOR zi = 1 TO 9 STEP zn : NEXT", "FOR STEP must be a constant"),
    ("VARPTR subscript", "PRINT VARPTR(za(zn))", "VARPTR of an array element needs a constant subscript"),
    ("REPEAT$ text", "PRINT REPEAT$(2, zt)", "REPEAT$ of a text known only at run time"),
    ("DIM dimensions", "DIM zd(zn, 2) AS LONG", "an array of several dimensions needs constant bounds"),
    ("#IF", "#IF zn = 3\n#ENDIF", "#IF condition is not a constant number"),
    ("UBOUND dimension", "DIM zu(1, 2) AS LONG : PRINT UBOUND(zu, zn)", "array dimension must be a constant"),
    ("LOF file number", "PRINT LOF(zn)", "file number must be a constant from 1 to 16"),
] + [("%s * n in a %s" % (word, keyword), "%s zl AS %s * %s" % (keyword, word, length),
      "the length of a fixed text must be a constant above 0")
     for word, _, _ in fixed_text_words() for keyword in ("LOCAL", "STATIC", "DIM") for length in ("zn", "Width")]


def refusal_program(statement):
    return ("CONST Width = 4\nFUNCTION PBMAIN() AS LONG\n  LOCAL zn AS LONG, width AS LONG, zi AS LONG, zt AS STRING\n"
            "  DIM za(10) AS QUAD\n  zn = 3 : width = 4\n" + "".join("  " + s + "\n" for s in statement.split("\n")) +
            "END FUNCTION\n")


def check_variable_refusal(korvex, work, n, case):
    place, statement, message = case
    problem, found = compile_refusals(korvex, work, "variable%d" % n, refusal_program(statement))
    if problem:
        return ["%s given a variable: %s" % (place, problem)]
    if not found or found[0][0] != 6 or not found[0][1].startswith(message):
        return ["%s given a variable (%s): not refused at its line as \"%s...\": %s" % (place, statement, message, found)]
    return []


def check_redim_alike(korvex, work):
    """REDIM of an array DIMmed with a constant bound is refused with one
    message whichever form writes the bound."""
    messages, problems = {}, []
    for n, (form, number, _) in enumerate(FORMS):
        text = ("\n".join(PROGRAM_CONSTANTS) + "\nFUNCTION PBMAIN() AS LONG\n" + "".join("  %s\n" % s for s in ROUTINE_CONSTANTS) +
                "  DIM zd(%s) AS LONG\n  REDIM zd(9)\nEND FUNCTION\n" % number)
        problem, found = compile_refusals(korvex, work, "redim%d" % n, text)
        if problem or not found:
            problems.append("REDIM of an array DIMmed with the %s bound: %s" % (form, problem or "builds"))
            continue
        messages[form] = found[0][1]
    if len(set(messages.values())) > 1:
        problems.append("REDIM of a constant-bound array is refused with several messages: %s" % messages)
    return problems


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or tempfile.mkdtemp(prefix="basic-constants-")
    os.makedirs(work, exist_ok=True)
    problems = coverage_problems()
    all_cells = cells()
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(check_level, args.korvex, work, level, all_cells) for level in args.levels]
        jobs += [pool.submit(check_variable_refusal, args.korvex, work, n, case)
                 for n, case in enumerate(VARIABLE_REFUSALS)]
        jobs.append(pool.submit(check_redim_alike, args.korvex, work))
        for job in jobs:
            problems += job.result()
    for p in problems:
        print(p)
    print("%d places in %d forms (%d cells), %d refusals of variables, %d problems (programs in %s)"
          % (len(PLACES), len(FORMS), len(all_cells), len(VARIABLE_REFUSALS), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
