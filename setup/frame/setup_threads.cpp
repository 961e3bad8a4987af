#include "frame/setup_threads.h"

#include <windows.h>

#include <memory>

#include "base/thread/thread_registry.h"

namespace {
std::unique_ptr<MiscThread> g_misc_thread;  // UI thread only
}  // namespace

MiscThread::MiscThread(const char* name, int thread_id) : FrameworkThread(name), thread_id_(thread_id) {}

MiscThread::~MiscThread() { Stop(); }

void MiscThread::OnThreadInit() { nbase::ThreadRegistry::RegisterCurrentThread(thread_id_); }

void MiscThread::OnThreadCleanup() { nbase::ThreadRegistry::UnregisterCurrentThread(); }

void StartMiscThread() {
  if (g_misc_thread) return;
  g_misc_thread = std::make_unique<MiscThread>("misc thread (global)", kThreadMisc);
  if (!g_misc_thread->HasMessageLoop()) g_misc_thread->Start();
}

void StopMiscThread() {
  if (!g_misc_thread) return;
  g_misc_thread->Stop();
  g_misc_thread.reset();
}

bool MiscThreadExists() { return g_misc_thread != nullptr; }

void PostQuitToUiThread() {
  if (auto ui_loop = nbase::ThreadRegistry::LoopProxyForThread(kThreadUI))
    ui_loop->PostTask([] { ::PostQuitMessage(0); });
}

void OnAlreadyRunningBoxClosed(int /*result*/) { PostQuitToUiThread(); }
