// Macro table and text routines of the C preprocessor.
#include <cstdlib>

#include "frontend/c/c_pp_macros_internal.h"
#include "c_pp_test_support.h"
#include "test_status.h"

namespace korvex::test {
namespace {

using CPpMacroTable = CPpFixture;

std::string text_of(const c_object_macro* m) { return m ? std::string(m->text.data, m->text.length) : "<none>"; }

// X is defined between A and B, so an update that removed and appended it would leave B at index
// 1. The count of 3 rules out a second entry for the same name.
TEST_F(CPpMacroTable, UpdateKeepsPositionAndReplacesValueAndText) {
  comp_status s;
  string_view a = sv("A"), x = sv("X"), b = sv("B"), one = sv("1");
  ASSERT_OK(c_add_macro_text(&s, &parser_, &a, 0, &one));
  ASSERT_OK(c_add_macro_text(&s, &parser_, &x, 1, &one));
  ASSERT_OK(c_add_macro_text(&s, &parser_, &b, 0, &one));
  s = c_add_macro_value(&s, &parser_, &x, 7);
  ASSERT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(parser_.object_macros.count, 3u);
  const c_object_macro* second = vector_get<c_object_macro>(&parser_.object_macros, 1);
  EXPECT_EQ(std::string(second->name.data, second->name.length), "X");
  EXPECT_EQ(second->value, 7);
  // Setting a value also rewrites the text: the "1" given at definition becomes "7", so expansion
  // and evaluation agree.
  EXPECT_EQ(text_of(second), "7");
}

// INT64_MIN is the edge case, because its magnitude does not fit in an i64 and negating it before
// printing would overflow.
TEST_F(CPpMacroTable, ValuesPrintAsDecimalText) {
  comp_status s;
  string_view n = sv("N"), m = sv("M");
  ASSERT_OK(c_add_macro_value(&s, &parser_, &n, -5));
  ASSERT_OK(c_add_macro_value(&s, &parser_, &m, INT64_MIN));
  EXPECT_EQ(text_of(c_find_macro(&parser_, &n)), "-5");
  EXPECT_EQ(text_of(c_find_macro(&parser_, &m)), "-9223372036854775808");
}

TEST_F(CPpMacroTable, BothKindsOfOneNameAndRemovalKeepsOrder) {
  ASSERT_TRUE(ok(define("#define F(a) a")));
  comp_status s;
  string_view f = sv("F");
  // Adding a value directly leaves the function-like F in place, unlike a #define line, which
  // replaces the other kind of the same name. The two tables can therefore both hold one name.
  ASSERT_OK(c_add_macro_value(&s, &parser_, &f, 3));
  EXPECT_NE(c_find_macro(&parser_, &f), nullptr);
  EXPECT_NE(c_find_func_macro(&parser_, &f), nullptr);

  ASSERT_OK(define("#define P1 1"));
  ASSERT_OK(define("#define P2 2"));
  ASSERT_OK(define("#define P3 3"));
  string_view p1 = sv("P1"), absent = sv("NOPE");
  // Four object-like macros exist here: F, P1, P2 and P3. Removing an absent name must leave that
  // count alone.
  u64 before = parser_.object_macros.count;
  c_remove_macro(&parser_, &absent);
  c_remove_func_macro(&parser_, &absent);
  EXPECT_EQ(parser_.object_macros.count, before);
  c_undef_macro_value(&parser_, &p1);
  ASSERT_EQ(parser_.object_macros.count, before - 1);
  // With before at 4, the last two entries after the removal sit at indexes 2 and 1. Finding P3
  // and P2 there shows that later entries moved down in order, rather than the last one being
  // swapped into the gap.
  const auto* last = vector_get<c_object_macro>(&parser_.object_macros, before - 2);
  const auto* prev = vector_get<c_object_macro>(&parser_.object_macros, before - 3);
  EXPECT_EQ(std::string(prev->name.data, prev->name.length), "P2");
  EXPECT_EQ(std::string(last->name.data, last->name.length), "P3");
}

TEST_F(CPpMacroTable, EmptyNameRefusedEmptyTextAccepted) {
  comp_status s;
  string_view empty{"", 0}, name = sv("E");
  s = c_add_macro_text(&s, &parser_, &empty, 1, &name);
  EXPECT_EQ(s.code, 2u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "c_add_macro_text");
  // The parameter vector is properly initialised, so the empty name is the only reason left for
  // the refusal.
  vector params{};
  ASSERT_OK(vector_init(&s, &params, &arena_, sizeof(string_view), 4));
  s = c_add_func_macro(&s, &parser_, &empty, &params, &name, 0);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "c_add_func_macro");
  s = c_add_macro_text(&s, &parser_, &name, 1, &empty);
  ASSERT_TRUE(comp_status_is_ok(&s));
  const c_object_macro* e = c_find_macro(&parser_, &name);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text.length, 0u);
  // Empty text still has readable storage with a terminator, so it can be used as a C string.
  EXPECT_EQ(e->text.data[0], '\0');
}

TEST_F(CPpMacroTable, FunctionMacroRedefinedInPlace) {
  ASSERT_OK(define("#define G(a, b) a b"));
  ASSERT_OK(define("#define G(...) __VA_ARGS__"));
  string_view g = sv("G");
  const c_function_macro* m = c_find_func_macro(&parser_, &g);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->variadic, 1);
  ASSERT_EQ(m->parameters.count, 1u);
  // The name is 11 characters long. An unnamed variable argument list is stored as one ordinary
  // parameter under that name.
  EXPECT_EQ(std::string(vector_get<string_view>(&m->parameters, 0)->data, 11), "__VA_ARGS__");
  EXPECT_EQ(std::string(m->body.data, m->body.length), "__VA_ARGS__");
  ASSERT_OK(define("#define G(x) x"));
  // The lookup is repeated because the definition was replaced after m was obtained. The count of
  // 1 then shows that three definitions share a single entry.
  m = c_find_func_macro(&parser_, &g);
  EXPECT_EQ(m->variadic, 0);
  EXPECT_EQ(parser_.function_macros.count, 1u);
}

TEST_F(CPpMacroTable, DefineValues) {
  struct row {
    const char* line;
    const char* name;
    i64 value;
    const char* text;
  } rows[] = {
      {"#define X", "X", 1, ""},
      {"#define H 0x10", "H", 16, "0x10"},
      {"#define UL 10UL", "UL", 10, "10UL"},
      {"#define P (2+3)", "P", 5, "(2+3)"},
      {"#define U Y", "U", 0, "Y"},
      {"#define LONG_MAX 9223372036854775807", "LONG_MAX", INT64_MAX, "9223372036854775807"},
      {"#define LM LONG_MAX", "LM", 0, "LONG_MAX"},  // names in the replacement count as 0
      {"#define F (x)", "F", 0, "(x)"},
      {"#define T   spaced   out  ", "T", 0, "spaced   out"},
  };
  // The rows share one parser and run in order, so LONG_MAX is already defined when LM names it
  // and LM still gets 0. In the last row the outer blanks are trimmed and the inner ones kept.
  for (const row& r : rows) {
    ASSERT_TRUE(ok(define(r.line))) << r.line;
    string_view name = sv(r.name);
    const c_object_macro* m = c_find_macro(&parser_, &name);
    ASSERT_NE(m, nullptr) << r.line;
    EXPECT_EQ(m->value, r.value) << r.line;
    EXPECT_EQ(text_of(m), r.text) << r.line;
  }
}

TEST_F(CPpMacroTable, ValueFixedBeforeRedefinition) {
  ASSERT_OK(define("#define N 3"));
  ASSERT_OK(define("#define N N + 1"));
  string_view n = sv("N");
  // The value is computed when the line is defined, with the name N counting as 0: 0 + 1 gives 1,
  // not the 4 that the earlier value 3 would give.
  EXPECT_EQ(c_find_macro(&parser_, &n)->value, 1);
  EXPECT_EQ(text_of(c_find_macro(&parser_, &n)), "N + 1");
  ASSERT_OK(define("#define X 1"));
  ASSERT_OK(define("#define X(a) a"));
  string_view x = sv("X");
  // A function-like #define drops the object-like macro of the same name.
  EXPECT_EQ(c_find_macro(&parser_, &x), nullptr);
  EXPECT_NE(c_find_func_macro(&parser_, &x), nullptr);
}

TEST_F(CPpMacroTable, BadDefinitionsAreRefused) {
  for (const char* line : {"#define", "#define 1X 2", "#define F(a 1", "#define F(a,,b) 1", "#define F(..., a) 1",
                           "#define defined 1"}) {
    comp_status s = define(line);
    EXPECT_EQ(s.code, 5u) << line;
  }
  // A refused line leaves nothing behind in either table, even when part of its parameter list was
  // read before the error.
  EXPECT_EQ(parser_.object_macros.count + parser_.function_macros.count, 0u);
}

// The name index that preprocessing keeps must answer exactly like the scans:
// the same script of definitions and removals, with and without it.
TEST_F(CPpMacroTable, IndexedLookupsMatchScans) {
  // Each run starts from a reset parser and the same seed, so both perform identical steps and
  // their traces can be compared as strings.
  auto run = [&](bool indexed) {
    reset_parser(false);
    std::string trace;
    c_pp_macro_index_scope* scope = indexed ? new c_pp_macro_index_scope(&parser_) : nullptr;
    unsigned seed = 7;
    for (int step = 0; step < 3000; ++step) {
      seed = seed * 1103515245u + 12345u;
      // Only 40 names serve 3000 steps, so redefinitions, changes of kind and removals of absent
      // names come up often. The unsigned seed wraps by definition, which keeps the sequence
      // repeatable.
      std::string name = "M" + std::to_string((seed >> 8) % 40);
      // The characters are copied to the arena because the std::string dies at the end of the
      // step, while a view of the name may have to last longer.
      string_view n{arena_strdup_text(name), name.size()};
      switch ((seed >> 16) % 5) {
        case 0: EXPECT_OK(define("#define " + name + " " + std::to_string(step))); break;
        case 1: EXPECT_OK(define("#define " + name + "(a) a")); break;
        case 2: c_undef_macro_value(&parser_, &n); break;
        case 3: c_undef_func_macro(&parser_, &n); break;
        default: {
          comp_status s;
          EXPECT_OK(c_add_macro_value(&s, &parser_, &n, step));
        }
      }
      // Both kinds are looked up after every step. The trace records positions instead of
      // addresses, which could differ between runs; "3/12/-1;" means an object-like macro at index
      // 3 with value 12 and no function-like one.
      const c_object_macro* o = c_find_macro(&parser_, &n);
      const c_function_macro* f = c_find_func_macro(&parser_, &n);
      trace += std::to_string(o ? o - static_cast<c_object_macro*>(parser_.object_macros.data) : -1) + "/" +
               std::to_string(o ? o->value : 0) + "/" +
               std::to_string(f ? f - static_cast<c_function_macro*>(parser_.function_macros.data) : -1) + ";";
    }
    // The index scope ends before the next run resets the parser. Deleting the null pointer of the
    // unindexed run does nothing.
    delete scope;
    return trace;
  };
  EXPECT_EQ(run(true), run(false));
}

using CPpText = CPpFixture;

TEST_F(CPpText, TrimAndPrefix) {
  // The second view has a null data pointer and zero length, which trimming has to accept.
  string_view blank = sv(" \t\r\n\f\v"), empty{nullptr, 0}, word = sv("  ab c \n");
  EXPECT_EQ(c_trim_sv(nullptr, &blank).length, 0u);
  EXPECT_EQ(c_trim_sv(nullptr, &empty).length, 0u);
  string_view t = c_trim_sv(nullptr, &word);
  EXPECT_EQ(std::string(t.data, t.length), "ab c");
  string_view ab = sv("ab");
  EXPECT_TRUE(c_sv_starts_with_cstr(&ab, ""));
  EXPECT_TRUE(c_sv_starts_with_cstr(&ab, "a"));
  // A prefix longer than the text must fail on length, since the view ends after two characters.
  EXPECT_FALSE(c_sv_starts_with_cstr(&ab, "abc"));
}

// Capacity starts at 256 and doubles until the data fits, so 300 bytes appended to a fresh buffer
// give 512.
TEST_F(CPpText, HeapBufferGrowsFrom256AndArenaCopyTerminates) {
  comp_status s;
  char* data = nullptr;
  u64 length = 0, capacity = 0;
  ASSERT_OK(c_append_heap(&s, &data, &length, &capacity, "x", 1));
  EXPECT_EQ(capacity, 256u);
  std::string big(300, 'y');
  char* data2 = nullptr;
  u64 length2 = 0, capacity2 = 0;
  string_view v{big.data(), big.size()};
  ASSERT_OK(c_append_sv_heap(&s, &data2, &length2, &capacity2, &v));
  EXPECT_EQ(capacity2, 512u);
  EXPECT_EQ(length2, 300u);
  EXPECT_EQ(c_append_heap(&s, nullptr, &length, &capacity, "x", 1).code, 2u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "c_append_heap");
  string_view out{};
  // Copying a null buffer of length 0 succeeds and still yields a terminated string.
  s = c_arena_copy_heap(&s, &arena_, nullptr, 0, &out);
  ASSERT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(out.length, 0u);
  EXPECT_EQ(out.data[0], '\0');
  EXPECT_EQ(c_arena_copy_heap(&s, &arena_, data, length, nullptr).code, 2u);
  // The caller owns the heap buffers and releases them with free; the arena copy is not freed
  // here.
  std::free(data);
  std::free(data2);
}

}  // namespace
}  // namespace korvex::test
