// Link-driver behaviour checked on the image in memory (no wine): layout,
// relocation values, range errors, entry choice, symbol errors, imports,
// exports and the map.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "linker/directives64.h"
#include "linker_test_support.h"

namespace korvex::test {
namespace {

// Links small assembled objects and checks the image in memory against values worked out by hand.
// A typical test assembles its sources into a scratch directory, gives a link_session the objects,
// archives, imports or exports, links, and then reads the image, the symbol table or the error
// text. Inputs have to be added before link(), and the image is read after a link that succeeded.
// The helpers work on RVAs: address() turns a symbol name into one, and read32() and read64()
// fetch what is stored there, so a stored field can be compared with the place it should point to.
u32 read32(zoz_pe_image& image, u64 rva) {
  u8* p = zoz_linker_image_rva_to_ptr(&image, static_cast<u32>(rva), 4);
  EXPECT_NE(p, nullptr) << rva;
  return p ? zoz_linker_internal_read_u32(p) : 0;
}
// Reads eight bytes the way read32() reads four. A null pointer for the range records a non-fatal
// failure and yields 0, so the test goes on to its other checks.
u64 read64(zoz_pe_image& image, u64 rva) {
  u8* p = zoz_linker_image_rva_to_ptr(&image, static_cast<u32>(rva), 8);
  EXPECT_NE(p, nullptr) << rva;
  return p ? zoz_linker_internal_read_u64(p) : 0;
}
// Returns the symbol's RVA, not its loaded address; callers add the image base where a full
// address is stored. A name missing from the symbol table records a failure and yields 0, which is
// also the value of an absent entry point, so only the recorded failure tells the two apart.
u64 address(link_session& session, const char* name) {
  const zoz_link_symbol* symbol = session.symbol(name);
  EXPECT_NE(symbol, nullptr) << name;
  return symbol ? symbol->address : 0;
}
std::vector<std::string> section_names(const zoz_pe_image& image) {
  std::vector<std::string> names;
  for (u64 i = 0; i < image.sections.count; ++i) names.push_back(zoz_pe_section_at(&image, i)->name);
  return names;
}

TEST(LinkDriver, RelocationValuesOfEveryKind) {
  std::string dir = scratch_dir();
  // The checks below rely on these offsets: the call takes bytes 0 to 4 of main and the lea bytes
  // 5 to 11, and the fields after item's first .quad lie at 8, 16, 24 and 28.
  std::string first = assemble(dir, "first", R"(
.text
.globl main
main:
  call callee
  lea rax, [rip + item + 8]
  ret
.globl callee
callee:
  ret
.data
.globl item
item:
  .quad 0
  .quad absval
  .quad item + 16
  .secrel32 later
  .rva main
.globl absval
.set absval, 0x1234
)");
  // The .long 1 puts later four bytes into this object's own .data, which shares the output
  // section with the first object's. A section-relative value counted from the wrong start would
  // therefore show.
  std::string second = assemble(dir, "second", R"(
.data
  .long 1
.globl later
later:
  .long 2
)");
  link_session session(dir + "/out.exe");
  session.add_object(first);
  session.add_object(second);
  ASSERT_EQ(session.link(), 0) << session.error_text;
  zoz_pe_image& image = session.linker.image;
  u64 main_rva = address(session, "main"), callee = address(session, "callee"), item = address(session, "item");
  EXPECT_EQ(image.entry_point, main_rva);
  // call callee: E8 at main, displacement from the end of the field.
  EXPECT_EQ(read32(image, main_rva + 1), static_cast<u32>(callee - (main_rva + 5)));
  // lea rax, [rip + item + 8]: 48 8D 05 disp32; the addend 8 sits in the field.
  EXPECT_EQ(read32(image, main_rva + 8), static_cast<u32>(item + 8 - (main_rva + 12)));
  EXPECT_EQ(read64(image, item + 8), 0x1234u) << "absolute symbols use their value";
  // The field at item + 16 refers to item + 16, so it must hold its own loaded address: image
  // base, plus item's RVA, plus the addend. With item at 0x3000 that is 0x140003010.
  EXPECT_EQ(read64(image, item + 16), 0x140000000ull + item + 16);
  const zoz_pe_section* data = zoz_linker_image_find_section_const(&image, ZOZ_ROLE_DATA);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(read32(image, item + 24), address(session, "later") - data->virtual_address)
      << "SECREL is relative to the output section";
  EXPECT_EQ(read32(image, item + 28), main_rva);
  // One base relocation: the ADDR64 against item (not the absolute one).
  const zoz_pe_section* reloc = zoz_linker_image_find_section_const(&image, ZOZ_ROLE_RELOC);
  ASSERT_NE(reloc, nullptr);
  // Eight bytes of block header, one two-byte entry and two bytes of padding, since a block's size
  // is a multiple of four. With item at 0x3000 the page would be 0x3000 and the entry 0xA010: type
  // 10, a 64-bit address fix, in the top four bits, and the offset within the page below it.
  ASSERT_EQ(reloc->data.count, 12u);
  const u8* block = zoz_vector_bytes(&reloc->data);
  EXPECT_EQ(zoz_linker_internal_read_u32(block), (item + 16) & ~0xFFFull);
  EXPECT_EQ(zoz_linker_internal_read_u32(block + 4), 12u);
  EXPECT_EQ(zoz_linker_internal_read_u16(block + 8), 0xA000 | ((item + 16) & 0xFFF));
  EXPECT_EQ(zoz_linker_internal_read_u16(block + 10), 0);
  EXPECT_EQ(zoz_pe_directory_at(&image, 5)->size, 12u);
}

TEST(LinkDriver, StaticSymbolBindsWithinItsOwnObject) {
  std::string dir = scratch_dir();
  // helper has a section of its own, so the assembler cannot settle the call itself and leaves a
  // relocation for the linker to bind.
  std::string first = assemble(dir, "first", R"(
.text
.globl main
main:
  call helper
  ret
.section .text$z,"xr"
helper:
  ret
)");
  std::string second = assemble(dir, "second", ".text\n.globl helper\nhelper:\n  mov eax, 2\n  ret\n");
  link_session session(dir + "/out.exe");
  zoz_object_file* a = session.add_object(first);
  session.add_object(second);
  ASSERT_EQ(session.link(), 0) << session.error_text;
  string_view own_section = sv(".text$z");
  const zoz_object_section* section = zoz_object_section_find(a, &own_section);
  ASSERT_NE(section, nullptr);
  // The symbol table answers to "helper" with the global one, so the local one is located by
  // object and section number instead. It starts its section, which makes the placement's RVA its
  // address.
  const zoz_section_placement* placement =
      zoz_linker_section_placement_find(&session.linker.image, a, section->number);
  ASSERT_NE(placement, nullptr);
  u64 main_rva = address(session, "main");
  EXPECT_EQ(read32(session.linker.image, main_rva + 1), placement->rva - (main_rva + 5));
  EXPECT_NE(address(session, "helper"), placement->rva) << "the global helper is the other object's";
}

TEST(LinkDriver, ValuesThatDoNotFitFailNamingObjectSectionOffsetAndSymbol) {
  std::string dir = scratch_dir();
  // COFF absolute values are 32 bits wide: 0x10 lies about 5 GiB below the image.
  std::string far_symbol = assemble(dir, "far", ".globl far_away\n.set far_away, 0x10\n");
  // One link that must fail: what labels the test's own messages, name is used for both the object
  // and the executable, and each of words must occur in the linker's error text.
  struct row {
    const char* what;
    const char* name;
    const char* source;
    std::vector<const char*> words;
  };
  // The expected offsets are those of the field, not of the instruction: 0x8 comes after the .quad
  // in .data, and 0x1 after the call's opcode byte. ADDR32 cannot hold main because the image base
  // alone, 0x140000000, needs 33 bits.
  std::vector<row> rows = {
      {"ADDR32 against an image address above 4 GiB", "addr32",
       ".text\n.globl main\nmain:\n  ret\n.data\n  .quad 0\n  .long main\n",
       {"IMAGE_REL_AMD64_ADDR32", "'.data'", "0x8", "'main'", "does not fit"}},
      {"REL32 to a far absolute symbol", "rel32", ".text\n.globl main\nmain:\n  call far_away\n  ret\n",
       {"IMAGE_REL_AMD64_REL32", "'.text'", "0x1", "'far_away'", "out of range"}},
  };
  for (const row& r : rows) {
    std::string obj = assemble(dir, r.name, r.source);
    std::string exe = dir + "/" + r.name + ".exe";
    link_session session(exe);
    session.add_object(obj);
    session.add_object(far_symbol);
    EXPECT_EQ(session.link(), ZOZ_LINK_ERROR) << r.what;
    EXPECT_NE(session.error_text.find(obj), std::string::npos) << r.what << ": " << session.error_text;
    for (const char* word : r.words)
      EXPECT_NE(session.error_text.find(word), std::string::npos) << r.what << " lacks " << word << ": "
                                                                   << session.error_text;
    EXPECT_FALSE(file_exists(exe)) << r.what;
  }
}

TEST(LinkDriver, WeakExternalTakesItsDefaultUnlessDefinedElsewhere) {
  std::string dir = scratch_dir();
  // In COFF a weak symbol is an undefined name with a default to fall back on, here the hook body
  // that follows main.
  std::string weak = assemble(dir, "weak", R"(
.text
.globl main
main:
  call hook
  ret
.weak hook
hook:
  mov eax, 1
  ret
)");
  std::string strong = assemble(dir, "strong", ".text\n.globl hook\nhook:\n  mov eax, 2\n  ret\n");
  // Links the same weak object alone and then beside a strong definition. hook must end up defined
  // both times; what changes is the object that owns it.
  for (bool with_strong : {false, true}) {
    link_session session(dir + "/weak.exe");
    zoz_object_file* weak_object = session.add_object(weak);
    zoz_object_file* strong_object = with_strong ? session.add_object(strong) : nullptr;
    ASSERT_EQ(session.link(), 0) << session.error_text;
    const zoz_link_symbol* hook = session.symbol("hook");
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->state, ZOZ_SYMBOL_DEFINED);
    EXPECT_EQ(hook->object, with_strong ? strong_object : weak_object);
    // The default sits right after main's call and ret.
    if (!with_strong) {
      // The call takes five bytes and the ret one, hence 6.
      EXPECT_EQ(hook->address, address(session, "main") + 6);
    }
  }
}

TEST(LinkDriver, UnresolvedAndMultiplyDefinedSymbolsAreListed) {
  std::string dir = scratch_dir();
  std::string a = assemble(dir, "a", ".text\n.globl main\nmain:\n  call missing_routine\n  ret\n.globl twice\ntwice: ret\n");
  std::string b = assemble(dir, "b", ".text\n.globl twice\ntwice: ret\n");
  std::string exe = dir + "/out.exe";
  link_session session(exe);
  zoz_object_file* first = session.add_object(a);
  session.add_object(b);
  // Adding a record the linker already holds reports success and leaves the count at two. Were it
  // listed again, main and twice would clash with themselves.
  EXPECT_EQ(zoz_linker_add_object(&session.linker, first), 0) << "the same record twice is linked once";
  EXPECT_EQ(session.linker.objects.count, 2u);
  // The link does not stop at the first bad symbol: the unresolved name and the duplicate are both
  // reported, followed by their total of 2.
  EXPECT_EQ(session.link(), ZOZ_LINK_ERROR);
  // Each line names the objects: the one that refers to a missing name, both
  // that define one name.
  EXPECT_EQ(session.error_text,
            "linker: unresolved symbol missing_routine referenced by '" + a + "'\n"
            "linker: multiple-defined symbol twice in '" + a + "' and '" + b + "'\n"
            "linker: 2 final symbol error(s)\n");
  EXPECT_FALSE(file_exists(exe));
}

// A name the options call a flag may be defined by any number of objects;
// every other name still clashes.
TEST(LinkDriver, AFlagSymbolIsNoClash) {
  std::string dir = scratch_dir();
  const char* flagged = ".text\n.globl main\nmain:\n  ret\n.data\n.globl program_flag\nprogram_flag: .byte 0\n";
  std::string a = assemble(dir, "a", flagged);
  std::string b = assemble(dir, "b", ".data\n.globl program_flag\nprogram_flag: .byte 0\n");
  link_session session(dir + "/out.exe");
  session.linker.options.flag_symbol = sv("program_flag");
  session.add_object(a);
  session.add_object(b);
  EXPECT_EQ(session.link(), 0) << session.error_text;
  // The same two objects without the option must clash, which shows that the option, not the
  // objects, let the first link pass.
  link_session strict(dir + "/strict.exe");
  strict.add_object(a);
  strict.add_object(b);
  EXPECT_EQ(strict.link(), ZOZ_LINK_ERROR);
  EXPECT_NE(strict.error_text.find("multiple-defined symbol program_flag in '"), std::string::npos) << strict.error_text;
}

TEST(LinkDriver, EntryChoice) {
  std::string dir = scratch_dir();
  // helper_first stands before main so that an entry taken from the start of .text would be
  // noticed. The call in start_here makes __imp_ExitProcess a known name, yet one that cannot
  // serve as an entry.
  std::string obj = assemble(dir, "entry", R"(
.text
.globl helper_first
helper_first:
  ret
.globl main
main:
  ret
.globl start_here
start_here:
  call qword ptr [rip + __imp_ExitProcess]
)");
  std::string bare = assemble(dir, "bare", ".text\n  nop\n.globl other\nother:\n  ret\n");
  struct row {
    const char* object;
    // 0 builds an executable and 1 a DLL; they differ in what a missing entry leads to.
    u32 image_kind;
    // The entry asked for. Empty means none was, and the linker then looks for main, _start and
    // start.
    const char* entry;
    const char* expected;  // the entry routine, "" for entry point 0, or null for a failed link
    const char* error;
  };
  const row rows[] = {
      {"entry", 0, "start_here", "start_here", ""},
      {"entry", 0, "", "main", ""},
      // An entry that was asked for and is missing, or only imported, fails
      // an executable's link instead of starting it elsewhere.
      {"entry", 0, "not_defined", nullptr, "linker: entry symbol not_defined is not defined\n"},
      {"entry", 0, "__imp_ExitProcess", nullptr, "linker: entry symbol __imp_ExitProcess is not defined\n"},
      {"bare", 0, "", nullptr, "linker: no entry symbol: none of main, _start and start is defined\n"},
      // A DLL falls back to main, then to entry point 0.
      {"entry", 1, "not_defined", "main", ""},
      {"bare", 1, "not_defined", "", ""},
  };
  for (const row& r : rows) {
    std::string trace = std::string(r.object) + " kind " + std::to_string(r.image_kind) + " entry '" + r.entry + "'";
    std::string out = dir + (r.image_kind ? "/entry.dll" : "/entry.exe");
    // Rows share two output names, so a file left by an earlier row would upset the check that a
    // failed link writes none.
    std::remove(out.c_str());
    link_session session(out, r.image_kind);
    session.add_object(r.object == std::string("entry") ? obj : bare);
    session.add_import("kernel32.dll", "ExitProcess");
    session.set_entry(r.entry);
    int result = session.link();
    // Compared before the branch, so rows that succeed must be silent too, including the DLLs
    // whose requested entry is missing.
    EXPECT_EQ(session.error_text, r.error) << trace;
    if (!r.expected) {
      EXPECT_EQ(result, ZOZ_LINK_ERROR) << trace;
      EXPECT_FALSE(file_exists(out)) << trace;
      continue;
    }
    ASSERT_EQ(result, 0) << trace;
    u64 expected = *r.expected ? address(session, r.expected) : 0;
    EXPECT_EQ(session.linker.image.entry_point, expected) << trace;
  }
}

// Uninitialised data of any size the image can hold links without its
// zeros being held or written: only the image's 32-bit size limits it.
TEST(LinkDriver, ZeroFilledSectionsUpToTheImageLimit) {
  std::string dir = scratch_dir();
  // Ends in an open .zero so that each case can append its own size. The lea refers to the start
  // of big, which stays close to the code however large big is.
  const char* code = ".text\n.globl main\nmain:\n  lea rax, [rip + big]\n  ret\n.bss\n.globl big\nbig:\n  .zero ";
  std::string three = assemble(dir, "three", std::string(code) + "3221225472\n.globl after\nafter:\n  .zero 8\n");
  {
    link_session session(dir + "/three.exe");
    session.add_object(three);
    ASSERT_EQ(session.link(), 0) << session.error_text;
    const zoz_pe_image& image = session.linker.image;
    const zoz_pe_section* bss = zoz_linker_image_find_section_const(&image, ZOZ_ROLE_BSS);
    ASSERT_NE(bss, nullptr);
    // The size is kept as a number while the section's byte vector stays empty. 3221225472 bytes
    // (3 GiB) for big plus 8 for after make the 3221225480 expected next.
    EXPECT_EQ(bss->data.count, 0u);
    EXPECT_EQ(zoz_linker_pe_section_size(bss), 3221225480u);
    EXPECT_EQ(address(session, "after"), address(session, "big") + 3221225472u);
    EXPECT_GT(image.size_of_image, 3221225472u);
    std::string file = read_file(dir + "/three.exe");
    EXPECT_LT(file.size(), 0x10000u) << "the zeros are not in the file";
    const u8* bytes = reinterpret_cast<const u8*>(file.data());
    // These offsets fit a PE signature at 0x80, which puts the optional header at 0x98.
    // SizeOfImage lies 0x38 bytes into it, at 0xD0, and SizeOfUninitializedData 0xC bytes into it,
    // at 0xA4.
    EXPECT_EQ(zoz_linker_internal_read_u32(bytes + 0xD0), image.size_of_image);
    EXPECT_EQ(zoz_linker_internal_read_u32(bytes + 0xA4), 3221225480u) << "SizeOfUninitializedData";
  }
  // An image of 4 GiB or more cannot be described.
  std::string four = assemble(dir, "four", std::string(code) + "4294963200\n");
  // 4294963200 is 4 GiB less 4096, so the section's size alone still fits in 32 bits; what lies
  // before it breaks the limit. With .bss starting no lower than 0x2000, its end is at least
  // 0x2000 + 0xFFFFF000 = 0x100001000.
  link_session session(dir + "/four.exe");
  session.add_object(four);
  EXPECT_EQ(session.link(), ZOZ_LINK_ERROR);
  // The message names the input section that makes it so.
  EXPECT_EQ(session.error_text, "linker: image would be 4 GiB or larger with section .bss of '" + four + "'\n");
  EXPECT_FALSE(file_exists(dir + "/four.exe"));
  // Code that reaches 3 GiB away: one message for the link, naming the
  // section that makes the image large, not one per displacement.
  std::string far = assemble(dir, "far",
                             ".text\n.globl main\nmain:\n  lea rax, [rip + after]\n  lea rcx, [rip + after]\n"
                             "  mov edx, dword ptr [rip + after]\n  ret\n.bss\n.globl big\nbig:\n  .zero 3221225472\n"
                             ".globl after\nafter:\n  .zero 8\n");
  // The code now refers to after, 3 GiB away, while a signed 32-bit displacement reaches just
  // under 2 GiB. Three instructions do so, and a message for each would break the exact comparison
  // below.
  link_session beyond(dir + "/far.exe");
  beyond.add_object(far);
  EXPECT_EQ(beyond.link(), ZOZ_LINK_ERROR);
  EXPECT_EQ(beyond.error_text,
            "linker: image would be 2 GiB or larger, past what 32-bit displacements reach, with section .bss of '" + far +
                "'\n");
  EXPECT_FALSE(file_exists(dir + "/far.exe"));
}

TEST(LinkDriver, ArchiveMembersJoinOnlyWhenReferenced) {
  std::string dir = scratch_dir();
  std::string main_obj = assemble(dir, "main", ".text\n.globl main\nmain:\n  jmp helper\n");
  std::string helper = assemble(dir, "helper", ".text\n.globl helper\nhelper:\n  jmp deeper\n");
  std::string deeper = assemble(dir, "deeper", ".text\n.globl deeper\ndeeper:\n  ret\n");
  // This member must stay out although it defines start, one of the default entry names: main
  // already serves as the entry and nothing refers to unused.
  std::string unused = assemble(dir, "unused", ".text\n.globl unused\nunused:\n  ret\n.globl start\nstart: ret\n");
  std::string lib = dir + "/lib.a";
  ASSERT_EQ(run_command({"llvm-ar", "rcs", lib, helper, deeper, unused}).exit_code, 0);
  link_session session(dir + "/out.exe");
  session.add_object(main_obj);
  // helper joins because main jumps to it, and only then is deeper needed, so looking just at the
  // references of the objects given by hand would not be enough.
  session.add_archive(lib);
  ASSERT_EQ(session.link(), 0) << session.error_text;
  EXPECT_EQ(session.linker.objects.count, 3u) << "main, helper and deeper (pulled in by helper)";
  EXPECT_EQ(session.symbol("unused"), nullptr);
  // Linking again rebuilds everything from the same lists.
  ASSERT_EQ(session.link(), 0);
  EXPECT_EQ(session.linker.objects.count, 3u);
}

TEST(LinkDriver, LayoutOrderAndDroppedSections) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "layout", R"(
.data
  .long 1
.section .debug_info,"dr"
  .long 2
.text
.globl main
main:
  ret
.bss
  .zero 100
.section .pdata,"dr"
  .long 3
)");
  link_session session(dir + "/out.exe");
  session.add_object(obj);
  ASSERT_EQ(session.link(), 0) << session.error_text;
  const zoz_pe_image& image = session.linker.image;
  // The order is the linker's own and not that of the source, which opens with .data. Neither
  // .debug_info nor .pdata gets an output section of its own, while .rdata appears although the
  // source names none.
  EXPECT_EQ(section_names(image), (std::vector<std::string>{".text", ".rdata", ".data", ".bss"}));
  const zoz_pe_section* bss = zoz_linker_image_find_section_const(&image, ZOZ_ROLE_BSS);
  EXPECT_EQ(bss->data.count, 0u);
  EXPECT_EQ(zoz_linker_pe_section_size(bss), 100u);
  EXPECT_EQ(zoz_linker_pe_section_raw_size(bss), 0u);
  // A zero file pointer goes with the zero raw size: the loader has nothing to read for this
  // section and supplies the 100 bytes as zeros.
  EXPECT_EQ(bss->pointer_to_raw_data, 0u);
  EXPECT_EQ(zoz_pe_directory_at(&image, 3)->rva, 0u) << "no exception directory";
  std::string file = read_file(dir + "/out.exe");
  ASSERT_GT(file.size(), 0xA8u);
  EXPECT_EQ(zoz_linker_internal_read_u32(reinterpret_cast<const u8*>(file.data()) + 0xA4), 100u)
      << "SizeOfUninitializedData";
  EXPECT_EQ(zoz_linker_internal_read_u16(reinterpret_cast<const u8*>(file.data()) + 0x96), 0x002E);
}

TEST(LinkDriver, ImportDirectoryLayoutAndThunks) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "imports", ".text\n.globl main\nmain:\n  call GetTickCount\n  ret\n");
  link_session session(dir + "/out.exe");
  session.add_object(obj);
  // DLL names match without regard to case and keep their first spelling, so the three kernel32
  // calls give one DLL with two entries, GetTickCount and Sleep. user32.dll becomes the second,
  // with ordinal 7 in place of a name.
  session.add_import("kernel32.dll", "GetTickCount");
  session.add_import("KERNEL32.DLL", "Sleep");  // referenced by nothing: a slot, no thunk
  session.add_import("kernel32.dll", "Sleep");
  session.add_import("user32.dll", "", 7, true);
  ASSERT_EQ(session.link(), 0) << session.error_text;
  zoz_import_table& table = session.linker.imports;
  ASSERT_EQ(table.dlls.count, 2u);
  EXPECT_STREQ(zoz_vector_at<zoz_import_dll>(&table.dlls, 0)->name, "kernel32.dll");
  EXPECT_EQ(zoz_vector_at<zoz_import_dll>(&table.dlls, 0)->entries.count, 2u);
  zoz_pe_image& image = session.linker.image;
  const zoz_pe_section* idata = zoz_linker_image_find_section_const(&image, ZOZ_ROLE_IDATA);
  ASSERT_NE(idata, nullptr);
  EXPECT_EQ(zoz_pe_directory_at(&image, 1)->rva, idata->virtual_address);
  EXPECT_EQ(zoz_pe_directory_at(&image, 1)->size, 60u) << "three descriptors, the last all zero";
  // Each DLL's run of address slots ends in an empty one of eight bytes: two entries plus one make
  // 24 for kernel32.dll, and one plus one make 16 for user32.dll. The second DLL's slots therefore
  // start at iat + 24.
  EXPECT_EQ(zoz_pe_directory_at(&image, 12)->size, 24u + 16u);
  // The by-ordinal slot: second DLL's first IAT entry.
  u32 iat = zoz_pe_directory_at(&image, 12)->rva;
  // The top bit marks an import by ordinal, and the low bits hold the 7.
  EXPECT_EQ(read64(image, iat + 24), 0x8000000000000007ull);
  // The thunk jumps through the slot of GetTickCount.
  u32 slot = 0;
  ASSERT_EQ(zoz_linker_import_address_lookup(&table, sv("__imp_GetTickCount"), &slot), 1);
  EXPECT_EQ(slot, iat);
  u64 thunk = address(session, "GetTickCount");
  // The thunk is a six-byte indirect jump: two opcode bytes, then a displacement counted from the
  // end of the instruction. GetTickCount is the address of this jump, while __imp_GetTickCount is
  // the slot it reads.
  EXPECT_EQ(read32(image, thunk + 2), static_cast<u32>(slot - (thunk + 6)));
  EXPECT_EQ(session.symbol("Sleep"), nullptr);
  ASSERT_NE(session.linker.thunk_object, nullptr);
  EXPECT_EQ(session.linker.thunk_object->symbols.count, 2u);
  u64 objects = session.linker.objects.count;
  ASSERT_EQ(session.link(), 0);
  EXPECT_EQ(session.linker.objects.count, objects) << "the thunk object is added once";
}

TEST(LinkDriver, ExportTableOrdinalsAndExecutablesWithoutExports) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "lib", ".text\n.globl zeta\nzeta:\n  ret\n.globl alpha\nalpha:\n  ret\n");
  {
    link_session session(dir + "/sub/lib.dll", 1);
    session.add_object(obj);
    // Ordinals 5 and 7 leave a gap at 6. The table spans the lowest to the highest, so it has base
    // 5 and three function slots, the middle one zero, but just two names.
    session.add_export("zeta", "zeta", 5, true);
    session.add_export("alpha", "alpha", 7, true);
    ASSERT_EQ(session.link(), 0) << session.error_text;
    zoz_pe_image& image = session.linker.image;
    const zoz_data_directory* directory = zoz_pe_directory_at(&image, 0);
    ASSERT_NE(directory->rva, 0u);
    u32 va = directory->rva;
    EXPECT_EQ(read32(image, va + 16), 5u) << "base";
    EXPECT_EQ(read32(image, va + 20), 3u) << "functions";
    EXPECT_EQ(read32(image, va + 24), 2u) << "names";
    u32 eat = read32(image, va + 28), names = read32(image, va + 32), ordinals = read32(image, va + 36);
    EXPECT_EQ(read32(image, eat), address(session, "zeta"));
    EXPECT_EQ(read32(image, eat + 4), 0u);
    EXPECT_EQ(read32(image, eat + 8), address(session, "alpha"));
    // Asks for only one byte inside the image; the string then runs on to its terminating zero.
    auto text_at = [&](u32 rva) { return std::string(reinterpret_cast<char*>(zoz_linker_image_rva_to_ptr(&image, rva, 1))); };
    EXPECT_EQ(text_at(read32(image, names)), "alpha");
    EXPECT_EQ(text_at(read32(image, names + 4)), "zeta");
    // Names are sorted, alpha before zeta, whatever the order of registration, because the loader
    // may search them by halves. The ordinal table runs parallel to them and holds slot indexes,
    // not ordinals: 7 - 5 = 2 for alpha and 5 - 5 = 0 for zeta.
    u8* ordinal_table = zoz_linker_image_rva_to_ptr(&image, ordinals, 4);
    EXPECT_EQ(zoz_linker_internal_read_u16(ordinal_table), 2);
    EXPECT_EQ(zoz_linker_internal_read_u16(ordinal_table + 2), 0);
    EXPECT_EQ(text_at(read32(image, va + 12)), "lib.dll");
    EXPECT_EQ(image.entry_point, 0u);
  }
  link_session session(dir + "/exe.exe");
  session.add_object(obj);
  session.add_export("zeta", "zeta");
  // The object defines none of the default entry names, so an executable needs this entry or its
  // link fails.
  session.set_entry("zeta");
  ASSERT_EQ(session.link(), 0);
  EXPECT_EQ(zoz_linker_image_find_section_const(&session.linker.image, ZOZ_ROLE_EDATA), nullptr);
  EXPECT_EQ(zoz_pe_directory_at(&session.linker.image, 0)->rva, 0u);
  // A DLL exporting an undefined name fails.
  link_session broken(dir + "/broken.dll", 1);
  broken.add_object(obj);
  broken.add_export("nowhere", "nowhere");
  EXPECT_EQ(broken.link(), ZOZ_LINK_ERROR);
  EXPECT_NE(broken.error_text.find("nowhere"), std::string::npos);
}

// Every exported name reaches its own routine: automatic ordinals step over
// the ones asked for, and two exports asking for one ordinal fail the link.
TEST(LinkDriver, ExportOrdinalsNeverCollide) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "lib",
                             ".text\n.globl alpha\nalpha:\n  ret\n.globl beta\nbeta:\n  ret\n"
                             ".globl gamma\ngamma:\n  ret\n.globl delta\ndelta:\n  ret\n");
  struct entry {
    const char* name;
    u32 ordinal;  // asked for when has_ordinal
    bool has_ordinal;
    // Not looked at in the rows that expect an error.
    u32 expected;  // ordinal in the table
  };
  struct row {
    std::vector<entry> exports;
    const char* error;  // null when the link succeeds
  };
  // In the first row beta, second in the list, gets 2; gamma would get 3, which alpha asked for,
  // so it moves to 4 and delta to 5. In the second row gamma steps over 2 although alpha asks for
  // it later in the list, so requested ordinals have to be known before automatic ones are given
  // out.
  const row rows[] = {
      {{{"alpha", 3, true, 3}, {"beta", 0, false, 2}, {"gamma", 0, false, 4}, {"delta", 0, false, 5}}, nullptr},
      {{{"beta", 0, false, 1}, {"gamma", 0, false, 3}, {"alpha", 2, true, 2}}, nullptr},
      {{{"alpha", 0, true, 1}, {"beta", 0, false, 2}}, nullptr},  // ordinal 0 counts as 1
      {{{"alpha", 0, false, 2}, {"beta", 1, true, 1}}, nullptr},
      {{{"alpha", 4, true, 0}, {"beta", 4, true, 0}}, "linker: exports 'alpha' and 'beta' both have ordinal 4\n"},
      {{{"alpha", 0, true, 0}, {"beta", 1, true, 0}}, "linker: exports 'alpha' and 'beta' both have ordinal 1\n"},
  };
  for (const row& r : rows) {
    std::string trace;
    for (const entry& e : r.exports) trace += std::string(e.name) + (e.has_ordinal ? "@" + std::to_string(e.ordinal) : "") + " ";
    link_session session(dir + "/lib.dll", 1);
    session.add_object(obj);
    for (const entry& e : r.exports) session.add_export(e.name, e.name, e.ordinal, e.has_ordinal);
    int result = session.link();
    if (r.error) {
      EXPECT_EQ(result, ZOZ_LINK_ERROR) << trace;
      EXPECT_EQ(session.error_text, r.error) << trace;
      continue;
    }
    ASSERT_EQ(result, 0) << trace << session.error_text;
    zoz_pe_image& image = session.linker.image;
    u32 va = zoz_pe_directory_at(&image, 0)->rva;
    u32 base = read32(image, va + 16), names = read32(image, va + 24);
    u32 eat = read32(image, va + 28), name_table = read32(image, va + 32), ordinal_table = read32(image, va + 36);
    ASSERT_EQ(names, r.exports.size()) << trace;
    for (u32 i = 0; i < names; ++i) {
      std::string name(reinterpret_cast<char*>(zoz_linker_image_rva_to_ptr(&image, read32(image, name_table + 4 * i), 1)));
      // The stored value counts from the base: with ordinals 2 to 5 and a base of 2, alpha's
      // ordinal 3 is stored as 1.
      u16 index = zoz_linker_internal_read_u16(zoz_linker_image_rva_to_ptr(&image, ordinal_table + 2 * i, 2));
      for (const entry& e : r.exports) {
        if (name != e.name) continue;
        EXPECT_EQ(base + index, e.expected) << trace << name;
        // The right ordinal is not enough: its slot must also lead to the routine of that name.
        EXPECT_EQ(read32(image, eat + 4 * index), address(session, e.name)) << trace << name;
      }
    }
  }
}

TEST(LinkDriver, MapFileAndDefaultOutputName) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "m", ".text\n.globl main\nmain:\n  call ExitProcess\n");
  {
    link_session session(dir + "/prog.exe");
    session.add_object(obj);
    session.add_import("kernel32.dll", "ExitProcess");
    session.linker.options.emit_map = 1;
    ASSERT_EQ(session.link(), 0) << session.error_text;
    std::string map = read_file(dir + "/prog.map");
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(map.rfind("MELDAN Linker Map\nOutput: " + dir + "/prog.exe\n\nAddress      State      Symbol\n"
                        "-----------  ---------  ------------------------------\n", 0),
              0u)
        << map;
    EXPECT_NE(map.find("00001000  defined    main\n"), std::string::npos) << map;
    char line[64];
    std::snprintf(line, sizeof line, "%08llX  defined    ExitProcess\n",
                  static_cast<unsigned long long>(address(session, "ExitProcess")));
    EXPECT_NE(map.find(line), std::string::npos) << map;
    EXPECT_NE(map.find("  imported   __imp_ExitProcess\n"), std::string::npos) << map;
  }
  {
    // A map that cannot be written fails the link.
    ASSERT_EQ(symlink("/dev/full", (dir + "/full.map").c_str()), 0);
    // The map path is derived from the output name, so full.exe leads to the full.map link just
    // made. /dev/full can be opened but refuses writes for lack of space, so the link has to
    // notice a failed write and not just a failed open.
    link_session session(dir + "/full.exe");
    session.add_object(obj);
    session.add_import("kernel32.dll", "ExitProcess");
    session.linker.options.emit_map = 1;
    EXPECT_EQ(session.link(), ZOZ_FILE_IO);
    EXPECT_EQ(session.error_text, "linker: cannot write map file '" + dir + "/full.map'\n");
  }
  // Only the last extension after the last separator is replaced, and both kinds of slash
  // separate. The dot in out.d belongs to a directory, so .map is appended to prog there, while
  // p.tar.exe loses just its .exe.
  const std::pair<const char*, const char*> map_paths[] = {
      {"prog.exe", "prog.map"},         {"prog", "prog.map"},
      {"out.d/prog", "out.d/prog.map"}, {"out.d\\prog", "out.d\\prog.map"},
      {"a.b/c.d/p.dll", "a.b/c.d/p.map"}, {"p.tar.exe", "p.tar.map"},
  };
  for (const auto& [image, map] : map_paths) {
    char buffer[1024];
    zoz_linker_build_map_path(image, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, map) << image;
  }

  // An empty output name makes the linker write its default name into the current directory. The
  // test therefore moves into the scratch directory and has to move back, as the working directory
  // belongs to the whole process.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  {
    link_session session("");
    session.add_object(obj);
    session.add_import("kernel32.dll", "ExitProcess");
    // EXPECT rather than ASSERT matters here: a fatal failure would return at once, skip the chdir
    // back and leave later tests in the scratch directory.
    EXPECT_EQ(session.link(), 0) << session.error_text;
  }
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_TRUE(file_exists(dir + "/MELDAN.exe"));
}

TEST(LinkDriver, InputImportDataStaysWhenNothingIsRegistered) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "idata", R"(
.text
.globl main
main:
  ret
.section .idata$2,"dw"
  .long 0, 0, 0, 0, 0
)");
  link_session session(dir + "/out.exe");
  session.add_object(obj);
  ASSERT_EQ(session.link(), 0) << session.error_text;
  // With no import registered, the input's own .idata makes up the section and directory 1 covers
  // all of it. No address table is described, so directory 12 keeps size 0.
  const zoz_pe_section* idata = zoz_linker_image_find_section_const(&session.linker.image, ZOZ_ROLE_IDATA);
  ASSERT_NE(idata, nullptr);
  EXPECT_EQ(zoz_pe_directory_at(&session.linker.image, 1)->rva, idata->virtual_address);
  EXPECT_EQ(zoz_pe_directory_at(&session.linker.image, 1)->size, idata->data.count);
  EXPECT_EQ(zoz_pe_directory_at(&session.linker.image, 12)->size, 0u);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

TEST(LinkDriver, ImportMemberWithoutItsDllNameIsRefused) {
  std::string library = mingw_import_library("kernel32");
  if (!file_exists(library)) GTEST_SKIP() << "no " << library;
  std::string dir = scratch_dir();
  // Find the member that defines ExitProcess and put it alone in an archive:
  // without the head and tail members its DLL cannot be named.
  owned_archive mingw;
  ASSERT_EQ(zoz_archive_load(&mingw.archive, library.c_str(), nullptr), 0);
  zoz_archive_member* member = zoz_archive_member_find_symbol(&mingw.archive, sv("ExitProcess"));
  ASSERT_NE(member, nullptr);
  command_result extract = run_command({"llvm-ar", "x", library, member->name.data}, "", dir);
  ASSERT_EQ(extract.exit_code, 0) << extract.err;
  std::string lonely = dir + "/lonely.a";
  ASSERT_EQ(run_command({"llvm-ar", "rcs", lonely, dir + "/" + member->name.data}).exit_code, 0);

  std::string obj = assemble(dir, "main", ".text\n.globl main\nmain:\n  sub rsp, 40\n  xor ecx, ecx\n  call ExitProcess\n");
  link_session session(dir + "/out.exe");
  session.add_object(obj);
  session.add_archive(lonely);
  // The archive still offers ExitProcess, so the symbol itself is found; the link fails because
  // the import cannot be tied to a DLL.
  EXPECT_EQ(session.link(), ZOZ_LINK_ERROR);
  EXPECT_NE(session.error_text.find("__imp_ExitProcess but its DLL name cannot be found"), std::string::npos)
      << session.error_text;
  EXPECT_FALSE(file_exists(dir + "/out.exe"));
}

// An object's import directives (".drectve") register their imports, by
// name or by ordinal, under DLL names that may hold blanks; directives of
// other kinds are left alone. One that cannot be read fails, naming the
// object and the directive.
TEST(LinkDriver, ImportDirectivesOfAnObject) {
  std::string dir = scratch_dir();
  // Builds an object whose .drectve section holds exactly the given text. Double quotes gain a
  // backslash because the text is placed inside a quoted .ascii string.
  auto object_with = [&](const std::string& name, const std::string& directives) {
    std::string escaped;
    for (char c : directives) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    return assemble(dir, name, ".text\n.globl main\nmain:\n  ret\n.section .drectve,\"yn\"\n.ascii \"" + escaped + "\"\n");
  };
  link_session session(dir + "/out.exe");
  // The text mixes a quoted option of another kind, blanks and a tab as separators, and -IMPORT in
  // capitals. The blank in "my lib.dll" lies inside quotes and must not split the directive.
  zoz_object_file* object = session.add_object(object_with(
      "good", std::string(" /DEFAULTLIB:\"uuid.lib\" ") + zoz_import_directive(sv("my lib.dll"), sv("Work"), 0, false) +
                  "  -export:main " + zoz_import_directive(sv("my lib.dll"), sv("ByNumber"), 9, true) + "\t-IMPORT:\"b.dll\",\"Other\""));
  ASSERT_EQ(zoz_linker_register_directive_imports(&session.linker, object), ZOZ_OK);
  zoz_import_table& table = session.linker.imports;
  ASSERT_EQ(table.dlls.count, 2u);
  const zoz_import_dll* mine = zoz_vector_at<zoz_import_dll>(&table.dlls, 0);
  EXPECT_STREQ(mine->name, "my lib.dll");
  ASSERT_EQ(mine->entries.count, 2u);
  EXPECT_STREQ(zoz_vector_at<zoz_import_entry>(&mine->entries, 0)->symbol_name, "Work");
  const zoz_import_entry* numbered = zoz_vector_at<zoz_import_entry>(&mine->entries, 1);
  EXPECT_EQ(numbered->by_ordinal, 1);
  EXPECT_EQ(numbered->hint_or_ordinal, 9u);
  EXPECT_STREQ(zoz_vector_at<zoz_import_dll>(&table.dlls, 1)->name, "b.dll");

  // In order: no function; a DLL name without quotes; an ordinal without '#'; 70000, more than the
  // 65535 a 16-bit ordinal can hold; an empty DLL name.
  for (const char* bad : {"-import:\"a.dll\"", "-import:a.dll,\"f\"", "-import:\"a.dll\",\"f\",9",
                          "-import:\"a.dll\",\"f\",#70000", "-import:\"\",\"f\""}) {
    SCOPED_TRACE(bad);
    link_session refused(dir + "/bad.exe");
    zoz_object_file* malformed = refused.add_object(object_with("bad", bad));
    // No link runs here, so the message is taken from stderr and not from the session's
    // error_text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(zoz_linker_register_directive_imports(&refused.linker, malformed), ZOZ_MALFORMED);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bad.obj': import directive '" + std::string(bad) + "' names no DLL and function"),
              std::string::npos)
        << said;
  }
}

TEST(LinkDriver, SameImportUnderTwoDllsTakesTheFirstSlot) {
  std::string dir = scratch_dir();
  std::string obj = assemble(dir, "m", ".text\n.globl main\nmain:\n  call GetTickCount\n  ret\n");
  link_session session(dir + "/out.exe");
  session.add_object(obj);
  // The repeated kernel32.dll pair adds nothing, while other.dll gets an entry of its own for the
  // same function. Both could answer to __imp_GetTickCount, and the one registered first wins.
  session.add_import("kernel32.dll", "GetTickCount");
  session.add_import("kernel32.dll", "GetTickCount");
  session.add_import("other.dll", "GetTickCount");
  ASSERT_EQ(session.link(), 0) << session.error_text;
  ASSERT_EQ(session.linker.imports.dlls.count, 2u);
  EXPECT_EQ(zoz_vector_at<zoz_import_dll>(&session.linker.imports.dlls, 0)->entries.count, 1u);
  u32 slot = 0;
  ASSERT_EQ(zoz_linker_import_address_lookup(&session.linker.imports, sv("__imp_GetTickCount"), &slot), 1);
  EXPECT_EQ(slot, zoz_pe_directory_at(&session.linker.image, 12)->rva) << "the first DLL's first slot";
  EXPECT_EQ(session.symbol("__imp_GetTickCount")->address, slot);
}

}  // namespace
}  // namespace korvex::test
