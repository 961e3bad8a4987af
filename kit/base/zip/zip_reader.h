// Reads a zip archive that lies in memory (the programs' skin is a resource of the
// executable): opens it, lists its entries and reads one entry by its path inside the
// archive. The open takes a password (the programs pass an empty one); encrypted entries
// are refused whatever the password, as the minizip build has no decryption.
//
// The reader does not copy the archive: the memory must stay valid and unchanged while
// the archive is open. Paths use "/" (a "\" is taken as "/") and are matched without
// regard to ASCII letter case, as Windows paths are. Failures are false or empty results;
// nothing throws. All members may be called from any thread (one lock guards the reader).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nbase {

class ZipReader {
 public:
  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Closes an archive that is open, then opens the one at `data`. False when the memory
  // holds no readable zip archive (the reader is closed then).
  bool OpenFromMemory(const void* data, size_t size, const std::string& password = std::string());
  void Close();
  bool IsOpen() const;

  // Reads the whole entry at `path` (e.g. "res/global.xml") into `contents`. False when
  // the entry is missing, encrypted or cannot be decompressed (damage).
  bool ReadEntry(const std::wstring& path, std::string* contents);
  bool HasEntry(const std::wstring& path);
  // Every entry's path as stored, folders included (they end in "/").
  std::vector<std::wstring> ListEntries();

 private:
  struct Archive;
  mutable std::mutex lock_;
  std::unique_ptr<Archive> archive_;
};

}  // namespace nbase
