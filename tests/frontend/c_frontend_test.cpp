// C front end: sources compiled to IR, checked by the verifier, as IR text
// where the exact shape matters, and by the diagnostics they report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "b64_test_support.h"
#include "frontend/c_frontend.h"

namespace korvex {
namespace {

class CFrontend : public test::FrontendFixture {
 protected:
  test::frontend_result build(const std::string& text) { return compile(c_frontend_build_ir, text); }

  test::frontend_result build_ok(const std::string& text) {
    test::frontend_result r = build(text);
    EXPECT_TRUE(comp_status_is_ok(&r.status)) << std::string(r.status.message.data, r.status.message.length)
                                              << "\n" << text;
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    EXPECT_TRUE(comp_status_is_ok(&r.verify)) << std::string(r.verify.message.data, r.verify.message.length)
                                              << "\n" << r.ir;
    return r;
  }

  // The first diagnostic of a source that must fail.
  std::string first_error(const std::string& text) {
    test::frontend_result r = build(text);
    EXPECT_FALSE(comp_status_is_ok(&r.status)) << text;
    return r.messages.empty() ? std::string("<none>") : r.messages.front();
  }
};

TEST_F(CFrontend, MainRoadFoldsConstantsIntoASlotAndReturn) {
  test::frontend_result r = build_ok("int main(void) { int x = 6 * 7; return x; }");
  EXPECT_EQ(r.ir,
            "function main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    store v1,42\n"
            "    load -> 2 v1\n"
            "    ret v2\n");
}

}  // namespace
}  // namespace korvex
