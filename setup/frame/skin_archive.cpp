#include "frame/skin_archive.h"

#include "base/memory/no_destructor.h"

nbase::ZipReader& SkinArchive() {
  static nbase::NoDestructor<nbase::ZipReader> archive;
  return *archive;
}

bool OpenSkinArchive(HMODULE module) {
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(kSkinResourceId), L"ZIP");
  if (!info) return false;
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = ::SizeofResource(module, info);
  if (!data || size == 0) return false;
  SkinArchive().Close();
  return SkinArchive().OpenFromMemory(data, size, std::string());
}

void CloseSkinArchive() { SkinArchive().Close(); }
