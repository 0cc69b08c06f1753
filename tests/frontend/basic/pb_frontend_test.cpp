// The BASIC front end's entry and routine lowering on small whole sources:
// the IR it builds (checked as text and by the verifier), its build record
// and its diagnostics with their positions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_lower.h"
#include "test_status.h"

namespace korvex {
namespace {

comp_status build_without_info(comp_status* status, const source_file* source, diagnostic_sink* sink,
                               ir_module* module) {
  return pb_frontend_build_ir_ex(status, source, sink, module, nullptr);
}

class PbFrontend : public test::FrontendFixture {
 protected:
  test::frontend_result run(const std::string& text) {
    auto r = compile(build_without_info, text);
    if (std::getenv("PB_DUMP")) std::fprintf(stderr, "%s\n", r.ir.c_str());
    return r;
  }
};

std::string text_of_status(const comp_status& s) { return std::string(s.message.data, s.message.length); }
std::string verdict(const comp_status& s) { return std::string(s.message.data, s.message.length); }

TEST_F(PbFrontend, MainRoadProgramVerifies) {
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
  auto function_text = [&](const std::string& name) {
    size_t start = r.ir.find("function " + name + "\n");
    if (start == std::string::npos) return std::string();
    size_t end = r.ir.find("\nfunction ", start + 1);
    return r.ir.substr(start, end == std::string::npos ? std::string::npos : end - start);
  };
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  std::string owner = function_text("Owner"), plain = function_text("Plain"), release = function_text(".pb.unwind.Owner");
  ASSERT_FALSE(owner.empty()) << r.ir;
  EXPECT_EQ(count(owner, "call bestof_unwind_push"), 1u) << owner;
  EXPECT_GE(count(owner, "\n    ret"), 2u) << owner;
  EXPECT_EQ(count(owner, "call bestof_unwind_pop"), count(owner, "\n    ret")) << owner;
  EXPECT_EQ(count(plain, "bestof_unwind"), 0u) << plain;
  EXPECT_TRUE(function_text(".pb.unwind.Plain").empty());
  EXPECT_EQ(count(release, "call bestof_str_free"), 1u) << r.ir;
}

// The entry with a build record: the record is filled before any routine is
// lowered, exports without "#COMPILE DLL" still get rows.
class PbBuildRecord : public test::FrontendFixture {
 protected:
  pb_build_info info{};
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
  EXPECT_TRUE(comp_status_is_ok(&status));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "native PB input contains no FUNCTION/SUB");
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
  EXPECT_EQ(str(second->routine), "GetTickCount");
  EXPECT_EQ(info.exports.count, 0u);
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
  EXPECT_NE(global(".pb.str.1"), nullptr);
  EXPECT_EQ(global(".pb.str.2"), nullptr);
}

TEST_F(PbBuildRecord, RoutinesMarkedExportAreExportedByName) {
  auto messages = build("#COMPILE DLL\nFUNCTION AddTwo(BYVAL a AS LONG, BYVAL b AS LONG) EXPORT AS LONG\n"
                        "END FUNCTION\nSUB Hello EXPORT\nEND SUB\nFUNCTION Count EXPORT AS LONG\nEND FUNCTION\n"
                        "SUB Quiet\nEND SUB\nDECLARE FUNCTION Outside LIB \"x.dll\" () EXPORT AS LONG\n");
  EXPECT_TRUE(messages.empty()) << messages[0];
  std::vector<std::string> names;
  for (u64 i = 0; i < info.exports.count; ++i) {
    const auto* row = vector_get<pb_build_export>(&info.exports, i);
    EXPECT_EQ(str(row->symbol), str(row->name));
    names.push_back(str(row->name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"AddTwo", "Hello", "Count"}));
  string_view hello = sv("Hello");
  EXPECT_NE(ir_module_find_function(&module_, &hello), nullptr);
}

TEST_F(PbBuildRecord, ADeclarationErrorIsTheOnlyMessage) {
  // The header error ends the scan; no second message claims that the
  // source has no routine, and no later routine is lowered.
  auto messages = build("SUB Broken(a AS LONG\nEND SUB\nFUNCTION PBMAIN() AS LONG\nEND FUNCTION\n");
  EXPECT_EQ(messages, (std::vector<std::string>{"invalid PB routine declaration"}));
  messages = build("SUB First\n  ELSE\nEND SUB\nSUB Second\n  WEND\nEND SUB\n");
  EXPECT_EQ(messages, (std::vector<std::string>{"invalid PB routine declaration", "ELSE without IF"}));
}

}  // namespace
}  // namespace korvex
