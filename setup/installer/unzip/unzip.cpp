#include "setup/installer/unzip/unzip.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "base/win/scoped_handle.h"

namespace {

// A COM stream over a global block that it does not free; released on destruction.
class BlockStream {
 public:
  explicit BlockStream(HGLOBAL block) {
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream_))) stream_ = nullptr;
  }
  ~BlockStream() {
    if (stream_) stream_->Release();
  }
  BlockStream(const BlockStream&) = delete;
  BlockStream& operator=(const BlockStream&) = delete;
  IStream* get() const { return stream_; }

 private:
  IStream* stream_ = nullptr;
};

const wchar_t kSuccess[] = L"success";

}  // namespace

HRESULT UnZip::Extract(const void* data, uint32_t size, const std::wstring& destination_folder) {
  // The stream is declared after the block, so it is released before the block that
  // holds its data is freed.
  nbase::win::ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, size ? size : 1));  // 0 bytes cannot be locked
  if (!block) return E_OUTOFMEMORY;
  void* copy = GlobalLock(block.get());
  if (!copy) return E_OUTOFMEMORY;
  if (size) std::memcpy(copy, data, size);
  GlobalUnlock(block.get());
  BlockStream stream(block.get());
  if (!stream.get()) return E_OUTOFMEMORY;
  // The block may be larger than asked for; the stream must show the archive's size.
  ULARGE_INTEGER stream_size;
  stream_size.QuadPart = size;
  stream.get()->SetSize(stream_size);
  return extractor_.ExtractStreamToFolder(stream.get(), destination_folder, this, nullptr);
}

HRESULT UnZip::ExtractFromMemory(const void* data, uint32_t size,
                                 const std::wstring& destination_folder, UnZipCallback* callback) {
  callback_ = callback;
  const HRESULT result = Extract(data, size, destination_folder);
  if (result == S_OK) {
    if (callback_) callback_->OnCompletedCallback(kSuccess);
    return result;
  }
  std::wstring text = extractor_.GetLastErrorText();
  // Failures before the engine ran (no memory for the copy) have no recorded text.
  if (text.empty()) text = L"error " + std::to_wstring(static_cast<unsigned long>(result));
  if (callback_) callback_->OnCompletedCallback(text);
  wprintf(L"decompress 7z to dir failed %ls \n", text.c_str());
  fflush(stdout);
  return result;
}

bool UnZip::OnItemCount(uint32_t) { return true; }

bool UnZip::OnItemList(const std::vector<std::wstring>&, const std::vector<uint64_t>&) {
  return true;
}

void UnZip::OnTotal(const std::wstring&, uint64_t total) {
  total_ = total;
  if (callback_) callback_->OnProgressCallback(0, total);
}

void UnZip::OnRatio(uint64_t, uint64_t bytes_written) {
  if (callback_) callback_->OnProgressCallback(bytes_written, total_);
}

void UnZip::OnItemWritten(const std::wstring&, uint64_t) {}
void UnZip::OnFinished(const std::wstring&) {}
bool UnZip::OnBeforeItem(std::wstring&, std::wstring&) { return true; }
bool UnZip::OnAfterItem(const std::wstring&, uint64_t) { return true; }
void UnZip::OnRollbackItem(const std::wstring&) {}
