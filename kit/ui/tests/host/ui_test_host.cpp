// A small program that opens one kit window from a skin folder, so the kit can be driven
// with real input without the installer. It writes what happens to an event file, one
// line per event, and reacts to a few buttons of the test layout so tests can reach the
// control operations:
//   ui_test_host.exe <skin root> <layout folder> <layout file> <event file> [plain]
//   "plain": a window that is not layered (WM_PAINT path); default layered.
// Event lines: "event <kind> <control name>" (click, select, unselect, text and value
// changes), "close <wParam>", "gone".
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/util/command_line.h"
#include "host/event_file.h"
#include "ui/ui.h"

namespace {

using test_host::Log;

class DemoWindow : public ui::WindowImplBase {
 public:
  DemoWindow(std::wstring folder, std::wstring file) : folder_(std::move(folder)), file_(std::move(file)) {}

  std::wstring WindowClassName() const override { return L"KitDemoWindow"; }
  UINT WindowClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
  std::wstring SkinFolder() const override { return folder_; }
  std::wstring SkinFile() const override { return file_; }

  void OnLayoutReady() override {
    BindRootHandler([this](ui::EventArgs* args) { return OnEvent(args); });
    Log(L"ready");
  }

  // The check box "keep_open" makes the window refuse to close (the handled flag).
  LRESULT OnWmClose(UINT, WPARAM wparam, LPARAM, bool& handled) override {
    Log(L"close " + std::to_wstring(wparam));
    auto* keep = LookupControlAs<ui::CheckBox>(L"keep_open");
    handled = keep && keep->IsChosen();
    if (handled) Log(L"close refused");
    return 0;
  }

  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
      PostCloseWithCode(1);
      return 0;
    }
    return WindowImplBase::RouteWindowMessage(message, wparam, lparam);
  }

  void OnWindowGone(HWND hwnd) override {
    WindowImplBase::OnWindowGone(hwnd);
    Log(L"gone");
    PostQuitMessage(0);
    delete this;
  }

 private:
  bool OnEvent(ui::EventArgs* args) {
    std::wstring name = args->sender ? args->sender->Name() : L"";
    if (args->type == ui::kEventClick || args->type == ui::kEventSelect || args->type == ui::kEventUnSelect ||
        args->type == ui::kEventTextChange || args->type == ui::kEventValueChange) {
      Log(L"event " + std::to_wstring(args->type) + L" " + name);
    }
    if (args->type == ui::kEventClick) Act(name);
    return true;
  }

  void Act(const std::wstring& name) {
    auto* edit = LookupControlAs<ui::RichEdit>(L"edit_main");
    if (name == L"do_progress") {
      if (auto* bar = LookupControlAs<ui::Progress>(L"progress")) bar->SetProgressValue(bar->ProgressValue() + 25);
    } else if (name == L"do_tab") {
      if (auto* tabs = LookupControlAs<ui::TabBox>(L"tabs")) tabs->ShowTabPage((tabs->CurrentPage() + 1) % tabs->PageCount());
    } else if (name == L"do_hide") {
      if (auto* target = LookupControl(L"hide_target")) target->SetShown(!target->IsShown());
    } else if (name == L"do_disable") {
      if (auto* target = LookupControl(L"disable_target")) target->SetInputEnabled(!target->IsInputEnabled());
    } else if (name == L"do_label") {
      auto* label = LookupControlAs<ui::Label>(L"label_target");
      if (label && edit) label->SetLabelText(edit->ReadEditText());
    } else if (name == L"do_write") {
      if (edit) edit->WriteEditText(L"written by code");
    } else if (name == L"do_lookup") {
      Log(std::wstring(L"lookup missing ") + (LookupControl(L"no_such_control") ? L"found" : L"null"));
    }
  }

  std::wstring folder_;
  std::wstring file_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::wstring> args = nbase::ProcessCommandLineArgs();
  if (args.size() < 5) return 2;
  test_host::OpenEventFile(args[4]);
  bool layered = !(args.size() > 5 && args[5] == L"plain");
  if (!ui::GlobalManager::Startup(args[1])) return 3;
  // The window deletes itself once it is gone; until it exists, this owns it.
  auto window = std::make_unique<DemoWindow>(args[2], args[3]);
  if (!window->CreateNativeWindow(nullptr, L"", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION, 0, layered)) {
    return 4;
  }
  DemoWindow* shown = window.release();
  shown->CentreOverOwner();
  shown->ShowNativeWindow();
  SetForegroundWindow(shown->GetHWND());
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ui::GlobalManager::Shutdown();
  test_host::CloseEventFile();
  return 0;
}
