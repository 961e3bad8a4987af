#include "frame/compat_flag.h"

#include <windows.h>

#include <string>

#include "base/win/scoped_handle.h"

namespace {

constexpr wchar_t kPersistedKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
// Read, create subkey, set value.
constexpr REGSAM kPersistedAccess = 0x2001F;

nbase::win::ScopedRegKey OpenPersistedKey() {
  nbase::win::ScopedRegKey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kPersistedKey, 0, kPersistedAccess, key.put()) != ERROR_SUCCESS)
    key.reset();
  return key;
}

std::wstring ExecutablePath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

}  // namespace

void SetCompatPersistedFlag() {
  nbase::win::ScopedRegKey key = OpenPersistedKey();
  if (!key) return;
  const DWORD one = 1;
  ::RegSetValueExW(key.get(), ExecutablePath().c_str(), 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&one), sizeof(one));
}

void ClearCompatPersistedFlag() {
  nbase::win::ScopedRegKey key = OpenPersistedKey();
  if (!key) return;
  ::RegDeleteValueW(key.get(), ExecutablePath().c_str());
}
