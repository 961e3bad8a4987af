// The items that an extraction placed on disk, and the check after it that each is
// still there as written. A file system can lose an item that was written correctly: a
// later item whose name is an earlier one's 8.3 short name replaces that file, and a
// folder whose name the file system does not keep as given is not where the archive
// says. Such an extraction must not report success.
//
// Plain value type; filled by the extract callback (the engine calls it one item at a
// time) and checked by the extractor once the engine is done.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SevenZip {
namespace intl {

class WrittenItems {
 public:
  void AddFolder(const std::wstring& target_path);
  // `size` is null when the archive gives the item no size; then any size will do.
  void AddFile(const std::wstring& target_path, const uint64_t* size);

  // S_OK when every item is on disk at its path: a folder as a folder, a file as a file
  // of its size. Else prints "NotOnDisk:<path>" for each item that is not and returns
  // NotOnDiskFailure().
  HRESULT CheckOnDisk() const;

 private:
  struct Item {
    std::wstring path;
    bool is_folder;
    bool has_size;
    uint64_t size;
  };
  std::vector<Item> items_;
};

// The failure of an extraction whose written item is not on disk afterwards
// (ERROR_NOT_FOUND as an HRESULT).
HRESULT NotOnDiskFailure();

}  // namespace intl
}  // namespace SevenZip
