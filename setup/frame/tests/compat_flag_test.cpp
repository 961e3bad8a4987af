// The compatibility entry is a REG_DWORD 1 named by the executable's path in the Persisted
// key, written and deleted only when that key already exists.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/win/scoped_handle.h"
#include "frame/compat_flag.h"

namespace {

const wchar_t kPersisted[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";

std::wstring ExePath() {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

bool PersistedKeyExists() {
  nbase::win::ScopedRegKey key;
  return ::RegOpenKeyExW(HKEY_CURRENT_USER, kPersisted, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// Fault: the entry is created although the key is missing (the program must not create
// the assistant's key), or clearing fails on a missing key.
TEST(CompatPersistedFlag, DoesNothingWithoutTheKey) {
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kPersisted);
  ASSERT_FALSE(PersistedKeyExists());
  SetCompatPersistedFlag();
  EXPECT_FALSE(PersistedKeyExists());
  ClearCompatPersistedFlag();
  EXPECT_FALSE(PersistedKeyExists());
}

// Fault: a wrong value kind, data or name, or a value left behind after the clear.
TEST(CompatPersistedFlag, WritesOneNamedByTheExecutableAndDeletesIt) {
  nbase::win::ScopedRegKey key;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kPersisted, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.put(), nullptr),
            ERROR_SUCCESS);
  SetCompatPersistedFlag();
  DWORD type = 0, data = 0, size = sizeof(data);
  ASSERT_EQ(::RegQueryValueExW(key.get(), ExePath().c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(&data), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, 1u);
  ClearCompatPersistedFlag();
  EXPECT_EQ(::RegQueryValueExW(key.get(), ExePath().c_str(), nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
  key.reset();
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kPersisted);
}

}  // namespace
