// Invariant: a window whose creation fails stays with its creator: the kit does not hand it
// to OnWindowGone (where self-owning windows delete themselves), so the creator's owner
// frees it exactly once.
#include <gtest/gtest.h>

#include <memory>

#include "ui/ui.h"

namespace ui {
namespace {

// Refuses its own creation; counts the calls that would end it.
class RefusingWindow : public WindowImplBase {
 public:
  RefusingWindow(int* gone, int* destroyed) : gone_(gone), destroyed_(destroyed) {}
  ~RefusingWindow() override { ++*destroyed_; }
  std::wstring WindowClassName() const override { return L"KitRefusingWindow"; }
  std::wstring SkinFolder() const override { return L""; }
  std::wstring SkinFile() const override { return L"none.xml"; }

  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_NCCREATE) return FALSE;
    return WindowImplBase::RouteWindowMessage(message, wparam, lparam);
  }
  void OnWindowGone(HWND hwnd) override {
    WindowImplBase::OnWindowGone(hwnd);
    ++*gone_;
    delete this;
  }

 private:
  int* gone_;
  int* destroyed_;
};

TEST(WindowCreation, FailedCreationLeavesTheWindowWithItsCreator) {
  // Fault: the window deletes itself during the failed creation and its creator, which
  // still holds it, deletes it a second time.
  int gone = 0;
  int destroyed = 0;
  {
    auto window = std::make_unique<RefusingWindow>(&gone, &destroyed);
    EXPECT_EQ(window->CreateNativeWindow(nullptr, L"refused", WS_POPUP, 0, false), nullptr);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace ui
