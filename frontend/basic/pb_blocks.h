// BASIC front end: the blocks a routine has open while it is lowered (block
// IF, FOR, DO, WHILE, SELECT CASE, TRY, WITH), one record per open block.
#pragma once

#include "frontend/basic/pb_core.h"

namespace korvex {

struct pb_if_frame {
  ir_basic_block* else_block;
  ir_basic_block* end_block;
  // Set after a single-line ELSEIF: the lines after it continue the path on
  // which every condition so far was false, so the next ELSEIF or ELSE goes
  // on from the current block instead of the else block.
  u8 on_false_path;
  text_span span;  // the IF line
};

// The blocks an EXIT or ITERATE names by their kind.
enum class pb_loop_kind : u8 { for_loop, do_loop, while_loop, select_block };

// One per open FOR, DO, WHILE and SELECT CASE, in one list, innermost last:
// EXIT and ITERATE reach the innermost block of the kind they name however
// the kinds nest. FOR and SELECT keep the rest of their state in their own
// frames; WEND and LOOP close the innermost DO or WHILE.
struct pb_loop_frame {
  pb_loop_kind kind;
  ir_basic_block* body_block;      // DO and WHILE: where a pass begins
  ir_basic_block* continue_block;  // where ITERATE goes: the test, or FOR's step; none for SELECT
  ir_basic_block* end_block;       // where EXIT goes
  u64 try_depth;                   // TRY blocks open where the block starts
  text_span span;                  // the line that opened it
};

struct pb_for_frame {
  string_view var_name;
  ir_basic_block* cond_block;
  ir_basic_block* step_block;
  ir_basic_block* end_block;
  // The count as counted, for a counter whose place is narrower than it (a
  // BYREF BYTE parameter's 1 byte); no slot (id 0) for the others.
  ir_value count_slot;
  i64 step_int;
  double step_float;
  u8 is_float;
  u64 try_depth;  // TRY blocks open where the loop starts
  text_span span;  // the FOR line
};

// What a SELECT's slot holds and how CASE compares with it.
enum class pb_selector_kind : u8 {
  integer,   // an i64; labels converted to integers
  text,      // the SELECT's own copy of a text, in a hidden STRING variable; CASE compares texts
  floating,  // an f64 (SINGLE, DOUBLE, EXT); labels compared as doubles
  currency,  // a CUR amount times 10000; labels scaled alike
  variant,   // a VARIANT's handle (a copy the SELECT keeps); compared by what it holds
};

struct pb_select_frame {
  ir_value selector_slot;
  ir_basic_block* end_block;
  ir_basic_block* next_test_block;
  u8 seen_case;
  u8 seen_else;  // 1: CASE ELSE was written, it is the last clause; 2: a clause after it was refused
  pb_selector_kind kind;
  text_span span;  // the SELECT CASE line
};

enum pb_try_part : u8 { PB_TRY_PROTECTED = 0, PB_TRY_CATCH = 1, PB_TRY_FINALLY = 2 };
struct pb_try_frame {
  ir_basic_block* try_block;
  ir_basic_block* catch_block;
  ir_basic_block* finally_block;
  ir_basic_block* end_block;
  pb_try_part part;  // where lowering stands
  text_span span;    // the TRY line
};

// A WITH block open in the routine: the record variable it names, as
// written, and the WITH line.
struct pb_with_frame {
  string_view record;
  text_span span;
};

}  // namespace korvex
