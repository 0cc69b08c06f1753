// Bridge header generator: the writable globals of an IR module declared as
// external variables of C.
#include "frontend/basic/pb_bridge.h"

#include <cstring>

namespace korvex {

// The result points into the caller's buffer and has no terminator of its own, so it is used
// together with pb_bridge_basename_len. A path that ends in a separator gives an empty tail at
// path + length.
const char* pb_bridge_basename(const char* path, u64 length) {
  u64 start = 0;
  for (u64 i = 0; i < length; ++i)
    if (path[i] == '/' || path[i] == '\\') start = i + 1;
  return path + start;
}

// The length is what remains after the skipped prefix: "src/main.bas" has 12 characters, the tail
// starts at 4, so 8 are left.
u64 pb_bridge_basename_len(const char* path, u64 length) {
  return length - static_cast<u64>(pb_bridge_basename(path, length) - path);
}

// Scanning from the end makes only the last dot count: "a.b.bas" gives 3. Pass a base name, since
// a dot in a directory name would also match.
u64 pb_bridge_strip_ext(const char* name, u64 length) {
  for (u64 i = length; i > 0; --i)
    if (name[i - 1] == '.') return i - 1;
  return length;
}

void pb_bridge_write_extern(FILE* file, string_view name, ir_type type) {
  int n = static_cast<int>(name.length);
  const char* text = name.data ? name.data : "";
  // Pointers and floats are settled before the switch, which looks at the width alone and would
  // declare a 32-bit float as an int.
  if (type.kind == IR_TYPE_PTR) {
    std::fprintf(file, "extern void* %.*s;\n", n, text);
    return;
  }
  if (type.kind == IR_TYPE_F32) {
    std::fprintf(file, "extern float %.*s;\n", n, text);
    return;
  }
  if (type.kind == IR_TYPE_F64) {
    std::fprintf(file, "extern double %.*s;\n", n, text);
    return;
  }
  const char* c_type = nullptr;
  switch (type.bits) {
    case 8: c_type = type.is_signed ? "signed char" : "unsigned char"; break;
    case 16: c_type = type.is_signed ? "short" : "unsigned short"; break;
    case 32: c_type = type.is_signed ? "int" : "unsigned int"; break;
    case 64: c_type = type.is_signed ? "long long" : "unsigned long long"; break;
    default: break;
  }
  if (c_type) {
    std::fprintf(file, "extern %s %.*s;\n", c_type, n, text);
    return;
  }
  // Any other width becomes a char array of that many bytes, at least one: 80 bits give [10], 1
  // bit gives [1].
  u32 bytes = type.bits / 8 ? type.bits / 8 : 1;
  std::fprintf(file, "extern char %.*s[%u];\n", n, text, bytes);
}

comp_status pb_bridge_generate(comp_status* status, ir_module* module, const pb_bridge_extra* extra,
                               string_view output_directory, string_view* path) {
  if (!module || !path) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_bridge_generate");
  *path = string_view{nullptr, 0};
  const char* module_name = module->name.data ? module->name.data : "";
  const char* base = pb_bridge_basename(module_name, module->name.length);
  u64 base_length = pb_bridge_strip_ext(base, pb_bridge_basename_len(module_name, module->name.length));
  // A name such as ".bas" or one ending in a separator leaves nothing here, and the file becomes
  // "bridges_bridges.h".
  if (base_length == 0) {
    base = "bridges";
    base_length = 7;
  }
  u64 dir_length = output_directory.data ? output_directory.length : 0;
  while (dir_length > 0 && (output_directory.data[dir_length - 1] == '/' || output_directory.data[dir_length - 1] == '\\'))
    --dir_length;
  // Counts the 10 characters of "_bridges.h" and the terminator, plus the joining slash when there
  // is a directory. The limit below therefore rules out truncation in buffer.
  u64 needed = dir_length ? dir_length + base_length + 12 : base_length + 11;
  if (needed > 511) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "bridge path too long");
  char buffer[512];
  if (dir_length)
    std::snprintf(buffer, sizeof buffer, "%.*s/%.*s_bridges.h", static_cast<int>(dir_length), output_directory.data,
                  static_cast<int>(base_length), base);
  else
    std::snprintf(buffer, sizeof buffer, "%.*s_bridges.h", static_cast<int>(base_length), base);

  FILE* file = std::fopen(buffer, "w");
  if (!file) return comp_status_fail(status, STATUS_IO, "failed to create bridge header");
  std::fputs("#ifndef PB_BRIDGES_H_\n#define PB_BRIDGES_H_\n\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n", file);
  for (u64 i = 0; i < ir_module_global_count(module); ++i) {
    const ir_global* g = ir_module_global_at(module, i);
    // A global private to the object (a STATIC cell, a READ position) is
    // no symbol C could reach.
    if (!g || g->is_constant || g->is_string_literal || g->is_internal) continue;
    pb_bridge_write_extern(file, g->name, g->value_type);
  }
  // These rows skip the filter above: each one is declared as given.
  if (extra) {
    for (u64 i = 0; i < extra->rows.count; ++i) {
      const pb_bridge_row* row = vector_get<pb_bridge_row>(&extra->rows, i);
      pb_bridge_write_extern(file, row->name, row->type);
    }
  }
  std::fputs("\n#ifdef __cplusplus\n}\n#endif\n\n#endif /* PB_BRIDGES_H_ */\n", file);
  // The error flag must be read before fclose ends the stream. fclose is still called after a
  // failed write, and its own failure counts too, because buffered text may only reach the disk
  // then.
  bool write_failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || write_failed)
    return comp_status_fail(status, STATUS_IO, "failed to write bridge header");

  // This view refers to the stack buffer, so the caller gets an arena copy that lives as long as
  // the module's arena.
  string_view written{buffer, std::strlen(buffer)};
  char* copy = arena_strdup(module->arena, &written);
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "pb_bridge_generate path alloc");
  *path = string_view{copy, written.length};
  return comp_status_ok(status);
}

}  // namespace korvex
