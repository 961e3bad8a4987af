// The items that an extraction placed on disk, and the check after it that each is
// still there as written. A file system can lose or misplace an item that was written
// correctly: a later item whose path reaches an earlier one's file or folder through
// its 8.3 short name replaces that file or lands in that folder, and a folder whose name
// the file system does not keep as given is not where the archive says. Such an
// extraction must not report success.
//
// Plain value type; filled by the extract callback (the engine calls it one item at a
// time) and checked by the extractor once the engine is done.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "setup/sevenzip/on_disk_names.h"

namespace SevenZip {
namespace intl {

class WrittenItems {
 public:
  // An item placed at `target_path`, the destination folder (up to and including its
  // last separator) followed by the item's relative path from `relative_start` on.
  void AddFolder(const std::wstring& target_path, size_t relative_start);
  // `size` is null when the archive gives the item no size; then any size will do.
  void AddFile(const std::wstring& target_path, size_t relative_start, const uint64_t* size);

  // S_OK when every item is on disk at its path, by its own long names below the
  // destination folder (not another's reached through a short name): a folder as a
  // folder, a file as a file of its size. Else prints a "NotOnDisk:<path>" line for each
  // item that is not and returns NotOnDiskFailure().
  HRESULT CheckOnDisk() const;

 private:
  struct Item {
    std::wstring path;
    size_t relative_start;
    bool is_folder;
    bool has_size;
    uint64_t size;
  };
  std::vector<Item> items_;
};

// Whether a target that exists is the item's own file or folder (see WrittenItems):
// false, with "NotOnDisk:<target path> (at <the path it reaches>)" printed, when the
// path reaches another's through a short name; replacing that one would delete it and
// still not put the item where the archive says.
bool ExistingTargetIsOwn(OnDiskNames& names, const std::wstring& target_path, size_t relative_start);

// The failure of an extraction whose written item is not on disk afterwards, or would
// replace another's (ERROR_NOT_FOUND as an HRESULT).
HRESULT NotOnDiskFailure();

}  // namespace intl
}  // namespace SevenZip
