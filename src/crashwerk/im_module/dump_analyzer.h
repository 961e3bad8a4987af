// The dump analyser: reads a minidump of a 32-bit process and computes its crash
// identifier "%02X-%08X-%08X-%08X" (exception code modulo 255 and three hashes of the
// crashing thread's call stack written as module-relative texts), without symbols.
//
// The dump comes from outside: every offset, size and count is checked against the file,
// and a read that would pass its end counts as an address that does not translate. Work
// and memory are bounded by the file's size. Pure computation on bytes the caller owns;
// any thread.
#ifndef CRASHWERK_IM_MODULE_DUMP_ANALYZER_H_
#define CRASHWERK_IM_MODULE_DUMP_ANALYZER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VodIdo {

// One frame of the crashing thread: the exception address first, then return addresses.
struct FrameRecord {
  std::uint64_t return_address = 0;
};

// One module of the dump; its name stays in the file (MINIDUMP_STRING at name_rva).
struct ModuleRecord {
  std::uint64_t base = 0;
  std::uint32_t image_size = 0;
  std::uint32_t name_rva = 0;
};

// What one analysis leaves behind. The exception code survives an analysis of a dump
// without an exception stream (0 on a fresh state).
struct DumpAnalysis {
  std::uint32_t crash_code = 0;
  std::vector<FrameRecord> frames;
  std::vector<ModuleRecord> modules;
};

// Analyses `size` bytes of a dump file and returns its identifier (UTF-16).
std::wstring AnalyzeDump(const std::uint8_t* data, std::size_t size, DumpAnalysis* state);

// The hash of a call-stack text: A-Z lowered, converted to the thread's ANSI code page,
// then hashed byte by byte (bytes taken as signed).
std::uint32_t HashStackText(const std::wstring& text);
std::uint32_t HashBytes(const std::string& bytes);

}  // namespace VodIdo

#endif  // CRASHWERK_IM_MODULE_DUMP_ANALYZER_H_
