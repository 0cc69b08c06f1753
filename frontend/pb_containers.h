// The container-library objects that every link tries to add: one object
// file per container family of the BASIC dialect's library.
#pragma once

#include "support/types.h"

namespace korvex {

i32 pb_container_object_count();
// The index-th object path, relative to the installation's root; null out
// of range.
const char* pb_container_object_path(i32 index);

}  // namespace korvex
