; Zero-initialised storage in .bss, updated in place; exits with 20.
.global main
.extern ExitProcess
.text
main:
    sub rsp, 40
    mov ecx, 5
again:
    inc qword ptr [rip + counter]
    add dword ptr [rip + table + 12], 3
    dec ecx
    jnz again
    mov rax, qword ptr [rip + counter]
    add eax, dword ptr [rip + table + 12]
    cmp qword ptr [rip + table], 0
    jne bad
    cmp qword ptr [rip + spare + 56], 0
    jne bad
    mov ecx, eax
    call ExitProcess
bad:
    mov ecx, 1
    call ExitProcess

.section .bss
.align 16
counter: .dq 0
table: .dd 0, 0, 0, 0
spare: .dq 0, 0, 0, 0, 0, 0, 0, 0
