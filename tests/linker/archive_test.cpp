// The archive reader on archives made by llvm-ar and on damaged ones.
#include "linker_test_support.h"

#include <algorithm>
#include <ctime>

namespace korvex::test {
namespace {

// Members are added in the order given, which later decides who wins a name defined twice. The
// path is returned even if llvm-ar fails; the failure is then reported with the tool's own output.
std::string make_archive(const std::string& dir, const std::string& name, const std::vector<std::string>& members) {
  std::string path = dir + "/" + name;
  std::vector<std::string> argv{"llvm-ar", "rcs", path};
  argv.insert(argv.end(), members.begin(), members.end());
  command_result r = run_command(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return path;
}

// Loads under the made-up name "crafted.a", which the error checks look for. Standard error is
// captured on success as well, so the output is swallowed unless the caller passes a string for
// it.
int load_archive_bytes(owned_archive& loaded, const std::string& bytes, std::string* error = nullptr) {
  testing::internal::CaptureStderr();
  int result = zoz_archive_load_from_memory(&loaded.archive, "crafted.a", reinterpret_cast<const u8*>(bytes.data()),
                                            bytes.size(), nullptr);
  std::string text = testing::internal::GetCapturedStderr();
  if (error) *error = text;
  return result;
}

// A 60-byte member header for a short name and a size.
std::string member_header(const std::string& name, u64 size) {
  // One byte more than the header, for the terminating null that snprintf writes.
  char header[61];
  // The widths add up to 16 + 12 + 6 + 6 + 8 + 10 = 58, and the backtick and newline make 60. A
  // width pads but does not cut, so a name over 16 characters would shift the fields behind it.
  std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10llu`\n", name.c_str(), "0", "0", "0", "644",
                static_cast<unsigned long long>(size));
  return std::string(header, 60);
}

TEST(Archive, MembersAreIndexedByTheNamesTheyDefineFirstMemberWins) {
  std::string dir = scratch_dir();
  // With ".obj" the name has 31 characters, too many for the 16 of the header field. The source
  // also has a local label and a call to an undefined name, neither of which may be indexed.
  std::string a = assemble(dir, "first_member_with_long_name", R"(
.text
.globl alpha
alpha: ret
.globl shared
shared: ret
static_only: ret
  call undefined_reference
)");
  std::string b = assemble(dir, "b", R"(
.text
.globl beta
beta: ret
.globl shared
shared: ret
)");
  // The order matters: both objects define shared, and the first one listed has to win.
  std::string path = make_archive(dir, "lib.a", {a, b});
  owned_archive loaded;
  ASSERT_EQ(zoz_archive_load(&loaded.archive, path.c_str(), nullptr), 0);
  // Stops here on a wrong count, since the next two lines read members 0 and 1.
  ASSERT_EQ(loaded.archive.members.count, 2u);
  zoz_archive_member* first = *zoz_vector_at<zoz_archive_member*>(&loaded.archive.members, 0);
  zoz_archive_member* second = *zoz_vector_at<zoz_archive_member*>(&loaded.archive.members, 1);
  // The long member name comes through the "//" table.
  EXPECT_EQ(std::string(first->name.data), "first_member_with_long_name.obj");
  // The object carries the archive's path with the member's name in brackets, the form in which
  // messages about a member name it.
  EXPECT_EQ(std::string(first->object.name.data), path + "(first_member_with_long_name.obj)");

  EXPECT_EQ(zoz_archive_member_find_symbol(&loaded.archive, sv("alpha")), first);
  EXPECT_EQ(zoz_archive_member_find_symbol(&loaded.archive, sv("beta")), second);
  EXPECT_EQ(zoz_archive_member_find_symbol(&loaded.archive, sv("shared")), first);
  EXPECT_EQ(zoz_archive_member_find_symbol(&loaded.archive, sv("static_only")), nullptr);
  EXPECT_EQ(zoz_archive_member_find_symbol(&loaded.archive, sv("undefined_reference")), nullptr);
}

TEST(Archive, OddMembersArePaddedAndForeignMembersSkipped) {
  std::string dir = scratch_dir();
  std::string object = read_file(assemble(dir, "o", ".text\n.globl gamma\ngamma: ret\n"));
  std::string bytes = "!<arch>\n";
  // The text ends at offset 8 + 60 + 5 = 73, and headers start at even offsets, so the next one is
  // at 74. A reader that ignored the pad would take the newline as the first byte of the next
  // name.
  bytes += member_header("notes.txt/", 5) + "hello" + "\n";  // 5 bytes, one pad byte
  bytes += member_header("o.obj/", object.size()) + object;
  if (object.size() & 1) bytes += "\n";
  owned_archive loaded;
  ASSERT_EQ(load_archive_bytes(loaded, bytes), 0);
  // The text member is not an object and is left out without failing the load.
  ASSERT_EQ(loaded.archive.members.count, 1u);
  zoz_archive_member* member = zoz_archive_member_find_symbol(&loaded.archive, sv("gamma"));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(std::string(member->name.data), "o.obj");

  owned_archive empty;
  // The signature alone is a valid archive with no members.
  ASSERT_EQ(load_archive_bytes(empty, "!<arch>\n"), 0);
  EXPECT_EQ(empty.archive.members.count, 0u);
  u64 size = 0;
  // The length is passed because a size field has no terminating null. Blanks are accepted on
  // either side of the digits.
  EXPECT_TRUE(zoz_linker_archive_parse_decimal("123       ", 10, &size));
  EXPECT_EQ(size, 123u);
  EXPECT_TRUE(zoz_linker_archive_parse_decimal("   7", 4, &size));
  EXPECT_EQ(size, 7u);
}

TEST(Archive, DamagedArchivesFailWithMessage) {
  std::string dir = scratch_dir();
  std::string object = read_file(assemble(dir, "o", ".text\n.globl gamma\ngamma: ret\n.data\n.quad gamma\n"));
  std::string good = "!<arch>\n" + member_header("o.obj/", object.size()) + object;
  std::string bad_terminator = good;
  // 8 bytes of signature and 58 of fields come before the backtick, which is the byte replaced
  // here.
  bad_terminator[8 + 58] = 'X';
  // The header claims 100 bytes more than the archive has left.
  std::string past_end = "!<arch>\n" + member_header("o.obj/", object.size() + 100) + object;
  // Here the size agrees with the 30 bytes present, so the archive itself is sound. The object cut
  // short is what fails, and the message names the member.
  std::string broken_member = "!<arch>\n" + member_header("o.obj/", 30) + object.substr(0, 30);
  // Long-name references the table cannot answer: none before them, one
  // past its end, one at an empty name. The member would vanish unnamed.
  std::string long_names = member_header("//", 8) + "a.obj/\n\n";
  // The table's 8 bytes are "a.obj/" and its newline at 0 to 6 and a lone newline at 7. So "/0" is
  // a name, "/7" an empty entry and "/8" the first offset past the end. Here there is no table at
  // all.
  std::string no_table = "!<arch>\n" + member_header("/0", object.size()) + object;
  // The signature, the table's header and its 8 bytes come to 8 + 60 + 8 = 76, the offset that the
  // messages give for this member.
  std::string past_table = "!<arch>\n" + long_names + member_header("/8", object.size()) + object;
  std::string empty_name = "!<arch>\n" + long_names + member_header("/7", object.size()) + object;
  // Only "/", "//" and "/SYM64/" are special: any other field that starts
  // with a slash is a long-name reference, and one that is not a number is
  // malformed, not a symbol index to pass over.
  auto with_field = [&](const std::string& field) {
    return "!<arch>\n" + long_names + member_header(field, object.size()) + object;
  };
  // The object member with another text in its size field.
  auto with_size = [&](const std::string& field) {
    std::string bytes = good;
    // The size field starts at 16 + 12 + 6 + 6 + 8 = 48 in the header. The text is filled with
    // blanks and cut to 10 characters, so the bytes behind it keep their place: "12x" becomes
    // "12x" and seven blanks.
    bytes.replace(8 + 48, 10, (field + std::string(10, ' ')).substr(0, 10));
    return bytes;
  };
  struct row {
    const char* what;
    std::string bytes;
    // A part of the error text, enough to tell this damage from the others.
    const char* message;
  };
  std::vector<row> rows = {
      {"wrong signature", "!<arhc>\n", "signature"},
      {"short file", "!<a", "signature"},
      {"bad header terminator", bad_terminator, "terminator"},
      {"member past the end", past_end, "past the end"},
      {"truncated trailing header", good + "garbage", "truncated member header"},
      {"malformed object member", broken_member, "crafted.a(o.obj)"},
      {"long name without a table", no_table, "member at offset 8 ('/0') refers to no name of the long-name table"},
      {"long name past the table", past_table, "member at offset 76 ('/8') refers to no name"},
      {"long name at an empty entry", empty_name, "member at offset 76 ('/7') refers to no name"},
      {"slash and a word", with_field("/abc"), "member at offset 76 ('/abc') has a malformed long-name reference"},
      {"slash, digits and more", with_field("/0abc"), "('/0abc') has a malformed long-name reference"},
      {"index name with more", with_field("/SYM64/x"), "member at offset 76 ('/SYM64/x') has a malformed long-name"},
      {"a symbol index name in lower case", with_field("/sym64/"), "('/sym64/') has a malformed long-name reference"},
      // The size is a decimal number and nothing else: a field that is not
      // one is named, not read as a size that lands somewhere else.
      {"size with a letter", with_size("12x"), "member at offset 8 has a size that is not a decimal number ('12x')"},
      {"size with a blank between digits", with_size("1 2"),
       "member at offset 8 has a size that is not a decimal number ('1 2')"},
      {"negative size", with_size("-5"), "member at offset 8 has a size that is not a decimal number ('-5')"},
      {"blank size", with_size(""), "member at offset 8 has a size that is not a decimal number ('')"},
      {"size in hexadecimal", with_size("0x1c4"), "member at offset 8 has a size that is not a decimal number ('0x1c4')"},
  };
  // Each row gets a new archive, so nothing carries over from a failed load. Damage of any kind
  // gives result 4, and the text must name the archive as well as the fault.
  for (const row& r : rows) {
    owned_archive loaded;
    std::string error;
    EXPECT_EQ(load_archive_bytes(loaded, r.bytes, &error), 4) << r.what;
    EXPECT_NE(error.find("crafted.a"), std::string::npos) << r.what << ": " << error;
    EXPECT_NE(error.find(r.message), std::string::npos) << r.what << ": " << error;
  }
  owned_archive loaded;
  // The undamaged bytes load, which shows that the rows above fail because of what was changed in
  // them.
  EXPECT_EQ(load_archive_bytes(loaded, good), 0);
  // The special members are passed over, the symbol indexes unread.
  for (const char* special : {"/", "/SYM64/"}) {
    owned_archive index;
    std::string bytes =
        "!<arch>\n" + member_header(special, 4) + std::string(4, '\0') + member_header("o.obj/", object.size()) + object;
    ASSERT_EQ(load_archive_bytes(index, bytes), 0) << special;
    EXPECT_EQ(index.archive.members.count, 1u) << special;
  }
  // The same table answers a reference to its first name.
  owned_archive named;
  ASSERT_EQ(load_archive_bytes(named, "!<arch>\n" + long_names + member_header("/0", object.size()) + object), 0);
  ASSERT_NE(zoz_archive_member_find_symbol(&named.archive, sv("gamma")), nullptr);
  EXPECT_EQ(std::string(zoz_archive_member_find_symbol(&named.archive, sv("gamma"))->name.data), "a.obj");
  // A file that cannot be opened gives 3, apart from the 4 of a damaged one.
  EXPECT_EQ(zoz_archive_load(&loaded.archive, (dir + "/missing.a").c_str(), nullptr), 3);
}

// An archive of `count` members, each defining fNNNNNNN (its number) and
// calling the next number's function, from a template object that
// defines fX000000 and calls fY000000.
std::string chain_archive(const std::string& object, int count) {
  std::string bytes = "!<arch>\n";
  // A member needs 60 bytes of header and at most one pad byte, so 62 is enough and the string
  // does not grow again while it is filled.
  bytes.reserve(8 + static_cast<size_t>(count) * (62 + object.size()));
  for (int i = 0; i < count; ++i) {
    std::string member = object;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%07d", i);
    // Seven characters replace seven, so the size of the object and the offsets inside it stay
    // right. For i = 0, fX000000 becomes f0000000 and the callee fY000000 becomes f0000001. More
    // than seven digits would break this, so i must stay below 10,000,000.
    member.replace(member.find("X000000"), 7, digits);
    std::snprintf(digits, sizeof digits, "%07d", i + 1);
    member.replace(member.find("Y000000"), 7, digits);
    // "m0000000.obj/" has 13 characters and fits the 16 of the name field, so no long-name table
    // is needed.
    std::snprintf(digits, sizeof digits, "m%07d.obj/", i);
    bytes += member_header(digits, member.size()) + member;
    if (member.size() & 1) bytes += "\n";
  }
  return bytes;
}

// Links main, which calls f0000000, with a chain archive; the processor
// seconds the link takes.
double link_chain(const std::string& dir, const std::string& object, int count) {
  // The last member calls this name, and main defines it to close the chain. With 1,250 members
  // they define f0000000 to f0001249, and the last one calls f0001250.
  char last[32];
  std::snprintf(last, sizeof last, "f%07d", count);
  const std::string main_object = assemble(dir, "main" + std::to_string(count),
                                           std::string(".text\n.globl main\nmain:\n  call f0000000\n  ret\n.globl ") +
                                               last + "\n" + last + ":\n  ret\n");
  const std::string archive = dir + "/chain" + std::to_string(count) + ".a";
  write_file(archive, chain_archive(object, count));
  link_session link(dir + "/chain.exe");
  link.add_object(main_object);
  link.add_archive(archive);
  // The clock starts after the archive is written and the inputs are added, so only the link
  // itself is measured.
  const std::clock_t start = std::clock();
  EXPECT_EQ(link.link(), 0) << link.error_text;
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  // The members and main's object: 1,251 for a chain of 1,250. A lower number would mean that the
  // chain broke off and the time says nothing.
  EXPECT_EQ(link.linker.objects.count, static_cast<u64>(count) + 1) << "every member goes in";
  const zoz_link_symbol* end = link.symbol(last);
  EXPECT_TRUE(end && end->state == ZOZ_SYMBOL_DEFINED);
  return seconds;
}

// Members that need each other in a chain (each pulled in only for the
// name the one before needs) go in in time proportional to the chain: 16
// times the members take about 16 times as long, not 256.
TEST(Archive, AChainOfMembersLinksInTimeProportionalToIt) {
  const std::string dir = scratch_dir();
  const std::string object =
      read_file(assemble(dir, "template", ".text\n.globl fX000000\nfX000000:\n  call fY000000\n  ret\n"));
  // chain_archive searches for this text without checking the result, and replacing at a position
  // not found would throw.
  ASSERT_NE(object.find("X000000"), std::string::npos);
  double small = link_chain(dir, object, 1250);
  for (int i = 0; i < 2; ++i) small = std::min(small, link_chain(dir, object, 1250));  // the least disturbed
  const double large = link_chain(dir, object, 20000);
  // Linear time gives a ratio of 16 and quadratic time 256; the limit of 64 lies a factor of 4
  // from either, which leaves room for noise. The added 0.05 s covers a small link too short to
  // measure well.
  EXPECT_LT(large, 64 * small + 0.05) << "1,250 members: " << small << " s, 20,000: " << large << " s";
}

TEST(Archive, MingwImportLibraryLoads) {
  std::string library = mingw_import_library("kernel32");
  // The library comes from the installed toolchain, so a machine without it skips the test.
  if (!file_exists(library)) GTEST_SKIP() << "no " << library;
  owned_archive loaded;
  ASSERT_EQ(zoz_archive_load(&loaded.archive, library.c_str(), nullptr), 0);
  EXPECT_GT(loaded.archive.members.count, 1000u);
  zoz_archive_member* member = zoz_archive_member_find_symbol(&loaded.archive, sv("__imp_ExitProcess"));
  ASSERT_NE(member, nullptr);
  // The plain name and the "__imp_" name lead to the same member.
  EXPECT_EQ(member, zoz_archive_member_find_symbol(&loaded.archive, sv("ExitProcess")));
}

TEST(Archive, ShortImportRecordsFromLlvmDlltool) {
  if (!tool_available("llvm-dlltool")) GTEST_SKIP() << "no llvm-dlltool";
  std::string dir = scratch_dir();
  // Three kinds of export: a function, a variable marked DATA, and one that the DLL exports by
  // number 7 without a name.
  write_file(dir + "/k.def", "LIBRARY demo.dll\nEXPORTS\n  Function\n  Variable DATA\n  ByNumber @7 NONAME\n");
  command_result r = run_command({"llvm-dlltool", "-m", "i386:x86-64", "-d", dir + "/k.def", "-l", dir + "/k.lib"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  owned_archive loaded;
  ASSERT_EQ(zoz_archive_load(&loaded.archive, (dir + "/k.lib").c_str(), nullptr), 0);
  const zoz_archive_import* function = zoz_archive_import_find(&loaded.archive, sv("Function"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(std::string(function->dll.data), "demo.dll");
  // A function import answers to both names with one record.
  EXPECT_EQ(function, zoz_archive_import_find(&loaded.archive, sv("__imp_Function")));
  EXPECT_TRUE(function->is_code);
  EXPECT_EQ(zoz_archive_import_find(&loaded.archive, sv("Variable")), nullptr) << "data imports define only __imp_";
  ASSERT_NE(zoz_archive_import_find(&loaded.archive, sv("__imp_Variable")), nullptr);
  const zoz_archive_import* by_number = zoz_archive_import_find(&loaded.archive, sv("ByNumber"));
  ASSERT_NE(by_number, nullptr);
  // The library still knows the name ByNumber for linking, but the import goes by ordinal. The
  // flag says how to read the shared field: here 7 is the ordinal and not a hint.
  EXPECT_TRUE(by_number->by_ordinal);
  EXPECT_EQ(by_number->hint_or_ordinal, 7);
}

}  // namespace
}  // namespace korvex::test
