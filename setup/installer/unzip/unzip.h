// The installer's payload extraction: extracts a 7z archive held in memory into a
// folder and reports progress and the outcome to an UnZipCallback.
//
// One UnZip serves one extraction, as a local of the caller, on the caller's thread.
// The engine works with threads of its own: OnProgressCallback may come from one of
// them (never two calls at once), OnCompletedCallback always comes on the caller's
// thread, exactly once per ExtractFromMemory, after every progress report.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "setup/sevenzip/progress_callback.h"
#include "setup/sevenzip/sevenzip_extractor.h"

class UnZipCallback {
 public:
  // Bytes of unpacked data written so far, of `total` (which may be 0).
  virtual void OnProgressCallback(uint64_t done, uint64_t total) = 0;
  // "success" when the archive was extracted, else the error text; valid during the call.
  virtual void OnCompletedCallback(const std::wstring& result) = 0;

 protected:
  ~UnZipCallback() = default;
};

class UnZip : public SevenZip::ProgressCallback {
 public:
  UnZip() = default;
  UnZip(const UnZip&) = delete;
  UnZip& operator=(const UnZip&) = delete;

  // Extracts the archive (`size` bytes at `data`) into `destination_folder`; `callback`
  // may be null. Returns the extraction's result as well (0 on success), for callers
  // that need more than the text.
  HRESULT ExtractFromMemory(const void* data, uint32_t size, const std::wstring& destination_folder,
                            UnZipCallback* callback);

  // SevenZip::ProgressCallback
  bool OnItemCount(uint32_t item_count) override;
  bool OnItemList(const std::vector<std::wstring>& item_paths,
                  const std::vector<uint64_t>& item_sizes) override;
  void OnTotal(const std::wstring& current_target_path, uint64_t total) override;
  void OnRatio(uint64_t bytes_read, uint64_t bytes_written) override;
  void OnItemWritten(const std::wstring& target_path, uint64_t size) override;
  void OnFinished(const std::wstring& path) override;
  bool OnBeforeItem(std::wstring& destination_folder, std::wstring& relative_path) override;
  bool OnAfterItem(const std::wstring& target_path, uint64_t size) override;
  void OnRollbackItem(const std::wstring& target_path) override;

 private:
  HRESULT Extract(const void* data, uint32_t size, const std::wstring& destination_folder);

  UnZipCallback* callback_ = nullptr;
  SevenZip::SevenZipExtractor extractor_;
  std::atomic<uint64_t> total_{0};
};
