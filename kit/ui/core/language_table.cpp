#include "ui/core/language_table.h"

#include <windows.h>

#include "ui/core/attribute_values.h"
#include "ui/core/resource_files.h"

namespace ui {
namespace {

std::wstring DecodeTableText(std::string_view data) {
  if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
      static_cast<unsigned char>(data[1]) == 0xFE) {
    return std::wstring(reinterpret_cast<const wchar_t*>(data.data() + 2), (data.size() - 2) / 2);
  }
  if (data.size() >= 3 && data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  return Utf8ToWide(std::string(data));
}

}  // namespace

LanguageTable& LanguageTable::Instance() {
  static LanguageTable table;
  return table;
}

size_t LanguageTable::LoadFromText(std::string_view utf8_text) {
  texts_.clear();
  std::wstring text = DecodeTableText(utf8_text);
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = TrimSpaces(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == L';' || line[0] == L'[') continue;
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) continue;
    std::wstring key = TrimSpaces(line.substr(0, eq));
    if (key.empty()) continue;
    texts_[key] = TrimSpaces(line.substr(eq + 1));
  }
  return texts_.size();
}

bool LanguageTable::LoadFile(const std::wstring& path) {
  std::string data;
  if (!ReadDiskFile(path, &data)) {
    texts_.clear();
    return false;
  }
  LoadFromText(data);
  return true;
}

std::wstring LanguageTable::TextForId(const std::wstring& id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::wstring() : it->second;
}

std::wstring TextForId(const std::wstring& id) { return LanguageTable::Instance().TextForId(id); }

bool LoadLanguageFile(const std::wstring& path) { return LanguageTable::Instance().LoadFile(path); }

}  // namespace ui
