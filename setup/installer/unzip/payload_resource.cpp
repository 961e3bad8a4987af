#include "setup/installer/unzip/payload_resource.h"

namespace {
constexpr int kPayloadResourceId = 132;
}  // namespace

bool FindPayloadResource(const void** data, DWORD* size) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kPayloadResourceId), L"ZIP");
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  *data = loaded ? LockResource(loaded) : nullptr;
  *size = resource ? SizeofResource(nullptr, resource) : 0;
  return *data && *size;
}
