// Runs the generated routines on the host: the ":intrinsics:" and ":xthread:"
// objects are mapped into executable memory, their KERNEL32 imports point at
// ms_abi stand-ins that record what they were asked, and each test calls the
// routines through ms_abi function pointers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "rt_test_image.h"
#include "runtime_library/rt_emit.h"
#include "runtime_library/runtime.h"
#include "runtime_library/runtime_xthread.h"

#define MSABI __attribute__((ms_abi))

namespace korvex {
namespace {

// ---- KERNEL32 stand-ins ----

void* const OUT_HANDLE = reinterpret_cast<void*>(0x1111);
// The handle values are made up and are only compared, not dereferenced. Being distinct, they show
// whether a routine passed on the handle it was given.
void* const IN_HANDLE = reinterpret_cast<void*>(0x2222);
void* const HEAP = reinterpret_cast<void*>(0x4848);
void* const THREAD = reinterpret_cast<void*>(0x7777);
// The one handle that fake_CloseHandle refuses.
void* const BAD_HANDLE = reinterpret_cast<void*>(0xBAD);

// The arguments of one CreateFileA call. The name is copied, so it can be checked after the
// routine has returned.
struct file_open {
  std::string name;
  u32 access, share, disposition, attributes;
  void* security;
  void* template_file;
};

using thread_proc = u32(MSABI*)(void*);

struct fake_system {
  std::string console_out;
  std::string console_in;
  // The next unread byte of console_in. It is kept between calls so that single-byte reads move
  // through the text.
  size_t in_pos = 0;
  std::map<u64, std::string> file_data;  // handle -> bytes written
  std::vector<file_open> opens;
  std::vector<void*> closed;
  std::vector<u32> sleeps;
  // The process heap and the global heap are counted apart, so a block taken from one and given to
  // the other shows up as an imbalance.
  int heap_allocs = 0, heap_frees = 0, global_allocs = 0, global_frees = 0;
  // Makes HeapAlloc and HeapReAlloc fail. GlobalAlloc doesn't look at it.
  bool fail_alloc = false;
  thread_proc proc = nullptr;
  void* param = nullptr;
  // Keeps a second wait on the same thread from running its body again.
  bool thread_ran = false;
  u32 exit_code = 0;
  // The answer to a wait with timeout 0, which only asks for the state of the thread.
  u32 wait_result = 0;
  bool fail_create_thread = false;
  std::vector<u32> waits;
  std::vector<i64> raised;  // error numbers given to bestof_throw
};
fake_system sys;

// Windows passes these selectors as negative numbers in a 32-bit unsigned parameter: -11 is
// standard output and -10 is standard input.
MSABI void* fake_GetStdHandle(u32 which) {
  if (which == static_cast<u32>(-11)) return OUT_HANDLE;
  if (which == static_cast<u32>(-10)) return IN_HANDLE;
  return nullptr;
}
MSABI i32 fake_WriteFile(void* h, const void* buf, u32 n, u32* written, void* overlapped) {
  // The fifth argument travels on the stack. A routine that leaves something other than null in
  // that slot gets a failure here.
  if (overlapped) return 0;
  if (h == OUT_HANDLE) sys.console_out.append(static_cast<const char*>(buf), n);
  else sys.file_data[reinterpret_cast<u64>(h)].append(static_cast<const char*>(buf), n);
  *written = n;
  return 1;
}
// End of input is a successful read of 0 bytes, as on Windows, so a routine must look at the count
// and not only at the result.
MSABI i32 fake_ReadFile(void* h, void* buf, u32 n, u32* read, void*) {
  if (h != IN_HANDLE) return 0;
  u32 k = 0;
  while (k < n && sys.in_pos < sys.console_in.size()) static_cast<char*>(buf)[k++] = sys.console_in[sys.in_pos++];
  *read = k;
  return 1;
}
MSABI void fake_Sleep(u32 ms) { sys.sleeps.push_back(ms); }
MSABI void* fake_GetProcessHeap() { return HEAP; }
MSABI void* fake_HeapAlloc(void* heap, u32 flags, u64 size) {
  const u32 zero_memory = 8;
  // A wrong heap or an unexpected flag looks like an exhausted heap to the routine. The refusal
  // comes before the counter, so heap_allocs holds only granted requests.
  if (heap != HEAP || (flags & ~zero_memory) != 0 || sys.fail_alloc) return nullptr;
  ++sys.heap_allocs;
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  void* p = std::malloc(size ? size : 1);
  if (p && (flags & zero_memory)) std::memset(p, 0, size);
  else if (p) std::memset(p, 0xCC, size);  // not zeroed: show garbage
  return p;
}
// Counts as neither an allocation nor a free: a resized block still balances with one of each.
MSABI void* fake_HeapReAlloc(void* heap, u32 flags, void* p, u64 size) {
  if (heap != HEAP || flags != 0 || sys.fail_alloc) return nullptr;
  return std::realloc(p, size ? size : 1);
}
MSABI i32 fake_HeapFree(void* heap, u32, void* p) {
  if (heap != HEAP) return 0;
  // A null block is counted too, so a routine that passes null on to HeapFree can be noticed.
  ++sys.heap_frees;
  std::free(p);
  return 1;
}
MSABI void* fake_CreateFileA(const char* name, u32 access, u32 share, void* security, u32 disposition,
                             u32 attributes, void* template_file) {
  // Recorded before the outcome is chosen, so a failed open can be examined as well.
  sys.opens.push_back(file_open{name, access, share, disposition, attributes, security, template_file});
  if (std::string(name) == "missing.txt") return reinterpret_cast<void*>(-1);
  // The count already includes this call, so the first open after a reset or a clear gives 0x9001.
  return reinterpret_cast<void*>(0x9000 + sys.opens.size());
}
MSABI i32 fake_CloseHandle(void* h) {
  // Recorded even when the close is refused.
  sys.closed.push_back(h);
  return h == BAD_HANDLE ? 0 : 1;
}
MSABI void* fake_CreateThread(void* security, u64 stack, thread_proc proc, void* param, u32 flags, u32* id) {
  // Accepts only default security, stack size and flags, together with a place for the thread id.
  // This checks the two stack arguments along with the register ones.
  if (security || stack || flags || !id || sys.fail_create_thread) return nullptr;
  sys.proc = proc;
  sys.param = param;
  // Lets a test start several threads in turn, with each body run at its own first wait.
  sys.thread_ran = false;
  *id = 42;
  return THREAD;
}
// The "thread" runs when someone waits for it.
MSABI u32 fake_WaitForSingleObject(void* h, u32 ms) {
  sys.waits.push_back(ms);
  if (h != THREAD) return 0xFFFFFFFF;
  // A poll doesn't run the body; the test decides through wait_result whether the thread looks
  // finished.
  if (ms == 0) return sys.wait_result;
  if (!sys.thread_ran && sys.proc) {
    // The body runs here on the calling thread, so the tests need no synchronisation and their
    // order is fixed. The exit code is kept for fake_GetExitCodeThread.
    sys.exit_code = sys.proc(sys.param);
    sys.thread_ran = true;
  }
  return 0;
}
// The code of the current thread is known only after a wait has run the body, so a routine must
// wait before it asks.
MSABI i32 fake_GetExitCodeThread(void* h, u32* code) {
  if (h != THREAD) return 0;
  *code = sys.exit_code;
  return 1;
}
MSABI void* fake_GlobalAlloc(u32 flags, u64 size) {
  ++sys.global_allocs;
  void* p = std::malloc(size);
  // Bit 0x40 asks for zeroed memory.
  if (p && (flags & 0x40)) std::memset(p, 0, size);
  else if (p) std::memset(p, 0xCC, size);  // not zeroed: show garbage
  return p;
}
MSABI void* fake_GlobalFree(void* p) {
  ++sys.global_frees;
  std::free(p);
  return nullptr;
}

// Stands in for the BASIC run-time object's handler search: records the
// error and finds no armed handler, so bestof_throw returns.
MSABI void* fake_throw_find(i64 number, u64) {
  sys.raised.push_back(number);
  return nullptr;
}

// Import names and the functions that answer them, used by both fixtures. A routine that starts to
// call another KERNEL32 function needs an entry here.
std::map<std::string, void*> stand_ins() {
  return {
      {"GetStdHandle", reinterpret_cast<void*>(fake_GetStdHandle)},
      {"WriteFile", reinterpret_cast<void*>(fake_WriteFile)},
      {"ReadFile", reinterpret_cast<void*>(fake_ReadFile)},
      {"Sleep", reinterpret_cast<void*>(fake_Sleep)},
      {"GetProcessHeap", reinterpret_cast<void*>(fake_GetProcessHeap)},
      {"HeapAlloc", reinterpret_cast<void*>(fake_HeapAlloc)},
      {"HeapReAlloc", reinterpret_cast<void*>(fake_HeapReAlloc)},
      {"HeapFree", reinterpret_cast<void*>(fake_HeapFree)},
      {"CreateFileA", reinterpret_cast<void*>(fake_CreateFileA)},
      {"CloseHandle", reinterpret_cast<void*>(fake_CloseHandle)},
      {"CreateThread", reinterpret_cast<void*>(fake_CreateThread)},
      {"WaitForSingleObject", reinterpret_cast<void*>(fake_WaitForSingleObject)},
      {"GetExitCodeThread", reinterpret_cast<void*>(fake_GetExitCodeThread)},
      {"GlobalAlloc", reinterpret_cast<void*>(fake_GlobalAlloc)},
      {"GlobalFree", reinterpret_cast<void*>(fake_GlobalFree)},
  };
}

using fn0 = i64(MSABI*)();
using fn1 = i64(MSABI*)(i64);
using fn2 = i64(MSABI*)(i64, i64);
using fn3 = i64(MSABI*)(i64, i64, i64);
using fn4 = i64(MSABI*)(i64, i64, i64, i64);
using pfn1 = char*(MSABI*)(const char*);
using pfn2 = char*(MSABI*)(const char*, i64);
using pfn3 = char*(MSABI*)(const char*, i64, i64);
using dfn1 = double(MSABI*)(double);

// The image is built once for the whole suite because generating it is independent of the single
// test. Variables inside the image therefore keep their values from one test to the next; only sys
// is reset.
class RoutinesExec : public ::testing::Test {
 protected:
  // The order matters: the library is set up, the object is generated from it, and the loader
  // places that object in the image. Object and library can go afterwards, since the tests use
  // only the image.
  static void SetUpTestSuite() {
    comp_status status;
    runtime_library library;
    ASSERT_EQ(runtime_library_init(&status, &library, nullptr).code, 0u);
    coff_object object{};
    ASSERT_EQ(runtime_build_intrinsics(&status, &library, &object).code, 0u) << std::string(
        status.message.data, status.message.length);
    std::string error;
    image = new test::rt_image();
    // The error search isn't a KERNEL32 import, so it is supplied by its symbol name in a separate
    // map.
    ASSERT_TRUE(test::rt_image_load(&object, stand_ins(), image, &error,
                                    {{"bestof__rt_throw_find", reinterpret_cast<void*>(fake_throw_find)}}))
        << error;
    coff_object_dispose(&object);
    runtime_library_dispose(&library);
  }
  static void TearDownTestSuite() {
    delete image;
    image = nullptr;
  }
  void SetUp() override {
    // If the suite setup stopped before an image existed, each test ends here instead of looking
    // up routines through null.
    ASSERT_NE(image, nullptr);
    sys = fake_system{};
  }
  // Looks a routine up by its symbol name. Nothing checks F against the real routine, so the
  // caller must give the right parameter types and the MSABI attribute.
  template <typename F>
  F fn(const char* name) {
    F f = image->fn<F>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  // Takes a fresh string from a routine, checks it, and frees it through the
  // run-time's own bestof_str_free.
  std::string take(char* s) {
    EXPECT_NE(s, nullptr);
    // The text is copied before the buffer is freed. A null result becomes "<null>", so the
    // comparison in the test fails with a readable message.
    std::string text = s ? s : "<null>";
    fn<void(MSABI*)(char*)>("bestof_str_free")(s);
    return text;
  }
  // Static because the suite setup runs without a fixture object.
  static test::rt_image* image;
};
test::rt_image* RoutinesExec::image = nullptr;

TEST_F(RoutinesExec, DivisionHelpers) {
  const i64 MIN = std::numeric_limits<i64>::min();
  // The quotient is cut toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3
  // with remainder -1. MIN / -1 would be 2^63, which doesn't fit and makes the processor's signed
  // division trap, so the helpers must give MIN and 0 by another path.
  const struct {
    i64 a, b, quotient, remainder;
  } signed_cases[] = {
      {7, 2, 3, 1},     {-7, 2, -3, -1},   {7, -2, -3, 1},   {-7, -2, 3, -1}, {0, 5, 0, 0},
      {MIN, 1, MIN, 0}, {MIN, -1, MIN, 0}, {MIN, 2, MIN / 2, 0}, {5, -1, -5, 0}, {-9, 10, 0, -9},
  };
  auto divdi3 = fn<fn2>("__divdi3");
  auto moddi3 = fn<fn2>("__moddi3");
  for (const auto& c : signed_cases) {
    EXPECT_EQ(divdi3(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(moddi3(c.a, c.b), c.remainder) << c.a << " % " << c.b;
  }
  // Several operands have the top bit set, which signed division would take for negative numbers.
  // 5 / UINT64_MAX would then be 5 / -1.
  const struct {
    u64 a, b, quotient, remainder;
  } unsigned_cases[] = {
      {UINT64_MAX, 3, UINT64_MAX / 3, 0}, {UINT64_MAX, 10, UINT64_MAX / 10, 5}, {1ull << 63, 1ull << 63, 1, 0},
      {5, UINT64_MAX, 0, 5},              {100, 7, 14, 2},
  };
  auto udivdi3 = fn<fn2>("__udivdi3");
  auto umoddi3 = fn<fn2>("__umoddi3");
  for (const auto& c : unsigned_cases) {
    // The casts only match the signed pointer type; the bit patterns are unchanged.
    EXPECT_EQ(static_cast<u64>(udivdi3(static_cast<i64>(c.a), static_cast<i64>(c.b))), c.quotient);
    EXPECT_EQ(static_cast<u64>(umoddi3(static_cast<i64>(c.a), static_cast<i64>(c.b))), c.remainder);
  }
}

TEST_F(RoutinesExec, MemoryPrimitives) {
  char buf[16];
  std::memcpy(buf, "abcdefghijklmno", 16);
  auto memset_fn = fn<void*(MSABI*)(void*, i64, i64)>("memset");
  auto memcpy_fn = fn<void*(MSABI*)(void*, const void*, i64)>("memcpy");
  auto memmove_fn = fn<void*(MSABI*)(void*, const void*, i64)>("memmove");
  // 0x158 ends in 0x58, 'X'. Three bytes from offset 1 change, and the neighbours 'a' and 'e' show
  // that the ends are right.
  EXPECT_EQ(memset_fn(buf + 1, 0x158, 3), buf + 1);  // only the low byte counts
  EXPECT_EQ(std::string(buf, 6), "aXXXef");
  EXPECT_EQ(memset_fn(buf, 'Q', 0), buf);
  EXPECT_EQ(buf[0], 'a');
  EXPECT_EQ(memcpy_fn(buf, "12", 2), buf);
  EXPECT_EQ(std::string(buf, 6), "12XXef");
  // Overlap, destination above the source: must copy backward.
  std::memcpy(buf, "abcdefghijklmno", 16);
  // A forward copy would read bytes it had already replaced and give "abababah".
  EXPECT_EQ(memmove_fn(buf + 2, buf, 5), buf + 2);
  EXPECT_EQ(std::string(buf, 8), "ababcdeh");
  // Overlap, destination below the source: forward.
  std::memcpy(buf, "abcdefghijklmno", 16);
  // "defgh" moves to the front and the old bytes 5 to 7, "fgh", remain. A backward copy would
  // overwrite source bytes before reading them.
  EXPECT_EQ(memmove_fn(buf, buf + 3, 5), buf);
  EXPECT_EQ(std::string(buf, 8), "defghfgh");
  // Same address: unchanged.
  EXPECT_EQ(memmove_fn(buf, buf, 8), buf);
  EXPECT_EQ(std::string(buf, 8), "defghfgh");
}

TEST_F(RoutinesExec, MallocAndFreeUseTheProcessHeap) {
  auto malloc_fn = fn<void*(MSABI*)(i64)>("malloc");
  auto free_fn = fn<void(MSABI*)(void*)>("free");
  void* p = malloc_fn(24);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 24);
  free_fn(p);
  // fake_HeapFree would count a null block, so the single free below shows that the routine
  // returns before calling it.
  free_fn(nullptr);
  EXPECT_EQ(sys.heap_allocs, 1);
  EXPECT_EQ(sys.heap_frees, 1);
}

TEST_F(RoutinesExec, CallocReallocAndStrdupShareTheProcessHeapWithMallocAndFree) {
  auto calloc_fn = fn<void*(MSABI*)(u64, u64)>("calloc");
  auto realloc_fn = fn<void*(MSABI*)(void*, u64)>("realloc");
  auto strdup_fn = fn<char*(MSABI*)(const char*)>("_strdup");
  auto free_fn = fn<void(MSABI*)(void*)>("free");
  // calloc zero-fills; a product beyond 64 bits gives null without allocating.
  auto* block = static_cast<unsigned char*>(calloc_fn(3, 5));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::count(block, block + 15, 0), 15);
  // 2^33 times 2^31 is 2^64, which wraps to 0 and would otherwise pass for a tiny request.
  EXPECT_EQ(calloc_fn(1ull << 33, 1ull << 31), nullptr);
  EXPECT_EQ(sys.heap_allocs, 1);
  // realloc keeps the contents; a null block is a fresh allocation and a
  // size of 0 frees the block and gives null.
  block[0] = 7;
  block = static_cast<unsigned char*>(realloc_fn(block, 4000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 7);
  void* fresh = realloc_fn(nullptr, 8);
  ASSERT_NE(fresh, nullptr);
  // The null block went through HeapAlloc, while the resize of the first block left the counter
  // alone.
  EXPECT_EQ(sys.heap_allocs, 2);
  EXPECT_EQ(realloc_fn(fresh, 0), nullptr);
  EXPECT_EQ(sys.heap_frees, 1);
  free_fn(block);
  char* copy = strdup_fn("text");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "text");
  free_fn(copy);
  // _strdup keeps null as null, whereas bestof_strdup turns it into an empty string.
  EXPECT_EQ(strdup_fn(nullptr), nullptr);
  // The zeroed block, the fresh block and the copy have each been freed once.
  EXPECT_EQ(sys.heap_allocs, sys.heap_frees);
}

TEST_F(RoutinesExec, ChkstkKeepsEveryRegisterAndTouchesThePages) {
  // A trampoline in fresh memory: rax = size, rcx = marker, call __chkstk,
  // then give back (rax ^ rcx) + (rsp before - rsp after).
  rt_code code{};
  // RBX must be preserved for the caller under this convention, so it can hold the stack pointer
  // across the call. The push also brings the stack to a 16-byte boundary before that call.
  rt_emit_push(&code, RT_RBX);
  // The size has to leave RCX before the marker from RDX is written there.
  rt_emit_mov_rr(&code, RT_RAX, RT_RCX);
  rt_emit_mov_rr(&code, RT_RCX, RT_RDX);
  rt_emit_mov_rr(&code, RT_RBX, RT_RSP);
  rt_emit_call_sym(&code, "__chkstk");
  // RBX becomes 0 if __chkstk left the stack pointer alone. Any other difference shifts the final
  // sum.
  rt_emit_sub_rr(&code, RT_RBX, RT_RSP);
  rt_emit_alu_rr(&code, RT_XOR, RT_W64, RT_RAX, RT_RCX);
  rt_emit_add_rr(&code, RT_RAX, RT_RBX);
  rt_emit_pop(&code, RT_RBX);
  rt_emit_ret(&code);
  comp_status status;
  ASSERT_EQ(rt_emit_finish(&status, &code).code, 0u);
  void* mem = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  u8* at = static_cast<u8*>(mem);
  std::memcpy(at, code.bytes.data(), code.bytes.size());
  // The call is the only relocation in this code. Its offset names the 4-byte displacement, which
  // counts from the end of that field, hence the + 4 below.
  u8* site = at + code.relocs[0].offset;
  i32 rel = static_cast<i32>(image->at("__chkstk") - (site + 4));
  std::memcpy(site, &rel, 4);
  auto call = reinterpret_cast<fn2>(mem);
  // No allocation, a small one, one byte less than a page, exactly one page, and a size that
  // reaches into a third page.
  for (i64 size : {0, 8, 4095, 4096, 12000}) {
    EXPECT_EQ(call(size, 0x5A5A), size ^ 0x5A5A) << size;
  }
  munmap(mem, 4096);
}

TEST_F(RoutinesExec, StringLengthAndCompare) {
  auto strlen_fn = fn<i64(MSABI*)(const char*)>("bestof_strlen");
  EXPECT_EQ(strlen_fn(nullptr), 0);
  EXPECT_EQ(strlen_fn(""), 0);
  EXPECT_EQ(strlen_fn("hello"), 5);
  EXPECT_EQ(fn<i64(MSABI*)(const char*)>("strlen")("abc"), 3);
  auto cmp = fn<i64(MSABI*)(const char*, const char*)>("bestof_str_cmp");
  // Null sorts below the empty string. Otherwise the result is the difference of the first unequal
  // bytes, with the terminator as 0: "ab" against "abc" gives 0 - 99. Bytes count as unsigned, so
  // 0xff is above 'a'.
  const struct {
    const char* a;
    const char* b;
    i64 result;
  } cases[] = {
      {nullptr, nullptr, 0}, {nullptr, "", -1},   {"", nullptr, 1},         {"ab", "abc", -99}, {"abc", "ab", 99},
      {"abc", "abc", 0},     {"b", "a", 1},       {"\xff", "a", 0xff - 'a'}, {"", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cmp(c.a, c.b), c.result) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
}

TEST_F(RoutinesExec, FreshStrings) {
  EXPECT_EQ(take(fn<pfn2>("bestof_str_copy_n")("hello", 3)), "hel");
  // Null and a negative count both give an empty string, but it is still a separate allocation
  // that take() frees.
  EXPECT_EQ(take(fn<pfn2>("bestof_str_copy_n")(nullptr, 3)), "");
  EXPECT_EQ(take(fn<pfn2>("bestof_str_copy_n")("hello", -4)), "");
  EXPECT_EQ(take(fn<pfn1>("bestof_strdup")(nullptr)), "");
  EXPECT_EQ(take(fn<pfn1>("bestof_strdup")("dup me")), "dup me");
  auto concat = fn<char*(MSABI*)(const char*, const char*)>("bestof_str_concat");
  EXPECT_EQ(take(concat("foo", "bar")), "foobar");
  EXPECT_EQ(take(concat(nullptr, "bar")), "bar");
  EXPECT_EQ(take(concat("foo", nullptr)), "foo");
  EXPECT_EQ(take(concat(nullptr, nullptr)), "");
  // A count beyond the length takes the whole string, and a negative one takes nothing.
  const struct {
    const char* s;
    i64 n;
    const char* left;
    const char* right;
  } clamp_cases[] = {
      {"hello", 2, "he", "lo"}, {"hello", 10, "hello", "hello"}, {"hello", -1, "", ""},
      {"hello", 0, "", ""},     {nullptr, 3, "", ""},
  };
  for (const auto& c : clamp_cases) {
    EXPECT_EQ(take(fn<pfn2>("bestof_str_left")(c.s, c.n)), c.left) << c.n;
    EXPECT_EQ(take(fn<pfn2>("bestof_str_right")(c.s, c.n)), c.right) << c.n;
  }
  // Starts below 1 are raised to 1, so -5 gives "h"; pb_str64_mid returns an empty string for a
  // negative start. A count of -1 runs to the end.
  const struct {
    const char* s;
    i64 start, count;
    const char* result;
  } mid_cases[] = {
      {"hello", 0, 2, "he"}, {"hello", 4, -1, "lo"}, {"hello", 9, 2, ""},   {"hello", 2, 3, "ell"},
      {"hello", 2, 99, "ello"}, {"hello", 5, 1, "o"}, {"hello", 6, 1, ""},  {nullptr, 1, 1, ""},
      {"hello", -5, 1, "h"},
  };
  for (const auto& c : mid_cases) {
    EXPECT_EQ(take(fn<pfn3>("bestof_str_mid")(c.s, c.start, c.count)), c.result) << c.start << "," << c.count;
  }
  // '@', '[', '`' and '{' are the direct neighbours of the two letter ranges, so a bound that is
  // off by one would change them.
  EXPECT_EQ(take(fn<pfn1>("bestof_str_ucase")("Hello, World! az{`@[")), "HELLO, WORLD! AZ{`@[");
  EXPECT_EQ(take(fn<pfn1>("bestof_str_lcase")("Hello, World! AZ{`@[")), "hello, world! az{`@[");
  EXPECT_EQ(take(fn<pfn1>("bestof_str_ucase")(nullptr)), "");
  EXPECT_EQ(take(fn<char*(MSABI*)(i64)>("bestof_str_chr")(0x141)), "A");
  // The text is one NUL and reads as empty, but the buffer is still allocated and must be freed.
  char* nul = fn<char*(MSABI*)(i64)>("bestof_str_chr")(0);
  ASSERT_NE(nul, nullptr);
  EXPECT_EQ(nul[0], 0);
  take(nul);
  auto repeat = fn<char*(MSABI*)(i64, i64)>("bestof_str_repeat");
  EXPECT_EQ(take(repeat(3, 65)), "AAA");
  EXPECT_EQ(take(repeat(0, 65)), "");
  EXPECT_EQ(take(repeat(-2, 65)), "");
  for (const char* name : {"bestof_str_trim", "bestof_str_ltrim", "bestof_str_rtrim"}) {
    EXPECT_EQ(take(fn<pfn1>(name)("  x  ")), "  x  ") << name;
  }
  // The smallest i64 has no positive counterpart, so simply negating it before taking the digits
  // would overflow.
  const struct {
    i64 v;
    const char* text;
  } decimal_cases[] = {
      {0, "0"}, {7, "7"}, {-5, "-5"}, {1234567890, "1234567890"},
      {std::numeric_limits<i64>::max(), "9223372036854775807"},
      {std::numeric_limits<i64>::min(), "-9223372036854775808"},
  };
  for (const auto& c : decimal_cases) {
    EXPECT_EQ(take(fn<char*(MSABI*)(i64)>("bestof_str_i64")(c.v)), c.text);
  }
  EXPECT_EQ(sys.heap_allocs, sys.heap_frees);
  // Shows that the counters really moved; equal counts alone would also hold at zero.
  EXPECT_GT(sys.heap_allocs, 30);
}

// take() isn't used here, because it expects a string and calls the free routine.
TEST_F(RoutinesExec, FreshStringsAreNullWhenTheHeapIsExhausted) {
  sys.fail_alloc = true;
  EXPECT_EQ(fn<pfn1>("bestof_strdup")("x"), nullptr);
  EXPECT_EQ(fn<char*(MSABI*)(const char*, const char*)>("bestof_str_concat")("a", "b"), nullptr);
  EXPECT_EQ(fn<pfn1>("bestof_str_ucase")("x"), nullptr);
  EXPECT_EQ(fn<char*(MSABI*)(i64)>("bestof_str_i64")(5), nullptr);
  EXPECT_EQ(fn<char*(MSABI*)(i64, i64)>("bestof_str_repeat")(3, 65), nullptr);
}

// A concatenation the heap cannot hold raises "Out of memory" (7), which a
// TRY would catch before the statement stores anything; with no handler
// the result is null, and nothing was allocated.
TEST_F(RoutinesExec, ConcatenationRaisesOutOfMemory) {
  auto concat = fn<char*(MSABI*)(const char*, const char*)>("bestof_str_concat");
  EXPECT_EQ(take(concat("ab", "cd")), "abcd");
  EXPECT_TRUE(sys.raised.empty());
  sys.fail_alloc = true;
  EXPECT_EQ(concat("ab", "cd"), nullptr);
  // Exactly one error is raised for the one failed concatenation.
  EXPECT_EQ(sys.raised, std::vector<i64>{7});
  EXPECT_EQ(sys.heap_allocs, sys.heap_frees);
}

TEST_F(RoutinesExec, CharacterAccessAndFixedCopies) {
  auto asc = fn<i64(MSABI*)(const char*)>("bestof_asc");
  EXPECT_EQ(asc("A"), 65);
  // The byte is zero-extended; sign extension would give -1.
  EXPECT_EQ(asc("\xff"), 255);
  EXPECT_EQ(asc(""), 0);
  EXPECT_EQ(asc(nullptr), 0);
  // Positions count from 1. The walk must stop at the NUL, since position 100 lies far outside the
  // string.
  auto asc_pos = fn<i64(MSABI*)(const char*, i64)>("bestof_asc_pos");
  EXPECT_EQ(asc_pos("abc", 1), 'a');
  EXPECT_EQ(asc_pos("abc", 3), 'c');
  EXPECT_EQ(asc_pos("abc", 4), 0);     // beyond the end: stops at the NUL
  EXPECT_EQ(asc_pos("abc", 100), 0);
  EXPECT_EQ(asc_pos("abc", 0), 0);
  EXPECT_EQ(asc_pos(nullptr, 1), 0);

  // The count is the size of the target including its terminator: 3 leaves room for "he" and a
  // NUL. The '#' fill shows which bytes were not written.
  auto strcpy_n = fn<char*(MSABI*)(char*, const char*, i64)>("bestof_strcpy_n");
  char dst[8];
  std::memset(dst, '#', sizeof dst);
  EXPECT_EQ(strcpy_n(dst, "hello", 3), dst);
  // The explicit length of 4 makes the comparison go past the embedded NUL to the first untouched
  // byte.
  EXPECT_EQ(std::string(dst, 4), std::string("he\0#", 4));
  std::memset(dst, '#', sizeof dst);
  strcpy_n(dst, "hello", 1);
  EXPECT_EQ(std::string(dst, 2), std::string("\0#", 2));
  std::memset(dst, '#', sizeof dst);
  // A short text isn't padded: the byte after its terminator keeps the fill.
  strcpy_n(dst, "hi", 8);
  EXPECT_EQ(std::string(dst, 4), std::string("hi\0#", 4));
  std::memset(dst, '#', sizeof dst);
  // With a size of 0, a null source or a negative size, nothing is written, not even a terminator.
  strcpy_n(dst, "hi", 0);
  strcpy_n(dst, nullptr, 5);
  strcpy_n(dst, "hi", -3);
  EXPECT_EQ(std::string(dst, 8), "########");

  const char* text = "keep";
  for (const char* name : {"bestof_str_replace", "bestof_lset", "bestof_rset", "bestof_str_mid_assign"}) {
    // EXPECT_EQ on two char pointers compares addresses, so this checks for the very same string
    // and not for an equal copy.
    EXPECT_EQ(fn<const char*(MSABI*)(const char*, i64)>(name)(text, 1), text) << name;
  }
}

TEST_F(RoutinesExec, ConsoleOutputAndInput) {
  auto write_cstr = fn<i64(MSABI*)(const char*)>("bestof_console_write_cstr");
  EXPECT_EQ(write_cstr("Hello"), 1);
  EXPECT_EQ(write_cstr(nullptr), 1);  // prints nothing
  fn<fn1>("bestof_console_write_i64")(-123);
  fn<fn1>("bestof_console_write_i64")(std::numeric_limits<i64>::min());
  fn<fn0>("bestof_console_writeln")();
  // The low half of the length is 2, so "xy" is printed. Using all 64 bits would read far past the
  // text.
  fn<i64(MSABI*)(const char*, i64)>("bestof_console_write")("xyz", 2 + (7ll << 32));  // low 32 bits of len
  EXPECT_EQ(sys.console_out, "Hello-123-9223372036854775808\r\nxy");

  // The high half is dropped, which leaves 250 ms.
  fn<fn1>("bestof_sleep_ms")(250 + (1ll << 32));
  ASSERT_EQ(sys.sleeps.size(), 1u);
  EXPECT_EQ(sys.sleeps[0], 250u);

  // A key is returned as an unsigned byte. This keeps 0xE9 apart from the -1 that marks the end of
  // input.
  sys.console_in = "\xe9Z";
  auto waitkey = fn<fn0>("bestof_waitkey");
  EXPECT_EQ(waitkey(), 0xe9);
  EXPECT_EQ(waitkey(), 'Z');
  EXPECT_EQ(waitkey(), -1);  // end of input
  EXPECT_EQ(fn<fn0>("bestof_console_read_key")(), 0);
  EXPECT_EQ(fn<fn0>("bestof_console_wait_key")(), 0);
}

TEST_F(RoutinesExec, FileOpenModes) {
  auto fopen_fn = fn<i64(MSABI*)(const char*, i64)>("bestof_fopen");
  // The Windows access bits. Append access is asked for without general write access, because the
  // system then places each write at the end of the file.
  const u32 READ = 0x80000000, WRITE = 0x40000000, APPEND_DATA = 0x4;
  const struct {
    i64 mode;
    u32 access, disposition;
  } cases[] = {
      {0, READ, 3},           // INPUT: existing file, read
      {1, WRITE, 2},          // OUTPUT: create or truncate
      {2, APPEND_DATA, 4},    // APPEND: open or create, writes go to the end, no truncation
      {3, READ | WRITE, 4},   // BINARY: open or create, no truncation
      {4, READ | WRITE, 4},   // RANDOM: the same
      {9, WRITE, 2},          // unknown: like OUTPUT
  };
  for (const auto& c : cases) {
    // Clearing the list makes each case the first open again, which is why each handle is 0x9001.
    sys.opens.clear();
    i64 handle = fopen_fn("data.txt", c.mode);
    ASSERT_EQ(sys.opens.size(), 1u) << c.mode;
    EXPECT_EQ(handle, 0x9001) << c.mode;
    EXPECT_EQ(sys.opens[0].name, "data.txt");
    EXPECT_EQ(sys.opens[0].access, c.access) << c.mode;
    EXPECT_EQ(sys.opens[0].disposition, c.disposition) << c.mode;
    // Share mode 3 lets others read and write the file meanwhile, and 0x80 is the normal file
    // attribute. Both are the same for each mode.
    EXPECT_EQ(sys.opens[0].share, 3u);
    EXPECT_EQ(sys.opens[0].attributes, 0x80u);
    EXPECT_EQ(sys.opens[0].security, nullptr);
    EXPECT_EQ(sys.opens[0].template_file, nullptr);
  }
  sys.opens.clear();
  // A null name gives 0 without asking the system, while a failed open passes on -1. Callers must
  // treat both as no file.
  EXPECT_EQ(fopen_fn(nullptr, 1), 0);
  EXPECT_TRUE(sys.opens.empty());
  EXPECT_EQ(fopen_fn("missing.txt", 0), -1);

  auto fclose_fn = fn<fn1>("bestof_fclose");
  // 0 is the result of an open without a name, so closing it must not reach CloseHandle.
  EXPECT_EQ(fclose_fn(0), 0);
  EXPECT_TRUE(sys.closed.empty());
  EXPECT_EQ(fclose_fn(0x9001), 1);
  ASSERT_EQ(sys.closed.size(), 1u);

  auto fprint = fn<fn2>("bestof_fprint_i64");
  EXPECT_EQ(fprint(0x9001, 0), 1);
  fprint(0x9001, -42);
  fprint(0x9001, std::numeric_limits<i64>::min());
  // The three numbers run together because the routine adds no separator or line end.
  EXPECT_EQ(sys.file_data[0x9001], "0-42-9223372036854775808");
  EXPECT_EQ(fn<fn1>("bestof_fread_i64")(0x9001), 0);
  EXPECT_EQ(fn<fn2>("bestof_seek64")(0x9001, 77), 77);
}

// Doubles its parameter and keeps 32 bits, so the exit code shows both that the parameter arrived
// and how it was widened.
u32 MSABI thread_body(void* param) { return static_cast<u32>(reinterpret_cast<u64>(param) * 2); }

TEST_F(RoutinesExec, Threads) {
  auto create = fn<void*(MSABI*)(thread_proc, void*)>("bestof_thread_create");
  void* handle = create(thread_body, reinterpret_cast<void*>(21));
  EXPECT_EQ(handle, THREAD);
  EXPECT_EQ(sys.proc, thread_body);
  EXPECT_EQ(sys.param, reinterpret_cast<void*>(21));

  sys.wait_result = 0x102;  // WAIT_TIMEOUT: still running
  EXPECT_EQ(fn<fn1>("bestof_thread_status")(reinterpret_cast<i64>(THREAD)), 0);
  sys.wait_result = 0;
  EXPECT_EQ(fn<fn1>("bestof_thread_status")(reinterpret_cast<i64>(THREAD)), 1);

  // The routine waits without a limit, which runs thread_body(21), then reads the exit code 42 and
  // closes the handle. Asking for the code before waiting would give 0.
  EXPECT_EQ(fn<fn1>("bestof_thread_close_result")(reinterpret_cast<i64>(THREAD)), 42);
  EXPECT_EQ(sys.waits.back(), 0xFFFFFFFFu);
  ASSERT_EQ(sys.closed.size(), 1u);
  EXPECT_EQ(sys.closed[0], THREAD);
  EXPECT_EQ(fn<fn1>("bestof_thread_close_result")(0), -1);

  // The exit code is a 32-bit value, zero-extended.
  create(thread_body, reinterpret_cast<void*>(0x80000000ull));
  // Twice 0x80000000 is 2^32, whose low 32 bits are 0.
  EXPECT_EQ(fn<fn1>("bestof_thread_close_result")(reinterpret_cast<i64>(THREAD)), 0);
  create(thread_body, reinterpret_cast<void*>(0x7FFFFFFFull));
  // Twice 0x7FFFFFFF is 0xFFFFFFFE. Sign extension would turn it into -2.
  EXPECT_EQ(fn<fn1>("bestof_thread_close_result")(reinterpret_cast<i64>(THREAD)), 0xFFFFFFFEll);

  // The result is turned round from the one Windows gives: 0 for success and -1 for failure.
  auto close = fn<fn1>("bestof_thread_close");
  EXPECT_EQ(close(reinterpret_cast<i64>(THREAD)), 0);
  EXPECT_EQ(close(reinterpret_cast<i64>(BAD_HANDLE)), -1);

  sys.fail_create_thread = true;
  EXPECT_EQ(create(thread_body, nullptr), nullptr);
}

TEST_F(RoutinesExec, PilotState) {
  auto last_text = fn<const char*(MSABI*)()>("bestof_pilot_last_text");
  const char* empty = last_text();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(*empty, 0);
  // Before any text is set, the routine points at an empty string inside the image, so callers
  // needn't check for null. The state lives in the shared image, so another test that sets a text
  // would disturb this check.
  EXPECT_EQ(empty, reinterpret_cast<const char*>(image->at("bestof__pilot_empty")));
  const char* line = "Hello pilot";
  fn<void(MSABI*)(const char*)>("bestof_pilot_text")(line);
  // Only the pointer is remembered, so the text must outlive later calls to
  // bestof_pilot_last_text.
  EXPECT_EQ(last_text(), line);
  EXPECT_EQ(sys.console_out, "Hello pilot\r\n");
  // Null selects the built-in empty string again and still prints a line end.
  fn<void(MSABI*)(const char*)>("bestof_pilot_text")(nullptr);
  EXPECT_EQ(last_text(), empty);
  EXPECT_EQ(sys.console_out, "Hello pilot\r\n\r\n");

  auto set_match = fn<void(MSABI*)(i64)>("bestof_pilot_set_match");
  auto last_match = fn<fn0>("bestof_pilot_last_match");
  EXPECT_EQ(last_match(), 0);
  // Any non-zero value in the low 32 bits is stored as 1.
  set_match(5);
  EXPECT_EQ(last_match(), 1);
  set_match(1ll << 32);  // only the low 32 bits count
  EXPECT_EQ(last_match(), 0);
  set_match(-1);
  EXPECT_EQ(last_match(), 1);
  // The flag outlives this test in the shared image, so it goes back to the value the first check
  // expects.
  set_match(0);
}

// Some routines take and return doubles as bit patterns in integer registers. These two helpers
// convert without changing a bit.
i64 bits(double d) { return std::bit_cast<i64>(d); }
double from_bits(i64 b) { return std::bit_cast<double>(b); }

TEST_F(RoutinesExec, MathOnTheX87) {
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(fn<dfn1>("bestof_sin")(pi / 6), 0.5, 1e-15);
  EXPECT_NEAR(fn<dfn1>("bestof_cos")(pi / 3), 0.5, 1e-15);
  // 1.5 is exact in binary, so no tolerance is needed.
  EXPECT_EQ(fn<dfn1>("bestof_sqr")(2.25), 1.5);
  EXPECT_TRUE(std::isnan(fn<dfn1>("bestof_sqr")(-1.0)));
  EXPECT_NEAR(fn<dfn1>("bestof_tan")(pi / 4), 1.0, 1e-15);
  EXPECT_NEAR(fn<dfn1>("bestof_atn")(1.0), pi / 4, 1e-15);
  EXPECT_NEAR(fn<dfn1>("bestof_atn")(-1e300), -pi / 2, 1e-15);
  auto exp_fn = fn<dfn1>("bestof_exp");
  EXPECT_EQ(exp_fn(0.0), 1.0);
  EXPECT_EQ(exp_fn(1.0), 2.718281828459045);
  EXPECT_NEAR(exp_fn(-2.5), std::exp(-2.5), 1e-16);
  EXPECT_NEAR(exp_fn(10.0), std::exp(10.0), 1e-10);
  // Values too large or too small for a double end in infinity or 0, and so do the infinities
  // themselves. NaN stays NaN.
  EXPECT_EQ(exp_fn(1000.0), INFINITY);
  EXPECT_EQ(exp_fn(INFINITY), INFINITY);
  EXPECT_EQ(exp_fn(-1000.0), 0.0);
  EXPECT_EQ(exp_fn(-INFINITY), 0.0);
  EXPECT_TRUE(std::isnan(exp_fn(NAN)));
  {
    // Under the control word a Windows process starts with (every result
    // rounded to 53 bits), EXP still works with the unit's 64-bit
    // significand: within one unit of the last place of the true value at
    // any size of x, and the caller's control word is left as it was.
    unsigned short windows_word = 0x27F, saved = 0, after = 0;
    // The host's control word is saved so it can be put back before other host code runs.
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fldcw %0" : : "m"(windows_word));
    // The results are only collected while the Windows control word is loaded. The comparison with
    // std::exp waits until the host's word is back, so that word can't affect the reference
    // values.
    std::vector<std::pair<double, double>> got;
    for (double x : {700.0, -700.0, 709.7, -708.3, 355.25, 100.5, 1.0, -0.5, 1e-10, 50.125})
      got.emplace_back(x, exp_fn(x));
    asm volatile("fnstcw %0" : "=m"(after));
    asm volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(after, windows_word);
    // Neighbouring positive doubles have consecutive bit patterns, so the difference of the
    // patterns counts units in the last place.
    for (const auto& [x, y] : got) EXPECT_LE(std::llabs(bits(y) - bits(std::exp(x))), 1) << "EXP(" << x << ")";
    EXPECT_EQ(bits(got[0].second), 0x7F0D945DF4F8EC8E);  // e^700, correctly rounded
  }
  auto log_fn = fn<dfn1>("bestof_log");
  EXPECT_EQ(log_fn(1.0), 0.0);
  EXPECT_NEAR(log_fn(10.0), std::log(10.0), 1e-15);
  // A negative argument gives 0 here and not NaN; only 0 gives negative infinity.
  EXPECT_EQ(log_fn(-1.0), 0.0);
  EXPECT_EQ(log_fn(0.0), -INFINITY);
  EXPECT_TRUE(std::isnan(log_fn(NAN)));
  // The result's pattern also comes back in rax.
  EXPECT_EQ(fn<i64(MSABI*)(double)>("bestof_log")(1.0), 0);
  EXPECT_EQ(fn<i64(MSABI*)(double)>("bestof_log")(0.0), bits(-INFINITY));
}

TEST_F(RoutinesExec, RawBitDoubles) {
  EXPECT_EQ(from_bits(fn<fn2>("__bestof_f64_add")(bits(1.5), bits(2.25))), 3.75);
  EXPECT_EQ(from_bits(fn<fn2>("__bestof_f64_sub")(bits(1.5), bits(2.25))), -0.75);
  EXPECT_EQ(from_bits(fn<fn2>("__bestof_f64_mul")(bits(1.5), bits(-2.0))), -3.0);
  EXPECT_EQ(from_bits(fn<fn2>("__bestof_f64_div")(bits(1.0), bits(4.0))), 0.25);
  EXPECT_EQ(from_bits(fn<fn2>("__bestof_f64_div")(bits(-1.0), bits(0.0))), -INFINITY);
  EXPECT_TRUE(std::isnan(from_bits(fn<fn2>("__bestof_f64_div")(bits(0.0), bits(0.0)))));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each comparison with a NaN is false except "not equal". 0.0 and -0.0 are equal although their
  // patterns differ, so the patterns can't be compared as integers.
  const struct {
    double a, b;
    i64 eq, ne, lt, le, gt, ge;
  } cases[] = {
      {1.0, 2.0, 0, 1, 1, 1, 0, 0}, {2.0, 1.0, 0, 1, 0, 0, 1, 1}, {1.0, 1.0, 1, 0, 0, 1, 0, 1},
      {0.0, -0.0, 1, 0, 0, 1, 0, 1}, {nan, 1.0, 0, 1, 0, 0, 0, 0}, {1.0, nan, 0, 1, 0, 0, 0, 0},
      {nan, nan, 0, 1, 0, 0, 0, 0},  {-INFINITY, 5.0, 0, 1, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    i64 a = bits(c.a), b = bits(c.b);
    EXPECT_EQ(fn<fn2>("__bestof_f64_eq")(a, b), c.eq) << c.a << " " << c.b;
    EXPECT_EQ(fn<fn2>("__bestof_f64_ne")(a, b), c.ne) << c.a << " " << c.b;
    EXPECT_EQ(fn<fn2>("__bestof_f64_lt")(a, b), c.lt) << c.a << " " << c.b;
    EXPECT_EQ(fn<fn2>("__bestof_f64_le")(a, b), c.le) << c.a << " " << c.b;
    EXPECT_EQ(fn<fn2>("__bestof_f64_gt")(a, b), c.gt) << c.a << " " << c.b;
    EXPECT_EQ(fn<fn2>("__bestof_f64_ge")(a, b), c.ge) << c.a << " " << c.b;
  }
  EXPECT_EQ(from_bits(fn<fn1>("__bestof_i64_to_f64")(-7)), -7.0);
  EXPECT_EQ(from_bits(fn<fn1>("__bestof_i64_to_f64")(1ll << 53)), 9007199254740992.0);
  const i64 MIN = std::numeric_limits<i64>::min();
  auto to_i64 = fn<fn1>("__bestof_f64_to_i64");
  // The fraction is cut toward zero. Values outside the i64 range and NaN all give MIN.
  EXPECT_EQ(to_i64(bits(-2.9)), -2);
  EXPECT_EQ(to_i64(bits(1e300)), MIN);
  EXPECT_EQ(to_i64(bits(nan)), MIN);
  EXPECT_EQ(fn<fn1>("__builtin_va_arg_i64")(99), 0);
}

TEST_F(RoutinesExec, Rounding) {
  constexpr i64 MIN = std::numeric_limits<i64>::min();
  const double inf = std::numeric_limits<double>::infinity();
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Adding 0.5 and cutting would
  // fail for 0.49999999999999994, where the sum rounds up to 1. NaN, the infinities and values out
  // of range give MIN, which is also the true answer for -2^63.
  const struct {
    double x;
    i64 fix, round, ceil, floor;
  } cases[] = {
      {2.5, 2, 2, 3, 2},      {-2.5, -2, -2, -2, -3}, {3.5, 3, 4, 4, 3},  {-0.5, 0, 0, 0, -1},
      {-1.5, -1, -2, -1, -2}, {7.0, 7, 7, 7, 7},      {1e300, MIN, MIN, MIN, MIN},
      {std::numeric_limits<double>::quiet_NaN(), MIN, MIN, MIN, MIN},
      {inf, MIN, MIN, MIN, MIN}, {-inf, MIN, MIN, MIN, MIN}, {-0.0, 0, 0, 0, 0},
      {0.49999999999999994, 0, 0, 1, 0}, {-9223372036854775808.0, MIN, MIN, MIN, MIN},
      {4503599627370495.5, 4503599627370495, 4503599627370496, 4503599627370496, 4503599627370495},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fn<fn1>("bestof_fix")(bits(c.x)), c.fix) << c.x;
    // bestof_int cuts toward zero like bestof_fix, so -2.5 gives -2, where bestof_floor gives -3.
    EXPECT_EQ(fn<fn1>("bestof_int")(bits(c.x)), c.fix) << c.x;
    EXPECT_EQ(fn<fn1>("bestof_round")(bits(c.x)), c.round) << c.x;
    EXPECT_EQ(fn<fn1>("bestof_ceil")(bits(c.x)), c.ceil) << c.x;
    EXPECT_EQ(fn<fn1>("bestof_floor")(bits(c.x)), c.floor) << c.x;
  }

  // Many more values against the host's own rounding: every quarter in
  // [-40, 40], halves near 2^51 and 2^52, and doubles of random sign,
  // exponent and mantissa up to past the i64 range. The results must not
  // depend on the SSE rounding mode, so they are checked under all four.
  auto to_i64 = [](double r) {
    // The range is tested first because casting a double that doesn't fit is undefined in C++.
    // -2^63 itself fits and 2^63 doesn't, hence the different comparisons.
    return std::isnan(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0 ? MIN : static_cast<i64>(r);
  };
  std::vector<double> values;
  for (int k = -160; k <= 160; ++k) values.push_back(k / 4.0);
  // From 2^52 upward a double has no fraction bits left, so these values sit on both sides of that
  // boundary. The last two are the largest double below 2^63 and 2^63 itself, which fits only when
  // negated.
  for (double big : {2251799813685248.5, 4503599627370495.5, 4503599627370497.0, 9007199254740993.0,
                     9223372036854774784.0, 9223372036854775808.0})
    for (double sign : {1.0, -1.0}) values.push_back(sign * big);
  // A fixed seed, so a mismatch appears again on the next run.
  u64 state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    u64 exponent = 1023 - 8 + (state >> 58);  // 2^-8 .. 2^55
    // Keeps the random sign and the 52 mantissa bits and puts the chosen exponent between them.
    u64 pattern = (state & 0x800FFFFFFFFFFFFFull) | (exponent << 52);
    values.push_back(std::bit_cast<double>(pattern));
    // Every fourth round adds a signed power of two from 2^60 to 2^67, so both sides of the i64
    // limit are covered.
    if (i % 4 == 0) values.push_back(std::bit_cast<double>((pattern & 0x8000000000000000ull) | ((1023ull + 60 + (state >> 61)) << 52)));
  }
  struct expected_row {
    i64 fix, round, ceil, floor;
  };
  // Computed before the rounding mode is changed: std::nearbyint follows the current mode and must
  // work in the default one, nearest with ties to even.
  std::vector<expected_row> expected;
  for (double x : values)
    expected.push_back({to_i64(std::trunc(x)), to_i64(std::nearbyint(x)), to_i64(std::ceil(x)), to_i64(std::floor(x))});
  const int saved = std::fegetround();
  for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    // At most ten mismatches are printed per mode, so one wrong routine doesn't flood the log.
    int mismatches = 0;
    for (size_t i = 0; i < values.size() && mismatches < 10; ++i) {
      i64 pattern = bits(values[i]);
      i64 got[4] = {fn<fn1>("bestof_fix")(pattern), fn<fn1>("bestof_round")(pattern), fn<fn1>("bestof_ceil")(pattern),
                    fn<fn1>("bestof_floor")(pattern)};
      const expected_row& e = expected[i];
      if (got[0] != e.fix || got[1] != e.round || got[2] != e.ceil || got[3] != e.floor) {
        ++mismatches;
        ADD_FAILURE() << "mode " << mode << " x=" << values[i] << " got " << got[0] << " " << got[1] << " " << got[2]
                      << " " << got[3] << " expected " << e.fix << " " << e.round << " " << e.ceil << " " << e.floor;
      }
    }
  }
  // The mode belongs to the whole thread and would otherwise affect later tests.
  std::fesetround(saved);
}

TEST_F(RoutinesExec, IntegerHelpersAndSort) {
  EXPECT_EQ(fn<fn2>("bestof_min")(3, -4), -4);
  EXPECT_EQ(fn<fn2>("bestof_min")(-4, 3), -4);
  EXPECT_EQ(fn<fn2>("bestof_max")(3, -4), 3);
  EXPECT_EQ(fn<fn2>("bestof_max")(-4, 3), 3);
  // The result is the high half of the argument. It is shifted in as unsigned, so -1 gives
  // 0xFFFFFFFF and not -1.
  EXPECT_EQ(fn<fn1>("bestof_rnd")((5ll << 32) + 7), 5);
  EXPECT_EQ(fn<fn1>("bestof_rnd")(-1), 0xFFFFFFFFll);
  auto sort = fn<void(MSABI*)(i64*, i64)>("bestof_array_sort_i64");
  i64 a[] = {3, -1, 2, -1};
  sort(a, 4);
  EXPECT_EQ(std::vector<i64>(a, a + 4), (std::vector<i64>{-1, -1, 2, 3}));
  // Reverse order with the smallest i64 among the values. A comparison by subtraction would
  // overflow on 9 - MIN and sort it wrongly.
  i64 b[] = {9, 8, 7, 6, 5, std::numeric_limits<i64>::min(), 0};
  sort(b, 7);
  EXPECT_EQ(std::vector<i64>(b, b + 7), (std::vector<i64>{std::numeric_limits<i64>::min(), 0, 5, 6, 7, 8, 9}));
  i64 c[] = {2, 1};
  // Counts of 1, 0 and below leave the array alone, even though its two values are out of order.
  sort(c, 1);
  sort(c, 0);
  sort(c, -3);
  EXPECT_EQ(c[0], 2);
  const struct {
    const char* name;
    i64 result;
  } fixed[] = {
      {"bestof_environ_str", 0}, {"bestof_environ_idx", 0},  {"bestof_command_line", 0},
      {"bestof_get_date", 0},    {"bestof_get_time", 0},     {"bestof_array_sort_stub", 0},
      {"bestof_curx_stub", 0},   {"bestof_guid_from_string", 0}, {"bestof_guid_to_string", 0},
      {"bestof_process_get_priority", 32}, {"bestof_process_set_priority", 1},
  };
  // The argument is only filler; the results are compared with constants.
  for (const auto& f : fixed) EXPECT_EQ(fn<fn1>(f.name)(123), f.result) << f.name;
  fn<fn0>("bestof_randomize")();
  fn<fn0>("bestof_mouseptr")();
}

TEST_F(RoutinesExec, VariantBasics) {
  auto init = fn<u8*(MSABI*)()>("bestof_variant_init");
  u8* v = init();
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v[i], 0) << i;   // zero-filled: empty
  auto vt = fn<i64(MSABI*)(u8*)>("bestof_variant_vt");
  EXPECT_EQ(vt(v), 0);
  EXPECT_EQ(vt(nullptr), 0);
  auto set_double = fn<u8*(MSABI*)(u8*, i64)>("bestof_variant_set_double");
  // The double goes in as a bit pattern in an integer register and comes back from
  // bestof_variant_to_double in a floating-point one.
  EXPECT_EQ(set_double(v, bits(2.5)), v);
  EXPECT_EQ(vt(v), 5);
  auto to_double = fn<double(MSABI*)(u8*)>("bestof_variant_to_double");
  EXPECT_EQ(to_double(v), 2.5);
  EXPECT_EQ(to_double(nullptr), 0.0);
  // Holding the i64 3 (type 20): the pattern 3, not 3.0.
  u16 tag = 20;
  i64 three = 3;
  // The type tag sits in the first two bytes and the value in the eight bytes at offset 8.
  std::memcpy(v, &tag, 2);
  std::memcpy(v + 8, &three, 8);
  // The payload is returned as it is, without a conversion by type, so the patterns are compared.
  EXPECT_EQ(bits(to_double(v)), 3);
  EXPECT_EQ(vt(v), 20);
  EXPECT_EQ(set_double(nullptr, bits(1.0)), nullptr);
  auto nullcheck = fn<fn1>("bestof_object_nullcheck");
  EXPECT_EQ(nullcheck(reinterpret_cast<i64>(v)), 1);
  EXPECT_EQ(nullcheck(0), 0);
  // Clearing frees the block itself, as the count below shows, so v must not be used after this. A
  // null variant is ignored.
  fn<void(MSABI*)(u8*)>("bestof_variant_clear")(v);
  fn<void(MSABI*)(u8*)>("bestof_variant_clear")(nullptr);
  EXPECT_EQ(sys.heap_allocs, 1);
  EXPECT_EQ(sys.heap_frees, 1);
}

// ---- ":xthread:" ----

i64 MSABI six_args(i64 a, i64 b, i64 c, i64 d, i64 e, i64 f) {
  // Each argument gets its own decimal place, so a swapped or lost one shows in the result: 1 to 6
  // give 654321.
  return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f;
}
// Counts calls that must not happen. The 99 returned by never() would also show up as an exit
// code.
i64 calls_of_never = 0;
i64 MSABI never(i64) {
  ++calls_of_never;
  return 99;
}

// Loads a new image for each test, unlike RoutinesExec, so no state inside the image carries over.
class XthreadExec : public ::testing::Test {
 protected:
  void SetUp() override {
    sys = fake_system{};
    comp_status status;
    coff_object object{};
    ASSERT_EQ(runtime_xthread_build(&status, nullptr, &object).code, 0u);
    std::string error;
    ASSERT_TRUE(test::rt_image_load(&object, stand_ins(), &image, &error)) << error;
    coff_object_dispose(&object);
  }
  test::rt_image image;
};

TEST_F(XthreadExec, PassesUpToSixArgumentsAndFreesTheBlock) {
  auto create = image.fn<void*(MSABI*)(void*, i32, i64, const i64*)>("bestof_xthread_create");
  auto close_result = image.fn<i64(MSABI*)(void*)>("bestof_thread_close_result");
  ASSERT_NE(create, nullptr);
  ASSERT_NE(close_result, nullptr);
  EXPECT_EQ(image.at("bestof_xthread_launcher") != nullptr, true);
  // One value more than the largest accepted count, so a count of 7 still points at real storage.
  const i64 args[] = {1, 2, 3, 4, 5, 6, 7};
  const struct {
    i32 count;
    i64 result;
  } cases[] = {{6, 654321}, {3, 321}, {0, 0}, {1, 1}};
  // six_args reads all six parameters. The result 321 for three arguments therefore needs the
  // other three to arrive as 0, although memory from GlobalAlloc holds garbage unless zeroing is
  // requested.
  for (const auto& c : cases) {
    void* handle = create(reinterpret_cast<void*>(six_args), c.count, 12345, args);
    ASSERT_EQ(handle, THREAD) << c.count;
    // This wait is what runs the launcher and, through it, six_args.
    EXPECT_EQ(close_result(handle), c.result) << c.count;
  }
  // One argument block per case, each released by the time its result has been fetched.
  EXPECT_EQ(sys.global_allocs, 4);
  EXPECT_EQ(sys.global_frees, 4);
  EXPECT_EQ(close_result(nullptr), -1);
}

TEST_F(XthreadExec, CountOutsideZeroToSixCallsNothing) {
  auto create = image.fn<void*(MSABI*)(void*, i32, i64, const i64*)>("bestof_xthread_create");
  auto close_result = image.fn<i64(MSABI*)(void*)>("bestof_thread_close_result");
  const i64 args[] = {1, 2, 3, 4, 5, 6, 7};
  calls_of_never = 0;
  // The count isn't rejected at creation: a thread starts and a handle comes back. The started
  // code then calls nothing and ends with 0.
  for (i32 count : {7, -1}) {
    void* handle = create(reinterpret_cast<void*>(never), count, 0, args);
    ASSERT_EQ(handle, THREAD);
    EXPECT_EQ(close_result(handle), 0) << count;
  }
  EXPECT_EQ(calls_of_never, 0);
  EXPECT_EQ(sys.global_frees, 2);
}

TEST_F(XthreadExec, FailedStartFreesTheBlock) {
  auto create = image.fn<void*(MSABI*)(void*, i32, i64, const i64*)>("bestof_xthread_create");
  sys.fail_create_thread = true;
  // When no thread starts, nobody else will release the argument block, so the create routine must
  // free it before returning null.
  EXPECT_EQ(create(reinterpret_cast<void*>(never), 0, 0, nullptr), nullptr);
  EXPECT_EQ(sys.global_allocs, 1);
  EXPECT_EQ(sys.global_frees, 1);
}

}  // namespace
}  // namespace korvex
