// Bridge header generator: path, guard lines and one extern line per
// writable global.
#include <gtest/gtest.h>

#include <string>

#include "frontend/basic/pb_bridge.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Checks the generated header text and the path, status codes and name helpers around it. Each
// test first calls make_module, since add_global and the generator work on module_; the module
// name decides the file name, and the globals decide the extern lines. The module lives on arena_,
// so TearDown disposes of it before the arena. Expected files are written under a scratch
// directory and read back whole, so a change of one byte in the layout fails.
class PbBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    comp_status s;
    ASSERT_OK(arena_init(&s, &arena_, 0));
  }
  void TearDown() override {
    ir_module_dispose(&module_);
    arena_dispose(&arena_);
  }
  void make_module(const char* name) {
    comp_status s;
    string_view n = sv(name);
    ASSERT_OK(ir_module_init(&s, &module_, &arena_, &n));
  }
  // The type reaches the module by pointer. A literal sets both is_string_literal and is_constant,
  // while internal is a separate mark; the expected header leaves out both sorts.
  void add_global(const char* name, ir_type type, bool literal = false, bool internal = false) {
    string_view n = sv(name);
    ir_global* g = ir_module_create_global(&module_, &n, &type);
    g->is_string_literal = literal ? 1 : 0;
    g->is_constant = literal ? 1 : 0;
    g->is_internal = internal ? 1 : 0;
  }
  arena arena_{};
  ir_module module_{};
};

TEST_F(PbBridge, WritesOneExternPerWritableGlobal) {
  make_module("dir/prog.bas");
  add_global("count", ir_type_i64());
  add_global("handle", ir_type_ptr());
  add_global("ratio", ir_type_f64());
  add_global("flag", ir_type_make(IR_TYPE_I8, 8, 0));
  // An I64 kind of 24 bits matches no plain C type, so it becomes bytes: 24 / 8 = 3 gives "char
  // odd[3]".
  add_global("odd", ir_type_make(IR_TYPE_I64, 24, 0));
  add_global(".pb.str.0", ir_type_ptr(), true);
  add_global(".pb.static.MAIN.N", ir_type_i64(), false, true);
  std::string dir = test::scratch_dir();
  // The trailing slash must not be doubled in the returned path.
  std::string with_slash = dir + "/";
  string_view path{};
  comp_status s;
  ASSERT_EQ(pb_bridge_generate(&s, &module_, nullptr, sv(with_slash.c_str()), &path).code, 0u);
  EXPECT_EQ(std::string(path.data, path.length), dir + "/prog_bridges.h");
  EXPECT_EQ(test::read_file(dir + "/prog_bridges.h"),
            "#ifndef PB_BRIDGES_H_\n#define PB_BRIDGES_H_\n\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
            "extern long long count;\nextern void* handle;\nextern double ratio;\nextern unsigned char flag;\n"
            "extern char odd[3];\n"
            "\n#ifdef __cplusplus\n}\n#endif\n\n#endif /* PB_BRIDGES_H_ */\n");
}

TEST_F(PbBridge, NamesAndFailures) {
  make_module("");
  std::string dir = test::scratch_dir();
  string_view path{};
  comp_status s;
  ASSERT_EQ(pb_bridge_generate(&s, &module_, nullptr, sv(dir.c_str()), &path).code, 0u);
  // An empty module name falls back to the stem "bridges", to which "_bridges.h" is added.
  EXPECT_EQ(std::string(path.data, path.length), dir + "/bridges_bridges.h");
  EXPECT_EQ(pb_bridge_generate(&s, &module_, nullptr, sv((dir + "/missing/sub").c_str()), &path).code, STATUS_IO);
  std::string long_dir(600, 'd');
  EXPECT_EQ(pb_bridge_generate(&s, &module_, nullptr, sv(long_dir.c_str()), &path).code, STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(pb_bridge_generate(&s, nullptr, nullptr, sv(""), &path).code, STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(pb_bridge_strip_ext("a.b.c", 5), 3u);
  // A backslash and a slash both separate folders: "z.bas" is what remains, 5 bytes.
  EXPECT_EQ(pb_bridge_basename_len("x\\y/z.bas", 9), 5u);
}

}  // namespace
}  // namespace korvex
