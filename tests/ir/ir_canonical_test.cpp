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

}  // namespace
}  // namespace korvex::test
