// The windowed install's steps on the worker thread, against a recording window on a UI
// thread of its own. Invariants: the window hears only from thread 1; the percentage it is
// shown never repeats a value, stays within 0-100 and ends at 100 after the files, the
// shortcuts and the registry entries are in place; a failed extraction reports one tip and
// registers nothing; a window that goes while the payload is extracted ends the chain with
// nothing more reported.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/thread/framework_thread.h"
#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"
#include "window/setup_misc.h"
#include "setup_data.h"

namespace {

constexpr int kNoClientPayloadId = 201;
constexpr int kZeroBytePayloadId = 202;
const wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velmo.exe";
const wchar_t kInstallFailedTip[] = L"程序安装失败！";

// Thread 1 of the test: a task loop registered under the UI thread's identifier.
class UiThread : public nbase::FrameworkThread {
 public:
  UiThread() : FrameworkThread("test ui thread") {}
  ~UiThread() override { Stop(); }

 protected:
  void OnThreadInit() override { nbase::ThreadRegistry::RegisterCurrentThread(kThreadUI); }
  void OnThreadCleanup() override { nbase::ThreadRegistry::UnregisterCurrentThread(); }
};

// The window's side, recorded. Its calls must all come on thread 1.
class RecordingHost : public InstallStepsHost, public nbase::SupportWeakCallback {
 public:
  void SetProgress(uint32_t value) override {
    Record([&] { progress_.push_back(value); });
  }
  void ShowExtractFailure(const std::wstring& tip) override {
    Record([&] { failures_.push_back(tip); });
  }
  void OnInstallFinished(const std::wstring&, int code) override {
    Record([&] { finished_codes_.push_back(code); });
  }

  // What the window does when it goes (thread 1): the cancel flag, then its token.
  void Go() {
    MainWindowClosing = true;
    InvalidateWeakCallbacks();
  }

  // Waits until the install finished or failed `count` times in all.
  bool WaitForOutcomes(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::minutes(3),
                             [&] { return failures_.size() + finished_codes_.size() >= count; });
  }

  std::vector<uint32_t> progress() const { return Copy(progress_); }
  std::vector<std::wstring> failures() const { return Copy(failures_); }
  std::vector<int> finished_codes() const { return Copy(finished_codes_); }
  size_t calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return progress_.size() + failures_.size() + finished_codes_.size();
  }
  bool called_off_thread_1() const { return off_thread_; }

 private:
  template <typename F>
  void Record(F f) {
    std::lock_guard<std::mutex> hold(lock_);
    if (nbase::ThreadRegistry::CurrentThreadId() != kThreadUI) off_thread_ = true;
    f();
    changed_.notify_all();
  }
  template <typename T>
  T Copy(const T& value) const {
    std::lock_guard<std::mutex> hold(lock_);
    return value;
  }

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<uint32_t> progress_;
  std::vector<std::wstring> failures_;
  std::vector<int> finished_codes_;
  bool off_thread_ = false;
};

// A payload fixture of this test program (RCDATA `id`).
bool FindFixturePayload(int id, const void** data, DWORD* size) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RCDATA
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  *data = loaded ? LockResource(loaded) : nullptr;
  *size = resource ? SizeofResource(nullptr, resource) : 0;
  return *data && *size;
}

bool FindNoClientPayload(const void** data, DWORD* size) { return FindFixturePayload(kNoClientPayloadId, data, size); }

// Empty files only, velmo.exe among them.
bool FindZeroBytePayload(const void** data, DWORD* size) { return FindFixturePayload(kZeroBytePayloadId, data, size); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring AppPathsValue() {
  wchar_t data[MAX_PATH] = {};
  DWORD bytes = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, kAppPaths, nullptr, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS)
    return std::wstring();
  return data;
}

std::wstring StartMenuShortcut() {
  wchar_t folder[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAMS, FALSE);
  return std::wstring(folder) + L"\\Pelaro.lnk";
}

class InstallSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    MainWindowClosing = false;
    ASSERT_TRUE(ui_.Start());
    StartMiscThread();
  }
  void TearDown() override {
    StopMiscThread();
    ui_.Stop();
  }

  // Fixes the install folder under `name` the way the window does.
  std::wstring ChooseFolder(const std::wstring& name) {
    const std::wstring chosen = L"C:\\steps\\" + name + L"\\";
    SHCreateDirectoryExW(nullptr, chosen.c_str(), nullptr);
    CSetupData::ResolveInstallDir(chosen);
    return CSetupData::GetInstDirValue();
  }

  std::shared_ptr<::InstallSteps> MakeSteps(PayloadSource payload = FindPayloadResource) {
    return std::make_shared<::InstallSteps>(&host_, host_.GetWeakFlag(), progress_, std::move(payload));
  }

  // Starts the install as the window does: the delete list on thread 1, then thread 2.
  void Install(const std::shared_ptr<::InstallSteps>& steps) {
    nbase::ThreadRegistry::PostTaskToThread(kThreadUI, [steps] {
      steps->DeleteRegList();
      steps->StartWorkerSteps();
    });
  }

  UiThread ui_;
  RecordingHost host_;
  InstallProgress progress_;
};

// Faults: a value posted twice in a row, shares out of order, the shortcut or registry
// share missing, a report from the worker thread, or completion before the registration.
TEST_F(InstallSteps, FreshInstallShowsEachShareOnceAndFinishesAfterTheRegistration) {
  const std::wstring folder = ChooseFolder(L"fresh");
  Install(MakeSteps());
  ASSERT_TRUE(host_.WaitForOutcomes(1));

  EXPECT_EQ(host_.finished_codes(), std::vector<int>{0});
  EXPECT_TRUE(host_.failures().empty());
  EXPECT_FALSE(host_.called_off_thread_1());
  const std::vector<uint32_t> shown = host_.progress();
  ASSERT_GE(shown.size(), 7u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1], shown[i]) << "at " << i;
  EXPECT_LT(shown.front(), 10u);  // the old-file share comes first
  // Shortcuts give 95; six registry records give 95, 95, 96, 97, 98, 99, then 100.
  const std::vector<uint32_t> tail(shown.end() - 6, shown.end());
  EXPECT_EQ(tail, (std::vector<uint32_t>{95, 96, 97, 98, 99, 100}));
  EXPECT_EQ(progress_.base.load(), 100);

  EXPECT_TRUE(Exists(folder + L"velmo.exe"));
  EXPECT_EQ(AppPathsValue(), folder + L"velmo.exe");
  EXPECT_TRUE(Exists(StartMenuShortcut()));
}

// Faults: "success" without the client taken for an install; shortcuts or registry entries
// written after a failure; a retry that does not run the whole chain again, or that starts
// the bar below the base the first attempt left.
TEST_F(InstallSteps, FailedExtractionThenRetry) {
  const std::wstring folder = ChooseFolder(L"retry");
  Install(MakeSteps(FindNoClientPayload));
  ASSERT_TRUE(host_.WaitForOutcomes(1));
  EXPECT_EQ(host_.failures(), std::vector<std::wstring>{kInstallFailedTip});
  EXPECT_TRUE(host_.finished_codes().empty());
  EXPECT_TRUE(Exists(folder + L"readme.txt"));
  EXPECT_EQ(AppPathsValue(), L"");
  EXPECT_FALSE(Exists(StartMenuShortcut()));
  EXPECT_EQ(progress_.base.load(), 10);
  EXPECT_FALSE(host_.called_off_thread_1());

  const size_t first_attempt = host_.progress().size();
  Install(MakeSteps());
  ASSERT_TRUE(host_.WaitForOutcomes(2));
  EXPECT_EQ(host_.finished_codes(), std::vector<int>{0});
  const std::vector<uint32_t> shown = host_.progress();
  ASSERT_GT(shown.size(), first_attempt);
  for (size_t i = first_attempt; i < shown.size(); ++i) EXPECT_GE(shown[i], 10u);
  EXPECT_EQ(shown.back(), 100u);
  EXPECT_EQ(AppPathsValue(), folder + L"velmo.exe");
}

// Fault: the extraction's share divided by a total of 0 (a payload of empty files announces
// that total and reports (0, 0)), which turns into a value far outside 0-100.
TEST_F(InstallSteps, ZeroBytePayloadShowsItsShareWithinTheScale) {
  const std::wstring folder = ChooseFolder(L"zero");
  Install(MakeSteps(FindZeroBytePayload));
  ASSERT_TRUE(host_.WaitForOutcomes(1));
  EXPECT_EQ(host_.finished_codes(), std::vector<int>{0});
  EXPECT_TRUE(Exists(folder + L"velmo.exe"));
  const std::vector<uint32_t> shown = host_.progress();
  // Only the extraction's report shows 10: the old files end at 9, the shortcuts at 95.
  EXPECT_NE(std::find(shown.begin(), shown.end(), 10u), shown.end());
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1], shown[i]) << "at " << i;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100u);

  // The share itself, for the totals an extraction can announce.
  struct Case {
    uint64_t done, total;
    int share;
  } cases[] = {{0, 0, 0}, {7, 0, 0}, {0, 100, 0}, {50, 100, 40}, {100, 100, 80}, {150, 100, 80},
               {1ull << 40, 1ull << 41, 40}, {99, 100, 79}};
  for (const Case& c : cases)
    EXPECT_EQ(::InstallSteps::ExtractionShare(c.done, c.total), c.share) << c.done << " of " << c.total;
}

// Runs everything queued on thread 2 so far; false when thread 2 does not answer.
bool DrainWorker() {
  auto reached = std::make_shared<std::promise<void>>();
  std::future<void> done = reached->get_future();
  if (!nbase::ThreadRegistry::PostTaskToThread(kThreadMisc, [reached] { reached->set_value(); })) return false;
  return done.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
}

// Faults: steps that go on after the window has gone (shortcuts, registry, a box), or an
// extraction that is cut short and leaves half a client.
TEST_F(InstallSteps, WindowGoneDuringExtractionEndsTheChain) {
  const std::wstring folder = ChooseFolder(L"gone");
  RecordingHost* host = &host_;
  auto window_gone = std::make_shared<std::promise<void>>();
  std::future<void> gone = window_gone->get_future();
  Install(MakeSteps([host, window_gone](const void** data, DWORD* size) {
    // The window goes on thread 1 just as the extraction begins on thread 2.
    std::promise<void> went;
    std::future<void> went_done = went.get_future();
    nbase::ThreadRegistry::PostTaskToThread(kThreadUI, [host, &went] {
      host->Go();
      went.set_value();
    });
    went_done.wait();
    window_gone->set_value();
    return FindPayloadResource(data, size);
  }));
  ASSERT_EQ(gone.wait_for(std::chrono::minutes(2)), std::future_status::ready);
  const size_t calls_when_gone = host_.calls();
  // The extraction, then anything it posted, then anything that posted.
  ASSERT_TRUE(DrainWorker());
  ASSERT_TRUE(DrainWorker());
  ASSERT_TRUE(DrainWorker());

  EXPECT_EQ(host_.calls(), calls_when_gone);
  EXPECT_TRUE(host_.failures().empty());
  EXPECT_TRUE(host_.finished_codes().empty());
  EXPECT_TRUE(Exists(folder + L"velmo.exe"));
  EXPECT_FALSE(Exists(StartMenuShortcut()));
  EXPECT_EQ(AppPathsValue(), L"");
}

}  // namespace
