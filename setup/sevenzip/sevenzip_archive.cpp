#include "setup/sevenzip/sevenzip_archive.h"

#include "setup/sevenzip/archive_engine.h"

namespace SevenZip {

bool SevenZipArchive::SetArchivePath(const std::wstring& path) {
  if (&path != &archive_path_) archive_path_ = path;
  return true;
}

bool SevenZipArchive::LoadArchiveInfo() {
  bool probed = true;
  if (!format_set_explicitly_) probed = ProbeFormat(archive_path_, format_);
  const bool read = ReadItemInfo(archive_path_, format_, item_count_, item_paths_, item_sizes_);
  return probed && read;
}

void SevenZipArchive::SetFormat(ArchiveFormat format) {
  format_ = format;
  format_set_explicitly_ = true;
  info_loaded_ = false;
}

ArchiveFormat SevenZipArchive::GetFormat() {
  if (!info_loaded_ && !format_set_explicitly_) info_loaded_ = LoadArchiveInfo();
  return format_;
}

void SevenZipArchive::SetLevel(int32_t level) { level_ = level; }
int32_t SevenZipArchive::GetLevel() { return level_; }
void SevenZipArchive::SetOptionFlag(uint8_t flag) { option_flag_ = flag; }
uint8_t SevenZipArchive::GetOptionFlag() { return option_flag_; }

bool SevenZipArchive::ProbeArchiveFormat() {
  format_set_explicitly_ = false;
  return ProbeFormat(archive_path_, format_);
}

void SevenZipArchive::EnsureInfoLoaded() {
  if (!info_loaded_) info_loaded_ = LoadArchiveInfo();
}

uint32_t SevenZipArchive::GetItemCount() {
  EnsureInfoLoaded();
  return item_count_;
}

std::vector<std::wstring> SevenZipArchive::GetItemPaths() {
  EnsureInfoLoaded();
  return item_paths_;
}

std::vector<uint32_t> SevenZipArchive::GetItemSizes() {
  EnsureInfoLoaded();
  return item_sizes_;
}

}  // namespace SevenZip
