// Fixture for C preprocessor tests: a parser context with a temporary module,
// its macro tables and an options record, plus helpers that preprocess a text
// and report diagnostics as "line:column: message".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/c/c_options.h"
#include "frontend/c/c_parser.h"
#include "frontend/c/c_pp_expr.h"
#include "frontend/c/c_preprocessor.h"
#include "ir/ir.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"
#include "test_status.h"

namespace korvex::test {

// A fixture brings up an arena, a diagnostic sink, a source manager, options and a parser for each
// test, and its helpers run C text through the preprocessor in two ways. define(), eval() and
// expand() work on the macro tables of parser_, so a macro defined by one is seen by the next
// until reset_parser(). preprocess() hands the frontend entry opts_, the sink and the arena but
// not parser_, so macros for it must come from the text or from opts_. It turns the sink's records
// into strings that a test can compare, together with the status and the output text.
struct pp_result {
  comp_status status;
  // Stays empty when the status is not OK, so a comparison with expected text also fails on an
  // error.
  std::string text;
  // A record without a source file, such as one about a command-line macro, is stored as its bare
  // message.
  std::vector<std::string> messages;  // "line:column: message"
};

class CPpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    comp_status s;
    // The arena has to come first, because the sink, the source manager and the vectors below are
    // all set up on it.
    ASSERT_OK(arena_init(&s, &arena_, 0));
    ASSERT_OK(diagnostic_sink_init(&s, &sink_, &arena_));
    ASSERT_OK(source_manager_init(&s, &sources_, &arena_));
    opts_ = c_options{};
    opts_.c_standard = sv("c17");
    opts_.hosted = 1;
    ASSERT_OK(vector_init(&s, &opts_.include_paths, &arena_, sizeof(string_view), 4));
    ASSERT_OK(vector_init(&s, &opts_.system_include_paths, &arena_, sizeof(string_view), 4));
    ASSERT_OK(vector_init(&s, &opts_.defines, &arena_, sizeof(string_view), 4));
    ASSERT_OK(vector_init(&s, &opts_.undefines, &arena_, sizeof(string_view), 4));
    // Entries are single bytes, one letter 'D' or 'U' for each command-line option, unlike the
    // string_view lists above.
    ASSERT_OK(vector_init(&s, &opts_.macro_order, &arena_, 1, 4));
    module_ = options_free_module();
    reset_parser(false);
  }
  // Runs in the reverse order of SetUp, so the arena goes last, after the objects that were built
  // on it.
  void TearDown() override {
    source_manager_dispose(&sources_);
    diagnostic_dispose(&sink_);
    arena_dispose(&arena_);
  }

  ir_module* options_free_module() {
    auto* m = arena_new<ir_module>(&arena_);
    m->arena = &arena_;
    return m;
  }

  // A fresh parser with empty macro tables; predefined macros on request.
  void reset_parser(bool predefine) {
    comp_status s;
    // Replacing the whole parser also drops its pointers and its line, which is why they are set
    // again before the tables are made.
    parser_ = c_parser{};
    parser_.diags = &sink_;
    parser_.module = module_;
    parser_.options = &opts_;
    parser_.line = 1;
    ASSERT_OK(vector_init(&s, &parser_.functions, &arena_, sizeof(c_function_decl), 8));
    ASSERT_OK(vector_init(&s, &parser_.typedefs, &arena_, sizeof(c_typedef_entry), 8));
    ASSERT_OK(vector_init(&s, &parser_.records, &arena_, sizeof(c_record_info*), 512));
    ASSERT_OK(vector_init(&s, &parser_.object_macros, &arena_, sizeof(c_object_macro), 16));
    ASSERT_OK(vector_init(&s, &parser_.function_macros, &arena_, sizeof(c_function_macro), 8));
    if (predefine) { ASSERT_OK(c_predefine_c17_macros(&s, &parser_)); }
  }

  void push(vector* list, const std::string& text) {
    comp_status s;
    // The view is copied into the arena because callers pass temporary strings, which are gone
    // before preprocess() reads the list.
    string_view copy{arena_strdup_text(text), text.size()};
    ASSERT_OK(vector_push(&s, list, &copy));
  }
  const char* arena_strdup_text(const std::string& text) {
    string_view v{text.data(), text.size()};
    return arena_strdup(&arena_, &v);
  }

  static bool ok(const comp_status& s) { return s.code == STATUS_OK; }

  // Defines with a "#define ..." line.
  comp_status define(const std::string& line) {
    comp_status s;
    // An arena copy keeps the text alive for the rest of the test, whatever the macro tables still
    // point to after the call.
    string_view v{arena_strdup_text(line), line.size()};
    return c_parse_define_directive(&s, &parser_, &v);
  }

  i64 eval(const std::string& text) {
    string_view v{text.data(), text.size()};
    return c_pp_eval_expr(&parser_, &v);
  }

  // One line through the plain expansion.
  std::string expand(const std::string& line, comp_status* status = nullptr) {
    comp_status s;
    string_view v{line.data(), line.size()}, out{};
    s = c_expand_function_macros_line(&s, &parser_, &v, &out);
    if (status) *status = s;
    // A failure gives an empty string, and so does a line that expands to nothing; pass `status`
    // to tell the two apart.
    return comp_status_is_ok(&s) ? std::string(out.data, out.length) : std::string();
  }

  // Preprocesses a text as the main file `path` through the "-E" entry.
  pp_result preprocess(const std::string& text, const std::string& path = "main.c") {
    comp_status s;
    string_view name{path.data(), path.size()}, body{text.data(), text.size()};
    u32 id = 0;
    // EXPECT is used because a fatal ASSERT returns without a value, which does not compile in a
    // function that returns pp_result.
    EXPECT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
    const source_file* file = source_manager_get(&sources_, id);
    pp_result r{};
    string_view out{};
    // Clearing here, not at the end, limits the messages to this run and leaves the records in
    // sink_ for the test to inspect afterwards.
    diagnostic_clear(&sink_);
    r.status = c_frontend_preprocess_to_buffer(&r.status, file, &sink_, &arena_, &opts_, &out);
    if (comp_status_is_ok(&r.status)) r.text.assign(out.data, out.length);
    for (u64 i = 0; i < sink_.records.count; ++i) {
      const diagnostic* d = vector_get<diagnostic>(&sink_.records, i);
      line_position pos{};
      // A file_id of 0 means that the diagnostic has no source position.
      const source_file* f = d->span.file_id ? source_manager_get(&sources_, d->span.file_id) : nullptr;
      if (f) {
        // The span holds an offset into the file; the line map turns it into the line and column
        // that the tests spell out.
        line_map_get_position(&pos, &f->line_map, d->span.start);
        r.messages.push_back(std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " +
                             std::string(d->message.data, d->message.length));
      } else {
        r.messages.push_back(std::string(d->message.data, d->message.length));
      }
    }
    return r;
  }

  arena arena_{};
  diagnostic_sink sink_{};
  source_manager sources_{};
  c_options opts_{};
  ir_module* module_ = nullptr;
  c_parser parser_{};
};

}  // namespace korvex::test
