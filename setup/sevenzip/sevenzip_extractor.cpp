#include "setup/sevenzip/sevenzip_extractor.h"

#include <cstdio>
#include <cwchar>
#include <utility>

#include "setup/sevenzip/archive_callbacks.h"
#include "setup/sevenzip/archive_engine.h"
#include "setup/sevenzip/console_output.h"
#include "setup/sevenzip/file_helpers.h"
#include "setup/sevenzip/item_targets.h"
#include "setup/sevenzip/prop_variant.h"
#include "setup/sevenzip/stream_wrappers.h"

namespace SevenZip {

using intl::ComPtr;
using intl::MakeCom;

namespace {

// The system's text for a code, or empty when it has none.
std::wstring SystemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length && buffer) text.assign(buffer, length);
  if (buffer) LocalFree(buffer);
  return text;
}

// The item list that the callback may ask for before the extraction.
HRESULT ReadItemList(IInArchive* handler, std::vector<std::wstring>& paths,
                     std::vector<uint64_t>& sizes) {
  UInt32 count = 0;
  handler->GetNumberOfItems(&count);
  paths.reserve(count);
  sizes.reserve(count);
  for (UInt32 index = 0; index < count; ++index) {
    intl::ScopedPropVariant size;
    if (handler->GetProperty(index, kpidSize, &size) != S_OK) return E_FAIL;
    sizes.push_back((*size).vt == VT_UI8 ? (*size).uhVal.QuadPart
                    : (*size).vt == VT_UI4 ? (*size).ulVal
                                           : 0);
    intl::ScopedPropVariant path;
    if (handler->GetProperty(index, kpidPath, &path) != S_OK) return E_FAIL;
    paths.push_back((*path).vt == VT_BSTR && (*path).bstrVal ? (*path).bstrVal : L"");
  }
  return S_OK;
}

// What the handler found wrong while it opened the archive, as a short text for the
// console; empty when it reports nothing. Error and warning flags alike mean lost or
// misplaced items (a "Headers Error" keeps a correct header CRC), and so does data
// after the archive's end.
std::wstring OpenedArchiveProblem(IInArchive* handler, intl::InStreamWrapper* in) {
  wchar_t text[64];
  for (const auto& flags : {std::make_pair(kpidErrorFlags, L"errors"),
                            std::make_pair(kpidWarningFlags, L"warnings")}) {
    intl::ScopedPropVariant value;
    if (handler->GetArchiveProperty(flags.first, &value) == S_OK && (*value).vt == VT_UI4 &&
        (*value).ulVal != 0) {
      swprintf(text, 64, L"%ls 0x%x", flags.second, static_cast<unsigned>((*value).ulVal));
      return text;
    }
  }
  for (PROPID id : {kpidError, kpidWarning}) {
    intl::ScopedPropVariant value;
    if (handler->GetArchiveProperty(id, &value) == S_OK && (*value).vt == VT_BSTR &&
        (*value).bstrVal && *(*value).bstrVal)
      return (*value).bstrVal;
  }
  intl::ScopedPropVariant physical;
  UInt64 stream_size = 0;
  if (handler->GetArchiveProperty(kpidPhySize, &physical) == S_OK && (*physical).vt == VT_UI8 &&
      in->GetSize(&stream_size) == S_OK &&
      (*physical).uhVal.QuadPart < stream_size)
    return L"data after the end";
  return std::wstring();
}

// Refuses, before anything is written, an item that would leave the folder and items
// that would land on one target (each would replace or delete the one before it).
// Anti-items are never written and have no target.
HRESULT CheckItemTargets(IInArchive* handler) {
  UInt32 count = 0;
  RINOK(handler->GetNumberOfItems(&count));
  intl::ItemTargets targets;
  for (UInt32 index = 0; index < count; ++index) {
    std::wstring path;
    bool is_folder = false;
    bool is_anti = false;
    RINOK(intl::ReadItemFlag(handler, index, kpidIsAnti, is_anti));
    if (is_anti) continue;
    RINOK(intl::ReadItemPath(handler, index, path));
    RINOK(intl::ReadItemFlag(handler, index, kpidIsDir, is_folder));
    if (!intl::IsSafeRelativePath(path)) {
      wprintf(L"UnsafePath:%ls\n", path.c_str());
      return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    }
    if (!targets.Add(path, is_folder)) {
      wprintf(L"DuplicateTarget:%ls\n", path.c_str());
      return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    }
  }
  return S_OK;
}

}  // namespace

void SevenZipExtractor::RecordErrorText(HRESULT code) {
  std::wstring text = SystemText(static_cast<DWORD>(code));
  // Some systems word a Win32 error only under its plain number.
  if (text.empty() && HRESULT_FACILITY(code) == FACILITY_WIN32 && FAILED(code))
    text = SystemText(HRESULT_CODE(code));
  if (!text.empty()) last_error_text_ = text;
}

HRESULT SevenZipExtractor::ExtractStreamToFolder(IStream* stream,
                                                 const std::wstring& destination_folder,
                                                 ProgressCallback* callback,
                                                 const PasswordInfo* password) {
  // Item paths are joined to the folder: an empty one would put them at the drive root.
  if (destination_folder.empty()) {
    RecordErrorText(E_INVALIDARG);
    return E_INVALIDARG;
  }
  ComPtr<IInArchive> handler = CreateArchiveHandler(format());
  ComPtr<intl::InStreamWrapper> in = MakeCom<intl::InStreamWrapper>(stream);
  ComPtr<intl::ArchiveOpenCallback> open_callback = MakeCom<intl::ArchiveOpenCallback>();
  if (!handler || !in || !open_callback) {
    const HRESULT result = handler ? E_OUTOFMEMORY : CLASS_E_CLASSNOTAVAILABLE;
    RecordErrorText(result);
    return result;
  }
  if (password) open_callback->SetPassword(*password);

  // The console lines of the whole extraction go out in blocks, not one write each.
  intl::BufferedConsole console;
  HRESULT result = handler->Open(in.Get(), nullptr, open_callback.Get());
  if (result != S_OK) {
    // The engine says S_FALSE for "not an archive of this format, or damaged": a
    // success code, which must not come back for a failed extraction.
    if (SUCCEEDED(result)) result = HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
    RecordErrorText(result);
    return result;
  }
  const std::wstring problem = OpenedArchiveProblem(handler.Get(), in.Get());
  if (!problem.empty()) {
    wprintf(L"ArchiveError:%ls\n", problem.c_str());
    result = HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
  } else {
    result = CheckItemTargets(handler.Get());
  }
  if (result != S_OK) {
    handler->Close();
    RecordErrorText(result);
    return result;
  }

  if (callback) {
    UInt32 count = 0;
    handler->GetNumberOfItems(&count);
    if (callback->OnItemCount(count)) {
      std::vector<std::wstring> paths;
      std::vector<uint64_t> sizes;
      if (ReadItemList(handler.Get(), paths, sizes) != S_OK) {
        handler->Close();
        return E_FAIL;
      }
      if (!callback->OnItemList(paths, sizes)) {
        handler->Close();
        return S_OK;
      }
    }
  }

  ComPtr<intl::ArchiveExtractCallback> extract_callback =
      MakeCom<intl::ArchiveExtractCallback>(handler.Get(), destination_folder, overwrite_, callback);
  if (!extract_callback) {
    handler->Close();
    RecordErrorText(E_OUTOFMEMORY);
    return E_OUTOFMEMORY;
  }
  if (password) extract_callback->SetPassword(*password);

  result = handler->Extract(nullptr, static_cast<UInt32>(-1), 0, extract_callback.Get());
  // The first item that failed is the cause, whatever the engine made of it afterwards
  // (it may even have finished with S_OK).
  const HRESULT first_failure = extract_callback->FirstFailure();
  if (first_failure != S_OK) result = first_failure;
  // Success means every item written is still on disk as written (a later item may have
  // replaced an earlier one through its short name).
  if (result == S_OK) result = extract_callback->Written().CheckOnDisk();
  if (result != S_OK) RecordErrorText(result);
  if (callback) callback->OnFinished(archive_path());
  handler->Close();
  return result;
}

HRESULT SevenZipExtractor::ExtractToFolder(const std::wstring& destination_folder,
                                           ProgressCallback* callback,
                                           const PasswordInfo* password) {
  ProbeArchiveFormat();
  ComPtr<IStream> file = intl::OpenReadStream(archive_path());
  if (!file) {
    RecordErrorText(ERROR_OPEN_FAILED);
    return ERROR_OPEN_FAILED;
  }
  return ExtractStreamToFolder(file.Get(), destination_folder, callback, password);
}

}  // namespace SevenZip
