#include "main_thread.h"

#include <windows.h>
#include <commctrl.h>

#include "base/memory/no_destructor.h"
#include "base/thread/thread_registry.h"
#include "modal_wnd/async_modal_runner.h"
#include "ui/core/dpi_settings.h"
#include "ui/core/global_manager.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_files.h"
#include "ui/window/window.h"

namespace Snapwerk {
namespace {

const wchar_t kLanguageName[] = L"zh_CN";

}  // namespace

bool CWinMsgDispatcher::Dispatch(const MSG& message) {
  MSG copy = message;
  nbase::UIMessageLoop* loop = nbase::UIMessageLoop::current();
  if (loop && loop->PreTranslateMessage(&copy)) return true;
  if (message.message == WM_QUIT) return false;
  TranslateMessage(&copy);
  DispatchMessageW(&copy);
  return true;
}

CMainThread::CMainThread() : FrameworkThread("MainThread") {}

CMainThread::~CMainThread() { Stop(); }

void CMainThread::SetFolders(const std::wstring& themes_folder, const std::wstring& language_folder) {
  themes_folder_ = themes_folder;
  language_folder_ = language_folder;
}

bool CMainThread::StartThread(CWinMsgDispatcher* dispatcher) {
  return StartWithLoop(nbase::MessageLoop::Type::kUI, dispatcher);
}

void CMainThread::StopThread() { Stop(); }

std::wstring CMainThread::LanguageTablePath(const std::wstring& language_folder) {
  return language_folder + kLanguageName + L"\\gdstrings.ini";
}

void CMainThread::OnThreadInit() {
  nbase::ThreadRegistry::RegisterCurrentThread(kCaptureUiThread);
  ui::ResourceFiles::SetSkinArchive(nullptr);  // the skin is a folder on disk
  ui::ResourceFiles::SetResourceRoot(themes_folder_);
  ui::GlobalManager::SetControlFactory(nullptr);
  if (ui::DpiSettings::IsAdaptionOn()) ui::DpiSettings::SetScale(MulDiv(ui::SystemDpi(), 100, 96));
  // GDI+ first: the global fonts are made for GDI+ as they are read.
  ui::GlobalManager::StartGdiplus();
  ui::GlobalManager::LoadGlobalSkin();
  ui::LoadLanguageFile(LanguageTablePath(language_folder_));
  InitCommonControls();
}

void CMainThread::OnThreadCleanup() {
  // Save dialogs first, while their owner windows still exist; then the windows, so that a
  // capture still open reports its end and no window, font or image outlives GDI+.
  SharedRunnerManager()->CancelAllRunners();
  ui::Window::DestroyWindowsOfThisThread();
  ui::GlobalManager::Shutdown();
  nbase::ThreadRegistry::SetCurrentThreadQuitMark();
  nbase::ThreadRegistry::UnregisterCurrentThread();
}

CMainThread& MainThreadObject() {
  static nbase::NoDestructor<CMainThread> thread;
  return *thread;
}

CWinMsgDispatcher& MessageDispatcher() {
  static CWinMsgDispatcher dispatcher;
  return dispatcher;
}

}  // namespace Snapwerk
