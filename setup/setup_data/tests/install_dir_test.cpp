// Invariant: the install folder is the chosen folder, normalised with one trailing "\",
// plus a "velmo" sub-folder unless the chosen folder already names the client's own folder
// (contains "velmo" and is missing, empty or holds velmo.exe); the earlier installation's
// folder is the folder part of the App Paths value; registry texts are read safely.

#include <gtest/gtest.h>

#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using namespace setup_data_test;

constexpr wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velmo.exe";

class InstallDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_data::ResetStateForTesting();
    DeleteRegTree(HKEY_CURRENT_USER, kAppPathsKey);
  }
  void TearDown() override {
    setup_data::ResetStateForTesting();
    DeleteRegTree(HKEY_CURRENT_USER, kAppPathsKey);
  }
};

// Catches: a sub-folder appended to (or missing from) the wrong cases, the case-insensitive
// search for "velmo", blanks or doubled separators left in the stored folder.
TEST_F(InstallDirTest, ResolveInstallDirCases) {
  const std::wstring base = MakeScratchFolder(L"resolve");
  CreateFolders(base + L"velmo_empty");
  CreateFolders(base + L"velmo_client");
  WriteTextFile(base + L"velmo_client\\velmo.exe");
  CreateFolders(base + L"velmo_other");
  WriteTextFile(base + L"velmo_other\\readme.txt");
  CreateFolders(base + L"Apps");
  WriteTextFile(base + L"velmo_file");

  struct Case {
    std::wstring chosen;
    std::wstring expected;
  };
  const Case cases[] = {
      {base + L"Apps", base + L"Apps\\velmo\\"},
      {base + L"NewFolder", base + L"NewFolder\\velmo\\"},
      {base + L"velmo_missing", base + L"velmo_missing\\"},
      {base + L"velmo_empty", base + L"velmo_empty\\"},
      {base + L"velmo_client\\", base + L"velmo_client\\"},
      {base + L"velmo_other", base + L"velmo_other\\velmo\\"},
      {base + L"Velmo_Missing", base + L"Velmo_Missing\\velmo\\"},
      {base + L"velmo_file", base + L"velmo_file\\"},
      {L"C:/sdtest//x/velmo_new//", L"C:\\sdtest\\x\\velmo_new\\"},
      {L"  \t C:\\sdtest\\x\\velmo_new", L"C:\\sdtest\\x\\velmo_new\\"},
      {L"C:", L"C:\\velmo\\"},
      // Nothing but blanks names no folder (never "\velmo\" on the current drive).
      {L"   ", L""},
  };
  for (const Case& c : cases) {
    CSetupData::ResolveInstallDir(c.chosen);
    EXPECT_EQ(CSetupData::GetInstDirValue(), c.expected) << "chosen " << Utf8(c.chosen);
  }
  // Nothing is created.
  EXPECT_FALSE(PathExists(base + L"NewFolder"));
}

// Catches: a wrong folder part taken from the App Paths value, a bare name or a root-only
// separator accepted, the registry read again once a folder is known.
TEST_F(InstallDirTest, EarlierInstallationFolderComesFromAppPaths) {
  struct Case {
    const wchar_t* value;
    const wchar_t* folder;
  };
  const Case cases[] = {
      {L"C:\\Apps\\velmo\\velmo.exe", L"C:\\Apps\\velmo\\"},
      {L"C:/x/velmo.exe", L"C:/x/"},
      {L"C:\\x\\", L"C:\\x\\"},
      {L"C:\\velmo.exe", L"C:\\"},
      {L"velmo.exe", L""},
      {L"\\velmo.exe", L""},
  };
  for (const Case& c : cases) {
    setup_data::ResetStateForTesting();
    SetRegString(HKEY_CURRENT_USER, kAppPathsKey, L"", c.value);
    EXPECT_EQ(CSetupData::GetInstallDir(), c.folder) << Utf8(c.value);
  }

  setup_data::ResetStateForTesting();
  SetRegString(HKEY_CURRENT_USER, kAppPathsKey, L"", L"C:\\First\\velmo.exe");
  EXPECT_EQ(CSetupData::GetInstallDir(), L"C:\\First\\");
  SetRegString(HKEY_CURRENT_USER, kAppPathsKey, L"", L"C:\\Second\\velmo.exe");
  EXPECT_EQ(CSetupData::GetInstallDir(), L"C:\\First\\");
  EXPECT_EQ(CSetupData::GetDefaultInstallDir(), L"C:\\First\\");
}

// Catches: a wrong default folder for a first installation.
TEST_F(InstallDirTest, DefaultFolderWithoutEarlierInstallation) {
  EXPECT_EQ(CSetupData::GetInstallDir(), L"");
  EXPECT_EQ(CSetupData::GetDefaultInstallDir(),
            UserProfile() + L"\\AppData\\Local\\corvane\\velmo\\");
}

// Catches: an overflow or a lost character at the 520-byte limit, a value read through an
// unsupported root, a failure turned into garbage.
TEST_F(InstallDirTest, ReadRegStringLimits) {
  const wchar_t kKey[] = L"Software\\sdtest\\strings";
  const std::wstring full(260, L'a');
  // 520 bytes without a null character. Stored as REG_BINARY (the type is not examined):
  // Wine reports room for an added null for REG_SZ data that lacks one, Windows does not.
  RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"exact", REG_BINARY, full.data(), 520);
  const std::wstring longer(261, L'b');
  RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"long", REG_SZ, longer.c_str(), 522);
  const wchar_t binary[] = L"ab\0cd";
  RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"binary", REG_BINARY, binary, sizeof(binary));
  SetRegString(HKEY_CURRENT_USER, kKey, L"text", L"hello");
  SetRegString(HKEY_LOCAL_MACHINE, kKey, L"text", L"machine");
  SetRegString(HKEY_CLASSES_ROOT, L"sdtest", L"", L"classes");

  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_CURRENT_USER", kKey, L"exact"), full);
  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_CURRENT_USER", kKey, L"long"), L"");
  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_CURRENT_USER", kKey, L"binary"), L"ab");
  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_CURRENT_USER", kKey, L"text"), L"hello");
  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_LOCAL_MACHINE", kKey, L"text"), L"machine");
  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_CURRENT_USER", kKey, L"missing"), L"");
  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_CURRENT_USER", L"Software\\sdtest\\none", L""), L"");
  EXPECT_EQ(CSetupData::ReadRegString(L"HKEY_CLASSES_ROOT", L"sdtest", L""), L"");
  EXPECT_EQ(CSetupData::ReadRegString(L"hkey_current_user", kKey, L"text"), L"");
}

}  // namespace
