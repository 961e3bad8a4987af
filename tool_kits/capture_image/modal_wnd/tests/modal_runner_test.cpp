// Invariant: a runner's thread is ready for the shell's dialogs (COM in a single-threaded
// apartment, a message queue before it reports its start), a runner ends a dialog that
// still shows and waits for it, and the file filter is laid out as the save dialog reads it.
#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <cwchar>

#include "modal_wnd/async_modal_runner.h"
#include "modal_wnd/file_dialog_ex.h"

namespace {

// A modal window that records its thread's state and then waits like a dialog's loop.
struct ProbeWindow : ModalWndBase {
  std::atomic<HRESULT>* apartment;
  std::atomic<bool>* quit_seen;
  ProbeWindow(std::atomic<HRESULT>* a, std::atomic<bool>* q) : apartment(a), quit_seen(q) {}
  void ShowModalBlocking() override {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr)) CoUninitialize();
    apartment->store(hr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    }
    quit_seen->store(true);
  }
};

TEST(AsyncModalRunner, ThreadHasComAndEndsOnQuitPostedRightAfterStart) {
  // Faults: the folder browser's thread without COM (the new-style browser needs it); a
  // WM_QUIT posted before the thread had a queue lost, so the program hangs at exit.
  std::atomic<HRESULT> apartment{E_FAIL};
  std::atomic<bool> quit_seen{false};
  AsyncModalRunnerManager manager;
  ASSERT_TRUE(manager.DoModalAsync(new ProbeWindow(&apartment, &quit_seen)));
  EXPECT_EQ(manager.RunnerCount(), 1u);
  manager.CancelAllRunners();  // posts WM_QUIT at once and waits for the thread
  EXPECT_TRUE(quit_seen.load());
  EXPECT_EQ(apartment.load(), S_FALSE);  // already initialised as an STA by the runner
  EXPECT_EQ(manager.RunnerCount(), 0u);
}

TEST(AsyncModalRunner, NullWindowStartsNothing) {
  // Fault: a thread started (and a runner listed) for nothing.
  AsyncModalRunnerManager manager;
  EXPECT_FALSE(manager.DoModalAsync(nullptr));
  EXPECT_EQ(manager.RunnerCount(), 0u);
}

TEST(AsyncModalRunner, DestroyingTheManagerEndsOpenDialogs) {
  // Fault: the manager's teardown leaving a dialog thread running or hanging on it.
  std::atomic<HRESULT> apartment{E_FAIL};
  std::atomic<bool> quit_seen{false};
  {
    AsyncModalRunnerManager manager;
    ASSERT_TRUE(manager.DoModalAsync(new ProbeWindow(&apartment, &quit_seen)));
    Sleep(50);
  }
  EXPECT_TRUE(quit_seen.load());
}

// Stands for a closing system dialog, which re-enables its owner window: a message sent to
// a window of the thread that waits for the runner.
struct OwnerTalkingWindow : ModalWndBase {
  HWND owner;
  std::atomic<bool>* answered;
  OwnerTalkingWindow(HWND o, std::atomic<bool>* a) : owner(o), answered(a) {}
  void ShowModalBlocking() override {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    }
    DWORD_PTR result = 0;
    answered->store(SendMessageTimeoutW(owner, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &result) != 0);
  }
};

TEST(AsyncModalRunner, EndingADialogFromItsOwnersThreadAnswersWhatItSends) {
  // Fault: the owner's thread waiting for the runner without answering the messages the
  // closing dialog sends it: both threads wait for each other (a UI thread that ends its
  // dialogs at shut-down hangs for good).
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  std::atomic<bool> answered{false};
  AsyncModalRunnerManager manager;
  ASSERT_TRUE(manager.DoModalAsync(new OwnerTalkingWindow(owner, &answered)));
  manager.CancelAllRunners();
  EXPECT_TRUE(answered.load());  // answered at once, not after the send's time-out
  DestroyWindow(owner);
}

TEST(CFileDialogEx, FilterLayoutAndBufferLimits) {
  // Faults: the filter list not double-NUL terminated, an overlong list overrunning its
  // buffer, the initial path overrunning the file buffer.
  CFileDialogEx dialog;
  dialog.SetFileFilter({{L"PNG", L"*.png"}});
  const wchar_t expected[] = L"PNG\0*.png\0";
  EXPECT_EQ(std::wmemcmp(dialog.filter, expected, 11), 0);
  EXPECT_EQ(dialog.filter[11], L'\0');

  std::map<std::wstring, std::wstring> many;
  for (int i = 0; i < 40; ++i) many[L"Type " + std::to_wstring(i)] = L"*.t" + std::to_wstring(i);
  dialog.SetFileFilter(many);
  EXPECT_EQ(dialog.filter[259], L'\0');

  dialog.SetInitialPath(std::wstring(400, L'x'));
  EXPECT_EQ(dialog.GetSelectedPath().size(), 259u);
  EXPECT_EQ(dialog.save_record.nMaxFile, 260u);
  // The full record, not the old 76-byte one: 88 bytes in the 32-bit build, 152 in x86_64.
  EXPECT_EQ(dialog.save_record.lStructSize, sizeof(void*) == 4 ? 88u : 152u);
  EXPECT_EQ(dialog.save_record.Flags, 0x8040Eu);
  EXPECT_EQ(dialog.folder_record.ulFlags, 0x41u);
}

}  // namespace
