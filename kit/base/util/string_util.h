// Text helpers of the kit: UTF-16 <-> UTF-8 and printf-style formatting into strings.
//
// Formats follow mingw's C99 printf (the runtime is built with __USE_MINGW_ANSI_STDIO):
// in wide and narrow formats alike, %s takes a narrow char* and %ls a wide wchar_t*.
// Any thread may call these.
#pragma once

#include <cstdarg>
#include <string>

namespace nbase {

// Invalid UTF-16 becomes U+FFFD; never fails.
std::string UTF16ToUTF8(const std::wstring& text);
// Invalid UTF-8 becomes U+FFFD; never fails.
std::wstring UTF8ToUTF16(const std::string& text);

std::wstring StringPrintf(const wchar_t* format, ...);
std::string StringPrintf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
std::wstring StringPrintfV(const wchar_t* format, va_list args);
std::string StringPrintfV(const char* format, va_list args);

// ASCII-only case folding, enough for switches and file names we compare.
bool EqualsIgnoreCaseAscii(const std::wstring& a, const std::wstring& b);

}  // namespace nbase
