// BASIC front end: the blocks a routine has open while it is lowered (block
// IF, FOR, DO, WHILE, SELECT CASE, TRY, WITH): the table of their words, the
// one stack of open blocks that every opening, middle and closing word goes
// through, and the records each kind keeps of its own.
#pragma once

#include <iterator>

#include "frontend/basic/pb_core.h"

namespace korvex {

// The kinds of block, in the order of kBlockRows.
enum class pb_block_kind : u8 {
  if_block,
  line_if,  // the statements of a single-line IF (or ELSEIF), open while its line is lowered
  for_loop,
  do_loop,
  while_loop,
  select_block,
  try_block,
  with_block,
};

// A word that stands inside a block, between its opener and its closer.
struct pb_block_part {
  const char* word;
  bool repeats;  // may follow itself (ELSEIF, CASE)
};

// One row per kind: its opener as messages name it, the statements that
// close it and its middle words in the order they may come. The last
// middle word is the block's last part: after ELSE only END IF.
struct pb_block_row {
  pb_block_kind kind;
  const char* opener;
  const char* closers[2];
  pb_block_part parts[2];
};

inline constexpr pb_block_row kBlockRows[] = {
    {pb_block_kind::if_block, "IF", {"END IF", "ENDIF"}, {{"ELSEIF", true}, {"ELSE", false}}},
    {pb_block_kind::line_if, "single-line IF", {}, {}},
    {pb_block_kind::for_loop, "FOR", {"NEXT"}, {}},
    {pb_block_kind::do_loop, "DO", {"LOOP"}, {}},
    {pb_block_kind::while_loop, "WHILE", {"WEND"}, {}},
    {pb_block_kind::select_block, "SELECT CASE", {"END SELECT"}, {{"CASE", true}, {"CASE ELSE", false}}},
    {pb_block_kind::try_block, "TRY", {"END TRY"}, {{"CATCH", false}, {"FINALLY", false}}},
    {pb_block_kind::with_block, "WITH", {"END WITH"}, {}},
};

constexpr bool block_rows_in_kind_order() {
  for (u64 i = 0; i < std::size(kBlockRows); ++i)
    if (static_cast<u64>(kBlockRows[i].kind) != i) return false;
  return true;
}
static_assert(block_rows_in_kind_order(), "kBlockRows stands in the order of pb_block_kind");

inline const pb_block_row& pb_block_row_of(pb_block_kind kind) { return kBlockRows[static_cast<u8>(kind)]; }

// Where EXIT and ITERATE go from a loop or a SELECT; none for the other
// kinds.
struct pb_block_exits {
  ir_basic_block* body_block;      // DO and WHILE: where a pass begins
  ir_basic_block* continue_block;  // where ITERATE goes: the test, or FOR's step; none for SELECT
  ir_basic_block* end_block;       // where EXIT goes
};

// One block open in the routine: the routine's stack of them, innermost
// last, decides what every closing and middle word belongs to and which
// block EXIT and ITERATE reach. The kinds keep the rest of their state in
// frames of their own (an IF's blocks, a FOR's counter ...), whose order
// is the stack's.
struct pb_open_block {
  pb_block_kind kind;
  u8 part;              // 0: no middle word yet; else 1 + the index in the row's parts of the last one
  text_span span;       // the line that opened it
  text_span part_span;  // the line of the last middle word
  pb_block_exits exits;
  u64 try_depth;  // TRY blocks open where the block starts
  u64 serial;     // the block's number among those the routine opened
  // Opened by a line of a macro's body: the macro and the line that used it.
  string_view macro;
  text_span macro_use;
};

// Pushes the block that the statement at `span` opens; a loop or a SELECT
// gives where EXIT and ITERATE go.
comp_status pb_blocks_open(comp_status* status, pb_lower_ctx* ctx, pb_block_kind kind, const text_span* span,
                           pb_block_exits exits = {});
// A statement that closes a block of `kind`: the innermost open block must
// be one, and is taken off the stack into `closed` (may be null).
// Otherwise the statement is refused at its line, naming the innermost
// open block and its line, or saying that no block is open; after an
// earlier fault of the routine it fails without a message of its own.
comp_status pb_blocks_close(comp_status* status, pb_lower_ctx* ctx, pb_block_kind kind, const text_span* span,
                            pb_open_block* closed = nullptr);
// A middle word of a block of `kind` (ELSE, CASE, CATCH ...): the
// innermost open block must be one, and take the word after the middle
// words it has had (refused: a second ELSE, ELSEIF after ELSE, CASE after
// CASE ELSE, CATCH after FINALLY).
comp_status pb_blocks_enter_part(comp_status* status, pb_lower_ctx* ctx, pb_block_kind kind, const char* word,
                                 const text_span* span);
// The end of a single-line IF's part: a block its statements opened and
// did not close is refused; otherwise the part's entry is taken off.
comp_status pb_blocks_close_line(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// The innermost open block whose kind `takes` accepts; null when none is.
const pb_open_block* pb_blocks_innermost(pb_lower_ctx* ctx, bool (*takes)(pb_block_kind));
// The one label check. A TRY's parts (its protected part, CATCH and
// FINALLY) and a FOR's body may be entered only through their own lines:
// a jump into a TRY part would run without the handler the TRY line arms
// (its END TRY would put back a depth never noted), one into a FOR body
// against a limit never computed. Every label line and every jump notes
// the parts and bodies of that kind it stands in, outermost first; a jump
// whose label stands in one that the jump is outside of is refused at the
// routine's end. Jumps within one part or body, and outward, are kept.
struct pb_guarded_step {
  u64 serial;          // the open block's serial
  u8 part;             // TRY: 0 the protected part, 1 CATCH, 2 FINALLY; FOR: 0
  pb_block_kind kind;  // try_block or for_loop
  text_span span;      // the line that opened the block
  i64 try_tag;         // TRY: the tag of the handler it arms
};

// How a jump goes to its label.
enum class pb_jump_kind : u8 {
  go_to,   // GOTO and ON ... GOTO
  go_sub,  // GOSUB and ON ... GOSUB: the subroutine runs inside the TRY blocks open at the GOSUB
  resume,  // RESUME label: back from an error, which may have come from inside a FOR body
  handler,  // ON ERROR GOTO label: entered from wherever an error is raised, so from outside every block
};

struct pb_jump_row {
  u64 label;  // index into the routine's labels
  u64 path_start;
  u64 path_count;
  text_span span;  // the label as the jump writes it
  pb_jump_kind kind;
  // A GOTO out of TRY blocks goes through this block, which leaves the
  // outermost protected part it leaves (filled at the routine's end, when
  // the label's place is known); null for the other jumps.
  ir_basic_block* trampoline;
};

// The parts and bodies a label or jump stands in now: appended to the
// routine's paths, giving where they start and how many there are.
comp_status pb_blocks_note_path(comp_status* status, pb_lower_ctx* ctx, u64* start, u64* count);
// At the routine's end: refuses every jump into a part or body it stands
// outside of, at the jump, naming its label and the block's line.
comp_status pb_blocks_check_jumps(comp_status* status, pb_lower_ctx* ctx);
// The outermost protected part of a TRY the jump leaves on its way to its
// label (leaving it leaves those inside it); null when it leaves none.
const pb_guarded_step* pb_blocks_try_left(pb_lower_ctx* ctx, const pb_jump_row& jump);

// At the routine's end: each block still open is reported at the line that
// opened it, in the order they were opened, unless the routine has
// reported a fault before (a misspelt closer); `any` tells whether one was
// open.
comp_status pb_blocks_report_open(comp_status* status, pb_lower_ctx* ctx, bool* any);

struct pb_if_frame {
  ir_basic_block* else_block;
  ir_basic_block* end_block;
  // Set after a single-line ELSEIF: the lines after it continue the path on
  // which every condition so far was false, so the next ELSEIF or ELSE goes
  // on from the current block instead of the else block.
  u8 on_false_path;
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
  pb_selector_kind kind;
};

enum pb_try_part : u8 { PB_TRY_PROTECTED = 0, PB_TRY_CATCH = 1, PB_TRY_FINALLY = 2 };
struct pb_try_frame {
  ir_basic_block* try_block;
  ir_basic_block* catch_block;
  ir_basic_block* finally_block;
  ir_basic_block* end_block;
  pb_try_part part;  // where lowering stands
  // Names the handler the TRY arms: every way out of its protected part
  // puts back the depth of the thread's handlers where that handler stands
  // (its block's serial plus one; 0 names the routine's ON ERROR handler).
  i64 tag;
};

// A WITH block open in the routine: the record variable it names, as
// written.
struct pb_with_frame {
  string_view record;
};

}  // namespace korvex
