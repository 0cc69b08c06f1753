// Fixture for B64 and PILOT front-end tests: compiles a source text into a
// fresh IR module and keeps the IR text, the verifier's verdict and the
// diagnostics as "line:column: message".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ir/ir.h"
#include "ir/ir_verifier.h"
#include "ir/pass_manager.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"
#include "test_status.h"

namespace korvex::test {

// Text fields are owned copies, so a result stays readable after the fixture's arena is gone.
// messages and categories run in parallel: index i in both describes the same diagnostic.
struct frontend_result {
  comp_status status;
  std::string ir;                     // function/block/instruction lines, header removed
  comp_status verify;                 // ir_verify_module on the result
  std::vector<std::string> messages;  // "line:column: message"
  std::vector<std::string> categories;
};

using frontend_entry = comp_status (*)(comp_status*, const source_file*, diagnostic_sink*, ir_module*);

class FrontendFixture : public ::testing::Test {
 protected:
  // The arena comes first because the sink, the source manager and the module are all initialized
  // with it.
  void SetUp() override {
    comp_status s;
    ASSERT_OK(arena_init(&s, &arena_, 0));
    ASSERT_OK(diagnostic_sink_init(&s, &sink_, &arena_));
    ASSERT_OK(source_manager_init(&s, &sources_, &arena_));
    string_view name = sv("test");
    ASSERT_OK(ir_module_init(&s, &module_, &arena_, &name));
  }
  // Disposes in the reverse order of SetUp, leaving the arena for last since the other three were
  // set up on it.
  void TearDown() override {
    ir_module_dispose(&module_);
    source_manager_dispose(&sources_);
    diagnostic_dispose(&sink_);
    arena_dispose(&arena_);
  }

  // Compiles into the fixture's module; call once per test (or reset()).
  frontend_result compile(frontend_entry entry, const std::string& text) {
    comp_status s;
    string_view name = sv("input");
    // A view of text's own buffer, which the caller keeps alive until compile returns.
    string_view body{text.data(), text.size()};
    u32 id = 0;
    EXPECT_OK(source_manager_add_virtual(&s, &sources_, &name, &body, &id));
    const source_file* file = source_manager_get(&sources_, id);
    frontend_result r{};
    r.status = entry(&r.status, file, &sink_, &module_);
    // The dump and the verifier run even when entry fails, so a test of a rejected source can
    // still inspect whatever IR was emitted.
    r.ir = ir_text(&module_);
    r.verify = ir_verify_module(&r.verify, &module_);
    // Starts at record 0 and the sink is not emptied here, so a second compile in one test would
    // list the first one's diagnostics again, with positions looked up in the newer file's line
    // map.
    for (u64 i = 0; i < sink_.records.count; ++i) {
      const diagnostic* d = vector_get<diagnostic>(&sink_.records, i);
      line_position pos{};
      line_map_get_position(&pos, &source_manager_get(&sources_, id)->line_map, d->span.start);
      r.messages.push_back(std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " +
                           std::string(d->message.data, d->message.length));
      r.categories.emplace_back(d->category.data, d->category.length);
    }
    return r;
  }

  // A source that must compile cleanly: ok status, no diagnostics and IR
  // the verifier accepts.
  frontend_result compile_ok(frontend_entry entry, const std::string& text) {
    frontend_result r = compile(entry, text);
    EXPECT_TRUE(comp_status_is_ok(&r.status)) << std::string(r.status.message.data, r.status.message.length);
    // GoogleTest evaluates the streamed operands only when the check fails, so front() is reached
    // only with at least one message present.
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    EXPECT_TRUE(comp_status_is_ok(&r.verify)) << std::string(r.verify.message.data, r.verify.message.length)
                                              << "\n" << r.ir;
    return r;
  }

  static std::string ir_text(const ir_module* module) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    comp_status s;
    string_view stage = sv("test"), pass = sv("frontend");
    EXPECT_OK(pass_manager_dump_ir_module(&s, stream, module, &stage, &pass));
    // Closing flushes the stream and settles buffer and size, so the copy must come after it; the
    // buffer is malloc-allocated and must be freed here.
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    u64 first_newline = text.find('\n');
    // Drops the first line: "head\nbody\n" becomes "body\n", and text without a newline becomes
    // empty.
    return first_newline == std::string::npos ? std::string() : text.substr(first_newline + 1);
  }

  ir_function* function(const char* name) {
    string_view n = sv(name);
    return ir_module_find_function(&module_, &n);
  }
  ir_global* global(const char* name) {
    string_view n = sv(name);
    return ir_module_find_global(&module_, &n);
  }
  // The whole object: the initializer's bytes, then its zero fill.
  static std::string image_hex(const ir_global* g) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (u64 i = 0; i < g->initializer.count; ++i) {
      u8 b = *vector_get<u8>(&g->initializer, i);
      // High nibble first, so byte 0x3f gives "3f".
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    // Each fill byte takes two digits: bytes 01 a0 with a zero_fill of 2 give "01a00000".
    return out + std::string(2 * g->zero_fill, '0');
  }

  // Value-initialized because GoogleTest calls TearDown even after a fatal failure in SetUp, when
  // some of these were never set up.
  arena arena_{};
  diagnostic_sink sink_{};
  source_manager sources_{};
  ir_module module_{};
};

}  // namespace korvex::test
