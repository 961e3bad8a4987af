#include "log_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// The known folder for local application data, created when missing; "" on failure.
std::wstring LocalAppDataDir() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path)) && path)
    folder = path;
  ::CoTaskMemFree(path);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring GetLogFolder() {
  const std::wstring folder = LocalAppDataDir();
  if (!folder.empty() && !IsFolder(folder)) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return folder;
}

std::wstring GetLogFilePath() { return GetLogFolder() + L"vuz_oruzu_zad.txt"; }
