; Scalar and packed SSE instructions end to end; results printed in decimal.
.global main
.extern GetStdHandle, WriteFile, ExitProcess

.text
main:
    sub rsp, 40

    movsd xmm0, qword ptr [rip + two]
    sqrtsd xmm0, xmm0
    mulsd xmm0, qword ptr [rip + million]
    cvttsd2si rcx, xmm0
    call print_u64                  ; 1414213

    mov eax, 22
    cvtsi2sd xmm0, eax
    mov eax, 7
    cvtsi2sd xmm1, eax
    divsd xmm0, xmm1
    mov rax, 1000
    cvtsi2sd xmm2, rax
    mulsd xmm0, xmm2
    cvttsd2si ecx, xmm0
    call print_u64                  ; 3142

    movsd xmm0, qword ptr [rip + two_and_half]
    cvtsd2si rcx, xmm0
    call print_u64                  ; 2 (round to nearest even)

    movsd xmm0, qword ptr [rip + two]
    movsd xmm1, qword ptr [rip + million]
    movsd xmm2, xmm0
    minsd xmm2, xmm1
    maxsd xmm0, xmm1
    subsd xmm0, xmm2
    addsd xmm0, qword ptr [rip + two]
    cvttsd2si rcx, xmm0
    call print_u64                  ; 1000000

    movss xmm3, dword ptr [rip + one_f]
    addss xmm3, xmm3
    mulss xmm3, xmm3
    sqrtss xmm4, xmm3
    divss xmm3, xmm4
    subss xmm3, dword ptr [rip + one_f]
    maxss xmm3, dword ptr [rip + one_f]
    minss xmm3, xmm4
    cvtss2sd xmm5, xmm3
    mulsd xmm5, qword ptr [rip + million]
    cvttsd2si rcx, xmm5
    call print_u64                  ; 1000000

    movsd xmm8, qword ptr [rip + one_d]
    movq rax, xmm8
    mov rcx, rax
    call print_u64                  ; 4607182418800017408
    movss xmm9, dword ptr [rip + one_f]
    movd eax, xmm9
    mov ecx, eax
    call print_u64                  ; 1065353216

    mov rax, 0x4008000000000000     ; 3.0
    movq xmm10, rax
    movq qword ptr [rip + out_q], xmm10
    movsd xmm11, qword ptr [rip + out_q]
    cvtsd2ss xmm12, xmm11
    movss dword ptr [rip + out_d], xmm12
    mov eax, dword ptr [rip + out_d]
    movd xmm13, eax
    movd dword ptr [rip + out_d], xmm13
    movq xmm14, qword ptr [rip + out_q]
    movq xmm15, xmm14
    movq rcx, xmm15
    shr rcx, 52
    call print_u64                  ; 1024 (exponent of 3.0)
    mov ecx, dword ptr [rip + out_d]
    call print_u64                  ; 1077936128 (3.0f)

    movups xmm0, [rip + vec_a]
    movaps xmm1, [rip + vec_b]
    addps xmm0, xmm1                ; 11 22 33 44
    mulps xmm0, xmm1                ; 110 440 990 1760
    subps xmm0, xmm1                ; 100 420 960 1720
    divps xmm0, [rip + vec_b]       ; 10 21 32 43
    movaps [rip + vec_out], xmm0
    movups xmm2, xmm0
    movups [rip + vec_out2], xmm2
    movss xmm3, dword ptr [rip + vec_out + 12]
    cvtss2sd xmm3, xmm3
    cvttsd2si ecx, xmm3
    call print_u64                  ; 43
    movss xmm3, dword ptr [rip + vec_out2 + 4]
    cvtss2sd xmm3, xmm3
    cvttsd2si ecx, xmm3
    call print_u64                  ; 21

    movups xmm0, [rip + mask_a]
    movups xmm1, [rip + mask_b]
    movaps xmm2, xmm0
    pand xmm2, xmm1
    movaps xmm3, xmm0
    por xmm3, xmm1
    pxor xmm3, xmm2
    pandn xmm1, xmm3
    movq rcx, xmm1
    call print_u64                  ; low lanes: ((a|b)^(a&b)) & ~b = a & ~b
    pxor xmm0, xmm0
    movq rcx, xmm0
    call print_u64                  ; 0

    xor ecx, ecx
    call ExitProcess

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

.section .rdata
.align 16
vec_b: .dd 0x41200000, 0x41a00000, 0x41f00000, 0x42200000      ; 10 20 30 40
vec_a: .dd 0x3f800000, 0x40000000, 0x40400000, 0x40800000      ; 1 2 3 4
mask_a: .dq 0x00FF00FF00FF00FF, 0
mask_b: .dq 0x0F0F0F0F0F0F0F0F, 0
two: .dq 0x4000000000000000
two_and_half: .dq 0x4004000000000000
million: .dq 0x412E848000000000
one_d: .dq 0x3FF0000000000000
one_f: .dd 0x3F800000

.data
.align 16
vec_out: .dq 0, 0
vec_out2: .dq 0, 0
out_q: .dq 0
out_d: .dd 0
