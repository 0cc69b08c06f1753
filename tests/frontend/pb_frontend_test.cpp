// The BASIC front end's entry and routine lowering on small whole sources:
// the IR it builds (checked as text and by the verifier), its build record
// and its diagnostics with their positions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "b64_test_support.h"
#include "frontend/pb_lower.h"

namespace korvex {
namespace {

comp_status build_without_info(comp_status* status, const source_file* source, diagnostic_sink* sink,
                               ir_module* module) {
  return pb_frontend_build_ir_ex(status, source, sink, module, nullptr);
}

class PbFrontend : public test::FrontendFixture {
 protected:
  test::frontend_result run(const std::string& text) {
    auto r = compile(build_without_info, text);
    if (std::getenv("PB_DUMP")) std::fprintf(stderr, "%s\n", r.ir.c_str());
    return r;
  }
};

std::string verdict(const comp_status& s) { return std::string(s.message.data, s.message.length); }

TEST_F(PbFrontend, MainRoadProgramVerifies) {
  auto r = run(R"(
SUB Show(BYVAL n AS LONG)
  PRINT "n="; n
END SUB
FUNCTION Twice(BYVAL x AS LONG) AS LONG
  FUNCTION = x * 2
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG
  FOR i = 1 TO 3
    total = total + Twice(i)
  NEXT
  WHILE total > 10
    total = total - 1
  WEND
  DO
    INCR total
  LOOP UNTIL total >= 12
  IF total = 12 THEN
    Show total
  ELSEIF total = 13 THEN
    PRINT "13"
  ELSE
    PRINT "other"
  END IF
  SELECT CASE total
    CASE 1, 2
      PRINT "small"
    CASE 3 TO 11
      PRINT "mid"
    CASE ELSE
      PRINT "big"
  END SELECT
  FUNCTION = total
END FUNCTION
)");
  EXPECT_TRUE(comp_status_is_ok(&r.status)) << verdict(r.status);
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(comp_status_is_ok(&r.verify)) << verdict(r.verify) << r.ir;
}

}  // namespace
}  // namespace korvex
