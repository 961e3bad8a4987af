#include "setup/sevenzip/written_items.h"

#include <cstdio>

namespace SevenZip {
namespace intl {

void WrittenItems::AddFolder(const std::wstring& target_path) {
  items_.push_back({target_path, true, false, 0});
}

void WrittenItems::AddFile(const std::wstring& target_path, const uint64_t* size) {
  items_.push_back({target_path, false, size != nullptr, size ? *size : 0});
}

HRESULT WrittenItems::CheckOnDisk() const {
  bool all_there = true;
  for (const Item& item : items_) {
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExW(item.path.c_str(), GetFileExInfoStandard, &found) ||
        ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != item.is_folder) {
      wprintf(L"NotOnDisk:%ls\n", item.path.c_str());
      all_there = false;
      continue;
    }
    const uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    if (!item.is_folder && item.has_size && size != item.size) {
      wprintf(L"NotOnDisk:%ls (%llu bytes, not %llu)\n", item.path.c_str(),
              static_cast<unsigned long long>(size), static_cast<unsigned long long>(item.size));
      all_there = false;
    }
  }
  return all_there ? S_OK : NotOnDiskFailure();
}

HRESULT NotOnDiskFailure() { return HRESULT_FROM_WIN32(ERROR_NOT_FOUND); }

}  // namespace intl
}  // namespace SevenZip
