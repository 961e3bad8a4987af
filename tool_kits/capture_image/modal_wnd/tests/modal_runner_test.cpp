// Invariant: a runner's thread is ready for the shell's dialogs (COM in a single-threaded
// apartment, a message queue before it reports its start), a runner ends a dialog that
// still shows and waits for it, and the file filter is laid out as the save dialog reads it.
#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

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

using FilterEntries = std::vector<std::pair<std::wstring, std::wstring>>;

// The entries the save dialog reads from a filter list (description and pattern pairs up to
// an empty description), in order; false when that reading would leave the buffer.
bool ReadFilterList(const wchar_t (&filter)[260], FilterEntries* entries) {
  size_t at = 0;
  auto read_text = [&](std::wstring* text) {
    const size_t start = at;
    while (at < 260 && filter[at] != L'\0') ++at;
    if (at == 260) return false;
    text->assign(filter + start, at - start);
    ++at;  // its NUL
    return true;
  };
  while (at < 260) {
    if (filter[at] == L'\0') return true;
    std::wstring description, pattern;
    if (!read_text(&description) || !read_text(&pattern)) return false;
    entries->emplace_back(description, pattern);
  }
  return false;
}

TEST(CFileDialogEx, FilterCutToTheBufferKeepsWholeEntriesAndEndsInside) {
  // Faults: a list cut at 259 characters ends in a single NUL or in half an entry, so the
  // dialog reads on past the buffer, or offers a cut pattern.
  for (size_t pad = 0; pad < 24; ++pad) {  // moves the cut through every part of an entry
    std::map<std::wstring, std::wstring> filters;
    for (int i = 0; i < 12; ++i)
      filters[L"Type " + std::wstring(1, static_cast<wchar_t>(L'a' + i)) + std::wstring(pad, L'x')] =
          L"*.type" + std::to_wstring(i);
    CFileDialogEx dialog;
    dialog.SetFileFilter(filters);
    FilterEntries read;
    ASSERT_TRUE(ReadFilterList(dialog.filter, &read)) << "padding " << pad;
    // The leading entries, whole; the next one would not have fitted.
    size_t used = 1;  // the final NUL
    auto next = filters.begin();
    for (const auto& entry : read) {
      ASSERT_NE(next, filters.end());
      EXPECT_EQ(entry.first, next->first) << "padding " << pad;
      EXPECT_EQ(entry.second, next->second) << "padding " << pad;
      used += next->first.size() + next->second.size() + 2;
      ++next;
    }
    if (next != filters.end()) {
      EXPECT_GT(used + next->first.size() + next->second.size() + 2, 259u) << "padding " << pad;
    }
  }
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
  FilterEntries read;
  EXPECT_TRUE(ReadFilterList(dialog.filter, &read));
  EXPECT_FALSE(read.empty());

  dialog.SetInitialPath(std::wstring(400, L'x'));
  EXPECT_EQ(dialog.GetSelectedPath().size(), 259u);
  EXPECT_EQ(dialog.save_record.nMaxFile, 260u);
  // The full record, not the old 76-byte one: 88 bytes in the 32-bit build, 152 in x86_64.
  EXPECT_EQ(dialog.save_record.lStructSize, sizeof(void*) == 4 ? 88u : 152u);
  EXPECT_EQ(dialog.save_record.Flags, 0x8040Eu);
  EXPECT_EQ(dialog.folder_record.ulFlags, 0x41u);
}

}  // namespace
