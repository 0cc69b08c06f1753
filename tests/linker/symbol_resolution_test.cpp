// Strength rules of the link symbol table over objects built in memory.
#include <memory>

#include "linker_test_support.h"

namespace korvex::test {
namespace {

// Builds objects that consist of symbols alone, resolves them into a link symbol table and checks
// which definition is kept. A resolution owns the objects, a list of pointers to them in the order
// they were added, and the table. run() resolves the whole list and then looks up one name. The
// order of add() calls matters, since between equal definitions the first one stays.
struct symbol_spec {
  const char* name;
  u32 binding;
  i32 section_number;
};

// An object holding only symbols (names borrowed from literals).
struct memory_object {
  zoz_object_file object{};
  memory_object(const char* name, const std::vector<symbol_spec>& symbols) {
    zoz_object_file_init(&object, nullptr);
    object.name = sv(name);
    for (const symbol_spec& spec : symbols) {
      zoz_object_symbol symbol{};
      symbol.name = sv(spec.name);
      symbol.binding = spec.binding;
      symbol.section_number = spec.section_number;
      // COFF storage class 3 is static and 2 is external. Weak symbols get 2 as well, because here
      // the binding field carries the weakness.
      symbol.storage_class = spec.binding == ZOZ_BIND_LOCAL ? 3 : 2;
      zoz_object_symbol_append(&object, &symbol);
    }
  }
  ~memory_object() { zoz_object_file_destroy(&object); }
};

struct resolution {
  zoz_link_symbols table{};
  zoz_vector list{};
  // The list and the table keep raw pointers to these objects. Holding them through unique_ptr
  // fixes their addresses while the vector grows, and the destructor body drops the table and list
  // before the objects go.
  std::vector<std::unique_ptr<memory_object>> objects;
  resolution() {
    zoz_link_symbols_init(&table, nullptr);
    zoz_linker_internal_vector_init(&list, sizeof(zoz_object_file*), nullptr, 0);
  }
  ~resolution() {
    zoz_link_symbols_destroy(&table);
    zoz_linker_internal_vector_destroy(&list);
  }
  zoz_object_file* add(const char* name, const std::vector<symbol_spec>& symbols) {
    objects.push_back(std::make_unique<memory_object>(name, symbols));
    zoz_object_file* object = &objects.back()->object;
    // The elements are themselves pointers, so push receives the address of the local pointer.
    zoz_linker_internal_vector_push(&list, &object);
    return object;
  }
  const zoz_link_symbol* run(const char* name) {
    EXPECT_EQ(zoz_link_symbols_resolve(&table, &list), 0);
    return zoz_link_symbols_lookup(&table, sv(name));
  }
};

constexpr u32 G = ZOZ_BIND_GLOBAL, W = ZOZ_BIND_WEAK, L = ZOZ_BIND_LOCAL;

TEST(SymbolResolution, StrengthRules) {
  struct object_spec {
    const char* object_name;
    u32 binding;
    i32 section;
  };
  struct row {
    const char* what;
    std::vector<object_spec> objects;
    // The value ~0u means that no record should exist at all.
    u32 state;
    int winner;  // index of the object whose definition stays, -1 none
  };
  // Section 0 is a reference, while 1 and -1 both count as definitions. Ordinary names such as "a"
  // and "b" clash when both are strong, and the first definition stays on record. Between
  // ":user_object:" and ":intrinsics:" the user's definition wins in either order, without a
  // clash.
  std::vector<row> rows = {
      {"reference only", {{"a", G, 0}}, ZOZ_SYMBOL_UNRESOLVED, -1},
      {"weak then strong", {{"a", W, 1}, {"b", G, 1}}, ZOZ_SYMBOL_DEFINED, 1},
      {"strong then weak", {{"a", G, 1}, {"b", W, 1}}, ZOZ_SYMBOL_DEFINED, 0},
      {"two weak: first wins", {{"a", W, 1}, {"b", W, 1}}, ZOZ_SYMBOL_DEFINED, 0},
      {"user before intrinsics", {{":user_object:", G, 1}, {":intrinsics:", G, 1}}, ZOZ_SYMBOL_DEFINED, 0},
      {"intrinsics before user", {{":intrinsics:", G, 1}, {":user_object:", G, 1}}, ZOZ_SYMBOL_DEFINED, 1},
      {"two ordinary strong", {{"a", G, 1}, {"b", G, 1}}, ZOZ_SYMBOL_MULTIPLE, 0},
      {"reference then definition", {{"a", G, 0}, {"b", G, 1}}, ZOZ_SYMBOL_DEFINED, 1},
      {"absolute definition", {{"a", G, -1}}, ZOZ_SYMBOL_DEFINED, 0},
      {"static never enters", {{"a", L, 1}}, ~0u, -1},
  };
  for (const row& r : rows) {
    resolution res;
    // Keeps the addresses in the order of the row, so that the winner index can be compared with
    // the record's object pointer.
    std::vector<zoz_object_file*> added;
    for (const object_spec& o : r.objects) added.push_back(res.add(o.object_name, {{"name", o.binding, o.section}}));
    const zoz_link_symbol* record = res.run("name");
    if (r.state == ~0u) {
      EXPECT_EQ(record, nullptr) << r.what;
      continue;
    }
    ASSERT_NE(record, nullptr) << r.what;
    EXPECT_EQ(record->state, r.state) << r.what;
    EXPECT_EQ(record->object, r.winner < 0 ? nullptr : added[r.winner]) << r.what;
    // Resolving again changes nothing.
    zoz_link_symbol before = *record;
    // The earlier state was saved as a copy because this run may change the record in place.
    // Meeting the same strong definition a second time must not turn DEFINED into MULTIPLE.
    record = res.run("name");
    EXPECT_EQ(record->state, before.state) << r.what;
    EXPECT_EQ(record->object, before.object) << r.what;
  }
}

TEST(SymbolResolution, TwoStrongDefinitionsInsideIntrinsicsClash) {
  resolution res;
  res.add(":intrinsics:", {{"twice", G, 1}, {"twice", G, 2}});
  // The preference for user code settles a conflict between two objects, not one inside the
  // intrinsics. run() also expects resolve to return 0 here, so a clash shows in the record's
  // state and not in that result.
  EXPECT_EQ(res.run("twice")->state, ZOZ_SYMBOL_MULTIPLE);
  zoz_link_symbol* record = zoz_link_symbols_lookup(&res.table, sv("twice"));
  // A direct define on a name that already clashes does report the link error.
  EXPECT_EQ(zoz_link_symbols_define(&res.table, sv("twice"), record->object, 0), ZOZ_LINK_ERROR);
}

TEST(SymbolResolution, RecordsKeepCreationOrderAndSkipUnnamed) {
  resolution res;
  res.add("a", {{"zeta", G, 0}, {"", G, 1}, {"alpha", G, 1}, {"zeta", G, 1}});
  res.run("zeta");
  ASSERT_EQ(res.table.records.count, 2u);
  // "zeta" comes first because its reference created the record. Its definition, last in the
  // object, fills that same record instead of adding another.
  EXPECT_EQ(std::string(zoz_link_symbols_record_at(&res.table, 0)->name.data), "zeta");
  EXPECT_EQ(std::string(zoz_link_symbols_record_at(&res.table, 1)->name.data), "alpha");
  EXPECT_EQ(zoz_link_symbols_resolve(nullptr, &res.list), ZOZ_INVALID_ARGUMENT);
  EXPECT_EQ(zoz_link_symbols_define(&res.table, sv("x"), &res.objects[0]->object, 99), ZOZ_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace korvex::test
