// The wide text of session option 7: UTF-8 from JavaScript decoded into a buffer of
// 260 UTF-16 units that the vendor reads.
#pragma once

#include <cstdint>
#include <string>

namespace remowerk {

constexpr size_t kWideTextUnits = 260;

// The buffer as handed to the vendor: the text, a zero unit, and its size in bytes.
struct WideTextBuffer {
  char16_t units[kWideTextUnits] = {};
  uint32_t size_in_bytes = 2;  // units before the first zero, plus the terminator, x 2
};

// Decodes `utf8`, up to its first zero byte, into the buffer. A text that does not fit
// (260 units or more without the terminator) or is not valid UTF-8 leaves the empty text
// (size 2). ASCII text gives the same units as a byte-by-byte widening.
WideTextBuffer ToWideTextBuffer(const std::string& utf8);

}  // namespace remowerk
