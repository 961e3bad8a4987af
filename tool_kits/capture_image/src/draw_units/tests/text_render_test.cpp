// Invariant: a committed text draws its string word-wrapped inside its rectangle in its
// colour and in the font its index names in the kit's global font table; an uncommitted one
// is a one-pixel dotted frame in its colour.
#include <gtest/gtest.h>

#include <memory>

#include "canvas.h"
#include "draw_units/draw_unit_text.h"
#include "ui/core/global_manager.h"

namespace {

constexpr RECT kClip = {0, 0, 299, 199};
constexpr COLORREF kPurple = RGB(161, 0, 255);

class TextRenderTest : public RenderTest {
 protected:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    // Index 0 small, 1 large; the rest of the table is the units' default index 3.
    ASSERT_TRUE(ui::GlobalManager::LoadGlobalSkinText(
        "<Global><Font id=\"0\" name=\"Tahoma\" size=\"10\"/><Font id=\"1\" name=\"Tahoma\" size=\"40\"/>"
        "<Font id=\"2\" name=\"Tahoma\" size=\"12\"/><Font id=\"3\" name=\"Tahoma\" size=\"16\"/></Global>"));
  }

  static std::unique_ptr<DrawUnitText> Committed(const std::wstring& text, int font_index,
                                                  RECT box = {20, 20, 280, 180}) {
    auto unit = std::make_unique<DrawUnitText>(box.left, box.top, kClip, true);
    unit->SetEndPoint(box.right, box.bottom);
    unit->set_color(kPurple);
    unit->set_text(text);
    unit->set_font_index(font_index);
    return unit;
  }
};

TEST_F(TextRenderTest, DrawsTheTextInItsColourInsideItsRectangle) {
  Canvas canvas(300, 200);
  auto unit = Committed(L"Meeting at nine, room four, bring the draft and the figures", 1, RECT{20, 20, 180, 190});
  EXPECT_TRUE(unit->RenderUnit(canvas.dc(), nullptr, false, false));
  const RECT box = canvas.PaintedBox();
  EXPECT_GT(canvas.CountOf(kPurple), 100);
  EXPECT_GE(box.left, 20) << box;
  EXPECT_GE(box.top, 20) << box;
  EXPECT_LE(box.right, 180) << box << " wrapped inside the width";
  EXPECT_GT(box.bottom - box.top, 80) << box << " several lines of a 40-pixel font";
}

TEST_F(TextRenderTest, TakesTheFontAtItsIndex) {
  // Faults: the index ignored (every text in one size), an index outside the table crashing.
  auto height_with = [&](int index) {
    Canvas canvas(300, 200);
    Committed(L"Hello", index)->RenderUnit(canvas.dc(), nullptr, false, false);
    const RECT box = canvas.PaintedBox();
    return box.bottom - box.top;
  };
  const int small = height_with(0), large = height_with(1);
  EXPECT_GT(small, 3);
  EXPECT_GT(large, small * 2) << small << " vs " << large;
  EXPECT_GT(height_with(99), 3) << "an index outside the table draws in the default font";
  EXPECT_GT(height_with(-1), 3);
}

TEST_F(TextRenderTest, EmptyTextDrawsNothing) {
  Canvas canvas(300, 200);
  Committed(L"", 3)->RenderUnit(canvas.dc(), nullptr, false, false);
  EXPECT_TRUE(canvas.IsBlank());
}

TEST_F(TextRenderTest, UncommittedTextIsADottedFrame) {
  // Faults: a solid or wide frame, the caller's pen, a filled inside.
  Canvas canvas(300, 200);
  DrawUnitText frame(40, 30, kClip, false);
  frame.SetEndPoint(240, 150);
  frame.set_color(kPurple);
  frame.set_pen_width(6);
  frame.RenderUnit(canvas.dc(), nullptr, false, false);
  EXPECT_EQ(canvas.PaintedBox(), (RECT{40, 30, 240, 150}));
  int on_top = 0;
  for (int x = 40; x < 240; ++x) on_top += canvas.At(x, 30) == kPurple;
  EXPECT_GT(on_top, 50);
  EXPECT_LT(on_top, 160) << "dotted, not solid";
  for (int y = 31; y < 149; ++y) ASSERT_EQ(canvas.At(41, y), Canvas::kWhite) << "one pixel wide, at " << y;
  EXPECT_EQ(canvas.CountOf(kPurple), canvas.width() * canvas.height() - canvas.CountOf(Canvas::kWhite));
}

}  // namespace
