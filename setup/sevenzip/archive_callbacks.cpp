#include "setup/sevenzip/archive_callbacks.h"

#include <cstdio>

#include "setup/sevenzip/file_helpers.h"
#include "setup/sevenzip/prop_variant.h"
#include "setup/sevenzip/stream_wrappers.h"

namespace SevenZip {
namespace intl {

const wchar_t kEmptyPathAlias[] = L"[Content]";

namespace {

// The DllExports of the engine define these as UInt32 enumerations.
constexpr Int32 kAskExtract = NArchive::NExtract::NAskMode::kExtract;

// The result of an item whose folder cannot be made: the system code
// ERROR_CREATE_FAILED, as a plain number (not an HRESULT), as callers know it.
constexpr HRESULT kFolderNotCreated = ERROR_CREATE_FAILED;

// 7-Zip marks attributes that carry a Unix mode in their high 16 bits with this bit;
// such high bits mean nothing to Windows (they would land on unrelated attribute flags).
constexpr DWORD kUnixModeExtension = 0x8000;


template <class Interface, class Object>
HRESULT Answer(Object* self, Interface* as, void** object) {
  *object = as;
  self->AddRef();
  return S_OK;
}

// The code with which an item that the engine could not decode correctly fails the
// extraction: a system error whose text says what went wrong.
HRESULT ItemResultAsFailure(Int32 operation_result) {
  namespace R = NArchive::NExtract::NOperationResult;
  switch (operation_result) {
    case R::kUnsupportedMethod:
      return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    case R::kDataError:
    case R::kCRCError:
    case R::kDataAfterEnd:
    case R::kIsNotArc:
    case R::kHeadersError:
      return HRESULT_FROM_WIN32(ERROR_CRC);
    case R::kUnavailable:
    case R::kUnexpectedEnd:
      return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    case R::kWrongPassword:
      return HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD);
    default:
      return E_FAIL;
  }
}

HRESULT PasswordAsBstr(const PasswordInfo& password, BSTR* out) {
  *out = SysAllocStringLen(password.text.data(), static_cast<UINT>(password.text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT ReadItemPath(IInArchive* archive, UInt32 index, std::wstring& relative_path) {
  ScopedPropVariant path;
  RINOK(archive->GetProperty(index, kpidPath, &path));
  if ((*path).vt != VT_EMPTY && (*path).vt != VT_BSTR) return E_FAIL;
  // An empty name is no name: 7-Zip writes one for an item read from standard input.
  const bool has_text = (*path).vt == VT_BSTR && (*path).bstrVal && *(*path).bstrVal;
  relative_path = has_text ? (*path).bstrVal : kEmptyPathAlias;
  return S_OK;
}

HRESULT ReadItemFlag(IInArchive* archive, UInt32 index, PROPID id, bool& flag) {
  ScopedPropVariant value;
  RINOK(archive->GetProperty(index, id, &value));
  if ((*value).vt == VT_EMPTY)
    flag = false;
  else if ((*value).vt == VT_BOOL)
    flag = (*value).boolVal != VARIANT_FALSE;
  else
    return E_FAIL;
  return S_OK;
}

// ---------------------------------------------------------------------------------------

STDMETHODIMP ArchiveOpenCallback::QueryInterface(REFIID iid, void** object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IArchiveOpenCallback)
    return Answer(this, static_cast<IArchiveOpenCallback*>(this), object);
  if (iid == IID_ICryptoGetTextPassword)
    return Answer(this, static_cast<ICryptoGetTextPassword*>(this), object);
  return E_NOINTERFACE;
}

STDMETHODIMP ArchiveOpenCallback::SetTotal(const UInt64*, const UInt64*) noexcept { return S_OK; }

STDMETHODIMP ArchiveOpenCallback::SetCompleted(const UInt64*, const UInt64*) noexcept {
  return S_OK;
}

STDMETHODIMP ArchiveOpenCallback::CryptoGetTextPassword(BSTR* password) noexcept {
  if (!password) return E_POINTER;
  *password = nullptr;
  if (!password_.given) return E_ABORT;
  return PasswordAsBstr(password_, password);
}

// ---------------------------------------------------------------------------------------

ArchiveExtractCallback::ArchiveExtractCallback(IInArchive* archive,
                                               const std::wstring& destination_folder,
                                               OverwriteMode overwrite,
                                               ProgressCallback* callback)
    : archive_(archive),
      destination_folder_(destination_folder),
      overwrite_(overwrite),
      callback_(callback) {
  if (destination_folder_.empty() ||
      (destination_folder_.back() != L'\\' && destination_folder_.back() != L'/'))
    destination_folder_ += L'\\';
}

STDMETHODIMP ArchiveExtractCallback::QueryInterface(REFIID iid, void** object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IArchiveExtractCallback || iid == IID_IProgress)
    return Answer(this, static_cast<IArchiveExtractCallback*>(this), object);
  if (iid == IID_IArchiveExtractCallbackMessage2)
    return Answer(this, static_cast<IArchiveExtractCallbackMessage2*>(this), object);
  if (iid == IID_ICryptoGetTextPassword)
    return Answer(this, static_cast<ICryptoGetTextPassword*>(this), object);
  if (iid == IID_ICompressProgressInfo)
    return Answer(this, static_cast<ICompressProgressInfo*>(this), object);
  return E_NOINTERFACE;
}

HRESULT ArchiveExtractCallback::Refuse(HRESULT code) {
  HRESULT none = S_OK;
  first_failure_.compare_exchange_strong(none, code);
  return S_OK;
}

STDMETHODIMP ArchiveExtractCallback::SetTotal(UInt64 total) noexcept {
  if (!callback_) return S_OK;
  std::lock_guard<std::mutex> lock(callback_lock_);
  callback_->OnTotal(target_path_, total);
  return S_OK;
}

STDMETHODIMP ArchiveExtractCallback::SetCompleted(const UInt64*) noexcept { return S_OK; }

STDMETHODIMP ArchiveExtractCallback::PrepareOperation(Int32) noexcept { return S_OK; }

STDMETHODIMP ArchiveExtractCallback::SetRatioInfo(const UInt64* in_size,
                                                  const UInt64* out_size) noexcept {
  if (!callback_ || !out_size) return S_OK;
  std::lock_guard<std::mutex> lock(callback_lock_);
  // Coder threads report independently; never let the written count run backwards.
  if (*out_size < last_written_reported_) return S_OK;
  last_written_reported_ = *out_size;
  callback_->OnRatio(in_size ? *in_size : 0, *out_size);
  return S_OK;
}

STDMETHODIMP ArchiveExtractCallback::CryptoGetTextPassword(BSTR* password) noexcept {
  if (!password) return E_POINTER;
  *password = nullptr;
  if (!password_.given) {
    printf("Password is not defined");
    return E_ABORT;
  }
  return PasswordAsBstr(password_, password);
}

HRESULT ArchiveExtractCallback::ReadItemProperties(UInt32 index) {
  {
    ScopedPropVariant value;
    RINOK(archive_->GetProperty(index, kpidAttrib, &value));
    if ((*value).vt == VT_EMPTY) {
      has_attributes_ = false;
    } else if ((*value).vt == VT_UI4) {
      has_attributes_ = true;
      attributes_ = (*value).ulVal;
      if (attributes_ & kUnixModeExtension) attributes_ &= kUnixModeExtension - 1;
    } else {
      return E_FAIL;
    }
  }
  RINOK(ReadItemFlag(archive_.Get(), index, kpidIsDir, is_folder_));
  RINOK(ReadItemFlag(archive_.Get(), index, kpidIsAnti, is_anti_));
  struct TimeProperty {
    PROPID id;
    bool* has;
    FILETIME* time;
  } const times[] = {{kpidMTime, &has_modification_time_, &modification_time_},
                     {kpidCTime, &has_creation_time_, &creation_time_},
                     {kpidATime, &has_access_time_, &access_time_}};
  for (const TimeProperty& property : times) {
    ScopedPropVariant value;
    RINOK(archive_->GetProperty(index, property.id, &value));
    if ((*value).vt == VT_EMPTY) {
      *property.has = false;
    } else if ((*value).vt == VT_FILETIME) {
      *property.has = true;
      *property.time = (*value).filetime;
    } else {
      return E_FAIL;
    }
  }
  {
    ScopedPropVariant value;
    RINOK(archive_->GetProperty(index, kpidSize, &value));
    has_item_size_ = (*value).vt != VT_EMPTY;
    switch ((*value).vt) {
      case VT_EMPTY:
        break;  // keeps the previous size
      case VT_UI1:
        item_size_ = (*value).bVal;
        break;
      case VT_UI2:
        item_size_ = (*value).uiVal;
        break;
      case VT_UI4:
        item_size_ = (*value).ulVal;
        break;
      case VT_UI8:
        item_size_ = (*value).uhVal.QuadPart;
        break;
      default:
        return E_FAIL;
    }
  }
  return S_OK;
}

STDMETHODIMP ArchiveExtractCallback::GetStream(UInt32 index, ISequentialOutStream** out_stream,
                                               Int32 ask_mode) noexcept {
  if (!out_stream) return E_POINTER;
  *out_stream = nullptr;
  // After a failure nothing more is written; the engine decodes the rest unwritten.
  if (Failed()) return S_OK;
  placement_ = Placement::None;
  try {
    {
      const HRESULT hr = ReadItemPath(archive_.Get(), index, relative_path_);
      if (hr != S_OK) {
        wprintf(L"获取数据失败\n");
        return Refuse(hr);
      }
    }
    if (ask_mode != kAskExtract) return S_OK;

    const HRESULT hr = ReadItemProperties(index);
    if (hr != S_OK) {
      wprintf(L"获取数据失败\n");
      return Refuse(hr);
    }
    if (is_anti_) {
      wprintf(L"AntiItem:%ls\n", relative_path_.c_str());
      placement_ = Placement::AntiItem;
      return S_OK;
    }
    // An item must never be written outside the destination folder.
    if (!IsSafeRelativePath(relative_path_)) {
      wprintf(L"UnsafePath:%ls\n", relative_path_.c_str());
      return Refuse(HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME));
    }
    {
      std::lock_guard<std::mutex> lock(callback_lock_);
      target_path_ = AppendPath(destination_folder_, relative_path_);
      target_relative_start_ = target_path_.size() - relative_path_.size();
    }

    if (is_folder_) return CreateFolderItem();
    if (callback_) {
      std::lock_guard<std::mutex> lock(callback_lock_);
      if (!callback_->OnBeforeItem(destination_folder_, relative_path_)) return Refuse(E_FAIL);
      if (relative_path_.empty()) return S_OK;  // the user skips this item
    }
    return OpenItemStream(out_stream);
  } catch (const std::bad_alloc&) {
    return Refuse(E_OUTOFMEMORY);
  } catch (...) {
    return Refuse(E_FAIL);
  }
}

HRESULT ArchiveExtractCallback::CreateFolderItem() {
  wprintf(L"DirBegin:%ls\n", target_path_.c_str());
  if (!CreateDirectoryTree(target_path_)) {
    wprintf(L"创建目录失败:%ls\n", target_path_.c_str());
    return Refuse(kFolderNotCreated);
  }
  placement_ = Placement::Placed;
  return S_OK;
}

HRESULT ArchiveExtractCallback::OpenItemStream(ISequentialOutStream** out_stream) {
  wprintf(L"FileBegin:%ls\n", target_path_.c_str());
  const DWORD existing = GetFileAttributesW(target_path_.c_str());
  if (overwrite_ == OverwriteMode::Replace && existing != INVALID_FILE_ATTRIBUTES) {
    // Reached through another's short name, it is that one's: deleting it would lose it,
    // and the item would still not be where the archive says.
    if (!ExistingTargetIsOwn(on_disk_names_, target_path_, target_relative_start_))
      return Refuse(NotOnDiskFailure());
    if (!RemovePath(target_path_)) {
      wprintf(L"移除路径失败:%ls\n", target_path_.c_str());
      return Refuse(LastErrorAsFailure());
    }
    if (existing & FILE_ATTRIBUTE_DIRECTORY) on_disk_names_.Forget();
  }
  const std::wstring parent = ParentPath(target_path_);
  if (!CreateDirectoryTree(parent)) {
    wprintf(L"创建目录失败:%ls\n", parent.c_str());
    return Refuse(kFolderNotCreated);
  }
  ComPtr<IStream> file = CreateWriteStream(target_path_);
  if (!file) {
    const HRESULT error = LastErrorAsFailure();
    wprintf(L"创建文件失败:%ls\n", target_path_.c_str());
    std::lock_guard<std::mutex> lock(callback_lock_);
    target_path_.clear();
    return Refuse(error);
  }
  ComPtr<OutStreamWrapper> wrapper = MakeCom<OutStreamWrapper>(file.Get());
  if (!wrapper) {
    wprintf(L"内存不足\n");
    return Refuse(E_OUTOFMEMORY);
  }
  // The engine releases this reference when the item is written; the file stays open
  // until then.
  *out_stream = wrapper.Detach();
  placement_ = Placement::Placed;
  return S_OK;
}

void ArchiveExtractCallback::RecordPlacedItem() {
  if (is_folder_)
    written_.AddFolder(target_path_, target_relative_start_);
  else
    written_.AddFile(target_path_, target_relative_start_, has_item_size_ ? &item_size_ : nullptr);
}

void ArchiveExtractCallback::ApplyTimesAndAttributes() {
  if (has_creation_time_ || has_access_time_ || has_modification_time_) {
    HANDLE file = CreateFileW(target_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      SetFileTime(file, has_creation_time_ ? &creation_time_ : nullptr,
                  has_access_time_ ? &access_time_ : nullptr,
                  has_modification_time_ ? &modification_time_ : nullptr);
      CloseHandle(file);
    }
  }
  if (has_attributes_) SetFileAttributesW(target_path_.c_str(), attributes_);
}

STDMETHODIMP ArchiveExtractCallback::SetOperationResult(Int32 operation_result) noexcept {
  // An item after the first failure: nothing was written for it, nothing to report.
  if (Failed()) return S_OK;
  try {
    // An item the engine could not decode correctly is a failed extraction, never a
    // written file.
    if (operation_result != NArchive::NExtract::NOperationResult::kOK) {
      wprintf(L"FileError:%ls (%d)\n", target_path_.c_str(), static_cast<int>(operation_result));
      return Refuse(ItemResultAsFailure(operation_result));
    }
    if (placement_ == Placement::AntiItem) return S_OK;
    if (target_path_.empty()) {
      wprintf(L"AllDone\n");
      if (callback_) {
        std::lock_guard<std::mutex> lock(callback_lock_);
        callback_->OnFinished(destination_folder_);
      }
      return S_OK;
    }
    ApplyTimesAndAttributes();
    if (placement_ == Placement::Placed) RecordPlacedItem();
    wprintf(L"FileDone:%ls\n", target_path_.c_str());
    if (callback_) {
      std::lock_guard<std::mutex> lock(callback_lock_);
      if (!callback_->OnAfterItem(target_path_, item_size_)) return Refuse(E_FAIL);
      callback_->OnItemWritten(target_path_, item_size_);
    }
    return S_OK;
  } catch (...) {
    return Refuse(E_FAIL);
  }
}

STDMETHODIMP ArchiveExtractCallback::ReportExtractResult(UInt32 index_type, UInt32 index,
                                                         Int32 result) noexcept {
  if (result == NArchive::NExtract::NOperationResult::kOK) return S_OK;
  const wchar_t* what = index_type == NArchive::NEventIndexType::kBlockIndex ? L"block" : L"item";
  wprintf(L"DataError:%ls %u (%d)\n", what, static_cast<unsigned>(index), static_cast<int>(result));
  return Refuse(ItemResultAsFailure(result));
}

}  // namespace intl
}  // namespace SevenZip
