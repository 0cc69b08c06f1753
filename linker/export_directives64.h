// Export directives of the linked objects: the "-export:name" (or
// "/EXPORT:name") options that a compiler writes into an object's
// ".drectve" section for each routine or datum it marks for export, as gcc
// and clang write them for __declspec(dllexport).
#pragma once

#include "linker/linker64.h"

namespace korvex {

// A DLL exports what the directives of its objects ask for, beside the
// exports the caller added: each "-export:name" (quoted or not), with
// "name=internal" exporting the symbol `internal` under `name`, ",data"
// (data, which the table lists as any other), ",private" (no entry in an
// import library, which the linker does not write) and ",@n" (ordinal n).
// Another option is refused (result 5), naming the export, the option and
// the object. The exports taken by an earlier link of the same linker are
// dropped first; an export the caller added under the same name and
// symbol is not listed twice. An executable takes none (it has no export
// table). 1 when memory runs out.
zoz_result zoz_linker_take_export_directives(zoz_linker* linker);

}  // namespace korvex
