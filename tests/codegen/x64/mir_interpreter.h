// A small interpreter for machine functions, used to check that register
// allocation, spill rewriting and the peephole passes keep what a function
// computes. It runs virtual and physical registers alike, models stack slots
// by id, a flat memory for [base+disp] operands, and calls that clobber every
// volatile register.
#pragma once

#include <map>
#include <string>

#include "codegen/x64/machine_ir.h"

namespace korvex::mir_test {

struct interp_result {
  bool ok = false;
  std::string error;
  u64 rax = 0;
  u64 steps = 0;
};

struct interp_state {
  u64 regs[X64_REG_LAST + 1] = {};
  std::map<u64, u64> vregs;
  std::map<u64, u64> slots;   // by slot id
  std::map<i64, u64> memory;  // 8-byte cells by address
  // Called functions: "twice" returns 2*rcx + rdx; anything else returns 7.
};

interp_result interpret(const machine_function* f, interp_state state, u64 max_steps = 100000);

}  // namespace korvex::mir_test
