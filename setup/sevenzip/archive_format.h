// Archive formats the extraction wrapper knows, with the engine's handler for each.
#pragma once

#include <cstdint>
#include <string>

namespace SevenZip {

// Values are stored and compared as plain numbers; any value not listed is treated
// like Unknown, which the engine opens with the 7z handler.
enum class ArchiveFormat : int32_t {
  Unknown = 0,
  SevenZip = 1,
  Zip = 2,
  Cab = 8,
  Lzma = 9,
  Lzma86 = 10,
};

// The rule for a target that already exists; the extractor only ever replaces.
enum class OverwriteMode : int32_t {
  Replace = 1,
};

// An optional password for opening and extracting.
struct PasswordInfo {
  bool given = false;
  std::wstring text;
};

}  // namespace SevenZip
