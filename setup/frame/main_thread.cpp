#include "frame/main_thread.h"

#include <windows.h>

#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"
#include "frame/skin_archive.h"
#include "frame/skin_startup.h"

MainThread::MainThread(bool another_instance_running)
    : FrameworkThread("MainThread"), another_instance_running_(another_instance_running) {}

MainThread::~MainThread() { Stop(); }

void MainThread::RegisterUiThreadAndLoadSkin() {
  nbase::ThreadRegistry::RegisterCurrentThread(kThreadUI);
  OpenSkinArchive(::GetModuleHandleW(nullptr));  // missing or empty: go on without a skin
  StartKitSkin(L"res/");
}

void MainThread::OnThreadInit() {
  RegisterUiThreadAndLoadSkin();
  if (!MiscThreadExists()) StartMiscThread();
  OpenStartWindow(another_instance_running_);
}

void MainThread::OnThreadCleanup() {
  if (MiscThreadExists()) StopMiscThread();
  CloseSkinArchive();
  ShutdownKitSkin();
  nbase::ThreadRegistry::SetCurrentThreadQuitMark();
  nbase::ThreadRegistry::UnregisterCurrentThread();
}
