/* A tiny tokenizer, recursive-descent parser and stack-machine interpreter
   for integer expressions with variables, assignments and while-loops. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

/* Source text is turned into tokens, compiled to stack-machine instructions and then executed. lex
   fills toks; statement and the expression functions walk it through pos and append to code; run
   interprets the result. These stages share file-scope arrays and counters, so program must reset
   them and call the stages in that order. Variables are known by their index in names, which is
   also their slot in the array given to run. */
enum tok_kind { T_END, T_NUM, T_ID, T_OP, T_LP, T_RP, T_SEMI, T_LB, T_RB, T_KW_WHILE, T_KW_PRINT, T_KW_IF, T_KW_ELSE };

/* num is set for numbers only; text holds an operator or up to 15 characters of a word, and stays
   empty for brackets and semicolons. */
struct token {
    enum tok_kind kind;
    long long num;
    char text[16];
};

static struct token toks[512];
static int ntok;

static int lex(const char *s)
{
    ntok = 0;
    while (*s) {
        struct token *t = &toks[ntok];
        /* Skipping here leaves ntok alone, so the same slot is used for the next real token. */
        if (isspace((unsigned char)*s)) { s++; continue; }
        memset(t, 0, sizeof *t);
        if (isdigit((unsigned char)*s)) {
            char *end;
            t->kind = T_NUM;
            /* Base 0 lets the prefix choose the radix: 0x1F reads as 31 and 010 as 8. */
            t->num = strtoll(s, &end, 0);
            s = end;
        } else if (isalpha((unsigned char)*s) || *s == '_') {
            int n = 0;
            while (isalnum((unsigned char)*s) || *s == '_') {
                /* Longer names are consumed whole but cut to 15 characters, so two names that
                   agree that far mean the same variable. */
                if (n < 15) t->text[n++] = *s;
                s++;
            }
            t->text[n] = 0;
            if (strcmp(t->text, "while") == 0) t->kind = T_KW_WHILE;
            else if (strcmp(t->text, "print") == 0) t->kind = T_KW_PRINT;
            else if (strcmp(t->text, "if") == 0) t->kind = T_KW_IF;
            else if (strcmp(t->text, "else") == 0) t->kind = T_KW_ELSE;
            else t->kind = T_ID;
        } else {
            switch (*s) {
            case '(': t->kind = T_LP; break;
            case ')': t->kind = T_RP; break;
            case '{': t->kind = T_LB; break;
            case '}': t->kind = T_RB; break;
            case ';': t->kind = T_SEMI; break;
            default:
                t->kind = T_OP;
                t->text[0] = *s;
                /* Two-character operators advance s once here and once after the switch. A lone =
                   stays "=", which expr takes as assignment. */
                if ((s[0] == '=' || s[0] == '!' || s[0] == '<' || s[0] == '>') && s[1] == '=') {
                    t->text[1] = '=';
                    s++;
                } else if ((s[0] == '&' || s[0] == '|') && s[1] == s[0]) {
                    t->text[1] = s[0];
                    s++;
                }
                break;
            }
            s++;
        }
        ntok++;
    }
    /* The end marker is not included in the returned count, but the parser relies on it to stop. */
    toks[ntok].kind = T_END;
    return ntok;
}

/* byte code */
enum op { OP_PUSH, OP_LOAD, OP_STORE, OP_BIN, OP_NEG, OP_NOT, OP_JMP, OP_JZ, OP_PRINT, OP_POP, OP_HALT };
/* arg is the constant for OP_PUSH, a variable index for OP_LOAD and OP_STORE, and a position in
   code for the jumps. bop has room for a two-character operator and its terminator. */
struct insn { enum op op; long long arg; char bop[3]; };

static struct insn code[1024];
static int ncode;
static int pos;
static char names[32][16];
static int nnames;

/* An unknown name is added on first sight, even when it is only read, and gets the next free
   index. */
static int var_index(const char *name)
{
    int i;
    for (i = 0; i < nnames; i++)
        if (strcmp(names[i], name) == 0) return i;
    strcpy(names[nnames], name);
    return nnames++;
}

/* Returns the instruction's index so that a forward jump can have its target filled in later. */
static int emit(enum op op, long long arg, const char *bop)
{
    code[ncode].op = op;
    code[ncode].arg = arg;
    code[ncode].bop[0] = 0;
    if (bop) strcpy(code[ncode].bop, bop);
    return ncode++;
}

static int is_op(const char *o)
{
    return toks[pos].kind == T_OP && strcmp(toks[pos].text, o) == 0;
}

static void expr(void);

static void primary(void)
{
    struct token *t = &toks[pos];
    if (t->kind == T_NUM) { emit(OP_PUSH, t->num, 0); pos++; }
    else if (t->kind == T_ID) { emit(OP_LOAD, var_index(t->text), 0); pos++; }
    else if (t->kind == T_LP) { pos++; expr(); pos++; }
    else if (is_op("-")) { pos++; primary(); emit(OP_NEG, 0, 0); }
    else if (is_op("!")) { pos++; primary(); emit(OP_NOT, 0, 0); }
    else { printf("syntax error at token %d\n", pos); exit(3); }
}

/* Rows run from loosest to tightest binding and each ends in a null pointer. Their number must
   match the level at which binary hands over to primary. */
static const char *levels[][5] = {
    { "||", 0 },
    { "&&", 0 },
    { "==", "!=", 0 },
    { "<", ">", "<=", ">=", 0 },
    { "+", "-", 0 },
    { "*", "/", "%", 0 },
};

/* Precedence climbing by recursion: operands come from the next tighter level, and the loop makes
   operators of one level group to the left. For 1 + 2 * 3 the output is push 1, push 2, push 3, *,
   +. */
static void binary(int level)
{
    if (level == 6) { primary(); return; }
    binary(level + 1);
    for (;;) {
        const char *const *o = levels[level];
        const char *hit = 0;
        while (*o) {
            if (is_op(*o)) { hit = *o; break; }
            o++;
        }
        if (!hit) return;
        pos++;
        binary(level + 1);
        /* Both operands have been compiled by now, so && and || evaluate both sides at run time
           without short-circuiting. */
        emit(OP_BIN, 0, hit);
    }
}

static void expr(void)
{
    /* Assignment is recognised by looking one token ahead. The recursive expr call makes it group
       to the right, so a = b = 3 sets both. */
    if (toks[pos].kind == T_ID && toks[pos + 1].kind == T_OP && strcmp(toks[pos + 1].text, "=") == 0) {
        int v = var_index(toks[pos].text);
        pos += 2;
        expr();
        emit(OP_STORE, v, 0);
        return;
    }
    binary(0);
}

static void statement(void)
{
    if (toks[pos].kind == T_LB) {
        pos++;
        while (toks[pos].kind != T_RB) statement();
        pos++;
    } else if (toks[pos].kind == T_KW_WHILE) {
        int top, jz;
        pos++;
        /* The loop returns to the start of the condition, so it is evaluated again before each
           pass. */
        top = ncode;
        expr();
        jz = emit(OP_JZ, 0, 0);
        statement();
        emit(OP_JMP, top, 0);
        /* ncode now points just past the backward jump, which is where a false condition must
           land. */
        code[jz].arg = ncode;
    } else if (toks[pos].kind == T_KW_IF) {
        int jz, jmp;
        pos++;
        expr();
        jz = emit(OP_JZ, 0, 0);
        statement();
        if (toks[pos].kind == T_KW_ELSE) {
            pos++;
            /* The jump over the else part must be emitted before jz is patched, or a false
               condition would land on that jump and skip the else branch. */
            jmp = emit(OP_JMP, 0, 0);
            code[jz].arg = ncode;
            statement();
            code[jmp].arg = ncode;
        } else {
            code[jz].arg = ncode;
        }
    } else if (toks[pos].kind == T_KW_PRINT) {
        pos++;
        expr();
        emit(OP_PRINT, 0, 0);
        pos++;
    } else {
        expr();
        /* An expression leaves one value behind; dropping it keeps the stack level between
           statements, even inside long loops. */
        emit(OP_POP, 0, 0);
        pos++;
    }
}

/* The first character picks the operation, and a second one turns < into <= and > into >=.
   Division and remainder by zero yield 0. */
static long long apply(const char *o, long long a, long long b)
{
    switch (o[0]) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return b ? a / b : 0;
    case '%': return b ? a % b : 0;
    case '<': return o[1] ? a <= b : a < b;
    case '>': return o[1] ? a >= b : a > b;
    case '=': return a == b;
    case '!': return a != b;
    case '&': return a && b;
    case '|': return a || b;
    }
    return -999;
}

static long long run(long long *vars, int *steps)
{
    long long stack[64];
    int sp = 0, pc = 0;
    long long last = 0;
    *steps = 0;
    for (;;) {
        /* pc moves on before the instruction runs, so a jump can simply overwrite it. */
        struct insn *in = &code[pc++];
        ++*steps;
        switch (in->op) {
        case OP_PUSH: stack[sp++] = in->arg; break;
        case OP_LOAD: stack[sp++] = vars[in->arg]; break;
        /* The value stays on the stack because an assignment is itself an expression with a
           result. */
        case OP_STORE: vars[in->arg] = stack[sp - 1]; break;
        case OP_BIN: sp--; stack[sp - 1] = apply(in->bop, stack[sp - 1], stack[sp]); break;
        case OP_NEG: stack[sp - 1] = -stack[sp - 1]; break;
        case OP_NOT: stack[sp - 1] = !stack[sp - 1]; break;
        case OP_JMP: pc = (int)in->arg; break;
        case OP_JZ: if (!stack[--sp]) pc = (int)in->arg; break;
        case OP_PRINT: last = stack[--sp]; printf("  out %lld\n", last); break;
        case OP_POP: sp--; break;
        case OP_HALT: return last;
        }
    }
}

static void program(const char *title, const char *src)
{
    long long vars[32];
    int steps, i;
    long long last;
    /* Variables read before being assigned therefore hold 0. */
    memset(vars, 0, sizeof vars);
    ncode = 0;
    nnames = 0;
    pos = 0;
    /* The lex call inside the argument list fills toks, so it has to come before the parsing loop. */
    printf("%s: %d tokens\n", title, lex(src));
    while (toks[pos].kind != T_END) statement();
    /* run returns only on OP_HALT, and this instruction counts as a step too. */
    emit(OP_HALT, 0, 0);
    last = run(vars, &steps);
    printf("  %d insns, %d steps, last %lld\n", ncode, steps, last);
    for (i = 0; i < nnames; i++) printf("  %s=%lld\n", names[i], vars[i]);
}

int main(void)
{
    program("arith", "print 1 + 2 * 3 - 4 / 2; print (1 + 2) * -3; print 17 % 5 - -7 / 2; print !0 + !5;");
    program("hex", "x = 0x1F; y = 010; print x * y; print x > y && y >= 8 || 0;");
    program("loop", "i = 0; s = 0; while (i < 10) { s = s + i * i; i = i + 1; } print s;");
    program("fib", "a = 0; b = 1; n = 0; while (n < 50) { t = a + b; a = b; b = t; n = n + 1; } print a;");
    program("collatz",
            "n = 27; c = 0; while (n != 1) { if (n % 2 == 0) n = n / 2; else n = 3 * n + 1; c = c + 1; } print c;");
    program("primes",
            "p = 2; k = 0; while (p < 60) { d = 2; q = 1; while (d * d <= p && q) { if (p % d == 0) q = 0; d = d + 1; }"
            " if (q) { k = k + 1; print p; } p = p + 1; } print k;");
    /* After 62 doublings x is 2^62, so -x - x reaches -2^63, the lowest 64-bit value, without
       overflow. */
    program("big", "x = 1; i = 0; while (i < 62) { x = x * 2; i = i + 1; } print x; print -x - x; print x / -3;");
    return 0;
}
