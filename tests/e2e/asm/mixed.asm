; Sums through a table of routines, reads data RIP-relative (also with a
; trailing immediate), converts through SSE, prints "ok" and exits with 36.
.global main
.extern GetStdHandle, WriteFile, ExitProcess
.text
main:
    push rbx
    sub rsp, 48
    xor eax, eax
    lea rbx, [rip + table]
    mov ecx, 3
next:
    mov rdx, qword ptr [rbx + rcx*8 - 8]
    push rcx
    sub rsp, 8
    call rdx
    add rsp, 8
    pop rcx
    dec ecx
    jne next
    add eax, dword ptr [rip + bonus]
    cmp byte ptr [rip + flag], 1
    jne fail
    cvtsi2sd xmm0, eax
    addsd xmm0, qword ptr [rip + half]
    cvttsd2si eax, xmm0
    mov dword ptr [rip + result], eax
    mov ecx, -11
    call GetStdHandle
    mov rcx, rax
    lea rdx, [rip + message]
    mov r8d, 4
    lea r9, [rsp + 40]
    mov qword ptr [rsp + 32], 0
    call WriteFile
    mov ecx, dword ptr [rip + result]
    call ExitProcess
fail:
    mov ecx, 99
    call ExitProcess
add1: add eax, 1
    ret
add2: add eax, 2
    ret
.align 16
add3: add eax, 3
    ret
.data
message: .byte "ok\r\n"
.align 8
table: .dq add1, add2, add3
bonus: .dd 30
flag: .byte 1
.align 8
half: .dq 0x3FE0000000000000
result: .dd 0
