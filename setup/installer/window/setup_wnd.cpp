#include "window/setup_wnd.h"

#include <shlobj.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "base/log/log.h"
#include "base/thread/thread_registry.h"
#include "frame/command_line_settings.h"
#include "frame/setup_threads.h"
#include "file_checks.h"
#include "window/setup_prompts.h"
#include "setup_data.h"

namespace {

constexpr char kLogSource[] = "setup_wnd.cpp";
constexpr int kPageInit = 0;
constexpr int kPageInstalling = 1;
constexpr int kPageCompleted = 2;
constexpr UINT kCloseByButton = 1;  // closebtn and Escape
constexpr UINT kCloseForGood = 200;
const nbase::TimeDelta kSlidePeriod = std::chrono::seconds(5);
constexpr DWORD kWaitAfterKillMs = 500;

}  // namespace

double GetFreeSpaceMB(const std::wstring& path) {
  std::wstring text = path;
  for (wchar_t& c : text) {
    if (c == L'\\') c = L'/';
  }
  if (text.size() < 3 || text[1] != L':' || text[2] != L'/') return 0;
  DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceW(text.substr(0, 3).c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                         &clusters)) {
    return 0;
  }
  const DWORD bytes_per_cluster = sectors_per_cluster * bytes_per_sector;
  return static_cast<double>(bytes_per_cluster) / (1 << 20) * free_clusters;
}

bool IsValidInstallPath(const std::wstring& normalized_path) {
  const std::wstring& text = normalized_path;
  if (text.find(L':') == std::wstring::npos || text.size() < 3) return false;
  if (!IsExistingFolder(text.substr(0, 3))) return false;
  return text.find_first_of(L":*?\"<>|", 3) == std::wstring::npos;
}

SetupForm::SetupForm() : folder_text_(CSetupData::GetDefaultInstallDir()) {
  if (!CommandLineInstallDir.empty()) folder_text_ = CommandLineInstallDir;
  steps_ = std::make_shared<InstallSteps>(this, GetWeakFlag(), SharedInstallProgress());
}

SetupForm::~SetupForm() {
  MainWindowClosing = true;
  slideshow_flag_.Cancel();
}

void SetupForm::OnLayoutReady() {
  SetWindowPos(GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  const HWND owner = GetHWND();
  nbase::ThreadRegistry::PostTaskToThread(kThreadUI, ToWeakCallback([this, owner] { CheckOsVersion(owner); }));
  BindRootHandler([this](ui::EventArgs* event) { return OnClicked(event); }, ui::kEventAll);
  edit_path_ = LookupControlAs<ui::RichEdit>(L"edit_path");
  progress_ = LookupControlAs<ui::Progress>(L"progress");
  progress_pos_ = LookupControlAs<ui::Label>(L"progress_pos");
  setup_ = LookupControlAs<ui::Button>(L"setup");
  image_list_ = LookupControlAs<ui::TabBox>(L"image_list");
  if (image_list_) image_list_->ShowTabPage(0);
  if (!folder_text_.empty() && edit_path_) edit_path_->WriteEditText(folder_text_);
}

void SetupForm::CheckOsVersion(HWND owner) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version) || version.dwMajorVersion > 5) return;
  PromptText box;
  box.title_id = L"STRING_TIPS";
  box.content = L"暂不支持xp系统";
  box.buttons = {{L"STRING_OK", false}};
  ShowPrompt(owner, box, [](int) { PostQuitMessage(0); });
}

bool SetupForm::OnClicked(ui::EventArgs* event) {
  if (!event || !event->sender) return true;
  const std::wstring& name = event->sender->Name();
  if (event->type == ui::kEventClick) {
    if (name == L"setup") {
      if (edit_path_ && !edit_path_->ReadEditText().empty()) StartInstall();
    } else if (name == L"custom_path") {
      ChooseFolder();
    } else if (name == L"btn_readme") {
      ShowLicence();
    } else if (name == L"closebtn") {
      PostCloseWithCode(kCloseByButton);
    } else if (name == L"btn_run") {
      CSetupData::start_run(std::wstring());
      PostCloseWithCode(kCloseForGood);
    }
  } else if (event->type == ui::kEventTextChange && name == L"edit_path") {
    ValidatePath();
  }
  return true;
}

void SetupForm::ValidatePath() {
  if (!edit_path_ || !setup_) return;
  const std::wstring text = CSetupData::NormalizeDirPath(edit_path_->ReadEditText());
  const double free_mb = GetFreeSpaceMB(text);
  // The reason ("安装路径不合法！" or "磁盘空间不足！") shows only as the button's state.
  setup_->SetInputEnabled(IsValidInstallPath(text) && free_mb >= kMinFreeSpaceMB);
}

void SetupForm::StartInstall() {
  // An installer without a payload could only destroy the installed client.
  if (!steps_->CheckPayload()) return;
  if (CSetupData::IsClientRunning()) {
    PromptText box;
    box.title_id = L"STRING_TIPS";
    box.content = L"检测到Pelaro正在运行，需要结束程序进行安装，单击“确认”结束程序。";
    box.buttons = {{L"STRING_OK", false}};
    ShowPrompt(GetHWND(), box, ToWeakCallback([this](int result) { OnKillPromptResult(result); }));
    return;
  }
  ValidatePath();
  if (!setup_ || !setup_->IsInputEnabled() || !edit_path_) return;
  std::wstring text = edit_path_->ReadEditText();
  if (text.empty()) return;
  text = CSetupData::NormalizeDirPath(text);
  KIT_LOG(nbase::LV_APP, kLogSource, 337, L"new_setup_path: %ls", text.c_str());
  if (!IsExistingFolder(text)) {
    SHCreateDirectoryExW(nullptr, text.c_str(), nullptr);
    if (!IsExistingFolder(text)) {
      PromptText box;
      box.content = L"创建目录：" + text + L" 失败，请更换目录";
      box.buttons = {{L"STRING_OK", false}};
      ShowPrompt(GetHWND(), box, nullptr);
      return;
    }
  }
  SetPage(kPageInstalling);
  CSetupData::ResolveInstallDir(text);
  installing_ = true;
  if (!MainWindowClosing) steps_->DeleteRegList();
  steps_->StartWorkerSteps();
}

void SetupForm::OnKillPromptResult(int result) {
  if (result != 1) {
    PostQuitMessage(0);
    return;
  }
  CSetupData::KillClientProcesses();
  Sleep(kWaitAfterKillMs);
  if (!CSetupData::IsClientRunning()) {
    StartInstall();
    return;
  }
  PromptText box;
  box.content = L"结束进程失败，请尝试手动退出 Pelaro 再安装";
  box.buttons = {{L"STRING_OK", false}};
  ShowPrompt(GetHWND(), box, nullptr);
}

void SetupForm::ChooseFolder() {
  const std::wstring initial = edit_path_ ? edit_path_->ReadEditText() : std::wstring();
  ShowFolderPrompt(GetHWND(), initial, L"请选择 Pelaro 安装的文件夹",
                   ToWeakCallback([this](bool ok, const std::wstring& path) { OnFolderChosen(ok, path); }));
}

void SetupForm::OnFolderChosen(bool ok, const std::wstring& path) {
  if (ok && edit_path_) edit_path_->WriteEditText(path);
}

void SetupForm::SetPage(int page) {
  ui::Control* close = LookupControl(L"closebtn");
  ui::Control* init = LookupControl(L"page_install_init");
  ui::Control* installing = LookupControl(L"page_installing");
  ui::Control* completed = LookupControl(L"page_install_completed");
  auto show = [](ui::Control* control, bool shown) {
    if (control) control->SetShown(shown);
  };
  switch (page) {
    case kPageInit:
      slideshow_flag_.Cancel();
      steps_->UpdateProgress(0);
      if (close) close->SetInputEnabled(true);
      show(init, true);
      show(installing, false);
      show(completed, false);
      break;
    case kPageInstalling:
      if (close) close->SetInputEnabled(false);
      show(init, false);
      show(installing, true);
      StartSlideshow();
      break;
    case kPageCompleted:
      slideshow_flag_.Cancel();
      if (close) close->SetInputEnabled(true);
      show(completed, true);
      show(installing, false);
      break;
    default:
      break;
  }
}

void SetupForm::StartSlideshow() {
  slideshow_flag_.Cancel();
  nbase::ThreadRegistry::PostRepeatingTask(slideshow_flag_.ToWeakCallback([this] { ShowNextSlide(); }),
                                           kSlidePeriod);
}

void SetupForm::ShowNextSlide() {
  if (!image_list_ || image_list_->PageCount() == 0) return;
  image_list_->ShowTabPage((image_list_->CurrentPage() + 1) % image_list_->PageCount());
}

void SetupForm::SetProgress(uint32_t value) {
  const uint32_t shown = value <= 100 ? value : 100;
  if (progress_) {
    progress_->SetProgressValue(shown);
    progress_->RedrawControl();
  }
  if (progress_pos_) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d%%", static_cast<int>(shown));
    progress_pos_->SetLabelText(text);
  }
}

void SetupForm::ShowExtractFailure(const std::wstring& tip) {
  PromptText box;
  box.content = tip + L"请重试！";
  box.buttons = {{L"STRING_OK", false}};
  ShowPrompt(GetHWND(), box, ToWeakCallback([this](int) { SetPage(kPageInit); }));
}

void SetupForm::OnInstallFinished(const std::wstring& /*text*/, int /*code*/) {
  installing_ = false;
  if (!MainWindowClosing) SetPage(kPageCompleted);
}

LRESULT SetupForm::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    PostCloseWithCode(kCloseByButton);
    return 0;
  }
  if (message == WM_CLOSE) {
    ui::Control* installing = LookupControl(L"page_installing");
    if (installing && installing->IsShown()) return 0;  // nothing closes the progress page
  }
  return MainFormBase::RouteWindowMessage(message, wparam, lparam);
}

LRESULT SetupForm::OnWmClose(UINT /*message*/, WPARAM wparam, LPARAM /*lparam*/, bool& handled) {
  handled = false;
  if (!installing_ || wparam != kCloseByButton) return 0;
  handled = true;
  // The close button posts its close twice (the kit's own handler and ours): one prompt.
  if (stop_prompt_open_) return 0;
  stop_prompt_open_ = true;
  PromptText box;
  box.title_id = L"STRING_TIPS";
  box.content = L"STRING_STOP_SETUP_TIP";
  box.content_is_id = true;
  box.buttons = {{L"STRING_SETUP_STOP", true}, {L"STRING_SETUP_AG", false}};
  ShowPrompt(nullptr, box, ToWeakCallback([this](int result) { OnStopConfirmResult(result); }));
  return 0;
}

void SetupForm::OnStopConfirmResult(int result) {
  stop_prompt_open_ = false;
  if (result == 1 && !MainWindowClosing) PostCloseWithCode(kCloseForGood);
}
