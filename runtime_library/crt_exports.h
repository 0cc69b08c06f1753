// The C library functions that a korvex link binds to each C run-time DLL:
// what the DLL exports of the C library (and the names the start routine of
// a C program calls). The link step binds by these lists; the C front end
// reads them to say at a call whether any link provides a function.
#pragma once

#include "support/string_view.h"

namespace korvex {

enum crt_dll : u8 {
  CRT_UCRTBASE,  // ucrtbase.dll, the default (and the list of a DLL named by its file name)
  CRT_MSVCRT,    // msvcrt.dll, --crt=msvcrt
};

bool crt_dll_exports(crt_dll dll, string_view name);
// Whether the name is one of the C run-time DLLs' own that other compilers'
// headers make code reach (errno's _errno, the stream table, the ctype
// tables, the environment) and that no korvex link binds.
bool crt_unbound_runtime_name(string_view name);

}  // namespace korvex
