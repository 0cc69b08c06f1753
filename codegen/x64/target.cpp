/*
 * Builds and checks the target description and maps register ids to classes and names. target_init
 * starts from the default record, then lets a given triple through an architecture test and a
 * platform test. The register functions share one numbering: 0 is no register, 1 to 16 are
 * general-purpose and 17 to 32 are XMM.
 */
#include "codegen/x64/target.h"

#include <cstring>

namespace korvex {

static bool target_triple_contains(string_view text, const char* word) {
  u64 n = std::strlen(word);
  if (n > text.length) return false;
  // The bound keeps memcmp inside the view, which need not end in a null byte.
  for (u64 i = 0; i + n <= text.length; ++i)
    if (std::memcmp(text.data + i, word, n) == 0) return true;
  return false;
}

target_info target_get_default_x64_windows() {
  target_info t{};
  t.kind = 0;
  t.triple = sv("x86_64-w64-windows-gnu");
  t.pointer_size = 8;
  t.stack_alignment = 16;
  t.flag_a = 1;
  t.flag_b = 1;
  return t;
}

comp_status target_init(comp_status* status, target_info* target, string_view triple) {
  if (!target) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "target_init");
  *target = target_get_default_x64_windows();
  if (triple.length == 0 || !triple.data) return comp_status_ok(status);
  // Set before the checks, so after a failure the record holds the rejected triple.
  target->triple = triple;
  if (!sv_starts_with(triple, sv("x86_64")) && !sv_starts_with(triple, sv("amd64")))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unsupported target architecture (x86_64 or amd64 is supported)");
  if (!sv_ends_with(triple, sv("windows")) && !target_triple_contains(triple, "windows") &&
      !target_triple_contains(triple, "mingw"))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unsupported target platform (windows or mingw is supported)");
  return comp_status_ok(status);
}

void target_dispose(target_info* target) {
  if (target) *target = target_info{};
}

u32 target_get_register_class(const target_info*, u32 register_id) {
  if (register_id >= 1 && register_id <= 16) return 1;
  if (register_id >= 17 && register_id <= 32) return 2;
  return 0;
}

const char* x64_register_name(u32 register_id) {
  static const char* const names[] = {
      "none", "rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi", "r8",   "r9",   "r10",  "r11",
      "r12",  "r13", "r14", "r15", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
      "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"};
  // The array index is the register id, so the order of the names must follow the numbering.
  if (register_id < sizeof(names) / sizeof(names[0])) return names[register_id];
  return "unknown";
}

}  // namespace korvex
