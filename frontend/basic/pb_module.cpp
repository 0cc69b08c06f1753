// The lines outside every routine: what may stand there (declarations,
// records, equates, metastatements, macros), and the report of a statement
// there, which no routine would ever run.
#include <cstdio>
#include <string>

#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// The line that closes a block opened at line i by one of these keywords,
// the last line when none does. The declaration scan reads the same blocks.
struct block_rule {
  const char* opener;
  const char* closer;
};
constexpr block_rule kBlocks[] = {{"TYPE", "END TYPE"}, {"UNION", "END UNION"}, {"ENUM", "END ENUM"},
                                  {"#ASM", "#ENDASM"},  {"#HOOK", "#ENDHOOK"}};

u64 block_end(const pb_frontend* fe, u64 i, string_view text) {
  text = pb_trim(text);
  for (const block_rule& rule : kBlocks) {
    if (!pb_starts_with_keyword(text, rule.opener) || pb_starts_with_keyword(text, "TYPEDEF")) continue;
    for (u64 k = i + 1; k < fe->lines.count; ++k)
      if (pb_starts_with_keyword(vector_get<pb_line>(&fe->lines, k)->text, rule.closer)) return k;
    return fe->lines.count - 1;
  }
  // A MACRO block runs to its END MACRO; "MACRO name = text" is one line.
  if (pb_starts_with_keyword(text, "MACRO") && pb_find_char_top(text, '=') == PB_NPOS) {
    for (u64 k = i + 1; k < fe->lines.count; ++k)
      if (pb_starts_with_keyword(vector_get<pb_line>(&fe->lines, k)->text, "END MACRO")) return k;
  }
  return i;
}

// A CLASS or INTERFACE block, refused at its first line: the line that
// ends it, so its other lines are not reported one by one; i itself for
// any other class word.
u64 class_block_end(const pb_frontend* fe, u64 i) {
  string_view text = pb_trim(vector_get<pb_line>(&fe->lines, i)->text);
  for (const block_rule& rule : {block_rule{"CLASS", "END CLASS"}, block_rule{"INTERFACE", "END INTERFACE"}}) {
    if (!pb_starts_with_keyword(text, rule.opener)) continue;
    for (u64 k = i + 1; k < fe->lines.count; ++k)
      if (pb_starts_with_keyword(vector_get<pb_line>(&fe->lines, k)->text, rule.closer)) return k;
    return fe->lines.count - 1;
  }
  return i;
}

// The END SUB or END FUNCTION line that follows line `i` before the
// routine `next_routine` begins (and before any other line outside the
// routines that a routine's END ends); `i` itself when there is none.
u64 unopened_block_end(const pb_frontend* fe, u64 i, u64 next_routine) {
  u64 limit = fe->lines.count;
  if (next_routine < fe->routines.count) limit = vector_get<pb_routine>(&fe->routines, next_routine)->header_line;
  for (u64 k = i + 1; k < limit; ++k) {
    string_view text = vector_get<pb_line>(&fe->lines, k)->text;
    if (pb_is_keyword_line(text, "END SUB") || pb_is_keyword_line(text, "END FUNCTION")) return k;
  }
  return i;
}

// Words that begin a declaration allowed outside the routines.
constexpr const char* kDeclarationWords[] = {"DECLARE", "TYPEDEF", "MACRO", "OPTION"};

constexpr const char* kOutside = "statement outside a SUB or FUNCTION: it would never run";

// Why a statement may not stand outside the routines; null when it may.
const char* refusal(string_view statement) {
  if (statement.length == 0 || statement.data[0] == '#') return nullptr;
  // An equate, "%NAME = value" or "$NAME = text".
  if ((statement.data[0] == '%' || statement.data[0] == '$') && pb_find_char_top(statement, '=') != PB_NPOS)
    return nullptr;
  for (const char* word : kDeclarationWords)
    if (pb_starts_with_keyword(statement, word)) return nullptr;
  if (pb_starts_with_keyword(statement, "CONST") && pb_find_assignment_eq(statement) != PB_NPOS) return nullptr;
  if (pb_statement_predeclared(statement, false) == pb_predeclared::global_declaration &&
      !pb_is_global_memory_statement(statement))
    return nullptr;
  if (pb_starts_with_keyword(statement, "THREADED"))
    return "THREADED variables are not supported outside a routine; declare them with GLOBAL";
  if (pb_is_default_type_statement(statement)) return nullptr;  // refused with its own message below
  if (pb_def_fn_form(statement).length > 0) return PB_DEF_FN_MESSAGE;
  if (pb_starts_with_keyword(statement, "FUNCTION")) return "FUNCTION = outside a FUNCTION";
  return kOutside;
}

// Declarations that the declaration scan reads at the start of a line
// only; after another statement of the line they would be dropped. (An
// equate, CONST, GLOBAL or OPTION is read wherever it stands.)
constexpr const char* kLineStartWords[] = {"DECLARE", "TYPEDEF", "MACRO", "TYPE", "UNION", "ENUM"};

bool stands_at_line_start(string_view statement) {
  if (statement.length > 0 && statement.data[0] == '#') return true;
  for (const char* word : kLineStartWords)
    if (pb_starts_with_keyword(statement, word)) return true;
  return false;
}

// Reports the first statement of the line that may not stand there
// (`refused`: it). An OPTION EXPLICIT there holds for the whole program.
comp_status check_line(comp_status* status, pb_frontend* fe, const pb_line* line, string_view* refused) {
  string_view rest = line->text;
  for (bool line_start = true; rest.length > 0; line_start = false) {
    string_view statement = pb_take_statement(&rest);
    *refused = statement;
    // "%A = 1 : DECLARE ...": the declaration scan reads a declaration,
    // metastatement or block at the start of its line only; after another
    // statement it would be dropped. Equates may share a line.
    if (!line_start && stands_at_line_start(statement))
      return pb_diag_named(status, fe, pb_span_of(fe, statement, line->span),
                           "a declaration or metastatement stands at the start of its own line", statement);
    if (pb_starts_with_keyword(statement, "OPTION")) {
      bool explicit_declarations = false;
      pb_option_fault fault = pb_read_option(fe, statement, &explicit_declarations);
      if (fault.message.length > 0)
        return pb_diag_named(status, fe, pb_span_of(fe, fault.named, line->span), fault.message.data, fault.named);
      if (explicit_declarations) fe->explicit_declarations = 1;
    }
    string_view word = pb_default_type_refused(statement);
    if (word.length > 0) return pb_diag_text(status, fe, line->span, pb_default_type_message(fe, word));
    if (pb_is_default_type_statement(statement)) {
      comp_status read{};
      if (!comp_status_is_ok(pb_read_default_type(&read, fe, statement, line->span)))
        return read.code == STATUS_REPORTED ? comp_status_ok(status) : (*status = read);
    }
    // A statement is named by its first word ("FUNCTON" of a header
    // written wrong); the other refusals say what they concern.
    string_view first = statement;
    const char* why = refusal(statement);
    if (why == PB_DEF_FN_MESSAGE) {
      string_view form = pb_def_fn_form(statement);
      return pb_diag_named(status, fe, pb_span_of(fe, form, line->span), why, form);
    }
    if (why) return pb_diag_named(status, fe, line->span, why, why == kOutside ? pb_scan_ident(&first) : string_view{});
  }
  *refused = string_view{};
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_check_module_lines(comp_status* status, pb_frontend* fe) {
  u64 next_routine = 0;
  for (u64 i = 0; i < fe->lines.count; ++i) {
    // A routine's lines, from its header to its END, are its own.
    while (next_routine < fe->routines.count &&
           vector_get<pb_routine>(&fe->routines, next_routine)->header_line < i)
      ++next_routine;
    if (next_routine < fe->routines.count) {
      const pb_routine* routine = vector_get<pb_routine>(&fe->routines, next_routine);
      if (routine->header_line == i) {
        if (!routine->declare_only && routine->end_line > i) i = routine->end_line;
        continue;
      }
    }
    const pb_line* line = vector_get<pb_line>(&fe->lines, i);
    // A branch of #IF that is not compiled holds nothing to report; the
    // scan read the metastatements.
    if (line->skipped) continue;
    string_view text = pb_trim(line->text);
    pb_meta_kind meta = pb_meta_read(text).kind;
    if (meta == pb_meta_kind::dim) fe->explicit_declarations = 1;
    if (text.data[0] == '#' && meta != pb_meta_kind::asm_block && meta != pb_meta_kind::hook) continue;
    string_view class_refusal = pb_class_statement_message(fe, text);
    if (class_refusal.length > 0) {
      KX_TRY(pb_diag_text(status, fe, line->span, class_refusal));
      i = class_block_end(fe, i);
      continue;
    }
    u64 end = block_end(fe, i, text);
    if (end != i) {
      i = end;
      continue;
    }
    u64 errors = fe->diagnostics ? fe->diagnostics->error_count : 0;
    string_view refused{};
    KX_TRY(check_line(status, fe, line, &refused));
    if (!pb_errors_reported(fe, errors)) continue;
    // A refused block ("%A = 1 : TYPE T") is one report: its lines up to
    // its end are passed over.
    if (u64 block = block_end(fe, i, refused); block != i) {
      i = block;
      continue;
    }
    // A refused line followed by a body's lines and its END SUB or END
    // FUNCTION, before any routine, is a header written wrong ("FUNCTON
    // Foo()"): the one report names it, and its body is passed over.
    i = unopened_block_end(fe, i, next_routine);
  }
  return comp_status_ok(status);
}

}  // namespace korvex
