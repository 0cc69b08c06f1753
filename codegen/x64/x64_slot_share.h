// Slot sharing: frame slots whose objects are never live at the same time
// take one place in the frame, so a frame holds what is live at once.
#pragma once

#include "codegen/x64/machine_ir.h"

namespace korvex {

// The slots one run shares. Selection's slots (the function's objects) are
// shared right after selection, in a function whose front end bounds the
// objects of inner scopes with lifetime markers, while the markers are
// still in the code; that run drops them. The spill slots that register
// allocation adds are shared after it, among themselves, in every
// function.
enum x64_slot_set : u8 {
  X64_SLOTS_OBJECTS = 0,
  X64_SLOTS_SPILLS = 1,
};

comp_status x64_slots_share(comp_status* status, machine_function* function, x64_slot_set set);

// Whether a routine of this name may return a second time, after its caller
// went on (setjmp and its kin, named with or without leading underscores or
// through an import slot): what the caller keeps in its frame must then
// stay where it was, so a function that calls one shares no slot.
bool x64_slots_returns_twice(string_view name);

}  // namespace korvex
