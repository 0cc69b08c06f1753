// The library-statement fixture: routine set-up, the test router and the
// IR text helpers.
#include "pb_lib_test_support.h"

#include <algorithm>
#include <bit>
#include <map>
#include <sstream>
#include <string_view>
#include "test_status.h"

namespace korvex {

// Stand-in for the builtin-function layer while it is not linked into the
// library: weak, so the real definition wins whenever it is present. The
// library-statement tests use no builtin functions.
__attribute__((weak)) comp_status pb_builtin_call(comp_status* status, pb_expr_lexer*, string_view, vector*,
                                                  pb_value*) {
  return comp_status_fail(status, STATUS_NOT_FOUND, "not a constant builtin");
}

}  // namespace korvex

namespace korvex::test {

namespace {

// Library handlers the dispatcher does not reach: GRAPHIC, which the
// statement table refuses (no run time provides graphics).
struct extra_row {
  // Compared with the start of the line; the handler below then gets the whole line, keyword
  // included, whereas rows of the statement table get the part pb_statement_row_text picks.
  const char* keyword;
  comp_status (*lower)(comp_status*, pb_lower_ctx*, const string_view*, const text_span*);
};

// route() searches these rows before the statement table, so GRAPHIC reaches its handler here
// rather than the table's refusal.
const extra_row kExtraRows[] = {
    {"GRAPHIC", pb_lower_graphic_statement},
};

}  // namespace

// Sends one trimmed line to its handler and returns that handler's status. The tests run from top
// to bottom and the first match wins, so a longer or more special form has to stand above the
// general one it starts with.
comp_status PbLibFixture::route(const string_view& line, const text_span& span) {
  comp_status s;
  // The @ directives that call no handler return this status as it is, so it has to start out as
  // OK.
  EXPECT_OK(comp_status_ok(&s));
  const text_span* where = &span;
  // "@ret" stands for a statement that ends its block (END, GOTO, ...).
  if (!ctx_.in_asmdata && sv_equal(line, sv("@ret"))) {
    // The function returns an i64, so the block ends with a return of 0. Later lines then meet a
    // finished block, as they would after a real END or GOTO.
    ir_value zero{};
    ir_type i64t = pb_ir_i64();
    ir_value_make_const_int(&zero, &i64t, 0);
    return ir_builder_emit_return(&s, &ctx_.builder, 1, &zero, where);
  }
  // "@byref name" marks a variable as a BYREF parameter: its slot holds the
  // address of the caller's variable.
  if (!ctx_.in_asmdata && pb_starts_with_i(line, "@byref ")) {
    // "@byref " is 7 characters long, so the name starts at offset 7. The DIM of the variable has
    // to come first: a name not found here is passed over without a message.
    string_view name = pb_trim(string_view{line.data + 7, line.length - 7});
    if (pb_var* v = pb_find_var(&ctx_, name)) v->by_reference = 1;
    return s;
  }
  // "@routine name kinds" declares a SUB of the program with a BYVAL
  // parameter for each letter of `kinds`: q a QUAD, d a DOUBLE, s a STRING,
  // and a capital letter the same kind OPTIONAL.
  if (!ctx_.in_asmdata && pb_starts_with_i(line, "@routine ")) {
    string_view rest = pb_trim(string_view{line.data + 9, line.length - 9});
    // Counts the characters of the name. "worker q" gives 6, leaving "q" as the kinds; "idle"
    // gives 4, the full length, which leaves no kinds and so a routine without parameters.
    u64 blank = 0;
    while (blank < rest.length && rest.data[blank] != ' ') ++blank;
    pb_routine routine{};
    routine.name = string_view{rest.data, blank};
    routine.is_sub = 1;
    routine.span = span;
    // The parameters live in the module's arena rather than in this local, so they are still there
    // once the routine has been pushed and this call has returned.
    EXPECT_OK(vector_init(&s, &routine.params, module_.arena, sizeof(pb_param), 1));
    string_view kinds = pb_trim(string_view{rest.data + blank, rest.length - blank});
    // One parameter per letter: "qQQ" makes three QUADs of which the last two are OPTIONAL. A
    // letter other than d or s, in either case, also becomes a QUAD.
    for (u64 i = 0; i < kinds.length; ++i) {
      char letter = kinds.data[i];
      pb_param p{};
      p.name = sv("p");
      p.optional = letter >= 'A' && letter <= 'Z';
      char lower = static_cast<char>(p.optional ? letter - 'A' + 'a' : letter);
      p.type = pb_type_from_kind(lower == 'd' ? PB_TYPE_DOUBLE : lower == 's' ? PB_TYPE_STRING : PB_TYPE_QUAD);
      EXPECT_OK(vector_push(&s, &routine.params, &p));
    }
    // Statements look routines up in this list, so the directive has to stand above the statement
    // naming the routine. run() sets the list up anew, so nothing carries over to the next source.
    EXPECT_OK(vector_push(&s, &fe_.routines, &routine));
    return s;
  }
  // "@let name = value" gives a variable a value the calls then pass on: a
  // number as the assignment statement does, a quoted text by storing the
  // literal's address, so no run-time call joins the statement's own.
  if (!ctx_.in_asmdata && pb_starts_with_i(line, "@let ")) {
    string_view assignment = pb_trim(string_view{line.data + 5, line.length - 5});
    // Stops at the first =, so a later one stays part of the value.
    u64 eq = 0;
    while (eq < assignment.length && assignment.data[eq] != '=') ++eq;
    // Unknown names and variables of other types take the normal assignment path with the whole
    // "name = value" text; only a known STRING variable goes on to the direct store.
    pb_var* v = pb_find_var(&ctx_, pb_trim(string_view{assignment.data, eq}));
    if (!v || v->type.kind != static_cast<u32>(PB_TYPE_STRING))
      return pb_lower_assignment(&s, &ctx_, &assignment, where);
    string_view text = pb_trim(string_view{assignment.data + eq + 1, assignment.length - eq - 1});
    pb_value value{};
    // A quoted literal evaluates to its address, which is stored as it is. The variable therefore
    // does not own its text, which is enough for statements that read it.
    KX_TRY(pb_eval_expr(&s, &ctx_, text, *where, &value));
    return ir_builder_emit_store(&s, &ctx_.builder, &v->storage, &value.ir, where);
  }
  // Inside an open block each line belongs to the block, even PRINT x or #ENDIF, and END ASMDATA
  // has to arrive here to close it. This test must stay above the keyword tests, which would
  // otherwise lower those lines as statements.
  if (ctx_.in_asmdata || pb_starts_with_keyword(line, "ASMDATA"))
    return pb_lower_asmdata_statement(&s, &ctx_, &line, where);
  // Handlers reached through this helper take the operands without the keyword. Those called with
  // &line, such as OPEN, CLOSE and the console LINE INPUT, get the statement whole, so the two
  // forms cannot be swapped.
  auto after = [&](const char* keyword) {
    texts_.emplace_back();
    string_view rest = pb_after_keyword(line, keyword);
    return rest;
  };
  // The file form has to be tested before the plain LINE INPUT further down, which would match
  // "LINE INPUT #1, s" as well. The keyword is cut off without the #, so the handler still sees
  // #1.
  if (pb_starts_with_i(line, "LINE INPUT #")) {
    string_view rest = after("LINE INPUT");
    return pb_lower_input_file_line_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_i(line, "INPUT #")) {
    string_view rest = after("INPUT");
    return pb_lower_input_file_statement(&s, &ctx_, &rest, where);
  }
  // Stands above plain PRINT for the same reason: the console handler would otherwise receive the
  // file number as something to print.
  if (pb_starts_with_i(line, "PRINT #")) {
    string_view rest = after("PRINT");
    return pb_lower_print_file_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_i(line, "WRITE #")) {
    string_view rest = after("WRITE");
    return pb_lower_write_file_statement(&s, &ctx_, &rest, where);
  }
  // PRINT and STDOUT share one handler and differ in the last argument alone, 1 here and 0 for
  // STDOUT.
  if (pb_starts_with_keyword(line, "PRINT")) {
    string_view rest = after("PRINT");
    return pb_lower_console_statement(&s, &ctx_, &rest, where, 1);
  }
  if (pb_starts_with_keyword(line, "STDOUT")) {
    string_view rest = after("STDOUT");
    return pb_lower_console_statement(&s, &ctx_, &rest, where, 0);
  }
  if (pb_starts_with_keyword(line, "SLEEP")) {
    string_view rest = after("SLEEP");
    return pb_lower_sleep_statement(&s, &ctx_, &rest, where);
  }
  // Matched as a complete line, since the handler is given no operand text.
  if (pb_is_keyword_line(line, "WAITKEY$") || pb_is_keyword_line(line, "WAITKEY"))
    return pb_lower_waitkey_statement(&s, &ctx_, where);
  if (pb_starts_with_keyword(line, "WRITE$")) {
    string_view rest = after("WRITE$");
    return pb_lower_write_str_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_keyword(line, "READ$")) {
    string_view rest = after("READ$");
    return pb_lower_read_str_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_keyword(line, "WRITE")) {
    string_view rest = after("WRITE");
    return pb_lower_write_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_i(line, "LINE INPUT")) return pb_lower_line_input_statement(&s, &ctx_, &line, where);
  // OPENW and OPEN also share a handler; the final 1 or 0 tells it which keyword was written.
  if (pb_starts_with_keyword(line, "OPENW")) return pb_lower_open_statement(&s, &ctx_, &line, where, 1);
  if (pb_starts_with_keyword(line, "OPEN")) return pb_lower_open_statement(&s, &ctx_, &line, where, 0);
  if (pb_is_keyword_line(line, "CLOSE") || pb_starts_with_i(line, "CLOSE "))
    return pb_lower_close_statement(&s, &ctx_, &line, where);
  if (pb_starts_with_keyword(line, "FLUSH")) {
    string_view rest = after("FLUSH");
    return pb_lower_flush_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_keyword(line, "SETEOF")) {
    string_view rest = after("SETEOF");
    return pb_lower_seteof_statement(&s, &ctx_, &rest, where);
  }
  // SEEK, GET and PUT are caught here only when one blank and a # follow; any other spelling goes
  // on to the tables below.
  if (pb_starts_with_i(line, "SEEK #")) {
    string_view rest = after("SEEK");
    return pb_lower_seek_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_i(line, "GET #")) {
    string_view rest = after("GET");
    return pb_lower_get_statement(&s, &ctx_, &rest, where);
  }
  if (pb_starts_with_i(line, "PUT #")) {
    string_view rest = after("PUT");
    return pb_lower_put_statement(&s, &ctx_, &rest, where);
  }
  for (const extra_row& row : kExtraRows)
    if (pb_starts_with_keyword(line, row.keyword)) return row.lower(&s, &ctx_, &line, where);
  // Rows without a handler are skipped, so a statement that matches only such a row ends in the
  // failure below.
  for (const pb_statement_row& row : pb_statement_rows()) {
    if (!row.lower || !pb_statement_row_matches(row, line)) continue;
    string_view text = pb_statement_row_text(row, line);
    return row.lower(&s, &ctx_, &text, where);
  }
  // Fails the test but returns an OK status, so run() goes on with the remaining lines.
  ADD_FAILURE() << "no handler for: " << std::string(line.data, line.length);
  return s;
}

// Lowers a source line by line into a new Main function and gathers the IR text, its calls, the
// verifier's verdict and the diagnostics. The front end and the context are reset here, but
// module_ and sink_ are not, so tests with several cases call TearDown and SetUp between runs.
// With keep_open the function is left unfinished, so that a test can look at the context or lower
// more into it.
pb_lib_result PbLibFixture::run(const std::string& source, bool keep_open) {
  texts_.push_back(source);
  // Lines, names and spans are views into this string, and route() adds to texts_ while the loop
  // still reads it. The container therefore has to keep its elements in place as it grows.
  const std::string& kept = texts_.back();
  comp_status s;
  string_view name = sv("input.bas");
  string_view body{kept.data(), kept.size()};
  u32 id = 0;
  EXPECT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
  const source_file* file = source_manager_get(&sources_, id);

  fe_ = pb_frontend{};
  fe_.source = file;
  fe_.diagnostics = &sink_;
  fe_.module = &module_;
  // All the lists below take their memory from the module's arena, so they live as long as the
  // module and need no release of their own.
  arena* a = module_.arena;
  EXPECT_OK(vector_init(&s, &fe_.lines, a, sizeof(pb_line), 8));
  EXPECT_OK(vector_init(&s, &fe_.routines, a, sizeof(pb_routine), 1));
  EXPECT_OK(vector_init(&s, &fe_.typedefs, a, sizeof(pb_typedef), 1));
  EXPECT_OK(vector_init(&s, &fe_.udts, a, sizeof(pb_udt), 1));
  EXPECT_OK(vector_init(&s, &fe_.equates, a, sizeof(pb_equate), 1));
  EXPECT_OK(vector_init(&s, &fe_.macros, a, sizeof(pb_macro), 1));
  EXPECT_OK(vector_init(&s, &fe_.globals, a, sizeof(pb_global_row), 1));
  EXPECT_OK(vector_init(&s, &fe_.exports, a, sizeof(pb_routine*), 1));
  EXPECT_OK(vector_init(&s, &fe_.asm_texts, a, sizeof(pb_asm_text), 1));
  EXPECT_OK(vector_init(&s, &fe_.imports, a, sizeof(pb_import_row), 1));
  EXPECT_OK(vector_init(&s, &fe_.hooks, a, sizeof(pb_hook), 1));

  routine_ = pb_routine{};
  routine_.name = sv("Main");
  routine_.return_type = pb_type_int();
  EXPECT_OK(vector_init(&s, &routine_.params, a, sizeof(pb_param), 1));

  ctx_ = pb_lower_ctx{};
  // The context keeps pointers to fe_ and routine_, which is why both are members of the fixture:
  // tests go on using ctx_ after run() has returned.
  ctx_.fe = &fe_;
  ctx_.routine = &routine_;
  ir_type i64t = pb_ir_i64();
  ctx_.function = ir_module_create_function(&module_, &routine_.name, &i64t);
  EXPECT_OK(ir_builder_init(&s, &ctx_.builder, &module_));
  ir_builder_set_function(&ctx_.builder, ctx_.function);
  string_view entry = sv("entry");
  string_view first = sv("body");
  // The entry block is created first and stays without a branch while the source is lowered, so
  // instructions can still be added to it. The body is then block 1, an index a test relies on to
  // return to it.
  ctx_.entry_block = ir_function_create_block(ctx_.function, &entry);
  ir_basic_block* body_block = ir_function_create_block(ctx_.function, &first);
  ir_builder_set_block(&ctx_.builder, body_block);
  EXPECT_OK(vector_init(&s, &ctx_.vars, a, sizeof(pb_var), 16));
  EXPECT_OK(hash_map_init(&s, &ctx_.var_map, a, 16));

  pb_lib_result r{};
  EXPECT_OK(comp_status_ok(&r.status));
  u64 start = 0;
  // The <= gives an empty source and the part after a final newline one pass with an empty line;
  // the break below ends the loop.
  while (start <= kept.size()) {
    u64 end = kept.find('\n', start);
    if (end == std::string::npos) end = kept.size();
    string_view raw{kept.data() + start, end - start};
    u64 lead = 0;
    while (lead < raw.length && (raw.data[lead] == ' ' || raw.data[lead] == '\t')) ++lead;
    string_view line = pb_trim(raw);
    // Offsets count from the start of the source, with the leading blanks skipped so that a
    // message points at the statement. In "DIM h AS QUAD\n  TCP" the second line starts at 14 with
    // a lead of 2, which makes the span 16 to 19.
    text_span span{id, static_cast<u32>(start + lead), static_cast<u32>(start + lead + line.length)};
    if (line.length > 0) {
      comp_status st;
      // GLOBAL also begins declarations. Without this check "GLOBAL ALLOC 64" would be parsed as
      // one instead of reaching its statement handler.
      bool memory_block = false;
      for (const char* form : {"GLOBAL ALLOC", "GLOBAL FREE", "GLOBAL LOCK", "GLOBAL UNLOCK", "GLOBAL SIZE",
                               "GLOBAL HANDLE", "GLOBAL FLAGS"})
        memory_block = memory_block || pb_starts_with_keyword(line, form);
      if (!ctx_.in_asmdata && !memory_block &&
          (pb_starts_with_keyword(line, "DIM") || pb_starts_with_keyword(line, "LOCAL") ||
           pb_starts_with_keyword(line, "GLOBAL")))
        st = pb_parse_declaration_common(&st, &ctx_, line, span, pb_declaration_pass::lower);
      else
        st = route(line, span);
      // Keeps the first failure and goes on, so one run can report the messages of several lines.
      if (comp_status_is_ok(r.status) && !comp_status_is_ok(st)) r.status = st;
    }
    if (end == kept.size()) break;
    start = end + 1;
  }

  if (!keep_open) {
    text_span none{};
    // After "@ret" or a jump the current block is already ended; the closing return needs one that
    // is still open.
    EXPECT_OK(pb_ensure_open_block(&s, &ctx_));
    // The routine's way out closes its files.
    if (ctx_.file_cells.id != 0) {
      // Skipped when no statement has made file cells, so the exact call lists of the other tests
      // hold no closing calls.
      EXPECT_OK(pb_close_all_file_slots(&s, &ctx_, &none));
    }
    ir_value zero{};
    ir_value_make_const_int(&zero, &i64t, 0);
    EXPECT_OK(ir_builder_emit_return(&s, &ctx_.builder, 1, &zero, &none));
    // The branch into the body comes last because nothing may follow it in the entry block.
    ir_builder_set_block(&ctx_.builder, ctx_.entry_block);
    EXPECT_OK(ir_builder_emit_branch(&s, &ctx_.builder, body_block, &none));
  }
  r.ir = ir_text(&module_);
  // Read from the printed IR, not from a run: a call on a path that is not taken, such as
  // bestof_throw behind a range check, is listed too.
  r.calls = pb_lib_calls(r.ir);
  r.verify = ir_verify_module(&r.verify, &module_);
  for (u64 i = 0; i < sink_.records.count; ++i) {
    const diagnostic* d = vector_get<diagnostic>(&sink_.records, i);
    // Turns the span's offset into the "line:column: message" form that the tests compare, such as
    // "2:1: ...".
    line_position pos{};
    line_map_get_position(&pos, &file->line_map, d->span.start);
    r.messages.push_back(std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " +
                         std::string(d->message.data, d->message.length));
    r.categories.emplace_back(d->category.data, d->category.length);
    r.codes.push_back(d->code);
  }
  return r;
}

// Returns the callee names in the order of the IR text and drops their arguments.
std::vector<std::string> pb_lib_calls(const std::string& ir) {
  // "    call bestof_x,a,b" or "    call -> 3 bestof_x,a,b".
  std::vector<std::string> calls;
  std::istringstream lines(ir);
  std::string line;
  while (std::getline(lines, line)) {
    u64 at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, 5, "call ") != 0) continue;
    at += 5;
    // With a result, "-> 3 bestof_x,a,b" follows the word call: the search starts at the 3, finds
    // the blank after it and moves on to the b of bestof_x.
    if (line.compare(at, 3, "-> ") == 0) at = line.find(' ', at + 3) + 1;
    // A call without arguments has no comma, so its name runs to the end of the line.
    u64 end = line.find(',', at);
    calls.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return calls;
}

namespace {

// A call text against a table's: "..." at the end of the table's stands for
// whatever follows, "?" for an address made while running (a number, not 0,
// not a literal or symbol).
bool pb_lib_call_text_matches(std::string_view wanted, std::string_view text) {
  // Position in the text; it moves separately from i because one "?" can stand for several digits.
  size_t at = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted.substr(i) == "...") return true;
    if (wanted[i] == '?') {
      size_t start = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      // Quoted texts and @names begin with no digit, so they leave the run empty and fail, as does
      // a lone 0. In "f(?, 2)" the mark takes all of 12288 and the comparison resumes at the
      // comma.
      if (at == start || text.substr(start, at - start) == "0") return false;
      continue;
    }
    if (at >= text.size() || text[at] != wanted[i]) return false;
    ++at;
  }
  // Text left over is a mismatch unless the pattern ended in "...".
  return at == text.size();
}

}  // namespace

// Where a table row's execution starts placing globals.
constexpr u64 kCaseGlobalsStart = 0x10000;

// Runs one table row on a fresh fixture: first the calls in the IR, in exact order, then, if the
// row names a call text, an execution that has to make that call.
void PbLibCaseFixture::check_case(const char* declarations, const pb_lib_case& c, bool status_ok) {
  SCOPED_TRACE(c.statement);
  TearDown();
  SetUp();
  pb_lib_result r = run(std::string(declarations) + c.statement);
  // The message is read only when the check fails, and then there is at least one.
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  if (status_ok) {
    EXPECT_TRUE(comp_status_is_ok(r.status));
  }
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  EXPECT_EQ(r.calls, c.expected) << r.ir;
  // A null call text limits the row to the IR checks, as for forms that lower to no call at all.
  if (!c.call) return;
  // Globals go above the small numbers the tables pass, so a number is
  // never written as the text placed at the same address.
  raw_memory_end_ = kCaseGlobalsStart;
  // The stand-in run time measures texts as the real one does, so lengths
  // passed on are the real ones.
  pb_lib_execution e = execute([](ir_interpreter& m, const pb_lib_call& call) -> u64 {
    // With "a" + "b" the length passed on is then 2, as in bestof_tcp_send(3, "ab", 2). Other
    // calls answer 0.
    if (call.callee == "bestof_strlen") return m.c_string(call.args.at(0)).size();
    return 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  std::vector<std::string> made = pb_lib_call_texts(e);
  // One matching call is enough; which place it takes among the others was settled by the list
  // compared above.
  bool found = std::any_of(made.begin(), made.end(),
                           [&](const std::string& text) { return pb_lib_call_text_matches(c.call, text); });
  EXPECT_TRUE(found) << "no call " << c.call << " among " << testing::PrintToString(made) << "\n" << r.ir;
}

void PbLibCaseFixture::check(const char* declarations, std::initializer_list<pb_lib_case> cases) {
  for (const pb_lib_case& c : cases) check_case(declarations, c, true);
}

void PbLibCaseFixture::check_lowered(const char* declarations, std::span<const pb_lib_case> cases) {
  // Leaves the returned status unchecked, but the row still has to give no message, valid IR and
  // the expected calls.
  for (const pb_lib_case& c : cases) check_case(declarations, c, false);
}

void PbLibCaseFixture::check_reported(const char* declarations, std::initializer_list<reported_case> cases) {
  for (const reported_case& c : cases) {
    SCOPED_TRACE(c.statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string(declarations) + c.statement);
    // Has to be fatal because the next line reads the first message. It leaves the whole function,
    // so the rows after a failing one are not run.
    ASSERT_FALSE(r.messages.empty());
    // Looks for a part of the first message only, so a table can omit the position and the tail:
    // "THREAD takes CREATE" matches the full list of forms.
    EXPECT_NE(r.messages[0].find(c.message), std::string::npos) << r.messages[0];
  }
}

// GoogleTest finds this overload through the type's namespace and uses it to print calls in
// failures. Arguments are shown signed, so a value with all bits set reads -1.
void PrintTo(const pb_lib_call& call, std::ostream* out) {
  *out << call.callee << "(";
  for (size_t i = 0; i < call.args.size(); ++i) *out << (i ? ", " : "") << static_cast<i64>(call.args[i]);
  *out << ")";
}

// Interprets the function built by the last run(), which must not have been left open. Calls to
// the run time are recorded and answered by `answer`, or with 0 if none is given.
pb_lib_execution PbLibFixture::execute(const pb_lib_answer& answer) {
  pb_lib_execution e;
  // The result owns the machine, so tests can read its memory and temporaries after this returns.
  e.machine = std::make_unique<ir_interpreter>(&module_);
  ir_interpreter& machine = *e.machine;
  machine.fresh_slot_byte = 0xAB;
  // Records the call before asking for the answer, which is handed that record. The hook refers to
  // the local e and to the caller's answer, so it serves just the run below.
  machine.on_call = [&](string_view callee, const std::vector<u64>& args) -> u64 {
    e.calls.push_back({std::string(callee.data, callee.length), args});
    return answer ? answer(machine, e.calls.back()) : 0;
  };
  // Reserves the raw addresses a test names as plain numbers, from the present top up to the
  // wanted end. It has to happen before the run, so that what the machine places lands above them:
  // with an end of 8192, address 4096 stays free for a POKE.
  if (raw_memory_end_ > machine.top) {
    std::fill(machine.memory.begin() + static_cast<i64>(machine.top),
              machine.memory.begin() + static_cast<i64>(raw_memory_end_), kPbLibRawMemoryByte);
    machine.top = raw_memory_end_;
  }
  e.returned = machine.run(ctx_.function);
  e.ok = machine.ok;
  e.error = machine.error;
  return e;
}

// Gives the address of a variable's slot, taken from the temporary that held it during the run;
// pass it to machine->read to get the value. It is meaningful only after execute().
u64 PbLibFixture::storage_of(const pb_lib_execution& e, const char* name) {
  pb_var* v = var(name);
  if (!v || v->storage.kind != IR_VALUE_TEMP) {
    ADD_FAILURE() << "no storage for " << name;
    return 0;
  }
  return e.machine->temps[v->storage.id];
}

// Counts over the blocks of the function as lowered, the entry block included, whether or not a
// run would reach them.
size_t PbLibFixture::count_instructions(ir_opcode opcode) {
  size_t n = 0;
  for (u64 b = 0; b < ir_function_block_count(ctx_.function); ++b) {
    ir_basic_block* block = ir_function_block_at(ctx_.function, b);
    for (u64 i = 0; i < ir_block_instruction_count(block); ++i)
      if (ir_block_instruction_at(block, i)->opcode == opcode) ++n;
  }
  return n;
}

std::vector<std::string> pb_lib_call_texts(const pb_lib_execution& e) {
  std::map<u64, std::string> literals;
  for (const auto& [name, address] : e.machine->placed_globals) {
    string_view n{name.data(), name.size()};
    const ir_global* g = ir_module_find_global(e.machine->module, &n);
    // Maps each placed address to what a reader would write: a literal as its quoted text,
    // anything else, such as a routine, as @name.
    literals[address] = g && g->is_string_literal ? "\"" + e.machine->c_string(address) + "\"" : "@" + name;
  }
  std::vector<std::string> out;
  for (const pb_lib_call& call : e.calls) {
    std::string text = call.callee + "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
      auto literal = literals.find(call.args[i]);
      // The address alone decides, so a plain number equal to a placed address would be shown as
      // that text. Strings made while running are not in the map and appear as numbers.
      text += (i ? ", " : "") +
              (literal != literals.end() ? literal->second : std::to_string(static_cast<i64>(call.args[i])));
    }
    out.push_back(text + ")");
  }
  return out;
}

// Copies the matching calls in the order they were made; the list is empty if there were none.
std::vector<pb_lib_call> pb_lib_calls_to(const pb_lib_execution& e, const std::string& callee) {
  std::vector<pb_lib_call> out;
  for (const pb_lib_call& call : e.calls)
    if (call.callee == callee) out.push_back(call);
  return out;
}

}  // namespace korvex::test
