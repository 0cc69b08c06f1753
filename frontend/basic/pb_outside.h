// How code outside the program meets it: the outside entry through which
// code another compiler built calls a routine of the program (an EXPORTed
// routine of a DLL, a routine whose CODEPTR the program hands out), and a
// DLL's own entry, which runs PBMAIN once when the DLL is loaded and gives
// back what the module's GLOBALs and STATICs own when it is unloaded.
#pragma once

#include "frontend/basic/pb_frontend.h"

namespace korvex {

// The symbol of the routine's outside entry, a name no BASIC or C name
// can take (in the module's arena).
string_view pb_outside_entry_name(pb_frontend* fe, const pb_routine* routine);

// Makes the routine's outside entry once and gives its symbol. It calls the
// routine with what it is given, and
// - an error raised inside the routine goes to the handlers armed inside it
//   and stops there: with none it sets ERR and the routine goes on, as an
//   unhandled error does, and never jumps through its caller's frames to a
//   handler armed before them;
// - a text result (STRING, ASCIIZ, STRINGZ * n) stays the routine's until
//   its next call from outside on the same thread, which releases it: the
//   caller reads it meanwhile and frees nothing.
// The entry of an EXPORTed routine is the symbol the DLL exports; those of
// other routines are private to the object.
comp_status pb_outside_entry(comp_status* status, pb_frontend* fe, const pb_routine* routine, string_view* symbol);

// The symbol of a DLL's entry.
inline constexpr const char* PB_DLL_ENTRY = ".pb.dll.entry";

// Notes a GLOBAL or STATIC of a DLL whose cell holds what the DLL's unload
// releases (a text, an array, a VARIANT, a record holding texts): every
// routine that declares it notes it, once is kept.
comp_status pb_note_module_owned(comp_status* status, pb_lower_ctx* ctx, const pb_var* var);

// The body of the routine that releases what the noted GLOBALs and STATICs
// own (pb_lower_dll_parts makes the routine).
comp_status pb_lower_module_release(comp_status* status, pb_lower_ctx* ctx);

// After every routine of a DLL is lowered: the outside entries of its
// EXPORTed routines and the DLL's entry (PB_DLL_ENTRY). The entry runs
// PBMAIN, when there is one, once when a process loads the DLL, and the
// load succeeds whatever PBMAIN gives; a thread's start and end do not run
// it. When a thread ends, the run time's state of that thread goes; when
// the DLL is unloaded, what its GLOBALs and STATICs own and the run time's
// state of every thread. A process that ends releases nothing.
comp_status pb_lower_dll_parts(comp_status* status, pb_frontend* fe);

}  // namespace korvex
