// Small fixtures for IR tests: a module on its own arena, the IR text of a
// module, and shorthand for values.
#pragma once

#include <cstdio>
#include <string>

#include "ir/ir.h"
#include "ir/ir_builder.h"
#include "ir/ir_verifier.h"
#include "ir/pass_manager.h"
#include "test_status.h"

namespace korvex::test {

// Sets up an arena, then a module on that arena, then a builder on that module; each step needs
// the one before it. Tests pick a block with at() before emitting, because block() only creates
// one and leaves the builder where it was.
struct ir_fixture {
  arena a{};
  ir_module module{};
  ir_builder builder{};
  comp_status status{};

  ir_fixture() {
    EXPECT_OK(arena_init(&status, &a, 0));
    string_view name = sv("unit");
    EXPECT_OK(ir_module_init(&status, &module, &a, &name));
    EXPECT_OK(ir_builder_init(&status, &builder, &module));
  }
  ~ir_fixture() {
    // The module was set up on the arena, so it is disposed first, while that memory is still
    // there.
    ir_module_dispose(&module);
    arena_dispose(&a);
  }
  // The destructor disposes the module and the arena, so a copy would dispose the same state
  // twice.
  ir_fixture(const ir_fixture&) = delete;
  ir_fixture& operator=(const ir_fixture&) = delete;

  // Creates a function and makes it current, with `params` i64 parameters.
  ir_function* function(const char* name, ir_type ret, int params = 0) {
    string_view n = sv(name);
    ir_function* f = ir_module_create_function(&module, &n, &ret);
    for (int i = 0; i < params; ++i) {
      string_view pn = sv("p");
      ir_type t = ir_type_i64();
      EXPECT_OK(ir_function_add_parameter(&status, f, &pn, &t));
    }
    ir_builder_set_function(&builder, f);
    return f;
  }
  ir_basic_block* block(ir_function* f, const char* name) {
    string_view n = sv(name);
    return ir_function_create_block(f, &n);
  }
  void at(ir_basic_block* b) { ir_builder_set_block(&builder, b); }
};

inline ir_value ci(i64 v, ir_type t = ir_type_i64()) {
  ir_value out;
  return ir_value_make_const_int(&out, &t, v);
}
inline ir_value cf(double v, ir_type t = ir_type_f64()) {
  ir_value out;
  return ir_value_make_const_float(&out, &t, v);
}
inline ir_value gv(const char* name, ir_type t = ir_type_ptr()) {
  ir_value out;
  string_view n = sv(name);
  return ir_value_make_global(&out, &n, &t);
}

// The module as IR text, without the "; KORVEX IR dump" header line.
inline std::string ir_text(const ir_module* module) {
  // The dump function writes to a FILE, so the text goes through a temporary file and is read back
  // after a rewind.
  FILE* f = std::tmpfile();
  comp_status s;
  string_view stage = sv("t");
  string_view pass = sv("t");
  EXPECT_OK(pass_manager_dump_ir_module(&s, f, module, &stage, &pass));
  std::string text;
  std::rewind(f);
  int c;
  while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  std::fclose(f);
  // Cuts through the first newline only; a dump without a newline comes back whole.
  size_t nl = text.find('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Folds the verdict into one string, so that a failed comparison with "ok" shows the verifier's
// own message.
inline std::string verify_message(const ir_module* module) {
  comp_status s;
  s = ir_verify_module(&s, module);
  if (s.code == STATUS_OK) return "ok";
  return std::string(s.message.data, s.message.length);
}

}  // namespace korvex::test
