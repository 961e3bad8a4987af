#include "test_support.h"

#include <windows.h>
#include <shlobj.h>


#include "base/log/log.h"
#include "base/util/string_util.h"

namespace setup_data_test {

std::wstring MakeScratchFolder(const std::wstring& name) {
  static int counter = 0;
  std::wstring folder = L"C:\\sdtest\\" + name + L"-" + std::to_wstring(++counter) + L"\\";
  CreateFolders(folder);
  return folder;
}

void CreateFolders(const std::wstring& path) {
  SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
}

void WriteTextFile(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

bool FileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring UserProfile() {
  wchar_t buffer[MAX_PATH] = {};
  GetEnvironmentVariableW(L"USERPROFILE", buffer, MAX_PATH);
  return buffer;
}

std::wstring ShellFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return L"";
  return buffer;
}

std::wstring ProgramFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer);
  return path.substr(0, path.rfind(L'\\') + 1);
}

void SetRegString(HKEY root, const std::wstring& key, const std::wstring& name,
                  const std::wstring& data) {
  RegSetKeyValueW(root, key.c_str(), name.c_str(), REG_SZ, data.c_str(),
                  static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name) {
  return RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

bool RegKeyExists(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

void DeleteRegTree(HKEY root, const std::wstring& key) { RegDeleteTreeW(root, key.c_str()); }

void ConfigureTestLog() {
  const std::wstring folder = MakeScratchFolder(L"log");
  nbase::Log_Impl* log = nbase::Log_Impl::GetInstance();
  log->SetLogDir(folder);
  log->SetLogFilePrefix(L"vuz_oruzu_zad");
  log->AddFlags(nbase::Log_Impl::kFlagNoDateInName);
  log->SetLogLevel(nbase::LV_APP);
}

std::string ReadFileBytes(const std::wstring& path) {
  // Sharing delete too: a file that another process has just renamed into place may still
  // be open there for the rename (opened with DELETE access), and is readable all the same.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char block[4096];
  DWORD read = 0;
  while (ReadFile(file, block, sizeof(block), &read, nullptr) && read > 0) bytes.append(block, read);
  CloseHandle(file);
  return bytes;
}

static std::string ReadLog() { return ReadFileBytes(nbase::Log_Impl::GetInstance()->GetLogFilePath()); }

size_t LogMark() { return ReadLog().size(); }

std::string LogSince(size_t mark) {
  std::string text = ReadLog();
  if (mark == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) mark = 3;
  return mark < text.size() ? text.substr(mark) : std::string();
}

std::string Utf8(const std::wstring& text) { return nbase::UTF16ToUTF8(text); }

}  // namespace setup_data_test
