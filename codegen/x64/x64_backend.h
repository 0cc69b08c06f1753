// The x64 back end as one entry: the record that owns the selector, the
// register allocator, the scheduler, the unwind builder and the emitter, and
// the one place that runs their phases, in this order for every function:
//   selection, register allocation, scheduling, frame layout with prolog and
//   epilog, the peephole passes (unless no_opt), the unwind check,
//   verification (when asked), the caller's hook, and encoding (when asked).
// Its callers compile functions or a module; they never run a phase.
#pragma once

#include <vector>

#include "codegen/x64/emitter.h"
#include "codegen/x64/isel.h"
#include "codegen/x64/machine_ir.h"
#include "codegen/x64/x64_regalloc.h"
#include "codegen/x64/x64_scheduler.h"
#include "codegen/x64/x64_unwind.h"
#include "ir/ir.h"

namespace korvex {

struct x64_backend_options {
  u8 no_opt = 0;       // the peephole passes are skipped
  // -O2 and above: loop headers start on 16-byte boundaries and selection
  // forms a loop's invariant address arithmetic before the loop.
  u8 align_loops = 0;
  // Each machine function is verified after register allocation and the
  // frame, and again when finished (after the peephole passes).
  u8 verify = 0;
  u8 encode = 0;       // each finished function is encoded into the emitter
  // Each IR function's body is released once it is selected: nothing after
  // selection reads it (names in the machine IR point at the module's own
  // storage), so a batch holds only the machine IR of its functions.
  u8 release_ir = 0;
  // Called with each finished function after verification and before
  // encoding (a listing, a dump, counts); null for none.
  void (*finished)(void* context, const machine_function* function) = nullptr;
  void* finished_context = nullptr;
};

// Where an encoded function starts in the code: its symbol in ".text".
struct x64_encoded_function {
  string_view name;  // the machine function's name (not copied)
  u32 code_offset;   // of its first byte in emitter.code
  u8 is_local;
};

struct x64_backend {
  x64_backend_options options;
  x64_isel isel;
  x64_regalloc regalloc;
  x64_scheduler scheduler;
  x64_unwind_builder unwind;
  x64_emitter emitter;  // the code, fixups and jump tables of every encoded function
  std::vector<x64_encoded_function> encoded;  // in encoding order
  // The machine functions of the batch being compiled; kept for the next batch.
  std::vector<machine_function*> batch;
};

// Starts every phase's record. Selection and the emitter keep `allocator`
// (selection's labels of split edges are read by the emitter later); what
// lives for one function only (allocator, frame and unwind records) is kept
// on the heap and freed with it. On failure the backend is disposed.
comp_status x64_backend_init(comp_status* status, x64_backend* backend, arena* allocator, const target_info* target,
                             const x64_backend_options* options);
void x64_backend_dispose(x64_backend* backend);

// Compiles `count` IR functions (or one) into new machine functions at the
// end of `machine`. Each phase is taken over every function of the batch
// before the next phase: the code of a phase stays in the processor's cache
// while it runs over several small functions, instead of every phase's code
// being fetched again for each function. `results` has one status per
// function: a function whose status is not ok on entry is skipped, and one
// whose phase fails takes no further phase. Returns the first failure in
// the order of the functions (where compiling them one at a time would have
// stopped), or ok. A function that was skipped gets no machine function.
comp_status x64_backend_compile_functions(comp_status* status, x64_backend* backend, machine_module* machine,
                                          ir_function* const* functions, u64 count, comp_status* results);

// Compiles every function of `module` that has a body, in module order, into
// `machine` (started by the caller), as one batch.
comp_status x64_backend_compile_module(comp_status* status, x64_backend* backend, ir_module* module,
                                       machine_module* machine);

// The phases after selection for a function selected elsewhere, from
// register allocation on.
comp_status x64_backend_compile_selected(comp_status* status, x64_backend* backend, machine_function* function);

// Encodes every function of a module whose phases have all run, behind the
// code encoded before.
comp_status x64_backend_encode_module(comp_status* status, x64_backend* backend, const machine_module* machine);

// Closes the code: no function is encoded after it. The emitter's code,
// fixups and tables and `encoded` are then read by the object builder.
comp_status x64_backend_finish_code(comp_status* status, x64_backend* backend);

}  // namespace korvex
