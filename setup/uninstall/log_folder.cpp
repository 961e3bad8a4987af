#include "log_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "file_checks.h"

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

}  // namespace

std::wstring GetLogFolder() {
  const std::wstring folder = LocalAppDataDir();
  if (!folder.empty() && !IsExistingFolder(folder)) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return folder;
}

std::wstring GetLogFilePath() { return GetLogFolder() + L"vuz_oruzu_zad.txt"; }
