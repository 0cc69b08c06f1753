/* A small tokenizer of the kind users write: token kinds and limits are hex
   macros (several end in E, so LAST_ID-1 and TOK_BASE+1 must stay two
   tokens after expansion), keyword lookup through a table, and a scanner
   that prints each token as kind:text. */
#include <stdio.h>
#include <string.h>

/* Cuts a fixed source string into tokens through repeated calls to next_token, which moves a
   position owned by main and overwrites the same struct token. Identifiers are scanned first and
   looked up afterwards, so a keyword is an identifier whose text is in the table. main prints
   tokens until the end is reported, adds up the numbers, and finally prints macro arithmetic. */
#define TOK_BASE 0x1E
#define TOK_IDENT (TOK_BASE+1)
#define TOK_NUMBER (TOK_BASE+2)
#define TOK_PUNCT (TOK_BASE+3)
#define TOK_KEYWORD 0x2E
#define TOK_END 0xFE
#define LAST_ID 0xFE
#define FIRST_KEYWORD_ID 0xE0
#define EXP_LIMIT 1e+3
#define MAX_TEXT 0x3E
#define IS_DIGIT(c) ((c) >= '0' && (c) <= '9')
#define IS_ALPHA(c) (((c) >= 'a' && (c) <= 'z') || ((c) >= 'A' && (c) <= 'Z') || (c) == '_')
/* Valid for hex digits only. Setting bit 0x20 folds case, so 'E' becomes 'e' and gives 4 + 0xA =
   14. The argument is evaluated more than once and must have no side effects. */
#define HEX_VALUE(c) (IS_DIGIT(c) ? (c) - '0' : ((c) | 0x20) - 'a' + 0xA)

struct token {
  int kind;
  int id;
  long long value;
  /* Scanning loops stop at n == MAX_TEXT, which leaves room for the terminator. */
  char text[MAX_TEXT + 2];
};

static const char *const keywords[] = {"if", "else", "while", "return"};

static int keyword_id(const char *text) {
  int i;
  /* The bound must match the length of keywords. */
  for (i = 0; i < 4; i++)
    if (strcmp(text, keywords[i]) == 0) return FIRST_KEYWORD_ID+i;
  return -1;
}

static int is_hex_digit(int c) { return IS_DIGIT(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

/* Reads one token at *pos; returns 0 at the end of the text. */
static int next_token(const char *src, int *pos, struct token *t) {
  int p = *pos, n = 0;
  while (src[p] == ' ' || src[p] == '\t' || src[p] == '\n') p++;
  t->value = 0;
  t->id = 0;
  /* The position stays on the terminator, so a further call reports the end again. */
  if (src[p] == 0) {
    t->kind = TOK_END;
    t->text[0] = 0;
    *pos = p;
    return 0;
  }
  /* Tested before the decimal case, which would otherwise read 0x1E as the number 0 followed by
     the identifier x1E. */
  if (src[p] == '0' && (src[p + 1] == 'x' || src[p + 1] == 'X')) {
    t->text[n++] = src[p++];
    t->text[n++] = src[p++];
    while (is_hex_digit(src[p]) && n < MAX_TEXT) {
      t->value = t->value * 0x10 + HEX_VALUE(src[p]);
      t->text[n++] = src[p++];
    }
    t->kind = TOK_NUMBER;
  } else if (IS_DIGIT(src[p])) {
    while (IS_DIGIT(src[p]) && n < MAX_TEXT) {
      t->value = t->value * 10 + (src[p] - '0');
      t->text[n++] = src[p++];
    }
    t->kind = TOK_NUMBER;
  } else if (IS_ALPHA(src[p])) {
    while ((IS_ALPHA(src[p]) || IS_DIGIT(src[p])) && n < MAX_TEXT) t->text[n++] = src[p++];
    t->kind = TOK_IDENT;
  } else {
    t->text[n++] = src[p++];
    t->kind = TOK_PUNCT;
  }
  t->text[n] = 0;
  /* The lookup uses strcmp, so it has to follow the termination of text. */
  if (t->kind == TOK_IDENT && keyword_id(t->text) >= 0) {
    t->kind = TOK_KEYWORD;
    t->id = keyword_id(t->text);
  }
  *pos = p;
  return 1;
}

int main(void) {
  const char *src = "if (x1 > 0xFE) return 0x1E-1;\nelse value = 42+0xe;\nwhile (n) n = n-0xE;";
  struct token t;
  int pos = 0, count = 0;
  long long sum = 0;
  while (next_token(src, &pos, &t)) {
    printf("%x:%s", t.kind, t.text);
    if (t.kind == TOK_NUMBER) printf("=%lld", t.value);
    if (t.kind == TOK_KEYWORD) printf("#%x", t.id);
    printf("\n");
    if (t.kind == TOK_NUMBER) sum += t.value;
    count++;
  }
  printf("count=%d sum=%lld\n", count, sum);
  printf("LAST_ID-1=%d LAST_ID+1=%d\n", LAST_ID-1, LAST_ID+1);
  /* The parentheses in TOK_IDENT matter here: 0x1E-(0x1E+1) is -1, while without them the result
     would be 1. */
  printf("TOK_BASE-TOK_IDENT=%d\n", TOK_BASE-TOK_IDENT);
  printf("TOK_END-TOK_KEYWORD=%x\n", TOK_END-TOK_KEYWORD);
  printf("FIRST_KEYWORD_ID-0xE=%x\n", FIRST_KEYWORD_ID-0xE);
  printf("EXP_LIMIT-1=%d\n", (int)(EXP_LIMIT-1));
  printf("HEX_VALUE(E)=%d HEX_VALUE(e)=%d\n", HEX_VALUE('E'), HEX_VALUE('e'));
  return t.kind == TOK_END ? 0 : 1;
}
