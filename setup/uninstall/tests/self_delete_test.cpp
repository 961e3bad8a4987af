// Self-deletion: the hidden command deletes exactly the named file, whatever characters
// its path holds, keeps trying while the file is still in use and gives up after a
// bounded time; a path the command could misread is refused and nothing is started.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/win/scoped_handle.h"
#include "self_delete.h"

namespace {

using namespace std::chrono_literals;

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, buffer);
  return buffer;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteFile(const std::wstring& path) {
  nbase::win::ScopedFileHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.is_valid()) << "cannot create " << ::GetLastError();
  DWORD written = 0;
  ::WriteFile(file.get(), "MZ", 2, &written, nullptr);
}

// A new folder under the temporary folder whose name holds `name`.
std::wstring MakeFolder(const std::wstring& base, const std::wstring& name) {
  const std::wstring folder = base + name;
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\";
}

class SelfDeleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = TempFolder() + L"selfdel" + std::to_wstring(::GetTickCount()) + L"\\";
    ASSERT_TRUE(::CreateDirectoryW(base_.c_str(), nullptr));
  }
  // Waits for the command processor to end; false when it is still running after `limit`.
  static bool WaitForEnd(const nbase::win::ScopedHandle& process, std::chrono::milliseconds limit) {
    return ::WaitForSingleObject(process.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  }
  // Waits for `path` to be deleted, then for the command processor to end: once the file
  // is gone it has nothing left to do and must not linger in its pauses.
  static void ExpectDeletedAndEnded(const nbase::win::ScopedHandle& process, const std::wstring& path) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (Exists(path) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(Exists(path)) << "not deleted";
    EXPECT_TRUE(WaitForEnd(process, kEndAfterDeletion)) << "still running after the file was gone";
  }
  // Time for the command processor to end after its deletion succeeded: far below the
  // ten seconds that its remaining pauses would take.
  static constexpr std::chrono::milliseconds kEndAfterDeletion = 4s;
  std::wstring base_;
};

// Faults: the path reaches cmd unquoted or re-parsed, so "&", parentheses, "^", blanks or
// other characters split it and cmd deletes something else: here "del C:\...\a" would
// empty the sibling folder "a" and leave the executable; the command going on with its
// pauses after the file is gone.
TEST_F(SelfDeleteTest, DeletesAPathWithCharactersCmdTreatsSpecially) {
  const std::wstring sibling = MakeFolder(base_, L"a");
  WriteFile(sibling + L"canary.txt");
  const std::wstring names[] = {L"a & b (x) ^y !z! 中文", L"a;b,c=d 'q' [k] {e}", L"a b"};
  for (const std::wstring& name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const std::wstring target = MakeFolder(base_, name) + L"uninstall.exe";
    WriteFile(target);
    nbase::win::ScopedHandle process = StartDeletionOf(target);
    ASSERT_TRUE(process.is_valid());
    ExpectDeletedAndEnded(process, target);
  }
  EXPECT_TRUE(Exists(sibling + L"canary.txt"));
}

// Faults: a single "del" that runs while the executable is still in use leaves it behind;
// the command must try again once the file is free, and stop trying once it is gone.
TEST_F(SelfDeleteTest, RetriesWhileTheFileIsInUse) {
  const std::wstring target = base_ + L"uninstall.exe";
  WriteFile(target);
  nbase::win::ScopedFileHandle in_use(::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(in_use.is_valid());
  nbase::win::ScopedHandle process = StartDeletionOf(target);
  ASSERT_TRUE(process.is_valid());
  EXPECT_FALSE(WaitForEnd(process, 1500ms)) << "gave up while the file was in use";
  EXPECT_TRUE(Exists(target));
  in_use.reset();
  ExpectDeletedAndEnded(process, target);
}

// Fault: the retries never end (a hidden command processor left running for ever) when
// the file stays in use.
TEST_F(SelfDeleteTest, GivesUpAfterABoundedTime) {
  const std::wstring target = base_ + L"uninstall.exe";
  WriteFile(target);
  nbase::win::ScopedFileHandle in_use(::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  nbase::win::ScopedHandle process = StartDeletionOf(target);
  ASSERT_TRUE(process.is_valid());
  EXPECT_TRUE(WaitForEnd(process, 60s));
  EXPECT_TRUE(Exists(target));
}

// Fault: a path that cmd would still change inside quotes ("%NAME%" expands) or that names
// no file (del of a folder empties the folder) is handed to cmd anyway.
TEST_F(SelfDeleteTest, RefusesPathsTheCommandCouldMisread) {
  ::SetEnvironmentVariableW(L"VELMO_SELF_DELETE_PROBE", L"x");
  const std::wstring percent = MakeFolder(base_, L"%VELMO_SELF_DELETE_PROBE%") + L"uninstall.exe";
  WriteFile(percent);
  const std::wstring folder = MakeFolder(base_, L"folder");
  WriteFile(folder + L"keep.txt");
  const std::wstring refused[] = {percent, folder.substr(0, folder.size() - 1), L"uninstall.exe",
                                  base_ + L"missing.exe"};
  for (const std::wstring& path : refused) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_FALSE(StartDeletionOf(path).is_valid());
  }
  EXPECT_TRUE(Exists(percent));
  EXPECT_TRUE(Exists(folder + L"keep.txt"));
  EXPECT_EQ(BuildDeletionCommand(L"C:\\a\"b\\uninstall.exe", L"C:\\windows\\system32\\PING.EXE"), L"");
}

}  // namespace
