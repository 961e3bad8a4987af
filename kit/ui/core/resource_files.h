// Where the kit reads its skin from: the members of a zip archive under a root such as
// "res/" (the programs' embedded skin), or files under a folder on disk (a skin folder).
// Layouts, images, "global.xml" and the string table are all read through here.
//
// Process-wide settings; set them on the UI thread before windows are created.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

// A zip archive that the kit reads skin members from. Member names use '/'.
class SkinArchive {
 public:
  virtual ~SkinArchive() = default;
  // The whole content of `member` (e.g. "res/form/msgbox.xml"); false when absent.
  virtual bool ReadMember(const std::string& member_utf8, std::string* data) = 0;
};

class ResourceFiles {
 public:
  // The root that relative skin paths start from: a folder on disk, or a prefix inside the
  // archive. A "\" is appended unless the root ends in "\" or "/".
  static void SetResourceRoot(const std::wstring& root);
  static const std::wstring& ResourceRoot();

  // With an archive, every resource is read from it; without (null), from disk.
  static void SetSkinArchive(std::shared_ptr<SkinArchive> archive);
  static bool IsUsingZip();

  // Reads `relative` (under the resource root); '/' and '\' are both accepted.
  static bool Read(const std::wstring& relative, std::string* data);
  // Reads a full path: a member of the archive (separators normalised to '/', doubled
  // separators collapsed) when one is set; else a file on disk.
  static bool ReadFullPath(const std::wstring& path, std::string* data);
  // Reads a member of the archive; false without an archive.
  static bool ReadZipMember(const std::wstring& path, std::string* data);
  // The full path of `relative` under the root, as ReadFullPath takes it.
  static std::wstring FullPath(const std::wstring& relative);
  static bool Exists(const std::wstring& relative);
};

// Reads at most `max_bytes` of a file on disk. False when it cannot be opened or read.
bool ReadDiskFile(const std::wstring& path, std::string* data, size_t max_bytes = SIZE_MAX);

}  // namespace ui
