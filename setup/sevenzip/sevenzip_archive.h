// An archive file as the wrapper sees it: its path, format (probed by trying the
// engine's handlers, or set explicitly), a stored compression level and its items.
//
// A plain value: no threads or handles of its own; each operation creates and releases
// the engine objects it needs. Use it on one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/sevenzip/archive_format.h"

namespace SevenZip {

class SevenZipArchive {
 public:
  SevenZipArchive() = default;
  virtual ~SevenZipArchive() = default;

  virtual bool SetArchivePath(const std::wstring& path);
  // Probes the format (unless set explicitly) and reads the items; true when both worked.
  virtual bool LoadArchiveInfo();
  virtual void SetFormat(ArchiveFormat format);
  virtual ArchiveFormat GetFormat();
  virtual void SetLevel(int32_t level);
  virtual int32_t GetLevel();
  virtual void SetOptionFlag(uint8_t flag);
  virtual uint8_t GetOptionFlag();
  // Forgets an explicit format and probes the file again.
  virtual bool ProbeArchiveFormat();
  virtual uint32_t GetItemCount();
  virtual std::vector<std::wstring> GetItemPaths();
  // The low 32 bits of each item's size.
  virtual std::vector<uint32_t> GetItemSizes();

 protected:
  const std::wstring& archive_path() const { return archive_path_; }
  ArchiveFormat format() const { return format_; }

 private:
  void EnsureInfoLoaded();

  uint8_t option_flag_ = 0;
  bool info_loaded_ = false;
  bool format_set_explicitly_ = false;
  std::wstring archive_path_;
  ArchiveFormat format_ = ArchiveFormat::SevenZip;
  int32_t level_ = 0;
  uint32_t item_count_ = 0;
  std::vector<std::wstring> item_paths_;
  std::vector<uint32_t> item_sizes_;
};

}  // namespace SevenZip
