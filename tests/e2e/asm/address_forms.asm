; Addresses and sizes as written: a number term may carry its own sign
; ([rbx - -8] is rbx + 8, [rbx + -8] and [-8 + rbx] are rbx - 8); a memory
; operand beside an immediate takes the size its size word gives (mov
; dword ptr [rax], 1 stores 4 bytes); movzx reads the size its size word
; gives; lea writes a 64-bit register. Each result is printed in decimal.
.global main
.extern GetStdHandle, WriteFile, ExitProcess

.text
main:
    push rbx
    sub rsp, 48

    lea rbx, [rip + middle]
    mov rcx, qword ptr [rbx - -8]
    call print_u64                  ; the qword after middle: 300
    mov rcx, qword ptr [rbx + -8]
    call print_u64                  ; the qword before middle: 100
    mov rcx, qword ptr [-8 + rbx]
    call print_u64                  ; the same qword: 100

    lea rax, [rip + filled]
    mov qword ptr [rax], -1
    mov dword ptr [rax], 1          ; the low four bytes: the qword reads 0xFFFFFFFF00000001
    mov rcx, qword ptr [rax]
    call print_u64

    lea rax, [rip + bytes]
    movzx ecx, byte ptr [rax]       ; one byte, 0xFF, not the word 0x01FF
    call print_u64

    mov rax, -1
    lea rax, [rbx + 8]              ; the whole register: the address itself
    sub rax, rbx
    mov rcx, rax
    call print_u64                  ; 8

    xor ecx, ecx
    call ExitProcess

; print_u64: writes rcx in decimal and CR LF to standard output.
print_u64:
    push rbx
    push rsi
    push rdi
    sub rsp, 96
    mov rax, rcx
    lea rdi, [rsp + 95]
    mov byte ptr [rdi], 10
    dec rdi
    mov byte ptr [rdi], 13
    mov ebx, 10
print_digit:
    xor edx, edx
    div rbx
    add dl, 48
    dec rdi
    mov byte ptr [rdi], dl
    test rax, rax
    jne print_digit
    mov rsi, rdi
    mov ecx, -11
    call GetStdHandle
    mov rcx, rax
    mov rdx, rsi
    lea r8, [rsp + 96]
    sub r8, rsi
    lea r9, [rsp + 40]
    mov qword ptr [rsp + 32], 0
    call WriteFile
    add rsp, 96
    pop rdi
    pop rsi
    pop rbx
    ret

.data
.align 8
before: .dq 100
middle: .dq 200
after: .dq 300
filled: .dq 0
bytes: .db 0xFF, 0x01
