// PILOT lowered straight to IR, one line at a time. Text output calls the
// run-time routine bestof_pilot_text; $name variables hold text pointers,
// #name variables i64 numbers; a match flag in a stack slot is set by A: and
// C: and tested by M:, Y: and N:. U: calls the lines at a label as a
// subroutine: it pushes its return point's number on a stack in the frame,
// and E: goes back to the last one pushed (with none, it ends the program).
#pragma once

#include "frontend/pilot/pilot_frontend.h"
#include "ir/ir_builder.h"
#include "support/hash_map.h"
#include "support/vector.h"

namespace korvex {

enum pilot_var_kind : u32 {
  PILOT_VAR_TEXT = 0,    // $name: pointer to NUL-terminated text, starts null
  PILOT_VAR_NUMBER = 1,  // #name: i64, starts 0
};

struct pilot_var {
  string_view name;  // arena copy, without the sigil
  pilot_var_kind kind;
  ir_value slot;     // alloca result
};

struct pilot_label {
  string_view name;  // arena copy
  ir_basic_block* block;
  u8 defined;           // a label line named it
  u8 referenced;        // a J: or M: line named it
  text_span first_use;  // the first such line
};

struct pilot_ctx {
  const source_file* source;
  diagnostic_sink* sink;
  ir_module* module;
  ir_builder builder;
  ir_function* function;  // pilot_main
  ir_basic_block* entry;
  ir_value match_slot;  // i64 alloca in entry
  vector vars;          // pilot_var, module arena
  vector labels;        // pilot_label, module arena
  u32 block_counter;
  u32 string_counter;
  i32 pending_guard;  // 0 none, 1 after an empty Y:, -1 after an empty N:
  text_span pending_guard_line;  // the empty Y: or N: line while a guard is pending
  // Lookup by name: "$x"/"#x" -> var index + 1, label name -> label index + 1.
  hash_map var_index;
  hash_map label_index;
  u32 guard_depth;  // guards nested inside one line (Y:N:Y:...)
  // Subroutines, when a U: line stands in the program.
  u8 uses_subroutines;
  ir_value sub_stack;               // PILOT_MAX_SUBROUTINE_DEPTH i64 cells: return point numbers
  ir_value sub_depth;               // i64 slot: the cells in use
  vector sub_returns;               // ir_basic_block*, the return point of each U:, by its number
  ir_basic_block* sub_dispatch;     // E: inside a subroutine: pops a number and goes to its return point
  ir_basic_block* sub_overflow;     // a U: past the depth limit: says so and ends the program
};

// U: calls one program may nest: the return points' stack lives in the
// frame, so its size is fixed.
inline constexpr u32 PILOT_MAX_SUBROUTINE_DEPTH = 256;

// Guards one line may nest before the line is refused.
inline constexpr u32 PILOT_MAX_GUARD_DEPTH = 64;
// Parts a T: line may join.
inline constexpr u32 PILOT_MAX_TEXT_PARTS = 16;

comp_status pilot_lower_line(comp_status* status, pilot_ctx* ctx, string_view line, text_span span);
comp_status pilot_guarded(comp_status* status, pilot_ctx* ctx, u8 positive, string_view line, text_span span);
comp_status pilot_emit_text_payload(comp_status* status, pilot_ctx* ctx, string_view payload, text_span span);
comp_status pilot_parse_text_value(comp_status* status, pilot_ctx* ctx, string_view text, text_span span,
                                   ir_value* out);
comp_status pilot_parse_string_value(comp_status* status, pilot_ctx* ctx, string_view text, text_span span,
                                     ir_value* out, i64* truth);
comp_status pilot_parse_number_value(comp_status* status, pilot_ctx* ctx, string_view text, text_span span,
                                     ir_value* out);
comp_status pilot_emit_text(comp_status* status, pilot_ctx* ctx, ir_value text, text_span span);
comp_status pilot_set_match(comp_status* status, pilot_ctx* ctx, ir_value value, text_span span);
ir_value pilot_match_cond(ir_value* out, pilot_ctx* ctx, u8 want_set, text_span span);
comp_status pilot_ensure_block(comp_status* status, pilot_ctx* ctx);
pilot_var* pilot_get_var(pilot_ctx* ctx, string_view name, pilot_var_kind kind, text_span span);
pilot_label* pilot_get_label(pilot_ctx* ctx, string_view name);
ir_value pilot_make_string_literal(ir_value* out, pilot_ctx* ctx, string_view text);
ir_basic_block* pilot_new_block(pilot_ctx* ctx, const char* prefix);
string_view pilot_trim_sv(string_view text);
int pilot_strnicmp_ascii(const char* a, const char* b, u64 n);
comp_status pilot_diag(comp_status* status, pilot_ctx* ctx, text_span span, string_view message);
// The same for `message` and the name it concerns after it, quoted.
comp_status pilot_diag_named(comp_status* status, pilot_ctx* ctx, text_span span, const char* message,
                             string_view name);
void pilot_ctx_dispose(pilot_ctx* ctx);
ir_type pilot_i64();
ir_type pilot_ptr();
ir_type pilot_void();

}  // namespace korvex
