// The send info that startCapture passes: formatted with the language table's format and
// shortened to what the send-info bar shows. Pure; any thread.
#pragma once

#include <string>

// `format` (one "%s") applied to `info`; empty when the format is.
std::wstring FormatSendInfo(const std::wstring& format, const std::wstring& info);
// When the text's length in UTF-16 units plus its UTF-8 bytes exceeds 128 (an ASCII
// character counts 2, a CJK one 4): its first 64 units, less units from the end until the
// sum fits, followed by "...". A surrogate pair is never split: a cut that would separate
// one drops both units.
std::wstring ShortenSendInfo(const std::wstring& text);
