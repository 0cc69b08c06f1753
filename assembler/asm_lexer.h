// Lexer of Intel-syntax assembly text. Newlines are whitespace; the parser
// finds line boundaries through the source's line map.
#pragma once

#include "assembler/asm_token.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"

namespace korvex {

struct asm_lexer {
  const source_file* source;
  diagnostic_sink* sink;  // may be null: errors are then dropped
  u32 position;
};

comp_status asm_lexer_init(comp_status* status, asm_lexer* lexer, const source_file* source, diagnostic_sink* sink);
asm_token asm_lexer_next(asm_lexer* lexer);
void asm_lexer_dispose(asm_lexer* lexer);

// Converts a whole integer lexeme (decimal, 0x hexadecimal, 0b binary, "_"
// ignored). False when the lexeme is not a valid integer or its value does
// not fit 64 bits; `too_large` (may be null) tells the second case.
bool asm_parse_integer_value(string_view lexeme, u64* value, bool* too_large = nullptr);

}  // namespace korvex
