; A first assembly program: adds 1 to 10, writes the sum in decimal after a
; line of text through kernel32's WriteFile, and exits with code 0.
.global main
.extern GetStdHandle, WriteFile, ExitProcess

.text
main:
    push rbx
    sub rsp, 48
    xor eax, eax                    ; the sum
    mov ecx, 1
add_next:
    add eax, ecx
    inc ecx
    cmp ecx, 10
    jle add_next
    ; the digits, last one first, backwards from the end of the buffer
    lea rbx, [rip + line_end]
    mov ecx, 10
next_digit:
    xor edx, edx
    div ecx
    add dl, 48                      ; '0'
    dec rbx
    mov byte ptr [rbx], dl
    test eax, eax
    jne next_digit
    ; the text before the digits, then the digits and CR LF
    lea rcx, [rip + label]
    mov edx, 19
    call write_text
    mov rcx, rbx
    lea rdx, [rip + line_end]
    sub rdx, rbx
    add rdx, 2
    call write_text
    xor ecx, ecx
    call ExitProcess

; write_text: writes rdx bytes at rcx to standard output.
write_text:
    push rsi
    push rdi
    sub rsp, 56
    mov rsi, rcx
    mov rdi, rdx
    mov ecx, -11
    call GetStdHandle
    mov rcx, rax
    mov rdx, rsi
    mov r8, rdi
    lea r9, [rsp + 40]
    mov qword ptr [rsp + 32], 0
    call WriteFile
    add rsp, 56
    pop rdi
    pop rsi
    ret

.data
label: .byte "1 + 2 + ... + 10 = "
digits: .byte "0000000000"
line_end: .byte "\r\n"
