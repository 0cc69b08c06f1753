/*
 * Collects records in vectors that share one arena, then writes them out in a single pass as JSON
 * text. debug_manifest_init has to come first, since it gives the vectors their arena and element
 * sizes. The two functions that add a unit or a procedure return a pointer to the stored record,
 * through which a caller can fill what the arguments leave out, such as a procedure's address
 * range. Writing leaves the manifest unchanged, and disposal releases the vectors nested in
 * procedures before the one that holds them.
 */
#include "driver/debug_manifest.h"

#include <string>

#include "support/file_system.h"

namespace korvex {

comp_status debug_manifest_init(comp_status* status, debug_manifest* manifest, arena* a) {
  if (!manifest || !a) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "debug_manifest_init");
  *manifest = debug_manifest{};
  manifest->arena = a;
  manifest->version = 1;
  comp_status s = vector_init(status, &manifest->source_units, a, sizeof(debug_source_unit), 8);
  // Each step runs only if the one before it succeeded, so s keeps the first failure.
  if (comp_status_is_ok(&s)) s = vector_init(status, &manifest->procedures, a, sizeof(debug_procedure), 8);
  if (comp_status_is_ok(&s)) s = vector_init(status, &manifest->globals, a, sizeof(debug_global_variable), 4);
  return s;
}

debug_source_unit* debug_manifest_add_source(debug_manifest* manifest, string_view path, string_view language) {
  if (!manifest) return nullptr;
  // The id is taken before the push, so the first unit gets 1 and the third gets 3. Sequence
  // points name their unit by this number.
  debug_source_unit unit{static_cast<u32>(manifest->source_units.count + 1), path, language};
  comp_status s{};
  if (!comp_status_is_ok(vector_push(&s, &manifest->source_units, &unit))) return nullptr;
  return vector_get<debug_source_unit>(&manifest->source_units, manifest->source_units.count - 1);
}

debug_procedure* debug_manifest_add_procedure(debug_manifest* manifest, string_view name) {
  if (!manifest) return nullptr;
  // Zeroed first: the address range and frame size read 0 until the caller sets them through the
  // returned pointer.
  debug_procedure procedure{};
  procedure.name = name;
  comp_status s{};
  s = vector_init(&s, &procedure.locals, manifest->arena, sizeof(debug_local_variable), 8);
  if (comp_status_is_ok(&s)) s = vector_init(&s, &procedure.sequence_points, manifest->arena, sizeof(debug_sequence_point), 64);
  if (comp_status_is_ok(&s)) s = vector_push(&s, &manifest->procedures, &procedure);
  // The record never reached the manifest, so debug_manifest_dispose would not find its two
  // vectors and they are released here. When the first init fails, sequence_points is still in its
  // zeroed state.
  if (!comp_status_is_ok(&s)) {
    vector_dispose(&procedure.locals);
    vector_dispose(&procedure.sequence_points);
    return nullptr;
  }
  // Points at the element in the manifest, not at the local record, which ends with this call.
  return vector_get<debug_procedure>(&manifest->procedures, manifest->procedures.count - 1);
}

comp_status debug_manifest_add_sequence_point(comp_status* status, debug_procedure* procedure, u32 source_unit,
                                              u32 line, u32 col, u64 rva) {
  if (!procedure) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "debug_manifest_add_seq_pt");
  // Numbering restarts at 1 in each procedure. The unit, position and address are stored as given,
  // in call order.
  debug_sequence_point point{static_cast<u32>(procedure->sequence_points.count + 1), source_unit, line, col, rva};
  return vector_push(status, &procedure->sequence_points, &point);
}

void debug_write_string_escaped(std::FILE* file, string_view text) {
  std::fputc('"', file);
  // A view with null data is written as an empty string, whatever its length says.
  for (u64 i = 0; text.data && i < text.length; ++i) {
    char c = text.data[i];
    if (c == '"' || c == '\\') {
      std::fputc('\\', file);
      std::fputc(c, file);
    } else if (c == '\n') {
      std::fputs("\\n", file);
    } else {
      std::fputc(c, file);
    }
  }
  std::fputc('"', file);
}

// The comma between list elements, and the newline after each.
static void write_separator(std::FILE* file, u64 index, u64 count) {
  // With three elements, indexes 0 and 1 get a comma and index 2 does not, as JSON allows no
  // trailing comma. Adding to index rather than subtracting from count keeps the unsigned
  // arithmetic from wrapping.
  if (index + 1 < count) std::fputc(',', file);
  std::fputc('\n', file);
}

comp_status debug_manifest_write(comp_status* status, const debug_manifest* manifest, string_view path) {
  if (!manifest || !path.data || path.length == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "debug_manifest_write");
  output_file out;
  KX_TRY(output_file_open(status, &out, &path, false));  // its message names the path and the reason
  std::FILE* file = out.stream;

  std::fputs("{\n", file);
  std::fprintf(file, "  \"version\": %u,\n", manifest->version);
  std::fputs("  \"source_units\": [\n", file);
  const u64 unit_count = manifest->source_units.count;
  for (u64 i = 0; i < unit_count; ++i) {
    const auto* unit = vector_get<debug_source_unit>(&manifest->source_units, i);
    std::fprintf(file, "    {\"id\": %u, \"path\": ", unit->id);
    debug_write_string_escaped(file, unit->path);
    std::fputs(", \"language\": ", file);
    debug_write_string_escaped(file, unit->language);
    std::fputc('}', file);
    write_separator(file, i, unit_count);
  }
  std::fputs("  ],\n", file);
  std::fputs("  \"procedures\": [\n", file);
  const u64 procedure_count = manifest->procedures.count;
  for (u64 i = 0; i < procedure_count; ++i) {
    const auto* procedure = vector_get<debug_procedure>(&manifest->procedures, i);
    std::fputs("    {\n      \"name\": ", file);
    debug_write_string_escaped(file, procedure->name);
    // The cast gives the argument exactly the type that %llu expects, whichever 64-bit type u64
    // stands for.
    std::fprintf(file, ",\n      \"start_rva\": %llu,\n", static_cast<unsigned long long>(procedure->start_rva));
    std::fprintf(file, "      \"end_rva\": %llu,\n", static_cast<unsigned long long>(procedure->end_rva));
    std::fprintf(file, "      \"frame_size\": %u,\n", procedure->frame_size);
    std::fputs("      \"locals\": [],\n", file);
    std::fputs("      \"sequence_points\": [\n", file);
    const u64 point_count = procedure->sequence_points.count;
    for (u64 j = 0; j < point_count; ++j) {
      const auto* point = vector_get<debug_sequence_point>(&procedure->sequence_points, j);
      std::fprintf(file, "        {\"id\": %u, \"source_unit\": %u, \"line\": %u, \"col\": %u, \"rva\": %llu}",
                   point->id, point->source_unit, point->line, point->col,
                   static_cast<unsigned long long>(point->rva));
      write_separator(file, j, point_count);
    }
    // With no sequence points the brackets close around nothing, which is still a valid empty
    // list.
    std::fputs("      ]\n    }", file);
    write_separator(file, i, procedure_count);
  }
  std::fputs("  ],\n  \"globals\": []\n}\n", file);

  // A manifest cut short by a full disk must not pass for a written one.
  return output_file_commit(status, &out, "debug_manifest_write");
}

void debug_manifest_dispose(debug_manifest* manifest) {
  if (!manifest) return;
  // The nested vectors are reached through the procedure records, so they go before the procedures
  // vector itself.
  for (u64 i = 0; i < manifest->procedures.count; ++i) {
    auto* procedure = vector_get<debug_procedure>(&manifest->procedures, i);
    vector_dispose(&procedure->locals);
    vector_dispose(&procedure->sequence_points);
  }
  vector_dispose(&manifest->source_units);
  vector_dispose(&manifest->procedures);
  vector_dispose(&manifest->globals);
}

}  // namespace korvex
