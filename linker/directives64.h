// Linker directives an object carries in its ".drectve" sections, blanks
// between them: the imports its code needs, as a BASIC program's DECLARE
// ... LIB names them, so that a link of the object alone, or with a source
// of another language first, binds them to their DLL.
//   -import:"<dll>","<name>"        the DLL's function <name>
//   -import:"<dll>","<name>",#<n>   its function of ordinal <n>, which the
//                                   object calls through "__imp_<name>"
// A directive of another kind is left to whoever reads it.
#pragma once

#include <string>
#include <vector>

#include "linker/linker64.h"

namespace korvex {

// The options of a ".drectve" section, as a command line: runs of
// characters between white space (a NUL counts as white space), a blank
// inside double quotes belonging to its option, the quotes kept; a UTF-8
// byte-order mark at the start passed over. Views into the section's bytes.
std::vector<string_view> zoz_directive_options(const zoz_object_section* section);

// The directive that asks for one import.
std::string zoz_import_directive(string_view dll, string_view name, u16 ordinal, bool by_ordinal);

// Registers in the link's import table the imports the object's directives
// ask for; ZOZ_MALFORMED (with a message naming the object) for an import
// directive that cannot be read.
zoz_result zoz_linker_register_directive_imports(zoz_linker* linker, const zoz_object_file* object);

}  // namespace korvex
