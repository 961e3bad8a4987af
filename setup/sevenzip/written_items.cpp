#include "setup/sevenzip/written_items.h"

#include <cstdio>

namespace SevenZip {
namespace intl {

namespace {

enum class Reached { Nothing, Own, Another };

// Where `target_path` leads on disk (`found`): nowhere, to the item's own file or folder,
// or to another's under other names (through a short name), for which it prints
// "NotOnDisk:<target path> (at <the path it reaches>)".
Reached FindTarget(OnDiskNames& names, const std::wstring& target_path, size_t relative_start,
                   OnDiskNames::Found& found) {
  const std::wstring folder = target_path.substr(0, relative_start);
  const std::wstring relative_path = target_path.substr(relative_start);
  if (!names.Find(folder, relative_path, found)) return Reached::Nothing;
  if (IsOwnPath(relative_path, found.path)) return Reached::Own;
  wprintf(L"NotOnDisk:%ls (at %ls%ls)\n", target_path.c_str(), folder.c_str(), found.path.c_str());
  return Reached::Another;
}

}  // namespace

void WrittenItems::AddFolder(const std::wstring& target_path, size_t relative_start) {
  items_.push_back({target_path, relative_start, true, false, 0});
}

void WrittenItems::AddFile(const std::wstring& target_path, size_t relative_start,
                           const uint64_t* size) {
  items_.push_back({target_path, relative_start, false, size != nullptr, size ? *size : 0});
}

HRESULT WrittenItems::CheckOnDisk() const {
  OnDiskNames names;  // read afresh: the extraction replaced what earlier reads saw
  bool all_there = true;
  for (const Item& item : items_) {
    OnDiskNames::Found found;
    const Reached reached = FindTarget(names, item.path, item.relative_start, found);
    if (reached == Reached::Another) {
      all_there = false;
    } else if (reached == Reached::Nothing ||
               ((found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != item.is_folder) {
      wprintf(L"NotOnDisk:%ls\n", item.path.c_str());
      all_there = false;
    } else if (!item.is_folder && item.has_size && found.size != item.size) {
      wprintf(L"NotOnDisk:%ls (%llu bytes, not %llu)\n", item.path.c_str(),
              static_cast<unsigned long long>(found.size), static_cast<unsigned long long>(item.size));
      all_there = false;
    }
  }
  return all_there ? S_OK : NotOnDiskFailure();
}

bool ExistingTargetIsOwn(OnDiskNames& names, const std::wstring& target_path, size_t relative_start) {
  OnDiskNames::Found found;
  return FindTarget(names, target_path, relative_start, found) != Reached::Another;
}

HRESULT NotOnDiskFailure() { return HRESULT_FROM_WIN32(ERROR_NOT_FOUND); }

}  // namespace intl
}  // namespace SevenZip
