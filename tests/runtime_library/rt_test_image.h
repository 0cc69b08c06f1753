// Test helper: maps a generated run-time object into executable memory on
// the host, applies its relocations, points its "__imp_" slots (or
// undefined "__imp_" symbols) at stand-in functions and hands out routine
// addresses, so tests can call the routines through ms_abi pointers.
#pragma once

#include <sys/mman.h>

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "object/coff_object.h"

namespace korvex::test {

struct rt_image {
  u8* base = nullptr;
  size_t size = 0;
  std::unordered_map<std::string, u8*> symbols;
  // Pointer cells for undefined "__imp_" symbols (objects that import
  // without carrying their own slots).
  std::map<std::string, void*> cells;

  rt_image() = default;
  rt_image(const rt_image&) = delete;
  rt_image& operator=(const rt_image&) = delete;
  ~rt_image() {
    if (base) munmap(base, size);
  }

  template <typename F>
  F fn(const std::string& name) const {
    auto it = symbols.find(name);
    return it == symbols.end() ? nullptr : reinterpret_cast<F>(it->second);
  }
  u8* at(const std::string& name) const {
    auto it = symbols.find(name);
    return it == symbols.end() ? nullptr : it->second;
  }
};

// Lays the sections out 16-aligned in one RWX mapping (base = "image base"
// for ADDR32NB), then a table of pointer cells for imports the object leaves
// undefined. `imports` maps a KERNEL32 function name to its stand-in.
// `replaced` maps a routine of the object to a stand-in that its callers
// inside the object reach instead (through a jump in the mapping).
inline bool rt_image_load(const coff_object* object, const std::map<std::string, void*>& imports, rt_image* image,
                          std::string* error, const std::map<std::string, void*>& replaced = {}) {
  std::vector<size_t> offsets;
  size_t total = 0;
  for (u64 i = 0; i < object->sections.count; ++i) {
    const coff_section* s = vector_get<coff_section>(&object->sections, i);
    total = (total + 15) & ~size_t{15};
    offsets.push_back(total);
    total += s->data.size;
  }
  total = (total + 15) & ~size_t{15};
  size_t cells_at = total;
  total += 8 * (object->symbols.count + 1);
  size_t jumps_at = total;  // 16 bytes per replaced routine: jmp [rip]; address
  total += 16 * replaced.size();
  image->size = (total + 4095) & ~size_t{4095};
  void* mem = mmap(nullptr, image->size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    *error = "mmap failed";
    return false;
  }
  image->base = static_cast<u8*>(mem);
  for (u64 i = 0; i < object->sections.count; ++i) {
    const coff_section* s = vector_get<coff_section>(&object->sections, i);
    if (s->data.size) std::memcpy(image->base + offsets[i], s->data.data, s->data.size);
  }
  std::vector<u8*> address(object->symbols.count, nullptr);
  for (u64 i = 0; i < object->symbols.count; ++i) {
    const coff_symbol* sym = vector_get<coff_symbol>(&object->symbols, i);
    string_view name_view = coff_symbol_name(sym);
    std::string name(name_view.data, name_view.length);
    if (sym->section_number > 0) {
      address[i] = image->base + offsets[sym->section_number - 1] + sym->value;
      image->symbols.emplace(name, address[i]);
    } else if (name.rfind("__imp_", 0) == 0) {
      // An import the object does not carry a slot for: give it a cell.
      u8* cell = image->base + cells_at + 8 * i;
      address[i] = cell;
      image->symbols.emplace(name, cell);
    } else {
      *error = "undefined symbol " + name;
      return false;
    }
  }
  size_t jump = 0;
  for (const auto& [name, stand_in] : replaced) {
    u8* at = image->base + jumps_at + 16 * jump++;
    static const u8 jmp_indirect[6] = {0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(at, jmp_indirect, 6);
    std::memcpy(at + 6, &stand_in, 8);
    for (u64 i = 0; i < object->symbols.count; ++i)
      if (std::string(coff_symbol_name(vector_get<coff_symbol>(&object->symbols, i)).data,
                      coff_symbol_name(vector_get<coff_symbol>(&object->symbols, i)).length) == name)
        address[i] = at;
  }
  for (u64 i = 0; i < object->sections.count; ++i) {
    const coff_section* s = vector_get<coff_section>(&object->sections, i);
    for (u64 r = 0; r < s->relocations.count; ++r) {
      const coff_relocation* rel = vector_get<coff_relocation>(&s->relocations, r);
      u8* site = image->base + offsets[i] + rel->virtual_address;
      u8* target = address.at(rel->symbol_index);
      i32 addend;
      std::memcpy(&addend, site, 4);
      i64 value;
      if (rel->type == COFF_REL_AMD64_REL32) value = target - (site + 4) + addend;
      else if (rel->type == COFF_REL_AMD64_ADDR32NB) value = target - image->base + addend;
      else {
        *error = "unexpected relocation type";
        return false;
      }
      i32 field = static_cast<i32>(value);
      std::memcpy(site, &field, 4);
    }
  }
  // Point every import slot at its stand-in; a missing stand-in stays 0 and
  // crashes loudly if called.
  for (auto& [name, where] : image->symbols) {
    if (name.rfind("__imp_", 0) != 0) continue;
    auto it = imports.find(name.substr(6));
    void* fn = it == imports.end() ? nullptr : it->second;
    std::memcpy(where, &fn, sizeof fn);
  }
  return true;
}

}  // namespace korvex::test
