#include "setup/sevenzip/file_helpers.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cwctype>

#include "base/util/file_util.h"

namespace SevenZip {
namespace intl {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A component made of dots and blanks only ("..", "...", ". ") names the folder itself
// or its parent once Windows has trimmed it.
bool IsDotsOnly(const std::wstring& component) {
  return component.find_first_not_of(L". ") == std::wstring::npos;
}

// A port's number: 1-9, or the superscript digits that Windows also reads as 1-3.
bool IsPortNumber(wchar_t c) {
  return (c >= L'1' && c <= L'9') || c == L'\u00b9' || c == L'\u00b2' || c == L'\u00b3';
}

bool IsDeviceName(const std::wstring& component) {
  // The device is named by the part before the first dot, trailing blanks ignored.
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (auto& c : base) c = static_cast<wchar_t>(std::towupper(c));
  // CONIN$ and CONOUT$ are no reserved names, but CreateFile opens the console for them.
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices)
    if (base == device) return true;
  if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0))
    return IsPortNumber(base[3]);
  return false;
}

}  // namespace

std::wstring AppendPath(const std::wstring& folder, const std::wstring& relative) {
  if (folder.empty()) return relative;
  if (IsSeparator(folder.back())) return folder + relative;
  return folder + L"\\" + relative;
}

std::wstring ParentPath(const std::wstring& path) {
  const size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring::npos) return std::wstring();
  return path.substr(0, last + 1);
}

bool CreateDirectoryTree(const std::wstring& path) { return nbase::MakeFolderPath(path); }

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemovePath(const std::wstring& path) {
  if (path.empty() || path.size() > MAX_PATH) return false;
  if (!PathExists(path)) return true;
  std::wstring double_terminated = path;
  double_terminated.push_back(L'\0');  // the string's own terminator is the second
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = double_terminated.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  return SHFileOperationW(&op) == 0;
}

ComPtr<IStream> OpenReadStream(const std::wstring& path) {
  ComPtr<IStream> stream;
  if (FAILED(SHCreateStreamOnFileEx(path.c_str(), STGM_READ, FILE_ATTRIBUTE_NORMAL, FALSE,
                                    nullptr, stream.Receive())))
    stream.Reset();
  return stream;
}

ComPtr<IStream> CreateWriteStream(const std::wstring& path) {
  ComPtr<IStream> stream;
  if (FAILED(SHCreateStreamOnFileEx(path.c_str(), STGM_CREATE | STGM_WRITE,
                                    FILE_ATTRIBUTE_NORMAL, TRUE, nullptr, stream.Receive())))
    stream.Reset();
  return stream;
}

bool IsSafeRelativePath(const std::wstring& relative) {
  if (relative.empty() || IsSeparator(relative.front())) return false;
  for (wchar_t c : relative)
    if (c == L':' || c < 0x20) return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = relative.size();
    const std::wstring component = relative.substr(start, end - start);
    // Empty components ("a\\b", a trailing separator) stay inside the folder.
    if (!component.empty() && (IsDotsOnly(component) || IsDeviceName(component))) return false;
    start = end + 1;
  }
  return true;
}

HRESULT LastErrorAsFailure() {
  const DWORD error = GetLastError();
  return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(error);
}

}  // namespace intl
}  // namespace SevenZip
