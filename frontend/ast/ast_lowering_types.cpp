// AST lowering, support half: AST types to IR scalar types, storage sizes,
// type inference without lowering, constant folding of global initializers,
// global data declarations, and the function queries of a unit.
#include <limits>

#include "frontend/ast/ast_lowering.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

// Name and size lookups follow declarations by name; a unit may name itself
// through them (a struct holding itself by value, a constant whose
// initializer names itself). Walks deeper than this are cut off.
constexpr i32 kMaxLookupDepth = 64;

// Sets a STATUS_FRONTEND failure in status and hands it back, so the folding code below can fail
// in a single return.
comp_status fail7(comp_status* status, const char* message) {
  return comp_status_fail(status, STATUS_FRONTEND, message);
}

// Both sizers are declared ahead because they call each other: a record needs the sizes of its
// members, and a member may itself be a record.
u64 record_size(const ast_translation_unit* unit, const vector* members, i32 depth);
u64 spec_size(const ast_translation_unit* unit, const ast_type* spec, i32 depth);

// Members in order, each aligned to its own size; the mask rule is applied
// as written even when the size is not a power of two (an i8 then an array
// of three i8 gives offset 1 for the array and a total of 4).
u64 record_size(const ast_translation_unit* unit, const vector* members, i32 depth) {
  u64 offset = 0, max_align = 1;
  for (u64 i = 0; i < members->count; ++i) {
    const ast_entry* member = vector_get<ast_entry>(members, i);
    if (!member) continue;
    // Depth grows by one per level of members, so a struct holding itself by value ends at the
    // cutoff in spec_size, where the innermost member counts as 0 bytes.
    u32 size = static_cast<u32>(spec_size(unit, member->type, depth + 1));
    // A member of size 0 is given alignment 1, which turns the mask below into all ones and leaves
    // the offset where it was.
    u64 align = size ? size : 1;
    // 0 - align is the mask that clears the low bits. An i8 then an i32: the offset is 1, (1 + 3)
    // & ~3 gives 4, and adding the size gives 8.
    offset = ((offset + align - 1) & (0 - align)) + size;
    if (align > max_align) max_align = align;
  }
  // The tail is padded to the largest member alignment, so that records laid end to end keep their
  // members aligned: an i64 then an i8 ends at 9 and is rounded to 16. An empty record stays at 0.
  if (max_align > 1) return (offset + max_align - 1) & (0 - max_align);
  return offset;
}

// Size in bytes of a type as it is stored, found by walking the type tree and, for names, the
// declarations of the unit. The result 0 stands for a missing type, a walk that went too deep or
// an array whose count is not an integer literal; no error is raised here.
u64 spec_size(const ast_translation_unit* unit, const ast_type* spec, i32 depth) {
  if (!spec) return 0;
  if (depth > kMaxLookupDepth) return 0;
  ir_type type;
  switch (spec->kind) {
    case AST_TYPE_BUILTIN:
      ast_lower_ir_type_from_spec(&type, spec);
      return ir_type_size(&type);
    case AST_TYPE_POINTER:
    case AST_TYPE_FUNCTION:
      return 8;
    case AST_TYPE_ARRAY: {
      const ast_expr* count = spec->count;
      if (!count || count->kind != AST_EXPR_INTEGER) return 0;
      // Element size times count, held in 32 bits: ten i32 give 4 * 10 = 40.
      u32 element = static_cast<u32>(spec_size(unit, spec->target, depth + 1));
      return static_cast<u32>(element * static_cast<u32>(count->int_value));
    }
    case AST_TYPE_RECORD:
      // Depth is passed on unchanged because record_size adds the step itself for each member;
      // adding one here too would count a record level twice.
      return record_size(unit, &spec->members, depth);
    case AST_TYPE_NAMED: {
      const ast_decl* decl = ast_lower_find_named_decl(unit, spec->name);
      // A name without a declaration is taken to be as large as a pointer.
      if (!decl) return 8;
      if (decl->kind == AST_DECL_STRUCT) return record_size(unit, &decl->parameters, depth);
      if (decl->kind == AST_DECL_TYPEDEF) return spec_size(unit, decl->type, depth + 1);
      // What remains is a name declared as something other than a struct or typedef, such as an
      // enumeration; it takes the size of the scalar that its name maps to.
      ast_lower_ir_type_from_spec(&type, spec);
      return ir_type_size(&type);
    }
  }
  // The switch has no default, so a kind value outside its cases ends up here instead of yielding
  // a made-up size.
  internal_error("spec_size", "type kind %u is not known", static_cast<unsigned>(spec->kind));
}

// Works out a type from the shape of the expression alone, without emitting IR or reporting
// errors. The result is preset to i64, so each path that returns *out unchanged means "nothing
// better known". The type goes both into out and into the return value.
ir_type infer_type(ir_type* out, const ast_translation_unit* unit, const ast_expr* expr, i32 depth) {
  ast_lower_ir_type_i64(out);
  if (!expr) return ast_lower_ir_type_void(out);
  if (depth > kMaxLookupDepth) return *out;  // a self-referring initializer: i64
  switch (expr->kind) {
    case AST_EXPR_SIZEOF:
      // sizeof yields an unsigned 64-bit value; the last field is 0 here, where
      // ast_lower_ir_type_i64 sets 1.
      return *out = ir_type{IR_TYPE_I64, 64, 0};
    case AST_EXPR_CAST:
      return ast_lower_ir_type_from_spec(out, expr->type);
    case AST_EXPR_CALL:
      // The return type can be looked up only when the callee is a plain name; a call through
      // another expression stays i64.
      if (expr->operands[0] && expr->operands[0]->kind == AST_EXPR_NAME) {
        return ast_lower_declared_function_return_type(out, unit, expr->operands[0]->name);
      }
      return *out;
    case AST_EXPR_ASSIGN:
      return infer_type(out, unit, expr->operands[0], depth + 1);
    case AST_EXPR_BINARY:
      // A range test over the enumerators: comparisons and logical operators must stay together
      // between AST_BINARY_EQ and AST_BINARY_LOGICAL_OR, and an operator inserted between those
      // two will be typed bool.
      if (ast_binary_op_of(expr) >= AST_BINARY_EQ && ast_binary_op_of(expr) <= AST_BINARY_LOGICAL_OR)
        return ast_lower_ir_type_bool(out);
      // Other operators take the type of the left operand; the right one is not consulted, so a
      // cast to u8 plus an i64 literal is inferred as u8.
      return infer_type(out, unit, expr->operands[0], depth + 1);
    case AST_EXPR_UNARY:
      if (ast_unary_op_of(expr) == AST_UNARY_NOT) return ast_lower_ir_type_bool(out);
      return infer_type(out, unit, expr->operands[0], depth + 1);
    case AST_EXPR_BOOL:
      return ast_lower_ir_type_bool(out);
    case AST_EXPR_NAME: {
      const ast_decl* decl = ast_lower_find_named_decl(unit, expr->name);
      if (!decl) return *out;
      switch (decl->kind) {
        case AST_DECL_EXTERN:
          // An extern function carries its whole function type here, which maps to a pointer; an
          // extern of a builtin type maps to that scalar.
          return ast_lower_ir_type_from_spec(out, decl->type);
        case AST_DECL_VARIABLE:
        case AST_DECL_CONSTANT:
          if (decl->type) return ast_lower_ir_type_from_spec(out, decl->type);
          // Without a written type the initializer decides. Two constants that name each other
          // would loop between here and the lookup above; the growing depth stops them.
          if (decl->init) return infer_type(out, unit, decl->init, depth + 1);
          return ast_lower_ir_type_void(out);
        case AST_DECL_FUNCTION:
          // For a function declaration the type field holds the return type, not a function type.
          return ast_lower_ir_type_from_spec(out, decl->type);
        default:
          return *out;  // a name of a type or an enumeration has no value type: i64
      }
    }
    default:
      return *out;  // literals and every other expression: i64
  }
}

}  // namespace

// The three values are the kind, the width in bits and whether the type is signed. These helpers
// store through out and also return the value, so a caller can set its result and leave in one
// statement; out must not be null.
ir_type ast_lower_ir_type_void(ir_type* out) { return *out = ir_type{IR_TYPE_VOID, 0, 0}; }
ir_type ast_lower_ir_type_bool(ir_type* out) { return *out = ir_type{IR_TYPE_BOOL, 1, 0}; }
ir_type ast_lower_ir_type_i64(ir_type* out) { return *out = ir_type{IR_TYPE_I64, 64, 1}; }
ir_type ast_lower_ir_type_ptr(ir_type* out) { return *out = ir_type{IR_TYPE_PTR, 64, 0}; }

// Maps a type to the scalar that carries it. A null type means void; pointers, functions, arrays,
// records and names not matched below become a 64-bit pointer. No unit is passed in, so a typedef
// name is not followed to its target.
ir_type ast_lower_ir_type_from_spec(ir_type* out, const ast_type* spec) {
  if (!spec) return ast_lower_ir_type_void(out);
  if (spec->kind == AST_TYPE_BUILTIN) {
    switch (spec->builtin) {
      case AST_BUILTIN_I8: return *out = ir_type{IR_TYPE_I8, 8, 1};
      case AST_BUILTIN_I16: return *out = ir_type{IR_TYPE_I16, 16, 1};
      case AST_BUILTIN_I32: return *out = ir_type{IR_TYPE_I32, 32, 1};
      case AST_BUILTIN_I64: return *out = ir_type{IR_TYPE_I64, 64, 1};
      // Unsigned builtins share the kind and width of their signed partners and differ in the last
      // field alone, so code that cares about sign must read that field, not the kind.
      case AST_BUILTIN_U8: return *out = ir_type{IR_TYPE_I8, 8, 0};
      case AST_BUILTIN_U16: return *out = ir_type{IR_TYPE_I16, 16, 0};
      case AST_BUILTIN_U32: return *out = ir_type{IR_TYPE_I32, 32, 0};
      case AST_BUILTIN_U64: return *out = ir_type{IR_TYPE_I64, 64, 0};
      case AST_BUILTIN_F32: return *out = ir_type{IR_TYPE_F32, 32, 1};
      case AST_BUILTIN_F64: return *out = ir_type{IR_TYPE_F64, 64, 1};
      case AST_BUILTIN_BOOL: return ast_lower_ir_type_bool(out);
      case AST_BUILTIN_VOID: return ast_lower_ir_type_void(out);
      default: return ast_lower_ir_type_ptr(out);  // a builtin code left unset
    }
  }
  // A few scalar names may arrive as plain names instead of builtin codes; they are matched by
  // their text, before any declaration is considered.
  if (spec->kind == AST_TYPE_NAMED) {
    if (sv_equal(spec->name, sv("bool"))) return ast_lower_ir_type_bool(out);
    if (sv_equal(spec->name, sv("i32"))) return *out = ir_type{IR_TYPE_I32, 32, 1};
    if (sv_equal(spec->name, sv("i64"))) return ast_lower_ir_type_i64(out);
    if (sv_equal(spec->name, sv("void"))) return ast_lower_ir_type_void(out);
  }
  return ast_lower_ir_type_ptr(out);
}

bool ast_lower_ir_type_is_void(const ir_type* type) { return type && type->kind == IR_TYPE_VOID; }
bool ast_lower_ir_type_is_bool(const ir_type* type) { return type && type->kind == IR_TYPE_BOOL; }
// Relies on enumerator order: the kinds from IR_TYPE_BOOL to IR_TYPE_I64 must be the integer ones.
// Signed and unsigned both pass, and null gives false.
bool ast_lower_ir_type_is_integer_scalar(const ir_type* type) {
  return type && type->kind >= IR_TYPE_BOOL && type->kind <= IR_TYPE_I64;
}


// Starts the walk at depth 0. Unlike ast_lower_ir_type_from_spec, it sees through typedefs and
// gives arrays and records their full size.
u64 ast_lower_type_spec_storage_size(const ast_translation_unit* unit, const ast_type* spec) {
  return spec_size(unit, spec, 0);
}

// Scans the declarations in order and returns the first with this name, whatever its kind, so
// callers must check the kind themselves. The pointer is the one stored in the unit, not a copy.
ast_decl* ast_lower_find_named_decl(const ast_translation_unit* unit, string_view name) {
  if (!unit) return nullptr;
  for (u64 i = 0; i < unit->declarations.count; ++i) {
    ast_decl* const* slot = vector_get<ast_decl*>(&unit->declarations, i);
    if (slot && *slot && sv_equal((*slot)->name, name)) return *slot;
  }
  return nullptr;
}

ast_type* ast_lower_decl_type_spec(const ast_decl* decl) {
  if (!decl) return nullptr;
  switch (decl->kind) {
    case AST_DECL_VARIABLE:
    case AST_DECL_CONSTANT:
    case AST_DECL_TYPEDEF:
    case AST_DECL_EXTERN:
      return decl->type;
    // A function does have a type field, but it holds the return type and not the type of the
    // name, so null is returned for it.
    case AST_DECL_FUNCTION:
    case AST_DECL_STRUCT:
    case AST_DECL_ENUM:
    case AST_DECL_TYPE:
      return nullptr;
  }
  internal_error("ast_lower_decl_type_spec", "declaration kind %u is not known", static_cast<unsigned>(decl->kind));
}

ir_type ast_lower_infer_expr_type(ir_type* out, const ast_translation_unit* unit, const ast_expr* expr) {
  return infer_type(out, unit, expr, 0);
}

// Folds an expression by recursion, with each intermediate result held as a signed 64-bit integer.
// The result is stored only where folding succeeds, so a failed call leaves *value as it was.
comp_status ast_lower_eval_const_expr_internal(comp_status* status, const ast_translation_unit* unit,
                                              const ast_expr* expr, i32 depth, i64* value) {
  if (!expr || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_lower_eval_const_expr_internal");
  // Stops a constant whose initializer leads back to itself. Plain nesting counts too: with 65
  // additions nested on the left, the innermost operand sits at depth 65 and the fold fails.
  if (depth > 64) return fail7(status, "constant expression recursion too deep");
  switch (expr->kind) {
    case AST_EXPR_INTEGER:
      *value = expr->int_value;
      return comp_status_ok(status);
    case AST_EXPR_BOOL:
      *value = expr->bool_value ? 1 : 0;
      return comp_status_ok(status);
    case AST_EXPR_CHAR:
      *value = static_cast<i64>(static_cast<u64>(expr->char_value));
      return comp_status_ok(status);
    case AST_EXPR_NAME: {
      const ast_decl* decl = ast_lower_find_named_decl(unit, expr->name);
      if (!decl) return fail7(status, "unknown constant expression name");
      // A variable is refused even when it has an initializer, because its value may change at run
      // time.
      if (decl->kind == AST_DECL_CONSTANT && decl->init) {
        return ast_lower_eval_const_expr_internal(status, unit, decl->init, depth + 1, value);
      }
      return fail7(status, "name is not a compile-time constant");
    }
    case AST_EXPR_CAST:
      return ast_lower_eval_const_expr_internal(status, unit, expr->operands[0], depth + 1, value);
    case AST_EXPR_UNARY: {
      i64 v = 0;
      KX_TRY(ast_lower_eval_const_expr_internal(status, unit, expr->operands[0], depth + 1, &v));
      // Negation and complement are done on the unsigned copy, where wrapping is defined; negating
      // the smallest i64 as a signed value would be undefined. Here it yields itself.
      u64 u = static_cast<u64>(v);
      switch (ast_unary_op_of(expr)) {
        case AST_UNARY_PLUS: *value = v; break;
        case AST_UNARY_NEGATE: *value = static_cast<i64>(0 - u); break;
        case AST_UNARY_NOT: *value = v == 0 ? 1 : 0; break;
        case AST_UNARY_COMPLEMENT: *value = static_cast<i64>(~u); break;
        default: return fail7(status, "unsupported constant unary expression");  // & and *, or no operator
      }
      return comp_status_ok(status);
    }
    case AST_EXPR_BINARY: {
      i64 l = 0, r = 0;
      // Both operands are folded before the operator is looked at, for && and || as well, so 0 &&
      // (1 / 0) fails on the division.
      KX_TRY(ast_lower_eval_const_expr_internal(status, unit, expr->operands[0], depth + 1, &l));
      KX_TRY(ast_lower_eval_const_expr_internal(status, unit, expr->operands[1], depth + 1, &r));
      // Add, subtract, multiply and left shift use these copies so that overflow wraps modulo 2^64
      // instead of being undefined.
      u64 ul = static_cast<u64>(l), ur = static_cast<u64>(r);
      constexpr i64 kMin = std::numeric_limits<i64>::min();
      switch (ast_binary_op_of(expr)) {
        case AST_BINARY_ADD: *value = static_cast<i64>(ul + ur); break;
        case AST_BINARY_SUB: *value = static_cast<i64>(ul - ur); break;
        case AST_BINARY_MUL: *value = static_cast<i64>(ul * ur); break;
        case AST_BINARY_DIV:
          if (r == 0) return fail7(status, "division by zero in global initializer");
          // The one quotient that does not fit wraps to itself.
          *value = (l == kMin && r == -1) ? kMin : l / r;
          break;
        case AST_BINARY_REM:
          // The smallest i64 % -1 is 0 in arithmetic, but C++ leaves it undefined because the
          // matching quotient does not fit, hence the special case below.
          if (r == 0) return fail7(status, "modulo by zero in global initializer");
          *value = (l == kMin && r == -1) ? 0 : l % r;
          break;
        case AST_BINARY_AND: *value = l & r; break;
        case AST_BINARY_OR: *value = l | r; break;
        case AST_BINARY_XOR: *value = l ^ r; break;
        // The count is cut to 0..63 because shifting a 64-bit value by 64 or more is undefined: 1
        // << 65 becomes 1 << 1, which is 2.
        case AST_BINARY_SHL: *value = static_cast<i64>(ul << (ur & 63)); break;
        // Shifts the signed copy, so the sign is kept: -8 >> 1 gives -4.
        case AST_BINARY_SHR: *value = l >> (ur & 63); break;
        case AST_BINARY_EQ: *value = l == r; break;
        case AST_BINARY_NE: *value = l != r; break;
        case AST_BINARY_LT: *value = l < r; break;
        case AST_BINARY_LE: *value = l <= r; break;
        case AST_BINARY_GT: *value = l > r; break;
        case AST_BINARY_GE: *value = l >= r; break;
        case AST_BINARY_LOGICAL_AND: *value = (l != 0 && r != 0) ? 1 : 0; break;
        case AST_BINARY_LOGICAL_OR: *value = (l != 0 || r != 0) ? 1 : 0; break;
        default: return fail7(status, "unsupported constant binary expression");  // no operator
      }
      return comp_status_ok(status);
    }
    case AST_EXPR_SIZEOF: {
      // A set flag marks sizeof of a type, held in expr->type; otherwise the operand is an
      // expression in operands[0].
      if (expr->flag) {
        *value = static_cast<i64>(ast_lower_type_spec_storage_size(unit, expr->type));
        return comp_status_ok(status);
      }
      const ast_expr* operand = expr->operands[0];
      if (!operand) return fail7(status, "invalid sizeof expression");
      // A declared name is measured by its written type. Going through inference instead would
      // turn an array into a pointer, so ten i32 would give 8 rather than 40.
      if (operand->kind == AST_EXPR_NAME) {
        const ast_decl* decl = ast_lower_find_named_decl(unit, operand->name);
        if (decl && (decl->kind == AST_DECL_VARIABLE || decl->kind == AST_DECL_CONSTANT) && decl->type) {
          *value = static_cast<i64>(ast_lower_type_spec_storage_size(unit, decl->type));
          return comp_status_ok(status);
        }
      }
      // Any other operand is typed but not evaluated; sizeof of an integer literal is thus the
      // size of an i64, 8.
      ir_type type;
      ast_lower_infer_expr_type(&type, unit, operand);
      *value = ir_type_size(&type);
      return comp_status_ok(status);
    }
    default:
      return fail7(status, "unsupported global initializer expression");  // every other kind
  }
}

comp_status ast_lower_eval_const_expr(comp_status* status, const ast_translation_unit* unit, const ast_expr* expr,
                                     i64* value) {
  return ast_lower_eval_const_expr_internal(status, unit, expr, 0, value);
}

// Replaces the initializer bytes with value, lowest byte first, cut to the size of the global: 258
// in an i16 is stored as 2, 1, and -2 in an i32 as 254, 255, 255, 255.
comp_status ast_lower_append_global_initializer(comp_status* status, ir_global* global, i64 value) {
  if (!global) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_lower_append_global_initializer");
  vector_clear(&global->initializer);
  u32 size = ir_type_size(&global->value_type);
  u64 bits = static_cast<u64>(value);
  for (u32 i = 0; i < size; ++i) {
    // Shifting by 64 or more would be undefined, so bytes past the eighth are written as zero.
    u8 byte = i < 8 ? static_cast<u8>(bits >> (8 * i)) : 0;
    KX_TRY(vector_push(status, &global->initializer, &byte));
  }
  return comp_status_ok(status);
}

// Turns one variable or constant into module data: settle the type, create the global, fold the
// initializer, write the bytes. Other kinds of declaration return success untouched, so a caller
// need not filter them.
comp_status ast_lower_global_decl(comp_status* status, const ast_lower_host* host, const ast_translation_unit* unit,
                                       const ast_decl* decl, ir_module* module) {
  if (!host || !unit || !decl || !module) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_lower_global_decl");
  }
  if (decl->kind != AST_DECL_VARIABLE && decl->kind != AST_DECL_CONSTANT) return comp_status_ok(status);
  ir_type type;
  if (decl->type) {
    ast_lower_ir_type_from_spec(&type, decl->type);
  } else {
    ast_lower_infer_expr_type(&type, unit, decl->init);
  }
  // Arrays and records have been mapped to pointers by now, so they are judged as pointers here.
  if (!ast_lower_ir_type_is_integer_scalar(&type)) {
    return lower_report(status, host, &decl->span,
                        "global data lowering currently supports integer and boolean scalar declarations only");
  }
  ir_global* global = ir_module_create_global(module, &decl->name, &type);
  if (!global) return comp_status_fail(status, STATUS_NO_MEMORY, "ast_lower_global_decl");
  global->is_constant = decl->kind == AST_DECL_CONSTANT ? 1 : 0;
  // Without an initializer this zero is still written out in full, so an i32 gets four zero bytes.
  i64 value = 0;
  if (decl->init) {
    // Folding gets a status of its own, so its inner message is dropped and the user sees one
    // general message placed at the initializer.
    comp_status eval{};
    if (!comp_status_is_ok(ast_lower_eval_const_expr(&eval, unit, decl->init, &value))) {
      const char* message = decl->kind == AST_DECL_CONSTANT
                                ? "global constant initializer must be a simple integer or boolean constant expression"
                                : "global initializer must be a simple integer or boolean constant expression";
      return lower_report(status, host, &decl->init->span, message);
    }
  }
  return ast_lower_append_global_initializer(status, global, value);
}

// Unlike ast_lower_find_named_decl, this goes on past a declaration of the same name that is not a
// function, so an earlier type or variable does not hide a later function.
bool ast_lower_declares_function(const ast_translation_unit* unit, string_view name) {
  if (!unit) return false;
  for (u64 i = 0; i < unit->declarations.count; ++i) {
    ast_decl* const* slot = vector_get<ast_decl*>(&unit->declarations, i);
    if (!slot || !*slot || !sv_equal((*slot)->name, name)) continue;
    const ast_decl* decl = *slot;
    if (decl->kind == AST_DECL_FUNCTION) return true;
    if (decl->kind == AST_DECL_EXTERN && decl->type && decl->type->kind == AST_TYPE_FUNCTION) return true;
    if (decl->kind == AST_DECL_TYPE && decl->is_function) return true;
  }
  return false;
}

// Follows the same search as ast_lower_declares_function, but an extern that is not a function
// also ends it and gives its own type. When nothing matches, the preset i64 stands.
ir_type ast_lower_declared_function_return_type(ir_type* out, const ast_translation_unit* unit, string_view name) {
  ast_lower_ir_type_i64(out);
  if (!unit) return *out;
  for (u64 i = 0; i < unit->declarations.count; ++i) {
    ast_decl* const* slot = vector_get<ast_decl*>(&unit->declarations, i);
    if (!slot || !*slot || !sv_equal((*slot)->name, name)) continue;
    const ast_decl* decl = *slot;
    // The return type sits in decl->type for a function defined here, but one step further, in
    // type->target, for an extern or a function type.
    if (decl->kind == AST_DECL_FUNCTION) return ast_lower_ir_type_from_spec(out, decl->type);
    if (decl->kind == AST_DECL_EXTERN && decl->type) {
      if (decl->type->kind == AST_TYPE_FUNCTION) return ast_lower_ir_type_from_spec(out, decl->type->target);
      return ast_lower_ir_type_from_spec(out, decl->type);
    }
    if (decl->kind == AST_DECL_TYPE && decl->is_function && decl->type) {
      return ast_lower_ir_type_from_spec(out, decl->type->target);
    }
  }
  return *out;
}

// Reports an error at span, or at an all-zero span when none is given. The message is passed as an
// argument to "%s", so a percent sign in it is printed as it stands.
comp_status lower_report(comp_status* status, const ast_lower_host* host, const text_span* span, const char* message) {
  if (!host || !host->diagnostics) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "lower_report");
  text_span where = span ? *span : text_span{0, 0, 0};
  return diagnostic_emit_error(status, host->diagnostics, 0, where, "driver/pipeline", "%s", message ? message : "");
}

}  // namespace korvex
