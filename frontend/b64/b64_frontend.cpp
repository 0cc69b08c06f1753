/*
 * Drives one lexer and one parser, both local to the call, over a source and returns the parser's
 * status.
 */
#include "frontend/b64/b64_frontend.h"

#include "frontend/b64/b64_parser.h"

namespace korvex {

comp_status b64_frontend_build_ir(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                  ir_module* module) {
  if (!source || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "b64_frontend_build_ir");
  b64_lexer lexer;
  b64_lexer_init(&lexer, source, sink);
  b64_parser parser{};
  parser.lexer = &lexer;
  parser.module = module;
  parser.sink = sink;
  parser.block_counter = 1;
  comp_status s = b64_parse_translation_unit(status, &parser);
  // Reached on a failed parse too, so the tables and strings are released either way.
  b64_parser_dispose_tables(&parser);
  b64_lexer_dispose(&lexer);
  return s;
}

}  // namespace korvex
