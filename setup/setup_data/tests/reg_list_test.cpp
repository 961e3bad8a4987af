// Invariant: an install writes exactly the installation's 11 registry values (REG_SZ, data
// as the client and Windows read them) in 6 keys; the installer's delete list removes only
// the old autorun value "cvim"; the uninstaller's removes the three keys of an installation
// and nothing else; requests for one key join one record.

#include <gtest/gtest.h>

#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using namespace setup_data_test;

constexpr wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velmo.exe";
constexpr wchar_t kUninstall[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelaro";
constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kMachineCommand[] = L"SOFTWARE\\Classes\\velmo\\shell\\open\\command";

class RegListTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    setup_data::ResetStateForTesting();
    DeleteRegTree(HKEY_CURRENT_USER, kAppPaths);
    DeleteRegTree(HKEY_CURRENT_USER, kUninstall);
    DeleteRegTree(HKEY_CURRENT_USER, kRun);
    DeleteRegTree(HKEY_CLASSES_ROOT, L"velmo");
    DeleteRegTree(HKEY_LOCAL_MACHINE, kMachineCommand);
  }

  static void ApplyWriteList() {
    const unsigned count = CSetupData::BuildWriteRegList();
    for (unsigned i = 0; i < count; ++i) {
      RegItem item;
      ASSERT_TRUE(CSetupData::GetRegWriteItem(i, &item));
      EXPECT_TRUE(CSetupData::ApplyRegItem(item)) << Utf8(item.sub_key);
    }
  }
  static void ApplyDeleteList() {
    const unsigned count = CSetupData::BuildDeleteRegList();
    for (unsigned i = 0; i < count; ++i) {
      RegItem item;
      ASSERT_TRUE(CSetupData::GetRegDeleteItem(i, &item));
      CSetupData::ApplyRegItem(item);
    }
  }

  // The stored value's type and exact bytes (the terminating null included).
  static void ExpectStoredString(HKEY root, const std::wstring& key, const std::wstring& name,
                                 const std::wstring& data) {
    DWORD type = 0;
    BYTE bytes[1024] = {};
    DWORD size = sizeof(bytes);
    ASSERT_EQ(RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                           bytes, &size),
              ERROR_SUCCESS)
        << Utf8(key) << " " << Utf8(name);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected_bytes(data.c_str(), data.size() + 1);
    ASSERT_EQ(size, expected_bytes.size() * sizeof(wchar_t)) << Utf8(key) << " " << Utf8(name);
    EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(bytes), size / sizeof(wchar_t)),
              expected_bytes)
        << Utf8(key) << " " << Utf8(name);
  }
};

// Catches: a wrong key, name, data, type or byte count of any of the 11 values, a quoted
// UninstallString, a "/autorun" switch (the client reads "\autorun"), records split or
// merged differently, a second build adding records.
TEST_F(RegListTest, InstallWritesTheElevenValues) {
  CSetupData::ResolveInstallDir(L"C:\\Apps\\velmo");
  ASSERT_EQ(CSetupData::GetInstDirValue(), L"C:\\Apps\\velmo\\");
  ApplyWriteList();

  const std::wstring exe = L"C:\\Apps\\velmo\\velmo.exe";
  struct Expected {
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
    std::wstring data;
  };
  const Expected values[] = {
      {HKEY_CURRENT_USER, kAppPaths, L"", exe},
      {HKEY_CURRENT_USER, kUninstall, L"DisplayName", L"Pelaro"},
      {HKEY_CURRENT_USER, kUninstall, L"UninstallString", L"C:\\Apps\\velmo\\uninstall.exe"},
      {HKEY_CURRENT_USER, kUninstall, L"DisplayIcon", exe},
      {HKEY_CURRENT_USER, kUninstall, L"DisplayVersion", L"1.0.0.0"},
      {HKEY_CURRENT_USER, kUninstall, L"Publisher", L"Corvane"},
      {HKEY_CURRENT_USER, kRun, L"redovodu", L"\"" + exe + L"\" \\autorun 1"},
      {HKEY_CLASSES_ROOT, L"velmo", L"", L"URL Protocol"},
      {HKEY_CLASSES_ROOT, L"velmo", L"URL Protocol", exe},
      {HKEY_CLASSES_ROOT, L"velmo\\shell\\open\\command", L"", L"\"" + exe + L"\" \"%1\""},
      {HKEY_LOCAL_MACHINE, kMachineCommand, L"", L"\"" + exe + L"\" \"%1\""},
  };
  for (const Expected& v : values) ExpectStoredString(v.root, v.key, v.name, v.data);

  // Six records; the uninstall entry's five values in one record, in table order.
  ASSERT_EQ(CSetupData::BuildWriteRegList(), 6u);
  RegItem uninstall;
  ASSERT_TRUE(CSetupData::GetRegWriteItem(1, &uninstall));
  ASSERT_EQ(uninstall.values.size(), 5u);
  const wchar_t* const names[] = {L"DisplayName", L"UninstallString", L"DisplayIcon",
                                  L"DisplayVersion", L"Publisher"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(uninstall.values[i].value_name, names[i]);
  RegItem protocol;
  ASSERT_TRUE(CSetupData::GetRegWriteItem(3, &protocol));
  EXPECT_EQ(protocol.values.size(), 2u);
  EXPECT_FALSE(CSetupData::GetRegWriteItem(6, &protocol));
}

// Catches: the installer deleting more than the old autorun value, or other Run values.
TEST_F(RegListTest, InstallerDeletesOnlyTheOldAutorunValue) {
  SetRegString(HKEY_CURRENT_USER, kRun, L"cvim", L"C:\\old\\cvim.exe");
  SetRegString(HKEY_CURRENT_USER, kRun, L"redovodu", L"\"C:\\Apps\\velmo\\velmo.exe\" \\autorun 1");
  SetRegString(HKEY_CURRENT_USER, kRun, L"OtherApp", L"C:\\other.exe");
  SetRegString(HKEY_CURRENT_USER, kAppPaths, L"", L"C:\\Apps\\velmo\\velmo.exe");
  SetRegString(HKEY_CLASSES_ROOT, L"velmo", L"", L"URL Protocol");

  CSetupData::QueueOldAutorunRemoval();
  EXPECT_EQ(CSetupData::BuildDeleteRegList(), 1u);
  ApplyDeleteList();

  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kRun, L"cvim"));
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kRun, L"redovodu"));
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kRun, L"OtherApp"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kAppPaths));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, L"velmo"));
}

// Catches: a key deletion that leaves sub-keys (or fails on them), the Run value deleted.
// (Under Wine HKEY_CLASSES_ROOT is HKLM\Software\Classes itself, so the machine-wide
// command key goes with the protocol key here; on Windows it stays.)
TEST_F(RegListTest, UninstallerDeletesTheThreeKeys) {
  CSetupData::ResolveInstallDir(L"C:\\Apps\\velmo");
  ApplyWriteList();
  setup_data::ResetStateForTesting();

  EXPECT_EQ(CSetupData::BuildDeleteRegList(), 3u);
  ApplyDeleteList();

  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kAppPaths));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kUninstall));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, L"velmo"));
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kRun, L"redovodu"));
  // A second build adds nothing; deleting a missing key reports failure.
  EXPECT_EQ(CSetupData::BuildDeleteRegList(), 3u);
  RegItem app_paths;
  ASSERT_TRUE(CSetupData::GetRegDeleteItem(0, &app_paths));
  EXPECT_FALSE(CSetupData::ApplyRegItem(app_paths));
}

// Catches: requests for one key split into several records, a value request undoing a
// whole-key deletion, value names not expanded in mode 1.
TEST_F(RegListTest, DeleteRequestsJoinRecordsOfTheirKey) {
  setup_data::State().inst_dir = L"C:\\Apps\\velmo\\";
  CSetupData::AddRegDeleteItem(L"HKEY_CURRENT_USER", L"Key\\A", L"one");
  CSetupData::AddRegDeleteItem(L"HKEY_CURRENT_USER", L"Key\\B", L"");
  CSetupData::AddRegDeleteItem(L"HKEY_CURRENT_USER", L"Key\\A", L"$INSTDIR/two");
  CSetupData::AddRegDeleteItem(L"HKEY_CURRENT_USER", L"Key\\B", L"three");
  CSetupData::AddRegDeleteItem(L"HKEY_LOCAL_MACHINE", L"Key\\A", L"four");
  CSetupData::AddRegDeleteItem(L"HKEY_CURRENT_USER", L"key\\a", L"five");

  RegItem item;
  ASSERT_TRUE(CSetupData::GetRegDeleteItem(0, &item));
  EXPECT_EQ(item.sub_key, L"Key\\A");
  EXPECT_EQ(item.delete_flag, 1);
  ASSERT_EQ(item.values.size(), 2u);
  EXPECT_EQ(item.values[0].data, L"one");
  EXPECT_EQ(item.values[1].data, L"C:\\Apps\\velmo\\two");
  ASSERT_TRUE(CSetupData::GetRegDeleteItem(1, &item));
  EXPECT_TRUE(item.values.empty());  // the whole key; "three" was dropped
  ASSERT_TRUE(CSetupData::GetRegDeleteItem(2, &item));
  EXPECT_EQ(item.root_name, L"HKEY_LOCAL_MACHINE");
  ASSERT_TRUE(CSetupData::GetRegDeleteItem(3, &item));  // names compare case-sensitively
  EXPECT_EQ(item.sub_key, L"key\\a");
  EXPECT_FALSE(CSetupData::GetRegDeleteItem(4, &item));
}

// Catches: records with bad roots or keys touching the registry, a write record without
// values reported as done, a value deletion under a missing key failing.
TEST_F(RegListTest, ApplyRegItemEdgeCases) {
  const wchar_t kKey[] = L"Software\\sdtest\\apply";
  DeleteRegTree(HKEY_CURRENT_USER, kKey);
  struct Case {
    RegItem item;
    bool result;
  };
  const Case cases[] = {
      {{L"", kKey, {{L"d", L"n"}}, 0}, false},
      {{L"HKEY_CURRENT_USER", L"", {{L"d", L"n"}}, 0}, false},
      {{L"HKEY_USERS", kKey, {{L"d", L"n"}}, 0}, false},
      {{L"hkey_current_user", kKey, {{L"d", L"n"}}, 0}, false},
      {{L"HKEY_CURRENT_USER", kKey, {}, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CSetupData::ApplyRegItem(c.item), c.result);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kKey));

  // Deleting a missing value under a missing key creates the key, empty, and succeeds; the
  // remaining values of the record are still applied.
  SetRegString(HKEY_CURRENT_USER, L"Software\\sdtest\\other", L"keep", L"1");
  SetRegString(HKEY_CURRENT_USER, L"Software\\sdtest\\other", L"gone", L"1");
  EXPECT_TRUE(CSetupData::ApplyRegItem({L"HKEY_CURRENT_USER", kKey, {{L"absent", L""}}, 1}));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kKey));
  EXPECT_TRUE(CSetupData::ApplyRegItem(
      {L"HKEY_CURRENT_USER", L"Software\\sdtest\\other", {{L"absent", L""}, {L"gone", L""}}, 1}));
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, L"Software\\sdtest\\other", L"gone"));
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, L"Software\\sdtest\\other", L"keep"));
}

}  // namespace
