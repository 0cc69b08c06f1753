// A small IR reader for tests, so that pass tests can state their input as
// text. One function per "func" line:
//
//   func sum i64 i64 i64        name, return type, parameter types
//   entry:                      a block
//     v1 = arg i64 0            result id, opcode, result type, operands
//     v2 = add i64 v1, 5:i32
//     brcond v3, %then, %else
//     call $puts, @msg
//     ret v2
//
// Operands: vN (a temp, typed by its definition), pN (a parameter), 5 or
// 5:i32 (an integer constant, i64 by default), 2.5 or 2.5:f32 (a float
// constant), @name or @name:i32 (a global, ptr by default), %block, $symbol.
// Types: void bool i8 i16 i32 i64 u8 u16 u32 u64 f32 f64 ptr ptrN (an
// N-bit memory block). "bitcast" is a cast carrying the bit-cast flag,
// "load.volatile" and "store.volatile" accesses carrying the volatile flag,
// "add.nsw", "sub.nsw" and "mul.nsw" arithmetic marked as never wrapping.
// Edges are rebuilt from the terminators after reading.
#pragma once

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ir/optimizer.h"
#include "ir_test_helpers.h"
#include "test_status.h"

namespace korvex::test {

inline ir_type parse_type(const std::string& t) {
  if (t == "void") return ir_type_void();
  if (t == "bool") return ir_type_bool();
  if (t == "i8") return ir_type_i8();
  if (t == "i16") return ir_type_i16();
  if (t == "i32") return ir_type_i32();
  if (t == "i64") return ir_type_i64();
  if (t == "u8") return ir_type_make(IR_TYPE_I8, 8, 0);
  if (t == "u16") return ir_type_make(IR_TYPE_I16, 16, 0);
  if (t == "u32") return ir_type_make(IR_TYPE_I32, 32, 0);
  if (t == "u64") return ir_type_u64();
  if (t == "f32") return ir_type_f32();
  if (t == "f64") return ir_type_f64();
  if (t == "ptr") return ir_type_ptr();
  if (t.rfind("ptr", 0) == 0) return ir_type_make(IR_TYPE_PTR, static_cast<u32>(std::stoul(t.substr(3))), 0);
  ADD_FAILURE() << "unknown type " << t;
  return ir_type_void();
}

inline std::string parse_trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  size_t b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Reads `text` into the fixture's module. Names are kept in `storage`-like
// arena copies so they outlive the text.
inline void parse_ir(ir_fixture& fx, const std::string& text) {
  auto keep = [&](const std::string& s) {
    char* p = static_cast<char*>(arena_alloc(&fx.a, s.size() + 1, 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return string_view{p, s.size()};
  };
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(parse_trim(line));
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].empty()) {
      ++i;
      continue;
    }
    std::stringstream header(lines[i++]);
    std::string kw, name, ret;
    header >> kw >> name >> ret;
    EXPECT_EQ(kw, "func");
    string_view fname = keep(name);
    ir_type rt = parse_type(ret);
    ir_function* f = ir_module_create_function(&fx.module, &fname, &rt);
    std::vector<ir_type> params;
    for (std::string pt; header >> pt;) {
      ir_type t = parse_type(pt);
      params.push_back(t);
      string_view pn = keep("p");
      ASSERT_OK(ir_function_add_parameter(&fx.status, f, &pn, &t));
    }
    size_t end = i;
    while (end < lines.size() && lines[end].rfind("func ", 0) != 0) ++end;
    // Blocks first, so branches can name later blocks; temp types next.
    std::map<std::string, ir_basic_block*> blocks;
    std::map<u32, ir_type> temps;
    for (size_t j = i; j < end; ++j) {
      const std::string& l = lines[j];
      if (!l.empty() && l.back() == ':') {
        string_view bn = keep(l.substr(0, l.size() - 1));
        blocks[l.substr(0, l.size() - 1)] = ir_function_create_block(f, &bn);
      } else if (!l.empty() && l[0] == 'v') {
        std::stringstream ls(l);
        std::string id, eq, op, ty;
        ls >> id >> eq >> op >> ty;
        temps[static_cast<u32>(std::stoul(id.substr(1)))] = parse_type(ty);
      }
    }
    ir_basic_block* current = nullptr;
    for (size_t j = i; j < end; ++j) {
      const std::string& l = lines[j];
      if (l.empty()) continue;
      if (l.back() == ':') {
        current = blocks[l.substr(0, l.size() - 1)];
        continue;
      }
      std::string rest = l;
      u32 id = 0;
      ir_type type = ir_type_void();
      std::string op;
      {
        std::stringstream ls(l);
        if (l[0] == 'v') {
          std::string idt, eq, ty;
          ls >> idt >> eq >> op >> ty;
          id = static_cast<u32>(std::stoul(idt.substr(1)));
          type = parse_type(ty);
        } else {
          ls >> op;
        }
        rest.clear();
        std::getline(ls, rest);
      }
      u32 opcode = IR_OP_COUNT, aux = 0;
      if (op == "bitcast") {
        opcode = IR_OP_CAST;
        aux = IR_AUX_BITCAST;
      } else if (op == "load.volatile" || op == "store.volatile") {
        opcode = op == "load.volatile" ? IR_OP_LOAD : IR_OP_STORE;
        aux = IR_AUX_VOLATILE;
      } else if (op == "add.nsw" || op == "sub.nsw" || op == "mul.nsw") {
        opcode = op == "add.nsw" ? IR_OP_ADD : op == "sub.nsw" ? IR_OP_SUB : IR_OP_MUL;
        aux = IR_AUX_NO_SIGNED_WRAP;
      }
      for (u32 k = 0; k < IR_OP_COUNT && opcode == IR_OP_COUNT; ++k)
        if (op == ir_opcode_name(k)) opcode = k;
      EXPECT_NE(opcode, IR_OP_COUNT) << l;
      ir_instruction ins;
      ir_instruction_make(&ins, opcode, &type, nullptr);
      ins.result_id = id;
      ins.aux = aux;
      std::stringstream os(rest);
      for (std::string tok; std::getline(os, tok, ',');) {
        tok = parse_trim(tok);
        if (tok.empty()) continue;
        std::string base = tok, ty;
        size_t colon = tok.find(':');
        if (colon != std::string::npos) {
          base = tok.substr(0, colon);
          ty = tok.substr(colon + 1);
        }
        ir_value v{};
        if (base[0] == '%') {
          ASSERT_OK(ir_instruction_add_block_operand(&fx.status, &ins, blocks[base.substr(1)]));
          EXPECT_TRUE(blocks[base.substr(1)]) << tok;
          continue;
        }
        if (base[0] == '$') {
          string_view s = keep(base.substr(1));
          ASSERT_OK(ir_instruction_add_symbol_operand(&fx.status, &ins, &s));
          continue;
        }
        if (base[0] == 'v') {
          u32 t = static_cast<u32>(std::stoul(base.substr(1)));
          ir_type tt = !ty.empty() ? parse_type(ty) : temps.count(t) ? temps[t] : ir_type_i64();
          ir_value_make_temp(&v, t, &tt);
        } else if (base[0] == 'p') {
          u32 t = static_cast<u32>(std::stoul(base.substr(1)));
          ir_type tt = !ty.empty() ? parse_type(ty) : t < params.size() ? params[t] : ir_type_i64();
          ir_value_make_param(&v, t, &tt);
        } else if (base[0] == '@') {
          string_view g = keep(base.substr(1));
          ir_type tt = parse_type(ty.empty() ? "ptr" : ty);
          ir_value_make_global(&v, &g, &tt);
        } else if (base.find_first_of(".en") != std::string::npos && base != "-") {
          ir_type tt = parse_type(ty.empty() ? "f64" : ty);
          ir_value_make_const_float(&v, &tt, std::stod(base));
        } else {
          ir_type tt = parse_type(ty.empty() ? "i64" : ty);
          ir_value_make_const_int(&v, &tt, std::stoll(base));
        }
        ASSERT_OK(ir_instruction_add_value_operand(&fx.status, &ins, &v));
      }
      ASSERT_OK(ir_block_append(&fx.status, current, &ins));
      ir_instruction_dispose(&ins);
    }
    ASSERT_OK(optimizer_cfg_rebuild(&fx.status, f));
    i = end;
  }
}

// Runs one function pass over every function; returns the IR text after it
// and checks that the verifier still accepts the module.
template <typename Pass>
std::string run_pass(ir_fixture& fx, Pass pass) {
  for (u64 f = 0; f < ir_module_function_count(&fx.module); ++f) {
    comp_status s;
    s = pass(&s, nullptr, ir_module_function_at(&fx.module, f));
    EXPECT_EQ(s.code, 0u) << (s.message.data ? std::string(s.message.data, s.message.length) : "");
  }
  EXPECT_EQ(verify_message(&fx.module), "ok");
  return ir_text(&fx.module);
}

}  // namespace korvex::test
