; The smallest complete program: one line of text and exit code 0.
.global main
.extern GetStdHandle, WriteFile, ExitProcess
.text
main:
    sub rsp, 56
    mov ecx, -11
    call GetStdHandle
    mov rcx, rax
    lea rdx, [rip + message]
    mov r8d, 22
    lea r9, [rsp + 40]
    mov qword ptr [rsp + 32], 0
    call WriteFile
    xor ecx, ecx
    call ExitProcess
.data
message: .byte "Hello from assembly!\r\n"
