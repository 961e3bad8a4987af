// The main windows' base: the window registers the class "SetupForm" with the class style
// of the programs' windows, and its last message ends the UI loop, marks the main window
// as closing and deletes the object.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "base/thread/message_loop.h"
#include "frame/main_form.h"
#include "frame/main_thread.h"

extern std::function<void(bool)> g_on_start_window;

namespace {

class ProbeForm : public MainFormBase {
 public:
  explicit ProbeForm(bool* destroyed) : destroyed_(destroyed) {}
  ~ProbeForm() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

// Faults: the window class differs from the installer's main window ("SetupForm", style
// CS_VREDRAW|CS_HREDRAW|CS_DBLCLKS); closing the main window leaves the program running
// (the loop never quits), leaks the object, or leaves the worker steps unaware.
TEST(MainForm, LastMessageEndsTheUiLoopAndDeletesTheWindow) {
  bool destroyed = false;
  wchar_t class_name[64] = {};
  ULONG_PTR class_style = 0;
  MainWindowClosing = false;
  g_on_start_window = [&](bool) {
    auto* form = new ProbeForm(&destroyed);
    HWND hwnd = form->CreateNativeWindow(nullptr, L"probe", WS_POPUP, 0, false);
    ASSERT_NE(hwnd, nullptr);
    ::GetClassNameW(hwnd, class_name, 64);
    class_style = ::GetClassLongPtrW(hwnd, GCL_STYLE);
    form->PostCloseWithCode(1);
  };
  {
    MainThread main_thread(false);
    main_thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
  }
  g_on_start_window = nullptr;
  EXPECT_STREQ(class_name, L"SetupForm");
  EXPECT_EQ(class_style, 11u);
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(MainWindowClosing);
}

}  // namespace
