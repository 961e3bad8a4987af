// The callback objects that the engine calls while it opens and extracts an archive.
//
// Reference-counted COM objects (interlocked count, deleted on the last Release). The
// engine calls GetStream, PrepareOperation and SetOperationResult one at a time, but
// possibly on its own threads, and its progress calls (SetTotal, SetCompleted,
// SetRatioInfo) may come from other threads at the same moment. Calls into the user's
// ProgressCallback are therefore serialised by a lock of the extract callback.
//
// Anti-items (deletion markers of a differential archive) are skipped, as 7-Zip's own
// extraction skips them: nothing is written or deleted for them and they are not
// reported as written. Every item that is placed is recorded (Written()), so that the
// extractor can check afterwards that it is still on disk. An existing target is
// replaced only when it is the item's own: one that the item's path reaches through
// another's 8.3 short name fails the extraction before anything is deleted.
//
// A failure met while the engine decodes (an item that did not decode correctly, one
// that cannot be written, a callback that says stop) never goes back to the engine as
// an error: its multithreaded decoders would have to unwind with coder threads still
// at work. The extract callback records the first failure, writes nothing from then
// on (every later item gets no stream) and lets the engine run to its end;
// FirstFailure() then decides the extraction's result.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "setup/sevenzip/archive_format.h"
#include "setup/sevenzip/com_ptr.h"
#include "setup/sevenzip/engine_interfaces.h"
#include "setup/sevenzip/progress_callback.h"
#include "setup/sevenzip/written_items.h"

namespace SevenZip {
namespace intl {

// The alias of an item that has no path.
extern const wchar_t kEmptyPathAlias[];

// An item's relative path as the extraction uses it: the text of its path property, or
// the alias when it has none or an empty one. E_FAIL for a path property of another
// type; the handler's code when it cannot be read.
HRESULT ReadItemPath(IInArchive* archive, UInt32 index, std::wstring& relative_path);

// A yes/no property of an item, such as kpidIsDir (a folder) or kpidIsAnti (a deletion
// marker of a differential archive); false when the handler does not say.
HRESULT ReadItemFlag(IInArchive* archive, UInt32 index, PROPID id, bool& flag);

class ArchiveOpenCallback final : public IArchiveOpenCallback, public ICryptoGetTextPassword {
 public:
  ArchiveOpenCallback() = default;
  void SetPassword(const PasswordInfo& password) { password_ = password; }

  STDMETHOD(QueryInterface)(REFIID iid, void** object) noexcept override;
  SEVENZIP_REFCOUNTED_METHODS

  STDMETHOD(SetTotal)(const UInt64* files, const UInt64* bytes) noexcept override;
  STDMETHOD(SetCompleted)(const UInt64* files, const UInt64* bytes) noexcept override;
  STDMETHOD(CryptoGetTextPassword)(BSTR* password) noexcept override;

 private:
  ~ArchiveOpenCallback() = default;
  PasswordInfo password_;
  RefCount ref_count_;
};

class ArchiveExtractCallback final : public IArchiveExtractCallback,
                                     public IArchiveExtractCallbackMessage2,
                                     public ICryptoGetTextPassword,
                                     public ICompressProgressInfo {
 public:
  // Holds a reference on `archive` for its life; `callback` may be null and must
  // outlive the extraction.
  ArchiveExtractCallback(IInArchive* archive, const std::wstring& destination_folder,
                         OverwriteMode overwrite, ProgressCallback* callback);
  void SetPassword(const PasswordInfo& password) { password_ = password; }

  // The first failure that the extraction met (a callback's error, an item or a block
  // the engine could not decode correctly), or S_OK. The engine may report a later or
  // milder code for the whole extraction, or none; this one is the cause.
  HRESULT FirstFailure() const { return first_failure_.load(); }

  // The items placed on disk so far; read once the engine's Extract has returned.
  const WrittenItems& Written() const { return written_; }

  STDMETHOD(QueryInterface)(REFIID iid, void** object) noexcept override;
  SEVENZIP_REFCOUNTED_METHODS

  // IProgress
  STDMETHOD(SetTotal)(UInt64 total) noexcept override;
  STDMETHOD(SetCompleted)(const UInt64* complete_value) noexcept override;
  // IArchiveExtractCallback
  STDMETHOD(GetStream)(UInt32 index, ISequentialOutStream** out_stream,
                       Int32 ask_mode) noexcept override;
  STDMETHOD(PrepareOperation)(Int32 ask_mode) noexcept override;
  STDMETHOD(SetOperationResult)(Int32 operation_result) noexcept override;
  // IArchiveExtractCallbackMessage2: results the engine reports apart from an item's
  // own (a block's data error found after its items were written).
  STDMETHOD(ReportExtractResult)(UInt32 index_type, UInt32 index, Int32 result) noexcept override;
  // ICryptoGetTextPassword
  STDMETHOD(CryptoGetTextPassword)(BSTR* password) noexcept override;
  // ICompressProgressInfo
  STDMETHOD(SetRatioInfo)(const UInt64* in_size, const UInt64* out_size) noexcept override;

 private:
  ~ArchiveExtractCallback() = default;

  HRESULT ReadItemProperties(UInt32 index);
  HRESULT OpenItemStream(ISequentialOutStream** out_stream);
  void ApplyTimesAndAttributes();
  HRESULT CreateFolderItem();
  void RecordPlacedItem();
  // Records `code` as the failure unless one came first; the engine is told S_OK.
  HRESULT Refuse(HRESULT code);
  bool Failed() const { return first_failure_.load() != S_OK; }

  PasswordInfo password_;
  RefCount ref_count_;
  ComPtr<IInArchive> archive_;
  std::wstring destination_folder_;
  // The current item, written by GetStream and read by the SetOperationResult after it.
  std::wstring relative_path_;
  std::wstring target_path_;
  size_t target_relative_start_ = 0;  // where the relative path begins in target_path_
  bool is_folder_ = false;
  bool is_anti_ = false;
  // What GetStream did with the current item, for the SetOperationResult after it.
  enum class Placement { None, Placed, AntiItem };
  Placement placement_ = Placement::None;
  bool has_attributes_ = false;
  DWORD attributes_ = 0;
  bool has_modification_time_ = false;
  FILETIME modification_time_ = {};
  bool has_access_time_ = false;
  FILETIME access_time_ = {};
  bool has_creation_time_ = false;
  FILETIME creation_time_ = {};
  UInt64 item_size_ = 0;
  bool has_item_size_ = false;  // the current item has a size property of its own
  OverwriteMode overwrite_;
  ProgressCallback* callback_;

  std::mutex callback_lock_;  // one call into `callback_` at a time
  UInt64 last_written_reported_ = 0;  // guarded by callback_lock_
  std::atomic<HRESULT> first_failure_{S_OK};
  WrittenItems written_;
  OnDiskNames on_disk_names_;  // of existing targets, read in GetStream
};

}  // namespace intl
}  // namespace SevenZip
