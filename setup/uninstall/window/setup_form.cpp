#include "window/setup_form.h"

#include <utility>

#include "setup_data.h"
#include "window/prompts.h"
#include "window/uninstall_form.h"

namespace {
// The client gets this long to end after the kill, before it is looked for again.
constexpr DWORD kWaitAfterKillMs = 1000;
}  // namespace

SetupForm::SetupForm() {
  // Fixes the folder of the installed client for the rest of the process.
  CSetupData::GetDefaultInstallDir();
}

SetupForm::~SetupForm() = default;

LRESULT SetupForm::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    PostCloseWithCode(1);
    return 0;
  }
  // Once the removal window has opened, the program ends through that window only.
  if (message == WM_CLOSE && removal_started_) return 0;
  return MainFormBase::RouteWindowMessage(message, wparam, lparam);
}

void SetupForm::OnLayoutReady() {
  BindRootHandler([this](ui::EventArgs* args) { return OnClicked(args); }, ui::kEventAll);
}

bool SetupForm::OnClicked(ui::EventArgs* args) {
  if (args->type != ui::kEventClick || !args->sender) return true;
  const std::wstring& name = args->sender->Name();
  if (name == L"btn_uninstall") {
    StartUninstall();
  } else if (name == L"closebtn") {
    PostCloseWithCode(1);
  }
  return true;
}

void SetupForm::StartUninstall() {
  if (!CSetupData::IsClientRunning()) {
    removal_started_ = true;
    ShowUninstallForm(GetHWND());
    return;
  }
  ShowClientRunningPrompt(GetHWND(), weak_flag_.ToWeakCallback([this](int result) { OnKillPromptResult(result); }));
}

void SetupForm::OnKillPromptResult(int result) {
  if (result != 1) {
    ::PostQuitMessage(0);
    return;
  }
  CSetupData::KillClientProcesses();
  ::Sleep(kWaitAfterKillMs);
  if (CSetupData::IsClientRunning()) StartUninstall();
}
