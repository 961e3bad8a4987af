// The interface through which the extraction wrapper reports to its user.
//
// The wrapper never owns, copies or deletes a callback; a null callback means that
// nothing is reported. The engine works on threads of its own as well as the caller's:
// the wrapper serialises every call into one callback object (no two calls overlap),
// but a call may arrive on an engine thread, so an implementation must not rely on
// the caller's thread (e.g. post to a UI thread rather than touching windows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SevenZip {

class ProgressCallback {
 public:
  // After the archive opened: true asks for the item list (OnItemList follows), false
  // starts the extraction at once.
  virtual bool OnItemCount(uint32_t item_count) = 0;
  // true extracts; false closes the archive and ends the extraction with 0, unextracted.
  virtual bool OnItemList(const std::vector<std::wstring>& item_paths,
                          const std::vector<uint64_t>& item_sizes) = 0;
  // The total number of bytes to unpack.
  virtual void OnTotal(const std::wstring& current_target_path, uint64_t total) = 0;
  // Bytes read and written so far; written bytes never go backwards between calls.
  virtual void OnRatio(uint64_t bytes_read, uint64_t bytes_written) = 0;
  virtual void OnItemWritten(const std::wstring& target_path, uint64_t size) = 0;
  // Once after the extraction ran, whatever its result (the archive path).
  virtual void OnFinished(const std::wstring& path) = 0;
  // Before a file item is written; may change both strings (an emptied relative path
  // skips the item). false fails the extraction: nothing more is written.
  virtual bool OnBeforeItem(std::wstring& destination_folder, std::wstring& relative_path) = 0;
  // After an item was written completely and correctly; false fails the extraction:
  // nothing more is written.
  virtual bool OnAfterItem(const std::wstring& target_path, uint64_t size) = 0;
  // Never called: the extractor replaces existing files and rolls nothing back.
  virtual void OnRollbackItem(const std::wstring& target_path) = 0;

 protected:
  ~ProgressCallback() = default;
};

}  // namespace SevenZip
