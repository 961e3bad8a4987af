#include "setup/sevenzip/stream_wrappers.h"

namespace SevenZip {
namespace intl {

namespace {

HRESULT SeekStream(IStream* stream, Int64 offset, UInt32 origin, UInt64* new_position) {
  LARGE_INTEGER move;
  move.QuadPart = offset;
  ULARGE_INTEGER position = {};
  // The engine's origins 0, 1, 2 are STREAM_SEEK_SET, _CUR and _END.
  const HRESULT hr = stream->Seek(move, origin, &position);
  if (new_position) *new_position = position.QuadPart;
  return hr;
}

template <class Interface, class Object>
HRESULT Answer(Object* self, Interface* as, void** object) {
  *object = as;
  self->AddRef();
  return S_OK;
}

}  // namespace

InStreamWrapper::InStreamWrapper(IStream* stream) : stream_(stream) {}

STDMETHODIMP InStreamWrapper::QueryInterface(REFIID iid, void** object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IInStream || iid == IID_ISequentialInStream)
    return Answer(this, static_cast<IInStream*>(this), object);
  if (iid == IID_IStreamGetSize) return Answer(this, static_cast<IStreamGetSize*>(this), object);
  return E_NOINTERFACE;
}

STDMETHODIMP InStreamWrapper::Read(void* data, UInt32 size, UInt32* processed) noexcept {
  ULONG read = 0;
  const HRESULT hr = stream_->Read(data, size, &read);
  if (processed) *processed = read;
  return SUCCEEDED(hr) ? S_OK : hr;  // S_FALSE (end of stream) is not an error here
}

STDMETHODIMP InStreamWrapper::Seek(Int64 offset, UInt32 origin, UInt64* new_position) noexcept {
  return SeekStream(stream_.Get(), offset, origin, new_position);
}

STDMETHODIMP InStreamWrapper::GetSize(UInt64* size) noexcept {
  STATSTG stat = {};
  const HRESULT hr = stream_->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr) && size) *size = stat.cbSize.QuadPart;
  return hr;
}

OutStreamWrapper::OutStreamWrapper(IStream* stream) : stream_(stream) {}

STDMETHODIMP OutStreamWrapper::QueryInterface(REFIID iid, void** object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IOutStream || iid == IID_ISequentialOutStream)
    return Answer(this, static_cast<IOutStream*>(this), object);
  return E_NOINTERFACE;
}

STDMETHODIMP OutStreamWrapper::Write(const void* data, UInt32 size, UInt32* processed) noexcept {
  ULONG written = 0;
  const HRESULT hr = stream_->Write(data, size, &written);
  if (processed) *processed = written;
  return hr;
}

STDMETHODIMP OutStreamWrapper::Seek(Int64 offset, UInt32 origin, UInt64* new_position) noexcept {
  return SeekStream(stream_.Get(), offset, origin, new_position);
}

STDMETHODIMP OutStreamWrapper::SetSize(UInt64 size) noexcept {
  ULARGE_INTEGER new_size;
  new_size.QuadPart = size;
  return stream_->SetSize(new_size);
}

}  // namespace intl
}  // namespace SevenZip
