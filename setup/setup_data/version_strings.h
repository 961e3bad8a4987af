// The version block of an executable: the strings of its first translation
// (CompanyName, ProductName, OriginalFilename, ...). Any thread.
#pragma once

#include <map>
#include <string>

namespace setup_data {

// Name to value of every standard string the file's version block holds for its first
// translation; empty when the file has no version block or cannot be read.
std::map<std::wstring, std::wstring> ReadVersionStrings(const std::wstring& file);

}  // namespace setup_data
