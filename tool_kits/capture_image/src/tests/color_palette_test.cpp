// The tool-options strip built from the shipped skin through the capture window's factory:
// - after set-up it answers the first colour, width 1, blur width 10, blur level 5 and font
//   index 3, with "color1" chosen and no select event raised;
// - choosing a block changes exactly what the drawing surface reads next;
// - each tool shows the parts it uses; missing parts are skipped;
// - a swatch paints its square inset by one pixel and, while chosen, a white frame of a
//   2-pixel pen, with its state images between the two; a new colour releases the brush of
//   the old one.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture_tool.h"
#include "capture_wnd.h"
#include "skin_host.h"
#include "ui/control/box.h"
#include "ui/control/combo.h"
#include "ui/control/label.h"
#include "ui/control/progress.h"
#include "ui_color_palette.h"

namespace {

class ColorPaletteTest : public capture_test::SkinTest {
 protected:
  // The palette as the capture window makes it, appended to a toolbar box of a shown kit
  // window; `adjust` may change the strip's layout before the palette looks for its controls.
  CColorPalette* Build(const std::function<void(ui::Box* strip)>& adjust = nullptr) {
    host_ = std::make_unique<capture_test::WindowHost>(
        R"(<Window><VBox name="toolbar_button" width="574" height="auto"/></Window>)", 600, 100);
    auto owned = std::make_unique<CColorPalette>();
    CColorPalette* palette = owned.get();
    palette->InitPalette(&CaptureWindow::CreateCaptureControl, true);
    host_->Find<ui::Box>(L"toolbar_button")->AddChild(owned.release());
    host_->window().BindRootHandler([this](ui::EventArgs* event) {
      if (event->type == ui::kEventSelect) selects_.push_back(event->sender->Name());
      return true;
    });
    EXPECT_NE(palette->PaletteRoot(), nullptr) << "the shipped layout did not build";
    if (adjust) adjust(dynamic_cast<ui::Box*>(palette->PaletteRoot()));
    palette->InitPaletteControls();
    return palette;
  }

  template <typename T>
  T* Find(const wchar_t* name) {
    return host_->Find<T>(name);
  }

  std::unique_ptr<capture_test::WindowHost> host_;
  std::vector<std::wstring> selects_;
};

TEST_F(ColorPaletteTest, ShippedLayoutStartsWithFirstColourAndThinnestBrush) {
  CColorPalette* palette = Build();
  // Faults: the factory not making the block classes, "color_palette1" misread or its
  // channels swapped, the slider left at the layout's value, or "color1" chosen with an event.
  EXPECT_EQ(palette->GetColor(), 0x000026FFu);
  EXPECT_EQ(palette->GetColorString(), L"color_palette1");
  EXPECT_EQ(palette->GetBrushWidth(), 1);
  EXPECT_EQ(palette->GetBlurBrushWidth(), 10);
  EXPECT_EQ(palette->GetBlurLevel(), 5);
  EXPECT_EQ(palette->GetFontIndex(), 3);
  EXPECT_TRUE(Find<CColorBlock>(L"color1")->IsChosen());
  EXPECT_TRUE(Find<CBrushBlock>(L"brush1")->IsChosen());
  EXPECT_TRUE(selects_.empty()) << "a select event ran for " << ui::WideToUtf8(selects_.front());
  EXPECT_FALSE(Find<ui::Control>(L"range_box")->IsShown());
}

TEST_F(ColorPaletteTest, ChoosingABlockChangesWhatTheSurfaceReads) {
  CColorPalette* palette = Build();
  // Fault: a handler bound to the wrong block, widths swapped, or a colour kept from before.
  struct Case {
    const wchar_t* block;
    COLORREF colour;
    const wchar_t* colour_string;
    int width;
    int blur_width;
  } cases[] = {
      {L"brush3", 0x000026FF, L"color_palette1", 8, 30},  {L"color9", 0x00FFFFFF, L"color_palette9", 8, 30},
      {L"brush2", 0x00FFFFFF, L"color_palette9", 4, 20},  {L"color4", 0x00FFB400, L"color_palette4", 4, 20},
      {L"color6", 0x00000000, L"color_palette6", 4, 20},  {L"brush1", 0x00000000, L"color_palette6", 1, 10},
  };
  for (const Case& c : cases) {
    Find<ui::Option>(c.block)->Activate();  // what a click on the block does
    EXPECT_EQ(palette->GetColor(), c.colour) << ui::WideToUtf8(c.block);
    EXPECT_EQ(palette->GetColorString(), c.colour_string) << ui::WideToUtf8(c.block);
    EXPECT_EQ(palette->GetBrushWidth(), c.width) << ui::WideToUtf8(c.block);
    EXPECT_EQ(palette->GetBlurBrushWidth(), c.blur_width) << ui::WideToUtf8(c.block);
  }
  // One colour and one width are chosen at a time.
  EXPECT_FALSE(Find<CColorBlock>(L"color1")->IsChosen());
  EXPECT_FALSE(Find<CColorBlock>(L"color4")->IsChosen());
  EXPECT_TRUE(Find<CColorBlock>(L"color6")->IsChosen());
  EXPECT_FALSE(Find<CBrushBlock>(L"brush3")->IsChosen());
}

TEST_F(ColorPaletteTest, BlurLevelIsTheSliderTruncated) {
  CColorPalette* palette = Build();
  auto* range = Find<ui::Progress>(L"range");
  // Fault: rounding instead of truncating.
  range->SetProgressValue(7.9);
  EXPECT_EQ(palette->GetBlurLevel(), 7);
  range->SetProgressValue(10);
  EXPECT_EQ(palette->GetBlurLevel(), 10);
  // Fault: a layout without the slider crashing or answering 0.
  range->Parent()->RemoveChild(range);
  EXPECT_EQ(palette->GetBlurLevel(), 1);
}

TEST_F(ColorPaletteTest, FontComboNamesFontsByIndex) {
  // A strip with a font-size combo whose items name fonts of "global.xml" by index (sizes
  // 12, 13, 14, 16, 20, 26), and two that do not.
  const wchar_t* names[] = {L"0", L"1", L"2", L"3", L"5", L"12", L"x12", L" 4abc"};
  CColorPalette* palette = Build([&names](ui::Box* strip) {
    auto* combo = new ui::Combo();
    combo->SetName(L"font_size_combo");
    for (const wchar_t* name : names) {
      auto* item = new ui::Label();
      item->SetName(name);
      item->SetLabelText(L"?");
      combo->AddItem(item);
    }
    strip->AddChild(combo);
  });
  auto* combo = Find<ui::Combo>(L"font_size_combo");
  // Faults: the fourth item not made current, or item texts not taken from the font table.
  EXPECT_EQ(combo->CurrentIndex(), 3);
  EXPECT_EQ(palette->GetFontIndex(), 3);
  struct Case {
    int index;
    int font_index;
    const wchar_t* text;
  } cases[] = {{0, 0, L"12"}, {3, 3, L"16"}, {4, 5, L"26"}, {5, 12, L"?"}, {6, 0, L"12"}, {7, 4, L"20"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(combo->SetCurrentIndex(c.index));
    EXPECT_EQ(palette->GetFontIndex(), c.font_index) << c.index;
    EXPECT_EQ(dynamic_cast<ui::Label*>(combo->ItemAt(c.index))->LabelText(), c.text) << c.index;
  }
  combo->SetCurrentIndex(-1);
  EXPECT_EQ(palette->GetFontIndex(), 3);
}

TEST_F(ColorPaletteTest, EachToolShowsThePartsItUses) {
  // Two optional parts the shipped layout lacks, to see all four switches.
  CColorPalette* palette = Build([](ui::Box* strip) {
    for (const wchar_t* name : {L"brush_width_box", L"font_size_box"}) {
      auto* part = new ui::Box();
      part->SetName(name);
      strip->AddChild(part);
    }
  });
  struct Case {
    int tool;
    bool widths, font, range, colours;
  } cases[] = {
      {kToolRectangle, true, false, false, true}, {kToolEllipse, true, false, false, true},
      {kToolLine, true, false, false, true},      {kToolArrow, true, false, false, true},
      {kToolText, false, true, false, true},      {kToolBrush, true, false, false, true},
      {kToolMosaic, true, false, true, false},    {kToolGauss, true, false, true, false},
  };
  for (const Case& c : cases) {
    palette->ShowPartsForTool(c.tool);
    EXPECT_EQ(Find<ui::Control>(L"brush_width_box")->IsShown(), c.widths) << c.tool;
    EXPECT_EQ(Find<ui::Control>(L"font_size_box")->IsShown(), c.font) << c.tool;
    EXPECT_EQ(Find<ui::Control>(L"range_box")->IsShown(), c.range) << c.tool;
    EXPECT_EQ(Find<ui::Control>(L"color_block")->IsShown(), c.colours) << c.tool;
    // The shipped brush blocks lie outside "brush_width_box": always shown with the strip.
    EXPECT_TRUE(Find<ui::Control>(L"brush3")->IsShownInTree()) << c.tool;
  }
}

TEST_F(ColorPaletteTest, MissingPartsAreSkipped) {
  // A strip whose layout never came (no skin file), outside any window: every question has
  // its default answer.
  CColorPalette palette;
  palette.InitPaletteControls();  // not in a window: nothing to find
  palette.ShowPartsForTool(kToolText);
  EXPECT_EQ(palette.PaletteRoot(), nullptr);
  EXPECT_EQ(palette.GetBlurLevel(), 1);
  EXPECT_EQ(palette.GetFontIndex(), 3);
  EXPECT_EQ(palette.GetColor(), 0u);
  EXPECT_EQ(palette.GetBrushWidth(), 1);
  EXPECT_EQ(palette.GetBlurBrushWidth(), 10);
}

TEST_F(ColorPaletteTest, BlockAttributes) {
  // Fault: widths refused for trailing text, or a colour's alpha kept in the COLORREF.
  CBrushBlock brush;
  brush.ApplyAttribute(L"brush_width", L" 12px");
  brush.ApplyAttribute(L"brush_width2", L"-3");
  brush.ApplyAttribute(L"brush_paint_width", L"x");
  EXPECT_EQ(brush.GetBrushWidth(), 12);
  EXPECT_EQ(brush.GetBrushWidth2(), -3);
  EXPECT_EQ(brush.GetBrushPaintWidth(), 0);
  brush.ApplyAttribute(L"group", L"brush");
  EXPECT_EQ(brush.Group(), L"brush");

  CColorBlock block;
  EXPECT_EQ(block.FillBrush(), nullptr);
  block.ApplyAttribute(L"color", L"#80112233");
  EXPECT_EQ(block.GetColor(), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(block.GetColorString(), L"#80112233");
}

TEST_F(ColorPaletteTest, ANewColourReleasesTheOldBrush) {
  // Fault: every "color" applied creating a brush and forgetting the one before.
  CColorBlock block;
  block.ApplyAttribute(L"color", L"color_palette3");
  HBRUSH first = block.FillBrush();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
  block.ApplyAttribute(L"color", L"#123456");
  EXPECT_EQ(GetObjectType(first), 0u) << "the first colour's brush still exists";
  EXPECT_EQ(GetObjectType(block.FillBrush()), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(block.GetColor(), RGB(0x12, 0x34, 0x56));
}

TEST_F(ColorPaletteTest, SwatchPaintsInsetSquareAndFrameWhileChosen) {
  // The swatch painted as its box paints it in a window: clipped to its own rectangle.
  ui::Box box;
  auto owned = std::make_unique<CColorBlock>();
  CColorBlock* block = owned.get();
  box.AddChild(owned.release());
  block->ApplyAttribute(L"color", L"color_palette1");  // 0xff2600
  box.PlaceAt(ui::Rect{0, 0, 40, 40});
  block->PlaceAt(ui::Rect{10, 10, 28, 28});
  auto paint = [&box, block](bool chosen) {
    auto buffer = std::make_unique<capture_test::BackBuffer>(40, 40);
    block->SetChosen(chosen, false);
    buffer->Paint(&box);
    return buffer;
  };
  constexpr uint32_t kRed = 0xFF2600;
  constexpr uint32_t kWhite = 0xFFFFFF;
  // Unchosen: only the square from 11 to 26; the block's outermost pixels stay untouched.
  auto plain = paint(false);
  for (int i = 11; i <= 26; ++i) {
    EXPECT_EQ(plain->At(i, 11), kRed) << i;
    EXPECT_EQ(plain->At(26, i), kRed) << i;
    EXPECT_EQ(plain->At(i, 10), 0u) << i;
    EXPECT_EQ(plain->At(27, i), 0u) << i;
  }
  // Chosen: a 2-pixel pen along the block's edge. GDI leaves out the right and bottom edge, so
  // the frame lies on rows and columns 9-10 and 26-27; the clip keeps 10, 26 and 27, over the
  // square's outer pixels.
  auto chosen = paint(true);
  for (int i = 10; i <= 27; ++i) {
    for (int at : {10, 26, 27}) {
      EXPECT_EQ(chosen->At(i, at), kWhite) << i << "," << at;
      EXPECT_EQ(chosen->At(at, i), kWhite) << at << "," << i;
    }
    EXPECT_EQ(chosen->At(i, 9), 0u) << i;
    EXPECT_EQ(chosen->At(9, i), 0u) << i;
  }
  for (int i = 11; i <= 25; ++i) {
    EXPECT_EQ(chosen->At(i, 11), kRed) << i;
    EXPECT_EQ(chosen->At(25, i), kRed) << i;
  }
}

TEST_F(ColorPaletteTest, SkinImagesMarkTheWhiteSwatchAndTheChoice) {
  // The white swatch with the shipped skin's state images (as its "swatch" class gives them),
  // on a dark plate. Fault: the images painted under the square, where it hides them: then a
  // chosen white swatch is a plain white square like the others.
  ui::Box box;
  box.SetBackgroundColour(0xFF333333);
  auto owned = std::make_unique<CColorBlock>();
  CColorBlock* block = owned.get();
  box.AddChild(owned.release());
  block->ApplyAttribute(L"color", L"color_palette9");
  block->ApplyAttribute(L"normalimage", L"capture_image/color_block.png");
  block->ApplyAttribute(L"selectednormalimage", L"capture_image/color_block_sel.png");
  box.PlaceAt(ui::Rect{0, 0, 40, 40});
  block->PlaceAt(ui::Rect{10, 10, 28, 28});
  constexpr uint32_t kPlate = 0x333333, kWhite = 0xFFFFFF, kOutline = 0x8C8C8C, kRing = 0x1E1E1E;
  struct Case {
    bool chosen;
    int x;
    uint32_t colour;
  } const cases[] = {
      // Unchosen: the plate, the grey outline on the square's edge, the white square.
      {false, 9, kPlate}, {false, 10, kPlate}, {false, 11, kOutline}, {false, 18, kWhite}, {false, 26, kOutline},
      // Chosen: the white frame, the dark ring inside it, the white square.
      {true, 9, kPlate}, {true, 10, kWhite}, {true, 11, kRing}, {true, 18, kWhite}, {true, 25, kRing},
      {true, 26, kWhite}, {true, 27, kWhite},
  };
  for (const Case& c : cases) {
    capture_test::BackBuffer buffer(40, 40);
    block->SetChosen(c.chosen, false);
    buffer.Paint(&box);
    EXPECT_EQ(buffer.At(c.x, 19), c.colour) << (c.chosen ? "chosen" : "unchosen") << " at x " << c.x;
  }
}

}  // namespace
