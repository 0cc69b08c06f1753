// Fixture for the BASIC front end core: loads a source through the two
// passes (logical lines, then the declarations with the macros), opens one
// routine with its entry block and runs core operations on text inside it.
// The IR text, the verifier's verdict and the diagnostics are checked
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <string>
#include <vector>

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_frontend.h"
#include "test_status.h"

namespace korvex::test {

inline std::string pb_str(string_view v) { return std::string(v.data ? v.data : "", v.length); }

class PbCoreFixture : public FrontendFixture {
 protected:
  // Runs the source passes; returns the status of the first that fails.
  comp_status load(const std::string& text) {
    texts_.push_back(text);
    const std::string& kept = texts_.back();
    comp_status s;
    string_view name = sv("input.bas");
    string_view body{kept.data(), kept.size()};
    u32 id = 0;
    EXPECT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
    file_ = source_manager_get(&sources_, id);
    fe_ = pb_frontend{};
    fe_.source = file_;
    fe_.diagnostics = &sink_;
    fe_.module = &module_;
    EXPECT_OK(vector_init(&s, &fe_.macros, module_.arena, sizeof(pb_macro), 8));
    EXPECT_OK(vector_init(&s, &fe_.globals, module_.arena, sizeof(pb_global_row), 4));
    EXPECT_OK(vector_init(&s, &fe_.exports, module_.arena, sizeof(pb_routine*), 4));
    EXPECT_OK(vector_init(&s, &fe_.asm_texts, module_.arena, sizeof(pb_asm_text), 2));
    EXPECT_OK(vector_init(&s, &fe_.imports, module_.arena, sizeof(pb_import_row), 4));
    if (!comp_status_is_ok(pb_collect_lines(&s, &fe_))) return s;
    return pb_scan_declarations(&s, &fe_);
  }

  // Opens the routine of that name (it must have been scanned), or a bare
  // FUNCTION context named Main when the source has none.
  void begin(const char* routine = nullptr) {
    comp_status s;
    ctx_ = pb_lower_ctx{};
    ctx_.fe = &fe_;
    string_view wanted = sv(routine ? routine : "Main");
    ctx_.routine = routine ? pb_find_function(&fe_, wanted) : nullptr;
    if (!ctx_.routine) {
      bare_ = pb_routine{};
      bare_.name = wanted;
      bare_.return_type = pb_type_from_kind(PB_TYPE_LONG);
      ASSERT_OK(vector_init(&s, &bare_.params, module_.arena, sizeof(pb_param), 1));
      ctx_.routine = &bare_;
    }
    ctx_.string_counter = fe_.string_counter;
    ir_type i64t = pb_ir_i64();
    ctx_.function = ir_module_create_function(&module_, &ctx_.routine->name, &i64t);
    ASSERT_OK(ir_builder_init(&s, &ctx_.builder, &module_));
    ir_builder_set_function(&ctx_.builder, ctx_.function);
    string_view entry = sv("entry");
    ctx_.entry_block = ir_function_create_block(ctx_.function, &entry);
    // As in a routine, the statements go to a block of their own and the
    // entry block keeps only the storage, branching to them at the end.
    string_view body = sv("body");
    body_ = ir_function_create_block(ctx_.function, &body);
    ir_builder_set_block(&ctx_.builder, body_);
    ASSERT_OK(vector_init(&s, &ctx_.vars, module_.arena, sizeof(pb_var), 16));
    ASSERT_OK(hash_map_init(&s, &ctx_.var_map, module_.arena, 16));
  }

  // Closes the routine with "ret 0" and keeps the IR text and the verdict.
  void finish() {
    comp_status s;
    ASSERT_OK(pb_ensure_open_block(&s, &ctx_));
    ir_value zero{};
    ir_type i64t = pb_ir_i64();
    ir_value_make_const_int(&zero, &i64t, 0);
    text_span none{};
    ASSERT_OK(ir_builder_emit_return(&s, &ctx_.builder, 1, &zero, &none));
    ir_builder_set_block(&ctx_.builder, ctx_.entry_block);
    ASSERT_OK(ir_builder_emit_branch(&s, &ctx_.builder, body_, &none));
    fe_.string_counter = ctx_.string_counter;
    // "call -> 7 f,a" and "call f,a" alike read "call f,a" in the checks.
    ir_ = std::regex_replace(ir_text(&module_), std::regex("call -> [0-9]+ "), "call ");
    ASSERT_OK(ir_verify_module(&verify_, &module_));
  }

  text_span span() const { return text_span{file_ ? file_->id : 0, 0, 1}; }

  string_view keep(const std::string& text) {
    texts_.push_back(text);
    return string_view{texts_.back().data(), texts_.back().size()};
  }

  comp_status eval(const std::string& text, pb_value* out) {
    comp_status s;
    return pb_eval_expr(&s, &ctx_, keep(text), span(), out);
  }

  comp_status declare(const std::string& line) {
    comp_status s;
    return pb_parse_declaration_common(&s, &ctx_, keep(line), span(), pb_declaration_pass::lower);
  }

  // Lowers "target = expression" as the assignment statement does.
  comp_status assign(const std::string& target, const std::string& expression) {
    comp_status s;
    pb_value v{};
    if (!comp_status_is_ok(eval(expression, &v))) return s = comp_status_fail(&s, STATUS_REPORTED, "evaluation");
    string_view t = keep(target);
    text_span where = span();
    return pb_assign_lhs(&s, &ctx_, &t, &v, &where);
  }

  pb_var* var(const char* name) { return pb_find_var(&ctx_, sv(name)); }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (u64 i = 0; i < sink_.records.count; ++i) {
      const diagnostic* d = vector_get<diagnostic>(&sink_.records, i);
      out.emplace_back(d->message.data, d->message.length);
    }
    return out;
  }

  std::string first_message() const {
    std::vector<std::string> all = messages();
    return all.empty() ? std::string() : all.front();
  }

  u64 count_of(const std::string& needle) const {
    u64 n = 0;
    for (u64 at = ir_.find(needle); at != std::string::npos; at = ir_.find(needle, at + 1)) ++n;
    return n;
  }

  std::string line_text(u64 index) {
    const pb_line* l = vector_get<pb_line>(&fe_.lines, index);
    return l ? std::string(l->text.data, l->text.length) : "<none>";
  }

  static std::string str(string_view v) { return pb_str(v); }

  pb_frontend fe_{};
  pb_lower_ctx ctx_{};
  pb_routine bare_{};
  ir_basic_block* body_ = nullptr;
  const source_file* file_ = nullptr;
  std::deque<std::string> texts_;
  std::string ir_;
  comp_status verify_{};
};

}  // namespace korvex::test
