#include "window/uninstall_form.h"

#include <functional>
#include <memory>
#include <utility>

#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"
#include "removal_steps.h"
#include "self_delete.h"
#include "ui/control/label.h"
#include "ui/control/progress.h"

namespace {

constexpr wchar_t kConfirmText[] = L"您确认要完全移除Pelaro，及其所有组件？";

using ProgressTask = std::function<void(int)>;

// Any thread: hands a progress value to the window on thread 1. A value of 0 says nothing
// new and is dropped; a repeated value is posted again.
void PostRemovalProgress(const ProgressTask& show_progress, int value) {
  if (value == 0) return;
  nbase::ThreadRegistry::PostTaskToThread(kThreadUI, [show_progress, value] { show_progress(value); });
}

// Thread 2: the file stages; their progress and their end go to the window on thread 1.
// It reaches the window only through the two weakly bound tasks.
void DelFile(const ProgressTask& show_progress, const std::function<void()>& removal_done) {
  RemoveInstalledFiles([&](int value) { PostRemovalProgress(show_progress, value); });
  nbase::ThreadRegistry::PostTaskToThread(kThreadUI, removal_done);
}

}  // namespace

CUninstallForm::~CUninstallForm() = default;

void ShowUninstallForm(HWND owner) {
  auto owned = std::make_unique<CUninstallForm>();
  // Caption, system menu and sizing frame (0x00CC0000); the kit removes the caption and
  // draws the frame itself.
  if (!owned->CreateNativeWindow(owner, L"CUninstallForm", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, true))
    return;  // no window: the owner stays usable and its button can try again
  CUninstallForm* form = owned.release();  // deletes itself after its last message
  ::EnableWindow(owner, FALSE);
  form->CentreOverOwner();
  form->ShowNativeWindow(true, true);
}

LRESULT CUninstallForm::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    if (HWND owner = ::GetWindow(GetHWND(), GW_OWNER)) {
      ::EnableWindow(owner, TRUE);
      ::SetFocus(owner);
    }
  }
  return ui::WindowImplBase::RouteWindowMessage(message, wparam, lparam);
}

void CUninstallForm::OnWindowGone(HWND hwnd) {
  ui::WindowImplBase::OnWindowGone(hwnd);
  delete this;
}

void CUninstallForm::OnLayoutReady() {
  BindRootHandler([this](ui::EventArgs* args) { return OnClicked(args); }, ui::kEventAll);
  if (auto* information = LookupControlAs<ui::Label>(L"information")) information->SetLabelText(kConfirmText);
}

bool CUninstallForm::OnClicked(ui::EventArgs* args) {
  if (args->type != ui::kEventClick || !args->sender) return true;
  const std::wstring& name = args->sender->Name();
  if (name == L"closebtn" || name == L"btn_cancel" || name == L"btn_know") {
    ::PostQuitMessage(0);
  } else if (name == L"btn_remove") {
    StartRemoval();
  }
  return true;
}

void CUninstallForm::StartRemoval() {
  SelfDeletePending = true;
  ShowUninstallPage(1);
  ProgressTask show_progress = ToWeakCallback([this](int value) { SetRemovalProgress(value); });
  std::function<void()> removal_done = ToWeakCallback([this] { OnRemovalDone(); });
  nbase::ThreadRegistry::PostTaskToThread(
      kThreadMisc, ToWeakCallback([show_progress = std::move(show_progress), removal_done = std::move(removal_done)] {
        DelFile(show_progress, removal_done);
      }));
}

void CUninstallForm::ShowUninstallPage(int page) {
  ui::Control* close = LookupControl(L"closebtn");
  ui::Control* confirm = LookupControl(L"page_confirm");
  ui::Control* progress = LookupControl(L"page_progress");
  ui::Control* completed = LookupControl(L"page_completed");
  if (page == 1) {
    if (close) close->SetInputEnabled(false);
    if (confirm) confirm->SetShown(false);
    if (progress) progress->SetShown(true);
  } else if (page == 2) {
    if (close) close->SetInputEnabled(true);
    if (completed) completed->SetShown(true);
    if (progress) progress->SetShown(false);
  }
}

void CUninstallForm::SetRemovalProgress(int value) {
  if (auto* bar = LookupControlAs<ui::Progress>(L"progress")) {
    bar->SetProgressValue(value);
    bar->RedrawControl();
  }
  if (auto* label = LookupControlAs<ui::Label>(L"label_progress"))
    label->SetLabelText(L"已卸载" + std::to_wstring(value) + L"%");
}

void CUninstallForm::OnRemovalDone() {
  DeleteRegList();
  ShowUninstallPage(2);
}
