// Runs assembly text through the assembler's stages the way the driver does:
// lexer and parser, whole-program encoding pass, object builder, COFF writer.
#pragma once

#include <string>
#include <vector>

#include "assembler/encoder_encode.h"
#include "assembler/object_builder.h"
#include "object/coff_writer.h"

namespace korvex::test {

struct asm_message {
  std::string category;
  unsigned code;
  unsigned line;
  unsigned column;
  std::string text;
  unsigned severity;  // DIAG_WARNING or DIAG_ERROR
};

// One assembly source with its own arena, sink and source manager.
struct asm_fixture {
  arena a{};
  diagnostic_sink sink{};
  source_manager sources{};
  const source_file* file = nullptr;
  asm_lexer lexer{};
  asm_parser parser{};
  asm_program program{};
  bool parsed = false;

  explicit asm_fixture(const std::string& text);
  ~asm_fixture();
  asm_fixture(const asm_fixture&) = delete;
  asm_fixture& operator=(const asm_fixture&) = delete;

  comp_status parse();
  std::vector<asm_message> messages() const;
  const asm_statement* statement(u64 index) const;
  const asm_operand* operand(u64 statement_index, u64 operand_index) const;
};

// Encodes a single instruction line; false (with the message) when refused.
struct encoded_instruction {
  bool ok = false;
  std::vector<u8> bytes;
  std::vector<asm_fixup> fixups;  // symbol views are dangling: use symbols
  std::vector<std::string> symbols;
  std::string error;
};
encoded_instruction encode_line(const std::string& line);

// The whole road to object-file bytes; `error` holds the failing status text
// or the first diagnostic.
struct assembled_object {
  bool ok = false;
  u32 status_code = 0;
  std::string error;
  std::vector<u8> bytes;
};
assembled_object assemble_to_object(const std::string& text);

std::string hex_bytes(const std::vector<u8>& bytes);

}  // namespace korvex::test
