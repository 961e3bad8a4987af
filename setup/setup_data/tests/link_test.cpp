// Invariant: deleting an installation's files never reaches through a junction or symbolic
// link into the folder it points to: a link inside the install folder is removed as a link
// (or left), an install folder that is itself a link is not emptied, and what lies outside
// stays untouched; only a file that an entry names exactly goes from a linked folder.
//
// Wine cannot create links through the Win32 calls (CreateSymbolicLinkW does nothing and
// junction reparse points are not supported), so link_fixture.sh makes Unix symbolic links
// in the prefix, which Wine reports as directory reparse points. The fixture's folder comes
// in LINK_FIXTURE; without it these tests are skipped.

#include <gtest/gtest.h>

#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using namespace setup_data_test;

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t buffer[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"LINK_FIXTURE", buffer, MAX_PATH))
      GTEST_SKIP() << "needs the folder made by link_fixture.sh";
    fixture_ = buffer;
    fixture_ += L"\\";
    setup_data::ResetStateForTesting();
  }
  void TearDown() override { setup_data::ResetStateForTesting(); }

  void ExpectOutsideUntouched() {
    EXPECT_TRUE(FileExists(fixture_ + L"outside\\canary.txt"));
    EXPECT_TRUE(FileExists(fixture_ + L"outside\\velmo.exe"));
    EXPECT_TRUE(FileExists(fixture_ + L"outside\\inner\\deep.txt"));
  }

  std::wstring fixture_;
};

// Catches: recursion into a directory link inside the install folder (it would empty the
// folder the link points to).
TEST_F(LinkTest, LinkInsideTheInstallFolderIsNotEntered) {
  const std::wstring install = fixture_ + L"install\\velmo\\";
  ASSERT_TRUE(GetFileAttributesW((install + L"dirlink").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  setup_data::State().inst_dir = install;
  ASSERT_EQ(CSetupData::BuildDeleteFileList(), 10u);
  EXPECT_EQ(CSetupData::DeleteFileListEntry(0), 1);

  ExpectOutsideUntouched();
  EXPECT_FALSE(PathExists(install + L"velmo.exe"));
  EXPECT_FALSE(PathExists(install + L"sub"));
}

// Catches: an install folder (or a pattern's folder) that is itself a link being emptied.
TEST_F(LinkTest, LinkedFolderIsNotEmptied) {
  const std::wstring linked = fixture_ + L"linked_install\\";
  EXPECT_EQ(CSetupData::CheckInstallFolder(linked), CSetupData::FolderCheck::kLink);
  setup_data::State().pre_inst_dir = linked;
  ASSERT_EQ(CSetupData::BuildDeleteFileList(), 10u);
  CSetupData::DeleteFileListEntry(0);
  CSetupData::DeletePathRecursive(linked + L"*.*");
  CSetupData::DeletePathRecursive(linked + L"*");
  ExpectOutsideUntouched();
}

// Catches: the desktop shortcut left behind because the Desktop is a link (deleting one
// named file there is safe), or the link's other contents searched and deleted.
TEST_F(LinkTest, NamedFileInALinkedFolderIsDeleted) {
  const std::wstring desktop = CSetupData::GetUserDesktopDir();
  ASSERT_FALSE(desktop.empty());
  const DWORD attributes = GetFileAttributesW(desktop.substr(0, desktop.size() - 1).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT) << "the fixture links the Desktop";
  ASSERT_TRUE(FileExists(desktop + L"Pelaro.lnk"));

  const unsigned count = CSetupData::BuildDeleteFileList();
  ASSERT_EQ(count, 9u);  // no install folder: the shortcuts only
  for (unsigned i = 0; i < count; ++i) CSetupData::DeleteFileListEntry(i);
  EXPECT_FALSE(PathExists(desktop + L"Pelaro.lnk"));

  for (const wchar_t* pattern : {L"*.*", L"*", L"sub"}) CSetupData::DeletePathRecursive(desktop + pattern);
  EXPECT_TRUE(FileExists(desktop + L"keep.txt"));
  EXPECT_TRUE(FileExists(desktop + L"sub\\deep.txt"));
  ExpectOutsideUntouched();
}

}  // namespace
