// The programs' threads: the worker registers as thread 2 while it runs, StopMiscThread
// waits for the step it is running, posts to a thread that is not there are dropped, and
// the UI thread object ends its loop on PostQuitToUiThread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "base/thread/thread_registry.h"
#include "frame/main_thread.h"
#include "frame/setup_threads.h"
#include "frame/single_instance.h"
#include "frame/skin_archive.h"
#include "ui/core/language_table.h"

extern std::function<void(bool)> g_on_start_window;

namespace {

using namespace std::chrono_literals;
using nbase::ThreadRegistry;

// Fault: StopMiscThread returns while an install step still runs on thread 2 (the process
// would then exit in the middle of the step), or the worker stays registered afterwards.
TEST(MiscThread, StopWaitsForTheRunningStep) {
  StartMiscThread();
  ASSERT_TRUE(MiscThreadExists());
  ASSERT_TRUE(ThreadRegistry::IsThreadRegistered(kThreadMisc));
  std::promise<void> started;
  std::atomic<bool> finished{false};
  ASSERT_TRUE(ThreadRegistry::PostTaskToThread(kThreadMisc, [&] {
    started.set_value();
    std::this_thread::sleep_for(400ms);
    finished = true;
  }));
  started.get_future().wait();
  StopMiscThread();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(MiscThreadExists());
  EXPECT_FALSE(ThreadRegistry::IsThreadRegistered(kThreadMisc));
  EXPECT_FALSE(ThreadRegistry::PostTaskToThread(kThreadMisc, [] { ADD_FAILURE(); }));
}

// Fault: a second StartMiscThread makes a second worker, or a stop without a worker fails.
TEST(MiscThread, StartsOnceAndStopsWithoutAWorker) {
  StopMiscThread();
  StartMiscThread();
  std::promise<DWORD> first;
  ThreadRegistry::PostTaskToThread(kThreadMisc, [&] { first.set_value(::GetCurrentThreadId()); });
  DWORD first_id = first.get_future().get();
  StartMiscThread();
  std::promise<DWORD> second;
  ThreadRegistry::PostTaskToThread(kThreadMisc, [&] { second.set_value(::GetCurrentThreadId()); });
  EXPECT_EQ(second.get_future().get(), first_id);
  StopMiscThread();
  StopMiscThread();
  EXPECT_FALSE(MiscThreadExists());
}

// Fault: PostQuitToUiThread without a UI thread quits the caller's loop or crashes; with
// one, the loop does not end, MiscThread survives the UI thread, or thread 1 stays
// registered after the clean-up.
TEST(MainThread, RunsUntilPostQuitToUiThreadAndCleansUp) {
  PostQuitToUiThread();  // nobody registered: dropped
  std::thread quitter([] {
    while (!ThreadRegistry::IsThreadRegistered(kThreadUI)) std::this_thread::sleep_for(5ms);
    PostQuitToUiThread();
  });
  {
    MainThread main_thread(false);
    main_thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
  }
  quitter.join();
  EXPECT_FALSE(MiscThreadExists());
  EXPECT_FALSE(ThreadRegistry::IsThreadRegistered(kThreadUI));
  EXPECT_FALSE(ThreadRegistry::IsThreadRegistered(kThreadMisc));
}

// Fault: the skin is looked for under another resource type or id, or the kit is pointed
// at another root, so the windows find neither their layouts nor the string table; or
// the archive stays open after the UI thread ended.
TEST(MainThread, OpensTheEmbeddedSkinBeforeTheFirstWindow) {
  std::wstring ok_text, tips_text;
  bool archive_open = false, misc_running = false;
  g_on_start_window = [&](bool) {
    archive_open = SkinArchive().IsOpen();
    misc_running = ThreadRegistry::IsThreadRegistered(kThreadMisc);
    ok_text = ui::TextForId(L"STRING_OK");
    tips_text = ui::TextForId(L"STRING_TIPS");
    PostQuitToUiThread();
  };
  {
    MainThread main_thread(false);
    main_thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
  }
  g_on_start_window = nullptr;
  EXPECT_TRUE(archive_open);
  EXPECT_TRUE(misc_running) << "MiscThread runs before the first window opens";
  EXPECT_EQ(ok_text, L"确 定");
  EXPECT_EQ(tips_text, L"安装提示");
  EXPECT_FALSE(SkinArchive().IsOpen());
}

// Fault: the mutex is not taken, or a second taker is not told that another one runs.
TEST(SingleInstance, SecondTakerSeesTheFirst) {
  EXPECT_FALSE(IsAnotherInstallerRunning());
  EXPECT_TRUE(IsAnotherInstallerRunning());
}

}  // namespace
