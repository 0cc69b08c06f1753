; Tables walked with r12 as the index register: every scale, the bases
; that need a SIB byte (rsp) or always a displacement (rbp, r13), stores
; of registers and immediates, lea and an SSE load. Each result is printed
; in decimal.
.global main
.extern GetStdHandle, WriteFile, ExitProcess

.text
main:
    push rbx
    push rbp
    push r12
    push r13
    sub rsp, 88

    ; qwords forwards: [rbx + r12*8]
    lea rbx, [rip + qwords]
    xor r12d, r12d
    xor eax, eax
sum_qwords:
    add rax, qword ptr [rbx + r12*8]
    inc r12
    cmp r12, 5
    jne sum_qwords
    mov rcx, rax
    call print_u64                  ; 1 + 20 + 300 + 4000 + 50000 = 54321

    ; dwords backwards with a displacement: [r13 + r12*4 - 4]
    lea r13, [rip + dwords]
    mov r12d, 4
    xor eax, eax
sum_dwords:
    imul rax, rax, 10
    mov ecx, dword ptr [r13 + r12*4 - 4]
    add rax, rcx
    dec r12
    jnz sum_dwords
    mov rcx, rax
    call print_u64                  ; digits 4, 3, 2, 1 in turn: 4321

    ; words on an rbp base: [rbp + r12*2]
    lea rbp, [rip + words]
    xor r12d, r12d
    xor eax, eax
sum_words:
    movzx ecx, word ptr [rbp + r12*2]
    add eax, ecx
    inc r12
    cmp r12, 3
    jne sum_words
    mov ecx, eax
    call print_u64                  ; 700 + 80 + 9 = 789

    ; bytes stored and read back with scale 1: [rbx + r12]
    lea rbx, [rip + bytes]
    mov r12d, 7
store_bytes:
    lea rax, [r12 + r12*2]
    mov byte ptr [rbx + r12], al
    dec r12
    jge store_bytes
    xor eax, eax
    mov r12d, 7
read_bytes:
    movzx ecx, byte ptr [rbx + r12*1]
    add eax, ecx
    dec r12
    jge read_bytes
    mov ecx, eax
    call print_u64                  ; 3 * (0 + 1 + ... + 7) = 84

    ; immediates stored on the stack frame: [rsp + r12*8 + 32]
    xor r12d, r12d
store_sevens:
    mov qword ptr [rsp + r12*8 + 32], 7
    inc r12
    cmp r12, 6
    jne store_sevens
    mov r12d, 2
    mov qword ptr [rsp + r12*4 + 32], 100   ; the qword at +40
    xor eax, eax
    xor r12d, r12d
sum_sevens:
    add rax, qword ptr [rsp + r12*8 + 32]
    inc r12
    cmp r12, 6
    jne sum_sevens
    mov rcx, rax
    call print_u64                  ; 5 * 7 + 100 = 135

    ; doubles: [rbx + r12*8] as an SSE source
    lea rbx, [rip + doubles]
    mov r12d, 3
    pxor xmm0, xmm0
sum_doubles:
    addsd xmm0, [rbx + r12*8]
    dec r12
    jge sum_doubles
    cvttsd2si rax, xmm0
    mov rcx, rax
    call print_u64                  ; 0.5 + 1.25 + 2.25 + 1000 = 1004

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
qwords: .dq 1, 20, 300, 4000, 50000
dwords: .dd 1, 2, 3, 4
words: .dw 700, 80, 9
.align 8
doubles: .dq 0x3FE0000000000000, 0x3FF4000000000000, 0x4002000000000000, 0x408F400000000000
bytes: .db 0, 0, 0, 0, 0, 0, 0, 0
