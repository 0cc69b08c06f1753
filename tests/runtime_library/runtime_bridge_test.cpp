// The bridge-globals object and the 22-function KERNEL32.dll import
// directory, checked in memory and, once written, by llvm-readobj.
#include <gtest/gtest.h>

#include <string>

#include "object/coff_writer.h"
#include "runtime_library/runtime_bridge.h"
#include "runtime_library/runtime_emit.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

// Builds COFF objects in memory, checks their section bytes, symbols and relocations directly, and
// for the two full layouts also saves the object and checks what llvm-readobj prints. Globals are
// queued with add, turned into an object by build and saved by write; the import tests leave that
// queue empty and call the import builder on the object themselves. Vector, writer and import
// objects share one arena, which has to be set up first and released last.
struct fixture {
  arena memory{};
  vector globals{};
  coff_object object{};
  fixture() {
    comp_status s{};
    // EXPECT is used because an ASSERT returns from its function and does not compile in a
    // constructor. The arena comes first, since the vector is set up on it.
    EXPECT_OK(arena_init(&s, &memory, 0));
    EXPECT_OK(vector_init(&s, &globals, &memory, sizeof(runtime_bridge_global), 4));
  }
  ~fixture() {
    // The object goes before the arena because the import tests initialise it on this same arena.
    coff_object_dispose(&object);
    arena_dispose(&memory);
  }
  void add(const char* name, u32 kind, u32 bits) {
    runtime_bridge_global g{sv(name), ir_type{static_cast<ir_type_kind>(kind), bits, 1}};
    comp_status s{};
    // A failed push returns from add alone; the calling test carries on with one global fewer.
    ASSERT_OK(vector_push(&s, &globals, &g));
  }
  comp_status build() {
    comp_status s{};
    // The builder takes the address of an arena pointer, not of the arena, so the fixture keeps
    // memory_pointer as a member to point at.
    return runtime_build_bridge_globals(&s, &memory_pointer, &object, &globals);
  }
  std::string write(const char* file) {
    std::string path = test::scratch_dir() + "/" + file;
    coff_writer writer{};
    comp_status s{};
    EXPECT_OK(coff_writer_init(&s, &writer, &memory));
    string_view p = sv(path.c_str());
    // The status is stored and checked only after the writer is disposed, so a failed write still
    // releases the writer.
    s = coff_writer_write_object(&s, &writer, &object, &p);
    coff_writer_dispose(&writer);
    EXPECT_TRUE(comp_status_is_ok(&s));
    return path;
  }
  arena* memory_pointer = &memory;
  u32 symbol_value(const char* name) {
    // 0xFFFFFFFF means the name was not found. It is returned as the value too, so a failed lookup
    // does not index the symbol table.
    u32 index = runtime_find_symbol_index(&object, name);
    EXPECT_NE(index, 0xFFFFFFFFu) << name;
    return index == 0xFFFFFFFFu ? 0xFFFFFFFFu : coff_object_symbol(&object, index)->value;
  }
};

// The size does not simply follow the bit count: a 1-bit bool takes a whole byte, the floats are
// sized by kind with a bit count of 0, and a pointer takes 8 bytes even when its type says 32
// bits.
TEST(RuntimeBridge, ByteSizes) {
  struct row {
    ir_type type;
    u32 size;
  } rows[] = {
      {{IR_TYPE_BOOL, 1, 0}, 1}, {{IR_TYPE_I8, 8, 1}, 1},   {{IR_TYPE_I16, 16, 1}, 2}, {{IR_TYPE_I32, 32, 1}, 4},
      {{IR_TYPE_I64, 64, 1}, 8}, {{IR_TYPE_F32, 0, 1}, 4},  {{IR_TYPE_F64, 0, 1}, 8},  {{IR_TYPE_PTR, 32, 0}, 8},
  };
  for (const row& r : rows) EXPECT_EQ(pb_bridge_global_byte_size(&r.type), r.size) << r.type.kind;
}

// No alignment padding goes between globals, so each offset is the sum of the sizes before it: 1
// byte puts g_f64 at 1, 8 more put g_i32 at 9, 4 more put g_bool at 13, and 1 more puts g_big at
// 14. Its 1024 bits are 128 bytes, which ends the section at 142.
TEST(RuntimeBridge, GlobalsLieBackToBackInData) {
  fixture f;
  f.add("g_i8", IR_TYPE_I8, 8);
  f.add("g_f64", IR_TYPE_F64, 64);
  f.add("", IR_TYPE_I64, 64);  // no name: no storage, no symbol
  f.add("g_i32", IR_TYPE_I32, 32);
  f.add("g_bool", IR_TYPE_BOOL, 1);
  f.add("g_big", IR_TYPE_I64, 1024);  // filled in 64-byte pieces
  comp_status s = f.build();
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  ASSERT_EQ(f.object.sections.count, 1u);
  coff_section* data = coff_object_section(&f.object, 0);
  EXPECT_EQ(data->header.characteristics, 0xC0000040u);
  EXPECT_EQ(data->data.size, 14u + 128u);
  EXPECT_EQ(f.symbol_value("g_i8"), 0u);
  EXPECT_EQ(f.symbol_value("g_f64"), 1u);
  EXPECT_EQ(f.symbol_value("g_i32"), 9u);
  EXPECT_EQ(f.symbol_value("g_bool"), 13u);
  EXPECT_EQ(f.symbol_value("g_big"), 14u);
  EXPECT_EQ(f.object.symbols.count, 5u);

  std::string path = f.write("bridge.obj");
  auto dump = test::run_command({"llvm-readobj", "--sections", "--symbols", path});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  EXPECT_NE(dump.out.find("Name: .data"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("RawDataSize: 142"), std::string::npos) << dump.out;
  // The match spans three lines of the dump so that value and section are tied to g_bool and not
  // to some other symbol. The (1) is the section number, which counts from 1.
  EXPECT_NE(dump.out.find("Name: g_bool\n    Value: 13\n    Section: .data (1)"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("StorageClass: External (0x2)"), std::string::npos) << dump.out;
}

TEST(RuntimeBridge, EmptyListAndBadArguments) {
  fixture f;
  f.object.machine = 123;  // cleared by the builder
  comp_status s = f.build();
  EXPECT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(f.object.machine, 0u);
  EXPECT_EQ(f.object.sections.count, 0u);
  // The builder reports through s as well as by return value, so the message can be read from s
  // after only the code was taken from the result.
  EXPECT_EQ(runtime_build_bridge_globals(&s, nullptr, &f.object, &f.globals).code, STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "runtime_build_bridge_globals");
}

// Two 20-byte descriptors take 40 bytes. The lookup table has 22 entries and a null one, 184
// bytes, so the address table starts at 224 and the DLL name at 408. The name takes 13 bytes up to
// 421, and the first hint is padded to the even offset 422.
TEST(RuntimeEmitImports, TwentyTwoNameDirectoryLayout) {
  fixture f;
  comp_status s{};
  ASSERT_TRUE(comp_status_is_ok(&(s = coff_object_init(&s, &f.object, &f.memory, COFF_MACHINE_AMD64))));
  ASSERT_NE(coff_object_add_section(&f.object, ".idata", 0xC0000040u), nullptr);
  u32 slots[RUNTIME_EMIT_IMPORT_COUNT];
  s = runtime_emit_build_kernel32_imports(&s, &f.object, 0, slots);
  ASSERT_TRUE(comp_status_is_ok(&s)) << std::string(s.message.data, s.message.length);
  coff_section* section = coff_object_section(&f.object, 0);
  // The last hint entry starts at 766 and holds 2 hint bytes, 8 letters and a terminator: 777. The
  // odd total shows that no padding follows it.
  EXPECT_EQ(section->data.size, 777u);
  // Two symbols for each of the 22 imports plus three for the directory make 47; the relocations
  // add up the same way.
  EXPECT_EQ(f.object.symbols.count, 47u);
  EXPECT_EQ(section->relocations.count, 47u);
  struct row {
    const char* name;
    u32 slot;
    u32 hint;
  } rows[] = {
      {"GetStdHandle", 224, 422}, {"WriteFile", 232, 438}, {"HeapReAlloc", 272, 500},
      {"GetEnvironmentVariableA", 328, 598}, {"GetACP", 376, 734}, {"MultiByteToWideChar", 384, 744},
      {"lstrlenA", 392, 766},
  };
  for (const row& r : rows) {
    EXPECT_EQ(f.symbol_value((std::string("__imp_") + r.name).c_str()), r.slot) << r.name;
    EXPECT_EQ(f.symbol_value((std::string("bestof__hint_") + r.name).c_str()), r.hint) << r.name;
  }
  EXPECT_EQ(f.symbol_value("bestof__kernel32_name"), 408u);
  // slots holds symbol table indices, not byte offsets, in the order of the import list. The two
  // name arrays have to stay parallel for this to hold.
  for (u32 i = 0; i < RUNTIME_EMIT_IMPORT_COUNT; ++i) {
    EXPECT_EQ(slots[i], runtime_find_symbol_index(&f.object, runtime_emit_imp_symbols[i])) << i;
    EXPECT_EQ(std::string("__imp_") + runtime_emit_imports[i], runtime_emit_imp_symbols[i]);
  }
  for (u64 i = 0; i < section->relocations.count; ++i) {
    EXPECT_EQ(vector_get<coff_relocation>(&section->relocations, i)->type, COFF_REL_AMD64_ADDR32NB);
  }
  std::string path = f.write("imports.obj");
  auto dump = test::run_command({"llvm-readobj", "--sections", "--relocations", path});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  EXPECT_NE(dump.out.find("RawDataSize: 777"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("RelocationCount: 47"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("IMAGE_REL_AMD64_ADDR32NB bestof__hint_lstrlenA"), std::string::npos) << dump.out;
}

TEST(RuntimeEmitImports, RefusesBadSection) {
  fixture f;
  comp_status s{};
  ASSERT_OK(coff_object_init(&s, &f.object, &f.memory, COFF_MACHINE_AMD64));
  u32 slots[RUNTIME_EMIT_IMPORT_COUNT];
  // The object has no section yet, so section index 0 is already out of range.
  EXPECT_EQ(runtime_emit_build_kernel32_imports(&s, &f.object, 0, slots).code, STATUS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace korvex
