// Checks that a step a test relies on succeeded; a failure prints the
// status's code and message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/status.h"

namespace korvex::test {

inline ::testing::AssertionResult status_ok(const comp_status& status) {
  if (comp_status_is_ok(status)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "status " << status.code << ": "
                                       << std::string(status.message.data ? status.message.data : "",
                                                      status.message.data ? status.message.length : 0);
}

}  // namespace korvex::test

// ASSERT_OK in a test body or a void helper; EXPECT_OK where a helper returns a value.
#define ASSERT_OK(call) ASSERT_TRUE(::korvex::test::status_ok(call))
#define EXPECT_OK(call) EXPECT_TRUE(::korvex::test::status_ok(call))
