// The C expression parser: primary, postfix, unary, binary, logical,
// conditional and assignment levels, each emitting IR as it reads, plus the
// printf intrinsic.
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frontend/c/c_options.h"
#include "frontend/c/c_parser.h"
#include "frontend/c/c_preprocessor.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

ir_value c_const_i(const ir_type& t, i64 v) {
  ir_value out{};
  ir_value_make_const_int(&out, &t, v);
  return out;
}

ir_value c_const_f(const ir_type& t, double v) {
  ir_value out{};
  ir_value_make_const_float(&out, &t, v);
  return out;
}

arena* c_arena(c_parser* p) { return p->module->arena; }
const text_span* c_span(c_parser* p) { return &p->token.span; }

ir_value c_cast_to(c_function_ctx* ctx, const ir_value& v, const ir_type& t, const text_span* span) {
  return c_emit_cast_value(ctx, &v, &t, span);
}

c_type c_int_type() { return c_type_int(0); }

// The integer promotions of a bit-field: one narrower than int holds only
// values an int holds, so it takes part in arithmetic as an int whatever its
// declared type (an unsigned x : 4 minus 1 is -1). Wider ones keep their type.
static void c_promote_narrow_bitfield(c_value* v) {
  if (!v->is_lvalue || !v->is_bitfield || v->bit_width >= 32 || v->type.kind != C_TYPE_INTEGER) return;
  const u32 qualifiers = v->type.qualifiers;
  v->type = c_int_type();
  v->type.qualifiers = qualifiers;
}

c_value c_lvalue(const c_type& t, const ir_value& address) {
  c_value v{};
  v.type = c_type_with_record_size(t);
  v.address = address;
  v.is_lvalue = 1;
  return v;
}

// c_lvalue written into *out in place; `t` and `address` may view *out.
static void c_set_lvalue(c_value* out, const c_type& t, const ir_value& address) {
  const c_type type = c_type_with_record_size(t);
  const ir_value a = address;
  *out = c_value{};
  out->type = type;
  out->address = a;
  out->is_lvalue = 1;
}

bool c_is_ptr_like(const c_type& t) { return t.kind == C_TYPE_POINTER || t.kind == C_TYPE_ARRAY; }

// Unary + and - take an arithmetic operand: no pointer, record or void.
static bool c_is_arithmetic_operand(const c_type& t) {
  return t.kind == C_TYPE_INTEGER || t.kind == C_TYPE_FLOATING || t.kind == C_TYPE_INVALID || c_type_is_complex(&t);
}
static const char* const c_sign_needs_arithmetic = "C unary + or - needs an arithmetic operand";
static const char* const c_type_name_as_value = "C type name where a value is expected";

}  // namespace

// ---- printf intrinsic -----------------------------------------------------

comp_status c_emit_console_cstr(comp_status* status, c_function_ctx* ctx, c_parser* parser, string_view text,
                                const text_span* span) {
  if (!ctx || !parser) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_console_cstr");
  if (text.length == 0) return comp_status_ok(status);
  string_view copy = c_arena_sv(c_arena(parser), &text);
  if (!copy.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C printf literal");
  ir_value g = c_make_string_literal(parser, copy);
  if (!c_ir_valid(&g)) return comp_status_fail(status, STATUS_NO_MEMORY, "C printf literal");
  ir_value r{};
  string_view callee = sv("bestof_console_write_cstr");
  ir_type v = c_ir_void();
  ir_builder_emit_call(&r, &ctx->builder, &callee, &v, &g, 1, span);
  return comp_status_ok(status);
}

// The internal routine that prints a 64-bit value in base 8, 10 or 16 and
// gives the number of characters it wrote: digits are written backwards
// into a 32-byte stack buffer, then printed with the console routine. A
// value read as signed (is_signed 1) and negative prints as '-' and its
// magnitude. Made once per module, on the first integer conversion.
static const char* const c_radix_helper_name = "__korv_c_print_radix";

static comp_status c_ensure_radix_helper(comp_status* status, c_parser* p) {
  string_view name = sv(c_radix_helper_name);
  // Code that is never run needs no routine.
  if (p->unevaluated || ir_module_find_function(p->module, &name)) return comp_status_ok(status);
  ir_type vt = c_ir_void(), u64t = c_ir_u64(), i64t = c_ir_i64(), u8t = c_ir_int_sized(1, 1), pt = c_ir_ptr();
  ir_function* fn = ir_module_create_function(p->module, &name, &i64t);
  if (!fn) return comp_status_fail(status, STATUS_NO_MEMORY, "C printf radix helper");
  fn->is_internal = 1;
  string_view pv = sv("value"), pr = sv("radix"), pa = sv("letter_offset"), ps = sv("is_signed");
  KX_TRY(ir_function_add_parameter(status, fn, &pv, &u64t));
  KX_TRY(ir_function_add_parameter(status, fn, &pr, &u64t));
  KX_TRY(ir_function_add_parameter(status, fn, &pa, &u64t));
  KX_TRY(ir_function_add_parameter(status, fn, &ps, &u64t));
  string_view n_entry = sv("entry"), n_loop = sv("radix_loop"), n_done = sv("radix_done");
  ir_basic_block* entry = ir_function_create_block(fn, &n_entry);
  ir_basic_block* loop = ir_function_create_block(fn, &n_loop);
  ir_basic_block* done = ir_function_create_block(fn, &n_done);
  if (!entry || !loop || !done) return comp_status_fail(status, STATUS_NO_MEMORY, "C printf radix helper");
  ir_builder b{};
  KX_TRY(ir_builder_init(status, &b, p->module));
  ir_builder_set_function(&b, fn);
  ir_builder_set_block(&b, entry);
  text_span span{};
  auto k = [](const ir_type& t, i64 v) {
    ir_value out{};
    ir_value_make_const_int(&out, &t, v);
    return out;
  };
  ir_value value{}, radix{}, letter{}, is_signed{}, buf{}, pos_slot{}, v_slot{};
  ir_builder_emit_arg(&value, &b, 0, &u64t, &span);
  ir_builder_emit_arg(&radix, &b, 1, &u64t, &span);
  ir_builder_emit_arg(&letter, &b, 2, &u64t, &span);
  ir_builder_emit_arg(&is_signed, &b, 3, &u64t, &span);
  ir_type buf_t = c_ir_array_bytes(32);
  ir_builder_emit_alloca(&buf, &b, &buf_t, &span);
  ir_builder_emit_alloca(&pos_slot, &b, &i64t, &span);
  ir_builder_emit_alloca(&v_slot, &b, &u64t, &span);
  ir_value c31 = k(i64t, 31), zero8 = k(u8t, 0), end{};
  KX_TRY(ir_builder_emit_store(status, &b, &pos_slot, &c31, &span));
  ir_builder_emit_gep(&end, &b, &buf, &c31, &pt, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &end, &zero8, &span));
  // negative = is_signed & (value >> 63); the magnitude is value negated
  // when it is: (value ^ -negative) + negative.
  ir_value sign{}, negative{}, flip{}, flipped{}, magnitude{};
  ir_value c63 = k(u64t, 63), zero64 = k(u64t, 0);
  ir_builder_emit_binary(&sign, &b, IR_OP_SHR, &u64t, &value, &c63, &span);
  ir_builder_emit_binary(&negative, &b, IR_OP_AND, &u64t, &sign, &is_signed, &span);
  ir_builder_emit_binary(&flip, &b, IR_OP_SUB, &u64t, &zero64, &negative, &span);
  ir_builder_emit_binary(&flipped, &b, IR_OP_XOR, &u64t, &value, &flip, &span);
  ir_builder_emit_binary(&magnitude, &b, IR_OP_ADD, &u64t, &flipped, &negative, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &v_slot, &magnitude, &span));
  KX_TRY(ir_builder_emit_branch(status, &b, loop, &span));
  ir_builder_set_block(&b, loop);
  ir_value v{}, r{}, ge{}, wide{}, adj{}, d0{}, digit{}, pos{}, pos1{}, at{}, byte{}, q{}, more{};
  ir_builder_emit_load(&v, &b, &v_slot, &u64t, &span);
  ir_builder_emit_binary(&r, &b, IR_OP_REM, &u64t, &v, &radix, &span);
  ir_value ten = k(u64t, 10), forty8 = k(u64t, 48), one = k(i64t, 1);
  ir_builder_emit_cmp(&ge, &b, IR_OP_CMP_GE, &r, &ten, &span);
  ir_builder_emit_cast(&wide, &b, &ge, &u64t, &span);
  ir_builder_emit_binary(&adj, &b, IR_OP_MUL, &u64t, &wide, &letter, &span);
  ir_builder_emit_binary(&d0, &b, IR_OP_ADD, &u64t, &r, &forty8, &span);
  ir_builder_emit_binary(&digit, &b, IR_OP_ADD, &u64t, &d0, &adj, &span);
  ir_builder_emit_load(&pos, &b, &pos_slot, &i64t, &span);
  ir_builder_emit_binary(&pos1, &b, IR_OP_SUB, &i64t, &pos, &one, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &pos_slot, &pos1, &span));
  ir_builder_emit_gep(&at, &b, &buf, &pos1, &pt, &span);
  ir_builder_emit_cast(&byte, &b, &digit, &u8t, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &at, &byte, &span));
  ir_builder_emit_binary(&q, &b, IR_OP_DIV, &u64t, &v, &radix, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &v_slot, &q, &span));
  ir_builder_emit_cmp(&more, &b, IR_OP_CMP_NE, &q, &zero64, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &b, &more, loop, done, &span));
  // The '-' goes before the first digit either way (at most 22 of the 31
  // places are used); the text starts there only for a negative value.
  ir_builder_set_block(&b, done);
  ir_value last{}, minus_at{}, minus_byte = k(u8t, '-'), minus_place{}, negative_i{}, first{}, start{}, count{}, none{};
  ir_builder_emit_load(&last, &b, &pos_slot, &i64t, &span);
  ir_builder_emit_binary(&minus_at, &b, IR_OP_SUB, &i64t, &last, &one, &span);
  ir_builder_emit_gep(&minus_place, &b, &buf, &minus_at, &pt, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &minus_place, &minus_byte, &span));
  ir_builder_emit_cast(&negative_i, &b, &negative, &i64t, &span);
  ir_builder_emit_binary(&first, &b, IR_OP_SUB, &i64t, &last, &negative_i, &span);
  ir_builder_emit_gep(&start, &b, &buf, &first, &pt, &span);
  string_view callee = sv("bestof_console_write_cstr");
  ir_builder_emit_call(&none, &b, &callee, &vt, &start, 1, &span);
  ir_builder_emit_binary(&count, &b, IR_OP_SUB, &i64t, &c31, &first, &span);
  KX_TRY(ir_builder_emit_return(status, &b, 1, &count, &span));
  ir_builder_dispose(&b);
  for (const ir_value& made :
       {value, radix, letter, is_signed, buf, pos_slot, v_slot, end, sign, negative, flip, flipped, magnitude, v, r, ge,
        wide, adj, d0, digit, pos, pos1, at, byte, q, more, last, minus_at, minus_place, negative_i, first, start, count})
    if (made.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C printf radix helper");
  return comp_status_ok(status);
}

// The internal routine that writes a NUL-terminated string the way a C
// text stream does, every LF going out as CR LF, and gives the number of
// characters it wrote as C counts them (a LF is one). Made once per module.
static const char* const c_text_helper_name = "__korv_c_print_text";

static comp_status c_ensure_text_helper(comp_status* status, c_parser* p) {
  string_view name = sv(c_text_helper_name);
  // Code that is never run needs no routine.
  if (p->unevaluated || ir_module_find_function(p->module, &name)) return comp_status_ok(status);
  ir_type vt = c_ir_void(), i64t = c_ir_i64(), u8t = c_ir_int_sized(1, 1), pt = c_ir_ptr();
  ir_function* fn = ir_module_create_function(p->module, &name, &i64t);
  if (!fn) return comp_status_fail(status, STATUS_NO_MEMORY, "C printf text helper");
  fn->is_internal = 1;
  string_view ps = sv("text");
  KX_TRY(ir_function_add_parameter(status, fn, &ps, &pt));
  string_view n_entry = sv("entry"), n_init = sv("text_init"), n_scan = sv("text_scan"), n_next = sv("text_next"),
              n_flush = sv("text_flush"), n_line = sv("text_line"), n_done = sv("text_done");
  ir_basic_block* entry = ir_function_create_block(fn, &n_entry);
  ir_basic_block* init = ir_function_create_block(fn, &n_init);
  ir_basic_block* scan = ir_function_create_block(fn, &n_scan);
  ir_basic_block* next = ir_function_create_block(fn, &n_next);
  ir_basic_block* flush = ir_function_create_block(fn, &n_flush);
  ir_basic_block* line = ir_function_create_block(fn, &n_line);
  ir_basic_block* done = ir_function_create_block(fn, &n_done);
  if (!entry || !init || !scan || !next || !flush || !line || !done)
    return comp_status_fail(status, STATUS_NO_MEMORY, "C printf text helper");
  ir_builder b{};
  KX_TRY(ir_builder_init(status, &b, p->module));
  ir_builder_set_function(&b, fn);
  text_span span{};
  ir_value text{}, start_slot{}, at_slot{}, count_slot{}, is_null{}, none{};
  ir_value null_ptr = c_const_i(pt, 0), zero8 = c_const_i(u8t, 0), lf = c_const_i(u8t, 10), one = c_const_i(i64t, 1);
  ir_value zero = c_const_i(i64t, 0);
  ir_builder_set_block(&b, entry);
  ir_builder_emit_arg(&text, &b, 0, &pt, &span);
  ir_builder_emit_alloca(&start_slot, &b, &pt, &span);
  ir_builder_emit_alloca(&at_slot, &b, &pt, &span);
  ir_builder_emit_alloca(&count_slot, &b, &i64t, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &count_slot, &zero, &span));
  ir_builder_emit_cmp(&is_null, &b, IR_OP_CMP_EQ, &text, &null_ptr, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &b, &is_null, done, init, &span));
  ir_builder_set_block(&b, init);
  KX_TRY(ir_builder_emit_store(status, &b, &start_slot, &text, &span));
  KX_TRY(ir_builder_emit_store(status, &b, &at_slot, &text, &span));
  KX_TRY(ir_builder_emit_branch(status, &b, scan, &span));
  // scan: stop at the NUL or at a LF.
  ir_builder_set_block(&b, scan);
  ir_value at{}, byte{}, is_end{}, is_lf{}, stop{};
  ir_builder_emit_load(&at, &b, &at_slot, &pt, &span);
  ir_builder_emit_load(&byte, &b, &at, &u8t, &span);
  ir_builder_emit_cmp(&is_end, &b, IR_OP_CMP_EQ, &byte, &zero8, &span);
  ir_builder_emit_cmp(&is_lf, &b, IR_OP_CMP_EQ, &byte, &lf, &span);
  ir_type bt = c_ir_bool();
  ir_builder_emit_binary(&stop, &b, IR_OP_OR, &bt, &is_end, &is_lf, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &b, &stop, flush, next, &span));
  ir_builder_set_block(&b, next);
  ir_value after{};
  ir_builder_emit_gep(&after, &b, &at, &one, &pt, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &at_slot, &after, &span));
  KX_TRY(ir_builder_emit_branch(status, &b, scan, &span));
  // flush: the bytes before the stop, then CR LF for a LF.
  ir_builder_set_block(&b, flush);
  ir_value start{}, start_i{}, at_i{}, length{};
  ir_builder_emit_load(&start, &b, &start_slot, &pt, &span);
  ir_builder_emit_cast(&start_i, &b, &start, &i64t, &span);
  ir_builder_emit_cast(&at_i, &b, &at, &i64t, &span);
  ir_builder_emit_binary(&length, &b, IR_OP_SUB, &i64t, &at_i, &start_i, &span);
  // Everything from the text's start to the stop has been written.
  ir_value text_i{}, written{};
  ir_builder_emit_cast(&text_i, &b, &text, &i64t, &span);
  ir_builder_emit_binary(&written, &b, IR_OP_SUB, &i64t, &at_i, &text_i, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &count_slot, &written, &span));
  ir_value write_args[2] = {start, length};
  string_view write = sv("bestof_console_write"), writeln = sv("bestof_console_writeln");
  ir_builder_emit_call(&none, &b, &write, &i64t, write_args, 2, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &b, &is_lf, line, done, &span));
  ir_builder_set_block(&b, line);
  ir_builder_emit_call(&none, &b, &writeln, &vt, nullptr, 0, &span);
  ir_value rest{};
  ir_builder_emit_gep(&rest, &b, &at, &one, &pt, &span);
  KX_TRY(ir_builder_emit_store(status, &b, &start_slot, &rest, &span));
  KX_TRY(ir_builder_emit_store(status, &b, &at_slot, &rest, &span));
  KX_TRY(ir_builder_emit_branch(status, &b, scan, &span));
  ir_builder_set_block(&b, done);
  ir_value count{};
  ir_builder_emit_load(&count, &b, &count_slot, &i64t, &span);
  KX_TRY(ir_builder_emit_return(status, &b, 1, &count, &span));
  ir_builder_dispose(&b);
  for (const ir_value& made : {text, start_slot, at_slot, count_slot, is_null, at, byte, is_end, is_lf, stop, after,
                               start, start_i, at_i, length, text_i, written, rest, count})
    if (made.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C printf text helper");
  return comp_status_ok(status);
}

// Writes a text through the text routine; `count` receives the number of
// characters written.
static comp_status c_emit_console_text(comp_status* status, c_function_ctx* ctx, c_parser* p, const ir_value& text,
                                       const text_span* span, ir_value* count) {
  KX_TRY(c_ensure_text_helper(status, p));
  string_view callee = sv(c_text_helper_name);
  ir_type i64t = c_ir_i64();
  ir_builder_emit_call(count, &ctx->builder, &callee, &i64t, &text, 1, span);
  return comp_status_ok(status);
}

// A 64-bit value in base 8, 10 or 16 through the radix routine, read as
// signed for d and i; `count` receives the number of characters written.
static comp_status c_emit_console_radix(comp_status* status, c_function_ctx* ctx, c_parser* p, ir_value arg, char conv,
                                        const text_span* span, ir_value* count) {
  KX_TRY(c_ensure_radix_helper(status, p));
  ir_type u64t = c_ir_u64(), i64t = c_ir_i64();
  arg = c_cast_to(ctx, arg, u64t, span);
  if (!c_ir_valid(&arg)) return comp_status_fail(status, STATUS_FRONTEND, "C printf radix argument");
  const bool is_signed = conv == 'd' || conv == 'i';
  i64 radix = conv == 'o' ? 8 : conv == 'x' || conv == 'X' ? 16 : 10;
  ir_value args[4] = {arg, c_const_i(u64t, radix), c_const_i(u64t, conv == 'X' ? 7 : 39),
                      c_const_i(u64t, is_signed ? 1 : 0)};
  string_view callee = sv(c_radix_helper_name);
  ir_builder_emit_call(count, &ctx->builder, &callee, &i64t, args, 4, span);
  return comp_status_ok(status);
}

namespace {

// One conversion of a printf format: its letter and length.
struct c_printf_conversion {
  u64 start{}, end{};  // the bytes from '%' to the letter, in the format
  char letter{};     // d i u x X o c s
  char length{};     // 0, 'l', 'L' for ll, 'z' or 't'
  bool wide() const { return length == 'L' || length == 'z' || length == 't'; }
  bool is_signed() const { return letter == 'd' || letter == 'i'; }
};

// The text of the conversion that starts at `at` (its '%'): flags, width,
// precision and length up to the character that ends it, or to the end. A
// white space or control byte there ends no conversion and is no part of
// it ("%q\n" is '%q').
std::string c_printf_conversion_text(const std::string& format, u64 at) {
  u64 end = at + 1;
  while (end < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[end])) ++end;
  if (end < format.size() && std::isgraph(static_cast<unsigned char>(format[end]))) ++end;
  return format.substr(at, end - at);
}

// The refusal of a conversion the intrinsic does not print says what does.
constexpr const char* kPrintfRefusal =
    "unsupported printf conversion in the printf intrinsic, which prints d i u x X o c s without flags, width or "
    "precision; sprintf, declared by a prototype of your own, formats the others under --crt=msvcrt";

// The conversions this printf lowering prints: d i u x X o c s, the
// integer ones with the lengths l, ll, z and t, without flags, field width
// or precision; "%%" is a percent sign. c and s take no length: %lc and %ls
// would write wide characters. False at the first conversion it does not
// support, whose '%' `*bad` receives.
bool c_printf_scan(const std::string& format, std::vector<c_printf_conversion>* out, u64* bad) {
  for (u64 i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out->push_back({i, i + 2, '%', 0});
      ++i;
      continue;
    }
    u64 j = i + 1;
    char length = 0;
    if (format.compare(j, 2, "ll") == 0) {
      length = 'L';
      j += 2;
    } else if (j < format.size() && (format[j] == 'z' || format[j] == 't' || format[j] == 'l')) {
      length = format[j];
      j++;
    }
    const char* letters = j == i + 1 ? "diuxXocs" : "diuxXo";
    if (j >= format.size() || !std::strchr(letters, format[j])) {
      *bad = i;
      return false;
    }
    out->push_back({i, j + 1, format[j], length});
    i = j;
  }
  return true;
}

// The type an integer conversion reads, as gcc's format warnings name it.
const char* c_printf_expected_type(const c_printf_conversion& c) {
  const bool s = c.is_signed();
  if (c.letter == 'c') return "int";
  switch (c.length) {
    case 0: return s ? "int" : "unsigned int";
    case 'l': return s ? "long int" : "long unsigned int";
    case 'L': return s ? "long long int" : "long long unsigned int";
    case 'z': return s ? "signed size_t" : "size_t";
    case 't': return s ? "ptrdiff_t" : "unsigned ptrdiff_t";
    default: break;
  }
  internal_error("c_printf_expected_type", "length '%c' of a printf conversion", c.length);
}

// An integer argument after the default argument promotions, as gcc's
// format warnings name it.
const char* c_printf_promoted_spelling(const c_type& promoted) {
  if (promoted.size >= 8) return promoted.is_unsigned ? "long long unsigned int" : "long long int";
  return promoted.is_unsigned ? "unsigned int" : "int";
}

// Where the byte `index` of a string literal's value stands in its source
// text `quoted` (the token, prefix and quotes included), or `fallback`
// when the index lies past that literal (a later one of adjacent literals).
text_span c_literal_byte_span(string_view quoted, const text_span& fallback, u64 index) {
  u64 at = 0, byte = 0;
  while (at < quoted.length && quoted.data[at] != '"') ++at;  // a u8 prefix
  ++at;
  while (at < quoted.length && quoted.data[at] != '"') {
    if (byte == index) return text_span{fallback.file_id, fallback.start + static_cast<u32>(at),
                                        fallback.start + static_cast<u32>(at) + 1};
    if (quoted.data[at] == '\\' && at + 1 < quoted.length) {
      ++at;
      const char e = quoted.data[at++];
      if (e == 'x') {
        while (at < quoted.length && std::isxdigit(static_cast<unsigned char>(quoted.data[at]))) ++at;
      } else if (e >= '0' && e <= '7') {
        for (int more = 0; more < 2 && at < quoted.length && quoted.data[at] >= '0' && quoted.data[at] <= '7'; ++more)
          ++at;
      }
    } else {
      ++at;
    }
    ++byte;
  }
  return fallback;
}

}  // namespace

// Refuses an argument whose kind no value of the conversion has: %s takes
// an address, the other letters an integer.
static comp_status c_check_printf_argument(comp_status* status, c_parser* p, const std::string& format,
                                           const c_printf_conversion& c, const c_type& type, const text_span* span) {
  const bool address = type.kind == C_TYPE_POINTER || type.kind == C_TYPE_ARRAY;
  const bool integer = type.kind == C_TYPE_INTEGER && !c_type_is_complex(&type);
  if (c.letter == 's' ? address : integer) return comp_status_ok(status);
  const std::string message = "printf argument of type '" + c_type_spelling(&type) + "' does not match its conversion";
  const std::string conversion = format.substr(c.start, c.end - c.start);
  return c_diag_named(status, p, span, message.c_str(), string_view{conversion.data(), conversion.size()});
}

// Literal format text, written as a C text stream writes it: LF as CR LF.
// `count` grows by the characters C counts (a LF is one).
static comp_status c_emit_printf_text(comp_status* status, c_function_ctx* ctx, c_parser* p, const std::string& format,
                                      u64 from, u64 to, const text_span* span, i64* count) {
  std::string text;
  for (u64 k = from; k < to; ++k) {
    if (format[k] == '\n') text += '\r';
    text += format[k];
  }
  *count += static_cast<i64>(to - from);
  return c_emit_console_cstr(status, ctx, p, string_view{text.data(), text.size()}, span);
}

// The character's byte, a NUL byte too, or CR LF for a LF, written from a
// stack slot with its length.
static comp_status c_emit_printf_char(comp_status* status, c_function_ctx* ctx, ir_value v, const text_span* span) {
  ir_type u16t = c_ir_int_sized(1, 2), i64t = c_ir_i64(), slot_t = c_ir_i64();
  v = c_cast_to(ctx, v, u16t, span);
  ir_value is_lf{}, lf_count{}, extra{}, bytes{}, length{}, none{};
  ir_value lf = c_const_i(u16t, '\n'), crlf_step = c_const_i(u16t, 0x0A0D - '\n');
  ir_builder_emit_cmp(&is_lf, &ctx->builder, IR_OP_CMP_EQ, &v, &lf, span);
  lf_count = c_cast_to(ctx, is_lf, u16t, span);
  ir_builder_emit_binary(&extra, &ctx->builder, IR_OP_MUL, &u16t, &lf_count, &crlf_step, span);
  ir_builder_emit_binary(&bytes, &ctx->builder, IR_OP_ADD, &u16t, &v, &extra, span);
  ir_value one = c_const_i(i64t, 1), lf_wide = c_cast_to(ctx, lf_count, i64t, span);
  ir_builder_emit_binary(&length, &ctx->builder, IR_OP_ADD, &i64t, &lf_wide, &one, span);
  ir_value slot = c_emit_entry_alloca(ctx, &slot_t, span);
  if (slot.id == 0 || bytes.id == 0 || length.id == 0)
    return comp_status_fail(status, STATUS_FRONTEND, "C printf character");
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, &bytes, span));
  ir_value write_args[2] = {slot, length};
  string_view write = sv("bestof_console_write");
  ir_builder_emit_call(&none, &ctx->builder, &write, &i64t, write_args, 2, span);
  return comp_status_ok(status);
}

// The bits an integer argument passes as gcc's code passes them: promoted,
// and a 4-byte value zero-extended to its 8-byte slot. The conversion then
// reads as many of them as its length says (%lld of an int -5 prints
// 4294967291, %d of a long long its low 32 bits).
static comp_status c_printf_argument_bits(comp_status* status, c_function_ctx* ctx, const ir_value& arg,
                                          const c_type& type, const text_span* span, ir_value* out) {
  const c_type promoted = c_integer_promote(&type);
  ir_value v{};
  KX_TRY(c_emit_convert_ir_to_type(status, ctx, &arg, &promoted, span, &v));
  if (promoted.size < 8) v = c_cast_to(ctx, v, c_ir_int_sized(1, 4), span);
  *out = c_cast_to(ctx, v, c_ir_u64(), span);
  if (!c_ir_valid(out)) return comp_status_fail(status, STATUS_FRONTEND, "C printf argument");
  return comp_status_ok(status);
}

// gcc's -Wformat warning for an integer argument whose promoted size is not
// the one its conversion reads, at the conversion's letter.
static comp_status c_warn_printf_argument(comp_status* status, c_parser* p, const std::string& format,
                                          const c_printf_conversion& c, const c_type& type, u64 position,
                                          const text_span* letter) {
  if (c.letter == 's') return comp_status_ok(status);
  const c_type promoted = c_integer_promote(&type);
  const u32 reads = c.wide() ? 8 : 4;
  if ((promoted.size >= 8 ? 8u : 4u) == reads) return comp_status_ok(status);
  const std::string message = "format '" + format.substr(c.start, c.end - c.start) + "' expects argument of type '" +
                              c_printf_expected_type(c) + "', but argument " + std::to_string(position) +
                              " has type '" + c_printf_promoted_spelling(promoted) + "'";
  return c_warn(status, p, letter, message);
}

comp_status c_parse_printf_intrinsic(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  if (!c_tok_is(p, C_TOK_LPAREN)) return c_diag_expected(status, p, C_TOK_LPAREN, "expected '(' after printf");
  text_span call_span = p->token.span;
  c_next(p);
  if (!c_tok_is(p, C_TOK_STRING) || p->token.string_width > 1)
    return c_diag(status, p, c_span(p), "C printf format must be a string literal");
  const text_span format_span = p->token.span;
  const string_view format_source = p->token.text;
  string_view format_bytes = c_take_string_literal(p, nullptr);
  std::string format(format_bytes.data, format_bytes.length);
  std::vector<c_printf_conversion> conversions;
  u64 bad = 0;
  if (!c_printf_scan(format, &conversions, &bad)) {
    std::string conversion = c_printf_conversion_text(format, bad);
    return c_diag_named(status, p, &format_span, kPrintfRefusal, string_view{conversion.data(), conversion.size()});
  }
  // Every argument is evaluated, in order, before anything is printed.
  struct printf_argument {
    ir_value value{};
    c_type type{};
    text_span span{};
  };
  std::vector<printf_argument> args;
  while (c_tok_is(p, C_TOK_COMMA)) {
    c_next(p);
    printf_argument arg{};
    arg.span = p->token.span;
    c_value a{};
    KX_TRY(c_parse_assignment(status, ctx, p, &a));
    arg.type = a.type;
    KX_TRY(c_value_to_ir(status, ctx, &a, c_span(p), &arg.value));
    args.push_back(arg);
  }
  if (!c_tok_is(p, C_TOK_RPAREN))
    return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after printf arguments");
  c_next(p);
  u64 needed = 0;
  for (const c_printf_conversion& c : conversions) needed += c.letter != '%';
  if (needed > args.size()) return c_diag(status, p, &format_span, "printf format needs more arguments than are given");
  // The value is the number of characters written: the format's own text
  // and %% counted here, each conversion's as its routine gives it.
  i64 fixed = 0;
  std::vector<ir_value> counted;
  u64 next_arg = 0;
  u64 text_from = 0;
  for (const c_printf_conversion& c : conversions) {
    KX_TRY(c_emit_printf_text(status, ctx, p, format, text_from, c.start, &call_span, &fixed));
    text_from = c.end;
    if (c.letter == '%') {
      ++fixed;
      KX_TRY(c_emit_console_cstr(status, ctx, p, sv("%"), &call_span));
      continue;
    }
    const printf_argument& given = args[next_arg++];
    KX_TRY(c_check_printf_argument(status, p, format, c, given.type, &given.span));
    const text_span letter = c_literal_byte_span(format_source, format_span, c.end - 1);
    KX_TRY(c_warn_printf_argument(status, p, format, c, given.type, next_arg + 1, &letter));
    ir_value arg = given.value, count{};
    if (c.letter == 's') {
      if (arg.type.kind != IR_TYPE_PTR) arg = c_cast_to(ctx, arg, c_ir_ptr(), &call_span);
      KX_TRY(c_emit_console_text(status, ctx, p, arg, &call_span, &count));
      counted.push_back(count);
      continue;
    }
    ir_value bits{}, v{};
    KX_TRY(c_printf_argument_bits(status, ctx, arg, given.type, &call_span, &bits));
    // The conversion reads its own type out of the bits.
    const c_type as =
        c.letter == 'c' ? c_type_int_sized(1, 1) : c_type_int_sized(c.is_signed() ? 0 : 1, c.wide() ? 8 : 4);
    v = c_cast_to(ctx, bits, c_type_ir_value(&as), &call_span);
    if (c.letter == 'c') {
      ++fixed;
      KX_TRY(c_emit_printf_char(status, ctx, v, &call_span));
    } else {
      KX_TRY(c_emit_console_radix(status, ctx, p, v, c.letter, &call_span, &count));
      counted.push_back(count);
    }
  }
  KX_TRY(c_emit_printf_text(status, ctx, p, format, text_from, format.size(), &call_span, &fixed));
  if (next_arg < args.size()) KX_TRY(c_warn(status, p, &format_span, "too many arguments for format"));
  const ir_type i64t = c_ir_i64();
  ir_value total = c_const_i(i64t, fixed);
  for (const ir_value& count : counted) {
    ir_value sum{};
    ir_builder_emit_binary(&sum, &ctx->builder, IR_OP_ADD, &i64t, &total, &count, &call_span);
    total = sum;
  }
  const c_type int_type = c_int_type();
  const ir_value result = c_cast_to(ctx, total, c_type_ir_value(&int_type), &call_span);
  if (!c_ir_valid(&result)) return comp_status_fail(status, STATUS_FRONTEND, "C printf value");
  *out = c_value_ir(&int_type, &result);
  return comp_status_ok(status);
}

// ---- sizeof ----------------------------------------------------------------

u32 c_sizeof_value(const c_type* type) {
  u32 s = c_type_size(type);
  if (s) return s;
  return type && type->kind == C_TYPE_VOID ? 1 : 8;
}

bool c_sizeof_measurable(const c_type* type) {
  if (type->kind == C_TYPE_VOID) return true;
  if (type->kind == C_TYPE_ARRAY && type->array_len < 1 && !type->vla_bound.length) return false;
  return !c_type_is_incomplete_object(type);
}

const c_record_member* c_find_member(const c_record_info* record, const string_view* name) {
  if (!record) return nullptr;
  if (record->member_index) {
    const u64 found = hash_map_get(record->member_index, name);
    return found ? vector_get<c_record_member>(&record->members, found - 1) : nullptr;
  }
  for (u64 i = 0; i < record->members.count; ++i) {
    const c_record_member* m = vector_get<c_record_member>(&record->members, i);
    if (sv_equal(m->name, *name)) return m;
  }
  return nullptr;
}

namespace {

// While an operand that is never evaluated is read, the reading context's
// code goes into `scratch`, which is thrown away afterwards. The context
// keeps numbering its temps and blocks as if the code were its own, so the
// rest of the function is numbered as before. Without a function context
// (file scope) the guard brings one of its own, in which names are the
// file-scope objects.
struct c_unevaluated_guard {
  c_parser* parser{};
  c_function_ctx* ctx = nullptr;  // the context the operand is read in
  c_function_ctx own{};
  ir_function scratch{};
  ir_function* saved_function = nullptr;
  ir_basic_block* saved_entry = nullptr;
  ir_basic_block* saved_block = nullptr;
  u8 saved_unevaluated = 0;

  explicit c_unevaluated_guard(c_parser* p) : parser(p), saved_unevaluated(p->unevaluated) {}
  ~c_unevaluated_guard() {
    parser->unevaluated = saved_unevaluated;
    if (ctx && ctx != &own) {
      ctx->function = saved_function;
      ctx->entry = saved_entry;
      ctx->builder.function = saved_function;
      ctx->builder.block = saved_block;
    }
    vector_dispose(&own.vars);
    hash_map_dispose(&own.label_index);
    ir_function_release_body(&scratch);
    vector_dispose(&scratch.blocks);
  }
  c_unevaluated_guard(const c_unevaluated_guard&) = delete;
  c_unevaluated_guard& operator=(const c_unevaluated_guard&) = delete;
};

// Points `guard` at the scratch function, with `caller` (or, when null, a
// file-scope context of the guard's own) reading into its first block.
comp_status c_unevaluated_open(comp_status* status, c_unevaluated_guard* guard, c_function_ctx* caller) {
  c_parser* p = guard->parser;
  KX_TRY(vector_init(status, &guard->scratch.blocks, nullptr, sizeof(ir_basic_block*), 4));
  c_function_ctx* ctx = caller;
  if (!ctx) {
    ctx = &guard->own;
    ctx->parser = p;
    KX_TRY(vector_init(status, &ctx->vars, nullptr, sizeof(c_var), 8));
    KX_TRY(ir_builder_init(status, &ctx->builder, p->module));
    ir_builder_set_function(&ctx->builder, &guard->scratch);
  } else {
    guard->saved_function = ctx->function;
    guard->saved_entry = ctx->entry;
    guard->saved_block = ctx->builder.block;
    ctx->builder.function = &guard->scratch;  // not set_function: temps go on being numbered
  }
  guard->ctx = ctx;
  ctx->function = &guard->scratch;
  ir_basic_block* block = c_new_block(ctx, "c_sizeof");
  if (!block) return comp_status_fail(status, STATUS_NO_MEMORY, "C sizeof operand");
  ctx->entry = block;
  ir_builder_set_block(&ctx->builder, block);
  p->unevaluated = 1;
  return comp_status_ok(status);
}

// A unary expression read by the expression parser but never evaluated.
comp_status c_parse_unevaluated_unary(comp_status* status, c_function_ctx* caller, c_parser* p, c_value* out) {
  c_unevaluated_guard guard(p);
  KX_TRY(c_unevaluated_open(status, &guard, caller));
  return c_parse_unary(status, guard.ctx, p, out);
}

// A variable-length array named alone as sizeof's operand, bare or in
// parentheses: its size was fixed when it was made. `tokens` receives how
// many tokens the operand has.
c_var* c_sizeof_vla_operand(c_function_ctx* ctx, const c_parser* p, u32* tokens) {
  if (!ctx) return nullptr;
  c_parser look = *p;
  const bool paren = c_tok_is(&look, C_TOK_LPAREN);
  if (paren) c_next(&look);
  if (!c_tok_is(&look, C_TOK_IDENT)) return nullptr;
  c_var* v = c_find_var(ctx, &look.token.text);
  if (!v || !v->is_vla) return nullptr;
  c_next(&look);
  const c_token_kind k = look.token.kind;
  if (paren) {
    *tokens = 3;
    return k == C_TOK_RPAREN ? v : nullptr;
  }
  // Not v[i], v.m, v->m, v(...), v++ or v--, whose operand is another one.
  const bool postfix = k == C_TOK_LBRACKET || k == C_TOK_DOT || k == C_TOK_ARROW || k == C_TOK_LPAREN ||
                       k == C_TOK_INC || k == C_TOK_DEC;
  *tokens = 1;
  return postfix ? nullptr : v;
}

}  // namespace

comp_status c_sizeof_operand_type(comp_status* status, c_function_ctx* ctx, c_parser* p, c_type* out) {
  if (c_tok_is(p, C_TOK_LPAREN)) {
    c_parser copy = *p;
    c_next(&copy);
    if (c_is_type_token(&copy, &copy.token)) {
      comp_status s{};
      c_type t{};
      const bool typed = comp_status_is_ok(c_parse_type_name(&s, &copy, &t));
      // A type name that is wrong was reported; it is not read again as an
      // expression, which would report it twice.
      if (!comp_status_is_ok(s)) return *status = s;
      if (typed && c_tok_is(&copy, C_TOK_RPAREN)) {
        c_next(&copy);
        // "(type) {...}" is a compound literal, an expression read below.
        if (!c_tok_is(&copy, C_TOK_LBRACE)) {
          *p = copy;
          *out = t;
          return comp_status_ok(status);
        }
      }
    }
  }
  c_value operand{};
  KX_TRY(c_parse_unevaluated_unary(status, ctx, p, &operand));
  *out = operand.type;
  out->proto = nullptr;
  if (operand.function_name.length && !operand.is_lvalue) *out = c_type_void();  // a function: 1, as in GNU C
  return comp_status_ok(status);
}

comp_status c_emit_sizeof_type_value(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                     const c_type* type, const text_span* span, c_value* out) {
  if (!out || !parser) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_sizeof_type_value");
  // A struct or union declared but never defined has no size: a misspelt
  // tag in sizeof (struct nod) must not size an allocation as 1 byte.
  if (!c_sizeof_measurable(type)) return c_diag(status, parser, span, "C sizeof of an incomplete type");
  if (c_type_has_variably_modified_size(type)) {
    if (!ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "C sizeof VLA type requires function context");
    ir_value size{};
    KX_TRY(c_emit_vm_type_size(status, ctx, parser, type, span, &size));
    c_type u = c_type_int_sized(1, 8);
    *out = c_value_ir(&u, &size);
    return comp_status_ok(status);
  }
  c_type size_type = c_type_int_sized(1, 8);
  *out = c_value_const_typed(&size_type, c_sizeof_value(type));
  return comp_status_ok(status);
}

comp_status c_parse_sizeof_operand(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  if (!p || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_sizeof_operand");
  const text_span operand_span = p->token.span;
  u32 tokens = 0;
  if (c_var* v = c_sizeof_vla_operand(ctx, p, &tokens)) {
    ir_value size = v->vla_size;
    if (c_ir_valid(&v->vla_size_slot)) {
      ir_type i64t = c_ir_i64();
      size = ir_value{};
      ir_builder_emit_load(&size, &ctx->builder, &v->vla_size_slot, &i64t, c_span(p));
      if (size.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C sizeof VLA load");
    }
    while (tokens--) c_next(p);
    c_type u = c_type_int_sized(1, 8);
    *out = c_value_ir(&u, &size);
    return comp_status_ok(status);
  }
  c_type t{};
  KX_TRY(c_sizeof_operand_type(status, ctx, p, &t));
  return c_emit_sizeof_type_value(status, ctx, p, &t, &operand_span, out);
}

// Binding strength of a binary operator token (higher binds tighter); 0 for
// a token that is no binary operator. The expression parser and the reader
// of constant expressions climb by it.
int c_binary_precedence(c_token_kind k) {
  switch (k) {
    case C_TOK_STAR: case C_TOK_SLASH: case C_TOK_PERCENT: return 10;
    case C_TOK_PLUS: case C_TOK_MINUS: return 9;
    case C_TOK_SHL: case C_TOK_SHR: return 8;
    case C_TOK_LT: case C_TOK_LE: case C_TOK_GT: case C_TOK_GE: return 7;
    case C_TOK_EQ: case C_TOK_NE: return 6;
    case C_TOK_AMP: return 5;
    case C_TOK_CARET: return 4;
    case C_TOK_PIPE: return 3;
    case C_TOK_ANDAND: return 2;
    case C_TOK_OROR: return 1;
    default: return 0;
  }
}

// ---- primary ---------------------------------------------------------------

bool c_number_literal_is_float(string_view text) {
  bool hex = text.length > 1 && text.data[0] == '0' && (text.data[1] == 'x' || text.data[1] == 'X');
  for (u64 i = 0; i < text.length; ++i) {
    char c = text.data[i];
    if (c == '.') return true;
    if (!hex && (c == 'e' || c == 'E')) return true;
    if (hex && (c == 'p' || c == 'P')) return true;
  }
  return false;
}

static comp_status c_string_literal_value(comp_status* status, c_parser* p, string_view bytes, u32 width,
                                          c_value* out) {
  ir_value g = c_make_string_literal(p, bytes);
  if (!c_ir_valid(&g)) return comp_status_fail(status, STATUS_NO_MEMORY, "C string literal");
  c_type el = width > 1 ? c_type_int_sized(1, width) : c_type_char();
  c_type* elem = c_arena_copy_type(c_arena(p), &el);
  if (p->unevaluated) {
    // The literal is the array it is in C (sizeof "abc" is 4); a use of it
    // as a value takes its address, as for any array. The bytes hold all
    // but the last byte of the terminating element.
    c_type array{};
    array.kind = C_TYPE_ARRAY;
    array.elem = elem;
    array.size = static_cast<u32>(bytes.length + 1);
    array.array_len = array.size / (width ? width : 1);
    array.ir = c_ir_array_bytes(array.size);
    *out = c_lvalue(array, g);
    return comp_status_ok(status);
  }
  c_type pt = c_type_ptr(elem);
  *out = c_value_ir(&pt, &g);
  out->string_literal = 1;
  return comp_status_ok(status);
}

namespace {

// What a call checks and converts its arguments against.
struct c_call_target {
  c_type return_type{};
  const vector* params = nullptr;  // c_param_decl
  bool prototyped = false;
  bool variadic = false;
  string_view name{};  // the function, or the pointer called through, for messages; may be empty
};

c_call_target c_call_target_of_decl(const c_function_decl* fn) {
  c_call_target t;
  t.return_type = fn->return_type;
  t.params = &fn->params;
  t.prototyped = fn->prototyped;
  t.variadic = fn->variadic;
  t.name = fn->name;
  return t;
}

// A call through a function pointer of type `pointer`.
c_call_target c_call_target_of_pointer(const c_type& pointer) {
  c_call_target t;
  t.return_type = pointer.elem && pointer.elem->kind != C_TYPE_INVALID ? *pointer.elem : c_type_int(0);
  if (pointer.proto) {
    t.params = &pointer.proto->params;
    t.prototyped = pointer.proto->prototyped;
    t.variadic = pointer.proto->variadic;
  }
  return t;
}

// The type an argument without a declared parameter is passed as: the
// default argument promotions.
c_type c_default_promoted(const c_type& t) {
  if (t.kind == C_TYPE_INTEGER) return c_integer_promote(&t);
  if (t.kind == C_TYPE_FLOATING) return c_type_float(0);
  return t;
}

// A record that travels by reference is passed as the address of a copy the
// caller makes, so the callee may change it without touching the caller's
// object. The copy is one of the call's temporaries.
comp_status c_copy_record_argument(comp_status* status, c_function_ctx* ctx, c_parser* p, const c_value& a,
                                   const c_type& type, std::vector<ir_value>* temporaries, ir_value* out) {
  ir_value source{};
  if (a.is_lvalue) {
    source = a.address;
  } else if (a.has_value && a.value.type.kind == IR_TYPE_PTR) {
    source = a.value;
  } else {
    return c_diag(status, p, c_span(p), "C aggregate argument must be addressable for Win64 by-reference passing");
  }
  ir_type slot_t = c_ir_array_bytes(c_type_size(&type));
  ir_value slot = c_emit_entry_alloca(ctx, &slot_t, c_span(p), c_type_align(&type));
  if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C aggregate argument copy");
  KX_TRY(c_begin_call_temporary(status, ctx, slot, c_type_align(&type), c_span(p), temporaries));
  KX_TRY(c_emit_copy_aggregate(status, ctx, &slot, &source, c_type_size(&type), c_span(p)));
  *out = slot;
  return comp_status_ok(status);
}

// An error about a call at the current token, naming the function called
// when it has a name.
static comp_status c_diag_call(comp_status* status, c_parser* p, const c_call_target& target, const char* message) {
  return c_diag_named(status, p, c_span(p), message, target.name);
}

// Reads the arguments of a call (the '(' consumed) up to and including the
// ')': each is converted to its declared parameter's type, or given the
// default promotions where no parameter is declared. A prototyped callee
// must get exactly its parameters (at least them when variadic). The
// copies made for arguments passed by address go to `temporaries`.
comp_status c_parse_call_arguments(comp_status* status, c_function_ctx* ctx, c_parser* p, const c_call_target& target,
                                   std::vector<ir_value>* args, std::vector<ir_value>* temporaries,
                                   text_span* close_span) {
  u64 n = 0;
  const u64 declared = target.params ? target.params->count : 0;
  while (!c_tok_is(p, C_TOK_RPAREN)) {
    if (c_tok_is(p, C_TOK_END)) break;
    if (target.prototyped && !target.variadic && n >= declared)
      return c_diag_call(status, p, target, "too many arguments in C call");
    const c_type* param = n < declared ? &vector_get<c_param_decl>(target.params, n)->type : nullptr;
    if (param && param->kind == C_TYPE_RECORD && c_type_is_large_byref_param(param) &&
        c_has_top_level_token_before(p, C_TOK_QUESTION, C_TOK_RPAREN, true)) {
      ir_type slot_t = c_ir_array_bytes(c_type_size(param));
      ir_value slot = c_emit_entry_alloca(ctx, &slot_t, c_span(p), c_type_align(param));
      if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C aggregate argument temporary");
      KX_TRY(c_begin_call_temporary(status, ctx, slot, c_type_align(param), c_span(p), temporaries));
      KX_TRY(c_emit_aggregate_conditional_to_target(status, ctx, p, &slot, param, c_span(p)));
      args->push_back(slot);
      n++;
    } else {
      c_value a{};
      const text_span arg_span = p->token.span;  // problems with the argument are reported at its start
      KX_TRY(c_parse_assignment(status, ctx, p, &a));
      if (a.type.kind == C_TYPE_VOID && !a.is_lvalue) return c_diag(status, p, &arg_span, "C expression has no value");
      if (param) KX_TRY(c_check_conversion(status, ctx->parser, &a, param, &arg_span));
      const c_type& passed = param ? *param : a.type;
      if (c_type_is_complex(&passed)) {
        ir_value v{};
        KX_TRY(c_emit_complex_to_call(status, ctx, &passed, &a, c_span(p), &v, temporaries));
        args->push_back(v);
      } else if (passed.kind == C_TYPE_RECORD && c_type_is_large_byref_param(&passed)) {
        if (a.type.kind != C_TYPE_RECORD)
          return c_diag(status, p, c_span(p), "C aggregate argument must be addressable for Win64 by-reference passing");
        ir_value copy{};
        KX_TRY(c_copy_record_argument(status, ctx, p, a, passed, temporaries, &copy));
        args->push_back(copy);
      } else {
        c_type to = param ? *param : c_default_promoted(a.type);
        ir_value v{};
        KX_TRY(c_value_complex_to_real(status, ctx, &to, c_span(p), &a));
        KX_TRY(c_value_to_ir(status, ctx, &a, c_span(p), &v));
        if (to.kind == C_TYPE_INTEGER || to.kind == C_TYPE_FLOATING || to.kind == C_TYPE_POINTER)
          KX_TRY(c_emit_convert_ir_to_type(status, ctx, &v, &to, c_span(p), &v));
        args->push_back(v);
      }
      n++;
    }
    if (!c_tok_is(p, C_TOK_COMMA)) break;
    c_next(p);
  }
  if (!c_tok_is(p, C_TOK_RPAREN))
    return c_diag_expected(status, p, C_TOK_RPAREN, "expected ')' after C call arguments");
  if (target.prototyped && n < declared) return c_diag_call(status, p, target, "too few arguments in C call");
  *close_span = p->token.span;
  c_next(p);
  return comp_status_ok(status);
}

// Emits the call once its arguments are in `args`: by name, or through the
// callee address `callee` when `indirect`; the argument `temporaries` end
// after it. A record result that does not fit a register comes back through
// a hidden first argument.
comp_status c_emit_call(comp_status* status, c_function_ctx* ctx, const c_type& return_type,
                        bool indirect, const ir_value& callee, string_view name, std::vector<ir_value>* args,
                        const std::vector<ir_value>& temporaries, const text_span* span, c_value* result) {
  c_type r = return_type.kind == C_TYPE_INVALID ? c_type_int(0) : return_type;
  r.is_static = r.is_extern = 0;
  r.qualifiers = 0;
  if (c_type_is_undefined_enum(&r)) return c_refuse_undefined_enum(status, ctx->parser, span, r);
  ir_value res{};
  auto emit = [&](const ir_type& rt) {
    if (indirect)
      ir_builder_emit_call_value(&res, &ctx->builder, &callee, &rt, args->data(), args->size(), span);
    else
      ir_builder_emit_call(&res, &ctx->builder, &name, &rt, args->data(), args->size(), span);
    return c_end_call_temporaries(status, ctx, temporaries, span);
  };
  if (c_type_requires_sret(&r)) {
    ir_type slot_t = c_ir_array_bytes(c_type_size(&r));
    ir_value slot = c_emit_entry_alloca(ctx, &slot_t, span, c_type_align(&r));
    if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C sret temp");
    // The result slot comes to life at the call and ends with the
    // statement (the code of an operand never evaluated is thrown away).
    if (!ctx->parser->unevaluated)
      KX_TRY(c_begin_call_temporary(status, ctx, slot, c_type_align(&r), span, &ctx->call_results));
    args->insert(args->begin(), slot);
    KX_TRY(emit(c_ir_ptr()));
    // A complex result is a value like any other complex temporary; a
    // record is read through its address, yet is no lvalue.
    *result = c_type_is_complex(&r) ? c_value_ir(&r, &slot) : c_lvalue(r, slot);
    result->rvalue_object = c_type_is_complex(&r) ? 0 : 1;
    return comp_status_ok(status);
  }
  KX_TRY(emit(c_type_abi_return_ir(&r)));
  if (r.kind == C_TYPE_VOID) {
    *result = c_value{};
    result->type = c_type_void();  // a void result has no value to use
    return comp_status_ok(status);
  }
  if (res.id == 0) return comp_status_fail(status, STATUS_FRONTEND, indirect ? "C indirect call" : "C call");
  if (c_type_is_register_complex(&r)) return c_emit_complex_from_register(status, ctx, &r, &res, span, result);
  *result = c_value_ir(&r, &res);
  return comp_status_ok(status);
}

}  // namespace

// A call of a name: a declared function, a variable holding a function
// pointer (called through its current value), or an undeclared function.
// `ref` is what the name denotes at the call.
static comp_status c_parse_call_by_name(comp_status* status, c_function_ctx* ctx, c_parser* p, string_view name,
                                        const text_span& name_span, const c_name_ref& ref, c_value* result) {
  // `typeof` is an ordinary name in C17: refused only when it names nothing.
  if (const char* refusal = c_unsupported_construct(name); refusal && ref.kind == C_NAME_NONE)
    return c_diag_named(status, p, &name_span, refusal, name);
  if (ref.kind == C_NAME_TYPE) return c_diag_named(status, p, &name_span, c_type_name_as_value, name);
  c_call_target target;
  target.return_type = c_int_type();
  bool indirect = false;
  c_var indirect_var{};  // held by value: the arguments may grow the variable list
  if (ref.kind == C_NAME_FUNCTION) {
    target = c_call_target_of_decl(ref.function);
  } else if (c_var* v = ref.kind == C_NAME_OBJECT ? c_find_var(ctx, &name) : nullptr) {
    if (v->type.kind != C_TYPE_POINTER) return c_diag_named(status, p, c_span(p), "called C object is not a function", name);
    indirect = true;
    indirect_var = *v;
    target = c_call_target_of_pointer(v->type);
    target.name = name;
    // A pointer declared without parameters that was initialized with a
    // function calls with that function's parameters.
    if (!v->type.proto && v->function_target.length) {
      if (c_function_decl* first = c_find_function(p, &v->function_target)) {
        c_type r = target.return_type;
        target = c_call_target_of_decl(first);
        target.name = name;  // the call goes through the pointer
        if (r.kind != C_TYPE_INVALID && v->type.elem) target.return_type = r;
      }
    }
  } else {
    // C99 dropped implicit declarations: taking the result as int and the
    // arguments as they come would miscompile a function that is defined
    // later or elsewhere with other types (C11 6.5.2.2).
    if (!c_options_is_c89(p->options))
      return c_refuse_undeclared_call(status, p, &name_span, name);
    KX_TRY(c_warn_named(status, p, &name_span, "implicit declaration of C function", name));
  }
  c_next(p);  // '('
  std::vector<ir_value> args, temporaries;
  text_span close{};
  KX_TRY(c_parse_call_arguments(status, ctx, p, target, &args, &temporaries, &close));
  ir_value callee{};
  if (indirect) {
    ir_type pt = c_ir_ptr();
    ir_builder_emit_load(&callee, &ctx->builder, &indirect_var.address, &pt, &close);
    if (callee.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C indirect call callee load");
  }
  string_view callee_name = c_arena_sv(c_arena(p), &name);
  return c_emit_call(status, ctx, target.return_type, indirect, callee, callee_name, &args, temporaries, &close, result);
}

// offsetof = "(" type-name "," ident ("." ident | "[" constant-expression "]")* ")"
// (C17 7.19): the byte offset of the member the path names, an element's
// included. Anything the path cannot name is refused naming the path as
// far as it was read.
comp_status c_parse_offsetof(comp_status* status, c_parser* p, i64* offset) {
  KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after offsetof"));
  c_type t{};
  KX_TRY(c_parse_type(status, p, &t));
  KX_TRY(c_expect(status, p, C_TOK_COMMA, "expected ',' after the type in offsetof"));
  const u64 path_start = p->token.span.start;
  const auto path = [&] { return string_view{p->text.data + path_start, p->previous_end - path_start}; };
  u64 at = 0;
  for (bool first = true;; first = false) {
    if (first || c_tok_is(p, C_TOK_DOT)) {
      if (!first) c_next(p);
      if (!c_tok_is(p, C_TOK_IDENT)) return c_diag_expected(status, p, C_TOK_END, "expected member name in offsetof");
      const string_view name = p->token.text;
      const text_span name_span = p->token.span;
      const c_record_member* m = t.kind == C_TYPE_RECORD ? c_find_member(t.record, &name) : nullptr;
      c_next(p);
      if (!m) return c_diag_named(status, p, &name_span, "C offsetof names no member of a struct or union", path());
      if (m->bit_width) return c_diag_named(status, p, &name_span, "C offsetof of a bit-field", path());
      at += m->offset;
      t = m->type;
    } else if (c_tok_is(p, C_TOK_LBRACKET)) {
      const text_span bracket = p->token.span;
      const string_view subscripted = path();
      c_next(p);
      i64 index = 0;
      if (t.kind != C_TYPE_ARRAY || !t.elem)
        return c_diag_named(status, p, &bracket, "C offsetof subscript of a member that is no array", subscripted);
      if (!c_read_constant_expression(p, &index) || !c_tok_is(p, C_TOK_RBRACKET))
        return c_diag_named(status, p, &bracket, "C offsetof subscript must be an integer constant expression",
                            subscripted);
      c_next(p);
      t = *t.elem;
      at += static_cast<u64>(index) * c_type_size(&t);
    } else {
      break;
    }
  }
  KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after offsetof member path"));
  *offset = static_cast<i64>(at);
  return comp_status_ok(status);
}

// A call of a complex built-in (creal, cimag, conj and their f and l
// forms), the '(' next: its argument is converted to the parameter's
// complex type and the value has the declared result's type (cimag of a
// float _Complex is a double, crealf of a double _Complex a float), as
// for a call of the library's function.
static comp_status c_parse_complex_builtin(comp_status* status, c_function_ctx* ctx, c_parser* p,
                                           const c_builtin& builtin, string_view name, c_value* result) {
  c_type function{};
  KX_TRY(c_builtin_function_type(status, p, builtin, &function));
  const c_type param = vector_get<c_param_decl>(&function.proto->params, 0)->type;
  const c_type returns = *function.elem;
  c_next(p);
  if (c_tok_is(p, C_TOK_RPAREN)) return c_diag_named(status, p, c_span(p), "too few arguments in C call", name);
  c_value v{};
  const text_span arg_span = p->token.span;
  KX_TRY(c_parse_assignment(status, ctx, p, &v));
  if (c_tok_is(p, C_TOK_COMMA)) return c_diag_named(status, p, c_span(p), "too many arguments in C call", name);
  KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after complex extraction argument"));
  KX_TRY(c_check_conversion(status, ctx->parser, &v, &param, &arg_span));
  ir_value re{}, im{};
  KX_TRY(c_complex_parts_from_value(status, ctx, &v, &param, &arg_span, &re, &im));
  if (builtin.kind == C_BUILTIN_REAL_PART || builtin.kind == C_BUILTIN_IMAG_PART) {
    *result = c_value_ir(&returns, builtin.kind == C_BUILTIN_IMAG_PART ? &im : &re);
    return comp_status_ok(status);
  }
  // The conjugate: the imaginary part's sign flipped, zeros included.
  const c_type part = c_type_float(param.complex_float32 ? 1 : 0);
  ir_value zero = c_const_f(part.ir, -0.0), flipped{};
  ir_builder_emit_binary(&flipped, &ctx->builder, IR_OP_SUB, &part.ir, &zero, &im, &arg_span);
  if (flipped.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C conjugate");
  const c_value real_value = c_value_ir(&part, &re), imag_value = c_value_ir(&part, &flipped);
  return c_emit_complex_from_parts(status, ctx, &returns, &real_value, &imag_value, &arg_span, result);
}

static comp_status c_parse_builtin(comp_status* status, c_function_ctx* ctx, c_parser* p, string_view name,
                                   const text_span* name_span, c_value* result) {
  if (c_sv_eq_cstr(&name, "__builtin_complex")) {
    KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after __builtin_complex"));
    c_value re{}, im{};
    KX_TRY(c_parse_assignment(status, ctx, p, &re));
    KX_TRY(c_expect(status, p, C_TOK_COMMA, "expected ',' in __builtin_complex"));
    KX_TRY(c_parse_assignment(status, ctx, p, &im));
    KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after __builtin_complex"));
    c_type t = c_complex_common_type(&re.type, &im.type);
    return c_emit_complex_from_parts(status, ctx, &t, &re, &im, c_span(p), result);
  }
  if (c_sv_eq_cstr(&name, "__builtin_offsetof")) {
    i64 offset = 0;
    KX_TRY(c_parse_offsetof(status, p, &offset));
    c_type size_type = c_type_int_sized(1, 8);
    *result = c_value_const_typed(&size_type, offset);
    return comp_status_ok(status);
  }
  // Any other would be a call of a function of its name that no link
  // provides: refused where it stands.
  return c_diag_named(status, p, name_span, "C builtin is not supported", name);
}

comp_status c_parse_compound_literal(comp_status* status, c_function_ctx* ctx, c_parser* p, c_type* type,
                                     c_value* result) {
  if (!ctx || !p || !result || !type)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_parse_compound_literal");
  if (!c_tok_is(p, C_TOK_LBRACE)) return c_diag_expected(status, p, C_TOK_END, "expected compound-literal initializer");
  if (type->kind == C_TYPE_ARRAY && type->array_len < 1 && type->elem) c_infer_unsized_array_from_brace(type, p);
  if (type->kind == C_TYPE_VOID) *type = c_int_type();
  u32 size = c_type_size(type);
  ir_type slot_t;
  if ((type->kind == C_TYPE_ARRAY || type->kind == C_TYPE_RECORD || c_type_is_complex(type)) && size)
    slot_t = c_ir_array_bytes(size);
  else
    slot_t = c_type_ir_value(type).kind == IR_TYPE_VOID ? c_ir_i64() : c_type_ir_value(type);
  ir_value slot = c_emit_entry_alloca(ctx, &slot_t, c_span(p), c_type_align(type));
  if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C compound literal slot");
  c_var tmp{};
  tmp.type = *type;
  tmp.address = slot;
  tmp.has_storage = 1;
  if (type->kind == C_TYPE_ARRAY || type->kind == C_TYPE_RECORD) {
    KX_TRY(c_emit_zero_local_aggregate(status, ctx, &tmp, type, c_span(p)));
  }
  KX_TRY(c_emit_local_initializer_brace(status, ctx, p, &slot, type, 0, c_span(p)));
  *result = c_lvalue(*type, slot);
  return comp_status_ok(status);
}

comp_status c_parse_primary(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* result) {
  // Constants and variables, nearly every operand, fill the whole result;
  // every other way starts from an empty one.
  switch (p->token.kind) {
    case C_TOK_NUMBER: {
      if (p->token.number_is_float) {
        *result = c_value_const_float(c_float_constant_value(&p->token), p->token.number_float32);
      } else {
        c_type t = c_integer_constant_type(&p->token);
        *result = c_value_const_typed(&t, p->token.int_value);
      }
      c_next(p);
      return comp_status_ok(status);
    }
    case C_TOK_CHAR: {
      const c_type t = c_integer_constant_type(&p->token);
      *result = c_value_const_typed(&t, p->token.int_value);
      c_next(p);
      return comp_status_ok(status);
    }
    case C_TOK_STRING: {
      *result = c_value{};
      u32 w = 1;
      string_view bytes = c_take_string_literal(p, &w);
      return c_string_literal_value(status, p, bytes, w, result);
    }
    case C_TOK_IDENT:
      break;
    case C_TOK_LPAREN: {
      *result = c_value{};
      const text_span cast_span = p->token.span;
      c_parser copy = *p;
      c_next(&copy);
      if (c_tok_is(&copy, C_TOK_LBRACE))
        return c_diag(status, p, &cast_span, "C statement expressions '({ ... })' are not supported");
      if (c_is_type_token(&copy, &copy.token)) {
        c_type t{};
        KX_TRY(c_parse_type_name(status, &copy, &t));
        if (!c_tok_is(&copy, C_TOK_RPAREN))
          return c_diag_expected(status, &copy, C_TOK_RPAREN, "expected ')' after C cast type");
        *p = copy;
        c_next(p);
        t.is_static = t.is_extern = 0;
        if (t.kind == C_TYPE_FUNCTION) return c_diag(status, p, &cast_span, "cast specifies function type");
        if (c_tok_is(p, C_TOK_LBRACE)) return c_parse_compound_literal(status, ctx, p, &t, result);
        c_value operand{};
        KX_TRY(c_parse_unary(status, ctx, p, &operand));
        if (t.kind == C_TYPE_VOID) {
          // The operand is evaluated for its effects only.
          if (operand.is_lvalue && operand.type.kind != C_TYPE_ARRAY && operand.type.kind != C_TYPE_RECORD &&
              !c_type_is_complex(&operand.type) && operand.type.kind != C_TYPE_VOID &&
              operand.type.kind != C_TYPE_INVALID) {
            ir_value ignored{};
            KX_TRY(c_value_to_ir(status, ctx, &operand, c_span(p), &ignored));
          }
          *result = c_value{};
          result->type = c_type_void();  // no value to use
          return comp_status_ok(status);
        }
        ir_value v{};
        if (operand.type.kind == C_TYPE_VOID && !operand.is_lvalue) {
          return c_diag(status, p, &cast_span, "C expression has no value");
        }
        KX_TRY(c_check_conversion(status, ctx->parser, &operand, &t, &cast_span, true));
        // A cast of an arithmetic constant to an arithmetic type is a
        // constant of that type.
        if (!operand.is_lvalue && (operand.is_int_const || operand.is_float_const) &&
            (t.kind == C_TYPE_INTEGER || t.kind == C_TYPE_FLOATING) && !c_type_is_complex(&t)) {
          double d = operand.is_float_const ? operand.float_const
                     : operand.type.is_unsigned ? static_cast<double>(static_cast<u64>(operand.int_const))
                                                : static_cast<double>(operand.int_const);
          if (t.kind == C_TYPE_FLOATING) {
            *result = c_value_const_float(d, t.is_float32);
          } else if (operand.is_int_const) {
            *result = c_value_const_typed(&t, operand.int_const);
          } else {
            *result = c_value_const_typed(&t, t.is_bool ? d != 0 : c_float_to_integer(c_type_ir_value(&t), d));
          }
          return comp_status_ok(status);
        }
        KX_TRY(c_value_complex_to_real(status, ctx, &t, c_span(p), &operand));
        KX_TRY(c_value_to_ir(status, ctx, &operand, c_span(p), &v));
        if (c_type_is_complex(&t)) {
          c_value tmp{};
          ir_value re{}, im{};
          KX_TRY(c_complex_parts_from_value(status, ctx, &operand, &t, c_span(p), &re, &im));
          KX_TRY(c_emit_complex_temp(status, ctx, &t, &re, &im, c_span(p), &tmp));
          *result = tmp;
          return comp_status_ok(status);
        }
        if (c_type_ir_value(&t).kind != IR_TYPE_VOID) {
          if (t.is_bool || !(v.kind == IR_VALUE_CONST_INT || v.kind == IR_VALUE_CONST_FLOAT)) {
            KX_TRY(c_emit_convert_ir_to_type(status, ctx, &v, &t, c_span(p), &v));
          } else {
            v = c_cast_to(ctx, v, c_type_ir_value(&t), c_span(p));
          }
        }
        *result = c_value_ir(&t, &v);
        return comp_status_ok(status);
      }
      c_next(p);
      KX_TRY(c_parse_expression(status, ctx, p, result));
      return c_expect(status, p, C_TOK_RPAREN, "expected ')' in C expression");
    }
    default:
      *result = c_value{};
      if (c_at_attribute_brackets(p)) return c_refuse_attribute_brackets(status, p);
      return c_diag_expected(status, p, C_TOK_END, "expected an expression");
  }
  // The name views the text being parsed, which outlives the parse; it is
  // copied only where it goes into the IR.
  string_view name = p->token.text;
  const text_span name_span = p->token.span;
  const c_keyword keyword = p->token.keyword;
  auto own_name = [&]() {
    name = c_arena_sv(c_arena(p), &name);
    return name.data != nullptr;
  };
  c_next(p);
  const bool call = c_tok_is(p, C_TOK_LPAREN);
  if (keyword == C_KW_FUNC) {
    *result = c_value{};
    string_view fname = (ctx && ctx->decl) ? ctx->decl->name : sv("");
    return c_string_literal_value(status, p, fname, 1, result);
  }
  if (!call) {
    if (c_enum_constant* e = c_find_enum_constant(p, &name)) {
      *result = c_value_const_typed(&e->type, e->value);
      return comp_status_ok(status);
    }
  }
  // The built-ins (printf, the complex parts) stand for the library's
  // functions: the lookup gives one only where the program has made the
  // name nothing of its own.
  const c_name_ref ref = c_lookup_name(ctx, p, &name);
  if (ref.kind == C_NAME_OBJECT) {
    if (!call) {
      c_var* v = c_find_var(ctx, &name);
      if (!v) return comp_status_fail(status, STATUS_NO_MEMORY, "C variable");
      c_set_lvalue(result, v->type, v->address);
      result->name = name;
      result->designation = v->is_parameter ? C_DESIGNATES_PARAMETER : C_DESIGNATES_VARIABLE;
      result->is_register = v->is_register;
      if (v->is_register) result->register_name = name;
      return comp_status_ok(status);
    }
    *result = c_value{};
    if (!own_name()) return comp_status_fail(status, STATUS_NO_MEMORY, "C identifier");
    return c_parse_call_by_name(status, ctx, p, name, name_span, ref, result);
  }
  if (call && ref.builtin) {
    *result = c_value{};
    c_note_builtin_call(p, ref.builtin);
    switch (ref.builtin->kind) {
      case C_BUILTIN_PRINTF:
        return c_parse_printf_intrinsic(status, ctx, p, result);
      case C_BUILTIN_REAL_PART:
      case C_BUILTIN_IMAG_PART:
      case C_BUILTIN_CONJUGATE:
        return c_parse_complex_builtin(status, ctx, p, *ref.builtin, name, result);
    }
    internal_error("c_parse_primary", "built-in kind %u is not known", static_cast<unsigned>(ref.builtin->kind));
  }
  if (name.length > 10 && std::memcmp(name.data, "__builtin_", 10) == 0) {
    *result = c_value{};
    if (const char* refusal = c_unsupported_construct(name)) return c_diag_named(status, p, &name_span, refusal, name);
    if (!own_name()) return comp_status_fail(status, STATUS_NO_MEMORY, "C identifier");
    return c_parse_builtin(status, ctx, p, name, &name_span, result);
  }
  if (!call) {
    if (ref.kind == C_NAME_FUNCTION) {
      *result = c_value{};
      if (!own_name()) return comp_status_fail(status, STATUS_NO_MEMORY, "C identifier");
      c_type pt = c_type_ptr(nullptr);
      ir_type ptr = c_ir_ptr();
      ir_value g{};
      ir_value_make_global(&g, &name, &ptr);
      *result = c_value_ir(&pt, &g);
      result->function_name = name;
      return comp_status_ok(status);
    }
    *result = c_value{};
    if (ref.kind == C_NAME_TYPE) return c_diag_named(status, p, &name_span, c_type_name_as_value, name);
    return c_refuse_unknown_name(status, p, &name_span, name);
  }
  *result = c_value{};
  if (!own_name()) return comp_status_fail(status, STATUS_NO_MEMORY, "C identifier");
  return c_parse_call_by_name(status, ctx, p, name, name_span, ref, result);
}

// ---- postfix -----------------------------------------------------------------

static comp_status c_store_converted(comp_status* status, c_function_ctx* ctx, const c_value& target,
                                     const ir_value& value, const text_span* span) {
  if (target.is_bitfield) return c_emit_store_bitfield(status, ctx, &target, &value, span, nullptr);
  ir_value v{};
  KX_TRY(c_emit_convert_ir_to_type(status, ctx, &value, &target.type, span, &v));
  return c_emit_object_store(status, ctx, c_type_is_volatile_object(&target.type), &target.address, &v, span);
}

// The new value of ++/-- on an operand: pointers step by their element size,
// floating values by 1.0 in their own type, integers by 1 in i64.
static comp_status c_emit_incdec(comp_status* status, c_function_ctx* ctx, c_parser* p, const c_value& operand,
                                 const ir_value& old, bool inc, const char* fail, ir_value* out) {
  if (c_type_is_complex(&operand.type)) return c_diag(status, p, c_span(p), "unsupported C complex operator");
  if (operand.type.kind == C_TYPE_RECORD || operand.type.kind == C_TYPE_VOID)
    return c_diag(status, p, c_span(p), "C ++/-- needs an arithmetic or pointer operand");
  ir_value step{};
  ir_type t;
  ir_value base = old;
  if (c_ir_is_float(&old.type)) {
    t = old.type;
    step = c_const_f(t, 1.0);
  } else {
    KX_TRY(c_emit_pointer_step_value(status, ctx, p, &operand.type, c_span(p), &step));
    t = old.type.kind == IR_TYPE_PTR ? c_ir_ptr() : c_ir_i64();
    if (old.type.kind != IR_TYPE_PTR && !c_ir_same(&old.type, &t)) base = c_cast_to(ctx, old, t, c_span(p));
  }
  ir_value r{};
  ir_builder_emit_binary(&r, &ctx->builder, inc ? IR_OP_ADD : IR_OP_SUB, &t, &base, &step, c_span(p));
  if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, fail);
  *out = r;
  return comp_status_ok(status);
}

// The text of the expression written from `start` up to `end` (offsets in
// the text being parsed), for a message that names it.
static std::string c_written_text(const c_parser* p, u32 start, u32 end) {
  if (end > p->text.length) end = static_cast<u32>(p->text.length);
  while (end > start && c_is_space(static_cast<u8>(p->text.data[end - 1]))) --end;
  return start < end ? std::string(p->text.data + start, end - start) : std::string();
}

// Refuses with a message built here, kept in the module's arena.
static comp_status c_diag_text_built(comp_status* status, c_parser* p, const text_span* at, const std::string& text) {
  const string_view view{text.data(), text.size()};
  const string_view kept = c_arena_sv(p->module->arena, &view);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C message");
  return c_diag(status, p, at, kept.data);
}

namespace {

// Whether storing a whole object of type `t` writes a const object: the
// type is const-qualified, or it is a struct or union with a const member
// at any depth, as a modifiable lvalue must have none (C11 6.3.2.1p1).
bool c_type_is_read_only(const c_type& t) {
  if (c_type_is_const_qualified(&t)) return true;
  if (t.kind != C_TYPE_RECORD || !t.record) return false;
  for (u64 i = 0; i < t.record->members.count; ++i) {
    const c_type* member = &vector_get<c_record_member>(&t.record->members, i)->type;
    while (member->kind == C_TYPE_ARRAY && member->elem) member = member->elem;
    if (c_type_is_read_only(*member)) return true;
  }
  return false;
}

}  // namespace

comp_status c_check_modifiable_lvalue(comp_status* status, c_parser* p, const c_value& target, c_store_operator op,
                                      const text_span* at, u32 written_start, u32 written_end) {
  static const char* const kRequired[] = {"lvalue required as left operand of assignment",
                                          "lvalue required as increment operand",
                                          "lvalue required as decrement operand"};
  static const char* const kStoring[] = {"assignment", "increment", "decrement"};
  const bool function =
      target.function_name.length || target.designates_function || target.type.kind == C_TYPE_FUNCTION;
  const bool array = target.type.kind == C_TYPE_ARRAY || target.string_literal;
  if (!array && (!target.is_lvalue || target.rvalue_object || function)) return c_diag(status, p, at, kRequired[op]);
  // An array is an lvalue that no operator stores into.
  if (array) {
    if (op != C_STORE_ASSIGNMENT) return c_diag(status, p, at, kRequired[op]);
    const std::string written = c_written_text(p, written_start, written_end);
    const comp_status refused = c_diag_named(status, p, at, "assignment to expression with array type",
                                             string_view{written.data(), written.size()});
    comp_status noted{};
    if (!comp_status_is_ok(c_note(&noted, p, at, "an array is copied into with memcpy, or strcpy for a string")))
      return *status = noted;
    return *status = refused;
  }
  if (target.type.kind == C_TYPE_VOID || target.void_object_at)
    return c_diag(status, p, at, "invalid use of void expression");
  if (!c_type_is_read_only(target.type)) return comp_status_ok(status);
  const std::string storing = kStoring[op];
  const std::string written = c_written_text(p, written_start, written_end);
  const string_view name =
      target.designation == C_DESIGNATES_LOCATION ? string_view{written.data(), written.size()} : target.name;
  switch (target.designation) {
    case C_DESIGNATES_VARIABLE:
      return c_diag_named(status, p, at, (storing + " of read-only variable").c_str(), name);
    case C_DESIGNATES_PARAMETER:
      return c_diag_named(status, p, at, (storing + " of read-only parameter").c_str(), name);
    case C_DESIGNATES_MEMBER:
      return c_diag_named(status, p, at, (storing + " of read-only member").c_str(), name);
    case C_DESIGNATES_MEMBER_OF_READ_ONLY:
      return c_diag_text_built(status, p, at,
                               storing + " of member '" + std::string(name.data, name.length) +
                                   "' in read-only object");
    default:
      return c_diag_named(status, p, at, (storing + " of read-only location").c_str(), name);
  }
}

// '.' or '->' on an operand that is no record, or no pointer to one: the
// member, the operand as written and its type.
static comp_status c_refuse_member_request(comp_status* status, c_parser* p, const text_span* at, bool arrow,
                                           string_view member, const std::string& operand, const c_type& type) {
  // '.' on a pointer to a record is most likely meant as '->'.
  const bool record_pointer = !arrow && type.kind == C_TYPE_POINTER && type.elem && type.elem->kind == C_TYPE_RECORD;
  const std::string text = "request for member '" + std::string(member.data, member.length) + "' " +
                           (arrow ? "through '" : "in '") + operand + "', which is of type '" +
                           c_type_spelling(&type) +
                           (record_pointer ? "', a pointer; did you mean to use '->'?"
                            : arrow        ? "', not a pointer to a struct or union"
                                           : "', not a struct or union");
  return c_diag_text_built(status, p, at, text);
}

comp_status c_parse_postfix(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* result) {
  const u32 operand_start = p->token.span.start;
  KX_TRY(c_parse_primary(status, ctx, p, result));
  for (;;) {
    if (c_tok_is(p, C_TOK_INC) || c_tok_is(p, C_TOK_DEC)) {
      bool inc = c_tok_is(p, C_TOK_INC);
      KX_TRY(c_check_modifiable_lvalue(status, p, *result, inc ? C_STORE_INCREMENT : C_STORE_DECREMENT, c_span(p),
                                       operand_start, p->token.span.start));
      ir_value old{}, nv{};
      KX_TRY(c_value_to_ir(status, ctx, result, c_span(p), &old));
      KX_TRY(c_emit_incdec(status, ctx, p, *result, old, inc, "C postfix incdec", &nv));
      KX_TRY(c_store_converted(status, ctx, *result, nv, c_span(p)));
      c_set_value_ir(result, result->type, old);
      c_next(p);
    } else if (c_tok_is(p, C_TOK_LPAREN)) {
      // (*fp)(x): the dereferenced function pointer designates the function
      // itself, an object of the return type at the function's address.
      // Any other lvalue (a variable, a member, *ip of an int pointer) is an
      // object, never a function designator.
      const bool designator = result->is_lvalue && result->designates_function;
      c_call_target target;
      if (designator) {
        target.return_type = result->type.elem ? *result->type.elem : c_int_type();
        if (result->type.proto) {
          target.params = &result->type.proto->params;
          target.prototyped = result->type.proto->prototyped;
          target.variadic = result->type.proto->variadic;
        }
      } else if (result->type.kind == C_TYPE_POINTER) {
        target = c_call_target_of_pointer(result->type);
        target.name = result->name;  // a pointer member called, s.op(1)
      } else {
        return c_diag_value(status, p, c_span(p), "called C object is not a function", *result);
      }
      c_function_decl* fn = result->function_name.length ? c_find_function(p, &result->function_name) : nullptr;
      if (fn) target = c_call_target_of_decl(fn);
      c_value callee_value = *result;
      c_next(p);
      std::vector<ir_value> args, temporaries;
      text_span close{};
      KX_TRY(c_parse_call_arguments(status, ctx, p, target, &args, &temporaries, &close));
      ir_value callee{};
      if (designator) {
        callee = callee_value.address;
      } else {
        KX_TRY(c_value_to_ir(status, ctx, &callee_value, &close, &callee));
      }
      if (callee.type.kind != IR_TYPE_PTR) callee = c_cast_to(ctx, callee, c_ir_ptr(), &close);
      if (fn) {
        // (f)(x), (*f)(x), (&f)(x): a call by name.
        KX_TRY(c_emit_call(status, ctx, target.return_type, false, callee, fn->name, &args, temporaries, &close, result));
      } else {
        KX_TRY(c_emit_call(status, ctx, target.return_type, true, callee, string_view{}, &args, temporaries, &close, result));
      }
    } else if (c_tok_is(p, C_TOK_DOT) || c_tok_is(p, C_TOK_ARROW)) {
      bool arrow = c_tok_is(p, C_TOK_ARROW);
      const text_span op_span = p->token.span;
      c_next(p);
      if (!c_tok_is(p, C_TOK_IDENT)) return c_diag_expected(status, p, C_TOK_END, "expected member name after . or ->");
      string_view member = p->token.text;
      const text_span member_span = p->token.span;
      c_next(p);
      ir_value base{};
      c_type rt{};
      if (arrow) {
        // An array of records decays to a pointer to its first element
        // (C11 6.3.2.1): b->len is b[0].len.
        const bool array = result->type.kind == C_TYPE_ARRAY;
        rt = (result->type.kind == C_TYPE_POINTER || array) && result->type.elem ? *result->type.elem
                                                                                 : c_type_invalid();
        if (rt.kind != C_TYPE_RECORD)
          return c_refuse_member_request(status, p, &op_span, true, member,
                                         c_written_text(p, operand_start, op_span.start), result->type);
        if (array) {
          if (!result->is_lvalue) return c_diag(status, p, &op_span, "C array expression is not addressable");
          base = result->address;
        } else {
          KX_TRY(c_value_to_ir(status, ctx, result, c_span(p), &base));
          base = c_cast_to(ctx, base, c_ir_ptr(), c_span(p));
        }
      } else {
        if (result->type.kind != C_TYPE_RECORD)
          return c_refuse_member_request(status, p, &op_span, false, member,
                                         c_written_text(p, operand_start, op_span.start), result->type);
        if (!result->is_lvalue) return c_diag(status, p, &op_span, ". requires lvalue of struct type");
        rt = result->type;
        base = result->address;
      }
      if (!rt.record) return c_diag(status, p, &op_span, "struct type has no record info");
      const c_record_member* m = c_find_member(rt.record, &member);
      if (!m) return c_diag_named(status, p, &member_span, "struct has no member with that name", member);
      ir_value addr = base;
      if (m->offset) {
        ir_value off = c_const_i(c_ir_i64(), m->offset);
        ir_type pt = c_ir_ptr();
        addr = ir_value{};
        ir_builder_emit_gep(&addr, &ctx->builder, &base, &off, &pt, c_span(p));
        if (addr.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "struct member access");
      }
      c_type mt = c_type_reread(p, m->type);
      // The record's qualifiers reach its members, and an array member's
      // elements (c.arr[0] of a const c is read-only).
      KX_TRY(c_qualify(status, p, &mt, rt.qualifiers & (C_QUAL_CONST | C_QUAL_VOLATILE)));
      // A member of a register object (s.m) or of a call's result stays so.
      const u8 in_register = arrow ? 0 : result->is_register;
      const string_view register_name = result->register_name;
      const u8 in_result = arrow ? 0 : result->rvalue_object;
      c_set_lvalue(result, mt, addr);
      result->name = member;
      result->designation = c_type_is_const_qualified(&m->type) || !c_type_is_const_qualified(&rt)
                                ? C_DESIGNATES_MEMBER
                                : C_DESIGNATES_MEMBER_OF_READ_ONLY;
      result->is_register = in_register;
      if (in_register) result->register_name = register_name;
      result->rvalue_object = in_result;
      if (m->bit_width) {
        result->is_bitfield = 1;
        result->bit_offset = m->bit_offset;
        result->bit_width = m->bit_width;
        result->unit_size = m->unit_size ? m->unit_size : m->type.size;
        result->bit_unsigned = m->type.is_unsigned;
      }
    } else if (c_tok_is(p, C_TOK_LBRACKET)) {
      const text_span bracket = p->token.span;
      c_next(p);
      c_value index{};
      KX_TRY(c_parse_expression(status, ctx, p, &index));
      KX_TRY(c_expect(status, p, C_TOK_RBRACKET, "expected ']' after C index expression"));
      c_value base_v = *result;
      c_type et;
      // i[a] is a[i].
      if (!c_is_ptr_like(base_v.type) && c_is_ptr_like(index.type)) std::swap(base_v, index);
      if (!c_is_ptr_like(base_v.type)) return c_diag(status, p, &bracket, "subscripted value is neither array nor pointer");
      if (index.type.kind != C_TYPE_INTEGER) return c_diag(status, p, &bracket, "array subscript is not an integer");
      ir_value base{};
      if (base_v.type.kind == C_TYPE_ARRAY) {
        if (!base_v.is_lvalue) return c_diag(status, p, c_span(p), "C array expression is not addressable");
        base = base_v.address;
      } else {
        KX_TRY(c_value_to_ir(status, ctx, &base_v, c_span(p), &base));
      }
      et = (c_is_ptr_like(base_v.type) && base_v.type.elem) ? *base_v.type.elem : c_int_type();
      ir_value iv{}, step{}, off{};
      KX_TRY(c_value_to_ir(status, ctx, &index, c_span(p), &iv));
      KX_TRY(c_emit_pointer_step_value(status, ctx, p, &base_v.type, c_span(p), &step));
      KX_TRY(c_emit_scaled_offset(status, ctx, &iv, &step, 0, c_span(p), &off));
      ir_value addr{};
      ir_type pt = c_ir_ptr();
      ir_builder_emit_gep(&addr, &ctx->builder, &base, &off, &pt, c_span(p));
      if (addr.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C array index");
      c_set_lvalue(result, et, addr);
      if (et.kind == C_TYPE_VOID) result->void_object_at = bracket.start + 1;
      // An element of a register array is in the register object too.
      if (base_v.type.kind == C_TYPE_ARRAY && base_v.is_register) {
        result->is_register = 1;
        result->register_name = base_v.register_name;
      }
    } else {
      return comp_status_ok(status);
    }
  }
}

// ---- unary -------------------------------------------------------------------

comp_status c_parse_unary(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* result) {
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, c_span(p), "C expression nesting too deep");
  if (c_tok_kw(p, C_KW_REAL) || c_tok_kw(p, C_KW_IMAG)) {
    bool imag = c_tok_kw(p, C_KW_IMAG);
    c_next(p);
    c_value v{};
    KX_TRY(c_parse_unary(status, ctx, p, &v));
    if (c_type_is_complex(&v.type)) {
      // A computed value (a call's result, a sum) gives its part as a value.
      if (!v.is_lvalue) return c_emit_complex_extract_part(status, ctx, &v, imag ? 1 : 0, c_span(p), result);
      ir_value addr = v.address;
      if (imag) {
        ir_value off = c_const_i(c_ir_i64(), v.type.complex_float32 ? 4 : 8);
        ir_type pt = c_ir_ptr();
        addr = ir_value{};
        ir_builder_emit_gep(&addr, &ctx->builder, &v.address, &off, &pt, c_span(p));
        if (addr.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex component address");
      }
      *result = c_lvalue(c_type_float(v.type.complex_float32), addr);
      return comp_status_ok(status);
    }
    *result = imag ? c_value_const_int(0) : v;
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_INC) || c_tok_is(p, C_TOK_DEC)) {
    bool inc = c_tok_is(p, C_TOK_INC);
    const text_span op_span = p->token.span;  // errors are reported at the operator
    c_next(p);
    const u32 operand_start = p->token.span.start;
    KX_TRY(c_parse_unary(status, ctx, p, result));
    KX_TRY(c_check_modifiable_lvalue(status, p, *result, inc ? C_STORE_INCREMENT : C_STORE_DECREMENT, &op_span,
                                     operand_start, p->previous_end));
    ir_value old{}, nv{};
    KX_TRY(c_value_to_ir(status, ctx, result, c_span(p), &old));
    KX_TRY(c_emit_incdec(status, ctx, p, *result, old, inc, "C prefix incdec", &nv));
    if (result->is_bitfield) {
      ir_value stored{};
      KX_TRY(c_emit_store_bitfield(status, ctx, result, &nv, c_span(p), &stored));
      c_type t = result->type;
      *result = c_value_ir(&t, &stored);
      return comp_status_ok(status);
    }
    ir_value conv{};
    KX_TRY(c_emit_convert_ir_to_type(status, ctx, &nv, &result->type, c_span(p), &conv));
    KX_TRY(c_emit_object_store(status, ctx, c_type_is_volatile_object(&result->type), &result->address, &conv,
                               c_span(p)));
    // The value of the expression is what the object now holds.
    c_type t = result->type;
    *result = c_value_ir(&t, &conv);
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_PLUS)) {
    const text_span op_span = p->token.span;
    c_next(p);
    KX_TRY(c_parse_unary(status, ctx, p, result));
    if (!c_is_arithmetic_operand(result->type)) return c_diag(status, p, &op_span, c_sign_needs_arithmetic);
    c_promote_narrow_bitfield(result);
    // Unary plus promotes an integer operand.
    if (result->type.kind == C_TYPE_INTEGER) {
      c_type promoted = c_integer_promote(&result->type);
      c_value operand = *result;
      return c_value_convert(status, ctx, p, &operand, &promoted, result);
    }
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_MINUS)) {
    const text_span op_span = p->token.span;
    c_next(p);
    c_value v{};
    KX_TRY(c_parse_unary(status, ctx, p, &v));
    if (!c_is_arithmetic_operand(v.type)) return c_diag(status, p, &op_span, c_sign_needs_arithmetic);
    c_promote_narrow_bitfield(&v);
    if (v.is_int_const && !v.is_lvalue) {
      c_type rt = c_integer_promote(&v.type);
      *result = c_value_const_typed(&rt, static_cast<i64>(0ull - static_cast<u64>(v.int_const)));
      return comp_status_ok(status);
    }
    if (v.is_float_const && !v.is_lvalue) {
      *result = c_value_const_float(-v.float_const, v.type.is_float32);
      return comp_status_ok(status);
    }
    if (c_type_is_complex(&v.type)) return c_emit_complex_negate(status, ctx, &v, c_span(p), result);
    ir_value x{};
    KX_TRY(c_value_to_ir(status, ctx, &v, c_span(p), &x));
    ir_value r{};
    if (v.type.kind == C_TYPE_FLOATING || c_ir_is_float(&x.type)) {
      c_type rt = v.type.kind == C_TYPE_FLOATING ? v.type : c_type_float(x.type.kind == IR_TYPE_F32);
      rt.qualifiers = 0;
      // -0.0 - x is x with its sign flipped for every x, zeros included
      // (0.0 - 0.0 would give +0.0 where -x is -0.0).
      ir_value zero = c_const_f(rt.ir, -0.0);
      if (!c_ir_same(&x.type, &rt.ir)) x = c_cast_to(ctx, x, rt.ir, c_span(p));
      ir_builder_emit_binary(&r, &ctx->builder, IR_OP_SUB, &rt.ir, &zero, &x, c_span(p));
      if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C unary minus");
      *result = c_value_ir(&rt, &r);
      return comp_status_ok(status);
    }
    // Integers: the operation is done in the promoted type of the operand.
    c_type rt = c_integer_promote(&v.type);
    if (rt.kind != C_TYPE_INTEGER) rt = c_int_type();
    rt.qualifiers = 0;
    ir_type t = rt.ir;
    x = c_cast_to(ctx, x, t, c_span(p));
    ir_value zero = c_const_i(t, 0);
    ir_builder_emit_binary(&r, &ctx->builder, IR_OP_SUB, &t, &zero, &x, c_span(p));
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C unary minus");
    *result = c_value_ir(&rt, &r);
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_BANG)) {
    c_next(p);
    c_value v{};
    KX_TRY(c_parse_unary(status, ctx, p, &v));
    if (v.is_int_const && !v.is_lvalue) {
      *result = c_value_const_int(v.int_const == 0 ? 1 : 0);
      return comp_status_ok(status);
    }
    ir_value truth{}, r{};
    KX_TRY(c_truthy_ir(status, ctx, &v, c_span(p), &truth));
    ir_value zero = c_const_i(c_ir_bool(), 0);
    ir_builder_emit_cmp(&r, &ctx->builder, IR_OP_CMP_EQ, &truth, &zero, c_span(p));
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C unary !");
    c_type it = c_int_type();
    *result = c_value_ir(&it, &r);
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_TILDE)) {
    c_next(p);
    c_value v{};
    KX_TRY(c_parse_unary(status, ctx, p, &v));
    if (v.is_int_const && !v.is_lvalue) {
      c_type rt = c_integer_promote(&v.type);
      *result = c_value_const_typed(&rt, ~v.int_const);
      return comp_status_ok(status);
    }
    if (c_type_is_complex(&v.type)) return c_diag(status, p, c_span(p), "unsupported C complex operator");
    if (v.type.kind != C_TYPE_INTEGER) return c_diag(status, p, c_span(p), "C ~ needs an integer operand");
    c_promote_narrow_bitfield(&v);
    ir_value x{}, r{};
    KX_TRY(c_value_to_ir(status, ctx, &v, c_span(p), &x));
    c_type rt = c_integer_promote(&v.type);
    if (rt.kind != C_TYPE_INTEGER) rt = c_int_type();
    rt.qualifiers = 0;
    x = c_cast_to(ctx, x, rt.ir, c_span(p));
    ir_value ones = c_const_i(rt.ir, -1);
    ir_builder_emit_binary(&r, &ctx->builder, IR_OP_XOR, &rt.ir, &x, &ones, c_span(p));
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C unary ~");
    *result = c_value_ir(&rt, &r);
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_AMP)) {
    const text_span amp = p->token.span;
    c_next(p);
    const bool operand_is_string = c_tok_is(p, C_TOK_STRING);
    c_value v{};
    KX_TRY(c_parse_unary(status, ctx, p, &v));
    // An object declared register has no address (C11 6.5.3.2p1), nor
    // any member or element of it.
    if (v.is_register) return c_refuse_register_address(status, p, &amp, v);
    if (v.function_name.length && !v.is_lvalue) {
      // &f of a function designator is the function's address, which the
      // designator already is.
      *result = v;
      return comp_status_ok(status);
    }
    if (!v.is_lvalue && !v.rvalue_object && operand_is_string)
      return c_diag(status, p, &amp, "C address of a string literal is not supported");
    if (!v.is_lvalue || v.rvalue_object) return c_diag(status, p, &amp, "lvalue required as unary '&' operand");
    if (v.is_bitfield) return c_diag(status, p, c_span(p), "C address-of operand cannot be a bit-field");
    c_type pointee = v.type;
    pointee.is_register = 0;
    // &*fp is a function pointer again.
    c_type pt = pointee.kind == C_TYPE_FUNCTION ? c_wrap_pointer(p, &pointee)
                                                : c_type_ptr(c_arena_copy_type(c_arena(p), &pointee));
    // A local's slot value carries the slot's type (f64 for a double); as
    // an address it is a pointer, never a number to convert.
    ir_value address = v.address;
    address.type = c_ir_ptr();
    *result = c_value_ir(&pt, &address);
    return comp_status_ok(status);
  }
  if (c_tok_is(p, C_TOK_STAR)) {
    const text_span star = p->token.span;
    c_next(p);
    c_value v{};
    KX_TRY(c_parse_unary(status, ctx, p, &v));
    if ((v.function_name.length && !v.is_lvalue) || (v.is_lvalue && v.designates_function)) {
      // *f for a function designator is the designator itself, so **fp
      // is *fp.
      *result = v;
      return comp_status_ok(status);
    }
    if (!c_is_ptr_like(v.type)) return c_diag(status, p, &star, "C dereference of a non-pointer value");
    ir_value x{};
    KX_TRY(c_value_to_ir(status, ctx, &v, c_span(p), &x));
    if (x.type.kind != IR_TYPE_PTR) x = c_cast_to(ctx, x, c_ir_ptr(), c_span(p));
    // *fp of a function pointer designates the function, of its type.
    const bool function = v.type.kind == C_TYPE_POINTER && v.type.proto;
    const c_type t = function ? c_function_pointee(v.type)
                     : (c_is_ptr_like(v.type) && v.type.elem) ? *v.type.elem
                                                              : c_int_type();
    *result = c_lvalue(t, x);
    result->designates_function = function ? 1 : 0;
    if (t.kind == C_TYPE_VOID && !function) result->void_object_at = star.start + 1;
    return comp_status_ok(status);
  }
  if (c_tok_kw(p, C_KW_SIZEOF)) {
    c_next(p);
    return c_parse_sizeof_operand(status, ctx, p, result);
  }
  if (c_tok_kw(p, C_KW_ALIGNOF) || c_tok_kw(p, C_KW_ALIGNOF_NAME)) {
    c_next(p);
    KX_TRY(c_expect(status, p, C_TOK_LPAREN, "expected '(' after _Alignof"));
    if (!c_is_type_token(p, &p->token)) return c_diag_expected(status, p, C_TOK_END, "expected C type in _Alignof");
    c_type t{};
    KX_TRY(c_parse_type_name(status, p, &t));
    KX_TRY(c_expect(status, p, C_TOK_RPAREN, "expected ')' after _Alignof type"));
    c_type size_type = c_type_int_sized(1, 8);
    *result = c_value_const_typed(&size_type, c_type_align(&t));
    return comp_status_ok(status);
  }
  return c_parse_postfix(status, ctx, p, result);
}

// ---- binary ------------------------------------------------------------------

static bool c_is_compare_op(c_token_kind op) { return op >= C_TOK_EQ && op <= C_TOK_GE; }

static ir_opcode c_cmp_opcode(c_token_kind op) {
  switch (op) {
    case C_TOK_EQ: return IR_OP_CMP_EQ;
    case C_TOK_NE: return IR_OP_CMP_NE;
    case C_TOK_LT: return IR_OP_CMP_LT;
    case C_TOK_LE: return IR_OP_CMP_LE;
    case C_TOK_GT: return IR_OP_CMP_GT;
    case C_TOK_GE: return IR_OP_CMP_GE;
    default: break;
  }
  internal_error("c_cmp_opcode", "token kind %u is not a comparison", static_cast<unsigned>(op));
}

// Folds an integer operation on two constants as it runs: in the operation's
// type `t` (the converted operands' type; the left operand's promoted type
// for shifts), so the result wraps to that type's width and signedness.
// Division and remainder by 0 give 0. False for operators that do not fold.
bool c_fold_integer(c_token_kind op, const c_type& t, i64 a, i64 b, i64* out) {
  const bool uns = t.is_unsigned;
  const u32 bits = t.size >= 8 ? 64 : 32;
  const u64 ua = static_cast<u64>(a), ub = static_cast<u64>(b);
  switch (op) {
    case C_TOK_PLUS: *out = static_cast<i64>(ua + ub); return true;
    case C_TOK_MINUS: *out = static_cast<i64>(ua - ub); return true;
    case C_TOK_STAR: *out = static_cast<i64>(ua * ub); return true;
    case C_TOK_SLASH:
      if (b == 0) *out = 0;
      else if (uns) *out = static_cast<i64>(ua / ub);
      else if (b == -1) *out = static_cast<i64>(0 - ua);
      else *out = a / b;
      return true;
    case C_TOK_PERCENT:
      if (b == 0) *out = 0;
      else if (uns) *out = static_cast<i64>(ua % ub);
      else if (b == -1) *out = 0;
      else *out = a % b;
      return true;
    case C_TOK_AMP: *out = a & b; return true;
    case C_TOK_PIPE: *out = a | b; return true;
    case C_TOK_CARET: *out = a ^ b; return true;
    case C_TOK_SHL: *out = static_cast<i64>(ua << (ub & (bits - 1))); return true;
    case C_TOK_SHR: *out = uns ? static_cast<i64>(ua >> (ub & (bits - 1))) : a >> (ub & (bits - 1)); return true;
    case C_TOK_EQ: *out = a == b; return true;
    case C_TOK_NE: *out = a != b; return true;
    case C_TOK_LT: *out = uns ? ua < ub : a < b; return true;
    case C_TOK_LE: *out = uns ? ua <= ub : a <= b; return true;
    case C_TOK_GT: *out = uns ? ua > ub : a > b; return true;
    case C_TOK_GE: *out = uns ? ua >= ub : a >= b; return true;
    default: return false;
  }
}

comp_status c_binary(comp_status* status, c_function_ctx* ctx, c_parser* p, c_token_kind op, const c_value& lhs_in,
                     const c_value& rhs_in, c_value* out) {
  const text_span* span = c_span(p);
  // The operands are read where they are; a bit-field is promoted in a copy
  // of its own. Every way below reads them fully before it writes *out.
  c_value lhs_copy, rhs_copy;
  const c_value* lhs_at = &lhs_in;
  const c_value* rhs_at = &rhs_in;
  if (lhs_in.is_bitfield) {
    lhs_copy = lhs_in;
    c_promote_narrow_bitfield(&lhs_copy);
    lhs_at = &lhs_copy;
  }
  if (rhs_in.is_bitfield) {
    rhs_copy = rhs_in;
    c_promote_narrow_bitfield(&rhs_copy);
    rhs_at = &rhs_copy;
  }
  const c_value& lhs = *lhs_at;
  const c_value& rhs = *rhs_at;
  if (c_type_is_complex(&lhs.type) || c_type_is_complex(&rhs.type)) {
    // The complex lowering may write *out as it goes: it works on copies.
    c_value a = lhs, b = rhs;
    return c_emit_complex_binary(status, ctx, p, op, &a, &b, out);
  }
  if (lhs.is_int_const && rhs.is_int_const && !lhs.is_lvalue && !rhs.is_lvalue) {
    const bool shift = op == C_TOK_SHL || op == C_TOK_SHR;
    c_type ct = shift ? c_integer_promote(&lhs.type) : c_usual_integer_conversion(&lhs.type, &rhs.type);
    i64 a = c_wrap_to(c_type_ir_value(&ct), lhs.int_const);
    i64 b = shift ? rhs.int_const : c_wrap_to(c_type_ir_value(&ct), rhs.int_const);
    i64 r = 0;
    if (c_fold_integer(op, ct, a, b, &r)) {
      c_type it = c_type_int(0);
      *out = c_value_const_typed(c_is_compare_op(op) ? &it : &ct, r);
      return comp_status_ok(status);
    }
  }
  if (lhs.type.kind == C_TYPE_FLOATING || rhs.type.kind == C_TYPE_FLOATING) {
    bool f32 = !((lhs.type.kind == C_TYPE_FLOATING && !lhs.type.is_float32) ||
                 (rhs.type.kind == C_TYPE_FLOATING && !rhs.type.is_float32));
    c_type ct = c_type_float(f32 ? 1 : 0);
    if (lhs.is_float_const && rhs.is_float_const && !lhs.is_lvalue && !rhs.is_lvalue) {
      double a = lhs.float_const, b = rhs.float_const;
      switch (op) {
        case C_TOK_PLUS: *out = c_value_const_float(a + b, ct.is_float32); return comp_status_ok(status);
        case C_TOK_MINUS: *out = c_value_const_float(a - b, ct.is_float32); return comp_status_ok(status);
        case C_TOK_STAR: *out = c_value_const_float(a * b, ct.is_float32); return comp_status_ok(status);
        // IEEE division, as at run time: 1.0 / 0.0 is infinity, 0.0 / 0.0 a NaN.
        case C_TOK_SLASH: *out = c_value_const_float(a / b, ct.is_float32); return comp_status_ok(status);
        case C_TOK_EQ: *out = c_value_const_int(a == b); return comp_status_ok(status);
        case C_TOK_NE: *out = c_value_const_int(a != b); return comp_status_ok(status);
        case C_TOK_LT: *out = c_value_const_int(a < b); return comp_status_ok(status);
        case C_TOK_LE: *out = c_value_const_int(a <= b); return comp_status_ok(status);
        case C_TOK_GT: *out = c_value_const_int(a > b); return comp_status_ok(status);
        case C_TOK_GE: *out = c_value_const_int(a >= b); return comp_status_ok(status);
        default: break;
      }
    }
    ir_value a{}, b{};
    KX_TRY(c_value_to_ir(status, ctx, &lhs, span, &a));
    KX_TRY(c_value_to_ir(status, ctx, &rhs, span, &b));
    if (a.type.kind != ct.ir.kind) {
      a = c_cast_to(ctx, a, ct.ir, span);
      if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C float lhs cast");
    }
    if (b.type.kind != ct.ir.kind) {
      b = c_cast_to(ctx, b, ct.ir, span);
      if (!c_ir_valid(&b)) return comp_status_fail(status, STATUS_FRONTEND, "C float rhs cast");
    }
    ir_value r{};
    if (op == C_TOK_PLUS || op == C_TOK_MINUS || op == C_TOK_STAR || op == C_TOK_SLASH) {
      ir_opcode opc = op == C_TOK_PLUS ? IR_OP_ADD : op == C_TOK_MINUS ? IR_OP_SUB : op == C_TOK_STAR ? IR_OP_MUL : IR_OP_DIV;
      ir_builder_emit_binary(&r, &ctx->builder, opc, &ct.ir, &a, &b, span);
      if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C floating binary");
      *out = c_value_ir(&ct, &r);
      return comp_status_ok(status);
    }
    if (c_is_compare_op(op)) {
      ir_builder_emit_cmp(&r, &ctx->builder, c_cmp_opcode(op), &a, &b, span);
      if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C floating binary");
      c_type it = c_int_type();
      *out = c_value_ir(&it, &r);
      return comp_status_ok(status);
    }
    return c_diag(status, p, span, "unsupported C floating operator");
  }
  bool lp = c_is_ptr_like(lhs.type), rp = c_is_ptr_like(rhs.type);
  if ((op == C_TOK_PLUS || op == C_TOK_MINUS) && (lp || rp)) {
    if (op == C_TOK_MINUS && lp && rp) {
      ir_value a{}, b{}, step{};
      KX_TRY(c_value_to_ir(status, ctx, &lhs, span, &a));
      KX_TRY(c_value_to_ir(status, ctx, &rhs, span, &b));
      KX_TRY(c_emit_pointer_step_value(status, ctx, p, &lhs.type, span, &step));
      ir_type i64t = c_ir_i64();
      ir_value d{};
      ir_builder_emit_binary(&d, &ctx->builder, IR_OP_SUB, &i64t, &a, &b, span);
      if (d.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C pointer difference");
      if (!(step.kind == IR_VALUE_CONST_INT && ir_value_const_int(&step) == 1)) {
        if (step.type.kind != IR_TYPE_I64 || !step.type.is_signed) step = c_cast_to(ctx, step, i64t, span);
        ir_value q{};
        ir_builder_emit_binary(&q, &ctx->builder, IR_OP_DIV, &i64t, &d, &step, span);
        if (q.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C scaled pointer difference");
        d = q;
      }
      // The difference is a 64-bit signed count.
      c_type rt = c_type_int_sized(0, 8);
      *out = c_value_ir(&rt, &d);
      return comp_status_ok(status);
    }
    if ((lp && rp) || (op == C_TOK_MINUS && !lp)) return c_diag(status, p, span, "invalid C pointer arithmetic");
    const c_value& ptr = lp ? lhs : rhs;
    const c_value& idx = lp ? rhs : lhs;
    ir_value base{}, iv{}, step{}, off{};
    if (ptr.type.kind == C_TYPE_ARRAY) {
      if (!ptr.is_lvalue) return c_diag(status, p, span, "C array expression is not addressable");
      if (ptr.is_register) return c_refuse_register_address(status, p, span, ptr);
      base = ptr.address;
    } else {
      KX_TRY(c_value_to_ir(status, ctx, &ptr, span, &base));
    }
    KX_TRY(c_value_to_ir(status, ctx, &idx, span, &iv));
    KX_TRY(c_emit_pointer_step_value(status, ctx, p, &ptr.type, span, &step));
    KX_TRY(c_emit_scaled_offset(status, ctx, &iv, &step, op == C_TOK_MINUS ? 1 : 0, span, &off));
    ir_value r{};
    ir_type pt = c_ir_ptr();
    ir_builder_emit_gep(&r, &ctx->builder, &base, &off, &pt, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C pointer arithmetic");
    c_type rt = c_type_ptr(ptr.type.elem);
    *out = c_value_ir(&rt, &r);
    return comp_status_ok(status);
  }
  if (c_is_compare_op(op) && (lp || rp)) {
    ir_value a{}, b{};
    KX_TRY(c_value_to_ir(status, ctx, &lhs, span, &a));
    KX_TRY(c_value_to_ir(status, ctx, &rhs, span, &b));
    if (a.type.kind != IR_TYPE_PTR) {
      a = c_cast_to(ctx, a, c_ir_ptr(), span);
      if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C pointer compare lhs cast");
    }
    if (b.type.kind != IR_TYPE_PTR) {
      b = c_cast_to(ctx, b, c_ir_ptr(), span);
      if (!c_ir_valid(&b)) return comp_status_fail(status, STATUS_FRONTEND, "C pointer compare rhs cast");
    }
    ir_value r{};
    ir_builder_emit_cmp(&r, &ctx->builder, c_cmp_opcode(op), &a, &b, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C pointer comparison");
    c_type it = c_int_type();
    *out = c_value_ir(&it, &r);
    return comp_status_ok(status);
  }
  ir_value a{}, b{};
  KX_TRY(c_value_to_ir(status, ctx, &lhs, span, &a));
  KX_TRY(c_value_to_ir(status, ctx, &rhs, span, &b));
  c_type lt = lhs.type, rt_ = rhs.type;
  c_type ct = (op == C_TOK_SHL || op == C_TOK_SHR) ? c_integer_promote(&lt) : c_usual_integer_conversion(&lt, &rt_);
  if (ct.kind == C_TYPE_INVALID || ct.kind == C_TYPE_VOID) ct = c_int_type();
  if (ct.kind != C_TYPE_INTEGER) ct = c_type_int_sized(ct.is_unsigned, 8);
  ct.qualifiers = 0;
  ct.is_static = ct.is_extern = 0;
  ir_type t = c_type_ir_value(&ct);
  if (t.kind == IR_TYPE_VOID) t = ct.is_unsigned ? c_ir_u64() : c_ir_i64();
  if (!c_ir_same(&a.type, &t)) {
    a = c_cast_to(ctx, a, t, span);
    if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C integer lhs cast");
  }
  if (!c_ir_same(&b.type, &t)) {
    b = c_cast_to(ctx, b, t, span);
    if (!c_ir_valid(&b)) return comp_status_fail(status, STATUS_FRONTEND, "C integer rhs cast");
  }
  ir_value r{};
  ir_opcode opc = IR_OP_NOP;
  switch (op) {
    case C_TOK_PLUS: opc = IR_OP_ADD; break;
    case C_TOK_MINUS: opc = IR_OP_SUB; break;
    case C_TOK_STAR: opc = IR_OP_MUL; break;
    case C_TOK_SLASH: opc = IR_OP_DIV; break;
    case C_TOK_PERCENT: opc = IR_OP_REM; break;
    case C_TOK_AMP: opc = IR_OP_AND; break;
    case C_TOK_PIPE: opc = IR_OP_OR; break;
    case C_TOK_CARET: opc = IR_OP_XOR; break;
    case C_TOK_SHL: opc = IR_OP_SHL; break;
    case C_TOK_SHR: opc = IR_OP_SHR; break;
    default: break;  // compares and && || are lowered below
  }
  if (opc != IR_OP_NOP) {
    // Signed +, - and * that overflow are undefined in C: the result is
    // marked as never wrapping, which lets selection widen it freely.
    const bool no_wrap = (opc == IR_OP_ADD || opc == IR_OP_SUB || opc == IR_OP_MUL) && !ct.is_unsigned &&
                         t.is_signed && (t.kind == IR_TYPE_I32 || t.kind == IR_TYPE_I64) && t.bits >= 32;
    ir_builder_emit_binary(&r, &ctx->builder, opc, &t, &a, &b, span, no_wrap ? IR_AUX_NO_SIGNED_WRAP : 0);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C binary");
    c_set_value_ir(out, ct, r);
    return comp_status_ok(status);
  }
  if (c_is_compare_op(op)) {
    ir_builder_emit_cmp(&r, &ctx->builder, c_cmp_opcode(op), &a, &b, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C binary");
    c_set_value_ir(out, c_int_type(), r);
    return comp_status_ok(status);
  }
  if (op == C_TOK_ANDAND || op == C_TOK_OROR)
    return c_diag(status, p, span, "internal error: logical operator reached non-short-circuit lowering");
  return c_diag(status, p, span, "unsupported C binary operator");
}

// Records and void values have no arithmetic, a floating value does not
// combine with a pointer, and a pointer takes part only in + and - and the
// comparisons (p * 2 or p & 7 has no meaning in C); the diagnostic names
// the operator.
// The spelling of a binary operator token.
static const char* c_binary_operator_spelling(c_token_kind op) {
  switch (op) {
    case C_TOK_PLUS: return "+";
    case C_TOK_MINUS: return "-";
    case C_TOK_STAR: return "*";
    case C_TOK_SLASH: return "/";
    case C_TOK_PERCENT: return "%";
    case C_TOK_AMP: return "&";
    case C_TOK_PIPE: return "|";
    case C_TOK_CARET: return "^";
    case C_TOK_SHL: return "<<";
    case C_TOK_SHR: return ">>";
    case C_TOK_EQ: return "==";
    case C_TOK_NE: return "!=";
    case C_TOK_LT: return "<";
    case C_TOK_LE: return "<=";
    case C_TOK_GT: return ">";
    case C_TOK_GE: return ">=";
    default: break;
  }
  internal_error("c_binary_operator_spelling", "token kind %u is no binary operator", static_cast<unsigned>(op));
}

static comp_status c_check_binary_operands(comp_status* status, c_parser* p, const text_span* op_span, c_token_kind op,
                                           const c_value& lhs, const c_value& rhs) {
  auto no_arithmetic = [](const c_type& t) { return t.kind == C_TYPE_RECORD || t.kind == C_TYPE_VOID; };
  const bool floating = lhs.type.kind == C_TYPE_FLOATING || rhs.type.kind == C_TYPE_FLOATING ||
                        c_type_is_complex(&lhs.type) || c_type_is_complex(&rhs.type);
  const bool pointer = c_is_ptr_like(lhs.type) || c_is_ptr_like(rhs.type);
  const bool pointer_op = op == C_TOK_PLUS || op == C_TOK_MINUS || c_is_compare_op(op);
  if (!no_arithmetic(lhs.type) && !no_arithmetic(rhs.type) && !(pointer && (floating || !pointer_op)))
    return comp_status_ok(status);
  // gcc's words: the operator and both operands' types, an array's as the
  // pointer it decays to.
  auto operand = [](const c_type& t) {
    if (t.kind != C_TYPE_ARRAY || !t.elem) return c_type_spelling(&t);
    const c_type decayed = c_type_ptr(t.elem);
    return c_type_spelling(&decayed);
  };
  return c_diag_text_built(status, p, op_span,
                           std::string("invalid operands to binary ") + c_binary_operator_spelling(op) + " (have '" +
                               operand(lhs.type) + "' and '" + operand(rhs.type) + "')");
}

using c_level_fn = comp_status (*)(comp_status*, c_function_ctx*, c_parser*, c_value*);

// The binary operators that bind at least as tightly as `min_prec` (from
// multiplicative, 10, down to inclusive or, 3; the logical operators are
// read apart), left to right. One loop per operand list, recursing only for
// a tighter operator on the right, instead of a call through every
// precedence level for every operand.
static comp_status c_parse_binary_from(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out,
                                       int min_prec) {
  KX_TRY(c_parse_unary(status, ctx, p, out));
  for (;;) {
    const c_token_kind op = p->token.kind;
    const int prec = c_binary_precedence(op);
    if (prec < min_prec || prec < 3) return comp_status_ok(status);
    const text_span op_span = p->token.span;
    c_next(p);
    c_value rhs{};
    KX_TRY(c_parse_binary_from(status, ctx, p, &rhs, prec + 1));
    // c_binary reads its operands before it writes, so the result may overwrite *out.
    KX_TRY(c_check_binary_operands(status, p, &op_span, op, *out, rhs));
    KX_TRY(c_binary(status, ctx, p, op, *out, rhs, out));
  }
}

comp_status c_parse_mul(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 10);
}
comp_status c_parse_add(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 9);
}
comp_status c_parse_shift(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 8);
}
comp_status c_parse_rel(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 7);
}
comp_status c_parse_eq(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 6);
}
comp_status c_parse_bit_and(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 5);
}
comp_status c_parse_bit_xor(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 4);
}
comp_status c_parse_bit_or(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  return c_parse_binary_from(status, ctx, p, out, 3);
}

// ---- logical and conditional ----------------------------------------------------

// The operators of one logical level (&& when `is_and`, else ||) after its
// first operand, which `result` holds.
static comp_status c_short_circuit_rest(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* result,
                                        bool is_and) {
  c_level_fn operand = is_and ? c_parse_bit_or : c_parse_logical_and;
  const c_token_kind op = is_and ? C_TOK_ANDAND : C_TOK_OROR;
  while (c_tok_is(p, op)) {
    const text_span span = p->token.span;
    ir_value truth{};
    KX_TRY(c_truthy_ir(status, ctx, result, &span, &truth));
    ir_basic_block* rhs_b = c_new_block(ctx, is_and ? "c_land_rhs" : "c_lor_rhs");
    ir_basic_block* end_b = c_new_block(ctx, is_and ? "c_land_end" : "c_lor_end");
    if (!rhs_b || !end_b) return comp_status_fail(status, STATUS_NO_MEMORY, is_and ? "C && blocks" : "C || blocks");
    ir_type i64t = c_ir_i64();
    ir_value slot{};
    ir_builder_emit_alloca(&slot, &ctx->builder, &i64t, &span);
    if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, is_and ? "C && slot" : "C || slot");
    // The slot comes to life here and is dead after the read at the join
    // (every way there writes all of it first), so the frame place it takes
    // serves other values around the expression. No end is marked: the read
    // may be folded into the instruction that uses it, past any marker.
    KX_TRY(ir_builder_emit_lifetime(status, &ctx->builder, IR_OP_LIFETIME_START, &slot, &span));
    ir_value init = c_const_i(i64t, is_and ? 0 : 1);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, &init, &span));
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &truth, is_and ? rhs_b : end_b, is_and ? end_b : rhs_b,
                                       &span));
    c_next(p);
    ir_builder_set_block(&ctx->builder, rhs_b);
    c_value rhs{};
    KX_TRY(operand(status, ctx, p, &rhs));
    ir_value rt{};
    KX_TRY(c_truthy_ir(status, ctx, &rhs, &span, &rt));
    ir_value wide = c_cast_to(ctx, rt, i64t, &span);
    if (!c_ir_valid(&wide)) wide = rt;
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, &wide, &span));
    if (!c_block_terminated(ctx->builder.block)) KX_TRY(ir_builder_emit_branch(status, &ctx->builder, end_b, &span));
    ir_builder_set_block(&ctx->builder, end_b);
    ir_value loaded{};
    ir_builder_emit_load(&loaded, &ctx->builder, &slot, &i64t, &span);
    if (loaded.id == 0) return comp_status_fail(status, STATUS_FRONTEND, is_and ? "C && load" : "C || load");
    // The result is an int holding 0 or 1.
    ir_value narrow = c_cast_to(ctx, loaded, c_ir_i32(), &span);
    c_type it = c_int_type();
    *result = c_value_ir(&it, &narrow);
  }
  return comp_status_ok(status);
}

// The first operand of && is an inclusive-or expression, read directly; the
// loop of the level runs only when its operator follows.
comp_status c_parse_logical_and(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  KX_TRY(c_parse_binary_from(status, ctx, p, out, 3));
  return c_short_circuit_rest(status, ctx, p, out, true);
}

// The first operand of || is a && expression, whose first operand is read
// directly: most expressions have neither operator and pass no level of them.
comp_status c_parse_logical_or(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  KX_TRY(c_parse_binary_from(status, ctx, p, out, 3));
  if (c_tok_is(p, C_TOK_ANDAND)) KX_TRY(c_short_circuit_rest(status, ctx, p, out, true));
  return c_short_circuit_rest(status, ctx, p, out, false);
}

// The type a conditional yields from its two arms.
static c_type c_conditional_type(const c_value& a, const c_value& b) {
  if (c_is_ptr_like(a.type) || c_is_ptr_like(b.type)) {
    const c_value& pv = c_is_ptr_like(a.type) ? a : b;
    c_type pointer = c_type_ptr(pv.type.elem);
    pointer.proto = pv.type.kind == C_TYPE_POINTER ? pv.type.proto : nullptr;  // a function pointer's parameters
    return pointer;
  }
  if (a.type.kind == C_TYPE_RECORD) return a.type;
  if (a.type.kind == C_TYPE_VOID || b.type.kind == C_TYPE_VOID) return c_type_void();
  if (c_type_is_complex(&a.type) || c_type_is_complex(&b.type)) return c_complex_common_type(&a.type, &b.type);
  if (a.type.kind == C_TYPE_FLOATING || b.type.kind == C_TYPE_FLOATING) {
    bool f32 = (a.type.kind != C_TYPE_FLOATING || a.type.is_float32) && (b.type.kind != C_TYPE_FLOATING || b.type.is_float32);
    return c_type_float(f32 ? 1 : 0);
  }
  c_type at = a.type, bt = b.type;
  c_type t = c_usual_integer_conversion(&at, &bt);
  t.qualifiers = 0;
  return t;
}

static comp_status c_store_arm(comp_status* status, c_function_ctx* ctx, c_parser* p, const c_value& arm,
                               const c_type& rt, const ir_value& slot, ir_basic_block* end_b) {
  if (c_type_is_complex(&rt)) {
    // Each arm gives the address of its own copy in the common type.
    c_value copy{};
    KX_TRY(c_emit_complex_copy(status, ctx, &rt, &arm, c_span(p), &copy));
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, &copy.value, c_span(p)));
  } else if (rt.kind != C_TYPE_VOID) {
    ir_value v{};
    KX_TRY(c_value_to_ir(status, ctx, &arm, c_span(p), &v));
    ir_type st = c_type_ir_value(&rt);
    if (rt.kind == C_TYPE_RECORD && !c_type_is_register_aggregate(&rt)) st = c_ir_ptr();
    v = c_cast_to(ctx, v, st, c_span(p));
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, &v, c_span(p)));
  }
  if (!c_block_terminated(ctx->builder.block)) return ir_builder_emit_branch(status, &ctx->builder, end_b, c_span(p));
  return comp_status_ok(status);
}

comp_status c_value_convert(comp_status* status, c_function_ctx* ctx, c_parser* p, const c_value* value,
                            const c_type* type, c_value* out) {
  c_type t = *type;
  t.qualifiers = 0;
  t.is_static = t.is_extern = 0;
  if (!value->is_lvalue && value->is_int_const && t.kind == C_TYPE_INTEGER) {
    *out = c_value_const_typed(&t, value->int_const);
    return comp_status_ok(status);
  }
  if (!value->is_lvalue && (value->is_int_const || value->is_float_const) && t.kind == C_TYPE_FLOATING) {
    double d = value->is_float_const ? value->float_const
               : value->type.is_unsigned ? static_cast<double>(static_cast<u64>(value->int_const))
                                         : static_cast<double>(value->int_const);
    *out = c_value_const_float(d, t.is_float32);
    return comp_status_ok(status);
  }
  ir_value v{};
  KX_TRY(c_value_to_converted_ir(status, ctx, value, &t, c_span(p), &v));
  *out = c_value_ir(&t, &v);
  return comp_status_ok(status);
}

comp_status c_parse_conditional(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* result) {
  KX_TRY(c_parse_logical_or(status, ctx, p, result));
  if (!c_tok_is(p, C_TOK_QUESTION)) return comp_status_ok(status);
  // A chain of conditionals nests to the right without passing through
  // the assignment level.
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, c_span(p), "C expression nesting too deep");
  if (result->is_int_const && !result->is_lvalue) {
    bool take_true = result->int_const != 0;
    c_next(p);
    // The arm that is not chosen is emitted into a block that nothing
    // reaches, so its side effects never run.
    ir_basic_block* live = ctx->builder.block;
    ir_basic_block* dead = c_new_block(ctx, "c_dead");
    if (!dead) return comp_status_fail(status, STATUS_NO_MEMORY, "C ternary blocks");
    c_value a{}, b{};
    ir_builder_set_block(&ctx->builder, take_true ? live : dead);
    KX_TRY(c_parse_expression(status, ctx, p, &a));
    ir_basic_block* after_a = ctx->builder.block;
    KX_TRY(c_expect(status, p, C_TOK_COLON, "expected ':' in C ternary expression"));
    ir_builder_set_block(&ctx->builder, take_true ? dead : live);
    KX_TRY(c_parse_conditional(status, ctx, p, &b));
    ir_basic_block* after_b = ctx->builder.block;
    ir_builder_set_block(&ctx->builder, take_true ? after_a : after_b);
    c_promote_narrow_bitfield(&a);
    c_promote_narrow_bitfield(&b);
    // The chosen arm still takes the type both arms have in common:
    // 1 ? -1 : u is an unsigned int.
    c_value chosen = take_true ? a : b;
    c_type rt = c_conditional_type(a, b);
    if ((rt.kind == C_TYPE_INTEGER || rt.kind == C_TYPE_FLOATING) && !c_type_is_complex(&rt) &&
        (chosen.type.kind == C_TYPE_INTEGER || chosen.type.kind == C_TYPE_FLOATING) &&
        !c_type_is_complex(&chosen.type))
      return c_value_convert(status, ctx, p, &chosen, &rt, result);
    if (c_type_is_complex(&rt)) return c_emit_complex_copy(status, ctx, &rt, &chosen, c_span(p), result);
    *result = chosen;
    // The chosen arm is read, never stored into: a conditional is no lvalue.
    if (result->is_lvalue) result->rvalue_object = 1;
    return comp_status_ok(status);
  }
  const text_span qspan = p->token.span;
  ir_value truth{};
  KX_TRY(c_truthy_ir(status, ctx, result, &qspan, &truth));
  ir_basic_block* tb = c_new_block(ctx, "c_ternary_true");
  ir_basic_block* fb = c_new_block(ctx, "c_ternary_false");
  ir_basic_block* eb = c_new_block(ctx, "c_ternary_end");
  if (!tb || !fb || !eb) return comp_status_fail(status, STATUS_NO_MEMORY, "C ternary blocks");
  ir_type i64t = c_ir_i64();
  ir_value slot{};
  ir_basic_block* slot_block = ctx->builder.block;
  ir_builder_emit_alloca(&slot, &ctx->builder, &i64t, &qspan);
  if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C ternary slot");
  const u64 slot_at = slot_block->instructions.count - 1;
  // The slot comes to life here; the join reads it (see && above).
  KX_TRY(ir_builder_emit_lifetime(status, &ctx->builder, IR_OP_LIFETIME_START, &slot, &qspan));
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &truth, tb, fb, &qspan));
  c_next(p);
  ir_builder_set_block(&ctx->builder, tb);
  c_value a{};
  KX_TRY(c_parse_expression(status, ctx, p, &a));
  ir_basic_block* a_end = ctx->builder.block;
  KX_TRY(c_expect(status, p, C_TOK_COLON, "expected ':' in C ternary expression"));
  ir_builder_set_block(&ctx->builder, fb);
  c_value b{};
  KX_TRY(c_parse_conditional(status, ctx, p, &b));
  // Both arms are known now: each stores its value converted to the common
  // type, so the join loads exactly what either arm produced.
  c_promote_narrow_bitfield(&a);
  c_promote_narrow_bitfield(&b);
  c_type rt = c_conditional_type(a, b);
  KX_TRY(c_store_arm(status, ctx, p, b, rt, slot, eb));
  ir_builder_set_block(&ctx->builder, a_end);
  KX_TRY(c_store_arm(status, ctx, p, a, rt, slot, eb));
  ir_builder_set_block(&ctx->builder, eb);
  if (rt.kind == C_TYPE_VOID) {
    *result = c_value{};
    result->type = rt;
    // A void result has no value to use.
    return comp_status_ok(status);
  }
  ir_type st = c_type_ir_value(&rt);
  bool by_address = rt.kind == C_TYPE_RECORD && !c_type_is_register_aggregate(&rt);
  if (by_address) st = c_ir_ptr();
  // The slot takes the type both arms store and the join loads, so that
  // promotion to a register sees one type throughout.
  ir_instruction* slot_def = vector_get<ir_instruction>(&slot_block->instructions, slot_at);
  if (!slot_def || slot_def->result_id != slot.id)
    internal_error("c_parse_conditional", "the slot of a ?: is not where it was made");
  slot_def->result_type = st;
  ir_value loaded{};
  ir_builder_emit_load(&loaded, &ctx->builder, &slot, &st, c_span(p));
  if (loaded.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C ternary load");
  if (by_address) {
    *result = c_lvalue(rt, loaded);
    return comp_status_ok(status);
  }
  *result = c_value_ir(&rt, &loaded);
  return comp_status_ok(status);
}

// ---- assignment --------------------------------------------------------------

static c_token_kind c_compound_op(c_token_kind kind) {
  switch (kind) {
    case C_TOK_PLUS_ASSIGN: return C_TOK_PLUS;
    case C_TOK_MINUS_ASSIGN: return C_TOK_MINUS;
    case C_TOK_STAR_ASSIGN: return C_TOK_STAR;
    case C_TOK_SLASH_ASSIGN: return C_TOK_SLASH;
    case C_TOK_PERCENT_ASSIGN: return C_TOK_PERCENT;
    case C_TOK_AMP_ASSIGN: return C_TOK_AMP;
    case C_TOK_PIPE_ASSIGN: return C_TOK_PIPE;
    case C_TOK_CARET_ASSIGN: return C_TOK_CARET;
    case C_TOK_SHL_ASSIGN: return C_TOK_SHL;
    case C_TOK_SHR_ASSIGN: return C_TOK_SHR;
    default: return C_TOK_END;  // every other token is no compound assignment
  }
}

comp_status c_parse_assignment(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* result) {
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, c_span(p), "C expression nesting too deep");
  const u32 target_start = p->token.span.start;
  KX_TRY(c_parse_conditional(status, ctx, p, result));
  c_token_kind kind = p->token.kind;
  if (kind != C_TOK_ASSIGN && c_compound_op(kind) == C_TOK_END) return comp_status_ok(status);
  KX_TRY(c_check_modifiable_lvalue(status, p, *result, C_STORE_ASSIGNMENT, c_span(p), target_start,
                                   p->token.span.start));
  const text_span op_span = p->token.span;
  c_next(p);
  c_value lhs = *result;
  c_value rhs{};
  KX_TRY(c_parse_assignment(status, ctx, p, &rhs));
  if (kind == C_TOK_ASSIGN) KX_TRY(c_check_conversion(status, ctx->parser, &rhs, &lhs.type, &op_span));
  if (kind != C_TOK_ASSIGN) {
    KX_TRY(c_check_binary_operands(status, p, &op_span, c_compound_op(kind), lhs, rhs));
    ir_value cur{};
    KX_TRY(c_value_to_ir(status, ctx, &lhs, c_span(p), &cur));
    c_value left = c_value_ir(&lhs.type, &cur);
    KX_TRY(c_binary(status, ctx, p, c_compound_op(kind), left, rhs, &rhs));
  }
  const text_span* span = c_span(p);
  if (c_type_is_complex(&lhs.type)) {
    ir_value r{};
    KX_TRY(c_emit_store_complex_from_value(status, ctx, &lhs.address, &lhs.type, &rhs, span, &r));
    *result = c_value_ir(&lhs.type, &r);
    return comp_status_ok(status);
  }
  if (lhs.type.kind == C_TYPE_RECORD && !c_type_is_register_aggregate(&lhs.type)) {
    KX_TRY(c_emit_aggregate_value_to_target(status, ctx, p, &lhs.address, &lhs.type, &rhs, span));
    // The assignment's value designates the object that was written.
    *result = c_lvalue(lhs.type, lhs.address);
    result->is_lvalue = 0;
    result->has_value = 1;
    result->value = lhs.address;
    return comp_status_ok(status);
  }
  ir_value v{};
  KX_TRY(c_value_complex_to_real(status, ctx, &lhs.type, span, &rhs));
  KX_TRY(c_value_to_ir(status, ctx, &rhs, span, &v));
  if (lhs.is_bitfield) {
    ir_value r{};
    KX_TRY(c_emit_store_bitfield(status, ctx, &lhs, &v, span, &r));
    *result = c_value_ir(&lhs.type, &r);
    return comp_status_ok(status);
  }
  ir_value conv{};
  if (v.kind == IR_VALUE_CONST_INT || v.kind == IR_VALUE_CONST_FLOAT) {
    if (lhs.type.is_bool) {
      conv = c_const_i(lhs.type.ir, v.kind == IR_VALUE_CONST_INT ? ir_value_const_int(&v) != 0
                                                                 : ir_value_const_float(&v) != 0.0);
    } else {
      ir_type target = c_type_ir_value(&lhs.type);
      conv = target.kind == IR_TYPE_VOID ? v : c_cast_to(ctx, v, target, span);
    }
  } else {
    KX_TRY(c_emit_convert_ir_to_type(status, ctx, &v, &lhs.type, span, &conv));
  }
  KX_TRY(c_emit_object_store(status, ctx, c_type_is_volatile_object(&lhs.type), &lhs.address, &conv, span));
  c_type t = lhs.type;
  t.qualifiers = 0;
  c_set_value_ir(result, t, conv);
  return comp_status_ok(status);
}

comp_status c_parse_expression(comp_status* status, c_function_ctx* ctx, c_parser* p, c_value* out) {
  KX_TRY(c_parse_assignment(status, ctx, p, out));
  while (c_tok_is(p, C_TOK_COMMA)) {
    KX_TRY(c_discard_value(status, ctx, out, c_span(p)));
    c_next(p);
    KX_TRY(c_parse_assignment(status, ctx, p, out));
    // The comma's value is its right operand's, read: no lvalue.
    if (out->is_lvalue) out->rvalue_object = 1;
  }
  return comp_status_ok(status);
}

}  // namespace korvex
