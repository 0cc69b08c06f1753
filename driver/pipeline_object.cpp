#include "driver/pipeline_object.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/x64/x64_asm.h"
#include "codegen/x64/x64_backend.h"
#include "driver/pipeline_dump.h"
#include "support/internal_error.h"
#include "ir/ir_verifier.h"
#include "runtime_library/basic/text_rules.h"

namespace korvex {

string_view pipeline_coff_symbol_name(const coff_symbol* symbol) {
  if (symbol->long_name.length) return symbol->long_name;
  u64 n = 0;
  while (n < 8 && symbol->short_name[n]) ++n;
  return string_view{reinterpret_cast<const char*>(symbol->short_name), n};
}

i32 pipeline_find_symbol_index(const coff_object* object, string_view name) {
  if (!object) return -1;
  for (u64 i = 0; i < object->symbols.count; ++i)
    if (sv_equal(pipeline_coff_symbol_name(vector_get<coff_symbol>(&object->symbols, i)), name))
      return static_cast<i32>(i);
  return -1;
}

bool pipeline_is_translation_unit_local_symbol(string_view name) {
  return sv_starts_with(name, sv(".c.str.")) || sv_starts_with(name, sv(".pb.str.")) ||
         sv_starts_with(name, sv(".b64.str.")) || sv_starts_with(name, sv(".pilot.str.")) ||
         sv_starts_with(name, sv(".jt."));
}

struct pipeline_symbol_index {
  std::unordered_map<std::string, i32> first;  // keys are copies: short names move with the vector
};

static i32 find_symbol(const coff_object* object, string_view name, const pipeline_symbol_index* index) {
  if (!index) return pipeline_find_symbol_index(object, name);
  auto it = index->first.find(std::string(name.data, name.length));
  return it == index->first.end() ? -1 : it->second;
}

static void remember_symbol(pipeline_symbol_index* index, string_view name, i32 position) {
  if (index) index->first.emplace(std::string(name.data, name.length), position);
}

// Fills the name fields of a record: short names inline, longer ones as a
// long name that coff_object_add_symbol copies.
static void set_name(coff_symbol* symbol, string_view name) {
  std::memset(symbol->short_name, 0, 8);
  symbol->long_name = string_view{nullptr, 0};
  if (name.length <= 8)
    std::memcpy(symbol->short_name, name.data, name.length);
  else
    symbol->long_name = name;
}

comp_status pipeline_add_defined_symbol_ex(comp_status* status, coff_object* object, string_view name, u32 value,
                                           i16 section_number, u8 is_static, i32* out_index,
                                           pipeline_symbol_index* names) {
  if (pipeline_is_translation_unit_local_symbol(name)) is_static = 1;
  u16 type = pipeline_is_translation_unit_local_symbol(name) ? 0 : COFF_SYM_TYPE_FUNCTION;
  u8 storage = is_static ? COFF_SYM_CLASS_STATIC : COFF_SYM_CLASS_EXTERNAL;
  i32 existing = find_symbol(object, name, names);
  if (existing >= 0) {
    coff_symbol* symbol = vector_get<coff_symbol>(&object->symbols, static_cast<u64>(existing));
    if (symbol->section_number == COFF_SYM_UNDEFINED) {
      // The name stays as stored (an owned long name keeps its copy).
      symbol->value = value;
      symbol->section_number = section_number;
      symbol->type = type;
      symbol->storage_class = storage;
      symbol->aux_count = 0;
      if (out_index) *out_index = existing;
      return comp_status_ok(status);
    }
  }
  coff_symbol symbol{};
  set_name(&symbol, name);
  symbol.value = value;
  symbol.section_number = section_number;
  symbol.type = type;
  symbol.storage_class = storage;
  i32 index = coff_object_add_symbol(object, &symbol);
  if (index < 0) return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_add_defined_symbol");
  remember_symbol(names, name, index);
  if (out_index) *out_index = index;
  return comp_status_ok(status);
}

comp_status pipeline_add_defined_symbol(comp_status* status, coff_object* object, string_view name, u32 value,
                                        i16 section_number, i32* out_index) {
  return pipeline_add_defined_symbol_ex(status, object, name, value, section_number, 0, out_index);
}

comp_status pipeline_add_undefined_symbol(comp_status* status, coff_object* object, string_view name,
                                          i32* out_index, pipeline_symbol_index* names) {
  i32 index = find_symbol(object, name, names);
  if (index < 0) {
    coff_symbol symbol{};
    set_name(&symbol, name);
    symbol.type = COFF_SYM_TYPE_FUNCTION;
    symbol.storage_class = COFF_SYM_CLASS_EXTERNAL;
    index = coff_object_add_symbol(object, &symbol);
    if (index < 0) return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_add_undefined_symbol");
    remember_symbol(names, name, index);
  }
  if (out_index) *out_index = index;
  return comp_status_ok(status);
}

namespace {

u64 global_alignment(u64 size) {
  u64 alignment = 1;
  while (alignment < 16 && size % (alignment * 2) == 0) alignment *= 2;
  return alignment;
}

// Appends `count` zero bytes.
comp_status append_zeros(comp_status* status, byte_buffer* buffer, u64 count) {
  static constexpr u8 kZeros[4096] = {};
  for (u64 left = count; left > 0;) {
    const u64 piece = left < sizeof kZeros ? left : sizeof kZeros;
    KX_TRY(byte_buffer_append(status, buffer, kZeros, piece));
    left -= piece;
  }
  return comp_status_ok(status);
}

// Sets the section's alignment bits to at least `alignment` bytes.
void raise_section_alignment(coff_section* section, u64 alignment) {
  u32 code = 1;  // the bits hold log2(alignment) + 1
  while ((1ull << (code - 1)) < alignment) ++code;
  const u32 current = (section->header.characteristics & COFF_SCN_ALIGN_MASK) >> 20;
  if (code <= current) return;
  section->header.characteristics = (section->header.characteristics & ~COFF_SCN_ALIGN_MASK) | (code << 20);
}

}  // namespace

comp_status pipeline_emit_string_literal(comp_status* status, coff_object* object, coff_section* section,
                                         u16 section_number, const ir_global* global, u32* out_offset,
                                         pipeline_symbol_index* names) {
  if (!object || !section || !global || !global->is_string_literal)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_emit_string_literal");
  if (global->string_prefix.length > 0) {
    // The prefix (a text's length header) starts on a boundary of
    // TEXT_RULE_CONSTANT_ALIGN bytes; the literal follows it.
    static constexpr u32 kAlign = TEXT_RULE_CONSTANT_ALIGN;
    static constexpr u8 kZeros[kAlign] = {};
    raise_section_alignment(section, kAlign);
    KX_TRY(byte_buffer_append(status, &section->data, kZeros, (kAlign - section->data.size % kAlign) % kAlign));
    KX_TRY(byte_buffer_append(status, &section->data, global->string_prefix.data, global->string_prefix.length));
  }
  u32 offset = static_cast<u32>(section->data.size);
  KX_TRY(byte_buffer_append(status, &section->data, global->string_bytes.data, global->string_bytes.length));
  KX_TRY(byte_buffer_append_u8(status, &section->data, 0));
  KX_TRY(pipeline_add_defined_symbol_ex(status, object, global->name, offset, static_cast<i16>(section_number),
                                        global->is_internal == 1, nullptr, names));
  if (out_offset) *out_offset = offset;
  return comp_status_ok(status);
}

comp_status pipeline_emit_global_initializer_relocations(comp_status* status, coff_object* object,
                                                         u64 section_index, const ir_global* global,
                                                         u32 base_offset, pipeline_symbol_index* names) {
  if (!object || !global || section_index >= object->sections.count)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_emit_global_initializer_relocations");
  for (u64 i = 0; i < global->relocations.count; ++i) {
    const auto* entry = vector_get<ir_global_relocation>(&global->relocations, i);
    i32 index = -1;
    KX_TRY(pipeline_add_undefined_symbol(status, object, entry->symbol, &index, names));
    coff_relocation relocation{base_offset + entry->offset, static_cast<u32>(index),
                               static_cast<u16>(entry->kind == 0 ? COFF_REL_AMD64_ADDR64 : entry->kind)};
    KX_TRY(coff_object_add_relocation(status, object, section_index, &relocation));
  }
  return comp_status_ok(status);
}

comp_status pipeline_add_import_symbols(comp_status* status, const ast_translation_unit* unit,
                                        coff_object* object, pipeline_symbol_index* names) {
  if (!unit || !object) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_add_import_symbols");
  for (u64 i = 0; i < unit->declarations.count; ++i) {
    const ast_decl* decl = *vector_get<ast_decl*>(&unit->declarations, i);
    if (!decl || decl->kind != AST_DECL_TYPE || !decl->is_function) continue;
    KX_TRY(pipeline_add_undefined_symbol(status, object, decl->name, nullptr, names));
  }
  return comp_status_ok(status);
}

comp_status pipeline_codegen_module(comp_status* status, arena* a, const target_info* target, ir_module* module,
                                    machine_module* machine, u8 no_opt, u8 verify, u8 align_loops) {
  KX_TRY(machine_module_init(status, machine, a, target));
  x64_backend_options options;
  options.no_opt = no_opt;
  options.align_loops = align_loops;
  options.verify = verify;
  x64_backend backend;
  KX_TRY(x64_backend_init(status, &backend, a, target, &options));
  comp_status s = x64_backend_compile_module(status, &backend, module, machine);
  x64_backend_dispose(&backend);
  return s;
}

static u16 fixup_relocation_type(emitter_fixup_kind kind) {
  switch (kind) {
    case EMITTER_FIXUP_REL32: return COFF_REL_AMD64_REL32;
    case EMITTER_FIXUP_ADDR32NB: return COFF_REL_AMD64_ADDR32NB;
    case EMITTER_FIXUP_SECTION: return COFF_REL_AMD64_SECTION;
    case EMITTER_FIXUP_SECREL: return COFF_REL_AMD64_SECREL;
  }
  internal_error("fixup_relocation_type", "x64 fixup kind %u outside the list", static_cast<unsigned>(kind));
}

namespace {

// Releases the object on every path out unless it was built.
struct object_guard {
  coff_object* object = nullptr;
  bool done = false;
  ~object_guard() {
    if (!done && object) coff_object_dispose(object);
  }
};

}  // namespace

// The object from the emitted code: ".text", the globals' sections, the
// symbols and the relocations.
static comp_status finish_object(comp_status* status, arena* a, x64_backend* backend, ir_module* module,
                                 const ast_translation_unit* unit, coff_object* out) {
  KX_TRY(x64_backend_finish_code(status, backend));
  x64_emitter& emitter = backend->emitter;
  const std::vector<x64_encoded_function>& functions = backend->encoded;
  KX_TRY(coff_object_init(status, out, a, COFF_MACHINE_AMD64));
  object_guard guard{out};
  coff_section* text = coff_object_add_section(out, ".text", COFF_SECTION_TEXT);
  if (!text) return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_build_object");
  // Loop headers are aligned within the code, and their first runs kept
  // within cache lines where loops are aligned: the section must keep it.
  raise_section_alignment(text, backend->options.align_loops ? MACHINE_LOOP_LINE : MACHINE_LOOP_ALIGNMENT);
  // Exact sizes up front: the object's lists live in the compile's arena,
  // where every outgrown copy would stay until the end.
  KX_TRY(vector_reserve(status, &text->relocations, emitter.fixups.count));
  KX_TRY(vector_reserve(status, &out->symbols, out->symbols.count + functions.size() + ir_module_global_count(module)));
  // The section takes the emitted code's own buffer (heap-owned, freed with
  // the object): the code is not copied.
  byte_buffer_dispose(&text->data);
  text->data = emitter.code;
  emitter.code = byte_buffer{};

  pipeline_symbol_index names;
  // ".rdata", ".data" and ".bss" are made on first use, in the order first
  // needed. A writable global that is all zeros goes to ".bss", which holds
  // only its size.
  enum { RDATA, DATA, BSS };
  static constexpr struct {
    const char* name;
    u32 characteristics;
  } kDataSections[] = {{".rdata", COFF_SECTION_RDATA}, {".data", COFF_SECTION_DATA}, {".bss", COFF_SECTION_BSS}};
  i64 sections[3] = {-1, -1, -1};
  auto data_section = [&](int kind) {
    if (sections[kind] >= 0) return comp_status_ok(status);
    if (!coff_object_add_section(out, kDataSections[kind].name, kDataSections[kind].characteristics))
      return comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_build_object");
    sections[kind] = static_cast<i64>(out->sections.count - 1);
    return comp_status_ok(status);
  };
  for (u64 i = 0; i < ir_module_global_count(module); ++i) {
    const ir_global* global = ir_module_global_at(module, i);
    if (!global || global->is_external) continue;
    const u8* bytes = static_cast<const u8*>(global->initializer.data);
    const u64 written = global->initializer.count;
    const u64 size = ir_global_size(global);
    const bool zero_filled = !global->is_constant && !global->is_string_literal && global->relocations.count == 0 &&
                             std::all_of(bytes, bytes + written, [](u8 b) { return b == 0; });
    const int kind = global->is_constant ? RDATA : zero_filled ? BSS : DATA;
    KX_TRY(data_section(kind));
    const i64 index = sections[kind];
    coff_section* section = vector_get<coff_section>(&out->sections, static_cast<u64>(index));
    i16 number = static_cast<i16>(index + 1);
    if (global->is_string_literal) {
      KX_TRY(pipeline_emit_string_literal(status, out, section, static_cast<u16>(number), global, nullptr, &names));
      continue;
    }
    // Each global starts on its natural alignment: a type's alignment
    // divides its size, so the largest power of two that divides the size
    // (at most 16) is enough, unless the global asks for more.
    const u64 alignment = std::max<u64>(global_alignment(size), global->align);
    const u64 offset = arena_align_up(coff_section_size(section), alignment);
    if (offset + size > UINT32_MAX)
      return comp_status_fail(status, STATUS_ENCODING, "pipeline_build_object: globals larger than 4 GiB");
    raise_section_alignment(section, alignment);
    if (kind == BSS) {
      section->zero_size = offset + size;
    } else {
      KX_TRY(append_zeros(status, &section->data, offset - section->data.size));
      KX_TRY(byte_buffer_append(status, &section->data, bytes, written));
      KX_TRY(append_zeros(status, &section->data, global->zero_fill));
    }
    KX_TRY(pipeline_add_defined_symbol_ex(status, out, global->name, static_cast<u32>(offset), number,
                                          global->is_internal == 1, nullptr, &names));
    KX_TRY(pipeline_emit_global_initializer_relocations(status, out, static_cast<u64>(index), global,
                                                        static_cast<u32>(offset), &names));
  }
  for (const x64_encoded_function& f : functions) {
    KX_TRY(pipeline_add_defined_symbol_ex(status, out, f.name, f.code_offset, 1, f.is_local, nullptr, &names));
  }
  if (emitter.tables.size) {
    // Jump tables follow the constants in ".rdata": their symbols are local,
    // and each entry is a rel32 against its function.
    KX_TRY(data_section(RDATA));
    const i64 index = sections[RDATA];
    coff_section* section = vector_get<coff_section>(&out->sections, static_cast<u64>(index));
    const i16 number = static_cast<i16>(index + 1);
    raise_section_alignment(section, 4);
    static constexpr u8 kZeros[4] = {};
    KX_TRY(byte_buffer_append(status, &section->data, kZeros, (4 - section->data.size % 4) % 4));
    const u64 base = section->data.size;
    if (base + emitter.tables.size > UINT32_MAX)
      return comp_status_fail(status, STATUS_ENCODING, "pipeline_build_object: constants larger than 4 GiB");
    KX_TRY(byte_buffer_append(status, &section->data, emitter.tables.data, emitter.tables.size));
    for (u64 i = 0; i < emitter.table_symbols.count; ++i) {
      const auto* symbol = vector_get<emitter_table_symbol>(&emitter.table_symbols, i);
      KX_TRY(pipeline_add_defined_symbol_ex(status, out, symbol->name, static_cast<u32>(base + symbol->offset), number,
                                            1, nullptr, &names));
    }
    for (u64 i = 0; i < emitter.table_fixups.count; ++i) {
      const auto* fixup = vector_get<emitter_fixup>(&emitter.table_fixups, i);
      i32 target = -1;
      KX_TRY(pipeline_add_undefined_symbol(status, out, fixup->symbol, &target, &names));
      coff_relocation relocation{static_cast<u32>(base + fixup->offset), static_cast<u32>(target),
                                 COFF_REL_AMD64_REL32};
      KX_TRY(coff_object_add_relocation(status, out, static_cast<u64>(index), &relocation));
    }
  }
  if (unit) {
    KX_TRY(pipeline_add_import_symbols(status, unit, out, &names));
  }
  for (u64 i = 0; i < emitter.fixups.count; ++i) {
    const auto* fixup = vector_get<emitter_fixup>(&emitter.fixups, i);
    const u16 type = fixup_relocation_type(fixup->kind);
    i32 index = -1;
    KX_TRY(pipeline_add_undefined_symbol(status, out, fixup->symbol, &index, &names));
    coff_relocation relocation{static_cast<u32>(fixup->offset), static_cast<u32>(index), type};
    KX_TRY(coff_object_add_relocation(status, out, 0, &relocation));
  }
  guard.done = true;
  return comp_status_ok(status);
}

comp_status pipeline_build_object(comp_status* status, arena* a, machine_module* machine, ir_module* module,
                                  const ast_translation_unit* unit, coff_object* out) {
  if (!machine || !module || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_build_object");
  x64_backend backend;
  KX_TRY(x64_backend_init(status, &backend, a, &machine->target, nullptr));
  comp_status s = x64_backend_encode_module(status, &backend, machine);
  if (comp_status_is_ok(&s)) s = finish_object(status, a, &backend, module, unit, out);
  x64_backend_dispose(&backend);
  return s;
}

namespace {

void count_ir(pipeline_ir_counts* counts, const ir_function* function) {
  counts->blocks += ir_function_block_count(function);
  for (u64 b = 0; b < ir_function_block_count(function); ++b)
    counts->instructions += ir_block_instruction_count(ir_function_block_at(function, b));
}

// The function's IR at one point of its compile: verified and counted.
comp_status watch_ir(comp_status* status, pipeline_stream_watch* watch, const ir_function* function,
                     pipeline_ir_counts* counts) {
  watch->compiled.insert(function);
  if (watch->verify_ir) KX_TRY(ir_verify_function(status, function));
  count_ir(counts, function);
  return comp_status_ok(status);
}

// The finished machine function (verified by the back end when asked):
// counted and written out.
void watch_machine(void* context, const machine_function* f) {
  auto* watch = static_cast<pipeline_stream_watch*>(context);
  pipeline_machine_counts& counts = watch->machine;
  ++counts.functions;
  counts.frame_objects += f->stack_slots.count;
  counts.blocks += machine_function_block_count(f);
  for (u64 b = 0; b < machine_function_block_count(f); ++b)
    counts.instructions += machine_function_block(f, b)->instructions.count;
  if (watch->listing) x64_asm_print_function(watch->listing, f);
  if (watch->machine_text) pipeline_dump_machine_function(watch->machine_text, f);
}

}  // namespace

struct pipeline_function_stream {
  arena* a = nullptr;
  pass_manager* passes = nullptr;
  machine_module machine{};
  x64_backend backend{};
  pipeline_stream_watch* watch = nullptr;
  comp_status failure{};  // the first failure; no function is compiled after it
  bool failed = false;
  // The functions handed over and not compiled yet, and their IR
  // instructions; then, while they are compiled, each one's status.
  std::vector<ir_function*> queue;
  u64 queued_instructions = 0;
  std::vector<comp_status> batch_results;
};

pipeline_function_stream* pipeline_function_stream_create(comp_status* status, arena* a, const target_info* target,
                                                          pass_manager* passes, u8 no_opt, u8 align_loops,
                                                          pipeline_stream_watch* watch) {
  auto* stream = new (std::nothrow) pipeline_function_stream;
  if (!stream) {
    (void)comp_status_fail(status, STATUS_NO_MEMORY, "pipeline_build_object");  // read with the null result
    return nullptr;
  }
  stream->a = a;
  stream->passes = passes;
  stream->watch = watch;
  x64_backend_options options;
  options.no_opt = no_opt;
  options.align_loops = align_loops;
  options.verify = watch && watch->verify_mir;
  options.encode = !(watch && watch->no_object);
  options.release_ir = 1;
  if (watch) {
    options.finished = watch_machine;
    options.finished_context = watch;
  }
  // The machine IR lists live for one function only: on the heap, freed
  // with it; in the compile's arena they would pile up for the whole file.
  comp_status s = machine_module_init(status, &stream->machine, nullptr, target);
  if (comp_status_is_ok(&s)) s = x64_backend_init(status, &stream->backend, a, target, &options);
  if (!comp_status_is_ok(&s)) {
    pipeline_function_stream_destroy(stream);
    return nullptr;
  }
  return stream;
}

namespace {

// A batch is compiled once it holds this many functions or IR instructions;
// a function that would take it past the instructions goes into the next
// one. Small batches keep memory at the size of the largest batch, not the
// whole file; several functions to a batch let the back end take each of
// its phases over all of them, and the front end's own code stays in the
// processor's cache while it reads the batch.
constexpr u64 kBatchFunctions = 32;
constexpr u64 kBatchInstructions = 1024;

u64 ir_instruction_total(const ir_function* function) {
  u64 total = 0;
  for (u64 b = 0; b < ir_function_block_count(function); ++b)
    total += ir_block_instruction_count(ir_function_block_at(function, b));
  return total;
}

// The IR steps of one function: counts and checks, the passes, the dump.
comp_status prepare_ir(comp_status* status, pipeline_function_stream* stream, ir_function* function) {
  pipeline_stream_watch* watch = stream->watch;
  if (watch) KX_TRY(watch_ir(status, watch, function, &watch->frontend));
  if (stream->passes) KX_TRY(pass_manager_run_function(status, stream->passes, function));
  if (watch) KX_TRY(watch_ir(status, watch, function, &watch->optimized));
  if (watch && watch->ir_text) pipeline_dump_ir_function(watch->ir_text, function);
  return comp_status_ok(status);
}

}  // namespace

// Compiles the functions handed over: the IR steps of each, then the back
// end over the batch. A function whose step fails takes no further step; the
// failure kept is that of the first function, in the order they came, that
// failed, where compiling them one at a time would have stopped. Nothing the
// later ones did is seen then: a failed compile writes none of its outputs.
static void compile_batch(pipeline_function_stream* stream) {
  std::vector<ir_function*>& queue = stream->queue;
  const u64 n = queue.size();
  if (n == 0) return;
  std::vector<comp_status>& results = stream->batch_results;
  results.assign(n, comp_status{});
  comp_status status;
  for (u64 i = 0; i < n; ++i) results[i] = prepare_ir(&status, stream, queue[i]);
  const u64 machine_before = stream->machine.functions.count;
  // The failure is read from the results, with the IR steps' own.
  (void)x64_backend_compile_functions(&status, &stream->backend, &stream->machine, queue.data(), n, results.data());
  // The batch's machine functions are the module's last ones.
  while (stream->machine.functions.count > machine_before) machine_module_release_last_function(&stream->machine);
  for (u64 i = 0; i < n; ++i) {
    ir_function_release_body(queue[i]);
    if (!comp_status_is_ok(&results[i]) && !stream->failed) {
      stream->failed = true;
      stream->failure = results[i];
    }
  }
  queue.clear();
  stream->queued_instructions = 0;
}

comp_status pipeline_function_stream_add(comp_status* status, pipeline_function_stream* stream,
                                         ir_function* function) {
  if (!stream || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_build_object");
  if (stream->failed) return *status = stream->failure;
  if (ir_function_block_count(function) == 0) return comp_status_ok(status);  // a declaration
  const u64 size = ir_instruction_total(function);
  if (!stream->queue.empty() && stream->queued_instructions + size > kBatchInstructions) compile_batch(stream);
  stream->queue.push_back(function);
  stream->queued_instructions += size;
  if (stream->queue.size() >= kBatchFunctions || stream->queued_instructions >= kBatchInstructions)
    compile_batch(stream);
  if (stream->failed) return *status = stream->failure;
  return comp_status_ok(status);
}

comp_status pipeline_function_stream_flush(comp_status* status, pipeline_function_stream* stream) {
  if (!stream) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_build_object");
  compile_batch(stream);
  if (stream->failed) return *status = stream->failure;
  return comp_status_ok(status);
}

comp_status pipeline_function_stream_drain(comp_status* status, pipeline_function_stream* stream, ir_module* module) {
  if (!stream || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_build_object");
  compile_batch(stream);
  // Functions the front end did not hand over as it went, in module order.
  for (u64 i = 0; i < ir_module_function_count(module); ++i) {
    KX_TRY(pipeline_function_stream_add(status, stream, ir_module_function_at(module, i)));
  }
  return pipeline_function_stream_flush(status, stream);
}

comp_status pipeline_function_stream_finish(comp_status* status, pipeline_function_stream* stream, ir_module* module,
                                            const ast_translation_unit* unit, coff_object* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_build_object");
  KX_TRY(pipeline_function_stream_drain(status, stream, module));
  comp_status s = finish_object(status, stream->a, &stream->backend, module, unit, out);
  // The code now belongs to the object: the back end's records go at once.
  x64_backend_dispose(&stream->backend);
  return s;
}

void pipeline_function_stream_destroy(pipeline_function_stream* stream) {
  if (!stream) return;
  x64_backend_dispose(&stream->backend);
  machine_module_dispose(&stream->machine);
  delete stream;
}

}  // namespace korvex
