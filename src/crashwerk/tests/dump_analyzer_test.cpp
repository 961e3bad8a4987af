// Invariant: the crash identifier's hash is the published one, and the dump analyser stays
// inside the file whatever its bytes say: every mutation of a dump yields a well-formed
// identifier (the JavaScript tests cover the identifiers of sound dumps).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "im_module/dump_analyzer.h"

namespace VodIdo {
namespace {

TEST(StackTextHash, PublishedVectors) {
  // Catches: unsigned bytes, a wrong shift or fold, lowering beyond A-Z.
  EXPECT_EQ(HashBytes(""), 0u);
  EXPECT_EQ(HashBytes("abc"), 0x6783u);
  EXPECT_EQ(HashBytes("\xe4"), 0x0FFFFF14u);
  EXPECT_EQ(HashStackText(L""), 0u);
  EXPECT_EQ(HashStackText(L"ABC"), 0x6783u);
  // In code page 1252 (the tests' locale) U+00C4 is the byte 0xC4 and stays upper case.
  EXPECT_EQ(HashStackText(L"\u00c4"), HashBytes("\xc4"));
  EXPECT_NE(HashStackText(L"\u00c4"), HashBytes("\xe4"));
}

// A small dump: one module, an exception at its start + 0x10, a stack with a frame chain.
std::vector<std::uint8_t> SampleDump() {
  std::vector<std::uint8_t> d(0x800, 0);
  auto put32 = [&d](std::size_t at, std::uint32_t v) { std::memcpy(&d[at], &v, 4); };
  auto put64 = [&d](std::size_t at, std::uint64_t v) { std::memcpy(&d[at], &v, 8); };
  std::memcpy(&d[0], "MDMP", 4);
  put32(8, 3);     // streams
  put32(12, 0x20); // directory
  const std::uint32_t modules = 0x60, memory = 0x100, exception = 0x140, context = 0x200,
                      name = 0xE0, stack = 0x500, stack_address = 0x12F000;
  put32(0x20, 4), put32(0x24, 4 + 108), put32(0x28, modules);
  put32(0x2C, 5), put32(0x30, 4 + 16), put32(0x34, memory);
  put32(0x38, 6), put32(0x3C, 168), put32(0x40, exception);
  put32(modules, 1), put64(modules + 4, 0x400000), put32(modules + 12, 0x10000),
      put32(modules + 24, name);
  const char16_t path[] = u"C:\\app\\app.exe";
  put32(name, sizeof(path) - 2);
  std::memcpy(&d[name + 4], path, sizeof(path));
  put32(memory, 1), put64(memory + 4, stack_address), put32(memory + 12, 0x200),
      put32(memory + 16, stack);
  put32(exception + 8, 0xC0000005), put64(exception + 24, 0x400010),
      put32(exception + 160, 716), put32(exception + 164, context);
  put32(context + 0xB4, stack_address + 0x100), put32(context + 0xC4, stack_address + 0x10);
  put32(stack + 0x100, stack_address + 0x180), put32(stack + 0x104, 0x400020);
  put32(stack + 0x180, 0), put32(stack + 0x184, 0x400030);
  return d;
}

// A read of the guard page ends the test program at once with a message (the system's
// crash handling would keep it waiting for a debugger).
LONG WINAPI ReportGuardFault(EXCEPTION_POINTERS* exception) {
  std::fprintf(stderr, "FAILED: exception %08lX: the analysis read past the end of the dump\n",
               static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Room for bytes that end exactly where an inaccessible page begins, so that a read even
// one byte past their end faults (a heap block has slack behind it that hides such reads).
class GuardedBytes {
 public:
  explicit GuardedBytes(std::size_t capacity) {
    SetUnhandledExceptionFilter(ReportGuardFault);
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    room_ = (capacity + page - 1) / page * page;
    base_ = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, room_ + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ == nullptr || !VirtualProtect(base_ + room_, page, PAGE_NOACCESS, &old)) {
      ADD_FAILURE() << "no guard page: " << GetLastError();
    }
  }
  ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  // Copies `bytes` up against the guard page and returns where they start.
  const std::uint8_t* Place(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t* at = base_ + room_ - bytes.size();
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at;
  }

 private:
  std::uint8_t* base_ = nullptr;
  std::size_t room_ = 0;
};

bool WellFormed(const std::wstring& id) {
  static const std::wregex shape(L"^[0-9A-F]{2}-[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}$");
  return std::regex_match(id, shape);
}

TEST(DumpAnalyzer, SampleDumpWalksItsChain) {
  // Catches: a broken sample (the mutations below would then prove nothing).
  std::vector<std::uint8_t> dump = SampleDump();
  DumpAnalysis state;
  std::wstring id = AnalyzeDump(dump.data(), dump.size(), &state);
  EXPECT_EQ(id.substr(0, 2), L"C5");
  ASSERT_EQ(state.frames.size(), 3u);
  EXPECT_EQ(state.frames[2].return_address, 0x400030u);
}

TEST(DumpAnalyzer, RandomMutationsStayInsideTheFile) {
  // Catches: a read past the end of the file, even by one byte (the copy ends at an
  // inaccessible page: the test crashes), a trusted count or size that makes the analysis
  // allocate or loop without bound.
  const std::vector<std::uint8_t> sample = SampleDump();
  GuardedBytes guarded(sample.size());
  std::mt19937 random(20240229);
  std::uniform_int_distribution<std::size_t> position(0, sample.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255), count(1, 8), cut(0, 1);
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint8_t> dump = sample;
    for (int k = count(random); k > 0; --k) dump[position(random)] = static_cast<std::uint8_t>(byte(random));
    if (cut(random) != 0) dump.resize(position(random));
    DumpAnalysis state;
    std::wstring id = AnalyzeDump(guarded.Place(dump), dump.size(), &state);
    ASSERT_TRUE(WellFormed(id)) << "round " << round;
    ASSERT_LE(state.frames.size(), 31u);
  }
}

TEST(DumpAnalyzer, EveryCutStaysInsideTheFile) {
  // Catches: a read a few bytes past the end of a dump cut at any length (the copy ends at
  // an inaccessible page: the test crashes).
  const std::vector<std::uint8_t> sample = SampleDump();
  GuardedBytes guarded(sample.size());
  for (std::size_t length = 0; length <= sample.size(); ++length) {
    std::vector<std::uint8_t> dump(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(length));
    DumpAnalysis state;
    ASSERT_TRUE(WellFormed(AnalyzeDump(guarded.Place(dump), dump.size(), &state))) << length;
  }
}

}  // namespace
}  // namespace VodIdo
