// File-system and serial-port statements.
#include "pb_lib_test_support.h"

namespace korvex::test {
namespace {

using PbLibFs = PbLibCaseFixture;
using calls = std::vector<std::string>;

// Each row holds a statement, the runtime calls expected from it in order, and either the expected
// call with its argument values or nullptr where the row gives no such text. The bare MKDIR row
// expects an empty call list. NAME and PLAY WAVE are repeated in lower case or with tabs, because
// keywords must match in either case and across any mix of blanks and tabs.
TEST_F(PbLibFs, StatementsAndTheirCalls) {
  const pb_lib_case cases[] = {
      {"MKDIR", {}, nullptr},
      {"MKDIR \"d\"", {"bestof_mkdir"}, "bestof_mkdir(\"d\")"},
      {"KILL f", {"bestof_kill"}, "bestof_kill(\"F\")"},
      {"CHDIR \"c\"", {"bestof_chdir"}, nullptr},
      {"RMDIR \"c\"", {"bestof_rmdir"}, nullptr},
      {"PLAY WAVE \"a.wav\"", {"bestof_play_wave"}, nullptr},
      {"CHDRIVE \"c\"", {"bestof_chdrive"}, nullptr},
      {"FILECOPY \"a\", g", {"bestof_filecopy"}, "bestof_filecopy(\"a\", \"G\")"},
      {"NAME f AS g", {"bestof_name"}, nullptr},
      {"name f as g", {"bestof_name"}, nullptr},
      {"NAME f\tAS\tg", {"bestof_name"}, nullptr},
      {"PLAY \t WAVE \"a.wav\"", {"bestof_play_wave"}, nullptr},
  };
  // The variables hold upper-case texts that differ from their own names, so an argument shows
  // whether the value or the name was passed: KILL f must give bestof_kill("F"). FILECOPY "a", g
  // mixes a literal with a variable and must give "a", "G" in the order written.
  check_lowered("DIM f AS STRING\nDIM g AS STRING\n@let f = \"F\"\n@let g = \"G\"\n", cases);
}

// FILECOPY without both its names would copy nothing: refused, naming the
// form and what was written.
TEST_F(PbLibFs, FilecopyWithoutItsTwoNamesIsReported) {
  // The message ends with the operands just as they were written, stray comma included. The rows
  // leave out the target, leave it out after its comma, and leave out the source.
  check_reported("DIM f AS STRING\n", {
                                          {"FILECOPY f", "FILECOPY requires source, target 'f'"},
                                          {"FILECOPY f,", "FILECOPY requires source, target 'f,'"},
                                          {"FILECOPY , f", "FILECOPY requires source, target ', f'"},
                                      });
}

// NAME without its two names around AS is reported, not dropped: a line
// such as name = "x" would otherwise vanish without a word.
TEST_F(PbLibFs, NameWithoutItsTwoNamesIsReported) {
  // All five rows expect the same text, with no operands quoted. The last two look like
  // assignments to a variable called name, yet the leading word makes them NAME statements in
  // either case.
  check_reported("DIM f AS STRING\nDIM g AS STRING\n", {
                                                            {"NAME", "NAME: expected old name AS new name"},
                                                            {"NAME f AS", "NAME: expected old name AS new name"},
                                                            {"NAME AS g", "NAME: expected old name AS new name"},
                                                            {"NAME = 5", "NAME: expected old name AS new name"},
                                                            {"name = \"x\"", "NAME: expected old name AS new name"},
                                                        });
}

// FILESCAN would store its count nowhere: refused at its line, whatever its
// operands.
TEST_F(PbLibFs, FilescanIsRefused) {
  // The rows vary the kind and number of operands, a literal, a variable with a number, and a lone
  // number, and the message must not change with them.
  check_reported("DIM f AS STRING\n", {
                                          {"FILESCAN \"*.txt\"", "FILESCAN is not supported: it stores its result nowhere"},
                                          {"FILESCAN f, 2", "FILESCAN is not supported: it stores its result nowhere"},
                                          {"FILESCAN 5", "FILESCAN is not supported: it stores its result nowhere"},
                                      });
}

// The # before a handle is optional: CLOSE #1 passes 1 and CLOSE 7 passes 7. SEND measures its
// text first, so bestof_strlen comes before bestof_comm_send and "AT" arrives with length 2. SET
// needs exactly five values: four are reported as missing one, six as unexpected text.
TEST_F(PbLibFs, CommStatementsUseSimpleOperands) {
  const pb_lib_case cases[] = {
      {"COMM OPEN \"COM1\"", {"bestof_comm_open"}, "bestof_comm_open(\"COM1\")"},
      {"COMM OPEN \"COM1\" AS #1", {"bestof_comm_open"}, nullptr},
      {"COMM CLOSE #1", {"bestof_comm_close"}, "bestof_comm_close(1)"},
      {"COMM CLOSE 7", {"bestof_comm_close"}, "bestof_comm_close(7)"},
      {"COMM SET 3, 9600, 8, 0, 1", {"bestof_comm_set"}, "bestof_comm_set(3, 9600, 8, 0, 1)"},
      {"comm send 3, \"AT\"", {"bestof_strlen", "bestof_comm_send"}, "bestof_comm_send(3, \"AT\", 2)"},
      {"COMM RECV 3, 10", {"bestof_comm_recv"}, "bestof_comm_recv(3, 10)"},
  };
  // The declarations are empty because these operands are all literals.
  check_lowered("", cases);
  // A COMM statement short of an operand, or one of no known word, would
  // open, set or send nothing.
  check_reported("", {
                         {"COMM SET 3, 9600, 8, 0", "COMM SET requires handle and four settings '3, 9600, 8, 0'"},
                         {"COMM SEND 3", "COMM SEND requires handle, text '3'"},
                         {"COMM RECV 3,", "COMM RECV requires handle, count '3,'"},
                         {"COMM OPEN", "COMM OPEN requires port"},
                         {"COMM CLOSE", "COMM CLOSE requires handle"},
                         {"COMM RESET", "COMM takes OPEN, CLOSE, SET, SEND or RECV 'COMM RESET'"},
                         {"COMM", "COMM takes OPEN, CLOSE, SET, SEND or RECV 'COMM'"},
                         {"COMM SET 3, 1, 2, 3, 4, 5", "unexpected text after the expression"},
                         {"COMM SEND 3, 65", "expression must be a text here (STR$ makes a number a text)"},
                         {"COMM RECV 3, 10, buf", "unexpected text after the expression"},
                     });
}

}  // namespace
}  // namespace korvex::test
