// Adapters between a COM IStream and the engine's stream interfaces.
//
// Reference-counted COM objects (interlocked count, deleted on the last Release); each
// holds one reference on the wrapped IStream for its whole life. The engine may call
// them from its own threads, one call at a time per stream.
#pragma once

#include <objidl.h>

#include "setup/sevenzip/com_ptr.h"
#include "setup/sevenzip/engine_interfaces.h"

namespace SevenZip {
namespace intl {

// The archive as the engine reads it.
class InStreamWrapper final : public IInStream, public IStreamGetSize {
 public:
  explicit InStreamWrapper(IStream* stream);

  STDMETHOD(QueryInterface)(REFIID iid, void** object) noexcept override;
  SEVENZIP_REFCOUNTED_METHODS

  STDMETHOD(Read)(void* data, UInt32 size, UInt32* processed) noexcept override;
  STDMETHOD(Seek)(Int64 offset, UInt32 origin, UInt64* new_position) noexcept override;
  STDMETHOD(GetSize)(UInt64* size) noexcept override;

 private:
  ~InStreamWrapper() = default;
  RefCount ref_count_;
  ComPtr<IStream> stream_;
};

// One item's output file as the engine writes it.
class OutStreamWrapper final : public IOutStream {
 public:
  explicit OutStreamWrapper(IStream* stream);

  STDMETHOD(QueryInterface)(REFIID iid, void** object) noexcept override;
  SEVENZIP_REFCOUNTED_METHODS

  STDMETHOD(Write)(const void* data, UInt32 size, UInt32* processed) noexcept override;
  STDMETHOD(Seek)(Int64 offset, UInt32 origin, UInt64* new_position) noexcept override;
  STDMETHOD(SetSize)(UInt64 size) noexcept override;

 private:
  ~OutStreamWrapper() = default;
  RefCount ref_count_;
  ComPtr<IStream> stream_;
};

}  // namespace intl
}  // namespace SevenZip
