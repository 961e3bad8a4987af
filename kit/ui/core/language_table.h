// The skin's string table "gdstrings.ini": lines of `KEY=value` in UTF-8 (a byte-order mark
// is allowed), lines whose first non-blank character is ';' are comments, "[section]" lines
// and lines without '=' are ignored, blanks around keys and values are dropped, a later
// key replaces an earlier one. Windows and controls translate text ids through it.
//
// One process-wide table; load and read it on the UI thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ui {

class LanguageTable {
 public:
  static LanguageTable& Instance();

  // Replaces the table with the entries of `utf8_text`. Returns the number of entries.
  size_t LoadFromText(std::string_view utf8_text);
  // Reads a file from disk; false (and an empty table) when it cannot be read.
  bool LoadFile(const std::wstring& path);
  void Clear() { texts_.clear(); }
  size_t Size() const { return texts_.size(); }

  // The text of `id`; empty when the table lacks it.
  std::wstring TextForId(const std::wstring& id) const;
  bool HasId(const std::wstring& id) const { return texts_.count(id) != 0; }

 private:
  std::map<std::wstring, std::wstring> texts_;
};

// Shorthands for the process-wide table.
std::wstring TextForId(const std::wstring& id);
bool LoadLanguageFile(const std::wstring& path);

}  // namespace ui
