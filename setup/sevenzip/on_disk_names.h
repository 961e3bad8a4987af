// Where a path below a folder leads on disk, by the long names that the file system
// keeps. A path can reach a file or folder under a name that is not its own: through
// an 8.3 short name (Wine's RESO~UYZ, or RESOUR~1 on NTFS, for "RESOURCES DATA") or in
// another case. The extraction compares an item's path with the one found here to tell
// its own file or folder from another's.
//
// Each folder is read once (one listing of its names) and kept; a name that is not a
// long name of the listing is looked up by itself (FindFirstFileW finds it by its long
// or its short name) and added. So names made after a folder was read are found, but
// sizes and attributes of a listing stay as they were when it was read, and Forget()
// must follow the deletion of a folder that may have been read.
//
// Plain value type; one thread at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace SevenZip {
namespace intl {

class OnDiskNames {
 public:
  struct Found {
    std::wstring path;  // relative to the folder: long names joined by "\"
    DWORD attributes = 0;
    uint64_t size = 0;
  };

  // Finds `relative_path` ("\" or "/" between names) below `folder` (which ends in a
  // separator; any form the system reads, short names included). False when a level is
  // not there or a level above the last is a file.
  bool Find(const std::wstring& folder, const std::wstring& relative_path, Found& found);

  // Drops every listing read so far.
  void Forget() { listings_.clear(); }

 private:
  // TargetKey of a name -> the entry of that long name.
  using Listing = std::unordered_map<std::wstring, Found>;

  const Found* FindInFolder(const std::wstring& folder_path, const std::wstring& name);
  Listing& ListingOf(const std::wstring& folder_path);

  // Full path of a folder as this object reached it -> its listing.
  std::unordered_map<std::wstring, Listing> listings_;
};

// True when `found_path` (as OnDiskNames gives it) names the target of `relative_path`:
// the same names as the file system compares them (see TargetKey).
bool IsOwnPath(const std::wstring& relative_path, const std::wstring& found_path);

}  // namespace intl
}  // namespace SevenZip
