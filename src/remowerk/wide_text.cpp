#include "wide_text.h"

#include <windows.h>

namespace remowerk {

WideTextBuffer ToWideTextBuffer(const std::string& utf8) {
  WideTextBuffer buffer;
  // The text ends at its first zero byte, as a zero-terminated text does.
  const size_t zero = utf8.find('\0');
  const size_t bytes = zero == std::string::npos ? utf8.size() : zero;
  if (bytes == 0) return buffer;
  wchar_t decoded[kWideTextUnits];
  // Room for kWideTextUnits - 1 units and the terminator; a longer text fails.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(bytes), decoded,
                                        static_cast<int>(kWideTextUnits - 1));
  if (units <= 0) return buffer;
  for (int i = 0; i < units; ++i) buffer.units[i] = static_cast<char16_t>(decoded[i]);
  buffer.size_in_bytes = static_cast<uint32_t>(2 * units + 2);
  return buffer;
}

}  // namespace remowerk
