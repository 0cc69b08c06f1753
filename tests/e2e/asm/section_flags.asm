; Sections named with their flags, as GNU as reads them: the program runs
; from ".mycode" ("xr": code that executes, read-only), reads a table in
; ".mytable" ("dr": read-only data), counts in ".mycount" ("w": writable
; data) and sums a block of ".myzero" ("b": uninitialized data, all
; zeros). Addresses are written with the scale before the index register,
; as disassemblers print them. Each result is printed in decimal.
.global main
.extern GetStdHandle, WriteFile, ExitProcess

.section .mycode, "xr"
main:
    push rbx
    push rsi
    sub rsp, 40

    ; the low dword of each qword, forwards: [rbx + 8*rsi]
    lea rbx, [rip + table]
    xor esi, esi
    xor eax, eax
sum_table:
    mov ecx, dword ptr [rbx + 8*rsi]
    add rax, rcx
    inc rsi
    cmp rsi, 4
    jne sum_table
    mov rcx, rax
    call print_u64                  ; 7 + 70 + 700 + 7000 = 7777

    ; the second dword of each qword, backwards: [4*rsi + rbx - 4] with rsi even
    mov esi, 8
    xor eax, eax
sum_high:
    imul rax, rax, 10
    mov ecx, dword ptr [4*rsi + rbx - 4]
    add rax, rcx
    sub rsi, 2
    jnz sum_high
    mov rcx, rax
    call print_u64                  ; the high halves 4, 3, 2, 1 in turn: 4321

    ; a count kept in the writable section
    lea rbx, [rip + counter]
    mov esi, 5
count_up:
    add qword ptr [rbx], 3
    dec esi
    jnz count_up
    mov rcx, qword ptr [rbx]
    call print_u64                  ; 5 * 3 = 15

    ; the uninitialized block reads as zeros
    lea rbx, [rip + block]
    xor esi, esi
    xor eax, eax
sum_block:
    add rax, qword ptr [8*rsi + rbx]
    inc esi
    cmp esi, 16
    jne sum_block
    mov rcx, rax
    call print_u64                  ; 0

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

.section .mytable, "dr"
.align 8
table: .dq 0x100000007, 0x200000046, 0x3000002BC, 0x400001B58

.section .mycount, "w"
.align 8
counter: .dq 0

.section .myzero, "b"
.align 8
block: .dq 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
