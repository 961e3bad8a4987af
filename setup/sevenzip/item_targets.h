// Finds archive items that would land on one target in the destination folder, so that
// such an archive can be refused before anything is written: two file items of one path
// (as Windows compares names: case within U+0000-U+FFFF, "/" or "\", trailing dots and
// blanks do not count), a file and a folder of one name (a folder named by a folder
// item or implied by an item inside it), several items without a name (each becomes
// "[Content]"). Folder items of one name make one folder and do not clash.
//
// Plain value type; any thread.
#pragma once

#include <string>
#include <unordered_map>

namespace SevenZip {
namespace intl {

class ItemTargets {
 public:
  // Adds one item by its relative path (the empty-path alias already applied). False
  // when it lands where an earlier item does; the archive must then be refused.
  bool Add(const std::wstring& relative_path, bool is_folder);

 private:
  enum class Kind { File, Folder, ImpliedFolder };
  // Target key (see TargetKey) -> what lies there.
  std::unordered_map<std::wstring, Kind> targets_;
};

// The name under which Windows finds a relative path: components joined by "\", empty
// components dropped, trailing dots and blanks of each component removed, upper case as
// the file system's case table has it (characters outside U+0000-U+FFFF keep theirs).
std::wstring TargetKey(const std::wstring& relative_path);

}  // namespace intl
}  // namespace SevenZip
