/*
 * Turns the command line into an options record and reports usage errors both as a diagnostic and
 * as a failed status. options_init supplies the defaults, options_parse changes them argument by
 * argument from left to right, and options_validate then checks what depends on the final
 * combination. The record owns heap copies of its strings, which options_dispose frees one by one,
 * while the lists that hold them are set up on the caller's arena. Simple switches, list options
 * and --crt= values are table rows, and the messages and help for --crt= are built from the same
 * rows that parsing uses.
 */
#include "driver/options.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/pipeline_inputs.h"
#include "ir/optimizer.h"
#include "support/file_system.h"
#include "support/heap.h"

namespace korvex {

// These defaults are copied into the record like values from the command line, so options_dispose
// can free the fields without knowing where a value came from.
static const char* const kDefaultTriple = "x86_64-w64-windows-gnu";
static const char* const kDefaultStandard = "c17";
static const char* const kDefaultCrt = "auto";

// Null text becomes an owned empty string, so a null result means only that the allocation failed.
char* options_dup_cstr(const char* text) {
  if (!text) text = "";
  u64 length = std::strlen(text);
  auto* copy = static_cast<char*>(heap_alloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length + 1);
  return copy;
}

// The view need not end in a NUL: one is added after its bytes, so a view of length 3 takes 4
// bytes. Null data counts as empty whatever the length says.
char* options_dup_sv(string_view text) {
  u64 length = text.data ? text.length : 0;
  auto* copy = static_cast<char*>(heap_alloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text.data, length);
  copy[length] = '\0';
  return copy;
}

// A view with null data equals nothing, not even an empty string, so an unset field differs from
// one set to "". The lengths are compared first, which keeps memcmp inside the view and stops "c1"
// from matching "c17".
bool options_sv_eq_cstr(string_view text, const char* cstr) {
  if (!text.data) return false;
  if (!cstr) cstr = "";
  u64 length = std::strlen(cstr);
  return text.length == length && std::memcmp(text.data, cstr, length) == 0;
}

// The const is cast away because the field owns its text. Use this only on fields that hold a copy
// from the dup functions or are still null. Clearing the view afterwards keeps a second call from
// freeing the same text.
static void free_string(string_view* field) {
  std::free(const_cast<char*>(field->data));
  *field = string_view{nullptr, 0};
}

comp_status options_set_string(comp_status* status, string_view* field, const char* value) {
  if (!field) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "options_set_string");
  char* copy = options_dup_cstr(value);
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "options_set_string");
  // The old text goes only after the copy exists. A failed allocation therefore leaves the field
  // as it was, and value may even point into the text being replaced.
  free_string(field);
  *field = string_view{copy, std::strlen(copy)};
  return comp_status_ok(status);
}

comp_status options_push_input(comp_status* status, options* opts, const char* value) {
  if (!opts) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "options_push_input");
  char* copy = options_dup_cstr(value);
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "options_push_input");
  string_view entry{copy, std::strlen(copy)};
  comp_status s = vector_push(status, &opts->inputs, &entry);
  // The list did not take the entry, so nothing else owns the copy and it is freed here.
  if (!comp_status_is_ok(&s)) {
    std::free(copy);
    return comp_status_fail(status, STATUS_NO_MEMORY, "options_push_input");
  }
  return s;
}

comp_status options_push_string(comp_status* status, vector* list, string_view value, const char* option_name) {
  // The option's name, such as -I, becomes the message of a failed status.
  const char* name = option_name ? option_name : "options_push_string";
  if (!list) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, name);
  char* copy = options_dup_sv(value);
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, name);
  // The length is measured on the copy, so a value with a NUL inside it is kept only up to that
  // NUL.
  string_view entry{copy, std::strlen(copy)};
  comp_status s = vector_push(status, list, &entry);
  if (!comp_status_is_ok(&s)) {
    std::free(copy);
    return comp_status_fail(status, STATUS_NO_MEMORY, name);
  }
  return s;
}

// Whole names are compared with their case, so "C17" is refused. The text in standard_values_text
// is written by hand and has to be kept in step with this list.
bool options_c_standard_supported(string_view standard) {
  static const char* const kModes[] = {"c89", "c90",   "ansi", "gnu89", "gnu90", "c99",   "gnu99",
                                       "c11", "gnu11", "c17",  "c18",   "gnu17", "gnu18"};
  for (const char* mode : kModes)
    if (options_sv_eq_cstr(standard, mode)) return true;
  return false;
}

namespace {

// The values of --crt=, each with the C run-time DLL that the C library's
// calls bind to (none for "none").
struct crt_mode_row {
  const char* mode;
  const char* dll;
};

// The row order is the order shown in messages and help. Aliases of one DLL must stay next to each
// other, because crt_usage_line groups only neighbouring rows.
constexpr crt_mode_row kCrtModes[] = {
    {"auto", "ucrtbase.dll"}, {"ucrt", "ucrtbase.dll"}, {"ucrtbase", "ucrtbase.dll"},
    {"msvcrt", "msvcrt.dll"}, {"none", nullptr},
};

// "auto, ucrt, ucrtbase, msvcrt, none": the named values of --crt=, one
// `separator` between each two.
std::string crt_mode_list(const char* separator) {
  std::string list;
  for (const crt_mode_row& row : kCrtModes) {
    if (!list.empty()) list += separator;
    list += row.mode;
  }
  return list;
}

// The values --crt= takes, as the messages about it list them.
std::string crt_values_text() {
  return "(the values are " + crt_mode_list(", ") + " and a DLL's file name, such as name.dll)";
}

// The help line of --crt=: every value, and the DLL of each value that is
// not the DLL's own name ("auto, ucrt: ucrtbase.dll").
std::string crt_usage_line() {
  std::string aliases;
  const char* aliased_dll = nullptr;
  for (const crt_mode_row& row : kCrtModes) {
    // Skips "none", which has no DLL, and modes that already spell their DLL: "ucrtbase" plus
    // ".dll" is the DLL's own name. With the present rows only auto and ucrt remain, which gives "
    // (auto, ucrt: ucrtbase.dll)".
    if (!row.dll || std::string(row.mode) + ".dll" == row.dll) continue;
    // A change of DLL closes the group before it with that group's DLL and a semicolon. The last
    // group has no row after it to do this, so it is closed after the loop.
    if (aliased_dll && std::strcmp(aliased_dll, row.dll) != 0) aliases += std::string(": ") + aliased_dll + "; ";
    else if (aliased_dll) aliases += ", ";
    aliases += row.mode;
    aliased_dll = row.dll;
  }
  if (aliased_dll) aliases = " (" + aliases + ": " + aliased_dll + ")";
  return "  --crt=<" + crt_mode_list("|") + "|name.dll>  C run-time DLL of C library calls" + aliases;
}

}  // namespace

// True with a null dll is a valid answer: it is what "none" gives. When the result is false, dll
// is left unset. For a file name the pointer leads into the caller's own text, so it lives no
// longer than that text and needs its NUL. The length test refuses a bare ".dll", which has no
// name before the suffix.
bool options_crt_dll(string_view mode, const char** dll) {
  for (const crt_mode_row& row : kCrtModes) {
    if (!options_sv_eq_cstr(mode, row.mode)) continue;
    *dll = row.dll;
    return true;
  }
  // A DLL named by its file name, its suffix in any case.
  if (mode.length <= 4 || !pipeline_has_extension(mode, ".dll")) return false;
  *dll = mode.data;
  return true;
}

comp_status options_emit_error(comp_status* status, diagnostic_sink* sink, const char* message) {
  if (!sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "options_emit_error");
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.code = 0;
  // File 0 stands for no source file, so compiler_write_diagnostics prints the message without a
  // line and column.
  d.span = text_span{0, 0, 0};
  d.message = sv(message);
  d.category = sv("driver/options");
  return diagnostic_emit(status, sink, &d);
}

static void free_list(vector* list) {
  // The vector holds only views, so the texts are freed while the views can still be reached.
  for (u64 i = 0; i < list->count; ++i) free_string(vector_get<string_view>(list, i));
  vector_dispose(list);
}

// A string field or string list added to the record has to be released here as well. macro_order
// holds plain bytes, so it needs no pass over its elements. The closing reset leaves a default
// record with no pointers to the freed text.
void options_dispose(options* opts) {
  if (!opts) return;
  free_list(&opts->inputs);
  free_list(&opts->c.include_paths);
  free_list(&opts->c.system_include_paths);
  free_list(&opts->c.defines);
  free_list(&opts->c.undefines);
  vector_dispose(&opts->c.macro_order);
  free_string(&opts->output_path);
  free_string(&opts->target_triple);
  free_string(&opts->c.c_standard);
  free_string(&opts->entry_symbol);
  free_string(&opts->crt_mode);
  free_string(&opts->dump_ir_before);
  free_string(&opts->dump_ir_after);
  *opts = options{};
}

comp_status options_init(comp_status* status, options* opts, arena* a) {
  if (!opts) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "options_init");
  *opts = options{};
  // These are the lists whose elements are owned strings, the same five that options_dispose
  // passes to free_list.
  vector* lists[] = {&opts->inputs, &opts->c.include_paths, &opts->c.system_include_paths, &opts->c.defines,
                     &opts->c.undefines};
  comp_status s = comp_status_ok(status);
  for (vector* list : lists) {
    s = vector_init(status, list, a, sizeof(string_view), 8);
    if (!comp_status_is_ok(&s)) break;
  }
  // One byte for each -D or -U, in the order given.
  if (comp_status_is_ok(&s)) s = vector_init(status, &opts->c.macro_order, a, 1, 8);
  // These defaults differ from zero: build through to the link, hosted C, and CRT imports on. The
  // last has to agree with kDefaultCrt, since "auto" names a DLL.
  opts->stop_stage = PIPELINE_STAGE_LINK;
  opts->c.hosted = 1;
  opts->default_crt_imports = 1;
  if (comp_status_is_ok(&s)) s = options_set_string(status, &opts->target_triple, kDefaultTriple);
  if (comp_status_is_ok(&s)) s = options_set_string(status, &opts->c.c_standard, kDefaultStandard);
  if (comp_status_is_ok(&s)) s = options_set_string(status, &opts->crt_mode, kDefaultCrt);
  // What was set up before the failure is released here, so the caller receives a default record
  // that owns nothing.
  if (!comp_status_is_ok(&s)) options_dispose(opts);
  return s;
}

namespace {

// One usage error: the diagnostic text and the short status text.
comp_status usage_error(comp_status* status, diagnostic_sink* sink, const char* diagnostic_text,
                        const char* status_text) {
  // When the diagnostic itself cannot be recorded, that failure is returned in place of the usage
  // error.
  KX_TRY(options_emit_error(status, sink, diagnostic_text));
  return comp_status_fail(status, STATUS_INVALID_ARGUMENT, status_text);
}

// A usage error about one argument: the text, then the argument as given.
comp_status usage_error_naming(comp_status* status, diagnostic_sink* sink, const char* diagnostic_text,
                               const char* argument, const char* status_text) {
  // This path does not go through options_emit_error, so it makes the same null check and gives
  // the same status text itself.
  if (!sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "options_emit_error");
  KX_TRY(diagnostic_emit_error(status, sink, 0, text_span{0, 0, 0}, "driver/options", "%s '%s'", diagnostic_text,
                               argument));
  return comp_status_fail(status, STATUS_INVALID_ARGUMENT, status_text);
}

bool starts_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool equals(const char* text, const char* other) { return std::strcmp(text, other) == 0; }

// Boolean switches: each sets one or two fields to fixed values.
struct flag_rule {
  const char* name;
  u8 options::*field;
  u8 options::*second_field;  // set to 1 as well, or null
};

// Names are compared whole, so the row order does not matter and "--dump-ir" does not catch
// "--dump-ir-before=". A row can only set fields to 1. A switch that also clears a field or
// changes the stop stage has its own branch in options_parse.
constexpr flag_rule kFlagRules[] = {
    {"--dump-ir", &options::emit_ir, nullptr},
    {"--emit-map", &options::emit_map, nullptr},
    {"--emit-mir", &options::emit_mir, nullptr},
    {"--dump-tokens", &options::dump_tokens, nullptr},
    {"--print-pipeline", &options::print_pipeline, nullptr},
    {"--stats", &options::print_stats, nullptr},
    {"--verify-ir", &options::verify_ir, nullptr},
    {"--verify-mir", &options::verify_mir, nullptr},
    {"--verify-machine", &options::verify_mir, nullptr},
    {"--verify-after-each-pass", &options::verify_ir, &options::verify_after_each_pass},
    {"--trace-passes", &options::trace_passes, nullptr},
    {"-g", &options::debug_info, nullptr},
    {"--debug", &options::debug_info, nullptr},
    {"--time-stages", &options::time_stages, nullptr},
    {"-v", &options::verbose, nullptr},
    {"--verbose", &options::verbose, nullptr},
    {"--version", &options::show_version, nullptr},
    {"-h", &options::show_help, nullptr},
    {"--help", &options::show_help, nullptr},
    {"-E", &options::preprocess_only, nullptr},
    {"-Wall", &options::warn_all, nullptr},
    {"-Wextra", &options::warn_extra, nullptr},
    {"-Werror", &options::warnings_as_errors, nullptr},
    {"-pedantic", &options::pedantic, nullptr},
    {"-fno-builtin", &options::no_builtin, nullptr},
};

// Options whose value is the next argument or written directly after the
// name ("-I dir" and "-Idir" add the same entry).
struct list_rule {
  const char* name;
  vector c_options::*list;  // one of the lists of options.c
  const char* missing_diagnostic;
  const char* missing_status;
  u8 macro;                       // 'D' or 'U': the value names a macro, kept in order with the others; else 0
  const char* malformed_diagnostic;  // a macro option's value that names no macro
};

// The joined form is recognised by prefix, so no name here may begin with another row's name. "-I"
// and "-isystem" are distinct because case counts. A future option starting with -I, -D or -U
// would be taken for a joined value unless it is matched earlier.
constexpr list_rule kListRules[] = {
    {"-I", &c_options::include_paths, "missing path after -I", "missing -I argument", 0, nullptr},
    {"-isystem", &c_options::system_include_paths, "missing path after -isystem", "missing -isystem argument", 0,
     nullptr},
    {"-D", &c_options::defines, "missing macro after -D", "missing -D argument", 'D',
     "invalid macro name after -D (a C identifier, as in -DNAME, -DNAME=VALUE or -DNAME(ARGS)=VALUE)"},
    {"-U", &c_options::undefines, "missing macro after -U", "missing -U argument", 'U',
     "invalid macro name after -U (a C identifier, as in -UNAME)"},
};

// A -D value begins with a C identifier followed by nothing, '=' or '(';
// a -U value is one identifier.
bool macro_value_well_formed(const char* value, u8 macro) {
  // Explicit ranges keep the test independent of the locale, which isalpha would not.
  auto ident_start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  // An empty value stops here, because its first character is the NUL.
  if (!ident_start(*value)) return false;
  const char* end = value + 1;
  while (ident_start(*end) || (*end >= '0' && *end <= '9')) ++end;
  // For "NAME=1" the scan ends at '=', which -D accepts and -U refuses. "A-B" ends at '-' and is
  // refused for both. What follows '=' or '(' is not looked at.
  return *end == '\0' || (macro == 'D' && (*end == '=' || *end == '('));
}

// The values of the options that take one after '=', as their messages
// list them.
std::string stage_values_text() { return "(the stages are ir, opt, codegen, object and link)"; }
// The names come from the optimizer, so this message follows its pass list without a change here.
std::string pass_values_text() { return std::string("(the passes are ") + optimizer_pass_names() + ", or all)"; }
std::string standard_values_text() {
  return "(the supported modes are c89/c90, c99, c11, c17/c18 and gnu89/gnu90, gnu99, gnu11, gnu17/gnu18)";
}

// Options whose value follows an '=' in the same argument. Given alone
// (--stop-after ir would take ir for an input) each is refused with the
// form to write and the values it takes.
struct joined_value_rule {
  const char* name;
  const char* form;
  // A function rather than fixed text, because the pass and --crt lists are put together at run
  // time.
  std::string (*values)();
};

constexpr joined_value_rule kJoinedValueRules[] = {
    {"--stop-after", "--stop-after=STAGE", stage_values_text},
    {"--dump-ir-before", "--dump-ir-before=PASS", pass_values_text},
    {"--dump-ir-after", "--dump-ir-after=PASS", pass_values_text},
    {"--crt", "--crt=VALUE", crt_values_text},
    {"-std", "-std=MODE", standard_values_text},
};

// Matches the bare name only: "--crt" finds its rule, while "--crt=ucrt" gives null and goes on to
// the branch that reads the value.
const joined_value_rule* joined_value_rule_named(const char* arg) {
  for (const joined_value_rule& rule : kJoinedValueRules)
    if (equals(arg, rule.name)) return &rule;
  return nullptr;
}

// An archive is an input named by its path: there is no library search,
// so -lNAME and -LDIR name nothing.
bool names_library_search(const char* arg) { return arg[0] == '-' && (arg[1] == 'l' || arg[1] == 'L'); }

// A pass named for the per-pass IR dumps: one of the optimizer's, or all
// of them.
bool dump_filter_known(const char* name) {
  // Tested during parsing, so a misspelt pass is an error rather than a dump that silently never
  // appears.
  return equals(name, "all") || equals(name, "*") || optimizer_has_pass(sv(name));
}

// --dump-ir-before= or --dump-ir-after= naming no pass.
comp_status unknown_dump_pass(comp_status* status, diagnostic_sink* sink, const char* option, const char* name) {
  // For --dump-ir-before=foo the message reads "unknown pass for --dump-ir-before", then the list
  // of passes, then 'foo'.
  const std::string text = std::string("unknown pass for ") + option + " " + pass_values_text();
  return usage_error_naming(status, sink, text.c_str(), name, "unknown pass");
}

// --stop-after=<stage>: stage number, and which emit flag it also sets.
bool apply_stop_after(options* opts, const char* stage) {
  if (equals(stage, "ir") || equals(stage, "frontend")) {
    opts->stop_stage = PIPELINE_STAGE_FRONTEND;
  } else if (equals(stage, "opt") || equals(stage, "optimizer")) {
    opts->stop_stage = PIPELINE_STAGE_OPTIMIZER;
  } else if (equals(stage, "codegen") || equals(stage, "asm")) {
    opts->stop_stage = PIPELINE_STAGE_CODEGEN;
    opts->emit_asm = 1;
  } else if (equals(stage, "object") || equals(stage, "assemble")) {
    opts->stop_stage = PIPELINE_STAGE_OBJECT;
    opts->emit_obj = 1;
  } else if (equals(stage, "link")) {
    opts->stop_stage = PIPELINE_STAGE_LINK;
  } else {
    // Nothing in opts has changed at this point, so the caller can simply report the name.
    return false;
  }
  return true;
}

}  // namespace

// Each turn handles one argument, and a branch that takes a separate value moves i past it. Later
// arguments override earlier ones where they set the same field: with "-c -S" the stop stage is
// code generation. After a failure the record still owns what was stored before it, so it has to
// be disposed all the same.
comp_status options_parse(comp_status* status, options* opts, int argc, char** argv, diagnostic_sink* sink) {
  if (!opts || argc < 0 || (!argv && argc >= 1))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "options_parse");
  comp_status s = comp_status_ok(status);
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    bool has_next = i + 1 < argc;
    // An absent or null next argument reads as "", so *next can be tested without a null check.
    // has_next tells an absent argument from an empty one.
    const char* next = has_next && argv[i + 1] ? argv[i + 1] : "";

    // The exact name has to be tested before the prefix test below, which refuses whatever else
    // starts with -o.
    if (equals(arg, "-o")) {
      if (!has_next || !*next) return usage_error(status, sink, "missing output path after -o", "missing -o argument");
      s = options_set_string(status, &opts->output_path, next);
      ++i;
    } else if (starts_with(arg, "-o")) {
      // "-oprog.exe" is no option of its own: the path is never joined.
      return usage_error_naming(status, sink, "the output path is the argument after -o, as in -o FILE", arg,
                                "joined -o value");
    } else if (equals(arg, "-c")) {
      opts->stop_stage = PIPELINE_STAGE_OBJECT;
      opts->emit_obj = 1;
    } else if (equals(arg, "-S")) {
      opts->stop_stage = PIPELINE_STAGE_CODEGEN;
      opts->emit_asm = 1;
    } else if (equals(arg, "-fsyntax-only") || equals(arg, "--syntax-only")) {
      opts->stop_stage = PIPELINE_STAGE_FRONTEND;
      // Clearing the flags undoes an earlier -c or -S, so "-c -fsyntax-only" asks for no object.
      // In the opposite order -c sets both the flag and the stage again.
      opts->emit_asm = 0;
      opts->emit_obj = 0;
    } else if (starts_with(arg, "--stop-after=")) {
      const char* stage = arg + std::strlen("--stop-after=");
      // Nothing after the '=' gives an empty stage, which matches no name and is reported like an
      // unknown one.
      if (!apply_stop_after(opts, stage)) {
        const std::string text = "unknown --stop-after stage " + stage_values_text();
        return usage_error_naming(status, sink, text.c_str(), stage, "unknown --stop-after stage");
      }
    } else if (equals(arg, "--emit-ast") || equals(arg, "--dump-ast")) {
      // Every front end builds IR straight from the text: there is no AST
      // of any input to write.
      return usage_error_naming(status, sink,
                                "no input has an AST dump: each source is compiled straight to IR, which --emit-ir "
                                "writes",
                                arg, "no AST dump");
    } else if (equals(arg, "--emit-ir")) {
      opts->emit_ir = 1;
      opts->stop_stage = PIPELINE_STAGE_FRONTEND;
    } else if (equals(arg, "--emit-asm")) {
      opts->emit_asm = 1;
      opts->stop_stage = PIPELINE_STAGE_CODEGEN;
    } else if (equals(arg, "--emit-obj")) {
      opts->emit_obj = 1;
      opts->stop_stage = PIPELINE_STAGE_OBJECT;
    } else if (starts_with(arg, "--asm:")) {
      opts->asm_output = 1;
    } else if (starts_with(arg, "--dump-ir-before=")) {
      const char* pass = arg + std::strlen("--dump-ir-before=");
      // Checked before it is stored, so the field only ever receives a name that dump_filter_known
      // accepts.
      if (!dump_filter_known(pass)) return unknown_dump_pass(status, sink, "--dump-ir-before", pass);
      s = options_set_string(status, &opts->dump_ir_before, pass);
    } else if (starts_with(arg, "--dump-ir-after=")) {
      const char* pass = arg + std::strlen("--dump-ir-after=");
      if (!dump_filter_known(pass)) return unknown_dump_pass(status, sink, "--dump-ir-after", pass);
      s = options_set_string(status, &opts->dump_ir_after, pass);
    } else if (equals(arg, "--NoOpt")) {
      // Unlike -O0, this sets a flag of its own: a later -O2 changes opt_level but leaves no_opt
      // at 1.
      opts->no_opt = 1;
      opts->opt_level = 0;
    } else if (arg[0] == '-' && arg[1] == 'O') {
      // The tests stop at the first that fails, so arg[3] is read only once arg[2] is known to be
      // a digit. A bare "-O" fails on the NUL at arg[2], and "-O22" fails at arg[3].
      if (!(arg[2] >= '0' && arg[2] <= '3' && arg[3] == '\0'))
        return usage_error_naming(status, sink, "unknown optimisation level (the levels are -O0, -O1, -O2 and -O3)",
                                  arg, "unknown optimisation level");
      opts->opt_level = static_cast<u32>(arg[2] - '0');
    } else if (equals(arg, "--entry")) {
      if (!has_next || !*next)
        return usage_error(status, sink, "missing entry symbol after --entry", "missing --entry argument");
      s = options_set_string(status, &opts->entry_symbol, next);
      ++i;
    } else if (equals(arg, "--no-default-crt")) {
      opts->default_crt_imports = 0;
      // Tells a "none" chosen by this switch from one written as --crt=none. A later --crt= clears
      // it.
      opts->crt_by_no_default_crt = 1;
      s = options_set_string(status, &opts->crt_mode, "none");
    } else if (const joined_value_rule* rule = joined_value_rule_named(arg)) {
      const std::string text = std::string("option needs its value after '=', as in ") + rule->form + " " +
                               rule->values();
      return usage_error_naming(status, sink, text.c_str(), arg, "missing option value");
    } else if (starts_with(arg, "--crt=")) {
      const char* mode = arg + std::strlen("--crt=");
      const char* dll = nullptr;
      if (!options_crt_dll(sv(mode), &dll)) {
        const std::string text = "unknown --crt value " + crt_values_text();
        return usage_error_naming(status, sink, text.c_str(), mode, "unknown --crt value");
      }
      // Only the presence of a DLL is kept here. The mode is stored as written, so options_crt_dll
      // can give the name again from it, and the pointer into argv is not held.
      opts->default_crt_imports = dll ? 1 : 0;
      opts->crt_by_no_default_crt = 0;
      s = options_set_string(status, &opts->crt_mode, mode);
    } else if (equals(arg, "--target")) {
      // An empty triple is let through here and refused by options_validate.
      if (!has_next)
        return usage_error(status, sink, "missing target triple after --target", "missing --target argument");
      s = options_set_string(status, &opts->target_triple, next);
      ++i;
    } else if (starts_with(arg, "-std=")) {
      // Stored without a check: options_validate looks only at the mode that is left at the end,
      // so "-std=x -std=c11" is accepted as c11.
      s = options_set_string(status, &opts->c.c_standard, arg + std::strlen("-std="));
    } else if (equals(arg, "-ffreestanding")) {
      // hosted and freestanding are set as a pair, so they stay opposite and the later switch
      // wins.
      opts->c.freestanding = 1;
      opts->c.hosted = 0;
    } else if (equals(arg, "-fhosted")) {
      opts->c.hosted = 1;
      opts->c.freestanding = 0;
    } else {
      // What no branch above took is tried against the switches, then the list options. If neither
      // matches, it is an unknown option or an input.
      bool matched = false;
      for (const flag_rule& rule : kFlagRules) {
        if (!equals(arg, rule.name)) continue;
        opts->*rule.field = 1;
        if (rule.second_field) opts->*rule.second_field = 1;
        matched = true;
        break;
      }
      for (const list_rule& rule : kListRules) {
        if (matched) break;
        // For "-Idir" the name length is 2, so the value starts at "dir". For "-I dir" the value
        // is the next argument, taken as it stands even when it begins with a dash.
        u64 name_length = std::strlen(rule.name);
        const char* value = nullptr;
        if (equals(arg, rule.name)) {
          // An empty path or macro names nothing.
          if (!has_next || !*next) return usage_error(status, sink, rule.missing_diagnostic, rule.missing_status);
          value = next;
          ++i;
        } else if (starts_with(arg, rule.name) && arg[name_length] != '\0') {
          value = arg + name_length;
        } else {
          continue;
        }
        matched = true;
        // Checked before anything is stored, so a malformed macro enters neither its list nor
        // macro_order.
        if (rule.macro && !macro_value_well_formed(value, rule.macro)) {
          // Rebuilt in the joined form, so "-D 9X" is reported as '-D9X' and the message shows the
          // option together with its value.
          const std::string written = std::string(rule.name) + value;
          return usage_error_naming(status, sink, rule.malformed_diagnostic, written.c_str(), "invalid macro name");
        }
        // For "-DA -UA -DB" the defines are A and B, the undefines A, and macro_order holds D, U,
        // D. Only that order shows that A was undefined after it was defined, so each push to a
        // macro list needs its matching byte.
        s = options_push_string(status, &(opts->c.*rule.list), sv(value), rule.name);
        // -D and -U apply in the order they were given.
        if (rule.macro && comp_status_is_ok(&s)) s = vector_push(status, &opts->c.macro_order, &rule.macro);
      }
      if (!matched) {
        // Tested before the general case below, so that -lm gets an explanation instead of
        // "unknown command-line option".
        if (names_library_search(arg))
          return usage_error_naming(status, sink,
                                    "libraries are not searched for: an archive is named by its path among the inputs "
                                    "(dir/libname.a or dir/name.lib)",
                                    arg, "library search option");
        // A lone "-" is not an option and goes on to the inputs.
        if (arg[0] == '-' && arg[1] != '\0')
          return usage_error_naming(status, sink, "unknown command-line option", arg, "unknown option");
        s = options_push_input(status, opts, arg);
      }
    }
    // Branches that only set fields leave s as it was, and that is ok, since a failed turn ends
    // the loop here.
    if (!comp_status_is_ok(&s)) return s;
  }
  return comp_status_ok(status);
}

// Runs on the finished record and returns at the first problem. The checks on "-o -" compare the
// stop stage by order, so they rely on object and link being numbered after the text stages. -E is
// exempt whatever the stage, because it writes text.
comp_status options_validate(comp_status* status, const options* opts, diagnostic_sink* sink) {
  if (!opts) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "options_validate");
  // The sink is optional here, unlike in options_parse: without one, the status text alone carries
  // the error.
  auto fail = [&](const char* diagnostic_text, const char* status_text) {
    if (sink) {
      KX_TRY(options_emit_error(status, sink, diagnostic_text));
    }
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, status_text);
  };
  if (opts->inputs.count == 0) {
    // With no inputs, --print-pipeline returns here, before the target, standard and output path
    // are looked at.
    if (opts->print_pipeline) return comp_status_ok(status);
    return fail("no input files were provided (korvex --help lists the options)", "no input files");
  }
  if (opts->target_triple.length == 0) return fail("target triple cannot be empty", "empty target triple");
  if (!options_c_standard_supported(opts->c.c_standard)) {
    // The mode is named last, as written after "-std=".
    const string_view mode = opts->c.c_standard;
    // The mode is printed with an explicit length because a view carries its own, and a null one
    // is replaced by empty text.
    if (sink)
      KX_TRY(diagnostic_emit_error(status, sink, 0, text_span{0, 0, 0}, "driver/options",
                                   "unsupported -std mode %s '%.*s'", standard_values_text().c_str(),
                                   static_cast<int>(mode.length), mode.data ? mode.data : ""));
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unsupported C standard mode");
  }
  // "-o -" sends text to standard output (-E, -S, the IR); an object or an
  // image is no text for a terminal or a pipe.
  if (output_file_is_standard_output(opts->output_path) && !opts->preprocess_only &&
      opts->stop_stage >= PIPELINE_STAGE_OBJECT)
    return opts->stop_stage == PIPELINE_STAGE_OBJECT
               ? fail("cannot write an object file to standard output '-'", "object to standard output")
               : fail("cannot write an executable or DLL to standard output '-'", "image to standard output");
  // A path ending in a separator names a folder: refused before any folder
  // on it is made.
  if (const string_view out = opts->output_path;
      out.length > 0 && (out.data[out.length - 1] == '/' || out.data[out.length - 1] == '\\')) {
    // An unset output path has length 0 and does not get here, while "out/" and "out\" do.
    if (sink)
      KX_TRY(diagnostic_emit_error(status, sink, 0, text_span{0, 0, 0}, "driver/options",
                                   "-o names a folder, not a file '%.*s'", static_cast<int>(out.length), out.data));
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "output path names a folder");
  }
  return comp_status_ok(status);
}

void options_print_usage(std::FILE* out) {
  static const char* const kLines[] = {
      "Usage: korvex [options] <input files>\n",
      "Options:",
      "  -o <file>          Set output file path",
      "  -c                 Compile only (produce object file)",
      "  -S                 Stop after code generation (produce assembly)",
      "  -fsyntax-only, --syntax-only  Stop after frontend IR validation",
      "  --stop-after=<ir|opt|codegen|object|link>  Stop after selected stage",
      "  --emit-ast, --dump-ast   Refused: no input has an AST dump (--emit-ir writes the IR)",
      "  --emit-ir          Stop after frontend and emit IR text",
      "  --dump-ir          Emit sidecar IR dump and continue",
      "  --emit-asm         Emit assembly dump",
      "  --emit-obj         Emit object file",
      "  --emit-map         Accepted, produces nothing (no map file is written)",
      "  --emit-mir         With -S or --emit-asm: write the machine IR instead of the assembly",
      "  --asm:<path>       Accepted, produces nothing (-S writes the assembly)",
      "  --target <triple>  Set target triple",
      "  --entry <symbol>   Set entry point symbol",
      nullptr,  // --crt=, from the table of its values
      "  --no-default-crt   Disable automatic CRT default imports",
      "  -O0, -O1, -O2, -O3 Optimization level",
      "  --NoOpt            Disable all optimizations",
      "  -v, --verbose      Enable verbose output",
      "  --version          Print version information",
      "  -E                 Preprocess C input only",
      "  -std=<mode>        Select the C standard: c89/c90, c99, c11, c17/c18, gnu*",
      "  -I <path>          Add C include path",
      "  -isystem <path>    Add C system include path",
      "  -DNAME[=VALUE]     Define C preprocessor macro",
      "  -UNAME             Undefine C preprocessor macro",
      "  -Wall/-Wextra/-Werror/-pedantic  Accepted, change nothing",
      "  -ffreestanding     Freestanding C mode (__STDC_HOSTED__ is 0)",
      "  -fhosted           Hosted C mode",
      "  -fno-builtin       Accepted, changes nothing",
      "  -g, --debug        Accepted, produces nothing (no debug information)",
      "  --time-stages      Print the total compile time to stderr",
      "  --dump-tokens      Accepted, produces nothing (no token dump)",
      "  --verify-ir        Verify IR after frontend and optimization",
      "  --verify-mir, --verify-machine  Verify machine IR after backend lowering",
      "  --verify-after-each-pass  Verify IR after each middle-end pass, and machine IR after code generation",
      "  --print-pipeline   Print the optimizer's pass list for the -O level, then stop (compiles nothing)",
      "  --trace-passes     Trace middle-end pass execution to stderr",
      "  --dump-ir-before=<pass|all>  Dump IR before selected middle-end pass(es)",
      "  --dump-ir-after=<pass|all>   Dump IR after selected middle-end pass(es)",
      "  --stats            Print compact IR/MIR statistics",
      "  -h, --help         Print this help message",
  };
  // The null entry marks where the generated --crt= line goes, so the table must hold just that
  // one. The string built for it lasts until the fprintf call ends. The usage line has a newline
  // of its own, which leaves a blank line below it.
  for (const char* line : kLines) std::fprintf(out, "%s\n", line ? line : crt_usage_line().c_str());
}

}  // namespace korvex
