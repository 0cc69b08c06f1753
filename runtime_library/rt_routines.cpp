// The run-time routines as instruction sequences. Every routine follows the
// Windows x64 convention: arguments in rcx, rdx, r8, r9; result in rax (or
// xmm0); rbx, rbp, rsi, rdi, r12-r15 preserved; rsp 16-byte aligned at every
// call (it is 8 below a multiple of 16 on entry). Calls into KERNEL32 go
// through the import slots "__imp_" + name.
#include "runtime_library/rt_routines.h"
#include "runtime_library/basic/text_rules.h"

#include <bit>
#include <iterator>
#include <string_view>
#include <unordered_set>

namespace korvex {

namespace {

// Windows constants the routines pass.
constexpr i64 STD_INPUT_HANDLE = -10;
constexpr i64 STD_OUTPUT_HANDLE = -11;
constexpr i64 INFINITE_WAIT = 0xFFFFFFFF;
constexpr i64 GENERIC_READ = 0x80000000;
constexpr i64 GENERIC_WRITE = 0x40000000;
constexpr i64 FILE_APPEND_DATA = 0x4;
constexpr i64 FILE_SHARE_READ_WRITE = 3;
constexpr i64 CREATE_ALWAYS = 2;
constexpr i64 OPEN_EXISTING = 3;
constexpr i64 OPEN_ALWAYS = 4;
constexpr i32 FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr i64 STACK_PAGE = 4096;

// BASIC OPEN modes as the front end passes them.
constexpr i32 MODE_INPUT = 0;
constexpr i32 MODE_APPEND = 2;
constexpr i32 MODE_BINARY = 3;
constexpr i32 MODE_RANDOM = 4;

// VARIANT layout: u16 type code at 0, 8-byte value at 8; code 5 is a double.
constexpr i32 VARIANT_VALUE = 8;
constexpr u16 VARIANT_DOUBLE = 5;

i64 double_bits(double value) { return std::bit_cast<i64>(value); }

// A frame that saves the listed registers and has `locals` bytes at [rsp+32].
template <u32 N>
rt_frame enter(rt_code* c, const rt_reg (&saved)[N], i32 locals) {
  return rt_routines_frame_enter(c, saved, N, locals);
}
rt_frame enter(rt_code* c, i32 locals) { return rt_routines_frame_enter(c, nullptr, 0, locals); }
void leave(rt_code* c, const rt_frame& frame) { rt_routines_frame_leave(c, &frame); }

// Writes the decimal text of rax backward, ending just below r9, and leaves
// r9 at its first character. The magnitude is taken as an unsigned value, so
// the most negative number needs no special case. Clobbers rax, rcx, rdx, r10.
void emit_decimal_text(rt_code* c) {
  rt_label positive = rt_emit_new_label(c);
  rt_label digit = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_R10, RT_RAX);               // remember the sign
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_NS, positive);
  rt_emit_neg(c, RT_RAX);                          // magnitude (2^63 stays 2^63 unsigned)
  rt_emit_bind(c, positive);
  rt_emit_mov_ri(c, RT_RCX, 10);
  rt_emit_bind(c, digit);                          // do { digit = v % 10; v /= 10 } while (v)
  rt_emit_zero(c, RT_RDX);
  rt_emit_div(c, RT_RCX);
  rt_emit_alu_ri(c, RT_ADD, RT_W32, RT_RDX, '0');
  rt_emit_dec(c, RT_R9);
  rt_emit_store_u8(c, rt_m(RT_R9), RT_RDX);
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_NE, digit);
  rt_emit_test(c, RT_R10);
  rt_emit_jcc(c, RT_CC_NS, done);
  rt_emit_dec(c, RT_R9);                           // prefix the minus sign
  rt_emit_store_u8_imm(c, rt_m(RT_R9), '-');
  rt_emit_bind(c, done);
}

// rax = HeapAlloc(GetProcessHeap(), 0, size_reg). size_reg must be nonvolatile.
void emit_heap_alloc(rt_code* c, rt_reg size_reg) {
  rt_emit_call_import(c, "GetProcessHeap");
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_zero(c, RT_RDX);
  rt_emit_mov_rr(c, RT_R8, size_reg);
  rt_emit_call_import(c, "HeapAlloc");
}

// ---- Memory and integer division ----

// memset(dst, value, n): stores the low byte of value n times; returns dst.
void emit_memset(rt_code* c) {
  rt_label loop = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_bind(c, loop);
  rt_emit_test(c, RT_R8);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_store_u8(c, rt_m(RT_RCX), RT_RDX);
  rt_emit_inc(c, RT_RCX);
  rt_emit_dec(c, RT_R8);
  rt_emit_jmp(c, loop);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// Copies r8 bytes forward from [rdx] to [rcx], one at a time (r9 counts up).
void emit_copy_forward(rt_code* c, rt_label done) {
  rt_label loop = rt_emit_new_label(c);
  rt_emit_zero(c, RT_R9);
  rt_emit_bind(c, loop);
  rt_emit_cmp_rr(c, RT_R9, RT_R8);
  rt_emit_jcc(c, RT_CC_AE, done);
  rt_emit_load_u8(c, RT_R10, rt_mi(RT_RDX, RT_R9, 1));
  rt_emit_store_u8(c, rt_mi(RT_RCX, RT_R9, 1), RT_R10);
  rt_emit_inc(c, RT_R9);
  rt_emit_jmp(c, loop);
}

// memcpy(dst, src, n): forward byte copy; returns dst.
void emit_memcpy(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  emit_copy_forward(c, done);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// memmove(dst, src, n): forward when dst is below src, else backward from the
// last byte, so overlapping ranges keep the source bytes; returns dst.
void emit_memmove(rt_code* c) {
  rt_label backward = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_cmp_rr(c, RT_RCX, RT_RDX);
  rt_emit_jcc(c, RT_CC_AE, backward);
  emit_copy_forward(c, done);
  rt_emit_bind(c, backward);                    // while (n) { --n; dst[n] = src[n]; }
  rt_emit_test(c, RT_R8);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_dec(c, RT_R8);
  rt_emit_load_u8(c, RT_R10, rt_mi(RT_RDX, RT_R8, 1));
  rt_emit_store_u8(c, rt_mi(RT_RCX, RT_R8, 1), RT_R10);
  rt_emit_jmp(c, backward);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// __chkstk: rax holds the size the caller is about to reserve. Reads one word
// at every 4 KiB step below the caller's stack pointer, in descending order,
// down to that pointer minus the size, so each guard page is hit in turn.
// Every register and rsp come back unchanged.
void emit_chkstk(rt_code* c) {
  rt_label probe = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_push(c, RT_RCX);
  rt_emit_push(c, RT_RAX);
  rt_emit_lea(c, RT_RCX, rt_m(RT_RSP, 24));      // caller's rsp: 2 pushes + return address
  rt_emit_sub_rr(c, RT_RCX, RT_RAX);             // lowest address the caller will use
  rt_emit_lea(c, RT_RAX, rt_m(RT_RSP, 24));
  rt_emit_bind(c, probe);
  rt_emit_sub_ri(c, RT_RAX, STACK_PAGE);
  rt_emit_cmp_rr(c, RT_RAX, RT_RCX);
  rt_emit_jcc(c, RT_CC_B, done);                 // below the limit: finished
  rt_emit_test_mr(c, rt_m(RT_RAX), RT_RAX);      // touch the page
  rt_emit_jmp(c, probe);
  rt_emit_bind(c, done);
  rt_emit_pop(c, RT_RAX);
  rt_emit_pop(c, RT_RCX);
  rt_emit_ret(c);
}

// __divdi3(a, b): signed quotient truncated toward zero. A divisor of -1 is
// a negation, so the most negative value divided by -1 wraps instead of
// faulting.
void emit_divdi3(rt_code* c) {
  rt_label by_minus_one = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_R8, RT_RDX);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_cmp_ri(c, RT_R8, -1);
  rt_emit_jcc(c, RT_CC_E, by_minus_one);
  rt_emit_cqo(c);
  rt_emit_idiv(c, RT_R8);
  rt_emit_ret(c);
  rt_emit_bind(c, by_minus_one);
  rt_emit_neg(c, RT_RAX);
  rt_emit_ret(c);
}

// __udivdi3(a, b): unsigned quotient.
void emit_udivdi3(rt_code* c) {
  rt_emit_mov_rr(c, RT_R8, RT_RDX);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_zero(c, RT_RDX);
  rt_emit_div(c, RT_R8);
  rt_emit_ret(c);
}

// __moddi3(a, b): signed remainder with the sign of a; any value modulo -1
// is 0 (no fault for the most negative value).
void emit_moddi3(rt_code* c) {
  rt_label by_minus_one = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_R8, RT_RDX);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_cmp_ri(c, RT_R8, -1);
  rt_emit_jcc(c, RT_CC_E, by_minus_one);
  rt_emit_cqo(c);
  rt_emit_idiv(c, RT_R8);
  rt_emit_mov_rr(c, RT_RAX, RT_RDX);
  rt_emit_ret(c);
  rt_emit_bind(c, by_minus_one);
  rt_emit_zero(c, RT_RAX);
  rt_emit_ret(c);
}

// __umoddi3(a, b): unsigned remainder.
void emit_umoddi3(rt_code* c) {
  rt_emit_mov_rr(c, RT_R8, RT_RDX);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_zero(c, RT_RDX);
  rt_emit_div(c, RT_R8);
  rt_emit_mov_rr(c, RT_RAX, RT_RDX);
  rt_emit_ret(c);
}

// The end of an allocating routine: returns HeapAlloc(GetProcessHeap(),
// flags, size) to its caller.
void emit_process_heap_alloc(rt_code* c, rt_reg size, i32 flags) {
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 8), size);   // the size into our home slot
  rt_emit_sub_ri(c, RT_RSP, 40);
  rt_emit_call_import(c, "GetProcessHeap");
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  if (flags) rt_emit_mov_ri(c, RT_RDX, flags);
  else rt_emit_zero(c, RT_RDX);
  rt_emit_load(c, RT_W64, RT_R8, rt_m(RT_RSP, 48));
  rt_emit_call_import(c, "HeapAlloc");
  rt_emit_add_ri(c, RT_RSP, 40);
  rt_emit_ret(c);
}

// bestof_heap_alloc(n): HeapAlloc(GetProcessHeap(), 0, n); the block is not
// cleared. The run time's own routines allocate here whichever malloc the
// program links.
void emit_heap_alloc_routine(rt_code* c) { emit_process_heap_alloc(c, RT_RCX, 0); }

// malloc(n) and free(p) of a program that links no C run-time DLL: the
// run time's process-heap routines.
void emit_malloc(rt_code* c) { rt_emit_jmp_sym(c, "bestof_heap_alloc"); }
void emit_c_free(rt_code* c) { rt_emit_jmp_sym(c, "bestof_heap_free"); }

// calloc(count, size): a zero-filled block of count * size bytes from the
// process heap (HEAP_ZERO_MEMORY), or null when the product overflows.
void emit_calloc(rt_code* c) {
  rt_label overflow = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_mul(c, RT_RDX);
  rt_emit_jcc(c, RT_CC_O, overflow);
  emit_process_heap_alloc(c, RT_RAX, 8);   // HEAP_ZERO_MEMORY
  rt_emit_bind(c, overflow);
  rt_emit_zero(c, RT_RAX);
  rt_emit_ret(c);
}

// realloc(p, n): malloc(n) for a null p; free(p) and null for n == 0;
// otherwise HeapReAlloc(GetProcessHeap(), 0, p, n), which keeps the block
// when it fails. Blocks of malloc, calloc and realloc all live on the
// process heap, so free and realloc accept each other's blocks.
void emit_realloc(rt_code* c) {
  rt_label resize = rt_emit_new_label(c);
  rt_label have_block = rt_emit_new_label(c);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_NE, have_block);
  rt_emit_mov_rr(c, RT_RCX, RT_RDX);
  rt_emit_jmp_sym(c, "bestof_heap_alloc");
  rt_emit_bind(c, have_block);
  rt_emit_test(c, RT_RDX);
  rt_emit_jcc(c, RT_CC_NE, resize);
  rt_emit_sub_ri(c, RT_RSP, 40);
  rt_emit_call_sym(c, "bestof_heap_free");
  rt_emit_add_ri(c, RT_RSP, 40);
  rt_emit_zero(c, RT_RAX);
  rt_emit_ret(c);
  rt_emit_bind(c, resize);
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 8), RT_RCX);
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 16), RT_RDX);
  rt_emit_sub_ri(c, RT_RSP, 40);
  rt_emit_call_import(c, "GetProcessHeap");
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_zero(c, RT_RDX);
  rt_emit_load(c, RT_W64, RT_R8, rt_m(RT_RSP, 48));
  rt_emit_load(c, RT_W64, RT_R9, rt_m(RT_RSP, 56));
  rt_emit_call_import(c, "HeapReAlloc");
  rt_emit_add_ri(c, RT_RSP, 40);
  rt_emit_ret(c);
}

// _strdup(s): a copy of s up to and with its NUL in a block of the process
// heap, which free and realloc take; null for a null s or when the heap
// fails. Not bestof_strdup: the BASIC run time replaces that routine with
// one whose texts lie inside a block of their own layout.
void emit_c_strdup(rt_code* c) {
  rt_label have_text = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_NE, have_text);
  rt_emit_zero(c, RT_RAX);
  rt_emit_ret(c);
  rt_emit_bind(c, have_text);
  const rt_reg saved[] = {RT_RBX, RT_RSI};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RSI, RT_RCX);          // source
  rt_emit_call_sym(c, "strlen");
  rt_emit_lea(c, RT_RBX, rt_m(RT_RAX, 1));    // its bytes and the NUL
  emit_heap_alloc(c, RT_RBX);
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_mov_rr(c, RT_RDX, RT_RSI);
  rt_emit_mov_rr(c, RT_R8, RT_RBX);
  rt_emit_call_sym(c, "memcpy");              // gives back the copy
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_heap_free(p) and bestof_str_free(p): null ignored, else HeapFree(GetProcessHeap(),
// 0, block). The block is p, or for a text of the BASIC run time (its header's
// check word matches, text_rules.h) the block the text lies in, so free takes
// those texts as bestof_str_free does. The header is read only where it lies
// in p's own page.
void emit_free(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_label plain = rt_emit_new_label(c);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_alu_ri(c, RT_AND, RT_W64, RT_RAX, TEXT_RULE_PAGE_MASK);
  rt_emit_cmp_ri(c, RT_RAX, TEXT_RULE_HEADER_SIZE);
  rt_emit_jcc(c, RT_CC_B, plain);
  rt_emit_load(c, RT_W64, RT_RAX, rt_m(RT_RCX, TEXT_RULE_LENGTH_AT));       // the length
  rt_emit_mov_ri(c, RT_RDX, static_cast<i64>(TEXT_RULE_HEAP_MAGIC));
  rt_emit_alu_rr(c, RT_XOR, RT_W64, RT_RAX, RT_RDX);
  rt_emit_alu_rr(c, RT_XOR, RT_W64, RT_RAX, RT_RCX);                        // its check word
  rt_emit_load(c, RT_W64, RT_RDX, rt_m(RT_RCX, TEXT_RULE_CHECK_AT));
  rt_emit_cmp_rr(c, RT_RAX, RT_RDX);
  rt_emit_jcc(c, RT_CC_NE, plain);
  rt_emit_load(c, RT_W64, RT_RDX, rt_m(RT_RCX, TEXT_RULE_HEAP_OFFSET_AT));
  rt_emit_sub_rr(c, RT_RCX, RT_RDX);                                        // the block's start
  rt_emit_bind(c, plain);
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 8), RT_RCX);
  rt_emit_sub_ri(c, RT_RSP, 40);
  rt_emit_call_import(c, "GetProcessHeap");
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_zero(c, RT_RDX);
  rt_emit_load(c, RT_W64, RT_R8, rt_m(RT_RSP, 48));
  rt_emit_call_import(c, "HeapFree");
  rt_emit_add_ri(c, RT_RSP, 40);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// ---- PILOT state ----

// bestof_pilot_text(text): remembers the text and writes it to standard
// output followed by CR LF (a T: line always ends its line; a null text
// reads as empty).
void emit_pilot_text(rt_code* c) {
  rt_frame frame = enter(c, 0);
  rt_emit_store_sym(c, RT_W64, "bestof__pilot_text_sink", RT_RCX);
  rt_emit_call_sym(c, "bestof_console_write_cstr");
  rt_emit_call_sym(c, "bestof_console_writeln");
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_pilot_last_text(): the stored text, or the empty text while none is stored.
void emit_pilot_last_text(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_emit_load_sym(c, RT_W64, RT_RAX, "bestof__pilot_text_sink");
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_NE, done);
  rt_emit_lea_sym(c, RT_RAX, "bestof__pilot_empty");
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// bestof_pilot_last_match(): the 32-bit match flag, zero-extended.
void emit_pilot_last_match(rt_code* c) {
  rt_emit_load_sym(c, RT_W32, RT_RAX, "bestof__pilot_match_flag");
  rt_emit_ret(c);
}

// bestof_pilot_set_match(v): flag = (low 32 bits of v) != 0.
void emit_pilot_set_match(rt_code* c) {
  rt_emit_zero(c, RT_RAX);
  rt_emit_test_rr(c, RT_W32, RT_RCX, RT_RCX);
  rt_emit_setcc(c, RT_CC_NE, RT_RAX);
  rt_emit_store_sym(c, RT_W32, "bestof__pilot_match_flag", RT_RAX);
  rt_emit_ret(c);
}

// ---- Strings ----

// bestof_strlen(s), strlen(s): bytes before the NUL; null gives 0.
void emit_strlen(rt_code* c) {
  rt_label loop = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_bind(c, loop);
  rt_emit_cmp_m8_imm(c, rt_mi(RT_RCX, RT_RAX, 1), 0);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_inc(c, RT_RAX);
  rt_emit_jmp(c, loop);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// bestof_str_cmp(a, b): both null 0; a null -1; b null 1; otherwise the
// difference of the first differing bytes (unsigned), 0 when equal.
void emit_str_cmp(rt_code* c) {
  rt_label a_present = rt_emit_new_label(c);
  rt_label both = rt_emit_new_label(c);
  rt_label loop = rt_emit_new_label(c);
  rt_label differ = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_NE, a_present);
  rt_emit_test(c, RT_RDX);
  rt_emit_jcc(c, RT_CC_E, done);              // both null: 0
  rt_emit_mov_ri(c, RT_RAX, -1);              // a null only
  rt_emit_ret(c);
  rt_emit_bind(c, a_present);
  rt_emit_test(c, RT_RDX);
  rt_emit_jcc(c, RT_CC_NE, both);
  rt_emit_mov_ri(c, RT_RAX, 1);               // b null only
  rt_emit_ret(c);
  rt_emit_bind(c, both);
  rt_emit_bind(c, loop);
  rt_emit_load_u8(c, RT_RAX, rt_m(RT_RCX));
  rt_emit_load_u8(c, RT_R8, rt_m(RT_RDX));
  rt_emit_alu_rr(c, RT_CMP, RT_W32, RT_RAX, RT_R8);
  rt_emit_jcc(c, RT_CC_NE, differ);
  rt_emit_test_rr(c, RT_W32, RT_RAX, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);              // equal up to the NUL: rax is 0
  rt_emit_inc(c, RT_RCX);
  rt_emit_inc(c, RT_RDX);
  rt_emit_jmp(c, loop);
  rt_emit_bind(c, differ);
  rt_emit_sub_rr(c, RT_RAX, RT_R8);           // both zero-extended: a signed 64-bit difference
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// bestof_str_copy_n(s, n): a fresh string of exactly n bytes of s and a NUL.
// A null s or a negative n count as 0 bytes.
void emit_str_copy_n(rt_code* c) {
  rt_label have_source = rt_emit_new_label(c);
  rt_label count_ok = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI, RT_RDI};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RSI, RT_RCX);          // source
  rt_emit_mov_rr(c, RT_RDI, RT_RDX);          // count
  rt_emit_test(c, RT_RSI);
  rt_emit_jcc(c, RT_CC_NE, have_source);
  rt_emit_zero(c, RT_RDI);
  rt_emit_bind(c, have_source);
  rt_emit_test(c, RT_RDI);
  rt_emit_jcc(c, RT_CC_NS, count_ok);
  rt_emit_zero(c, RT_RDI);
  rt_emit_bind(c, count_ok);
  rt_emit_lea(c, RT_RBX, rt_m(RT_RDI, 1));
  emit_heap_alloc(c, RT_RBX);                 // n + 1 bytes
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_mov_rr(c, RT_RBX, RT_RAX);
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_mov_rr(c, RT_RDX, RT_RSI);
  rt_emit_mov_rr(c, RT_R8, RT_RDI);
  rt_emit_call_sym(c, "memcpy");
  rt_emit_store_u8_imm(c, rt_mi(RT_RBX, RT_RDI, 1), 0);
  rt_emit_mov_rr(c, RT_RAX, RT_RBX);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// A routine of one text argument s that calls `target`(s, bestof_strlen(s)).
void emit_call_with_length(rt_code* c, const char* target) {
  const rt_reg saved[] = {RT_RBX};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_call_sym(c, "bestof_strlen");
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_mov_rr(c, RT_RDX, RT_RAX);
  rt_emit_call_sym(c, target);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_strdup(s): bestof_str_copy_n(s, bestof_strlen(s)).
void emit_strdup(rt_code* c) { emit_call_with_length(c, "bestof_str_copy_n"); }

// bestof_str_concat(a, b): a fresh string holding a then b. When the heap
// cannot give the block it raises run-time error 7 ("Out of memory"): an
// armed handler takes over, so the statement never stores a result; with
// none the result is null (the empty string) and ERR is 7.
void emit_str_concat(rt_code* c) {
  rt_label made = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI, RT_RDI, RT_R12, RT_R13};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RSI, RT_RCX);                   // a
  rt_emit_mov_rr(c, RT_RDI, RT_RDX);                   // b
  rt_emit_call_sym(c, "bestof_strlen");
  rt_emit_mov_rr(c, RT_R12, RT_RAX);                   // length of a
  rt_emit_mov_rr(c, RT_RCX, RT_RDI);
  rt_emit_call_sym(c, "bestof_strlen");
  rt_emit_mov_rr(c, RT_R13, RT_RAX);                   // length of b
  rt_emit_lea(c, RT_RBX, rt_mi(RT_R12, RT_R13, 1, 1));
  emit_heap_alloc(c, RT_RBX);
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_NE, made);
  rt_emit_mov_ri(c, RT_RCX, 7);
  rt_emit_call_sym(c, "bestof_throw");
  rt_emit_zero(c, RT_RAX);
  rt_emit_jmp(c, done);
  rt_emit_bind(c, made);
  rt_emit_mov_rr(c, RT_RBX, RT_RAX);
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_mov_rr(c, RT_RDX, RT_RSI);
  rt_emit_mov_rr(c, RT_R8, RT_R12);
  rt_emit_call_sym(c, "memcpy");
  rt_emit_lea(c, RT_RCX, rt_mi(RT_RBX, RT_R12, 1));
  rt_emit_mov_rr(c, RT_RDX, RT_RDI);
  rt_emit_mov_rr(c, RT_R8, RT_R13);
  rt_emit_call_sym(c, "memcpy");
  rt_emit_lea(c, RT_RAX, rt_mi(RT_R12, RT_R13, 1));
  rt_emit_store_u8_imm(c, rt_mi(RT_RBX, RT_RAX, 1), 0);
  rt_emit_mov_rr(c, RT_RAX, RT_RBX);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// Clamps rsi into 0..rax (signed): a negative count takes nothing, a count
// above the length takes everything.
void emit_clamp_count(rt_code* c) {
  rt_label not_negative = rt_emit_new_label(c);
  rt_label fits = rt_emit_new_label(c);
  rt_emit_test(c, RT_RSI);
  rt_emit_jcc(c, RT_CC_NS, not_negative);
  rt_emit_zero(c, RT_RSI);
  rt_emit_bind(c, not_negative);
  rt_emit_cmp_rr(c, RT_RSI, RT_RAX);
  rt_emit_jcc(c, RT_CC_LE, fits);
  rt_emit_mov_rr(c, RT_RSI, RT_RAX);
  rt_emit_bind(c, fits);
}

// bestof_str_left(s, n): the first n bytes, n clamped to 0..length.
void emit_str_left(rt_code* c) {
  const rt_reg saved[] = {RT_RBX, RT_RSI};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_mov_rr(c, RT_RSI, RT_RDX);
  rt_emit_call_sym(c, "bestof_strlen");
  emit_clamp_count(c);
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_mov_rr(c, RT_RDX, RT_RSI);
  rt_emit_call_sym(c, "bestof_str_copy_n");
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_str_right(s, n): the last n bytes, n clamped to 0..length.
void emit_str_right(rt_code* c) {
  const rt_reg saved[] = {RT_RBX, RT_RSI};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_mov_rr(c, RT_RSI, RT_RDX);
  rt_emit_call_sym(c, "bestof_strlen");
  emit_clamp_count(c);
  rt_emit_sub_rr(c, RT_RAX, RT_RSI);            // start = length - n
  rt_emit_lea(c, RT_RCX, rt_mi(RT_RBX, RT_RAX, 1));
  rt_emit_mov_rr(c, RT_RDX, RT_RSI);
  rt_emit_call_sym(c, "bestof_str_copy_n");
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_str_mid(s, start, count): 1-based start (1 or less: the first byte);
// a start beyond the end gives the empty string; a negative count or one
// longer than the rest takes the rest.
void emit_str_mid(rt_code* c) {
  rt_label start_ok = rt_emit_new_label(c);
  rt_label inside = rt_emit_new_label(c);
  rt_label count_ok = rt_emit_new_label(c);
  rt_label copy = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI, RT_RDI};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);            // s
  rt_emit_mov_rr(c, RT_RSI, RT_RDX);            // start
  rt_emit_mov_rr(c, RT_RDI, RT_R8);              // count
  rt_emit_call_sym(c, "bestof_strlen");
  rt_emit_cmp_ri(c, RT_RSI, 1);
  rt_emit_jcc(c, RT_CC_GE, start_ok);
  rt_emit_mov_ri(c, RT_RSI, 1);
  rt_emit_bind(c, start_ok);
  rt_emit_dec(c, RT_RSI);                       // 0-based offset
  rt_emit_cmp_rr(c, RT_RSI, RT_RAX);
  rt_emit_jcc(c, RT_CC_L, inside);
  rt_emit_zero(c, RT_RDI);                      // beyond the end: empty
  rt_emit_mov_rr(c, RT_RSI, RT_RAX);
  rt_emit_jmp(c, copy);
  rt_emit_bind(c, inside);
  rt_emit_sub_rr(c, RT_RAX, RT_RSI);            // bytes left from the start
  rt_emit_test(c, RT_RDI);
  rt_emit_jcc(c, RT_CC_S, count_ok);            // negative: take the rest
  rt_emit_cmp_rr(c, RT_RDI, RT_RAX);
  rt_emit_jcc(c, RT_CC_LE, copy);
  rt_emit_bind(c, count_ok);
  rt_emit_mov_rr(c, RT_RDI, RT_RAX);
  rt_emit_bind(c, copy);
  rt_emit_lea(c, RT_RCX, rt_mi(RT_RBX, RT_RSI, 1));
  rt_emit_mov_rr(c, RT_RDX, RT_RDI);
  rt_emit_call_sym(c, "bestof_str_copy_n");
  leave(c, frame);
  rt_emit_ret(c);
}

// A copy of s with the letters first..first+25 moved by `delta` (case change).
void emit_case_change(rt_code* c, u8 first, i32 delta) {
  rt_label loop = rt_emit_new_label(c);
  rt_label next = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_frame frame = enter(c, 0);
  rt_emit_call_sym(c, "bestof_strdup");
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_bind(c, loop);
  rt_emit_load_u8(c, RT_RDX, rt_m(RT_RCX));
  rt_emit_test_rr(c, RT_W32, RT_RDX, RT_RDX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_mov_rr32(c, RT_R8, RT_RDX);
  rt_emit_alu_ri(c, RT_SUB, RT_W32, RT_R8, first);
  rt_emit_alu_ri(c, RT_CMP, RT_W32, RT_R8, 25);
  rt_emit_jcc(c, RT_CC_A, next);                // not a letter of the range
  rt_emit_alu_ri(c, RT_ADD, RT_W32, RT_RDX, delta);
  rt_emit_store_u8(c, rt_m(RT_RCX), RT_RDX);
  rt_emit_bind(c, next);
  rt_emit_inc(c, RT_RCX);
  rt_emit_jmp(c, loop);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

void emit_str_ucase(rt_code* c) { emit_case_change(c, 'a', 'A' - 'a'); }
void emit_str_lcase(rt_code* c) { emit_case_change(c, 'A', 'a' - 'A'); }

// bestof_str_chr(c): a fresh two-byte string, the low byte of c and a NUL.
void emit_str_chr(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RSI, RT_RCX);
  rt_emit_mov_ri(c, RT_RBX, 2);
  emit_heap_alloc(c, RT_RBX);
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_store_u8(c, rt_m(RT_RAX), RT_RSI);
  rt_emit_store_u8_imm(c, rt_m(RT_RAX, 1), 0);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_str_repeat(n, c): n copies of the low byte of c; negative n gives "".
void emit_str_repeat(rt_code* c) {
  rt_label count_ok = rt_emit_new_label(c);
  rt_label loop = rt_emit_new_label(c);
  rt_label fill_done = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI, RT_RDI};
  rt_frame frame = enter(c, saved, 0);
  rt_emit_mov_rr(c, RT_RDI, RT_RCX);             // count
  rt_emit_mov_rr(c, RT_RSI, RT_RDX);             // character
  rt_emit_test(c, RT_RDI);
  rt_emit_jcc(c, RT_CC_NS, count_ok);
  rt_emit_zero(c, RT_RDI);
  rt_emit_bind(c, count_ok);
  rt_emit_lea(c, RT_RBX, rt_m(RT_RDI, 1));
  emit_heap_alloc(c, RT_RBX);
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_zero(c, RT_RCX);
  rt_emit_bind(c, loop);
  rt_emit_cmp_rr(c, RT_RCX, RT_RDI);
  rt_emit_jcc(c, RT_CC_AE, fill_done);
  rt_emit_store_u8(c, rt_mi(RT_RAX, RT_RCX, 1), RT_RSI);
  rt_emit_inc(c, RT_RCX);
  rt_emit_jmp(c, loop);
  rt_emit_bind(c, fill_done);
  rt_emit_store_u8_imm(c, rt_mi(RT_RAX, RT_RDI, 1), 0);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_str_trim, _ltrim, _rtrim: an unchanged copy (they continue in bestof_strdup).
void emit_str_trim(rt_code* c) { rt_emit_jmp_sym(c, "bestof_strdup"); }

// bestof_str_i64(v): a fresh string with the decimal text of v.
void emit_str_i64(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI, RT_RDI};
  rt_frame frame = enter(c, saved, 32);          // text buffer at [rsp+32, rsp+64)
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_lea(c, RT_R9, rt_m(RT_RSP, 64));
  emit_decimal_text(c);
  rt_emit_mov_rr(c, RT_RSI, RT_R9);              // first character
  rt_emit_lea(c, RT_RDI, rt_m(RT_RSP, 64));
  rt_emit_sub_rr(c, RT_RDI, RT_RSI);             // length
  rt_emit_lea(c, RT_RBX, rt_m(RT_RDI, 1));
  emit_heap_alloc(c, RT_RBX);
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_mov_rr(c, RT_RDX, RT_RSI);
  rt_emit_mov_rr(c, RT_R8, RT_RDI);
  rt_emit_call_sym(c, "memcpy");                 // returns the block
  rt_emit_store_u8_imm(c, rt_mi(RT_RAX, RT_RDI, 1), 0);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_str_replace, bestof_lset, bestof_rset, bestof_str_mid_assign:
// return the first argument; nothing else.
void emit_return_first(rt_code* c) {
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_ret(c);
}

// bestof_asc(s): the first byte, 0 for null or "".
void emit_asc(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_load_u8(c, RT_RAX, rt_m(RT_RCX));
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// bestof_asc_pos(s, pos): the byte at 1-based pos; 0 for null s, pos below 1
// or a pos beyond the end (the walk stops at the NUL, never reading past it).
void emit_asc_pos(rt_code* c) {
  rt_label loop = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_cmp_ri(c, RT_RDX, 1);
  rt_emit_jcc(c, RT_CC_L, done);
  rt_emit_bind(c, loop);
  rt_emit_load_u8(c, RT_RAX, rt_m(RT_RCX));
  rt_emit_test_rr(c, RT_W32, RT_RAX, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);                 // reached the NUL: 0
  rt_emit_dec(c, RT_RDX);
  rt_emit_jcc(c, RT_CC_E, done);                 // at the position
  rt_emit_inc(c, RT_RCX);
  rt_emit_jmp(c, loop);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// bestof_strcpy_n(dst, src, n): copies src up to its NUL or n - 1 bytes,
// always leaving a NUL within the first n bytes; n <= 0 or a null src
// writes nothing. Returns dst.
void emit_strcpy_n(rt_code* c) {
  rt_label loop = rt_emit_new_label(c);
  rt_label terminate = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_test(c, RT_R8);
  rt_emit_jcc(c, RT_CC_LE, done);
  rt_emit_test(c, RT_RDX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_dec(c, RT_R8);                         // room for n - 1 bytes before the NUL
  rt_emit_bind(c, loop);
  rt_emit_test(c, RT_R8);
  rt_emit_jcc(c, RT_CC_E, terminate);
  rt_emit_load_u8(c, RT_R9, rt_m(RT_RDX));
  rt_emit_store_u8(c, rt_m(RT_RCX), RT_R9);
  rt_emit_test_rr(c, RT_W32, RT_R9, RT_R9);
  rt_emit_jcc(c, RT_CC_E, done);                 // copied the NUL
  rt_emit_inc(c, RT_RCX);
  rt_emit_inc(c, RT_RDX);
  rt_emit_dec(c, RT_R8);
  rt_emit_jmp(c, loop);
  rt_emit_bind(c, terminate);
  rt_emit_store_u8_imm(c, rt_m(RT_RCX), 0);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// ---- Console ----

// bestof_console_write(p, len): WriteFile(GetStdHandle(-11), p, low 32 bits
// of len, &written, null); returns WriteFile's result. A null p writes
// nothing and gives 1.
void emit_console_write(rt_code* c) {
  rt_label write = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX, RT_RSI};
  rt_frame frame = enter(c, saved, 16);          // [rsp+32] 5th argument, [rsp+40] written
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_mov_rr(c, RT_RSI, RT_RDX);
  rt_emit_mov_ri(c, RT_RAX, 1);
  rt_emit_test(c, RT_RBX);
  rt_emit_jcc(c, RT_CC_NE, write);
  rt_emit_jmp(c, done);
  rt_emit_bind(c, write);
  rt_emit_mov_ri(c, RT_RCX, STD_OUTPUT_HANDLE);
  rt_emit_call_import(c, "GetStdHandle");
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_mov_rr(c, RT_RDX, RT_RBX);
  rt_emit_mov_rr32(c, RT_R8, RT_RSI);
  rt_emit_lea(c, RT_R9, rt_m(RT_RSP, 40));
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 32), 0);   // no OVERLAPPED
  rt_emit_call_import(c, "WriteFile");
  rt_emit_mov_rr32(c, RT_RAX, RT_RAX);           // the BOOL, zero-extended
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_console_write_cstr(s): writes s up to its NUL; null writes nothing.
void emit_console_write_cstr(rt_code* c) { emit_call_with_length(c, "bestof_console_write"); }

// bestof_console_write_i64(v): the decimal text of v, from a stack buffer.
void emit_console_write_i64(rt_code* c) {
  rt_frame frame = enter(c, 32);                 // text buffer at [rsp+32, rsp+64)
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_lea(c, RT_R9, rt_m(RT_RSP, 64));
  emit_decimal_text(c);
  rt_emit_mov_rr(c, RT_RCX, RT_R9);
  rt_emit_lea(c, RT_RDX, rt_m(RT_RSP, 64));
  rt_emit_sub_rr(c, RT_RDX, RT_R9);              // length
  rt_emit_call_sym(c, "bestof_console_write");
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_console_writeln(): writes CR LF.
void emit_console_writeln(rt_code* c) {
  rt_emit_lea_sym(c, RT_RCX, "bestof__newline");
  rt_emit_jmp_sym(c, "bestof_console_write_cstr");
}

// bestof_sleep_ms(ms): Sleep(low 32 bits of ms).
void emit_sleep_ms(rt_code* c) {
  rt_frame frame = enter(c, 0);
  rt_emit_mov_rr32(c, RT_RCX, RT_RCX);
  rt_emit_call_import(c, "Sleep");
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_waitkey(): reads one byte from standard input; the byte (0-255),
// or -1 when no byte came (end of input or a failed read).
void emit_waitkey(rt_code* c) {
  rt_frame frame = enter(c, 16);                 // [rsp+32] 5th argument, [rsp+40] byte, [rsp+44] read
  rt_emit_mov_ri(c, RT_RCX, STD_INPUT_HANDLE);
  rt_emit_call_import(c, "GetStdHandle");
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_lea(c, RT_RDX, rt_m(RT_RSP, 40));
  rt_emit_mov_ri(c, RT_R8, 1);
  rt_emit_lea(c, RT_R9, rt_m(RT_RSP, 44));
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 32), 0);
  rt_emit_store_imm(c, RT_W32, rt_m(RT_RSP, 44), 0);
  rt_emit_call_import(c, "ReadFile");
  rt_emit_mov_ri(c, RT_RCX, -1);
  rt_emit_load_u8(c, RT_RDX, rt_m(RT_RSP, 40));
  rt_emit_alu_ri(c, RT_CMP, RT_W32, RT_RAX, 0);  // ReadFile failed?
  rt_emit_cmov(c, RT_CC_E, RT_RDX, RT_RCX);
  rt_emit_load(c, RT_W32, RT_RAX, rt_m(RT_RSP, 44));
  rt_emit_test_rr(c, RT_W32, RT_RAX, RT_RAX);    // no byte delivered?
  rt_emit_cmov(c, RT_CC_E, RT_RDX, RT_RCX);
  rt_emit_mov_rr(c, RT_RAX, RT_RDX);
  leave(c, frame);
  rt_emit_ret(c);
}

// ---- Files ----

// bestof_fopen(name, mode): null name gives 0. INPUT (0) opens an existing
// file for reading; APPEND (2) opens or creates it with append-only access,
// so every write goes to the end; BINARY (3) and RANDOM (4) open or create it
// for reading and writing without truncating; OUTPUT (1) and every other mode
// create or truncate it for writing. Returns CreateFileA's handle (-1 on
// failure).
void emit_fopen(rt_code* c) {
  rt_label not_input = rt_emit_new_label(c);
  rt_label not_append = rt_emit_new_label(c);
  rt_label output = rt_emit_new_label(c);
  rt_label open = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_frame frame = enter(c, 24);                 // 5th, 6th and 7th arguments at [rsp+32..56)
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  // rdx = desired access, r10 = creation disposition
  rt_emit_cmp_ri(c, RT_RDX, MODE_INPUT);
  rt_emit_jcc(c, RT_CC_NE, not_input);
  rt_emit_mov_ri(c, RT_RDX, GENERIC_READ);
  rt_emit_mov_ri(c, RT_R10, OPEN_EXISTING);
  rt_emit_jmp(c, open);
  rt_emit_bind(c, not_input);
  rt_emit_cmp_ri(c, RT_RDX, MODE_APPEND);
  rt_emit_jcc(c, RT_CC_NE, not_append);
  rt_emit_mov_ri(c, RT_RDX, FILE_APPEND_DATA);
  rt_emit_mov_ri(c, RT_R10, OPEN_ALWAYS);
  rt_emit_jmp(c, open);
  rt_emit_bind(c, not_append);
  rt_emit_cmp_ri(c, RT_RDX, MODE_BINARY);
  rt_emit_jcc(c, RT_CC_L, output);
  rt_emit_cmp_ri(c, RT_RDX, MODE_RANDOM);
  rt_emit_jcc(c, RT_CC_G, output);
  rt_emit_mov_ri(c, RT_RDX, GENERIC_READ | GENERIC_WRITE);
  rt_emit_mov_ri(c, RT_R10, OPEN_ALWAYS);
  rt_emit_jmp(c, open);
  rt_emit_bind(c, output);
  rt_emit_mov_ri(c, RT_RDX, GENERIC_WRITE);
  rt_emit_mov_ri(c, RT_R10, CREATE_ALWAYS);
  rt_emit_bind(c, open);
  rt_emit_mov_ri(c, RT_R8, FILE_SHARE_READ_WRITE);
  rt_emit_zero(c, RT_R9);                        // no security attributes
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 32), RT_R10);
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 40), FILE_ATTRIBUTE_NORMAL);
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 48), 0);   // no template file
  rt_emit_call_import(c, "CreateFileA");
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_fclose(handle): handle 0 returns 0 at once; else CloseHandle's result.
void emit_fclose(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_frame frame = enter(c, 0);
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_call_import(c, "CloseHandle");
  rt_emit_mov_rr32(c, RT_RAX, RT_RAX);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_fprint_i64(handle, v): writes the decimal text of v to the file.
void emit_fprint_i64(rt_code* c) {
  const rt_reg saved[] = {RT_RBX};
  rt_frame frame = enter(c, saved, 48);  // [rsp+32] 5th argument, [rsp+40] written, text at [rsp+48, rsp+80)
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_mov_rr(c, RT_RAX, RT_RDX);
  rt_emit_lea(c, RT_R9, rt_m(RT_RSP, 80));
  emit_decimal_text(c);
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_mov_rr(c, RT_RDX, RT_R9);
  rt_emit_lea(c, RT_R8, rt_m(RT_RSP, 80));
  rt_emit_sub_rr(c, RT_R8, RT_R9);               // length
  rt_emit_lea(c, RT_R9, rt_m(RT_RSP, 40));
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 32), 0);
  rt_emit_call_import(c, "WriteFile");
  rt_emit_mov_rr32(c, RT_RAX, RT_RAX);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_seek64(handle, pos): moves nothing, returns pos.
void emit_seek64(rt_code* c) {
  rt_emit_mov_rr(c, RT_RAX, RT_RDX);
  rt_emit_ret(c);
}

// ---- Threads ----

// bestof_thread_create(function, parameter): CreateThread(null, 0, function,
// parameter, 0, &id); the handle or 0.
void emit_thread_create(rt_code* c) {
  rt_frame frame = enter(c, 24);                 // 5th, 6th arguments, thread id at [rsp+48]
  rt_emit_mov_rr(c, RT_R9, RT_RDX);
  rt_emit_mov_rr(c, RT_R8, RT_RCX);
  rt_emit_zero(c, RT_RDX);
  rt_emit_zero(c, RT_RCX);
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 32), 0);
  rt_emit_lea(c, RT_RAX, rt_m(RT_RSP, 48));
  rt_emit_store(c, RT_W64, rt_m(RT_RSP, 40), RT_RAX);
  rt_emit_call_import(c, "CreateThread");
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_thread_close(handle): 0 when CloseHandle succeeds, -1 when it fails.
void emit_thread_close(rt_code* c) {
  rt_frame frame = enter(c, 0);
  rt_emit_call_import(c, "CloseHandle");
  rt_emit_zero(c, RT_RCX);
  rt_emit_test_rr(c, RT_W32, RT_RAX, RT_RAX);
  rt_emit_mov_ri(c, RT_RAX, -1);                 // mov leaves the flags alone
  rt_emit_cmov(c, RT_CC_NE, RT_RAX, RT_RCX);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_thread_status(handle): 1 when the thread has ended, else 0.
void emit_thread_status(rt_code* c) {
  rt_frame frame = enter(c, 0);
  rt_emit_zero(c, RT_RDX);                       // wait 0 ms
  rt_emit_call_import(c, "WaitForSingleObject");
  rt_emit_zero(c, RT_RCX);
  rt_emit_test_rr(c, RT_W32, RT_RAX, RT_RAX);    // WAIT_OBJECT_0
  rt_emit_setcc(c, RT_CC_E, RT_RCX);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  leave(c, frame);
  rt_emit_ret(c);
}

// ---- Math on the x87 unit (double in xmm0, result in xmm0) ----

// Moves xmm0 onto the x87 stack through our home slot [rsp+8].
void emit_x87_load_arg(rt_code* c) {
  rt_emit_movsd_mx(c, rt_m(RT_RSP, 8), RT_XMM0);
  rt_emit_fld_m64(c, rt_m(RT_RSP, 8));
}

// Pops st(0) into xmm0 through the home slot.
void emit_x87_return(rt_code* c) {
  rt_emit_fstp_m64(c, rt_m(RT_RSP, 8));
  rt_emit_movsd_xm(c, RT_XMM0, rt_m(RT_RSP, 8));
  rt_emit_ret(c);
}

void emit_sin(rt_code* c) {
  emit_x87_load_arg(c);
  rt_emit_x87(c, RT_FSIN);
  emit_x87_return(c);
}

void emit_cos(rt_code* c) {
  emit_x87_load_arg(c);
  rt_emit_x87(c, RT_FCOS);
  emit_x87_return(c);
}

void emit_sqr(rt_code* c) {
  emit_x87_load_arg(c);
  rt_emit_x87(c, RT_FSQRT);                      // negative: NaN
  emit_x87_return(c);
}

void emit_tan(rt_code* c) {
  emit_x87_load_arg(c);
  rt_emit_x87(c, RT_FPTAN);                      // pushes 1.0 above the tangent
  rt_emit_x87(c, RT_FSTP_ST0);
  emit_x87_return(c);
}

void emit_atn(rt_code* c) {
  emit_x87_load_arg(c);
  rt_emit_x87(c, RT_FLD1);
  rt_emit_x87(c, RT_FPATAN);                     // atan(x / 1)
  emit_x87_return(c);
}

// bestof_exp(x): t = x*log2(e); n = round(t); 2^(t-n) by f2xm1 plus 1, scaled
// exactly by 2^n. Arguments beyond +-100000 are clamped first (the result is
// already infinity or 0 there), so infinite inputs give +inf and 0, not NaN.
// The unit computes with its 64-bit significand for this (the process
// starts it rounding every result to 53 bits, which would cut t's fraction
// short by its ten integer bits: e^700 would be 256 units of the last
// place off); the caller's control word is put back before the result is
// rounded once, to a double, as it is stored.
void emit_exp(rt_code* c) {
  rt_label below_max = rt_emit_new_label(c);
  rt_label above_min = rt_emit_new_label(c);
  rt_emit_mov_ri(c, RT_RAX, double_bits(100000.0));
  rt_emit_movq_xr(c, RT_XMM1, RT_RAX);
  rt_emit_ucomisd(c, RT_XMM0, RT_XMM1);
  rt_emit_jcc(c, RT_CC_BE, below_max);           // x <= max, or NaN
  rt_emit_movq_xr(c, RT_XMM0, RT_RAX);
  rt_emit_bind(c, below_max);
  rt_emit_mov_ri(c, RT_RAX, double_bits(-100000.0));
  rt_emit_movq_xr(c, RT_XMM1, RT_RAX);
  rt_emit_ucomisd(c, RT_XMM1, RT_XMM0);
  rt_emit_jcc(c, RT_CC_BE, above_min);           // min <= x, or NaN
  rt_emit_movq_xr(c, RT_XMM0, RT_RAX);
  rt_emit_bind(c, above_min);
  emit_x87_load_arg(c);                          // st0 = x
  rt_emit_fnstcw(c, rt_m(RT_RSP, 16));           // the caller's control word
  rt_emit_load(c, RT_W32, RT_RAX, rt_m(RT_RSP, 16));
  rt_emit_alu_ri(c, RT_OR, RT_W32, RT_RAX, 0x300);  // precision control: 64 bits
  rt_emit_store(c, RT_W32, rt_m(RT_RSP, 24), RT_RAX);
  rt_emit_fldcw(c, rt_m(RT_RSP, 24));
  rt_emit_x87(c, RT_FLDL2E);
  rt_emit_x87(c, RT_FMULP);                      // st0 = t
  rt_emit_x87(c, RT_FLD_ST0);
  rt_emit_x87(c, RT_FRNDINT);                    // st0 = n, st1 = t
  rt_emit_x87(c, RT_FXCH_ST1);
  rt_emit_x87(c, RT_FSUB_ST1);                   // st0 = f = t - n, st1 = n
  rt_emit_x87(c, RT_F2XM1);
  rt_emit_x87(c, RT_FLD1);
  rt_emit_x87(c, RT_FADDP);                      // st0 = 2^f
  rt_emit_x87(c, RT_FSCALE);                     // st0 = 2^f * 2^n
  rt_emit_x87(c, RT_FSTP_ST1);                   // drop n
  rt_emit_fldcw(c, rt_m(RT_RSP, 16));            // the caller's control word again
  emit_x87_return(c);
}

// bestof_log(x): ln 2 * log2(x); 0 gives -inf, a negative x gives 0.0, a NaN
// stays NaN. The result's bit pattern is also returned in rax.
void emit_log(rt_code* c) {
  rt_label not_negative = rt_emit_new_label(c);
  rt_emit_zero(c, RT_RAX);
  rt_emit_movq_xr(c, RT_XMM1, RT_RAX);
  rt_emit_ucomisd(c, RT_XMM1, RT_XMM0);
  rt_emit_jcc(c, RT_CC_BE, not_negative);        // 0 <= x, or NaN
  rt_emit_movq_xr(c, RT_XMM0, RT_RAX);           // negative: 0.0
  rt_emit_ret(c);
  rt_emit_bind(c, not_negative);
  rt_emit_x87(c, RT_FLDLN2);
  emit_x87_load_arg(c);
  rt_emit_x87(c, RT_FYL2X);                      // ln2 * log2(x)
  rt_emit_fstp_m64(c, rt_m(RT_RSP, 8));
  rt_emit_movsd_xm(c, RT_XMM0, rt_m(RT_RSP, 8));
  rt_emit_load(c, RT_W64, RT_RAX, rt_m(RT_RSP, 8));
  rt_emit_ret(c);
}

// ---- Raw-bit doubles (patterns in rcx, rdx; result in rax) ----

void emit_f64_arith(rt_code* c, rt_sse_op op) {
  rt_emit_movq_xr(c, RT_XMM0, RT_RCX);
  rt_emit_movq_xr(c, RT_XMM1, RT_RDX);
  rt_emit_sse_rr(c, op, RT_XMM0, RT_XMM1);
  rt_emit_movq_rx(c, RT_RAX, RT_XMM0);
  rt_emit_ret(c);
}

void emit_f64_add(rt_code* c) { emit_f64_arith(c, RT_ADDSD); }
void emit_f64_sub(rt_code* c) { emit_f64_arith(c, RT_SUBSD); }
void emit_f64_mul(rt_code* c) { emit_f64_arith(c, RT_MULSD); }
void emit_f64_div(rt_code* c) { emit_f64_arith(c, RT_DIVSD); }

// Comparisons: IEEE results, so a NaN operand makes every comparison false
// except "not equal". ucomisd sets ZF, PF and CF all to 1 for unordered.
// lt/le compare (b, a) so that "above" stays false for NaN.
void emit_f64_compare(rt_code* c, bool swap, rt_cond cond) {
  rt_emit_movq_xr(c, RT_XMM0, RT_RCX);
  rt_emit_movq_xr(c, RT_XMM1, RT_RDX);
  rt_emit_zero(c, RT_RAX);
  if (swap) rt_emit_ucomisd(c, RT_XMM1, RT_XMM0);
  else rt_emit_ucomisd(c, RT_XMM0, RT_XMM1);
  rt_emit_setcc(c, cond, RT_RAX);
  rt_emit_ret(c);
}

void emit_f64_eq(rt_code* c) {
  rt_emit_movq_xr(c, RT_XMM0, RT_RCX);
  rt_emit_movq_xr(c, RT_XMM1, RT_RDX);
  rt_emit_zero(c, RT_RAX);
  rt_emit_zero(c, RT_RCX);
  rt_emit_ucomisd(c, RT_XMM0, RT_XMM1);
  rt_emit_setcc(c, RT_CC_E, RT_RAX);
  rt_emit_setcc(c, RT_CC_NP, RT_RCX);            // ordered
  rt_emit_alu_rr(c, RT_AND, RT_W32, RT_RAX, RT_RCX);
  rt_emit_ret(c);
}

void emit_f64_ne(rt_code* c) {
  rt_emit_movq_xr(c, RT_XMM0, RT_RCX);
  rt_emit_movq_xr(c, RT_XMM1, RT_RDX);
  rt_emit_zero(c, RT_RAX);
  rt_emit_zero(c, RT_RCX);
  rt_emit_ucomisd(c, RT_XMM0, RT_XMM1);
  rt_emit_setcc(c, RT_CC_NE, RT_RAX);
  rt_emit_setcc(c, RT_CC_P, RT_RCX);             // unordered
  rt_emit_alu_rr(c, RT_OR, RT_W32, RT_RAX, RT_RCX);
  rt_emit_ret(c);
}

void emit_f64_lt(rt_code* c) { emit_f64_compare(c, true, RT_CC_A); }
void emit_f64_le(rt_code* c) { emit_f64_compare(c, true, RT_CC_AE); }
void emit_f64_gt(rt_code* c) { emit_f64_compare(c, false, RT_CC_A); }
void emit_f64_ge(rt_code* c) { emit_f64_compare(c, false, RT_CC_AE); }

void emit_i64_to_f64(rt_code* c) {
  rt_emit_cvtsi2sd(c, RT_XMM0, RT_RCX);
  rt_emit_movq_rx(c, RT_RAX, RT_XMM0);
  rt_emit_ret(c);
}

// Truncation toward zero; cvttsd2si gives 0x8000000000000000 for a NaN or a
// value outside the i64 range.
void emit_f64_to_i64(rt_code* c) {
  rt_emit_movq_xr(c, RT_XMM0, RT_RCX);
  rt_emit_cvttsd2si(c, RT_RAX, RT_XMM0);
  rt_emit_ret(c);
}

// Rounding to an integer with SSE2 only, exact whatever the MXCSR rounding
// mode. The pattern x in rcx is truncated to t (cvttsd2si: a NaN or a value
// outside the i64 range gives INT64_MIN, which is returned as it is); the
// fraction f = x - t is then exact (t has no more significant bits than x),
// lies in (-1, 1) and carries x's sign, and it decides the step from t:
// -2.5 gives t = -2, f = -0.5, so floor steps to -3 and ceil stays at -2.
enum class rounding { nearest_even, down, up };

void emit_rounding(rt_code* c, rounding mode) {
  rt_label done = rt_emit_new_label(c), step_up = rt_emit_new_label(c), step_down = rt_emit_new_label(c);
  rt_emit_movq_xr(c, RT_XMM0, RT_RCX);
  rt_emit_cvttsd2si(c, RT_RAX, RT_XMM0);
  rt_emit_mov_ri(c, RT_RDX, static_cast<i64>(0x8000000000000000ull));  // INT64_MIN
  rt_emit_cmp_rr(c, RT_RAX, RT_RDX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_cvtsi2sd(c, RT_XMM1, RT_RAX);
  rt_emit_sse_rr(c, RT_SUBSD, RT_XMM0, RT_XMM1);  // xmm0 = f
  // Compares f with the double of bit pattern `limit`.
  auto compare_fraction = [c](u64 limit) {
    rt_emit_mov_ri(c, RT_RDX, static_cast<i64>(limit));
    rt_emit_movq_xr(c, RT_XMM1, RT_RDX);
    rt_emit_ucomisd(c, RT_XMM0, RT_XMM1);
  };
  if (mode == rounding::nearest_even) {
    // f beyond 0.5 or -0.5 steps away from zero; f at exactly one of them
    // steps only an odd t, to its even neighbour; anything else leaves t.
    auto half = [&](u64 limit, rt_cond beyond, rt_cond within, rt_label step, rt_label otherwise) {
      compare_fraction(limit);
      rt_emit_jcc(c, beyond, step);
      rt_emit_jcc(c, within, otherwise);
      rt_emit_mov_rr(c, RT_RDX, RT_RAX);
      rt_emit_alu_ri(c, RT_AND, RT_W32, RT_RDX, 1);
      rt_emit_jcc(c, RT_CC_NE, step);
      rt_emit_jmp(c, done);
    };
    rt_label below_half = rt_emit_new_label(c);
    half(0x3FE0000000000000ull, RT_CC_A, RT_CC_B, step_up, below_half);  // 0.5
    rt_emit_bind(c, below_half);
    half(0xBFE0000000000000ull, RT_CC_B, RT_CC_A, step_down, done);  // -0.5
  } else {
    compare_fraction(0);  // 0.0
    rt_emit_jcc(c, mode == rounding::down ? RT_CC_B : RT_CC_A, mode == rounding::down ? step_down : step_up);
    rt_emit_jmp(c, done);
  }
  rt_emit_bind(c, step_up);
  rt_emit_inc(c, RT_RAX);
  rt_emit_jmp(c, done);
  rt_emit_bind(c, step_down);
  rt_emit_dec(c, RT_RAX);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

void emit_fix(rt_code* c) { emit_f64_to_i64(c); }                      // toward zero
void emit_round(rt_code* c) { emit_rounding(c, rounding::nearest_even); }  // nearest, ties to even
void emit_ceil(rt_code* c) { emit_rounding(c, rounding::up); }          // toward +inf
void emit_floor(rt_code* c) { emit_rounding(c, rounding::down); }       // toward -inf

// ---- Small integer routines ----

void emit_min(rt_code* c) {
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_cmp_rr(c, RT_RDX, RT_RCX);
  rt_emit_cmov(c, RT_CC_L, RT_RAX, RT_RDX);      // b < a: b
  rt_emit_ret(c);
}

void emit_max(rt_code* c) {
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_cmp_rr(c, RT_RDX, RT_RCX);
  rt_emit_cmov(c, RT_CC_G, RT_RAX, RT_RDX);      // b > a: b
  rt_emit_ret(c);
}

// bestof_rnd(x): the upper 32 bits of x.
void emit_rnd(rt_code* c) {
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_shr_ri(c, RT_RAX, 32);
  rt_emit_ret(c);
}

void emit_return_nothing(rt_code* c) { rt_emit_ret(c); }

void emit_return_zero(rt_code* c) {
  rt_emit_zero(c, RT_RAX);
  rt_emit_ret(c);
}

void emit_return_one(rt_code* c) {
  rt_emit_mov_ri(c, RT_RAX, 1);
  rt_emit_ret(c);
}

// bestof_process_get_priority(): NORMAL_PRIORITY_CLASS.
void emit_return_normal_priority(rt_code* c) {
  rt_emit_mov_ri(c, RT_RAX, 32);
  rt_emit_ret(c);
}

// bestof_array_sort_i64(data, count): stable insertion sort, ascending by
// signed value.
void emit_array_sort_i64(rt_code* c) {
  rt_label outer = rt_emit_new_label(c);
  rt_label inner = rt_emit_new_label(c);
  rt_label place = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  rt_emit_cmp_ri(c, RT_RDX, 1);
  rt_emit_jcc(c, RT_CC_LE, done);
  rt_emit_mov_ri(c, RT_R8, 1);                          // i
  rt_emit_bind(c, outer);
  rt_emit_cmp_rr(c, RT_R8, RT_RDX);
  rt_emit_jcc(c, RT_CC_GE, done);
  rt_emit_load(c, RT_W64, RT_R9, rt_mi(RT_RCX, RT_R8, 8));     // key = data[i]
  rt_emit_mov_rr(c, RT_R10, RT_R8);                     // hole
  rt_emit_bind(c, inner);
  rt_emit_test(c, RT_R10);
  rt_emit_jcc(c, RT_CC_E, place);
  rt_emit_load(c, RT_W64, RT_R11, rt_mi(RT_RCX, RT_R10, 8, -8));   // data[hole - 1]
  rt_emit_cmp_rr(c, RT_R11, RT_R9);
  rt_emit_jcc(c, RT_CC_LE, place);                      // not greater: stop
  rt_emit_store(c, RT_W64, rt_mi(RT_RCX, RT_R10, 8), RT_R11);
  rt_emit_dec(c, RT_R10);
  rt_emit_jmp(c, inner);
  rt_emit_bind(c, place);
  rt_emit_store(c, RT_W64, rt_mi(RT_RCX, RT_R10, 8), RT_R9);
  rt_emit_inc(c, RT_R8);
  rt_emit_jmp(c, outer);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// ---- VARIANT basics ----

// bestof_variant_init(): a zero-filled 16-byte block (type 0, empty), or null.
void emit_variant_init(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_frame frame = enter(c, 0);
  rt_emit_mov_ri(c, RT_RCX, 16);
  rt_emit_call_sym(c, "bestof_heap_alloc");
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RAX), 0);
  rt_emit_store_imm(c, RT_W64, rt_m(RT_RAX, VARIANT_VALUE), 0);
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

// bestof_variant_clear(v): frees the block itself (null ignored).
void emit_variant_clear(rt_code* c) { rt_emit_jmp_sym(c, "bestof_heap_free"); }

// bestof_variant_to_double(v): the value field read as a double; 0.0 for null.
void emit_variant_to_double(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_load(c, RT_W64, RT_RAX, rt_m(RT_RCX, VARIANT_VALUE));
  rt_emit_bind(c, done);
  rt_emit_movq_xr(c, RT_XMM0, RT_RAX);
  rt_emit_ret(c);
}

// bestof_variant_vt(v): the type code; 0 for null.
void emit_variant_vt(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_load_u16(c, RT_RAX, rt_m(RT_RCX));
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// bestof_variant_set_double(v, bits): value = bits, type = double; returns v.
// A null v is left alone.
void emit_variant_set_double(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_emit_mov_rr(c, RT_RAX, RT_RCX);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_store(c, RT_W64, rt_m(RT_RCX, VARIANT_VALUE), RT_RDX);
  rt_emit_store_u16_imm(c, rt_m(RT_RCX), VARIANT_DOUBLE);
  rt_emit_bind(c, done);
  rt_emit_ret(c);
}

// bestof_object_nullcheck(p): 1 when p is not null.
void emit_object_nullcheck(rt_code* c) {
  rt_emit_zero(c, RT_RAX);
  rt_emit_test(c, RT_RCX);
  rt_emit_setcc(c, RT_CC_NE, RT_RAX);
  rt_emit_ret(c);
}

// ---- Error handlers (TRY / ON ERROR) ----
//
// bestof_try_enter(tag, kept) works like setjmp: it records its caller's
// stack pointer, return address and nonvolatile registers in a jump record
// (tag 0: the frame's ON ERROR handler, else a TRY's, which the tag names,
// with a word it keeps for its CATCH) and returns 0;
// bestof_throw(n) makes that bestof_try_enter return a second time, with n.
// The records themselves (two stacks of them per thread) and the error
// state belong to the BASIC run-time object, which defines the helpers
// bestof__rt_try_push, bestof__rt_try_depth, bestof__rt_try_restore,
// bestof__rt_try_leave, bestof__rt_on_error_off and bestof__rt_throw_find;
// the fallbacks below
// stand in for them when that object is not linked, so that no handler is
// ever armed.
//
// Jump record layout (240 bytes):
//   0 stack pointer of the caller after the return   8 return address
//   16 rbx, 24 rbp, 32 rsi, 40 rdi, 48 r12, 56 r13, 64 r14, 72 r15
//   80 xmm6 ... xmm15, 16 bytes each
constexpr i32 JUMP_SP = 0;
constexpr i32 JUMP_IP = 8;
constexpr i32 JUMP_GPR = 16;
constexpr i32 JUMP_XMM = 80;
constexpr rt_reg JUMP_SAVED_GPRS[] = {RT_RBX, RT_RBP, RT_RSI, RT_RDI, RT_R12, RT_R13, RT_R14, RT_R15};

// bestof_try_enter(tag, kept): rax = bestof__rt_try_push(caller's sp, tag,
// kept); a null record (no memory, or no run-time object) arms nothing.
// Returns 0.
void emit_try_enter(rt_code* c) {
  rt_label done = rt_emit_new_label(c);
  rt_emit_sub_ri(c, RT_RSP, 40);                     // home area; rsp 16-byte aligned
  rt_emit_mov_rr(c, RT_R8, RT_RDX);                  // the kept word
  rt_emit_mov_rr(c, RT_RDX, RT_RCX);                 // the tag
  rt_emit_lea(c, RT_RCX, rt_m(RT_RSP, 48));          // the caller's rsp once we return
  rt_emit_call_sym(c, "bestof__rt_try_push");        // keeps the nonvolatile registers
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, done);
  rt_emit_lea(c, RT_RCX, rt_m(RT_RSP, 48));
  rt_emit_store(c, RT_W64, rt_m(RT_RAX, JUMP_SP), RT_RCX);
  rt_emit_load(c, RT_W64, RT_RCX, rt_m(RT_RSP, 40));  // return address
  rt_emit_store(c, RT_W64, rt_m(RT_RAX, JUMP_IP), RT_RCX);
  for (u32 i = 0; i < std::size(JUMP_SAVED_GPRS); ++i)
    rt_emit_store(c, RT_W64, rt_m(RT_RAX, JUMP_GPR + 8 * static_cast<i32>(i)), JUMP_SAVED_GPRS[i]);
  for (u8 x = 6; x <= 15; ++x)
    rt_emit_movups_mx(c, rt_m(RT_RAX, JUMP_XMM + 16 * (x - 6)), static_cast<rt_xmm>(x));
  rt_emit_bind(c, done);
  rt_emit_zero(c, RT_RAX);
  rt_emit_add_ri(c, RT_RSP, 40);
  rt_emit_ret(c);
}

// A tail call of `helper` with the caller's stack pointer (the one before
// the call that reached here) in `argument`.
void emit_tail_call_with_caller_sp(rt_code* c, rt_reg argument, const char* helper) {
  rt_emit_lea(c, argument, rt_m(RT_RSP, 8));
  rt_emit_jmp_sym(c, helper);
}

// bestof_try_depth(), bestof_on_error_off(): the stack pointer is their
// helper's first argument; bestof_try_restore(depth) and
// bestof_try_leave(tag): its second.
void emit_try_depth(rt_code* c) { emit_tail_call_with_caller_sp(c, RT_RCX, "bestof__rt_try_depth"); }
void emit_on_error_off(rt_code* c) { emit_tail_call_with_caller_sp(c, RT_RCX, "bestof__rt_on_error_off"); }
void emit_try_restore(rt_code* c) { emit_tail_call_with_caller_sp(c, RT_RDX, "bestof__rt_try_restore"); }
void emit_try_leave(rt_code* c) { emit_tail_call_with_caller_sp(c, RT_RDX, "bestof__rt_try_leave"); }

// bestof_throw(n): sets the error state and finds the innermost armed
// record (bestof__rt_throw_find(n, caller's sp)); with one, restores its
// registers and returns n from its bestof_try_enter; with none, returns.
void emit_throw(rt_code* c) {
  rt_label none = rt_emit_new_label(c);
  rt_emit_push(c, RT_RBX);
  rt_emit_sub_ri(c, RT_RSP, 32);
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_lea(c, RT_RDX, rt_m(RT_RSP, 48));          // the caller's rsp once we return
  rt_emit_call_sym(c, "bestof__rt_throw_find");
  rt_emit_test(c, RT_RAX);
  rt_emit_jcc(c, RT_CC_E, none);
  rt_emit_mov_rr(c, RT_RCX, RT_RAX);
  rt_emit_mov_rr(c, RT_RAX, RT_RBX);                 // the second result of bestof_try_enter
  for (u8 x = 6; x <= 15; ++x)
    rt_emit_movups_xm(c, static_cast<rt_xmm>(x), rt_m(RT_RCX, JUMP_XMM + 16 * (x - 6)));
  for (u32 i = 0; i < std::size(JUMP_SAVED_GPRS); ++i)
    rt_emit_load(c, RT_W64, JUMP_SAVED_GPRS[i], rt_m(RT_RCX, JUMP_GPR + 8 * static_cast<i32>(i)));
  rt_emit_load(c, RT_W64, RT_RDX, rt_m(RT_RCX, JUMP_IP));
  rt_emit_load(c, RT_W64, RT_RSP, rt_m(RT_RCX, JUMP_SP));
  rt_emit_jmp_reg(c, RT_RDX);
  rt_emit_bind(c, none);
  rt_emit_add_ri(c, RT_RSP, 32);
  rt_emit_pop(c, RT_RBX);
  rt_emit_ret(c);
}

// bestof_stack_overflow: where a compiled routine's stack check jumps, at
// its entry, when its frame would not fit on the thread's stack. It stands
// in for the routine: raises error 28 "Out of stack space" (a handler
// armed further out takes it and never comes back here) and returns 0, as
// an integer and as a float, to the routine's caller.
void emit_stack_overflow(rt_code* c) {
  rt_emit_sub_ri(c, RT_RSP, 40);                     // home area; rsp 16-byte aligned
  rt_emit_mov_ri(c, RT_RCX, 28);
  rt_emit_call_sym(c, "bestof_throw");
  rt_emit_add_ri(c, RT_RSP, 40);
  rt_emit_zero(c, RT_RAX);
  rt_emit_movq_xr(c, RT_XMM0, RT_RAX);
  rt_emit_ret(c);
}

// The code of ":intrinsics:", in emission order. Entries with no emitter are
// jump thunks through the import slot of the KERNEL32 function of that name.
constexpr rt_routine INTRINSICS[] = {
    {"memset", emit_memset},
    {"memcpy", emit_memcpy},
    {"memmove", emit_memmove},
    {"__chkstk", emit_chkstk},
    {"__divdi3", emit_divdi3},
    {"__udivdi3", emit_udivdi3},
    {"__moddi3", emit_moddi3},
    {"__umoddi3", emit_umoddi3},
    {"bestof_pilot_text", emit_pilot_text},
    {"bestof_pilot_last_text", emit_pilot_last_text},
    {"bestof_pilot_last_match", emit_pilot_last_match},
    {"bestof_pilot_set_match", emit_pilot_set_match},
    {"bestof_strlen", emit_strlen},
    {"strlen", emit_strlen},
    {"bestof_str_cmp", emit_str_cmp},
    {"bestof_thread_create", emit_thread_create},
    {"bestof_thread_close", emit_thread_close},
    {"bestof_thread_close_result", rt_routines_emit_thread_close_result},
    {"bestof_thread_status", emit_thread_status},
    {"bestof_str_copy_n", emit_str_copy_n},
    {"bestof_strdup", emit_strdup},
    {"bestof_str_concat", emit_str_concat},
    {"bestof_str_left", emit_str_left},
    {"bestof_str_right", emit_str_right},
    {"bestof_str_mid", emit_str_mid},
    {"bestof_str_ucase", emit_str_ucase},
    {"bestof_str_lcase", emit_str_lcase},
    {"bestof_str_chr", emit_str_chr},
    {"bestof_str_repeat", emit_str_repeat},
    {"bestof_str_free", emit_free},
    {"bestof_heap_free", emit_free},
    {"bestof_str_trim", emit_str_trim},
    {"bestof_str_ltrim", emit_str_trim},
    {"bestof_str_rtrim", emit_str_trim},
    {"bestof_str_i64", emit_str_i64},
    {"bestof_console_write", emit_console_write},
    {"bestof_console_write_cstr", emit_console_write_cstr},
    {"bestof_console_write_i64", emit_console_write_i64},
    {"bestof_console_writeln", emit_console_writeln},
    {"bestof_sleep_ms", emit_sleep_ms},
    {"bestof_waitkey", emit_waitkey},
    {"bestof_sin", emit_sin},
    {"bestof_cos", emit_cos},
    {"bestof_sqr", emit_sqr},
    {"bestof_tan", emit_tan},
    {"bestof_exp", emit_exp},
    {"bestof_log", emit_log},
    {"bestof_atn", emit_atn},
    {"bestof_heap_alloc", emit_heap_alloc_routine},
    {"GetStdHandle", nullptr},
    {"WriteFile", nullptr},
    {"ReadFile", nullptr},
    {"Sleep", nullptr},
    {"ExitProcess", nullptr},
    {"GetProcessHeap", nullptr},
    {"HeapAlloc", nullptr},
    {"HeapReAlloc", nullptr},
    {"HeapFree", nullptr},
    {"CreateFileA", nullptr},
    {"CreateFileW", nullptr},
    {"CloseHandle", nullptr},
    {"GetLastError", nullptr},
    {"CreateThread", nullptr},
    {"WaitForSingleObject", nullptr},
    {"GetExitCodeThread", nullptr},
    {"__bestof_f64_add", emit_f64_add},
    {"__bestof_f64_sub", emit_f64_sub},
    {"__bestof_f64_mul", emit_f64_mul},
    {"__bestof_f64_div", emit_f64_div},
    {"__bestof_f64_eq", emit_f64_eq},
    {"__bestof_f64_ne", emit_f64_ne},
    {"__bestof_f64_lt", emit_f64_lt},
    {"__bestof_f64_le", emit_f64_le},
    {"__bestof_f64_gt", emit_f64_gt},
    {"__bestof_f64_ge", emit_f64_ge},
    {"__bestof_i64_to_f64", emit_i64_to_f64},
    {"__bestof_f64_to_i64", emit_f64_to_i64},
    {"__builtin_va_arg_i64", emit_return_zero},
    {"bestof_fix", emit_fix},
    {"bestof_round", emit_round},
    {"bestof_ceil", emit_ceil},
    {"bestof_floor", emit_floor},
    {"bestof_int", emit_fix},
    {"bestof_min", emit_min},
    {"bestof_max", emit_max},
    {"bestof_rnd", emit_rnd},
    {"bestof_randomize", emit_return_nothing},
    {"bestof_console_read_key", emit_return_zero},
    {"bestof_console_wait_key", emit_return_zero},
    {"bestof_get_date", emit_return_zero},
    {"bestof_get_time", emit_return_zero},
    {"bestof_environ_str", emit_return_zero},
    {"bestof_environ_idx", emit_return_zero},
    {"bestof_command_line", emit_return_zero},
    {"bestof_str_replace", emit_return_first},
    {"bestof_mouseptr", emit_return_nothing},
    {"bestof_process_get_priority", emit_return_normal_priority},
    {"bestof_process_set_priority", emit_return_one},
    {"bestof_fopen", emit_fopen},
    {"bestof_fclose", emit_fclose},
    {"bestof_fprint_i64", emit_fprint_i64},
    {"bestof_fread_i64", emit_return_zero},
    {"bestof_seek64", emit_seek64},
    {"bestof_asc", emit_asc},
    {"bestof_asc_pos", emit_asc_pos},
    {"bestof_lset", emit_return_first},
    {"bestof_rset", emit_return_first},
    {"bestof_str_mid_assign", emit_return_first},
    {"bestof_array_sort_stub", emit_return_zero},
    {"bestof_array_sort_i64", emit_array_sort_i64},
    {"bestof_strcpy_n", emit_strcpy_n},
    {"bestof_curx_stub", emit_return_zero},
    {"bestof_variant_init", emit_variant_init},
    {"bestof_variant_clear", emit_variant_clear},
    {"bestof_variant_to_double", emit_variant_to_double},
    {"bestof_variant_vt", emit_variant_vt},
    {"bestof_variant_set_double", emit_variant_set_double},
    {"bestof_object_nullcheck", emit_object_nullcheck},
    {"bestof_guid_from_string", emit_return_zero},
    {"bestof_guid_to_string", emit_return_zero},
    {"bestof_try_enter", emit_try_enter},
    {"bestof_try_depth", emit_try_depth},
    {"bestof_try_restore", emit_try_restore},
    {"bestof_try_leave", emit_try_leave},
    {"bestof_on_error_off", emit_on_error_off},
    {"bestof_throw", emit_throw},
    {"bestof_stack_overflow", emit_stack_overflow},
    {"bestof__rt_try_push", emit_return_zero},
    {"bestof__rt_try_depth", emit_return_zero},
    {"bestof__rt_try_restore", emit_return_zero},
    {"bestof__rt_try_leave", emit_return_zero},
    {"bestof__rt_on_error_off", emit_return_zero},
    {"bestof__rt_throw_find", emit_return_zero},
};

// The C library's heap routines: the run time's own where the link binds no
// C run-time DLL; where it binds one, that DLL's (a block is then freed or
// resized by the heap that made it, whichever code made it).
constexpr rt_routine C_HEAP_ROUTINES[] = {
    {"malloc", emit_malloc},
    {"free", emit_c_free},
    {"calloc", emit_calloc},
    {"realloc", emit_realloc},
    {"_strdup", emit_c_strdup},
};

}  // namespace

const rt_routine* rt_routines_intrinsics(u64* count) {
  *count = std::size(INTRINSICS);
  return INTRINSICS;
}

const rt_routine* rt_routines_c_heap(u64* count) {
  *count = std::size(C_HEAP_ROUTINES);
  return C_HEAP_ROUTINES;
}

bool rt_routines_defines(string_view name) {
  static const std::unordered_set<std::string_view> names = [] {
    std::unordered_set<std::string_view> set;
    for (const rt_routine& routine : INTRINSICS) set.insert(routine.name);
    return set;
  }();
  return names.count(std::string_view{name.data, static_cast<size_t>(name.length)}) != 0;
}

void rt_routines_emit_thread_close_result(rt_code* c) {
  rt_label have_handle = rt_emit_new_label(c);
  rt_label done = rt_emit_new_label(c);
  const rt_reg saved[] = {RT_RBX};
  rt_frame frame = enter(c, saved, 8);           // exit code at [rsp+32]
  rt_emit_mov_ri(c, RT_RAX, -1);
  rt_emit_test(c, RT_RCX);
  rt_emit_jcc(c, RT_CC_NE, have_handle);
  rt_emit_jmp(c, done);                          // null handle: -1
  rt_emit_bind(c, have_handle);
  rt_emit_mov_rr(c, RT_RBX, RT_RCX);
  rt_emit_mov_ri(c, RT_RDX, INFINITE_WAIT);
  rt_emit_call_import(c, "WaitForSingleObject");
  rt_emit_store_imm(c, RT_W32, rt_m(RT_RSP, 32), 0);
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_lea(c, RT_RDX, rt_m(RT_RSP, 32));
  rt_emit_call_import(c, "GetExitCodeThread");
  rt_emit_mov_rr(c, RT_RCX, RT_RBX);
  rt_emit_call_import(c, "CloseHandle");
  rt_emit_load(c, RT_W32, RT_RAX, rt_m(RT_RSP, 32));   // the 32-bit code, zero-extended
  rt_emit_bind(c, done);
  leave(c, frame);
  rt_emit_ret(c);
}

rt_frame rt_routines_frame_enter(rt_code* code, const rt_reg* saved, u32 saved_count, i32 locals) {
  // Only a frame set up at the routine's first byte is its prolog.
  bool is_prolog = code->bytes.empty();
  for (u32 i = 0; i < saved_count; ++i) {
    rt_emit_push(code, saved[i]);
    if (is_prolog) code->prolog.push_back(rt_prolog_op{RT_PROLOG_PUSH, rt_emit_size(code), saved[i], 0});
  }
  // On entry rsp = 16k + 8; after the pushes it is 16k + 8 - 8n. The frame
  // size makes the total a multiple of 16 again.
  i32 size = 32 + ((locals + 15) & ~15);
  if ((8 + 8 * saved_count + size) % 16 != 0) size += 8;
  rt_emit_sub_ri(code, RT_RSP, size);
  if (is_prolog) {
    code->prolog.push_back(rt_prolog_op{RT_PROLOG_ALLOC, rt_emit_size(code), RT_NO_REG, static_cast<u32>(size)});
  }
  return rt_frame{saved, saved_count, size};
}

comp_status rt_routines_unwind_info(comp_status* status, const rt_code* code, std::vector<u8>* out) {
  const char* fn = "rt_routines_unwind_info";
  out->clear();
  if (code->prolog.empty()) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  u32 prolog_size = code->prolog.back().end_offset;
  if (prolog_size > 255) return comp_status_fail(status, STATUS_ENCODING, fn);
  // Unwind codes list the prolog's operations last one first; each is one
  // 16-bit slot {offset of the instruction's end, operation | info << 4},
  // a large allocation takes a second slot with the size / 8.
  constexpr u8 UWOP_PUSH_NONVOL = 0, UWOP_ALLOC_LARGE = 1, UWOP_ALLOC_SMALL = 2;
  std::vector<u8> codes;
  for (auto op = code->prolog.rbegin(); op != code->prolog.rend(); ++op) {
    u8 at = static_cast<u8>(op->end_offset);
    if (op->kind == RT_PROLOG_PUSH) {
      codes.insert(codes.end(), {at, static_cast<u8>(UWOP_PUSH_NONVOL | (op->reg << 4))});
    } else if (op->size >= 8 && op->size <= 128 && op->size % 8 == 0) {
      codes.insert(codes.end(), {at, static_cast<u8>(UWOP_ALLOC_SMALL | (((op->size - 8) / 8) << 4))});
    } else if (op->size % 8 == 0 && op->size / 8 <= 0xFFFF) {
      u16 slots = static_cast<u16>(op->size / 8);
      codes.insert(codes.end(), {at, UWOP_ALLOC_LARGE, static_cast<u8>(slots), static_cast<u8>(slots >> 8)});
    } else {
      return comp_status_fail(status, STATUS_ENCODING, fn);
    }
  }
  u8 slot_count = static_cast<u8>(codes.size() / 2);
  out->push_back(1);                 // version 1, no flags
  out->push_back(static_cast<u8>(prolog_size));
  out->push_back(slot_count);
  out->push_back(0);                 // no frame register
  out->insert(out->end(), codes.begin(), codes.end());
  if (slot_count % 2) out->insert(out->end(), {0, 0});   // the slot array has an even length
  return comp_status_ok(status);
}

void rt_routines_frame_leave(rt_code* code, const rt_frame* frame) {
  rt_emit_add_ri(code, RT_RSP, frame->size);
  for (u32 i = frame->saved_count; i > 0; --i) rt_emit_pop(code, frame->saved[i - 1]);
}

}  // namespace korvex
