#include "log_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "file_checks.h"
#include "setup_data.h"

std::wstring GetLogFolder() {
  // The setup data model's folder: known folders are looked up late there, so the program
  // still loads on systems that have none.
  const std::wstring folder = CSetupData::ResolveLocalAppDataDir();
  if (!folder.empty() && !IsExistingFolder(folder)) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return folder;
}

std::wstring GetLogFilePath() { return GetLogFolder() + L"vuz_oruzu_zad.txt"; }
