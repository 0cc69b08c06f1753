// Named IR programs built through the real IR builder, for testing the back
// end before any front end exists. Each program defines a `main` (unless
// noted) whose return value is the expected exit code.
#pragma once

#include <string>
#include <vector>

#include "ir/ir.h"

namespace korvex::test {

struct ir_program {
  const char* name;
  int expected_exit;
  // Extra objects the program needs, as assembly text for llvm-mc (empty: none).
  const char* helper_asm;
  void (*build)(ir_module* module);
};

const std::vector<ir_program>& ir_programs();
const ir_program* find_ir_program(const std::string& name);

// A module with its own arena, released on destruction.
struct owned_module {
  arena memory;
  ir_module module;
  explicit owned_module(const char* name);
  ~owned_module();
  owned_module(const owned_module&) = delete;
  owned_module& operator=(const owned_module&) = delete;
};

}  // namespace korvex::test
