/*
 * Turns machine code into text by letting the assembly printer write to an in-memory stream.
 */
#include "mir_test_util.h"

#include <functional>

#include "codegen/x64/x64_asm.h"

namespace korvex::mir_test {

static std::string capture(const std::function<void(FILE*)>& print) {
  char* data = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&data, &size);
  print(out);
  // Closing flushes the stream and settles data and size, so the string is built only afterwards;
  // the buffer is then ours to free.
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

std::string block_text(const machine_function* f, const machine_block* b) {
  return capture([&](FILE* out) {
    for (u64 i = 0; i < b->instructions.count; ++i)
      x64_asm_print_instruction(out, f, vector_get<machine_instruction>(&b->instructions, i));
  });
}

std::string function_text(const machine_function* f) {
  return capture([&](FILE* out) { x64_asm_print_function(out, f); });
}

}  // namespace korvex::mir_test
