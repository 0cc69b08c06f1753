// Hashing of expressions for the expression-matching passes (local-cse and
// gvn-conservative): two instructions that compute the same expression
// (optimizer_instr_same_expression) hash alike, commutative operands in
// either order.
#pragma once

#include "ir/ir.h"

namespace korvex {

u64 optimizer_expression_hash(const ir_instruction* instruction);

}  // namespace korvex
