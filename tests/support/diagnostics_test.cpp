/*
 * Checks how diagnostics are collected and counted, and how byte offsets in a source text turn
 * into positions. A sink is set up on an arena, stores what is emitted and counts errors and
 * warnings as they arrive. A line map is first built from a whole text and then answers queries,
 * with lines and columns counted from 1.
 */
#include <gtest/gtest.h>

#include "support/diagnostics.h"
#include "test_status.h"

namespace korvex {
namespace {

TEST(Diagnostics, CountsBySeverityAndClear) {
  comp_status s;
  arena a;
  ASSERT_OK(arena_init(&s, &a, 0));
  diagnostic_sink sink;
  ASSERT_OK(diagnostic_sink_init(&s, &sink, &a));
  diagnostic d{};
  d.severity = DIAG_WARNING;
  ASSERT_OK(diagnostic_emit(&s, &sink, &d));
  EXPECT_FALSE(diagnostic_has_errors(&sink));
  // A fatal record counts as an error, so error_count reaches 1 without any DIAG_ERROR.
  d.severity = DIAG_FATAL;
  ASSERT_OK(diagnostic_emit(&s, &sink, &d));
  d.severity = 7;  // unknown severities count as nothing
  ASSERT_OK(diagnostic_emit(&s, &sink, &d));
  EXPECT_EQ(sink.error_count, 1u);
  EXPECT_EQ(sink.warning_count, 1u);
  // The unknown severity is still stored, hence three records against two counted.
  EXPECT_EQ(sink.records.count, 3u);
  diagnostic_clear(&sink);
  EXPECT_EQ(sink.error_count, 0u);
  EXPECT_EQ(sink.records.count, 0u);
  ASSERT_OK(diagnostic_emit_error(&s, &sink, 1, text_span{1, 2, 3}, "assembler.parser", "bad %s %d", "token", 7));
  const auto* stored = vector_get<diagnostic>(&sink.records, 0);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(sv_equal(stored->message, sv("bad token 7")));
  EXPECT_TRUE(sv_equal(stored->category, sv("assembler.parser")));
  EXPECT_EQ(stored->severity, static_cast<u32>(DIAG_ERROR));
  EXPECT_TRUE(diagnostic_has_errors(&sink));
  EXPECT_FALSE(diagnostic_has_errors(nullptr));
  EXPECT_STREQ(diagnostic_severity_name(3), "fatal");
  EXPECT_STREQ(diagnostic_severity_name(9), "diagnostic");
  diagnostic_dispose(&sink);
  arena_dispose(&a);
}

struct position_case {
  const char* text;
  u32 offset;
  u32 line;
  u32 column;
};

TEST(LineMap, PositionsForLfCrLfAndEnds) {
  const position_case cases[] = {
      {"", 0, 1, 1},          {"", 5, 1, 6},          {"a\nb", 0, 1, 1},     {"a\nb", 1, 1, 2},
      {"a\nb", 2, 2, 1},      {"ab\r\ncd", 2, 1, 3},  {"ab\r\ncd", 4, 2, 1}, {"x\n", 2, 2, 1},
      {"one\rtwo", 5, 1, 6},  {"l1\nl2\nl3", 7, 3, 2},
  };
  comp_status s;
  arena a;
  ASSERT_OK(arena_init(&s, &a, 0));
  for (const position_case& c : cases) {
    line_map map;
    ASSERT_OK(line_map_init(&s, &map, &a));
    string_view text = sv(c.text);
    ASSERT_OK(line_map_build(&s, &map, &text));
    line_position p = line_map_get_position(nullptr, &map, c.offset);
    EXPECT_EQ(p.line, c.line) << "text '" << c.text << "' offset " << c.offset;
    EXPECT_EQ(p.column, c.column) << "text '" << c.text << "' offset " << c.offset;
    line_map_dispose(&map);
  }
  line_position none = line_map_get_position(nullptr, nullptr, 9);
  EXPECT_EQ(none.line, 1u);
  EXPECT_EQ(none.column, 1u);
  arena_dispose(&a);
}

}  // namespace
}  // namespace korvex
