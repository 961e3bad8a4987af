#include "known_folders.h"

namespace setup_data {

namespace {

using GetKnownFolderPathFn = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);

GetKnownFolderPathFn KnownFolderCall() {
  HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
  if (!shell32) return nullptr;
  return reinterpret_cast<GetKnownFolderPathFn>(
      reinterpret_cast<void*>(GetProcAddress(shell32, "SHGetKnownFolderPath")));
}

}  // namespace

bool HasKnownFolders() { return KnownFolderCall() != nullptr; }

std::wstring KnownFolderPath(REFKNOWNFOLDERID id, DWORD flags) {
  GetKnownFolderPathFn get_known_folder = KnownFolderCall();
  if (!get_known_folder) return L"";
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(get_known_folder(id, flags, nullptr, &path)) && path) folder = path;
  CoTaskMemFree(path);
  return folder;
}

}  // namespace setup_data
