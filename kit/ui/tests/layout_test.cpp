// Invariant: a layout file becomes the control tree it describes, and boxes place their
// children by fixed, automatic and stretched sizes, margins, padding, alignment and gaps.
#include <gtest/gtest.h>

#include "ui/ui.h"
#include "ui/window/layout_builder.h"

namespace ui {
namespace {

class LayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(GlobalManager::StartGdiplus());
    GlobalManager::LoadGlobalSkinText(R"(<Global>
      <Font id="0" name="Tahoma" size="12"/>
      <Class name="wide" value="width=&quot;120&quot;"/>
    </Global>)");
  }

  std::unique_ptr<Control> Build(const std::string& xml, WindowLayoutInfo* info = nullptr,
                                 LayoutBuilder::Factory factory = nullptr) {
    std::wstring error;
    auto root = LayoutBuilder::Build(xml, factory, info, &error);
    EXPECT_TRUE(root) << WideToUtf8(error);
    if (root) root->PlaceAt(Rect{0, 0, 400, 300});
    return root;
  }

  static Rect At(Control* root, const wchar_t* name) {
    Control* c = root->FindByName(name);
    EXPECT_NE(c, nullptr) << WideToUtf8(name);
    return c ? c->Bounds() : Rect{};
  }
};

TEST_F(LayoutTest, WindowAttributesAndRoot) {
  // Fault: the window's size, caption band or shadow flag lost, or a definition element
  // taken for the root control.
  WindowLayoutInfo info;
  auto root = Build(R"(<Window size="456,207" caption="0,0,0,40" shadowattached="false" text="T">
      <Class name="local" value="height=&quot;7&quot;"/>
      <VBox name="root"/>
    </Window>)",
                    &info);
  EXPECT_EQ(info.size.cx, 456);
  EXPECT_EQ(info.size.cy, 207);
  EXPECT_EQ(info.caption.bottom, 40);
  EXPECT_FALSE(info.shadow_attached);
  EXPECT_EQ(info.title, L"T");
  EXPECT_EQ(root->Name(), L"root");
  EXPECT_EQ(root->TagName(), L"VBox");
}

TEST_F(LayoutTest, RowSharesWidthAfterFixedAndMargins) {
  // Faults: margins or gaps not subtracted, stretched children not sharing what is left,
  // hidden children taking space, cross-axis alignment ignored.
  auto root = Build(R"(<Window size="400,300"><HBox padding="10,10,10,10" childmargin="5">
      <Control name="fixed" width="100" height="20" margin="3,0,7,0" valign="center"/>
      <Control name="s1"/>
      <Control name="hidden" width="50" visible="false"/>
      <Control name="s2" height="30" valign="bottom"/>
    </HBox></Window>)");
  // 380 inner: 100 + 3 + 7 fixed, two gaps of 5 -> 260 left for two stretched children.
  EXPECT_EQ(At(root.get(), L"fixed"), (Rect{13, 140, 113, 160}));
  EXPECT_EQ(At(root.get(), L"s1"), (Rect{125, 10, 255, 290}));
  EXPECT_EQ(At(root.get(), L"s2"), (Rect{260, 260, 390, 290}));
}

TEST_F(LayoutTest, ColumnAndOverlayPlacement) {
  // Faults: a column not stacking, or absolute placement by margin and alignment wrong
  // (the close button at the top right, the button centred at the bottom).
  auto root = Build(R"(<Window><Box>
      <VBox name="col" width="200" height="100">
        <Control name="a" height="30"/>
        <Control name="b" height="stretch" margin="0,4,0,0"/>
        <Control name="c" height="20" width="50" halign="right"/>
      </VBox>
      <Button name="closebtn" width="20" height="20" halign="right" margin="0,11,11,0"/>
      <Button name="bottom" width="160" height="40" halign="center" valign="bottom" margin="0,0,0,48"/>
    </Box></Window>)");
  EXPECT_EQ(At(root.get(), L"a"), (Rect{0, 0, 200, 30}));
  EXPECT_EQ(At(root.get(), L"b"), (Rect{0, 34, 200, 80}));
  EXPECT_EQ(At(root.get(), L"c"), (Rect{150, 80, 200, 100}));
  EXPECT_EQ(At(root.get(), L"closebtn"), (Rect{369, 11, 389, 31}));
  EXPECT_EQ(At(root.get(), L"bottom"), (Rect{120, 212, 280, 252}));
}

TEST_F(LayoutTest, AutomaticSizesFollowText) {
  // Faults: an automatic label not as wide as its text, a multi-line label of fixed width
  // not growing in height when its text wraps.
  auto root = Build(R"(<Window><VBox>
      <Label name="short" text="Hi" width="auto" height="auto"/>
      <Label name="long" width="auto" height="auto" text="Hi there, a longer text"/>
      <Label name="wrap" width="60" height="auto" singleline="false"
             text="one two three four five six seven eight"/>
    </VBox></Window>)");
  Rect s = At(root.get(), L"short");
  Rect l = At(root.get(), L"long");
  Rect w = At(root.get(), L"wrap");
  EXPECT_GT(s.Width(), 0);
  EXPECT_GT(l.Width(), s.Width() * 3);
  EXPECT_EQ(s.Height(), l.Height());
  EXPECT_EQ(w.Width(), 60);
  EXPECT_GE(w.Height(), s.Height() * 3);
}

TEST_F(LayoutTest, ClassesDefaultsTabsAndFactories) {
  // Faults: a window-local class not overriding a global one, an attribute written after
  // class= not winning, the tab box showing every page, the custom factory not asked, an
  // unknown tag breaking the layout.
  int asked = 0;
  auto factory = [&asked](const std::wstring& tag) -> Control* {
    ++asked;
    return tag == L"Special" ? new Label() : nullptr;
  };
  auto root = Build(R"(<Window>
      <Class name="wide" value="width=&quot;77&quot;"/>
      <VBox>
        <Control name="local" class="wide" height="5"/>
        <Control name="override" class="wide" width="33" height="5"/>
        <TabBox name="tabs" selectedid="1" height="50">
          <Control name="p0"/><Control name="p1"/><Control name="p2"/>
        </TabBox>
        <Special name="special" height="10"/>
        <Mystery name="mystery" height="10"/>
      </VBox></Window>)",
                    nullptr, factory);
  EXPECT_EQ(At(root.get(), L"local").Width(), 77);
  EXPECT_EQ(At(root.get(), L"override").Width(), 33);
  auto* tabs = dynamic_cast<TabBox*>(root->FindByName(L"tabs"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->CurrentPage(), 1);
  EXPECT_FALSE(root->FindByName(L"p0")->IsShown());
  EXPECT_TRUE(root->FindByName(L"p1")->IsShown());
  EXPECT_FALSE(tabs->ShowTabPage(3));
  EXPECT_TRUE(tabs->ShowTabPage(2));
  EXPECT_TRUE(root->FindByName(L"p2")->IsShown());
  EXPECT_FALSE(root->FindByName(L"p1")->IsShown());
  EXPECT_NE(dynamic_cast<Label*>(root->FindByName(L"special")), nullptr);
  EXPECT_EQ(root->FindByName(L"mystery")->TagName(), L"Control");
  EXPECT_GE(asked, 9);  // every element was offered to the factory first
  EXPECT_EQ(root->FindByName(L"nothing"), nullptr);
}

TEST_F(LayoutTest, BadLayoutsGiveAClearError) {
  // Fault: a broken layout crashing the kit or yielding a half-built tree.
  for (const char* xml : {"<Window><VBox>", "", "<Window size=\"1,1\"></Window>"}) {
    std::wstring error;
    EXPECT_EQ(LayoutBuilder::Build(xml, nullptr, nullptr, &error), nullptr) << xml;
    EXPECT_FALSE(error.empty()) << xml;
  }
}

TEST_F(LayoutTest, OptionsOfAGroupExcludeEachOtherWithoutAWindow) {
  // Fault: choosing a check box by code raising events when told not to.
  auto root = Build(R"(<Window><VBox><CheckBox name="c" height="10"/></VBox></Window>)");
  auto* check = dynamic_cast<CheckBox*>(root->FindByName(L"c"));
  ASSERT_NE(check, nullptr);
  int events = 0;
  check->AttachEvent(kEventAll, [&events](EventArgs*) {
    ++events;
    return true;
  });
  check->SetChosen(true, false);
  EXPECT_TRUE(check->IsChosen());
  EXPECT_EQ(events, 0);
  check->SetChosen(false, true);
  EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace ui
