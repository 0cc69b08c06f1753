// The back end's one entry: batches compile as their functions would one at
// a time, the caller's hook sees each function finished and not yet encoded,
// and a batch keeps the first failure in function order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/x64/machine_verify.h"
#include "codegen/x64/x64_backend.h"
#include "ir_programs.h"
#include "test_status.h"

namespace korvex {
namespace {

// What the back end encoded: every code byte, and each function's start and
// each fixup's place and symbol, as text.
std::string encoded_text(const x64_backend& backend) {
  std::string text(reinterpret_cast<const char*>(backend.emitter.code.data), backend.emitter.code.size);
  for (const x64_encoded_function& f : backend.encoded)
    text += "\nfunction " + std::string(f.name.data, f.name.length) + " at " + std::to_string(f.code_offset);
  for (u64 i = 0; i < backend.emitter.fixups.count; ++i) {
    const auto* fixup = vector_get<emitter_fixup>(&backend.emitter.fixups, i);
    text += "\nfixup " + std::to_string(fixup->offset) + " " + std::string(fixup->symbol.data, fixup->symbol.length);
  }
  return text;
}

// The functions of a module that have bodies, in module order.
std::vector<ir_function*> defined_functions(ir_module* module) {
  std::vector<ir_function*> functions;
  for (u64 i = 0; i < ir_module_function_count(module); ++i) {
    ir_function* function = ir_module_function_at(module, i);
    if (ir_function_block_count(function)) functions.push_back(function);
  }
  return functions;
}

// Compiles a program's functions with the given batch size (0: the whole
// module in one call) and returns what was encoded.
std::string compile_program(const test::ir_program& program, u64 batch_size) {
  test::owned_module ir(program.name);
  program.build(&ir.module);
  target_info target = target_get_default_x64_windows();
  comp_status s;
  machine_module machine{};
  EXPECT_OK(machine_module_init(&s, &machine, &ir.memory, &target));
  x64_backend_options options;
  options.verify = 1;
  options.encode = 1;
  x64_backend backend;
  EXPECT_OK(x64_backend_init(&s, &backend, &ir.memory, &target, &options));
  if (batch_size == 0) {
    EXPECT_OK(x64_backend_compile_module(&s, &backend, &ir.module, &machine));
  } else {
    std::vector<ir_function*> functions = defined_functions(&ir.module);
    for (u64 first = 0; first < functions.size(); first += batch_size) {
      const u64 n = std::min<u64>(batch_size, functions.size() - first);
      std::vector<comp_status> results(n, comp_status{});
      EXPECT_OK(x64_backend_compile_functions(&s, &backend, &machine, &functions[first], n, results.data()));
    }
  }
  EXPECT_OK(x64_backend_finish_code(&s, &backend));
  std::string text = encoded_text(backend);
  x64_backend_dispose(&backend);
  machine_module_dispose(&machine);
  return text;
}

// Each phase runs over a whole batch before the next: no phase may carry
// anything from one function to the next that changes the code.
TEST(Backend, BatchesCompileAsTheirFunctionsOneAtATime) {
  for (const test::ir_program& program : test::ir_programs()) {
    const std::string whole = compile_program(program, 0);
    EXPECT_FALSE(whole.empty()) << program.name;
    EXPECT_EQ(compile_program(program, 1), whole) << program.name;
    EXPECT_EQ(compile_program(program, 2), whole) << program.name;
  }
}

struct hook_log {
  const x64_backend* backend;
  std::vector<std::string> names;
  std::vector<u64> encoded_before;  // functions encoded when the hook ran
  u32 allocated = 0;                // functions the machine-IR verifier accepts: no virtual register left
  u32 frames_opened = 0;            // functions whose entry starts with the prolog's push
};

void note_finished(void* context, const machine_function* f) {
  auto* log = static_cast<hook_log*>(context);
  log->names.emplace_back(f->name.data, f->name.length);
  log->encoded_before.push_back(log->backend->encoded.size());
  comp_status s;
  log->allocated += comp_status_is_ok(machine_verify_function(&s, f));
  const machine_block* entry = machine_function_block(f, 0);
  log->frames_opened += entry->instructions.count &&
                        vector_get<machine_instruction>(&entry->instructions, 0)->opcode == MACHINE_OP_PUSH;
}

TEST(Backend, HookSeesEachFunctionLaidOutBeforeItIsEncoded) {
  const test::ir_program* program = test::find_ir_program("swapped_call");
  ASSERT_NE(program, nullptr);
  test::owned_module ir(program->name);
  program->build(&ir.module);
  target_info target = target_get_default_x64_windows();
  comp_status s;
  machine_module machine{};
  ASSERT_OK(machine_module_init(&s, &machine, &ir.memory, &target));
  x64_backend backend;
  hook_log log{&backend, {}, {}};
  x64_backend_options options;
  options.encode = 1;
  options.finished = note_finished;
  options.finished_context = &log;
  ASSERT_OK(x64_backend_init(&s, &backend, &ir.memory, &target, &options));
  ASSERT_OK(x64_backend_compile_module(&s, &backend, &ir.module, &machine));
  ASSERT_EQ(log.names.size(), machine.functions.count);
  ASSERT_GE(log.names.size(), 2u);
  for (u64 i = 0; i < log.names.size(); ++i) {
    const machine_function* f = *vector_get<machine_function*>(&machine.functions, i);
    EXPECT_EQ(log.names[i], std::string(f->name.data, f->name.length));
    EXPECT_EQ(log.encoded_before[i], i);  // the phases run over all, then each is shown and encoded
  }
  EXPECT_EQ(log.allocated, log.names.size());
  EXPECT_EQ(log.frames_opened, 2u) << "h and main call, so each opens a frame; the leaf g needs none";
  EXPECT_EQ(backend.encoded.size(), log.names.size());
  x64_backend_dispose(&backend);
  machine_module_dispose(&machine);
}

// A function that failed before the back end is skipped (no machine function),
// the others compile, and the failure returned is the first in function order.
TEST(Backend, BatchSkipsFailedFunctionsAndKeepsTheFirstFailure) {
  const test::ir_program* program = test::find_ir_program("swapped_call");
  ASSERT_NE(program, nullptr);
  test::owned_module ir(program->name);
  program->build(&ir.module);
  std::vector<ir_function*> functions = defined_functions(&ir.module);
  target_info target = target_get_default_x64_windows();
  comp_status s;
  machine_module machine{};
  ASSERT_OK(machine_module_init(&s, &machine, &ir.memory, &target));
  x64_backend backend;
  x64_backend_options options;
  options.encode = 1;
  ASSERT_OK(x64_backend_init(&s, &backend, &ir.memory, &target, &options));
  ASSERT_EQ(functions.size(), 3u);  // g, h, main
  std::vector<comp_status> results(functions.size(), comp_status{});
  (void)comp_status_fail(&results[0], STATUS_FRONTEND, "first");
  (void)comp_status_fail(&results[2], STATUS_CODEGEN, "second");
  s = x64_backend_compile_functions(&s, &backend, &machine, functions.data(), functions.size(), results.data());
  EXPECT_EQ(s.code, static_cast<u32>(STATUS_FRONTEND));
  EXPECT_TRUE(sv_equal(s.message, sv("first")));
  EXPECT_TRUE(comp_status_is_ok(&results[1]));
  ASSERT_EQ(machine.functions.count, 1u);
  EXPECT_TRUE(sv_equal((*vector_get<machine_function*>(&machine.functions, 0))->name, sv("h")));
  ASSERT_EQ(backend.encoded.size(), 1u);
  EXPECT_TRUE(sv_equal(backend.encoded[0].name, sv("h")));
  x64_backend_dispose(&backend);
  machine_module_dispose(&machine);
}

}  // namespace
}  // namespace korvex
