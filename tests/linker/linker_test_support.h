// Helpers for the linker tests: assembling fixtures with llvm-mc, owning
// loaded objects and archives, and running one link with its standard error
// captured.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "linker/linker64.h"
#include "test_util.h"

namespace korvex::test {

// Gives the linker tests their fixtures and a session object that carries one link from inputs to
// captured error text. A session copies the option, import and export texts into its own storage
// and passes views of those copies to the linker, so the callers' strings may go away. Inputs and
// settings have to be added before link() is called; afterwards the session exposes the result,
// the error text and the symbol table.
inline string_view view(const std::string& text) { return string_view{text.data(), text.size()}; }

// Assembles Intel-syntax text into dir/name.obj; fails the test on error.
inline std::string assemble(const std::string& dir, const std::string& name, const std::string& text) {
  std::string path = dir + "/" + name + ".obj";
  std::string error;
  // A function with a return value cannot use ASSERT, so a failed assembly is recorded and the
  // path is returned all the same.
  EXPECT_TRUE(llvm_mc_assemble(text, path, &error)) << error;
  return path;
}

// Sets SizeOfRawData of the named section and takes away its file data, as
// an object claiming a large block of zeros does.
inline void claim_zeros(std::string& object, const std::string& name, u32 size) {
  u32 count = static_cast<u8>(object[2]) | static_cast<u8>(object[3]) << 8;
  for (u32 i = 0; i < count; ++i) {
    // Section headers of 40 bytes follow the 20-byte file header directly, so the second one
    // starts at 60. This holds for objects without an optional header.
    size_t header = 20 + 40 * i;
    // A name shorter than 8 bytes must be followed by NUL in the field; otherwise ".text" would
    // also match ".text$mn".
    if (object.compare(header, name.size(), name) != 0 || (name.size() < 8 && object[header + name.size()] != 0))
      continue;
    // Offset 16 takes the size in little-endian order and offset 20, the raw data pointer, becomes
    // zero.
    for (int b = 0; b < 4; ++b) {
      object[header + 16 + b] = static_cast<char>(size >> (8 * b));
      object[header + 20 + b] = 0;
    }
    return;
  }
  ADD_FAILURE() << "no section " << name;
}

// Ties the loaded record to a scope. Deleting the copy constructor also suppresses the implicit
// move, so a record is built in place and not destroyed twice through a copy.
struct owned_object {
  zoz_object_file object{};
  owned_object() = default;
  owned_object(const owned_object&) = delete;
  ~owned_object() { zoz_object_file_destroy(&object); }
};

struct owned_archive {
  zoz_archive archive{};
  owned_archive() = default;
  owned_archive(const owned_archive&) = delete;
  ~owned_archive() { zoz_archive_destroy(&archive); }
};

// One link: objects and archives loaded from files, imports and exports
// registered, then linked with standard error captured.
struct link_session {
  // A deque keeps its elements at fixed addresses when it grows at the end. The linker and the
  // tests hold pointers to these records, which a growing vector would invalidate.
  std::deque<owned_object> objects;
  std::deque<owned_archive> archives;
  std::deque<std::string> strings;  // keeps option texts alive
  zoz_linker linker{};
  std::string error_text;

  explicit link_session(const std::string& output, u32 image_kind = 0, u64 image_base = 0) {
    strings.push_back(output);
    zoz_linker_options options{};
    options.output_path = view(strings.back());
    options.image_base = image_base;
    options.image_kind = image_kind;
    EXPECT_EQ(zoz_linker_init(&linker, nullptr, &options, nullptr, nullptr), 0);
  }
  // The body runs before the members are destroyed, so the linker goes first, while the objects,
  // archives and strings it was given still exist.
  ~link_session() { zoz_linker_destroy(&linker); }

  zoz_object_file* add_object(const std::string& path) {
    objects.emplace_back();
    EXPECT_EQ(zoz_object_file_load(&objects.back().object, path.c_str(), nullptr), 0) << path;
    EXPECT_EQ(zoz_linker_add_object(&linker, &objects.back().object), 0);
    return &objects.back().object;
  }
  zoz_object_file* add_object_bytes(const std::string& name, const std::string& bytes) {
    objects.emplace_back();
    EXPECT_EQ(zoz_linker_object_load_from_memory(&objects.back().object, name.c_str(),
                                                 reinterpret_cast<const u8*>(bytes.data()), bytes.size(), nullptr),
              0);
    EXPECT_EQ(zoz_linker_add_object(&linker, &objects.back().object), 0);
    return &objects.back().object;
  }
  void add_archive(const std::string& path) {
    archives.emplace_back();
    // ASSERT leaves this method before the archive reaches the linker, but the calling test
    // carries on.
    ASSERT_EQ(zoz_archive_load(&archives.back().archive, path.c_str(), nullptr), 0) << path;
    EXPECT_EQ(zoz_linker_add_library(&linker, &archives.back().archive), 0);
  }
  void add_import(const std::string& dll, const std::string& symbol, u16 ordinal = 0, bool by_ordinal = false) {
    strings.push_back(dll);
    // This view survives the next push_back because a deque does not move existing strings.
    string_view d = view(strings.back());
    strings.push_back(symbol);
    string_view s = view(strings.back());
    EXPECT_EQ(zoz_import_table_add_symbol(&linker.imports, &d, &s, ordinal, by_ordinal ? 1 : 0), 0);
  }
  void add_export(const std::string& symbol, const std::string& name, u32 ordinal = 0, bool has_ordinal = false) {
    strings.push_back(symbol);
    string_view s = view(strings.back());
    strings.push_back(name);
    string_view n = view(strings.back());
    EXPECT_EQ(zoz_linker_add_export(&linker, &s, &n, ordinal, has_ordinal ? 1 : 0), 0);
  }
  void set_entry(const std::string& entry) {
    strings.push_back(entry);
    linker.options.entry_symbol = view(strings.back());
  }
  int link() {
    // GoogleTest permits one stderr capture at a time, so link() must not be called inside another
    // capture.
    testing::internal::CaptureStderr();
    int result = zoz_linker_link_executable(&linker);
    error_text = testing::internal::GetCapturedStderr();
    return result;
  }
  const zoz_link_symbol* symbol(const std::string& name) {
    return zoz_link_symbols_lookup(&linker.symbols, view(name));
  }
};

inline bool tool_available(const std::string& name) { return !find_tool(name).empty(); }

}  // namespace korvex::test
