// Local initializers (stores into stack slots), aggregate copies, constant
// array bounds and variable-length arrays.
#include <cstdio>
#include <cstring>

#include "frontend/c/c_parser.h"
#include "frontend/c/c_preprocessor.h"

namespace korvex {

namespace {

// The pointer aims at the parser's live token, so it describes whichever token is current when it
// is read. Code that must report an earlier place copies token.span by value before it parses on,
// as value_span does in the initializers below.
const text_span* c_span(c_parser* p) { return &p->token.span; }

ir_value c_const_i(const ir_type& t, i64 v) {
  ir_value out{};
  ir_value_make_const_int(&out, &t, v);
  return out;
}

// Offsets are in bytes. Offset 0 hands back the base itself and emits no instruction; any other
// offset becomes an i64 constant added to the base by a gep. There is no status here, so callers
// test the result with c_ir_valid before using it.
ir_value c_address_at(c_function_ctx* ctx, const ir_value* base, u32 offset, const text_span* span) {
  if (offset == 0) return *base;
  ir_value out{};
  ir_value off = c_const_i(c_ir_i64(), offset);
  ir_type pt = c_ir_ptr();
  ir_builder_emit_gep(&out, &ctx->builder, base, &off, &pt, span);
  return out;
}

}  // namespace

// The volatile flag of the store comes from ctx->volatile_depth and not from a parameter, so a
// caller that writes a volatile object has to raise that depth around its calls. A null ctx and an
// offset address that could not be built are reported through status.
comp_status c_emit_store_at_offset(comp_status* status, c_function_ctx* ctx, const ir_value* base, u32 offset,
                                   const ir_value* value, const text_span* span) {
  if (!ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_store_at_offset");
  ir_value a = c_address_at(ctx, base, offset, span);
  if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C aggregate offset");
  return c_emit_object_store(status, ctx, ctx->volatile_depth != 0, &a, value, span);
}

// With no status to set, a failure before the load shows as a cleared *out whose id is 0.
// c_emit_copy_aggregate tests that id and turns it into an error; another caller has to do the
// same before storing the value.
ir_value c_emit_load_at_offset(ir_value* out, c_function_ctx* ctx, const ir_value* base, u32 offset,
                               const ir_type* type, const text_span* span) {
  *out = ir_value{};
  if (!ctx) return *out;
  ir_value a = c_address_at(ctx, base, offset, span);
  if (!c_ir_valid(&a)) return *out;
  c_emit_object_load(out, ctx, ctx->volatile_depth != 0, &a, type, span);
  return *out;
}

// Clears the whole object so that elements and members an initializer leaves out read as zero. It
// stores i64 zeros while at least 8 bytes remain, then single bytes: a size of 13 gives one i64 at
// offset 0 and five bytes at offsets 8 to 12. It has to run before the explicit values are stored,
// or it would wipe them.
comp_status c_emit_zero_local_aggregate(comp_status* status, c_function_ctx* ctx, const c_var* var,
                                        const c_type* type, const text_span* span) {
  if (!ctx || !var || !var->has_storage)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_zero_local_aggregate");
  u32 size = c_type_size(type);
  u32 off = 0;
  ir_value z64 = c_const_i(c_ir_i64(), 0), z8 = c_const_i(c_ir_i8(), 0);
  // off does not pass size, so the subtraction cannot wrap, whereas a test written as off + 8 <=
  // size could overflow u32 for sizes near its maximum.
  while (size - off > 7) {
    KX_TRY(c_emit_store_at_offset(status, ctx, &var->address, off, &z64, span));
    off += 8;
  }
  while (off < size) {
    KX_TRY(c_emit_store_at_offset(status, ctx, &var->address, off, &z8, span));
    off++;
  }
  return comp_status_ok(status);
}

// Copies in the widest integer pieces that still fit, loading and storing each piece before the
// next. A size of 15 gives an i64 at 0, an i32 at 8, an i16 at 12 and an i8 at 14, so no byte past
// the end is touched. Size 0 emits nothing and succeeds. Both loads and stores follow
// ctx->volatile_depth.
comp_status c_emit_copy_aggregate(comp_status* status, c_function_ctx* ctx, const ir_value* dest,
                                  const ir_value* source, u32 size, const text_span* span) {
  if (!ctx || !dest || !source || !c_ir_valid(dest) || !c_ir_valid(source))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_copy_aggregate");
  u32 off = 0;
  while (off < size) {
    u32 left = size - off;
    ir_type t = left > 7 ? c_ir_i64() : left > 3 ? c_ir_i32() : left > 1 ? c_ir_i16() : c_ir_i8();
    ir_value v{};
    c_emit_load_at_offset(&v, ctx, source, off, &t, span);
    if (v.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C aggregate copy load");
    KX_TRY(c_emit_store_at_offset(status, ctx, dest, off, &v, span));
    // The step is the width of the piece just copied, so the offsets stay right if the choice of
    // piece types above changes.
    off += t.bits / 8;
  }
  return comp_status_ok(status);
}

// The element is matched by size alone, so signed and unsigned character arrays both accept a
// plain literal. A width of 0 counts as 1.
bool c_type_is_string_array_compatible(const c_type* type, u32 width) {
  if (width == 0) width = 1;
  return type && type->kind == C_TYPE_ARRAY && type->elem && type->elem->kind == C_TYPE_INTEGER &&
         type->elem->size == width;
}

bool c_type_is_char_array(const c_type* type) { return c_type_is_string_array_compatible(type, 1); }

// True just for an array target. A string given to a pointer is no misfit, as it goes through the
// ordinary expression path and yields an address.
bool c_string_literal_misfits(const c_parser* p, const c_type* type) {
  return c_tok_is(p, C_TOK_STRING) && type && type->kind == C_TYPE_ARRAY &&
         !c_type_is_string_array_compatible(type, p->token.string_width);
}

// Consumes the literal, which is why the span for the warning is copied first. The limit concerns
// the characters without their terminator: `char a[3] = "abc"` has length 3 and size 3 and draws
// no warning, while "abcd" does. A size of 0 means the array has no length yet, so nothing can be
// too long.
comp_status c_take_array_string(comp_status* status, c_parser* p, const c_type* type, string_view* bytes) {
  const text_span at = p->token.span;
  *bytes = c_take_string_literal(p, nullptr);
  if (type->size == 0 || bytes->length <= type->size || !type->elem) return comp_status_ok(status);
  // The qualifiers are dropped from a copy, so the message spells `char` for a `const char` array
  // and the shared element type stays as it is.
  c_type element = *type->elem;
  element.qualifiers = 0;
  return c_warn(status, p, &at, "initializer-string for array of '" + c_type_spelling(&element) + "' is too long");
}

// Stores the literal byte by byte and ends it with a zero if there is room. For `char a[5] =
// "abc"` bytes 0 to 2 are stored and a zero goes to 3; byte 4 is not written here and relies on
// the object having been cleared before. For `char a[3] = "abc"` the loop ends with i equal to
// limit, and the terminator is left out as C allows.
comp_status c_emit_local_string_initializer(comp_status* status, c_function_ctx* ctx, c_parser* p,
                                            const ir_value* base, const c_type* type, const text_span* span) {
  if (!c_tok_is(p, C_TOK_STRING)) return c_diag_expected(status, p, C_TOK_END, "expected string initializer");
  if (!c_type_is_string_array_compatible(type, p->token.string_width))
    return c_diag(status, p, c_span(p), c_string_array_misfit);
  string_view bytes{};
  KX_TRY(c_take_array_string(status, p, type, &bytes));
  // An array without a size yet takes the literal plus one byte, so "abc" gives a limit of 4 and
  // the zero is still stored.
  u64 limit = type->size ? type->size : bytes.length + 1;
  u64 i = 0;
  for (; i < bytes.length && i < limit; ++i) {
    ir_value b = c_const_i(c_ir_i8(), static_cast<i8>(bytes.data[i]));
    KX_TRY(c_emit_store_at_offset(status, ctx, base, static_cast<u32>(i), &b, span));
  }
  if (i < limit) {
    ir_value z = c_const_i(c_ir_i8(), 0);
    KX_TRY(c_emit_store_at_offset(status, ctx, base, static_cast<u32>(i), &z, span));
  }
  return comp_status_ok(status);
}

// Stores an already parsed value into the target, choosing the route by how the value is held:
// complex values part by part, addressable aggregates by copying memory, small records held in a
// register as one store, and records represented by a pointer by copying from that address. The
// conversion check comes first so that mismatched types are reported before any code is emitted
// for the store.
comp_status c_emit_aggregate_value_to_target(comp_status* status, c_function_ctx* ctx, c_parser* p,
                                             const ir_value* target, const c_type* type, const c_value* source,
                                             const text_span* span) {
  if (!ctx || !source || !target || !c_ir_valid(target))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_aggregate_value_to_target");
  KX_TRY(c_check_conversion(status, ctx->parser, source, type, span));
  // Complex targets leave before the memory copy below, since the source may have parts of another
  // width or be a real number, and raw bytes would then be wrong.
  if (c_type_is_complex(type)) return c_emit_store_complex_from_value(status, ctx, target, type, source, span, nullptr);
  // A copy to or from a volatile record reads and writes each of its parts.
  c_volatile_scope volatile_copy(ctx, c_type_is_volatile_object(type) ||
                                          (source->is_lvalue && c_type_is_volatile_object(&source->type)));
  if (source->is_lvalue && (source->type.kind == C_TYPE_RECORD || source->type.kind == C_TYPE_ARRAY ||
                            c_type_is_complex(&source->type))) {
    // The target's size decides how much is copied; the source's size is used just when the target
    // has none.
    u32 size = c_type_size(type) ? c_type_size(type) : c_type_size(&source->type);
    return c_emit_copy_aggregate(status, ctx, target, &source->address, size, span);
  }
  // The record travels as one IR value here. Its IR type may differ from the one the target type
  // uses, so it is cast before the single store.
  if (source->has_value && c_type_is_register_aggregate(type)) {
    ir_value v = source->value;
    ir_type t = c_type_ir_value(type);
    if (!c_ir_same(&v.type, &t)) v = c_emit_cast_value(ctx, &v, &t, span);
    return c_emit_object_store(status, ctx, ctx->volatile_depth != 0, target, &v, span);
  }
  // A record value whose IR type is a pointer stands for the address of the record, so the bytes
  // behind it are copied and the pointer itself is not stored.
  if (source->has_value && source->type.kind == C_TYPE_RECORD && source->value.type.kind == IR_TYPE_PTR)
    return c_emit_copy_aggregate(status, ctx, target, &source->value, c_type_size(type), span);
  return c_diag(status, p, span, "C aggregate expression must produce an addressable aggregate");
}

// Handles `cond ? a : b` for an aggregate by letting each arm store straight into the target in
// its own block, so no aggregate value has to be merged afterwards. The target address must be
// computed before this call: the branch is emitted here, and an address made inside one arm would
// not be available in the other.
comp_status c_emit_aggregate_conditional_to_target(comp_status* status, c_function_ctx* ctx, c_parser* p,
                                                   const ir_value* target, const c_type* type,
                                                   const text_span* span) {
  c_value cond{};
  KX_TRY(c_parse_logical_or(status, ctx, p, &cond));
  if (!c_tok_is(p, C_TOK_QUESTION))
    return c_diag_expected(status, p, C_TOK_QUESTION, "expected '?' in C aggregate conditional expression");
  ir_value truth{};
  KX_TRY(c_truthy_ir(status, ctx, &cond, c_span(p), &truth));
  ir_basic_block* tb = c_new_block(ctx, "c_agg_true");
  ir_basic_block* fb = c_new_block(ctx, "c_agg_false");
  ir_basic_block* eb = c_new_block(ctx, "c_agg_end");
  if (!tb || !fb || !eb) return comp_status_fail(status, STATUS_NO_MEMORY, "C aggregate conditional blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &truth, tb, fb, c_span(p)));
  // The '?' is consumed after the branch is emitted, so the truth test and the branch are located
  // at the '?' itself.
  c_next(p);
  ir_builder_set_block(&ctx->builder, tb);
  c_value a{};
  KX_TRY(c_parse_expression(status, ctx, p, &a));
  KX_TRY(c_emit_aggregate_value_to_target(status, ctx, p, target, type, &a, span));
  // Parsing an arm can open further blocks, for example for a nested conditional, so the test
  // looks at the builder's current block and not at tb. A block takes one terminator, hence the
  // jump to eb is added just when the arm left its block open. The false arm below follows the
  // same rule.
  if (!c_block_terminated(ctx->builder.block)) KX_TRY(ir_builder_emit_branch(status, &ctx->builder, eb, span));
  KX_TRY(c_expect(status, p, C_TOK_COLON, "expected ':' in C aggregate conditional expression"));
  ir_builder_set_block(&ctx->builder, fb);
  c_value b{};
  // The last operand is parsed at conditional strength, as the C grammar has it, so a comma after
  // it is left for the enclosing declaration or list. The middle operand may be a full expression
  // because the ':' closes it.
  KX_TRY(c_parse_conditional(status, ctx, p, &b));
  KX_TRY(c_emit_aggregate_value_to_target(status, ctx, p, target, type, &b, span));
  if (!c_block_terminated(ctx->builder.block)) KX_TRY(ir_builder_emit_branch(status, &ctx->builder, eb, span));
  ir_builder_set_block(&ctx->builder, eb);
  return comp_status_ok(status);
}

// Clears the variable first, so the paths below store just what the initializer names. A matching
// string literal is tested before the others because an array otherwise needs braces; a record or
// complex variable may also take an expression. For a record, a '?' found ahead selects the path
// where each arm stores by itself.
comp_status c_emit_local_aggregate_initializer(comp_status* status, c_function_ctx* ctx, c_parser* p, c_var* var,
                                               const c_type* type, const text_span* span) {
  KX_TRY(c_emit_zero_local_aggregate(status, ctx, var, type, span));
  if (c_tok_is(p, C_TOK_STRING) && c_type_is_string_array_compatible(type, p->token.string_width))
    return c_emit_local_string_initializer(status, ctx, p, &var->address, type, span);
  if (c_string_literal_misfits(p, type)) return c_diag_named(status, p, c_span(p), c_string_array_misfit, var->name);
  if (c_tok_is(p, C_TOK_LBRACE)) return c_emit_local_initializer_brace(status, ctx, p, &var->address, type, 0, span);
  if (type->kind != C_TYPE_RECORD && !c_type_is_complex(type))
    return c_diag(status, p, c_span(p), "unsupported C local aggregate initializer");
  if (type->kind == C_TYPE_RECORD && c_has_top_level_token_before(p, C_TOK_QUESTION, C_TOK_SEMI, true))
    return c_emit_aggregate_conditional_to_target(status, ctx, p, &var->address, type, span);
  c_value v{};
  const text_span value_span = p->token.span;  // an unfit value is reported at its start
  KX_TRY(c_parse_assignment(status, ctx, p, &v));
  return c_emit_aggregate_value_to_target(status, ctx, p, &var->address, type, &v, &value_span);
}

// Initializes one subobject at `offset` bytes from base. base stays the address of the outermost
// object while offsets add up on the way down: in `struct { int a; int b[3]; }` with 4-byte int,
// b[2] is reached with offset 4 + 2 * 4 = 12. An opening brace is passed to
// c_emit_local_initializer_brace, which consumes it before calling back here, so the mutual
// recursion moves forward through the tokens.
comp_status c_emit_local_initializer_element(comp_status* status, c_function_ctx* ctx, c_parser* p,
                                             const ir_value* base, const c_type* type, u32 offset,
                                             const text_span* span) {
  if (c_tok_is(p, C_TOK_LBRACE)) return c_emit_local_initializer_brace(status, ctx, p, base, type, offset, span);
  if (c_type_is_complex(type)) {
    c_value v{};
    KX_TRY(c_parse_assignment(status, ctx, p, &v));
    ir_value a = c_address_at(ctx, base, offset, span);
    if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C complex initializer target");
    return c_emit_store_complex_from_value(status, ctx, &a, type, &v, span, nullptr);
  }
  if (type->kind == C_TYPE_ARRAY) {
    // A character array member or element may take a string literal.
    if (c_tok_is(p, C_TOK_STRING) && c_type_is_string_array_compatible(type, p->token.string_width)) {
      ir_value a = c_address_at(ctx, base, offset, span);
      if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C local string initializer");
      return c_emit_local_string_initializer(status, ctx, p, &a, type, span);
    }
    if (c_string_literal_misfits(p, type)) return c_diag(status, p, c_span(p), c_string_array_misfit);
    return c_diag(status, p, c_span(p), "aggregate element initializer requires braces");
  }
  // The address is made before the lookahead for '?', since the conditional path branches and both
  // arms store through this one address.
  if (type->kind == C_TYPE_RECORD) {
    ir_value a = c_address_at(ctx, base, offset, span);
    if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C aggregate element target");
    if (c_has_top_level_token_before(p, C_TOK_QUESTION, C_TOK_RBRACE, true))
      return c_emit_aggregate_conditional_to_target(status, ctx, p, &a, type, span);
    c_value v{};
    const text_span value_span = p->token.span;
    KX_TRY(c_parse_assignment(status, ctx, p, &v));
    // A scalar for a record element would be brace elision, which is not
    // supported: the record takes braces or a record value.
    if (v.type.kind != C_TYPE_RECORD)
      return c_diag(status, p, &value_span, "aggregate element initializer requires braces");
    return c_emit_aggregate_value_to_target(status, ctx, p, &a, type, &v, &value_span);
  }
  c_value v{};
  const text_span value_span = p->token.span;  // an unfit element is reported at its start
  KX_TRY(c_parse_assignment(status, ctx, p, &v));
  // The check runs while v still carries its C type. After c_value_to_ir only an IR value is left,
  // and rules that depend on the C types could no longer be applied. A complex value is reduced to
  // its real part before that step, as the target is a real or pointer type.
  KX_TRY(c_check_conversion(status, ctx->parser, &v, type, &value_span));
  ir_value iv{}, conv{};
  KX_TRY(c_value_complex_to_real(status, ctx, type, &value_span, &v));
  KX_TRY(c_value_to_ir(status, ctx, &v, &value_span, &iv));
  KX_TRY(c_emit_convert_ir_to_type(status, ctx, &iv, type, span, &conv));
  return c_emit_store_at_offset(status, ctx, base, offset, &conv, span);
}

// Reads one brace list for an array, complex number, record or scalar. Values are stored in the
// order they are written, so when two designators name the same place, as in `{[0] = 1, [0] = 2}`,
// the later store wins and the element is 2. Arrays and records accept an empty list and a
// trailing comma; places not named keep what the memory held, which is zero when the object was
// cleared first.
comp_status c_emit_local_initializer_brace(comp_status* status, c_function_ctx* ctx, c_parser* p,
                                           const ir_value* base, const c_type* type, u32 offset,
                                           const text_span* span) {
  if (!c_tok_is(p, C_TOK_LBRACE)) return c_emit_local_initializer_element(status, ctx, p, base, type, offset, span);
  // The guard lives until this call returns and so also covers the nested calls, which bounds the
  // native stack used by deeply nested braces.
  c_nesting_guard guard(p);
  if (guard.too_deep()) return c_diag(status, p, c_span(p), "C initializer nesting too deep");
  c_next(p);
  if (type->kind == C_TYPE_ARRAY) {
    // A string in braces initialises an array of characters of its width
    // as the bare string does (C11 6.7.9p14); any other integer array is
    // refused by the string initializer, never given the string's address.
    if (type->elem && type->elem->kind == C_TYPE_INTEGER && c_tok_is(p, C_TOK_STRING)) {
      ir_value a = c_address_at(ctx, base, offset, span);
      if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C local string initializer");
      KX_TRY(c_emit_local_string_initializer(status, ctx, p, &a, type, span));
      if (c_tok_is(p, C_TOK_COMMA)) c_next(p);
      return c_expect(status, p, C_TOK_RBRACE, "expected '}' after C local string initializer");
    }
    u32 esize = c_type_element_size(type);
    // index is the position of the next element. A designator resets it and later plain values go
    // on from there: `{1, [4] = 5, 6}` fills elements 0, 4 and 5.
    u64 index = 0;
    for (;;) {
      // The end of the text takes the same exit as '}', so c_expect reports the missing brace and
      // the loop cannot run on past the last token. Testing here also allows a comma before the
      // closing brace.
      if (c_tok_is(p, C_TOK_END) || c_tok_is(p, C_TOK_RBRACE))
        return c_expect(status, p, C_TOK_RBRACE, "expected '}' after C local initializer");
      if (c_tok_is(p, C_TOK_LBRACKET)) {
        const u32 designator = p->token.span.start;
        c_next(p);
        i64 v = 0;
        KX_TRY(c_parse_designator_index(status, p, &v));
        if (v < 0) return c_diag(status, p, c_span(p), "negative C array designator");
        KX_TRY(c_expect(status, p, C_TOK_RBRACKET, "expected ']' after C array designator"));
        KX_TRY(c_expect_designator_end(status, p, designator, "expected '=' after C array designator"));
        index = static_cast<u64>(v);
      }
      // Tested after the designator is read, so one check covers both designated and counted
      // positions. An array whose length is not positive has no bound to compare with.
      if (type->array_len > 0 && index >= static_cast<u64>(type->array_len))
        return c_diag(status, p, c_span(p), "too many elements in C local array initializer");
      u64 at = offset + index * esize;
      if (at > 0xFFFFFFFFull) return c_diag(status, p, c_span(p), "too many elements in C local array initializer");
      KX_TRY(c_emit_local_initializer_element(status, ctx, p, base, type->elem, static_cast<u32>(at), span));
      index++;
      if (c_tok_is(p, C_TOK_COMMA)) {
        c_next(p);
      } else if (!c_tok_is(p, C_TOK_RBRACE)) {
        return c_diag_expected(status, p, C_TOK_COMMA, "expected ',' or '}' in C local array initializer");
      }
    }
  }
  // The real part lies at offset and the imaginary part right after it, 4 bytes further for float
  // parts and 8 for double. With `{1.0}` or `{1.0,}` no store is made for the imaginary part, so
  // it keeps the value the memory already had. A third value fails at the closing brace.
  if (c_type_is_complex(type)) {
    c_type part = c_type_float(type->complex_float32);
    u32 psize = type->complex_float32 ? 4 : 8;
    if (c_tok_is(p, C_TOK_RBRACE)) return c_diag(status, p, c_span(p), "empty complex initializer");
    KX_TRY(c_emit_local_initializer_element(status, ctx, p, base, &part, offset, span));
    if (c_tok_is(p, C_TOK_COMMA)) {
      c_next(p);
      if (!c_tok_is(p, C_TOK_RBRACE)) {
        KX_TRY(c_emit_local_initializer_element(status, ctx, p, base, &part, offset + psize, span));
        if (c_tok_is(p, C_TOK_COMMA)) c_next(p);
      }
    }
    return c_expect(status, p, C_TOK_RBRACE, "expected '}' after C local initializer");
  }
  if (type->kind == C_TYPE_RECORD && type->record) {
    const vector* members = &type->record->members;
    // next is an index into the record's members. It is taken from the member's own
    // positional_next and not counted up by one, so the record layout decides which member a
    // following plain value fills.
    u64 next = 0;
    for (;;) {
      if (c_tok_is(p, C_TOK_END) || c_tok_is(p, C_TOK_RBRACE))
        return c_expect(status, p, C_TOK_RBRACE, "expected '}' after C local initializer");
      const c_record_member* m = nullptr;
      if (c_tok_is(p, C_TOK_DOT)) {
        const u32 designator = p->token.span.start;
        c_next(p);
        if (!c_tok_is(p, C_TOK_IDENT))
          return c_diag_expected(status, p, C_TOK_END, "expected member name after C struct designator");
        string_view name = p->token.text;
        const text_span name_span = p->token.span;
        c_next(p);
        KX_TRY(c_expect_designator_end(status, p, designator, "expected '=' after C struct designator"));
        m = c_find_member(type->record, &name);
        // Positional filling resumes after the named member: with int members a, b and c, `{.b =
        // 1, 2}` gives 2 to c.
        if (m) next = m->positional_next;
        if (!m) return c_diag_named(status, p, &name_span, "unknown member in C local struct designator", name);
      } else {
        if (next >= members->count) return c_diag(status, p, c_span(p), "too many elements in C local struct initializer");
        m = vector_get<c_record_member>(members, next);
        if (!m) return comp_status_fail(status, STATUS_FRONTEND, "C local struct member");
        next = m->positional_next;
        // Without this test the braces would be read as belonging to the first member inside the
        // group. group_offset is added to this record's own offset, group_next skips the members
        // the group covers, and clearing m keeps the steps below from storing a second value.
        if (m->group_type.kind == C_TYPE_RECORD && c_tok_is(p, C_TOK_LBRACE)) {
          // Braces here fill the unnamed struct or union that begins at m.
          c_type gt = m->group_type;
          KX_TRY(c_emit_local_initializer_brace(status, ctx, p, base, &gt, offset + m->group_offset, span));
          next = m->group_next;
          m = nullptr;
        }
      }
      // sizeof leaves a flexible array member out, so a local variable of the record type has no
      // room reserved for its elements.
      if (m && m->is_flexible)
        return c_diag_named(status, p, c_span(p), "flexible array member cannot be initialized", m->name);
      // A bit-field shares its storage unit with neighbours, so a plain store at its offset would
      // overwrite them. The member is described as a bit-field lvalue instead, with its bit
      // position, width and unit, and stored through c_emit_store_bitfield.
      if (m && m->bit_width) {
        ir_value a = c_address_at(ctx, base, offset + m->offset, span);
        if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C local bitfield target");
        c_value v{};
        KX_TRY(c_parse_assignment(status, ctx, p, &v));
        ir_value iv{};
        KX_TRY(c_value_to_ir(status, ctx, &v, span, &iv));
        c_value field{};
        field.type = m->type;
        field.address = a;
        field.is_lvalue = 1;
        field.is_bitfield = 1;
        field.bit_offset = m->bit_offset;
        field.bit_width = m->bit_width;
        // A unit_size of 0 stands for a unit as wide as the member's declared type.
        field.unit_size = m->unit_size ? m->unit_size : m->type.size;
        field.bit_unsigned = m->type.is_unsigned;
        KX_TRY(c_emit_store_bitfield(status, ctx, &field, &iv, span, nullptr));
      } else if (m) {
        c_type mt = m->type;
        KX_TRY(c_emit_local_initializer_element(status, ctx, p, base, &mt, offset + m->offset, span));
      }
      if (c_tok_is(p, C_TOK_COMMA)) {
        c_next(p);
      } else if (!c_tok_is(p, C_TOK_RBRACE)) {
        return c_diag_expected(status, p, C_TOK_COMMA, "expected ',' or '}' in C local struct initializer");
      }
    }
  }
  // Arrays and records accept an empty list above, but a scalar needs a value. `{5}` and `{5,}`
  // pass, and `{{5}}` is stopped by the next test before the element function could send the inner
  // brace back here.
  if (c_tok_is(p, C_TOK_RBRACE)) return c_diag(status, p, c_span(p), "empty scalar initializer");
  // A scalar takes one pair of braces at most.
  if (c_tok_is(p, C_TOK_LBRACE)) return c_diag(status, p, c_span(p), "too many braces around scalar initializer");
  KX_TRY(c_emit_local_initializer_element(status, ctx, p, base, type, offset, span));
  if (c_tok_is(p, C_TOK_COMMA)) c_next(p);
  return c_expect(status, p, C_TOK_RBRACE, "expected '}' after C local initializer");
}

// Moves past an initializer without evaluating it. A brace list is consumed up to and including
// its closing brace. Anything else is skipped up to a ',' or ';' outside brackets, which stays the
// current token so the declaration parser can act on it. Reaching the end of the text stops either
// loop and still returns success.
comp_status c_skip_balanced_initializer(comp_status* status, c_parser* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_skip_balanced_initializer");
  if (c_tok_is(p, C_TOK_LBRACE)) {
    int depth = 0;
    do {
      if (c_tok_is(p, C_TOK_LBRACE)) depth++;
      if (c_tok_is(p, C_TOK_RBRACE)) depth--;
      c_next(p);
    } while (depth > 0 && !c_tok_is(p, C_TOK_END));
    return comp_status_ok(status);
  }
  int depth = 0;
  while (!c_tok_is(p, C_TOK_END)) {
    c_token_kind k = p->token.kind;
    if (depth == 0 && (k == C_TOK_COMMA || k == C_TOK_SEMI)) break;
    if (k == C_TOK_LPAREN || k == C_TOK_LBRACKET || k == C_TOK_LBRACE) depth++;
    // A closing bracket at depth 0 belongs to something outside the initializer; ignoring it keeps
    // the depth from going below zero, which would hide the ',' or ';' that ends the skip.
    if ((k == C_TOK_RPAREN || k == C_TOK_RBRACKET || k == C_TOK_RBRACE) && depth > 0) depth--;
    c_next(p);
  }
  return comp_status_ok(status);
}

// Counts on a copy of the parser, so the caller's position does not move. An element is counted at
// the comma or closing brace that ends it, provided something came before: `{1, {2, 3}, 4,}` gives
// 3, as the inner commas are at depth 2 and nothing follows the last comma. When there is no
// opening brace or the text ends too early, it returns 0 and leaves *count alone.
int c_count_brace_initializer_elements(const c_parser* parser, u64* count) {
  if (!parser || !c_tok_is(parser, C_TOK_LBRACE)) return 0;
  c_parser copy = *parser;
  c_next(&copy);
  int depth = 1;
  u64 n = 0;
  bool has_token = false;
  for (;;) {
    if (c_tok_is(&copy, C_TOK_END)) return 0;
    c_token_kind k = copy.token.kind;
    if (k == C_TOK_LBRACE) {
      depth++;
      if (depth == 2) has_token = true;
    } else if (k == C_TOK_RBRACE) {
      depth--;
      if (depth == 0) {
        if (has_token) n++;
        break;
      }
    } else if (k == C_TOK_COMMA && depth == 1) {
      if (has_token) n++;
      has_token = false;
    } else if (depth == 1) {
      has_token = true;
    }
    c_next(&copy);
  }
  if (count) *count = n;
  return 1;
}

// The byte length, terminator included, of a string literal that stands
// alone in braces ({"abc"} or {"ab" "c",}) and whose units are `unit`
// bytes wide; 0 for any other brace list.
static u64 c_braced_string_bytes(const c_parser* parser, u32 unit) {
  c_parser copy = *parser;
  c_next(&copy);  // '{'
  if (!c_tok_is(&copy, C_TOK_STRING)) return 0;
  u32 w = 1;
  const string_view literal = c_take_string_literal(&copy, &w);
  // One trailing comma is allowed. After that a token other than '}' means the literal is part of
  // something larger: `{"a", "b"}` stands on the second string here and `{"abc"[0]}` on the
  // bracket, so both give 0. `{"abc"}` gives 3 + 1 = 4.
  if (c_tok_is(&copy, C_TOK_COMMA)) c_next(&copy);
  if (!c_tok_is(&copy, C_TOK_RBRACE) || w != unit) return 0;
  return literal.length + 1;
}

// Completes an array such as `int a[]` from its initializer and returns 1. A return of 0 leaves
// the type untouched, since the length, size and IR type are written together after the checks
// have passed. The parser is scanned through copies and stays on the opening brace for the real
// initializer pass.
int c_infer_unsized_array_from_brace(c_type* type, const c_parser* parser) {
  if (!type || type->kind != C_TYPE_ARRAY || type->array_len > 0 || !type->elem) return 0;
  // The braces around a character array's string are optional (C11
  // 6.7.9p14): the array has the literal's length.
  if (type->elem->kind == C_TYPE_INTEGER && c_tok_is(parser, C_TOK_LBRACE)) {
    const u32 unit = c_type_size(type->elem);
    // `char s[] = {"abc"}` gets 4 bytes and length 4 here. Without this step the element count
    // below would see one element and give the array length 1.
    if (const u64 bytes = unit ? c_braced_string_bytes(parser, unit) : 0) {
      if (bytes > IR_AGGREGATE_MAX_BYTES) return 0;
      type->array_len = static_cast<i64>(bytes / unit);
      type->size = static_cast<u32>(bytes);
      type->ir = c_ir_array_bytes(bytes);
      return 1;
    }
  }
  u64 n = 0;
  if (!c_count_brace_initializer_elements(parser, &n) || n < 1) return 0;
  // Designators may name a later index: the length is the largest index + 1.
  c_parser copy = *parser;
  c_next(&copy);
  // index follows the list as the initializer pass does, and max_len keeps the largest index + 1
  // seen. For `{1, [4] = 5, 6}` max_len goes 1, 5, 6, so the length is 6 although the list has
  // three elements.
  u64 index = 0, max_len = 0;
  int depth = 1;
  bool element_open = false;
  while (!c_tok_is(&copy, C_TOK_END) && depth > 0) {
    // A '[' starts a designator just when no element is open; in an element such as `t[2]` the
    // name has already opened it, and the bracket is an ordinary subscript.
    if (depth == 1 && c_tok_is(&copy, C_TOK_LBRACKET) && !element_open) {
      c_next(&copy);
      i64 designated = 0;
      // On success the copy stands on the ']'. That token and the '=' are passed over below
      // without opening an element, so the designated index is recorded when its value begins.
      if (c_read_constant_expression(&copy, &designated)) index = static_cast<u64>(designated);
      continue;
    }
    c_token_kind k = copy.token.kind;
    if (k == C_TOK_LBRACE) depth++;
    if (k == C_TOK_RBRACE) {
      depth--;
      if (depth == 0) break;
    }
    if (depth == 1 && k == C_TOK_COMMA) {
      if (element_open) index++;
      element_open = false;
    } else if (depth >= 1 && k != C_TOK_RBRACKET && k != C_TOK_ASSIGN) {
      element_open = true;
      if (index + 1 > max_len) max_len = index + 1;
    }
    c_next(&copy);
  }
  if (max_len < n) max_len = n;
  u32 es = c_type_size(type->elem);
  // Dividing the limit, instead of multiplying the length, keeps the comparison free of overflow;
  // an element size of 0 is replaced by 1 to avoid a division by zero.
  if (max_len > IR_AGGREGATE_MAX_BYTES / (es ? es : 1)) return 0;
  type->array_len = static_cast<i64>(max_len);
  type->size = static_cast<u32>(max_len * es);
  type->ir = c_ir_array_bytes(type->size ? type->size : 1);
  return 1;
}

// ---- array bounds and VLAs ------------------------------------------------------

// The operand of a constant sizeof, typed by the expression parser: false
// when it has no size before run time (a variable-length array) or none at
// all.
static bool c_eval_sizeof_operand(c_function_ctx* ctx, c_parser* p, i64* out) {
  // This status is dropped on purpose: a failure here means that the text is not a constant, and
  // the caller learns that from the false result.
  comp_status s{};
  c_type t{};
  if (!comp_status_is_ok(c_sizeof_operand_type(&s, ctx, p, &t))) return false;
  if (c_type_has_variably_modified_size(&t) || !c_sizeof_measurable(&t)) return false;
  *out = c_sizeof_value(&t);
  return true;
}

namespace {

// Integer constants are kept wrapped to the width of their type, and later folding relies on that.
// _Bool is tested against zero and not wrapped, so 256 becomes 1, where keeping the low 8 bits
// would give 0. Qualifiers, storage class and alignment belong to objects, so they are removed
// from the type of the value.
c_constant c_const_of(const c_type& t, i64 v) {
  c_constant r{0, 0, t};
  r.type.qualifiers = 0;
  r.type.is_static = r.type.is_extern = 0;
  r.type.align = 0;
  r.integer = t.is_bool ? v != 0 : c_wrap_to(c_type_ir_value(&r.type), v);
  return r;
}

// A float constant is held in a double but rounded to float first, so that folding gives the same
// digits as float arithmetic at run time.
c_constant c_real_of(const c_type& t, double d) {
  c_constant r{0, t.is_float32 ? static_cast<double>(c_double_to_float(d)) : d, c_type_float(t.is_float32)};
  return r;
}

bool c_is_real(const c_constant& x) { return x.type.kind == C_TYPE_FLOATING; }

double c_real_value(const c_constant& x) {
  if (c_is_real(x)) return x.real;
  // An unsigned value goes through u64 because the field is signed: a 64-bit value with all bits
  // set is stored as -1, and converting that directly would give -1.0 instead of about 1.8e19.
  return x.type.is_unsigned ? static_cast<double>(static_cast<u64>(x.integer)) : static_cast<double>(x.integer);
}

bool c_truth(const c_constant& x) { return c_is_real(x) ? x.real != 0 : x.integer != 0; }

}  // namespace

c_constant c_constant_converted(const c_constant& x, const c_type& t) {
  if (t.kind == C_TYPE_FLOATING) return c_real_of(t, c_real_value(x));
  if (!c_is_real(x)) return c_const_of(t, x.integer);
  return c_const_of(t, t.is_bool ? x.real != 0 : c_float_to_integer(c_type_ir_value(&t), x.real));
}

namespace {

// `evaluated` is false in an operand that `?:`, `&&` or `||` does not
// evaluate: there a division by zero is no fault (C11 6.6p3), as the
// operand's value is never used.
bool c_eval_conditional(c_function_ctx* ctx, c_parser* p, bool evaluated, c_constant* out);

// Unary operators, casts to arithmetic types and the primaries: integer,
// floating and character constants, enumeration constants, sizeof,
// _Alignof, offsetof and parentheses.
bool c_eval_unary(c_function_ctx* ctx, c_parser* p, bool evaluated, c_constant* out) {
  // Each unary operator, cast and parenthesis recurses while this guard is still held, so a very
  // long chain of them ends as not constant instead of using up the native stack.
  c_nesting_guard guard(p);
  if (guard.too_deep()) return false;
  c_token_kind k = p->token.kind;
  if (k == C_TOK_PLUS || k == C_TOK_MINUS || k == C_TOK_TILDE || k == C_TOK_BANG) {
    c_next(p);
    c_constant x{};
    if (!c_eval_unary(ctx, p, evaluated, &x)) return false;
    if (k == C_TOK_BANG) {
      *out = c_const_of(c_type_int(0), !c_truth(x));
    } else if (c_is_real(x)) {
      if (k == C_TOK_TILDE) return false;
      *out = c_real_of(x.type, k == C_TOK_MINUS ? -x.real : x.real);
    } else {
      c_type pt = c_integer_promote(&x.type);
      // The negation is done in u64, where it wraps, because negating the smallest i64 as a signed
      // value would overflow. c_const_of then wraps the result to the promoted type.
      if (k == C_TOK_MINUS) *out = c_const_of(pt, static_cast<i64>(0ull - static_cast<u64>(x.integer)));
      else if (k == C_TOK_TILDE) *out = c_const_of(pt, ~x.integer);
      else *out = c_const_of(pt, x.integer);
    }
    return true;
  }
  if (c_tok_kw(p, C_KW_SIZEOF) || c_tok_kw(p, C_KW_ALIGNOF) || c_tok_kw(p, C_KW_ALIGNOF_NAME)) {
    bool align = !c_tok_kw(p, C_KW_SIZEOF);
    c_next(p);
    i64 size = 0;
    // _Alignof is accepted with a parenthesised type name and nothing else, whereas the operand of
    // sizeof may also be an expression and goes to the expression parser.
    if (align) {
      comp_status s{};
      c_type t{};
      if (!c_tok_is(p, C_TOK_LPAREN)) return false;
      c_next(p);
      if (!c_is_type_token(p, &p->token) || !comp_status_is_ok(c_parse_type_name(&s, p, &t)) ||
          !c_tok_is(p, C_TOK_RPAREN))
        return false;
      c_next(p);
      size = c_type_align(&t);
    } else if (!c_eval_sizeof_operand(ctx, p, &size)) {
      return false;
    }
    *out = c_const_of(c_type_int_sized(1, 8), size);
    return true;
  }
  if (c_tok_kw(p, C_KW_BUILTIN_OFFSETOF)) {
    c_next(p);
    comp_status s{};
    i64 offset = 0;
    if (!comp_status_is_ok(c_parse_offsetof(&s, p, &offset))) return false;
    *out = c_const_of(c_type_int_sized(1, 8), offset);
    return true;
  }
  if (c_tok_is(p, C_TOK_NUMBER) && p->token.number_is_float) {
    *out = c_real_of(c_type_float(p->token.number_float32), c_float_constant_value(&p->token));
    c_next(p);
    return true;
  }
  if (c_tok_is(p, C_TOK_NUMBER) || c_tok_is(p, C_TOK_CHAR)) {
    *out = c_const_of(c_integer_constant_type(&p->token), p->token.int_value);
    c_next(p);
    return true;
  }
  if (c_tok_is(p, C_TOK_IDENT)) {
    // Enumeration constants are the names that have a value at this point. A variable, even a
    // const one, makes the text not constant.
    c_enum_constant* e = c_find_enum_constant(p, &p->token.text);
    if (!e) return false;
    *out = c_const_of(e->type, e->value);
    c_next(p);
    return true;
  }
  if (!c_tok_is(p, C_TOK_LPAREN)) return false;
  c_next(p);
  // A type after '(' makes this a cast, and its operand is read at unary strength: `(int)2.5 * 2`
  // casts 2.5 alone and gives 4. Targets other than real arithmetic types are refused, so a
  // pointer cast is not folded here.
  if (c_is_type_token(p, &p->token)) {
    comp_status s{};
    c_type t{};
    if (!comp_status_is_ok(c_parse_type(&s, p, &t)) || !c_tok_is(p, C_TOK_RPAREN) ||
        (t.kind != C_TYPE_INTEGER && t.kind != C_TYPE_FLOATING) || c_type_is_complex(&t))
      return false;
    c_next(p);
    c_constant x{};
    if (!c_eval_unary(ctx, p, evaluated, &x)) return false;
    *out = c_constant_converted(x, t);
    return true;
  }
  if (!c_eval_conditional(ctx, p, evaluated, out) || !c_tok_is(p, C_TOK_RPAREN)) return false;
  c_next(p);
  return true;
}

// A binary operator with a floating operand, in the type the usual
// arithmetic conversions give, IEEE as at run time (1.0 / 0.0 is an
// infinity); false for an operator that takes integers only.
bool c_fold_real(c_token_kind op, const c_constant& l, const c_constant& r, c_constant* out) {
  // c_eval_binary passes the same object as l and out, so the type and both operands are read
  // before *out is written. Converting each operand to the common type first also rounds it to
  // float when that type is float.
  const c_type ct = c_common_arithmetic_type(&l.type, &r.type);
  const double a = c_real_of(ct, c_real_value(l)).real, b = c_real_of(ct, c_real_value(r)).real;
  switch (op) {
    case C_TOK_PLUS: *out = c_real_of(ct, a + b); return true;
    case C_TOK_MINUS: *out = c_real_of(ct, a - b); return true;
    case C_TOK_STAR: *out = c_real_of(ct, a * b); return true;
    case C_TOK_SLASH: *out = c_real_of(ct, a / b); return true;
    case C_TOK_EQ: *out = c_const_of(c_type_int(0), a == b); return true;
    case C_TOK_NE: *out = c_const_of(c_type_int(0), a != b); return true;
    case C_TOK_LT: *out = c_const_of(c_type_int(0), a < b); return true;
    case C_TOK_LE: *out = c_const_of(c_type_int(0), a <= b); return true;
    case C_TOK_GT: *out = c_const_of(c_type_int(0), a > b); return true;
    case C_TOK_GE: *out = c_const_of(c_type_int(0), a >= b); return true;
    default: return false;
  }
}

// Binary operators of at least `min` strength, folded in the type the
// usual arithmetic conversions give, as at run time; an integer division
// by 0 that is evaluated is not constant.
bool c_eval_binary(c_function_ctx* ctx, c_parser* p, int min, bool evaluated, c_constant* out) {
  c_constant l{};
  if (!c_eval_unary(ctx, p, evaluated, &l)) return false;
  // Precedence climbing. The right operand is read with prec + 1, so an operator of equal strength
  // is left for this loop and groups to the left: `10 - 4 - 3` becomes 6, then 3. A stronger one
  // is taken by the inner call: in `2 + 3 * 4` the right operand is already 12.
  for (;;) {
    c_token_kind op = p->token.kind;
    int prec = c_binary_precedence(op);
    if (prec == 0 || prec < min) break;
    c_next(p);
    // The right operand of && and || is evaluated only when the left one
    // does not decide the result.
    const bool decided = (op == C_TOK_ANDAND && !c_truth(l)) || (op == C_TOK_OROR && c_truth(l));
    c_constant r{};
    if (!c_eval_binary(ctx, p, prec + 1, evaluated && !decided, &r)) return false;
    if (op == C_TOK_ANDAND || op == C_TOK_OROR) {
      bool v = op == C_TOK_ANDAND ? (c_truth(l) && c_truth(r)) : (c_truth(l) || c_truth(r));
      l = c_const_of(c_type_int(0), v);
      continue;
    }
    if (c_is_real(l) || c_is_real(r)) {
      if (!c_fold_real(op, l, r, &l)) return false;
      continue;
    }
    // In `0 && 1 / 0` the left side has decided the result, so the right side is read with
    // evaluated false and passes this test. It must still be parsed, as the parser has to move
    // past it.
    if ((op == C_TOK_SLASH || op == C_TOK_PERCENT) && r.integer == 0 && evaluated) return false;
    const bool shift = op == C_TOK_SHL || op == C_TOK_SHR;
    // A shift has the type of its promoted left operand alone, and the count is not converted: `1
    // << 2LL` is an int. Other operators bring both sides to the common type before folding.
    c_type ct = shift ? c_integer_promote(&l.type) : c_usual_integer_conversion(&l.type, &r.type);
    i64 a = c_wrap_to(c_type_ir_value(&ct), l.integer);
    i64 b = shift ? r.integer : c_wrap_to(c_type_ir_value(&ct), r.integer);
    i64 v = 0;
    if (!c_fold_integer(op, ct, a, b, &v)) return false;
    // This relies on the comparison tokens lying together in the enumeration from C_TOK_EQ to
    // C_TOK_GE; a token placed among them would get an int result. The operands are still compared
    // in the common type, so `-1 < 1u` compares 4294967295 with 1 and gives 0, as an int.
    const bool compare = op >= C_TOK_EQ && op <= C_TOK_GE;
    l = c_const_of(compare ? c_type_int(0) : ct, v);
  }
  *out = l;
  return true;
}

// Both arms are read, since the parser must pass them and the result type depends on both, but
// just the chosen one counts as evaluated. `1 ? 2 : 1 / 0` is 2, and `1 ? 2 : 3.0` is 2.0, because
// the int is converted to the common type double.
bool c_eval_conditional(c_function_ctx* ctx, c_parser* p, bool evaluated, c_constant* out) {
  c_constant cond{};
  if (!c_eval_binary(ctx, p, 1, evaluated, &cond)) return false;
  if (!c_tok_is(p, C_TOK_QUESTION)) {
    *out = cond;
    return true;
  }
  c_next(p);
  c_constant a{}, b{};
  const bool first = c_truth(cond);
  if (!c_eval_conditional(ctx, p, evaluated && first, &a) || !c_tok_is(p, C_TOK_COLON)) return false;
  c_next(p);
  if (!c_eval_conditional(ctx, p, evaluated && !first, &b)) return false;
  *out = c_constant_converted(first ? a : b, c_common_arithmetic_type(&a.type, &b.type));
  return true;
}

// The whole text as one arithmetic constant expression.
bool c_eval_text_constant(c_function_ctx* ctx, c_parser* parser, string_view text, c_constant* out) {
  c_parser tmp;
  c_parser_make_slice(&tmp, parser, text);
  tmp.diags = nullptr;  // constant evaluation reports nothing
  // The test for the end refuses text with something left over, such as `3 4`, of which the
  // evaluator would read just the first number. By then *out may already be written, so it counts
  // only when the result is true.
  return c_eval_conditional(ctx, &tmp, true, out) && c_tok_is(&tmp, C_TOK_END);
}

// The whole text as one integer constant expression, with its C type when
// `type` is given: an arithmetic one of integer type (a floating operand
// only under a cast to an integer type or in a comparison, as gcc folds it).
bool c_eval_text(c_function_ctx* ctx, c_parser* parser, string_view text, i64* out, c_type* type = nullptr) {
  c_constant v{};
  if (!c_eval_text_constant(ctx, parser, text, &v) || c_is_real(v)) return false;
  *out = v.integer;
  if (type) *type = v.type;
  return true;
}

// Where the constant expression that starts at the parser's token ends: at
// a ',', ';', '}', ']', ')', ':' or attribute outside parentheses, brackets
// and '?:'.
// `look` stands on that token; false when the text ends first or the
// expression is empty.
bool c_constant_extent(const c_parser* parser, c_parser* look, string_view* text) {
  *look = *parser;
  const u64 start = look->token.span.start;
  u64 end = start;
  // A ':' that no '?' opened ends a case label; a ')' that no '(' opened
  // ends a parenthesised one.
  for (u32 depth = 0, choices = 0;; c_next(look)) {
    const c_token_kind k = look->token.kind;
    if (k == C_TOK_END) return false;
    if (depth == 0 && (k == C_TOK_COMMA || k == C_TOK_SEMI || k == C_TOK_RBRACE || k == C_TOK_RBRACKET ||
                       k == C_TOK_RPAREN || (k == C_TOK_COLON && choices == 0) || c_at_attribute(look)))
      break;
    if (k == C_TOK_LPAREN || k == C_TOK_LBRACKET || k == C_TOK_LBRACE) depth++;
    if ((k == C_TOK_RPAREN || k == C_TOK_RBRACKET || k == C_TOK_RBRACE) && depth > 0) depth--;
    // Conditionals inside brackets are not counted, as their ':' is at depth above 0 too. In `case
    // x ? 1 : 2:` the first ':' closes the choice and the second finds choices at 0 and ends the
    // expression.
    if (depth == 0 && k == C_TOK_QUESTION) choices++;
    if (depth == 0 && k == C_TOK_COLON) choices--;
    // end follows the last token accepted, so blanks before the stopping token are not part of the
    // text. If the first token already stops the scan, end equals start and the expression is
    // empty.
    end = look->token.span.end;
  }
  *text = string_view{parser->text.data + start, end - start};
  return end != start;
}

}  // namespace

// Returns the first name in the text that is neither an enumeration constant, nor a declared name,
// nor a builtin, so that a message can quote it. A null, empty view means that no such name was
// found. It works on a slice with diagnostics switched off and does not move the caller's parser.
string_view c_undeclared_name_in(c_parser* parser, string_view text) {
  c_parser tmp;
  c_parser_make_slice(&tmp, parser, text);
  tmp.diags = nullptr;
  bool other = false;  // the name after '.', '->', struct, union or enum is a member's or a tag
  for (; !c_tok_is(&tmp, C_TOK_END); c_next(&tmp)) {
    const bool name = c_tok_is(&tmp, C_TOK_IDENT) && tmp.token.keyword == C_KW_NONE && !other;
    // Set after name is computed, because it describes the token that follows: in `s.len` the '.'
    // keeps len from being looked up as a variable.
    other = c_tok_is(&tmp, C_TOK_DOT) || c_tok_is(&tmp, C_TOK_ARROW) || c_tok_kw(&tmp, C_KW_STRUCT) ||
            c_tok_kw(&tmp, C_KW_UNION) || c_tok_kw(&tmp, C_KW_ENUM);
    if (!name || c_find_enum_constant(&tmp, &tmp.token.text)) continue;
    const c_name_ref ref = c_lookup_name(parser->function_ctx, parser, &tmp.token.text);
    if (ref.kind == C_NAME_NONE && !ref.builtin) return tmp.token.text;
  }
  return string_view{nullptr, 0};
}

// Neither *out nor *type is written when the result is false, so a caller may keep a default in
// them.
bool c_eval_constant_expression(c_parser* parser, string_view text, i64* out, c_type* type) {
  if (!parser || !out || text.length == 0) return false;
  return c_eval_text(parser->function_ctx, parser, text, out, type);
}

// Reports an index that is not constant, unlike the quiet read in
// c_infer_unsized_array_from_brace, so the user sees the message once the initializer itself is
// parsed.
comp_status c_parse_designator_index(comp_status* status, c_parser* p, i64* out) {
  return c_parse_int_constant_expression(status, p, out, nullptr,
                                         "C array designator must be an integer constant expression");
}

// Moves the parser only on success, and then to the token that ended the expression, such as ']'
// or ',', which is left for the caller to consume. On failure the position is unchanged, so the
// caller can try another reading of the same tokens.
bool c_read_constant_expression(c_parser* parser, i64* out, c_type* type) {
  if (!parser || !out) return false;
  c_parser look;
  string_view text{};
  if (!c_constant_extent(parser, &look, &text) || !c_eval_constant_expression(parser, text, out, type)) return false;
  *parser = look;
  return true;
}

// Like c_read_constant_expression, but a floating result is accepted and handed back with its
// type: `1.5 * 2` gives the real 3.0. *out may be used only when the result is true.
bool c_read_arithmetic_constant(c_parser* parser, c_constant* out) {
  if (!parser || !out) return false;
  c_parser look;
  string_view text{};
  if (!c_constant_extent(parser, &look, &text) || !c_eval_text_constant(parser->function_ctx, parser, text, out))
    return false;
  *parser = look;
  return true;
}

// False covers both a bound that is not constant and a constant below 1. The caller cannot tell
// the two apart from the result.
bool c_eval_local_array_size_expr(c_function_ctx* ctx, c_parser* parser, string_view text, i64* out) {
  if (!ctx || !parser || !out || text.length == 0) return false;
  i64 v = 0;
  if (!c_eval_text(ctx, parser, text, &v) || v < 1) return false;
  *out = v;
  return true;
}

// Turns the array into one of fixed length. Clearing vla_bound is what stops other code from
// treating it as variable, and c_materialize_vla_type_bounds tests for exactly that after the
// call. A null type, a type other than an array or a length of 0 changes nothing.
void c_apply_array_bound(c_type* type, u64 length) {
  if (!type || type->kind != C_TYPE_ARRAY || !type->elem || length < 1) return;
  u32 es = c_type_element_size(type);
  type->array_len = static_cast<i64>(length);
  type->vla_bound = string_view{nullptr, 0};
  type->size = static_cast<u32>(length * es);
  type->ir = c_ir_array_bytes(type->size ? type->size : 1);
}

// The bound is kept as source text and parsed again here, so each call emits its code, side
// effects included, at the builder's current position. A bound that must be evaluated once
// therefore has to be put in a variable first, as c_materialize_vla_type_bounds does.
comp_status c_emit_vla_bound_expr(comp_status* status, c_function_ctx* ctx, c_parser* parser, string_view text,
                                  const text_span* span, ir_value* out) {
  if (!ctx || !parser || !out || text.length == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_vla_bound_expr");
  c_value v{};
  KX_TRY(c_parse_expression_text(status, ctx, text, span, &v));
  ir_value iv{};
  KX_TRY(c_value_to_ir(status, ctx, &v, span, &iv));
  if (iv.type.kind != IR_TYPE_I64 && iv.type.kind != IR_TYPE_PTR) {
    ir_type t = c_ir_i64();
    iv = c_emit_cast_value(ctx, &iv, &t, span);
    if (!c_ir_valid(&iv)) return comp_status_fail(status, STATUS_FRONTEND, "C VLA bound cast");
  }
  *out = iv;
  return comp_status_ok(status);
}

// Fixes the bounds of a variably modified type at its declaration. Each bound either folds to a
// constant or is computed once into a hidden local whose name replaces the bound's text, so later
// uses see the old value even if `n` changes. For `int a[n][m]` starting at index 0 the locals are
// __korv_vla_bound_a_0 and __korv_vla_bound_a_1; *index moves on through the recursion to keep
// them apart.
comp_status c_materialize_vla_type_bounds(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_type* type,
                                          string_view name, const text_span* span, u32* index) {
  if (!ctx || !parser || !type || !index)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_materialize_vla_type_bounds");
  while (type->kind == C_TYPE_POINTER) {
    if (!type->elem) return comp_status_ok(status);
    type = type->elem;
  }
  if (type->kind != C_TYPE_ARRAY) return comp_status_ok(status);
  if (type->vla_bound.length) {
    i64 v = 0;
    if (c_eval_local_array_size_expr(ctx, parser, type->vla_bound, &v)) c_apply_array_bound(type, static_cast<u64>(v));
  }
  // Tested again because a bound that folded to a constant has just been cleared by
  // c_apply_array_bound and needs no hidden local.
  if (type->vla_bound.length) {
    char buffer[256];
    u64 n = 0;
    auto append = [&](string_view s, u64 limit) {
      for (u64 i = 0; i < s.length && n < limit; ++i) buffer[n++] = s.data[i];
    };
    append(sv("__korv_vla_bound_"), 254);
    append(name.length ? name : sv("anon"), 254);
    if (n < 254) {
      char idx[16];
      int w = std::snprintf(idx, sizeof idx, "_%u", *index);
      append(string_view{idx, static_cast<u64>(w)}, 255);
    }
    string_view hidden{buffer, n};
    // The name is built in a stack buffer, but the type and the variable keep pointing at it, so
    // it is copied to the module's arena.
    string_view hname = c_arena_sv(parser->module->arena, &hidden);
    if (!hname.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C VLA bound name arena");
    ir_value bound{};
    KX_TRY(c_emit_vla_bound_expr(status, ctx, parser, type->vla_bound, span, &bound));
    if (bound.type.kind == IR_TYPE_PTR) {
      ir_type t = c_ir_i64();
      bound = c_emit_cast_value(ctx, &bound, &t, span);
    }
    ir_type i64t = c_ir_i64();
    ir_value slot = c_emit_entry_alloca(ctx, &i64t, span);
    if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C VLA bound slot");
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, &bound, span));
    c_var var{};
    var.name = hname;
    var.type = c_type_int_sized(1, 8);
    var.address = slot;
    var.has_storage = 1;
    // The hidden variable must be registered, since its name now serves as bound text and will be
    // looked up when that text is parsed. The bound is replaced after the push, so a failed push
    // leaves the type with its original text.
    if (!c_push_var(ctx, &var)) return comp_status_fail(status, STATUS_NO_MEMORY, "vector_push");
    type->vla_bound = hname;
    type->array_len = -1;
    type->size = 0;
    (*index)++;
  }
  if (type->elem) {
    // The element is shared with other types through its arena copy: give
    // this array its own copy before rewriting it.
    c_type* own = c_arena_copy_type(parser->module->arena, type->elem);
    if (!own) return comp_status_fail(status, STATUS_NO_MEMORY, "C VLA element");
    type->elem = own;
    KX_TRY(c_materialize_vla_type_bounds(status, ctx, parser, type->elem, name, span, index));
    // The element may have received its size just now in the recursive call, so the outer size is
    // computed after it. With 4-byte int and an enumeration constant N of 4, `int a[3][N]` first
    // gets an element size of 16 and then 48 for the whole.
    if (type->array_len >= 1 && !c_type_has_variably_modified_size(type->elem)) {
      type->size = static_cast<u32>(static_cast<u64>(type->array_len) * c_type_size(type->elem));
      type->ir = c_ir_array_bytes(type->size ? type->size : 1);
    }
  }
  return comp_status_ok(status);
}

// Multiplies the bounds from the innermost element outwards, folding what is constant. For `int
// a[n][4]` with 4-byte int the inner array gives the constant 16, and a single multiplication by n
// is emitted. A factor of 1 emits none, so the size of `char a[n]` is the bound itself.
comp_status c_emit_vm_type_size(comp_status* status, c_function_ctx* ctx, c_parser* parser, const c_type* type,
                                const text_span* span, ir_value* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_vm_type_size");
  ir_type i64t = c_ir_i64();
  if (type && type->kind == C_TYPE_ARRAY && type->elem) {
    ir_value e{}, b{};
    KX_TRY(c_emit_vm_type_size(status, ctx, parser, type->elem, span, &e));
    if (type->array_len >= 1) {
      ir_value_make_const_int(&b, &i64t, type->array_len);
    } else if (type->vla_bound.length) {
      KX_TRY(c_emit_vla_bound_expr(status, ctx, parser, type->vla_bound, span, &b));
      if (b.type.kind != IR_TYPE_I64 || !b.type.is_signed) b = c_emit_cast_value(ctx, &b, &i64t, span);
    } else {
      return comp_status_fail(status, STATUS_FRONTEND, "C variably modified array missing bound");
    }
    bool bc = b.kind == IR_VALUE_CONST_INT, ec = e.kind == IR_VALUE_CONST_INT;
    if (bc && ec) {
      // The product is formed in u64, where overflow wraps; in i64 it would be undefined behaviour
      // in this program itself.
      ir_value_make_const_int(out, &i64t,
                              static_cast<i64>(static_cast<u64>(ir_value_const_int(&b)) * static_cast<u64>(ir_value_const_int(&e))));
    } else if (bc && ir_value_const_int(&b) == 1) {
      *out = e;
    } else if (ec && ir_value_const_int(&e) == 1) {
      *out = b;
    } else {
      ir_value r{};
      ir_builder_emit_binary(&r, &ctx->builder, IR_OP_MUL, &i64t, &b, &e, span);
      if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C VM type byte-size multiply");
      *out = r;
    }
    return comp_status_ok(status);
  }
  u32 s = c_type_size(type);
  // A type without a size counts as 1 byte, so the result is not zero for it.
  ir_value_make_const_int(out, &i64t, s ? s : 1);
  return comp_status_ok(status);
}

// Gives the element count from `bound` and the byte size from the type. If bound is also the
// type's own vla_bound, its text is emitted once for each result, so a text with side effects
// should first be replaced through c_materialize_vla_type_bounds. Without a bound the count is the
// constant 0.
comp_status c_emit_local_vla_size(comp_status* status, c_function_ctx* ctx, c_parser* parser, const c_type* type,
                                  string_view bound, const text_span* span, ir_value* bound_out,
                                  ir_value* size_out) {
  if (!ctx || !parser || !type || !bound_out || !size_out || type->kind != C_TYPE_ARRAY || !type->elem)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_local_vla_size");
  ir_type i64t = c_ir_i64();
  if (bound.length) {
    KX_TRY(c_emit_vla_bound_expr(status, ctx, parser, bound, span, bound_out));
  } else {
    ir_value_make_const_int(bound_out, &i64t, 0);
  }
  return c_emit_vm_type_size(status, ctx, parser, type, span, size_out);
}

// Records are pushed in the order of allocation, and c_emit_vla_cleanup_to relies on that to free
// in reverse. size must not be null and must be the amount really taken from the stack, padding
// included. The serial is raised before use, so each record of a function gets a number of its
// own.
comp_status c_register_vla_cleanup(comp_status* status, c_function_ctx* ctx, string_view name, const ir_value* size) {
  if (!ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_register_vla_cleanup");
  c_vla_cleanup rec{*size, name, ++ctx->vla_serials};
  return vector_push(status, &ctx->vla_cleanups, &rec);
}

// Allocates the array on the stack at run time and registers both its variable and its release.
// The exact byte size is kept in a slot, while the stack is taken in multiples of 16 plus room for
// alignment. With a size of 20 the allocation is 32 bytes; with an alignment of 64 the extra is 48
// and the total 80. A null result means failure.
c_var* c_create_vla_var(c_function_ctx* ctx, string_view name, const c_type* type, const ir_value* bound,
                        const ir_value* size, const text_span* span) {
  if (!ctx || name.length == 0) return nullptr;
  ir_type i64t = c_ir_i64();
  ir_value s = *size;
  if (s.type.kind != IR_TYPE_I64 || !s.type.is_signed) s = c_emit_cast_value(ctx, &s, &i64t, span);
  if (!c_ir_valid(&s)) return nullptr;
  ir_value slot = c_emit_entry_alloca(ctx, &i64t, span);
  if (slot.id == 0) return nullptr;
  comp_status st{};
  if (!comp_status_is_ok(ir_builder_emit_store(&st, &ctx->builder, &slot, &s, span))) return nullptr;
  // The stack gives 16-byte boundaries; an array aligned beyond them takes
  // the alignment less 16 more bytes and starts at the first boundary of
  // its own in them.
  const u32 align = c_type_align(type);
  const i64 extra = align > 16 ? align - 16 : 0;
  ir_value alloc{};
  if (s.kind == IR_VALUE_CONST_INT) {
    i64 v = ir_value_const_int(&s);
    if (v < 0) v = 0;
    ir_value_make_const_int(&alloc, &i64t, ((v + 15) & ~static_cast<i64>(15)) + extra);
  } else {
    // A negative run-time size is treated as 0 so the allocation cannot wrap.
    ir_value zero{}, nonneg{}, wide{}, keep{}, clamped{}, fifteen{}, mask{}, sum{};
    ir_value_make_const_int(&zero, &i64t, 0);
    ir_builder_emit_cmp(&nonneg, &ctx->builder, IR_OP_CMP_GE, &s, &zero, span);
    ir_builder_emit_cast(&wide, &ctx->builder, &nonneg, &i64t, span);
    ir_builder_emit_binary(&keep, &ctx->builder, IR_OP_SUB, &i64t, &zero, &wide, span);
    ir_builder_emit_binary(&clamped, &ctx->builder, IR_OP_AND, &i64t, &s, &keep, span);
    ir_value_make_const_int(&fifteen, &i64t, 15);
    ir_builder_emit_binary(&sum, &ctx->builder, IR_OP_ADD, &i64t, &clamped, &fifteen, span);
    ir_value_make_const_int(&mask, &i64t, -16);
    ir_value rounded{}, more{};
    ir_builder_emit_binary(&rounded, &ctx->builder, IR_OP_AND, &i64t, &sum, &mask, span);
    ir_value_make_const_int(&more, &i64t, extra);
    if (extra) ir_builder_emit_binary(&alloc, &ctx->builder, IR_OP_ADD, &i64t, &rounded, &more, span);
    else alloc = rounded;
    if (alloc.id == 0) return nullptr;
  }
  ir_value addr{};
  ir_builder_emit_dynamic_alloca(&addr, &ctx->builder, &alloc, span);
  if (addr.id != 0 && extra) addr = c_emit_aligned_address(ctx, addr, align, span);
  if (addr.id == 0) return nullptr;
  c_var var{};
  var.name = c_arena_sv(ctx->parser->module->arena, &name);
  if (!var.name.data) return nullptr;
  // The copied type is marked as variable with length -1 and size 0, and its IR type is a pointer
  // because the address is known just at run time. Code that needs the size has to use vla_size or
  // its slot, not the type.
  var.type = *type;
  var.type.array_len = -1;
  var.type.size = 0;
  var.type.ir = c_ir_ptr();
  var.address = addr;
  var.has_storage = 1;
  var.is_vla = 1;
  var.vla_count = *bound;
  var.vla_size = s;
  var.vla_alloc_size = alloc;
  var.vla_size_slot = slot;
  if (!c_push_var(ctx, &var)) return nullptr;
  // The release gets the padded amount, not the size of the array: freeing 20 bytes after taking
  // 32 would leave the stack pointer wrong. If the record cannot be stored, the variable is taken
  // out again, so none stays registered without its release.
  if (!comp_status_is_ok(c_register_vla_cleanup(&st, ctx, var.name, &alloc))) {
    c_truncate_vars(ctx, ctx->vars.count - 1);
    return nullptr;
  }
  return vector_get<c_var>(&ctx->vars, ctx->vars.count - 1);
}

// Emits the frees for the arrays above `depth`, newest first, since stack memory has to be given
// back in reverse order. With 3 records and depth 1, records 2 and 1 are freed and record 0 stays.
// The records are not removed, so several exits from a scope can each emit their own frees. A
// depth beyond the count emits nothing.
comp_status c_emit_vla_cleanup_to(comp_status* status, c_function_ctx* ctx, u64 depth, const text_span* span) {
  if (!ctx) return comp_status_ok(status);
  u64 n = ctx->vla_cleanups.count;
  if (depth > n) depth = n;
  for (u64 i = n; i > depth; --i) {
    c_vla_cleanup* rec = vector_get<c_vla_cleanup>(&ctx->vla_cleanups, i - 1);
    if (!rec) return comp_status_fail(status, STATUS_FRONTEND, "C VLA cleanup");
    KX_TRY(ir_builder_emit_stack_free(status, &ctx->builder, &rec->size, span));
  }
  return comp_status_ok(status);
}

// Depth 0 keeps no array, which suits leaving the whole function.
comp_status c_emit_vla_cleanup_all(comp_status* status, c_function_ctx* ctx, const text_span* span) {
  if (!ctx) return comp_status_ok(status);
  return c_emit_vla_cleanup_to(status, ctx, 0, span);
}

// Requires the '=' after a designator, or explains a nested one, which is not supported. `start`
// is the text offset of the outer designator. For `.a.b = 1` the outer part is `.a` and the inner
// `.b`, and the message proposes `.a = { .b = ... }`.
comp_status c_expect_designator_end(comp_status* status, c_parser* p, u32 start, const char* message) {
  if (!c_tok_is(p, C_TOK_DOT) && !c_tok_is(p, C_TOK_LBRACKET)) return c_expect(status, p, C_TOK_ASSIGN, message);
  const text_span at = p->token.span;
  const u32 rest = p->token.span.start;
  // The search for the '=' runs on a copy so the parser stays at the nested part, where the error
  // is reported. A ',' or '}' outside brackets ends the search.
  c_parser look = *p;
  for (u32 depth = 0; !c_tok_is(&look, C_TOK_END); c_next(&look)) {
    if (c_tok_is(&look, C_TOK_LBRACKET)) ++depth;
    if (c_tok_is(&look, C_TOK_RBRACKET) && depth) --depth;
    if (depth == 0 && (c_tok_is(&look, C_TOK_ASSIGN) || c_tok_is(&look, C_TOK_COMMA) || c_tok_is(&look, C_TOK_RBRACE)))
      break;
  }
  // Without an '=' the end of the inner part is unknown, so it is left empty and the message
  // quotes the outer designator alone.
  const u32 end = c_tok_is(&look, C_TOK_ASSIGN) ? look.token.span.start : rest;
  auto trimmed = [&](u32 from, u32 to) {
    while (to > from && c_is_space(static_cast<u8>(p->text.data[to - 1]))) --to;
    return std::string(p->text.data + from, to - from);
  };
  const std::string outer = trimmed(start, rest), inner = trimmed(rest, end);
  const std::string text = "nested C designator '" + outer + inner + "' is not supported: write '" + outer +
                           " = { " + inner + " = ... }'";
  const string_view view{text.data(), text.size()};
  // The std::string is destroyed on return, so the message is copied to the module's arena, where
  // a diagnostic may keep pointing at it.
  const string_view kept = c_arena_sv(p->module->arena, &view);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C designator message");
  return c_diag(status, p, &at, kept.data);
}

}  // namespace korvex
