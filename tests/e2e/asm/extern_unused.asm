; Names declared extern and used nowhere, one of them defined by no DLL or
; library: the object names none of them, so the link looks for none.
; Exits with 7.
.global main
.extern printf, no_such_routine
.extern unused_too
.text
main:
    mov eax, 7
    ret
