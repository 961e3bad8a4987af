// Text conversions through the ANSI code page, for texts that Windows hands over in it.
// Each returns a new string; conversion failures give the empty string.
#ifndef HOSTWERK_UTIL_MODULE_ANSI_TEXT_H_
#define HOSTWERK_UTIL_MODULE_ANSI_TEXT_H_

#include <string>

namespace VodIdo {

// ANSI bytes to UTF-8, up to the first NUL.
std::string AnsiToUtf8(const std::string& ansi);
// UTF-16 to ANSI; characters the code page lacks become its default character.
std::string WideToAnsi(const std::wstring& wide);

}  // namespace VodIdo

#endif  // HOSTWERK_UTIL_MODULE_ANSI_TEXT_H_
