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

bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Upper-cases `text` in place as NTFS compares names: by its case table, which covers
// U+0000-U+FFFF only. A character outside it (a surrogate pair) keeps its case: the file
// system holds U+10428 and U+10400 apart, although the locale maps one to the other.
void UpperCaseAsFileSystem(std::wstring& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSurrogate(text[end])) ++end;
    if (end > start)
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &text[start], static_cast<int>(end - start),
                    &text[start], static_cast<int>(end - start), nullptr, nullptr, 0);
    start = end;
    while (start < text.size() && IsSurrogate(text[start])) ++start;
  }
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
  // for every character of its table that has a case.
  UpperCaseAsFileSystem(key);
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
  // Folder items of one folder (a name given twice, or in two cases) make that one
  // folder, as do items that only implied it: nothing overwrites anything.
  if (kind == Kind::Folder && placed.first->second != Kind::File) {
    placed.first->second = Kind::Folder;
    return true;
  }
  return false;
}

}  // namespace intl
}  // namespace SevenZip
