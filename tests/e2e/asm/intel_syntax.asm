.intel_syntax noprefix
; A file written for other Intel-syntax assemblers starts by naming its
; syntax; the line is taken as it stands. Its 8-byte data is written dq.
.global main
.extern GetStdHandle, WriteFile, ExitProcess
.text
main:
    sub rsp, 56
    mov ecx, -11
    call GetStdHandle
    mov rcx, rax
    lea rdx, [rip + message]
    mov r8, qword ptr [rip + length]
    lea r9, [rsp + 40]
    mov qword ptr [rsp + 32], 0
    call WriteFile
    xor ecx, ecx
    call ExitProcess
.data
length: dq 17
message: db "Intel syntax ok", 13, 10
