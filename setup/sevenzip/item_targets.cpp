#include "setup/sevenzip/item_targets.h"

#include <windows.h>

namespace SevenZip {
namespace intl {

namespace {

void AppendComponent(std::wstring& key, std::wstring component) {
  while (!component.empty() && (component.back() == L'.' || component.back() == L' '))
    component.pop_back();
  if (component.empty()) return;
  if (!key.empty()) key += L'\\';
  key += component;
}

}  // namespace

std::wstring TargetKey(const std::wstring& relative_path) {
  std::wstring key;
  size_t start = 0;
  while (start <= relative_path.size()) {
    size_t end = relative_path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = relative_path.size();
    AppendComponent(key, relative_path.substr(start, end - start));
    start = end + 1;
  }
  // NTFS compares names by upper-casing them; the invariant mapping is what it uses
  // for every character that has a case.
  if (!key.empty())
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(), static_cast<int>(key.size()),
                  key.data(), static_cast<int>(key.size()), nullptr, nullptr, 0);
  return key;
}

bool ItemTargets::Add(const std::wstring& relative_path, bool is_folder) {
  const std::wstring key = TargetKey(relative_path);
  // Every folder above the item must be a folder, never a file.
  for (size_t slash = key.find(L'\\'); slash != std::wstring::npos;
       slash = key.find(L'\\', slash + 1)) {
    const auto placed = targets_.emplace(key.substr(0, slash), Kind::ImpliedFolder);
    if (!placed.second && placed.first->second == Kind::File) return false;
  }
  const Kind kind = is_folder ? Kind::Folder : Kind::File;
  const auto placed = targets_.emplace(key, kind);
  if (placed.second) return true;
  // A folder item for a folder that earlier items only implied is the same folder.
  if (kind == Kind::Folder && placed.first->second == Kind::ImpliedFolder) {
    placed.first->second = Kind::Folder;
    return true;
  }
  return false;
}

}  // namespace intl
}  // namespace SevenZip
