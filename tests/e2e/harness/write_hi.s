.intel_syntax noprefix
.globl main
main:
  sub rsp, 56
  mov ecx, -11
  call GetStdHandle
  mov rcx, rax
  lea rdx, [rip + msg]
  mov r8d, 2
  lea r9, [rsp + 40]
  mov qword ptr [rsp + 32], 0
  call WriteFile
  mov ecx, 7
  call ExitProcess
.data
msg: .ascii "hi"
