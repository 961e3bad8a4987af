#include "filters/sse_level.h"

#include <cpuid.h>

int SseLevelFromCpuid(uint32_t ecx, uint32_t edx) {
  // Each level needs all lower ones: the first missing feature ends the count.
  const bool features[] = {
      (edx & (1u << 25)) != 0,  // SSE
      (edx & (1u << 26)) != 0,  // SSE2
      (ecx & (1u << 0)) != 0,   // SSE3
      (ecx & (1u << 9)) != 0,   // SSSE3
      (ecx & (1u << 19)) != 0,  // SSE4.1
      (ecx & (1u << 20)) != 0,  // SSE4.2
  };
  int level = 0;
  while (level < static_cast<int>(sizeof(features) / sizeof(features[0])) && features[level]) ++level;
  return level;
}

int GetSseLevel() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid_count first checks that the processor has cpuid and leaf 1 (on i686 through
  // the EFLAGS ID bit), so a processor without it gives 0 instead of faulting.
  if (!__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx)) return 0;
  return SseLevelFromCpuid(ecx, edx);
}

bool HasUsableAvx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool avx = (ecx & (1u << 28)) != 0, os_saves_registers = (ecx & (1u << 27)) != 0;
  if (!avx || !os_saves_registers) return false;
  uint32_t saved_low, saved_high;
  __asm__("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
  if ((saved_low & 0x6) != 0x6) return false;  // the system saves the SSE and AVX registers
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx & (1u << 5)) != 0;
}
