// Helpers of the setup data tests: scratch folders on drive C: of the test's own Wine
// prefix, small files, registry reads, and the program log.
#pragma once

#include <windows.h>

#include <string>

namespace setup_data_test {

// A fresh, empty folder "C:\sdtest\<name>-<n>\" (with its trailing "\").
std::wstring MakeScratchFolder(const std::wstring& name);

void CreateFolders(const std::wstring& path);  // every missing level
void WriteTextFile(const std::wstring& path, const std::string& text = "x");
std::string ReadFileBytes(const std::wstring& path);  // "" when it cannot be read
bool FileExists(const std::wstring& path);    // a file, not a folder
bool FolderExists(const std::wstring& path);
bool PathExists(const std::wstring& path);

std::wstring UserProfile();  // %USERPROFILE%
// A shell folder as the shell reports it (no trailing "\"), "" when it has none.
std::wstring ShellFolder(int csidl);
// The folder of the running test program, with a trailing "\".
std::wstring ProgramFolder();

// HKCU/HKLM/HKCR helpers; `root` is a predefined key.
void SetRegString(HKEY root, const std::wstring& key, const std::wstring& name,
                  const std::wstring& data);
bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name);
bool RegKeyExists(HKEY root, const std::wstring& key);
void DeleteRegTree(HKEY root, const std::wstring& key);

// Routes the kit logger into a scratch folder for the whole test program, as the programs
// configure it (level 5, file "vuz_oruzu_zad.txt").
void ConfigureTestLog();
// The log's text (UTF-8 without the byte-order mark) written since `mark` (a byte offset
// returned by LogMark).
size_t LogMark();
std::string LogSince(size_t mark);

std::string Utf8(const std::wstring& text);

}  // namespace setup_data_test
