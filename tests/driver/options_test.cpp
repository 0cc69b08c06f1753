/*
 * Feeds argument lists to the option parser and checks the fields, the status and the diagnostics
 * that come out. A `parsed` object prepares an arena, a sink and an options record, parses once,
 * and holds the results for the test to read. Parsing and validation are separate steps: an empty
 * command line parses well, and options_validate is what refuses it for lack of inputs. Most cases
 * sit in tables whose rows give the arguments and the expected result.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "test_status.h"

namespace korvex {
namespace {

// A view with null data becomes "<null>", so a comparison can tell it from an empty string.
std::string str(string_view v) { return v.data ? std::string(v.data, v.length) : std::string("<null>"); }

// The vector does not carry its element type, so this may be used only on vectors that hold
// string_view.
std::vector<std::string> list(const vector& v) {
  std::vector<std::string> out;
  for (u64 i = 0; i < v.count; ++i) out.push_back(str(*vector_get<string_view>(&v, i)));
  return out;
}

// Parses one command line (program name added) into a fresh record.
struct parsed {
  arena a{};
  diagnostic_sink sink{};
  options opts{};
  // Kept for the test to judge and not checked in the constructor, as some tests expect the parse
  // to fail.
  comp_status status{};

  // Taken by value because the program name is inserted and the parser wants writable char
  // pointers. The strings end with this constructor while tests read opts later, so the tests
  // depend on the parser keeping no pointers into argv.
  explicit parsed(std::vector<std::string> args) {
    comp_status s{};
    EXPECT_OK(arena_init(&s, &a, 4096));
    EXPECT_OK(diagnostic_sink_init(&s, &sink, &a));
    EXPECT_OK(options_init(&s, &opts, &a));
    args.insert(args.begin(), "korvex");
    // Filled only after the insert above, which may move the strings and leave earlier pointers
    // stale. There is no closing null pointer as main would get, so the parser has to go by the
    // count.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    status = options_parse(&status, &opts, static_cast<int>(argv.size()), argv.data(), &sink);
  }
  ~parsed() {
    // Released in the reverse of the order of set-up, the arena last because the other two were
    // initialised with it.
    options_dispose(&opts);
    diagnostic_dispose(&sink);
    arena_dispose(&a);
  }
};

TEST(DriverOptions, Defaults) {
  parsed p({});
  ASSERT_TRUE(comp_status_is_ok(&p.status));
  // The same stage as --stop-after=link sets: without options the run goes all the way.
  EXPECT_EQ(p.opts.stop_stage, 7u);
  EXPECT_EQ(p.opts.opt_level, 0u);
  EXPECT_EQ(str(p.opts.target_triple), "x86_64-w64-windows-gnu");
  EXPECT_EQ(str(p.opts.c.c_standard), "c17");
  EXPECT_EQ(str(p.opts.crt_mode), "auto");
  EXPECT_EQ(p.opts.default_crt_imports, 1);
  EXPECT_EQ(p.opts.c.hosted, 1);
  EXPECT_EQ(p.opts.c.freestanding, 0);
  EXPECT_EQ(p.opts.output_path.length, 0u);
  EXPECT_EQ(p.opts.inputs.count, 0u);
  EXPECT_EQ(p.sink.records.count, 0u);
}

TEST(DriverOptions, StageOptionsCombineFieldByField) {
  // The last option that sets a stage wins, while the emit flags mostly add up: `-c -S` stops at 5
  // but keeps emit_obj from -c. The syntax-only option is the exception, as it clears the emit_asm
  // that an earlier -S set, yet leaves emit_ir alone.
  struct {
    std::vector<std::string> args;
    u32 stage;
    u8 emit_ir, emit_asm, emit_obj;
  } cases[] = {
      {{"-c"}, 6, 0, 0, 1},
      {{"-S"}, 5, 0, 1, 0},
      {{"-c", "-S"}, 5, 0, 1, 1},
      {{"--emit-asm", "-c"}, 6, 0, 1, 1},
      {{"-fsyntax-only", "--emit-ir"}, 3, 1, 0, 0},
      {{"--emit-ir", "-fsyntax-only"}, 3, 1, 0, 0},
      {{"-S", "--syntax-only"}, 3, 0, 0, 0},
      {{"--dump-ir"}, 7, 1, 0, 0},
      {{"--emit-obj"}, 6, 0, 0, 1},
      {{"--stop-after=ir"}, 3, 0, 0, 0},
      {{"--stop-after=frontend"}, 3, 0, 0, 0},
      {{"--stop-after=opt"}, 4, 0, 0, 0},
      {{"--stop-after=optimizer"}, 4, 0, 0, 0},
      {{"--stop-after=codegen"}, 5, 0, 1, 0},
      {{"--stop-after=asm"}, 5, 0, 1, 0},
      {{"--stop-after=object"}, 6, 0, 0, 1},
      {{"--stop-after=assemble"}, 6, 0, 0, 1},
      {{"-c", "--stop-after=link"}, 7, 0, 0, 1},
  };
  for (const auto& c : cases) {
    parsed p(c.args);
    // The failure text names only the first argument, so the three rows that begin with -c look
    // alike in it.
    ASSERT_TRUE(comp_status_is_ok(&p.status)) << c.args[0];
    EXPECT_EQ(p.opts.stop_stage, c.stage) << c.args[0];
    EXPECT_EQ(p.opts.emit_ir, c.emit_ir) << c.args[0];
    EXPECT_EQ(p.opts.emit_asm, c.emit_asm) << c.args[0];
    EXPECT_EQ(p.opts.emit_obj, c.emit_obj) << c.args[0];
  }
}

TEST(DriverOptions, OptimisationAndCrtPolicy) {
  {
    parsed p({"--NoOpt", "-O2"});
    EXPECT_EQ(p.opts.no_opt, 1);
    EXPECT_EQ(p.opts.opt_level, 2u);
  }
  {
    // Order matters: --NoOpt puts the level back to 0, but a later -O raises the level again
    // without clearing no_opt, as the case above shows.
    parsed p({"-O3", "--NoOpt"});
    EXPECT_EQ(p.opts.no_opt, 1);
    EXPECT_EQ(p.opts.opt_level, 0u);
  }
  // The last CRT option decides both fields together. The .dll ending is matched without regard to
  // case, and the value is kept as spelled.
  struct {
    std::vector<std::string> args;
    u8 imports;
    const char* mode;
  } crt[] = {
      {{"--no-default-crt"}, 0, "none"},
      {{"--crt=none"}, 0, "none"},
      {{"--no-default-crt", "--crt=msvcrt"}, 1, "msvcrt"},
      {{"--crt=msvcrt", "--no-default-crt"}, 0, "none"},
      {{"--crt=my.dll"}, 1, "my.dll"},
      {{"--crt=MY.Dll"}, 1, "MY.Dll"},
  };
  for (const auto& c : crt) {
    parsed p(c.args);
    ASSERT_TRUE(comp_status_is_ok(&p.status)) << c.args[0];
    EXPECT_EQ(p.opts.default_crt_imports, c.imports) << c.args[0];
    EXPECT_EQ(str(p.opts.crt_mode), c.mode) << c.args[0];
  }
  // Any other value is a usage error naming it; the mode stays the default.
  for (const char* value : {"--crt=", "--crt=NONE", "--crt=MSVCRT", "--crt=bogus", "--crt=.dll", "--crt=crt.so"}) {
    // Named values do match by case, so NONE and MSVCRT fail, and .dll alone fails for want of a
    // name before the ending.
    parsed p({value});
    EXPECT_EQ(p.status.code, 2u) << value;
    EXPECT_EQ(str(p.status.message), "unknown --crt value") << value;
    EXPECT_EQ(str(p.opts.crt_mode), "auto") << value;
  }
}

// The help's --crt line lists every named value the parser takes, and only
// those: each value listed parses, and the default value is among them.
TEST(DriverOptions, HelpListsEveryCrtValue) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  options_print_usage(out);
  // C requires a repositioning call between writing a stream and reading it; this one also goes
  // back to the start.
  std::rewind(out);
  std::string line;
  for (char buffer[512]; std::fgets(buffer, sizeof buffer, out);)
    if (std::string(buffer).starts_with("  --crt=<")) line = buffer;
  std::fclose(out);
  // Must stop the test here: substr at position 9 of an empty line would throw.
  ASSERT_FALSE(line.empty());
  // Takes what stands between the angle brackets. For "  --crt=<a|b>" the closing bracket is at
  // index 12 and the prefix is 9 long, which leaves the 3 characters "a|b".
  const std::string values = line.substr(std::strlen("  --crt=<"), line.find('>') - std::strlen("  --crt=<"));
  std::vector<std::string> listed;
  // Splits at the bars. With "a|b" the starts are 0 and 2; the last piece finds no bar, so bar
  // becomes 3 and start 4, which ends the loop.
  for (size_t start = 0; start <= values.size();) {
    size_t bar = values.find('|', start);
    if (bar == std::string::npos) bar = values.size();
    listed.push_back(values.substr(start, bar - start));
    start = bar + 1;
  }
  // The order counts too. The entry name.dll stands for a file name, and parses as it is because
  // it ends in .dll.
  EXPECT_EQ(listed, (std::vector<std::string>{"auto", "ucrt", "ucrtbase", "msvcrt", "none", "name.dll"}));
  for (const std::string& value : listed) {
    parsed p({"--crt=" + value});
    EXPECT_TRUE(comp_status_is_ok(&p.status)) << value;
  }
}

TEST(DriverOptions, ValuesListsAndInputs) {
  // Mixes joined and separate values, such as -Iinc and -I -dash, which must land in the same list
  // in command-line order. A lone - is an input, not an option.
  parsed p({"-o", "-weird", "a.c", "-Iinc", "-I", "-dash", "-isystem", "sys", "-isystemsys2", "-DX=1", "-D", "Y",
            "-UZ", "-U", "W", "--entry", "start", "--target", "amd64-windows", "-std=gnu99", "-", "b.bas",
            "--dump-ir-before=all", "--dump-ir-after=sroa-light", "--asm:ignored.asm", "-ffreestanding"});
  ASSERT_TRUE(comp_status_is_ok(&p.status));
  EXPECT_EQ(str(p.opts.output_path), "-weird");  // a separate value is taken whatever it looks like
  EXPECT_EQ(list(p.opts.inputs), (std::vector<std::string>{"a.c", "-", "b.bas"}));
  EXPECT_EQ(list(p.opts.c.include_paths), (std::vector<std::string>{"inc", "-dash"}));
  EXPECT_EQ(list(p.opts.c.system_include_paths), (std::vector<std::string>{"sys", "sys2"}));
  EXPECT_EQ(list(p.opts.c.defines), (std::vector<std::string>{"X=1", "Y"}));
  EXPECT_EQ(list(p.opts.c.undefines), (std::vector<std::string>{"Z", "W"}));
  EXPECT_EQ(str(p.opts.entry_symbol), "start");
  EXPECT_EQ(str(p.opts.target_triple), "amd64-windows");
  EXPECT_EQ(str(p.opts.c.c_standard), "gnu99");
  EXPECT_EQ(str(p.opts.dump_ir_before), "all");
  EXPECT_EQ(str(p.opts.dump_ir_after), "sroa-light");
  EXPECT_EQ(p.opts.asm_output, 1);
  EXPECT_EQ(p.opts.c.freestanding, 1);
  EXPECT_EQ(p.opts.c.hosted, 0);
}

TEST(DriverOptions, Switches) {
  parsed p({"--emit-map", "--emit-mir", "--dump-tokens", "--print-pipeline", "--stats", "--verify-machine",
            "--verify-after-each-pass", "--trace-passes", "--debug", "--time-stages", "--verbose", "--version",
            "--help", "-E", "-Wall", "-Wextra", "-Werror", "-pedantic", "-fno-builtin", "-ffreestanding",
            "-fhosted"});
  ASSERT_TRUE(comp_status_is_ok(&p.status));
  const options& o = p.opts;
  // The arguments have no switch named after verify_ir, yet it must be 1: one of the others turns
  // it on too. In the arguments -fhosted follows -ffreestanding, and the later one wins.
  for (u8 flag : {o.emit_map, o.emit_mir, o.dump_tokens, o.print_pipeline, o.print_stats, o.verify_mir, o.verify_ir,
                  o.verify_after_each_pass, o.trace_passes, o.debug_info, o.time_stages, o.verbose, o.show_version,
                  o.show_help, o.preprocess_only, o.warn_all, o.warn_extra, o.warnings_as_errors, o.pedantic,
                  o.no_builtin, o.c.hosted})
    EXPECT_EQ(flag, 1);
  EXPECT_EQ(o.c.freestanding, 0);
}

TEST(DriverOptions, ParseErrorStopsAtFirstAndKeepsEarlierFields) {
  // -Q ends the parse, so -O3 and b.c are never read: the level stays 2 and only a.c is an input.
  parsed p({"-O2", "a.c", "-Q", "-O3", "b.c"});
  EXPECT_EQ(p.status.code, 2u);
  EXPECT_EQ(str(p.status.message), "unknown option");
  EXPECT_EQ(p.opts.opt_level, 2u);
  EXPECT_EQ(p.opts.inputs.count, 1u);
  ASSERT_EQ(p.sink.records.count, 1u);
  const diagnostic* d = vector_get<diagnostic>(&p.sink.records, 0);
  // The status carries a fixed text, and the diagnostic is where the offending option is named.
  EXPECT_EQ(str(d->message), "unknown command-line option '-Q'");
  EXPECT_EQ(str(d->category), "driver/options");
  EXPECT_EQ(d->severity, 2u);
  EXPECT_EQ(d->span.file_id, 0u);
}

// Validation checks inputs first, then the triple, then the standard, and stops at the first
// failure. The row with both an empty triple and a bad standard therefore reports only the triple,
// with one diagnostic.
TEST(DriverOptions, ValidationOrderAndStatusTexts) {
  struct {
    std::vector<std::string> args;
    const char* status_text;  // null: valid
  } cases[] = {
      {{}, "no input files"},
      {{"--print-pipeline"}, nullptr},
      {{"--print-pipeline", "-std=bad", "--target", ""}, nullptr},  // no inputs: later checks skipped
      {{"a.c", "--target", "", "-std=bad"}, "empty target triple"},
      {{"a.c", "-std=bad"}, "unsupported C standard mode"},
      {{"a.c", "-std=c18"}, nullptr},
      {{"a.c", "-std=ansi"}, nullptr},
      {{"a.c", "--target", "anything-at-all"}, nullptr},  // the triple itself is checked later
  };
  for (const auto& c : cases) {
    parsed p(c.args);
    // No argument is printed on failure here, because the first row has none and args[0] would be
    // out of range.
    ASSERT_TRUE(comp_status_is_ok(&p.status));
    comp_status s{};
    s = options_validate(&s, &p.opts, &p.sink);
    if (!c.status_text) {
      EXPECT_TRUE(comp_status_is_ok(&s));
      EXPECT_EQ(p.sink.records.count, 0u);
    } else {
      EXPECT_EQ(s.code, 2u);
      EXPECT_EQ(str(s.message), c.status_text);
      EXPECT_EQ(p.sink.records.count, 1u);
    }
  }
  // Without a sink the status alone reports the failure.
  parsed p({});
  comp_status s{};
  s = options_validate(&s, &p.opts, nullptr);
  EXPECT_EQ(s.code, 2u);
}

TEST(DriverOptions, SupportedStandards) {
  for (const char* mode : {"c89", "c90", "ansi", "gnu89", "gnu90", "c99", "gnu99", "c11", "gnu11", "c17", "c18",
                           "gnu17", "gnu18"})
    EXPECT_TRUE(options_c_standard_supported(sv(mode))) << mode;
  // The match is exact: upper case or a trailing space is enough to be refused.
  for (const char* mode : {"", "c2x", "c23", "C99", "gnu2x", "c17 ", "c++17"})
    EXPECT_FALSE(options_c_standard_supported(sv(mode))) << mode;
  EXPECT_FALSE(options_c_standard_supported(string_view{nullptr, 0}));
}

TEST(DriverOptions, ArgumentChecks) {
  comp_status s{};
  EXPECT_EQ(options_init(&s, nullptr, nullptr).code, 2u);
  EXPECT_EQ(options_parse(&s, nullptr, 0, nullptr, nullptr).code, 2u);
  // Never passed to options_init, so the parser has to refuse a negative count, or a count of 1
  // with null argv, on the arguments alone.
  options o{};
  EXPECT_EQ(options_parse(&s, &o, -1, nullptr, nullptr).code, 2u);
  EXPECT_EQ(options_parse(&s, &o, 1, nullptr, nullptr).code, 2u);
  EXPECT_EQ(options_validate(&s, nullptr, nullptr).code, 2u);
  EXPECT_EQ(options_emit_error(&s, nullptr, "x").code, 2u);
  options_dispose(nullptr);
  // The two kinds of null are not treated alike: an empty view equals a null C string, but a view
  // with null data does not equal "".
  EXPECT_TRUE(options_sv_eq_cstr(sv(""), nullptr));
  EXPECT_FALSE(options_sv_eq_cstr(string_view{nullptr, 0}, ""));
}

}  // namespace
}  // namespace korvex
