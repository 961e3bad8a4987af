// What the processor offers the filters: the SSE level, which selects the packed
// implementation of the Gaussian blur (level 2, SSE2, and above), and AVX2. Any thread.
#pragma once

#include <cstdint>

// 0 none, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2; each level needs every lower
// one. 0 when the processor cannot tell.
int GetSseLevel();

// The level that cpuid leaf 1 reports in `ecx` and `edx`.
int SseLevelFromCpuid(uint32_t ecx, uint32_t edx);

// Whether the processor has AVX2 and the system saves its registers, so that the blur may
// compute two pixels per register.
bool HasUsableAvx2();
