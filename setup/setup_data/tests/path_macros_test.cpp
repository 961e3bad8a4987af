// Invariant: a path template expands to the folder its macro stands for (the user's own
// folders, or the all-users ones with /A), mode 0 only at the very start of the text and
// mode 1 only for "$INSTDIR/", with every "/" turned into "\"; a shell folder that cannot be
// obtained never turns a template into a path below the drive root.

#include <gtest/gtest.h>

#include "frame/command_line_settings.h"
#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using setup_data_test::UserProfile;

struct ExpandCase {
  const wchar_t* text;
  int mode;
  std::wstring expected;
};

class PathMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllUsersMode = 0;
    setup_data::ResetStateForTesting();
    setup_data::State().inst_dir = L"C:\\Apps\\velmo\\";
    setup_data::State().pre_inst_dir = L"D:\\Old\\velmo\\";
  }
  void TearDown() override {
    AllUsersMode = 0;
    setup_data::ResetStateForTesting();
  }

  void ExpectExpansions(const std::vector<ExpandCase>& cases) {
    for (const ExpandCase& c : cases) {
      EXPECT_EQ(CSetupData::ExpandPathMacros(c.text, c.mode), c.expected)
          << "template " << setup_data_test::Utf8(c.text) << " mode " << c.mode;
    }
  }
};

// Catches: wrong folder behind a macro, a macro expanded in the middle of a text, a second
// macro expanded in mode 0, other macros expanded in mode 1, slashes left or doubled.
TEST_F(PathMacrosTest, TemplatesOfTheUserExpandInBothModes) {
  const std::wstring profile = UserProfile();
  const std::wstring start_menu =
      profile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
  ExpectExpansions({
      {L"$INSTDIR/velmo.exe", 0, L"C:\\Apps\\velmo\\velmo.exe"},
      {L"$PREINSTDIR/*.*", 0, L"D:\\Old\\velmo\\*.*"},
      {L"$SYSDIR/cmd.exe", 0, L"C:\\windows\\system32\\cmd.exe"},
      {L"$PROGRAMFILES/Pelaro/x", 0, L"C:\\Program Files\\Pelaro\\x"},
      {L"$STARTMENU/Pelaro\\Pelaro.lnk", 0, start_menu + L"\\Pelaro\\Pelaro.lnk"},
      {L"$DESKTOP/Pelaro.lnk", 0, profile + L"\\Desktop\\Pelaro.lnk"},
      {L"$QUICKLAUNCH/Pelaro.lnk", 0, profile + L"\\Desktop\\Pelaro.lnk"},
      {L"$PERSONAL/a/b", 0, profile + L"\\Documents\\a\\b"},
      {L"$LOCALAPPDATA/corvane\\velmo\\", 0, profile + L"\\AppData\\Local\\corvane\\velmo\\"},
      // Mode 0: only a leading macro, and only the first one.
      {L"x/$INSTDIR/velmo.exe", 0, L"x/$INSTDIR/velmo.exe"},
      {L"plain/text", 0, L"plain/text"},
      {L"$instdir/velmo.exe", 0, L"$instdir/velmo.exe"},
      {L"$INSTDIR/a/$INSTDIR/b", 0, L"C:\\Apps\\velmo\\a\\$INSTDIR\\b"},
      // Mode 1: every "$INSTDIR/", no other macro; any mode but 0 acts the same.
      {L"\"$INSTDIR/velmo.exe\" /autorun 1", 1, L"\"C:\\Apps\\velmo\\velmo.exe\" \\autorun 1"},
      {L"$INSTDIR/a $INSTDIR/b", 1, L"C:\\Apps\\velmo\\a C:\\Apps\\velmo\\b"},
      {L"$DESKTOP/x", 1, L"$DESKTOP\\x"},
      {L"a/b", 1, L"a\\b"},
      {L"\"$INSTDIR/velmo.exe\" \"%1\"", 7, L"\"C:\\Apps\\velmo\\velmo.exe\" \"%1\""},
  });
}

// Catches: /A ignored, or applied to the user-only folders ($PERSONAL, $LOCALAPPDATA).
TEST_F(PathMacrosTest, AllUsersModeNamesThePublicStartMenuAndDesktop) {
  AllUsersMode = 1;
  const std::wstring profile = UserProfile();
  ExpectExpansions({
      {L"$STARTMENU/Pelaro\\Pelaro.lnk", 0,
       L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Pelaro\\Pelaro.lnk"},
      {L"$DESKTOP/Pelaro.lnk", 0, L"C:\\users\\Public\\Desktop\\Pelaro.lnk"},
      {L"$QUICKLAUNCH/Pelaro.lnk", 0, L"C:\\users\\Public\\Desktop\\Pelaro.lnk"},
      {L"$PERSONAL/a", 0, profile + L"\\Documents\\a"},
      {L"$SYSDIR/cmd.exe", 0, L"C:\\windows\\system32\\cmd.exe"},
  });
}

// Catches: a folder asked anew on every use (the mode in force at first use holds).
TEST_F(PathMacrosTest, FolderIsKeptFromItsFirstUse) {
  const std::wstring user_desktop = CSetupData::ResolveDesktopDir();
  AllUsersMode = 1;
  EXPECT_EQ(CSetupData::ResolveDesktopDir(), user_desktop);
  EXPECT_EQ(user_desktop, UserProfile() + L"\\Desktop/");
  // The two desktop getters ignore the mode and the cache.
  EXPECT_EQ(CSetupData::GetCommonDesktopDir(), L"C:\\users\\Public\\Desktop\\");
  EXPECT_EQ(CSetupData::GetUserDesktopDir(), UserProfile() + L"\\Desktop\\");
}

// Catches: an empty install folder turned into something else than the bare rest.
TEST_F(PathMacrosTest, EmptyInstallFolderLeavesTheRest) {
  setup_data::State().inst_dir.clear();
  EXPECT_EQ(CSetupData::ExpandPathMacros(L"$INSTDIR/velmo.exe", 0), L"velmo.exe");
  EXPECT_EQ(CSetupData::ExpandPathMacros(L"$INSTDIR/velmo.exe", 1), L"velmo.exe");
}

// Catches: a shell folder that cannot be obtained expanding to "\rest" (the root of the
// current drive), or the failure being kept for the rest of the process.
TEST_F(PathMacrosTest, UnresolvableShellFolderGivesNoPath) {
  const wchar_t kUserShellFolders[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  const std::wstring missing = L"C:\\sdtest\\no-such-documents";
  setup_data_test::SetRegString(HKEY_CURRENT_USER, kUserShellFolders, L"Personal", missing);

  EXPECT_EQ(CSetupData::ExpandPathMacros(L"$PERSONAL/Pelaro.lnk", 0), L"");
  EXPECT_EQ(CSetupData::ResolvePersonalDir(), L"");

  setup_data_test::CreateFolders(missing);
  EXPECT_EQ(CSetupData::ExpandPathMacros(L"$PERSONAL/Pelaro.lnk", 0), missing + L"\\Pelaro.lnk");
  setup_data_test::SetRegString(HKEY_CURRENT_USER, kUserShellFolders, L"Personal",
                                L"%USERPROFILE%\\Documents");
}

// Catches: separators doubled or left as "/", a missing or doubled trailing "\", an empty
// path turned into a root.
TEST(PathSlashesTest, NormalizeSlashesAndDirPath) {
  struct Case {
    const wchar_t* path;
    const wchar_t* slashes;
    const wchar_t* dir;
  };
  const Case cases[] = {
      {L"", L"", L""},
      {L"C:", L"C:", L"C:\\"},
      {L"C:/a//b\\\\c/", L"C:\\a\\b\\c\\", L"C:\\a\\b\\c\\"},
      {L"\\\\server\\share", L"\\server\\share", L"\\server\\share\\"},
      {L"C:\\x\\\\\\", L"C:\\x\\", L"C:\\x\\"},
      {L"rel/dir", L"rel\\dir", L"rel\\dir\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSetupData::NormalizeSlashes(c.path), c.slashes) << setup_data_test::Utf8(c.path);
    EXPECT_EQ(CSetupData::NormalizeDirPath(c.path), c.dir) << setup_data_test::Utf8(c.path);
  }
}

}  // namespace
