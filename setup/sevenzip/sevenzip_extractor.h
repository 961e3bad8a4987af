// Extracts a whole archive into a folder, from an archive file or from a COM IStream,
// and keeps the system's text for the last failing code.
//
// One extractor serves one extraction at a time, on the caller's thread; the engine
// adds threads of its own during Extract and calls the ProgressCallback from them too
// (serialised, see progress_callback.h). Results are HRESULT-style: 0 is success and
// every other value a failure. An archive that the engine reports as broken when it
// opens it (error or warning flags, data after its end), or whose items would leave
// the folder or land on one target, fails before anything is written; a failure met
// later (an item or block that does not decode, a file or folder that cannot be
// written) stops all writing, and files written before it stay on disk. An item whose
// path reaches another's file or folder through an 8.3 short name, and an item written
// that is not on disk as written afterwards (a folder not where the archive says), fail
// the extraction with ERROR_NOT_FOUND as an HRESULT ("NotOnDisk:" lines name the items,
// and where a path leads instead); an existing file so reached is refused before it is
// deleted. Anti-items (deletion markers) are skipped.
#pragma once

#include <objidl.h>

#include <string>

#include "setup/sevenzip/archive_format.h"
#include "setup/sevenzip/progress_callback.h"
#include "setup/sevenzip/sevenzip_archive.h"

namespace SevenZip {

class SevenZipExtractor : public SevenZipArchive {
 public:
  SevenZipExtractor() = default;

  // Probes the archive file's format and extracts it; 110 (ERROR_OPEN_FAILED) when the
  // file cannot be opened.
  virtual HRESULT ExtractToFolder(const std::wstring& destination_folder,
                                  ProgressCallback* callback, const PasswordInfo* password);

  // Extracts the archive in `stream` (read from its current content, any position)
  // with the format of this object. `callback` and `password` may be null. An empty
  // destination is refused with E_INVALIDARG before the archive is read.
  HRESULT ExtractStreamToFolder(IStream* stream, const std::wstring& destination_folder,
                                ProgressCallback* callback, const PasswordInfo* password);

  // The system's text (line end included) for the last failing code; never cleared.
  const std::wstring& GetLastErrorText() const { return last_error_text_; }

 private:
  void RecordErrorText(HRESULT code);

  OverwriteMode overwrite_ = OverwriteMode::Replace;
  std::wstring last_error_text_;
};

}  // namespace SevenZip
