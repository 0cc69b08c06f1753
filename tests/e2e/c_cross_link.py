"""The cross-link run that the generated C tables share: a header, a side
source of functions and a main source are written to a folder; gcc builds
the side, korvex links it with its own main at each level; korvex builds
the side, gcc links it with its main; each program must end on a line
`... differ=0`."""

import os
import tempfile

from differential import run

GCC = "x86_64-w64-mingw32-gcc"


def cross_link(args, work, files):
    """Writes `files` (name: text) into `work` and runs the four builds;
    gives the list of problems found."""
    for name, content in files.items():
        with open(os.path.join(work, name), "w") as f:
            f.write(content)
    problems = []

    def step(what, cmd):
        code, out, err = run(cmd, work, timeout=600)
        if code != 0:
            problems.append("%s failed (exit %d): %s%s" % (what, code, out[-2000:], err[-2000:]))
        return code == 0

    def execute(what, exe):
        code, out, err = run(["wine", exe], work, timeout=600)
        lines = out.replace("\r", "").splitlines()
        for line in lines:
            print("%s: %s" % (what, line), flush=True)
        if code != 0 or not lines or not lines[-1].endswith("differ=0"):
            problems.append("%s: exit %d%s" % (what, code, " " + err[-500:] if err.strip() else ""))

    if not step("gcc side", [GCC, "-O1", "-w", "-c", "side.c", "-o", "gside.o"]):
        return problems
    for level in args.levels:
        exe = "korvex_O%s.exe" % level
        if step("korvex -O%s" % level, [args.korvex, "-O" + level, "-DKORVEX_SIDE", "main.c", "side.c", "gside.o",
                                         "-o", exe]):
            execute("korvex main, -O%s" % level, exe)
    if step("korvex object", [args.korvex, "-O2", "-DKORVEX_SIDE", "-c", "side.c", "-o", "kside.obj"]) and \
            step("gcc main", [GCC, "-O1", "-w", "main.c", "side.c", "kside.obj", "-o", "gcc_main.exe"]):
        execute("gcc main", "gcc_main.exe")
    return problems


def comparison_main(header, facts, counts, sizes, room, tag, counted):
    """The main of a table's comparison. For each record (its member count
    and size in the lists `counts` and `sizes`) it compares the facts the
    two sides' `<facts>` functions give (k_ for korvex, g_ for gcc, at most
    `room`), then reads every member from buffers of random bytes and writes
    it into two buffers through both sides, which must then hold the same
    bytes. A difference prints a line starting with `tag` and the record's
    number; the last line counts records (named `counted`), facts, members
    and differences."""
    return header + r"""#include <stdio.h>
#include <string.h>
int k_%(facts)s(int r, long long *out);
long long k_get(int r, int f, const void *p);
void k_set(int r, int f, void *p, long long v);
int g_%(facts)s(int r, long long *out);
long long g_get(int r, int f, const void *p);
void g_set(int r, int f, void *p, long long v);
static const int member_count[] = {%(counts)s};
static const unsigned long long record_size[] = {%(sizes)s};
static unsigned long long state = 88172645463325252ULL;
static unsigned long long next(void) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
/* Room for the largest record and guard bytes after it, aligned for any. */
typedef union { unsigned char bytes[4096]; long long l; double d; } buffer;
static _Alignas(64) buffer a;
static _Alignas(64) buffer b;
static long long kf[%(room)d];
static long long gf[%(room)d];
int main(void) {
  int records = (int)(sizeof member_count / sizeof member_count[0]), facts = 0, members = 0, differ = 0;
  for (int r = 0; r < records; r++) {
    int kn = k_%(facts)s(r, kf), gn = g_%(facts)s(r, gf);
    facts += gn;
    if (kn != gn) {
      printf("%(tag)s%%d facts: korvex=%%d gcc=%%d\n", r, kn, gn);
      differ++;
    }
    for (int i = 0; i < kn && i < gn; i++)
      if (kf[i] != gf[i]) {
        printf("%(tag)s%%d fact %%d: korvex=%%lld gcc=%%lld\n", r, i, kf[i], gf[i]);
        differ++;
      }
    for (int f = 0; f < member_count[r]; f++) {
      members++;
      for (int round = 0; round < 4; round++) {
        for (int i = 0; i < (int)sizeof a.bytes; i++) a.bytes[i] = b.bytes[i] = (unsigned char)next();
        long long kv = k_get(r, f, a.bytes), gv = g_get(r, f, a.bytes);
        if (kv != gv) {
          printf("%(tag)s%%d member %%d read: korvex=%%lld gcc=%%lld\n", r, f, kv, gv);
          differ++;
        }
        long long v = (long long)next();
        k_set(r, f, a.bytes, v);
        g_set(r, f, b.bytes, v);
        if (memcmp(a.bytes, b.bytes, (size_t)record_size[r] + 16) != 0) {
          printf("%(tag)s%%d member %%d write: bytes differ\n", r, f);
          differ++;
        }
      }
    }
  }
  printf("%(counted)s=%%d facts=%%d members=%%d differ=%%d\n", records, facts, members, differ);
  return differ != 0;
}
""" % {"facts": facts, "counts": counts, "sizes": sizes, "room": room, "tag": tag, "counted": counted}


def run_table(args, files_of, what):
    """Runs the cross-link of `files_of(args)` in args.work (or a temporary
    folder) and prints the verdict on `what`; gives the exit code."""
    if args.work:
        os.makedirs(args.work, exist_ok=True)
        problems = cross_link(args, args.work, files_of(args))
    else:
        with tempfile.TemporaryDirectory() as work:
            problems = cross_link(args, work, files_of(args))
    for p in problems:
        print(p)
    print("%s: %d problems" % (what, len(problems)) if problems else "%s agrees" % what)
    return 1 if problems else 0
