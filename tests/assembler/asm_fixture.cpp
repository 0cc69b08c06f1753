/*
 * Gives the assembler tests a ready pipeline over a source held in memory. The fixture's
 * constructor sets up the stages, parse() runs the lexer and parser, and messages() turns the
 * collected diagnostics into plain strings with line and column. encode_line and
 * assemble_to_object build on it and carry on to instruction bytes or a whole COFF object, copying
 * their results out before the fixture goes.
 */
#include "assembler/asm_fixture.h"

#include <cstdio>
#include "test_status.h"

namespace korvex::test {

// The order matters: the arena is handed to the sink, source manager and parser, and the lexer
// needs the registered file. Nothing is parsed yet.
asm_fixture::asm_fixture(const std::string& text) {
  comp_status s;
  EXPECT_OK(arena_init(&s, &a, 64 * 1024));  // the block size of the driver's compile arena
  EXPECT_OK(diagnostic_sink_init(&s, &sink, &a));
  EXPECT_OK(source_manager_init(&s, &sources, &a));
  string_view name = sv("test.asm");
  string_view body{text.data(), text.size()};
  u32 id = 0;
  EXPECT_OK(source_manager_add_virtual(&s, &sources, &name, &body, &id));
  file = source_manager_get_const(&sources, id);
  EXPECT_OK(asm_lexer_init(&s, &lexer, file, &sink));
  EXPECT_OK(asm_parser_init(&s, &parser, &lexer, &sink, &a));
}

asm_fixture::~asm_fixture() {
  // The program is disposed only after a successful parse. The arena goes last because the other
  // parts were set up on it.
  if (parsed) asm_program_dispose(&program);
  asm_parser_dispose(&parser);
  asm_lexer_dispose(&lexer);
  source_manager_dispose(&sources);
  diagnostic_dispose(&sink);
  arena_dispose(&a);
}

comp_status asm_fixture::parse() {
  comp_status s;
  s = asm_parser_parse(&s, &parser, &program);
  parsed = comp_status_is_ok(&s);
  return s;
}

// Diagnostics hold only a span, so the position is looked up in the file's line table. The strings
// are copies and outlive the fixture.
std::vector<asm_message> asm_fixture::messages() const {
  std::vector<asm_message> out;
  for (u64 i = 0; i < sink.records.count; ++i) {
    const diagnostic* d = vector_get<diagnostic>(&sink.records, i);
    line_position p;
    line_map_get_position(&p, &file->line_map, d->span.start);
    out.push_back({std::string(d->category.data, d->category.length), d->code, p.line, p.column,
                   std::string(d->message.data, d->message.length), d->severity});
  }
  return out;
}

const asm_statement* asm_fixture::statement(u64 index) const {
  return vector_get<asm_statement>(&program.statements, index);
}

const asm_operand* asm_fixture::operand(u64 statement_index, u64 operand_index) const {
  const asm_statement* st = statement(statement_index);
  return st ? vector_get<asm_operand>(&st->operands, operand_index) : nullptr;
}

encoded_instruction encode_line(const std::string& line) {
  encoded_instruction result;
  asm_fixture f(line + "\n");
  comp_status s = f.parse();
  // The text must parse to exactly one statement. An empty line parses to none and, having no
  // diagnostic, reports "parse failed".
  if (!comp_status_is_ok(&s) || f.program.statements.count != 1) {
    auto m = f.messages();
    result.error = m.empty() ? "parse failed" : m[0].text;
    return result;
  }
  assembler_encoder encoder;
  EXPECT_OK(assembler_encoder_init(&s, &encoder, &f.a, &f.sink));
  byte_buffer code{};
  fixup_table fixups{};
  s = assembler_encode_instruction(&s, &encoder, f.statement(0), &code, &fixups);
  result.ok = comp_status_is_ok(&s);
  if (!result.ok) result.error = std::string(s.message.data, s.message.length);
  result.bytes.assign(code.data, code.data + code.size);
  for (u64 i = 0; i < fixups.fixups.count; ++i) {
    const asm_fixup* fx = vector_get<asm_fixup>(&fixups.fixups, i);
    // The symbol names are copied beside the fixups while the fixture still holds the text they
    // view.
    result.fixups.push_back(*fx);
    result.symbols.emplace_back(fx->symbol.data, fx->symbol.length);
  }
  byte_buffer_dispose(&code);
  fixup_table_dispose(&fixups);
  assembler_encoder_dispose(&encoder);
  return result;
}

assembled_object assemble_to_object(const std::string& text) {
  assembled_object result;
  asm_fixture f(text);
  comp_status s = f.parse();
  // Fills result and returns a copy of it. The first diagnostic is preferred over the status text,
  // as it names the fault in the source; the last call below uses only the filling.
  auto failed = [&](const comp_status& st) {
    result.status_code = st.code;
    auto m = f.messages();
    result.error = m.empty() ? std::string(st.message.data, st.message.length) : m[0].text;
    return result;
  };
  if (!comp_status_is_ok(&s)) return failed(s);
  assembler_encoder encoder;
  EXPECT_OK(assembler_encoder_init(&s, &encoder, &f.a, &f.sink));
  asm_encoded_program encoded{};
  s = assembler_encode_program(&s, &encoder, &f.program, &encoded);
  if (!comp_status_is_ok(&s)) {
    fixup_table_dispose(&encoded.fixups);
    return failed(s);
  }
  object_builder builder;
  EXPECT_OK(object_builder_init(&s, &builder, &f.a));
  coff_object object{};
  s = object_builder_build_coff(&s, &builder, &f.program, &encoded, &object);
  // These are released before the status is checked, so both outcomes pass here; s still holds the
  // result of the build.
  fixup_table_dispose(&encoded.fixups);
  assembler_encoder_dispose(&encoder);
  object_builder_dispose(&builder);
  if (!comp_status_is_ok(&s)) return failed(s);
  coff_writer writer;
  EXPECT_OK(coff_writer_init(&s, &writer, nullptr));
  byte_buffer out{};
  s = coff_writer_write_object_to_buffer(&s, &writer, &object, &out);
  if (comp_status_is_ok(&s)) {
    result.ok = true;
    result.bytes.assign(out.data, out.data + out.size);
  } else {
    failed(s);
  }
  byte_buffer_dispose(&out);
  coff_writer_dispose(&writer);
  coff_object_dispose(&object);
  return result;
}

std::string hex_bytes(const std::vector<u8>& bytes) {
  std::string out;
  // Room for a space, two digits and the terminating zero. The first byte gets no space, so 0x48,
  // 0x89 gives "48 89".
  char piece[4];
  for (u8 b : bytes) {
    std::snprintf(piece, sizeof piece, out.empty() ? "%02X" : " %02X", b);
    out += piece;
  }
  return out;
}

}  // namespace korvex::test
