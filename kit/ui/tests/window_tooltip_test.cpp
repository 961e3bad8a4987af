// Invariant: a kit window's tooltip control holds one tool, over the control under the mouse,
// with that control's tooltip text (a changed text from the next layout on), and none while
// the mouse is over a control without one or after that control is hidden. (That the text
// then shows after the system's delay is seen with real input in test_kit_windows.py.)
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/message_pump.h"
#include "ui/ui.h"
#include "ui/window/layout_builder.h"

namespace ui {
namespace {

class TipWindow : public WindowImplBase {
 public:
  std::wstring WindowClassName() const override { return L"KitTipWindow"; }
};

class WindowToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    ASSERT_TRUE(GlobalManager::Startup(temp));
    window_ = std::make_unique<TipWindow>();
    ASSERT_TRUE(window_->CreateNativeWindow(nullptr, L"tips", WS_POPUP, 0, false, RECT{0, 0, 300, 100}));
    std::wstring error;
    window_->SetRoot(LayoutBuilder::Build(R"(<Window><HBox>
        <Button name="save" width="60" height="30" tooltiptext="Save the picture"/>
        <Button name="plain" width="60" height="30"/>
        <Button name="undo" width="60" height="30" tooltiptext="Undo"/>
      </HBox></Window>)", nullptr, nullptr, &error));
    window_->ShowNativeWindow();
    ASSERT_TRUE(test_host::PumpMessagesUntil([this] { return window_->paint_stats().paints > 0; }));
  }
  void TearDown() override {
    if (window_->GetHWND()) DestroyWindow(window_->GetHWND());
    window_.reset();
    GlobalManager::Shutdown();
  }

  void MoveTo(const wchar_t* name) {
    const Rect r = window_->LookupControl(name)->Bounds();
    SendMessageW(window_->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5));
  }
  // The tooltip control's tools: their count, and the text and area of the first one.
  struct Tools {
    LRESULT count = 0;
    std::wstring text;
    RECT area{};
  };
  Tools ToolsNow() const {
    Tools tools;
    HWND tip = window_->tool_tip().Handle();
    if (!tip) return tools;
    tools.count = SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
    wchar_t text[80] = {};
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.lpszText = text;
    if (tools.count > 0 && SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info))) {
      tools.text = text;
      tools.area = info.rect;
    }
    return tools;
  }

  std::unique_ptr<TipWindow> window_;
};

TEST_F(WindowToolTipTest, OneToolFollowsTheControlUnderTheMouse) {
  struct Step {
    const wchar_t* over;
    LRESULT count;
    const wchar_t* text;
  } const steps[] = {
      {L"save", 1, L"Save the picture"}, {L"plain", 0, L""}, {L"undo", 1, L"Undo"}, {L"save", 1, L"Save the picture"},
  };
  // Faults: no tool for a control's text, a tool left behind over a control without one, or
  // one added per visit and never removed.
  for (const Step& step : steps) {
    MoveTo(step.over);
    const Tools tools = ToolsNow();
    EXPECT_EQ(tools.count, step.count) << WideToUtf8(step.over);
    EXPECT_EQ(tools.text, step.text) << WideToUtf8(step.over);
    EXPECT_EQ(window_->tool_tip().Text(), step.text);
    if (step.count) {
      const RECT want = window_->LookupControl(step.over)->Bounds().ToRECT();
      EXPECT_TRUE(EqualRect(&tools.area, &want)) << WideToUtf8(step.over);
    }
  }
  // The tooltip control is a popup of this window.
  HWND tip = window_->tool_tip().Handle();
  wchar_t cls[64] = {};
  GetClassNameW(tip, cls, 64);
  EXPECT_STREQ(cls, TOOLTIPS_CLASSW);
  EXPECT_EQ(GetWindow(tip, GW_OWNER), window_->GetHWND());
  // Fault: a text that changes over the same area kept as it was (the tool made anew only
  // for a new area). The window takes the new text when it next lays out.
  Control* save = window_->LookupControl(L"save");
  save->ApplyAttribute(L"tooltiptext", L"Save as");
  save->ArrangeAgain();
  test_host::PumpMessagesFor(50);
  EXPECT_EQ(ToolsNow().text, L"Save as");
  EXPECT_EQ(window_->tool_tip().Text(), L"Save as");
  // Fault: the tool of a control that is hidden under the mouse kept (its text would show
  // over whatever now lies there).
  window_->LookupControl(L"save")->SetShown(false);
  test_host::PumpMessagesFor(50);
  EXPECT_EQ(ToolsNow().count, 0);
  EXPECT_EQ(window_->tool_tip().Text(), L"");
}

}  // namespace
}  // namespace ui
