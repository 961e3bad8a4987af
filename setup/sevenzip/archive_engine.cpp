#include "setup/sevenzip/archive_engine.h"

#include <mutex>

#include "C/7zCrc.h"
#include "setup/sevenzip/archive_callbacks.h"
#include "setup/sevenzip/file_helpers.h"
#include "setup/sevenzip/prop_variant.h"
#include "setup/sevenzip/stream_wrappers.h"

namespace SevenZip {

using intl::ComPtr;
using intl::MakeCom;
using intl::ScopedPropVariant;

namespace {

// The engine's format id, the last variable byte of its handler class identifier.
uint8_t EngineFormatId(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::Zip:
      return 0x01;
    case ArchiveFormat::Cab:
      return 0x08;
    case ArchiveFormat::Lzma:
      return 0x0A;
    case ArchiveFormat::Lzma86:
      return 0x0B;
    case ArchiveFormat::SevenZip:
    default:
      return 0x07;
  }
}

ComPtr<IInArchive> CreateRegisteredHandler(ArchiveFormat format) {
  const GUID class_id = FormatClassId(format);
  ComPtr<IInArchive> handler;
  if (CreateObject(&class_id, &IID_IInArchive, handler.ReceiveVoid()) != S_OK) handler.Reset();
  return handler;
}


}  // namespace

bool RegisterEngineFormats() {
  static std::once_flag once;
  static bool all_present = false;
  std::call_once(once, [] {
    CrcGenerateTable();
    all_present = true;
    for (ArchiveFormat format : {ArchiveFormat::Cab, ArchiveFormat::SevenZip, ArchiveFormat::Lzma,
                                 ArchiveFormat::Lzma86, ArchiveFormat::Zip})
      all_present = all_present && static_cast<bool>(CreateRegisteredHandler(format));
  });
  return all_present;
}

GUID FormatClassId(ArchiveFormat format) {
  // {23170F69-40C1-278A-1000-000110XX0000}
  GUID id = {0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};
  id.Data4[5] = EngineFormatId(format);
  return id;
}

ComPtr<IInArchive> CreateArchiveHandler(ArchiveFormat format) {
  RegisterEngineFormats();
  return CreateRegisteredHandler(format);
}

bool ProbeFormat(const std::wstring& path, ArchiveFormat& format) {
  ComPtr<IStream> file = intl::OpenReadStream(path);
  if (!file) return false;

  std::vector<ArchiveFormat> candidates = {format, ArchiveFormat::SevenZip, ArchiveFormat::Lzma86,
                                           ArchiveFormat::Lzma, ArchiveFormat::Cab,
                                           ArchiveFormat::Zip};
  // The requested format goes first and once; the standard order follows.
  for (size_t i = candidates.size(); i-- > 1;) {
    if (candidates[i] == format) {
      candidates.erase(candidates.begin() + i);
      break;
    }
  }
  if (candidates.size() == 6) candidates.erase(candidates.begin());  // not one of the five

  ComPtr<intl::ArchiveOpenCallback> open_callback = MakeCom<intl::ArchiveOpenCallback>();
  if (!open_callback) return false;
  for (ArchiveFormat candidate : candidates) {
    format = candidate;
    ComPtr<IInArchive> handler = CreateArchiveHandler(candidate);
    ComPtr<intl::InStreamWrapper> in = MakeCom<intl::InStreamWrapper>(file.Get());
    if (!handler || !in) continue;
    in->Seek(0, STREAM_SEEK_SET, nullptr);
    const UInt64 max_start = 0;
    const HRESULT opened = handler->Open(in.Get(), &max_start, open_callback.Get());
    handler->Close();
    if (opened == S_OK) return true;
  }
  format = ArchiveFormat::Unknown;
  return false;
}

bool ReadItemInfo(const std::wstring& path, ArchiveFormat format, uint32_t& count,
                  std::vector<std::wstring>& paths, std::vector<uint32_t>& sizes) {
  ComPtr<IStream> file = intl::OpenReadStream(path);
  if (!file) return false;
  ComPtr<IInArchive> handler = CreateArchiveHandler(format);
  ComPtr<intl::InStreamWrapper> in = MakeCom<intl::InStreamWrapper>(file.Get());
  ComPtr<intl::ArchiveOpenCallback> open_callback = MakeCom<intl::ArchiveOpenCallback>();
  if (!handler || !in || !open_callback) return false;
  if (handler->Open(in.Get(), nullptr, open_callback.Get()) != S_OK) return false;

  UInt32 number = 0;
  if (handler->GetNumberOfItems(&number) != S_OK) return false;
  count = number;
  paths.assign(number, std::wstring());
  sizes.assign(number, 0);
  for (UInt32 index = 0; index < number; ++index) {
    {
      ScopedPropVariant size;
      if (handler->GetProperty(index, kpidSize, &size) != S_OK) return false;
      if ((*size).vt == VT_UI8)
        sizes[index] = static_cast<uint32_t>((*size).uhVal.QuadPart);
      else if ((*size).vt == VT_UI4)
        sizes[index] = (*size).ulVal;
    }
    {
      ScopedPropVariant item_path;
      if (handler->GetProperty(index, kpidPath, &item_path) != S_OK) return false;
      if ((*item_path).vt == VT_BSTR && (*item_path).bstrVal) paths[index] = (*item_path).bstrVal;
    }
  }
  handler->Close();
  return true;
}

}  // namespace SevenZip
