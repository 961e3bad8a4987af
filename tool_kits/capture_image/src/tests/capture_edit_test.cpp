// Invariants of the drawing surface, in a kit window over the shipped skin:
// - the text tool opens a box only for a frame larger than 5 pixels both ways, with the
//   palette's colour and the keyboard focus, and one box gives at most one text unit however
//   often it is committed or loses the focus; the box leaves the layout by a later task;
// - the cursor over the selection follows the tool and, for the blur tools, the stroke width;
// - the snapshot and the blurred copy are dropped by every step that changes the units or the
//   clip, and a blurred copy holds every unit drawn before the stroke that paints with it;
//   the blur's work memory is the surface's, for its life;
// - a send or save draws from the picture it is given, never from the screen's caches, and
//   reports a mosaic or blur stroke it could not draw instead of leaving it in the clear; at
//   every capture scale its picture hides at least what the screen showed hidden and takes
//   no pixel from outside the selection;
// - a committed text shows every line typed, its frame grown downward, then upward within the
//   selection; a text taller than the selection shows what its box showed;
// - a stroke in progress keeps the pieces already painted across repaints;
// - the surface's destructor leaves the text boxes to the layout.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw_units/capture_scale.h"
#include "draw_units/draw_units.h"
#include "filters/work_memory.h"
#include "screen_grab.h"
#include "skin_host.h"
#include "ui/control/box.h"
#include "ui_capture_edit.h"

namespace {

using capture_test::BackBuffer;
using capture_test::PixelsOf;
using capture_test::WindowHost;

constexpr RECT kClip = {20, 20, 419, 259};
constexpr RECT kNoToolbar = {0, 0, 0, 0};

const char kLayout[] = R"(<Window size="640,480">
  <VBox>
    <Box name="surface_box" height="300">
      <CaptureEdit name="capture_edit"/>
    </Box>
    <VBox name="toolbar_button" width="574" height="auto"/>
    <Button name="elsewhere" width="40" height="20" keyboard="true"/>
  </VBox>
</Window>)";

// A picture whose every pixel differs from its neighbours (a mosaic or blur of it shows none
// of its own pixels).
uint32_t Noise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h & 0xFFFFFF;
}
uint32_t White(int, int) { return 0xFFFFFF; }
uint32_t Grey(int, int) { return 0x808080; }

// The tool-options strip as the surface reads it, set by each test.
struct TestPalette {
  COLORREF GetColor() const { return color; }
  std::wstring GetColorString() const { return color_string; }
  int GetBrushWidth() const { return brush_width; }
  int GetBlurBrushWidth() const { return blur_brush_width; }
  int GetBlurLevel() const { return blur_level; }
  int GetFontIndex() const { return font_index; }

  COLORREF color = RGB(0x1E, 0x90, 0x3C);
  std::wstring color_string = L"#FF1E903C";
  int brush_width = 1;
  int blur_brush_width = 10;
  int blur_level = 5;
  int font_index = 4;
};

class CaptureEditTest : public capture_test::SkinTest {
 protected:
  void SetUp() override {
    host_ = std::make_unique<WindowHost>(kLayout, 640, 480);
    edit_ = host_->Find<CCaptureEdit>(L"capture_edit");
    ASSERT_NE(edit_, nullptr);
    edit_->SetClipRect(kClip);
  }
  void TearDown() override {
    SetWorkMemoryLimitForTesting(0);
    host_.reset();
  }

  TestPalette* AttachPalette() {
    edit_->SetPalette(&palette_);
    return &palette_;
  }
  void Draw(int tool, POINT from, POINT to) { Stroke(tool, {from, to}); }
  // A unit drawn through `points` as the mouse would give them.
  void Stroke(int tool, const std::vector<POINT>& points) {
    edit_->SetTool(tool);
    edit_->BeginUnit(points.front());
    for (size_t i = 1; i < points.size(); ++i) edit_->TrackMouse(points[i], kNoToolbar);
    edit_->EndUnit(points.back());
  }
  CCaptureTextEdit* OpenBox(POINT from, POINT to, const std::wstring& text) {
    Draw(kToolText, from, to);
    CCaptureTextEdit* box = edit_->CurrentTextBox();
    if (box) box->WriteEditText(text);
    return box;
  }
  size_t UnitCount() const { return edit_->history().units().size(); }

  TestPalette palette_;  // outlives the host's surface
  std::unique_ptr<WindowHost> host_;
  CCaptureEdit* edit_ = nullptr;
};

TEST_F(CaptureEditTest, TextBoxOpensOnlyForFramesLargerThanFivePixels) {
  // Faults: the size rule off by one or tested on one axis only, a box on a reversed drag
  // with an inverted frame, the dotted placeholder kept as a unit.
  TestPalette* palette = AttachPalette();
  struct Case {
    POINT from, to;
    bool opens;
  } const cases[] = {
      {{100, 100}, {105, 140}, false}, {{100, 100}, {140, 105}, false}, {{100, 100}, {105, 105}, false},
      {{100, 100}, {106, 106}, true},  {{106, 146}, {100, 100}, true},
  };
  for (const Case& c : cases) {
    edit_->ResetEdit();
    Draw(kToolText, c.from, c.to);
    CCaptureTextEdit* box = edit_->CurrentTextBox();
    EXPECT_EQ(box != nullptr, c.opens) << c.to.x << "," << c.to.y;
    EXPECT_EQ(UnitCount(), 0u);
    EXPECT_EQ(edit_->current_unit(), nullptr);
    EXPECT_FALSE(edit_->IsDrawing());
    if (!box) continue;
    const RECT frame = box->frame();
    EXPECT_EQ(frame.left, std::min(c.from.x, c.to.x));
    EXPECT_EQ(frame.bottom, std::max(c.from.y, c.to.y));
    EXPECT_EQ(box->frame_color(), palette->GetColor());
    EXPECT_EQ(box->Parent(), edit_->Parent());
    EXPECT_EQ(host_->window().FocusedControl(), box);
  }
}

TEST_F(CaptureEditTest, OneTextBoxGivesOneUnit) {
  // Faults: the box left open after its commit, so that the focus it loses when the surface
  // takes the focus, a later send's commit or a second focus change each add the text again;
  // the box destroyed inside its own focus handler; an empty box adding an empty unit.
  TestPalette* palette = AttachPalette();
  ui::Box* parent = edit_->Parent();
  const size_t children = parent->ChildCount();
  CCaptureTextEdit* box = OpenBox({100, 100}, {300, 160}, L"hello");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(parent->ChildCount(), children + 1);

  host_->Find<ui::Control>(L"elsewhere")->TakeFocus();  // the box's own handler commits
  ASSERT_EQ(UnitCount(), 1u);
  EXPECT_EQ(edit_->CurrentTextBox(), nullptr);
  EXPECT_FALSE(box->IsShown());
  EXPECT_FALSE(box->HasCommitCallback());
  edit_->CommitText();  // what a send does next
  box->TakeFocus();
  host_->Find<ui::Control>(L"elsewhere")->TakeFocus();
  EXPECT_EQ(UnitCount(), 1u);

  auto* text = dynamic_cast<const DrawUnitText*>(edit_->history().units()[0].get());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->committed());
  EXPECT_EQ(text->text(), L"hello");
  EXPECT_EQ(text->start_point().x, 100);
  EXPECT_EQ(text->end_point().y, 160);
  EXPECT_EQ(text->color(), palette->GetColor());
  EXPECT_EQ(text->font_index(), palette->GetFontIndex());

  EXPECT_TRUE(host_->PumpUntil([&] { return parent->ChildCount() == children; })) << "the box leaves the layout";

  ASSERT_NE(OpenBox({100, 100}, {300, 160}, L""), nullptr);
  edit_->CommitText();
  EXPECT_EQ(UnitCount(), 1u) << "an empty box adds nothing";
  EXPECT_EQ(host_->window().FocusedControl(), edit_);
}

TEST_F(CaptureEditTest, NewBoxFinishesTheOpenOne) {
  // Fault: the first box left bound while a second one opens, so that its later focus loss
  // commits the second box's text under the first box's frame.
  ASSERT_NE(OpenBox({100, 100}, {300, 160}, L"first"), nullptr);
  CCaptureTextEdit* second = OpenBox({100, 180}, {300, 240}, L"second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(UnitCount(), 1u);
  host_->Find<ui::Control>(L"elsewhere")->TakeFocus();
  ASSERT_EQ(UnitCount(), 2u);
  auto* text = dynamic_cast<const DrawUnitText*>(edit_->history().units()[1].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), L"second");
  EXPECT_EQ(text->start_point().y, 180);
}

TEST_F(CaptureEditTest, CursorFollowsToolAndBlurWidth) {
  // Faults: the blur cursor not following the width, an arrow inside the selection, the
  // I-beam outside the open box, a cursor file read again on every move.
  TestPalette* palette = AttachPalette();
  auto cursor_width = [] {
    ICONINFO info{};
    if (!GetIconInfo(GetCursor(), &info)) return -1;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return static_cast<int>(bitmap.bmWidth);
  };
  const POINT inside{200, 200};
  // The shipped images are as wide as the strokes they stand for (10, 20 and 30).
  struct Width {
    int blur_width;
    int image_width;
  } const widths[] = {{20, 20}, {30, 30}, {10, 10}, {4, 10}, {25, 20}, {40, 20}};
  edit_->SetTool(kToolMosaic);
  for (const Width& w : widths) {
    palette->blur_brush_width = w.blur_width;
    edit_->TrackMouse(inside, kNoToolbar);
    EXPECT_EQ(cursor_width(), w.image_width) << w.blur_width;
    const HCURSOR first = GetCursor();
    edit_->SetTool(kToolGauss);
    edit_->TrackMouse(inside, kNoToolbar);
    EXPECT_EQ(GetCursor(), first) << "loaded once, kept";
    edit_->SetTool(kToolMosaic);
  }

  struct Case {
    int tool;
    POINT at;
    RECT toolbar;
    int cursor;
  } const cases[] = {
      {kToolMosaic, {10, 10}, kNoToolbar, 32512},     {kToolRectangle, inside, kNoToolbar, 32515},
      {kToolNone, inside, kNoToolbar, 32515},         {kToolText, inside, kNoToolbar, 32515},
      {kToolRectangle, {419, 259}, kNoToolbar, 32512},  // right and bottom lie outside
  };
  for (const Case& c : cases) {
    edit_->SetTool(c.tool);
    edit_->TrackMouse(c.at, c.toolbar);
    EXPECT_EQ(edit_->last_cursor(), c.cursor) << c.tool << " at " << c.at.x;
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(c.cursor)));
  }
  ASSERT_NE(OpenBox({100, 100}, {300, 160}, L""), nullptr);
  edit_->TrackMouse({150, 120}, kNoToolbar);
  EXPECT_EQ(edit_->last_cursor(), 32513) << "over the open box";
  edit_->TrackMouse({150, 200}, kNoToolbar);
  EXPECT_EQ(edit_->last_cursor(), 32515);
  edit_->TrackMouse({150, 200}, RECT{100, 180, 400, 220});
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW)) << "over the toolbar";
}

TEST_F(CaptureEditTest, PenWidthComesFromThePaletteWithItsFloors) {
  // A unit's pen is the palette's brush width, at least 1, for the plain tools; the blur
  // brush width, at least 10, for a mosaic or blur stroke whose level is above 0. Faults: a
  // floor missing or swapped, the blur width taken for the plain brush, or the level ignored.
  TestPalette* palette = AttachPalette();
  struct Case {
    int tool;
    int blur_level;
    int brush_width;
    int blur_width;
    int pen;
  } const cases[] = {
      {kToolRectangle, 5, 0, 30, 1},   {kToolRectangle, 5, -4, 30, 1}, {kToolLine, 5, 1, 30, 1},
      {kToolArrow, 5, 8, 4, 8},        {kToolBrush, 5, 4, 30, 4},      {kToolMosaic, 5, 8, 4, 10},
      {kToolMosaic, 5, 8, 10, 10},     {kToolGauss, 5, 8, 30, 30},     {kToolGauss, 1, 8, 0, 10},
      {kToolMosaic, 0, 8, 30, 8},      {kToolGauss, 0, 0, 30, 1},
  };
  for (const Case& c : cases) {
    palette->blur_level = c.blur_level;
    palette->brush_width = c.brush_width;
    palette->blur_brush_width = c.blur_width;
    Draw(c.tool, {100, 100}, {160, 150});
    ASSERT_FALSE(edit_->history().units().empty());
    EXPECT_EQ(edit_->history().units().back()->pen_width(), c.pen)
        << "tool " << c.tool << ", level " << c.blur_level << ", widths " << c.brush_width << "/" << c.blur_width;
  }
}

TEST_F(CaptureEditTest, MovesStayInsideTheSelectionAndResetEndsAll) {
  // Faults: a unit stretched beyond the selection, a reset that leaves a unit in progress or
  // drawing state, an undone unit surviving the reset.
  Draw(kToolRectangle, {50, 50}, {60, 60});
  Draw(kToolLine, {50, 50}, {70, 60});
  edit_->Undo();
  edit_->SetTool(kToolRectangle);
  edit_->BeginUnit({100, 100});
  edit_->TrackMouse({1000, -50}, kNoToolbar);
  ASSERT_NE(edit_->current_unit(), nullptr);
  EXPECT_EQ(edit_->current_unit()->end_point().x, kClip.right);
  EXPECT_EQ(edit_->current_unit()->end_point().y, kClip.top);
  ASSERT_NE(OpenBox({100, 100}, {300, 160}, L"x"), nullptr);
  edit_->SetTool(kToolBrush);
  edit_->BeginUnit({100, 100});
  ui::Box* parent = edit_->Parent();
  const size_t children = parent->ChildCount();

  edit_->ResetEdit();
  EXPECT_FALSE(edit_->IsDrawing());
  EXPECT_EQ(edit_->current_unit(), nullptr);
  EXPECT_TRUE(edit_->history().units().empty());
  EXPECT_TRUE(edit_->history().undone().empty());
  EXPECT_EQ(edit_->Tool(), kToolNone);
  EXPECT_EQ(edit_->CurrentTextBox(), nullptr);
  EXPECT_EQ(parent->ChildCount(), children - 1) << "the open box is gone";
}

TEST_F(CaptureEditTest, CachesAreDroppedByEveryChange) {
  // Fault: a step that changes the units or the clip leaving a snapshot or blurred copy of
  // the old picture, which the next repaint (or stroke) would show.
  struct Step {
    const char* name;
    std::function<void(CCaptureEdit*)> change;
    bool drops;
  };
  const Step steps[] = {
      {"EndUnit", [](CCaptureEdit* e) { e->EndUnit({200, 120}); }, true},
      {"CommitText", [](CCaptureEdit* e) { e->CommitText(); }, true},
      {"Undo", [](CCaptureEdit* e) { e->Undo(); }, true},
      {"Redo", [](CCaptureEdit* e) { e->Redo(); }, true},
      {"ResetEdit", [](CCaptureEdit* e) { e->ResetEdit(); }, true},
      {"SetClipRect other", [](CCaptureEdit* e) { e->SetClipRect(RECT{20, 20, 418, 259}); }, true},
      {"SetClipRect same", [](CCaptureEdit* e) { e->SetClipRect(kClip); }, false},
      {"TrackMouse", [](CCaptureEdit* e) { e->TrackMouse({220, 120}, kNoToolbar); }, false},
  };
  for (const Step& step : steps) {
    TearDown();
    SetUp();
    // A committed mosaic stroke, an undone rectangle, an open box with text and a mosaic
    // stroke in progress: after a paint both caches exist.
    Draw(kToolMosaic, {100, 100}, {150, 100});
    Draw(kToolRectangle, {50, 50}, {90, 90});
    edit_->Undo();
    ASSERT_NE(OpenBox({60, 150}, {200, 200}, L"text"), nullptr);
    edit_->SetTool(kToolMosaic);
    edit_->BeginUnit({200, 100});
    BackBuffer screen(640, 480);
    screen.Fill(Noise);
    screen.Paint(edit_);
    ASSERT_TRUE(edit_->has_snapshot()) << step.name;
    ASSERT_TRUE(edit_->has_blurred_copy()) << step.name;

    step.change(edit_);
    EXPECT_EQ(!edit_->has_snapshot(), step.drops) << step.name;
    EXPECT_EQ(!edit_->has_blurred_copy(), step.drops) << step.name;
  }
}

TEST_F(CaptureEditTest, BlurredCopyHoldsTheUnitsDrawnBefore) {
  // Fault: the copy a mosaic stroke paints with made before the units drawn earlier (the
  // stroke would show the picture without the rectangle under it).
  TestPalette* palette = AttachPalette();
  palette->color = RGB(0, 0, 0);
  palette->brush_width = 8;
  palette->blur_brush_width = 30;
  Draw(kToolRectangle, {100, 60}, {300, 200});
  Draw(kToolMosaic, {60, 130}, {140, 130});  // across the rectangle's left side
  BackBuffer screen(640, 480);
  screen.Fill(White);
  screen.Paint(edit_);
  int grey = 0;
  for (int x = 80; x < 125; ++x) {
    const uint32_t p = screen.At(x, 130);
    grey += p != 0xFFFFFF && p != 0x000000;
  }
  EXPECT_GT(grey, 10) << "blocks across the side mix black and white";
}

TEST_F(CaptureEditTest, BlurStrokesReuseTheSurfacesWorkMemory) {
  // Faults: a stroke's blurred copy, or the send's, blurred in fresh work memory (each pays
  // for touching it again), the surface's memory outliving the surface.
  TestPalette* palette = AttachPalette();
  BackBuffer screen(640, 480);
  screen.Fill(Noise);
  Draw(kToolGauss, {100, 100}, {200, 100});
  screen.Paint(edit_);
  ASSERT_TRUE(edit_->has_blurred_copy());
  const uint64_t allocations = WorkMemoryAllocations();

  palette->blur_level = 2;  // a copy of another level
  Draw(kToolGauss, {100, 150}, {200, 150});
  screen.Paint(edit_);
  edit_->Undo();  // drops the copies
  Draw(kToolGauss, {100, 200}, {200, 200});
  screen.Paint(edit_);
  BackBuffer picture(640, 480);
  picture.Fill(Noise);
  ASSERT_TRUE(edit_->DrawAll(picture.dc(), false));
  EXPECT_EQ(WorkMemoryAllocations(), allocations);

  host_.reset();
  ResetWorkMemoryPeak();
  EXPECT_EQ(WorkMemoryPeak(), 0u) << "released with the surface";
}

TEST_F(CaptureEditTest, SendDrawsFromThePictureItIsGiven) {
  // Fault: a send at scale 100 putting back the screen's snapshot (which holds the window's
  // back buffer: selection frame, handles, toolbar) or painting with the screen's blurred
  // copy, instead of drawing the units onto the picture that is sent.
  Draw(kToolRectangle, {100, 60}, {300, 200});
  Draw(kToolMosaic, {60, 230}, {200, 230});
  BackBuffer screen(640, 480);
  screen.Fill(Noise);
  screen.Paint(edit_);
  ASSERT_TRUE(edit_->has_snapshot());

  BackBuffer picture(640, 480);
  picture.Fill(Grey);
  ASSERT_TRUE(edit_->DrawAll(picture.dc(), false));
  EXPECT_EQ(picture.At(30, 30), 0x808080u) << "inside the clip, away from the units";
  EXPECT_EQ(picture.At(100, 100), 0xE60013u) << "the rectangle, in the default colour";
  EXPECT_EQ(picture.At(130, 230), 0x808080u) << "the mosaic of a grey picture is grey";
  EXPECT_TRUE(edit_->has_snapshot()) << "the screen's caches stay the screen's";
}

TEST_F(CaptureEditTest, SendShowsNoPixelUnderAMosaicOrBlurStroke) {
  // Faults: a stroke painted with a copy of the clear picture, or not at all.
  AttachPalette();  // strokes 10 pixels wide
  for (int tool : {kToolMosaic, kToolGauss}) {
    edit_->ResetEdit();
    Draw(tool, {100, 150}, {300, 150});
    BackBuffer picture(640, 480);
    picture.Fill(Noise);
    ASSERT_TRUE(edit_->DrawAll(picture.dc(), false)) << tool;
    int clear = 0;
    for (int y = 147; y <= 153; ++y)
      for (int x = 100; x <= 300; ++x) clear += picture.At(x, y) == Noise(x, y);
    EXPECT_EQ(clear, 0) << tool;
  }
}

TEST_F(CaptureEditTest, ScaledSendPaintsWithACopyOfTheScaledSelection) {
  // Fault: a send at a capture scale above 100 painting a stroke with a copy of the unscaled
  // selection's extent: beyond it the stroke's texture repeats the picture from the origin.
  AttachPalette();
  SetCaptureScale(150);  // the selection 20..419 covers 30..628 of the grab
  Draw(kToolMosaic, {300, 150}, {400, 150});
  BackBuffer picture(700, 450);
  picture.Fill([](int x, int) -> uint32_t { return x < 420 ? 0x000000 : 0xFFFFFF; });
  const bool drawn = edit_->DrawAll(picture.dc(), true);
  SetCaptureScale(100);
  ASSERT_TRUE(drawn);
  int dark = 0;
  for (int x = 460; x <= 590; ++x) dark += picture.At(x, 225) != 0xFFFFFF;
  EXPECT_EQ(dark, 0) << "the mosaic of a white area is white";
}

// The device picture of a scaled send: inside the selection's device pixels dark noise (red
// below 0x40), outside bright red noise, so a pixel taken from outside shows by its red.
struct ScaledPicture {
  static bool Outside(uint32_t p) { return (p >> 16) >= 0xE0; }
  uint32_t At(int x, int y) const {
    const bool inside = x >= device.left && x <= device.right && y >= device.top && y <= device.bottom;
    return inside ? Noise(x, y) & 0x3FFFFF : 0xFF0000 | (Noise(x, y) & 0xFFFF);
  }
  RECT device;
};

TEST_F(CaptureEditTest, ScaledSendHidesWhatTheScreenHides) {
  // Faults: at a capture scale above 100, the blurred copies and the mosaic rectangle ending
  // at the scaled right and bottom (R x s / 100) while the crop spans (R - L + 1) x s / 100
  // from the scaled left: the crop's last columns and rows get the copy's pixels wrapped round
  // from its column 0 or row 0 (clear pixels from outside the selection); blur strokes,
  // mosaic blocks and blur radii not scaled, so the outer part of a band that the screen
  // showed hidden goes out clear.
  TestPalette* palette = AttachPalette();
  // One stroke along every edge of the selection, and back.
  std::vector<POINT> around;
  for (int x = kClip.left; x <= kClip.right; x += 20) around.push_back({x, kClip.top});
  for (int y = kClip.top; y <= kClip.bottom; y += 20) around.push_back({kClip.right, y});
  for (int x = kClip.right; x >= kClip.left; x -= 20) around.push_back({x, kClip.bottom});
  for (int y = kClip.bottom; y >= kClip.top; y -= 20) around.push_back({kClip.left, y});
  around.push_back({kClip.right, kClip.bottom});
  struct Case {
    int tool, blur_width, level;
  } const strokes[] = {{kToolMosaic, 10, 5}, {kToolMosaic, 30, 10}, {kToolGauss, 20, 5}, {kToolGauss, 10, 2}};
  for (int scale : {125, 150, 200}) {
    for (const Case& c : strokes) {
      const std::string label = std::to_string(scale) + " tool " + std::to_string(c.tool) + " width " +
                                std::to_string(c.blur_width) + " level " + std::to_string(c.level);
      edit_->ResetEdit();
      palette->blur_brush_width = c.blur_width;
      palette->blur_level = c.level;
      Stroke(c.tool, around);

      SetCaptureScale(scale);
      ScaledPicture device{ScaleSelection(kClip)};
      SetCaptureScale(100);
      // What the screen shows: the device picture at the window's client pixels, and the
      // stroke painted there; the screen magnifies each client pixel to scale / 100.
      auto client_of = [scale](int device_coordinate) { return device_coordinate * 100 / scale; };
      BackBuffer screen(640, 480);
      std::vector<uint32_t> shown(640 * 480);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) shown[y * 640 + x] = device.At(x * scale / 100, y * scale / 100);
      screen.Fill([&shown](int x, int y) { return shown[y * 640 + x]; });
      screen.Paint(edit_);

      // What is sent: the window's crop of the grab at the scale.
      SetCaptureScale(scale);
      const int width = 640 * scale / 100, height = 480 * scale / 100;
      ScreenGrab grab = GrabScreen(0, 0, width, height);
      ASSERT_TRUE(grab.bitmap);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) grab.pixels[y * width + x] = device.At(x, y);
      const RECT& d = device.device;
      const int w = d.right - d.left + 1, h = d.bottom - d.top + 1;
      nbase::win::ScopedBitmap crop =
          CropBitmap(grab.bitmap.get(), d.left, d.top, w, h, [this](HDC dc) { return edit_->DrawAll(dc, true); });
      SetCaptureScale(100);
      ASSERT_TRUE(crop) << label;
      const std::vector<uint32_t> sent = PixelsOf(crop.get(), w, h);

      int clear = 0, from_outside = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint32_t p = sent[y * w + x];
          const int cx = client_of(d.left + x), cy = client_of(d.top + y);
          const bool hidden_on_screen = screen.At(cx, cy) != shown[cy * 640 + cx];
          clear += hidden_on_screen && p == device.At(d.left + x, d.top + y);
          from_outside += ScaledPicture::Outside(p);
        }
      }
      EXPECT_EQ(clear, 0) << label << ": pixels hidden on the screen, clear in the picture";
      EXPECT_EQ(from_outside, 0) << label << ": pixels from outside the selection";
    }
  }
}

TEST_F(CaptureEditTest, SendFailsWhenAStrokeCannotBeRebuilt) {
  // Fault: a mosaic or blur stroke whose copy cannot be made (the blur's memory refused, a
  // DIB too large to make) drawn as nothing while the send goes on with the clear picture.
  Draw(kToolRectangle, {100, 60}, {300, 200});
  Draw(kToolGauss, {100, 150}, {300, 150});
  BackBuffer picture(640, 480);
  SetWorkMemoryLimitForTesting(1);
  EXPECT_FALSE(edit_->DrawAll(picture.dc(), false));
  SetWorkMemoryLimitForTesting(0);
  EXPECT_TRUE(edit_->DrawAll(picture.dc(), false));

  edit_->ResetEdit();
  edit_->SetClipRect(RECT{0, 0, 70000, 70000});  // 19.6 GB: no DIB holds it
  Draw(kToolMosaic, {100, 150}, {300, 150});
  EXPECT_FALSE(edit_->DrawAll(picture.dc(), false));
  edit_->ResetEdit();
  Draw(kToolRectangle, {100, 60}, {300, 200});
  EXPECT_TRUE(edit_->DrawAll(picture.dc(), false)) << "nothing there needs a copy";
}

// The rows of `picture` between `top` and `bottom` (exclusive) with ink between `left` and
// `right`, as bands: each line of text is one band, apart from the next.
std::vector<std::pair<int, int>> InkBands(const BackBuffer& picture, int left, int right, int top, int bottom) {
  std::vector<std::pair<int, int>> bands;
  for (int y = top; y < bottom; ++y) {
    bool inked = false;
    for (int x = left; x <= right && !inked; ++x) inked = picture.At(x, y) != 0xFFFFFF;
    if (!inked) continue;
    if (!bands.empty() && bands.back().second == y - 1) bands.back().second = y;
    else bands.push_back({y, y});
  }
  return bands;
}

TEST_F(CaptureEditTest, CommittedTextShowsEveryLineTyped) {
  // Faults: the committed unit kept at the box's frame (the box scrolled while the text grew,
  // but the picture shows only the lines that fit the frame whole), or grown only downward:
  // near the selection's bottom it still loses the last lines.
  TestPalette* palette = AttachPalette();
  palette->color = RGB(0, 0, 0);
  struct Case {
    POINT from, to;
    const wchar_t* where;
  } const cases[] = {
      {{100, 100}, {240, 150}, L"room below: grows down"},
      {{100, 210}, {240, 225}, L"no room below: moves up"},
      {{100, kClip.bottom - 40}, {240, kClip.bottom}, L"at the bottom: moves up"},
  };
  for (const Case& c : cases) {
    edit_->ResetEdit();
    ASSERT_NE(OpenBox(c.from, c.to, L"one\ntwo\nthree\nfour"), nullptr);
    edit_->CommitText();
    ASSERT_EQ(UnitCount(), 1u);
    const DrawUnit& unit = *edit_->history().units()[0];
    EXPECT_EQ(unit.start_point().x, c.from.x) << c.where;
    EXPECT_EQ(unit.end_point().x, c.to.x) << c.where;
    EXPECT_GE(unit.start_point().y, kClip.top) << c.where;
    EXPECT_LE(unit.end_point().y, kClip.bottom) << c.where;

    BackBuffer picture(640, 480);
    picture.Fill(White);
    ASSERT_TRUE(edit_->DrawAll(picture.dc(), false));
    EXPECT_EQ(InkBands(picture, c.from.x, c.to.x, 0, 480).size(), 4u) << c.where;
  }
}

TEST_F(CaptureEditTest, TextTallerThanTheSelectionIsSentAsTheBoxShowedIt) {
  // Fault: a text with more lines than the selection holds drawn from its first line (what
  // the box had scrolled away) instead of the lines the box showed, or beyond its frame.
  TestPalette* palette = AttachPalette();
  palette->color = RGB(0, 0, 0);
  const POINT from{100, 200}, to{240, 250};
  CCaptureTextEdit* box = OpenBox(from, to, L"");
  ASSERT_NE(box, nullptr);
  host_->PumpFor(50);  // the box is laid out: it scrolls to the caret from now on
  // Wide lines first, then more narrow ones than the box shows: the box shows narrow ones.
  std::wstring text;
  for (int line = 1; line <= 20; ++line) {
    if (line > 1) text += L'\n';
    text += line <= 15 ? L"wwwwwwww" : L"i";
  }
  box->WriteEditText(text);
  const int box_scroll = box->ScrollOffset();
  ASSERT_GT(box_scroll, 0) << "the box scrolled to its last line";
  edit_->CommitText();
  ASSERT_EQ(UnitCount(), 1u);
  const auto& unit = static_cast<const DrawUnitText&>(*edit_->history().units()[0]);
  EXPECT_EQ(unit.start_point().y, from.y);
  EXPECT_EQ(unit.end_point().y, to.y);
  EXPECT_EQ(unit.scroll(), box_scroll);

  BackBuffer picture(640, 480);
  picture.Fill(White);
  ASSERT_TRUE(edit_->DrawAll(picture.dc(), false));
  EXPECT_TRUE(InkBands(picture, from.x, to.x, 0, from.y).empty()) << "nothing above the frame";
  EXPECT_TRUE(InkBands(picture, from.x, to.x, to.y, 480).empty()) << "nothing below the frame";
  const auto shown = InkBands(picture, from.x, to.x, from.y, to.y);
  EXPECT_GE(shown.size(), 2u);
  // Only the narrow last lines: no band reaches far to the right.
  EXPECT_TRUE(InkBands(picture, from.x + 30, to.x, from.y, to.y).empty());
}

TEST_F(CaptureEditTest, StrokeInProgressKeepsItsPaintedPiecesAcrossRepaints) {
  // Fault: the snapshot not rebuilt after a repaint that painted pieces of the stroke in
  // progress: the next repaint puts back the picture without them and draws only the new
  // pieces, so the start of the stroke vanishes from the screen while it is drawn.
  TestPalette* palette = AttachPalette();
  palette->brush_width = 4;
  const uint32_t ink = 0x1E903C;  // the palette's colour as 0xRRGGBB
  for (int tool : {kToolBrush, kToolMosaic}) {
    edit_->ResetEdit();
    edit_->SetTool(tool);
    edit_->BeginUnit({100, 100});
    edit_->TrackMouse({200, 100}, kNoToolbar);
    BackBuffer screen(640, 480);
    screen.Fill(Noise);
    screen.Paint(edit_);
    EXPECT_TRUE(edit_->has_snapshot()) << tool;
    auto stroked = [&](int x, int y) {
      return tool == kToolBrush ? screen.At(x, y) == ink : screen.At(x, y) != Noise(x, y);
    };
    EXPECT_TRUE(stroked(150, 100)) << tool;
    edit_->TrackMouse({200, 200}, kNoToolbar);
    screen.Fill(Noise);  // the kit paints the background under the surface first
    screen.Paint(edit_);
    EXPECT_TRUE(stroked(150, 100)) << tool << ": the first piece";
    EXPECT_TRUE(stroked(200, 150)) << tool << ": the new piece";
  }
}

TEST_F(CaptureEditTest, DestroyedSurfaceLeavesTheTextBoxToTheLayout) {
  // Faults: the surface's destructor removing a box its parent owns (while the parent may be
  // destroying its children), or the box's callback reaching the destroyed surface.
  CCaptureTextEdit* box = OpenBox({100, 100}, {300, 160}, L"text");
  ASSERT_NE(box, nullptr);
  ui::Box* parent = edit_->Parent();
  ASSERT_TRUE(parent->RemoveChild(edit_));
  edit_ = nullptr;
  ASSERT_EQ(parent->ChildCount(), 1u);
  EXPECT_EQ(parent->ChildAt(0), box);
  host_->Find<ui::Control>(L"elsewhere")->TakeFocus();  // the box loses the focus: nothing
  host_->PumpFor(50);
  EXPECT_EQ(parent->ChildCount(), 1u);
}

}  // namespace
