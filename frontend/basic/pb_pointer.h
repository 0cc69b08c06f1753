// BASIC (DE/ZOROZ) front end: places reached through a typed pointer.
//
// `@p` names the place whose address the pointer variable p holds, of the
// type p points at (LONG for a LONG PTR: pb_pointer_target_type); `@p.f`
// names field f of the record a pointer to a TYPE points at. Every read,
// store and read-modify-write of such a place goes through the one lookup
// here, which gives the place as a record field row (its name the place as
// written, its type what is there, offset 0) and its address: every
// statement that takes a record field as its target takes @p the same way,
// in the pointee's width and kind, as PEEK and POKE of that type word read
// and write memory.
#pragma once

#include "frontend/basic/pb_core.h"

namespace korvex {

// Whether a statement's target or an operand is written as a place reached
// through a pointer: it starts with '@'.
bool pb_is_pointer_place_text(string_view text);

// The place `written` (@p or @p.f) names, reached through `pointer` (the
// variable after the '@', null when none is declared), `field` being the
// field name after the '.' (empty for none). The address is emitted where
// the builder stands. Refused (status 5), naming the place as written: a
// name that is no pointer variable, a pointer given no address before the
// line, a field through a pointer at no TYPE or one the TYPE lacks, and a
// whole place of a kind no single value is read from or stored into
// (a record, GUID, OBJECT, a container, a WSTRINGZ without a length).
comp_status pb_pointer_reach(comp_status* status, pb_lower_ctx* ctx, pb_var* pointer, string_view field,
                             string_view written, text_span span, const struct pb_udt_field** place,
                             ir_value* address);

// VARPTR(@p) and VARPTR(@p.f): the address of the place `written` names
// (the address p holds, plus the field's offset) and in `type` the type
// there. The place is not read, so a whole record or a place of any kind
// has its address. A null pointer raises error 94, and the address is then
// 0. Refused as pb_pointer_reach refuses a name, field or `STRING * n PTR`.
comp_status pb_pointer_place_address(comp_status* status, pb_lower_ctx* ctx, pb_var* pointer, string_view field,
                                     string_view written, text_span span, pb_type* type, ir_value* address);

// The address the pointer of a place that pb_find_pointer_place took (its
// text, "@p" or "@p.f") holds, loaded where the builder stands: null when
// the place is not reached.
ir_value pb_pointer_place_base(pb_lower_ctx* ctx, string_view text, text_span span);

// The address `at` of a place of `type` reached through the pointer value
// `pointer`, tested where the builder stands: a null pointer raises error
// 94 ("Illegal use of NULL"), and when no handler takes it the place is a
// stand-in of the routine as wide as the place, so the statement reads 0
// or an empty text and its store goes nowhere the program owns. The text a
// STRINGZ PTR reaches, which has no width, stands in as the null address,
// which the run-time routines that read and fill it take as an empty text
// (the statements that would move it whole are refused).
comp_status pb_pointer_checked_address(comp_status* status, pb_lower_ctx* ctx, const ir_value& pointer,
                                       const ir_value& at, const pb_type& type, text_span span, ir_value* out);

// The same for a place written as text (a statement's target): "@p" or
// "@p.f". Another form after '@' is refused naming it (@p[i], @(address)).
comp_status pb_find_pointer_place(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                  const struct pb_udt_field** place, ir_value* address);

// The type of the place a text written "@p" or "@p.f" names, nothing
// emitted; an empty type (kind INVALID) when it names none (the store
// reports why).
pb_type pb_pointer_place_type(pb_lower_ctx* ctx, string_view text);

// The refusal of a statement that moves or pads a text in its place's
// whole width (LSET, RSET, GET #, SWAP) on the text a `STRINGZ PTR`
// reaches, which has no width: `statement` names it, `written` the place.
comp_status pb_refuse_pointed_text(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view written,
                                   text_span span);

// The refusal of `@p[i]`, which is not built: a pointer is read at the
// address it holds (add to the pointer to move it).
comp_status pb_refuse_pointer_subscript(comp_status* status, pb_lower_ctx* ctx, string_view written,
                                        text_span span);

}  // namespace korvex
