#include "setup/sevenzip/on_disk_names.h"

#include "base/win/scoped_handle.h"
#include "setup/sevenzip/item_targets.h"

namespace SevenZip {
namespace intl {

namespace {

OnDiskNames::Found EntryOf(const WIN32_FIND_DATAW& data) {
  OnDiskNames::Found entry;
  entry.path = data.cFileName;
  entry.attributes = data.dwFileAttributes;
  entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

bool IsFolder(const OnDiskNames::Found& entry) {
  return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OnDiskNames::Listing& OnDiskNames::ListingOf(const std::wstring& folder_path) {
  const auto known = listings_.find(folder_path);
  if (known != listings_.end()) return known->second;
  Listing& listing = listings_[folder_path];
  WIN32_FIND_DATAW data;
  nbase::win::ScopedFindHandle search(FindFirstFileExW((folder_path + L"*").c_str(), FindExInfoBasic,
                                                       &data, FindExSearchNameMatch, nullptr,
                                                       FIND_FIRST_EX_LARGE_FETCH));
  if (!search) return listing;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") listing.emplace(TargetKey(name), EntryOf(data));
  } while (FindNextFileW(search.get(), &data));
  return listing;
}

const OnDiskNames::Found* OnDiskNames::FindInFolder(const std::wstring& folder_path,
                                                    const std::wstring& name) {
  Listing& listing = ListingOf(folder_path);
  const auto own = listing.find(TargetKey(name));
  if (own != listing.end()) return &own->second;
  // Not a long name of the listing: made since it was read, or another entry's short
  // name. A wildcard would match other names; no file can have one in its name.
  if (name.find_first_of(L"*?<>\"") != std::wstring::npos) return nullptr;
  WIN32_FIND_DATAW data;
  nbase::win::ScopedFindHandle search(FindFirstFileW((folder_path + name).c_str(), &data));
  if (!search) return nullptr;
  Found entry = EntryOf(data);
  return &listing.insert_or_assign(TargetKey(entry.path), std::move(entry)).first->second;
}

bool OnDiskNames::Find(const std::wstring& folder, const std::wstring& relative_path,
                       Found& found) {
  found = Found();
  std::wstring folder_path = folder;
  const Found* entry = nullptr;
  size_t start = 0;
  while (start <= relative_path.size()) {
    size_t end = relative_path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = relative_path.size();
    const std::wstring name = relative_path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    if (entry) {
      if (!IsFolder(*entry)) return false;
      folder_path += entry->path + L"\\";
      found.path += L"\\";
    }
    entry = FindInFolder(folder_path, name);
    if (!entry) return false;
    found.path += entry->path;
  }
  if (!entry) return false;
  found.attributes = entry->attributes;
  found.size = entry->size;
  return true;
}

bool IsOwnPath(const std::wstring& relative_path, const std::wstring& found_path) {
  return TargetKey(relative_path) == TargetKey(found_path);
}

}  // namespace intl
}  // namespace SevenZip
