/* Regular expressions for MATCH, REGEXPR and REGREPL.
 *
 * The language: a byte stands for itself; "." any byte; "[...]" a set with
 * ranges ("a-z") and "[^...]" its complement; "^" and "$" the start and the
 * end of the text; "*", "+" and "?" after an atom; "|" between
 * alternatives; "(...)" groups; "\d", "\w", "\s" digits, word bytes
 * (letters, digits, "_") and white space, "\D", "\W", "\S" their
 * complements, "\t", "\n", "\r" those controls, and "\" before any other
 * byte that byte itself. A pattern that breaks these rules raises run-time
 * error 93 ("Invalid pattern string") and matches nothing.
 *
 * A pattern is compiled to a small program that is run over the text as a
 * set of threads, one step per byte, so matching takes time bounded by the
 * product of the two lengths (no backtracking). Among the matches that
 * start at the leftmost possible position the longest is taken. */
#include "rt_common.h"

enum {
  RT_RE_BYTE,  /* the byte `arg` */
  RT_RE_ANY,   /* any byte */
  RT_RE_SET,   /* a byte of set number `arg` */
  RT_RE_SPLIT, /* go on at `arg` and at `arg2` */
  RT_RE_JUMP,  /* go on at `arg` */
  RT_RE_START, /* only at the start of the text */
  RT_RE_END,   /* only at the end of the text */
  RT_RE_MATCH
};

typedef struct rt_re_op {
  int kind;
  int arg;
  int arg2;
} rt_re_op;

/* Parse tree node kinds. A sequence and an alternation hold their first
 * part in `child` and chain the parts through `next`, so long patterns make
 * long chains, not deep trees. */
enum { RT_RE_N_ATOM, RT_RE_N_SEQUENCE, RT_RE_N_ALTERNATION, RT_RE_N_STAR, RT_RE_N_PLUS, RT_RE_N_QUEST };

/* Groups and repetitions nest at most this deep. */
#define RT_RE_MAX_DEPTH 200

typedef struct rt_re_node {
  int kind;
  int op;    /* for an atom: RT_RE_BYTE, RT_RE_ANY, RT_RE_SET, RT_RE_START or RT_RE_END */
  int arg;   /* for an atom: the byte or the set number */
  int child; /* first part, or the repeated node; -1 for none */
  int next;  /* the following part of the enclosing chain; -1 for none */
} rt_re_node;

typedef struct rt_re {
  const u8* pattern;
  u64 position;
  u64 length;
  int failed;
  int depth;
  rt_re_node* nodes;
  int node_count;
  u8 (*sets)[32]; /* 256-bit byte sets */
  int set_count;
  rt_re_op* ops;
  int op_count;
} rt_re;

static int rt_re_new_node(rt_re* re, int kind, int op, int arg, int child) {
  rt_re_node* n = &re->nodes[re->node_count];
  n->kind = kind;
  n->op = op;
  n->arg = arg;
  n->child = child;
  n->next = -1;
  return re->node_count++;
}

static int rt_re_peek(rt_re* re) { return re->position < re->length ? re->pattern[re->position] : -1; }

static void rt_re_set_add(u8* set, int byte) { set[byte >> 3] = (u8)(set[byte >> 3] | (1 << (byte & 7))); }

static int rt_re_set_has(const u8* set, int byte) { return (set[byte >> 3] >> (byte & 7)) & 1; }

/* Adds the bytes of a class escape ("d", "w", "s") to a set; 0 when the
 * letter names no class. */
static int rt_re_add_class(u8* set, int letter) {
  int b;
  for (b = 0; b < 256; b++) {
    int in;
    if (letter == 'd')
      in = b >= '0' && b <= '9';
    else if (letter == 'w')
      in = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
    else if (letter == 's')
      in = b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\f' || b == '\v';
    else
      return 0;
    if (in) rt_re_set_add(set, b);
  }
  return 1;
}

static int rt_re_escaped_byte(int c) { return c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c; }

static int rt_re_new_set(rt_re* re) {
  bestof__rt_fill(re->sets[re->set_count], 0, 32);
  return re->set_count++;
}

static void rt_re_complement(u8* set) {
  int i;
  for (i = 0; i < 32; i++) set[i] = (u8)~set[i];
}

/* "[...]" after its "[": a set node. */
static int rt_re_parse_set(rt_re* re) {
  int number = rt_re_new_set(re), negate = 0, first = 1;
  u8* set = re->sets[number];
  if (rt_re_peek(re) == '^') {
    negate = 1;
    re->position++;
  }
  for (;;) {
    int c = rt_re_peek(re), low, high;
    if (c < 0) {
      re->failed = 1;
      return 0;
    }
    re->position++;
    if (c == ']' && !first) break;
    first = 0;
    if (c == '\\') {
      int e = rt_re_peek(re);
      if (e < 0) {
        re->failed = 1;
        return 0;
      }
      re->position++;
      if (rt_re_add_class(set, e)) continue;
      c = rt_re_escaped_byte(e);
    }
    low = high = c;
    if (rt_re_peek(re) == '-' && re->position + 1 < re->length && re->pattern[re->position + 1] != ']') {
      re->position++;
      high = rt_re_peek(re);
      re->position++;
      if (high == '\\' && re->position < re->length) high = rt_re_escaped_byte(re->pattern[re->position++]);
      if (high < low) {
        re->failed = 1;
        return 0;
      }
    }
    for (c = low; c <= high; c++) rt_re_set_add(set, c);
  }
  if (negate) rt_re_complement(set);
  return rt_re_new_node(re, RT_RE_N_ATOM, RT_RE_SET, number, -1);
}

static int rt_re_parse_alternation(rt_re* re);

static int rt_re_parse_atom(rt_re* re) {
  int c = rt_re_peek(re);
  re->position++;
  if (c == '(') {
    int inner;
    if (++re->depth > RT_RE_MAX_DEPTH) {
      re->failed = 1;
      return 0;
    }
    inner = rt_re_parse_alternation(re);
    re->depth--;
    if (rt_re_peek(re) != ')') {
      re->failed = 1;
      return 0;
    }
    re->position++;
    return inner;
  }
  if (c == '[') return rt_re_parse_set(re);
  if (c == '.') return rt_re_new_node(re, RT_RE_N_ATOM, RT_RE_ANY, 0, -1);
  if (c == '^') return rt_re_new_node(re, RT_RE_N_ATOM, RT_RE_START, 0, -1);
  if (c == '$') return rt_re_new_node(re, RT_RE_N_ATOM, RT_RE_END, 0, -1);
  if (c == '*' || c == '+' || c == '?' || c == ')') {
    re->failed = 1;
    return 0;
  }
  if (c == '\\') {
    int e = rt_re_peek(re), lower;
    if (e < 0) {
      re->failed = 1;
      return 0;
    }
    re->position++;
    lower = e >= 'A' && e <= 'Z' ? e + 32 : e;
    if (lower == 'd' || lower == 'w' || lower == 's') {
      int number = rt_re_new_set(re);
      rt_re_add_class(re->sets[number], lower);
      if (e != lower) rt_re_complement(re->sets[number]);
      return rt_re_new_node(re, RT_RE_N_ATOM, RT_RE_SET, number, -1);
    }
    c = rt_re_escaped_byte(e);
  }
  return rt_re_new_node(re, RT_RE_N_ATOM, RT_RE_BYTE, c, -1);
}

static int rt_re_parse_repeat(rt_re* re) {
  int node = rt_re_parse_atom(re), repeats = 0;
  for (;;) {
    int c = rt_re_peek(re), kind;
    if (re->failed) return node;
    if (c == '*')
      kind = RT_RE_N_STAR;
    else if (c == '+')
      kind = RT_RE_N_PLUS;
    else if (c == '?')
      kind = RT_RE_N_QUEST;
    else
      return node;
    if (re->depth + ++repeats > RT_RE_MAX_DEPTH) {
      re->failed = 1;
      return node;
    }
    node = rt_re_new_node(re, kind, 0, 0, node);
    re->position++;
  }
}

static int rt_re_parse_sequence(rt_re* re) {
  int sequence = rt_re_new_node(re, RT_RE_N_SEQUENCE, 0, 0, -1), last = -1;
  while (!re->failed) {
    int c = rt_re_peek(re), part;
    if (c < 0 || c == '|' || c == ')') break;
    part = rt_re_parse_repeat(re);
    if (last < 0)
      re->nodes[sequence].child = part;
    else
      re->nodes[last].next = part;
    last = part;
  }
  return sequence;
}

static int rt_re_parse_alternation(rt_re* re) {
  int first = rt_re_parse_sequence(re), last = first, alternation;
  if (re->failed || rt_re_peek(re) != '|') return first;
  alternation = rt_re_new_node(re, RT_RE_N_ALTERNATION, 0, 0, first);
  while (!re->failed && rt_re_peek(re) == '|') {
    int part;
    re->position++;
    part = rt_re_parse_sequence(re);
    re->nodes[last].next = part;
    last = part;
  }
  return alternation;
}

static int rt_re_emit(rt_re* re, int kind, int arg, int arg2) {
  rt_re_op* op = &re->ops[re->op_count];
  op->kind = kind;
  op->arg = arg;
  op->arg2 = arg2;
  return re->op_count++;
}

/* a|b|c: SPLIT to a and to the rest; each alternative but the last ends
 * with a JUMP past the others. e*: SPLIT into e and past it, e JUMPs back;
 * e+: e, then SPLIT back into it and on; e?: SPLIT into e and past it. */
static void rt_re_compile_node(rt_re* re, int index) {
  rt_re_node* n = &re->nodes[index];
  int split, jump, part, start;
  switch (n->kind) {
    case RT_RE_N_ATOM: rt_re_emit(re, n->op, n->arg, 0); break;
    case RT_RE_N_SEQUENCE:
      for (part = n->child; part >= 0; part = re->nodes[part].next) rt_re_compile_node(re, part);
      break;
    case RT_RE_N_ALTERNATION: {
      int pending_jumps = -1; /* the JUMPs to patch, chained through their arg */
      for (part = n->child; part >= 0; part = re->nodes[part].next) {
        if (re->nodes[part].next < 0) {
          rt_re_compile_node(re, part);
          break;
        }
        split = rt_re_emit(re, RT_RE_SPLIT, 0, 0);
        re->ops[split].arg = re->op_count;
        rt_re_compile_node(re, part);
        jump = rt_re_emit(re, RT_RE_JUMP, pending_jumps, 0);
        pending_jumps = jump;
        re->ops[split].arg2 = re->op_count;
      }
      while (pending_jumps >= 0) {
        jump = pending_jumps;
        pending_jumps = re->ops[jump].arg;
        re->ops[jump].arg = re->op_count;
      }
      break;
    }
    case RT_RE_N_STAR:
      split = rt_re_emit(re, RT_RE_SPLIT, 0, 0);
      re->ops[split].arg = re->op_count;
      rt_re_compile_node(re, n->child);
      rt_re_emit(re, RT_RE_JUMP, split, 0);
      re->ops[split].arg2 = re->op_count;
      break;
    case RT_RE_N_PLUS:
      start = re->op_count;
      rt_re_compile_node(re, n->child);
      split = rt_re_emit(re, RT_RE_SPLIT, start, 0);
      re->ops[split].arg2 = re->op_count;
      break;
    default: /* RT_RE_N_QUEST */
      split = rt_re_emit(re, RT_RE_SPLIT, 0, 0);
      re->ops[split].arg = re->op_count;
      rt_re_compile_node(re, n->child);
      re->ops[split].arg2 = re->op_count;
      break;
  }
}

static void rt_re_free(rt_re* re) {
  bestof__rt_free(re->nodes);
  bestof__rt_free(re->sets);
  bestof__rt_free(re->ops);
}

/* Compiles a pattern; 0 (with error 93 raised) when it is malformed, or
 * error 7 when memory runs out. Every pattern byte makes at most two nodes
 * (an atom or a repetition, and a sequence for the "(" or "|" it opens), one
 * set and two operations, so the arrays are sized from its length. */
static int rt_re_compile(rt_re* re, const char* pattern) {
  u64 length = bestof__rt_len(pattern), room = length + 2;
  int root;
  re->pattern = (const u8*)(pattern ? pattern : "");
  re->position = 0;
  re->length = length;
  re->failed = 0;
  re->depth = 0;
  re->node_count = re->set_count = re->op_count = 0;
  re->nodes = (rt_re_node*)bestof__rt_alloc(room * 2 * sizeof(rt_re_node));
  re->sets = (u8(*)[32])bestof__rt_alloc(room * 32);
  re->ops = (rt_re_op*)bestof__rt_alloc(room * 2 * sizeof(rt_re_op));
  if (!re->nodes || !re->sets || !re->ops) {
    rt_re_free(re);
    bestof__rt_raise(7);
    return 0;
  }
  root = rt_re_parse_alternation(re);
  if (re->failed || re->position != re->length) {
    rt_re_free(re);
    bestof__rt_raise(93);
    return 0;
  }
  rt_re_compile_node(re, root);
  rt_re_emit(re, RT_RE_MATCH, 0, 0);
  return 1;
}

/* A thread: the operation it is at and where its match started. */
typedef struct rt_re_thread {
  int pc;
  u64 start;
} rt_re_thread;

/* Work space of a match: two thread lists, the marks that keep a thread
 * from entering a list twice in one step, and a stack of operations still
 * to follow. */
typedef struct rt_re_space {
  rt_re_thread* lists;
  int* marks;
  int* stack;
  int step;
} rt_re_space;

/* Adds thread `pc` and every thread it reaches without reading a byte to a
 * list. A list holds threads by the start of their match, earliest first:
 * the first thread to reach an operation in a step keeps it, and the later
 * starts that reach it too have the same future and can only match later. */
static void rt_re_add_thread(const rt_re* re, rt_re_space* space, rt_re_thread* list, int* count, int pc, u64 start,
                             u64 at, u64 length) {
  int top = 0;
  space->stack[top++] = pc;
  while (top > 0) {
    const rt_re_op* op;
    pc = space->stack[--top];
    if (space->marks[pc] == space->step) continue;
    space->marks[pc] = space->step;
    op = &re->ops[pc];
    if (op->kind == RT_RE_JUMP) {
      space->stack[top++] = op->arg;
    } else if (op->kind == RT_RE_SPLIT) {
      space->stack[top++] = op->arg2;
      space->stack[top++] = op->arg;
    } else if (op->kind == RT_RE_START) {
      if (at == 0) space->stack[top++] = pc + 1;
    } else if (op->kind == RT_RE_END) {
      if (at == length) space->stack[top++] = pc + 1;
    } else {
      list[*count].pc = pc;
      list[*count].start = start;
      (*count)++;
    }
  }
}

/* The leftmost-longest match that starts at `from` or, unless `anchored`,
 * later: 1 with its bounds, or 0. One pass over the text: a new thread
 * starts at each position until a match is found, the end of the text
 * included (where "$" matches), also after a position where no thread
 * lived on; a thread that started after the best match so far is dropped. */
static int rt_re_search(const rt_re* re, rt_re_space* space, const u8* text, u64 length, u64 from, int anchored,
                        u64* match_start, u64* match_end) {
  rt_re_thread* current = space->lists;
  rt_re_thread* next = space->lists + re->op_count;
  int current_count = 0, next_count, i, found = 0;
  u64 at = from;
  space->step++;
  rt_re_add_thread(re, space, current, &current_count, 0, from, at, length);
  for (;;) {
    rt_re_thread* swap;
    next_count = 0;
    space->step++;
    for (i = 0; i < current_count; i++) {
      const rt_re_op* op = &re->ops[current[i].pc];
      int takes;
      if (found && current[i].start > *match_start) continue;
      if (op->kind == RT_RE_MATCH) {
        if (!found || current[i].start < *match_start || at > *match_end) {
          found = 1;
          *match_start = current[i].start;
          *match_end = at;
        }
        continue;
      }
      if (at >= length) continue;
      takes = op->kind == RT_RE_ANY || (op->kind == RT_RE_BYTE && text[at] == op->arg) ||
              (op->kind == RT_RE_SET && rt_re_set_has(re->sets[op->arg], text[at]));
      if (takes) rt_re_add_thread(re, space, next, &next_count, current[i].pc + 1, current[i].start, at + 1, length);
    }
    if (!found && !anchored && at < length) rt_re_add_thread(re, space, next, &next_count, 0, at + 1, at + 1, length);
    if (next_count == 0 && (found || anchored || at >= length)) return found;
    swap = current;
    current = next;
    next = swap;
    current_count = next_count;
    at++;
  }
}

static int rt_re_space_init(const rt_re* re, rt_re_space* space) {
  u64 ops = (u64)re->op_count;
  rt_re_thread* lists = (rt_re_thread*)bestof__rt_alloc(ops * 2 * sizeof(rt_re_thread));
  int* block = (int*)bestof__rt_alloc_zero((ops * 3 + 1) * sizeof(int));
  space->lists = lists;
  space->marks = block;
  space->stack = block ? block + ops : (int*)RT_NULL;
  space->step = 0;
  if (lists && block) return 1;
  bestof__rt_free(lists);
  bestof__rt_free(block);
  space->lists = (rt_re_thread*)RT_NULL;
  space->marks = (int*)RT_NULL;
  bestof__rt_raise(7);
  return 0;
}

static void rt_re_space_free(rt_re_space* space) {
  bestof__rt_free(space->lists);
  bestof__rt_free(space->marks);
}

/* REGEXPR(text, pattern): the 1-based position of the leftmost match, 0
 * when there is none. */
i64 bestof_regexpr(const char* text, const char* pattern) {
  rt_re re;
  rt_re_space space;
  u64 start = 0, end = 0;
  i64 result = 0;
  if (!rt_re_compile(&re, pattern)) return 0;
  if (rt_re_space_init(&re, &space) &&
      rt_re_search(&re, &space, (const u8*)(text ? text : ""), bestof__rt_len(text), 0, 0, &start, &end))
    result = (i64)start + 1;
  rt_re_space_free(&space);
  rt_re_free(&re);
  return result;
}

/* MATCH(text, pattern): 1 when the pattern matches the whole text. */
i64 bestof_match(const char* text, const char* pattern) {
  rt_re re;
  rt_re_space space;
  u64 length = bestof__rt_len(text), start = 0, end = 0;
  i64 result = 0;
  if (!rt_re_compile(&re, pattern)) return 0;
  if (rt_re_space_init(&re, &space))
    result = rt_re_search(&re, &space, (const u8*)(text ? text : ""), length, 0, 1, &start, &end) && end == length;
  rt_re_space_free(&space);
  rt_re_free(&re);
  return result;
}

/* REGREPL(text, pattern, replacement): every leftmost-longest match,
 * scanning from the left without overlap, replaced by the replacement text.
 * An empty match inserts the replacement and the scan steps over one byte. A
 * malformed pattern leaves the text. */
char* bestof_regrepl(const char* text, const char* pattern, const char* replacement) {
  rt_re re;
  rt_re_space space;
  bestof__rt_text out;
  const u8* bytes = (const u8*)(text ? text : "");
  u64 length = bestof__rt_len(text), at = 0, start = 0, end = 0;
  if (!rt_re_compile(&re, pattern)) return bestof__rt_dup(text);
  if (!rt_re_space_init(&re, &space)) {
    rt_re_free(&re);
    return bestof__rt_dup(text);
  }
  bestof__rt_text_init(&out);
  while (at <= length && rt_re_search(&re, &space, bytes, length, at, 0, &start, &end)) {
    bestof__rt_text_append(&out, (const char*)bytes + at, start - at);
    bestof__rt_text_append_cstr(&out, replacement);
    if (end == start) {
      if (start < length) bestof__rt_text_append_byte(&out, bytes[start]);
      end = start + 1;
    }
    at = end;
  }
  if (at < length) bestof__rt_text_append(&out, (const char*)bytes + at, length - at);
  rt_re_space_free(&space);
  rt_re_free(&re);
  return bestof__rt_text_finish(&out);
}
