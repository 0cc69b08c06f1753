; Branches, a jump table, indirect calls, the stack and sections; prints
; lines of text and exits with the number of checks passed (22).
.globl main
.extern GetStdHandle
.extern WriteFile
.extern ExitProcess

.text
main:
    push rbp
    mov rbp, rsp
    push rbx
    push r12
    sub rsp, 48
    xor r12d, r12d                  ; checks passed

    ; every conditional jump alias, each taken exactly when it should be
    mov eax, 3
    cmp eax, 5
    jl c1
    jmp fail
c1: lea r12, [r12 + 1]        ; lea leaves the flags alone
    jnge c2
    jmp fail
c2: lea r12, [r12 + 1]
    jle c3
    jmp fail
c3: lea r12, [r12 + 1]
    jng c4
    jmp fail
c4: lea r12, [r12 + 1]
    jb c5                           ; 3 < 5 unsigned too
    jmp fail
c5: lea r12, [r12 + 1]
    jc c6
    jmp fail
c6: lea r12, [r12 + 1]
    jnae c7
    jmp fail
c7: lea r12, [r12 + 1]
    jbe c8
    jmp fail
c8: lea r12, [r12 + 1]
    jna c9
    jmp fail
c9: lea r12, [r12 + 1]
    jne c10
    jmp fail
c10: lea r12, [r12 + 1]
    jnz c11
    jmp fail
c11: lea r12, [r12 + 1]
    cmp eax, 3
    je c12
    jmp fail
c12: lea r12, [r12 + 1]
    jz c13
    jmp fail
c13: lea r12, [r12 + 1]
    jge c14
    jmp fail
c14: lea r12, [r12 + 1]
    jnl c15
    jmp fail
c15: lea r12, [r12 + 1]
    jae c16
    jmp fail
c16: lea r12, [r12 + 1]
    jnb c17
    jmp fail
c17: lea r12, [r12 + 1]
    jnc c18
    jmp fail
c18: lea r12, [r12 + 1]
    cmp eax, -1                     ; signed greater, unsigned below
    jg c19
    jmp fail
c19: lea r12, [r12 + 1]
    jnle c20
    jmp fail
c20: lea r12, [r12 + 1]
    ja fail
    jnbe fail
    inc r12d                        ; 21

    ; a jump table of routines, called through a register and through memory
    lea rbx, [rip + routines]
    mov rax, qword ptr [rbx]
    call rax                        ; prints "one"
    call qword ptr [rbx + 8]        ; prints "two"
    mov ecx, 2
    call qword ptr [rbx + rcx*8]    ; prints "three"
    lea rax, [rip + after_jump]
    jmp rax
    jmp fail
after_jump:
    lea rax, [rip + target_slot]
    jmp qword ptr [rax]
    jmp fail
landed:
    ; push and pop keep values in order
    push 7
    push 1000
    pop rax
    pop rcx
    imul eax, ecx
    cmp eax, 7000
    jne fail
    inc r12d                        ; 22

    call frame_check
    cmp eax, 5
    jne fail
    lea rcx, [rip + done_text]
    mov edx, 6
    call write_text
    mov ecx, r12d
    call ExitProcess

fail:
    lea rcx, [rip + fail_text]
    mov edx, 6
    call write_text
    mov ecx, 99
    call ExitProcess

say_one:
    lea rcx, [rip + one_text]
    mov edx, 5
    jmp write_text
say_two:
    lea rcx, [rip + two_text]
    mov edx, 5
    jmp write_text
.align 16
say_three:
    lea rcx, [rip + three_text]
    mov edx, 7
    jmp write_text

; A routine with a frame pointer that returns through leave.
frame_check:
    push rbp
    mov rbp, rsp
    sub rsp, 32
    mov dword ptr [rbp - 4], 5
    mov eax, dword ptr [rbp - 4]
    leave
    ret

; write_text: rcx = text, edx = length
write_text:
    push rsi
    push rdi
    sub rsp, 56
    mov rsi, rcx
    mov edi, edx
    mov ecx, -11
    call GetStdHandle
    mov rcx, rax
    mov rdx, rsi
    mov r8d, edi
    lea r9, [rsp + 40]
    mov qword ptr [rsp + 32], 0
    call WriteFile
    add rsp, 56
    pop rdi
    pop rsi
    ret

.section .rdata
routines: .dq say_one, say_two, say_three
one_text: .byte "one\r\n"
two_text: .byte "two\r\n"
three_text: .byte "three", 13, 10
done_text: .db "done\r\n"
fail_text: .byte 'fail\r\n'

.data
.align 8
target_slot: .dq landed
