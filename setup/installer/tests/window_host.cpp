// Test host for the programs' windows: runs a UI thread registered as thread 1 (as the
// programs do), loads the skin (the embedded skin archive, as the programs do, or a skin
// folder), opens a scenario's windows and then follows commands that a test appends to a
// command file, one per line. What happens goes to an event file, one line per event.
//
//   setup_window_host.exe <event file> <command file> <skin folder | embedded> <scenario...>
// Scenarios:
//   msgbox <owner layout | -> <title> <content> <content is id 0|1> [button...]
//       a MsgForm over an owner window (class "TestOwner"); a button text starting with '*'
//       is highlighted. The first result ends the program 700 ms later.
//   idle <owner layout>    only the owner window; the commands do the rest.
// Commands: close <class> (a WM_CLOSE from outside), syscommand-close <class>,
//   minimise <class>, licence (ShowLicenceWindow), folder (a folder dialog over the owner),
//   runners (how many dialog runners the manager holds), quit.
// Events: "ready", "result <n> thread <id> owner-enabled <0|1>", "licence <hwnd>",
//   "folder <ok> thread <id> path <path>", "folder started <0|1>", "runners <n>",
//   "loop ended", "exit clean".
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/thread/framework_thread.h"
#include "base/thread/thread_registry.h"
#include "base/util/command_line.h"
#include "frame/setup_threads.h"
#include "frame/skin_archive.h"
#include "frame/skin_startup.h"
#include "host/event_file.h"
#include "modal_wnd/async_modal_runner.h"
#include "modal_wnd/file_dialog_ex.h"
#include "msgbox/msg_form.h"
#include "ui/ui.h"
#include "window/licence_form.h"

namespace {

using test_host::Log;

// A plain skinned window that stands in for a program's main window.
class TestOwner : public ui::WindowImplBase {
 public:
  explicit TestOwner(std::wstring layout) : layout_(std::move(layout)) {}
  std::wstring WindowClassName() const override { return L"TestOwner"; }
  std::wstring SkinFolder() const override { return L"form"; }
  std::wstring SkinFile() const override { return layout_; }
  void OnWindowGone(HWND hwnd) override {
    WindowImplBase::OnWindowGone(hwnd);
    delete this;
  }

 private:
  std::wstring layout_;
};

struct Options {
  std::wstring commands_path;
  std::wstring skin;
  std::vector<std::wstring> scenario;
};

class HostThread : public nbase::FrameworkThread {
 public:
  explicit HostThread(Options options) : FrameworkThread("MainThread"), options_(std::move(options)) {}
  ~HostThread() override { Stop(); }

 protected:
  void OnThreadInit() override {
    nbase::ThreadRegistry::RegisterCurrentThread(kThreadUI);
    if (options_.skin == L"embedded") {
      OpenSkinArchive(GetModuleHandleW(nullptr));
      StartKitSkin(L"res/");
    } else {
      ui::ResourceFiles::SetSkinArchive(nullptr);
      ui::GlobalManager::Startup(options_.skin);
    }
    RunScenario();
    PollCommands();
    Log(L"ready");
  }

  void OnThreadCleanup() override {
    CloseSkinArchive();
    ShutdownKitSkin();
    nbase::ThreadRegistry::SetCurrentThreadQuitMark();
    nbase::ThreadRegistry::UnregisterCurrentThread();
  }

 private:
  HWND OpenOwner(const std::wstring& layout) {
    if (layout == L"-") return nullptr;
    auto owner = std::make_unique<TestOwner>(layout);
    HWND hwnd = owner->CreateNativeWindow(nullptr, L"Owner", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, true);
    if (!hwnd) return nullptr;
    TestOwner* shown = owner.release();  // deletes itself after its last message
    shown->CentreOverOwner();
    shown->ShowNativeWindow();
    return hwnd;
  }

  void RunScenario() {
    const auto& s = options_.scenario;
    if (s.empty()) return;
    if (s[0] == L"msgbox" && s.size() >= 5) {
      owner_ = OpenOwner(s[1]);
      MsgForm* box = CreateMsgForm();
      box->title = s[2];
      box->SetContent(s[3], s[4] == L"1");
      for (size_t i = 5; i < s.size(); ++i) {
        bool highlighted = !s[i].empty() && s[i][0] == L'*';
        box->AddButton(highlighted ? s[i].substr(1) : s[i], highlighted);
      }
      HWND owner = owner_;
      box->ShowModal(owner, [owner](MsgBoxRet result) {
        Log(L"result " + std::to_wstring(result) + L" thread " +
            std::to_wstring(nbase::ThreadRegistry::CurrentThreadId()) + L" owner-enabled " +
            std::to_wstring(owner && IsWindowEnabled(owner) ? 1 : 0));
        static bool quitting = false;
        if (!quitting) {
          quitting = true;
          QuitSoon();
        }
      });
    } else if (s[0] == L"idle" && s.size() >= 2) {
      owner_ = OpenOwner(s[1]);
    }
  }

  // Ends the loop `delay` from now, and again every 500 ms after: a modal loop that runs at
  // that moment (a window being moved by a stray click) may take the quit message for itself.
  static void QuitSoon(std::chrono::milliseconds delay = std::chrono::milliseconds(700)) {
    nbase::ThreadRegistry::PostDelayedToCurrentLoop(
        [] {
          PostQuitMessage(0);
          QuitSoon(std::chrono::milliseconds(500));
        },
        delay);
  }

  void RunCommand(const std::wstring& line) {
    size_t space = line.find(L' ');
    std::wstring verb = line.substr(0, space);
    std::wstring arg = space == std::wstring::npos ? L"" : line.substr(space + 1);
    if (verb == L"close") {
      if (HWND w = FindWindowW(arg.c_str(), nullptr)) PostMessageW(w, WM_CLOSE, 7, 0);
    } else if (verb == L"syscommand-close") {
      if (HWND w = FindWindowW(arg.c_str(), nullptr)) PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (verb == L"minimise") {
      if (HWND w = FindWindowW(arg.c_str(), nullptr)) ShowWindow(w, SW_MINIMIZE);
    } else if (verb == L"quit") {
      PostQuitMessage(0);
    } else {
      RunExtraCommand(verb, arg);
    }
  }

  void RunExtraCommand(const std::wstring& verb, const std::wstring& arg) {
    if (verb == L"licence") {
      LicenceForm* viewer = ShowLicenceWindow();
      Log(L"licence " + std::to_wstring(reinterpret_cast<ULONG_PTR>(viewer ? viewer->GetHWND() : nullptr)));
    } else if (verb == L"folder") {
      auto* dialog = new CFileDialogEx();  // the runner owns it from the call below on
      dialog->SetOwner(owner_);
      dialog->SetTitle(L"\x8BF7\x9009\x62E9 Pelaro \x5B89\x88C5\x7684\x6587\x4EF6\x5939");
      dialog->SetInitialPath(arg);
      bool started = dialog->ShowFolderDialogAsync([](BOOL ok, const std::wstring& path) {
        Log(L"folder " + std::to_wstring(ok ? 1 : 0) + L" thread " +
            std::to_wstring(nbase::ThreadRegistry::CurrentThreadId()) + L" path " + path);
      });
      Log(L"folder started " + std::to_wstring(started ? 1 : 0));
    } else if (verb == L"runners") {
      Log(L"runners " + std::to_wstring(SharedRunnerManager()->RunnerCount()));
    }
  }

  // Runs the lines appended to the command file since the last look, every 100 ms.
  void PollCommands() {
    for (const std::string& line : NewCommandLines()) RunCommand(ui::Utf8ToWide(line));
    nbase::ThreadRegistry::PostDelayedToCurrentLoop([this] { PollCommands(); },
                                                    std::chrono::milliseconds(100));
  }

  // The complete, non-empty lines written to the command file since the last call.
  std::vector<std::string> NewCommandLines() {
    std::vector<std::string> lines;
    test_host::ScopedFile file(_wfopen(options_.commands_path.c_str(), L"rb"), fclose);
    if (!file) return lines;
    fseek(file.get(), static_cast<long>(commands_read_), SEEK_SET);
    char buffer[1024];
    std::string chunk;
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file.get())) > 0) chunk.append(buffer, n);
    size_t end = chunk.rfind('\n');
    if (end == std::string::npos) return lines;  // a line still being written waits
    commands_read_ += end + 1;
    size_t pos = 0;
    while (pos <= end) {
      size_t nl = chunk.find('\n', pos);
      std::string line = chunk.substr(pos, nl - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(std::move(line));
      pos = nl + 1;
    }
    return lines;
  }

  Options options_;
  HWND owner_ = nullptr;
  size_t commands_read_ = 0;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::wstring> args = nbase::ProcessCommandLineArgs();
  if (args.size() < 5) return 2;
  test_host::OpenEventFile(args[1]);
  Options options;
  options.commands_path = args[2];
  options.skin = args[3];
  options.scenario.assign(args.begin() + 4, args.end());
  {
    // Exit callbacks (the dialog runners' manager) run when this scope ends, after the loop.
    nbase::AtExitManager at_exit;
    {
      HostThread thread(std::move(options));
      thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
    }
    Log(L"loop ended");
  }
  Log(L"exit clean");
  test_host::CloseEventFile();
  return 0;
}
