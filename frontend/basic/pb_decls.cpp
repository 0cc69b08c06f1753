// Routine headers (SUB, FUNCTION, DECLARE) and the declaration scan that
// records equates, TYPE/UNION records, TYPEDEFs, ENUMs, imports, inline
// assembly, hooks and the routines' line ranges before any code is lowered.
#include <cstring>
#include <string>
#include <vector>

#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"

namespace korvex {

namespace {

constexpr u64 kNone = ~0ull;

string_view sub_sv(string_view text, u64 from, u64 to) { return string_view{text.data + from, to - from}; }

string_view tail_from(string_view text, u64 from) {
  return from >= text.length ? string_view{text.data + text.length, 0} : sub_sv(text, from, text.length);
}

// Splits at commas outside quotes and parentheses, calling `each` on every
// trimmed piece; empty pieces are passed over unless `keep_empty`.
template <typename F>
comp_status for_each_top_piece(comp_status* status, string_view text, F each, bool keep_empty = false) {
  u64 start = 0;
  for (;;) {
    u64 comma = pb_find_char_top(tail_from(text, start), ',');
    u64 end = comma == PB_NPOS ? text.length : start + comma;
    string_view piece = pb_trim(sub_sv(text, start, end));
    if ((keep_empty || piece.length > 0) && !comp_status_is_ok(each(piece))) return *status;
    if (comma == PB_NPOS) break;
    start = end + 1;
  }
  return comp_status_ok(status);
}

}  // namespace

string_view pb_param_array_name(const pb_param* p) {
  u64 open = pb_find_char_top(p->name, '(');
  return pb_trim(open == PB_NPOS ? p->name : string_view{p->name.data, open});
}

namespace {

// The word at the start of `text` (a name, or a run of other bytes up to a
// blank), which a report names.
string_view first_word_of(string_view text) {
  string_view cursor = pb_trim(text);
  string_view word = pb_scan_ident(&cursor);
  if (word.length > 0) return word;
  string_view t = pb_trim(text);
  u64 end = 0;
  while (end < t.length && !pb_is_space(static_cast<u8>(t.data[end]))) ++end;
  return sub_sv(t, 0, end);
}

bool is_passing_word(string_view word) {
  for (const char* k : {"BYVAL", "BYREF", "INOUT", "OUT"})
    if (pb_sv_ieq_cstr(word, k)) return true;
  return false;
}

// A parameter's name as written: a name, and "()" after it for an array.
bool is_parameter_name(string_view name) {
  string_view rest = name;
  if (name.length == 0 || !pb_is_ident_start(static_cast<u8>(name.data[0])) || pb_scan_ident(&rest).length == 0)
    return false;
  rest = pb_trim(rest);
  if (rest.length == 0) return true;
  return rest.data[0] == '(' && rest.data[rest.length - 1] == ')' &&
         pb_trim(sub_sv(rest, 1, rest.length - 1)).length == 0;
}

// The words of a parameter that its passing cannot keep: BYVAL (`byval`,
// empty when not written) before an array, which is always the caller's
// own; OPTIONAL (`optional`) before an array, which a call cannot leave
// out; a default value without OPTIONAL, which no call would use (a call
// must give every parameter that is not OPTIONAL).
comp_status check_parameter_words(comp_status* status, pb_frontend* fe, const pb_param& p, string_view byval,
                                  string_view optional, text_span where) {
  if (pb_param_is_array(&p) && byval.length > 0)
    return pb_diag_named(status, fe, pb_span_of(fe, byval, where),
                         "an array parameter is the caller's array: BYVAL cannot copy it", p.name);
  if (pb_param_is_array(&p) && optional.length > 0)
    return pb_diag_named(status, fe, pb_span_of(fe, optional, where),
                         "an array parameter cannot be OPTIONAL: a call always lends an array", p.name);
  if (p.has_default && !p.optional)
    return pb_diag_named(status, fe, pb_span_of(fe, p.default_text, where),
                         "a default value belongs to an OPTIONAL parameter: write OPTIONAL before it", p.name);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_parse_params(comp_status* status, pb_frontend* fe, string_view text, vector* out,
                            const text_span* span) {
  if (!fe || !fe->module || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_params");
  KX_TRY(vector_init(status, out, fe->module->arena, sizeof(pb_param), 4));
  text_span where = span ? *span : text_span{};
  if (pb_trim(text).length == 0) return comp_status_ok(status);
  return for_each_top_piece(status, text, [&](string_view piece) -> comp_status {
    // "(a AS LONG,)", "(, a AS LONG)": a comma with no parameter beside it.
    if (piece.length == 0)
      return pb_diag_named(status, fe, pb_span_of(fe, text, where), "parameter requires a name: a comma stands between two",
                           text);
    pb_param p{};
    bool explicit_byval = false;
    // The words before the name, in any order: OPT or OPTIONAL, and how the
    // argument is passed (BYVAL; BYREF, INOUT or OUT lend the place). A word
    // followed by AS is the parameter's name ("out AS LONG").
    string_view passing{};
    string_view optional_word{};
    for (;;) {
      string_view cursor = piece;
      string_view word = pb_scan_ident(&cursor);
      string_view after = pb_trim(cursor);
      if (after.length == 0 || pb_starts_with_keyword(after, "AS")) break;
      if (pb_sv_ieq_cstr(word, "OPT") || pb_sv_ieq_cstr(word, "OPTIONAL")) {
        p.optional = 1;
        optional_word = word;
      } else if (is_passing_word(word)) {
        bool by_value = pb_sv_ieq_cstr(word, "BYVAL");
        // "BYREF BYVAL x": one of the two would be dropped.
        if (passing.length > 0 && by_value != explicit_byval)
          return pb_diag_named(status, fe, pb_span_of(fe, passing, where),
                               "BYVAL and BYREF (INOUT, OUT) contradict each other",
                               string_view{passing.data, static_cast<u64>(word.data + word.length - passing.data)});
        if (passing.length == 0) passing = word;
        explicit_byval = by_value;
        p.by_reference = by_value ? 0 : 1;
      } else {
        break;
      }
      piece = after;
    }
    if (pb_sv_ieq_cstr(piece, "VARARG")) return comp_status_ok(status);
    // "name AS type [= default]", or a suffixed name without AS ("n% = 5",
    // "s$"), which takes the type its suffix names.
    u64 as = pb_find_keyword_top(piece, "AS");
    string_view declarator = as == PB_NPOS ? piece : sub_sv(piece, 0, as);
    string_view type_text = as == PB_NPOS ? string_view{} : pb_trim(tail_from(piece, as + 2));
    string_view* with_default = as == PB_NPOS ? &declarator : &type_text;
    u64 eq = pb_find_char_top(*with_default, '=');
    if (eq != PB_NPOS) {
      p.default_text = pb_trim(tail_from(*with_default, eq + 1));
      p.has_default = 1;
      *with_default = sub_sv(*with_default, 0, eq);
    }
    string_view name = pb_trim(declarator);
    type_text = pb_trim(type_text);
    pb_type suffix{};
    pb_strip_suffix(name, &suffix);
    if (as == PB_NPOS && suffix.kind == PB_TYPE_INVALID)
      return pb_diag(status, fe, where, "parameter requires AS and its type");
    if (name.length == 0) return pb_diag(status, fe, where, "parameter requires a name");
    // "a b AS LONG": a parameter is one name.
    if (!is_parameter_name(name))
      return pb_diag_named(status, fe, pb_span_of(fe, name, where), "a parameter is one name, then AS and its type",
                           name);
    p.name = pb_arena_sv(fe->module->arena, name);
    p.span = pb_span_of(fe, name, where);
    if (as == PB_NPOS) p.type = suffix;
    else
      KX_TRY(pb_parse_declared_type(status, fe, type_text, where, &p.type));
    if (as != PB_NPOS && pb_refuse_suffix_against_as(status, fe, name, type_text, where, &p.type)) return *status;
    if (pb_type_kind_is_text(p.type.kind) && !explicit_byval) p.by_reference = 1;
    KX_TRY(check_parameter_words(status, fe, p, explicit_byval ? passing : string_view{}, optional_word, where));
    return vector_push(status, out, &p);
  }, true);
}

namespace {

// What a routine header says besides its name and parameters.
struct header_words {
  bool exported = false;
  bool has_library = false;
  string_view library;
  bool has_alias = false;
  string_view alias;
  string_view alias_word;  // the word ALIAS as written
  string_view result_as;   // from the word AS to the header's end; empty without AS
};

// The text of the string literal at the start of `text` and the text after
// it; false when `text` starts with no literal that closes.
bool take_literal(string_view text, string_view* literal, string_view* after) {
  string_view t = pb_trim(text);
  if (t.length < 2 || t.data[0] != '"') return false;
  u64 end = 1;
  while (end < t.length && t.data[end] != '"') ++end;
  if (end >= t.length) return false;
  *literal = sub_sv(t, 1, end);
  *after = tail_from(t, end + 1);
  return true;
}

// Reads the words of a routine header that stand around its parameter
// list, to the end of `text`: EXPORT, ALIAS "name" (a DECLAREd routine's
// name in its library, or the name an EXPORTed routine is exported under),
// a DECLARE's LIB "file", and AS, after which the rest is the result type.
// Any other word is refused at it, naming it: a word that changed nothing
// would hide what the program meant ("SUB S() STATIC" keeps no local
// between calls).
comp_status read_header_words(comp_status* status, pb_frontend* fe, text_span where, string_view text,
                              bool declare_only, header_words* w, bool* refused) {
  string_view rest = pb_trim(text);
  while (rest.length > 0) {
    string_view cursor = rest;
    string_view word = pb_scan_ident(&cursor);
    const char* message = nullptr;
    if (pb_sv_ieq_cstr(word, "AS") && w->result_as.length == 0) {
      w->result_as = rest;
      // "AS LONG EXPORT": the header's words stand before its result.
      u64 export_at = pb_find_keyword_top(cursor, "EXPORT");
      if (export_at == PB_NPOS || declare_only) return comp_status_ok(status);
      string_view named{cursor.data + export_at, 6};
      *refused = true;
      return pb_diag_named(status, fe, pb_span_of(fe, named, where),
                           "EXPORT stands before AS: FUNCTION name(parameters) EXPORT AS type", named);
    }
    if (pb_sv_ieq_cstr(word, "EXPORT") && !declare_only) {
      w->exported = true;
      rest = pb_trim(cursor);
      continue;
    }
    bool library = pb_sv_ieq_cstr(word, "LIB");
    if (library || pb_sv_ieq_cstr(word, "ALIAS")) {
      string_view literal{}, after{};
      if (library && !declare_only) {
        message = "LIB belongs to a DECLARE of a DLL's routine: a routine with a body is the program's own";
      } else if (library ? w->has_library : w->has_alias) {
        message = library ? "LIB is written once: a routine comes from one library"
                          : "ALIAS is written once: a routine has one name in its library";
      } else if (!take_literal(cursor, &literal, &after) || literal.length == 0) {
        message = library ? "LIB takes the library's file name in quotes" : "ALIAS takes the routine's name in quotes";
      } else {
        (library ? w->has_library : w->has_alias) = true;
        (library ? w->library : w->alias) = literal;
        if (!library) w->alias_word = word;
        rest = pb_trim(after);
        continue;
      }
    } else if (pb_sv_ieq_cstr(word, "STATIC")) {
      message = "STATIC after a routine's header is not supported: declare the values it keeps with STATIC";
    } else if (pb_sv_ieq_cstr(word, "EXPORT")) {
      message = "EXPORT marks a routine of the program for a DLL; a DECLAREd routine is another's";
    } else {
      message = "a routine header takes no such word: after its name come its parameters, EXPORT, and AS with a "
                "FUNCTION's result type";
    }
    string_view named = first_word_of(rest);
    *refused = true;
    return pb_diag_named(status, fe, pb_span_of(fe, named, where), message, named);
  }
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_parse_routine_signature_text(comp_status* status, pb_frontend* fe, string_view text,
                                            const text_span* span, const char* keyword, u8 declare_only,
                                            pb_routine* out) {
  if (!fe || !fe->module || !out || !keyword)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_routine_signature_text");
  text_span where = span ? *span : text_span{};
  *out = pb_routine{};
  out->is_sub = std::strcmp(keyword, "SUB") == 0 ? 1 : 0;
  out->declare_only = declare_only;
  string_view rest = pb_after_keyword(text, keyword);
  // SUB name [words] [(parameters)] [words]: the words before the list
  // (a DECLARE's LIB and ALIAS, EXPORT) and those after it are read alike.
  string_view head = rest;
  string_view tail{};
  string_view params{};
  u64 open = pb_find_char_top(rest, '(');
  if (open != PB_NPOS) {
    u64 close = pb_find_closing_paren(rest, open);
    if (close == PB_NPOS) {
      string_view list = tail_from(rest, open);
      return pb_diag_named(status, fe, pb_span_of(fe, list, where), "the parameter list has no closing ')'", list);
    }
    head = sub_sv(rest, 0, open);
    params = sub_sv(rest, open + 1, close);
    tail = tail_from(rest, close + 1);
  }
  string_view after_name = pb_trim(head);
  string_view name = pb_scan_ident(&after_name);
  if (name.length == 0) {
    string_view written = pb_trim(head);
    if (written.length == 0) return pb_diag(status, fe, where, "SUB or FUNCTION name is missing");
    // "FUNCTION = value" sets a function's result and belongs inside one.
    if (written.data[0] == '=')
      return pb_diag(status, fe, where, out->is_sub ? "SUB or FUNCTION name is missing" : "FUNCTION = outside a FUNCTION");
    return pb_diag(status, fe, where, "invalid SUB or FUNCTION name");
  }
  if (!pb_is_ident_start(static_cast<u8>(name.data[0]))) return pb_diag(status, fe, where, "invalid SUB or FUNCTION name");
  // The program's entry keeps the one spelling the link looks for, however
  // its FUNCTION line writes it ("function PbMain").
  out->name = pb_sv_ieq_cstr(name, "PBMAIN") ? sv("PBMAIN") : pb_arena_sv(fe->module->arena, name);

  header_words words{};
  bool refused = false;
  KX_TRY(read_header_words(status, fe, where, after_name, declare_only, &words, &refused));
  // "FUNCTION F AS LONG (x AS LONG)": the result type ends the header.
  if (!refused && words.result_as.length > 0 && open != PB_NPOS) {
    string_view named = first_word_of(words.result_as);
    return pb_diag_named(status, fe, pb_span_of(fe, named, where),
                         "AS and the result type stand after the parameters", named);
  }
  if (!refused) KX_TRY(read_header_words(status, fe, where, tail, declare_only, &words, &refused));
  if (refused) return comp_status_ok(status);
  // A routine with a body is called by its name: ALIAS names its export.
  if (words.has_alias && !declare_only && !words.exported)
    return pb_diag_named(status, fe, pb_span_of(fe, words.alias_word, where),
                         "ALIAS of a routine with a body names its export: the routine needs EXPORT", words.alias_word);
  out->exported = words.exported;
  // A SUB gives back no value: a result type would be dropped in silence.
  if (out->is_sub && words.result_as.length > 0)
    return pb_diag_named(status, fe, pb_span_of(fe, words.result_as, where),
                         "a SUB returns no value: AS and a result type belong to a FUNCTION", words.result_as);
  string_view return_text = words.result_as.length > 0 ? pb_trim(tail_from(words.result_as, 2)) : sv("LONG");
  if (words.has_library) out->library = pb_arena_sv(fe->module->arena, words.library);
  if (words.has_alias) {
    bool ok = false;
    i64 ordinal = 0;
    if (declare_only && words.alias.length > 1 && words.alias.data[0] == '#')
      ordinal = pb_parse_i64_sv(tail_from(words.alias, 1), &ok);
    if (ok) {
      out->by_ordinal = 1;
      out->ordinal = ordinal;
    } else {
      out->alias = pb_arena_sv(fe->module->arena, words.alias);
    }
  }
  KX_TRY(pb_parse_declared_type(status, fe, return_text, where, &out->return_type));
  // Without AS a FUNCTION returns the type its name's suffix names (F$ a
  // STRING), as an undeclared variable of that name would hold; with AS
  // the two name one type.
  pb_type suffix{};
  pb_strip_suffix(out->name, &suffix);
  if (!out->is_sub && words.result_as.length == 0 && suffix.kind != PB_TYPE_INVALID) out->return_type = suffix;
  if (words.result_as.length > 0 && pb_refuse_suffix_against_as(status, fe, name, return_text, where, &out->return_type))
    return *status;
  KX_TRY(pb_parse_params(status, fe, params, &out->params, &where));
  // VARARG stands for no parameter of its own: the routine takes further
  // arguments of any number.
  return for_each_top_piece(status, params, [&](string_view piece) -> comp_status {
    if (pb_sv_ieq_cstr(piece, "VARARG")) out->takes_more = 1;
    return comp_status_ok(status);
  });
}

comp_status pb_parse_function_signature(comp_status* status, pb_frontend* fe, const pb_line* line,
                                        pb_routine* out) {
  if (!fe || !line || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_function_signature");
  string_view text = pb_trim(line->text);
  u8 declare_only = 0;
  if (pb_starts_with_keyword(text, "DECLARE")) {
    text = pb_after_keyword(text, "DECLARE");
    declare_only = 1;
  }
  const char* keyword = nullptr;
  if (pb_starts_with_keyword(text, "FUNCTION")) keyword = "FUNCTION";
  else if (pb_starts_with_keyword(text, "SUB")) keyword = "SUB";
  if (!keyword) return pb_diag(status, fe, line->span, "expected FUNCTION or SUB declaration");
  KX_TRY(pb_parse_routine_signature_text(status, fe, text, &line->span, keyword, declare_only, out));
  out->span = line->span;
  out->runs_on_thread = line->thread_header;
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// Declaration scan
// ---------------------------------------------------------------------------

namespace {

bool first_char_is(string_view text, char c) { return text.length > 0 && text.data[0] == c; }

// The letters of a line of at most two words, in capitals, blanks left out;
// empty for any other line.
std::string squeezed_words(string_view text) {
  std::string out;
  u64 words = 0;
  bool in_word = false;
  for (u64 i = 0; i < text.length; ++i) {
    const u8 c = static_cast<u8>(text.data[i]);
    if (pb_is_space(c)) {
      in_word = false;
      continue;
    }
    if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) return std::string();
    if (!in_word && ++words > 2) return std::string();
    in_word = true;
    out.push_back(static_cast<char>(pb_ascii_upper(c)));
  }
  return out;
}

// Whether `a` becomes `b` by at most one edit: a letter changed, added or
// left out, or two letters next to each other swapped.
bool one_edit_apart(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const u64 n = a.size(), m = b.size();
  if (n + 1 < m || m + 1 < n) return false;
  u64 i = 0;
  while (i < n && i < m && a[i] == b[i]) ++i;
  if (n == m)
    return a.compare(i + 1, std::string::npos, b, i + 1, std::string::npos) == 0 ||
           (i + 1 < n && a[i] == b[i + 1] && a[i + 1] == b[i] &&
            a.compare(i + 2, std::string::npos, b, i + 2, std::string::npos) == 0);
  return n > m ? a.compare(i + 1, std::string::npos, b, i, std::string::npos) == 0
               : a.compare(i, std::string::npos, b, i + 1, std::string::npos) == 0;
}

// A line meant as END SUB or END FUNCTION and written otherwise: with its
// blank left out, or one letter wrong ("EDN FUNCTION", "ENDFUNCTION", "END
// SUBB"), and no statement a body takes ("EXIT SUB" is one).
bool near_routine_end(string_view text) {
  if (pb_is_keyword_line(text, "END SUB") || pb_is_keyword_line(text, "END FUNCTION")) return false;
  if (pb_statement_keyword_matches(pb_trim(text))) return false;
  const std::string letters = squeezed_words(text);
  return !letters.empty() && (one_edit_apart(letters, "ENDSUB") || one_edit_apart(letters, "ENDFUNCTION"));
}

// Counts the #IF levels a metastatement line opens or closes into
// `depth`: true for an #IF, #ELSEIF, #ELSE or #ENDIF line.
bool nests_condition(string_view text, u64* depth) {
  switch (pb_meta_read(text).kind) {
    case pb_meta_kind::if_: ++*depth; return true;
    case pb_meta_kind::endif: *depth -= *depth > 0; return true;
    case pb_meta_kind::elseif:
    case pb_meta_kind::else_: return true;
    default: return false;
  }
}

struct scan {
  pb_frontend* fe;
  arena* a;
  comp_status* status;

  pb_line* line(u64 i) { return vector_get<pb_line>(&fe->lines, i); }
  u64 count() const { return fe->lines.count; }

  // Reports the fault of the metastatement line `i`; the scan stops there,
  // its status ok once the report is made.
  comp_status refuse_meta(u64 i, const pb_pp_fault& fault) {
    comp_status reported{};
    if (pb_pp_report(&reported, fe, line(i)->span, fault).code != STATUS_REPORTED) *status = reported;
    return *status;
  }

  // The metastatement lines of the body `first` .. `end` - 1 of a routine
  // in a branch of #IF that is not compiled, read as those of a compiled
  // one are: the first the reader refuses is reported (`stop`). Its #IF
  // levels are its own, inside one that stands for the skipped branch.
  comp_status skipped_body(u64 first, u64 end, bool* stop) {
    vector levels{};
    KX_TRY(vector_init(status, &levels, a, sizeof(pb_pp_level), 4));
    pb_pp_level around{2, line(first - 1)->span, 0, 1};
    KX_TRY(vector_push(status, &levels, &around));
    for (u64 m = first; m < end && !*stop; ++m) {
      string_view text = pb_trim(line(m)->text);
      if (!first_char_is(text, '#')) continue;
      pb_meta_line meta{};
      KX_TRY(pb_pp_line(status, fe, &levels, text, line(m)->span, m, &meta));
      *stop = meta.fault.message != nullptr;
      if (*stop) return refuse_meta(m, meta.fault);
    }
    if (const pb_pp_level* open = pb_pp_open_level(&levels)) {
      *stop = true;
      return pb_diag(status, fe, open->span, "#IF without #ENDIF");
    }
    return comp_status_ok(status);
  }

  // The equate a #DEFINE line defines, or the removal an #UNDEF line
  // makes (line `i`, read into `meta`); a line the reader refuses, and a
  // #DEFINE without its value, record nothing.
  comp_status meta_equate(u64 i, const pb_meta_line& meta, bool everywhere) {
    u8 sigil = 0;
    if (meta.fault.message) return comp_status_ok(status);
    if (meta.kind == pb_meta_kind::undef)
      return pb_undefine_equate(status, fe, pb_equate_name_of(meta.operand, &sigil), line(i)->span, i + 1);
    string_view name{}, value{};
    if (!pb_define_parts(meta.operand, &name, &value)) return comp_status_ok(status);
    name = pb_equate_name_of(name, &sigil);
    return pb_add_equate(status, fe, name, value, sigil, line(i)->span, i + 1, everywhere);
  }

  // The equates line `m` of a routine's body defines (read into `meta`
  // when it is a metastatement): its equate statements and CONSTs, a
  // #DEFINE, an #UNDEF.
  comp_status body_equates(u64 m, const pb_meta_line& meta, bool everywhere) {
    if (meta.kind == pb_meta_kind::define || meta.kind == pb_meta_kind::undef) return meta_equate(m, meta, everywhere);
    pb_line* at = line(m);
    if (!pb_is_equate_line(at->text)) return comp_status_ok(status);
    return pb_add_equate_line(status, fe, at->text, at->span, m + 1, everywhere);
  }

  // Applies the metastatement lines at `i` to `levels`: an #INCLUDE of a
  // compiled branch puts the lines of its file in its place (as long as
  // line `i` is one), an #IF, #ELSEIF, #ELSE or #ENDIF moves the levels; a
  // condition that does not read, a branch word without its #IF and #ERROR
  // in a compiled branch are reported. `stop` is set when a report ends
  // the scan.
  comp_status read_includes(u64 i, vector* levels, bool* stop) {
    u64 errors_before = fe->diagnostics ? fe->diagnostics->error_count : 0;
    while (i < count()) {
      string_view text = pb_trim(line(i)->text);
      if (!first_char_is(text, '#')) break;
      pb_meta_line meta{};
      KX_TRY(pb_pp_line(status, fe, levels, text, line(i)->span, i, &meta));
      if (meta.fault.message) {
        *stop = true;
        return refuse_meta(i, meta.fault);
      }
      if (meta.kind != pb_meta_kind::include || pb_pp_skipping(levels)) break;
      KX_TRY(pb_splice_module_include(status, fe, i));
      if (fe->diagnostics && fe->diagnostics->error_count > errors_before) {
        *stop = true;
        break;
      }
    }
    return comp_status_ok(status);
  }

  // The line that ends the routine whose header is line `i` (`is_sub`: a
  // SUB), the line count when none does.
  u64 routine_end(u64 i, bool is_sub) {
    const char* end_word = is_sub ? "END SUB" : "END FUNCTION";
    u64 k = i + 1;
    while (k < count() && !pb_starts_with_keyword(line(k)->text, end_word)) ++k;
    return k;
  }

  // Whether `text` begins a routine's header: SUB or FUNCTION, not the
  // assignment "FUNCTION = value" nor a label named like one ("Sub:").
  // Inside a routine's body (`in_body`) a name follows the keyword: "sub =
  // 5" and "sub(2) = 5" store into a variable so named.
  static bool heads_routine(string_view text, bool in_body = false) {
    if (pb_is_label_line(text)) return false;
    for (const char* keyword : {"SUB", "FUNCTION"}) {
      if (!pb_starts_with_keyword(text, keyword)) continue;
      string_view rest = pb_after_keyword(text, keyword);
      if (!in_body) return !first_char_is(rest, '=');
      return rest.length == 0 || pb_is_ident_start(static_cast<u8>(rest.data[0]));
    }
    return false;
  }

  // The line that closes the routine whose header is line `i`: the first
  // END SUB or END FUNCTION after it, whichever it is (the caller tells a
  // wrong one and words after it), or the next routine's header, or the
  // line count.
  u64 routine_close(u64 i) {
    u64 k = i + 1;
    for (; k < count(); ++k) {
      const string_view text = line(k)->text;
      if (pb_starts_with_keyword(text, "END SUB") || pb_starts_with_keyword(text, "END FUNCTION")) break;
      if (heads_routine(text, true)) break;
    }
    return k;
  }

  // A routine's header chosen by #IF: line `i` is an #IF whose branches
  // (#ELSEIF, #ELSE; one at least) each hold one SUB or FUNCTION header and
  // nothing else, and the routine's body follows its #ENDIF. The #ENDIF's
  // line (`is_sub`: its first header is a SUB's); PB_NPOS for any other
  // line.
  u64 header_group_end(u64 i, bool* is_sub) {
    if (pb_meta_read(pb_trim(line(i)->text)).kind != pb_meta_kind::if_) return PB_NPOS;
    bool header = false;  // the branch being read holds its header
    bool branches = false;
    for (u64 k = i + 1; k < count(); ++k) {
      switch (pb_meta_read(pb_trim(line(k)->text)).kind) {
        case pb_meta_kind::elseif:
        case pb_meta_kind::else_:
          if (!header) return PB_NPOS;
          header = false;
          branches = true;
          continue;
        case pb_meta_kind::endif: return header && branches ? k : PB_NPOS;
        default: break;
      }
      bool passed_over = false;
      string_view text = without_modifiers(line(k), &passed_over);
      if (header || passed_over || !heads_routine(text)) return PB_NPOS;
      if (k == i + 1) *is_sub = pb_starts_with_keyword(text, "SUB");
      header = true;
    }
    return PB_NPOS;
  }

  // In a routine that no END SUB or END FUNCTION closes, the last line of
  // lines `first` .. `end` - 1 that begins with END and a word no END
  // statement of a body takes ("END FUNCITON"), or that is END SUB or END
  // FUNCTION with one letter wrong, missing, added or two swapped ("EDN
  // FUNCTION", "ENDFUNCTION"): where the routine's END was meant to stand.
  // `end` when there is none.
  u64 misspelt_end(u64 first, u64 end) {
    u64 found = end;
    for (u64 k = first; k < end; ++k) {
      string_view text = line(k)->text;
      if (near_routine_end(text)) found = k;
      if (!pb_starts_with_keyword(text, "END") || pb_is_keyword_line(text, "END")) continue;
      bool body_end = false;
      for (const char* word : {"IF", "SELECT", "TRY", "WITH"})
        body_end = body_end || pb_starts_with_keyword(pb_after_keyword(text, "END"), word);
      if (!body_end) found = k;
    }
    return found;
  }

  // The body lines `first` .. `end` - 1 of a compiled routine: its own #IF
  // levels mark the lines of a branch that is not compiled, and the equates
  // of the compiled branches are recorded (they hold for the whole
  // program). A condition that does not read is reported where the body is
  // lowered.
  comp_status body(u64 first, u64 end) {
    vector levels{};
    KX_TRY(vector_init(status, &levels, a, sizeof(pb_pp_level), 4));
    for (u64 m = first; m < end; ++m) {
      pb_line* at = line(m);
      string_view text = pb_trim(at->text);
      pb_meta_line meta{};
      if (first_char_is(text, '#')) KX_TRY(pb_pp_line(status, fe, &levels, text, at->span, m, &meta));
      at->skipped = pb_pp_skipping(&levels) ? 1 : 0;
      if (!at->skipped && !at->equates_read) KX_TRY(body_equates(m, meta, false));
    }
    return comp_status_ok(status);
  }

  // The text of line `i` with the modifiers before a routine header taken
  // away: "THREAD FUNCTION", "CALLBACK SUB" and the like become the header
  // from FUNCTION or SUB on, in the line itself. `passed_over`: a modifier
  // not followed by FUNCTION or SUB ("THREADED x AS LONG").
  string_view without_modifiers(pb_line* at, bool* passed_over) {
    string_view text = at->text;
    *passed_over = false;
    if (pb_starts_with_keyword(text, "THREAD FUNCTION") || pb_starts_with_keyword(text, "THREAD SUB")) {
      text = at->text = pb_trim(tail_from(text, 6));
      at->thread_header = 1;
    }
    for (const char* modifier : {"THREADED", "FASTPROC", "CALLBACK", "INSTANCE"}) {
      if (!pb_starts_with_keyword(text, modifier)) continue;
      string_view rest = pb_after_keyword(text, modifier);
      if (!pb_starts_with_keyword(rest, "FUNCTION") && !pb_starts_with_keyword(rest, "SUB")) {
        *passed_over = true;
        break;
      }
      text = at->text = rest;
    }
    return text;
  }

  // Line `k` of a TYPE, UNION or ENUM body as its #IF levels (`levels`,
  // the body's own) take it: a metastatement is read by the one reader and
  // moves them (`done`); a field or member line of a branch that is not
  // compiled is marked and passed over (`done`). A metastatement other than
  // #IF, #ELSEIF, #ELSE and #ENDIF, and one the reader refuses, are
  // reported (`stop`).
  comp_status conditional_body_line(vector* levels, u64 k, const char* block, bool* done, bool* stop) {
    pb_line* at = line(k);
    string_view text = pb_trim(at->text);
    *done = *stop = false;
    if (first_char_is(text, '#')) {
      *done = true;
      fe->read_line = k + 1;
      pb_meta_line meta{};
      KX_TRY(pb_pp_line(status, fe, levels, text, at->span, k, &meta));
      if (meta.fault.message) {
        *stop = true;
        return refuse_meta(k, meta.fault);
      }
      if (meta.kind == pb_meta_kind::if_ || meta.kind == pb_meta_kind::elseif || meta.kind == pb_meta_kind::else_ ||
          meta.kind == pb_meta_kind::endif)
        return comp_status_ok(status);
      *stop = true;
      string_view after_hash = tail_from(text, 1);
      string_view word{text.data, 1 + pb_scan_ident(&after_hash).length};
      std::string message = std::string("a ") + block + " body holds its " +
                            (std::strcmp(block, "ENUM") == 0 ? "members" : "fields") +
                            " and #IF, #ELSEIF, #ELSE and #ENDIF";
      return named_diag(k, message.c_str(), word);
    }
    at->skipped = pb_pp_skipping(levels) ? 1 : 0;
    *done = at->skipped != 0;
    return comp_status_ok(status);
  }

  // At the END line of a TYPE, UNION or ENUM body: an #IF of the body that
  // is still open is refused at its line (`stop`).
  comp_status close_body_levels(vector* levels, bool* stop) {
    const pb_pp_level* open = pb_pp_open_level(levels);
    *stop = open != nullptr;
    return open ? pb_diag(status, fe, open->span, "#IF without #ENDIF") : comp_status_ok(status);
  }

  // Whether the body of the block from line `i` to `last` holds a
  // metastatement.
  bool body_has_metastatement(u64 i, u64 last) {
    for (u64 k = i + 1; k < last && k < count(); ++k)
      if (first_char_is(pb_trim(line(k)->text), '#')) return true;
    return false;
  }

  // The members of the ENUM block whose header is line `i`, each an
  // equate; `last` is its END ENUM line.
  comp_status enum_members(u64 i, bool unconditional, u64* last) {
    // The header is ENUM and the block's name.
    string_view after_name = pb_after_keyword(line(i)->text, "ENUM");
    pb_scan_ident(&after_name);
    KX_TRY(pb_check_statement_end(status, fe, line(i)->span, after_name));
    *last = enum_end(i);
    if (*last >= count()) return refuse_line(i, "ENUM without END ENUM");
    KX_TRY(pb_check_statement_end(status, fe, line(*last)->span, pb_after_keyword(line(*last)->text, "END ENUM"),
                                  "END ENUM takes nothing after it"));
    i64 value = 0;
    // A member value that does not read yet (it names a constant written
    // further down: a CONST of a routine, an equate below the ENUM) is
    // read when the member is used, as an equate's is, and so are the
    // members counted on from it; one that is no constant then is reported.
    string_view unknown{};
    vector levels{};
    KX_TRY(vector_init(status, &levels, a, sizeof(pb_pp_level), 4));
    u64 counted = 0;  // members since the value that did not read
    for (u64 k = i + 1; k < *last; ++k) {
      bool done = false, stop = false;
      KX_TRY(conditional_body_line(&levels, k, "ENUM", &done, &stop));
      if (stop) return comp_status_fail(status, STATUS_REPORTED, "ENUM body");
      if (done) continue;
      fe->read_line = k + 1;
      string_view member = pb_trim(line(k)->text);
      u64 eq = pb_find_char_top(member, '=');
      string_view name = eq == PB_NPOS ? member : pb_trim(sub_sv(member, 0, eq));
      // A member is one name, then = and its value if any.
      string_view after_member_name = name;
      pb_scan_ident(&after_member_name);
      bool named = name.length > 0 && pb_is_ident_start(static_cast<u8>(name.data[0]));
      KX_TRY(pb_check_statement_end(status, fe, line(k)->span, named ? after_member_name : member,
                                    "an ENUM member is one name, then = and its value"));
      if (eq != PB_NPOS) {
        string_view written = pb_trim(tail_from(member, eq + 1));
        bool ok = false;
        i64 v = pb_parse_i64_sv(written, &ok);
        if (!ok) ok = pb_fold_constant_text(status, fe, written, &v);
        if (!comp_status_is_ok(*status)) return *status;
        // A value that does not read is refused at its column.
        if (!ok) KX_TRY(pb_check_constant_reads(status, fe, written, line(k)->span));
        if (ok) value = v;
        unknown = ok ? string_view{} : written;
        counted = 0;
      }
      pb_equate e{};
      e.name = pb_arena_sv(a, name);
      e.span = line(k)->span;
      e.defined_at = k + 1;
      e.everywhere = unconditional;
      e.int_value = value;
      e.has_int = unknown.length == 0;
      e.has_text = unknown.length > 0;
      e.whole_number = 1;
      if (unknown.length > 0) {
        std::string later = counted == 0 ? std::string(unknown.data, unknown.length)
                                         : "(" + std::string(unknown.data, unknown.length) + ") + " +
                                               std::to_string(counted);
        e.text_value = pb_arena_sv(a, string_view{later.data(), later.size()});
        e.fold = PB_EQUATE_PENDING;
      }
      KX_TRY(vector_push(status, &fe->equates, &e));
      ++counted;
      value = static_cast<i64>(static_cast<u64>(value) + 1u);
    }
    bool stop = false;
    KX_TRY(close_body_levels(&levels, &stop));
    return stop ? comp_status_fail(status, STATUS_REPORTED, "ENUM body") : comp_status_ok(status);
  }

  // Reports `message` at line `i`; the scan ends there (STATUS_REPORTED).
  comp_status refuse_line(u64 i, const char* message) {
    KX_TRY(pb_diag(status, fe, line(i)->span, message));
    return comp_status_fail(status, STATUS_REPORTED, message);
  }

  // The line that closes the block a metastatement of `kind` opens at line
  // `i`; the line count when none does.
  u64 block_end(u64 i, pb_meta_kind kind) { return pb_meta_block_end(fe, i + 1, count(), kind); }

  // The lines of the #ASM block between lines `i` and `end`, each followed
  // by CR LF, as one text for the assembler; an empty block gives none.
  comp_status asm_text(u64 i, u64 end) {
    if (end <= i + 1) return comp_status_ok(status);
    u64 size = 1;
    for (u64 m = i + 1; m < end; ++m) size += line(m)->text.length + 2;
    char* buffer = static_cast<char*>(arena_alloc(a, size, 1));
    if (!buffer) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC inline assembly");
    u64 at = 0;
    for (u64 m = i + 1; m < end; ++m) {
      string_view t = line(m)->text;
      std::memcpy(buffer + at, t.data, t.length);
      at += t.length;
      buffer[at++] = '\r';
      buffer[at++] = '\n';
    }
    buffer[at] = 0;
    pb_asm_text row{string_view{buffer, at}, i + 1};
    return vector_push(status, &fe->asm_texts, &row);
  }

  // The END ENUM line of the ENUM block whose header is line `i`; the
  // line count when none follows.
  u64 enum_end(u64 i) {
    u64 k = i + 1;
    while (k < count() && !pb_starts_with_keyword(line(k)->text, "END ENUM")) ++k;
    return k;
  }

  // Records the equates that line `i` outside the routines defines: an
  // equate line ("%NAME = value", "$NAME = text"), #DEFINE, CONST or an
  // ENUM block (`last`: its END ENUM line). `defines` is set for such a
  // line, also when it was recorded before (pb_line::equates_read). An
  // equate `unconditional` (outside every #IF) is known to every
  // condition, else only to those below its line.
  comp_status equates_of(u64 i, bool* defines, u64* last, bool unconditional = false) {
    pb_line* at = line(i);
    string_view text = at->text;
    *last = i;
    *defines = true;
    bool recorded = at->equates_read;
    if (unconditional) at->equates_read = 1;
    pb_meta_line meta = pb_meta_read(text);
    if (meta.kind == pb_meta_kind::define || meta.kind == pb_meta_kind::undef)
      return recorded ? comp_status_ok(status) : meta_equate(i, meta, unconditional);
    if (pb_starts_with_keyword(text, "ENUM")) {
      *last = enum_end(i);
      // Members under an #IF of the body are known below their line only,
      // as every equate of a branch: the scan in source order reads them.
      if (unconditional && body_has_metastatement(i, *last)) {
        at->equates_read = 0;
        return comp_status_ok(status);
      }
      return recorded ? comp_status_ok(status) : enum_members(i, unconditional, last);
    }
    if (!defines_equate(text)) {
      *defines = false;
      if (unconditional) at->equates_read = 0;
      return comp_status_ok(status);
    }
    // "%A = 5 : %B = 2": each statement of the line defines its own.
    string_view rest = text;
    while (!recorded && rest.length > 0) KX_TRY(equate_of(pb_take_statement(&rest), at->span, i + 1, unconditional));
    return comp_status_ok(status);
  }

  // Whether the statement is an equate ("%NAME = value", "$NAME = text")
  // or a CONST line.
  static bool defines_equate(string_view statement) {
    return (statement.length >= 2 && (statement.data[0] == '%' || statement.data[0] == '$')) ||
           pb_starts_with_keyword(statement, "CONST");
  }

  // Records the equate of one statement outside the routines; a statement
  // of another kind, or without its '=', records nothing.
  comp_status equate_of(string_view statement, text_span span, u64 defined_at, u8 everywhere) {
    if (!defines_equate(statement)) return comp_status_ok(status);
    if (pb_starts_with_keyword(statement, "CONST")) {
      string_view rest = pb_after_keyword(statement, "CONST");
      u64 eq = pb_find_assignment_eq(rest);
      if (eq == PB_NPOS) return comp_status_ok(status);
      KX_TRY(pb_check_const_statement(status, fe, statement, span));
      return pb_add_equate(status, fe, pb_trim(sub_sv(rest, 0, eq)), pb_trim(tail_from(rest, eq + 1)), 0, span,
                           defined_at, everywhere);
    }
    u64 eq = pb_find_char_top(statement, '=');
    if (eq == PB_NPOS) return comp_status_ok(status);
    string_view name = pb_trim(sub_sv(statement, 1, eq));
    if (pb_starts_with_i(name, "EQUATE ")) name = pb_trim(tail_from(name, 7));
    return pb_add_equate(status, fe, name, pb_trim(tail_from(statement, eq + 1)), static_cast<u8>(statement.data[0]),
                         span, defined_at, everywhere);
  }

  // The last line of the MACRO, #ASM or #HOOK block whose first line is
  // line `i`; `i` for any other line (a one-line MACRO among them).
  u64 foreign_block_end(u64 i) {
    string_view text = pb_trim(line(i)->text);
    pb_meta_kind meta = pb_meta_read(text).kind;
    if (meta == pb_meta_kind::asm_block || meta == pb_meta_kind::hook) return block_end(i, meta);
    if (!pb_starts_with_keyword(text, "MACRO") || pb_find_char_top(text, '=') != PB_NPOS) return i;
    u64 k = i + 1;
    while (k < count() && !pb_starts_with_keyword(line(k)->text, "END MACRO")) ++k;
    return k;
  }

  // The names the #UNDEF lines name, in every branch of #IF: whether a
  // branch is compiled may depend on a condition below the one being read,
  // so a name any #UNDEF names is read in source order everywhere.
  comp_status undefined_names() {
    hash_map* names = &fe->undefined_names;
    if (names->entries) hash_map_clear(names);
    for (u64 i = 0; i < count(); ++i) {
      string_view text = pb_trim(line(i)->text);
      if (text.length == 0 || text.data[0] != '#') continue;
      pb_meta_line meta = pb_meta_read(text);
      if (meta.kind != pb_meta_kind::undef || meta.fault.message) continue;
      if (!names->entries) KX_TRY(hash_map_init(status, names, a, 8));
      u8 sigil = 0;
      pb_name_key key(pb_equate_name_of(meta.operand, &sigil));
      KX_TRY(hash_map_put(status, names, key.key(), 1));
    }
    return comp_status_ok(status);
  }

  // The equates of the source's own lines that stand outside every #IF,
  // recorded before the scan so that a condition may name one written
  // further down; a routine's body counts its own #IF levels.
  comp_status unconditional_equates() {
    KX_TRY(undefined_names());
    u64 depth = 0;
    for (u64 i = 0; i < count(); ++i) {
      bool passed_over = false;
      string_view text = without_modifiers(line(i), &passed_over);
      // A header chosen by #IF: its body follows the #ENDIF.
      bool group_is_sub = false;
      const u64 group = depth == 0 ? header_group_end(i, &group_is_sub) : PB_NPOS;
      if (group == PB_NPOS && (nests_condition(text, &depth) || depth > 0 || passed_over)) continue;
      // The lines of a macro, an #ASM or a #HOOK block are none of the
      // program's declarations.
      u64 block = group == PB_NPOS ? foreign_block_end(i) : i;
      if (block != i) {
        i = block;
        continue;
      }
      if (group != PB_NPOS || heads_routine(text)) {
        const u64 header_end = group != PB_NPOS ? group : i;
        u64 end = routine_end(header_end, group != PB_NPOS ? group_is_sub : pb_starts_with_keyword(text, "SUB"));
        u64 body_depth = 0;
        for (u64 m = header_end + 1; m < end; ++m) {
          pb_line* at = line(m);
          string_view body_text = pb_trim(at->text);
          if (nests_condition(body_text, &body_depth) || body_depth > 0) continue;
          u64 before = fe->equates.count;
          KX_TRY(body_equates(m, pb_meta_read(body_text), true));
          at->equates_read = fe->equates.count > before;
        }
        i = end;
        continue;
      }
      bool defines = false;
      u64 last = i;
      KX_TRY(equates_of(i, &defines, &last, true));
      i = last;
    }
    return comp_status_ok(status);
  }

  // Records the routine whose header is line `i` among the names outside
  // the routines, after its own name and parameters are each found once.
  comp_status routine_names(const pb_routine& r, u64 i, bool* refused) {
    // The header's names need no table once they are checked.
    pb_name_table header{};
    KX_TRY(pb_name_table_init(status, &header, nullptr, r.params.count + 1));
    comp_status checked = pb_define_routine_names(status, fe, &header, r, i, refused);
    pb_name_table_dispose(&header);
    if (!comp_status_is_ok(checked) || *refused) return *status;
    pb_named d{};
    d.name = r.name;
    d.what = !r.declare_only           ? (r.is_sub ? pb_definition::sub : pb_definition::function)
             : r.library.length > 0 ? pb_definition::import
                                      : pb_definition::declare;
    d.announces_sub = r.is_sub;
    d.span = line(i)->span;
    d.order = i;
    return pb_define_name(status, fe, fe->module_names, d, refused);
  }

  // Records the variables of every GLOBAL statement of the compiled lines
  // among the names outside the routines: outside them, and inside them,
  // where a GLOBAL declares the program's own again.
  comp_status global_names(bool* refused) {
    KX_TRY(pb_collect_global_lines(status, fe));
    for (u64 g = 0; g < fe->global_lines.count && !*refused; ++g) {
      const pb_global_line* row = vector_get<pb_global_line>(&fe->global_lines, g);
      const pb_line* at = line(row->index);
      for (string_view rest = at->text; rest.length > 0 && !*refused;) {
        string_view statement = pb_take_statement(&rest);
        if (pb_statement_predeclared(statement, false) != pb_predeclared::global_declaration ||
            pb_is_global_memory_statement(statement))
          continue;
        pb_for_each_declared_name(a, statement, [&](const pb_named& declared) {
          if (*refused || !comp_status_is_ok(*status)) return;
          pb_named d = declared;
          d.what = pb_definition::global;
          d.span = pb_span_of(fe, declared.name, at->span);
          d.order = row->index;
          d.in_routine = !row->module_level;
          (void)pb_define_name(status, fe, fe->module_names, d, refused);  // read below
        });
        if (!comp_status_is_ok(*status)) return *status;
      }
    }
    return comp_status_ok(status);
  }

  // Marks the lines `first` .. `end` as standing in a branch not compiled.
  void mark_skipped(u64 first, u64 end) {
    for (u64 m = first; m <= end && m < count(); ++m) line(m)->skipped = 1;
  }

  // Whether line `i` inside a TYPE or UNION block begins what no record
  // holds (a routine, another record, a declaration; a UNION unless
  // `union_allowed`): the block it stands in was never closed.
  bool leaves_record(u64 i, bool union_allowed) {
    string_view text = line(i)->text;
    for (const char* word : {"SUB", "FUNCTION", "DECLARE", "TYPE", "MACRO", "GLOBAL", "END"})
      if (pb_starts_with_keyword(text, word)) return true;
    return !union_allowed && pb_starts_with_keyword(text, "UNION");
  }

  // Line `i` when it is the END line `end_word` of a record: true, after
  // refusing any text after its words ("END TYPE x").
  bool closes_record(u64 i, const char* end_word) {
    string_view text = line(i)->text;
    if (!pb_starts_with_keyword(text, end_word)) return false;
    // The caller reads *status.
    pb_statement_left_text(status, fe, line(i)->span, pb_after_keyword(text, end_word),
                           std::string(end_word) + " takes nothing after it");
    return true;
  }

  // Field layout of a TYPE or UNION block starting after line `header`;
  // `refused`: its name or a field's is refused (pb_define_name), or the
  // block is not read (no END line, words after its name).
  comp_status record(u64 header, bool is_union, u64* resume, bool* refused) {
    pb_udt udt{};
    const char* keyword = is_union ? "UNION" : "TYPE";
    string_view written = pb_after_keyword(line(header)->text, keyword);
    udt.name = pb_arena_sv(a, written);
    // "TYPE Long": AS LONG keeps its meaning, the record could never be named.
    pb_definition what = is_union ? pb_definition::union_ : pb_definition::type;
    KX_TRY(pb_define_name(status, fe, fe->module_names, pb_named{udt.name, what, line(header)->span, header}, refused));
    if (*refused) return *status;
    string_view after_name = written;
    pb_scan_ident(&after_name);
    if (pb_statement_left_text(status, fe, line(header)->span, after_name,
                               std::string("a ") + keyword + " line takes the record's name alone")) {
      *refused = true;
      return *status;
    }
    // Each field once: `r.a` reads one field.
    pb_name_table names{};
    KX_TRY(pb_name_table_init(status, &names, a, 8));
    KX_TRY(vector_init(status, &udt.fields, a, sizeof(pb_udt_field), 4));
    udt.field_index.arena = a;  // its table is made by the first lookup of a field
    u64 offset = 0;
    u64 width = 0;
    const char* end_word = is_union ? "END UNION" : "END TYPE";
    std::vector<pb_udt_field> fields;
    vector levels{};
    KX_TRY(vector_init(status, &levels, a, sizeof(pb_pp_level), 4));
    u64 i = header + 1;
    for (;; ++i) {
      bool closes = i < count() && closes_record(i, end_word);
      if (closes) break;
      if (i >= count() || leaves_record(i, !is_union)) {
        *refused = true;
        std::string message = std::string(keyword) + " without " + end_word;
        return pb_diag_named(status, fe, line(header)->span, pb_arena_sv(a, string_view{message.data(), message.size()}).data,
                             udt.name);
      }
      bool done = false;
      KX_TRY(conditional_body_line(&levels, i, keyword, &done, refused));
      if (*refused) return *status;
      if (done) continue;
      string_view text = line(i)->text;
      if (!is_union && pb_starts_with_keyword(text, "UNION")) {
        // The UNION of a TYPE has no name: its fields are the TYPE's.
        if (pb_statement_left_text(status, fe, line(i)->span, pb_after_keyword(text, "UNION"),
                                   "a UNION inside a TYPE takes nothing after its word")) {
          *refused = true;
          return *status;
        }
        u64 union_start = offset;
        u64 union_width = 0;
        u64 k = i + 1;
        for (;; ++k) {
          bool closes = k < count() && closes_record(k, "END UNION");
          if (closes) break;
          if (k >= count() || leaves_record(k, false)) {
            *refused = true;
            return pb_diag(status, fe, line(i)->span, "UNION without END UNION");
          }
          bool done = false;
          KX_TRY(conditional_body_line(&levels, k, "UNION", &done, refused));
          if (*refused) return *status;
          if (done) continue;
          fields.clear();
          KX_TRY(fields_of(line(k)->text, k, true, &fields));
          for (pb_udt_field& f : fields) {
            KX_TRY(pb_define_name(status, fe, &names, pb_named{f.name, pb_definition::field, line(k)->span, k}, refused));
            if (*refused) return *status;
            f.offset = static_cast<i64>(union_start);
            if (static_cast<u64>(f.size) > union_width) union_width = static_cast<u64>(f.size);
            KX_TRY(vector_push(status, &udt.fields, &f));
          }
        }
        offset = union_start + union_width;
        i = k;  // the END UNION line is passed over
        continue;
      }
      fields.clear();
      KX_TRY(fields_of(text, i, is_union, &fields));
      for (pb_udt_field& f : fields) {
        KX_TRY(pb_define_name(status, fe, &names, pb_named{f.name, pb_definition::field, line(i)->span, i}, refused));
        if (*refused) return *status;
        if (is_union) {
          f.offset = 0;
          if (static_cast<u64>(f.size) > width) width = static_cast<u64>(f.size);
        } else {
          offset = arena_align_up(offset, pb_type_align(&f.type));
          f.offset = static_cast<i64>(offset);
          offset += static_cast<u64>(f.size);
        }
        KX_TRY(vector_push(status, &udt.fields, &f));
      }
    }
    KX_TRY(close_body_levels(&levels, refused));
    if (*refused) return *status;
    udt.size = arena_align_up(is_union ? width : offset, 8);
    *resume = i;
    if (udt.size > IR_AGGREGATE_MAX_BYTES) {
      // Reported once here; its variables then take a small block.
      const char* what = is_union ? "UNION is too large (512 MiB or more)" : "TYPE is too large (512 MiB or more)";
      KX_TRY(pb_diag(status, fe, line(header)->span, what));
      udt.size = 8;
    }
    return vector_push(status, &fe->udts, &udt);
  }

  // The fields of line `index` of a record, read as LOCAL reads its
  // declarators: "a AS LONG, b AS DOUBLE" declares two fields, and names
  // before an AS share its type ("x, y AS SINGLE"). A refused field is
  // reported and left out. `in_union`: the fields share their bytes with
  // the other fields of a UNION.
  comp_status fields_of(string_view text, u64 index, bool in_union, std::vector<pb_udt_field>* out) {
    std::vector<string_view> sharing;  // names written before the next AS
    KX_TRY(for_each_top_piece(status, text, [&](string_view piece) -> comp_status {
      u64 as = pb_find_keyword_top(piece, "AS");
      if (as == PB_NPOS) {
        sharing.push_back(piece);
        return comp_status_ok(status);
      }
      sharing.push_back(pb_trim(sub_sv(piece, 0, as)));
      string_view type_text = pb_trim(tail_from(piece, as + 2));
      for (string_view name : sharing) {
        pb_udt_field f{};
        KX_TRY(field_of(name, type_text, index, in_union, &f));
        if (f.name.length > 0) out->push_back(f);
      }
      sharing.clear();
      return comp_status_ok(status);
    }, true));
    // "a AS LONG, b" or a line without AS: a field is given its type.
    if (sharing.empty()) return comp_status_ok(status);
    string_view named = pb_trim(sharing.front());
    return pb_diag_named(status, fe, pb_span_of(fe, named, line(index)->span),
                         "a TYPE or UNION field is written name AS type", named.length > 0 ? named : pb_trim(text));
  }

  // The field `written` AS `type_text` on line `index`; a refused field is
  // reported and left without a name.
  comp_status field_of(string_view written, string_view type_text, u64 index, bool in_union, pb_udt_field* f) {
    text_span span = line(index)->span;
    string_view name = pb_trim(written);
    // A field is one value: "name(3) AS LONG" would be read as one LONG
    // under the name "name(3)", so an array field is refused.
    if (name.length && std::memchr(name.data, '(', name.length))
      return named_diag(index, "a TYPE or UNION field cannot be an array", name);
    string_view rest = name;
    if (name.length == 0 || !pb_is_ident_start(static_cast<u8>(name.data[0])) || pb_scan_ident(&rest).length == 0 ||
        rest.length > 0)
      return pb_diag_named(status, fe, pb_span_of(fe, name, span), "a TYPE or UNION field is one name, then AS and its type",
                           name.length > 0 ? name : sv("AS"));
    pb_type type{};
    const u64 errors = fe->diagnostics ? fe->diagnostics->error_count : 0;
    KX_TRY(pb_parse_declared_type(status, fe, type_text, span, &type));
    if (pb_refuse_suffix_against_as(status, fe, name, type_text, span, &type)) KX_TRY(*status);
    f->name = pb_arena_sv(a, name);
    f->type = type;
    f->size = static_cast<i64>(pb_type_byte_size(&f->type));
    if (pb_errors_reported(fe, errors)) return comp_status_ok(status);
    // A field has 8 bytes for a record type: the record would not fit, and
    // its fields would read and write past the field.
    if (f->type.kind == PB_TYPE_UDT) return pb_diag(status, fe, span, "a TYPE or UNION field cannot be a record");
    // A text or VARIANT field holds a pointer to what the program owns: in
    // a UNION another field's bits would be freed, or read, as one.
    // STRINGZ and WSTRINGZ buffers are bytes of the record and stay.
    pb_type_kind kind = f->type.kind;
    if (in_union && (pb_type_kind_is_text(kind) || kind == PB_TYPE_VARIANT))
      return named_diag(index, "a UNION field cannot be a STRING, WSTRING or VARIANT", f->name);
    return comp_status_ok(status);
  }

  // Reports `message` and the name in quotes at line `index`.
  comp_status named_diag(u64 index, const char* message, string_view name) {
    std::string text = std::string(message) + " '" + std::string(name.data, name.length) + "'";
    return pb_diag_text(status, fe, line(index)->span, pb_arena_sv(a, string_view{text.data(), text.size()}));
  }
};

// The name of an equate line "%NAME = value", "%EQUATE NAME = value" or
// "$NAME = text" whose name is one identifier; empty for any other line.
string_view plain_equate_name(string_view text, u64* eq) {
  if (text.length < 2 || (text.data[0] != '%' && text.data[0] != '$')) return string_view{};
  *eq = pb_find_char_top(text, '=');
  if (*eq == PB_NPOS) return string_view{};
  string_view name = pb_trim(sub_sv(text, 1, *eq));
  if (pb_starts_with_i(name, "EQUATE ")) name = pb_trim(tail_from(name, 7));
  string_view rest = name;
  string_view ident = pb_scan_ident(&rest);
  return rest.length == 0 ? ident : string_view{};
}

}  // namespace

comp_status pb_check_const_statement(comp_status* status, pb_frontend* fe, string_view statement, text_span span) {
  string_view rest = pb_after_keyword(pb_trim(statement), "CONST");
  u64 eq = pb_find_assignment_eq(rest);
  if (eq == PB_NPOS) return comp_status_ok(status);
  string_view after_name = pb_trim(sub_sv(rest, 0, eq));
  pb_scan_ident(&after_name);
  after_name = pb_trim(after_name);
  KX_TRY(pb_check_statement_end(status, fe, span, after_name,
                                pb_starts_with_keyword(after_name, "AS")
                                    ? "a CONST takes no AS: its value gives its type, CONST name = value"
                                    : "CONST takes one name, then = and its value"));
  string_view value = tail_from(rest, eq + 1);
  u64 comma = pb_find_char_top(value, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  return pb_check_statement_end(status, fe, span, tail_from(value, comma),
                                "CONST defines one name: write each constant on its own CONST line");
}

bool pb_is_equate_statement(string_view text) {
  u64 eq = 0;
  return plain_equate_name(pb_trim(text), &eq).length > 0;
}

namespace {

// "CONST name = value": the name and the value; false for any other
// statement.
bool const_statement(string_view statement, string_view* name, string_view* value) {
  statement = pb_trim(statement);
  if (!pb_starts_with_keyword(statement, "CONST")) return false;
  string_view rest = pb_after_keyword(statement, "CONST");
  u64 eq = pb_find_assignment_eq(rest);
  if (eq == PB_NPOS) return false;
  *name = pb_trim(sub_sv(rest, 0, eq));
  *value = pb_trim(tail_from(rest, eq + 1));
  return name->length > 0;
}

}  // namespace

bool pb_is_equate_line(string_view text) {
  // Any statement of the line: "x = 1 : %B = 2" defines %B.
  string_view name{}, value{};
  for (string_view rest = text; rest.length > 0;) {
    string_view statement = pb_take_statement(&rest);
    if (pb_is_equate_statement(statement) || const_statement(statement, &name, &value)) return true;
  }
  return false;
}

namespace {

// The equate `name` = `value` as line `span` defines it (`sigil`: '%' or
// '$' as written, 0 for CONST and #DEFINE); a number written another way
// (&HFF, %BASE * 2), and a text written as an expression ($T = $APP +
// " v2"), are read later (pb_fold_equate).
pb_equate make_equate(arena* a, string_view name, string_view value, u8 sigil, text_span span, u64 defined_at,
                      u8 everywhere) {
  pb_equate e{};
  e.name = pb_arena_sv(a, name);
  e.sigil = sigil;
  e.span = span;
  e.defined_at = defined_at;
  e.everywhere = everywhere;
  bool ok = false;
  i64 v = sigil == '$' ? 0 : pb_parse_i64_sv(value, &ok);
  if (ok) {
    e.int_value = v;
    e.has_int = 1;
  } else {
    e.text_value = value;
    e.has_text = 1;
    e.fold = sigil == '$' ? PB_EQUATE_PENDING_TEXT : PB_EQUATE_PENDING;
  }
  return e;
}

}  // namespace

comp_status pb_add_equate(comp_status* status, pb_frontend* fe, string_view name, string_view value, u8 sigil,
                          text_span span, u64 defined_at, u8 everywhere) {
  pb_equate e = make_equate(fe->module->arena, name, value, sigil, span, defined_at, everywhere);
  return vector_push(status, &fe->equates, &e);
}

comp_status pb_add_equate_line(comp_status* status, pb_frontend* fe, string_view text, text_span span,
                               u64 defined_at, u8 everywhere) {
  // "%A = 5 : %B = 2": each statement of the line defines its own.
  for (string_view rest = text; rest.length > 0;) {
    string_view statement = pb_take_statement(&rest);
    string_view const_name{}, const_value{};
    if (const_statement(statement, &const_name, &const_value)) {
      KX_TRY(pb_check_const_statement(status, fe, statement, span));
      KX_TRY(pb_add_equate(status, fe, const_name, const_value, 0, span, defined_at, everywhere));
      continue;
    }
    u64 eq = 0;
    string_view name = plain_equate_name(statement, &eq);
    if (name.length == 0) continue;
    KX_TRY(pb_add_equate(status, fe, name, pb_trim(tail_from(statement, eq + 1)), static_cast<u8>(statement.data[0]),
                         span, defined_at, everywhere));
  }
  return comp_status_ok(status);
}

comp_status pb_record_equate_line(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span) {
  text = pb_trim(text);
  u64 eq = 0;
  string_view name = plain_equate_name(text, &eq);
  if (name.length == 0) return comp_status_ok(status);
  return pb_record_equate(status, ctx, name, pb_trim(tail_from(text, eq + 1)), static_cast<u8>(text.data[0]), span);
}

comp_status pb_record_equate(comp_status* status, pb_lower_ctx* ctx, string_view name, string_view value, u8 sigil,
                             text_span span) {
  pb_frontend* fe = ctx->fe;
  // A file included in a routine defines its equates at its #INCLUDE line,
  // for every condition after it.
  pb_equate line_equate = make_equate(fe->module->arena, name, value, sigil, span, fe->read_line, 1);
  pb_equate* first = pb_find_equate(fe, name);
  if (first && (first->has_int || first->has_float || first->has_text))
    return pb_check_equate(status, ctx, &line_equate, first);  // this line's own, or another's of that name
  KX_TRY(vector_push(status, &fe->equates, &line_equate));
  return pb_check_equate(status, ctx, vector_get<pb_equate>(&fe->equates, fe->equates.count - 1), nullptr);
}

namespace {

// Records the names of line `i`'s CONSTs outside the routines among the
// module's names: each is a value of the program, which a SUB, FUNCTION,
// MACRO or GLOBAL of its name would take from it or give it.
comp_status define_constant_names(comp_status* status, pb_frontend* fe, u64 i, bool* refused) {
  *refused = false;
  const pb_line* at = vector_get<pb_line>(&fe->lines, i);
  for (string_view rest = at->text; rest.length > 0 && !*refused;) {
    string_view name{}, value{};
    if (!const_statement(pb_take_statement(&rest), &name, &value)) continue;
    pb_named d{};
    d.name = name;
    d.what = pb_definition::program_constant;
    d.span = pb_span_of(fe, name, at->span);
    d.order = i;
    KX_TRY(pb_define_name(status, fe, fe->module_names, d, refused));
  }
  return comp_status_ok(status);
}

}  // namespace

string_view pb_equate_name_of(string_view written, u8* sigil) {
  written = pb_trim(written);
  *sigil = 0;
  if (written.length < 2 || (written.data[0] != '%' && written.data[0] != '$')) return written;
  *sigil = static_cast<u8>(written.data[0]);
  return tail_from(written, 1);
}

comp_status pb_undefine_equate(comp_status* status, pb_frontend* fe, string_view name, text_span span,
                               u64 defined_at) {
  pb_equate e{};
  e.name = pb_arena_sv(fe->module->arena, name);
  e.span = span;
  e.defined_at = defined_at;
  e.removes = 1;
  return vector_push(status, &fe->equates, &e);
}

comp_status pb_scan_declarations(comp_status* status, pb_frontend* fe) {
  if (!fe || !fe->module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_scan_declarations");
  arena* a = fe->module->arena;
  // A new routine list starts a new name index.
  fe->routines_indexed = 0;
  if (fe->routine_index.entries) hash_map_clear(&fe->routine_index);
  fe->equates_indexed = 0;
  if (fe->equate_index.entries) hash_map_clear(&fe->equate_index);
  fe->udts_indexed = fe->typedefs_indexed = 0;
  if (fe->udt_index.entries) hash_map_clear(&fe->udt_index);
  if (fe->typedef_index.entries) hash_map_clear(&fe->typedef_index);
  KX_TRY(vector_init(status, &fe->routines, a, sizeof(pb_routine), 8));
  KX_TRY(vector_init(status, &fe->typedefs, a, sizeof(pb_typedef), 8));
  KX_TRY(vector_init(status, &fe->udts, a, sizeof(pb_udt), 4));
  KX_TRY(vector_init(status, &fe->equates, a, sizeof(pb_equate), 16));
  KX_TRY(vector_init(status, &fe->hooks, a, sizeof(pb_hook), 4));
  fe->module_names = arena_new<pb_name_table>(a);
  if (!fe->module_names) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC names");
  KX_TRY(pb_name_table_init(status, fe->module_names, a, 64));
  scan sc{fe, a, status};
  for (const char* name : {"MELDAN_V21", "MELDAN_V22", "MELDAN_V29"}) {
    pb_equate e{};
    e.name = sv(name);
    e.int_value = 1;
    e.has_int = 1;
    KX_TRY(vector_push(status, &fe->equates, &e));
  }

  // The equates outside every #IF are known to every condition; those of a
  // branch only below their line.
  KX_TRY(sc.unconditional_equates());
  // The #IF levels outside the routines, judged in source order with the
  // equates known above each condition: a branch that is not compiled
  // defines nothing and reads no #INCLUDE file.
  vector levels{};
  KX_TRY(vector_init(status, &levels, a, sizeof(pb_pp_level), 4));
  // A routine's header chosen by #IF: the #ENDIF of the group being read.
  // The header compiled reads the group to its end; at the #ENDIF none was.
  u64 group_end = kNone;
  bool group_is_sub = false;
  for (u64 i = 0; i < sc.count(); ++i) {
    fe->read_line = i + 1;
    bool stop = false;
    if (!comp_status_is_ok(sc.read_includes(i, &levels, &stop)) || stop) return *status;
    if (i >= sc.count()) break;
    pb_line* line = sc.line(i);
    bool skip = false;
    string_view text = sc.without_modifiers(line, &skip);
    if (group_end == kNone) group_end = sc.header_group_end(i, &group_is_sub);
    if (i == group_end) {
      // No header of the group is compiled: nor is its body.
      group_end = kNone;
      u64 end = sc.routine_end(i, group_is_sub);
      if (end < sc.count()) {
        sc.mark_skipped(i + 1, end);
        if (!comp_status_is_ok(sc.skipped_body(i + 1, end, &stop)) || stop) return *status;
        i = end;
      }
      continue;
    }
    if (pb_pp_skipping(&levels)) {
      // A routine of the branch is passed over whole, so that the #IF
      // lines of its body stay its own; its metastatements are read all
      // the same.
      line->skipped = 1;
      if (!skip && scan::heads_routine(text) && group_end == kNone) {
        u64 end = sc.routine_end(i, pb_starts_with_keyword(text, "SUB"));
        if (end < sc.count()) {
          sc.mark_skipped(i, end);
          if (!comp_status_is_ok(sc.skipped_body(i + 1, end, &stop)) || stop) return *status;
          i = end;
        }
      }
      continue;
    }
    line->skipped = 0;
    if (skip || pb_is_keyword_line(text, "END MACRO")) continue;
    if (pb_starts_with_keyword(text, "MACRO")) {
      u64 end = i;
      bool refused = false;
      KX_TRY(pb_scan_macro(status, fe, i, &end, &refused));
      // A definition whose name is refused ends the scan, as a header error
      // does: its uses would be read as something else ("Sub(x)" as a
      // routine's header) and reported again.
      if (refused) return *status;
      i = end;
      continue;
    }

    // An equate line, #DEFINE, CONST or ENUM block; one outside every
    // #IF was recorded before.
    u64 last = i;
    bool defines = false;
    KX_TRY(sc.equates_of(i, &defines, &last));
    if (defines) {
      bool refused = false;
      KX_TRY(define_constant_names(status, fe, i, &refused));
      if (refused) return *status;
      i = last;
      continue;
    }
    if (first_char_is(text, '#')) {
      // Read by read_includes, which stops the scan at a line it refuses.
      pb_meta_line meta = pb_meta_read(text);
      if (meta.kind == pb_meta_kind::compile) {
        if (pb_starts_with_keyword(meta.operand, "DLL")) fe->is_dll = 1;
        // The output is named by -o, else after the source.
        string_view name = pb_compile_output_name(meta.operand);
        if (name.length > 0)
          KX_TRY(pb_warn_named(status, fe, pb_span_of(fe, name, line->span),
                               "the name after #COMPILE is not used: -o or the source's name names the output", name));
      }
      if (meta.kind == pb_meta_kind::debug) pb_set_debug_hooks(fe, meta.operand);
      if (meta.kind != pb_meta_kind::asm_block && meta.kind != pb_meta_kind::hook) continue;
      // A block that no end closes would swallow the rest of the program.
      u64 k = sc.block_end(i, meta.kind);
      if (k >= sc.count())
        return sc.refuse_line(i, meta.kind == pb_meta_kind::hook ? "#HOOK without #ENDHOOK" : "#ASM without #ENDASM");
      pb_meta_line closer = pb_meta_read(sc.line(k)->text);
      if (closer.fault.message) return sc.refuse_meta(k, closer.fault);
      if (meta.kind == pb_meta_kind::hook) {
        KX_TRY(pb_record_hook(status, fe, meta.operand));
      } else {
        KX_TRY(sc.asm_text(i, k));
      }
      i = k;
      continue;
    }
    if (pb_starts_with_keyword(text, "TYPEDEF")) {
      string_view rest = pb_after_keyword(text, "TYPEDEF");
      u64 as = pb_find_keyword_top(rest, "AS");
      if (as == PB_NPOS) continue;
      pb_typedef td{};
      td.name = pb_arena_sv(a, pb_trim(sub_sv(rest, 0, as)));
      bool refused = false;
      KX_TRY(pb_define_name(status, fe, fe->module_names, pb_named{td.name, pb_definition::typedef_, line->span, i},
                            &refused));
      if (refused) return *status;
      KX_TRY(pb_parse_declared_type(status, fe, pb_trim(tail_from(rest, as + 2)), line->span, &td.type));
      KX_TRY(vector_push(status, &fe->typedefs, &td));
      continue;
    }
    bool is_union = pb_starts_with_keyword(text, "UNION");
    if (is_union || pb_starts_with_keyword(text, "TYPE")) {
      u64 resume = i;
      bool refused = false;
      KX_TRY(sc.record(i, is_union, &resume, &refused));
      if (refused) return *status;
      i = resume;
      continue;
    }
    if (pb_starts_with_keyword(text, "DECLARE")) {
      pb_routine r{};
      u64 errors_before = fe->diagnostics ? fe->diagnostics->error_count : 0;
      KX_TRY(pb_parse_function_signature(status, fe, line, &r));
      if (fe->diagnostics && fe->diagnostics->error_count > errors_before) return *status;
      r.header_line = i;
      r.first_body_line = kNone;
      r.end_line = kNone;
      r.declare_only = 1;
      bool refused = false;
      KX_TRY(sc.routine_names(r, i, &refused));
      if (refused) return *status;
      KX_TRY(vector_push(status, &fe->routines, &r));
      if (r.library.length > 0) {
        pb_import_row row{};
        row.library = r.library;
        row.symbol = r.alias.length > 0 ? r.alias : r.name;
        row.routine_name = r.name;
        row.ordinal = static_cast<u16>(r.ordinal);
        row.by_ordinal = r.by_ordinal;
        KX_TRY(vector_push(status, &fe->imports, &row));
      }
      continue;
    }
    // "FUNCTION = value" outside every routine heads nothing: the lines
    // outside the routines are checked after the scan.
    if (scan::heads_routine(text)) {
      pb_routine r{};
      u64 errors_before = fe->diagnostics ? fe->diagnostics->error_count : 0;
      KX_TRY(pb_parse_function_signature(status, fe, line, &r));
      // A reported header error ends the scan (its status is ok).
      if (fe->diagnostics && fe->diagnostics->error_count > errors_before) return *status;
      // "FUNCTION Not(x)": its calls would be read as the operator; "SUB
      // Data": a DATA line would never call it; a second FUNCTION of one
      // name.
      bool refused = false;
      KX_TRY(sc.routine_names(r, i, &refused));
      if (refused) return *status;
      // The header chosen by #IF: the group's branch words move the levels,
      // its other headers are not compiled, and the body follows it.
      u64 body_first = i + 1;
      if (group_end != kNone) {
        for (u64 m = i + 1; m <= group_end; ++m) {
          sc.line(m)->skipped = first_char_is(pb_trim(sc.line(m)->text), '#') ? 0 : 1;
          if (sc.line(m)->skipped) continue;
          bool stop = false;
          if (!comp_status_is_ok(sc.read_includes(m, &levels, &stop)) || stop) return *status;
        }
        body_first = group_end + 1;
        group_end = kNone;
      }
      u64 k = sc.routine_close(body_first - 1);
      const char* own_end = r.is_sub ? "END SUB" : "END FUNCTION";
      if (k >= sc.count() || !pb_starts_with_keyword(sc.line(k)->text, "END")) {
        // "END FUNCITON": said at that line, which was meant to close it.
        u64 meant = sc.misspelt_end(body_first, k);
        if (meant < k)
          return pb_diag_named(status, fe, sc.line(meant)->span,
                               r.is_sub ? "a SUB ends with END SUB" : "a FUNCTION ends with END FUNCTION",
                               sc.line(meant)->text);
        // A routine begun before this one's END: said at its header.
        if (k < sc.count()) {
          const char* kind = r.is_sub ? "SUB" : "FUNCTION";
          bool passed_over = false;
          std::string message = std::string(pb_starts_with_keyword(sc.without_modifiers(sc.line(k), &passed_over), "SUB")
                                                ? "a SUB"
                                                : "a FUNCTION") +
                                " begins inside the " + kind + ", which ends with END " + kind + " before it";
          return pb_diag_named(status, fe, sc.line(k)->span, pb_arena_sv(a, string_view{message.data(), message.size()}).data,
                               r.name);
        }
        return pb_diag(status, fe, line->span, r.is_sub ? "SUB without END SUB" : "FUNCTION without END FUNCTION");
      }
      // The other routine's END closes it: said at that line.
      if (!pb_starts_with_keyword(sc.line(k)->text, own_end))
        return pb_diag_named(status, fe, sc.line(k)->span,
                             r.is_sub ? "END FUNCTION closes a SUB, which ends with END SUB"
                                      : "END SUB closes a FUNCTION, which ends with END FUNCTION",
                             r.name);
      // "END SUB x": the routine ends there all the same.
      pb_statement_left_text(status, fe, sc.line(k)->span, pb_after_keyword(sc.line(k)->text, own_end),
                             std::string(own_end) + " takes nothing after it");
      KX_TRY(*status);
      // Equates written in the body hold for the whole program, like
      // those outside the routines.
      KX_TRY(sc.body(body_first, k));
      r.header_line = i;
      r.first_body_line = body_first;
      r.end_line = k;
      KX_TRY(vector_push(status, &fe->routines, &r));
      if (r.exported) {
        // The export list keeps its own copy: the routine list may move.
        auto* copy = arena_new<pb_routine>(a);
        if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC export");
        *copy = r;
        KX_TRY(vector_push(status, &fe->exports, &copy));
      }
      i = k;
      continue;
    }
  }
  if (const pb_pp_level* open = pb_pp_open_level(&levels)) return pb_diag(status, fe, open->span, "#IF without #ENDIF");
  bool refused = false;
  KX_TRY(sc.global_names(&refused));
  if (refused) return *status;
  KX_TRY(pb_fold_equates(status, fe));
  return pb_check_equates(status, fe);
}

}  // namespace korvex
