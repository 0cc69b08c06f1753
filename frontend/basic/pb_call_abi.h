// How a value crosses a call: the one convention that every call of a BASIC
// program follows, to and from its own routines, the routines of other
// programs it DECLAREs, its EXPORTed routines, the routines whose CODEPTR it
// hands out and the routines it starts on a thread. It is the Windows x64
// convention with each kind at its own width, so code another compiler
// built (a C DLL, a C host, a C routine calling back) meets every routine
// the same way a routine of the program does.
#pragma once

#include <string>

#include "frontend/basic/pb_frontend.h"

namespace korvex {

// What travels for one parameter.
enum class pb_abi_way : u8 {
  value,        // the value itself; a text or VARIANT its handle or address
  place,        // BYREF (and arrays, containers): the address of the place
  record_bits,  // a BYVAL record of 1, 2, 4 or 8 bytes: its bytes as one integer
  record_copy,  // a BYVAL record of another size: the address of a copy of it
};

struct pb_abi_param {
  pb_abi_way way;
  ir_type ir;  // the IR type of the argument and of the routine's parameter
};

// How a value of the parameter crosses.
pb_abi_param pb_abi_param_of(pb_frontend* fe, const pb_param* param);
// The IR type a routine's result crosses in (a SUB's: an i64 nobody reads).
ir_type pb_abi_result_type(const pb_routine* routine);
// What a place of the kind lent by reference holds at its address: the
// kind's own width (a BYTE 1 byte, a DWORD 4, a SINGLE a 4-byte float), the
// slot's type for every other kind. A routine reads and writes its BYREF
// parameters in that width; a place of the program of the kind holds the
// value in its first bytes.
ir_type pb_abi_place_type(pb_type_kind kind);
// Whether a place of `bytes` bytes can be lent itself to a BYREF parameter
// of the number kind: it holds the width the routine reads and writes
// (pb_abi_place_type), so a BYTE field's 1 byte is a BYTE place, an EXT
// field's 10 bytes an EXT place, and an array element's 8-byte cell the
// place of every number kind (an EXT's double, which crosses as a C
// `double *`, among them).
bool pb_abi_place_holds(pb_type_kind kind, u64 bytes);
// Whether the parameter is lent the whole text: a BYREF ASCIIZ or WSTRINGZ
// without a length, which reads and writes the text in place as far as it
// goes (its capacity is not known to the routine: a routine of the program
// stores at most as many characters as the place holds, pb_store_scalar).
bool pb_abi_lends_whole_text(const pb_param* param);

// Whether a BYVAL parameter is given a text's address and holds a copy of
// the whole text as a text of its own (an ASCIIZ or WSTRINGZ without a
// length: its caller's text may be of any length).
bool pb_abi_param_holds_text_copy(const pb_param* param);

// The caller's side. `made` is what the call path made for the argument:
// a value in its kind's IR type, a record's address, a place's address.
// Gives what crosses for it.
ir_value pb_abi_pass_argument(pb_lower_ctx* ctx, const pb_routine* routine, const pb_param* param,
                              const ir_value& made, text_span span);
// The call's result as a value of the routine's kind (a SINGLE widened, a
// BYTE, WORD or DWORD cut to its width, the text at an ASCIIZ result's
// address copied).
pb_value pb_abi_take_result(pb_lower_ctx* ctx, const pb_routine* routine, const ir_value& result, text_span span);

// The routine's side. What arrived for the parameter as its kind's values
// travel in IR (a SINGLE widened to f64, a narrow integer zero-extended), a
// record as the address of its bytes.
ir_value pb_abi_receive_parameter(pb_lower_ctx* ctx, const pb_param* param, const ir_value& arrived, text_span span);
// The routine's result, in its kind's IR type, as it leaves the routine.
ir_value pb_abi_give_result(pb_lower_ctx* ctx, const ir_value& result, text_span span);

// A heap block, freed with `free`, holding the whole of the text `value`
// gives in the encoding of `kind` (STRINGZ or WSTRINGZ): its characters and
// the terminating zero (a UTF-16 copy has no more units than the UTF-8 text
// has bytes). A text made for the value is released.
comp_status pb_abi_whole_text_block(comp_status* status, pb_lower_ctx* ctx, pb_type_kind kind, const pb_value* value,
                                    text_span span, ir_value* out);

// The values a thread is handed: one 64-bit word for each parameter of the
// routine it runs, in its registers and stack slots as a call passes them.
inline constexpr u64 PB_THREAD_MAX_VALUES = 6;

// THREAD CREATE (`most` 1) and XTHREAD CREATE (`most` 6): the routine the
// new thread starts at and the words it is given (one for each of the
// routine's parameters, into `words`), for `routine` run with the `count`
// values given (a parameter given none gets 0 or an empty text). A
// routine whose parameters are BYVAL integers, with an integer result, is
// started itself; any other through a starter routine made once per
// routine, which hands each word to it as its parameter's kind (the bits of
// a float, a text of its own) and gives the result's whole part as the
// thread's exit code. A THREAD routine that takes what no thread can be
// handed was refused at its line; any other is refused at the statement,
// as is one of more parameters than `most`, and a statement that hands the
// routine fewer values than its parameters that are not OPTIONAL, or more
// values than it has parameters (an OPTIONAL one left out gets 0 or an
// empty text).
comp_status pb_abi_thread_start(comp_status* status, pb_lower_ctx* ctx, pb_routine* routine, const pb_value* values,
                                u64 count, u64 most, text_span span, ir_value* entry, ir_value* words);

// Why the routine's result cannot be given to code another compiler built
// (its kind named), empty when it can: asked for DECLAREs with a LIB and
// EXPORTed routines.
std::string pb_abi_result_refusal(const pb_routine* routine);
// Why code another compiler built cannot call the routine (a parameter or
// the result of a kind that cannot cross, named), empty when it can: asked
// where the program takes the routine's CODEPTR.
std::string pb_abi_callback_refusal(const pb_routine* routine);

// After the declaration scan: refuses, naming them, the parameters and
// results of DECLAREs with a LIB and of EXPORTed routines whose kind code
// another compiler built cannot take, the parameter of a THREAD routine
// that no thread can be handed, a FUNCTION of the program whose result is a
// record, a DECLARE that differs from the program's own routine of its
// name (kinds, passing or count), and a DLL's PBMAIN with parameters (its
// load runs it with none). Each message names the kind.
comp_status pb_abi_check_routines(comp_status* status, pb_frontend* fe);

}  // namespace korvex
