// TCP, UDP, HOST, REGISTER, THREAD and XTHREAD statements.
#include "pb_lib_test_support.h"
#include "test_status.h"

namespace korvex::test {
namespace {

using PbLibNet = PbLibCaseFixture;
using texts = std::vector<std::string>;

// The stand-in run time's handle for whatever it opens or creates.
constexpr u64 kHandle = 0x3000;

TEST_F(PbLibNet, TcpUdpAndHostForms) {
  check("DIM d AS DOUBLE\n@let d = 3\n",
        {
            {"TCP OPEN PORT 80 AS #1", {"bestof_tcp_open"}, "bestof_tcp_open()"},
            {"tcp close", {"bestof_tcp_close"}, "bestof_tcp_close(0)"},
            {"TCP CONNECT 3, \"host\"", {}, nullptr},
            {"TCP CONNECT 3, \"host\", 80", {"bestof_tcp_connect"}, "bestof_tcp_connect(3, \"host\", 80)"},
            {"TCP SEND 3, \"a\" + \"b\"", {"bestof_strlen", "bestof_tcp_send"}, "bestof_tcp_send(3, \"ab\", 2)"},
            {"TCP SEND 3, \"a,b\"", {"bestof_strlen", "bestof_tcp_send"}, "bestof_tcp_send(3, \"a,b\", 3)"},
            {"TCP RECV 3, 10", {"bestof_tcp_recv"}, "bestof_tcp_recv(3, 10)"},
            {"TCP LISTEN 3, 5", {"bestof_tcp_listen"}, nullptr},
            {"TCP ACCEPT d", {"bestof_throw", "bestof_tcp_accept"}, "bestof_tcp_accept(3)"},  // error 6 past the i64 range
            {"TCP NOTIFY 3", {}, nullptr},
            {"TCP", {}, nullptr},
            {"UDP OPEN", {"bestof_udp_open"}, nullptr},
            {"UDP CLOSE 4", {"bestof_udp_close"}, "bestof_udp_close(4)"},
            {"UDP SEND 1, \"ip\", \"data\", junk +, 99", {"bestof_strlen", "bestof_udp_send"},
             "bestof_udp_send(1, \"ip\", 99, \"data\", 4)"},
            {"UDP SEND 1, \"ip\", \"data\", 99", {}, nullptr},
            {"UDP RECV 1, 512", {"bestof_udp_recv"}, "bestof_udp_recv(1, 512)"},
            {"HOST NAME", {"bestof_host_name"}, nullptr},
            {"HOST NAME TO n", {}, nullptr},
            {"HOST ADDR", {"bestof_host_addr"}, "bestof_host_addr(\"\")"},
        });
}

// Operands are evaluated in full: an expression passes its value, an
// operand that has none or has the wrong kind is reported instead of
// passing 0.
TEST_F(PbLibNet, OperandsAreEvaluatedOrReported) {
  check("DIM n AS QUAD\nDIM h AS QUAD\n@let n = 6\n@routine worker q\n",
        {
            {"THREAD CREATE worker(n * 2 + 1) TO h", {"bestof_thread_create"}, "bestof_thread_create(@worker, 13)"},
            {"THREAD SET PRIORITY n + 1, LEN(\"ab\")", {"bestof_thread_priority"}, "bestof_thread_priority(7, 2)"},
            {"TCP CLOSE n - 1", {"bestof_tcp_close"}, "bestof_tcp_close(5)"},
            {"UDP CLOSE #4", {"bestof_udp_close"}, "bestof_udp_close(4)"},
        });
  check_reported("DIM n AS QUAD\nDIM h AS QUAD\n@routine worker q\n",
                 {
                     {"THREAD CREATE worker(nosuch + 1) TO h", "unknown variable"},
                     {"TCP CLOSE 1 2", "unexpected text after the expression"},
                     {"TCP SEND 3, 65", "expression must be a text here (STR$ makes a number a text)"},
                     {"THREAD STATUS \"x\" + n TO h", "+ of a text joins texts: make a number a text with STR$ first"},
                 });
}

TEST_F(PbLibNet, RegisterForms) {
  check("DIM h AS QUAD\n",
        {
            {"REGISTER KEY h, \"Software\\X\"", {"bestof_reg_open_key"}, "bestof_reg_open_key(\"Software\\X\")"},
            {"REGISTER KEY nosuch, \"p\"", {"bestof_reg_open_key"}, nullptr},
            {"REGISTER KEY h", {}, nullptr},
            {"REGISTER KEY h, \"p\" + \"q\"", {"bestof_reg_open_key"}, "bestof_reg_open_key(\"pq\")"},
            {"REGISTER SET 1, \"a\"", {}, nullptr},
            {"REGISTER SET 1, \"a\", \"b\"", {"bestof_reg_set_value"}, "bestof_reg_set_value(1, \"a\", \"b\")"},
            {"REGISTER GET 1, \"a\"", {"bestof_reg_get_value"}, "bestof_reg_get_value(1, \"a\")"},
            {"REGISTER CLOSE", {"bestof_reg_close_key"}, "bestof_reg_close_key(0)"},
            {"REGISTER DELETE", {}, nullptr},
            {"REGISTER DELETE FOO x", {}, nullptr},
            {"REGISTER DELETE KEY \"k\"", {"bestof_reg_delete_key"}, nullptr},
            {"REGISTER DELETE VALUE 1, \"v\"", {"bestof_reg_delete_value"}, nullptr},
        });
}

TEST_F(PbLibNet, RegisterKeyStoresTheHandleAndForgetsTheConstant) {
  pb_lib_result r = run("DIM h AS QUAD\nREGISTER KEY h, \"k\"\nPRINT h");
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  pb_var* h = var("h");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->has_const_int, 0);
  // PRINT h writes the handle the key was opened with, not a constant.
  pb_lib_execution e = execute([](ir_interpreter&, const pb_lib_call& call) -> u64 {
    return call.callee == "bestof_reg_open_key" ? kHandle : 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(pb_lib_call_texts(e), (texts{"bestof_reg_open_key(\"k\")", "bestof_console_write_i64(12288)",
                                         "bestof_console_writeln()"}))
      << r.ir;
}

TEST_F(PbLibNet, HandlesGoOnlyIntoIntegerVariables) {
  pb_lib_result r = run("DIM s AS STRING\nREGISTER KEY s, \"k\"\nTHREAD CREATE worker TO s");
  const std::vector<std::string> expected = {
      "2:1: REGISTER KEY gives its result to integer places, not STRING 's'",
      "3:1: THREAD CREATE gives its result to integer places, not STRING 's'",
  };
  EXPECT_EQ(r.messages, expected);
  // Refused before their calls: no key is opened, no thread started, and s
  // keeps its empty text.
  pb_lib_execution e = execute([](ir_interpreter&, const pb_lib_call&) { return kHandle; });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(pb_lib_call_texts(e), texts{});
  EXPECT_EQ(e.machine->read(storage_of(e, "s"), pb_ir_ptr()), 0u);
}

TEST_F(PbLibNet, ThreadForms) {
  check("DIM h AS QUAD\nDIM r AS QUAD\nDIM x AS QUAD\n@let x = 6\n@routine worker q\n@routine idle\n",
        {
            {"THREAD CREATE worker(5) TO h", {"bestof_thread_create"}, "bestof_thread_create(@worker, 5)"},
            // A routine without parameters is handed no value.
            {"THREAD CREATE Idle TO h", {"bestof_thread_create"}, "bestof_thread_create(@idle, 0)"},
            {"THREAD CREATE worker, 7 TO h", {"bestof_thread_create"}, "bestof_thread_create(@worker, 7)"},
            {"THREAD CREATE worker(x + 1) TO h", {"bestof_thread_create"}, "bestof_thread_create(@worker, 7)"},
            // Without TO the thread runs and its handle is closed at once.
            {"THREAD CREATE worker(5)", {"bestof_thread_create", "bestof_thread_close"},
             "bestof_thread_create(@worker, 5)"},
            {"THREAD STATUS 3 TO r", {"bestof_thread_status"}, "bestof_thread_status(3)"},
            {"THREAD CLOSE 3", {"bestof_thread_close"}, nullptr},
            {"THREAD CLOSE 3 TO r", {"bestof_thread_close_result"}, nullptr},
            {"THREAD CLOSE 3 TO", {"bestof_thread_close"}, nullptr},
            {"THREAD CLOSE 3 TO nosuch", {"bestof_thread_close_result"}, nullptr},
            {"THREAD SUSPEND 3", {"bestof_thread_suspend"}, "bestof_thread_suspend(3)"},
            {"THREAD RESUME 3", {"bestof_thread_resume"}, nullptr},
            {"THREAD SET PRIORITY 3, 2", {"bestof_thread_priority"}, "bestof_thread_priority(3, 2)"},
            {"THREAD ID", {"bestof_thread_id"}, nullptr},
        });
  // A form missing what it needs, or one THREAD does not have, is refused
  // instead of doing nothing.
  check_reported("DIM h AS QUAD\n@routine worker q\n@routine idle\n",
                 {
                     {"THREAD CREATE TO h", "THREAD CREATE needs a routine 'THREAD CREATE TO h'"},
                     // The routine is one of the program's, handed a value
                     // for each of its parameters.
                     {"THREAD CREATE nosuch(1) TO h",
                      "THREAD CREATE takes the name of a SUB or FUNCTION of the program 'nosuch'"},
                     {"THREAD CREATE worker TO h",
                      "too few values for the routine: it takes 1 parameter, the statement hands it 0 'worker'"},
                     {"THREAD CREATE idle(3) TO h",
                      "too many values for the routine: it takes 0 parameters, the statement hands it 1 'idle'"},
                     {"THREAD STATUS 3", "THREAD STATUS needs TO and a variable"},
                     {"THREAD SET PRIORITY 3", "THREAD SET PRIORITY needs a handle and a priority"},
                     {"THREAD ID x", "THREAD takes CREATE, STATUS, CLOSE, SUSPEND, RESUME, SET PRIORITY or ID"},
                     {"THREAD NOTHING", "THREAD takes CREATE"},
                 });
}

TEST_F(PbLibNet, ThreadRoutineOfTheProgramIsNamedAsDeclared) {
  pb_routine worker{};
  worker.name = sv("Worker");
  comp_status s;
  // run() resets the front end, so the routine is added by a first run.
  pb_lib_result first = run("");
  (void)first;
  // Worker(BYVAL n AS QUAD): the thread starts at the routine itself.
  pb_param n{};
  n.name = sv("n");
  n.type = pb_type_int();
  ASSERT_OK(vector_init(&s, &worker.params, fe_.module->arena, sizeof(pb_param), 1));
  ASSERT_OK(vector_push(&s, &worker.params, &n));
  ASSERT_OK(vector_push(&s, &fe_.routines, &worker));
  ctx_.builder.block = ir_function_block_at(ctx_.function, 1);
  string_view line = sv("THREAD CREATE WORKER(1) TO h");
  text_span where{};
  ASSERT_OK(pb_lower_thread_statement(&s, &ctx_, &line, &where));
  std::string ir = ir_text(&module_);
  EXPECT_NE(ir.find("bestof_thread_create,@Worker,1"), std::string::npos) << ir;
}

TEST_F(PbLibNet, ThreadCreateStoresTheHandle) {
  pb_lib_result r = run("DIM h AS QUAD\n@routine worker q\nTHREAD CREATE worker(5) TO h");
  pb_var* h = var("h");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->has_const_int, 0);
  pb_lib_execution e = execute([](ir_interpreter&, const pb_lib_call&) { return kHandle; });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(pb_lib_call_texts(e), texts{"bestof_thread_create(@worker, 5)"});
  EXPECT_EQ(e.machine->read(storage_of(e, "h"), pb_ir_i64()), kHandle);
}

TEST_F(PbLibNet, XthreadCreatePassesTaggedArgumentBlocks) {
  const char* routines = "@routine f0\n@routine f2 qq\n@routine f6 qqqqqq\n@routine t2 sq\n@routine o3 qQQ\n";
  check((std::string("DIM h AS QUAD\nDIM s AS STRING\nDIM d AS DOUBLE\n@let s = \"S\"\n@let d = 2.5\n") + routines).c_str(),
        {
            {"XTHREAD CREATE f6(1, 2, 3, 4, 5, 6) TO h", {"bestof_xthread_create"}, "bestof_xthread_create(@f6, 6, ?, ?)"},
            {"XTHREAD CREATE f0() TO h", {"bestof_xthread_create"}, "bestof_xthread_create(@f0, 0, ..."},
            {"XTHREAD CREATE f2(d, 2) TO h", {"bestof_throw", "bestof_xthread_create"},
             "bestof_xthread_create(@f2, 2, ?, ?)"},
            // OPTIONAL parameters may be left out; they get 0.
            {"XTHREAD CREATE o3(1) TO h", {"bestof_xthread_create"}, "bestof_xthread_create(@o3, 3, ?, ?)"},
            // Without TO the thread runs all the same; its handle is closed.
            {"XTHREAD CREATE f2(1, 2)", {"bestof_xthread_create", "bestof_thread_close"},
             "bestof_xthread_create(@f2, 2, ?, ?)"},
        });
  // The count of values against the routine's parameters, and the routine
  // itself, are checked at the statement, naming the routine.
  check_reported((std::string("DIM h AS QUAD\n") + routines).c_str(),
                 {
                     {"XTHREAD CREATE f2(5) TO h",
                      "too few values for the routine: it takes 2 parameters, the statement hands it 1 'f2'"},
                     {"XTHREAD CREATE f2(1, 2, 3) TO h",
                      "too many values for the routine: it takes 2 parameters, the statement hands it 3 'f2'"},
                     {"XTHREAD CREATE f6(1, 2, 3, 4, 5, 6, 7, 8) TO h",
                      "too many values for the routine: it takes 6 parameters, the statement hands it 8 'f6'"},
                     {"XTHREAD CREATE o3() TO h",
                      "too few values for the routine: it takes 3 parameters (1 not OPTIONAL), the statement hands "
                      "it 0 'o3'"},
                     {"XTHREAD CREATE nosuch(1) TO h",
                      "XTHREAD CREATE takes the name of a SUB or FUNCTION of the program 'nosuch'"},
                     // A form that would start no thread, and an empty value.
                     {"XTHREAD CREATE (1) TO h", "XTHREAD CREATE takes Routine(values) [TO handle] '(1) TO h'"},
                     {"XTHREAD CREATE f2(1 TO h", "XTHREAD CREATE takes Routine(values) [TO handle] 'f2(1 TO h'"},
                     {"XTHREAD CREATE f2(1,, 2) TO h", "XTHREAD CREATE: an item of the list is missing at this comma ','"},
                 });
}

TEST_F(PbLibNet, XthreadBlocksHoldTagsAndValues) {
  pb_lib_result r = run("DIM h AS QUAD\n@routine f qsq\nXTHREAD CREATE f(1, \"t\", 9) TO h");
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // Both blocks live on the stack: nothing to free after the call.
  EXPECT_EQ(count_instructions(IR_OP_ALLOCA_DYNAMIC), 2u) << r.ir;
  // (routine, argument count, tags, values): tag and value of each argument
  // in turn: 0 / 1, 1 / the text, 0 / 9. The handle lands in h.
  std::vector<u64> tags, values;
  std::string text;
  pb_lib_execution e = execute([&](ir_interpreter& m, const pb_lib_call& call) -> u64 {
    if (call.callee == "bestof_strdup") return call.args.at(0);  // the thread's own copy of the text
    if (call.callee != "bestof_xthread_create") return 0;
    for (u64 i = 0; i < call.args.at(1); ++i) {
      tags.push_back(m.read(call.args.at(2) + 8 * i, pb_ir_i64()));
      values.push_back(m.read(call.args.at(3) + 8 * i, pb_ir_i64()));
    }
    if (values.size() == 3) text = m.c_string(values[1]);
    return kHandle;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  // The routine takes a text: the thread starts at a starter made for it.
  ASSERT_EQ(e.calls.size(), 2u);
  EXPECT_EQ(pb_lib_call_texts(e)[1].substr(0, 39), "bestof_xthread_create(@.pb.thread.f, 3,");
  EXPECT_EQ(tags, (std::vector<u64>{0, 1, 0}));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], 1u);
  EXPECT_EQ(text, "t");
  EXPECT_EQ(values[2], 9u);
  EXPECT_EQ(e.machine->read(storage_of(e, "h"), pb_ir_i64()), kHandle);
}

}  // namespace
}  // namespace korvex::test
