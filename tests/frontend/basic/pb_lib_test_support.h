// Fixture for the BASIC library statements: a small source whose lines are
// lowered one by one into a routine, declarations through the core and
// library statements through a test router that hands each line to its
// handler the way the statement dispatcher does. The calls made, the
// verifier's verdict and the diagnostics (with line and column) are checked
// afterwards, and the routine can be run against a stand-in run time.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lower.h"
#include "ir/ir_interpreter.h"

namespace korvex::test {

struct pb_lib_result {
  comp_status status;       // first status that was not ok, else ok
  std::string ir;           // IR text of the module
  comp_status verify;       // IR verifier's verdict
  std::vector<std::string> messages;  // "line:column: message"
  std::vector<std::string> categories;
  std::vector<u32> codes;
  std::vector<std::string> calls;  // callees in emission order
};

// A run-time call made while the routine ran: the callee and the values of
// its arguments.
struct pb_lib_call {
  std::string callee;
  std::vector<u64> args;
  bool operator==(const pb_lib_call&) const = default;
};
void PrintTo(const pb_lib_call& call, std::ostream* out);

// What running the routine did.
struct pb_lib_execution {
  bool ok = false;
  std::string error;
  u64 returned = 0;
  std::vector<pb_lib_call> calls;
  std::unique_ptr<ir_interpreter> machine;  // its memory after the run
};

// The byte raw memory holds before a run (see raw_memory_end_).
inline constexpr u8 kPbLibRawMemoryByte = 0xEE;

class PbLibFixture : public FrontendFixture {
 protected:
  // Lowers every line of `source` (one statement a line) into one routine
  // named Main. Lines that start with DIM, LOCAL or GLOBAL declare through
  // the core; every other line goes to route().
  pb_lib_result run(const std::string& source, bool keep_open = false);

  // The handler call of one statement line, as the dispatcher makes it. The
  // line "@ret" emits a return, ending the current block; "@byref name"
  // makes a declared variable a BYREF parameter; "@routine name kinds"
  // declares a SUB of the program (its BYVAL parameters' kinds as letters).
  comp_status route(const string_view& line, const text_span& span);

  pb_var* var(const char* name) { return pb_find_var(&ctx_, sv(name)); }

  // Runs the routine run() built against a stand-in run time that records
  // every call; `answer` gives a call's result (0 without it) and may act
  // on the memory. Fresh slots start with a pattern, not zeros.
  using pb_lib_answer = std::function<u64(ir_interpreter&, const pb_lib_call&)>;
  pb_lib_execution execute(const pb_lib_answer& answer = nullptr);
  // The address of a variable's storage in a finished execution.
  u64 storage_of(const pb_lib_execution& e, const char* name);
  // Addresses below this end are raw memory the routine may use through
  // integer addresses (POKE 4096, ...), filled with kPbLibRawMemoryByte
  // before execute() runs.
  u64 raw_memory_end_ = 0;
  // The instructions of the routine with this opcode.
  size_t count_instructions(ir_opcode opcode);

  pb_frontend fe_{};
  pb_lower_ctx ctx_{};
  pb_routine routine_{};
  std::deque<std::string> texts_;
};

// One row of a statement table: the statement, the callees it must make in
// order, and a run-time call (or null) that running the routine must make,
// written as pb_lib_call_texts() writes it: "bestof_tcp_recv(3, 10)". A
// text ending in "..." stands for every call that starts with the rest,
// and a "?" for an address made while running (a number other than 0), for
// arguments such as stack addresses that no table can name.
struct pb_lib_case {
  const char* statement;
  std::vector<std::string> expected;
  const char* call;
};

// Table-driven statement checks: each case is lowered on a fresh routine
// after `declarations` and must give no message, an ok status, IR the
// verifier accepts and exactly the expected calls; a case naming a call is
// then run, and must make that call with those argument values.
class PbLibCaseFixture : public PbLibFixture {
 protected:
  void check(const char* declarations, std::initializer_list<pb_lib_case> cases);
  // The same without the status check: no message, IR the verifier accepts
  // and exactly the expected calls.
  void check_lowered(const char* declarations, std::span<const pb_lib_case> cases);
  // Each statement, after `declarations`, is reported with `message` first.
  struct reported_case {
    const char* statement;
    const char* message;
  };
  void check_reported(const char* declarations, std::initializer_list<reported_case> cases);

 private:
  void check_case(const char* declarations, const pb_lib_case& c, bool status_ok);
};

// Callees of the "call" instructions of an IR text, in order.
std::vector<std::string> pb_lib_calls(const std::string& ir);
// The calls of an execution as text: "memcpy(200, 100, 8)", an argument
// that is the address of a string literal as its quoted text, that of
// another symbol as @name.
std::vector<std::string> pb_lib_call_texts(const pb_lib_execution& e);
// The calls of an execution to `callee`.
std::vector<pb_lib_call> pb_lib_calls_to(const pb_lib_execution& e, const std::string& callee);

}  // namespace korvex::test
