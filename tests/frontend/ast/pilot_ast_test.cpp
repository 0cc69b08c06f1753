// The PILOT front end that builds a syntax tree: accepted and refused lines,
// line endings, the statements of pilot_main, and the lowered IR.
#include <gtest/gtest.h>

#include "ast_lowering_test_support.h"
#include "frontend/ast/pilot_ast.h"
#include "test_status.h"

namespace korvex {
namespace {

// Runs PILOT source text through the front end and checks the tree, the status and the diagnostics
// that come back. Building a parsed copies the program, wraps it in a source_file and parses it at
// once, so a test only has to look at the results. source.text points into this object's own text,
// so an instance must stay where it was built and not be copied. In an accepted program
// declaration 0 is the run-time function and declaration 1 is pilot_main, which the helpers rely
// on. The last test also lowers the tree to IR.
struct parsed {
  test::ast_fixture f;
  source_file source{};
  comp_status status{};
  std::string text;

  explicit parsed(const std::string& program) : text(program) {
    source.id = 1;
    source.text = string_view{text.data(), text.size()};
    status = pilot_frontend_parse_translation_unit(&status, &source, &f.diagnostics_sink, &f.ast, &f.unit);
  }
  ast_decl* decl(u64 i) {
    ast_decl** d = vector_get<ast_decl*>(&f.unit.declarations, i);
    return d ? *d : nullptr;
  }
  // The kinds of pilot_main's statements, e.g. "2 8" for a call then a return.
  std::string body_kinds() {
    ast_decl* main = decl(1);
    if (!main) return "<none>";
    std::string kinds;
    for (u64 i = 0; i < main->body->statements.count; ++i) {
      if (!kinds.empty()) kinds += ' ';
      kinds += std::to_string((*vector_get<ast_stmt*>(&main->body->statements, i))->kind);
    }
    return kinds;
  }
  // Follows decl(1) unchecked: assert a good status first, and keep i below the statement count.
  ast_stmt* statement(u64 i) { return *vector_get<ast_stmt*>(&decl(1)->body->statements, i); }
  std::string message() const { return std::string(status.message.data, status.message.length); }
};

TEST(PilotAst, UnitHoldsRuntimeDeclarationAndEntry) {
  parsed p("R: only a remark\n\n");
  ASSERT_TRUE(comp_status_is_ok(&p.status)) << p.message();
  ASSERT_EQ(p.f.unit.declarations.count, 2u);
  ast_decl* ext = p.decl(0);
  EXPECT_EQ(ext->kind, AST_DECL_EXTERN);
  EXPECT_TRUE(sv_equal(ext->name, sv("bestof_pilot_text")));
  EXPECT_TRUE(sv_equal(ext->link_name, sv("bestof_pilot_text")));
  ASSERT_EQ(ext->type->kind, AST_TYPE_FUNCTION);
  EXPECT_EQ(ext->type->target->builtin, AST_BUILTIN_VOID);
  ASSERT_EQ(ext->type->members.count, 1u);
  const ast_entry* param = vector_get<ast_entry>(&ext->type->members, 0);
  EXPECT_TRUE(sv_equal(param->name, sv("text")));
  EXPECT_EQ(param->type->kind, AST_TYPE_POINTER);
  EXPECT_EQ(param->type->target->builtin, AST_BUILTIN_U8);
  ast_decl* main = p.decl(1);
  EXPECT_EQ(main->kind, AST_DECL_FUNCTION);
  EXPECT_TRUE(sv_equal(main->name, sv("pilot_main")));
  EXPECT_EQ(main->type->builtin, AST_BUILTIN_I64);
  EXPECT_EQ(main->flags[0], 0);
  // The closing return of 0 spans the whole text.
  EXPECT_EQ(p.body_kinds(), "8");
  // The end is 18 here, with both newlines counted, although the remark itself makes no statement.
  EXPECT_EQ(p.statement(0)->span.end, p.text.size());
  EXPECT_EQ(p.f.unit.span.end, p.text.size());
}

TEST(PilotAst, LineFormsAndEndings) {
  // A bare T: still makes a call, a remark or an empty line makes no statement, and LF, CR and
  // CRLF each end a line. E: becomes a return where it stands: in the last row the call after it
  // is kept and no closing return is added, hence "2 8 2".
  struct row {
    const char* source;
    const char* kinds;
  } rows[] = {
      {"", "8"},
      {"T:\nt:\"\"\n", "2 2 8"},
      {"T: \"a\"\r\nR: x\rE:\n", "2 8"},
      {"T: \"a\"\n\n\n\nE:\n", "2 8"},
      {"\t  T: \"padded\"  \t\nE: trailing words\nT: \"after end\"\n", "2 8 2"},
  };
  for (const row& r : rows) {
    parsed p(r.source);
    EXPECT_TRUE(comp_status_is_ok(&p.status)) << r.source << p.message();
    EXPECT_EQ(p.body_kinds(), r.kinds) << r.source;
  }
}

TEST(PilotAst, TextLineBecomesCallWithUntrimmedSpan) {
  parsed p("  T: \"Hi there\"  \nE:\n");
  ASSERT_TRUE(comp_status_is_ok(&p.status));
  ast_stmt* line = p.statement(0);
  EXPECT_EQ(line->span.start, 0u);
  // Two leading blanks, 13 characters of command and text, and two trailing blanks make 17; the
  // newline is left out.
  EXPECT_EQ(line->span.end, 17u);
  ASSERT_EQ(line->expr->kind, AST_EXPR_CALL);
  EXPECT_TRUE(sv_equal(line->expr->operands[0]->name, sv("bestof_pilot_text")));
  ast_expr* text = *vector_get<ast_expr*>(&line->expr->arguments, 0);
  EXPECT_EQ(std::string(text->name.data, text->name.length), "Hi there");
}

TEST(PilotAst, RefusedLines) {
  struct row {
    const char* source;
    u32 code;
    const char* status;
    const char* diagnostic;
  } rows[] = {
      {"T: Hello\n", 5, "PILOT T: text must be a quoted string", "PILOT T: text must be a quoted string"},
      {"T: \"\n", 5, "PILOT T: text must be a quoted string", "PILOT T: text must be a quoted string"},
      {"R\n", 5, "unsupported PILOT command", "this PILOT reader takes only R:, T: with a quoted string, and E: lines"},
      {"R :x\n", 5, "unsupported PILOT command",
       "this PILOT reader takes only R:, T: with a quoted string, and E: lines"},
      {"*label\nT: \"x\"\n", 5, "unsupported PILOT command",
       "this PILOT reader takes only R:, T: with a quoted string, and E: lines"},
  };
  for (const row& r : rows) {
    parsed p(r.source);
    EXPECT_EQ(p.status.code, r.code) << r.source;
    EXPECT_EQ(p.message(), r.status) << r.source;
    // The comparison takes the whole sink, so a refused line must give exactly one diagnostic. In
    // the "*label" row the good T: line after it adds nothing.
    EXPECT_EQ(p.f.diagnostics(), std::string(r.diagnostic) + "\n") << r.source;
    EXPECT_EQ(p.f.unit.declarations.count, 1u) << "only the run-time declaration: " << r.source;
  }
}

TEST(PilotAst, WithoutSinkOrArguments) {
  std::string text = "X: nope\n";
  test::ast_fixture f;
  source_file source{};
  source.id = 1;
  source.text = string_view{text.data(), text.size()};
  comp_status s{};
  // With no sink the refusal still reaches the caller through the status code.
  s = pilot_frontend_parse_translation_unit(&s, &source, nullptr, &f.ast, &f.unit);
  EXPECT_EQ(s.code, STATUS_REPORTED);
  s = pilot_frontend_parse_translation_unit(&s, nullptr, nullptr, &f.ast, &f.unit);
  EXPECT_EQ(s.code, STATUS_INVALID_ARGUMENT);
}

TEST(PilotAst, LowersToVerifiedIr) {
  parsed p("R: greet\nT: \"Hello\"\nT:\nE:\n");
  ASSERT_TRUE(comp_status_is_ok(&p.status));
  // lower() returns its status by value and comp_status_is_ok wants an address, so the result is
  // stored first.
  ASSERT_TRUE(comp_status_is_ok(&(p.status = p.f.lower())));
  EXPECT_EQ(p.f.diagnostics(), "");
  std::string text = p.f.ir_text(), why;
  EXPECT_TRUE(p.f.verifies(&why)) << why << text;
  // Searched as one unbroken piece: the remark leaves no instruction, the bare T: passes a string
  // of its own (.str.1), and E: gives the constant 0 and its return.
  EXPECT_NE(text.find("function pilot_main\n  block entry\n    call bestof_pilot_text,@.str.0\n"
                      "    call bestof_pilot_text,@.str.1\n    const -> 1 0\n    ret v1\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace korvex
