// The comparison of IR texts up to the numbering of their temporaries.
#include "ir_canonical.h"

namespace korvex::test {
namespace {

TEST(IrCanonicalTemps, RenumbersByFirstAppearanceAndKeepsEverythingElse) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } rows[] = {
      {"    load -> 7 v3\n    call f,v7\n", "    load -> 2 v3\n    call f,v2\n", true},
      {"    load -> 7 v3\n    call f,v7\n", "    load -> 2 v3\n    call f,v3\n", false},  // another use
      {"    load -> 1 @a\n    load -> 2 @b\n    sub -> 3 v1,v2\n", "    load -> 1 @a\n    load -> 2 @b\n    sub -> 3 v2,v1\n",
       false},
      // A temporary the text only uses keeps its number: another slot.
      {"    load -> 5 v1\n", "    load -> 9 v1\n", true},
      {"    load -> 5 v1\n", "    load -> 5 v2\n", false},
      {"v1 = add i64 v2, 5\nret v1\n", "v9 = add i64 v2, 5\nret v9\n", true},
      {"    call bestof_x,v3\n", "    call bestof_y,v3\n", false},
      // Names that merely look like temporaries stay.
      {"  block pilot_v1\n    br nav1\n    store @v1,0\n", "  block pilot_v2\n    br nav2\n    store @v2,0\n",
       false},
      {"    store v1,5\n", "    store v1,6\n", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ir_canonical_temps(row.a) == ir_canonical_temps(row.b), row.same) << row.a << "--\n" << row.b;
  EXPECT_EQ(ir_canonical_temps("    load -> 12 v1\n    cmp_ne -> 13 v12,0\n    brcond v13,a,b\n"),
            "    load -> t1 v1\n    cmp_ne -> t2 vt1,0\n    brcond vt2,a,b\n");
}

TEST(IrCanonicalTemps, FragmentsAreFoundUpToNumbering) {
  const std::string text =
      "    alloca -> 1\n    load -> 12 v1\n    add -> 13 v12,2\n    store v1,v13\n    call -> 14 f,v13,v12\n";
  const struct {
    const char* fragment;
    bool found;
  } rows[] = {
      {"load -> 2 v1\n    add -> 3 v2,2\n    store v1,v3\n", true},
      {"load -> 7 v1\n", true},
      {"load -> 2 v5\n", false},                  // another slot
      {"add -> 3 v2,2\n    store v1,v2\n", false},  // stores another value
      // A temporary the fragment only uses stands for itself.
      {"call -> 4 f,v13,v12\n", true},
      {"call -> 4 f,v3,v2\n", false},
      {"load -> 2 v1\n    add -> 3 v2,2\n    store v1,v3\n    call -> 4 f,v3,v2\n", true},
      {"load -> 2 v1\n    add -> 3 v2,2\n    store v1,v3\n    call -> 4 f,v2,v3\n", false},
      {"alloca -> 1\n    load -> 2 v1\n", true},
      {"add -> 1 v1,2", false},  // v1 is the add's own result here
      {"store v1,v1\n", false},
  };
  for (const auto& row : rows) EXPECT_EQ(ir_contains(text, row.fragment), row.found) << row.fragment;
}

}  // namespace
}  // namespace korvex::test
