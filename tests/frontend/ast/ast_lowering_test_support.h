// Building syntax trees by hand for the AST lowering tests: a fixture that
// owns the arena, node store, unit, diagnostic sink and IR module, and short
// node constructors.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "frontend/ast/ast_lowering.h"
#include "ir/ir_verifier.h"
#include "ir/pass_manager.h"
#include "test_status.h"

namespace korvex::test {

// Sets up all the state a lowering run needs and gives tests one object to build on, run and
// inspect. The builders allocate nodes and fill in just the fields their kind uses; declarations
// go into the unit as they are made. lower() then turns the unit into the module and sends
// messages to the sink, and the result functions read from both. Trees must therefore be finished
// before lower(), and results are meaningful only after it. Nodes and results belong to the
// fixture and must not be used after it is gone.
struct ast_fixture {
  arena memory{};
  ast_context ast{};
  ast_translation_unit unit{};
  diagnostic_sink diagnostics_sink{};
  ast_lower_host host{};
  ir_module module{};

  // The arena comes first because everything after it is handed its address. The checks are
  // EXPECT_OK since gtest's fatal assertions return from the function and cannot be used in a
  // constructor.
  ast_fixture() {
    comp_status s{};
    EXPECT_OK(arena_init(&s, &memory, 0));
    EXPECT_OK(ast_context_init(&s, &ast, &memory));
    ast_translation_unit_init(&unit, &memory);
    EXPECT_OK(diagnostic_sink_init(&s, &diagnostics_sink, &memory));
    // The host holds pointers to this object's own members, so the fixture has to stay at one
    // address for its whole life.
    host = {&diagnostics_sink, &memory};
    string_view name = sv("test");
    EXPECT_OK(ir_module_init(&s, &module, &memory, &name));
  }
  // Disposal runs in the reverse order of setup, with the arena last, because the others were set
  // up on it.
  ~ast_fixture() {
    ir_module_dispose(&module);
    diagnostic_dispose(&diagnostics_sink);
    ast_context_dispose(&ast);
    arena_dispose(&memory);
  }
  // A copy would have a host pointing into the first fixture, and both destructors would dispose
  // of the same state. Declaring these also removes the implicit moves.
  ast_fixture(const ast_fixture&) = delete;
  ast_fixture& operator=(const ast_fixture&) = delete;

  // ---- types ----
  ast_type* builtin(ast_builtin_code code) {
    ast_type* t = ast_make_type(&ast);
    t->kind = AST_TYPE_BUILTIN;
    t->builtin = code;
    return t;
  }
  ast_type* named(const char* name) {
    ast_type* t = ast_make_type(&ast);
    t->kind = AST_TYPE_NAMED;
    t->name = sv(name);
    return t;
  }
  ast_type* pointer(ast_type* to) {
    ast_type* t = ast_make_type(&ast);
    t->kind = AST_TYPE_POINTER;
    t->target = to;
    return t;
  }
  // The count is an expression and is not evaluated here, so a test can pass a literal, a name or
  // something that does not fold.
  ast_type* array(ast_type* element, ast_expr* count) {
    ast_type* t = ast_make_type(&ast);
    t->kind = AST_TYPE_ARRAY;
    t->target = element;
    t->count = count;
    return t;
  }
  ast_type* record(std::initializer_list<ast_type*> members) {
    ast_type* t = ast_make_type(&ast);
    t->kind = AST_TYPE_RECORD;
    comp_status s{};
    for (ast_type* m : members) {
      ast_entry e{};
      e.type = m;
      // Only the type of the entry is set; the members stay unnamed, as layout needs no names.
      // Unlike call arguments and block statements, this vector gets no vector_init here.
      EXPECT_OK(vector_push(&s, &t->members, &e));
    }
    return t;
  }
  // Only the return type is recorded, in target; parameter types are left out.
  ast_type* function_type(ast_type* ret) {
    ast_type* t = ast_make_type(&ast);
    t->kind = AST_TYPE_FUNCTION;
    t->target = ret;
    return t;
  }

  // ---- expressions ----
  ast_expr* expr(ast_expr_kind kind) {
    ast_expr* e = ast_make_expr(&ast);
    e->kind = kind;
    // All nodes get the same span, so tests can tell messages apart by text and order but not by
    // position.
    e->span = text_span{1, 0, 1};
    return e;
  }
  ast_expr* name(const char* n) {
    ast_expr* e = expr(AST_EXPR_NAME);
    e->name = sv(n);
    return e;
  }
  ast_expr* lit(i64 v) {
    ast_expr* e = expr(AST_EXPR_INTEGER);
    e->int_value = v;
    // Literals are 64 bits wide, so one next to an i32 operand brings in a widening cast. Use
    // cast() for a narrower constant.
    e->bit_width = 64;
    return e;
  }
  ast_expr* boolean(u8 v) {
    ast_expr* e = expr(AST_EXPR_BOOL);
    e->bool_value = v;
    return e;
  }
  ast_expr* str(const char* text) {
    ast_expr* e = expr(AST_EXPR_STRING);
    e->name = sv(text);
    return e;
  }
  ast_expr* chr(u32 v) {
    ast_expr* e = expr(AST_EXPR_CHAR);
    e->char_value = v;
    return e;
  }
  ast_expr* un(ast_unary_op op, ast_expr* x) {
    ast_expr* e = expr(AST_EXPR_UNARY);
    // The op field is shared by unary, binary and assignment nodes, so its number means something
    // only together with the node's kind.
    e->op = op;
    e->operands[0] = x;
    return e;
  }
  ast_expr* bin(ast_binary_op op, ast_expr* l, ast_expr* r) {
    ast_expr* e = expr(AST_EXPR_BINARY);
    e->op = op;
    e->operands[0] = l;
    e->operands[1] = r;
    return e;
  }
  ast_expr* assign(ast_assign_op op, ast_expr* target, ast_expr* value) {
    ast_expr* e = expr(AST_EXPR_ASSIGN);
    e->op = op;
    e->operands[0] = target;
    e->operands[1] = value;
    return e;
  }
  ast_expr* call(const char* callee, std::initializer_list<ast_expr*> args) {
    ast_expr* e = expr(AST_EXPR_CALL);
    // The callee is wrapped in a name expression in operand 0, and the arguments go into a
    // separate vector of node pointers.
    e->operands[0] = name(callee);
    comp_status s{};
    EXPECT_OK(vector_init(&s, &e->arguments, &memory, sizeof(ast_expr*), 4));
    for (ast_expr* a : args) EXPECT_OK(vector_push(&s, &e->arguments, &a));
    return e;
  }
  ast_expr* cast(ast_type* to, ast_expr* x) {
    ast_expr* e = expr(AST_EXPR_CAST);
    e->type = to;
    e->operands[0] = x;
    return e;
  }
  ast_expr* size_of_type(ast_type* t) {
    ast_expr* e = expr(AST_EXPR_SIZEOF);
    // The flag tells the two forms of sizeof apart: set, the type is measured; left unset as in
    // size_of_expr, operand 0 is.
    e->flag = 1;
    e->type = t;
    return e;
  }
  ast_expr* size_of_expr(ast_expr* x) {
    ast_expr* e = expr(AST_EXPR_SIZEOF);
    e->operands[0] = x;
    return e;
  }

  // ---- statements ----
  ast_stmt* stmt(ast_stmt_kind kind) {
    ast_stmt* st = ast_make_stmt(&ast);
    st->kind = kind;
    st->span = text_span{1, 0, 1};
    return st;
  }
  ast_stmt* block(std::initializer_list<ast_stmt*> items) {
    ast_stmt* st = stmt(AST_STMT_BLOCK);
    comp_status s{};
    EXPECT_OK(vector_init(&s, &st->statements, &memory, sizeof(ast_stmt*), 8));
    for (ast_stmt* i : items) EXPECT_OK(vector_push(&s, &st->statements, &i));
    return st;
  }
  // The declaration should be made with its last argument false; otherwise it is also appended to
  // the unit and becomes a global.
  ast_stmt* local(ast_decl* d) {
    ast_stmt* st = stmt(AST_STMT_DECL);
    st->declaration = d;
    return st;
  }
  ast_stmt* expr_stmt(ast_expr* e) {
    ast_stmt* st = stmt(AST_STMT_EXPR);
    st->expr = e;
    return st;
  }
  ast_stmt* if_(ast_expr* c, ast_stmt* then_body, ast_stmt* else_body = nullptr) {
    ast_stmt* st = stmt(AST_STMT_IF);
    st->expr = c;
    st->body = then_body;
    st->else_body = else_body;
    return st;
  }
  ast_stmt* while_(ast_expr* c, ast_stmt* body) {
    ast_stmt* st = stmt(AST_STMT_WHILE);
    st->expr = c;
    st->body = body;
    return st;
  }
  // The init, condition and step may each be null, which stands for a part left out of the loop
  // header.
  ast_stmt* for_(ast_stmt* init, ast_expr* c, ast_expr* step, ast_stmt* body) {
    ast_stmt* st = stmt(AST_STMT_FOR);
    st->init = init;
    st->expr = c;
    st->step = step;
    st->body = body;
    return st;
  }
  ast_stmt* brk() { return stmt(AST_STMT_BREAK); }
  ast_stmt* cont() { return stmt(AST_STMT_CONTINUE); }
  ast_stmt* ret(ast_expr* value = nullptr) {
    ast_stmt* st = stmt(AST_STMT_RETURN);
    st->expr = value;
    return st;
  }

  // ---- declarations (appended to the unit when `add` is set) ----
  ast_decl* decl(ast_decl_kind kind, const char* n, bool add = true) {
    ast_decl* d = ast_make_decl(&ast);
    d->kind = kind;
    d->name = sv(n);
    d->span = text_span{1, 0, 1};
    comp_status s{};
    // The vector holds the pointer, so fields that callers set after this push are still seen by
    // lowering. The order of the calls is the order of the unit's declarations.
    if (add) { EXPECT_OK(vector_push(&s, &unit.declarations, &d)); }
    return d;
  }
  // A null type leaves the type to be inferred from the initializer, and a null initializer means
  // there is none.
  ast_decl* var(const char* n, ast_type* type, ast_expr* init, bool global = true) {
    ast_decl* d = decl(AST_DECL_VARIABLE, n, global);
    d->type = type;
    d->init = init;
    return d;
  }
  ast_decl* constant(const char* n, ast_type* type, ast_expr* init, bool global = true) {
    ast_decl* d = decl(AST_DECL_CONSTANT, n, global);
    d->type = type;
    d->init = init;
    return d;
  }
  ast_decl* function(const char* n, ast_type* ret_type, std::initializer_list<std::pair<const char*, ast_type*>> params,
                     ast_stmt* body) {
    ast_decl* d = decl(AST_DECL_FUNCTION, n);
    d->type = ret_type;
    d->body = body;
    // The flag marks a function that is only declared: a null body sets it to 1, and lowering then
    // creates no function for it.
    d->flags[0] = body ? 0 : 1;
    comp_status s{};
    for (const auto& [pname, ptype] : params) {
      ast_entry e{};
      e.name = sv(pname);
      e.type = ptype;
      e.span = text_span{1, 0, 1};
      EXPECT_OK(vector_push(&s, &d->parameters, &e));
    }
    return d;
  }
  ast_decl* extern_decl(const char* n, ast_type* type) {
    ast_decl* d = decl(AST_DECL_EXTERN, n);
    d->link_name = sv(n);
    d->type = type;
    return d;
  }

  // ---- results ----
  comp_status lower() {
    comp_status s{};
    return ast_lower_translation_unit(&s, &host, &unit, &module);
  }
  std::string ir_text() {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    comp_status s{};
    string_view stage = sv("test"), pass = sv("none");
    EXPECT_OK(pass_manager_dump_ir_module(&s, stream, &module, &stage, &pass));
    // With open_memstream, buffer and size are valid only after a flush or close, so the stream is
    // closed before the text is copied. The buffer is then the caller's to free.
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
  }
  bool verifies(std::string* message = nullptr) {
    comp_status s{};
    s = ir_verify_module(&s, &module);
    // A status may have no message text, and a std::string must not be built from a null pointer,
    // hence the empty string in its place.
    if (message) *message = std::string(s.message.data ? s.message.data : "", s.message.length);
    return comp_status_is_ok(&s);
  }
  // Each message ends with a newline, the last one too, so expected strings must as well. An empty
  // result means nothing was reported.
  std::string diagnostics() {
    std::string all;
    for (u64 i = 0; i < diagnostics_sink.records.count; ++i) {
      const diagnostic* d = vector_get<diagnostic>(&diagnostics_sink.records, i);
      all += std::string(d->message.data, d->message.length) + "\n";
    }
    return all;
  }
  // The result is null when the module has no function of that name, which tests use to show that
  // a declaration was not lowered.
  ir_function* fn(const char* n) {
    string_view v = sv(n);
    return ir_module_find_function(&module, &v);
  }
};

}  // namespace korvex::test
