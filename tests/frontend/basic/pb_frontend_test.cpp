// The BASIC front end's entry and routine lowering on small whole sources:
// the IR it builds (checked by the verifier and by running it), its build
// record and its diagnostics with their positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_lower.h"
#include "ir/ir_interpreter.h"
#include "test_status.h"

namespace korvex {
namespace {

// These tests feed small BASIC sources to the front end and check the IR, build record and
// diagnostics that come back. PbFrontend goes through the shared fixture's compile step, using the
// adapter below to pass a null build record, and reads the result's status, messages and verifier
// verdict. PbBuildRecord calls the entry itself with a record and gathers the messages from the
// sink. Both leave the lowered functions in the fixture's module_, so a source has to be built
// before a test looks up or interprets a function.
comp_status build_without_info(comp_status* status, const source_file* source, diagnostic_sink* sink,
                               ir_module* module) {
  return pb_frontend_build_ir_ex(status, source, sink, module, nullptr);
}

class PbFrontend : public test::FrontendFixture {
 protected:
  test::frontend_result run(const std::string& text) {
    auto r = compile(build_without_info, text);
    // Setting PB_DUMP in the environment, to any value, prints the IR of each source compiled this
    // way to stderr.
    if (std::getenv("PB_DUMP")) std::fprintf(stderr, "%s\n", r.ir.c_str());
    return r;
  }
};

std::string text_of_status(const comp_status& s) { return std::string(s.message.data, s.message.length); }
std::string verdict(const comp_status& s) { return std::string(s.message.data, s.message.length); }

TEST_F(PbFrontend, MainRoadProgramVerifies) {
  // The source is only compiled and verified here, not run. By its arithmetic total reaches 2 + 4
  // + 6 = 12, WHILE brings it down to 10, and DO brings it back to 12, which takes the first IF
  // branch and CASE ELSE.
  auto r = run(R"(
SUB Show(BYVAL n AS LONG)
  PRINT "n="; n
END SUB
FUNCTION Twice(BYVAL x AS LONG) AS LONG
  FUNCTION = x * 2
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG
  FOR i = 1 TO 3
    total = total + Twice(i)
  NEXT
  WHILE total > 10
    total = total - 1
  WEND
  DO
    INCR total
  LOOP UNTIL total >= 12
  IF total = 12 THEN
    Show total
  ELSEIF total = 13 THEN
    PRINT "13"
  ELSE
    PRINT "other"
  END IF
  SELECT CASE total
    CASE 1, 2
      PRINT "small"
    CASE 3 TO 11
      PRINT "mid"
    CASE ELSE
      PRINT "big"
  END SELECT
  FUNCTION = total
END FUNCTION
)");
  EXPECT_TRUE(comp_status_is_ok(&r.status)) << verdict(r.status);
  // The streamed operand is evaluated only when the expectation fails, so messages[0] is not read
  // from an empty list.
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(comp_status_is_ok(&r.verify)) << verdict(r.verify) << r.ir;
}


// A routine that owns a text registers its unwind frame once and takes it
// off before each of its returns; its release routine frees the text. A
// routine that owns nothing does neither.
TEST_F(PbFrontend, RoutinesOwningTextsRegisterTheirUnwindFrames) {
  auto r = run(R"(
SUB Owner(BYVAL n AS LONG)
  LOCAL s AS STRING
  s = STRING$(n, "x")
  IF n > 3 THEN EXIT SUB
  PRINT s
END SUB
FUNCTION Plain(BYVAL n AS LONG) AS LONG
  LOCAL k AS LONG
  k = n + 1
  IF k > 3 THEN EXIT FUNCTION
  FUNCTION = k
END FUNCTION
FUNCTION PBMAIN() AS LONG
  Owner 2
  FUNCTION = Plain(1)
END FUNCTION
)");
  ASSERT_TRUE(comp_status_is_ok(&r.status)) << verdict(r.status);
  EXPECT_TRUE(comp_status_is_ok(&r.verify)) << verdict(r.verify) << r.ir;
  // Gives null for a name the module lacks, which the check on Plain below relies on.
  auto function = [&](const char* name) {
    string_view n = sv(name);
    return ir_module_find_function(&module_, &n);
  };
  ir_function* release = function(".pb.unwind.Owner");
  ASSERT_NE(function("Owner"), nullptr);
  ASSERT_NE(release, nullptr);
  EXPECT_EQ(function(".pb.unwind.Plain"), nullptr);

  // The routines run against a stand-in run time that keeps the unwind
  // frames and the live texts; both roads out of each routine are taken.
  for (u64 n : {2, 5}) {
    // With 2 Owner goes on to its PRINT; with 5 it leaves by EXIT SUB, already holding the text.
    SCOPED_TRACE(n);
    test::ir_interpreter in(&module_);
    std::vector<u64> frames;
    std::set<u64> texts;
    std::vector<std::string> printed;
    // Kept apart from texts because the release routine runs on a copy: what it frees there is
    // still live in the real run, and Owner must free it again on its own way out.
    std::set<u64> freed_by_release;
    in.on_call = [&](string_view callee, const std::vector<u64>& args) -> u64 {
      std::string name(callee.data, callee.length);
      if (name == "bestof_unwind_push") {
        frames.push_back(args.at(0));
      } else if (name == "bestof_unwind_pop") {
        EXPECT_FALSE(frames.empty());
        // An EXPECT does not stop the test, so this guard keeps back() and pop_back() off an empty
        // vector.
        if (!frames.empty()) {
          // Frames come off in reverse order of registration, so a pop must name the innermost
          // one.
          EXPECT_EQ(frames.back(), args.at(0));
          frames.pop_back();
        }
      } else if (name == "bestof_str_repeat") {
        // STRING$(2, "x") arrives as the count 2 and the character code: three bytes are taken,
        // two filled with x and the last set to the terminator.
        u64 at = in.alloc(args.at(0) + 1);
        std::memset(&in.memory[at], static_cast<int>(args.at(1)), args.at(0));
        in.memory[at + args.at(0)] = 0;
        texts.insert(at);
        return at;
      } else if (name == "bestof_str_free") {
        // Freeing null is accepted and ignored. Any other address must still be in the set, so a
        // second free of the same text fails.
        if (args.at(0) != 0) {
          EXPECT_EQ(texts.erase(args.at(0)), 1u) << "freed a text not live";
        }
      } else if (name == "bestof_console_write_cstr") {
        printed.push_back(in.c_string(args.at(0)));
        // An error raised here unwinds the frame: the release routine,
        // run on a copy of the memory, frees the text the routine holds.
        EXPECT_EQ(frames.size(), 1u);
        if (frames.size() != 1) return 0;
        // The pointer at the start of the registered frame must be the address of Owner's release
        // routine.
        EXPECT_EQ(in.read(frames.back(), ir_type_ptr()), in.placed_globals[".pb.unwind.Owner"]);
        test::ir_interpreter unwinding(&module_);
        // With the memory copied, the frame's address and the text pointer stay valid in the
        // second interpreter, while whatever the release routine writes stays out of the real run.
        unwinding.memory = in.memory;
        unwinding.top = in.top;
        unwinding.on_call = [&](string_view c, const std::vector<u64>& a) -> u64 {
          EXPECT_EQ(std::string(c.data, c.length), "bestof_str_free");
          freed_by_release.insert(a.at(0));
          return 0;
        };
        // The frame's address is the only argument, so the release routine has to reach the text
        // through the frame.
        unwinding.run(release, {frames.back()});
        EXPECT_TRUE(unwinding.ok) << unwinding.error;
        EXPECT_EQ(freed_by_release, texts);
      } else if (name != "bestof_console_writeln") {
        ADD_FAILURE() << "unexpected call of " << name;
      }
      return 0;
    };
    in.run(function("Owner"), {n});
    EXPECT_TRUE(in.ok) << in.error;
    EXPECT_TRUE(frames.empty()) << "a frame left registered";
    EXPECT_TRUE(texts.empty()) << "a text left live";
    EXPECT_EQ(printed, n > 3 ? std::vector<std::string>{} : std::vector<std::string>{"xx"});
    // For 5 the console write is never reached, so no unwinding was tried and the set stays empty.
    if (n <= 3) {
      EXPECT_EQ(freed_by_release.size(), 1u);
    }

    // Plain owns nothing: it calls nothing, and returns k or, after EXIT
    // FUNCTION, 0.
    test::ir_interpreter plain(&module_);
    plain.on_call = [](string_view callee, const std::vector<u64>&) -> u64 {
      ADD_FAILURE() << "Plain calls " << std::string(callee.data, callee.length);
      return 0;
    };
    // For 2, k is 3 and is returned; for 5, k is 6 and EXIT FUNCTION leaves before the result is
    // assigned.
    EXPECT_EQ(plain.run(function("Plain"), {n}), n + 1 > 3 ? 0u : n + 1);
    EXPECT_TRUE(plain.ok) << plain.error;
  }
}

// The entry with a build record: the record is filled before any routine is
// lowered, exports without "#COMPILE DLL" still get rows.
class PbBuildRecord : public test::FrontendFixture {
 protected:
  // Zeroed at the start, so an elem_size of 0 later shows that a list was never set up.
  pb_build_info info{};
  // The sink and module belong to the fixture and are not cleared here: a second call in one test
  // also returns the messages of the first.
  std::vector<std::string> build(const std::string& text) {
    comp_status s{};
    string_view name = sv("input");
    string_view body{text.data(), text.size()};
    u32 id = 0;
    EXPECT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
    status = pb_frontend_build_ir_ex(&s, source_manager_get(&sources_, id), &sink_, &module_, &info);
    std::vector<std::string> messages;
    for (u64 i = 0; i < sink_.records.count; ++i) {
      const diagnostic* d = vector_get<diagnostic>(&sink_.records, i);
      messages.emplace_back(d->message.data, d->message.length);
    }
    return messages;
  }
  comp_status status{};
  static std::string str(string_view v) { return std::string(v.data ? v.data : "", v.length); }
};

TEST_F(PbBuildRecord, NullSourceOrModuleIsRefused) {
  comp_status s{};
  s = pb_frontend_build_ir_ex(&s, nullptr, &sink_, &module_, nullptr);
  EXPECT_EQ(s.code, 2u);
  EXPECT_EQ(text_of_status(s), "pb_frontend_build_ir");
}

TEST_F(PbBuildRecord, ASourceWithoutRoutinesIsReportedAndLeavesTheRecord) {
  auto messages = build("x = 1\n");
  // An error in the source goes to the sink; the status stays ok.
  EXPECT_TRUE(comp_status_is_ok(&status));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "BASIC program contains no FUNCTION or SUB");
  EXPECT_EQ(info.exports.elem_size, 0u);
}

TEST_F(PbBuildRecord, DeclareOnlySourcePassesItsImportsAndLowersNothing) {
  auto messages = build(
      "DECLARE FUNCTION Beep LIB \"kernel32.dll\" ALIAS \"Beep\" (BYVAL f AS DWORD, BYVAL d AS DWORD) AS LONG\n"
      "DECLARE FUNCTION GetTickCount LIB \"kernel32.dll\" () AS DWORD\n");
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(ir_module_function_count(&module_), 0u);
  ASSERT_EQ(info.imports.count, 2u);
  const auto* first = vector_get<pb_build_import>(&info.imports, 0);
  const auto* second = vector_get<pb_build_import>(&info.imports, 1);
  EXPECT_EQ(str(first->dll), "kernel32.dll");
  EXPECT_EQ(str(first->symbol), "Beep");
  EXPECT_EQ(str(second->symbol), "GetTickCount");
  // Without an ALIAS the imported symbol is the routine's own name.
  EXPECT_EQ(str(second->routine), "GetTickCount");
  EXPECT_EQ(info.exports.count, 0u);
  // The export list is set up with its row size even though it has no rows, unlike in the source
  // without routines above.
  EXPECT_EQ(info.exports.elem_size, sizeof(pb_build_export));
}

TEST_F(PbBuildRecord, DllFlagAndStringLiteralsAcrossRoutines) {
  auto messages = build("#COMPILE DLL\nFUNCTION Add1 ALIAS \"Add1\" (BYVAL x AS LONG) EXPORT AS LONG\n"
                        "  PRINT \"a\"\n  FUNCTION = x + 1\nEND FUNCTION\n"
                        "SUB Other\n  PRINT \"b\"\nEND SUB\n");
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(info.is_dll, 1);
  EXPECT_EQ(info.exports.elem_size, sizeof(pb_build_export));
  for (u64 i = 0; i < info.exports.count; ++i)
    EXPECT_EQ(str(vector_get<pb_build_export>(&info.exports, i)->name), "Add1");
  // Literals are numbered across routines without gaps.
  EXPECT_NE(global(".pb.str.0"), nullptr);
  // "a" in Add1 and "b" in Other take numbers 0 and 1, so number 2 must not exist.
  EXPECT_NE(global(".pb.str.1"), nullptr);
  EXPECT_EQ(global(".pb.str.2"), nullptr);
}

TEST_F(PbBuildRecord, RoutinesMarkedExportAreExportedByName) {
  auto messages = build("#COMPILE DLL\nFUNCTION AddTwo(BYVAL a AS LONG, BYVAL b AS LONG) EXPORT AS LONG\n"
                        "END FUNCTION\nSUB Hello EXPORT\nEND SUB\nFUNCTION Count EXPORT AS LONG\nEND FUNCTION\n"
                        "SUB Quiet\nEND SUB\nDECLARE FUNCTION Outside LIB \"x.dll\" () AS LONG\n");
  EXPECT_TRUE(messages.empty()) << messages[0];
  std::vector<std::string> names;
  for (u64 i = 0; i < info.exports.count; ++i) {
    const auto* row = vector_get<pb_build_export>(&info.exports, i);
    // No routine here has an ALIAS, so each exported symbol equals the routine's name.
    EXPECT_EQ(str(row->symbol), str(row->name));
    names.push_back(str(row->name));
  }
  // Rows follow source order. Quiet lacks EXPORT and Outside is only declared, so neither gets
  // one.
  EXPECT_EQ(names, (std::vector<std::string>{"AddTwo", "Hello", "Count"}));
  string_view hello = sv("Hello");
  EXPECT_NE(ir_module_find_function(&module_, &hello), nullptr);
}

// ALIAS on an EXPORTed routine names its export; the routine keeps its own
// name inside the program.
TEST_F(PbBuildRecord, ARoutineIsExportedUnderItsAlias) {
  auto messages = build("#COMPILE DLL\nFUNCTION AddOne ALIAS \"add_one\" (BYVAL a AS LONG) EXPORT AS LONG\n"
                        "  FUNCTION = a + 1\nEND FUNCTION\n");
  EXPECT_TRUE(messages.empty()) << messages[0];
  ASSERT_EQ(info.exports.count, 1u);
  const auto* row = vector_get<pb_build_export>(&info.exports, 0);
  EXPECT_EQ(str(row->name), "AddOne");
  EXPECT_EQ(str(row->symbol), "add_one");
}

TEST_F(PbBuildRecord, ADeclarationErrorIsTheOnlyMessage) {
  // The header error ends the scan; no second message claims that the
  // source has no routine, and no later routine is lowered.
  auto messages = build("SUB Broken(a AS LONG\nEND SUB\nFUNCTION PBMAIN() AS LONG\nEND FUNCTION\n");
  EXPECT_EQ(messages, (std::vector<std::string>{"the parameter list has no closing ')' '(a AS LONG'"}));
  messages = build("SUB First\n  ELSE\nEND SUB\nSUB Second\n  WEND\nEND SUB\n");
  // The first message is left over from the earlier build. The second build adds only First's
  // error: Second's stray WEND goes unreported because lowering stops at the first failure.
  EXPECT_EQ(messages, (std::vector<std::string>{"the parameter list has no closing ')' '(a AS LONG'", "ELSE without IF"}));
}

}  // namespace
}  // namespace korvex
