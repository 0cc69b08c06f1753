; Integer instructions end to end: each result is printed in decimal.
.global main
.extern GetStdHandle, WriteFile, ExitProcess

.text
main:
    push rbx
    push r12
    sub rsp, 40

    ; 10! with imul
    mov eax, 1
    mov ecx, 10
fact_loop:
    imul rax, rcx
    dec ecx
    jnz fact_loop
    mov rcx, rax
    call print_u64                  ; 3628800

    ; unsigned 64-bit product of two primes
    mov rax, 1000003
    mov rbx, 999983
    mul rbx
    mov rcx, rax
    call print_u64                  ; 1000002999949

    ; quotient and remainder
    mov rax, 1234567891011
    xor edx, edx
    mov ebx, 1000
    div rbx
    mov r12, rdx
    mov rcx, rax
    call print_u64                  ; 1234567891
    mov rcx, r12
    call print_u64                  ; 11

    ; signed division: -100 / 7 = -14 remainder -2
    mov rax, -100
    cqo
    mov ebx, 7
    idiv rbx
    mov r12, rdx
    lea rcx, [rax + 100]
    call print_u64                  ; 86
    neg r12
    mov rcx, r12
    call print_u64                  ; 2

    ; shifts and rotates
    mov eax, 1
    shl rax, 40
    mov rcx, rax
    call print_u64                  ; 1099511627776
    mov rax, -256
    sar rax, 4
    neg rax
    mov rcx, rax
    call print_u64                  ; 16
    mov eax, 0x80000001
    mov cl, 1
    rol eax, cl
    mov ecx, eax
    call print_u64                  ; 3
    mov rax, 1
    ror rax, 1
    shr rax, 60
    mov rcx, rax
    call print_u64                  ; 8

    ; comparisons into bits with setcc and movzx
    mov eax, 5
    cmp eax, 7
    setl bl
    setg cl
    movzx ebx, bl
    movzx ecx, cl
    shl ebx, 1
    or ebx, ecx
    cmp eax, 5
    sete cl
    movzx ecx, cl
    shl ebx, 1
    or ebx, ecx
    mov ecx, ebx
    call print_u64                  ; 0b101 = 5

    ; byte swap, bit scans, sign extension
    mov rax, 0x0807060504030201
    bswap rax
    mov rcx, rax
    call print_u64                  ; 0x0102030405060708 = 72623859790382856
    mov eax, 1000
    bsr ecx, eax
    bsf edx, eax
    imul ecx, ecx, 10
    add ecx, edx
    call print_u64                  ; 9*10 + 3 = 93
    mov byte ptr [rip + scratch], -5
    movsx rax, byte ptr [rip + scratch]
    add rax, 10
    mov rcx, rax
    call print_u64                  ; 5
    mov word ptr [rip + scratch], 0xFFFE
    movzx eax, word ptr [rip + scratch]
    movsx ecx, word ptr [rip + scratch]
    add eax, ecx
    mov ecx, eax
    call print_u64                  ; 65534 - 2 = 65532
    mov dword ptr [rip + scratch], -7
    movsxd rax, dword ptr [rip + scratch]
    neg rax
    mov rcx, rax
    call print_u64                  ; 7

    ; exchange and compare-exchange on memory
    mov qword ptr [rip + scratch], 10
    mov eax, 10
    mov ecx, 25
    cmpxchg qword ptr [rip + scratch], rcx
    mov rcx, qword ptr [rip + scratch]
    call print_u64                  ; 25
    mov eax, 3
    mov ecx, 4
    xchg eax, ecx
    imul eax, eax, 10
    add eax, ecx
    mov ecx, eax
    call print_u64                  ; 43

    ; carries and bit logic
    mov rax, -1
    add rax, 1
    mov eax, 0
    adc eax, 41
    not eax
    neg eax
    mov ecx, eax
    call print_u64                  ; adc gives 42, not and neg give 43
    mov eax, 0xF0F0
    and eax, 0x0FF0
    xor eax, 0x0F00
    test eax, 0x0F00
    jz bad
    mov ecx, eax
    call print_u64                  ; 0x0FF0 = 4080

    xor ecx, ecx
    call ExitProcess
bad:
    mov ecx, 1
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
scratch: .dq 0
